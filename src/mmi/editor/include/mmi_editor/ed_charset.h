// The editor's character services that the drawing and the applications call: the GSM
// tables of the one-byte GSM form and the UTF-8 steps over one character or a run.
//
// One-byte GSM form: a byte per character of the GSM 7-bit default alphabet, "@" (code 0)
// held as 0x80 so that 0 can end a text, and an extension character (after the escape
// 0x1B) held as 0x80 plus its extension code.
#pragma once

#include "base/types.h"

// GSM code to Unicode; the escape 0x1B reads as a space.
extern const u16 ui_GsmToUnicodeTab[128];
// Extension code to Unicode, 0 where the extension table has nothing (0x0A: line feed).
extern const u16 ui_EXT_GsmToUnicodeTab[128];
// Latin-1 character to its one-byte GSM form; 0x8A for a character without one. Control
// characters other than line feed and carriage return map to a space.
constexpr u8 UI_GSM_NONE = 0x8A;
extern const u8 ui_UnicodeToGsmTab[256];

// Decodes the first UTF-8 character of `text` into *out: its byte length (1 to 3), 0 for a
// null text. A byte that cannot start a character up to U+FFFF counts one byte and gives
// U+FFFD.
int UTF8toUCS2_char(u16* out, const char* text);
// The byte length of the first character through *p_Length and the position after it; a
// null or empty text gives 0 and the same position.
char* FindNextUTF8(char* p_String, u32* p_Length);
// Encodes up to v_Count characters (stopping at 0) into p_Out (null: only counts) and
// returns the bytes; no terminator is written.
int UCS2toUTF8(const u16* p_Ucs2, int v_Count, char* p_Out);
