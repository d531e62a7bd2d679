// The sector cache: pins, eviction order of the ordered dirty list, the flush calls, and a
// random run checked against a plain LRU model.
#include "storage/cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <vector>

#include "storage/tffsal.h"
#include "test/tffsal_double.h"

namespace tffs {
namespace {

constexpr u32 kSect = 16;

struct Recorder {
  std::vector<u32> written;
  std::vector<u32> read;
  Cache* cache = nullptr;
  u32 renumber_fetch_to = CACHE_NO_SECTOR;  // writer moves the sector under fetch
};
Recorder* g_rec;

int rec_write(CacheEntry* e, int) {
  g_rec->written.push_back(e->sect_num);
  if (g_rec->renumber_fetch_to != CACHE_NO_SECTOR) {
    RemoveFromCache(g_rec->cache, g_rec->cache->sector_number, g_rec->renumber_fetch_to);
  }
  return 0;
}
int rec_read(void* buffer, u32 sector) {
  g_rec->read.push_back(sector);
  std::fill_n(static_cast<u8*>(buffer), kSect, u8(sector));
  return 0;
}

class SectorCache : public ::testing::Test {
 protected:
  void SetUp() override {
    tffsal_double::reset();
    g_rec = &rec;
    rec.cache = &c;
  }
  void TearDown() override {
    DestroyCache(&c);
    EXPECT_EQ(tffsal_double::asserts(), 0);
    EXPECT_EQ(tffsal_double::live_blocks(), 0);
  }
  void init(u32 pool, u32 block_sects) {
    ASSERT_NE(InitCache(&c, pool, rec_write, rec_read, kSect, 0, 4, block_sects), nullptr);
  }
  // Fetch, mark dirty of the given kind, release.
  void dirty(u32 sector, u16 kind, void* file = nullptr) {
    CacheEntry* e = nullptr;
    ASSERT_EQ(GetSector(&c, sector, 1, file, &e), CACHE_OK);
    e->dirty = kind;
    if (kind == CACHE_DIRTY_INPLACE) {
      AddToDirtyList(&c, e);
      c.flags |= CACHE_HAS_INPLACE;
    } else {
      c.flags |= CACHE_HAS_MOVE;
    }
    FreeSector(&c, &e);
  }
  Cache c{};
  Recorder rec;
};

TEST_F(SectorCache, SecondFetchPinsTheSameEntryTwice) {
  init(4, 0);
  CacheEntry* a = nullptr;
  CacheEntry* b = nullptr;
  ASSERT_EQ(GetSector(&c, 5, 0, nullptr, &a), CACHE_OK);
  ASSERT_EQ(GetSector(&c, 5, 0, nullptr, &b), CACHE_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->pin_cnt, 2);
  FreeSector(&c, &b);
  EXPECT_EQ(a->pin_cnt, 1);
  for (CacheEntry* e = c.lru_head; e != nullptr; e = e->next_lru) EXPECT_NE(e, a) << "pinned on LRU";
  EXPECT_EQ(rec.read, std::vector<u32>{5}) << "the hit reads nothing";
  FreeSector(&c, &a);
  EXPECT_EQ(c.lru_tail, InCache(&c, 5));
}

TEST_F(SectorCache, EvictingAnOrderedSectorWritesItsBlockInAscendingOrder) {
  init(4, 8);
  dirty(21, CACHE_DIRTY_INPLACE);
  dirty(17, CACHE_DIRTY_INPLACE);
  dirty(19, CACHE_DIRTY_INPLACE);
  dirty(23, CACHE_DIRTY_INPLACE);
  CacheEntry* e = nullptr;
  ASSERT_EQ(GetSector(&c, 40, 0, nullptr, &e), CACHE_OK) << "the victim is 21, the LRU head";
  EXPECT_EQ(rec.written, (std::vector<u32>{17, 19, 21}));
  EXPECT_EQ(InCache(&c, 23)->dirty, CACHE_DIRTY_INPLACE) << "23 lies above 21 and stays dirty";
  EXPECT_EQ(c.dirty_new_head, InCache(&c, 23));
  FreeSector(&c, &e);
}

TEST_F(SectorCache, FlushSectorsTrustsTheFlagBits) {
  init(4, 0);
  CacheEntry* e = nullptr;
  GetSector(&c, 3, 0, nullptr, &e);
  e->dirty = CACHE_DIRTY_MOVE;  // the owner forgot the flag bit
  FreeSector(&c, &e);
  EXPECT_EQ(FlushSectors(&c), 0);
  EXPECT_TRUE(rec.written.empty());
  c.flags |= CACHE_HAS_MOVE;
  EXPECT_EQ(FlushSectors(&c), 1);
  EXPECT_EQ(rec.written, std::vector<u32>{3});
  EXPECT_EQ(c.flags, 0u);
}

TEST_F(SectorCache, FlushFileSectorsLeavesOtherFilesDirty) {
  init(4, 8);
  int file_a = 0, file_b = 0;
  dirty(2, CACHE_DIRTY_INPLACE, &file_a);
  dirty(9, CACHE_DIRTY_MOVE, &file_b);
  dirty(12, CACHE_DIRTY_INPLACE, &file_b);
  EXPECT_EQ(FlushFileSectors(&c, &file_a), 0);
  EXPECT_EQ(rec.written, std::vector<u32>{2});
  EXPECT_EQ(InCache(&c, 9)->dirty, CACHE_DIRTY_MOVE);
  EXPECT_EQ(InCache(&c, 12)->dirty, CACHE_DIRTY_INPLACE);
  EXPECT_EQ(c.flags, CACHE_HAS_MOVE | CACHE_HAS_INPLACE) << "file B's dirt is remembered";
}

TEST_F(SectorCache, WriterMovingTheSectorUnderFetchChangesOnlyThatNumber) {
  init(1, 0);
  dirty(4, CACHE_DIRTY_MOVE);
  rec.renumber_fetch_to = 77;
  CacheEntry* e = nullptr;
  ASSERT_EQ(GetSector(&c, 50, 0, nullptr, &e), CACHE_OK);
  EXPECT_EQ(rec.read, std::vector<u32>{77});
  EXPECT_EQ(e->sect_num, 77u);
  EXPECT_EQ(InCache(&c, 4), nullptr);
  FreeSector(&c, &e);
}

TEST_F(SectorCache, RenumberingTurnsAnInPlaceEntryIntoAMovedOne) {
  init(4, 8);
  EXPECT_EQ(UpdateCacheSectNum(&c, 99, 100), 0) << "an uncached sector changes nothing";
  dirty(10, CACHE_DIRTY_INPLACE);
  EXPECT_EQ(UpdateCacheSectNum(&c, 10, 30), 1);
  CacheEntry* e = InCache(&c, 30);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->dirty, CACHE_DIRTY_MOVE);
  EXPECT_EQ(c.dirty_new_head, nullptr);
  EXPECT_EQ(InCache(&c, 10), nullptr);
}

// A random run of fetches and releases against a plain LRU list of sector numbers.
TEST_F(SectorCache, RandomRunMatchesAPlainLruModel) {
  constexpr u32 kPool = 6;
  init(kPool, 0);
  std::mt19937 rng(12345);
  std::list<u32> model;  // cached sectors, least recently released first
  for (int step = 0; step < 5000; step++) {
    const u32 sector = rng() % 20;
    const bool hit = std::find(model.begin(), model.end(), sector) != model.end();
    const size_t reads = rec.read.size();
    CacheEntry* e = nullptr;
    ASSERT_EQ(GetSector(&c, sector, 0, nullptr, &e), CACHE_OK);
    ASSERT_EQ(rec.read.size() - reads, hit ? 0u : 1u) << "step " << step << " sector " << sector;
    ASSERT_EQ(e->sector[0], u8(sector));
    if (hit) {
      model.remove(sector);
    } else if (model.size() == kPool) {
      model.pop_front();
    }
    FreeSector(&c, &e);
    model.push_back(sector);
  }
}

}  // namespace
}  // namespace tffs
