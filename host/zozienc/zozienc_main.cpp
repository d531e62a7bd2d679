// zozienc: makes an image of one of the three generations from a PNG file.
//
//   zozienc KIND IN.png OUT       KIND: block (mode 0), block-dct:QP, latest, latest-alpha,
//                                 first, first-a7, first-alpha, short
//
// Colours are cut to RGB565; the alpha kinds keep the PNG's alpha channel.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zozienc.h"

namespace {

bool read_png(const char* path, int& w, int& h, std::vector<u8>& rgba) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&img, path) == 0) return false;
  img.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(img));
  if (png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) == 0) return false;
  w = int(img.width), h = int(img.height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zozienc KIND IN.png OUT\n");
    return 2;
  }
  int w = 0, h = 0;
  std::vector<u8> rgba;
  if (!read_png(argv[2], w, h, rgba)) {
    std::fprintf(stderr, "zozienc: cannot read %s\n", argv[2]);
    return 1;
  }
  zozienc::Pixels px(size_t(w * h));
  std::vector<u8> alpha(size_t(w * h)), r(px.size()), g(px.size()), b(px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    const u8* p = &rgba[4 * i];
    px[i] = u16((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
    r[i] = p[0], g[i] = p[1], b[i] = p[2], alpha[i] = p[3];
  }
  const std::string kind = argv[1];
  zozienc::Bytes out;
  if (kind == "block") out = zozienc::block_mode0(px, w, h);
  else if (kind.rfind("block-dct:", 0) == 0) out = zozienc::block_transform(r, g, b, w, h, std::atoi(kind.c_str() + 10));
  else if (kind == "latest") out = zozienc::latest_still(px, {}, w, h);
  else if (kind == "latest-alpha") out = zozienc::latest_still(px, alpha, w, h);
  else if (kind == "first") out = zozienc::first_still(px, {}, w, h);
  else if (kind == "first-a7") out = zozienc::first_still(px, {}, w, h, zozienc::Coding::A7LL);
  else if (kind == "first-alpha") out = zozienc::first_still(px, alpha, w, h);
  else if (kind == "short" && w <= 255 && h <= 255) out = zozienc::first_short(px, w, h);
  if (out.empty()) {
    std::fprintf(stderr, "zozienc: cannot make a %s image of %d x %d\n", kind.c_str(), w, h);
    return 1;
  }
  FILE* f = std::fopen(argv[3], "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
    std::fprintf(stderr, "zozienc: cannot write %s\n", argv[3]);
    return 1;
  }
  std::fclose(f);
  return 0;
}
