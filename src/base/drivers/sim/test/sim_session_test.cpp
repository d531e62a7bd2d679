// The card session through SAP and SMCPROC on the board's card: activation at the right
// supply class, reset confirms, card removal, clock-stop sleep between requests.
#include <gtest/gtest.h>

#include "sim/sap.h"
#include "sim/smcp.h"
#include "sim_testkit.h"
#include "simcard/sim_card.h"
#include "simcard/sim_supply.h"
#include "supervisor/upv.h"
#include "chip/usim_backend.h"

namespace {

TEST(SimSession, ADualVoltageCardComesUpAtClassC) {
  const u32 atrs = sim_card_atr_count();
  st_Boot();
  EXPECT_EQ(st_Count(ST_ACC, MOBI_SAP_SIM_CARD_IN_IND), 1u);
  EXPECT_EQ(st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND), 0u);
  EXPECT_EQ(sim_card_atr_count() - atrs, 1u);
  EXPECT_EQ(sim_supply_mv(), 1800u);
  EXPECT_EQ(v_upv_CardVoltage, 0);
  EXPECT_EQ(v_sap_SIMVoltage, 2);
  EXPECT_NE(v_sap_Flags & (1u << 5), 0u) << "card session active";
  // The card took the speed its ATR offered (TA1 0x94: F=512, D=8).
  EXPECT_EQ(sim_card_current_f(), 512u);
  EXPECT_EQ(sim_card_current_d(), 8u);
}

// A 3 V-only card (file characteristics without both bits of 0x30) is reset a second time
// at class B and then activated.
TEST(SimSession, AThreeVoltOnlyCardIsResetAgainAtClassB) {
  const u32 atrs = sim_card_atr_count();
  st_Boot(StOptions{false, true, st_Card("characteristics 05")});
  EXPECT_EQ(st_Count(ST_ACC, MOBI_SAP_SIM_CARD_IN_IND), 1u);
  EXPECT_EQ(sim_card_atr_count() - atrs, 2u);
  EXPECT_EQ(sim_supply_mv(), 3000u);
  EXPECT_EQ(v_upv_CardVoltage, 1);
  EXPECT_EQ(v_sap_SIMVoltage, 1);
}

}  // namespace

#include "sim_requests.h"

namespace {

// Between requests the card sleeps with its clock stopped (high, as the card prefers); the
// next request restarts the clock and the card answers.
TEST(SimSession, TheClockStopsBetweenRequestsAndRunsAgainForTheNext) {
  st_Boot();
  kit_Run(200 * VTIME_NS_PER_MS);
  const u32 stops = sim_card_clock_stops();
  ASSERT_GE(stops, 1u);
  EXPECT_TRUE(sim_card_clock_stopped());
  EXPECT_TRUE(usim_model_clock_stopped_high());
  ASSERT_EQ(req_binary_read(35).op, MOBI_SAP_BINARY_READ_CNF);  // SPN, readable always
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(sim_card_clock_stops(), stops + 1) << "asleep again after the request";
}

// A card without clock stop keeps its clock: SMCPROC is told power-down is not allowed.
TEST(SimSession, ACardWithoutClockStopKeepsItsClock) {
  st_Boot(StOptions{false, true, st_Card("characteristics 30")});
  const u32 stops = sim_card_clock_stops();
  kit_Run(500 * VTIME_NS_PER_MS);
  ASSERT_EQ(req_binary_read(35).op, MOBI_SAP_BINARY_READ_CNF);
  kit_Run(500 * VTIME_NS_PER_MS);
  EXPECT_EQ(sim_card_clock_stops(), stops);
  EXPECT_FALSE(sim_card_clock_stopped());
}

// Taking the card out during a session: the power chip reports the extraction, SMCPROC
// tells SAP, SAP tells ACC and goes off; a request then finds no card.
TEST(SimSession, ARemovedCardIsReportedToTheSupervisor) {
  st_Boot();
  sim_card_remove();
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_UNPLUG_IND) == 1; }));
  EXPECT_EQ(v_sap_Flags & (1u << 5), 0u);
  const StMessage s = st_Request(MOBI_SAP_SIM_SESSION_REQ, sizeof(t_MsgHeader));
  EXPECT_EQ(s.op, MOBI_SAP_SIM_SESSION_CNF);
  EXPECT_EQ(s.byte(8), 0);
}

// GET CARD INFO before any reset returns length 0 and no ATR bytes; after it the 33 bytes.
TEST(SimSession, CardInfoCarriesTheAnswerToResetOnceThereIsOne) {
  st_Boot(StOptions{false, false, ""});
  StMessage before = st_Request(MOBI_SAP_GET_CARD_INFO_REQ, sizeof(t_MsgHeader));
  ASSERT_EQ(before.op, MOBI_SAP_GET_CARD_INFO_CNF);
  EXPECT_EQ(before.byte(8), 0);
  kit_Send(9, SAP_PROCESS, MOBI_SAP_INIT_IND, sizeof(t_MsgHeader));
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, MOBI_SAP_SIM_CARD_IN_IND) == 1; }));
  const StMessage after = st_Request(MOBI_SAP_GET_CARD_INFO_REQ, sizeof(t_MsgHeader));
  EXPECT_EQ(after.byte(8), 33);
  EXPECT_EQ(after.byte(9), 0x3B);
  EXPECT_EQ(after.byte(11), 0x94);
}

}  // namespace
