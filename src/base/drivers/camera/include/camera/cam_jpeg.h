// The camera driver's JPEG side and its scaler arithmetic: the quantisation tables of the
// four quality sets, the standard Huffman tables, the slice segment written in front of a
// slice-encoded picture, the resizer factors for a window of interest, and the header
// patch that follows a zoom.
#pragma once

#include <array>
#include <span>

#include "base/types.h"

// tmErrorCode_t results used here.
constexpr u32 TMDRVCAM_OK = 0;
constexpr u32 TMDRVCAM_ERR_BAD_ARGUMENT = 0x88104800;
constexpr u32 TMDRVCAM_ERR_INTERFACE = 0x88104801;

// ---- quantisation and Huffman tables (cam_jpeg_tables.cpp) ------------------------------------
// 64 coefficients each, in natural (row by row) order, 16-bit words.
using tmDrvCam_QTable_t = std::array<u16, 64>;
extern const tmDrvCam_QTable_t gtYQTable25Percent, gtCbCrQTable25Percent;
extern const tmDrvCam_QTable_t gtYQTable55Percent, gtCbCrQTable55Percent;
extern const tmDrvCam_QTable_t gtYQTable75Percent, gtCbCrQTable75Percent;
extern const tmDrvCam_QTable_t gtYQTable95Percent, gtCbCrQTable95Percent;
// Reorders a client's custom table (given in zig-zag order) into the encoder's order
// (natural order, transposed): encoder[k] = custom[QTable_InvertZigZagAndTransposeScan[k]].
extern const std::array<u8, 64> QTable_InvertZigZagAndTransposeScan;

// The standard Huffman tables: 16 code-length counts, then the symbols.
extern const std::array<u8, 178> gtACLumaTableAnnexK, gtACChromaTableAnnexK;
extern const std::array<u8, 28> gtDCLumaTableAnnexK, gtDCChromaTableAnnexK;

// The application segment opening a slice-encoded picture: start of image, APP7 of length
// 6, the two-byte tag, the 16-bit value 80.
extern const std::array<u8, 10> gtmDrvCam_SliceSegment;

// The four quality sets (the acquisition's tQualityFactor 0..3).
struct tmDrvCam_QualitySet_t {
  u32 ulPercent;
  const tmDrvCam_QTable_t* ptLuma;
  const tmDrvCam_QTable_t* ptChroma;
};
extern const std::array<tmDrvCam_QualitySet_t, 4> gtmDrvCam_QualitySets;

// ---- scaling (cam_scale.cpp) -----------------------------------------------------------------
// Resizer factors are unsigned 14-bit fractions: 0x4000 is 1:1.
constexpr u32 TMDRVCAM_SCALE_ONE = 0x4000;
// The factor taking `in` samples to `out`.
u32 tmDrvCam_41ComputeScale(u32 in, u32 out);
// The size the resizer makes of `in` samples with `factor` (up-scaling when in < out).
u32 tmDrvCam_ScaledSize(u32 in, u32 factor, bool up);
// Steps `factor` by `step` towards the factor that gives exactly `out`; the factor found.
u32 tmDrvCam_42DriftScale(u32 in, u32 out, u32 factor, u32 step);
// The factor for `in` to `out`, drifted until the resizer makes exactly `out`.
u32 tmDrvCam_ScaleFor(u32 in, u32 out, u32 step);
// True when a JPEG snapshot's down-scale ratio in/out lies between 1.0031 and 1.0601 (its
// size errors are then ignored).
bool tmDrvCam_48CheckZoomStep(u32 in, u32 out);

// ---- header patch after a zoom ----------------------------------------------------------------
// Writes `height` and `width` (big-endian) into the first start-of-frame marker of `jpeg`.
// TMDRVCAM_ERR_INTERFACE when there is no such marker with room for both.
u32 tmDrvCam_35ChangeJpegHeader(std::span<u8> jpeg, u16 width, u16 height);
