// Layer 1's idle half through the hardware layer and the DSP model, against test cells in
// lockstep on the radio port; RR is a double that logs what layer 1 tells it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "chip/dsp_backend.h"
#include "l1_testkit.h"
#include "kernel/rtk.h"
#include "layer1/l1s.h"
#include "power/dpw_pm.h"
#include "radio/radio_port.h"

using namespace l1k;

namespace {

// System Information by TC, as the test cell broadcasts it without GPRS.
constexpr u8 kSiByTc[8] = {1, 2, 3, 4, 3, 2, 3, 4};

const std::vector<CellSpec> kThreeCells = {{10, 13, -70}, {20, 21, -80}, {30, 7, -60}};

Ph_IdleReq_t IdleReq(u8 page_mode, u8 no_multi, u8 idx) {
  Ph_IdleReq_t r{};
  std::memset(&r, 0xFF, sizeof r);
  r.Arfcn = 10;
  r.PageMode = page_mode;
  r.NoMulti51Pch = no_multi;
  r.IdxBlocPch = idx;
  r.BsAgBlkRes = 0;
  r.CchCnfGrp = 1u << 5;  // combined with SDCCH/4, CCCH group 0
  r.BsPaMfrms = 0;        // 2 multiframes
  for (t_si_to_decode& e : r.SiDecoding.Sysinfo_ToDecode) e = t_si_to_decode{0, 0, {}, {}};
  return r;
}

// Synchronises on carrier 10 and camps with paging group (no_multi, idx).
void Camp(u8 page_mode, u8 no_multi, u8 idx) {
  Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  ASSERT_TRUE(RunUntilReceived(PH_BSIC_IND, 1, 200));
  Request(PH_IDLE_REQ, IdleReq(page_mode, no_multi, idx));
  ASSERT_TRUE(RunUntilReceived(PH_IDLE_CNF, 1, 10));
}

// The normal-burst receive windows on a carrier from a frame of the network on.
std::vector<u32> NormalWindows(u16 arfcn, u32 from_fn) {
  std::vector<u32> fns;
  for (const DspRxWindow& w : dsp_model_rx_windows()) {
    if (w.kind == DSP_RX_NORMAL && w.arfcn == arfcn && w.fn >= from_fn) fns.push_back(w.fn);
  }
  return fns;
}

}  // namespace

TEST(Layer1Idle, PowerScanReportsEachCellsLevelAndNoiseElsewhere) {
  Boot(kThreeCells);
  Request(PH_POWER_REQ, Ph_PowerReq_t{0, L1_BAND_PGSM, 0, 0, {}});
  const bool done = RunUntilReceived(PH_POWER_IND, 1, 1000);
  const auto ind = Received<Ph_PowerInd_t>(PH_POWER_IND);
  Close();
  ASSERT_TRUE(done);
  ASSERT_EQ(kit_FatalCode(), 0u);
  ASSERT_EQ(ind[0].NbMeas, 124);
  const std::map<u16, u8> expected = {{10, 40}, {20, 30}, {30, 50}};
  for (u32 i = 0; i < ind[0].NbMeas; ++i) {
    const Measure_t& m = ind[0].Meas[i];
    EXPECT_EQ(m.Arfcn, i + 1);
    const auto it = expected.find(m.Arfcn);
    EXPECT_EQ(m.RxLev, it == expected.end() ? 0 : it->second) << "carrier " << m.Arfcn;
  }
}

TEST(Layer1Idle, SynchronisationGivesBsicAndFrameNumberThenBcchBlocksAtTheirTc) {
  Boot(kThreeCells);
  // The network loses the BCCH block of TC 3 once: it comes with BFI set.
  static bool s_dropped;
  s_dropped = false;
  g_drop = [](u8 type, u8 sub, u16 arfcn, u32 fn) {
    if (s_dropped || type != 1 || sub != 1 || arfcn != 10 || (fn / 51) % 8 != 3) return false;
    s_dropped = true;
    return true;
  };
  Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  const bool synced = RunUntilReceived(PH_BSIC_IND, 1, 200);
  const u32 l1_fn = l1s9_43GetFn();
  const u32 net_fn = NetworkFn();
  const bool read = RunUntilReceived(PH_CCCH_IND, 9, 9 * 51 + 20);
  std::vector<std::vector<u8>> si(5);
  for (u8 n = 1; n <= 4; ++n) si[n] = cell_system_information(CellAt(0), n);
  const auto bsic = Received<Ph_BsicInd_t>(PH_BSIC_IND);
  const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
  Close();
  ASSERT_TRUE(synced);
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(bsic[0].Arfcn, 10);
  EXPECT_EQ(bsic[0].Bsic, 13);
  EXPECT_EQ(bsic[0].Bfi, 0);
  EXPECT_EQ(l1_fn, net_fn) << "the frame number is the cell's";
  ASSERT_TRUE(read);
  u32 bad = 0;
  for (const Ph_CcchInd_t& b : blocks) {
    SCOPED_TRACE(b.Scn);
    EXPECT_EQ(b.ChanType, L1_CHAN_BCCH_NORM);
    EXPECT_EQ(b.Arfcn, 10);
    if (b.Bfi != 0) {
      EXPECT_EQ(b.Scn, 3) << "only the lost block is bad";
      ++bad;
      continue;
    }
    EXPECT_EQ(std::vector<u8>(b.Data, b.Data + 23), si[kSiByTc[b.Scn]]);
  }
  EXPECT_EQ(bad, 1u);
  for (u32 i = 1; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].Scn, (blocks[i - 1].Scn + 1) % 8) << "every TC in turn";
}

namespace {

// Our paging group in the tests: the third CCCH block (frames 16..19) of odd multiframes
// (BS_PA_MFRMS 2, combined CCCH, no reserved block).
constexpr u8 kNoMulti = 1;
constexpr u8 kIdx = 2;
bool InGroup(u32 fn) { return (fn / 51) % 2 == kNoMulti && fn % 51 >= 16 && fn % 51 <= 19; }

// The first frames of our paging blocks that lie whole in [from, to).
std::vector<u32> GroupBlocks(u32 from, u32 to) {
  std::vector<u32> out;
  for (u32 fn = from; fn + 4 <= to; ++fn) {
    if (InGroup(fn) && fn % 51 == 16) out.push_back(fn);
  }
  return out;
}

}  // namespace

TEST(Layer1Idle, IdleReceivesOnlyItsPagingBlocksAndSleepsBetweenThem) {
  Boot(kThreeCells);
  Camp(0, kNoMulti, kIdx);
  kit_ClearLog();
  const u32 from = NetworkFn() + 5;
  const u32 slept_before = v_dpw_L1_sleep;
  RunFrames(8 * 102);
  const u32 to = NetworkFn() - 5;
  const u32 slept = v_dpw_L1_sleep - slept_before;
  const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
  const auto meas = Received<Ph_IdleMeasureInd_t>(PH_IDLE_MEASURE_IND);
  const std::vector<u32> windows = NormalWindows(10, from);
  const u8 mode = v_l1s_Mode;
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  const std::vector<u32> expected = GroupBlocks(from, to);
  ASSERT_GE(expected.size(), 7u);
  std::vector<u32> starts;
  for (u32 fn : windows) {
    EXPECT_TRUE(InGroup(fn)) << "a receive window outside the paging group, FN " << fn << " (" << fn % 51 << ")";
    if (fn % 51 == 16 && fn < to) starts.push_back(fn);
  }
  EXPECT_EQ(starts, expected) << "every paging block of the group received";
  ASSERT_GE(blocks.size(), expected.size());
  for (const Ph_CcchInd_t& b : blocks) {
    EXPECT_EQ(b.ChanType, L1_CHAN_CCCH);
    EXPECT_EQ(b.Scn, kIdx);
    EXPECT_EQ(b.Bfi, 0);
    EXPECT_EQ(b.Data[2], 0x21) << "a paging request";
  }
  EXPECT_GT(slept, (to - from) / 2) << "frames slept between the paging blocks";
  EXPECT_EQ(mode, 2);
  ASSERT_FALSE(meas.empty());
  EXPECT_EQ(meas.back().Arfcn, 10);
  EXPECT_EQ(meas.back().RxLev, 40);
}

TEST(Layer1Idle, PagingReorganisationReceivesEveryCcchBlock) {
  Boot(kThreeCells);
  Camp(0, kNoMulti, kIdx);
  // A paging request in reorganisation, sent in our block (the next CCCH block after frame
  // 13 of an odd multiframe).
  ASSERT_TRUE(kit_RunUntil([] { return NetworkFn() % 102 == 51 + 13; }, 300 * 4615ull * VTIME_NS_PER_US,
                           4615ull * VTIME_NS_PER_US));
  kit_ClearLog();
  // The network has produced its frames up to the last one the DSP heard (lockstep): the
  // CCCH blocks still to come before ours take the normal paging requests queued first.
  const u32 ours = NetworkFn() - 13 + 16;
  for (u32 fn = radio_port_network_closed_frame() + 1; fn < ours; ++fn) {
    const u32 t = fn % 51;
    if (t == 6 || t == 12 || t == 16) cell_send(CellAt(0), CELL_CCCH, PagingRequest(0));
  }
  cell_send(CellAt(0), CELL_CCCH, PagingRequest(2));
  ASSERT_TRUE(RunUntilReceived(PH_PAGE_MODE_IND, 2, 300));
  const auto modes = Received<Ph_PageModeInd_t>(PH_PAGE_MODE_IND);
  const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(modes[0].PageMode, 2);
  EXPECT_EQ(modes[1].PageMode, 0) << "the cell's next paging requests are normal again";
  // The block that carried the reorganisation, then the very next CCCH block of the
  // multiframe after, outside the group, which brought the normal page mode back.
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].Scn, kIdx);
  EXPECT_EQ(blocks[0].Data[3] & 3, 2);
  EXPECT_EQ(blocks[1].Scn, 0) << "the next CCCH block is read too";
}

namespace {

// The RACH of a combined carrier (uplink timeslot 0): FN mod 51 in 4, 5, 14..36, 45, 46.
bool RachSlot(u32 fn) {
  const u32 t = fn % 51;
  return t == 4 || t == 5 || (t >= 14 && t <= 36) || t == 45 || t == 46;
}
u32 SlotsBetween(u32 a, u32 b) {
  u32 n = 0;
  for (u32 fn = a + 1; fn < b; ++fn) n += RachSlot(fn) ? 1 : 0;
  return n;
}

Ph_FullCcchReq_t Access(u8 max_retrans, u8 tx_integer) {
  Ph_FullCcchReq_t r{};
  r.CchCnfGrp = 1u << 5;
  r.BsAgBlkRes = 0;
  r.RachParam = static_cast<u8>(max_retrans << 6 | tx_integer << 2);
  r.RandSize = 5;
  r.AccessBurstData = 0xE0;  // establishment cause: originating call
  r.SendRach = 1;
  r.AccessBurstType = 0;
  r.RachPw = 5;
  return r;
}

}  // namespace

TEST(Layer1Idle, AccessBurstsOnRachSlotsWithinTxIntegerAndSAndEveryCcchBlockRead) {
  struct Case {
    u8 max_retrans;  // field: 1, 2, 4, 7 retransmissions
    u8 tx_integer;   // field: 3..12, 14, 16, 20, 25, 32, 50
    u32 t, s;        // the Tx-integer's value and S on a combined carrier
  };
  const Case cases[] = {{1, 5, 8, 41}, {0, 14, 32, 115}, {2, 7, 10, 58}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max retrans " << +c.max_retrans << ", Tx-integer " << c.t);
    Boot(kThreeCells);
    Camp(0, kNoMulti, kIdx);
    kit_ClearLog();
    const u32 from = NetworkFn();
    const u32 bursts = (c.max_retrans == 0 ? 1u : c.max_retrans == 1 ? 2u : 4u) + 1u;
    Request(PH_FULL_CCCH_REQ, Access(c.max_retrans, c.tx_integer));
    const bool all = RunUntilReceived(PH_ALOHA_IND, bursts, bursts * 6 * 51);
    RunFrames(2 * (c.s + c.t));  // time for one more burst, which must not come
    const u32 to = NetworkFn();
    const auto aloha = Received<Ph_AlohaInd_t>(PH_ALOHA_IND);
    const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
    const std::vector<CellAccess> heard = cell_accesses(CellAt(0));
    const u8 mode = v_l1s_Mode;
    Close();
    ASSERT_EQ(kit_FatalCode(), 0u);
    ASSERT_TRUE(all);
    EXPECT_EQ(kit_Count(kRr, PH_FULL_CCCH_CNF), 1u);
    EXPECT_EQ(mode, 1);
    ASSERT_EQ(aloha.size(), bursts) << "max-retrans + 1 bursts";
    ASSERT_EQ(heard.size(), bursts);
    for (u32 i = 0; i < bursts; ++i) {
      EXPECT_TRUE(RachSlot(aloha[i].FrameNumber)) << aloha[i].FrameNumber;
      EXPECT_EQ(aloha[i].FrameNumber, heard[i].fn) << "the frame the cell heard";
      EXPECT_EQ(aloha[i].AlohaRef, heard[i].ra) << "the reference the cell heard";
      EXPECT_EQ(aloha[i].AlohaRef & 0xE0, 0xE0) << "the cause with 5 random bits";
      if (i == 0) {
        EXPECT_LT(SlotsBetween(from, aloha[0].FrameNumber), std::max<u32>(c.t, 8) + 3);
        continue;
      }
      const u32 gap = SlotsBetween(aloha[i - 1].FrameNumber, aloha[i].FrameNumber);
      EXPECT_GE(gap, c.s);
      EXPECT_LE(gap, c.s + c.t - 1);
    }
    // Every CCCH block of every multiframe, by its place; the cell's immediate assignment
    // answering the first burst among them.
    u32 assignments = 0;
    for (u32 i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].ChanType, L1_CHAN_CCCH);
      if (i > 0) {
        EXPECT_EQ(blocks[i].Scn, (blocks[i - 1].Scn + 1) % 3);
      }
      assignments += blocks[i].Data[2] == 0x3F ? 1 : 0;
    }
    EXPECT_GE(blocks.size(), 3 * ((to - from) / 51) - 1);
    EXPECT_EQ(assignments, bursts) << "the cell answers every burst";
  }
}

TEST(Layer1Idle, StopRachStopsTheBurstsAndIsConfirmed) {
  Boot(kThreeCells);
  Camp(0, kNoMulti, kIdx);
  kit_ClearLog();
  Request(PH_FULL_CCCH_REQ, Access(3, 15));
  ASSERT_TRUE(RunUntilReceived(PH_ALOHA_IND, 1, 200));
  Request(PH_STOP_RACH_REQ);
  ASSERT_TRUE(RunUntilReceived(PH_STOP_RACH_CNF, 1, 5));
  RunFrames(6 * 51);
  const u32 bursts = kit_Count(kRr, PH_ALOHA_IND);
  const u32 heard = static_cast<u32>(cell_accesses(CellAt(0)).size());
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(bursts, 1u);
  EXPECT_EQ(heard, 1u);
}

TEST(Layer1Idle, NearCarriersAreSynchronisedAndLevelsAveragedAndALockedCellAloneReported) {
  struct Case {
    u16 locked;
    bool serving_reported;
    std::map<u16, u8> levels;  // carrier: RXLEV reported
  };
  const Case cases[] = {{0, true, {{20, 30}, {30, 50}}}, {20, false, {{20, 30}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locked);
    Boot(kThreeCells);
    Camp(0, kNoMulti, kIdx);
    v_l1a_LockedCell = c.locked;
    kit_ClearLog();
    Ph_MultiCtxReq_t ctx{};
    ctx.NbCtx = 2;
    ctx.Ctx[0] = CtxInfo_t{20, L1_CTX_START_NEAR, 1};
    ctx.Ctx[1] = CtxInfo_t{30, L1_CTX_START_FAR, 2};
    Request(PH_MULTI_CTX_REQ, ctx);
    RunFrames(12 * 102);
    const auto bsic = Received<Ph_BsicInd_t>(PH_BSIC_IND);
    const auto meas = Received<Ph_IdleMeasureInd_t>(PH_IDLE_MEASURE_IND);
    const u32 blocks = kit_Count(kRr, PH_CCCH_IND);
    Close();
    ASSERT_EQ(kit_FatalCode(), 0u);
    ASSERT_EQ(bsic.size(), 1u) << "the near carrier alone is synchronised";
    EXPECT_EQ(bsic[0].Arfcn, 20);
    EXPECT_EQ(bsic[0].Bsic, 21);
    EXPECT_EQ(bsic[0].Bfi, 0);
    EXPECT_GE(blocks, 11u) << "no paging block lost to the search";
    ASSERT_GE(meas.size(), 2u);
    const Ph_IdleMeasureInd_t& last = meas.back();
    EXPECT_EQ(last.RxLev, c.serving_reported ? 40 : 0xFF);
    std::map<u16, u8> got;
    for (u32 i = 0; i < last.NbMeas; ++i) got[last.Meas[i].Arfcn] = last.Meas[i].RxLev;
    EXPECT_EQ(got, c.levels);
  }
}

// Nothing of a boot outlives it: a boot left camped on a carrier, the next boot in the
// same program synchronises on that carrier with the cell's frame number and reads its
// BCCH blocks whole (the frame routine runs from the start of the frames, before layer 1's
// task sets its work up: it must not plan the work of the boot before).
TEST(Layer1Idle, ALaterBootSynchronisesAndReadsTheBcchOfTheCarrierAnEarlierBootCampedOn) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Boot(kThreeCells);
    RunFrames(8);  // frames with no request: the routine must plan nothing of the boot before
    Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
    const bool synced = RunUntilReceived(PH_BSIC_IND, 1, 200);
    const u32 l1_fn = l1s9_43GetFn();
    const u32 net_fn = NetworkFn();
    const bool read = RunUntilReceived(PH_CCCH_IND, 4, 4 * 51 + 20);
    const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
    // The boot ends camped on the carrier, paging blocks under way.
    Request(PH_IDLE_REQ, IdleReq(0, kNoMulti, kIdx));
    const bool camped = RunUntilReceived(PH_IDLE_CNF, 1, 10);
    RunFrames(102);
    Close();
    EXPECT_EQ(kit_FatalCode(), 0u);
    ASSERT_TRUE(synced);
    EXPECT_EQ(l1_fn, net_fn) << "the frame number is the cell's";
    ASSERT_TRUE(read);
    for (const Ph_CcchInd_t& b : blocks) {
      SCOPED_TRACE(b.Scn);
      EXPECT_EQ(b.ChanType, L1_CHAN_BCCH_NORM);
      EXPECT_EQ(b.Bfi, 0);
    }
    EXPECT_TRUE(camped);
  }
}

TEST(Layer1Idle, TwoRunsGiveTheSameTraceWithAdvancingFrameNumbers) {
  struct Line {
    u32 fn;
    std::string text;
    bool operator==(const Line&) const = default;
  };
  static std::vector<Line> s_trace;
  auto run = [] {
    s_trace.clear();
    machine_set_trace_sink([](const char* source, const char* text) {
      if (std::string(source) == "L1") s_trace.push_back(Line{l1s9_43GetFn(), text});
    });
    Boot(kThreeCells);
    Camp(0, kNoMulti, kIdx);
    Request(PH_FULL_CCCH_REQ, Access(1, 5));
    RunFrames(3 * 102);
    Close();
    machine_set_trace_sink(nullptr);
    return s_trace;
  };
  const std::vector<Line> first = run();
  const std::vector<Line> second = run();
  ASSERT_GT(first.size(), 20u);
  EXPECT_TRUE(first == second);
  for (u32 i = 1; i < first.size(); ++i) EXPECT_GE(first[i].fn, first[i - 1].fn) << first[i].text;
  EXPECT_GT(first.back().fn, first.front().fn + 300);
}

namespace {

// Camps on carrier 10 of a cell with the request's CCCH layout; false when a step does not
// come.
bool CampWith(const Ph_IdleReq_t& req) {
  Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  if (!RunUntilReceived(PH_BSIC_IND, 1, 200)) return false;
  Request(PH_IDLE_REQ, req);
  return RunUntilReceived(PH_IDLE_CNF, 1, 10);
}

// The normal-burst receive windows on carrier 10 from a frame on, with their timeslots.
std::vector<std::pair<u32, u8>> WindowsWithTimeslot(u32 from_fn) {
  std::vector<std::pair<u32, u8>> out;
  for (const DspRxWindow& w : dsp_model_rx_windows()) {
    if (w.kind == DSP_RX_NORMAL && w.arfcn == 10 && w.fn >= from_fn) out.emplace_back(w.fn, w.tn);
  }
  return out;
}

}  // namespace

// CCCH_CONF 0, 2, 4 and 6: non-combined CCCHs, the group's on timeslot 2 x CCCH_GROUP, nine
// blocks a multiframe less the reserved ones. Only the group's block is received, on its
// timeslot; on the full CCCH the access bursts go out on that timeslot's RACH and the
// immediate assignment answering them comes in that timeslot's CCCH blocks.
TEST(Layer1Idle, EachCcchLayoutPagesOnItsGroupsTimeslotAndAnswersAccessThere) {
  struct Case {
    u8 ccch_conf;
    u8 group;
    u8 ag_res;
    u8 idx;
    u8 block;   // the CCCH block of the paging group (0..8)
    u8 first;   // its first frame in the multiframe
  };
  const Case cases[] = {
      {0, 0, 1, 4, 5, 32},  // one CCCH, one block reserved
      {2, 1, 0, 8, 8, 46},  // two CCCHs: timeslot 2
      {6, 3, 2, 0, 2, 16},  // four CCCHs: timeslot 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CCCH_CONF " << +c.ccch_conf << ", group " << +c.group);
    const u8 tn = static_cast<u8>(2 * c.group);
    Boot(kThreeCells);
    CellConfig conf = cell_config(CellAt(0));
    conf.ccch_conf = c.ccch_conf;
    cell_configure(CellAt(0), conf);
    Ph_IdleReq_t req = IdleReq(0, 1, c.idx);
    req.CchCnfGrp = static_cast<u8>(c.ccch_conf << 5 | c.group);
    req.BsAgBlkRes = c.ag_res;
    ASSERT_TRUE(CampWith(req));
    kit_ClearLog();
    const u32 from = NetworkFn() + 5;
    RunFrames(4 * 102);
    const u32 to = NetworkFn() - 5;
    const auto windows = WindowsWithTimeslot(from);
    const auto paging = Received<Ph_CcchInd_t>(PH_CCCH_IND);
    // The full CCCH with access bursts.
    kit_ClearLog();
    Request(PH_FULL_CCCH_REQ, Ph_FullCcchReq_t{req.CchCnfGrp, c.ag_res, 0x0C, 5, 0xE0, 1, 0, 5});
    const bool answered = RunUntilReceived(PH_ALOHA_IND, 1, 200) &&
                          kit_RunUntil([] { return !cell_accesses(CellAt(0)).empty() && cell_accesses(CellAt(0))[0].answered_fn != 0; },
                                       200 * 4615ull * VTIME_NS_PER_US, 4615ull * VTIME_NS_PER_US);
    RunFrames(8);
    const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
    std::vector<u8> access_slots;
    for (const DspTxSlot& t : dsp_model_tx_slots()) {
      if (t.access) access_slots.push_back(t.tn);
    }
    Close();
    ASSERT_EQ(kit_FatalCode(), 0u);
    u32 starts = 0;
    for (const auto& [fn, slot] : windows) {
      EXPECT_EQ(slot, tn) << "FN " << fn;
      EXPECT_TRUE((fn / 51) % 2 == 1 && fn % 51 >= c.first && fn % 51 < c.first + 4u) << "FN " << fn << " (" << fn % 51 << ")";
      if (fn % 51 == c.first && fn + 4 <= to) ++starts;
    }
    u32 expected = 0;
    for (u32 fn = from; fn + 4 <= to; ++fn) expected += fn % 102 == 51u + c.first ? 1 : 0;
    EXPECT_EQ(starts, expected) << "every paging block of the group received";
    EXPECT_GE(starts, 3u);
    ASSERT_FALSE(paging.empty());
    for (const Ph_CcchInd_t& b : paging) {
      EXPECT_EQ(b.ChanType, L1_CHAN_CCCH);
      EXPECT_EQ(b.Scn, c.block);
      EXPECT_EQ(b.Bfi, 0);
    }
    ASSERT_TRUE(answered);
    ASSERT_FALSE(access_slots.empty());
    for (const u8 slot : access_slots) EXPECT_EQ(slot, tn) << "the RACH of the group's timeslot";
    u32 assignments = 0;
    for (const Ph_CcchInd_t& b : blocks) assignments += b.Data[2] == 0x3F ? 1 : 0;
    EXPECT_EQ(assignments, 1u) << "the cell's answer on the group's CCCH reaches RR";
  }
}

// Extended paging: the group's block and the one two blocks on in the paging cycle (into
// the next cycle when the group's block is among its last two), nothing else. The page mode
// of that other block (another group's) does not end the extended paging.
TEST(Layer1Idle, ExtendedPagingReadsTheBlockTwoOnInThePagingCycle) {
  struct Case {
    u8 no_multi, idx;
    u8 other_multi, other_block;  // the block two on: its multiframe of the cycle and block
  };
  // Combined CCCH, no block reserved, BS_PA_MFRMS 2: six paging blocks a cycle.
  const Case cases[] = {{0, 0, 0, 2}, {1, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group block " << +c.no_multi << "/" << +c.idx);
    Boot(kThreeCells);
    CellConfig conf = cell_config(CellAt(0));
    conf.page_mode = 1;  // extended paging
    cell_configure(CellAt(0), conf);
    ASSERT_TRUE(CampWith(IdleReq(1, c.no_multi, c.idx)));
    kit_ClearLog();
    const u32 from = NetworkFn() + 5;
    RunFrames(4 * 102);
    const u32 to = NetworkFn() - 5;
    const auto windows = NormalWindows(10, from);
    const auto blocks = Received<Ph_CcchInd_t>(PH_CCCH_IND);
    static constexpr u8 kFirst[3] = {6, 12, 16};
    const auto block_at = [](u32 multi, u32 block) { return 51 * multi + kFirst[block]; };
    // A normal page mode in the other block: the CCCH blocks the network sends before it
    // take extended ones queued first (lockstep: it has produced its frames up to the last
    // one the DSP heard).
    kit_ClearLog();
    u32 other_fn = radio_port_network_closed_frame() + 1;
    while (other_fn % 102 != block_at(c.other_multi, c.other_block)) ++other_fn;
    for (u32 fn = radio_port_network_closed_frame() + 1; fn < other_fn; ++fn) {
      const u32 t = fn % 51;
      if (t == 6 || t == 12 || t == 16) cell_send(CellAt(0), CELL_CCCH, PagingRequest(1));
    }
    cell_send(CellAt(0), CELL_CCCH, PagingRequest(0));
    RunFrames(2 * 102);
    const u32 mode_changes = kit_Count(kRr, PH_PAGE_MODE_IND);
    const auto later = Received<Ph_CcchInd_t>(PH_CCCH_IND);
    Close();
    ASSERT_EQ(kit_FatalCode(), 0u);
    std::vector<u32> expected, starts;
    for (u32 fn = from; fn + 4 <= to; ++fn) {
      if (fn % 102 == block_at(c.no_multi, c.idx) || fn % 102 == block_at(c.other_multi, c.other_block)) {
        expected.push_back(fn);
      }
    }
    for (const u32 fn : windows) {
      u32 first = fn;  // the first frame of the CCCH block the window falls in
      for (const u8 f : kFirst) {
        if (fn % 51 >= f && fn % 51 < f + 4u) first = fn - (fn % 51 - f);
      }
      EXPECT_TRUE(first % 102 == block_at(c.no_multi, c.idx) || first % 102 == block_at(c.other_multi, c.other_block))
          << "a receive window outside the two blocks, FN " << fn << " (" << fn % 102 << ")";
      if (fn == first && fn + 4 <= to) starts.push_back(fn);
    }
    EXPECT_EQ(starts, expected);
    u32 own = 0, other = 0;
    for (const Ph_CcchInd_t& b : blocks) {
      own += b.Scn == c.idx ? 1 : 0;
      other += b.Scn == c.other_block ? 1 : 0;
    }
    EXPECT_GE(own, 3u);
    EXPECT_GE(other, 3u);
    u32 normal_read = 0, other_later = 0;
    for (const Ph_CcchInd_t& b : later) {
      normal_read += b.Scn == c.other_block && (b.Data[3] & 3) == 0 ? 1 : 0;
      other_later += b.Scn == c.other_block ? 1 : 0;
    }
    EXPECT_EQ(normal_read, 1u) << "the normal page mode came in the other block";
    EXPECT_EQ(mode_changes, 0u) << "and changed nothing";
    EXPECT_GE(other_later, 2u) << "the other block is still read";
  }
}

// System information ordered in idle mode (with the idle request or a decode request),
// on BCCH normal or extended: with Decode 1 one block of it is read, with Decode 2 each of
// its instances once; then its blocks are read no more.
TEST(Layer1Idle, SystemInformationOrderedIsReadOnceOrEachInstanceOnceOnBcchNormalOrExtended) {
  struct Case {
    const char* what;
    bool si13_extended;     // the cell: GPRS with SI13 on BCCH extended
    u8 si2quater_count;     // the cell: SI2quater instances 0..count on TC 5 (0xFF none)
    u8 kind, decode, position;
    bool decode_req;        // ordered by PH_SYS_DECODE_REQ after camping
    u8 chan;                // the indications' channel
    u8 tcs;                 // the TCs they may come at (bit n: TC n)
    u32 blocks;
  };
  const Case cases[] = {
      {"SI3 once on BCCH normal", false, 0xFF, 5, 1, 0, false, L1_CHAN_BCCH_NORM, 1u << 2 | 1u << 4 | 1u << 6, 1},
      {"SI13 once on BCCH extended", true, 0xFF, 10, 1, 1, true, L1_CHAN_BCCH_EXT, 1u << 0, 1},
      {"SI2quater, each of three instances once", false, 2, 4, 2, 0, false, L1_CHAN_BCCH_NORM, 1u << 5, 3},
      {"SI2quater once", false, 2, 4, 1, 0, true, L1_CHAN_BCCH_NORM, 1u << 5, 1},
  };
  static const std::map<u8, u8> kTypeOfKind = {{4, 0x07}, {5, 0x1B}, {10, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(kThreeCells);
    CellConfig conf = cell_config(CellAt(0));
    conf.gprs = conf.si13_extended = c.si13_extended;
    conf.si2quater_count = c.si2quater_count;
    cell_configure(CellAt(0), conf);
    Ph_IdleReq_t req = IdleReq(0, kNoMulti, kIdx);
    t_l1a_SI_Decoding order{};
    order.Sysinfo_ToDecode[c.kind] = t_si_to_decode{c.decode, c.position, {}, {}};
    if (!c.decode_req) req.SiDecoding = order;
    ASSERT_TRUE(CampWith(req));
    if (c.decode_req) Request(PH_SYS_DECODE_REQ, order);
    const auto bcch = [] {
      std::vector<Ph_CcchInd_t> out;
      for (const Ph_CcchInd_t& b : Received<Ph_CcchInd_t>(PH_CCCH_IND)) {
        if (b.ChanType != L1_CHAN_CCCH) out.push_back(b);
      }
      return out;
    };
    const bool all = kit_RunUntil([&] { return bcch().size() >= c.blocks; }, (c.blocks + 1) * 8 * 51 * 4615ull * VTIME_NS_PER_US,
                                  51 * 4615ull * VTIME_NS_PER_US);
    RunFrames(8 * 51);  // a whole TC cycle more: nothing more of it is read
    const auto blocks = bcch();
    Close();
    ASSERT_EQ(kit_FatalCode(), 0u);
    ASSERT_TRUE(all);
    ASSERT_EQ(blocks.size(), c.blocks);
    std::vector<u8> instances;
    for (const Ph_CcchInd_t& b : blocks) {
      EXPECT_EQ(b.ChanType, c.chan);
      EXPECT_EQ(b.Arfcn, 10);
      EXPECT_EQ(b.Bfi, 0);
      EXPECT_TRUE(((c.tcs >> b.Scn) & 1u) != 0) << "TC " << +b.Scn;
      EXPECT_EQ(b.Data[2], kTypeOfKind.at(c.kind));
      instances.push_back(static_cast<u8>((b.Data[3] >> 1) & 0xF));
    }
    if (c.kind == 4 && c.decode == 2) {
      std::sort(instances.begin(), instances.end());
      EXPECT_EQ(instances, (std::vector<u8>{0, 1, 2})) << "each instance once";
    }
  }
}

// With the power manager in the background task the phone sleeps deeply between its paging
// blocks: the frame interrupts stop while it sleeps (without it, layer 1's frame routine
// only skips the frames). Layer 1 still wakes for every paging block, and whenever it runs
// its frame number is the cell's.
TEST(Layer1Idle, DeepSleepsBetweenPagingBlocksMissNoneAndKeepTheFrameNumber) {
  struct Case {
    const char* what;
    bool deep;   // the power manager runs
    u32 timer;   // ticks of a periodic kernel timer that cuts the sleeps short, or 0
  };
  const Case cases[] = {{"frames skipped by the frame routine", false, 0},
                        {"deep sleeps, no frame interrupt", true, 0},
                        {"deep sleeps cut short by a kernel timer", true, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(kThreeCells, c.deep);
    Camp(0, kNoMulti, kIdx);
    if (c.timer != 0) {
      const u32 ticks = c.timer;
      kit_Call(kRr, [ticks] { RtkStartTimer(u32{kRr} << 16 | 0x77, 3, ticks, 1, 0); });
    }
    kit_ClearLog();
    // The frame numbers of layer 1 and of the network whenever layer 1 traces (it runs).
    static std::vector<std::pair<u32, u32>> s_fns;
    s_fns.clear();
    machine_set_trace_sink([](const char* source, const char*) {
      if (std::string(source) == "L1") s_fns.emplace_back(l1s9_43GetFn(), NetworkFn());
    });
    const u32 from = NetworkFn() + 5;
    const u32 slept_before = v_dpw_slept_time, skipped_before = v_dpw_L1_sleep;
    RunFrames(8 * 102);
    machine_set_trace_sink(nullptr);
    const u32 to = NetworkFn() - 5;
    const u32 slept = v_dpw_slept_time - slept_before, skipped = v_dpw_L1_sleep - skipped_before;
    const std::vector<u32> windows = NormalWindows(10, from);
    const u32 blocks = kit_Count(kRr, PH_CCCH_IND);
    Close();
    ASSERT_EQ(kit_FatalCode(), 0u);
    EXPECT_GT(c.deep ? slept : skipped, (to - from) / 2) << "frames asleep";
    if (!c.deep) {
      EXPECT_EQ(slept, 0u);
    }
    ASSERT_GE(s_fns.size(), 8u);
    for (const auto& [l1_fn, net_fn] : s_fns) EXPECT_EQ(l1_fn, net_fn) << "the frame number is still the cell's";
    std::vector<u32> starts;
    for (const u32 fn : windows) {
      EXPECT_TRUE(InGroup(fn)) << "FN " << fn << " (" << fn % 51 << ")";
      if (fn % 51 == 16 && fn < to) starts.push_back(fn);
    }
    EXPECT_EQ(starts, GroupBlocks(from, to)) << "every paging block of the group received";
    EXPECT_GE(blocks, GroupBlocks(from, to).size());
  }
}
