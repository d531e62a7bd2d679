// The refresh request on the display handler's kit (the handler, the imaging render slice,
// the display engine and the panel): a drawing in screen buffer 0, refreshed through
// lkoem31_LcdInvalidate, reaches the panel's frame buffer; the PNG of the panel equals the
// PNG of the buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lcd/lcd_backend.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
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

void draw_screen(u16 seed) {
  ClearAllScreenInvalid();
  const Position_t band{0, 0, 240, 60};
  lk_DrawGradationFillBox(&band, 1, 100, 100, 0x001F, static_cast<u32>(0xF800 ^ seed), LCD_SCREEN1);
  dsc0_FillBox(20, 80, 200, 120, static_cast<t_ColorMain>(0x07E0 + seed), 0, LCD_SCREEN1);
  const Position_t ring{40, 100, 160, 80};
  lk_DrawEllipseScreen(&ring, 3, 0x0000, 0, LCD_SCREEN1);
  const Position_t veil{0, 220, 240, 100};
  lk_MakeTransparentScreenColor(&veil, 0, FOGGYTYPE_TRANSPARENT, 40, LCD_SCREEN1, 0xF81F);
}

struct RefreshCase {
  const char* what;
  u16 x, y, w, h;
};
const RefreshCase kRefreshes[] = {
    {"the whole screen", 0, 0, 240, 320},
    {"a rectangle", 10, 20, 100, 50},
};

TEST(Refresh, ARefreshOfBufferZeroMakesThePanelShowIt) {
  for (const RefreshCase& c : kRefreshes) {
    SCOPED_TRACE(c.what);
    hk_Boot();
    hk_Run(50 * kMs);
    // First the whole screen as it is, then a new drawing of which only the rectangle is sent.
    hk_InTask([] {
      RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);  // the drawing lock, as the image sets it
      draw_screen(0);
      lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
    });
    hk_Run(100 * kMs);
    const std::vector<u16> first(vScreenMem[0], vScreenMem[0] + LK_SCREEN_PIXELS);
    hk_InTask([c] {
      draw_screen(0x0421);
      lkoem31_LcdInvalidate(c.x, c.y, c.w, c.h, 0, 0);
    });
    hk_Run(100 * kMs);
    std::vector<u16> expected = first;
    for (u32 y = c.y; y < static_cast<u32>(c.y + c.h); ++y)
      for (u32 x = c.x; x < static_cast<u32>(c.x + c.w); ++x) expected[y * 240 + x] = vScreenMem[0][y * 240 + x];
    EXPECT_EQ(png("panel", lcd_backend_frame()), png("expected", expected.data()));
    EXPECT_TRUE(hk_NonFatalErrors().empty());
  }
}

}  // namespace
