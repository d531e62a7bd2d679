// The watchdog model: counting, holding, the load synchronisation bit and the restart.
#include <gtest/gtest.h>

#include "board/test_machine.h"
#include "chip/watchdog.h"
#include "chip/watchdog_backend.h"

using namespace chip_test;

namespace {

constexpr u32 kCon = WDRU_MODEL_BASE;
constexpr u32 kTim = WDRU_MODEL_BASE + 4;

TEST(WatchdogModel, CountsHoldsAndSynchronisesLoads) {
  u32 sync_now = 0, sync_later = 0, after_10ms = 0, held = 0, restarted = 0;
  run_on_core([&] {
    hw_write32(kTim, 0x8000 | 1000);
    sync_now = (hw_read32(kTim) >> 14) & 1u;
    hw_write32(kCon, 0x4);  // run, no reset on expiry
    cpu_delay_ns(10 * VTIME_NS_PER_MS);
    sync_later = (hw_read32(kTim) >> 14) & 1u;
    after_10ms = hw_read32(kTim) & 0x3FFF;
    hw_write32(kCon, 0);  // hold
    cpu_delay_ns(10 * VTIME_NS_PER_MS);
    held = hw_read32(kTim) & 0x3FFF;
    hw_write32(kCon, 0x4);  // 0 -> 1: the count restarts from the last load
    restarted = hw_read32(kTim) & 0x3FFF;
  });
  EXPECT_EQ(sync_now, 1u);
  EXPECT_EQ(sync_later, 0u);
  EXPECT_EQ(after_10ms, 990u);
  EXPECT_EQ(held, 990u);
  EXPECT_EQ(restarted, 990u);
}

TEST(WatchdogModel, ExpiryRestartsAndFlagsTheWarmReset) {
  u32 flag_after_restart = 0;
  const u32 expiries = watchdog_model_expiries();
  EXPECT_EQ(run_on_core(
                [] {
                  hw_write32(kTim, 0x8000 | 5);
                  hw_write32(kCon, 0x5);
                  idle_forever();
                }),
            MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);
  EXPECT_EQ(vtime_now_ns(), 5 * VTIME_NS_PER_MS);
  EXPECT_EQ(watchdog_model_expiries(), expiries + 1);
  machine_reset(+[] {
    body()();
    machine_halt(0);
  });
  body() = [&] { flag_after_restart = hw_read32(kTim) >> 15; };
  EXPECT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_HALT);
  EXPECT_EQ(flag_after_restart, 1u);
  // A cold power-on does not look like a watchdog reset.
  u32 flag_cold = 1;
  run_on_core([&] { flag_cold = hw_read32(kTim) >> 15; });
  EXPECT_EQ(flag_cold, 0u);
}

}  // namespace
