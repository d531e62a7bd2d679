// The SMS supervisor's storage requests on the kernel (spm_testkit.h): a client lists,
// reads, saves and deletes messages and reads, saves, deletes and searches SMS parameters;
// what ends on the card is read back from it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "spm_testkit.h"
#include "supervisor/upv.h"

namespace {

constexpr u8 kSmsr = 15;  // EF-SMSR's index
constexpr u8 kSmsp = 22;  // EF-SMSP's index

// A request of the client; the answer (confirm op + 1 or error op + 2) it got.
template <class T>
StMessage request(t_OperationType op, t_OperationType cnf, t_OperationType err, std::function<void(T*)> fill) {
  kit_ClearLog();
  kit_Send(ST_CLIENT, SPM_PROCESS, op, sizeof(T), [fill](u8* m) { fill(reinterpret_cast<T*>(m)); });
  EXPECT_TRUE(st_RunUntil([cnf, err] { return st_Count(ST_CLIENT, cnf) + st_Count(ST_CLIENT, err) != 0; }));
  kit_Run(VTIME_NS_PER_S / 10);
  const auto c = st_Received(ST_CLIENT, cnf);
  const auto e = st_Received(ST_CLIENT, err);
  EXPECT_EQ(c.size() + e.size(), 1u) << "answered once";
  return c.empty() ? (e.empty() ? StMessage{} : e[0]) : c[0];
}

template <class T>
const T& as(const StMessage& m) {
  return *reinterpret_cast<const T*>(m.bytes.data());
}

// An error answer's cause (cause select 16).
template <class T>
u8 cause_of(const StMessage& m) {
  EXPECT_EQ(as<T>(m).v_CauseSelect, SPM_CAUSE_SELECT);
  return as<T>(m).v_Cause;
}

// The status-list request's answer for a selection.
StMessage list_count(u16 list_id, u8 list_status) {
  return request<t_spm_AppiStatusMsgListReq>(APPI_SMS_STATUS_MSG_LIST_REQ, APPI_SMS_STATUS_MSG_LIST_CNF,
                                             APPI_SMS_STATUS_MSG_LIST_ERR, [=](t_spm_AppiStatusMsgListReq* r) {
                                               r->v_ListId = list_id;
                                               r->v_ListStatus = list_status;
                                             });
}

constexpr u8 kVoiceMail = 0xD8;  // a DCS of the store group: voice mail waiting, set

struct ListCase {
  const char* name;
  u16 list_id;
  u8 list_status;
  t_OperationType answer;
  u16 count_or_cause;
};

struct ReadCase {
  const char* name;
  t_OperationType op;
  u16 msg_id;
  u16 list_id;
  u8 list_status;
  u16 pos;  // asked (read only)
  t_OperationType answer;
  u16 expect_msg_id;  // confirm: the message number and record; error: the cause
  u16 expect_pos;
};

// Record 1 a read text, then a voice-mail indication that is stored (record 2) and a text
// (record 3) arrive: the unread text list holds one message, the unread voice-mail list one.
TEST(SpmStorage, ListsAndReadsFollowTheSelectionAndWrap) {
  CardSetup s;
  s.records = sk_RecordLine(1, SPM_STATUS_READ, sk_Deliver(0x00, 0x00));
  sk_Start(s);
  for (const std::vector<u8>& pdu : {sk_Deliver(0x00, kVoiceMail), sk_Deliver(0x00, 0x00)}) {
    kit_ClearLog();
    sk_Receive(pdu);
    ASSERT_TRUE(st_RunUntil([] { return st_Count(SK_MMI, APPI_SMS_RECEIVE_MSG_IND) != 0; }));
    kit_Run(VTIME_NS_PER_S / 10);
  }
  ASSERT_EQ(sk_StatusesOnCard(), (std::vector<u8>{1, 3, 3}));

  const ListCase lists[] = {
      {"unread text", SPM_KIND_TEXT, SPM_LIST_TO_BE_READ, APPI_SMS_STATUS_MSG_LIST_CNF, 1},
      {"unread voice mail", SPM_KIND_VOICE, SPM_LIST_TO_BE_READ, APPI_SMS_STATUS_MSG_LIST_CNF, 1},
      {"read and unread of both", SPM_KIND_TEXT | SPM_KIND_VOICE, SPM_LIST_READ | SPM_LIST_TO_BE_READ,
       APPI_SMS_STATUS_MSG_LIST_CNF, 3},
      {"free", SPM_KIND_TEXT, SPM_LIST_FREE, APPI_SMS_STATUS_MSG_LIST_CNF, 0},
      {"voice mail only, sent: invalid", SPM_KIND_VOICE, SPM_LIST_SENT, APPI_SMS_STATUS_MSG_LIST_ERR, 6},
      {"no status", SPM_KIND_TEXT, 0, APPI_SMS_STATUS_MSG_LIST_ERR, 6},
      {"kind out of range", 0x10, SPM_LIST_READ, APPI_SMS_STATUS_MSG_LIST_ERR, 6},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.name);
    const StMessage m = list_count(c.list_id, c.list_status);
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == APPI_SMS_STATUS_MSG_LIST_CNF) {
      EXPECT_EQ(as<t_spm_AppiStatusMsgListCnf>(m).v_NbMsgInList, c.count_or_cause);
    } else {
      EXPECT_EQ(cause_of<t_spm_AppiStatusMsgListErr>(m), c.count_or_cause);
    }
  }

  const ReadCase reads[] = {
      {"first unread text skips the voice mail", APPI_SMS_READ_MSG_REQ, 1, SPM_KIND_TEXT, SPM_LIST_TO_BE_READ, 0,
       APPI_SMS_READ_MSG_CNF, 1, 3},
      {"first unread voice mail", APPI_SMS_READ_MSG_REQ, 1, SPM_KIND_VOICE, SPM_LIST_TO_BE_READ, 0,
       APPI_SMS_READ_MSG_CNF, 1, 2},
      {"beyond the list", APPI_SMS_READ_MSG_REQ, 2, SPM_KIND_TEXT, SPM_LIST_TO_BE_READ, 0, APPI_SMS_READ_MSG_ERR, 90,
       0},
      {"no selection: the record", APPI_SMS_READ_MSG_REQ, 2, 0, 0, 0, APPI_SMS_READ_MSG_CNF, 2, 2},
      {"by position", APPI_SMS_READ_MSG_REQ, 0, 0, 0, 1, APPI_SMS_READ_MSG_CNF, 0, 1},
      {"position beyond the file", APPI_SMS_READ_MSG_REQ, 0, 0, 0, 4, APPI_SMS_READ_MSG_ERR, 6, 0},
      {"invalid selection", APPI_SMS_READ_MSG_REQ, 1, SPM_KIND_FAX, SPM_LIST_TO_BE_SENT, 0, APPI_SMS_READ_MSG_ERR, 6,
       0},
      {"next after the last wraps to the first", APPI_SMS_READ_NEXT_MSG_REQ, 3, SPM_KIND_TEXT | SPM_KIND_VOICE,
       SPM_LIST_READ | SPM_LIST_TO_BE_READ, 0, APPI_SMS_READ_MSG_CNF, 1, 1},
      {"previous before the first wraps to the last", APPI_SMS_READ_PREVIOUS_MSG_REQ, 1, SPM_KIND_TEXT | SPM_KIND_VOICE,
       SPM_LIST_READ | SPM_LIST_TO_BE_READ, 0, APPI_SMS_READ_MSG_CNF, 3, 3},
      {"next without selection wraps over the records", APPI_SMS_READ_NEXT_MSG_REQ, 3, 0, 0, 0, APPI_SMS_READ_MSG_CNF,
       1, 1},
      {"next in an empty list", APPI_SMS_READ_NEXT_MSG_REQ, 1, SPM_KIND_TEXT, SPM_LIST_SENT, 0, APPI_SMS_READ_MSG_ERR,
       90, 0},
  };
  for (const ReadCase& c : reads) {
    SCOPED_TRACE(c.name);
    StMessage m;
    if (c.op == APPI_SMS_READ_MSG_REQ) {
      m = request<t_spm_AppiReadMsgReq>(c.op, APPI_SMS_READ_MSG_CNF, APPI_SMS_READ_MSG_ERR, [c](t_spm_AppiReadMsgReq* r) {
        r->v_MsgId = c.msg_id;
        r->v_ListId = c.list_id;
        r->v_ListStatus = c.list_status;
        r->v_PosInSim = c.pos;
      });
    } else {
      m = request<t_spm_AppiReadNextPrevMsgReq>(c.op, APPI_SMS_READ_MSG_CNF, APPI_SMS_READ_MSG_ERR,
                                                [c](t_spm_AppiReadNextPrevMsgReq* r) {
                                                  r->v_MsgId = c.msg_id;
                                                  r->v_ListId = c.list_id;
                                                  r->v_ListStatus = c.list_status;
                                                });
    }
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == APPI_SMS_READ_MSG_ERR) {
      EXPECT_EQ(cause_of<t_spm_AppiListErr>(m), c.expect_msg_id);
      continue;
    }
    const auto& cnf = as<t_spm_AppiReadMsgCnf>(m);
    EXPECT_EQ(cnf.v_PosInSim, c.expect_pos);
    if (c.pos == 0) {
      EXPECT_EQ(cnf.v_MsgId, c.expect_msg_id);
    }
    EXPECT_EQ(cnf.v_MessageStatus, c.expect_pos == 1 ? SPM_STATUS_READ : SPM_STATUS_TO_BE_READ);
    EXPECT_STREQ(cnf.s_ServCentAdd.a_PhoneNumber, "+4917");
    EXPECT_STREQ(cnf.u_MsgTPDU.s_Deliver.s_OriAdd.a_PhoneNumber, "1234");
  }

  // The PDU form: the status byte and the record as on the card.
  const StMessage pdu = request<t_spm_AppiReadMsgReq>(APPI_SMS_READ_MSG_PDU_REQ, APPI_SMS_READ_MSG_PDU_CNF,
                                                      APPI_SMS_READ_MSG_PDU_ERR, [](t_spm_AppiReadMsgReq* r) {
                                                        r->v_PosInSim = 1;
                                                      });
  ASSERT_EQ(pdu.op, APPI_SMS_READ_MSG_PDU_CNF);
  const auto& p = as<t_spm_AppiReadMsgPduCnf>(pdu);
  std::vector<u8> expect{SPM_STATUS_READ};
  for (u8 b : sk_Deliver(0x00, 0x00)) expect.push_back(b);
  EXPECT_EQ(std::vector<u8>(p.a_StatusAndMessagePdu, p.a_StatusAndMessagePdu + expect.size()), expect);

  // Marking read: a read message is refused; the unread text becomes read on the card and
  // leaves the unread list, the voice mail stays in its own.
  struct MarkCase {
    u8 pos;
    t_OperationType answer;
    u8 cause;
  };
  for (const MarkCase& c : {MarkCase{1, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR, 6},
                            MarkCase{3, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF, 0}}) {
    SCOPED_TRACE(c.pos);
    const StMessage m = request<t_spm_AppiSetNewMsgToStatusReadReqCnf>(
        APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF,
        APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR, [c](t_spm_AppiSetNewMsgToStatusReadReqCnf* r) {
          r->v_PosInSim = c.pos;
          std::memset(r->a_PosList, 0xFF, sizeof r->a_PosList);
        });
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR) {
      EXPECT_EQ(cause_of<t_spm_AppiSetNewMsgToStatusReadErr>(m), c.cause);
    } else {
      EXPECT_EQ(as<t_spm_AppiSetNewMsgToStatusReadReqCnf>(m).v_PosInSim, c.pos);
    }
  }
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{1, 3, 1}));
  for (const ListCase& c : {ListCase{"unread text", SPM_KIND_TEXT, SPM_LIST_TO_BE_READ, 0, 0},
                            ListCase{"read text", SPM_KIND_TEXT, SPM_LIST_READ, 0, 2},
                            ListCase{"unread voice mail", SPM_KIND_VOICE, SPM_LIST_TO_BE_READ, 0, 1}}) {
    SCOPED_TRACE(c.name);
    const StMessage m = list_count(c.list_id, c.list_status);
    ASSERT_EQ(m.op, APPI_SMS_STATUS_MSG_LIST_CNF);
    EXPECT_EQ(as<t_spm_AppiStatusMsgListCnf>(m).v_NbMsgInList, c.count_or_cause);
  }
}

// Marking read a concatenated message writes each listed part; a status report is read
// back and written with its status byte changed.
TEST(SpmStorage, MarkingReadRewritesEveryPartAndStatusReports) {
  CardSetup s;
  s.records = sk_RecordLine(1, SPM_STATUS_TO_BE_READ,
                            sk_Hex("03 91 94 71 06 07 04 81 21 43 52 10 10 00 00 00 00 52 10 10 00 00 01 00 00")) +
              sk_RecordLine(2, SPM_STATUS_TO_BE_READ, sk_Deliver(0x00, 0x04, "08 05 00 03 09 02 01 41 42", 0x44)) +
              sk_RecordLine(3, SPM_STATUS_TO_BE_READ, sk_Deliver(0x00, 0x04, "08 05 00 03 09 02 02 43 44", 0x44));
  sk_Start(s);
  EXPECT_EQ(as<t_spm_AppiStatusMsgListCnf>(list_count(SPM_KIND_TEXT, SPM_LIST_TO_BE_READ)).v_NbMsgInList, 3);
  for (u8 pos : {2, 1}) {
    SCOPED_TRACE(pos);
    const StMessage m = request<t_spm_AppiSetNewMsgToStatusReadReqCnf>(
        APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF,
        APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR, [pos](t_spm_AppiSetNewMsgToStatusReadReqCnf* r) {
          r->v_PosInSim = pos;
          std::memset(r->a_PosList, 0xFF, sizeof r->a_PosList);
          if (pos == 2) {
            r->a_PosList[0] = 2;
            r->a_PosList[1] = 3;
          }
        });
    ASSERT_EQ(m.op, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF);
  }
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{1, 1, 1}));
  // The parts kept their text; the report its contents.
  EXPECT_EQ(req_record_read(UPV_IDX_SMS, 3).body(12, 4), sk_Hex("03 91 94 71"));
  EXPECT_EQ(req_record_read(UPV_IDX_SMS, 1).body(16, 2), sk_Hex("06 07"));
  EXPECT_EQ(as<t_spm_AppiStatusMsgListCnf>(list_count(SPM_KIND_TEXT, SPM_LIST_TO_BE_READ)).v_NbMsgInList, 0);
  EXPECT_EQ(as<t_spm_AppiStatusMsgListCnf>(list_count(SPM_KIND_TEXT, SPM_LIST_READ)).v_NbMsgInList, 3);
}

// A SUBMIT to +5678, "Hi" in the GSM alphabet.
t_spm_Sms submit(u8 status) {
  t_spm_Sms sms{};
  sms.v_Status = status;
  std::strcpy(sms.s_ServCentAdd.a_PhoneNumber, "+4917");
  sms.s_ServCentAdd.v_TonNpi = 0x91;
  t_spm_SubmitMessageTPDU& t = sms.u_SmsTPDU.s_Submit;
  t.v_MsgRef = 9;
  std::strcpy(t.s_DestAdd.a_PhoneNumber, "5678");
  t.s_DestAdd.v_TonNpi = 0x81;
  t.s_PID = {0, SPM_PID_NONE};
  t.s_DCS = {SPM_ALPHABET_GSM, SPM_CLASS_NONE, 0};
  std::memset(&t.u_VP, 0xFF, sizeof t.u_VP);
  std::strcpy(reinterpret_cast<char*>(t.a_UserData), "Hi");
  return sms;
}

struct SaveCase {
  const char* name;
  u8 pos;
  u8 status;
  t_OperationType answer;
  u8 pos_or_cause;
};

// Saves go to the asked or the first free record and are read back; a sent message's
// delete frees its status report in EF-SMSR before it is confirmed.
TEST(SpmStorage, SavesAndDeletesKeepTheCardAndTheCounts) {
  CardSetup s;
  s.status_reports = true;
  // Record 1: a sent message whose status report is EF-SMSR's record 2.
  s.records = sk_RecordLine(1, SPM_STATUS_SENT, sk_Hex("03 91 94 71 21 09 04 81 65 87 00 00 02 C8 34")) +
              sk_SmsrLine(2, {0x01, 0x06, 0x09});
  sk_Start(s);
  const SaveCase saves[] = {
      {"first free record", 0, SPM_STATUS_TO_BE_SENT, APPI_SMS_SAVE_MSG_CNF, 2},
      {"given record", 3, SPM_STATUS_SENT, APPI_SMS_SAVE_MSG_CNF, 3},
      {"no free record left", 0, SPM_STATUS_TO_BE_SENT, APPI_SMS_SAVE_MSG_ERR, 91},
      {"beyond the file", 4, SPM_STATUS_TO_BE_SENT, APPI_SMS_SAVE_MSG_ERR, 6},
      {"not a message status", 2, 2, APPI_SMS_SAVE_MSG_ERR, 6},
  };
  for (const SaveCase& c : saves) {
    SCOPED_TRACE(c.name);
    const StMessage m = request<t_spm_AppiSaveMsgReq>(APPI_SMS_SAVE_MSG_REQ, APPI_SMS_SAVE_MSG_CNF, APPI_SMS_SAVE_MSG_ERR,
                                                      [c](t_spm_AppiSaveMsgReq* r) {
                                                        const t_spm_Sms sms = submit(c.status);
                                                        r->v_PosInSim = c.pos;
                                                        r->v_MessageStatus = c.status;
                                                        r->s_ServCentAdd = sms.s_ServCentAdd;
                                                        r->u_MsgTPDU = sms.u_SmsTPDU;
                                                      });
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == APPI_SMS_SAVE_MSG_CNF) {
      EXPECT_EQ(as<t_spm_AppiPosInSimReqCnf>(m).v_PosInSim, c.pos_or_cause);
    } else {
      EXPECT_EQ(cause_of<t_spm_AppiPosInSimErr>(m), c.pos_or_cause);
    }
  }
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{5, 7, 5}));
  // The saved message reads back as it was given.
  const StMessage back = request<t_spm_AppiReadMsgReq>(APPI_SMS_READ_MSG_REQ, APPI_SMS_READ_MSG_CNF,
                                                       APPI_SMS_READ_MSG_ERR, [](t_spm_AppiReadMsgReq* r) {
                                                         r->v_PosInSim = 2;
                                                       });
  ASSERT_EQ(back.op, APPI_SMS_READ_MSG_CNF);
  const auto& read = as<t_spm_AppiReadMsgCnf>(back);
  EXPECT_EQ(read.v_MessageStatus, SPM_STATUS_TO_BE_SENT);
  EXPECT_STREQ(read.u_MsgTPDU.s_Submit.s_DestAdd.a_PhoneNumber, "5678");
  EXPECT_STREQ(reinterpret_cast<const char*>(read.u_MsgTPDU.s_Submit.a_UserData), "Hi");

  struct DeleteCase {
    const char* name;
    u16 pos;
    t_OperationType answer;
    u8 cause;
  };
  const DeleteCase deletes[] = {
      {"position 0", 0, APPI_SMS_DELETE_MSG_ERR, 6},
      {"beyond the file", 4, APPI_SMS_DELETE_MSG_ERR, 6},
      {"sent message with its status report", 1, APPI_SMS_DELETE_MSG_CNF, 0},
  };
  for (const DeleteCase& c : deletes) {
    SCOPED_TRACE(c.name);
    const StMessage m = request<t_spm_AppiDeleteMsgReqCnf>(APPI_SMS_DELETE_MSG_REQ, APPI_SMS_DELETE_MSG_CNF,
                                                           APPI_SMS_DELETE_MSG_ERR, [c](t_spm_AppiDeleteMsgReqCnf* r) {
                                                             r->v_PosInSim = c.pos;
                                                             r->v_MsgId = 4;
                                                           });
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == APPI_SMS_DELETE_MSG_ERR) {
      EXPECT_EQ(cause_of<t_spm_AppiDeleteMsgErr>(m), c.cause);
    } else {
      EXPECT_EQ(as<t_spm_AppiDeleteMsgReqCnf>(m).v_PosInSim, c.pos);
      EXPECT_EQ(as<t_spm_AppiDeleteMsgReqCnf>(m).v_MsgId, 4);
    }
  }
  // Both records were free on the card when the delete was confirmed.
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{0, 7, 5}));
  EXPECT_EQ(sk_StatusesOnCard(kSmsr), (std::vector<u8>{0xFF, 0x00, 0xFF}));
  // The freed record is the first free one again; a PDU is saved as it is given.
  std::vector<u8> record{SPM_STATUS_READ};
  for (u8 b : sk_Deliver(0x00, 0x00)) record.push_back(b);
  const StMessage saved = request<t_spm_AppiSaveMsgPduReq>(
      APPI_SMS_SAVE_MSG_PDU_REQ, APPI_SMS_SAVE_MSG_PDU_CNF, APPI_SMS_SAVE_MSG_PDU_ERR, [record](t_spm_AppiSaveMsgPduReq* r) {
        std::memset(r->a_StatusAndMessagePdu, 0xFF, sizeof r->a_StatusAndMessagePdu);
        std::memcpy(r->a_StatusAndMessagePdu, record.data(), record.size());
      });
  ASSERT_EQ(saved.op, APPI_SMS_SAVE_MSG_PDU_CNF);
  EXPECT_EQ(as<t_spm_AppiPosInSimReqCnf>(saved).v_PosInSim, 1);
  EXPECT_EQ(req_record_read(UPV_IDX_SMS, 1).body(11, static_cast<u32>(record.size())), record);
  const StMessage count = list_count(SPM_KIND_TEXT, SPM_LIST_READ | SPM_LIST_SENT | SPM_LIST_TO_BE_SENT);
  EXPECT_EQ(as<t_spm_AppiStatusMsgListCnf>(count).v_NbMsgInList, 3);
}

// EF-SMSP record: alpha identifier "Home", every parameter present.
std::vector<u8> smsp_home() {
  std::vector<u8> r = sk_Hex("48 6F 6D 65 FF FF FF FF FF FF FF FF E0");
  for (u8 b : sk_Hex("04 81 21 43 FF FF FF FF FF FF FF FF 03 91 94 71 FF FF FF FF FF FF FF FF 00 00 A7")) r.push_back(b);
  return r;
}

TEST(SpmStorage, ParametersAreReadSavedSearchedAndDeleted) {
  CardSetup s;
  s.records = sk_SmspLine(1, smsp_home());
  s.keep_log = true;
  sk_Start(s);
  // The user interface hears of the default parameters once EF-SMSP is read.
  const auto services = st_Received(SK_MMI, APPI_SMS_SERVICES_IND);
  ASSERT_FALSE(services.empty());
  EXPECT_STREQ(as<t_spm_AppiSmsServicesInd>(services.back()).s_Smsp.a_AlphaId, "Home");
  EXPECT_STREQ(as<t_spm_AppiSmsServicesInd>(services.back()).s_Smsp.s_ServCentAdd.a_PhoneNumber, "+4917");
  const StMessage status = request<t_spm_AppiErr>(APPI_SMS_STATUS_PARAM_LIST_REQ, APPI_SMS_STATUS_PARAM_LIST_CNF,
                                                  APPI_SMS_STATUS_PARAM_LIST_ERR, [](t_spm_AppiErr*) {});
  ASSERT_EQ(status.op, APPI_SMS_STATUS_PARAM_LIST_CNF);
  EXPECT_EQ(as<t_spm_AppiStatusParamListCnf>(status).v_AlphaIdLength, SK_SMSP_ALPHA);
  EXPECT_EQ(as<t_spm_AppiStatusParamListCnf>(status).v_NbFreeRecords, 2);
  EXPECT_EQ(as<t_spm_AppiStatusParamListCnf>(status).v_NbRecords, SK_SMSP_RECORDS);

  // The default record (1) decoded.
  const StMessage read = request<t_spm_AppiReadParamReqSaveParamCnf>(
      APPI_SMS_READ_PARAM_REQ, APPI_SMS_READ_PARAM_CNF, APPI_SMS_READ_PARAM_ERR,
      [](t_spm_AppiReadParamReqSaveParamCnf* r) { r->v_DefaultParamId = 1; });
  ASSERT_EQ(read.op, APPI_SMS_READ_PARAM_CNF);
  const t_spm_AppiSaveParamReqReadParamCnf home = as<t_spm_AppiSaveParamReqReadParamCnf>(read);
  EXPECT_EQ(home.v_PosInSim, 1);
  EXPECT_EQ(home.v_DefaultParamId, 1);
  EXPECT_EQ(home.s_Smsp.v_Alphabet, 4);
  EXPECT_STREQ(home.s_Smsp.a_AlphaId, "Home");
  EXPECT_EQ(home.s_Smsp.s_ParamIndicators.v_DestAdd, 0);
  EXPECT_EQ(home.s_Smsp.s_ParamIndicators.v_VP, 0);
  EXPECT_STREQ(home.s_Smsp.s_DestAdd.a_PhoneNumber, "1234");
  EXPECT_STREQ(home.s_Smsp.s_ServCentAdd.a_PhoneNumber, "+4917");
  EXPECT_EQ(home.s_Smsp.u_VP.a_Raw[0] != 0xFF, true);

  struct ParamCase {
    const char* name;
    t_OperationType op;
    u8 pos;
    u8 default_id;
    t_OperationType answer;
    u8 pos_or_cause;
  };
  const ParamCase cases[] = {
      {"next after the last wraps", APPI_SMS_READ_NEXT_PARAM_REQ, 3, 0, APPI_SMS_READ_PARAM_CNF, 1},
      {"previous before the first wraps", APPI_SMS_READ_PREVIOUS_PARAM_REQ, 1, 0, APPI_SMS_READ_PARAM_CNF, 3},
      {"read beyond the file", APPI_SMS_READ_PARAM_REQ, 4, 0, APPI_SMS_READ_PARAM_ERR, 6},
      {"default at position 3", APPI_SMS_SAVE_PARAM_REQ, 3, 1, APPI_SMS_SAVE_PARAM_ERR, 6},
      {"save beyond the file", APPI_SMS_SAVE_PARAM_REQ, 4, 0, APPI_SMS_SAVE_PARAM_ERR, 6},
      {"save in the first free record", APPI_SMS_SAVE_PARAM_REQ, 0, 0, APPI_SMS_SAVE_PARAM_CNF, 2},
      {"save in the last free record", APPI_SMS_SAVE_PARAM_REQ, 0, 0, APPI_SMS_SAVE_PARAM_CNF, 3},
      {"no free record left", APPI_SMS_SAVE_PARAM_REQ, 0, 0, APPI_SMS_SAVE_PARAM_ERR, 91},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const t_OperationType cnf = c.op == APPI_SMS_SAVE_PARAM_REQ ? APPI_SMS_SAVE_PARAM_CNF : APPI_SMS_READ_PARAM_CNF;
    const t_OperationType err = c.op == APPI_SMS_SAVE_PARAM_REQ ? APPI_SMS_SAVE_PARAM_ERR : APPI_SMS_READ_PARAM_ERR;
    StMessage m;
    if (c.op == APPI_SMS_SAVE_PARAM_REQ) {
      m = request<t_spm_AppiSaveParamReqReadParamCnf>(c.op, cnf, err, [c, home](t_spm_AppiSaveParamReqReadParamCnf* r) {
        r->v_PosInSim = c.pos;
        r->v_DefaultParamId = c.default_id;
        r->s_Smsp = home.s_Smsp;
        std::strcpy(r->s_Smsp.s_DestAdd.a_PhoneNumber, "5599");
      });
    } else if (c.op == APPI_SMS_READ_PARAM_REQ) {
      m = request<t_spm_AppiReadParamReqSaveParamCnf>(c.op, cnf, err, [c](t_spm_AppiReadParamReqSaveParamCnf* r) {
        r->v_PosInSim = c.pos;
        r->v_DefaultParamId = c.default_id;
      });
    } else {
      m = request<t_spm_AppiPosInSimReqCnf>(c.op, cnf, err, [c](t_spm_AppiPosInSimReqCnf* r) { r->v_PosInSim = c.pos; });
    }
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == err) {
      EXPECT_EQ(cause_of<t_spm_AppiReadSaveParamErr>(m), c.pos_or_cause);
    } else {
      EXPECT_EQ(m.byte(sizeof(t_upv_AppiMsgHeader)), c.pos_or_cause) << "the position answered";
    }
  }
  // The saved record is the one on the card except for its destination.
  std::vector<u8> saved = smsp_home();
  for (u8 i = 0; i < 12; ++i) saved[13 + i] = 0xFF;
  const std::vector<u8> dest = sk_Hex("04 81 55 99");
  std::copy(dest.begin(), dest.end(), saved.begin() + 13);
  EXPECT_EQ(req_record_read(kSmsp, 2).body(11, 40), saved);

  // Search by destination; delete.
  struct SearchCase {
    const char* number;
    t_OperationType answer;
    u8 pos_or_cause;
  };
  for (const SearchCase& c : {SearchCase{"5599", APPI_SMS_SEARCH_RECORD_SMSP_CNF, 2},
                              SearchCase{"1234", APPI_SMS_SEARCH_RECORD_SMSP_CNF, 1},
                              SearchCase{"555", APPI_SMS_SEARCH_RECORD_SMSP_ERR, 77}}) {
    SCOPED_TRACE(c.number);
    const StMessage m = request<t_spm_AppiSearchRecordSmspReq>(
        APPI_SMS_SEARCH_RECORD_SMSP_REQ, APPI_SMS_SEARCH_RECORD_SMSP_CNF, APPI_SMS_SEARCH_RECORD_SMSP_ERR,
        [c](t_spm_AppiSearchRecordSmspReq* r) {
          r->s_Address.v_TonNpi = 0x81;
          std::strcpy(r->s_Address.a_PhoneNumber, c.number);
        });
    ASSERT_EQ(m.op, c.answer);
    if (c.answer == APPI_SMS_SEARCH_RECORD_SMSP_CNF) {
      EXPECT_EQ(as<t_spm_AppiSmsp>(m).v_PosInSim, c.pos_or_cause);
      EXPECT_STREQ(as<t_spm_AppiSmsp>(m).s_Smsp.s_DestAdd.a_PhoneNumber, c.number);
    } else {
      EXPECT_EQ(cause_of<t_spm_AppiErr>(m), c.pos_or_cause);
    }
  }
  // A PDU saved without service centre takes the default record's.
  const std::vector<u8> tpdu = sk_Hex("04 04 81 21 43 00 00 52 10 10 00 00 00 00 02 C8 34");
  const StMessage pdu = request<t_spm_AppiSaveMsgPduReq>(
      APPI_SMS_SAVE_MSG_PDU_REQ, APPI_SMS_SAVE_MSG_PDU_CNF, APPI_SMS_SAVE_MSG_PDU_ERR, [tpdu](t_spm_AppiSaveMsgPduReq* r) {
        std::memset(r->a_StatusAndMessagePdu, 0xFF, sizeof r->a_StatusAndMessagePdu);
        r->a_StatusAndMessagePdu[0] = SPM_STATUS_READ;
        r->a_StatusAndMessagePdu[1] = 0;
        std::memcpy(r->a_StatusAndMessagePdu + 2, tpdu.data(), tpdu.size());
      });
  ASSERT_EQ(pdu.op, APPI_SMS_SAVE_MSG_PDU_CNF);
  std::vector<u8> stored = sk_Hex("01 03 91 94 71");
  stored.insert(stored.end(), tpdu.begin(), tpdu.end());
  EXPECT_EQ(req_record_read(UPV_IDX_SMS, as<t_spm_AppiPosInSimReqCnf>(pdu).v_PosInSim).body(11, static_cast<u32>(stored.size())),
            stored);

  const StMessage deleted = request<t_spm_AppiPosInSimReqCnf>(APPI_SMS_DELETE_PARAM_REQ, APPI_SMS_DELETE_PARAM_CNF,
                                                              APPI_SMS_DELETE_PARAM_ERR,
                                                              [](t_spm_AppiPosInSimReqCnf* r) { r->v_PosInSim = 1; });
  ASSERT_EQ(deleted.op, APPI_SMS_DELETE_PARAM_CNF);
  EXPECT_EQ(req_record_read(kSmsp, 1).body(11, 40), std::vector<u8>(40, 0xFF));
  const StMessage after = request<t_spm_AppiErr>(APPI_SMS_STATUS_PARAM_LIST_REQ, APPI_SMS_STATUS_PARAM_LIST_CNF,
                                                 APPI_SMS_STATUS_PARAM_LIST_ERR, [](t_spm_AppiErr*) {});
  EXPECT_EQ(as<t_spm_AppiStatusParamListCnf>(after).v_NbFreeRecords, 1);
}

// Without CHV1 the requests are refused at once with the service state as cause.
TEST(SpmStorage, RequestsNeedTheirService) {
  CardSetup s;
  s.sms_update = "chv2";
  sk_Start(s);
  const StMessage save = request<t_spm_AppiSaveMsgReq>(APPI_SMS_SAVE_MSG_REQ, APPI_SMS_SAVE_MSG_CNF,
                                                       APPI_SMS_SAVE_MSG_ERR, [](t_spm_AppiSaveMsgReq* r) {
                                                         r->v_MessageStatus = SPM_STATUS_TO_BE_SENT;
                                                       });
  ASSERT_EQ(save.op, APPI_SMS_SAVE_MSG_ERR);
  EXPECT_EQ(cause_of<t_spm_AppiPosInSimErr>(save), spm2_4GetServiceStatus(1));
  EXPECT_FALSE(upv_AccessMayBeMade(spm2_4GetServiceStatus(1)));
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
}

}  // namespace
