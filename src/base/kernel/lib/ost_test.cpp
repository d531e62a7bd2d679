// System time and task sleep timers in virtual time: frame arithmetic, the order and
// moment of wake-ups, the sleep length offered to the power manager, the update after a
// sleep, and the misuse that is fatal.
#include <gtest/gtest.h>

#include <vector>

#include "init/msg_history.h"
#include "klib/ost.h"
#include "layer1/l1s.h"
#include "platform/machine.h"
#include "test/tra_testkit.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;

// Sleeper tasks: each waits (suspended) for the test, sleeps as its plan says, notes when
// it woke, and waits again.
struct Plan {
  u64 ms = 0;
  u64 precision = 0;
  bool in_region = false;
  u32 start_fn = 0;
  u32 woke_fn = 0;
  u64 start_ns = 0;
  u64 woke_ns = 0;
  u32 wakes = 0;
};
Plan g_plan[RTK_NB_TASKS];
std::vector<u8> g_woke;  // task numbers in the order they ran again

void sleeper() {
  const u8 me = RtkCurrentTask();
  for (;;) {
    RtkSuspendTask(me);
    Plan& p = g_plan[me];
    p.start_fn = l1s9_43GetFn();
    p.start_ns = vtime_now_ns();
    if (p.in_region) RtkEnterRegion();
    ost1_1StartTaskTimer(p.ms, 0, p.precision);
    p.woke_fn = l1s9_43GetFn();
    p.woke_ns = vtime_now_ns();
    ++p.wakes;
    g_woke.push_back(me);
  }
}

constexpr u8 kFirst = 30;
void boot(u32 sleepers, bool frames) {
  KtkOptions o;
  for (u8 i = 0; i < sleepers; ++i) o.spare_tasks.push_back({static_cast<u8>(kFirst + i), sleeper});
  for (Plan& p : g_plan) p = Plan{};
  g_woke.clear();
  ktk_Boot(o);
  if (frames) ktk_StartFrames();
}

void sleep(u8 task, u64 ms, u64 precision = 0) {
  g_plan[task].ms = ms;
  g_plan[task].precision = precision;
  ktk_InIrq([task] { RtkResumeTask(task); });
}

TEST(SystemTime, CountsFramesAndReadsMilliseconds) {
  boot(0, true);
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_S), MACHINE_STOP_TIME);
  static u64 ms = 0;
  ktk_InIrq([] { ms = ost0_1GetSysTime(); });
  ASSERT_EQ(ktk_Run(kMs / 2), MACHINE_STOP_TIME);
  EXPECT_EQ(ms, 216u * 60 / 13) << "216 frames in the first second";
}

TEST(SleepTimer, HundredMillisecondsLastTwentyOneFrames) {
  boot(1, true);
  ASSERT_EQ(ktk_Run(7 * kMs), MACHINE_STOP_TIME);
  sleep(kFirst, 100);
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_S), MACHINE_STOP_TIME);
  const Plan& p = g_plan[kFirst];
  ASSERT_EQ(p.wakes, 1u);
  EXPECT_EQ(p.woke_fn - p.start_fn, 21u);
  // In virtual time: 21 frame steps, the first one partly gone when the sleep started.
  const u64 frame_ns = 60 * kMs / 13;
  const u64 slept = p.woke_ns - p.start_ns;
  EXPECT_GT(slept, 20 * frame_ns);
  EXPECT_LE(slept, 21 * frame_ns);
}

TEST(SleepTimer, BelowOneFrameReturnsAtOnceWithoutATimer) {
  boot(1, true);
  sleep(kFirst, 4);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(g_plan[kFirst].wakes, 1u);
  EXPECT_EQ(g_plan[kFirst].woke_ns, g_plan[kFirst].start_ns);
  static u64 sleep_length = 0;
  ktk_InIrq([] { sleep_length = ost1_4DetermineSleep(); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(sleep_length, ~0ull);
}

TEST(SleepTimer, SameExpiryWakesTogetherLaterStarterFirstInTheList) {
  boot(2, true);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  // Both start within one frame for the same number of frames.
  sleep(kFirst, 50);
  sleep(kFirst + 1, 50);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  ASSERT_EQ(g_plan[kFirst].start_fn, g_plan[kFirst + 1].start_fn);
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_S), MACHINE_STOP_TIME);
  EXPECT_EQ(g_plan[kFirst].woke_fn, g_plan[kFirst + 1].woke_fn);
  EXPECT_EQ(g_plan[kFirst].woke_fn - g_plan[kFirst].start_fn, 10u);
  // Both resumed in the same frame step; the higher priority (the second) runs first.
  EXPECT_EQ(g_woke, (std::vector<u8>{kFirst + 1, kFirst}));
}

// The sleep length offered to the power manager. No frames run: the timers stay where
// they were started.
struct SleepCase {
  const char* name;
  u64 a_ms, a_precision, b_ms, b_precision;
  u64 frames;
};
void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class SleepLength : public ::testing::TestWithParam<SleepCase> {};

TEST_P(SleepLength, CoversEveryTimerWithinItsWindow) {
  const SleepCase& c = GetParam();
  boot(2, false);
  sleep(kFirst, c.a_ms, c.a_precision);
  sleep(kFirst + 1, c.b_ms, c.b_precision);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  static u64 length = 0;
  ktk_InIrq([] { length = ost1_4DetermineSleep(); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(length, c.frames);
  // Waking after that sleep serves both timers when their windows allow it.
  ktk_InIrq([] { ost1_5UpdateTimerAfterSleep(length); });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(g_plan[kFirst].wakes, 1u);
}

// ms -> frames: 47 -> 10, 10 -> 2, 51 -> 11, 56 -> 12, 24 -> 5, 93 -> 20.
INSTANTIATE_TEST_SUITE_P(Cases, SleepLength,
                         ::testing::Values(SleepCase{"TenPrecTwoThenEleven", 47, 10, 51, 0, 11},
                                           SleepCase{"TenPrecFiveThenTwelve", 47, 24, 56, 0, 12},
                                           SleepCase{"TenPrecFiveThenTwenty", 47, 24, 93, 0, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SleepTimer, UpdateAfterSleepExpiresWhatFellDueAndShiftsTheRest) {
  boot(2, false);
  sleep(kFirst, 47);       // 10 frames
  sleep(kFirst + 1, 93);   // 20 frames
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  static u64 length = 0;
  ktk_InIrq([] {
    ost1_5UpdateTimerAfterSleep(12);
    length = ost1_4DetermineSleep();
  });
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(g_plan[kFirst].wakes, 1u);
  EXPECT_EQ(g_plan[kFirst + 1].wakes, 0u);
  EXPECT_EQ(length, 8u) << "relative to the wake-up";
}

TEST(SleepTimer, PrecisionAboveTheDurationIsReportedAndTakenAsZero) {
  boot(1, true);
  sleep(kFirst, 47, 60);
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_S), MACHINE_STOP_TIME);
  EXPECT_EQ(g_plan[kFirst].wakes, 1u);
  ASSERT_GE(v_dbg_MsgHistoryIdx, 1u);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[0], 0xDE010189u | (kFirst << 8));
}

TEST(SleepTimer, TheEleventhSleepIsFatal) {
  boot(11, false);
  for (u8 i = 0; i < 11; ++i) sleep(kFirst + i, 100);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  // Lowest priority sleeps last.
  EXPECT_EQ(machine_restart_cause(), 0xDE010185u | (kFirst << 8)) << std::hex << machine_restart_cause();
}

TEST(SleepTimer, SleepInsideARegionIsFatal) {
  boot(1, false);
  g_plan[kFirst].in_region = true;
  sleep(kFirst, 100);
  ASSERT_EQ(ktk_Run(kMs), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0xDE0101B1u | (kFirst << 8));
}

}  // namespace
