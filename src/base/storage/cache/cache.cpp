// The sector cache (see storage/cache.h).
//
// Users: the NOR flash file system (one cache per mounted volume, pool = open files + 1
// entries) and the FAT module. Load: every sector a file system reads or writes goes
// through GetSector; hits are the common case, a miss evicts the LRU head.
//
// Invariants (checked where they are cheap, AssertError("cache.c") otherwise):
// * an entry is on the LRU list exactly when pin_cnt is 0;
// * an entry with a sector number is in the bucket hash() chooses;
// * the ordered dirty list is sorted by ascending sect_num and holds only kind-1 entries.
#include "storage/cache.h"

#include "storage/fs_errno.h"
#include "storage/tffsal.h"

namespace tffs {
namespace {

void cache_assert(bool ok, int line) {
  if (!ok) AssertError(line, "cache.c");
}
#define CACHE_CHECK(cond) cache_assert((cond), __LINE__)

u32 hash(const Cache* c, u32 sector) { return (sector * 19823u + 321043u) % c->pool_size; }

bool on_lru(const Cache* c, const CacheEntry* e) {
  return e->prev_lru != nullptr || c->lru_head == e;
}

void remove_from_replacer(Cache* c, CacheEntry* e) {
  if (!on_lru(c, e)) return;
  if (e->prev_lru != nullptr) {
    e->prev_lru->next_lru = e->next_lru;
  } else {
    c->lru_head = e->next_lru;
  }
  if (e->next_lru != nullptr) {
    e->next_lru->prev_lru = e->prev_lru;
  } else {
    c->lru_tail = e->prev_lru;
  }
  e->next_lru = nullptr;
  e->prev_lru = nullptr;
}

void put_into_tail(Cache* c, CacheEntry* e) {
  remove_from_replacer(c, e);
  e->prev_lru = c->lru_tail;
  e->next_lru = nullptr;
  if (c->lru_tail != nullptr) {
    c->lru_tail->next_lru = e;
  } else {
    c->lru_head = e;
  }
  c->lru_tail = e;
}

// A write failed: the entry stays cached, as the next victim but one (the LRU tail),
// unless someone holds it.
void failed_to_tail(Cache* c, CacheEntry* e) {
  if (e->pin_cnt == 0) put_into_tail(c, e);
}

void hash_remove(CacheEntry* e) {
  if (e->hash_loc == nullptr) return;
  if (e->prev_hash != nullptr) {
    e->prev_hash->next_hash = e->next_hash;
  } else {
    *e->hash_loc = e->next_hash;
  }
  if (e->next_hash != nullptr) e->next_hash->prev_hash = e->prev_hash;
  e->next_hash = nullptr;
  e->prev_hash = nullptr;
  e->hash_loc = nullptr;
}

void hash_insert(Cache* c, CacheEntry* e) {
  CacheEntry** bucket = &c->hash_tbl[hash(c, e->sect_num)];
  e->prev_hash = nullptr;
  e->next_hash = *bucket;
  if (*bucket != nullptr) (*bucket)->prev_hash = e;
  *bucket = e;
  e->hash_loc = bucket;
}

bool on_dirty_list(const Cache* c, const CacheEntry* e) {
  return e->prev_dirty_new != nullptr || c->dirty_new_head == e;
}

// Writes `start` .. `stop` of the ordered list; see the header comment on kind 1.
int write_remove_dirty_list(Cache* c, CacheEntry* start, CacheEntry* stop, int update) {
  int result = 0;
  CacheEntry* e = start;
  while (e != nullptr) {
    CACHE_CHECK(e->dirty == CACHE_DIRTY_INPLACE);
    CacheEntry* successor = e->next_dirty_new;
    if (c->write(e, e == stop ? update : 1) != 0) {
      failed_to_tail(c, e);
      result = -1;
    }
    if (e->next_dirty_new == successor && on_dirty_list(c, e)) {
      RemoveFromDirtyList(c, e);
      e->dirty = 0;
      if (e == stop) break;
      CACHE_CHECK(successor != nullptr && successor->sect_num >= e->sect_num);
      e = successor;
    } else {
      // The writer changed the list (it flushed or relocated): start again from the head.
      CACHE_CHECK(e->dirty != CACHE_DIRTY_INPLACE || !on_dirty_list(c, e));
      e = c->dirty_new_head;
      stop = c->dirty_new_tail;
      if (e == nullptr) CACHE_CHECK(c->dirty_new_tail == nullptr);
    }
  }
  return result;
}

// Writing a kind-1 sector first writes the kind-1 sectors of its block with lower numbers.
int ordered_write(Cache* c, CacheEntry* e, int update) {
  const u32 block = e->sect_num / c->block_sects;
  CacheEntry* start = e;
  while (start->prev_dirty_new != nullptr && start->prev_dirty_new->sect_num / c->block_sects == block) {
    start = start->prev_dirty_new;
  }
  return write_remove_dirty_list(c, start, e, update);
}

void forget(Cache* c, CacheEntry* e) {
  if (e->pin_cnt != 0) put_into_tail(c, e);
  if (e->dirty == CACHE_DIRTY_INPLACE && c->block_sects != 0 && on_dirty_list(c, e)) {
    RemoveFromDirtyList(c, e);
  }
  e->sect_num = CACHE_NO_SECTOR;
  e->dirty = 0;
  e->pin_cnt = 0;
  hash_remove(e);
}

}  // namespace

void* InitCache(Cache* c, u32 pool_size, MedWFunc writef, MedRFunc readf, u32 sect_sz,
                u32 temp_sects, u32 alignment, u32 block_sects) {
  c->write = writef;
  c->read = readf;
  c->pool_size = pool_size;
  c->pool = static_cast<CacheEntry*>(callocAL(pool_size, sizeof(CacheEntry)));
  c->hash_tbl = static_cast<CacheEntry**>(callocAL(pool_size, sizeof(CacheEntry*)));
  if (alignment == 0) alignment = 1;
  const u32 units = ((pool_size + temp_sects) * sect_sz + alignment - 1) / alignment;
  u8* block = static_cast<u8*>(callocAL(units, alignment));
  if (c->pool == nullptr || c->hash_tbl == nullptr || block == nullptr) {
    freeAL(c->pool);
    freeAL(c->hash_tbl);
    freeAL(block);
    c->pool = nullptr;
    c->hash_tbl = nullptr;
    return nullptr;
  }
  c->pool[0].sector = block;
  ReinitCache(c, sect_sz);
  c->block_sects = block_sects;
  return block;
}

void ReinitCache(Cache* c, u32 sect_sz) {
  u8* base = c->pool[0].sector;
  for (u32 i = 0; i < c->pool_size; i++) {
    CacheEntry* e = &c->pool[i];
    e->sector = base + size_t(i) * sect_sz;
    e->sect_num = CACHE_NO_SECTOR;
    e->dirty = 0;
    e->pin_cnt = 0;
    e->file_ptr = nullptr;
    e->next_hash = e->prev_hash = nullptr;
    e->hash_loc = nullptr;
    e->next_dirty_new = e->prev_dirty_new = nullptr;
    e->prev_lru = i == 0 ? nullptr : &c->pool[i - 1];
    e->next_lru = i + 1 == c->pool_size ? nullptr : &c->pool[i + 1];
    c->hash_tbl[i] = nullptr;
  }
  c->lru_head = &c->pool[0];
  c->lru_tail = &c->pool[c->pool_size - 1];
  c->flags &= ~(CACHE_HAS_MOVE | CACHE_HAS_INPLACE);
  c->sector_number = CACHE_NO_SECTOR;
  c->dirty_new_head = c->dirty_new_tail = nullptr;
}

int DestroyCache(Cache* c) {
  if (c->pool != nullptr) freeAL(c->pool[0].sector);
  freeAL(c->pool);
  freeAL(c->hash_tbl);
  c->pool = nullptr;
  c->hash_tbl = nullptr;
  c->lru_head = c->lru_tail = nullptr;
  c->dirty_new_head = c->dirty_new_tail = nullptr;
  return 0;
}

int GetSector(Cache* c, u32 sector_number, int skip_read, void* file_ptr, CacheEntry** entry_ptr) {
  c->sector_number = sector_number;
  for (CacheEntry* e = c->hash_tbl[hash(c, sector_number)]; e != nullptr; e = e->next_hash) {
    if (e->sect_num == sector_number) {
      if (e->pin_cnt++ == 0) remove_from_replacer(c, e);
      c->sector_number = CACHE_NO_SECTOR;
      *entry_ptr = e;
      return CACHE_OK;
    }
  }
  CacheEntry* victim = c->lru_head;
  CACHE_CHECK(victim != nullptr);  // callers never pin every entry at once
  if (victim == nullptr) {
    c->sector_number = CACHE_NO_SECTOR;
    *entry_ptr = nullptr;
    return CACHE_READ_FAILED;
  }
  remove_from_replacer(c, victim);
  if (victim->dirty != 0) {
    if (c->block_sects != 0 && victim->dirty == CACHE_DIRTY_INPLACE) {
      if (ordered_write(c, victim, 0) != 0) {
        c->sector_number = CACHE_NO_SECTOR;
        *entry_ptr = nullptr;
        return CACHE_WRITE_FAILED;
      }
    } else if (c->write(victim, 0) != 0) {
      victim->dirty = 0;
      put_into_tail(c, victim);
      c->sector_number = CACHE_NO_SECTOR;
      *entry_ptr = nullptr;
      return CACHE_WRITE_FAILED;
    }
    victim->dirty = 0;
  }
  hash_remove(victim);
  int result = CACHE_OK;
  // The writer may have renumbered the sector under fetch (RemoveFromCache with a new number).
  sector_number = c->sector_number;
  if (!skip_read && c->read(victim->sector, sector_number) != 0) {
    SetErrno(FS_EIO);
    result = CACHE_READ_FAILED;
  }
  victim->sect_num = sector_number;
  victim->dirty = 0;
  victim->pin_cnt = 1;
  victim->file_ptr = file_ptr;
  hash_insert(c, victim);
  c->sector_number = CACHE_NO_SECTOR;
  *entry_ptr = victim;
  return result;
}

int FreeSector(Cache* c, CacheEntry** ep) {
  CacheEntry* e = *ep;
  CACHE_CHECK(e != nullptr && e->pin_cnt != 0);
  if (e != nullptr && e->pin_cnt != 0 && --e->pin_cnt == 0) put_into_tail(c, e);
  *ep = nullptr;
  return 0;
}

CacheEntry* InCache(Cache* c, u32 sector) {
  for (CacheEntry* e = c->hash_tbl[hash(c, sector)]; e != nullptr; e = e->next_hash) {
    if (e->sect_num == sector) return e;
  }
  return nullptr;
}

void AddToDirtyList(Cache* c, CacheEntry* entry) {
  CACHE_CHECK(!on_dirty_list(c, entry));
  CACHE_CHECK((c->dirty_new_head == nullptr) == (c->dirty_new_tail == nullptr));
  CacheEntry* at = c->dirty_new_head;
  while (at != nullptr && at->sect_num <= entry->sect_num) at = at->next_dirty_new;
  entry->next_dirty_new = at;
  if (at == nullptr) {
    entry->prev_dirty_new = c->dirty_new_tail;
    if (c->dirty_new_tail != nullptr) {
      c->dirty_new_tail->next_dirty_new = entry;
    } else {
      c->dirty_new_head = entry;
    }
    c->dirty_new_tail = entry;
  } else {
    entry->prev_dirty_new = at->prev_dirty_new;
    if (at->prev_dirty_new != nullptr) {
      at->prev_dirty_new->next_dirty_new = entry;
    } else {
      c->dirty_new_head = entry;
    }
    at->prev_dirty_new = entry;
  }
}

void RemoveFromDirtyList(Cache* c, CacheEntry* entry) {
  if (entry->prev_dirty_new != nullptr) {
    entry->prev_dirty_new->next_dirty_new = entry->next_dirty_new;
  } else if (c->dirty_new_head == entry) {
    c->dirty_new_head = entry->next_dirty_new;
  }
  if (entry->next_dirty_new != nullptr) {
    entry->next_dirty_new->prev_dirty_new = entry->prev_dirty_new;
  } else if (c->dirty_new_tail == entry) {
    c->dirty_new_tail = entry->prev_dirty_new;
  }
  entry->next_dirty_new = entry->prev_dirty_new = nullptr;
}

int FlushDirtyList(Cache* c, u32 block) {
  if (c->block_sects == 0) return 0;
  int result = 0;
  CacheEntry* e = c->dirty_new_head;
  while (e != nullptr) {
    CACHE_CHECK(e->dirty == CACHE_DIRTY_INPLACE);
    CacheEntry* successor = e->next_dirty_new;
    if (e->sect_num / c->block_sects != block) {
      e = successor;
      continue;
    }
    if (c->write(e, 1) != 0) {
      failed_to_tail(c, e);
      result = -1;
    }
    if (e->next_dirty_new != successor || !on_dirty_list(c, e)) break;
    RemoveFromDirtyList(c, e);
    e->dirty = 0;
    e = successor;
  }
  return result;
}

int FlushSectors(Cache* c) {
  if ((c->flags & (CACHE_HAS_MOVE | CACHE_HAS_INPLACE)) == 0) return 0;
  int result = 0;
  if (c->block_sects != 0 && c->dirty_new_head != nullptr) {
    if (write_remove_dirty_list(c, c->dirty_new_head, c->dirty_new_tail, 1) != 0) result = -1;
  }
  bool wrote = false;
  for (u32 i = 0; i < c->pool_size; i++) {
    CacheEntry* e = &c->pool[i];
    if (e->dirty == 0) continue;
    if (e->dirty == CACHE_DIRTY_INPLACE && on_dirty_list(c, e)) RemoveFromDirtyList(c, e);
    if (c->write(e, 1) != 0) result = -1;
    e->dirty = 0;
    wrote = true;
  }
  c->flags &= ~(CACHE_HAS_MOVE | CACHE_HAS_INPLACE);
  if (result != 0) return -1;
  return wrote ? 1 : 0;
}

int FlushFileSectors(Cache* c, void* file_ptr) {
  if ((c->flags & (CACHE_HAS_MOVE | CACHE_HAS_INPLACE)) == 0) return 0;
  c->flags &= ~(CACHE_HAS_MOVE | CACHE_HAS_INPLACE);
  int result = 0;
  for (u32 i = 0; i < c->pool_size; i++) {
    CacheEntry* e = &c->pool[i];
    if (e->dirty == 0) continue;
    if (e->file_ptr != file_ptr) {
      c->flags |= e->dirty == CACHE_DIRTY_INPLACE ? CACHE_HAS_INPLACE : CACHE_HAS_MOVE;
      continue;
    }
    if (e->dirty == CACHE_DIRTY_INPLACE && c->block_sects != 0 && on_dirty_list(c, e)) {
      if (ordered_write(c, e, 1) != 0) result = -1;
    } else if (c->write(e, 1) != 0) {
      result = -1;
    }
    e->dirty = 0;
  }
  return result;
}

int MarkHeadClean(Cache* c) {
  CacheEntry* head = c->lru_head;
  if (head == nullptr || head->dirty != CACHE_DIRTY_MOVE) return 0;
  if (c->write(head, 0) != 0) {
    put_into_tail(c, head);
    return -1;
  }
  head->dirty = 0;
  return 0;
}

void RemoveFromCache(Cache* c, u32 sector_number, u32 new_sector) {
  if (new_sector != CACHE_NO_SECTOR && sector_number == c->sector_number) {
    c->sector_number = new_sector;
    return;
  }
  CacheEntry* e = InCache(c, sector_number);
  if (e != nullptr) forget(c, e);
}

void UpdateCache(Cache* c, CacheEntry* entry, u32 new_sector) {
  const bool ordered = entry->dirty == CACHE_DIRTY_INPLACE && c->block_sects != 0;
  if (ordered && on_dirty_list(c, entry)) RemoveFromDirtyList(c, entry);
  hash_remove(entry);
  entry->sect_num = new_sector;
  hash_insert(c, entry);
  if (ordered) AddToDirtyList(c, entry);
}

int UpdateCacheSectNum(Cache* c, u32 old_sector, u32 new_sector) {
  if (old_sector == c->sector_number) c->sector_number = new_sector;
  CacheEntry* e = InCache(c, old_sector);
  if (e == nullptr) return 0;
  UpdateCache(c, e, new_sector);
  if (e->dirty != CACHE_DIRTY_INPLACE) return 0;
  if (c->block_sects != 0 && on_dirty_list(c, e)) RemoveFromDirtyList(c, e);
  e->dirty = CACHE_DIRTY_MOVE;
  c->flags |= CACHE_HAS_MOVE;
  return 1;
}

void UpdateFilePtrs(Cache* c, void* old_fptr, void* new_fptr) {
  for (u32 i = 0; i < c->pool_size; i++) {
    if (c->pool[i].file_ptr == old_fptr) c->pool[i].file_ptr = new_fptr;
  }
}

}  // namespace tffs
