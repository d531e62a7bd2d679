// File requests through SAP: the SELECT path by file index, GET RESPONSE, READ and UPDATE
// BINARY and RECORD, a file read in chunks, a file enquiry with a seek pattern, and a
// remote client's command exchange.
#include <gtest/gtest.h>

#include "sim_requests.h"
#include "simcard/sim_card.h"

namespace {

std::vector<std::string> commands_since(size_t from) {
  std::vector<std::string> out;
  const std::vector<SimCardApdu>& a = sim_card_apdus();
  for (size_t i = from; i < a.size(); ++i) {
    char b[64];
    if (a[i].header[1] == 0xA4 && a[i].data_in.size() == 2) {
      std::snprintf(b, sizeof b, "SELECT %02X%02X", a[i].data_in[0], a[i].data_in[1]);
    } else {
      std::snprintf(b, sizeof b, "%02X %02X %02X %02X %02X", a[i].header[0], a[i].header[1], a[i].header[2],
                    a[i].header[3], a[i].header[4]);
    }
    out.push_back(b);
  }
  return out;
}

class SimFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    st_Boot();
    ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  }
};

// Reading a record of DF TELECOM while DF GSM is current: MF, DF TELECOM and the EF (three
// SELECTs, each answered 9F and read with GET RESPONSE) before READ RECORD; the second read
// of the same EF goes straight to READ RECORD.
TEST_F(SimFiles, ARecordUnderDfTelecomIsReachedByThreeSelectsFromDfGsm) {
  const size_t from = sim_card_apdus().size();
  const StMessage m = req_record_read(9, 2);
  ASSERT_EQ(m.op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(commands_since(from), (std::vector<std::string>{"SELECT 3F00", "A0 C0 00 00 16", "SELECT 7F10",
                                                            "A0 C0 00 00 16", "SELECT 6F3A", "A0 C0 00 00 0F",
                                                            "A0 B2 02 04 1C"}));
  EXPECT_EQ(m.byte(8), 9);    // index
  EXPECT_EQ(m.byte(9), 2);    // record
  EXPECT_EQ(m.byte(10), 28);  // length
  EXPECT_EQ(m.body(11, 3), (std::vector<u8>{'B', 'o', 'b'}));
  const size_t again = sim_card_apdus().size();
  ASSERT_EQ(req_record_read(9, 3).op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(commands_since(again), (std::vector<std::string>{"A0 B2 03 04 1C"}));
}

// A 600-byte transparent EF is read with three READ BINARY (256, 256 and 88 bytes at
// offsets 0, 256 and 512) and answered in one confirm of 600 bytes.
TEST_F(SimFiles, ASixHundredByteFileIsReadInThreeChunks) {
  const size_t from = sim_card_apdus().size();
  const StMessage m = req_binary_read(36);
  ASSERT_EQ(m.op, MOBI_SAP_BINARY_READ_CNF);
  const std::vector<std::string> c = commands_since(from);
  ASSERT_GE(c.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(c.end() - 3, c.end()),
            (std::vector<std::string>{"A0 B0 00 00 00", "A0 B0 01 00 00", "A0 B0 02 00 58"}));
  EXPECT_EQ(m.half(10), 600);
  EXPECT_EQ(m.body(12, 600), sim_card_file("3F00/7F20/6F48"));
}

// A RUN GSM ALGORITHM that comes while a large file is read goes between two of its chunks;
// the read then goes on where it stood and answers the whole file.
TEST_F(SimFiles, ARunGsmAlgorithmGoesBetweenTheChunksOfALargeRead) {
  const size_t from = sim_card_apdus().size();
  const size_t log = g_kit_log.size();
  kit_Send(ST_CLIENT, SAP_PROCESS, MOBI_SAP_BINARY_READ_REQ, sizeof(t_sap_BinaryReadReq),
           [](u8* m) { reinterpret_cast<t_sap_BinaryReadReq*>(m)->v_IndexId = 36; });
  kit_Send(ST_CLIENT, SAP_PROCESS, MOBI_SAP_RUN_GSM_ALGO_REQ, sizeof(t_sap_RunGsmAlgoReq), [](u8* m) {
    auto* r = reinterpret_cast<t_sap_RunGsmAlgoReq*>(m);
    r->v_IndexId = 2;
    r->a_SimRand[0] = 0x11;
  });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_CLIENT, MOBI_SAP_BINARY_READ_CNF) == 1; }));
  std::vector<t_OperationType> answers;
  for (size_t i = log; i < g_kit_log.size(); ++i) {
    if ((g_kit_log[i].to & 0xFF) == ST_CLIENT) answers.push_back(g_kit_log[i].op);
  }
  EXPECT_EQ(answers, (std::vector<t_OperationType>{MOBI_SAP_RUN_GSM_ALGO_CNF, MOBI_SAP_BINARY_READ_CNF}));
  std::vector<std::string> c = commands_since(from);
  std::vector<std::string> tail;
  for (const std::string& cmd : c) {
    if (cmd.rfind("A0 B0", 0) == 0 || cmd.rfind("A0 88", 0) == 0) tail.push_back(cmd);
  }
  EXPECT_EQ(tail, (std::vector<std::string>{"A0 B0 00 00 00", "A0 88 00 00 10", "A0 B0 01 00 00", "A0 B0 02 00 58"}));
  const StMessage m = st_Received(ST_CLIENT, MOBI_SAP_BINARY_READ_CNF)[0];
  EXPECT_EQ(m.half(10), 600);
  EXPECT_EQ(m.body(12, 600), sim_card_file("3F00/7F20/6F48"));
}

TEST_F(SimFiles, BinaryAndRecordUpdatesReachTheCard) {
  ASSERT_EQ(req_binary_update(60, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).op, MOBI_SAP_BINARY_UPDATE_CNF);
  EXPECT_EQ(sim_card_file("3F00/7F20/6F7E"), (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  std::vector<u8> rec(28, 0xFF);
  rec[0] = 'Q';
  ASSERT_EQ(req_record_update(9, 7, rec).op, MOBI_SAP_RECORD_UPDATE_CNF);
  const std::vector<u8> adn = sim_card_file("3F00/7F10/6F3A");
  EXPECT_EQ(std::vector<u8>(adn.begin() + 6 * 28, adn.begin() + 7 * 28), rec);
  // A cyclic EF (ACM) takes the record as its newest (P1 0, P2 3).
  const size_t from = sim_card_apdus().size();
  ASSERT_EQ(req_record_update(41, 1, {0x00, 0x01, 0x2C}).op, MOBI_SAP_RECORD_UPDATE_CNF);
  const std::vector<std::string> c = commands_since(from);
  EXPECT_EQ(c.back(), "A0 DC 00 03 03");
  const StMessage back = req_record_read(41, 1);
  EXPECT_EQ(back.body(11, 3), (std::vector<u8>{0x00, 0x01, 0x2C}));
}

// A binary update longer than the file is refused with cause select 73.
TEST_F(SimFiles, ABinaryUpdateLongerThanTheFileIsRefused) {
  const StMessage m = req_binary_update(60, std::vector<u8>(12, 0));
  ASSERT_EQ(m.op, MOBI_SAP_BINARY_UPDATE_ERR);
  EXPECT_EQ(err_of(m).cause, SAP_CAUSE_REFUSED);
}

// A file the card has not: the error variant with the card's 94 04.
TEST_F(SimFiles, AMissingFileAnswersWithTheCardsStatusWords) {
  const StMessage m = req_binary_read(63);  // 6F63, not on the card
  ASSERT_EQ(m.op, MOBI_SAP_BINARY_READ_ERR);
  EXPECT_EQ(err_of(m).cause, SAP_CAUSE_CARD);
  EXPECT_EQ(err_of(m).sw1, 0x94);
  EXPECT_EQ(err_of(m).sw2, 0x04);
}

// A file enquiry with a pattern on an EF with three matching records returns 3.
TEST_F(SimFiles, AnEnquiryWithAPatternCountsTheMatchingRecords) {
  std::vector<u8> rec(28, 0xFF);
  rec[0] = 'X';
  for (u8 r : {4, 6, 9}) ASSERT_EQ(req_record_update(9, r, rec).op, MOBI_SAP_RECORD_UPDATE_CNF);
  const StMessage m = st_Request(MOBI_SAP_FILE_ENQUIRE_REQ, sizeof(t_sap_FileEnquireReq), [](u8* p) {
    auto* r = reinterpret_cast<t_sap_FileEnquireReq*>(p);
    r->v_IndexId = 9;
    r->v_LengthPattern = 1;
    r->a_SeekPattern[0] = 'X';
  });
  ASSERT_EQ(m.op, MOBI_SAP_FILE_ENQUIRE_CNF);
  const auto* c = reinterpret_cast<const t_sap_FileEnquireCnf*>(m.bytes.data());
  EXPECT_EQ(c->v_SeekNumber, 3);
  EXPECT_EQ(c->a_FileInfo[4], 0x6F);
  EXPECT_EQ(c->a_FileInfo[5], 0x3A);
}

// A remote client's READ BINARY (CLA A0, INS B0) is refused with 0x1412 while it owns the
// card; a toolkit command gets through.
TEST_F(SimFiles, ARemoteClientThatOwnsTheCardMayNotReadBinary) {
  const StMessage own = st_Request(MOBI_SAP_ACTIVATE_CARD_REQ, sizeof(t_sap_ActivateCardReq),
                                   [](u8* m) { reinterpret_cast<t_sap_ActivateCardReq*>(m)->v_SimReset = 3; });
  ASSERT_EQ(own.op, MOBI_SAP_ACTIVATE_CARD_CNF);
  ASSERT_EQ(v_sap_RemoteMode, 2);
  const StMessage m = st_Request(MOBI_SAP_EXCHANGE_APDU_REQ, sizeof(t_sap_ExchangeApduReq), [](u8* p) {
    const u8 cmd[] = {0xA0, 0xB0, 0x00, 0x00, 0x09};
    std::memcpy(reinterpret_cast<t_sap_ExchangeApduReq*>(p)->a_ApduDataCmd, cmd, sizeof cmd);
  });
  ASSERT_EQ(m.op, MOBI_SAP_EXCHANGE_APDU_ERR);
  EXPECT_EQ(err_of(m).cause, SAP_CAUSE_REMOTE);
  EXPECT_EQ(err_of(m).sw1, 73);
  EXPECT_EQ(err_of(m).sw2, 14);
  const StMessage status = st_Request(MOBI_SAP_EXCHANGE_APDU_REQ, sizeof(t_sap_ExchangeApduReq), [](u8* p) {
    const u8 cmd[] = {0xA0, 0x10, 0x00, 0x00, 0x02, 0xFF, 0xFF};
    std::memcpy(reinterpret_cast<t_sap_ExchangeApduReq*>(p)->a_ApduDataCmd, cmd, sizeof cmd);
  });
  ASSERT_EQ(status.op, MOBI_SAP_EXCHANGE_APDU_CNF);
  EXPECT_EQ(status.half(8), 2);
  EXPECT_EQ(status.byte(10), 0x90);
}

}  // namespace
