// The popups: the option popup (LK_MENUTYPE_POPUP_1) that rises from the bottom over the
// whole width, the second-level popup (LK_MENUTYPE_POPUP_2) beside the right edge, aligned
// with the focused row of the menu below it, and the browser's suggestion list
// (LK_MENUTYPE_POPUP_AUTOFILL) under or over the edit field. One item record and one state
// record serve all three; only the make differs, and the renderer and a few keys.
//
// Load: the first display after a make fogs the screen below and draws the frame once,
// capturing it (s_Background); every move redraws only the popup from that capture. The
// transition engine is not part of the image: a slide-in is traced and the popup shows at
// once, its whole screen invalidated.
#include <cstring>

#include "apps_settings/arabic.h"

#include "apps_browser/wpi.h"
#include "apps_wap/autofill.h"
#include "menu_internal.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_browser_editor.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lkwdg.h"
#include "trace/trace.h"

namespace {
constexpr u16 kRows = 6;          // rows a popup shows at most
constexpr u16 kAutofillRows = 4;  // rows the autofill box is high
constexpr u16 kPopupFont = 0xF15;
constexpr u16 kBelowRowHeight = 32;  // the row height of the menu a popup 2 opens from
constexpr u16 kImgArrowOn = 56022, kImgArrowOff = 56023, kImgArrowOnRtl = 56024, kImgArrowOffRtl = 56025;

t_DspPopupMenu& data(t_DspMenu* m) { return m->s_MenuData.s_Popup; }
u8 type_of(const t_DspMenu* m) { return static_cast<u8>(m->v_MenuType & LK_MENUTYPE_MASK); }
bool holds_items(const t_DspMenu* m) { return !lkwdg20_IsLong(m); }
bool landscape() { return lk_GetUIDirection(&gs_UIDirection) == LK_UI_LANDSCAPE; }
bool rtl() { return lkwdg20_RightToLeft(); }
s16 s(s32 v) { return static_cast<s16>(v); }

t_MenuPopupData* stored_item(t_DspMenu* m, u16 i) {
  if (!holds_items(m) || data(m).p_MenuData == nullptr || i >= m->v_NbMenuList) return nullptr;
  return &data(m).p_MenuData[i];
}

// The item of a row: the array entry, or for a long menu a temporary filled by the
// application (released with release_item).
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

// The transition engine is not in the image: the requested slide is traced.
void slide_in(const char* what, u8 type, const Position_t& moving, const Position_t* keep) {
  if (keep != nullptr)
    tra1_3trace(LK_PROCESS, "%s: slide-in %u over %d,%d %dx%d keeping %d,%d %dx%d", what, type, moving.x, moving.y, moving.w,
                moving.h, keep->x, keep->y, keep->w, keep->h);
  else
    tra1_3trace(LK_PROCESS, "%s: slide-in %u over %d,%d %dx%d", what, type, moving.x, moving.y, moving.w, moving.h);
}

// Rows and the scroll bar of every make: D rows (at most six), the bar type and its width
// for popup 2 and the autofill list; the rows' height.
u16 rows_and_bar(t_DspMenu* m, s16* sbW) {
  const u16 N = m->v_NbMenuList;
  u16 D = kRows;
  if (N < kRows) {
    D = N;
    m->v_FirstDspMenuIndex = 0;
  }
  *sbW = 0;
  if (m->v_ScrollbarType == KDX_SCROLLBAR_ICON_UD) {
    // The autofill box shows four rows: a list longer than that scrolls and has its bar.
    const u16 shown = type_of(m) == LK_MENUTYPE_POPUP_AUTOFILL ? kAutofillRows : kRows;
    m->s_Scrollbar.Type = N > shown ? KDX_SCROLLBAR_BAR : KDX_SCROLLBAR_NONE;
    if (type_of(m) != LK_MENUTYPE_POPUP_1 && m->s_Scrollbar.Type == KDX_SCROLLBAR_BAR) *sbW = 4;
  }
  m->v_NbDspMenuList = D;
  const u16 h = static_cast<u16>(D * m->v_MenuListHeight);
  m->s_MenuPos.h = s(h != 0 ? h : m->v_MenuListHeight);
  return D;
}

// The widest item text, at most max_w (the whole width for a long or empty menu).
u16 text_width(t_DspMenu* m, u16 max_w, bool with_arabic_digits) {
  if (!holds_items(m) || m->v_NbMenuList == 0 || data(m).p_MenuData == nullptr) return max_w;
  u16 widest = 0;
  for (u16 i = 0; i < m->v_NbMenuList; ++i) {
    const char* t = data(m).p_MenuData[i].p_MainText;
    if (t == nullptr) continue;
    const int len = static_cast<int>(std::strlen(t));
    const u16 w = with_arabic_digits ? CountImagLengthWithArabicNumber(t, len, static_cast<u8>(kPopupFont & 0xFF))
                                     : CountImagLength(t, len, kPopupFont);
    if (w > widest) widest = w;
  }
  return widest < max_w ? widest : max_w;
}

// The window clamp that ends every make.
void clamp_window(t_DspMenu* m, u16 v_IndexOrDisplayType) {
  const u16 N = m->v_NbMenuList, D = m->v_NbDspMenuList;
  u16 F = m->v_FirstDspMenuIndex, C = m->v_CurMenuIndex;
  if (N == 0 || D == 0) {
    // Nothing to show: the window and the focus stay at the top.
    F = C = 0;
  } else {
    if (static_cast<s32>(N) - D < F) F = static_cast<u16>(N - D);
    if (C < F) F = C;
    else if (F + D - 1 < C) F = static_cast<u16>(C - D + 1);
    if (C > N - 1) {
      C = static_cast<u16>(N - 1);
      F = static_cast<u16>(N - D);
    }
  }
  m->v_FirstDspMenuIndex = data(m).v_FirstDspMenuIndex = F;
  m->v_CurMenuIndex = data(m).v_CurMenuIndex = C;
  m->v_IndexOrDisplayType = static_cast<u8>(v_IndexOrDisplayType);
  if (m->v_ScrollbarType == KDX_SCROLLBAR_ICON_UD || m->v_ScrollbarType == KDX_SCROLLBAR_BAR) {
    m->s_Scrollbar.Total = N;
    m->s_Scrollbar.Cur = C;
    m->s_Scrollbar.FirstDsp = F;
    m->s_Scrollbar.nbDsp = D;
    m->s_Scrollbar.DispMode = type_of(m) == LK_MENUTYPE_POPUP_1 ? KDX_SCROLLDISP_OPTION : KDX_SCROLLDISP_OPTION2;
  }
}

void clear_dsptext() { lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_DSPTEXT); }

// The title's area a transition keeps, when a title is registered.
bool title_area(Position_t* out, const Position_t& area) {
  if (lk6_GetRestoreData(RESTORE_TITLE, 0xFF) == nullptr) return false;
  *out = area;
  return true;
}
}  // namespace

// ---- create, destroy, add, get, hide state ------------------------------------------------------------------
void lk_CreateMenuPopup(t_DspMenu* p_Menu, u16 v_Count) {
  if (p_Menu == nullptr || v_Count == 0 || lkwdg20_IsLong(p_Menu)) return;
  auto* items = static_cast<t_MenuPopupData*>(lkwdg20_Alloc(static_cast<u32>(sizeof(t_MenuPopupData)) * v_Count));
  if (items == nullptr) return;
  for (u16 i = 0; i < v_Count; ++i) lk_InitMenuDataOne(LK_MENUDATA_POPUP, &items[i]);
  data(p_Menu).p_MenuData = items;
}

void lk_DestroyMenuPopup(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspPopupMenu& d = data(p_Menu);
  if (holds_items(p_Menu) && d.p_MenuData != nullptr)
    for (u16 i = 0; i < p_Menu->v_NbMenuList; ++i) lk_DestroyMenuDataOne(LK_MENUDATA_POPUP, &d.p_MenuData[i]);
  lk_FreeMemory(&d.p_MenuData);
  d.v_FirstDspMenuIndex = 0;
  d.v_CurMenuIndex = 0;
  d.v_FoggyDisplay = true;
  lk_DestroyBackgroundBuffer(&d.s_Background);
  if (gs_MMITransitionEffect.v_TransStatus == LK_TRANS_STATUS_BUSY) lk24_4MMITransitionEffectStop(&gs_MMITransitionEffect);
}

void lk_AddMenuPopup(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, const void* p_Item, u16 v_Value) {
  if (p_Menu == nullptr) return;
  t_MenuPopupData* r = stored_item(p_Menu, v_Index);
  if (r == nullptr) return;
  const bool first_level = type_of(p_Menu) == LK_MENUTYPE_POPUP_1;
  switch (v_Kind) {
    case LK_MITEM_POPUP_MAIN_TEXT: lk_AddItemText(&r->p_MainText, static_cast<const char*>(p_Item)); break;
    case LK_MITEM_POPUP_MAIN_ICON:
      lk_AddItemImage(&r->v_MainIconIndex, &r->p_MainIconBitmap, &r->s_IconDispExtInfo, p_Item, v_Value);
      break;
    case LK_MITEM_POPUP_DRAW_LINE: r->v_LineFlag = static_cast<u8>(v_Value & 0xFF); break;
    case LK_MITEM_POPUP_NEXT_STATE:
      if (first_level) r->v_NextPopup = static_cast<u8>(v_Value & 0xFF);
      break;
    case LK_MITEM_POPUP_NEXT_MCC:
      if (first_level && p_Item != nullptr) r->p_NextPopup = static_cast<const t_mcc*>(p_Item);
      break;
    default: break;
  }
}

const void* lk_GetMenuPopup(t_DspMenu* p_Menu, u16 v_Index, u16 v_Kind, u16* p_Value) {
  if (p_Menu == nullptr) return nullptr;
  const t_MenuPopupData* r = stored_item(p_Menu, v_Index);
  if (r == nullptr) return nullptr;
  const bool first_level = type_of(p_Menu) == LK_MENUTYPE_POPUP_1;
  switch (v_Kind) {
    case LK_MITEM_POPUP_MAIN_TEXT: return r->p_MainText;
    case LK_MITEM_POPUP_MAIN_ICON:
      if (p_Value != nullptr) *p_Value = r->v_MainIconIndex;
      return r->p_MainIconBitmap;
    case LK_MITEM_POPUP_NEXT_STATE:
      if (first_level && p_Value != nullptr) *p_Value = r->v_NextPopup;
      return nullptr;
    case LK_MITEM_POPUP_NEXT_MCC: return first_level ? r->p_NextPopup : nullptr;
    default: return nullptr;
  }
}

u8 lk_GetMenuHideStatePopup(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu == nullptr) return 0;
  bool temporary = false;
  t_MenuPopupData* r = fetch_item(p_Menu, v_Index, &temporary);
  const u8 hidden = r != nullptr && r->v_HideState == 1 ? 1 : 0;
  release_item(&r, temporary);
  return hidden;
}

bool lk_CheckPopupMenuNextMcc(t_DspMenu* p_Menu, u16 v_Index) {
  if (p_Menu == nullptr) return false;
  const t_MenuPopupData* r = stored_item(p_Menu, v_Index);
  if (r == nullptr) return false;
  const u8 t = type_of(p_Menu);
  if (t != LK_MENUTYPE_POPUP_1 && t != LK_MENUTYPE_OSD_POPUP_1) return false;
  return r->v_NextPopup == 1 && r->p_NextPopup != nullptr;
}

// ---- makes ----------------------------------------------------------------------------------------------------
u8 lk_MakeMenuPopup1(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType) {
  if (p_Menu == nullptr) return 0;
  t_DspMenu& m = *p_Menu;
  s16 W = 240;
  if (landscape()) {
    m.s_TotalPos.y = 0;
    m.s_TotalPos.w = 286;
    m.s_TotalPos.h = 240;
    W = 286;
  }
  s16 sbW = 0;
  rows_and_bar(p_Menu, &sbW);
  m.s_MenuPos.w = m.v_ScrollbarType == KDX_SCROLLBAR_NONE     ? W
                  : m.v_ScrollbarType == KDX_SCROLLBAR_ICON_UD ? s(W - 19)
                  : m.v_ScrollbarType == KDX_SCROLLBAR_BAR     ? s(W - 4)
                                                               : W;
  m.s_MenuPos.x = rtl() && m.v_ScrollbarType != KDX_SCROLLBAR_NONE ? s16{6} : s16{0};
  m.s_MenuPos.y = s(m.s_TotalPos.y + m.s_TotalPos.h - 2 - m.s_MenuPos.h);
  if (holds_items(p_Menu) && data(p_Menu).p_MenuData != nullptr)
    for (u16 i = 0; i < m.v_NbMenuList; ++i)
      if (data(p_Menu).p_MenuData[i].v_LineFlag != 0) {
        m.s_MenuPos.y = s(m.s_MenuPos.y + 1);
        m.s_MenuPos.h = s(m.s_MenuPos.h - 1);
      }
  m.s_ScrollbarPos = {0, s(m.s_MenuPos.y - 2), W, s(m.s_MenuPos.h + 4)};
  clamp_window(p_Menu, v_IndexOrDisplayType);
  data(p_Menu).v_FoggyDisplay = true;
  return 0;
}

u8 lk_MakeMenuPopup2(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType) {
  if (p_Menu == nullptr) return 0;
  t_DspMenu& m = *p_Menu;
  u16 M = 156;
  if (landscape()) {
    M = 196;
    m.s_TotalPos.y = 0;
    m.s_TotalPos.w = 286;
    m.s_TotalPos.h = 240;
  }
  s16 sbW = 0;
  const u16 D = rows_and_bar(p_Menu, &sbW);
  const u16 T = text_width(p_Menu, M, true);
  m.s_MenuPos.w = s(T + 38);
  m.s_MenuPos.x = rtl() ? s(m.s_TotalPos.x + 5) : s(m.s_TotalPos.w - m.s_MenuPos.w - sbW - 2);
  m.s_MenuPos.y = s(m.s_TotalPos.y + m.s_TotalPos.h - m.s_MenuPos.h - 2);
  // Aligned with the focused row of the menu below when the rows fit under it.
  const t_me* me = lkwdg20_LookupContext(nullptr);
  if (me->v_NbMenuStack >= 1 && me->v_NbMenuStack <= MAX_MENU_STACK) {
    const t_Menu_Stack& below = me->a_MenuStack[me->v_NbMenuStack - 1];
    const s32 V = static_cast<s32>(below.v_NbDspMenuList) - (static_cast<s32>(below.v_CurMenuIndex) - below.v_FirstDspMenuIndex);
    if (D <= V) m.s_MenuPos.y = s(m.s_TotalPos.y + m.s_TotalPos.h - V * kBelowRowHeight - 2);
  }
  m.s_ScrollbarPos = {rtl() ? m.s_TotalPos.x : s(m.s_MenuPos.x - 2), s(m.s_MenuPos.y - 2), s(m.s_MenuPos.w + sbW + 4),
                      s(m.s_MenuPos.h + 4)};
  clamp_window(p_Menu, v_IndexOrDisplayType);
  data(p_Menu).v_FoggyDisplay = true;
  return 0;
}

u8 lk_MakeMenuPopupAutofill(t_DspMenu* p_Menu, u16 v_IndexOrDisplayType) {
  if (p_Menu == nullptr) return 0;
  t_DspMenu& m = *p_Menu;
  const Position_t E = gs_BrowserEditor.v_ExtInfo.TotalPos;
  const bool land = landscape();
  u16 M = 156, R = 0;
  if (land) {
    M = 192;
    R = 38;
    m.s_TotalPos.y = 0;
    m.s_TotalPos.w = 282;
    m.s_TotalPos.h = 244;
  }
  s16 sbW = 0;
  rows_and_bar(p_Menu, &sbW);
  // The box is four rows high: the list shows four rows and scrolls through the rest, so the
  // rows, the box and the scroll bar agree.
  if (m.v_NbDspMenuList > kAutofillRows) m.v_NbDspMenuList = kAutofillRows;
  const u16 L = m.v_MenuListHeight;
  u8 I = 0;
  switch (gv_ZoomOption) {
    case 0: I = static_cast<u8>(L * 180 / 100); break;
    case 1: I = static_cast<u8>(L); break;
    case 2: I = static_cast<u8>(L * 90 / 100); break;
    default: I = 0; break;
  }
  const u16 T = text_width(p_Menu, M, false);
  m.s_MenuPos.w = s(T + 46 - sbW);
  const u16 N = m.v_NbMenuList;
  m.s_MenuPos.h = s(N == 0 ? L : L * (N < kAutofillRows ? N : kAutofillRows));
  m.s_MenuPos.x = s(E.x + 4);
  const s32 middle = E.y + E.h / 2;
  const bool upwards = middle > (land ? 120 : 160);
  m.s_MenuPos.y = upwards ? s(E.y - m.s_MenuPos.h - 1) : s(E.y + I + 5);
  const s32 limit = land ? 320 - R : 240;
  if (m.s_MenuPos.x + m.s_MenuPos.w > limit) m.s_MenuPos.w = s(limit - m.s_MenuPos.x - 5);
  m.s_ScrollbarPos = {E.x, s(m.s_MenuPos.y - 5), s(m.s_MenuPos.w + sbW + 10), s(m.s_MenuPos.h + 10)};
  gp_IME_AutofillArea = m.s_ScrollbarPos;
  const Position_t& f = m.s_ScrollbarPos;
  lk4_CopyScreen(1, f.x, f.y, f.w, f.h, 4, f.x, f.y, f.w, f.h);
  clamp_window(p_Menu, v_IndexOrDisplayType);
  data(p_Menu).v_FoggyDisplay = false;
  Position_t keep{};
  const bool kept = title_area(&keep, {m.s_TotalPos.x, 0, m.s_TotalPos.w, m.s_TotalPos.y});
  slide_in("autofill", upwards ? LK_TRANS_TYPE_MOVE_MENU_UP : LK_TRANS_TYPE_MOVE_MENU_DOWN, f, kept ? &keep : nullptr);
  return 0;
}

// ---- backgrounds ------------------------------------------------------------------------------------------------
namespace {
void draw_frame(t_DspMenu* m, const Position_t& r, bool first_level) {
  t_DspPopupMenu& d = data(m);
  if (d.s_Background.p_Buffer != nullptr) {
    lk_DisplayBackgroundBuffer(&d.s_Background);
    return;
  }
  const u16 x = static_cast<u16>(r.x), y = static_cast<u16>(r.y), w = static_cast<u16>(r.w);
  const u16 body = static_cast<u16>(r.h > 4 ? r.h - 4 : 0);
  if (first_level) {
    lk_DrawOptionTopBG(x, y, w, 2, 0);
    lk_DrawOptionBodyBG(x, static_cast<u16>(y + 2), w, body, 0);
    lk_DrawOptionBottomBG(x, static_cast<u16>(y + 2 + body), w, 2, 0);
  } else {
    lk_DrawOption2TopBG(x, y, w, 2, 0);
    lk_DrawOption2BodyBG(x, static_cast<u16>(y + 2), w, body, 0);
    lk_DrawOption2BottomBG(x, static_cast<u16>(y + 2 + body), w, 2, 0);
  }
  d.s_Background.s_Pos = r;
  d.s_Background.v_ScreenID = 0;
  lk_MakeBackgroundBuffer(&d.s_Background);
}
}  // namespace

void lk_DisplayMenuPopup1Background(t_DspMenu* p_Menu, const Position_t* p_Pos) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  draw_frame(p_Menu, *p_Pos, true);
}
void lk_DisplayMenuPopupBackground(t_DspMenu* p_Menu, const Position_t* p_Pos, u8) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  draw_frame(p_Menu, *p_Pos, false);
}

// ---- item renderers ---------------------------------------------------------------------------------------------
namespace {
void tinted_image(u16 image, s32 x, s32 w, const Position_t& row, t_ColorMain tint, u16 opacity, u8 rop) {
  s16 iw = 0, ih = 0;
  if (!lkwdg20_IconSize(image, &iw, &ih)) return;
  const t_Images* img = lkres_GetImageInfo(image);
  const ImageTable_t& f = *img->p_FirstImg;
  gs_TransColor = tint;
  gv_Opacity = opacity;
  const s16 ix = iw < w ? s(x + (w - iw) / 2) : s(x);
  const s16 iy = ih < row.h ? s(row.y + (row.h - ih) / 2) : row.y;
  lk4_8GraphicWindow(0, ix, iy, f.width, f.height, static_cast<u32>(f.width) * static_cast<u32>(f.height) * 2, 4, f.version,
                     f.bitmap, rop, 0);
  gv_Opacity = 100;
}

void write_row_text(const Position_t& win, const char* text, t_ColorMain colour, u16 opacity) {
  if (text == nullptr || text[0] == 0 || win.w <= 0) return;
  char* copy = lk_AddText(text);
  if (copy == nullptr) return;
  StringAbbreviation(copy, kPopupFont, static_cast<u16>(win.w), static_cast<u16>(win.h));
  const u16 fmt = GetDisplayTextAlign(text, static_cast<int>(std::strlen(text)), nullptr, 0, 129);
  gv_Opacity = opacity;
  lkwdg20_WriteText(&win, copy, kPopupFont, colour, fmt);
  gv_Opacity = 100;
  lk_FreeMemory(&copy);
}

// One row of a popup: the index column, the text and the next-popup arrow. The focused
// row is written once (the sliding text is not part of the image).
void popup_row(t_DspMenu* m, u8 kind_byte, const Position_t& P, const t_MenuPopupData* item, bool active, u16 i,
               bool first_level) {
  if (item == nullptr) return;
  if (m->s_TransItem.v_TransItemStatus == LK_TRANS_STATUS_BUSY && m->s_TransItem.v_CurrentDuration != 3) active = false;
  const bool dim = item->v_HideState == 1;
  const bool autofill = type_of(m) == LK_MENUTYPE_POPUP_AUTOFILL;
  const s32 X0 = P.x + 5;
  s32 K = 28;
  const t_ColorMain index_colour =
      lkwdg3_53GetWidgetColor(active ? LKWDG_POPUP_FOCUSED_LIST_INDEX_NUMBER : LKWDG_POPUP_LIST_INDEX_NUMBER);
  const u16 image_opacity = dim ? 65 : 100;
  const u8 kind = kind_byte & LK_MENU_INDEX_MASK;
  switch (kind) {
    case LK_MENUINDEX_NONE: K = 0; break;
    case LK_MENUINDEX_NUMBER: {
      char number[4];
      lk_MakeIndexNumber(m->v_NbMenuList, number, 3, i);
      const s32 nx = rtl() ? P.x + P.w - (first_level ? 24 : 21) : X0;
      const Position_t box{s(nx), s(P.y + (P.h - 14) / 2), 18, 14};
      gv_Opacity = dim ? 65 : 100;
      lkwdg20_WriteText(&box, number, kPopupFont, index_colour, 0x85);
      gv_Opacity = 100;
      K = 23;
      break;
    }
    case LK_MENUINDEX_RADIO:
      tinted_image(i == m->v_RadioOnIndex ? LK_IMG_RADIO_ON : LK_IMG_RADIO_OFF, rtl() ? P.x + P.w - 28 : X0, 28, P,
                   index_colour, image_opacity, 37);
      K = 35;
      break;
    case LK_MENUINDEX_CHECK: {
      const u8 b = lk_GetCheckMenuState(m, i);
      const u16 check = (b & LK_CHECKSTATE_MASK) == 1 ? LK_IMG_CHECK_ON : LK_IMG_CHECK_OFF;
      if ((b & LK_CHECKTYPE_MASK) == LK_CHECKTYPE_NONE) {
        if (item->v_MainIconIndex != 0) {
          tinted_image(item->v_MainIconIndex, X0 + 28, 35, P, index_colour, image_opacity, 33);
          K = 56;
        }
      } else {
        tinted_image(check, rtl() ? 210 - P.x : X0, 28, P, index_colour, image_opacity, 37);
        K = 35;
        if (item->v_MainIconIndex != 0) {
          tinted_image(item->v_MainIconIndex, X0 + 35, 42, P, index_colour, image_opacity, 33);
          K = 56;
        }
      }
      break;
    }
    default:
      if (item->v_MainIconIndex != 0) {
        const t_ColorMain tint = item->s_IconDispExtInfo.v_IconColor != 0xF81F ? item->s_IconDispExtInfo.v_IconColor : index_colour;
        const s32 ix = rtl() && first_level ? 240 - X0 - 28 : X0;
        tinted_image(item->v_MainIconIndex, ix, 28, P, tint, image_opacity, item->s_IconDispExtInfo.v_Rop);
        K = 35;
      }
      break;
  }
  const bool arrow = item->v_NextPopup == 1;
  s32 tx = autofill ? P.x + 7 : X0 + K;
  if (rtl() && !arrow) tx = X0;
  s32 tw = first_level ? P.w - (X0 - P.x) - K - 7 : P.w - K - 7;
  if (arrow) tw -= first_level ? K : K;
  const Position_t text{s(tx), s(P.y + (P.h - 21) / 2), s(tw), 21};
  if (dim) {
    const u8 role = active ? LKWDG_POPUP_FOCUSED_LIST_TEXT : (first_level ? LKWDG_POPUP_DIMMED_LIST_TEXT : LKWDG_POPUP_LIST_TEXT);
    write_row_text(text, item->p_MainText, lkwdg3_53GetWidgetColor(role),
                   active || !first_level ? 65 : lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_DIMMED_LIST_TEXT));
  } else {
    write_row_text(text, item->p_MainText,
                   lkwdg3_53GetWidgetColor(active ? LKWDG_POPUP_FOCUSED_LIST_TEXT : LKWDG_POPUP_LIST_TEXT), 100);
  }
  if (arrow) {
    const u16 image = rtl() ? (active && !dim ? kImgArrowOnRtl : kImgArrowOffRtl) : (active && !dim ? kImgArrowOn : kImgArrowOff);
    const s32 ax = rtl() ? P.x : tx + tw;
    tinted_image(image, ax, 28, P, lkwdg3_53GetWidgetColor(active ? LKWDG_POPUP_FOCUSED_LIST_TEXT : LKWDG_POPUP_LIST_TEXT),
                 dim ? 65 : 100, first_level ? 37 : 33);
  }
}
}  // namespace

void lk_DisplayMenuPopup1ListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_MenuPopupData* p_Item,
                                  bool v_Active, u16 v_Index) {
  if (p_Menu == nullptr || p_Row == nullptr) return;
  popup_row(p_Menu, v_IndexKind, *p_Row, p_Item, v_Active, v_Index, true);
}
void lk_DisplayMenuPopup2ListItem(t_DspMenu* p_Menu, u8 v_IndexKind, const Position_t* p_Row, const t_MenuPopupData* p_Item,
                                  bool v_Active, u16 v_Index) {
  if (p_Menu == nullptr || p_Row == nullptr) return;
  popup_row(p_Menu, v_IndexKind, *p_Row, p_Item, v_Active, v_Index, false);
}

// ---- display ------------------------------------------------------------------------------------------------------
void lk_DisplayMenuPopup(t_DspMenu* p_Menu) {
  if (p_Menu == nullptr) return;
  t_DspMenu& m = *p_Menu;
  t_DspPopupMenu& d = data(p_Menu);
  const u8 t = type_of(p_Menu);
  const bool first_level = t == LK_MENUTYPE_POPUP_1;
  Position_t P = m.s_MenuPos;
  const Position_t& frame = m.s_ScrollbarPos;
  if (d.v_FoggyDisplay) {
    if (!m.v_ReturnMenu) {
      kdxFoggy(&m.s_TotalPos, 0, 0);
      lkoem31_LcdInvalidate(static_cast<u16>(m.s_TotalPos.x), static_cast<u16>(m.s_TotalPos.y), static_cast<u16>(m.s_TotalPos.w),
                            static_cast<u16>(m.s_TotalPos.h), 0, 0);
      Position_t keep{};
      if (first_level) {
        const bool kept = title_area(&keep, {frame.x, 0, frame.w, frame.y});
        const Position_t moving{frame.x, frame.y, frame.w, s(frame.h + 38)};
        slide_in("popup 1", LK_TRANS_TYPE_MOVE_POPUP1, moving, kept ? &keep : nullptr);
      } else if (t == LK_MENUTYPE_POPUP_2) {
        const bool kept = title_area(&keep, {m.s_TotalPos.x, 0, m.s_TotalPos.w, m.s_TotalPos.y});
        slide_in("popup 2", LK_TRANS_TYPE_MOVE_MENU_RIGHT, frame, kept ? &keep : nullptr);
      }
    } else {
      // Back from the next popup: the fogged screen saved when it opened comes back.
      const u8 saved = (gs_look.v_flag & FL_INCALL) != 0 ? 243 : 3;
      dsc0_CopyScreen(0, &m.s_TotalPos, saved, &m.s_TotalPos, 0);
    }
  }
  if (first_level) lk_DisplayMenuPopup1Background(p_Menu, &frame);
  else lk_DisplayMenuPopupBackground(p_Menu, &frame, 0);
  if (m.v_NbMenuList == 0) lk_DisplayMenuEmpty(p_Menu, &P);
  if (rtl()) P.x = s(t == LK_MENUTYPE_POPUP_2 && m.s_Scrollbar.Type == KDX_SCROLLBAR_BAR ? P.x + 1 : P.x - 2);
  const u16 L = m.v_MenuListHeight;
  const u16 F = d.v_FirstDspMenuIndex, C = d.v_CurMenuIndex;
  if (m.v_NbMenuList != 0) {
    // The focus-scroll transition is not part of the image: the focus bar is drawn at once.
    const Position_t focus{P.x, s(m.s_MenuPos.y + (C - F) * L), P.w, s(L)};
    lk_MakeTransparentScreenColor(&focus, 0, 3, lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_LIST_FOCUS_BG), 0,
                                  lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_FOCUS_BG));
  }
  for (u16 i = F; m.v_NbMenuList != 0 && i < F + m.v_NbDspMenuList && i < m.v_NbMenuList; ++i) {
    bool temporary = false;
    t_MenuPopupData* item = fetch_item(p_Menu, i, &temporary);
    if (item == nullptr) continue;
    P.y = s(m.s_MenuPos.y + (i - F) * L);
    P.h = s(L);
    if (item->v_LineFlag != 0) {
      const bool user = lkwdg3_54IsUserCreatedTheme();
      const u16 role = user ? UCS3_LISTFONT : UCS3_POPUPFOCUS;
      const t_ColorMain c = lk25_5GetUCSColor(role, lk25_41GetUCS3Brightness(static_cast<u8>(role)), 0);
      lk_MakeTransparentScreenLine(s(P.x + 5), s(P.y - 1), s(P.w - 10), 1, 0, 3, user ? 30 : 50, 0, c);
    }
    if (first_level) lk_DisplayMenuPopup1ListItem(p_Menu, m.v_IndexOrDisplayType, &P, item, i == C, i);
    else lk_DisplayMenuPopup2ListItem(p_Menu, m.v_IndexOrDisplayType, &P, item, i == C, i);
    release_item(&item, temporary);
  }
  if (m.s_Scrollbar.Type == KDX_SCROLLBAR_BAR) {
    m.s_Scrollbar.Cur = C;
    m.s_Scrollbar.nbDsp = m.v_NbDspMenuList;
    m.s_Scrollbar.FirstDsp = F;
    s16 x = s(m.s_MenuPos.x + m.s_MenuPos.w);
    if (rtl()) x = first_level ? s16{-1} : s(P.x - 4);
    const Position_t bar{x, m.s_MenuPos.y, 4, m.s_MenuPos.h};
    DisplayScrollbar(&bar, &m.s_Scrollbar);
  }
  if (m.v_FrameType != 0) DspFrame(m.s_TotalPos, m.v_FrameType);
  if (!m.v_ReturnMenu && d.v_FoggyDisplay && gs_MMITransitionEffect.v_TransStatus == LK_TRANS_STATUS_IDLE)
    lkoem31_LcdInvalidate(0, 0, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, 0, 0);
}

// ---- moves -------------------------------------------------------------------------------------------------------
bool lk_MovePopupMenuUpDown(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  t_DspMenu& m = *p_Menu;
  t_DspPopupMenu& d = data(p_Menu);
  d.v_CurMenuIndex = m.v_CurMenuIndex;
  d.v_FirstDspMenuIndex = m.v_FirstDspMenuIndex;
  const u16 old = m.v_CurMenuIndex;
  const u16 N = m.v_NbMenuList, D = m.v_NbDspMenuList;
  const bool numbered = (m.v_IndexOrDisplayType & LK_MENU_INDEX_MASK) == LK_MENUINDEX_NUMBER;
  bool result = false;
  // STAR and HASH move the window with the focus, as DIGIT does, so the focused row shows.
  auto jump = [&](u16 to) {
    d.v_CurMenuIndex = to;
    if (d.v_CurMenuIndex < d.v_FirstDspMenuIndex) d.v_FirstDspMenuIndex = d.v_CurMenuIndex;
    else if (d.v_FirstDspMenuIndex > static_cast<u16>(N - D)) d.v_FirstDspMenuIndex = static_cast<u16>(N - D);
    else if (d.v_CurMenuIndex > d.v_FirstDspMenuIndex + D - 1) d.v_FirstDspMenuIndex = static_cast<u16>(d.v_CurMenuIndex - D + 1);
    result = true;
  };
  switch (v_Key) {
    case HKBD_KEY_UP: lk_MoveUp(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D); break;
    case HKBD_KEY_DOWN: lk_MoveDown(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D); break;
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
      if ((m.v_MoveKeyFilter & LK_KEYBIT_VOLUP) == 0) lk_MovePageUp(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D);
      break;
    case HKBD_KEY_VOLDOWN:
      if ((m.v_MoveKeyFilter & LK_KEYBIT_VOLDOWN) == 0) lk_MovePageDown(&d.v_FirstDspMenuIndex, &d.v_CurMenuIndex, N, D);
      break;
    default: break;
  }
  if (d.v_CurMenuIndex != old) {
    m.v_CurMenuIndex = d.v_CurMenuIndex;
    m.v_FirstDspMenuIndex = d.v_FirstDspMenuIndex;
    d.v_FoggyDisplay = false;
    result = true;
  }
  if (result) clear_dsptext();
  return result;
}

u8 lk_MovePopupMenuLeftRight(t_DspMenu* p_Menu, u16 v_Key) {
  t_DspMenu& m = *p_Menu;
  const u16 forward = rtl() ? HKBD_KEY_LEFT : HKBD_KEY_RIGHT;
  const u16 back = rtl() ? HKBD_KEY_RIGHT : HKBD_KEY_LEFT;
  const u8 t = type_of(p_Menu);
  if (v_Key == back && t == LK_MENUTYPE_POPUP_2) {
    clear_dsptext();
    return LK_MOVE_LEAVE_POPUP;
  }
  if (v_Key == forward && t == LK_MENUTYPE_POPUP_1) {
    const t_MenuPopupData* r = stored_item(p_Menu, m.v_CurMenuIndex);
    if (r != nullptr && r->v_NextPopup == 1 && r->p_NextPopup != nullptr && r->v_HideState == 0) {
      clear_dsptext();
      return LK_MOVE_NEXT_POPUP;
    }
  }
  return LK_MOVE_NONE;
}

u8 lk_MovePopupMenu(t_DspMenu* p_Menu, u16 v_Key, u16 v_Digit) {
  if (p_Menu == nullptr) return LK_MOVE_NONE;
  switch (v_Key) {
    case HKBD_KEY_UP: case HKBD_KEY_DOWN: case HKBD_KEY_DIGIT: case HKBD_KEY_STAR: case HKBD_KEY_HASH:
    case HKBD_KEY_VOLUP: case HKBD_KEY_VOLDOWN:
      return lk_MovePopupMenuUpDown(p_Menu, v_Key, v_Digit) ? LK_MOVE_CHANGED : LK_MOVE_NONE;
    case HKBD_KEY_LEFT: case HKBD_KEY_RIGHT: return lk_MovePopupMenuLeftRight(p_Menu, v_Key);
    default: return LK_MOVE_NONE;
  }
}
