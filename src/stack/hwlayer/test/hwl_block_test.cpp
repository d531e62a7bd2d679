// Blocks: uplink buffers handed over only after the DSP took the previous one, control and
// EGPRS blocks read with their quality and coding scheme, the USF-dependent allocation
// tables and the allocation check of the frame that follows.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "hwl_ctrl_kit.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwlsyn_ctrl.h"
#include "hwlsyn_state.h"

using hwlc::Put;
using hwlc::RunFrames;

TEST(HwlBlocks, AnUplinkBufferIsRewrittenOnlyAfterTheDspTookThePreviousOne) {
  struct Case {
    u8 type;
    u32 reg;
    u16 flag;
    u32 offset;
    u32 octets;
    bool dsp_took;
    u32 code;  // 0: the second block is accepted
  };
  for (const Case c : {Case{0, 1, 0x0008, 0x474, 23, false, 0xEA030801}, Case{1, 2, 0x0002, 0x48C, 23, false, 0xEA030802},
                       Case{2, 2, 0x0010, 0x408, 28, false, 0xEA030803}, Case{0, 1, 0x0008, 0x474, 23, true, 0},
                       Case{2, 2, 0x0010, 0x408, 28, true, 0}}) {
    SCOPED_TRACE(c.type * 10 + c.dsp_took);
    static Case s_c;
    s_c = c;
    static std::array<u8, 28> s_first, s_second;
    static std::array<u16, 14> s_words;
    static u16 s_flags;
    for (u32 i = 0; i < 28; ++i) {
      s_first[i] = static_cast<u8>(0x10 + i);
      s_second[i] = static_cast<u8>(0xA0 + i);
    }
    const bool ran = RunFrames({[] {
      t_hwlsyn_CtrlTxSendBlock b{s_first.data(), s_c.type};
      hwlsyn3_8CtrlTxSendBlock(&b);
      s_flags = static_cast<u16>(hw_read32(hwl_FruSc(s_c.reg)));
      for (u32 i = 0; i < 14; ++i) s_words[i] = hwl_DpramPeek(s_c.offset + 2 * i);
      if (s_c.dsp_took) dsp_model_take(s_c.reg, s_c.flag);
      t_hwlsyn_CtrlTxSendBlock again{s_second.data(), s_c.type};
      hwlsyn3_8CtrlTxSendBlock(&again);
    }});
    EXPECT_NE(s_flags & c.flag, 0);
    for (u32 i = 0; i < c.octets / 2; ++i) EXPECT_EQ(s_words[i], s_first[2 * i] | s_first[2 * i + 1] << 8) << i;
    if (c.octets == 23) {
      EXPECT_EQ(s_words[11], s_first[22]) << "the 23rd octet, padded";
    }
    EXPECT_EQ(ran, c.code == 0);
    if (c.code != 0) {
      EXPECT_EQ(kit_FatalCode(), c.code);
      EXPECT_EQ(hwl_DpramPeek(c.offset), s_first[0] | s_first[1] << 8) << "the untaken block stays";
    } else {
      EXPECT_EQ(hwl_DpramPeek(c.offset), s_second[0] | s_second[1] << 8);
    }
  }
  EXPECT_FALSE(RunFrames({[] {
    const u8 block[28] = {};
    t_hwlsyn_CtrlTxSendBlock b{block, 3};
    hwlsyn3_8CtrlTxSendBlock(&b);
  }}));
  EXPECT_EQ(kit_FatalCode(), 0xEA030804u);
}

TEST(HwlBlocks, ControlBlocksReadWithTheirQualityPerWindow) {
  struct Case {
    u8 window;
    u16 status;
    bool late_start;  // the block's bursts start after quarter bit 2000
  };
  for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, false}}) {
    SCOPED_TRACE(c.window * 10 + c.status);
    static Case s_c;
    s_c = c;
    static t_hwlsyn_CtrlRxBlockResults s_results;
    static t_hwlsyn_ReadRxCchBlock s_read;
    static u8 s_block[24];
    ASSERT_TRUE(RunFrames({
        [] {
          // The window a control-channel burst takes: entry 3 (window 1) then entry 4 (window 0).
          if (s_c.window == 0) {
            t_hwlsyn_CtrlRxNormalBurst skip{};
            skip.s_RfRx = {100, 10, 0, 1, 0};
            skip.v_NormalBurstType = 1;
            hwlsyn2_11CtrlRxNormalBurst(&skip);
          }
          t_hwlsyn_CtrlRxNormalBurst nb{};
          nb.s_RfRx = {static_cast<u16>(s_c.late_start ? 2500 : 1100), 10, 0, 1, 0};  // after the first's lists
          nb.v_NormalBurstType = 1;
          hwlsyn2_11CtrlRxNormalBurst(&nb);
          s_results = {};
          s_results.v_NormalBurstType = 1;
          if (s_c.window == 0) {
            t_hwlsyn_CtrlRxBlockResults first{};
            first.v_NormalBurstType = 1;
            hwlsyn3_2CtrlRxBlockResults(&first);
          }
          hwlsyn3_2CtrlRxBlockResults(&s_results);
          const u32 status = s_c.window == 0 ? 0x13E : 0x158;
          hwl_DpramPoke(status, s_c.status);
          for (u32 i = 0; i < 12; ++i) hwl_DpramPoke(status + 2 + 2 * i, static_cast<u16>(0x0101 * (i + 1)));
          Put(0x5B8, {0x21, 0x3});
          Put(0x5C4, {4});
          dsp_model_raise(1, s_c.window == 0 ? 0x0002 : 0x0400);
        },
        [] {
          s_read = {s_block, s_results.s_Header.v_CtrlId, s_results.s_Header.v_RxWinNumber, 0, 0, 0, false};
          hwlsyn3_3ReadRxCchBlock(&s_read);
        },
    }));
    EXPECT_EQ(s_results.s_Header.v_RxWinNumber, c.window);
    EXPECT_EQ(s_results.s_Header.v_ResultDelay, c.late_start ? 3 : 2);
    EXPECT_EQ(s_results.s_Header.v_AgcRef, -1);
    EXPECT_EQ(s_read.v_ErrorFlag, c.status != 0);
    for (u32 i = 0; i < 24; ++i) EXPECT_EQ(s_block[i], i / 2 + 1) << i;
    EXPECT_EQ(s_read.v_MeanBep, c.window == 0 ? 0x21 : 0xFFFF);
    EXPECT_EQ(s_read.v_CvBep, c.window == 0 ? 0x3 : 0xFFFF);
    EXPECT_EQ(s_read.v_RxQual, c.window == 0 ? 4 : 0xFFFF);
  }
  EXPECT_FALSE(RunFrames({[] {
    t_hwlsyn_ReadRxCchBlock r{nullptr, 0, 0, 0, 0, 0, false};
    hwlsyn3_3ReadRxCchBlock(&r);
  }}));
  EXPECT_EQ(kit_FatalCode(), 0xEA030301u);
}

TEST(HwlBlocks, AnEgprsHeaderOfTypeOneGivesTheCodingSchemeAndTheErrorBit) {
  struct Case {
    u8 octet4;
    u8 mcs;  // index: 6 MCS-7, 7 MCS-8, 8 MCS-9
    u8 error;
  };
  for (const Case c : {Case{0x60, 7, 0}, Case{0xA0, 6, 0}, Case{0xE8, 6, 1}, Case{0x50, 8, 0}}) {
    SCOPED_TRACE(c.octet4);
    static Case s_c;
    s_c = c;
    static u8 s_b1[80], s_b2[75];
    static t_hwlsyn_ReadRxEpdchBlock s_read;
    ASSERT_TRUE(RunFrames({[] {
      hwl_DpramPoke(0x48, 0);
      hwl_DpramPoke(0x172, 5);  // header type 1, no error
      Put(0x174, {0x2211, 0x4433, static_cast<u16>(0x6600 | s_c.octet4)});
      for (u32 i = 0; i < 80; ++i) hwl_DpramPoke(0x17A + 2 * i, static_cast<u16>(0x0100 * (2 * i + 1) + 2 * i) & 0x7F7F);
      dsp_model_raise(1, 0x0040);
      s_read = {};
      s_read.p_PdchBlock1 = s_b1;
      s_read.p_PdchBlock2 = s_b2;
      s_read.v_CtrlId = 0;  // downlink block 0
      hwlsyn3_6ReadRxEpdchBlock(&s_read);
    }}));
    EXPECT_EQ(s_read.v_EpdchBlockType, 5 | c.mcs << 3);
    EXPECT_EQ(s_read.v_ErrorFlagEpdtch, c.error);
    EXPECT_EQ(s_read.v_Vq, 0xFFFF) << "incremental redundancy off";
    EXPECT_EQ(s_b1[4], c.octet4);
    EXPECT_EQ(s_b1[6], 0x00);
    EXPECT_EQ(s_b1[7], 0x01);
    const u32 size = a_hwlsyn_EpdchBlockSize[c.mcs];
    const u16 after = hwl_DpramPeek(0x17A + size);
    EXPECT_EQ(s_b2[0], after >> 8) << "the second block's first octet";
    EXPECT_EQ(s_b2[1], hwl_DpramPeek(0x17A + size + 2) & 0xFF);
  }
}

TEST(HwlBlocks, OneUsfOnSlotOneTransmitsOnlyInTheOutcomeWhereItMatched) {
  ASSERT_TRUE(RunFrames({[] {
    t_hwlsyn_CtrlStartPdtch start{{nullptr, {0xFF, 5, 0xFF}, 3, 0, 0}};
    hwlsyn4_5CtrlStartPdtch(&start);
    v_hwlsyn_LastRx = 1;
    t_hwlsyn_CtrlTsAllocation a{{}, {0, 1, 0, 0}, {0, 2, 0, 0}};
    hwlsyn3_11CtrlTsAllocation(&a);
  }}));
  EXPECT_EQ(v_hwlsyn_NumberOfUsfs, 1);
  EXPECT_EQ(a_hwlsyn_GprsTxMod[0], 0) << "no USF, nothing sent";
  EXPECT_EQ(a_hwlsyn_GprsTxMod[1] & 1, 1);
  EXPECT_EQ(a_hwlsyn_TsMaskTxGmsk[1], 0x02) << "slot 1 in outcome 1 only";
  EXPECT_EQ(a_hwlsyn_TsMaskTxGmsk[0] | a_hwlsyn_TsMaskTxGmsk[2] | a_hwlsyn_TsMaskTxGmsk[3], 0);
  EXPECT_EQ(hwl_DpramPeek(0x1A), 0x2000 + 0x1101 + (5 << 1)) << "USF 5 at slot 1, one slot after the first received";
}

TEST(HwlBlocks, WithUsfMatchTwoASlotOfThe8PskTableIsSentIn8Psk) {
  static u8 s_sent[4];
  ASSERT_TRUE(RunFrames({
      [] {
        t_hwlsyn_CtrlStartPdtch start{{nullptr, {0xFF, 3, 4}, 3, 0, 0}};
        hwlsyn4_5CtrlStartPdtch(&start);
        v_hwlsyn_LastRx = 2;
        t_hwlsyn_CtrlSetTxType types{{{1, 2, 1, 1}}};
        hwlsyn5_5CtrlSetTxType(&types);
        t_hwlsyn_CtrlTsAllocation a{{}, {0, 1, 1, 0}, {0, 2, 2, 0}};
        hwlsyn3_11CtrlTsAllocation(&a);
        // The DSP saw USF 1 (on slot 2) only: outcome 2.
        hwl_DpramPoke(0x56, 2 << 1);
      },
      [] { std::copy(a_hwlsyn_TxAllocGprs, a_hwlsyn_TxAllocGprs + 4, s_sent); },
  }));
  EXPECT_EQ(a_hwlsyn_TxAllocTable8Psk[2][2], 1);
  EXPECT_EQ(s_sent[0], 0);
  EXPECT_EQ(s_sent[1], 0);
  EXPECT_EQ(s_sent[2], 2) << "8PSK";
  EXPECT_EQ(s_sent[3], 0);
}

TEST(HwlBlocks, TheAllocationUsedKeepsTheReceiverOffBeforeTheFirstTransmitSlot) {
  struct Case {
    std::array<u8, 4> rx;
    std::array<u8, 4> tx;
    u8 pattern;  // DPRAM 0x14 bits 8..10
    u32 code;
    u8 last_rx;
  };
  for (const Case& c : {Case{{1, 1, 1, 1}, {0, 1, 0, 0}, 7, 0xEA030C01, 0}, Case{{1, 1, 1, 0}, {0, 1, 0, 0}, 3, 0, 2},
                        Case{{0, 1, 0, 1}, {0, 0, 0, 0}, 2, 0, 3}}) {
    SCOPED_TRACE(c.pattern);
    static Case s_c;
    s_c = c;
    static u16 s_14;
    static t_hwlsyn_ReadTsAllocation s_read;
    const bool ran = RunFrames({
        [] {
          t_hwlsyn_CtrlTsAllocation a{};
          std::copy(s_c.rx.begin(), s_c.rx.end(), a.a_RxAlloc);
          std::copy(s_c.tx.begin(), s_c.tx.end(), a.a_TxAlloc);
          hwlsyn3_11CtrlTsAllocation(&a);
          s_14 = hwl_DpramPeek(0x14);
          hwl_DpramPoke(0x56, 0);
        },
        [] {
          s_read = {};
          hwlsyn3_12ReadTsAllocation(&s_read);
        },
    });
    EXPECT_EQ((s_14 >> 8) & 7, c.pattern);
    EXPECT_EQ(ran, c.code == 0);
    if (c.code != 0) {
      EXPECT_EQ(kit_FatalCode(), c.code);
    } else {
      EXPECT_EQ(v_hwlsyn_LastRx, c.last_rx);
      for (u32 s = 0; s < 4; ++s) EXPECT_EQ(s_read.a_RetRxAlloc[s], c.rx[s]) << s;
    }
  }
}
