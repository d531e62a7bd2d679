// The call supervisor on the kernel beside the SIM-access supervisor, the security, SIM-
// parameters and directory supervisors, SAP and the SIM card model. The call-manager
// router (25) is a double that the tests script and whose primitives they check; the audio
// handler (102) a double whose session and path requests they read; the user
// interface (54), the AT server (56), the toolkit (57) and ENV (9) are doubles that log what
// reaches them; the supervisors not built yet answer their start requests.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
}

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hwlayer/hau.h"
#include "env/env.h"
#include "sim_testkit.h"
#include "simcard/sim_card.h"
#include "spc_internal.h"
#include "startup/startup.h"
#include "storage/nvmgr.h"
#include "supervisor/appi_ops.h"
#include "supervisor/acc.h"
#include "supervisor/spe.h"
#include "supervisor/spn.h"
#include "supervisor/spp.h"
#include "supervisor/rap.h"
#include "supervisor/upv.h"

// The directory supervisor, for the fixed-dialling check (its header repeats an operation
// code of the common list that the call supervisor's header brings in).
extern const t_OperationDescriptor s_spd_InitProcess[];
extern const t_ProcessNames s_NAMES_SPD;
void spd0_0InitInstance();

namespace {

constexpr t_ProcessName SPD_PROCESS = 46;
t_FsmCtx s_PROCESS_ACC_KIT, s_PROCESS_SPE_KIT, s_PROCESS_SPP_KIT, s_PROCESS_SPD_KIT, s_PROCESS_SPC_KIT;
constexpr t_ProcessName kEnv = 9, kCmr = 25, kMmi = 54, kAt = 56, kStk = 57, kSpn = 48, kSpm = 43, kSpb = 44,
                        kSps = 47, kSpg = 51, kDcm = 52, kHau = 102;
constexpr u64 kTickNs = u64(RTK_TICK_US) * 1000;

// The doubles' standing answers: start requests confirmed, a normal registration.
void answer(const t_MsgHeader* m) {
  const t_ProcessName to = t_ProcessName(m->s_Receiver & 0xFF);
  const t_OperationType op = m->v_OperationType;
  const u8* b = reinterpret_cast<const u8*>(m);
  if (to != kCmr && (op & 0xFE00) == 0x9600 && (op & 7) == 0 && b[13] == 0xFF) {
    const u8 id = b[12];
    kit_Post(to, ACC_PROCESS_ID, SPV_ACC_START_INIT_CNF, 16, [id](u8* r) {
      r[12] = id;
      r[13] = 0xFF;
    });
  }
  if (op == SPV_NET_REGISTRATION_REQ && b[12] >= ACC_REG_NORMAL) {
    kit_Post(kSpn, ACC_PROCESS_ID, SPV_NET_REGISTRATION_START_IND, 12);
    kit_Post(kSpn, ACC_PROCESS_ID, SPV_NET_REGISTRATION_CNF, 16, [](u8* r) {
      r[12] = 0;
      r[13] = 0;
      r[14] = 2;
    });
  }
}

std::string card_with(const std::string& extra, bool pin = false) {
  return st_Card(std::string("chv1 code=1234 attempts=3/3 unblock=12345678 unblock-attempts=10/10 enabled=") +
                 (pin ? "yes" : "no") + "\n" + extra);
}

// Advice of charge offered by the SIM (service 28), with the meters given.
std::string aoc_card(const std::string& acm, const std::string& acm_max) {
  return "ef 3F00/7F20/6F38 transparent size=7 read=chv1 update=adm name=SST\n"
         "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 C0\n"
         "record 3F00/7F20/6F39 1 " + acm + "\n"
         "data 3F00/7F20/6F37 " + acm_max + "\n";
}

const t_OperationDescriptor* spc_state() { return s_PROCESS_SPC_KIT.p_ActiveState; }

// Boots the supervisors with the card and starts the SIM as ENV does; without a PIN to
// enter it runs until the SIM-access supervisor is idle, else until the call supervisor
// has its emergency numbers.
void boot(const std::string& card, bool pin = false) {
  StOptions o;
  o.card = card;
  o.start_sap = false;
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_ACC_KIT}, ar_acc_FirstState, RTK_PROCESS_FSM, ACC_PROCESS_ID, &s_NAMES_ACC},
              {{.p_FsmPointer = &s_PROCESS_SPE_KIT}, ar_spe_Init, RTK_PROCESS_FSM, SPE_PROCESS, &s_NAMES_SPE},
              {{.p_FsmPointer = &s_PROCESS_SPP_KIT}, a_spp_Init, RTK_PROCESS_FSM, SPP_PROCESS, &s_NAMES_SPP},
              {{.p_FsmPointer = &s_PROCESS_SPD_KIT}, s_spd_InitProcess, RTK_PROCESS_FSM, SPD_PROCESS, &s_NAMES_SPD},
              {{.p_FsmPointer = &s_PROCESS_SPC_KIT}, a_spc_Init, RTK_PROCESS_FSM, SPC_PROCESS, &s_NAMES_SPC}};
  o.task14_init = [] {
    rap1_7Init();  // the routing tables, as the start-up builds them
    // The file layer's and the NV manager's semaphores, as the start-up and the kernel
    // configuration create them: the audio reads the user interface's volume block (no
    // volume is mounted here: the read fails and the volume stays 0).
    din4_2InitSem();
    RtkInitSem(NVMGR_SEMAPHORE, 1, 1);
    s_PROCESS_ACC_KIT = s_PROCESS_SPE_KIT = s_PROCESS_SPP_KIT = s_PROCESS_SPD_KIT = s_PROCESS_SPC_KIT = t_FsmCtx{};
    acc1_100InitInstance();
    spe1_100InitInstance();
    spp0_0InitProcess();
    spd0_0InitInstance();
    spc0_0Init();
  };
  o.doubles = {kSpn, kSpm, kSpb, kSps, kSpg, kCmr, kAt, kDcm, kHau};
  st_Boot(o);
  st_PmgAnswersFromRam();
  g_kit_script = [pmg = g_kit_script](const t_MsgHeader* m) {
    pmg(m);
    answer(m);
  };
  kit_Send(kEnv, ACC_PROCESS_ID, MOBI_ENV_START_IND, 12);
  kit_Send(kEnv, SAP_PROCESS, MOBI_SAP_INIT_IND, sizeof(t_MsgHeader));
  if (pin) {
    ASSERT_TRUE(st_RunUntil([] { return spc_state() == a_spc_Idle; }, 30 * VTIME_NS_PER_S));
  } else {
    ASSERT_TRUE(st_RunUntil([] { return s_PROCESS_ACC_KIT.p_ActiveState == ar_acc_Idle; }, 30 * VTIME_NS_PER_S));
    ASSERT_EQ(spc_state(), a_spc_Idle);
    ASSERT_EQ(s_spc_Indicators.v_CallServicesInit, 1u);
  }
  kit_Run(100 * VTIME_NS_PER_MS);
  kit_ClearLog();
}

// ---- what the doubles received ----------------------------------------------------------------------
std::vector<KitMessage> to(t_ProcessName p, t_OperationType op) { return kit_Received(p, op); }

// The audio handler's requests since the log was cleared: the sessions opened (only the
// voice call's type) and closed, and the last microphone and speaker update of a session.
std::vector<u32> audio_sessions(t_OperationType op) {
  std::vector<u32> out;
  for (const KitMessage& m : kit_Received(kHau, op)) {
    if (op == MOBI_HAU_OPEN_REQ) {
      EXPECT_EQ(m.byte(offsetof(t_hau_Mobi_OpenReq, v_AudioType)), HAU_COM) << "a voice call's session";
    }
    out.push_back(m.word(offsetof(t_hau_Mobi_OpenReq, v_SessionId)));
  }
  return out;
}
struct AudioUpdate {
  u32 session;
  u8 micro, speaker;
  bool operator==(const AudioUpdate&) const = default;
};
AudioUpdate last_audio_update() {
  const auto u = kit_Received(kHau, MOBI_HAU_UPDATE_REQ);
  if (u.empty()) return {0, 0xFF, 0xFF};
  return {u.back().word(offsetof(t_hau_Mobi_UpdateReq, v_SessionId)),
          u.back().byte(offsetof(t_hau_Mobi_UpdateReq, v_MicroStatus)),
          u.back().byte(offsetof(t_hau_Mobi_UpdateReq, v_SpeakerStatus))};
}

// The parameters of the router's primitives of one operation, in order.
std::vector<std::vector<u8>> prims(t_OperationType op) {
  std::vector<std::vector<u8>> out;
  for (const KitMessage& m : kit_Received(kCmr, op)) out.emplace_back(m.bytes.begin() + 8, m.bytes.end());
  return out;
}

void run(u32 ms = 200) {
  kit_Run(u64(ms) * VTIME_NS_PER_MS);
  if (std::getenv("SPC_TEST_LOG") != nullptr) {
    for (const KitMessage& m : g_kit_log) {
      std::fprintf(stderr, "  %u -> %u 0x%04X\n", unsigned(m.from & 0xFF), unsigned(m.to & 0xFF), unsigned(m.op));
    }
    for (u32 d : kit_Defenses()) std::fprintf(stderr, "  report 0x%08X\n", unsigned(d));
    for (const KitReport& k : g_kit_reports) std::fprintf(stderr, "  kernel report 0x%08X\n", unsigned(k.word));
    std::fprintf(stderr, "  stop %d fatal 0x%08X\n", int(kit_LastStop()), unsigned(kit_FatalCode()));
  }
}

// A primitive of the router to the call supervisor.
void router(t_OperationType op, const std::vector<u8>& params) {
  kit_Send(kCmr, SPC_PROCESS, op, u32(8 + params.size()), [params](u8* m) {
    std::memcpy(m + 8, params.data(), params.size());
  });
  run();
}

struct Mo {
  std::string number;
  t_ProcessName from = kMmi;
  u16 cug = 0xFFFF;
  u8 cug_suppress = 0;
  u8 attempt = 0;
  bool maxima = false;  // every list, subaddress and the number at its largest
};

void mo(const Mo& r) {
  kit_Send(r.from, SPC_PROCESS, APPI_CALL_MO_SETUP_REQ, sizeof(t_spc_AppiMoSetupReq), [r](u8* m) {
    auto* q = reinterpret_cast<t_spc_AppiMoSetupReq*>(m);
    q->v_RepeatCallAttemptNumber = r.attempt;
    q->v_RestrictionCmd = 0x02;
    q->v_CallType = 1;
    q->s_CalledNumber.v_TonNpi = UPV_TON_NPI_NONE;
    std::memcpy(q->s_CalledNumber.a_PhoneNumber, r.number.data(), r.number.size());
    q->s_CalledSubAdr.v_Type = 0xFF;
    q->s_CallingSubAdr.v_Type = 0xFF;
    q->v_CugIndex = r.cug;
    q->v_CugSuppressIndication = r.cug_suppress;
    if (r.maxima) {
      q->v_ClirSelect = 0xA1;
      q->s_BcList.v_RepeatIndicator = 1;
      q->s_BcList.s_BcList1 = {15, {0xA2}};
      q->s_BcList.s_BcList2 = {15, {0xA1}};
      q->s_LlcList = {1, 18, {0x88}, 18, {0x88}, 0};
      q->s_HlcList = {1, 3, {0x91}, 3, {0x91}, 0};
      for (t_upv_SubAddress* s : {&q->s_CalledSubAdr, &q->s_CallingSubAdr}) {
        s->v_Type = UPV_SUBADDRESS_NSAP_EVEN;
        s->v_AFI = UPV_SUBADDRESS_AFI_IA5;
        std::memset(s->a_Data, '7', sizeof s->a_Data - 1);
      }
    }
  });
  run();
}

// The called-number parameter of a CALL SETUP REQ: after the bearer list, the CUG and the
// calling subaddress, each a length and bytes.
std::vector<u8> called_number(const std::vector<u8>& p) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) at += 1 + p.at(at);
  return std::vector<u8>(p.begin() + long(at), p.begin() + long(at + 1 + p.at(at)));
}
std::vector<u8> cug_param(const std::vector<u8>& p) {
  const size_t at = 1 + p.at(0);
  return std::vector<u8>(p.begin() + long(at), p.begin() + long(at + 1 + p.at(at)));
}

// Sets an MO call up to the active state with transaction `ti`; its call id.
u8 connected_mo(const std::string& number, u8 ti) {
  mo({number});
  EXPECT_FALSE(prims(CALL_SETUP_REQ).empty());
  router(CALL_SETUP_CNF, {ti, 0, 0});
  router(CALL_INFO_IND, {ti, 8, 0x40, 0});
  router(CALL_INFO_IND, {ti, 8, 0x20, 0});
  router(CALL_CONNECT_ACTIVE_IND, {ti, 0, 0});
  const std::vector<KitMessage> cnf = to(kMmi, APPI_CALL_MO_SETUP_CNF);
  EXPECT_FALSE(cnf.empty());
  return cnf.empty() ? 0 : cnf.back().byte(12);
}

// ---- outgoing calls ----------------------------------------------------------------------------------
TEST(SpcCalls, OutgoingCallPassesTheRestrictionCheckAndIsSetUp) {
  boot(card_with(""));
  mo({"+4912345"});
  const auto req = prims(CALL_SETUP_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_TRUE(prims(CALL_SETUP_EMERGENCY_REQ).empty());
  // The called number as libosmocore encodes it: {length, 145, BCD}.
  u8 lv[16] = {};
  const int n = gsm48_encode_bcd_number(lv, sizeof lv, 1, "4912345");
  ASSERT_GT(n, 0);
  lv[1] = 0x91;
  EXPECT_EQ(called_number(req[0]), std::vector<u8>(lv, lv + n));
  EXPECT_TRUE(to(kMmi, APPI_CALL_MO_SETUP_CNF).empty()) << "nothing before the router's confirm";
  router(CALL_SETUP_CNF, {3, 0, 0});
  const auto cnf = to(kMmi, APPI_CALL_MO_SETUP_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(12), 1u) << "call id";
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_COM_START_REQ), 1u);
  // Proceeding, alerting, connected: the audio opens.
  router(CALL_INFO_IND, {3, 8, 0x40, 0});
  router(CALL_INFO_IND, {3, 8, 0x20, 0});
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_MO_PROCEED_IND), 1u);
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_MO_ALERT_IND), 1u);
  router(CALL_CONNECT_ACTIVE_IND, {3, 0, 0});
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_MO_CONNECT_IND), 1u);
  // The voice session opened and its microphone switched on, speaker left as it is.
  const auto opened = audio_sessions(MOBI_HAU_OPEN_REQ);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(last_audio_update(), (AudioUpdate{opened[0], 1, 3}));
  EXPECT_TRUE(audio_sessions(MOBI_HAU_CLOSE_REQ).empty());
}

TEST(SpcCalls, ClosedUserGroupIndexTakesOneOrTwoBytes) {
  boot(card_with(""));
  struct Case {
    u16 index;
    u8 suppress;
    std::vector<u8> param;
  };
  const Case cases[] = {
      {0x0042, 0, {2, 0, 0x42}},
      {0x0142, 1, {3, 1, 0x01, 0x42}},
      {0xFFFF, 0, {0}},
      {0xFFFF, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    kit_ClearLog();
    mo({"0301234567", kMmi, c.index, c.suppress});
    const auto req = prims(CALL_SETUP_REQ);
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(cug_param(req[0]), c.param);
    router(CALL_SETUP_CNF, {255, 0x43, 34});  // refused: the record goes
    ASSERT_EQ(kit_Count(kMmi, APPI_CALL_MO_SETUP_ERR), 1u);
  }
}

TEST(SpcCalls, SetUpParametersAreBoundedAndARequestThatWouldBeCutIsRefused) {
  // Lists, subaddresses and a 40-digit number at their maxima: 164 of the 165 bytes (a data
  // call, its line parameter empty).
  boot(card_with(""));
  Mo r{"+4912345678901234567890123456789012345678", kMmi, 0x0142, 0};
  r.maxima = true;
  mo(r);
  auto req = prims(CALL_SETUP_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].size(), 164u);
  router(CALL_SETUP_CNF, {255, 0x43, 34});
  // One digit more would be cut from the number: refused, and nothing reaches the router.
  kit_ClearLog();
  r.number = "+49123456789012345678901234567890123456789";
  mo(r);
  EXPECT_TRUE(prims(CALL_SETUP_REQ).empty());
  const auto err = to(kMmi, APPI_CALL_MO_SETUP_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(12), SPC_CAUSE_SELECT);
  EXPECT_EQ(err[0].byte(13), SPC_CAUSE_NOT_ALLOWED);
  // The record went with it: a plain call goes through.
  kit_ClearLog();
  mo({"0301234567"});
  EXPECT_EQ(prims(CALL_SETUP_REQ).size(), 1u);
}

// ---- emergency numbers -----------------------------------------------------------------------------
TEST(SpcCalls, EmergencyCallBeforeTheSimInitialisationEnds) {
  // The SIM waits for its PIN: the emergency numbers are known, the call services are not.
  boot(card_with("", true), true);
  ASSERT_EQ(s_spc_Indicators.v_CallServicesInit, 0u);
  mo({"112"});
  const auto e = prims(CALL_SETUP_EMERGENCY_REQ);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], (std::vector<u8>{0, 0}));
  EXPECT_TRUE(prims(CALL_SETUP_REQ).empty());
  router(CALL_SETUP_CNF, {0, 0, 0});
  const auto cnf = to(kMmi, APPI_CALL_MO_SETUP_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(14), 1u) << "emergency status";
  // Another number waits for the call services.
  mo({"+4912345"});
  const auto err = to(kMmi, APPI_CALL_MO_SETUP_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(13), SPC_CAUSE_BUSY);
}

struct EmergencyCase {
  const char* number;
  t_ProcessName from;
  u16 mcc;
  u8 emergency;
};

u8 check_emergency(const EmergencyCase& c) {
  v_spn_VisitedMcc = c.mcc;
  kit_ClearLog();
  const std::string number = c.number;
  kit_Send(c.from, SPC_PROCESS, APPI_CALL_CHECK_EMERGENCY_REQ, sizeof(t_spc_AppiCheckEmergencyReq), [number](u8* m) {
    auto* q = reinterpret_cast<t_spc_AppiCheckEmergencyReq*>(m);
    std::memcpy(q->s_CalledNumber.a_PhoneNumber, number.data(), number.size());
  });
  run(50);
  const auto cnf = to(c.from, APPI_CALL_CHECK_EMERGENCY_CNF);
  EXPECT_EQ(cnf.size(), 1u);
  return cnf.empty() ? 0xFF : cnf[0].byte(12 + sizeof(t_upv_PhoneNumber));
}

TEST(SpcCalls, EmergencyNumbersFollowTheCountryAndTheSim) {
  // The card's EF ECC holds "112" and "999": only "999" is added.
  boot(card_with(""));
  const EmergencyCase with_sim[] = {
      {"112", kMmi, SPN_NO_PLMN, 1}, {"911", kMmi, SPN_NO_PLMN, 1}, {"911", kStk, SPN_NO_PLMN, 0},
      {"112", kStk, SPN_NO_PLMN, 1}, {"999", kMmi, 0x32F4, 1},      {"999", kMmi, 0x62F2, 1},
      {"08", kMmi, 0x62F2, 0},       {"1", kMmi, SPN_NO_PLMN, 0},
  };
  for (const EmergencyCase& c : with_sim) {
    SCOPED_TRACE(std::string(c.number) + " from " + std::to_string(c.from) + " in " + std::to_string(c.mcc));
    EXPECT_EQ(check_emergency(c), c.emergency);
  }
  // The toolkit's "911" is an ordinary call: it goes through the restriction check.
  v_spn_VisitedMcc = SPN_NO_PLMN;
  kit_ClearLog();
  mo({"911", kStk});
  EXPECT_TRUE(prims(CALL_SETUP_EMERGENCY_REQ).empty());
  EXPECT_EQ(prims(CALL_SETUP_REQ).size(), 1u);
  router(CALL_SETUP_CNF, {255, 0x43, 34});
  // No usable SIM: the fixed list.
  kit_Send(ACC_PROCESS_ID, SPC_PROCESS, SPV_SEC_SIM_CONFIG_IND, 16, [](u8* m) { m[12] = 0xFC; });
  run(50);
  const EmergencyCase no_sim[] = {
      {"08", kMmi, SPN_NO_PLMN, 1},  {"000", kMmi, SPN_NO_PLMN, 1}, {"110", kMmi, SPN_NO_PLMN, 1},
      {"118", kMmi, 0x02F4, 0},      {"118", kMmi, 0x62F2, 1},      {"999", kMmi, 0x62F2, 1},
      {"0112", kMmi, SPN_NO_PLMN, 0},
  };
  for (const EmergencyCase& c : no_sim) {
    SCOPED_TRACE(std::string(c.number) + " in " + std::to_string(c.mcc));
    EXPECT_EQ(check_emergency(c), c.emergency);
  }
  v_spn_VisitedMcc = SPN_NO_PLMN;
  EXPECT_EQ(spc3_09CheckEmergencyNumber2("0112", 1), 1u);
  EXPECT_EQ(spc3_09CheckEmergencyNumber2("0112", 0), 0u);
}

TEST(SpcCalls, FixedDiallingRefusesANumberNotInTheList) {
  std::string card = card_with("record 3F00/7F10/6F3B 1 46 44 4E FF FF FF FF FF FF FF FF FF FF FF 06 81 10 32 54 76 F8 FF FF FF FF FF FF FF\n");
  const std::string adn = "ef 3F00/7F10/6F3A linear record=28x10 read=chv1 update=chv1 invalidate=chv2 rehabilitate=chv2 name=ADN";
  card.replace(card.find(adn), adn.size(), adn + " invalidated");
  boot(card);
  ASSERT_EQ(upv1_11FdnRestrictedMode(), 1u);
  mo({"5550000"});
  EXPECT_TRUE(prims(CALL_SETUP_REQ).empty());
  const auto err = to(kMmi, APPI_CALL_MO_SETUP_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_NE(err[0].byte(12), 0u) << "the check's cause select";
  kit_ClearLog();
  mo({"012345678"});
  EXPECT_EQ(prims(CALL_SETUP_REQ).size(), 1u);
}

// ---- redial advice -----------------------------------------------------------------------------------
TEST(SpcCalls, RedialAdviceByCauseAndAttempt) {
  struct Case {
    u8 attempt;
    u8 series_max;  // the maximum fixed by the series' first failure
    u8 select;
    u8 cause;
    u8 repeats;
    u8 wait;
    u8 series_after;
  };
  const Case cases[] = {
      {0, 0, 0x43, 17, 10, 5, 10},   {2, 10, 0x43, 17, 10, 60, 10}, {10, 10, 0x43, 17, 0, 0, 10},
      {0, 0, 0x43, 1, 1, 5, 1},      {3, 10, 0x43, 1, 1, 5, 1},     {0, 0, 0x43, 16, 0, 0, 0},
      {0, 0, 0x41, 17, 0, 0, 0},     {12, 10, 0x43, 17, 0, 0, 10},  {4, 10, 0x43, 34, 10, 180, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.attempt) + "/" + std::to_string(c.cause));
    v_spc_CurrentCallAttempt = c.attempt;
    v_spc_MaxRepeatAttempts = c.series_max;
    const u8 repeats = spc3_10GetMaxNumOfRepeatAttempts(c.select, c.cause);
    EXPECT_EQ(repeats, c.repeats);
    EXPECT_EQ(spc3_11GetRepeatAttemptWaitTime(repeats), c.wait);
    EXPECT_EQ(v_spc_MaxRepeatAttempts, c.series_after);
  }
}

TEST(SpcCalls, ReleasedOutgoingCallCarriesTheRedialAdvice) {
  boot(card_with(""));
  mo({"0301234567", kMmi, 0xFFFF, 0, 2});
  router(CALL_SETUP_CNF, {1, 0, 0});
  router(CALL_INFO_IND, {1, 8, 0x40, 0});
  router(CALL_DISCONNECT_IND, {1, 0x43, 17, 0});
  const auto ind = to(kMmi, APPI_CALL_ASYNC_DISCONNECT_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].byte(12), 0x43u);
  EXPECT_EQ(ind[0].byte(13), 17u);
  EXPECT_EQ(ind[0].byte(12 + 2 + 7 + 1), 10u) << "repeats";
  EXPECT_EQ(ind[0].byte(12 + 2 + 7 + 2), 60u) << "seconds";
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_COM_END_REQ), 1u);
}

// ---- incoming calls ---------------------------------------------------------------------------------
// A speech call offered with transaction `ti` by 030 1234567, the channel assigned later.
void offer(u8 ti) {
  router(CALL_SETUP_IND, {ti, 3, 1, 1, 0xA0, 0, 6, 0x81, 0x03, 0x10, 0x32, 0x54, 0xF6, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void answer_offer(t_ProcessName from, bool accept, u8 call_id, u8 cause = 17) {
  if (accept) {
    kit_Send(from, SPC_PROCESS, APPI_CALL_SETUP_RSP, sizeof(t_spc_AppiSetupRsp), [call_id](u8* m) {
      auto* r = reinterpret_cast<t_spc_AppiSetupRsp*>(m);
      r->v_CallId = call_id;
      r->v_CallType = 1;
    });
  } else {
    kit_Send(from, SPC_PROCESS, APPI_CALL_SETUP_RJT, sizeof(t_spc_AppiSetupRjt), [call_id, cause](u8* m) {
      auto* r = reinterpret_cast<t_spc_AppiSetupRjt*>(m);
      r->v_CauseSelect = 0x43;
      r->v_Cause = cause;
      r->v_CallId = call_id;
      r->v_CallType = 1;
    });
  }
  run();
}

TEST(SpcCalls, IncomingCallIsAcceptedOrRejectedByItsTwoSubscribers) {
  struct Case {
    const char* name;
    bool first_accepts;   // the user interface answers first
    bool second_accepts;  // then the AT server
    bool accepted;
    u8 cause;  // of a rejection
  };
  const Case cases[] = {
      {"accept, reject", true, false, true, 0},
      {"reject, accept", false, true, true, 0},
      {"reject, reject: the AT server's cause", false, false, false, 21},
  };
  boot(card_with(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit_ClearLog();
    offer(8);
    const auto ind = to(kMmi, APPI_CALL_SETUP_IND);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(to(kAt, APPI_CALL_SETUP_IND).size(), 1u);
    const u8 id = ind[0].byte(12);
    answer_offer(kMmi, c.first_accepts, id, 17);
    EXPECT_TRUE(prims(CALL_SETUP_RSP).empty()) << "one answer still outstanding";
    answer_offer(kAt, c.second_accepts, id, 21);
    const auto rsp = prims(CALL_SETUP_RSP);
    ASSERT_EQ(rsp.size(), 1u);
    EXPECT_EQ(rsp[0][0], 8u);
    if (c.accepted) {
      EXPECT_EQ(rsp[0][1], 0u);
      EXPECT_EQ(kit_Count(kMmi, APPI_CALL_BC_ACCEPT_IND), 1u);
      // The channel comes later: then the user is alerted.
      EXPECT_TRUE(prims(CALL_ALERT_REQ).empty());
      router(CALL_INFO_IND, {8, 8, 0x80, 0});
      EXPECT_EQ(prims(CALL_ALERT_REQ).size(), 1u);
      EXPECT_EQ(kit_Count(kMmi, APPI_CALL_USER_ALERT_IND), 1u);
      router(CALL_DISCONNECT_IND, {8, 0x43, 16, 0});
    } else {
      EXPECT_EQ(rsp[0][1], 0x43u);
      EXPECT_EQ(rsp[0][2], 17u) << "user busy";
      const auto rej = to(kMmi, APPI_CALL_BC_REJECT_IND);
      ASSERT_EQ(rej.size(), 1u);
      EXPECT_EQ(rej[0].byte(13), c.cause);
    }
    EXPECT_EQ(spc_RecordCount(), 0u);
    EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_COM_END_REQ), 1u);
  }
}

// An offered call accepted by the user interface (the AT server's acceptance would make it
// a data call), alerting.
u8 ringing(u8 ti) {
  offer(ti);
  const u8 id = to(kMmi, APPI_CALL_SETUP_IND).back().byte(12);
  answer_offer(kMmi, true, id);
  answer_offer(kAt, false, id);
  router(CALL_INFO_IND, {ti, 8, 0x80, 0});
  return id;
}

void answer_call(u8 id) {
  kit_Send(kMmi, SPC_PROCESS, APPI_CALL_ANSWER_REQ, sizeof(t_spc_AppiAnswerReq), [id](u8* m) {
    auto* r = reinterpret_cast<t_spc_AppiAnswerReq*>(m);
    r->s_ConnectedSubAdr.v_Type = 0xFF;
    r->v_CallId = id;
  });
  run();
}

void hang_up(u8 id) {
  kit_Send(kMmi, SPC_PROCESS, APPI_CALL_DISCONNECT_REQ, sizeof(t_spc_AppiDisconnectReq), [id](u8* m) {
    reinterpret_cast<t_spc_AppiDisconnectReq*>(m)->v_CallId = id;
  });
  run();
}

TEST(SpcCalls, AnsweredCallIsReleasedFromEitherSide) {
  boot(card_with(""));
  // Released by the user while ringing: cause 17.
  u8 id = ringing(8);
  hang_up(id);
  auto rel = prims(CALL_DISCONNECT_REQ);
  ASSERT_EQ(rel.size(), 1u);
  EXPECT_EQ(rel[0], (std::vector<u8>{8, 0x43, 17}));
  router(CALL_DISCONNECT_CNF, {8, 0x43, 17, 0});
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_DISCONNECT_CNF), 1u);
  EXPECT_EQ(spc_RecordCount(), 0u);
  // Answered, connected, released by the user: cause 16; the last release closes the audio.
  kit_ClearLog();
  id = ringing(9);
  answer_call(id);
  ASSERT_EQ(prims(CALL_CONNECT_RSP).size(), 1u);
  const auto opened = audio_sessions(MOBI_HAU_OPEN_REQ);
  ASSERT_EQ(opened.size(), 1u) << "speech with its channel: the audio opens at the answer";
  router(CALL_CONNECT_ACTIVE_IND, {9, 0, 0});
  const auto cnf = to(kMmi, APPI_CALL_ANSWER_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(12 + id - 1), 0x02u) << "active in the call id list";
  hang_up(id);
  rel = prims(CALL_DISCONNECT_REQ);
  ASSERT_EQ(rel.size(), 1u);
  EXPECT_EQ(rel[0], (std::vector<u8>{9, 0x43, 16}));
  EXPECT_EQ(audio_sessions(MOBI_HAU_CLOSE_REQ), opened);
  router(CALL_DISCONNECT_CNF, {9, 0x43, 16, 0});
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_COM_END_REQ), 1u);
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_COM_END_IND), 1u);
  // Answered and released by the network.
  kit_ClearLog();
  id = ringing(10);
  answer_call(id);
  router(CALL_CONNECT_ACTIVE_IND, {10, 0, 0});
  router(CALL_DISCONNECT_IND, {10, 0x43, 16, 0});
  const auto ind = to(kMmi, APPI_CALL_ASYNC_DISCONNECT_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].byte(13), 16u);
  EXPECT_EQ(audio_sessions(MOBI_HAU_OPEN_REQ).size(), 1u);
  EXPECT_EQ(audio_sessions(MOBI_HAU_CLOSE_REQ), audio_sessions(MOBI_HAU_OPEN_REQ));
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_COM_END_REQ), 1u);
}

// ---- in-call services ------------------------------------------------------------------------------
void request(t_OperationType op, std::function<void(u8*)> fill, u32 size = 64) {
  kit_Send(kMmi, SPC_PROCESS, op, size, std::move(fill));
  run();
}

TEST(SpcCalls, HoldSwapTransferMultipartyAndTonesAsPrimitives) {
  boot(card_with(""));
  const u8 a = connected_mo("0301111111", 0);
  // Hold the first call.
  request(APPI_CALL_HOLD_REQ, [a](u8* m) { m[12] = a; });
  ASSERT_EQ(prims(CALL_HOLD_REQ), (std::vector<std::vector<u8>>{{0}}));
  router(CALL_HOLD_CNF, {0, 0, 0});
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_HOLD_CNF), 1u);
  const auto session = audio_sessions(MOBI_HAU_OPEN_REQ);
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(last_audio_update(), (AudioUpdate{session[0], 0, 0})) << "held: microphone and speaker off";
  // A second call while the first is held.
  kit_ClearLog();
  const u8 b = connected_mo("0302222222", 1);
  ASSERT_NE(a, b);
  // Swap: the active one held, the held one retrieved; one confirm after both answers.
  kit_ClearLog();
  request(APPI_CALL_SWAP_REQ, nullptr);
  EXPECT_EQ(prims(CALL_HOLD_REQ), (std::vector<std::vector<u8>>{{1}}));
  EXPECT_EQ(prims(CALL_RETRIEVE_REQ), (std::vector<std::vector<u8>>{{0}}));
  router(CALL_HOLD_CNF, {1, 0, 0});
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_SWAP_CNF), 0u);
  router(CALL_RETRIEVE_CNF, {0, 0x41, 7});  // counts as success inside a swap
  const auto swap = to(kMmi, APPI_CALL_SWAP_CNF);
  ASSERT_EQ(swap.size(), 1u);
  EXPECT_EQ(swap[0].byte(12 + a - 1), 0x02u);
  EXPECT_EQ(swap[0].byte(12 + b - 1), 0x04u);
  // Tones go to the active call.
  kit_ClearLog();
  request(APPI_CALL_DTMF_REQ, [](u8* m) {
    m[12] = 2;
    m[13] = '5';
  });
  EXPECT_EQ(prims(CALL_DTMF_START_REQ), (std::vector<std::vector<u8>>{{0, '5'}}));
  EXPECT_EQ(prims(CALL_DTMF_STOP_REQ), (std::vector<std::vector<u8>>{{0}}));
  request(APPI_CALL_DTMF_SEND_REQ, [](u8* m) { std::memcpy(m + 12, "12#", 3); }, sizeof(t_spc_AppiDtmfSendReq));
  EXPECT_EQ(prims(CALL_DTMF_SEND_REQ), (std::vector<std::vector<u8>>{{0, 3, '1', '2', '#'}}));
  // Multiparty from the active and the held call: invoked on the active one.
  kit_ClearLog();
  request(APPI_CALL_MPTY_REQ, [](u8* m) { m[13] = 124; });
  EXPECT_EQ(prims(CALL_INFO_REQ), (std::vector<std::vector<u8>>{{0, 32, 0, 2, 0xA1, 124}}));
  router(CALL_INFO_IND, {0, 32, 0, 4, 0xA2, 0, 0, 0});
  const auto mpty = to(kMmi, APPI_CALL_MPTY_CNF);
  ASSERT_EQ(mpty.size(), 1u);
  EXPECT_EQ(mpty[0].byte(12 + a - 1), 0x0Au);
  EXPECT_EQ(mpty[0].byte(12 + b - 1), 0x0Au);
  // Split the second call off: the multiparty is held.
  kit_ClearLog();
  request(APPI_CALL_MPTY_REQ, [b](u8* m) {
    m[12] = b;
    m[13] = 121;
  });
  EXPECT_EQ(prims(CALL_INFO_REQ), (std::vector<std::vector<u8>>{{1, 32, 0, 2, 0xA1, 121}}));
  router(CALL_INFO_IND, {1, 32, 0, 4, 0xA2, 0, 0, 0});
  ASSERT_EQ(kit_Count(kMmi, APPI_CALL_MPTY_CNF), 1u);
  // Transfer needs a held call outside a multiparty: refused now.
  kit_ClearLog();
  request(APPI_CALL_ECT_REQ, nullptr);
  const auto ect_err = to(kMmi, APPI_CALL_ECT_ERR);
  ASSERT_EQ(ect_err.size(), 1u);
  EXPECT_EQ(ect_err[0].byte(13), SPC_CAUSE_NOT_ALLOWED);
}

TEST(SpcCalls, TransferJoinsTheHeldAndTheActiveCall) {
  boot(card_with(""));
  const u8 a = connected_mo("0301111111", 0);
  const auto session = audio_sessions(MOBI_HAU_OPEN_REQ);
  ASSERT_EQ(session.size(), 1u);
  request(APPI_CALL_HOLD_REQ, [a](u8* m) { m[12] = a; });
  router(CALL_HOLD_CNF, {0, 0, 0});
  connected_mo("0302222222", 1);
  EXPECT_EQ(audio_sessions(MOBI_HAU_OPEN_REQ), session) << "the second call shares the session";
  kit_ClearLog();
  request(APPI_CALL_ECT_REQ, nullptr);
  EXPECT_EQ(prims(CALL_INFO_REQ), (std::vector<std::vector<u8>>{{0, 32, 0, 2, 0xA1, 126}}));
  router(CALL_INFO_IND, {0, 32, 0, 4, 0xA2, 0, 0, 0});
  EXPECT_EQ(kit_Count(kMmi, APPI_CALL_ECT_CNF), 1u);
  // The network then releases both.
  router(CALL_DISCONNECT_IND, {0, 0x43, 16, 0});
  router(CALL_DISCONNECT_IND, {1, 0x43, 16, 0});
  EXPECT_EQ(spc_RecordCount(), 0u);
  EXPECT_EQ(audio_sessions(MOBI_HAU_CLOSE_REQ), session) << "the last release closes the one session";
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_COM_END_REQ), 1u);
}

// ---- advice of charge -----------------------------------------------------------------------------------
// Charging information on transaction `ti`: {e1, e2, e3, e4, -, -, e7}, one byte each.
void charging(u8 ti, u8 service, u8 e1, u8 e2, u8 e3, u8 e4) {
  const std::vector<u8> facility = {0xA1, 0, 1, service, 0, 0, 11, 1, e1, 1, e2, 1, e3, 1, e4, 0, 0, 0};
  std::vector<u8> p = {ti, 32, 0, u8(facility.size())};
  p.insert(p.end(), facility.begin(), facility.end());
  router(CALL_INFO_IND, p);
}

u32 acm_on_card() {
  const std::vector<u8> f = sim_card_file("3F00/7F20/6F39");
  return f.size() < 3 ? 0xFFFFFFFF : u32(f[0]) << 16 | u32(f[1]) << 8 | f[2];
}

TEST(SpcCalls, ChargeUnitsCountByIntervalAndRoundUpForTheSim) {
  // e1 = 10 (1 unit), e2 = 100 (10 s: 1084 ticks), e3 = 50 (0.5): half a unit an interval.
  boot(card_with(aoc_card("00 00 00", "00 00 00")));
  ASSERT_EQ(s_spc_Indicators.v_AocAvailableInSim, 1u);
  connected_mo("0301234567", 0);
  kit_ClearLog();
  charging(0, 0x72, 10, 100, 50, 0);
  ASSERT_TRUE(st_RunUntil([] { return kit_Count(kMmi, APPI_CALL_COST_IND) >= 3; }, 40 * VTIME_NS_PER_S));
  const auto cost = to(kMmi, APPI_CALL_COST_IND);
  const u32 expected_cost[] = {500, 1000, 1500};
  const u32 expected_acm[] = {1, 1, 2};
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cost[i].word(12), expected_cost[i]);
    EXPECT_EQ(cost[i].word(16), expected_acm[i]);
  }
  run(100);
  EXPECT_EQ(acm_on_card(), 2u);
}

TEST(SpcCalls, IncrementsWithinTheGuardReachTheSimAtItsExpiry) {
  boot(card_with(aoc_card("00 00 00", "00 00 00")));
  connected_mo("0301234567", 0);
  // Two unit increments of 1.0 unit within 542 ticks.
  charging(0, 0x72, 0, 0, 100, 10);
  EXPECT_EQ(acm_on_card(), 1u) << "the first goes at once";
  charging(0, 0x72, 0, 0, 100, 10);
  EXPECT_EQ(acm_on_card(), 1u) << "the second waits for the guard";
  EXPECT_EQ(v_spc_SimAcm, 2u) << "the local meter counts both";
  kit_Run(u64(SPC_ACM_GUARD_TICKS) * kTickNs);
  run(200);
  EXPECT_EQ(acm_on_card(), 2u);
}

TEST(SpcCalls, ChargedCallIsReleasedAtTheMaximumAnInformedOneIsNot) {
  struct Case {
    u8 service;
    bool released;
  };
  for (const Case& c : {Case{0x72, true}, Case{0x71, false}}) {
    SCOPED_TRACE(c.service);
    boot(card_with(aoc_card("00 00 04", "00 00 05")));
    connected_mo("0301234567", 0);
    kit_ClearLog();
    charging(0, c.service, 0, 0, 100, 10);  // ACM reaches ACMmax
    EXPECT_TRUE(prims(CALL_DISCONNECT_REQ).empty());
    kit_Run(u64(SPC_ACM_GUARD_TICKS) * kTickNs);
    charging(0, c.service, 0, 0, 100, 10);
    const auto rel = prims(CALL_DISCONNECT_REQ);
    if (c.released) {
      ASSERT_EQ(rel.size(), 1u);
      EXPECT_EQ(rel[0], (std::vector<u8>{0, 0x43, 68}));
      router(CALL_DISCONNECT_CNF, {0, 0x43, 68, 0});
      const auto ind = to(kMmi, APPI_CALL_ASYNC_DISCONNECT_IND);
      ASSERT_EQ(ind.size(), 1u);
      EXPECT_EQ(ind[0].byte(12), SPC_CAUSE_SELECT);
      EXPECT_EQ(ind[0].byte(13), SPC_CAUSE_ACM_MAX);
    } else {
      EXPECT_TRUE(rel.empty());
      EXPECT_EQ(acm_on_card(), 6u);
    }
  }
}

// A request that arrives while a meter is being written on the SIM waits for the write's end
// and is served then.
TEST(SpcCalls, ARequestDuringASimWriteIsServedAfterIt) {
  boot(card_with(aoc_card("00 00 07", "00 00 00")));
  kit_ClearLog();
  kit_Send(kMmi, SPC_PROCESS, APPI_CALL_SAVE_REQ, sizeof(t_spc_AppiSaveReq), [](u8* m) {
    auto* r = reinterpret_cast<t_spc_AppiSaveReq*>(m);
    r->v_ElementValue = 9;
    r->v_ElementId = 0;
  });
  kit_Send(kMmi, SPC_PROCESS, APPI_CALL_SERVICES_REQ, 16);
  run();
  EXPECT_EQ(to(kMmi, APPI_CALL_SAVE_CNF).size(), 1u);
  EXPECT_EQ(to(kMmi, APPI_CALL_SERVICES_CNF).size(), 1u) << "deferred, not dropped";
  EXPECT_EQ(acm_on_card(), 9u);
  EXPECT_EQ(spc_state(), a_spc_Idle);
}

TEST(SpcCalls, MetersAreWrittenToTheSimWithinTheirRange) {
  boot(card_with(aoc_card("00 00 07", "00 00 00")));
  struct Case {
    u8 element;
    u32 value;
    t_OperationType answer;
    u32 stored;
    const char* file;
  };
  const Case cases[] = {
      {0, 0x1000000, APPI_CALL_SAVE_CNF, 0xFFFFFF, "3F00/7F20/6F39"},  // beyond 3 bytes: the largest
      {0, 0, APPI_CALL_SAVE_CNF, 0, "3F00/7F20/6F39"},
      {2, 5, APPI_CALL_SAVE_ERR, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    kit_ClearLog();
    request(APPI_CALL_SAVE_REQ, [c](u8* m) {
      auto* r = reinterpret_cast<t_spc_AppiSaveReq*>(m);
      r->v_ElementValue = c.value;
      r->v_ElementId = c.element;
    }, sizeof(t_spc_AppiSaveReq));
    const auto answer = to(kMmi, c.answer);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(spc_state(), a_spc_Idle);
    if (c.file == nullptr) continue;
    EXPECT_EQ(answer[0].word(12), c.stored);
    EXPECT_EQ(acm_on_card(), c.stored);
    EXPECT_EQ(v_spc_SimAcm, c.stored);
  }
}

}  // namespace
