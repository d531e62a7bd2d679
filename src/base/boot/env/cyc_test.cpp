// The cyclic process on the board's power chip and converter: the lights' periods in
// ticks, a refused light level, the keypad light's time, the radio temperature.
#include <gtest/gtest.h>

#include "devices/accessories.h"
#include "env/env.h"
#include "pmu/dpc.h"
#include "power_testkit.h"

namespace {

constexpr t_ProcessName kMmi = 54;

void boot() {
  pk_Boot(PkOptions{}, {{CYC_PROCESS, 10, 150, s_env_CycProc, &s_NAMES_CYC}});
}

void lights(u32 active_ms, u32 dimmed_ms, u8 level) {
  kit_Send(kMmi, CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, sizeof(t_cyc_ActiveMainlightReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_cyc_ActiveMainlightReq*>(m);
    r->v_MainlightActiveTime = active_ms;
    r->v_MainlightPassiveTime = dimmed_ms;
    r->v_MainlightActiveLevel = level;
  });
}

t_TimerID cyc_timer(t_OperationType op) { return (u32{CYC_PROCESS} << 16) | op; }

static_assert(cyc_MsToTicks(10000) == 1084, "(10000 x 1000 / 4615) / 2 + 1");
static_assert(cyc_MsToTicks(0) == 1, "one tick more than whole ticks");

TEST(CyclicProcess, TenSecondsOfLightRunFor1084Ticks) {
  boot();
  lights(10000, 5000, 3);
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_NEAR(RtkTimerExtractValue(cyc_timer(CYC_MAINLIGHT_ON_TIMER_OP)), 1084u, 1u);
  EXPECT_EQ(v_dpc_MainLcdBacklightOn, 1);
  EXPECT_EQ(v_hen_MainlightActiveLevel, 3);
  // The active period ends: dimmed for the dimming time, then off.
  kit_Run(1084ull * RTK_TICK_US * VTIME_NS_PER_US + 20 * VTIME_NS_PER_MS);
  EXPECT_NEAR(RtkTimerExtractValue(cyc_timer(CYC_MAINLIGHT_FULL_OFF_TIMER_OP)), cyc_MsToTicks(5000), 4u);
  kit_Run(6 * VTIME_NS_PER_S);
  EXPECT_EQ(v_dpc_MainLcdBacklightOn, 0);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

TEST(CyclicProcess, ActiveLevelSixIsAFatalReportAndThePreviousLevelStays) {
  boot();
  lights(10000, 0, 4);
  kit_Run(20 * VTIME_NS_PER_MS);
  ASSERT_EQ(v_hen_MainlightActiveLevel, 4);
  lights(10000, 0, 6);
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), 0x3C075252u);
  EXPECT_EQ(v_hen_MainlightActiveLevel, 4);
}

TEST(CyclicProcess, AKeypadLightTimeOfZeroSwitchesItOffAtOnce) {
  boot();
  lights(10000, 0, 3);
  kit_Run(20 * VTIME_NS_PER_MS);
  ASSERT_EQ(v_dpc_KeypadBacklightOn, 1);
  kit_Send(kMmi, CYC_PROCESS, MOBI_CYC_KEYPADLIGHT_OFF_REQ, sizeof(t_cyc_KeypadlightOffReq),
           [](u8* m) { reinterpret_cast<t_cyc_KeypadlightOffReq*>(m)->v_KeypadlightActiveTime = 0; });
  kit_Run(2 * VTIME_NS_PER_MS);
  EXPECT_EQ(v_dpc_KeypadBacklightOn, 0) << "off before its timer runs";
  const u32 left = RtkTimerExtractValue(cyc_timer(CYC_KEYPADLIGHT_TIMER_OP));
  EXPECT_GE(left, 1u) << "the timer still runs";
  EXPECT_LE(left, 2u) << "for one tick (within its precision of one)";
}

TEST(CyclicProcess, TheRadioTemperatureHasNoValueUntilAMeasurementConfirm) {
  boot();
  acc_model_set_adc(2, 771);  // 25 °C
  s32 t = -1;
  EXPECT_EQ(hen7_71ReturnRadioTemperatureInDegree(&t), 0);
  kit_Send(9, CYC_PROCESS, CYC_START_RADIO_TEMP_TIMER_REQ, sizeof(t_MsgHeader));
  EXPECT_EQ(hen7_71ReturnRadioTemperatureInDegree(&t), 0) << "asked, not yet measured";
  EXPECT_EQ(t, -1);
  kit_Run(50 * VTIME_NS_PER_MS);
  ASSERT_EQ(hen7_71ReturnRadioTemperatureInDegree(&t), 1);
  EXPECT_EQ(t, 25000000);
  EXPECT_NEAR(RtkTimerExtractValue(cyc_timer(CYC_RADIO_TEMP_TIMER_OP)), CYC_RADIO_TEMP_TICKS, 6u) << "every 30 s";
}

}  // namespace
