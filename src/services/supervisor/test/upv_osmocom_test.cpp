// The supervisor's dialling numbers, PLMN codes and packed GSM strings against the
// system's libosmocore, on large tables of random cases (fixed seeds, so a failure
// reproduces), and the floating digits of the number comparison as a table.
//
// libosmocore's BCD digits "a" and "b" are the supervisor's "P" (or "W") and "?".
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

extern "C" {
#include <osmocom/gsm/gsm23003.h>
#include <osmocom/gsm/gsm48_ie.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include "supervisor/spn.h"
#include "supervisor/upv.h"

namespace {

constexpr int kCases = 20000;

class Osmocom : public ::testing::Test {
 protected:
  void SetUp() override { upv_InitLibraryData(); }
};

// The number as libosmocore writes it: no "+", P and W as "a", "?" as "b".
std::string osmo_digits(const std::string& text) {
  std::string o;
  for (char c : text) {
    if (c == '+') continue;
    o += c == 'P' || c == 'W' ? 'a' : c == '?' ? 'b' : c;
  }
  return o;
}

std::string random_number(std::mt19937& rng, bool international) {
  static const char kChars[] = "0123456789*#P?W";
  std::uniform_int_distribution<int> len(1, 40);
  std::uniform_int_distribution<int> pick(0, 14);
  std::uniform_int_distribution<int> mostly_digits(0, 9);
  std::string t = international ? "+" : "";
  const int n = len(rng);
  // Mostly digits, so that many texts are valid dialling strings.
  for (int i = 0; i < n; ++i) t += mostly_digits(rng) < 8 ? static_cast<char>('0' + mostly_digits(rng)) : kChars[pick(rng)];
  return t;
}

// Text to {length, type, digits}: the digit octets and the length byte are libosmocore's;
// a number of digits alone with "+" gets type 145.
TEST_F(Osmocom, NumbersToBcdAsLibosmocoreEncodesThem) {
  std::mt19937 rng(2601);
  for (int i = 0; i < kCases; ++i) {
    const bool international = (i & 1) != 0;
    const std::string text = random_number(rng, international);
    t_upv_PhoneNumber n{};
    n.v_Config = 0;
    std::snprintf(n.a_PhoneNumber, sizeof n.a_PhoneNumber, "%s", text.c_str());
    u8 ours[24];
    const u8 length = upv3_21PhoneNumToBcd(&n, ours, sizeof ours);
    u8 theirs[24];
    std::memset(theirs, 0xFF, sizeof theirs);
    const int r = gsm48_encode_bcd_number(theirs, sizeof theirs, 1, osmo_digits(text).c_str());
    ASSERT_GT(r, 0) << text;
    ASSERT_EQ(length, theirs[0]) << text;
    ASSERT_EQ(std::vector<u8>(ours + 2, ours + 1 + length), std::vector<u8>(theirs + 2, theirs + 1 + theirs[0]))
        << text;
    if (international && text.find_first_not_of("+0123456789") == std::string::npos) {
      ASSERT_EQ(ours[1], 145) << text;
    }
  }
}

// {length, type, digits} to text: the text is libosmocore's decoding (with "+" in front
// for an international type).
TEST_F(Osmocom, BcdToNumbersAsLibosmocoreDecodesThem) {
  std::mt19937 rng(2602);
  std::uniform_int_distribution<int> nbytes(1, 20);
  std::uniform_int_distribution<int> nibble(0, 13);  // digits, *, #, P and ?
  for (int i = 0; i < kCases; ++i) {
    const bool international = (i & 1) != 0;
    const int count = nbytes(rng);
    u8 bcd[24];
    bcd[0] = static_cast<u8>(count + 1);
    bcd[1] = international ? 0x91 : 0x81;
    for (int b = 0; b < count; ++b) bcd[2 + b] = static_cast<u8>(nibble(rng) | nibble(rng) << 4);
    if ((i & 2) != 0) bcd[1 + count] |= 0xF0;  // an odd number of digits
    char theirs[64];
    ASSERT_EQ(gsm48_decode_bcd_number2(theirs, sizeof theirs, bcd, count + 2, 1), 0);
    t_upv_PhoneNumber n{};
    upv3_20BcdToPhoneNum(bcd, &n, 41);
    const std::string text = n.a_PhoneNumber;
    ASSERT_EQ(osmo_digits(text), theirs) << "case " << i;
    ASSERT_EQ(text[0] == '+', international) << text;
  }
}

// Characters without a BCD code are skipped; "P" and "W" both give 0xC.
TEST_F(Osmocom, CharactersWithoutACodeAreSkipped) {
  u8 bcd[6];
  EXPECT_EQ(upv3_3StrToBcd("1-2 (3)W4xP", bcd, sizeof bcd), 3);
  EXPECT_EQ(std::vector<u8>(bcd, bcd + 6), (std::vector<u8>{0x21, 0xC3, 0xC4, 0xFF, 0xFF, 0xFF}));
  for (char c : std::string("+-() xAbE/")) EXPECT_EQ(upv3_1AsciiToBcdArray(c), 0xFF) << c;
}

// Decimal digits of the supervisor's MCC/MNC layout.
int mcc_value(u16 mcc) { return ((mcc >> 8) & 0xF) * 100 + (mcc >> 12) * 10 + (mcc & 0xF); }
int mnc_value(u16 mnc, bool* three) {
  *three = (mnc & 0xF0) == 0xF0;
  if (*three) return ((mnc >> 8) & 0xF) * 100 + (mnc >> 12) * 10 + (mnc & 0xF);
  return (mnc & 0xF) * 10 + (mnc >> 4);
}

// The SIM's three PLMN bytes read and written as libosmocore does, with three-digit MNCs
// and leading zeros kept.
TEST_F(Osmocom, PlmnBytesAsLibosmocoreCodesThem) {
  std::mt19937 rng(2603);
  std::uniform_int_distribution<int> code(0, 999);
  std::uniform_int_distribution<int> two(0, 99);
  for (int i = 0; i < kCases; ++i) {
    osmo_plmn_id plmn{};
    plmn.mcc = static_cast<u16>(code(rng));
    plmn.mnc_3_digits = (i & 1) != 0;
    plmn.mnc = static_cast<u16>(plmn.mnc_3_digits ? code(rng) : two(rng));
    u8 bytes[3];
    osmo_plmn_to_bcd(bytes, &plmn);
    u16 mcc = 0, mnc = 0;
    upv3_50GetPlmnElements(3, bytes, &mcc, &mnc);
    bool three = false;
    ASSERT_EQ(mcc_value(mcc), plmn.mcc);
    ASSERT_EQ(mnc_value(mnc, &three), plmn.mnc) << std::hex << mnc;
    ASSERT_EQ(three, plmn.mnc_3_digits) << plmn.mcc << "-" << plmn.mnc;
    u8 length = 0, back[3] = {0, 0, 0};
    upv3_51SavePlmnElements(mcc, mnc, &length, back);
    ASSERT_EQ(length, 3);
    ASSERT_EQ(std::vector<u8>(back, back + 3), std::vector<u8>(bytes, bytes + 3));
    osmo_plmn_id again{};
    osmo_plmn_from_bcd(back, &again);
    ASSERT_EQ(osmo_plmn_cmp(&again, &plmn), 0);
  }
  u16 mcc = 0, mnc = 0;
  const u8 unused[3] = {0xFF, 0xFF, 0xFF};
  upv3_50GetPlmnElements(3, unused, &mcc, &mnc);
  EXPECT_EQ(mcc, 0xFFFF);
  EXPECT_EQ(mnc, 0xFFFF);
}

// Platform strings of GSM default-alphabet characters pack as libosmocore packs the same
// septets, and unpack back.
TEST_F(Osmocom, PackedGsmStringsAreLibosmocoresSeptets) {
  std::mt19937 rng(2604);
  std::uniform_int_distribution<int> len(1, 160);
  std::uniform_int_distribution<int> septet(0, 0x7F);
  for (int i = 0; i < kCases / 4; ++i) {
    const int n = len(rng);
    std::vector<u8> septets;
    std::vector<u8> pcc;
    while (static_cast<int>(septets.size()) < n) {
      const u8 s = static_cast<u8>(septet(rng));
      if (s == 0x1B) continue;  // the escape is not a character of its own
      septets.push_back(s);
      pcc.push_back(s == 0 ? 0x80 : s);  // '@' travels as 0x80
    }
    pcc.push_back(0);
    u8 theirs[160];
    const int octets = gsm_septet_pack(theirs, septets.data(), septets.size(), 0);
    u8 ours[160];
    const u16 written = upv0_17CodingAsciiTo7Bits(pcc.data(), ours, sizeof ours);
    ASSERT_EQ(written, octets) << "case " << i;
    ASSERT_EQ(std::vector<u8>(ours, ours + written), std::vector<u8>(theirs, theirs + octets)) << "case " << i;
    u8 back[162];
    const u16 chars = upv0_16Coding7BitsToAscii(theirs, static_cast<u16>(octets), back, static_cast<u16>(n));
    ASSERT_EQ(chars, n);
    ASSERT_EQ(std::vector<u8>(back, back + chars + 1), pcc) << "case " << i;
  }
}

// The number of leading digits that may differ depends on the visited country; numbers
// of 16 and 17 digits that share their last 6 or 7 digits match or not accordingly.
struct FloatingCase {
  u16 visited_mcc;  // the SIM's nibble layout
  u8 floating;
  u8 shared6_16, shared7_16, shared6_17;
};
TEST_F(Osmocom, FloatingDigitsFollowTheVisitedCountry) {
  const FloatingCase cases[] = {
      {0x12F9, 8, 0, 0, 0},   // 219 Croatia
      {0x12F6, 8, 0, 0, 0},   // 216
      {0x62F2, 11, 6, 7, 6},  // 262 Germany
      {0x04F4, 11, 6, 7, 6},  // 404 India
      {0x64F0, 10, 6, 7, 0},  // 460 China
      {0x32F4, 9, 0, 7, 0},   // 234 UK: any other
      {0xFFFF, 9, 0, 7, 0},   // no network
  };
  for (const FloatingCase& c : cases) {
    upv_InitLibraryData();
    v_spn_VisitedMcc = c.visited_mcc;
    auto cmp = [](const char* a, const char* b) {
      t_upv_PhoneNumber x{}, y{};
      std::snprintf(x.a_PhoneNumber, sizeof x.a_PhoneNumber, "%s", a);
      std::snprintf(y.a_PhoneNumber, sizeof y.a_PhoneNumber, "%s", b);
      return upv3_30CmpPhoneNumber(&x, &y, 0);
    };
    EXPECT_EQ(cmp("1111111111123456", "2222222222123456"), c.shared6_16) << std::hex << c.visited_mcc;
    EXPECT_EQ(v_upv_NbFloatingDigits, c.floating) << std::hex << c.visited_mcc;
    EXPECT_EQ(cmp("+1111111111234567", "2222222221234567"), c.shared7_16) << std::hex << c.visited_mcc;
    EXPECT_EQ(cmp("11111111111123456", "22222222222123456"), c.shared6_17) << std::hex << c.visited_mcc;
    // All digits of the shorter number match: its length, whatever the country.
    EXPECT_EQ(cmp("0123456789", "+44123456789"), 9);
    EXPECT_EQ(cmp("123456789", "+44123456789"), 9);
  }
}

}  // namespace
