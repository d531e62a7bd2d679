// The supplementary-services supervisor on the kernel beside the SIM path: a client (42)
// sends the requests, ACC (37) answers the restriction checks, the call-manager router
// (25, a double) plays the network's side of the facility dialogue, and the user
// interface (54) hears the indications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_requests.h"
#include "sim_testkit.h"
#include "simcard/sim_card.h"
#include "sps/sps.h"
#include "supervisor/appi_ops.h"
#include "supervisor/upv.h"
#include "supervisor/upv_trace.h"

extern t_sps_SsCommand s_sps_MmiCommandSave;

namespace {

t_FsmCtx s_PROCESS_SPS_KIT;
constexpr t_ProcessName kMmi = 54;
constexpr t_ProcessName kCmr = SPS_CMR_PROCESS;

using Bytes = std::vector<u8>;

// What CMR answers to the next facility requests, in order (each: the parameters after
// the kernel header, and the operation).
struct Answer {
  t_OperationType op;
  Bytes params;
};
std::vector<Answer> g_answers;

void start(const std::string& card = "") {
  StOptions o;
  o.card = card;
  o.doubles = {kCmr};
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPS_KIT}, ar_sps_Idle, RTK_PROCESS_FSM, SPS_PROCESS, &s_NAMES_SPS}};
  o.task14_init = [] {
    s_PROCESS_SPS_KIT = t_FsmCtx{};
    sps1_0InitProcess();
  };
  st_Boot(o);
  g_answers.clear();
  // ACC lets every request through; CMR answers each facility request with the next
  // scripted answer.
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType == SPV_CHECK_RESTRICTION_REQ) {
      kit_Post(ST_ACC, SPS_PROCESS, SPV_CHECK_RESTRICTION_CNF, 16);
    } else if (m->v_OperationType == SPS_SS_FACILITY_REQ && !g_answers.empty()) {
      const Answer a = g_answers.front();
      g_answers.erase(g_answers.begin());
      kit_Post(kCmr, SPS_PROCESS, a.op, u32(8 + a.params.size()),
               [a](u8* msg) { std::memcpy(msg + 8, a.params.data(), a.params.size()); });
    }
  };
  kit_ClearLog();
}

// {component, code} and parameters 2.. (each {length, bytes}) up to `count` in all.
Bytes primitive(u8 component, u8 code, std::vector<Bytes> params, u32 count) {
  Bytes b = {component, code};
  for (u32 i = 2; i < count; ++i) {
    const Bytes& p = i - 2 < params.size() ? params[i - 2] : Bytes{};
    b.push_back(u8(p.size()));
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}
Bytes cnf(u8 component, u8 code, std::vector<Bytes> params = {}) { return primitive(component, code, params, 23); }
Bytes ind(u8 component, u8 code, std::vector<Bytes> params = {}) { return primitive(component, code, params, 9); }

Bytes sent_params(const KitMessage& m) { return Bytes(m.bytes.begin() + 8, m.bytes.end()); }

void request(t_OperationType op, const Bytes& body) {
  kit_Send(ST_CLIENT, SPS_PROCESS, op, u32(12 + body.size() + 4), [body](u8* m) {
    std::memset(m + 8, 0, body.size() + 8);
    std::memcpy(m + 12, body.data(), body.size());
  });
}

Bytes activation(u8 code, u8 bs, const char* password) {
  Bytes b = {0, code, bs, 0, 0, 0, 0, 0};
  std::memcpy(b.data() + 3, password, std::strlen(password));
  return b;
}

Bytes registration(u8 code, u8 bs, const char* number) {
  Bytes b(236, 0);
  b[0] = 0;
  b[1] = code;
  b[2] = bs;
  b[3] = 0xFF;  // no timer
  b[4] = 0x81;
  b[5] = 0xFF;
  std::memcpy(b.data() + 6, number, std::strlen(number));
  b[48] = 0xFF;  // no subaddress
  return b;
}

void send_ind(const Bytes& params) {
  kit_Send(kCmr, SPS_PROCESS, SPS_SS_FACILITY_IND, u32(8 + params.size()),
           [params](u8* m) { std::memcpy(m + 8, params.data(), params.size()); });
  kit_Run(20 * VTIME_NS_PER_MS);
}

bool holds(const char* area, u32 size, const char* text) {
  return std::string(area, size).find(text) != std::string::npos;
}

// Neither password in the trace's line buffers nor in its RAM ring.
void no_password_in_the_trace() {
  for (const char* pw : {"1234", "5678"}) {
    EXPECT_FALSE(holds(gv_UpvBuffer.gv_FirstBuffer, sizeof gv_UpvBuffer.gv_FirstBuffer, pw)) << pw;
    EXPECT_FALSE(holds(gv_UpvBuffer.gv_SecondBuffer, sizeof gv_UpvBuffer.gv_SecondBuffer, pw)) << pw;
    if (gv_UpvRamBuf != nullptr) {
      EXPECT_FALSE(holds(gv_UpvRamBuf->gv_RamBuf, sizeof gv_UpvRamBuf->gv_RamBuf, pw)) << pw;
    }
  }
}

bool nothing_secret_kept() {
  const u8* p = reinterpret_cast<const u8*>(&s_sps_MmiCommandSave);
  for (u32 i = 0; i < sizeof s_sps_MmiCommandSave; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

struct CommandCase {
  const char* name;
  t_OperationType op;
  Bytes body;
  Bytes facility;  // the request to CMR
  Bytes answer;    // CMR's confirm
  Bytes confirm;   // the client's confirm from byte 12: SS code, count, then the first feature
};

// Forwarding, barring and interrogation: the facility request on its way out, the
// confirm on its way back.
TEST(SpsProcess, ServiceCommandsAreFacilitySequences) {
  const Bytes absent13(13, 0);
  auto with13 = [&](Bytes b) {
    b.insert(b.end(), absent13.begin(), absent13.end());
    return b;
  };
  const CommandCase cases[] = {
      {"CFU registration for telephony", APPI_SS_REGISTRATION_REQ, registration(0x21, 11, "0123456"),
       with13({0xA1, 0x0A, 1, 0x21, 2, 0x00, 0x10, 5, 0x81, 0x10, 0x32, 0x54, 0xF6, 0, 0}),
       cnf(0xA2, 0x0A, {{}, {0, 0x10}, {0x07}}), {0x21, 1, 100, 1, 0xFF}},
      {"barring activation, its password kept back", APPI_SS_ACTIVATION_REQ, activation(0x92, 0xFF, "1234"),
       with13({0xA1, 0x0C, 1, 0x92, 0, 0, 0, 0}), cnf(0xA2, 0x0C, {{}, {}, {0x05}}), {0x92, 1, 0, 1, 0xFF}},
      {"CLIP interrogation without a status", APPI_SS_INTERROGATION_REQ, {0, 0x11, 0xFF, 0},
       with13({0xA1, 0x0E, 1, 0x11, 0, 0, 0, 0}), cnf(0xA2, 0x0E), {0x11, 1, 0, 1, 0xFF}},
      {"erasure of all forwarding without a status", APPI_SS_ERASURE_REQ, {0, 0x20, 0xFF},
       with13({0xA1, 0x0B, 1, 0x20, 0, 0, 0, 0}), cnf(0xA2, 0x0B), {0x20, 1, 0, 0, 0xFF}},
  };
  start();
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit_ClearLog();
    g_answers = {{SPS_SS_FACILITY_CNF, c.answer}};
    request(c.op, c.body);
    ASSERT_TRUE(st_RunUntil([&] { return st_Count(ST_CLIENT, sps_Confirm(c.op)) != 0; }, VTIME_NS_PER_S));
    const auto out = kit_Received(kCmr, SPS_SS_FACILITY_REQ);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(sent_params(out[0]), c.facility);
    const auto got = st_Received(ST_CLIENT, sps_Confirm(c.op));
    EXPECT_EQ(got[0].body(12, u32(c.confirm.size())), c.confirm);
    EXPECT_TRUE(nothing_secret_kept());
  }
  EXPECT_EQ(kit_Count(kMmi, APPI_SS_FEATURE_SS_IND), 1u) << "the erasure of all forwarding touches the CFU flags";
}

// The password the dialled string carried answers the network's first request; the next
// request of that rank goes to the user, whose answer goes on; nothing is left after.
TEST(SpsProcess, TheKeptPasswordAnswersTheFirstRequestOnly) {
  start();
  request(APPI_SS_ACTIVATION_REQ, activation(0x92, 0xFF, "1234"));
  ASSERT_TRUE(st_RunUntil([] { return kit_Count(kCmr, SPS_SS_FACILITY_REQ) != 0; }, VTIME_NS_PER_S));
  send_ind(ind(0xA1, SPS_GET_PASSWORD, {{}, {}, {}, {}, {}, {}, {0}}));
  auto rsp = kit_Received(kCmr, SPS_SS_FACILITY_RSP);
  ASSERT_EQ(rsp.size(), 1u);
  EXPECT_EQ(sent_params(rsp[0]), (Bytes{0xA2, 0x12, 0, 0, 4, '1', '2', '3', '4'}));
  EXPECT_EQ(kit_Count(kMmi, APPI_SS_GET_PASSWORD_IND), 0u);

  send_ind(ind(0xA1, SPS_GET_PASSWORD, {{}, {}, {}, {}, {}, {}, {0}}));
  const auto asked = kit_Received(kMmi, APPI_SS_GET_PASSWORD_IND);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].byte(12), 0);
  kit_Send(kMmi, SPS_PROCESS, APPI_SS_GET_PASSWORD_RSP, 20, [](u8* m) { std::memcpy(m + 12, "5678", 4); });
  kit_Run(20 * VTIME_NS_PER_MS);
  rsp = kit_Received(kCmr, SPS_SS_FACILITY_RSP);
  ASSERT_EQ(rsp.size(), 2u);
  EXPECT_EQ(sent_params(rsp[1]), (Bytes{0xA2, 0x12, 0, 0, 4, '5', '6', '7', '8'}));

  g_answers = {};
  kit_Send(kCmr, SPS_PROCESS, SPS_SS_FACILITY_CNF, 8 + 23, [](u8* m) {
    m[8] = 0xA2;
    m[9] = 0x0C;
  });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_CLIENT, 0x2F11) != 0; }, VTIME_NS_PER_S));
  EXPECT_TRUE(nothing_secret_kept());
  no_password_in_the_trace();
}

// Guidance 3 (bad password): the error (0x10, 0xA8), SS CLEAR REQ, and the supervisor is
// free for the next request.
TEST(SpsProcess, ABadPasswordEndsTheDialogue) {
  start();
  request(APPI_SS_ACTIVATION_REQ, activation(0x92, 0xFF, "1234"));
  ASSERT_TRUE(st_RunUntil([] { return kit_Count(kCmr, SPS_SS_FACILITY_REQ) != 0; }, VTIME_NS_PER_S));
  send_ind(ind(0xA1, SPS_GET_PASSWORD, {{}, {}, {}, {}, {}, {}, {3}}));
  const auto err = st_Received(ST_CLIENT, 0x2F12);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].body(12, 3), (Bytes{0x10, 0xA8, 1}));
  EXPECT_EQ(kit_Count(kCmr, SPS_SS_CLEAR_REQ), 1u);
  EXPECT_EQ(kit_Count(kCmr, SPS_SS_FACILITY_RSP), 0u) << "the password is not sent again";
  EXPECT_TRUE(nothing_secret_kept());
  g_answers = {{SPS_SS_FACILITY_CNF, cnf(0xA2, 0x0E)}};
  request(APPI_SS_INTERROGATION_REQ, {0, 0x41, 0xFF, 0});
  EXPECT_TRUE(st_RunUntil([] { return st_Count(ST_CLIENT, 0x2F21) != 0; }, VTIME_NS_PER_S));
}

// A USSD request the network refuses as phase 2 goes again once as phase 1 in 8-bit form;
// the second refusal is reported.
TEST(SpsProcess, TheUssdPhase1RetryHappensOnce) {
  start();
  g_answers = {{SPS_SS_FACILITY_CNF, cnf(0x81, 1)}, {SPS_SS_FACILITY_CNF, cnf(0x81, 1)}};
  Bytes body(168, 0);
  body[1] = 0;     // USSD type
  body[2] = 0;     // alphabet: packed GSM
  body[3] = 0x0F;  // coding scheme
  std::memcpy(body.data() + 4, "*100#", 5);
  request(APPI_SS_UNSTRUCTURED_SEND_REQ, body);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_CLIENT, 0x2F32) != 0; }, VTIME_NS_PER_S));
  const auto out = kit_Received(kCmr, SPS_SS_FACILITY_REQ);
  ASSERT_EQ(out.size(), 2u);
  const Bytes first = sent_params(out[0]);
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 9), (Bytes{0xA1, 0x3B, 0, 0, 0, 0, 0, 1, 0x0F}));
  EXPECT_EQ(first[9], 5) << "five septets in five octets";
  const Bytes second = sent_params(out[1]);
  EXPECT_EQ(Bytes(second.begin(), second.begin() + 15),
            (Bytes{0xA1, 0x13, 0, 0, 0, 0, 0, 1, 0x44, 5, '*', '1', '0', '0', '#'}));
  const auto err = st_Received(ST_CLIENT, 0x2F32);
  EXPECT_EQ(err[0].body(12, 3), (Bytes{0x81, 1, 2}));
  EXPECT_EQ(st_Count(ST_CLIENT, 0x2F32), 1u);
}

// The CFU flags file is read at the SIM start and written back only when a forwarding
// confirm changed a flag.
TEST(SpsProcess, TheCfuFileIsWrittenOnlyWhenAFlagChanged) {
  start(st_Card(
      "ef 3F00/7F20/6F13 transparent size=2 read=chv1 update=chv1 name=CFF\n"
      "data 3F00/7F20/6F13 55 55\n"));
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({50});
  a_upv_StatusOfFile[50].v_Activation = UPV_AVAILABLE;  // what ACC's initialisation finds
  kit_ClearLog();
  kit_Send(ST_ACC, SPS_PROCESS, SPV_SS_START_INIT_CFUFLAG_REQ, 16, [](u8* m) {
    m[12] = 30;
    m[13] = 0xFF;
  });
  ASSERT_TRUE(st_RunUntil([] { return kit_Count(kMmi, APPI_SS_SERVICES_IND) != 0; }, VTIME_NS_PER_S));
  EXPECT_EQ(st_Count(ST_ACC, 0x9601), 1u) << "the start confirmed";
  const auto services = st_Received(kMmi, APPI_SS_SERVICES_IND);
  EXPECT_EQ(services[0].byte(12), 7);
  EXPECT_EQ(services[0].byte(13) & 0x0F, 2) << "the file may be updated";

  // All services forwarded: fax, data and line 1 become active.
  const Bytes all_active = cnf(0xA2, 0x0E, {{}, {0, 0x00}, {0x07}});
  g_answers = {{SPS_SS_FACILITY_CNF, all_active}};
  request(APPI_SS_INTERROGATION_REQ, {0, 0x21, 0xFF, 0});
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_CLIENT, 0x2F21) != 0; }, VTIME_NS_PER_S));
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(req_binary_read(50).body(12, 2), (Bytes{0x5A, 0xAA}));
  // The flags the user interface reads, by dialled basic-service code.
  const struct {
    u8 code;
    int flag;  // -1: no flag
  } flags[] = {{11, 0x0A}, {89, 0x05}, {13, 0x0A}, {12, 0x0A}, {100, -1}, {10, -1}};
  for (const auto& f : flags) {
    const u8* flag = sps1_112GetCfuInfoOnSimCard(f.code);
    EXPECT_EQ(flag != nullptr ? int(*flag) : -1, f.flag) << int(f.code);
  }

  // The card changed behind the supervisor's back; the same answer changes no flag, so
  // the file is not written.
  ASSERT_EQ(req_binary_update(50, {0x77, 0x77}).op, MOBI_SAP_BINARY_UPDATE_CNF);
  g_answers = {{SPS_SS_FACILITY_CNF, all_active}};
  request(APPI_SS_INTERROGATION_REQ, {0, 0x21, 0xFF, 0});
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_CLIENT, 0x2F21) == 2; }, VTIME_NS_PER_S));
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(req_binary_read(50).body(12, 2), (Bytes{0x77, 0x77}));
}

}  // namespace
