// HI2C's blocking requests, HECI's register access and interrupt routing, the PMU driver's
// register settings, the backlight chip and the phone's slide.
#include <gtest/gtest.h>

#include "chip/extint_backend.h"
#include "chip/iic_backend.h"
#include "devices/accessories.h"
#include "devices/pmu.h"
#include "drivers/dpw.h"
#include "had/had.h"
#include "i2c/hi2c.h"
#include "pmu/dpc.h"
#include "pmu/heci.h"
#include "power_testkit.h"

namespace {

std::vector<std::string> g_calls;
void onkey_pressed() { g_calls.push_back("ENV on-key"); }
void low_battery() { g_calls.push_back("ENV low battery"); }
void sim_supply() { g_calls.push_back("SMC SIM under-voltage"); }

}  // namespace

TEST(Hi2c, ReadOfTwoBytesSucceedsAtOnceAndReleasesTheSleepVeto) {
  pk_Boot();
  pmu_model_set_reg(0, 0xAB);
  pmu_model_set_reg(1, 0xCD);
  u8 buf[2] = {0, 0};
  u8 result = 9;
  u8 reg = 0;
  u8* p = &reg;
  kit_Call(9, [&] { hi2c3_1SendWriteReq(23, 9, 0x12, 1, &p, &result); });
  iic_model_clear_wire(0);
  kit_Call(9, [&] { hi2c3_0SendReadReq(23, 9, 0x12, 2, buf, &result); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(buf[0], 0xAB);
  EXPECT_EQ(iic_model_wire(0), (std::vector<std::string>{"S", "A13", "RAB", "RCD", "P"})) << "one attempt";
  EXPECT_EQ(I2CWriteReadCounter, 0u);
  EXPECT_EQ(v_dpw_SleepBitField & DPW_SLEEP_BIT_I2C, 0u);
}

TEST(Hi2c, SilentDeviceGetsThreeAttemptsAndThreeReports) {
  pk_Boot();
  kit_ClearDefenses();
  u8 data[1] = {1};
  u8* p = data;
  u8 result = 9;
  kit_Call(9, [&] { hi2c3_1SendWriteReq(23, 9, 0x40, 1, &p, &result); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(kit_DefenseCount(HI2C_ERR_TRANSFER), 3u);
  EXPECT_EQ(I2CWriteReadCounter, 0u);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

TEST(Hi2c, RepeatedStartRequestHasOneStartOneRepeatedStartAndOneStop) {
  pk_Boot();
  pmu_model_set_reg(9, 0x42);
  const u8 reg = 9;
  u8 got = 0;
  u8 result = 0;
  iic_model_clear_wire(0);
  kit_Call(9, [&] { hi2c3_4SendReadReqRepeatedStart(23, 9, 0x12, &reg, 1, 1, &got, &result); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(got, 0x42);
  EXPECT_EQ(iic_model_wire(0), (std::vector<std::string>{"S", "A12", "W09", "Sr", "A13", "R42", "P"}));
}

TEST(Heci, InitialisationMasksEverythingAndTheSlideIsReported) {
  pk_Boot();
  for (u32 r = 18; r < 22; ++r) EXPECT_EQ(pmu_model_reg(r), 0xFF) << "mask register " << r;
  EXPECT_EQ(kit_Received(HECI_MMI_PROCESS, HECI_PHONE_OPENED_IND).size(), 1u) << "the board's slide starts open (line high)";
  EXPECT_TRUE(kit_Received(HECI_MMI_PROCESS, HECI_PHONE_CLOSED_IND).empty());
}

TEST(Heci, RegisterNumbersSelectTheDevice) {
  pk_Boot();
  struct Case {
    u8 reg;
    u8 value;
    std::function<u8()> seen;
  };
  const Case cases[] = {
      {13, 0x5C, [] { return clock_chip_model_reg(9); }},  // 12..15 -> register n - 4 of 0xD0
      {8, 0x11, [] { return clock_chip_model_reg(0); }},   // 8..11 -> register n - 8 of 0xD0
      {40, 0x22, [] { return pmu_model_reg(40); }},       // others: the power chip
  };
  for (const Case& c : cases) {
    u8 back = 0;
    kit_Call(9, [&] {
      heci1_6WriteRegister(23, 9, c.reg, &c.value, 1);
      heci1_5ReadRegister(23, 9, c.reg, &back, 1);
    });
    EXPECT_EQ(c.seen(), c.value) << "register " << int(c.reg);
    EXPECT_EQ(back, c.value) << "register " << int(c.reg);
  }
  const u8 raw[2] = {0xF8, 0x01};
  kit_Call(9, [&] { heci1_6WriteRegister(23, 9, HECI_RAW_DEVICE, raw, 2); });
  EXPECT_EQ(raw_device_model_bytes(), (std::vector<u8>{0xF8, 0x01})) << "0xF8: the bytes as they are";
}

TEST(Heci, InitPmuWritesTheBoardsRegisterValues) {
  pk_Boot();
  kit_Call(9, [] { dpc_0InitPMU(); });
  const u8 regulators[14] = {0xF8, 0xE0, 0x94, 0xF1, 0xE0, 0x20, 0x93, 0x93, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
  for (u32 i = 0; i < 14; ++i) EXPECT_EQ(pmu_model_reg(22 + i), regulators[i]) << "register " << 22 + i;
  const std::pair<u32, u8> others[] = {{61, 0x13}, {62, 0xF8}, {63, 0x18}, {42, 0x3F}, {43, 0x06}, {53, 0x55}, {65, 0x80}};
  for (const auto& [reg, value] : others) EXPECT_EQ(pmu_model_reg(reg), value) << "register " << reg;
  EXPECT_EQ(pmu_model_reg(5) & 0x20, 0x20) << "bit 5 of register 5";
  EXPECT_EQ(pmu_model_reg(18) & 0x80, 0) << "interrupt 7 (high temperature) enabled";
  EXPECT_EQ(v_heci_InterruptTreatmentFunction[7], dpc_57HighTempInt);
}

TEST(Heci, InterruptsReachTheirOwnersEachOnItsOwnSemaphore) {
  pk_Boot();
  g_calls.clear();
  kit_Call(9, [] {
    heci0_30SetInterruptFunction(23, 9, 1u << 5, onkey_pressed);
    heci0_30SetInterruptFunction(23, 9, 1u << 0, low_battery);
    heci0_1EnableInterrupt(23, 9, (1u << 5) | (1u << 0));
  });
  kit_Call(17, [] {
    heci0_30SetInterruptFunction(29, 17, 1u << 16, sim_supply);
    heci0_1EnableInterrupt(29, 17, 1u << 16);
  });
  pmu_model_raise(5);
  kit_Run(20 * VTIME_NS_PER_MS);
  pmu_model_raise(0);
  pmu_model_raise(16);
  kit_Run(20 * VTIME_NS_PER_MS);
  pmu_model_raise(7);  // masked: nobody enabled it
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ENV on-key", "ENV low battery", "SMC SIM under-voltage"}));
  EXPECT_FALSE(pmu_model_irq_asserted());
}

TEST(Heci, EnablingAnInterruptThatIsPendingRunsItsTreatmentAtOnce) {
  pk_Boot();
  g_calls.clear();
  kit_Call(9, [] { heci0_30SetInterruptFunction(23, 9, 1u << 5, onkey_pressed); });
  pmu_model_raise(5);
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_TRUE(g_calls.empty()) << "masked";
  kit_Call(9, [] { heci0_1EnableInterrupt(23, 9, 1u << 5); });
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ENV on-key"}));
}

TEST(Heci, AccessoryInterruptReachesAccessoryDetection) {
  pk_Boot();
  kit_Send(9, 10, 2696, sizeof(t_MsgHeader));  // MOBI_HACD_INIT_REQ
  kit_Run(200 * VTIME_NS_PER_MS);
  kit_ClearLog();
  acc_model_plug_jig();
  kit_Run(200 * VTIME_NS_PER_MS);
  const auto ind = kit_Received(9, 2571);  // HACD_PLUG_IN_IND
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].word(8), 2u) << "the jig";
}

TEST(Heci, SlideThatBouncesBackWithinTheDebounceSendsNothing) {
  pk_Boot();
  kit_ClearLog();
  extint_model_set_line(8, false);
  kit_Run(30 * VTIME_NS_PER_MS);
  extint_model_set_line(8, true);
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_TRUE(kit_Received(HECI_MMI_PROCESS, HECI_PHONE_OPENED_IND).empty());
  EXPECT_TRUE(kit_Received(HECI_MMI_PROCESS, HECI_PHONE_CLOSED_IND).empty());
  EXPECT_EQ(v_heci_OpenCloseLastSent, 1);
  extint_model_set_line(8, false);
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_Received(HECI_MMI_PROCESS, HECI_PHONE_CLOSED_IND).size(), 1u);
}

TEST(Backlight, TransactionsOnTheTwoWireLine) {
  pk_Boot();
  backlight_model_clear();
  kit_Call(9, [] {
    dpc_32MainLcdBacklightOn(9, 23, 2);
    dpc_32MainLcdBacklightOn(9, 23, 2);  // the level in force: nothing sent
    dpc_BacklightOff_RN5T652();
    dpc_VddCamCore_Control(1);
    dpc_Flash_Light_Control(1);
  });
  EXPECT_EQ(backlight_model_transactions(),
            (std::vector<std::vector<u8>>{{7}, {0x00, 0x20}, {0xA5, 0x81}, {0x45}}));
  EXPECT_EQ(a_dpc_Backlight_Status[0], 255);
  EXPECT_EQ(a_dpc_Backlight_Status[1], 2);
}

// The transmit step's wait for the end of a write without STOP is bounded: a device that
// stretches the clock ends the attempt with error 14, and the next attempt succeeds.
TEST(Hi2c, StretchedClockAfterTheRegisterEndsTheAttemptAndTheRetrySucceeds) {
  pk_Boot();
  kit_ClearDefenses();
  pmu_model_set_reg(9, 0x42);
  const u8 reg = 9;
  u8 got = 0;
  u8 result = 0;
  iic_model_stall_after(0, 1);  // the address moves, the register byte does not
  ASSERT_TRUE(kit_Call(9, [&] { hi2c3_4SendReadReqRepeatedStart(23, 9, 0x12, &reg, 1, 1, &got, &result); }));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(got, 0x42);
  EXPECT_EQ(kit_DefenseCount(HI2C_ERR_TRANSFER), 1u);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// A read that never ends: after 16 s the guard timer frees the bus and the error is fatal.
TEST(Hi2c, HungTransferEndsInTheGuardTimersFatalErrorAfterTheBusRelease) {
  pk_Boot();
  iic_model_stall_after(0, 0);
  u8 buf[2] = {0, 0};
  u8 result = 9;
  EXPECT_FALSE(kit_Call(9, [&] { hi2c3_0SendReadReq(23, 9, 0x12, 2, buf, &result); }, VTIME_NS_PER_S))
      << "the caller waits";
  EXPECT_EQ(kit_FatalCode(), 0u);
  kit_Run(16 * VTIME_NS_PER_S);
  EXPECT_EQ(kit_FatalCode(), HI2C_ERR_HUNG);
  EXPECT_FALSE(iic_model_stalled(0)) << "the clock pulses freed the bus";
  EXPECT_GE(iic_model_gpio_pulses(0), 9u);
}

// Two clients at once: HECI serves a chip interrupt in its task while another client's
// request opens its own session; neither loses its transfer.
TEST(Hi2c, ConcurrentClientsDoNotAbortEachOther) {
  pk_Boot();
  g_calls.clear();
  kit_Call(9, [] {
    heci0_30SetInterruptFunction(23, 9, 1u << 5, onkey_pressed);
    heci0_1EnableInterrupt(23, 9, 1u << 5);
  });
  pmu_model_set_reg(44, 0x9C);
  u8 got = 0;
  u8 result = 0;
  pmu_model_raise(5);  // HECI starts reading the status at the next safe point
  ASSERT_TRUE(kit_Call(65, [&] {
    const u8 reg = 44;
    hi2c3_4SendReadReqRepeatedStart(25, 65, 0x12, &reg, 1, 1, &got, &result);
  }));
  kit_Run(50 * VTIME_NS_PER_MS);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(got, 0x9C);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ENV on-key"}));
  EXPECT_EQ(kit_DefenseCount(HI2C_ERR_TRANSFER), 0u);
}
