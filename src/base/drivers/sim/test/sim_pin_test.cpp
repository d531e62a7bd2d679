// Secret codes through SAP: verify, change, disable, enable and unblock with the card's
// attempt counters; a blocked code needs its unblock code; the codes leave the request
// once the command holds them and never show in the trace's message records.
#include <gtest/gtest.h>

#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "trace/trace.h"

namespace {

class SimPin : public ::testing::Test {
 protected:
  void SetUp() override { st_Boot(); }
};

TEST_F(SimPin, AWrongCodeCostsAnAttemptAndTheRightOneRestoresThem) {
  const StMessage wrong = req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "0000");
  ASSERT_EQ(wrong.op, MOBI_SAP_PIN_VERIFY_ERR);
  EXPECT_EQ(err_of(wrong).cause, SAP_CAUSE_CARD);
  EXPECT_EQ(err_of(wrong).sw1, 0x98);
  EXPECT_EQ(err_of(wrong).sw2, 0x04);
  EXPECT_EQ(sim_card_chv_attempts(1), 2u);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  EXPECT_EQ(sim_card_chv_attempts(1), 3u);
  ASSERT_EQ(req_binary_read(53).op, MOBI_SAP_BINARY_READ_CNF) << "IMSI readable after CHV1";
}

TEST_F(SimPin, ChangeDisableAndEnable) {
  ASSERT_EQ(req_pin_change(1, "1234", "4321").op, MOBI_SAP_PIN_CHANGE_CNF);
  EXPECT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_ERR);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_DISABLE_REQ, 1, "4321").op, MOBI_SAP_PIN_DISABLE_CNF);
  EXPECT_FALSE(sim_card_chv_enabled(1));
  // Disabled: a verification is in contradiction with the code's status (98 08).
  const StMessage v = req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "4321");
  ASSERT_EQ(v.op, MOBI_SAP_PIN_VERIFY_ERR);
  EXPECT_EQ(err_of(v).sw2, 0x08);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_ENABLE_REQ, 1, "4321").op, MOBI_SAP_PIN_ENABLE_CNF);
  EXPECT_TRUE(sim_card_chv_enabled(1));
  // CHV2 is verified with id 2.
  EXPECT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 2, "5678").op, MOBI_SAP_PIN_VERIFY_CNF);
}

// Three wrong codes block CHV1 (98 40); only the unblock code opens it again, and a wrong
// unblock code costs one of its attempts.
TEST_F(SimPin, ABlockedCodeNeedsTheUnblockCode) {
  for (int i = 0; i < 2; ++i) ASSERT_EQ(err_of(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "9999")).sw2, 0x04);
  const StMessage blocked = req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "9999");
  EXPECT_EQ(err_of(blocked).sw1, 0x98);
  EXPECT_EQ(err_of(blocked).sw2, 0x40);
  EXPECT_EQ(sim_card_chv_attempts(1), 0u);
  EXPECT_EQ(err_of(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234")).sw2, 0x40) << "the right code no longer helps";
  const StMessage bad_puk = req_pin_unblock(1, "00000000", "2468");
  ASSERT_EQ(bad_puk.op, MOBI_SAP_PIN_UNBLOCK_ERR);
  EXPECT_EQ(sim_card_unblock_attempts(1), 9u);
  ASSERT_EQ(req_pin_unblock(1, "12345678", "2468").op, MOBI_SAP_PIN_UNBLOCK_CNF);
  EXPECT_EQ(sim_card_chv_attempts(1), 3u);
  EXPECT_EQ(sim_card_unblock_attempts(1), 10u);
  EXPECT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "2468").op, MOBI_SAP_PIN_VERIFY_CNF);
}

// The request's copy of the code is cleared once the command to the card holds it: the
// request's memory no longer holds the digits (the code still reached the card).
TEST_F(SimPin, TheRequestNoLongerHoldsTheCodeOnceTheCommandIsBuilt) {
  u8* request = nullptr;
  const StMessage m = st_Request(MOBI_SAP_PIN_CHANGE_REQ, sizeof(t_sap_PinChangeReq), [&request](u8* msg) {
    request = msg;
    auto* r = reinterpret_cast<t_sap_PinChangeReq*>(msg);
    r->v_PinId = 1;
    std::memcpy(r->a_PinCode, code("1234").data(), 8);
    std::memcpy(r->a_NewPinCode, code("9876").data(), 8);
  });
  ASSERT_EQ(m.op, MOBI_SAP_PIN_CHANGE_CNF);
  ASSERT_NE(request, nullptr);
  const auto* r = reinterpret_cast<const t_sap_PinChangeReq*>(request);
  EXPECT_NE(std::vector<u8>(r->a_PinCode, r->a_PinCode + 8), code("1234"));
  EXPECT_NE(std::vector<u8>(r->a_NewPinCode, r->a_NewPinCode + 8), code("9876"));
  EXPECT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "9876").op, MOBI_SAP_PIN_VERIFY_CNF);
}

// The request messages that carry codes, and SMCPROC's command that carries one, are shown
// without their bodies; other messages keep theirs.
TEST_F(SimPin, MessagesWithCodesAreShownWithoutTheirBodies) {
  t_MsgHeader h{};
  h.v_Length = 17;
  for (t_OperationType op : {0x1428, 0x1430, 0x1438, 0x1440, 0x1448}) {
    h.v_OperationType = op;
    EXPECT_TRUE(tra_BodyHidden(&h)) << std::hex << op;
  }
  h.v_OperationType = MOBI_SAP_BINARY_READ_REQ;
  EXPECT_FALSE(tra_BodyHidden(&h));
  u8 cmd[16] = {};
  auto* c = reinterpret_cast<t_MsgHeader*>(cmd);
  c->v_Length = sizeof cmd;
  c->v_OperationType = 0x1130;  // send data to the card
  cmd[9] = 0x20;                // VERIFY CHV
  EXPECT_TRUE(tra_BodyHidden(c));
  cmd[9] = 0xD6;                // UPDATE BINARY
  EXPECT_FALSE(tra_BodyHidden(c));
}

}  // namespace
