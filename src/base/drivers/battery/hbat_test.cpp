// The battery handler and the backup-battery process on the board's power chip and
// converter: the discharge level, the switch-off request of an empty battery, charging
// through constant current and constant voltage, its suspensions for temperature and
// over-voltage, and the backup battery's periods. ENV is a double that logs what HBAT
// tells it.
#include <gtest/gtest.h>

#include "adc/ha2d.h"
#include "battery/dbt.h"
#include "battery/hbat.h"
#include "devices/accessories.h"
#include "devices/pmu.h"
#include "power_testkit.h"
#include "storage/param.h"

namespace {

constexpr u64 kS = VTIME_NS_PER_S;
constexpr t_ProcessName kEnv = 9;

// Battery voltage = offset + raw (both the burst and next-slot pairs): exact microvolts.
void calibrate(s32 offset) {
  u8* section = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(18, 0));
  ASSERT_NE(section, nullptr);
  const s32 cal[4] = {1, offset, 1, offset};
  for (u32 i = 0; i < 4; ++i) {
    for (u32 b = 0; b < 4; ++b) section[HEE_ADC_PARAM_OFFSET + 4 * i + b] = static_cast<u8>(static_cast<u32>(cal[i]) >> (8 * b));
  }
}

// Converter codes of the battery's temperature (the handler's curve).
constexpr u16 kTemp25 = 771;        // 25 °C
constexpr u16 kTempAbove63 = 266;   // 63.06 °C
constexpr u16 kTempBelow63 = 267;   // 62.96 °C
constexpr u16 kTemp59 = 306;        // 58.98 °C
constexpr u16 kTempAbove59 = 305;   // 59.08 °C
constexpr u16 kTempMinus6 = 1258;   // -6 °C
constexpr u16 kTemp0 = 1182;        // 0 °C
constexpr u16 kTempBelow0 = 1190;   // -0.6 °C
constexpr u16 kTempShorted = 0;     // beyond 75 °C: every reading refused

void boot() {
  pk_Boot(PkOptions{}, {{HBAT_PROCESS, 17, 80, s_hbat_INIT, &s_NAMES_HBAT},
                        {HBACK_PROCESS, 18, 79, s_hback_INIT, &s_NAMES_HBACK}});
  acc_model_set_adc(2, kTemp25);
}

void send_init() {
  kit_Send(kEnv, HBAT_PROCESS, MOBI_HBAT_INIT_REQ, sizeof(t_hbat_InitReq), [](u8* m) {
    reinterpret_cast<t_hbat_InitReq*>(m)->v_MobileStart = 0;
    reinterpret_cast<t_hbat_InitReq*>(m)->v_InitType = 1;
  });
}

void send_charge(u8 detection) {
  kit_Send(kEnv, HBAT_PROCESS, MOBI_HBAT_START_CHARGE_REQ, sizeof(t_hbat_StartChargeReq), [detection](u8* m) {
    reinterpret_cast<t_hbat_StartChargeReq*>(m)->v_MobileState = 1;
    reinterpret_cast<t_hbat_StartChargeReq*>(m)->v_ChargerDetection = detection;
  });
}

// The status fields of every 0x4123 ENV received: (level, in charge, low).
struct Status {
  u8 level, in_charge, low;
  bool operator==(const Status&) const = default;
};
std::vector<Status> statuses() {
  std::vector<Status> out;
  for (const KitMessage& m : kit_Received(kEnv, MOBI_HBAT_CHARGE_LEVEL_IND)) {
    const u32 body = sizeof(t_MsgHeader);
    out.push_back({m.byte(body), m.byte(body + 1), m.byte(body + 2)});
  }
  return out;
}

const t_OperationDescriptor* hbat_state() {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_9GetActiveProcessState(HBAT_PROCESS, &s);
  return s;
}

// ---- discharge --------------------------------------------------------------------------------------
struct LevelCase {
  const char* what;
  s32 average;  // the window's average after the 40 mV compensation
  u8 level;
  u8 low;
  bool switch_off;
};

TEST(BatteryHandler, TheFirstFullWindowDeterminesTheLevelAndAnEmptyBatteryAsksToSwitchOff) {
  const LevelCase cases[] = {
      {"full", 3911000, 25, 0, false},
      {"20", 3900000, 20, 0, false},
      {"5", 3570001, 5, 0, false},
      {"one microvolt above empty", 3300001, 0, 1, false},
      {"empty", 3300000, 0, 1, true},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.what);
    boot();
    calibrate(c.average - 40000 - 1000);
    acc_model_set_adc(0, 1000);
    send_init();
    kit_Run(200 * VTIME_NS_PER_MS);
    EXPECT_EQ(kit_Count(kEnv, MOBI_HBAT_INIT_CNF), 1u);
    kit_Send(kEnv, HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ, sizeof(t_MsgHeader));
    kit_Run(100 * VTIME_NS_PER_MS);
    ASSERT_FALSE(statuses().empty());
    EXPECT_EQ(statuses().front().level, HBAT_LEVEL_UNKNOWN) << "255 until the first full window";
    kit_Run(2 * kS);
    ASSERT_GE(statuses().size(), 2u);
    EXPECT_EQ(statuses().back(), (Status{c.level, 0, c.low}));
    EXPECT_EQ(kit_Count(kEnv, MOBI_HBAT_SWITCH_OFF_REQ), c.switch_off ? 1u : 0u);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

TEST(BatteryHandler, LaterWindowsOnlyLowerTheLevel) {
  boot();
  calibrate(3800000 - 40000 - 1000);  // level 15
  acc_model_set_adc(0, 1000);
  send_init();
  kit_Send(kEnv, HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ, sizeof(t_MsgHeader));
  kit_Run(3 * kS);
  ASSERT_EQ(statuses().back().level, 15);
  calibrate(3950000 - 40000 - 1000);  // the battery seems fuller again
  kit_Run(15 * kS);
  EXPECT_EQ(statuses().back().level, 15) << "the level does not rise while discharging";
  calibrate(3720000 - 40000 - 1000);
  kit_Run(200 * kS);  // one reading every 10 s shifts into the 16-reading window
  EXPECT_EQ(statuses().back().level, 10);
}

// ---- charging --------------------------------------------------------------------------------------
void start_charging(s32 average) {
  boot();
  calibrate(average - 40000 - 1000);
  acc_model_set_adc(0, 1000);
  send_init();
  kit_Run(200 * VTIME_NS_PER_MS);
  send_charge(0x01);
  kit_Run(100 * VTIME_NS_PER_MS);
}

TEST(BatteryHandler, ChargingRunsWithConstantCurrentThenConstantVoltageAndTheLevelOnlyRises) {
  start_charging(3900000);
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  EXPECT_EQ(pmu_model_reg(46) & 0x01, 0x01) << "the chip's charger is on";
  EXPECT_EQ(pmu_model_reg(19) & 0x40, 0) << "the regulation-voltage interrupt is enabled (constant current)";
  kit_Run(6 * kS);
  EXPECT_EQ(statuses().back(), (Status{15, 1, 0})) << "3.9 V while charging";
  // The chip reaches its regulation voltage: constant voltage, its interrupt off.
  pmu_model_raise(14);
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(pmu_model_reg(19) & 0x40, 0x40) << "the regulation-voltage interrupt is masked again";
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  calibrate(3950000 - 40000 - 1000);
  kit_Run(20 * kS);
  EXPECT_EQ(statuses().back().level, 20);
  calibrate(3850000 - 40000 - 1000);
  kit_Run(20 * kS);
  EXPECT_EQ(statuses().back().level, 20) << "the level never falls during a charge";
  kit_Send(kEnv, HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ, sizeof(t_MsgHeader));
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(hbat_state(), s_hbat_DISCHARGE);
  EXPECT_EQ(v_dbat_ChargerConnected, DBT_NO_CHARGER);
}

struct TemperatureCase {
  const char* what;
  u16 suspends;      // a temperature that suspends the charge
  u16 still_held;    // one that does not yet resume it
  u16 resumes;       // one that resumes it
};

TEST(BatteryHandler, ChargingIsSuspendedOutsideItsTemperaturesAndResumesInside) {
  const TemperatureCase cases[] = {
      {"hot: 63 °C suspends, 59 °C resumes", kTempAbove63, kTempAbove59, kTemp59},
      {"cold: -6 °C suspends, 0 °C resumes", kTempMinus6, kTempBelow0, kTemp0},
      {"not measurable: every reading refused", kTempShorted, kTempShorted, kTemp25},
  };
  for (const TemperatureCase& c : cases) {
    SCOPED_TRACE(c.what);
    start_charging(3900000);
    kit_Run(2 * kS);
    ASSERT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
    acc_model_set_adc(2, c.suspends);
    kit_Run(10 * kS);
    EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
    EXPECT_EQ(statuses().back().in_charge, 2) << "ENV is told the charge is suspended";
    EXPECT_EQ(pmu_model_reg(46) & 0x01, 0) << "the chip's charger is off";
    acc_model_set_adc(2, c.still_held);
    kit_Run(90 * kS);
    EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
    acc_model_set_adc(2, c.resumes);
    kit_Run(90 * kS);
    EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
    EXPECT_EQ(statuses().back().in_charge, 1);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

TEST(BatteryHandler, JustBelowTheHotLimitKeepsCharging) {
  start_charging(3900000);
  acc_model_set_adc(2, kTempBelow63);
  kit_Run(10 * kS);
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
}

TEST(BatteryHandler, AnOverVoltageHoldsTheChargeUntilTheChargerIsReplugged) {
  start_charging(5100000);
  kit_Run(8 * kS);
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  EXPECT_TRUE(kit_Reported(0x70040804u));
  calibrate(3900000 - 40000 - 1000);
  kit_Run(90 * kS);
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE) << "a good temperature does not resume it";
  kit_Send(kEnv, HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ, sizeof(t_MsgHeader));
  kit_Run(100 * VTIME_NS_PER_MS);
  send_charge(0x01);
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
}

// ---- the backup battery --------------------------------------------------------------------------
TEST(BackupBattery, ChargesItsFirstPeriodThenShorterOnesAfterEachPause) {
  boot();
  calibrate(3900000 - 40000 - 1000);
  acc_model_set_adc(0, 1000);
  send_init();
  kit_Run(20 * kS);  // past the first temperature check (1,626 ticks)
  const t_TimerID period = (u32{HBACK_PROCESS} << 16) | HBACK_PERIOD_TIMER_OP;
  const t_TimerID pause = (u32{HBACK_PROCESS} << 16) | HBACK_PAUSE_TIMER_OP;
  EXPECT_EQ(pmu_model_reg(53) & 0x41, 0x41) << "the backup charger is on";
  const u32 first = RtkTimerExtractValue(period);
  EXPECT_GT(first, 360u * 6480 - 3000) << "360 minutes, less what ran";
  EXPECT_LE(first, 360u * 6480 + 1);
  // Hours of virtual frames would cost minutes here: each timer's end is delivered as its
  // operation once its duration is checked.
  auto expire = [](t_TimerID id) {
    RtkStopTimer(id);
    kit_Send(HBACK_PROCESS, HBACK_PROCESS, static_cast<t_OperationType>(id & 0xFFFF), sizeof(t_MsgHeader));
    kit_Run(100 * VTIME_NS_PER_MS);
  };
  expire(period);
  EXPECT_EQ(pmu_model_reg(53) & 0x41, 0) << "the period is over";
  EXPECT_NEAR(RtkTimerExtractValue(pause), 1440u * 6480 + 1, 20) << "a pause of 1,440 minutes";
  expire(pause);
  EXPECT_EQ(pmu_model_reg(53) & 0x41, 0x41) << "charging again after the pause";
  EXPECT_NEAR(RtkTimerExtractValue(period), 60u * 6480 + 1, 20) << "for 60 minutes";
  expire(period);
  EXPECT_NEAR(RtkTimerExtractValue(pause), 1440u * 6480 + 1, 20) << "then a pause again";
  EXPECT_EQ(kit_FatalCode(), 0u);
}

}  // namespace
