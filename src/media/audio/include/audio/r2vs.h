// The music player's sound effects chain: each decoded block of 16-bit stereo samples
// (left and right interleaved) passes an 8-band equaliser or a 3D sound stage, each
// followed by a compressor, and a spectrum analysis whose band levels the player draws.
//
// Frame lengths count 16-bit values (twice the stereo samples). Every stage works in place
// on the chain's output buffer; a stage in a mode other than 0 first halves the samples
// (6 dB of headroom). Coefficients are recomputed only when a setting changed. The numeric
// kernels (filters, limiter, band analysis) are a table of functions: the audio services'
// least kernels by default, another table for tests and measurements.
#pragma once

#include "base/types.h"

// ---- the numeric kernels ----------------------------------------------------------------------
constexpr u32 R2VS_BANDS = 8;
constexpr u32 R2VS_COEFFS = 5;           // one biquad a band: b0, b1, b2, a1, a2 (Q14)
constexpr u32 R2VS_SPECTRUM_BANDS = 19;
constexpr u32 R2VS_ANALYSIS_POINTS = 256;

struct CompVarStruct {
  s32 Sum;
  s32 BufIdx;
  s16 OldG;
  s16 resrv;
  s32 Buf[64];
};

struct t_r2vs_Kernels {
  // Coefficients of the eight bands from mode, gain steps, output type and rate index.
  void (*ModCoeff)(s16 mode, const s16* gains, s16 output, s16 rate, s16 (*coeffs)[R2VS_COEFFS]);
  // One band over `values` interleaved values in place; states: [channel][band][4].
  void (*iir_fixed2)(s16* buffer, s32 (*states)[R2VS_BANDS][4], const s16* coeffs, u32 band, u32 values);
  // The 3D filters in place: buffer, the two coefficient sets, a work buffer, stereo samples.
  void (*firFilteringFixed44tab)(s16* buffer, const s16* d, const s16* c, s16* mid, u32 samples);
  void (*firFilteringFixed64tab)(s16* buffer, const s16* d, const s16* c, s16* mid, u32 samples);
  void (*firFiltering_Surround_Fixed)(s16* buffer, const s16* d, const s16* c, s16* mid, u32 samples);
  // The limiter in place over `samples` stereo samples with its output gain and state.
  void (*COMPRESS_LIMIT)(s16* buffer, s16 samples, s16 gain, CompVarStruct* state);
  // 256 mono values into `count` band levels by the band edges.
  void (*exeGLM)(const s16* values, s16* levels, const s16* order, s16 count);
};
extern const t_r2vs_Kernels k_r2vs_LeastKernels;
// The kernels the stages call (k_r2vs_LeastKernels after R2VS_Init unless set).
void R2VS_SetKernels(const t_r2vs_Kernels* kernels);

// ---- stages ---------------------------------------------------------------------------------------
struct CompMemStruct {
  s16* CompInOutBuf;
  s16 CompFrameLength;  // stereo samples
  s16 CompOutGain;
  CompVarStruct CompVar;
};

struct EQMemStruct {
  s16* EQInBuf;
  s16* EQOutBuf;
  s16 EQPCMNum;       // values a frame
  s16 EQSampleRate;   // rate index
  s16 EQMode;         // 0 to 15
  s16 EQModeOutput;   // 1 headset, 0 loudspeaker
  s16 EQMaxMode;
  s16 EQInfo[R2VS_BANDS];
  s16 EQUserGains[R2VS_BANDS];  // mode 15's gains as given, clamped to -6..6
  s16 ModifyFlag;               // 1: coefficients to recompute
  s32 States[2][R2VS_BANDS][4];
  s16 Coeffs[R2VS_BANDS][R2VS_COEFFS];
  CompMemStruct CompMem_EQ8;
};

struct sSoundModeParameter {
  s16 samplingRate;
  s16 processingSamples;
  s16 mode;
  s16 firFiltLength;
  const s16* FilterCoeff_d;
  const s16* FilterCoeff_c;
};
struct S3DMemStruct {
  s16* S3DInBuf;
  s16* S3DOutBuf;
  s16 S3DFrameLength;
  s16 S3DSamplingRate;
  s16 S3DMode;        // 0 off, 1 widening, 2 dynamic, 3 surround, 4 loudspeaker widening
  s16 S3DOutType;     // 1 headset, 0 loudspeaker
  s16 S3DLevel;
  s16 S3DInitFlag;
  sSoundModeParameter Sound3Dstr;
  s16 filter_d[128];
  s16 filter_c[128];
  CompMemStruct Compstr_3D;
};

struct GLMStruct {
  const s16* pcm;
  s16* vslData;
  s16 bandOrder[20];
  s16 numOfBand;
};

s32 TarvikMp3EQInit(EQMemStruct* eq);
s32 TarvikMp3EQConfigMode(EQMemStruct* eq, s16 mode, const s16* user_gains);
s32 TarvikMp3EQConfigModeOutput(EQMemStruct* eq, s16 output);
s32 TarvikMp3EQConfigSampleRate(EQMemStruct* eq, s16 index);
s32 TarvikMp3EQConfigPCMNum(EQMemStruct* eq, s16 values);
s32 TarvikMp3EQConfigInBuf(EQMemStruct* eq, s16* buffer);
s32 TarvikMp3EQConfigOutBuf(EQMemStruct* eq, s16* buffer);
s32 TarvikMp3EQExe(EQMemStruct* eq);

s32 Tarvik3DInit();
s32 Tarvik3DModeConfig(s16 mode);
s32 Tarvik3DOutputModeConfig(s16 type);
s32 Tarvik3DSamplingRateConfig(s16 index);
s32 Tarvik3DFrameLengthConfig(s16 values);
s32 Tarvik3DInOutConfig(s16* in, s16* out);
s32 Tarvik3DLevelConfig(s16 level);
s32 Tarvik3DExe();

s32 TarvikCompInit(CompMemStruct* comp);
s32 TarvikCompOutGainConfig(CompMemStruct* comp, s16 gain);
s32 TarvikCompFrameLengConfig(CompMemStruct* comp, s16 values);
s32 TarvikCompInoutConfig(CompMemStruct* comp, s16* buffer);
s32 TarvikCompExe(CompMemStruct* comp);

s32 TarvikGLMInit(GLMStruct* glm);
s32 TarvikGLMIoConfig(GLMStruct* glm, const s16* pcm, s16* levels);
s32 TarvikGLMExe(GLMStruct* glm);

// ---- the chain --------------------------------------------------------------------------------------
s32 R2VS_Init();
s32 R2VS_Config_Mode(s16 type, s16 value, const s16* data);  // 1 equaliser, 2 3D, 4 spectrum
s32 R2VS_Config_OutPath(s16 path);                            // 0 headset, 1 loudspeaker
s32 R2VS_Config_SamplingRate(s16 index);
s32 R2VS_Config_FrameLength(s16 values);
s32 R2VS_Config_IO(s16* in, s16* out);
s32 R2VS_Exe();

// ---- the player's glue ------------------------------------------------------------------------------
struct t_r2vs_Mp3EQ_Params {
  s16 v_Mp3EQ_Mode;
  s16 v_Mp3EQ_MaxMode;
  s16 v_Mp3EQ_UserEQ[R2VS_BANDS];
};
extern t_r2vs_Mp3EQ_Params gv_r2vs_Mp3EQ_Params;
extern u8 gv_r2vs_3DSound_Params;
extern u8 gv_r2vs_SkinType;                 // the music player's skin (0 to 2 show the spectrum)
extern u8 gv_r2vs_check_realeq_mode;        // the live spectrum runs
extern u8 gv_r2vs_check_SpkMode;            // 1: the headset path was chosen
extern u16 gv_SpectrumInfo[R2VS_SPECTRUM_BANDS];

// The sampling rate's index: 0 48,000 Hz ... 5 16,000 Hz and below.
s16 R2VS_RateIndex(u32 hz);
// rate in Hz, mode 0 equaliser, 1 3D.
void R2VS_Initialize(u32 hz, u8 mode);
// The block of n stereo samples at `block` inside a ring of ring_len stereo samples at
// ring_start; a block running past the ring's end continues at its start. 0, or -1 for a
// block that does not lie in the ring or is longer than the chain's work buffer.
s32 R2VS_Execute(s16* block, u32 n, s16* ring_start, u32 ring_len, u8 reapply_3d);
constexpr u32 R2VS_MAX_BLOCK = 4608;  // stereo samples a call (four MP3 frames)
void SpectrumViewInfo(u16* out16);
void CheckSVStart();
void CheckSVStop();
u8 CheckSVRunning();
void CheckMp3SpkMode(u8 flag);
