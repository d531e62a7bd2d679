// System time and task sleep timers, counted in TDMA frames rather than kernel ticks.
//
// The system time is a 64-bit frame count read in milliseconds. The ten sleep timers let a
// task outside the message model (a driver sequence, a clock setting, a test routine)
// suspend itself for a number of milliseconds. Each sleep has a precision, a tolerance
// within which it may fire early or late, so that the power manager can sleep across
// several timers with one wake-up. Both are driven by the frame interrupt treatment,
// which calls ost0_2IncSysTime(1) and ost1_6TaskTimerHandler() every frame.
//
// One frame is 60/13 ms: milliseconds become frames as ms * 13 / 60 and frames become
// milliseconds as frames * 60 / 13, in 64-bit arithmetic, rounding down.
#pragma once

#include "base/types.h"

typedef u64 t_OST_sysTick;  // frames
typedef u64 t_OST_sysTime;  // milliseconds

constexpr u32 OST_NB_TIMERS = 10;

void ost0_0InitSysTime();
void ost0_2IncSysTime(t_OST_sysTick frames);
t_OST_sysTime ost0_1GetSysTime();

void ost1_0InitTaskTimers();
// Suspends the calling task for `duration` ms (at most `precision` ms early or late) and
// returns 0 once it runs again; below 5 ms (0 frames) it returns at once. A precision
// larger than the duration is reported and taken as 0. More than ten sleeping tasks, a
// sleep inside a kernel region or by the background task are fatal errors.
u32 ost1_1StartTaskTimer(u64 duration, u8 type, u64 precision);
// The per-frame step (frame interrupt).
void ost1_6TaskTimerHandler();
// Frames the system may sleep with respect to the sleep timers; all ones when none runs.
t_OST_sysTick ost1_4DetermineSleep();
// Expires what fell due during a sleep of `frames` frames.
void ost1_5UpdateTimerAfterSleep(t_OST_sysTick frames);
