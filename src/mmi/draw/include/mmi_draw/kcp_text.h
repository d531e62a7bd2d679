// Line breaking of text objects: a shaped UCS-2 text broken into lines of at most a width in
// a font, by characters, by words, or as one line showing its start or its end.
//
// Users: the text objects of every widget. A text object holds at most 2,004 characters and
// 256 lines; a longer text is cut at those bounds (reported), never written past them.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_prim.h"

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
constexpr u32 KCP_ERR_TOO_MANY_CHARS = 0x86080002;   // a text cut at 2,004 characters (non-fatal)

// ---- text objects ---------------------------------------------------------------------------
// A text laid out for a box: the UTF-8 text and its lines in bytes, the shaped UCS-2 text
// and its lines in characters, and the page and overflow state. Every pointer is a kernel
// block the object owns (textinfo.data included once the owner has stored it).
struct kdxTextInfo_t {
  u16 nb_lines;
  kdxTextLineInfo_t* lines;   // byte offsets into data
  char* data;                 // the UTF-8 display text
};
enum T_SlidingState : u8 { SLIDING_NONE, SLIDING_READY, SLIDING_START, SLIDING_IN, SLIDING_OUT };
struct kdxTextScrollInfo_t {
  u8 FlagScroll;         // more lines than a page
  u8 FlagShift;          // an overflow treatment runs: shift, toggle or slide
  u16 dsp_line;          // first line shown
  u16 cur_line;
  u16 lines_per_page;
  u8 screenID;           // the off-screen buffer of a sliding text
  u8 v_SlidingState;     // T_SlidingState
  s16 v_TextW, v_PosW, v_SlidingX, v_SlidingW, v_TargetX;   // pixels
  u32 v_CurrentTick;     // kernel tick of the last sliding step
};
struct kdxUnicodeInfo_t {
  u16 nb_lines;
  kdxTextLineInfo_t* lines;   // character offsets into data
  u16* data;                  // the shaped text, terminated
  u16 len;
  u8 IsStringRTL;
};
struct kdxText_t {
  kdxTextInfo_t textinfo;
  kdxTextScrollInfo_t scrollinfo;
  kdxUnicodeInfo_t unicodeinfo;
};
constexpr s16 KCP_SLIDING_STEP = 12;     // pixels a sliding text moves a tick
constexpr int KCP_SLIDING_MAX_WIDTH = 1200;

// (Re)builds the object from the UTF-8 text in textinfo.data for a box of pos.w x pos.h:
// the overflow treatment applied (0, 256, 512, 1024 or 2048). A sliding text too wide to
// render becomes a marquee, and the style says so (wrap 513).
u16 kcp_MakeTextObj(Position_t pos, kdxTextStyle_t* TextStyle, kdxText_t* Text);
// Releases every block of the object, its text included, and zeroes it.
void kcp_ReleaseTextObj(kdxText_t* Text);
// One step of the overflow treatment: a marquee turns by one character, a toggled text shows
// its next line, a sliding text moves 12 pixels when the kernel's tick has moved on.
void ChangeTextShift(u16 wrap, kdxText_t* Text);

// Breaks str into at most 256 lines of at most w pixels by the style's wrap mode, weight
// and font; pLineOffset holds 256 entries. Returns the number of lines.
u16 kcp_Wrap(u16 w, const kdxTextStyle_t* style, const u16* str, kdxTextLineInfo_t* pLineOffset);
u16 kcp_libTextWrap(u16 w, u16 FontSize, u8 FontStyle, const u16* str, kdxTextLineInfo_t* pLineOffSet,
                    kdxTextWeight_t weight);
u16 kcp_libTextWordWrap(u16 w, u16 FontSize, u8 FontStyle, const u16* str, kdxTextLineInfo_t* pLineOffSet);
