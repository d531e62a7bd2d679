// The network supervisor on the kernel beside SAP and the SIM card model: mobility
// management (16), the environment (9), radio resource management (3) and the packet
// applications (56) are scripted doubles; the SIM-access supervisor (37), the user
// interface (54) and the toolkit (57) are the SIM kit's doubles. Registration primitives
// are parameter lists, as the stack codes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "env/env.h"
#include "sim_requests.h"
#include "storage/param.h"
#include "supervisor/appi_ops.h"
#include "supervisor/spb.h"
#include "supervisor/spn_process.h"
#include "supervisor/upv.h"

namespace {

t_FsmCtx s_PROCESS_SPN_KIT;
constexpr t_ProcessName kMm = SPN_MM_PROCESS;
constexpr t_ProcessName kEnv = 9;
constexpr t_ProcessName kMmi = 54;
constexpr t_ProcessName kAt = 56;
constexpr t_ProcessName kRr = 3;

// The values of a registration primitive.
struct Net {
  u8 cs = 2, ps = 7, cs_sel = 0, cs_cause = 0, ps_sel = 0, ps_cause = 0, band = 1;
  u16 cell = 0x1234;
  u8 presence = 0;
  std::vector<u8> plmn = {0x02, 0xF8, 0x10};  // 208 01
  u16 lac = 0x0101;
  u8 roaming = 0;
};

std::vector<u8> params(const Net& n, bool with_seq, u8 seq) {
  std::vector<u8> p;
  if (with_seq) p.push_back(seq);
  p.insert(p.end(), {n.cs, n.cs_sel, n.cs_cause, n.ps, n.ps_sel, n.ps_cause, n.band, u8(n.cell >> 8), u8(n.cell),
                     n.presence, u8(n.plmn.size())});
  p.insert(p.end(), n.plmn.begin(), n.plmn.end());
  p.insert(p.end(), {u8(n.lac >> 8), u8(n.lac), 0, n.roaming});
  return p;
}

void send_params(t_ProcessName from, t_OperationType op, const std::vector<u8>& p) {
  kit_Send(from, SPN_PROCESS, op, u32(8 + p.size()), [p](u8* m) {
    if (!p.empty()) std::memcpy(m + 8, p.data(), p.size());
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}
void primitive(t_OperationType op, const Net& n, u8 seq = 0) {
  const bool with_seq = op == CAPI_REG_REGISTRATION_CNF || op == CAPI_REG_SWITCH_SERVICE_CNF;
  send_params(kMm, op, params(n, with_seq, seq));
}
// An application message from `from`: the 12-byte header and the body.
void appi(t_ProcessName from, t_OperationType op, const std::vector<u8>& body, u32 size = 0) {
  const u32 n = size != 0 ? size : u32(12 + body.size() + 4);
  kit_Send(from, SPN_PROCESS, op, n, [body](u8* m) {
    if (!body.empty()) std::memcpy(m + 12, body.data(), body.size());
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}
void acc_registration(u8 state, u8 config = 0) { appi(ST_ACC, SPV_NET_REGISTRATION_REQ, {state, config, 2, 0, 0, 0}); }

// The block's first bytes, zeros after them (the store copies the whole block).
void write_block(u16 block, std::vector<u8> bytes) {
  bytes.resize(4096, 0);
  kit_Call(ST_CLIENT, [block, bytes] { hfd2_31SaveBlockNameInRamImage(block, bytes.data()); });
}

std::string card_changes;

t_FsmCtx s_PROCESS_SPB_KIT;
bool with_spb = false;

void start(const std::vector<u8>& imsi = {}) {
  StOptions o;
  o.doubles = {kMm, 3, kAt};
  o.card = st_Card(card_changes);
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPN_KIT}, a_spn_Init, RTK_PROCESS_FSM, SPN_PROCESS, &s_NAMES_SPN}};
  if (with_spb) {
    o.task14.push_back({{.p_FsmPointer = &s_PROCESS_SPB_KIT}, a_spb_InitIdle, RTK_PROCESS_FSM, SPB_PROCESS, &s_NAMES_SPB});
  }
  o.task14_init = [] {
    s_PROCESS_SPN_KIT = t_FsmCtx{};
    spn0_0Init();
    s_PROCESS_SPB_KIT = t_FsmCtx{};
    if (with_spb) spb0_0InitProcess();
  };
  st_Boot(o);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({});
  const StMessage cphs = req_binary_read(UPV_IDX_CPHS_INFO);
  if (cphs.op == MOBI_SAP_BINARY_READ_CNF) upv1_6SmcSvcSetup(UPV_IDX_CPHS_INFO, cphs.bytes.data() + 12, u8(cphs.half(10)));
  for (u8 f : {25, 26, 27, 35, 46, 48, 59}) req_enquire(f);
  if (with_spb) {
    req_enquire(64);
    req_enquire(65);
  }
  if (!imsi.empty()) {
    write_block(UPV_IMSI_BLOCK, imsi);
    write_block(SPN_IMSI_LENGTH_BLOCK, {u8(imsi.size())});
  }
  appi(ST_ACC, SPV_NET_START_INIT_DATA_REQ, {35, 0xFF});
  ASSERT_EQ(st_Count(ST_ACC, 0x9601), 1u);
  kit_ClearLog();
}

std::vector<StMessage> to(t_ProcessName p, t_OperationType op) { return st_Received(p, op); }

// Registered in the home network with access state 2.
void registered() {
  acc_registration(2);
  ASSERT_EQ(st_Count(kMm, CAPI_REG_REGISTRATION_REQ), 1u);
  primitive(CAPI_REG_REGISTRATION_CNF, Net{}, 1);
  kit_ClearLog();
}

TEST(SpnProcess, RegistrationAtAccRequestAnswersEverySkippedNumber) {
  start();
  acc_registration(2);
  const auto req = to(kMm, CAPI_REG_REGISTRATION_REQ);
  ASSERT_EQ(req.size(), 1u);
  // state code, PLMN mode, SIM phase, SIM configuration, start info, sequence number, IMSI changed
  EXPECT_EQ(req[0].body(8, 7), (std::vector<u8>{1, 0, 2, 0, 0, 1, 0}));
  EXPECT_EQ(to(kMmi, APPI_NET_REGISTRATION_START_IND).size(), 0u) << "only states 0 and 1 announce it at once";

  primitive(CAPI_REG_REGISTRATION_CNF, Net{}, 3);  // numbers 1 and 2 skipped
  const auto cnf = to(ST_ACC, SPV_NET_REGISTRATION_CNF);
  ASSERT_EQ(cnf.size(), 3u);
  for (const auto& c : cnf) EXPECT_EQ(c.body(12, 3), (std::vector<u8>{0, 0, 2}));
  const auto ind = to(kMmi, APPI_NET_REGISTRATION_IND);
  ASSERT_EQ(ind.size(), 1u);
  u16 mcc = 0, mnc = 0;
  const u8 plmn[3] = {0x02, 0xF8, 0x10};
  upv3_50GetPlmnElements(3, plmn, &mcc, &mnc);
  EXPECT_EQ(ind[0].half(12), mcc);
  EXPECT_EQ(ind[0].half(14), mnc);
  EXPECT_EQ(ind[0].half(16), 0x1234);
  EXPECT_EQ(ind[0].half(18), 0x0101);
  EXPECT_EQ(ind[0].byte(20), 2);
  EXPECT_EQ(ind[0].byte(77), 1) << "band";
  EXPECT_EQ(spn1_141GetVisitedMcc(), mcc);

  // Local information goes to the toolkit and ACC on a change only.
  struct Step {
    Net net;
    u32 local_info;
  };
  Net same_lac_new_cell;
  same_lac_new_cell.cell = 0x4321;
  const Step steps[] = {{Net{}, 0}, {same_lac_new_cell, 1}, {same_lac_new_cell, 0}};
  u32 before = st_Count(ST_STK, APPI_NET_LOCAL_INFO_IND);
  EXPECT_EQ(before, 1u);
  EXPECT_EQ(st_Count(ST_ACC, SPV_NET_LOCAL_INFO_IND), 1u);
  for (const Step& s : steps) {
    primitive(CAPI_REG_REGISTRATION_STATE_IND, s.net);
    EXPECT_EQ(st_Count(ST_STK, APPI_NET_LOCAL_INFO_IND) - before, s.local_info) << "cell 0x" << std::hex << s.net.cell;
    before = st_Count(ST_STK, APPI_NET_LOCAL_INFO_IND);
  }
}

TEST(SpnProcess, UserSelectionManualAndAutomatic) {
  start();
  registered();
  // Manual selection of 208 20; ACC's registration meanwhile is answered {16, 51}.
  appi(kMmi, APPI_NET_REGISTRATION_REQ, {0x02, 0xF8, 0x02, 0x00, 1});
  const auto set = to(kMm, CAPI_REG_SET_PLMN_MODE_REQ);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].byte(8), 1);
  acc_registration(3);
  const auto busy = to(ST_ACC, SPV_NET_REGISTRATION_CNF);
  ASSERT_EQ(busy.size(), 1u);
  EXPECT_EQ(busy[0].body(12, 3), (std::vector<u8>{16, 51, 2}));
  EXPECT_EQ(st_Count(kMm, CAPI_REG_REGISTRATION_REQ) + st_Count(kMm, CAPI_REG_SIM_REFRESH_REQ), 0u);

  // The forbidden network's cause is passed through.
  Net refused;
  refused.cs = 0;
  refused.cs_sel = 66;
  refused.cs_cause = 11;
  primitive(CAPI_REG_SET_PLMN_MODE_CNF, refused);
  const auto err = to(kMmi, APPI_NET_REGISTRATION_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].body(12, 3), (std::vector<u8>{66, 11, 0}));
  const auto no = to(kMmi, APPI_NET_NO_REGISTRATION_IND);
  ASSERT_GE(no.size(), 1u);
  EXPECT_EQ(no.back().body(12, 3), (std::vector<u8>{66, 11, 0}));

  // Automatic selection: confirmed with the registration record.
  kit_ClearLog();
  appi(kMmi, APPI_NET_REGISTRATION_REQ, {0, 0, 0, 0, 0});
  ASSERT_EQ(to(kMm, CAPI_REG_SET_PLMN_MODE_REQ).size(), 1u);
  EXPECT_EQ(to(kMm, CAPI_REG_SET_PLMN_MODE_REQ)[0].byte(8), 0);
  primitive(CAPI_REG_SET_PLMN_MODE_CNF, Net{});
  const auto ok = to(kMmi, APPI_NET_REGISTRATION_CNF);
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0].byte(20), 2);
}

TEST(SpnProcess, RadioOffAndOnAndRestart) {
  start();
  registered();
  appi(kMmi, APPI_NET_SET_RADIO_MODE_REQ, {1});
  const auto dereg = to(kMm, CAPI_REG_DEREGISTRATION_REQ);
  ASSERT_EQ(dereg.size(), 1u);
  EXPECT_EQ(dereg[0].byte(8), 2) << "state 0's code";
  send_params(kMm, CAPI_REG_DEREGISTRATION_CNF, {});
  ASSERT_EQ(st_Count(kEnv, MOBI_ENV_RADIO_OFF_REQ), 1u);
  EXPECT_EQ(spn1_141GetVisitedMcc(), SPN_NO_PLMN);
  kit_Send(kEnv, SPN_PROCESS, MOBI_ENV_RADIO_OFF_CNF, 8);
  kit_Run(20 * VTIME_NS_PER_MS);
  ASSERT_EQ(to(kMmi, APPI_NET_SET_RADIO_MODE_CNF).size(), 1u);
  EXPECT_EQ(to(kMmi, APPI_NET_SET_RADIO_MODE_CNF)[0].byte(12), 1);

  // Off again: confirmed at once, nothing else.
  appi(kMmi, APPI_NET_SET_RADIO_MODE_REQ, {1});
  EXPECT_EQ(to(kMmi, APPI_NET_SET_RADIO_MODE_CNF).size(), 2u);
  EXPECT_EQ(st_Count(kMm, CAPI_REG_DEREGISTRATION_REQ), 1u);
  // The user's selection is refused while the radio is off.
  appi(kMmi, APPI_NET_REGISTRATION_REQ, {0, 0, 0, 0, 0});
  ASSERT_EQ(to(kMmi, APPI_NET_REGISTRATION_ERR).size(), 1u);
  EXPECT_EQ(to(kMmi, APPI_NET_REGISTRATION_ERR)[0].body(12, 2), (std::vector<u8>{16, 50}));

  // On: the environment first, then the registration with the remembered access state.
  appi(kMmi, APPI_NET_SET_RADIO_MODE_REQ, {0});
  ASSERT_EQ(st_Count(kEnv, MOBI_ENV_RADIO_ON_REQ), 1u);
  EXPECT_EQ(st_Count(kMm, CAPI_REG_REGISTRATION_REQ), 0u) << "not before the radio is on";
  kit_Send(kEnv, SPN_PROCESS, MOBI_ENV_RADIO_ON_CNF, 8);
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto again = to(kMm, CAPI_REG_REGISTRATION_REQ);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].byte(8), 1) << "access state 2's code";

  // Restart: deregistration, then the confirm and the registration.
  kit_ClearLog();
  appi(kMmi, APPI_NET_RESTART_REQ, {0});
  ASSERT_EQ(to(kMm, CAPI_REG_DEREGISTRATION_REQ).size(), 1u);
  send_params(kMm, CAPI_REG_DEREGISTRATION_CNF, {});
  EXPECT_EQ(to(kMmi, APPI_NET_RESTART_CNF).size(), 1u);
  ASSERT_EQ(to(kMm, CAPI_REG_REGISTRATION_REQ).size(), 1u);
  EXPECT_EQ(to(kMm, CAPI_REG_REGISTRATION_REQ)[0].byte(8), 1);
}

// Once a registration has gone to mobility management, ACC's next one is a SIM refresh:
// 0x1050 without a sequence number, whose error answers ACC with the primitive's cause and
// whose confirm tells the user interface nothing; with SIM configuration 128 the refresh
// deregisters first and then registers again with the next sequence number.
TEST(SpnProcess, ALaterRegistrationIsASimRefresh) {
  start();
  registered();
  acc_registration(2);
  EXPECT_EQ(st_Count(kMm, CAPI_REG_REGISTRATION_REQ), 0u);
  auto refresh = to(kMm, CAPI_REG_SIM_REFRESH_REQ);
  ASSERT_EQ(refresh.size(), 1u);
  // state code, PLMN mode, SIM phase, SIM configuration, start info, IMSI changed, IMSI length
  EXPECT_EQ(refresh[0].body(8, 7), (std::vector<u8>{1, 0, 2, 0, 0, 0, 0}));
  send_params(kMm, CAPI_REG_SIM_REFRESH_ERR, {16, 50});
  auto cnf = to(ST_ACC, SPV_NET_REGISTRATION_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].body(12, 3), (std::vector<u8>{16, 50, 2}));

  kit_ClearLog();
  acc_registration(2);
  ASSERT_EQ(to(kMm, CAPI_REG_SIM_REFRESH_REQ).size(), 1u);
  primitive(CAPI_REG_SIM_REFRESH_CNF, Net{});
  EXPECT_EQ(to(kMmi, APPI_NET_REGISTRATION_IND).size(), 0u);
  EXPECT_EQ(to(kMmi, APPI_NET_NO_REGISTRATION_IND).size(), 0u);

  // During a refresh ACC flags its request (the flag clears the registration under way).
  kit_ClearLog();
  appi(ST_ACC, SPV_NET_REGISTRATION_REQ, {2, 128, 2, 0, 0, 1});
  const auto dereg = to(kMm, CAPI_REG_DEREGISTRATION_REQ);
  ASSERT_EQ(dereg.size(), 1u);
  EXPECT_EQ(dereg[0].body(8, 2), (std::vector<u8>{2, 1})) << "state 0's code, a SIM present";
  EXPECT_EQ(st_Count(kMm, CAPI_REG_SIM_REFRESH_REQ), 0u);
  send_params(kMm, CAPI_REG_DEREGISTRATION_CNF, {});
  const auto again = to(kMm, CAPI_REG_REGISTRATION_REQ);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].body(8, 7), (std::vector<u8>{1, 0, 2, 128, 0, 2, 0})) << "the next sequence number";
  EXPECT_EQ(to(kMmi, APPI_NET_RESTART_CNF).size(), 0u) << "no restart was asked";
}

TEST(SpnProcess, SevenClassRequestsEachAnsweredToItsOwnRequester) {
  start();
  registered();
  const t_ProcessName requesters[] = {kMmi, kAt, ST_STK, ST_CLIENT, 49, kMmi, kAt};
  for (t_ProcessName r : requesters) appi(r, APPI_NET_GPRS_SWITCH_CLASS_REQ, {1, 0});
  const auto sent = to(kMm, CAPI_REG_SWITCH_SERVICE_REQ);
  ASSERT_EQ(sent.size(), 6u);
  for (u8 i = 0; i < 6; ++i) EXPECT_EQ(sent[i].body(8, 2), (std::vector<u8>{4, u8(i + 1)})) << i;
  const auto refused = to(kAt, APPI_NET_GPRS_SWITCH_CLASS_ERR);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].body(12, 2), (std::vector<u8>{16, 52}));

  // Packet state 16 (still changing) answers nobody; the next final state answers all up to 3.
  Net changing;
  changing.ps = 16;
  primitive(CAPI_REG_SWITCH_SERVICE_CNF, changing, 3);
  u32 answered = 0;
  for (t_ProcessName r : {kMmi, kAt, ST_STK, ST_CLIENT, t_ProcessName(49)}) answered += st_Count(r, APPI_NET_GPRS_SWITCH_CLASS_CNF);
  EXPECT_EQ(answered, 0u);
  Net attached;
  attached.ps = 1;
  primitive(CAPI_REG_REGISTRATION_STATE_IND, attached);
  EXPECT_EQ(st_Count(kMmi, APPI_NET_GPRS_SWITCH_CLASS_CNF), 1u);
  EXPECT_EQ(st_Count(kAt, APPI_NET_GPRS_SWITCH_CLASS_CNF), 1u);
  EXPECT_EQ(st_Count(ST_STK, APPI_NET_GPRS_SWITCH_CLASS_CNF), 1u);
  EXPECT_EQ(st_Count(ST_CLIENT, APPI_NET_GPRS_SWITCH_CLASS_CNF), 0u);
  // A confirm with a final state answers the rest.
  primitive(CAPI_REG_SWITCH_SERVICE_CNF, attached, 6);
  EXPECT_EQ(st_Count(ST_CLIENT, APPI_NET_GPRS_SWITCH_CLASS_CNF), 1u);
  EXPECT_EQ(st_Count(49, APPI_NET_GPRS_SWITCH_CLASS_CNF), 1u);
  EXPECT_EQ(st_Count(kMmi, APPI_NET_GPRS_SWITCH_CLASS_CNF), 2u);
  const auto to_mmi = to(kMmi, APPI_NET_GPRS_SWITCH_CLASS_CNF);
  EXPECT_EQ(to_mmi[0].byte(12), 2) << "packet state 1: available";
}

TEST(SpnProcess, DetachTimerLowersTheClassAfterTheLastContext) {
  struct Case {
    u32 seconds;
    u32 ticks;  // 0: nothing happens
  };
  constexpr u32 kDefault = 0;  // the block as the store's defaults leave it: off
  const Case cases[] = {{kDefault, 0}, {SPN_DETACH_OFF, 0}, {30, 30u * 1000000u / 4615u / 2u + 1u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    start();
    registered();
    if (c.seconds == kDefault) {
      kit_Call(ST_CLIENT, [] { pmg03_00SetDefaultValueInRam(HEE_SECTION(SPN_DETACH_DELAY_BLOCK)); });  // a first start
    } else {
      write_block(SPN_DETACH_DELAY_BLOCK, {u8(c.seconds), u8(c.seconds >> 8), u8(c.seconds >> 16), u8(c.seconds >> 24)});
    }
    Net attached;
    attached.ps = 1;
    primitive(CAPI_REG_REGISTRATION_STATE_IND, attached);
    kit_ClearLog();
    kit_Send(51, SPN_PROCESS, CAPI_SM_LAST_PDP_DEACT_IND, 8);
    kit_Run(20 * VTIME_NS_PER_MS);
    if (c.ticks == 0) {
      kit_Run(60 * VTIME_NS_PER_S);
      EXPECT_EQ(st_Count(kMm, CAPI_REG_SWITCH_SERVICE_REQ), 0u);
      continue;
    }
    ASSERT_EQ(st_Count(kMm, CAPI_REG_SWITCH_SERVICE_REQ), 1u);
    EXPECT_EQ(to(kMm, CAPI_REG_SWITCH_SERVICE_REQ)[0].byte(8), 4);
    const u64 tick_ns = 2 * 4615000;  // a kernel tick: two TDMA frames
    kit_Run((c.ticks - 20) * tick_ns);
    EXPECT_EQ(st_Count(kMm, CAPI_REG_SWITCH_SERVICE_REQ), 1u) << "not before its time";
    kit_Run(40 * tick_ns);
    ASSERT_EQ(st_Count(kMm, CAPI_REG_SWITCH_SERVICE_REQ), 2u);
    EXPECT_EQ(to(kMm, CAPI_REG_SWITCH_SERVICE_REQ)[1].byte(8), 1) << "access state 2's code";
  }
}

// The service table with the service-provider name (service 17) and the PLMN selectors
// with access technology (43, 44).
const char* const kSst =
    "ef 3F00/7F20/6F38 transparent size=11 read=chv1 update=adm name=SST\n"
    "data 3F00/7F20/6F38 FF 3F FF 0F 0F 00 00 00 00 00 F0\n";

// The card's name files: the service-provider name, and the operator names of CPHS
// (long 6F14, short 6F18, offered by the CPHS information).
std::string name_card(const std::string& spn, const std::string& long_name, const std::string& short_name) {
  auto hex = [](const std::string& text, u32 size) {
    std::string out;
    char b[4];
    for (u32 i = 0; i < size; ++i) {
      std::snprintf(b, sizeof b, " %02X", i < text.size() ? u8(text[i]) : 0xFF);
      out += b;
    }
    return out;
  };
  std::string c = std::string(kSst) + "ef 3F00/7F20/6F16 transparent size=3 name=CPHS-INFO\ndata 3F00/7F20/6F16 02 C3 00\n";
  c += "ef 3F00/7F20/6F46 transparent size=17 name=SPN\ndata 3F00/7F20/6F46" + hex(spn, 17) + "\n";
  if (!long_name.empty()) c += "ef 3F00/7F20/6F14 transparent size=26 name=ONS\ndata 3F00/7F20/6F14" + hex(long_name, 26) + "\n";
  if (!short_name.empty()) c += "ef 3F00/7F20/6F18 transparent size=10 name=ONS-SHORT\ndata 3F00/7F20/6F18" + hex(short_name, 10) + "\n";
  return c;
}

TEST(SpnProcess, NamesOfTheSimInTheRegistrationRecord) {
  struct Case {
    std::string spn;  // display condition byte first
    std::string long_name, short_name;
    u8 roaming;
    u8 display;
    std::string sp_name, operator_name;
  };
  const std::string wide = "A Very Long Operator Name!";  // 26 characters: wider than one line
  const Case cases[] = {
      {"\x01Test Net", "Long Operator", "Short", 0, 1, "Test Net", "Long Operator"},
      {"\x02Test Net", wide, "Short", 2, 2, "Test Net", "Short"},
      {"\x03Test Net", wide, "", 0, 3, "Test Net", wide.substr(0, 25)},
      {"\x01\xFF", "Placeholder Old", "", 0, 0xFF, "", "Placeholder New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.long_name);
    card_changes = name_card(c.spn, c.long_name, c.short_name);
    start();
    card_changes.clear();
    appi(ST_ACC, SPV_NET_START_INIT_SPN_REQ, {36, 0xFF});
    appi(ST_ACC, SPV_NET_START_INIT_ONSF_REQ, {37, 0xFF});
    st_RunUntil([] { return st_Count(ST_ACC, 0x9601) >= 2; });
    const auto started = to(ST_ACC, 0x9601);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].byte(12), 36);
    EXPECT_EQ(started[1].byte(12), 37);
    ASSERT_EQ(st_Count(kMmi, APPI_NET_SERVICES_IND), 1u);
    acc_registration(2);
    Net n;
    n.roaming = c.roaming;
    primitive(CAPI_REG_REGISTRATION_CNF, n, 1);
    const auto ind = to(kMmi, APPI_NET_REGISTRATION_IND);
    ASSERT_EQ(ind.size(), 1u);
    const auto* r = reinterpret_cast<const t_spn_AppiRegistrationInd*>(ind[0].bytes.data());
    EXPECT_EQ(r->v_DisplayCondition, c.display);
    EXPECT_EQ(std::string(r->a_SpName, strnlen(r->a_SpName, 26)), c.sp_name);
    EXPECT_EQ(std::string(r->a_OperatorName, strnlen(r->a_OperatorName, 26)), c.operator_name);
    EXPECT_EQ(r->v_RoamingValue, c.roaming == 2 ? 1 : 0);
    EXPECT_EQ(r->v_Line1ZonalIndicator, 0xFF) << "no zone named";
  }
}

// A UCS-2 name whose file ends half-way through a character is cut to whole characters,
// and reported.
TEST(SpnProcess, OddLengthUcs2NameReadWithinItsBounds) {
  card_changes = std::string(kSst) + "ef 3F00/7F20/6F46 transparent size=5 name=SPN\ndata 3F00/7F20/6F46 01 80 00 41 00\n";
  start();
  card_changes.clear();
  kit_ClearDefenses();
  appi(ST_ACC, SPV_NET_START_INIT_SPN_REQ, {36, 0xFF});
  EXPECT_FALSE(kit_Defenses().empty());
  acc_registration(2);
  primitive(CAPI_REG_REGISTRATION_CNF, Net{}, 1);
  const auto ind = to(kMmi, APPI_NET_REGISTRATION_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].body(22, 4), (std::vector<u8>{0x80, 0x00, 0x41, 0x00})) << "0x80, then the one whole character";
  EXPECT_EQ(ind[0].byte(48), 2) << "UCS-2";
}

// 120 networks MCC 100..219, MNC 01, alternately UTRAN and GSM; 103 01 is forbidden.
std::string plmn_card() {
  std::string c = std::string(kSst) + "ef 3F00/7F20/6F60 transparent size=600 read=chv1 update=chv1 name=PLMNwAcT\n";
  c += "data 3F00/7F20/6F60";
  char b[32];
  for (u32 i = 0; i < 120; ++i) {
    const u32 mcc = 100 + i;
    std::snprintf(b, sizeof b, " %02X %02X 10 %s", (mcc / 10 % 10) << 4 | mcc / 100, 0xF0 | mcc % 10,
                  i % 2 == 0 ? "80 00" : "00 80");
    c += b;
  }
  c += "\nef 3F00/7F20/6F7B transparent size=12 read=chv1 update=chv1 name=FPLMN\n";
  c += "data 3F00/7F20/6F7B 01 F3 10 FF FF FF FF FF FF FF FF FF\n";
  return c;
}

TEST(SpnProcess, PlmnListsShownSavedAndPassedOn) {
  card_changes = plmn_card();
  start();
  card_changes.clear();
  // The selector at start: passed to mobility management from the second start on, cut
  // to what its one-byte length can say.
  appi(ST_ACC, SPV_NET_START_INIT_PLMNLIST_REQ, {34, 0xFF});
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, 0x9601) == 1; }));
  EXPECT_EQ(st_Count(kMm, CAPI_REG_PLMN_SELECTOR_REQ), 0u);
  kit_ClearDefenses();
  appi(ST_ACC, SPV_NET_START_INIT_PLMNLIST_REQ, {34, 0xFF});
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kMm, CAPI_REG_PLMN_SELECTOR_REQ) == 1; }));
  const auto sel = to(kMm, CAPI_REG_PLMN_SELECTOR_REQ);
  EXPECT_EQ(sel[0].body(8, 2), (std::vector<u8>{0, 252})) << "63 entries of 4 bytes";
  EXPECT_EQ(sel[0].body(10, 4), (std::vector<u8>{0x01, 0xF0, 0x10, 2})) << "100 01 with UTRAN";
  EXPECT_EQ(sel[0].bytes.size(), 10u + 252u);
  EXPECT_FALSE(kit_Defenses().empty()) << "the cut is reported";

  // Shown: 100 of the 120, the forbidden one marked.
  const StMessage got = st_RequestTo(SPN_PROCESS, APPI_NET_GET_PLMN_LIST_REQ, APPI_NET_GET_PLMN_LIST_REQ, 16);
  ASSERT_EQ(got.op, APPI_NET_GET_PLMN_LIST_CNF);
  const auto* list = reinterpret_cast<const t_spn_AppiGetPlmnListCnf*>(got.bytes.data());
  EXPECT_EQ(list->v_MaxNbPlmn, 100);
  EXPECT_EQ(list->v_NbPlmn, 100);
  for (u32 i = 0; i < 100; ++i) {
    EXPECT_EQ(list->s_Plmn[i].v_NetworkAllowed, i == 3 ? 0 : 1) << i;
    EXPECT_EQ(list->s_Plmn[i].v_SimRat, i % 2 == 0 ? 1 : 0) << i;
  }

  // Saving 101 is refused; saving two writes them back to the card.
  auto save = [](u8 count) {
    return st_RequestTo(SPN_PROCESS, APPI_NET_SAVE_PLMN_LIST_REQ, APPI_NET_SAVE_PLMN_LIST_REQ,
                        sizeof(t_spn_AppiSavePlmnListReq), [count](u8* m) {
                          auto* r = reinterpret_cast<t_spn_AppiSavePlmnListReq*>(m);
                          r->v_NbPlmn = count;
                          for (u8 i = 0; i < 100; ++i) {
                            const u8 bytes[3] = {0x62, 0xF2, 0x70};  // 262 07
                            upv3_50GetPlmnElements(3, bytes, &r->s_Plmn[i].v_MccValue, &r->s_Plmn[i].v_MncValue);
                            r->s_Plmn[i].v_SimRat = i == 0 ? 2 : 0;
                          }
                        });
  };
  const StMessage refused = save(101);
  ASSERT_EQ(refused.op, APPI_NET_SAVE_PLMN_LIST_ERR);
  EXPECT_EQ(refused.body(12, 2), (std::vector<u8>{16, 30}));
  kit_ClearLog();
  const StMessage saved = save(2);
  ASSERT_EQ(saved.op, APPI_NET_SAVE_PLMN_LIST_CNF);
  EXPECT_EQ(saved.byte(12), 2);
  const StMessage file = req_binary_read(26);
  ASSERT_EQ(file.op, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(file.body(12, 15), (std::vector<u8>{0x62, 0xF2, 0x70, 0x80, 0x80, 0x62, 0xF2, 0x70, 0x00, 0x80, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF}));
  const auto passed = to(kMm, CAPI_REG_PLMN_SELECTOR_REQ);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].body(8, 10), (std::vector<u8>{0, 8, 0x62, 0xF2, 0x70, 3, 0x62, 0xF2, 0x70, 1}));
}

// A home-zone SIM (IMSI 262 07 ...): zone 0 a home zone centred at (100000, 200000) with
// a squared radius of 60,000,000 and the label "HOME ZONE", its cache of three records.
// With `kind` 3 the zone is a city zone instead.
std::string home_zone_card(const char* kind = "01") {
  std::string c =
      "df 3F00/7F43 name=HZ\n"
      "ef 3F00/7F43/6F60 transparent size=121 read=chv1 update=adm name=HZ-PARAMETERS\n"
      "data 3F00/7F43/6F60 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      " 01 00 01 86 A0 00 03 0D 40 03 93 87 00 " + std::string(kind) + " 48 4F 4D 45 20 5A 4F 4E 45 FF FF FF\n"
      "ef 3F00/7F43/6F61 linear record=4x3 read=chv1 update=chv1 name=HZ-CACHE-1\n";
  return c;
}
const std::vector<u8> kHomeImsi = {0x29, 0x26, 0x70, 0x10, 0x32, 0x54, 0x76, 0x98};

// ACC hands the watch and the page's text on, as it does between the two supervisors.
void acc_relays_the_watch() {
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType == SPV_NET_LISTEN_FILTER_REQ) {
      std::vector<u8> h(reinterpret_cast<const u8*>(m) + 12, reinterpret_cast<const u8*>(m) + 18);
      kit_Post(ST_ACC, SPB_PROCESS, SPV_CB_LISTEN_FILTER_REQ, 20, [h](u8* b) { std::memcpy(b + 12, h.data(), 6); });
    } else if (m->v_OperationType == SPV_CB_SMSCB_DATA_IND) {
      std::vector<u8> d(reinterpret_cast<const u8*>(m) + 12, reinterpret_cast<const u8*>(m) + 31);
      kit_Post(ST_ACC, SPN_PROCESS, SPV_NET_SMSCB_DATA_IND, 32, [d](u8* b) { std::memcpy(b + 12, d.data(), d.size()); });
    }
  };
}

// The home-zone cell-broadcast page with the coordinates `text` (X then Y), from RR.
void coordinates_page(const std::string& text) {
  std::vector<u8> pg = {0x00, 0x10, 0x00, 0xDD, 0x00, 0x11};
  std::vector<u8> packed(82, 0);
  std::string padded = text;
  padded.resize(93, '\r');
  for (u32 i = 0; i < 93; ++i) {
    const u32 bit = i * 7;
    packed[bit / 8] |= u8(u8(padded[i]) << (bit % 8));
    if (bit % 8 > 1 && bit / 8 + 1 < 82) packed[bit / 8 + 1] |= u8(u8(padded[i]) >> (8 - bit % 8));
  }
  pg.insert(pg.end(), packed.begin(), packed.end());
  std::vector<u8> body = {88};
  body.insert(body.end(), pg.begin(), pg.end());
  kit_Send(kRr, SPB_PROCESS, SPB_RR_DATA_IND, u32(8 + body.size()), [body](u8* m) { std::memcpy(m + 8, body.data(), body.size()); });
}

TEST(SpnProcess, HomeZoneFromTheCellBroadcastCoordinates) {
  card_changes = home_zone_card();
  with_spb = true;
  start(kHomeImsi);
  card_changes.clear();
  with_spb = false;
  acc_relays_the_watch();
  appi(ST_ACC, 0x9883, {1, 65, 3, 4});  // the cache's records
  registered();
  appi(ST_ACC, SPV_NET_START_INIT_HOMEZONE_REQ, {39, 0xFF});
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, SPV_NET_LISTEN_FILTER_REQ) != 0; }));
  EXPECT_EQ(to(ST_ACC, 0x9601).back().byte(12), 39);
  EXPECT_EQ(to(ST_ACC, SPV_NET_LISTEN_FILTER_REQ)[0].body(12, 6), (std::vector<u8>{0x00, 0x10, 0x00, 0xDD, 0x00, 0x11}));
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kRr, SPB_RR_LISTEN_REQ) != 0; }));

  // The coordinates page: 5000 east and 5000 north of the centre, inside the zone.
  auto coordinates = [](const std::string& text) { coordinates_page(text); };
  kit_ClearLog();
  coordinates("105000205000");
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kMmi, APPI_NET_REGISTRATION_IND) != 0; }));
  auto ind = to(kMmi, APPI_NET_REGISTRATION_IND).back();
  EXPECT_EQ(ind.byte(78), 2) << "a home zone";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ind.bytes.data() + 79)), "HOME ZONE");
  EXPECT_EQ(ind.byte(93), 0xFF) << "no second line";
  StMessage record = req_record_read(65, 1);
  EXPECT_EQ(record.body(11, 4), (std::vector<u8>{0x01, 0x01, 0x12, 0x34})) << "the cell cached on the SIM";

  // While roaming no indicator is shown.
  Net roaming;
  roaming.roaming = 2;
  kit_ClearLog();
  primitive(CAPI_REG_REGISTRATION_STATE_IND, roaming);
  ind = to(kMmi, APPI_NET_REGISTRATION_IND).back();
  EXPECT_EQ(ind.byte(78), 0xFF);
  EXPECT_EQ(ind.byte(79), 0);

  // Back home, a string of 11 characters: outside every zone, the cell leaves the cache.
  primitive(CAPI_REG_REGISTRATION_STATE_IND, Net{});
  EXPECT_EQ(to(kMmi, APPI_NET_REGISTRATION_IND).back().byte(78), 2) << "the cached cell names the zone";
  coordinates("10500020500");
  ASSERT_TRUE(st_RunUntil([] { return req_record_read(65, 1).body(11, 4) == std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}; }));
  g_kit_script = nullptr;
}

// A city zone keeps the cells where the mobile was found inside it in the dynamic cache
// (not on the SIM): the cell names the zone while it is cached and leaves the cache when
// the coordinates put the mobile outside.
TEST(SpnProcess, CityZoneCellsComeAndGoWithTheCoordinates) {
  card_changes = home_zone_card("03");
  with_spb = true;
  start(kHomeImsi);
  card_changes.clear();
  with_spb = false;
  acc_relays_the_watch();
  registered();
  appi(ST_ACC, SPV_NET_START_INIT_HOMEZONE_REQ, {39, 0xFF});
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kRr, SPB_RR_LISTEN_REQ) != 0; }));
  struct Step {
    const char* page;  // null: a registration state indication for the same cell
    u8 indicator;      // line 1's zone kind in the registration indication
  };
  const Step steps[] = {{"105000205000", 3}, {nullptr, 3}, {"10500020500", 0}, {nullptr, 0}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.page != nullptr ? st.page : "the same cell again");
    kit_ClearLog();
    if (st.page != nullptr) {
      coordinates_page(st.page);
      st_RunUntil([] { return st_Count(kMmi, APPI_NET_REGISTRATION_IND) != 0; });
    } else {
      primitive(CAPI_REG_REGISTRATION_STATE_IND, Net{});
    }
    const auto ind = to(kMmi, APPI_NET_REGISTRATION_IND);
    ASSERT_FALSE(ind.empty());
    EXPECT_EQ(ind.back().byte(78), st.indicator);
    EXPECT_EQ(ind.back().byte(93), 0xFF) << "no second line";
  }
  EXPECT_EQ(req_record_read(65, 1).body(11, 4), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF})) << "city-zone cells stay off the SIM";
  g_kit_script = nullptr;
}

TEST(SpnProcess, AvailableNetworksAndEgprs) {
  start();
  registered();
  appi(kMmi, APPI_NET_AVAILABLE_PLMN_REQ, {});
  ASSERT_EQ(st_Count(kMm, CAPI_REG_AVAILABLE_PLMN_REQ), 1u);
  appi(kAt, APPI_NET_AVAILABLE_PLMN_REQ, {});
  ASSERT_EQ(to(kAt, APPI_NET_AVAILABLE_PLMN_ERR).size(), 1u);
  EXPECT_EQ(to(kAt, APPI_NET_AVAILABLE_PLMN_ERR)[0].body(12, 2), (std::vector<u8>{16, 33}));
  // Two networks, the second not allowed; the list's length bounds the read.
  send_params(kMm, CAPI_REG_AVAILABLE_PLMN_CNF, {0, 0, 8, 0x01, 0x02, 0xF8, 0x10, 0x00, 0x62, 0xF2, 0x70});
  const auto cnf = to(kMmi, APPI_NET_AVAILABLE_PLMN_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const auto* c = reinterpret_cast<const t_spn_AppiAvailablePlmnCnf*>(cnf[0].bytes.data());
  EXPECT_EQ(c->v_NbPlmn, 2);
  EXPECT_EQ(c->s_Plmn[0].v_NetworkAllowed, 1);
  EXPECT_EQ(c->s_Plmn[1].v_NetworkAllowed, 0);
  // The search failed: {65, 61}.
  appi(kMmi, APPI_NET_AVAILABLE_PLMN_REQ, {});
  send_params(kMm, CAPI_REG_AVAILABLE_PLMN_ERR, {65, 17});
  ASSERT_EQ(to(kMmi, APPI_NET_AVAILABLE_PLMN_ERR).size(), 1u);
  EXPECT_EQ(to(kMmi, APPI_NET_AVAILABLE_PLMN_ERR)[0].body(12, 2), (std::vector<u8>{65, 61}));

  // EGPRS: a change reaches the packet applications and the user interface; the same value again nothing.
  kit_ClearLog();
  send_params(3, CAPI_RMI_EGPRS_AVAIL_IND, {1});
  EXPECT_EQ(st_Count(kMmi, APPI_NET_GPRS_AVAILABILITY_IND), 1u);
  EXPECT_EQ(st_Count(kAt, APPI_NET_GPRS_AVAILABILITY_IND), 1u);
  EXPECT_EQ(to(kMmi, APPI_NET_GPRS_AVAILABILITY_IND)[0].byte(13), 1);
  send_params(3, CAPI_RMI_EGPRS_AVAIL_IND, {1});
  EXPECT_EQ(st_Count(kMmi, APPI_NET_GPRS_AVAILABILITY_IND), 1u);
}

std::vector<u8> name_param(const std::string& text, u8 spare) {
  std::vector<u8> packed((text.size() * 7 + 7) / 8, 0);
  for (u32 i = 0; i < text.size(); ++i) {
    const u32 bit = i * 7;
    packed[bit / 8] |= u8(u8(text[i]) << (bit % 8));
    if (bit % 8 > 1) packed[bit / 8 + 1] |= u8(u8(text[i]) >> (8 - bit % 8));
  }
  std::vector<u8> p = {u8(packed.size() + 1), u8(0x80 | spare)};
  p.insert(p.end(), packed.begin(), packed.end());
  return p;
}

TEST(SpnProcess, NetworkNamesAndTimeReachTheUserInterface) {
  start();
  const std::string longer(80, 'N');
  std::vector<u8> p = name_param(longer, 0);  // wider than the 60-byte field
  const std::vector<u8> short_name = name_param("NET", 3);
  p.insert(p.end(), short_name.begin(), short_name.end());
  p.insert(p.end(), {1, 0x8A});                                        // local time zone: -28
  p.insert(p.end(), {7, 0x62, 0x21, 0x71, 0x31, 0x54, 0x00, 0x80});    // 2026-12-17 13:45:00, +8
  p.push_back(0);                                                      // parameter 4 absent
  p.insert(p.end(), {1, 1});                                           // daylight saving 1
  kit_ClearDefenses();
  send_params(kMm, CAPI_REG_NETWORK_NAME_IND, p);
  EXPECT_FALSE(kit_Defenses().empty()) << "the cut is reported";
  const auto names = to(kMmi, APPI_NET_NITZ_NETWORK_NAME_IND);
  ASSERT_EQ(names.size(), 1u);
  const auto* n = reinterpret_cast<const t_spn_AppiNitzNetworkNameInd*>(names[0].bytes.data());
  EXPECT_EQ(std::string(n->s_FullName.a_Text, strnlen(n->s_FullName.a_Text, 60)), std::string(59, 'N'));
  EXPECT_EQ(std::string(n->s_ShortName.a_Text), "NET");
  const auto time = to(kMmi, APPI_NET_NITZ_DATE_TIME_IND);
  ASSERT_EQ(time.size(), 1u);
  const auto* t = reinterpret_cast<const t_spn_AppiNitzDateTimeInd*>(time[0].bytes.data());
  EXPECT_EQ(t->v_TimeZone, -28);
  EXPECT_EQ(t->s_UniversalTimeAndTimeZone.v_Year, 2026);
  EXPECT_EQ(t->s_UniversalTimeAndTimeZone.v_Month, 12);
  EXPECT_EQ(t->s_UniversalTimeAndTimeZone.v_Day, 17);
  EXPECT_EQ(t->s_UniversalTimeAndTimeZone.v_Hour, 13);
  EXPECT_EQ(t->s_UniversalTimeAndTimeZone.v_Minute, 45);
  EXPECT_EQ(t->s_UniversalTimeAndTimeZone.v_TimeZone, 8);
  EXPECT_EQ(t->v_DaylightSavingTime, 1);
}

}  // namespace
