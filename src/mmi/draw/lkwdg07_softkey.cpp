// The soft-key bar (see mmi_draw/lk_softkey.h): the soft-key widget, the drawing of the
// horizontal bar in its looks, the vertical bar of the rotated screen, the two themed
// backgrounds and the key-lock redraw.
//
// Geometry, portrait (the rotated bar of kind SOFTKEY_CHANGE_DIRECTION in brackets): bar
// (0, 282, 240, 38) [(0, 202, 320, 34)], text boxes y 290 [211], h 24, the side boxes x 10,
// w 220 [300]; the vertical bar is the column (286, 0, 34, 240).
#include <cstring>

#include "apps_settings/arabic.h"
#include "bars_internal.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lkwdg.h"
#include "trace/trace.h"

namespace {

constexpr u16 LK_SOFTKEY_FONT = 19, LK_SOFTKEY_WIZARD_FONT = 18;
constexpr u16 FMT_LEFT = 0x81, FMT_RIGHT = 0x181, FMT_CENTRE = 0x85, FMT_OUTLINE = 0x20, FMT_RIGHT_BIT = 0x100,
              FMT_CENTRE_BIT = 0x04;
constexpr Position_t kBar = {0, 282, 240, 38};
constexpr Position_t kBarRotated = {0, 202, 320, 34};
constexpr Position_t kColumn = {286, 0, 34, 240};

// One bar's geometry.
struct t_BarGeometry {
  Position_t bar;
  s16 text_y, side_x, side_w, width;
};
t_BarGeometry geometry(bool rotated_bar) {
  return rotated_bar ? t_BarGeometry{kBarRotated, 211, 10, 300, 320} : t_BarGeometry{kBar, 290, 10, 220, 240};
}

// The labels of one drawing: 61-byte work copies and the icons.
struct t_Labels {
  char text[3][LK_SOFTKEY_LABEL_MAX + 1];
  u16 icon[3];
};
enum { L, R, C };

char* lk_CopyText(const char* text, bool refuse_blank) {
  if (text == nullptr || text[0] == '\0' || (refuse_blank && text[0] == ' ')) return nullptr;
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(RtkGetMemoryNoTrap(u32(n + 1)));  // too long for any block: no text
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

void lk_ReleaseText(char*& text) {
  if (text != nullptr) RtkReleaseMemory(text);
  text = nullptr;
}

// The font's size and style for the text drawing.
kdxTextStyle_t lk_FontStyle(u16 font_id, u16 format) {
  u16 size = 0, style = 0, height = 0;
  GetFontInfo(font_id, &size, &style, &height);
  kdxTextStyle_t s{};
  s.fontsize = size;
  s.fontstyle = u8(style);
  s.fontmode = (format & FMT_OUTLINE) != 0 ? u32(KRE_FONTMODE_OUTLINE) : 0u;
  s.align = ((format & FMT_RIGHT_BIT) != 0 ? KDX_ALIGN_RIGHT : (format & FMT_CENTRE_BIT) != 0 ? KDX_ALIGN_CENTER
                                                                                              : KDX_ALIGN_LEFT) |
            KDX_ALIGN_MIDDLE;
  return s;
}

// Writes a label into its box as the text window does: the format's alignment and outline;
// the labels of the idle bar go to the idle layer (screen buffer 6), the others to the main
// screen.
void lk_WriteLabel(const char* text, Position_t box, u16 font, u16 format, t_ColorMain colour, u8 screen) {
  if (text == nullptr || text[0] == '\0') return;
  const kdxTextStyle_t style = lk_FontStyle(font, format);
  const kdxArea_t area = {box.x, box.y, box.w, box.h};
  const u8 target = screen == LCD_SCREEN7 ? KDX_TARGET_IDLE : KDX_TARGET_MAIN;
  kdxDisplayStr(&area, &style, text, 0, 0, target, colour, screen);
}

u16 lk_LabelWidth(const char* text, u16 icon, u16 font, bool shaped_digits) {
  if (text != nullptr && text[0] != '\0') {
    const int n = int(std::strlen(text));
    return shaped_digits ? CountImagLengthWithArabicNumber(text, n, u8(font)) : CountImagLength(text, n, font);
  }
  s16 w = 0;
  return lk_BarImageSize(icon, &w, nullptr) ? u16(w) : 0;
}

// Cuts a side label wider than `half` to what fits and marks the cut with ".".
void lk_Abbreviate(char* text, u16& width, u16 half, u16 font, bool exact) {
  if (text[0] == '\0' || width <= half) return;
  const u16 dot = exact ? CountImagLength(".", 1, font) : 0;
  const u16 kept = lk_PackedString(text, u16(half > dot ? half - dot : 0), font);
  // The mark only fits after a cut before the label's last byte: a 60-byte label keeps its
  // 60 bytes and the work buffer its terminator.
  if (kept < LK_SOFTKEY_LABEL_MAX && std::strlen(text) < LK_SOFTKEY_LABEL_MAX) std::strcat(text, ".");
  width = CountImagLength(text, int(std::strlen(text)), font);
}

// A bar without background: the pixels it covers are saved the first time and put back
// on every later drawing.
void lk_KeepBackground(t_DspSoftkey* w, const Position_t& area) {
  if (w->s_Background.p_Buffer != nullptr) {
    lk_DisplayBackgroundBuffer(&w->s_Background);
    return;
  }
  w->s_Background.s_Pos = area;
  w->s_Background.v_ScreenID = LCD_SCREEN1;
  lk_MakeBackgroundBuffer(&w->s_Background);
}

bool lk_IdleBar(const t_me& me) { return me.v_Indicator2ndDisplay == 1 && me.v_Indicator2ndType == 1; }

void lk_Icon(u16 icon, s16 x, s16 y, u8 screen, u8 rop) { lk_BarImage(icon, x, y, screen, rop); }

// How one drawing differs: the user call's rules or the labels call's.
struct t_Flavour {
  bool user;
};

// The bar, horizontal. `keep` is the widget (SOFTKEY_NO_BG keeps its background copy).
void lk_DrawBar(t_DspSoftkey* w, const char* const texts[3], const u16 icons[3], u8 type, u8 invalid,
                t_Flavour flavour) {
  t_me& me = lk_BarContext();
  const bool rotated = lk_BarRotated();
  const bool rotated_bar = rotated && type == SOFTKEY_CHANGE_DIRECTION && flavour.user;
  const t_BarGeometry g = geometry(rotated_bar);
  // Labels: the unlock label alone while the key lock is on.
  t_Labels lab{};
  if (gs_KeyLockInfo.v_KeyLockState != 0) {
    const char* unlock = lk_get_sofk(LK_SOFTKEY_UNLOCK_LABEL);
    if (unlock != nullptr) std::strncpy(lab.text[L], unlock, LK_SOFTKEY_LABEL_MAX);
  } else {
    for (int k = 0; k < 3; ++k) {
      if (texts[k] != nullptr) std::strncpy(lab.text[k], texts[k], LK_SOFTKEY_LABEL_MAX);
      lab.icon[k] = icons[k];
    }
  }
  // Background.
  const bool idle = lk_IdleBar(me);
  if (idle) {
    lk_SetMMIAlphaPosition(&g.bar, 0);
    DrawFillBoxTempScreen(LCD_SCREEN7, g.bar, 0, 0);
    me.v_SoftkeyBG = SOFTKEY_BG_IDLE;
  } else {
    switch (type) {
      case SOFTKEY_SETUP_WIZARD:
        lk_Icon(ICON_SET_SETUP_WIZARD_SOFTKEY_BG, -1, -1, LCD_SCREEN1, 33);
        me.v_SoftkeyBG = SOFTKEY_BG_SETUP_WIZRD;
        break;
      case SOFTKEY_NO_BG:
        if (flavour.user && w != nullptr) {
          lk_KeepBackground(w, g.bar);
        } else {
          lk_DisplaySoftkeyBG(0);
          me.v_SoftkeyBG = SOFTKEY_BG_NORMAL;
        }
        break;
      case SOFTKEY_POPUP:
        lk_DisplayPopupSoftkeyBG(SOFTKEY_BG_NORMAL);
        me.v_SoftkeyBG = SOFTKEY_BG_NORMAL;
        break;
      case SOFTKEY_PLAYER:
        lk_DisplaySoftkeyBG(!flavour.user && me.v_Indicator2ndDisplay == 1 ? 0 : SOFTKEY_PLAYER);
        me.v_SoftkeyBG = SOFTKEY_BG_NORMAL;
        break;
      case SOFTKEY_TEXTONLY: me.v_SoftkeyBG = SOFTKEY_BG_TEXTONLY; break;
      default:
        lk_DisplaySoftkeyBG(0);
        me.v_SoftkeyBG = SOFTKEY_BG_NORMAL;
        break;
    }
  }
  const bool no_bg = flavour.user && type == SOFTKEY_NO_BG && !idle;
  const bool empty = lab.text[L][0] == '\0' && lab.text[R][0] == '\0' && lab.text[C][0] == '\0' &&
                     lab.icon[L] == 0 && lab.icon[R] == 0 && lab.icon[C] == 0;
  if (!empty) {
    // Measuring and abbreviation (left-to-right languages only).
    const bool zone2 = GetTextLanguageZone() == 2;
    const u16 font = type == SOFTKEY_SETUP_WIZARD ? LK_SOFTKEY_WIZARD_FONT : LK_SOFTKEY_FONT;
    const u16 measure_font = flavour.user ? LK_SOFTKEY_FONT : font;
    u16 wl = lk_LabelWidth(lab.text[L], lab.icon[L], measure_font, zone2);
    u16 wr = lk_LabelWidth(lab.text[R], lab.icon[R], measure_font, zone2);
    const u16 wc = lk_LabelWidth(lab.text[C], lab.icon[C], measure_font, false);
    if (!zone2) {
      const int room = (rotated ? 280 : 210) - wc;
      if (wc > 0 || wl + wr > room) {
        const u16 half = u16(room > 0 ? room / 2 : 0);
        lk_Abbreviate(lab.text[L], wl, half, measure_font, flavour.user);
        lk_Abbreviate(lab.text[R], wr, half, measure_font, flavour.user);
      }
    }
    // Colours and formats of the side labels.
    const bool popup = type == SOFTKEY_POPUP;
    t_ColorMain colour = lkwdg3_53GetWidgetColor(popup ? LKWDG_POPUP_SOFTKEY_TEXT : LKWDG_SOFTKEY_TEXT);
    u16 fl = FMT_LEFT, fr = FMT_RIGHT;
    u8 screen = LCD_SCREEN1;
    u16 text_font = LK_SOFTKEY_FONT;
    if (idle) {
      colour = lkwdg3_53GetWidgetColor(LKWDG_SOFTKEY_TEXT);
      screen = LCD_SCREEN7;
    } else if (type == SOFTKEY_SETUP_WIZARD) {
      colour = 0xDDD3;
      text_font = LK_SOFTKEY_WIZARD_FONT;
    } else if (no_bg) {
      colour = 0xFFFF;
      fl |= FMT_OUTLINE, fr |= FMT_OUTLINE;
    } else if (popup) {
      // The labels call styles the left label as a popup label and the right one as a bar's.
      lk25_9GetUCSTextStyle(UCS3_POPUPSOFTKEYFONT, &fl);
      lk25_9GetUCSTextStyle(u16(flavour.user ? UCS3_POPUPSOFTKEYFONT : UCS3_SOFTKEYFONT), &fr);
    } else {
      lk25_9GetUCSTextStyle(UCS3_SOFTKEYFONT, &fl);
      lk25_9GetUCSTextStyle(UCS3_SOFTKEYFONT, &fr);
    }
    const Position_t left_box = {g.side_x, g.text_y, g.side_w, 24};
    const s16 icon_y_mid = g.bar.y, icon_h = g.bar.h;
    if (lab.text[L][0] != '\0') lk_WriteLabel(lab.text[L], left_box, text_font, fl, colour, screen);
    else if (lab.icon[L] != 0) {
      s16 iw = 0, ih = 0;
      lk_BarImageSize(lab.icon[L], &iw, &ih);
      lk_Icon(lab.icon[L], g.side_x, s16(lk_GetCenterPos(u16(icon_y_mid), u16(icon_h), u16(ih))), screen, 33);
    }
    if (lab.text[R][0] != '\0') lk_WriteLabel(lab.text[R], left_box, text_font, fr, colour, screen);
    else if (lab.icon[R] != 0) {
      s16 iw = 0, ih = 0;
      lk_BarImageSize(lab.icon[R], &iw, &ih);
      lk_Icon(lab.icon[R], s16(g.width - 10 - iw), s16(lk_GetCenterPos(u16(icon_y_mid), u16(icon_h), u16(ih))),
              screen, 33);
    }
    // Centre label.
    if (lab.text[C][0] != '\0') {
      const Position_t box = {s16((g.width - wc) / 2), g.text_y, s16(wc), 24};
      u16 fc = idle || no_bg ? FMT_CENTRE | FMT_OUTLINE : FMT_CENTRE;
      if (!idle && !no_bg) lk25_9GetUCSTextStyle(UCS3_SOFTKEYFONT, &fc);
      lk_WriteLabel(lab.text[C], box, LK_SOFTKEY_FONT, fc, idle || no_bg ? 0xFFFF : colour, screen);
    } else if (lab.icon[C] != 0) {
      s16 iw = 0, ih = 0;
      lk_BarImageSize(lab.icon[C], &iw, &ih);
      s16 x = s16((g.width - iw) / 2);
      if (zone2 && x <= s16(wl + 1)) x = s16(wl + 5);
      const u16 y = flavour.user ? lk_GetCenterPos(u16(g.bar.y + 2), u16(g.bar.h - 2), u16(ih))
                                 : lk_GetCenterPos(284, 36, u16(ih));
      gv_Opacity = lkwdg3_56GetWidgetOpacity(LKWDG_SOFTKEY_ICON);
      gs_TransColor = type == SOFTKEY_SETUP_WIZARD ? t_ColorMain{0xFFFF}
                      : popup                      ? lkwdg3_53GetWidgetColor(LKWDG_POPUP_SOFTKEY_ICON)
                                                   : lkwdg3_53GetWidgetColor(LKWDG_SOFTKEY_ICON);
      lk_Icon(lab.icon[C], x, s16(y), screen, no_bg ? 33 : 37);
      gv_Opacity = 100;
    }
  }
  if (invalid != 0) {
    if (idle && flavour.user)
      lk4_CopyScreen(LCD_SCREEN1, g.bar.x, g.bar.y, g.bar.w, g.bar.h, LCD_SCREEN4, g.bar.x, g.bar.y, g.bar.w, g.bar.h);
    const Position_t& inv = flavour.user ? g.bar : kBar;
    lkoem31_LcdInvalidate(u16(inv.x), u16(inv.y), u16(inv.w), u16(inv.h), 0, 0);
  }
}

// ---- the widget ------------------------------------------------------------------------------------
void lkwdg07_ResumeSoftkey(void* data) {
  auto* w = static_cast<t_DspSoftkey*>(data);
  DrawSoftkey(w->p_LeftText, w->v_LeftIcon, w->p_RightText, w->v_RightIcon, w->p_CenterText, w->v_CenterIcon,
              w->v_Type, 0);
}
void lkwdg07_ResumeSoftkeyUser(void* data) { DrawSoftkeyUser(static_cast<t_DspSoftkey*>(data), 0); }

u16 lkwdg07_ParserSoftkey(void* data, u8 op, const void* mes) {
  auto* w = static_cast<t_DspSoftkey*>(data);
  if (w != nullptr && mes != nullptr && op == EVT_UI_DIRECTION_CHANGE)
    DrawSoftkey(w->p_LeftText, w->v_LeftIcon, w->p_RightText, w->v_RightIcon, w->p_CenterText, w->v_CenterIcon,
                SOFTKEY_NORMAL, 0);
  return 0;
}

void lkwdg07_DestroySoftkey(void* data, u8 mode, u8) {
  if (mode != 1) return;
  auto* w = static_cast<t_DspSoftkey*>(data);
  lk_ReleaseText(w->p_LeftText);
  lk_ReleaseText(w->p_RightText);
  lk_ReleaseText(w->p_CenterText);
  w->v_LeftIcon = w->v_RightIcon = w->v_CenterIcon = 0;
  w->v_Type = 0;
  if (w->s_Background.p_Buffer != nullptr) {
    lk_DisplayBackgroundBuffer(&w->s_Background);
    lk_DestroyBackgroundBuffer(&w->s_Background);
  }
}

void lk_Register(const t_DspSoftkey& record, t_WidgetResumeFunc resume) {
  t_WidgetData data{};
  static_assert(sizeof(t_DspSoftkey) <= sizeof(t_WidgetData));
  std::memcpy(&data, &record, sizeof record);
  t_me& me = lk_BarContext();
  if (lkwdg0_GetEmptyWidgetIndex(me.a_Widget, RESTORE_SOFTKEY) >= LKWDG_NB_WIDGETS) {
    // No slot: the copies are not kept.
    t_DspSoftkey r = record;
    lkwdg07_DestroySoftkey(&r, 1, 3);
    return;
  }
  lkwdg0_RegisterWidget(me.a_Widget, RESTORE_SOFTKEY, &data, nullptr, resume, lkwdg07_ParserSoftkey,
                        lkwdg07_DestroySoftkey);
}

// The back label in place of ICON_EXIT_SOFT.
void lk_ExitLabel(const char*& text, u16& icon) {
  if (icon != ICON_EXIT_SOFT) return;
  text = lk_get_sofk(LK_SOFTKEY_BACK_LABEL);
  icon = 0;
}

void lk_RegDraw(const char* l, u16 li, const char* r, u16 ri, const char* c, u16 ci, u8 type, u8 invalid) {
  lk_ExitLabel(r, ri);
  lkwdg07_RegisterSoftkey(l, li, r, ri, c, ci, type);
  auto* w = static_cast<t_DspSoftkey*>(lk6_GetRestoreDataInContext(&lk_BarContext(), RESTORE_SOFTKEY, 255));
  if (w == nullptr) return;
  DrawSoftkey(w->p_LeftText, w->v_LeftIcon, w->p_RightText, w->v_RightIcon, w->p_CenterText, w->v_CenterIcon, type,
              invalid);
}

}  // namespace

void lk_InitSoftkey(t_DspSoftkey* w) {
  if (w == nullptr) return;
  std::memset(w, 0, sizeof *w);
  w->s_Background.v_ScreenID = 255;
  w->v_Type = SOFTKEY_NORMAL;
}

void lkwdg07_RegisterSoftkey(const char* l, u16 li, const char* r, u16 ri, const char* c, u16 ci, u8 type) {
  t_DspSoftkey w{};
  lk_InitSoftkey(&w);
  w.p_LeftText = lk_CopyText(l, true);
  w.p_RightText = lk_CopyText(r, true);
  w.p_CenterText = lk_CopyText(c, true);
  w.v_LeftIcon = li, w.v_RightIcon = ri, w.v_CenterIcon = ci;
  w.v_Type = type;
  lk_Register(w, lkwdg07_ResumeSoftkey);
}

void lkwdg07_RegisterSotfkeyUser(const t_DspSoftkey* user) {
  if (user == nullptr) return;
  t_DspSoftkey w = *user;
  w.p_LeftText = lk_CopyText(user->p_LeftText, false);
  w.p_RightText = lk_CopyText(user->p_RightText, false);
  w.p_CenterText = lk_CopyText(user->p_CenterText, false);
  w.s_Background = {{0, 0, 0, 0}, nullptr, 255};
  lk_Register(w, lkwdg07_ResumeSoftkeyUser);
}

void Reg_Draw_Softkey(const char* l, u16 li, const char* r, u16 ri, const char* c, u16 ci, u8 invalid) {
  lk_RegDraw(l, li, r, ri, c, ci, SOFTKEY_NORMAL, invalid);
}
void Reg_Draw_Popup_Softkey(const char* l, u16 li, const char* r, u16 ri, const char* c, u16 ci, u8 invalid) {
  lk_RegDraw(l, li, r, ri, c, ci, SOFTKEY_POPUP, invalid);
}
void Reg_Draw_Softkey_Setupwizard(const char* l, u16 li, const char* r, u16 ri, const char* c, u16 ci, u8 invalid) {
  lk_RegDraw(l, li, r, ri, c, ci, SOFTKEY_SETUP_WIZARD, invalid);
}

void Reg_Draw_Softkey_User(t_DspSoftkey* user, u8 invalid) {
  if (user == nullptr) return;
  if (user->v_RightIcon == ICON_EXIT_SOFT) {
    // The caller's structure takes the back label: a text of the label table, not owned.
    user->p_RightText = const_cast<char*>(lk_get_sofk(LK_SOFTKEY_BACK_LABEL));
    user->v_RightIcon = 0;
  }
  lkwdg07_RegisterSotfkeyUser(user);
  auto* w = static_cast<t_DspSoftkey*>(lk6_GetRestoreDataInContext(&lk_BarContext(), RESTORE_SOFTKEY, 255));
  if (w != nullptr) DrawSoftkeyUser(w, invalid);
}

void DrawSoftkey(const char* l, u16 li, const char* r, u16 ri, const char* c, u16 ci, u8 type, u8 invalid) {
  if (lk_BarRotated()) {
    DrawSoftkeyVertical(li, ri, ci, invalid);
    if (gs_KeyLockInfo.v_KeyLockState == 0) return;
  }
  const char* texts[3] = {l, r, c};
  const u16 icons[3] = {li, ri, ci};
  lk_DrawBar(nullptr, texts, icons, type, invalid, {false});
}

void DrawSoftkeyUser(t_DspSoftkey* w, u8 invalid) {
  if (w == nullptr) return;
  if (lk_BarRotated() && w->v_Type != SOFTKEY_CHANGE_DIRECTION) {
    DrawSoftkeyVerticalUser(w, invalid);
    return;
  }
  const char* texts[3] = {w->p_LeftText, w->p_RightText, w->p_CenterText};
  const u16 icons[3] = {w->v_LeftIcon, w->v_RightIcon, w->v_CenterIcon};
  lk_DrawBar(w, texts, icons, w->v_Type, invalid, {true});
}

namespace {
void lk_VerticalIcons(u16 li, u16 ri, u16 ci, bool colour_centre) {
  s16 w = 0, h = 0;
  if (lk_BarImageSize(li, &w, &h)) lk_Icon(li, s16(lk_GetCenterPos(286, 34, u16(w))), s16(230 - h), LCD_SCREEN1, 33);
  if (lk_BarImageSize(ri, &w, &h)) lk_Icon(ri, s16(lk_GetCenterPos(286, 34, u16(w))), 10, LCD_SCREEN1, 33);
  if (lk_BarImageSize(ci, &w, &h)) {
    const s16 x = s16(lk_GetCenterPos(286, 34, u16(w))), y = s16(lk_GetCenterPos(0, 240, u16(h)));
    if (colour_centre && ci == 56558) {
      gv_Opacity = lkwdg3_56GetWidgetOpacity(LKWDG_SOFTKEY_ICON);
      gs_TransColor = lkwdg3_53GetWidgetColor(LKWDG_SOFTKEY_ICON);
      lk_Icon(ci, x, y, LCD_SCREEN1, 37);
      gv_Opacity = 100;
    } else {
      lk_Icon(ci, x, y, LCD_SCREEN1, 33);
    }
  }
}
void lk_VerticalEnd(u8 invalid) {
  if (invalid != 0) lkoem31_LcdInvalidate(u16(kColumn.x), u16(kColumn.y), u16(kColumn.w), u16(kColumn.h), 0, 0);
  lk_BarContext().v_SoftkeyBG = SOFTKEY_BG_NORMAL;
}
}  // namespace

void DrawSoftkeyVertical(u16 li, u16 ri, u16 ci, u8 invalid) {
  auto* w = static_cast<t_DspSoftkey*>(lk6_GetRestoreDataInContext(&lk_BarContext(), RESTORE_SOFTKEY, 255));
  if (w != nullptr) {
    lk_KeepBackground(w, kColumn);
  }
  lk_VerticalIcons(li, ri, ci, true);
  lk_VerticalEnd(invalid);
}

void DrawSoftkeyVerticalUser(t_DspSoftkey* w, u8 invalid) {
  if (w == nullptr) return;
  if (w->v_Type == SOFTKEY_NO_BG) {
    lk_KeepBackground(w, kColumn);
  } else {
    lk_DisplaySoftkeyBG(0);
  }
  lk_VerticalIcons(w->v_LeftIcon, w->v_RightIcon, w->v_CenterIcon, false);
  lk_VerticalEnd(invalid);
}

void lk_DisplaySoftkeyBG(u16 type) {
  if (lk_BarRotated()) {
    lk4_CopyScreenBitmapCopy(LCD_SCREEN1, kColumn.x, kColumn.y, kColumn.w, kColumn.h, LCD_SCREEN7, kColumn.x,
                             kColumn.y, kColumn.w, kColumn.h);
    lk_BarBlend({288, 0, 32, 240}, LKWDG_SOFTKEY_BG, LCD_SCREEN1);
    return;
  }
  lk4_CopyScreenBitmapCopy(LCD_SCREEN1, kBar.x, kBar.y, kBar.w, kBar.h, LCD_SCREEN7, kBar.x, kBar.y, kBar.w, kBar.h);
  lk_BarBlend({0, 284, 240, 36}, LKWDG_SOFTKEY_BG, LCD_SCREEN1);
  if (type != SOFTKEY_PLAYER) lk_BarBlend({0, 284, 240, 1}, LKWDG_SOFTKEY_LINE, LCD_SCREEN1);
}

void lk_DisplayPopupSoftkeyBG(u8) {
  const Position_t r = lk_BarRotated() ? kColumn : kBar;
  lk_DisplayMenuBackground(r.x, r.y, r.w, r.h);
  if (!lkwdg3_54IsUserCreatedTheme() && lk25_7GetUCSOpacity(UCS3_POPUPBG, 100) == 0) {
    // The popup background picture belongs to the popups; the bar takes its colour.
    DrawFillBoxTempScreen(LCD_SCREEN1, r, lkwdg3_53GetWidgetColor(LKWDG_POPUP_SOFTKEY_BG), 0);
  } else {
    lk_BarBlend(r, LKWDG_POPUP_SOFTKEY_BG, LCD_SCREEN1);
  }
  lk_BarBlend({r.x, r.y, r.w, 1}, LKWDG_POPUP_SOFTKEY_LINE, LCD_SCREEN1);
}

void lk_SetSoftkeyBgType(u8 bg) { lk_BarContext().v_SoftkeyBG = bg; }
u8 lk_GetSoftkeyBgType() { return lk_BarContext().v_SoftkeyBG; }

void lk4_displayKeylockSoftkey(u8) {
  auto* w = static_cast<t_DspSoftkey*>(lk6_GetRestoreDataInContext(&lk_BarContext(), RESTORE_SOFTKEY, 255));
  if (w == nullptr) return;  // the idle screen's own menu is not in the image yet
  switch (w->v_Type) {
    case SOFTKEY_POPUP:
    case SOFTKEY_NORMAL:
    case SOFTKEY_PLAYER: DrawSoftkeyUser(w, 0); break;
    case SOFTKEY_NO_BG:
      lk_DisplayBackgroundBuffer(&w->s_Background);
      DrawSoftkeyUser(w, 0);
      break;
    case SOFTKEY_SETUP_WIZARD: lk_Icon(ICON_SET_SETUP_WIZARD_SOFTKEY_BG, -1, 282, LCD_SCREEN1, 33); break;
    case SOFTKEY_TEXTONLY: break;
    default: {
      t_DspSoftkey copy = *w;
      copy.s_Background = {{0, 0, 0, 0}, nullptr, 255};
      copy.v_Type = SOFTKEY_NO_BG;
      lk_DisplayPopupSoftkeyBG(lk_GetSoftkeyBgType());
      DrawSoftkeyUser(&copy, 0);
      lk_DestroyBackgroundBuffer(&copy.s_Background);
      break;
    }
  }
}
