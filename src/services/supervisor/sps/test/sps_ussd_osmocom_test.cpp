// USSD texts against the system's libosmocore: the packing with its carriage-return
// padding and the unpacking of network texts, on random texts (fixed seed, so a failure
// reproduces); UCS-2 texts as a table.
//
// The texts use characters whose GSM code is their ASCII code, so that the platform
// string and libosmocore's input are the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <osmocom/gsm/gsm_utils.h>
}

#include "sps/sps_ussd.h"
#include "supervisor/upv.h"

namespace {

class SpsUssd : public ::testing::Test {
 protected:
  void SetUp() override { upv_InitLibraryData(); }
};

std::string random_text(std::mt19937& rng, int length, bool ends_in_cr) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 *#+-.,:;?!%&'()/=<>\r";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string t;
  for (int i = 0; i < length; ++i) t += kChars[pick(rng)];
  if (ends_in_cr && !t.empty()) t.back() = '\r';
  return t;
}

std::string hex(const u8* b, int n) {
  std::string s;
  char x[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(x, sizeof x, "%02X", b[i]);
    s += x;
  }
  return s;
}

TEST_F(SpsUssd, PackingAndUnpackingAgreeWithLibosmocore) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> len(1, 160);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int i = 0; i < 20000; ++i) {
    // The padding cases first (7, 8 and 8 ending in a carriage return, and their
    // multiples), then any length.
    const int length = i < 300 ? 8 * (1 + i % 20) - (i % 3 == 0 ? 1 : 0) : len(rng);
    const std::string text = random_text(rng, length, i < 300 ? i % 3 == 2 : coin(rng) == 0);
    SCOPED_TRACE(::testing::Message() << "case " << i << " length " << length);

    u8 ours[SPS_USSD_MAX_OCTETS] = {};
    const u8 octets = sps2_101FormatPackedUssd(text.c_str(), ours, sizeof ours);
    u8 theirs[SPS_USSD_MAX_OCTETS + 8] = {};
    int their_octets = 0;
    gsm_7bit_encode_n_ussd(theirs, sizeof theirs, text.c_str(), &their_octets);
    if (their_octets > SPS_USSD_MAX_OCTETS) continue;  // beyond the parameter: cut by us
    ASSERT_EQ(octets, their_octets);
    ASSERT_EQ(hex(ours, octets), hex(theirs, their_octets));

    t_sps_UssdString decoded{};
    ASSERT_TRUE(sps4_101UssdString(true, 0x0F, ours, octets, &decoded));
    EXPECT_EQ(decoded.v_Alphabet, 0);
    // Where the septets fill their octets the last octet is one whole septet, the one
    // libosmocore looks at for a padding carriage return: there both must agree. (On
    // other lengths it tests the raw last octet shifted, which can read a carriage
    // return out of two septets' bits: "abcdefghijk" loses its "k".)
    const u32 septets = octets * 8u / 7u;
    const std::string got(reinterpret_cast<const char*>(decoded.a_UssdString));
    if (septets % 8 == 0) {
      char osmo[SPS_USSD_TEXT_SIZE + 8] = {};
      gsm_7bit_decode_n_ussd(osmo, sizeof osmo, ours, static_cast<u8>(septets));
      ASSERT_EQ(got, std::string(osmo));
    }
    // A text ending in two carriage returns on a full octet is the one the padding cannot
    // tell from a padded one; every other text comes back whole.
    if (!(length % 8 == 1 && text.size() > 1 && text[length - 2] == '\r' && text[length - 1] == '\r')) {
      ASSERT_EQ(got, text);
    }
  }
}

TEST_F(SpsUssd, TheThreePaddingCases) {
  struct Case {
    const char* text;
    u8 octets;
    u8 last;
  } cases[] = {
      {"1234567", 7, 0x1A},    // seven characters: a carriage return fills the last septet
      {"12345678", 7, 0x70},   // eight: full octets, nothing added
      {"1234567\r", 8, 0x0D},  // eight ending in a carriage return: a second one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    u8 out[16] = {};
    const u8 n = sps2_101FormatPackedUssd(c.text, out, sizeof out);
    EXPECT_EQ(n, c.octets);
    EXPECT_EQ(out[n - 1], c.last);
    t_sps_UssdString back{};
    sps4_101UssdString(true, 0x0F, out, n, &back);
    EXPECT_STREQ(reinterpret_cast<const char*>(back.a_UssdString), c.text);
  }
}

TEST_F(SpsUssd, Ucs2TextsLoseTheirTrailingCarriageReturns) {
  struct Case {
    std::vector<u8> in;
    u8 dcs;
    std::vector<u8> text;
  } cases[] = {
      {{0x04, 0x1F, 0x00, 0x0D}, 0x48, {0x04, 0x1F}},
      {{0x04, 0x1F, 0x00, 0x41, 0x00, 0x0D, 0x00, 0x0D}, 0x48, {0x04, 0x1F, 0x00, 0x41}},
      {{0x00, 0x0D, 0x04, 0x1F}, 0x48, {0x00, 0x0D, 0x04, 0x1F}},  // only at the end
      {{0x00, 0x0D}, 0x48, {}},
  };
  for (const Case& c : cases) {
    t_sps_UssdString out{};
    ASSERT_TRUE(sps4_101UssdString(true, c.dcs, c.in.data(), static_cast<u8>(c.in.size()), &out));
    EXPECT_EQ(out.v_Alphabet, 2);
    EXPECT_EQ(std::vector<u8>(out.a_UssdString, out.a_UssdString + c.text.size()), c.text);
    EXPECT_EQ(out.a_UssdString[c.text.size()], 0xFF);
    EXPECT_EQ(out.a_UssdString[c.text.size() + 1], 0xFF);
  }
  // Sending: fillers dropped, bytes as they are.
  const u8 app[6] = {0x04, 0x1F, 0x00, 0x41, 0xFF, 0xFF};
  u8 out[8] = {};
  bool valid = false;
  EXPECT_EQ(sps2_104FormatUssd(2, app, sizeof app, out, sizeof out, &valid), 4);
  EXPECT_TRUE(valid);
  EXPECT_EQ(sps2_104FormatUssd(5, app, sizeof app, out, sizeof out, &valid), 0);
  EXPECT_FALSE(valid);
  // No coding scheme: 8-bit with the scheme of that alphabet.
  t_sps_UssdString plain{};
  const u8 bytes[3] = {'A', 'B', 'C'};
  sps4_101UssdString(false, 0, bytes, 3, &plain);
  EXPECT_EQ(plain.v_Alphabet, 1);
  EXPECT_EQ(plain.v_InitialDCS, 0x44);
  EXPECT_STREQ(reinterpret_cast<const char*>(plain.a_UssdString), "ABC");
}

}  // namespace
