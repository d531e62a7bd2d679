// The screen as PNG: every RGB565 value comes back from the written file (read with libpng
// here; the decoders of other programs are the scenario's peers).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen_png.h"
#include "test_support/temp_dir.h"

namespace {

TEST(ScreenPng, ChannelsExpandAndComeBackForEveryValue) {
  for (u32 v = 0; v <= 0xFFFF; ++v) {
    u8 rgb[3];
    screen_rgb565_to_rgb8(static_cast<u16>(v), rgb);
    ASSERT_EQ(screen_rgb8_to_rgb565(rgb), v);
  }
  u8 white[3];
  screen_rgb565_to_rgb8(0xFFFF, white);
  EXPECT_EQ(white[0], 255);
  EXPECT_EQ(white[1], 255);
  EXPECT_EQ(white[2], 255);
}

TEST(ScreenPng, FileHoldsThePixelsAndTheirSignificantBits) {
  constexpr u32 kW = 240, kH = 320;
  std::vector<u16> pixels(kW * kH);
  for (u32 i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u16>(i * 2654435761u >> 16);
  const std::string path = test_own_dir() + "/screen_png_test.png";
  std::string error;
  ASSERT_TRUE(screen_write_png(path.c_str(), pixels.data(), kW, kH, &error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
  EXPECT_EQ(image.width, kW);
  EXPECT_EQ(image.height, kH);
  image.format = PNG_FORMAT_RGB;
  std::vector<u8> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  for (u32 i = 0; i < pixels.size(); ++i) ASSERT_EQ(screen_rgb8_to_rgb565(&rgb[3 * i]), pixels[i]) << "pixel " << i;

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  png_color_8p bits = nullptr;
  ASSERT_NE(png_get_sBIT(png, info, &bits), 0u);
  EXPECT_EQ(bits->red, 5);
  EXPECT_EQ(bits->green, 6);
  EXPECT_EQ(bits->blue, 5);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  std::remove(path.c_str());
}

TEST(ScreenPng, UnwritablePlaceIsToldNotHidden) {
  const u16 pixel = 0;
  std::string error;
  EXPECT_FALSE(screen_write_png("/nonexistent-folder/x.png", &pixel, 1, 1, &error));
  EXPECT_NE(error.find("cannot create the file"), std::string::npos) << error;
}

}  // namespace
