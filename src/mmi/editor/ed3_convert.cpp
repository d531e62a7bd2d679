// Conversions between UCS-2, the GSM 7-bit default alphabet and UTF-8, and the SIM's
// alpha identifiers (see mmi_editor/ed_charset.h).
//
// Users: the SMS and cell-broadcast applications (packing and sizing message text), the
// phonebook and SIM-toolkit screens (alpha identifiers), the drawing (UTF-8 texts). Load:
// a few hundred characters per call. Every loop is bounded by both the input length and
// the output size; texts are cut at character boundaries.
#include "ed_internal.h"
#include "mmi_editor/ed_charset.h"
#include "mmi_editor/edp.h"
#include "trace/trace.h"

namespace {

constexpr u8 kQuestionMark = 0x3F;

// The UTF-8 length of one UCS-2 character.
int utf8_size(u16 c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// Appends c to out when it fits before the terminator's byte; false when it does not.
bool put_utf8(char* out, int out_size, int& n, u16 c) {
  if (c == 0) c = 0xFFFD;  // a character 0 would end the text early
  const int k = utf8_size(c);
  if (n + k >= out_size) return false;
  UCS2toUTF8(&c, 1, out + n);
  n += k;
  return true;
}

// A GSM character of an alpha identifier, with its extension when `ext` is set.
u16 gsm_to_ucs2(u8 code, bool ext) {
  code &= 0x7F;
  if (ext) {
    const u16 e = ui_EXT_GsmToUnicodeTab[code];
    return e != 0 ? e : ui_GsmToUnicodeTab[code];  // an unknown extension reads as the base character
  }
  return ui_GsmToUnicodeTab[code];
}

}  // namespace

int ed3_DecodeUtf8(const u8* s, int left, u16* c) {
  if (left <= 0) return 0;
  const u8 b = s[0];
  int need = 0;
  u16 v = 0;
  if (b < 0x80) {
    *c = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
    need = 1;
    v = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    need = 2;
    v = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    need = 3;  // beyond UCS-2: the whole sequence gives one U+FFFD
  } else {
    *c = 0xFFFD;
    return 1;
  }
  if (need >= left) {
    *c = 0xFFFD;
    return 1;
  }
  for (int i = 1; i <= need; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      *c = 0xFFFD;
      return 1;
    }
    v = u16((v << 6) | (s[i] & 0x3F));
  }
  // Overlong three-byte forms and surrogates are not characters.
  if (need == 3 || (need == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)))) v = 0xFFFD;
  *c = v;
  return need + 1;
}

u16 uc0_129ConvertCharacterToGsm(u16 ch, u8* out) {
  const u16 g = UI_IsGsmChar(ch);
  if (g == UI_NO_GSM || out == nullptr) return 0;
  if (g > 0x7F) {
    out[0] = UI_GSM_ESCAPE;
    out[1] = u8(g & 0x7F);
    return 2;
  }
  out[0] = u8(g);
  return 1;
}

u16 UI_UnicodeToGsm_Revod(u8* out, const u16* in, u16 out_size, u16 length) {
  if (out == nullptr || in == nullptr) return 0;
  u16 n = 0;
  for (u16 i = 0; i < length && in[i] != 0; ++i) {
    u8 s[2];
    u16 k = uc0_129ConvertCharacterToGsm(in[i], s);
    if (k == 0) {
      s[0] = kQuestionMark;
      k = 1;
    }
    if (n + k > out_size) break;
    for (u16 j = 0; j < k; ++j) out[n++] = s[j];
  }
  return n;
}

u16 UI_UnicodeToPackedGsm(u8* out, const u16* in, u16 max_septets, u16 length, u8 fill_bits) {
  if (out == nullptr || in == nullptr || fill_bits > 6) return UI_NO_GSM;
  const u32 octets = (u32(max_septets) * 7 + fill_bits + 7) / 8;
  for (u32 i = 0; i < octets; ++i) out[i] = 0;
  u32 bit = fill_bits;
  u16 septets = 0;
  for (u16 i = 0; i < length && in[i] != 0; ++i) {
    u8 s[2];
    const u16 k = uc0_129ConvertCharacterToGsm(in[i], s);
    if (k == 0 || septets + k > max_septets) return UI_NO_GSM;
    for (u16 j = 0; j < k; ++j, ++septets, bit += 7) {
      // Septets go least significant bit first, spilling into the next octet.
      const u32 at = bit / 8, shift = bit % 8;
      out[at] = u8(out[at] | (s[j] << shift));
      if (shift > 1) out[at + 1] = u8(s[j] >> (8 - shift));
    }
  }
  return septets;
}

u16 UI_ConvertUnicodeToUCS2(u8* out, const u16* in, u16 max_octets, u16 length, u8 byte_order) {
  if (out == nullptr || in == nullptr) return 0;
  u16 n = 0;
  for (u16 i = 0; i < length && in[i] != 0 && n + 2 <= max_octets; ++i) {
    const u8 hi = u8(in[i] >> 8), lo = u8(in[i]);
    out[n++] = byte_order == UI_UCS2_BIG_ENDIAN ? hi : lo;
    out[n++] = byte_order == UI_UCS2_BIG_ENDIAN ? lo : hi;
  }
  return n;
}

u16 UI_ConvertUCS2ToUnicode(u16* target, const u8* source, u16 target_length, u16 source_length) {
  if (target == nullptr || source == nullptr) return 0;
  u16 n = 0;
  for (u16 i = 0; i + 1 < source_length && n < target_length; i += 2) {
    const u16 c = u16(source[i] << 8 | source[i + 1]);
    if (c == 0 || c == 0xFFFF) break;
    target[n++] = c;
  }
  if (n < target_length) target[n] = 0;
  return n;
}

int UTF8toUCS2byLen(const char* text, int size, u16* out, int length) {
  if (text == nullptr || out == nullptr) return 0;
  const auto* s = reinterpret_cast<const u8*>(text);
  int i = 0, n = 0;
  while (i < size && s[i] != 0 && n < length) {
    u16 c;
    i += ed3_DecodeUtf8(s + i, size - i, &c);
    out[n++] = c;
  }
  if (n < length) out[n] = 0;
  return n;
}

int UTF8toUCS2(const char* text, int length, u16* out) {
  if (length < 0) length = 0;
  return UTF8toUCS2byLen(text, length, out, length + 1);
}

int GetNbUTF8Char(const char* text, int length) {
  if (text == nullptr) return 0;
  const auto* s = reinterpret_cast<const u8*>(text);
  int i = 0, n = 0;
  while (i < length && s[i] != 0) {
    u16 c;
    const int k = ed3_DecodeUtf8(s + i, length - i, &c);
    i += k;
    ++n;
  }
  return n;
}

int UI_ConvertAlphaIDToUTF8(char* out, const u8* in, int out_size, int in_length) {
  if (out == nullptr || out_size <= 0) return 0;
  out[0] = 0;
  if (in == nullptr || in_length <= 0) return 0;
  int n = 0;
  bool cut = false;
  const u8 coding = in[0];
  if (coding == 0x80) {
    for (int i = 1; i + 1 < in_length; i += 2) {
      const u16 c = u16(in[i] << 8 | in[i + 1]);
      if (c == 0xFFFF) break;
      if (!put_utf8(out, out_size, n, c)) {
        cut = true;
        break;
      }
    }
  } else if (coding == 0x81 || coding == 0x82) {
    const int head = coding == 0x81 ? 3 : 4;
    if (in_length < head) {
      tra1_3trace(EDP_PROCESS, "alpha identifier %02X of %d bytes refused", coding, in_length);
      return 0;
    }
    int count = in[1];
    const u16 base = coding == 0x81 ? u16(in[2] << 7) : u16(in[2] << 8 | in[3]);
    if (count > in_length - head) {
      tra1_3trace(EDP_PROCESS, "alpha identifier %02X claims %d characters, holds %d", coding, count, in_length - head);
      count = in_length - head;
    }
    bool ext = false;
    for (int i = 0; i < count; ++i) {
      const u8 b = in[head + i];
      if (!(b & 0x80) && b == UI_GSM_ESCAPE && !ext) {
        ext = true;
        continue;
      }
      const u16 c = (b & 0x80) ? u16(base + (b & 0x7F)) : gsm_to_ucs2(b, ext);
      ext = false;
      if (!put_utf8(out, out_size, n, c)) {
        cut = true;
        break;
      }
    }
  } else {
    bool ext = false;
    for (int i = 0; i < in_length && in[i] != 0xFF; ++i) {
      if (in[i] == UI_GSM_ESCAPE && !ext) {
        ext = true;
        continue;
      }
      if (!put_utf8(out, out_size, n, gsm_to_ucs2(in[i], ext))) {
        cut = true;
        break;
      }
      ext = false;
    }
  }
  out[n] = 0;
  if (cut) tra1_3trace(EDP_PROCESS, "alpha identifier cut to %d bytes", n);
  return n;
}
