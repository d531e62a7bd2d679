// The audio device on the process kit: requests applied to the RAM image and handed to the
// DSP model at the end of its next audio frame, unknown functions, the codec's register
// writes on the companion-chip model, path users, handover and the traffic channel's
// speech path; the PCM task's command, the custom features' list and slots, the loop mode's
// delayed analog set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "hwl_audio_kit.h"
#include "hwlaud_state.h"
#include "hwlayer/hwlcsl.h"
#include "hwlayer/hwlsyn_ctrl.h"

using hwla::Count;
using hwla::Dpram32;
using hwla::Frames;
using hwla::TakenSince;

namespace {

u32 g_done = 0;
t_kidError done(t_kidIORB*) {
  ++g_done;
  return KID_OK;
}

t_kidIORB g_request;
void write(u16 code, void* block) {
  g_request = hwla::Request(code, block, done);
  kit_Call(9, [] { (void)hwlaud2_0Write(0, 0, &g_request); });
}

u8 g_params[400];
const u8* g_curves[HWLAUD_VOLUMES];

}  // namespace

TEST(HwlAudio, EachRequestCompletesWhenAppliedAndReachesTheDspAtTheNextAudioFrameEnd) {
  struct Case {
    const char* name;
    u16 code;
    void* (*block)();
    bool (*check)();  // the DPRAM words once handed over
    u16 command;      // the command the DSP takes with them
  };
  static t_hwlaud_WriteAudioMute s_mute;
  static t_hwlaud_WriteAudioVolume s_volume;
  static t_hwlaud_WriteAudioVolGain s_gains;
  static u16 s_new_gains[HWLAUD_VOLUMES];
  static t_hwlaud_DspModeNormal s_mode;
  static t_hwlaud_WriteDspSetMode s_set_mode;
  static t_hwlaud_WriteAuMmiUpdate s_equaliser;
  static t_hwlaud_WriteWbsActivation s_wide;
  static t_hwlaud_WritePcmRecoveryActivation s_recovery;
  static t_hwlaud_DspI2sPath s_i2s;
  static t_hwlaud_WriteDspSetI2sPath s_i2s_path;
  static const Case kCases[] = {
      {"receive mute", HWLAUD_MUTE,
       [] { s_mute = {0x400}; return static_cast<void*>(&s_mute); },
       [] { return (hwl_DpramPeek(0x5C) & 0x408) == 0x408; }, 0x2},
      {"volume", HWLAUD_VOLUME,
       [] { s_volume = {5}; return static_cast<void*>(&s_volume); },
       [] { return (Dpram32(0xCC) >> 16 & 0xFF) == hwla::kVolumes[5]; }, 0x200},
      {"volume gains", HWLAUD_VOLUME_GAINS,
       [] {
         for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) s_new_gains[i] = static_cast<u16>(0x40 + i);
         s_gains = {s_new_gains};
         return static_cast<void*>(&s_gains);
       },
       [] { return (Dpram32(0xCC) >> 16 & 0xFF) == 0x40; }, 0x200},
      {"dsp mode", HWLAUD_DSP_SET_MODE,
       [] {
         for (u32 i = 0; i < 20; ++i) g_params[i] = static_cast<u8>(0xA0 + i);
         s_mode = t_hwlaud_DspModeNormal{};
         s_mode.v_AudioUpdate = 1;  // transmit high-pass
         s_mode.v_AudioParamAct = 0x80;
         s_mode.v_Rxvol = 2;
         s_mode.v_SideToneGain = 0x3F;
         s_mode.v_TxGain = 0x22;
         s_mode.v_RxGain = 0x33;
         s_mode.a_FeatureParam[0] = g_params;
         s_set_mode = {0, &s_mode};
         return static_cast<void*>(&s_set_mode);
       },
       [] {
         return dsp_model_data_word(0x300) == 0xA1A0 && dsp_model_data_word(0x309) == 0xB3B2 && (Dpram32(0xC8) & 0xF) == 1 &&
                Dpram32(0xCC) == (0x00u << 24 | 0x12u << 16 | 0x22u << 8 | 0x33u) && (hwl_DpramPeek(0xBE) & 0x80) != 0;
       },
       0x8},
      {"voice equaliser", HWLAUD_VOICE_EQUALISER,
       [] {
         for (u32 i = 0; i < 50; ++i) g_params[i] = static_cast<u8>(i + 1);
         s_equaliser = {g_params};
         return static_cast<void*>(&s_equaliser);
       },
       [] { return dsp_model_data_word(0x300 + 175) == 0x0201 && (Dpram32(0xC8) & 1u << 26) != 0; }, 0x400},
      {"wide-band speech", HWLAUD_WIDE_BAND,
       [] {
         for (u32 i = 0; i < 6; ++i) g_params[i] = static_cast<u8>(0x51 + i);
         s_wide = {g_params};
         return static_cast<void*>(&s_wide);
       },
       [] { return dsp_model_data_word(0x300 + 82) == 0x5251 && (Dpram32(0xC8) & 1u << 24) != 0; }, 0x400},
      {"pcm recovery", HWLAUD_PCM_RECOVERY,
       [] {
         s_recovery = {1, 4, 0, 1, g_params};
         return static_cast<void*>(&s_recovery);
       },
       [] { return hwl_DpramPeek(0x90A + 2 * 3) == 3; }, 0x2000},
      {"post-processing", HWLAUD_I2S_PATH,
       [] {
         s_i2s = {0x3000, 0, 0x12, 0x34, nullptr, nullptr};
         s_i2s_path = {&s_i2s};
         return static_cast<void*>(&s_i2s_path);
       },
       [] { return (hwl_DpramPeek(0x88C) & 0xB000) == 0xB000; }, 0x8000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(hwla::Boot());
    g_done = 0;
    write(c.code, c.block());
    EXPECT_EQ(g_done, 1u) << "completed once applied";
    const u64 from = dsp_model_audio_frames();
    ASSERT_TRUE(Frames(1));
    EXPECT_TRUE(c.check()) << "the words after the next audio frame end";
    ASSERT_TRUE(Frames(1));
    EXPECT_GE(Count(TakenSince(from), c.command), 1u);
    EXPECT_EQ(g_done, 1u) << "never completed again";
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

TEST(HwlAudio, CompressionFollowsTheVolumeIntoTheImage) {
  ASSERT_TRUE(hwla::Boot());
  static u8 s_curve_a[180], s_curve_b[180];
  std::memset(s_curve_a, 0x11, sizeof s_curve_a);
  std::memset(s_curve_b, 0x22, sizeof s_curve_b);
  for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) g_curves[i] = i < 7 ? s_curve_a : i < 13 ? s_curve_b : nullptr;
  static t_hwlaud_DspModeNormal s_mode{};
  s_mode.v_AudioAct = 1u << 9;
  s_mode.v_Rxvol = 3;
  s_mode.p_ComprLevel = g_curves;
  static t_hwlaud_WriteDspSetMode s_set{0, &s_mode};
  write(HWLAUD_DSP_SET_MODE, &s_set);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(dsp_model_data_word(0x300 + 85), 0x1111) << "the curve of volume 3 at byte 170";
  EXPECT_NE(Dpram32(0xC8) & 1u << 25, 0u);
  static t_hwlaud_WriteAudioVolume s_volume{13};
  write(HWLAUD_VOLUME, &s_volume);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(Dpram32(0xC8) & 1u << 25, 0u) << "no curve at volume 13: compression off";
}

TEST(HwlAudio, UnknownFunctionCodesAreFatal) {
  for (const auto& [code, fatal] : {std::pair<u16, u32>{0x8077, 0xEE04050B}, std::pair<u16, u32>{0x0077, 0xEE04040B}}) {
    ASSERT_TRUE(hwla::Boot());
    static u8 s_block[8];
    write(code, s_block);
    EXPECT_EQ(kit_FatalCode(), fatal);
  }
}

TEST(HwlAudio, ACodecRecordBecomesRegisterWritesAndTheSameRecordTwiceSendsNothing) {
  ASSERT_TRUE(hwla::Boot());
  static t_hwlaud_BaiSetMode s_record{0x3F5, 0x1C7, 0x9D, 0x05, 0x02, 16, 0, 0, 0};
  static t_hwlaud_WriteBaiSetMode s_set{3, &s_record};
  write(HWLAUD_BAI_SET_MODE, &s_set);
  ASSERT_TRUE(Frames(1));
  const std::vector<u32> first = csl_model_control_words();
  const std::vector<u32> expected = {
      hwlcsl_Word(0x34, 8),     hwlcsl_Word(0x02, 16 | 0xF), hwlcsl_Word(0x30, 0x3F5), hwlcsl_Word(0x31, 0x1C7),
      hwlcsl_Word(0x33, 0x9D),  hwlcsl_Word(0x37, 0x05),     hwlcsl_Word(0x36, 0),     hwlcsl_Word(0x35, 0x0004),
      hwlcsl_Word(0x38, 0x02),  hwlcsl_Word(0x34, (1 | 0x18) | 0x50),
  };
  EXPECT_EQ(first, expected) << "mode 3: all registers at once, 8 kHz mono slot of user slot 1, the interface word of the"
                                 " configuration (bits 0x27 cleared, 1 with bit 11 clear, 0x18) with 0x50";
  EXPECT_EQ(csl_model_companion_reg(0x30), 0x3F5);
  EXPECT_EQ(v_hwlaud_BaiMode, 3);

  csl_model_clear_log();
  write(HWLAUD_BAI_SET_MODE, &s_set);
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(csl_model_control_words().empty()) << "the same record again";

  static t_hwlaud_WriteBaiSetMode s_off{5, &s_record};
  for (u32 pass = 0; pass < 2; ++pass) {
    csl_model_clear_log();
    write(HWLAUD_BAI_SET_MODE, &s_off);
    ASSERT_TRUE(Frames(1));
    EXPECT_EQ(csl_model_control_words().size(), 12u) << "mode 5 always writes, pass " << pass;
    EXPECT_EQ(csl_model_companion_reg(0x33), 0xC4);
  }
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlAudio, APathStartsAndStopsWithItsCodecWritesAndTheDelayedSets) {
  ASSERT_TRUE(hwla::Boot());
  // The codec first (powered up without clicks), then the path.
  static t_hwlaud_BaiSetMode s_record{0x3F5, 0x1C7, 0x9D, 0x05, 0x02, 16, 0, 0, 0};
  static t_hwlaud_WriteBaiSetMode s_set{0, &s_record};
  const u64 from = dsp_model_audio_frames();
  write(HWLAUD_BAI_SET_MODE, &s_set);
  static t_hwlaud_StartAudio s_start{0, 0, 0x20, 0x620, 0, 0, nullptr, 2, 0};
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_start);
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(dsp_model_audio_running()) << "the codec's release leaves the path's tasks running";
  EXPECT_EQ(csl_model_companion_reg(0x30), 0x3F5) << "the receive mode a frame later";
  EXPECT_EQ(csl_model_companion_reg(0x31), 0x1C7) << "the gain two frames later";
  const std::vector<u32>& w = csl_model_control_words();
  const auto at = [&w](u32 word) { return std::find(w.begin(), w.end(), word) - w.begin(); };
  EXPECT_LT(at(hwlcsl_Word(0x30, 0x300)), at(hwlcsl_Word(0x30, 0x3F5))) << "outputs off first";
  EXPECT_LT(at(hwlcsl_Word(0x31, (0x1C7 & ~0x3CFu) | 0xC3u)), at(hwlcsl_Word(0x31, 0x1C7))) << "the gain at rest first";
  EXPECT_LT(at(hwlcsl_Word(0x30, 0x3F5)), static_cast<long>(w.size()));
  EXPECT_EQ(hwl_DpramPeek(0x58), 0x7800);
  EXPECT_EQ(hwl_DpramPeek(0x5A), 0x9E58);
  const std::vector<u16> taken = TakenSince(from);
  EXPECT_GE(Count(taken, 0x100), 1u);
  EXPECT_GE(Count(taken, 0x1), 1u);

  static t_hwlaud_WriteBaiSetMode s_off{5, &s_record};
  csl_model_clear_log();
  write(HWLAUD_BAI_SET_MODE, &s_off);
  static t_hwlaud_StopAudio s_stop{0, 0, 0x600, 0x620, nullptr};
  hwla::Ioctl(HWLAUD_STOP_AUDIO, &s_stop);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(csl_model_companion_reg(0x02), 0);
  EXPECT_EQ(csl_model_companion_reg(0x30), 0x100);
  EXPECT_FALSE(dsp_model_audio_running());
  EXPECT_EQ(v_hwlaud_AudioSemaphore, 0);
  EXPECT_TRUE(kit_Defenses().empty());
}

namespace {
u32 g_first_done = 0;
u32 g_second_done = 0;
void first_done() { ++g_first_done; }
void second_done() { ++g_second_done; }
}  // namespace

TEST(HwlAudio, TwoUsersStartOneStopsAndTheDspRunsOnItsCompletionAtTheNextFrameEnd) {
  ASSERT_TRUE(hwla::Boot());
  static t_hwlaud_StartAudio s_a{0x10, 0x80F0, 0x20, 0x620, 0, 0, first_done, 2, 0};
  static t_hwlaud_StartAudio s_b{0x20, 0x20, 0x20, 0x620, 0, 0, nullptr, 2, 0};
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_a);
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_b);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(g_first_done, 1u);
  EXPECT_EQ(v_hwlaud_AudioSemaphore, 2);
  EXPECT_EQ(Dpram32(0xC8) & 0x30u, 0x30u) << "both users' path bits";
  static t_hwlaud_StopAudio s_stop{0, 0x10, 0, 0, second_done};
  hwla::Ioctl(HWLAUD_STOP_AUDIO, &s_stop);
  EXPECT_EQ(g_second_done, 0u) << "not before the frame end";
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(g_second_done, 1u);
  EXPECT_TRUE(dsp_model_audio_running());
  EXPECT_EQ(Dpram32(0xC8) & 0x30u, 0x20u);
  EXPECT_EQ(Count(TakenSince(0), 0x4), 0u) << "the tasks were never stopped";
  EXPECT_EQ(v_hwlaud_DspSwitchSemaphore, 1) << "the PCM task's power user";
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlAudio, AHandoverDoneWritesTheEndCommandOnceTenAudioFramesLater) {
  ASSERT_TRUE(hwla::Boot());
  static t_hwlaud_StartAudio s_start{0, 0, 0x20, 0x620, 0, 0, nullptr, 2, 0};
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_start);
  ASSERT_TRUE(Frames(2));
  hwla::Ioctl(HWLAUD_HANDOVER_START, nullptr);
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(dsp_model_audio_frozen());
  hwla::Ioctl(HWLAUD_HANDOVER_DONE, nullptr);
  const u64 done_at = dsp_model_audio_frames();
  ASSERT_TRUE(Frames(9));
  EXPECT_EQ(Count(TakenSince(done_at), 0x1000), 0u) << "not before ten frames";
  ASSERT_TRUE(Frames(6));
  EXPECT_EQ(Count(TakenSince(done_at), 0x1000), 1u);
  for (const DspAudioCommand& c : dsp_model_audio_commands()) {
    if (c.command == 0x1000) {
      EXPECT_EQ(c.audio_frame, done_at + 11) << "written at the tenth frame end, taken at the next";
    }
  }
  EXPECT_FALSE(dsp_model_audio_frozen());
}

TEST(HwlAudio, ATrafficStartOpensTheSpeechPathAndItsStopClosesIt) {
  ASSERT_TRUE(hwla::Boot());
  kit_Call(9, [] {
    t_hwlsyn_CtrlStartTch t{};
    t.s_Input.v_ChannelType = 2;
    t.s_Input.v_SacchStartingFrame = 12;
    hwlsyn4_3CtrlStartTch(&t);
  });
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(v_hwlaud_AudioSemaphore, 1);
  EXPECT_TRUE(dsp_model_audio_running());
  EXPECT_EQ(hwl_DpramPeek(0x58), 0x7807) << "a full-rate traffic channel's frame timing";
  EXPECT_EQ(hwl_DpramPeek(0x5A), 0x9F58);
  EXPECT_NE(hwl_DpramPeek(0x5C) & 0x20, 0) << "the speech bit of the traffic start";
  kit_Call(9, [] { hwlsyn4_4CtrlStopTch(); });
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(v_hwlaud_AudioSemaphore, 0);
  EXPECT_FALSE(dsp_model_audio_running());
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlAudio, MisuseOfPathsAndLoopsIsFatal) {
  struct Case {
    const char* name;
    void (*call)();
    u32 code;
  };
  static const Case kCases[] = {
      {"stop without a path", [] { t_hwlaud_StopAudio s{}; hwlaud3_0Ioctl(0, 0, HWLAUD_STOP_AUDIO, &s); }, 0xEE070200},
      {"update without a path", [] { t_hwlaud_UpdateAudio u{}; hwlaud3_0Ioctl(0, 0, HWLAUD_UPDATE_AUDIO, &u); }, 0xEE070301},
      {"audio loop of type 2", [] { t_hwlaud_IoctlStartAudioLoop l{2}; hwlaud3_0Ioctl(0, 0, HWLAUD_START_AUDIO_LOOP, &l); }, 0xEE070403},
      {"dynamic loop stop without one", [] { hwlaud3_0Ioctl(0, 0, HWLAUD_STOP_DYN_LOOP, nullptr); }, 0xEE07100F},
      {"initialisation with a path",
       [] {
         t_hwlaud_StartAudio s{0, 0, 0, 0, 0, 0, nullptr, 2, 0};
         hwlaud3_0Ioctl(0, 0, HWLAUD_START_AUDIO, &s);
         const t_hwlaud_InitData d{0, hwla::kVolumes};
         (void)hwlaud1_0Init(0, 0, &d);
       },
       0xEE010006},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(hwla::Boot());
    static void (*s_call)();
    s_call = c.call;
    kit_Call(9, [] { s_call(); });
    EXPECT_EQ(kit_FatalCode(), c.code);
  }
}

TEST(HwlAudio, ThePcmTaskStartsWithItsOwnDspCommandOnceAndItsTimeOutIsFatal) {
  ASSERT_TRUE(hwla::Boot());
  const u32 before = dsp_model_pcm_task_starts();
  static t_hwlaud_StartAudio s_a{0, 0, 0x20, 0x620, 0, 0, nullptr, 2, 0};
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_a);
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_a);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(dsp_model_pcm_task_starts(), before + 1) << "the first user only";
  EXPECT_EQ(v_hwlaud_PcmTaskSemaphore, 1);
  EXPECT_TRUE(kit_Defenses().empty());

  // A DSP that no longer acknowledges its commands: the task's hand-shake gives up.
  ASSERT_TRUE(hwla::Boot());
  DspFaults f{};
  f.no_acknowledge = true;
  dsp_model_set_faults(f);
  hw_write32(hwl_FruDsp(2), 0xFFFE);
  hwla::Ioctl(HWLAUD_START_AUDIO, &s_a);
  EXPECT_EQ(kit_FatalCode(), 0xEE07178Au);
  dsp_model_set_faults(DspFaults{});
}

namespace {
u8 g_dens[78], g_fns[12], g_fens[4];
void fill(u8* p, u32 n, u8 base) {
  for (u32 i = 0; i < n; ++i) p[i] = static_cast<u8>(base + i);
}
u16 slot(u32 b) { return hwl_DpramPeek(0x90A + 2 * b); }
u16 word_of(const u8* p, u32 k) { return static_cast<u16>(p[2 * k] | p[2 * k + 1] << 8); }
}  // namespace

TEST(HwlAudio, TheModesCustomFeaturesGoThroughTheCustomListAndTheirControlSlots) {
  ASSERT_TRUE(hwla::Boot());
  fill(g_dens, sizeof g_dens, 0x10);
  fill(g_fns, sizeof g_fns, 0x70);
  fill(g_fens, sizeof g_fens, 0x90);
  constexpr u64 kAll = 1ull << 2 | 1ull << 11 | 1ull << 10 | 1ull << 18;
  static t_hwlaud_DspModeNormal s_mode;
  static t_hwlaud_WriteDspSetMode s_set;
  auto set_mode = [](u64 act, u64 update) {
    s_mode = t_hwlaud_DspModeNormal{};
    s_mode.v_AudioCustAct = act;
    s_mode.v_AudioCustUpdate = update;
    s_mode.p_Dens = g_dens;
    s_mode.p_Fns = g_fns;
    s_mode.p_Fens = g_fens;
    s_set = {0, &s_mode};
    write(HWLAUD_DSP_SET_MODE, &s_set);
  };
  const u64 from = dsp_model_audio_frames();
  set_mode(kAll, kAll);
  ASSERT_TRUE(Frames(2));
  // The list's layout: voice clarity's first feature (24 words), echo and noise suppression
  // (39), near-end noise suppression (6), voice clarity's second feature (24), far-end (2).
  for (const auto& [at, p, words] : {std::tuple<u32, const u8*, u32>{24, g_dens, 39}, {63, g_fns, 6}, {93, g_fens, 2}}) {
    for (u32 k = 0; k < words; ++k) EXPECT_EQ(dsp_model_data_word(0xB00 + at + k), word_of(p, k)) << at << "+" << k;
  }
  for (u32 b : {2u, 10u, 11u, 18u}) EXPECT_EQ(slot(b), 3) << "feature " << b << " enabled";
  EXPECT_EQ(slot(1), 0);
  EXPECT_GE(Count(TakenSince(from), 0x2000), 1u);

  set_mode(kAll, 1ull << 10);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(slot(10), (3 & ~2) | 5) << "the reloaded running feature restarts";
  EXPECT_EQ(slot(18), 3) << "the others as they were";

  set_mode(kAll & ~(1ull << 18) & ~(1ull << 2 | 1ull << 11), 0);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(slot(18), 0) << "far-end noise suppression off";
  EXPECT_EQ(slot(2), 3 & 0xFFF9) << "echo and noise suppression off: its reset bits cleared";
  EXPECT_EQ(slot(11), 3 & 0xFFF9);
  EXPECT_EQ(slot(10), 5);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlAudio, AnotherFeatureListedToLoseItsResetBitsLosesThemOnlyWithAMaskInCommon) {
  struct Case {
    const char* name;
    u64 enable;      // the enable mask at the hand-over
    u16 slot;        // the plug-in's slot after it
    bool reported;   // 0xEE050A00
  };
  for (const Case c : {Case{"no mask in common", 0, 3, true}, Case{"the enable mask has it", 1ull << 20, 3 & 0xFFF9, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(hwla::Boot());
    static t_hwlaud_WritePcmRecoveryActivation s_on;
    s_on = {1, 21, 0, 1, g_params};  // plug-in 21: custom feature bit 20
    write(HWLAUD_PCM_RECOVERY, &s_on);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(slot(20), 3);
    v_hwlaud_AudioCustEnableWithoutReset = 1ull << 20;
    v_hwlaud_AudioCustEnable = c.enable;
    static t_hwlaud_WriteAuMmiUpdate s_off{nullptr};
    write(HWLAUD_VOICE_EQUALISER, &s_off);  // the audio control handed over again
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(slot(20), c.slot);
    EXPECT_EQ(kit_Reported(0xEE050A00), c.reported);
    EXPECT_EQ(kit_FatalCode(), 0u) << "never fatal";
    EXPECT_EQ(v_hwlaud_AudioCustEnableWithoutReset, c.reported ? 1ull << 20 : 0u) << "cleared once a slot was written";
  }
}

TEST(HwlAudio, InTheLoopModeTheDelayedAnalogSetEndsWithTheLoopsTransmitMode) {
  ASSERT_TRUE(hwla::Boot());
  static t_hwlaud_BaiSetMode s_record{0x3F5, 0x1C7, 0x9C, 0x05, 0x02, 16, 0, 0, 0};
  static t_hwlaud_WriteBaiSetMode s_set{2, &s_record};
  write(HWLAUD_BAI_SET_MODE, &s_set);
  ASSERT_TRUE(Frames(4));
  const std::vector<u32>& w = csl_model_control_words();
  const auto at = [&w](u32 word) { return std::find(w.begin(), w.end(), word) - w.begin(); };
  const long tx_off = at(hwlcsl_Word(0x33, 0));
  const long rx_full = at(hwlcsl_Word(0x30, 0x3F5));
  const long tx_loop = at(hwlcsl_Word(0x33, 0x9C | 3));
  ASSERT_LT(tx_loop, static_cast<long>(w.size()));
  EXPECT_LT(tx_off, rx_full) << "the transmit mode at 0 first";
  EXPECT_EQ(tx_loop, rx_full + 1) << "the loop's transmit mode right after the receive mode";
  EXPECT_EQ(csl_model_companion_reg(0x33), 0x9C | 3);
  EXPECT_EQ(csl_model_companion_reg(0x31), 0x1C7);
  EXPECT_TRUE(kit_Defenses().empty());
}
