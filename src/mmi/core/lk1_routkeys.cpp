// Keys, editor answers and the slide in the routing stage: the rules that run before any
// screen script sees them, because their first effects do not depend on the screen (the
// display light, the key lock, the emergency-message sequence, DTMF in a call).
//
// The parked screen (s_me_save) is the screen that was running when the message came; the
// scripts started here run in the stage's working context and are dropped with it unless a
// rule keeps the working context (*restore 0).
#include <cstring>

#include "apps_settings/settings.h"
#include "hwlayer/mel.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "trace/trace.h"
#include "lk_timer_numbers.h"

u8 gv_SOSMessages_key_count = 0;
u8 gv_SOSMessage_Onoff = 0;
u8 gv_IsSOSVibAlert = 0, gv_IsSOSVib_Chk = 0;
u8 gv_Call_IgnoreLongPressAftershort = 0, gv_EarKeyLongPressAtIdle = 0;
u8 gv_IsMsgToneAlert = 0;

namespace {

constexpr u8 LK_DTMF_TIMER_PRECISION = 11;
constexpr u32 LK_LONG_DTMF_TICKS = 1084;
constexpr u8 LK_LOOK_TASK = 15;
constexpr u32 LK_FL_NO_REPLAY_OR_KEYS = FL_NO_REPLAY | FL_KEYS_IGNORED;

const t_me& parked() { return s_me_save; }
u8 parked_state() { return s_me_save.v_State; }
bool in_call() { return (gs_look.v_flag & FL_INCALL) != 0; }
bool key_lock() { return gs_KeyLockInfo.v_KeyLockState != 0; }
bool slide_open() { return gv_PhoneClosedFlag == 0; }
bool idle_screen(u8 state) { return state == MCC_ZERO_S || state == MCC_IDLE_POPUP_S; }
bool volume_key(u8 key) { return key == HKBD_KEY_VOLUP || key == HKBD_KEY_VOLDOWN; }
bool call_editor(u16 kind) { return kind == ED_SS_INCALL || kind == ED_SCRATCHPAD_1 || kind == ED_CALL_PHONE_NUMBER; }

// The light with the stored times; on and not dimming; on with the set times (seconds).
void light_on() { lkoem51_BackLightOn(0, 0, 0, 1, 0); }
void light_on_no_dim() { lkoem51_BackLightOn(0, static_cast<s32>(gv_backlight / 1000), 0, 0, 0); }
void light_on_set_times() {
  lkoem51_BackLightOn(0, static_cast<s32>(gv_backlight / 1000), static_cast<s32>(gv_dimmingtime / 1000), 0, 0);
}

void start(const t_mcc* script) { lk2_12start_menu_edit_fsm(script, nullptr); }

// The key-lock popup takes over: the parked screen is stored as a context (kind 2) and the
// key reaches the scripts in an empty screen, which stays.
u8 keylock_popup(u8* restore) {
  gs_look.s_me = s_me_save;
  std::memset(&s_me_save, 0, sizeof s_me_save);
  gs_look.s_me.v_SaveContextCause = LK_SAVE_CONTEXT_CAUSE_KEYLOCK_POPUP;
  lk6_0StoreContext(2, 1);
  lk2_ResetM(1, &gs_look.s_me);
  *restore = 0;
  return 2;
}

// Rule 18: the key lock is on.
u8 key_under_lock(const t_mes& m, u8* restore) {
  const u8 ps = parked_state();
  const bool idle = idle_screen(ps) || ps == MCC_KEYLOCK_REPORT_S;
  if (volume_key(m.v_KeyInfo) && m.v_TypeOfPress == HKBD_SHORT_PRESS &&
      (idle || ps == MCC_DISP_MUSIC_STUDIO_S || ps == MCC_DISP_FM_MINI_PLAYER_S || ps == MCC_DISP_JAVA_BACKGROUND_S ||
       ps == MCC_DISPLAY_VOLUME_S)) {
    if (gv_SOSMessage_Onoff != 0) return 2;
    gs_look.v_UpdateIdleScreen = 0;
    return 1;
  }
  if (m.v_KeyInfo == HKBD_KEY_EAR) {
    if (idle) return 2;
    gs_KeyLockInfo.v_EarKeyNotInIdle = 1;
    return keylock_popup(restore);
  }
  if (idle || ps == MCC_BSRP_S) return 2;
  return keylock_popup(restore);
}

u8 key_info(const t_mes& m, u8* restore) {
  const u8 key = m.v_KeyInfo;
  const u8 ps = parked_state();
  gv_KeyInfo = key;
  gv_DigitValue = m.v_DigitValue;
  tra1_3trace(LK_PROCESS, "[LOOK] key %u press %u over %s", key, m.v_TypeOfPress, lk2_100TraceState(ps));
  // 5: the media-transfer connection holds the phone outside calls.
  if ((gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) == 0 && ps != MCC_DISP_ALARM_OUT_S && gv_mtp_connect_state == 1 &&
      gv_PlugInOutState == 1 && (gv_BlockMassAOC == 1 || gv_BlockMtp == 1 || gv_BlockMtpAOC == 1)) {
    light_on();
    return 1;
  }
  if ((gs_look.v_flag & LK_FL_NO_REPLAY_OR_KEYS) != 0) return 1;                             // 6
  if (key == HKBD_KEY_END) gv_DestroyCause = DESTROY_CAUSE_END_KEY;                           // 7
  if (gv_MainLcdLight == 0 && ps == MCC_DISP_ALARM_OUT_S && slide_open()) {                  // 8
    light_on();
    return 1;
  }
  if (gv_IsSOSVibAlert != 0 && !key_lock() && key == HKBD_KEY_END && gv_SOSMessage_wait_call_status == 0 &&  // 10
      IsJavaState() == 0 && gv_IsSOSVib_Chk != 0) {
    gv_IsSOSVib_Chk = 0;
    gv_IsSOSVibAlert = 0;
    RtkStopTimer(lk_TimerId(TIMER_SMS_VIB));
    RtkStopTimer(lk_TimerId(TIMER_SOS_ALERT_VIB));
    return 1;
  }
  if (gv_SOSMessage_wait_call_status != 0 && !in_call()) {                                   // 11
    if (slide_open() && key == HKBD_KEY_END) {
      gv_SOSMessages_key_count = 0;
      gv_SOSMessage_wait_call_status = 0;
      start(mcc_sms_sos_send_stop);
      lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
      light_on_set_times();
    } else {
      light_on();
    }
    return 1;
  }
  if (gv_SOSMessage_wait_call_status != 0 && !slide_open()) {                                // 13
    if (key != HKBD_KEY_EAR) light_on();
    return 1;
  }
  if (key_lock()) return key_under_lock(m, restore);                                           // 18
  // 19: a key that goes on ends a pending return to the key lock.
  gs_KeyLockInfo.v_ReturnToKeyLock = 0;
  gs_KeyLockInfo.v_KeylockAfterPopup = 0;
  if (gv_MainLcdLight == 0) {                                                                  // 20
    const bool wakes = (in_call() && (ps == MCC_DISPLAY_MENU_S || ps == MCC_CONFIRM_S)) ||
                       (key == HKBD_KEY_DIGIT && !idle_screen(ps) && ps != MCC_GETKEY_INCALL_S && ps != MCC_EDIT_S) ||
                       (key == HKBD_KEY_END && slide_open() && !(in_call() && ps == MCC_GETKEY_INCALL_S));
    if (wakes) {
      if (in_call() && (ps == MCC_DISPLAY_MENU_S || ps == MCC_CONFIRM_S)) light_on_no_dim();
      else light_on();
      if ((gs_look.v_flag & FL_KEY_WAKES_ONLY) == 0) return 1;
    }
  }
  start(mcc_ed_key_info_ind);                                                                  // 21
  if (m.v_TypeOfPress == HKBD_REPEAT_PRESS) light_on();
  if (key == HKBD_KEY_EAR) {                                                                   // 22
    if (m.v_TypeOfPress == HKBD_SHORT_PRESS) {
      gv_Call_IgnoreLongPressAftershort = 1;
      gv_EarKeyLongPressAtIdle = 0;
    } else if (m.v_TypeOfPress == HKBD_LONG_PRESS) {
      if (gv_EarKeyLongPressAtIdle != 0) gv_EarKeyLongPressAtIdle = 0;
      else if (ps == MCC_DISPLAY_MENU_S) gv_Call_IgnoreLongPressAftershort = 0;
    }
  }
  return 2;
}

u8 key_pressed(const u8* body) {
  const u8 key = body[0];
  const u8 ps = parked_state();
  gv_KeyInfo = key;
  gv_DigitValue = body[1];
  gs_look.v_UpdateIdleScreen = 0;
  if ((gs_look.v_flag & FL_NO_STK_ACTIVITY) == 0) start(mcc_ed_send_user_activity_ind_to_stk);
  if (key_lock() || ps == MCC_KEYLOCK_REPORT_S) return 1;
  const bool in_call_wait = in_call() && ps == MCC_GETKEY_INCALL_S;
  const bool call_screen = in_call() && (ps == MCC_GETKEY_INCALL_S || ps == MCC_DISPLAY_MENU_S || ps == MCC_CONFIRM_S ||
                                         (ps == MCC_EDIT_S && call_editor(gs_Editor.v_Editor)));
  if (key == LK_KEY_WAKE) {
    if (call_screen) light_on_no_dim();
    else light_on();
    return 1;
  }
  if (gv_MainLcdLight == 0) {
    if (key == HKBD_KEY_DIGIT && ps != MCC_GETKEY_INCALL_S && ps != MCC_EDIT_S) return 1;
    if (key == HKBD_KEY_END && !in_call_wait) return 1;
  }
  if ((gs_look.v_flag & FL_NO_REPLAY) == 0) {
    start(mcc_ed_key_pressed_ind);
    if (call_screen || (in_call() && ps == MCC_DISPLAY_VOLUME_S)) light_on_no_dim();
    else if (ps == MCC_EDIT_S) light_on_set_times();
    else if (key == HKBD_KEY_CAMERA) lkoem51_BackLightOn(0, 0, 0, 1, 1);
    else if (gs_look.v_State != MMI_STATE_WAP && ps != MCC_DISP_ALARM_OUT_S && gv_MainLcdLight != 0) light_on();
  }
  if (in_call() && (gs_look.v_flag & FL_KEYS_IGNORED) == 0) {
    if (parked().v_backUpActSg == SG_CALL && lk2_102IsCurrentState_EDIT_X_S(&parked(), 1) != 0) {
      start(mcc_call_start_dtmf);
      RtkStartTimer(lk_TimerId(TIMER_LONG_DTMF), LK_LOOK_TASK, LK_LONG_DTMF_TICKS, 0, LK_DTMF_TIMER_PRECISION);
    }
  }
  if (!volume_key(key) && lkoem11_IsSoundPlaying() != 0 && gv_IsMsgToneAlert == 1) start(mcc_sms_alert_stop);
  gv_IgnoreLongPressAftershort = 0;
  gv_Call_IgnoreLongPressAftershort = 0;
  gs_look.v_UpdateIdleScreen = 0;
  return 1;
}

u8 key_released() {
  const u8 ps = parked_state();
  start(mcc_ed_key_released_ind);
  if (in_call() && gv_KeyInfo == HKBD_KEY_DIGIT &&
      (gs_Editor.v_Editor == ED_SS_INCALL || gs_Editor.v_Editor == ED_SCRATCHPAD_1))
    hmel1_21SendStopMessage(1, 1, "lk1_routkeys", __LINE__);
  if (in_call() && (gs_look.v_flag & FL_KEYS_IGNORED) == 0 && RtkTimerExtractValue(lk_TimerId(TIMER_LONG_DTMF)) != 0) {
    if (ps != MCC_GETKEY_ACCEPT_REJECT_S) {
      start(mcc_call_stop_dtmf);
      RtkStopTimer(lk_TimerId(TIMER_LONG_DTMF));
    }
  }
  if (ps == MCC_EDIT_S && gs_Editor.v_Editor == ED_CALCULATOR) return 2;
  return 1;
}

u8 editor_echo(u8* restore) {
  if ((gs_look.v_flag & (FL_END_EDITOR_PENDING | FL_KEYS_IGNORED)) != 0) return 1;
  const u8 ps = parked_state();
  if (ps == MCC_EDIT_S || ps == MCC_DISPLAY_FOCUS_INPUTBOX_S || ps == MCC_DISPLAY_FOCUS_COMPOSERBOX_S) {
    start(mcc_ed_editor_echo_ind);
    if (!(in_call() && call_editor(gs_Editor.v_Editor))) light_on_set_times();
    return 2;
  }
  if (!gs_Editor.v_Started && lk6_IsStateStored(0, MCC_EDIT_S) == 0 && lk6_IsStateStored(1, MCC_EDIT_S) == 0 &&
      lk6_IsStateStored(0, MCC_DISPLAY_FOCUS_INPUTBOX_S) == 0 && lk6_IsStateStored(1, MCC_DISPLAY_FOCUS_INPUTBOX_S) == 0 &&
      lk6_IsStateStored(0, MCC_DISPLAY_FOCUS_COMPOSERBOX_S) == 0 &&
      lk6_IsStateStored(1, MCC_DISPLAY_FOCUS_COMPOSERBOX_S) == 0) {
    lk6_2ClearContext(0);
    lk6_2ClearContext(1);
    lk_stop_all_editor();
    *restore = 0;
  }
  return 1;
}

// The Java runtime's editor: its confirmation describes the editor now running.
void init_editor_cnf(const u8* m) {
  if (IsJavaState() == 0) return;
  gs_Editor.v_Started = true;
  lk_ReadEditorEcho(m);
}

// The applications' routing callbacks of a slide table, every one offered.
void offer_slide(const u8* groups, size_t count, const char* what, u8* result, u8* restore) {
  for (size_t i = 0; i < count; ++i) {
    const t_rout_func cb = rout_func_tab[groups[i]];
    if (cb == nullptr) continue;
    if (cb(p_mes, restore) == 1) {
      *result = 1;
      tra1_3trace(LK_PROCESS, "%s: MMI Consumed-SG(%d)", what, groups[i]);
    }
  }
}

u8 slide_open_ind(u8* restore) {
  u8 result = 2;
  tra1_3trace(LK_PROCESS, "[LOOK] MOBI_HECI_PHONE_OPEN_DETECTION_IND\n");
  lk5_4DeleteStoredMsg(MOBI_HECI_PHONE_OPEN_DETECTION_IND);
  const bool close_waits = lk5_6IsStoredMsg(MOBI_HECI_PHONE_CLOSE_DETECTION_IND) != 0 &&
                           lk5_8IsRestoredMsg(MOBI_HECI_PHONE_CLOSE_DETECTION_IND) == 0 &&
                           lk5_8IsRestoredMsg(MOBI_HECI_PHONE_OPEN_DETECTION_IND) == 0;
  if (close_waits &&
      lk5_7GetNbStoredMsg(MOBI_HECI_PHONE_CLOSE_DETECTION_IND) > lk5_7GetNbStoredMsg(MOBI_HECI_PHONE_OPEN_DETECTION_IND)) {
    lk5_0StoreMsg(p_mes);
    result = 1;
  } else if (gv_PhoneClosedFlag == 1) {
    gv_PhoneClosedFlag = 0;
  } else if (close_waits) {
    result = 1;
  }
  if (lk_PhoneOpenRoutBackLight(&s_me_save, &result) == 1) return result;
  offer_slide(ga_PhoneOpenRoutSGTable, sizeof ga_PhoneOpenRoutSGTable, "MOBI_HECI_PHONE_OPEN_DETECTION_IND", &result,
              restore);
  return result;
}

u8 slide_close_ind(u8* restore) {
  u8 result = 2;
  tra1_3trace(LK_PROCESS, "[LOOK] MOBI_HECI_PHONE_CLOSE_DETECTION_IND\n");
  gv_DestroyCause = DESTROY_CAUSE_PHONE_CLOSE;
  lk5_4DeleteStoredMsg(MOBI_HECI_PHONE_CLOSE_DETECTION_IND);
  if (gv_PlugInOutState == 1 && (gv_BlockMassAOC == 1 || gv_BlockMtp == 1 || gv_BlockMtpAOC == 1)) {
    light_on();
    lkoem61_SetKeyLock(0);
  }
  if (gv_PhoneClosedFlag == 0) gv_PhoneClosedFlag = 1;
  if (lk_IsContinueOperation() != 0) {
    lk_PhoneCloseRoutContinueOperation(&s_me_save, &result);
    return result;
  }
  if (lk_PhoneCloseRoutBackLight(&s_me_save, &result) == 1) return result;
  lk_PhoneCloseRoutTimerStop(&s_me_save, &result);
  offer_slide(ga_PhoneCloseRoutSGTable, sizeof ga_PhoneCloseRoutSGTable, "MOBI_HECI_PHONE_CLOSE_DETECTION_IND", &result,
              restore);
  return result;
}

const u8* body() { return static_cast<const u8*>(p_mes->v_Inparam) + 12; }

}  // namespace

bool lk1_RoutKeyEvent(u8* result, u8* restore) {
  switch (p_mes->v_OperationType) {
    case APPI_EDP_KEY_INFO_IND: *result = key_info(*p_mes, restore); return true;
    case APPI_EDP_KEY_PRESSED_IND: *result = key_pressed(body()); return true;
    case APPI_EDP_KEY_RELEASED_IND: *result = key_released(); return true;
    case APPI_EDP_EDITOR_ECHO_IND: *result = editor_echo(restore); return true;
    case APPI_EDP_INIT_EDITOR_CNF: init_editor_cnf(static_cast<const u8*>(p_mes->v_Inparam)); *result = 2; return true;
    case APPI_EDP_INIT_EDITOR_ERR: *result = 2; return true;
    case APPI_EDP_END_EDITOR_CNF:
      gs_look.v_flag &= ~FL_END_EDITOR_PENDING;
      if (idle_screen(parked_state())) gs_look.v_UpdateIdleScreen = 0;
      *result = 1;
      return true;
    case MOBI_HECI_PHONE_OPEN_DETECTION_IND: *result = slide_open_ind(restore); return true;
    case MOBI_HECI_PHONE_CLOSE_DETECTION_IND: *result = slide_close_ind(restore); return true;
    default: return false;
  }
}

void lk1_InitRoutKeys() {
  gv_SOSMessages_key_count = 0;
  gv_SOSMessage_Onoff = 0;
  gv_IsSOSVibAlert = gv_IsSOSVib_Chk = 0;
  gv_Call_IgnoreLongPressAftershort = gv_EarKeyLongPressAtIdle = 0;
  gv_IsMsgToneAlert = 0;
}
