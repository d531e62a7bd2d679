// The directory, path and volume-statistics calls of the application file layer (see
// mmi_files/gfl.h).
//
// Users: the memory status process (directory walks, volume statistics) and the
// application file services (files of an application's directory). Load: one call per
// directory entry during a walk.
//
// An open directory is a slot of a small table holding the file layer's directory; the
// calls themselves are the file layer's, after the route check that the stream calls
// make too.
#include <cstring>

#include "gfl_internal.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"

struct t_gfl_Dir {
  tffs::DIR* dir;  // null: a free slot
};

namespace {

t_gfl_Dir a_gfl_Dirs[GFL_MAX_STREAMS];

s32 fail(s32 error) {
  v_gfl_Errno = error;
  return -1;
}

s32 ffs_failed() { return fail(tffs::GetErrno()); }

// A path the calls may hand on; otherwise the reason is kept.
bool usable(const char* path) {
  if (path == nullptr) {
    fail(tffs::FS_EFAULT);
    return false;
  }
  if (!gfl_Routed(path)) {
    fail(tffs::FS_ENOENT);
    return false;
  }
  return true;
}

// Sizes are u32 bytes: a card above 4 GiB reads as 4 GiB less a byte.
u32 bytes(u32 count, u32 unit) {
  const u64 b = static_cast<u64>(count) * unit;
  return b > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(b);
}

bool valid(const t_gfl_Dir* d) {
  return d != nullptr && d >= a_gfl_Dirs && d < a_gfl_Dirs + GFL_MAX_STREAMS && d->dir != nullptr;
}

}  // namespace

void gfl04_00InitDirs() {
  for (t_gfl_Dir& d : a_gfl_Dirs) d.dir = nullptr;
}

t_gfl_Dir* gfl04_02Opendir(const char* path) {
  if (!usable(path)) return nullptr;
  t_gfl_Dir* slot = nullptr;
  for (t_gfl_Dir& d : a_gfl_Dirs) {
    if (d.dir == nullptr) {
      slot = &d;
      break;
    }
  }
  if (slot == nullptr) {
    fail(tffs::FS_EMFILE);
    return nullptr;
  }
  tffs::DIR* dir = tffs::opendir(path);
  if (dir == nullptr) {
    ffs_failed();
    return nullptr;
  }
  slot->dir = dir;
  return slot;
}

const char* gfl04_03Readdir(t_gfl_Dir* dir) {
  if (!valid(dir)) {
    fail(tffs::FS_EBADF);
    return nullptr;
  }
  const tffs::dirent* e = tffs::readdir(dir->dir);
  return e != nullptr ? e->d_name : nullptr;
}

s32 gfl04_01Closedir(t_gfl_Dir* dir) {
  if (!valid(dir)) return fail(tffs::FS_EBADF);
  const int r = tffs::closedir(dir->dir);
  dir->dir = nullptr;
  return r < 0 ? ffs_failed() : 0;
}

s32 gfl05_01Chdir(const char* path) {
  if (!usable(path)) return -1;
  return tffs::chdir(path) < 0 ? ffs_failed() : 0;
}

s32 gfl05_03Mkdir(const char* path, s32 mode) {
  if (!usable(path)) return -1;
  return tffs::mkdir(path, mode) < 0 ? ffs_failed() : 0;
}

s32 gfl05_04Remove(const char* path) {
  if (!usable(path)) return -1;
  return tffs::removeFFS(path) < 0 ? ffs_failed() : 0;
}

s32 gfl05_05Rename(const char* old_path, const char* new_path) {
  if (!usable(old_path) || !usable(new_path)) return -1;
  return tffs::renameFFS(old_path, new_path) < 0 ? ffs_failed() : 0;
}

s32 gfl05_06Stat(const char* path, t_gfl_Stat* record) {
  if (record == nullptr) return fail(tffs::FS_EFAULT);
  if (!usable(path)) return -1;
  struct tffs::stat s{};
  if (tffs::stat(path, &s) < 0) return ffs_failed();
  const bool is_dir = (s.st_mode & tffs::FS_S_IFDIR) != 0;
  record->v_IsDir = is_dir ? 1 : 0;
  record->v_Size = is_dir || s.st_size < 0 ? 0 : static_cast<u32>(s.st_size);
  return 0;
}

u8 gfl01_01IsDirWithStat(const char* entry) {
  t_gfl_Stat s{};
  return gfl05_06Stat(entry, &s) == 0 ? s.v_IsDir : 0;
}

s32 gfl06_04Vstat(const char* volume, t_gfl_VolStat* record) {
  if (volume == nullptr || record == nullptr) return fail(tffs::FS_EFAULT);
  union tffs::vstat v{};
  if (tffs::vstat(volume, &v) < 0) return ffs_failed();
  // The two file systems describe themselves differently: the NOR flash one in sectors
  // (with those that a garbage collection gives back), the FAT one in clusters.
  if (v.ffs.vol_type == 1) {
    const tffs::vstat_ffs& f = v.ffs;
    record->v_TotalSize = bytes(f.num_sects, f.sect_size);
    record->v_FreeSizeBeforeGarbage = bytes(f.avail_sects, f.sect_size);
    record->v_FreeSizeAfterGarbage = bytes(f.avail_sects + f.sects_2recycle, f.sect_size);
  } else if (v.fat.vol_type == 2) {
    const tffs::vstat_fat& f = v.fat;
    record->v_TotalSize = bytes(f.num_clusts, f.clust_size);
    record->v_FreeSizeBeforeGarbage = bytes(f.free_clusts, f.clust_size);
    record->v_FreeSizeAfterGarbage = record->v_FreeSizeBeforeGarbage;
  } else {
    return fail(tffs::FS_EINVAL);
  }
  return 0;
}

bool gfl05_07JoinPath(char* dst, u32 size, const char* dir, const char* name) {
  const size_t d = std::strlen(dir);
  const size_t n = std::strlen(name);
  const bool slash = d > 0 && dir[d - 1] == '/';
  if (d + (slash ? 0 : 1) + n + 1 > size) return false;
  std::memcpy(dst, dir, d);
  size_t at = d;
  if (!slash) dst[at++] = '/';
  std::memcpy(dst + at, name, n + 1);
  return true;
}
