// The SMS supervisor's SIM files and receive path on the kernel (spm_testkit.h): the
// call-manager router's double delivers messages and takes the answers; what ends on the
// card is read back from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mmi_core/lk.h"
#include "sms/sms_store.h"
#include "spm_testkit.h"
#include "supervisor/upv.h"

namespace {

constexpr t_ProcessName kCmr = SK_CMR;
constexpr t_ProcessName kMmi = SK_MMI;
constexpr t_ProcessName kAt = SK_AT;
constexpr u8 kRecords = SK_RECORDS;
constexpr u8 kVmwi = SK_VMWI;

std::vector<u8> hex(const std::string& s) { return sk_Hex(s); }
std::vector<u8> deliver(u8 pid, u8 dcs, const std::string& ud = "02 C8 34", u8 fo = 0x04,
                        const std::string& oa = "04 81 21 43") {
  return sk_Deliver(pid, dcs, ud, fo, oa);
}

// A STATUS-REPORT for message reference 7 to +1234: delivered.
std::vector<u8> status_report() {
  return hex("03 91 94 71 06 07 04 81 21 43 52 10 10 00 00 00 00 52 10 10 00 00 01 00 00");
}

std::string record_line(u8 record, u8 status, const std::vector<u8>& pdu) { return sk_RecordLine(record, status, pdu); }
void start(const CardSetup& s = CardSetup{}) { sk_Start(s); }
void receive(const std::vector<u8>& rp_user_data) { sk_Receive(rp_user_data); }
std::vector<u8> binary_on_card(u8 index) { return sk_BinaryOnCard(index); }
std::vector<u8> statuses_on_card() { return sk_StatusesOnCard(); }

constexpr u8 kAck = 0;
constexpr u8 kErr22 = 22;
constexpr u8 kErr111 = 111;
constexpr u8 kNone = 255;

struct ReceiveCase {
  const char* name;
  std::vector<u8> pdu;
  CardSetup setup;
  bool phone_full;
  bool app_ready;
  u8 answer;        // kAck or the RP-ERROR cause
  u8 indicated;     // the indication's v_ExtendedMsg, kNone when none
  u8 position;      // its v_PosInSim
  u8 status;        // its v_MessageStatus
  std::vector<u8> sim;   // the records' status bytes afterwards
  std::vector<u8> smss;  // EF-SMSS afterwards
  std::vector<u8> vmwi;  // EF-VMWI afterwards
  u8 waiting_type;       // the waiting indication's type, kNone when none
  u8 waiting_mode;
};

CardSetup full() {
  CardSetup s;
  s.sim_full = true;
  return s;
}

// EF-SMS that only CHV2 may write: not writable with CHV1 verified.
CardSetup read_only() {
  CardSetup s;
  s.sms_update = "chv2";
  return s;
}

// EF-VMWI with voice mail waiting on line 1.
CardSetup vmwi_set() {
  CardSetup s;
  s.vmwi = "5A 55";
  return s;
}

TEST(SpmReceive, EachMessageIsAnsweredOnceStoredOrNotAndIndicated) {
  // The card's free records are all 0xFF.
  const std::vector<u8> free3 = {0xFF, 0xFF, 0xFF};
  const std::vector<u8> first3 = {3, 0xFF, 0xFF};
  const std::vector<u8> read3 = {1, 1, 1};
  const std::vector<u8> smss = {0xFE, 0xFF};
  const std::vector<u8> smss_full = {0xFE, 0xFE};
  const std::vector<u8> vmwi = {0x55, 0x55};
  // User data "Hi"; 8-bit with a special-message element: voice, store, 2 waiting.
  const std::string header_ud = "06 04 01 02 80 02 41";
  const ReceiveCase cases[] = {
      {"no class: on the SIM", deliver(0x00, 0x00), {}, false, true, kAck, 0, 1, 3, first3, smss, vmwi, kNone, 0},
      {"class 0 (flash): not stored", deliver(0x00, 0x10), {}, false, true, kAck, 1, 0, 3, free3, smss, vmwi, kNone, 0},
      {"class 1: the phone memory", deliver(0x00, 0x11), {}, false, true, kAck, 1, 0, 3, free3, smss, vmwi, kNone, 0},
      {"class 2: on the SIM", deliver(0x00, 0x12), {}, false, true, kAck, 0, 1, 3, first3, smss, vmwi, kNone, 0},
      {"short message type 0: discarded", deliver(0x40, 0x00), {}, false, true, kAck, kNone, 0, 0, free3, smss, vmwi,
       kNone, 0},
      {"SIM full: the phone memory", deliver(0x00, 0x00), full(), false, true, kAck, 1, 0, 3, read3, smss, vmwi, kNone,
       0},
      {"SIM full, class 2: refused", deliver(0x00, 0x12), full(), false, true, kErr111, 2, 0, 3, read3, smss, vmwi,
       kNone, 0},
      {"SIM and phone full", deliver(0x00, 0x00), full(), true, true, kErr22, 3, 0, 3, read3, smss_full, vmwi, kNone,
       0},
      {"EF-SMS not writable: the phone memory", deliver(0x00, 0x00), read_only(), false, true, kAck, 1, 0, 3, free3,
       smss, vmwi, kNone, 0},
      {"EF-SMS not writable, class 2: refused", deliver(0x00, 0x12), read_only(), false, true, kErr111, kNone, 0, 0,
       free3, smss, vmwi, kNone, 0},
      {"application not ready", deliver(0x00, 0x00), {}, false, false, kErr111, kNone, 0, 0, free3, smss, vmwi, kNone,
       0},
      {"status report: on the SIM", status_report(), {}, false, true, kAck, 0, 1, 27, first3, smss, vmwi, kNone, 0},
      {"waiting by DCS, discard group", deliver(0x00, 0xC8), {}, false, true, kAck, kNone, 0, 0, free3, smss,
       {0x5A, 0x55}, 0, 1},
      {"waiting by DCS, store group", deliver(0x00, 0xD8), {}, false, true, kAck, 0, 1, 3, first3, smss, {0x5A, 0x55},
       0, 1},
      {"waiting cleared by DCS", deliver(0x00, 0xC0), vmwi_set(), false, true, kAck, kNone, 0, 0, free3, smss,
       {0x55, 0x55}, 0, 2},
      {"waiting by header", deliver(0x00, 0x04, header_ud, 0x44), {}, false, true, kAck, 0, 1, 3, first3, smss,
       {0x5A, 0x55}, 0, 1},
      {"CPHS voice mail set, line 2", deliver(0x00, 0x00, "02 C8 34", 0x04, "04 D0 91 00"), {}, false, true, kAck, 0,
       1, 3, first3, smss, {0xA5, 0x55}, 0, 1},
      {"CPHS voice mail cleared", deliver(0x00, 0x00, "01 20", 0x04, "04 D0 10 00"), vmwi_set(), false, true,
       kAck, kNone, 0, 0, free3, smss, {0x55, 0x55}, 0, 2},
      {"cut PDU", hex("03 91 94 71 04 04 81 21"), {}, false, true, kErr111, kNone, 0, 0, free3, smss, vmwi, kNone, 0},
      {"user data longer than the PDU", deliver(0x00, 0x04, "09 41 42"), {}, false, true, kErr111, kNone, 0, 0, free3,
       smss, vmwi, kNone, 0},
      {"header longer than the user data", deliver(0x00, 0x04, "04 08 00 03 01", 0x44), {}, false, true, kErr111, kNone,
       0, 0, free3, smss, vmwi, kNone, 0},
  };
  for (const ReceiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.setup);
    if (c.phone_full) {
      for (u8& s : a_sms_MeRecordStatus) s = 1;
    }
    gv_SmsServiceReadInitEnd = c.app_ready ? 1 : 0;
    receive(c.pdu);
    ASSERT_TRUE(st_RunUntil([] { return st_Count(kCmr, T_CAPI_SMS_RECEIVE_RSP) != 0; }));
    kit_Run(VTIME_NS_PER_S);
    const auto answers = st_Received(kCmr, T_CAPI_SMS_RECEIVE_RSP);
    ASSERT_EQ(answers.size(), 1u) << "answered exactly once";
    const auto* rsp = reinterpret_cast<const T_capi_sms_ReceiveRsp*>(answers[0].bytes.data());
    EXPECT_EQ(rsp->v_CauseSelect, c.answer == kAck ? 0 : SPM_RP_ERROR);
    EXPECT_EQ(rsp->v_Cause, c.answer);
    const auto inds = st_Received(kMmi, APPI_SMS_RECEIVE_MSG_IND);
    const auto pdus = st_Received(kAt, APPI_SMS_RECEIVE_MSG_PDU_IND);
    if (c.indicated == kNone) {
      EXPECT_EQ(inds.size(), 0u);
      EXPECT_EQ(pdus.size(), 0u);
    } else {
      ASSERT_EQ(inds.size(), 1u);
      ASSERT_EQ(pdus.size(), 1u);
      const auto* ind = reinterpret_cast<const t_spm_AppiReceiveMsgInd*>(inds[0].bytes.data());
      EXPECT_EQ(ind->v_ExtendedMsg, c.indicated);
      EXPECT_EQ(ind->v_PosInSim, c.position);
      EXPECT_EQ(ind->v_MessageStatus, c.status);
      EXPECT_STREQ(ind->s_ServCentAdd.a_PhoneNumber, "+4917");
      const auto* pdu = reinterpret_cast<const t_spm_AppiReceiveMsgPduInd*>(pdus[0].bytes.data());
      EXPECT_EQ(std::vector<u8>(pdu->a_LengthAndMessagePdu + 1, pdu->a_LengthAndMessagePdu + 1 + pdu->a_LengthAndMessagePdu[0]),
                c.pdu);
    }
    EXPECT_EQ(statuses_on_card(), c.sim);
    EXPECT_EQ(binary_on_card(UPV_IDX_SMSS), c.smss);
    EXPECT_EQ(binary_on_card(kVmwi), c.vmwi);
    const auto waiting = st_Received(kMmi, APPI_SMS_WAITING_IND);
    if (c.waiting_type == kNone) {
      EXPECT_EQ(waiting.size(), 0u);
    } else {
      ASSERT_EQ(waiting.size(), 1u);
      const auto* w = reinterpret_cast<const t_spm_AppiWaitingInd*>(waiting[0].bytes.data());
      EXPECT_EQ(w->v_TypeMsgWaiting, c.waiting_type);
      EXPECT_EQ(w->v_ModeWaitingInd, c.waiting_mode);
    }
  }
}

// The records read at initialisation: a read message counts as used; a received record
// without service centre and a record of no known status count as free; the next message
// received takes the first free record.
TEST(SpmReceive, EfSmsIsReadAtInitialisationAndItsFreeRecordsAreUsed) {
  std::vector<u8> no_sca(deliver(0x00, 0x00));
  no_sca[0] = 0xFF;
  CardSetup s;
  s.records = record_line(1, SPM_STATUS_READ, deliver(0x00, 0x00)) + record_line(2, SPM_STATUS_TO_BE_READ, no_sca) +
              record_line(3, 0x02, deliver(0x00, 0x00));
  s.keep_log = true;
  start(s);
  const auto lists = st_Received(kMmi, APPI_SMS_STATUS_MSG_LIST_IND);
  ASSERT_EQ(lists.size(), 1u);
  const auto* l = reinterpret_cast<const t_spm_AppiStatusMsgListInd*>(lists[0].bytes.data());
  EXPECT_EQ(l->v_NbTotal, kRecords);
  EXPECT_EQ(l->v_NbFree, 2);
  EXPECT_EQ(l->v_NbRead, 1);
  EXPECT_EQ(l->v_NbToBeRead, 0);
  kit_ClearLog();
  receive(deliver(0x00, 0x00));
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kMmi, APPI_SMS_RECEIVE_MSG_IND) != 0; }));
  const StMessage received = st_Received(kMmi, APPI_SMS_RECEIVE_MSG_IND)[0];
  const auto* ind = reinterpret_cast<const t_spm_AppiReceiveMsgInd*>(received.bytes.data());
  EXPECT_EQ(ind->v_PosInSim, 2);
  EXPECT_EQ(statuses_on_card(), (std::vector<u8>{SPM_STATUS_READ, SPM_STATUS_TO_BE_READ, 0x02}));
  EXPECT_EQ(st_Count(ST_ACC, SPV_SMS_STORED_IND), 1u);
}

struct DownloadCase {
  const char* name;
  t_OperationType answer;  // the toolkit's
  u8 cause;                // of a reject
  std::vector<u8> sim_ack;
  u8 select;
  std::vector<u8> report;  // the RP user data answered to the network
};

// A data download for the SIM goes to the toolkit; the network is answered after the
// toolkit's answer, with its acknowledgement in the delivery report.
TEST(SpmReceive, SmsPpDownloadIsAnsweredAfterTheToolkit) {
  const DownloadCase cases[] = {
      {"acknowledged with data", APPI_SMS_PP_DATA_DOWNLOAD_RSP, 0, {0xAA, 0xBB}, 0,
       {0x00, 0x07, 0x7F, 0xF6, 0x02, 0xAA, 0xBB}},
      {"acknowledged without data", APPI_SMS_PP_DATA_DOWNLOAD_RSP, 0, {}, 0, {}},
      {"SIM busy", APPI_SMS_PP_DATA_DOWNLOAD_RJT, 13, {}, SPM_RP_ERROR, {0x00, 0xD4, 0x03, 0x7F, 0xF6}},
      {"download error with data", APPI_SMS_PP_DATA_DOWNLOAD_RJT, 1, {0x90}, SPM_RP_ERROR,
       {0x00, 0xD5, 0x07, 0x7F, 0xF6, 0x01, 0x90}},
  };
  const std::vector<u8> pdu = deliver(0x7F, 0xF6, "03 01 02 03");
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CardSetup s;
    s.pp_download = true;
    start(s);
    receive(pdu);
    ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_STK, APPI_SMS_PP_DATA_DOWNLOAD_IND) != 0; }));
    kit_Run(VTIME_NS_PER_S);
    EXPECT_EQ(st_Count(kCmr, T_CAPI_SMS_RECEIVE_RSP), 0u) << "nothing before the toolkit's answer";
    const StMessage download = st_Received(ST_STK, APPI_SMS_PP_DATA_DOWNLOAD_IND)[0];
    const auto* ind = reinterpret_cast<const t_spm_AppiSmsPpDownloadInd*>(download.bytes.data());
    EXPECT_EQ(ind->v_LengthPdu, pdu.size());
    EXPECT_EQ(std::vector<u8>(ind->a_EncodedSca, ind->a_EncodedSca + 4), std::vector<u8>(pdu.begin(), pdu.begin() + 4));
    EXPECT_EQ(std::vector<u8>(ind->a_EncodedTpdu, ind->a_EncodedTpdu + pdu.size() - 4),
              std::vector<u8>(pdu.begin() + 4, pdu.end()));
    const DownloadCase k = c;
    kit_Send(ST_STK, SPM_PROCESS, c.answer, sizeof(t_spm_AppiSmsPpDownloadRjt), [k](u8* m) {
      t_spm_SimAck* ack = nullptr;
      if (k.answer == APPI_SMS_PP_DATA_DOWNLOAD_RJT) {
        auto* r = reinterpret_cast<t_spm_AppiSmsPpDownloadRjt*>(m);
        r->v_CauseSelect = 16;
        r->v_Cause = k.cause;
        ack = &r->s_SimAck;
      } else {
        ack = &reinterpret_cast<t_spm_AppiSmsPpDownloadRsp*>(m)->s_SimAck;
      }
      ack->v_LengthAck = static_cast<u8>(k.sim_ack.size());
      if (!k.sim_ack.empty()) std::memcpy(ack->a_DataAck, k.sim_ack.data(), k.sim_ack.size());
    });
    ASSERT_TRUE(st_RunUntil([] { return st_Count(kCmr, T_CAPI_SMS_RECEIVE_RSP) != 0; }));
    kit_Run(VTIME_NS_PER_S);
    const auto answers = st_Received(kCmr, T_CAPI_SMS_RECEIVE_RSP);
    ASSERT_EQ(answers.size(), 1u);
    const auto* rsp = reinterpret_cast<const T_capi_sms_ReceiveRsp*>(answers[0].bytes.data());
    EXPECT_EQ(rsp->v_CauseSelect, c.select);
    EXPECT_EQ(rsp->v_Cause, c.select != 0 ? SPM_RP_PROTOCOL_ERROR : 0);
    EXPECT_EQ(std::vector<u8>(rsp->a_CmMessage + 1, rsp->a_CmMessage + 1 + rsp->a_CmMessage[0]), c.report);
    EXPECT_EQ(st_Count(kMmi, APPI_SMS_RECEIVE_MSG_IND), 0u);
    EXPECT_EQ(statuses_on_card(), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
  }
  // While an emergency call is awaited the download is only acknowledged.
  gv_SOSMessage_wait_call_status = 1;
  kit_ClearLog();
  receive(pdu);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(kCmr, T_CAPI_SMS_RECEIVE_RSP) != 0; }));
  gv_SOSMessage_wait_call_status = 0;
  kit_Run(VTIME_NS_PER_S);
  const auto answers = st_Received(kCmr, T_CAPI_SMS_RECEIVE_RSP);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(reinterpret_cast<const T_capi_sms_ReceiveRsp*>(answers[0].bytes.data())->v_CauseSelect, 0);
  EXPECT_EQ(st_Count(ST_STK, APPI_SMS_PP_DATA_DOWNLOAD_IND), 0u);
  EXPECT_EQ(st_Count(kMmi, APPI_SMS_RECEIVE_MSG_IND), 0u);
  EXPECT_EQ(statuses_on_card(), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
}

}  // namespace
