// The editor's GSM tables and UTF-8 steps.
//
// The default alphabet comes from the string library's one table; the extension table and
// the Latin-1 side are built from it at compile time, so the three agree by construction.
#include "mmi_editor/ed_charset.h"

#include <array>

#include "strings/gsm_alphabet.h"

namespace {

constexpr std::array<u16, 128> make_gsm_to_unicode() {
  std::array<u16, 128> t{};
  for (u32 i = 0; i < 128; ++i) t[i] = str_GsmDefaultAlphabet[i];
  t[0x1B] = 0x0020;
  return t;
}

struct ExtRow {
  u8 code;
  u16 unicode;
};
// The extension table of 3GPP TS 23.038 (the page break 0x0A reads as a line feed).
constexpr ExtRow kExtension[] = {{0x0A, 0x000A}, {0x14, '^'}, {0x28, '{'}, {0x29, '}'}, {0x2F, '\\'}, {0x3C, '['},
                                 {0x3D, '~'},    {0x3E, ']'}, {0x40, '|'}, {0x65, 0x20AC}};

constexpr std::array<u16, 128> make_ext_to_unicode() {
  std::array<u16, 128> t{};
  for (const ExtRow& r : kExtension) t[r.code] = r.unicode;
  return t;
}

constexpr std::array<u8, 256> make_unicode_to_gsm() {
  std::array<u8, 256> t{};
  for (u32 c = 0; c < 256; ++c) t[c] = c < 0x20 && c != 0x0A && c != 0x0D ? u8(0x20) : UI_GSM_NONE;
  for (u32 code = 0; code < 128; ++code) {
    const u16 u = str_GsmDefaultAlphabet[code];
    if (u < 0x100 && code != 0x1B && (u >= 0x20 || u == 0x0A || u == 0x0D)) t[u] = code == 0 ? u8(0x80) : u8(code);
  }
  // An extension character is held as 0x80 plus its code (the line feed stays itself).
  for (const ExtRow& r : kExtension)
    if (r.unicode < 0x100 && r.unicode >= 0x20) t[r.unicode] = u8(0x80 + r.code);
  return t;
}

// UCS-2 to GSM for the characters below 0x400 (the default alphabet holds Latin-1 and a
// few Greek capitals); the euro sign, the one character above, is looked up in the rows.
constexpr u32 kDirect = 0x400;
constexpr std::array<u16, kDirect> make_to_gsm() {
  std::array<u16, kDirect> t{};
  for (u16& v : t) v = UI_NO_GSM;
  for (const ExtRow& r : kExtension)
    if (r.code != 0x0A && r.unicode < kDirect) t[r.unicode] = u16(0x1B00 | r.code);
  // The line feed is 0x0A in the default alphabet (in the extension table it is the page
  // break); the escape stands for no character.
  for (u32 code = 0; code < 128; ++code)
    if (code != UI_GSM_ESCAPE && str_GsmDefaultAlphabet[code] < kDirect) t[str_GsmDefaultAlphabet[code]] = u16(code);
  return t;
}

constexpr std::array<u16, 128> kGsmToUnicode = make_gsm_to_unicode();
constexpr std::array<u16, kDirect> kToGsm = make_to_gsm();
constexpr std::array<u16, 128> kExtToUnicode = make_ext_to_unicode();
constexpr std::array<u8, 256> kUnicodeToGsm = make_unicode_to_gsm();

}  // namespace

const u16 ui_GsmToUnicodeTab[128] = {
#define R(i) kGsmToUnicode[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
    R8(0), R8(8), R8(16), R8(24), R8(32), R8(40), R8(48), R8(56), R8(64), R8(72), R8(80), R8(88), R8(96), R8(104),
    R8(112), R8(120),
#undef R
#define R(i) kExtToUnicode[i]
};
const u16 ui_EXT_GsmToUnicodeTab[128] = {
    R8(0), R8(8), R8(16), R8(24), R8(32), R8(40), R8(48), R8(56), R8(64), R8(72), R8(80), R8(88), R8(96), R8(104),
    R8(112), R8(120),
#undef R
#define R(i) kUnicodeToGsm[i]
};
const u8 ui_UnicodeToGsmTab[256] = {
    R8(0),   R8(8),   R8(16),  R8(24),  R8(32),  R8(40),  R8(48),  R8(56),  R8(64),  R8(72),  R8(80),
    R8(88),  R8(96),  R8(104), R8(112), R8(120), R8(128), R8(136), R8(144), R8(152), R8(160), R8(168),
    R8(176), R8(184), R8(192), R8(200), R8(208), R8(216), R8(224), R8(232), R8(240), R8(248),
#undef R
#undef R8
};

int UTF8toUCS2_char(u16* out, const char* text) {
  if (text == nullptr) return 0;
  const auto* s = reinterpret_cast<const u8*>(text);
  u16 c = 0xFFFD;
  int n = 1;
  if (s[0] < 0x80) {
    c = s[0];
  } else if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    c = u16(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    n = 2;
  } else if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
    c = u16(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    n = 3;
  }
  if (out != nullptr) *out = c;
  return n;
}

char* FindNextUTF8(char* p_String, u32* p_Length) {
  u32 n = 0;
  if (p_String != nullptr && *p_String != 0) {
    const u8 b = u8(*p_String);
    n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    // Never step over the terminator of a text cut inside a character.
    for (u32 i = 1; i < n; ++i)
      if (p_String[i] == 0) n = i;
  }
  if (p_Length != nullptr) *p_Length = n;
  return p_String == nullptr ? nullptr : p_String + n;
}

int UCS2toUTF8(const u16* p_Ucs2, int v_Count, char* p_Out) {
  if (p_Ucs2 == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < v_Count && p_Ucs2[i] != 0; ++i) {
    const u16 c = p_Ucs2[i];
    if (c < 0x80) {
      if (p_Out != nullptr) p_Out[n] = char(c);
      n += 1;
    } else if (c < 0x800) {
      if (p_Out != nullptr) {
        p_Out[n] = char(0xC0 | (c >> 6));
        p_Out[n + 1] = char(0x80 | (c & 0x3F));
      }
      n += 2;
    } else {
      if (p_Out != nullptr) {
        p_Out[n] = char(0xE0 | (c >> 12));
        p_Out[n + 1] = char(0x80 | ((c >> 6) & 0x3F));
        p_Out[n + 2] = char(0x80 | (c & 0x3F));
      }
      n += 3;
    }
  }
  return n;
}

u16 UI_IsGsmChar(u16 ch) {
  if (ch < kDirect) return kToGsm[ch];
  for (const ExtRow& r : kExtension)
    if (r.unicode == ch) return u16(0x1B00 | r.code);
  return UI_NO_GSM;
}
