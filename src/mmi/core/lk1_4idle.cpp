// The idle-screen handler, the look's own idle scripts, the idle animation instruction and
// the root state machine's keys on the idle screen.
//
// lk1_4idle_screen runs at the end of a dispatch that leaves no script running with the
// idle screen to be redrawn. From the look state and flags it starts the base screen: the
// charging screen, the SIM application's code screens and status check, the call screen,
// the AT or data screen, a waiting class-0 message or toolkit screen, the offline question,
// or the idle screen itself (mcc_lk_idle_screen). Java, the browser's resume, device
// management, the mobile tracker and visual voice mail have no part of the image yet: the
// handler treats them as absent (Java never runs, no over-the-air state, no option of
// theirs is acted on).
#include <cstring>

#include "apps_general/pap.h"
#include "apps_settings/idle_settings.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_idle_core.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_indicator.h"
#include "trace/trace.h"

u8 gv_Vib_Test_Mode_Test = 0;
u8 gv_DisplayPowerOffCharging = 0;
u8 gv_full_charge_reached = 0;
u8 gv_wallpaperchange = 0;

namespace {
constexpr u32 FL_INT_RESUME = 0x2, FL_RESTART_WAP = 0x8000, FL_CLASS0_WAITING = 0x200000, FL_AUTOREDIAL = 0x10000000;
constexpr u32 FL2_SMS_OTA_SETTING = 0x1000, FL2_STK_DISPLAY_TEXT_WAIT = 0x4000, FL2_STK_GET_INPUT_WAIT = 0x8000,
              FL2_STK_NOTIFICATION_WAIT = 0x200000;
constexpr u32 LOCK_SOS = 0x1, LOCK_PHONE = 0x4, LOCK_PUK = 0x100, LOCK_NEW_PIN = 0x200, LOCK_CONFIRM_PIN = 0x400,
              LOCK_PIN1 = 0x10000;
constexpr t_TimerID LK_TIMER_POPUP_KEYLOCK = 0x363602;
constexpr t_TimerID LK_TIMER_ANIMATION_FRAME = 0x363606;

void start(const t_mcc* script) { lk2_12start_menu_edit_fsm(script, nullptr); }

// The key-lock return of a screen that comes back over the closed slide.
void key_lock_return() {
  if (gs_KeyLockInfo.v_ReturnToKeyLock != 0 && gv_PhoneClosedFlag == 1) {
    lkoem61_SetKeyLock(1);
    gs_KeyLockInfo.v_ReturnToKeyLock = 0;
  }
}

// State 1: the charger's power-on, else (once the greeting may start) the code screen whose
// lock bit is set or the SIM application's status check.
void state_init() {
  if ((gs_look.v_flag & FL_INCALL) != 0) {
    start(mcc_call_back_to_call);
    return;
  }
  if (lk_IsChargingPowerOn() != 0) {
    if (gv_DisplayPowerOffCharging == 0) return;
    start(gv_full_charge_reached != 0 ? mcc_lk_idle_charging_full
                                      : gv_InCharge == 1 ? mcc_lk_idle_charging : mcc_lk_idle_charging_err);
    return;
  }
  if (GreetingStartId != 1) return;
  static constexpr struct {
    u32 v_Bit;
    const t_mcc* p_Script;
  } a_locks[] = {
      {LOCK_SOS, mcc_call_sos},         {LOCK_PHONE, mcc_acc_phone_lock},
      {LOCK_PUK, mcc_acc_unblock_pin1}, {LOCK_NEW_PIN, mcc_acc_unblock_pin1_new},
      {LOCK_CONFIRM_PIN, mcc_acc_unblock_pin1_cnf}, {LOCK_PIN1, mcc_acc_enter_pin1},
  };
  for (const auto& row : a_locks) {
    if ((gs_look.v_LockFlag & row.v_Bit) != 0) {
      start(row.p_Script);
      return;
    }
  }
  start(mcc_acc_pin_status_check);
}

// The idle path of state 3 once the greeting has ended.
void idle_path() {
  if (gs_KeyLockInfo.v_KeyLockState == 0 && gs_KeyLockInfo.v_KeylockAfterPopup != 0) {
    gs_KeyLockInfo.v_KeylockAfterPopup = 0;
    if (gv_PhoneClosedFlag == 1) start(mcc_lk_popup_keypad_locked);
    RtkStartTimer(LK_TIMER_POPUP_KEYLOCK, Rtk06_3DetermineTaskNumber(LK_PROCESS), 11, 0, 1);
    return;
  }
  if (gs_RFOffMode.v_RFOnAskFlag == 1) {
    start(mcc_lk_confirm_offline_mode);
    gs_RFOffMode.v_RFOnAskFlag = 0;
    return;
  }
  start(mcc_lk_idle_screen);
}

void state_operational() {
  if ((gs_look.v_flag & FL_RESTART_WAP) == 0 && lk_IsHorizontalUI() != 0) lk_SetUIDirection(&gs_UIDirection, LK_UI_PORTRAIT);
  const u32 flag = gs_look.v_flag;
  if ((flag & FL_AUTOTEST_DISPLAY) != 0) {
    start(mcc_lk_idle_screen_mat);
  } else if ((flag & FL_INT_RESUME) != 0) {
    start(mcc_int_back_to_call);
  } else if ((flag & FL_AT_CALL) != 0) {
    start(mcc_at_back_to_at_screen);
  } else if ((flag & FL_AUTOREDIAL) != 0) {
    start(mcc_call_display_autoredial_mode);
  } else if ((flag & FL_INCALL) != 0) {
    start(mcc_call_back_to_call);
  } else if ((gs_look.v_LockFlag & LOCK_PUK) != 0) {
    start(mcc_sec_unblock_pin1);
  } else if ((gs_look.v_LockFlag & LOCK_NEW_PIN) != 0) {
    start(mcc_sec_unblock_pin1_new);
  } else if ((gs_look.v_LockFlag & LOCK_CONFIRM_PIN) != 0) {
    start(mcc_sec_unblock_pin1_cnf);
  } else if ((flag & FL_RESTART_WAP) != 0) {
    tra1_3trace(LK_PROCESS, "idle:FL_RESTART_WAP");
  } else if ((flag & FL_CLASS0_WAITING) != 0) {
    key_lock_return();
    if (gs_look.s_me.v_State == MCC_ZERO_S) start(mcc_lk_sms_class_0_screen);
  } else if (GreetingEndId == 3) {
    const u32 flag2 = gs_look.v_flag2;
    if ((flag2 & FL2_SMS_OTA_SETTING) != 0) {
      key_lock_return();
      start(mcc_lk_sms_ota_setting_screen);
    } else if ((flag2 & FL2_STK_DISPLAY_TEXT_WAIT) != 0) {
      tra1_3trace(LK_PROCESS, "gs_look.v_flag2 & FL_STK_DISPLAY_TEXT_WAIT_STATE");
      start(mcc_st_display_text_ind_wait_state2);
    } else if ((flag2 & FL2_STK_GET_INPUT_WAIT) != 0) {
      tra1_3trace(LK_PROCESS, "gs_look.v_flag2 & FL_STK_GET_INPUT_WAIT_STATE");
      start(mcc_st_get_input_ind_wait_state2);
    } else if ((flag2 & FL2_STK_NOTIFICATION_WAIT) != 0) {
      tra1_3trace(LK_PROCESS, "gs_look.v_flag2 & FL_STK_NOTIFICATION_WAIT_STATE");
      start(mcc_st_notification_ind_wait_state2);
    } else {
      idle_path();
    }
  }
}

void state_failure() {
  if ((gs_look.v_flag & FL_AUTOTEST_DISPLAY) != 0) {
    start(mcc_lk_idle_screen_mat);
  } else if ((gs_look.v_flag & FL_INCALL) != 0) {
    start(mcc_call_back_to_call);
  } else if (GreetingStartId == 1) {
    start(mcc_acc_state_failure);
  }
}

void state_wap() {
  if ((gs_look.v_flag & FL_RESTART_WAP) != 0) {
    tra1_3trace(LK_PROCESS, "lk1_4 MMI_STATE_WAP : gs_look.v_flag equals with FL_RESTART_WAP");
  } else if ((gs_look.v_flag & FL_AT_CALL) != 0) {
    start(mcc_at_back_to_at_screen);
  }
}
}  // namespace

void lk1_4idle_screen() {
  gv_Vib_Test_Mode_Test = 0;
  switch (gs_look.v_State) {
    case MMI_STATE_INIT: state_init(); break;
    case MMI_STATE_WAIT:
      if ((gs_look.v_flag & FL_INCALL) != 0) start(mcc_call_back_to_call);
      break;
    case MMI_STATE_OPERATIONAL: state_operational(); break;
    case MMI_STATE_FAILURE: state_failure(); break;
    case MMI_STATE_WAP: state_wap(); break;
    default: break;
  }
}

// ---- the look's own idle scripts ----------------------------------------------------------------
// Operands: {opcode, slot, selector, a3, a4, link, a5}.
const t_mcc mcc_lk_idle_popup_wait[] = {
    {MCC_IDLE_POPUP, 0, 0, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The idle screen: the idle animation draws the whole composition; with the idle popups
// shown the script waits in the popup band, else it ends and the root state machine takes
// the keys.
const t_mcc mcc_lk_idle_screen[] = {
    {MCC_TASK, SG_LOOK, LK_TASK_IDLE_INDICATORS, 0, 0, nullptr, 0},
    {MCC_ANIMATION, 1, 1, 0, 0, nullptr, 0},
    {MCC_IF, SG_LOOK, LK_IF_IDLE_POPUP_SHOWN, 0, 0, mcc_lk_idle_popup_wait, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Screens whose drawing joins later, in their least form.
const t_mcc mcc_lk_idle_screen_mat[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_idle_charging[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_idle_charging_full[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_idle_charging_err[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_sms_class_0_screen[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_sms_ota_setting_screen[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_confirm_offline_mode[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_main_menu[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_sms_cb_new_consult[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
// The scripts the idle popups open (their applications' screens join later).
const t_mcc mcc_lk_dir_mcl_consult[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_sms_voice_mail_waiting[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_messages_new_consult[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_email_new_consult[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_lk_email_vvm_new_consult[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

// ---- the look slot's conditions and actions -----------------------------------------------------------
u8 lk_IdleCondition(void*, const t_mcc* instruction) {
  switch (instruction->v_attrib2) {
    case LK_IF_IDLE_POPUP_SHOWN: return gs_IdlePopup.v_DisplayFlag != 0 ? 1 : 0;
    default: return 0;
  }
}

void lk_IdleTask(const t_mcc* instruction) {
  switch (instruction->v_attrib2) {
    case LK_TASK_IDLE_INDICATORS: lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 1); break;
    default: break;
  }
}

// ---- the idle animation instruction -------------------------------------------------------------------
u8 MCFN_MCC_ANIMATION(t_me* me) {
  const u8 operation = u8(me->p_mcc->v_attrib1);
  const u16 animation = me->p_mcc->v_attrib2;
  if (operation == 3 || operation > 4) {
    if (AnimationTimerId == animation) {
      AnimationTimerV = 0;
      AnimationTimerId = 0;
      RtkStopTimer(LK_TIMER_ANIMATION_FRAME);
    }
    me->p_mcc = me->p_mcc + 1;
    return 0;
  }
  bool redraw = true;
  if (operation != 2 && AnimationTimerId == animation) {
    redraw = animation != 1 || p_mes->v_OperationType == APPI_MMI_CHANGE_UI_DIRECTION;
    if (gv_wallpaperchange == 1) redraw = true;
  } else {
    AnimationTimerV = 0;
  }
  RtkStopTimer(LK_TIMER_ANIMATION_FRAME);
  AnimationTimerId = animation;
  if (animation == 1) {
    gs_look.v_flag &= ~FL_SWITCH_ON;
    // The idle screen is composed whole at every redraw; the wallpaper frame only when it
    // changed.
    lk_IdleCompose(redraw || AnimationTimerV == 0);
  }
  gv_wallpaperchange = 0;
  me->p_mcc = me->p_mcc + 1;
  return 0;
}

// ---- keys on the idle screen --------------------------------------------------------------------------
namespace {
constexpr u8 LK_TONE_KEY = 0x4C, LK_TONE_REFUSED = 0x6C, LK_TONE_DIGIT = 0x71;
constexpr char a_lk_DigitChars[] = " 1234567890*#pw+?";
}  // namespace

void lk1_IdleKey() {
  const u8 key = p_mes->v_KeyInfo, press = p_mes->v_TypeOfPress, digit = p_mes->v_DigitValue;
  const t_mcc* script = nullptr;
  u8 tone = LK_TONE_KEY;
  char string[2] = {};
  switch (key) {
    case HKBD_KEY_DIGIT:
      if (press != HKBD_SHORT_PRESS) return;
      if (digit < sizeof a_lk_DigitChars - 1) string[0] = a_lk_DigitChars[digit];
      script = mcc_ed_dial_prep;
      tone = u8(LK_TONE_DIGIT + digit);
      break;
    case HKBD_KEY_SOFTKEY1: script = mcc_lk_main_menu; break;
    case HKBD_KEY_SOFTKEY2:
      if (press == HKBD_LONG_PRESS) return;
      if (gs_IdlePopup.v_DisplayFlag != 0) break;
      script = (gs_look.v_flag & LK_FLAG_CB_ACTIVE) != 0 ? mcc_lk_sms_cb_new_consult : mcc_pb_before_contact_list;
      break;
    case HKBD_KEY_OK: script = mcc_lk_main_menu; break;
    default: break;
  }
  if (script == nullptr) {
    lkoem11_BlackUIPlayKeyTone(LK_TONE_REFUSED, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
    tra1_3trace(LK_PROCESS, "idle key %u refused", key);
    return;
  }
  lkoem11_BlackUIPlayKeyTone(tone, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
  tra1_3trace(LK_PROCESS, "idle key %u starts its script", key);
  lk2_12start_menu_edit_fsm(script, string);
}
