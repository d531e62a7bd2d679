// An acquisition's data paths as a client asks for them, and their check.
#pragma once

#include "base/types.h"

constexpr u32 TMDRVCAM_IN_MEMORY = 0, TMDRVCAM_IN_SENSOR = 1;
constexpr u32 TMDRVCAM_OUT_YUV = 1000, TMDRVCAM_OUT_RGB = 1001, TMDRVCAM_OUT_RAW = 1002, TMDRVCAM_OUT_JPEG = 1003;
constexpr u32 TMDRVCAM_STREAMING = 0, TMDRVCAM_SNAPSHOT = 1;

struct tmDrvCam_InputDataPath_t {
  u32 ulWidth, ulHeight;
  u8 *pucY, *pucCb, *pucCr;  // memory input only
  u32 tDataPathId;           // TMDRVCAM_IN_*
  u32 tPixelFormat;
};
struct tmDrvCam_OutputDataPath_t {
  u32 ulWidth, ulHeight;
  u32 tDataPathId;  // TMDRVCAM_OUT_*
  u32 tPixelFormat;
  u32 tAcquisitionMode;  // TMDRVCAM_STREAMING or TMDRVCAM_SNAPSHOT
};
struct tmDrvCam_SetDataPath_t {
  tmDrvCam_InputDataPath_t tInput;
  tmDrvCam_OutputDataPath_t tOutput;
};

// 0, or 0x88104800 when the paths are outside what the camera does: memory input of
// 16..2600 x 16..2048 with its three buffers, a memory-input format, planar exactly when the
// output is; YUV and RGB outputs in their format lists and not larger than the input, YUV
// of 16..2600 x 16..2048, RGB at most 640 wide; JPEG in its list and 17..2600 x 16..2048;
// raw not checked further; the acquisition mode streaming or snapshot.
u32 tmDrvCam_24CheckDatapath(const tmDrvCam_SetDataPath_t& path);
