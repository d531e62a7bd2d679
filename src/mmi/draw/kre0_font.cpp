// Font metrics over the vector engine and the bitmap font tables.
//
// Every width here is what the drawing will advance: the vector path asks the engine the
// same call the drawing makes (the global font, the pixel height as width and height, the
// style bits of lk_GetFontAttribute), the bitmap path reads the advance byte the glyph
// drawer steps by. Nothing is cached here; the resource module caches single widths.
#include <cstring>

#include "apps_settings/arabic.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/qt.h"
#include "mmi_editor/ed_charset.h"

u16 UTF8String[KRE_MEASURE_MAX + 1];
bool FontHeightChanged;

// ---- tables ----------------------------------------------------------------------------------

const u16 FontSizeTable[KRE_NB_FONTID] = {
    0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7,
    KRE_FONTSIZE_32, KRE_FONTSIZE_HUGE, KRE_FONTSIZE_CLOCK, KRE_FONTSIZE_DIAL_SMALL, KRE_FONTSIZE_DIAL_MEDIUM,
    KRE_FONTSIZE_DIAL_LARGE, KRE_FONTSIZE_DIAL_XB_SMALL, KRE_FONTSIZE_DIAL_XB_MEDIUM, KRE_FONTSIZE_DIAL_XB_LARGE,
    KRE_FONTSIZE_DIMMING_CLOCK, KRE_FONTSIZE_PLAYTIME, KRE_FONTSIZE_DIGIT_SMALL, KRE_FONTSIZE_IND_TIME,
    KRE_FONTSIZE_LIST_INDEX, KRE_FONTSIZE_LIST_INDEX, KRE_FONTSIZE_IDLECAL_WEEK, KRE_FONTSIZE_IDLECAL_DAY,
    KRE_FONTSIZE_VOICE_RECORD, KRE_FONTSIZE_SUB_LCD_MP3,
};
const u16 FontStyleTable[KRE_NB_FONTID] = {
    0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
};
const u8 aFontHeight[KRE_NB_FONTID] = {10, 10, 10, 12, 12, 12, 14, 14, 14, 16, 16, 16, 18, 18, 18,
                                       20, 20, 20, 24, 24, 24, 28, 28, 28, 32, 32, 26, 50, 63, 84,
                                       39, 50, 81, 60, 9,  6,  10, 14, 14, 11, 13, 10, 7};
const u8 kreFontIdTable[KRE_NB_FONTSIZE][KRE_NB_FONTSTYLE] = {
    {0, 1, 2, 2},     {3, 4, 5, 5},     {6, 7, 8, 8},     {9, 10, 11, 11},  {12, 13, 14, 14}, {15, 16, 17, 17},
    {18, 19, 20, 20}, {21, 22, 23, 23}, {24, 24, 24, 24}, {25, 25, 25, 25}, {26, 26, 26, 26}, {27, 27, 27, 27},
    {28, 28, 28, 28}, {29, 29, 29, 29}, {30, 30, 30, 30}, {31, 31, 31, 31}, {32, 32, 32, 32}, {33, 33, 33, 33},
    {34, 34, 34, 34}, {35, 35, 35, 35}, {36, 36, 36, 36}, {37, 38, 37, 37}, {39, 39, 39, 39}, {40, 40, 40, 40},
    {41, 41, 41, 41}, {42, 42, 42, 42},
};
const u8 kreFontHeight[KRE_NB_FONTSIZE] = {10, 12, 14, 16, 18, 20, 24, 28, 32, 32, 26, 50, 63,
                                           84, 39, 50, 81, 60, 9,  6,  10, 14, 11, 13, 10, 7};

// No bitmap font is linked into the image yet: the dial, play-time and digit sizes (the
// system fonts) find no glyph and measure 0, as a system font without a font does.
const kreFontIndex_t* const kreFontTable[KRE_NB_FONTSIZE][KRE_NB_FONTSTYLE] = {};

namespace {

bool is_vector_size(kreFontSize_t s) { return (s & 0xFF00) != 0; }

// The style bits the engine draws a size and style with.
int attribute_of(kreFontStyle_t style) {
  const kdxTextStyle_t ts{style, 0};
  return lk_GetFontAttribute(&ts);
}

int vector_width(int height, const void* text, int count, int encoding, int attr) {
  const int w = qt_GetTextWidth(gp_Qfont1, height, height, text, count, encoding, attr, 0);
  return w < 0 ? 0 : w;
}

bool zero_width(ucs c) {
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 0x81 || c == 0x82 || c == 0x202A || c == 0x202B;
}

const kreFontIndex_t* search(const kreFontIndex_t* font, ucs ch) {
  for (; font != nullptr && font->BitmapTable != nullptr; ++font)
    if (font->CodeFirst <= ch && font->CodeLast >= ch) return font;
  return nullptr;
}

// The bitmap search of both entries; *fallback tells a range of the size-16 font.
const kreFontIndex_t* find_range(kreFontSize_t size, kreFontStyle_t style, ucs ch, bool* fallback) {
  *fallback = false;
  if (size >= KRE_NB_FONTSIZE) return nullptr;
  if (style == 3) style = 2;
  if (style < KRE_NB_FONTSTYLE)
    if (const kreFontIndex_t* r = search(kreFontTable[size][style], ch)) return r;
  if (const kreFontIndex_t* r = search(kreFontTable[size][0], ch)) return r;
  if (size <= KRE_FONTSIZE_24) {
    if (const kreFontIndex_t* r = search(kreFontTable[KRE_FONTSIZE_16][0], ch)) {
      *fallback = true;
      return r;
    }
  }
  return nullptr;
}

u16 bitmap_advance(kreFontSize_t size, kreFontStyle_t style, ucs ch) {
  const u8* g = SearchFontTablebyCode(size, style, ch);
  if (g == nullptr) return 0;
  return (g[0] & 0x80) ? u16(g[0] & 0x7F) : g[0];
}

// Decodes a UTF-8 text of `length` bytes into UTF8String and shapes it: the glyphs. A text
// of more than 600 characters is measured over its first 600 (reported).
int decode_and_shape(const char* text, int length) {
  int n = 0;
  for (int i = 0; i < length && text[i] != 0;) {
    if (n == KRE_MEASURE_MAX) {
      din3_0GeneralDefense(DIN_NON_FATAL, KRE_ERR_MEASURE_CUT, 0, 0);
      break;
    }
    u16 c = 0;
    const int used = UTF8DecodeOneChar(text + i, &c);
    UTF8String[n++] = i + used > length ? u16(0x20) : c;
    i += used;
  }
  UTF8String[n] = 0;
  return ConvertToGlyphForm(UTF8String, n, 0);
}

int font_pixel_height(u16 id) { return (id & 0x0F00) != 0 ? (id & 0xFF) : aFontHeight[id]; }

}  // namespace

// ---- character and font queries ----------------------------------------------------------

u16 kreGetFontHeight(u16 fontsize) {
  if (is_vector_size(fontsize)) return fontsize & KRE_FONTSIZE_MASK;
  return fontsize < KRE_NB_FONTSIZE ? kreFontHeight[fontsize] : 0;
}

bool kreIsVectorFont(kreFontSize_t size, kreFontStyle_t style) {
  if (is_vector_size(size)) return true;
  return size < KRE_NB_FONTSIZE && style < KRE_NB_FONTSTYLE && !lk_VFIsSystemFont(kreFontIdTable[size][style]);
}

u16 kreGetFontWidthNew(kreFontSize_t size, kreFontStyle_t style, ucs ch) {
  if (zero_width(ch)) return 0;
  if (kreIsVectorFont(size, style)) return u16(vector_width(kreGetFontHeight(size), &ch, 1, QT_ENC_UCS2, attribute_of(style)));
  const kreFontIndex_t* r = GetFontIdx(size, style, ch);
  if (r != nullptr) {
    const u8* g = r->BitmapTable + r->OffsetTable[ch - r->CodeFirst];
    if (g[0] & 0x80) return u16(g[0] & 0x7F);
    if (g[0] != 0) return g[0];
  }
  // No glyph: a control character measures as the space, anything else as the
  // replacement glyph of the size's normal style.
  const ucs sub = ch < 0x20 || (ch >= 0x80 && ch <= 0xA0) ? ucs(0x20) : ucs(0x1EFF);
  return bitmap_advance(size, 0, sub);
}

u16 kreGetFontWidth(kreFontSize_t size, kreFontStyle_t style, const char* ch, u8* nbByte) {
  u16 c = 0;
  const int n = UTF8toUCS2_char(&c, ch);
  if (nbByte != nullptr) *nbByte = u8(n);
  if (n == 0) return 0;
  if (kreIsVectorFont(size, style)) {
    if (zero_width(c)) return 0;
    return u16(lkres_GetFontWidth(ch, n, c, kreGetFontHeight(size), attribute_of(style)));
  }
  return kreGetFontWidthNew(size, style, c == 0x81 ? ucs(0x00B7) : c);
}

const kreFontIndex_t* GetFontIdx(kreFontSize_t size, kreFontStyle_t style, ucs ch) {
  bool fallback = false;
  return find_range(size, style, ch, &fallback);
}

const kreFontIndex_t* GetFontIdxToDrawChar(kreFontSize_t size, kreFontStyle_t style, ucs ch) {
  bool fallback = false;
  const kreFontIndex_t* r = find_range(size, style, ch, &fallback);
  if (fallback) FontHeightChanged = true;
  return r;
}

const u8* SearchFontTablebyCode(kreFontSize_t size, kreFontStyle_t style, ucs ch) {
  const kreFontIndex_t* r = GetFontIdx(size, style, ch);
  return r == nullptr ? nullptr : r->BitmapTable + r->OffsetTable[ch - r->CodeFirst];
}

void GetFontInfo(u16 id, u16* p_FontSize, u16* p_FontStyle, u16* p_FontHeight) {
  if ((id & 0x0F00) != 0) {
    const u16 s = id >> 12;
    *p_FontSize = u16(KRE_FONTSIZE_VECTOR + (id & 0xFF));
    *p_FontStyle = s >= 1 && s <= 3 ? s : 0;
    *p_FontHeight = id & 0xFF;
    return;
  }
  if (id >= KRE_NB_FONTID) {
    din3_0GeneralDefense(DIN_FATAL, KRE_ERR_FONT_ID, 0, 0);
    return;
  }
  *p_FontSize = FontSizeTable[id];
  *p_FontStyle = FontStyleTable[id];
  *p_FontHeight = aFontHeight[id];
}

// ---- run and string widths -----------------------------------------------------------------

u16 kreGetTextWidthNew(kreFontSize_t size, kreFontStyle_t style, const u16* str, u16 startpos, u16 length) {
  if (str == nullptr) return 0;
  const int len = GetU16StrLength(str);
  const int end = length == 0 || length > len ? len : length;
  u32 w = 0;
  for (int i = startpos; i < end; ++i) w += kreGetFontWidthNew(size, style, str[i]);
  return u16(w);
}

u16 kreGetTextWidth(kreFontSize_t size, kreFontStyle_t style, const char* str, u16 startpos, u16 length) {
  if (str == nullptr || startpos > std::strlen(str)) return 0;
  const char* p = str + startpos;
  const int left = int(std::strlen(p));
  const int bytes = length == 0 || length > left ? left : length;
  if (bytes <= 0) return 0;
  if (kreIsVectorFont(size, style))
    return u16(vector_width(kreGetFontHeight(size), p, bytes, QT_ENC_UTF8, attribute_of(style)));
  u32 w = 0;
  for (int i = 0; i < bytes && p[i] != 0;) {
    u8 n = 0;
    w += kreGetFontWidth(size, style, p + i, &n);
    i += n == 0 ? 1 : n;
  }
  return u16(w);
}

u16 kreGetTextWidth_URDU(kreFontSize_t size, kreFontStyle_t style, const char* str, u16 startpos, u16 length) {
  if (str == nullptr || str[0] == 0 || startpos != 0) return 0;
  (void)length;
  int bytes = int(std::strlen(str));
  if (bytes > KRE_URDU_MAX_BYTES) {
    din3_0GeneralDefense(DIN_NON_FATAL, KRE_ERR_MEASURE_CUT, 0, 0);
    bytes = KRE_URDU_MAX_BYTES;
  }
  auto* block = static_cast<u16*>(RtkGetMemoryNoTrap(u32(4 * bytes + 1)));
  if (block == nullptr) return 0;
  // UTF8Decode stops at its own count; the rest is decoded in further steps.
  int n = 0;
  for (int i = 0; i < bytes && n < bytes;) {
    u16 c = 0;
    const int used = UTF8DecodeOneChar(str + i, &c);
    if (i + used > bytes) break;
    block[n++] = c;
    i += used;
  }
  const int glyphs = ConvertToGlyphForm(block, n, 0);
  u32 w = 0;
  for (int i = 0; i < glyphs; ++i) w += kreGetFontWidthNew(size, style, block[i]);
  RtkReleaseMemory(block);
  return u16(w);
}

u16 kreGetEnableNbCharNew(u16 width, kreFontSize_t size, kreFontStyle_t style, const u16* str) {
  if (str == nullptr) return 0;
  u32 w = 0;
  u16 n = 0;
  for (; str[n] != 0; ++n) {
    const u16 cw = kreGetFontWidthNew(size, style, str[n]);
    if (w + cw > width) break;
    w += cw;
  }
  return n;
}

u16 kreGetEnableNbChar(u16 width, kreFontSize_t size, kreFontStyle_t style, const char* str) {
  if (str == nullptr || str[0] == 0 || str[0] == '\n') return 1;
  u32 w = 0;
  int i = 0;
  while (str[i] != 0 && str[i] != '\n') {
    u8 n = 0;
    const u16 cw = kreGetFontWidth(size, style, str + i, &n);
    if (w + cw > width) break;
    w += cw;
    i += n == 0 ? 1 : n;
  }
  return u16(i);
}

u16 kreGetWordLengthNew(kreFontSize_t size, kreFontStyle_t style, const u16* str, u16* WordWidth) {
  u16 n = 0;
  u32 w = 0;
  if (str != nullptr && str[0] == ' ') {
    n = 1;
    w = kreGetFontWidthNew(size, style, ' ');
  } else if (str != nullptr) {
    for (; str[n] != 0 && str[n] != ' ' && str[n] != '\n' && str[n] != 0x81 && str[n] != 0x82; ++n) {
      w += kreGetFontWidthNew(size, style, str[n]);
      if (str[n] == '-') {
        ++n;
        break;
      }
    }
  }
  if (WordWidth != nullptr) *WordWidth = u16(w);
  return n;
}

// ---- font-identifier measurements ----------------------------------------------------------

u16 GetImageLengthNew(u16 code, u16 id) {
  if ((id & 0x0F00) != 0) return kreGetFontWidthNew(u16(KRE_FONTSIZE_VECTOR + (id & 0xFF)), 0, code);
  if (id >= KRE_NB_FONTID) return kreGetFontWidthNew(0, 0, code);
  return kreGetFontWidthNew(FontSizeTable[id], u8(FontStyleTable[id]), code);
}

u16 CountImagLength(const char* text, int length, u16 id) {
  if (text == nullptr || length <= 0) return 0;
  const int glyphs = decode_and_shape(text, length);
  if (!lk_VFIsSystemFont(id)) {
    if ((id & 0x0F00) == 0 && id >= KRE_NB_FONTID) {
      din3_0GeneralDefense(DIN_FATAL, KRE_ERR_FONT_ID, 0, 0);
      return 0;
    }
    return u16(vector_width(font_pixel_height(id), text, length, QT_ENC_UTF8, lk_GetFontAttributeID(id)));
  }
  u32 w = 0;
  for (int i = 0; i < glyphs; ++i) w += GetImageLengthNew(UTF8String[i], id);
  return u16(w);
}

u16 CountImagLengthWithArabicNumber(const char* text, int length, u8 id) {
  std::memset(UTF8String, 0, sizeof UTF8String);
  if (text == nullptr || length <= 0) return 0;
  const int glyphs = decode_and_shape(text, length);
  ChangeDigitToArabicNumberU16(UTF8String);
  u32 w = 0;
  for (int i = 0; i < glyphs; ++i) w += GetImageLengthNew(UTF8String[i], id);
  return u16(w);
}

u16 CountImagLength2WithArabicNumber(const char* text, int length, u8 id) {
  if (text == nullptr || length <= 0) return 0;
  const int glyphs = decode_and_shape(text, length);
  ChangeDigitToArabicNumberU16(UTF8String);
  u32 w = 0;
  for (int i = 0; i < glyphs; ++i) {
    const u32 g = GetImageLengthNew(UTF8String[i], id);
    if (w + g > 480) continue;
    w += g;
    if (w == 480) break;
  }
  return u16(w);
}

u16 lk_PackedString(char* s, u16 width, u16 id) {
  if (s == nullptr || s[0] == 0) return 0;
  const int total = int(std::strlen(s));
  if (CountImagLength(s, total, id) <= width) return u16(total);
  u32 w = 0;
  char* p = s;
  while (*p != 0) {
    u32 n = 0;
    char* next = FindNextUTF8(p, &n);
    w += CountImagLength(p, int(n), id);
    if (w >= width) {
      *p = 0;
      return u16(p - s);
    }
    p = next;
  }
  return u16(total);
}
