// The charger driver: the chip's registers per charger kind, and its refusals.
#include <gtest/gtest.h>

#include "battery/dbt.h"
#include "devices/pmu.h"
#include "power_testkit.h"

namespace {

struct Regs {
  u8 r46, r47, r50, r64, r65;
  bool operator==(const Regs&) const = default;
};
Regs regs() { return Regs{pmu_model_reg(46), pmu_model_reg(47), pmu_model_reg(50), pmu_model_reg(64), pmu_model_reg(65)}; }
std::ostream& operator<<(std::ostream& o, const Regs& r) {
  return o << std::hex << "46=" << int(r.r46) << " 47=" << int(r.r47) << " 50=" << int(r.r50) << " 64=" << int(r.r64)
           << " 65=" << int(r.r65);
}

}  // namespace

// Constant current then constant voltage, per charger kind and input configuration: the
// mode set-up, then the fast-charge request (500 mA allowed for USB).
TEST(ChargerDriver, ModeAndHighCurrentPerChargerKind) {
  struct Case {
    const char* what;
    u8 charger;
    u8 config;
    Regs after_mode;
    Regs after_high;
  };
  const Case cases[] = {
      {"travel charger", DBT_TRAVEL_CHARGER, 1, {0x01, 96, 0xE0, 0x00, 0x12}, {0x01, 96, 0xE0, 0x01, 0x12}},
      {"USB, single input", DBT_USB, 0, {0x01, 96, 0xE0, 0x00, 0x10}, {0x01, 96, 0xE0, 0x00, 0x10}},
      {"USB, dual input", DBT_USB, 1, {0x03, 96, 0xE0, 0x00, 0x14}, {0x03, 96, 0xE0, 0x08, 0x14}},
  };
  for (const Case& c : cases) {
    pk_Boot();
    kit_Call(65, [&] { dbt1_01SetChargeMode(c.charger, 0, 0, c.config); });
    EXPECT_EQ(regs(), c.after_mode) << c.what << ": mode";
    kit_Call(65, [&] { dbt1_02SetChargeHighCurrent(c.charger, 0, 0, c.config); });
    EXPECT_EQ(regs(), c.after_high) << c.what << ": fast charge";
    EXPECT_EQ(kit_FatalCode(), 0u) << c.what;
  }
}

TEST(ChargerDriver, WithOneHundredMilliampsTheHighCurrentIsThePreChargeCurrent) {
  pk_Boot();
  v_hbat_USBCurrentAllowed = 1;
  kit_Call(65, [] { dbt1_02SetChargeHighCurrent(DBT_USB, 0, 0, 1); });
  EXPECT_EQ(pmu_model_reg(65) & 0x0C, 0x04) << "pre-charge code in bits 2 and 3";
  EXPECT_EQ(pmu_model_reg(64), 0) << "no fast-charge code";
  EXPECT_EQ(pmu_model_reg(46) & 0x03, 0x03);
}

TEST(ChargerDriver, SuspendedUsbChangesNothing) {
  pk_Boot();
  v_dbat_USBChargeNotAllowedDueToSuspend = 1;
  pmu_model_clear_writes();
  kit_Call(65, [] { dbt1_02SetChargeHighCurrent(DBT_USB, 0, 0, 1); });
  EXPECT_TRUE(pmu_model_writes().empty());
}

TEST(ChargerDriver, AllowanceOfThreeIsFatal) {
  pk_Boot();
  v_hbat_USBCurrentAllowed = 3;
  kit_Call(65, [] { dbt1_02SetChargeHighCurrent(DBT_USB, 0, 0, 1); });
  EXPECT_EQ(kit_FatalCode(), 0x71010203u);
}

TEST(ChargerDriver, DischargeRatesLowerRegister50OnlyWhenAbove) {
  pk_Boot();
  pmu_model_set_reg(50, 0xFF);
  kit_Call(65, [] { dbt1_05StopChargeInDischarge(DBT_TRAVEL_CHARGER, 0, 0, 1); });
  EXPECT_EQ(pmu_model_reg(48), 215) << "the main input's low rate";
  EXPECT_EQ(pmu_model_reg(50), 0xE0 | (215 / 8 - 1)) << "lowered to rate / 8 - 1";
  kit_Call(65, [] { dbt1_05StopChargeInDischarge(DBT_USB, 0, 0, 1); });
  EXPECT_EQ(pmu_model_reg(49), 200);
  EXPECT_EQ(pmu_model_reg(50), 0xE0) << "written 0xE0; 0 is not above 200 / 8 - 1";
}
