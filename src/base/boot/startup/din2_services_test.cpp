// Start-up services: the watchdog (expiry, kicks, the hit counters on the fatal path),
// GPIO lines, busy waits, polled serial bytes, and the system clock's steps; and the
// region initialiser's checks and its treatment of the protected area.
#include <gtest/gtest.h>

#include <cstring>

#include "chip/gpio_backend.h"
#include "drivers/timers.h"
#include "chip/watchdog.h"
#include "chip/watchdog_backend.h"
#include "init/din_status.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "startup/din_services.h"
#include "startup/startup.h"
#include "startup_test_support.h"

namespace {

using startup_test::host_reads;
using startup_test::run_on_core;

void set_up_watchdog() {
  kid3apiSetup(WDRU, WDRU2_00Init, WDRU2_01Reset, nullptr, nullptr, WDRU2_04Ioctl);
  ASSERT_EQ(din2_28InitWDRUnit(1), 1u);
}

[[noreturn]] void idle_forever() {
  for (;;) cpu_idle();
}

TEST(Watchdog, UnkickedExpiresAfterItsReload) {
  EXPECT_EQ(run_on_core([] {
              set_up_watchdog();
              idle_forever();
            },
                        20 * VTIME_NS_PER_S),
            MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);
  EXPECT_NEAR(static_cast<double>(vtime_now_ns()) / VTIME_NS_PER_MS, DIN_WD_RELOAD, 2.0);
}

TEST(Watchdog, KickReloadsTheCount) {
  static u32 before_kick = 0, after_kick = 0;
  ASSERT_EQ(run_on_core([] {
              set_up_watchdog();
              din2_04PassiveWait(300);
              before_kick = watchdog_model_remaining();
              din2_29StartWDTimer();
              after_kick = watchdog_model_remaining();
            }),
            MACHINE_STOP_HALT);
  EXPECT_NEAR(before_kick, DIN_WD_RELOAD - 300, 2);
  EXPECT_EQ(after_kick, DIN_WD_RELOAD);
}

TEST(Watchdog, KickKeepsTheHitCountersOnTheFatalPath) {
  struct Case {
    u32 error_by_macro;
    u32 expected;
  };
  for (const Case c : {Case{0, 0}, Case{1, 7}}) {
    static u32 by_macro, hits;
    by_macro = c.error_by_macro;
    ASSERT_EQ(run_on_core([] {
                set_up_watchdog();
                din2_Protected()->v_din2_WatchdogExpired = 0;
                din2_Protected()->v_dbg_process_hit[5] = 7;
                v_din_ErrorByMacro = by_macro;
                din2_29StartWDTimer();
                hits = din2_Protected()->v_dbg_process_hit[5];
              }),
              MACHINE_STOP_HALT);
    EXPECT_EQ(hits, c.expected) << "v_din_ErrorByMacro " << c.error_by_macro;
  }
}

TEST(Gpio, LineNumberSelectsPortAndBit) {
  static u32 result = 0;
  ASSERT_EQ(run_on_core([] {
              ASSERT_EQ(din2_22InitGpioUnit(), 1u);
              hw_write32(0x50504018, hw_read32(0x50504018) | (1u << 20));  // line 74 is a GPIO
              result = din2_36Gpio(74, DIN_GPIO_HIGH);
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(gpio_model_output(2), 1u << 10) << "line 74 is bit 10 of port 2";
}

TEST(Waits, PassiveWaitOfZeroReturnsAtOnceAndFiveTakesFiveMilliseconds) {
  static u64 zero_ns = 0, five_ns = 0;
  ASSERT_EQ(run_on_core([] {
              kid3apiSetup(TBU, TBU2_00Init, TBU2_01Reset, nullptr, nullptr, TBU2_04Ioctl);
              u64 t = vtime_now_ns();
              din2_04PassiveWait(0);
              zero_ns = vtime_now_ns() - t;
              t = vtime_now_ns();
              din2_04PassiveWait(5);
              five_ns = vtime_now_ns() - t;
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(zero_ns, 0u);
  EXPECT_NEAR(static_cast<double>(five_ns) / VTIME_NS_PER_MS, 5.0, 0.1);
}

TEST(PolledSerial, BytesOutWithTheChecksumAndOneByteIn) {
  static u32 received = 0, nothing = 0;
  static u8 checksum = 0;
  ASSERT_EQ(run_on_core([] {
              ASSERT_EQ(din2_31InitUart(0, DIN_UART_POLLED), 1u);
              v_din_FrameChecksum = 0x56;
              din2_51SendByteToPC_ChecksumManagement(0xAA, 0);
              din2_49SendU32ToPC_ChecksumManagement(0x44332211, 0);
              checksum = v_din_FrameChecksum;
              nothing = din2_52InitStatusReceivedByte(0);
              const u8 answer = 'a';
              uart_backend_send(uart_model(0), &answer, 1);
              din2_04PassiveWait(1);
              received = din2_52InitStatusReceivedByte(0);
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(host_reads(0), std::string("\xAA\x11\x22\x33\x44", 5)) << "least significant byte first";
  EXPECT_EQ(checksum, static_cast<u8>(0x56 + 0xAA + 0x11 + 0x22 + 0x33 + 0x44));
  EXPECT_EQ(nothing, 0u);
  EXPECT_EQ(received, 1u);
  EXPECT_EQ(v_din_InitStatusUart0, 'a');
}

TEST(PolledSerial, UnknownUartIsFatal) {
  EXPECT_EQ(run_on_core([] { din2_52InitStatusReceivedByte(2); }), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), DIN_ERR_RECEIVE_UART);
  EXPECT_EQ(run_on_core([] { din2_50SendByteOnUart('x', 2); }), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), DIN_ERR_SEND_UART);
}

TEST(ClockSteps, OneStepDownAndBackUnlessInADeepChannel) {
  static u32 before, lowered, restored, status_low, status_deep, deep_value;
  ASSERT_EQ(run_on_core([] {
              const u32 sc = 0x50500004;
              before = hw_read32(sc);
              din2_128ScSwitchClock();
              lowered = hw_read32(sc);
              status_low = v_dinScClockStatus;
              din2_129ScRestoreClock();
              restored = hw_read32(sc);
              v_dinDeepChannel = 1;
              din2_128ScSwitchClock();
              status_deep = v_dinScClockStatus;
              deep_value = hw_read32(sc);
            }),
            MACHINE_STOP_HALT);
  const auto mult = [](u32 v) { return (v >> 3) & 0x7F; };
  EXPECT_EQ(mult(lowered), mult(before) - 1);
  EXPECT_EQ(status_low, 1u);
  EXPECT_EQ(mult(restored), mult(before));
  EXPECT_EQ(restored & (1u << 16), 0u) << "the step bit clears once the PLL locked";
  EXPECT_EQ(status_deep, 2u);
  EXPECT_EQ(mult(deep_value), mult(before)) << "no step while the deep channel is set";
}

// ---- the region initialiser ---------------------------------------------------------------------------------
TEST(Regions, CheckRoundsToAPowerOfTwoAndRefusesBadRegions) {
  struct Case {
    u32 addr;
    u32 size;
    u32 error;
    u16 code;
  };
  const Case cases[] = {
      {0x1C00F000, 4096, 0, 0x16},        // 4 KB: 0x17 once enabled
      {0, 0x40000000, 0, 0x3A},           // 1 GB passes
      {0x30000000, 30u << 20, 0, 0x30},   // rounded up to 32 MB
      {0x1C000800, 4096, 5, 0},           // not aligned to its rounded size
  };
  for (const Case& c : cases) {
    static PU_PU region;
    static u32 error;
    static u16 code;
    region = PU_PU{PU_PU_NORMAL, 0, c.addr, c.size, {}};
    code = 0;
    ASSERT_EQ(run_on_core([] { error = din2_106PUchk(&region, &code); }),
              c.error == 0 ? MACHINE_STOP_HALT : MACHINE_STOP_RESTART);
    if (c.error == 0) {
      EXPECT_EQ(error, 0u) << std::hex << c.addr << " " << c.size;
      EXPECT_EQ(code, c.code) << std::hex << c.addr << " " << c.size;
    } else {
      // The report is fatal: the check does not come back.
      EXPECT_EQ(machine_restart_cause(), DIN_ERR_REGION_CHECK + c.error) << std::hex << c.addr;
    }
  }
  static PU_PU too_big;
  too_big = PU_PU{PU_PU_NORMAL, 0, 0, 0x40000001, {}};
  EXPECT_EQ(run_on_core([] {
              u16 code = 0;
              din2_106PUchk(&too_big, &code);
            }),
            MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), DIN_ERR_REGION_CHECK + 6) << "one byte above 1 GB";
}

TEST(Regions, RestartKeepsTheProtectedAreaColdStartClearsIt) {
  struct Case {
    u8 mode;
    bool kept;
  };
  for (const Case c : {Case{DIN_RAM_KEEP_PROTECTED, true}, Case{DIN_RAM_ALL, false}}) {
    static u8 mode;
    static u32 info, status, error_code, sram_word;
    mode = c.mode;
    ASSERT_EQ(run_on_core([] {
                din2_Protected()->v_din_IllegalExceptionInfo = 0x1234;
                s_din_InitStatus = DIN_STATUS_TAT_MODE;
                v_din_ErrorCode = 0x3D01001B;
                *static_cast<u32*>(bus_ptr(0x1C000010)) = 0xFEED;  // zero-initialised internal SRAM
                din2_00InitRam(mode);
                info = din2_Protected()->v_din_IllegalExceptionInfo;
                status = s_din_InitStatus;
                error_code = v_din_ErrorCode;
                sram_word = *static_cast<u32*>(bus_ptr(0x1C000010));
              }),
              MACHINE_STOP_HALT);
    EXPECT_EQ(info, c.kept ? 0x1234u : 0u) << "mode " << int(c.mode);
    EXPECT_EQ(status, c.kept ? DIN_STATUS_TAT_MODE : 0u) << "mode " << int(c.mode);
    EXPECT_EQ(error_code, c.kept ? 0x3D01001Bu : 0u) << "mode " << int(c.mode);
    EXPECT_EQ(sram_word, 0u) << "zero-initialised data is cleared in every mode";
  }
}

}  // namespace
