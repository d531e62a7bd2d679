// Character decoders and encoders: the first and last steps of every conversion.
//
// A decoder reads one character of the input in its transfer encoding and yields one UCS-2
// character; an encoder writes one character in the output's transfer encoding. The
// encodings are plain one- and two-byte characters, UTF-8, quoted-printable (RFC 2045) and
// the backslash escaping of Versit objects, and their combinations.
//
// Input is untrusted: the UTF-8 decoder asks the image's one sequence check
// (base/utf8.h) and refuses overlong forms, encoded surrogates, truncated sequences and
// stray continuation bytes with result 6, as the file layer does; the two-byte decoder
// refuses surrogate units, which UCS-2 does not have and which no UTF-8 text may carry.
#include "base/utf8.h"
#include "strings/str.h"

namespace {

constexpr u8 CR = 0x0D;
constexpr u8 LF = 0x0A;
constexpr u8 TAB = 0x09;

void put(u8* ucs2, u16 c) {
  ucs2[0] = u8(c >> 8);
  ucs2[1] = u8(c);
}

int hex_value(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of a soft line break ("=" then CR LF, LF CR, CR or LF) at in, else 0.
u32 soft_break(const u8* in, u32 left) {
  if (left < 2 || in[0] != '=') return 0;
  if (in[1] == CR) return left >= 3 && in[2] == LF ? 3 : 2;
  if (in[1] == LF) return left >= 3 && in[2] == CR ? 3 : 2;
  return 0;
}

// One quoted-printable byte: *byte and *produced (1) when one came out, the bytes taken.
u32 qp_byte(const u8* in, u32 left, u8* byte, bool* produced) {
  *produced = false;
  const u32 soft = soft_break(in, left);
  if (soft != 0) return soft;
  if (in[0] == '=') {
    if (left >= 3 && hex_value(in[1]) >= 0 && hex_value(in[2]) >= 0) {
      *byte = u8(hex_value(in[1]) << 4 | hex_value(in[2]));
      *produced = true;
      return 3;
    }
    *byte = '=';
    *produced = true;
    return 1;
  }
  const u8 c = in[0];
  // TAB is a plain character of quoted-printable text (the encoder writes it as it
  // stands), so it is kept: dropping it would lose it on every round trip.
  if (c == CR || c == LF || c == TAB || (c >= 0x20 && c <= 0x7E) || c >= 0xA1) {
    *byte = c;
    *produced = true;
  }
  return 1;
}

// Collects up to want bytes of quoted-printable text into scratch; *consumed gets the
// input bytes taken (soft breaks and dropped bytes included). Returns the bytes collected.
u32 qp_collect(const u8* in, u32 left, u32 want, u8* scratch, u32* consumed) {
  u32 pos = 0;
  u32 got = 0;
  while (pos < left && got < want) {
    u8 b = 0;
    bool produced = false;
    pos += qp_byte(in + pos, left - pos, &b, &produced);
    if (produced) scratch[got++] = b;
  }
  *consumed = pos;
  return got;
}

// UTF-8 length announced by a lead byte, for reading UTF-8 inside quoted-printable. The
// four-byte leads are measured too, so that such a character meets the same answer as in
// plain UTF-8 (U+FFFF) rather than a broken sequence.
u32 utf8_length_of_lead(u8 lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  return 1;
}

// The leading backslash of an escaped character: 1 when there is one to drop.
u32 versit_escape(const u8* in, u32 left) { return left >= 2 && in[0] == '\\' ? 1 : 0; }

// Quoted-printable form of one byte, keeping the line under 76 characters.
u32 qp_put(u8 b, u32* line_pos, u8* out) {
  static constexpr char hex[] = "0123456789ABCDEF";
  const u32 len = str81_CvtCharLenToQuoPrint(b);
  u32 n = 0;
  if (*line_pos + len >= 76) {
    out[n++] = '=';
    out[n++] = CR;
    out[n++] = LF;
    *line_pos = 0;
  }
  if (len == 3) {
    out[n++] = '=';
    out[n++] = u8(hex[b >> 4]);
    out[n++] = u8(hex[b & 0x0F]);
  } else {
    out[n++] = b;
  }
  *line_pos += len;
  return n;
}

u32 versit_put(u8 b, u8* out) {
  if (b == ';' || b == '\\') {
    out[0] = '\\';
    out[1] = b;
    return 2;
  }
  out[0] = b;
  return 1;
}

u32 utf8_put(const u8* ucs2, u8* out) {
  const u16 c = u16(ucs2[0] << 8 | ucs2[1]);
  switch (str80_CvtCharLenToUtf8(c)) {
    case 1:
      out[0] = u8(c);
      return 1;
    case 2:
      out[0] = u8(0xC0 | c >> 6);
      out[1] = u8(0x80 | (c & 0x3F));
      return 2;
    default:
      out[0] = u8(0xE0 | c >> 12);
      out[1] = u8(0x80 | ((c >> 6) & 0x3F));
      out[2] = u8(0x80 | (c & 0x3F));
      return 3;
  }
}

}  // namespace

// ---- decoders --------------------------------------------------------------------------------

u8 str10_DecCharFromNone1(const u8* in, u32, u8* ucs2, u32* consumed, u8* produced) {
  put(ucs2, in[0]);
  *consumed = 1;
  *produced = 2;
  return STR_OK;
}

u8 str11_DecCharFromNone2(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  *produced = 0;
  *consumed = 0;
  if (left < 2) {
    stp1_00SysError(STR_INVALID_INPUT_ENCODING, 0x110000);
    put(ucs2, '?');
    return STR_INVALID_INPUT_ENCODING;
  }
  if (in[0] >= 0xD8 && in[0] <= 0xDF) {
    stp1_00SysError(STR_INVALID_INPUT_ENCODING, 0x110001);
    put(ucs2, '?');
    return STR_INVALID_INPUT_ENCODING;
  }
  ucs2[0] = in[0];
  ucs2[1] = in[1];
  *consumed = 2;
  *produced = 2;
  return STR_OK;
}

u8 str13_DecCharFromUtf8(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  const u32 len = base::utf8_sequence(in, left);
  *produced = 2;
  if (len == 0) {
    stp1_00SysError(STR_INVALID_INPUT_ENCODING, 0x130000);
    put(ucs2, '?');
    *consumed = 1;
    return STR_INVALID_INPUT_ENCODING;
  }
  *consumed = len;
  if (len == 4) {
    // Beyond UCS-2: the character is lost, which the result says.
    put(ucs2, 0xFFFF);
    return STR_NOT_CONVERTIBLE;
  }
  put(ucs2, u16(base::utf8_code_point(in, len)));
  return STR_OK;
}

u8 str14_DecCharFromQuoPrint(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  u8 b = 0;
  bool got = false;
  *consumed = qp_byte(in, left, &b, &got);
  *produced = got ? 2 : 0;
  put(ucs2, b);
  return STR_OK;
}

u8 str16_DecCharFromVersit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  const u32 skip = versit_escape(in, left);
  put(ucs2, in[skip]);
  *consumed = skip + 1;
  *produced = 2;
  return STR_OK;
}

u8 str17_DecCharFromUtf8QuoPrint(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  // The measured input: soft line breaks before the character, then as many
  // quoted-printable bytes as its lead byte announces.
  const u32 len = str63_EncCharLenFromUtf8QuoPrint(in, left);
  u8 scratch[4] = {};
  u32 taken = 0;
  const u32 n = qp_collect(in, len, sizeof scratch, scratch, &taken);
  *consumed = len;
  *produced = 0;
  if (n == 0) return STR_OK;
  u32 used = 0;
  const u8 r = str13_DecCharFromUtf8(scratch, n, ucs2, &used, produced);
  if (r > STR_NOT_CONVERTIBLE) return r;
  if (used != n) {
    // The bytes hold more than the one character their lead announced.
    stp1_00SysError(STR_INVALID_INPUT_ENCODING, 0x170000);
    put(ucs2, '?');
    return STR_INVALID_INPUT_ENCODING;
  }
  return r;
}

u8 str18_DecCharFromUtf8Versit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  const u32 skip = versit_escape(in, left);
  const u8 r = str13_DecCharFromUtf8(in + skip, left - skip, ucs2, consumed, produced);
  *consumed += skip;
  return r;
}

u8 str19_DecCharFromQuoPrintVersit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  const u32 skip = versit_escape(in, left);
  const u8 r = str14_DecCharFromQuoPrint(in + skip, left - skip, ucs2, consumed, produced);
  *consumed += skip;
  return r;
}

u8 str1A_DecCharFromUtf8QuoPrintVersit(const u8* in, u32 left, u8* ucs2, u32* consumed, u8* produced) {
  const u32 skip = versit_escape(in, left);
  const u8 r = str17_DecCharFromUtf8QuoPrint(in + skip, left - skip, ucs2, consumed, produced);
  *consumed += skip;
  return r;
}

// ---- encoders --------------------------------------------------------------------------------

u32 str30_EncCharToNone1(const u8* ucs2, u32*, u8* out) {
  out[0] = ucs2[1];
  return 1;
}

u32 str31_EncCharToNone2(const u8* ucs2, u32*, u8* out) {
  out[0] = ucs2[0];
  out[1] = ucs2[1];
  return 2;
}

u32 str33_EncCharToUtf8(const u8* ucs2, u32*, u8* out) { return utf8_put(ucs2, out); }

u32 str34_EncCharToQuoPrint(const u8* ucs2, u32* line_pos, u8* out) { return qp_put(ucs2[1], line_pos, out); }

u32 str36_EncCharToVersit(const u8* ucs2, u32*, u8* out) { return versit_put(ucs2[1], out); }

u32 str37_EncCharToUtf8QuoPrint(const u8* ucs2, u32* line_pos, u8* out) {
  u8 utf8[3];
  const u32 len = utf8_put(ucs2, utf8);
  u32 n = 0;
  for (u32 i = 0; i < len; ++i) n += qp_put(utf8[i], line_pos, out + n);
  return n;
}

u32 str38_EncCharToUtf8Versit(const u8* ucs2, u32*, u8* out) {
  u8 utf8[3];
  const u32 len = utf8_put(ucs2, utf8);
  u32 n = 0;
  for (u32 i = 0; i < len; ++i) n += versit_put(utf8[i], out + n);
  return n;
}

u32 str39_EncCharToQuoPrintVersit(const u8* ucs2, u32* line_pos, u8* out) {
  u8 qp[6];
  const u32 len = qp_put(ucs2[1], line_pos, qp);
  u32 n = 0;
  for (u32 i = 0; i < len; ++i) n += versit_put(qp[i], out + n);
  return n;
}

u32 str3A_EncCharToUtf8QuoPrintVersit(const u8* ucs2, u32* line_pos, u8* out) {
  u8 qp[12];
  const u32 len = str37_EncCharToUtf8QuoPrint(ucs2, line_pos, qp);
  u32 n = 0;
  for (u32 i = 0; i < len; ++i) n += versit_put(qp[i], out + n);
  return n;
}

// ---- length helpers --------------------------------------------------------------------------

u32 str80_CvtCharLenToUtf8(u16 ucs2) { return ucs2 < 0x80 ? 1 : ucs2 >= 0x800 ? 3 : 2; }

u32 str81_CvtCharLenToQuoPrint(u8 byte) { return (byte < 0x20 && byte != TAB) || byte > 0x7E || byte == '=' ? 3 : 1; }

void str62_EncCharLenFromQuoPrint(const u8* input, u32 left, u32* length, u32* count) {
  u8 b = 0;
  bool got = false;
  *length = left == 0 ? 0 : qp_byte(input, left, &b, &got);
  if (got) ++*count;
}

u32 str63_EncCharLenFromUtf8QuoPrint(const u8* input, u32 left) {
  u8 scratch[4] = {};
  u32 taken = 0;
  u32 skipped = 0;
  // Soft line breaks before the character.
  while (skipped < left) {
    const u32 soft = soft_break(input + skipped, left - skipped);
    if (soft == 0) break;
    skipped += soft;
  }
  if (skipped == left) return skipped;
  if (qp_collect(input + skipped, left - skipped, 1, scratch, &taken) == 0) return left;
  const u32 want = utf8_length_of_lead(scratch[0]);
  qp_collect(input + skipped, left - skipped, want, scratch, &taken);
  const u32 total = skipped + taken;
  return total < left ? total : left;
}
