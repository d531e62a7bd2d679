// The RR process on the kernel (task 3) beside doubles of layer 1 (0), LAPDm (1), mobility
// management (16) and the parameter manager (113): the power campaign band by band, saved
// messages replayed in order after a change of state, the unexpected-event report, the
// timers as the kernel runs them and the band indicators kept in block 0x1801.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layer1/l1a.h"
#include "process_kit.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "storage/param.h"

namespace {

constexpr t_ProcessName kL1 = 0;
constexpr t_ProcessName kL2m = 1;
constexpr t_ProcessName kMm = 16;
constexpr t_ProcessName kPmg = 113;
t_FsmCtx s_PROCESS_RR_KIT;

// Boots RR in `initial` (the image's tables; s_rrm_Null as the image starts it).
void boot(const t_OperationDescriptor* initial = s_rrm_Null) {
  KitOptions o;
  s_PROCESS_RR_KIT = t_FsmCtx{};
  o.tasks = {{3, 220, nullptr, {{{.p_FsmPointer = &s_PROCESS_RR_KIT}, initial, RTK_PROCESS_FSM, RR_PROCESS, &s_NAMES_RR}}, {}},
             {1, 240, nullptr, {}, {kL1}},
             {2, 230, nullptr, {}, {kL2m}},
             {7, 180, nullptr, {}, {kMm}},
             {15, 150, nullptr, {}, {kPmg}}};
  o.initial_instances = {RR_PROCESS};
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

const t_OperationDescriptor* rr_state() {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_9GetActiveProcessState(RR_PROCESS, &s);
  return s;
}

void to_rr(t_ProcessName from, t_OperationType op, u32 size = 8, std::function<void(u8*)> fill = nullptr) {
  kit_Send(from, RR_PROCESS, op, size, std::move(fill));
  kit_Run(20 * VTIME_NS_PER_MS);
}

void act_req() {
  to_rr(kMm, RR_ACT_REQ, 72, [](u8* m) {
    m[36] = 0x62;  // PLMN 262-01
    m[37] = 0xF2;
    m[38] = 0x10;
  });
}

// A power result of the carriers given, as layer 1 sends it.
void power_ind(const std::vector<std::pair<u16, u8>>& levels) {
  to_rr(kL1, PH_POWER_IND, u32(8 + 4 + 4 * (levels.size() + 1)), [levels](u8* m) {
    u8* b = m + 8;
    b[0] = u8(levels.size());
    u32 at = 4;
    for (const auto& [arfcn, level] : levels) {
      b[at] = u8(arfcn);
      b[at + 1] = u8(arfcn >> 8);
      b[at + 2] = level;
      at += 4;
    }
    b[at] = 0xFF;
    b[at + 1] = 0xFF;
  });
}

TEST(RrProcess, AFreshCampaignCovers900And1800ThenTheNextOne850And1900) {
  boot();
  act_req();
  EXPECT_EQ(rr_state(), s_rrm_Sel);
  std::vector<KitMessage> reqs = kit_Received(kL1, PH_POWER_REQ);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].byte(8), 0) << "a fresh campaign";
  EXPECT_EQ(reqs[0].byte(9), L1_BAND_EGSM | L1_BAND_DCS);
  EXPECT_EQ(reqs[0].from, RR_PROCESS);
  power_ind({{10, 40}, {600, 30}});
  reqs = kit_Received(kL1, PH_POWER_REQ);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].byte(9), L1_BAND_850 | L1_BAND_PCS);
  EXPECT_EQ(rrm51_35GetRxLevFromLevelList(10), 40) << "the levels reach the power-level list";
  power_ind({{130, 20}});
  EXPECT_EQ(kit_Count(kL1, PH_POWER_REQ), 2u) << "the campaign is complete";
  EXPECT_EQ(s_rrm_Flags.power_ind_received, 1);
  EXPECT_EQ(v_rrm_PowerCampaignOccur, 0);
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{});
}

TEST(RrProcess, MessagesSavedInAStateAreReplayedInOrderAfterTheChange) {
  boot(s_rrm_Nro);
  to_rr(kMm, RR_GET_PLMN_REQ);
  to_rr(kMm, RR_GET_HPLMN_REQ);
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{}) << "saved, not handled";
  EXPECT_EQ(rr_state(), s_rrm_Nro);
  to_rr(kMm, RR_DEACT_REQ);
  EXPECT_EQ(rr_state(), s_rrm_Null);
  EXPECT_EQ(kit_Count(kL2m, 0x0120), 1u) << "the SAPI 0 link released first";
  // s_rrm_Null has no rows for them: each comes back, in its order, as one report.
  EXPECT_EQ(kit_Defenses(), (std::vector<u32>{0x0C919E38, 0x0C919E30}));
}

TEST(RrProcess, AMoveToTheSameStateReleasesNothing) {
  boot(s_rrm_Null);
  to_rr(kMm, 0x0308, 12);  // the cell-broadcast listen request waits in s_rrm_Null
  to_rr(kMm, RR_DEACT_REQ);
  EXPECT_EQ(rr_state(), s_rrm_Null);
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{});
}

TEST(RrProcess, AnUnknownOperationGivesOneReportAndNoStateChange) {
  struct Case {
    const t_OperationDescriptor* state;
    t_OperationType op;
    u32 code;
  };
  const Case cases[] = {
      {s_rrm_Idl, 0x1234, 0x0C8C1234},
      {s_rrm_Sel, RR_DATA_REQ, 0x0C819E18},
      {s_rrm_Null, 0x0002 + 0x0100, 0x0C910102},
  };
  for (const Case& c : cases) {
    boot(c.state);
    to_rr(kMm, c.op, 12);
    EXPECT_EQ(kit_Defenses(), std::vector<u32>{c.code});
    EXPECT_EQ(rr_state(), c.state);
  }
  // In packet transfer test mode everything without a row is dropped silently.
  boot(s_rrm_PtrTestMode);
  to_rr(kMm, 0x9E40, 28);
  to_rr(kL1, PH_POWER_IND, 16);
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{});
}

TEST(RrProcess, TimersRunAsTheirTableSays) {
  boot(s_rrm_Idl);
  struct Case {
    u8 index;
    t_OperationType op;
    u32 ticks;   // the duration in kernel ticks
  };
  // ms: value * 1000 / 4615 / 2 + 1; s: value * 1000000 / 4615 / 2 + 1.
  const Case cases[] = {
      {RRM_T3126, 0x031E, 4000 * 1000 / 4615 / 2 + 1},
      {RRM_T_CELL_RES, 0x032E, 10 * 1000000 / 4615 / 2 + 1},
      {RRM_T_CR_CAMP_ALLOW, 0x0346, 3000 * 1000 / 4615 / 2 + 1},
      {RRM_T3174, 0x0396, 15 * 1000000 / 4615 / 2 + 1},
      {RRM_T_WAIT_2ND_DL_TBF_IA, 0x03CE, 51},
      {RRM_T_CALL_DROP, 0x036E, 5 * 1000000 / 4615 / 2 + 1},
  };
  for (const Case& c : cases) {
    const t_rrm_TimerRow* row = rrm51_TimerRow(c.index);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->v_Operation, c.op);
    u32 left = 0;
    ASSERT_TRUE(kit_Call(kMm, [&] {
      rrm51_09StartTimer(c.index);
      left = RtkTimerExtractValue((u32(RR_PROCESS) << 16) | c.op);
    }));
    EXPECT_NEAR(double(left), double(c.ticks), 1.0) << row->p_Name;
    EXPECT_EQ(rrm51_11TimerRunning(c.index), 1) << row->p_Name;
    ASSERT_TRUE(kit_Call(kMm, [&] { rrm51_10StopTimer(c.index); }));
    EXPECT_EQ(rrm51_11TimerRunning(c.index), 0) << row->p_Name;
  }
  // The call-drop timer's expiry clears its flag in any state, without a report.
  ASSERT_TRUE(kit_Call(kMm, [] { rrm51_09StartTimer(RRM_T_CALL_DROP); }));
  kit_Run(4900 * VTIME_NS_PER_MS);
  EXPECT_EQ(v_rrm_CallDropTimerRunning, 1);
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_EQ(v_rrm_CallDropTimerRunning, 0);
  // An index without a row runs 10 ms and is reported.
  ASSERT_TRUE(kit_Call(kMm, [] { rrm51_09StartTimer(4); }));
  EXPECT_TRUE(kit_Reported(0x0C330900));
  kit_Run(50 * VTIME_NS_PER_MS);
  EXPECT_TRUE(kit_Reported(0x0C8C0326)) << "its expiry has no row";
}

TEST(RrProcess, SearchIntervalsFollowTheCounterAndTheCharger) {
  struct Case {
    u8 charger;
    u16 counter;
    u32 seconds;
  };
  const Case cases[] = {{0, 0, 20}, {0, 5, 20}, {0, 6, 30}, {0, 14, 30}, {0, 15, 50},
                        {0, 24, 50}, {0, 25, 90}, {1, 5, 20}, {1, 6, 30}, {1, 40, 30}};
  for (const Case& c : cases) {
    v_rrm_ExternalPowerAttached = c.charger;
    v_rrm_PowerReqIntervall = c.counter;
    EXPECT_EQ(rrm51_22PowerReqAlgorythm(5, 14, 24, 20, 30, 50, 90), c.seconds)
        << "charger " << int(c.charger) << " counter " << c.counter;
  }
  v_rrm_ExternalPowerAttached = 0;
}

TEST(RrProcess, BandIndicatorsSurviveARestartAndTheRingKeeps20Plmns) {
  boot();
  act_req();  // reads block 0x1801 (all free at first)
  auto plmn = [](u8 i) { return std::vector<u8>{u8(0x10 + i), 0xF0, u8(i + 1)}; };
  ASSERT_TRUE(kit_Call(kMm, [&] {
    for (u8 i = 0; i < 22; ++i) rrm64_09UpdatePlmnBandIndList(plmn(i).data(), u8(i & 1));
  }));
  kit_Run(20 * VTIME_NS_PER_MS);
  // 22 PLMNs into 20 slots: the two oldest were overwritten.
  u8 ind = 0xEE;
  EXPECT_EQ(rrm64_10SearchPlmnInPlmnBandIndList(plmn(0).data(), &ind), 0);
  EXPECT_EQ(rrm64_10SearchPlmnInPlmnBandIndList(plmn(21).data(), &ind), 1);
  EXPECT_EQ(ind, 1);
  EXPECT_EQ(s_rrm_PlmnBandIndList.next, 2);
  // A known PLMN changes in RAM only.
  const u8* block = hfd2_30ReadBlockNameInRamImage(0x1801);
  ASSERT_NE(block, nullptr);
  const std::vector<u8> before(block, block + 104);
  ASSERT_TRUE(kit_Call(kMm, [&] { rrm64_09UpdatePlmnBandIndList(plmn(21).data(), 0); }));
  EXPECT_EQ(std::vector<u8>(block, block + 104), before);
  // A restart of RR in the same run reads the list back from the block.
  std::memset(&s_rrm_PlmnBandIndList, 0, sizeof s_rrm_PlmnBandIndList);
  to_rr(kMm, RR_DEACT_REQ);
  act_req();
  EXPECT_EQ(rrm64_10SearchPlmnInPlmnBandIndList(plmn(20).data(), &ind), 1);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(rrm64_10SearchPlmnInPlmnBandIndList(plmn(2).data(), &ind), 1);
  EXPECT_EQ(s_rrm_PlmnBandIndList.next, 2);
  EXPECT_EQ(block[0], 0x24) << "slot 0 holds the 21st PLMN";
  EXPECT_EQ(block[100], 2);
}

}  // namespace
