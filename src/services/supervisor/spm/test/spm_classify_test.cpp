// The classifier of received messages on the kernel (spm_testkit.h): WAP pushes go to the
// browser's network process (a double, 62) and their segments are assembled; provisioning
// pushes reach the inbox; the settings port is acknowledged and dropped; messages that do
// not decode are refused and stored nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spm_testkit.h"

namespace {

constexpr t_OperationType kWapInd = 0x2BD3;  // the WAP push indication to the browser

// An 8-bit DELIVER with a header: 16-bit ports to `port` (from 9200), then the concatenation
// element {ref, total, seq} when total is not 0, then `data`.
std::vector<u8> push(u16 port, u8 ref, u8 total, u8 seq, const std::vector<u8>& data) {
  std::vector<u8> udh = {0x05, 0x04, static_cast<u8>(port >> 8), static_cast<u8>(port), 0x23, 0xF0};
  if (total != 0) udh.insert(udh.end(), {0x00, 0x03, ref, total, seq});
  std::vector<u8> ud = {static_cast<u8>(1 + udh.size() + data.size()), static_cast<u8>(udh.size())};
  ud.insert(ud.end(), udh.begin(), udh.end());
  ud.insert(ud.end(), data.begin(), data.end());
  return sk_Deliver(0x00, 0x04, sk_ToHex(ud), 0x44);
}

// WSP push headers: provisioning (content type 0xB6) or another content (0xAE), then a body.
const std::vector<u8> kProvisioning = {0x01, 0x06, 0x01, 0xB6, 0xAA};
const std::vector<u8> kOtherPush = {0x01, 0x06, 0x01, 0xAE, 0xAA};
const std::vector<u8> kMore = {0xCC, 0xDD};  // a later segment's data

struct Step {
  const char* name;
  std::vector<u8> pdu;
  u8 answer;      // RP cause, 0 for RP-ACK
  u32 wap;        // WAP push indications to the browser
  u32 inbox;      // APPI_SMS_RECEIVE_MSG_IND to the user interface
  u8 first_seq;   // the first inbox indication's segment number (assembled pushes)
  std::vector<u8> sim;  // the records' status bytes afterwards
};

// One boot, the steps in turn: each message is answered once; what the browser and the
// inbox got, and what is on the card, follow.
TEST(SpmClassify, PushesAreAssembledRoutedOrDroppedAndTheRestStored) {
  sk_Start();
  const std::vector<u8> none = {0xFF, 0xFF, 0xFF};
  std::vector<Step> steps = {
      {"second segment first", push(2948, 7, 2, 2, kMore), 0, 1, 0, 0, none},
      {"first segment completes the provisioning push", push(2948, 7, 2, 1, kProvisioning), 0, 1, 2, 1, none},
      {"a new push of the same reference starts again", push(2948, 7, 2, 1, kOtherPush), 0, 1, 0, 0, none},
      {"repeated segment dropped", push(2948, 7, 2, 1, kOtherPush), 0, 0, 0, 0, none},
      {"segment beyond its total dropped", push(2948, 8, 2, 3, kMore), 0, 0, 0, 0, none},
      {"segment 0 dropped", push(2948, 8, 2, 0, kMore), 0, 0, 0, 0, none},
      {"the second segment completes it, nothing for the inbox", push(2948, 7, 2, 2, kMore), 0, 1, 0, 0, none},
  };
  // Six provisioning assemblies: the sixth drops the oldest (reference 20). The second
  // segments then complete reference 21; 20 starts anew.
  for (u8 ref = 20; ref < 26; ++ref) {
    steps.push_back({"an assembly", push(2948, ref, 2, 1, kProvisioning), 0, 1, 0, 0, none});
  }
  steps.push_back({"a kept assembly completes", push(2948, 21, 2, 2, kMore), 0, 1, 2, 1, none});
  steps.push_back({"the oldest assembly was dropped", push(2948, 20, 2, 2, kMore), 0, 1, 0, 0, none});
  steps.push_back({"single provisioning push: browser and inbox", push(2948, 0, 0, 0, kProvisioning), 0, 1, 1, 0,
                   none});
  steps.push_back({"single other push: the browser only", push(2948, 0, 0, 0, kOtherPush), 0, 1, 0, 0, none});
  steps.push_back({"text-marked push", sk_Deliver(0x00, 0x04, "06 2F 2F 57 44 20 41"), 0, 1, 0, 0, none});
  steps.push_back({"settings port 49999: acknowledged, never shown", push(49999, 0, 0, 0, {0x01, 0x02}), 0, 0, 0, 0,
                   none});
  steps.push_back({"concatenated text without port: stored", sk_Deliver(0x00, 0x04, "08 05 00 03 01 02 01 41 42", 0x44),
                   0, 0, 1, 0, {3, 0xFF, 0xFF}});
  steps.push_back({"another port: stored", push(5000, 0, 0, 0, {0x41}), 0, 0, 1, 0, {3, 3, 0xFF}});
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    kit_ClearLog();
    sk_Receive(s.pdu);
    ASSERT_TRUE(st_RunUntil([] { return st_Count(SK_CMR, T_CAPI_SMS_RECEIVE_RSP) != 0; }));
    kit_Run(VTIME_NS_PER_S / 10);
    const auto answers = st_Received(SK_CMR, T_CAPI_SMS_RECEIVE_RSP);
    ASSERT_EQ(answers.size(), 1u) << "answered exactly once";
    EXPECT_EQ(answers[0].byte(sizeof(t_MsgHeader) + 1), s.answer);
    EXPECT_EQ(st_Count(SK_WNET, kWapInd), s.wap);
    const auto inbox = st_Received(SK_MMI, APPI_SMS_RECEIVE_MSG_IND);
    ASSERT_EQ(inbox.size(), s.inbox);
    if (s.first_seq != 0) {
      for (u32 i = 0; i < inbox.size(); ++i) {
        const auto* ind = reinterpret_cast<const t_spm_AppiReceiveMsgInd*>(inbox[i].bytes.data());
        EXPECT_EQ(ind->u_MsgTPDU.s_Deliver.s_ConcatInfo.v_ConcatSequencePos, s.first_seq + i);
        EXPECT_EQ(ind->u_MsgTPDU.s_Deliver.s_ConcatInfo.v_MaxConcatMsg, 2);
        EXPECT_EQ(ind->v_PortAddressDestination, 2948);
      }
    }
  }
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{3, 3, 0xFF}));
  // The browser heard of the assembled segments as they came.
  kit_ClearLog();
  sk_Receive(push(2948, 30, 2, 1, kOtherPush));
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SK_WNET, kWapInd) != 0; }));
  const StMessage wap = st_Received(SK_WNET, kWapInd)[0];
  const u32 at = 12;  // after the application header: length, data, reference, total, count
  EXPECT_EQ(wap.byte(at), 1u + 11u + kOtherPush.size());
  EXPECT_EQ(wap.byte(at + 1), 11) << "the header as received";
  EXPECT_EQ(wap.byte(at + 1 + 160 + 1 + 2), 2);
  EXPECT_EQ(wap.byte(at + 1 + 160 + 1 + 3), 1);
}

// Every cut of a valid message, and messages whose lengths disagree, are refused with
// RP-ERROR 111 and stored and shown nowhere.
TEST(SpmClassify, CutAndInconsistentMessagesAreRefusedAndStoredNowhere) {
  sk_Start();
  const std::vector<u8> good = push(2948, 5, 2, 1, kProvisioning);
  std::vector<std::vector<u8>> bad;
  for (size_t n = 2; n < good.size(); ++n) bad.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
  std::vector<u8> sca_too_long = good;
  sca_too_long[0] = 13;
  bad.push_back(sca_too_long);
  std::vector<u8> udhl_past_ud = good;
  constexpr size_t kUdhl = 4 + 1 + 4 + 2 + 7 + 1;  // service centre, first octet, originator, PID, DCS, time, TP-UDL
  udhl_past_ud[kUdhl] = 40;  // beyond the user data
  bad.push_back(udhl_past_ud);
  std::vector<u8> element_past_header = good;
  element_past_header[kUdhl + 2] = 10;  // the port element runs past the header
  bad.push_back(element_past_header);
  for (const std::vector<u8>& pdu : bad) {
    SCOPED_TRACE(sk_ToHex(pdu));
    kit_ClearLog();
    sk_Receive(pdu);
    ASSERT_TRUE(st_RunUntil([] { return st_Count(SK_CMR, T_CAPI_SMS_RECEIVE_RSP) != 0; }));
    kit_Run(VTIME_NS_PER_S / 100);
    const auto answers = st_Received(SK_CMR, T_CAPI_SMS_RECEIVE_RSP);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].byte(sizeof(t_MsgHeader)), SPM_RP_ERROR);
    EXPECT_EQ(answers[0].byte(sizeof(t_MsgHeader) + 1), SPM_RP_PROTOCOL_ERROR);
    EXPECT_EQ(st_Count(SK_MMI, APPI_SMS_RECEIVE_MSG_IND), 0u);
    EXPECT_EQ(st_Count(SK_AT, APPI_SMS_RECEIVE_MSG_PDU_IND), 0u);
    EXPECT_EQ(st_Count(SK_WNET, kWapInd), 0u);
  }
  EXPECT_EQ(sk_StatusesOnCard(), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
}

}  // namespace
