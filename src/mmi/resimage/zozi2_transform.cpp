// The block generation's transform coding, shared by its decoder and the encoder: intra
// prediction of a 4x4 block in an 8-bit plane, and the block's reconstruction from its
// run-level list (dequantisation, the 4x4 integer inverse transform, rounding, clamping).
#include "mmi_resimage/zozi_codec.h"

namespace {

inline int f3(int a, int b, int c) { return (a + 2 * b + c + 2) >> 2; }

}  // namespace

void im9_PredictDc1stRow(const u8* P, int idx, int wdt, int x, u8 pred[16]) {
  const int dc = x == 0 ? 128 : (P[idx - 1] + P[idx + wdt - 1] + P[idx + 2 * wdt - 1] + P[idx + 3 * wdt - 1] + 2) >> 2;
  for (int i = 0; i < 16; ++i) pred[i] = u8(dc);
}

void im9_Predict4x4(const u8* P, int idx, int wdt, int mode, u8 pred[16]) {
  const int q = P[idx - wdt - 1];
  auto T = [&](int i) { return i < 0 ? q : int(P[idx - wdt + i]); };
  auto L = [&](int r) { return r < 0 ? q : int(P[idx + r * wdt - 1]); };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      int v = 0;
      switch (mode) {
        case 0:  // diagonal down-right
          v = c > r ? f3(T(c - r - 2), T(c - r - 1), T(c - r)) : c == r ? f3(L(0), q, T(0)) : f3(L(r - c), L(r - c - 1), L(r - c - 2));
          break;
        case 1: {  // horizontal-down
          const int z = 2 * r - c, k = r - c / 2;
          v = z >= 0 && z % 2 == 0 ? (L(k - 1) + L(k) + 1) >> 1
              : z >= 1             ? f3(L(k - 2), L(k - 1), L(k))
              : z == -1            ? f3(L(0), q, T(0))
                                   : f3(T(c - 1), T(c - 2), T(c - 3));
          break;
        }
        case 2:  // DC
          v = (T(0) + T(1) + T(2) + T(3) + L(0) + L(1) + L(2) + L(3) + 4) >> 3;
          break;
        case 3:  // horizontal
          v = L(r);
          break;
        case 4:  // vertical
          v = T(c);
          break;
        case 5: {  // vertical-left
          const int i = c + r / 2;
          v = r % 2 == 0 ? (T(i) + T(i + 1) + 1) >> 1 : f3(T(i), T(i + 1), T(i + 2));
          break;
        }
        case 6:  // diagonal down-left
          v = r == 3 && c == 3 ? (T(6) + 3 * T(7) + 2) >> 2 : f3(T(r + c), T(r + c + 1), T(r + c + 2));
          break;
        default: {  // horizontal-up
          const int z = 2 * r + c, k = r + c / 2;
          v = z == 0 || z == 2 || z == 4 ? (L(k) + L(k + 1) + 1) >> 1
              : z == 1 || z == 3         ? f3(L(k), L(k + 1), L(k + 2))
              : z == 5                   ? (L(2) + 3 * L(3) + 2) >> 2
                                         : L(3);
          break;
        }
      }
      pred[r * 4 + c] = u8(v);
    }
}

int im9_InverseTransform(const Im9CoefList& list, int qp, s32 m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = 0;
  if (list.count == 0 || list.level[0] == 0) return 0;
  const std::array<s32, 16>& deq = im9_DEQUANT_COEF[size_t(qp % 6)];
  const s32 scale = s32(1) << (qp / 6);
  int n = list.run[0];
  for (int j = 0;; ++j) {
    if (n > 15) return -1;
    m[im9_SNGL_SCAN_LINEAR[size_t(n)]] = list.level[j] * deq[size_t(n)] * scale;
    if (j + 1 >= list.count || list.level[j + 1] == 0 || n + 1 >= 16) break;
    n = n + 1 + list.run[j + 1];
  }
  for (int i = 0; i < 4; ++i) {
    const s32 a = m[i] + m[8 + i], b = m[i] - m[8 + i];
    const s32 d = (m[4 + i] >> 1) - m[12 + i], e = m[4 + i] + (m[12 + i] >> 1);
    m[i] = a + e, m[4 + i] = b + d, m[8 + i] = b - d, m[12 + i] = a - e;
  }
  for (int r = 0; r < 4; ++r) {
    s32* row = m + 4 * r;
    const s32 a = row[0] + row[2], b = row[0] - row[2];
    const s32 d = (row[1] >> 1) - row[3], e = row[1] + (row[3] >> 1);
    row[0] = a + e, row[1] = b + d, row[2] = b - d, row[3] = a - e;
  }
  return 0;
}

int im9_Reconstruct4x4(const Im9CoefList& list, int qp, const u8 pred[16], u8 out[16]) {
  s32 m[16];
  if (im9_InverseTransform(list, qp, m) != 0) return -1;
  for (int i = 0; i < 16; ++i) {
    const s32 v = (m[i] + 64 * pred[i] + 32) >> 6;
    if (v < -IM9_CLP_BIAS || v >= s32(im9_CLP.size()) - IM9_CLP_BIAS) return -1;
    out[i] = im9_CLP[size_t(v + IM9_CLP_BIAS)];
  }
  return 0;
}
