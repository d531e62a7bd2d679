// The network supervisor's decodings alone: network names in the GSM 7-bit alphabet as
// libosmocore's gsm_7bit_decode_n unpacks the same octets, time zones, and whether a
// home zone contains the mobile.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm_utils.h>
}

#include <string>
#include <vector>

#include "supervisor/spn_process.h"

namespace {

// A network-name parameter: length, the first octet (coding 0, spare bits), the text.
std::vector<u8> name_parameter(const std::string& text, u8* septets) {
  u8 octets[64] = {};
  int written = 0;
  gsm_7bit_encode_n(octets, sizeof octets, text.c_str(), &written);
  *septets = u8(text.size());
  const u8 spare = u8((written * 8 - text.size() * 7) & 7);
  std::vector<u8> p = {u8(written + 1), u8(0x80 | spare)};
  p.insert(p.end(), octets, octets + written);
  return p;
}

TEST(SpnDecode, NitzNamesIn7BitAsLibosmocoreDecodesThem) {
  const std::string texts[] = {"A", "NETWORK", "NETWORK1", "OPERATOR 2", "SIXTEEN CHARS 16", "A LONGER NAME OF 23 CHR",
                               "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456"};
  for (const std::string& text : texts) {
    u8 septets = 0;
    const std::vector<u8> p = name_parameter(text, &septets);
    t_spn_NitzNetworkName got{};
    ASSERT_EQ(spn1_151DecodeNitzNetworkName(p.data(), &got), 0) << text;
    char theirs[128] = {};
    gsm_7bit_decode_n(theirs, sizeof theirs, p.data() + 2, septets);
    EXPECT_EQ(std::string(got.a_Text), std::string(theirs)) << "spare bits " << int(p[1] & 7);
    EXPECT_EQ(got.v_NitzAlphabet, 4);
  }
  // Seven octets hold eight characters, or seven when the spare-bit field says 7.
  const std::vector<u8> eight = {8, 0x80, 0xC1, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x83};
  std::vector<u8> seven = eight;
  seven[1] = 0x87;
  t_spn_NitzNetworkName a{}, b{};
  spn1_151DecodeNitzNetworkName(eight.data(), &a);
  spn1_151DecodeNitzNetworkName(seven.data(), &b);
  EXPECT_EQ(std::string(a.a_Text).size(), 8u);
  EXPECT_EQ(std::string(b.a_Text).size(), 7u);
  EXPECT_EQ(std::string(a.a_Text).substr(0, 7), std::string(b.a_Text));
}

TEST(SpnDecode, TimeZonesInQuartersOfAnHour) {
  struct Case {
    u8 octet;
    int quarters;
  };
  const Case cases[] = {{0x80, 8}, {0x8A, -28}, {0x00, 0}, {0x21, 12}, {0x40, 4}, {0x69, -16}};
  for (const Case& c : cases) EXPECT_EQ(spn1_TimeZone(c.octet), c.quarters) << std::hex << int(c.octet);
}

TEST(SpnDecode, HomeZoneContainsTheMobile) {
  struct Case {
    u32 x, y, xz, yz, r2;
    bool inside;
  };
  const Case cases[] = {
      {105000, 205000, 100000, 200000, 60000000, true},    // 25,000,000 + 25,000,000 <= 60,000,000
      {105000, 205000, 100000, 200000, 49999999, false},   // just outside the radius
      {95000, 195000, 100000, 200000, 60000000, true},     // west and south alike
      {110001, 200000, 100000, 200000, 0xFFFFFFFF, false}, // more than 10,000 east
      {100000, 189999, 100000, 200000, 0xFFFFFFFF, false}, // more than 10,000 south
      {100000, 200000, 100000, 200000, 0, true},           // at the centre
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spn1_117MobileInHomeZone(c.x, c.y, c.xz, c.yz, c.r2), c.inside) << c.x << "," << c.y << " r2 " << c.r2;
  }
}

}  // namespace
