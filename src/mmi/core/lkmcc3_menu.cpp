// The menu instructions of the screen scripts: the key filters and return point of the next
// menu, its display and waiting state (keys, its timers, its own events, foreign messages),
// the branches on the chosen entry, the way back up the menu stack, the stack's reduction
// and check questions, soft keys and title, and the shortcut bar's waiting state.
//
// Users: every list screen's script. Load: one display per screen, one waiting-state call
// per key or message while a menu shows. The menu itself (layouts, moves, the stack's
// entries) is the menu library's (mmi_menus/lk_menu.h); this file only steers the script.
//
//   MCC_MENU_START -> ... -> MCC_DISPLAY_MENU --(draws, waits)--> MCC_DISPLAY_MENU_S
//   MCC_DISPLAY_MENU_S --select--> (pushed, v_MenuSelect 1) next instruction: MENU_SELECT rows
//                      --back-->   MCC_RETURN_MENU: the entry's start script rebuilds it
//                      --foreign indication--> context stored (kind 2), script reset, 2
#include <cstring>

#include "apps_settings/arabic.h"
#include "apps_settings/settings.h"
#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_menus/lk_menu.h"
#include "trace/trace.h"

t_MyMenu gs_MyMenu = {false, 0, 0, {LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY, LK_MY_MENU_EMPTY,
                                    LK_MY_MENU_EMPTY}};
t_Softkey gs_Softkey = {};

namespace {


constexpr u16 LK_MENU_REPLAY = 2048;
constexpr u32 LK_FLAG_STK_NO_RESP_NEXT = 0x80000;
constexpr u32 LK_FILTER_NO_TONE = 0x80000000u, LK_FILTER_LR_TONE = 0x40000000u;
// The camera handler's confirm of an on-screen-display update: a menu over the viewfinder
// ignores it.
constexpr t_OperationType MOBI_HCAM_OSD_UPDATE_CNF = 0x5939;

void next(t_me* me) { ++me->p_mcc; }
bool repeat() { return p_mes->v_TypeOfPress == HKBD_REPEAT_PRESS; }
// Every tone goes with the key and press of the key that caused it; a repeat plays none.
void tone(u8 t) {
  if (!repeat()) lkoem11_BlackUIPlayKeyTone(t, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress);
}
u8 menu_type() { return static_cast<u8>(gs_DspMenu.v_MenuType & LK_MENUTYPE_MASK); }
void clear_dsptext() { lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT); }

// Goes on at a row's script after its user operation: at once when the operation answered
// 0, restarted by transfer otherwise. A row without a script changes nothing.
void go_on_at_row_script(t_me* me, const t_mcc* row, u8 result) {
  if (row->p_link == nullptr) return;
  lkdbg_MccHistory(row->p_link);
  if (result == 0) {
    me->p_mcc = row->p_link;
  } else {
    lk2_transfer_menu_edit_fsm(row->p_link, nullptr);
  }
}

// Runs the row's user operation and goes on at its script; the operation's answer is
// returned.
u8 lk_RunEventRow(t_me* me, const t_mcc* row) {
  const u8 result = lk6_RunUserOperation(static_cast<u8>(row->v_attrib4 & 0xFF), p_mes);
  go_on_at_row_script(me, row, result);
  return result;
}

// The MCC_MENU_EVENT rows before the display instruction, newest first; a row with
// v_attrib5 1 links to a shared list read forwards up to its MCC_RETURN. The first row the
// predicate takes is answered; null when none.
template <typename Pred>
const t_mcc* lk_FindMenuEvent(const t_mcc* display, Pred takes) {
  for (const t_mcc* row = display - 1; row->v_ctrl_code == MCC_MENU_EVENT; --row) {
    if (row->v_attrib5 == 1) {
      if (row->p_link == nullptr) continue;
      for (const t_mcc* shared = row->p_link; shared->v_ctrl_code != MCC_RETURN; ++shared)
        if (shared->v_ctrl_code == MCC_MENU_EVENT && takes(*shared)) return shared;
      continue;
    }
    if (takes(*row)) return row;
  }
  return nullptr;
}

void lk_RedrawAfterMove() {
  lk_DisplayMenu(&gs_DspMenu);
  lk_MoveMenuTest(&gs_DspMenu);
}

// Leaves the menu for a script S: the context is kept (kind 2) with the cause, the running
// script ends and S starts at once.
void lk_LeaveFor(t_me* me, const t_mcc* script, u8 cause) {
  gs_DspMenu.v_SaveContextCause = cause;
  lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
  lk2_ResetM(1, me);
  lk2_transfer_menu_edit_fsm(script, nullptr);
}

// The tone of a move on this menu; 0xFF: none (the move filter is quiet).
u8 lk_MoveToneOf() {
  if ((gs_DspMenu.v_MoveKeyFilter & LK_FILTER_NO_TONE) != 0) return 0xFF;
  const u8 t = menu_type();
  return t == LK_MENUTYPE_MAINMENU ? MMI_KEYTONE_MENU_MOVE
         : t == LK_MENUTYPE_CHILD  ? MMI_KEYTONE_MENU_OPEN_CLOSE
                                   : MMI_KEYTONE_MENU_UP_DOWN;
}
void lk_PlayMoveTone(u8 t) {
  if (t != 0xFF) tone(t);
}

// A selection: the menu is pushed and the script goes on after MCC_DISPLAY_MENU.
u8 lk_Selected(t_me* me, u16 key, bool push, u8 select_tone) {
  if (gs_DspMenu.p_SelectMenuFunc != nullptr) gs_DspMenu.p_SelectMenuFunc(&gs_DspMenu, key);
  gs_DspMenu.v_MenuSelect = true;
  if (push) lk_AddMenuStack(me, LK_STACK_MENU, &gs_DspMenu);
  tone(select_tone);
  next(me);
  clear_dsptext();
  return 0;
}

// The script of the focused item's row (its child menu), or null.
const t_mcc* lk_FocusedItemScript() {
  if (menu_type() != LK_MENUTYPE_NORMAL_1LINE || (gs_DspMenu.v_MenuType & LK_MENUMODE_LONGMENU) != 0) return nullptr;
  const t_Menu1LineData* items = gs_DspMenu.s_MenuData.s_Normal1Line.p_MenuData;
  if (items == nullptr || gs_DspMenu.v_CurMenuIndex >= gs_DspMenu.v_NbMenuList) return nullptr;
  return items[gs_DspMenu.v_CurMenuIndex].s_Child.p_ChildMenuMcc;
}

// ---- keys of the waiting state --------------------------------------------------------------------
u8 lk_MoveKey(t_me* me, u16 key, u16 digit) {
  gs_DspMenu.v_DisplayFlag = true;
  u8 result = lk_MoveMenu(&gs_DspMenu, key, digit);
  if (gs_DspMenu.p_MoveMenuFunc != nullptr) gs_DspMenu.p_MoveMenuFunc(&gs_DspMenu, key, &result);
  switch (result) {
    case LK_MOVE_CHANGED: {
      // The tone is the moved menu's, taken before the menu may give way.
      const u8 t = lk_MoveToneOf();
      if (gs_DspMenu.p_MoveMenuMcc != nullptr) {
        lk_LeaveFor(me, gs_DspMenu.p_MoveMenuMcc, LK_SAVE_CTX_MOVE);
      } else {
        lk_RedrawAfterMove();
      }
      lk_PlayMoveTone(t);
      return 1;
    }
    case LK_MOVE_BACK: {
      const bool quiet = (gs_DspMenu.v_MoveKeyFilter & LK_FILTER_NO_TONE) != 0 || gs_DspMenu.v_MuteKeyFilter != 0;
      if (!quiet) tone(MMI_KEYTONE_MENU_LEFT_RIGHT);
      if (gs_DspMenu.p_ReturnMcc == nullptr) return 1;
      me->p_mcc = gs_DspMenu.p_ReturnMcc;
      return 0;
    }
    case LK_MOVE_NEXT_POPUP: {
      if (gs_DspMenu.p_SelectMenuFunc != nullptr) gs_DspMenu.p_SelectMenuFunc(&gs_DspMenu, key);
      // The menu's picture stays behind the popup that follows.
      const Position_t whole{0, 0, static_cast<s16>(LK_SCREEN_WIDTH), static_cast<s16>(LK_SCREEN_HEIGHT)};
      dsc0_CopyScreen((gs_look.v_flag & FL_INCALL) != 0 ? 243 : 3, &whole, 0, &whole, 0);
      lk_AddMenuStack(me, LK_STACK_MENU, &gs_DspMenu);
      const t_mcc* script = lk_FocusedItemScript();
      if (script != nullptr) {
        me->p_mcc = script;
        tone(MEL_KEY_TONE);
      }
      return 0;
    }
    case LK_MOVE_LEAVE_POPUP:
    case LK_MOVE_CLOSE_CHILD: {
      tone(result == LK_MOVE_LEAVE_POPUP ? MEL_KEY_TONE : MMI_KEYTONE_MENU_OPEN_CLOSE);
      static const t_mcc back_one = {MCC_RETURN_MENU, LK_RETMENU_NORMAL, 1, 0, 0, nullptr, 0};
      me->p_mcc = &back_one;
      return MCFN_MCC_RETURN_MENU(me);
    }
    case LK_MOVE_CONSUMED: return 1;
    case LK_MOVE_OPEN_CHILD:
    case LK_MOVE_CHILD_MOVE: {
      if (result == LK_MOVE_CHILD_MOVE && gs_DspMenu.p_MoveMenuMcc != nullptr) {
        tone(MEL_KEY_TONE);
        lk_LeaveFor(me, gs_DspMenu.p_MoveMenuMcc, LK_SAVE_CTX_MOVE);
        return 1;
      }
      lk_DisplayMenu(&gs_DspMenu);
      lk_AddMenuStack(me, LK_STACK_MENU, &gs_DspMenu);
      const t_mcc* child = lk_FocusedItemScript();
      if (child != nullptr) {
        tone(MMI_KEYTONE_MENU_OPEN_CLOSE);
        lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_MENU);
        me->p_mcc = child;
      }
      return 0;
    }
    default:
      tone(MEL_ERROR_BEEP);
      return 1;
  }
}

// A digit, star or hash for which the menu has no item: the block's MCC_USER_KEY rows,
// newest first, back to MCC_MENU_START.
u8 lk_UserKeyRow(t_me* me, u16 key, u16 digit) {
  const u8 wanted = static_cast<u8>(digit == 10 ? 0 : digit);
  for (const t_mcc* row = me->p_mcc - 1; row->v_ctrl_code != MCC_MENU_START; --row) {
    if (row->v_ctrl_code != MCC_USER_KEY || row->v_attrib2 != key) continue;
    if (key == HKBD_KEY_DIGIT && (row->v_attrib3 & 0x7F) != wanted) continue;
    const u8 result = lk6_RunUserOperation(row->v_attrib1, p_mes);
    if ((row->v_attrib3 & 0x80) == 0) tone(MEL_KEY_TONE);
    go_on_at_row_script(me, row, result);
    return result;
  }
  tone(MEL_ERROR_BEEP);
  return 1;
}

u8 lk_SelectKey(t_me* me, u16 key, u16 digit) {
  if (key == HKBD_KEY_DIGIT || key == HKBD_KEY_STAR || key == HKBD_KEY_HASH) {
    const u16 before = gs_DspMenu.v_CurMenuIndex;
    gs_DspMenu.v_DisplayFlag = true;
    if (lk_MoveMenu(&gs_DspMenu, key, digit) != LK_MOVE_CHANGED) return lk_UserKeyRow(me, key, digit);
    if (gs_DspMenu.v_CurMenuIndex != before) {
      lk_RedrawAfterMove();
      gs_DspMenu.v_ChildDisplay = LK_CHILD_DISP_NONE;
    }
  }
  const bool user_key = lkoem61_IsKeyInFilter(static_cast<u8>(key), static_cast<u8>(digit), gs_DspMenu.v_UserKeyFilter, 0,
                                              p_mes->v_TypeOfPress == HKBD_LONG_PRESS) != 0;
  if (gs_DspMenu.v_NbMenuList != 0 && lk_GetMenuHideState(&gs_DspMenu, gs_DspMenu.v_CurMenuIndex) == 1) {
    // A greyed entry is chosen only by a user key.
    if (!user_key) {
      tone(MEL_ERROR_BEEP);
      return 1;
    }
    return lk_Selected(me, key, true, MEL_KEY_TONE);
  }
  const bool quiet = (gs_DspMenu.v_SelectKeyFilter & LK_FILTER_NO_TONE) != 0;
  switch (menu_type()) {
    case LK_MENUTYPE_POPUP_1:
    case LK_MENUTYPE_OSD_POPUP_1: return lk_Selected(me, key, false, MEL_KEY_TONE);
    case LK_MENUTYPE_POPUP_2:
    case LK_MENUTYPE_OSD_POPUP_2:
    case LK_MENUTYPE_ALIGN_POPUP:
      if (menu_type() != LK_MENUTYPE_ALIGN_POPUP) lk_ReduceMenuStack(me, 1);
      return lk_Selected(me, key, false, MEL_KEY_TONE);
    case LK_MENUTYPE_POPUP_AUTOFILL: return lk_Selected(me, key, false, MEL_KEY_TONE);
    default: break;
  }
  if (gs_DspMenu.v_NbMenuList == 0 && !user_key) {
    tone(MEL_ERROR_BEEP);
    return 1;
  }
  const bool silent = quiet || (key == HKBD_KEY_SEND && gs_DspMenu.v_MenuID == 90 && menu_type() != LK_MENUTYPE_CHILD);
  if (silent) {
    if (gs_DspMenu.p_SelectMenuFunc != nullptr) gs_DspMenu.p_SelectMenuFunc(&gs_DspMenu, key);
    gs_DspMenu.v_MenuSelect = true;
    lk_AddMenuStack(me, LK_STACK_MENU, &gs_DspMenu);
    next(me);
    clear_dsptext();
    return 0;
  }
  return lk_Selected(me, key, true, MMI_KEYTONE_MENU_SELECT);
}

u8 lk_UserKey(t_me* me, u16 key) {
  if (key == HKBD_KEY_RIGHT && menu_type() == LK_MENUTYPE_CHILD && (gs_look.v_flag & FL_INCALL) != 0) {
    tone(MEL_ERROR_BEEP);
    return 1;
  }
  const u8 r = gs_DspMenu.p_UserMenuFunc != nullptr ? gs_DspMenu.p_UserMenuFunc(&gs_DspMenu, key) : 0;
  const bool quiet = (gs_DspMenu.v_UserKeyFilter & LK_FILTER_NO_TONE) != 0;
  if (r == 0) {
    gs_DspMenu.v_MenuSelect = false;
    if (!quiet) tone((gs_DspMenu.v_UserKeyFilter & LK_FILTER_LR_TONE) != 0 ? MMI_KEYTONE_MENU_LEFT_RIGHT : MEL_KEY_TONE);
    next(me);
    clear_dsptext();
    return 0;
  }
  if (r == 1) {
    clear_dsptext();
    if (!quiet) tone(MEL_KEY_TONE);
    lk_DisplayMenu(&gs_DspMenu);
    return 1;
  }
  tone(MEL_ERROR_BEEP);
  return 1;
}

u8 lk_MenuKey(t_me* me) {
  const u16 key = p_mes->v_KeyInfo, digit = p_mes->v_DigitValue;
  const u8 press = p_mes->v_TypeOfPress;
  const bool long_press = press == HKBD_LONG_PRESS;
  if (long_press && key != HKBD_KEY_CANCEL && key != HKBD_KEY_SEND && key != HKBD_KEY_EAR) return 1;

  // Check marks first.
  u8 check = lk_ChangeCheckMenu(&gs_DspMenu, key);
  if (check == 1) {
    if (gs_DspMenu.p_CheckMenuFunc != nullptr) gs_DspMenu.p_CheckMenuFunc(&gs_DspMenu);
    tone(MEL_KEY_TONE);
    lk_DisplayMenu(&gs_DspMenu);
    if (gs_DspMenu.p_CheckMenuMcc != nullptr) lk_LeaveFor(me, gs_DspMenu.p_CheckMenuMcc, LK_SAVE_CTX_CHECK);
    return 1;
  }
  check = lk_ChangeCheckMenu(&gs_DspMenu, key);
  if (check == 64) {
    if (gs_DspMenu.p_CheckMenuFunc != nullptr) gs_DspMenu.p_CheckMenuFunc(&gs_DspMenu);
    tone(MEL_ERROR_BEEP);
    if (gs_DspMenu.p_CheckMenuMcc != nullptr) lk_LeaveFor(me, gs_DspMenu.p_CheckMenuMcc, LK_SAVE_CTX_CHECK);
    return 1;
  }

  const u32 move = gs_DspMenu.v_MoveKeyFilter;
  const bool volume = key == HKBD_KEY_VOLUP || key == HKBD_KEY_VOLDOWN;
  if (volume && (move & (LK_KEYBIT_VOLUP | LK_KEYBIT_VOLDOWN)) == 0) {
    gs_DspMenu.v_DisplayFlag = true;
    u8 result = lk_MoveMenu(&gs_DspMenu, key, digit);
    if (gs_DspMenu.p_MoveMenuFunc != nullptr) gs_DspMenu.p_MoveMenuFunc(&gs_DspMenu, key, &result);
    if (result != LK_MOVE_CHANGED) {
      tone(MEL_ERROR_BEEP);
      return 1;
    }
    lk_PlayMoveTone(lk_MoveToneOf());
    if (gs_DspMenu.p_MoveMenuMcc != nullptr) {
      lk_LeaveFor(me, gs_DspMenu.p_MoveMenuMcc, LK_SAVE_CTX_MOVE);
    } else {
      lk_RedrawAfterMove();
    }
    return 1;
  }
  if (lkoem61_IsKeyInFilter(static_cast<u8>(key), static_cast<u8>(digit), move, 0, long_press) != 0)
    return lk_MoveKey(me, key, digit);
  if (lkoem61_IsKeyInFilter(static_cast<u8>(key), static_cast<u8>(digit), gs_DspMenu.v_SelectKeyFilter, me->v_LongKeyFlag,
                            long_press) != 0)
    return lk_SelectKey(me, key, digit);
  if (lkoem61_IsKeyInFilter(static_cast<u8>(key), static_cast<u8>(digit), gs_DspMenu.v_UserKeyFilter, 0, long_press) != 0)
    return lk_UserKey(me, key);
  const bool quiet_key = (key == HKBD_KEY_EAR || key == HKBD_KEY_CAMERA) &&
                         (gs_look.v_flag & (FL_INCALL | 0x2u | FL_AT_CALL)) != 0;
  if (!quiet_key) tone(MEL_ERROR_BEEP);
  return 1;
}

// ---- the menu's own timers -------------------------------------------------------------------------
u8 lk_MenuTimer(t_me* me) {
  const t_TimerID id = p_mes->v_TimerID;
  const t_mcc* row = lk_FindMenuEvent(me->p_mcc, [id](const t_mcc& r) {
    return r.v_attrib1 == 1 && ((static_cast<u32>(r.v_attrib2) << 16) | r.v_attrib3) == id;
  });
  if (row != nullptr) {
    if (gs_DspMenu.p_EventMenuFunc != nullptr) gs_DspMenu.p_EventMenuFunc(p_mes);
    return lk_RunEventRow(me, row);
  }
  if (id == LK_TIMER_STK_NO_RESP) {
    if ((gs_look.v_flag & LK_FLAG_STK_NO_RESP_NEXT) != 0) {
      tra1_3trace(LK_PROCESS, "MCC_DISPLAY_MENU_S, p_mes->v_TimerID(%x)", id);
      next(me);
      return 0;
    }
  } else if (id == LK_TIMER_MENU_CHILD_DISPLAY || id == LK_TIMER_MENU_ANIMATION) {
    // Child menus are not part of the image: both timers redraw the list (the focus bar's
    // next step).
    if (gs_MMITransitionEffect.v_TransStatus != LK_TRANS_STATUS_BUSY || id == LK_TIMER_MENU_ANIMATION)
      lk_DisplayMenu(&gs_DspMenu);
  }
  return 1;
}

// ---- foreign messages --------------------------------------------------------------------------------
u8 lk_MenuMessage(t_me* me) {
  const t_OperationType op = p_mes->v_OperationType;
  const t_mcc* row =
      lk_FindMenuEvent(me->p_mcc, [op](const t_mcc& r) { return r.v_attrib1 == 0 && r.v_attrib3 == op; });
  if (row != nullptr) {
    if (gs_DspMenu.p_EventMenuFunc != nullptr) gs_DspMenu.p_EventMenuFunc(p_mes);
    return lk_RunEventRow(me, row);
  }
  if (op == APPI_MMI_CHANGE_UI_DIRECTION) {
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_WHEELTEXT);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
    const Position_t total = gs_DspMenu.s_TotalPos;
    lk_PutMenuExtInfo(&gs_DspMenu, &total, gs_DspMenu.v_FrameType, gs_DspMenu.v_ScrollbarType,
                      gs_DspMenu.v_MenuListHeight);
    lk_MakeMenu(&gs_DspMenu, me->p_mcc->v_attrib5);
    lk_DisplayMenu(&gs_DspMenu);
    return 1;
  }
  if (op == MOBI_HCAM_OSD_UPDATE_CNF) return 1;
  if (op == MOBI_HECI_PHONE_CLOSE_DETECTION_IND) {
    lk2_ResetM(1, me);
    return 2;
  }
  // The menu gives way: it comes back when its context is restored.
  lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
  lk2_ResetM(1, me);
  return 2;
}

// ---- the way back ---------------------------------------------------------------------------------
// Leaves the script as MCC_EXIT does, with an empty call stack.
u8 lk_LeaveScript(t_me* me) {
  me->v_CallStackIndex = 0;
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TITLE);
  return lkmcc1_RunMccProc(MCC_EXIT, me);
}

// The index of the newest entry (stack type, slot, menu) of the running context, 255 when
// none; the stored contexts are searched and the one holding it restored first.
u8 lk_FindReturnTarget(t_me* me, u8 type, u8 slot, u16 menu) {
  for (;;) {
    const u8 at = lk_FindMenuInMenuStack(me, type, slot, menu);
    if (at != 255) return at;
    bool found = false;
    for (u8 kind : {LK_CTX_NOCALL, LK_CTX_INCALL}) {
      const u8 n = kind == LK_CTX_NOCALL ? lk6_GetIndexContextNoCall() : lk6_GetIndexContextInCall();
      for (u8 i = n; i > 0 && !found; --i) {
        t_me* stored = lk6_GetContextPtr(kind, static_cast<u8>(i - 1));
        if (stored != nullptr && lk_FindMenuInMenuStack(stored, type, slot, menu) != 255) {
          if (lk6_1RestoreContext(kind, i) == 0) return 255;
          found = true;
        }
      }
      if (found) break;
    }
    if (!found) return 255;
  }
}

}  // namespace

// ---- instructions --------------------------------------------------------------------------------------
u8 MCFN_MCC_MENU_START(t_me* me) {
  const t_mcc* in = me->p_mcc;
  gs_DspMenu.p_ReturnMcc = in;
  gs_DspMenu.v_SelectKeyFilter = (static_cast<u32>(in->v_attrib2) << 16) | in->v_attrib3;
  u32 move = (static_cast<u32>(in->v_attrib4) << 16) | in->v_attrib5;
  // Right to left, the two side keys trade places: a menu moved by one moves by both.
  if (GetTextLanguageZone() == 2 && (move & (LK_KEYBIT_LEFT | LK_KEYBIT_RIGHT)) != 0)
    move |= LK_KEYBIT_LEFT | LK_KEYBIT_RIGHT;
  gs_DspMenu.v_MoveKeyFilter = move;
  next(me);
  return 0;
}

u8 MCFN_MCC_DISPLAY_MENU(t_me* me) {
  const t_mcc* in = me->p_mcc;
  if (in->v_attrib1 >= LK_NB_SLOTS) {
    din3_0GeneralDefense(1, LK_FATAL_MENU_SLOT, in->v_attrib1, 0);
    return 1;
  }
  const u32 user = (static_cast<u32>(in->v_attrib3) << 16) | in->v_attrib4;
  if (user != 0) gs_DspMenu.v_UserKeyFilter = user;
  gs_DspMenu.v_SG = in->v_attrib1;
  gs_DspMenu.v_MenuID = in->v_attrib2;
  lk_MakeMenu(&gs_DspMenu, in->v_attrib5 != 0 ? in->v_attrib5 : gs_DspMenu.v_IndexOrDisplayType);
  if (gs_DspMenu.p_PreMenuFunc != nullptr) gs_DspMenu.p_PreMenuFunc(&gs_DspMenu);
  lkoem51_BackLightOn(0, 0, 0, 1, 0);
  gs_DspMenu.v_DisplayFlag = false;
  lk_DisplayMenu(&gs_DspMenu);
  gs_DspMenu.v_ReturnMenu = false;
  lk_SetMenuKeyBoard(&gs_DspMenu);
  // One menu widget per context: registering a second would destroy the menu just built.
  if (lk6_GetRestoreData(RESTORE_MENU, 0xFF) == nullptr) lkwdg20_RegisterMenu();
  me->p_StackMcc = nullptr;
  me->v_State = MCC_DISPLAY_MENU_S;
  me->v_MsgToBeRestored = LK_MENU_REPLAY;
  me->v_CurrentSG = in->v_attrib1;
  me->a_AppSg[in->v_attrib1] = LK_APP_STATE_ACTIVE;
  RtkStopTimer(LK_TIMER_CHILD_DISPLAY);
  return 1;
}

u8 MCFN_MCC_DISPLAY_MENU_S(t_me* me) {
  tra1_3trace(LK_PROCESS, "[TOUCH]  MCC_DISPLAY_MENU_S");
  if (p_mes->v_IsTimer) return lk_MenuTimer(me);
  if (p_mes->v_OperationType == APPI_EDP_KEY_INFO_IND) return lk_MenuKey(me);
  return lk_MenuMessage(me);
}

u8 MCFN_MCC_SET_CURMENU(t_me* me) {
  lk_SetCurMenuIndex(&gs_DspMenu, me->p_mcc->v_attrib2);
  next(me);
  return 0;
}

u8 MCFN_MCC_MENU_SELECT(t_me* me) {
  const t_mcc* in = me->p_mcc;
  if (gs_DspMenu.v_MenuSelect) {
    const t_mcc* target = nullptr;
    bool asked = false;
    if (in->v_attrib2 == 0xFFFE) {
      asked = true;
      if (gs_DspMenu.p_UserSelectOptFunc == nullptr) {
        tra1_3trace(LK_PROCESS, "MCC_MENU_SELECT(gs_DspMenu.p_UserSelectOptFunc NULL )");
      } else {
        target = gs_DspMenu.p_UserSelectOptFunc(&gs_DspMenu, gs_DspMenu.v_CurMenuIndex);
        if (target == nullptr) tra1_3trace(LK_PROCESS, "MCC_MENU_SELECT(p_mcc NULL)");
      }
    } else if (in->v_attrib2 == gs_DspMenu.v_CurMenuIndex || in->v_attrib2 == 0xFFFF) {
      asked = true;
      target = in->p_link;
      if (target == nullptr) tra1_3trace(LK_PROCESS, "MCC_MENU_SELECT(NULL MCC)");
    }
    if (asked && target != nullptr) {
      me->p_mcc = target;
      lkdbg_MccHistory(target);
      return 0;
    }
  }
  next(me);
  return 0;
}

u8 MCFN_MCC_MENU_EVENT(t_me* me) {
  next(me);
  return 0;
}

u8 MCFN_MCC_RETURN_MENU(t_me* me) {
  const t_mcc* in = me->p_mcc;
  gv_LcdInvalidate = 0;
  tra1_3trace(LK_PROCESS, "LCD INVALIDATE SYNC SET FULL SCREEN IN MCC RETURN MENU");
  me->v_ContinueBacklightOnTime = 0;
  me->v_ContinueBacklightDimTime = 0;
  lkoem51_BackLightOn(0, 0, 0, 1, 0);
  // The title stays while the screen's other widgets go; the rebuilt screen registers its own.
  lkwdg0_SetWidgetKeepFlag(me->a_Widget, RESTORE_TITLE, true);
  lk6_ClearRestoreProc(me, LK_CTX_CURRENT);
  if (gs_MMITransitionEffect.v_TransStatus != LK_TRANS_STATUS_IDLE) lk24_4MMITransitionEffectStop(&gs_MMITransitionEffect);

  u16 target = 0xFFFF;
  if (in->v_attrib1 == LK_RETMENU_NORMAL) {
    const u16 levels = in->v_attrib2;
    if (me->v_NbMenuStack == 0) {
      lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TITLE);
      next(me);
      return 0;
    }
    if (me->v_NbMenuStack < levels) return lk_LeaveScript(me);
    target = static_cast<u16>(me->v_NbMenuStack - levels);
    if (levels == 0) {
      const u8 browser = lk_FindMenuInMenuStack(me, LK_STACK_USER, 14, 1);
      if (browser == 255) return lk_LeaveScript(me);
      target = browser;
    }
  } else if (in->v_attrib1 == LK_RETMENU_EXT) {
    const u8 at = lk_FindReturnTarget(me, static_cast<u8>(in->v_attrib2 & 0xFF), static_cast<u8>(in->v_attrib3 & 0xFF),
                                      in->v_attrib4);
    if (at == 255) return lk_LeaveScript(me);
    target = at;
    if (me->a_MenuStack[target].v_MenuType == LK_MENUTYPE_CHILD && target > 0) {
      --target;
      gs_DspMenu.v_ChildFocus = LK_CHILD_FOCUS_RETURN;
    }
  } else {
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TITLE);
    next(me);
    return 0;
  }
  if (target >= me->v_NbMenuStack) return lk_LeaveScript(me);
  t_Menu_Stack& entry = me->a_MenuStack[target];
  if (entry.v_StackType == LK_STACK_FOCUS && entry.p_DspFocus == nullptr) return lk_LeaveScript(me);
  if (entry.v_StackType == LK_STACK_USER) {
    // The user screen takes its path back before the entry is dropped.
    lk_FreeMemory(&gs_DspUser.s_MenuPath.p_Path);
    lk_FreeMemory(&gs_DspUser.s_MenuPath.p_MplibNaviInfo);
    gs_DspUser.s_MenuPath = entry.s_MenuPath;
    std::memset(&entry.s_MenuPath, 0, sizeof entry.s_MenuPath);
  }
  const bool popup_entry = entry.v_MenuType == LK_MENUTYPE_POPUP_1 || entry.v_MenuType == LK_MENUTYPE_POPUP_2;
  const t_mcc* popup_bg = me->p_MccPopupBG;
  const t_mcc* start = entry.p_MenuStartMcc;
  // The menu takes the entry's position, check bytes and path; the stack drops to the target.
  lk_ReturnMenuStack(static_cast<u8>(me->v_NbMenuStack - target));
  if (!popup_entry) lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TITLE);
  if (start != nullptr && start == popup_bg) me->p_MccPopupBG = nullptr;
  if (start == nullptr) {
    tra1_3trace(LK_PROCESS, "MCC_RETURN_MENU(NULL MCC)");
    return lk_LeaveScript(me);
  }
  me->p_mcc = start;
  return 0;
}

u8 MCFN_MCC_MENU_CHECK(t_me* me) {
  const t_mcc* in = me->p_mcc;
  const u16 n = me->v_NbMenuStack;
  if (gs_DspMenu.v_MenuSelect && n >= 1 && n <= MAX_MENU_STACK) {
    const t_Menu_Stack& top = me->a_MenuStack[n - 1];
    if (top.v_StackType == LK_STACK_MENU && lk_MenuCheck(top.v_SG, top.v_MenuID, in->v_attrib1) && in->p_link != nullptr) {
      me->p_mcc = in->p_link;
      lkdbg_MccHistory(in->p_link);
      return 0;
    }
  }
  next(me);
  return 0;
}

u8 MCFN_MCC_REDUCE_MENU_STACK(t_me* me) {
  const t_mcc* in = me->p_mcc;
  const u16 n = me->v_NbMenuStack;
  u16 levels = 0;
  if (in->v_attrib1 == 0) {
    levels = in->v_attrib2;
    if (levels > n) {
      if (levels != 65535) tra1_3trace(LK_PROCESS, "REDUCE_MENU_STACK-NORMAL(ERROR:LEVEL>v_NbMenuStack)");
      levels = n;
    }
  } else if (in->v_attrib1 == 1) {
    const u8 at = lk_FindMenuInMenuStack(me, static_cast<u8>(in->v_attrib2 & 0xFF), static_cast<u8>(in->v_attrib3 & 0xFF),
                                         in->v_attrib4);
    if (at != 255) {
      levels = static_cast<u16>(n - at - 1);
    } else if (in->v_attrib5 == 0) {
      tra1_3trace(LK_PROCESS, "REDUCE_MENU_STACK-EXT(ERROR:MENU_NOT_FOUND)");
      levels = n;
    } else if (in->v_attrib5 > n) {
      if (in->v_attrib5 != 65535) tra1_3trace(LK_PROCESS, "REDUCE_MENU_STACK-EXT LEVEL(ERROR:LEVEL>v_NbMenuStack)");
      levels = n;
    } else {
      levels = in->v_attrib5;
    }
  }
  if (n != 0 && levels != 0) lk_ReduceMenuStack(me, static_cast<u8>(levels & 0xFF));
  next(me);
  return 0;
}

u8 MCFN_MCC_SOFTKEY(t_me* me) {
  const t_mcc* in = me->p_mcc;
  const char* left = in->v_attrib2 != 0 ? lk_get_sofk(in->v_attrib2) : nullptr;
  const char* right = in->v_attrib4 != 0 ? lk_get_sofk(in->v_attrib4) : nullptr;
  gs_Softkey = {};
  gs_Softkey.v_Left = in->v_attrib2;
  gs_Softkey.v_Right = in->v_attrib4;
  Reg_Draw_Softkey(left, in->v_attrib3, right, in->v_attrib5, nullptr, 0, in->v_attrib1);
  next(me);
  return 0;
}

u8 MCFN_MCC_DISP_TITLE(t_me* me) {
  const t_mcc* in = me->p_mcc;
  char title[152] = {};
  const char* text = lk_get_text(in->v_attrib2);
  if (text != nullptr) std::strncpy(title, text, sizeof title - 1);
  Reg_Draw_Title(title, static_cast<u8>(in->v_attrib3 & 0xFF), gv_ImageTitleIconStart, static_cast<u8>(in->v_attrib4 & 0xFF));
  next(me);
  return 0;
}

// ---- the shortcut bar ---------------------------------------------------------------------------------
namespace {
// The idle screen does not draw the bar yet: its place is traced.
void lk_RedrawMyMenu() {
  tra1_3trace(LK_PROCESS, "my menu: position %u, first shown %u", gs_MyMenu.v_CurIndex, gs_MyMenu.v_CurFirstDspIndex);
}
void lk_RestartMyMenuTimer() {
  RtkStopTimer(LK_TIMER_MY_MENU_DISPLAY);
  RtkStartTimer(LK_TIMER_MY_MENU_DISPLAY, Rtk06_3DetermineTaskNumber(LK_PROCESS), LK_MY_MENU_TICKS, 0, 0);
}
void lk_CloseMyMenu() {
  gs_MyMenu.v_DispFlag = false;
  RtkStopTimer(LK_TIMER_MY_MENU_DISPLAY);
}
u8 lk_EndMyMenuScript(t_me* me, u8 result) {
  gs_look.v_UpdateIdleScreen = 1;
  me->v_State = MCC_ZERO_S;
  return result;
}
bool lk_IsSet(u8 position) { return position < LK_MY_MENU_POSITIONS && gs_MyMenu.a_SetMyMenu[position] != LK_MY_MENU_EMPTY; }

// Runs the shortcut at a position: its script when it has one, else the refusal.
u8 lk_RunShortcut(t_me* me, u8 position) {
  if (!lk_IsSet(position)) {
    lk_RestartMyMenuTimer();
    tone(MEL_ERROR_BEEP);
    return 1;
  }
  const t_mcc* script = set_ShortcutGetMccIndex(gs_MyMenu.a_SetMyMenu[position]);
  tone(MEL_KEY_TONE);
  lk_CloseMyMenu();
  if (script == nullptr) {
    // A shortcut without a script has nowhere to go: the bar closes and the script ends.
    tra1_3trace(LK_PROCESS, "my menu: shortcut %u has no script", gs_MyMenu.a_SetMyMenu[position]);
    return lk_EndMyMenuScript(me, 1);
  }
  me->p_mcc = script;
  return 0;
}

// Left and right move over the set positions and wrap at both ends.
void lk_MoveMyMenu(bool left) {
  u8 cur = gs_MyMenu.v_CurIndex;
  s8 last = -1, first = -1;
  for (u8 i = 0; i < LK_MY_MENU_POSITIONS; ++i) {
    if (!lk_IsSet(i)) continue;
    if (first < 0) first = static_cast<s8>(i);
    last = static_cast<s8>(i);
  }
  if (first < 0) return;
  s8 to = -1;
  if (left) {
    for (s8 i = static_cast<s8>(cur) - 1; i >= 0 && to < 0; --i)
      if (lk_IsSet(static_cast<u8>(i))) to = i;
    if (to < 0) to = last;
  } else {
    for (u8 i = static_cast<u8>(cur + 1); i < LK_MY_MENU_POSITIONS && to < 0; ++i)
      if (lk_IsSet(i)) to = static_cast<s8>(i);
    if (to < 0) to = first;
  }
  cur = static_cast<u8>(to);
  gs_MyMenu.v_CurIndex = cur;
  if (cur < gs_MyMenu.v_CurFirstDspIndex) gs_MyMenu.v_CurFirstDspIndex = cur;
  if (cur > gs_MyMenu.v_CurFirstDspIndex + 3) gs_MyMenu.v_CurFirstDspIndex = static_cast<u8>(cur - 3);
}
}  // namespace

u8 MCFN_MCC_DISP_MY_MENU_S(t_me* me) {
  if (p_mes->v_IsTimer) {
    if (p_mes->v_TimerID == LK_TIMER_MY_MENU_DISPLAY) gs_MyMenu.v_DispFlag = false;
    return lk_EndMyMenuScript(me, 2);
  }
  const t_OperationType op = p_mes->v_OperationType;
  if (op == APPI_EDP_KEY_INFO_IND) {
    if (lkoem61_CheckKeyLockState() != 0) {
      lk2_ResetM(1, me);
      return 2;
    }
    const u8 key = p_mes->v_KeyInfo;
    switch (key) {
      case HKBD_KEY_CAMERA:
        if (p_mes->v_TypeOfPress != HKBD_LONG_PRESS) {
          tone(MEL_ERROR_BEEP);
          return 1;
        }
        break;
      case HKBD_KEY_DIGIT: {
        const u8 digit = p_mes->v_DigitValue;
        if (digit >= 1 && digit <= LK_MY_MENU_POSITIONS) return lk_RunShortcut(me, static_cast<u8>(digit - 1));
        break;
      }
      case HKBD_KEY_LEFT:
      case HKBD_KEY_RIGHT:
        tone(MEL_KEY_TONE);
        lk_MoveMyMenu(key == HKBD_KEY_LEFT);
        lk_RedrawMyMenu();
        lk_RestartMyMenuTimer();
        return 1;
      case HKBD_KEY_OK:
        if (gs_MyMenu.v_CurIndex >= LK_MY_MENU_POSITIONS) return 1;
        return lk_RunShortcut(me, gs_MyMenu.v_CurIndex);
      case HKBD_KEY_DOWN:
      case HKBD_KEY_END:
        tone(MEL_KEY_TONE);
        lk_CloseMyMenu();
        lkoem61_SetKeyBoard(KBD_NORMAL);
        return lk_EndMyMenuScript(me, 1);
      case HKBD_KEY_SEND:
      case HKBD_KEY_SOFTKEY1:
      case HKBD_KEY_SOFTKEY2:
        lk_CloseMyMenu();
        me->v_State = MCC_ZERO_S;
        return 2;
      default: break;
    }
    tone(MEL_ERROR_BEEP);
    return 1;
  }
  if (op == MOBI_HECI_PHONE_CLOSE_DETECTION_IND) {
    lk_CloseMyMenu();
    gs_look.v_UpdateIdleScreen = 1;
    lkoem61_SetKeyBoard(KBD_NORMAL);
    lk2_ResetM(1, me);
    return 2;
  }
  u8 result = 0;
  if (lkmcc5_UserEvent(p_mes, me, &result) != 0) return result;
  return lk_EndMyMenuScript(me, 2);
}
