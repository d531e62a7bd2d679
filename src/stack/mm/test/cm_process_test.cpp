// The connection-management entities of task 9 (the call-manager router, call control, SS
// and SMS) on the kernel, beside doubles of circuit MM (14: the MM connection primitives)
// and of the supervisor's call, SS and SMS services (49, 47, 43). The air messages they
// send are decoded by tshark and libosmocore; the SMS transfers run against libosmocore's
// network-side CP and RP machines.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/core/timer.h>
#include <osmocom/gsm/gsm0411_smc.h>
#include <osmocom/gsm/gsm0411_smr.h>
#include <osmocom/gsm/gsm0480.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/protocol/gsm_04_11.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmr_internal.h"
#include "process_kit.h"
#include "storage/param.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kCmm = 14, kSps = 47, kSpm = 43, kSpc = 49;
t_FsmCtx s_PROCESS_CMR_KIT, s_PROCESS_CC_KIT, s_PROCESS_SS_KIT, s_PROCESS_SMS_KIT;
using Bytes = std::vector<u8>;

void init_task9() {
  s_PROCESS_CMR_KIT = s_PROCESS_CC_KIT = s_PROCESS_SS_KIT = s_PROCESS_SMS_KIT = t_FsmCtx{};
  cmr_init_local_data();
  cmr_InitTask();
  cc_InitTask();
  ss03_1InitTask();
  sms_InitTask();
}

// The codec list of the setup parameters: five nibbles, the first in the low bits.
void set_codecs(u32 list) {
  const t_hee_BlockName* e = pmg_BlockEntry(0x0704);
  ASSERT_NE(e, nullptr);
  std::vector<u8> image(e->v_BlockLength);
  std::memcpy(image.data(), hfd2_30ReadBlockNameInRamImage(0x0704), image.size());
  for (int i = 0; i < 4; ++i) image[i] = u8(list >> (8 * i));
  ASSERT_EQ(pmg03_02WriteBlocknameInRam(0x0704, image.data()), 1u);
}

void boot(u32 codecs = 0x99902) {  // EFR, then full rate
  KitOptions o;
  o.tasks = {{9, 170, init_task9,
              {{{.p_FsmPointer = &s_PROCESS_CMR_KIT}, s_cmr_Idle, RTK_PROCESS_FSM, CMR_PROCESS, &s_NAMES_CMR},
               {{.p_FsmPointer = &s_PROCESS_CC_KIT}, s_cc_Null, RTK_PROCESS_FSM, CC_PROCESS, &s_NAMES_CC},
               {{.p_FsmPointer = &s_PROCESS_SS_KIT}, s_ss_Idle, RTK_PROCESS_FSM, SS_PROCESS, &s_NAMES_SS},
               {{.p_FsmPointer = &s_PROCESS_SMS_KIT}, s_sms_idle, RTK_PROCESS_FSM, SMS_PROCESS, &s_NAMES_SMS}},
              {}},
             {7, 180, nullptr, {}, {kCmm}},
             {14, 150, nullptr, {}, {kSpm, kSps, kSpc}}};
  kit_Boot(o);
  for (u8 s : {7}) pmg03_00SetDefaultValueInRam(s);
  set_codecs(codecs);
  kit_Run(20 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

void run(u32 ms = 20) { kit_Run(u64(ms) * VTIME_NS_PER_MS); }

// ---- what reaches the router ----
void from_cmm(t_OperationType op, const Bytes& body) {
  kit_Send(kCmm, CMR_PROCESS, op, u32(8 + body.size()), [body](u8* m) { std::memcpy(m + 8, body.data(), body.size()); });
  run();
}
void capi(t_ProcessName from, t_OperationType op, const std::vector<t_guf_EncodeParam>& params) {
  u8 body[400];
  const u16 n = guf3_7CapiEncodeParameters(op, params.data(), u8(params.size()), body, sizeof body);
  ASSERT_NE(n, 0u);
  Bytes b(body, body + n);
  kit_Send(from, CMR_PROCESS, op, u32(8 + n), [b](u8* m) { std::memcpy(m + 8, b.data(), b.size()); });
  run();
}
t_guf_EncodeParam v(u32 x) { return {x, nullptr, 0}; }
t_guf_EncodeParam lv(const Bytes& b) { return {0, b.empty() ? nullptr : b.data(), u16(b.size())}; }

// ---- what the doubles received ----
std::vector<Bytes> bodies(t_ProcessName to, t_OperationType op) {
  std::vector<Bytes> out;
  for (const KitMessage& m : kit_Received(to, op)) out.emplace_back(m.bytes.begin() + 8, m.bytes.end());
  return out;
}
std::vector<Bytes> air() { return bodies(kCmm, MMCM_DATA_REQ); }
Bytes last_air() {
  const auto a = air();
  return a.empty() ? Bytes{} : a.back();
}
std::vector<Bytes> to_spc(t_OperationType op) { return bodies(kSpc, op); }

const t_OperationDescriptor* cc_state(u8 inst) {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_13GetCurrentInstanceState(CC_PROCESS, inst, &s);
  return s;
}

Bytes called_number() { return {0x81, 0x10, 0x32, 0x54, 0xF6}; }  // 0123456

// An outgoing call to the active state (transaction 0, instance 0); the messages sent.
std::vector<Bytes> mo_to_active() {
  capi(kSpc, CAPI_CALL_SETUP_REQ,
       {lv({}), lv({}), lv({}), lv(called_number()), lv({}), lv({}), lv({}), lv({}), lv({}), lv({}), lv({}), v(0), lv({})});
  from_cmm(MMCM_EST_CNF, {0x03});
  from_cmm(MMCM_DATA_IND, {0x83, 0x02});                          // CALL PROCEEDING
  from_cmm(MMCM_DATA_IND, {0x83, 0x01});                          // ALERTING
  from_cmm(MMCM_DATA_IND, {0x83, 0x07, 0x4C, 0x03, 0x81, 0x21, 0xF3});  // CONNECT, connected number 123
  return air();
}

// An incoming call (network transaction 0: the phone's 8) to the active state.
std::vector<Bytes> mt_to_active() {
  from_cmm(MMCM_EST_IND, {0x03, 0x05, 0x04, 0x01, 0xA0, 0x5C, 0x03, 0x81, 0x21, 0xF3});
  capi(kSpc, CAPI_CALL_SETUP_RSP, {v(8), v(0), v(0), lv({}), lv({}), v(0), lv({})});
  capi(kSpc, CAPI_CALL_ALERT_REQ, {v(8)});
  capi(kSpc, CAPI_CALL_CONNECT_RSP, {v(8), lv({}), lv({})});
  from_cmm(MMCM_DATA_IND, {0x03, 0x0F});  // CONNECT ACKNOWLEDGE
  return air();
}

// ---- call control ----------------------------------------------------------------------------------
TEST(CmCalls, OutgoingAndIncomingCallsReachActiveAndClearFromEitherSide) {
  struct Case {
    const char* what;
    bool mo;
    bool user_clears;
  };
  const Case cases[] = {{"MO, user clears", true, true},
                        {"MO, network clears", true, false},
                        {"MT, user clears", false, true},
                        {"MT, network clears", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot();
    const u8 ti = c.mo ? 0 : 8;
    const u8 tio = c.mo ? 0x03 : 0x83;  // our TI/PD octet
    const u8 tin = c.mo ? 0x83 : 0x03;  // the network's
    const std::vector<Bytes> sent = c.mo ? mo_to_active() : mt_to_active();
    EXPECT_EQ(cc_state(0), s_cc_Active);
    ASSERT_EQ(to_spc(CAPI_CALL_CONNECT_ACTIVE_IND).size(), 1u);
    EXPECT_EQ(to_spc(CAPI_CALL_CONNECT_ACTIVE_IND)[0][0], ti);
    if (c.mo) {
      ASSERT_EQ(bodies(kCmm, MMCM_EST_REQ).size(), 1u);
      EXPECT_EQ(bodies(kCmm, MMCM_EST_REQ)[0], (Bytes{0x03, 0}));
      EXPECT_EQ(to_spc(CAPI_CALL_SETUP_CNF).at(0), (Bytes{0, 0, 0}));
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_EQ(sent[0][1], 0x05) << "SETUP once the MM connection is there";
      EXPECT_EQ(sent[1], (Bytes{0x03, 0x0F})) << "CONNECT ACKNOWLEDGE";
      EXPECT_EQ(to_spc(CAPI_CALL_CONNECT_ACTIVE_IND)[0][1], 3) << "the connected number";
    } else {
      ASSERT_EQ(to_spc(CAPI_CALL_SETUP_IND).size(), 1u);
      EXPECT_EQ(to_spc(CAPI_CALL_SETUP_IND)[0][0], 8);
      ASSERT_EQ(sent.size(), 3u);
      EXPECT_EQ(sent[0][0], 0x83);
      EXPECT_EQ(sent[0][1], 0x08) << "CALL CONFIRMED";
      EXPECT_EQ(sent[1], (Bytes{0x83, 0x01})) << "ALERTING";
      EXPECT_EQ(sent[2], (Bytes{0x83, 0x07})) << "CONNECT";
    }
    kit_ClearLog();
    if (c.user_clears) {
      capi(kSpc, CAPI_CALL_DISCONNECT_REQ, {v(ti), v(0x43), v(16), lv({})});
      EXPECT_EQ(last_air(), (Bytes{tio, 0x25, 0x02, 0xE0, 0x90}));
      EXPECT_EQ(cc_state(0), s_cc_DiscReq);
      from_cmm(MMCM_DATA_IND, {tin, 0x2D, 0x08, 0x02, 0xE0, 0x90});  // RELEASE
      EXPECT_EQ(last_air(), (Bytes{tio, 0x2A, 0x08, 0x02, 0xE0, 0x90}));
      ASSERT_EQ(to_spc(CAPI_CALL_DISCONNECT_CNF).size(), 1u);
      EXPECT_EQ(to_spc(CAPI_CALL_DISCONNECT_CNF)[0][0], ti);
    } else {
      from_cmm(MMCM_DATA_IND, {tin, 0x25, 0x02, 0xE0, 0x90});  // DISCONNECT
      EXPECT_EQ(last_air(), (Bytes{tio, 0x2D, 0x08, 0x02, 0xE0, 0x90})) << "RELEASE";
      EXPECT_EQ(cc_state(0), s_cc_RelReq);
      ASSERT_EQ(to_spc(CAPI_CALL_DISCONNECT_IND).size(), 1u);
      const Bytes ind = to_spc(CAPI_CALL_DISCONNECT_IND)[0];
      EXPECT_EQ(Bytes(ind.begin(), ind.begin() + 3), (Bytes{ti, 0x43, 16}));
      from_cmm(MMCM_DATA_IND, {tin, 0x2A});  // RELEASE COMPLETE
    }
    EXPECT_EQ(cc_state(0), s_cc_Null);
    EXPECT_EQ(bodies(kCmm, MMCM_REL_REQ), (std::vector<Bytes>{{u8(ti << 4 | 3)}}));
    EXPECT_EQ(a_cm_process_trans_id[0], CM_FREE);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}
}  // namespace

namespace {

// A STATUS from the network on an active outgoing call: 24.008 5.5.3.2.2 has the causes
// that say our message was faulty clear the call; a STATUS ENQUIRY's answer that reports
// the Null state ends it locally; others change nothing.
TEST(CmCalls, StatusFromTheNetworkOnAnActiveCall) {
  struct Case {
    u8 cause, reported;
    const t_OperationDescriptor* after;
    Bytes sent;  // the message sent in answer, empty for none
  };
  const Case cases[] = {
      {96, 10, s_cc_DiscReq, {0x03, 0x25, 0x02, 0xE0, 0xE0}},
      {97, 10, s_cc_DiscReq, {0x03, 0x25, 0x02, 0xE0, 0xE1}},
      {99, 10, s_cc_DiscReq, {0x03, 0x25, 0x02, 0xE0, 0xE3}},
      {100, 10, s_cc_DiscReq, {0x03, 0x25, 0x02, 0xE0, 0xE4}},
      {98, 10, s_cc_Active, {}},
      {30, 10, s_cc_Active, {}},
      {30, 0, s_cc_Null, {0x03, 0x2A, 0x08, 0x02, 0xE0, 0xE5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.cause) * 100 + c.reported);
    boot();
    mo_to_active();
    ASSERT_EQ(cc_state(0), s_cc_Active);
    kit_ClearLog();
    from_cmm(MMCM_DATA_IND, {0x83, 0x3D, 0x02, 0xE0, u8(0x80 | c.cause), u8(0xC0 | c.reported)});
    EXPECT_EQ(cc_state(0), c.after);
    EXPECT_EQ(last_air(), c.sent);
    EXPECT_EQ(to_spc(CAPI_CALL_DISCONNECT_IND).size(), c.after == s_cc_Active ? 0u : 1u);
    if (c.after == s_cc_DiscReq) {
      EXPECT_EQ(to_spc(CAPI_CALL_DISCONNECT_IND).at(0).at(2), c.cause);
    }
  }
}

TEST(CmCalls, StatusEnquiryOnAHeldCallReportsTheAuxiliaryState) {
  boot();
  mo_to_active();
  kit_ClearLog();
  capi(kSpc, CAPI_CALL_HOLD_REQ, {v(0)});
  EXPECT_EQ(last_air(), (Bytes{0x03, 0x18}));
  from_cmm(MMCM_DATA_IND, {0x83, 0x19});  // HOLD ACKNOWLEDGE
  EXPECT_EQ(to_spc(CAPI_CALL_HOLD_CNF), (std::vector<Bytes>{{0, 0, 0}}));
  from_cmm(MMCM_DATA_IND, {0x83, 0x34});  // STATUS ENQUIRY
  EXPECT_EQ(last_air(), (Bytes{0x03, 0x3D, 0x02, 0xE0, 0x9E, 0xCA, 0x24, 0x01, 0x88}));
  capi(kSpc, CAPI_CALL_RETRIEVE_REQ, {v(0)});
  EXPECT_EQ(last_air(), (Bytes{0x03, 0x1C}));
  from_cmm(MMCM_DATA_IND, {0x83, 0x1D});
  EXPECT_EQ(to_spc(CAPI_CALL_RETRIEVE_CNF), (std::vector<Bytes>{{0, 0, 0}}));
  // DTMF: one key held, START DTMF ACKNOWLEDGE, then the user's stop.
  kit_ClearLog();
  capi(kSpc, CAPI_CALL_DTMF_START_REQ, {v(0), v('5')});
  EXPECT_EQ(last_air(), (Bytes{0x03, 0x35, 0x2C, '5'}));
  from_cmm(MMCM_DATA_IND, {0x83, 0x32, 0x2C, '5'});
  capi(kSpc, CAPI_CALL_DTMF_STOP_REQ, {v(0)});
  EXPECT_EQ(last_air(), (Bytes{0x03, 0x31}));
  from_cmm(MMCM_DATA_IND, {0x83, 0x36});
  EXPECT_EQ(to_spc(CAPI_CALL_DTMF_SEND_FINISH_IND), (std::vector<Bytes>{{0, 0, 0}}));
  // No answer to HOLD within 15 s: refused locally, the call stays active.
  kit_ClearLog();
  capi(kSpc, CAPI_CALL_HOLD_REQ, {v(0)});
  kit_Run(16 * VTIME_NS_PER_S);
  EXPECT_EQ(to_spc(CAPI_CALL_HOLD_CNF), (std::vector<Bytes>{{0, 0x41, 38}}));
  EXPECT_EQ(cc_state(0), s_cc_Active);
}

// The router's refusals and the network input that fits no transaction: answered or
// dropped with a non-fatal report, never a fatal one.
TEST(CmRouter, RefusalsAndStrayNetworkInput) {
  boot();
  for (int i = 0; i < 8; ++i) {
    capi(kSpc, CAPI_CALL_SETUP_REQ,
         {lv({}), lv({}), lv({}), lv(called_number()), lv({}), lv({}), lv({}), lv({}), lv({}), lv({}), lv({}), v(0), lv({})});
  }
  const auto cnf = to_spc(CAPI_CALL_SETUP_CNF);
  ASSERT_EQ(cnf.size(), 8u);
  for (u8 i = 0; i < 7; ++i) EXPECT_EQ(cnf[i], (Bytes{i, 0, 0}));
  EXPECT_EQ(cnf[7], (Bytes{0xFF, 0x41, 2}));
  boot();
  from_cmm(MMCM_EST_IND, {0x73, 0x05, 0x04, 0x01, 0xA0});  // SETUP with transaction value 7
  EXPECT_EQ(bodies(kCmm, MMCM_REL_REQ), (std::vector<Bytes>{{0xF3}}));
  EXPECT_TRUE(to_spc(CAPI_CALL_SETUP_IND).empty());
  kit_ClearLog();
  from_cmm(MMCM_DATA_IND, {0x23, 0x25, 0x02, 0xE0, 0x90});  // DISCONNECT of no call
  EXPECT_EQ(air(), (std::vector<Bytes>{{0xA3, 0x2A, 0x08, 0x02, 0xE0, 0xD1}}));
  EXPECT_EQ(bodies(kCmm, MMCM_REL_REQ), (std::vector<Bytes>{{0xA3}}));
  kit_ClearLog();
  // A facsimile bearer is refused with 88.
  from_cmm(MMCM_EST_IND, {0x13, 0x05, 0x04, 0x01, 0xA3});
  EXPECT_EQ(air(), (std::vector<Bytes>{{0x93, 0x2A, 0x08, 0x02, 0xE0, 0xD8}}));
  kit_ClearLog();
  kit_ClearDefenses();
  // SMS and SS messages of no transaction, an empty indication, packet-side SMS events.
  from_cmm(MMCM_DATA_IND, {0x89, 0x01, 0x02, 0x03, 0x00});
  from_cmm(MMCM_DATA_IND, {0x8B, 0x3A, 0x00});
  from_cmm(MMCM_DATA_IND, {});
  from_cmm(MMCM_RADIO_PRIORITY_IND, {0xF9});
  from_cmm(MMCM_REL_IND, {0x59, 0, 5});
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(kit_LastStop(), MachineStop{});
  EXPECT_FALSE(kit_Defenses().empty()) << "each is reported";
}

}  // namespace

namespace {

// ---- the messages as tshark decodes them --------------------------------------------------------
// Raw DTAP in a pcap of user link type 147; one line of fields (';' between fields, ','
// between repeated values) per message.
std::vector<std::string> tshark(const std::vector<Bytes>& messages, const std::vector<std::string>& fields) {
  const std::string path = test_own_dir() + "/cc-messages.pcap";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  const u32 head[6] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 147};
  std::fwrite(head, 4, 6, f);
  u32 t = 0;
  for (const Bytes& m : messages) {
    const u32 rec[4] = {t++, 0, u32(m.size()), u32(m.size())};
    std::fwrite(rec, 4, 4, f);
    std::fwrite(m.data(), 1, m.size(), f);
  }
  std::fclose(f);
  std::string cmd = "tshark -r " + path +
                    " -o 'uat:user_dlts:\"User 0 (DLT=147)\",\"gsm_a_dtap\",\"0\",\"\",\"0\",\"\"'"
                    " -T fields -E separator=\\;";
  for (const std::string& x : fields) cmd += " -e " + x;
  std::vector<std::string> lines;
  if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[1024];
    while (fgets(buf, sizeof buf, p) != nullptr) lines.emplace_back(buf, std::strcspn(buf, "\n"));
    pclose(p);
  }
  return lines;
}

TEST(CmCalls, MessagesDecodeInTshark) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark not installed";
  boot(0x99102);  // EFR, half rate, full rate: dual rate, full rate preferred
  std::vector<Bytes> m = mo_to_active();
  kit_ClearLog();
  capi(kSpc, CAPI_CALL_HOLD_REQ, {v(0)});
  from_cmm(MMCM_DATA_IND, {0x83, 0x19});
  from_cmm(MMCM_DATA_IND, {0x83, 0x34});
  capi(kSpc, CAPI_CALL_RETRIEVE_REQ, {v(0)});
  from_cmm(MMCM_DATA_IND, {0x83, 0x1D});
  capi(kSpc, CAPI_CALL_DTMF_START_REQ, {v(0), v('7')});
  capi(kSpc, CAPI_CALL_DISCONNECT_REQ, {v(0), v(0x43), v(16), lv({})});
  from_cmm(MMCM_DATA_IND, {0x83, 0x2D});
  for (const Bytes& b : air()) m.push_back(b);
  boot();
  for (const Bytes& b : mt_to_active()) m.push_back(b);
  const auto lines = tshark(m, {"gsm_a.dtap.msg_cc_type", "gsm_a.dtap.cld_party_bcd_num", "gsm_a.dtap.speech_vers_ind",
                                "gsm_a.dtap.cause", "gsm_a.dtap.call_state", "gsm_a.dtap.hold_auxiliary_state",
                                "gsm_a.dtap.keypad_information", "gsm_a.dtap.itc"});
  const std::vector<std::string> expected = {
      "0x05;0123456;0x02,0x00,0x01;;;;;0x00",  // SETUP: called number, the configured speech versions
      "0x0f;;;;;;;",                           // CONNECT ACKNOWLEDGE
      "0x18;;;;;;;",                           // HOLD
      "0x3d;;;0x1e;10;2;;",                    // STATUS: response to the enquiry, active, call held
      "0x1c;;;;;;;",                           // RETRIEVE
      "0x35;;;;;;'7';",                        // START DTMF
      "0x31;;;;;;;",                           // STOP DTMF before the clearing
      "0x25;;;0x10;;;;",                       // DISCONNECT
      "0x2a;;;0x60;;;;",                       // RELEASE COMPLETE: the RELEASE lacked its cause
      "0x08;;0x02,0x00;;;;;0x00",              // CALL CONFIRMED with the phone's bearer
      "0x01;;;;;;;",                           // ALERTING
      "0x07;;;;;;;",                           // CONNECT
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace

namespace {

// ---- SS components against libosmocore's GSM 04.80 coder ------------------------------------------
Bytes packed(const char* text) {
  u8 out[160];
  int octets = 0;
  gsm_7bit_encode_n_ussd(out, sizeof out, text, &octets);
  return Bytes(out, out + octets);
}
std::string unpacked(const u8* data, u8 length) {
  char text[200] = {};
  gsm_7bit_decode_n_ussd(text, sizeof text, data, u8(length * 8 / 7));  // the septets
  return text;
}
Bytes of(msgb* m) {
  Bytes b(msgb_data(m), msgb_data(m) + msgb_length(m));
  msgb_free(m);
  return b;
}

TEST(CmFacility, ComponentsRoundTripWithLibosmocore) {
  // Built here, decoded there: the phone's USSD request in a REGISTER.
  const Bytes text = packed("*#100#");
  u8 comp[248];
  u16 n = cmr08_17FillFacGsm(59, 0x0F, text.data(), u8(text.size()), comp, sizeof comp);
  ASSERT_GT(n, 0u);
  Bytes reg = {0x0B, 0x3B, 0x1C, u8(n)};
  reg.insert(reg.end(), comp, comp + n);
  reg.insert(reg.end(), {0x7F, 0x01, 0x00});
  ss_request req{};
  ASSERT_EQ(gsm0480_decode_ss_request(reinterpret_cast<const gsm48_hdr*>(reg.data()), u16(reg.size()), &req), 1);
  EXPECT_EQ(req.opcode, 59);
  EXPECT_EQ(req.invoke_id, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(req.ussd_text), "*#100#");
  // Our answer to the network's request, in a FACILITY.
  const Bytes answer = packed("1");
  n = cmr08_18FillFacRsp(7, 60, 0x0F, answer.data(), u8(answer.size()), comp, sizeof comp);
  Bytes fac = {0x8B, 0x3A, u8(n)};
  fac.insert(fac.end(), comp, comp + n);
  req = ss_request{};
  ASSERT_EQ(gsm0480_decode_ss_request(reinterpret_cast<const gsm48_hdr*>(fac.data()), u16(fac.size()), &req), 1);
  EXPECT_EQ(req.invoke_id, 7);
  EXPECT_EQ(req.opcode, 60);
  EXPECT_STREQ(reinterpret_cast<const char*>(req.ussd_text), "1");
  // The answers to unusable components are libosmocore's own bytes.
  n = cmr08_19FillFacEnd(157, 5, 0, comp, sizeof comp);
  EXPECT_EQ(Bytes(comp, comp + n), of(gsm0480_gen_reject(5, GSM_0480_PROBLEM_CODE_TAG_INVOKE, 1)));
  n = cmr08_19FillFacEnd(153, 3, 0, comp, sizeof comp);
  EXPECT_EQ(Bytes(comp, comp + n), of(gsm0480_gen_return_error(3, GSM0480_ERR_CODE_USSD_BUSY)));
  n = cmr08_19FillFacEnd(159, 255, 0, comp, sizeof comp);
  EXPECT_EQ(Bytes(comp, comp + n), of(gsm0480_gen_reject(-1, 0x80, 2)));

  // Built there, scanned here.
  t_cmr_Component c{};
  Bytes b = of(gsm0480_gen_ussd_resp_7bit(1, "Your extension is 1001"));
  EXPECT_EQ(guf1_6Asn1ScanFacilityComponent(b.data(), u16(b.size()), 0, &c), 152);
  EXPECT_EQ(c.v_Type, 0xA2);
  EXPECT_EQ(c.v_Code, 59);
  EXPECT_EQ(c.v_Dcs, 0x0F);
  EXPECT_EQ(unpacked(c.a_Ussd, c.v_UssdLength), "Your extension is 1001");
  msgb* notify = gsm0480_create_unstructuredSS_Notify(1, "Hello");  // its argument, wrapped in an Invoke of 61
  ASSERT_NE(notify, nullptr);
  gsm0480_wrap_invoke(notify, 61, 0);
  b = of(notify);
  EXPECT_EQ(guf1_6Asn1ScanFacilityComponent(b.data(), u16(b.size()), 1, &c), 16);
  EXPECT_EQ(c.v_Code, 61);
  EXPECT_EQ(unpacked(c.a_Ussd, c.v_UssdLength), "Hello");
  b = of(gsm0480_gen_return_error(1, 72));
  EXPECT_EQ(guf1_6Asn1ScanFacilityComponent(b.data(), u16(b.size()), 0, &c), 158);
  EXPECT_EQ(c.v_Code, 72);
  b = of(gsm0480_gen_reject(1, 0x82, 2));
  EXPECT_EQ(guf1_6Asn1ScanFacilityComponent(b.data(), u16(b.size()), 2, &c), 158);
  EXPECT_EQ(c.v_ProblemTag, 0x82);
  EXPECT_EQ(c.v_Code, 2);
}

// Structural faults of a component (the scan's classification 159) and codes it does not know.
TEST(CmFacility, FaultyComponentsAreClassified) {
  struct Case {
    const char* what;
    Bytes component;
    u8 carrier, classification;
  };
  const Case cases[] = {
      {"long-form length 0x82", {0xA1, 0x82, 0x00, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3B}, 1, 159},
      {"indefinite length on a primitive", {0xA1, 0x06, 0x02, 0x80, 0x01, 0x02, 0x01, 0x3B}, 1, 159},
      {"unknown operation", {0xA1, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x63}, 1, 157},
      {"Return Result in a REGISTER", {0xA2, 0x03, 0x02, 0x01, 0x01}, 1, 154},
      {"Return Error 9 without parameter", {0xA3, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x09}, 0, 158},
      {"indefinite Return Result",
       {0xA2, 0x80, 0x02, 0x01, 0x01, 0x30, 0x80, 0x02, 0x01, 0x3B, 0x00, 0x00, 0x00, 0x00}, 0, 152},
  };
  for (const Case& k : cases) {
    t_cmr_Component c{};
    EXPECT_EQ(guf1_6Asn1ScanFacilityComponent(k.component.data(), u16(k.component.size()), k.carrier, &c),
              k.classification)
        << k.what;
  }
  // Ten nested levels.
  Bytes deep = {0x02, 0x01, 0x01};
  for (int i = 0; i < 10; ++i) {
    deep.insert(deep.begin(), {0x30, u8(deep.size())});
  }
  deep.insert(deep.begin(), {0xA1, u8(deep.size())});
  t_cmr_Component c{};
  EXPECT_EQ(guf1_6Asn1ScanFacilityComponent(deep.data(), u16(deep.size()), 0, &c), 159);
}

// A USSD dialogue that the phone starts, through SS and the MM connection double.
TEST(CmSs, UssdRequestAndItsResult) {
  boot();
  const Bytes text = packed("*#100#");
  capi(kSps, CAPI_SS_FACILITY_REQ,
       {v(0xA1), v(59), lv({}), lv({}), lv({}), lv({}), lv({}), lv({0x0F}), lv(text), lv({}), lv({}), lv({}), lv({1})});
  EXPECT_EQ(bodies(kCmm, MMCM_EST_REQ), (std::vector<Bytes>{{0x1B, 0}}));
  from_cmm(MMCM_EST_CNF, {0x1B});
  const Bytes reg = last_air();
  ss_request req{};
  ASSERT_EQ(gsm0480_decode_ss_request(reinterpret_cast<const gsm48_hdr*>(reg.data()), u16(reg.size()), &req), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(req.ussd_text), "*#100#");
  // The network answers in RELEASE COMPLETE with the Return Result.
  const Bytes result = of(gsm0480_gen_ussd_resp_7bit(req.invoke_id, "Your extension is 1001"));
  Bytes rc = {0x9B, 0x2A, 0x1C, u8(result.size())};
  rc.insert(rc.end(), result.begin(), result.end());
  from_cmm(MMCM_DATA_IND, rc);
  const auto cnf = bodies(kSps, CAPI_SS_FACILITY_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  t_guf_DecodeTable t{};
  auto* m = reinterpret_cast<t_MsgHeader*>(RtkGetMemory(u32(8 + cnf[0].size())));
  m->v_Length = u16(8 + cnf[0].size());
  std::memcpy(reinterpret_cast<u8*>(m) + 8, cnf[0].data(), cnf[0].size());
  ASSERT_TRUE(guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_CNF, m, &t));
  EXPECT_EQ(*guf3_3CapiGetParameter(0, &t), 0xA2);
  EXPECT_EQ(*guf3_3CapiGetParameter(1, &t), 59);
  const u8* s = guf3_3CapiGetParameter(6, &t);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(unpacked(s + 1, s[0]), "Your extension is 1001");
  RtkReleaseMemory(m);
  EXPECT_EQ(bodies(kCmm, MMCM_REL_REQ), (std::vector<Bytes>{{0x1B}}));
  EXPECT_EQ(v_cm_ss_send_ti, CM_FREE);
}

}  // namespace

extern "C" {
#include <osmocom/gsm/gsm0411_utils.h>
}

namespace {

// ---- SMS against libosmocore's network-side CP and RP machines ------------------------------------
// The MM connection double opens every SMS connection at once; the phone's CP messages go
// to the network's CP entity, whose messages come back as MM data indications, some of
// them lost on the way as the case says. libosmocore's own timers are not run.
struct SmsNet {
  gsm411_smc_inst smc{};
  gsm411_smr_inst smr{};
  int cp_acks_to_drop = 0;   // the network's CP-ACKs that never arrive
  int answer_after = 1;      // the phone's CP-DATA count at which the RP-ACK is sent (0: never)
  int cp_data_seen = 0;
  bool first = true;
  bool rp_data_pending = false;
  u8 rp_ref = 0;
  std::vector<Bytes> to_phone;
};
SmsNet* g_net = nullptr;

int net_mm_send(gsm411_smc_inst*, int msg_type, msgb* msg, int cp_msg_type) {
  if (msg_type == GSM411_MMSMS_DATA_REQ) {
    gsm411_push_cp_header(msg, GSM48_PDISC_SMS, 8 /* the phone's transaction 0, seen from the network */, u8(cp_msg_type));
    if (cp_msg_type == GSM411_MT_CP_ACK && g_net->cp_acks_to_drop > 0) {
      --g_net->cp_acks_to_drop;
    } else {
      g_net->to_phone.emplace_back(msgb_data(msg), msgb_data(msg) + msgb_length(msg));
    }
  }
  msgb_free(msg);
  return 0;
}
int net_mn_recv(gsm411_smc_inst*, int msg_type, msgb* msg) { return gsm411_smr_recv(&g_net->smr, msg_type, msg); }
int net_mn_send(gsm411_smr_inst*, int msg_type, msgb* msg) { return gsm411_smc_send(&g_net->smc, msg_type, msg); }
int net_rl_recv(gsm411_smr_inst*, int msg_type, msgb* msg) {
  if (msg_type == GSM411_SM_RL_DATA_IND) {
    const auto* rp = reinterpret_cast<const gsm411_rp_hdr*>(static_cast<const u8*>(msgb_l3(msg)) + 2);
    g_net->rp_ref = rp->msg_ref;
    g_net->rp_data_pending = true;
  }
  return 0;
}
void net_answer() {
  if (!g_net->rp_data_pending || g_net->answer_after == 0 || g_net->cp_data_seen < g_net->answer_after) return;
  g_net->rp_data_pending = false;
  msgb* m = gsm411_msgb_alloc();
  gsm411_push_rp_header(m, GSM411_MT_RP_ACK_MT, g_net->rp_ref);
  gsm411_smr_send(&g_net->smr, GSM411_SM_RL_REPORT_REQ, m);
}

std::vector<Bytes> g_from_phone;
void sms_double(const t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m);
  if ((m->s_Receiver & 0xFF) != kCmm || m->v_Length < 9 || (b[8] & 0x0F) != 9) return;
  if (m->v_OperationType == MMCM_EST_REQ) kit_Post(kCmm, CMR_PROCESS, MMCM_EST_CNF, 9, [t = b[8]](u8* r) { r[8] = t; });
  if (m->v_OperationType == MMCM_DATA_REQ) g_from_phone.emplace_back(b + 8, b + m->v_Length);
}

// Runs the phone and the network for `ms`, passing messages both ways.
void pump(u32 ms) {
  for (u32 t = 0; t < ms; t += 10) {
    run(10);
    const std::vector<Bytes> up = std::move(g_from_phone);
    g_from_phone.clear();
    for (const Bytes& cp : up) {
      msgb* msg = gsm411_msgb_alloc();
      msg->l3h = msgb_put(msg, u32(cp.size()));
      std::memcpy(msg->l3h, cp.data(), cp.size());
      if (cp[1] == GSM411_MT_CP_DATA) ++g_net->cp_data_seen;
      gsm411_smc_recv(&g_net->smc, g_net->first ? GSM411_MMSMS_EST_IND : GSM411_MMSMS_DATA_IND, msg, cp[1]);
      g_net->first = false;
      msgb_free(msg);
      net_answer();
    }
    const std::vector<Bytes> down = std::move(g_net->to_phone);
    g_net->to_phone.clear();
    for (const Bytes& cp : down) from_cmm(MMCM_DATA_IND, cp);
  }
}

TEST(CmSms, MobileOriginatedAgainstTheNetworksCpAndRpMachines) {
  struct Case {
    const char* what;
    int cp_acks_to_drop, answer_after;
    u32 wait_ms;
    Bytes result;        // bearer, cause select, cause of CAPI_SMS_TRANSMIT_CNF
    size_t cp_data_sent;  // by the phone
  };
  const Case cases[] = {
      {"acknowledged", 0, 1, 500, {0, 0, 0}, 1},
      {"first CP-ACK lost: TC1M retransmits", 1, 2, 21000, {0, 0, 0}, 2},
      {"CP-ACKs lost: TC1M ends the transfer", 99, 0, 41000, {0, 0x41, 38}, 2},
      {"no RP answer: TR1M ends the transfer", 0, 0, 43000, {0, 0x41, 38}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot();
    SmsNet net;
    g_net = &net;
    net.cp_acks_to_drop = c.cp_acks_to_drop;
    net.answer_after = c.answer_after;
    gsm411_smc_init(&net.smc, 1, 1, net_mn_recv, net_mm_send);
    gsm411_smr_init(&net.smr, 1, 1, net_rl_recv, net_mn_send);
    g_from_phone.clear();
    g_kit_script = sms_double;
    // {total, service-centre address {length, type, digits}, SMS-SUBMIT}
    const Bytes msg = {17, 4, 0x91, 0x44, 0x77, 0xF8, 0x01, 0x00, 0x04, 0x81, 0x00, 0x10, 0x00, 0x00, 0x02, 0xE8, 0x32, 0x0A};
    capi(kSpm, CAPI_SMS_TRANSMIT_REQ, {v(0), lv(Bytes(msg.begin() + 1, msg.end()))});
    size_t sent = 0;
    for (u32 t = 0; t < c.wait_ms; t += 500) {
      pump(500);
    }
    for (const Bytes& b : air()) {
      if (b.size() >= 2 && b[1] == 0x01) ++sent;
    }
    EXPECT_EQ(sent, c.cp_data_sent);
    const auto cnf = bodies(kSpm, CAPI_SMS_TRANSMIT_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    EXPECT_EQ(Bytes(cnf[0].begin(), cnf[0].begin() + 3), c.result);
    EXPECT_EQ(bodies(kCmm, MMCM_REL_REQ), (std::vector<Bytes>{{0x09}}));
    EXPECT_EQ(v_cm_sms_send_ti, CM_FREE);
    g_kit_script = nullptr;
    g_net = nullptr;
    gsm411_smc_clear(&net.smc);
    gsm411_smr_clear(&net.smr);
  }
}

}  // namespace

namespace {

TEST(CmCalls, EmergencyCallAndReestablishmentAfterALinkFailure) {
  boot();
  capi(kSpc, CAPI_CALL_SETUP_EMERGENCY_REQ, {lv({}), v(0)});
  EXPECT_EQ(bodies(kCmm, MMCM_EST_EM_REQ), (std::vector<Bytes>{{0x03}}));
  from_cmm(MMCM_EST_CNF, {0x03});
  EXPECT_EQ(last_air(), (Bytes{0x03, 0x0E, 0x04, 0x03, 0x20, 0x02, 0x80})) << "EMERGENCY SETUP, EFR and full rate";
  from_cmm(MMCM_DATA_IND, {0x83, 0x02});
  from_cmm(MMCM_DATA_IND, {0x83, 0x07});
  ASSERT_EQ(cc_state(0), s_cc_Active);
  // A hold without answer runs while the link fails; after the re-establishment the timer
  // goes on with the time it had left.
  capi(kSpc, CAPI_CALL_HOLD_REQ, {v(0)});
  kit_Run(5 * VTIME_NS_PER_S);
  kit_ClearLog();
  from_cmm(MMCM_ERR_IND, {0x03, 17});
  EXPECT_EQ(cc_state(0), s_cc_ReestCnf);
  EXPECT_EQ(to_spc(CAPI_CALL_CDUR_SUSPEND_IND).size(), 1u);
  EXPECT_EQ(bodies(kCmm, MMCM_REEST_REQ), (std::vector<Bytes>{{0x03}}));
  kit_Run(20 * VTIME_NS_PER_S);
  EXPECT_TRUE(to_spc(CAPI_CALL_HOLD_CNF).empty()) << "suspended";
  from_cmm(MMCM_REEST_CNF, {0x03});
  from_cmm(MMCM_SYNC_IND, {0x03, 0, 1, 1});  // full-rate traffic channel, speech
  EXPECT_EQ(cc_state(0), s_cc_Active);
  EXPECT_EQ(to_spc(CAPI_CALL_CDUR_RESUME_IND).size(), 1u);
  kit_Run(9 * VTIME_NS_PER_S);
  EXPECT_TRUE(to_spc(CAPI_CALL_HOLD_CNF).empty());
  kit_Run(2 * VTIME_NS_PER_S);
  EXPECT_EQ(to_spc(CAPI_CALL_HOLD_CNF), (std::vector<Bytes>{{0, 0x41, 38}})) << "15 s of hold timer in all";
  // MM gives up: the call ends with the local cause.
  from_cmm(MMCM_REL_IND, {0x03, 0, 17});
  EXPECT_EQ(cc_state(0), s_cc_Null);
  EXPECT_EQ(to_spc(CAPI_CALL_DISCONNECT_IND).at(0), (Bytes{0, 0x41, 45, 0}));
}

TEST(CmSms, MobileTerminatedFromTheNetworksRpMachine) {
  boot();
  SmsNet net;
  g_net = &net;
  gsm411_smc_init(&net.smc, 2, 1, net_mn_recv, net_mm_send);
  gsm411_smr_init(&net.smr, 2, 1, net_rl_recv, net_mn_send);
  g_from_phone.clear();
  g_kit_script = sms_double;
  // The network's RP-DATA: originator (service centre), no destination, an SMS-DELIVER.
  msgb* m = gsm411_msgb_alloc();
  const Bytes rp = {0x04, 0x91, 0x44, 0x77, 0xF8, 0x00, 0x11, 0x04, 0x04, 0x81, 0x10, 0x10, 0x00, 0x00,
                    0x21, 0x30, 0x12, 0x00, 0x00, 0x00, 0x00, 0x02, 0xE8, 0x32};
  std::memcpy(msgb_put(m, u32(rp.size())), rp.data(), rp.size());
  gsm411_push_rp_header(m, GSM411_MT_RP_DATA_MT, 42);
  // The network's transaction 0 is the phone's 8: the first CP-DATA opens the connection.
  net.first = false;
  gsm411_smr_send(&net.smr, GSM411_SM_RL_DATA_REQ, m);
  ASSERT_EQ(net.to_phone.size(), 0u) << "the CP entity waits for its MM connection";
  msgb* est = gsm411_msgb_alloc();
  gsm411_smc_recv(&net.smc, GSM411_MMSMS_EST_CNF, est, 0);
  msgb_free(est);
  ASSERT_EQ(net.to_phone.size(), 1u);
  Bytes first = net.to_phone[0];
  net.to_phone.clear();
  first[0] = 0x09;  // as the network sends it: its own transaction
  from_cmm(MMCM_EST_IND, first);
  const auto ind = bodies(kSpm, CAPI_SMS_RECEIVE_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(Bytes(ind[0].begin() + 2, ind[0].begin() + 7), (Bytes{0x04, 0x91, 0x44, 0x77, 0xF8}));
  EXPECT_EQ(air().at(0), (Bytes{0x89, 0x04})) << "CP-ACK";
  capi(kSpm, CAPI_SMS_RECEIVE_RSP, {v(0), v(0), lv({})});
  EXPECT_EQ(last_air(), (Bytes{0x89, 0x01, 0x02, 0x02, 42})) << "RP-ACK";
  from_cmm(MMCM_DATA_IND, {0x09, 0x04});
  EXPECT_EQ(bodies(kCmm, MMCM_REL_REQ), (std::vector<Bytes>{{0x89}}));
  EXPECT_EQ(v_cm_sms_rec_ti, CM_FREE);
  g_kit_script = nullptr;
  g_net = nullptr;
  gsm411_smc_clear(&net.smc);
  gsm411_smr_clear(&net.smr);
}

}  // namespace
