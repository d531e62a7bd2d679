// The form instructions of the screen scripts: the form's key filters and return point, its
// display and the waiting state of its current item, the branches on the chosen item, and
// the "Save?" question before a changed form is left.
//
// Users: every edit and settings screen's script. Load: one display per screen, one
// waiting-state call per key or message while a form shows. The form itself (layout, moves,
// storage) is the menu library's (mmi_menus/lk_focus.h); this file only steers the script.
//
//   MCC_FOCUS_START -> MCC_MENU_CONFIG (the slot builds gs_DspFocus) -> MCC_DISPLAY_FOCUS
//   MCC_DISPLAY_FOCUS --make, origin values--> item state of the current item's kind
//   item state --move--> item state of the new current item (or the move script)
//              --select--> (pushed, v_FocusSelect) next instruction: MCC_FOCUS_SELECT rows
//              --user key--> (pushed when changed, v_FocusChange) next instruction
//   MCC_FOCUS_CHANGE --changed and a leaving key--> "Save?" --> MCC_FOCUS_CHANGE_S
//
// Item states of the kinds not in the image stay unbuilt; a text, image, user or scroll box
// waits in MCC_DISPLAY_FOCUS_USERBOX_S.
#include "apps_settings/arabic.h"
#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_focus_mcc.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_popup.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_menus/lk_focus.h"
#include "trace/trace.h"

namespace {
constexpr u8 kMaxFormSlot = 56;
constexpr u32 kQuestionKeys = 0x10102;  // OK, soft key 1 and END
constexpr u8 kConfirmPopup = 20, kConfirmPopupWizard = 22;
constexpr u16 kYesText = 89, kNoText = 45;

void next(t_me* me) { ++me->p_mcc; }
bool repeat() { return p_mes->v_TypeOfPress == HKBD_REPEAT_PRESS; }
void tone(u16 t) {
  if (!repeat()) lkoem11_BlackUIPlayKeyTone(static_cast<u8>(t), gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
}
void clear_dsptext() { lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT); }
bool in_filter(u16 key, u16 digit, u32 filter) {
  return lkoem61_IsKeyInFilter(static_cast<u8>(key), static_cast<u8>(digit), filter, 0,
                               p_mes->v_TypeOfPress == HKBD_LONG_PRESS) != 0;
}
u32 filter_of(u16 high, u16 low) { return (static_cast<u32>(high) << 16) | low; }

// Runs the item state of the current item's kind (MCC_EXIT for a form without one).
u8 enter_item_state(t_me* me) {
  const u8 state = lk_GetFocusNextMccState(&gs_DspFocus);
  me->v_State = state;
  return lkmcc1_RunMccProc(state, me);
}

// ---- keys of an item state ----------------------------------------------------------------------------
u8 move_key(t_me* me, u16 key) {
  u8 result = lk_MoveFocus(&gs_DspFocus, key);
  if (gs_DspFocus.p_MoveFocusFunc != nullptr) gs_DspFocus.p_MoveFocusFunc(&gs_DspFocus, key, &result);
  switch (result) {
    case LK_FOCUS_MOVE_CHANGED:
      tone(MEL_KEY_TONE);
      if (gs_DspFocus.p_MoveFocusMcc != nullptr) {
        gs_DspFocus.v_SaveContextCause = LK_SAVE_CTX_MOVE;
        const t_mcc* script = gs_DspFocus.p_MoveFocusMcc;
        lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
        lk2_ResetM(1, me);
        lk2_transfer_menu_edit_fsm(script, nullptr);
        return 1;
      }
      return enter_item_state(me);
    case LK_FOCUS_MOVE_TAP:
      tone(MEL_KEY_TONE);
      if (gs_DspFocus.s_TapMenuData.p_TapMcc != nullptr) {
        me->p_mcc = gs_DspFocus.s_TapMenuData.p_TapMcc;
        return 0;
      }
      return 1;
    case LK_FOCUS_MOVE_CONSUMED: return 1;
    default:
      tone(MEL_ERROR_BEEP);
      return 1;
  }
}

u8 select_key(t_me* me, u16 key) {
  const bool read_only = gs_DspFocus.p_FocusData != nullptr && gs_DspFocus.v_CurFocusIndex < gs_DspFocus.v_NbFocus &&
                         gs_DspFocus.p_FocusData[gs_DspFocus.v_CurFocusIndex].v_HideState == LK_FOCUS_HIDE_READONLY;
  if (gs_DspFocus.v_NbFocus == 0 || (read_only && key != HKBD_KEY_OK)) {
    tone(MEL_ERROR_BEEP);
    return 1;
  }
  if (gs_DspFocus.p_SelectFocusFunc != nullptr) gs_DspFocus.p_SelectFocusFunc(&gs_DspFocus, key);
  gs_DspFocus.v_FocusSelect = true;
  lk_AddMenuStack(me, LK_STACK_FOCUS, &gs_DspFocus);
  tone(MMI_KEYTONE_MENU_SELECT);
  clear_dsptext();
  next(me);
  return 0;
}

u8 user_key(t_me* me, u16 key) {
  const u8 r = gs_DspFocus.p_UserFocusFunc != nullptr ? gs_DspFocus.p_UserFocusFunc(&gs_DspFocus, key) : 0;
  if (r == 1) {
    lk_DisplayFocus(&gs_DspFocus);
    return 1;
  }
  if (r != 0) {
    tone(MEL_ERROR_BEEP);
    return 1;
  }
  gs_DspFocus.v_FocusSelect = false;
  if (lk_CheckFocus(&gs_DspFocus)) {
    gs_DspFocus.v_FocusChange = true;
    lk_AddMenuStack(me, LK_STACK_FOCUS, &gs_DspFocus);
  }
  tone(MEL_KEY_TONE);
  clear_dsptext();
  next(me);
  return 0;
}

u8 form_key(t_me* me) {
  const u16 key = p_mes->v_KeyInfo, digit = p_mes->v_DigitValue;
  const u32 move = gs_DspFocus.v_MoveKeyFilter;
  const bool volume = key == HKBD_KEY_VOLUP || key == HKBD_KEY_VOLDOWN;
  const bool by_filter = (move & (LK_KEYBIT_VOLUP | LK_KEYBIT_VOLDOWN)) != 0 || !volume;
  if (by_filter ? in_filter(key, digit, move) : true) return move_key(me, key);
  if (in_filter(key, digit, gs_DspFocus.v_SelectKeyFilter)) return select_key(me, key);
  if (in_filter(key, digit, gs_DspFocus.v_UserKeyFilter)) return user_key(me, key);
  tone(MEL_ERROR_BEEP);
  return 1;
}

u8 form_message(t_me* me) {
  if (p_mes->v_OperationType == APPI_MMI_CHANGE_UI_DIRECTION) {
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_WHEELTEXT);
    lk_DisplayFocus(&gs_DspFocus);
    return 1;
  }
  // The form gives way: it comes back whole when its context is restored. (The form's event
  // rows are not part of the image: every other message is foreign.)
  lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
  lk2_ResetM(1, me);
  return 2;
}
}  // namespace

// ---- instructions ---------------------------------------------------------------------------------------
u8 MCFN_MCC_FOCUS_START(t_me* me) {
  const t_mcc* in = me->p_mcc;
  gs_DspFocus.p_ReturnMcc = in;
  gs_DspFocus.v_SelectKeyFilter = filter_of(in->v_attrib2, in->v_attrib3);
  gs_DspFocus.v_MoveKeyFilter = filter_of(in->v_attrib4, in->v_attrib5);
  next(me);
  return 0;
}

u8 MCFN_MCC_SET_CURFOCUS(t_me* me) {
  lk_SetCurFocusIndex(&gs_DspFocus, me->p_mcc->v_attrib2);
  next(me);
  return 0;
}

u8 MCFN_MCC_DISPLAY_FOCUS(t_me* me) {
  const t_mcc* in = me->p_mcc;
  if (in->v_attrib1 > kMaxFormSlot) {
    din3_0GeneralDefense(1, LK_FATAL_MENU_SLOT, in->v_attrib1, 0);
    return 1;
  }
  gs_DspFocus.v_UserKeyFilter = filter_of(in->v_attrib3, in->v_attrib4);
  lk_MakeFocus(&gs_DspFocus);
  lk_MakeFocusOriginData(&gs_DspFocus);
  gs_DspFocus.v_FocusReturn = false;
  gs_DspFocus.v_SG = static_cast<u8>(in->v_attrib1 & 0xFF);
  gs_DspFocus.v_FocusID = in->v_attrib2;
  if (gs_DspFocus.p_PreFocusFunc != nullptr) gs_DspFocus.p_PreFocusFunc(&gs_DspFocus);
  // One form widget per context: registering a second would destroy the form just built.
  if (lk6_GetRestoreData(RESTORE_FOCUS, 0xFF) == nullptr) lk6_look_focus_register();
  me->v_CurrentSG = gs_DspFocus.v_SG;
  if (gs_DspFocus.v_SG < LK_NB_SLOTS) me->a_AppSg[gs_DspFocus.v_SG] = LK_APP_STATE_ACTIVE;
  return enter_item_state(me);
}

u8 MCFN_MCC_DISPLAY_FOCUS_S(t_me* me) { return enter_item_state(me); }

// The item state of a text, image, user or scroll box: the form drawn, keys and messages.
u8 MCFN_MCC_DISPLAY_FOCUS_USERBOX(t_me* me) {
  lk_DisplayFocus(&gs_DspFocus);
  me->v_State = MCC_DISPLAY_FOCUS_USERBOX_S;
  return 1;
}

u8 MCFN_MCC_DISPLAY_FOCUS_USERBOX_S(t_me* me) {
  if (p_mes->v_IsTimer) return 1;  // the form's timers are its event rows' (not in the image)
  if (p_mes->v_OperationType == APPI_EDP_KEY_INFO_IND) {
    if (p_mes->v_TypeOfPress == HKBD_LONG_PRESS) return 1;
    return form_key(me);
  }
  return form_message(me);
}

u8 MCFN_MCC_FOCUS_SELECT(t_me* me) {
  const t_mcc* in = me->p_mcc;
  if (gs_DspFocus.v_FocusSelect) {
    const t_mcc* target = nullptr;
    if (in->v_attrib2 == 0xFFFE) {
      if (gs_DspFocus.p_UserSelectOptFunc == nullptr) tra1_3trace(LK_PROCESS, "MCC_FOCUS_SELECT: no option callback");
      else target = gs_DspFocus.p_UserSelectOptFunc(&gs_DspFocus, gs_DspFocus.v_CurFocusIndex);
      if (target == nullptr) tra1_3trace(LK_PROCESS, "MCC_FOCUS_SELECT: no script");
    } else if (in->v_attrib2 == gs_DspFocus.v_CurFocusIndex || in->v_attrib2 == 0xFFFF) {
      target = in->p_link;
    }
    if (target != nullptr) {
      me->p_mcc = target;
      lkdbg_MccHistory(target);
      return 0;
    }
  }
  next(me);
  return 0;
}

u8 MCFN_MCC_FOCUS_CHANGE(t_me* me) {
  const t_mcc* in = me->p_mcc;
  if (!gs_DspFocus.v_FocusChange) {
    next(me);
    return 0;
  }
  const u32 filter = filter_of(in->v_attrib2, in->v_attrib3);
  if (in->v_attrib1 == 1 && in_filter(p_mes->v_KeyInfo, p_mes->v_DigitValue, filter)) {
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    gs_DspFocus.s_SaveEvent = *p_mes;
    const u8 type = gv_SetupWizardStep >= 1 && gv_SetupWizardStep <= 11 ? kConfirmPopupWizard : kConfirmPopup;
    Reg_Draw_Confirm(type, nullptr, lk_get_sofk(kYesText), 0, lk_get_sofk(kNoText), 0, lk_get_text(in->v_attrib5), 1);
    me->v_KeyFilter = filter | kQuestionKeys;
    me->v_State = MCC_FOCUS_CHANGE_S;
    return 1;
  }
  lk_ReduceMenuStack(me, 1);
  next(me);
  return 0;
}

u8 MCFN_MCC_FOCUS_CHANGE_S(t_me* me) {
  if (p_mes->v_IsTimer) return 1;
  if (p_mes->v_OperationType != APPI_EDP_KEY_INFO_IND) {
    // The answer is awaited: other messages are left to wait for the question's end.
    tra1_3trace(LK_PROCESS, "MCC_FOCUS_CHANGE_S: message %04x waits", p_mes->v_OperationType);
    return 1;
  }
  const u16 key = p_mes->v_KeyInfo;
  if (p_mes->v_TypeOfPress == HKBD_LONG_PRESS && key != HKBD_KEY_CANCEL) return 1;
  const t_mes& saved = gs_DspFocus.s_SaveEvent;
  const t_mcc* in = me->p_mcc;
  if (key == HKBD_KEY_OK || key == HKBD_KEY_SOFTKEY1) {
    tone(MEL_KEY_TONE);
    ed0_SetKeyInfo(saved.v_KeyInfo, saved.v_DigitValue, saved.v_TypeOfPress);
    if (in->p_link != nullptr) me->p_mcc = in->p_link;
    else next(me);
    return 0;
  }
  if (key == HKBD_KEY_CLEAR) {
    tone(MEL_KEY_TONE);
    static const t_mcc back_one = {MCC_RETURN_MENU, LK_RETMENU_NORMAL, 1, 0, 0, nullptr, 0};
    me->p_mcc = &back_one;
    return MCFN_MCC_RETURN_MENU(me);
  }
  if (in_filter(key, p_mes->v_DigitValue, me->v_KeyFilter)) {
    ed0_SetKeyInfo(saved.v_KeyInfo, saved.v_DigitValue, saved.v_TypeOfPress);
    tone(MEL_KEY_TONE);
    lk_ReduceMenuStack(me, 1);
    next(me);
    return 0;
  }
  tone(MEL_ERROR_BEEP);
  return 1;
}
