// The font engine's pool allocator: splitting and whole-block rules, coalescing, growth by
// pools and direct blocks, statistics, and a random run checked against a plain model of
// the live blocks (no overlap, contents kept, every pool sound, figures consistent).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "mmi_draw/qt_bget.h"

namespace {

struct Stats {
  bufsize cur, max, totfree, maxfree;
  s32 nget, nrel;
};
Stats stats() {
  Stats s{};
  bstats(&s.cur, &s.max, &s.totfree, &s.maxfree, &s.nget, &s.nrel);
  return s;
}
bufsize block_size(void* p) {
  bufsize bsize;
  std::memcpy(&bsize, static_cast<u8*>(p) - 4, 4);
  return -bsize;
}

std::vector<void*> g_acquired, g_released;
void* acquire(bufsize n) {
  void* p = ::operator new(size_t(n));
  g_acquired.push_back(p);
  return p;
}
void release(void* p) {
  g_released.push_back(p);
  ::operator delete(p);
}

class Pool : public ::testing::Test {
 protected:
  alignas(8) u8 mem[4096];
  void SetUp() override {
    bpoolclr();
    bectl(nullptr, nullptr, nullptr, 0);
    g_acquired.clear();
    g_released.clear();
    bpool(mem, sizeof mem);
  }
  void TearDown() override {
    bpoolclr();
    bectl(nullptr, nullptr, nullptr, 0);
  }
};

TEST_F(Pool, RequestSizesAndTheirBlocks) {
  struct Case { bufsize request; bufsize block; };   // block 0: refused
  const Case cases[] = {{0, 0}, {-5, 0}, {1, BGET_HEAD + 16}, {16, BGET_HEAD + 16}, {17, BGET_HEAD + 24}, {100, BGET_HEAD + 104}};
  for (const Case& c : cases) {
    void* p = bget(c.request);
    if (c.block == 0) {
      EXPECT_EQ(p, nullptr) << c.request;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(block_size(p), c.block) << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << "aligned for pointers";
    brel(p);
  }
  EXPECT_EQ(stats().cur, 0);
  EXPECT_EQ(bpoolv(mem), 1);
}

// A free block that exceeds the need by no more than a free header is taken whole; a larger
// one is split from the top, the remainder staying free.
TEST_F(Pool, WholeBlockOrSplit) {
  struct Case { bufsize hole; bufsize request; bufsize block; };
  const Case cases[] = {
      {BGET_HEAD + 16 + BGET_FREE_HEAD, 16, BGET_HEAD + 16 + BGET_FREE_HEAD},   // rest == free header: whole
      {BGET_HEAD + 16 + BGET_FREE_HEAD + 8, 16, BGET_HEAD + 16},                 // rest larger: split
  };
  for (const Case& c : cases) {
    SetUp();
    // Carve: [hole][guard][rest of pool], then free the hole.
    void* hole = bget(c.hole - BGET_HEAD);
    void* guard = bget(16);
    ASSERT_EQ(block_size(hole), c.hole);
    brel(hole);
    void* p = bget(c.request);
    EXPECT_EQ(block_size(p), c.block) << c.hole;
    EXPECT_GE(static_cast<u8*>(p), static_cast<u8*>(guard) + 16) << "served from the hole above the guard";
    EXPECT_EQ(bpoolv(mem), 1);
  }
}

TEST_F(Pool, NeighboursMergeInAnyOrder) {
  const int orders[][3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {0, 2, 1}};
  for (const auto& order : orders) {
    SetUp();
    const Stats before = stats();
    void* b[3] = {bget(40), bget(40), bget(40)};
    void* guard = bget(40);
    for (int i : order) brel(b[i]);
    brel(guard);
    const Stats after = stats();
    EXPECT_EQ(after.cur, 0);
    EXPECT_EQ(after.maxfree, before.maxfree) << "one free block again";
    EXPECT_EQ(after.totfree, before.totfree);
    EXPECT_EQ(bpoolv(mem), 1);
  }
}

TEST_F(Pool, GrowthByPoolsAndDirectBlocks) {
  bectl(nullptr, acquire, release, 1024);
  // Exhaust the first pool: the rest comes from growth pools.
  std::vector<void*> small;
  for (int i = 0; i < 60; ++i) small.push_back(bget(100));
  for (void* p : small) ASSERT_NE(p, nullptr);
  const size_t pools = g_acquired.size();
  EXPECT_GT(pools, 1u);
  // Larger than a growth pool: acquired directly, and handed back on release.
  void* big = bget(2000);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(g_acquired.size(), pools + 1);
  std::memset(big, 0xAB, 2000);
  bufsize incr;
  s32 npool, npget, nprel, ndget, ndrel;
  bstatse(&incr, &npool, &npget, &nprel, &ndget, &ndrel);
  EXPECT_EQ(incr, -1024) << "pools of two lengths";
  EXPECT_EQ(ndget, 1);
  EXPECT_EQ(npool, npget - nprel);
  brel(big);
  ASSERT_EQ(g_released.size(), 1u);
  EXPECT_EQ(g_released[0], g_acquired.back());
  for (void* p : small) brel(p);
  bstatse(&incr, &npool, &npget, &nprel, &ndget, &ndrel);
  EXPECT_EQ(ndrel, 1);
  // Pools of differing lengths are kept (only pools of one common length are given back).
  EXPECT_EQ(nprel, 0);
  EXPECT_EQ(stats().cur, 0);
  bpoolclr();
  for (size_t i = 0; i < pools; ++i) ::operator delete(g_acquired[i]);
}

TEST_F(Pool, EmptiedGrowthPoolsOfOneLengthAreGivenBack) {
  bpoolclr();
  bectl(nullptr, acquire, release, 1024);
  std::vector<void*> blocks;
  for (int i = 0; i < 30; ++i) blocks.push_back(bget(100));
  EXPECT_GT(g_acquired.size(), 2u);
  for (void* p : blocks) brel(p);
  EXPECT_EQ(g_released.size(), g_acquired.size());
  bufsize incr;
  s32 npool, npget, nprel, ndget, ndrel;
  bstatse(&incr, &npool, &npget, &nprel, &ndget, &ndrel);
  EXPECT_EQ(incr, 1024);
  EXPECT_EQ(npool, 0);
  EXPECT_EQ(nprel, npget);
}

TEST_F(Pool, CompactionIsAskedBeforeFailing) {
  static int calls;
  calls = 0;
  bectl([](bufsize, int seq) { calls = seq; return seq < 3 ? 1 : 0; }, nullptr, nullptr, 0);
  EXPECT_EQ(bget(100000), nullptr);
  EXPECT_EQ(calls, 3);
}

TEST_F(Pool, ClearedPoolAndZeroedBlocks) {
  u8* p = static_cast<u8*>(bgetz(30));
  for (int i = 0; i < 30; ++i) ASSERT_EQ(p[i], 0);
  std::memcpy(p, "abcdefghij", 10);
  u8* q = static_cast<u8*>(bgetr(p, 200));
  EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
  brel(q);
  // A write after release shows in the pool check.
  q[BGET_FREE_HEAD] = 0;
  EXPECT_EQ(bpoolv(mem), 0);
  bpoolclr();
  const Stats s = stats();
  EXPECT_EQ(s.cur, 0);
  EXPECT_EQ(s.maxfree, -1);
  EXPECT_EQ(s.nget, 0);
}

// A random run against a model of the live blocks.
TEST_F(Pool, RandomRunMatchesAModelOfLiveBlocks) {
  std::mt19937 rng(31);
  std::map<u8*, std::pair<bufsize, u8>> live;   // block -> (size asked, fill byte)
  s32 gets = 0, rels = 0;
  for (int step = 0; step < 4000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      const bufsize n = bufsize(1 + rng() % 200);
      u8* p = static_cast<u8*>(bget(n));
      if (p == nullptr) continue;
      ++gets;
      const u8 fill = u8(rng());
      std::memset(p, fill, size_t(n));
      auto next = live.lower_bound(p);
      if (next != live.end()) {
        ASSERT_LE(p + n, next->first) << "overlaps the next block";
      }
      if (next != live.begin()) {
        auto prev = std::prev(next);
        ASSERT_LE(prev->first + prev->second.first, p) << "overlaps the previous block";
      }
      live[p] = {n, fill};
    } else {
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      for (bufsize i = 0; i < it->second.first; ++i) ASSERT_EQ(it->first[i], it->second.second);
      brel(it->first);
      ++rels;
      live.erase(it);
    }
    if (step % 500 == 0) {
      ASSERT_EQ(bpoolv(mem), 1) << "step " << step;
    }
  }
  bufsize in_use = 0;
  for (auto& [p, v] : live) in_use += block_size(p);
  const Stats s = stats();
  EXPECT_EQ(s.cur, in_use);
  EXPECT_EQ(s.cur + s.totfree, bufsize(sizeof mem) - BGET_HEAD);
  EXPECT_EQ(s.nget, gets);
  EXPECT_EQ(s.nrel, rels);
  EXPECT_GE(s.max, s.cur);
}

}  // namespace
