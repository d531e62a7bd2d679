// The effects chain's control with recording kernels: each mode's preset gains reach the
// coefficient loader for headset and loudspeaker, the stages run in order with their
// headroom, coefficients are recomputed only on a change, a ring-wrapped block is processed
// once and written back to both parts, and the spectrum's smoothing and view levels.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "audio/gaudio.h"
#include "audio/r2vs.h"

namespace {

struct Call {
  std::string what;
  std::vector<s16> data;  // gains for ModCoeff, the first values for the others
  u32 count;              // values or samples handed over
};
std::vector<Call> g_calls;
std::array<s16, R2VS_SPECTRUM_BANDS> g_glm_levels{};

void rec_ModCoeff(s16, const s16* gains, s16, s16, s16 (*)[R2VS_COEFFS]) {
  g_calls.push_back({"ModCoeff", std::vector<s16>(gains, gains + R2VS_BANDS), 0});
}
void rec_iir(s16* buffer, s32 (*)[R2VS_BANDS][4], const s16*, u32 band, u32 values) {
  g_calls.push_back({"iir" + std::to_string(band), std::vector<s16>(buffer, buffer + 4), values});
  for (u32 i = 0; i < values; ++i) buffer[i] = static_cast<s16>(buffer[i] + 1);  // marks the samples it saw
}
void rec_fir44(s16* b, const s16*, const s16*, s16*, u32 n) { g_calls.push_back({"fir44", std::vector<s16>(b, b + 4), n}); }
void rec_fir64(s16* b, const s16*, const s16*, s16*, u32 n) { g_calls.push_back({"fir64", std::vector<s16>(b, b + 4), n}); }
void rec_surround(s16* b, const s16*, const s16*, s16*, u32 n) { g_calls.push_back({"surround", std::vector<s16>(b, b + 4), n}); }
void rec_limit(s16* b, s16 n, s16 gain, CompVarStruct*) { g_calls.push_back({"limit", {gain, b[0]}, static_cast<u32>(n)}); }
void rec_glm(const s16* values, s16* levels, const s16*, s16 count) {
  g_calls.push_back({"glm", std::vector<s16>(values, values + 2), static_cast<u32>(count)});
  for (s16 b = 0; b < count; ++b) levels[b] = g_glm_levels[static_cast<size_t>(b)];
}
const t_r2vs_Kernels kRecording = {rec_ModCoeff, rec_iir, rec_fir44, rec_fir64, rec_surround, rec_limit, rec_glm};

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const Call& c : g_calls) out.push_back(c.what);
  return out;
}

// The chain set up as the codec does, on `path` (0 headset, 1 loudspeaker), run once over a
// frame of n stereo samples of value v.
std::vector<s16> g_frame;
void RunFrame(u32 n, s16 v) {
  g_frame.assign(2 * n, v);
  std::vector<s16> ring = g_frame;
  ASSERT_EQ(R2VS_Execute(ring.data(), n, ring.data(), n, 0), 0);
  g_frame = ring;
}

constexpr s16 kPresets[2][15][8] = {
    {{0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, -5, 0, 1, 2, 4, 4},     {0, 0, 0, 0, -1, -1, -1, -1},  {-6, 0, 0, 3, 4, 1, 1, 1},
     {0, 0, 0, 0, 1, 2, 2, 4},    {0, 0, -1, -1, -1, -1, -1, 0}, {0, 0, -6, -2, -1, 1, 3, 6},   {0, 0, 0, 0, -1, -1, -2, 0},
     {0, -1, 4, 3, -1, 0, 0, 0},  {-5, -1, 0, 0, 1, 2, 5, 5},    {0, 0, 2, 2, 2, 2, 0, 0},      {0, 0, 0, 0, 0, 0, 0, 4},
     {0, 0, 1, 0, -2, -2, -1, 0}, {0, -1, -1, -1, 0, 1, 2, 4},   {0, 0, 0, -1, -2, -3, 0, 5}},
    {{0, 0, 0, 0, 0, 0, 0, 0},    {6, 0, -5, 0, 1, 2, 4, 4},     {0, 3, 1, 0, -1, -1, -1, -1},  {-6, 0, 0, 3, 4, 1, 1, 1},
     {0, 0, 0, 0, 1, 2, 2, 4},    {6, 4, -1, -1, -1, -1, -1, 0}, {7, 2, -6, -2, -1, 1, 3, 6},   {4, 0, 0, 0, -1, -1, -2, 0},
     {0, -1, 4, 3, -1, 0, 0, 0},  {-5, -1, 0, 0, 1, 2, 5, 5},    {0, 0, 2, 2, 2, 2, 0, 0},      {4, 0, 0, 0, 0, 0, 0, 4},
     {6, 1, 1, 0, -2, -2, -1, 0}, {5, -1, -1, -1, 0, 1, 2, 4},   {4, 1, 0, -1, -2, -3, 0, 5}},
};

TEST(R2vs, EachModesPresetGainsReachTheCoefficientLoaderForHeadsetAndLoudspeaker) {
  gv_r2vs_SkinType = 3;
  gv_r2vs_3DSound_Params = 0;
  for (int headset = 0; headset < 2; ++headset) {
    DeviceState = headset != 0 ? 1u : 0u;  // the ear jack
    for (s16 mode = 0; mode < 15; ++mode) {
      gv_r2vs_Mp3EQ_Params.v_Mp3EQ_Mode = mode;
      R2VS_Initialize(44100, 0);
      R2VS_SetKernels(&kRecording);
      g_calls.clear();
      RunFrame(16, 1000);
      ASSERT_FALSE(g_calls.empty());
      EXPECT_EQ(g_calls[0].what, "ModCoeff");
      EXPECT_EQ(g_calls[0].data, std::vector<s16>(kPresets[headset][mode], kPresets[headset][mode] + 8))
          << (headset != 0 ? "headset" : "loudspeaker") << " mode " << mode;
      EXPECT_EQ(gv_r2vs_check_SpkMode, headset);
    }
  }
  // User gains: clamped to -6..6, the two lowest at most 0 on the loudspeaker.
  const s16 user[8] = {9, -9, 6, -6, 0, 0, 0, 0};
  const std::vector<s16> want[2] = {{0, -6, 6, -6, 0, 0, 0, 0}, {6, -6, 6, -6, 0, 0, 0, 0}};
  for (s16 path = 0; path < 2; ++path) {
    R2VS_Init();
    R2VS_SetKernels(&kRecording);
    R2VS_Config_OutPath(path);
    R2VS_Config_Mode(1, 15, user);
    g_calls.clear();
    RunFrame(16, 1000);
    EXPECT_EQ(g_calls[0].data, want[path == 0 ? 1 : 0]) << "path " << path;
  }
  R2VS_SetKernels(nullptr);
  DeviceState = 0;
}

TEST(R2vs, TheStagesRunInOrderWithTheirHeadroomAndModeZeroPassesThrough) {
  struct Case {
    s16 eq, s3d;
    u32 path;
    std::vector<std::string> calls;
    s16 first;  // the first value the first filter saw
  };
  const Case cases[] = {
      {3, 0, 1, {"ModCoeff", "iir0", "iir1", "iir2", "iir3", "iir4", "iir5", "iir6", "iir7", "limit", "glm"}, 500},
      {0, 2, 1, {"ModCoeff", "fir44", "limit", "glm"}, 500},
      {0, 3, 0, {"ModCoeff", "surround", "limit", "glm"}, 500},
      {0, 1, 1, {"ModCoeff", "fir64", "limit", "glm"}, 500},  // widening on the loudspeaker
      {0, 1, 0, {"ModCoeff", "fir44", "limit", "glm"}, 500},
      {0, 0, 1, {"ModCoeff", "glm"}, 0},
  };
  for (const Case& c : cases) {
    R2VS_Init();
    R2VS_SetKernels(&kRecording);
    static s16 levels[R2VS_SPECTRUM_BANDS];
    R2VS_Config_OutPath(static_cast<s16>(c.path));
    R2VS_Config_SamplingRate(1);
    R2VS_Config_Mode(1, c.eq, nullptr);
    R2VS_Config_Mode(2, c.s3d, nullptr);
    R2VS_Config_Mode(4, 1, levels);
    g_calls.clear();
    RunFrame(256, 1000);
    EXPECT_EQ(Names(), c.calls) << "eq " << c.eq << ", 3D " << c.s3d;
    if (c.first != 0) {
      EXPECT_EQ(g_calls[1].data[0], c.first) << "halved before filtering";
    }
    if (c.eq == 0 && c.s3d == 0) {
      EXPECT_EQ(g_frame, std::vector<s16>(512, 1000)) << "unchanged";
    }
    for (const Call& k : g_calls) {
      if (k.what == "limit") {
        EXPECT_EQ(k.data[0], 9) << "6 configured, stored plus 3";
      }
    }
  }
  R2VS_SetKernels(nullptr);
}

TEST(R2vs, CoefficientsAreRecomputedOnlyWhenASettingChanged) {
  struct Case {
    s16 first, second;
    u32 loads;
  };
  const Case cases[] = {{3, 3, 1}, {15, 15, 2}, {3, 4, 2}};
  for (const Case& c : cases) {
    R2VS_Init();
    R2VS_SetKernels(&kRecording);
    R2VS_Config_Mode(1, c.first, nullptr);
    g_calls.clear();
    RunFrame(8, 100);
    R2VS_Config_Mode(1, c.second, nullptr);
    RunFrame(8, 100);
    u32 loads = 0;
    for (const Call& k : g_calls) loads += k.what == "ModCoeff" ? 1 : 0;
    EXPECT_EQ(loads, c.loads) << c.first << " then " << c.second;
  }
  EXPECT_EQ(TarvikMp3EQConfigMode(nullptr, 1, nullptr), -1);
  EQMemStruct eq{};
  TarvikMp3EQInit(&eq);
  EXPECT_EQ(TarvikMp3EQConfigMode(&eq, 16, nullptr), -1);
  EXPECT_EQ(eq.EQMode, -1) << "a refused mode changes nothing";
  const std::pair<u32, s16> rates[] = {{8000, 5}, {16000, 5}, {22050, 4}, {24000, 3}, {32000, 2}, {44100, 1}, {48000, 0}, {96000, 0}};
  for (const auto& [hz, index] : rates) EXPECT_EQ(R2VS_RateIndex(hz), index) << hz;
  R2VS_SetKernels(nullptr);
}

TEST(R2vs, ARingWrappedBlockIsProcessedOnceAndWrittenBackToBothParts) {
  R2VS_Init();
  R2VS_SetKernels(&kRecording);
  R2VS_Config_Mode(1, 3, nullptr);
  constexpr u32 kRing = 400;
  std::vector<s16> ring(2 * kRing);
  for (u32 i = 0; i < ring.size(); ++i) ring[i] = static_cast<s16>(2 * i);
  const std::vector<s16> before = ring;
  g_calls.clear();
  ASSERT_EQ(R2VS_Execute(ring.data() + 2 * (kRing - 40), 100, ring.data(), kRing, 0), 0);
  u32 band0 = 0;
  for (const Call& k : g_calls) {
    if (k.what == "iir0") {
      ++band0;
      EXPECT_EQ(k.count, 200u) << "one block of 100 stereo samples";
      EXPECT_EQ(k.data[0], before[2 * (kRing - 40)] >> 1) << "starts 40 samples before the end";
    }
  }
  EXPECT_EQ(band0, 1u);
  // The recording filters add one per band: eight more than half the input, in both parts.
  for (u32 i = 0; i < ring.size(); ++i) {
    const bool in_block = i >= 2 * (kRing - 40) || i < 2 * 60;
    const s16 want = in_block ? static_cast<s16>((before[i] >> 1) + 8) : before[i];
    ASSERT_EQ(ring[i], want) << "value " << i;
  }
  EXPECT_EQ(R2VS_Execute(ring.data(), kRing + 1, ring.data(), kRing, 0), -1) << "longer than the ring";
  EXPECT_EQ(R2VS_Execute(ring.data() + 2 * kRing, 10, ring.data(), kRing, 0), -1) << "outside the ring";
  R2VS_SetKernels(nullptr);
}

TEST(R2vs, TheSpectrumFallsThreeAFrameUnlessItJumpsAndMapsToTheView) {
  R2VS_Init();
  R2VS_SetKernels(&kRecording);
  static s16 levels[R2VS_SPECTRUM_BANDS];
  R2VS_Config_Mode(4, 1, levels);
  struct Frame {
    s16 in;     // band 0's new level
    s16 shown;  // GLMViewOld: the written level is shown / 5
  };
  // 30 -> shown 31; 20: 31 + 5 >= 21 -> 28; 19: 25; 40: jump (25 + 5 < 41) -> 41; 40 again:
  // no change -> 41; 1: 41 + 5 >= 2 -> 38.
  const Frame frames[] = {{30, 31}, {20, 28}, {19, 25}, {40, 41}, {40, 41}, {1, 38}};
  for (const Frame& f : frames) {
    g_glm_levels.fill(f.in);
    RunFrame(256, 1000);
    EXPECT_EQ(levels[0], f.shown / 5) << "level " << f.in;
  }
  R2VS_Config_FrameLength(100);
  g_calls.clear();
  RunFrame(50, 1000);
  for (const Call& k : g_calls) EXPECT_NE(k.what, "glm") << "a frame shorter than the analysis is not analysed";
  const std::pair<u16, u16> view[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {8, 4}, {9, 5}, {16, 12}};
  for (const auto& [level, shown] : view) {
    gv_SpectrumInfo[0] = level;
    u16 out[16] = {99};
    SpectrumViewInfo(out);
    EXPECT_EQ(out[0], shown) << level;
  }
  gv_SpectrumInfo[0] = 17;
  u16 out[16] = {99};
  SpectrumViewInfo(out);
  EXPECT_EQ(out[0], 99) << "17 and above leave the entry";
  R2VS_SetKernels(nullptr);
}

}  // namespace
