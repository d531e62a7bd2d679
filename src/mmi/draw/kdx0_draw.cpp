// Drawing one run of text. The run is copied into a work buffer (its digits shaped as the
// language shows them), aligned with the width the metrics give for it, and handed to the
// vector engine with the same font, height and style bits the metrics asked about, so a
// measured run ends exactly where its drawing ends.
#include <cstring>

#include "apps_settings/arabic.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/qt.h"

Position_t* gp_ClippingPos;
u16 gv_OutlineColor;
u16 gv_LcdTextColor;
bool gv_CheckAbbrNum;

namespace {

bool draws_text(u8 target) { return target == 0 || target == 2 || target == 3 || target == 5; }

bool dark(u32 word) { return ((word >> 16) & 0xFF) + ((word >> 8) & 0xFF) + (word & 0xFF) < 384; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void lk_InitTextData() {
  gp_ClippingPos = nullptr;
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
  char bytes[KDX_WORK_MAX + 1];
  int L = 0;
  if (isUTF8) {
    while (L < KDX_WORK_MAX && utf8Str[L] != 0) ++L;
    // Never end inside a character.
    const bool cut = L == KDX_WORK_MAX;
    while (cut && L > 0 && (u8(utf8Str[L]) & 0xC0) == 0x80) --L;
    std::memcpy(bytes, utf8Str, size_t(L));
    bytes[L] = 0;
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
  if (!draws_text(Target) || lk_VFGetScreenBuffer(Target, &t) != 0) return 0;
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
