// Whole files through the file services on the storage kit's flash volume: a stored image
// written, sized, read back and drawn; missing files and bad arguments answer failures.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/rtk.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_files/gfl.h"
#include "storage_kit.h"

namespace {

constexpr const char* kDir = "/sysv/img";
constexpr const char* kImage = "/sysv/img/logo.565";

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;
  return o;
}

TEST(FileServices, AStoredImageIsWrittenSizedReadWholeAndDrawn) {
  static std::vector<u8> image;
  static bool done;
  image.clear();
  for (u32 i = 0; i < 20 * 10; ++i) {
    const u16 p = static_cast<u16>(i * 0x0841 + 7);
    image.push_back(static_cast<u8>(p));
    image.push_back(static_cast<u8>(p >> 8));
  }
  done = false;
  vk_Run(volumes_only(), [] {
    vk_WaitPowerOn();
    RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);  // the drawing lock, as the image sets it
    ASSERT_EQ(gfl05_03Mkdir(kDir, 4088), 0);
    EXPECT_EQ(gfs00_5ChkExistence(kImage, 1), 0);
    ASSERT_EQ(gfs10_1CrtFile(kImage, image.data(), static_cast<u32>(image.size()), 1, 0), 0);
    EXPECT_EQ(gfs00_5ChkExistence(kImage, 1), 1);
    u32 size = 0;
    ASSERT_EQ(gfs00_2GetStat(kImage, 1, &size), 0);
    EXPECT_EQ(size, image.size());
    std::vector<u8> read(size);
    ASSERT_EQ(gfs10_0ReadFile(kImage, size, 1, read.data()), 0);
    EXPECT_EQ(read, image);
    // The stored image drawn as a 16-bit bitmap lands unchanged (no key colour in it).
    lk_InitDrawData();
    lcd_DrawBitmap(5, 7, Bitmap_t{20, 10, size, 2, BITMAP_16BIT_COLOR, read.data()}, 0);
    for (u32 y = 0; y < 10; ++y)
      for (u32 x = 0; x < 20; ++x)
        EXPECT_EQ(vScreenMem[0][(7 + y) * LK_SCREEN_WIDTH + 5 + x], static_cast<u16>((y * 20 + x) * 0x0841 + 7));
    // Failures: a longer read than the file, a directory, missing files, null arguments.
    std::vector<u8> more(size + 1);
    EXPECT_EQ(gfs10_0ReadFile(kImage, size + 1, 1, more.data()), GFS_ERR_IO);
    EXPECT_EQ(gfs00_2GetStat(kDir, 1, &size), GFS_ERR_NOT_FOUND);
    EXPECT_EQ(gfs00_2GetStat(kImage, 1, nullptr), GFS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(gfs10_2DelFile(kImage, 1), 0);
    EXPECT_EQ(gfs00_2GetStat(kImage, 1, &size), GFS_ERR_NOT_FOUND);
    EXPECT_EQ(gfs10_0ReadFile(kImage, 4, 1, more.data()), GFS_ERR_NOT_FOUND);
    EXPECT_EQ(gfs10_2DelFile(kImage, 1), GFS_ERR_NOT_FOUND);
    EXPECT_EQ(gfs10_0ReadFile(nullptr, 4, 1, more.data()), GFS_ERR_BAD_ARGUMENT);
    done = true;
  });
  EXPECT_TRUE(done);
}

}  // namespace
