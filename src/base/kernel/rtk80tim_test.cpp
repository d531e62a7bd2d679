// Timers and the tick: expiries driven by the TDMA frame interrupt in virtual time,
// stopping and restarting, the precision rule, sleep support, and the delta list against a
// plain model of absolute expiries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"

namespace {

constexpr u8 kTask = 1;
constexpr t_TimerID kOneShot = 0x00140001;
constexpr t_TimerID kPeriodic = 0x00140002;

struct Expiry {
  t_TimerID id;
  u32 tick;
  bool operator==(const Expiry&) const = default;
};
std::vector<Expiry> g_expiries;
std::vector<u32> g_results;

void tick(u32 n = 1) {  // the kernel tick, as the frame interrupt would run it
  RtkEnterRegion();
  for (u32 i = 0; i < n; ++i) Rtk8_TimerHandler();
  RtkLeaveRegion();
}

void frames_on() { rtk_test_StartFrames(); }

// ---- one-shot and periodic timers on the frame interrupt --------------------------------------------
void one_shot_and_periodic() {
  RtkStartTimer(kOneShot, kTask, 1, 0, 0);
  RtkStartTimer(kPeriodic, kTask, 1, 1, 0);
  for (int i = 0; i < 6; ++i) {
    t_RtkObject obj{};
    RtkReceive(kTask, &obj);
    g_expiries.push_back({obj.u_ReceivedObj.v_TimerID, Rtk80_14GetTickCounterValue()});
  }
  g_results.push_back(RtkStopTimer(kPeriodic));
  g_results.push_back(RtkStopTimer(kPeriodic));  // not running any more
  g_results.push_back(RtkStopTimer(kOneShot));   // expired and handled
  g_results.push_back(rtk_test_FreeTimers());
}

TEST(Timer, OneShotOfOneTickExpiresAtTheSecondTickAndPeriodicAtEveryTick) {
  g_expiries.clear();
  g_results.clear();
  rtk_test_Boot({{kTask, 50, one_shot_and_periodic}}, frames_on);
  rtk_test_Run(100 * VTIME_NS_PER_MS);
  // At tick 2 the one-shot (started first) precedes the periodic restarted behind it.
  const std::vector<Expiry> want = {
      {kPeriodic, 1}, {kOneShot, 2}, {kPeriodic, 2}, {kPeriodic, 3}, {kPeriodic, 4}, {kPeriodic, 5},
  };
  EXPECT_EQ(g_expiries, want);
  const std::vector<u32> results = {RTK_OK, RTK_TIMER_NOT_FOUND, RTK_TIMER_NOT_FOUND, RTK_NB_TIMERS};
  EXPECT_EQ(g_results, results);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- a 15-second guard timer in virtual time ---------------------------------------------------------
constexpr t_TimerID kGuard = (0x0114u << 16) | 0x4116;  // process 20 instance 1, operation 0x4116
u64 g_expired_at_ns = 0;
u32 g_expired_at_tick = 0;
t_RtkObject g_guard_obj{};

void fifteen_seconds() {
  const u32 ticks = (15000u * 1000u / 4615u) / 2u + 1u;  // a user-interface duration in ticks: 1626
  RtkStartTimer(kGuard, kTask, ticks, 0, 0);
  RtkReceive(kTask, &g_guard_obj);
  g_expired_at_ns = vtime_now_ns();
  g_expired_at_tick = Rtk80_14GetTickCounterValue();
}

TEST(Timer, FifteenSecondTimerExpiresAfterExactlyItsTicksOfVirtualTime) {
  rtk_test_Boot({{kTask, 50, fifteen_seconds}}, frames_on);
  rtk_test_Run(20 * VTIME_NS_PER_S);
  // Started at tick 0 for 1626 ticks: one-shot timers get one more tick, so it expires at
  // tick 1627, the kernel tick of TDMA frame 3254.
  EXPECT_EQ(g_expired_at_tick, 1627u);
  EXPECT_EQ(g_expired_at_ns, rtk_test_FrameTime(2 * 1627));
  EXPECT_GE(g_expired_at_ns, 15 * VTIME_NS_PER_S);
  EXPECT_EQ(g_guard_obj.v_TypeOfObj, RTK_OBJ_TIMER);
  EXPECT_EQ(g_guard_obj.u_ReceivedObj.v_TimerID & 0xFFFF, 0x4116u);  // the operation it is dispatched as
  EXPECT_EQ(g_guard_obj.u_ReceivedObj.v_TimerID >> 16, 0x0114u);     // the receiving process
}

// ---- stopping, restarting, precision ----------------------------------------------------------------
void stop_withdraws_a_queued_expiry() {
  RtkStartTimer(kOneShot, 3, 1, 0, 0);  // task 3's mailbox: nobody handles it
  tick(2);
  g_results.push_back(RtkNumberMsgInMailBox(3, RTK_COUNT_NORMAL));
  g_results.push_back(RtkStopTimer(kOneShot));
  g_results.push_back(RtkNumberMsgInMailBox(3, RTK_COUNT_NORMAL));
  g_results.push_back(a_Rtk_TaskDesc[3].v_Set_Event & RTK_EVENT_MAILBOX);
  g_results.push_back(rtk_test_FreeTimers());
}

TEST(Timer, StopOfAFiredButUnhandledTimerWithdrawsItsExpiry) {
  g_results.clear();
  rtk_test_Boot({{kTask, 50, stop_withdraws_a_queued_expiry}});
  rtk_test_Run();
  const std::vector<u32> want = {1, RTK_OK, 0, 0, RTK_NB_TIMERS};
  EXPECT_EQ(g_results, want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

void restart_rules() {
  RtkStartTimer(kOneShot, kTask, 10, 0, 0);
  RtkStartTimer(kOneShot, kTask, 20, 0, 0);  // moves it
  g_results.push_back(rtk_test_RunningTimers());
  g_results.push_back(RtkTimerExtractValue(kOneShot));
  g_results.push_back(RtkStartTimer(kOneShot, 3, 5, 0, 0));  // runs for another mailbox
  g_results.push_back(RtkTimerExtractValue(kOneShot));
  RtkStopTimer(kOneShot);
  // Restarted while an earlier expiry still waits: a second element, both delivered.
  RtkStartTimer(kPeriodic, kTask, 1, 0, 0);
  tick(2);
  RtkStartTimer(kPeriodic, kTask, 1, 0, 0);
  g_results.push_back(rtk_test_ExpiredTimers());
  tick(2);
  g_results.push_back(RtkNumberMsgInMailBox(kTask, RTK_COUNT_NORMAL));
  t_RtkObject obj{};
  while (RtkTestReceive(kTask, &obj) == RTK_OK) g_results.push_back(obj.u_ReceivedObj.v_TimerID == kPeriodic);
  g_results.push_back(rtk_test_FreeTimers());
  g_results.push_back(rtk_test_CheckTimerLists().empty());
}

TEST(Timer, RestartMovesARunningTimerAndRefusesAnotherMailbox) {
  g_results.clear();
  rtk_test_Boot({{kTask, 50, restart_rules}});
  rtk_test_Run();
  const std::vector<u32> want = {1, 21, 0, 21, 1, 2, 1, 1, RTK_NB_TIMERS, 1};
  EXPECT_EQ(g_results, want);
  const std::vector<RtkTestReport> reports = {
      {1, rtk_test_Word(kTask, RTK_FILE_TIMERS, RTK_FN_START_TIMER, RTK_ERR_TIMER_MAILBOX)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

void precision_above_duration() {
  g_results.push_back(RtkStartTimer(kOneShot, kTask, 10, 0, 20));
  g_results.push_back(p_Rtk_PtrFirstUsedTimer->v_Precision);
  g_results.push_back(RtkDetermineSleep());  // expiry 11 plus precision 10
}

TEST(Timer, PrecisionAboveTheDurationIsCutToItAndReportedAsNotFatal) {
  g_results.clear();
  rtk_test_Boot({{kTask, 50, precision_above_duration}});
  rtk_test_Run();
  const std::vector<u32> want = {RTK_OK, 10, 21};
  EXPECT_EQ(g_results, want);
  const std::vector<RtkTestReport> reports = {
      {0, rtk_test_Word(kTask, RTK_FILE_TIMERS, RTK_FN_START_TIMER, RTK_ERR_PRECISION)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

// ---- remaining time and sleep support ------------------------------------------------------------------
void remaining_and_sleep() {
  RtkStartTimer(1, kTask, 250, 0, 0);
  tick(100);
  g_results.push_back(RtkTimerExtractValue(1));  // 251 - 100
  RtkStopTimer(1);

  RtkStartTimer(2, kTask, 10, 1, 5);  // periodic: expiry = duration
  RtkStartTimer(3, kTask, 12, 1, 0);
  g_results.push_back(RtkDetermineSleep());
  RtkStartTimer(3, kTask, 20, 1, 0);
  g_results.push_back(RtkDetermineSleep());
  RtkStopTimer(2);
  RtkStopTimer(3);
  g_results.push_back(RtkDetermineSleep());  // nothing runs

  RtkStartTimer(4, kTask, 39, 0, 0);  // due at 40
  RtkStartTimer(5, kTask, 99, 0, 0);  // due at 100
  const u32 before = Rtk80_14GetTickCounterValue();
  RtkUpdateTimerAfterSleep(50);
  g_results.push_back(Rtk80_14GetTickCounterValue() - before);
  t_RtkObject obj{};
  g_results.push_back(RtkTestReceive(kTask, &obj));
  g_results.push_back(obj.u_ReceivedObj.v_TimerID);
  g_results.push_back(RtkTimerExtractValue(5));
  g_results.push_back(rtk_test_CheckTimerLists().empty());
}

TEST(Timer, RemainingTimeSleepLengthAndCatchUpAfterSleep) {
  g_results.clear();
  rtk_test_Boot({{kTask, 50, remaining_and_sleep}});
  rtk_test_Run();
  const std::vector<u32> want = {151, 12, 15, 0xFFFFFFFF, 50, RTK_OK, 4, 50, 1};
  EXPECT_EQ(g_results, want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- the delta list against a model of absolute expiries -----------------------------------------------
struct ModelTimer {
  u32 expiry;  // absolute tick
  u32 period;  // 0: one-shot
};
std::string g_model_failure;

void delta_list_against_model() {
  std::mt19937 rng(7);
  std::map<t_TimerID, ModelTimer> model;
  u32 now = Rtk80_14GetTickCounterValue();
  auto fail = [](const std::string& what, int step) {
    if (g_model_failure.empty()) g_model_failure = what + " at step " + std::to_string(step);
  };
  for (int step = 0; step < 4000 && g_model_failure.empty(); ++step) {
    const t_TimerID id = 1 + rng() % 24;
    const u32 op = rng() % 10;
    if (op < 4) {
      const u32 duration = rng() % 40;
      const bool periodic = rng() % 5 == 0;
      if (RtkStartTimer(id, kTask, duration, periodic ? 1 : 0, 0) != RTK_OK) fail("start refused", step);
      const u32 d = periodic ? std::max(duration, 1u) : duration + 1;
      model[id] = ModelTimer{now + d, periodic ? d : 0};
    } else if (op < 6) {
      const u32 want = model.erase(id) != 0 ? u32{RTK_OK} : u32{RTK_TIMER_NOT_FOUND};
      if (RtkStopTimer(id) != want) fail("stop answered wrongly", step);
    } else {
      tick();
      ++now;
      std::vector<t_TimerID> want;
      for (auto& [tid, t] : model) {
        if (t.expiry == now) want.push_back(tid);
      }
      for (t_TimerID tid : want) {
        if (model[tid].period != 0) {
          model[tid].expiry = now + model[tid].period;
        } else {
          model.erase(tid);
        }
      }
      std::vector<t_TimerID> got;
      t_RtkObject obj{};
      while (RtkTestReceive(kTask, &obj) == RTK_OK) got.push_back(obj.u_ReceivedObj.v_TimerID);
      std::sort(got.begin(), got.end());
      if (got != want) fail("expiries differ", step);
    }
    for (const auto& [tid, t] : model) {
      if (RtkTimerExtractValue(tid) != t.expiry - now) fail("remaining time differs", step);
    }
    if (rtk_test_RunningTimers() != model.size()) fail("running count differs", step);
    const std::string e = rtk_test_CheckTimerLists();
    if (!e.empty()) fail(e, step);
  }
}

TEST(Timer, DeltaListAgreesWithAModelOfAbsoluteExpiries) {
  g_model_failure.clear();
  rtk_test_Boot({{kTask, 50, delta_list_against_model}});
  rtk_test_Run();
  EXPECT_EQ(g_model_failure, "");
  EXPECT_TRUE(g_rtk_reports.empty());
}

}  // namespace
