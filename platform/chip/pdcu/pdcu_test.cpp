// The power-down control unit model: a counted power-down wakes the chip with its
// notice; another source ends it early and the counter keeps what was left.
#include <gtest/gtest.h>

#include "board/test_machine.h"
#include "chip/intc.h"
#include "chip/intc_backend.h"
#include "chip/pdcu.h"
#include "chip/pdcu_backend.h"

using namespace chip_test;

namespace {

constexpr u32 kCon = PDCU_MODEL_BASE;
constexpr u32 kSleepCount = PDCU_MODEL_BASE + 0x14;
constexpr u64 kFrameNs = 4615385;  // a frame, rounded up to the ns

// The controller lets the wake-up source through (the core stays masked: idle returns).
void open_wake_up_source() { hw_write32(INTC_MODEL_BASE + 0x10, ~(1u << IRQ_SRC_PDCU)); }

TEST(PdcuModel, CountedSleepEndsWithTheWakeUpNotice) {
  u32 left = 1, notice = 0, acked = 1;
  u64 woke_at = 0;
  run_on_core([&] {
    open_wake_up_source();
    hw_write32(kSleepCount, 3);
    hw_write32(kCon, 0x800 | 0x400);
    cpu_idle();  // the wake-up notice is an interrupt line
    woke_at = vtime_now_ns();
    left = hw_read32(kSleepCount);
    notice = (intc_model_raw() >> IRQ_SRC_PDCU) & 1u;
    hw_write32(kCon, 0);  // acknowledge
    acked = (intc_model_raw() >> IRQ_SRC_PDCU) & 1u;
  });
  EXPECT_EQ(woke_at, (3 * 60000000ull + 12) / 13);  // three frames of 60/13 ms
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(notice, 1u);
  EXPECT_EQ(acked, 0u);
  EXPECT_FALSE(pdcu_model_powered_down());
}

void raise_keypad(void*) { intc_model_set_source(IRQ_SRC_KBS, true); }

TEST(PdcuModel, AnotherSourceWakesEarlyAndLeavesTheRest) {
  u32 left = 0;
  run_on_core([&] {
    vtime_schedule_in(2 * kFrameNs + 1000, raise_keypad, nullptr, "key");
    open_wake_up_source();
    hw_write32(kSleepCount, 10);
    hw_write32(kCon, 0x400);
    cpu_idle();
    left = hw_read32(kSleepCount);
  });
  EXPECT_EQ(left, 8u);
  EXPECT_EQ(pdcu_model_power_downs(), 1u);
}

}  // namespace
