// The drawing pieces every menu layout shares: item text, icons and the index column, the
// list text colours, the focus bar with the theme's effect, the unfocused, value and
// option-popup backgrounds, the separator line, the empty-menu text and the scroll bar.
//
// They keep no state: each call draws from its arguments, the menu record and the current
// theme into screen 0 (screen 6 holds the background that "restoring" copies back). The
// only allocation is the short-lived copy of an item text that is shortened to its box.
#include <cstring>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "menu_internal.h"
#include "mmi_menus/lk_focus.h"
#include "mmi_core/lk_image.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_popup.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_theme.h"

namespace {
constexpr u8 kScreen = 0;
constexpr u16 kListFont = 18;
constexpr u16 kIndexFont = 0xF15;
constexpr u16 kFormatIndex = 0x85;
constexpr u16 kFormatItem = 0x801;
constexpr u8 kRopTinted = 37;

t_ColorMain ucs_colour(u16 item) { return lk25_5GetUCSColor(item, UCS_BRIGHTNESS_ORIGINAL, 0); }
u16 ucs_opacity(u16 item, u16 def) { return lk25_7GetUCSOpacity(item, def); }
void restore_bg(s16 x, s16 y, s16 w, s16 h) { lk_DisplayMenuBackground(x, y, w, h); }
void blend(const Position_t& p, t_ColorMain c, u16 opacity) { lk_MakeTransparentScreenColor(&p, 0, 3, opacity, kScreen, c); }

// The font codes of the list to sizes of the vector font.
u16 font_size(u16 code) {
  if (code == kListFont) return static_cast<u16>(0xFF00 | 18);
  return static_cast<u16>(0xFF00 | 15);  // the small index fonts
}
}  // namespace

// ---- the text and icon writers ----------------------------------------------------------------------------
void lkwdg20_WriteText(const Position_t* p_Pos, const char* p_Text, u16 v_Font, t_ColorMain v_Color, u16 v_Format) {
  if (p_Pos == nullptr || p_Text == nullptr || p_Text[0] == 0 || p_Pos->w <= 0 || p_Pos->h <= 0) return;
  kdxTextStyle_t style{};
  style.fontsize = font_size(v_Font);
  const bool rtl = (v_Format & LK_ALIGN_RTL) != 0;
  const bool centred = (v_Format & 0x0F) == 5;
  style.align = static_cast<u16>((centred ? KDX_ALIGN_CENTER : rtl ? KDX_ALIGN_RIGHT : KDX_ALIGN_LEFT) | KDX_ALIGN_MIDDLE);
  Position_t pos = *p_Pos;
  f_color = v_Color;
  lk_DisplayText(&pos, &style, p_Text, 0);
}

bool lkwdg20_IconSize(u16 v_Image, s16* p_W, s16* p_H) {
  if (v_Image == 0) return false;
  const t_Images* img = lkres_GetImageInfo(v_Image);
  if (img == nullptr || img->p_FirstImg == nullptr || img->p_FirstImg->bitmap == nullptr) return false;
  *p_W = img->p_FirstImg->width;
  *p_H = img->p_FirstImg->height;
  return true;
}

namespace {
// Draws the image at (x, y) with the tint and opacity already set.
void draw_image_at(u16 image, s16 x, s16 y, u8 rop) {
  const t_Images* img = lkres_GetImageInfo(image);
  if (img == nullptr || img->p_FirstImg == nullptr || img->p_FirstImg->bitmap == nullptr) return;
  const ImageTable_t& f = *img->p_FirstImg;
  lk4_8GraphicWindow(kScreen, x, y, f.width, f.height, static_cast<u32>(f.width) * static_cast<u32>(f.height) * 2, 4,
                     f.version, f.bitmap, rop, 0);
}
s16 centre(s16 start, s16 span, s16 size) {
  return size < span ? static_cast<s16>(start + (span - size) / 2) : start;
}
}  // namespace

void lkwdg20_DrawIconCentred(const Position_t* p_Pos, u16 v_Image, bool v_Active, bool v_Hide) {
  s16 w = 0, h = 0;
  if (p_Pos == nullptr || !lkwdg20_IconSize(v_Image, &w, &h)) return;
  const u8 role = v_Hide ? (v_Active ? LKWDG_DIMMED_FOCUSED_LIST_TEXT : LKWDG_DIMMED_LIST_TEXT)
                         : (v_Active ? LKWDG_FOCUSED_LIST_ICON : LKWDG_LIST_ICON);
  gv_Opacity = lkwdg3_56GetWidgetOpacity(role);
  gs_TransColor = lkwdg3_53GetWidgetColor(role);
  draw_image_at(v_Image, centre(p_Pos->x, p_Pos->w, w), centre(p_Pos->y, p_Pos->h, h), kRopTinted);
}

// ---- text ---------------------------------------------------------------------------------------------
void lk_MenuFontColor(bool v_Active, u8 v_Hide) {
  u8 role = v_Hide == 1 ? LKWDG_DIMMED_FOCUSED_LIST_TEXT : LKWDG_FOCUSED_LIST_TEXT;
  if (!v_Active) role = static_cast<u8>(role - 1);
  f_color = lkwdg3_53GetWidgetColor(role);
  gv_Opacity = lkwdg3_56GetWidgetOpacity(role);
}

void lk_DisplayMenuItemText(const Position_t* p_Pos, const char* p_Text, bool v_Active, bool v_Sliding, bool v_Hide) {
  if (p_Pos == nullptr || p_Text == nullptr || p_Text[0] == 0) return;
  const int len = static_cast<int>(std::strlen(p_Text));
  if (v_Active && v_Sliding && !v_Hide) {
    // The sliding display texts are not part of the image: the focused text is written
    // once in its 24-pixel band, in the focused colour.
    const Position_t band{static_cast<s16>(p_Pos->x - 2), static_cast<s16>(lk_GetCenterPos(p_Pos->y, p_Pos->h, 24)),
                          static_cast<s16>(p_Pos->w + 2), 24};
    char* copy = lk_AddText(p_Text);
    if (copy == nullptr) return;
    StringAbbreviation(copy, kListFont, static_cast<u16>(band.w), 24);
    const u16 fmt = GetDisplayTextAlign(p_Text, len, nullptr, 0, 0);
    lkwdg20_WriteText(&band, copy, kListFont, ucs_colour(UCS_FOCUS_FONT), fmt);
    lk_FreeMemory(&copy);
    return;
  }
  char* copy = lk_AddText(p_Text);
  if (copy == nullptr) return;
  StringAbbreviation(copy, kListFont, static_cast<u16>(p_Pos->w), static_cast<u16>(p_Pos->h));
  t_ColorMain colour;
  if (v_Hide) {
    colour = lkwdg3_53GetWidgetColor(LKWDG_DIMMED_LIST_TEXT);
    gv_Opacity = lkwdg3_56GetWidgetOpacity(LKWDG_DIMMED_LIST_TEXT);
  } else {
    colour = ucs_colour(v_Active ? UCS_FOCUS_FONT : UCS_UNFOCUS_FONT);
  }
  const u16 fmt = GetDisplayTextAlign(p_Text, len, copy, static_cast<int>(std::strlen(copy)), kFormatItem);
  lkwdg20_WriteText(p_Pos, copy, kListFont, colour, fmt);
  lk_FreeMemory(&copy);
}

void lk_DisplayMenuText(const Position_t* p_Pos, const char* p_Text, bool v_Active) {
  lk_DisplayMenuItemText(p_Pos, p_Text, v_Active, true, false);
}

// ---- icons and the index column ----------------------------------------------------------------------------
namespace {
s16 g_IconX = 0, g_IconY = 0;
u16 g_Icon = 0;
}  // namespace

void lk_DisplayMenuIcon(bool v_Active, bool v_Hide) {
  const u8 role = v_Hide ? (v_Active ? LKWDG_DIMMED_FOCUSED_LIST_TEXT : LKWDG_DIMMED_LIST_TEXT)
                         : (v_Active ? LKWDG_FOCUSED_LIST_ICON : LKWDG_LIST_ICON);
  gv_Opacity = lkwdg3_56GetWidgetOpacity(role);
  gs_TransColor = lkwdg3_53GetWidgetColor(role);
  draw_image_at(g_Icon, g_IconX, g_IconY, kRopTinted);
}

void lk_DisplayMenuItemIcon(const Position_t* p_Pos, u16 v_Image, bool v_Active) {
  s16 w = 0, h = 0;
  if (p_Pos == nullptr || !lkwdg20_IconSize(v_Image, &w, &h)) return;
  g_Icon = v_Image;
  g_IconX = centre(p_Pos->x, p_Pos->w, w);
  g_IconY = centre(p_Pos->y, p_Pos->h, h);
  lk_DisplayMenuIcon(v_Active, false);
}

void lk_DisplayIndex(const t_DspMenu* p_Menu, const Position_t* p_Pos, u16 v_Index, bool v_Active, bool v_Hide) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  const u8 kind = p_Menu->v_IndexOrDisplayType & LK_MENU_INDEX_MASK;
  if (kind == LK_MENUINDEX_NUMBER) {
    char text[5];
    lk_MakeIndexNumber(p_Menu->v_NbMenuList, text, sizeof text, v_Index);
    const Position_t win{p_Pos->x, static_cast<s16>(lk_GetCenterPos(p_Pos->y, p_Pos->h, 21)), p_Pos->w, 21};
    lk_MenuFontColor(v_Active, v_Hide ? 1 : 0);
    lkwdg20_WriteText(&win, text, kIndexFont, f_color, kFormatIndex);
    return;
  }
  u16 image = 0;
  s16 w = 0, h = 0;
  if (kind == LK_MENUINDEX_RADIO) {
    image = v_Index == p_Menu->v_RadioOnIndex ? LK_IMG_RADIO_ON : LK_IMG_RADIO_OFF;
    if (!lkwdg20_IconSize(image, &w, &h)) return;
    g_IconX = centre(p_Pos->x, p_Pos->w, w);
  } else if (kind == LK_MENUINDEX_CHECK) {
    const u8 b = lk_GetCheckMenuState(p_Menu, v_Index);
    if ((b & LK_CHECKTYPE_MASK) == LK_CHECKTYPE_NONE) return;
    image = (b & LK_CHECKSTATE_MASK) == 1 ? LK_IMG_CHECK_ON : LK_IMG_CHECK_OFF;
    if (!lkwdg20_IconSize(image, &w, &h)) return;
    g_IconX = lkwdg20_RightToLeft() ? static_cast<s16>(210 - p_Pos->x) : centre(p_Pos->x, p_Pos->w, w);
  } else {
    return;
  }
  g_Icon = image;
  g_IconY = centre(p_Pos->y, p_Pos->h, h);
  lk_DisplayMenuIcon(v_Active, v_Hide);
}

// ---- focus bar and effects ----------------------------------------------------------------------------------
void lk_DrawFocusEffect(const Position_t* p_Pos, u8 v_Type) {
  if (p_Pos == nullptr) return;
  const Position_t& a = *p_Pos;
  const t_ColorMain c = lk25_5GetUCSColor(UCS3_LISTFOCUS_EFFECT, lk25_41GetUCS3Brightness(UCS3_LISTFOCUS_EFFECT), 0);
  const u16 o = ucs_opacity(UCS3_LISTFOCUS_EFFECT, 100);
  if (v_Type >= 8 || a.w < 1 || a.h < 1 || o == 0) return;
  auto pct = [&](int p) { return static_cast<u16>(o * p / 100); };
  auto grad = [&](s16 x, s16 y, s16 w, s16 h, u8 vertical, u16 from, u16 to) {
    const Position_t r{x, y, w, h};
    lk_DrawGradationFillBox(&r, vertical, from, to, c, c, kScreen);
  };
  auto line = [&](s16 x, s16 y, s16 len) { lk_MakeTransparentScreenLine(x, y, len, 1, 0, 3, o, kScreen, c); };
  switch (v_Type) {
    case 0: blend(a, c, o); break;
    case 1: grad(a.x, a.y, a.w, a.h, 1, o, 0); break;
    case 2: grad(a.x, a.y, a.w, a.h, 0, o, 0); break;
    case 3:
      grad(a.x, a.y, a.w, static_cast<s16>(a.h / 2), 1, pct(90), pct(16));
      grad(a.x, a.y, a.w, static_cast<s16>(a.h - a.h / 2), 1, 0, pct(12));
      break;
    case 4: {
      const s16 x = a.x, y = a.y, w = a.w, h = a.h;
      const s16 runs[][3] = {{s16(x + 2), s16(y + 2), 3},     {s16(x + w - 5), s16(y + 2), 3},
                             {s16(x + 1), s16(y + 3), 2},     {s16(x + w - 3), s16(y + 3), 2},
                             {s16(x + 1), s16(y + 4), 2},     {s16(x + w - 2), s16(y + 4), 2},
                             {s16(x + 1), s16(y + h - 5), 2}, {s16(x + w - 2), s16(y + h - 5), 2},
                             {s16(x + 1), s16(y + h - 4), 2}, {s16(x + w - 3), s16(y + h - 4), 2},
                             {s16(x + 2), s16(y + h - 3), 3}, {s16(x + w - 5), s16(y + h - 3), 3},
                             {s16(x + 5), y, s16(w - 10)},    {s16(x + 3), s16(y + 1), s16(w - 6)},
                             {s16(x + 3), s16(y + h - 2), s16(w - 6)}, {s16(x + 5), s16(y + h - 1), s16(w - 10)}};
      for (const auto& r : runs) line(r[0], r[1], r[2]);
      const s16 half = static_cast<s16>((h - 10) / 2);
      for (s16 col : {x, s16(x + w - 2)}) {
        grad(col, static_cast<s16>(y + 5), 2, half, 1, o, pct(50));
        grad(col, static_cast<s16>(y + 5 + half), 2, half, 1, pct(25), pct(80));
      }
      const s16 ih = static_cast<s16>((h - 8) / 2);
      const Position_t inner[2] = {{s16(x + 4), s16(y + 4), s16(w - 8), ih}, {s16(x + 6), s16(y + 4), s16(w - 12), ih}};
      for (const Position_t& r : inner)
        for (s16 i = 0; i < 2; ++i) {
          grad(static_cast<s16>(r.x + i), static_cast<s16>(r.y + 2 - i), 1, static_cast<s16>(r.h - (2 - i)), 1, pct(57),
               pct(10));
          grad(static_cast<s16>(r.x + r.w - i - 1), static_cast<s16>(r.y + 2 - i), 1, static_cast<s16>(r.h - (2 - i)), 1,
               pct(57), pct(10));
        }
      break;
    }
    case 5:
      grad(a.x, a.y, a.w, static_cast<s16>(a.h - 2), 1, pct(5), pct(25));
      blend(Position_t{a.x, static_cast<s16>(a.y + a.h - 2), a.w, 2}, c, o);
      break;
    case 6: lk_MakeTransparentScreenBox(&a, 2, 3, o, kScreen, c, 1, 1, 1, 1); break;
    case 7:
      grad(a.x, a.y, a.w, 10, 1, o, 0);
      grad(a.x, a.y, 5, a.h, 0, o, 0);
      grad(static_cast<s16>(a.x + a.w - 5), a.y, 5, a.h, 0, 0, o);
      break;
    default: break;
  }
}

void lk_DisplayMenuFocusEffectBG(const t_DspMenu* p_Menu, const Position_t* p_Pos) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  const u8 type = lkwdg3_61GetListFocusType();
  Position_t a = *p_Pos;
  if ((p_Menu->v_MenuType & LK_MENUTYPE_MASK) == LK_MENUTYPE_FREE && (a.h == 36 || a.h == 72))
    a = {a.x, static_cast<s16>(a.y - 1), a.w, static_cast<s16>(a.h + 2)};
  if (lk_IsHorizontalUI() != 0 || type == 0xFF) return;
  lk_DrawFocusEffect(&a, type);
}

void lk_DisplayFocusBG(const Position_t* p_Pos) {
  if (p_Pos == nullptr) return;
  blend(*p_Pos, ucs_colour(UCS_FOCUS_BG), ucs_opacity(UCS_FOCUS_BG, 100));
  lk_DisplayMenuFocusEffectBG(&gs_DspMenu, p_Pos);
}

void lk_DisplayFocusBGOutline(const Position_t* p_Pos) {
  if (p_Pos == nullptr) return;
  lk_DrawBoxScreen(p_Pos, 2, lkwdg3_53GetWidgetColor(LKWDG_MATRIX_FOCUSED_LIST_LINE), 0, 1, 1, 1, 1, kScreen);
}

void lk_DisplayMenuFocusBG(const t_DspMenu* p_Menu, const Position_t* p_Pos) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  const u8 t = p_Menu->v_MenuType & LK_MENUTYPE_MASK;
  switch (t) {
    case LK_MENUTYPE_NORMAL_1LINE: case LK_MENUTYPE_NORMAL_2LINE: case LK_MENUTYPE_WHEEL_1LINE:
    case LK_MENUTYPE_WHEEL_2LINE: case LK_MENUTYPE_CHILD: case LK_MENUTYPE_MULTI_LINE: {
      const t_ColorMain c = lkwdg3_53GetWidgetColor(LKWDG_LIST_FOCUS_BG);
      u16 o = lkwdg3_56GetWidgetOpacity(LKWDG_LIST_FOCUS_BG);
      if (lk_IsLargeFocusMenu(p_Menu) && gs_DspMenu.v_ChildFocus == 1) o = ucs_opacity(UCS_FOCUS_BG, 60);
      Position_t a = *p_Pos;
      if (t != LK_MENUTYPE_WHEEL_2LINE) a = {a.x, static_cast<s16>(a.y - 1), a.w, static_cast<s16>(a.h + 2)};
      blend(a, c, o);
      lk_DisplayMenuFocusEffectBG(p_Menu, &a);
      break;
    }
    case LK_MENUTYPE_POPUP_1: case LK_MENUTYPE_POPUP_2: case LK_MENUTYPE_POPUP_AUTOFILL: case LK_MENUTYPE_VAR_POPUP:
      blend(*p_Pos, lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_FOCUS_BG), lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_LIST_FOCUS_BG));
      break;
    case LK_MENUTYPE_MATRIX: {
      const bool zoomed = (p_Menu->v_MenuType & LK_MENUMODE_ZOOMED_LIST_MENU) != 0;
      Position_t a = *p_Pos;
      if (!zoomed) a = {static_cast<s16>(a.x + 2), static_cast<s16>(a.y + 2), static_cast<s16>(a.w - 4), static_cast<s16>(a.h - 4)};
      if (p_Menu->p_DisplayFocusBGFunc != nullptr) {
        if (p_Menu->p_DisplayBGFunc != nullptr) p_Menu->p_DisplayBGFunc(&a);
        p_Menu->p_DisplayFocusBGFunc(&a);
      } else {
        restore_bg(a.x, a.y, a.w, a.h);
        lk_DrawBoxScreen(&a, 2, lkwdg3_53GetWidgetColor(LKWDG_MATRIX_FOCUSED_LIST_LINE), 0, 1, 1, 1, 1, kScreen);
      }
      break;
    }
    case LK_MENUTYPE_FREE:
      if (p_Menu->p_DisplayFocusBGFunc != nullptr) p_Menu->p_DisplayFocusBGFunc(p_Pos);
      else lk_DisplayFocusBG(p_Pos);
      break;
    default: break;
  }
}

// ---- backgrounds ------------------------------------------------------------------------------------
void lk_DisplayUnfocusBG(const Position_t* p_Pos) {
  if (p_Pos == nullptr) return;
  restore_bg(p_Pos->x, static_cast<s16>(p_Pos->y - 1), p_Pos->w, static_cast<s16>(p_Pos->h + 2));
}

void lk_DisplayMenuUnfocusBG(const t_DspMenu* p_Menu, const Position_t* p_Pos) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  const s16 f = p_Menu->s_Scrollbar.Type != 0 ? p_Menu->s_ScrollbarPos.w : 0;
  const u8 t = p_Menu->v_MenuType & LK_MENUTYPE_MASK;
  const Position_t& p = *p_Pos;
  if ((t == LK_MENUTYPE_NORMAL_1LINE || t == LK_MENUTYPE_NORMAL_2LINE || t == LK_MENUTYPE_MULTI_LINE) && p.h == 36) {
    restore_bg(p.x, p.y, static_cast<s16>(p.w + f), 36);
  } else if (t == LK_MENUTYPE_NORMAL_1LINE || t == LK_MENUTYPE_NORMAL_2LINE || t == LK_MENUTYPE_WHEEL_1LINE ||
             t == LK_MENUTYPE_WHEEL_2LINE || t == LK_MENUTYPE_MATRIX || t == LK_MENUTYPE_MULTI_LINE) {
    // The scroll bar's column is restored with the rows; right to left it stands in front.
    const s16 x = lkwdg20_RightToLeft() ? static_cast<s16>(p.x - f) : p.x;
    restore_bg(x, static_cast<s16>(p.y - 1), static_cast<s16>(p.w + f), static_cast<s16>(p.h + 2));
  }
}

void lk_DisplayListLine(const Position_t* p_Pos) {
  if (p_Pos == nullptr) return;
  lk_MakeTransparentScreenLine(p_Pos->x, p_Pos->y, p_Pos->w, 1, 0, 3, lkwdg3_56GetWidgetOpacity(LKWDG_LIST_LINE), kScreen,
                               lkwdg3_53GetWidgetColor(LKWDG_LIST_LINE));
}

void lk_DisplayMenuValueBackground(const Position_t* p_Pos) {
  if (p_Pos == nullptr) return;
  const Position_t& p = *p_Pos;
  restore_bg(p.x, p.y, p.w, p.h);
  lk_MakeTransparentScreenBox(&p, 3, 3, ucs_opacity(UCS_FOCUS_BG, 100), kScreen, ucs_colour(UCS_FOCUS_BG), 1, 1, 1, 1);
  blend(Position_t{static_cast<s16>(p.x + 3), static_cast<s16>(p.y + 3), static_cast<s16>(p.w - 6), static_cast<s16>(p.h - 6)},
        ucs_colour(UCS_CHILD_BG), ucs_opacity(UCS_CHILD_BG, 100));
}

void lkwdg20_SetMenuBackground(u8 v_Custom, u16 x, u16 y, u16 w, u16 h) {
  if (v_Custom > 1) return;
  const u8 src = v_Custom == 0 ? LCD_SCREEN7 : LCD_SCREEN2;
  lk4_CopyScreenBitmapCopy(kScreen, static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h), src,
                           static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h));
}

namespace {
void option_band(u16 x, u16 y, u16 w, u16 h, u8 screen) {
  if (!lkwdg3_54IsUserCreatedTheme() && ucs_opacity(UCS3_POPUPBG, 100) == 0) {
    lk_DrawImagePopupBG(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h), screen);
    return;
  }
  restore_bg(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h));
  const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
  lk_MakeTransparentScreenColor(&p, 0, 3, lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_BACKGROUND), screen,
                                lkwdg3_53GetWidgetColor(LKWDG_POPUP_BACKGROUND));
}
}  // namespace

void lk_DrawOptionTopBG(u16 x, u16 y, u16 w, u16, u8 v_Screen) { option_band(x, y, w, 2, v_Screen); }
void lk_DrawOption2TopBG(u16 x, u16 y, u16 w, u16, u8 v_Screen) { option_band(x, y, w, 2, v_Screen); }
void lk_DrawOption2BottomBG(u16 x, u16 y, u16 w, u16, u8 v_Screen) { option_band(x, y, w, 2, v_Screen); }
void lk_DrawOption2BodyBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen) { option_band(x, y, w, h, v_Screen); }
void lk_DrawOptionBodyBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen) {
  lk_DrawPopupBodyBG(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h), v_Screen);
}
void lk_DrawOptionBottomBG(u16 x, u16 y, u16 w, u16 h, u8 v_Screen) {
  lk_DrawPopupBottomBG(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h), v_Screen);
}

// ---- empty menu -------------------------------------------------------------------------------------
void lk_DisplayMenuEmpty(t_DspMenu* p_Menu, const Position_t* p_Pos) {
  if (p_Menu == nullptr || p_Pos == nullptr) return;
  p_Menu->v_CurMenuIndex = 0;
  p_Menu->v_FirstDspMenuIndex = 0;
  u16 format = kFormatIndex;
  const Position_t& p = *p_Pos;
  Position_t win = p;
  u16 font = kListFont;
  t_ColorMain colour = f_color;
  const u8 t = p_Menu->v_MenuType & LK_MENUTYPE_MASK;
  switch (t) {
    case LK_MENUTYPE_NORMAL_1LINE: case LK_MENUTYPE_NORMAL_2LINE: case LK_MENUTYPE_WHEEL_1LINE:
    case LK_MENUTYPE_WHEEL_2LINE: case LK_MENUTYPE_MATRIX: case LK_MENUTYPE_SETUPWIZARD:
    case LK_MENUTYPE_MULTI_LINE: case LK_MENUTYPE_FREE: {
      Position_t box{p.x, p.y, p.w, 36};
      if (p_Menu->v_NbMenuList == 1) box = {p.x, static_cast<s16>(p.y + 1), p.w, 35};
      const t_ColorMain c = lk25_5GetUCSColor(UCS3_LISTFOCUS, lk25_41GetUCS3Brightness(UCS3_LISTFOCUS), 0);
      blend(box, c, 30);
      lk_MakeTransparentScreenBox(&box, 2, 3, ucs_opacity(UCS3_LISTFOCUS, 100), kScreen, c, 1, 1, 1, 1);
      win = {p.x, static_cast<s16>(lk_GetCenterPos(p.y, box.h, 24)), p.w, 24};
      colour = lk25_5GetUCSColor(UCS3_LISTFONT, lk25_41GetUCS3Brightness(UCS3_LISTFONT), 0);
      lk25_9GetUCSTextStyle(UCS_UNFOCUS_FONT, &format);
      format = static_cast<u16>(format | kFormatIndex);
      break;
    }
    case LK_MENUTYPE_POPUP_1: case LK_MENUTYPE_POPUP_2: case LK_MENUTYPE_POPUP_AUTOFILL: case LK_MENUTYPE_VAR_POPUP:
    case LK_MENUTYPE_CHILD: {
      const t_ColorMain band = t == LK_MENUTYPE_CHILD ? (p_Menu->v_ChildFocus == 0 ? gv_ColorMenuUnfocusBG : gv_ColorMenuFocusBG)
                                                      : t_ColorMain{0xE71C};
      DrawHLine(static_cast<u16>(p.x), static_cast<u16>(p.y), static_cast<u16>(p.w), p_Menu->v_MenuListHeight, band, 0);
      win = {p.x, static_cast<s16>(lk_GetCenterPos(p.y, p_Menu->v_MenuListHeight, 21)), p.w, 21};
      font = kIndexFont;
      colour = 0x8410;
      break;
    }
    default: break;
  }
  const char* text = p_Menu->p_EmptyText != nullptr ? p_Menu->p_EmptyText : lk_get_text(LK_TEXT_EMPTY_MENU);
  lkwdg20_WriteText(&win, text, font, colour, format);
}

// ---- scroll bar --------------------------------------------------------------------------------------------
void lk_DisplayScrollBar(const Position_t* p_Pos, kdxScrollbar_t* p_Bar, u8 v_LcdId) {
  if (p_Pos == nullptr || p_Bar == nullptr) return;
  constexpr u8 kSgEmail = 27;
  // The e-mail forms keep their bar on the right, right to left too.
  const u8 focus_sg = gs_DspFocus.v_SG;
  if (p_Bar->Type == KDX_SCROLL_ARROW_UD) return;  // the setup wizard's arrows are not in the image
  const Position_t& p = *p_Pos;
  if (p.w == 0 || p.h == 0) return;
  if (p_Bar->nbDsp > p_Bar->Total) p_Bar->nbDsp = p_Bar->Total;
  if (p_Bar->Type == KDX_SCROLLBAR_BAR) {
    if (p_Bar->Total == 0) p_Bar->Total = p_Bar->nbDsp = 1;
    const u16 mode = p_Bar->DispMode;
    s16 x;
    if (mode == 1 || mode == 2 || mode == 3 || v_LcdId == 7) x = static_cast<s16>(p.x + 1);
    else if (lkwdg20_RightToLeft() && focus_sg != kSgEmail) x = 1;
    else x = static_cast<s16>(p.x + 1);
    const s16 w = static_cast<s16>(p.w - 1);
    s32 h = p_Bar->Total > p_Bar->nbDsp ? static_cast<s32>(p.h) * p_Bar->nbDsp / p_Bar->Total : p.h;
    if (h <= 5) h = 5;
    s32 y;
    if (p_Bar->FirstDsp + p_Bar->nbDsp >= p_Bar->Total) y = p.y + p.h - h;
    else y = p.y + (static_cast<s32>(p.h) - h) * p_Bar->FirstDsp / (p_Bar->Total - p_Bar->nbDsp);
    const s16 ty = static_cast<s16>(y), th = static_cast<s16>(h);
    switch (mode) {
      case 1:
        restore_bg(p.x, p.y, p.w, p.h);
        blend(p, ucs_colour(UCS_CHILD_BG), ucs_opacity(UCS_CHILD_BG, 100));
        break;
      case 2: case 3: break;
      case 4: lk_DrawLineScreen(static_cast<u16>(p.x), static_cast<u16>(p.y), static_cast<u16>(p.w), static_cast<u16>(p.h), 0, 0, kScreen); break;
      case 5: lk_DrawLineScreen(static_cast<u16>(p.x), static_cast<u16>(p.y), static_cast<u16>(p.w), static_cast<u16>(p.h), 0xFFFF, 0, kScreen); break;
      default: restore_bg(p.x, p.y, p.w, p.h); break;
    }
    const auto ucs3 = [](u16 item) { return lk25_5GetUCSColor(item, lk25_41GetUCS3Brightness(static_cast<u8>(item)), 0); };
    switch (mode) {
      case 1: blend(Position_t{x, ty, w, th}, ucs_colour(UCS_FOCUS_BG), 80); break;
      case 2: case 3: lk_MakeTransparentScreenLine(x, ty, w, th, 0, 3, 70, kScreen, ucs3(UCS3_POPUPLISTFONT)); break;
      case 4: lk_DrawLineScreen(static_cast<u16>(x), static_cast<u16>(ty + 1), static_cast<u16>(w), static_cast<u16>(th - 2), 0x2B59, 0, kScreen); break;
      case 5: lk_DrawLineScreen(static_cast<u16>(x), static_cast<u16>(ty + 1), static_cast<u16>(w), static_cast<u16>(th - 2), 0xC618, 0, kScreen); break;
      default: lk_MakeTransparentScreenLine(x, ty, w, th, 0, 3, 70, kScreen, ucs3(UCS3_LISTFONT)); break;
    }
  } else if (p_Bar->Type == KDX_SCROLLBAR_BAR_LR) {
    if (p_Bar->Total == 0) p_Bar->Total = p_Bar->nbDsp = 1;
    const s16 y = static_cast<s16>(p.y + 2), h = static_cast<s16>(p.h - 3);
    s32 w = p_Bar->Total > p_Bar->nbDsp ? static_cast<s32>(p.w) * p_Bar->nbDsp / p_Bar->Total : p.w;
    if (w < 5) w = 5;
    s32 x;
    if (p_Bar->FirstDsp + p_Bar->nbDsp >= p_Bar->Total) x = p.x + p.w - w;
    else x = p.x + (static_cast<s32>(p.w) - w) * p_Bar->FirstDsp / (p_Bar->Total - p_Bar->nbDsp);
    lk_DrawLineScreen(static_cast<u16>(p.x), static_cast<u16>(p.y), static_cast<u16>(p.w), 1, lk25_2GetColorSkin(70), 0, kScreen);
    lk_DrawLineScreen(static_cast<u16>(p.x), static_cast<u16>(p.y + 1), static_cast<u16>(p.w), static_cast<u16>(p.h - 1),
                      lk25_2GetColorSkin(28), 0, kScreen);
    lk_DrawLineScreen(static_cast<u16>(x + 1), static_cast<u16>(y), static_cast<u16>(w - 2), static_cast<u16>(h),
                      lk25_2GetColorSkin(71), 0, kScreen);
  }
}

void DisplayScrollbar(const Position_t* p_Pos, kdxScrollbar_t* p_Bar) { lk_DisplayScrollBar(p_Pos, p_Bar, 0); }
