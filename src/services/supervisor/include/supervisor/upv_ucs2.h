// UCS-2 record strings: the three UCS-2 codings of the SIM's text fields and the one form
// (coding 0x80) the supervisors hand to the applications.
//
// Record codings: 0x80 then big-endian UCS-2 characters, unused positions 0xFFFF; 0x81
// then the character count, a base byte (base = byte << 7) and one byte per character;
// 0x82 then the count, a 16-bit base (high byte first) and one byte per character. In
// 0x81 and 0x82 a byte with bit 7 set is base + (byte & 0x7F), a byte with bit 7 clear a
// GSM default-alphabet character.
//
// Application form: {0x80, character count, the characters} for coding 0x80; for 0x81 and
// 0x82 the record string itself with its count limited to what the buffer holds.
// Type-80-with-length form: {character count, the characters}.
//
// The inputs come from the SIM or the network: every count is bounded by the sizes given.
#pragma once

#include "base/types.h"

constexpr u8 UPV_UCS2_80 = 0x80;
constexpr u8 UPV_UCS2_81 = 0x81;
constexpr u8 UPV_UCS2_82 = 0x82;

// The two UCS-2 bytes (high first) of a GSM default-alphabet character.
void upv5_10GsmRecChrToUcs2RecChr(u8 gsm, u8* out);
// The same for a platform character (above 0x7F: the platform's own table, else U+00xx).
void upv5_14GsmAppiChrToUcs2RecChr(u8 c, u8* out);
// Fill out_size bytes with 0xFF, write 0x80 and convert each character while room remains.
void upv5_0Type81ToType80(u8* out, const u8* rec, u16 out_size);
void upv5_1Type82ToType80(u8* out, const u8* rec, u16 out_size);
// Any coding to 0x80 (in_size bytes of input); the character count.
u16 upv5_2AllUcs2RecStrToUcs2RecStrType80(u8* out, const u8* rec, u16 out_size, u16 in_size);
// Characters of a record string of `size` bytes.
u16 upv5_5GetLengthUcs2RecStrInChar(const u8* rec, u16 size);
// Record string (rec_len bytes, coding given) to the application form of appi_max bytes.
void upv5_3Ucs2RecStrToUcs2AppiStr(u8* appi, const u8* rec, u16 rec_len, u16 appi_max, u8 coding);
// Application form to record contents without the coding byte, out_len bytes (0xFF padded);
// returns the bytes of contents written before the padding.
u16 upv5_4AppiToUcs2WithoutTypeByte(u8* out, const u8* appi, u16 out_len, u16 appi_max);
// Application form to the type-80-with-length form.
void upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(u8* out, const u8* appi, u16 out_len, u16 appi_max);
