// Popups, the popup frame and its pieces, the date and time input screen and the report
// preparation (mmi_draw/lk_popup.h).
//
// What is not drawn yet, because its widget is not part of the image: the popup's icon (the
// image widget), the popup soft keys and the title bar's own widget (the title is written
// in the title band here), the scrolling text widget (a long text shows its first lines),
// and the editor's input box of the date and time input.
#include "mmi_draw/lk_popup.h"

#include <cstdio>
#include <cstring>

#include "apps_general/tmdt.h"
#include "apps_settings/datesystem.h"
#include "apps_settings/settings.h"
#include "hwlayer/mel.h"
#include "hwlayer/mel_melody.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_date.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_dsptext.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_timeout.h"
#include "trace/trace.h"

u8 v_CurrentReportType = 0;
u8 DateTimeInputTitle = 0;

namespace {

constexpr s16 kLine = 21;
constexpr u16 kPopupFont = 65301;     // the vector font, 21 pixels
constexpr u16 kAlignCentreMiddle = 514;
constexpr u16 kWrapWords = 2, kWrapWordsAbbrev = 258;
constexpr u32 kLabelMax = 60;
constexpr u16 kSofkOk = 46, kSofkUnlock = 84;
constexpr u8 kTimerVibMelOnce = 23, kTimerLowBattery = 65;
constexpr u32 kRefreshAll[4] = {0, 0, 240, 320};

struct t_Geometry {
  s16 x, w;          // the popup
  s16 text_x, text_w;
  s16 icon_x;
  u16 max_lines;
};
constexpr t_Geometry kPortrait{0, 240, 7, 226, 90, 7};
constexpr t_Geometry kLandscape{38, 244, 53, 214, 38 + (248 - 60) / 2, 6};

bool horizontal() { return lk_IsHorizontalUI() != 0; }
const t_Geometry& geometry() { return horizontal() ? kLandscape : kPortrait; }

t_me& popup_me() { return gs_look.v_InRout == 1 ? s_me_save : gs_look.s_me; }

void refresh_all() { lkoem31_LcdInvalidate(kRefreshAll[0], kRefreshAll[1], kRefreshAll[2], kRefreshAll[3], 0, 0); }

kdxTextStyle_t popup_style(u16 wrap) {
  kdxTextStyle_t s{};
  s.fontsize = kPopupFont;
  s.align = kAlignCentreMiddle;
  s.wrap = wrap;
  return s;
}

// The lines the text takes at width w in the popup style.
u16 count_lines(const char* text, s16 w, u16 wrap) {
  if (text == nullptr || text[0] == 0) return 0;
  const u32 len = static_cast<u32>(std::strlen(text));
  kdxText_t t{};
  t.textinfo.data = static_cast<char*>(RtkGetMemoryNoTrap(2 * len + 1));
  if (t.textinfo.data == nullptr) return 1;
  std::memcpy(t.textinfo.data, text, len + 1);
  kdxTextStyle_t style = popup_style(wrap);
  kcp_MakeTextObj(Position_t{0, 0, w, 32000}, &style, &t);
  const u16 n = t.textinfo.nb_lines;
  kcp_ReleaseTextObj(&t);
  return n;
}

void draw_text(const char* text, s16 x, s16 y, s16 w, s16 h, u16 wrap) {
  if (text == nullptr || text[0] == 0 || h <= 0) return;
  Position_t pos{x, y, w, h};
  kdxTextStyle_t style = popup_style(wrap);
  f_color = lkwdg3_53GetWidgetColor(LKWDG_POPUP_LIST_TEXT);
  lk_DisplayText(&pos, &style, text, 0);
}

void copy_label(char (&out)[kLabelMax + 1], const char* in) {
  out[0] = 0;
  if (in != nullptr) {
    std::strncpy(out, in, kLabelMax);
    out[kLabelMax] = 0;
  }
}

void dim(Position_t r) { kdxFoggy(&r, 0, FOGGYTYPE_DARK); }

// The background of the body, top and bottom pieces: the menu background with the popup
// colour over it, or, for a theme without popup opacity, the popup colour alone (the
// theme's popup pictures are not among the resources yet).
void popup_background(s16 x, s16 y, s16 w, s16 h, u8 screen) {
  if (w <= 0 || h <= 0) return;
  const u16 opacity = lk25_7GetUCSOpacity(15, 100);
  const Position_t r{x, y, w, h};
  const t_ColorMain colour = lkwdg3_53GetWidgetColor(LKWDG_POPUP_BACKGROUND);
  if (lkwdg3_54IsUserCreatedTheme() || opacity != 0) {
    lk_DisplayMenuBackground(x, y, w, h);
    const u8 alpha = lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_BACKGROUND);
    lk_DrawTransparentScreenFillBox(&r, 0, FOGGYTYPE_TRANSPARENT, alpha, screen, colour, 0);
  } else {
    lk4_20DrawFillBox(r, colour, 0, screen);
  }
}

void trace_confirm(u8 type, const char* text) {
  const char* icon = "Information";
  if (type >= 1 && type <= 3) icon = "Infomation";
  else if (type == 4) icon = "Confrim";
  else if (type == 5) icon = "Warning";
  else if (type == 6) icon = "Error";
  else if (type == 18 || type == 19 || type == 23) icon = "Alarm";
  else if (type == 20) icon = "Question";
  else if (type == 21) icon = "None";
  tra1_3trace(LK_PROCESS, "Confirm Text[%s], Icon[%s]", text != nullptr ? text : "", icon);
}

bool in_call() { return (gs_look.v_flag & FL_INCALL) != 0; }

// A sound of the user interface is busy: music, an MMI sound, a recording or playback.
bool sound_busy() { return gv_MpPlaying != 0 || lkoem11_IsSoundPlaying() != 0; }

void start_look_timer(u8 number, u32 ms) { lk_StartTimer(lk_TimerId(number), ms); }

}  // namespace

// ---- the context's popup state ---------------------------------------------------------------------------
u8 lk_GetPopupFoggy() { return popup_me().v_PopupFoggy; }
void lk_SetPopupFoggy(u8 state) { popup_me().v_PopupFoggy = state; }
void lk_GetPopupPosition(Position_t* p) {
  if (p == nullptr) return;
  const auto& s = popup_me().s_PopupPos;
  *p = Position_t{s.x, s.y, s.w, s.h};
}
void lk_SetPopupPosition(const Position_t* p) {
  if (p == nullptr) return;
  auto& s = popup_me().s_PopupPos;
  s.x = p->x;
  s.y = p->y;
  s.w = p->w;
  s.h = p->h;
}

// ---- the frame -----------------------------------------------------------------------------------------------
void lk_DrawPopupBodyBG(s16 x, s16 y, s16 w, s16 h, u8 screen) { popup_background(x, y, w, h, screen); }
void lk_DrawPopupTopBG(s16 x, s16 y, s16 w, s16 h, u8 screen) { popup_background(x, y, w, h, screen); }
void lk_DrawPopupBottomBG(s16 x, s16 y, s16 w, s16 h, u8 screen) { popup_background(x, y, w, h, screen); }
void lk_DrawImagePopupBG(s16 x, s16 y, s16 w, s16 h, u8 screen) { popup_background(x, y, w, h, screen); }

void lk_DrawPopupTitleBG(s16 x, s16 y, s16 w, s16 h, u8 screen) {
  popup_background(x, y, w, h, screen);
  if (h <= 1) return;
  const Position_t band{x, static_cast<s16>(y + 1), w, static_cast<s16>(h - 1)};
  lk_DrawTransparentScreenFillBox(&band, 0, FOGGYTYPE_TRANSPARENT, lkwdg3_56GetWidgetOpacity(LKWDG_POPUP_TITLE_BG),
                                  screen, lkwdg3_53GetWidgetColor(LKWDG_POPUP_TITLE_BG), 0);
}

void lk_DrawPopup(const Position_t* p_PopupPos, const char* p_Title, const char* pskl, u16 Icon_skl, const char* pskr,
                  u16 Icon_skr, bool_t FoggyDsp) {
  if (p_PopupPos == nullptr) return;
  const Position_t pos = *p_PopupPos;
  s16 x = 0, w = 240;
  if (horizontal()) {
    x = 38;
    w = 244;
  }
  if (FoggyDsp) {
    Position_t prev{};
    lk_GetPopupPosition(&prev);
    switch (lk_GetPopupFoggy()) {
      case POPUP_FOGGY_NONE: dim(horizontal() ? Position_t{0, 0, 320, 240} : Position_t{0, 0, 240, 320}); break;
      case POPUP_FOGGY_WITHOUT_SOFTKEY:
        dim(horizontal() ? Position_t{pos.x, pos.y, static_cast<s16>(pos.w - 10), static_cast<s16>(pos.h - 10)}
                         : Position_t{0, 282, 240, 38});
        if (prev.y < pos.y && prev.h > pos.h) dim(Position_t{prev.x, prev.y, prev.w, static_cast<s16>(prev.h - pos.h)});
        break;
      default:
        if (prev.y < pos.y) {
          if (prev.h < pos.h) dim(Position_t{0, 0, 320, 240});
          else dim(Position_t{prev.x, prev.y, prev.w, static_cast<s16>(prev.h - pos.h)});
        }
        break;
    }
    lk_SetPopupFoggy(POPUP_FOGGY_ALL);
  }
  lk_SetPopupPosition(&pos);
  s16 body_y = 0, body_h = 0;
  if (p_Title != nullptr && p_Title[0] != 0) {
    lk_DrawPopupTitleBG(x, pos.y, w, 37, 0);
    Position_t title{static_cast<s16>(x + 4), pos.y, static_cast<s16>(w - 8), 37};
    kdxTextStyle_t style = popup_style(KDX_TEXTWRAP_ABBREV);
    f_color = lkwdg3_53GetWidgetColor(LKWDG_POPUP_TITLE_TEXT);
    lk_DisplayText(&title, &style, p_Title, 0);
    body_y = static_cast<s16>(pos.y + 37);
    body_h = static_cast<s16>(pos.h - 39);
  } else {
    lk_DrawPopupTopBG(x, pos.y, w, 2, 0);
    body_y = static_cast<s16>(pos.y + 2);
    body_h = static_cast<s16>(pos.h - 4);
  }
  lk_DrawPopupBodyBG(x, body_y, w, body_h, 0);
  lk_DrawPopupBottomBG(x, static_cast<s16>(body_y + body_h), w, 2, 0);
  char left[kLabelMax + 1], right[kLabelMax + 1];
  copy_label(left, pskl);
  copy_label(right, pskr);
  tra1_3trace(LK_PROCESS, "lk_DrawPopup Softkey1");
  if (left[0] != 0 || right[0] != 0 || Icon_skl != 0 || Icon_skr != 0) {
    tra1_3trace(LK_PROCESS, "lk_DrawPopup Softkey2");
    lk_SetPopupFoggy(POPUP_FOGGY_WITHOUT_SOFTKEY);
  } else if (!horizontal()) {
    lk_SetPopupFoggy(POPUP_FOGGY_WITHOUT_SOFTKEY);
  }
}

// ---- icons -------------------------------------------------------------------------------------------------
u16 lkwdg_GetPopupIconIndex(u8 type) {
  struct Row {
    u8 first, last;
    u16 base;
  };
  static constexpr Row rows[] = {
      {4, 4, 56509}, {5, 6, 56515}, {10, 10, 56515}, {9, 9, 56521}, {11, 12, 56518},
      {18, 19, 56503}, {23, 23, 56503}, {20, 20, 56512}, {21, 21, 0},
  };
  u16 base = 56506;
  for (const Row& r : rows)
    if (type >= r.first && type <= r.last) base = r.base;
  if (base == 0) return 0;
  const u8 anim = lkwdg3_50GetAnimationIconType();
  return static_cast<u16>(anim == 0 ? base : anim == 1 ? base + 1 : base + 2);
}

u8 lkwdg_CheckKeylockReportType(u8 type) { return type >= 13 && type <= 16 ? 1 : 0; }

// ---- confirm, report, notice -------------------------------------------------------------------------------
u8 Reg_Draw_Confirm(u8 type, const char* p_Title, const char* pskl, u16 Icon_skl, const char* pskr, u16 Icon_skr,
                    const char* p_Text, u8 v_Refresh) {
  const t_Geometry& g = geometry();
  const u16 measured = count_lines(p_Text, g.text_w, kWrapWords);
  const u16 lines = measured > g.max_lines ? g.max_lines : measured;
  const u8 scrolling = measured > g.max_lines ? 1 : 0;
  const s16 title = p_Title != nullptr && p_Title[0] != 0 ? 37 : 2;
  const bool noicon = type == REPORTTYPE_NOICON;
  const s16 text_x = noicon ? static_cast<s16>(g.text_x / 2) : g.text_x;
  s16 h = static_cast<s16>(kLine * lines + title + 72);
  if (noicon) h = static_cast<s16>(title + kLine * lines + 12);
  else if (type == REPORTTYPE_ALARM_SNOOZE) h = static_cast<s16>(kLine * lines + title + 93);
  const s16 y = horizontal() ? static_cast<s16>((240 - h) / 2) : static_cast<s16>(320 - h - 38);
  const Position_t pos{g.x, y, g.w, h};
  lk_DrawPopup(&pos, p_Title, pskl, Icon_skl, pskr, Icon_skr, 1);
  const s16 text_y = static_cast<s16>(y + title + (noicon ? 0 : 60));
  draw_text(p_Text, text_x, text_y, g.text_w, static_cast<s16>(kLine * lines), kWrapWords);
  if (v_Refresh == 1) refresh_all();
  trace_confirm(type, p_Text);
  return scrolling;
}

u8 DisplayReport(u8 type, const char* p_Text) {
  const t_Geometry& g = geometry();
  const u16 measured = count_lines(p_Text, g.text_w, kWrapWordsAbbrev);
  const u16 lines = measured > g.max_lines ? g.max_lines : measured;
  const u8 scrolling = measured > g.max_lines ? 1 : 0;
  const s16 h = static_cast<s16>(kLine * lines + 74);
  const s16 y = horizontal() ? static_cast<s16>((240 - h) / 2) : static_cast<s16>(208 - kLine * lines);
  const char* left = type == REPORTTYPE_KEYLOCK_TYPE2 ? lk_get_sofk(kSofkUnlock) : nullptr;
  const char* right = type == REPORTTYPE_KEYLOCK_TYPE1 ? lk_get_sofk(kSofkOk) : nullptr;
  const Position_t pos{g.x, y, g.w, h};
  lk_DrawPopup(&pos, nullptr, left, 0, right, 0, 1);
  draw_text(p_Text, g.text_x, static_cast<s16>(y + 62), g.text_w, static_cast<s16>(kLine * lines), kWrapWordsAbbrev);
  refresh_all();
  tra1_3trace(LK_PROCESS, "Report Text[%s], Type[%d]", p_Text != nullptr ? p_Text : "", type);
  return scrolling;
}

u8 lk_DisplayReport(u8 type, const char* p_Text, u8, u8, u8 v_WithTone) {
  if (v_WithTone == 1) {
    if (type == REPORTTYPE_LOW_BATTERY) {
      if (in_call()) hmel1_20SendStartMessage_chk(112, 2, 2);
      else hmel1_20SendStartMessage_chk(186, keytone_volume, 5);
    } else if (!in_call()) {
      if (type == 1 || type == 2 || type == 3 || type == 11 || type == 12 || type == 17)
        hmel1_20SendStartMessage_chk(188, keytone_volume, 5);
      else if (type == 5 || type == 6)
        hmel1_20SendStartMessage_chk(189, keytone_volume, 5);
    }
  }
  return DisplayReport(type, p_Text);
}

void lk_JoinReportText(char (&out)[LK_REPORT_JOIN_SIZE], const char* t1, const char* t2, const char* t3) {
  std::memset(out, 0, sizeof out);
  if (t1 != nullptr) std::strncpy(out, t1, sizeof out - 1);
  for (const char* t : {t2, t3}) {
    if (t == nullptr || t[0] == 0) continue;
    size_t at = std::strlen(out);
    if (at > LK_REPORT_JOIN_CUT - 1) at = LK_REPORT_JOIN_CUT;
    if (at + 1 >= sizeof out) break;
    out[at++] = '\n';
    const size_t room = sizeof out - 1 - at;
    std::strncpy(out + at, t, room);
    out[sizeof out - 1] = 0;
  }
}

u8 DisplayReportMore(u8 type, const char* t1, const char* t2, const char* t3) {
  static char joined[LK_REPORT_JOIN_SIZE];
  lk_JoinReportText(joined, t1, t2, t3);
  return DisplayReport(type, joined);
}

void lk_DisplayNotice(u16, const char* p_Text, const char* pskl, u16 Icon_skl, const char* pskr, u16 Icon_skr) {
  const t_Geometry& g = geometry();
  const u16 lines = count_lines(p_Text, g.text_w, kWrapWords);
  const s16 h = static_cast<s16>(kLine * lines + 74);
  const s16 y = horizontal() ? static_cast<s16>((240 - h) / 2) : static_cast<s16>(208 - kLine * lines);
  const Position_t pos{g.x, y, g.w, h};
  lk_DrawPopup(&pos, nullptr, pskl, Icon_skl, pskr, Icon_skr, 1);
  draw_text(p_Text, g.text_x, static_cast<s16>(y + 62), g.text_w, static_cast<s16>(kLine * lines), kWrapWords);
  refresh_all();
}

// ---- the report preparation ----------------------------------------------------------------------------------
void lkwdg_PresetPopup(u8 type) {
  const bool call = in_call();
  const u8 volume = type == REPORTTYPE_LOW_BATTERY && call ? 2 : keytone_volume;
  if (!call && (gs_look.v_flag & FL_AT_CALL) == 0) {
    hmel1_21SendStopMessage(0, 1, "lkwdg07_popup", __LINE__);
    const bool quiet = mmi_quiet_mode_onoff != 0;
    if ((type == REPORTTYPE_FULLY_CHARGED && quiet) || volume == 0 || sound_busy()) {
      mmi_vib_on_flag = 1;
      start_look_timer(kTimerVibMelOnce, 1000);
      hmel6_16SetMultiPolyMelodyVibrator(1);
    } else if (!sound_busy() && gv_FmRadioOn == 0) {
      u16 melody = 0;
      switch (type) {
        case 1: case 3: case 11: case 12: case 15: case 16: case 17: case 24: melody = 188; break;
        case 2: melody = 194; break;
        case 5: melody = 193; break;
        case 6: melody = 189; break;
        default: break;
      }
      if (melody != 0) hmel1_20SendStartMessage_chk(melody, volume, 5);
    }
  }
  if (type == REPORTTYPE_LOW_BATTERY) {
    lk_SetPopupFoggy(POPUP_FOGGY_NONE);
    start_look_timer(kTimerLowBattery, 300000);
    hmel1_21SendStopMessage(0, 1, "lkwdg07_popup", __LINE__);
    if (call) hmel1_20SendStartMessage_chk(112, 2, 2);
    else hmel1_20SendStartMessage_chk(186, keytone_volume, 5);
  }
  if (type == REPORTTYPE_KEYLOCK_TYPE1 || type == REPORTTYPE_KEYLOCK_TYPE2 || type == REPORTTYPE_KEYUNLOCK)
    gs_KeyLockInfo.v_ReturnToKeyLock = 0;
  v_CurrentReportType = type;
  if (type == REPORTTYPE_KEYLOCK_TYPE1 || type == REPORTTYPE_KEYLOCK_TYPE2) {
    if (gv_MainLcdLight == 0) lkoem51_BackLightOn(0, 0, 4, 0, 1);
  } else if (type == REPORTTYPE_KEYLOCK) {
    lkoem51_BackLightOn(0, gv_LowBattery != 0 ? 0 : 3, 5, 0, 1);
  } else {
    lkoem51_BackLightOn(0, 0, 0, 1, 1);
  }
}

// ---- the date and time input screen ------------------------------------------------------------------------
void DisplayDateTimeInput(const char*, u8 type, u8 DspMode) {
  constexpr u16 kTextSetTimer = 1691, kTextGoToDate = 802, kTextDmy = 532, kTextYmd = 2064, kTextHms = 3880,
                kTextHm = 847;
  if (DspMode == 0) {
    const char* title = DateTimeInputTitle == 0 ? lk_get_text(kTextSetTimer)
                        : DateTimeInputTitle == 1 ? lk_get_text(kTextGoToDate)
                                                  : nullptr;
    const Position_t pos = type == 0 ? Position_t{0, 125, 240, 157} : Position_t{0, 145, 240, 137};
    lk_DrawPopup(&pos, title, lk_get_sofk(kSofkOk), 0, nullptr, 0xDACF, 1);
    const Position_t frame{18, static_cast<s16>(type == 0 ? 164 : 184), 203, 35};
    const t_ColorMain c = lk25_8GetUCSColorReverse(15, 30, 0, true);
    Draw_Box(&frame, 2, c, 0, 1, 0, 1, 0);
    Draw_Box(&frame, 1, c, 0, 0, 1, 0, 1);
  }
  // The texts go in a window 200 x 24 at x 20, centred, in the named vector size 20 (the
  // text window's own fonts and formats are not part of the image yet).
  const auto write = [](const char* text, s16 y, t_ColorMain colour) {
    Position_t pos{20, y, 200, 24};
    kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_20;
    style.align = KDX_ALIGN_CENTER | KDX_ALIGN_MIDDLE;
    f_color = colour;
    lk_DisplayText(&pos, &style, text, 0);
  };
  const t_ColorMain date_colour =
      lkwdg3_54IsUserCreatedTheme() ? lk25_8GetUCSColorReverse(22, 95, 0, true) : lk25_5GetUCSColor(28, 0, 0);
  char buf[96] = {};
  char hint[96] = {};
  std::snprintf(hint, sizeof hint, "(%s)", lk_get_text(DateFormat == 0 ? kTextDmy : kTextYmd));
  switch (type) {
    case 0:
      lk_GetDateStringByDateSystem(buf, nullptr, LK_FORMAT_SETTING, D_TYPE_YMD_SLASH, 0, GetCurrentDateSystem());
      write(buf, 208, date_colour);
      write(hint, 240, date_colour);
      break;
    case 1:
      if (DateTimeInputTitle == 0) {
        std::snprintf(buf, sizeof buf, "%s", lk_get_text(kTextHms));
        write(buf, 228, lk25_8GetUCSColorReverse(28, 30, 0, true));
      } else {
        dsc0_FillBox(20, 228, 200, 24, gv_ColorPopupBG, 0, LCD_SCREEN1);
        lk_GetTimeString(buf, nullptr, LK_FORMAT_SETTING, 0);
        write(buf, 228, f_color);
        std::snprintf(buf, sizeof buf, "%s", lk_get_text(kTextHm));
        write(buf, 260, f_color);
      }
      break;
    case 2: write(hint, 228, date_colour); break;
    default: break;
  }
  refresh_all();
}

void lk_InitPopupData() {
  v_CurrentReportType = 0;
  DateTimeInputTitle = 0;
}
