// The keypad scanner model: a change of the matrix is seen one debounce time after the
// last change, a shorter bounce never; press and release events stay pending until
// re-armed and drive the interrupt line while enabled; the status shows the keys held.
#include <gtest/gtest.h>

#include "board/test_machine.h"
#include "chip/intc.h"
#include "chip/intc_backend.h"
#include "chip/kbs.h"
#include "chip/kbs_backend.h"

using namespace chip_test;

namespace {

constexpr u32 kCtrl = KBS_MODEL_BASE + 0x0;
constexpr u32 kStatus = KBS_MODEL_BASE + 0x4;
constexpr u32 kIrq = KBS_MODEL_BASE + 0x8;
constexpr u64 kMs = VTIME_NS_PER_MS;

bool line() { return ((intc_model_raw() >> IRQ_SRC_KBS) & 1u) != 0; }

void press_1_2(void*) { kbs_model_set_key(1, 2, true); }
void release_1_2(void*) { kbs_model_set_key(1, 2, false); }
void press_4_0(void*) { kbs_model_set_key(4, 0, true); }

struct Look {
  u32 status, irq;
  bool line;
};
Look look() { return {hw_read32(kStatus), hw_read32(kIrq), line()}; }

TEST(KbsModel, ChangeIsSeenOneDebounceAfterTheLastChangeAndABounceNever) {
  Look bounce{}, early{}, seen{}, rearmed{};
  run_on_core([&] {
    hw_write32(kCtrl, 0x3 | (2u << 3));  // press and release enabled, 8 ms
    hw_write32(kIrq, 7);
    // A 5 ms bounce: closed and open again within the debounce time.
    vtime_schedule_in(1 * kMs, press_1_2, nullptr, "key");
    vtime_schedule_in(6 * kMs, release_1_2, nullptr, "key");
    cpu_delay_ns(20 * kMs);
    bounce = look();
    // Held: seen 8 ms after it closed, not before.
    kbs_model_set_key(1, 2, true);
    cpu_delay_ns(7 * kMs);
    early = look();
    cpu_delay_ns(2 * kMs);
    seen = look();
    hw_write32(kIrq, 0x1);  // re-arm the press
    rearmed = look();
    kbs_model_release_all();  // the matrix outlives resets
  });
  EXPECT_EQ(bounce.status, 0u);
  EXPECT_EQ(bounce.irq & 0x3, 0x3u) << "no event pending";
  EXPECT_FALSE(bounce.line);
  EXPECT_EQ(early.irq & 0x1, 0x1u);
  EXPECT_EQ(seen.status, (1u << 1) | (1u << (5 + 2))) << "row 1, column 2";
  EXPECT_EQ(seen.irq & 0x3, 0x2u) << "the press pending, reading 0";
  EXPECT_TRUE(seen.line);
  EXPECT_EQ(rearmed.irq & 0x3, 0x3u);
  EXPECT_FALSE(rearmed.line);
  EXPECT_EQ(rearmed.status, seen.status) << "the status keeps the keys held";
  EXPECT_EQ(kbs_model_press_events(), 1u);
}

TEST(KbsModel, ReleaseAndPressTogetherLatchBothAndAMaskedEventWaitsForItsEnable) {
  Look both{}, enabled{};
  run_on_core([&] {
    kbs_model_release_all();
    hw_write32(kCtrl, 0x0);  // no event enabled; field 0 counts as 4 ms
    hw_write32(kIrq, 7);
    kbs_model_set_key(1, 2, true);
    cpu_delay_ns(5 * kMs);
    hw_write32(kIrq, 7);
    // One key opens while another closes: one look sees both.
    vtime_schedule_in(0, release_1_2, nullptr, "key");
    vtime_schedule_in(1 * kMs, press_4_0, nullptr, "key");
    cpu_delay_ns(6 * kMs);
    both = look();
    hw_write32(kCtrl, 0x2);  // release enabled: its pending event asserts the line now
    enabled = look();
    kbs_model_release_all();
  });
  EXPECT_EQ(both.status, (1u << 4) | (1u << 5));
  EXPECT_EQ(both.irq & 0x3, 0x0u) << "press and release pending";
  EXPECT_FALSE(both.line) << "neither enabled";
  EXPECT_TRUE(enabled.line);
  EXPECT_EQ(kbs_model_release_events(), 1u);
}

TEST(KbsModel, InjectedErrorComesAtTheNextDebounce) {
  Look before{}, after{};
  run_on_core([&] {
    kbs_model_release_all();
    hw_write32(kCtrl, 0x4 | (1u << 3));
    hw_write32(kIrq, 7);
    kbs_model_inject_error();
    before = look();
    cpu_delay_ns(5 * kMs);
    after = look();
  });
  EXPECT_EQ(before.irq & 0x4, 0x4u);
  EXPECT_EQ(after.irq & 0x4, 0x0u);
  EXPECT_TRUE(after.line);
  EXPECT_EQ(kbs_model_debounce_ns(), 4 * kMs);
}

}  // namespace
