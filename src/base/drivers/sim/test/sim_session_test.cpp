// The card session through SAP and SMCPROC on the board's card: activation at the right
// supply class, reset confirms, card removal, clock-stop sleep between requests.
#include <gtest/gtest.h>

#include "sim/sap.h"
#include "sim/smcp.h"
#include "sim_testkit.h"
#include "simcard/sim_card.h"
#include "simcard/sim_supply.h"
#include "supervisor/upv.h"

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
