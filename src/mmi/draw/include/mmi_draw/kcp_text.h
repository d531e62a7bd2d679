// Line breaking of text objects: a shaped UCS-2 text broken into lines of at most a width in
// a font, by characters, by words, or as one line showing its start or its end.
//
// Users: the text objects of every widget. A text object holds at most 2,004 characters and
// 256 lines; a longer text is cut at those bounds (reported), never written past them.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_res.h"

struct kdxTextLineInfo_t {
  u16 offset;   // first character
  u16 length;   // characters
};
enum : u16 {
  KDX_TEXTWRAP_NONE = 0, KDX_TEXTWRAP_WRAP = 1, KDX_TEXTWRAP_WORDWRAP = 2,
  KDX_TEXTWRAP_ABBREV = 256, KDX_TEXTWRAP_SHIFT = 512, KDX_TEXTWRAP_TOGGLE = 1024, KDX_TEXTWRAP_SLIDING = 2048,
};
enum kdxTextWeight_t : u8 { KDX_TEXTWEIGHT_TOP = 0, KDX_TEXTWEIGHT_BOTTOM = 1 };
constexpr int KCP_MAX_LINES = 256;
constexpr int KCP_MAX_CHARS = 2004;
constexpr u32 KCP_ERR_TOO_MANY_LINES = 0x86080001;   // a text cut at 256 lines (non-fatal)

// Breaks str into at most 256 lines of at most w pixels by the style's wrap mode, weight
// and font; pLineOffset holds 256 entries. Returns the number of lines.
u16 kcp_Wrap(u16 w, const kdxTextStyle_t* style, const u16* str, kdxTextLineInfo_t* pLineOffset);
u16 kcp_libTextWrap(u16 w, u16 FontSize, u8 FontStyle, const u16* str, kdxTextLineInfo_t* pLineOffSet,
                    kdxTextWeight_t weight);
u16 kcp_libTextWordWrap(u16 w, u16 FontSize, u8 FontStyle, const u16* str, kdxTextLineInfo_t* pLineOffSet);
