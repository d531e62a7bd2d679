// Text drawing: one line of UTF-8 or UCS-2 text in a box with a style, by the bitmap glyph
// drawer or the vector engine under the same rule the metrics use, with alignment, digit
// shapes, clipping, opacity, outline, shadow, underline and strike-through.
//
// Users: every text of the user interface ends here. Only the user-interface task draws.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_prim.h"

struct kdxArea_t {
  s16 x, y, w, h;
};

enum : u16 {
  KDX_ALIGN_LEFT = 0, KDX_ALIGN_RIGHT = 1, KDX_ALIGN_CENTER = 2, KDX_ALIGN_CURSOR_LEFTALIGN = 16,
  KDX_ALIGN_CURSOR_RIGHTALIGN = 32, KDX_ALIGN_FULLRIGHT = 128, KDX_ALIGN_TOP = 256, KDX_ALIGN_MIDDLE = 512,
  KDX_ALIGN_BOTTOM = 1024,
};
constexpr int KDX_WORK_MAX = 2004;   // characters (or bytes) of one run a call draws

// One-shot parameters a caller sets just before a call (and gv_Opacity of the
// primitives, reset to 100 by every call).
extern Position_t* gp_ClippingPos;   // null: clip to the box; reset by every call
extern u16 gv_OutlineColor;          // 0xF81F automatic
extern u16 gv_LcdTextColor;          // colour of KER_FONTMODE_COLOR texts
extern bool gv_CheckAbbrNum;         // keep ASCII digits

// The drawing target codes (`Target` below) and the screen buffers they name: the main
// screen (buffer 0), the text layer (3), the camera's on-screen display (7) and the idle
// layer (6). Other codes draw no text. `v_LcdID` is a screen buffer number.
enum : u8 { KDX_TARGET_MAIN = 0, KDX_TARGET_TEXT_LAYER = 2, KDX_TARGET_OSD = 3, KDX_TARGET_IDLE = 5 };

// Draws characters startpos..startpos + length - 1 (length 0: to the end) of the UTF-8 or
// UCS-2 text into the box on the target's screen buffer; the drawn width after the bitmap
// drawer, 0 after the vector engine.
s16 kdx_DisplayStringUnicode(const kdxArea_t* area, const kdxTextStyle_t* style, const char* utf8Str,
                             const u16* u16Str, u16 startpos, u16 length, u8 Target, u32 v_FontColor, u8 v_LcdID,
                             bool isUTF8);
s16 kdx_DisplayString(const kdxArea_t* area, const kdxTextStyle_t* style, const char* str, u16 startpos, u16 length,
                      u8 Target, u16 v_FontColor, u8 v_LcdID);
s16 kdx_DisplayStringNew(const kdxArea_t* area, const kdxTextStyle_t* style, const u16* str, u16 startpos,
                         u16 length, u8 Target, u16 v_FontColor, u8 v_LcdID);
// One line with vertical alignment in the box (nothing when the box is lower than the font).
void kdxDisplayStr(const kdxArea_t* area, const kdxTextStyle_t* style, const char* str, u16 startpos, u16 length,
                   u8 Target, u16 FontColor, u8 v_LcdID);
void kdxDisplayStrNew(const kdxArea_t* area, const kdxTextStyle_t* style, const u16* str, u16 startpos, u16 length,
                      u8 Target, u16 FontColor, u8 v_LcdID);
// Draws the visible page of a text object, line by line in display order, placed in the
// box by the vertical alignment: the lines drawn. A sliding text is drawn from its
// pre-rendered buffer by the text widget, not here (nothing is drawn for it).
struct kdxText_t;
u16 kdxDisplayText(const kdxArea_t* area, const kdxTextStyle_t* style, kdxText_t* text, u16 startpos, u16 length,
                   u8 Target, u16 v_FontColor, u8 v_LcdID);
// One call: the text laid out for the box, drawn on target 0 in f_color and released;
// digits turned for display when the flag is 1. Afterwards f_color is black again and the
// outline automatic, also for a null or empty text.
extern u16 f_color;
void lk_DisplayTextCheckChangeArabicNumber(Position_t* TextPos, kdxTextStyle_t* TextStyle, const char* p_Text,
                                           u8 v_LcdID, u8 FlagChangeArabicNumber);
void lk_DisplayText(Position_t* TextPos, kdxTextStyle_t* TextStyle, const char* p_Text, u8 v_LcdID);

// The text drawing's and measuring's data at their power-on values (the drawing's
// initialiser runs it).
void lk_InitTextData();
// The engine's colour word of an RGB565 colour at the current opacity.
u32 kdx_ColourWord(u16 colour, int opacity);
