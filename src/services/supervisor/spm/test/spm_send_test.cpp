// The SMS supervisor's send path on the kernel, beside SAP and the SIM card model: the
// SIM-access supervisor (a double, 37) starts EF-SMSS's initialisation and answers the
// restriction checks, the call-manager router (a double, 25) answers the transmissions as
// each test scripts it, and a client (42) sends the requests. EF-SMSS is read back from the
// card.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_requests.h"
#include "supervisor/spm.h"
#include "supervisor/upv.h"

namespace {

t_FsmCtx s_PROCESS_SPM_KIT;
constexpr t_ProcessName kCmr = SPM_CMR_PROCESS;
constexpr u64 kTickNs = u64(RTK_TICK_US) * 1000;

struct Transmission {
  u64 when_ns;
  std::vector<u8> cm_message;  // length, service centre and TPDU
  u8 bearer;
};

std::vector<Transmission> g_tx;
std::vector<u8> g_cmr_causes;  // the router's answers in turn (cause select; 0 success)
u8 g_restriction_cause;        // 0: the check passes, else its error's cause select

void script(const t_MsgHeader* m) {
  if (m->v_OperationType == SPV_CHECK_RESTRICTION_REQ) {
    if (g_restriction_cause == 0) {
      kit_Post(ST_ACC, SPM_PROCESS, SPV_CHECK_RESTRICTION_CNF, sizeof(t_upv_CheckRestrictionCnf));
    } else {
      kit_Post(ST_ACC, SPM_PROCESS, SPV_CHECK_RESTRICTION_ERR, sizeof(t_upv_CheckRestrictionErr), [](u8* msg) {
        auto* e = reinterpret_cast<t_upv_CheckRestrictionErr*>(msg);
        e->v_CauseSelect = g_restriction_cause;
        e->v_Cause = 3;
      });
    }
  } else if (m->v_OperationType == T_CAPI_SMS_TRANSMIT_REQ) {
    const auto* req = reinterpret_cast<const T_capi_sms_TransmitReq*>(m);
    g_tx.push_back({vtime_now_ns(), std::vector<u8>(req->a_CmMessage, req->a_CmMessage + 1 + req->a_CmMessage[0]),
                    req->v_BearerService});
    const u8 cause = g_tx.size() <= g_cmr_causes.size() ? g_cmr_causes[g_tx.size() - 1] : 0;
    kit_Post(kCmr, SPM_PROCESS, T_CAPI_SMS_TRANSMIT_CNF, sizeof(T_capi_sms_TransmitCnf), [cause](u8* msg) {
      auto* c = reinterpret_cast<T_capi_sms_TransmitCnf*>(msg);
      c->v_CauseSelect = cause;
      c->v_Cause = cause != 0 ? 41 : 0;
    });
  }
}

// Boots with EF-SMSS holding `smss` and initialises it as the SIM-access supervisor does.
void start(const std::string& smss = "FE FF") {
  StOptions o;
  o.doubles = {kCmr};  // the call-manager router, not built yet
  const u32 size = u32(smss.size() + 1) / 3;
  o.card = st_Card("ef 3F00/7F10/6F43 transparent size=" + std::to_string(size) +
                   " read=chv1 update=chv1 name=SMSS\ndata 3F00/7F10/6F43 " + smss + "\n");
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPM_KIT}, a_spm_InitWithoutSmsPpMt, RTK_PROCESS_FSM, SPM_PROCESS, &s_NAMES_SPM}};
  o.task14_init = [] {
    s_PROCESS_SPM_KIT = t_FsmCtx{};
    spm0_0InitProcess();
  };
  st_Boot(o);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({UPV_IDX_SMSS});
  g_tx.clear();
  g_cmr_causes.clear();
  g_restriction_cause = 0;
  g_kit_script = script;
  kit_Send(ST_ACC, SPM_PROCESS, SPV_SMS_START_INIT_SMSS_REQ, 16, [](u8* m) {
    m[12] = SPM_INIT_ID_SMSS;
    m[13] = 1;
  });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, SPV_START_INIT_CNF) != 0; }));
  ASSERT_EQ(st_Received(ST_ACC, SPV_START_INIT_CNF)[0].byte(12), SPM_INIT_ID_SMSS);
  kit_ClearLog();
}

t_spm_AppiSendMsgReq text_request(u8 status = SPM_STATUS_TO_BE_SENT, u8 bearer = 0) {
  t_spm_AppiSendMsgReq r;
  std::memset(&r, 0, sizeof r);
  r.v_MessageNumber = 9;
  r.v_BearerType = bearer;
  r.v_MessageStatus = status;
  std::strcpy(r.s_ServCentAdd.a_PhoneNumber, "+491710760000");
  r.s_ServCentAdd.v_TonNpi = UPV_TON_NPI_NONE;
  t_spm_SubmitMessageTPDU& s = r.u_MsgTPDU;
  std::strcpy(s.s_DestAdd.a_PhoneNumber, "+4912345678");
  s.s_DestAdd.v_TonNpi = UPV_TON_NPI_NONE;
  s.v_BitFieldByte1.v_VPF = 2;
  s.u_VP.s_Relative = {0, 0, 0, 1};
  s.s_PID = {SPM_PID_NONE, SPM_PID_NONE};
  s.s_DCS = {SPM_ALPHABET_GSM, SPM_CLASS_NONE, 0};
  const u8 text[] = "Hello";
  spm4_005EncodeUDHAndUDFromBasicFormat(text, SPM_ALPHABET_GSM, s.a_UserData);
  return r;
}

void send(const t_spm_AppiSendMsgReq& r) {
  kit_Send(ST_CLIENT, SPM_PROCESS, APPI_SMS_SEND_MSG_REQ, sizeof r, [r](u8* m) {
    std::memcpy(m + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(&r) + sizeof(t_MsgHeader),
                sizeof r - sizeof(t_MsgHeader));
  });
}

// A SUBMIT PDU: service centre +4917, message reference 0, destination +12, "Z" in 8 bits.
void send_pdu() {
  kit_Send(ST_CLIENT, SPM_PROCESS, APPI_SMS_SEND_MSG_PDU_REQ, sizeof(t_spm_AppiSendMsgPduReq), [](u8* m) {
    auto* r = reinterpret_cast<t_spm_AppiSendMsgPduReq*>(m);
    const u8 pdu[] = {13, 0x03, 0x91, 0x94, 0x71, 0x01, 0x00, 0x02, 0x91, 0x21, 0x00, 0x04, 0x01, 0x5A};
    std::memcpy(r->a_LengthAndMessagePdu, pdu, sizeof pdu);
  });
}

u32 answers() {
  return st_Count(ST_CLIENT, APPI_SMS_SEND_MSG_CNF) + st_Count(ST_CLIENT, APPI_SMS_SEND_MSG_ERR) +
         st_Count(ST_CLIENT, APPI_SMS_SEND_MSG_PDU_CNF) + st_Count(ST_CLIENT, APPI_SMS_SEND_MSG_PDU_ERR);
}

std::vector<u8> smss_on_card() {
  const StMessage m = req_binary_read(UPV_IDX_SMSS);
  return m.body(12, m.half(10));
}

// The TP-MR of a transmitted SUBMIT: after the service centre and the first octet.
u8 message_reference(const Transmission& t) { return t.cm_message[1 + 1 + t.cm_message[1] + 1]; }

struct RetryCase {
  const char* name;
  std::vector<u8> causes;  // the router's answers
  u32 transmissions;
  t_OperationType answer;
};

// Every transmission carries the same bytes and message reference; retransmissions follow
// the failures 434 ticks later; one answer ends the send.
TEST(SpmSend, FailedTransmissionsAreRetriedTwiceThenAnswered) {
  const RetryCase cases[] = {
      {"success at once", {0}, 1, APPI_SMS_SEND_MSG_CNF},
      {"two failures then success", {1, 1, 0}, 3, APPI_SMS_SEND_MSG_CNF},
      {"three failures", {1, 1, 1}, 3, APPI_SMS_SEND_MSG_ERR},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    g_cmr_causes = c.causes;
    send(text_request());
    ASSERT_TRUE(st_RunUntil([] { return answers() != 0; }, 20 * VTIME_NS_PER_S));
    kit_Run(10 * VTIME_NS_PER_S);  // nothing more comes
    ASSERT_EQ(g_tx.size(), c.transmissions);
    EXPECT_EQ(answers(), 1u);
    EXPECT_EQ(st_Count(ST_CLIENT, c.answer), 1u);
    EXPECT_EQ(st_Count(ST_ACC, SPV_CHECK_RESTRICTION_REQ), 1u) << "one restriction check";
    for (size_t i = 0; i < g_tx.size(); ++i) {
      EXPECT_EQ(g_tx[i].cm_message, g_tx[0].cm_message) << "transmission " << i;
      EXPECT_EQ(message_reference(g_tx[i]), 255);
      if (i > 0) {
        const u64 gap = g_tx[i].when_ns - g_tx[i - 1].when_ns;
        // Ticks follow the frame interrupt: a tick or two of play.
        EXPECT_GE(gap, (SPM_RETRY_TICKS - 2) * kTickNs) << "transmission " << i;
        EXPECT_LE(gap, (SPM_RETRY_TICKS + 2) * kTickNs) << "transmission " << i;
      }
    }
    // The transmission decodes to the request with its message reference.
    t_spm_Sms sent;
    ASSERT_EQ(SPM_STATUS_TO_BE_SENT, spm2_5DecodeSms(g_tx[0].cm_message.data() + 1, g_tx[0].cm_message[0], &sent,
                                                     SPM_STATUS_TO_BE_SENT));
    EXPECT_STREQ(sent.u_SmsTPDU.s_Submit.s_DestAdd.a_PhoneNumber, "+4912345678");
    EXPECT_STREQ(sent.s_ServCentAdd.a_PhoneNumber, "+491710760000");
    const StMessage answer = st_Received(ST_CLIENT, c.answer)[0];
    if (c.answer == APPI_SMS_SEND_MSG_CNF) {
      const auto* cnf = reinterpret_cast<const t_spm_AppiSendMsgCnf*>(answer.bytes.data());
      EXPECT_EQ(cnf->v_MessageNumber, 9);
      EXPECT_EQ(cnf->v_MessageStatus, SPM_STATUS_SENT);
      EXPECT_EQ(cnf->u_MsgTPDU.v_MsgRef, 255);
    } else {
      const auto* err = reinterpret_cast<const t_spm_AppiSendMsgErr*>(answer.bytes.data());
      EXPECT_EQ(err->v_CauseSelect, 1);
      EXPECT_EQ(err->v_Cause, 41);
    }
    EXPECT_EQ(smss_on_card(), (std::vector<u8>{0xFF, 0xFF}));
  }
}

// The message reference wraps from 255 to 0, each written to EF-SMSS (its other bytes
// 0xFF: memory not full).
TEST(SpmSend, MessageReferenceWrapsAndIsWrittenToTheSim) {
  start("FE FF FF");
  send(text_request());
  ASSERT_TRUE(st_RunUntil([] { return answers() == 1; }));
  EXPECT_EQ(smss_on_card(), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
  send(text_request());
  ASSERT_TRUE(st_RunUntil([] { return answers() == 2; }));
  ASSERT_EQ(g_tx.size(), 2u);
  EXPECT_EQ(message_reference(g_tx[0]), 255);
  EXPECT_EQ(message_reference(g_tx[1]), 0);
  EXPECT_EQ(spm_MsgRef(), 0);
  EXPECT_EQ(smss_on_card(), (std::vector<u8>{0x00, 0xFF, 0xFF}));
}

TEST(SpmSend, APduSendIsNotRetried) {
  start();
  g_cmr_causes = {1, 0};
  send_pdu();
  ASSERT_TRUE(st_RunUntil([] { return answers() != 0; }));
  kit_Run(10 * VTIME_NS_PER_S);
  ASSERT_EQ(g_tx.size(), 1u);
  EXPECT_EQ(message_reference(g_tx[0]), 255) << "the reference is written into the PDU";
  const auto errs = st_Received(ST_CLIENT, APPI_SMS_SEND_MSG_PDU_ERR);
  ASSERT_EQ(errs.size(), 1u);
  const auto* err = reinterpret_cast<const t_spm_AppiSendMsgPduErr*>(errs[0].bytes.data());
  EXPECT_EQ(err->v_CauseSelect, 1);
  EXPECT_EQ(err->a_LengthAndMessagePdu[0], 13);
}

struct RefusalCase {
  const char* name;
  t_spm_AppiSendMsgReq request;
  u8 restriction_cause;
  u8 select, cause;
  u32 restriction_checks;
};

// Refusals are answered once, with the cause, and nothing is transmitted.
TEST(SpmSend, RefusedSendsAnswerTheirCause) {
  t_spm_AppiSendMsgReq bad_sca = text_request();
  std::strcpy(bad_sca.s_ServCentAdd.a_PhoneNumber, "12?");
  t_spm_AppiSendMsgReq bad_alphabet = text_request();
  bad_alphabet.u_MsgTPDU.s_DCS.v_Alphabet = 3;
  t_spm_AppiSendMsgReq report_asked = text_request();
  report_asked.u_MsgTPDU.v_BitFieldByte1.v_SRR = 1;
  const RefusalCase cases[] = {
      {"received status", text_request(SPM_STATUS_TO_BE_READ), 0, SPM_CAUSE_SELECT, SPM_CAUSE_INVALID, 0},
      {"invalid service centre", bad_sca, 0, SPM_CAUSE_SELECT, SPM_CAUSE_INVALID_SCA, 0},
      {"reserved alphabet", bad_alphabet, 0, SPM_CAUSE_SELECT, SPM_CAUSE_INVALID, 0},
      {"restriction refused", text_request(), 71, 71, 3, 1},
      {"status report without EF-SMSR read", report_asked, 0, SPM_CAUSE_SELECT, SPM_CAUSE_SERVICE, 0},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    g_restriction_cause = c.restriction_cause;
    send(c.request);
    ASSERT_TRUE(st_RunUntil([] { return answers() != 0; }));
    kit_Run(VTIME_NS_PER_S);
    const auto errs = st_Received(ST_CLIENT, APPI_SMS_SEND_MSG_ERR);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(answers(), 1u);
    const auto* err = reinterpret_cast<const t_spm_AppiSendMsgErr*>(errs[0].bytes.data());
    EXPECT_EQ(err->v_CauseSelect, c.select);
    EXPECT_EQ(err->v_Cause, c.cause);
    EXPECT_EQ(st_Count(ST_ACC, SPV_CHECK_RESTRICTION_REQ), c.restriction_checks);
    EXPECT_TRUE(g_tx.empty());
  }
}

struct SmssCase {
  const char* name;
  std::string file;                   // EF-SMSS on the card
  std::vector<u8> after_send;         // after one send
  std::vector<u8> after_memory_avail;  // then after T_capi_sms_MemoryAvailCnf
};

// EF-SMSS is written whole on each send: the reference, the memory-capacity flag as read
// (0xFE: exceeded) until memory is available again, further bytes 0xFF; a one-byte file
// holds only the reference.
TEST(SpmSend, EfSmssKeepsTheMemoryFlagUntilMemoryIsAvailable) {
  const SmssCase cases[] = {
      {"one byte", "10", {0x11}, {0x11}},
      {"flag clear", "10 FF 00", {0x11, 0xFF, 0xFF}, {0x11, 0xFF, 0xFF}},
      {"flag set", "10 FE", {0x11, 0xFE}, {0x11, 0xFF}},
  };
  for (const SmssCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.file);
    send(text_request());
    ASSERT_TRUE(st_RunUntil([] { return answers() != 0; }));
    EXPECT_EQ(smss_on_card(), c.after_send);
    kit_Send(kCmr, SPM_PROCESS, T_CAPI_SMS_MEMORY_AVAIL_CNF, 12);
    kit_Run(VTIME_NS_PER_S);
    EXPECT_EQ(smss_on_card(), c.after_memory_avail);
  }
}

// The service states after EF-SMSS is read: sending is allowed once CHV1 is verified; the
// files not read yet answer 0.
TEST(SpmSend, ServiceStatesFollowTheFilesRead) {
  start();
  const StMessage m = st_RequestTo(SPM_PROCESS, APPI_SMS_SERVICES_REQ, APPI_SMS_SERVICES_REQ, 12);
  ASSERT_EQ(m.op, APPI_SMS_SERVICES_CNF);
  const auto* cnf = reinterpret_cast<const t_upv_AppiServicesCnf*>(m.bytes.data());
  EXPECT_EQ(cnf->v_ServiceBloc, 1);
  const u8 expected[6] = {0, 0, UPV_VERDICT_CHV1_VERIFIED, 0, 0, 0};
  for (u8 i = 0; i < 6; ++i) EXPECT_EQ(cnf->a_AccConditions[i], expected[i]) << "service " << int(i);
}

// Without the packet network the circuit domain carries the message, and the confirm says so.
TEST(SpmSend, PacketBearerFallsBackToCircuit) {
  start();
  send(text_request(SPM_STATUS_TO_BE_SENT, 1));
  ASSERT_TRUE(st_RunUntil([] { return answers() != 0; }));
  ASSERT_EQ(g_tx.size(), 1u);
  EXPECT_EQ(g_tx[0].bearer, 0);
  const auto cnfs = st_Received(ST_CLIENT, APPI_SMS_SEND_MSG_CNF);
  ASSERT_EQ(cnfs.size(), 1u);
  EXPECT_EQ(reinterpret_cast<const t_spm_AppiSendMsgCnf*>(cnfs[0].bytes.data())->v_BearerType, 0);
}

}  // namespace
