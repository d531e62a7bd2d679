// Look timers by milliseconds and the screen time-out widget.
//
// A look timer identifier is a kernel timer identifier: the process in bits 16..23 and the
// operation 0x3600 + the look timer number in the low half (lk_TimerId). Durations are
// turned into kernel ticks by lk2_MsToTicks; every start passes the kernel the duration
// and a precision of ticks(ms / 100).
//
// The time-out widget keeps a screen's closing time as a restore procedure of the running
// context (RESTORE_TIMEOUT): while the context is stored under another screen its timer is
// stopped and the remaining ticks are kept in the widget; when the context comes back the
// timer runs on for what was left. User-interface task only.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// The widget's record (the first bytes of the restore procedure's data).
struct t_LookTimeout {
  u32 v_TimerId;
  u32 v_RemainTicks;  // 0 until the context is stored
};

// Registers the time-out of the running context and starts its timer; a timer or a
// duration of 0 registers and starts nothing.
void lk6_look_timeout_register(t_TimerID v_TimerId, u32 v_Ms);
// Clears the running context's time-out when it holds this timer (which stops it).
void lk6_look_timeout_stop(t_TimerID v_TimerId);
// The widget's callbacks: keep the remaining ticks and stop; start for what was kept;
// stop and clear the record.
void lk6_look_timeout_store(void* p_Data);
void lk6_look_timeout_restore(void* p_Data);
void lk6_look_timeout_destroy(void* p_Data, u8 v_Flag, u8 v_ContextType);

// Stops and starts a look timer for a duration in milliseconds, in the task of its process.
// The two indicator-flash timers run in the user-interface task and only while the display
// is awake. A timer or a duration of 0 starts nothing.
void lk_StartTimer(t_TimerID v_TimerId, u32 v_Ms);
void lk_StopTimer(t_TimerID v_TimerId);  // 0 does nothing
