// Room, recycling and wear levelling.
//
// NOR sectors are written once between erases and only whole blocks erase, so rewritten
// data leaves dirty sectors behind. Recycling picks an erase set of blocks by score
// (reclaimable space against wear and read disturbance), moves the sectors still in use out
// of them, writes a snapshot that records the new places, and only then erases the set
// and appends it to the free list. A block whose erase count lags 15 or more behind the
// most worn one, or whose read count reached the limit, gets a bonus that puts it first.
#include <cstring>

#include "nor_internal.h"

namespace tffs {
namespace {

u32 usable(const FFS* v) { return v->block_sects - v->hdr_sects; }
u32 wear_gap(const FFS* v, u32 b) { return v->high_wear - v->blocks[b].wear_count; }
u32 space_score(const FFS* v, u32 b) { return 16 * (v->block_sects - v->blocks[b].used_sects) + wear_gap(v, b); }

bool in_set_slots(const FFS* v, u32 block) {
  for (u32 i = 0; i < v->set_blocks; i++) {
    if (v->erase_set[i] == block) return true;
  }
  return false;
}

// Blocks an erase set may take: not bad, not control, not chosen yet, and not on the free
// list (blocks of the free list have free tails).
bool candidate(const FFS* v, u32 b) {
  return !v->blocks[b].bad_block && !v->blocks[b].ctrl_block && !in_set_slots(v, b) &&
         v->sect_tbl[last_of(v, b)].prev != SECT_FREE;
}

// The block at the head of the free list leaves it: its free sectors become dirty.
u32 take_head_block(FFS* v) {
  if (v->free_sect == SECT_NONE) return SECT_NONE;
  const u32 b = block_of(v, v->free_sect);
  const u16 nx = v->sect_tbl[last_of(v, b)].next;
  for (u32 s = v->free_sect; s <= last_of(v, b); s++) {
    if (v->sect_tbl[s].prev == SECT_FREE) {
      v->sect_tbl[s].prev = SECT_DIRTY;
      v->sect_tbl[s].next = SECT_END;
      v->free_sects--;
    }
  }
  if (nx == SECT_END) {
    v->free_sect = v->last_free_sect = SECT_NONE;
  } else {
    v->free_sect = nx;
  }
  return b;
}

// Appends block b, all free, at the end of the free list.
void append_free_block(FFS* v, u32 b) {
  for (u32 s = first_of(v, b); s <= last_of(v, b); s++) {
    v->sect_tbl[s].prev = SECT_FREE;
    v->sect_tbl[s].next = s == last_of(v, b) ? SECT_END : u16(s + 1);
  }
  if (v->free_sect == SECT_NONE) {
    v->free_sect = first_of(v, b);
  } else {
    v->sect_tbl[v->last_free_sect].next = u16(first_of(v, b));
  }
  v->last_free_sect = last_of(v, b);
  v->free_sects += v->block_sects;
}

// The owner of a chain whose head is `head`: a file's common part, or null.
FCOM_T* owner_of(FFS* v, u32 head) {
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      if (t->tbl[i].type == FT_COMM && t->tbl[i].entry.comm.frst_sect == head) return &t->tbl[i].entry.comm;
    }
  }
  return nullptr;
}

u32 chain_head(FFS* v, u32 s) {
  for (u32 guard = 0; v->sect_tbl[s].prev != SECT_HEAD && guard < v->num_sects; guard++) s = v->sect_tbl[s].prev;
  return s;
}

}  // namespace

void set_dirty(FFS* v, u32 sect) {
  v->sect_tbl[sect].prev = SECT_DIRTY;
  v->sect_tbl[sect].next = SECT_END;
  // Flash may still name this sector: it must not be erased before a newer snapshot.
  v->flags &= ~VF_CTRL_UPTODATE;
}

bool in_erase_set(FFS* v, u32 block) { return v->set_blocks > 1 && in_set_slots(v, block); }

// ---- room ----------------------------------------------------------------------------------------
u32 FlashRoom(FFS* v, u32 extra) {
  const u32 u = usable(v);
  const s64 total = s64(u) * (v->num_blocks - v->max_bad_blocks);
  const s64 a_num = s64(v->num_sects) - v->used_sects - s64(v->block_sects) * v->set_blocks -
                    s64(v->hdr_sects) * v->num_blocks;
  const s64 a = a_num > 0 ? (a_num + u - 1) / u : 0;
  const s64 b = (s64(v->ctrl_size) + extra + 2 * s64(v->used_sects) + 2 * a + v->sect_sz - 1) / v->sect_sz;
  const s64 c = (2 * b + u - 1) / u;
  s64 keep = (total + 99) / 100;
  if (s64(v->extra_free / v->sect_sz) > keep) keep = v->extra_free / v->sect_sz;
  const s64 reserve = keep + s64(u) * v->set_blocks + v->used_sects + s64(u) * (c + 1) + v->block_sects;
  if (total > reserve) return u32(total - reserve);
  SetErrno(FS_ENOSPC);
  return 0;
}

void FlashRecycleValues(FFS* v, u32* ctrl_blocks, u32* reloc, u32* u) {
  *u = usable(v);
  const u32 r = v->free_ctrl_sect != SECT_NONE ? v->block_sects - v->free_ctrl_sect % v->block_sects : 0;
  const u32 n = v->ctrl_sects;
  const u32 g = 2 * n;
  u32 provide;
  if (n == 0) {
    provide = 1;
  } else if (2 * g < r) {
    provide = 0;
  } else if (r < g) {
    provide = g - n * (r / n);
  } else {
    provide = 1;
  }
  *ctrl_blocks = ceil_div(provide, *u) + (v->max_bad_blocks - v->bad_blocks) + 1;
  NOR_ASSERT(v->set_blocks >= 1);
  *reloc = 2;
  for (u32 i = 0; i < v->set_blocks; i++) {
    if (v->erase_set[i] != SECT_NONE) *reloc += v->blocks[v->erase_set[i]].used_sects;
  }
}

bool FlashRecNeeded(FFS* v) {
  u32 cb, reloc, u;
  FlashRecycleValues(v, &cb, &reloc, &u);
  return v->free_sects <= cb * u + reloc || v->free_sects <= v->block_sects;
}

bool recycle_not_possible(FFS* v) {
  u32 cb, reloc, u;
  FlashRecycleValues(v, &cb, &reloc, &u);
  return v->free_sects < cb * u + reloc;
}

// ---- the erase set ----------------------------------------------------------------------------------
void FlashChooseEraseSet(FFS* v, int wear) {
  for (u32 i = 0; i < v->max_set_blocks; i++) v->erase_set[i] = SECT_NONE;
  for (u32 slot = 0; slot < v->set_blocks; slot++) {
    u32 best = SECT_NONE;
    u64 best_score = 0;
    for (u32 b = 0; b < v->num_blocks; b++) {
      if (!candidate(v, b)) continue;
      const FFSBlock& blk = v->blocks[b];
      const u64 gap = wear_gap(v, b);
      u64 a = 0;
      if (wear && (v->flags & VF_SET_BY_SPACE) == 0) a = 2 * gap + blk.read_count + 16u * blk.used_sects;
      u64 s = (16u * v->consec_recycles + 16) * u64(v->block_sects - blk.used_sects) + gap;
      if (wear) {
        s += blk.read_count;
        if (gap >= WEAR_LIMIT) s += 0x10000;
        if (blk.read_count >= v->max_read_count) s += 0x10000;
      }
      const u64 score = a > s ? a : s;
      if (best == SECT_NONE || score > best_score) {
        best = b;
        best_score = score;
      }
    }
    if (best == SECT_NONE) best = take_head_block(v);
    v->erase_set[slot] = best;
  }
  if (wear) {
    v->flags |= VF_SET_WEAR;
  } else {
    v->flags &= ~VF_SET_WEAR;
  }
}

void adjust_set_size(FFS* v, int adjust, int keep) {
  const u32 limit = v->max_set_blocks == 1 ? 1 : v->max_set_blocks - 1;
  const u32 old = v->set_blocks;
  const s64 a_num = s64(v->num_sects) - v->used_sects - s64(v->block_sects) * old - s64(v->hdr_sects) * v->num_blocks;
  const u32 a = a_num > 0 ? u32((a_num + v->block_sects - 1) / v->block_sects) : 0;
  const u32 b = ceil_div(v->ctrl_size + 2 * (a + v->used_sects), v->sect_sz);
  v->free_sects_used = 0;
  u32 n = 1;
  while (n < limit && ((n * v->block_sects / 4 < b && n < v->num_blocks / 8) || n < v->max_set_blocks / 40 || n < 2)) n++;
  if (n <= old) return;  // the set never shrinks here
  for (u32 i = old; i < n; i++) v->erase_set[i] = SECT_NONE;
  v->set_blocks = n;
  const bool was_full = v->files_tbl != nullptr && v->files_tbl->tbl[1].entry.comm.one_past_last.offset != 0;
  bool filled = false;
  if (adjust && (!was_full || (v->flags & VF_BUSY) != 0)) {
    const u32 first_slots = (3 * n + 3) / 4;
    for (u32 i = 0; i < n; i++) {
      if (keep && v->erase_set[i] != SECT_NONE) continue;
      u32 best = SECT_NONE;
      u32 best_score = 0;
      for (u32 blk = 0; blk < v->num_blocks; blk++) {
        if (!candidate(v, blk)) continue;
        const u32 score = i < first_slots ? space_score(v, blk) : wear_gap(v, blk);
        if (best == SECT_NONE || score > best_score) {
          best = blk;
          best_score = score;
        }
      }
      if (best == SECT_NONE) break;
      v->erase_set[i] = best;
      if (keep && recycle_not_possible(v)) {
        v->erase_set[i] = SECT_NONE;
        break;
      }
    }
    while (v->set_blocks > 1 && v->erase_set[v->set_blocks - 1] == SECT_NONE) v->set_blocks--;
    NOR_ASSERT(v->set_blocks >= old);
    filled = true;
    for (u32 i = 0; i < v->set_blocks; i++) filled = filled && v->erase_set[i] != SECT_NONE;
  }
  if (!filled) {
    for (u32 i = old; i < n; i++) v->erase_set[i] = SECT_NONE;
    v->set_blocks = old;
  }
}

void readjust_set(FFS* v) {
  u32 used = 0;
  for (u32 i = 0; i < v->set_blocks; i++) {
    if (v->erase_set[i] != SECT_NONE) v->erase_set[used++] = v->erase_set[i];
  }
  for (u32 i = used; i < v->set_blocks; i++) v->erase_set[i] = SECT_NONE;
  for (u32 i = used; i < v->set_blocks; i++) {
    u32 best = SECT_NONE;
    u32 best_score = 0;
    for (u32 b = 0; b < v->num_blocks; b++) {
      if (!candidate(v, b)) continue;
      const u32 score = space_score(v, b) + (wear_gap(v, b) >= WEAR_LIMIT ? 0x10000 : 0);
      if (best == SECT_NONE || score > best_score) {
        best = b;
        best_score = score;
      }
    }
    v->erase_set[i] = best != SECT_NONE ? best : take_head_block(v);
  }
}

void validate_erase_set(FFS* v) {
  if (!recycle_not_possible(v)) return;
  FlashChooseEraseSet(v, 0);
  if (!recycle_not_possible(v)) return;
  // Fewest used sectors first, empty slots last.
  for (u32 i = 1; i < v->set_blocks; i++) {
    for (u32 j = i; j > 0; j--) {
      const u32 a = v->erase_set[j - 1], b = v->erase_set[j];
      const u32 ua = a == SECT_NONE ? 0xFFFFFFFF : v->blocks[a].used_sects;
      const u32 ub = b == SECT_NONE ? 0xFFFFFFFF : v->blocks[b].used_sects;
      if (ub >= ua) break;
      v->erase_set[j - 1] = b;
      v->erase_set[j] = a;
    }
  }
  const u32 floor_blocks = ceil_div(v->ctrl_sects, v->block_sects);
  while (recycle_not_possible(v) && v->set_blocks > 1 && v->set_blocks > floor_blocks) {
    const u32 last = v->erase_set[v->set_blocks - 1];
    if (last == SECT_NONE || v->blocks[last].used_sects == 0) break;
    v->erase_set[v->set_blocks - 1] = SECT_NONE;
    v->set_blocks--;
  }
}

void FlashAdjustEraseSet(FFS* v, u32 block) {
  if (v->sect_tbl[last_of(v, block)].prev == SECT_FREE || v->blocks[block].ctrl_block ||
      v->blocks[block].bad_block || in_erase_set(v, block)) {
    return;
  }
  const u32 limit = (3 * v->set_blocks + 3) / 4;
  for (u32 i = 0; i < v->set_blocks && i < limit; i++) {
    const u32 slot = v->erase_set[i];
    if (slot == SECT_NONE) continue;
    u32 slot_score = space_score(v, slot);
    u32 offered = space_score(v, block);
    if ((v->flags & VF_SET_WEAR) != 0 && wear_gap(v, slot) >= WEAR_LIMIT) {
      slot_score += 0x10000;
      if (wear_gap(v, block) >= WEAR_LIMIT) offered += 0x10000;
    }
    if (slot_score < offered) {
      v->erase_set[i] = block;
      return;
    }
  }
}

// ---- recycling ---------------------------------------------------------------------------------------
// Moves one used sector to the head of the free list and puts it in the old one's place.
static int FlashRelocSect(FFS* v, u32 s) {
  if (v->free_sect == SECT_NONE) return fail_errno(FS_ENOSPC);
  if (FsNorReadSect(v, v->tmp_sect, s) != 0) return -1;
  const u32 dest = v->free_sect;
  const u16 after = v->sect_tbl[dest].next;
  if (after == SECT_END) {
    v->free_sect = v->last_free_sect = SECT_NONE;
  } else {
    v->free_sect = after;
  }
  v->free_sects--;
  const u16 prev = v->sect_tbl[s].prev;
  const u16 next = v->sect_tbl[s].next;
  v->sect_tbl[dest].prev = prev;
  v->sect_tbl[dest].next = next;
  if (prev != SECT_HEAD) v->sect_tbl[prev].next = u16(dest);
  if (next != SECT_END) v->sect_tbl[next].prev = u16(dest);
  if (prev == SECT_HEAD || next == SECT_END) {
    FCOM_T* c = owner_of(v, prev == SECT_HEAD ? s : chain_head(v, u32(prev)));
    if (c != nullptr) {
      if (c->frst_sect == s) c->frst_sect = u16(dest);
      if (c->last_sect == s) c->last_sect = u16(dest);
      if (c->one_past_last.sector == s) c->one_past_last.sector = u16(dest);
    }
  }
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    if (!fcb_on_volume(f, v)) continue;
    if (f->curr_ptr.sector == s) f->curr_ptr.sector = dest;
    if (f->old_ptr.sector == s) f->old_ptr.sector = dest;
  }
  UpdateCacheSectNum(&v->cache, s, dest);
  v->blocks[block_of(v, s)].used_sects--;
  v->blocks[block_of(v, dest)].used_sects++;
  set_dirty(v, s);
  return FsNorMlcWriteSect(v, v->tmp_sect, dest, WRITE_DATA);
}

static int erase_set(FFS* v, const u32* blocks, u32 count) {
  int rc = 0;
  v->flags |= VF_ERASE_READERS;
  for (u32 i = 0; i < count && rc == 0; i++) rc = FsNorMlcEraseBlock(v, blocks[i]);
  v->flags &= ~VF_ERASE_READERS;
  return rc;
}

static int recycle_finish(FFS* v, int room, bool moved) {
  // Flash must no longer name anything in the set before it is erased: the relocations, and
  // any sector freed since the last snapshot, are recorded first.
  if (moved || (v->flags & VF_NO_RECYCLE) != 0 || (v->flags & VF_CTRL_UPTODATE) == 0) {
    if (FlashWrCtrl(v, 0) != 0) return -1;
  }
  u32 blocks[64];
  u32 count = 0;
  for (u32 i = 0; i < v->set_blocks; i++) {
    const u32 b = v->erase_set[i];
    if (b == SECT_NONE || count == 64) continue;
    NOR_ASSERT(!v->blocks[b].ctrl_block && !v->blocks[b].bad_block);
    bool all_dirty = true;
    for (u32 s = first_of(v, b); s <= last_of(v, b); s++) all_dirty = all_dirty && v->sect_tbl[s].prev == SECT_DIRTY;
    NOR_ASSERT(all_dirty);
    if (!all_dirty || v->blocks[b].ctrl_block) continue;
    append_free_block(v, b);
    v->blocks[b].used_sects = 0;
    blocks[count++] = b;
    v->erase_set[i] = SECT_NONE;
  }
  if (erase_set(v, blocks, count) != 0) return -1;
  FlashChooseEraseSet(v, 1);
  validate_erase_set(v);
  if (room && FlashRoom(v, 0) == 0) return -1;
  return 0;
}

static int recycle_set(FFS* v, int room) {
  bool moved = false;
  for (u32 i = 0; i < v->set_blocks; i++) {
    const u32 b = v->erase_set[i];
    if (b == SECT_NONE) continue;
    for (u32 s = first_of(v, b); s <= last_of(v, b); s++) {
      if (v->sect_tbl[s].prev < SECT_UNUSABLE || v->sect_tbl[s].prev == SECT_HEAD) {
        if (FlashRelocSect(v, s) != 0) return -1;
        moved = true;
      }
    }
  }
  return recycle_finish(v, room, moved);
}

int FlashRecycle(FFS* v, int room) {
  v->consec_recycles = 0;
  int rc = 0;
  for (;;) {
    if (recycle_set(v, room) != 0) {
      rc = -1;
      break;
    }
    if (!FlashRecNeeded(v) || (v->flags & VF_NO_RECYCLE) != 0) return 0;
    if ((v->flags & VF_SYNC) == 0 && v->consec_recycles >= 1) adjust_set_size(v, 1, 1);
    if (v->consec_recycles > 2 * (v->num_blocks / v->set_blocks) + 2) {
      SetErrno(FS_ENOSPC);
      rc = -1;
      break;
    }
    v->consec_recycles++;
  }
  const int error = GetErrno();
  FlashChooseEraseSet(v, 1);
  if (FlashRecNeeded(v)) FlashChooseEraseSet(v, 0);
  v->consec_recycles = 0;
  SetErrno(error);
  return rc;
}

int FlashRecChck(FFS* v, int room) {
  if ((v->flags & VF_IO_ERROR) != 0) return fail_errno(FS_EIO);
  if (!FlashRecNeeded(v)) return 1;
  if (FlushSectors(&v->cache) < 0) return -1;
  return FlashRecycle(v, room);
}

u32 choose_free_block(FFS* v) {
  if (v->free_sect == SECT_NONE) return SECT_NONE;
  const u32 hb = block_of(v, v->free_sect);
  u32 cand;
  if (v->free_sect == first_of(v, hb)) {
    cand = hb;
    const u16 nx = v->sect_tbl[last_of(v, hb)].next;
    if (nx == SECT_END) return SECT_NONE;  // the last free block stays
    v->free_sect = nx;
  } else {
    const u16 nx = v->sect_tbl[last_of(v, hb)].next;
    if (nx == SECT_END) return SECT_NONE;
    cand = block_of(v, nx);
    NOR_ASSERT(nx == first_of(v, cand));
    v->sect_tbl[last_of(v, hb)].next = v->sect_tbl[last_of(v, cand)].next;
    if (v->last_free_sect == last_of(v, cand)) v->last_free_sect = last_of(v, hb);
  }
  NOR_ASSERT(!in_erase_set(v, cand));
  for (u32 s = first_of(v, cand); s <= last_of(v, cand); s++) {
    NOR_ASSERT(v->sect_tbl[s].prev == SECT_FREE);
    v->sect_tbl[s].prev = SECT_DIRTY;
    v->sect_tbl[s].next = SECT_END;
  }
  v->free_sects -= v->block_sects;
  return first_of(v, cand);
}

// At mount: a block that holds dirty sectors only is erased and joins the free list. Blocks
// with free sectors are left alone, and so are blocks the snapshot on flash still lists as
// free (`fresh`): a cut erase there would leave garbage where that snapshot promises
// erased sectors.
int free_block(FFS* v, u32 b, bool* freed, const u8* fresh) {
  *freed = false;
  if (v->blocks[b].bad_block || v->blocks[b].ctrl_block || v->blocks[b].used_sects != 0) return 0;
  if (fresh != nullptr && fresh[b]) return 0;
  for (u32 s = first_of(v, b); s <= last_of(v, b); s++) {
    if (v->sect_tbl[s].prev != SECT_DIRTY) return 0;
  }
  if (FsNorMlcEraseBlock(v, b) != 0) return -1;
  for (u32 i = 0; i < v->set_blocks; i++) {
    if (v->erase_set[i] == b) v->erase_set[i] = SECT_NONE;
  }
  append_free_block(v, b);
  *freed = true;
  return 0;
}

int FlashReadCountCheck(FFS* v) {
  for (u32 round = 0; round < v->num_blocks; round++) {
    bool found = false;
    for (u32 b = 0; b < v->num_blocks && !found; b++) {
      const FFSBlock& blk = v->blocks[b];
      found = !blk.bad_block && !blk.ctrl_block && blk.used_sects != 0 && blk.read_count >= v->max_read_count;
    }
    if (!found) return 0;
    FlashChooseEraseSet(v, 1);
    validate_erase_set(v);
    if (FlushSectors(&v->cache) < 0) return -1;
    if (FlashRecycle(v, 0) != 0) return -1;
  }
  return 0;
}

}  // namespace tffs
