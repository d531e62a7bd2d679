// The look's own timers in the routing stage: a timer that no application's row claims is
// handled here by its expiry rule; a timer without a rule is consumed and never reaches a
// script.
#include <cstring>

#include "env/env.h"
#include "hwlayer/mel.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_globaltimer.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_indicator.h"
#include "trace/trace.h"
#include "lk_timer_numbers.h"

t_lk_CountDown gs_OrgTimer{}, gs_FmSleep{}, gs_MpAutoOff{};
u8 fTimeout = 0, fTimerOn = 0, fDspTimer = 0, DspTimer = 0;
u8 gv_FmRadioOn = 0, gv_MpPlaying = 0, gv_MpAutoOffMode = 0;
u8 gv_RingVolSlideup = 0, gv_RingVolTarget = 0, gv_VolumeUpKeyMark = 0;
u8 gv_DtmfSting = 0, gv_DtmfRestore = 0;
u8 gv_RegState = 0, gv_RegStart = 0, gv_RegStartTemp = 0;

namespace {

constexpr u8 LK_LOOK_TASK = 15;
constexpr u8 LK_HUNDREDTHS = 2;  // the global counter's 10-millisecond unit
constexpr u32 LK_COUNTDOWN_END = 99;
constexpr u32 LK_STEP_TICKS = 11;
constexpr u32 LK_ORG_IDLE_TICKS = 55;
constexpr u8 LK_REG_SEARCHING = 2;
constexpr u32 LK_FL_LIGHT_KEYLOCK_BLOCKED = FL_NO_REPLAY | FL_INCALL | FL_AT_CALL | 0x10000000 | 0x8000;
constexpr t_TimerID LK_LIGHT_OFF = (static_cast<t_TimerID>(LK_PROCESS) << 16) | CYC_MMI_KEYLOCK_TIMER_OP;
constexpr t_TimerID LK_LIGHT_DIM = (static_cast<t_TimerID>(LK_PROCESS) << 16) | CYC_MMI_DIM_TIMER_OP;

void rearm(u8 timer, u32 ticks, u32 precision = 0) {
  RtkStartTimer(lk_TimerId(timer), LK_LOOK_TASK, ticks, 0, precision);
}

// An indication the look sends itself: the bare header.
void to_self(t_OperationType op) {
  void* m = RtkGetMemory(sizeof(t_MsgHeader));
  Rtk05_2SendMsgToProcess(LK_PROCESS, LK_PROCESS, op, m);
}

// The shared count-down step: true when the count has ended (99 or less); otherwise, while
// the guarded thing runs, the elapsed hundredths are taken off and the timer re-armed.
bool count_down(t_lk_CountDown& c, bool running, u8 timer, bool rearm_here) {
  if (c.v_Remaining <= LK_COUNTDOWN_END) return true;
  if (running) {
    c.v_New = lk_GetGlobalTickCount(LK_HUNDREDTHS);
    if (c.v_New > c.v_Old) {
      const u32 elapsed = c.v_New - c.v_Old;
      c.v_Remaining = elapsed >= c.v_Remaining ? 0 : c.v_Remaining - elapsed;
    }
    c.v_Old = c.v_New;
    if (rearm_here) rearm(timer, LK_STEP_TICKS);
  }
  return false;
}

u8 org_timer() {
  if (count_down(gs_OrgTimer, fTimerOn == 1, TIMER_ORG, false)) {
    RtkStopTimer(lk_TimerId(TIMER_ORG));
    to_self(APPI_ORG_TIMER_TIMEOUT_IND);
    fTimeout = 1;
    fDspTimer = 0;
    fTimerOn = 0;
  } else if (fTimerOn != 1) {
    gs_OrgTimer.v_Old = lk_GetGlobalTickCount(LK_HUNDREDTHS);
  }
  if (fDspTimer == 1) {
    DspTimer = 1;
    rearm(TIMER_ORG, LK_STEP_TICKS);
  } else if (fTimerOn == 1 && fTimeout == 0) {
    rearm(TIMER_ORG, LK_ORG_IDLE_TICKS);
  }
  return 1;
}

u8 increasing_ring() {
  RtkStopTimer(lk_TimerId(TIMER_SLIDEUP_RINGTONE_TIMER));
  gv_VolumeUpKeyMark = 0;
  if (gv_RingVolSlideup < gv_RingVolTarget) {
    ++gv_RingVolSlideup;
    rearm(TIMER_SLIDEUP_RINGTONE_TIMER, 109, 2);
    tra1_3trace(LK_PROCESS, "[LOOK] ring level %u of %u", gv_RingVolSlideup, gv_RingVolTarget);
  }
  return 1;
}

bool call_editor_shown() {
  const u16 kind = gs_Editor.v_Editor;
  return (gs_look.v_flag & FL_INCALL) != 0 && s_me_save.v_State == MCC_EDIT_S &&
         (kind == ED_SS_INCALL || kind == ED_SCRATCHPAD_1 || kind == ED_CALL_PHONE_NUMBER);
}

u8 light_off() {
  gv_MainLcdLight = 0;
  if (gs_look.v_State == MMI_STATE_OPERATIONAL && (gs_look.v_flag & LK_FL_LIGHT_KEYLOCK_BLOCKED) == 0 &&
      gv_PhoneClosedFlag == 1 && gs_KeyLockInfo.v_KeyLockState == 0 && s_me_save.v_State != MCC_DISP_TIME_OUT_S) {
    lkoem61_SetKeyLock(1);
    lkoem31_LcdInvalidate(0, 282, 240, 38, 0, 0);
  }
  if (!call_editor_shown()) lk2_send_internal_event(LK_INTERNAL_PAUSE, 1);
  return 1;
}

u8 power_off_key(u8* restore) {
  if (gv_MpMessageWait != 0) {
    gv_MpMessageWait = 0;
    rearm(TIMER_POWER_OFF_KEY, 22, 1);
    return 2;
  }
  RtkStopTimer(lk_TimerId(TIMER_TITLE_SLIDING));
  lk1_RoutTakeOver(mcc_pap_switch_off_ind, restore);
  return 1;
}

u8 dtmf_string(u8* restore) {
  if ((gs_look.v_flag & FL_INCALL) == 0) {
    RtkStopTimer(lk_TimerId(TIMER_CALL_DTMF_STRING));
    lk2_12start_menu_edit_fsm(mcc_call_finish_send_dtmf, nullptr);
    return 1;
  }
  if (gv_SendDtmfInCall == 0 && gv_DtmfSting == 14) {
    RtkStopTimer(lk_TimerId(TIMER_CALL_DTMF_STRING));
    return 2;
  }
  lk2_12start_menu_edit_fsm(gs_look.p_CallDtmfStringTimerSequence, nullptr);
  if (gv_DtmfRestore == 0) {
    *restore = 0;
    gv_DtmfRestore = 1;
  }
  return 1;
}

u8 start_script(const t_mcc* script) {
  lk2_12start_menu_edit_fsm(script, nullptr);
  return 1;
}

}  // namespace

u8 lk1_RoutLookTimer(u8* restore) {
  const t_TimerID id = p_mes->v_TimerID;
  if (id == LK_LIGHT_DIM) {
    gv_MainLcdLight = 2;
    tra1_3trace(LK_PROCESS, "Main light dimming");
    return 1;
  }
  if (id == LK_LIGHT_OFF) return light_off();
  if (id == LK_TIMER_LCD_CAPTURE) {
    if (gv_GateEnabled == 1) {
      RtkStopTimer(id);
      Send_LCD();
    }
    return 2;
  }
  if ((id >> 16) != LK_PROCESS || (id & 0xFFFF) < 0x3600 || (id & 0xFFFF) >= 0x3600u + MAX_TIMER) return 1;
  switch (static_cast<u8>((id & 0xFFFF) - 0x3600)) {
    case TIMER_AOC: return start_script(gs_look.p_AOCTimerSequence);
    case TIMER_SWITCHOFF: return start_script(gs_look.p_SwitchOffTimerSequence);
    case TIMER_MINUTE: return start_script(gs_look.p_AOCHourTimerSequence);
    case TIMER_DISPLAY:
    case TIMER_USER_DELAY:
    case TIMER_DISPLAY_CURSOR:
    case TIMER_TGETKEY_TIMEOUT:
    case TIMER_USER_WAIT:
    case TIMER_MY_MENU_DISPLAY:
    case TIMER_MUSIC_STUDIO_DISPLAY:
    case TIMER_CHILD_DISPLAY:
    case TIMER_ALARM_RING_DURING_CALL:
    case TIMER_MUSIC_STUDIO_VOLUME: return 2;
    case TIMER_ORG: return org_timer();
    case TIMER_VIB_MEL_ONCE:
      if (mmi_vib_on_flag != 0) mmi_vib_on_flag = 0;
      else hmel1_21SendStopMessage(1, 3, "lk1_routtimers", __LINE__);
      return 1;
    case TIMER_VIB: lkoem71_VibTimer(0); return 1;
    case TIMER_TEST: lkoem71_TestTimer(); return 1;
    case TIMER_CALL_DTMF_STRING: return dtmf_string(restore);
    case TIMER_CALL_RETRY:
      if ((gs_look.v_flag & FL_INCALL) != 0) lk2_12start_menu_edit_fsm(gs_look.p_CallRetryTimerSequence, nullptr);
      else RtkStopTimer(id);
      tra1_3trace(LK_PROCESS, "MMI_CALL_RETRY_TIMER");
      *restore = 0;
      return 1;
    case TIMER_POWER_OFF_KEY: return power_off_key(restore);
    case TIMER_KEYLOCK: RtkStopTimer(id); return 1;
    case TIMER_SLIDEUP_RINGTONE_TIMER: return increasing_ring();
    case TIMER_LOW_BATTERY:
      if (gv_LowBattery != 0) {
        to_self(APPI_MMI_LOW_BATTERY_IND);
        rearm(TIMER_LOW_BATTERY, 32503, 326);
      } else {
        RtkStopTimer(id);
      }
      return 1;
    case TIMER_IDLE_SEARCHING:
      if (gv_RegState != LK_REG_SEARCHING) gv_RegStart = gv_RegStartTemp;
      lk2_12start_menu_edit_fsm(mcc_net_disp_plmn, nullptr);
      RtkStopTimer(id);
      return 2;
    case TIMER_EASY_LOADING: gv_EasyLoading = 0; return 1;
    case TIMER_INDICATOR_FLASH: lk_FlashIndicator(); return 1;
    case TIMER_INDICATOR_POSTPONE: lkwdg08_DisplayIndicator(true, true, 1, 0); return 1;
    case TIMER_MP_MUSIC_AUTO_OFF:
      if (count_down(gs_MpAutoOff, gv_MpPlaying != 0, TIMER_MP_MUSIC_AUTO_OFF, true)) {
        to_self(APPI_MMI_MUSIC_AUTO_OFF_IND);
        gv_MpAutoOffMode = 0;
      }
      return 1;
    case TIMER_FM_SLEEP:
      if (count_down(gs_FmSleep, gv_FmRadioOn != 0, TIMER_FM_SLEEP, true)) {
        to_self(APPI_MMI_FM_RADIO_SLEEP_IND);
        RtkStopTimer(id);
      }
      return 1;
    default: return 1;
  }
}

void lk1_InitRoutTimers() {
  gs_OrgTimer = gs_FmSleep = gs_MpAutoOff = {};
  fTimeout = fTimerOn = fDspTimer = DspTimer = 0;
  gv_FmRadioOn = gv_MpPlaying = gv_MpAutoOffMode = 0;
  gv_RingVolSlideup = gv_RingVolTarget = gv_VolumeUpKeyMark = 0;
  gv_DtmfSting = gv_DtmfRestore = 0;
  gv_RegState = gv_RegStart = gv_RegStartTemp = 0;
}
