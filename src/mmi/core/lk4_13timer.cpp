// The global timer on the compare interrupt of SCTU0, and the vibration rhythms and test
// on the look timers TIMER_VIB and TIMER_TEST (mmi_core/lk_globaltimer.h).
//
// Registers of SCTU0 used here: control 0x00 (bit 2 compare channel 0 enabled, bit 3 its
// interrupt enabled), counter 0x08, compare value 0x0C, status 0x1C (bit 1 the compare
// event of channel 0). A status bit is acknowledged by writing it as 1, as the chip clears
// its status bits; the other bits are written as 0 so that no other event is lost.
#include <cstring>

#include "apps_settings/settings.h"
#include "apps_sms/sms_vib.h"
#include "drivers/timers.h"
#include "hwlayer/mel.h"
#include "hwlayer/mel_melody.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_globaltimer.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "platform/bus.h"
#include "startup/din_int.h"
#include "trace/trace.h"
#include "lk_timer_numbers.h"

u32 v_Global_sec = 0;
u32 v_Global_microsec = 0;
u8 gv_StopWatchState = 0;

u8 mmi_vib_counter = 0;
u8 mmi_quiet_mode_vibmute = 0;
u16 mmi_melody = 0;
u16 gv_CurrentRingtoneType = 0;
u8 gv_incomingMelody_Playing = 0;

u16 TestMode = 0;
u8 VibMode = 0;
u16 VibOnTimer = 0, VibOffTimer = 0;

namespace {

constexpr u32 kCr = 0x00, kCounter = 0x08, kCompare0 = 0x0C, kStatus = 0x1C;
constexpr u16 kCompare0Enabled = 1u << 2, kCompare0Interrupt = 1u << 3;
constexpr u8 kCompare0Event = 1u << 1;
constexpr u32 kSecondUs = 1000000;

u32 base() { return katSCTU_TableOfInstances[0].ulBase; }

// With interrupts disabled by the caller: the compare event acknowledged (write one to
// clear), nothing else.
void acknowledge() { hw_write8(base() + kStatus, kCompare0Event); }

void set_compare(u16 value) { hw_write16(base() + kCompare0, value); }

// ---- vibration ---------------------------------------------------------------------------------
constexpr u16 kUiBlockRingtones = 28;
constexpr u32 kUiBlockRingtonesSize = 124;
constexpr u8 kSlideUpVolume = 1, kRingPriority = 5;
constexpr u32 kOnAfterOff = 2000, kOffAfterOn = 1500, kOffAfterOnInCall = 1000, kQuietPhase = 1000;

void next_phase(u32 ms) {
  mmi_vibration_on_for_incoming_call_sms();
  RtkStopTimer(lk_TimerId(TIMER_VIB));
  RtkStartTimer(lk_TimerId(TIMER_VIB), Rtk06_3DetermineTaskNumber(LK_PROCESS), lk2_MsToTicks(ms), 0,
                lk2_MsToTicks(ms / 100));
}

bool in_call() { return (gs_look.v_flag & FL_INCALL) != 0; }

// The alert types that vibrate first: once more than two on phases have passed, the
// ringtone takes over and the rhythm ends (the vibrator is switched off).
void ring_after_vibration() {
  if (gv_PhoneClosedFlag == 0) gv_incomingMelody_Playing = 1;
  if (mmi_vib_on_flag != 0) mmi_vibration_on_for_incoming_call_sms();
  if (mmi_melody >= 151 && mmi_melody <= 155) {
    gv_RingVolSlideup = kSlideUpVolume;
    gv_CurrentRingtoneType = LK_RINGTONE_TYPE_SLIDEUP;
    hmel1_20SendStartMessage_chk(mmi_melody, kSlideUpVolume, kRingPriority);
    const u32 ms = gv_alert_type == 8 ? 1000 : 2000;
    RtkStopTimer(lk_TimerId(TIMER_SLIDEUP_RINGTONE_TIMER));
    RtkStartTimer(lk_TimerId(TIMER_SLIDEUP_RINGTONE_TIMER), Rtk06_3DetermineTaskNumber(LK_PROCESS),
                  lk2_MsToTicks(ms), 0, lk2_MsToTicks(ms / 100));
  } else if (mmi_melody == 150) {
    // The alarm's own tone belongs to the alarm screen, which is not part of the image yet.
    tra1_3trace(LK_PROCESS, "lkoem71_VibTimer: alarm tone left to the alarm screen");
  } else {
    // The line-1 ringtone of block 28 (no contact ringtone is known to the look yet).
    u8 block[kUiBlockRingtonesSize] = {};
    lkoem21_ReadNvBlock(kUiBlockRingtones, block, 0);
    const u16 ringtone = static_cast<u16>(block[2] | (block[3] << 8));
    tra1_3trace(LK_PROCESS, "lkoem71_VibTimer:a_EntryFileFullPath(%s), g_eep_melody = [%d]", "", ringtone);
    if (ringtone < 100) hmel1_20SendStartMessage_chk(ringtone, gv_melody_level, kRingPriority);
  }
  mmi_melody = 0;
}

}  // namespace

// ---- the global timer ------------------------------------------------------------------------------
void lk_StartGlobalTimer() {
  v_Global_sec = 0;
  v_Global_microsec = 0;
  const u32 s = mc_rtk_save_disable_int();
  acknowledge();
  set_compare(static_cast<u16>(hw_read16(base() + kCounter) + LK_GLOBAL_TIMER_PERIOD));
  hw_write16(base() + kCr, static_cast<u16>(hw_read16(base() + kCr) | kCompare0Enabled | kCompare0Interrupt));
  mc_rtk_restore_int(s);
}

void lk_StopGlobalTimer() {
  v_Global_sec = 0;
  v_Global_microsec = 0;
  const u32 s = mc_rtk_save_disable_int();
  acknowledge();
  hw_write16(base() + kCr, static_cast<u16>(hw_read16(base() + kCr) & ~(kCompare0Enabled | kCompare0Interrupt)));
  mc_rtk_restore_int(s);
}

void lk4_13TimerInterrupt() {
  v_Global_microsec += LK_GLOBAL_TIMER_PERIOD;
  if (v_Global_microsec >= kSecondUs) {
    ++v_Global_sec;
    if (fTimerOn != 0 || gv_StopWatchState == 1) {
      v_Global_microsec -= kSecondUs;
    } else {
      lk_StopGlobalTimer();
      return;
    }
  }
  const u32 s = mc_rtk_save_disable_int();
  acknowledge();
  set_compare(static_cast<u16>(hw_read16(base() + kCompare0) + LK_GLOBAL_TIMER_PERIOD));
  mc_rtk_restore_int(s);
}

u32 lk_GetGlobalTimerCount(u8 unit) {
  switch (unit) {
    case GLOBALTICK_SEC: return v_Global_sec;
    case GLOBALTICK_100MILISEC: return v_Global_sec * 10 + v_Global_microsec / 100000;
    case GLOBALTICK_10MILISEC: return v_Global_sec * 100 + v_Global_microsec / 10000;
    case GLOBALTICK_MILISEC: return v_Global_sec * 1000 + v_Global_microsec / 1000;
    case GLOBALTICK_MICROSEC: return v_Global_sec * kSecondUs + v_Global_microsec;
    default: return 0;
  }
}

// ---- the vibration rhythm ------------------------------------------------------------------------
void lkoem71_VibTimer(u8 cause) {
  tra1_3trace(LK_PROCESS, "@@ lkoem71_VibTimer @@@");
  const bool was_on = mmi_vib_on_flag != 0;
  bool quiet = mmi_quiet_mode_onoff != 0;
  if (cause == LK_VIB_CAUSE_ALARM_WAKEUP && quiet) {
    quiet = false;  // an alarm's wake-up with no alarm shown rings as if not quiet
    tra1_3trace(LK_PROCESS, "@@ lkoem71_VibTimer  : v_IsWakeupAlarm : (%c )", 'Y');
  }
  if (quiet) {
    if (mmi_quiet_mode_vibmute != 0) {
      if (cause != LK_VIB_CAUSE_ALARM_WAKEUP) next_phase(kQuietPhase);
      else next_phase(was_on ? kOffAfterOn : kOnAfterOff);
    } else {
      next_phase(was_on ? (in_call() ? kOffAfterOnInCall : kOffAfterOn) : kOnAfterOff);
    }
    return;
  }
  if (gv_alert_type == 3 || gv_alert_type == 8) {
    if (mmi_vib_counter > 2) {
      ring_after_vibration();
      return;
    }
    next_phase(was_on ? kOffAfterOn : kOnAfterOff);
    return;
  }
  next_phase(was_on ? (in_call() ? kOffAfterOnInCall : kOffAfterOn) : kOnAfterOff);
}

// ---- the vibration test --------------------------------------------------------------------------
namespace {
void test_step(bool screen) {
  if (TestMode != 1) return;
  const t_TimerID id = lk_TimerId(TIMER_TEST);
  const t_Mailbox_id task = Rtk06_3DetermineTaskNumber(LK_PROCESS);
  if (VibMode == 1) {
    RtkStartTimer(id, task, lk2_MsToTicks(VibOnTimer), 0, 0);
    hmel6_16SetMultiPolyMelodyVibrator(1);
    VibMode = 0;
  } else if (VibMode == 0) {
    RtkStartTimer(id, task, lk2_MsToTicks(VibOffTimer), 0, 0);
    hmel6_16SetMultiPolyMelodyVibrator(0);
    VibMode = 1;
  } else {
    RtkStopTimer(id);
    hmel6_16SetMultiPolyMelodyVibrator(0);
    VibMode = 0;
    return;
  }
  // The test screen's "On" and "Off" texts are drawn by the test menu, not built yet.
  if (screen) tra1_3trace(LK_PROCESS, "vibration test: %s", VibMode == 0 ? "On" : "Off");
}
}  // namespace

void lkoem71_TestTimer() { test_step(true); }
void lkoem71_TestVibTimer() { test_step(false); }

void lk4_InitGlobalTimer() {
  v_Global_sec = v_Global_microsec = 0;
  gv_StopWatchState = 0;
  mmi_vib_counter = mmi_quiet_mode_vibmute = 0;
  mmi_melody = gv_CurrentRingtoneType = 0;
  gv_incomingMelody_Playing = 0;
  TestMode = 0;
  VibMode = 0;
  VibOnTimer = VibOffTimer = 0;
  p_din_Tim0Chan0Int = lk4_13TimerInterrupt;
}
