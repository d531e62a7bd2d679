// The RR process on the kernel (task 3) beside doubles of layer 1 (0), LAPDm (1), mobility
// management (16) and the parameter manager (113): the power campaign band by band, saved
// messages replayed in order after a change of state, the unexpected-event report, the
// timers as the kernel runs them, the band indicators kept in block 0x1801, and the random
// access (establishment causes, assignment matching, T3122 and T3126, the SABM).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "layer1/l1a.h"
#include "platform/bus.h"
#include "process_kit.h"
#include "rr/rr.h"
#include "mm/lint_cap.h"
#include "rr/l2m_sap.h"
#include "rr/rr_sap.h"
#include "rrm_access.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_sysinfo.h"
#include "storage/param.h"
#include "supervisor/spp.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName kL1 = 0;
constexpr t_ProcessName kL2m = 1;
constexpr t_ProcessName kMm = 16;
constexpr t_ProcessName kCmm = 14;  // circuit MM: the connection's indications
constexpr t_ProcessName kPmg = 113;
t_FsmCtx s_PROCESS_RR_KIT;

// Boots RR in `initial` (the image's tables; s_rrm_Null as the image starts it).
void boot(const t_OperationDescriptor* initial = s_rrm_Null) {
  KitOptions o;
  s_PROCESS_RR_KIT = t_FsmCtx{};
  o.tasks = {{3, 220, nullptr, {{{.p_FsmPointer = &s_PROCESS_RR_KIT}, initial, RTK_PROCESS_FSM, RR_PROCESS, &s_NAMES_RR}}, {}},
             {1, 240, nullptr, {}, {kL1}},
             {2, 230, nullptr, {}, {kL2m}},
             {7, 180, nullptr, {}, {kMm, kCmm, 45}},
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

// ---- random access ------------------------------------------------------------------------------
namespace acc {

constexpr u8 kImsi[8] = {0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};

// The codec preference list of the setup section: full rate, then half rate when asked.
void codecs(bool halfRate) {
  pmg03_00SetDefaultValueInRam(7);
  const u8 word[4] = {u8(halfRate ? 0x10 : 0x20), 0x09, 0, 0};  // 0, 1 (or 2), 9 ends
  hfd2_31SaveBlockNameInRamImage(0x0704, word);
}

// RR in normal idle on carrier 10 of PLMN 262-01, its SI3 giving MAX_RETRANS and Tx-integer 5.
void camp(u8 neci = 0, u8 maxRetrans = 1, const t_OperationDescriptor* initial = s_rrm_Idl) {
  boot(initial);
  ASSERT_TRUE(kit_Call(kMm, [=] {
    rrm60_22Init();
    rrm60_52InitSupportedFreqBand();
    codecs(false);
    T_cell_info& c = a_rrm_CellList[0];
    rrm60_23InitCell(&c);
    c.bcch_arfcn = 10;
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x00, 0x01};
    std::memcpy(c.lai, lai, 5);
    c.ms_txpwr_max_cch = 5;
    std::memcpy(s_rrm_SelectedPlmn, lai, 3);
    p_rrm_CampedCellPtr = &c;
    v_rrm_CampedStatus = 1;
    v_rrm_AccessAllowed = 1;
    s_rrm_Flags.emergency_call_allowed = 1;
    v_rrm_OwnMsAccessControlClass = 0x0008;
    v_rrm_AccessControlClass = 0;
    v_rrm_MsIdentity.imsi_length = 8;
    std::memcpy(v_rrm_MsIdentity.imsi, kImsi, 8);
    v_rrm_MsIdentity.tmsi = 0xFFFFFFFF;
    v_rrm_Neci = neci;
    u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
    si3[1] = 0x06;
    si3[2] = 0x1B;
    si3[10] = 0x80;  // MSC release 99
    si3[16] = u8(maxRetrans << 6 | 5 << 2);
  }));
  kit_ClearLog();
}

// MM's first request (a CM SERVICE REQUEST's first octets as its PDU).
void data_req(u8 service, u8 call = 0) {
  u32 pdu = 0;
  ASSERT_TRUE(kit_Call(kMm, [&] {
    auto* p = static_cast<u8*>(RtkGetMemory(8));
    const u8 msg[6] = {0x05, 0x24, 0x71, 0x03, 0x57, 0x58};
    std::memcpy(p, msg, sizeof msg);
    pdu = bus_addr(p);
  }));
  to_rr(kMm, RR_DATA_REQ, 24, [=](u8* m) {
    std::memcpy(m + 8, &pdu, 4);
    m[12] = 6;
    m[15] = 5;
    m[16] = service;
    m[17] = call;
  });
}

void aloha(u8 ra, u32 fn) {
  to_rr(kL1, PH_ALOHA_IND, sizeof(t_MsgHeader) + sizeof(Ph_AlohaInd_t), [=](u8* m) {
    const Ph_AlohaInd_t a{fn, ra};
    std::memcpy(m + sizeof(t_MsgHeader), &a, sizeof a);
  });
}

void ccch(const std::vector<u8>& block) {
  to_rr(kL1, PH_CCCH_IND, sizeof(t_MsgHeader) + sizeof(Ph_CcchInd_t), [=](u8* m) {
    Ph_CcchInd_t ind{};
    ind.ChanType = L1_CHAN_CCCH;
    std::memset(ind.Data, 0x2B, sizeof ind.Data);
    std::memcpy(ind.Data, block.data(), block.size() < 23 ? block.size() : 23);
    ind.Arfcn = 10;
    std::memcpy(m + sizeof(t_MsgHeader), &ind, sizeof ind);
  });
}

// A request reference: RA, T1' T3 T2 of the frame number.
std::vector<u8> ref(u8 ra, u32 fn) {
  const u8 t1 = u8(fn / 1326 % 32), t3 = u8(fn % 51), t2 = u8(fn % 26);
  return {ra, u8(t1 << 3 | t3 >> 3), u8((t3 & 7) << 5 | t2)};
}

// IMMEDIATE ASSIGNMENT of SDCCH/4 sub-channel 2, timeslot 0, TSC 5, on `arfcn`, TA 7.
std::vector<u8> imm_ass(u8 ra, u32 fn, u16 arfcn) {
  std::vector<u8> b = {0x2D, 0x06, 0x3F, 0x00, u8(0x06 << 3), u8(5 << 5 | (arfcn >> 8 & 3)), u8(arfcn)};
  const std::vector<u8> r = ref(ra, fn);
  b.insert(b.end(), r.begin(), r.end());
  b.push_back(7);     // timing advance
  b.push_back(0x00);  // empty mobile allocation
  return b;
}

// IMMEDIATE ASSIGNMENT REJECT of four references with their wait indications.
std::vector<u8> reject(const std::vector<std::pair<std::vector<u8>, u8>>& entries) {
  std::vector<u8> b = {0x4D, 0x06, 0x3A, 0x00};
  for (const auto& [r, wait] : entries) {
    b.insert(b.end(), r.begin(), r.end());
    b.push_back(wait);
  }
  return b;
}

}  // namespace acc

// The establishment cause and the random bits of each MM request, as 3GPP TS 44.018 table
// 9.1.8 lays them out (x: a random bit).
TEST(RrAccess, MmRequestsGiveTheChannelRequestOctetsOfTheTable) {
  boot(s_rrm_Idl);
  struct Case {
    u8 service, call;
    u8 neci;
    bool halfRate;
    u8 lastChannel;
    const char* octet;  // "" : no cause, reported
    u8 cmType;
  };
  const Case cases[] = {
      {17, 0, 1, false, 0, "0001xxxx", 255},  // procedure completed on SDCCH, NECI
      {17, 0, 0, false, 0, "111xxxxx", 255},
      {18, 0, 1, false, 0, "0000xxxx", 255},  // location updating
      {18, 0, 0, false, 0, "000xxxxx", 255},
      {19, 0, 1, true, 2, "011010xx", 255},   // re-establishment, TCH/H last, half rate
      {19, 0, 1, false, 2, "110xxxxx", 255},
      {19, 0, 0, true, 2, "110xxxxx", 255},
      {20, 0, 0, false, 0, "101xxxxx", 20},   // emergency call
      {20, 0, 1, true, 0, "101xxxxx", 20},
      {21, 0, 1, true, 0, "0100xxxx", 21},    // originating speech, NECI, half rate
      {21, 3, 1, true, 0, "0101xxxx", 21},    // originating data
      {21, 1, 1, true, 0, "111xxxxx", 21},
      {21, 0, 1, false, 0, "111xxxxx", 21},   // NECI without half rate
      {21, 3, 0, true, 0, "111xxxxx", 21},
      {21, 2, 0, false, 0, "", 255},
      {21, 5, 1, true, 0, "", 255},
      {22, 0, 1, false, 0, "0001xxxx", 22},   // other CM request
      {22, 0, 0, false, 0, "111xxxxx", 22},
      {30, 0, 0, false, 0, "", 255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "service " << int(k.service) << " call " << int(k.call) << " NECI "
                                    << int(k.neci) << " half rate " << k.halfRate);
    std::string octet;
    u8 cm = 0;
    kit_ClearDefenses();
    ASSERT_TRUE(kit_Call(kMm, [&] {
      acc::codecs(k.halfRate);
      v_rrm_Neci = k.neci;
      v_rrm_LastEstabChannelType = k.lastChannel;
      s_rrm_Access.establish_reason = 0xFFFF;
      v_rrm_CmServiceType = 255;
      u8 m[24] = {};
      m[15] = 5;
      m[16] = k.service;
      m[17] = k.call;
      rrm56_56SaveEstablishReasonFromMM(m, sizeof m);
      cm = v_rrm_CmServiceType;
      if (s_rrm_Access.establish_reason == 0xFFFF) return;
      for (int bit = 7; bit >= 0; --bit) {
        octet += bit < s_rrm_Access.random_size ? 'x' : ((s_rrm_Access.establish_reason >> bit) & 1) != 0 ? '1' : '0';
      }
    }));
    EXPECT_EQ(octet, k.octet);
    EXPECT_EQ(cm, k.cmType);
    if (std::string(k.octet).empty()) {
      EXPECT_FALSE(kit_Defenses().empty()) << "an unknown request is reported";
    }
  }
}

// Assignments are matched against the last three channel requests only, and taken only
// for a carrier of the handset's bands; a reject naming the handset twice gives the later
// wait indication, and a second reject is ignored.
TEST(RrAccess, AssignmentsMatchTheLastThreeRequestsAndACarrierOfTheBands) {
  acc::camp();
  using acc::imm_ass;
  using acc::ref;
  struct Case {
    const char* name;
    std::vector<u8> block;
    u8 forUs;
  };
  // Four requests: 0x41 in 1000 (its slot reused), 0x42 in 1100, 0x43 in 1200, 0x44 in 1300.
  std::vector<u8> ext = {0x2D, 0x06, 0x39, 0x00};
  for (const auto& [ra, fn, sub] : std::vector<std::tuple<u8, u32, u8>>{{0x55, 1400, 1}, {0x43, 1200, 3}}) {
    ext.insert(ext.end(), {u8((0x04 | sub) << 3), u8(5 << 5), 20});
    const std::vector<u8> r = ref(ra, fn);
    ext.insert(ext.end(), r.begin(), r.end());
    ext.push_back(9);
  }
  ext.push_back(0x00);
  const Case cases[] = {
      {"another reference", imm_ass(0x42, 1101, 20), 0},
      {"the first request, overwritten by the fourth", imm_ass(0x41, 1000, 20), 0},
      {"a carrier outside the bands", imm_ass(0x42, 1100, 300), 0},
      {"a packet assignment", [] { auto b = imm_ass(0x42, 1100, 20); b[3] = 0x10; return b; }(), 0},
      {"the second of the last three", imm_ass(0x42, 1100, 20), 1},
      {"the extended one's second part", ext, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    u8 forUs = 0;
    T_assign_data a{};
    ASSERT_TRUE(kit_Call(kMm, [&] {
      s_rrm_Access.ra_retrans_counter = 0;
      rrm59_StoreRequest(0x41, 1000);
      rrm59_StoreRequest(0x42, 1100);
      rrm59_StoreRequest(0x43, 1200);
      rrm59_StoreRequest(0x44, 1300);
      s_rrm_Assign = T_assign_data{};
      u8 block[23];
      std::memset(block, 0x2B, sizeof block);
      std::memcpy(block, k.block.data(), k.block.size());
      forUs = rrm56_28ImmediateAssignForUs(block);
      a = s_rrm_Assign;
    }));
    EXPECT_EQ(forUs, k.forUs);
    if (k.forUs == 0) continue;
    EXPECT_EQ(a.channel_description.channel_type, RRM_CH_SDCCH4);
    EXPECT_EQ(a.channel_description.arfcn, 20);
    EXPECT_EQ(a.channel_description.tsc, 5);
    EXPECT_EQ(a.channel_description.subchannel, k.block[2] == 0x39 ? 3 : 2);
    EXPECT_EQ(a.timing_advance, k.block[2] == 0x39 ? 9 : 7);
    EXPECT_EQ(a.ma.rf_chan_cnt, 1);
  }
  // Rejects: the 4th entry (a repeat of the 2nd reference) wins; a second reject is ignored.
  u8 first = 0, second = 0;
  u16 wait = 0;
  ASSERT_TRUE(kit_Call(kMm, [&] {
    s_rrm_Flags.assign_rej_received = 0;
    u8 block[23];
    std::memset(block, 0x2B, sizeof block);
    const auto r = acc::reject({{ref(0x42, 1100), 10}, {ref(0x77, 1100), 11}, {ref(0x78, 1100), 12}, {ref(0x42, 1100), 40}});
    std::memcpy(block, r.data(), r.size());
    first = rrm56_28ImmediateAssignForUs(block);
    wait = v_rrm_WaitIndicationTime;
    second = rrm56_28ImmediateAssignForUs(block);
  }));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(wait, 40);
  EXPECT_EQ(second, 0);
}

// The access on the kernel: MM's request starts the bursts; a reject makes RR wait T3122,
// T3126 ends the access with one RR_RELEASE_IND (13 while T3122 runs, 5 after it, 6 without
// a reject); an assignment for the second of three requests orders layer 1 onto it and the
// SABM carries MM's message.
TEST(RrAccess, ARejectWaitsT3122AndT3126EndsTheAccessWithOneRelease) {
  struct Case {
    const char* name;
    u8 wait;        // 0: no reject
    u8 reason;
  };
  const Case cases[] = {{"a reject, T3122 still running", 20, 13}, {"a reject, T3122 over", 2, 5}, {"no answer", 0, 6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    acc::camp();
    acc::data_req(18);
    ASSERT_EQ(rr_state(), s_rrm_Wac);
    const auto req = kit_Received(kL1, PH_FULL_CCCH_REQ);
    ASSERT_EQ(req.size(), 1u);
    Ph_FullCcchReq_t f{};
    std::memcpy(&f, req[0].bytes.data() + 8, sizeof f);
    EXPECT_EQ(f.AccessBurstData, 0x00) << "location updating";
    EXPECT_EQ(f.RandSize, 5);
    EXPECT_EQ(f.RachParam, 1 << 6 | 5 << 2);
    EXPECT_EQ(f.SendRach, 1);
    acc::aloha(0x1A, 2000);
    acc::aloha(0x0B, 2100);
    if (k.wait != 0) {
      acc::ccch(acc::reject({{acc::ref(0x0B, 2100), k.wait}}));
      EXPECT_EQ(kit_Count(kL1, PH_STOP_RACH_REQ), 1u) << "the bursts stop";
      EXPECT_EQ(rr_state(), s_rrm_Wac);
      bool allowed = true;
      ASSERT_TRUE(kit_Call(kMm, [&] { allowed = v_rrm_AccessAllowed != 0; }));
      EXPECT_FALSE(allowed) << "no access while T3122 runs";
    } else {
      acc::aloha(0x2C, 2200);  // the last burst: T3126 starts
    }
    kit_Run(5 * VTIME_NS_PER_S);
    const auto rel = kit_Received(kMm, RR_RELEASE_IND);
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(rel[0].byte(8), k.reason);
    EXPECT_NE(rr_state(), s_rrm_Wac);
    if (k.wait != 0) {
      EXPECT_EQ(rr_state(), s_rrm_Idl);
    }
    if (k.wait == 20) {
      kit_Run(20 * VTIME_NS_PER_S);
      bool allowed = false;
      ASSERT_TRUE(kit_Call(kMm, [&] { allowed = v_rrm_AccessAllowed != 0; }));
      EXPECT_TRUE(allowed) << "access again once T3122 is over";
    }
    EXPECT_EQ(kit_Count(kMm, RR_RELEASE_IND), 1u) << "exactly one release";
  }
}

TEST(RrAccess, AnAssignmentForTheSecondRequestLeadsToTheSabmWithMmsMessage) {
  acc::camp(1);
  acc::data_req(21, 0);
  acc::aloha(0xE1, 3000);
  acc::aloha(0xE2, 3051);
  acc::aloha(0xE3, 3102);
  acc::ccch(acc::imm_ass(0xE2, 3052, 20));  // another frame
  acc::ccch(acc::imm_ass(0xE2, 3051, 300));  // outside the bands
  EXPECT_EQ(rr_state(), s_rrm_Wac);
  acc::ccch(acc::imm_ass(0xE2, 3051, 20));
  ASSERT_EQ(rr_state(), s_rrm_Wl0);
  const auto ded = kit_Received(kL1, PH_DEDICATED_REQ);
  ASSERT_EQ(ded.size(), 1u);
  Ph_DedicatedReq_t d{};
  std::memcpy(&d, ded[0].bytes.data() + 8, sizeof d);
  EXPECT_EQ(d.Arfcn, 10);
  EXPECT_EQ(d.Freq.NbFreq, 1);
  EXPECT_EQ(d.Freq.Ma[0], 20);
  EXPECT_EQ(d.TimeSlot, 0);
  EXPECT_EQ(d.Scn, 2);
  EXPECT_EQ(d.Tsc, 5);
  EXPECT_EQ(d.TimAdv, 7);
  EXPECT_EQ(d.MapConf, 0) << "SDCCH";
  to_rr(kL1, PH_DEDICATED_CNF, sizeof(t_MsgHeader) + sizeof(Ph_DedicatedCnf_t));
  EXPECT_EQ(kit_Count(kL2m, 0x0100), 1u) << "DL_CONNECT_REQ";
  const auto est = kit_Received(kL2m, 0x0110);
  ASSERT_EQ(est.size(), 1u);
  const std::vector<u8> body(est[0].bytes.begin() + 8, est[0].bytes.end());
  EXPECT_EQ(body, (std::vector<u8>{0x02, 6, 0x05, 0x24, 0x71, 0x03, 0x57, 0x58})) << "SDCCH, MM's message";
  to_rr(kL2m, 0x0111, 9);  // DL_ESTABLISH_CNF, SAPI 0
  EXPECT_EQ(rr_state(), s_rrm_Es0);
  EXPECT_EQ(kit_Count(kMm, RR_RELEASE_IND), 0u);
}

// RR's data requests go to the LAPDm instance of their SAPI: SMS on SAPI 3 (instance 1),
// call control on SAPI 0 with bit 7 of its type cleared for an MSC before release 99; any
// other protocol is reported and dropped. HANDOVER COMPLETE carries the observed time
// difference when the assignment asks for it.
TEST(RrAccess, DataRequestsGoToTheInstanceOfTheirSapi) {
  acc::camp();
  struct Case {
    const char* name;
    u8 pd, type, modulo;
    int instance;  // -1: dropped
    u8 sapi, sentType;
  };
  const Case cases[] = {
      {"SMS", 9, 0x01, 1, 1, 3, 0x01},
      {"call control, release 99", 3, 0xC5, 1, 0, 0, 0xC5},
      {"call control, release 98", 3, 0xC5, 0, 0, 0, 0x45},
      {"RR's own protocol", 6, 0x16, 1, -1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kit_ClearLog();
    kit_ClearDefenses();
    ASSERT_TRUE(kit_Call(kMm, [&] {
      auto* pdu = static_cast<u8*>(RtkGetMemory(4));
      pdu[0] = k.pd;
      pdu[1] = k.type;
      pdu[2] = 0x5A;
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(24));
      std::memset(m, 0, 24);
      m->v_Length = 24;
      m->v_OperationType = RR_DATA_REQ;
      u8* b = reinterpret_cast<u8*>(m);
      const u32 addr = bus_addr(pdu);
      std::memcpy(b + 8, &addr, 4);
      b[12] = 3;
      b[15] = k.pd;
      v_rrm_SendStateModulo = k.modulo;
      p_rrm_InFsmMsgPtr = m;
      rrm53_12SendDlDataReq();
      p_rrm_InFsmMsgPtr = nullptr;
      RtkReleaseMemory(m);
    }));
    kit_Run(10 * VTIME_NS_PER_MS);
    const auto sent = kit_Received(kL2m, 0x0138);
    if (k.instance < 0) {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(kit_Reported(0x0C350C00u | k.pd));
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((sent[0].to >> 8) & 0x7F, k.instance);
    EXPECT_EQ(std::vector<u8>(sent[0].bytes.begin() + 8, sent[0].bytes.end()),
              (std::vector<u8>{k.sapi, 3, k.pd, k.sentType, 0x5A}));
  }
  for (const u8 rot : {0, 1}) {
    kit_ClearLog();
    ASSERT_TRUE(kit_Call(kMm, [&] {
      s_rrm_Assign.rot = rot;
      v_rrm_MobileTimeDiff = 0x123456;
      v_rrm_RrCause = 0;
      rrm53_04CreDlResumeReq(0x2C);
    }));
    kit_Run(10 * VTIME_NS_PER_MS);
    const auto resume = kit_Received(kL2m, 0x0140);
    ASSERT_EQ(resume.size(), 1u);
    const std::vector<u8> body(resume[0].bytes.begin() + 9, resume[0].bytes.end());
    EXPECT_EQ(body, rot != 0 ? (std::vector<u8>{8, 0x06, 0x2C, 0, 0x77, 3, 0x12, 0x34, 0x56})
                             : (std::vector<u8>{3, 0x06, 0x2C, 0}));
  }
}

// ---- dedicated mode -----------------------------------------------------------------------------
u16 camped_arfcn_of_rr() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : u16(0xFFFF); }

namespace ded {

constexpr t_ProcessName kSpp = SPP_PROCESS;
constexpr u8 kKc[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// RR on SDCCH/4 sub-channel 1 of carrier 10 (camped there), the SIM's key given, A5/1 and
// A5/3 configured (A5/2 asked for as well: the handset never runs it).
void dedicated(u8 keySequence = 3) {
  acc::camp(0, 1, s_rrm_Es0);
  ASSERT_TRUE(kit_Call(kMm, [] {
    u8 rr[512];
    const t_hee_BlockName* e = pmg_BlockEntry(0x1800);
    std::memcpy(rr, hfd2_30ReadBlockNameInRamImage(0x1800), e->v_BlockLength);
    rr[216] = 0x07;
    hfd2_31SaveBlockNameInRamImage(0x1800, rr);
    lint01_00ResetCache();
    s_rrm_Assign = T_assign_data{};
    const u8 desc[3] = {u8(0x05 << 3), u8(5 << 5), 10};
    rrm56_15ConvChannelDesc(desc, &s_rrm_Assign.channel_description);
    s_rrm_Assign.ma.rf_chan_cnt = 1;
    s_rrm_Assign.ma.rf_chan_no[0] = 10;
    s_rrm_Assign.timing_advance = 7;
    s_rrm_Flags.ciphering_mode = 0;
    s_rrm_Flags.ciph_cmd_received = 0;
    s_rrm_Flags.valid_amr_config = 0;
    v_rrm_LastEstabChannelType = RRM_CH_SDCCH4;
    v_rrm_Abort = 0;
    v_rrm_CampedStatus = 6;
  }));
  to_rr(kMm, RR_NEW_CS_PARAM_REQ, 28, [=](u8* m) {
    std::memcpy(m + 8, kKc, 8);
    m[25] = keySequence;
  });
  kit_ClearLog();
  kit_ClearDefenses();
}

// A DL_DATA_IND on SAPI 0 with `msg`.
void dl_data(const std::vector<u8>& msg) {
  to_rr(kL2m, DL_DATA_IND, u32(10 + msg.size()), [=](u8* m) {
    m[8] = 0;
    m[9] = u8(msg.size());
    std::memcpy(m + 10, msg.data(), msg.size());
  });
}

// The RR messages sent to LAPDm as DL_DATA_REQ on SAPI 0.
std::vector<std::vector<u8>> uplink() {
  std::vector<std::vector<u8>> out;
  for (const KitMessage& k : kit_Received(kL2m, DL_DATA_REQ)) {
    if (k.byte(8) != 0) continue;
    out.emplace_back(k.bytes.begin() + 10, k.bytes.begin() + 10 + k.byte(9));
  }
  return out;
}

std::vector<u8> body(const KitMessage& k) { return std::vector<u8>(k.bytes.begin() + 8, k.bytes.end()); }

}  // namespace ded

// Each downlink RR message in s_rrm_Es0, malformed or not for this state or this handset,
// with the answer it gets (none: nothing at all) and the state after it.
TEST(RrDedicated, MessagesAreCheckedAndAnsweredByTheCausesOfTheStandard) {
  using V = std::vector<u8>;
  const V sdcch = {u8(0x05 << 3), u8(5 << 5), 10};      // SDCCH/4 1, TSC 5, carrier 10
  const V tchf = {u8(0x01 << 3 | 2), u8(5 << 5), 10};   // TCH/F timeslot 2
  const V tchh = {u8(0x02 << 3 | 2), u8(5 << 5), 10};   // TCH/H
  const V far = {u8(0x01 << 3 | 2), u8(5 << 5 | 1), 44}; // TCH/F on carrier 300
  const V hopping = {u8(0x01 << 3 | 2), u8(5 << 5 | 0x10), 0x01};
  auto cat = [](std::initializer_list<V> parts) {
    V v;
    for (const V& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const V assign = {0x06, 0x2E};
  const V power = {0x05};
  const V freqList = {0x05, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};  // bit map 0: carrier 10
  const V ma = {0x72, 0x01, 0x01};
  const V handover = {0x06, 0x2B, 0x00, 0x14};  // target BCCH 20
  struct Case {
    const char* name;
    V msg;
    V answer;  // empty: no answer
    const t_OperationDescriptor* next;
  };
  const Case cases[] = {
      {"assignment: too short", {0x06, 0x2E, 0x08, 0x00, 0x0A}, {0x06, 0x12, 96}, s_rrm_Es0},
      {"assignment: frequency list and mobile allocation", cat({assign, tchf, power, freqList, ma}),
       {0x06, 0x2F, 100}, s_rrm_Es0},
      {"assignment: comprehension-required unknown IE 0x0E", cat({assign, tchf, power, {0x0E, 0x01, 0x00}}),
       {0x06, 0x12, 96}, s_rrm_Es0},
      {"assignment: one-octet unknown IE 0x8E is skipped", cat({assign, tchf, power, {0x8E}}), {}, s_rrm_Ass},
      {"assignment: a carrier outside the bands", cat({assign, far, power}), {0x06, 0x2F, 10}, s_rrm_Es0},
      {"assignment: TCH/H without half rate", cat({assign, tchh, power}), {0x06, 0x2F, 9}, s_rrm_Es0},
      {"assignment: AMR without its configuration", cat({assign, tchf, power, {0x63, 0x41}}), {0x06, 0x2F, 9},
       s_rrm_Es0},
      {"assignment: hopping without carriers", cat({assign, hopping, power}), {0x06, 0x2F, 101}, s_rrm_Es0},
      {"assignment: ciphering kept on without a command", cat({assign, tchf, power, {0x93}}), {0x06, 0x2F, 111},
       s_rrm_Es0},
      {"assignment: IE running past the end", cat({assign, tchf, power, {0x72, 0x05, 0x01}}), {0x06, 0x12, 96},
       s_rrm_Es0},
      {"handover: mobile allocation of 9 octets", cat({handover, tchf, {0x01, 0x05}, {0x72, 9, 0, 0, 0, 0, 0, 0, 0, 0, 1}}),
       {0x06, 0x28, 10}, s_rrm_Es0},
      {"handover: non-synchronised", cat({handover, tchf, {0x01, 0x05}}), {}, s_rrm_Asy},
      {"handover: synchronised", cat({handover, tchf, {0x01, 0x05}, {0xD1}}), {}, s_rrm_Syn},
      {"handover: timing advance of 64", cat({handover, tchf, {0x01, 0x05}, {0x7D, 64}}), {0x06, 0x28, 95}, s_rrm_Es0},
      {"ciphering: A5/2 is never run", {0x06, 0x35, 0x03}, {}, s_rrm_Es0},
      {"ciphering: A5/4 is not configured", {0x06, 0x35, 0x07}, {}, s_rrm_Es0},
      {"ciphering: too short", {0x06, 0x35}, {0x06, 0x12, 96}, s_rrm_Es0},
      {"classmark enquiry: mask of two octets", {0x06, 0x13, 0x10, 0x02, 0x00, 0x00}, {0x06, 0x12, 95}, s_rrm_Es0},
      {"RR STATUS with cause 6", {0x06, 0x12, 0x06}, {0x06, 0x12, 96}, s_rrm_Es0},
      {"RR STATUS", {0x06, 0x12, 0x00}, {}, s_rrm_Es0},
      {"PARTIAL RELEASE", {0x06, 0x0A, 0x00, 0x00, 0x00}, {0x06, 0x12, 97}, s_rrm_Es0},
      {"an unknown type", {0x06, 0x3B}, {0x06, 0x12, 97}, s_rrm_Es0},
      {"a type of another state", {0x06, 0x11}, {0x06, 0x12, 98}, s_rrm_Es0},
      {"channel mode modify: AMR without a configuration", cat({{0x06, 0x10}, sdcch, {0x41}}),
       cat({{0x06, 0x17}, sdcch, {0x00}}), s_rrm_Es0},
      {"channel mode modify: signalling only", cat({{0x06, 0x10}, sdcch, {0x00}}), cat({{0x06, 0x17}, sdcch, {0x00}}),
       s_rrm_Es0},
      {"channel mode modify: another channel", cat({{0x06, 0x10}, tchf, {0x01}}), {}, s_rrm_Lro},
      {"channel release with a wrong cause is still obeyed", {0x06, 0x0D, 0x06}, {}, s_rrm_Nro},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ded::dedicated();
    ded::dl_data(k.msg);
    const auto sent = ded::uplink();
    if (k.answer.empty()) {
      EXPECT_TRUE(sent.empty()) << "answered " << (sent.empty() ? 0 : int(sent[0][1]));
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], k.answer);
    }
    EXPECT_EQ(rr_state(), k.next);
    EXPECT_EQ(kit_Count(kL1, PH_CIPHERING_REQ), 0u) << "ciphering unchanged";
  }
  // A5/2 asked for: a report and nothing else.
  ded::dedicated();
  ded::dl_data({0x06, 0x35, 0x03});
  EXPECT_TRUE(kit_Reported(0x0C381BFE));
  EXPECT_EQ(s_rrm_Flags.ciphering_mode, 0);
  EXPECT_EQ(kit_Count(ded::kSpp, SPP_RR_CIPHER_IND), 0u);
  // A message of another protocol goes up to MM with its PDU.
  ded::dedicated();
  ded::dl_data({0x05, 0x02, 0x00, 0xF1, 0x10});
  const auto up = kit_Received(kCmm, RR_DATA_IND);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].byte(12), 5);
  ASSERT_TRUE(kit_Call(kMm, [&] {
    u32 addr = 0;
    std::memcpy(&addr, up[0].bytes.data() + 8, 4);
    const u8* pdu = static_cast<const u8*>(bus_ptr(addr));
    EXPECT_EQ(std::vector<u8>(pdu, pdu + 5), (std::vector<u8>{0x05, 0x02, 0x00, 0xF1, 0x10}));
    RtkReleaseMemory(bus_ptr(addr));
  }));
}

// CIPHERING MODE COMMAND with A5/1: the SIM's key to layer 1, CIPHERING MODE COMPLETE (with
// the IMEISV when asked), the indicator to the user interface and RR_CIPH_IND to MM; a second
// command, or one without a key, is a protocol error. Neither the trace nor the fatal dump
// shows a message that carries the key.
TEST(RrDedicated, CipheringModeCommandPutsTheKeyIntoLayer1AndItNeverShows) {
  ded::dedicated();
  ASSERT_TRUE(kit_Call(kMm, [] { rrm_RegisterHiddenBodies(); }));  // as LAPDm's start-up does
  ded::dl_data({0x06, 0x35, 0x11});  // start, A5/1, IMEISV asked
  const auto ciph = kit_Received(kL1, PH_CIPHERING_REQ);
  ASSERT_EQ(ciph.size(), 1u);
  Ph_CipheringReq_t r{};
  std::memcpy(&r, ciph[0].bytes.data() + 8, sizeof r);
  EXPECT_EQ(r.CiphMode, 1);
  EXPECT_EQ(r.CiphAlgo, 0) << "A5/1";
  EXPECT_EQ(std::vector<u8>(r.CiphKey, r.CiphKey + 8), std::vector<u8>(ded::kKc, ded::kKc + 8));
  const auto sent = ded::uplink();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_GE(sent[0].size(), 4u);
  EXPECT_EQ(sent[0][1], 0x32);
  EXPECT_EQ(sent[0][2], 0x17) << "the IMEISV as mobile identity";
  EXPECT_EQ(sent[0][4] & 7, 3) << "identity type IMEISV";
  const auto ind = kit_Received(ded::kSpp, SPP_RR_CIPHER_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].byte(8), 1) << "ciphered";
  EXPECT_EQ(kit_Count(kCmm, RR_CIPH_IND), 1u);
  EXPECT_EQ(s_rrm_Flags.ciphering_mode, 1);
  // Hidden: the ciphering request, MM's parameters and a dedicated request that starts
  // ciphering; a dedicated request without ciphering still shows.
  EXPECT_TRUE(tra_BodyHidden(reinterpret_cast<const t_MsgHeader*>(ciph[0].bytes.data())));
  t_MsgHeader h{};
  h.v_OperationType = RR_NEW_CS_PARAM_REQ;
  h.v_Length = 28;
  EXPECT_TRUE(tra_BodyHidden(&h));
  std::vector<u8> ded_req(sizeof(t_MsgHeader) + sizeof(Ph_DedicatedReq_t), 0);
  auto* dh = reinterpret_cast<t_MsgHeader*>(ded_req.data());
  dh->v_OperationType = PH_DEDICATED_REQ;
  dh->v_Length = u16(ded_req.size());
  EXPECT_FALSE(tra_BodyHidden(dh));
  ded_req[sizeof(t_MsgHeader) + offsetof(Ph_DedicatedReq_t, CiphMode)] = 1;
  EXPECT_TRUE(tra_BodyHidden(dh));
  // A second order while ciphering runs: RR STATUS 111, nothing changed.
  kit_ClearLog();
  ded::dl_data({0x06, 0x35, 0x01});
  EXPECT_EQ(ded::uplink(), (std::vector<std::vector<u8>>{{0x06, 0x12, 111}}));
  EXPECT_EQ(kit_Count(kL1, PH_CIPHERING_REQ), 0u);
  // No key (sequence number 7): RR STATUS 111.
  ded::dedicated(7);
  ded::dl_data({0x06, 0x35, 0x01});
  EXPECT_EQ(ded::uplink(), (std::vector<std::vector<u8>>{{0x06, 0x12, 111}}));
  EXPECT_EQ(s_rrm_Flags.ciphering_mode, 0);
  // No ciphering chosen: completed, shown unciphered.
  ded::dedicated();
  ded::dl_data({0x06, 0x35, 0x00});
  EXPECT_EQ(ded::uplink(), (std::vector<std::vector<u8>>{{0x06, 0x32}}));
  ASSERT_EQ(kit_Count(ded::kSpp, SPP_RR_CIPHER_IND), 1u);
  EXPECT_EQ(kit_Received(ded::kSpp, SPP_RR_CIPHER_IND)[0].byte(8), 2);
}

// CHANNEL RELEASE: the normal release of SAPI 0 under T3110, RR_RELEASE_IND on the
// confirmation, the ciphering indicator off, and a reselection with reason 4 back to idle.
// MM's abort ends the same way with RR_ABORT_CNF.
TEST(RrDedicated, ChannelReleaseOrMmsAbortReturnsToIdleByReselectionReason4) {
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "abort" : "release");
    ded::dedicated();
    ASSERT_TRUE(kit_Call(kMm, [] { s_rrm_Flags.ciphering_mode = 1; }));
    if (abort) {
      to_rr(kMm, RR_ABORT_REQ, 16, [](u8* m) { std::memset(m + 8, 0, 8); });
    } else {
      ded::dl_data({0x06, 0x0D, 0x00, 0xC1});
    }
    EXPECT_EQ(rr_state(), s_rrm_Nro);
    const auto rel = kit_Received(kL2m, DL_RELEASE_REQ);
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(ded::body(rel[0]), (std::vector<u8>{0, 0})) << "SAPI 0, normal";
    EXPECT_EQ(v_rrm_T3110Running, 1);
    to_rr(kL2m, DL_RELEASE_CNF, 9, [](u8* m) { m[8] = 0; });
    EXPECT_EQ(v_rrm_T3110Running, 0);
    if (abort) {
      EXPECT_EQ(kit_Count(kCmm, RR_ABORT_CNF), 1u);
      EXPECT_EQ(kit_Count(kMm, RR_RELEASE_IND), 0u);
    } else {
      const auto ind = kit_Received(kMm, RR_RELEASE_IND);
      ASSERT_EQ(ind.size(), 1u);
      EXPECT_EQ(ind[0].byte(8), 0) << "reason: normal release";
      EXPECT_EQ(ind[0].byte(10), 2) << "circuit-switched";
    }
    EXPECT_EQ(v_rrm_CellReselectReason == 4 || rr_state() == s_rrm_Idl, true);
    EXPECT_NE(rr_state(), s_rrm_Nro);
    EXPECT_EQ(s_rrm_Flags.ciphering_mode, 0);
    const auto ciph = kit_Received(ded::kSpp, SPP_RR_CIPHER_IND);
    ASSERT_EQ(ciph.size(), 1u);
    EXPECT_EQ(ciph[0].byte(8), 2) << "not ciphered any more";
  }
  // No answer from the network: T3110 releases the link locally.
  ded::dedicated();
  ded::dl_data({0x06, 0x0D, 0x00});
  kit_ClearLog();
  kit_Run(800 * VTIME_NS_PER_MS);
  const auto rel = kit_Received(kL2m, DL_RELEASE_REQ);
  ASSERT_EQ(rel.size(), 1u);
  EXPECT_EQ(ded::body(rel[0]), (std::vector<u8>{0, 1})) << "SAPI 0, local";
}

// The link lost (radio link failure from layer 1, or LAPDm's T200 exhausted): SAPI 0 released
// locally, RR_ABORT_IND to MM, layer 1 back on the old cell; MM's RR_ABORT_RSP brings RR back
// to idle, a re-establishment request is answered as failed.
TEST(RrDedicated, ARadioLinkFailureReachesMmAndItsAnswerEndsInIdle) {
  struct Case {
    const char* name;
    t_OperationType op;
    u8 cause;
    bool reestablish;
  };
  const Case cases[] = {
      {"radio link failure, abort accepted", PH_ERROR_IND, 0, false},
      {"T200 exhausted, re-establishment asked", MDL_ERROR_IND, L2M_MDL_T200_EXHAUSTED, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ded::dedicated();
    to_rr(k.op == PH_ERROR_IND ? kL1 : kL2m, k.op, 10, [&](u8* m) {
      m[8] = 0;
      m[9] = k.cause;
    });
    EXPECT_EQ(rr_state(), s_rrm_Lro);
    const auto rel = kit_Received(kL2m, DL_RELEASE_REQ);
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(ded::body(rel[0]), (std::vector<u8>{0, 1})) << "SAPI 0, local";
    to_rr(kL2m, DL_RELEASE_CNF, 9, [](u8* m) { m[8] = 0; });
    const auto abort = kit_Received(kCmm, RR_ABORT_IND);
    ASSERT_EQ(abort.size(), 1u);
    EXPECT_EQ(abort[0].byte(8), 0) << "link lost";
    EXPECT_EQ(kit_Count(kL1, PH_IDLE_REQ), 1u) << "layer 1 back on the old cell";
    EXPECT_EQ(rr_state(), s_rrm_Lro);
    if (k.reestablish) {
      to_rr(kMm, RR_DATA_REQ, 24, [](u8* m) {
        std::memset(m + 8, 0, 16);
        m[16] = 19;
      });
      const auto ind = kit_Received(kMm, RR_RELEASE_IND);
      ASSERT_EQ(ind.size(), 1u);
      EXPECT_EQ(ind[0].byte(8), 3) << "the re-establishment failed";
    } else {
      to_rr(kMm, RR_ABORT_RSP);
    }
    EXPECT_NE(rr_state(), s_rrm_Lro);
    EXPECT_EQ(v_rrm_TimerEscapeLroRunning, 0);
  }
  // MM silent for 20 s: back to idle all the same.
  ded::dedicated();
  to_rr(kL1, PH_ERROR_IND, 10);
  to_rr(kL2m, DL_RELEASE_CNF, 9, [](u8* m) { m[8] = 0; });
  kit_Run(21 * VTIME_NS_PER_S);
  EXPECT_NE(rr_state(), s_rrm_Lro);
}

// ASSIGNMENT COMMAND to TCH/F: the link suspended, layer 1 onto the new channel, ASSIGNMENT
// COMPLETE by the resumption, RR_SYNC_IND to MM. A new channel that fails at layer 1 sends
// ASSIGNMENT FAILURE with layer 1's cause on the old channel, which the assignment store
// returns to.
TEST(RrDedicated, AssignmentToTchfAndItsFailureBackToTheOldChannel) {
  const std::vector<u8> cmd = {0x06, 0x2E, u8(0x01 << 3 | 2), u8(5 << 5), 10, 0x05, 0x63, 0x01};
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails" : "succeeds");
    ded::dedicated();
    ded::dl_data(cmd);
    EXPECT_EQ(rr_state(), s_rrm_Ass);
    EXPECT_EQ(kit_Count(kL2m, DL_SUSPEND_REQ), 1u);
    to_rr(kL2m, DL_SUSPEND_CNF, 8);
    const auto req = kit_Received(kL1, PH_DEDICATED_REQ);
    ASSERT_EQ(req.size(), 1u);
    Ph_DedicatedReq_t d{};
    std::memcpy(&d, req[0].bytes.data() + 8, sizeof d);
    EXPECT_EQ(d.TimeSlot, 2);
    EXPECT_EQ(d.MapConf, L1_MAP_TRAFFIC | 1 << 2) << "TCH/F, speech";
    EXPECT_EQ(d.Freq.Ma[0], 10);
    EXPECT_EQ(d.CiphMode, 2) << "ciphering unchanged";
    kit_ClearLog();
    to_rr(kL1, PH_DEDICATED_CNF, sizeof(t_MsgHeader) + sizeof(Ph_DedicatedCnf_t), [&](u8* m) {
      Ph_DedicatedCnf_t c{};
      c.Result = fails ? 1 : 0;
      c.Cause = fails ? L1_CAUSE_HANDOVER_FAILURE : 0;
      std::memcpy(m + 8, &c, sizeof c);
    });
    if (fails) {
      const auto rec = kit_Received(kL2m, DL_RECONNECT_REQ);
      ASSERT_EQ(rec.size(), 1u);
      EXPECT_EQ(ded::body(rec[0]), (std::vector<u8>{L2M_CHAN_SDCCH, 3, 0x06, 0x2F, L1_CAUSE_HANDOVER_FAILURE}))
          << "on the old SDCCH";
      EXPECT_EQ(rr_state(), s_rrm_Asf);
      to_rr(kL2m, DL_RECONNECT_CNF, 9, [](u8* m) { m[8] = 0; });
      EXPECT_EQ(rr_state(), s_rrm_Es0);
      EXPECT_EQ(s_rrm_Assign.channel_description.channel_type, RRM_CH_SDCCH4) << "the old channel";
      continue;
    }
    const auto res = kit_Received(kL2m, DL_RESUME_REQ);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(ded::body(res[0]), (std::vector<u8>{L2M_CHAN_FACCH_F, 3, 0x06, 0x29, 0x00})) << "on the FACCH";
    to_rr(kL2m, DL_RESUME_CNF, 9, [](u8* m) { m[8] = 0; });
    EXPECT_EQ(rr_state(), s_rrm_Es0);
    const auto sync = kit_Received(kCmm, RR_SYNC_IND);
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(ded::body(sync[0]), (std::vector<u8>{0, RRM_CH_TCHF, 0x01, 0xFF})) << "assignment done, TCH/F, speech";
    EXPECT_EQ(v_rrm_LastEstabChannelType, RRM_CH_TCHF);
  }
}

// HANDOVER COMMAND to the cell on carrier 20: non-synchronised, layer 1 sends access bursts
// until PHYSICAL INFORMATION gives the timing advance, then HANDOVER COMPLETE and the target is
// the camped cell; synchronised, HANDOVER COMPLETE at once. Without PHYSICAL INFORMATION
// T3124 ends the attempt: back to the old channel with HANDOVER FAILURE 111.
TEST(RrDedicated, HandoverSynchronisedOrNotAndItsFallbackWithHandoverFailure) {
  struct Case {
    const char* name;
    u8 sync;        // 0xFF: no synchronisation indication
    bool physical;  // PHYSICAL INFORMATION comes
  };
  const Case cases[] = {
      {"non-synchronised", 0xFF, true},
      {"synchronised", 0xD1, false},
      {"non-synchronised, no PHYSICAL INFORMATION", 0xFF, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ded::dedicated();
    ASSERT_TRUE(kit_Call(kMm, [] {
      T_cell_info& n = a_rrm_CellList[1];
      rrm60_23InitCell(&n);
      n.bcch_arfcn = 20;
    }));
    std::vector<u8> cmd = {0x06, 0x2B, 0x00, 0x14, u8(0x01 << 3 | 2), u8(5 << 5), 20, 0x2A, 0x05};
    if (k.sync != 0xFF) cmd.push_back(k.sync);
    ded::dl_data(cmd);
    EXPECT_EQ(rr_state(), k.sync != 0xFF ? s_rrm_Syn : s_rrm_Asy);
    to_rr(kL2m, DL_SUSPEND_CNF, 8);
    const auto req = kit_Received(kL1, PH_DEDICATED_REQ);
    ASSERT_EQ(req.size(), 1u);
    Ph_DedicatedReq_t d{};
    std::memcpy(&d, req[0].bytes.data() + 8, sizeof d);
    EXPECT_EQ(d.Arfcn, 20) << "the target cell";
    EXPECT_EQ(d.HandoRef, 0x2A);
    EXPECT_EQ(d.ActMode & L1_ACT_SYNC_MASK, k.sync != 0xFF ? 1 : 0);
    to_rr(kL1, PH_DEDICATED_CNF, sizeof(t_MsgHeader) + sizeof(Ph_DedicatedCnf_t));
    if (k.sync == 0xFF) {
      EXPECT_EQ(kit_Count(kL2m, DL_RESUME_REQ), 0u) << "waiting for PHYSICAL INFORMATION";
      EXPECT_EQ(v_rrm_T3124Running, 1);
      if (k.physical) {
        to_rr(kL2m, DL_UNIT_DATA_IND, 13, [](u8* m) {
          m[8] = 0;
          m[9] = 3;
          m[10] = 0x06;
          m[11] = 0x2D;
          m[12] = 9;
        });
        EXPECT_EQ(rr_state(), s_rrm_Aht);
        const auto end = kit_Received(kL1, PH_HO_END_REQ);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].byte(8), 9) << "the timing advance";
      } else {
        kit_Run(800 * VTIME_NS_PER_MS);
        EXPECT_EQ(rr_state(), s_rrm_Hof);
        EXPECT_EQ(kit_Count(kL1, PH_REESTAB_REQ), 1u) << "layer 1 back to the old channel";
        to_rr(kL1, PH_REESTAB_CNF, 9, [](u8* m) { m[8] = 0; });
        const auto rec = kit_Received(kL2m, DL_RECONNECT_REQ);
        ASSERT_EQ(rec.size(), 1u);
        EXPECT_EQ(ded::body(rec[0]), (std::vector<u8>{L2M_CHAN_SDCCH, 3, 0x06, 0x28, 111}));
        to_rr(kL2m, DL_RECONNECT_CNF, 9, [](u8* m) { m[8] = 0; });
        EXPECT_EQ(rr_state(), s_rrm_Es0);
        EXPECT_EQ(s_rrm_Assign.channel_description.channel_type, RRM_CH_SDCCH4);
        EXPECT_EQ(camped_arfcn_of_rr(), 10);
        continue;
      }
    }
    const auto res = kit_Received(kL2m, DL_RESUME_REQ);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(ded::body(res[0]), (std::vector<u8>{L2M_CHAN_FACCH_F, 3, 0x06, 0x2C, 0x00})) << "HANDOVER COMPLETE";
    to_rr(kL2m, DL_RESUME_CNF, 9, [](u8* m) { m[8] = 0; });
    EXPECT_EQ(rr_state(), s_rrm_Es0);
    EXPECT_EQ(camped_arfcn_of_rr(), 20) << "the target is the camped cell";
    EXPECT_EQ(kit_Count(kCmm, RR_SYNC_IND), 1u);
  }
}

// MEASUREMENT REPORT from a layer-1 measurement: the six strongest neighbours of the BA list
// with a BSIC of a permitted NCC, RXLEV-NCELL, BCCH-FREQ-NCELL and BSIC-NCELL at their bit
// places; with a multiband configuration and MULTIBAND_REPORTING 2 two cells of the other
// band first; invalid serving values give MEAS-VALID 1 and no neighbours.
TEST(RrDedicated, MeasurementReportsListTheSixStrongestNeighboursByTheBandRule) {
  ded::dedicated();
  // Reads NO-NCELL-M and the neighbours back: {RXLEV, index, BSIC} each.
  auto neighbours = [](const u8* r) {
    auto bits = [r](u16 at, u8 n) {
      u32 v = 0;
      for (u8 i = 0; i < n; ++i, ++at) v = v << 1 | ((r[at / 8] >> (7 - at % 8)) & 1);
      return v;
    };
    const u32 count = bits(23, 3);
    std::vector<std::tuple<u32, u32, u32>> out;
    for (u32 k = 0; k < count && k < 6; ++k) {
      const u16 at = u16(26 + 17 * k);
      out.emplace_back(bits(at, 6), bits(u16(at + 6), 5), bits(u16(at + 11), 6));
    }
    return out;
  };
  ASSERT_TRUE(kit_Call(kMm, [&] {
    const T_radio_freq_no ba[] = {12, 14, 16, 18, 20, 22, 24, 26, 600, 610, RRM_ARFCN_END};
    std::memcpy(s_rrm_UnfilteredIdleBaCells, ba, sizeof ba);
    s_rrm_IdleBaState.ba_ind = 1;
    v_rrm_PlmnsPermitted = 0xFF & ~(1 << 6);  // NCC 6 not permitted
    Ph_DediMeasInd_t ind{};
    ind.Arfcn = 10;
    ind.RxLevFull = 40;
    ind.RxLevSub = 38;
    ind.RxQualFull = 2;
    ind.RxQualSub = 3;
    const Measure_t near[] = {{12, 30, 0x11}, {14, 35, 0x12}, {16, 20, 0x13}, {18, 25, 0x14},
                              {20, 33, 0x15}, {99, 50, 0x16}, {600, 10, 0x17}, {610, 12, 0x31}};
    // Carrier 99 is not in the BA list; 610's NCC 6 is not permitted.
    ind.NbMeasNear = 6;
    std::memcpy(ind.MeasNear, near, 6 * sizeof near[0]);
    u8 r[16];
    v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS;
    EXPECT_EQ(rrm56_23BuildMeasResults(ind, 0, r), 5u);
    EXPECT_EQ(r[0], 0x80 | 40) << "BA-USED, RXLEV-FULL";
    EXPECT_EQ(r[1], 38);
    using T = std::tuple<u32, u32, u32>;
    EXPECT_EQ(neighbours(r), (std::vector<T>{{35, 1, 0x12}, {33, 4, 0x15}, {30, 0, 0x11}, {25, 3, 0x14}, {20, 2, 0x13}}));
    EXPECT_EQ((r[2] >> 4) & 7, 2);
    EXPECT_EQ((r[2] >> 1) & 7, 3);
    // Seven candidates and a DCS cell with MULTIBAND_REPORTING 2: the DCS cell first, then
    // the five strongest of the serving band.
    std::memcpy(ind.MeasNear, near, sizeof ind.MeasNear);
    ind.MeasNear[5] = near[6];  // 600 instead of 99
    EXPECT_EQ(rrm56_23BuildMeasResults(ind, 2, r), 6u);
    EXPECT_EQ(neighbours(r), (std::vector<T>{{10, 8, 0x17}, {35, 1, 0x12}, {33, 4, 0x15}, {30, 0, 0x11},
                                             {25, 3, 0x14}, {20, 2, 0x13}}));
    // A BSIC not yet decoded is never reported.
    ind.NbMeasNear = 1;
    ind.MeasNear[0] = Measure_t{12, 30, 0xFF};
    EXPECT_EQ(rrm56_23BuildMeasResults(ind, 0, r), 0u);
    // An invalid serving value.
    ind.RxQualFull = 255;
    rrm56_23BuildMeasResults(ind, 0, r);
    EXPECT_EQ(std::vector<u8>(r, r + 4), (std::vector<u8>{0x80, 0x40, 0x01, 0xC0}));
    for (u8 i = 4; i < 16; ++i) EXPECT_EQ(r[i], 0);
  }));
  // Each layer-1 measurement gives one report on SAPI 0 of the SACCH.
  to_rr(kL1, PH_DEDI_MEASURE_IND, sizeof(t_MsgHeader) + sizeof(Ph_DediMeasInd_t), [](u8* m) {
    Ph_DediMeasInd_t ind{};
    ind.Arfcn = 10;
    ind.RxLevFull = 40;
    std::memcpy(m + 8, &ind, sizeof ind);
  });
  const auto rep = kit_Received(kL2m, DL_UNIT_DATA_REQ);
  ASSERT_EQ(rep.size(), 1u);
  EXPECT_EQ(rep[0].byte(9), 18);
  EXPECT_EQ(rep[0].byte(10), 0x06);
  EXPECT_EQ(rep[0].byte(11), 0x15);
}

// The radio-information requests of the user interface's supervisor: the timing advance
// (0 and none in idle, 1 and the assignment's on a channel) and the network measurement
// information with the BA list packed 10 bits per carrier.
TEST(RrDedicated, RadioInformationRequestsAreAnsweredToTheSupervisor) {
  ded::dedicated();
  to_rr(ded::kSpp, 0x0328);
  auto ta = kit_Received(ded::kSpp, SPP_RR_TIMING_ADVANCE_CNF);
  ASSERT_EQ(ta.size(), 1u);
  EXPECT_EQ(ded::body(ta[0]), (std::vector<u8>{1, 7}));
  ASSERT_TRUE(kit_Call(kMm, [] {
    struct Case {
      std::vector<T_radio_freq_no> list;
      std::vector<u8> packed;  // the octet count first
    };
    const Case cases[] = {
        {{1, 2, 3}, {4, 0x00, 0x40, 0x20, 0x0C}},
        {{1, 2, 3, 4}, {5, 0x00, 0x40, 0x20, 0x0C, 0x04}},
        {{1, 2, 3, 4, 1023}, {7, 0x00, 0x40, 0x20, 0x0C, 0x04, 0xFF, 0xC0}},
        {{}, {0}},
    };
    for (const Case& k : cases) {
      std::vector<T_radio_freq_no> l = k.list;
      l.push_back(RRM_ARFCN_END);
      u8 out[42] = {};
      rrm65_04CreBcchChannelListPar(out, l.data());
      EXPECT_EQ(std::vector<u8>(out, out + k.packed.size()), k.packed);
    }
    const T_radio_freq_no ba[] = {1, 2, 3, RRM_ARFCN_END};
    std::memcpy(s_rrm_UnfilteredIdleBaCells, ba, sizeof ba);
    s_rrm_IdleBaState.v_Validity = 1;
  }));
  to_rr(ded::kSpp, 0x0320);
  const auto nm = kit_Received(ded::kSpp, SPP_RR_NET_MEASURE_INF_CNF);
  ASSERT_EQ(nm.size(), 1u);
  ASSERT_EQ(nm[0].bytes.size(), 8u + 58u);
  EXPECT_EQ(nm[0].byte(8), 16);
  EXPECT_EQ(std::vector<u8>(nm[0].bytes.begin() + 8 + 17, nm[0].bytes.begin() + 8 + 22),
            (std::vector<u8>{4, 0x00, 0x40, 0x20, 0x0C}));
  // In idle: no channel, no timing advance.
  acc::camp();
  to_rr(ded::kSpp, 0x0328);
  ta = kit_Received(ded::kSpp, SPP_RR_TIMING_ADVANCE_CNF);
  ASSERT_EQ(ta.size(), 1u);
  EXPECT_EQ(ded::body(ta[0]), (std::vector<u8>{0, 0xFF}));
}
