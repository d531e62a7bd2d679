// Decoding the user interface's images on the host: the icon set (91 icons of 12 x 12, the
// patterns the look's image tables draw) and a 240 x 320 background, as lossless images of
// the block and latest generations, beside libpng and QOI (libqoi-dev) decoding the same
// pixels. One iteration decodes every icon, or the background once; the ratios to libpng
// and QOI are printed after the table, with the compressed sizes as counters.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

#include "bench_ratio.h"
#include "mmi_resimage/zozi.h"
#include "zozienc.h"

namespace {

using zozienc::Bytes;
using zozienc::Pixels;

constexpr int kIcons = 91, kSide = 12, kBgW = 240, kBgH = 320;

Pixels icon(int k) {
  Pixels px(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    const bool on = ((i / kSide) / 3 + (i % kSide) / 3) % 2 == 0;
    const int p = k % 16;
    px[size_t(i)] = on ? u16(((p * 2) & 31) << 11 | ((p * 4) & 63) << 5 | (31 - p)) : u16(0xFFFF - p);
  }
  return px;
}

// A wallpaper-like picture: a sky gradient, bands, a sun disc and fine texture.
Pixels background() {
  Pixels px(kBgW * kBgH);
  for (int y = 0; y < kBgH; ++y)
    for (int x = 0; x < kBgW; ++x) {
      const int dx = x - 170, dy = y - 80;
      int r = 4 + y / 20, g = 10 + y / 8, b = 31 - y / 16;
      if (dx * dx + dy * dy < 900) r = 31, g = 50, b = 4;
      if (y > 220) r = 6 + (x / 30) % 3, g = 30 + ((x + y) % 7 == 0 ? 4 : 0), b = 6;
      px[size_t(y * kBgW + x)] = u16(r << 11 | g << 5 | b);
    }
  return px;
}

std::vector<u8> rgb_of(const Pixels& px) {
  std::vector<u8> rgb(px.size() * 3);
  for (size_t i = 0; i < px.size(); ++i) {
    const u16 c = px[i];
    rgb[3 * i] = u8((c >> 11) << 3), rgb[3 * i + 1] = u8(((c >> 5) & 63) << 2), rgb[3 * i + 2] = u8((c & 31) << 3);
  }
  return rgb;
}

Bytes png_of(const Pixels& px, int w, int h) {
  const std::vector<u8> rgb = rgb_of(px);
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION, img.width = png_uint_32(w), img.height = png_uint_32(h), img.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), 0, nullptr);
  out.resize(size);
  return out;
}

Bytes qoi_of(const Pixels& px, int w, int h) {
  const std::vector<u8> rgb = rgb_of(px);
  const qoi_desc d{unsigned(w), unsigned(h), 3, QOI_SRGB};
  int len = 0;
  void* p = qoi_encode(rgb.data(), &d, &len);
  Bytes out(static_cast<u8*>(p), static_cast<u8*>(p) + len);
  QOI_FREE(p);
  return out;
}

struct Set {
  std::vector<Bytes> block, latest, png, qoi;
  int w, h;
};
Set make(const std::vector<Pixels>& pictures, int w, int h) {
  Set s{{}, {}, {}, {}, w, h};
  for (const Pixels& px : pictures) {
    s.block.push_back(zozienc::block_mode0(px, w, h));
    s.latest.push_back(zozienc::latest_still(px, {}, w, h));
    s.png.push_back(png_of(px, w, h));
    s.qoi.push_back(qoi_of(px, w, h));
  }
  return s;
}
const Set& icons() {
  static const Set s = [] {
    std::vector<Pixels> p;
    for (int k = 0; k < kIcons; ++k) p.push_back(icon(k));
    return make(p, kSide, kSide);
  }();
  return s;
}
const Set& wallpaper() {
  static const Set s = make({background()}, kBgW, kBgH);
  return s;
}

size_t total(const std::vector<Bytes>& v) {
  size_t n = 0;
  for (const Bytes& b : v) n += b.size();
  return n;
}

enum Kind { kBlock, kLatest, kPng, kQoi };
void run(benchmark::State& state, const Set& s, Kind kind) {
  std::vector<u8> out(size_t(s.w * s.h * 4));
  const std::vector<Bytes>& imgs = kind == kBlock ? s.block : kind == kLatest ? s.latest : kind == kPng ? s.png : s.qoi;
  for (auto _ : state) {
    for (const Bytes& b : imgs) {
      int rc = 0;
      if (kind == kBlock) rc = ZOZIDecodeFrame(b.data(), int(b.size()), out.data(), int(out.size()));
      else if (kind == kLatest) rc = Latest_DideverVDecoder_DecodeFrame(b.data(), int(b.size()), out.data(), int(out.size()));
      else if (kind == kPng) {
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&img, b.data(), b.size());
        img.format = PNG_FORMAT_RGB;
        rc = png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
      } else {
        qoi_desc d;
        void* p = qoi_decode(b.data(), int(b.size()), &d, 3);
        rc = p != nullptr;
        QOI_FREE(p);
      }
      if (rc <= 0) state.SkipWithError("decode");
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["bytes"] = double(total(imgs));
  state.counters["raw"] = double(s.w * s.h * 2 * int(imgs.size()));
}

void BM_IconsBlock(benchmark::State& s) { run(s, icons(), kBlock); }
void BM_IconsLatest(benchmark::State& s) { run(s, icons(), kLatest); }
void BM_IconsPng(benchmark::State& s) { run(s, icons(), kPng); }
void BM_IconsQoi(benchmark::State& s) { run(s, icons(), kQoi); }
void BM_BackgroundBlock(benchmark::State& s) { run(s, wallpaper(), kBlock); }
void BM_BackgroundLatest(benchmark::State& s) { run(s, wallpaper(), kLatest); }
void BM_BackgroundPng(benchmark::State& s) { run(s, wallpaper(), kPng); }
void BM_BackgroundQoi(benchmark::State& s) { run(s, wallpaper(), kQoi); }
BENCHMARK(BM_IconsBlock);
BENCHMARK(BM_IconsLatest);
BENCHMARK(BM_IconsPng);
BENCHMARK(BM_IconsQoi);
BENCHMARK(BM_BackgroundBlock);
BENCHMARK(BM_BackgroundLatest);
BENCHMARK(BM_BackgroundPng);
BENCHMARK(BM_BackgroundQoi);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv,
                    {{"BM_IconsPng", "BM_IconsBlock"}, {"BM_IconsQoi", "BM_IconsBlock"}, {"BM_IconsPng", "BM_IconsLatest"},
                     {"BM_BackgroundPng", "BM_BackgroundBlock"}, {"BM_BackgroundQoi", "BM_BackgroundBlock"},
                     {"BM_BackgroundPng", "BM_BackgroundLatest"}, {"BM_BackgroundQoi", "BM_BackgroundLatest"}});
}
