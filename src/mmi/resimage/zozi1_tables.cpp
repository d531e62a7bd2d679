// The codec's constant tables. The difference tables begin with the rows the format fixes
// and go on with every further difference in order of growing size (docs/formats/
// zozi-images.md gives the rule), each value once modulo 65536; the encoder reads the same
// arrays, so images made here decode here.
#include <algorithm>
#include <array>

#include "mmi_resimage/zozi_codec.h"

namespace {

// Fills a table of N entries: the fixed head, then candidates of growing cost. A candidate
// of cost k is (a, b, c) with max(2|a|, |b|, 2|c|) == k for colour (a red, b green, c blue
// steps times the scale), or max(|a|, |b|) == k for two alpha bytes (c unused).
template <size_t N, size_t H>
constexpr std::array<s32, N> fill(const s32 (&head)[H], s32 scale, bool alpha) {
  std::array<s32, N> t{};
  size_t n = 0;
  auto seen = [&](s32 v) {
    for (size_t i = 0; i < n; ++i)
      if (((t[i] - v) & 0xFFFF) == 0) return true;
    return false;
  };
  auto add = [&](s32 v) {
    if (n < N && (n == 0 || ((v & 0xFFFF) != 0 && !seen(v)))) t[n++] = v;
  };
  for (s32 v : head) add(v);
  for (int k = 1; n < N && k < 256; ++k) {
    if (alpha) {
      for (int a = -k; a <= k; ++a)
        for (int b = -k; b <= k; ++b)
          if ((a < 0 ? -a : a) == k || (b < 0 ? -b : b) == k) add(s32(b * 256 + a));
    } else {
      const int r = k / 2;
      for (int a = -r; a <= r; ++a)
        for (int b = -k; b <= k; ++b)
          for (int c = -r; c <= r; ++c) {
            const int cost = std::max(std::max(2 * (a < 0 ? -a : a), b < 0 ? -b : b), 2 * (c < 0 ? -c : c));
            if (cost == k) add(scale * s32(a * 2048 + b * 32 + c));
          }
    }
  }
  return t;
}

constexpr s32 kOriHead[] = {0, -32, 32, -1, -2080, -2048, -33, 1, 2048, 33, 2080, 2113, -2113, -2081, 2081};
constexpr s32 kRgb121Head[] = {0, 2, -2, -4096, 4226, 4096, -4226, -128, 128, -130, 130, -4224, 4224, -64, 4098};
// Alpha: after the fixed head the jumps between transparent and opaque in either byte.
constexpr s32 kAlphaHead[] = {0,   1,  -256, -1,  256, -512, 512,   2,      -2,    9,
                              10,  177, -45312, 6, 1536, 255, -255, 65280, -65280, 65535 - 256};
constexpr s32 kBlockHead[] = {-2048, 2048, -32, 32, 2080, -2080, -1, 1, -33, 33, -64, 64, -4096, 4096, 2112, -2112};

// The block generation's table has no zero entry: its head starts with real differences.
template <size_t N, size_t H>
constexpr std::array<s32, N> fill_block(const s32 (&head)[H]) {
  s32 h[H + 1]{};
  for (size_t i = 0; i < H; ++i) h[i + 1] = head[i];
  const std::array<s32, N + 1> with_zero = fill<N + 1>(h, 1, false);
  std::array<s32, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = with_zero[i + 1];
  return t;
}

constexpr auto make_twice(const std::array<s32, 508>& a) {
  std::array<s32, 508> t{};
  for (size_t i = 0; i < a.size(); ++i) t[i] = 2 * a[i];
  return t;
}

constexpr auto make_dequant() {
  constexpr s32 abc[6][3] = {{10, 13, 16}, {11, 14, 18}, {13, 16, 20}, {14, 18, 23}, {16, 20, 25}, {18, 23, 29}};
  constexpr u8 scan[16] = {0, 4, 1, 2, 5, 8, 12, 9, 6, 3, 7, 10, 13, 14, 11, 15};
  std::array<std::array<s32, 16>, 6> t{};
  for (int k = 0; k < 6; ++k)
    for (int n = 0; n < 16; ++n) {
      const int row = scan[n] / 4, col = scan[n] % 4;
      const bool even = row % 2 == 0 && col % 2 == 0, odd = row % 2 == 1 && col % 2 == 1;
      t[size_t(k)][size_t(n)] = even ? abc[k][0] : odd ? abc[k][2] : abc[k][1];
    }
  return t;
}

constexpr auto make_level_bits() {
  std::array<u8, 52> t{};
  for (int qp = 0; qp < 52; ++qp)
    t[size_t(qp)] = u8(qp == 0 ? 0 : qp <= 3 ? 11 : qp <= 9 ? 10 : qp <= 15 ? 9 : qp <= 21 ? 8 : qp <= 28 ? 7
                                  : qp <= 34 ? 6 : qp <= 40 ? 5 : qp <= 46 ? 4 : 3);
  return t;
}

constexpr auto make_clp() {
  std::array<u8, 424> t{};
  for (int v = -IM9_CLP_BIAS; v < 424 - IM9_CLP_BIAS; ++v) t[size_t(v + IM9_CLP_BIAS)] = u8(v < 0 ? 0 : v > 255 ? 255 : v);
  return t;
}

}  // namespace

constexpr std::array<s32, 512> kOri = fill<512>(kOriHead, 1, false);
constexpr std::array<s32, 512> kRgb121 = fill<512>(kRgb121Head, 2, false);
constexpr std::array<s32, 255> kAlpha = fill<255>(kAlphaHead, 1, true);
constexpr std::array<s32, 508> kBlock = fill_block<508>(kBlockHead);
static_assert(kOri[14] == 2081 && kOri[511] != 0, "the colour table is full");
static_assert(kRgb121[14] == 4098 && kRgb121[511] != 0, "the coarse table is full");
static_assert(kAlpha[14] == 1536 && kAlpha[254] != 0, "the alpha table is full");
static_assert(kBlock[15] == -2112 && kBlock[507] != 0, "the block table is full");

const std::array<s32, 512> ori_deltaRGB = kOri;
const std::array<s32, 512> deltaRGB_RGB121 = kRgb121;
const std::array<s32, 255> ori_deltaRGB_8bit = kAlpha;
const std::array<s32, 508> deltaRGB = kBlock;
const std::array<s32, 508> qnt_deltaRGB = make_twice(kBlock);

const std::array<u8, 16> im9_SNGL_SCAN_LINEAR = {0, 4, 1, 2, 5, 8, 12, 9, 6, 3, 7, 10, 13, 14, 11, 15};
const std::array<u8, 52> im9_LEVEL_BITS = make_level_bits();
const std::array<std::array<s32, 16>, 6> im9_DEQUANT_COEF = make_dequant();
const std::array<u8, 424> im9_CLP = make_clp();
