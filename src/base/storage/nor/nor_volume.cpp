// The NOR module: initialise, mount, format, unformat, sync, removal and the power-loss
// check that runs at every mount.
//
// Volume life:
//   added (FfsAddVol) --kMount--> mounted --UNMOUNT--> added --FfsDelVol--> released
//                        \--kFormat / kUnformat work on mounted and unmounted volumes--/
// While mounting or formatting, volume flag 0x20 (busy) makes other requests fail with EBUSY.
#include <cstdarg>
#include <cstring>

#include "nor_internal.h"

namespace tffs {

void ffs_module_reset_sem_counter();

// ---- locks and references ----------------------------------------------------------------------
void lock_volume(FFS* v) {
  semPend(v->sem_w, TFFSAL_WAIT_FOREVER);
  semPend(v->sem_r, TFFSAL_WAIT_FOREVER);
  semPend(FfsSem, TFFSAL_WAIT_FOREVER);
  Flash = v;
}

void unlock_volume(FFS* v) {
  semPost(FfsSem);
  semPost(v->sem_r);
  semPost(v->sem_w);
}

void FfsReserveVol(FFS* v) { v->access_count++; }

int FfsReleaseVol(FFS* v) {
  NOR_ASSERT(v->access_count > 0);
  if (v->access_count == 0 || --v->access_count != 0) return 0;
  semDelete(&v->sem_w);
  semDelete(&v->sem_r);
  freeAL(v);
  return 1;
}

bool is_mounted(const FFS* v) { return v->sect_tbl != nullptr; }

static FFS* find_vol(const char* name) {
  FFS* v = FfsVols;
  if (v == nullptr) return nullptr;
  do {
    if (name == nullptr || std::strcmp(v->sys.name, name) == 0) return v;
    v = v->next;
  } while (v != FfsVols);
  return nullptr;
}

// ---- volume memory ---------------------------------------------------------------------------------
static int assign_volume_mem(FFS* v) {
  v->sect_tbl = static_cast<Sectors*>(callocAL(v->num_sects, sizeof(Sectors)));
  v->blocks = static_cast<FFSBlock*>(callocAL(v->num_blocks, sizeof(FFSBlock)));
  v->erase_set = static_cast<u32*>(callocAL(v->max_set_blocks, sizeof(u32)));
  v->smm = smmCreate(1024);
  const u32 raw = v->pages_per_sect * v->page_size;
  // One entry per open file, and one for the sector a request fetches beside them.
  u8* block = nullptr;
  if (v->sect_tbl != nullptr && v->blocks != nullptr && v->erase_set != nullptr && v->smm != nullptr) {
    block = static_cast<u8*>(InitCache(&v->cache, v->fopen_max + 1, FlashWrprWr, FlashRdSect, raw, 1, 4, v->block_sects));
  }
  if (block == nullptr) {
    release_volume_mem(v);
    return fail_errno(FS_ENOSPC);
  }
  v->cache_ready = true;
  v->tmp_sect = block + (v->fopen_max + 1) * raw;
  for (u32 i = 0; i < v->max_set_blocks; i++) v->erase_set[i] = SECT_NONE;
  return 0;
}

void release_volume_mem(FFS* v) {
  if (v->cache_ready) DestroyCache(&v->cache);
  v->cache_ready = false;
  v->tmp_sect = nullptr;
  if (v->smm != nullptr) smmDelete(&v->smm);
  for (FFSEnts* t = v->files_tbl; t != nullptr;) {
    FFSEnts* next = t->next_tbl;
    freeAL(t);
    t = next;
  }
  v->files_tbl = nullptr;
  freeAL(v->sect_tbl);
  freeAL(v->blocks);
  freeAL(v->erase_set);
  v->sect_tbl = nullptr;
  v->blocks = nullptr;
  v->erase_set = nullptr;
  v->total_ent = v->free_ent = 0;
  v->free_sects = v->used_sects = 0;
}

// The root directory carries the volume's name.
static int set_root_name(FFS* v) {
  FFSEnt* root = root_dir(v);
  const u32 len = u32(std::strlen(v->sys.name));
  const u32 old = root->entry.dir.name != nullptr ? u32(std::strlen(root->entry.dir.name)) : 0;
  if (root->entry.dir.name == nullptr || old < len) {
    if (root->entry.dir.name != nullptr) smmDealloc(v->smm, &root->entry.dir.name);
    if (smmAlloc(v->smm, &root->entry.dir.name, len + 1) == nullptr) return fail_errno(FS_ENOSPC);
  }
  std::strcpy(root->entry.dir.name, v->sys.name);
  v->tbls_size = v->tbls_size - old + len;
  return 0;
}

// ---- power-loss check ---------------------------------------------------------------------------------
int check_flash(FFS* v, bool* changed) {
  *changed = false;
  v->flags |= VF_FREE_CLEAN;
  // 1. Used sectors, per block and in total, less the snapshot's own chain.
  v->used_sects = 0;
  for (u32 b = 0; b < v->num_blocks; b++) v->blocks[b].used_sects = 0;
  for (u32 s = 0; s < v->num_sects; s++) {
    if (v->sect_tbl[s].prev < SECT_UNUSABLE) {
      v->used_sects++;
      v->blocks[block_of(v, s)].used_sects++;
    }
  }
  for (u32 s = v->frst_ctrl_sect, guard = 0; s < v->num_sects && guard < v->num_sects; guard++) {
    v->used_sects--;
    v->blocks[block_of(v, s)].used_sects--;
    if (v->sect_tbl[s].next == SECT_END) break;
    s = v->sect_tbl[s].next;
  }
  // 2. The open control block: control writing resumes after the last written sector.
  if (v->free_ctrl_sect != SECT_NONE) {
    const u32 end = last_of(v, block_of(v, v->free_ctrl_sect));
    for (u32 s = v->free_ctrl_sect; s <= end; s++) {
      int empty;
      if (FsNorEmptySect(v, s, &empty) != 0) return -1;
      if (!empty) {
        *changed = true;
        v->flags &= ~VF_FREE_CLEAN;
        v->free_ctrl_sect = SECT_NONE;
      } else {
        // Control sectors are programmed one after the other from the block's start:
        // behind the first empty one the block is empty too.
        if (v->free_ctrl_sect == SECT_NONE) v->free_ctrl_sect = s;
        break;
      }
    }
  }
  // 3. The free list: sectors written after the snapshot must not be handed out as free.
  const u32 recorded = v->free_sects;
  u8* order_seen = static_cast<u8*>(callocAL(v->num_blocks, 1));
  u32* order = static_cast<u32*>(callocAL(v->num_blocks + 1, sizeof(u32)));
  u8* fresh = static_cast<u8*>(callocAL(v->num_blocks, 1));
  if (order_seen == nullptr || order == nullptr || fresh == nullptr) {
    freeAL(order_seen);
    freeAL(order);
    freeAL(fresh);
    return fail_errno(FS_ENOSPC);
  }
  u32 num_order = 0;
  bool written_in_b0 = false;
  bool written = false;
  u32 counted = 0;
  int rc = 0;
  const u32 start = v->free_sect;
  u32 s = start;
  while (s != SECT_NONE && s < v->num_sects && rc == 0) {
    const u32 b = block_of(v, s);
    if (!order_seen[b]) {
      order_seen[b] = 1;
      order[num_order++] = b;
    }
    const u16 nx = v->sect_tbl[s].next;
    if ((v->flags & VF_FREE_CLEAN) != 0 && counted > v->block_sects + 11) {
      counted++;
    } else {
      int empty;
      if (FsNorEmptySect(v, s, &empty) != 0) {
        rc = -1;
        break;
      }
      if (!empty) {
        *changed = true;
        written = true;
        v->flags &= ~VF_FREE_CLEAN;
        v->sect_tbl[s].prev = SECT_DIRTY;  // keeps `next`: the walk goes on
        fresh[b] = 1;
        if (b == block_of(v, start)) written_in_b0 = true;
      } else if (v->sect_tbl[last_of(v, b)].prev == SECT_FREE) {
        // An empty sector: a block is programmed in ascending order, so the rest of it is
        // empty too (sectors taken from the free list are programmed in the order taken,
        // and erases of listed blocks finish before a snapshot lists them).
        counted += last_of(v, b) - s + 1;
        s = last_of(v, b);
        s = v->sect_tbl[s].next == SECT_END ? SECT_NONE : v->sect_tbl[s].next;
        continue;
      } else {
        counted++;
      }
    }
    s = nx == SECT_END ? SECT_NONE : nx;
  }
  // 4. Rebuild the free list around the written sectors.
  if (rc == 0 && written) {
    const u32 b0 = block_of(v, start);
    u32 list_first = SECT_NONE, list_last = SECT_NONE;
    if (written_in_b0) {
      u32 last_nonfree = start;
      for (u32 x = start; x <= last_of(v, b0); x++) {
        if (v->sect_tbl[x].prev != SECT_FREE) last_nonfree = x;
      }
      for (u32 x = start; x <= last_nonfree; x++) {
        if (v->sect_tbl[x].prev == SECT_FREE || v->sect_tbl[x].prev == SECT_DIRTY) set_dirty(v, x);
      }
      if (last_nonfree < last_of(v, b0)) {
        list_first = last_nonfree + 1;
        list_last = last_of(v, b0);
      }
    } else {
      list_first = start;
      list_last = last_of(v, b0);
    }
    auto link_run = [&](u32 from, u32 to) {
      for (u32 x = from; x <= to; x++) {
        v->sect_tbl[x].prev = SECT_FREE;
        v->sect_tbl[x].next = x == to ? SECT_END : u16(x + 1);
      }
      if (list_first == SECT_NONE || from == list_first) {
        list_first = from;
      } else {
        v->sect_tbl[list_last].next = u16(from);
      }
      list_last = to;
    };
    if (list_first != SECT_NONE) link_run(list_first, list_last);
    for (u32 i = 1; i < num_order; i++) {
      const u32 b = order[i];
      if (fresh[b]) {
        for (u32 x = first_of(v, b); x <= last_of(v, b); x++) {
          if (v->sect_tbl[x].prev == SECT_FREE || v->sect_tbl[x].prev == SECT_DIRTY) set_dirty(v, x);
        }
      } else {
        link_run(first_of(v, b), last_of(v, b));
      }
    }
    v->free_sect = list_first;
    v->last_free_sect = list_last;
    v->free_sects = 0;
    for (u32 x = list_first; x != SECT_NONE && x < v->num_sects;) {
      v->free_sects++;
      x = v->sect_tbl[x].next == SECT_END ? SECT_NONE : v->sect_tbl[x].next;
    }
  } else if (rc == 0) {
    v->free_sects = counted;
    if (v->free_sect != SECT_NONE) v->sect_tbl[v->last_free_sect].next = SECT_END;
  }
  // 5./6. Room for the mount to go on.
  if (rc == 0) {
    if (v->free_sects < recorded) {
      FlashCheckDelLinks(v);
      for (u32 b = 0; b < v->num_blocks && FlashRecNeeded(v) && rc == 0; b++) {
        bool freed;
        rc = free_block(v, b, &freed, fresh);
      }
      if (rc == 0) {
        count_ctrl_size(v, 0, 0);
        FlashChooseEraseSet(v, 1);
        if (recycle_not_possible(v)) FlashChooseEraseSet(v, 0);
      }
    } else {
      count_ctrl_size(v, 0, 0);
      FlashChooseEraseSet(v, 1);
      validate_erase_set(v);
      bool left_set = false;
      for (u32 b = 0; b < v->num_blocks && recycle_not_possible(v) && rc == 0; b++) {
        bool freed = false;
        rc = free_block(v, b, &freed, fresh);
        left_set = left_set || freed;
      }
      if (rc == 0 && left_set) readjust_set(v);
      FlashCheckDelLinks(v);
    }
  }
  freeAL(order_seen);
  freeAL(order);
  freeAL(fresh);
  if (*changed) v->flags &= ~VF_CTRL_UPTODATE;
  return rc;
}

// ---- sync ----------------------------------------------------------------------------------------------
int FlashSync(FFS* v, int write) {
  const int rec = FlashRecChck(v, 0);
  if (rec < 0) return -1;
  if (rec == 0 && (v->flags & VF_CTRL_UPTODATE) != 0) return 0;
  if (!write) {
    v->flags |= VF_CTRL_PENDING;
    count_ctrl_size(v, 0, 0);
    return 0;
  }
  if (rec == 1 && FlushSectors(&v->cache) < 0) return -1;
  if (FlashWrCtrl(v, 1) != 0) return -1;
  if ((v->flags & VF_NO_RECYCLE) == 0 && FlashRecNeeded(v)) {
    validate_erase_set(v);
    if (FlashRecycle(v, 0) != 0) return -1;
  }
  return 0;
}

// ---- mount ---------------------------------------------------------------------------------------------
static intptr_t do_mount(const char* name, int semi) {
  FFS* v = FfsVols;
  FFS* found = nullptr;
  if (v != nullptr) {
    do {
      if ((v->flags & VF_BUSY) == 0 && !is_mounted(v) && (name == nullptr || std::strcmp(v->sys.name, name) == 0)) {
        found = v;
        break;
      }
      v = v->next;
    } while (v != FfsVols);
  }
  if (found == nullptr) return 0;
  v = found;
  lock_volume(v);
  NOR_ASSERT(v->sect_tbl == nullptr);
  if (assign_volume_mem(v) != 0) {
    unlock_volume(v);
    return -1;
  }
  v->opendirs = v->ctrl_size = v->ctrl_sects = v->sync_dsbl_cnt = 0;
  v->set_blocks = 1;
  v->frst_ctrl_sect = v->last_ctrl_sect = SECT_NONE;
  v->free_ctrl_sect = SECT_NONE;
  v->comm_ptr = nullptr;
  v->fopen_curr = 0;
  v->consec_recycles = 0;
  v->flags = (v->flags & VF_SYNC_DEFAULT) != 0 ? v->flags | VF_SYNC : v->flags & ~VF_SYNC;
  v->flags &= ~(VF_IO_ERROR | VF_CTRL_PENDING | VF_NO_RECYCLE | VF_CTRL_UPTODATE);
  v->flags |= VF_ORDERED | VF_CTRL_UPTODATE;  // up to date until the check finds otherwise
  FfsReserveVol(v);
  v->flags |= VF_BUSY;
  intptr_t result = reinterpret_cast<intptr_t>(&v->sys);
  if (FlashRdCtrl(v, semi) != 0 || set_root_name(v) != 0) {
    const int error = GetErrno();
    release_volume_mem(v);
    SetErrno(error);
    result = -1;
  }
  v->flags &= ~VF_BUSY;
  unlock_volume(v);
  if (FfsReleaseVol(v)) return 0;
  return result;
}

// ---- format --------------------------------------------------------------------------------------------
// A volume that has no valid snapshot: empty tables in RAM.
static int init_volume(FFS* v) {
  FFSEnts* t = static_cast<FFSEnts*>(callocAL(1, sizeof(FFSEnts)));
  if (t == nullptr) return fail_errno(FS_ENOSPC);
  v->files_tbl = t;
  v->total_ent = ENTS_PER_TBL;
  v->free_ent = ENTS_PER_TBL - 2;
  t->free = ENTS_PER_TBL - 2;
  FFSEnt* root = &t->tbl[0];
  FFSEnt* comm = &t->tbl[1];
  root->type = FT_DIR;
  root->entry.dir.comm = comm;
  comm->type = FT_COMM;
  FCOM_T& c = comm->entry.comm;
  c.addr = comm;
  c.mode = 7;
  c.links = 1;
  c.frst_sect = c.last_sect = NO_SECT16;
  c.one_past_last.sector = NO_SECT16;
  c.mod_time = c.ac_time = timeAL(nullptr);
  u32 user, group;
  FsGetId(&user, &group);
  c.user_id = u16(user);
  c.group_id = u16(group);
  v->seq_num = 0;
  v->fileno_gen = 1;
  v->tbls_size = 57;
  return set_root_name(v);
}

// Every sector free and linked in block order; every written block erased.
static int FsNorUnformatToFormat(FFS* v) {
  for (u32 s = 0; s < v->num_sects; s++) {
    v->sect_tbl[s].prev = SECT_FREE;
    v->sect_tbl[s].next = s + 1 == v->num_sects ? SECT_END : u16(s + 1);
  }
  v->free_sects = v->num_sects;
  for (u32 b = 0; b < v->num_blocks; b++) v->blocks[b].ctrl_block = 0;
  int rc = 0;
  for (u32 b = 0; b < v->num_blocks && rc == 0; b++) {
    for (u32 s = first_of(v, b); s <= last_of(v, b); s++) {
      int empty;
      if (FsNorEmptySect(v, s, &empty) != 0) return -1;
      if (!empty) {
        rc = FsNorMlcEraseBlock(v, b);
        break;
      }
    }
  }
  return rc;
}

// Erases every block that is neither control nor bad and holds a written sector.
static int FlashClean(FFS* v) {
  for (u32 b = 0; b < v->num_blocks; b++) {
    if (v->blocks[b].ctrl_block || v->blocks[b].bad_block) continue;
    for (u32 s = first_of(v, b); s <= last_of(v, b); s++) {
      int empty;
      if (FsNorEmptySect(v, s, &empty) != 0) return -1;
      if (!empty) {
        if (FsNorMlcEraseBlock(v, b) != 0) return -1;
        break;
      }
    }
  }
  return 0;
}

// Files, directories and the cache of a mounted volume go; a snapshot of the empty volume
// is written before any block is erased, so a cut leaves the old or the empty volume.
static int prepare_mounted_for_format(FFS* v) {
  for (int i = 0; i < FS_NUM_FILES; i++) {
    FILE_FFS* f = &Files[i];
    if (!fcb_on_volume(f, v)) continue;
    f->ioctl = nullptr;  // later calls on it fail with EBADF
    f->cached = nullptr;
    f->handle = nullptr;
    f->read = nullptr;
    f->write = nullptr;
    FfsReleaseVol(v);
  }
  v->fopen_curr = 0;
  v->opendirs = 0;
  FsResetCWD(v, nullptr, nullptr);
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      FFSEnt* e = &t->tbl[i];
      if (t == v->files_tbl && i < 2) continue;
      if (e->type != FT_FREE) free_entry(v, e);
    }
  }
  FFSEnt* root = root_dir(v);
  root->entry.dir.first = nullptr;
  root->entry.dir.dir = nullptr;
  root->entry.dir.cwds = 0;
  v->tbls_size = 57 + u32(std::strlen(root->entry.dir.name));
  ReinitCache(&v->cache, v->pages_per_sect * v->page_size);
  // Every file sector goes; the free list is emptied too, so that the empty snapshot names
  // no sector a cut erase could spoil. One whole free block stays for control writing.
  for (u32 s = 0; s < v->num_sects; s++) {
    if (v->sect_tbl[s].prev < SECT_UNUSABLE && !v->blocks[block_of(v, s)].ctrl_block) set_dirty(v, s);
  }
  for (u32 b = 0; b < v->num_blocks; b++) v->blocks[b].used_sects = 0;
  v->used_sects = 0;
  count_ctrl_size(v, 0, 0);
  const u32 left = v->free_ctrl_sect != SECT_NONE ? v->block_sects - v->free_ctrl_sect % v->block_sects : 0;
  if (left < v->ctrl_sects) {
    // A block from the head of the free list, as every control write takes one: the mount
    // looks for sectors written after the last snapshot only near the head.
    const u32 ctrl = choose_free_block(v);
    if (ctrl == SECT_NONE) return fail_errno(FS_ENOSPC);
    v->free_ctrl_sect = ctrl;
    v->blocks[block_of(v, ctrl)].ctrl_block = 1;
  }
  for (u32 s = 0; s < v->num_sects; s++) {
    if (v->sect_tbl[s].prev == SECT_FREE) set_dirty(v, s);
  }
  v->free_sect = v->last_free_sect = SECT_NONE;
  v->free_sects = 0;
  for (u32 i = 0; i < v->max_set_blocks; i++) v->erase_set[i] = SECT_NONE;
  v->set_blocks = 1;
  if (FlashWrCtrl(v, 0) != 0) return -1;
  return FlashClean(v);
}

// The free list: the good non-control blocks, least worn first (ties: lowest number).
static void set_first_free(FFS* v) {
  v->free_sect = v->last_free_sect = SECT_NONE;
  v->free_sects = 0;
  u8* taken = static_cast<u8*>(callocAL(v->num_blocks, 1));
  for (;;) {
    u32 best = SECT_NONE;
    for (u32 b = 0; b < v->num_blocks; b++) {
      if (v->blocks[b].bad_block || v->blocks[b].ctrl_block || (taken != nullptr && taken[b])) continue;
      if (best == SECT_NONE || v->blocks[b].wear_count < v->blocks[best].wear_count) best = b;
    }
    if (best == SECT_NONE) break;
    if (taken != nullptr) taken[best] = 1;
    for (u32 s = first_of(v, best); s <= last_of(v, best); s++) {
      v->sect_tbl[s].prev = SECT_FREE;
      v->sect_tbl[s].next = s == last_of(v, best) ? SECT_END : u16(s + 1);
    }
    if (v->free_sect == SECT_NONE) {
      v->free_sect = first_of(v, best);
    } else {
      v->sect_tbl[v->last_free_sect].next = u16(first_of(v, best));
    }
    v->last_free_sect = last_of(v, best);
    v->free_sects += v->block_sects;
    v->blocks[best].used_sects = 0;
    if (taken == nullptr) break;
  }
  freeAL(taken);
  v->used_sects = 0;
}

static int format_volume(FFS* v) {
  bool temp_mount = false;
  if (!is_mounted(v)) {
    if (assign_volume_mem(v) != 0) return -1;
    temp_mount = true;
    v->flags |= VF_BUSY;
    v->frst_ctrl_sect = v->last_ctrl_sect = v->free_ctrl_sect = SECT_NONE;
    v->ctrl_size = v->ctrl_sects = 0;
    v->set_blocks = 1;
    if (FlashRdCtrl(v, 1) == 0 && set_root_name(v) == 0) {
      if (prepare_mounted_for_format(v) != 0) {
        release_volume_mem(v);
        v->flags &= ~VF_BUSY;
        return -1;
      }
    } else {
      // No usable snapshot: start from empty tables and an erased volume.
      release_volume_mem(v);
      if (assign_volume_mem(v) != 0) {
        v->flags &= ~VF_BUSY;
        return -1;
      }
      v->frst_ctrl_sect = v->last_ctrl_sect = v->free_ctrl_sect = SECT_NONE;
      v->ctrl_size = v->ctrl_sects = 0;
      for (u32 b = 0; b < v->num_blocks; b++) v->blocks[b] = FFSBlock{};
      v->high_wear = 0;
      v->flags &= ~VF_IO_ERROR;
      if (init_volume(v) != 0 || FsNorUnformatToFormat(v) != 0) {
        release_volume_mem(v);
        v->flags &= ~VF_BUSY;
        return -1;
      }
    }
  } else if (prepare_mounted_for_format(v) != 0) {
    return -1;
  }
  // Control blocks of the empty snapshot stay out of the free list until a newer snapshot
  // is on flash; then they are erased and join it.
  int rc = 0;
  set_first_free(v);
  v->set_blocks = 1;
  for (u32 i = 0; i < v->max_set_blocks; i++) v->erase_set[i] = SECT_NONE;
  if (v->files_tbl != nullptr) v->files_tbl->tbl[1].entry.comm.one_past_last.offset = 0;
  count_ctrl_size(v, 0, 0);
  FlashChooseEraseSet(v, 1);
  v->flags &= ~VF_CTRL_UPTODATE;
  rc = FlashWrCtrl(v, 0);
  for (u32 b = 0; b < v->num_blocks && rc == 0; b++) {
    if (v->blocks[b].ctrl_block || v->blocks[b].bad_block) continue;
    bool dirty = false;
    for (u32 s = first_of(v, b); s <= last_of(v, b); s++) dirty = dirty || v->sect_tbl[s].prev == SECT_DIRTY;
    bool in_set = false;
    for (u32 i = 0; i < v->set_blocks; i++) in_set = in_set || v->erase_set[i] == b;
    if (!dirty || in_set) continue;
    rc = FsNorMlcEraseBlock(v, b);
    if (rc == 0) {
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
      v->flags &= ~VF_CTRL_UPTODATE;
    }
  }
  if (temp_mount) {
    release_volume_mem(v);
    v->flags &= ~VF_BUSY;
  }
  return rc == 0 ? 1 : -1;
}

static intptr_t do_format(const char* name) {
  FFS* v = find_vol(name);
  if (v == nullptr || (v->flags & VF_BUSY) != 0) return 0;
  if ((v->flags & VF_READ_ONLY) != 0) return fail_errno(FS_EROFS);
  lock_volume(v);
  FfsReserveVol(v);
  const int rc = format_volume(v);
  unlock_volume(v);
  FfsReleaseVol(v);
  return rc;
}

static intptr_t do_unformat(const char* name) {
  FFS* v = find_vol(name);
  if (v == nullptr || (v->flags & VF_BUSY) != 0) return 0;
  if ((v->flags & VF_READ_ONLY) != 0) return fail_errno(FS_EROFS);
  lock_volume(v);
  const bool mounted = is_mounted(v);
  bool temp = false;
  if (!mounted) {
    if (assign_volume_mem(v) != 0) {
      unlock_volume(v);
      return -1;
    }
    temp = true;
  }
  int rc = 0;
  for (u32 b = 0; b < v->num_blocks && rc == 0; b++) {
    if (!v->blocks[b].bad_block) rc = FsNorMlcEraseBlock(v, b);
  }
  if (temp) release_volume_mem(v);
  unlock_volume(v);
  if (mounted) {
    for (FileSys* fs = MountedList.head; fs != nullptr; fs = fs->next) {
      if (fs == &v->sys) {
        FsDelMount(fs);
        break;
      }
    }
    do_unmount(v, 0, 1);
  }
  return rc == 0 ? 1 : -1;
}

static intptr_t do_sync_all() {
  intptr_t result = 0;
  FFS* v = FfsVols;
  if (v == nullptr) return 0;
  do {
    if ((v->flags & VF_BUSY) == 0 && is_mounted(v) && (v->flags & (VF_IO_ERROR | VF_READ_ONLY)) == 0) {
      lock_volume(v);
      const bool synced = (v->flags & VF_CTRL_UPTODATE) != 0 || FlashSync(v, 1) == 0;
      // The sync returns once the volume's writes are on flash, even where the driver
      // queues them.
      if (!synced || FsNorDrain(v) != 0) result = -1;
      unlock_volume(v);
    }
    v = v->next;
  } while (v != FfsVols);
  return result;
}

intptr_t FfsModule(int command, ...) {
  va_list ap;
  va_start(ap, command);
  intptr_t r = 0;
  switch (command) {
    case kInitMod:
      FfsVols = nullptr;
      FfsNumVols = 0;
      Flash = nullptr;
      ffs_module_reset_sem_counter();
      FfsSem = semCreate("FFS_SEM", 1, 0);
      r = FfsSem == 0 ? -1 : 0;
      break;
    case kFormat:
      r = do_format(va_arg(ap, const char*));
      break;
    case kUnformat:
      r = do_unformat(va_arg(ap, const char*));
      break;
    case kMount:
      // The file layer passes the name only: a full mount, without the lock flag.
      r = do_mount(va_arg(ap, const char*), 0);
      break;
    case kSync:
      r = do_sync_all();
      break;
    case kVolName: {
      const char* name = va_arg(ap, const char*);
      if (name != nullptr && find_vol(name) != nullptr) r = fail_errno(FS_EEXIST);
      break;
    }
    default:
      break;
  }
  va_end(ap);
  return r;
}

// ---- removal ---------------------------------------------------------------------------------------------
int FfsDelVol(const char* name) {
  semPend(FileSysSem, TFFSAL_WAIT_FOREVER);
  FFS* v = find_vol(name);
  if (v == nullptr) {
    semPost(FileSysSem);
    return fail_errno(FS_ENOENT);
  }
  for (FileSys* fs = MountedList.head; fs != nullptr;) {
    FileSys* next = fs->next;
    if (fs == &v->sys) {
      FsDelMount(fs);
      if (do_unmount(v, 1, 1) != 0) {
        semPost(FileSysSem);
        return -1;
      }
    }
    fs = next;
  }
  lock_volume(v);
  NOR_ASSERT((v->flags & VF_BUSY) == 0);
  if (is_mounted(v)) do_unmount(v, 0, 0);
  if (v->next == v) {
    FfsVols = nullptr;
  } else {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (FfsVols == v) FfsVols = v->next;
  }
  FfsNumVols--;
  unlock_volume(v);
  FfsReleaseVol(v);
  semPost(FileSysSem);
  return 0;
}

}  // namespace tffs
