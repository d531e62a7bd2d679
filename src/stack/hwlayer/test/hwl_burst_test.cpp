// Single bursts: power measurements, the frequency-correction search and the
// synchronisation burst, normal-burst command words by channel class, a deep channel's
// clock switch, access bursts and the window checks of the reads.
#include <gtest/gtest.h>

#include <vector>

#include "hwl_ctrl_kit.h"
#include "hwl_trace_reader.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwlsyn_ctrl.h"
#include "hwlsyn_state.h"

using hwlc::AreaSynthesiser;
using hwlc::GainOf;
using hwlc::LastArea;
using hwlc::LastKind;
using hwlc::Put;
using hwlc::RunFrames;

namespace {
t_hwlsyn_CtrlRfRx rx(u16 arfcn, u8 band, u16 start = 1000) { return t_hwlsyn_CtrlRfRx{start, arfcn, 0, band, 0}; }
}  // namespace

TEST(HwlBursts, EightPowerMeasurementsTakeWindowsSevenDownToZeroAndReadAsGainPlusQuarterWords) {
  // Raw power words of windows 0..7 (quarter dB), read against the sequencer's gain
  // references of the eight windows (received levels -40 to -75 dBm).
  static const s16 kRaw[8] = {-200, 7, -7, 0, 3, -3, 400, -1};
  static t_hwlsyn_CtrlPowerMeasure s_ctrl[9];
  static t_hwlsyn_ReadPowerMeasure s_read[8];
  static u8 s_kind[8];
  static u32 s_area[8];
  static u32 s_synthesiser[8];
  ASSERT_TRUE(RunFrames({
      [] {
        for (u32 i = 0; i < 8; ++i) {
          // One window every 520 quarter bits, as the lists of a measurement take 508.
          s_ctrl[i].s_RfRx = rx(static_cast<u16>(10 + i), 1, static_cast<u16>(520 * i));
          s_ctrl[i].s_RfRx.v_Agc = static_cast<s16>(-40 - 5 * static_cast<s32>(i));
          hwlsyn2_0CtrlPowerMeasure(&s_ctrl[i]);
          s_kind[i] = LastKind();
          s_area[i] = LastArea();
          s_synthesiser[i] = AreaSynthesiser(s_area[i]);
        }
        // The DSP's results of the eight windows, before FINT1 latches them.
        for (u32 w = 0; w < 8; ++w) hwl_DpramPoke(0xDC + 2 * w, static_cast<u16>(kRaw[w]));
        dsp_model_raise(3, 0x00FF);
      },
      [] {
        for (u32 i = 0; i < 8; ++i) {
          s_read[i] = {s_ctrl[i].s_Header.v_CtrlId, s_ctrl[i].s_Header.v_AgcRef, s_ctrl[i].s_Header.v_RxWinNumber, 0};
          hwlsyn2_1ReadPowerMeasure(&s_read[i]);
        }
        s_ctrl[8].s_RfRx = rx(20, 1);
        hwlsyn2_0CtrlPowerMeasure(&s_ctrl[8]);
      },
  }));
  for (u32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const u8 w = static_cast<u8>(7 - i);
    EXPECT_EQ(s_ctrl[i].s_Header.v_RxWinNumber, w);
    EXPECT_EQ(s_ctrl[i].s_Header.v_ResultDelay, 2);
    const s16 gain = GainOf(s_ctrl[i].s_RfRx);
    EXPECT_EQ(s_ctrl[i].s_Header.v_AgcRef, gain);
    EXPECT_EQ(s_kind[i], HWLRF_RX_PWR);
    EXPECT_EQ(s_area[i], w) << "the window's register area";
    EXPECT_EQ(s_synthesiser[i], 9349 + 2 * (10 + i)) << "GSM 900 reception: 10 x (890 + 0.2 n) - 2 + 451";
    EXPECT_EQ(s_read[i].v_Power, gain + kRaw[w] / 4) << "raw " << kRaw[w];
  }
  EXPECT_GT(s_ctrl[0].s_Header.v_AgcRef, s_ctrl[7].s_Header.v_AgcRef) << "a weaker signal, a lower reference";
  EXPECT_EQ(s_ctrl[1].s_Header.v_CtrlId, (s_ctrl[0].s_Header.v_CtrlId + 1) & 0x3FF);
  EXPECT_EQ(s_ctrl[8].s_Header.v_RxWinNumber, 7) << "the count restarts at every frame";
}

TEST(HwlBursts, TheFrequencyCorrectionResultGivesTimingOffsetAndQuality) {
  struct Case {
    u16 timing, quality;
    s16 offset;
    bool found;
    u16 fb_toi;
  };
  for (const Case c : {Case{100, 0x120, -37, true, 66}, Case{20, 5, 12, true, 0}, Case{100, 0, 9, false, 0xFFFF}}) {
    SCOPED_TRACE(c.timing * 1000 + c.quality);
    static Case s_c;
    s_c = c;
    static t_hwlsyn_CtrlStartSearchFch s_ctrl;
    static t_hwlsyn_ReadFchSearch s_read;
    static u16 s_d8;
    static u8 s_kind;
    ASSERT_TRUE(RunFrames({
        [] {
          s_ctrl = {};
          s_ctrl.s_RfRx = rx(32, 1);
          s_ctrl.v_SearchWideBand = 1;
          hwlsyn2_4CtrlStartSearchFch(&s_ctrl);
          s_kind = LastKind();
          s_d8 = hwl_DpramPeek(0xD8);
          Put(0xEE, {s_c.timing, static_cast<u16>(s_c.offset), s_c.quality});
          dsp_model_raise(2, 0x0002);
        },
        [] {
          s_read = {s_ctrl.s_Header.v_CtrlId, 1, 0, 0, 0, false};
          hwlsyn2_6ReadFchSearch(&s_read);
        },
    }));
    EXPECT_EQ(s_ctrl.s_Header.v_RxWinNumber, 1);
    EXPECT_EQ(s_ctrl.s_Header.v_AgcRef, -1);
    EXPECT_EQ(s_kind, HWLRF_FCH_START);
    EXPECT_NE(s_d8 & 0x400, 0) << "wide-band search";
    EXPECT_EQ(s_read.v_FbFound, c.found);
    EXPECT_EQ(s_read.v_FbToi, c.fb_toi);
    EXPECT_EQ(s_read.v_FbQuality, c.found ? c.quality : 0xFFFF);
    EXPECT_EQ(s_read.v_Foi, c.found ? c.offset : -1);
  }
}

TEST(HwlBursts, TheSynchronisationBurstGivesBsicT1T2T3AndTheOffsets) {
  struct Case {
    u16 status, d0, d1;
    s16 timing, offset;
    u16 snr;
    bool error;
    u8 bsic;
    u16 t1;
    u8 t2, t3p;
  };
  for (const Case c : {Case{0, 0x1234, 0x0185, 50, -300, 17, false, 13, 37, 1, 3},
                       Case{0, 0xFFFF, 0x01FF, 46, 0, 9, false, 63, 2047, 31, 7},
                       Case{1, 0x1234, 0x0185, 40, 5, 2, true, 0xFF, 0xFFFF, 0xFF, 0xFF}}) {
    SCOPED_TRACE(static_cast<u32>(c.d0) << 16 | c.d1);
    static Case s_c;
    s_c = c;
    static t_hwlsyn_CtrlRxSch s_ctrl;
    static t_hwlsyn_ReadRxSch s_read;
    static u8 s_kind;
    ASSERT_TRUE(RunFrames({
        [] {
          s_ctrl = {};
          s_ctrl.s_RfRx = rx(32, 1);
          hwlsyn2_7CtrlRxSch(&s_ctrl);
          s_kind = LastKind();
          Put(0xF6, {static_cast<u16>(s_c.timing), static_cast<u16>(s_c.offset), s_c.snr});
          Put(0x138, {s_c.status, s_c.d0, s_c.d1});
          dsp_model_raise(1, 0x0001);
          dsp_model_raise(3, 0x0002);
        },
        [] {
          s_read = {};
          s_read.v_CtrlId = s_ctrl.s_Header.v_CtrlId;
          s_read.v_RxWinNumber = s_ctrl.s_Header.v_RxWinNumber;
          hwlsyn2_8ReadRxSch(&s_read);
        },
    }));
    EXPECT_EQ(s_ctrl.s_Header.v_ResultDelay, 2);
    EXPECT_EQ(s_kind, HWLRF_RX_SCH);
    EXPECT_EQ(s_read.v_ErrorFlag, c.error);
    EXPECT_EQ(s_read.v_Bsic, c.bsic);
    EXPECT_EQ(s_read.v_T1, c.t1);
    EXPECT_EQ(s_read.v_T2, c.t2);
    EXPECT_EQ(s_read.v_T3P, c.t3p);
    EXPECT_EQ(s_read.v_Toi, c.timing - 46);
    EXPECT_EQ(s_read.v_Foi, c.offset);
    EXPECT_EQ(s_read.v_Snr, c.snr);
  }
}

TEST(HwlBursts, ALateSynchronisationBurstWithTheCodecModeTakesItsOwnResourceAndThreeFrames) {
  static t_hwlsyn_CtrlRxSch s_ctrl;
  static u8 s_kind;
  ASSERT_TRUE(RunFrames({[] {
    t_hwlsyn_CtrlStartIdle idle{{nullptr, 1}};
    hwlsyn4_0CtrlStartIdle(&idle);
    s_ctrl = {};
    s_ctrl.s_RfRx = rx(32, 1, 3600);
    hwlsyn2_7CtrlRxSch(&s_ctrl);
    s_kind = LastKind();
  }}));
  EXPECT_EQ(s_kind, HWLRF_RX_SCH_LATE);
  EXPECT_EQ(s_ctrl.s_Header.v_ResultDelay, 3);
  EXPECT_EQ(s_ctrl.s_Header.v_CtrlId >> 12, 1) << "idle with the codec mode";
}

TEST(HwlBursts, NormalBurstCommandWordsFollowTheChannelsClass) {
  struct Case {
    u8 band;
    u16 arfcn;
    u8 burst_type;
    u8 window;
    u16 word;  // the window's receive command from 0xFFFF (before the RF sequencer's bit 7)
  };
  for (const Case c : {Case{1, 92, 2, 0, 0xF8F3}, Case{1, 70, 2, 0, 0xE8F3}, Case{1, 60, 3, 0, 0xF0F3},
                       Case{2, 60, 2, 0, 0xF0F3}, Case{2, 964, 2, 0, 0xE8F3}, Case{8, 0x8000 | 546, 2, 0, 0xE8F3},
                       Case{4, 600, 1, 1, 0xF0F3}, Case{16, 202, 1, 1, 0xE8F3}}) {
    SCOPED_TRACE(c.band * 10000 + (c.arfcn & 0x7FFF));
    static Case s_c;
    s_c = c;
    static t_hwlsyn_CtrlRxNormalBurst s_ctrl;
    static u16 s_word;
    static u16 s_gain_word;
    static s16 s_gain;
    ASSERT_TRUE(RunFrames({[] {
      hwl_DpramPoke(0x14, 0xFFFF);
      hwl_DpramPoke(0x16, 0xFFFF);
      s_ctrl = {};
      s_ctrl.s_RfRx = rx(s_c.arfcn, s_c.band);
      s_ctrl.s_RfRx.v_Agc = -52;
      s_gain = GainOf([] { t_hwlsyn_CtrlRfRx r = rx(s_c.arfcn & 0x7FFF, s_c.band); r.v_Agc = -52; return r; }());
      s_ctrl.v_NormalBurstType = s_c.burst_type;
      hwlsyn2_11CtrlRxNormalBurst(&s_ctrl);
      s_word = hwl_DpramPeek(0x14 + 2 * s_ctrl.s_Header.v_RxWinNumber);
      s_gain_word = hwl_DpramPeek(0xD4 + 2 * s_ctrl.s_Header.v_RxWinNumber);
    }}));
    EXPECT_EQ(s_ctrl.s_Header.v_RxWinNumber, c.window);
    EXPECT_EQ(s_word, c.word & ~0x80) << "bit 7 cleared by the RF sequencer for a window 0 or 1";
    EXPECT_EQ(static_cast<s16>(s_gain_word), s_gain);
    EXPECT_EQ(s_ctrl.s_Header.v_AgcRef, s_gain);
  }
}

TEST(HwlBursts, AReceptionOnADeepChannelSwitchesTheSystemClockAtTheFrameEnd) {
  static u16 s_deep;
  static u16 s_marker;
  ASSERT_TRUE(RunFrames({[] {
    s_deep = hwlsyn_deep_channel_table[0][0];
    t_hwlsyn_CtrlRxNormalBurst c{};
    c.s_RfRx = rx(s_deep, 1);
    c.v_NormalBurstType = 4;
    hwlsyn2_11CtrlRxNormalBurst(&c);
    s_marker = v_hwlgpm_CurrentRxArfcn;
  }}));
  ASSERT_NE(s_deep, 0xFFFF) << "the system clock has a harmonic in GSM 900";
  EXPECT_EQ(s_marker, 5);
  std::string unknown;
  const std::vector<u16> codes = hwl_Codes(hwl_ReadTrace(&unknown));
  EXPECT_EQ(unknown, "");
  EXPECT_EQ(hwlk_Count(codes, 0x0815), 1u) << "the clock switched once";
}

TEST(HwlBursts, AnUnknownBandIsFatal) {
  EXPECT_FALSE(RunFrames({[] {
    t_hwlsyn_CtrlRxNormalBurst c{};
    c.s_RfRx = rx(10, 3);
    c.v_NormalBurstType = 2;
    hwlsyn2_11CtrlRxNormalBurst(&c);
  }}));
  EXPECT_EQ(kit_FatalCode(), 0xEA020B01u);
}

TEST(HwlBursts, AReadWhoseWindowDidNotDeliverIsFatal) {
  struct Case {
    const char* read;
    void (*control_and_read)();
    u32 code;
  };
  static const Case kCases[] = {
      {"power", [] { t_hwlsyn_ReadPowerMeasure r{1, 0, 7, 0}; hwlsyn2_1ReadPowerMeasure(&r); }, 0xEA020101},
      {"interference", [] { t_hwlsyn_ReadInterferenceMeasure r{1, 0, 0, 2, {}}; hwlsyn2_3ReadInterferenceMeasure(&r); }, 0xEA020301},
      {"sch", [] { t_hwlsyn_ReadRxSch r{}; r.v_RxWinNumber = 1; hwlsyn2_8ReadRxSch(&r); }, 0xEA020801},
      {"fch stop", [] { t_hwlsyn_ReadFchStop r{}; r.v_RxWinNumber = 1; hwlsyn2_10ReadFchStop(&r); }, 0xEA020A01},
      {"normal burst", [] { t_hwlsyn_ReadRxNormalBurst r{}; r.v_RxWinNumber = 1; hwlsyn2_13ReadRxNormalBurst(&r); }, 0xEA020D01},
      {"wide band 2", [] { t_hwlsyn_CtrlStartSearchFch c{}; c.s_RfRx = rx(1, 1); c.v_SearchWideBand = 2; hwlsyn2_4CtrlStartSearchFch(&c); }, 0xEA020401},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.read);
    static void (*s_f)();
    s_f = c.control_and_read;
    EXPECT_FALSE(RunFrames({[] {}, [] { s_f(); }}));
    EXPECT_EQ(kit_FatalCode(), c.code);
  }
}

TEST(HwlBursts, AnAccessBurstCarriesItsWordsAndIsNotRewrittenBeforeTheDspTookIt) {
  struct Case {
    const char* name;
    bool dsp_took;
    bool check_off;  // DPRAM 0xDA bit 4
    bool fatal;
  };
  for (const Case c : {Case{"taken", true, false, false}, Case{"not taken", false, false, true},
                       Case{"check off", false, true, false}}) {
    SCOPED_TRACE(c.name);
    static Case s_c;
    s_c = c;
    static u16 s_402, s_404, s_sc2, s_cmd;
    static u8 s_alloc;
    static u8 s_kind;
    const bool ran = RunFrames({
        [] {
          t_hwlsyn_CtrlSetTxPower power{{{5, 5, 5, 5}, 1}};  // the band of the frame's power registers
          hwlsyn5_0CtrlSetTxPower(&power);
          t_hwlsyn_CtrlTxAccessBurst a{{900, 62, 1}, 0x25, 13, 5, 0};
          hwlsyn2_15CtrlTxAccessBurst(&a);
          s_402 = hwl_DpramPeek(0x402);
          s_404 = hwl_DpramPeek(0x404);
          s_sc2 = static_cast<u16>(hw_read32(hwl_FruSc(2)));
          s_cmd = hwl_DpramPeek(0x18);
          s_alloc = a_hwlsyn_TxAlloc[0];
          s_kind = LastKind();
        },
        [] {
          if (s_c.dsp_took) dsp_model_take(2, 0x0001);
          if (s_c.check_off) hwl_DpramPoke(0xDA, static_cast<u16>(hwl_DpramPeek(0xDA) | 0x10));
          t_hwlsyn_CtrlTxAccessBurst a{{900, 62, 1}, 0x7A1, 7, 2, 0x40};
          hwlsyn2_15CtrlTxAccessBurst(&a);
        },
    });
    EXPECT_EQ(s_402, 13 | 5 << 7);
    EXPECT_EQ(s_404, 0x25);
    EXPECT_EQ(s_sc2 & 1, 1);
    EXPECT_EQ(s_cmd & 0xFF, 31);
    EXPECT_EQ(s_alloc, 3);
    EXPECT_EQ(s_kind, HWLRF_TX_AB);
    EXPECT_EQ(ran, !c.fatal);
    if (c.fatal) {
      EXPECT_EQ(kit_FatalCode(), 0xEA020F01u);
      EXPECT_EQ(hwl_DpramPeek(0x404), 0x25) << "the burst the DSP has not taken stays";
    } else {
      EXPECT_EQ(hwl_DpramPeek(0x404), 0x7A1);
      EXPECT_EQ(hwl_DpramPeek(0x402), 7 | 0x40 | 2 << 7);
    }
  }
}
