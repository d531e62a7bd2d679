// The FAT module's control function and file data path: path search, open and close,
// read and write (whole clusters go straight between the caller's buffer and the medium,
// consecutive clusters in one transfer), seek with zero fill past the end, truncate,
// remove, directories, rename, statistics and unmount.
//
// A control block of an open file or directory keeps its directory entry's location and
// its position in FatEntries[block]; the entry on the medium is rewritten after every
// write, so a closed file is whole once the tables are synchronised.
#include <cstdarg>
#include <cstring>

#include "fat_internal.h"

namespace tffs {

FatOpenFile FatEntries[FS_NUM_FILES];

namespace {

int block_index(const FILE_FFS* f) {
  for (int i = 0; i < FS_NUM_FILES; ++i) {
    if (f == &Files[i]) return i;
  }
  return -1;
}

FatOpenFile* entry_of(const FILE_FFS* f) {
  const int i = block_index(f);
  return i < 0 ? nullptr : &FatEntries[i];
}

void* as_handle(u32 dir) { return reinterpret_cast<void*>(uintptr_t(dir)); }
u32 from_handle(const void* h) { return u32(reinterpret_cast<uintptr_t>(h)); }

u32 name_len(const char* rest) { return DirStrLen(rest); }

// Seconds since 1970 of a FAT date and time.
u32 fat_to_secs(u16 date, u16 time) {
  const u32 y = 1980 + (date >> 9);
  const u32 m = (date >> 5) & 0xF;
  const u32 d = date & 0x1F;
  if (m == 0 || d == 0) return 0;
  // days from civil
  const u32 yy = m <= 2 ? y - 1 : y;
  const u32 era = yy / 400;
  const u32 yoe = yy - era * 400;
  const u32 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const u32 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const u32 days = era * 146097 + doe - 719468;
  return days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
}

void entry_statistics(const FAT* v, const u8* raw, struct stat* st) {
  std::memset(st, 0, sizeof *st);
  const bool dir = (raw[11] & FAT_ATTR_DIR) != 0;
  st->st_mode = u16(((raw[11] & FAT_ATTR_RDONLY) != 0 ? 0555 : 0777) | (dir ? FS_S_IFDIR : 0));
  st->st_size = dir ? 0 : s32(rd32(raw + 28));
  st->st_nlink = 1;
  st->st_ino = dir ? clust_to_handle(v, ent_first_clust(raw)) : ent_first_clust(raw);
  st->st_mtime = fat_to_secs(rd16(raw + 24), rd16(raw + 22));
  st->st_ctime = st->st_mtime;
  st->st_atime = fat_to_secs(rd16(raw + 18), 0);
}

void stamp(u8* raw, bool create) {
  const u16 t = FatTime();
  const u16 d = FatDate();
  if (create) {
    wr16(raw + 14, t);
    wr16(raw + 16, d);
  }
  wr16(raw + 18, d);
  wr16(raw + 22, t);
  wr16(raw + 24, d);
}

// The parent of a directory through its ".." entry.
int parent_of(FAT* v, u32 dir, u32* parent) {
  u8 raw[FAT_DIRENT];
  if (read_entry(v, FatEntLoc{dir, 1}, raw) != 0) return -1;
  if (raw[0] != '.' || raw[1] != '.') return fat_fail(FS_EIO);
  *parent = clust_to_handle(v, ent_first_clust(raw));
  return 0;
}

bool is_open(const FAT* v, FatEntLoc loc) {
  for (const FatOpenFile& e : FatEntries) {
    if (e.vol == v && e.is_dir == 0 && e.loc.sect == loc.sect && e.loc.idx == loc.idx) return true;
  }
  return false;
}

bool dir_open(const FAT* v, u32 dir) {
  for (const FatOpenFile& e : FatEntries) {
    if (e.vol == v && e.is_dir != 0 && e.dir == dir) return true;
  }
  return false;
}

// Flags of an open file kept in FatOpenFile::scan_done (files only): read, write, append,
// modified.
constexpr u8 kRead = 0x01;
constexpr u8 kAppend = 0x08;
constexpr u8 kModified = 0x20;
constexpr u8 kWrite = 0x80;

// The cluster of chain index `index`; with `alloc`, the chain grows to reach it.
int clust_at(FAT* v, FatOpenFile* fe, u32 index, bool alloc, u32* out, bool* first_set) {
  if (fe->first_clust == 0) {
    if (!alloc) return fat_fail(FS_EIO);
    u32 c;
    if (FatFreeClust(v, &c) != 0) return -1;
    if (fat_set(v, c, v->eoc_fat_clust | 0x7) != 0) return -1;
    fe->first_clust = c;
    fe->cur_index = 0;
    fe->cur_clust = c;
    *first_set = true;
  }
  u32 i = 0;
  u32 c = fe->first_clust;
  if (fe->cur_clust != 0 && fe->cur_index <= index) {
    i = fe->cur_index;
    c = fe->cur_clust;
  }
  u32 steps = 0;
  while (i < index) {
    u32 next;
    if (next_clust(v, c, &next) != 0) return -1;
    if (next == 0) {
      if (!alloc) return fat_fail(FS_EIO);  // the chain is shorter than the size
      if (FatFreeClust(v, &next) != 0) return -1;
      if (fat_set(v, next, v->eoc_fat_clust | 0x7) != 0 || fat_set(v, c, next) != 0) return -1;
    }
    if (++steps > v->num_clusts) return fat_fail(FS_EIO);
    c = next;
    ++i;
  }
  fe->cur_index = index;
  fe->cur_clust = c;
  *out = c;
  return 0;
}

int save_entry(FAT* v, FatOpenFile* fe) {
  FatEnt e{};
  e.loc = fe->loc;
  if (read_entry(v, fe->loc, e.raw) != 0) return -1;
  ent_set_first_clust(e.raw, fe->first_clust);
  wr32(e.raw + 28, fe->size);
  stamp(e.raw, false);
  return write_entry(v, &e);
}

// Writes len bytes (zeros when buffer is null) at the file's position.
int write_data(FAT* v, FatOpenFile* fe, const u8* buffer, u32 len) {
  bool first_set = false;
  u32 done = 0;
  while (done < len) {
    const u32 index = fe->pos / v->clust_sz;
    const u32 off = fe->pos % v->clust_sz;
    u32 c;
    if (clust_at(v, fe, index, true, &c, &first_set) != 0) return -1;
    if (off == 0 && len - done >= v->clust_sz && buffer != nullptr) {
      // Whole clusters: gather the physically consecutive ones into one transfer.
      u32 run = 1;
      while (len - done >= (run + 1) * v->clust_sz) {
        u32 n;
        if (clust_at(v, fe, index + run, true, &n, &first_set) != 0) return -1;
        if (n != c + run) {
          fe->cur_index = index;
          fe->cur_clust = c;
          break;
        }
        ++run;
      }
      if (FatWriteSectors(v, buffer + done, clust_sect(v, c), run * v->sects_per_clust) != 0) return -1;
      done += run * v->clust_sz;
      fe->pos += run * v->clust_sz;
      if (run > 1) {
        fe->cur_index = index + run - 1;
        fe->cur_clust = c + run - 1;
      }
    } else {
      const u32 n = len - done < v->clust_sz - off ? len - done : v->clust_sz - off;
      const bool old_data = u64(index) * v->clust_sz < fe->size;
      if (old_data) {
        if (FatReadSectors(v, v->tmp_clust, clust_sect(v, c), v->sects_per_clust) != 0) return -1;
      } else {
        std::memset(v->tmp_clust, 0, v->clust_sz);
      }
      if (buffer != nullptr) {
        std::memcpy(v->tmp_clust + off, buffer + done, n);
      } else {
        std::memset(v->tmp_clust + off, 0, n);
      }
      if (FatWriteSectors(v, v->tmp_clust, clust_sect(v, c), v->sects_per_clust) != 0) return -1;
      done += n;
      fe->pos += n;
    }
    if (fe->pos > fe->size) fe->size = fe->pos;
  }
  fe->scan_done = u8(fe->scan_done | kModified);
  if (save_entry(v, fe) != 0) return -1;
  if (first_set && FatSync(v, 0) != 0) return -1;
  return int(done);
}

int extend_to(FAT* v, FatOpenFile* fe, u32 target) {
  if ((v->flags & FATF_READ_ONLY) != 0) return fat_fail(FS_EROFS);
  if (FatInvalidateOnce(v) != 0) return -1;
  const u32 keep = fe->pos;
  fe->pos = fe->size;
  const int r = write_data(v, fe, nullptr, target - fe->size);
  fe->pos = keep;
  return r < 0 ? -1 : 0;
}

int FatRead(FILE_FFS* f, void* buffer, u32 length) {
  FAT* v = static_cast<FAT*>(f->volume);
  FatOpenFile* fe = entry_of(f);
  if (fe == nullptr || (fe->scan_done & kRead) == 0) return fat_fail(FS_EACCES);
  if (fe->first_clust == 0 || fe->pos >= fe->size) return 0;
  u32 len = fe->size - fe->pos < length ? fe->size - fe->pos : length;
  u8* out = static_cast<u8*>(buffer);
  u32 done = 0;
  bool unused = false;
  while (done < len) {
    const u32 index = fe->pos / v->clust_sz;
    const u32 off = fe->pos % v->clust_sz;
    u32 c;
    if (clust_at(v, fe, index, false, &c, &unused) != 0) return -1;
    if (off == 0 && len - done >= v->clust_sz) {
      u32 run = 1;
      u32 last = c;
      while (len - done >= (run + 1) * v->clust_sz) {
        u32 n;
        if (next_clust(v, last, &n) != 0) return -1;
        if (n != last + 1) break;
        last = n;
        ++run;
      }
      if (FatReadSectors(v, out + done, clust_sect(v, c), run * v->sects_per_clust) != 0) return -1;
      done += run * v->clust_sz;
      fe->pos += run * v->clust_sz;
      fe->cur_index = index + run - 1;
      fe->cur_clust = last;
    } else {
      const u32 n = len - done < v->clust_sz - off ? len - done : v->clust_sz - off;
      if (FatReadSectors(v, v->tmp_clust, clust_sect(v, c), v->sects_per_clust) != 0) return -1;
      std::memcpy(out + done, v->tmp_clust + off, n);
      done += n;
      fe->pos += n;
    }
  }
  return int(done);
}

int FatWrite(FILE_FFS* f, const void* buffer, u32 length) {
  FAT* v = static_cast<FAT*>(f->volume);
  FatOpenFile* fe = entry_of(f);
  if (fe == nullptr || (fe->scan_done & kWrite) == 0) return fat_fail(FS_EACCES);
  if (length == 0) return 0;
  if ((v->flags & FATF_READ_ONLY) != 0) return fat_fail(FS_EROFS);
  if ((fe->attr & FAT_ATTR_RDONLY) != 0) return fat_fail(FS_EACCES);
  if (FatInvalidateOnce(v) != 0) return -1;
  if ((fe->scan_done & kAppend) != 0) fe->pos = fe->size;
  if (fe->pos > fe->size && extend_to(v, fe, fe->pos) != 0) return -1;
  return write_data(v, fe, static_cast<const u8*>(buffer), length);
}

int truncatef(FAT* v, FatOpenFile* fe, u32 length) {
  if (FatInvalidateOnce(v) != 0) return -1;
  if (length > fe->size) return extend_to(v, fe, length) == 0 ? FatSync(v, 0) : -1;
  if (length == 0) {
    if (fe->first_clust != 0 && free_chain(v, fe->first_clust) != 0) return -1;
    fe->first_clust = 0;
  } else if (fe->first_clust != 0) {
    const u32 last_index = (length - 1) / v->clust_sz;
    u32 c;
    bool unused = false;
    fe->cur_clust = 0;
    if (clust_at(v, fe, last_index, false, &c, &unused) != 0) return -1;
    u32 next;
    if (next_clust(v, c, &next) != 0) return -1;
    if (fat_set(v, c, v->eoc_fat_clust | 0x7) != 0) return -1;
    if (next != 0 && free_chain(v, next) != 0) return -1;
  }
  fe->size = length;
  fe->cur_clust = 0;
  if (fe->pos > length) fe->pos = length;
  if (save_entry(v, fe) != 0) return -1;
  return FatSync(v, 0);
}

int open_file(FILE_FFS* f, FAT* v, const char* rest, int oflag, u32 dir) {
  FatOpenFile* fe = entry_of(f);
  if (fe == nullptr) return fat_fail(FS_EINVAL);
  if (v->fopen_curr >= v->fopen_max) return fat_fail(FS_EMFILE);
  const bool writes = (oflag & (FS_O_WRONLY | FS_O_RDWR)) != 0;
  const bool reads = (oflag & (FS_O_RDONLY | FS_O_RDWR)) != 0;
  if ((v->flags & FATF_READ_ONLY) != 0 && oflag != FS_O_RDONLY) return fat_fail(FS_EROFS);
  const u32 len = name_len(rest);
  FatEnt e{};
  const int found = find_entry(v, dir, rest, len, &e);
  if (found == 2) return -1;
  if (found == 1) {
    if ((oflag & FS_O_CREAT) != 0 && (oflag & FS_O_EXCL) != 0) return fat_fail(FS_EEXIST);
    if ((e.raw[11] & FAT_ATTR_DIR) != 0) return fat_fail(FS_EISDIR);
    // The chain comes from the medium: it must end, and hold the size.
    u32 n = 0;
    if (ent_first_clust(e.raw) != 0 && chain_length(v, ent_first_clust(e.raw), &n) != 0) return -1;
    if (u64(n) * v->clust_sz < rd32(e.raw + 28)) return fat_fail(FS_EIO);
    if (writes) {
      for (const FatOpenFile& o : FatEntries) {
        if (o.vol == v && o.is_dir == 0 && o.loc.sect == e.loc.sect && o.loc.idx == e.loc.idx &&
            (o.scan_done & kWrite) != 0) {
          return fat_fail(FS_EACCES);
        }
      }
      if ((e.raw[11] & FAT_ATTR_RDONLY) != 0) return fat_fail(FS_EPERM);
    }
    if (writes && (oflag & FS_O_TRUNC) != 0 && ent_first_clust(e.raw) != 0) {
      if (free_chain(v, ent_first_clust(e.raw)) != 0) return -1;
      ent_set_first_clust(e.raw, 0);
      wr32(e.raw + 28, 0);
      stamp(e.raw, false);
      if (write_entry(v, &e) != 0 || FatSync(v, 0) != 0) return -1;
    }
  } else {
    if ((oflag & FS_O_CREAT) == 0) return fat_fail(FS_ENOENT);
    if ((v->flags & FATF_READ_ONLY) != 0) return fat_fail(FS_EROFS);
    u8 proto[FAT_DIRENT]{};
    proto[11] = (oflag & (FS_O_RDONLY | FS_O_WRONLY | FS_O_RDWR)) == FS_O_RDONLY ? FAT_ATTR_RDONLY : 0;
    stamp(proto, true);
    if (create_entry(v, dir, rest, len, proto, &e) != 0) return -1;
    if (FatSync(v, 0) != 0) return -1;
  }
  *fe = FatOpenFile{};
  fe->vol = v;
  fe->loc = e.loc;
  fe->dir = dir;
  fe->first_clust = ent_first_clust(e.raw);
  fe->size = rd32(e.raw + 28);
  fe->attr = e.raw[11];
  fe->scan_done = u8((reads ? kRead : 0) | (writes ? kWrite : 0) | ((oflag & FS_O_APPEND) != 0 ? kAppend : 0));
  fe->pos = (oflag & FS_O_APPEND) != 0 ? fe->size : 0;
  f->handle = as_handle(dir);
  f->volume = v;
  f->read = FatRead;
  f->write = FatWrite;
  f->ioctl = FatIoctl;
  f->acquire = fat_acquire;
  f->release = fat_release;
  f->parent = dir;
  if (writes) f->flags |= FS_FCB_WRITE;
  v->fopen_curr++;
  v->access_count++;
  return 0;
}

int fsearch(FILE_FFS* f, FAT* v, int kind, int relative, intptr_t* out) {
  f->acquire = fat_acquire;
  f->release = fat_release;
  f->ioctl = FatIoctl;
  f->volume = v;
  u32 cur = root_handle(v);
  if (relative != 0) {
    void* cv;
    void* cd;
    FsReadCWD(&cv, &cd);
    if (cv == v && cd != nullptr) cur = from_handle(cd);
  }
  for (;;) {
    while (FSPath[0] == '/') FSPath++;
    while (FSPath[0] == '.' && FSPath[1] == '/') FSPath += 2;
    if (FSPath[0] == '.' && FSPath[1] == '\0') FSPath++;
    if (FSPath[0] == '.' && FSPath[1] == '.' && (FSPath[2] == '/' || FSPath[2] == '\0')) {
      FSPath += 2;
      if (is_root(v, cur)) {
        *out = 0;  // leaves the volume
        return 0;
      }
      if (parent_of(v, cur, &cur) != 0) return -1;
      continue;
    }
    if (FSPath[0] == '\0') {
      if (kind == FS_LOOKUP_PARENT) return fat_fail(FS_ENOENT);
      *out = intptr_t(cur);
      return 0;
    }
    u32 next;
    const bool last = IsLast(FSPath, &next) == 0;
    const u32 len = DirStrLen(FSPath);
    if (len > FS_NAME_MAX) return fat_fail(FS_ENAMETOOLONG);
    if (last && (kind == FS_LOOKUP_PARENT || kind == FS_LOOKUP_ANY)) {
      *out = intptr_t(cur);
      return 0;
    }
    FatEnt e{};
    const int r = find_entry(v, cur, FSPath, len, &e);
    if (r != 1) return -1;
    if ((e.raw[11] & FAT_ATTR_DIR) == 0) return fat_fail(FS_ENOTDIR);
    cur = clust_to_handle(v, ent_first_clust(e.raw));
    FSPath += next;
  }
}

int make_dir(FAT* v, const char* rest, u32 dir) {
  if ((v->flags & FATF_READ_ONLY) != 0) return fat_fail(FS_EROFS);
  const u32 len = name_len(rest);
  FatEnt e{};
  const int found = find_entry(v, dir, rest, len, &e);
  if (found == 1) return fat_fail(FS_EEXIST);
  if (found == 2 && GetErrno() != FS_ENOENT) return -1;
  if (FatInvalidateOnce(v) != 0) return -1;
  u32 c;
  if (FatFreeClust(v, &c) != 0) return -1;
  if (fat_set(v, c, v->eoc_fat_clust | 0x7) != 0) return -1;
  u8 proto[FAT_DIRENT]{};
  proto[11] = FAT_ATTR_DIR;
  stamp(proto, true);
  ent_set_first_clust(proto, c);
  std::memset(v->tmp_clust, 0, v->clust_sz);
  u8* dot = v->tmp_clust;
  std::memcpy(dot, proto, FAT_DIRENT);
  std::memcpy(dot, ".          ", 11);
  u8* dotdot = v->tmp_clust + FAT_DIRENT;
  std::memcpy(dotdot, proto, FAT_DIRENT);
  std::memcpy(dotdot, "..         ", 11);
  ent_set_first_clust(dotdot, is_root(v, dir) ? 0 : dir_first_clust(v, dir));
  if (FatWriteSectors(v, v->tmp_clust, clust_sect(v, c), v->sects_per_clust) != 0) return -1;
  if (create_entry(v, dir, rest, len, proto, &e) != 0) return -1;
  return FatSync(v, 0);
}

int remove_dir(FAT* v, u32 dir) {
  if (is_root(v, dir)) return fat_fail(FS_ENOENT);
  const int empty = dir_empty(v, dir);
  if (empty < 0) return -1;
  if (empty == 0) return fat_fail(FS_EEXIST);
  if (dir_open(v, dir)) return fat_fail(FS_EBUSY);
  u32 parent = 0;
  if (parent_of(v, dir, &parent) != 0) return -1;
  FatEnt e{};
  if (find_by_clust(v, parent, dir_first_clust(v, dir), &e) != 1) return -1;
  if (delete_entry(v, &e) != 0 || free_chain(v, dir_first_clust(v, dir)) != 0) return -1;
  return FatSync(v, 0);
}

int remove_file(FAT* v, const char* rest, u32 dir) {
  FatEnt e{};
  if (find_entry(v, dir, rest, name_len(rest), &e) != 1) return -1;
  if ((e.raw[11] & FAT_ATTR_DIR) != 0) return fat_fail(FS_EISDIR);
  if (is_open(v, e.loc)) return fat_fail(FS_EBUSY);
  if (delete_entry(v, &e) != 0) return -1;
  if (ent_first_clust(e.raw) != 0 && free_chain(v, ent_first_clust(e.raw)) != 0) return -1;
  return FatSync(v, 0);
}

int rename_entry(FAT* v, const char* old_rest, const char* new_rest, u32 od, u32 nd) {
  FatEnt old_e{};
  if (find_entry(v, od, old_rest, name_len(old_rest), &old_e) != 1) return -1;
  if (is_open(v, old_e.loc)) return fat_fail(FS_EBUSY);
  FatEnt new_e{};
  const int found = find_entry(v, nd, new_rest, name_len(new_rest), &new_e);
  if (found == 2 && GetErrno() != FS_ENOENT) return -1;
  const bool same = found == 1 && new_e.loc.sect == old_e.loc.sect && new_e.loc.idx == old_e.loc.idx;
  if (found == 1 && !same) return fat_fail(FS_EEXIST);
  const bool is_dir = (old_e.raw[11] & FAT_ATTR_DIR) != 0;
  if (is_dir && nd != od) {
    // A directory never moves below itself.
    u32 up = nd;
    const u32 self = clust_to_handle(v, ent_first_clust(old_e.raw));
    for (u32 guard = 0; !is_root(v, up) && guard < v->num_clusts; ++guard) {
      if (up == self) return fat_fail(FS_EINVAL);
      if (parent_of(v, up, &up) != 0) return -1;
    }
  }
  if (same && delete_entry(v, &old_e) != 0) return -1;
  FatEnt made{};
  if (create_entry(v, nd, new_rest, name_len(new_rest), old_e.raw, &made) != 0) return -1;
  made.raw[11] = old_e.raw[11];
  if (write_entry(v, &made) != 0) return -1;
  if (!same && delete_entry(v, &old_e) != 0) return -1;
  if (is_dir && nd != od) {
    FatEnt dd{};
    dd.loc = FatEntLoc{clust_to_handle(v, ent_first_clust(old_e.raw)), 1};
    if (read_entry(v, dd.loc, dd.raw) != 0) return -1;
    ent_set_first_clust(dd.raw, is_root(v, nd) ? 0 : dir_first_clust(v, nd));
    if (write_entry(v, &dd) != 0) return -1;
  }
  return FatSync(v, 0);
}

int stat_path(FAT* v, const char* rest, u32 dir, struct stat* st) {
  if (rest == nullptr || rest[0] == '\0') {
    u8 raw[FAT_DIRENT]{};
    raw[11] = FAT_ATTR_DIR;
    if (!is_root(v, dir)) {
      if (read_entry(v, FatEntLoc{dir, 0}, raw) != 0) return -1;
    }
    entry_statistics(v, raw, st);
    st->st_ino = dir;
    return 0;
  }
  FatEnt e{};
  if (find_entry(v, dir, rest, name_len(rest), &e) != 1) return -1;
  entry_statistics(v, e.raw, st);
  return 0;
}

int do_unmount(FAT* v) {
  int r = FatSync(v, 1);
  if (v->drv.report != nullptr) v->drv.report(v->drv.vol, 1, 0, 0);
  // Open blocks of this volume become invalid descriptors rather than dangling ones.
  for (int i = 0; i < FS_NUM_FILES; ++i) {
    if (Files[i].volume == v && Files[i].ioctl == FatIoctl) FsInitFCB(&Files[i], FS_FCB_FILE);
    if (FatEntries[i].vol == v) FatEntries[i] = FatOpenFile{};
  }
  FsResetCWD(v, nullptr, nullptr);
  fat_free_mem(v);
  v->flags &= ~(FATF_MOUNTED | FATF_CLEAN | FATF_SYNC_PENDING | FATF_WRITE_THROUGH);
  v->access_count = 0;
  v->fopen_curr = 0;
  return r;
}

int set_attrs(FAT* v, FatEnt* e, int mode) {
  if ((v->flags & FATF_READ_ONLY) != 0) return fat_fail(FS_EROFS);
  if ((mode & FAT_SET_HIDDEN) != 0) e->raw[11] = u8(e->raw[11] | FAT_ATTR_HIDDEN);
  if ((mode & 0xDB) == 0) {
    e->raw[11] = u8(e->raw[11] | FAT_ATTR_RDONLY);
  } else {
    e->raw[11] = u8(e->raw[11] & ~FAT_ATTR_RDONLY);
  }
  return write_entry(v, e) == 0 ? FatSync(v, 0) : -1;
}

}  // namespace

void fat_acquire(FILE_FFS* f, int) {
  FAT* v = static_cast<FAT*>(f->volume);
  if (v != nullptr) fat_lock(v);
}

void fat_release(FILE_FFS* f, int) {
  FAT* v = static_cast<FAT*>(f->volume);
  if (v != nullptr) fat_unlock(v);
}

intptr_t FatIoctl(FILE_FFS* f, int code, ...) {
  va_list ap;
  va_start(ap, code);
  intptr_t r = -1;
  FAT* v = f != nullptr ? static_cast<FAT*>(f->volume) : nullptr;
  switch (code) {
    case FSEARCH: {
      const int kind = va_arg(ap, int);
      const int relative = va_arg(ap, int);
      fat_lock(v);
      if ((v->flags & FATF_BUSY) != 0 || (v->flags & FATF_MOUNTED) == 0) {
        SetErrno(FS_EBUSY);
        r = 0;
      } else {
        intptr_t out = 0;
        r = fsearch(f, v, kind, relative, &out) == 0 ? out : 0;
      }
      fat_unlock(v);
      break;
    }
    case OPEN: {
      const char* rest = va_arg(ap, const char*);
      const int oflag = va_arg(ap, int);
      va_arg(ap, int);
      void* h = va_arg(ap, void*);
      r = open_file(f, v, rest, oflag, from_handle(h));
      break;
    }
    case FOPEN: {
      const char* rest = va_arg(ap, const char*);
      const char* mode = va_arg(ap, const char*);
      void* h = va_arg(ap, void*);
      const int oflag = FsFopenFlags(mode);
      if (oflag < 0) {
        SetErrno(FS_EINVAL);
        r = 0;
      } else {
        r = open_file(f, v, rest, oflag, from_handle(h)) == 0 ? reinterpret_cast<intptr_t>(f) : 0;
      }
      break;
    }
    case FCLOSE: {
      FatOpenFile* fe = entry_of(f);
      r = 0;
      if (fe != nullptr && fe->vol == v) {
        if ((fe->scan_done & kModified) != 0) r = FatSync(v, 0);
        *fe = FatOpenFile{};
        if (v->fopen_curr > 0) v->fopen_curr--;
        if (v->access_count > 0) v->access_count--;
      }
      break;
    }
    case FEOF: {
      const FatOpenFile* fe = entry_of(f);
      r = fe != nullptr && fe->pos >= fe->size ? 1 : 0;
      break;
    }
    case FFLUSH:
      r = (v->flags & FATF_READ_ONLY) != 0 ? fat_fail(FS_EROFS) : FatSync(v, 1);
      break;
    case FSEEK: {
      const s32 offset = va_arg(ap, s32);
      const int whence = va_arg(ap, int);
      FatOpenFile* fe = entry_of(f);
      if (fe == nullptr) {
        r = fat_fail(FS_EBADF);
        break;
      }
      const s64 base = whence == FS_SEEK_SET ? 0 : whence == FS_SEEK_CUR ? s64(fe->pos) : s64(fe->size);
      const s64 target = base + offset;
      if (whence < 0 || whence > 2 || target < 0 || target > 0x7FFFFFFF) {
        r = fat_fail(FS_EINVAL);
        break;
      }
      if (u32(target) > fe->size && extend_to(v, fe, u32(target)) != 0) break;
      fe->pos = u32(target);
      r = intptr_t(target);
      break;
    }
    case FTELL: {
      const FatOpenFile* fe = entry_of(f);
      r = fe != nullptr ? intptr_t(fe->pos) : fat_fail(FS_EBADF);
      break;
    }
    case FSTAT:
    case FRSTAT: {
      struct stat* st = va_arg(ap, struct stat*);
      const FatOpenFile* fe = entry_of(f);
      if (fe == nullptr || fe->vol == nullptr) {
        r = fat_fail(FS_EBADF);
        break;
      }
      if (fe->is_dir != 0) {
        r = stat_path(v, "", fe->dir, st);
        break;
      }
      u8 raw[FAT_DIRENT];
      if (read_entry(v, fe->loc, raw) != 0) break;
      wr32(raw + 28, fe->size);
      ent_set_first_clust(raw, fe->first_clust);
      entry_statistics(v, raw, st);
      r = 0;
      break;
    }
    case STAT:
    case RSTAT: {
      const char* rest = va_arg(ap, const char*);
      struct stat* st = va_arg(ap, struct stat*);
      void* h = va_arg(ap, void*);
      if (code == RSTAT) rest = "";  // the path was resolved to the directory itself
      r = stat_path(v, rest, from_handle(h), st);
      break;
    }
    case STAT_SET: {
      const int attrs = va_arg(ap, int);
      void* h = va_arg(ap, void*);
      FatEnt e{};
      if (find_entry(v, from_handle(h), FSPath, name_len(FSPath), &e) == 1) r = set_attrs(v, &e, attrs);
      break;
    }
    case ACCESS: {
      const char* rest = va_arg(ap, const char*);
      void* h = va_arg(ap, void*);
      FatEnt e{};
      r = find_entry(v, from_handle(h), rest, name_len(rest), &e) == 1 ? 0 : -1;
      break;
    }
    case MKDIR: {
      const char* rest = va_arg(ap, const char*);
      va_arg(ap, int);
      void* h = va_arg(ap, void*);
      r = make_dir(v, rest, from_handle(h));
      break;
    }
    case RMDIR: {
      void* h = va_arg(ap, void*);
      r = (v->flags & FATF_READ_ONLY) != 0 ? fat_fail(FS_EROFS) : remove_dir(v, from_handle(h));
      break;
    }
    case REMOVE: {
      const char* rest = va_arg(ap, const char*);
      void* h = va_arg(ap, void*);
      r = (v->flags & FATF_READ_ONLY) != 0 ? fat_fail(FS_EROFS) : remove_file(v, rest, from_handle(h));
      break;
    }
    case RENAME: {
      const char* old_rest = va_arg(ap, const char*);
      const char* new_rest = va_arg(ap, const char*);
      void* oh = va_arg(ap, void*);
      void* nh = va_arg(ap, void*);
      r = (v->flags & FATF_READ_ONLY) != 0 ? fat_fail(FS_EROFS)
                                           : rename_entry(v, old_rest, new_rest, from_handle(oh), from_handle(nh));
      break;
    }
    case TRUNCATE: {
      const char* rest = va_arg(ap, const char*);
      const s32 length = va_arg(ap, s32);
      void* h = va_arg(ap, void*);
      if ((v->flags & FATF_READ_ONLY) != 0) {
        r = fat_fail(FS_EROFS);
        break;
      }
      FatEnt e{};
      if (find_entry(v, from_handle(h), rest, name_len(rest), &e) != 1) break;
      if ((e.raw[11] & FAT_ATTR_DIR) != 0) {
        r = fat_fail(FS_EISDIR);
        break;
      }
      if (is_open(v, e.loc)) {
        r = fat_fail(FS_EBUSY);
        break;
      }
      FatOpenFile tmp{};
      tmp.vol = v;
      tmp.loc = e.loc;
      tmp.first_clust = ent_first_clust(e.raw);
      tmp.size = rd32(e.raw + 28);
      r = truncatef(v, &tmp, u32(length));
      break;
    }
    case FTRUNCATE: {
      const s32 length = va_arg(ap, s32);
      FatOpenFile* fe = entry_of(f);
      if ((v->flags & FATF_READ_ONLY) != 0) {
        r = fat_fail(FS_EROFS);
      } else if (fe == nullptr || (fe->scan_done & kWrite) == 0) {
        r = fat_fail(FS_EACCES);
      } else {
        r = truncatef(v, fe, u32(length));
      }
      break;
    }
    case OPENDIR: {
      void* h = va_arg(ap, void*);
      FatOpenFile* fe = entry_of(f);
      if (fe == nullptr) {
        SetErrno(FS_ENOMEM);
        r = 0;
        break;
      }
      *fe = FatOpenFile{};
      fe->vol = v;
      fe->is_dir = 1;
      dir_rewind(v, fe, from_handle(h));
      f->handle = h;
      f->pos = nullptr;
      r = reinterpret_cast<intptr_t>(f);
      break;
    }
    case READDIR:
    case READDIR_STAT: {
      struct stat* st = code == READDIR_STAT ? va_arg(ap, struct stat*) : nullptr;
      FatOpenFile* fe = entry_of(f);
      if (fe == nullptr || fe->is_dir == 0) {
        r = fat_fail(FS_EBADF);
        break;
      }
      if (f->pos == nullptr && fe->scan_idx != 0) dir_rewind(v, fe, fe->dir);  // rewinddir
      FatEnt e{};
      const int k = dir_next(v, fe, f->dent.d_name, sizeof f->dent.d_name, &e);
      if (k < 0) break;
      if (k == 0) {
        r = 0;
        break;
      }
      f->pos = fe;
      f->dent.d_ino = int(ent_first_clust(e.raw));
      if (st != nullptr) entry_statistics(v, e.raw, st);
      r = reinterpret_cast<intptr_t>(&f->dent);
      break;
    }
    case CLOSEDIR: {
      FatOpenFile* fe = entry_of(f);
      if (fe != nullptr) *fe = FatOpenFile{};
      r = 0;
      break;
    }
    case CHDIR: {
      void* h = va_arg(ap, void*);
      FsSaveCWD(v, h);
      r = 0;
      break;
    }
    case CHDIR_DEC:
    case TMPNAM:
    case SETVBUF:
      r = 0;
      break;
    case DISABLE_SYNC:
      if ((v->flags & FATF_SYNCHRONOUS) != 0 && v->sync_dsbl_cnt++ == 0) v->flags &= ~FATF_WRITE_THROUGH;
      r = 0;
      break;
    case ENABLE_SYNC:
      r = 0;
      if (v->sync_dsbl_cnt > 0 && --v->sync_dsbl_cnt == 0) {
        v->flags |= FATF_WRITE_THROUGH;
        if ((v->flags & FATF_SYNC_PENDING) != 0) r = FatSync(v, 1);
      }
      break;
    case GET_FL: {
      const FatOpenFile* fe = entry_of(f);
      const u8 b = fe != nullptr ? fe->scan_done : 0;
      const bool rd = (b & kRead) != 0, wr = (b & kWrite) != 0, ap_ = (b & kAppend) != 0;
      r = rd && wr ? (ap_ ? 68 : 64) : wr ? (ap_ ? 6 : 2) : rd ? 1 : 0;
      break;
    }
    case UNMOUNT: {
      FAT* vol = va_arg(ap, FAT*);
      fat_lock(vol);
      r = do_unmount(vol);
      fat_unlock(vol);
      break;
    }
    case VSTAT: {
      FAT* vol = va_arg(ap, FAT*);
      union vstat* out = va_arg(ap, union vstat*);
      fat_lock(vol);
      u32 free_count = 0;
      for (u32 c = 2; c < vol->num_clusts; ++c) {
        if (fat_bit(vol->free_clusts, c) || fat_bit(vol->dirty_clusts, c)) ++free_count;
      }
      vstat_fat& s = out->fat;
      s = vstat_fat{};
      s.vol_type = 2;
      s.clust_size = vol->clust_sz;
      s.num_clusts = vol->num_clusts - 2;
      s.free_clusts = free_count;
      s.used_clusts = s.num_clusts - free_count;
      s.fat_type = vol->type;
      s.root_dir_sects = vol->root_dir_sects;
      s.sect_size = FAT_SECT;
      s.sects_per_fat = vol->sects_per_fat;
      s.num_fats = vol->num_fats;
      s.fopen_max = vol->fopen_max;
      s.fopen_curr = vol->fopen_curr;
      fat_unlock(vol);
      r = 0;
      break;
    }
    case VCLEAN: {
      FAT* vol = va_arg(ap, FAT*);
      if ((vol->flags & FATF_READ_ONLY) != 0) {
        r = fat_fail(FS_EROFS);
      } else {
        r = vol->drv.report != nullptr ? vol->drv.report(vol->drv.vol, 3, 0, 0) : 0;
      }
      break;
    }
    default:
      SetErrno(FS_EINVAL);
      break;
  }
  va_end(ap);
  return r;
}

}  // namespace tffs
