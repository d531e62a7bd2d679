// Small text functions of the widgets and applications: 16-bit strings, ASCII, byte-pair
// UCS-2, UTF-8 and the one-byte GSM form (see mmi_editor/ed_charset.h), the GSM 7-bit
// tests, and the abbreviation of a text that does not fit its box, marked with "...".
//
// Everything runs in the calling task. Texts from messages, contacts and mail reach these
// functions, so every fixed buffer is bounded here: a text longer than a buffer is cut at a
// character boundary and reported as a non-fatal error (LK_STR_ERR_*), never overflowed.
#pragma once

#include "base/types.h"

typedef u16 ucs;

// Non-fatal reports of a text cut at a bound (din3_0GeneralDefense, kind 2).
constexpr u32 LK_STR_ERR_GSM_TO_UTF8 = 0x86010001;   // lk_GsmToUTF8: more than 600 bytes
constexpr u32 LK_STR_ERR_LCD_TO_GSM = 0x86010002;    // LcdToGsm: more than 1,800 bytes
constexpr u32 LK_STR_ERR_UCS2_UTF8 = 0x86010003;     // ConvUCS2UTF8: more than 1,200 bytes out
constexpr u32 LK_STR_ERR_UTF8_ENCODE = 0x86010004;   // UTF8Encode: no memory for its buffer

constexpr int LK_GSM_TO_UTF8_MAX = 600;      // input bytes of lk_GsmToUTF8
constexpr int LK_LCD_TO_GSM_MAX = 1800;      // input bytes of LcdToGsm
constexpr int LK_UCS2_UTF8_MAX = 1200;       // output bytes of ConvUCS2UTF8
constexpr int LK_UTF8_DECODE_MAX = 1001;     // characters of UTF8Decode

// The conversion buffer free again (the drawing's initialiser runs it).
void lk_InitStringData();

// ---- 16-bit strings ------------------------------------------------------------------------
int ustrlen(const ucs* a);
int GetU16StrLength(const u16* s);
int strlen16(const char* s);                   // bytes of a byte-pair text (ends at 00 00 or FF FF)
ucs* ustrcpy(ucs* dst, const ucs* src);
ucs* ustrcat(ucs* a, const ucs* b);
ucs* ustrncpy(ucs* dst, const ucs* src, int n);   // dst holds n + 1 characters
int ustrncmp(const ucs* s1, const ucs* s2, int n);
const char* GetString(u16 v_SG, u16 v_Index);

// ---- ASCII and byte-pair UCS-2 -------------------------------------------------------------
void ConvAsc2Ucs(const char* in, char* out, u16 v_MaxLength);
void ConvUcs2Asc(const char* in, char* out, u16 v_MaxLength);
void ConvUcs2AscQP2(const u16* in, char* out, u16 v_MaxLength);

// ---- UTF-8 ------------------------------------------------------------------------------------
// One character: bytes used. A byte that is neither ASCII nor a two- or three-byte lead
// gives a space and uses one byte; continuation bytes count by their low six bits.
int UTF8DecodeOneChar(const char* in, u16* out);
// At most v_Length bytes and 1,001 characters, then a terminator: the characters decoded.
// Never reads past a terminator inside a character.
int UTF8Decode(const char* in, u16* out, int v_Length);
// In place: one Latin-1 byte (v_Length 1) or big-endian byte pairs to UTF-8 with a
// terminator; the buffer must hold the result.
void UTF8Encode(char* buf, int v_Length);
// In place: big-endian byte pairs to UTF-8 with a terminator; the output is cut at a
// character boundary at 1,200 bytes (reported). Returns the bytes written.
int ConvUCS2UTF8(char* buf, int v_Length);

// ---- GSM --------------------------------------------------------------------------------------
// The working buffer of the two GSM conversions; its contents mean nothing between calls.
extern char gv_UTF8String[1801];
// In place: Latin-1 to the one-byte GSM form, terminated; at most 1,800 bytes (cut and
// reported beyond).
void LcdToGsm(char* text, int v_Length);
// In place: the one-byte GSM form to UTF-8, terminated; at most 600 input bytes (cut and
// reported beyond). The buffer must hold the UTF-8 result.
void lk_GsmToUTF8(char* text, int v_Length);
// The text can be sent in the default alphabet without extension characters.
bool ChkAllASCII(const u16* text);
// As ChkAllASCII, and no character in U+00A1..U+00BF.
bool ChkSymUnicode(const u16* text);

// ---- abbreviation -------------------------------------------------------------------------------
// Shortens the UTF-8 text in place so that it takes at most `Byte` bytes, "..." included.
void StringAbbreviationByByte(char* text, u16 FontId, u16 Byte, u16 h);
// Shortens the UTF-8 text in place to v_Height / line height lines of v_Width pixels in
// the font, ending with "...". The buffer must hold the text (up to 2,004 characters).
void StringAbbreviation(char* text, u16 v_FontId, u16 v_Width, u16 v_Height);
// v_LabelAbbr when the text v_Label, with room for the number v_Nb and a separator before
// it, does not fit one line of v_Width pixels; else v_Label; 0 without texts or a line.
u16 CheckTextAbbreviation(u16 v_Height, u16 v_Width, u16 v_FontId, u16 v_Nb, u16 v_Label, u16 v_LabelAbbr);
