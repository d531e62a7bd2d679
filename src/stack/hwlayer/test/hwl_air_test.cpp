// Bursts against the test cell through the DSP model: the controls and reads of the layer,
// the cell on the model's radio port in lockstep.
#include <gtest/gtest.h>

#include <vector>

#include "hwl_air_kit.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwlsyn_ctrl.h"
#include "hwlsyn_state.h"

using hwlc::RunFrames;
using namespace hwla;

// Whether the cell sends on its carrier's timeslot 0 in a frame (FN mod 51): FCCH and
// SCH, BCCH, the three CCCH blocks; the SDCCH/4 is not assigned.
bool cell_sends(u32 fn) {
  const u32 t = fn % 51;
  return t <= 21 || t == 30 || t == 31 || t == 40 || t == 41;
}

TEST(HwlAir, PowerMeasurementsFollowTheCellsLevel) {
  struct Measure {
    t_hwlsyn_CtrlPowerMeasure ctrl[2];
    u32 fn;
  };
  static std::vector<Measure> s_m;
  static std::vector<s16> s_power[2];
  s_m.clear();
  for (auto& p : s_power) p.clear();
  std::vector<std::function<void()>> steps(40, [] {
    const u32 k = hwlc::g_frame - 1;
    if (k >= 3) {
      for (u32 i = 0; i < 2; ++i) {
        const t_hwlsyn_CtrlHeaderOutput& h = s_m[k - 3].ctrl[i].s_Header;
        t_hwlsyn_ReadPowerMeasure r{h.v_CtrlId, h.v_AgcRef, h.v_RxWinNumber, 0};
        hwlsyn2_1ReadPowerMeasure(&r);
        s_power[i].push_back(r.v_Power);
      }
    }
    Measure m{};
    m.fn = next_fn();
    m.ctrl[0].s_RfRx = rx(kCarrier, 0);
    m.ctrl[1].s_RfRx = rx(40, 2);
    for (auto& c : m.ctrl) hwlsyn2_0CtrlPowerMeasure(&c);
    s_m.push_back(m);
  });
  const bool ran = RunFrames(steps, 1, [] { open_cell(); });
  close_cell();
  ASSERT_TRUE(ran);
  ASSERT_EQ(s_power[0].size(), 37u);
  u32 heard = 0;
  for (u32 k = 0; k < s_power[0].size(); ++k) {
    SCOPED_TRACE(s_m[k].fn);
    // The model measures windows 2..7 against a zero reference (it has no receive gain of
    // its own), so a read is the level plus the gain reference the sequencer gave the window.
    const s16 ref0 = s_m[k].ctrl[0].s_Header.v_AgcRef;
    const s16 ref1 = s_m[k].ctrl[1].s_Header.v_AgcRef;
    EXPECT_EQ(s_power[0][k] - ref0, cell_sends(s_m[k].fn) ? -70 : -110) << "the carrier";
    EXPECT_EQ(s_power[1][k] - ref1, -110) << "another channel";
    heard += cell_sends(s_m[k].fn) ? 1 : 0;
  }
  EXPECT_GT(heard, 10u);
}

TEST(HwlAir, FchThenSchGiveTheCellsBsicAndFrameNumber) {
  static t_hwlsyn_CtrlStartSearchFch s_start;
  static t_hwlsyn_ReadFchStop s_read;
  static bool s_done;
  s_done = false;
  std::vector<std::function<void()>> steps(40, [] {
    if (hwlc::g_frame == 1) {
      s_start = {};
      s_start.s_RfRx = t_hwlsyn_CtrlRfRx{3, kCarrier, 0, 1, 0};
      s_start.v_SchImmediate = 1;
      hwlsyn2_4CtrlStartSearchFch(&s_start);
      return;
    }
    if (s_done || (hw_read32(hwl_FruDsp(1)) & 1u) == 0) return;
    t_hwlsyn_CtrlStopSearchFch stop{};
    stop.s_RfRx = t_hwlsyn_CtrlRfRx{50, kCarrier, 0, 1, 0};
    hwlsyn2_5CtrlStopSearchFch(&stop);
    s_read = {};
    s_read.v_CtrlId = s_start.s_Header.v_CtrlId;
    s_read.v_RxWinNumber = s_start.s_Header.v_RxWinNumber;
    hwlsyn2_10ReadFchStop(&s_read);
    s_done = true;
  });
  const bool ran = RunFrames(steps, 1, [] { open_cell(); });
  close_cell();
  ASSERT_TRUE(ran);
  ASSERT_TRUE(s_done);
  EXPECT_TRUE(s_read.v_FbFound);
  EXPECT_EQ(s_read.v_FbToi, 0) << "the model's timing of a FCCH found in its window";
  EXPECT_EQ(s_read.v_ErrorFlag, 0);
  EXPECT_EQ(s_read.v_Bsic, 13);
  EXPECT_EQ(s_read.v_Toi, 0);
  EXPECT_EQ(s_read.v_Foi, 0);
  // The one frame of the test whose T1, T2 and T3' these are: an SCH frame of the cell.
  std::vector<u32> frames;
  for (u32 fn = kFirstFn; fn < kFirstFn + 60; ++fn) {
    if (fn / 1326 == s_read.v_T1 && fn % 26 == s_read.v_T2 && (fn % 51) / 10 == s_read.v_T3P && fn % 51 % 10 == 1) {
      frames.push_back(fn);
    }
  }
  ASSERT_EQ(frames.size(), 1u) << "T1 " << s_read.v_T1 << " T2 " << +s_read.v_T2 << " T3' " << +s_read.v_T3P;
}


TEST(HwlAir, BcchAndCcchBlocksReadWithTheirQualityAndTheCellAnswersAnAccessBurst) {
  static BlockRead s_bcch, s_ccch;
  static u32 s_rach_fn;
  s_bcch = BlockRead{1ull << 2, 1, 0, 0, false, {}, {}, {}};
  s_ccch = BlockRead{1ull << 6 | 1ull << 12 | 1ull << 16, 0, 0, 0, false, {}, {}, {}};  // the CCCH blocks
  s_rach_fn = 0;
  std::vector<std::function<void()>> steps(110, [] {
    if (hwlc::g_frame == 1) idle_with_window_table();
    block_step(&s_bcch);
    if (!s_bcch.read) return;
    if (s_rach_fn == 0) {
      // An access burst on timeslot 0 (uplink three slots behind the downlink's).
      tx_power_gsm900();
      t_hwlsyn_CtrlTxAccessBurst a{{3 * 625 + 37, kCarrier, 1}, 0x25, 13, 0, 0};
      hwlsyn2_15CtrlTxAccessBurst(&a);
      s_rach_fn = next_fn();
      s_ccch.from = hwlc::g_frame + 2;
      return;
    }
    block_step(&s_ccch);
  });
  const bool ran = RunFrames(steps, 1, [] { open_cell(); });
  const std::vector<CellAccess> accesses = cell_accesses(g_cell);
  const u32 tc = (s_bcch.first_fn / 51) % 8;
  static const u8 kSiByTc[8] = {1, 2, 3, 4, 3, 2, 3, 4};
  const std::vector<u8> si = cell_system_information(g_cell, kSiByTc[tc]);
  close_cell();
  ASSERT_TRUE(ran);
  ASSERT_TRUE(s_bcch.read);
  EXPECT_EQ(s_bcch.results.s_Header.v_RxWinNumber, 0);
  EXPECT_FALSE(s_bcch.out.v_ErrorFlag);
  EXPECT_EQ(s_bcch.out.v_RxQual, 0) << "the model's quality of a block heard whole";
  EXPECT_EQ(s_bcch.out.v_MeanBep, 0x10);
  EXPECT_EQ(std::vector<u8>(s_bcch.data, s_bcch.data + 23), si) << "System Information " << +kSiByTc[tc];
  ASSERT_EQ(accesses.size(), 1u);
  EXPECT_EQ(accesses[0].ra, 0x25);
  EXPECT_EQ(accesses[0].fn, s_rach_fn);
  ASSERT_TRUE(s_ccch.read);
  EXPECT_FALSE(s_ccch.out.v_ErrorFlag);
  EXPECT_EQ(s_ccch.data[2], 0x3F) << "an immediate assignment";
  EXPECT_EQ(s_ccch.data[1], 0x06);
  EXPECT_EQ(accesses[0].answered_fn, s_ccch.first_fn);
}
