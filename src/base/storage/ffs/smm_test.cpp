// The name heap and the object queue: placement inside and outside blocks, the owner
// pointers that follow moved strings, block release, compression, and the heap checked
// against a plain reference model after a seeded run of random operations.
#include "storage/smm.h"
#include "storage/fs_errno.h"
#include "storage/tffsal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "test/tffsal_double.h"

// The tests live in namespace tffs so that the file calls are found before the host's.
namespace tffs {
namespace {

class Smm : public ::testing::Test {
 protected:
  void SetUp() override { tffsal_double::reset(); }
  void TearDown() override {
    EXPECT_EQ(tffsal_double::asserts(), 0);
    if (heap != nullptr) {
      // A heap with names must be deleted by its test while the owners still live.
      ASSERT_EQ(heap->num_blocks, 0u);
      smmDelete(&heap);
    }
    EXPECT_EQ(tffsal_double::live_blocks(), 0) << "heap leaked memory";
  }

  char* put(char** owner, const char* text) {
    char* p = static_cast<char*>(smmAlloc(heap, owner, u32(std::strlen(text) + 1)));
    if (p != nullptr) std::strcpy(p, text);
    return p;
  }

  SMM* heap = nullptr;
};

TEST_F(Smm, CreateRejectsBlockSizesOutsideRange) {
  EXPECT_EQ(smmCreate(63), nullptr);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  EXPECT_EQ(smmCreate(262145), nullptr);
  heap = smmCreate(1024);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap->num_blocks, 0u);
  EXPECT_EQ(heap->block_avail, 1024 - SMM_BLOCK_HDR);
  EXPECT_EQ(heap->max_size, 1024 - SMM_BLOCK_HDR - SMM_USED_HDR);
}

// The largest request a block can hold is served inside it; one byte more goes outside.
TEST_F(Smm, LargestNameFitsABlockOneMoreGoesOutside) {
  heap = smmCreate(1024);
  char* inside = nullptr;
  char* outside = nullptr;
  ASSERT_NE(smmAlloc(heap, &inside, heap->max_size), nullptr);
  EXPECT_EQ(heap->num_blocks, 1u);
  EXPECT_EQ(heap->total_avail, 0u);
  ASSERT_NE(smmAlloc(heap, &outside, heap->max_size + 1), nullptr);
  EXPECT_EQ(heap->num_blocks, 1u) << "a request above max_size must not take a block";
  smmDealloc(heap, &outside);
  EXPECT_EQ(outside, nullptr);
  smmDealloc(heap, &inside);
  EXPECT_EQ(heap->num_blocks, 0u);
}

TEST_F(Smm, FreeingTheMiddleNameMovesTheNextOneAndItsOwner) {
  heap = smmCreate(1024);
  char* a = nullptr;
  char* b = nullptr;
  char* c = nullptr;
  put(&a, "first");
  put(&b, "second name");
  char* old_c = put(&c, "third");
  smmDealloc(heap, &b);
  EXPECT_EQ(b, nullptr);
  EXPECT_STREQ(a, "first");
  EXPECT_STREQ(c, "third");
  EXPECT_LT(c, old_c) << "the third name should have moved down into the gap";
  EXPECT_EQ(heap->num_blocks, 1u);
  smmDelete(&heap);  // while the owners still live
}

TEST_F(Smm, FreeingTheLastNameReleasesTheBlock) {
  heap = smmCreate(256);
  char* a = nullptr;
  put(&a, "only");
  EXPECT_EQ(heap->num_blocks, 1u);
  smmDealloc(heap, &a);
  EXPECT_EQ(heap->num_blocks, 0u);
  EXPECT_EQ(heap->total_avail, 0u);
  EXPECT_EQ(heap->total_used, 0u);
}

TEST_F(Smm, UpdateBackPtrHandsTheNameToANewOwner) {
  heap = smmCreate(256);
  char* a = nullptr;
  char* b = nullptr;
  char* keep = nullptr;
  put(&a, "moving");
  put(&keep, "stays");
  smmUpdateBackPtr(heap, &a, &b);
  EXPECT_EQ(a, nullptr);
  EXPECT_STREQ(b, "moving");
  smmDealloc(heap, &b);  // the heap now rewrites b's owner, not a's
  EXPECT_STREQ(keep, "stays");
  smmDelete(&heap);
}

TEST_F(Smm, CompressEmptiesLaterBlocks) {
  heap = smmCreate(128);
  // Each allocation takes 16 data bytes + header; fill three blocks.
  char* owners[12] = {};
  for (int i = 0; i < 12; i++) ASSERT_NE(put(&owners[i], ("n" + std::to_string(i)).c_str()), nullptr);
  const u32 blocks = heap->num_blocks;
  ASSERT_GE(blocks, 3u);
  // Free most names in the first blocks so that the last block's names fit there.
  for (int i = 0; i < 8; i += 2) smmDealloc(heap, &owners[i]);
  const u32 avail = smmCompress(heap);
  EXPECT_EQ(avail, heap->total_avail);
  EXPECT_LT(heap->num_blocks, blocks);
  for (int i = 1; i < 12; i++) {
    if (i < 8 && i % 2 == 0) continue;
    EXPECT_STREQ(owners[i], ("n" + std::to_string(i)).c_str());
  }
  smmDelete(&heap);
}

TEST_F(Smm, DeleteClearsEveryOwner) {
  heap = smmCreate(128);
  char* a = nullptr;
  char* b = nullptr;
  put(&a, "x");
  put(&b, "y");
  smmDelete(&heap);
  EXPECT_EQ(heap, nullptr);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

// A seeded mix of allocations, frees, owner changes and compressions; after every step
// each live owner must still see its own string and the counters must add up.
TEST_F(Smm, MatchesReferenceModelUnderRandomUse) {
  heap = smmCreate(256);
  constexpr int kOwners = 64;
  char* owners[kOwners] = {};
  std::map<int, std::string> model;
  std::mt19937 rng(1234);
  for (int step = 0; step < 4000; step++) {
    const int i = int(rng() % kOwners);
    const int op = int(rng() % 10);
    if (op < 5 && owners[i] == nullptr) {
      const std::string s(1 + rng() % 300, char('a' + step % 26));
      ASSERT_NE(put(&owners[i], s.c_str()), nullptr);
      model[i] = s;
    } else if (op < 8 && owners[i] != nullptr) {
      smmDealloc(heap, &owners[i]);
      model.erase(i);
    } else if (op == 8 && owners[i] != nullptr) {
      const int j = int(rng() % kOwners);
      if (owners[j] == nullptr) {
        smmUpdateBackPtr(heap, &owners[i], &owners[j]);
        model[j] = model[i];
        model.erase(i);
      }
    } else if (op == 9) {
      smmCompress(heap);
    }
    u32 used = 0;
    for (int k = 0; k < kOwners; k++) {
      if (model.count(k) != 0) {
        ASSERT_NE(owners[k], nullptr) << "step " << step << " owner " << k;
        ASSERT_EQ(model[k], owners[k]) << "step " << step << " owner " << k;
        const u32 size = (std::max<u32>(u32(model[k].size() + 1), 8) + 3) & ~3u;
        if (size <= heap->max_size) used += size;
      } else {
        ASSERT_EQ(owners[k], nullptr) << "step " << step << " owner " << k;
      }
    }
    ASSERT_EQ(heap->total_used, used) << "step " << step;
  }
  for (int k = 0; k < kOwners; k++) {
    if (owners[k] != nullptr) smmDealloc(heap, &owners[k]);
  }
  EXPECT_EQ(heap->num_blocks, 0u);
}

TEST(Qmm, FirstInFirstOut) {
  tffsal_double::reset();
  struct Rec {
    u32 cluster;
    char name[5];
  };
  QMM* q = qmmCreate(sizeof(Rec));
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(qmmIsEmpty(q));
  for (u32 i = 0; i < 3; i++) {
    Rec r{i * 10, "dir"};
    ASSERT_EQ(qmmPush(q, &r), 0);
  }
  Rec out{};
  for (u32 i = 0; i < 3; i++) {
    ASSERT_EQ(qmmPop(q, &out), 0);
    EXPECT_EQ(out.cluster, i * 10);
  }
  EXPECT_EQ(qmmPop(q, &out), -1);
  Rec r{7, "x"};
  qmmPush(q, &r);
  tffsal_double::fail_mallocs_after(0);
  EXPECT_EQ(qmmPush(q, &r), -1) << "a push without memory must fail, not crash";
  tffsal_double::fail_mallocs_after(-1);
  qmmDelete(&q);
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(tffsal_double::live_blocks(), 0);
}

}  // namespace
}  // namespace tffs
