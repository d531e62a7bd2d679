// The editor's character sets against outside references: packed septets against
// libosmocore's gsm_septet_pack and the character mapping against python-gammu's SMS
// encoder, on random texts over the whole alphabet and its extension table; SIM alpha
// identifiers in the three UCS-2 forms as the worked examples of 3GPP TS 51.011 annex B
// decode; base directions of UTF-8 paragraphs against fribidi; the composer's page
// counts and remaining sizes at the part limits against python-gammu's concatenation.
// (scripts/setup.sh installs libosmocore, libfribidi and python3-gammu.)
#include <gtest/gtest.h>

#include <fribidi.h>
extern "C" {
#include <osmocom/gsm/gsm_utils.h>
}

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mmi_editor/ed_bidi.h"
#include "mmi_editor/ed_charset.h"
#include "mmi_editor/uc.h"
#include "strings/gsm_alphabet.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

std::string hex(const u8* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

std::string utf8(const std::vector<ucs>& text) {
  std::string s(text.size() * 3 + 1, '\0');
  s.resize(size_t(UCS2toUTF8(text.data(), int(text.size()), s.data())));
  return s;
}

// Every character of the default alphabet (the escape aside) and of the extension table.
std::vector<ucs> alphabet() {
  std::vector<ucs> a;
  for (u32 i = 0; i < 128; ++i)
    if (i != 0x1B) a.push_back(str_GsmDefaultAlphabet[i]);
  for (ucs c : {u'^', u'{', u'}', u'\\', u'[', u'~', u']', u'|', u'\u20AC'}) a.push_back(c);
  return a;
}

// Runs the gammu script over request lines; its answer lines.
std::vector<std::string> gammu(const std::vector<std::string>& requests) {
  const std::string path = test_own_dir() + "/gammu_requests.txt";
  {
    std::ofstream f(path);
    for (const std::string& r : requests) f << r << "\n";
  }
  const std::string out = test_run_command(std::string("/usr/bin/python3 ") + ED_GAMMU_SCRIPT + " " + path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\n') {
      lines.push_back(out.substr(start, i - start));
      start = i + 1;
    }
  return lines;
}

std::string request(char kind, const std::vector<ucs>& text) {
  const std::string u = utf8(text);
  return std::string(1, kind) + "|" + hex(reinterpret_cast<const u8*>(u.data()), u.size());
}

TEST(GsmCharset, PackedSeptetsMatchOsmocoreAndTheMappingMatchesGammu) {
  const std::vector<ucs> abc = alphabet();
  std::mt19937 rng(57);
  std::vector<std::vector<ucs>> texts;
  for (int t = 0; t < 60; ++t) {
    std::vector<ucs> text;
    const int n = 1 + int(rng() % 79);  // at most 158 septets: one message
    for (int i = 0; i < n; ++i) text.push_back(abc[rng() % abc.size()]);
    texts.push_back(text);
  }
  texts.push_back(abc);  // each character once (136 septets)
  std::vector<std::string> requests;
  for (const auto& text : texts) requests.push_back(request('P', text));
  const std::vector<std::string> answers = gammu(requests);
  ASSERT_EQ(answers.size(), texts.size()) << "python3-gammu did not answer";

  for (size_t t = 0; t < texts.size(); ++t) {
    const std::vector<ucs>& text = texts[t];
    u8 septets[320];
    const u16 n = UI_UnicodeToGsm_Revod(septets, text.data(), sizeof septets, u16(text.size()));
    for (u8 fill = 0; fill <= 6; ++fill) {
      u8 ours[320] = {}, theirs[320] = {};
      const u16 count = UI_UnicodeToPackedGsm(ours, text.data(), 160, u16(text.size()), fill);
      ASSERT_EQ(count, n) << t;
      const int octets = gsm_septet_pack(theirs, septets, n, fill);
      EXPECT_EQ(hex(ours, size_t((n * 7 + fill + 7) / 8)), hex(theirs, size_t(octets))) << "text " << t << " fill " << int(fill);
    }
    u8 packed[160] = {};
    UI_UnicodeToPackedGsm(packed, text.data(), 160, u16(text.size()), 0);
    EXPECT_EQ(answers[t], std::to_string(n) + "|" + hex(packed, size_t((n * 7 + 7) / 8))) << "text " << t;
  }
}

TEST(GsmCharset, AlphaIdentifiersDecodeAsTheAnnexExamples) {
  struct Case {
    std::vector<u8> in;
    const char* utf8;
  };
  const Case cases[] = {
      // 0x80: UCS-2 characters, the rest of the record 0xFF.
      {{0x80, 0x00, 0x53, 0x00, 0x49, 0x00, 0x4D, 0xFF, 0xFF}, "SIM"},
      {{0x80, 0x04, 0x1F, 0x04, 0x40, 0x04, 0x38, 0xFF, 0xFF, 0xFF}, "\xD0\x9F\xD1\x80\xD0\xB8"},
      // 0x81: 5 characters, base byte 0x13 (base 0x0980): "S" and four from the half page.
      {{0x81, 0x05, 0x13, 0x53, 0x95, 0xA6, 0xA6, 0xE7, 0xFF, 0xFF}, "S\xE0\xA6\x95\xE0\xA6\xA6\xE0\xA6\xA6\xE0\xA7\xA7"},
      // 0x82: 5 characters over base 0x0530: "-", U+0532, U+0583, "-", "1".
      {{0x82, 0x05, 0x05, 0x30, 0x2D, 0x82, 0xD3, 0x2D, 0x31, 0xFF}, "-\xD4\xB2\xD6\x83-1"},
      // GSM characters in both half-page forms, the escape included.
      {{0x81, 0x03, 0x00, 0x1B, 0x65, 0x00}, "\xE2\x82\xAC@"},
      // The plain GSM form.
      {{'P', 'I', 'N', 0x1B, 0x3C, 0xFF, 0xFF}, "PIN["},
  };
  for (const Case& c : cases) {
    char out[64];
    const int n = UI_ConvertAlphaIDToUTF8(out, c.in.data(), int(sizeof out), int(c.in.size()));
    EXPECT_EQ(std::string(out, size_t(n)), c.utf8);
    EXPECT_EQ(out[n], 0);
  }
}

TEST(Bidi, BaseDirectionsOfUtf8ParagraphsMatchFribidi) {
  const std::vector<std::string> words = {
      // Arabic, Farsi, Urdu, Latin
      "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8",
      "\xD9\x85\xDB\x8C\xD8\xB2", "\xDA\xAF\xD9\x84", "\xDA\x86\xD8\xB4\xD9\x85", "\xD9\xBE\xD8\xAF\xD8\xB1",
      "\xDA\x91\xDA\xA9\xDB\x92", "\xDB\x81\xDB\x92\xDA\xBA", "\xD9\xB9\xDA\x88\xDB\x92",
      "hello", "caf\xC3\xA9", "na\xC3\xAFve", "SMS", "Zo\xC3\xAB",
  };
  const std::vector<std::string> neutrals = {
      " ", "12", "\xD9\xA1\xD9\xA2",  // Arabic-Indic digits
      "\xDB\xB4\xDB\xB5",             // extended (Persian) digits
      "\xD8\x8C",                     // Arabic comma
      "\xDB\x94",                     // Urdu full stop
      ".", "(", "-", "%", "\xD9\x8E",  // a fatha mark
      "\xD8\x9F",                      // Arabic question mark
      "+", "#", "\xE2\x82\xAC",
  };
  std::mt19937 rng(10);
  int rtl = 0, ltr = 0, none = 0;
  for (int t = 0; t < 300; ++t) {
    std::string p;
    const int lead = int(rng() % 4);
    for (int i = 0; i < lead; ++i) p += neutrals[rng() % neutrals.size()];
    const int n = int(rng() % 6);
    for (int i = 0; i < n; ++i) {
      p += words[rng() % words.size()];
      p += neutrals[rng() % neutrals.size()];
    }
    FriBidiChar u[512];
    const FriBidiStrIndex len = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, p.data(), FriBidiStrIndex(p.size()), u);
    FriBidiCharType types[512];
    fribidi_get_bidi_types(u, len, types);
    const FriBidiParType dir = fribidi_get_par_direction(types, len);
    const int expected = dir == FRIBIDI_PAR_RTL ? BIDI_RTL : dir == FRIBIDI_PAR_LTR ? BIDI_LTR : BIDI_AUTO;
    const int ours = GetBidiBaseLevelUTF8(p.data(), int(p.size()), 0);
    EXPECT_EQ(ours, expected) << p;
    (expected == BIDI_RTL ? rtl : expected == BIDI_LTR ? ltr : none) += 1;
  }
  EXPECT_GT(rtl, 50);
  EXPECT_GT(ltr, 50);
  EXPECT_GT(none, 5);
}

TEST(ComposerSize, PageCountsAndRemainingAtThePartLimitsMatchGammu) {
  auto repeat = [](const std::vector<ucs>& unit, size_t n) {
    std::vector<ucs> v;
    for (size_t i = 0; i < n; ++i) v.insert(v.end(), unit.begin(), unit.end());
    return v;
  };
  auto with = [](std::vector<ucs> v, ucs c) {
    v.push_back(c);
    return v;
  };
  const std::vector<ucs> a{'a'}, cyr{0x0448}, ext{'['};
  std::vector<std::vector<ucs>> texts;
  for (size_t n : {1u, 159u, 160u, 161u, 305u, 306u, 307u, 459u, 460u}) texts.push_back(repeat(a, n));
  for (size_t n : {69u, 70u, 71u, 133u, 134u, 135u, 201u, 202u}) texts.push_back(repeat(cyr, n));
  for (size_t n : {79u, 80u, 81u}) texts.push_back(repeat(ext, n));
  // An extension character at the edge of a part goes whole to the next one.
  texts.push_back(with(repeat(a, 152), '['));
  texts.push_back(with(repeat(a, 159), '['));
  texts.push_back(with(repeat(a, 305), '['));
  texts.push_back(with(repeat(a, 304), 0x20AC));
  // One character without a GSM form makes the whole text UCS-2.
  texts.push_back(with(repeat(a, 69), 0x05D0));
  texts.push_back(with(repeat(a, 70), 0x05D0));

  std::vector<std::string> requests;
  for (const auto& t : texts) requests.push_back(request('C', t));
  const std::vector<std::string> answers = gammu(requests);
  ASSERT_EQ(answers.size(), texts.size()) << "python3-gammu did not answer";
  for (size_t i = 0; i < texts.size(); ++i) {
    uc0_0Init();
    ASSERT_EQ(UC_PROCESSCOMMAND(UC_CMD_CREATE_EDITOR, 1, int(UC_EDITOR_BODY)), UC_TRUE);
    std::vector<ucs> z = texts[i];
    z.push_back(0);
    ASSERT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), z.data()), UC_TRUE);
    u16 pages = 0;
    s16 remain = 0;
    ASSERT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_REMAIN_SIZE, 2, &pages, &remain), UC_TRUE);
    t_UcSize size;
    uc0_Measure(&gp_Editor->s_ItemList, nullptr, UC_CHAR_AUTO, &size);
    const int capacity = pages == 1 ? (size.v_Ucs2 ? 70 : 160) : (size.v_Ucs2 ? 67 : 153);
    EXPECT_EQ(std::to_string(pages) + "|" + std::to_string(capacity - remain), answers[i])
        << "text " << i << " of " << texts[i].size() << " characters";
  }
}

}  // namespace
