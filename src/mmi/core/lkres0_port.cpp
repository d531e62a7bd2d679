// The font engine's hooks into the platform: memory from the kernel's dynamic pool 0, the
// engine's semaphore (468), and font files through the application file interface.
//
// Each open font file has its own descriptor record, so that the cache manager may keep
// several faces open at once (a single shared descriptor would let a second open close the
// first face's file under it).
#include <cstring>

#include "fat/dod4.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_draw/qt_port.h"
#include "storage/ffs.h"
#include "trace/trace.h"

void* qt_alloc(int size) {
  void* p = size > 0 ? Rtk50_11GetDynMemory(0 | RTK_DYN_NO_REPORT, u32(size)) : nullptr;
  if (p == nullptr) {
    tra1_3trace(LK_PROCESS, "[FAIL : qt_alloc]");
    return nullptr;
  }
  std::memset(p, 0, size_t(size));
  return p;
}

void qt_free(void* block) {
  if (block == nullptr) {
    tra1_3trace(LK_PROCESS, "[FAIL : qt_free][NULL POINTER]");
    return;
  }
  RtkReleaseMemory(block);
}

int qt_MutexLock() {
  RtkSemConsume(468);
  return 1;
}
int qt_MutexUnlock() {
  RtkSemProduce(468);
  return 1;
}

QTFILE* qt_FileOpen(const char* filePathName) {
  const int fd = dod4_open(filePathName, tffs::FS_O_RDONLY);
  if (fd < 0) {
    tra1_3trace(LK_PROCESS, "[FAIL : qt_FileOpen[%d], [ filePathName : %s]]", dod4_errno(), filePathName);
    return nullptr;
  }
  QTFILE* f = static_cast<QTFILE*>(qt_alloc(sizeof(QTFILE)));
  if (f == nullptr) {
    dod4_close(fd);
    return nullptr;
  }
  *f = fd;
  return f;
}

int qt_FileSeek(QTFILE* file, int offset, int base) {
  if (file == nullptr) return -1;
  const int r = dod4_lseek(*file, offset, base);
  if (r < 0) {
    tra1_3trace(LK_PROCESS, "[FAIL : qt_FileSeek] [err : %d]", dod4_errno());
    return dod4_errno() > 0 ? -dod4_errno() : -1;
  }
  return r;
}

int qt_FileRead(QTFILE* file, u8* buffer, int length) {
  if (file == nullptr || length <= 0) return 0;
  const int r = dod4_read(*file, buffer, u32(length));
  return r < 0 ? 0 : r;
}

int qt_FileClose(QTFILE* file) {
  if (file == nullptr) return -1;
  const int r = dod4_close(*file);
  qt_free(file);
  if (r < 0) {
    tra1_3trace(LK_PROCESS, "[FAIL : qt_FileClose] [err : %d]", dod4_errno());
    return dod4_errno();
  }
  return 0;
}

int qt_FilePos(QTFILE* file) {
  if (file == nullptr) return -1;
  const int r = dod4_lseek(*file, 0, 1);
  if (r < 0) {
    tra1_3trace(LK_PROCESS, "[FAIL : qt_FilePos] [err : %d]", dod4_errno());
    return dod4_errno();
  }
  return r;
}
