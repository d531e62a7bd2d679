// The string conversion library: text between UCS-2, UTF-8, ISO 8859-1, the GSM default
// alphabet in its 8-bit form ("Gsmat80") and ASCII, with quoted-printable (RFC 2045) and
// the backslash escaping of Versit objects (vCard, vCalendar).
//
// Users: the directory supervisor (names of the SIM lists), the exchange of vCard and
// vCalendar objects, AT commands and network text. Load: one short text at a time.
//
// Every string conversion is the same loop (strC0_CnvGenericString): decode one input
// character to UCS-2 in its transfer encoding, change it to the target character set,
// encode it in the output's transfer encoding. The library runs in the calling task, keeps
// no state and allocates only where a function says so (strC4, strC5).
//
// Byte order: a UCS-2 character is two bytes, high first. A "UCS-2 with length" string is
// a 16-bit character count (high byte first) followed by that many characters.
#pragma once

#include "base/types.h"

// ---- result codes, in order of severity ----------------------------------------------------
enum : u8 {
  STR_OK = 0,                       // exact
  STR_APPROXIMATED = 1,             // some characters approximated
  STR_NOT_CONVERTIBLE = 2,          // some characters not convertible (written as "?")
  STR_NONE_CONVERTIBLE = 3,         // no character convertible
  STR_OUTPUT_FULL = 4,              // output full: what fitted was written
  STR_INVALID_INPUT_ENCODING = 6,   // the input is not well formed in its encoding
  STR_UNKNOWN_INPUT_ENCODING = 7,   // encoding code refused on input
  STR_UNKNOWN_OUTPUT_ENCODING = 8,  // encoding code refused on output
  STR_INVALID_CHAR = 9,             // a character code outside its set
  STR_UNKNOWN_INPUT_CHARSET = 10,
  STR_UNKNOWN_OUTPUT_CHARSET = 11,
  STR_INVALID_ARGUMENT = 14,        // null argument, no room at all, or no memory
};
// The name of a result code for the trace ("?" for a value that is none).
const char* str_ResultName(u8 result);

// ---- character sets and transfer encodings -----------------------------------------------
enum : u8 {
  STR_CHARSET_UCS2 = 4,     // two bytes a character
  STR_CHARSET_UTF8 = 7,     // Unicode moved as UTF-8: UCS-2 with the UTF-8 bit forced on
  STR_CHARSET_ISO88591 = 8, // one byte a character
};
enum : u8 {
  STR_ENC_NONE = 0,
  STR_ENC_UTF8 = 2,
  STR_ENC_QUOPRINT = 4,
  STR_ENC_VERSIT = 16,
  // 6, 18, 20 and 22 combine them: on output UTF-8 first, then quoted-printable, then the
  // escaping; on input the reverse. Any other value is refused.
};

// ---- the three steps of a conversion -------------------------------------------------------
// Decoder: reads one character at in (left bytes remain), writes it as UCS-2 to ucs2[2],
// the bytes it took to *consumed and 2 to *produced when a character came out (0 when only
// input was consumed: a soft line break). Returns a result code.
using t_str_DecodeChar = u8 (*)(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
// Change: one UCS-2 character (in[2]) to the target set (out[2], one-byte sets in out[1]).
using t_str_ChangeChar = u8 (*)(const u8* in, u8* out);
// Encoder: writes one character at out (at most STR_MAX_ENCODED_CHAR bytes), keeping the
// quoted-printable line position; returns the number of bytes written.
using t_str_EncodeChar = u32 (*)(const u8* ucs2, u32* line_pos, u8* out);
constexpr u32 STR_MAX_ENCODED_CHAR = 16;

struct t_str_UsedFunctions {
  t_str_DecodeChar DecodeChar;
  t_str_ChangeChar ChangeChar;
  t_str_EncodeChar EncodeChar;
};

// ---- framework ---------------------------------------------------------------------------
u32 str06_ExtractLenFromUcs2WithLen(const u8* string);  // bytes of characters, 0 for null
void str07_AddLenToUcs2WithLen(u8* string, u32 bytes);  // count = bytes / 2

// The generic loop: writes *pp_OutputStringLength (bytes) and returns the result code.
u8 strC0_CnvGenericString(const u8* pp_InputString, u32 vp_InputStringLength, u8* pp_OutputString,
                          u32* pp_OutputStringLength, u32 vp_OutputMaxLength, const t_str_UsedFunctions* pp_UsedFct);
// One character; see the loop. *pp_OutputLength bytes at pp_OutputChar (room for
// STR_MAX_ENCODED_CHAR), *pp_InputEncodedCharLen bytes consumed.
u8 strA0_CnvGenericChar(const u8* pp_InputChar, u32 vp_NbLeftByte, u8* pp_OutputChar, u32* pp_OutputLength,
                        u32* pp_InputEncodedCharLen, u32* pp_OutStrPosition, const t_str_UsedFunctions* pp_UsedFct);

// ---- string conversions --------------------------------------------------------------------
u8 strC2_CnvFromGsmExtToAscii(const u8* in, u32 len, u8* out, u32* outLen, u32 outMax);
u8 strC3_CnvFromGsmToAscii(const u8* in, u32 len, u8* out, u32* outLen, u32 outMax);
// Zero-terminated Gsmat80 to a UCS-2 with length string allocated here (2 × length + 2
// bytes) and returned through *out; the caller releases it (RtkReleaseMemory).
u8 strC4_CnvFromGsmat80ToUcs2WithLen(const u8* in, u8** out);
// UCS-2 with length to a zero-terminated Gsmat80 text allocated here (count + 1 bytes).
u8 strC5_CnvFromUcs2WithLenToGsmat80(const u8* in, u8** out);
// Any set and encoding to a UCS-2 with length string in out[outMax] (outMax at least 2).
u8 strC6_CnvToUcs2WithLen(const u8* in, u32 len, u8 charset, u8 encoding, u32 outMax, u8* out);
// A UCS-2 with length string to any set and encoding: *outLen bytes in out[outMax].
u8 strC7_CnvFromUcs2WithLen(const u8* in, u8 charset, u8 encoding, u32 outMax, u8* out, u32* outLen);
u8 strC8_CnvFromUcs2EncUtf8ToUcs2WithLen(const u8* in, u32 len, u8* out, u32 outMax);
u8 strC9_CnvFromUcs2WithLenToUcs2EncUtf8(const u8* in, u8* out, u32* outLen, u32 outMax);

// The cheapest set and encoding to send a UCS-2 with length string: 1 for null arguments.
u8 str57_SearchOptimumCharsetEncoding(const u8* pp_InputString, u8* pp_OptimumCharset, u8* pp_OptimumEncoding);
// True when a character (native 16-bit words) lies in a script the display enlarges.
bool str08_Ucs2StringNeedZoom(const u16* string, u32 bytes);
// Between a UCS-2 with length string and native words whose first word is the count;
// 0, or 14 for null arguments or an empty string.
u8 strD2_CnvUcs2CharToUCS2Word(const u8* in, u16* words);
u8 strD3_CnvUCS2WordToUcs2Char(const u16* words, u8* out);

namespace str {
// Compares after lower-casing, up to and including a's terminating zero: 0 equal, 1 when
// a's first differing character is greater, 0xFF when smaller. (In a namespace: the C
// library has a function of the same name.)
u8 strcasecmp(const char* a, const char* b);
}  // namespace str

// ---- decoders and encoders -----------------------------------------------------------------
u8 str10_DecCharFromNone1(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str11_DecCharFromNone2(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str13_DecCharFromUtf8(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str14_DecCharFromQuoPrint(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str16_DecCharFromVersit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str17_DecCharFromUtf8QuoPrint(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str18_DecCharFromUtf8Versit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str19_DecCharFromQuoPrintVersit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);
u8 str1A_DecCharFromUtf8QuoPrintVersit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced);

u32 str30_EncCharToNone1(const u8* ucs2, u32* line_pos, u8* out);
u32 str31_EncCharToNone2(const u8* ucs2, u32* line_pos, u8* out);
u32 str33_EncCharToUtf8(const u8* ucs2, u32* line_pos, u8* out);
u32 str34_EncCharToQuoPrint(const u8* ucs2, u32* line_pos, u8* out);
u32 str36_EncCharToVersit(const u8* ucs2, u32* line_pos, u8* out);
u32 str37_EncCharToUtf8QuoPrint(const u8* ucs2, u32* line_pos, u8* out);
u32 str38_EncCharToUtf8Versit(const u8* ucs2, u32* line_pos, u8* out);
u32 str39_EncCharToQuoPrintVersit(const u8* ucs2, u32* line_pos, u8* out);
u32 str3A_EncCharToUtf8QuoPrintVersit(const u8* ucs2, u32* line_pos, u8* out);

u32 str80_CvtCharLenToUtf8(u16 ucs2);
u32 str81_CvtCharLenToQuoPrint(u8 byte);
// Measures one quoted-printable byte at input: *length gets its input bytes (1, 3, or 2/3
// for a soft break), *count is raised by the bytes it yields (0 or 1).
void str62_EncCharLenFromQuoPrint(const u8* input, u32 left, u32* length, u32* count);
// Input bytes of the one UTF-8 character written in quoted-printable at input.
u32 str63_EncCharLenFromUtf8QuoPrint(const u8* input, u32 left);

// ---- character set changes -----------------------------------------------------------------
struct t_str_ElementaryTable {
  const u8* p_Table;          // rows of two columns
  u16 v_NumberOfElements;
  u8 v_FirstFormat;           // bytes of the first column
  u8 v_SecondFormat;          // bytes of the second column
};
struct t_str_ConvertTable {
  const t_str_ElementaryTable* p_Table;
  u8 v_ReadAccess;            // 1: key in the first column; 2: key in the second
  u8 v_ConversionStatus;      // result when found: 0 exact, 1 approximate
};

u8 strA1_0SearchChar(const u8* in, u8* out, u8 keySize, u8 valueSize, const t_str_ElementaryTable* table,
                     u8 readAccess);
u8 strA1_1CharConversion(const u8* in, u8* out, const t_str_ConvertTable* tables, u32 count);
u8 strA2_CnvCharUcs2ToUcs2(const u8* in, u8* out);
u8 strA3_CnvCharUcs2ToIso88591(const u8* in, u8* out);
u8 strA4_CnvCharUcs2ToGsmat80(const u8* in, u8* out);
u8 strA5_CnvCharGsmat80ToUcs2(const u8* in, u8* out);
u8 strA7_CnvCharGsmExtToAscii(const u8* in, u8* out);
u8 strA8_CnvCharGsmToAscii(const u8* in, u8* out);
u8 strA9_CnvCharIso88591ToUcs2(const u8* in, u8* out);

// ---- the library's platform dependencies ------------------------------------------------
// Called with the result and a location (function number in bits 16..23) at every error;
// it does nothing in this build.
void stp1_00SysError(u8 result, u32 location);
void* stp1_01StrGetMemory(u32 size);  // kernel memory (RtkGetMemory)
