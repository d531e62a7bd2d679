// Layers onto screen buffers, the palette of the 8-bit layer format and the perspective
// matrices.
#include <gtest/gtest.h>

#include <vector>

#include "mmi_draw/qt_blend.h"

namespace {

struct Target {
  std::vector<u8> pixels;
  VIDEO_TARGET t{};
  Target(u8 type, u16 bpp, int w, int h, int angle = 0) : pixels(size_t(w * h * bpp / 8), 0) {
    t.width = u16(w);
    t.height = u16(h);
    t.pitch = u16(w * bpp / 8);
    t.bpPixel = bpp;
    t.pixelType = type;
    t.pPixelBuffer = pixels.data();
    t.right = w;
    t.bottom = h;
    t.nScreenAngle = angle;
  }
  u32 at(int x, int y) const {
    const u8* p = pixels.data() + y * t.pitch + x * t.bpPixel / 8;
    return t.bpPixel == 8 ? p[0] : t.bpPixel == 16 ? u32(p[0] | p[1] << 8) : u32(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
  }
  void set(int x, int y, u32 v) {
    u8* p = pixels.data() + y * t.pitch + x * t.bpPixel / 8;
    for (int i = 0; i < t.bpPixel / 8; ++i) p[i] = u8(v >> (8 * i));
  }
};

TEST(Blend, PaletteRampsAndAlphaColours) {
  u32 colours[12] = {};
  colours[3] = 0x00204060;   // nibbles red 2, green 4, blue 6
  const u32 alpha_colours[4] = {0x123456, 0, 0, 0};
  qt_GenColorLookUpTable(colours, alpha_colours);
  EXPECT_EQ(qt_ColorLookUpTable[0x3F], 0xFF000000u | 60u << 16 | 90u << 8 | 120u);
  EXPECT_EQ(qt_ColorLookUpTable[0x30], 0xFF0F0F0Fu) << "level 0 is a near black";
  EXPECT_EQ(qt_ColorLookUpTable[192 + 3], (3u * 16 + 15) << 24 | 0x123456u);
}

TEST(Blend, LayersOntoAScreenBuffer) {
  u32 colours[12] = {};
  colours[3] = 0x00204060;
  const u32 alpha_colours[4] = {};
  qt_GenColorLookUpTable(colours, alpha_colours);
  struct Case { u8 src_type; u16 bpp; u32 src; u32 dst_before; u32 want; };
  const Case cases[] = {
      {13, 8, 0xFF, 0x1234, 0x1234},                                     // palette index 255: transparent
      {13, 8, 0x3F, 0x0000, u32((60 * 255 / 256 >> 3) << 11 | (90 * 255 / 256 >> 2) << 5 | (120 * 255 / 256 >> 3))},
      {1, 16, 0xFFFF, 0x0000, 0xFFFF},                                   // full coverage of white
      {1, 16, 0x0000, 0x1234, 0x1234},                                   // no coverage
      {20, 16, 0xF81F, 0x1234, 0x1234},                                  // the key colour
      {30, 8, 0x50, 0x0000, 5 * 0x1082 + 0x0861},                        // 4-bit grey, the even pixel
  };
  for (const Case& c : cases) {
    Target dst(1, 16, 8, 8), src(c.src_type, c.bpp, 8, 8);
    dst.set(2, 2, c.dst_before);
    src.set(0, 0, c.src);
    qt_BlendTarget(&dst.t, &src.t, 2, 2, 0, 0, 1, 1, 0xFFFFFF);
    EXPECT_EQ(dst.at(2, 2), c.want) << "source type " << int(c.src_type);
  }
}

TEST(Blend, AnglesMustAgreeAndRectanglesAreCut) {
  Target dst(1, 16, 8, 8), src(1, 16, 8, 8, 90);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) src.set(x, y, 0xFFFF);
  qt_BlendTarget(&dst.t, &src.t, 0, 0, 0, 0, 8, 8, 0xFFFFFF);
  for (u8 b : dst.pixels) ASSERT_EQ(b, 0) << "different screen angles compose nothing";
  src.t.nScreenAngle = 0;
  qt_BlendTarget(&dst.t, &src.t, 6, 1, 0, 0, 5, 2, 0xFFFFFF);   // reaches past the right edge
  EXPECT_EQ(dst.at(6, 1), 0xFFFFu);
  EXPECT_EQ(dst.at(7, 2), 0xFFFFu);
  EXPECT_EQ(dst.at(5, 1), 0u);
  EXPECT_EQ(dst.at(6, 3), 0u);
}

TEST(Blend, PerspectiveMatrices) {
  qt_get_trapezoid_metrix();
  struct Case { int x, y, want_x, want_y, want2_x, want2_y; };
  const Case corners[] = {{256, 300, 100, 0, 0, 0}, {768, 300, 450, 0, 500, 0}, {256, 812, 0, 500, 100, 500},
                          {768, 812, 500, 500, 450, 500}};
  for (const Case& c : corners) {
    int x, y;
    qt_matrix3_transform_point(c.x, c.y, &x, &y);
    EXPECT_NEAR(x, c.want_x, 1) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.want_y, 1) << c.x << "," << c.y;
    qt_matrix3_transform_point2(c.x, c.y, &x, &y);
    EXPECT_NEAR(x, c.want2_x, 1) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.want2_y, 1) << c.x << "," << c.y;
  }
  GimpMatrix3 m;
  gimp_matrix3_identity(m);
  m[2][2] = 0;   // the divisor is 0: taken as 1
  double nx, ny;
  gimp_matrix3_transform_point(m, 3, 4, &nx, &ny);
  EXPECT_EQ(nx, 3.0);
  EXPECT_EQ(ny, 4.0);
}

}  // namespace
