// The text utilities against outside references: Python's codecs for UTF-8 and UCS-2,
// python3-gammu for the GSM tables and the one-byte GSM form (a submitted SMS in the
// default alphabet, encoded and decoded), libosmocore's 7-bit coding for ASCII through a
// small program; the GSM 7-bit tests as a table; texts longer than every fixed buffer, cut
// and reported while the phone runs on. Run in a task of the process kit, as a caller's task
// runs them (UTF8Encode takes kernel memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_str.h"
#include "mmi_editor/ed_charset.h"
#include "process_kit.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kCaller = 42;

void boot() {
  KitOptions o;
  o.frames = false;
  o.tasks = {{15, 100, nullptr, {}, {kCaller}}};
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
}

void in_task(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kCaller, std::move(fn))); }

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string reference(const std::string& args) {
  return test_run_command(std::string("/usr/bin/python3 " HANDSET_DRAW_TEST_DIR "/text_reference.py ") + args);
}

std::string hex(const void* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02x", static_cast<const u8*>(p)[i]);
    s += b;
  }
  return s;
}

std::vector<u8> unhex(const std::string& h) {
  std::vector<u8> b;
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(u8(std::stoi(h.substr(i, 2), nullptr, 16)));
  return b;
}

std::string utf8_of(u16 c) {
  char out[4] = {};
  return std::string(out, size_t(UCS2toUTF8(&c, 1, out)));
}

// Valid texts in every UTF-8 length, Arabic, Latin-1 and the edge of the BMP.
const char* const kTexts[] = {
    "Hello, world", "caf\u00e9 cr\u00e8me \u00e0 la fran\u00e7aise", "\u0645\u0631\u062d\u0628\u0627 123",
    "\u20ac 5 \u00a3 3 \u00a5 1", "\u0394\u03a6\u0393 \u0416\u044f \u4e2d\u6587", "\u007f\u0080\u07ff\u0800\uffff",
    "", "a\nb\tc\rd",
};

}  // namespace

// UCS-2 in big-endian pairs to UTF-8 (UTF8Encode, ConvUCS2UTF8) and UTF-8 to UCS-2
// (UTF8Decode) agree with Python's codecs on valid text.
TEST(TextStrings, Utf8AndUcs2AgreeWithPythonsCodecs) {
  boot();
  std::vector<std::vector<u8>> be;
  {
    std::ofstream f(test_own_dir() + "/utf16be.txt");
    for (const char* t : kTexts) {
      std::vector<u16> w(std::strlen(t) + 1);
      in_task([&] { UTF8Decode(t, w.data(), int(std::strlen(t))); });
      std::vector<u8> b;
      for (size_t i = 0; w[i] != 0; ++i) b.insert(b.end(), {u8(w[i] >> 8), u8(w[i])});
      be.push_back(b);
      f << hex(b.data(), b.size()) << "\n";
    }
  }
  const std::vector<std::string> ref = lines(reference("utf8 " + test_own_dir() + "/utf16be.txt"));
  ASSERT_EQ(ref.size(), std::size(kTexts)) << "python3 " << "text_reference.py";
  for (size_t k = 0; k < std::size(kTexts); ++k) {
    std::istringstream row(ref[k]);
    std::string utf8, utf16le;
    row >> utf8 >> utf16le;
    const char* t = kTexts[k];
    // The decoder gives Python's UTF-16-LE, which is the host's UCS-2.
    std::vector<u16> w(std::strlen(t) + 1, 0xEEEE);
    int n = 0;
    in_task([&] { n = UTF8Decode(t, w.data(), int(std::strlen(t))); });
    EXPECT_EQ(hex(w.data(), size_t(n) * 2), utf16le) << "UTF8Decode of text " << k;
    EXPECT_EQ(hex(t, std::strlen(t)), utf8) << "the test's own text " << k;
    // Both encoders give Python's UTF-8 with a terminator.
    std::vector<char> a(be[k].size() * 3 + 4, char(0x5A)), b = a;
    std::copy(be[k].begin(), be[k].end(), a.begin());
    std::copy(be[k].begin(), be[k].end(), b.begin());
    int nb = 0;
    in_task([&] {
      UTF8Encode(a.data(), int(be[k].size()));
      nb = ConvUCS2UTF8(b.data(), int(be[k].size()));
    });
    if (!be[k].empty()) {
      EXPECT_EQ(hex(a.data(), std::strlen(a.data())), utf8) << "UTF8Encode of text " << k;
    }
    EXPECT_EQ(hex(b.data(), size_t(nb)), utf8) << "ConvUCS2UTF8 of text " << k;
    EXPECT_EQ(b[size_t(nb)], 0);
  }
  EXPECT_TRUE(kit_Defenses().empty());
}

// The lax decoder: a byte that starts no character gives one space and takes one byte; a
// character cut by the given length or the terminator is not read past it.
TEST(TextStrings, LaxUtf8DecodingGivesASpaceForAByteItCannotRead) {
  struct Case {
    const char* in;
    int length;
    std::vector<u16> out;
  } cases[] = {
      {"\xff", 1, {0x20}},
      {"a\x80z", 3, {'a', 0x20, 'z'}},
      {"\xf0\x9f\x98\x80", 4, {0x20, 0x20, 0x20, 0x20}},   // no four-byte forms: each byte a space
      {"\xe2\x82", 2, {0x20, 0x20}},                     // cut inside a character
      {"\xc3\xa9\xc3\xa9", 3, {0xE9, 0x20}},             // the length cuts the second
  };
  for (const Case& c : cases) {
    std::vector<u16> w(16, 0xEEEE);
    const int n = UTF8Decode(c.in, w.data(), c.length);
    w.resize(size_t(n));
    EXPECT_EQ(w, c.out) << hex(c.in, size_t(c.length));
  }
  u16 one = 0;
  EXPECT_EQ(UTF8DecodeOneChar("\xff", &one), 1);
  EXPECT_EQ(one, 0x20);
}

// The three GSM tables against gammu: every code of the default alphabet, every code of the
// extension table and every Latin-1 character; lk_GsmToUTF8 and LcdToGsm over all of them.
TEST(TextStrings, GsmTablesAndConversionsAgreeWithGammu) {
  boot();
  // Default alphabet.
  const std::vector<std::string> dec = lines(reference("gsm-decode"));
  ASSERT_EQ(dec.size(), 127u) << "python3-gammu (scripts/setup.sh)";
  for (const std::string& l : dec) {
    std::istringstream row(l);
    int code = 0;
    std::string u;
    row >> code >> u;
    ASSERT_EQ(u.size(), 4u) << l;
    const u16 want = u16(std::stoi(u, nullptr, 16));
    EXPECT_EQ(ui_GsmToUnicodeTab[code], want) << "GSM code " << code;
    // One-byte form: "@" is 0x80.
    char buf[8] = {char(code == 0 ? 0x80 : code)};
    in_task([&] { lk_GsmToUTF8(buf, 1); });
    EXPECT_EQ(std::string(buf), utf8_of(want)) << "lk_GsmToUTF8 of code " << code;
  }
  EXPECT_EQ(ui_GsmToUnicodeTab[0x1B], 0x20) << "the escape reads as a space";
  // Extension table: gammu answers U+00B9 and the base character where the table has
  // nothing. Code 0x0A (page break) is shown as a line feed here, gammu gives a form feed.
  const std::vector<std::string> ext = lines(reference("gsm-ext"));
  ASSERT_EQ(ext.size(), 128u);
  int defined = 0;
  for (const std::string& l : ext) {
    std::istringstream row(l);
    int code = 0;
    std::string u;
    row >> code >> u;
    const u16 first = u16(std::stoi(u.substr(0, 4), nullptr, 16));
    const bool none = first == 0x00B9 || code == 0x1B;
    const u16 want = code == 0x0A ? u16(0x0A) : none ? u16(0) : first;
    EXPECT_EQ(ui_EXT_GsmToUnicodeTab[code], want) << "extension code " << code;
    defined += want != 0;
    char buf[8] = {char(0x80 + code)};
    if (code == 0) continue;
    in_task([&] { lk_GsmToUTF8(buf, 1); });
    // A byte above 0x80 without an extension character is that Latin-1 character.
    EXPECT_EQ(std::string(buf), utf8_of(want != 0 ? want : u16(0x80 + code))) << "lk_GsmToUTF8 of " << 0x80 + code;
  }
  EXPECT_EQ(defined, 10);
  // Latin-1: where gammu's encoding gives the character back, the table holds its septets
  // (an extension character as 0x80 + its code); where it approximates, the table says
  // there is no GSM form.
  const std::vector<std::string> lat = lines(reference("gsm-latin1"));
  ASSERT_EQ(lat.size(), 2u + 0xE0);
  std::string all, want_all;
  for (const std::string& l : lat) {
    std::istringstream row(l);
    int c = 0, exact = 0;
    std::string sept;
    row >> c >> sept >> exact;
    const std::vector<u8> s = unhex(sept);
    u8 want = UI_GSM_NONE;
    // gammu writes U+00B9 as a lone escape septet, its own mark of the escape: no form.
    if (exact && s.size() == 1 && s[0] != 0x1B) want = s[0] == 0 ? 0x80 : s[0];
    if (exact && s.size() == 2 && s[0] == 0x1B) want = u8(0x80 + s[1]);
    EXPECT_EQ(ui_UnicodeToGsmTab[c], want) << "Latin-1 " << c << " (gammu " << sept << ")";
    all += char(c);
    want_all += char(want);
  }
  std::vector<char> buf(all.begin(), all.end());
  buf.push_back(char(0x5A));
  in_task([&] { LcdToGsm(buf.data(), int(all.size())); });
  EXPECT_EQ(std::string(buf.data(), all.size()), want_all);
  EXPECT_EQ(buf[all.size()], 0) << "terminated after the length";
  // Control characters other than line feed and carriage return become spaces.
  EXPECT_EQ(ui_UnicodeToGsmTab[0x09], 0x20);
  EXPECT_TRUE(kit_Defenses().empty());
}

// ASCII against libosmocore's 7-bit coding (gsm_7bit_encode_n and gsm_7bit_decode_n): where
// its encoding decodes back to the character, LcdToGsm gives its septets; its decoding of
// each code to ASCII is lk_GsmToUTF8's.
TEST(TextStrings, AsciiAgreesWithLibosmocoresSevenBitCoding) {
  boot();
  const std::vector<std::string> ref = lines(test_run_command(HANDSET_GSM7_OSMOCOM_REF));
  ASSERT_EQ(ref.size(), 95u + 127u) << HANDSET_GSM7_OSMOCOM_REF;
  struct Row {
    char kind;   // E: an ASCII character's septets; D: a code's decoding
    int n;
    std::string hex;
  };
  std::vector<Row> rows;
  for (const std::string& l : ref) {
    Row r{};
    std::istringstream(l) >> r.kind >> r.n >> r.hex;
    rows.push_back(r);
  }
  std::map<int, std::string> encoded;   // ASCII -> septets
  std::map<int, int> decoded;           // GSM code -> ASCII
  for (const Row& r : rows) {
    const std::vector<u8> b = unhex(r.hex);
    if (r.kind == 'E') encoded[r.n] = r.hex;
    if (r.kind == 'D' && b.size() == 1 && b[0] < 0x80) decoded[r.n] = b[0];
  }
  // libosmocore decodes some letters to ASCII look-alikes (capital lambda as "^"): only
  // a decoding its encoder takes back to the same code is a reference.
  for (auto it = decoded.begin(); it != decoded.end();) {
    char code[3];
    snprintf(code, sizeof code, "%02x", it->first);
    it = encoded[it->second] == code ? std::next(it) : decoded.erase(it);
  }
  int compared = 0;
  for (const auto& [c, h] : encoded) {
    const std::vector<u8> s = unhex(h);
    const bool back = (s.size() == 1 && decoded.count(s[0]) && decoded[s[0]] == c) || s.size() == 2;
    if (!back) continue;
    char buf[4] = {char(c)};
    in_task([&] { LcdToGsm(buf, 1); });
    const u8 want = s.size() == 2 ? u8(0x80 + s[1]) : s[0] == 0 ? u8(0x80) : s[0];
    EXPECT_EQ(u8(buf[0]), want) << "LcdToGsm of '" << char(c) << "' (libosmocore " << h << ")";
    ++compared;
  }
  EXPECT_GE(compared, 90);
  for (const auto& [code, ascii] : decoded) {
    char buf[4] = {char(code == 0 ? 0x80 : code)};
    in_task([&] { lk_GsmToUTF8(buf, 1); });
    EXPECT_EQ(std::string(buf), std::string(1, char(ascii))) << "lk_GsmToUTF8 of code " << code;
  }
}

// Whether a text goes in the default alphabet without extension characters; the symbol
// test refuses U+00A1..U+00BF as well.
TEST(TextStrings, GsmSevenBitTests) {
  struct Case {
    std::vector<u16> text;
    bool all_ascii, sym;
  } cases[] = {
      {{}, true, true},
      {{'H', 'i', '@', '$'}, true, true},
      {{'['}, false, false},
      {{0xA3}, true, false},                // pound: in the alphabet, but a symbol
      {{0xBF, 'a'}, true, false},
      {{0xE9, 0xC7, 0xDF}, true, true},
      {{0x20AC}, false, false},             // euro: beyond Latin-1
      {{0xC0}, false, false},               // no GSM form
      {{'a', '\n', '\r'}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<u16> t = c.text;
    t.push_back(0);
    EXPECT_EQ(ChkAllASCII(t.data()), c.all_ascii) << hex(t.data(), t.size() * 2);
    EXPECT_EQ(ChkSymUnicode(t.data()), c.sym) << hex(t.data(), t.size() * 2);
  }
}

// The 16-bit string functions on their edges.
TEST(TextStrings, SixteenBitStrings) {
  const u16 ab[] = {'a', 'b', 0}, abc[] = {'a', 'b', 'c', 0};
  EXPECT_EQ(ustrncmp(ab, abc, 3), -1);
  EXPECT_EQ(ustrncmp(ab, abc, 2), 0);
  EXPECT_EQ(ustrncmp(abc, ab, 3), 1);
  EXPECT_EQ(ustrlen(nullptr), 0);
  u16 buf[8] = {0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777};
  ustrncpy(buf, abc, 2);
  EXPECT_EQ(buf[2], 0);
  ustrcat(buf, abc);
  EXPECT_EQ(ustrlen(buf), 5);
  const char pairs[] = {'A', 0, 'b', 0, char(0xFF), char(0xFF), 'c', 0};
  EXPECT_EQ(strlen16(pairs), 4);
  char asc[4] = {};
  ConvUcs2Asc(pairs, asc, 8);
  EXPECT_STREQ(asc, "Ab");
  char wide[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ConvAsc2Ucs("Hi\xff", wide, 8);
  EXPECT_EQ(hex(wide, 6), "480069000101");
}

// A 5,000-character message text reaches every fixed buffer: each conversion cuts it at a
// character boundary within its buffer, reports the cut as a non-fatal error, and the phone
// runs on (AddressSanitizer watches every write).
TEST(TextStrings, LongTextsAreCutAndReportedAtEveryBound) {
  boot();
  std::string msg;
  while (msg.size() < 5000) msg += "Caf\xc3\xa9 \xe2\x82\xac";   // 1-, 2- and 3-byte characters
  // lk_GsmToUTF8: 600 input bytes at most (it used to stop the phone).
  std::vector<char> gsm(5000 * 3 + 1, 'a');
  gsm[5000] = 0;
  std::memset(gsm.data(), 0xE5, 5000);   // euro signs: three UTF-8 bytes each
  in_task([&] { lk_GsmToUTF8(gsm.data(), 5000); });
  EXPECT_EQ(std::strlen(gsm.data()), 600u * 3);
  EXPECT_EQ(kit_DefenseCount(LK_STR_ERR_GSM_TO_UTF8), 1u);
  // LcdToGsm: 1,800 bytes.
  std::vector<char> lat(5001, 'x');
  lat[5000] = 0;
  in_task([&] { LcdToGsm(lat.data(), 5000); });
  EXPECT_EQ(std::strlen(lat.data()), 1800u);
  EXPECT_EQ(kit_DefenseCount(LK_STR_ERR_LCD_TO_GSM), 1u);
  // ConvUCS2UTF8: 1,200 output bytes, never half a character.
  std::vector<char> pairs(5000 * 2 + 1);
  for (size_t i = 0; i < 5000; ++i) {
    pairs[2 * i] = char(0x20);
    pairs[2 * i + 1] = char(0xAC);   // U+20AC: three bytes
  }
  int n = 0;
  in_task([&] { n = ConvUCS2UTF8(pairs.data(), 10000); });
  EXPECT_EQ(n, 1200);
  EXPECT_EQ(std::strlen(pairs.data()), 1200u);
  EXPECT_EQ(kit_DefenseCount(LK_STR_ERR_UCS2_UTF8), 1u);
  // UTF8Decode: 1,001 characters.
  std::vector<u16> w(1002 + 8, 0xEEEE);
  in_task([&] { n = UTF8Decode(msg.c_str(), w.data(), int(msg.size())); });
  EXPECT_EQ(n, 1001);
  EXPECT_EQ(w[1001], 0);
  EXPECT_EQ(w[1002], 0xEEEE);
  EXPECT_EQ(kit_FatalCode(), 0u);
  // The phone runs on: the task still answers.
  kit_Run(100 * VTIME_NS_PER_MS);
  bool answered = false;
  in_task([&] { answered = true; });
  EXPECT_TRUE(answered);
}
