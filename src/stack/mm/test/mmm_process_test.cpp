// The MM coordinator on the kernel beside SAP, SMM and the SIM card model: RR (3), circuit
// MM (14), GPRS MM (15), the network supervisor (48) and the toolkit (57) are scripted
// doubles. The supervisor's requests are coded with the CAPI library as the supervisor
// codes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mm/guf.h"
#include "mm/mmm.h"
#include "mmm_internal.h"
#include "simcard/sim_card.h"
#include "sim_requests.h"
#include "storage/param.h"

namespace {

t_FsmCtx s_PROCESS_MMM_KIT;
constexpr t_ProcessName kRr = 3, kCmm = 14, kGmm = 15, kSpn = 48;
constexpr t_OperationType kRrActReq = 0x9E08, kRrActCnf = 0x9E09, kRrActInd = 0x9E0B, kRrActRej = 0x9E0D,
                          kRrGetPlmnReq = 0x9E38, kRrGetPlmnCnf = 0x9E39, kRrClassReq = 0x9E68;
const std::vector<u8> kImsi = {0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};  // 001 01 ...
const std::vector<u8> kHome = {0x00, 0xF1, 0x10};                                // 001-01
const std::vector<u8> kOther = {0x00, 0xF1, 0x20};                               // 001-02
const std::vector<u8> kThird = {0x00, 0xF1, 0x30};                               // 001-03

// The cell RR camps on, and what the doubles answer.
struct Cell {
  std::vector<u8> plmn = kHome;
  u16 lac = 0x0102;
  u16 cell = 0x1234;
  u8 nmo = 0xFF;
};
Cell g_cell;
bool g_rr_answers = true;     // RR_ACT_REQ answered with RR_ACT_IND on g_cell
bool g_cmm_accepts = true;    // CMM_UPDATE_PROC_REQ answered with its confirm
u8 g_cmm_cause = 0;           // else the error with this network cause
u8 g_cmm_asks_leave = 0;      // not 0: CMM first asks leave for a procedure of this type
std::vector<u8> g_equivalent;  // the network's equivalent list in CMM's confirm
size_t g_apdus_at_act_req = 0;

// From a double's script (posted at once) or from the test (sent at the next run).
void post_act_ind(t_OperationType op, u8 sequence, bool from_test = false) {
  const Cell c = g_cell;
  (from_test ? kit_Send : kit_Post)(kRr, MMM_PROCESS, op, 44, [c, sequence](u8* m) {
    std::memcpy(m + 24, c.plmn.data(), 3);
    m[27] = u8(c.lac >> 8);
    m[28] = u8(c.lac);
    m[29] = 0x05;
    m[32] = u8(c.cell);
    m[33] = u8(c.cell >> 8);
    m[34] = 1;
    m[35] = 10;
    m[36] = 1;
    m[37] = c.nmo;
    m[38] = m[39] = 1;
    m[40] = sequence;
  });
}

void script(const t_MsgHeader* h) {
  const u8* m = reinterpret_cast<const u8*>(h);
  const t_ProcessName to = t_ProcessName(h->s_Receiver & 0xFF);
  if (to == kRr && h->v_OperationType == kRrActReq) {
    if (g_apdus_at_act_req == 0) g_apdus_at_act_req = sim_card_apdus().size();
    if (g_rr_answers) post_act_ind(kRrActInd, m[66]);
  } else if (to == kGmm && h->v_OperationType == 0x1090) {
    kit_Post(kGmm, MMM_PROCESS, 0x1091, 8);
  } else if (to == kCmm && h->v_OperationType == 0x0E50) {
    kit_Post(kCmm, MMM_PROCESS, 0x0E51, 8);
  } else if (to == kRr && h->v_OperationType == kRrClassReq) {
    kit_Post(kRr, MMM_PROCESS, 0x9E69, 8);
  } else if (to == kCmm && h->v_OperationType == 0x0E90 && g_cmm_asks_leave != 0) {
    const u8 type = g_cmm_asks_leave;
    kit_Post(kCmm, MMM_PROCESS, 0x0E7B, 9, [type](u8* r) { r[8] = type; });
  } else if (to == kCmm && (h->v_OperationType == 0x0E90 || h->v_OperationType == 0x0E7C)) {
    if (g_cmm_accepts) {
      const std::vector<u8> eq = g_equivalent;
      const Cell c = g_cell;
      kit_Post(kCmm, MMM_PROCESS, 0x0E91, 32, [eq, c](u8* r) {
        std::memset(r + 8, 0xFF, 16);
        if (!eq.empty()) {
          std::memcpy(r + 8, eq.data(), eq.size());
          r[23] = u8(eq.size() / 3);
        }
        std::memcpy(r + 24, c.plmn.data(), 3);
        r[27] = u8(c.lac >> 8);
        r[28] = u8(c.lac);
        r[29] = 1;
        r[31] = 1;
      });
    } else {
      const u8 cause = g_cmm_cause;
      kit_Post(kCmm, MMM_PROCESS, 0x0E92, 29, [cause](u8* r) {
        std::memset(r + 8, 0xFF, 16);
        r[24] = 3;
        r[25] = 0x42;
        r[26] = cause;
        r[27] = 0;
        r[28] = 1;
      });
    }
  }
}

// A supervisor request coded as the supervisor codes it.
void spn_request(t_OperationType op, const std::vector<t_guf_EncodeParam>& params) {
  u8 body[256];
  const u16 n = params.empty() ? 0 : guf3_7CapiEncodeParameters(op, params.data(), u8(params.size()), body, sizeof body);
  ASSERT_TRUE(params.empty() || n != 0) << std::hex << op;
  const std::vector<u8> bytes(body, body + n);
  kit_Send(kSpn, MMM_PROCESS, op, u32(8 + n), [bytes](u8* m) {
    if (!bytes.empty()) std::memcpy(m + 8, bytes.data(), bytes.size());
  });
  kit_Run(200 * VTIME_NS_PER_MS);
}

void register_with(u8 service, u8 mode = 0, const std::vector<u8>& plmn = {}) {
  spn_request(CAPI_REG_REGISTRATION_REQ, {{service, nullptr, 0}, {mode, nullptr, 0}, {2, nullptr, 0}, {0, nullptr, 0},
                                          {0, nullptr, 0}, {7, nullptr, 0}, {0, nullptr, 0},
                                          {0, kImsi.data(), u16(kImsi.size())},
                                          {0, plmn.empty() ? nullptr : plmn.data(), u16(plmn.size())}});
  kit_Run(2 * VTIME_NS_PER_S);
}

void power_off() {
  spn_request(CAPI_REG_DEREGISTRATION_REQ, {{2, nullptr, 0}, {1, nullptr, 0}});
  kit_Run(100 * VTIME_NS_PER_MS);
}

void init_task7() {
  s_PROCESS_MMM_KIT = t_FsmCtx{};
  // The process's start: no request yet, no record sent, no refresh under way.
  v_mmm_SpvNotificationType = 0xFF;
  v_mmm_LastSpvRecordValid = 0;
  std::memset(&s_mmm_EquivalentPLMNs, 0, sizeof s_mmm_EquivalentPLMNs);
  v_mma_ChkStkRefreshStart = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MMM_PROCESS, &instance);
}

void start(const std::string& card = "") {
  g_cell = Cell{};
  g_rr_answers = g_cmm_accepts = true;
  g_cmm_cause = 0;
  g_cmm_asks_leave = 0;
  g_equivalent.clear();
  g_apdus_at_act_req = 0;
  StOptions o;
  o.card = st_Card(card);
  o.doubles = {kRr, kCmm, kGmm, kSpn, MMM_SMR_PROCESS};
  o.tasks = {{7, 180, init_task7,
              {{{.p_FsmPointer = &s_PROCESS_MMM_KIT}, s_mmm_Null, RTK_PROCESS_FSM, MMM_PROCESS, &s_NAMES_MMM}}, {}}};
  st_Boot(o);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({25, 26, 27, 28, 29, 38, 39, 54, 55, 57, 58, 59, 60});
  // The parameter manager answers SMM's block reads (EF LOCIGPRS and EF KcGPRS live there).
  st_PmgAnswersFromRam();
  const auto pmg = g_kit_script;
  g_kit_script = [pmg](const t_MsgHeader* m) {
    pmg(m);
    script(m);
  };
  kit_ClearLog();
  kit_ClearDefenses();
  sim_card_clear_apdus();
}

// The files read (SELECT of an EF followed by READ BINARY), in order.
std::vector<u16> files_read() {
  std::vector<u16> out;
  u16 selected = 0;
  for (const SimCardApdu& a : sim_card_apdus()) {
    if (a.header[1] == 0xA4 && a.data_in.size() == 2) selected = u16(a.data_in[0] << 8 | a.data_in[1]);
    if (a.header[1] == 0xB0 && (out.empty() || out.back() != selected)) out.push_back(selected);
  }
  return out;
}

std::vector<u8> act_req_plmn(size_t i) {
  const auto reqs = kit_Received(kRr, kRrActReq);
  if (i >= reqs.size()) return {};
  return {reqs[i].byte(36), reqs[i].byte(37), reqs[i].byte(38)};
}

// The state record of the last registration confirmation or state indication (the
// sequence number left out).
std::vector<u8> last_record(t_OperationType op) {
  const auto got = kit_Received(kSpn, op);
  if (got.empty()) return {};
  const u32 skip = op == CAPI_REG_REGISTRATION_CNF ? 9 : 8;
  return std::vector<u8>(got.back().bytes.begin() + skip, got.back().bytes.end());
}

TEST(MmmProcess, RegistrationReadsTheSimChainStartsRrEarlyAndAnswersWithTheRecord) {
  start();
  register_with(1);
  // The chain's order; RR is asked for a cell as soon as EF LOCI is known.
  const std::vector<u16> read = files_read();
  const std::vector<u16> want = {0x6F74, 0x6F78, 0x6F7E, 0x6F20, 0x6F7B, 0x6F31};
  ASSERT_GE(read.size(), want.size());
  EXPECT_EQ(std::vector<u16>(read.begin(), read.begin() + 6), want);
  ASSERT_EQ(kit_Count(kRr, kRrActReq), 1u);
  u16 before = 0;
  u16 selected = 0;
  for (size_t i = 0; i < g_apdus_at_act_req && i < sim_card_apdus().size(); ++i) {
    const SimCardApdu& a = sim_card_apdus()[i];
    if (a.header[1] == 0xA4 && a.data_in.size() == 2) selected = u16(a.data_in[0] << 8 | a.data_in[1]);
    if (a.header[1] == 0xB0) before = selected;
  }
  EXPECT_EQ(before, 0x6F7E) << "RR started right after EF LOCI";
  EXPECT_EQ(act_req_plmn(0), kHome) << "LOCI's LAI (the home PLMN)";
  EXPECT_EQ(kit_Count(kSpn, CAPI_REG_START_REGISTRATION_IND), 1u);
  EXPECT_EQ(kit_Count(kCmm, 0x0E68), 1u);
  EXPECT_EQ(kit_Count(kGmm, 0x10A8), 1u);
  // Circuit only: a forced location updating, then the confirmation with the record.
  const auto upd = kit_Received(kCmm, 0x0E90);
  ASSERT_EQ(upd.size(), 1u);
  EXPECT_EQ(upd[0].byte(16), 1) << "forced";
  const auto cnf = kit_Received(kSpn, CAPI_REG_REGISTRATION_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(8), 7) << "the supervisor's sequence number";
  EXPECT_EQ(last_record(CAPI_REG_REGISTRATION_CNF),
            (std::vector<u8>{2, 0, 0, 7, 0, 0, 0, 0x12, 0x34, 0, 3, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x05, 0}));
  EXPECT_STREQ(mmm89_02GetMMMState(), "Clcc");
  // The same report again changes nothing the supervisor sees.
  post_act_ind(kRrActInd, kit_Received(kRr, kRrActReq).back().byte(66), true);
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_Count(kSpn, CAPI_REG_STATE_IND), 0u);
  EXPECT_TRUE(kit_Defenses().empty());
}

// CMM asks leave for the location updating MMM asked for: granted, and the update's result
// ends the registration; any MM connection is refused meanwhile.
TEST(MmmProcess, TheUpdateAskedForIsAllowedWhileItsAnswerIsAwaited) {
  struct Case {
    u8 type;
    t_OperationType answer;
    size_t confirms;
  };
  const Case cases[] = {{0x20, 0x0E7C, 1}, {0x81, 0x0E7D, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "procedure type 0x" << std::hex << int(c.type));
    start();
    g_cmm_asks_leave = c.type;
    register_with(1);
    const auto answers = kit_Received(kCmm, c.answer);
    ASSERT_EQ(answers.size(), 1u);
    if (c.answer == 0x0E7D) {
      EXPECT_EQ(answers[0].byte(8), 2) << "refused with 2";
    }
    EXPECT_EQ(kit_Count(kSpn, CAPI_REG_REGISTRATION_CNF), c.confirms);
    if (c.confirms != 0) {
      EXPECT_STREQ(mmm89_02GetMMMState(), "Clcc");
    }
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

TEST(MmmProcess, ARequestWithoutItsTrailingParametersIsTaken) {
  // As the supervisor sends an automatic registration: seven values and an absent IMSI,
  // no PLMN parameter at all.
  start();
  g_rr_answers = false;
  kit_Send(kSpn, MMM_PROCESS, CAPI_REG_REGISTRATION_REQ, 16, [](u8* m) {
    const u8 p[8] = {1, 0, 2, 0, 0, 1, 0, 0};
    std::memcpy(m + 8, p, sizeof p);
  });
  kit_Run(2 * VTIME_NS_PER_S);
  EXPECT_EQ(kit_LastStop(), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_Count(kRr, kRrActReq), 1u);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(MmmProcess, FirstRegistrationDecidesByServiceAndNetworkMode) {
  struct Case {
    u8 service, nmo;
    t_ProcessName to;
    t_OperationType op;
    u8 offset, value;  // a byte of the request: the type or the force flag
  };
  const Case cases[] = {
      {1, 0, kCmm, 0x0E90, 16, 1},   // circuit only: forced location updating, whatever the mode
      {3, 0, kGmm, 0x10F8, 16, 0x20},  // packet only: attach
      {4, 0, kGmm, 0x10F8, 16, 0x21},  // mode I: combined attach
      {5, 0, kGmm, 0x10F8, 16, 0x21},
      {4, 1, kCmm, 0x0E90, 16, 1},   // mode II: circuit first, packet pending
      {5, 2, kRr, kRrClassReq, 8, 2},  // mode III packet preferred: RR to packet only
      {4, 2, kRr, kRrClassReq, 8, 1},  // mode III circuit preferred: RR to circuit only
      {4, 0xFF, kCmm, 0x0E90, 16, 1},  // no packet service: circuit
  };
  start();
  g_cmm_accepts = false;  // the decision is what counts
  g_cmm_cause = 17;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "service " << int(c.service) << " mode " << int(c.nmo));
    g_cell.nmo = c.nmo;
    kit_ClearLog();
    register_with(c.service);
    const auto got = kit_Received(c.to, c.op);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].byte(c.offset), c.value);
    if (c.service == 4 && c.nmo == 1) {
      // The packet registration was pending: it follows the circuit result.
      const auto gmm = kit_Received(kGmm, 0x10F8);
      ASSERT_EQ(gmm.size(), 1u);
      EXPECT_EQ(gmm[0].byte(16), 0x20);
    }
    if (c.service == 3) {
      // An operation no row of the packet-working state expects: one report, no change.
      kit_ClearDefenses();
      kit_Send(kCmm, MMM_PROCESS, 0x0E99, 8);
      kit_Run(100 * VTIME_NS_PER_MS);
      EXPECT_EQ(kit_Defenses(), (std::vector<u32>{0xDD800000u + (19u << 16) + 0x0E99}));
      EXPECT_STREQ(mmm89_02GetMMMState(), "Ncpw");
    }
    power_off();
    EXPECT_STREQ(mmm89_02GetMMMState(), "Null");
  }
}

TEST(MmmProcess, OutOfRangeSimValuesAreReplaced) {
  struct Case {
    const char* what;
    const char* card;
    u8 period;                  // what circuit MM is given
    std::vector<u8> requested;  // the PLMN asked of RR
    std::vector<u8> stored;     // the last stored LAI circuit MM is given
  };
  const Case cases[] = {
      {"period above 80, LAI not updated", "data 3F00/7F20/6F31 51\ndata 3F00/7F20/6F7E FF FF FF FF 00 F1 20 00 07 00 01\n",
       10, kHome, {0x00, 0xF1, 0x20, 0x00, 0x07}},
      {"no PLMN in the stored LAI", "data 3F00/7F20/6F31 50\ndata 3F00/7F20/6F7E FF FF FF FF FF FF FF 00 07 00 00\n",
       80, kHome, {0x00, 0xF1, 0x10, 0xFF, 0xFE}},
      {"an updated LAI elsewhere", "data 3F00/7F20/6F7E FF FF FF FF 00 F1 20 00 07 00 00\n", 10, kOther,
       {0x00, 0xF1, 0x20, 0x00, 0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.card);
    g_rr_answers = false;
    register_with(1);
    EXPECT_EQ(act_req_plmn(0), c.requested);
    const auto init = kit_Received(kCmm, 0x0E68);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(StMessage{init[0]}.body(59, 5), c.stored);
    EXPECT_EQ(init[0].byte(69), c.period);
  }
}

TEST(MmmProcess, AutomaticSelectionTakesTheHplmnThenTheSelectorOrder) {
  // LOCI deleted: the first request is for the HPLMN; the selector lists 001-03 then 001-02.
  start("data 3F00/7F20/6F7E FF FF FF FF FF FF FF FF FE 00 01\n"
        "data 3F00/7F20/6F30 00 F1 30 00 F1 20 FF FF FF\n");
  g_rr_answers = false;
  register_with(1);
  EXPECT_EQ(act_req_plmn(0), kHome);
  // RR found 001-02 and 001-03 (in that order), not the HPLMN.
  auto rej = [](std::vector<std::vector<u8>> plmns) {
    const u8 seq = kit_Received(kRr, kRrActReq).back().byte(66);
    kit_Send(kRr, MMM_PROCESS, kRrActRej, 60, [plmns, seq](u8* m) {
      for (size_t i = 0; i < plmns.size(); ++i) {
        std::memcpy(m + 8 + 4 * i, plmns[i].data(), 3);
        m[8 + 4 * i + 3] = 1;
      }
      m[59] = seq;
    });
    kit_Run(200 * VTIME_NS_PER_MS);
  };
  rej({kOther, kThird});
  EXPECT_EQ(act_req_plmn(1), kThird) << "the selector's first";
  rej({kOther});
  EXPECT_EQ(act_req_plmn(2), kOther);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(MmmProcess, ManualSelectionListsThePlmnsAndTheUserReturnsToTheLastPlmn) {
  start();
  register_with(1);
  ASSERT_EQ(kit_Count(kSpn, CAPI_REG_REGISTRATION_CNF), 1u);
  kit_ClearLog();
  spn_request(0x1010, {});  // the list: no parameters, taken without decoding
  ASSERT_EQ(kit_Count(kRr, kRrGetPlmnReq), 1u);
  kit_Send(kRr, MMM_PROCESS, kRrGetPlmnCnf, 92, [](u8* m) {
    std::memcpy(m + 8, kHome.data(), 3);
    m[11] = 1;
    std::memcpy(m + 16, kOther.data(), 3);
    m[19] = 1;
  });
  kit_Run(200 * VTIME_NS_PER_MS);
  const auto list = kit_Received(kSpn, CAPI_REG_AVAIL_PLMN_CNF);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(StMessage{list[0]}.body(8, 11), (std::vector<u8>{0, 0, 8, 1, 0x00, 0xF1, 0x10, 1, 0x00, 0xF1, 0x20}));
  // The user picks 001-02, then gives up: back to the last PLMN, no restart.
  g_rr_answers = false;
  spn_request(CAPI_REG_SET_PLMN_MODE_REQ, {{1, nullptr, 0}, {0, kOther.data(), 3}});
  EXPECT_EQ(act_req_plmn(0), kOther);
  EXPECT_STREQ(mmm89_03GetAutoManualMode(), "M");
  spn_request(CAPI_REG_RETURN_LAST_PLMN_REQ, {});
  EXPECT_EQ(act_req_plmn(1), kHome);
  EXPECT_STREQ(mmm89_03GetAutoManualMode(), "A");
  EXPECT_EQ(kit_LastStop(), MACHINE_STOP_TIME);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(MmmProcess, ARejectedPlmnIsWrittenToTheForbiddenListOnTheSim) {
  start();
  g_cell.plmn = kOther;
  g_cmm_accepts = false;
  g_cmm_cause = 11;
  g_rr_answers = true;
  // Registered (LOCI) on 001-02: RR camps there and the network rejects it.
  spn_request(CAPI_REG_REGISTRATION_REQ, {{1, nullptr, 0}, {1, nullptr, 0}, {2, nullptr, 0}, {0, nullptr, 0},
                                          {0, nullptr, 0}, {1, nullptr, 0}, {0, nullptr, 0},
                                          {0, kImsi.data(), u16(kImsi.size())}, {0, kOther.data(), 3}});
  kit_Run(2 * VTIME_NS_PER_S);
  const std::vector<u8> fplmn = sim_card_file("3F00/7F20/6F7B");
  ASSERT_GE(fplmn.size(), 3u);
  EXPECT_EQ(std::vector<u8>(fplmn.begin(), fplmn.begin() + 3), kOther);
}

TEST(MmmProcess, TheEquivalentListSurvivesARestart) {
  start();
  g_equivalent = {0x00, 0xF1, 0x20, 0x00, 0xF1, 0x30};
  register_with(1);
  const u8* block = hfd2_30ReadBlockNameInRamImage(MMM_PARAM_BLOCK);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<u8>(block + 48 * 4, block + 48 * 4 + 3), kHome);
  EXPECT_EQ(std::vector<u8>(block + 49 * 4, block + 49 * 4 + 3), kOther);
  EXPECT_EQ(std::vector<u8>(block + 50 * 4, block + 50 * 4 + 3), kThird);
  ASSERT_EQ(kit_Count(kRr, 0x9E70), 1u);
  // MMM's memory lost, registration again: the list comes back from the block and RR
  // gets it with the request for the PLMN it came with.
  power_off();
  std::memset(&s_mmm_EquivalentPLMNs, 0, sizeof s_mmm_EquivalentPLMNs);
  kit_ClearLog();
  g_equivalent.clear();
  register_with(1);
  const auto req = kit_Received(kRr, kRrActReq);
  ASSERT_FALSE(req.empty());
  EXPECT_EQ(StMessage{req[0]}.body(40, 6), (std::vector<u8>{0x00, 0xF1, 0x20, 0x00, 0xF1, 0x30}));
  EXPECT_EQ(req[0].byte(55), 2);
}

TEST(MmmProcess, TheHplmnSearchRunsAtTheSimPeriod) {
  // Period 1 (6 minutes); camped on 001-02 in the home country.
  start("data 3F00/7F20/6F31 01\n");
  g_cell.plmn = kOther;
  spn_request(CAPI_REG_REGISTRATION_REQ, {{1, nullptr, 0}, {0, nullptr, 0}, {2, nullptr, 0}, {0, nullptr, 0},
                                          {1, nullptr, 0}, {1, nullptr, 0}, {0, nullptr, 0},
                                          {0, kImsi.data(), u16(kImsi.size())}, {0, nullptr, 0}});
  kit_Run(2 * VTIME_NS_PER_S);
  ASSERT_EQ(kit_Count(kSpn, CAPI_REG_REGISTRATION_CNF), 1u);
  const u64 t0 = vtime_now_ns();
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(kRr, kRrGetPlmnReq) != 0; }, 200 * VTIME_NS_PER_S,
                           VTIME_NS_PER_S));
  const double first = double(vtime_now_ns() - t0) / double(VTIME_NS_PER_S);
  EXPECT_NEAR(first, 127.0 - 2.0, 8.0) << "the first search after switch-on: 13,720 ticks";
  // Nothing better found: the next search one period later.
  kit_Send(kRr, MMM_PROCESS, kRrGetPlmnCnf, 92, [](u8* m) {
    std::memcpy(m + 8, kOther.data(), 3);
    m[11] = 1;
  });
  const u64 t1 = vtime_now_ns();
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(kRr, kRrGetPlmnReq) == 2; }, 500 * VTIME_NS_PER_S,
                           VTIME_NS_PER_S));
  EXPECT_NEAR(double(vtime_now_ns() - t1) / double(VTIME_NS_PER_S), 367.0, 8.0) << "6 minutes and 760 ticks";
}

TEST(MmmProcess, AWriteTheCardRefusesReachesTheSupervisor) {
  // EF FPLMN too short for the four entries: the card answers a wrong length.
  start("ef 3F00/7F20/6F7B transparent size=3 read=chv1 update=chv1 name=FPLMN\n");
  g_cell.plmn = kOther;
  g_cmm_accepts = false;
  g_cmm_cause = 11;
  register_with(1);
  const auto err = kit_Received(kSpn, CAPI_REG_SIM_ERROR_IND);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(8), MMM_EF_FPLMN);
}

TEST(MmmProcess, AToolkitSessionThatNeverRefreshesStillGetsTheLocationWritten) {
  start();
  register_with(1);
  const std::vector<u8> loci = {0x11, 0x22, 0x33, 0x44, 0x00, 0xF1, 0x20, 0x01, 0x02, 0x00, 0x00};
  // The toolkit's menu text sets the flag; circuit MM writes EF LOCI through the service.
  kit_Call(57, [] { mma02_SetChkStkRefreshStart(1); });
  kit_Call(kCmm, [loci] { mma01_SimBinaryUpdate(kCmm, MMM_EF_LOCI, u16(loci.size()), loci.data()); });
  kit_Run(2 * VTIME_NS_PER_S);
  EXPECT_NE(sim_card_file("3F00/7F20/6F7E"), loci) << "kept while a refresh may come";
  EXPECT_EQ(mma03_PendingWrites(), 1u);
  kit_Run(30 * VTIME_NS_PER_S);
  EXPECT_EQ(sim_card_file("3F00/7F20/6F7E"), loci) << "written once the wait is over";
  EXPECT_EQ(kit_Count(kCmm, MOBI_SAP_BINARY_UPDATE_CNF), 1u) << "the answer goes to the writer";
  // The flag cleared by the toolkit: the kept write goes at once.
  const std::vector<u8> second = {0x55, 0x22, 0x33, 0x44, 0x00, 0xF1, 0x20, 0x01, 0x03, 0x00, 0x00};
  kit_Call(57, [] { mma02_SetChkStkRefreshStart(1); });
  kit_Call(kCmm, [second] { mma01_SimBinaryUpdate(kCmm, MMM_EF_LOCI, u16(second.size()), second.data()); });
  kit_Call(57, [] { mma02_SetChkStkRefreshStart(0); });
  kit_Run(1 * VTIME_NS_PER_S);
  EXPECT_EQ(sim_card_file("3F00/7F20/6F7E"), second);
  EXPECT_EQ(mma03_PendingWrites(), 0u);
}

// The record over situations, built from MMM's data as the process leaves it.
TEST(MmmStateRecord, FieldsOverSituations) {
  struct Case {
    const char* what;
    u8 service, cs_reason, ps_reason, cs_status, ps_status, cs_select, cs_cause, nmo;
    u32 cell;
    u8 emergency, reason, error, type;
    std::vector<u8> want;  // bytes 0 to 6, 9 and 17
  };
  const Case cases[] = {
      {"no cell, emergency possible", 1, 1, 2, 1, 5, 0, 0, 0xFF, MMM_NO_CELL, 1, 3, 0, 1, {1, 0x41, 0x11, 0x80, 0, 0, 0, 0, 0xFF}},
      {"no cell, nothing at all", 4, 1, 1, 1, 1, 0, 0, 0xFF, MMM_NO_CELL, 0, 3, 0, 1, {0, 0x41, 0x11, 7, 0x41, 0x33, 0, 0, 0xFF}},
      {"registered at home, no packet service", 4, 3, 1, 0, 1, 0, 0, 0xFF, 0x1234, 1, 3, 0, 1, {2, 0, 0, 7, 0x41, 0x33, 0, 0, 0}},
      {"mode III, packet preferred", 5, 1, 3, 1, 0, 0, 0, 2, 0x1234, 1, 3, 0, 1, {0, 0x41, 0x31, 4, 0, 0, 0, 1, 0}},
      {"CS cause 56", 1, 3, 2, 0, 5, 0x42, 56, 0xFF, 0x1234, 1, 3, 0, 1, {1, 0x42, 0x11, 0x80, 0, 0, 0, 0, 0}},
      {"emergency only: PS reads 0x80", 0, 1, 1, 1, 1, 0, 0, 0xFF, 0x1234, 1, 3, 1, 1, {3, 0x41, 0x3D, 0x80, 0, 0, 0, 0, 0}},
      {"registration to follow", 4, 3, 3, 0, 4, 0, 0, 1, 0x1234, 1, 3, 0, 1, {2, 0, 0, 0x10, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mmm01_InitData(0);
    s_mmm_HomePlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};
    s_mmm_SelectedPlmn = s_mmm_HomePlmn;
    std::memcpy(s_mmm_Rai.a_Plmn, kHome.data(), 3);
    std::memcpy(s_mmm_LastStoredLai.a_Plmn, kHome.data(), 3);
    v_mmm_RequestedService = c.service;
    v_mmm_NoCSReason = c.cs_reason;
    v_mmm_NoPSReason = c.ps_reason;
    v_mmm_CmmUpdateStatus = c.cs_status;
    v_mmm_GmmUpdateStatus = c.ps_status;
    v_mmm_RejectCauseSelectCS = c.cs_select;
    v_mmm_RejectCauseCS = c.cs_cause;
    v_mmm_Nmo = c.nmo;
    v_mmm_CellIdentity = c.cell;
    v_mmm_EmergencyCallPossible = c.emergency;
    v_mmm_SpvNotificationType = c.type;
    u8 r[18];
    mmm95_01BuildStateRecord(c.reason, c.error, r);
    EXPECT_EQ((std::vector<u8>{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[9], r[17]}), c.want);
    EXPECT_EQ(r[13], 0x80);
  }
  v_mmm_RequestedService = 4;
  EXPECT_EQ(mmm89_01GetMMInfo(14), 255u);
  EXPECT_EQ(mmm89_01GetMMInfo(11), 4u);
  v_mmm_MSCRelease = 1;
  EXPECT_STREQ(mmm89_06GetNwRelease(1), "R99");
  EXPECT_STREQ(mmm89_06GetNwRelease(3), "Err");
}

}  // namespace
