// The idle clocks (see mmi_draw/lk_idle.h): the plain clock band with its two date lines
// and the large time with its AM/PM marker; the theme clocks of the three preset themes
// (their pictures come from files under the theme-clock folder; a missing picture draws
// nothing, and the animated themes then show neither picture nor texts); the clock of a
// user-created theme over the theme's skin.
#include <cstdio>
#include <cstring>

#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "apps_settings/idle_settings.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_theme.h"
#include "lk7_idle_internal.h"
#include "trace/trace.h"

u8 gv_lkwdgIdleClockAnimationIndex = 0;
Time_t gs_IdleTime{};
u8 gv_IdleClockRefresh = 0;

namespace {
constexpr u8 LANG_ARABIC = 2, LANG_FARSI = 3, LANG_URDU = 4;
constexpr t_ColorMain SKIN_COLOR_265 = 0xFFFF;  // the AM/PM marker

// The theme-clock layouts of the preset themes: date and time rectangles, fonts, colours.
struct t_ThemeClockLayout {
  Position_t date;
  u16 date_font;
  t_ColorMain date_colour;
  Position_t time;
  u16 time_font;
  t_ColorMain time_colour;
  bool line;  // a separating line {60, 126, 180, 1} in 0x6B4D
};
constexpr t_ThemeClockLayout a_ThemeClocks[3] = {
    {{0, 93, 240, 24}, 18, 0xFFFF, {0, 113, 240, 48}, 48, 0xFFFF, false},
    {{0, 43, 240, 24}, 20, 0xFFFF, {0, 65, 240, 44}, 42, 0xFFFF, false},
    {{60, 129, 180, 24}, 20, 0x0000, {60, 74, 180, 54}, 54, 0x0256, true},
};

u16 text_width(const char* s, u8 font) { return CountImagLength(s, int(std::strlen(s)), font); }
u16 text_width_digits(const char* s, u8 font) { return CountImagLengthWithArabicNumber(s, int(std::strlen(s)), font); }

bool idle_target() { return gs_look.s_me.v_Indicator2ndType == 1; }
}  // namespace

void lkwdg11_195ResetIdleClockTime() {
  gs_IdleTime = Time_t{};
  gv_IdleClockRefresh = 0;
}

void IdleDisplayDateTime(u16, const char* textString, const char* textString2, u8 textFont, u16 v_StartY,
                         u8 v_DateScreenID, u8) {
  // The wallpaper's operator style is 0 on this edition: on the idle screen the theme
  // clock is used.
  const bool theme_clock = idle_target();
  if (lk2_GetMMITraceLevel(12) != 0) {
    tra1_3trace(LK_PROCESS, "__THEME_IDLE_CLOCK__  b_ThemeClock=[%d]", theme_clock ? 1 : 0);
    tra1_3trace(LK_PROCESS, "__THEME_IDLE_CLOCK__  gv_IdleClockIndex=[%d], MAINMENU_CUSTOM_SET=[%d]", gv_IdleClockIndex,
                MAINMENU_CUSTOM_SET);
  }
  if (theme_clock) {
    if (gv_IdleClockIndex == MAINMENU_CUSTOM_SET) {
      lkwdg_198DisplayCustomClockTheme();
    } else {
      lkwdg11_199DisplayIdleClockFuncAsSEG(gv_IdleClockIndex, true);
      if (!lkwdg3_54IsUserCreatedTheme()) return;
    }
  }
  const u8 screen = v_DateScreenID;
  lk_IdleWrite(textString, {7, s16(v_StartY + 24), 240, 20}, textFont, 0x81, 0xFFFF, screen, false);
  lk_IdleWrite(textString2, {7, s16(v_StartY + 44), 240, 20}, textFont, 0x81, 0xFFFF, screen, false);
  Time_t t{};
  lk_RtcGetTime(&t);
  std::memset(ga_TimeString, 0, sizeof ga_TimeString);
  if (TimeFormat == 1) lk_ChangeTimeFormat(&t, 1);
  std::snprintf(ga_TimeString, 12, "%02d:%02d", t.hrs % 100, t.mins % 100);
  const u8 lang = GetCurrentTextLanguage();
  const bool rtl = lang == LANG_ARABIC || lang == LANG_FARSI;
  const char* marker = "";
  if (TimeFormat == 1) {
    const bool pm = t.hrs_AM_PM == 1;
    marker = lang == LANG_ARABIC ? (pm ? "\xd9\x85" : "\xd8\xb5")
             : lang == LANG_FARSI ? (pm ? "\xd8\xa8" : "\xd9\x82")
                                  : (pm ? "PM" : "AM");
  }
  const u16 marker_w = rtl ? text_width_digits(marker, 16) : text_width(marker, 16);
  const u16 time_w = text_width(ga_TimeString, 25);
  const u16 time_w_digits = text_width_digits(ga_TimeString, 25);
  const s16 marker_x = rtl ? s16(225 - marker_w - time_w_digits) : s16(230 - marker_w);
  lk_IdleWrite(marker, {marker_x, s16(v_StartY + 39), s16(text_width(marker, 16)), s16(aFontHeight[16])}, 16, 0x81,
               SKIN_COLOR_265, screen, false);
  s16 time_x;
  u16 drawn_w = time_w;
  if (lk_GetUIDirection(&gs_UIDirection) == 1) {
    time_x = s16(315 - time_w);
  } else if (TimeFormat == 1 && rtl) {
    time_x = s16(235 - time_w_digits);
    drawn_w = time_w_digits;
  } else if (TimeFormat == 1) {
    time_x = s16(225 - time_w - marker_w);
  } else if (CheckNeedToTranslateNumber2() || (lang == LANG_URDU && gv_arabic_number_display != 0)) {
    time_x = s16(235 - time_w_digits);
    drawn_w = time_w_digits;
  } else {
    time_x = s16(235 - time_w);
  }
  const s16 time_y = s16(v_StartY + lk_GetCenterPos(23, 43, aFontHeight[25]));
  lk_IdleWrite(ga_TimeString, {time_x, time_y, s16(drawn_w + 2), s16(aFontHeight[25])}, 25, 0x81, 0xFFFF, screen,
               true);
}

void lkwdg_198DisplayCustomClockTheme() {
  if (!idle_target()) return;
  // Neither the home-screen menu nor the clock-theme menu is open while the idle screen
  // is drawn.
  lkwdg11_199DisplayIdleClockFuncAsSEG(lkwdg3_48GetCurThemeIndex(), false);
  const Position_t all = {0, 0, 240, 320};
  DrawFillBoxTempScreen(LK_IDLE_TEXT_BUF, all, 0, 0);
  IdleDisplay();
}

void lkwdg_197DisplayDualClockTheme() { lkwdg_198DisplayCustomClockTheme(); }

void lkwdg11_199DisplayIdleClockFuncAsSEG(u16, bool v_Visable) {
  t_IdleThemeClock clock{};
  clock.v_Visable = v_Visable ? 1 : 0;
  lkwdg11_200DispalyIdleClockTheme(lkwdg3_54IsUserCreatedTheme() ? 0xFFFF : 10, &clock);
}

void lkwdg11_200DispalyIdleClockTheme(u16 v_Index, t_IdleThemeClock* p) {
  if (p == nullptr) return;
  bool lines = false, softkeys = false;
  if (idle_target()) {
    p->v_TextScreenLCD = LK_IDLE_TEXT_BUF;
    p->v_IconScreenLCD = LK_IDLE_WALL_BUF;
    p->v_Idle = 1;
    softkeys = true;
    if (!lkwdg3_54IsUserCreatedTheme()) {
      lkwdg11_ClearIdleClockTextLCD(p);
      lines = true;
    }
  } else {
    p->v_TextScreenLCD = p->v_IconScreenLCD = p->v_Idle = 0;
  }
  const Position_t line_rect = lk_GetUIDirection(&gs_UIDirection) == 1 ? Position_t{0, 199, 320, 60}
                                                                      : Position_t{0, 279, 240, 60};
  if (v_Index == 10) {
    lkwdg11_IdleClockStyle(p);
  } else if (v_Index == 0xFFFF) {
    lkwdg11_IdleClockChangeable(p);
  }
  const u8 font = v_Index == 2 ? 16 : 15;
  if (lines) lkwdg11__100DisplayPlmnIdle(&line_rect, gv_PLMNTextStyle, font);
  if (softkeys) idle_SK_part();
}

void lkwdg11_IdleClockStyle(t_IdleThemeClock* p) {
  if (p == nullptr) return;
  const u16 theme = lkwdg3_48GetCurThemeIndex();
  if (p->v_Idle == 1 && gv_MainLcdLight == 0) {
    lkwdg11_IdleClockStyleTime(p->v_TextScreenLCD);
    return;
  }
  // The theme pictures and animations are files of the theme-clock folder; none is in the
  // image, so a still picture draws nothing and an animation does not start (no picture,
  // no texts).
  if (p->v_Visable == 0) return;
  if (theme == 2) {
    lkwdg11_IdleClockStyleTime(p->v_TextScreenLCD);
    return;
  }
  if (theme <= 1) {
    tra1_3trace(LK_PROCESS, "idle clock: theme %u animation not found", theme);
    return;
  }
}

void lkwdg11_IdleClockChangeable(t_IdleThemeClock* p) {
  if (p == nullptr) return;
  const u8 style = ga_TmdtClockLocalTimeFormat[0];
  if (style == 0 && p->v_IconScreenLCD == 0) {
    const Position_t band = {0, 23, 240, 43};
    lk_MakeTransparentScreenColor(&band, 0, 3, 50, LCD_SCREEN1, 0x0000);
  }
}

void lkwdg11_IdleClockStyleTexts(char* p_Date, u16 v_DateSize, char* p_Time, u16 v_TimeSize) {
  Date_t d{};
  Time_t t{};
  lk_RtcGetDate(&d);
  lk_RtcGetTime(&t);
  if (TimeFormat == 1) lk_ChangeTimeFormat(&t, 1);
  const u8 system = GetCurrentDateSystem();
  const u32 packed = datesys_Pack(d.year, d.month, d.day);
  Date_t c = d;
  if (system == DATE_SYSTEM_ARABIC) SetArabicDate(&c.year, &c.month, &c.day, packed);
  if (system == DATE_SYSTEM_FARSI) SetFarsiDate(&c.year, &c.month, &c.day, packed);
  char weekday[31] = {}, month[31] = {}, day[8] = {};
  std::snprintf(weekday, sizeof weekday, "%s", GetWhatdayString(d.weekday));
  const u8 lang = GetCurrentTextLanguage();
  if (lang == LANG_ARABIC && system == DATE_SYSTEM_GREGORIAN) {
    std::snprintf(month, sizeof month, "%02d", c.month);
  } else {
    std::snprintf(month, sizeof month, "%s", GetMonthString_DateSystem(c.month));
  }
  std::snprintf(day, sizeof day, "%02d", c.day);
  const bool slash = lang == LANG_ARABIC || lang == LANG_FARSI || lang == LANG_URDU;
  if (DateFormat == 0) {
    if (slash) std::snprintf(p_Date, v_DateSize, "%s %s/%s", weekday, month, day);
    else std::snprintf(p_Date, v_DateSize, "%s %s %s", weekday, day, month);
  } else if (DateFormat == 1) {
    if (slash) std::snprintf(p_Date, v_DateSize, "%s %s/%s", weekday, day, month);
    else std::snprintf(p_Date, v_DateSize, "%s %s %s", weekday, month, day);
  } else {
    std::snprintf(p_Date, v_DateSize, "%s %s %s", weekday, day, month);
  }
  std::snprintf(p_Time, v_TimeSize, "%02d:%02d", t.hrs % 100, t.mins % 100);
}

void lkwdg11_IdleClockStyleTime(u8 v_TextLcd) {
  const u16 theme = lkwdg3_48GetCurThemeIndex();
  if (theme > 2) return;
  char date[79] = {}, time[12] = {};
  lkwdg11_IdleClockStyleTexts(date, sizeof date, time, sizeof time);
  const t_ThemeClockLayout& l = a_ThemeClocks[theme];
  lkwdg11_IdleClockStyleTimeClear(l.date, l.time, v_TextLcd);
  lkwdg11_IdleClockStyleFont(date, &l.date, l.date_font, 5, l.date_colour, v_TextLcd);
  lkwdg11_IdleClockStyleFont(time, &l.time, l.time_font, 5, l.time_colour, v_TextLcd);
  if (l.line) DrawFillBoxTempScreen(v_TextLcd, Position_t{60, 126, 180, 1}, 0x6B4D, 0);
}

void lkwdg11_IdleClockStyleTimeClear(Position_t s_PosDate, Position_t s_PosTime, u8 v_TextLcd) {
  if (v_TextLcd == 0) return;
  DrawFillBoxTempScreen(v_TextLcd, s_PosDate, 0, 0);
  DrawFillBoxTempScreen(v_TextLcd, s_PosTime, 0, 0);
}

void lkwdg11_IdleClockStyleFont(const char* p_String, const Position_t* p_Pos, u16 v_FontSize, u16 v_FontStyle,
                                t_ColorMain v_Color, u8 v_TextLcd) {
  if (p_String == nullptr || p_Pos == nullptr) return;
  lk_IdleWrite(p_String, *p_Pos, u16(v_FontSize | 0xF00), v_FontStyle, v_Color, v_TextLcd, false);
}

void lkwdg11_ClearIdleClockTextLCD(const t_IdleThemeClock* p) {
  if (p == nullptr) return;
  const Position_t r = p->v_Direction == 1 ? Position_t{0, 23, 320, 179} : Position_t{0, 23, 240, 259};
  DrawFillBoxTempScreen(p->v_TextScreenLCD, r, 0, 0);
  lk_SetMMIAlphaPosition(&r, 0);
}
