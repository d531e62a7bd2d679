// The parts of the image codec that the decoders and the encoder (host/zozienc) share: the
// difference tables, the transform coding's tables, its intra prediction and its block
// reconstruction. Everything here is constant data or a pure function of its arguments.
#pragma once

#include <array>

#include "base/types.h"

// ---- difference tables ------------------------------------------------------------------------
// Each entry is a packed RGB565 difference (red step 2048, green step 32, blue step 1; for
// the alpha table two alpha bytes, low step 1, high step 256) added to a 16-bit unit with
// wrap-around. Entry 0 is 0; no two entries are equal modulo 65536.
extern const std::array<s32, 512> ori_deltaRGB;       // V generations, table-select 0
extern const std::array<s32, 512> deltaRGB_RGB121;    // V generations, table-select 1
extern const std::array<s32, 255> ori_deltaRGB_8bit;  // V generations, alpha planes
extern const std::array<s32, 508> deltaRGB;           // block generation, mode 0
extern const std::array<s32, 508> qnt_deltaRGB;       // block generation, byte 10 = 2: twice deltaRGB
// The latest generation reads the same values.
inline const std::array<s32, 512>& Latest_ori_deltaRGB = ori_deltaRGB;
inline const std::array<s32, 512>& Latest_deltaRGB_RGB121 = deltaRGB_RGB121;
inline const std::array<s32, 255>& Latest_ori_deltaRGB_8bit = ori_deltaRGB_8bit;

// ---- transform coding of the block generation ------------------------------------------------
constexpr int IM9_CLP_BIAS = 84;  // im9_CLP[v + 84] is v clamped to 0..255, v in -84..339
extern const std::array<u8, 16> im9_SNGL_SCAN_LINEAR;   // scan position -> raster position
extern const std::array<u8, 52> im9_LEVEL_BITS;         // escape length by QP
extern const std::array<std::array<s32, 16>, 6> im9_DEQUANT_COEF;  // by QP mod 6, by scan position
extern const std::array<u8, 424> im9_CLP;

// The 16 predicted values of the 4x4 block whose top-left pixel is at p_Plane[v_Index] in a
// plane v_Wdt wide, by the prediction mode (0..7); the caller guarantees that every
// neighbour the mode reads lies in the plane (v_Index >= 4 x v_Wdt, and one row of the plane
// beyond the block's own right edge).
void im9_Predict4x4(const u8* p_Plane, int v_Index, int v_Wdt, int v_Mode, u8 p_Pred[16]);
// The first block row's prediction: the mean of the four pixels left of the block, 128 at x 0.
void im9_PredictDc1stRow(const u8* p_Plane, int v_Index, int v_Wdt, int v_X, u8 p_Pred[16]);

// One coefficient list: levels and runs as read, count entries (an end of block is an entry
// of level 0). Reconstructs the block from its prediction into p_Out (16 raster values):
// 0, or -1 when the list puts a coefficient past position 15 or a value outside the
// clamping table.
struct Im9CoefList {
  s32 level[16];
  u8 run[16];
  int count;
};
int im9_Reconstruct4x4(const Im9CoefList& r_List, int v_Qp, const u8 p_Pred[16], u8 p_Out[16]);
// The dequantised, inverse-transformed residual before rounding and clamping (the 4x4
// matrix m of the reconstruction, raster order): 0, or -1 for a position past 15.
int im9_InverseTransform(const Im9CoefList& r_List, int v_Qp, s32 p_M[16]);
