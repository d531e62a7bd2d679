// The SIM-access supervisor on the kernel beside SAP, the SIM card model, the security and
// SIM-parameters supervisors (and the directory supervisor where a test needs its lists);
// the supervisors not built yet (network, call, SMS, cell broadcast, supplementary
// services, packet data) and the toolkit are doubles that answer each start request.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"
#include "factory/tat.h"
#include "init/din_status.h"
#include "platform/machine.h"
#include "sim_testkit.h"
#include "sim/smm.h"
#include "simcard/sim_card.h"
#include "spd/spd.h"
#include "startup/startup.h"
#include "storage/param.h"
#include "supervisor/acc.h"
#include "supervisor/spe.h"
#include "supervisor/spp.h"
#include "supervisor/upv.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

namespace {

t_FsmCtx s_PROCESS_ACC_KIT, s_PROCESS_SPE_KIT, s_PROCESS_SPP_KIT, s_PROCESS_SPD_KIT;
constexpr t_ProcessName kEnv = 9, kMmi = 54, kSpn = 48, kSpc = 49, kSpm = 43, kSpb = 44, kSps = 47, kSpg = 51,
                        kSpd = 46, kStk = 57;
bool g_with_spd = false;

std::vector<std::string> g_trace;
void keep_trace(const char* source, const char* text) {
  g_trace.push_back(std::string(source) + ": " + text);
  // ACC_TEST_TRACE=1 in the environment shows the run's trace (debugging).
  if (std::getenv("ACC_TEST_TRACE") != nullptr) std::fprintf(stderr, "%s: %s\n", source, text);
}

// The doubles' standing answers: every start request that wants one is confirmed, the
// network supervisor starts and confirms a normal registration.
void answer(const t_MsgHeader* m) {
  const t_ProcessName to = t_ProcessName(m->s_Receiver & 0xFF);
  const t_OperationType op = m->v_OperationType;
  const u8* b = reinterpret_cast<const u8*>(m);
  if ((op & 0xFE00) == 0x9600 && (op & 7) == 0 && b[13] == 0xFF) {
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

struct Boot {
  std::string card;
  u8 start_info = 0;
  bool keep_protected = false;
  bool spd = false;
  std::vector<u8> kept_imsi = {};  // written to the parameter store before the start
  std::function<void()> setup = {};  // run before the start (parameter blocks)
};

void boot(const Boot& b) {
  g_with_spd = b.spd;
  StOptions o;
  o.card = b.card;
  o.keep_protected = b.keep_protected;
  o.start_sap = false;
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_ACC_KIT}, ar_acc_FirstState, RTK_PROCESS_FSM, ACC_PROCESS_ID, &s_NAMES_ACC},
              {{.p_FsmPointer = &s_PROCESS_SPE_KIT}, ar_spe_Init, RTK_PROCESS_FSM, SPE_PROCESS, &s_NAMES_SPE},
              {{.p_FsmPointer = &s_PROCESS_SPP_KIT}, a_spp_Init, RTK_PROCESS_FSM, SPP_PROCESS, &s_NAMES_SPP}};
  if (b.spd) {
    o.task14.push_back({{.p_FsmPointer = &s_PROCESS_SPD_KIT}, s_spd_InitProcess, RTK_PROCESS_FSM, SPD_PROCESS, &s_NAMES_SPD});
  }
  o.task14_init = [] {
    s_PROCESS_ACC_KIT = s_PROCESS_SPE_KIT = s_PROCESS_SPP_KIT = s_PROCESS_SPD_KIT = t_FsmCtx{};
    acc1_100InitInstance();
    spe1_100InitInstance();
    spp0_0InitProcess();
    if (g_with_spd) spd0_0InitInstance();
  };
  o.doubles = {kSpn, kSpc, kSpm, kSpb, kSps, kSpg};
  if (!b.spd) o.doubles.push_back(kSpd);
  st_Boot(o);
  g_trace.clear();
  machine_set_trace_sink(keep_trace);
  st_PmgAnswersFromRam();
  g_kit_script = [pmg = g_kit_script](const t_MsgHeader* m) {
    pmg(m);
    answer(m);
  };
  if (!b.kept_imsi.empty()) {
    const std::vector<u8> imsi = b.kept_imsi;
    pmg03_02WriteBlocknameInRam(0x0F56, imsi.data());
    pmg03_02WriteBlocknameInRam(0x0F53, imsi.data() + 1);
  }
  if (b.setup) b.setup();
  sim_card_clear_apdus();
  const u8 info = b.start_info;
  kit_Send(kEnv, ACC_PROCESS_ID, MOBI_ENV_START_IND, 12, [info](u8* m) { m[8] = info; });
  kit_Send(kEnv, SAP_PROCESS, MOBI_SAP_INIT_IND, sizeof(t_MsgHeader));
}

const t_OperationDescriptor* acc_state() { return s_PROCESS_ACC_KIT.p_ActiveState; }

bool run_to(const t_OperationDescriptor* state, u64 max_ns = 20 * VTIME_NS_PER_S) {
  if (st_RunUntil([state] { return acc_state() == state; }, max_ns)) return true;
  // What the doubles heard and what was reported, to see where it stopped.
  for (const KitMessage& m : g_kit_log) {
    std::fprintf(stderr, "  %u -> %u 0x%04X:", unsigned(m.from & 0xFF), unsigned(m.to & 0xFF), unsigned(m.op));
    for (size_t i = 12; i < m.bytes.size() && i < 40; ++i) std::fprintf(stderr, " %02X", m.bytes[i]);
    std::fprintf(stderr, "\n");
  }
  for (u32 d : kit_Defenses()) std::fprintf(stderr, "  report 0x%08X\n", unsigned(d));
  for (const KitReport& r : g_kit_reports) std::fprintf(stderr, "  kernel report 0x%08X\n", unsigned(r.word));
  return false;
}

std::string card_with(const std::string& chv1_enabled) {
  return st_Card("chv1 code=1234 attempts=3/3 unblock=12345678 unblock-attempts=10/10 enabled=" + chv1_enabled + "\n");
}

// The indexes of ACC's status questions and reads, in the order it asked them.
[[maybe_unused]] std::vector<int> asked(const char* what) {
  std::vector<int> out;
  for (const std::string& t : g_trace) {
    const size_t at = t.find(what);
    if (at != std::string::npos) out.push_back(std::stoi(t.substr(at + std::strlen(what))));
  }
  return out;
}

// Each of `expected` appears, first occurrences in this order.
[[maybe_unused]] void expect_in_order(const std::vector<int>& seen, const std::vector<int>& expected) {
  size_t last = 0;
  for (int e : expected) {
    size_t at = 0;
    while (at < seen.size() && seen[at] != e) ++at;
    ASSERT_LT(at, seen.size()) << "file " << e << " never asked";
    EXPECT_GE(at, last) << "file " << e << " out of order";
    last = at;
  }
}

// A user's code request to the security supervisor.
[[maybe_unused]] void user_verify(const std::string& code) {
  kit_Send(kMmi, SPE_PROCESS, APPI_SEC_PIN_VERIFY_REQ, 24, [code](u8* m) {
    m[12] = SPE_CHV1;
    std::memcpy(m + 13, code.data(), code.size());
  });
}

struct Start {
  t_ProcessName to;
  t_OperationType op;
};

[[maybe_unused]] std::vector<std::pair<int, int>> starts_seen() {
  std::vector<std::pair<int, int>> out;
  for (const KitMessage& m : g_kit_log) {
    const bool start = (m.op & 0xFE00) == 0x9600 && (m.op & 7) == 0;
    if (start || m.op == SPV_NET_REGISTRATION_REQ) out.emplace_back(m.to & 0xFF, m.op);
  }
  return out;
}

#ifndef ACC_FACTORY_IMAGE
TEST(AccProcess, PowerOnReadsTheFilesInOrderAndStartsTheSupervisorsInOrder) {
  boot({card_with("no")});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  // The status of each list's files, list by list; the reads of the steps.
  expect_in_order(asked("status of file "), {42, 8, 52, 62, 61, 56, 53, 60, 9, 38, 58, 11, 41, 17, 16, 33});
  EXPECT_EQ(asked("read file "), (std::vector<int>{62, 61, 56, 43, 53, 6}));
  // The supervisors' start requests (and the registration) in the fixed order.
  const std::vector<std::pair<int, int>> expected = {
      {kSpn, 0x9760}, {kSpc, 0x9680}, {kSpn, 0x9768}, {kSpn, 0x9770}, {kSpn, 0x9780}, {kSpn, SPV_NET_REGISTRATION_REQ},
      {kSpc, 0x9688}, {kSpg, 0x9788}, {kSpm, 0x9708}, {kSpm, 0x9700}, {kSpm, 0x9718}, {kSpm, 0x9710},
      {kSps, 0x9738}, {kSpn, 0x9758}, {kSpb, 0x9728}, {kSpb, 0x9730}, {kSpm, 0x9720}, {kStk, 0x9650},
      {kSpd, 0x9640}, {kSpd, 0x9650}, {kSpd, 0x9658}, {kSpd, 0x9660}, {kSpd, 0x9668}, {kSpd, 0x9610},
      {kSpd, 0x9600}, {kSpd, 0x9608}, {kSpd, 0x9620}, {kSpd, 0x9628}, {kSpd, 0x9630}, {kSpd, 0x9618},
      {kSpd, 0x9638}, {kSpd, 0x9648}, {kSpd, 0x9670}};
  std::vector<std::pair<int, int>> want;
  for (const auto& [to, op] : expected) want.emplace_back(to, op);
  EXPECT_EQ(starts_seen(), want);
  // The user interface heard the card, its codes, its table and its type; the phase-3
  // card got its terminal profile before the administrative data were read.
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_SIM_CARD_IN_IND), 1u);
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_PIN_STATUS_IND), 1u);
  ASSERT_EQ(st_Count(kMmi, APPI_ACC_SST_LIST_IND), 1u);
  EXPECT_EQ(st_Received(kMmi, APPI_ACC_SST_LIST_IND)[0].body(12, 5), (std::vector<u8>{0xFF, 0x3F, 0xFF, 0x0F, 0x0C}));
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_SIM_CONFIG_IND), 1u);
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_ERROR_IND), 0u);
  size_t profile = 0, ad = 0;
  const auto& apdus = sim_card_apdus();
  for (size_t i = 0; i < apdus.size(); ++i) {
    if (apdus[i].header[1] == 0x10 && profile == 0) profile = i;
    if (apdus[i].header[1] == 0xA4 && apdus[i].data_in == std::vector<u8>{0x6F, 0xAD} && ad == 0) ad = i;
  }
  EXPECT_NE(profile, 0u) << "a terminal profile";
  EXPECT_LT(profile, ad);
  EXPECT_TRUE(kit_Defenses().empty());
  // The memory manager's files of the directory: their size from its table, not the card.
  for (u8 index : {85, 84}) {
    SCOPED_TRACE(int(index));
    const t_smm_ConversionTable* c = smm1_109GetIndexAddInConvTable(index);
    ASSERT_NE(c, nullptr);
    std::vector<StMessage> infos;
    for (const StMessage& m : st_Received(kSpd, SPV_ACC_LIST_INFO_IND)) {
      if (m.byte(13) == index) infos.push_back(m);
    }
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].body(12, 4), (std::vector<u8>{1, index, c->v_MaxRecordNum, c->v_SimFileLength}));
  }
}

TEST(AccProcess, WithChv1EnabledItWaitsForTheCode) {
  boot({card_with("yes")});
  ASSERT_TRUE(run_to(ar_acc_WaitChv1Verification));
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(acc_state(), ar_acc_WaitChv1Verification);
  EXPECT_TRUE(asked("read file ").empty()) << "nothing read before the code";
  const std::vector<StMessage> status = st_Received(kMmi, APPI_ACC_PIN_STATUS_IND);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].byte(16), SPE_CHV1);
  EXPECT_EQ(status[0].byte(17), SPE_ENABLED);
  // Emergency calls only meanwhile.
  const std::vector<StMessage> reg = st_Received(kSpn, SPV_NET_REGISTRATION_REQ);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].byte(12), ACC_REG_EMERGENCY);
  user_verify("1234");
  ASSERT_TRUE(run_to(ar_acc_Idle));
  EXPECT_EQ(kit_Count(kSpd, 0x9670), 1u);
}

TEST(AccProcess, AfterASoftwareRestartChv1IsVerifiedOnceWithoutTheUser) {
  boot({card_with("yes")});
  ASSERT_TRUE(run_to(ar_acc_WaitChv1Verification));
  user_verify("1234");
  ASSERT_TRUE(run_to(ar_acc_Idle));
  ASSERT_EQ(spe1_Chv1Kept(), 1u);
  // A software restart: the protected area survives, the start information says so.
  boot({card_with("yes"), 0x80, true});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  const std::vector<StMessage> status = st_Received(kMmi, APPI_ACC_PIN_STATUS_IND);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].byte(16), SPE_CHV1 | 0x80) << "verified by the restart";
  EXPECT_EQ(st_Count(kSpn, SPV_NET_REGISTRATION_REQ), 1u) << "no emergency-only phase";
  for (const std::string& t : g_trace) EXPECT_EQ(t.find("1234"), std::string::npos) << t;
  // A power cycle clears the protected area: the user is asked as well.
  boot({card_with("yes"), 0x80, false});
  ASSERT_TRUE(run_to(ar_acc_WaitChv1Verification));
}

// The IMSI's digits as the parameter store keeps them (length block, then the bytes).
std::string kept_imsi_digits() {
  const u8* length = hfd2_30ReadBlockNameInRamImage(0x0F56);
  const u8* bytes = hfd2_30ReadBlockNameInRamImage(0x0F53);
  std::string out;
  for (u8 i = 0; i < length[0]; ++i) {
    const u8 lo = bytes[i] & 0x0F, hi = bytes[i] >> 4;
    if (i != 0 && lo != 0x0F) out += char('0' + lo);
    if (hi != 0x0F) out += char('0' + hi);
  }
  return out;
}

TEST(AccProcess, TheKeptImsiIsLibosmocoresDecodingAndANewOneIsAnnouncedOnce) {
  const std::vector<u8> ef = {0x08, 0x29, 0x80, 0x01, 0x21, 0x43, 0x65, 0x87, 0x09};
  std::string card = card_with("no");
  const std::string from = "data 3F00/7F20/6F07 08 09 10 10 10 32 54 76 98";
  card.replace(card.find(from), from.size(), "data 3F00/7F20/6F07 08 29 80 01 21 43 65 87 09");
  // The parameter store keeps the board card's IMSI from before.
  // The packet-data blocks of the card before: another subscriber's.
  auto spoil = [] {
    const std::vector<u8> other(14, 0x5A);
    pmg03_02WriteBlocknameInRam(0x1605, other.data());
    pmg03_02WriteBlocknameInRam(0x1606, other.data());
  };
  boot({card, 0, false, false, {0x08, 0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98}, spoil});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  auto at_default = [](t_hee_BlockNameId id) {
    u8 image[64];
    pmg03_04GetSectionDefaultValue(0x16, image);
    const t_hee_BlockName* b = pmg_BlockEntry(id);
    return std::memcmp(hfd2_30ReadBlockNameInRamImage(id), image + b->v_BlockOffset, b->v_BlockLength) == 0;
  };
  EXPECT_TRUE(at_default(0x1605) && at_default(0x1606)) << "a new IMSI: the packet-data blocks reset";
  spoil();
  struct osmo_mobile_identity mi {};
  ASSERT_EQ(osmo_mobile_identity_decode(&mi, ef.data() + 1, ef[0], false), 0);
  ASSERT_EQ(mi.type, GSM_MI_TYPE_IMSI);
  EXPECT_EQ(kept_imsi_digits(), std::string(mi.imsi));
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_NEW_SIM_CARD_IN_IND), 1u);
  EXPECT_EQ(st_Count(kSpd, SPV_ACC_NEW_SIM_CARD_IN_IND), 1u);
  // A full refresh reads the IMSI again: the same one is not new.
  kit_ClearLog();
  kit_Send(kStk, ACC_PROCESS_ID, APPI_ACC_REFRESH_REQ, sizeof(t_acc_AppiRefreshReq), [](u8* m) { m[12] = 3; });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kStk, APPI_ACC_REFRESH_CNF) != 0; }));
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_NEW_SIM_CARD_IN_IND), 0u);
  EXPECT_FALSE(at_default(0x1605)) << "the same IMSI keeps them";
  EXPECT_EQ(asked("read file ").back(), 6);
  EXPECT_EQ(acc_state(), ar_acc_Idle);
}

TEST(AccProcess, AFileRefreshReopensOnlyItsListAndPosition) {
  boot({card_with("no")});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  kit_ClearLog();
  g_trace.clear();
  // The call-forwarding flags (index 50) belong to the supplementary-services supervisor.
  kit_Send(kStk, ACC_PROCESS_ID, APPI_ACC_REFRESH_REQ, sizeof(t_acc_AppiRefreshReq), [](u8* m) {
    m[12] = 1;
    m[13] = 1;
    m[14] = 50;
  });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kStk, APPI_ACC_REFRESH_CNF) != 0; }));
  EXPECT_EQ(asked("status of file "), (std::vector<int>{50}));
  EXPECT_TRUE(asked("read file ").empty());
  std::vector<std::pair<int, int>> want = {{kSps, 0x9738}};
  EXPECT_EQ(starts_seen(), want);
  EXPECT_EQ(st_Received(kStk, APPI_ACC_REFRESH_CNF)[0].byte(12), 0u) << "no other file read";
}

TEST(AccProcess, CardRemovalTakesTheCardOutPath) {
  boot({card_with("no")});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  kit_ClearLog();
  sim_card_remove();
  // The next access finds no card.
  kit_Send(kSpc, SAP_PROCESS, MOBI_SAP_BINARY_READ_REQ, sizeof(t_sap_BinaryReadReq), [](u8* m) { m[8] = UPV_IDX_SST; });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kMmi, APPI_ACC_SIM_CARD_OUT_IND) != 0; }, 60 * VTIME_NS_PER_S));
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(acc_state(), ar_acc_Blocked);
  const std::vector<StMessage> cfg = st_Received(kSpc, SPV_SEC_SIM_CONFIG_IND);
  ASSERT_FALSE(cfg.empty());
  EXPECT_EQ(cfg.back().byte(12), ACC_CARD_OUT);
  EXPECT_EQ(v_mat_AutotestStarted, 0u);
}

// A restriction request of the call supervisor (a number to call, or a short message).
void check(u8 type, const std::string& number) {
  kit_Send(kSpc, ACC_PROCESS_ID, SPV_CHECK_RESTRICTION_REQ, sizeof(t_upv_CheckRestrictionReq), [type, number](u8* m) {
    auto* r = reinterpret_cast<t_upv_CheckRestrictionReq*>(m);
    r->v_RestrictionType = type;
    r->v_RestrictionCmd = 0x02;
    if (type == 3) {
      std::memcpy(r->u_RestrictionData.s_SmsRestriction.s_DestAdd.a_PhoneNumber, number.data(), number.size());
      std::memcpy(r->u_RestrictionData.s_SmsRestriction.s_ServCentAdd.a_PhoneNumber, "4477001122", 10);
    } else {
      std::memcpy(r->u_RestrictionData.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf, number.data(),
                  number.size());
    }
  });
}

StMessage restriction_answer() {
  st_RunUntil([] {
    return st_Count(kSpc, SPV_CHECK_RESTRICTION_CNF) + st_Count(kSpc, SPV_CHECK_RESTRICTION_ERR) != 0;
  });
  for (const KitMessage& m : g_kit_log) {
    if ((m.to & 0xFF) == kSpc && (m.op == SPV_CHECK_RESTRICTION_CNF || m.op == SPV_CHECK_RESTRICTION_ERR)) {
      return StMessage{m};
    }
  }
  return StMessage{};
}

TEST(AccProcess, FixedDiallingAllowsOnlyTheListedNumbers) {
  // The ADN list invalidated: fixed dialling is on; the FDN list holds one number.
  std::string card = card_with("no");
  const std::string adn = "ef 3F00/7F10/6F3A linear record=28x10 read=chv1 update=chv1 invalidate=chv2 rehabilitate=chv2 name=ADN";
  card.replace(card.find(adn), adn.size(), adn + " invalidated");
  card += "record 3F00/7F10/6F3B 1 46 44 4E FF FF FF FF FF FF FF FF FF FF FF 06 81 10 32 54 76 F8 FF FF FF FF FF FF FF\n";
  boot({card, 0, false, true});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  ASSERT_EQ(upv1_11FdnRestrictedMode(), 1u);
  struct Case {
    u8 type;
    const char* number;
    t_OperationType answer;
    u8 cause;
  };
  const Case cases[] = {
      {0, "012345678", SPV_CHECK_RESTRICTION_CNF, 0},
      {0, "5550000", SPV_CHECK_RESTRICTION_ERR, 0},  // the directory's cause
      {3, "12P3", SPV_CHECK_RESTRICTION_ERR, ACC_CAUSE_INVALID_CHARACTERS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    kit_ClearLog();
    check(c.type, c.number);
    const StMessage m = restriction_answer();
    ASSERT_EQ(m.op, c.answer);
    if (c.cause != 0) {
      EXPECT_EQ(m.byte(12), ACC_CAUSE_SELECT);
      EXPECT_EQ(m.byte(13), c.cause);
    }
    EXPECT_EQ(acc_state(), ar_acc_Idle);
  }
}

TEST(AccProcess, StackModeSwitchRefusesBadParametersAndASecondSwitch) {
  boot({card_with("no")});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  auto ask = [](u8 mode, u8 reset, u8 restart) {
    kit_ClearLog();
    kit_Send(kMmi, ACC_PROCESS_ID, APPI_ACC_SWITCH_STACK_MODE_REQ, 16, [=](u8* m) {
      m[12] = mode;
      m[13] = reset;
      m[14] = restart;
    });
    kit_Run(300 * VTIME_NS_PER_MS);
  };
  ask(2, 0, 0);
  std::vector<StMessage> err = st_Received(kMmi, APPI_ACC_SWITCH_STACK_MODE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(12), ACC_CAUSE_SELECT);
  EXPECT_EQ(err[0].byte(13), ACC_CAUSE_BAD_PARAMETER);
  ask(0, 0, 1);
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_SWITCH_STACK_MODE_ERR), 0u);
  ask(0, 0, 1);
  err = st_Received(kMmi, APPI_ACC_SWITCH_STACK_MODE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(13), ACC_CAUSE_BUSY_OR_MODE);
}

// The registration asks for packet service when the settings attach automatically with a
// packet class of 1 or 2.
TEST(AccProcess, TheRegistrationModeFollowsThePacketAttachDefault) {
  struct Case {
    bool automatic;
    u8 packet_class;
    u8 mode;
  };
  const Case cases[] = {{true, 1, ACC_REG_PACKET}, {true, 2, ACC_REG_PACKET}, {false, 2, ACC_REG_NORMAL},
                        {true, 0, ACC_REG_NORMAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.automatic << " " << int(c.packet_class));
    boot({card_with("no"), 0, false, false, {}, [c] {
            u8 setup[96], packet[36];
            std::memcpy(setup, hfd2_30ReadBlockNameInRamImage(0x0700), sizeof setup);
            std::memcpy(packet, hfd2_30ReadBlockNameInRamImage(0x1500), sizeof packet);
            setup[23] = u8((setup[23] & 0x1F) | c.packet_class << 5);
            packet[11] = u8(c.automatic ? packet[11] | 0x80 : packet[11] & 0x7F);
            pmg03_02WriteBlocknameInRam(0x0700, setup);
            pmg03_02WriteBlocknameInRam(0x1500, packet);
          }});
    ASSERT_TRUE(run_to(ar_acc_Idle));
    const std::vector<StMessage> reg = st_Received(kSpn, SPV_NET_REGISTRATION_REQ);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].byte(12), c.mode);
  }
}

TEST(AccProcess, TheToolkitsResetReleasesTheCallsAndBringsTheCardUpAgain) {
  boot({card_with("no")});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  kit_ClearLog();
  g_trace.clear();
  kit_Send(kStk, ACC_PROCESS_ID, APPI_ACC_RESET_REQ, 12);
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(acc_state(), ar_acc_SimToolkit);
  ASSERT_EQ(kit_Count(kSpc, SPV_CALL_DISCONNECT_IND), 1u);
  EXPECT_EQ(kit_Count(kSpg, SPV_GCALL_DISCONNECT_IND), 1u);
  EXPECT_TRUE(asked("read file ").empty()) << "nothing before the calls are released";
  kit_Send(kSpc, ACC_PROCESS_ID, SPV_CALL_DISCONNECT_RSP, 12);
  kit_Run(100 * VTIME_NS_PER_MS);
  // Emergency calls only while the card comes up again: the card waits for the network.
  const std::vector<StMessage> dereg = st_Received(kSpn, SPV_NET_DEREGISTRATION_REQ);
  ASSERT_EQ(dereg.size(), 1u);
  EXPECT_EQ(dereg[0].byte(12), ACC_REG_EMERGENCY);
  EXPECT_EQ(st_Count(kStk, APPI_ACC_RESET_CNF), 0u);
  kit_Send(kSpn, ACC_PROCESS_ID, SPV_NET_DEREGISTRATION_CNF, 16);
  ASSERT_TRUE(run_to(ar_acc_Idle));
  EXPECT_EQ(st_Count(kStk, APPI_ACC_RESET_CNF), 1u);
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_SIM_CARD_IN_IND), 1u);
  EXPECT_EQ(asked("read file "), (std::vector<int>{62, 61, 56, 43, 53, 6})) << "the whole initialisation";
  EXPECT_EQ(kit_Count(kSpd, 0x9670), 1u);
}

TEST(AccProcess, ACardRefusingItsTerminalProfileIsResetAndItsPhaseReadAgain) {
  boot({card_with("no")});
  // The phase is read: the card's driver refuses the profile that follows.
  ASSERT_TRUE(st_RunUntil([] {
    bool phase_selected = false;
    for (const auto& a : sim_card_apdus()) {
      if (a.header[1] == 0xA4) phase_selected = a.data_in == std::vector<u8>{0x6F, 0xAE};
      if (a.header[1] == 0xB0 && phase_selected) return true;
    }
    return false;
  }));
  kit_Send(SAP_PROCESS, ACC_PROCESS_ID, MOBI_SAP_TERMINAL_PROFILE_ERR, sizeof(t_sap_MobiErr), [](u8* m) {
    auto* e = reinterpret_cast<t_sap_MobiErr*>(m);
    e->v_IndexId = 0;
    e->v_CauseSelect = 1;
  });
  ASSERT_TRUE(run_to(ar_acc_Idle));
  std::vector<int> reads = asked("read file ");
  EXPECT_EQ(std::count(reads.begin(), reads.end(), 62), 2) << "the phase read again after the reset";
  size_t profiles = 0;
  for (const auto& a : sim_card_apdus()) profiles += a.header[1] == 0x10 ? 1 : 0;
  EXPECT_GE(profiles, 1u) << "the profile sent to the card after its reset";
  EXPECT_EQ(st_Count(kStk, APPI_ACC_RESET_CNF), 0u) << "a profile's reset is no toolkit reset";
  EXPECT_EQ(st_Count(kMmi, APPI_ACC_SIM_CARD_IN_IND), 1u) << "the card did not come in again";
}

TEST(AccProcess, ADynamicIndexIsEnquiredForItsCreatorAndStarted) {
  boot({card_with("no")});
  ASSERT_TRUE(run_to(ar_acc_Idle));
  // A file found at run time: 6F3A under 7F10, created by the directory supervisor.
  a_upv_FilePaths[0] = t_upv_FilePath{1, {1}, UPV_DYN_ENQUIRE | UPV_DYN_START, 40, kSpd};
  a_upv_StatusOfFile[UPV_IDX_FIRST_DYNAMIC].v_FileId = 0x6F3A;
  kit_ClearLog();
  // A file refresh runs the sequence again, the dynamic indexes at its end.
  kit_Send(kStk, ACC_PROCESS_ID, APPI_ACC_REFRESH_REQ, sizeof(t_acc_AppiRefreshReq), [](u8* m) {
    m[12] = 1;
    m[13] = 1;
    m[14] = 50;
  });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kStk, APPI_ACC_REFRESH_CNF) != 0; }));
  std::vector<StMessage> info;
  for (const StMessage& m : st_Received(kSpd, SPV_ACC_LIST_INFO_IND)) info.push_back(m);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].body(12, 4), (std::vector<u8>{1, UPV_IDX_FIRST_DYNAMIC, 10, 28})) << "ten records of 28";
  const std::vector<StMessage> start = st_Received(kSpd, SPV_START_INIT_DYN_IDX_REQ);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].body(12, 2), (std::vector<u8>{40, 0xFF}));
  EXPECT_EQ(acc_state(), ar_acc_Idle);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(AccProcess, ATestCardInAShippedImageStartsNothing) {
  // The card's administrative data begin with the first test-card identity.
  std::string card = card_with("no");
  const std::string ad = "data 3F00/7F20/6FAD 00 00 00";
  card.replace(card.find(ad), ad.size(), "data 3F00/7F20/6FAD 80 00 01");
  g_kit_script = nullptr;
  boot({card});
  const u8 patterns[12] = {0x80, 0x00, 0x01, 0x81, 0x00, 0x01, 0x82, 0x00, 0x01, 0x83, 0x00, 0x01};
  pmg03_02WriteBlocknameInRam(0x0702, patterns);
  ASSERT_TRUE(run_to(ar_acc_Idle));
  EXPECT_EQ(v_mat_AutotestStarted, 0u);
  EXPECT_EQ(mat73_05StartAutotestMode(68, patterns), 51u) << "not recognised in a shipped image";
  const std::vector<StMessage> cfg = st_Received(kMmi, APPI_ACC_SIM_CONFIG_IND);
  ASSERT_EQ(cfg.size(), 1u);
  EXPECT_EQ(cfg[0].byte(12), ACC_CARD_TEST);
}
#else
// Built into a factory image: a test card starts the factory's auto-test and blocks.
TEST(AccProcess, ATestCardInAFactoryImageStartsTheAutoTest) {
  ASSERT_EQ(v_din_FactoryAccessBuild, 1u);
  std::string card = card_with("no");
  const std::string ad = "data 3F00/7F20/6FAD 00 00 00";
  card.replace(card.find(ad), ad.size(), "data 3F00/7F20/6FAD 80 00 01");
  g_kit_script = nullptr;
  const u8 patterns[12] = {0x80, 0x00, 0x01, 0x81, 0x00, 0x01, 0x82, 0x00, 0x01, 0x83, 0x00, 0x01};
  boot({card, 0, false, false, {}, [&patterns] { pmg03_02WriteBlocknameInRam(0x0702, patterns); }});
  ASSERT_TRUE(run_to(ar_acc_Blocked));
  EXPECT_EQ(v_mat_AutotestStarted, 249u);
  const std::vector<StMessage> cfg = st_Received(kMmi, APPI_ACC_SIM_CONFIG_IND);
  ASSERT_EQ(cfg.size(), 1u);
  EXPECT_EQ(cfg[0].byte(12), 249u);
  for (const StMessage& m : st_Received(kSpn, SPV_NET_REGISTRATION_REQ)) {
    EXPECT_EQ(m.byte(12), ACC_REG_EMERGENCY) << "no registration but for emergency calls";
  }
}
#endif

}  // namespace
