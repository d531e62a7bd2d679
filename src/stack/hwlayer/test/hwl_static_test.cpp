// Static radio control for the factory's test tools: a frame's slots programmed into the
// burst controls with the test module's reports (the fixed-gain and DC-offset kinds among
// them), the transmit patterns, and the factory test mode a shipped image never enters.
#include <gtest/gtest.h>

#include "factory/imdsp.h"
#include "factory/tat.h"
#include "hwl_ctrl_kit.h"
#include "init/din_status.h"
#include "hwlayer/hwlsta.h"

using hwlc::RunFrames;

namespace {

t_hwlsta_TypeRadioResource rx_slot(u16 type, u16 id) {
  t_hwlsta_TypeRadioResource r{};
  r.v_TypeResource = type;
  r.v_ReturnId = id;
  r.s_hwlsta_RadioResource.s_Rx = t_hwlsta_RxParam{100, 20, 40, 0, 1, 0, 0, 0, 0};
  return r;
}

}  // namespace

TEST(HwlStatic, AMultislotFrameOfTwoSlotsProgramsOneReceptionAndReportsTwice) {
  static u8 s_kind;
  static u32 s_rx_alloc;
  ASSERT_TRUE(RunFrames({[] {
    imdsp50_14InitModuleDSP();
    t_hwlsta_TypeRadioResource frame[HWLSTA_SLOTS] = {rx_slot(9, 0x51), rx_slot(9, 0x52)};
    hwlsta2_16RadioResource(frame);
    s_kind = hwlc::LastKind();
    s_rx_alloc = hwl_DpramPeek(0x1A);
  }}));
  const t_imdsp_Expects& e = imdsp50_Expects();
  ASSERT_EQ(e.v_Count, 2u) << "one report per slot";
  EXPECT_EQ(e.a_Expect[0].v_ReturnId, 0x51);
  EXPECT_EQ(e.a_Expect[1].v_ReturnId, 0x52);
  EXPECT_EQ(e.a_Expect[0].s_Header.v_CtrlId, e.a_Expect[1].s_Header.v_CtrlId) << "one reception";
  EXPECT_EQ(s_kind, HWLRF_RX_MULTI_EGPRS) << "the test's packet channel is of type 24";
  EXPECT_EQ(s_rx_alloc & 1u, 1u) << "the packet mode of the test";
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(HwlStatic, PseudoRandomGmskDataFromStateZeroStartsWithTheFirstStep) {
  static u16 s_words[8];
  ASSERT_TRUE(RunFrames({[] {
    v_hwlsta_TxRandom_Gmsk = 0;
    hwlsta2_11WriteTxTscData(1, 3, false);
    for (u32 k = 0; k < 8; ++k) s_words[k] = hwl_DpramPeek(0x408 + 82 + 2 * k);
  }}));
  u32 x = 0;
  for (u32 k = 0; k < 8; ++k) {
    x = (x * 1255 + 6173) % 29282;
    if (k == 0) {
      EXPECT_EQ(x, 6173u);
    }
    EXPECT_EQ(s_words[k], static_cast<u16>((x << 16) / 29282)) << k;
  }
  EXPECT_EQ(s_words[0], 13815) << "6,173 x 65,536 / 29,282";
  EXPECT_EQ(v_hwlsta_TxRandom_Gmsk, static_cast<u16>(x)) << "the state goes on from the last word";
}

TEST(HwlStatic, FixedPatternsAndMisuseOfTheFrameAreFatalWhereTheyShouldBe) {
  static u16 s_gmsk[8], s_psk[29];
  ASSERT_TRUE(RunFrames({[] {
    hwlsta2_11WriteTxTscData(0, 2, false);
    for (u32 k = 0; k < 8; ++k) s_gmsk[k] = hwl_DpramPeek(0x408 + 2 * k);
    hwlsta2_11WriteTxTscData(2, 1, true);
    for (u32 k = 0; k < 29; ++k) s_psk[k] = hwl_DpramPeek(0x408 + 164 + 2 * k);
  }}));
  const u16 gmsk[8] = {0x1234, 0x5678, 0x9012, 0x3456, 0x7890, 0x1234, 0x5678, 2};
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(s_gmsk[k], gmsk[k]) << k;
  for (u32 k = 0; k < 29; ++k) EXPECT_EQ(s_psk[k], 0x1F1F) << k;

  struct Case {
    const char* name;
    void (*call)();
    u32 code;
  };
  static const Case kCases[] = {
      {"unknown pattern", [] { hwlsta2_11WriteTxTscData(0, 4, false); }, 0xF1020B01},
      {"type 18", [] { t_hwlsta_TypeRadioResource f[HWLSTA_SLOTS] = {rx_slot(18, 1)}; hwlsta2_16RadioResource(f); }, 0xF1020705},
      {"multislot reception in slot 4", [] {
         t_hwlsta_TypeRadioResource f[HWLSTA_SLOTS] = {};
         f[4] = rx_slot(9, 1);
         hwlsta2_16RadioResource(f);
       }, 0xF1020701},
      {"second result call-back", [] { imdsp50_14InitModuleDSP(); imdsp50_14InitModuleDSP(); }, 0xF1050001},
      {"continuous type 4", [] { hwlsta3_0ContinuousRadioResource(1, 4, 20, 0, 1); }, 0xF1030002},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    static void (*s_call)();
    s_call = c.call;
    EXPECT_FALSE(RunFrames({[] { s_call(); }}));
    EXPECT_EQ(kit_FatalCode(), c.code);
  }
}

TEST(HwlStatic, FixedGainAndDcOffsetKindsProgramTheirReceptionAndReportPerSlot) {
  struct Case {
    u16 type;
    u8 slots;     // slots of the frame with this type
    u8 kind;      // the RF sequencer's resource
    bool dc;      // the DC-offset measurement on
    u16 arfcn;
    u16 rx_mask;  // the receive command word's bits kept, and those set (0: not written)
    u16 rx_set;
  };
  static constexpr Case kCases[] = {
      {1, 1, HWLRF_RX_NB, true, 20, 0, 0},
      {2, 2, HWLRF_RX_MULTI_EGPRS, true, 20, 0, 0},
      {3, 1, HWLRF_RX_FIXED + 1, true, 20, 0xF0F0, 3},
      {4, 2, HWLRF_RX_MULTI_FIXED, true, 5, 0xF7F0, 7 | 0x800},
      {6, 1, HWLRF_RX_FIXED, false, 5, 0xF0F0, 3 | 0x800},
      {8, 1, HWLRF_RX_FIXED + 1, false, 20, 0xF0F0, 3},
      {10, 2, HWLRF_RX_MULTI_FIXED, false, 20, 0xF7F0, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    static const Case* s_c;
    s_c = &c;
    static u8 s_kind;
    static u16 s_rx_before, s_rx_after, s_d8, s_d8_after, s_mode, s_length;
    ASSERT_TRUE(RunFrames({[] {
                             imdsp50_14InitModuleDSP();
                             t_hwlsta_TypeRadioResource frame[HWLSTA_SLOTS] = {};
                             for (u32 i = 0; i < s_c->slots; ++i) {
                               frame[i] = rx_slot(s_c->type, static_cast<u16>(0x60 + i));
                               frame[i].s_hwlsta_RadioResource.s_Rx.v_Arfcn = s_c->arfcn;
                               frame[i].s_hwlsta_RadioResource.s_Rx.v_FixedAttenuation = 12;
                               frame[i].s_hwlsta_RadioResource.s_Rx.v_Mean1 = 1;
                               frame[i].s_hwlsta_RadioResource.s_Rx.v_Reg2 = 1;
                             }
                             s_rx_before = hwl_DpramPeek(0x14);
                             hwlsta2_16RadioResource(frame);
                             s_kind = hwlc::LastKind();
                             s_rx_after = hwl_DpramPeek(0x14);
                             s_d8 = hwl_DpramPeek(0xD8);
                             s_mode = hwl_DpramPeek(0x7F8);
                             s_length = hwl_DpramPeek(0x7FA);
                           },
                           [] {
                             // A power measurement leaves the measurement again.
                             t_hwlsta_TypeRadioResource frame[HWLSTA_SLOTS] = {rx_slot(5, 0x70)};
                             hwlsta2_16RadioResource(frame);
                             s_d8_after = hwl_DpramPeek(0xD8);
                           }}));
    const t_imdsp_Expects& e = imdsp50_Expects();
    ASSERT_EQ(e.v_Count, c.slots + 1u) << "one report per slot, then the power measurement's";
    for (u32 i = 0; i < c.slots; ++i) {
      EXPECT_EQ(e.a_Expect[i].v_ReturnId, 0x60 + i);
      EXPECT_EQ(e.a_Expect[i].s_Header.v_CtrlId, e.a_Expect[0].s_Header.v_CtrlId) << "one reception";
    }
    EXPECT_EQ(s_kind, c.kind);
    if (c.rx_mask != 0) {
      // Bits 8 to 10 carry the frame's slot allocation, written before the reception.
      EXPECT_EQ(s_rx_after & ~0x0700u, ((s_rx_before & c.rx_mask) | c.rx_set) & ~0x0700u)
          << "the fixed-gain receive command word";
    }
    EXPECT_EQ((s_d8 & 0x40) != 0, c.dc) << "DPRAM 0xD8 bit 6: the DC-offset measurement";
    if (c.dc) {
      u16 mode = 0x80C0 | 1u << 4 | 1u << 10;
      if ((s_d8 & 0x4000) != 0) mode |= 0x2000;
      if ((s_rx_before & 0x80) != 0) mode |= 0x100;
      EXPECT_EQ(s_mode, mode);
      EXPECT_EQ(s_length, ((s_d8 & 0x20) != 0 ? 26 : 24) | ((s_d8 & 0x8000) != 0 ? 4 : 0));
    }
    EXPECT_EQ(s_d8_after & 0x40, 0) << "off again for the next reception";
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

TEST(HwlStatic, AShippedImageNeverEntersTheFactoryTestModeAndItsRadioCommandsAreRefused) {
  static u8 s_frame_done, s_write_done, s_expect_before, s_expect_after;
  ASSERT_TRUE(RunFrames({[] {
    v_tat_TestMode = 0;
    tat10_10TatConfiguration();
    s_expect_before = static_cast<u8>(imdsp50_Expects().v_Count);
    t_hwlsta_TypeRadioResource frame[HWLSTA_SLOTS] = {rx_slot(7, 0x41)};
    s_frame_done = imdsp50_19RadioResource(frame);
    s_write_done = imdsp50_18WriteBbiRegister(0x30, 0x155);
    s_expect_after = static_cast<u8>(imdsp50_Expects().v_Count);
  }}));
  EXPECT_EQ(v_din_FactoryAccessBuild, 0) << "this test program links the shipped start-up";
  EXPECT_EQ(v_tat_TestMode, 0);
  EXPECT_EQ(s_frame_done, 0) << "no frame programmed";
  EXPECT_EQ(s_write_done, 0) << "no register written";
  EXPECT_EQ(s_expect_after, s_expect_before);
  EXPECT_TRUE(kit_Defenses().empty());
}
