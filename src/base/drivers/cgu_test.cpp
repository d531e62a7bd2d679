// The clock unit driver: clock values from the PLL settings, automatic clock gating
// around register accesses and transfers, and the busy and idle callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "chip/cgu_backend.h"
#include "drivers/cgu.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

void boot_cgu() {
  kid3apiInit();
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3_00Init(CGU, 0, nullptr);
}

u32 sc_con(u32 ff, u32 fb, u32 pre, u32 bus_div, bool bypass = false, bool second_row = false) {
  return ff | (fb << 3) | (pre << 10) | (bus_div << 12) | (bypass ? 1u << 16 : 0) | (second_row ? 1u << 17 : 0);
}

TEST(ClockUnit, ClockValuesFromThePllSettings) {
  struct Case {
    const char* name;
    u32 sc_con;
    u32 arm_khz, bus_khz, peripheral_khz;
  };
  const std::vector<Case> cases = {
      {"feedback 23, pre 0, feed-forward 1, bus /2", sc_con(1, 23, 0, 1), 156000, 78000, 78000},
      {"feedback 24 is outside pre-divider 0's range", sc_con(1, 24, 0, 1), 0, 0, 0},
      {"feed-forward above 5", sc_con(6, 23, 0, 1), 0, 0, 0},
      {"bypass, first row", sc_con(1, 0, 0, 2, true), 78000, 26000, 26000},
      {"bypass, second row above the ARM limit", sc_con(0, 0, 0, 0, true, true), 0, 0, 0},
      {"bus above its limit", sc_con(1, 23, 0, 0), 156000, 0, 0},
      {"a bus of exactly 13 MHz clocks the peripherals", sc_con(5, 0, 0, 1, true), 26000, 13000, 13000},
      {"a slower bus does not", sc_con(5, 23, 0, 5), 52000, 8666, 0},
  };
  for (const Case& k : cases) {
    u32 arm = 1, bus = 1, per = 1;
    run_on_core([&] {
      boot_cgu();
      t_CGUInitData all{};
      kid3_04Ioctl(CGU, 0, 32, reinterpret_cast<t_kidArg>(&all));
      all.scCon = k.sc_con;
      kid3_04Ioctl(CGU, 0, 31, reinterpret_cast<t_kidArg>(&all));
      kid3_04Ioctl(CGU, 0, 5, reinterpret_cast<t_kidArg>(&arm));
      kid3_04Ioctl(CGU, 0, 6, reinterpret_cast<t_kidArg>(&bus));
      per = CGU1_11GetPeripheralClockValue();
    });
    EXPECT_EQ(arm, k.arm_khz) << k.name;
    EXPECT_EQ(bus, k.bus_khz) << k.name;
    EXPECT_EQ(per, k.peripheral_khz) << k.name;
  }
}

constexpr u32 kDev = CGU_SC_FCI;

TEST(ClockUnit, GatedDeviceClockFollowsAccessesAndTransfers) {
  std::vector<bool> clock;
  auto on = [] { return (cgu_model_gate_sc() & kDev) != 0; };
  run_on_core([&] {
    boot_cgu();
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 7, kDev);   // under automatic gating
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, kDev);   // gating on: idle, so off at once
    clock.push_back(on());
    CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, kDev);  // register access begins
    clock.push_back(on());
    CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, kDev);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kDev);
    clock.push_back(on());
    CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, kDev);  // a transfer
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kDev);
    clock.push_back(on());  // busy: stays on
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kDev);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kDev);
    clock.push_back(on());
  });
  EXPECT_EQ(clock, (std::vector<bool>{false, true, false, true, false}));
}

std::vector<u32> g_calls;
void idle_cb(u32 mask) { g_calls.push_back(0x1000 | mask); }
void busy_cb(u32 mask) { g_calls.push_back(0x2000 | mask); }

TEST(ClockUnit, BusyAndIdleCallbacksFireOnChanges) {
  g_calls.clear();
  run_on_core([&] {
    boot_cgu();
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 7, 0x3);
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, 0x3);
    t_kidRegisterActivity idle{0x3, idle_cb}, busy{0x2, busy_cb};
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 21, reinterpret_cast<t_kidArg>(&idle));
    kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 23, reinterpret_cast<t_kidArg>(&busy));
    CGU1_37SetDeviceBusy(CGU_DOMAIN_SC, 0x1);  // not watched by the busy callback
    CGU1_37SetDeviceBusy(CGU_DOMAIN_SC, 0x2);
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, 0x1);  // 0x2 still busy: no idle call
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, 0x2);  // the last one: idle
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, 0x2);  // already clear: nothing
  });
  EXPECT_EQ(g_calls, (std::vector<u32>{0x2000 | 0x2, 0x1000}));
}

TEST(ClockUnit, ImagingDomainCommonClockFollowsItsDevices) {
  std::vector<u32> gate;
  run_on_core([&] {
    boot_cgu();
    CGU1_34DeviceClockEnable(CGU_DOMAIN_ISS, 0x1);
    gate.push_back(cgu_model_gate_iss());
    CGU1_34DeviceClockEnable(CGU_DOMAIN_ISS, 0x100);  // outside 0xE000002F
    CGU1_35DeviceClockDisable(CGU_DOMAIN_ISS, 0x1);   // last of 0xE000002F: common clock off
    gate.push_back(cgu_model_gate_iss());
  });
  EXPECT_EQ(gate, (std::vector<u32>{0x11, 0x100}));
}

}  // namespace
