// The look's services on the kit of the display and keypad handlers. The refresh request
// (through the handler, the imaging render slice, the display engine and the panel): what
// the invalidate level lets through reaches the panel, and only inside its rectangle; what
// it holds back leaves the panel as it was. The keypad configurations: the key modes the
// editor process hands on are the modes the keypad handler then holds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keypad/hkbd.h"
#include "lcd/lcd_backend.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_editor/edp.h"
#include "screen_png.h"
#include "test/handler_kit.h"
#include "test_support/temp_dir.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;

std::string png(const std::string& name, const u16* pixels) {
  const std::string path = test_own_dir() + "/" + name + ".png";
  std::string error;
  EXPECT_TRUE(screen_write_png(path.c_str(), pixels, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<u16> panel() { return std::vector<u16>(lcd_backend_frame(), lcd_backend_frame() + LK_SCREEN_PIXELS); }
std::vector<u16> buffer() { return std::vector<u16>(vScreenMem[0], vScreenMem[0] + LK_SCREEN_PIXELS); }

void paint(u16 colour) {
  ClearAllScreenInvalid();
  dsc0_FillBox(0, 0, 240, 320, static_cast<t_ColorMain>(colour), 0, LCD_SCREEN1);
  dsc0_FillBox(30, 40, 120, 90, static_cast<t_ColorMain>(colour ^ 0xFFFF), 0, LCD_SCREEN1);
}

void step(std::function<void()> fn) {
  hk_InTask(std::move(fn));
  hk_Run(100 * kMs);
}

TEST(LookRefreshPanel, TheLevelDecidesWhatReachesThePanel) {
  hk_Boot();
  hk_Run(50 * kMs);
  step([] {
    RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);  // the drawing lock, as the image sets it
    lkoem_Init();                            // the level waits for a full screen
  });
  const std::vector<u16> start = panel();
  // A partial rectangle before the first full screen: dropped, the panel keeps its picture.
  step([] {
    paint(0x001F);
    lkoem31_LcdInvalidate(10, 20, 100, 50, 0, 0);
  });
  EXPECT_EQ(png("before_full", panel().data()), png("start", start.data()));
  // The full screen passes and opens the level.
  step([] { lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0); });
  const std::vector<u16> full = buffer();
  EXPECT_EQ(png("full", panel().data()), png("full_expected", full.data()));
  // Now a partial rectangle passes, and changes the panel there only.
  struct Rect {
    u16 x, y, w, h;
  };
  const Rect r{10, 20, 100, 50};
  step([r] {
    paint(0xF800);
    lkoem31_LcdInvalidate(r.x, r.y, r.w, r.h, 0, 0);
  });
  std::vector<u16> expected = full;
  const std::vector<u16> drawn = buffer();
  for (u32 y = r.y; y < u32(r.y + r.h); ++y)
    for (u32 x = r.x; x < u32(r.x + r.w); ++x) expected[y * 240 + x] = drawn[y * 240 + x];
  const std::vector<u16> partial = panel();
  EXPECT_EQ(png("partial", partial.data()), png("partial_expected", expected.data()));
  EXPECT_NE(png("partial_again", partial.data()), png("full_again", full.data())) << "the rectangle changed";
  // Paused: nothing reaches the panel.
  step([] {
    lkoem31_SetLcdInvalidateLevel(LKOEM_LCD_PAUSED);
    paint(0x07E0);
    lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
  });
  EXPECT_EQ(png("paused", panel().data()), png("partial_kept", partial.data()));
  EXPECT_TRUE(hk_NonFatalErrors().empty());
}

// Each configuration, as the editor process hands it on: the keypad handler then holds the
// modes of its pairs (for a key listed twice, the last).
TEST(LookKeyModes, TheKeypadHandlerHoldsTheModesOfEachConfiguration) {
  struct Case {
    u8 config;
    std::vector<std::pair<u8, u8>> held;  // key, mode
  };
  const Case cases[] = {
      {KBD_MAIN_MENU, {{HKBD_KEY_UP, HKBD_MULTIMEDIA4_MODE}, {HKBD_KEY_CLEAR, HKBD_RELEASE_MODE},
                       {HKBD_KEY_VOLUP, HKBD_REPEAT_MODE}, {HKBD_KEY_DIGIT, HKBD_NORMAL_MODE}}},
      {KBD_GETKEY_INCALL, {{HKBD_KEY_DIGIT, HKBD_DTMF_MODE}, {HKBD_KEY_STAR, HKBD_DTMF_MODE},
                           {HKBD_KEY_LEFT, HKBD_RELEASE_MODE}, {HKBD_KEY_VOLUP, HKBD_NORMAL_MODE}}},
      {KBD_CAM_PREVIEW, {{HKBD_KEY_OK, HKBD_DTMF_MODE}, {HKBD_KEY_CAMERA, HKBD_DTMF_MODE},
                         {HKBD_KEY_UP, HKBD_REPEAT_MODE}, {0, HKBD_DTMF_MODE}}},
      {KBD_MUSIC_KEY, {{HKBD_KEY_LEFT, HKBD_MULTIMEDIA3_MODE}, {HKBD_KEY_UP, HKBD_NORMAL_MODE},
                       {HKBD_KEY_CAMERA, HKBD_RELEASE_MODE}, {0, HKBD_NORMAL_MODE}}},
      {KBD_NORMAL, {{HKBD_KEY_UP, HKBD_NORMAL_MODE}, {HKBD_KEY_CAMERA, HKBD_RELEASE_MODE},
                    {HKBD_KEY_LEFT, HKBD_NORMAL_MODE}, {0, HKBD_RELEASE_MODE}}},
  };
  hk_Boot();
  hk_Run(50 * kMs);
  step([] { lkoem_Init(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.config));
    g_hk_edp.clear();
    step([&c] { lkoem61_SetKeyBoard(c.config); });
    ASSERT_EQ(g_hk_edp.size(), 1u);
    ASSERT_EQ(g_hk_edp[0].op, APPI_EDP_CHANGE_KBD_CONFIG_REQ);
    const std::vector<u8> bytes = g_hk_edp[0].bytes;
    hk_Send(EDP_PROCESS, HKBD_PROCESS, HKBD_SET_MODE_REQ, static_cast<u32>(bytes.size()),
            [bytes](u8* m) { std::copy(bytes.begin() + 8, bytes.end(), m + 8); });
    hk_Run(20 * kMs);
    for (const auto& [key, mode] : c.held) {
      EXPECT_EQ(a_hkbd_KeyMode[key], mode) << "key " << int(key);
      u8 asked = 0xFF;
      step([&asked, key = key] { asked = lkoem61_GetKeyMode(key); });
      EXPECT_EQ(asked, mode) << "the look reads it back";
    }
  }
  EXPECT_TRUE(hk_NonFatalErrors().empty());
}

}  // namespace
