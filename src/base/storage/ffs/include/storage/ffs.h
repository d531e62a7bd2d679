// The file calls of the phone's file-system layer.
//
// POSIX-like calls on descriptors and paths, stdio-like calls on streams, volume calls
// and strerror(). The calls do no file-system work themselves: each validates its
// arguments, takes the file-system lock, resolves the path to the volume that owns it
// (storage/fsys.h) and forwards the request as a numbered control call to that volume's
// file-system module. They return 0 or a count, or -1 (a null pointer for the calls that
// return one) with the reason in the calling task's own errno (GetErrno(), values in
// storage/fs_errno.h).
//
// Everything lives in namespace tffs: the names are those of the POSIX calls, and the
// host's own must never be reached by mistake (code inside the namespace finds these
// first). Include this header before any host header in a test: glibc defines
// st_atime, st_mtime and st_ctime as macros.
#pragma once

#if defined(st_atime) || defined(st_mtime) || defined(st_ctime)
#error "include storage/ffs.h before host headers (sys/stat.h defines st_atime and friends)"
#endif

#include <cstdint>

#include "base/types.h"
#include "storage/fs_errno.h"

namespace tffs {

// ---- records ------------------------------------------------------------------------------
constexpr u32 FS_NAME_MAX = 255;  // longest name component

struct dirent {
  int d_ino;
  char d_name[FS_NAME_MAX + 1];  // up to 255 characters and the terminator
};

struct fpos_tFFS {
  u32 sect_off;
  u32 sector;
  u32 offset;
};

struct FILE_FFS;
typedef void (*FsAccessFn)(FILE_FFS* stream, int access);
// The volume's control function: control block, command code (enum IOCTLS in
// storage/fsys.h), then the command's arguments. Returns a count, a handle or pointer,
// 0 or -1 as the command defines.
typedef intptr_t (*FsIoctlFn)(FILE_FFS* stream, int code, ...);
typedef int (*FsReadFn)(FILE_FFS* stream, void* buffer, u32 length);
typedef int (*FsWriteFn)(FILE_FFS* stream, const void* buffer, u32 length);

// Control block of one open file, open directory or directory scan.
struct FILE_FFS {
  FsAccessFn acquire;   // called before every forwarded request; takes the module's locks
  FsAccessFn release;   // called after it
  void* handle;         // the module's handle of the open object
  void* volume;         // the module's volume record
  void* pos;            // the module's position object
  FsIoctlFn ioctl;      // null marks a free block
  FsReadFn read;        // bytes read, or -1
  FsWriteFn write;      // bytes written, or -1
  int hold_char;        // one character pushed back into a stream, 0 when none
  int errcode;          // the stream's error indicator (an errno value, 0 when none)
  dirent dent;          // the entry last returned by readdir
  void* cached;         // the sector-cache entry the module keeps pinned for this file
  fpos_tFFS curr_ptr;   // current position (module-defined)
  fpos_tFFS old_ptr;    // saved position (module-defined)
  u32 flags;            // FS_FCB_DIR or FS_FCB_FILE, plus the module's own bits
  u32 parent;           // module-defined
};
typedef FILE_FFS DIR;

// flags
constexpr u32 FS_FCB_WRITE = 0x01;      // module bit: open for writing
constexpr u32 FS_FCB_CREATE = 0x08;     // module bit: open for writing (created)
constexpr u32 FS_FCB_DIR = 0x40;        // directory kind
constexpr u32 FS_FCB_FILE = 0x80;       // file kind
constexpr u32 FS_FCB_MODIFIED = 0x200;  // module bit: changed since the last control write

// The open-file table: blocks 0..9 serve descriptors and streams (descriptor n is block
// n); block 10 is the control block of the root directory "/".
constexpr int FS_NUM_FILES = 10;
constexpr int FS_ROOT_BLOCK = 10;
extern FILE_FFS Files[FS_NUM_FILES + 1];
extern int FsMaxOpen;  // one more than the highest descriptor ever handed out

// `stat` record; callers clear it whole (40 bytes).
struct stat {
  u32 st_dev;
  u32 st_ino;
  u32 st_nlink;
  u32 st_rdev;
  s32 st_size;
  u32 st_atime;
  u32 st_mtime;
  u32 st_ctime;
  u16 st_mode;
  u16 st_uid;
  u16 st_gid;
};
static_assert(sizeof(struct stat) == 40);
constexpr u16 FS_S_IFDIR = 0x4000;  // st_mode: a directory

struct vstat_ffs {
  u32 vol_type, sect_size, num_sects, ctrl_sects, used_sects, avail_sects, sects_2recycle,
      flash_type, wear_count, bad_blocks, max_bad_blocks, smm_block_size, smm_total_mem,
      smm_used_mem, fopen_max, fopen_curr;
};
struct vstat_fat {
  u32 vol_type, clust_size, num_clusts, used_clusts, free_clusts, fat_type, root_dir_sects,
      sect_size, sects_per_fat, num_fats, fopen_max, fopen_curr;
};
union vstat {
  vstat_ffs ffs;
  vstat_fat fat;
};

// ---- open flags (oflag of open) and seek origins -------------------------------------------
constexpr int FS_O_RDONLY = 0x01;
constexpr int FS_O_WRONLY = 0x02;
constexpr int FS_O_APPEND = 0x04;
constexpr int FS_O_CREAT = 0x08;
constexpr int FS_O_EXCL = 0x10;   // with FS_O_CREAT: fail when the file exists
constexpr int FS_O_TRUNC = 0x20;
constexpr int FS_O_RDWR = 0x40;

constexpr int FS_SEEK_SET = 0;
constexpr int FS_SEEK_CUR = 1;
constexpr int FS_SEEK_END = 2;

// access codes handed to acquire and release
constexpr int FS_ACC_WRITE = 1;
constexpr int FS_ACC_READ = 2;
constexpr int FS_ACC_RDWR = 3;
constexpr int FS_ACC_LAST_CLOSE = 0x800;  // final release of a close: drop the volume reference

// ---- descriptor calls ------------------------------------------------------------------------
int open(const char* path, int oflag, int mode = 0);
int creat(const char* path, int mode);
int close(int fd);
int read(int fd, void* buffer, u32 count);
int write(int fd, const void* buffer, u32 count);
int lseek(int fd, s32 offset, int whence);
int fstat(int fd, struct stat* record);
int fstat_set(int fd, int attributes);
int ftruncate(int fd, s32 length);
int sync(int fd);  // -1: every open file and every module

// ---- path calls --------------------------------------------------------------------------------
int stat(const char* path, struct stat* record);
int stat_set(const char* path, int attributes);
int access(const char* path, int mode);
int chmod(const char* path, int mode);
int mkdir(const char* path, int mode);
int rmdir(const char* path);
int unlink(const char* path);
int removeFFS(const char* path);
int truncate(const char* path, s32 length);
int chdir(const char* path);
int renameFFS(const char* old_path, const char* new_path);
int link(const char* old_path, const char* new_path);
char* getcwd(char* buffer, u32 size);

// ---- directory calls -----------------------------------------------------------------------------
DIR* opendir(const char* path);
dirent* readdir(DIR* dir);
dirent* readdir_stat(DIR* dir, struct stat* record);
int readdir_open(DIR* dir, int oflag, int* fd);
FILE_FFS* readdir_fopen(DIR* dir, const char* mode, FILE_FFS** stream);
int rewinddir(DIR* dir);
int closedir(DIR* dir);

// ---- stream calls ----------------------------------------------------------------------------------
FILE_FFS* fopenFFS(const char* path, const char* mode);
int fcloseFFS(FILE_FFS* stream);
int freadFFS(void* buffer, u32 size, u32 count, FILE_FFS* stream);
int fwriteFFS(const void* buffer, u32 size, u32 count, FILE_FFS* stream);
int fseekFFS(FILE_FFS* stream, s32 offset, int whence);
s32 ftellFFS(FILE_FFS* stream);
int feofFFS(FILE_FFS* stream);
int ferrorFFS(FILE_FFS* stream);
int fflushFFS(FILE_FFS* stream);  // null: every open file and every module
int fgetcFFS(FILE_FFS* stream);
int getc(FILE_FFS* stream);
int filenoFFS(FILE_FFS* stream);
int setvbufFFS(FILE_FFS* stream, char* buffer, int mode, u32 size);
int setbufFFS(FILE_FFS* stream, char* buffer);

// ---- volume calls ------------------------------------------------------------------------------------
int mount(const char* name);
int unmount(const char* name);
int format(const char* name);
int vstat(const char* name, union vstat* record);
int vclean(const char* name);

const char* strerror(int error);

}  // namespace tffs
