// The glyph pixel writers: blending at each format's precision, transparency, the alpha
// formats, the palette format, clipping, and the gamma rows.
#include <gtest/gtest.h>

#include <vector>

#include "mmi_draw/qt.h"

namespace {

struct Target {
  std::vector<u8> pixels;
  std::vector<u8> alpha;
  VIDEO_TARGET t{};
  Target(u8 type, u16 bpp, int w = 8, int h = 8) : pixels(size_t(w * h * bpp / 8), 0), alpha(size_t(w * h), 0) {
    t.width = u16(w);
    t.height = u16(h);
    t.pitch = u16(w * bpp / 8);
    t.bpPixel = bpp;
    t.pixelType = type;
    t.pPixelBuffer = pixels.data();
    t.pAlphaBuffer = alpha.data();
    t.right = w;
    t.bottom = h;
  }
  u32 at(int x, int y) const {
    const u8* p = pixels.data() + y * t.pitch + x * t.bpPixel / 8;
    if (t.bpPixel == 8) return p[0];
    if (t.bpPixel == 16) return u32(p[0] | p[1] << 8);
    return u32(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
  }
};

// A 4 x 4 glyph of one coverage value.
struct Glyph {
  std::vector<u8> cov;
  QBITMAP bm{};
  explicit Glyph(u8 c) : cov(16, c) { bm = QBITMAP{4, 4, 4, 4, 256, cov.data()}; }
};

void draw(Target& t, Glyph& g, u32 colour, int x = 2, int y = 6) {
  t_qt_Writer w = qt_WriterOf(t.t.pixelType);
  ASSERT_NE(w, nullptr);
  // Left bearing 0, top bearing 4: the glyph covers x..x+3, y-4..y-1.
  w(&t.t, x, y, 4, 0, &g.bm, 0, 4, colour, 0, 0);
}

class Writers : public ::testing::Test {
 protected:
  void SetUp() override {
    qt_BuildGammaTables();
    qt_SetGamma(5);
    qt_SetUseBkColor(0);
    qt_SetRefferenceTargetBuffer(nullptr);
  }
};

TEST_F(Writers, BlendAtEachFormatsPrecision) {
  struct Case { u8 type; u16 bpp; u8 coverage; u32 colour; u32 want; };
  const Case cases[] = {
      {1, 16, 128, 0xFFFFFF, u32(16 << 11 | 32 << 5 | 16)},    // white on black at half coverage
      {1, 16, 255, 0xFF0000, 0xF800},
      {2, 16, 255, 0xFF0000, 0x001F},                          // red in the low bits
      {5, 32, 128, 0xFFFFFF, 0x007F7F7F},                      // no +127 rounding at 8 bits
      {7, 32, 255, 0x123456, 0x00113355},                      // full coverage still truncates: v x 255 / 256
      {8, 32, 255, 0x123456, 0x00553311},
      {27, 16, 255, 0xFFFFFF, 0xFFFF},                         // bit 15 set on every written pixel
      {1, 16, 128, 0xFF000000 | 0xFFFFFF, 0},                  // transparency 255: nothing changes
      {13, 8, 0xFF, 3, 0x3F},                                  // palette colour and level
      {0, 8, 77, 0xFFFFFF, 77},                                // the coverage itself
  };
  for (const Case& c : cases) {
    Target t(c.type, c.bpp);
    Glyph g(c.coverage);
    draw(t, g, c.colour);
    EXPECT_EQ(t.at(3, 3), c.want) << "type " << int(c.type) << " coverage " << int(c.coverage);
    EXPECT_EQ(t.at(0, 0), 0u) << "outside the glyph";
  }
}

TEST_F(Writers, AlphaFormatsOntoTransparentPixels) {
  Target rgba(29, 16);
  Glyph g(200);
  draw(rgba, g, 0x00FF00);
  EXPECT_EQ(rgba.at(3, 3), 0x07E0u) << "pure text colour";
  EXPECT_EQ(rgba.alpha[3 * 8 + 3], 200) << "the coverage as alpha";
  Target osd(23, 16);
  draw(osd, g, 0xFF8040);
  EXPECT_EQ(osd.at(3, 3), u32((200 >> 4) << 12 | 0xF << 8 | 0x8 << 4 | 0x4));
  Target argb(14, 32);
  draw(argb, g, 0x102030);
  EXPECT_EQ(argb.at(3, 3), 0xC8102030u);
}

TEST_F(Writers, ClippedToTheClipRectangle) {
  Target t(1, 16);
  t.t.left = 4;   // the glyph spans x 2..5: only 4 and 5 are drawn
  Glyph g(255);
  draw(t, g, 0xFFFFFF);
  EXPECT_EQ(t.at(3, 3), 0u);
  EXPECT_EQ(t.at(4, 3), 0xFFFFu);
  EXPECT_EQ(t.at(5, 3), 0xFFFFu);
  Target out(1, 16);
  draw(out, g, 0xFFFFFF, -10, 6);   // wholly outside
  for (u8 b : out.pixels) ASSERT_EQ(b, 0);
}

TEST_F(Writers, GammaRowsAndFormatsWithoutWriter) {
  struct Case { int row, in, out; };
  const Case cases[] = {{5, 128, 128}, {0, 1, 16}, {0, 128, 181}, {10, 128, 91}, {10, 254, 254}, {3, 0, 0}, {7, 255, 255}};
  for (const Case& c : cases) EXPECT_EQ(qt_GammaTab[c.row][c.in], c.out) << c.row << "/" << c.in;
  for (int type : {3, 4, 6, 26, 32, -1}) EXPECT_EQ(qt_WriterOf(type), nullptr) << type;
  for (int type : {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31})
    EXPECT_NE(qt_WriterOf(type), nullptr) << type;
  EXPECT_EQ(qt_SetGamma(11), 5) << "11 is ignored";
  qt_SetGamma(0);
  EXPECT_EQ(qt_IncreaseGamma(), 0);
  qt_SetGamma(10);
  EXPECT_EQ(qt_DecreaseGamma(), 10);
}

}  // namespace
