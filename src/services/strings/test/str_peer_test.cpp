// The string library against outside references on corpora of valid and invalid input:
// Python's strict codecs (utf-8, utf-16-be, latin-1) and iconv for UTF-8 and UCS-2,
// qprint both ways for quoted-printable, python3-vobject for the Versit escaping and Perl's
// Encode::GSM0338 for the GSM alphabet. Where this library differs on purpose the test
// says so: UCS-2 holds no character beyond U+FFFF (UTF-8 four-byte forms become U+FFFF and
// are reported as not convertible; surrogate pairs in UCS-2 input are refused), and GSM
// code 0x09 is U+00E7 here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "strings/str.h"
#include "test_support/temp_dir.h"

namespace {

using Bytes = std::vector<u8>;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0; }

std::string hex(const Bytes& b) {
  std::string s;
  char buf[3];
  for (u8 x : b) {
    snprintf(buf, sizeof buf, "%02x", x);
    s += buf;
  }
  return s;
}

void write_file(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Runs the reference script over the lines and answers its lines (hex or ERR).
std::vector<std::string> python(const char* mode, const std::vector<Bytes>& lines) {
  const std::string path = test_own_dir() + "/" + mode + ".in";
  std::ofstream f(path);
  for (const Bytes& b : lines) f << hex(b) << "\n";
  f.close();
  std::istringstream out(run(std::string("/usr/bin/python3 ") + STR_PEER_SCRIPT + " " + mode + " " + path));
  std::vector<std::string> answers;
  for (std::string line; std::getline(out, line);) answers.push_back(line);
  return answers;
}

// Ours: UTF-8 to UCS-2 (without its count), or "ERR" for a refusal; *result gets the code.
std::string ours_utf8(const Bytes& in, u8* result) {
  std::vector<u8> out(2 + 2 * in.size() + 2);
  *result = strC8_CnvFromUcs2EncUtf8ToUcs2WithLen(in.data(), u32(in.size()), out.data(), u32(out.size()));
  if (*result > STR_OUTPUT_FULL) return "ERR";
  const u32 n = str06_ExtractLenFromUcs2WithLen(out.data());
  return hex(Bytes(out.begin() + 2, out.begin() + 2 + n));
}

std::string ours_from_ucs2(const Bytes& units, u8 charset, u8* result) {
  Bytes in = {u8(units.size() / 2 >> 8), u8(units.size() / 2)};
  in.insert(in.end(), units.begin(), units.end());
  std::vector<u8> out(4 * units.size() + 4);
  u32 n = 0;
  *result = strC7_CnvFromUcs2WithLen(in.data(), charset, STR_ENC_NONE, u32(out.size()), out.data(), &n);
  if (*result > STR_OUTPUT_FULL) return "ERR";
  return hex(Bytes(out.begin(), out.begin() + n));
}

bool has_four_byte_form(const Bytes& b) {
  for (u8 x : b)
    if (x >= 0xF0 && x <= 0xF4) return true;
  return false;
}

// Hand-picked edges, then seeded random mixtures of lead, continuation and plain bytes.
std::vector<Bytes> utf8_corpus() {
  std::vector<Bytes> c = {
      {'h', 'e', 'l', 'l', 'o'}, {'C', 'a', 'f', 0xC3, 0xA9}, {0xCE, 0x95, 0xCE, 0xBB}, {0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87},
      {0xD7, 0xA9, 0xD7, 0x9C}, {0xEF, 0xBF, 0xBD}, {0xEF, 0xBF, 0xBF}, {0xE0, 0xA0, 0x80}, {0xC2, 0x80}, {0xED, 0x9F, 0xBF},
      {0xEE, 0x80, 0x80}, {0x7F}, {0x00},
      // invalid: overlong, surrogate, beyond U+10FFFF, truncated, stray
      {0xC0, 0xAF}, {0xC1, 0xBF}, {0xC0, 0x80}, {0xE0, 0x80, 0xAF}, {0xE0, 0x9F, 0xBF}, {0xED, 0xA0, 0x80},
      {0xED, 0xBF, 0xBF}, {0xF0, 0x80, 0x80, 0x80}, {0xF0, 0x8F, 0xBF, 0xBF}, {0xF4, 0x90, 0x80, 0x80},
      {0xF5, 0x80, 0x80, 0x80}, {0xFF}, {0xFE, 0xFF}, {0x80}, {0xBF}, {'a', 'b', 'c', 0xC3}, {0xE4, 0xB8},
      {0xF0, 0x9F, 0x98}, {'a', 0x80, 'b'},
      // valid beyond UCS-2
      {0xF0, 0x9F, 0x98, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF},
  };
  std::mt19937 rng(4242);
  const u8 pieces[] = {'a', 'Z', 0x00, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int i = 0; i < 400; ++i) {
    Bytes b(1 + rng() % 6);
    for (u8& x : b) x = pieces[rng() % sizeof pieces];
    c.push_back(b);
  }
  return c;
}

TEST(StrPeer, Utf8ToUcs2AgreesWithPythonsStrictCodec) {
  const std::vector<Bytes> corpus = utf8_corpus();
  const std::vector<std::string> ref = python("utf8", corpus);
  ASSERT_EQ(ref.size(), corpus.size()) << "python3 with the reference script";
  int refused = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    u8 r = 0;
    const std::string ours = ours_utf8(corpus[i], &r);
    if (ref[i] != "ERR" && has_four_byte_form(corpus[i])) {
      // Beyond UCS-2: the character becomes U+FFFF and the result says it was lost.
      EXPECT_TRUE(r == STR_NOT_CONVERTIBLE || r == STR_NONE_CONVERTIBLE) << hex(corpus[i]);
      continue;
    }
    EXPECT_EQ(ours, ref[i]) << hex(corpus[i]) << " result " << int(r);
    if (ref[i] == "ERR") {
      EXPECT_EQ(r, STR_INVALID_INPUT_ENCODING) << hex(corpus[i]);
      ++refused;
    }
  }
  EXPECT_GT(refused, 50) << "the corpus holds invalid input";
}

TEST(StrPeer, Utf8ToUcs2AgreesWithIconv) {
  if (!have("iconv")) GTEST_SKIP() << "iconv is not installed";
  const std::vector<Bytes> corpus = utf8_corpus();
  const std::string in = test_own_dir() + "/iconv.in";
  const std::string out = test_own_dir() + "/iconv.out";
  for (size_t i = 0; i < 60; ++i) {  // the hand-picked edges and some of the mixtures
    const Bytes& b = corpus[i];
    if (has_four_byte_form(b)) continue;
    write_file(in, b);
    const int status = std::system(("iconv -f UTF-8 -t UTF-16BE " + in + " > " + out + " 2>/dev/null").c_str());
    u8 r = 0;
    const std::string ours = ours_utf8(b, &r);
    if (status != 0)
      EXPECT_EQ(ours, "ERR") << hex(b);
    else
      EXPECT_EQ(ours, hex(read_file(out))) << hex(b);
  }
}

TEST(StrPeer, Ucs2ToUtf8AgreesWithPythonAndIconvExceptThatPairsAreRefused) {
  std::vector<Bytes> corpus = {{0x00, 0x41}, {0x00, 0xE9, 0x4E, 0x2D}, {0xFF, 0xFD}, {0xFF, 0xFF}, {0x07, 0xFF, 0x08, 0x00},
                               {0xD8, 0x00}, {0xDC, 0x00, 0x00, 0x41}, {0x00, 0x41, 0xDB, 0xFF}, {0xD8, 0x3D, 0xDE, 0x00}};
  std::mt19937 rng(77);
  const u16 units[] = {0x0041, 0x00FF, 0x0100, 0x07FF, 0x0800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF};
  for (int i = 0; i < 300; ++i) {
    Bytes b;
    for (u32 n = 1 + rng() % 4; n > 0; --n) {
      const u16 u = units[rng() % std::size(units)];
      b.push_back(u8(u >> 8));
      b.push_back(u8(u));
    }
    corpus.push_back(b);
  }
  const std::vector<std::string> ref = python("utf16", corpus);
  ASSERT_EQ(ref.size(), corpus.size());
  const std::string in = test_own_dir() + "/ucs2.in";
  const std::string out = test_own_dir() + "/ucs2.out";
  for (size_t i = 0; i < corpus.size(); ++i) {
    bool surrogate = false;
    for (size_t k = 0; k < corpus[i].size(); k += 2) surrogate = surrogate || (corpus[i][k] >= 0xD8 && corpus[i][k] <= 0xDF);
    u8 r = 0;
    const std::string ours = ours_from_ucs2(corpus[i], STR_CHARSET_UTF8, &r);
    if (surrogate) {
      // UCS-2 has no surrogates: Python refuses lone ones and reads pairs; we refuse both.
      EXPECT_EQ(r, STR_INVALID_INPUT_ENCODING) << hex(corpus[i]);
      continue;
    }
    EXPECT_EQ(ours, ref[i]) << hex(corpus[i]);
    if (i < 12) {
      write_file(in, corpus[i]);
      ASSERT_EQ(std::system(("iconv -f UTF-16BE -t UTF-8 " + in + " > " + out).c_str()), 0);
      EXPECT_EQ(ours, hex(read_file(out))) << hex(corpus[i]);
    }
  }
}

TEST(StrPeer, Latin1BothWaysAgreesWithPython) {
  std::vector<Bytes> ucs2;
  for (u32 c = 0; c < 0x100; ++c) ucs2.push_back({0, u8(c)});
  for (u16 c : {0x0100, 0x20AC, 0x4E2D, 0xFFFD}) ucs2.push_back({u8(c >> 8), u8(c)});
  const std::vector<std::string> ref = python("latin1", ucs2);
  ASSERT_EQ(ref.size(), ucs2.size());
  for (size_t i = 0; i < ucs2.size(); ++i) {
    u8 r = 0;
    const std::string ours = ours_from_ucs2(ucs2[i], STR_CHARSET_ISO88591, &r);
    if (ref[i] == "ERR") {
      EXPECT_EQ(r, STR_NONE_CONVERTIBLE) << hex(ucs2[i]);
      EXPECT_EQ(ours, "3f");
    } else {
      EXPECT_EQ(ours, ref[i]) << hex(ucs2[i]);
      // and back: one byte to the same UCS-2 character
      const u8 byte = ucs2[i][1];
      u8 out[4];
      ASSERT_EQ(strC6_CnvToUcs2WithLen(&byte, 1, STR_CHARSET_ISO88591, STR_ENC_NONE, sizeof out, out), STR_OK);
      EXPECT_EQ(hex(Bytes(out + 2, out + 4)), hex(ucs2[i]));
    }
  }
}

std::vector<Bytes> qp_corpus() {
  std::vector<Bytes> c;
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  c.push_back(text(std::string(200, 'x')));
  c.push_back(text("tab\there, trailing space \nnew line\r\nequals = sign ==="));
  c.push_back(text(std::string(74, 'y') + "\xE9\xE9\xE9" + std::string(80, '=')));
  std::mt19937 rng(2045);
  for (int i = 0; i < 30; ++i) {
    Bytes b(1 + rng() % 400);
    for (u8& x : b) x = u8(rng() % 3 == 0 ? rng() : 'a' + rng() % 26);
    c.push_back(b);
  }
  return c;
}

TEST(StrPeer, QuotedPrintableWrittenHereDecodesWithQprintAndLinesStayWithin76) {
  if (!have("qprint")) GTEST_SKIP() << "qprint is not installed (scripts/setup.sh)";
  const std::string file = test_own_dir() + "/qp.txt";
  const std::string decoded = test_own_dir() + "/qp.bin";
  for (const Bytes& data : qp_corpus()) {
    Bytes in = {u8(data.size() >> 8), u8(data.size())};
    for (u8 x : data) in.insert(in.end(), {0, x});
    std::vector<u8> out(data.size() * 4 + 16);
    u32 n = 0;
    ASSERT_EQ(strC7_CnvFromUcs2WithLen(in.data(), STR_CHARSET_ISO88591, STR_ENC_QUOPRINT, u32(out.size()), out.data(), &n),
              STR_OK);
    out.resize(n);
    const std::string encoded(out.begin(), out.end());
    size_t start = 0;
    for (size_t end; (end = encoded.find("\r\n", start)) != std::string::npos; start = end + 2)
      EXPECT_LE(end - start, 76u) << encoded;
    EXPECT_LE(encoded.size() - start, 76u) << encoded;
    write_file(file, out);
    ASSERT_EQ(std::system(("qprint -d " + file + " " + decoded).c_str()), 0);
    EXPECT_EQ(hex(read_file(decoded)), hex(data)) << encoded;
  }
}

TEST(StrPeer, QprintOutputDecodesHere) {
  if (!have("qprint")) GTEST_SKIP() << "qprint is not installed (scripts/setup.sh)";
  const std::string file = test_own_dir() + "/qp-in.bin";
  const std::string encoded_file = test_own_dir() + "/qp-in.txt";
  for (const Bytes& data : qp_corpus()) {
    write_file(file, data);
    ASSERT_EQ(std::system(("qprint -e -b " + file + " " + encoded_file).c_str()), 0);
    const Bytes encoded = read_file(encoded_file);
    std::vector<u8> out(2 * encoded.size() + 2);
    ASSERT_EQ(strC6_CnvToUcs2WithLen(encoded.data(), u32(encoded.size()), STR_CHARSET_ISO88591, STR_ENC_QUOPRINT,
                                     u32(out.size()), out.data()),
              STR_OK);
    Bytes back;
    for (u32 k = 0; k < str06_ExtractLenFromUcs2WithLen(out.data()); k += 2) back.push_back(out[3 + k]);
    EXPECT_EQ(hex(back), hex(data));
  }
  // UTF-8 text in quoted-printable, soft breaks falling inside its characters.
  std::string utf8;
  for (int i = 0; i < 40; ++i) utf8 += "\xE4\xB8\xAD\xC3\xA9";
  write_file(file, Bytes(utf8.begin(), utf8.end()));
  ASSERT_EQ(std::system(("qprint -e -b " + file + " " + encoded_file).c_str()), 0);
  const Bytes encoded = read_file(encoded_file);
  std::vector<u8> out(2 * encoded.size() + 2);
  ASSERT_EQ(strC6_CnvToUcs2WithLen(encoded.data(), u32(encoded.size()), STR_CHARSET_UTF8, STR_ENC_QUOPRINT,
                                   u32(out.size()), out.data()),
            STR_OK);
  ASSERT_EQ(str06_ExtractLenFromUcs2WithLen(out.data()), 160u);
  EXPECT_EQ(hex(Bytes(out.begin() + 2, out.begin() + 6)), "4e2d00e9");
  EXPECT_EQ(hex(Bytes(out.begin() + 158, out.begin() + 162)), "4e2d00e9");
}

TEST(StrPeer, VersitEscapingReadsBackThroughVobject) {
  const std::vector<std::u16string> texts = {u"a;b", u"back\\slash", u";\\;\\\\;", u"Gr\u00FC\u00DFe; \u4E2D\u6587\\",
                                             u"end\\", u"\\n is not a line break"};
  std::vector<Bytes> escaped;
  std::vector<std::string> expected;
  for (const std::u16string& t : texts) {
    Bytes in = {u8(t.size() >> 8), u8(t.size())};
    for (char16_t ch : t) in.insert(in.end(), {u8(ch >> 8), u8(ch)});
    std::vector<u8> out(8 * t.size());
    u32 n = 0;
    ASSERT_EQ(strC7_CnvFromUcs2WithLen(in.data(), STR_CHARSET_UTF8, STR_ENC_VERSIT, u32(out.size()), out.data(), &n),
              STR_OK);
    escaped.emplace_back(out.begin(), out.begin() + n);
    std::vector<u8> plain(8 * t.size());
    ASSERT_EQ(strC7_CnvFromUcs2WithLen(in.data(), STR_CHARSET_UTF8, STR_ENC_NONE, u32(plain.size()), plain.data(), &n),
              STR_OK);
    expected.push_back(hex(Bytes(plain.begin(), plain.begin() + n)));
  }
  const std::vector<std::string> ref = python("vobject", escaped);
  ASSERT_EQ(ref.size(), texts.size()) << "python3-vobject (scripts/setup.sh)";
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(ref[i], expected[i]) << hex(escaped[i]);
}

TEST(StrPeer, GsmAlphabetAgreesWithPerlExceptCode09) {
  // Perl's table, code by code: "code:UCS-2" pairs.
  const std::string decoded = run(
      "perl -MEncode -e 'for (0..127) { next if $_ == 0x1B; printf \"%02X:%04X\\n\", $_, ord(decode(\"gsm0338\", chr($_))) }'");
  std::istringstream lines(decoded);
  int codes = 0;
  for (std::string line; std::getline(lines, line);) {
    const u32 code = u32(std::stoul(line.substr(0, 2), nullptr, 16));
    const u32 perl = u32(std::stoul(line.substr(3), nullptr, 16));
    const u8 gsmat80[2] = {0, u8(code == 0 ? 0x80 : code)};
    u8 ch[2];
    ASSERT_EQ(strA5_CnvCharGsmat80ToUcs2(gsmat80, ch), STR_OK) << line;
    const u32 ours = u32(ch[0] << 8 | ch[1]);
    if (code == 0x09) {
      EXPECT_EQ(perl, 0x00C7u);
      EXPECT_EQ(ours, 0x00E7u);
    } else {
      EXPECT_EQ(ours, perl) << line;
    }
    ++codes;
  }
  ASSERT_EQ(codes, 127) << "perl with Encode";
  // Encoding: where Perl has one code, ours is that code, exact; where Perl needs the
  // escape or has none, ours is not exact.
  const std::vector<u16> chars = {0x0040, 0x00A3, 0x0394, 0x00E9, 0x00C7, 0x00E7, 0x005B, 0x007B, 0x20AC, 0x005C,
                                  0x00A9, 0x4E2D, 0x0041, 0x00E0, 0x00DF, 0x000A, 0x007E, 0x00A0, 0x05D0};
  for (u16 c : chars) {
    char cmd[200];
    snprintf(cmd, sizeof cmd,
             "perl -MEncode -e 'my $s = encode(\"gsm0338\", chr(0x%04X), Encode::FB_QUIET); print unpack(\"H*\", $s)'", c);
    const std::string perl = run(cmd);
    const u8 in[2] = {u8(c >> 8), u8(c)};
    u8 out[2];
    const u8 r = strA4_CnvCharUcs2ToGsmat80(in, out);
    if (c == 0x00E7) {
      EXPECT_EQ(r, STR_OK);
      EXPECT_EQ(out[1], 0x09);
    } else if (c == 0x00C7) {
      EXPECT_EQ(perl, "09");
      EXPECT_EQ(r, STR_APPROXIMATED);
    } else if (perl.size() == 2) {
      const u32 code = u32(std::stoul(perl, nullptr, 16));
      EXPECT_EQ(r, STR_OK) << std::hex << c;
      EXPECT_EQ(out[1], code == 0 ? 0x80 : code) << std::hex << c;
    } else {
      EXPECT_NE(r, STR_OK) << std::hex << c << " perl " << perl;
    }
  }
}

}  // namespace
