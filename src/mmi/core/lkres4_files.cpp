// Reading resource files and checking and decoding their pictures (see
// mmi_core/lk_resfile.h). All calls come from the user-interface task; a result that
// points into the shared buffers is valid until the next call.
//
// A resource that cannot be read (a missing container, an unreadable first block, a name
// that names no member) is traced with its path, kept in ga_TfsFullPath and reported
// non-fatal: the caller gets a negative code and draws nothing, and the phone keeps
// running whatever file it finds on its volume.
#include <cstring>

#include "fat/dod4.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_resfile.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_resimage/zozi.h"
#include "storage/ffs.h"
#include "trace/trace.h"

u8 ga_GraphicBuffer[LK_GRAPHIC_BUFFER_SIZE];
u8 ga_GraphicBuffer2[LK_GRAPHIC_BUFFER_SIZE];
char ga_TfsFullPath[LK_TFS_PATH_SIZE];

namespace {

constexpr u32 kPathSize = 260;
constexpr char kConc[4] = {'C', 'O', 'N', 'C'};

// An open file as a byte source.
struct t_FileSource {
  int fd;
};
int file_read_at(void* ctx, u32 offset, u8* dst, u32 len) {
  const int fd = static_cast<t_FileSource*>(ctx)->fd;
  if (dod4_lseek(fd, s32(offset), tffs::FS_SEEK_SET) < 0) return -1;
  return dod4_read(fd, dst, len);
}
// The size of an open file, or -1.
s32 file_size(int fd) {
  const int end = dod4_lseek(fd, 0, tffs::FS_SEEK_END);
  if (end < 0 || dod4_lseek(fd, 0, tffs::FS_SEEK_SET) < 0) return -1;
  return end;
}

// Shows a path that cannot be used and reports it non-fatal.
void report_path(const char* path, u32 code) {
  std::strncpy(ga_TfsFullPath, path != nullptr ? path : "", sizeof ga_TfsFullPath - 1);
  ga_TfsFullPath[sizeof ga_TfsFullPath - 1] = '\0';
  tra1_3trace(LK_PROCESS, "lkres | [ERR] cannot use %s", ga_TfsFullPath);
  din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0);
}

void* dyn_get(u32 size) { return size == 0 ? nullptr : Rtk50_11GetDynMemory(RTK_DYN_NO_REPORT | 0, size); }
void dyn_release(void* p) {
  if (p != nullptr) RtkReleaseMemory(p);
}

}  // namespace

void lkres_InitFiles() {
  std::memset(ga_TfsFullPath, 0, sizeof ga_TfsFullPath);
}

// ---- type, member and whole reads ------------------------------------------------------------------
eAppResFileType lkres_GetResFileType(const char* path, const u8* p_Buffer) {
  if (p_Buffer != nullptr) return std::memcmp(p_Buffer, kConc, 4) == 0 ? LKRES_COMP_FILE_TYPE_CONC : LKRES_COMP_FILE_TYPE_DAT;
  if (path == nullptr || path[0] == '\0') {
    tra1_3trace(LK_PROCESS, "lkres_GetResFileType |[ERR] mmitfs43_26SeperateSubEntryFullPath");
    report_path(path, LKRES_ERR_REPORT_BAD_PATH);
    return LKRES_COMP_FILE_TYPE_DAT;
  }
  char file[kPathSize];
  if (lkres_IsMemberPath(path)) {
    u32 index = 0;
    bool no_end = false;
    if (lkres_SplitMemberPath(path, file, sizeof file, &index, &no_end) != LKRES_OK) {
      // Without an index the container is the name cut at "_$" with the extension.
      const char* name = std::strrchr(path, '/');
      name = name != nullptr ? name + 1 : path;
      const char* mark = std::strstr(name, "_$");
      const char* dot = std::strrchr(name, '.');
      const u32 head = u32(mark - path);
      const u32 ext = dot != nullptr && dot > mark ? u32(std::strlen(dot)) : 0;
      if (head + ext + 1 > sizeof file) {
        report_path(path, LKRES_ERR_REPORT_BAD_PATH);
        return LKRES_COMP_FILE_TYPE_DAT;
      }
      std::memcpy(file, path, head);
      std::memcpy(file + head, ext != 0 ? dot : "", ext + 1);
    }
    tra1_3trace(LK_PROCESS, "lkres_GetResFileType |FileName:%s", file);
  } else {
    if (std::strlen(path) + 1 > sizeof file) {
      report_path(path, LKRES_ERR_REPORT_BAD_PATH);
      return LKRES_COMP_FILE_TYPE_DAT;
    }
    std::strcpy(file, path);
  }
  u8 head[4];
  const int fd = dod4_open(file, tffs::FS_O_RDONLY);
  const int n = fd >= 0 ? dod4_read(fd, head, sizeof head) : -1;
  if (fd >= 0) dod4_close(fd);
  if (n != int(sizeof head)) {
    tra1_3trace(LK_PROCESS, "lkres_GetResFileType [mmigfs1_1ReadFile ERROR : %s %d]", file, n);
    report_path(file, LKRES_ERR_REPORT_NO_TYPE);
    return LKRES_COMP_FILE_TYPE_DAT;
  }
  return std::memcmp(head, kConc, 4) == 0 ? LKRES_COMP_FILE_TYPE_CONC : LKRES_COMP_FILE_TYPE_DAT;
}

int lkres_ConcatReadPartialFile(const char* path, u8* p_Buffer, u32 v_BufferSize) {
  if (path == nullptr || p_Buffer == nullptr) return LKRES_ERR_CONC_NAME;
  char container[kPathSize];
  u32 index = 0;
  bool no_end = false;
  const int split = lkres_SplitMemberPath(path, container, sizeof container, &index, &no_end);
  if (split != LKRES_OK) {
    tra1_3trace(LK_PROCESS, "lkres_ConcatReadPartialFile |[ERR] file(%s) has no index", path);
    if (no_end) report_path(path, LKRES_ERR_REPORT_NO_INDEX);
    return LKRES_ERR_CONC_NAME;
  }
  t_FileSource src{dod4_open(container, tffs::FS_O_RDONLY)};
  if (src.fd < 0) {
    report_path(container, LKRES_ERR_REPORT_NO_CONTAINER);
    return LKRES_ERR_CONC_NAME;
  }
  tra1_3trace(LK_PROCESS, "lkres_ConcatReadPartialFile | Index:%u Filepath:%s", unsigned(index), container);
  int rc = LKRES_ERR_CONC_SEEK_HEADER;
  const s32 size = file_size(src.fd);
  if (size >= 0) {
    const t_lkresReader reader{&src, u32(size), file_read_at};
    u32 offset = 0, length = 0;
    rc = lkres_ConcatLocate(&reader, index, v_BufferSize, &offset, &length);
    if (rc == LKRES_OK) {
      tra1_3trace(LK_PROCESS, "lkres_ConcatReadPartialFile | Size:%u Offset:%u", unsigned(length), unsigned(offset));
      const int n = length == 0 ? 0 : file_read_at(&src, offset, p_Buffer, length);
      rc = n == int(length) ? n : LKRES_ERR_CONC_READ;
    }
  }
  dod4_close(src.fd);
  if (rc < 0) {
    tra1_3trace(LK_PROCESS, "lkres_ConcatReadPartialFile | [ERR] member %u of %s: %s", unsigned(index), container,
                lkres_ResultName(rc));
    if (rc != LKRES_ERR_CONC_TOO_BIG) report_path(path, LKRES_ERR_REPORT_BAD_MEMBER);
  }
  return rc;
}

int lkres_ConcatReadWholeFile(const char* path, u8* p_Buffer, u32 v_BufferSize) {
  if (path == nullptr || path[0] != '/') return LKRES_ERR_PATH;
  const int fd = dod4_open(path, tffs::FS_O_RDONLY);
  const s32 size = fd >= 0 ? file_size(fd) : -1;
  if (size < 0) {
    if (fd >= 0) dod4_close(fd);
    tra1_3trace(LK_PROCESS, "lkres_ConcatReadWholeFile |[ERR] GetFileSize(FullPath:%s, Size:%d)", path, int(size));
    return LKRES_ERR_SIZE;
  }
  if (u32(size) > v_BufferSize) {
    dod4_close(fd);
    tra1_3trace(LK_PROCESS, "lkres_ConcatReadWholeFile |[ERR] FileSize(%d) > BufferSize(%u)", int(size), unsigned(v_BufferSize));
    return LKRES_ERR_SMALL_BUFFER;
  }
  const int n = size == 0 ? 0 : dod4_read(fd, p_Buffer, u32(size));
  dod4_close(fd);
  return n == size ? size : LKRES_ERR_READ;
}

int lkres_ReadResFile(u16 v_FileIndex, const char* p_Filepath, u8* p_Buffer, u32 v_BufferSize, tlkresCompHdr* p_CompHdr) {
  if (p_Buffer == nullptr || v_BufferSize == 0) {
    tra1_3trace(LK_PROCESS, "lkres_ReadResFile | [ERR] invalid buffer");
    return LKRES_ERR_BAD_BUFFER;
  }
  // The factory files are named by their index in the volume's table, which the factory
  // image brings; the resources here are named by path.
  const char* path = v_FileIndex < LK_NB_FACTORY_FILES ? nullptr : p_Filepath;
  if (path == nullptr) {
    tra1_3trace(LK_PROCESS, "lkres_ReadResFile |[ERR] get full path");
    return LKRES_ERR_PATH;
  }
  const bool member = lkres_GetResFileType(path, nullptr) == LKRES_COMP_FILE_TYPE_CONC;
  const int size = member ? lkres_ConcatReadPartialFile(path, p_Buffer, v_BufferSize)
                          : lkres_ConcatReadWholeFile(path, p_Buffer, v_BufferSize);
  if (size < 0) {
    tra1_3trace(LK_PROCESS, member ? "lkres_ReadResFile |[ERR] lkres_ConcatReadPartialFile"
                                   : "lkres_ReadResFile |[ERR] lkres_ConcatReadWholeFile");
    return size;
  }
  tlkresCompHdr hdr{};
  int rc = lkres_ZOZIHdrChk(p_Buffer, size, &hdr);
  if (rc < 0) {
    tra1_3trace(LK_PROCESS, "lkres_ReadResFile |[ERR] ZOZI");
    return rc;
  }
  const u64 needed = u64(hdr.width) * u64(hdr.height) * hdr.bit_size;
  if (needed > v_BufferSize) {
    tra1_3trace(LK_PROCESS, "lkres_ReadResFile |[ERR] small buffer Required size : %llu > allocated size : %u",
                static_cast<unsigned long long>(needed), unsigned(v_BufferSize));
    return LKRES_ERR_SMALL_BUFFER;
  }
  u8* pixels = static_cast<u8*>(dyn_get(u32(needed)));
  if (pixels == nullptr) return LKRES_ERR_SMALL_BUFFER;
  rc = lkres_ZOZIBodyDecode(p_Buffer, size, pixels, int(needed), &hdr);
  if (rc < 0) {
    tra1_3trace(LK_PROCESS, "lkres_ReadResFile |[ERR] ZOZI");
    dyn_release(pixels);
    return rc;
  }
  std::memcpy(p_Buffer, pixels, size_t(needed));
  dyn_release(pixels);
  if (p_CompHdr != nullptr) *p_CompHdr = hdr;
  return rc;
}

// ---- whole-file blocks and dumps ------------------------------------------------------------------------
u8* lkres_FileLoad(const char* path) {
  if (path == nullptr) return nullptr;
  const int fd = dod4_open(path, tffs::FS_O_RDONLY);
  if (fd < 0) return nullptr;
  const s32 size = file_size(fd);
  u8* block = size > 0 ? static_cast<u8*>(dyn_get(u32(size))) : nullptr;
  if (block != nullptr && dod4_read(fd, block, u32(size)) != size) {
    dyn_release(block);
    block = nullptr;
  }
  dod4_close(fd);
  return block;
}
void lkres_FileUnload(u8* p_Data) { dyn_release(p_Data); }

int lkres_FileDump(const void* data, int size, const char* dir, const char* name) {
  if (data == nullptr || size < 0 || dir == nullptr || name == nullptr) return -11;
  char* path = static_cast<char*>(dyn_get(LK_TFS_PATH_SIZE));
  if (path == nullptr) return -11;
  int rc = -11;
  if (std::strlen(dir) + 1 + std::strlen(name) + 1 <= LK_TFS_PATH_SIZE) {
    std::strcpy(path, dir);
    std::strcat(path, "/");
    std::strcat(path, name);
    const int fd = dod4_open(path, tffs::FS_O_CREAT | tffs::FS_O_WRONLY | tffs::FS_O_TRUNC);
    if (fd < 0) {
      rc = -dod4_errno();
    } else {
      rc = dod4_write(fd, data, u32(size)) == size ? 0 : -dod4_errno();
      dod4_close(fd);
    }
    if (rc > 0) rc = -rc;
  }
  dyn_release(path);
  return rc;
}

// ---- headers and decoding --------------------------------------------------------------------------------
int lkres_ZOZIHdrChk(const u8* p_Buffer, int v_BufSize, tlkresCompHdr* h) {
  if (p_Buffer == nullptr || h == nullptr || v_BufSize < ZOZI_HEADER_SIZE) return LKRES_ERR_ARGUMENT;
  int kind = 0;
  int version = 0;
  if (Latest_DideverVDecoder_VersionCheck(p_Buffer, v_BufSize) == 1) kind = LKRES_IMG_TYPE_IFEGv3;
  else if (DideverVDecoder_VersionCheck(p_Buffer, v_BufSize) == 1) kind = LKRES_IMG_TYPE_IFEGv2;
  else if (ZOZIGetVersion(&version) == 0) kind = LKRES_IMG_TYPE_IFEGv0;
  else return LKRES_ERR_UNKNOWN_KIND;
  *h = tlkresCompHdr{};
  if (kind == LKRES_IMG_TYPE_IFEGv0) {
    int w = 0, hgt = 0;
    if (ZOZIGetImageSize(p_Buffer, v_BufSize, &w, &hgt) != 0) return LKRES_ERR_UNKNOWN_KIND;
    h->v_ImgCompType = LKRES_IMG_TYPE_IFEGv0;
    h->width = w, h->height = hgt, h->v_NumOfFrames = 1, h->version = 6, h->bit_size = 2;
    return LKRES_OK;
  }
  int w = 0, hgt = 0, frames = 0, alpha = 0;
  int ok = 0;
  if (kind == LKRES_IMG_TYPE_IFEGv3) {
    Latest_DideverVDecoder_Header d{};
    d.totalFrameNumber = 1;  // a still image carries no frame count: it is one frame
    ok = Latest_DideverVDecoder_ParseHeader(p_Buffer, v_BufSize, &d);
    w = d.Width, hgt = d.Height, frames = d.totalFrameNumber, alpha = d.alphaFlag;
  } else {
    DideverVDecoder_Header d{};
    ok = DideverVDecoder_ParseHeader(p_Buffer, v_BufSize, &d);
    w = d.Width, hgt = d.Height, frames = d.totalFrameNumber, alpha = d.alphaFlag;
  }
  if (ok != 1 || w <= 0 || hgt <= 0 || frames <= 0) {
    tra1_3trace(LK_PROCESS, "lkres_ZOZIHdrChk | DideverVDecoder_ParseHeader(width:%d, height:%d) Error", w, hgt);
    return LKRES_ERR_HEADER;
  }
  h->v_ImgCompType = u8(kind | (frames > 1 ? LKRES_IMG_SEQ_ANI : 0));
  h->width = w, h->height = hgt, h->v_NumOfFrames = frames;
  h->version = alpha == 1 ? 8 : 6;
  h->bit_size = alpha == 1 ? 3 : 2;
  return LKRES_OK;
}

int lkres_ZOZIBodyDecode(const u8* in, int in_size, u8* out, int out_size, tlkresCompHdr* h) {
  if (in == nullptr || out == nullptr || h == nullptr || in_size <= 0) return LKRES_ERR_ARGUMENT;
  if (u64(h->width) * u64(h->height) * h->bit_size > u64(out_size > 0 ? out_size : 0)) return LKRES_ERR_ARGUMENT;
  const u8 kind = h->v_ImgCompType & 0x0F;
  const bool sequence = (h->v_ImgCompType & LKRES_IMG_SEQ_ANI) != 0;
  int rc = 0;
  lkwdg0_LockWidget();
  if (kind == LKRES_IMG_TYPE_IFEGv0) {
    rc = ZOZIDecodeFrame(in, in_size, out, out_size) >= 0 ? 1 : 0;
  } else if (sequence) {
    if (h->v_AniFilePos < 0 || h->v_AniFilePos >= in_size) {
      rc = 0;
    } else {
      const u8* frame = in + h->v_AniFilePos;
      const int left = in_size - h->v_AniFilePos;
      rc = kind == LKRES_IMG_TYPE_IFEGv3 ? Latest_DideverVDecoder_DecodeAniFrame(frame, left, out, out_size, h->p_AniInfo)
                                         : DideverVDecoder_DecodeFrame(frame, left, out, out_size, h->p_AniInfo);
      if (rc > 0 && rc <= in_size - h->v_AniFilePos) h->v_AniFilePos += rc, ++h->v_CurFrame;
    }
  } else {
    rc = kind == LKRES_IMG_TYPE_IFEGv3 ? Latest_DideverVDecoder_DecodeFrame(in, in_size, out, out_size)
                                       : DideverVDecoder_DecodeFrame(in, in_size, out, out_size, nullptr);
  }
  lkwdg0_UnlockWidget();
  if (rc > 0) return LKRES_OK;
  tra1_3trace(LK_PROCESS, "lkres_ZOZIBodyDecode | DideverVDecoder_DecodeFrame(ZoziType:%x width:%d, height:%d) Error code : %d",
              h->v_ImgCompType, h->width, h->height, rc);
  return LKRES_ERR_DECODE;
}

int lkres_ZOZIDecode(const u8* in, int in_size, u8* out, int out_size, tlkresCompHdr* p_CompHdr) {
  tlkresCompHdr h{};
  int rc = lkres_ZOZIHdrChk(in, in_size, &h);
  if (rc < 0) return rc;
  if (out_size > 0) rc = lkres_ZOZIBodyDecode(in, in_size, out, out_size, &h);
  if (p_CompHdr != nullptr) *p_CompHdr = h;
  return rc;
}

int lk_zoziDecode(const u8* in, int in_size, u8* out) {
  if (in == nullptr || in_size < ZOZI_HEADER_SIZE) return LKRES_ERR_ARGUMENT;
  lkwdg0_LockWidget();
  int version = 0, w = 0, h = 0;
  int rc = ZOZIGetVersion(&version);
  if (rc != 0) {
    tra1_3trace(LK_PROCESS, "lk_zoziDecode | ZOZIGetVersion(Version:%d) Error code : %d", version, rc);
    din3_0GeneralDefense(DIN_NON_FATAL, LKRES_ERR_REPORT_ZOZI_VERSION, 0, 0);
  } else if ((rc = ZOZIGetImageSize(in, in_size, &w, &h)) != 0) {
    tra1_3trace(LK_PROCESS, "lk_zoziDecode | ZOZIGetImageSize(w,h:%d,%d) Error code : %d", w, h, rc);
    din3_0GeneralDefense(DIN_NON_FATAL, LKRES_ERR_REPORT_ZOZI_SIZE, 0, 0);
  } else if (out != nullptr && (rc = ZOZIDecodeFrame(in, in_size, out, 2 * w * h)) < 0) {
    tra1_3trace(LK_PROCESS, "lk_zoziDecode | ZOZIDecodeFrame(w,h:%d,%d) Error code : %d(LastErr:%d)", w, h, rc, ZOZIGetLastErr());
    din3_0GeneralDefense(DIN_NON_FATAL, LKRES_ERR_REPORT_ZOZI_DECODE, 0, 0);
  }
  lkwdg0_UnlockWidget();
  return rc;
}

void lkres_SeqAniDestroy(tlkresCompHdr* h) {
  if (h == nullptr) return;
  h->v_AniFilePos = 0;
  if (h->p_AniInfo != nullptr) Latest_DideverVDecoder_DestroyAniInfo(h->p_AniInfo);
  h->p_AniInfo = nullptr;
}

void lkres_SeqAniPosGotoStart(tlkresCompHdr* h) {
  if (h == nullptr) return;
  h->v_CurFrame = 0;
  lkres_SeqAniDestroy(h);
  h->p_AniInfo = Latest_DideverVDecoder_CreateAniInfo(h->width, h->height);
}

// ---- the decoder's memory ---------------------------------------------------------------------------------
void* Didever_Malloc(int size) { return size > 0 ? dyn_get(u32(size)) : nullptr; }
void Didever_Free(void* p) { dyn_release(p); }
void* Didever_Memcpy(void* dst, const void* src, int size) { return size > 0 ? std::memcpy(dst, src, size_t(size)) : dst; }
void* Latest_Didever_Malloc(int size) { return Didever_Malloc(size); }
void Latest_Didever_Free(void* p) { dyn_release(p); }
void* Latest_Didever_Memcpy(void* dst, const void* src, int size) { return size > 0 ? std::memcpy(dst, src, size_t(size)) : dst; }
void* Latest_Didever_Memset(void* dst, int value, int size) { return size > 0 ? std::memset(dst, value, size_t(size)) : dst; }
