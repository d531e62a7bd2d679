// The screen as a PNG file (see screen_png.h).
#include "screen_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

void screen_rgb565_to_rgb8(u16 pixel, u8 rgb[3]) {
  const u32 r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  rgb[0] = static_cast<u8>((r << 3) | (r >> 2));
  rgb[1] = static_cast<u8>((g << 2) | (g >> 4));
  rgb[2] = static_cast<u8>((b << 3) | (b >> 2));
}

u16 screen_rgb8_to_rgb565(const u8 rgb[3]) {
  return static_cast<u16>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

namespace {

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

// libpng's part, alone in its frame: a libpng error returns here through longjmp, and no
// object with a destructor lives between the setjmp and the calls that may jump.
bool write_image(PngWriter& w, std::vector<std::vector<u8>>& rows, u32 width, u32 height) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color_8 bits{};
  bits.red = 5;
  bits.green = 6;
  bits.blue = 5;
  png_set_sBIT(w.png, w.info, &bits);
  png_write_info(w.png, w.info);
  for (std::vector<u8>& row : rows) png_write_row(w.png, row.data());
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

bool screen_write_png(const char* path, const u16* pixels, u32 width, u32 height, std::string* error) {
  std::vector<std::vector<u8>> rows(height, std::vector<u8>(width * 3));
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) screen_rgb565_to_rgb8(pixels[y * width + x], &rows[y][3 * x]);
  }
  PngWriter w;
  w.file = std::fopen(path, "wb");
  if (w.file == nullptr) {
    *error = std::string("cannot create the file: ") + std::strerror(errno);
    return false;
  }
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, on_png_error, nullptr);
  if (w.png == nullptr) {
    *error = "libpng could not start";
    return false;
  }
  w.info = png_create_info_struct(w.png);
  if (w.info == nullptr) {
    *error = "libpng could not start";
    return false;
  }
  if (!write_image(w, rows, width, height)) return false;  // the error handler filled *error
  if (std::fflush(w.file) != 0) {
    *error = std::string("cannot write the file: ") + std::strerror(errno);
    return false;
  }
  return true;
}
