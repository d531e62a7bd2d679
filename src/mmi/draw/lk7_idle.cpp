// The idle screen's composition (see mmi_draw/lk_idle.h): the wallpaper, the text lines
// (service provider, network or offline, the SIM toolkit's idle text), the soft keys, the
// clock band with the dates and the calendar, the panel check, and the composition shown.
//
// Lines are 20 pixels apart between a top line (90; 163 under a large clock; 227 under
// the calendar) and the bottom line 279. Cell-broadcast and credit lines have no source in
// the image yet: their flags are never set.
#include <cstring>

#include "apps_call/net.h"
#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "apps_settings/idle_settings.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_idle_core.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/lk_theme.h"
#include "lk7_idle_internal.h"
#include "trace/trace.h"

u8 gv_StIdleTextDisplay = 0;
char ga_StIdleText[128] = {};
char ga_DateString[40] = {}, ga_DateString2[40] = {};
char ga_TimeString[21] = {};
u8 gv_wallpaper = 0;
u8 gv_IdleIndex = 0;

namespace {

constexpr s16 LK_IDLE_TOP = 90, LK_IDLE_TOP_LARGE_CLOCK = 163, LK_IDLE_TOP_CALENDAR = 227, LK_IDLE_BOTTOM = 279;
constexpr u8 LK_IDLE_FONT = 16;
constexpr s16 LK_IDLE_LINE_H = 22, LK_IDLE_POPUP_TOP = 166;
constexpr u16 TEXT_OFFLINE_MODE = 47;
constexpr u16 SOFTKEY_MENU = 17, SOFTKEY_CONTACTS = 33, SOFTKEY_CB = 34, SOFTKEY_MESSAGE = 35, SOFTKEY_101 = 36;
constexpr u16 OPT_PORTAL = 90, OPT_CONTACTS_RIGHT = 104, OPT_LABEL_101 = 3, OPT_CONTACTS_LEFT = 4;

t_IdleLines gs_IdleLines{};

bool popups_shown() { return gs_IdlePopup.v_DisplayFlag != 0; }
u8 clock_style() { return ga_TmdtClockLocalTimeFormat[0]; }

struct t_Line {
  u32 v_Flag;
  const char* p_Text;
};

// The lines wanted, in their order of drawing.
u8 collect_lines(t_Line* lines, bool theme_variant) {
  u8 n = 0;
  const u8 answer = net1_12CheckSpnDisplayCondition();
  const bool pos2 = gv_TextDispPos == 2;
  const char* plmn =
      gs_RFOffMode.v_RFOffFlag == 1 && gv_NoSimMode == 0 ? lk_get_text(TEXT_OFFLINE_MODE) : ga_PLMNString;
  const bool offline = plmn != ga_PLMNString;
  if (!theme_variant && !pos2 && lk_IsIdleCalendarOn() && answer == 2) {
    tra1_3trace(LK_PROCESS, "LK_IDLE::ga_PLMNString<%s> ga_SpName<%s>", ga_PLMNString, ga_SpName);
    lines[n++] = {LK_IDLE_LINE_PLMN, plmn};
  } else {
    if (!pos2 && (answer == 0 || answer == 2) && (!theme_variant || ga_SpName[0] != '\0'))
      lines[n++] = {LK_IDLE_LINE_SPN, ga_SpName};
    const bool wanted = pos2 ? (gv_RegState == 0 || gv_RegState == 1 || gv_RegState == 3) : (answer == 1 || answer == 2);
    if (wanted && (!theme_variant || offline || ga_PLMNString[0] != '\0')) lines[n++] = {LK_IDLE_LINE_PLMN, plmn};
  }
  if ((gs_look.v_flag2 & LK_FLAG2_STK_IDLE_TEXT) != 0) {
    gv_StIdleTextDisplay = 1;
    lines[n++] = {LK_IDLE_LINE_STK, ga_StIdleText};
  } else {
    gv_StIdleTextDisplay = 0;
  }
  return n;
}

// Draws the collected lines between top and bottom; returns how many were drawn and the y of
// the SIM-toolkit text's place.
void draw_lines(const t_Line* lines, u8 count, s16 top, s16 bottom, u16 style, u8 font, s16 pitch, s16* stk_y) {
  gs_IdleLines = t_IdleLines{};
  gs_IdleLines.v_Top = top;
  gs_IdleLines.v_Bottom = bottom;
  const u32 colour = set05_TextDisplayGetColor(gv_TextDispColour);
  u8 kept = count;
  if (gv_TextDispPos != 0) {
    const int room = bottom > top ? (bottom - top) / pitch : 0;
    if (kept > room) kept = u8(room);
  }
  bool ran_out = kept < count;
  for (u8 k = 0; k < kept; ++k) {
    const s16 y = gv_TextDispPos == 0 ? s16(top + pitch * k) : s16(bottom - pitch * (kept - k));
    if (gv_TextDispPos == 0 && top + pitch * (k + 1) > bottom) {
      ran_out = true;
      break;
    }
    if (lines[k].v_Flag == LK_IDLE_LINE_STK) {
      *stk_y = y;
      break;
    }
    IdleDisplayOneLine(y, style, lines[k].p_Text, font, colour, u8(lines[k].v_Flag));
    gs_IdleLines.a_Flag[gs_IdleLines.v_Count] = lines[k].v_Flag;
    gs_IdleLines.a_Y[gs_IdleLines.v_Count] = y;
    ++gs_IdleLines.v_Count;
  }
  if (ran_out) gv_StIdleTextDisplay = 0;
}

void draw_stk_text(s16 y, u8 font) {
  if (gv_StIdleTextDisplay == 0 || y < 0) return;
  const s16 w = lk_IdleScreenWidth();
  const u16 width = CountImagLength(ga_StIdleText, int(std::strlen(ga_StIdleText)), font);
  if (width > u16(w) && (popups_shown() || gs_MyMenu.v_DispFlag)) return;
  IdleDisplayOneLine(y, gv_PLMNTextStyle, ga_StIdleText, font, set05_TextDisplayGetColor(gv_TextDispColour),
                     u8(LK_IDLE_LINE_STK & 0xFF));
}

}  // namespace


s16 lk_IdleScreenWidth() { return lk_GetUIDirection(&gs_UIDirection) == 1 ? 320 : 240; }

void lk_IdleClearText(const Position_t& r) {
  lk_SetMMIAlphaPosition(&r, 0);
  DrawFillBoxTempScreen(LK_IDLE_TEXT_BUF, r, 0, 0);
}

// Writes a text into its box as the text window does: the format gives the horizontal
// alignment (0x04 centre, 0x100 right, else left; mirrored in a right-to-left language) and
// the outline (0x20); the text is centred vertically. With digits, ASCII digits become
// Arabic-Indic digits where the language shows them so.
void lk_IdleWrite(const char* text, const Position_t& box, u16 font, u16 format, t_ColorMain colour, u8 screen,
                  bool digits) {
  if (text == nullptr || text[0] == '\0' || box.w <= 0 || box.h <= 0) return;
  char work[2 * 160 + 1];
  std::strncpy(work, text, 160);
  work[160] = '\0';
  if (digits) ChangeDigitToArabicNumberUTF8(work);
  u16 size = 0, fstyle = 0, height = 0;
  if ((font & 0xF00) == 0xF00) {
    size = u16(0xFF00 | (font & 0xFF));
  } else {
    GetFontInfo(font, &size, &fstyle, &height);
  }
  kdxTextStyle_t s{};
  s.fontsize = size;
  s.fontstyle = u8(fstyle);
  s.fontmode = (format & 0x20) != 0 ? u32(KRE_FONTMODE_OUTLINE) : 0u;
  u16 align = (format & 0x100) != 0 ? KDX_ALIGN_RIGHT : (format & 0x04) != 0 ? KDX_ALIGN_CENTER : KDX_ALIGN_LEFT;
  if (GetTextLanguageZone() == 2 && align != KDX_ALIGN_CENTER)
    align = align == KDX_ALIGN_LEFT ? KDX_ALIGN_RIGHT : KDX_ALIGN_LEFT;
  s.align = u16(align | KDX_ALIGN_MIDDLE);
  const kdxArea_t area = {box.x, box.y, box.w, box.h};
  const u8 target = screen == LCD_SCREEN7   ? KDX_TARGET_IDLE
                    : screen == LCD_SCREEN4 ? KDX_TARGET_TEXT_LAYER
                    : screen == LCD_SCREEN8 ? KDX_TARGET_OSD
                                            : KDX_TARGET_MAIN;
  kdxDisplayStr(&area, &s, work, 0, 0, target, lk_IdleTextColour(colour, screen), screen);
}

// Black texts on the text buffer are written one step above black: a pixel of 0 there is
// empty.
t_ColorMain lk_IdleTextColour(t_ColorMain colour, u8 screen) {
  return screen == LK_IDLE_TEXT_BUF && colour == 0x0000 ? t_ColorMain(0x0020) : colour;
}

bool lk_TangorHS() { return false; }

bool lk_IsIdleState(u8 v_State) {
  // Java has no part of the image yet: no Java application is ever in state 2.
  switch (v_State) {
    case 0: case 137: case 141: case 143: case 153: case 160: return true;
    default: return false;
  }
}

bool lkwdg11_CheckIdleActiveAPP(u16* v_ValidHeight) {
  u16 height = 38;
  bool answer = false;
  if (gs_MyMenu.v_DispFlag) {
    height = 169;
  } else if (popups_shown() && gs_IdlePopup.v_NbPopup > 0) {
    height = 154;
    answer = true;
  }
  if (v_ValidHeight != nullptr) *v_ValidHeight = height;
  return answer;
}

void IdleDisplayOneLine(s16 yPos, u16 textStyle, const char* textString, u8 textFont, u32 textColor, u8) {
  const Position_t box = {0, yPos, lk_IdleScreenWidth(), LK_IDLE_LINE_H};
  if (popups_shown() && yPos + LK_IDLE_LINE_H > LK_IDLE_POPUP_TOP) return;
  if (textString == nullptr) return;
  const size_t n = std::strlen(textString);
  auto* copy = static_cast<char*>(RtkGetMemoryNoTrap(u32(n + 4)));
  if (copy == nullptr) return;
  std::memcpy(copy, textString, n + 1);
  StringAbbreviation(copy, textFont, u16(box.w), u16(box.h));
  lk_IdleWrite(copy, box, textFont, u16(textStyle | 0x5), t_ColorMain(textColor), LK_IDLE_TEXT_BUF, false);
  RtkReleaseMemory(copy);
}

void IdleDisplay() {
  s16 top = LK_IDLE_TOP;
  const u8 style = clock_style();
  if (style != 0 && style != 5 && style != 6) top = LK_IDLE_TOP_LARGE_CLOCK;
  if (lk_IsIdleCalendarOn()) top = LK_IDLE_TOP_CALENDAR;
  const s16 bottom = LK_IDLE_BOTTOM;
  if (popups_shown() && lk_IsIdleCalendarOn()) return;
  const Position_t band = {0, 66, lk_IdleScreenWidth(), s16(popups_shown() ? 100 : 216)};
  lk_IdleClearText(band);
  t_Line lines[LK_IDLE_MAX_LINES];
  const u8 n = collect_lines(lines, false);
  s16 stk_y = -1;
  draw_lines(lines, n, top, bottom, gv_PLMNTextStyle, LK_IDLE_FONT, LK_IDLE_LINE_PITCH, &stk_y);
  draw_stk_text(stk_y, LK_IDLE_FONT);
  idle_SK_part();
}

void lkwdg11__100DisplayPlmnIdle(const Position_t* p_Pos, u16 v_text_style, u8 v_Font) {
  s16 top = LK_IDLE_TOP, bottom = LK_IDLE_BOTTOM;
  if (p_Pos != nullptr) {
    tra1_3trace(LK_PROCESS, "lkwdg11__100DisplayPlmnIdle  p_Pos=[%d]", p_Pos->y);
    top = 66;
    bottom = p_Pos->y;
  }
  if (v_Font > 42) return;
  t_Line lines[LK_IDLE_MAX_LINES];
  const u8 n = collect_lines(lines, true);
  const u8 saved = gv_TextDispPos;
  gv_TextDispPos = 1;  // drawn upwards from the bottom
  s16 stk_y = -1;
  draw_lines(lines, n, top, bottom, v_text_style, v_Font, s16(aFontHeight[v_Font]), &stk_y);
  gv_TextDispPos = saved;
  draw_stk_text(stk_y, v_Font);
}

void idle_SK_part() {
  if (gs_KeyLockInfo.v_KeyLockState != 0) {
    DrawSoftkey(lk_get_sofk(LK_SOFTKEY_UNLOCK_LABEL), 0, nullptr, 0, nullptr, 0, SOFTKEY_NORMAL, 0);
    return;
  }
  if (popups_shown() && !gs_MyMenu.v_DispFlag) return;
  u16 left = SOFTKEY_MENU, right = SOFTKEY_CONTACTS;
  if ((gs_look.v_flag & LK_FLAG_CB_ACTIVE) != 0) {
    right = SOFTKEY_CB;
  } else if (lkoem26_CommonBinaryCheckOption(OPT_PORTAL) != 0) {
    right = SOFTKEY_101;
    left = SOFTKEY_MESSAGE;
  } else if (lkoem26_CommonBinaryCheckOption(OPT_CONTACTS_RIGHT) != 0) {
    right = SOFTKEY_CONTACTS;
  } else if (lkoem26_CommonBinaryCheckOption(OPT_LABEL_101) != 0) {
    right = SOFTKEY_101;
  } else if (lkoem26_CommonBinaryCheckOption(OPT_CONTACTS_LEFT) != 0) {
    left = SOFTKEY_CONTACTS;
    right = SOFTKEY_101;
  }
  DrawSoftkey(lk_get_sofk(left), 0, lk_get_sofk(right), 0, nullptr, 0, SOFTKEY_NORMAL, 0);
}

void lk_DisplayIdleBG() {
  const s16 w = lk_IdleScreenWidth();
  const Position_t band = {0, 23, w, 43};
  lk_IdleClearText(band);
  const u8 style = clock_style();
  if (style != 0) {
    if (set05_HSClockGetTypeIndex() != 0) {
      lkwdg_197DisplayDualClockTheme();
      tmdt4_ClockIdleDisplay(style);
    } else {
      lk_SetMMIAlphaPosition(&band, 0);
      lkwdg_198DisplayCustomClockTheme();
    }
  } else if (set05_HSClockGetTypeIndex() != 0) {
    DrawFillBoxTempScreen(LCD_SCREEN4, band, 0, 0);
    lk_SetMMIAlphaPosition(&band, gv_IdleClockIndex > 2 && gv_IdleClockIndex != MAINMENU_CUSTOM_SET ? 127 : 0);
    std::memset(ga_DateString, 0, sizeof ga_DateString);
    std::memset(ga_DateString2, 0, sizeof ga_DateString2);
    const u8 system = GetCurrentDateSystem();
    lk_GetDateStringByDateSystem(ga_DateString, nullptr, LK_FORMAT_SETTING, D_TYPE_MD_IDLE, DATE_SYSTEM_GREGORIAN,
                                 system);
    lk_GetDateStringByDateSystem(ga_DateString2, nullptr, LK_FORMAT_SETTING, D_TYPE_W_IDLE, DATE_SYSTEM_GREGORIAN,
                                 system);
    tra1_3trace(LK_PROCESS, "__THEME_IDLE_CLOCK__  IdleDisplayDateTime");
    IdleDisplayDateTime(gv_PLMNTextStyle, ga_DateString, ga_DateString2, 15, 0, LK_IDLE_TEXT_BUF, LK_IDLE_COMP_BUF);
  }
  if (lk_IsIdleCalendarOn()) {
    lk_RtcGetDate(&gs_IdleCalendar.s_CurDate);
    gs_IdleCalendar.v_Status = IDLE_CALENDAR_STATUS_READY;
    lk_DisplayIdleCalendar(&gs_IdleCalendar);
  }
}

// ---- wallpaper ----------------------------------------------------------------------------------------
namespace {
// The default wallpapers: vertical gradients between two colours, with a lighter band.
struct t_DefaultWallpaper {
  u8 r0, g0, b0, r1, g1, b1;
};
constexpr t_DefaultWallpaper a_DefaultWallpapers[LK_NB_DEFAULT_WALLPAPERS] = {
    {4, 10, 14, 2, 30, 24},   // night blue to teal
    {20, 8, 4, 30, 40, 6},    // dusk
    {2, 20, 6, 12, 50, 10},   // green
};
}  // namespace

void lk_DrawWallpaper(u8 index) {
  if (index == LK_WALLPAPER_RANDOM) index = gv_IdleIndex;
  if (index == LK_WALLPAPER_SAVED && lk_GetImageHeader(0, 0, nullptr) == LK_WP_OK && aGraphic != nullptr) {
    dsc0_FillBox(0, 0, 240, 320, 0, 0, LK_IDLE_WALL_BUF);
    lk4_8GraphicWindow(LK_IDLE_WALL_BUF, ax_pos, ay_pos, awidth, aheight, asize, abit_size, aversion, aGraphic, arop,
                       0);
    return;
  }
  if (index >= LK_NB_DEFAULT_WALLPAPERS) {
    dsc0_FillBox(0, 0, 240, 320, 0, 0, LK_IDLE_WALL_BUF);
    return;
  }
  const t_DefaultWallpaper& wp = a_DefaultWallpapers[index];
  for (u16 y = 0; y < 320; ++y) {
    const int r = wp.r0 + (wp.r1 - wp.r0) * y / 319;
    const int g = wp.g0 + (wp.g1 - wp.g0) * y / 319;
    const int b = wp.b0 + (wp.b1 - wp.b0) * y / 319;
    dsc0_FillBox(0, y, 240, 1, t_ColorMain((r & 31) << 11 | (g & 63) << 5 | (b & 31)), 0, LK_IDLE_WALL_BUF);
  }
}

// ---- composition --------------------------------------------------------------------------------------
const t_IdleLines* lk_GetIdleLines() { return &gs_IdleLines; }

void lk_IdleShowComposition() {
  const s16 w = lk_IdleScreenWidth(), h = s16(w == 320 ? 240 : 320);
  lk4_CopyScreen(LCD_SCREEN1, 0, 0, w, h, LK_IDLE_COMP_BUF, 0, 0, w, h);
  lk_IdleOverlayTexts();
  lkoem31_LcdInvalidate(0, 0, u16(w), u16(h), 0, 0);
}

// The texts of buffer 6 over screen 0: every pixel but 0.
void lk_IdleOverlayTexts() {
  for (u16 y = 0; y < LK_SCREEN_HEIGHT; ++y) {
    const t_ColorMain* src = lk_GetScreenBufferPtr(LK_IDLE_TEXT_BUF, 0, y);
    t_ColorMain* dst = lk_GetScreenBufferPtr(LCD_SCREEN1, 0, y);
    if (src == nullptr || dst == nullptr) return;
    for (u16 x = 0; x < LK_SCREEN_WIDTH; ++x)
      if (src[x] != 0) dst[x] = src[x];
  }
}

void lk_IdleCompose(bool redraw) {
  if (redraw) lk_DrawWallpaper(gv_wallpaper);
  // Buffer 3 starts transparent over the wallpaper; buffer 6 empty.
  const Position_t all = {0, 0, 240, 320};
  lk_SetMMIAlphaPosition(&all, 0);
  DrawFillBoxTempScreen(LK_IDLE_COMP_BUF, all, 0, 0);
  DrawFillBoxTempScreen(LK_IDLE_TEXT_BUF, all, 0, 0);
  IdleDisplay();
  lk_DisplayIdleBG();
  if (!gs_MyMenu.v_DispFlag && popups_shown()) lk_DisplayIdlePopup(&gs_IdlePopup, 0);
  lkwdg08_DisplayIndicator(true, false, 1, 0);
  lk_IdleShowComposition();
}
