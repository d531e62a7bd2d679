// The SMS supervisor's TPDU coding: validity periods, coding schemes, time stamps,
// addresses, UCS-2 record strings, the header decoder, the in-place PDU functions, and
// PDUs that do not fit their own lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sms/sms_udh.h"
#include "supervisor/spm_tpdu.h"
#include "supervisor/upv.h"
#include "supervisor/upv_ucs2.h"

namespace {

using Bytes = std::vector<u8>;

Bytes unhex(const char* s) {
  Bytes v;
  for (size_t i = 0; s[i] != 0 && s[i + 1] != 0; i += 2) {
    v.push_back(static_cast<u8>(std::stoi(std::string(s + i, 2), nullptr, 16)));
  }
  return v;
}

class SpmTpdu : public ::testing::Test {
 protected:
  void SetUp() override {
    upv_InitLibraryData();
    spm2_0InitCodec();
  }
};

struct VpCase {
  u8 octet;
  u8 minutes, hours, days, weeks;
};

TEST_F(SpmTpdu, RelativeValidityPeriodsDecodeAndEncodeBack) {
  const VpCase cases[] = {
      {0, 5, 0, 0, 0},    {11, 0, 1, 0, 0},   {143, 0, 12, 0, 0}, {144, 30, 12, 0, 0}, {167, 0, 24, 0, 0},
      {168, 0, 0, 2, 0},  {172, 0, 0, 6, 0},  {173, 0, 0, 0, 1},  {196, 0, 0, 2, 4},   {197, 0, 0, 0, 5},
      {255, 0, 0, 0, 63},
  };
  for (const VpCase& c : cases) {
    t_spm_TimeInfo t;
    spm2_13DecodeTimeInfo(&c.octet, SPM_TIME_RELATIVE, &t);
    EXPECT_EQ(c.minutes, t.s_Relative.v_NbMinutes) << int(c.octet);
    EXPECT_EQ(c.hours, t.s_Relative.v_NbHours) << int(c.octet);
    EXPECT_EQ(c.days, t.s_Relative.v_NbDays) << int(c.octet);
    EXPECT_EQ(c.weeks, t.s_Relative.v_NbWeeks) << int(c.octet);
    u8 back = 0;
    EXPECT_EQ(1u, spm2_41EncodeTimeInfo(&t, SPM_TIME_RELATIVE, &back));
    EXPECT_EQ(c.octet, back);
  }
}

struct DcsCase {
  u8 dcs;
  u8 alphabet, klass, group;
  u8 indication_type, indication, store;  // 0xFF: no indication expected
};

TEST_F(SpmTpdu, CodingSchemesDecodeWithTheirWaitingIndications) {
  const DcsCase cases[] = {
      {0x00, SPM_ALPHABET_GSM, SPM_CLASS_NONE, 0, 0xFF, 0, 0},
      {0x11, SPM_ALPHABET_GSM, 1, 0, 0xFF, 0, 0},
      {0x08, SPM_ALPHABET_UCS2, SPM_CLASS_NONE, 0, 0xFF, 0, 0},
      {0x0C, SPM_ALPHABET_GSM, SPM_CLASS_NONE, 0, 0xFF, 0, 0},  // reserved alphabet read as GSM
      {0x56, SPM_ALPHABET_8BIT, 2, 1, 0xFF, 0, 0},
      {0x90, SPM_ALPHABET_GSM, SPM_CLASS_NONE, 0, 0xFF, 0, 0},
      {0xF6, SPM_ALPHABET_8BIT, 2, 5, 0xFF, 0, 0},
      {0xF0, SPM_ALPHABET_GSM, 0, 5, 0xFF, 0, 0},
      {0xC8, SPM_ALPHABET_GSM, SPM_CLASS_NONE, 2, 0, 1, 2},  // voice set, discard
      {0xD9, SPM_ALPHABET_GSM, SPM_CLASS_NONE, 3, 1, 1, 1},  // fax set, store
      {0xD2, SPM_ALPHABET_GSM, SPM_CLASS_NONE, 3, 2, 0, 1},  // e-mail clear, store
      {0xEB, SPM_ALPHABET_UCS2, SPM_CLASS_NONE, 4, 3, 1, 1},
  };
  for (const DcsCase& c : cases) {
    spm2_2ClearIndications();
    t_spm_DataCodingScheme d;
    spm2_12DecodeDCS(c.dcs, &d, 1);
    EXPECT_EQ(c.alphabet, d.v_Alphabet) << std::hex << int(c.dcs);
    EXPECT_EQ(c.klass, d.v_Class) << std::hex << int(c.dcs);
    EXPECT_EQ(c.group, d.v_CodingGroup) << std::hex << int(c.dcs);
    for (u8 t = 0; t < 4; ++t) {
      const t_spm_SpecialInd& s = s_spm_Codec.a_Indications[t];
      if (t == c.indication_type) {
        EXPECT_EQ(c.indication, s.v_Indication) << std::hex << int(c.dcs);
        EXPECT_EQ(c.store, s.v_Store) << std::hex << int(c.dcs);
      } else {
        EXPECT_EQ(SPM_IND_UNTOUCHED, s.v_Indication) << std::hex << int(c.dcs) << " type " << int(t);
      }
    }
  }
  // A voice indication from the header is not overridden by a different one of the scheme.
  spm2_2ClearIndications();
  s_spm_Codec.a_Indications[0] = {0, 1, 0};
  t_spm_DataCodingScheme d;
  spm2_12DecodeDCS(0xC8, &d, 1);
  EXPECT_EQ(0, s_spm_Codec.a_Indications[0].v_Indication);
}

TEST_F(SpmTpdu, CodingSchemesEncodeByClassAndAlphabet) {
  const struct {
    t_spm_DataCodingScheme dcs;
    u8 octet;
  } cases[] = {
      {{SPM_ALPHABET_GSM, 0, 0}, 0x00},          {{SPM_ALPHABET_GSM, SPM_CLASS_NONE, 0}, 0x00},
      {{SPM_ALPHABET_8BIT, SPM_CLASS_NONE, 0}, 0x04}, {{SPM_ALPHABET_8BIT_ALT, 0, 0}, 0x04},
      {{SPM_ALPHABET_UCS2, 0, 0}, 0x08},         {{SPM_ALPHABET_UCS2, 2, 0}, 0x1A},
      {{SPM_ALPHABET_GSM, 1, 0}, 0xF1},          {{SPM_ALPHABET_8BIT, 3, 0}, 0xF7},
  };
  for (const auto& c : cases) EXPECT_EQ(c.octet, spm2_40EncodeDCS(&c.dcs));
}

TEST_F(SpmTpdu, TimeStampsAreRepairedAndKeepTheirZoneSign) {
  // 2024-13-32 25:61:62, zone -8 quarters; the good stamp keeps every field.
  const u8 bad[7] = {0x42, 0x31, 0x23, 0x52, 0x16, 0x26, 0x88};
  t_spm_TimeInfo t;
  spm2_13DecodeTimeInfo(bad, SPM_TIME_ABSOLUTE, &t);
  EXPECT_STREQ("24", t.s_Absolute.a_Year);
  EXPECT_STREQ("01", t.s_Absolute.a_Month);
  EXPECT_STREQ("01", t.s_Absolute.a_Day);
  EXPECT_STREQ("00", t.s_Absolute.a_Hour);
  EXPECT_STREQ("00", t.s_Absolute.a_Minute);
  EXPECT_STREQ("00", t.s_Absolute.a_Second);
  EXPECT_STREQ("08", t.s_Absolute.a_TimeZone);
  EXPECT_STREQ("-", t.s_Absolute.a_DiffSign);
  const u8 good[7] = {0x42, 0x20, 0x92, 0x32, 0x95, 0x85, 0x40};
  spm2_13DecodeTimeInfo(good, SPM_TIME_ABSOLUTE, &t);
  EXPECT_STREQ("24", t.s_Absolute.a_Year);
  EXPECT_STREQ("02", t.s_Absolute.a_Month);
  EXPECT_STREQ("29", t.s_Absolute.a_Day);
  EXPECT_STREQ("23", t.s_Absolute.a_Hour);
  EXPECT_STREQ("59", t.s_Absolute.a_Minute);
  EXPECT_STREQ("58", t.s_Absolute.a_Second);
  EXPECT_STREQ("+", t.s_Absolute.a_DiffSign);
  u8 back[7];
  EXPECT_EQ(7u, spm2_41EncodeTimeInfo(&t, SPM_TIME_ABSOLUTE, back));
  EXPECT_EQ(0, std::memcmp(good, back, 7));
}

TEST_F(SpmTpdu, AddressesDecodeNumericAndAlphanumeric) {
  t_upv_ShortPhoneNumber a;
  // 14 semi-octets of packed text: eight characters.
  const Bytes alpha = unhex("0ED04F78591EA6BFE5");
  EXPECT_EQ(9u, spm2_10DecodeTPDUAddress(alpha.data(), static_cast<u32>(alpha.size()), &a));
  EXPECT_STREQ("Operator", a.a_PhoneNumber);
  EXPECT_EQ(0xD0, a.v_TonNpi);
  EXPECT_EQ(255, a.v_Config);
  EXPECT_EQ(9u, spm2_46NbBytesForDecodedTPDUAdd(&a));
  u8 out[12];
  EXPECT_EQ(9u, spm2_38EncodeTPDUAddress(&a, out, sizeof out));
  EXPECT_EQ(0, std::memcmp(alpha.data(), out, 9));

  const Bytes intl = unhex("0B919471016700F0");
  EXPECT_EQ(8u, spm2_10DecodeTPDUAddress(intl.data(), static_cast<u32>(intl.size()), &a));
  EXPECT_STREQ("+49171076000", a.a_PhoneNumber);
  EXPECT_EQ(8u, spm2_46NbBytesForDecodedTPDUAdd(&a));
  EXPECT_EQ(8u, spm2_38EncodeTPDUAddress(&a, out, sizeof out));
  EXPECT_EQ(0, std::memcmp(intl.data(), out, 8));

  // 21 digits, or digits past the bytes held, are refused.
  const Bytes long_one = unhex("15911111111111111111111F");
  EXPECT_EQ(0u, spm2_10DecodeTPDUAddress(long_one.data(), static_cast<u32>(long_one.size()), &a));
  EXPECT_EQ(0u, spm2_10DecodeTPDUAddress(intl.data(), 7, &a));
}

TEST_F(SpmTpdu, SubmitWithEnhancedValidityIsWrittenWithoutPeriodOctets) {
  t_spm_Sms sms;
  std::memset(&sms, 0, sizeof sms);
  sms.v_Status = SPM_STATUS_TO_BE_SENT;
  std::strcpy(sms.s_ServCentAdd.a_PhoneNumber, "+4917");
  t_spm_SubmitMessageTPDU& s = sms.u_SmsTPDU.s_Submit;
  std::strcpy(s.s_DestAdd.a_PhoneNumber, "+12");
  s.s_DestAdd.v_TonNpi = UPV_TON_NPI_NONE;
  s.v_BitFieldByte1.v_VPF = 1;
  s.s_PID = {SPM_PID_NONE, SPM_PID_NONE};
  s.s_DCS = {SPM_ALPHABET_8BIT, SPM_CLASS_NONE, 0};
  s.a_UserData[0] = 1;
  s.a_UserData[1] = 0x5A;
  u8 out[SPM_LENGTH_AND_PDU];
  ASSERT_EQ(13, spm2_35EncodeSms(&sms, out, sizeof out));
  // SCA 03 91 94 71, then 01 (no period) 00 02 91 21 00 04 01 5A.
  const Bytes expected = unhex("0D03919471010002912100040" "15A");
  EXPECT_EQ(0, std::memcmp(expected.data(), out, expected.size()));
  EXPECT_EQ(9, spm2_108GetLengthOfTpduSms(out + 5, 9));
  EXPECT_EQ(0u, spm2_157GetPosVPInSmsSubmitPDU(out + 5, 9));
  EXPECT_EQ(7u, spm2_158GetPosUDLInSmsSubmitPDU(out + 5, 9));
}

TEST_F(SpmTpdu, UcsRecordStringsConvertToTheOneForm) {
  u8 out[8];
  const u8 r81[] = {0x81, 0x02, 0x0C, 0x80, 0x41};
  EXPECT_EQ(2, upv5_2AllUcs2RecStrToUcs2RecStrType80(out, r81, 5, sizeof r81));
  const u8 e81[] = {0x80, 0x06, 0x00, 0x00, 0x41, 0xFF};
  EXPECT_EQ(0, std::memcmp(e81, out, 5));
  const u8 r82[] = {0x82, 0x01, 0x04, 0x10, 0x85};
  EXPECT_EQ(1, upv5_2AllUcs2RecStrToUcs2RecStrType80(out, r82, 3, sizeof r82));
  const u8 e82[] = {0x80, 0x04, 0x15};
  EXPECT_EQ(0, std::memcmp(e82, out, 3));
  u8 c[2];
  upv5_10GsmRecChrToUcs2RecChr(0x00, c);
  EXPECT_EQ(0x0040, c[0] << 8 | c[1]);
  upv5_10GsmRecChrToUcs2RecChr(0x1B, c);
  EXPECT_EQ(0x0020, c[0] << 8 | c[1]);
  upv5_14GsmAppiChrToUcs2RecChr(0xE5, c);
  EXPECT_EQ(0x20AC, c[0] << 8 | c[1]);
  const u8 r80[] = {0x80, 0x00, 0x41, 0xFF, 0xFF};
  EXPECT_EQ(1, upv5_5GetLengthUcs2RecStrInChar(r80, sizeof r80));
}

struct UdhCase {
  const char* name;
  const char* raw;  // TP-UDL, UDHL, elements
  u8 whole;
  u16 flags, ref;
  u8 max, seq;
  u16 dest, source;
};

TEST_F(SpmTpdu, HeaderDecoderWalksOnlyInsideTheHeader) {
  const UdhCase cases[] = {
      {"8-bit concatenation", "0A0500034203010000", 1, SMS_UDH_CONCAT8, 0x42, 3, 1, 0, 0},
      {"16-bit concatenation", "0A06080412340302", 1, SMS_UDH_CONCAT16, 0x1234, 3, 2, 0, 0},
      {"16-bit ports", "0A0605040B8423F0", 1, SMS_UDH_PORT16, 0, 0, 0, 0x0B84, 0x23F0},
      {"8-bit ports and wcmp", "0A06040205060900", 1, SMS_UDH_PORT8 | SMS_UDH_WCMP, 0, 0, 0, 5, 6},
      {"element past the header", "0A0500054203010000", 0, 0, 0, 0, 0, 0, 0},
      {"header past the bytes held", "0A20000342", 0, 0, 0, 0, 0, 0, 0},
      {"short element keeps the earlier one", "0A07000342030100FF", 0, SMS_UDH_CONCAT8, 0x42, 3, 1, 0, 0},
  };
  for (const UdhCase& c : cases) {
    const Bytes raw = unhex(c.raw);
    t_SmsUdhDecode h;
    EXPECT_EQ(c.whole, sms2_34DecodeSmsUdh(&h, raw.data(), static_cast<u32>(raw.size()))) << c.name;
    EXPECT_EQ(c.flags, h.flags) << c.name;
    EXPECT_EQ(c.ref, h.ref_num) << c.name;
    EXPECT_EQ(c.max, h.max_num) << c.name;
    EXPECT_EQ(c.seq, h.seq_num) << c.name;
    EXPECT_EQ(c.dest, h.dest_port) << c.name;
    EXPECT_EQ(c.source, h.source_port) << c.name;
    EXPECT_EQ(c.whole, spm4_152CheckUDHLValidity(raw.data(), static_cast<u32>(raw.size()))) << c.name;
  }
}

// A DELIVER with a concatenation header and a SUBMIT with a relative period.
const char* const kDeliver = "0791947101670000" "440ED04F78591EA6BFE5" "0000" "42209232958500" "09" "050003420201D069";
const char* const kSubmit = "0391947111" "050A91942143658700F6" "A7" "03" "0102FF";
const char* const kReport = "07919471016700000206" "0A91942143658742209232958500422092329585400" "0";

TEST_F(SpmTpdu, WholeMessagesDecodeWithTheirStatus) {
  t_spm_Sms sms;
  Bytes d = unhex(kDeliver);
  ASSERT_EQ(SPM_STATUS_TO_BE_READ, spm2_5DecodeSms(d.data(), static_cast<u32>(d.size()), &sms, SPM_STATUS_RECEIVED));
  EXPECT_STREQ("+491710760000", sms.s_ServCentAdd.a_PhoneNumber);
  EXPECT_STREQ("Operator", sms.u_SmsTPDU.s_Deliver.s_OriAdd.a_PhoneNumber);
  const t_spm_ConcatInfo& ci = sms.u_SmsTPDU.s_Deliver.s_ConcatInfo;
  EXPECT_EQ(1, ci.v_ConcatFlag);
  EXPECT_EQ(0x42, ci.v_ConcatMsgRef);
  EXPECT_EQ(2, ci.v_MaxConcatMsg);
  EXPECT_EQ(1, ci.v_ConcatSequencePos);
  EXPECT_EQ(9, sms.u_SmsTPDU.s_Deliver.a_UserData[0]);  // kept raw
  u8 text[SPM_USER_DATA_SIZE];
  Bytes prefixed = {static_cast<u8>(d.size())};
  prefixed.insert(prefixed.end(), d.begin(), d.end());
  prefixed.resize(SPM_LENGTH_AND_PDU, 0xFF);
  ASSERT_EQ(1, spm2_100ExtractElementInEncodedSms(prefixed.data(), text, SPM_ELEMENT_USER_DATA));
  EXPECT_STREQ("hi", reinterpret_cast<const char*>(text));

  Bytes s = unhex(kSubmit);
  ASSERT_EQ(SPM_STATUS_SENT, spm2_5DecodeSms(s.data(), static_cast<u32>(s.size()), &sms, SPM_STATUS_SENT));
  EXPECT_EQ(5, sms.u_SmsTPDU.s_Submit.v_MsgRef);
  EXPECT_EQ(2, sms.u_SmsTPDU.s_Submit.v_BitFieldByte1.v_VPF);
  EXPECT_EQ(0, sms.u_SmsTPDU.s_Submit.u_VP.s_Relative.v_NbWeeks);
  EXPECT_EQ(24, sms.u_SmsTPDU.s_Submit.u_VP.s_Relative.v_NbHours);  // 0xA7 = 167

  Bytes r = unhex(kReport);
  ASSERT_EQ(SPM_STATUS_REPORT_TO_BE_READ, spm2_5DecodeSms(r.data(), static_cast<u32>(r.size()), &sms, SPM_STATUS_RECEIVED));
  EXPECT_EQ(6, sms.u_SmsTPDU.s_StatusReport.v_MsgRef);
  EXPECT_EQ(0, sms.u_SmsTPDU.s_StatusReport.v_PreviousMsgStatus);
  EXPECT_EQ(SPM_STATUS_REPORT_READ, spm2_5DecodeSms(r.data(), static_cast<u32>(r.size()), &sms, SPM_STATUS_READ));
}

// Every cut of a good message, and messages whose lengths disagree, decode to status 0.
TEST_F(SpmTpdu, CutAndInconsistentMessagesDecodeToStatusZero) {
  for (const char* good : {kDeliver, kSubmit, kReport}) {
    const Bytes full = unhex(good);
    for (size_t n = 0; n < full.size(); ++n) {
      // The cut copy sits at the end of its own allocation: a read past it is caught.
      Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
      t_spm_Sms sms;
      EXPECT_EQ(SPM_STATUS_FREE, spm2_5DecodeSms(cut.data(), static_cast<u32>(cut.size()), &sms, SPM_STATUS_RECEIVED))
          << good << " cut at " << n;
    }
  }
  const struct {
    const char* name;
    const char* pdu;
  } bad[] = {
      {"service centre of 13 octets", "0D919471016700000000000000000004" "0B91947101670000F0000000000000000000"},
      {"address of 21 digits", "00" "0415D11111111111111111111F000042209232958500" "00"},
      {"7-bit user data of 161 septets", "00" "04039121F3000042209232958500" "A1"},
      {"8-bit user data past the end", "00" "04039121F3000442209232958500" "0561"},
      {"header longer than the user data", "00" "44039121F3000442209232958500" "020700"},
      {"element past the header", "00" "44039121F3000442209232958500" "06050005420201"},
      {"reserved message type", "00" "03039121F3000042209232958500" "00"},
  };
  for (const auto& b : bad) {
    const Bytes pdu = unhex(b.pdu);
    t_spm_Sms sms;
    EXPECT_EQ(SPM_STATUS_FREE, spm2_5DecodeSms(pdu.data(), static_cast<u32>(pdu.size()), &sms, SPM_STATUS_RECEIVED))
        << b.name;
  }
}

TEST_F(SpmTpdu, ServiceCentreAndDestinationAreReplacedInPlace) {
  // A SUBMIT with service centre +4917 and destination +12.
  const Bytes msg = unhex("039194710100029121000401" "5A");
  u8 pdu[SPM_LENGTH_AND_PDU];
  std::memset(pdu, 0xEE, sizeof pdu);
  pdu[0] = static_cast<u8>(msg.size());
  std::memcpy(pdu + 1, msg.data(), msg.size());
  t_upv_ShortPhoneNumber sca{};
  std::strcpy(sca.a_PhoneNumber, "+491710760000");
  sca.v_TonNpi = UPV_TON_NPI_NONE;
  ASSERT_EQ(1, spm2_101EncodeNewScaInLengthAndMsgPdu(pdu, &sca));
  const Bytes after_sca = unhex("0791947101670000" "0100029121000401" "5A");
  ASSERT_EQ(after_sca.size(), pdu[0]);
  EXPECT_EQ(0, std::memcmp(after_sca.data(), pdu + 1, after_sca.size()));
  t_upv_ShortPhoneNumber da{};
  std::strcpy(da.a_PhoneNumber, "+4912345678");
  da.v_TonNpi = UPV_TON_NPI_NONE;
  ASSERT_EQ(1, spm2_112EncodeNewDaInLengthAndMsgPdu(pdu, &da));
  const Bytes after_da = unhex("0791947101670000" "01000A919421436587" "000401" "5A");
  ASSERT_EQ(after_da.size(), pdu[0]);
  EXPECT_EQ(0, std::memcmp(after_da.data(), pdu + 1, after_da.size()));
  t_upv_ShortPhoneNumber got;
  EXPECT_EQ(1, spm2_100ExtractElementInEncodedSms(pdu, &got, SPM_ELEMENT_DESTINATION));
  EXPECT_STREQ("+4912345678", got.a_PhoneNumber);

  // The status-prefixed form of a SIM record keeps its status and pads with 0xFF.
  u8 record[SPM_PDU_MAX];
  std::memset(record, 0xFF, sizeof record);
  record[0] = SPM_STATUS_TO_BE_SENT;
  std::memcpy(record + 1, after_da.data(), after_da.size());
  std::strcpy(sca.a_PhoneNumber, "+33");
  ASSERT_EQ(1, spm2_110EncodeNewScaInStatusAndMsgPdu(record, &sca));
  const Bytes expected = unhex("07" "029133" "01000A919421436587" "000401" "5A" "FFFFFFFF");
  EXPECT_EQ(0, std::memcmp(expected.data(), record, expected.size()));
}

}  // namespace
