// The saved wallpaper animation on the storage kit's volume: its frames are found, read
// and drawn through the graphic window at their positions; truncated, oversized and lying
// files show nothing, are reported non-fatal, and the screen around them still draws.
#include "storage/ffs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fat/dod4.h"
#include "kernel/rtk.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lkwdg.h"
#include "storage_kit.h"

namespace {

using Bytes = std::vector<u8>;

struct Frame {
  u16 x, y, w, h;
  u16 colour;
  u8 version = BITMAP_16BIT_COLOR;
  u16 duration = 100;
  u8 nframe = 0;        // 0: the number of frames written
  s64 size_delta = 0;   // added to the true pixel size in the header
};

Bytes wallpaper(const std::vector<Frame>& frames) {
  Bytes b;
  for (const Frame& f : frames) {
    const u32 pixels = u32(f.w) * f.h * 2;
    const u32 size = u32(s64(pixels) + f.size_delta);
    const u8 n = f.nframe != 0 ? f.nframe : u8(frames.size());
    const u8 h[20] = {u8(f.x), u8(f.x >> 8), u8(f.y), u8(f.y >> 8), u8(f.w), u8(f.w >> 8), u8(f.h), u8(f.h >> 8),
                      u8(size), u8(size >> 8), u8(size >> 16), u8(size >> 24), 4, f.version, u8(f.duration),
                      u8(f.duration >> 8), n, 0, 0, 0};
    b.insert(b.end(), h, h + 20);
    for (u32 i = 0; i < pixels / 2; ++i) {
      b.push_back(u8(f.colour));
      b.push_back(u8(f.colour >> 8));
    }
  }
  return b;
}

void put(const char* path, const Bytes& bytes) {
  const int fd = dod4_open(path, tffs::FS_O_CREAT | tffs::FS_O_WRONLY | tffs::FS_O_TRUNC);
  ASSERT_GE(fd, 0) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(dod4_write(fd, bytes.data(), u32(bytes.size())), int(bytes.size())) << path;
  }
  dod4_close(fd);
}

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;
  return o;
}

void setup() {
  vk_WaitPowerOn();
  RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);  // the drawing lock, as the image sets it
  lk_InitDrawData();
  dod4_mkdir("/a");
  dod4_mkdir("/a/images");
  dod4_mkdir("/a/images/idle");
}

// Draws frame k of the saved wallpaper on screen 0 as the idle screen does; false when
// there was nothing to draw.
bool draw_frame(u16 k) {
  if (lk_GetImageHeader(k, 0, nullptr) != LK_WP_OK) return false;
  const u8* pixels = lk_GetSavedWallpaperFrame(k);
  lk4_8GraphicWindow(LCD_SCREEN1, ax_pos, ay_pos, awidth, aheight, asize, abit_size, aversion, pixels, arop, 0);
  return pixels != nullptr;
}

u16 px(int x, int y) { return vScreenMem[0][y * LK_SCREEN_WIDTH + x]; }

TEST(SavedWallpaper, FramesAreDrawnAtTheirPositions) {
  static const std::vector<Frame> frames = {{10, 20, 30, 40, 0xF800}, {100, 200, 16, 8, 0x07E0}, {0, 0, 240, 320, 0x001F}};
  static bool drawn[3];
  static u16 seen[3][4];
  static IconTable_t info;
  static u16 dur;
  vk_Run(volumes_only(), [] {
    setup();
    put(LK_WALLPAPER_FILE, wallpaper(frames));
    for (u16 k = 0; k < 3; ++k) {
      for (auto& p : vScreenMem[0]) p = 0x1234;
      drawn[k] = draw_frame(k);
      const Frame& f = frames[k];
      // inside: first and last pixel; outside: just left of and just below the frame
      seen[k][0] = px(f.x, f.y);
      seen[k][1] = px(f.x + f.w - 1, f.y + f.h - 1);
      seen[k][2] = f.x > 0 ? px(f.x - 1, f.y) : 0x1234;
      seen[k][3] = f.y + f.h < 320 ? px(f.x, f.y + f.h) : 0x1234;
    }
    lk_GetImageHeader(1, 0, &info);
    dur = aduration;
  }, nullptr, 5 * VTIME_NS_PER_S);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(drawn[k]) << k;
    EXPECT_EQ(seen[k][0], frames[k].colour) << "frame " << k << " top left";
    EXPECT_EQ(seen[k][1], frames[k].colour) << "frame " << k << " bottom right";
    EXPECT_EQ(seen[k][2], 0x1234) << "frame " << k << " left of it untouched";
    EXPECT_EQ(seen[k][3], 0x1234) << "frame " << k << " below it untouched";
  }
  EXPECT_EQ(info.x, 100);
  EXPECT_EQ(info.y, 200);
  EXPECT_EQ(info.width, 16);
  EXPECT_EQ(info.size, 16u * 8 * 2);
  EXPECT_EQ(dur, 100);
  EXPECT_TRUE(vk_NonFatalReports().empty());
}

TEST(SavedWallpaper, BadFilesShowNothingAndAreReported) {
  struct Case { const char* what; Bytes file; u16 frame; int rc; };
  const Frame ok{10, 10, 4, 4, 0xF800};
  Frame lying_size = ok;
  lying_size.size_delta = 1000;  // claims more pixels than the file holds
  Frame short_size = ok;
  short_size.size_delta = -2;    // fewer pixels than 4 x 4 needs
  Frame huge = {0, 0, 240, 320, 0x0000};
  huge.size_delta = s64(LK_GRAPHIC_BUFFER_SIZE);  // larger than the buffer
  Frame too_wide = {0, 10, 400, 4, 0x0000};  // wider than any screen
  Frame compressed = ok;
  compressed.version = BITMAP_RGB565_COMPRESSION;
  Frame too_many = ok;
  too_many.nframe = 200;  // says 200 frames, holds one
  Bytes cut = wallpaper({ok, ok});
  cut.resize(cut.size() - 30);  // the second frame is truncated
  Bytes header_only = wallpaper({ok});
  header_only.resize(12);
  Bytes big_file = wallpaper({huge});
  static std::vector<Case> cases;
  cases = {
      {"missing file", {}, 0, LK_WP_ERR_FILE},
      {"truncated frame", cut, 1, LK_WP_ERR_SIZE},
      {"truncated header", header_only, 0, LK_WP_ERR_HEADER},
      {"size lies", wallpaper({lying_size}), 0, LK_WP_ERR_SIZE},
      {"too few pixels", wallpaper({short_size}), 0, LK_WP_ERR_GEOMETRY},
      {"oversized", big_file, 0, LK_WP_ERR_SIZE},
      {"too wide", wallpaper({too_wide}), 0, LK_WP_ERR_GEOMETRY},
      {"compressed", wallpaper({compressed}), 0, LK_WP_ERR_VERSION},
      {"frame count lies", wallpaper({too_many}), 3, LK_WP_ERR_HEADER},
      {"past the count", wallpaper({ok}), 1, LK_WP_ERR_FRAME},
  };
  static std::vector<int> rcs;
  static std::vector<bool> null_pixels, screen_kept;
  static std::vector<size_t> reports;
  static bool after_ok;
  rcs.clear();
  null_pixels.clear();
  screen_kept.clear();
  reports.clear();
  vk_Run(volumes_only(), [ok] {
    setup();
    for (const Case& c : cases) {
      if (!c.file.empty()) put(LK_WALLPAPER_FILE, c.file);  // the missing case runs first
      for (auto& p : vScreenMem[0]) p = 0x1234;
      const size_t before = vk_NonFatalReports().size();
      IconTable_t info{1, 1, 1, 1, 1, 1, 1, nullptr, 1};
      rcs.push_back(lk_GetImageHeader(c.frame, 0, &info));
      const u8* pixels = lk_GetSavedWallpaperFrame(c.frame);
      null_pixels.push_back(pixels == nullptr && info.width == 0 && info.size == 0);
      lk4_8GraphicWindow(LCD_SCREEN1, ax_pos, ay_pos, awidth, aheight, asize, abit_size, aversion, pixels, arop, 0);
      bool kept = true;
      for (auto p : vScreenMem[0]) kept = kept && p == 0x1234;
      screen_kept.push_back(kept);
      reports.push_back(vk_NonFatalReports().size() - before);
    }
    // The screen around still draws: a good file afterwards draws as usual.
    put(LK_WALLPAPER_FILE, wallpaper({ok}));
    after_ok = draw_frame(0) && px(10, 10) == 0xF800;
  }, nullptr, 10 * VTIME_NS_PER_S);
  ASSERT_EQ(rcs.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(rcs[i], c.rc) << c.what;
    EXPECT_TRUE(null_pixels[i]) << c.what;
    EXPECT_TRUE(screen_kept[i]) << c.what << ": nothing drawn";
    EXPECT_EQ(reports[i], 2u) << c.what << ": each read reported non-fatal";
  }
  EXPECT_TRUE(after_ok);
}

TEST(SavedWallpaper, WallpaperNumbers) {
  static IconTable_t none, unknown;
  vk_Run(volumes_only(), [] {
    setup();
    none = lk_GetWallpaperBitmapInfo(LK_WALLPAPER_NONE, 0, 0);
    unknown = lk_GetWallpaperBitmapInfo(40, 0, 0);
  }, nullptr, 3 * VTIME_NS_PER_S);
  EXPECT_EQ(none.size, 0u);
  EXPECT_EQ(none.bitmap, nullptr);
  EXPECT_EQ(none.version, LK_IMAGE_RAW);
  EXPECT_EQ(none.duration, 0xFFFF);
  EXPECT_EQ(unknown.bitmap, nullptr);
  EXPECT_EQ(unknown.width, 240);
}

}  // namespace
