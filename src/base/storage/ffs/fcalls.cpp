// The file calls and the open-file table.
//
// Users: the application file services, the parameter manager's section files, the
// volume manager, the Java layer (strerror). Load: a handful of open files; every call is
// a validation, a lock, a path resolution and one forwarded control call.
//
// Locks: FileSysSem serialises path resolution, the taking and freeing of control blocks
// and every volume call; it is always taken with an unlimited wait and given back before
// the call returns. Descriptor and stream data calls do not take it: they rely on the
// module's own locks, taken by the block's acquire. Order: FileSysSem, then the module's.
//
// A control block in Files[0..9] is
//   free   : ioctl null, acquire and release both FsNullAccess (or both null)
//   in use : ioctl set by the path resolution (the module's control function)
// and moves between the two only under FileSysSem.
#include <cstdarg>
#include <cstring>

#include "storage/ffs.h"
#include "storage/fsys.h"
#include "storage/tffsal.h"

namespace tffs {

// ---- helpers ---------------------------------------------------------------------------------------
namespace {

class FsLock {
 public:
  FsLock() { semPend(FileSysSem, TFFSAL_WAIT_FOREVER); }
  ~FsLock() { semPost(FileSysSem); }
  FsLock(const FsLock&) = delete;
  FsLock& operator=(const FsLock&) = delete;
};

int fail(int error) {
  SetErrno(error);
  return -1;
}

// The stream's error indicator takes the error too.
int fail_stream(FILE_FFS* f, int error) {
  f->errcode = error;
  SetErrno(error);
  return -1;
}

// acquire, control call, release: the result of the control call.
template <typename... Args>
intptr_t forward(FILE_FFS* f, int access, int code, Args... args) {
  f->acquire(f, access);
  const intptr_t result = f->ioctl(f, code, args...);
  f->release(f, access);
  return result;
}

bool descriptor_valid(int fd) { return fd >= 0 && fd < FS_NUM_FILES && !IsFreeFCB(&Files[fd]); }

// The block of a stream pointer, or -1 when it is not one of Files[0..9].
int stream_index(const FILE_FFS* stream) {
  for (int i = 0; i < FS_NUM_FILES; i++) {
    if (stream == &Files[i]) return i;
  }
  return -1;
}

bool stream_valid(const FILE_FFS* stream) {
  const int i = stream_index(stream);
  return i >= 0 && !IsFreeFCB(&Files[i]);
}

bool dir_valid(const DIR* dir) { return stream_valid(dir) && (dir->flags & FS_FCB_DIR) != 0; }

// First free block among 0..9 (caller holds FileSysSem), or -1.
int take_block() {
  for (int i = 0; i < FS_NUM_FILES; i++) {
    if (IsFreeFCB(&Files[i])) return i;
  }
  return -1;
}

void note_open(int fd) {
  if (fd + 1 > FsMaxOpen) FsMaxOpen = fd + 1;
}

bool rest_too_long(const char* rest) { return std::strlen(rest) > FS_NAME_MAX; }

// Skips one leading "/" or "\" of a volume name; false (ENAMETOOLONG) when the rest is
// 256 characters or longer.
bool volume_name(const char* name, bool skip_slash, const char** out) {
  if (skip_slash && (*name == '/' || *name == '\\')) name++;
  if (std::strlen(name) > FS_NAME_MAX) {
    SetErrno(FS_ENAMETOOLONG);
    return false;
  }
  *out = name;
  return true;
}

FileSys* mounted(const char* name) {
  for (FileSys* fs = MountedList.head; fs != nullptr; fs = fs->next) {
    if (std::strcmp(fs->name, name) == 0) return fs;
  }
  return nullptr;
}

// A path call: a control block on the stack, the lock, the resolution, one forward.
template <typename Send>
intptr_t path_call(const char* path, int kind, u32 fcb_kind, Send send) {
  if (path == nullptr) return fail(FS_EFAULT);
  FILE_FFS block{};
  FsInitFCB(&block, fcb_kind);
  FsLock lock;
  void* handle = FSearch(&block, &path, kind);
  if (handle == nullptr) return -1;
  if (rest_too_long(path)) return fail(FS_ENAMETOOLONG);
  return send(&block, path, handle);
}

// Flushes every open file block, then syncs every module (caller holds FileSysSem).
int flush_all(int access) {
  int result = 0;
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    // Directory blocks have nothing to flush; "/" (block 10) is not a file.
    if (f->ioctl == nullptr || (f->flags & FS_FCB_DIR) != 0) continue;
    if (forward(f, access, FFLUSH) == -1) result = -1;
  }
  for (FsModuleFn m = modFirst(); m != nullptr; m = modNext(m)) {
    if (m(kSync) == -1) result = -1;
  }
  return result;
}

// Delivers a pushed-back character first; returns the bytes read (or -1) and keeps the
// stream's error indicator as read() and freadFFS() define it.
int read_with_pushback(FILE_FFS* f, u8* buffer, u32 count) {
  u32 delivered = 0;
  if (f->hold_char != 0) {
    buffer[0] = u8(f->hold_char);
    f->hold_char = 0;
    delivered = 1;
    buffer++;
    count--;
  }
  if (count == 0) return int(delivered);
  if (f->read == nullptr) {
    if (delivered != 0) return int(delivered);
    return fail_stream(f, FS_EBADF);
  }
  f->acquire(f, FS_ACC_READ);
  const int n = f->read(f, buffer, count);
  f->release(f, FS_ACC_READ);
  if (n == -1) {
    if (delivered != 0) return int(delivered);
    f->errcode = GetErrno();
    return -1;
  }
  return int(delivered) + n;
}

int write_block(FILE_FFS* f, const void* buffer, u32 count) {
  if (f->write == nullptr) return fail_stream(f, FS_EBADF);
  f->acquire(f, FS_ACC_WRITE);
  const int n = f->write(f, buffer, count);
  f->release(f, FS_ACC_WRITE);
  if (n < int(count)) f->errcode = GetErrno();
  return n;
}

}  // namespace

int FsFopenFlags(const char* mode) {
  static constexpr struct {
    const char* mode;
    int oflag;
  } kModes[] = {
      {"r", 0x01},   {"rb", 0x01},  {"w", 0x2A},   {"wb", 0x2A},   {"a", 0x0E},
      {"ab", 0x0E},  {"r+", 0x40},  {"rb+", 0x40}, {"r+b", 0x40},  {"w+", 0x68},
      {"wb+", 0x68}, {"w+b", 0x68}, {"a+", 0x4C},  {"ab+", 0x4C},  {"a+b", 0x4C},
  };
  for (const auto& m : kModes) {
    if (std::strcmp(m.mode, mode) == 0) return m.oflag;
  }
  return -1;
}

// ---- descriptor calls ------------------------------------------------------------------------------
int open(const char* path, int oflag, int mode) {
  if (path == nullptr) return fail(FS_EFAULT);
  const int access = oflag == FS_O_RDONLY ? FS_ACC_READ : FS_ACC_RDWR;
  if ((oflag & FS_O_CREAT) == 0) mode = 0;  // the mode counts only when creating
  FsLock lock;
  const int fd = take_block();
  if (fd < 0) return fail(FS_EMFILE);
  FILE_FFS* f = &Files[fd];
  FsInitFCB(f, FS_FCB_FILE);
  void* handle = FSearch(f, &path, FS_LOOKUP_PARENT);
  intptr_t result = -1;
  if (handle != nullptr) {
    if (rest_too_long(path)) {
      SetErrno(FS_ENAMETOOLONG);
    } else {
      result = forward(f, access, OPEN, path, oflag, mode, handle);
    }
  }
  if (result < 0) {
    FsInitFCB(f, FS_FCB_FILE);
    return -1;
  }
  note_open(fd);
  return fd;
}

int creat(const char* path, int mode) { return open(path, FS_O_WRONLY | FS_O_CREAT | FS_O_TRUNC, mode); }

int close(int fd) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  const int access = (f->flags & (FS_FCB_WRITE | FS_FCB_CREATE)) != 0 ? FS_ACC_RDWR : FS_ACC_READ;
  f->acquire(f, access);
  const intptr_t result = f->ioctl != nullptr ? f->ioctl(f, FCLOSE) : 0;
  f->release(f, access + FS_ACC_LAST_CLOSE);
  {
    FsLock lock;
    FsInitFCB(f, FS_FCB_FILE);
  }
  return result == -1 ? -1 : 0;
}

int read(int fd, void* buffer, u32 count) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  if (count == 0) return 0;
  if (buffer == nullptr) return fail_stream(f, FS_EFAULT);
  return read_with_pushback(f, static_cast<u8*>(buffer), count);
}

int write(int fd, const void* buffer, u32 count) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  if (buffer == nullptr) return fail_stream(f, FS_EFAULT);
  const int n = write_block(f, buffer, count);
  if (n < int(count) && n <= 0) return -1;
  return n;
}

int lseek(int fd, s32 offset, int whence) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  if ((f->flags & FS_FCB_DIR) != 0) return fail(FS_EISDIR);
  return int(forward(f, FS_ACC_RDWR, FSEEK, offset, whence));
}

int fstat(int fd, struct stat* record) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  if (record == nullptr) return fail_stream(f, FS_EFAULT);
  return int(forward(f, FS_ACC_READ, FSTAT, record));
}

int fstat_set(int fd, int attributes) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  return int(forward(f, FS_ACC_RDWR, FSTAT_SET, attributes, f->handle));
}

int ftruncate(int fd, s32 length) {
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  FILE_FFS* f = &Files[fd];
  if (length < 0) return fail_stream(f, FS_EINVAL);
  return int(forward(f, FS_ACC_RDWR, FTRUNCATE, length));
}

int sync(int fd) {
  if (fd == -1) {
    FsLock lock;
    return flush_all(FS_ACC_RDWR);
  }
  if (!descriptor_valid(fd)) return fail(FS_EBADF);
  return int(forward(&Files[fd], FS_ACC_RDWR, FFLUSH));
}

// ---- path calls ---------------------------------------------------------------------------------------
int stat(const char* path, struct stat* record) {
  if (path != nullptr && record == nullptr) return fail(FS_EFAULT);
  return int(path_call(path, FS_LOOKUP_ANY, FS_FCB_FILE, [&](FILE_FFS* f, const char* rest, void* h) {
    return forward(f, FS_ACC_READ, STAT, rest, record, h);
  }));
}

int stat_set(const char* path, int attributes) {
  return int(path_call(path, FS_LOOKUP_ANY, FS_FCB_FILE, [&](FILE_FFS* f, const char*, void* h) {
    return forward(f, FS_ACC_RDWR, STAT_SET, attributes, h);
  }));
}

int access(const char* path, int mode) {
  return int(path_call(path, FS_LOOKUP_PARENT, FS_FCB_FILE, [&](FILE_FFS* f, const char* rest, void* h) {
    return forward(f, FS_ACC_READ, ACCESS, rest, h, mode);
  }));
}

int chmod(const char* path, int mode) {
  return int(path_call(path, FS_LOOKUP_PARENT, FS_FCB_FILE, [&](FILE_FFS* f, const char* rest, void* h) {
    return forward(f, FS_ACC_RDWR, CHMOD, rest, h, mode);
  }));
}

int mkdir(const char* path, int mode) {
  return int(path_call(path, FS_LOOKUP_PARENT, FS_FCB_FILE, [&](FILE_FFS* f, const char* rest, void* h) {
    return forward(f, FS_ACC_RDWR, MKDIR, rest, mode, h);
  }));
}

int rmdir(const char* path) {
  return int(path_call(path, FS_LOOKUP_DIR, FS_FCB_DIR, [&](FILE_FFS* f, const char*, void* h) {
    return forward(f, FS_ACC_RDWR, RMDIR, h);
  }));
}

int unlink(const char* path) {
  return int(path_call(path, FS_LOOKUP_PARENT, FS_FCB_FILE, [&](FILE_FFS* f, const char* rest, void* h) {
    return forward(f, FS_ACC_RDWR, REMOVE, rest, h);
  }));
}

int removeFFS(const char* path) { return unlink(path); }

int truncate(const char* path, s32 length) {
  if (path != nullptr && length < 0) return fail(FS_EINVAL);
  return int(path_call(path, FS_LOOKUP_PARENT, FS_FCB_FILE, [&](FILE_FFS* f, const char* rest, void* h) {
    return forward(f, FS_ACC_RDWR, TRUNCATE, rest, length, h);
  }));
}

int chdir(const char* path) {
  return int(path_call(path, FS_LOOKUP_DIR, FS_FCB_DIR, [&](FILE_FFS* f, const char*, void* h) {
    return forward(f, FS_ACC_READ, CHDIR, h);
  }));
}

// Both paths resolved to their parents under one lock; `same` decides whether the two
// control blocks are on the same volume.
template <typename Same, typename Send>
static int two_path_call(const char* old_path, const char* new_path, Same same, Send send) {
  if (old_path == nullptr || new_path == nullptr) return fail(FS_EFAULT);
  FILE_FFS old_block{};
  FILE_FFS new_block{};
  FsInitFCB(&old_block, FS_FCB_FILE);
  FsInitFCB(&new_block, FS_FCB_FILE);
  FsLock lock;
  void* old_handle = FSearch(&old_block, &old_path, FS_LOOKUP_PARENT);
  if (old_handle == nullptr) return -1;
  void* new_handle = FSearch(&new_block, &new_path, FS_LOOKUP_PARENT);
  if (new_handle == nullptr) return -1;
  if (rest_too_long(old_path) || rest_too_long(new_path)) return fail(FS_ENAMETOOLONG);
  if (!same(old_block, new_block)) return fail(FS_EXDEV);
  return int(send(&old_block, old_path, new_path, old_handle, new_handle));
}

int renameFFS(const char* old_path, const char* new_path) {
  struct stat old_stat{};
  if (stat(old_path, &old_stat) != 0) return -1;
  const int old_is_dir = (old_stat.st_mode & FS_S_IFDIR) != 0 ? 1 : 0;
  return two_path_call(
      old_path, new_path, [](const FILE_FFS& a, const FILE_FFS& b) { return a.volume == b.volume; },
      [&](FILE_FFS* f, const char* old_rest, const char* new_rest, void* oh, void* nh) {
        return forward(f, FS_ACC_RDWR, RENAME, old_rest, new_rest, oh, nh, old_is_dir);
      });
}

int link(const char* old_path, const char* new_path) {
  return two_path_call(
      old_path, new_path, [](const FILE_FFS& a, const FILE_FFS& b) { return a.ioctl == b.ioctl; },
      [&](FILE_FFS* f, const char* old_rest, const char* new_rest, void* oh, void* nh) {
        return forward(f, FS_ACC_RDWR, LINK, old_rest, new_rest, oh, nh);
      });
}

char* getcwd(char* buffer, u32 size) {
  if (buffer != nullptr && size == 0) {
    SetErrno(FS_EINVAL);
    return nullptr;
  }
  FsLock lock;
  void* volume;
  void* dir;
  FsReadCWD(&volume, &dir);
  FsIoctlFn ioctl = RootIoctl;
  for (FileSys* fs = MountedList.head; volume != nullptr && fs != nullptr; fs = fs->next) {
    if (fs->volume == volume) ioctl = fs->ioctl;
  }
  return reinterpret_cast<char*>(ioctl(nullptr, GETCWD, buffer, size));
}

// ---- directory calls ------------------------------------------------------------------------------------
DIR* opendir(const char* path) {
  if (path == nullptr) {
    SetErrno(FS_ENOTDIR);
    return nullptr;
  }
  FsLock lock;
  const int i = take_block();
  if (i < 0) {
    SetErrno(FS_ENOMEM);
    return nullptr;
  }
  FILE_FFS* f = &Files[i];
  FsInitFCB(f, FS_FCB_DIR);
  void* handle = FSearch(f, &path, FS_LOOKUP_DIR);
  intptr_t result = 0;
  if (handle != nullptr) result = forward(f, FS_ACC_READ, OPENDIR, handle);
  if (result == 0 || result == -1) {
    FsInitFCB(f, FS_FCB_FILE);
    return nullptr;
  }
  return f;
}

dirent* readdir(DIR* dir) {
  if (!dir_valid(dir)) {
    SetErrno(FS_EBADF);
    return nullptr;
  }
  const intptr_t r = forward(dir, FS_ACC_READ, READDIR);
  return r == -1 ? nullptr : reinterpret_cast<dirent*>(r);
}

dirent* readdir_stat(DIR* dir, struct stat* record) {
  if (!dir_valid(dir)) {
    SetErrno(FS_EBADF);
    return nullptr;
  }
  if (record == nullptr) {
    SetErrno(FS_EFAULT);
    return nullptr;
  }
  const intptr_t r = forward(dir, FS_ACC_READ, READDIR_STAT, record);
  return r == -1 ? nullptr : reinterpret_cast<dirent*>(r);
}

int readdir_open(DIR* dir, int oflag, int* fd) {
  if (!dir_valid(dir)) return fail(FS_EBADF);
  if (fd == nullptr) return fail(FS_EFAULT);
  return int(forward(dir, FS_ACC_READ, READDIR_OPEN, oflag, fd));
}

FILE_FFS* readdir_fopen(DIR* dir, const char* mode, FILE_FFS** stream) {
  if (!dir_valid(dir)) {
    SetErrno(FS_EBADF);
    return nullptr;
  }
  if (mode == nullptr || stream == nullptr) {
    SetErrno(FS_EFAULT);
    return nullptr;
  }
  const int oflag = FsFopenFlags(mode);
  if (oflag < 0) {
    SetErrno(FS_EINVAL);
    return nullptr;
  }
  int fd = -1;
  forward(dir, FS_ACC_READ, READDIR_OPEN, oflag, &fd);
  if (fd < 0 || fd >= FS_NUM_FILES) {
    *stream = nullptr;
    return nullptr;
  }
  *stream = &Files[fd];
  return *stream;
}

int rewinddir(DIR* dir) {
  FsLock lock;
  if (!dir_valid(dir)) return fail(FS_EBADF);
  dir->pos = nullptr;
  return 0;
}

int closedir(DIR* dir) {
  FsLock lock;
  if (!dir_valid(dir)) return fail(FS_EBADF);
  dir->acquire(dir, FS_ACC_RDWR);
  const intptr_t result = dir->ioctl != nullptr ? dir->ioctl(dir, CLOSEDIR) : 0;
  dir->release(dir, FS_ACC_RDWR + FS_ACC_LAST_CLOSE);
  FsInitFCB(dir, FS_FCB_FILE);
  return result == -1 ? -1 : 0;
}

// ---- stream calls ------------------------------------------------------------------------------------------
FILE_FFS* fopenFFS(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    SetErrno(FS_EINVAL);
    return nullptr;
  }
  const bool read_only = std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0;
  FsLock lock;
  const int fd = take_block();
  if (fd < 0) {
    SetErrno(FS_EMFILE);
    return nullptr;
  }
  FILE_FFS* f = &Files[fd];
  FsInitFCB(f, FS_FCB_FILE);
  void* handle = FSearch(f, &path, FS_LOOKUP_PARENT);
  intptr_t result = 0;
  if (handle != nullptr) {
    if (rest_too_long(path)) {
      SetErrno(FS_ENAMETOOLONG);
    } else {
      result = forward(f, read_only ? FS_ACC_READ : FS_ACC_RDWR, FOPEN, path, mode, handle);
    }
  }
  if (result == 0 || result == -1) {
    FsInitFCB(f, FS_FCB_FILE);
    return nullptr;
  }
  note_open(fd);
  return f;
}

int fcloseFFS(FILE_FFS* stream) {
  const int i = stream_index(stream);
  if (i < 0) return fail(FS_EBADF);
  return close(i);
}

int freadFFS(void* buffer, u32 size, u32 count, FILE_FFS* stream) {
  if (!stream_valid(stream)) return fail(FS_EBADF);
  if (size == 0 || count == 0) return 0;
  if (buffer == nullptr || count > 0x7FFFFFFFu / size) return fail_stream(stream, FS_EINVAL);
  const int n = read_with_pushback(stream, static_cast<u8*>(buffer), size * count);
  if (n < 0) return -1;
  return int(u32(n) / size);
}

int fwriteFFS(const void* buffer, u32 size, u32 count, FILE_FFS* stream) {
  if (!stream_valid(stream)) return fail(FS_EBADF);
  if (size == 0 || count == 0) return 0;
  if (buffer == nullptr || count > 0x7FFFFFFFu / size) return fail_stream(stream, FS_EINVAL);
  const int n = write_block(stream, buffer, size * count);
  if (n <= 0) return -1;
  return int(u32(n) / size);
}

int fseekFFS(FILE_FFS* stream, s32 offset, int whence) {
  if (!stream_valid(stream) || (stream->flags & FS_FCB_DIR) != 0) return fail(FS_EBADF);
  if (forward(stream, FS_ACC_RDWR, FSEEK, offset, whence) == -1) {
    stream->errcode = GetErrno();
    return -1;
  }
  stream->hold_char = 0;
  return 0;
}

s32 ftellFFS(FILE_FFS* stream) {
  if (!stream_valid(stream) || (stream->flags & FS_FCB_DIR) != 0) return fail(FS_EBADF);
  return s32(forward(stream, FS_ACC_RDWR, FTELL));
}

int feofFFS(FILE_FFS* stream) {
  if (!stream_valid(stream) || (stream->flags & FS_FCB_DIR) != 0) return fail(FS_EBADF);
  return int(forward(stream, FS_ACC_RDWR, FEOF));
}

int ferrorFFS(FILE_FFS* stream) {
  if (!stream_valid(stream)) return fail(FS_EBADF);
  return stream->errcode;
}

int fflushFFS(FILE_FFS* stream) {
  if (stream == nullptr) {
    FsLock lock;
    return flush_all(FS_ACC_WRITE);
  }
  if (!stream_valid(stream)) return fail(FS_EBADF);
  return int(forward(stream, FS_ACC_WRITE, FFLUSH));
}

int fgetcFFS(FILE_FFS* stream) {
  if (!stream_valid(stream)) return fail(FS_EBADF);
  if (stream->hold_char != 0) {
    const int c = stream->hold_char;
    stream->hold_char = 0;
    return c & 0xFF;
  }
  u8 c;
  if (read_with_pushback(stream, &c, 1) != 1) return -1;
  return c;
}

int getc(FILE_FFS* stream) { return fgetcFFS(stream); }

int filenoFFS(FILE_FFS* stream) {
  const int i = stream_index(stream);
  if (i < 0 || Files[i].ioctl == nullptr) return fail(FS_EBADF);
  return i;
}

int setvbufFFS(FILE_FFS* stream, char* buffer, int mode, u32 size) {
  if (!stream_valid(stream)) return fail(FS_EBADF);
  return int(forward(stream, FS_ACC_RDWR, SETVBUF, buffer, mode, size));
}

int setbufFFS(FILE_FFS* stream, char* buffer) { return setvbufFFS(stream, buffer, 0, 512); }

// ---- volume calls ------------------------------------------------------------------------------------------
int mount(const char* name) {
  if (name == nullptr) return fail(FS_EFAULT);
  if (!volume_name(name, true, &name)) return -1;
  FsLock lock;
  if (mounted(name) != nullptr) return fail(FS_EEXIST);
  for (FsModuleFn m = modFirst(); m != nullptr; m = modNext(m)) {
    const intptr_t r = m(kMount, name);
    if (r == -1) return -1;
    if (r != 0) {
      FsAddMount(reinterpret_cast<FileSys*>(r));
      return 0;
    }
  }
  return fail(FS_ENOENT);
}

int unmount(const char* name) {
  if (name == nullptr) return fail(FS_EFAULT);
  if (!volume_name(name, true, &name)) return -1;
  FsLock lock;
  FileSys* fs = mounted(name);
  if (fs == nullptr) return fail(FS_ENOENT);
  // Write flag set: what the volume holds only in RAM goes to flash before its tables are
  // freed (a volume without sync mode would otherwise lose it).
  const intptr_t result = fs->ioctl(nullptr, UNMOUNT, fs->volume, 1, 0);
  FsDelMount(fs);
  return int(result);
}

int format(const char* name) {
  if (name == nullptr) return fail(FS_EFAULT);
  if (!volume_name(name, true, &name)) return -1;
  FsLock lock;
  for (FsModuleFn m = modFirst(); m != nullptr; m = modNext(m)) {
    const intptr_t r = m(kFormat, name);
    if (r != 0) return r == 1 ? 0 : int(r);
  }
  return fail(FS_ENOENT);
}

int vstat(const char* name, union vstat* record) {
  if (name == nullptr || record == nullptr) return fail(FS_EFAULT);
  if (!volume_name(name, true, &name)) return -1;
  FsLock lock;
  FileSys* fs = mounted(name);
  if (fs == nullptr) return fail(FS_ENOENT);
  return int(fs->ioctl(nullptr, VSTAT, fs->volume, record));
}

int vclean(const char* name) {
  if (name == nullptr) return fail(FS_EFAULT);
  if (!volume_name(name, false, &name)) return -1;
  FsLock lock;
  FileSys* fs = mounted(name);
  if (fs == nullptr) return fail(FS_ENOENT);
  return int(fs->ioctl(nullptr, VCLEAN, fs->volume));
}

// ---- error texts ---------------------------------------------------------------------------------------------
const char* strerror(int error) {
  static constexpr struct {
    int value;
    const char* text;
  } kTexts[] = {
      {FS_EPERM, "EPERM: no permission to do operation"},
      {FS_ENOENT, "ENOENT: a file or directory does not exist"},
      {FS_EIO, "EIO: I/O error"},
      {FS_ENXIO, "ENXIO: no such device, or device not ready"},
      {FS_EBADF, "EBADF: bad file descriptor"},
      {FS_ENOMEM, "ENOMEM: out of memory"},
      {FS_EACCES, "EACCES: permission denied"},
      {FS_EFAULT, "EFAULT: bad address"},
      {FS_EBUSY, "EBUSY: directory in use"},
      {FS_EEXIST, "EEXIST: the named file already exists"},
      {FS_EXDEV, "EXDEV: improper link"},
      {FS_ENOTDIR, "ENOTDIR: not a directory"},
      {FS_EISDIR, "EISDIR: is a directory"},
      {FS_EINVAL, "EINVAL: invalid argument"},
      {FS_EMFILE, "EMFILE: too many open files"},
      {FS_ENOTTY, "ENOTTY: not a terminal device"},
      {FS_ENOSPC, "ENOSPC: device is full"},
      {FS_EROFS, "EROFS: read-only file system"},
      {FS_ERANGE, "ERANGE: output value from math function out of range"},
      {FS_ENAMETOOLONG, "ENAMETOOLONG: filename length exceeds PATH_MAX"},
  };
  for (const auto& t : kTexts) {
    if (t.value == error) return t.text;
  }
  return "Error number not recognised";
}

}  // namespace tffs
