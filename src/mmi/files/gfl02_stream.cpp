// The stdio-like stream calls of the application file layer (see mmi_files/gfl.h).
//
// Users: the parameter manager (its section files), later the applications. Load: a few
// calls per section file read or rewrite.
//
// A stream is a slot of a small table: which file system owns it and that file system's
// own stream. The path's volume chooses the file system when the file is opened; every
// later call goes to the same one. Only the NOR flash file system is routed so far.
#include <cstring>

#include "gfl_internal.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"

namespace {

enum t_gfl_FileSystem : u8 { GFL_FS_NONE = 0, GFL_FS_NOR = 1 };

// The volumes routed, by path prefix (a prefix matches a whole path component).
struct t_gfl_Route {
  const char* prefix;
  t_gfl_FileSystem fs;
};
constexpr t_gfl_Route a_gfl_Routes[] = {
    {"/sysv", GFL_FS_NOR},
};

}  // namespace

struct t_gfl_File {
  t_gfl_FileSystem fs;
  tffs::FILE_FFS* nor;
};

namespace {

t_gfl_File a_gfl_Streams[GFL_MAX_STREAMS];

t_gfl_FileSystem route(const char* path) {
  for (const t_gfl_Route& r : a_gfl_Routes) {
    const size_t n = std::strlen(r.prefix);
    if (std::strncmp(path, r.prefix, n) == 0 && (path[n] == '/' || path[n] == '\0')) return r.fs;
  }
  return GFL_FS_NONE;
}

bool valid(const t_gfl_File* s) {
  return s != nullptr && s >= a_gfl_Streams && s < a_gfl_Streams + GFL_MAX_STREAMS && s->fs != GFL_FS_NONE;
}

s32 fail(s32 error) {
  v_gfl_Errno = error;
  return -1;
}

// A failed call of the NOR file system: its reason.
s32 nor_failed() { return fail(tffs::GetErrno()); }

}  // namespace

bool gfl_Routed(const char* path) { return path[0] != '/' || route(path) != GFL_FS_NONE; }

void gfl02_00InitStreams() {
  for (t_gfl_File& s : a_gfl_Streams) s = t_gfl_File{GFL_FS_NONE, nullptr};
}

t_gfl_File* gfl02_02Fopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    fail(tffs::FS_EINVAL);
    return nullptr;
  }
  const t_gfl_FileSystem fs = route(path);
  if (fs == GFL_FS_NONE) {
    fail(tffs::FS_ENOENT);
    return nullptr;
  }
  t_gfl_File* slot = nullptr;
  for (t_gfl_File& s : a_gfl_Streams) {
    if (s.fs == GFL_FS_NONE) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) {
    fail(tffs::FS_EMFILE);
    return nullptr;
  }
  tffs::FILE_FFS* f = tffs::fopenFFS(path, mode);
  if (f == nullptr) {
    nor_failed();
    return nullptr;
  }
  *slot = t_gfl_File{fs, f};
  return slot;
}

s32 gfl02_01Fclose(t_gfl_File* stream) {
  if (!valid(stream)) return fail(tffs::FS_EBADF);
  const int r = tffs::fcloseFFS(stream->nor);
  *stream = t_gfl_File{GFL_FS_NONE, nullptr};
  return r < 0 ? nor_failed() : 0;
}

s32 gfl02_03Fread(void* buffer, u32 size, u32 count, t_gfl_File* stream) {
  if (!valid(stream)) return fail(tffs::FS_EBADF);
  const int n = tffs::freadFFS(buffer, size, count, stream->nor);
  return n < 0 ? nor_failed() : n;
}

s32 gfl02_04Fwrite(const void* buffer, u32 size, u32 count, t_gfl_File* stream) {
  if (!valid(stream)) return fail(tffs::FS_EBADF);
  const int n = tffs::fwriteFFS(buffer, size, count, stream->nor);
  return n < 0 ? nor_failed() : n;
}

s32 gfl02_035Fseek(t_gfl_File* stream, s32 offset, s32 whence) {
  if (!valid(stream)) return fail(tffs::FS_EBADF);
  if (whence != GFL_SEEK_SET && whence != GFL_SEEK_CUR) return fail(tffs::FS_EINVAL);
  return tffs::fseekFFS(stream->nor, offset, whence) < 0 ? nor_failed() : 0;
}

s32 gfl02_05Ffileno(t_gfl_File* stream) {
  if (!valid(stream)) return fail(tffs::FS_EBADF);
  const int fd = tffs::filenoFFS(stream->nor);
  return fd < 0 ? nor_failed() : fd;
}

s32 gfl03_041Sync(s32 descriptor) {
  if (descriptor < 0) return fail(tffs::FS_EBADF);
  return tffs::sync(descriptor) < 0 ? nor_failed() : 0;
}
