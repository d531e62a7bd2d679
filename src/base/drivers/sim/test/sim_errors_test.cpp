// Bad input on the SIM path: an ATR or PPS answer that breaks the rules, a card that falls
// silent, a card that keeps working forever, parity errors on every ATR, a warm reset. Each
// ends in the error the smart-card process and SAP name, with no hang.
#include <gtest/gtest.h>

#include "sim/smcp.h"
#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "chip/usim_backend.h"

namespace {

// SMCPROC alone, with SAP a double: its init, then a reset of the given type.
void smcp_reset(u8 type) {
  kit_Send(SAP_PROCESS, SMCP_PROCESS, TDA_INIT_REQ, sizeof(t_MsgHeader));
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SAP_PROCESS, TDA_CARD_PRESENCE_ACTIVE_IND) == 1; }));
  kit_Send(SAP_PROCESS, SMCP_PROCESS, TDA_RESET_CARD_REQ, sizeof(t_smcp_TdaResetCardReq),
          [type](u8* m) { reinterpret_cast<t_smcp_TdaResetCardReq*>(m)->v_TypeOfReset = type; });
}

u8 first_error() {
  const std::vector<StMessage> e = st_Received(SAP_PROCESS, TDA_ERROR_IND);
  return e.empty() ? 255 : e[0].byte(8);
}

// Parity errors on every ATR: three cold resets, then error 5.
TEST(SmcpErrors, ParityErrorsOnEveryAnswerToResetEndInError5AfterThreeResets) {
  st_Boot(StOptions{true, false, ""});
  sim_card_knobs().atr_parity_errors = true;
  const u32 atrs = sim_card_atr_count();
  smcp_reset(1);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SAP_PROCESS, TDA_ERROR_IND) == 1; }));
  EXPECT_EQ(first_error(), SMCP_ERR_NO_ATR);
  EXPECT_EQ(sim_card_atr_count() - atrs, 3u);
  EXPECT_EQ(st_Count(SAP_PROCESS, TDA_RESET_CARD_CNF), 0u);
  EXPECT_FALSE(usim_model_vcc()) << "the card is deactivated";
}

// A warm reset (bit 2) with the supply already up runs at once: one ATR, a confirm.
TEST(SmcpErrors, AWarmResetWithTheSupplyUpRunsAtOnce) {
  st_Boot(StOptions{true, false, ""});
  smcp_reset(1);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SAP_PROCESS, TDA_RESET_CARD_CNF) == 1; }));
  const u32 atrs = sim_card_atr_count();
  kit_Send(SAP_PROCESS, SMCP_PROCESS, TDA_RESET_CARD_REQ, sizeof(t_smcp_TdaResetCardReq),
          [](u8* m) { reinterpret_cast<t_smcp_TdaResetCardReq*>(m)->v_TypeOfReset = 1 | 4; });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SAP_PROCESS, TDA_RESET_CARD_CNF) == 2; }));
  EXPECT_EQ(sim_card_atr_count() - atrs, 1u);
  EXPECT_EQ(st_Received(SAP_PROCESS, TDA_RESET_CARD_CNF)[1].byte(8), 1) << "class B";
}

// A reset with supply bits 3 runs at class B (and is traced to the defence handler).
TEST(SmcpErrors, AResetWithSupplyBits3RunsAtClassB) {
  st_Boot(StOptions{true, false, ""});
  smcp_reset(3);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SAP_PROCESS, TDA_RESET_CARD_CNF) == 1; }));
  EXPECT_EQ(st_Received(SAP_PROCESS, TDA_RESET_CARD_CNF)[0].byte(8), 1);
  bool traced = false;
  for (u32 c : kit_Defenses()) traced = traced || c == 0x21010301;
  EXPECT_TRUE(traced);
}

// A PPS that times out twice ends with a reset confirm at the default speed on the third.
TEST(SmcpErrors, APpsWithoutAnswerFallsBackToTheDefaultSpeed) {
  st_Boot(StOptions{true, false, ""});
  sim_card_knobs().pps_answer = {0x00};  // one byte, never a whole answer
  const u32 atrs = sim_card_atr_count();
  smcp_reset(1);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(SAP_PROCESS, TDA_RESET_CARD_CNF) == 1; }, 20 * VTIME_NS_PER_S));
  EXPECT_EQ(sim_card_atr_count() - atrs, 3u);
  EXPECT_EQ(sim_card_current_d(), 1u);
  EXPECT_EQ(st_Count(SAP_PROCESS, TDA_ERROR_IND), 0u);
}

// Through SAP: the answer the card gives, and what ACC hears.
struct BadCard {
  const char* name;
  std::function<void()> knobs;
  std::string events;  // what ACC hears
  u8 error_type;       // v_ErrorType of the card-out indication
};

std::ostream& operator<<(std::ostream& o, const BadCard& c) { return o << c.name; }

class SapBadCards : public ::testing::TestWithParam<BadCard> {};

TEST_P(SapBadCards, EndInACardOutIndication) {
  const BadCard& c = GetParam();
  st_Boot(StOptions{false, false, ""});
  c.knobs();
  kit_Send(9, SAP_PROCESS, MOBI_SAP_INIT_IND, sizeof(t_MsgHeader));
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND) == 1; }, 60 * VTIME_NS_PER_S));
  EXPECT_EQ(st_Count(ST_ACC, MOBI_SAP_SIM_CARD_IN_IND), 0u);
  EXPECT_EQ(st_Received(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND)[0].byte(8), c.error_type);
  kit_Run(2 * VTIME_NS_PER_S);
  EXPECT_EQ(kit_LastStop(), MACHINE_STOP_TIME) << "no fatal report, no hang";
  EXPECT_FALSE(usim_model_vcc());
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SapBadCards,
    ::testing::Values(BadCard{"TsNeither3BNor3F", [] { sim_card_knobs().atr = {0x3A, 0x00}; }, "", 0},
                      BadCard{"Tc1Of5", [] { sim_card_knobs().atr = {0x3B, 0x40, 0x05}; }, "", 0},
                      BadCard{"PpsAnswerWithBadCheckByte", [] { sim_card_knobs().pps_answer = {0xFF, 0x10, 0x94, 0x7A}; },
                              "", 0},
                      BadCard{"EarlyAnswer", [] { sim_card_knobs().early_atr = true; }, "", 0},
                      BadCard{"Silent", [] { sim_card_knobs().silent = true; }, "", 0}),
    [](const ::testing::TestParamInfo<BadCard>& i) { return std::string(i.param.name); });

// A card that falls silent during a session: the work waiting time ends the command with a
// timeout (error 4), and SAP reports the card out as a fault (error type 1).
TEST(SapErrors, ACardThatFallsSilentEndsInATimeout) {
  st_Boot();
  sim_card_knobs().silent_after_commands = 0;
  const StMessage m = req_binary_read(35);
  EXPECT_EQ(m.op, MOBI_SAP_BINARY_READ_ERR);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND) == 1; }, 20 * VTIME_NS_PER_S));
  EXPECT_EQ(st_Received(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND)[0].byte(8), 1);
  EXPECT_EQ(kit_LastStop(), MACHINE_STOP_TIME);
}

// A card that keeps sending NULL bytes is never timed out by the work waiting time; the
// 3,792-tick guard finds it not working and gives it up (error 20).
TEST(SapErrors, ACardThatNeverEndsIsGivenUpAtTheGuardTime) {
  st_Boot();
  sim_card_knobs().busy_forever = true;
  const u64 start = vtime_now_ns();
  kit_Send(ST_CLIENT, SAP_PROCESS, MOBI_SAP_BINARY_READ_REQ, sizeof(t_sap_BinaryReadReq),
          [](u8* m) { reinterpret_cast<t_sap_BinaryReadReq*>(m)->v_IndexId = 35; });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND) == 1; }, 60 * VTIME_NS_PER_S));
  const double seconds = static_cast<double>(vtime_now_ns() - start) / 1e9;
  EXPECT_GT(seconds, 3792 * 0.00923 - 0.5);
  EXPECT_LT(seconds, 3792 * 0.00923 + 2.0);
  EXPECT_EQ(v_smcp_guardtimer, 1);
}

}  // namespace
