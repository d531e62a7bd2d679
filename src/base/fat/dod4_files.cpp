// The file calls of the FAT file system's first slice (see fat/dod4.h): paths are mapped
// onto the volumes that serve them today and handed to the file layer.
#include <cstring>

#include "fat/dod4.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"

namespace {

constexpr u32 kMaxPath = 300;

// "/a/..." lives in "/sysv/a/..."; every other path is the file layer's as it stands.
// False when the mapped path does not fit.
bool map_path(const char* path, char* out) {
  const char* prefix = std::strncmp(path, "/a/", 3) == 0 || std::strcmp(path, "/a") == 0 ? "/sysv" : "";
  if (std::strlen(prefix) + std::strlen(path) + 1 > kMaxPath) return false;
  std::strcpy(out, prefix);
  std::strcat(out, path);
  return true;
}

}  // namespace

int dod4_open(const char* path, int flags) {
  char p[kMaxPath];
  if (path == nullptr || !map_path(path, p)) {
    tffs::SetErrno(tffs::FS_ENAMETOOLONG);
    return -1;
  }
  return tffs::open(p, flags, 0666);  // readable and writable by everyone
}

int dod4_mkdir(const char* path) {
  char p[kMaxPath];
  if (path == nullptr || !map_path(path, p)) {
    tffs::SetErrno(tffs::FS_ENAMETOOLONG);
    return -1;
  }
  return tffs::mkdir(p, 0777);
}

int dod4_close(int fd) { return tffs::close(fd); }
int dod4_read(int fd, void* buffer, u32 count) { return tffs::read(fd, buffer, count); }
int dod4_write(int fd, const void* buffer, u32 count) { return tffs::write(fd, buffer, count); }
int dod4_lseek(int fd, s32 offset, int whence) { return tffs::lseek(fd, offset, whence); }
int dod4_fsync(int fd) { return tffs::sync(fd); }
int dod4_errno() { return tffs::GetErrno(); }

// An open directory is the file layer's directory record, handed out as an opaque pointer.

t_dod4_Dir* dod4_opendir(const char* path) {
  char p[kMaxPath];
  if (path == nullptr || !map_path(path, p)) {
    tffs::SetErrno(tffs::FS_ENAMETOOLONG);
    return nullptr;
  }
  return reinterpret_cast<t_dod4_Dir*>(tffs::opendir(p));
}

const char* dod4_readdir(t_dod4_Dir* dir) {
  if (dir == nullptr) return nullptr;
  tffs::dirent* e = tffs::readdir(reinterpret_cast<tffs::DIR*>(dir));
  return e == nullptr ? nullptr : e->d_name;
}

int dod4_closedir(t_dod4_Dir* dir) { return dir == nullptr ? -1 : tffs::closedir(reinterpret_cast<tffs::DIR*>(dir)); }
