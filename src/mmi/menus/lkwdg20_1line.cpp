// The one-line list (LK_MENUTYPE_NORMAL_1LINE): one row of v_MenuListHeight pixels per item
// with an index column (number, radio mark, check mark or icon), a main icon, two added
// icons, a small added text and the main text; the type's row of the dispatch table, its
// layout, its drawing and its key moves.
//
// A list that holds its items keeps one array of t_Menu1LineData; a long list holds none
// and fetches each row it draws through p_GetMenuDataFunc into one temporary record.
// Load: one display per key, drawing only the v_NbDspMenuList rows of the window.
#include <cstring>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_image.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_timeout.h"
#include "mmi_draw/lkwdg.h"

namespace {
constexpr u16 kListFont = 18, kIndexFont = 0xF15, kNumberFont = 9;
constexpr u16 kFormatNumber = 0x85, kFormatSmall = 0x81;
constexpr u16 kImgChildOpen = 56002, kImgChildClosed = 56003;
constexpr u8 kSgCamera = 28, kSgCamcorder = 29;

t_DspNormalMenu1Line& data(t_DspMenu* m) { return m->s_MenuData.s_Normal1Line; }
bool holds_items(const t_DspMenu* m) { return !lkwdg20_IsLong(m); }
u8 index_kind(const t_DspMenu* m) { return m->v_IndexOrDisplayType & LK_MENU_INDEX_MASK; }
bool rtl() { return lkwdg20_RightToLeft(); }
s16 centre(s32 start, s32 span, s32 size) { return static_cast<s16>(size < span ? start + (span - size) / 2 : start); }

void reset_child(t_DspMenu* m) {
  m->v_ChildDisplay = LK_CHILD_DISP_NONE;
  m->v_ChildFocus = LK_CHILD_FOCUS_PARENT;
  m->v_ChildDirection = LK_CHILDDIR_NONE;
  m->v_ChildStartY = 0;
}

// The item of a row: the array entry, or for a long list a fresh record filled by the
// application (released with release_item).
t_Menu1LineData* fetch_item(t_DspMenu* m, u16 i, bool* temporary) {
  *temporary = false;
  if (holds_items(m)) {
    t_Menu1LineData* items = data(m).p_MenuData;
    return items != nullptr && i < m->v_NbMenuList ? &items[i] : nullptr;
  }
  if (m->p_GetMenuDataFunc == nullptr) return nullptr;
  auto* r = static_cast<t_Menu1LineData*>(lk_CreateMenuDataOne(LK_MENUDATA_1LINE));
  if (r == nullptr) return nullptr;
  m->p_GetMenuDataFunc(r, i);
  *temporary = true;
  return r;
}
void release_item(t_Menu1LineData** r, bool temporary) {
  if (!temporary || *r == nullptr) return;
  lk_DestroyMenuDataOne(LK_MENUDATA_1LINE, *r);
  lk_FreeMemory(r);
}

// Draws an icon of the item at (x, y) tinted for the row.
void icon_at(u16 image, s16 x, s16 y, bool active, bool dim) {
  const u8 role = dim ? (active ? LKWDG_DIMMED_FOCUSED_LIST_TEXT : LKWDG_DIMMED_LIST_TEXT)
                      : (active ? LKWDG_FOCUSED_LIST_ICON : LKWDG_LIST_ICON);
  gv_Opacity = lkwdg3_56GetWidgetOpacity(role);
  gs_TransColor = lkwdg3_53GetWidgetColor(role);
  const t_Images* img = lkres_GetImageInfo(image);
  if (img == nullptr || img->p_FirstImg == nullptr || img->p_FirstImg->bitmap == nullptr) return;
  const ImageTable_t& f = *img->p_FirstImg;
  lk4_8GraphicWindow(0, x, y, f.width, f.height, static_cast<u32>(f.width) * static_cast<u32>(f.height) * 2, 4, f.version,
                     f.bitmap, 37, 0);
}
void icon_centred(u16 image, s32 x, s32 w, s32 y, s32 h, bool active, bool dim) {
  s16 iw = 0, ih = 0;
  if (!lkwdg20_IconSize(image, &iw, &ih)) return;
  icon_at(image, centre(x, w, iw), centre(y, h, ih), active, dim);
}

// The soft keys of a check list again from the saved ones (copies: the redraw replaces the
// record the labels live in).
void redraw_check_softkeys(bool keep_left, bool keep_centre) {
  const auto* sk = static_cast<const t_DspSoftkey*>(lk6_GetRestoreData(RESTORE_SOFTKEY, 0xFF));
  if (sk == nullptr) return;
  char left[LK_SOFTKEY_LABEL_MAX + 1] = {}, right[LK_SOFTKEY_LABEL_MAX + 1] = {}, mid[LK_SOFTKEY_LABEL_MAX + 1] = {};
  auto copy = [](char* out, const char* in) {
    if (in != nullptr) std::strncat(out, in, LK_SOFTKEY_LABEL_MAX);
  };
  if (keep_left) copy(left, sk->p_LeftText);
  copy(right, sk->p_RightText);
  if (keep_centre) copy(mid, sk->p_CenterText);
  const u16 li = keep_left ? sk->v_LeftIcon : 0, ri = sk->v_RightIcon, type = sk->v_Type;
  DrawSoftkey(left[0] != 0 ? left : nullptr, li, right[0] != 0 ? right : nullptr, ri, mid[0] != 0 ? mid : nullptr,
              keep_centre ? LK_ICON_CHECK_SELECT : 0, static_cast<u8>(type), 0);
}

// Writes a text shortened to the window.
void write_once(const Position_t& win, const char* text, u16 font, u16 base_format) {
  char* copy = lk_AddText(text);
  if (copy == nullptr) return;
  StringAbbreviation(copy, font, static_cast<u16>(win.w), static_cast<u16>(win.h));
  const int len = static_cast<int>(std::strlen(text));
  const u16 fmt = GetDisplayTextAlign(text, len, copy, static_cast<int>(std::strlen(copy)), base_format);
  lkwdg20_WriteText(&win, copy, font, f_color, fmt);
  lk_FreeMemory(&copy);
}
}  // namespace

// ---- the type's table entries ----------------------------------------------------------------------------
void lk_CreateMenuNormal1Line(t_DspMenu* p_Menu, u16 v_Count) {
  if (p_Menu == nullptr || v_Count == 0 || lkwdg20_IsLong(p_Menu)) return;
  auto* items = static_cast<t_Menu1LineData*>(lkwdg20_Alloc(static_cast<u32>(sizeof(t_Menu1LineData)) * v_Count));
  if (items == nullptr) return;
  for (u16 i = 0; i < v_Count; ++i) lk_InitMenuDataOne(LK_MENUDATA_1LINE, &items[i]);
  data(p_Menu).p_MenuData = items;
}

void lk_DestroyMenuNormal1Line(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspNormalMenu1Line& d = data(p_Menu);
  if (!lkwdg20_IsLong(p_Menu) && d.p_MenuData != nullptr)
    for (u16 i = 0; i < p_Menu->v_NbMenuList; ++i) lk_DestroyMenuDataOne(LK_MENUDATA_1LINE, &d.p_MenuData[i]);
  lk_FreeMemory(&d.p_MenuData);
  d.v_FirstDspMenuIndex = 0;
  d.v_CurMenuIndex = 0;
}

void lk_AddMenuNormal1Line(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value) {
  if (p_Menu == nullptr || p_Menu->v_NbMenuList == 0 || v_Index >= p_Menu->v_NbMenuList || lkwdg20_IsLong(p_Menu) ||
      v_Kind > LK_MITEM_NORMAL1_VALUE_ICON || data(p_Menu).p_MenuData == nullptr)
    return;
  t_Menu1LineData& r = data(p_Menu).p_MenuData[v_Index];
  const char* text = static_cast<const char*>(p_Item);
  switch (v_Kind) {
    case LK_MITEM_NORMAL1_MAIN_TEXT: lk_AddItemText(&r.p_MainText, text); break;
    case LK_MITEM_NORMAL1_MAIN_ICON:
      lk_AddItemImage(&r.v_MainIconIndex, &r.p_MainIconBitmap, &r.s_IconDispExtInfo, p_Item, v_Value);
      break;
    case LK_MITEM_NORMAL1_ADDED_ICON1:
      lk_AddItemImage(&r.v_Icon1Index, &r.p_Icon1Bitmap, &r.s_IconDispExtInfo, p_Item, v_Value);
      break;
    case LK_MITEM_NORMAL1_ADDED_ICON2:
      lk_AddItemImage(&r.v_Icon2Index, &r.p_Icon2Bitmap, &r.s_IconDispExtInfo, p_Item, v_Value);
      break;
    case LK_MITEM_NORMAL1_ADDED_TEXT1: lk_AddItemText(&r.p_Text1, text); break;
    case LK_MITEM_NORMAL1_USER_INTEGER: r.v_Integer = v_Value; break;
    case LK_MITEM_NORMAL1_VALUE_TEXT: lk_AddItemText(&r.p_ValueText, text); break;
    case LK_MITEM_NORMAL1_VALUE_ICON:
      lk_AddItemImage(&r.v_ValueIconIndex, &r.p_ValueIconBitmap, &r.s_IconDispExtInfo, p_Item, v_Value);
      break;
    default: break;
  }
}

const void* lk_GetMenuNormal1Line(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value) {
  if (p_Menu == nullptr || p_Menu->v_NbMenuList == 0 || v_Index >= p_Menu->v_NbMenuList || lkwdg20_IsLong(p_Menu) ||
      v_Kind > LK_MITEM_NORMAL1_VALUE_ICON || data(p_Menu).p_MenuData == nullptr)
    return nullptr;
  const t_Menu1LineData& r = data(p_Menu).p_MenuData[v_Index];
  auto out = [&](u16 v) {
    if (p_Value != nullptr) *p_Value = v;
  };
  switch (v_Kind) {
    case LK_MITEM_NORMAL1_MAIN_TEXT: return r.p_MainText;
    case LK_MITEM_NORMAL1_MAIN_ICON: out(r.v_MainIconIndex); return r.p_MainIconBitmap;
    case LK_MITEM_NORMAL1_ADDED_ICON1: out(r.v_Icon1Index); return r.p_Icon1Bitmap;
    case LK_MITEM_NORMAL1_ADDED_ICON2: out(r.v_Icon2Index); return r.p_Icon2Bitmap;
    case LK_MITEM_NORMAL1_ADDED_TEXT1: return r.p_Text1;
    case LK_MITEM_NORMAL1_USER_INTEGER: out(r.v_Integer); return nullptr;
    case LK_MITEM_NORMAL1_VALUE_TEXT: return r.p_ValueText;
    case LK_MITEM_NORMAL1_VALUE_ICON: out(r.v_ValueIconIndex); return r.p_ValueIconBitmap;
    default: return nullptr;
  }
}

u8 lk_GetMenuHideStateNormal1Line(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu == nullptr) return 0;
  bool temporary = false;
  t_Menu1LineData* r = fetch_item(p_Menu, v_Index, &temporary);
  const u8 hidden = r != nullptr && r->v_HideState == 1 ? 1 : 0;
  release_item(&r, temporary);
  return hidden;
}

// ---- make -----------------------------------------------------------------------------------------------------
u8 lk_MakeMenuNormal1Line(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType) {
  if (p_Menu == nullptr) return 0;
  t_DspMenu& m = *p_Menu;
  if (m.s_MenuSearch.v_EditorId != LK_NO_SEARCH_EDITOR) {
    m.s_TotalPos.y = static_cast<s16>(m.s_TotalPos.y + 36);
    m.s_TotalPos.h = static_cast<s16>(m.s_TotalPos.h - 36);
  }
  const s16 F = m.v_FrameType == 1 ? 2 : 0;
  s16 S = 0;
  const u16 L = m.v_MenuListHeight;
  if (m.v_ScrollbarType == 1) {
    const bool overflow = L != 0 && m.s_TotalPos.h / static_cast<s32>(L) < static_cast<s32>(m.v_NbMenuList);
    S = overflow ? 4 : 0;
    m.s_Scrollbar.Type = overflow ? KDX_SCROLLBAR_BAR : KDX_SCROLLBAR_NONE;
  }
  m.s_MenuPos.x = rtl() ? static_cast<s16>(F + S) : static_cast<s16>(m.s_TotalPos.x + F);
  m.s_MenuPos.y = static_cast<s16>(m.s_TotalPos.y + F);
  m.s_MenuPos.w = static_cast<s16>(m.s_TotalPos.w - S - 2 * F);
  m.s_MenuPos.h = static_cast<s16>(m.s_TotalPos.h - 2 * F);
  if (S == 4) {
    m.s_ScrollbarPos = {rtl() ? s16{0} : static_cast<s16>(m.s_MenuPos.x + m.s_MenuPos.w), m.s_MenuPos.y, 4, m.s_MenuPos.h};
  } else {
    m.s_ScrollbarPos = {0, 0, 0, 0};
  }
  m.v_NbDspMenuList = lk_GetNbDspMenuList(static_cast<u16>(m.s_MenuPos.h), L);
  if (m.v_NbDspMenuList > m.v_NbMenuList) {
    m.v_NbDspMenuList = m.v_NbMenuList;
    m.v_FirstDspMenuIndex = 0;
  }
  if (lk_CheckRememberMenuIndex(m.v_SG, m.v_MenuID))
    lk_GetRememberMenuIndex(m.v_SG, m.v_MenuID, &m.v_CurMenuIndex, &m.v_FirstDspMenuIndex);
  const u16 N = m.v_NbMenuList, D = m.v_NbDspMenuList;
  u16 first = m.v_FirstDspMenuIndex, cur = m.v_CurMenuIndex;
  if (first > static_cast<u16>(N - D)) first = static_cast<u16>(N - D);
  if (cur < first) first = cur;
  else if (cur > static_cast<u16>(first + D - 1)) first = static_cast<u16>(cur - D + 1);
  if (cur > static_cast<u16>(N - 1)) {
    cur = static_cast<u16>(N - 1);
    first = static_cast<u16>(N - D);
  }
  data(p_Menu).v_FirstDspMenuIndex = m.v_FirstDspMenuIndex = first;
  data(p_Menu).v_CurMenuIndex = m.v_CurMenuIndex = cur;
  m.v_IndexOrDisplayType = static_cast<u8>(v_IndexOrDisplayType);
  if (S == 4) {
    m.s_Scrollbar.Total = N;
    m.s_Scrollbar.Cur = cur;
    m.s_Scrollbar.FirstDsp = first;
    m.s_Scrollbar.nbDsp = D;
  }
  if (m.v_ChildFocus == LK_CHILD_FOCUS_RETURN) {
    m.v_ChildFocus = LK_CHILD_FOCUS_CHILD;
    return 1;
  }
  m.v_ChildFocus = LK_CHILD_FOCUS_PARENT;
  return 0;
}

// ---- display --------------------------------------------------------------------------------------------------
void lk_DisplayMenuNormal1Line(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspMenu& m = *p_Menu;
  const Position_t P = m.s_MenuPos;
  const u16 L = m.v_MenuListHeight;
  const u16 first = data(p_Menu).v_FirstDspMenuIndex, cur = data(p_Menu).v_CurMenuIndex;
  lk_DisplayMenuUnfocusBG(p_Menu, &P);
  const u16 slots = m.v_NbDspMenuList == 0 || L == 0 ? 0 : static_cast<u16>(P.h / L);
  for (u16 k = 1; k <= slots; ++k)
    lk_MakeTransparentScreenLine(P.x, static_cast<s16>(P.y + k * L - 1), P.w, 1, 0, 3,
                                 lkwdg3_56GetWidgetOpacity(LKWDG_LIST_LINE), 0, lkwdg3_53GetWidgetColor(LKWDG_LIST_LINE));
  if (m.v_NbMenuList == 0) {
    lk_DisplayMenuEmpty(p_Menu, &P);
    reset_child(p_Menu);
  } else {
    // The menu-scroll transition is not part of the image: the focus bar is drawn at once.
    const Position_t focus{P.x, static_cast<s16>(P.y + L * (cur - first)), P.w, static_cast<s16>(L)};
    lk_DisplayMenuFocusBG(p_Menu, &focus);
    m.s_FocusPos = focus;
  }
  bool value_rect = false;
  Position_t value{};
  bool has_child_item = false;
  if (holds_items(p_Menu) && data(p_Menu).p_MenuData != nullptr)
    for (u16 i = 0; i < m.v_NbMenuList; ++i) has_child_item = has_child_item || data(p_Menu).p_MenuData[i].s_Child.v_ChildType != 0;
  for (u16 i = first; m.v_NbMenuList != 0 && i < first + m.v_NbDspMenuList; ++i) {
    if (holds_items(p_Menu) && data(p_Menu).p_MenuData == nullptr) break;
    bool temporary = false;
    t_Menu1LineData* item = fetch_item(p_Menu, i, &temporary);
    const Position_t row{P.x, static_cast<s16>(P.y + L * (i - first)), P.w, static_cast<s16>(L)};
    const bool active = i == cur && item != nullptr;
    if (active) {
      if (item->p_ValueText != nullptr || item->v_ValueIconIndex != 0 || item->p_ValueIconBitmap != nullptr) {
        value_rect = true;
        reset_child(p_Menu);
        value = {rtl() ? row.x : static_cast<s16>(row.x + 40),
                 static_cast<s16>(first + slots - 1 == i ? row.y - 33 : row.y + L - 3), static_cast<s16>(row.w - 40), 36};
      } else if (item->s_Child.v_ChildType != 0) {
        if (item->v_HideState == 1) {
          reset_child(p_Menu);
        } else {
          m.v_ChildDisplay = m.v_ChildDisplay == LK_CHILD_DISP_STEP_CHILD || m.v_ChildDisplay == LK_CHILD_DISP_STEP_PARENT
                                 ? LK_CHILD_DISP_STEP_LAST
                                 : LK_CHILD_DISP_STEP_START;
          if (cur - first < slots / 2) {
            m.v_ChildDirection = LK_CHILDDIR_DOWN;
            m.v_ChildStartY = static_cast<u16>(row.y + 31);
          } else {
            m.v_ChildDirection = LK_CHILDDIR_UP;
            m.v_ChildStartY = static_cast<u16>(row.y + 5);
          }
        }
      } else {
        reset_child(p_Menu);
      }
    }
    if (item != nullptr) lk_DisplayMenu1LIneListItem(p_Menu, m.v_IndexOrDisplayType, &row, item, active, i);
    release_item(&item, temporary);
  }
  if (m.v_NbMenuList == 1 && m.v_WildType == LK_MENU_WILD_BUTTON && index_kind(p_Menu) != LK_MENUINDEX_NUMBER) {
    const Position_t second{P.x, static_cast<s16>(P.y + L), P.w, static_cast<s16>(L)};
    lk_DisplayMenuEmpty(p_Menu, &second);
    reset_child(p_Menu);
  }
  if (value_rect && m.s_TransItem.v_TransItemStatus != LK_TRANS_STATUS_BUSY) {
    bool temporary = false;
    t_Menu1LineData* item = fetch_item(p_Menu, cur, &temporary);
    if (item != nullptr && item->v_HideState != 1) lk_DisplayMenu1LIneValueItem(p_Menu, item, &value);
    release_item(&item, temporary);
  }
  if (m.s_ScrollbarPos.w != 0) {
    m.s_Scrollbar.Cur = cur;
    m.s_Scrollbar.nbDsp = m.v_NbDspMenuList;
    m.s_Scrollbar.FirstDsp = first;
    DisplayScrollbar(&m.s_ScrollbarPos, &m.s_Scrollbar);
  }
  if (m.v_FrameType != 0) DspFrame(m.s_TotalPos, m.v_FrameType);
  if (holds_items(p_Menu) && has_child_item) {
    const u32 bit = rtl() ? LK_KEYBIT_LEFT : LK_KEYBIT_RIGHT;
    if (m.v_ChildDisplay != 0) m.v_MoveKeyFilter |= bit;
    else m.v_MoveKeyFilter &= ~bit;
  }
  if (m.v_ChildDisplay != LK_CHILD_DISP_STEP_LAST && gv_LcdInvalidate == 1 &&
      gs_MMITransitionEffect.v_TransStatus == LK_TRANS_STATUS_IDLE)
    lkoem31_LcdInvalidate(0, 0, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, 0, 0);
  gv_LcdInvalidate = 1;
}

// ---- rows -------------------------------------------------------------------------------------------------------
void lk_DisplayMenu1LIneListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_Menu1LineData* p_Item,
                                 bool v_Active, u16 v_Index) {
  if (p_Menu == nullptr || p_Row == nullptr || p_Item == nullptr) return;
  t_DspMenu& m = *p_Menu;
  const Position_t R = *p_Row;
  const s32 L = m.v_MenuListHeight;
  const u8 check = lk_GetCheckMenuState(p_Menu, v_Index);
  const u8 kind = v_IndexKind & LK_MENU_INDEX_MASK;
  bool dim = p_Item->v_HideState == 1 || (check & LK_CHECKTYPE_MASK) == LK_CHECKTYPE_HIDE;
  const bool A = v_Active;
  const bool child_open = A && p_Item->s_Child.v_ChildType != 0 && m.v_ChildDisplay != 0;
  const bool busy = m.s_TransItem.v_TransItemStatus == LK_TRANS_STATUS_BUSY;
  if (A && !busy && p_Item->s_Child.v_ChildType != 0 && m.v_ChildDisplay != 0 && m.v_ChildDirection != 0) {
    const s16 y = static_cast<s16>(m.v_ChildDirection == LK_CHILDDIR_DOWN ? m.v_ChildStartY + 2 : m.v_ChildStartY - 13);
    u16 image = m.v_ChildFocus == LK_CHILD_FOCUS_CHILD ? kImgChildOpen : kImgChildClosed;
    if (rtl()) image = image == kImgChildOpen ? kImgChildClosed : kImgChildOpen;
    gs_TransColor = lk25_5GetUCSColor(UCS_FOCUS_FONT, UCS_BRIGHTNESS_ORIGINAL, 0);
    const t_Images* img = lkres_GetImageInfo(image);
    if (img != nullptr && img->p_FirstImg != nullptr && img->p_FirstImg->bitmap != nullptr) {
      const ImageTable_t& f = *img->p_FirstImg;
      lk4_8GraphicWindow(0, rtl() ? 155 : 165, y, f.width, f.height, static_cast<u32>(f.width * f.height * 2), 4, f.version,
                         f.bitmap, 37, 0);
    }
  }
  if (v_Index == m.v_WildIndex) {
    if (m.v_WildType == LK_MENU_WILD_BUTTON && kind != LK_MENUINDEX_NUMBER) {
      lk_DisplayMenu1LIneListItemWildButton(p_Menu, &R, p_Item, A);
      return;
    }
    if (m.v_WildType == LK_MENU_WILD_OUTLINE) {
      const Position_t box{R.x, R.y, R.w, static_cast<s16>(L)};
      lk_DrawBoxScreen(&box, 2, lk25_5GetUCSColor(UCS3_LISTFONT, lk25_41GetUCS3Brightness(UCS3_LISTFONT), 0), 0, 1, 1, 1, 1, 0);
    }
  }
  const s32 W = lk_IsHorizontalUI() != 0 ? L : 28;
  const s32 X0 = R.x + 5;
  s32 Q = X0 + 7;
  s16 iw = 0, ih = 0;
  const bool main_icon = p_Item->v_MainIconIndex != 0 && lkwdg20_IconSize(p_Item->v_MainIconIndex, &iw, &ih);
  switch (kind) {
    case LK_MENUINDEX_NONE:
      if (main_icon) {
        if (rtl()) icon_at(p_Item->v_MainIconIndex, static_cast<s16>(240 - X0 - W), centre(R.y, L, ih), A, dim);
        else icon_centred(p_Item->v_MainIconIndex, X0, W + 7, R.y, L, A, dim);
        Q = X0 + W + 7;
      }
      break;
    case LK_MENUINDEX_NUMBER: {
      if (v_Index == m.v_WildIndex && m.v_WildType == LK_MENU_WILD_BUTTON) {
        const Position_t rest{static_cast<s16>(R.x + 25), R.y, static_cast<s16>(R.w - 25), R.h};
        lk_DisplayMenu1LIneListItemWildButton(p_Menu, &rest, p_Item, A);
        return;
      }
      char text[6];
      lk_MakeIndexNumber(m.v_NbMenuList, text, sizeof text, v_Index);
      s16 y = centre(R.y, L, 16);
      if (child_open) y = static_cast<s16>(m.v_ChildDirection == LK_CHILDDIR_DOWN ? R.y + 2 : R.y + 10);
      const Position_t win{static_cast<s16>(rtl() ? 222 - X0 : X0), y, 18, 16};
      lk_MenuFontColor(A, p_Item->v_HideState);
      lkwdg20_WriteText(&win, text, kNumberFont, f_color, kFormatNumber);
      Q = X0 + 25;
      break;
    }
    case LK_MENUINDEX_RADIO: {
      const u16 image = v_Index == m.v_RadioOnIndex ? LK_IMG_RADIO_ON : LK_IMG_RADIO_OFF;
      s16 rw = 0, rh = 0;
      if (lkwdg20_IconSize(image, &rw, &rh)) icon_at(image, static_cast<s16>(rtl() ? R.x + R.w - 32 : X0), centre(R.y, L, rh), A, dim);
      Q = X0 + 28 + 7;
      if (main_icon) {
        icon_at(p_Item->v_MainIconIndex, static_cast<s16>(rtl() ? 180 - X0 : X0 + 35), centre(R.y, L, ih), A, dim);
        Q += iw + 7;
      }
      break;
    }
    case LK_MENUINDEX_CHECK: {
      const u8 ctype = check & LK_CHECKTYPE_MASK;
      const u16 mark = (check & LK_CHECKSTATE_MASK) == 1 ? LK_IMG_CHECK_ON : LK_IMG_CHECK_OFF;
      s32 C;
      if (ctype == LK_CHECKTYPE_NONE) {
        if (main_icon) {
          if (rtl()) icon_at(p_Item->v_MainIconIndex, static_cast<s16>(190 - X0), centre(R.y, L, ih), A, dim);
          else icon_centred(p_Item->v_MainIconIndex, X0 + W, W + 7, R.y, L, A, dim);
        }
        C = main_icon ? 2 * W : W;
      } else if (ctype == LK_CHECKTYPE_2ND || ctype == LK_CHECKTYPE_2ND_END) {
        const t_ColorMain c = lk25_5GetUCSColor(A ? UCS_FOCUS_FONT : UCS_UNFOCUS_FONT, UCS_BRIGHTNESS_ORIGINAL, 0);
        const s16 lx = static_cast<s16>(rtl() ? 230 - X0 : centre(X0, W, 1));
        const s16 lh = static_cast<s16>(ctype == LK_CHECKTYPE_2ND ? L : L / 2);
        lk_MakeTransparentScreenLine(lx, R.y, 1, lh, 0, 3, 40, 0, c);
        lk_MakeTransparentScreenLine(static_cast<s16>(rtl() ? 231 - X0 - W / 2 : lx), static_cast<s16>(R.y + L / 2),
                                     static_cast<s16>(W / 2), 1, 0, 3, 40, 0, c);
        s16 mw = 0, mh = 0;
        if (lkwdg20_IconSize(mark, &mw, &mh)) {
          if (rtl()) icon_at(mark, static_cast<s16>(190 - X0), centre(R.y, L, mh), A, dim);
          else icon_centred(mark, X0 + W, W, R.y, L, A, dim);
        }
        if (main_icon) icon_centred(p_Item->v_MainIconIndex, rtl() ? X0 - 2 * W : X0 + 2 * W, W + 7, R.y, L, A, dim);
        C = main_icon ? 3 * W : 2 * W;
      } else {
        s16 mw = 0, mh = 0;
        if (lkwdg20_IconSize(mark, &mw, &mh)) {
          if (rtl()) icon_at(mark, static_cast<s16>(215 - X0), centre(R.y, L, mh), A, dim);
          else icon_centred(mark, X0, W, R.y, L, A, dim);
        }
        if (main_icon) {
          if (rtl()) icon_at(p_Item->v_MainIconIndex, static_cast<s16>(190 - X0), centre(R.y, L, ih), A, dim);
          else icon_centred(p_Item->v_MainIconIndex, X0 + W, W + 7, R.y, L, A, dim);
        }
        C = main_icon ? 2 * W : 28;
        if (A) {
          if (dim) redraw_check_softkeys((m.v_UserKeyFilter & LK_KEYBIT_SOFTKEY1) != 0, false);
          else redraw_check_softkeys(true, true);
        }
      }
      Q = X0 + C + 7;
      break;
    }
    default:
      if (main_icon) {
        t_ColorMain tint = p_Item->s_IconDispExtInfo.v_IconColor;
        if (tint == LK_TRANSPARENT_KEY)
          tint = lkwdg3_53GetWidgetColor(dim ? LKWDG_DIMMED_LIST_MAIN_ICON : A ? LKWDG_FOCUSED_LIST_MAIN_ICON : LKWDG_LIST_MAIN_ICON);
        s32 x = centre(X0, W + 7, iw);
        if (rtl()) x = kind == LK_MENUINDEX_USER_IMAGE ? R.x + R.w - iw - 2 : 233 - X0;
        gs_TransColor = tint;
        const t_Images* img = lkres_GetImageInfo(p_Item->v_MainIconIndex);
        if (img != nullptr && img->p_FirstImg != nullptr && img->p_FirstImg->bitmap != nullptr)
          lk4_8GraphicWindow(0, static_cast<s16>(x), centre(R.y, L, ih), iw, ih, static_cast<u32>(iw * ih * 2), 4,
                             img->p_FirstImg->version, img->p_FirstImg->bitmap, p_Item->s_IconDispExtInfo.v_Rop, 0);
        Q = X0 + W + 7;
      }
      break;
  }
  // Added icon 1, added icon 2, added text.
  s32 B1 = 0, B2 = 0, B3 = 0;
  s16 aw = 0, ah = 0;
  if (p_Item->v_Icon1Index != 0 && lkwdg20_IconSize(p_Item->v_Icon1Index, &aw, &ah)) {
    B1 = aw > L ? L + 7 : L;
    const s32 bx = rtl() ? 240 - (R.x + Q) - L : R.x + Q;
    s32 by = R.y, bh = L;
    if (child_open) {
      by = m.v_ChildDirection == LK_CHILDDIR_DOWN ? R.y + 2 : R.y + 10;
      bh = 24;
    }
    icon_centred(p_Item->v_Icon1Index, bx, B1, by, bh, A, dim);
  }
  if (p_Item->v_Icon2Index != 0 && lkwdg20_IconSize(p_Item->v_Icon2Index, &aw, &ah)) {
    icon_centred(p_Item->v_Icon2Index, rtl() ? R.x : R.x + R.w - L - 7, L + 7, R.y, L, A, dim);
    B2 = L;
  }
  if (p_Item->p_Text1 != nullptr) {
    const u16 T = CountImagLength(p_Item->p_Text1, static_cast<int>(std::strlen(p_Item->p_Text1)), kIndexFont);
    if (T != 0) {
      s32 x = R.x + R.w - B2 - (T + 4);
      if (rtl()) x = kind == LK_MENUINDEX_USER_IMAGE && B2 != 0 ? R.x + L + 8 : R.x + 7;
      const Position_t box{static_cast<s16>(x), centre(R.y, L, 21), static_cast<s16>(T + 4), 21};
      lk_MenuFontColor(A, p_Item->v_HideState);
      lkwdg20_WriteText(&box, p_Item->p_Text1, kIndexFont, f_color,
                        GetDisplayTextAlign(p_Item->p_Text1, static_cast<int>(std::strlen(p_Item->p_Text1)), nullptr, 0,
                                            kFormatSmall));
      B3 = T + 4;
    }
  }
  if (p_Item->p_MainText == nullptr) return;
  s32 y = centre(R.y, R.h, 24);
  if (child_open && lk_IsLargeFocusMenu(p_Menu)) y = m.v_ChildDirection == LK_CHILDDIR_DOWN ? R.y + 2 : R.y + 10;
  s32 x = R.x + Q + B1;
  s32 w = R.w - 7 - Q - B1 - B3 - B2;
  if (rtl()) {
    const s32 base = m.s_ScrollbarPos.w + B3;
    if (!main_icon) x = base + (B2 != 0 ? B2 : 3);
    else if (kind == LK_MENUINDEX_USER_IMAGE) x = base + (B2 != 0 ? B2 + 2 : 2);
    else x = base + (B2 != 0 ? B2 + 3 : 3);
    if (!main_icon && (lk_IsMenuInMenuStack(LK_STACK_MENU, kSgCamera, 21) || lk_IsMenuInMenuStack(LK_STACK_MENU, kSgCamcorder, 8)))
      w = R.w - 17 - Q - B1 - B3 - B2;
  }
  const Position_t win{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), 24};
  if (dim) {
    lk_MenuFontColor(A, 1);
    write_once(win, p_Item->p_MainText, kListFont, kFormatSmall);
  } else if (!A) {
    lk_MenuFontColor(false, p_Item->v_HideState);
    write_once(win, p_Item->p_MainText, kListFont, kFormatSmall);
  } else {
    // Focused: the sliding display texts are not part of the image, the text is written
    // once in the focused colour.
    lk_MenuFontColor(true, 0);
    write_once(win, p_Item->p_MainText, kListFont, kFormatSmall);
  }
}

void lk_DisplayMenu1LIneListItemWildButton(t_DspMenu* p_Menu, const Position_t* p_Row, const t_Menu1LineData* p_Item,
                                           bool v_Active) {
  if (p_Menu == nullptr || p_Row == nullptr || p_Item == nullptr) return;
  const Position_t R = *p_Row;
  s32 by = R.y + 5, bh = R.h - 10;
  if (lk_IsLargeFocusMenu(p_Menu)) {
    const s32 margin = v_Active ? (R.h - 28) / 2 : (R.h - 26) / 2;
    by = R.y + margin;
    bh = R.h - 2 * margin;
  }
  s32 advance = R.x + 5 + 7;
  s32 icon_col = 0;
  s16 iw = 0, ih = 0;
  if (p_Item->v_MainIconIndex != 0 && lkwdg20_IconSize(p_Item->v_MainIconIndex, &iw, &ih)) {
    const s32 start = rtl() ? 240 - (R.x + 7) - bh : R.x + 7;
    gs_TransColor = lkwdg3_53GetWidgetColor(v_Active ? LKWDG_FOCUSED_LIST_MAIN_ICON : LKWDG_LIST_MAIN_ICON);
    const t_Images* img = lkres_GetImageInfo(p_Item->v_MainIconIndex);
    if (img != nullptr && img->p_FirstImg != nullptr && img->p_FirstImg->bitmap != nullptr)
      lk4_8GraphicWindow(0, centre(start, bh, iw), centre(by, bh, ih), iw, ih, static_cast<u32>(iw * ih * 2), 4,
                         img->p_FirstImg->version, img->p_FirstImg->bitmap, 37, 0);
    icon_col = bh > iw + 7 ? bh : iw + 7;
    advance = R.x + 7 + icon_col;
  } else if (index_kind(p_Menu) == LK_MENUINDEX_CHECK) {
    const u8 b = lk_GetCheckMenuState(p_Menu, p_Menu->v_CurMenuIndex);
    const u16 mark = (b & LK_CHECKSTATE_MASK) == 1 ? LK_IMG_CHECK_ON : LK_IMG_CHECK_OFF;
    if ((b & LK_CHECKTYPE_MASK) != LK_CHECKTYPE_NONE) icon_centred(mark, R.x + 5, 28, by, bh, v_Active, p_Item->v_HideState == 1);
    advance = R.x + 5 + 28 + 7;
    if (v_Active) redraw_check_softkeys(p_Item->v_HideState != 1, false);
  }
  if (p_Item->p_MainText == nullptr) return;
  const s32 x = rtl() ? p_Menu->s_ScrollbarPos.w : advance;
  const s32 w = R.w - (advance - R.x) - 7;
  const Position_t win{static_cast<s16>(x), centre(by, bh, 24), static_cast<s16>(w), 24};
  if (v_Active) {
    lk_MenuFontColor(true, 0);
    write_once(Position_t{static_cast<s16>(win.x - 2), win.y, static_cast<s16>(win.w + 2), 24}, p_Item->p_MainText, kListFont,
               kFormatSmall);
  } else {
    f_color = lkwdg3_53GetWidgetColor(LKWDG_LIST_TEXT);
    gv_Opacity = lkwdg3_56GetWidgetOpacity(LKWDG_LIST_TEXT);
    write_once(win, p_Item->p_MainText, kListFont, kFormatSmall);
  }
}

// The one-line layout shows no value box.
void lk_DisplayMenu1LIneValueItem(t_DspMenu*, const t_Menu1LineData*, const Position_t*) {}

void lk_DisplayMenu1LIneChildItem(t_DspMenu* p_Menu, const t_Menu1LineData* p_Item) {
  if (p_Menu == nullptr || p_Item == nullptr || p_Item->s_Child.v_ChildType != LK_CHILDTYPE_MENU) return;
  const u8 direction = p_Menu->v_ChildDirection;
  const u16 start = p_Menu->v_ChildStartY;
  const t_mcc* script = p_Item->s_Child.p_ChildMenuMcc;
  if (p_Menu->v_ChildFocus != 0) {
    lk_AddMenuStack(nullptr, LK_STACK_MENU, p_Menu);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_MENU);
  } else {
    gs_look.s_me.s_RestoreScrMemProc.v_FlagUse = 0;
    p_Menu->v_SaveContextCause = LK_SAVE_CTX_CHILD;
    lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  }
  p_Menu->v_ChildDirection = direction;
  p_Menu->v_ChildStartY = start;
  if (script != nullptr) lk2_transfer_menu_edit_fsm(script, nullptr);
}

// ---- moves --------------------------------------------------------------------------------------------------------
u8 lk_MoveNormalMenu1LineUpDown(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  t_DspMenu& m = *p_Menu;
  t_DspNormalMenu1Line& d = data(p_Menu);
  d.v_CurMenuIndex = m.v_CurMenuIndex;
  d.v_FirstDspMenuIndex = m.v_FirstDspMenuIndex;
  const u16 old = d.v_CurMenuIndex, old_first = d.v_FirstDspMenuIndex;
  const u16 N = m.v_NbMenuList, D = m.v_NbDspMenuList;
  const bool numbered = index_kind(p_Menu) == LK_MENUINDEX_NUMBER;
  u8 result = LK_MOVE_NONE;
  switch (v_Key) {
    case HKBD_KEY_DIGIT:
      if (numbered && v_Digit >= 1 && v_Digit <= 12 && v_Digit <= N) {
        d.v_CurMenuIndex = static_cast<u16>(v_Digit - 1);
        if (d.v_CurMenuIndex < d.v_FirstDspMenuIndex) d.v_FirstDspMenuIndex = d.v_CurMenuIndex;
        else if (d.v_FirstDspMenuIndex > static_cast<u16>(N - D)) d.v_FirstDspMenuIndex = static_cast<u16>(N - D);
        else if (d.v_CurMenuIndex > d.v_FirstDspMenuIndex + D - 1) d.v_FirstDspMenuIndex = static_cast<u16>(d.v_CurMenuIndex - D + 1);
        result = LK_MOVE_CHANGED;
      }
      break;
    case HKBD_KEY_UP: lk_MoveUp(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D); break;
    case HKBD_KEY_DOWN: lk_MoveDown(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D); break;
    case HKBD_KEY_STAR:
      if (numbered && N > 10) {
        d.v_CurMenuIndex = 10;
        result = LK_MOVE_CHANGED;
      }
      break;
    case HKBD_KEY_HASH:
      if (numbered && N > 11) {
        d.v_CurMenuIndex = 11;
        result = LK_MOVE_CHANGED;
      }
      break;
    case HKBD_KEY_OK:
      result = index_kind(p_Menu) == LK_MENUINDEX_RADIO && d.v_CurMenuIndex != m.v_RadioOnIndex ? LK_MOVE_CHANGED : LK_MOVE_NONE;
      break;
    case HKBD_KEY_VOLUP:
      if ((m.v_MoveKeyFilter & LK_KEYBIT_VOLUP) == 0) lk_MovePageUp(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D);
      break;
    case HKBD_KEY_VOLDOWN:
      if ((m.v_MoveKeyFilter & LK_KEYBIT_VOLDOWN) == 0) lk_MovePageDown(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D);
      break;
    default: break;
  }
  if (d.v_CurMenuIndex != old || d.v_FirstDspMenuIndex != old_first) {
    m.v_CurMenuIndex = d.v_CurMenuIndex;
    m.v_FirstDspMenuIndex = d.v_FirstDspMenuIndex;
    if (lk_CheckRememberMenuIndex(m.v_SG, m.v_MenuID))
      lk_SetRememberMenuIndex(m.v_SG, m.v_MenuID, m.v_CurMenuIndex, m.v_FirstDspMenuIndex);
    if (d.v_CurMenuIndex != old) result = LK_MOVE_CHANGED;
  }
  if (result == LK_MOVE_CHANGED) {
    m.v_ChildFocus = LK_CHILD_FOCUS_PARENT;
    lk6_look_timeout_stop(LK_TIMER_MENU_CHILD_DISPLAY);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
    lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_IMAGE);
  }
  return result;
}

u8 lk_MoveNormalMenu1LineLeftRight(t_DspMenu* p_Menu, u16 v_Key) {
  t_DspMenu& m = *p_Menu;
  const u16 opener = rtl() ? HKBD_KEY_LEFT : HKBD_KEY_RIGHT;
  if (v_Key != opener || !lk_IsLargeFocusMenu(p_Menu) || m.v_ChildDisplay == 0 || !holds_items(p_Menu)) return LK_MOVE_NONE;
  const t_Menu1LineData* items = data(p_Menu).p_MenuData;
  if (items == nullptr || m.v_CurMenuIndex >= m.v_NbMenuList || items[m.v_CurMenuIndex].s_Child.v_ChildType == 0)
    return LK_MOVE_NONE;
  m.v_ChildFocus = LK_CHILD_FOCUS_CHILD;
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT);
  if (v_Key == HKBD_KEY_LEFT) lk6_look_timeout_stop(LK_TIMER_MENU_CHILD_DISPLAY);
  else lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TIMEOUT);
  m.v_ChildDisplay = LK_CHILD_DISP_STEP_CHILD;
  return LK_MOVE_OPEN_CHILD;
}

u8 lk_MoveNormalMenu1Line(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  if (p_Menu == nullptr) return LK_MOVE_NONE;
  u8 result = LK_MOVE_NONE;
  switch (v_Key) {
    case HKBD_KEY_DIGIT: case HKBD_KEY_UP: case HKBD_KEY_DOWN: case HKBD_KEY_STAR: case HKBD_KEY_HASH:
    case HKBD_KEY_OK: case HKBD_KEY_VOLUP: case HKBD_KEY_VOLDOWN:
      result = lk_MoveNormalMenu1LineUpDown(p_Menu, v_Key, v_Digit);
      break;
    case HKBD_KEY_LEFT: case HKBD_KEY_RIGHT: result = lk_MoveNormalMenu1LineLeftRight(p_Menu, v_Key); break;
    default: return LK_MOVE_NONE;
  }
  if (holds_items(p_Menu) && data(p_Menu).p_MenuData != nullptr && p_Menu->v_CurMenuIndex < p_Menu->v_NbMenuList) {
    const char* text = data(p_Menu).p_MenuData[p_Menu->v_CurMenuIndex].p_MainText;
    if (text != nullptr) lk_MenuTestLine(text);
  }
  return result;
}
