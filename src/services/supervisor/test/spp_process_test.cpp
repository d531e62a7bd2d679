// The SIM-parameters supervisor on the kernel beside SAP and the SIM card model: the
// environment (a double, 9) and the radio resource process (a double under its number, 3)
// report the handset's status, which reaches the user interface (a double, 54); the user
// interface reads the CSP from the card; the SIM-access supervisor (a double, 37) starts
// the supervisor as the power-on does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "env/env.h"
#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "supervisor/appi_ops.h"
#include "supervisor/spp.h"
#include "supervisor/upv.h"

namespace {

t_FsmCtx s_PROCESS_SPP_KIT;
constexpr t_ProcessName kMmi = 54;
constexpr t_ProcessName kEnv = 9;

// CPHS information: phase 2, the CSP allocated and activated; the CSP of four groups.
std::string card() {
  return st_Card(
      "ef 3F00/7F20/6F16 transparent size=2 name=CPHS-INFO\n"
      "data 3F00/7F20/6F16 02 03\n"
      "ef 3F00/7F20/6F15 transparent size=8 name=CSP\n"
      "data 3F00/7F20/6F15 01 80 06 80 FF 00 02 FF\n");
}

void start_from(t_ProcessName from, t_OperationType op, u8 init_id) {
  kit_Send(from, SPP_PROCESS, op, 16, [init_id](u8* m) {
    m[12] = init_id;
    m[13] = 0xFF;
  });
  kit_Run(50 * VTIME_NS_PER_MS);
}

void start() {
  StOptions o;
  o.doubles = {SPP_RR_PROCESS};  // the radio resource process, not built yet
  o.card = card();
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPP_KIT}, a_spp_Init, RTK_PROCESS_FSM, SPP_PROCESS, &s_NAMES_SPP}};
  o.task14_init = [] {
    s_PROCESS_SPP_KIT = t_FsmCtx{};
    spp0_0InitProcess();
  };
  st_Boot(o);
  // What the SIM-access supervisor's initialisation leaves in the file table.
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({});
  const StMessage cphs = req_binary_read(UPV_IDX_CPHS_INFO);
  ASSERT_EQ(cphs.op, MOBI_SAP_BINARY_READ_CNF);
  upv1_6SmcSvcSetup(UPV_IDX_CPHS_INFO, cphs.bytes.data() + 12, u8(cphs.half(10)));
  ASSERT_EQ(req_enquire(44).op, MOBI_SAP_FILE_ENQUIRE_CNF);
  kit_ClearLog();
}

std::vector<u8> params(const KitMessage& m, u32 n) {
  std::vector<u8> v;
  for (u32 i = 0; i < n; ++i) v.push_back(m.byte(12 + i));
  return v;
}

TEST(SppProcess, StatusIndicationsReachTheUserInterface) {
  start();
  struct Step {
    t_ProcessName from;
    t_OperationType op;
    std::vector<u8> body;  // the parameters after the 8-byte header
    t_OperationType to_mmi;
    std::vector<u8> expected;  // the parameters after the 12-byte header
  };
  const Step steps[] = {
      // level, in charge, low, type, full charge, plugged at power-on
      {kEnv, MOBI_ENV_BAT_STATUS_IND, {70, 1, 0, 0, 0, 1}, APPI_PAP_BAT_FIELD_STATUS_IND, {70, 1, 0, 255, 0, 0, 0, 1}},
      {SPP_RR_PROCESS, SPP_RR_FIELD_STRENGTH_IND, {25}, APPI_PAP_BAT_FIELD_STATUS_IND, {70, 1, 0, 25, 0, 0, 0, 0}},
      {SPP_RR_PROCESS, SPP_RR_CIPHER_IND, {1}, APPI_PAP_BAT_FIELD_STATUS_IND, {70, 1, 0, 25, 1, 0, 0, 0}},
      {kEnv, MOBI_ENV_BAT_STATUS_IND, {8, 0, 1, 0, 1, 0}, APPI_PAP_BAT_FIELD_STATUS_IND, {8, 0, 1, 25, 0, 0, 1, 0}},
      {kEnv, MOBI_ENV_PLUG_IN_IND, {0x01, 0, 0, 0}, APPI_PAP_CONNECTION_STATUS_IND, {0, 0, 0, 0, 0x01, 0, 0, 0}},
      {kEnv, MOBI_ENV_PLUG_OUT_IND, {0x00, 0, 0, 0}, APPI_PAP_CONNECTION_STATUS_IND, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
      {kEnv, MOBI_ENV_SWITCHOFF_IND, {1}, APPI_PAP_SWITCH_OFF_IND, {1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << s.op);
    kit_ClearLog();
    kit_Send(s.from, SPP_PROCESS, s.op, u32(8 + s.body.size() + 4), [s](u8* m) {
      std::memset(m + 8, 0, s.body.size() + 4);
      std::memcpy(m + 8, s.body.data(), s.body.size());
    });
    ASSERT_TRUE(st_RunUntil([&] { return st_Count(kMmi, s.to_mmi) != 0; }, VTIME_NS_PER_S));
    const auto got = st_Received(kMmi, s.to_mmi);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(params(got[0], u32(s.expected.size())), s.expected);
  }
  EXPECT_EQ(st_Count(kEnv, MOBI_ENV_SWITCHOFF_REQ), 1u) << "the switch-off confirmed";
}

TEST(SppProcess, TheCspReportsItsGroupsUpToTheEndMark) {
  start();
  start_from(ST_ACC, SPV_PAP_START_INIT_FIELDLEV_REQ, 22);
  start_from(ST_ACC, SPV_PAP_START_INIT_CSP_REQ, 20);
  start_from(ST_ACC, SPV_PAP_START_INIT_PUCT_REQ, 19);
  const auto started = st_Received(ST_ACC, 0x9601);
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].byte(12), 22);
  EXPECT_EQ(started[1].byte(12), 20);
  EXPECT_EQ(started[2].byte(12), 19);
  EXPECT_EQ(spp_Als(), 1) << "the alternate line offered";
  // The CSP's and the price's starts each tell the services; the field level's does not.
  EXPECT_EQ(st_Count(kMmi, APPI_PAP_SERVICES_IND), 2u);

  const StMessage m = st_RequestTo(SPP_PROCESS, APPI_PAP_READ_CSP_REQ, APPI_PAP_READ_CSP_REQ, 12);
  ASSERT_EQ(m.op, APPI_PAP_READ_CSP_CNF);
  t_spp_ReadCustomerServiceProfileCnf cnf{};
  std::memcpy(&cnf, m.bytes.data(), std::min(m.bytes.size(), sizeof cnf));
  EXPECT_EQ(cnf.v_NumberOfServiceGroupeCode, 4);
  EXPECT_EQ(cnf.v_CallOffering.v_CFU, 1);
  EXPECT_EQ(cnf.v_CallOffering.v_CFB, 0);
  EXPECT_EQ(cnf.v_CPHSTeleservices.v_ALS, 1);
  EXPECT_EQ(cnf.v_CallRestriction.v_BOAC, 0) << "the scan stops at the code 0xFF";
  EXPECT_EQ(cnf.v_CallRestriction.v_BICRoam, 0);
}

// The radio resource process is a double under its own number; it answers with parameter
// lists, as the stack codes them.
TEST(SppProcess, NetworkMeasurementAndTimingAdvanceComeFromTheRadio) {
  start();
  constexpr t_ProcessName kRr = SPP_RR_PROCESS;
  std::vector<u8> bcch(45, 0x33);  // longer than the confirm's 40 bytes: cut
  bcch[0] = 44;
  g_kit_script = [bcch](const t_MsgHeader* m) {
    if (m->v_OperationType == SPP_RR_NET_MEASURE_INF_REQ) {
      std::vector<u8> params = {3, 0x11, 0x22, 0x33};
      params.insert(params.end(), bcch.begin(), bcch.end());
      kit_Post(kRr, SPP_PROCESS, SPP_RR_NET_MEASURE_INF_CNF, u32(8 + params.size()),
               [params](u8* msg) { std::memcpy(msg + 8, params.data(), params.size()); });
    } else if (m->v_OperationType == SPP_RR_TIMING_ADVANCE_REQ) {
      kit_Post(kRr, SPP_PROCESS, SPP_RR_TIMING_ADVANCE_CNF, 10, [](u8* msg) {
        msg[8] = 1;
        msg[9] = 63;
      });
    }
  };
  start_from(ST_ACC, SPV_PAP_START_INIT_FIELDLEV_REQ, 22);

  const StMessage ta = st_RequestTo(SPP_PROCESS, APPI_PAP_TIMING_ADVANCE_REQ, APPI_PAP_TIMING_ADVANCE_REQ, 12);
  ASSERT_EQ(ta.op, APPI_PAP_TIMING_ADVANCE_CNF);
  const auto* t = reinterpret_cast<const t_spp_TimingAdvanceCnf*>(ta.bytes.data());
  EXPECT_EQ(t->v_MeStatus, 1);
  EXPECT_EQ(t->v_TimingAdvance, 63);

  const StMessage nm = st_RequestTo(SPP_PROCESS, APPI_PAP_NET_MEASURE_INF_REQ, APPI_PAP_NET_MEASURE_INF_REQ, 12);
  ASSERT_EQ(nm.op, APPI_PAP_NET_MEASURE_INF_CNF);
  ASSERT_GE(nm.bytes.size(), sizeof(t_spp_NetworkMeasurementInfosCnf));
  const auto* n = reinterpret_cast<const t_spp_NetworkMeasurementInfosCnf*>(nm.bytes.data());
  EXPECT_EQ(n->s_NetworkMeasurementResult.v_Length, 3);
  EXPECT_EQ(n->s_NetworkMeasurementResult.a_Contents[0], 0x11);
  EXPECT_EQ(n->s_NetworkMeasurementResult.a_Contents[3], 0) << "the rest cleared";
  EXPECT_EQ(n->s_BcchChannelList.v_Length, 40);
  EXPECT_EQ(n->s_BcchChannelList.a_Contents[39], 0x33);
  EXPECT_EQ(st_Count(SPP_RR_PROCESS, SPP_RR_TIMING_ADVANCE_REQ), 1u);
  EXPECT_EQ(st_Count(SPP_RR_PROCESS, SPP_RR_NET_MEASURE_INF_REQ), 1u);
}

// The decoding alone: each group's flags from the services byte's most significant bit down.
TEST(SppProcess, CspGroupsTakeTheirFlagsFromTheTopBitDown) {
  struct Case {
    std::vector<u8> file;
    u32 offset;  // of the flag among the bytes after the header
    u8 value;
  };
  using Cnf = t_spp_ReadCustomerServiceProfileCnf;
  const Case cases[] = {
      {{0x02, 0x08}, offsetof(Cnf, v_CallRestriction.v_BICRoam), 1},
      {{0x02, 0x08}, offsetof(Cnf, v_CallRestriction.v_BAIC), 0},
      {{0x04, 0x10}, offsetof(Cnf, v_CallCompletion.v_UserUserSignallin), 1},
      {{0x09, 0x04}, offsetof(Cnf, v_Phase2PlusServices.v_MultipleBand), 1},
      {{0xC0, 0x01}, offsetof(Cnf, v_ValueAddedServices.v_Language), 1},
      {{0xD5, 0xA5}, offsetof(Cnf, v_InformationNumbers), 0xA5},
      {{0x0A, 0xFF, 0x01, 0x40}, offsetof(Cnf, v_CallOffering.v_CFB), 1},  // an unknown group is passed over
      {{0x01, 0xFF, 0x01}, offsetof(Cnf, v_CallOffering.v_CT), 1},          // an odd last byte is no pair
  };
  for (const Case& c : cases) {
    Cnf cnf{};
    spp3_100DecodeCsp(c.file.data(), u16(c.file.size()), &cnf);
    EXPECT_EQ(reinterpret_cast<const u8*>(&cnf)[c.offset], c.value) << "offset " << c.offset;
  }
}

}  // namespace
