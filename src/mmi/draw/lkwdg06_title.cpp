// The title bar (see mmi_draw/lk_title.h): the title widget, its eighteen layouts and the
// standard title band.
//
// Every type is a row of one table: its portrait and landscape text box, font, colour and
// background; the drawing reads the row and adds the few per-type details (arrows, corner
// icons, the popup band, the fitting of a text too wide for its box).
#include <cstring>

#include "bars_internal.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_image.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/lkwdg.h"
#include "trace/trace.h"

t_DspTitle* gp_TitleCtx = nullptr;
s16 fx_pos = 0, fy_pos = 0, f_width = 0, f_height = 0;
u16 f_font = 0;
u16 gv_PopupTitleStartY = 0;
u16 Title_SwingCount = 0;

namespace {

constexpr u8 TIMER_TITLE_SLIDING = 11;
constexpr u16 LK_TITLE_STYLE = 134, LK_TITLE_STYLE_OUTLINED = 166;
constexpr s16 LK_IND_H = 23;

// The font of the title last drawn (a Java download title keeps it).
u16 gv_LastTitleSize = KRE_FONTSIZE_28;
u8 gv_LastTitleStyle = 1;

// Background kinds of a layout.
enum : u8 {
  BG_NONE, BG_LINE, BG_NOLINE, BG_MENU_ONLY, BG_SIMPLE, BG_POPUP, BG_MAINMENU_IMAGE, BG_MAINMENU_BLOCK, BG_MAIN,
  BG_VIDEO, BG_SETUP_WIZARD, BG_USER_AREA, BG_NOBG,
};
// Colour kinds.
enum : u8 { C_TITLE, C_WHITE, C_POPUP, C_MAINMENU, C_ARROW_LR, C_WIZARD };

struct Box {
  s16 x, y, w, h;
};
struct t_TitleLayout {
  u8 bg;
  Box portrait, landscape;
  u16 size;  // kre font size, or KRE_FONTSIZE_VECTOR | pixels
  u8 style;  // 1 bold
  u8 colour;
  bool text;  // false: the type draws no text
};

constexpr u16 V30 = KRE_FONTSIZE_VECTOR | 30;
constexpr t_TitleLayout kLayouts[NB_TITLETYPE] = {
    {BG_LINE, {2, 30, 236, 24}, {36, 6, 214, 24}, KRE_FONTSIZE_24, 1, C_TITLE, true},          // fill box 1
    {BG_MENU_ONLY, {2, 7, 236, 28}, {36, 6, 248, 28}, KRE_FONTSIZE_28, 1, C_TITLE, true},      // without 2nd ind.
    {BG_SIMPLE, {27, 32, 186, 28}, {8, 8, 232, 28}, KRE_FONTSIZE_28, 1, C_WHITE, true},        // simple
    {BG_POPUP, {14, 0, 212, 24}, {52, 0, 216, 24}, KRE_FONTSIZE_24, 0, C_POPUP, true},         // popup
    {BG_NONE, {12, 55, 216, 28}, {9, 9, 296, 28}, KRE_FONTSIZE_28, 1, C_TITLE, true},          // fill box arrow
    {BG_MAINMENU_IMAGE, {12, 30, 220, 28}, {7, 7, 266, 28}, KRE_FONTSIZE_28, 1, C_TITLE, true},
    {BG_MAINMENU_BLOCK, {10, 28, 220, 28}, {5, 5, 266, 28}, KRE_FONTSIZE_28, 1, C_MAINMENU, true},
    {BG_MAIN, {2, 30, 236, 30}, {83, 6, 201, 30}, V30, 1, C_TITLE, true},                       // main
    {BG_NOLINE, {25, 32, 190, 24}, {9, 9, 236, 24}, KRE_FONTSIZE_24, 1, C_ARROW_LR, true},     // arrows LR
    {BG_NONE, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, C_TITLE, true},                                // Java download
    {BG_LINE, {25, 32, 190, 28}, {9, 9, 236, 28}, KRE_FONTSIZE_28, 1, C_TITLE, true},          // arrow
    {BG_VIDEO, {25, 0, 190, 18}, {25, 0, 236, 28}, KRE_FONTSIZE_18, 0, C_TITLE, true},         // video
    {BG_LINE, {29, 32, 182, 28}, {9, 9, 182, 28}, KRE_FONTSIZE_28, 1, C_TITLE, true},          // star and hash
    {BG_POPUP, {47, 0, 122, 24}, {85, 0, 126, 24}, KRE_FONTSIZE_24, 0, C_POPUP, true},         // add word
    {BG_SETUP_WIZARD, {2, 12, 236, 24}, {2, 12, 236, 24}, KRE_FONTSIZE_24, 0, C_WIZARD, true},
    {BG_USER_AREA, {71, 30, 0, 28}, {83, 6, 0, 28}, KRE_FONTSIZE_28, 1, C_TITLE, true},        // user area
    {BG_NONE, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, C_TITLE, false},                               // just 2nd ind.
    {BG_NOBG, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, C_TITLE, false},                               // no background
};

bool lk_Landscape() { return lk_BarRotated(); }
t_me& lk_CurrentContext() { return lk_BarContext(); }

void lk_StopSliding() { RtkStopTimer(lk_TimerId(TIMER_TITLE_SLIDING)); }

void lk_TitleImage(u16 id, s16 x, s16 y) { lk_BarImage(id, x, y, LCD_SCREEN1, 33); }

void lk_Blend(const Position_t& p, u8 widget) { lk_BarBlend(p, widget, LCD_SCREEN1); }

// The menu background, the translucent title colour less the bottom 2 rows, and the line.
void lk_StandardBand(const Position_t& band, bool line) {
  lk_DisplayMenuBackground(band.x, band.y, band.w, band.h);
  lk_Blend({band.x, band.y, band.w, s16(band.h - 2)}, LKWDG_TITLE_BG);
  if (line) lk_Blend({band.x, s16(band.y + band.h - 3), band.w, 1}, LKWDG_TITLE_LINE);
}

void lk_Arrow(u16 id, s16 x, s16 y, u8 opacity) {
  gv_Opacity = opacity;
  gs_TransColor = lk25_5GetUCSColor(19, 0, 0);
  lk_TitleImage(id, x, y);
  gv_Opacity = 100;
}

u16 lk_TextWidth(const char* text, u16 size, u8 style) { return kreGetTextWidth(size, style, text, 0, 0); }

}  // namespace

u16 lk_GetTitleFontHeight(u8 type) {
  switch (type) {
    case TITLE_POPUP:
    case TITLE_ARROW_LR:
    case TITLE_ADD_WORD:
    case TITLE_SETUP_WIZARD: return 24;
    case TITLE_MAIN: return 30;
    case TITLE_VIDEO: return 18;
    default: return 28;
  }
}

t_ColorMain lk_GetMainMenuTitleColor() { return lkwdg3_53GetWidgetColor(LKWDG_TITLE_TEXT); }
const char* lk_GetTitleText(const t_DspTitle* t) { return t != nullptr ? t->p_Title : nullptr; }
void lk_DrawTitleTime(const t_DspTitle*) {}
u16 lk_GetTitleNormalLeftSpace() { return 0; }

void lk_DrawTitleTextBG(const t_DspTitle* t) {
  if (t == nullptr || t->v_Type >= NB_TITLETYPE) return;
  const bool land = lk_Landscape();
  const Position_t band = land ? Position_t{0, 0, 286, 40} : Position_t{0, LK_IND_H, 240, 43};
  switch (kLayouts[t->v_Type].bg) {
    case BG_LINE: lk_StandardBand(band, true); break;
    case BG_NOLINE: lk_StandardBand(band, false); break;
    case BG_MENU_ONLY: lk_DisplayMenuBackground(band.x, band.y, band.w, band.h); break;
    case BG_MAIN: lk_StandardBand(land ? Position_t{81, 0, 239, 40} : Position_t{0, LK_IND_H, 240, 43}, true); break;
    case BG_MAINMENU_BLOCK: {
      const Position_t b = land ? Position_t{0, 0, 320, 40} : Position_t{0, LK_IND_H, 240, 40};
      lk_DisplayMenuBackground(b.x, b.y, b.w, b.h);
      lk_Blend(b, LKWDG_TITLE_BG);
      break;
    }
    case BG_VIDEO: {
      const Position_t b = land ? Position_t{0, 0, 286, 30} : Position_t{0, 0, 240, 20};
      lk_DisplayMenuBackground(b.x, b.y, b.w, b.h);
      lk_Blend(b, LKWDG_TITLE_BG);
      break;
    }
    case BG_USER_AREA: {
      const Position_t b = land ? Position_t{81, 0, 239, 40} : Position_t{0, LK_IND_H, 240, 43};
      lk_DisplayMenuBackground(b.x, b.y, b.w, b.h);
      lk_Blend(land ? Position_t{81, 9, 17, 19} : Position_t{69, 40, 5, 7}, LKWDG_TITLE_BG);
      lk_Blend({b.x, s16(b.y + b.h - 3), b.w, 1}, LKWDG_TITLE_LINE);
      break;
    }
    default: break;
  }
  // Arrows and corner icons.
  switch (t->v_Type) {
    case TITLE_ARROW_LR:
      if (t->v_Integer == 1) lk_Arrow(56264, 4, 40, 100), lk_Arrow(56265, 231, 40, 100);
      else if (t->v_Integer == 0) lk_Arrow(56262, 4, 40, 50), lk_Arrow(56263, 231, 40, 50);
      break;
    case TITLE_ARROW:
      if (t->v_Integer & 1) lk_Arrow(56264, 4, 40, 90);
      if (t->v_Integer & 2) lk_Arrow(56265, 231, 40, 90);
      break;
    case TITLE_VIDEO:
      lk_Arrow(56264, 4, 5, 90), lk_Arrow(56265, s16(land ? 299 : 231), 5, 90);
      break;
    case TITLE_ARROW_STAR_HASH:
      if (t->v_Integer & 1) lk_Arrow(56267, 4, 32, 90);
      if (t->v_Integer & 2) lk_Arrow(56268, 212, 32, 90);
      break;
    case TITLE_USER_AREA:
      if (t->v_Integer & 1) lk_Arrow(56264, s16(land ? 81 : 69), s16(land ? 9 : 40), 90);
      if (t->v_Integer & 2) lk_Arrow(56265, -1, -1, 90);
      break;
    default: break;
  }
}

void lk_DrawTitle(t_DspTitle* t) {
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TITLETEXT);
  if (t == nullptr || t->p_Title == nullptr || t->p_Title[0] == '\0' || t->v_Type >= NB_TITLETYPE) return;
  lk_StopSliding();
  const t_TitleLayout& row = kLayouts[t->v_Type];
  const bool land = lk_Landscape();
  u16 size = row.size;
  u8 style = row.style;
  t_ColorMain colour = lkwdg3_53GetWidgetColor(LKWDG_TITLE_TEXT);
  u16 text_style = t->v_Type == TITLE_SIMPLE ? LK_TITLE_STYLE_OUTLINED : LK_TITLE_STYLE;
  if (t->v_Type != TITLE_JAVA_DOWNLOAD) {
    const Box& b = land ? row.landscape : row.portrait;
    fx_pos = b.x, fy_pos = b.y, f_width = b.w, f_height = b.h;
  }
  switch (t->v_Type) {
    case TITLE_SIMPLE:
      t->s_Background.s_Pos = {fx_pos, fy_pos, f_width, f_height};
      t->s_Background.v_ScreenID = LCD_SCREEN1;
      lk_MakeBackgroundBuffer(&t->s_Background);
      if (t->v_Integer & 1) lk_TitleImage(56559, -1, -1);
      if (t->v_Integer & 2) lk_TitleImage(56560, -1, -1);
      break;
    case TITLE_POPUP:
    case TITLE_ADD_WORD: {
      gv_PopupTitleStartY = t->v_Integer;
      const Position_t band = {s16(land ? 38 : 0), s16(t->v_Integer), s16(land ? 244 : 240), 37};
      lk_DisplayMenuBackground(band.x, band.y, band.w, band.h);
      lk_Blend(band, LKWDG_POPUP_TITLE_BG);
      fy_pos = s16(band.y + (37 - 24) / 2);
      break;
    }
    case TITLE_MAINMENU: lk_TitleImage(56252, -1, -1); break;
    // The setup wizard's title picture and progress dots are the wizard's; its pictures are
    // not in the image yet, so its title is the text on what lies below.
    case TITLE_USER_AREA: {
      const s16 left = s16((land ? 81 : 69) + ((t->v_Integer & 1) ? (land ? 17 : 5) : 0) + 2);
      const s16 arrow_room = (t->v_Integer & 3) ? s16(land ? 17 : 5) : 0;
      fx_pos = left;
      f_width = s16(234 - left - 2 * arrow_room);
      break;
    }
    case TITLE_NOBG:
      t->s_Background.s_Pos = {0, 0, 240, LK_IND_H};
      t->s_Background.v_ScreenID = LCD_SCREEN1;
      lk_MakeBackgroundBuffer(&t->s_Background);
      break;
    default: break;
  }
  lk_DrawTitleTextBG(t);
  if (!row.text) return;
  if (t->v_Type == TITLE_JAVA_DOWNLOAD) {  // the previous title's font and colour
    size = gv_LastTitleSize;
    style = gv_LastTitleStyle;
  }
  switch (row.colour) {
    case C_WHITE: colour = 0xFFFF; break;
    case C_POPUP: colour = lkwdg3_53GetWidgetColor(LKWDG_POPUP_TITLE_TEXT); break;
    case C_MAINMENU: colour = lk_GetMainMenuTitleColor(); break;
    case C_ARROW_LR: colour = lk25_8GetUCSColorReverse(22, t->v_Integer == 1 ? 0 : 20, 0, false); break;
    case C_WIZARD: colour = 0xDDD3; break;
    default: break;
  }
  // Fitting a text too wide for its box.
  if (t->v_Type == TITLE_MAIN && lk_TextWidth(t->p_Title, size, style) > u16(f_width)) {
    if (lk_TextWidth(t->p_Title, KRE_FONTSIZE_24, 1) <= u16(f_width)) {
      size = KRE_FONTSIZE_24;
      f_height = 24;
    }
    fy_pos = s16((land ? 0 : LK_IND_H) + (43 - f_height) / 2);
  } else if (t->v_Type == TITLE_VIDEO) {
    fy_pos = s16((land ? 30 : 20) / 2 - f_height / 2);
    if (lk_TextWidth(t->p_Title, size, style) > u16(f_width)) {
      size = land ? KRE_FONTSIZE_24 : KRE_FONTSIZE_18;
      style = land ? 1 : 0;
    }
  } else if (t->v_Type == TITLE_USER_AREA && lk_TextWidth(t->p_Title, size, style) > u16(f_width) &&
             lk_TextWidth(t->p_Title, KRE_FONTSIZE_24, 1) <= u16(f_width)) {
    size = KRE_FONTSIZE_24;
  }
  if ((size & KRE_FONTSIZE_VECTOR) == 0) f_font = kreFontIdTable[size][style];
  if (t->v_Type == TITLE_JAVA_DOWNLOAD) colour = f_color;
  f_color = colour;
  gv_LastTitleSize = size;
  gv_LastTitleStyle = style;
  if (fx_pos > 1) fx_pos = s16(fx_pos - 2), f_width = s16(f_width + 2);
  kdxTextStyle_t ts{};
  ts.fontsize = size;
  ts.fontstyle = style;
  ts.fontmode = text_style == LK_TITLE_STYLE_OUTLINED ? u32(KRE_FONTMODE_OUTLINE) : 0u;
  ts.align = KDX_ALIGN_LEFT | KDX_ALIGN_MIDDLE;
  const kdxArea_t area = {fx_pos, fy_pos, f_width, f_height};
  Position_t clip = {fx_pos, fy_pos, f_width, f_height};
  gp_ClippingPos = &clip;
  kdxDisplayStr(&area, &ts, t->p_Title, 0, 0, KDX_TARGET_MAIN, colour, LCD_SCREEN1);
  gp_ClippingPos = nullptr;
}

void lk_GetTitleUserPos(const t_DspTitle* t, Position_t* p) {
  if (t == nullptr || p == nullptr) return;
  const bool land = lk_Landscape();
  p->x = 0;
  p->w = s16(land ? 81 : 69);
  switch (t->v_Type) {
    case TITLE_FILLBOX1:
    case TITLE_MAINMENU_BLOCK:
    case TITLE_MAIN:
    case TITLE_ARROW_LR:
    case TITLE_ARROW:
    case TITLE_VIDEO:
    case TITLE_ARROW_STAR_HASH:
      p->y = s16(land ? 40 : 0);
      p->h = s16(land ? 24 : 23);
      break;
    case TITLE_USER_AREA:
      p->y = 0;
      p->h = s16(land ? 64 : 66);
      break;
    default: break;
  }
}

void lk_DisplayTitleUserArea(t_DspTitle* t) {
  if (t == nullptr || t->p_UserTitleFunc == nullptr || t->v_Inputmode == 1) return;
  const bool land = lk_Landscape();
  switch (t->v_Type) {
    case TITLE_FILLBOX1:
    case TITLE_MAINMENU:
    case TITLE_MAINMENU_BLOCK:
    case TITLE_MAIN:
    case TITLE_ARROW_LR:
    case TITLE_ARROW:
    case TITLE_ARROW_STAR_HASH:
    case TITLE_JUST_2ND_INDICATOR:
    case TITLE_NOBG: {
      const Position_t b = land ? Position_t{0, 40, 81, 24} : Position_t{0, 0, 69, 23};
      lk_DisplayMenuBackground(b.x, b.y, b.w, b.h);
      lk_MakeTransparentScreenColor(&b, 0, FOGGYTYPE_TRANSPARENT, lk25_7GetUCSOpacity(11, 100), LCD_SCREEN1,
                                    lk25_5GetUCSColor(11, 0, 0));
      break;
    }
    case TITLE_USER_AREA: lk_DisplayMenuBackground(0, 0, s16(land ? 81 : 69), 62); break;
    default: break;
  }
  Position_t pos{};
  lk_GetTitleUserPos(t, &pos);
  t->p_UserTitleFunc(t, &pos);
}

namespace {

void lk_SecondIndicatorAndUserArea(t_DspTitle* t) {
  const u8 kind = lk_Get2ndIndicatorType(t->v_Type);
  if (kind != 0) lk_Set2ndIndicatorFlag(nullptr, 1, kind);
  else lk_Set2ndIndicatorFlag(nullptr, 0, 0);
  lk_DisplayTitleUserArea(t);
}

void lkwdg06_SuspendTitle(void* data) {
  auto* t = static_cast<t_DspTitle*>(data);
  t->v_SlidingCount = Title_SwingCount;
  lk_StopSliding();
}

void lkwdg06_ResumeTitle(void* data) {
  auto* t = static_cast<t_DspTitle*>(data);
  switch (t->v_Type) {
    case TITLE_FILLBOX1_WITHOUT_2ND_INDICATOR:
    case TITLE_SIMPLE:
    case TITLE_POPUP:
    case TITLE_VIDEO:
    case TITLE_SETUP_WIZARD: break;
    default: lk_SetIndicatorFlag(nullptr, 1, 255); break;
  }
  const u8 kind = lk_Get2ndIndicatorType(t->v_Type);
  if (kind != 0) lk_Set2ndIndicatorFlag(nullptr, 1, kind);
  lk_DisplayTitleUserArea(t);
}

u16 lkwdg06_ParserTitle(void* data, u8 op, const void* mes) {
  auto* t = static_cast<t_DspTitle*>(data);
  if (t == nullptr) return 0;
  switch (op) {
    case EVT_UI_DIRECTION_CHANGE:
      lk_StopSliding();
      lk_DrawTitle(t);
      lk_SecondIndicatorAndUserArea(t);
      return 0;
    case EVT_INTERNAL: {
      const auto* m = static_cast<const t_mes*>(mes);
      const u8* block = m != nullptr ? static_cast<const u8*>(m->v_Inparam) : nullptr;
      const u16 event = block != nullptr ? u16(block[8] | block[9] << 8) : 0;
      if (event == LK_INTERNAL_PAUSE) lkwdg06_SuspendTitle(t);
      else if (event == LK_INTERNAL_RESUME) lkwdg06_ResumeTitle(t);
      return 0;
    }
    case EVT_CLK_UPDATE:  // the minute tick: the screen shows the new time
      if (t->v_Inputmode != 0) return 0;
      if (gs_look.v_State == MMI_STATE_JAVA) lkoem31_LcdInvalidate(0, 0, 240, 66, 0, 0);
      else if (t->v_Type != TITLE_VIDEO) lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
      return 0;
    default: return 0;
  }
}

void lkwdg06_DestroyTitle(void* data, u8 cause, u8) {
  if (cause != 1) return;
  auto* t = static_cast<t_DspTitle*>(data);
  if (t->p_Title != nullptr) RtkReleaseMemory(t->p_Title);
  lk_DestroyBackgroundBuffer(&t->s_Background);
  std::memset(t, 0, sizeof *t);
  if (gp_TitleCtx == t) gp_TitleCtx = nullptr;
  lk_StopSliding();
  lk_Set2ndIndicatorFlag(nullptr, 0, 0);
}

}  // namespace

t_DspTitle* lkwdg06_CreateTitle() {
  t_WidgetData record{};
  static_assert(sizeof(t_DspTitle) <= sizeof(t_WidgetData));
  auto* fresh = reinterpret_cast<t_DspTitle*>(&record);
  fresh->s_Background.v_ScreenID = 255;
  t_me& me = lk_CurrentContext();
  if (lkwdg0_GetEmptyWidgetIndex(me.a_Widget, RESTORE_TITLE) >= LKWDG_NB_WIDGETS) return nullptr;
  const u8 slot = lkwdg0_RegisterWidget(me.a_Widget, RESTORE_TITLE, &record, lkwdg06_SuspendTitle,
                                        lkwdg06_ResumeTitle, lkwdg06_ParserTitle, lkwdg06_DestroyTitle);
  if (slot >= LKWDG_NB_WIDGETS || me.a_Widget[slot].v_WidgetType != RESTORE_TITLE) return nullptr;
  return reinterpret_cast<t_DspTitle*>(&me.a_Widget[slot].s_WidgetData);
}

void lkwdg06_SetTitle(t_DspTitle* t, u16 attribute, const void* value) {
  if (t == nullptr) return;
  switch (attribute) {
    case LK_TITLE_ATTR_TEXT: {
      const char* text = static_cast<const char*>(value);
      if (text == nullptr || text[0] == '\0') return;
      const size_t n = std::strlen(text);
      auto* copy = static_cast<char*>(RtkGetMemoryNoTrap(u32(n + 4)));  // too long for any block: unchanged
      if (copy == nullptr) return;
      std::memset(copy, 0, n + 4);
      std::memcpy(copy, text, n);
      if (t->p_Title != nullptr) RtkReleaseMemory(t->p_Title);
      t->p_Title = copy;
      return;
    }
    case LK_TITLE_ATTR_INTEGER: t->v_Integer = u16(reinterpret_cast<uintptr_t>(value)); return;
    case LK_TITLE_ATTR_TYPE:
      t->v_Type = u8(reinterpret_cast<uintptr_t>(value));
      t->v_SlidingCount = u16(lk_GetTitleFontHeight(t->v_Type) + 1);
      return;
    case LK_TITLE_ATTR_USERFUNC: t->p_UserTitleFunc = reinterpret_cast<t_UserTitleFunc>(const_cast<void*>(value)); return;
    default: return;
  }
}

void lkwdg06_DisplayTitle(t_DspTitle* t, bool) {
  if (t == nullptr) return;
  lk_DrawTitle(t);
  if (t->v_Type < NB_TITLETYPE) lk_SecondIndicatorAndUserArea(t);
}

void Reg_Draw_Title(const char* text, u8 type, u16 integer, u8) {
  t_DspTitle* t = static_cast<t_DspTitle*>(lkwdg00_CreateWidget(LKWDG_TYPE_TITLE));
  gp_TitleCtx = t;
  lkwdg00_SetWidget(LKWDG_TYPE_TITLE, t, LK_TITLE_ATTR_TEXT, 0, const_cast<char*>(text));
  lkwdg00_SetWidget(LKWDG_TYPE_TITLE, t, LK_TITLE_ATTR_TYPE, 0, reinterpret_cast<void*>(uintptr_t(type)));
  lkwdg00_SetWidget(LKWDG_TYPE_TITLE, t, LK_TITLE_ATTR_INTEGER, 0, reinterpret_cast<void*>(uintptr_t(integer)));
  lkwdg00_DisplayWidget(LKWDG_TYPE_TITLE, t, false);
}

void lk_RegUserTitleFunc(t_UserTitleFunc f) {
  lkwdg08_SetIndicatorFunc(LK_INDICATOR_FUNC_RSSI_AREA, reinterpret_cast<void*>(f));
  const t_me& me = lk_CurrentContext();
  if (me.v_IndicatorMainDisplay == 1 || me.v_Indicator2ndDisplay == 1) lkwdg08_DisplayIndicator(true, false, 1, 0);
}

void lk_Display2IndicatorOnTopScreen() { Reg_Draw_Title("Ind", TITLE_JUST_2ND_INDICATOR, 0, 0); }

void lk_InitTitleData() {
  gp_TitleCtx = nullptr;
  gv_LastTitleSize = KRE_FONTSIZE_28;
  gv_LastTitleStyle = 1;
  fx_pos = fy_pos = f_width = f_height = 0;
  f_font = 0;
  gv_PopupTitleStartY = 0;
  Title_SwingCount = 0;
}
