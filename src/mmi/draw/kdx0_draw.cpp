// Drawing one run of text. The run is copied into a work buffer (its digits shaped as the
// language shows them), aligned with the width the metrics give for it, and handed to the
// vector engine with the same font, height and style bits the metrics asked about, so a
// measured run ends exactly where its drawing ends.
#include <array>
#include <cstring>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/qt.h"
#include "mmi_editor/ed_bidi.h"

Position_t* gp_ClippingPos;
u16 f_color;
u16 gv_OutlineColor;
u16 gv_LcdTextColor;
bool gv_CheckAbbrNum;

namespace {

// The screen buffer a drawing target code names; kNoScreen for the codes that draw no text.
constexpr u8 kNoScreen = 0xFF;
constexpr std::array<u8, 6> kTargetScreen = {LCD_SCREEN1, kNoScreen, LCD_SCREEN4, LCD_SCREEN8, kNoScreen, LCD_SCREEN7};
static_assert(kTargetScreen[KDX_TARGET_MAIN] == 0 && kTargetScreen[KDX_TARGET_TEXT_LAYER] == 3 &&
              kTargetScreen[KDX_TARGET_OSD] == 7 && kTargetScreen[KDX_TARGET_IDLE] == 6);

u8 target_screen(u8 target) { return target < kTargetScreen.size() ? kTargetScreen[target] : kNoScreen; }

bool dark(u32 word) { return ((word >> 16) & 0xFF) + ((word >> 8) & 0xFF) + (word & 0xFF) < 384; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void lk_InitTextData() {
  gp_ClippingPos = nullptr;
  f_color = 0;
  gv_OutlineColor = 0;
  gv_LcdTextColor = 0;
  gv_CheckAbbrNum = false;
  FontHeightChanged = false;
  lk_InitStringData();
}

u32 kdx_ColourWord(u16 c, int opacity) {
  const u32 r = u32(((c >> 8) & 0xF8) | 7), g = u32(((c >> 3) & 0xFC) | 3), b = u32(((c << 3) & 0xF8) | 7);
  const u32 aa = u32(clamp(100 - opacity, 0, 100) * 255 / 100);
  return (aa << 24) | (r << 16) | (g << 8) | b;
}

s16 kdx_DisplayStringUnicode(const kdxArea_t* area, const kdxTextStyle_t* style, const char* utf8Str,
                             const u16* u16Str, u16 startpos, u16 length, u8 Target, u32 v_FontColor, u8,
                             bool isUTF8) {
  const int opacity = gv_Opacity;
  Position_t* clip_pos = gp_ClippingPos;
  gp_ClippingPos = nullptr;
  gv_Opacity = 100;
  if (area == nullptr || style == nullptr || (isUTF8 ? utf8Str == nullptr : u16Str == nullptr)) return 0;

  // 1-3: the run in the work buffer, its digits as the language shows them.
  u16 wide[KDX_WORK_MAX + 1];
  char bytes[2 * KDX_WORK_MAX + 1];   // room for every digit to grow to two bytes
  int L = 0;
  if (isUTF8) {
    while (L < KDX_WORK_MAX && utf8Str[L] != 0) ++L;
    // Never end inside a character.
    const bool cut = L == KDX_WORK_MAX;
    while (cut && L > 0 && (u8(utf8Str[L]) & 0xC0) == 0x80) --L;
    std::memcpy(bytes, utf8Str, size_t(L));
    bytes[L] = 0;
    if (CheckNeedToTranslateNumber2()) {
      ChangeDigitToArabicNumberCheckAllUTF8(bytes, L, 1, 1);
      L = int(std::strlen(bytes));
    }
  } else {
    while (L < KDX_WORK_MAX && u16Str[L] != 0) ++L;
    std::memcpy(wide, u16Str, size_t(L) * 2);
    wide[L] = 0;
    if (!CheckNeedToTranslateNumber2() || gv_CheckAbbrNum) ChangeArabicToDigitNumberU16(wide);
    else CheckExceptionChangeD2ANumU16(wide, L);
  }

  // 4: the range.
  if (L < startpos) return 0;
  const bool underlined = (style->fontmode & (KRE_FONTMODE_UNDERLINE | KRE_FONTMODE_STRIKETHROUGH)) != 0;
  if (length == 0 && underlined) return 0;
  if (startpos + length > L || length == 0) length = u16(L - startpos);

  // 5: horizontal alignment by the measured width.
  const u16 size = style->fontsize;
  const u8 fstyle = style->fontstyle;
  const int width = isUTF8 ? kreGetTextWidth(size, fstyle, bytes, startpos, length)
                           : kreGetTextWidthNew(size, fstyle, wide, startpos, u16(startpos + length));
  int offset = 0;
  if (width <= area->w) {
    if ((style->align & 7) == KDX_ALIGN_RIGHT) offset = area->w - width;
    else if ((style->align & 7) == KDX_ALIGN_CENTER) offset = (area->w - width) / 2;
  }
  u16 colour = u16(v_FontColor);
  if (style->fontmode & KER_FONTMODE_COLOR) colour = gv_LcdTextColor;

  // 7: a system font has no vector glyphs; its bitmap drawer is not in the image yet, so
  // nothing is drawn (the metrics measure it 0 too).
  if (!kreIsVectorFont(size, fstyle)) return 0;

  // 9: the embedding controls leave the range; a named size is cut at the box's width.
  const void* run = nullptr;
  int count = 0;
  int encoding = QT_ENC_UCS2;
  if (isUTF8) {
    char* p = bytes + startpos;
    int n = 0;
    for (int i = 0; i < length;) {
      u16 c = 0;
      const int used = UTF8DecodeOneChar(bytes + startpos + i, &c);
      if (c < 0x202A || c > 0x202C) {
        std::memmove(p + n, bytes + startpos + i, size_t(used));
        n += used;
      }
      i += used;
    }
    run = p;
    count = n;
    encoding = QT_ENC_UTF8;
  } else {
    u16* p = wide + startpos;
    int n = 0;
    for (int i = 0; i < length; ++i)
      if (p[i] < 0x202A || p[i] > 0x202C) p[n++] = p[i];
    if ((size & 0xFF00) == 0) {
      u32 sum = 0;
      int k = 0;
      for (; k < n; ++k) {
        sum += kreGetFontWidthNew(size, fstyle, p[k]);
        if (sum > u32(area->w)) break;
      }
      n = k;
    }
    run = p;
    count = n;
  }

  VIDEO_TARGET t{};
  const u8 screen = target_screen(Target);
  if (screen == kNoScreen || lk_VFGetScreenBuffer(screen, &t) != 0) return 0;
  int left = area->x + offset, top = area->y, right = area->x + offset + area->w, bottom = area->y + area->h;
  if (clip_pos != nullptr) {
    left = clip_pos->x < 0 ? 0 : clip_pos->x;
    top = clip_pos->y < 0 ? 0 : clip_pos->y;
    right = left + (clip_pos->w < 0 ? 0 : clip_pos->w);
    bottom = top + (clip_pos->h < 0 ? 0 : clip_pos->h);
  }
  if (lk_IsHorizontalUI()) {
    const int l = t.width - top - (bottom - top) - 1, tp = left, r = t.width - top, b = right;
    left = l, top = tp, right = r, bottom = b;
  }
  const int height = kreGetFontHeight(size);
  const int attr = lk_GetFontAttribute(style);
  const u32 word = kdx_ColourWord(colour, opacity);

  // 10: outline and shadow passes under the text.
  if (style->fontmode & KRE_FONTMODE_OUTLINE) {
    u32 oc = 0x070307;
    int thick = height / 4;
    if (gv_OutlineColor == 0xF81F ? dark(word) : gv_OutlineColor != 0) {
      oc = 0xFFFFFF;
      thick = height / 3;
    }
    if (clip_pos == nullptr) {
      left -= thick, top -= thick, right += thick, bottom += thick;
    }
    qt_SetClipRect(&t, clamp(left, 0, t.width), clamp(top, 0, t.height), clamp(right, 0, t.width),
                   clamp(bottom, 0, t.height));
    qt_DrawText(&t, gp_Qfont1, area->x + offset, area->y, height, height, run, count, encoding,
                (word & 0xFF000000) | oc, attr + 4, thick, nullptr);
  } else {
    qt_SetClipRect(&t, clamp(left, 0, t.width), clamp(top, 0, t.height), clamp(right, 0, t.width),
                   clamp(bottom, 0, t.height));
  }
  if (style->fontmode & KRE_FONTMODE_SHADOW) {
    const u32 sc = colour == 0xFFFF ? 0x070307 : 0xFFFFFF;
    qt_DrawText(&t, gp_Qfont1, area->x + offset + 1, area->y + 1, height, height, run, count, encoding,
                (word & 0xFF000000) | sc, attr, 0, nullptr);
  }
  qt_DrawText(&t, gp_Qfont1, area->x + offset, area->y, height, height, run, count, encoding, word, attr, 0, nullptr);
  return 0;
}

s16 kdx_DisplayString(const kdxArea_t* area, const kdxTextStyle_t* style, const char* str, u16 startpos, u16 length,
                      u8 Target, u16 v_FontColor, u8 v_LcdID) {
  return kdx_DisplayStringUnicode(area, style, str, nullptr, startpos, length, Target, v_FontColor, v_LcdID, true);
}

s16 kdx_DisplayStringNew(const kdxArea_t* area, const kdxTextStyle_t* style, const u16* str, u16 startpos,
                         u16 length, u8 Target, u16 v_FontColor, u8 v_LcdID) {
  return kdx_DisplayStringUnicode(area, style, nullptr, str, startpos, length, Target, v_FontColor, v_LcdID, false);
}

namespace {
bool place_line(const kdxArea_t* area, const kdxTextStyle_t* style, kdxArea_t* out) {
  if (area == nullptr || style == nullptr) return false;
  const int h = kreGetFontHeight(style->fontsize);
  if (area->h < h) return false;
  *out = *area;
  if ((style->align & 0xFF00) == KDX_ALIGN_MIDDLE) out->y = s16(out->y + (area->h - h) / 2);
  else if ((style->align & 0xFF00) == KDX_ALIGN_BOTTOM) out->y = s16(out->y + area->h - h);
  return true;
}
}  // namespace

void kdxDisplayStr(const kdxArea_t* area, const kdxTextStyle_t* style, const char* str, u16 startpos, u16 length,
                   u8 Target, u16 FontColor, u8 v_LcdID) {
  kdxArea_t a{};
  if (place_line(area, style, &a)) kdx_DisplayString(&a, style, str, startpos, length, Target, FontColor, v_LcdID);
}

void kdxDisplayStrNew(const kdxArea_t* area, const kdxTextStyle_t* style, const u16* str, u16 startpos, u16 length,
                      u8 Target, u16 FontColor, u8 v_LcdID) {
  kdxArea_t a{};
  if (place_line(area, style, &a)) kdx_DisplayStringNew(&a, style, str, startpos, length, Target, FontColor, v_LcdID);
}

u16 kdxDisplayText(const kdxArea_t* area, const kdxTextStyle_t* style, kdxText_t* text, u16, u16 length, u8 Target,
                   u16 v_FontColor, u8 v_LcdID) {
  if (area == nullptr || style == nullptr || text == nullptr || text->unicodeinfo.data == nullptr) return 0;
  kdxArea_t box = *area;
  const kdxTextStyle_t st = *style;
  const int base = (st.align & KDX_ALIGN_CURSOR_LEFTALIGN) ? BIDI_LTR
                   : (st.align & KDX_ALIGN_CURSOR_RIGHTALIGN) ? BIDI_RTL
                                                               : BIDI_AUTO;
  const kdxTextScrollInfo_t& sc = text->scrollinfo;
  const kdxUnicodeInfo_t& u = text->unicodeinfo;
  const int first = sc.dsp_line;
  int shown = sc.lines_per_page < u.nb_lines ? sc.lines_per_page : u.nb_lines;
  if (first + shown > u.nb_lines) shown = u.nb_lines - first;
  if (shown <= 0) return 0;
  if (length != 0 && shown == 1 && text->textinfo.lines != nullptr) text->textinfo.lines[first].length = length;
  const int h = kreGetFontHeight(st.fontsize);
  const int block = shown * h < h ? h : shown * h;
  if ((st.align & 0xFF00) == KDX_ALIGN_MIDDLE) box.y = s16(box.y + (box.h - block) / 2);
  else if ((st.align & 0xFF00) == KDX_ALIGN_BOTTOM) box.y = s16(box.y + box.h - block);
  if ((st.wrap & 0xFF00) == KDX_TEXTWRAP_SLIDING && sc.FlagShift) return 0;
  const int opacity = gv_Opacity;
  u16 line[KDX_WORK_MAX + 1];
  for (int i = first; i < first + shown; ++i) {
    gv_Opacity = opacity;
    const kdxTextLineInfo_t li = u.lines[i];
    int n = li.length;
    if (li.offset + n > u.len) n = u.len - li.offset;
    if (n > KDX_WORK_MAX) n = KDX_WORK_MAX;
    if (n < 0) n = 0;
    // A marquee line is already in display order.
    const bool marquee = i == 0 && sc.FlagShift && li.length > u.len - li.offset;
    if (marquee) {
      for (int k = 0; k < n; ++k) line[k] = u.data[li.offset + k];
    } else {
      getBidiString(u.data + li.offset, line, n, base, 0);
    }
    line[n] = 0;
    kdx_DisplayStringNew(&box, &st, line, 0, u16(n), Target, v_FontColor, v_LcdID);
    box.y = s16(box.y + h);
    box.h = s16(box.h - h);
  }
  return u16(shown);
}

void lk_DisplayTextCheckChangeArabicNumber(Position_t* pos, kdxTextStyle_t* style, const char* p_Text, u8 v_LcdID,
                                           u8 FlagChangeArabicNumber) {
  if (pos != nullptr && style != nullptr && p_Text != nullptr && p_Text[0] != 0) {
    const u32 len = u32(std::strlen(p_Text));
    kdxText_t t{};
    t.textinfo.data = static_cast<char*>(RtkGetMemoryNoTrap(2 * len + 1));
    if (t.textinfo.data != nullptr) {
      std::memcpy(t.textinfo.data, p_Text, len + 1);
      if (FlagChangeArabicNumber == 1) ChangeDigitToArabicNumberUTF8(t.textinfo.data);
      kcp_MakeTextObj(*pos, style, &t);
      const kdxArea_t area = {pos->x, pos->y, pos->w, pos->h};
      kdxDisplayText(&area, style, &t, 0, 0, 0, f_color, v_LcdID);
      kcp_ReleaseTextObj(&t);
    }
  }
  f_color = 0x0000;
  gv_OutlineColor = 0xF81F;
}

void lk_DisplayText(Position_t* pos, kdxTextStyle_t* style, const char* p_Text, u8 v_LcdID) {
  lk_DisplayTextCheckChangeArabicNumber(pos, style, p_Text, v_LcdID, 1);
}
