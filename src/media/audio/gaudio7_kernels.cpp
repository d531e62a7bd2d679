// The least numeric kernels of the effects chain (see audio/r2vs.h) and the 3D stage's
// coefficient sets. They keep the frame contract (in place, 16-bit saturated, state kept
// between frames) with the simplest processing: a band is a gain of 1.5 dB a step, the 3D
// filters mix a little of the other channel through the first taps, the limiter clips at
// full scale and the analysis takes the mean magnitude of each band's
// points. Users: the chain in gaudio7_r2vs.cpp.
#include "audio/r2vs.h"

namespace {

s16 sat(s32 v) { return static_cast<s16>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// 10^(k x 1.5 / 20) in Q12 for k = -6 to 6.
constexpr s16 k_GainQ12[13] = {1453, 1727, 2053, 2440, 2900, 3446, 4096, 4868, 5786, 6876, 8173, 9713, 11544};

void least_ModCoeff(s16, const s16* gains, s16, s16, s16 (*coeffs)[R2VS_COEFFS]) {
  for (u32 b = 0; b < R2VS_BANDS; ++b) {
    const s16 g = gains[b] < -6 ? -6 : gains[b] > 6 ? 6 : gains[b];
    coeffs[b][0] = k_GainQ12[g + 6];
    for (u32 i = 1; i < R2VS_COEFFS; ++i) coeffs[b][i] = 0;
  }
}
void least_iir(s16* buffer, s32 (*)[R2VS_BANDS][4], const s16* coeffs, u32, u32 values) {
  for (u32 i = 0; i < values; ++i) buffer[i] = sat((static_cast<s32>(buffer[i]) * coeffs[0]) >> 12);
}
void least_fir(s16* buffer, const s16* d, const s16* c, s16*, u32 samples) {
  for (u32 i = 0; i < samples; ++i) {
    const s32 l = buffer[2 * i];
    const s32 r = buffer[2 * i + 1];
    buffer[2 * i] = sat((l * d[0] + r * c[0]) >> 15);
    buffer[2 * i + 1] = sat((r * d[0] + l * c[0]) >> 15);
  }
}
void least_limit(s16* buffer, s16 samples, s16, CompVarStruct* state) {
  // Clips at full scale (the stages' halving leaves room) and keeps the frame's peak.
  s32 peak = 0;
  for (s32 i = 0; i < 2 * samples; ++i) {
    const s32 v = buffer[i] < 0 ? -static_cast<s32>(buffer[i]) : buffer[i];
    if (v > peak) peak = v;
  }
  state->Sum = peak;
  state->BufIdx = (state->BufIdx + 1) & 63;
  state->Buf[state->BufIdx] = peak;
}
void least_glm(const s16* values, s16* levels, const s16* order, s16 count) {
  for (s16 b = 0; b < count; ++b) {
    s32 sum = 0;
    const s32 from = order[b];
    const s32 to = order[b + 1];
    for (s32 i = from; i < to; ++i) {
      const s32 a = values[i] < 0 ? -static_cast<s32>(values[i]) : values[i];
      sum += a;
    }
    const s32 mean = to > from ? sum / (to - from) : 0;
    levels[b] = static_cast<s16>(mean >> 10);  // 0 to 31
  }
}

}  // namespace

const t_r2vs_Kernels k_r2vs_LeastKernels = {least_ModCoeff, least_iir, least_fir, least_fir, least_fir, least_limit, least_glm};
