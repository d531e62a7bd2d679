// The supervisor library's plain functions: dialling-string checks and the number/DTMF
// split, BCD numbers of the dialling records, SIM error causes, language codes, GSM alpha
// strings, and the bearer capabilities' release forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/sap.h"
#include "supervisor/spn.h"
#include "supervisor/upv.h"

namespace {

class UpvLib : public ::testing::Test {
 protected:
  void SetUp() override { upv_InitLibraryData(); }
};

struct DialCase {
  const char* text;
  u16 visited_mcc;
  u8 format, to_network;
};

// Dialling strings: 0 valid, 0xFF invalid, by the rules in their order; the network check
// also refuses pauses, waits, wild cards and slashes.
TEST_F(UpvLib, DiallingStringsAreCheckedRuleByRule) {
  const std::string forty(40, '5');
  const DialCase cases[] = {
      {"112", 0xFFFF, 0, 0},
      {"08", 0xFFFF, 0, 0},
      {"00", 0xFFFF, 0, 0},
      {"*1", 0xFFFF, 0, 0},
      {"0", 0xFFFF, 0, 0},
      {"5", 0xFFFF, 0xFF, 0xFF},     // one character other than 0
      {"", 0xFFFF, 0xFF, 0xFF},
      {"1#", 0xFFFF, 0xFF, 0xFF},    // two characters pass, but may not end with #
      {"*#", 0xFFFF, 0xFF, 0xFF},
      {"92", 0xFFFF, 0xFF, 0xFF},
      {"92", 0x12F9, 0, 0},          // Croatia: 92 to 96
      {"97", 0x12F9, 0xFF, 0xFF},
      {"02", 0x52F5, 0, 0},          // Ukraine: 01 to 03
      {"12W3", 0xFFFF, 0xFF, 0xFF},  // a wait with no pause before it
      {"123P4W5", 0xFFFF, 0, 0xFF},
      {"123P4?", 0xFFFF, 0, 0xFF},
      {"*12P3#", 0xFFFF, 0xFF, 0xFF},
      {"*21*0123#", 0xFFFF, 0xFF, 0xFF},
      {"12/34", 0xFFFF, 0, 0xFF},
      {"+4412", 0xFFFF, 0, 0},
      {"12a4", 0xFFFF, 0xFF, 0xFF},  // not a dialling character
      {"12 4", 0xFFFF, 0xFF, 0xFF},
  };
  for (const DialCase& c : cases) {
    upv_InitLibraryData();
    v_spn_VisitedMcc = c.visited_mcc;
    EXPECT_EQ(upv0_61CheckPhoneNumFormat(c.text), c.format) << '"' << c.text << '"';
    EXPECT_EQ(upv0_62CheckPhoneNumToNetwork(c.text), c.to_network) << '"' << c.text << '"';
  }
  EXPECT_EQ(upv0_61CheckPhoneNumFormat(nullptr), 0xFF);
  // At most 40 characters before a "/" or "P", 41 with a "+".
  EXPECT_EQ(upv0_61CheckPhoneNumFormat(forty.c_str()), 0);
  EXPECT_EQ(upv0_61CheckPhoneNumFormat((forty + "5").c_str()), 0xFF);
  EXPECT_EQ(upv0_61CheckPhoneNumFormat(("+" + forty).c_str()), 0);
  EXPECT_EQ(upv0_61CheckPhoneNumFormat(("+" + forty + "5").c_str()), 0xFF);
  EXPECT_EQ(upv0_61CheckPhoneNumFormat((std::string(30, '5') + "P123").c_str()), 0);
  EXPECT_EQ(upv0_60CheckDigitFormat("0123"), 0);
  EXPECT_EQ(upv0_60CheckDigitFormat("12P3#"), 0);
  EXPECT_EQ(upv0_60CheckDigitFormat("12#"), 0xFF);
  EXPECT_TRUE(upv0_64CheckPhoneNumSize("1234", 6));
  EXPECT_FALSE(upv0_64CheckPhoneNumSize("12345", 6));
  EXPECT_TRUE(upv0_64CheckPhoneNumSize("+1234", 6));
  EXPECT_FALSE(upv0_64CheckPhoneNumSize("+12345", 6));
}

// The caller-identity prefix is taken off, and the text splits at its first P.
TEST_F(UpvLib, ANumberWithDtmfSplitsIntoChoiceNumberAndTones) {
  struct Case {
    const char* text;
    u8 clir;
    const char* number;
    const char* dtmf;
  };
  const Case cases[] = {
      {"#31#0123P45", 0xA2, "0123", "P45"},
      {"*31#+4412", 0xA1, "+4412", ""},
      {"0123", 0, "0123", ""},
      {"P12", 0, "", "P12"},
  };
  for (const Case& c : cases) {
    t_upv_PhoneNumberAndDtmf in{};
    in.v_TonNpi = 0x81;
    std::snprintf(in.a_PhoneNumAndDtmf, sizeof in.a_PhoneNumAndDtmf, "%s", c.text);
    u8 clir = 0x55;
    t_upv_PhoneNumber number{};
    char dtmf[160];
    std::memset(dtmf, 'x', sizeof dtmf);
    upv0_63PhoneNumAndDtmfStringToDecodedFormat(&in, &clir, &number, dtmf);
    EXPECT_EQ(clir, c.clir) << c.text;
    EXPECT_STREQ(number.a_PhoneNumber, c.number) << c.text;
    EXPECT_STREQ(dtmf, c.dtmf) << c.text;
    EXPECT_EQ(number.v_TonNpi, 0x81) << c.text;
  }
}

// The dialling records' forms of a few numbers, both ways.
TEST_F(UpvLib, NumbersToAndFromTheRecordsBcd) {
  struct Case {
    const char* text;
    std::vector<u8> bcd;
    const char* back;
  };
  const Case cases[] = {
      {"+4412", {3, 0x91, 0x44, 0x21}, "+4412"},
      {"123", {3, 0x81, 0x21, 0xF3}, "123"},
      {"12*34", {4, 0x80, 0x21, 0x3A, 0xF4}, "12*34"},
      {"12P34", {4, 0x81, 0x21, 0x3C, 0xF4}, "12P34"},
      // Not valid dialling strings (ending with #; a wait before any pause): no type, the
      // digits all the same; a wait comes back as a pause.
      {"*#06#", {4, 0xFF, 0xBA, 0x60, 0xFB}, "*#06#"},
      {"12W34", {4, 0xFF, 0x21, 0x3C, 0xF4}, "12P34"},
      {"+", {1, 0x91}, "+"},
  };
  for (const Case& c : cases) {
    t_upv_PhoneNumber n{};
    std::snprintf(n.a_PhoneNumber, sizeof n.a_PhoneNumber, "%s", c.text);
    u8 bcd[12];
    const u8 length = upv3_21PhoneNumToBcd(&n, bcd, sizeof bcd);
    EXPECT_EQ(std::vector<u8>(bcd, bcd + 1 + length), c.bcd) << c.text;
    t_upv_PhoneNumber back{};
    upv3_20BcdToPhoneNum(bcd, &back, 41);
    EXPECT_STREQ(back.a_PhoneNumber, c.back) << c.text;
  }
  t_upv_PhoneNumber empty{};
  u8 bcd[4];
  EXPECT_EQ(upv3_21PhoneNumToBcd(&empty, bcd, sizeof bcd), 0);
  EXPECT_EQ(std::vector<u8>(bcd, bcd + 4), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// The card's status words as the applications' causes.
TEST_F(UpvLib, SimErrorCausesFollowTheStatusWordsAndTheFile) {
  struct Case {
    u8 index, select, sw1, sw2, cause;
  };
  const Case cases[] = {
      {9, 0x47, 0x92, 0x40, 1},     {9, 0x47, 0x93, 0x00, 13},  {9, 0x47, 0x94, 0x04, 2},
      {9, 0x47, 0x98, 0x02, 3},     {9, 0x47, 0x98, 0x04, 10},  {9, 0x47, 0x98, 0x40, 10},
      {9, 0x47, 0x98, 0x08, 4},     {9, 0x47, 0x98, 0x10, 5},   {9, 0x47, 0x98, 0x50, 6},
      {11, 0x47, 0x6F, 0x00, 7},    {22, 0x47, 0x6F, 0x00, 7},  {9, 0x47, 0x6F, 0x00, 0x87},
      {9, 0x47, 0x6B, 0x00, 0x87},  {9, 0x49, 0x12, 0x00, 0x92},  // not from the card: SW1 with bit 7
      {53, 0x47, 0x94, 0x04, 0x82}, {61, 0x47, 0x98, 0x04, 0x8A},  // IMSI and AD: bit 7 set
  };
  for (const Case& c : cases) {
    t_sap_MobiErr e{};
    e.v_IndexId = c.index;
    e.v_CauseSelect = c.select;
    e.v_Sw1 = c.sw1;
    e.v_Sw2 = c.sw2;
    EXPECT_EQ(upv0_90DecodeSimErrorCause(&e), c.cause)
        << std::hex << int(c.index) << " " << int(c.sw1) << " " << int(c.sw2);
  }
}

TEST_F(UpvLib, LanguageCodesBothWays) {
  struct Case {
    const char* code;
    u8 number;
  };
  for (const Case& c : {Case{"it", 2}, Case{"EN", 1}, Case{"cs", 32}, Case{"RU", 35}, Case{"zz", 0xFF}}) {
    u16 sim = static_cast<u16>(c.code[0] << 8 | c.code[1]);
    u8 number = 0;
    upv0_91DecodLanguage(&sim, &number, 0, 0);
    EXPECT_EQ(number, c.number) << c.code;
  }
  u16 sim = 0;
  u8 number = 2;
  upv0_91DecodLanguage(&sim, &number, 1, 0);
  EXPECT_EQ(sim, 'I' << 8 | 'T');
  upv0_91DecodLanguage(&sim, &number, 1, 1);
  EXPECT_EQ(sim, 'i' << 8 | 't');
  u8 alphabet_dcs = 0;
  for (const auto& [alphabet, dcs] : {std::pair<u8, u8>{0, 0x0F}, {2, 0x48}, {3, 0x68}, {1, 0x44}, {7, 0x44}}) {
    upv0_102ConvertAlphabetToDcs(&alphabet_dcs, alphabet);
    EXPECT_EQ(alphabet_dcs, dcs) << int(alphabet);
  }
}

// The escape and '@' in GSM alpha strings, and the SIM alpha field's coding.
TEST_F(UpvLib, GsmAlphaStringsHandleEscapesAndTheAt) {
  struct Case {
    std::vector<u8> unpacked;
    std::vector<u8> pcc;  // with its terminating zero
  };
  const Case cases[] = {
      {{0x41, 0x1B, 0x1B, 0x42}, {0x41, 0x20, 0x42, 0}},  // ESC ESC: one space
      {{0x1B, 0x65, 0x00}, {0xE5, 0x80, 0}},             // the euro sign, '@'
      {{0x1B, 0x41}, {0x41, 0}},                          // an escape the table lacks: the character
      {{0x41, 0xFF, 0x42}, {0x41, 0}},                    // FF ends an unpacked string
      {{0x41, 0x85, 0x42}, {0x41, 0x20, 0x42, 0}},        // another byte with bit 7: a space
  };
  for (const Case& c : cases) {
    u8 out[16];
    const u16 n = upv0_14GsmToAsciiFormat(c.unpacked.data(), static_cast<u16>(c.unpacked.size()), out, 15);
    EXPECT_EQ(std::vector<u8>(out, out + n + 1), c.pcc);
  }
  const u8 at[] = {0x00, 0x41};
  u8 out[4];
  EXPECT_EQ(upv0_110AllGsmFormatsToPCCFormat(at, 2, out, 3, UPV_CODING_UNPACKED), 2);
  EXPECT_EQ(out[0], 0x40);
  const u8 euro[] = {0xE5, 0x41, 0};
  u8 gsm[4];
  EXPECT_EQ(upv0_15AsciiToGsmFormat(euro, gsm, sizeof gsm), 3);
  EXPECT_EQ(std::vector<u8>(gsm, gsm + 4), (std::vector<u8>{0x1B, 0x65, 0x41, 0xFF}));
  const u8 ucs2[] = {0x80, 0x00, 0x41}, ff[] = {0xFF}, plain[] = {0x41}, other[] = {0x90};
  EXPECT_EQ(upv0_7DecodGsmCoding(ucs2), UPV_CODING_UCS2);
  EXPECT_EQ(upv0_7DecodGsmCoding(ff), UPV_CODING_UNPACKED);
  EXPECT_EQ(upv0_7DecodGsmCoding(plain), UPV_CODING_UNPACKED);
  EXPECT_EQ(upv0_7DecodGsmCoding(nullptr), UPV_CODING_UNPACKED);
  EXPECT_EQ(upv0_7DecodGsmCoding(other), UPV_CODING_INVALID);
}

// A bearer of fewer than 10 octets is of the older release; one with a speech version of
// the newer release is not, and its older form maps the version back.
TEST_F(UpvLib, BearerCapabilitiesOfBothReleases) {
  t_upv_Bc short_bearer{9, {0xA0, 0x88, 0x81, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(upv3_65BearerIsR97(&short_bearer), 1);
  t_upv_Bc r99{10, {0x60, 0x04, 0x80 | 0x02, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA7, 0x80}};
  EXPECT_EQ(upv3_65BearerIsR97(&r99), 0) << "speech version 4 in octet 3a";
  t_upv_Bc r97{};
  t_upv_Bc copy = r99;
  upv3_64CompareAndCloneBearers(&r97, &copy, UPV_BEARER_CREATE_R97);
  EXPECT_EQ(r97.a_Contents[1] & 0x0F, 2) << "version 4 becomes 2";
  EXPECT_EQ(upv3_65BearerIsR97(&r97), 1);
  EXPECT_EQ(upv3_60GetTransInfoElement(&short_bearer), 0);
  t_upv_Bc empty{};
  EXPECT_EQ(upv3_60GetTransInfoElement(&empty), 0);
}

}  // namespace
