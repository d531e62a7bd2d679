// Font metrics: how wide a character, a run or a string is in a font, how high a font is,
// how many characters fit a width. Layout and drawing ask the same questions the same
// way, so that what is measured is what is drawn, to the pixel.
//
// A font is a named size (0..25) and a style, or a free vector size (0xFF00 | pixel
// height); widgets name fonts by identifier (0..42, or a vector identifier: bits 8..11 set,
// low byte the height, bits 12..15 the style). System fonts (the dial and digit sizes) are
// bitmap fonts; every other font is drawn by the vector engine.
//
// Users: every widget that lays text out, on every layout and keystroke. Only the
// user-interface task calls these; they keep no state but the shared measuring buffer.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_str.h"

typedef u16 kreFontSize_t;
typedef u8 kreFontStyle_t;

enum : u16 {
  KRE_FONTSIZE_10, KRE_FONTSIZE_12, KRE_FONTSIZE_14, KRE_FONTSIZE_16, KRE_FONTSIZE_18, KRE_FONTSIZE_20,
  KRE_FONTSIZE_24, KRE_FONTSIZE_28, KRE_FONTSIZE_32, KRE_FONTSIZE_HUGE, KRE_FONTSIZE_CLOCK,
  KRE_FONTSIZE_DIAL_SMALL, KRE_FONTSIZE_DIAL_MEDIUM, KRE_FONTSIZE_DIAL_LARGE, KRE_FONTSIZE_DIAL_XB_SMALL,
  KRE_FONTSIZE_DIAL_XB_MEDIUM, KRE_FONTSIZE_DIAL_XB_LARGE, KRE_FONTSIZE_DIMMING_CLOCK, KRE_FONTSIZE_PLAYTIME,
  KRE_FONTSIZE_DIGIT_SMALL, KRE_FONTSIZE_IND_TIME, KRE_FONTSIZE_LIST_INDEX, KRE_FONTSIZE_IDLECAL_WEEK,
  KRE_FONTSIZE_IDLECAL_DAY, KRE_FONTSIZE_VOICE_RECORD, KRE_FONTSIZE_SUB_LCD_MP3,
  KRE_NB_FONTSIZE
};
constexpr u16 KRE_FONTSIZE_VECTOR = 0xFF00;
constexpr u16 KRE_FONTSIZE_MASK = 0xFF;
constexpr u8 KRE_NB_FONTSTYLE = 4;
constexpr u16 KRE_NB_FONTID = 43;
constexpr u32 KRE_ERR_FONT_ID = 0x86090005;   // a font identifier that is none (fatal)
constexpr u32 KRE_ERR_MEASURE_CUT = 0x86090006;   // a text measured over its first 600 characters

enum : u32 {
  KRE_FONTMODE_NORMAL = 0, KRE_FONTMODE_UNDERLINE = 1, KRE_FONTMODE_STRIKETHROUGH = 2, KRE_FONTMODE_REVERSE = 16,
  KRE_FONTMODE_GREY = 32, KRE_FONTMODE_OR = 48, KRE_FONTMODE_OUTLINE = 256, KRE_FONTMODE_SHADOW = 512,
  KRE_FONTMODE_VARCOLOR = 1024, KER_FONTMODE_COLOR = 32768,
};

extern const u16 FontSizeTable[KRE_NB_FONTID];
extern const u16 FontStyleTable[KRE_NB_FONTID];
extern const u8 aFontHeight[KRE_NB_FONTID];
extern const u8 kreFontIdTable[KRE_NB_FONTSIZE][KRE_NB_FONTSTYLE];
extern const u8 kreFontHeight[KRE_NB_FONTSIZE];

// One code range of a bitmap font; a font is an array of ranges ended by a null bitmap.
struct kreFontIndex_t {
  u16 CodeFirst, CodeLast;
  const u8* BitmapTable;
  const u16* OffsetTable;
  u8 bpp;
  u8 bold;
};
extern const kreFontIndex_t* const kreFontTable[KRE_NB_FONTSIZE][KRE_NB_FONTSTYLE];

// The decode target of the shaped measurements (600 characters and a terminator); a text
// that decodes to more is measured over its first 600 characters.
constexpr int KRE_MEASURE_MAX = 600;
extern u16 UTF8String[KRE_MEASURE_MAX + 1];
extern bool FontHeightChanged;

// ---- character and font queries ----------------------------------------------------------
u16 kreGetFontHeight(u16 fontsize);
u16 kreGetFontWidthNew(kreFontSize_t fontsize, kreFontStyle_t fontstyle, ucs ch);
u16 kreGetFontWidth(kreFontSize_t fontsize, kreFontStyle_t fontstyle, const char* ch, u8* nbByte);
const kreFontIndex_t* GetFontIdx(kreFontSize_t fontsize, kreFontStyle_t fontstyle, ucs ch);
const kreFontIndex_t* GetFontIdxToDrawChar(kreFontSize_t fontsize, kreFontStyle_t fontstyle, ucs ch);
const u8* SearchFontTablebyCode(kreFontSize_t fontsize, kreFontStyle_t fontstyle, ucs ch);
// Splits a font identifier; one that is none is a fatal error.
void GetFontInfo(u16 FontId, u16* p_FontSize, u16* p_FontStyle, u16* p_FontHeight);
// True when the font is drawn by the vector engine.
bool kreIsVectorFont(kreFontSize_t fontsize, kreFontStyle_t fontstyle);

// ---- run and string widths -----------------------------------------------------------------
u16 kreGetTextWidthNew(kreFontSize_t fontsize, kreFontStyle_t fontstyle, const u16* str, u16 startpos, u16 length);
u16 kreGetTextWidth(kreFontSize_t fontsize, kreFontStyle_t fontstyle, const char* str, u16 startpos, u16 length);
// The width of a whole UTF-8 string after Arabic-script shaping; its block comes from the
// kernel's pools (4 x its bytes + 1), so the string is measured over at most as many bytes
// as the largest pool's block (63,000 bytes) allows.
constexpr int KRE_URDU_MAX_BYTES = (63000 - 1) / 4;
u16 kreGetTextWidth_URDU(kreFontSize_t fontsize, kreFontStyle_t fontstyle, const char* str, u16 startpos, u16 length);
u16 kreGetEnableNbCharNew(u16 width, kreFontSize_t fontsize, kreFontStyle_t fontstyle, const u16* str);
u16 kreGetEnableNbChar(u16 width, kreFontSize_t fontsize, kreFontStyle_t fontstyle, const char* str);
u16 kreGetWordLengthNew(kreFontSize_t fontsize, kreFontStyle_t fontstyle, const u16* str, u16* WordWidth);

// ---- font-identifier measurements ----------------------------------------------------------
u16 GetImageLengthNew(u16 code, u16 FontId);
u16 CountImagLength(const char* String, int Length, u16 FontId);
u16 CountImagLengthWithArabicNumber(const char* String, int Length, u8 FontId);
u16 CountImagLength2WithArabicNumber(const char* String, int Length, u8 FontId);
u16 lk_PackedString(char* pStr, u16 width, u16 FontId);
