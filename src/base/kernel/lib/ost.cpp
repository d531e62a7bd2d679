// System time and task sleep timers (see klib/ost.h).
//
// The used list is ordered by expiry and holds deltas: a timer's ullCounter is the number
// of frames after the expiry of the timer before it (after now for the first), so the
// expiry of timer k is the sum of the counters of timers 1 to k and the frame step only
// touches the head. Timers that expire in the same frame carry counter 0 after the first.
//
// Concurrency: every list operation runs with interrupt requests masked; the frame step
// and the after-sleep update also hold a kernel region so that the tasks they resume
// run only when the region is left. The 64-bit system time is read and written masked.
#include "klib/ost.h"

#include "init/defense.h"
#include "kernel/rtk.h"

// The kernel's region nesting (a sleep inside a region could never be switched away from).
extern u8 v_Rtk_RegionCount;

typedef struct st_OstTimer {
  u64 ullCounter;            // frames after the previous used timer's expiry (or after now)
  u64 ullPrecision;          // tolerance in frames
  st_OstTimer* ptNextTimer;
  u8 ucTaskId;               // the sleeping task
  u8 ucTypeOfTimer;          // the caller's value, stored and not interpreted
} t_OstTimer;

u64 v_OST_SysTickCount = 0;
t_OstTimer atTimDescTable[OST_NB_TIMERS];
t_OstTimer* ptOstFirstFreeTimer = nullptr;
t_OstTimer* ptOstFirstUsedTimer = nullptr;

constexpr u32 OST_ERR_PRECISION = 0xDE010189;     // precision above the duration (non-fatal)
constexpr u32 OST_ERR_NO_TIMER = 0xDE010185;      // an eleventh sleep
constexpr u32 OST_ERR_IN_REGION = 0xDE0101B1;     // a sleep inside a kernel region
constexpr u32 OST_ERR_BACKGROUND = 0xDE0101B0;    // a sleep of the background task
constexpr u32 OST_ERR_NULL_TIMER = 0xDE0505BF;    // a null timer to the free list

static u32 ost_WithTask(u32 code) { return code | (static_cast<u32>(RtkCurrentTask()) << 8); }
static u64 ost_MsToFrames(u64 ms) { return ms * 13 / 60; }

// ---- system time --------------------------------------------------------------------------------------
void ost0_0InitSysTime() {
  const u32 sr = mc_rtk_save_disable_int();
  v_OST_SysTickCount = 0;
  mc_rtk_restore_int(sr);
}

void ost0_2IncSysTime(t_OST_sysTick frames) {
  const u32 sr = mc_rtk_save_disable_int();
  v_OST_SysTickCount += frames;
  mc_rtk_restore_int(sr);
}

t_OST_sysTime ost0_1GetSysTime() {
  const u32 sr = mc_rtk_save_disable_int();
  const u64 frames = v_OST_SysTickCount;
  mc_rtk_restore_int(sr);
  return frames * 60 / 13;
}

// ---- list operations (interrupt requests masked by the caller) -------------------------------------------
static t_OstTimer* ost1_8RemoveFreeTimer() {
  t_OstTimer* t = ptOstFirstFreeTimer;
  if (t != nullptr) ptOstFirstFreeTimer = t->ptNextTimer;
  return t;
}

static void ost1_7InsertFreeTimer(t_OstTimer* t) {
  if (t == nullptr) {
    din3_0GeneralDefense(DIN_FATAL, ost_WithTask(OST_ERR_NULL_TIMER), 0, 0);
    return;
  }
  t->ptNextTimer = ptOstFirstFreeTimer;
  ptOstFirstFreeTimer = t;
}

// Links the timer after the predecessor (null: at the head); its successor's counter
// drops by the new timer's counter.
static void ost1_10InsertUsedTimerAfter(t_OstTimer* t, t_OstTimer* predecessor) {
  t_OstTimer** link = predecessor != nullptr ? &predecessor->ptNextTimer : &ptOstFirstUsedTimer;
  t->ptNextTimer = *link;
  *link = t;
  if (t->ptNextTimer != nullptr) t->ptNextTimer->ullCounter -= t->ullCounter;
}

// Unlinks the successor of the predecessor (null: the head); its counter goes to the
// timer after it.
static t_OstTimer* ost1_9RemoveUsedTimerAfter(t_OstTimer* predecessor) {
  t_OstTimer** link = predecessor != nullptr ? &predecessor->ptNextTimer : &ptOstFirstUsedTimer;
  t_OstTimer* t = *link;
  if (t == nullptr) return nullptr;
  *link = t->ptNextTimer;
  if (t->ptNextTimer != nullptr) t->ptNextTimer->ullCounter += t->ullCounter;
  t->ptNextTimer = nullptr;
  return t;
}

static void ost1_Expire(t_OstTimer* predecessor) {
  t_OstTimer* t = ost1_9RemoveUsedTimerAfter(predecessor);
  const u8 task = t->ucTaskId;
  ost1_7InsertFreeTimer(t);
  RtkResumeTask(task);
}

// ---- sleep timers ---------------------------------------------------------------------------------------
void ost1_0InitTaskTimers() {
  const u32 sr = mc_rtk_save_disable_int();
  for (u32 i = 0; i < OST_NB_TIMERS; ++i) {
    atTimDescTable[i] = t_OstTimer{};
    atTimDescTable[i].ptNextTimer = i + 1 < OST_NB_TIMERS ? &atTimDescTable[i + 1] : nullptr;
  }
  ptOstFirstFreeTimer = &atTimDescTable[0];
  ptOstFirstUsedTimer = nullptr;
  mc_rtk_restore_int(sr);
}

u32 ost1_1StartTaskTimer(u64 duration, u8 type, u64 precision) {
  if (precision > duration) {
    din3_0GeneralDefense(DIN_NON_FATAL, ost_WithTask(OST_ERR_PRECISION), 0, 0);
    precision = 0;
  }
  const u64 expiry = ost_MsToFrames(duration);
  if (expiry == 0) return 0;
  const u32 sr = mc_rtk_save_disable_int();
  t_OstTimer* t = ost1_8RemoveFreeTimer();
  if (t == nullptr) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, ost_WithTask(OST_ERR_NO_TIMER), 0, 0);
    return 0;
  }
  const u8 task = RtkCurrentTask();
  t->ullPrecision = ost_MsToFrames(precision);
  t->ucTaskId = task;
  t->ucTypeOfTimer = type;
  // Before the first timer that expires at or after the new one: a new timer goes before
  // timers that expire in the same frame.
  t_OstTimer* predecessor = nullptr;
  u64 before = 0;
  for (t_OstTimer* c = ptOstFirstUsedTimer; c != nullptr; c = c->ptNextTimer) {
    if (before + c->ullCounter >= expiry) break;
    before += c->ullCounter;
    predecessor = c;
  }
  t->ullCounter = expiry - before;
  ost1_10InsertUsedTimerAfter(t, predecessor);
  if (v_Rtk_RegionCount != 0) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, ost_WithTask(OST_ERR_IN_REGION), 0, 0);
    return 0;
  }
  if (task == 0) {
    mc_rtk_restore_int(sr);
    din3_0GeneralDefense(DIN_FATAL, ost_WithTask(OST_ERR_BACKGROUND), 0, 0);
    return 0;
  }
  RtkSuspendTask(task);  // leaves the processor until the frame step resumes the task
  mc_rtk_restore_int(sr);
  return 0;
}

void ost1_6TaskTimerHandler() {
  RtkEnterRegion();
  const u32 sr = mc_rtk_save_disable_int();
  if (ptOstFirstUsedTimer != nullptr) {
    --ptOstFirstUsedTimer->ullCounter;
    while (ptOstFirstUsedTimer != nullptr && ptOstFirstUsedTimer->ullCounter == 0) ost1_Expire(nullptr);
  }
  mc_rtk_restore_int(sr);
  RtkLeaveRegion();
}

t_OST_sysTick ost1_4DetermineSleep() {
  const u32 sr = mc_rtk_save_disable_int();
  u64 m = ~0ull;
  const t_OstTimer* t = ptOstFirstUsedTimer;
  if (t != nullptr) {
    u64 expiry = t->ullCounter;
    m = expiry + t->ullPrecision;
    for (t = t->ptNextTimer; t != nullptr; t = t->ptNextTimer) {
      expiry += t->ullCounter;
      if (expiry - (expiry < t->ullPrecision ? expiry : t->ullPrecision) > m) break;
      if (expiry + t->ullPrecision < m) m = expiry + t->ullPrecision;
    }
  }
  mc_rtk_restore_int(sr);
  return m;
}

void ost1_5UpdateTimerAfterSleep(t_OST_sysTick frames) {
  RtkEnterRegion();
  const u32 sr = mc_rtk_save_disable_int();
  u64 position = 0;   // of the previous remaining timer, relative to the wake-up
  bool applied = false;
  t_OstTimer* predecessor = nullptr;
  t_OstTimer* t = ptOstFirstUsedTimer;
  while (t != nullptr) {
    const u64 unapplied = applied ? 0 : frames;
    if (position + t->ullCounter <= t->ullPrecision + unapplied) {
      t = t->ptNextTimer;
      ost1_Expire(predecessor);  // its counter goes to its successor
      continue;
    }
    if (!applied) {
      t->ullCounter -= frames;
      applied = true;
    }
    position += t->ullCounter;
    predecessor = t;
    t = t->ptNextTimer;
  }
  mc_rtk_restore_int(sr);
  RtkLeaveRegion();
}
