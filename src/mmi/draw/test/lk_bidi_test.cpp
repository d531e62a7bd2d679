// Mixed Arabic and Latin lines as the text objects lay them out (digits turned as the
// language shows them, shaped into presentation forms, reordered into display order)
// against GNU FriBidi's command-line tool (Debian libfribidi-bin) on the same text: the
// same characters in the same visual order. FriBidi leaves U+FEFF where a lam-alef
// ligature took the alef; that filler is dropped before comparing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "apps_settings/arabic.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_str.h"
#include "mmi_editor/ed_bidi.h"
#include "mmi_editor/ed_charset.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

std::vector<u16> decode(const std::string& s) {
  std::vector<u16> w(s.size() + 1);
  const int n = UTF8Decode(s.c_str(), w.data(), int(s.size()));
  w.resize(size_t(n));
  return w;
}

std::string encode(const std::vector<u16>& w) {
  std::string s(w.size() * 3, '\0');
  s.resize(size_t(UCS2toUTF8(w.data(), int(w.size()), s.data())));
  return s;
}

std::string show(const std::vector<u16>& w) {
  std::string s;
  char b[8];
  for (u16 c : w) {
    snprintf(b, sizeof b, "%04X ", c);
    s += b;
  }
  return s;
}

}  // namespace

TEST(TextBidi, MixedLinesMatchFriBidisVisualOrderAndForms) {
  struct Case {
    const char* text;
    int base;          // BIDI_LTR, BIDI_RTL or BIDI_AUTO
    u8 language;       // gv_TextLanguage: 0 English, 1 Arabic, 2 Farsi
    u8 arabic_digits;  // the user's choice of Arabic-Indic digits
  } cases[] = {
      {"abc \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 123 \xd9\x84\xd8\xa7 def", BIDI_LTR, 0, 0},
      {"abc \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 123 \xd9\x84\xd8\xa7 def", BIDI_RTL, 0, 0},
      {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 Ali, 25 (\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8)", BIDI_AUTO, 1, 1},
      {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 Ali, 25 (\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8)", BIDI_AUTO, 1, 0},
      {"Call 0800-123 \xd8\xa7\xd9\x84\xd8\xa2\xd9\x86!", BIDI_AUTO, 0, 0},
      {"\xd9\x85\xd8\xaa\xd9\x86 12.50 \xd8\xa8\xd9\x8a\xd8\xaa OK", BIDI_AUTO, 2, 1},
      {"\xd9\x84\xd8\xa3\xd9\x86 \xd8\xa8\xd9\x84\xd8\xa7 \xd9\x84\xd8\xa5\xd9\x84\xd9\x87", BIDI_RTL, 1, 1},
  };
  const std::string in = test_own_dir() + "/line.txt";
  for (const Case& c : cases) {
    gv_TextLanguage = c.language;
    gv_arabic_number_display = c.arabic_digits;
    std::vector<u16> w = decode(c.text);
    w.push_back(0);
    if (CheckNeedToTranslateNumber2()) CheckExceptionChangeD2ANumU16(w.data(), int(w.size()) - 1);
    const std::string logical = encode(std::vector<u16>(w.begin(), w.end() - 1));
    const int n = ConvertToGlyphForm(w.data(), int(w.size()) - 1, 0);
    std::vector<u16> ours(size_t(n) + 1);
    getBidiString(w.data(), ours.data(), n, c.base, 0);
    ours.resize(size_t(n));
    {
      std::ofstream f(in);
      f << logical << "\n";
    }
    const char* dir = c.base == BIDI_LTR ? "--ltr" : c.base == BIDI_RTL ? "--rtl" : "--wltr";
    std::string ref = test_run_command(std::string("fribidi --charset UTF-8 --nopad --nobreak ") + dir + " " + in);
    ASSERT_FALSE(ref.empty()) << "fribidi (libfribidi-bin, scripts/setup.sh)";
    while (!ref.empty() && (ref.back() == '\n' || ref.back() == ' ')) ref.pop_back();
    std::vector<u16> theirs;
    for (u16 ch : decode(ref))
      if (ch != 0xFEFF) theirs.push_back(ch);
    // FriBidi pads nothing with --nopad, but keeps a right-to-left line's trailing spaces
    // out of the comparison as ours does (they return to the paragraph level).
    while (!ours.empty() && ours.back() == ' ') ours.pop_back();
    EXPECT_EQ(show(ours), show(theirs)) << c.text << " base " << c.base << " language " << int(c.language);
  }
  gv_TextLanguage = 0;
  gv_arabic_number_display = 0;
}

// Shaping's own edges: a ligature alone, after a joining letter, a letter beside a hamza,
// digits, a letter of the range without forms, and the way back.
TEST(TextBidi, ShapingEdges) {
  struct Case {
    std::vector<u16> in;
    int digits;
    std::vector<u16> out;
  } cases[] = {
      {{0x0644, 0x0627}, 0, {0xFEFB}},
      {{0x0628, 0x0644, 0x0627}, 0, {0xFE91, 0xFEFC}},
      {{0x0628, 0x0621, 0x0628}, 0, {0xFE8F, 0xFE80, 0xFE8F}},
      {{0x0645, 0x0621}, 0, {0xFEE3, 0xFE80}},
      {{'1', '2', '3'}, 1, {0x0661, 0x0662, 0x0663}},
      {{'1', '2', '3'}, 0, {'1', '2', '3'}},
      {{0x0672}, 0, {0x0000}},
  };
  for (const Case& c : cases) {
    std::vector<u16> w = c.in;
    const int n = ConvertToGlyphForm(w.data(), int(w.size()), c.digits);
    EXPECT_EQ(show(std::vector<u16>(w.begin(), w.begin() + n)), show(c.out)) << show(c.in);
  }
  std::vector<u16> back = {0xFEFB, 0xFE93, 0, 0};
  gv_TextLanguage = 3;   // Urdu
  EXPECT_EQ(ConvertGlyphFormToBasic(back.data(), 2, 0), 3);
  EXPECT_EQ(show(back), show({0x0644, 0x0627, 0x06C3, 0}));
  gv_TextLanguage = 0;
  back = {0xFE93, 0};
  ConvertGlyphFormToBasic(back.data(), 1, 0);
  EXPECT_EQ(back[0], 0x0629);
}

// Digits stay ASCII inside the exception words; a size in "KB" returns to ASCII digits,
// after a "[" only from it on.
TEST(TextBidi, DigitExceptions) {
  struct Case {
    const char* in;
    std::vector<u16> out;
  } cases[] = {
      {"12KB", {'1', '2', 'K', 'B'}},
      {"3G 5", {'3', 'G', ' ', 0x0665}},
      {"5 [2KB", {0x0665, ' ', '[', '2', 'K', 'B'}},
      {"PIN2 7", {'P', 'I', 'N', '2', ' ', 0x0667}},
  };
  for (const Case& c : cases) {
    std::vector<u16> w = decode(c.in);
    CheckExceptionChangeD2ANumU16(w.data(), int(w.size()));
    EXPECT_EQ(show(w), show(c.out)) << c.in;
  }
}
