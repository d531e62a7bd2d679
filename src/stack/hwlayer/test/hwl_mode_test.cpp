// Channel modes, ciphering and the speech session; the timing and frequency corrections;
// the early results through the PIO interrupt; the DSP's sleep and wake-up hand-shakes.
#include <gtest/gtest.h>

#include <vector>

#include "chip/timebase_backend.h"
#include "hwl_ctrl_kit.h"
#include "hwl_trace_reader.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwlsyn_ctrl.h"
#include "hwlsyn_state.h"
#include "init/din_status.h"
#include "platform/cpu.h"
#include "power/dpw_pm.h"
#include "storage/param.h"

using hwlc::RunFrames;

TEST(HwlModes, TheCipheringModeAndKeyReachTheDspWordsAndModeZeroClearsOnlyTheOnBit) {
  static u16 s_on[5], s_off[5];
  static u16 s_sc1;
  ASSERT_TRUE(RunFrames({[] {
    hwl_DpramPoke(0x3E, 0xFF00);
    t_hwlsyn_CtrlInitCiphering on{{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, 1, 2}};
    hwlsyn4_1CtrlInitCiphering(&on);
    for (u32 i = 0; i < 5; ++i) s_on[i] = hwl_DpramPeek(0x3E + 2 * i);
    s_sc1 = static_cast<u16>(hw_read32(hwl_FruSc(1)));
    t_hwlsyn_CtrlInitCiphering off{{{}, 0, 5}};
    hwlsyn4_1CtrlInitCiphering(&off);
    for (u32 i = 0; i < 5; ++i) s_off[i] = hwl_DpramPeek(0x3E + 2 * i);
  }}));
  EXPECT_EQ(s_on[0], 0xFF00 | 2 << 1 | 1);
  EXPECT_EQ(s_on[1], 0xCDEF);
  EXPECT_EQ(s_on[2], 0x89AB);
  EXPECT_EQ(s_on[3], 0x4567);
  EXPECT_EQ(s_on[4], 0x0123);
  EXPECT_NE(s_sc1 & 2, 0) << "the DSP is told";
  EXPECT_EQ(s_off[0], s_on[0] & ~1);
  for (u32 i = 1; i < 5; ++i) EXPECT_EQ(s_off[i], s_on[i]) << "the key stays";
}

TEST(HwlModes, HalfRateTrafficStartsPlaceTheSacchStartingFrameBySubChannel) {
  struct Case {
    u8 type, sub_channel, start;
    u16 word;  // DPRAM 0x30 from 0xFFFF
  };
  for (const Case c : {Case{3, 0, 13, static_cast<u16>((0xFFFF & 0xBF00 & ~0x0100 & 0xE3FF) | 3 | 12 << 10)},
                       Case{3, 1, 12, static_cast<u16>((0xFFFF & 0xBF00 & 0xE3FF) | 0x0100 | 3 | 13 << 10)},
                       Case{7, 0, 12, static_cast<u16>((0xFFFF & 0xBF00 & ~0x0100 & 0xE3FF) | 7 | 12 << 10)},
                       Case{2, 0, 13, static_cast<u16>((0xFFFF & 0xBF00 & 0xE3FF) | 2 | 13 << 10)}}) {
    SCOPED_TRACE(c.type * 100 + c.sub_channel * 10 + c.start);
    static Case s_c;
    s_c = c;
    static u16 s_word;
    static u32 s_block;
    ASSERT_TRUE(RunFrames({[] {
      hwl_DpramPoke(0x30, 0xFFFF);
      t_hwlsyn_CtrlStartTch t{};
      t.s_Input.v_ChannelType = s_c.type;
      t.s_Input.v_HrSubChannel = s_c.sub_channel;
      t.s_Input.v_SacchStartingFrame = s_c.start;
      t.s_Input.v_T1 = 37;
      t.s_Input.v_T2 = 1;
      t.s_Input.v_T3 = 20;
      hwlsyn4_3CtrlStartTch(&t);
      s_word = hwl_DpramPeek(0x30);
      s_block = hwl_DpramPeek(0x2C) | static_cast<u32>(hwl_DpramPeek(0x2E)) << 16;
    }}));
    EXPECT_EQ(s_word, c.word);
    EXPECT_EQ(s_block & 0x3FFFFFFFu, 0x11u | 37u << 5 | 1u << 16 | 20u << 24);
  }
}

TEST(HwlModes, ADataTrafficStartAfterASpeechCallClosesTheSpeechSession) {
  static s32 s_paths_in_call;
  static u8 s_session;
  static u16 s_class_speech;
  ASSERT_TRUE(RunFrames({
      [] {
        t_hwlsyn_CtrlStartTch t{};
        t.s_Input.v_ChannelType = 2;
        hwlsyn4_3CtrlStartTch(&t);
        s_paths_in_call = v_hwlaud_AudioSemaphore;
        s_session = v_hwlsyn_AudioSessionStatus;
        s_class_speech = static_cast<u16>(v_hwlsyn_CtrlId >> 12);
      },
      [] {
        t_hwlsyn_CtrlStartTch t{};
        t.s_Input.v_ChannelType = 8;
        t.s_Input.v_DataFormat = 1;
        hwlsyn4_3CtrlStartTch(&t);
      },
  }));
  EXPECT_EQ(s_paths_in_call, 1);
  EXPECT_EQ(s_session, 1);
  EXPECT_EQ(s_class_speech, 2);
  EXPECT_EQ(v_hwlaud_AudioSemaphore, 0) << "the speech path is stopped";
  EXPECT_EQ(v_hwlsyn_AudioSessionStatus, 0);
  EXPECT_EQ(v_hwlaud_AudioSync, 2) << "speech stopped";
  EXPECT_EQ(v_hwlsyn_CtrlId >> 12, 4) << "data traffic";
  EXPECT_EQ(hwl_DpramPeek(0x30) & 0x2200, 0x2000) << "the data format";
}

TEST(HwlModes, AnUnknownChannelTypeIsFatalAndLeavesTheClass) {
  EXPECT_FALSE(RunFrames({[] {
    t_hwlsyn_CtrlStartTch t{};
    t.s_Input.v_ChannelType = 9;
    hwlsyn4_3CtrlStartTch(&t);
  }}));
  EXPECT_EQ(kit_FatalCode(), 0xEA040301u);
  EXPECT_EQ(v_hwlsyn_CtrlId >> 12, 0);
}

TEST(HwlAdjustments, AFrequencyOffsetMovesTheAfcValueByOffsetTimesStepRoundedAwayFromZero) {
  struct Case {
    s16 offset;
    u16 step;
    u8 band;
    u16 afc_before, afc_after;
  };
  for (const Case c : {Case{1, 1000, 1, 0x2000, 0x2001}, Case{-1, 1000, 2, 0x2000, 0x1FFF}, Case{0, 1000, 1, 0x2000, 0x2000},
                       Case{200, 65536 / 2, 4, 0xC000, 0xC064}, Case{-3, 1000, 16, 0x8000, 0xBFFF},
                       Case{100, 1000, 8, 0x3FFF, 0x0001}}) {
    SCOPED_TRACE(c.offset);
    static Case s_c;
    s_c = c;
    static s32 s_sum_before;
    ASSERT_TRUE(RunFrames({[] {
      u32 band_at = 0;
      ASSERT_TRUE(hwl_CalBand(s_c.band, &band_at));
      s_hee_EepromBaseBand[band_at + HEE_BBB_FOI_STEP] = static_cast<u8>(s_c.step);
      s_hee_EepromBaseBand[band_at + HEE_BBB_FOI_STEP + 1] = static_cast<u8>(s_c.step >> 8);
      v_hwlrf_AfcReg = s_c.afc_before;
      s_sum_before = v_dpw_SumDeltaFoi;
      t_hwlsyn_CtrlAdjustFoi f{{s_c.offset, s_c.band}};
      hwlsyn5_7CtrlAdjustFoi(&f);
    }}));
    EXPECT_EQ(v_hwlrf_AfcReg, c.afc_after);
    EXPECT_EQ(v_dpw_SumDeltaFoi, s_sum_before + c.offset);
  }
  EXPECT_FALSE(RunFrames({[] {
    t_hwlsyn_CtrlAdjustFoi f{{1, 3}};
    hwlsyn5_7CtrlAdjustFoi(&f);
  }}));
  EXPECT_EQ(kit_FatalCode(), 0xEA050701u);
}

TEST(HwlAdjustments, ATimingOffsetOfMinusOneIsTakenAndTheAudioResynchronisesTwoFramesLater) {
  struct Case {
    s16 offset;
    bool fatal;
  };
  for (const Case c : {Case{-1, false}, Case{-2, true}, Case{4999, false}, Case{5000, true}}) {
    SCOPED_TRACE(c.offset);
    static s16 s_offset;
    s_offset = c.offset;
    static std::vector<u32> s_resyncs;
    s_resyncs.clear();
    const bool ran = RunFrames({
        [] {
          t_hwlsyn_CtrlAdjustToi t{{s_offset}};
          hwlsyn5_1CtrlAdjustToi(&t);
        },
        [] { s_resyncs.push_back(v_hwlaud_ResyncCount); },
        [] { s_resyncs.push_back(v_hwlaud_ResyncCount); },
    });
    EXPECT_EQ(ran, !c.fatal);
    if (c.fatal) {
      EXPECT_EQ(kit_FatalCode(), 0xEA050101u);
    } else {
      EXPECT_EQ(s_resyncs, (std::vector<u32>{0, 1})) << "at the second frame start after it";
    }
  }
}

TEST(HwlEarlyResults, EnablingThemWithoutACallBackIsFatal) {
  EXPECT_FALSE(RunFrames({[] {
    // Layer 1 gives its call-back at its frame routine's first run: take it away.
    p_hwlsyn_DspSPIFResFunction = nullptr;
    t_hwlsyn_CtrlSetDspSPIFRes s{{1}};
    hwlsyn8_1CtrlSetDspResOnSPIF(&s);
  }}));
  EXPECT_EQ(kit_FatalCode(), 0xEA080101u);
}

namespace {
struct EarlyCall {
  u8 kind;
  u8 latched;  // FINT1 had latched this frame's results
  s16 power;
};
std::vector<EarlyCall> g_early;
// Reads window 1 only, as a layer 1 that waits for one measurement.
void early_reader(u8 kind) {
  EarlyCall e{kind, v_hwlsyn_LatchDone, 0};
  if (kind == 1 && (v_hwlsyn_FruDsp3OnPIO & 2) != 0) {
    t_hwlsyn_ReadPowerMeasure r{1, -60, 1, 0};
    hwlsyn2_1ReadPowerMeasure(&r);
    e.power = r.v_Power;
  } else if (kind == 1) {
    // Window 3's result, left for FINT1.
    v_hwlsyn_FruDsp3OnPIO = static_cast<u16>(v_hwlsyn_FruDsp3OnPIO & ~8u);
  }
  g_early.push_back(e);
}
}  // namespace

TEST(HwlEarlyResults, ResultsReachTheCallBackBeforeFint1AndASecondPendingWindowCallsItAgain) {
  g_early.clear();
  ASSERT_TRUE(RunFrames({
      [] {
        t_hwlsyn_CtrlInitDspSPIFRes init{{early_reader}};
        hwlsyn8_0CtrlInitDspResOnSPIF(&init);
        t_hwlsyn_CtrlSetDspSPIFRes on{{1}};
        hwlsyn8_1CtrlSetDspResOnSPIF(&on);
      },
      [] {
        hwl_DpramPoke(0xDC + 2, static_cast<u16>(-8));
        dsp_model_raise(3, 0x000A);  // windows 1 and 3
      },
      [] {
        dsp_model_raise(2, 0x2000);  // a block result
      },
  }));
  ASSERT_GE(g_early.size(), 3u);
  EXPECT_EQ(g_early[0].kind, 1);
  EXPECT_EQ(g_early[0].latched, 0) << "from the PIO interrupt, before FINT1";
  EXPECT_EQ(g_early[0].power, -62);
  EXPECT_EQ(g_early[1].kind, 1) << "window 3 still waited";
  EXPECT_EQ(g_early.back().kind, 2);
  EXPECT_EQ(hwl_DpramPeek(0x04) & 0x2000, 0x2000);
  EXPECT_EQ(hwl_DpramPeek(0x06) & 0xFF, 0xFF);
}

TEST(HwlDspCommands, SleepAndWakeUpAreHandShakenWithTheDsp) {
  static DspState s_asleep, s_awake;
  hwlk_Boot();
  ASSERT_EQ(kit_Run(12 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  ASSERT_TRUE(kit_Call(9, [] {
    hwlgpm3_0DspSleep();
    cpu_delay_ns(100 * VTIME_NS_PER_US);
    s_asleep = dsp_model_state();
    hwlgpm3_1DspWakeUp();
    cpu_delay_ns(100 * VTIME_NS_PER_US);
    s_awake = dsp_model_state();
  }));
  EXPECT_EQ(s_asleep, DSP_SLEEPING);
  EXPECT_EQ(s_awake, DSP_RUNNING);
  std::string unknown;
  const std::vector<u16> codes = hwl_Codes(hwl_ReadTrace(&unknown));
  EXPECT_EQ(unknown, "");
  std::vector<u16> handshake;
  for (u16 c : codes) {
    if (c == 0x0E11 || c == 0x0E12 || c == 0x1211 || c == 0x1212 || c == 0x1742 || c == 0x1A01) handshake.push_back(c);
  }
  EXPECT_EQ(handshake, (std::vector<u16>{0x0E11, 0x1742, 0x1A01, 0x1211, 0x0E12, 0x1742, 0x1A01, 0x1212}));
}

// An AFC reset sends the coarse crystal word and puts the AFC back at the tuning word; in the
// factory-test mode the tuning word also goes to the transceiver's AFC register.
TEST(HwlAdjustments, AnAfcResetSendsTheCoarseCrystalWordThenPutsTheAfcBackAtTheTuningWord) {
  for (const bool factory : {false, true}) {
    SCOPED_TRACE(factory ? "factory-test mode" : "normal start");
    static u64 s_frame;
    static bool s_factory;
    s_factory = factory;
    ASSERT_TRUE(RunFrames({[] {
      v_hwlrf_AfcReg = 0x1234;
      s_frame = timebase_model_frames();
      const u32 status = s_din_InitStatus;
      if (s_factory) s_din_InitStatus |= DIN_STATUS_TAT_MODE;
      hwlsyn5_8CtrlResetAfc();
      s_din_InitStatus = status;
    }}));
    std::vector<DspRfWrite> direct;
    for (const DspRfWrite& w : dsp_model_rf_writes()) {
      if (w.frame == s_frame && w.command != 0) direct.push_back(w);
    }
    const u16 tune = hwl_CalU16(HEE_BB_ZR_DCXO_TUNE) & 0x3FFF;
    ASSERT_EQ(direct.size(), factory ? 2u : 1u);
    EXPECT_EQ(direct[0].reg, 0x3A);
    EXPECT_EQ(direct[0].value, hwl_CalU16(HEE_BB_ZR_DCXO_COARSE) & 0x3E);
    if (factory) {
      EXPECT_EQ(direct[1].reg, 0x39);
      EXPECT_EQ(direct[1].value, tune);
    }
    EXPECT_EQ(v_hwlrf_AfcReg, tune);
  }
}
