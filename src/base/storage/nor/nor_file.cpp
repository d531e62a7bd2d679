// File data: read, write, seek, truncate, close, and the cache's writer.
//
// A file's data is the chain of sectors from frst_sect; every sector holds sect_sz bytes
// except the last. A sector already written on flash is never programmed again: its new
// contents go to a fresh sector at write-back and the old one becomes dirty, so the
// snapshot on flash always describes intact data (copy on write).
//
// Positions (FILE_FFS::curr_ptr): the byte position is sect_off * sect_sz + offset, and
// `sector` is the sector holding that byte, POS_AFTER_LAST when the position is the end of
// a file that ends on a sector boundary (or is empty), or POS_BEYOND_END after a seek past
// the end (the gap is filled with zeros by the next write). The control block keeps the
// sector under its position pinned in the cache (`cached`) while it stays there.
#include <cstring>
#include <initializer_list>

#include "nor_internal.h"

namespace tffs {
namespace {

FCOM_T& comm_of(FILE_FFS* f) { return static_cast<FFSEnt*>(f->handle)->entry.file.comm->entry.comm; }
FFSEnt* comm_ent(FILE_FFS* f) { return static_cast<FFSEnt*>(f->handle)->entry.file.comm; }
u32 raw_size(const FFS* v) { return v->pages_per_sect * v->page_size; }
u32 pos_bytes(const FFS* v, const fpos_tFFS& p) { return p.sect_off * v->sect_sz + p.offset; }

// Pins the position's sector for the control block; null with EIO on failure.
CacheEntry* pin(FFS* v, FILE_FFS* f, u32 sect, int skip_read) {
  CacheEntry* e = static_cast<CacheEntry*>(f->cached);
  if (e != nullptr && e->sect_num == sect) return e;
  release_pin(v, f);
  const int r = GetSector(&v->cache, sect, skip_read, comm_ent(f), &e);
  if (r == CACHE_READ_FAILED) {
    if (e != nullptr) FreeSector(&v->cache, &e);
    SetErrno(FS_EIO);
    return nullptr;
  }
  if (r != CACHE_OK || e == nullptr) {
    SetErrno(FS_EIO);
    return nullptr;
  }
  f->cached = e;
  return e;
}

// Moves a position to the next sector of its chain after it reached the end of a sector.
void step_sector(FFS* v, FILE_FFS* f) {
  const u16 nx = v->sect_tbl[f->curr_ptr.sector].next;
  release_pin(v, f);
  f->curr_ptr.sect_off++;
  f->curr_ptr.offset = 0;
  f->curr_ptr.sector = nx == SECT_END ? POS_AFTER_LAST : nx;
}

// Every other control block open on the file that waits at the end for a sector that
// now exists learns it.
void FlashUpdateFCBs(FFS* v, FFSEnt* ce, u32 index, u32 sect, FILE_FFS* self) {
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* g = &Files[i];
    if (g == self || !fcb_on_volume(g, v) || (g->flags & FS_FCB_FILE) == 0 || g->handle == nullptr) continue;
    if (static_cast<FFSEnt*>(g->handle)->entry.file.comm != ce) continue;
    if (g->curr_ptr.sector == POS_AFTER_LAST && g->curr_ptr.sect_off == index) g->curr_ptr.sector = sect;
    if (g->old_ptr.sector == POS_AFTER_LAST && g->old_ptr.sect_off == index) g->old_ptr.sector = sect;
  }
}

// Takes the head of the free list for a chain.
u32 take_free(FFS* v) {
  const u32 s = v->free_sect;
  const u16 nx = v->sect_tbl[s].next;
  if (nx == SECT_END) {
    v->free_sect = v->last_free_sect = SECT_NONE;
  } else {
    v->free_sect = nx;
  }
  return s;
}

// Writes len bytes from src (zeros when src is null) at the position; the core of
// FlashWrite and of filling a gap after a seek past the end.
int write_bytes(FFS* v, FILE_FFS* f, const u8* src, u32 len, bool* failed) {
  FFSEnt* ce = comm_ent(f);
  FCOM_T& c = ce->entry.comm;
  u32 done = 0;
  *failed = false;
  while (done < len) {
    CacheEntry* e;
    bool moved = false;
    if (f->curr_ptr.sector == POS_AFTER_LAST) {
      if ((c.mode & M_FULL_SIZE) != 0) {
        SetErrno(FS_ENOSPC);
        *failed = true;
        break;
      }
      if (FlashFrSect(v, ce) != 0 || MarkHeadClean(&v->cache) != 0 || v->free_sect == SECT_NONE) {
        if (v->free_sect == SECT_NONE) SetErrno(FS_ENOSPC);
        *failed = true;
        break;
      }
      release_pin(v, f);
      const u32 s = take_free(v);
      v->free_sects--;
      v->used_sects++;
      v->blocks[block_of(v, s)].used_sects++;
      v->sect_tbl[s].next = SECT_END;
      if (c.last_sect == NO_SECT16) {
        v->sect_tbl[s].prev = SECT_HEAD;
        c.frst_sect = u16(s);
      } else {
        v->sect_tbl[s].prev = c.last_sect;
        v->sect_tbl[c.last_sect].next = u16(s);
      }
      c.last_sect = u16(s);
      f->curr_ptr.sector = s;
      FlashUpdateFCBs(v, ce, f->curr_ptr.sect_off, s, f);
      e = pin(v, f, s, 1);
      if (e == nullptr) {
        *failed = true;
        break;
      }
      std::memset(e->sector, 0xFF, raw_size(v));
      e->dirty = CACHE_DIRTY_INPLACE;
      AddToDirtyList(&v->cache, e);
      v->cache.flags |= CACHE_HAS_INPLACE;
    } else {
      const u32 chunk = v->sect_sz - f->curr_ptr.offset < len - done ? v->sect_sz - f->curr_ptr.offset : len - done;
      const bool whole = f->curr_ptr.offset == 0 && chunk == v->sect_sz;
      e = pin(v, f, f->curr_ptr.sector, whole || (c.mode & M_FULL_SIZE) != 0);
      if (e == nullptr) {
        *failed = true;
        break;
      }
      if (e->dirty == 0) {
        int empty = 0;
        if ((c.mode & M_FULL_SIZE) != 0 && FsNorEmptySect(v, e->sect_num, &empty) != 0) {
          *failed = true;
          break;
        }
        if (empty) {
          std::memset(e->sector, 0xFF, raw_size(v));
          e->dirty = CACHE_DIRTY_INPLACE;
          AddToDirtyList(&v->cache, e);
          v->cache.flags |= CACHE_HAS_INPLACE;
        } else {
          if (v->free_sects == 0) {
            SetErrno(FS_ENOSPC);
            *failed = true;
            break;
          }
          v->free_sects--;  // reserved for the write-back
          e->dirty = CACHE_DIRTY_MOVE;
          v->cache.flags |= CACHE_HAS_MOVE;
          moved = true;
        }
      }
    }
    const u32 chunk = v->sect_sz - f->curr_ptr.offset < len - done ? v->sect_sz - f->curr_ptr.offset : len - done;
    if (src != nullptr) {
      std::memcpy(e->sector + f->curr_ptr.offset, src + done, chunk);
    } else {
      std::memset(e->sector + f->curr_ptr.offset, 0, chunk);
    }
    done += chunk;
    f->curr_ptr.offset += chunk;
    f->flags |= FCB_MODIFIED;
    const u32 end = pos_bytes(v, f->curr_ptr);
    if (end > c.size) {
      c.size = end;
      if (f->curr_ptr.offset == v->sect_sz) {
        c.one_past_last.sector = NO_SECT16;
        c.one_past_last.offset = 0;
      } else {
        c.one_past_last.sector = u16(f->curr_ptr.sector);
        c.one_past_last.offset = u16(f->curr_ptr.offset);
      }
    }
    if (f->curr_ptr.offset == v->sect_sz) step_sector(v, f);
    if (moved && FlashRecChck(v, 0) < 0) {
      *failed = true;
      break;
    }
  }
  return int(done);
}

}  // namespace

void release_pin(FFS* v, FILE_FFS* f) {
  if (f->cached == nullptr) return;
  CacheEntry* e = static_cast<CacheEntry*>(f->cached);
  FreeSector(&v->cache, &e);
  f->cached = nullptr;
}

int FlashRdSect(void* buffer, u32 sect) { return FsNorReadSect(Flash, buffer, sect); }

void FlashPoint2End(fpos_tFFS* pos, const FCOM_T* c, const FFS* v) {
  pos->sect_off = c->size / v->sect_sz;
  pos->offset = c->size % v->sect_sz;
  pos->sector = pos->offset != 0 ? c->last_sect : POS_AFTER_LAST;
}

// ---- the cache's writer ---------------------------------------------------------------------------
int FlashWrprWr(CacheEntry* entry, int update) {
  FFS* v = Flash;
  v->flags &= ~VF_CTRL_UPTODATE;
  const u32 s = entry->sect_num;
  if (entry->dirty == CACHE_DIRTY_INPLACE) return FsNorMlcWriteSect(v, entry->sector, s, WRITE_DATA);
  // Kind 2: the data goes to a fresh sector that takes the old one's place in its chain.
  if ((v->flags & VF_ORDERED) != 0 && v->free_sect != SECT_NONE) {
    FlushDirtyList(&v->cache, block_of(v, v->free_sect));
  }
  NOR_ASSERT(v->free_sect != SECT_NONE);
  if (v->free_sect == SECT_NONE) {
    v->flags |= VF_IO_ERROR;
    return fail_errno(FS_EIO);
  }
  const u32 dest = take_free(v);
  const u16 prev = v->sect_tbl[s].prev;
  const u16 next = v->sect_tbl[s].next;
  v->sect_tbl[dest].prev = prev;
  v->sect_tbl[dest].next = next;
  if (prev != SECT_HEAD) v->sect_tbl[prev].next = u16(dest);
  if (next != SECT_END) v->sect_tbl[next].prev = u16(dest);
  FFSEnt* ce = static_cast<FFSEnt*>(entry->file_ptr);
  if (ce != nullptr && ce->type == FT_COMM) {
    FCOM_T& c = ce->entry.comm;
    if (c.frst_sect == s) c.frst_sect = u16(dest);
    if (c.last_sect == s) c.last_sect = u16(dest);
    if (c.one_past_last.sector == s) c.one_past_last.sector = u16(dest);
  }
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    if (!fcb_on_volume(f, v)) continue;
    if (f->curr_ptr.sector == s) f->curr_ptr.sector = dest;
    if (f->old_ptr.sector == s) f->old_ptr.sector = dest;
  }
  v->blocks[block_of(v, s)].used_sects--;
  v->blocks[block_of(v, dest)].used_sects++;
  set_dirty(v, s);
  if (update) UpdateCache(&v->cache, entry, dest);
  return FsNorMlcWriteSect(v, entry->sector, dest, WRITE_DATA);
}

// ---- room for a new sector ----------------------------------------------------------------------------
int FlashFrSect(FFS* v, FFSEnt* ce) {
  if ((v->flags & VF_IO_ERROR) != 0) return fail_errno(FS_EIO);
  if (v->free_sect == SECT_NONE) return fail_errno(FS_ENOSPC);
  if (v->sect_tbl[v->free_sect].next != v->free_sect + 1 || v->comm_ptr != ce) {
    v->free_sects_used++;
    if (v->sect_sz <= v->ctrl_size % v->sect_sz + 3 * v->free_sects_used) count_ctrl_size(v, 0, 0);
  }
  if (v->num_sects / 5 != 0 && v->used_sects % (v->num_sects / 5) == 0) count_ctrl_size(v, 0, 0);
  v->comm_ptr = ce;
  if (FlashRoom(v, 0) == 0) return fail_errno(FS_ENOSPC);
  if (FlashRecChck(v, 0) < 0) return -1;
  if (v->free_sect == SECT_NONE || v->free_sects == 0) return fail_errno(FS_ENOSPC);
  return 0;
}

// ---- read and write ----------------------------------------------------------------------------------------
int FlashRead(FILE_FFS* f, void* buffer, u32 length) {
  FFS* v = static_cast<FFS*>(f->volume);
  if ((v->flags & VF_IO_ERROR) != 0) return fail_errno(FS_EIO);
  if ((f->flags & FCB_RD) == 0) return fail_errno(FS_EACCES);
  FCOM_T& c = comm_of(f);
  if (length == 0 || f->curr_ptr.sector == POS_AFTER_LAST || f->curr_ptr.sector == POS_BEYOND_END) return 0;
  const u32 at = pos_bytes(v, f->curr_ptr);
  if (at >= c.size) {
    release_pin(v, f);
    return 0;
  }
  const u32 n = c.size - at < length ? c.size - at : length;
  u8* out = static_cast<u8*>(buffer);
  u32 done = 0;
  bool limit = false;
  while (done < n) {
    CacheEntry* e = pin(v, f, f->curr_ptr.sector, 0);
    if (e == nullptr) break;
    if (v->blocks[block_of(v, f->curr_ptr.sector)].read_count >= v->max_read_count) limit = true;
    const u32 chunk = v->sect_sz - f->curr_ptr.offset < n - done ? v->sect_sz - f->curr_ptr.offset : n - done;
    std::memcpy(out + done, e->sector + f->curr_ptr.offset, chunk);
    done += chunk;
    f->curr_ptr.offset += chunk;
    if (f->curr_ptr.offset == v->sect_sz) step_sector(v, f);
  }
  c.ac_time = timeAL(nullptr);
  if (pos_bytes(v, f->curr_ptr) >= c.size) release_pin(v, f);
  if (limit && FlashReadCountCheck(v) != 0) return -1;
  if (done == 0 && n != 0) return -1;
  return int(done);
}

int FlashWrite(FILE_FFS* f, const void* buffer, u32 length) {
  FFS* v = static_cast<FFS*>(f->volume);
  if ((v->flags & VF_READ_ONLY) != 0) return fail_errno(FS_EROFS);
  if ((v->flags & VF_IO_ERROR) != 0) return fail_errno(FS_EIO);
  if ((f->flags & (FCB_WR | FCB_APPEND)) == 0) return fail_errno(FS_EACCES);
  if (length == 0) return 0;
  FCOM_T& c = comm_of(f);
  if ((f->flags & FCB_APPEND) != 0) {
    fpos_tFFS end;
    FlashPoint2End(&end, &c, v);
    if (end.sector != f->curr_ptr.sector) release_pin(v, f);
    f->curr_ptr = end;
  }
  bool failed = false;
  if (f->curr_ptr.sector == POS_BEYOND_END) {
    const u32 target = pos_bytes(v, f->curr_ptr);
    FlashPoint2End(&f->curr_ptr, &c, v);
    const u32 gap = target - c.size;
    if (u32(write_bytes(v, f, nullptr, gap, &failed)) != gap || failed) return -1;
  }
  const int done = write_bytes(v, f, static_cast<const u8*>(buffer), length, &failed);
  if (done > 0) {
    v->flags &= ~VF_CTRL_UPTODATE;
    if ((v->flags & VF_SYNC) == 0) v->flags |= VF_CTRL_PENDING;
  }
  c.mod_time = c.ac_time = timeAL(nullptr);
  if (done == 0 && failed) return -1;
  return done;
}

// ---- seeking -----------------------------------------------------------------------------------------------------
// Sets the position to byte `target` within the file (target < size), following the chain
// from the nearest known point before it: the start, the current or the saved position.
static void seek_within_file(FFS* v, FILE_FFS* f, u32 target) {
  const FCOM_T& c = comm_of(f);
  const u32 want = target / v->sect_sz;
  fpos_tFFS from{0, c.frst_sect, 0};
  for (const fpos_tFFS* p : {&f->curr_ptr, &f->old_ptr}) {
    if (p->sector < POS_BEYOND_END && p->sect_off <= want && p->sect_off > from.sect_off) from = *p;
  }
  u32 s = from.sector;
  for (u32 i = from.sect_off; i < want; i++) s = v->sect_tbl[s].next;
  f->old_ptr = f->curr_ptr.sector < POS_BEYOND_END ? f->curr_ptr : f->old_ptr;
  f->curr_ptr.sect_off = want;
  f->curr_ptr.offset = target % v->sect_sz;
  f->curr_ptr.sector = s;
}

intptr_t file_seek(FFS* v, FILE_FFS* f, s32 offset, int whence) {
  const FCOM_T& c = comm_of(f);
  const u32 cur = f->curr_ptr.sector == POS_AFTER_LAST ? c.size : pos_bytes(v, f->curr_ptr);
  const bool empty = c.frst_sect == NO_SECT16;
  s64 target;
  if (offset >= 0) {
    if (empty) whence = FS_SEEK_SET;
    if (whence == FS_SEEK_SET) {
      target = offset;
    } else if (whence == FS_SEEK_CUR) {
      target = s64(cur) + offset;
    } else if (whence == FS_SEEK_END) {
      target = s64(c.size) + offset;
    } else {
      return fail_errno(FS_EINVAL);
    }
  } else {
    const u32 mag = u32(-s64(offset));
    if (empty || whence == FS_SEEK_SET) return fail_errno(FS_EINVAL);
    if (whence == FS_SEEK_CUR) {
      if (cur < mag) return fail_errno(FS_EINVAL);
      target = cur - mag;
    } else if (whence == FS_SEEK_END) {
      if (c.size < mag) return fail_errno(FS_EINVAL);
      target = c.size - mag;
    } else {
      return cur;  // the position stays, no error
    }
  }
  if (target > 0x7FFFFFFF) return fail_errno(FS_EINVAL);
  const u32 t = u32(target);
  if (t > c.size) {
    if ((v->flags & VF_READ_ONLY) != 0) return fail_errno(FS_EROFS);
    if ((c.mode & M_FULL_SIZE) != 0) return fail_errno(FS_EINVAL);
    release_pin(v, f);
    f->curr_ptr.sector = POS_BEYOND_END;
    f->curr_ptr.sect_off = t / v->sect_sz;
    f->curr_ptr.offset = t % v->sect_sz;
  } else if (t == c.size) {
    fpos_tFFS end;
    FlashPoint2End(&end, &c, v);
    f->curr_ptr = end;
  } else {
    seek_within_file(v, f, t);
  }
  CacheEntry* e = static_cast<CacheEntry*>(f->cached);
  if (e != nullptr && e->sect_num != f->curr_ptr.sector) release_pin(v, f);
  release_pin(v, f);
  return t;
}

intptr_t file_tell(FFS* v, FILE_FFS* f) {
  if (f->curr_ptr.sector == POS_AFTER_LAST) return comm_of(f).size;
  return pos_bytes(v, f->curr_ptr);
}

intptr_t file_eof(FFS* v, FILE_FFS* f) {
  if ((f->flags & FS_FCB_FILE) == 0 || f->handle == nullptr) return 1;
  if (f->curr_ptr.sector == POS_BEYOND_END) return 1;
  return file_tell(v, f) >= comm_of(f).size ? 1 : 0;
}

intptr_t file_setpos(FFS* v, FILE_FFS* f, const fpos_tFFS* pos) {
  const FCOM_T& c = comm_of(f);
  if (c.frst_sect == NO_SECT16) return 0;
  const u32 t = pos->sect_off * v->sect_sz + pos->offset;
  const u32 old = f->curr_ptr.sector;
  if (pos->offset >= v->sect_sz) return fail_errno(FS_EINVAL);
  if (t > c.size) {
    f->curr_ptr.sector = POS_BEYOND_END;
    f->curr_ptr.sect_off = pos->sect_off;
    f->curr_ptr.offset = pos->offset;
  } else if (t == c.size) {
    FlashPoint2End(&f->curr_ptr, &c, v);
  } else {
    seek_within_file(v, f, t);
  }
  if (f->curr_ptr.sector != old) release_pin(v, f);
  return 0;
}

static intptr_t flush_to_driver(FFS* v, FILE_FFS* f) {
  if ((f->flags & FS_FCB_DIR) != 0) return 0;
  const int rec = FlashRecChck(v, 0);
  if (rec < 0) return -1;
  if (rec == 0 && (v->flags & VF_CTRL_UPTODATE) != 0) return 0;
  if (rec == 1) {
    const int fr = FlushSectors(&v->cache);
    if (fr < 0) return -1;
    if (fr == 1) v->flags &= ~VF_CTRL_UPTODATE;
  }
  if ((f->flags & FS_FCB_FILE) != 0 && f->handle != nullptr && (comm_of(f).mode & M_FULL_SIZE) != 0) return 0;
  if ((v->flags & VF_CTRL_UPTODATE) != 0) return 0;
  if (FlashWrCtrl(v, 1) != 0) return -1;
  return FlashRecChck(v, 0) < 0 ? -1 : 0;
}

// A flush returns once what it wrote is on flash, even where the driver queues writes.
intptr_t file_flush(FFS* v, FILE_FFS* f) {
  if ((v->flags & VF_READ_ONLY) != 0) return fail_errno(FS_EROFS);
  if (flush_to_driver(v, f) != 0) return -1;
  return FsNorDrain(v);
}

// ---- truncation -----------------------------------------------------------------------------------------------------
// Pins of the file's control blocks are released (they are taken again on demand).
static void release_file_pins(FFS* v, FFSEnt* ce) {
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* g = &Files[i];
    if (!fcb_on_volume(g, v) || (g->flags & FS_FCB_FILE) == 0 || g->handle == nullptr) continue;
    if (static_cast<FFSEnt*>(g->handle)->entry.file.comm == ce) release_pin(v, g);
  }
}

// A sector that leaves its chain leaves the cache too.
static void drop_sector_from_cache(FFS* v, u32 s) {
  CacheEntry* e = InCache(&v->cache, s);
  if (e == nullptr) return;
  if (e->dirty == CACHE_DIRTY_MOVE) {
    v->free_sects++;  // the sector reserved for its write-back goes back
  } else if (e->dirty == CACHE_DIRTY_INPLACE) {
    // Programmed anyway, so that its block stays written in ascending order.
    FlushDirtyList(&v->cache, block_of(v, s));
  }
  RemoveFromCache(&v->cache, s, CACHE_NO_SECTOR);
}

void drop_file_sectors_from_cache(FFS* v, FFSEnt* ce) {
  release_file_pins(v, ce);
  const FCOM_T& c = ce->entry.comm;
  for (u32 s = c.frst_sect, guard = 0; s < v->num_sects && guard < v->num_sects; guard++) {
    drop_sector_from_cache(v, s);
    if (v->sect_tbl[s].next == SECT_END) break;
    s = v->sect_tbl[s].next;
  }
}

// Frees the chain from sector `from` on (used counts, dirty, erase-set offers).
static void free_chain(FFS* v, u32 from) {
  u32 last_block = SECT_NONE;
  for (u32 s = from, guard = 0; s < v->num_sects && guard < v->num_sects; guard++) {
    const u16 nx = v->sect_tbl[s].next;
    const u32 b = block_of(v, s);
    drop_sector_from_cache(v, s);
    v->blocks[b].used_sects--;
    v->used_sects--;
    set_dirty(v, s);
    if (last_block != SECT_NONE && b != last_block) FlashAdjustEraseSet(v, last_block);
    last_block = b;
    if (nx == SECT_END) break;
    s = nx;
  }
  if (last_block != SECT_NONE) FlashAdjustEraseSet(v, last_block);
}

int FlashTruncZero(FFS* v, FFSEnt* name, int reset) {
  FFSEnt* ce = name->entry.file.comm;
  FCOM_T& c = ce->entry.comm;
  release_file_pins(v, ce);
  if (c.frst_sect != NO_SECT16) free_chain(v, c.frst_sect);
  c.frst_sect = c.last_sect = NO_SECT16;
  c.one_past_last.sector = NO_SECT16;
  c.one_past_last.offset = 0;
  c.size = 0;
  (void)reset;  // an empty file's start is its end
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* g = &Files[i];
    if (!fcb_on_volume(g, v) || (g->flags & FS_FCB_FILE) == 0 || g->handle == nullptr) continue;
    if (static_cast<FFSEnt*>(g->handle)->entry.file.comm != ce) continue;
    g->curr_ptr = fpos_tFFS{0, POS_AFTER_LAST, 0};
    g->old_ptr = g->curr_ptr;
  }
  return 0;
}

int truncatef(FFS* v, FFSEnt* name, u32 length, FILE_FFS* f) {
  FFSEnt* ce = name->entry.file.comm;
  FCOM_T& c = ce->entry.comm;
  int rc = 0;
  if (length == c.size) return 0;
  if (length == 0) {
    rc = FlashTruncZero(v, name, 1);
  } else if (length > c.size) {
    if ((c.mode & M_FULL_SIZE) != 0) return fail_errno(FS_EINVAL);
    // Zeros appended through a position of its own at the end of the file.
    FILE_FFS tmp{};
    tmp.volume = v;
    tmp.handle = name;
    tmp.flags = FS_FCB_FILE | FCB_WR;
    FlashPoint2End(&tmp.curr_ptr, &c, v);
    bool failed = false;
    const u32 gap = length - c.size;
    const int n = write_bytes(v, &tmp, nullptr, gap, &failed);
    release_pin(v, &tmp);
    if (u32(n) != gap) rc = -1;
    v->flags &= ~VF_CTRL_UPTODATE;
  } else {
    release_file_pins(v, ce);
    const u32 keep = ceil_div(length, v->sect_sz);
    u32 s = c.frst_sect;
    for (u32 i = 1; i < keep; i++) s = v->sect_tbl[s].next;
    const u16 rest = v->sect_tbl[s].next;
    if (rest != SECT_END) free_chain(v, rest);
    v->sect_tbl[s].next = SECT_END;
    c.last_sect = u16(s);
    c.size = length;
    if (length % v->sect_sz != 0) {
      c.one_past_last.sector = u16(s);
      c.one_past_last.offset = u16(length % v->sect_sz);
    } else {
      c.one_past_last.sector = NO_SECT16;
      c.one_past_last.offset = 0;
    }
    v->flags &= ~VF_CTRL_UPTODATE;
    for (int i = 0; i < FS_NUM_FILES; i++) {
      FILE_FFS* g = &Files[i];
      if (!fcb_on_volume(g, v) || (g->flags & FS_FCB_FILE) == 0 || g->handle == nullptr) continue;
      if (static_cast<FFSEnt*>(g->handle)->entry.file.comm != ce) continue;
      for (fpos_tFFS* p : {&g->curr_ptr, &g->old_ptr}) {
        const u32 at = p->sector == POS_AFTER_LAST ? p->sect_off * v->sect_sz : pos_bytes(v, *p);
        if (at > length) {
          p->sector = POS_BEYOND_END;
          p->sect_off = at / v->sect_sz;
          p->offset = at % v->sect_sz;
        } else if (at == length) {
          FlashPoint2End(p, &c, v);
        } else if (p == &g->curr_ptr) {
          // still inside the kept sectors: its sector is unchanged
        }
      }
    }
  }
  (void)f;
  c.mod_time = c.ac_time = timeAL(nullptr);
  return rc;
}

// ---- open-file bookkeeping ---------------------------------------------------------------------------------------------
void set_file(FFS* v, FILE_FFS* f, FFSEnt* name, int oflag) {
  FCOM_T& c = name->entry.file.comm->entry.comm;
  f->handle = name;
  f->volume = v;
  f->ioctl = FlashIoctl;
  f->read = FlashRead;
  f->write = FlashWrite;
  f->errcode = 0;
  f->hold_char = 0;
  f->cached = nullptr;
  u32 bits;
  if ((oflag & FS_O_RDWR) != 0) {
    bits = (oflag & FS_O_APPEND) != 0 ? FCB_APPEND | FCB_RD : FCB_WR | FCB_RD;
  } else if ((oflag & FS_O_WRONLY) != 0) {
    bits = (oflag & FS_O_APPEND) != 0 ? FCB_APPEND : FCB_WR;
  } else {
    bits = FCB_RD;
  }
  f->flags = FS_FCB_FILE | bits;
  c.open_mode |= bits;
  if ((bits & FCB_APPEND) != 0) {
    FlashPoint2End(&f->curr_ptr, &c, v);
  } else {
    f->curr_ptr = fpos_tFFS{0, c.frst_sect != NO_SECT16 ? u32(c.frst_sect) : POS_AFTER_LAST, 0};
  }
  f->old_ptr = f->curr_ptr;
  if (name->entry.file.fcbp == nullptr) name->entry.file.fcbp = f;
}

int close_file(FFS* v, FFSEnt* name, FILE_FFS* f) {
  FFSEnt* ce = name->entry.file.comm;
  FCOM_T& c = ce->entry.comm;
  if (v->fopen_curr > 0) v->fopen_curr--;
  release_pin(v, f);
  if (c.open_fcbs > 0) c.open_fcbs--;
  if (c.open_fcbs == 0) {
    c.open_mode = 0;
    if (name->entry.file.fcbp == f) name->entry.file.fcbp = nullptr;
    const bool unlinked = name->entry.file.next == FFS_UNLINKED;
    f->handle = nullptr;  // the control block no longer names the entries freed below
    if (c.links == 0) {
      FlashTruncZero(v, name, 1);
      v->tbls_size -= 36;
      free_entry(v, ce);
    }
    if (unlinked) {
      v->tbls_size -= 17 + u32(std::strlen(name->entry.file.name));
      free_entry(v, name);
      if (v->free_ent > 32 && v->opendirs == 0) FlashGarbageCollect(v);
    }
    f->handle = name;
    if (c.links == 0 || unlinked) f->handle = nullptr;
    return 0;
  }
  if ((f->flags & (FCB_WR | FCB_APPEND)) != 0) c.open_mode &= ~(FCB_WR | FCB_APPEND);
  if (name->entry.file.fcbp == f) {
    name->entry.file.fcbp = nullptr;
    for (int i = 0; i < FS_NUM_FILES; i++) {
      if (&Files[i] != f && fcb_on_volume(&Files[i], v) && Files[i].handle == name) {
        name->entry.file.fcbp = &Files[i];
        break;
      }
    }
  }
  return 0;
}

}  // namespace tffs
