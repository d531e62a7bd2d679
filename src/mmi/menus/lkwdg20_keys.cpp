// Menu keys: the four filters and the callbacks an application registers, the keypad
// configuration of each menu type, check toggling and select-all, the four index moves every
// list layout uses, the focus-bar animation a move prepares, and the test output that
// follows the focus.
//
// Load: one call chain per key press. The animation runs on the menu animation timer
// (0x00363658), which the screen transition engine also uses: while the screen transition
// is busy it owns the timer and the menu leaves it alone.
#include <cstring>

#include "init/din_status.h"
#include "kernel/rtk.h"
#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_timeout.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lkwdg.h"
#include "supervisor/upv_trace.h"
#include "trace/trace.h"

// ---- filters and registrations ----------------------------------------------------------------------------
void lk_SetMenuKeyFilter(t_DspMenu* p_Menu, u8 v_FilterType, u32 v_Filter) {
  if (p_Menu == nullptr) return;
  switch (v_FilterType) {
    case KEY_FILTER_SELECT: p_Menu->v_SelectKeyFilter = v_Filter; break;
    case KEY_FILTER_MOVE: p_Menu->v_MoveKeyFilter = v_Filter; break;
    case KEY_FILTER_USER: p_Menu->v_UserKeyFilter = v_Filter; break;
    case KEY_FILTER_MUTE: p_Menu->v_MuteKeyFilter = v_Filter; break;
    default: break;
  }
}

#define LK_REG(name, field, type) \
  void name(t_DspMenu* p_Menu, type f) {  \
    if (p_Menu != nullptr) p_Menu->field = f; \
  }
LK_REG(lk_RegMenuFuncPre, p_PreMenuFunc, t_MenuFunc)
LK_REG(lk_RegMenuFuncMove, p_MoveMenuFunc, t_MoveMenuFunc)
LK_REG(lk_RegMenuMccMove, p_MoveMenuMcc, const t_mcc*)
LK_REG(lk_RegMenuFuncSelect, p_SelectMenuFunc, t_SelectMenuFunc)
LK_REG(lk_RegMenuFuncUser, p_UserMenuFunc, t_UserMenuFunc)
LK_REG(lk_RegMenuFuncEvent, p_EventMenuFunc, t_EventMenuFunc)
LK_REG(lk_RegMenuFuncCheck, p_CheckMenuFunc, t_MenuFunc)
LK_REG(lk_RegMenuMccCheck, p_CheckMenuMcc, const t_mcc*)
LK_REG(lk_RegMenuFuncSave, p_SaveMenuFunc, t_SaveMenuFunc)
LK_REG(lk_RegMenuFuncRestore, p_RestoreMenuFunc, t_SaveMenuFunc)
LK_REG(lk_RegMenuMccRestore, p_RestoreMenuMcc, const t_mcc*)
LK_REG(lk_RegMenuFuncDestroy, p_DestroyMenuFunc, t_MenuDestroyFunc)
LK_REG(lk_RegMenuMccDestroy, p_DestroyMenuMcc, const t_mcc*)
LK_REG(lk_RegMenuUserOptFunc, p_UserSelectOptFunc, t_UserSelectOptFunc)
#undef LK_REG

void lk_RegMenuFuncGetMenuData(t_DspMenu* p_Menu, t_GetMenuDataFunc f) {
  if (p_Menu != nullptr && lkwdg20_IsLong(p_Menu)) p_Menu->p_GetMenuDataFunc = f;
}

// ---- keypad configuration ----------------------------------------------------------------------------------
u8 lk_SetMenuKeyBoard(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return 0;
  const u8 t = p_Menu->v_MenuType & LK_MENUTYPE_MASK;
  u8 config;
  switch (t) {
    case LK_MENUTYPE_MAINMENU: config = KBD_MAIN_MENU; break;  // the main-menu layouts are not in the image
    case LK_MENUTYPE_WHEEL_1LINE: case LK_MENUTYPE_WHEEL_2LINE: case LK_MENUTYPE_MATRIX:
    case LK_MENUTYPE_OSD_POPUP_1: case LK_MENUTYPE_OSD_POPUP_2: config = KBD_MAIN_MENU; break;
    case LK_MENUTYPE_IDLE: config = KBD_UD_REPEAT; break;
    default: {
      if (t == LK_MENUTYPE_NONE || t >= NB_LK_MENUTYPE) {
        config = KBD_NORMAL;
        break;
      }
      if (t == LK_MENUTYPE_CHILD && p_Menu->v_ChildFocus == LK_CHILD_FOCUS_PARENT) return 0;
      config = KBD_NORMAL_MENU;
      const auto* title = static_cast<const t_DspTitle*>(lk6_GetRestoreData(RESTORE_TITLE, 0xFF));
      if (title != nullptr) {
        if (title->v_Type == TITLE_MAIN || title->v_Type == TITLE_ARROW_LR) {
          config = KBD_MAIN_MENU;
        } else if ((title->v_Type == TITLE_ARROW || title->v_Type == TITLE_ARROW_STAR_HASH ||
                    title->v_Type == TITLE_USER_AREA) &&
                   (title->v_Integer & 3) == 3) {
          config = KBD_MAIN_MENU;
        }
      }
      break;
    }
  }
  lkoem61_SetKeyBoard(config);
  return config;
}

// ---- check toggling and select-all -----------------------------------------------------------------------------
u8 lk_ChangeCheckMenu(t_DspMenu* p_Menu, u16 v_Key) {
  if (p_Menu == nullptr || v_Key != HKBD_KEY_OK || p_Menu->v_NbMenuList == 0 || p_Menu->p_CheckState == nullptr) return 0;
  if ((p_Menu->v_IndexOrDisplayType & LK_MENU_INDEX_MASK) != LK_MENUINDEX_CHECK) return 0;
  const u16 cur = p_Menu->v_CurMenuIndex;
  if (cur >= p_Menu->v_NbMenuList || lk_GetMenuHideState(p_Menu, cur) == 1) return 0;
  u8& b = p_Menu->p_CheckState[cur];
  const u8 type = b & LK_CHECKTYPE_MASK;
  if (type == LK_CHECKTYPE_HIDE || type == LK_CHECKTYPE_NONE) return type;
  const u8 state = b & LK_CHECKSTATE_MASK;
  if (state == 0) b = static_cast<u8>(type | 1);
  else if (state == 1) b = type;
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
  forte2_200ModemOutTrace(0, "MENU CHECK %u: %u", cur, b & LK_CHECKSTATE_MASK);
  return 1;
}

void lk_CheckAllMenu(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr || p_Menu->v_NbMenuList == 0 || p_Menu->p_CheckState == nullptr) return;
  if ((p_Menu->v_IndexOrDisplayType & LK_MENU_INDEX_MASK) != LK_MENUINDEX_CHECK) return;
  u8* b = p_Menu->p_CheckState;
  const u16 n = p_Menu->v_NbMenuList;
  auto checkable = [](u8 x) {
    const u8 t = x & LK_CHECKTYPE_MASK;
    return t != LK_CHECKTYPE_HIDE && t != LK_CHECKTYPE_NONE;
  };
  auto set = [&](u16 i, u8 state) { b[i] = static_cast<u8>((b[i] & LK_CHECKTYPE_MASK) | state); };
  if (p_Menu->v_CurMenuIndex == 0) {
    const u8 all = b[0] & LK_CHECKSTATE_MASK;
    for (u16 i = 1; i < n; ++i)
      if (checkable(b[i])) set(i, all);
    if (all == 1) {
      bool any = false;
      for (u16 i = 1; i < n; ++i) any = any || (b[i] & LK_CHECKSTATE_MASK) == 1;
      if (!any) set(0, 0);
    }
    return;
  }
  for (u16 i = 1; i < n; ++i) {
    if ((b[i] & LK_CHECKSTATE_MASK) == 0 && (b[i] & LK_CHECKTYPE_MASK) != LK_CHECKTYPE_HIDE) {
      set(0, 0);
      return;
    }
    if (i == n - 1 && (b[i] & LK_CHECKSTATE_MASK) == 1) set(0, 1);
  }
}

// ---- index moves ---------------------------------------------------------------------------------------------
void lk_MoveUp(u16* F, u16* C, u16 N, u16 D) {
  if (F == nullptr || C == nullptr) return;
  if (*C == 0) {
    *C = static_cast<u16>(N - 1);
    *F = D == 0 ? static_cast<u16>(N - 1) : static_cast<u16>(N - D);
  } else {
    *C = static_cast<u16>(*C - 1);
    if (*C < *F) *F = *C;
  }
}

void lk_MoveDown(u16* F, u16* C, u16 N, u16 D) {
  if (F == nullptr || C == nullptr) return;
  if (*C == static_cast<u16>(N - 1)) {
    *C = 0;
    *F = 0;
    return;
  }
  if (*C < static_cast<u16>(N - 1)) *C = static_cast<u16>(*C + 1);
  if (D == 0) *F = *C;
  else if (*C >= *F + D - 1) *F = static_cast<u16>(*C - D + 1);
}

void lk_MovePageUp(u16* F, u16* C, u16 N, u16 D) {
  if (F == nullptr || C == nullptr) return;
  if (*C != *F) {
    *C = *F;
  } else if (*C != 0) {
    *F = *F > D ? static_cast<u16>(*F - D) : 0;
    *C = *F;
  } else {
    *F = static_cast<u16>(N - D);
    *C = static_cast<u16>(N - 1);
  }
}

void lk_MovePageDown(u16* F, u16* C, u16 N, u16 D) {
  if (F == nullptr || C == nullptr) return;
  if (*C != static_cast<u16>(*F + D - 1)) {
    *C = static_cast<u16>(*F + D - 1);
  } else if (*C == static_cast<u16>(N - 1)) {
    *F = 0;
    *C = 0;
  } else {
    *F = static_cast<u16>(*F + D);
    *C = static_cast<u16>(*F + D - 1);
    if (*C > static_cast<u16>(N - 1)) {
      *C = static_cast<u16>(N - 1);
      *F = static_cast<u16>(N - D);
    }
  }
}

// ---- focus-bar animation -------------------------------------------------------------------------------------
namespace {
bool screen_transition_busy() { return gs_MMITransitionEffect.v_TransStatus == LK_TRANS_STATUS_BUSY; }
t_LkRect rect(const Position_t& p) { return t_LkRect{p.x, p.y, p.w, p.h}; }
}  // namespace

void lkwdg20_FinishAnimation(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr || p_Menu->s_TransItem.v_TransItemStatus != LK_TRANS_STATUS_BUSY) return;
  if (!screen_transition_busy()) RtkStopTimer(LK_TIMER_MENU_ANIMATION);
  const t_LkRect& end = p_Menu->s_TransItem.s_TransData.s_End;
  p_Menu->s_MovePos = Position_t{end.x, end.y, end.w, end.h};
  p_Menu->s_TransItem.v_CurrentDuration = 2;
  p_Menu->s_TransItem.v_TransItemStatus = LK_TRANS_STATUS_IDLE;
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
  const u8 held = gs_MMITransitionEffect.v_TransStatus;
  gs_MMITransitionEffect.v_TransStatus = LK_TRANS_STATUS_IDLE;
  lk_DisplayMenu(p_Menu);
  gs_MMITransitionEffect.v_TransStatus = held;
}

void lkwdg20_PrepareAnimation(t_DspMenu* p_Menu, u16 v_Key, u16 v_OldRow) {
  t_DspMenu& m = *p_Menu;
  t_TransItem& ti = m.s_TransItem;
  const bool in_menu_state = gs_look.s_me.v_State == MCC_DISPLAY_MENU_S;
  if (in_menu_state) {
    if (screen_transition_busy() && m.v_ChildDisplay == LK_CHILD_DISP_STEP_LAST) lk24_4MMITransitionEffectStop(&gs_MMITransitionEffect);
    else if (!screen_transition_busy()) RtkStopTimer(LK_TIMER_MENU_ANIMATION);
  }
  m.v_NewCurMenuIndex = m.v_CurMenuIndex;
  const u16 old = m.v_OldCurMenuIndex, now = m.v_CurMenuIndex, n = m.v_NbMenuList;
  const bool longer = n > m.v_NbDspMenuList;
  const bool wrapped = longer && ((old == n - 1 && now == 0) || (old == 0 && now == n - 1));
  const u16 new_row = static_cast<u16>(now - m.v_FirstDspMenuIndex);
  const t_mes* press = p_mes;
  const bool repeat = press != nullptr && press->v_TypeOfPress == HKBD_REPEAT_PRESS;
  const bool none = !in_menu_state || v_Key == HKBD_KEY_DIGIT || repeat ||
                    (m.v_MenuType & LK_MENUTYPE_MASK) == LK_MENUTYPE_FREE || wrapped || old == now || new_row == v_OldRow;
  if (none) {
    std::memset(&ti, 0, sizeof ti);
    m.v_OldCurMenuIndex = m.v_NewCurMenuIndex = now;
    return;
  }
  std::memset(&ti, 0, sizeof ti);
  ti.v_TransEffectType = 1;
  ti.v_DelayMs = 0;
  ti.v_DurationMs = gv_MMITransitionEffectMenuDuration;
  ti.s_TransData.v_Screen = 0;
  ti.s_TransData.s_Clip = ti.s_TransData.s_Start = rect(m.s_FocusPos);
  ti.v_TransItemStatus = LK_TRANS_STATUS_READY;
}

// ---- test output --------------------------------------------------------------------------------------------
void lk_MenuTestLine(const char* p_Text) {
  // Menu texts carry contacts and message titles: only a factory image lets the test gate
  // publish them.
  if (p_Text == nullptr || gv_GateEnabled != 1 || v_din_FactoryAccessBuild != 1) return;
  tra1_3trace(LK_TRACE_MENU_TEST, "<SATS-M>MENUTEXT:%s</SATS-M>\n", p_Text);
}

void lk_MoveMenuTest(const t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  const u8 t = p_Menu->v_MenuType & LK_MENUTYPE_MASK;
  if (t == LK_MENUTYPE_MAINMENU || t == LK_MENUTYPE_SETUPWIZARD) return;
  auto* m = const_cast<t_DspMenu*>(p_Menu);
  const u16 cur = p_Menu->v_CurMenuIndex;
  u16 value = 0;
  const auto* text = static_cast<const char*>(lk_GetMenu(m, cur, LK_MITEM_NORMAL1_MAIN_TEXT, &value));
  const u8 hidden = lk_GetMenuHideState(m, cur);
  if (text != nullptr) forte2_200ModemOutTrace(0, "MENU FOCUS %s HIDE %u", text, hidden);
  else forte2_200ModemOutTrace(0, "MENU FOCUS %u HIDE %u", cur, hidden);
}
