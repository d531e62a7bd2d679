// The camera driver's resizer factors and the header patch after a zoom (camera/cam_jpeg.h).
#include "camera/cam_jpeg.h"

u32 tmDrvCam_41ComputeScale(u32 in, u32 out) {
  if (in == out || in < 2 || out < 2) return TMDRVCAM_SCALE_ONE;
  if (in < out) return (in - 1) * TMDRVCAM_SCALE_ONE / (out - 1);
  return (out - 1) * TMDRVCAM_SCALE_ONE / (in - 1) + 1;
}

// Up-scaling steps through the input by the factor, so the output count is the input span
// divided by it; down-scaling drops samples at the factor's rate.
u32 tmDrvCam_ScaledSize(u32 in, u32 factor, bool up) {
  if (in < 2 || factor == 0) return in;
  if (up) return (in - 1) * TMDRVCAM_SCALE_ONE / factor + 1;
  return (in - 1) * (factor - 1) / TMDRVCAM_SCALE_ONE + 1;
}

u32 tmDrvCam_42DriftScale(u32 in, u32 out, u32 factor, u32 step) {
  const bool up = in < out;
  if (step == 0) step = 1;
  // A down-scaler grows its output with the factor, an up-scaler shrinks it; the factor
  // stays inside the 14-bit range, so the walk ends even when no factor fits exactly.
  while (factor > step && factor + step <= TMDRVCAM_SCALE_ONE) {
    const u32 size = tmDrvCam_ScaledSize(in, factor, up);
    if (size == out) break;
    const bool raise = (size < out) != up;
    factor = raise ? factor + step : factor - step;
  }
  return factor;
}

u32 tmDrvCam_ScaleFor(u32 in, u32 out, u32 step) {
  const u32 factor = tmDrvCam_41ComputeScale(in, out);
  if (factor == TMDRVCAM_SCALE_ONE) return factor;
  return tmDrvCam_42DriftScale(in, out, factor, step);
}

bool tmDrvCam_48CheckZoomStep(u32 in, u32 out) {
  const u64 a = static_cast<u64>(in) * 10000, b = static_cast<u64>(out);
  return a >= b * 10031 && a <= b * 10601;
}

u32 tmDrvCam_35ChangeJpegHeader(std::span<u8> jpeg, u16 width, u16 height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;
    jpeg[i + 5] = static_cast<u8>(height >> 8);
    jpeg[i + 6] = static_cast<u8>(height);
    jpeg[i + 7] = static_cast<u8>(width >> 8);
    jpeg[i + 8] = static_cast<u8>(width);
    return TMDRVCAM_OK;
  }
  return TMDRVCAM_ERR_INTERFACE;
}
