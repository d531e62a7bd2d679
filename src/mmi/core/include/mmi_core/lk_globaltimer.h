// The global timer and the vibration rhythms.
//
// The global timer counts seconds and microseconds from the compare interrupt of channel 0
// of the first capture/compare timer (SCTU0, prescaled to 1 MHz by the start-up): every
// 45,000 counts (45 ms) the interrupt adds 45 ms and sets the next compare. The stopwatch
// and the count-down read it; when neither runs, the first full second stops it.
//
// The vibration rhythm of an incoming call or message runs on the look timer TIMER_VIB:
// each expiry (lkoem71_VibTimer) decides the next phase's length and changes phase through
// the messaging application's vibration toggle; for the alert types that vibrate first and
// then ring, the ringtone starts once the third on phase has ended. The vibration test runs
// on TIMER_TEST.
#pragma once

#include "base/types.h"

enum TypeOfGlobalTickCount_t : u8 {
  GLOBALTICK_SEC = 0,
  GLOBALTICK_100MILISEC = 1,
  GLOBALTICK_10MILISEC = 2,
  GLOBALTICK_MILISEC = 3,
  GLOBALTICK_MICROSEC = 4,
};
constexpr u32 LK_GLOBAL_TIMER_PERIOD = 45000;  // counts of 1 us between two interrupts

extern u32 v_Global_sec;
extern u32 v_Global_microsec;  // below 1,000,000 after every interrupt
extern u8 gv_StopWatchState;   // 1 while the stopwatch runs

void lk_StartGlobalTimer();
void lk_StopGlobalTimer();
// The compare interrupt (from the start-up's timer-0 treatment).
void lk4_13TimerInterrupt();
// The count in the unit; 0 for a unit above GLOBALTICK_MICROSEC. Wraps with its 32 bits.
u32 lk_GetGlobalTimerCount(u8 unit);

// ---- vibration (the alert type and the melody level are the settings', apps_settings/settings.h) ----
extern u8 mmi_vib_counter;          // on phases so far
extern u8 mmi_quiet_mode_vibmute;   // quiet mode vibrates
extern u16 mmi_melody;              // the melody to start: 150 the alarm, 151..155 rising ringtones
extern u16 gv_CurrentRingtoneType;
extern u8 gv_incomingMelody_Playing;
constexpr u8 LK_VIB_CAUSE_ALARM_WAKEUP = 68;
constexpr u16 LK_RINGTONE_TYPE_SLIDEUP = 220;
// Handles an expiry of TIMER_VIB.
void lkoem71_VibTimer(u8 v_Cause);

// The vibration test (TIMER_TEST): on and off phases of configurable length.
extern u16 TestMode;  // 1 while the test runs
extern u8 VibMode;    // 0 the off phase is next, 1 the on phase, other values stop
extern u16 VibOnTimer, VibOffTimer;  // ms
void lkoem71_TestTimer();     // with the screen
void lkoem71_TestVibTimer();  // without

// Sets the global timer's and the rhythms' data to their power-on values (the look's initialiser).
void lk4_InitGlobalTimer();
