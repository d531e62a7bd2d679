// The security supervisor on the kernel beside SAP and the SIM card model: the user
// interface (a double, 54) asks for the code operations, the SIM-access supervisor (a
// double, 37) announces the card and asks for the kept CHV1 after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"
#include "platform/machine.h"
#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "startup/startup.h"
#include "supervisor/spe.h"
#include "supervisor/spp.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

namespace {

t_FsmCtx s_PROCESS_SPE_KIT;
t_FsmCtx s_PROCESS_SPP_KIT;
constexpr t_ProcessName kMmi = 54;

std::string card() {
  return st_Card("chv1 code=8642 attempts=3/3 unblock=12345678 unblock-attempts=10/10 enabled=yes\n");
}

std::vector<std::string> g_trace;
void keep_trace(const char* source, const char* text) { g_trace.push_back(std::string(source) + ": " + text); }

void acc_sends(t_OperationType op, std::vector<u8> params) {
  kit_Send(ST_ACC, SPE_PROCESS, op, u32(12 + params.size() + 4), [params](u8* m) {
    if (!params.empty()) std::memcpy(m + 12, params.data(), params.size());
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}

// Boots SAP, SPE and SPP with the card; ACC's double tells SPE the card and its phase and
// starts CHV1 as the power-on does (the service table known as ACC reads it).
void start(bool keep_protected = false, u8 phase = 2) {
  StOptions o;
  o.card = card();
  o.keep_protected = keep_protected;
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPE_KIT}, ar_spe_Init, RTK_PROCESS_FSM, SPE_PROCESS, &s_NAMES_SPE},
              {{.p_FsmPointer = &s_PROCESS_SPP_KIT}, a_spp_Init, RTK_PROCESS_FSM, SPP_PROCESS, &s_NAMES_SPP}};
  o.task14_init = [] {
    s_PROCESS_SPE_KIT = s_PROCESS_SPP_KIT = t_FsmCtx{};
    spe1_100InitInstance();
    spp0_0InitProcess();
  };
  st_Boot(o);
  const std::vector<u8> sst = sim_card_file("3F00/7F20/6F38");
  ASSERT_TRUE(kit_Call(ST_ACC, [sst, phase] {
    v_upv_SimPhase = phase;
    v_upv_SimAccessRights.v_SimAccess = UPV_SIM_BY_STATUS;
    upv1_6SmcSvcSetup(UPV_IDX_SST, sst.data(), u8(sst.size()));
  }));
  acc_sends(SPV_SEC_SIM_CONFIG_IND, {0});
  acc_sends(SPV_SEC_SIM_PHASE_IND, {phase});
  acc_sends(SPV_SEC_START_INIT_CHV1_REQ, {4, 0xFF});
  ASSERT_EQ(st_Count(ST_ACC, 0x9601), 1u) << "the CHV1 start answered";
  kit_ClearLog();
  sim_card_clear_apdus();
}

struct Codes {
  Codes(t_OperationType o, u8 i, std::string x, std::string y = "", std::string z = "")
      : op(o), id(i), a(std::move(x)), b(std::move(y)), c(std::move(z)) {}
  t_OperationType op;
  u8 id;
  std::string a, b, c;  // the code; or the old (or unblocking) code and the new code twice
};

// A request of the user interface; its confirm or error.
StMessage ask(const Codes& r) {
  const size_t from = g_kit_log.size();
  const u32 size = r.op == APPI_SEC_PIN_CHANGE_REQ || r.op == APPI_SEC_PIN_UNBLOCK_REQ ? 40 : 24;
  kit_Send(kMmi, SPE_PROCESS, r.op, size, [r](u8* m) {
    std::memset(m + 12, 0, 28);
    m[12] = r.id;
    std::memcpy(m + 13, r.a.data(), std::min<size_t>(r.a.size(), 9));
    if (size_t n = std::min<size_t>(r.b.size(), 9)) std::memcpy(m + 22, r.b.data(), n);
    if (size_t n = std::min<size_t>(r.c.size(), 9)) std::memcpy(m + 31, r.c.data(), n);
  });
  StMessage found{};
  kit_RunUntil([&] {
    for (size_t i = from; i < g_kit_log.size(); ++i) {
      const KitMessage& m = g_kit_log[i];
      if ((m.to & 0xFF) == kMmi && (m.op == r.op + 1 || m.op == r.op + 2)) {
        found = StMessage{m};
        return true;
      }
    }
    return false;
  });
  return found;
}

size_t code_commands() {
  size_t n = 0;
  for (const SimCardApdu& a : sim_card_apdus()) {
    const u8 ins = a.header[1];
    if (ins == 0x20 || ins == 0x24 || ins == 0x26 || ins == 0x28 || ins == 0x2C) ++n;
  }
  return n;
}

constexpr u8 kCnf = 1, kErr = 2;
struct Step {
  Codes request;
  u8 kind;
  u8 status, tries, unblock_tries;
};

void play(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << "request 0x" << s.request.op << " id " << int(s.request.id) << " "
                                    << s.request.a);
    const StMessage m = ask(s.request);
    ASSERT_EQ(m.op, s.request.op + s.kind);
    const u32 at = s.kind == kCnf ? 12 : 14;  // an error begins with its cause select and cause
    EXPECT_EQ(m.byte(at), s.request.id);
    EXPECT_EQ(m.byte(at + 1), s.status);
    EXPECT_EQ(m.byte(at + 2), s.tries);
    EXPECT_EQ(m.byte(at + 3), s.unblock_tries);
  }
}

TEST(SpeProcess, CodeOperationsKeepTheCardsAttemptCounters) {
  start();
  play({
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "0000"}, kErr, SPE_ENABLED, 2, 10},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "8642P"}, kCnf, SPE_ENABLED, 3, 10},
      {{APPI_SEC_PIN_CHANGE_REQ, SPE_CHV1, "8642", "4321", "4321"}, kCnf, SPE_ENABLED, 3, 10},
      {{APPI_SEC_PIN_DISABLE_REQ, SPE_CHV1, "4321"}, kCnf, SPE_DISABLED, 3, 10},
      {{APPI_SEC_PIN_ENABLE_REQ, SPE_CHV1, "4321"}, kCnf, SPE_ENABLED, 3, 10},
      {{APPI_SEC_PIN_CHANGE_REQ, SPE_CHV2, "0000", "1111", "1111"}, kErr, SPE_ENABLED, 2, 10},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV2, "5678"}, kCnf, SPE_ENABLED, 3, 10},
  });
  EXPECT_TRUE(sim_card_chv_enabled(1));
  ASSERT_EQ(st_Count(ST_ACC, SPV_SEC_PIN1_VERIFY_IND), 1u);
  const auto verified = st_Received(ST_ACC, SPV_SEC_PIN_VERIFY_IND);
  ASSERT_EQ(verified.size(), 1u);
  EXPECT_EQ(verified[0].byte(12), SPE_CHV2);
  EXPECT_EQ(st_Count(ST_ACC, SPV_SEC_PIN1_BLOCKED_IND), 0u);
  const StMessage err = ask({APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "1111"});
  EXPECT_EQ(err.byte(12), SAP_CAUSE_CARD) << "the card's cause select";
}

TEST(SpeProcess, ABlockedChv1NeedsItsUnblockingKey) {
  start();
  play({
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "0000"}, kErr, SPE_ENABLED, 2, 10},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "0000"}, kErr, SPE_ENABLED, 1, 10},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "0000"}, kErr, SPE_BLOCKED, 0, 10},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "8642"}, kErr, SPE_BLOCKED, 0, 10},
      {{APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV1, "00000000", "2468", "2468"}, kErr, SPE_ENABLED, 9, 9},
      {{APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV1, "12345678", "2468", "2468"}, kCnf, SPE_ENABLED, 10, 10},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "2468"}, kCnf, SPE_ENABLED, 3, 10},
  });
  EXPECT_EQ(st_Count(ST_ACC, SPV_SEC_PIN1_BLOCKED_IND), 2u) << "each answer that found CHV1 blocked";
  EXPECT_EQ(st_Count(ST_ACC, SPV_SEC_PIN1_VERIFY_IND), 2u) << "the unblocking and the verification";
  EXPECT_EQ(sim_card_chv_attempts(1), 3u);
}

TEST(SpeProcess, WrongLengthsAndDigitsAreRefusedBeforeTheCardIsAsked) {
  start();
  struct Case {
    Codes request;
    u8 cause;
  };
  const Case cases[] = {
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "123"}, SPE_CAUSE_LENGTH},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "123456789"}, SPE_CAUSE_LENGTH},
      {{APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "12a4"}, SPE_CAUSE_DIGITS},
      {{APPI_SEC_PIN_ENABLE_REQ, SPE_CHV1, "12#4"}, SPE_CAUSE_DIGITS},
      {{APPI_SEC_PIN_CHANGE_REQ, SPE_CHV1, "8642", "5678", "5679"}, SPE_CAUSE_MISMATCH},
      {{APPI_SEC_PIN_CHANGE_REQ, SPE_CHV1, "8642", "56", "56"}, SPE_CAUSE_LENGTH},
      {{APPI_SEC_PIN_CHANGE_REQ, SPE_UNBLOCK_CHV1, "12345678", "11111111", "11111111"}, SPE_CAUSE_KEY_CHANGE},
      {{APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV1, "1234567", "1111", "1111"}, SPE_CAUSE_LENGTH},
      {{APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV1, "12345678", "1111", "2222"}, SPE_CAUSE_MISMATCH},
      {{APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV1, "12345678", "11a1", "11a1"}, SPE_CAUSE_DIGITS},
      {{APPI_SEC_PIN_ENABLE_REQ, SPE_CHV2, "5678"}, SPE_CAUSE_NOT_AVAILABLE},
      {{APPI_SEC_PIN_VERIFY_REQ, 3, "1234"}, SPE_CAUSE_NOT_AVAILABLE},  // a code SPE does not own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.request.op << " " << c.request.a << " " << c.request.b);
    const StMessage m = ask(c.request);
    ASSERT_EQ(m.op, c.request.op + kErr);
    EXPECT_EQ(m.byte(12), SPE_CAUSE_SELECT);
    EXPECT_EQ(m.byte(13), c.cause);
    if (c.cause == SPE_CAUSE_NOT_AVAILABLE) {
      EXPECT_EQ(m.byte(15), 0xFF) << "answered at once, status unknown";
    } else if (c.request.id == SPE_CHV1) {
      EXPECT_EQ(m.byte(16), 3) << "the current attempts";
    }
  }
  EXPECT_EQ(code_commands(), 0u) << "no code reached the card";
  EXPECT_EQ(sim_card_chv_attempts(1), 3u);
  EXPECT_EQ(sim_card_unblock_attempts(1), 10u);
}

// The status of every code and the operations offered, on a card of phase 2 and of phase 1
// (whose CHV2 counts as not available).
TEST(SpeProcess, StatusAndServicesFollowTheCardsPhase) {
  struct Case {
    u8 phase;
    std::vector<u8> status;    // per entry: id, status, attempts, min and max length, key attempts
    std::vector<u8> services;  // verify and change CHV1, verify and change CHV2, enable and disable CHV1
  };
  const Case cases[] = {
      {2, {1, 2, 3, 4, 8, 10, 2, 2, 3, 4, 8, 10, 17, 2, 10, 8, 8, 10, 18, 2, 10, 8, 8, 10}, {2, 2, 2, 2, 2, 2}},
      {1, {1, 2, 3, 4, 8, 10, 2, 1, 0xFF, 4, 8, 0xFF, 17, 2, 10, 8, 8, 10, 18, 1, 0xFF, 8, 8, 0xFF},
       {2, 2, 1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << int(c.phase));
    start(false, c.phase);
    kit_Send(kMmi, SPE_PROCESS, APPI_SEC_PIN_STATUS_REQ, 20, [](u8* m) {
      m[12] = 4;
      const u8 ids[] = {SPE_CHV1, SPE_CHV2, SPE_UNBLOCK_CHV1, SPE_UNBLOCK_CHV2};
      std::memcpy(m + 13, ids, sizeof ids);
    });
    ASSERT_TRUE(st_RunUntil([] { return st_Count(kMmi, APPI_SEC_PIN_STATUS_CNF) != 0; }));
    const StMessage st = st_Received(kMmi, APPI_SEC_PIN_STATUS_CNF)[0];
    EXPECT_EQ(st.byte(12), 4);
    EXPECT_EQ(st.body(16, 24), c.status);
    kit_Send(kMmi, SPE_PROCESS, APPI_SEC_SERVICES_REQ, 16);
    ASSERT_TRUE(st_RunUntil([] { return st_Count(kMmi, APPI_SEC_SERVICES_CNF) != 0; }));
    const StMessage sv = st_Received(kMmi, APPI_SEC_SERVICES_CNF)[0];
    EXPECT_EQ(sv.byte(12), 5) << "the service block";
    EXPECT_EQ(sv.body(13, 6), c.services);
    EXPECT_EQ(code_commands(), 0u);
  }
}

// Reconfiguration answers of ACC's double: the operation and the confirm's code status.
StMessage reconfigure() {
  kit_ClearLog();
  acc_sends(SPV_SEC_RECONFIGURATION_REQ, {});
  st_RunUntil([] {
    return st_Count(ST_ACC, SPV_SEC_RECONFIGURATION_CNF) + st_Count(ST_ACC, SPV_SEC_RECONFIGURATION_ERR) != 0;
  });
  auto cnf = st_Received(ST_ACC, SPV_SEC_RECONFIGURATION_CNF);
  if (!cnf.empty()) return cnf[0];
  auto err = st_Received(ST_ACC, SPV_SEC_RECONFIGURATION_ERR);
  return err.empty() ? StMessage{} : err[0];
}

u8 kept() {
  u8 k = 0;
  kit_Call(ST_ACC, [&k] { k = spe1_Chv1Kept(); });
  return k;
}

TEST(SpeProcess, TheKeptChv1IsPresentedOnceAfterASoftwareRestartOnly) {
  start();
  ASSERT_EQ(ask({APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "8642"}).op, APPI_SEC_PIN_VERIFY_REQ + kCnf);
  EXPECT_EQ(kept(), 1);

  start(/*keep_protected=*/true);  // a software restart
  const StMessage again = reconfigure();
  ASSERT_EQ(again.op, SPV_SEC_RECONFIGURATION_CNF);
  EXPECT_EQ(again.byte(12), SPE_CHV1);
  EXPECT_EQ(again.byte(14), 3) << "attempts intact";
  ASSERT_EQ(code_commands(), 1u) << "one verification, without the user";
  const SimCardApdu& verify = sim_card_apdus()[0];
  EXPECT_EQ(verify.header[1], 0x20);
  EXPECT_EQ(verify.data_in, code("8642"));
  EXPECT_EQ(st_Count(ST_ACC, SPV_SEC_PIN1_VERIFY_IND), 1u);

  start(/*keep_protected=*/false);  // a power cycle: the protected area starts cleared
  const StMessage cold = reconfigure();
  ASSERT_EQ(cold.op, SPV_SEC_RECONFIGURATION_ERR);
  EXPECT_EQ(cold.byte(12), SPE_CAUSE_SELECT);
  EXPECT_EQ(cold.byte(13), SPE_CAUSE_NO_KEPT_CODE);
  EXPECT_EQ(code_commands(), 0u);
}

TEST(SpeProcess, ANormalSwitchOffWipesTheKeptChv1) {
  start();
  ASSERT_EQ(ask({APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "8642"}).op, APPI_SEC_PIN_VERIFY_REQ + kCnf);
  ASSERT_EQ(kept(), 1);
  kit_Send(9, SPP_PROCESS, MOBI_ENV_SWITCHOFF_IND, sizeof(t_env_SwitchOffInd),
           [](u8* m) { reinterpret_cast<t_env_SwitchOffInd*>(m)->v_SwitchOffType = 0; });
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(kept(), 0);
  start(/*keep_protected=*/true);
  EXPECT_EQ(reconfigure().op, SPV_SEC_RECONFIGURATION_ERR);
  EXPECT_EQ(code_commands(), 0u);
}

// The code never shows: not in the trace's text, not in a message record or in the fatal
// path's dump of queued messages (both show a code-carrying message's header alone), not
// in the serial RAM dump (the kept copies' words go out as 0).
TEST(SpeProcess, NoTraceOrDumpShowsACode) {
  g_trace.clear();
  machine_set_trace_sink(keep_trace);
  start();
  ASSERT_EQ(ask({APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, "8642"}).op, APPI_SEC_PIN_VERIFY_REQ + kCnf);
  ASSERT_EQ(ask({APPI_SEC_PIN_CHANGE_REQ, SPE_CHV1, "8642", "7531", "7531"}).op, APPI_SEC_PIN_CHANGE_REQ + kCnf);
  ASSERT_EQ(reconfigure().op, SPV_SEC_RECONFIGURATION_CNF) << "the kept code is the new one";
  machine_set_trace_sink(nullptr);
  ASSERT_FALSE(g_trace.empty());
  for (const std::string& line : g_trace) {
    EXPECT_EQ(line.find("8642"), std::string::npos) << line;
    EXPECT_EQ(line.find("7531"), std::string::npos) << line;
  }
  for (t_OperationType op : {APPI_SEC_PIN_VERIFY_REQ, APPI_SEC_PIN_CHANGE_REQ, APPI_SEC_PIN_UNBLOCK_REQ,
                             APPI_SEC_PIN_ENABLE_REQ, APPI_SEC_PIN_DISABLE_REQ}) {
    t_MsgHeader h{};
    h.v_OperationType = op;
    h.v_Length = 40;
    EXPECT_TRUE(tra_BodyHidden(&h)) << std::hex << op;
  }
  t_MsgHeader status{};
  status.v_OperationType = APPI_SEC_PIN_STATUS_REQ;
  status.v_Length = 20;
  EXPECT_FALSE(tra_BodyHidden(&status));
  const u32 copies = DIN_PROTECTED_ADDR + u32(offsetof(t_din_Protected, a_spe_Chv1Code));
  for (u32 a = copies; a < copies + 27; a += 4) EXPECT_EQ(din_DumpHidesWord(a & ~3u), 1) << std::hex << a;
  EXPECT_EQ(din_DumpHidesWord(copies - 4), 0);
  EXPECT_EQ(din_DumpHidesWord(copies + 28), 0);
}

}  // namespace
