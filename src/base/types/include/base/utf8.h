// The one check of a UTF-8 sequence that every decoder of the image shares.
//
// Users: the file layer's name conversion (storage/utf.h) and the string conversion
// library (strings/str.h). A decoder that takes continuation bytes on trust turns the
// overlong C0 AF into "/" and C0 80 into NUL, and lets an encoded surrogate through; both
// decoders ask this routine first, so they can never disagree on what is well formed.
#pragma once

#include "base/types.h"

namespace base {

// Length of the well-formed character at p (1 to 4), or 0 when the bytes there are not
// one: a stray continuation byte, a truncated sequence, an overlong form, an encoded
// surrogate (U+D800..U+DFFF) or a value above U+10FFFF (RFC 3629).
constexpr u32 utf8_sequence(const u8* p, u32 remaining) {
  if (remaining == 0) return 0;
  const u8 lead = p[0];
  // Sequence length by the high nibble of the lead byte: 0 for a continuation byte,
  // which cannot start a sequence.
  constexpr u8 length_by_nibble[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 3, 4};
  const u32 len = length_by_nibble[lead >> 4];
  if (len == 0 || len > remaining) return 0;
  auto cont = [](u8 b) { return (b & 0xC0) == 0x80; };
  switch (len) {
    case 1:
      return 1;
    case 2:
      if (lead < 0xC2) return 0;  // C0 and C1 leads are always overlong
      return cont(p[1]) ? 2 : 0;
    case 3:
      if (!cont(p[1]) || !cont(p[2])) return 0;
      if (lead == 0xE0 && p[1] < 0xA0) return 0;   // overlong
      if (lead == 0xED && p[1] >= 0xA0) return 0;  // surrogate
      return 3;
    default:
      if (lead > 0xF4) return 0;  // above U+10FFFF (and F8..FF)
      if (!cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
      if (lead == 0xF0 && p[1] < 0x90) return 0;  // overlong
      if (lead == 0xF4 && p[1] > 0x8F) return 0;  // above U+10FFFF
      return 4;
  }
}

// The code point of a sequence utf8_sequence() measured as len bytes.
constexpr u32 utf8_code_point(const u8* p, u32 len) {
  switch (len) {
    case 1:
      return p[0] & 0x7F;
    case 2:
      return (u32(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
      return (u32(p[0] & 0x0F) << 12) | (u32(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
      return (u32(p[0] & 0x07) << 18) | (u32(p[1] & 0x3F) << 12) | (u32(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
  }
}

}  // namespace base
