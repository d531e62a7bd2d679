// Prints the block generation's dequantisation and inverse transform on random coefficient
// lists, one case a line, for the numpy reference (zozi_transform_check.py) to recompute:
//   qp count level,run ... | pred x16 | m x16 | out x16   (out "refused" when the decoder refuses)
#include <cstdio>

#include "mmi_resimage/zozi_codec.h"

int main() {
  u32 s = 20261217;
  auto rnd = [&](u32 n) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) % n;
  };
  for (int k = 0; k < 300; ++k) {
    const int qp = int(rnd(52));
    Im9CoefList l{};
    const int g = im9_LEVEL_BITS[size_t(qp)];
    const int max_level = k % 10 == 9 ? (1 << g) - 1 : 6;  // now and then the escape's largest
    int pos = -1;
    l.count = int(rnd(16)) + 1;
    for (int j = 0; j < l.count; ++j) {
      const u8 run = u8(rnd(3));
      if (pos + 1 + run > 15) {
        l.count = j;
        break;
      }
      pos += 1 + run;
      l.run[j] = run;
      l.level[j] = s32(rnd(u32(max_level > 0 ? max_level : 1))) + 1;
      if (rnd(2) == 0) l.level[j] = -l.level[j];
    }
    if (l.count == 0) l.count = 1, l.level[0] = 1, l.run[0] = 0;
    u8 pred[16], out[16];
    for (u8& p : pred) p = u8(rnd(256));
    s32 m[16];
    im9_InverseTransform(l, qp, m);
    const int rc = im9_Reconstruct4x4(l, qp, pred, out);
    std::printf("%d %d", qp, l.count);
    for (int j = 0; j < l.count; ++j) std::printf(" %d,%d", int(l.level[j]), int(l.run[j]));
    std::printf(" |");
    for (u8 p : pred) std::printf(" %d", p);
    std::printf(" |");
    for (s32 v : m) std::printf(" %d", int(v));
    std::printf(" |");
    if (rc != 0) std::printf(" refused");
    else
      for (u8 v : out) std::printf(" %d", v);
    std::printf("\n");
  }
  return 0;
}
