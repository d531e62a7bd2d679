// The music player's effects chain (see audio/r2vs.h): its controller, the stages'
// configuration and frame contract, the equaliser presets and the spectrum smoothing.
// Users: the MP3 codec (R2VS_Initialize, R2VS_Execute in its task) and the music player
// (settings, the spectrum levels). Load: one block of decoded samples at a time; one stream.
#include "audio/r2vs.h"

#include <cstring>

#include "audio/gaudio.h"
#include "trace/trace.h"

namespace {

constexpr u8 kTrace = 80;  // the audio services' trace channel
constexpr u32 DS_EARJACK = 1u << 0;
constexpr u32 DS_RINGTONE_LOUD = 1u << 8;

// Equaliser presets by mode (0 normal ... 14 soft rock): gain steps from the lowest band.
constexpr s16 EQ8GLarray[2][15][R2VS_BANDS] = {
    // loudspeaker
    {{0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, -5, 0, 1, 2, 4, 4},     {0, 0, 0, 0, -1, -1, -1, -1},  {-6, 0, 0, 3, 4, 1, 1, 1},
     {0, 0, 0, 0, 1, 2, 2, 4},    {0, 0, -1, -1, -1, -1, -1, 0}, {0, 0, -6, -2, -1, 1, 3, 6},   {0, 0, 0, 0, -1, -1, -2, 0},
     {0, -1, 4, 3, -1, 0, 0, 0},  {-5, -1, 0, 0, 1, 2, 5, 5},    {0, 0, 2, 2, 2, 2, 0, 0},      {0, 0, 0, 0, 0, 0, 0, 4},
     {0, 0, 1, 0, -2, -2, -1, 0}, {0, -1, -1, -1, 0, 1, 2, 4},   {0, 0, 0, -1, -2, -3, 0, 5}},
    // headset
    {{0, 0, 0, 0, 0, 0, 0, 0},    {6, 0, -5, 0, 1, 2, 4, 4},     {0, 3, 1, 0, -1, -1, -1, -1},  {-6, 0, 0, 3, 4, 1, 1, 1},
     {0, 0, 0, 0, 1, 2, 2, 4},    {6, 4, -1, -1, -1, -1, -1, 0}, {7, 2, -6, -2, -1, 1, 3, 6},   {4, 0, 0, 0, -1, -1, -2, 0},
     {0, -1, 4, 3, -1, 0, 0, 0},  {-5, -1, 0, 0, 1, 2, 5, 5},    {0, 0, 2, 2, 2, 2, 0, 0},      {4, 0, 0, 0, 0, 0, 0, 4},
     {6, 1, 1, 0, -2, -2, -1, 0}, {5, -1, -1, -1, 0, 1, 2, 4},   {4, 1, 0, -1, -2, -3, 0, 5}},
};

constexpr s16 _19BandOrderTable[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 18, 23, 31, 42, 57, 76, 98, 128};

// 3D coefficient sets (the least kernels read the first taps): direct and cross paths.
constexpr s16 k_Wide44d[44] = {26000}, k_Wide44c[44] = {-6000};
constexpr s16 k_Dyn44d[44] = {24000}, k_Dyn44c[44] = {4000};
constexpr s16 k_Surr44d[44] = {22000}, k_Surr44c[44] = {-9000};
constexpr s16 k_Spk64_11[64] = {28000}, k_Spk64_22[64] = {-3000};
struct CoeffPair {
  const s16* d;
  const s16* c;
  s16 length;
};
// By rate index (0 48 kHz ... 5 16 kHz) and family (widening, dynamic, surround, loudspeaker
// widening); the rates share their sets in this build.
constexpr CoeffPair k_3DCoeffs[6][4] = {
#define R2VS_ROW {{k_Wide44d, k_Wide44c, 44}, {k_Dyn44d, k_Dyn44c, 44}, {k_Surr44d, k_Surr44c, 44}, {k_Spk64_11, k_Spk64_22, 64}}
    R2VS_ROW, R2VS_ROW, R2VS_ROW, R2VS_ROW, R2VS_ROW, R2VS_ROW,
#undef R2VS_ROW
};

const t_r2vs_Kernels* g_kernels = &k_r2vs_LeastKernels;

// Chain state.
s16* InBufAddr;
s16* OutBufAddr;
s16 FrmLen;
s16* g_SpectrumView_Buf;
s16 sv_on_off;
s16 g_UserEQ_Buf[R2VS_BANDS];
EQMemStruct stEQMem;
GLMStruct stGLMMem;
S3DMemStruct S3Dstr;
s16 MidBuffer[2 * R2VS_MAX_BLOCK];
s16 GLMRealOld[R2VS_SPECTRUM_BANDS];
s16 GLMViewOld[R2VS_SPECTRUM_BANDS];
s16 g_LinearBlock[2 * R2VS_MAX_BLOCK];
s16 g_OutBlock[2 * R2VS_MAX_BLOCK];

void load_gains(EQMemStruct* eq) {
  if (eq->EQMode == 15) {
    for (u32 b = 0; b < R2VS_BANDS; ++b) eq->EQInfo[b] = eq->EQUserGains[b];
    if (eq->EQModeOutput == 0) {
      for (u32 b = 0; b < 2; ++b) {
        if (eq->EQInfo[b] > 0) eq->EQInfo[b] = 0;
      }
    }
  } else if (eq->EQMode >= 0 && eq->EQMode <= 14) {
    std::memcpy(eq->EQInfo, EQ8GLarray[eq->EQModeOutput == 1 ? 1 : 0][eq->EQMode], sizeof eq->EQInfo);
  }
}

void initEnhancedSoundMode(s16 rate, s16 values, s16 mode, s16 output, sSoundModeParameter* p) {
  p->samplingRate = rate;
  p->processingSamples = values;
  p->mode = (mode == 1 && output == 0) ? 4 : mode;
  p->firFiltLength = p->mode == 4 ? 64 : 44;
  const s16 r = (rate >= 0 && rate <= 5) ? rate : 0;
  const u32 family = p->mode >= 1 && p->mode <= 3 ? static_cast<u32>(p->mode - 1) : 3;
  const CoeffPair& pair = k_3DCoeffs[r][family];
  p->FilterCoeff_d = pair.d;
  p->FilterCoeff_c = pair.c;
  for (s16 i = 0; i < pair.length; ++i) {
    S3Dstr.filter_d[i] = pair.d[pair.length - 1 - i];
    S3Dstr.filter_c[i] = pair.c[pair.length - 1 - i];
  }
}

void execute_3D(s16* buffer, sSoundModeParameter* p) {
  const u32 samples = static_cast<u32>(p->processingSamples) / 2;
  switch (p->mode) {
    case 1:
    case 2: g_kernels->firFilteringFixed44tab(buffer, S3Dstr.filter_d, S3Dstr.filter_c, MidBuffer, samples); break;
    case 3: g_kernels->firFiltering_Surround_Fixed(buffer, S3Dstr.filter_d, S3Dstr.filter_c, MidBuffer, samples); break;
    case 4: g_kernels->firFilteringFixed64tab(buffer, S3Dstr.filter_d, S3Dstr.filter_c, MidBuffer, samples); break;
    default: break;
  }
}

void halve(const s16* in, s16* out, s32 values) {
  for (s32 i = 0; i < values; ++i) out[i] = static_cast<s16>(in[i] >> 1);
}
void copy(const s16* in, s16* out, s32 values) {
  if (in != out) std::memmove(out, in, static_cast<size_t>(values) * sizeof(s16));
}

}  // namespace

void R2VS_SetKernels(const t_r2vs_Kernels* kernels) { g_kernels = kernels != nullptr ? kernels : &k_r2vs_LeastKernels; }

// ---- compressor -------------------------------------------------------------------------------------
s32 TarvikCompInit(CompMemStruct* comp) {
  if (comp == nullptr) return -1;
  comp->CompInOutBuf = nullptr;
  comp->CompOutGain = 0;
  comp->CompFrameLength = -1;
  comp->CompVar = CompVarStruct{};
  return 0;
}
s32 TarvikCompOutGainConfig(CompMemStruct* comp, s16 gain) {
  if (comp == nullptr) return -1;
  comp->CompOutGain = static_cast<s16>(gain + 3);
  return 0;
}
s32 TarvikCompFrameLengConfig(CompMemStruct* comp, s16 values) {
  if (comp == nullptr) return -1;
  comp->CompFrameLength = values;
  return 0;
}
s32 TarvikCompInoutConfig(CompMemStruct* comp, s16* buffer) {
  if (comp == nullptr) return -1;
  comp->CompInOutBuf = buffer;
  return 0;
}
s32 TarvikCompExe(CompMemStruct* comp) {
  if (comp == nullptr) return -1;
  if (comp->CompInOutBuf == nullptr || comp->CompFrameLength < 1) return 0;
  g_kernels->COMPRESS_LIMIT(comp->CompInOutBuf, comp->CompFrameLength, comp->CompOutGain, &comp->CompVar);
  return 0;
}

// ---- equaliser --------------------------------------------------------------------------------------
s32 TarvikMp3EQInit(EQMemStruct* eq) {
  if (eq == nullptr) return -1;
  eq->ModifyFlag = -1;
  eq->EQInBuf = eq->EQOutBuf = nullptr;
  eq->EQPCMNum = eq->EQSampleRate = eq->EQMode = eq->EQModeOutput = -1;
  eq->EQMaxMode = 15;
  for (u32 b = 0; b < R2VS_BANDS; ++b) eq->EQInfo[b] = eq->EQUserGains[b] = -1;
  std::memset(eq->States, 0, sizeof eq->States);
  std::memset(eq->Coeffs, 0, sizeof eq->Coeffs);
  TarvikCompInit(&eq->CompMem_EQ8);
  TarvikCompOutGainConfig(&eq->CompMem_EQ8, 6);
  return 0;
}
s32 TarvikMp3EQConfigMode(EQMemStruct* eq, s16 mode, const s16* user_gains) {
  if (eq == nullptr || mode < 0 || mode > 15) return -1;
  if (mode != eq->EQMode || mode == 15) {
    eq->ModifyFlag = 1;
    eq->EQMode = mode;
  }
  if (mode == 15) {
    for (u32 b = 0; b < R2VS_BANDS; ++b) {
      const s16 g = user_gains != nullptr ? user_gains[b] : 0;
      eq->EQUserGains[b] = g < -6 ? -6 : g > 6 ? 6 : g;
    }
  }
  load_gains(eq);
  return 0;
}
s32 TarvikMp3EQConfigModeOutput(EQMemStruct* eq, s16 output) {
  if (eq == nullptr) return -1;
  if (output != eq->EQModeOutput) {
    eq->ModifyFlag = 1;
    eq->EQModeOutput = output;
    // The gains follow the output: a preset's row (and mode 15's loudspeaker limit) for the
    // output now chosen.
    load_gains(eq);
  }
  return 0;
}
s32 TarvikMp3EQConfigSampleRate(EQMemStruct* eq, s16 index) {
  if (eq == nullptr) return -1;
  if (index != eq->EQSampleRate) {
    eq->ModifyFlag = 1;
    eq->EQSampleRate = index;
  }
  return 0;
}
s32 TarvikMp3EQConfigPCMNum(EQMemStruct* eq, s16 values) {
  if (eq == nullptr) return -1;
  eq->EQPCMNum = values;
  TarvikCompFrameLengConfig(&eq->CompMem_EQ8, static_cast<s16>(values / 2));
  return 0;
}
s32 TarvikMp3EQConfigInBuf(EQMemStruct* eq, s16* buffer) {
  if (eq == nullptr) return -1;
  eq->EQInBuf = buffer;
  return 0;
}
s32 TarvikMp3EQConfigOutBuf(EQMemStruct* eq, s16* buffer) {
  if (eq == nullptr) return -1;
  eq->EQOutBuf = buffer;
  TarvikCompInoutConfig(&eq->CompMem_EQ8, buffer);
  return 0;
}
s32 TarvikMp3EQExe(EQMemStruct* eq) {
  if (eq == nullptr || eq->EQPCMNum < 1 || eq->EQInBuf == nullptr || eq->EQOutBuf == nullptr) return -1;
  if (eq->ModifyFlag == 1) {
    g_kernels->ModCoeff(eq->EQMode, eq->EQInfo, eq->EQModeOutput, eq->EQSampleRate, eq->Coeffs);
    eq->ModifyFlag = 0;
  }
  if (eq->EQMode == 0) {
    copy(eq->EQInBuf, eq->EQOutBuf, eq->EQPCMNum);
    return 0;
  }
  halve(eq->EQInBuf, eq->EQOutBuf, eq->EQPCMNum);
  for (u32 b = 0; b < R2VS_BANDS; ++b) g_kernels->iir_fixed2(eq->EQOutBuf, eq->States, eq->Coeffs[b], b, static_cast<u32>(eq->EQPCMNum));
  TarvikCompExe(&eq->CompMem_EQ8);
  return 0;
}

// ---- 3D sound ---------------------------------------------------------------------------------------
s32 Tarvik3DInit() {
  S3Dstr.S3DInBuf = S3Dstr.S3DOutBuf = nullptr;
  S3Dstr.S3DFrameLength = S3Dstr.S3DMode = S3Dstr.S3DOutType = S3Dstr.S3DLevel = -1;
  S3Dstr.S3DSamplingRate = -1;
  S3Dstr.S3DInitFlag = 1;
  S3Dstr.Sound3Dstr = sSoundModeParameter{};
  TarvikCompInit(&S3Dstr.Compstr_3D);
  TarvikCompOutGainConfig(&S3Dstr.Compstr_3D, 6);
  return 0;
}
namespace {
void set3d(s16* field, s16 value) {
  if (*field != value) {
    *field = value;
    S3Dstr.S3DInitFlag = 1;
  }
}
}  // namespace
s32 Tarvik3DModeConfig(s16 mode) {
  set3d(&S3Dstr.S3DMode, mode);
  return 0;
}
s32 Tarvik3DOutputModeConfig(s16 type) {
  set3d(&S3Dstr.S3DOutType, type);
  return 0;
}
s32 Tarvik3DSamplingRateConfig(s16 index) {
  set3d(&S3Dstr.S3DSamplingRate, index);
  return 0;
}
s32 Tarvik3DFrameLengthConfig(s16 values) {
  set3d(&S3Dstr.S3DFrameLength, values);
  TarvikCompFrameLengConfig(&S3Dstr.Compstr_3D, static_cast<s16>(values / 2));
  return 0;
}
s32 Tarvik3DInOutConfig(s16* in, s16* out) {
  S3Dstr.S3DInBuf = in;
  S3Dstr.S3DOutBuf = out;
  TarvikCompInoutConfig(&S3Dstr.Compstr_3D, out);
  return 0;
}
s32 Tarvik3DLevelConfig(s16 level) {
  S3Dstr.S3DLevel = level;
  return 0;
}
s32 Tarvik3DExe() {
  if (S3Dstr.S3DInBuf == nullptr || S3Dstr.S3DOutBuf == nullptr || S3Dstr.S3DFrameLength < 1) return -1;
  if (S3Dstr.S3DInitFlag != 0) {
    S3Dstr.S3DInitFlag = 0;
    initEnhancedSoundMode(S3Dstr.S3DSamplingRate, S3Dstr.S3DFrameLength, S3Dstr.S3DMode, S3Dstr.S3DOutType, &S3Dstr.Sound3Dstr);
  }
  if (S3Dstr.S3DMode == 0) {
    copy(S3Dstr.S3DInBuf, S3Dstr.S3DOutBuf, S3Dstr.S3DFrameLength);
    return 0;
  }
  halve(S3Dstr.S3DInBuf, S3Dstr.S3DOutBuf, S3Dstr.S3DFrameLength);
  execute_3D(S3Dstr.S3DOutBuf, &S3Dstr.Sound3Dstr);
  TarvikCompExe(&S3Dstr.Compstr_3D);
  return 0;
}

// ---- spectrum analysis ------------------------------------------------------------------------------
s32 TarvikGLMInit(GLMStruct* glm) {
  if (glm == nullptr) return -1;
  glm->pcm = nullptr;
  glm->vslData = nullptr;
  glm->numOfBand = R2VS_SPECTRUM_BANDS;
  std::memcpy(glm->bandOrder, _19BandOrderTable, sizeof glm->bandOrder);
  std::memset(GLMRealOld, 0, sizeof GLMRealOld);
  std::memset(GLMViewOld, 0, sizeof GLMViewOld);
  return 0;
}
s32 TarvikGLMIoConfig(GLMStruct* glm, const s16* pcm, s16* levels) {
  if (glm == nullptr) return -1;
  glm->pcm = pcm;
  glm->vslData = levels;
  return 0;
}
s32 TarvikGLMExe(GLMStruct* glm) {
  if (glm == nullptr) return -1;
  if (glm->pcm == nullptr || glm->vslData == nullptr) return 0;
  // The analysis needs 256 stereo samples: a shorter frame is not analysed.
  if (FrmLen < static_cast<s16>(2 * R2VS_ANALYSIS_POINTS)) return 0;
  s16 mono[R2VS_ANALYSIS_POINTS];
  for (u32 i = 0; i < R2VS_ANALYSIS_POINTS; ++i) mono[i] = static_cast<s16>((glm->pcm[2 * i] >> 1) + (glm->pcm[2 * i + 1] >> 1));
  s16 fresh[R2VS_SPECTRUM_BANDS];
  g_kernels->exeGLM(mono, fresh, glm->bandOrder, glm->numOfBand);
  bool changed = false;
  for (u32 b = 0; b < R2VS_SPECTRUM_BANDS; ++b) changed = changed || fresh[b] != GLMRealOld[b];
  for (u32 b = 0; b < R2VS_SPECTRUM_BANDS; ++b) {
    s16 shown = static_cast<s16>(fresh[b] + 1);
    if (changed) {
      GLMRealOld[b] = fresh[b];
      if (GLMViewOld[b] + 5 >= shown) shown = GLMViewOld[b] <= 2 ? 0 : static_cast<s16>(GLMViewOld[b] - 3);
    }
    GLMViewOld[b] = shown;
    glm->vslData[b] = static_cast<s16>(shown / 5);
  }
  return 0;
}

// ---- the chain --------------------------------------------------------------------------------------
s32 R2VS_Init() {
  InBufAddr = OutBufAddr = nullptr;
  FrmLen = -1;
  g_SpectrumView_Buf = nullptr;
  sv_on_off = 0;
  std::memset(g_UserEQ_Buf, 0, sizeof g_UserEQ_Buf);
  TarvikMp3EQInit(&stEQMem);
  TarvikMp3EQConfigMode(&stEQMem, 0, g_UserEQ_Buf);
  Tarvik3DInit();
  Tarvik3DModeConfig(0);
  Tarvik3DLevelConfig(0x7FFF);
  TarvikGLMInit(&stGLMMem);
  return 0;
}
s32 R2VS_Config_Mode(s16 type, s16 value, const s16* data) {
  if (type == 1) {
    if (data != nullptr) std::memcpy(g_UserEQ_Buf, data, sizeof g_UserEQ_Buf);
    TarvikMp3EQConfigMode(&stEQMem, value, g_UserEQ_Buf);
  } else if (type == 2) {
    Tarvik3DModeConfig(value);
  } else if (type == 4) {
    if (value == 1) {
      g_SpectrumView_Buf = const_cast<s16*>(data);
      TarvikGLMIoConfig(&stGLMMem, OutBufAddr, g_SpectrumView_Buf);
    } else if (value == 0) {
      g_SpectrumView_Buf = nullptr;
    }
    sv_on_off = value;
  }
  return 0;
}
s32 R2VS_Config_OutPath(s16 path) {
  if (path != 0 && path != 1) return 0;
  TarvikMp3EQConfigModeOutput(&stEQMem, static_cast<s16>(1 - path));
  Tarvik3DOutputModeConfig(static_cast<s16>(1 - path));
  return 0;
}
s32 R2VS_Config_SamplingRate(s16 index) {
  TarvikMp3EQConfigSampleRate(&stEQMem, index);
  Tarvik3DSamplingRateConfig(index);
  return 0;
}
s32 R2VS_Config_FrameLength(s16 values) {
  FrmLen = values;
  TarvikMp3EQConfigPCMNum(&stEQMem, values);
  Tarvik3DFrameLengthConfig(values);
  return 0;
}
s32 R2VS_Config_IO(s16* in, s16* out) {
  InBufAddr = in;
  OutBufAddr = out;
  TarvikMp3EQConfigInBuf(&stEQMem, out);
  TarvikMp3EQConfigOutBuf(&stEQMem, out);
  Tarvik3DInOutConfig(out, out);
  TarvikGLMIoConfig(&stGLMMem, out, g_SpectrumView_Buf);
  return 0;
}
s32 R2VS_Exe() {
  if (InBufAddr == nullptr || OutBufAddr == nullptr || FrmLen < 1) return 0;
  copy(InBufAddr, OutBufAddr, FrmLen);
  TarvikMp3EQExe(&stEQMem);
  Tarvik3DExe();
  if (sv_on_off == 1) TarvikGLMExe(&stGLMMem);
  return 0;
}

// ---- the player's glue ------------------------------------------------------------------------------
t_r2vs_Mp3EQ_Params gv_r2vs_Mp3EQ_Params;
u8 gv_r2vs_3DSound_Params = 0;
u8 gv_r2vs_SkinType = 0;
u8 gv_r2vs_check_realeq_mode = 0;
u8 gv_r2vs_check_SpkMode = 0;
u16 gv_SpectrumInfo[R2VS_SPECTRUM_BANDS];

s16 R2VS_RateIndex(u32 hz) {
  if (hz <= 16000) return 5;
  if (hz <= 22050) return 4;
  if (hz <= 24000) return 3;
  if (hz <= 32000) return 2;
  if (hz <= 44100) return 1;
  return 0;
}

void CheckSVStart() {
  tra1_3trace(kTrace, "CheckSVStart!!!!");
  gv_r2vs_check_realeq_mode = 1;
}
void CheckSVStop() {
  tra1_3trace(kTrace, "CheckSVStop!!!!");
  gv_r2vs_check_realeq_mode = 0;
}
u8 CheckSVRunning() {
  tra1_3trace(kTrace, "CheckSVRunning :: gv_r2vs_check_realeq_mode = %d", gv_r2vs_check_realeq_mode);
  return gv_r2vs_check_realeq_mode;
}
void CheckMp3SpkMode(u8 flag) {
  tra1_3trace(kTrace, "CheckMp3SpkMode is_Mp3Mode:%d", flag);
  gv_r2vs_check_SpkMode = flag != 0 ? 1 : 0;
}

void R2VS_Initialize(u32 hz, u8 mode) {
  tra1_3trace(kTrace, "R2VS_Initialize r2vs_mode = %d, v_Mp3EQ_Mode = %d ", mode, gv_r2vs_Mp3EQ_Params.v_Mp3EQ_Mode);
  R2VS_Init();
  if (mode == 0) {
    Tarvik3DModeConfig(0);
    R2VS_Config_Mode(1, gv_r2vs_Mp3EQ_Params.v_Mp3EQ_Mode, gv_r2vs_Mp3EQ_Params.v_Mp3EQ_UserEQ);
  } else if (mode == 1) {
    R2VS_Config_Mode(1, 0, nullptr);
    Tarvik3DModeConfig(gv_r2vs_3DSound_Params);
  }
  if (gv_r2vs_SkinType <= 2) {
    for (u16& v : gv_SpectrumInfo) v = 0;
    R2VS_Config_Mode(4, 1, reinterpret_cast<s16*>(gv_SpectrumInfo));
    CheckSVStop();
  } else {
    R2VS_Config_Mode(4, 0, nullptr);
  }
  if ((DeviceState & DS_EARJACK) == 0 || (DeviceState & DS_RINGTONE_LOUD) != 0) {
    R2VS_Config_OutPath(1);
    tra1_3trace(kTrace, "R2VS_Config_OutPath : Spk Mode");
    CheckMp3SpkMode(0);
  } else {
    R2VS_Config_OutPath(0);
    tra1_3trace(kTrace, "R2VS_Config_OutPath : Headset Mode");
    CheckMp3SpkMode(1);
  }
  R2VS_Config_SamplingRate(R2VS_RateIndex(hz));
}

s32 R2VS_Execute(s16* block, u32 n, s16* ring_start, u32 ring_len, u8 reapply_3d) {
  if (n == 0) return 0;
  if (block == nullptr || ring_start == nullptr || n > R2VS_MAX_BLOCK || n > ring_len || block < ring_start ||
      block >= ring_start + 2 * ring_len) {
    return -1;
  }
  const u32 to_end = static_cast<u32>(ring_start + 2 * ring_len - block) / 2;  // stereo samples
  const bool wrapped = n > to_end;
  s16* in = block;
  if (wrapped) {
    tra1_3trace(kTrace, " R2VS_Execute : v_endOfSamplesBuffer [%u],  v_nbOfSample_end [%u], v_nbOfSampleCircular [%u] ",
                unsigned(2 * ring_len), unsigned(to_end), unsigned(n - to_end));
    std::memcpy(g_LinearBlock, block, 2 * to_end * sizeof(s16));
    std::memcpy(g_LinearBlock + 2 * to_end, ring_start, 2 * (n - to_end) * sizeof(s16));
    in = g_LinearBlock;
  }
  R2VS_Config_IO(in, g_OutBlock);
  R2VS_Config_FrameLength(static_cast<s16>(2 * n));
  if (reapply_3d == 1) Tarvik3DModeConfig(gv_r2vs_3DSound_Params);
  R2VS_Exe();
  if (wrapped) {
    std::memcpy(block, g_OutBlock, 2 * to_end * sizeof(s16));
    std::memcpy(ring_start, g_OutBlock + 2 * to_end, 2 * (n - to_end) * sizeof(s16));
  } else {
    std::memcpy(block, g_OutBlock, 2 * n * sizeof(s16));
  }
  if (gv_r2vs_SkinType == 1 || gv_r2vs_SkinType == 2) CheckSVStart();
  else CheckSVStop();
  return 0;
}

void SpectrumViewInfo(u16* out16) {
  for (u32 b = 0; b < 16; ++b) {
    const u16 v = gv_SpectrumInfo[b];
    if (v >= 17) continue;
    out16[b] = v == 0 ? 0 : v <= 8 ? static_cast<u16>((v + 1) / 2) : static_cast<u16>(v - 4);
  }
}
