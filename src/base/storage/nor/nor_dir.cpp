// The control function of a mounted NOR volume: directory tree, names, permissions, open
// and close, and the sync rule.
//
// Entries live in tables of 20 (FFSEnts) chained from files_tbl; entry 0 of the first table
// is the root directory and entry 1 its common part. A directory's children are a doubly
// linked list from its `first`, newest first. A file is a common part (type 2) plus one name
// entry (type 3) per link.
//
// Sync rule: after every change a command clears volume flag 0x200 and calls FlashSync
// with the volume's sync mode (flag 0x80): in sync mode the change is on flash when the
// command returns, otherwise it waits for the next sync.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "nor_internal.h"

namespace tffs {

FFSEnt g_unlinked;

namespace {

FFS* vol_of(FILE_FFS* f) { return static_cast<FFS*>(f->volume); }
FCOM_T& comm(FFSEnt* e) { return e->entry.dir.comm->entry.comm; }  // dir or name entry
FFSEnt*& sib_next(FFSEnt* e) { return e->entry.dir.next; }          // common initial sequence
FFSEnt*& sib_prev(FFSEnt* e) { return e->entry.dir.prev; }

int sync_change(FFS* v) {
  v->flags &= ~VF_CTRL_UPTODATE;
  return FlashSync(v, (v->flags & VF_SYNC) != 0);
}

void ffs_acquire(FILE_FFS* f, int access) {
  FFS* v = vol_of(f);
  if (v == nullptr) return;
  if ((access & FS_ACC_WRITE) != 0) semPend(v->sem_w, TFFSAL_WAIT_FOREVER);
  semPend(v->sem_r, TFFSAL_WAIT_FOREVER);
  semPend(FfsSem, TFFSAL_WAIT_FOREVER);
  Flash = v;
}

void ffs_release(FILE_FFS* f, int access) {
  FFS* v = vol_of(f);
  if (v == nullptr) return;
  semPost(FfsSem);
  semPost(v->sem_r);
  if ((access & FS_ACC_WRITE) != 0) semPost(v->sem_w);
  if ((access & FS_ACC_LAST_CLOSE) != 0) {
    f->volume = nullptr;
    FfsReleaseVol(v);
  }
}

int CheckPerm(const FCOM_T& c, int rights) {
  u32 user, group;
  FsGetId(&user, &group);
  static constexpr struct {
    int right;
    u16 other, grp, usr;
  } kBits[] = {{2, 0x04, 0x20, 0x100}, {1, 0x02, 0x10, 0x80}, {4, 0x01, 0x08, 0x40}};
  for (const auto& k : kBits) {
    if ((rights & k.right) == 0) continue;
    const bool granted = (c.mode & k.other) != 0 || (c.group_id == group && (c.mode & k.grp) != 0) ||
                         (c.user_id == user && (c.mode & k.usr) != 0);
    if (!granted) return fail_errno(FS_EACCES);
  }
  return 0;
}
constexpr int PERM_READ = 2, PERM_WRITE = 1, PERM_SEARCH = 4;

bool is_owner(const FCOM_T& c) {
  u32 user, group;
  FsGetId(&user, &group);
  return c.user_id == user;
}

void SetPerm(FCOM_T& c, int mode) {
  u32 user, group;
  FsGetId(&user, &group);
  c.mode = u16((c.mode & M_FULL_SIZE) | (u32(mode) & 0x1FF));
  c.user_id = u16(user);
  c.group_id = u16(group);
}

// The first path component of `rest` without trailing "/", as (pointer, length).
u32 component(const char* rest) {
  u32 n = DirStrLen(rest);
  return n;
}

FFSEnt* find_child(FFSEnt* dir, const char* name, u32 len) {
  for (FFSEnt* e = dir->entry.dir.first; e != nullptr; e = sib_next(e)) {
    const char* n = e->entry.dir.name;
    if (std::strlen(n) == len && std::memcmp(n, name, len) == 0) return e;
  }
  return nullptr;
}

void insert_child(FFSEnt* dir, FFSEnt* e) {
  sib_prev(e) = nullptr;
  sib_next(e) = dir->entry.dir.first;
  if (dir->entry.dir.first != nullptr) sib_prev(dir->entry.dir.first) = e;
  dir->entry.dir.first = e;
  e->entry.dir.parent_dir = dir;
}

// An open scan whose last returned entry is `e` steps back to the entry before it.
void step_back_scans(FFS* v, FFSEnt* e) {
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    if (fcb_on_volume(f, v) && (f->flags & FS_FCB_DIR) != 0 && f->pos == e) f->pos = sib_prev(e);
  }
}

void remove_child(FFSEnt* dir, FFSEnt* e) {
  if (sib_prev(e) != nullptr) {
    sib_next(sib_prev(e)) = sib_next(e);
  } else {
    dir->entry.dir.first = sib_next(e);
  }
  if (sib_next(e) != nullptr) sib_prev(sib_next(e)) = sib_prev(e);
  sib_next(e) = sib_prev(e) = nullptr;
}

u32 new_fileno(FFS* v) {
  if (v->fileno_gen < (1u << 20)) return v->fileno_gen++;
  // Past 2^20: the first number whose low 20 bits no existing entry has.
  for (u32 n = v->fileno_gen;; n++) {
    bool taken = false;
    for (FFSEnts* t = v->files_tbl; t != nullptr && !taken; t = t->next_tbl) {
      for (u32 i = 0; i < ENTS_PER_TBL && !taken; i++) {
        taken = t->tbl[i].type == FT_COMM && ((t->tbl[i].entry.comm.filenoFFS ^ n) & 0xFFFFF) == 0;
      }
    }
    if (!taken) {
      v->fileno_gen = n + 1;
      return n;
    }
  }
}

FFSEnt* new_comm(FFS* v, int mode) {
  FFSEnt* ce = alloc_entry(v);
  if (ce == nullptr) return nullptr;
  ce->type = FT_COMM;
  FCOM_T& c = ce->entry.comm;
  c.addr = ce;
  c.links = 1;
  c.frst_sect = c.last_sect = NO_SECT16;
  c.one_past_last.sector = NO_SECT16;
  c.mod_time = c.ac_time = timeAL(nullptr);
  c.filenoFFS = new_fileno(v);
  SetPerm(c, mode);
  return ce;
}

bool set_name(FFS* v, FFSEnt* e, const char* name, u32 len) {
  char* p = static_cast<char*>(smmAlloc(v->smm, &e->entry.dir.name, len + 1));
  if (p == nullptr) return false;
  std::memcpy(p, name, len);
  p[len] = '\0';
  return true;
}

void statistics(FFSEnt* e, struct stat* rec, bool recursive);

u32 get_dir_size(FFSEnt* dir) {
  u32 total = 0;
  QMM* q = qmmCreate(sizeof(FFSEnt*));
  if (q == nullptr) return 0;
  qmmPush(q, &dir);
  FFSEnt* d;
  while (qmmPop(q, &d) == 0) {
    for (FFSEnt* e = d->entry.dir.first; e != nullptr; e = sib_next(e)) {
      if (e->type == FT_FILE) {
        total += comm(e).size;
      } else {
        qmmPush(q, &e);
      }
    }
  }
  qmmDelete(&q);
  return total;
}

void statistics(FFSEnt* e, struct stat* rec, bool recursive) {
  const FCOM_T& c = comm(e);
  const bool dir = e->type == FT_DIR;
  rec->st_mode = u16(c.mode | (dir ? M_DIR_STAT : 0));
  rec->st_dev = 0;
  rec->st_ino = c.filenoFFS;
  rec->st_nlink = c.links;
  rec->st_uid = c.user_id;
  rec->st_gid = c.group_id;
  rec->st_size = s32(dir ? (recursive ? get_dir_size(e) : 0) : c.size);
  rec->st_atime = c.ac_time;
  rec->st_mtime = rec->st_ctime = c.mod_time;
}

int open_dir(FFS* v, FILE_FFS* f, FFSEnt* dir) {
  FCOM_T& c = comm(dir);
  if (!is_owner(c) && CheckPerm(c, PERM_READ) != 0) return -1;
  v->opendirs++;
  c.open_fcbs++;
  c.ac_time = timeAL(nullptr);
  if (dir->entry.dir.dir == nullptr) dir->entry.dir.dir = f;
  f->handle = dir;
  f->pos = nullptr;
  f->flags = (f->flags & ~FS_FCB_FILE) | FS_FCB_DIR;
  f->ioctl = FlashIoctl;
  f->acquire = ffs_acquire;
  f->release = ffs_release;
  f->volume = v;
  FfsReserveVol(v);
  return 0;
}

// Opens an existing file or directory `e` (a child) with the open flags.
int open_existing(FFS* v, FILE_FFS* f, FFSEnt* e, int oflag) {
  const bool writing = (oflag & (FS_O_WRONLY | FS_O_RDWR)) != 0;
  if (e->type == FT_DIR) {
    if (writing) return fail_errno(FS_EISDIR);
    return open_dir(v, f, e) == 0 ? 1 : -1;
  }
  FCOM_T& c = comm(e);
  if (writing && (c.open_mode & (FCB_WR | FCB_APPEND)) != 0) return fail_errno(FS_EACCES);
  const int rights = (oflag & FS_O_RDWR) != 0 ? PERM_READ | PERM_WRITE : (oflag & FS_O_WRONLY) != 0 ? PERM_WRITE : PERM_READ;
  if (CheckPerm(c, rights) != 0) return -1;
  c.open_fcbs++;
  set_file(v, f, e, oflag);
  f->acquire = ffs_acquire;
  f->release = ffs_release;
  v->fopen_curr++;
  FfsReserveVol(v);
  if ((oflag & FS_O_TRUNC) != 0 && writing && c.size != 0) {
    FlashTruncZero(v, e, 1);
    return 2;  // truncated
  }
  return 0;
}

// open_file: 0 opened, 1 opened as a directory, -1 failure; *changed when it created or
// truncated the file.
int open_file(FFS* v, FILE_FFS* f, FFSEnt* parent, const char* rest, int oflag, int mode, bool* changed) {
  *changed = false;
  if (v->fopen_curr >= v->fopen_max) return fail_errno(FS_EMFILE);
  if ((v->flags & VF_READ_ONLY) != 0 && oflag != FS_O_RDONLY) return fail_errno(FS_EROFS);
  const u32 len = component(rest);
  if (len == 0 || rest[len] != '\0' || InvalidName(rest, 0)) {
    SetErrno(FS_EINVAL);
    return -1;
  }
  if (len > FS_NAME_MAX) return fail_errno(FS_ENAMETOOLONG);
  FFSEnt* e = find_child(parent, rest, len);
  if (e != nullptr) {
    if ((oflag & FS_O_CREAT) != 0 && (oflag & FS_O_EXCL) != 0) return fail_errno(FS_EEXIST);
    const int r = open_existing(v, f, e, oflag);
    if (r == 2) *changed = true;
    return r < 0 ? -1 : (r == 1 ? 1 : 0);
  }
  if ((oflag & FS_O_CREAT) == 0) return fail_errno(FS_ENOENT);
  if (CheckPerm(comm(parent), PERM_WRITE) != 0) return -1;
  if (FlashRoom(v, len + 53) == 0) return fail_errno(FS_ENOSPC);
  FFSEnt* ce = new_comm(v, mode);
  FFSEnt* ne = ce != nullptr ? alloc_entry(v) : nullptr;
  if (ne == nullptr || !set_name(v, ne, rest, len)) {
    if (ne != nullptr) free_entry(v, ne);
    if (ce != nullptr) free_entry(v, ce);
    return fail_errno(FS_ENOSPC);
  }
  ne->type = FT_FILE;
  ne->entry.file.comm = ce;
  insert_child(parent, ne);
  v->tbls_size += len + 53;
  ce->entry.comm.open_fcbs = 1;
  set_file(v, f, ne, oflag);
  f->acquire = ffs_acquire;
  f->release = ffs_release;
  v->fopen_curr++;
  FfsReserveVol(v);
  *changed = true;
  return 0;
}

int remove_file(FFS* v, FFSEnt* parent, const char* rest) {
  const u32 len = component(rest);
  FFSEnt* e = find_child(parent, rest, len);
  if (e == nullptr) return fail_errno(FS_ENOENT);
  if (e->type != FT_FILE) return fail_errno(FS_EISDIR);
  if (CheckPerm(comm(parent), PERM_WRITE) != 0) return -1;
  FFSEnt* ce = e->entry.file.comm;
  FCOM_T& c = ce->entry.comm;
  if (!is_owner(c)) return fail_errno(FS_EPERM);
  if (c.links > 0) c.links--;
  if (c.links == 0 && c.open_fcbs == 0) {
    // The data goes: its cached sectors are dropped with it.
    FlashTruncZero(v, e, 1);
    v->tbls_size -= 36;
    free_entry(v, ce);
    e->entry.file.comm = nullptr;
  }
  step_back_scans(v, e);
  remove_child(parent, e);
  if (e->entry.file.fcbp != nullptr) {
    // Open through this name: freed at the last close.
    sib_next(e) = sib_prev(e) = FFS_UNLINKED;
  } else {
    v->tbls_size -= 17 + len;
    free_entry(v, e);
    if (v->free_ent > 32 && v->opendirs == 0) FlashGarbageCollect(v);
  }
  v->flags &= ~VF_CTRL_UPTODATE;
  return 0;
}

bool is_below(FFSEnt* dir, FFSEnt* maybe_ancestor) {
  for (FFSEnt* d = dir; d != nullptr; d = d->entry.dir.parent_dir) {
    if (d == maybe_ancestor) return true;
  }
  return false;
}

int remove_dir(FFS* v, FFSEnt* d) {
  if (d == root_dir(v)) return fail_errno(FS_ENOENT);
  FFSEnt* parent = d->entry.dir.parent_dir;
  if (CheckPerm(comm(parent), PERM_WRITE) != 0) return -1;
  FCOM_T& c = comm(d);
  if (!is_owner(c)) return fail_errno(FS_EPERM);
  if (d->entry.dir.first != nullptr && c.links <= 1) return fail_errno(FS_EEXIST);
  if (d->entry.dir.dir != nullptr || c.open_fcbs != 0 || d->entry.dir.cwds != 0) return fail_errno(FS_EBUSY);
  step_back_scans(v, d);
  remove_child(parent, d);
  if (c.links > 0) c.links--;
  if (c.links == 0) {
    v->tbls_size -= 36;
    free_entry(v, d->entry.dir.comm);
  }
  v->tbls_size -= 21 + u32(std::strlen(d->entry.dir.name));
  free_entry(v, d);
  if (v->free_ent > 32 && v->opendirs == 0) FlashGarbageCollect(v);
  v->flags &= ~VF_CTRL_UPTODATE;
  return 0;
}

int unlink_all(FFS* v, FFSEnt* dir) {
  while (dir->entry.dir.first != nullptr) {
    FFSEnt* e = dir->entry.dir.first;
    if (e->type == FT_DIR) {
      if (unlink_all(v, e) != 0 || remove_dir(v, e) != 0) return -1;
    } else if (remove_file(v, dir, e->entry.file.name) != 0) {
      return -1;
    }
  }
  return 0;
}

// "/" volume "/" dir ... "/" of the directory `d`.
char* get_path(FFS* v, FFSEnt* d, char* buffer, u32 size, bool trailing) {
  FFSEnt* chain[256];
  u32 depth = 0;
  for (FFSEnt* x = d; x != nullptr && x != root_dir(v) && depth < 256; x = x->entry.dir.parent_dir) chain[depth++] = x;
  u32 need = 2 + u32(std::strlen(root_dir(v)->entry.dir.name)) + (trailing ? 1 : 0);
  for (u32 i = 0; i < depth; i++) need += 1 + u32(std::strlen(chain[i]->entry.dir.name));
  if (buffer == nullptr) {
    buffer = static_cast<char*>(mallocAL(need));
    if (buffer == nullptr) {
      SetErrno(FS_ENOMEM);
      return nullptr;
    }
  } else if (size < need) {
    SetErrno(FS_ERANGE);
    return nullptr;
  }
  std::strcpy(buffer, "/");
  std::strcat(buffer, root_dir(v)->entry.dir.name);
  for (u32 i = depth; i > 0; i--) {
    std::strcat(buffer, "/");
    std::strcat(buffer, chain[i - 1]->entry.dir.name);
  }
  if (trailing) std::strcat(buffer, "/");
  return buffer;
}

// ---- compaction of the entry tables --------------------------------------------------------------
void update_entries(FFS* v, FFSEnt* from, FFSEnt* to) {
  auto fix = [&](FFSEnt*& p) {
    if (p == from) p = to;
  };
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      FFSEnt* e = &t->tbl[i];
      switch (e->type) {
        case FT_DIR:
          fix(e->entry.dir.next);
          fix(e->entry.dir.prev);
          fix(e->entry.dir.comm);
          fix(e->entry.dir.parent_dir);
          fix(e->entry.dir.first);
          break;
        case FT_COMM:
          fix(e->entry.comm.addr);
          break;
        case FT_FILE:
          fix(e->entry.file.next);
          fix(e->entry.file.prev);
          fix(e->entry.file.comm);
          fix(e->entry.file.parent_dir);
          break;
        default:
          break;
      }
    }
  }
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    if (!fcb_on_volume(f, v)) continue;
    if (f->handle == from) f->handle = to;
    if (f->pos == from) f->pos = to;
  }
  UpdateFilePtrs(&v->cache, from, to);
  FsUpdateCWD(v, from, v, to);
  if (v->comm_ptr == from) v->comm_ptr = to;
}

FFSEnts* table_of(FFS* v, const FFSEnt* e, u32* number) {
  u32 n = 1;
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl, n++) {
    if (e >= &t->tbl[0] && e < &t->tbl[ENTS_PER_TBL]) {
      if (number != nullptr) *number = n;
      return t;
    }
  }
  return nullptr;
}

}  // namespace

bool fcb_on_volume(const FILE_FFS* f, const FFS* v) { return f->volume == v && f->ioctl == FlashIoctl; }

FFSEnt* alloc_entry(FFS* v) {
  FFSEnts* t = v->files_tbl;
  FFSEnts* last = nullptr;
  for (; t != nullptr; last = t, t = t->next_tbl) {
    if (t->free == 0) continue;
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      if (t->tbl[i].type == FT_FREE) {
        std::memset(&t->tbl[i], 0, sizeof(FFSEnt));
        t->free--;
        v->free_ent--;
        return &t->tbl[i];
      }
    }
  }
  t = static_cast<FFSEnts*>(callocAL(1, sizeof(FFSEnts)));
  if (t == nullptr) return nullptr;
  t->prev_tbl = last;
  if (last != nullptr) last->next_tbl = t;
  t->free = ENTS_PER_TBL - 1;
  v->total_ent += ENTS_PER_TBL;
  v->free_ent += ENTS_PER_TBL - 1;
  return &t->tbl[0];
}

void free_entry(FFS* v, FFSEnt* e) {
  if ((e->type == FT_DIR || e->type == FT_FILE) && e->entry.dir.name != nullptr) smmDealloc(v->smm, &e->entry.dir.name);
  std::memset(e, 0, sizeof(FFSEnt));
  e->type = FT_FREE;
  FFSEnts* t = table_of(v, e, nullptr);
  if (t != nullptr) t->free++;
  v->free_ent++;
}

u32 to_offst(FFS* v, const FFSEnt* e) {
  if (e == nullptr) return 0xFFFFFFFF;
  if (e == FFS_UNLINKED) return 0xFFFEFFFE;
  u32 n = 0;
  FFSEnts* t = table_of(v, e, &n);
  if (t == nullptr) return 0xFFFFFFFF;
  return u32(e - &t->tbl[0]) * 65536 + n;
}

void FlashGarbageCollect(FFS* v) {
  if (v->opendirs != 0) return;
  FFSEnts* victim = nullptr;
  for (FFSEnts* t = v->files_tbl->next_tbl; t != nullptr; t = t->next_tbl) {
    if (victim == nullptr || t->free > victim->free) victim = t;
  }
  if (victim == nullptr) return;
  u32 free_elsewhere = 0;
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    if (t != victim) free_elsewhere += t->free;
  }
  if (free_elsewhere < ENTS_PER_TBL - victim->free) return;
  for (u32 i = 0; i < ENTS_PER_TBL; i++) {
    FFSEnt* from = &victim->tbl[i];
    if (from->type == FT_FREE) continue;
    FFSEnt* to = nullptr;
    for (FFSEnts* t = v->files_tbl; t != nullptr && to == nullptr; t = t->next_tbl) {
      if (t == victim || t->free == 0) continue;
      for (u32 j = 0; j < ENTS_PER_TBL; j++) {
        if (t->tbl[j].type == FT_FREE) {
          to = &t->tbl[j];
          t->free--;
          break;
        }
      }
    }
    std::memcpy(to, from, sizeof(FFSEnt));
    if (from->type == FT_DIR || from->type == FT_FILE) smmUpdateBackPtr(v->smm, &from->entry.dir.name, &to->entry.dir.name);
    update_entries(v, from, to);
    std::memset(from, 0, sizeof(FFSEnt));
  }
  if (victim->prev_tbl != nullptr) victim->prev_tbl->next_tbl = victim->next_tbl;
  if (victim->next_tbl != nullptr) victim->next_tbl->prev_tbl = victim->prev_tbl;
  freeAL(victim);
  v->total_ent -= ENTS_PER_TBL;
  v->free_ent -= ENTS_PER_TBL;
}

FFSEnt* FlashConvertToPtr(FFS* v, u32 ref, bool* ok) {
  *ok = true;
  if (ref == 0xFFFFFFFF) return nullptr;
  if (ref == 0xFFFEFFFE) return FFS_UNLINKED;
  u32 n = 1;
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl, n++) {
    if (n == (ref & 0xFFFF) && (ref >> 16) < ENTS_PER_TBL) return &t->tbl[ref >> 16];
  }
  *ok = false;
  return nullptr;
}

void FlashCheckDelLinks(FFS* v) {
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      FFSEnt* e = &t->tbl[i];
      if (e->type != FT_FILE || e->entry.file.next != FFS_UNLINKED) continue;
      FFSEnt* ce = e->entry.file.comm;
      if (ce != nullptr && ce->type == FT_COMM && ce->entry.comm.links == 0) {
        FlashTruncZero(v, e, 1);
        v->tbls_size -= 36;
        free_entry(v, ce);
      }
      v->tbls_size -= 17 + u32(std::strlen(e->entry.file.name));
      free_entry(v, e);
      v->flags &= ~VF_CTRL_UPTODATE;
    }
  }
}

// Names longer than 255 characters were cut to 254 and "*" while reading (marked with
// type bit 0x80); each becomes its first 250 characters, "_" and the first four-digit
// number that no sibling has.
int FlashTruncateNames(FFS* v) {
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      FFSEnt* e = &t->tbl[i];
      if ((e->type & 0x80) == 0) continue;
      e->type &= 0x7F;
      FFSEnt* parent = e->entry.dir.parent_dir;
      char* name = e->entry.dir.name;
      for (u32 n = 0; n < 10000; n++) {
        std::snprintf(name + 250, 6, "_%04u", unsigned(n));
        bool clash = false;
        if (parent != nullptr) {
          for (FFSEnt* s = parent->entry.dir.first; s != nullptr && !clash; s = sib_next(s)) {
            clash = s != e && (s->type & 0x7F) != 0 && std::strcmp(s->entry.dir.name, name) == 0;
          }
        }
        if (!clash) break;
      }
      v->tbls_size += u32(std::strlen(name));
    }
  }
  return 0;
}

int close_dir(FFS* v, FILE_FFS* f) {
  FFSEnt* d = static_cast<FFSEnt*>(f->handle);
  if (d == nullptr) return 0;
  FCOM_T& c = comm(d);
  if (c.open_fcbs > 0) c.open_fcbs--;
  if (c.open_fcbs == 0) {
    d->entry.dir.dir = nullptr;
  } else if (d->entry.dir.dir == f) {
    d->entry.dir.dir = nullptr;
    for (int i = 0; i < FS_NUM_FILES; i++) {
      if (&Files[i] != f && fcb_on_volume(&Files[i], v) && (Files[i].flags & FS_FCB_DIR) != 0 && Files[i].handle == d) {
        d->entry.dir.dir = &Files[i];
        break;
      }
    }
  }
  if (v->opendirs > 0) v->opendirs--;
  if (v->opendirs == 0 && v->free_ent > 32 && (v->flags & VF_NO_RECYCLE) == 0) FlashGarbageCollect(v);
  return 0;
}

int do_unmount(FFS* v, int write, int lock) {
  if ((v->flags & VF_BUSY) != 0) return fail_errno(FS_EBUSY);
  if (!is_mounted(v)) return 0;
  if (lock) lock_volume(v);
  Flash = v;
  v->flags |= VF_NO_RECYCLE;
  int released = 0;
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    if (!fcb_on_volume(f, v)) continue;
    if ((f->flags & FS_FCB_DIR) != 0) {
      close_dir(v, f);
    } else if (f->handle != nullptr) {
      close_file(v, static_cast<FFSEnt*>(f->handle), f);
    }
    f->ioctl = nullptr;
    f->read = nullptr;
    f->write = nullptr;
    f->handle = nullptr;
    f->cached = nullptr;
    f->volume = nullptr;
    released++;
  }
  int rc = 0;
  if (write && (v->flags & (VF_READ_ONLY | VF_IO_ERROR)) == 0 && (v->flags & VF_CTRL_UPTODATE) == 0) {
    rc = FlashSync(v, 1);
  }
  v->flags &= ~VF_NO_RECYCLE;
  const int error = GetErrno();
  release_volume_mem(v);
  FsResetCWD(v, nullptr, nullptr);
  if (lock) unlock_volume(v);
  for (int i = 0; i < released; i++) FfsReleaseVol(v);
  SetErrno(error);
  return rc;
}

// ---- the control function ------------------------------------------------------------------------------
intptr_t FlashIoctl(FILE_FFS* f, int code, ...) {
  va_list ap;
  va_start(ap, code);
  intptr_t r = 0;
  FFS* v = f != nullptr ? vol_of(f) : nullptr;
  // Null-block commands name the volume record first.
  const bool null_block = code == GETCWD || code == UNMOUNT || code == VCLEAN || code == VSTAT ||
                          code == DISABLE_SYNC || code == ENABLE_SYNC || code == VMEMGB || code == TMPNAM ||
                          code == CHDIR_DEC || code == GET_NAME;
  if (f != nullptr && null_block && code != TMPNAM && code != CHDIR_DEC) {
    va_end(ap);
    return fail_errno(FS_EINVAL);
  }
  va_list peek;
  va_copy(peek, ap);
  if (v == nullptr && (code == UNMOUNT || code == VCLEAN || code == VSTAT || code == DISABLE_SYNC ||
                       code == ENABLE_SYNC || code == VMEMGB || code == GET_NAME)) {
    v = static_cast<FFS*>(va_arg(peek, void*));
  }
  if (v == nullptr && code == GETCWD) {
    void* cwd_vol;
    void* cwd_dir;
    FsReadCWD(&cwd_vol, &cwd_dir);
    v = static_cast<FFS*>(cwd_vol);
  }
  va_end(peek);
  if (v != nullptr && (v->flags & VF_IO_ERROR) != 0 && code != FSEARCH && code != UNMOUNT && code != FCLOSE &&
      code != CLOSEDIR && code != CHDIR_DEC) {
    va_end(ap);
    return fail_errno(FS_EIO);
  }
  const bool read_only = v != nullptr && (v->flags & VF_READ_ONLY) != 0;
  switch (code) {
    case FSEARCH: {
      const int kind = va_arg(ap, int);
      const int relative = va_arg(ap, int);
      if ((v->flags & VF_BUSY) != 0 || !is_mounted(v)) {
        r = fail_errno(FS_EBUSY);
        r = 0;
        break;
      }
      f->acquire = ffs_acquire;
      f->release = ffs_release;
      f->ioctl = FlashIoctl;
      FFSEnt* cur = root_dir(v);
      if (relative) {
        void* cwd_vol;
        void* cwd_dir;
        FsReadCWD(&cwd_vol, &cwd_dir);
        if (cwd_vol == v && cwd_dir != nullptr) cur = static_cast<FFSEnt*>(cwd_dir);
      }
      for (;;) {
        while (FSPath[0] == '/') FSPath++;
        while (FSPath[0] == '.' && FSPath[1] == '/') FSPath += 2;
        if (FSPath[0] == '.' && FSPath[1] == '\0') FSPath++;
        if (FSPath[0] == '.' && FSPath[1] == '.' && (FSPath[2] == '/' || FSPath[2] == '\0')) {
          FSPath += 2;
          if (cur == root_dir(v)) {
            r = 0;  // leaves the volume: the resolution goes on among the volumes
            goto done;
          }
          cur = cur->entry.dir.parent_dir;
          continue;
        }
        if (FSPath[0] == '\0') {
          if (kind == FS_LOOKUP_PARENT) {
            r = fail_errno(FS_ENOENT) + 1;
          } else {
            r = reinterpret_cast<intptr_t>(cur);
          }
          break;
        }
        u32 next;
        const bool last = IsLast(FSPath, &next) == 0;
        const u32 len = DirStrLen(FSPath);
        if (last && kind == FS_LOOKUP_PARENT) {
          r = reinterpret_cast<intptr_t>(cur);
          break;
        }
        if (len > FS_NAME_MAX) {
          r = fail_errno(FS_ENAMETOOLONG) + 1;
          break;
        }
        if (CheckPerm(comm(cur), PERM_SEARCH) != 0) {
          r = 0;
          break;
        }
        FFSEnt* child = find_child(cur, FSPath, len);
        if (child == nullptr) {
          r = fail_errno(FS_ENOENT) + 1;
          break;
        }
        if (child->type != FT_DIR && !(last && kind == FS_LOOKUP_ANY)) {
          r = fail_errno(FS_ENOTDIR) + 1;
          break;
        }
        FSPath += next;
        if (last) {
          r = reinterpret_cast<intptr_t>(child);
          break;
        }
        cur = child;
      }
      break;
    }
    case ACCESS: {
      const char* rest = va_arg(ap, const char*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const int mode = va_arg(ap, int);
      FFSEnt* e = find_child(parent, rest, component(rest));
      if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if ((mode & 1) != 0 && (CheckPerm(comm(e), PERM_WRITE) != 0 || (comm(e).open_mode & (FCB_WR | FCB_APPEND)) != 0)) {
        r = fail_errno(FS_EACCES);
      } else if ((mode & 2) != 0 && CheckPerm(comm(e), PERM_SEARCH) != 0) {
        r = -1;
      }
      break;
    }
    case ATTRIB: {
      const char* rest = va_arg(ap, const char*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const u32 mask = va_arg(ap, u32);
      const u32 value = va_arg(ap, u32);
      FFSEnt* e = find_child(parent, rest, component(rest));
      if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if (!is_owner(comm(e))) {
        r = fail_errno(FS_EPERM);
      } else if (read_only && mask != 0) {
        r = fail_errno(FS_EROFS);
      } else {
        r = comm(e).attrib;
        comm(e).attrib = (comm(e).attrib & ~mask) | (value & mask);
        if (mask != 0 && sync_change(v) != 0) r = -1;
      }
      break;
    }
    case CHDIR: {
      FFSEnt* d = static_cast<FFSEnt*>(va_arg(ap, void*));
      if (CheckPerm(comm(d), PERM_SEARCH) != 0) {
        r = -1;
        break;
      }
      void* cwd_vol;
      void* cwd_dir;
      FsReadCWD(&cwd_vol, &cwd_dir);
      if (cwd_vol != nullptr && cwd_dir != nullptr) {
        for (FileSys* fs = MountedList.head; fs != nullptr; fs = fs->next) {
          if (fs->volume == cwd_vol) {
            fs->ioctl(nullptr, CHDIR_DEC, cwd_dir);
            break;
          }
        }
      }
      FsSaveCWD(v, d);
      d->entry.dir.cwds++;
      break;
    }
    case CHDIR_DEC: {
      FFSEnt* d = static_cast<FFSEnt*>(va_arg(ap, void*));
      NOR_ASSERT(d->entry.dir.cwds > 0);
      if (d->entry.dir.cwds > 0) d->entry.dir.cwds--;
      break;
    }
    case CHMOD:
    case CHOWN: {
      const char* rest = va_arg(ap, const char*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const int a = va_arg(ap, int);
      const int b = code == CHOWN ? va_arg(ap, int) : 0;
      FFSEnt* e = find_child(parent, rest, component(rest));
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if (!is_owner(comm(e))) {
        r = fail_errno(FS_EPERM);
      } else {
        if (code == CHMOD) {
          comm(e).mode = u16((comm(e).mode & M_FULL_SIZE) | (u32(a) & 0x1FF));
        } else {
          comm(e).user_id = u16(a);
          comm(e).group_id = u16(b);
        }
        r = sync_change(v);
      }
      break;
    }
    case FCLOSE:
    case CLOSEDIR: {
      if ((f->flags & FS_FCB_DIR) != 0) {
        r = close_dir(v, f);
        break;
      }
      FFSEnt* name = static_cast<FFSEnt*>(f->handle);
      if (name == nullptr) break;
      const bool modified = (f->flags & FCB_MODIFIED) != 0;
      const bool full = (comm(name).mode & M_FULL_SIZE) != 0;
      FFSEnt* ce = name->entry.file.comm;
      if (close_file(v, name, f) != 0) {
        r = -1;
        break;
      }
      if ((v->flags & VF_IO_ERROR) != 0) {
        r = fail_errno(FS_EIO);
        break;
      }
      if (f->handle != nullptr && modified && (v->flags & VF_SYNC) != 0) {
        v->flags &= ~VF_CTRL_UPTODATE;
        if (FlashSync(v, 1) != 0 && GetErrno() != FS_ENOSPC) {
          r = -1;
          break;
        }
        if (full) r = FlushFileSectors(&v->cache, ce);
      }
      // A close of a written file returns once its writes are on flash.
      if (r == 0 && modified && FsNorDrain(v) != 0) r = -1;
      break;
    }
    case CREATN: {
      const char* rest = va_arg(ap, const char*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const u32 size = va_arg(ap, u32);
      bool changed;
      if (open_file(v, f, parent, rest, 0x68, 0x1C0, &changed) != 0) {
        r = -1;
        break;
      }
      FFSEnt* name = static_cast<FFSEnt*>(f->handle);
      FFSEnt* ce = name->entry.file.comm;
      FCOM_T& c = ce->entry.comm;
      bool ok = true;
      for (u32 i = 0; i < ceil_div(size, v->sect_sz) && ok; i++) {
        ok = FlashFrSect(v, ce) == 0 && v->free_sect != SECT_NONE;
        if (!ok) break;
        const u32 s = v->free_sect;
        const u16 nx = v->sect_tbl[s].next;
        v->free_sect = nx == SECT_END ? SECT_NONE : nx;
        if (nx == SECT_END) v->last_free_sect = SECT_NONE;
        v->free_sects--;
        v->used_sects++;
        v->blocks[block_of(v, s)].used_sects++;
        v->sect_tbl[s].next = SECT_END;
        v->sect_tbl[s].prev = c.last_sect == NO_SECT16 ? SECT_HEAD : c.last_sect;
        if (c.last_sect == NO_SECT16) {
          c.frst_sect = u16(s);
        } else {
          v->sect_tbl[c.last_sect].next = u16(s);
        }
        c.last_sect = u16(s);
      }
      if (!ok) {
        const int error = GetErrno();
        close_file(v, name, f);
        FfsReleaseVol(v);
        remove_file(v, parent, rest);
        f->ioctl = nullptr;
        SetErrno(error);
        r = -1;
        break;
      }
      c.size = size;
      c.one_past_last.sector = size % v->sect_sz != 0 ? c.last_sect : NO_SECT16;
      c.one_past_last.offset = u16(size % v->sect_sz);
      c.mode |= M_FULL_SIZE;
      f->curr_ptr = fpos_tFFS{0, c.frst_sect != NO_SECT16 ? u32(c.frst_sect) : POS_AFTER_LAST, 0};
      r = sync_change(v);
      break;
    }
    case DUP: {
      if (v->fopen_curr >= v->fopen_max) {
        r = fail_errno(FS_EMFILE);
        break;
      }
      v->fopen_curr++;
      comm(static_cast<FFSEnt*>(f->handle)).open_fcbs++;
      FfsReserveVol(v);
      break;
    }
    case DISABLE_SYNC:
    case ENABLE_SYNC: {
      if ((v->flags & VF_BUSY) != 0) {
        r = fail_errno(FS_EBUSY);
        break;
      }
      if ((v->flags & VF_SYNC_DEFAULT) == 0) break;
      lock_volume(v);
      if (code == DISABLE_SYNC) {
        if (v->sync_dsbl_cnt++ == 0) v->flags &= ~VF_SYNC;
      } else if (v->sync_dsbl_cnt > 0 && --v->sync_dsbl_cnt == 0) {
        v->flags |= VF_SYNC;
        if ((v->flags & VF_CTRL_PENDING) != 0 && is_mounted(v)) {
          v->flags &= ~VF_CTRL_UPTODATE;
          r = FlashSync(v, 1);
        }
        v->flags &= ~VF_CTRL_PENDING;
      }
      unlock_volume(v);
      break;
    }
    case FEOF:
      r = file_eof(v, f);
      break;
    case FTELL:
      r = (f->flags & FS_FCB_FILE) != 0 && f->handle != nullptr ? file_tell(v, f) : fail_errno(FS_EINVAL);
      break;
    case FSEEK: {
      const s32 offset = va_arg(ap, s32);
      const int whence = va_arg(ap, int);
      r = file_seek(v, f, offset, whence);
      break;
    }
    case FSETPOS:
      r = file_setpos(v, f, va_arg(ap, const fpos_tFFS*));
      break;
    case FFLUSH:
      r = file_flush(v, f);
      break;
    case FTRUNCATE: {
      const s32 length = va_arg(ap, s32);
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if ((f->flags & (FCB_WR | FCB_APPEND)) == 0) {
        r = fail_errno(FS_EACCES);
      } else if (truncatef(v, static_cast<FFSEnt*>(f->handle), u32(length), f) != 0) {
        r = -1;
      } else {
        r = sync_change(v);
      }
      break;
    }
    case FOPEN: {
      const char* rest = va_arg(ap, const char*);
      const char* mode = va_arg(ap, const char*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      static constexpr struct {
        const char* mode;
        int oflag;
      } kModes[] = {{"r", 0x01},   {"rb", 0x01},  {"w", 0x2A},   {"wb", 0x2A},  {"a", 0x0E},
                    {"ab", 0x0E},  {"r+", 0x40},  {"rb+", 0x40}, {"r+b", 0x40}, {"w+", 0x68},
                    {"wb+", 0x68}, {"w+b", 0x68}, {"a+", 0x4C},  {"ab+", 0x4C}, {"a+b", 0x4C}};
      int oflag = -1;
      for (const auto& m : kModes) {
        if (std::strcmp(m.mode, mode) == 0) oflag = m.oflag;
      }
      if (oflag < 0) {
        SetErrno(FS_EINVAL);
        r = 0;
        break;
      }
      bool changed;
      const int o = open_file(v, f, parent, rest, oflag, 0x1C0, &changed);
      if (o < 0) {
        r = 0;
        break;
      }
      r = reinterpret_cast<intptr_t>(f);
      if (changed && sync_change(v) != 0) r = 0;
      break;
    }
    case OPEN: {
      const char* rest = va_arg(ap, const char*);
      const int oflag = va_arg(ap, int);
      const int mode = va_arg(ap, int);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      bool changed;
      const int o = open_file(v, f, parent, rest, oflag, mode, &changed);
      if (o < 0) {
        r = -1;
        break;
      }
      if (changed && sync_change(v) != 0) {
        // The file is open in RAM but could not reach flash: the open fails.
        const int error = GetErrno();
        close_file(v, static_cast<FFSEnt*>(f->handle), f);
        FfsReleaseVol(v);
        f->ioctl = nullptr;
        SetErrno(error);
        r = -1;
      }
      break;
    }
    case OPENDIR: {
      FFSEnt* d = static_cast<FFSEnt*>(va_arg(ap, void*));
      r = open_dir(v, f, d) == 0 ? reinterpret_cast<intptr_t>(f) : 0;
      break;
    }
    case READDIR:
    case READDIR_STAT:
    case READDIR_OPEN: {
      FFSEnt* d = static_cast<FFSEnt*>(f->handle);
      FFSEnt* pos = static_cast<FFSEnt*>(f->pos);
      FFSEnt* e = pos == nullptr ? d->entry.dir.first : sib_next(pos);
      struct stat* rec = code == READDIR_STAT ? va_arg(ap, struct stat*) : nullptr;
      const int oflag = code == READDIR_OPEN ? va_arg(ap, int) : 0;
      int* fd = code == READDIR_OPEN ? va_arg(ap, int*) : nullptr;
      if (e == nullptr) {
        if (fd != nullptr) *fd = -1;
        r = 0;
        break;
      }
      std::strncpy(f->dent.d_name, e->entry.dir.name, FS_NAME_MAX);
      f->dent.d_name[FS_NAME_MAX] = '\0';
      f->pos = e;
      r = reinterpret_cast<intptr_t>(&f->dent);
      if (rec != nullptr) statistics(e, rec, false);
      if (fd != nullptr) {
        *fd = -1;
        if (e->type == FT_DIR) {
          *fd = -2;
          break;
        }
        int slot = -1;
        for (int i = 0; i < FS_NUM_FILES && slot < 0; i++) {
          if (IsFreeFCB(&Files[i])) slot = i;
        }
        if (slot < 0 || v->fopen_curr >= v->fopen_max) {
          SetErrno(FS_EMFILE);
          break;
        }
        if (read_only && oflag > FS_O_RDONLY) {
          SetErrno(FS_EROFS);
          break;
        }
        FILE_FFS* nf = &Files[slot];
        FsInitFCB(nf, FS_FCB_FILE);
        nf->volume = v;
        const int o = open_existing(v, nf, e, oflag);
        if (o < 0) {
          FsInitFCB(nf, FS_FCB_FILE);
          break;
        }
        *fd = slot;
        if (FsMaxOpen < slot + 1) FsMaxOpen = slot + 1;
        if (o == 2) sync_change(v);
      }
      break;
    }
    case REMOVE: {
      const char* rest = va_arg(ap, const char*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (remove_file(v, parent, rest) != 0) {
        r = -1;
      } else if (sync_change(v) != 0 && GetErrno() != FS_ENOSPC) {
        r = -1;
      }
      break;
    }
    case RENAME: {
      const char* old_rest = va_arg(ap, const char*);
      const char* new_rest = va_arg(ap, const char*);
      FFSEnt* old_parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      FFSEnt* new_parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const u32 old_len = component(old_rest);
      const u32 new_len = component(new_rest);
      FFSEnt* e = find_child(old_parent, old_rest, old_len);
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if (old_parent == new_parent && old_len == new_len && std::memcmp(old_rest, new_rest, old_len) == 0) {
        r = 0;  // the same name: nothing to do
      } else if (new_len == 0 || InvalidName(new_rest, 1)) {
        r = fail_errno(FS_EINVAL);
      } else if (new_len > FS_NAME_MAX) {
        r = fail_errno(FS_ENAMETOOLONG);
      } else if (CheckPerm(comm(old_parent), PERM_WRITE) != 0 || CheckPerm(comm(new_parent), PERM_WRITE) != 0) {
        r = -1;
      } else if (find_child(new_parent, new_rest, new_len) != nullptr) {
        r = fail_errno(FS_EEXIST);
      } else if (e->type == FT_DIR && is_below(new_parent, e)) {
        r = fail_errno(FS_EINVAL);
      } else if (new_len > old_len && FlashRoom(v, new_len - old_len) == 0) {
        r = fail_errno(FS_ENOSPC);
      } else {
        if (new_len > old_len) {
          smmDealloc(v->smm, &e->entry.dir.name);
          if (!set_name(v, e, new_rest, new_len)) {
            r = fail_errno(FS_ENOSPC);
            break;
          }
        } else {
          std::memcpy(e->entry.dir.name, new_rest, new_len);
          e->entry.dir.name[new_len] = '\0';
        }
        v->tbls_size = v->tbls_size + new_len - old_len;
        step_back_scans(v, e);
        remove_child(old_parent, e);
        insert_child(new_parent, e);
        r = sync_change(v);
      }
      break;
    }
    case RMDIR: {
      FFSEnt* d = static_cast<FFSEnt*>(va_arg(ap, void*));
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (d->type != FT_DIR) {
        r = fail_errno(FS_ENOTDIR);
      } else if (remove_dir(v, d) != 0) {
        r = -1;
      } else {
        r = sync_change(v);
      }
      break;
    }
    case MKDIR: {
      const char* rest = va_arg(ap, const char*);
      const int mode = va_arg(ap, int);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const u32 len = component(rest);
      if (read_only) {
        r = fail_errno(FS_EROFS);
        break;
      }
      if (len == 0 || InvalidName(rest, 1)) {
        r = fail_errno(FS_EINVAL);
        break;
      }
      if (len > FS_NAME_MAX) {
        r = fail_errno(FS_ENAMETOOLONG);
        break;
      }
      if (CheckPerm(comm(parent), PERM_WRITE | PERM_SEARCH) != 0) {
        r = -1;
        break;
      }
      if (FlashRoom(v, len + 57) == 0) {
        r = fail_errno(FS_ENOSPC);
        break;
      }
      if (find_child(parent, rest, len) != nullptr) {
        r = fail_errno(FS_EEXIST);
        break;
      }
      FFSEnt* ce = new_comm(v, mode);
      FFSEnt* de = ce != nullptr ? alloc_entry(v) : nullptr;
      if (de == nullptr || !set_name(v, de, rest, len)) {
        if (de != nullptr) free_entry(v, de);
        if (ce != nullptr) free_entry(v, ce);
        r = fail_errno(FS_ENOSPC);
        break;
      }
      de->type = FT_DIR;
      de->entry.dir.comm = ce;
      insert_child(parent, de);
      v->tbls_size += len + 21 + 36;
      r = sync_change(v);
      break;
    }
    case LINK: {
      const char* old_rest = va_arg(ap, const char*);
      const char* new_rest = va_arg(ap, const char*);
      FFSEnt* old_parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      FFSEnt* new_parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      const u32 new_len = component(new_rest);
      FFSEnt* e = find_child(old_parent, old_rest, component(old_rest));
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (FlashRoom(v, new_len + 53) == 0) {
        r = fail_errno(FS_ENOSPC);
      } else if (CheckPerm(comm(old_parent), PERM_SEARCH) != 0 || CheckPerm(comm(new_parent), PERM_SEARCH) != 0) {
        r = -1;
      } else if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if (!is_owner(comm(e)) || e->type == FT_DIR) {
        // A second name for a directory would share its child list: refused.
        r = fail_errno(FS_EPERM);
      } else if (new_len == 0 || new_len > FS_NAME_MAX || InvalidName(new_rest, 1)) {
        r = fail_errno(FS_EINVAL);
      } else if (find_child(new_parent, new_rest, new_len) != nullptr) {
        r = fail_errno(FS_EEXIST);
      } else if (CheckPerm(comm(new_parent), PERM_WRITE) != 0) {
        r = -1;
      } else if (comm(e).links == 0xFF) {
        r = fail_errno(FS_EMFILE);
      } else {
        FFSEnt* ne = alloc_entry(v);
        if (ne == nullptr || !set_name(v, ne, new_rest, new_len)) {
          if (ne != nullptr) free_entry(v, ne);
          r = fail_errno(FS_ENOSPC);
          break;
        }
        ne->type = FT_FILE;
        ne->entry.file.comm = e->entry.file.comm;
        insert_child(new_parent, ne);
        comm(e).links++;
        v->tbls_size += new_len + 17;
        r = sync_change(v);
      }
      break;
    }
    case STAT:
    case RSTAT: {
      va_arg(ap, const char*);
      struct stat* rec = va_arg(ap, struct stat*);
      FFSEnt* e = static_cast<FFSEnt*>(va_arg(ap, void*));
      statistics(e, rec, code == RSTAT);
      break;
    }
    case FSTAT:
    case FRSTAT:
      statistics(static_cast<FFSEnt*>(f->handle), va_arg(ap, struct stat*), code == FRSTAT);
      break;
    case FSTAT_SET:
    case STAT_SET: {
      // The file layer hands over the new mode bits as an int.
      const int attributes = va_arg(ap, int);
      FFSEnt* e = static_cast<FFSEnt*>(va_arg(ap, void*));
      if (read_only) {
        r = fail_errno(FS_EROFS);
        break;
      }
      FCOM_T& c = comm(e);
      c.mode = u16((c.mode & M_FULL_SIZE) | (u32(attributes) & ~u32(M_DIR_STAT) & 0x1FF));
      r = sync_change(v);
      break;
    }
    case GETCWD: {
      char* buffer = va_arg(ap, char*);
      const u32 size = va_arg(ap, u32);
      void* cwd_vol;
      void* cwd_dir;
      FsReadCWD(&cwd_vol, &cwd_dir);
      if (v == nullptr || cwd_vol != v || cwd_dir == nullptr) {
        SetErrno(FS_EINVAL);
        r = 0;
        break;
      }
      r = reinterpret_cast<intptr_t>(get_path(v, static_cast<FFSEnt*>(cwd_dir), buffer, size, true));
      break;
    }
    case GET_FSUID: {
      FFSEnt* e = static_cast<FFSEnt*>(va_arg(ap, void*));
      r = intptr_t((comm(e).filenoFFS & 0xFFFFF) | ((v->vid & 0xFF) << 20));
      break;
    }
    case GET_NAME: {
      va_arg(ap, void*);
      char* buffer = va_arg(ap, char*);
      const u32 size = va_arg(ap, u32);
      const int kind = va_arg(ap, int);
      const u32 volnum = va_arg(ap, u32);
      const u32 fileno = va_arg(ap, u32);
      r = 0;
      if (volnum != v->vid) break;
      FFSEnt* hit = nullptr;
      for (FFSEnts* t = v->files_tbl; t != nullptr && hit == nullptr; t = t->next_tbl) {
        for (u32 i = 0; i < ENTS_PER_TBL && hit == nullptr; i++) {
          FFSEnt* e = &t->tbl[i];
          if ((e->type == FT_DIR || (e->type == FT_FILE && sib_next(e) != FFS_UNLINKED)) &&
              ((comm(e).filenoFFS ^ fileno) & 0xFFFFF) == 0) {
            hit = e;
          }
        }
      }
      if (hit == nullptr) {
        SetErrno(FS_ENOENT);
        break;
      }
      if (kind == 2) {
        char* dir_path = get_path(v, hit->entry.dir.parent_dir, nullptr, 0, false);
        if (dir_path == nullptr) break;
        const u32 need = u32(std::strlen(dir_path) + 1 + std::strlen(hit->entry.dir.name) + 1);
        char* out = buffer;
        if (out == nullptr) {
          out = static_cast<char*>(mallocAL(need));
        } else if (size < need) {
          SetErrno(FS_ERANGE);
          out = nullptr;
        }
        if (out != nullptr) {
          std::strcpy(out, dir_path);
          std::strcat(out, "/");
          std::strcat(out, hit->entry.dir.name);
        }
        freeAL(dir_path);
        r = reinterpret_cast<intptr_t>(out);
      } else {
        const u32 need = u32(std::strlen(hit->entry.dir.name) + 1);
        char* out = buffer;
        if (out == nullptr) {
          out = static_cast<char*>(mallocAL(need));
        } else if (size < need) {
          SetErrno(FS_ERANGE);
          break;
        }
        if (out != nullptr) std::strcpy(out, hit->entry.dir.name);
        r = reinterpret_cast<intptr_t>(out);
      }
      break;
    }
    case GET_FL: {
      int fl = 0;
      const u32 acc = f->flags & (FCB_WR | FCB_RD | FCB_APPEND);
      if (acc == FCB_RD) fl = FS_O_RDONLY;
      if (acc == FCB_WR) fl = FS_O_WRONLY;
      if (acc == FCB_APPEND) fl = FS_O_WRONLY | FS_O_APPEND;
      if (acc == (FCB_WR | FCB_RD)) fl = FS_O_RDWR;
      if (acc == (FCB_APPEND | FCB_RD)) fl = FS_O_RDWR | FS_O_APPEND;
      if ((f->flags & FCB_F10) != 0) fl |= 0x200;
      if ((f->flags & FCB_F20) != 0) fl |= 0x400;
      r = fl;
      break;
    }
    case SET_FL: {
      const int fl = va_arg(ap, int);
      if ((fl & FS_O_APPEND) != 0 && (f->flags & FCB_WR) != 0) f->flags = (f->flags & ~FCB_WR) | FCB_APPEND;
      if ((fl & 0x200) != 0) f->flags |= FCB_F10;
      if ((fl & 0x400) != 0) f->flags |= FCB_F20;
      break;
    }
    case SORTDIR: {
      FFSEnt* d = static_cast<FFSEnt*>(va_arg(ap, void*));
      FsDirCompare cmp = va_arg(ap, FsDirCompare);
      if (read_only) {
        r = fail_errno(FS_EROFS);
        break;
      }
      if (d->entry.dir.dir != nullptr) {
        r = fail_errno(FS_EBUSY);
        break;
      }
      if (d->entry.dir.first == nullptr || sib_next(d->entry.dir.first) == nullptr) break;
      // Quick sort on the list: the first entry is the pivot; entries that compare below it
      // go to a first list, the others to a second, in list order.
      struct Sorter {
        FsDirCompare cmp;
        static DirEntry fill(FFSEnt* e) {
          const FCOM_T& c = comm(e);
          return DirEntry{e->entry.dir.name, c.filenoFFS, c.links, e->type == FT_DIR ? 0 : c.size, c.ac_time,
                          c.mod_time, c.mod_time, c.mode, c.user_id, c.group_id};
        }
        FFSEnt* sort(FFSEnt* head) {
          if (head == nullptr || sib_next(head) == nullptr) return head;
          FFSEnt* pivot = head;
          const DirEntry pd = fill(pivot);
          FFSEnt *lo = nullptr, *lo_tail = nullptr, *hi = nullptr, *hi_tail = nullptr;
          for (FFSEnt* e = sib_next(head); e != nullptr;) {
            FFSEnt* next = sib_next(e);
            const DirEntry ed = fill(e);
            FFSEnt*& h = cmp(&ed, &pd) < 0 ? lo : hi;
            FFSEnt*& t = cmp(&ed, &pd) < 0 ? lo_tail : hi_tail;
            sib_next(e) = nullptr;
            if (t == nullptr) {
              h = e;
            } else {
              sib_next(t) = e;
            }
            t = e;
            e = next;
          }
          lo = sort(lo);
          hi = sort(hi);
          sib_next(pivot) = hi;
          if (lo == nullptr) return pivot;
          FFSEnt* t = lo;
          while (sib_next(t) != nullptr) t = sib_next(t);
          sib_next(t) = pivot;
          return lo;
        }
      } sorter{cmp};
      FFSEnt* head = sorter.sort(d->entry.dir.first);
      FFSEnt* prev = nullptr;
      for (FFSEnt* e = head; e != nullptr; e = sib_next(e)) {
        sib_prev(e) = prev;
        prev = e;
      }
      d->entry.dir.first = head;
      r = sync_change(v);
      break;
    }
    case TMPFILE:
      SetErrno(FS_EINVAL);
      r = 0;
      break;
    case TMPNAM: {
      const char* name = va_arg(ap, const char*);
      r = 0;
      FFS* x = FfsVols;
      if (x == nullptr || name == nullptr) break;
      do {
        for (FFSEnts* t = is_mounted(x) ? x->files_tbl : nullptr; t != nullptr && r == 0; t = t->next_tbl) {
          for (u32 i = 0; i < ENTS_PER_TBL && r == 0; i++) {
            r = t->tbl[i].type == FT_FILE && std::strcmp(t->tbl[i].entry.file.name, name) == 0 ? 1 : 0;
          }
        }
        x = x->next;
      } while (x != FfsVols && r == 0);
      break;
    }
    case TRUNCATE: {
      const char* rest = va_arg(ap, const char*);
      const s32 length = va_arg(ap, s32);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      FFSEnt* e = find_child(parent, rest, component(rest));
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if (e->type == FT_DIR) {
        r = fail_errno(FS_EISDIR);
      } else if (CheckPerm(comm(e), PERM_WRITE) != 0) {
        r = -1;
      } else if (truncatef(v, e, u32(length), nullptr) != 0) {
        r = -1;
      } else {
        r = sync_change(v);
      }
      break;
    }
    case UNLINK_ALL: {
      FFSEnt* d = static_cast<FFSEnt*>(va_arg(ap, void*));
      if (read_only) {
        r = fail_errno(FS_EROFS);
      } else if (unlink_all(v, d) != 0) {
        r = -1;
      } else if (sync_change(v) != 0 && GetErrno() != FS_ENOSPC) {
        r = -1;
      }
      break;
    }
    case UTIME: {
      const char* rest = va_arg(ap, const char*);
      const utimbuf* times = va_arg(ap, const utimbuf*);
      FFSEnt* parent = static_cast<FFSEnt*>(va_arg(ap, void*));
      if (CheckPerm(comm(parent), PERM_READ | PERM_SEARCH) != 0) {
        r = -1;
        break;
      }
      FFSEnt* e = rest[0] == '\0' ? parent : find_child(parent, rest, component(rest));
      if (e == nullptr) {
        r = fail_errno(FS_ENOENT);
      } else if (!is_owner(comm(e))) {
        r = fail_errno(FS_EPERM);
      } else if (read_only) {
        r = fail_errno(FS_EROFS);
      } else {
        if (times == nullptr) {
          comm(e).ac_time = comm(e).mod_time = timeAL(nullptr);
        } else {
          comm(e).ac_time = times->actime;
          comm(e).mod_time = times->modtime;
        }
        r = sync_change(v);
      }
      break;
    }
    case UNMOUNT: {
      va_arg(ap, void*);
      const int write = va_arg(ap, int);
      const int lock = va_arg(ap, int);
      r = do_unmount(v, write, lock);
      break;
    }
    case VCLEAN: {
      lock_volume(v);
      v->flags |= VF_SET_BY_SPACE;
      FlashChooseEraseSet(v, 1);
      auto dirty_count = [&]() {
        u32 ctrl_blocks = 0;
        if (v->frst_ctrl_sect != SECT_NONE) {
          const u32 start = (v->frst_ctrl_sect % v->block_sects) * (v->sect_sz + 1);
          ctrl_blocks = ceil_div(start + v->ctrl_size, v->block_size);
        }
        const s64 d = s64(v->num_sects) - s64(v->hdr_sects) * v->num_blocks - v->free_sects - v->used_sects -
                      s64(v->block_sects) * (v->bad_blocks + ctrl_blocks);
        return d > 0 ? u32(d) : 0u;
      };
      const u32 keep = v->extra_free / v->sect_sz;
      r = 0;
      if (v->free_sects < keep || dirty_count() > v->set_blocks * v->block_sects || FlashRecNeeded(v)) {
        if (FlushSectors(&v->cache) < 0 || FlashRecycle(v, 0) != 0) {
          r = -1;
        } else {
          r = v->free_sects < keep || dirty_count() > v->set_blocks * v->block_sects ? 1 : 0;
        }
      }
      v->flags &= ~VF_SET_BY_SPACE;
      unlock_volume(v);
      break;
    }
    case VMEMGB:
      smmCompress(v->smm);
      break;
    case VSTAT: {
      va_arg(ap, void*);
      union vstat* rec = va_arg(ap, union vstat*);
      lock_volume(v);
      std::memset(rec, 0, sizeof *rec);
      vstat_ffs& s = rec->ffs;
      s.vol_type = 1;
      s.sect_size = v->sect_sz;
      s.num_sects = v->num_sects - v->hdr_sects * v->num_blocks - v->max_bad_blocks * v->block_sects;
      s.ctrl_sects = v->ctrl_sects;
      s.used_sects = v->used_sects;
      const int error = GetErrno();
      s.avail_sects = FlashRoom(v, 0);
      SetErrno(error);
      u32 cb, reloc, u;
      FlashRecycleValues(v, &cb, &reloc, &u);
      s.sects_2recycle = v->free_sects > cb * u + reloc ? v->free_sects - cb * u - reloc : 0;
      s.flash_type = v->type;
      s.wear_count = v->blocks[0].wear_count;
      s.bad_blocks = v->bad_blocks;
      s.max_bad_blocks = v->max_bad_blocks;
      s.smm_block_size = v->smm->block_size;
      s.smm_total_mem = v->smm->num_blocks * v->smm->block_size;
      s.smm_used_mem = v->smm->total_used;
      s.fopen_max = v->fopen_max;
      s.fopen_curr = v->fopen_curr;
      unlock_volume(v);
      break;
    }
    default:
      r = fail_errno(FS_EINVAL);
      break;
  }
done:
  va_end(ap);
  return r;
}

}  // namespace tffs
