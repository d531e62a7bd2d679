// Static radio control for the factory's test tools: a frame's slots programmed into the
// burst controls with the test module's reports, and the transmit patterns.
#include <gtest/gtest.h>

#include "factory/imdsp.h"
#include "hwl_ctrl_kit.h"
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
