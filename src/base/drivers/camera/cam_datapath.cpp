// The camera driver's data-path check (camera/cam_datapath.h).
#include "camera/cam_datapath.h"

#include <algorithm>
#include <array>
#include <span>

#include "camera/cam_jpeg.h"

namespace {

// The formats each path takes (tmDrvCam_PixelFormat_t numbers).
constexpr std::array<u8, 4> kJpegOut = {12, 13, 16, 17};
constexpr std::array<u8, 4> kYuvOut = {6, 7, 13, 12};
constexpr std::array<u8, 2> kRgbOut = {0, 3};
constexpr std::array<u8, 2> kMemIn = {12, 13};

bool listed(std::span<const u8> formats, u32 f) { return std::find(formats.begin(), formats.end(), f) != formats.end(); }
bool planar(u32 f) { return f == 6 || f == 12 || f == 16 || f == 18; }
bool within(u32 w, u32 h, u32 min_w) { return w >= min_w && w <= 2600 && h >= 16 && h <= 2048; }

}  // namespace

u32 tmDrvCam_24CheckDatapath(const tmDrvCam_SetDataPath_t& p) {
  const tmDrvCam_InputDataPath_t& in = p.tInput;
  const tmDrvCam_OutputDataPath_t& out = p.tOutput;
  if (in.tDataPathId == TMDRVCAM_IN_MEMORY) {
    if (!within(in.ulWidth, in.ulHeight, 16)) return TMDRVCAM_ERR_BAD_ARGUMENT;
    if (in.pucY == nullptr || in.pucCb == nullptr || in.pucCr == nullptr) return TMDRVCAM_ERR_BAD_ARGUMENT;
    if (!listed(kMemIn, in.tPixelFormat)) return TMDRVCAM_ERR_BAD_ARGUMENT;
    if (planar(in.tPixelFormat) != planar(out.tPixelFormat)) return TMDRVCAM_ERR_BAD_ARGUMENT;
  }
  const bool bigger = out.ulWidth > in.ulWidth || out.ulHeight > in.ulHeight;
  switch (out.tDataPathId) {
    case TMDRVCAM_OUT_YUV:
      if (!listed(kYuvOut, out.tPixelFormat) || bigger || !within(out.ulWidth, out.ulHeight, 16)) {
        return TMDRVCAM_ERR_BAD_ARGUMENT;
      }
      break;
    case TMDRVCAM_OUT_RGB:
      if (!listed(kRgbOut, out.tPixelFormat) || bigger || out.ulWidth > 640) return TMDRVCAM_ERR_BAD_ARGUMENT;
      break;
    case TMDRVCAM_OUT_JPEG:
      if (!listed(kJpegOut, out.tPixelFormat) || !within(out.ulWidth, out.ulHeight, 17)) return TMDRVCAM_ERR_BAD_ARGUMENT;
      break;
    case TMDRVCAM_OUT_RAW:
      break;
    default:
      return TMDRVCAM_ERR_BAD_ARGUMENT;
  }
  if (out.tAcquisitionMode > TMDRVCAM_SNAPSHOT) return TMDRVCAM_ERR_BAD_ARGUMENT;
  return TMDRVCAM_OK;
}
