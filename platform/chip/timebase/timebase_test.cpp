// The time base model: frames stay exact over long runs; the counter and FINT1.
#include <gtest/gtest.h>

#include "board/test_machine.h"
#include "chip/intc_backend.h"
#include "chip/timebase.h"
#include "chip/timebase_backend.h"

using namespace chip_test;

namespace {

// Frame k starts at k * 60000000 / 13 ns, rounded up: no drift after ten minutes of
// frames (130000 of them, 4615384.6 ns each).
TEST(TimebaseModel, FramesStayExactOverLongRuns) {
  run_on_core(idle_forever, 600 * VTIME_NS_PER_S + 1);
  EXPECT_EQ(timebase_model_frames(), 130000u);  // 600 s / (60/13 ms)
  EXPECT_EQ(timebase_model_frame_start_ns(), 600 * VTIME_NS_PER_S);
  run_on_core(idle_forever, 100 * VTIME_NS_PER_MS);
  const u64 k = timebase_model_frames();
  EXPECT_EQ(k, 21u);
  EXPECT_EQ(timebase_model_frame_start_ns(), (k * 60000000ull + 12) / 13);
}

TEST(TimebaseModel, CounterAndFint1FollowTheFrame) {
  u32 counter_1ms = 0;
  u32 counter_end = 0;
  u32 fint1_flag = 0;
  run_on_core([&] {
    hw_write32(TBU_MODEL_BASE + 0x10, 4840);  // FINT1 position, quarter bits
    cpu_delay_ns(VTIME_NS_PER_MS);
    counter_1ms = hw_read32(TBU_MODEL_BASE);
    cpu_delay_ns(4615384 - VTIME_NS_PER_MS - 1);  // the last ns of the first frame
    counter_end = hw_read32(TBU_MODEL_BASE);
    fint1_flag = (hw_read32(TBU_MODEL_BASE + 0x08) >> 8) & 1u;
  });
  EXPECT_EQ(counter_1ms / 4, 1083u);  // 1083.3 quarter bits per ms
  EXPECT_EQ(counter_end, 4 * 5000u - 1);
  EXPECT_EQ(fint1_flag, 1u);
  EXPECT_EQ(timebase_model_fint1_count(), 1u);
}

// The frame flag is acknowledged by writing its bit back as 0; writing 1 leaves it.
TEST(TimebaseModel, FrameFlagAcknowledgeAndEnable) {
  u32 raw_enabled = 0, raw_after_one = 0, raw_after_ack = 0;
  run_on_core([&] {
    hw_write32(TBU_MODEL_BASE + 0x08, 0x1A0);  // FINT0 enabled
    cpu_delay_ns(4615385);
    raw_enabled = intc_model_raw();
    hw_write32(TBU_MODEL_BASE + 0x08, hw_read32(TBU_MODEL_BASE + 0x08) | 0x180);
    raw_after_one = intc_model_raw();
    hw_write32(TBU_MODEL_BASE + 0x08, hw_read32(TBU_MODEL_BASE + 0x08) & ~0x80u);
    raw_after_ack = intc_model_raw();
  });
  EXPECT_NE(raw_enabled & (1u << 20), 0u);
  EXPECT_NE(raw_after_one & (1u << 20), 0u);
  EXPECT_EQ(raw_after_ack & (1u << 20), 0u);
}

// TBU_con bit 3 inserts and bit 4 extracts one quarter bit in the running frame: that
// frame is one count longer or shorter, once however often the bit is written, and the bit
// reads 1 until the frame ends; the next frame has its nominal length again.
TEST(TimebaseModel, OneCountInsertAndExtract) {
  struct Case {
    const char* name;
    u32 bit;
    u32 writes;
    s32 change;  // quarter bits
  };
  const Case cases[] = {
      {"insert", 0x08, 1, +1}, {"extract", 0x10, 1, -1}, {"insert written twice", 0x08, 2, +1}, {"nothing", 0, 1, 0}};
  for (const Case& c : cases) {
    u32 pending = 0, after = 0;
    u64 second_start = 0, third_start = 0;
    run_on_core([&] {
      cpu_delay_ns(VTIME_NS_PER_MS);
      for (u32 i = 0; i < c.writes; ++i) hw_write32(TBU_MODEL_BASE + 0x08, hw_read32(TBU_MODEL_BASE + 0x08) | c.bit);
      pending = hw_read32(TBU_MODEL_BASE + 0x08) & c.bit;
      while (timebase_model_frames() < 1) cpu_delay_ns(1000);
      second_start = timebase_model_frame_start_t13();
      after = hw_read32(TBU_MODEL_BASE + 0x08) & 0x18;
      while (timebase_model_frames() < 2) cpu_delay_ns(1000);
      third_start = timebase_model_frame_start_t13();
    });
    const s64 qb = 12000;
    EXPECT_EQ(static_cast<s64>(second_start), (5000 + c.change) * qb) << c.name;
    EXPECT_EQ(static_cast<s64>(third_start - second_start), 5000 * qb) << c.name;
    EXPECT_EQ(pending, c.bit) << c.name;
    EXPECT_EQ(after, 0u) << c.name;
  }
}

}  // namespace
