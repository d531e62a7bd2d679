// Memory pools: the size search of the cluster pools and its spill, reference counts, the
// refusals (82, 83, 84, 86), and the dynamic pools checked against their invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"

namespace {

constexpr u8 kTask = 1;

// Runs `body` in a task of a freshly booted kernel.
void (*g_body)() = nullptr;
void body_task() { g_body(); }
void run_in_task(void (*body)()) {
  g_body = body;
  rtk_test_Boot({{kTask, 50, body_task}});
  EXPECT_EQ(rtk_test_Run(), MACHINE_STOP_TIME);
}

u32 word(u8 function, u8 error) { return rtk_test_Word(kTask, RTK_FILE_MEMORY, function, error); }

u16 first_u16(const void* block) {
  u16 v;
  std::memcpy(&v, block, sizeof v);
  return v;
}

// ---- cluster pools ---------------------------------------------------------------------------------
struct SizeCase {
  u32 size;
  u8 pool;
};
constexpr SizeCase kSizes[] = {{1, 6},   {12, 6},   {13, 7},   {52, 9},     {53, 10},     {96, 10},
                               {97, 11}, {180, 11}, {181, 12}, {1332, 18}, {1333, 19}, {62999, 26}, {63000, 26}};
std::vector<u32> g_pools_served;
std::vector<u32> g_lengths;

TEST(ClusterPool, RequestIsServedByTheFirstPoolLargeEnough) {
  g_pools_served.clear();
  g_lengths.clear();
  run_in_task([] {
    for (const SizeCase& c : kSizes) {
      void* b = RtkGetMemory(c.size);
      g_pools_served.push_back(Rtk50_16GetPoolIdentifier(b));
      g_lengths.push_back(first_u16(b));
      RtkReleaseMemory(b);
    }
  });
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    SCOPED_TRACE("size " + std::to_string(kSizes[i].size));
    EXPECT_EQ(g_pools_served[i], kSizes[i].pool);
    if (kSizes[i].size > 1) {
      EXPECT_EQ(g_lengths[i], kSizes[i].size);  // a message's v_Length, preset
    }
  }
  EXPECT_TRUE(g_rtk_reports.empty());
}

u32 g_spill_pool = 0;
u8 g_spill_empty_pool = 0;
u32 g_needed_11_before = 0;
u32 g_needed_11_after = 0;
u32 g_free_12_before = 0;
u32 g_free_12_after = 0;

TEST(ClusterPool, EmptyBestPoolSpillsToTheNextLargerAndRemembersWhichWasEmpty) {
  run_in_task([] {
    std::vector<void*> held;
    while (rtk_test_FreeClusters(11) > 0) held.push_back(RtkGetMemory(180));
    g_free_12_before = rtk_test_FreeClusters(12);
    void* b = RtkGetMemory(97);
    g_spill_pool = Rtk50_16GetPoolIdentifier(b);
    g_spill_empty_pool = rtk_test_Header(b)->v_EmptyPool;
    g_needed_11_before = p_Rtk_PoolDesc[11].v_NeededClusters;
    RtkReleaseMemory(b);
    g_needed_11_after = p_Rtk_PoolDesc[11].v_NeededClusters;
    g_free_12_after = rtk_test_FreeClusters(12);
    for (void* h : held) RtkReleaseMemory(h);
  });
  EXPECT_EQ(g_spill_pool, 12u);
  EXPECT_EQ(g_spill_empty_pool, 11);
  EXPECT_EQ(g_needed_11_before, 201u);  // 200 held plus the spilled one, all asked of pool 11
  EXPECT_EQ(g_needed_11_after, 200u);
  EXPECT_EQ(g_free_12_after, g_free_12_before);
  EXPECT_TRUE(g_rtk_reports.empty());
}

TEST(ClusterPool, RequestAboveTheLargestClusterReports82AtOnce) {
  static void* got;
  run_in_task([] { got = RtkGetMemory(63001); });
  EXPECT_EQ(got, nullptr);
  const std::vector<RtkTestReport> want = {{1, word(RTK_FN_GET_MEMORY, RTK_ERR_POOL_EMPTY)}};
  EXPECT_EQ(g_rtk_reports, want);
  EXPECT_EQ(v_Rtk_MemoryLengthRequired, 63001u);
}

std::vector<u32> g_results;

TEST(ClusterPool, LinkedBlockReturnsToItsPoolAtTheLastReleaseOnly) {
  g_results.clear();
  run_in_task([] {
    const u32 free_before = rtk_test_FreeClusters(10);
    void* b = RtkGetMemory(64);
    g_results.push_back(RtkLinkMemory(b));
    g_results.push_back(RtkReleaseMemory(b));
    g_results.push_back(free_before - rtk_test_FreeClusters(10));  // still taken: 1
    g_results.push_back(RtkReleaseMemory(b));
    g_results.push_back(free_before - rtk_test_FreeClusters(10));  // back: 0
    g_results.push_back(RtkReleaseMemory(b));                       // released twice
  });
  const std::vector<u32> want = {RTK_OK, RTK_OK, 1, RTK_OK, 0, RTK_ERR_NOT_BLOCK};
  EXPECT_EQ(g_results, want);
  const std::vector<RtkTestReport> reports = {{1, word(RTK_FN_RELEASE_MEMORY, RTK_ERR_NOT_BLOCK)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

TEST(ClusterPool, OverrunIntoTheNextHeaderIsReportedAndTheBlockStillReleased) {
  g_results.clear();
  run_in_task([] {
    void* a = RtkGetMemory(96);
    void* b = RtkGetMemory(96);  // the cluster after a (FIFO free list in address order)
    const u32 free_before = rtk_test_FreeClusters(10);
    // Past a's end and its alignment pad, into b's header.
    std::memset(a, 0xEE, RtkClusterStride(96) - sizeof(t_RtkCluster) + 4);
    g_results.push_back(RtkReleaseMemory(a));
    g_results.push_back(rtk_test_FreeClusters(10) - free_before);
    (void)b;
  });
  const std::vector<u32> want = {RTK_OK, 1};
  EXPECT_EQ(g_results, want);
  const std::vector<RtkTestReport> reports = {{1, word(RTK_FN_RELEASE_MEMORY, RTK_ERR_NOT_BLOCK)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

TEST(ClusterPool, QueuedBlockIsRefused115AndItsLastReleaseRefused86) {
  g_results.clear();
  run_in_task([] {
    void* m = RtkGetMemory(20);
    g_results.push_back(RtkSend(2, m));                    // task 2 exists as a mailbox only
    g_results.push_back(RtkSend(2, m));                    // queued twice
    g_results.push_back(RtkNumberMsgInMailBox(2, 1));      // the first copy stays
    g_results.push_back(RtkReleaseMemory(m));              // still queued, one reference
    g_results.push_back(RtkLinkMemory(m));
    g_results.push_back(RtkReleaseMemory(m));              // another holder may release it
    t_RtkQueue q{};
    g_results.push_back(RtkQueue(&q, m));                  // in a mailbox: no other queue
  });
  const std::vector<u32> want = {RTK_OK, 0, 1, RTK_ERR_BLOCK_QUEUED, RTK_OK, RTK_OK, 0};
  EXPECT_EQ(g_results, want);
  const std::vector<RtkTestReport> reports = {
      {1, rtk_test_Word(kTask, RTK_FILE_MAILBOXES, RTK_FN_SEND, RTK_ERR_ALREADY_QUEUED)},
      {1, word(RTK_FN_RELEASE_MEMORY, RTK_ERR_BLOCK_QUEUED)},
      {1, rtk_test_Word(kTask, RTK_FILE_QUEUES, RTK_FN_QUEUE, RTK_ERR_ALREADY_QUEUED)},
  };
  EXPECT_EQ(g_rtk_reports, reports);
}

TEST(ClusterPool, ReservedPoolsAreTakenByNumber) {
  g_results.clear();
  run_in_task([] {
    for (int i = 0; i < 3; ++i) g_results.push_back(first_u16(RtkGetPoolMemory(4)));  // preset: 420
    g_results.push_back(RtkGetPoolMemory(4) == nullptr);        // exhausted: 82
    g_results.push_back(RtkGetPoolMemoryNoTrap(4) == nullptr);  // no report
    g_results.push_back(RtkGetPoolMemory(27) == nullptr);       // no such pool: 81
  });
  const std::vector<u32> want = {420, 420, 420, 1, 1, 1};
  EXPECT_EQ(g_results, want);
  const std::vector<RtkTestReport> reports = {{1, word(RTK_FN_GET_POOL_MEMORY, RTK_ERR_POOL_EMPTY)},
                                              {1, word(RTK_FN_GET_POOL_MEMORY, RTK_ERR_POOL_NUMBER)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

// Host messages hold pointers and 64-bit values: a block whose usable part is only 4-byte
// aligned trips the sanitizer's alignment check on the first such message.
TEST(Pools, EveryPoolHandsOutEightByteAlignedBlocks) {
  g_results.clear();
  run_in_task([] {
    auto misaligned = [](const void* p) { return p == nullptr || (reinterpret_cast<uintptr_t>(p) & 7u) != 0; };
    for (u8 pool = 0; pool < Rtk50_27RtkGetNbPools(); ++pool) {
      void* a = RtkGetPoolMemory(pool);
      void* b = p_Rtk_PoolDesc[pool].v_NbCluster > 1 ? RtkGetPoolMemory(pool) : a;  // the next cluster too
      if (misaligned(a) || misaligned(b)) g_results.push_back(pool);
      RtkReleaseMemory(a);
      if (b != a) RtkReleaseMemory(b);
    }
    for (u8 pool = 0; pool < 5; ++pool) {
      void* held[24];
      for (u32 i = 0; i < 24; ++i) {
        held[i] = Rtk50_11GetDynMemory(pool, 1 + 7 * i);  // odd sizes split the pool unevenly
        if (misaligned(held[i])) g_results.push_back(100 + pool);
      }
      for (void* p : held) RtkReleaseMemory(p);
    }
  });
  EXPECT_EQ(g_results, std::vector<u32>{}) << "pools (100 + n: dynamic pool n) with misaligned blocks";
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- dynamic pools ----------------------------------------------------------------------------------
std::vector<std::string> g_checks;
void check_pool(u8 pool) {
  const std::string e = rtk_test_CheckDynPool(pool);
  if (!e.empty()) g_checks.push_back(e);
}

TEST(DynamicPool, SmallRequestGoesToPool1AndFallsBackToPool0WhenPool1IsFull) {
  g_results.clear();
  run_in_task([] {
    void* small = Rtk50_11GetDynMemory(0, 300);
    g_results.push_back(Rtk50_16GetPoolIdentifier(small));
    g_results.push_back(Rtk50_17GetMemorySize(small));
    // Fill pool 1 with one block of all its free bytes (a multiple of 32 in this pool).
    void* all = Rtk50_11GetDynMemory(1, Rtk50_13AvailableDynPoolSize(1) & ~31u);
    g_results.push_back(Rtk50_13AvailableDynPoolSize(1));
    void* spilled = Rtk50_11GetDynMemory(0, 300);
    g_results.push_back(Rtk50_16GetPoolIdentifier(spilled));
    g_results.push_back(vl_unconditinal_alloc_to_default_pool);  // the one-shot flag is spent
    RtkReleaseMemory(spilled);
    RtkReleaseMemory(all);
    RtkReleaseMemory(small);
    check_pool(0);
    check_pool(1);
  });
  const std::vector<u32> want = {1, 320, 0, 0, 0};
  EXPECT_EQ(g_results, want);
  EXPECT_TRUE(g_checks.empty()) << g_checks.front();
  EXPECT_TRUE(g_rtk_reports.empty());
}

TEST(DynamicPool, ThreeNeighboursFreedInAnyOrderLeaveOneFreeBlock) {
  g_results.clear();
  g_checks.clear();
  run_in_task([] {
    int order[3] = {0, 1, 2};
    do {
      void* b[3];
      for (void*& p : b) p = Rtk50_11GetDynMemory(2, 100);
      for (int i : order) {
        RtkReleaseMemory(b[i]);
        check_pool(2);
      }
      g_results.push_back(p_Rtk_DynPoolDesc[2].s_PoolInfo.v_NrFreeClusters);
      g_results.push_back(Rtk50_13AvailableDynPoolSize(2) == Rtk50_14InitialDynPoolSize(2));
    } while (std::next_permutation(order, order + 3));
  });
  const std::vector<u32> want(12, 1);
  EXPECT_EQ(g_results, want);
  EXPECT_TRUE(g_checks.empty()) << g_checks.front();
}

TEST(DynamicPool, ReallocGrowsInPlaceIntoAFreeNeighbourAndMovesOtherwise) {
  g_results.clear();
  g_checks.clear();
  run_in_task([] {
    u8* a = static_cast<u8*>(Rtk50_11GetDynMemory(2, 100));
    u8* b = static_cast<u8*>(Rtk50_11GetDynMemory(2, 100));
    std::memset(a, 0x5A, 100);
    RtkReleaseMemory(b);  // a's neighbour is free (and merged with the rest of the pool)
    g_results.push_back(Rtk50_12DynReallocBlock(a, 400, 1) == a);
    g_results.push_back(Rtk50_17GetMemorySize(a));
    g_results.push_back(Rtk50_12DynReallocBlock(a, 40, 1) == a);  // shrink: same address
    u8* c = static_cast<u8*>(Rtk50_11GetDynMemory(2, 100));      // now after a
    u8* moved = static_cast<u8*>(Rtk50_12DynReallocBlock(a, 1000, 1));
    g_results.push_back(moved != a);
    g_results.push_back(std::all_of(moved, moved + 40, [](u8 v) { return v == 0x5A; }));
    RtkReleaseMemory(moved);
    RtkReleaseMemory(c);
    check_pool(2);
    g_results.push_back(p_Rtk_DynPoolDesc[2].s_PoolInfo.v_NrFreeClusters);
  });
  const std::vector<u32> want = {1, 400, 1, 1, 1, 1};
  EXPECT_EQ(g_results, want);
  EXPECT_TRUE(g_checks.empty()) << g_checks.front();
  EXPECT_TRUE(g_rtk_reports.empty());
}

// Random allocations, releases and resizes; after each one the pool's invariants hold and
// every live block still holds its own pattern (no two blocks overlap).
struct Live {
  u8* p;
  u32 size;
  u8 fill;
};
std::string g_random_failure;

void random_dynamic_traffic() {
  std::mt19937 rng(1234);
  std::vector<Live> live;
  auto intact = [](const Live& l) { return std::all_of(l.p, l.p + l.size, [&](u8 v) { return v == l.fill; }); };
  for (int step = 0; step < 3000 && g_random_failure.empty(); ++step) {
    const u32 op = rng() % 10;
    if (op < 5 || live.empty()) {
      const u32 size = 1 + rng() % 3000;
      u8* p = static_cast<u8*>(Rtk50_11GetDynMemory(3 | RTK_DYN_NO_REPORT, size));
      if (p != nullptr) {
        const u8 fill = static_cast<u8>(rng());
        std::memset(p, fill, size);
        live.push_back({p, size, fill});
      }
    } else if (op < 8) {
      const size_t i = rng() % live.size();
      if (!intact(live[i])) g_random_failure = "block overwritten at step " + std::to_string(step);
      RtkReleaseMemory(live[i].p);
      live.erase(live.begin() + static_cast<long>(i));
    } else {
      const size_t i = rng() % live.size();
      const u32 size = 1 + rng() % 3000;
      u8* p = static_cast<u8*>(Rtk50_12DynReallocBlock(live[i].p, size, 0));
      if (p != nullptr) {
        const u32 kept = std::min(size, live[i].size);
        if (!std::all_of(p, p + kept, [&](u8 v) { return v == live[i].fill; })) {
          g_random_failure = "contents lost by a resize at step " + std::to_string(step);
        }
        std::memset(p, live[i].fill, size);
        live[i].p = p;
        live[i].size = size;
      }
    }
    const std::string e = rtk_test_CheckDynPool(3);
    if (!e.empty()) g_random_failure = e + " at step " + std::to_string(step);
  }
  for (const Live& l : live) RtkReleaseMemory(l.p);
  if (g_random_failure.empty() && p_Rtk_DynPoolDesc[3].s_PoolInfo.v_NrFreeClusters != 1) {
    g_random_failure = "pool not whole again after releasing everything";
  }
}

TEST(DynamicPool, RandomTrafficKeepsThePoolWhole) {
  g_random_failure.clear();
  run_in_task(random_dynamic_traffic);
  EXPECT_EQ(g_random_failure, "");
  EXPECT_TRUE(g_rtk_reports.empty());
}

}  // namespace
