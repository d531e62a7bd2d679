// The sector cache: recently used sectors of a storage medium kept in RAM for the file
// systems (the NOR flash file system keeps one per volume, the FAT module three).
//
// The cache knows nothing of the medium: its owner supplies a writer and a reader. It is a
// fixed pool of entries allocated once, a hash table for lookup, an LRU list of unpinned
// entries (the head is the next victim), pin counts so that an entry in use is never
// evicted, and two kinds of dirtiness:
//   kind 1  the sector is still erased on the medium and will be programmed in place;
//           with block_sects != 0 such entries sit on an ordered dirty list, sorted by
//           sector number, so that one erase block is always written in ascending order;
//   kind 2  the sector is written back by itself (the NOR writer moves it to a new place).
// Not thread-safe: every call is made under the owner's volume lock. The writer may call
// back into the same cache (flush a block, renumber an entry); the list walks re-check
// their links after each write.
#pragma once

#include "base/types.h"

namespace tffs {

struct CacheEntry {
  CacheEntry* next_lru;
  CacheEntry* prev_lru;
  CacheEntry* next_hash;
  CacheEntry* prev_hash;
  CacheEntry** hash_loc;        // the bucket head holding the entry; null when in none
  CacheEntry* next_dirty_new;   // ordered dirty list (kind 1 only)
  CacheEntry* prev_dirty_new;
  u8* sector;                   // the entry's one-sector buffer
  void* file_ptr;               // the owner's file object that last fetched the sector
  u32 sect_num;                 // sector held; CACHE_NO_SECTOR when empty
  u16 pin_cnt;                  // outstanding GetSector holds
  u16 dirty;                    // 0 clean, CACHE_DIRTY_INPLACE (1), CACHE_DIRTY_MOVE (2)
};

// The writer: (entry, update) -> 0 on success. The reader: (buffer, sector) -> 0 on success.
typedef int (*MedWFunc)(CacheEntry* entry, int update);
typedef int (*MedRFunc)(void* buffer, u32 sector);

struct Cache {
  CacheEntry* pool;
  CacheEntry** hash_tbl;
  CacheEntry* lru_head;         // next victim
  CacheEntry* lru_tail;         // most recently released
  CacheEntry* dirty_new_head;   // ordered dirty list (block_sects != 0)
  CacheEntry* dirty_new_tail;
  u32 pool_size;
  u32 sector_number;            // the sector GetSector is fetching; CACHE_NO_SECTOR when none
  MedWFunc write;
  MedRFunc read;
  u32 block_sects;              // sectors per erase block; 0: no ordered dirty list
  u32 flags;                    // CACHE_HAS_MOVE | CACHE_HAS_INPLACE, set by the owner
};

constexpr u32 CACHE_NO_SECTOR = 0xFFFFFFFF;
constexpr u16 CACHE_DIRTY_INPLACE = 1;
constexpr u16 CACHE_DIRTY_MOVE = 2;
constexpr u32 CACHE_HAS_MOVE = 0x01;     // some entry is dirty of kind 2
constexpr u32 CACHE_HAS_INPLACE = 0x02;  // some entry is dirty of kind 1

// GetSector results
constexpr int CACHE_OK = 0;
constexpr int CACHE_WRITE_FAILED = 1;  // writing back the victim failed; no entry
constexpr int CACHE_READ_FAILED = 2;   // reading failed (errno EIO); the entry is pinned anyway

// Allocates pool, buckets and (pool_size + temp_sects) sector buffers; returns the sector
// block (the temp_sects buffers after the pool's belong to the owner), or null.
void* InitCache(Cache* c, u32 pool_size, MedWFunc writef, MedRFunc readf, u32 sect_sz,
                u32 temp_sects, u32 alignment, u32 block_sects);
void ReinitCache(Cache* c, u32 sect_sz);
int DestroyCache(Cache* c);
int GetSector(Cache* c, u32 sector_number, int skip_read, void* file_ptr, CacheEntry** entry_ptr);
int FreeSector(Cache* c, CacheEntry** ep);
CacheEntry* InCache(Cache* c, u32 sector);
void AddToDirtyList(Cache* c, CacheEntry* entry);
void RemoveFromDirtyList(Cache* c, CacheEntry* entry);
int FlushDirtyList(Cache* c, u32 block);
int FlushSectors(Cache* c);  // -1 a write failed, 1 something written by the per-entry pass, 0
int FlushFileSectors(Cache* c, void* file_ptr);
int MarkHeadClean(Cache* c);
void RemoveFromCache(Cache* c, u32 sector_number, u32 new_sector);
void UpdateCache(Cache* c, CacheEntry* entry, u32 new_sector);
int UpdateCacheSectNum(Cache* c, u32 old_sector, u32 new_sector);
void UpdateFilePtrs(Cache* c, void* old_fptr, void* new_fptr);

}  // namespace tffs
