// The drawing's pixel throughput on the host, in megapixels per second, beside pixman doing
// the nearest operation on the same buffers:
// * a constant-opacity blend of a 240 x 320 RGB565 image onto a screen buffer (operation 33
//   at opacity 128) beside pixman's OVER with a constant 50 % mask;
// * a per-pixel-alpha blend (the RGB565 + alpha format) beside the same pixman operation;
// * a plain blit (operation 0) beside pixman's SRC.
// The blitters are called directly (the caller of a blitter holds the drawing lock, which
// this program, without a kernel, does not need). The ratios handset / pixman are printed.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "bench_ratio.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"

namespace {

constexpr int kW = LK_SCREEN_WIDTH, kH = LK_SCREEN_HEIGHT;
constexpr s64 kPixels = kW * kH;

std::vector<u8> image(bool with_alpha) {
  std::vector<u8> d;
  u32 s = 12345;
  for (s64 i = 0; i < kPixels; ++i) {
    s = s * 1103515245u + 12345u;
    const u16 p = static_cast<u16>(s >> 9);
    d.push_back(static_cast<u8>(p));
    d.push_back(static_cast<u8>(p >> 8));
    if (with_alpha) d.push_back(static_cast<u8>(s >> 24));
  }
  return d;
}

void blit(const std::vector<u8>& data, u8 type, u8 op, int opacity) {
  t_LkDisplayItem item{};
  lkwdg02_MakeLcdTarget(&item.s_LcdTrgt, LCD_SCREEN2);
  item.s_ImgItem = {type, data.data(), {static_cast<u16>(kW), static_cast<u16>(kH)}};
  item.s_MvOffset = {1, 1};
  item.s_MvDirection = {1, 1};
  item.v_OprType = op;
  const t_LkPixelItem pix{0, 0, 0xFFFF, LK_TRANSPARENT_KEY, opacity};
  if (type == LK_IMG_TYPE_RGB565ALPHA) {
    lkwdg02_DisplayItemRGB565Alpha(&item, &pix);
  } else {
    lkwdg02_DisplayItemRGB565(&item, &pix);
  }
}

void rate(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_HandsetConstantBlend(benchmark::State& state) {
  const std::vector<u8> data = image(false);
  for (auto _ : state) blit(data, LK_IMG_TYPE_RGB565, 33, 128);
  rate(state);
}
void BM_HandsetAlphaBlend(benchmark::State& state) {
  const std::vector<u8> data = image(true);
  for (auto _ : state) blit(data, LK_IMG_TYPE_RGB565ALPHA, 33, 255);
  rate(state);
}
void BM_HandsetBlit(benchmark::State& state) {
  const std::vector<u8> data = image(false);
  for (auto _ : state) blit(data, LK_IMG_TYPE_RGB565, 0, 255);
  rate(state);
}

// pixman on the same source pixels and the same destination buffer.
void pixman_run(benchmark::State& state, pixman_op_t op, bool masked) {
  const std::vector<u8> data = image(false);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                 reinterpret_cast<uint32_t*>(const_cast<u8*>(data.data())), kW * 2);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                 reinterpret_cast<uint32_t*>(vScreenMem[LCD_SCREEN2]), kW * 2);
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = masked ? pixman_image_create_solid_fill(&half) : nullptr;
  for (auto _ : state) pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
  if (mask != nullptr) pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
  rate(state);
}
void BM_PixmanOverConstantMask(benchmark::State& state) { pixman_run(state, PIXMAN_OP_OVER, true); }
void BM_PixmanSrc(benchmark::State& state) { pixman_run(state, PIXMAN_OP_SRC, false); }

BENCHMARK(BM_HandsetConstantBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandsetAlphaBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandsetBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverConstantMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanSrc)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv,
                    {{"BM_HandsetConstantBlend", "BM_PixmanOverConstantMask"},
                     {"BM_HandsetAlphaBlend", "BM_PixmanOverConstantMask"},
                     {"BM_HandsetBlit", "BM_PixmanSrc"}});
}
