// SIM file service access against the SIM card model, through SAP and SMM in their tasks:
// verdicts by access condition and verified code, requests sent or refused, the files the
// memory manager serves, and the fixed- and barred-dialling answers. The SIM-access
// supervisor is a double (37); the tests set the codes it would record as verified.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/smm.h"
#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "storage/param.h"
#include "supervisor/upv.h"

namespace {


// The files of these tests, as the SIM-access supervisor's initialisation asks for them.
constexpr std::initializer_list<u8> kFiles = {UPV_IDX_ADN, UPV_IDX_FDN, 16 /* SDN */, UPV_IDX_BDN, 25 /* PLMNsel */,
                                              35 /* SPN */, 52 /* LP */, UPV_IDX_IMSI, UPV_IDX_ACM};

void start(const std::string& card = "") {
  st_Boot(StOptions{false, true, card});
  st_PmgAnswersFromRam();
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard(kFiles);
  kit_ClearLog();
}

u8 verdict(u16 index, t_ProcessName* receiver = nullptr) {
  t_ProcessName rx = 0;
  const u8 v = upv1_9TestSimAccessFile(index, &rx);
  if (receiver != nullptr) *receiver = rx;
  return v;
}

// What ACC (the double) received since the log was cleared.
std::vector<KitMessage> answers() {
  std::vector<KitMessage> out;
  for (const KitMessage& m : g_kit_log) {
    if ((m.to & 0xFF) == ST_ACC) out.push_back(m);
  }
  return out;
}

// Runs a request call in ACC's task and lets the answer come.
u8 as_acc(const std::function<u8()>& request) {
  u8 sent = 0xEE;
  EXPECT_TRUE(kit_Call(ST_ACC, [&] { sent = request(); }));
  st_RunUntil([] { return !answers().empty(); }, 2 * VTIME_NS_PER_S);
  return sent;
}

struct VerdictCase {
  const char* name;
  u16 argument;
  u8 chv1, chv2;
  u8 expected;
};
std::ostream& operator<<(std::ostream& o, const VerdictCase& c) { return o << c.name; }
class FileVerdicts : public ::testing::TestWithParam<VerdictCase> {};

// The card's access conditions (default card) against the codes verified so far.
TEST_P(FileVerdicts, FollowTheCardsConditionsAndTheVerifiedCodes) {
  const VerdictCase& c = GetParam();
  start();
  v_upv_SimAccessRights.v_Chv1Status = c.chv1;
  v_upv_SimAccessRights.v_Chv2Status = c.chv2;
  EXPECT_EQ(verdict(c.argument), c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Table, FileVerdicts,
    ::testing::Values(
        VerdictCase{"AdnReadChv1Verified", UPV_IDX_ADN, 1, 0, UPV_VERDICT_CHV1_VERIFIED},
        VerdictCase{"AdnReadChv1NotVerified", UPV_IDX_ADN, 0, 0, UPV_VERDICT_CHV1_NEEDED},
        VerdictCase{"FdnUpdateChv2NotVerified", UPV_IDX_FDN | UPV_UPDATE_ACCESS, 1, 0, UPV_VERDICT_CHV2_NEEDED},
        VerdictCase{"FdnUpdateChv2Verified", UPV_IDX_FDN | UPV_UPDATE_ACCESS, 1, 1, UPV_VERDICT_CHV2_VERIFIED},
        VerdictCase{"SdnUpdateAdmRefused", 16 | UPV_UPDATE_ACCESS, 1, 1, UPV_VERDICT_REFUSED},
        VerdictCase{"LpReadAlways", 52, 0, 0, UPV_VERDICT_ALLOWED},
        VerdictCase{"SpnServiceNotAllocated", 35, 1, 1, UPV_VERDICT_REFUSED},
        VerdictCase{"ImsiUpdateAdmRefused", UPV_IDX_IMSI | UPV_UPDATE_ACCESS, 1, 1, UPV_VERDICT_REFUSED},
        VerdictCase{"BdnNotAllocated", UPV_IDX_BDN, 1, 1, UPV_VERDICT_REFUSED},
        VerdictCase{"NeverAskedUnknown", 63, 1, 1, UPV_VERDICT_UNKNOWN},
        VerdictCase{"BeyondTheTable", 106, 1, 1, UPV_VERDICT_REFUSED}),
    [](const auto& info) { return std::string(info.param.name); });

// Before the supervisor sets the access rights every verdict is "unknown"; with a
// restricted SIM every verdict is "refused".
TEST(FileAccess, AccessRightsComeFirst) {
  start();
  v_upv_SimAccessRights.v_SimAccess = UPV_SIM_NO_ACCESS;
  for (u16 f : kFiles) EXPECT_EQ(verdict(f), UPV_VERDICT_UNKNOWN) << f;
  v_upv_SimAccessRights.v_SimAccess = UPV_SIM_RESTRICTED;
  for (u16 f : kFiles) EXPECT_EQ(verdict(f | UPV_SIM_ITSELF), UPV_VERDICT_REFUSED) << f;
}

// An allowed access is sent to SAP and answered with the card's data.
TEST(FileAccess, AnAllowedReadOrUpdateReachesTheCard) {
  start();
  EXPECT_EQ(as_acc([] { return upv1_17SimAllowedRecordReadReq(ST_ACC, UPV_IDX_ADN, 2, 0); }), 1);
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(answers()[0].from & 0xFF, SAP_PROCESS);
  const KitMessage read = answers()[0];
  EXPECT_EQ(std::vector<u8>(read.bytes.begin() + 11, read.bytes.begin() + 14), (std::vector<u8>{'B', 'o', 'b'}));
  kit_ClearLog();
  const u8 rec[] = {'Z', 'o', 'e'};
  EXPECT_EQ(as_acc([&] { return upv1_18SimAllowedRecordUpdReq(ST_ACC, UPV_IDX_ADN, 5, 3, rec, 28, 1); }), 1);
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].op, MOBI_SAP_RECORD_UPDATE_CNF);
  const std::vector<u8> adn = sim_card_file("3F00/7F10/6F3A");
  std::vector<u8> expected(28, 0xFF);
  std::memcpy(expected.data(), rec, 3);
  EXPECT_EQ(std::vector<u8>(adn.begin() + 4 * 28, adn.begin() + 5 * 28), expected) << "padded with FF";
}

// A refused access, an index beyond the table or a file whose status is not known sends
// nothing: no command reaches the card and nobody answers.
TEST(FileAccess, ARefusedAccessSendsNothing) {
  start();
  const size_t apdus = sim_card_apdus().size();
  const u8 data[] = {1, 2, 3};
  struct Case {
    const char* name;
    std::function<u8()> request;
  };
  const Case cases[] = {
      {"SDN update (ADM)", [&] { return upv1_18SimAllowedRecordUpdReq(ST_ACC, 16, 1, 3, data, 28, 0); }},
      {"IMSI update (ADM)", [&] { return upv1_16SimAllowedBinaryUpdReq(ST_ACC, UPV_IDX_IMSI, 3, data, 9, 0); }},
      {"BDN read (not allocated)", [] { return upv1_17SimAllowedRecordReadReq(ST_ACC, UPV_IDX_BDN, 1, 0); }},
      {"index 106", [] { return upv1_15SimAllowedBinaryReadReq(ST_ACC, 106, 0); }},
      {"index 255", [] { return upv1_15SimAllowedBinaryReadReq(ST_ACC, 255, 0); }},
      {"status unknown (63)", [] { return upv1_15SimAllowedBinaryReadReq(ST_ACC, 63, 0); }},
  };
  for (const Case& c : cases) {
    u8 sent = 0xEE;
    ASSERT_TRUE(kit_Call(ST_ACC, [&] { sent = c.request(); }));
    kit_Run(200 * VTIME_NS_PER_MS);
    EXPECT_EQ(sent, 0) << c.name;
  }
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(sim_card_apdus().size(), apdus);
}

// A file the card lacks that the memory manager keeps is served by SMM from the store;
// with bit 14 the same index names the card's file alone, which is not available.
TEST(FileAccess, TheMemoryManagerServesItsFiles) {
  start();
  t_ProcessName rx = 0;
  const u8 kc_gprs = 38;  // the card's service table has no GPRS
  EXPECT_EQ(upv1_8ActivationStatus(kc_gprs), UPV_STATUS_SMM_AVAILABLE);
  EXPECT_TRUE(upv_AccessMayBeMade(verdict(kc_gprs, &rx)));
  EXPECT_EQ(rx, SMM_PROCESS);
  EXPECT_EQ(upv1_19ExistingSimFile(kc_gprs), 0);
  EXPECT_EQ(verdict(kc_gprs | UPV_SIM_ITSELF, &rx), UPV_VERDICT_REFUSED);
  EXPECT_EQ(rx, SAP_PROCESS);
  const size_t apdus = sim_card_apdus().size();
  EXPECT_EQ(as_acc([&] { return upv1_15SimAllowedBinaryReadReq(ST_ACC, kc_gprs, 0); }), 1);
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].op, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(answers()[0].from & 0xFF, SMM_PROCESS);
  EXPECT_EQ(answers()[0].byte(8), kc_gprs);
  EXPECT_EQ(sim_card_apdus().size(), apdus) << "the card was not asked";
  // The memory manager's own indexes are always its own.
  EXPECT_EQ(upv1_8ActivationStatus(83), UPV_STATUS_SMM_AVAILABLE);
  kit_ClearDefenses();
  EXPECT_EQ(upv1_8ActivationStatus(83 | UPV_SIM_ITSELF), UPV_ABSENT);
  EXPECT_EQ(kit_Defenses(), (std::vector<u32>{0x66010800}));
}

struct DiallingCase {
  const char* name;
  const char* card;
  u8 fdn, bdn;
};
std::ostream& operator<<(std::ostream& o, const DiallingCase& c) { return o << c.name; }
class RestrictedDialling : public ::testing::TestWithParam<DiallingCase> {};

// Fixed dialling restricts calls when FDN is available and ADN is not, or is invalidated;
// barred dialling when BDN is available (service 31, with call control) and not
// invalidated.
TEST_P(RestrictedDialling, FollowsTheCardsFilesAndServices) {
  const DiallingCase& c = GetParam();
  start(st_Card(c.card));
  EXPECT_EQ(upv1_11FdnRestrictedMode(), c.fdn);
  EXPECT_EQ(upv1_12BdnRestrictedMode(), c.bdn);
}
INSTANTIATE_TEST_SUITE_P(
    Table, RestrictedDialling,
    ::testing::Values(
        DiallingCase{"DefaultCard", "", 0, 0},
        DiallingCase{"AdnInvalidated",
                     "ef 3F00/7F10/6F3A linear record=28x10 read=chv1 update=chv1 invalidated name=ADN\n", 1, 0},
        DiallingCase{"NoAdnService", "data 3F00/7F20/6F38 F3 3F FF 0F 0C\n", 1, 0},
        DiallingCase{"NoFdnService", "data 3F00/7F20/6F38 CF 3F FF 0F 0C\n", 0, 0},
        DiallingCase{"BdnWithCallControl",
                     "ef 3F00/7F20/6F38 transparent size=8 read=chv1 update=adm name=SST\n"
                     "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 C0 30\n",
                     0, 1},
        DiallingCase{"BdnWithoutCallControl",
                     "ef 3F00/7F20/6F38 transparent size=8 read=chv1 update=adm name=SST\n"
                     "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 00 30\n",
                     0, 0},
        DiallingCase{"BdnInvalidated",
                     "ef 3F00/7F20/6F38 transparent size=8 read=chv1 update=adm name=SST\n"
                     "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 C0 30\n"
                     "ef 3F00/7F10/6F4D linear record=28x2 read=chv1 update=chv2 invalidated name=BDN\n",
                     0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Switching fixed dialling needs CHV2; increasing the call meter needs CHV1.
TEST(FileAccess, FdnChangeAndAcmIncreaseNeedTheirCodes) {
  start();
  v_upv_SimAccessRights.v_Chv2Status = 0;
  EXPECT_EQ(upv1_14FdnChangeMode(), UPV_VERDICT_CHV2_NEEDED);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 2, "5678").op, MOBI_SAP_PIN_VERIFY_CNF);
  v_upv_SimAccessRights.v_Chv2Status = 1;
  EXPECT_EQ(upv1_14FdnChangeMode(), UPV_VERDICT_CHV2_VERIFIED);
  EXPECT_EQ(upv1_10AcmFileIncrease(), UPV_VERDICT_CHV1_VERIFIED);
  v_upv_SimAccessRights.v_Chv1Status = 0;
  EXPECT_EQ(upv1_10AcmFileIncrease(), UPV_VERDICT_CHV1_NEEDED);
}

// Update requests carry at most their 255-byte data fields, padded with FF; a longer
// binary update is cut to the field and its file length to 255.
TEST(FileAccess, UpdatesNeverCopyPastTheirFields) {
  start();
  std::vector<u8> data(300);
  for (u32 i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i);
  ASSERT_TRUE(kit_Call(ST_ACC, [&] {
    upv1_2SimBinaryUpdReq(ST_ACC, ST_CLIENT, 60, 300, data.data(), 300, 0);
    upv1_4SimRecordUpdReq(ST_ACC, ST_CLIENT, UPV_IDX_ADN, 3, 2, data.data(), 28, 0);
  }));
  kit_Run(50 * VTIME_NS_PER_MS);
  const std::vector<KitMessage> binary = kit_Received(ST_CLIENT, ST_CLIENT << 8 | UPV_REQ_BINARY_UPDATE);
  ASSERT_EQ(binary.size(), 1u);
  t_sap_BinaryUpdReq b;
  ASSERT_GE(binary[0].bytes.size(), sizeof b);
  std::memcpy(&b, binary[0].bytes.data(), sizeof b);
  EXPECT_EQ(b.v_IndexId, 60);
  EXPECT_EQ(b.v_LengthData, 255);
  EXPECT_EQ(std::vector<u8>(b.a_BinaryData, b.a_BinaryData + 255), std::vector<u8>(data.begin(), data.begin() + 255));
  const std::vector<KitMessage> record = kit_Received(ST_CLIENT, ST_CLIENT << 8 | UPV_REQ_RECORD_UPDATE);
  ASSERT_EQ(record.size(), 1u);
  t_sap_RecordUpdReq r;
  ASSERT_GE(record[0].bytes.size(), sizeof r);
  std::memcpy(&r, record[0].bytes.data(), sizeof r);
  EXPECT_EQ(r.v_RecordNumber, 3);
  EXPECT_EQ(r.v_LengthOfRecord, 28);
  std::vector<u8> want(255, 0xFF);
  want[0] = 0;
  want[1] = 1;
  EXPECT_EQ(std::vector<u8>(r.a_RecordData, r.a_RecordData + 255), want);
}

}  // namespace
