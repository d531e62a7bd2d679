// The child menu (LK_MENUTYPE_CHILD): a small list in a 146-pixel box at the right edge (left
// edge right to left) that opens downwards or upwards from a start line its parent chose,
// beside an item of a one-line list, or under an input box of a form. Its items are popup
// items. The focus sits in the parent or in the child (v_ChildFocus); a one-line list's
// preview of the child is stepped by lk_DisplayChild on the child-display timer.
//
// Load: one display per key while the child has the focus; rows only of the window.
#include <cstring>

#include "apps_settings/arabic.h"

#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_timeout.h"
#include "mmi_draw/lkwdg.h"
#include "trace/trace.h"

namespace {
constexpr u16 kFont = 0xF15;
constexpr u16 kNoFocus = 0xFFFF;

t_DspChildMenu& data(t_DspMenu* m) { return m->s_MenuData.s_Child; }
u8 type_of(const t_DspMenu* m) { return static_cast<u8>(m->v_MenuType & LK_MENUTYPE_MASK); }
bool holds_items(const t_DspMenu* m) { return !lkwdg20_IsLong(m); }
bool rtl() { return lkwdg20_RightToLeft(); }
s16 s(s32 v) { return static_cast<s16>(v); }
bool is_child_with_items(const t_DspMenu* m) { return type_of(m) == LK_MENUTYPE_CHILD && m->v_NbMenuList != 0; }

t_MenuPopupData* stored_item(t_DspMenu* m, u16 i) {
  if (!holds_items(m) || data(m).p_MenuData == nullptr || i >= m->v_NbMenuList) return nullptr;
  return &data(m).p_MenuData[i];
}
t_MenuPopupData* fetch_item(t_DspMenu* m, u16 i, bool* temporary) {
  *temporary = false;
  if (holds_items(m)) return stored_item(m, i);
  if (m->p_GetMenuDataFunc == nullptr) return nullptr;
  auto* r = static_cast<t_MenuPopupData*>(lk_CreateMenuDataOne(LK_MENUDATA_POPUP));
  if (r == nullptr) return nullptr;
  m->p_GetMenuDataFunc(r, i);
  *temporary = true;
  return r;
}
void release_item(t_MenuPopupData** r, bool temporary) {
  if (!temporary || *r == nullptr) return;
  lk_DestroyMenuDataOne(LK_MENUDATA_POPUP, *r);
  lk_FreeMemory(r);
}
void clear_dsptext() { lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT); }
t_ColorMain ucs_colour(u16 item) { return lk25_5GetUCSColor(item, UCS_BRIGHTNESS_ORIGINAL, 0); }
}  // namespace

// ---- create, destroy, add, get -----------------------------------------------------------------------------
void lk_CreateMenuChild(t_DspMenu* p_Menu, u16 v_Count) {
  if (p_Menu == nullptr || v_Count == 0) return;
  t_DspChildMenu& d = data(p_Menu);
  if (!lkwdg20_IsLong(p_Menu)) {
    auto* items = static_cast<t_MenuPopupData*>(lkwdg20_Alloc(static_cast<u32>(sizeof(t_MenuPopupData)) * v_Count));
    if (items != nullptr)
      for (u16 i = 0; i < v_Count; ++i) lk_InitMenuDataOne(LK_MENUDATA_POPUP, &items[i]);
    d.p_MenuData = items;
  }
  d.v_StartY = 0;
  d.p_ParentMenu = nullptr;
  d.v_ParentType = CHILD_MENU_PARENT_1LINE_MENU;
}

void lk_DestroyMenuChild(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspChildMenu& d = data(p_Menu);
  if (holds_items(p_Menu) && d.p_MenuData != nullptr)
    for (u16 i = 0; i < p_Menu->v_NbMenuList; ++i) lk_DestroyMenuDataOne(LK_MENUDATA_POPUP, &d.p_MenuData[i]);
  lk_FreeMemory(&d.p_MenuData);
  d.v_StartY = 0;
  d.p_ParentMenu = nullptr;
  d.v_ParentType = CHILD_MENU_PARENT_1LINE_MENU;
}

void lk_AddMenuChild(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value) {
  if (p_Menu == nullptr) return;
  t_MenuPopupData* r = stored_item(p_Menu, v_Index);
  if (r == nullptr) return;
  switch (v_Kind) {
    case LK_MITEM_CHILD_MAIN_TEXT: lk_AddItemText(&r->p_MainText, static_cast<const char*>(p_Item)); break;
    case LK_MITEM_CHILD_MAIN_ICON: lk_AddItemImage(&r->v_MainIconIndex, &r->p_MainIconBitmap, nullptr, p_Item, v_Value); break;
    case LK_MITEM_CHILD_PARENT_MCC:
      if (p_Item != nullptr) data(p_Menu).p_ParentMenu = static_cast<const t_mcc*>(p_Item);
      break;
    default: break;
  }
}

const void* lk_GetMenuChild(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value) {
  if (p_Menu == nullptr) return nullptr;
  const t_MenuPopupData* r = stored_item(p_Menu, v_Index);
  if (r == nullptr) return nullptr;
  switch (v_Kind) {
    case LK_MITEM_CHILD_MAIN_TEXT: return r->p_MainText;
    case LK_MITEM_CHILD_MAIN_ICON:
      if (p_Value != nullptr) *p_Value = r->v_MainIconIndex;
      return r->p_MainIconBitmap;
    case LK_MITEM_CHILD_PARENT_MCC: return data(p_Menu).p_ParentMenu;
    default: return nullptr;
  }
}

// ---- make ------------------------------------------------------------------------------------------------------
u8 lk_MakeMenuChild(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType) {
  if (p_Menu == nullptr) return 0;
  t_DspMenu& m = *p_Menu;
  t_DspChildMenu& d = data(p_Menu);
  const s32 G = m.v_FrameType == 1 ? 2 : 0;
  const s32 bottom = m.s_TotalPos.y + m.s_TotalPos.h;
  s32 room = 0;
  if (m.v_ChildDirection == LK_CHILDDIR_DOWN) room = bottom - m.v_ChildStartY - 10;
  else if (m.v_ChildDirection == LK_CHILDDIR_UP) room = m.v_ChildStartY - m.s_TotalPos.y - 10;
  if (room < 0) room = 0;
  const u16 N = m.v_NbMenuList, L = m.v_MenuListHeight;
  u16 D = lk_GetNbDspMenuList(static_cast<u16>(room), L);
  s16 bar = 0;
  if (m.v_ScrollbarType == KDX_SCROLLBAR_BAR) {
    m.s_Scrollbar.Type = D < N ? KDX_SCROLLBAR_BAR : KDX_SCROLLBAR_NONE;
    bar = D < N ? 4 : 0;
  }
  if (D > N) {
    D = N;
    m.v_FirstDspMenuIndex = 0;
  }
  m.v_NbDspMenuList = D;
  const s16 H = s(D * L != 0 ? D * L : L);
  m.s_MenuPos.h = H;
  if (d.v_ParentType == CHILD_MENU_PARENT_INPUTBOX) {
    m.s_MenuPos.x = s(m.s_TotalPos.x + 5);
    m.s_MenuPos.w = s(m.s_TotalPos.w - 10);
    m.s_ScrollbarPos.x = m.s_TotalPos.x;
    m.s_ScrollbarPos.w = m.s_TotalPos.w;
  } else {
    m.s_MenuPos.w = 136;
    m.s_MenuPos.x = rtl() ? s(G + (D >= N ? 9 : 13)) : s(m.s_TotalPos.x + m.s_TotalPos.w - 136 - 9);
    m.s_ScrollbarPos.w = 146;
    m.s_ScrollbarPos.x = rtl() ? s16{4} : s(m.s_TotalPos.x + m.s_TotalPos.w - 146 - 4);
  }
  m.s_ScrollbarPos.h = s(H + 10);
  d.v_StartY = m.v_ChildDirection == LK_CHILDDIR_UP ? static_cast<u16>(m.v_ChildStartY - m.s_ScrollbarPos.h) : m.v_ChildStartY;
  m.s_ScrollbarPos.y = s(d.v_StartY);
  m.s_MenuPos.y = s(d.v_StartY + 5);
  m.s_MenuPos.w = s(m.s_MenuPos.w - bar);
  if (lk_CheckRememberMenuIndex(m.v_SG, m.v_MenuID))
    lk_GetRememberMenuIndex(m.v_SG, m.v_MenuID, &m.v_CurMenuIndex, &m.v_FirstDspMenuIndex);
  u16 F = m.v_FirstDspMenuIndex, C = m.v_CurMenuIndex;
  if (C == kNoFocus || N == 0 || D == 0) {
    // Without a focus, or with nothing to show, the window stays at the top.
    F = 0;
    if (C != kNoFocus) C = 0;
  } else {
    if (static_cast<s32>(N) - D < F) F = static_cast<u16>(N - D);
    if (C < F) F = C;
    else if (F + D - 1 < C) F = static_cast<u16>(C - D + 1);
    if (C > N - 1) {
      C = static_cast<u16>(N - 1);
      F = static_cast<u16>(N - D);
    }
  }
  m.v_FirstDspMenuIndex = d.v_FirstDspMenuIndex = F;
  m.v_CurMenuIndex = d.v_CurMenuIndex = C;
  if (m.v_ChildFocus != LK_CHILD_FOCUS_CHILD && d.v_ParentType == CHILD_MENU_PARENT_1LINE_MENU && !m.v_TransitionStop) {
    // The transition engine is not part of the image: the requested opening is traced.
    const Position_t& box = m.s_ScrollbarPos;
    tra1_3trace(LK_PROCESS, "child: slide-in %u over %d,%d %dx%d%s",
                m.v_ChildDirection == LK_CHILDDIR_UP ? LK_TRANS_TYPE_MOVE_MENU_UP : LK_TRANS_TYPE_MOVE_MENU_DOWN, box.x, box.y,
                box.w, box.h, lk6_GetRestoreData(RESTORE_TITLE, 0xFF) != nullptr ? " keeping the title" : "");
  }
  m.v_IndexOrDisplayType = static_cast<u8>(v_IndexOrDisplayType);
  if (m.v_ScrollbarType == KDX_SCROLLBAR_BAR) {
    m.s_Scrollbar.Total = N;
    m.s_Scrollbar.Cur = C == kNoFocus ? 0 : C;
    m.s_Scrollbar.FirstDsp = C == kNoFocus ? 0 : F;
    m.s_Scrollbar.nbDsp = D;
    m.s_Scrollbar.DispMode = KDX_SCROLLDISP_CHILD;
  }
  return 0;
}

// ---- drawing -------------------------------------------------------------------------------------------------
void lk_DisplayMenuChildBackground(const Position_t* p_Pos, u8) {
  if (p_Pos != nullptr) lk_DisplayMenuValueBackground(p_Pos);
}

void lk_DisplayMenuChildListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_MenuPopupData* p_Item,
                                 bool v_Active, u16 v_Index) {
  if (p_Menu == nullptr || p_Row == nullptr || p_Item == nullptr) return;
  const Position_t& P = *p_Row;
  const bool passed_active = v_Active;
  if (p_Menu->s_TransItem.v_TransItemStatus == LK_TRANS_STATUS_BUSY && p_Menu->s_TransItem.v_CurrentDuration != 3)
    v_Active = false;
  if (data(p_Menu).v_ParentType == CHILD_MENU_PARENT_INPUTBOX && passed_active) lk_DisplayMenuFocusBG(p_Menu, &P);
  const bool dim = p_Item->v_HideState == 1;
  const s32 X0 = rtl() ? P.x + P.w - 28 : P.x;
  s32 K = 28;
  const t_ColorMain tint = ucs_colour(v_Active ? UCS_FOCUS_FONT : UCS_FOCUS_BG);
  auto image = [&](u16 img, s32 x, s32 w, u8 rop, t_ColorMain colour) {
    s16 iw = 0, ih = 0;
    if (!lkwdg20_IconSize(img, &iw, &ih)) return;
    const ImageTable_t& f = *lkres_GetImageInfo(img)->p_FirstImg;
    gs_TransColor = colour;
    lk4_8GraphicWindow(0, s(iw < w ? x + (w - iw) / 2 : x), s(ih < 28 ? P.y + (28 - ih) / 2 : P.y), f.width, f.height,
                       static_cast<u32>(f.width) * static_cast<u32>(f.height) * 2, 4, f.version, f.bitmap, rop, 0);
  };
  switch (v_IndexKind & LK_MENU_INDEX_MASK) {
    case LK_MENUINDEX_NONE: K = 0; break;
    case LK_MENUINDEX_NUMBER: {
      char number[4];
      lk_MakeIndexNumber(p_Menu->v_NbMenuList, number, 3, v_Index);
      K = p_Menu->v_NbMenuList > 9 ? 18 : 28;
      const Position_t box{s(rtl() ? X0 - 4 : X0), s(P.y + (28 - 21) / 2), s(rtl() ? K + 5 : K), 21};
      t_ColorMain colour;
      if (dim) {
        colour = lkwdg3_53GetWidgetColor(LKWDG_DIMMED_LIST_TEXT);
        gv_Opacity = lkwdg3_56GetWidgetOpacity(LKWDG_DIMMED_LIST_TEXT);
      } else if (v_Active) {
        lk_MenuFontColor(true, 0);
        colour = f_color;
      } else {
        colour = ucs_colour(UCS_FOCUS_BG);
      }
      lkwdg20_WriteText(&box, number, kFont, colour, 133);
      gv_Opacity = 100;
      break;
    }
    case LK_MENUINDEX_RADIO:
      image(v_Index == p_Menu->v_RadioOnIndex ? LK_IMG_RADIO_ON : LK_IMG_RADIO_OFF, X0, 28, 37, tint);
      K = 28;
      break;
    case LK_MENUINDEX_CHECK: {
      const u8 b = lk_GetCheckMenuState(p_Menu, v_Index);
      const u16 check = (b & LK_CHECKSTATE_MASK) == 1 ? LK_IMG_CHECK_ON : LK_IMG_CHECK_OFF;
      const u8 type = b & LK_CHECKTYPE_MASK;
      const bool icon = p_Item->v_MainIconIndex != 0;
      if (type == LK_CHECKTYPE_NONE) {
        if (icon) image(p_Item->v_MainIconIndex, X0 + 28, 35, 33, tint);
        K = icon ? 56 : 28;
      } else if (type == LK_CHECKTYPE_2ND || type == LK_CHECKTYPE_2ND_END) {
        const s32 cx = X0 + 35 / 2;
        lk_DrawLineScreen(static_cast<u16>(cx), static_cast<u16>(P.y), 1,
                          static_cast<u16>(type == LK_CHECKTYPE_2ND ? P.h : P.h / 2), 0x3186, 0, 0);
        lk_DrawLineScreen(static_cast<u16>(cx), static_cast<u16>(P.y + P.h / 2), 14, 1, 0x3186, 0, 0);
        image(check, X0 + 28, 35, 37, tint);
        if (icon) image(p_Item->v_MainIconIndex, X0 + 56, 35, 33, tint);
        K = icon ? 84 : 56;
      } else {
        image(check, X0, rtl() ? 28 : 35, 37, tint);
        if (icon) image(p_Item->v_MainIconIndex, X0 + 28, 35, 33, tint);
        K = icon ? 56 : 28;
      }
      break;
    }
    default:
      if (p_Item->v_MainIconIndex != 0) {
        const t_ColorMain c = p_Item->s_IconDispExtInfo.v_IconColor != 0xF81F ? p_Item->s_IconDispExtInfo.v_IconColor : tint;
        image(p_Item->v_MainIconIndex, rtl() ? X0 - 4 : X0, 28, p_Item->s_IconDispExtInfo.v_Rop, c);
        K = 18;
      } else {
        K = 28;
      }
      break;
  }
  const bool arrow = p_Item->v_NextPopup == 1;
  s32 column = K;
  if (rtl() && !arrow) column = 0;
  s32 tx = P.x + column + 4;
  if (rtl()) tx -= 3;
  s32 tw = P.w - K - 5;
  if (arrow) tw -= K;
  const Position_t text{s(tx), s(P.y + (P.h - 21) / 2), s(tw), 21};
  if (p_Item->p_MainText == nullptr || p_Item->p_MainText[0] == 0 || text.w <= 0) return;
  char* copy = lk_AddText(p_Item->p_MainText);
  if (copy == nullptr) return;
  StringAbbreviation(copy, kFont, static_cast<u16>(text.w), 21);
  const u16 fmt = GetDisplayTextAlign(p_Item->p_MainText, static_cast<int>(std::strlen(p_Item->p_MainText)), nullptr, 0, 129);
  t_ColorMain colour;
  if (dim) {
    colour = lkwdg3_53GetWidgetColor(LKWDG_DIMMED_LIST_TEXT);
    gv_Opacity = lkwdg3_56GetWidgetOpacity(LKWDG_DIMMED_LIST_TEXT);
  } else {
    // The sliding text is not part of the image: the focused text is written once.
    colour = ucs_colour(v_Active ? UCS_FOCUS_FONT : UCS_FOCUS_BG);
  }
  lkwdg20_WriteText(&text, copy, kFont, colour, fmt);
  gv_Opacity = 100;
  lk_FreeMemory(&copy);
}

void lk_DisplayMenuChild(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspMenu& m = *p_Menu;
  t_DspChildMenu& d = data(p_Menu);
  lk_DisplayMenuChildBackground(&m.s_ScrollbarPos, 0);
  Position_t P = m.s_MenuPos;
  if (m.v_NbMenuList == 0) lk_DisplayMenuEmpty(p_Menu, &P);
  const bool in_child = m.v_ChildFocus == LK_CHILD_FOCUS_CHILD;
  const u16 L = m.v_MenuListHeight, F = d.v_FirstDspMenuIndex, C = d.v_CurMenuIndex;
  if (in_child && d.v_ParentType == CHILD_MENU_PARENT_1LINE_MENU && C != kNoFocus && m.v_NbMenuList != 0) {
    // The focus-scroll transition is not part of the image: the focus bar is drawn at once.
    const Position_t focus{P.x, s(m.s_MenuPos.y + (C - F) * L), P.w, s(L)};
    lk_DisplayMenuFocusBG(p_Menu, &focus);
  }
  for (u16 i = F; m.v_NbMenuList != 0 && i < F + m.v_NbDspMenuList && i < m.v_NbMenuList; ++i) {
    bool temporary = false;
    t_MenuPopupData* item = fetch_item(p_Menu, i, &temporary);
    if (item == nullptr) continue;
    P.y = s(m.s_MenuPos.y + (i - F) * L);
    P.h = s(L);
    lk_DisplayMenuChildListItem(p_Menu, m.v_IndexOrDisplayType, &P, item, i == C && in_child, i);
    release_item(&item, temporary);
  }
  if (m.s_Scrollbar.Type == KDX_SCROLLBAR_BAR) {
    const Position_t bar{rtl() ? s16{9} : s(m.s_MenuPos.x + m.s_MenuPos.w), m.s_MenuPos.y, 4, m.s_MenuPos.h};
    DisplayScrollbar(&bar, &m.s_Scrollbar);
  }
  if (m.v_FrameType != 0) DspFrame(m.s_TotalPos, m.v_FrameType);
  if (gs_MMITransitionEffect.v_TransStatus == LK_TRANS_STATUS_IDLE && d.v_ParentType == CHILD_MENU_PARENT_1LINE_MENU &&
      gv_LcdInvalidate == 1)
    lkoem31_LcdInvalidate(0, 0, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, 0, 0);
  gv_LcdInvalidate = 1;
  m.v_ChildDisplay = LK_CHILD_DISP_NONE;
  if (in_child) {
    if (!rtl()) {
      m.v_MoveKeyFilter |= LK_KEYBIT_LEFT | LK_KEYBIT_SOFTKEY2;
    } else {
      m.v_MoveKeyFilter |= LK_KEYBIT_RIGHT | LK_KEYBIT_SOFTKEY2;
      if ((m.v_UserKeyFilter & LK_KEYBIT_RIGHT) != 0) {
        m.v_MoveKeyFilter &= ~LK_KEYBIT_LEFT;
        m.v_UserKeyFilter = (m.v_UserKeyFilter & ~LK_KEYBIT_RIGHT) | LK_KEYBIT_LEFT;
      }
    }
  }
}

// ---- the preview of a one-line list's child -----------------------------------------------------------------
t_Menu1LineData* lk_GetChildData(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return nullptr;
  // The type is compared whole: a long list has no stored item.
  if (p_Menu->v_MenuType != LK_MENUTYPE_NORMAL_1LINE && p_Menu->v_MenuType != LK_MENUTYPE_WHEEL_1LINE) return nullptr;
  t_Menu1LineData* items = p_Menu->s_MenuData.s_Normal1Line.p_MenuData;
  if (items == nullptr || p_Menu->v_CurMenuIndex >= p_Menu->v_NbMenuList) return nullptr;
  return &items[p_Menu->v_CurMenuIndex];
}

void lk_DisplayChild(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  const t_Menu1LineData* item = lk_GetChildData(p_Menu);
  if (item == nullptr || item->s_Child.v_ChildType == LK_CHILDTYPE_NONE || item->v_HideState == 1) {
    lk6_look_timeout_stop(LK_TIMER_MENU_CHILD_DISPLAY);
    p_Menu->v_ChildDisplay = LK_CHILD_DISP_NONE;
    return;
  }
  switch (p_Menu->v_ChildDisplay) {
    case LK_CHILD_DISP_STEP_1:
      lk6_look_timeout_register(LK_TIMER_MENU_CHILD_DISPLAY, 500);
      p_Menu->v_ChildDisplay = LK_CHILD_DISP_STEP_2;
      break;
    case LK_CHILD_DISP_STEP_2:
      lk6_look_timeout_register(LK_TIMER_MENU_CHILD_DISPLAY, 20);
      p_Menu->v_ChildDisplay = LK_CHILD_DISP_STEP_LAST;
      break;
    case LK_CHILD_DISP_STEP_LAST:
      lk6_look_timeout_stop(LK_TIMER_MENU_CHILD_DISPLAY);
      lk_DisplayMenu1LIneChildItem(p_Menu, item);
      break;
    default: break;
  }
}

void lk_SetChildMenuFocusMode(t_DspMenu* p_Menu, u8 v_Mode) {
  if (p_Menu != nullptr && is_child_with_items(p_Menu)) p_Menu->v_ChildFocus = v_Mode;
}
u8 lk_GetChildMenuFocusMode(const t_DspMenu* p_Menu) {
  // Undefined for anything but a child menu with items: the parent's mode is answered.
  return p_Menu != nullptr ? p_Menu->v_ChildFocus : LK_CHILD_FOCUS_PARENT;
}

// ---- moves ----------------------------------------------------------------------------------------------------
bool lk_MoveChildMenuUpDown(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  t_DspMenu& m = *p_Menu;
  t_DspChildMenu& d = data(p_Menu);
  u16 first = m.v_FirstDspMenuIndex, cur = m.v_CurMenuIndex;
  const u16 old = cur;
  const u16 N = m.v_NbMenuList, D = m.v_NbDspMenuList;
  const bool numbered = (m.v_IndexOrDisplayType & LK_MENU_INDEX_MASK) == LK_MENUINDEX_NUMBER;
  bool consumed = false;
  auto jump = [&](u16 to) {
    cur = to;
    if (cur < first) first = cur;
    else if (first > static_cast<u16>(N - D)) first = static_cast<u16>(N - D);
    else if (cur > first + D - 1) first = static_cast<u16>(cur - D + 1);
    consumed = true;
  };
  switch (v_Key) {
    case HKBD_KEY_UP: lk_MoveUp(&first, &cur, N, D); break;
    case HKBD_KEY_DOWN: lk_MoveDown(&first, &cur, N, D); break;
    case HKBD_KEY_DIGIT:
      if (numbered && v_Digit >= 1 && v_Digit <= 12 && N >= v_Digit) jump(static_cast<u16>(v_Digit - 1));
      break;
    case HKBD_KEY_STAR:
      if (numbered && N > 10) jump(10);
      break;
    case HKBD_KEY_HASH:
      if (numbered && N > 11) jump(11);
      break;
    case HKBD_KEY_VOLUP:
      if ((m.v_MoveKeyFilter & LK_KEYBIT_VOLUP) == 0) lk_MovePageUp(&first, &cur, N, D);
      break;
    case HKBD_KEY_VOLDOWN:
      if ((m.v_MoveKeyFilter & LK_KEYBIT_VOLDOWN) == 0) lk_MovePageDown(&first, &cur, N, D);
      break;
    default: break;
  }
  if (cur != old) {
    m.v_CurMenuIndex = d.v_CurMenuIndex = cur;
    m.v_FirstDspMenuIndex = d.v_FirstDspMenuIndex = first;
    if (lk_CheckRememberMenuIndex(m.v_SG, m.v_MenuID)) lk_SetRememberMenuIndex(m.v_SG, m.v_MenuID, cur, first);
    consumed = true;
  }
  if (consumed) clear_dsptext();
  return consumed;
}

u8 lk_MoveChildMenuLeftRight(t_DspMenu* p_Menu, u16 v_Key) {
  t_DspMenu& m = *p_Menu;
  const u16 back = rtl() ? HKBD_KEY_RIGHT : HKBD_KEY_LEFT;
  if (v_Key != back && v_Key != HKBD_KEY_SOFTKEY2) return LK_MOVE_NONE;
  m.v_ChildFocus = LK_CHILD_FOCUS_PARENT;
  m.v_ChildDisplay = LK_CHILD_DISP_STEP_PARENT;
  if (v_Key == HKBD_KEY_SOFTKEY2) m.v_TransitionStop = true;
  clear_dsptext();
  return LK_MOVE_CLOSE_CHILD;
}

u8 lk_MoveChildMenu(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  if (p_Menu == nullptr) return LK_MOVE_NONE;
  switch (v_Key) {
    case HKBD_KEY_UP: case HKBD_KEY_DOWN: case HKBD_KEY_DIGIT: case HKBD_KEY_STAR: case HKBD_KEY_HASH:
    case HKBD_KEY_VOLUP: case HKBD_KEY_VOLDOWN:
      if (p_Menu->v_NbMenuList == 0) return LK_MOVE_NONE;
      return lk_MoveChildMenuUpDown(p_Menu, v_Key, v_Digit) ? LK_MOVE_CHANGED : LK_MOVE_NONE;
    case HKBD_KEY_LEFT: case HKBD_KEY_RIGHT: case HKBD_KEY_SOFTKEY2: return lk_MoveChildMenuLeftRight(p_Menu, v_Key);
    default: return LK_MOVE_NONE;
  }
}
