// The NOR flash model: the program and erase rules, the fault knobs and the image file.
#include "platform/nor_flash_backend.h"

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u32 kBase = 0x01000000;
constexpr u32 kBlock = 4096;
constexpr u32 kPage = 256;

struct Flash {
  NorFlash* f = nor_flash_create(kBase, kBlock, 4, kPage);
  ~Flash() { nor_flash_destroy(f); }
  u8 at(u32 addr) { return nor_flash_data(f)[addr - kBase]; }
};

TEST(NorFlashModel, ProgrammingOnlyClearsBitsAndMisuseIsReported) {
  Flash fl;
  const u8 first[2] = {0xF0, 0x0F};
  EXPECT_EQ(nor_flash_program(fl.f, kBase + 10, first, 2), NOR_OK);
  const u8 second[2] = {0xCC, 0x0F};  // 0xF0 & 0xCC is fine only where 1s stay 1s
  EXPECT_EQ(nor_flash_program(fl.f, kBase + 10, second, 2), NOR_ERR_MISUSE)
      << "0xCC over 0xF0 asks bits 2 and 3 to go from 0 to 1";
  EXPECT_EQ(fl.at(kBase + 10), 0xC0) << "only the clearing takes effect";
  EXPECT_EQ(fl.at(kBase + 11), 0x0F);
  EXPECT_EQ(nor_flash_stats(fl.f).misuses, 1u);
}

TEST(NorFlashModel, EraseSetsTheWholeBlockAndCountsIt) {
  Flash fl;
  const u8 zero[kPage] = {};
  ASSERT_EQ(nor_flash_program(fl.f, kBase + kBlock, zero, kPage), NOR_OK);
  EXPECT_EQ(nor_flash_erase(fl.f, kBase + kBlock), NOR_OK);
  for (u32 i = 0; i < kBlock; i++) ASSERT_EQ(fl.at(kBase + kBlock + i), 0xFF) << i;
  EXPECT_EQ(nor_flash_erase_count(fl.f, 1), 1u);
  EXPECT_EQ(nor_flash_erase_count(fl.f, 0), 0u);
}

TEST(NorFlashModel, MisplacedOperationsAreRefused) {
  Flash fl;
  const u8 b[2] = {0, 0};
  struct Case {
    const char* what;
    int result;
  } cases[] = {
      {"program across a page", nor_flash_program(fl.f, kBase + kPage - 1, b, 2)},
      {"program past the end", nor_flash_program(fl.f, kBase + 4 * kBlock - 1, b, 2)},
      {"program below the base", nor_flash_program(fl.f, kBase - 1, b, 1)},
      {"erase inside a block", nor_flash_erase(fl.f, kBase + 1)},
      {"erase past the end", nor_flash_erase(fl.f, kBase + 4 * kBlock)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, NOR_ERR_RANGE) << c.what;
  EXPECT_EQ(nor_flash_writes(fl.f), 0u) << "refused operations are not writes";
}

TEST(NorFlashModel, CutProgramClearsASubsetAndPowersOff) {
  Flash fl;
  nor_flash_seed(fl.f, 7);
  std::vector<u8> zero(kPage, 0);
  nor_flash_cut_after_writes(fl.f, 1);
  EXPECT_EQ(nor_flash_program(fl.f, kBase, zero.data(), kPage), NOR_OK) << "the first completes";
  EXPECT_EQ(nor_flash_program(fl.f, kBase + kPage, zero.data(), kPage), NOR_ERR_POWER);
  EXPECT_FALSE(nor_flash_powered(fl.f));
  u32 cleared = 0;
  for (u32 i = 0; i < kPage; i++) cleared += 8 - __builtin_popcount(fl.at(kBase + kPage + i));
  EXPECT_GT(cleared, 0u);
  EXPECT_LT(cleared, kPage * 8) << "a cut program is neither done nor undone";
  u8 byte;
  EXPECT_EQ(nor_flash_read(fl.f, kBase, &byte, 1), NOR_ERR_POWER);
  EXPECT_EQ(nor_flash_erase(fl.f, kBase), NOR_ERR_POWER);
  nor_flash_power_on(fl.f);
  EXPECT_EQ(nor_flash_read(fl.f, kBase, &byte, 1), NOR_OK);
  EXPECT_EQ(byte, 0);
}

TEST(NorFlashModel, CutEraseLeavesTheBlockNeitherErasedNorIntact) {
  Flash fl;
  std::vector<u8> zero(kPage, 0);
  for (u32 p = 0; p < kBlock; p += kPage) nor_flash_program(fl.f, kBase + p, zero.data(), kPage);
  nor_flash_cut_after_writes(fl.f, 0);
  EXPECT_EQ(nor_flash_erase(fl.f, kBase), NOR_ERR_POWER);
  u32 erased = 0, zeros = 0;
  for (u32 i = 0; i < kBlock; i++) {
    erased += fl.at(kBase + i) == 0xFF;
    zeros += fl.at(kBase + i) == 0x00;
  }
  EXPECT_GT(erased, 0u);
  EXPECT_LT(erased, kBlock);
  EXPECT_LT(zeros, kBlock);
  EXPECT_EQ(nor_flash_erase_count(fl.f, 0), 0u) << "a cut erase is not counted";
}

TEST(NorFlashModel, InjectedFailureChangesNothingAndPassesOnce) {
  Flash fl;
  const u8 zero = 0;
  nor_flash_fail_after_writes(fl.f, 0);
  EXPECT_EQ(nor_flash_program(fl.f, kBase, &zero, 1), NOR_ERR_FAULT);
  EXPECT_EQ(fl.at(kBase), 0xFF);
  EXPECT_TRUE(nor_flash_powered(fl.f));
  EXPECT_EQ(nor_flash_program(fl.f, kBase, &zero, 1), NOR_OK);
}

TEST(NorFlashModel, ImageFileKeepsDataAndEraseCounts) {
  const std::string path = test_own_dir() + "nor_model_image.bin";
  {
    Flash fl;
    const u8 data[3] = {1, 2, 3};
    nor_flash_erase(fl.f, kBase + 2 * kBlock);
    nor_flash_program(fl.f, kBase + 2 * kBlock + 5, data, 3);
    ASSERT_TRUE(nor_flash_save(fl.f, path.c_str()));
  }
  Flash fl;
  ASSERT_TRUE(nor_flash_load(fl.f, path.c_str()));
  EXPECT_EQ(fl.at(kBase + 2 * kBlock + 6), 2);
  EXPECT_EQ(nor_flash_erase_count(fl.f, 2), 1u);
  NorFlash* other = nor_flash_create(kBase, kBlock, 2, kPage);
  EXPECT_FALSE(nor_flash_load(other, path.c_str())) << "an image of another size is refused";
  nor_flash_destroy(other);
  std::remove(path.c_str());
  std::remove((path + ".erase").c_str());
}

}  // namespace
