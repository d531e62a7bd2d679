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

// ---- conversions between UCS-2, the GSM 7-bit default alphabet and UTF-8 ----------------------
// Every output is bounded by the size the caller gives; a text that does not fit is cut at
// a character boundary (an escape pair or a UTF-8 sequence is never split). Inputs from the
// SIM or the network are read no further than the length given.
//
// GSM septets here are one byte per septet (0 to 0x7F); an extension character takes two,
// the escape 0x1B and its extension code.

constexpr u16 UI_NO_GSM = 0xFFFF;
constexpr u8 UI_GSM_ESCAPE = 0x1B;

// The GSM code of a UCS-2 character: 0x00 to 0x7F in the default alphabet, 0x1B00 plus the
// extension code for a character of the extension table, UI_NO_GSM when it has none.
u16 UI_IsGsmChar(u16 ch);
// Writes the septets of one character into out (room for two): the count (1 or 2), 0 when
// the character has no GSM form (nothing written).
u16 uc0_129ConvertCharacterToGsm(u16 ch, u8* out);
// Converts `length` UCS-2 characters (stopping at a 0) into septets, at most out_size. A
// character without a GSM form becomes "?". Returns the septets written.
u16 UI_UnicodeToGsm_Revod(u8* out, const u16* in, u16 out_size, u16 length);
// Packs `length` UCS-2 characters (stopping at a 0) as 7-bit septets into out, after
// `fill_bits` (0 to 6) fill bits in the first octet, as user data after a header is packed.
// out holds (max_septets * 7 + fill_bits + 7) / 8 octets. Returns the septet count, or
// UI_NO_GSM when a character has no GSM form or the septets do not fit in max_septets
// (nothing useful is left in out then).
u16 UI_UnicodeToPackedGsm(u8* out, const u16* in, u16 max_septets, u16 length, u8 fill_bits);
// UCS-2 characters (stopping at a 0) into octets, at most max_octets: high byte first when
// byte_order is UI_UCS2_BIG_ENDIAN, else low byte first. Returns the octets written.
constexpr u8 UI_UCS2_BIG_ENDIAN = 16;
u16 UI_ConvertUnicodeToUCS2(u8* out, const u16* in, u16 max_octets, u16 length, u8 byte_order);
// A stored UCS-2 text field (high byte first, source_length octets, ended early by 0x0000 or
// the 0xFFFF filler) into characters, at most target_length, then a 0 when room is left.
// Returns the characters written.
u16 UI_ConvertUCS2ToUnicode(u16* target, const u8* source, u16 target_length, u16 source_length);

// UTF-8 text of `length` bytes (stopping at a 0) into UCS-2 with a terminating 0; out holds
// length + 1 characters. A broken sequence gives U+FFFD for each byte it spends. Returns the
// characters written (without the terminator).
int UTF8toUCS2(const char* text, int length, u16* out);
// The same for `size` bytes into at most `length` characters of out (the terminator is
// written only when room is left). Returns the characters written.
int UTF8toUCS2byLen(const char* text, int size, u16* out, int length);
// The number of UTF-8 characters in the first `length` bytes (stopping at a 0); a broken
// or cut sequence counts one character for each byte it spends, as UTF8toUCS2 reads it.
int GetNbUTF8Char(const char* text, int length);

// A SIM alpha identifier of in_length bytes to UTF-8 with a terminating 0, at most out_size
// bytes with the terminator. The codings: 0x80 big-endian UCS-2 (0xFFFF ends it); 0x81 a
// count, a base byte (base = byte << 7) and a byte per character; 0x82 a count, a 16-bit
// base (high byte first) and a byte per character (in both, bit 7 set: base + the low 7
// bits, clear: a GSM character); anything else GSM default-alphabet bytes (0xFF ends
// them). A count larger than the identifier is cut to it and traced. Returns the bytes
// written (without the terminator).
int UI_ConvertAlphaIDToUTF8(char* out, const u8* in, int out_size, int in_length);
