// The panel driver's pictures, constant data of the image: the start-up picture shown
// from power-on until the user interface draws, and the factory-test screen's banner and
// line.
#include <array>

#include "display/lcd.h"

namespace {

constexpr u16 rgb565(u32 r, u32 g, u32 b) { return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

template <u32 N>
struct Picture {
  u16 p[N];
};

// A vertical blue gradient with a light frame around a centred panel and three coloured
// bars in it.
constexpr Picture<LCD_WIDTH_PIXELS * LCD_HEIGHT_PIXELS> make_start_picture() {
  Picture<LCD_WIDTH_PIXELS * LCD_HEIGHT_PIXELS> pic{};
  constexpr u16 bars[3] = {rgb565(230, 60, 50), rgb565(60, 200, 80), rgb565(250, 210, 40)};
  for (u32 y = 0; y < LCD_HEIGHT_PIXELS; ++y) {
    for (u32 x = 0; x < LCD_WIDTH_PIXELS; ++x) {
      u16 c = rgb565(10, 20 + y / 4, 60 + y / 2);
      const bool in_panel = x >= 40 && x < 200 && y >= 110 && y < 210;
      const bool frame = in_panel && (x < 44 || x >= 196 || y < 114 || y >= 206);
      if (frame) {
        c = rgb565(235, 235, 240);
      } else if (in_panel) {
        c = y >= 130 && y < 190 ? bars[(x - 44) * 3 / 152] : rgb565(25, 30, 45);
      }
      pic.p[y * LCD_WIDTH_PIXELS + x] = c;
    }
  }
  return pic;
}

// Eight colour bars, black and white edges.
constexpr Picture<LCD_WIDTH_PIXELS * LCD_TAT_BANNER_ROWS> make_tat_banner() {
  Picture<LCD_WIDTH_PIXELS * LCD_TAT_BANNER_ROWS> pic{};
  constexpr u16 bars[8] = {rgb565(255, 255, 255), rgb565(255, 255, 0), rgb565(0, 255, 255), rgb565(0, 255, 0),
                           rgb565(255, 0, 255),   rgb565(255, 0, 0),   rgb565(0, 0, 255),   rgb565(0, 0, 0)};
  for (u32 y = 0; y < LCD_TAT_BANNER_ROWS; ++y) {
    for (u32 x = 0; x < LCD_WIDTH_PIXELS; ++x) {
      pic.p[y * LCD_WIDTH_PIXELS + x] = y == 0 || y == LCD_TAT_BANNER_ROWS - 1 ? rgb565(0, 0, 0) : bars[x / 30];
    }
  }
  return pic;
}

constexpr Picture<LCD_WIDTH_PIXELS> make_tat_line() {
  Picture<LCD_WIDTH_PIXELS> pic{};
  for (u32 x = 0; x < LCD_WIDTH_PIXELS; ++x) pic.p[x] = rgb565(128, 128, 128);
  return pic;
}

constexpr Picture<LCD_WIDTH_PIXELS * LCD_HEIGHT_PIXELS> kStartPicture = make_start_picture();
constexpr Picture<LCD_WIDTH_PIXELS * LCD_TAT_BANNER_ROWS> kTatBanner = make_tat_banner();
constexpr Picture<LCD_WIDTH_PIXELS> kTatLine = make_tat_line();

}  // namespace

const u16* const StartPicture = kStartPicture.p;
const u16* const TAT_DISPLAY = kTatBanner.p;
const u16* const TAT_DISPLAY_1Line = kTatLine.p;
