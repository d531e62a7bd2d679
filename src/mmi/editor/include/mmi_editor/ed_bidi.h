// The editor's bidirectional services: the base direction of a text and its display order
// by the Unicode bidirectional algorithm (one paragraph, no explicit embeddings: the
// embedding controls are kept in place and take no room), with mirrored brackets.
#pragma once

#include "base/types.h"

constexpr int BIDI_LTR = 0, BIDI_RTL = 1, BIDI_AUTO = 2;

// 0 when the first strongly typed character is left to right, 1 when right to left or
// Arabic, 2 when the first count characters hold none. The flag is not used.
int GetBidiBaseLevel(const u16* text, int count, int flag);
// The same for a UTF-8 paragraph of `length` bytes (stopping at a 0); 1 means right to left.
int GetBidiBaseLevelUTF8(const char* text, int length, int flag);
// Runs the algorithm over the first count characters (at most 2,004) with the base
// direction (0, 1, or 2 from the text: left to right when it has no strong character).
// Mode 0 writes the characters in display order, mode 1 for each display position the
// one-based logical index shown there. Returns the base level.
int getBidiString(const u16* in, u16* out, int count, int base, int mode);

// The bidirectional class of one character, by the editor's numbering.
enum : u8 {
  BIDI_CT_ON = 0, BIDI_CT_L = 1, BIDI_CT_R = 2, BIDI_CT_AN = 3, BIDI_CT_EN = 4, BIDI_CT_AL = 5, BIDI_CT_NSM = 6,
  BIDI_CT_CS = 7, BIDI_CT_ES = 8, BIDI_CT_ET = 9, BIDI_CT_WS = 10, BIDI_CT_B = 11,
};
u8 GetBidiCharType(u16 c);
