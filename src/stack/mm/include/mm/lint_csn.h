// Bit access for air-interface messages described in CSN.1 (rest octets, RLC/MAC control
// messages, radio access capability): reading and writing fields of 1 to 32 bits, long
// fields, L/H values and spare padding.
//
// The library keeps no state: the caller owns the buffer and the bit position and carries
// the position from call to call. Bit 0 is the most significant bit of octet 0; fields
// travel most significant bit first. L/H bits compare against the padding octet 0x2B.
//
// Every decoder of a received message uses the readers with truncation, which never read
// outside the message (missing bits read as 0, missing L/H bits as L). The plain reader
// is for buffers the caller built itself.
#pragma once

#include "base/types.h"

constexpr u8 LINT_PADDING_OCTET = 0x2B;

// Reads count (1..32) bits at *position and advances it. No bounds check.
u32 lint03_01Get1to32Bits(const u8* message, u32* position, u8 count);
// As lint03_01Get1to32Bits for the bits below bitsInMessage; bits at or beyond it read
// as 0 (the bits that exist are shifted left by the number missing). Advances by count.
u32 lint03_09Get1to32BitsWithTruncation(const u8* message, u32* position, u8 count, u32 bitsInMessage);
// 1 for H, 0 for L; advances by one. No bounds check.
u8 lint03_02InterperateLHvalue(const u8* message, u32* position);
// As lint03_02InterperateLHvalue inside the message; L at or beyond its end.
u8 lint03_08GetLHValueWithTruncation(const u8* message, u32* position, u32 bitsInMessage);
// Writes the low count bits of value at position; the new position, or -1 (nothing
// written) when the field would pass the end of a buffer of size octets.
s32 lint03_04Put1to32Bits(u8* buffer, u32 position, u32 value, u8 count, u16 size);
// The same without the check; returns position + count.
u32 lint03_06Put1to32BitsWithoutCheck(u8* buffer, u32 position, u32 value, u8 count);
// Copies the first length bits of source to the buffer from position on; the new position
// or -1 (nothing written) when they do not fit in size octets.
s32 lint03_07PutMoreThan32Bits(u8* buffer, u32 position, const u8* source, u32 length, u16 size);
// A 0 bit at position, then spare padding up to the end of the buffer (the bits after it
// in the same octet are OR-ed with the pattern: encoders write into zeroed buffers).
void lint03_05PadRemainingBits(u32 position, u8* buffer, u16 size);
