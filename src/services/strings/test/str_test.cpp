// The string conversion library: the edge cases and result codes of each step, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/str.h"

namespace {

using Bytes = std::vector<u8>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A UCS-2 with length string of the given characters.
Bytes ucs2(std::initializer_list<u16> chars) {
  Bytes b = {u8(chars.size() >> 8), u8(chars.size())};
  for (u16 c : chars) {
    b.push_back(u8(c >> 8));
    b.push_back(u8(c));
  }
  return b;
}

Bytes ucs2_of(const std::string& latin1) {
  Bytes b = {u8(latin1.size() >> 8), u8(latin1.size())};
  for (char c : latin1) {
    b.push_back(0);
    b.push_back(u8(c));
  }
  return b;
}

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (u8 x : b) {
    snprintf(buf, sizeof buf, "%02X ", x);
    s += buf;
  }
  return s;
}

struct ToUcs2Case {
  const char* what;
  Bytes in;
  u8 charset;
  u8 encoding;
  u32 out_max;
  u8 result;
  Bytes out;  // the UCS-2 with length string
};

TEST(StrToUcs2, ConvertsEachSetAndEncodingAndReportsItsResult) {
  const ToUcs2Case cases[] = {
      {"Ab in Latin-1", bytes("Ab"), 8, 0, 64, STR_OK, {0x00, 0x02, 0x00, 0x41, 0x00, 0x62}},
      {"UTF-8 e acute", {0xC3, 0xA9}, 7, 0, 64, STR_OK, ucs2({0xE9})},
      {"UTF-8 CJK", {0xE4, 0xB8, 0xAD}, 4, 2, 64, STR_OK, ucs2({0x4E2D})},
      {"four-byte UTF-8 has no UCS-2 form", {0xF0, 0x9F, 0x98, 0x80}, 7, 0, 64, STR_NONE_CONVERTIBLE, ucs2({0xFFFF})},
      {"a lone C3 at the end", {0x41, 0xC3}, 7, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"overlong slash", {0xC0, 0xAF}, 7, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"overlong NUL", {0xC0, 0x80}, 7, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"overlong three-byte", {0xE0, 0x80, 0xAF}, 7, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"encoded surrogate", {0xED, 0xA0, 0x80}, 7, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"stray continuation", {0x80}, 7, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"UCS-2 odd length", {0x00, 0x41, 0x00}, 4, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"UCS-2 lone surrogate", {0xD8, 0x00}, 4, 0, 64, STR_INVALID_INPUT_ENCODING, ucs2({})},
      {"quoted-printable", bytes("Caf=E9"), 8, 4, 64, STR_OK, ucs2({'C', 'a', 'f', 0xE9})},
      {"quoted-printable soft break", bytes("a=\r\nb"), 8, 4, 64, STR_OK, ucs2({'a', 'b'})},
      {"quoted-printable keeps TAB", bytes("a\tb"), 8, 4, 64, STR_OK, ucs2({'a', 9, 'b'})},
      {"quoted-printable bad escape", bytes("=G1"), 8, 4, 64, STR_OK, ucs2({'=', 'G', '1'})},
      {"UTF-8 in quoted-printable", bytes("=C3=A9"), 7, 4, 64, STR_OK, ucs2({0xE9})},
      {"UTF-8 split by a soft break", bytes("=C3=\r\n=A9x"), 7, 4, 64, STR_OK, ucs2({0xE9, 'x'})},
      {"Versit escapes", bytes("a\\;b\\\\c"), 8, 16, 64, STR_OK, ucs2({'a', ';', 'b', '\\', 'c'})},
      {"UTF-8 with escapes", {'\\', ';', 0xC3, 0xA9}, 7, 16, 64, STR_OK, ucs2({';', 0xE9})},
      {"all three", bytes("\\;=C3=A9"), 4, 22, 64, STR_OK, ucs2({';', 0xE9})},
      {"one byte too small", bytes("abc"), 8, 0, 7, STR_OUTPUT_FULL, ucs2({'a', 'b'})},
      {"encoding 8 refused", bytes("a"), 8, 8, 64, STR_UNKNOWN_INPUT_ENCODING, {}},
      {"set 5 refused", bytes("a"), 5, 0, 64, STR_UNKNOWN_INPUT_CHARSET, {}},
      {"UTF-8 above Latin-1 into set 8", {0xE4, 0xB8, 0xAD}, 8, 2, 64, STR_INVALID_CHAR, ucs2({})},
      {"no room for the count", bytes("a"), 8, 0, 1, STR_INVALID_ARGUMENT, {}},
  };
  for (const ToUcs2Case& c : cases) {
    Bytes out(80, 0xEE);
    const u8 r = strC6_CnvToUcs2WithLen(c.in.data(), u32(c.in.size()), c.charset, c.encoding, c.out_max, out.data());
    EXPECT_EQ(r, c.result) << c.what << ": " << str_ResultName(r);
    if (!c.out.empty()) {
      out.resize(c.out.size());
      EXPECT_EQ(hex(out), hex(c.out)) << c.what;
    }
  }
}

struct FromUcs2Case {
  const char* what;
  Bytes in;
  u8 charset;
  u8 encoding;
  u32 out_max;
  u8 result;
  std::string out;
};

TEST(StrFromUcs2, ConvertsToEachSetAndEncodingAndReportsItsResult) {
  const FromUcs2Case cases[] = {
      {"CJK to Latin-1", ucs2({0x4E2D}), 8, 0, 64, STR_NONE_CONVERTIBLE, "?"},
      {"CJK and a letter to Latin-1", ucs2({0x4E2D, 'a'}), 8, 0, 64, STR_NOT_CONVERTIBLE, "?a"},
      {"CJK to UTF-8", ucs2({0x4E2D}), 7, 0, 64, STR_OK, "\xE4\xB8\xAD"},
      {"UCS-2 unchanged", ucs2({0x4E2D, 'a'}), 4, 0, 64, STR_OK, std::string("\x4E\x2D\x00\x61", 4)},
      {"Versit escaping", ucs2_of("a;b"), 8, 16, 64, STR_OK, "a\\;b"},
      {"Versit backslash", ucs2_of("a\\b"), 8, 16, 64, STR_OK, "a\\\\b"},
      {"quoted-printable", ucs2_of("Caf\xE9="), 8, 4, 64, STR_OK, "Caf=E9=3D"},
      {"UTF-8 quoted-printable", ucs2({0xE9}), 7, 4, 64, STR_OK, "=C3=A9"},
      {"quoted-printable escaped", ucs2_of(";\xE9"), 8, 20, 64, STR_OK, "\\;=E9"},
      {"all three", ucs2({';', 0x4E2D}), 4, 22, 64, STR_OK, "\\;=E4=B8=AD"},
      // Without UTF-8 the byte coders cannot carry a character above U+00FF.
      {"UCS-2 through quoted-printable", ucs2({0x4E2D, 'a'}), 4, 4, 64, STR_NOT_CONVERTIBLE, "?a"},
      {"a character that does not fit whole", ucs2({'a', 0xE9}), 7, 0, 2, STR_OUTPUT_FULL, "a"},
      {"no room", ucs2_of("a"), 8, 0, 0, STR_OUTPUT_FULL, ""},
      {"encoding 8 refused", ucs2_of("a"), 8, 8, 64, STR_UNKNOWN_OUTPUT_ENCODING, ""},
      {"set 3 refused", ucs2_of("a"), 3, 0, 64, STR_UNKNOWN_OUTPUT_CHARSET, ""},
      {"empty string", ucs2({}), 8, 0, 64, STR_INVALID_ARGUMENT, ""},
  };
  for (const FromUcs2Case& c : cases) {
    u8 out[80] = {};
    u32 n = 99;
    const u8 r = strC7_CnvFromUcs2WithLen(c.in.data(), c.charset, c.encoding, c.out_max, out, &n);
    EXPECT_EQ(r, c.result) << c.what << ": " << str_ResultName(r);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out) << c.what;
  }
}

TEST(StrQuotedPrintable, ALineOf74CharactersBreaksBeforeAnEncodedByte) {
  std::string text(74, 'x');
  text += '\xE9';
  const Bytes in = ucs2_of(text);
  u8 out[128];
  u32 n = 0;
  ASSERT_EQ(strC7_CnvFromUcs2WithLen(in.data(), 8, 4, sizeof out, out, &n), STR_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), std::string(74, 'x') + "=\r\n=E9");
  u32 pos = 74;
  u8 one[8];
  const u8 e_acute[2] = {0, 0xE9};
  EXPECT_EQ(str34_EncCharToQuoPrint(e_acute, &pos, one), 6u);
  EXPECT_EQ(pos, 3u);
}

TEST(StrQuotedPrintable, Utf8InsideMeasuresTheSoftBreakInFront) {
  struct Case {
    std::string in;
    u16 ch;
    u32 consumed;
  } cases[] = {{"=C3=A9", 0xE9, 6}, {"=\r\n=C3=A9", 0xE9, 9}, {"a=C3", 'a', 1}};
  for (const Case& c : cases) {
    u8 u[2];
    u32 used = 0;
    u8 produced = 0;
    EXPECT_EQ(str17_DecCharFromUtf8QuoPrint(reinterpret_cast<const u8*>(c.in.data()), u32(c.in.size()), u, &used,
                                            &produced),
              STR_OK)
        << c.in;
    EXPECT_EQ(u16(u[0] << 8 | u[1]), c.ch) << c.in;
    EXPECT_EQ(used, c.consumed) << c.in;
  }
}

TEST(StrUtf8Decoder, YieldsQuestionMarkAndResult6ForWhatIsNotWellFormed) {
  struct Case {
    Bytes in;
    u8 result;
    u16 ch;
    u32 consumed;
  } cases[] = {
      {{0x41}, STR_OK, 0x41, 1},
      {{0xC3, 0xA9}, STR_OK, 0xE9, 2},
      {{0xEF, 0xBF, 0xBD}, STR_OK, 0xFFFD, 3},
      {{0xF0, 0x90, 0x80, 0x80}, STR_NOT_CONVERTIBLE, 0xFFFF, 4},
      {{0xC3}, STR_INVALID_INPUT_ENCODING, '?', 1},
      {{0xC1, 0xBF}, STR_INVALID_INPUT_ENCODING, '?', 1},
      {{0xED, 0xBF, 0xBF}, STR_INVALID_INPUT_ENCODING, '?', 1},
      {{0xF0, 0x80, 0x80, 0x80}, STR_INVALID_INPUT_ENCODING, '?', 1},
      {{0xF5, 0x80, 0x80, 0x80}, STR_INVALID_INPUT_ENCODING, '?', 1},
      {{0xE4, 0xB8}, STR_INVALID_INPUT_ENCODING, '?', 1},
  };
  for (const Case& c : cases) {
    u8 u[2];
    u32 used = 0;
    u8 produced = 0;
    EXPECT_EQ(str13_DecCharFromUtf8(c.in.data(), u32(c.in.size()), u, &used, &produced), c.result) << hex(c.in);
    EXPECT_EQ(u16(u[0] << 8 | u[1]), c.ch) << hex(c.in);
    EXPECT_EQ(used, c.consumed) << hex(c.in);
  }
}

TEST(StrOptimum, ChoosesTheCheapestSetAndEncoding) {
  struct Case {
    Bytes in;
    u8 charset;
    u8 encoding;
  } cases[] = {
      {ucs2_of("Caf\xE9"), 8, 4},
      {ucs2_of("ABC"), 8, 0},
      {ucs2({'a', 0x4E2D}), 7, 4},
      {ucs2({0x0100}), 7, 4},
      {ucs2_of("a=b"), 8, 4},
  };
  for (const Case& c : cases) {
    u8 cs = 0, enc = 0;
    EXPECT_EQ(str57_SearchOptimumCharsetEncoding(c.in.data(), &cs, &enc), 0) << hex(c.in);
    EXPECT_EQ(cs, c.charset) << hex(c.in);
    EXPECT_EQ(enc, c.encoding) << hex(c.in);
  }
  u8 cs = 0;
  EXPECT_EQ(str57_SearchOptimumCharsetEncoding(nullptr, &cs, &cs), 1);
}

TEST(StrCharset, GsmChangesPreferAnExactMappingToAnApproximateOne) {
  struct Case {
    const char* what;
    u8 (*change)(const u8*, u8*);
    u16 in;
    u8 result;
    u16 out;
  } cases[] = {
      {"@ to Gsmat80", strA4_CnvCharUcs2ToGsmat80, 0x0040, STR_OK, 0x80},
      {"e acute", strA4_CnvCharUcs2ToGsmat80, 0x00E9, STR_OK, 0x05},
      {"c cedilla is 0x09", strA4_CnvCharUcs2ToGsmat80, 0x00E7, STR_OK, 0x09},
      {"capital C cedilla approximated", strA4_CnvCharUcs2ToGsmat80, 0x00C7, STR_APPROXIMATED, 0x09},
      {"brace", strA4_CnvCharUcs2ToGsmat80, 0x007B, STR_APPROXIMATED, '('},
      {"backslash", strA4_CnvCharUcs2ToGsmat80, 0x005C, STR_APPROXIMATED, '/'},
      {"copyright", strA4_CnvCharUcs2ToGsmat80, 0x00A9, STR_APPROXIMATED, 'c'},
      {"Hangzhou 5", strA4_CnvCharUcs2ToGsmat80, 0x3025, STR_APPROXIMATED, '5'},
      {"CJK", strA4_CnvCharUcs2ToGsmat80, 0x4E2D, STR_NOT_CONVERTIBLE, '?'},
      {"Gsmat80 0x80", strA5_CnvCharGsmat80ToUcs2, 0x80, STR_OK, 0x0040},
      {"Gsmat80 0x00", strA5_CnvCharGsmat80ToUcs2, 0x00, STR_OK, 0x0000},
      {"Gsmat80 0x10", strA5_CnvCharGsmat80ToUcs2, 0x10, STR_OK, 0x0394},
      {"Gsmat80 0x81", strA5_CnvCharGsmat80ToUcs2, 0x81, STR_INVALID_CHAR, '?'},
      {"GSM AE", strA8_CnvCharGsmToAscii, 0x1C, STR_APPROXIMATED, 'A'},
      {"GSM Delta", strA8_CnvCharGsmToAscii, 0x10, STR_NOT_CONVERTIBLE, '?'},
      {"GSM @", strA8_CnvCharGsmToAscii, 0x00, STR_OK, '@'},
      {"GSM 0x80", strA8_CnvCharGsmToAscii, 0x80, STR_INVALID_CHAR, '?'},
      {"extension brace", strA7_CnvCharGsmExtToAscii, 0xA2, STR_OK, '{'},
      {"extension tilde", strA7_CnvCharGsmExtToAscii, 0xEF, STR_OK, '~'},
      {"extension unknown", strA7_CnvCharGsmExtToAscii, 0xA4, STR_NOT_CONVERTIBLE, '?'},
      {"extension below 0x80", strA7_CnvCharGsmExtToAscii, 0x5B, STR_NOT_CONVERTIBLE, '?'},
      {"extension 0x100", strA7_CnvCharGsmExtToAscii, 0x100, STR_INVALID_CHAR, '?'},
      {"Latin-1 from U+00FF", strA3_CnvCharUcs2ToIso88591, 0xFF, STR_OK, 0xFF},
      {"Latin-1 from U+0100", strA3_CnvCharUcs2ToIso88591, 0x100, STR_NOT_CONVERTIBLE, '?'},
      {"UCS-2 from Latin-1 0x100", strA9_CnvCharIso88591ToUcs2, 0x100, STR_INVALID_CHAR, '?'},
  };
  for (const Case& c : cases) {
    const u8 in[2] = {u8(c.in >> 8), u8(c.in)};
    u8 out[2] = {0xEE, 0xEE};
    EXPECT_EQ(c.change(in, out), c.result) << c.what;
    EXPECT_EQ(u16(out[0] << 8 | out[1]), c.out) << c.what;
  }
}

TEST(StrGsmToAscii, ConvertsAWholeTextWithTheWorstResult) {
  const u8 gsm[] = {'H', 0x05, 'l', 'l', 0x0B};
  u8 out[8];
  u32 n = 0;
  EXPECT_EQ(strC3_CnvFromGsmToAscii(gsm, sizeof gsm, out, &n, sizeof out), STR_APPROXIMATED);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "HellO");
  const u8 bad[] = {'a', 0x90};
  EXPECT_EQ(strC3_CnvFromGsmToAscii(bad, sizeof bad, out, &n, sizeof out), STR_INVALID_CHAR);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(strC3_CnvFromGsmToAscii(nullptr, 1, out, &n, sizeof out), STR_INVALID_ARGUMENT);
}

TEST(StrHelpers, LengthsWordsZoomAndCaseFreeComparison) {
  Bytes s = ucs2({0x41, 0x0E01});
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(s.data()), 4u);
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(nullptr), 0u);
  u8 head[2];
  str07_AddLenToUcs2WithLen(head, 6);
  EXPECT_EQ(head[1], 3);
  u16 words[4] = {};
  ASSERT_EQ(strD2_CnvUcs2CharToUCS2Word(s.data(), words), STR_OK);
  EXPECT_EQ(words[0], 2);
  EXPECT_EQ(words[2], 0x0E01);
  EXPECT_TRUE(str08_Ucs2StringNeedZoom(words + 1, 4));
  EXPECT_FALSE(str08_Ucs2StringNeedZoom(words + 1, 2));
  u8 back[6] = {};
  ASSERT_EQ(strD3_CnvUCS2WordToUcs2Char(words, back), STR_OK);
  EXPECT_EQ(hex(Bytes(back, back + 6)), hex(s));
  const Bytes empty = ucs2({});
  EXPECT_EQ(strD2_CnvUcs2CharToUCS2Word(empty.data(), words), STR_INVALID_ARGUMENT);
  struct Cmp {
    const char* a;
    const char* b;
    u8 r;
  } cmps[] = {{"Anna", "aNNA", 0}, {"anna", "anne", 0xFF}, {"annb", "anna", 1}, {"ann", "anna", 0xFF}, {"anna", "ann", 1}};
  for (const Cmp& c : cmps) EXPECT_EQ(str::strcasecmp(c.a, c.b), c.r) << c.a << " " << c.b;
}

}  // namespace
