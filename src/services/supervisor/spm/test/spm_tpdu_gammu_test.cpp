// The TPDU coding against python-gammu (scripts/setup.sh installs it): messages encoded
// here decode there to the same fields, and random messages gammu encodes (and status
// reports) decode here to the fields gammu reads from them. The fields are compared as one
// line each (see test/gammu_pdu.py for its layout).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "supervisor/spm_tpdu.h"
#include "supervisor/upv_ucs2.h"
#include "test_support/temp_dir.h"

namespace {

std::string hex(const u8* p, u32 n) {
  std::string s;
  char b[3];
  for (u32 i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

std::vector<u8> unhex(const std::string& s) {
  std::vector<u8> v;
  for (size_t i = 0; i + 1 < s.size(); i += 2) v.push_back(static_cast<u8>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return v;
}

void utf8(std::string& out, u16 c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The text of decoded user data, in UTF-8 (hex) or, for 8-bit, its octets (hex).
std::string text_of(const u8* decoded, u8 alphabet) {
  std::string s;
  if (alphabet == SPM_ALPHABET_8BIT) return hex(decoded + 2, decoded[1]);
  if (alphabet == SPM_ALPHABET_UCS2) {
    for (u32 i = 0; i < decoded[1]; ++i) utf8(s, static_cast<u16>(decoded[2 + 2 * i] << 8 | decoded[3 + 2 * i]));
  } else {
    for (const u8* p = decoded; *p != 0; ++p) {
      u8 u[2];
      upv5_14GsmAppiChrToUcs2RecChr(*p, u);
      utf8(s, static_cast<u16>(u[0] << 8 | u[1]));
    }
  }
  return hex(reinterpret_cast<const u8*>(s.data()), static_cast<u32>(s.size()));
}

std::string stamp(const t_spm_TimeInfo& t) {
  const t_spm_AsoluteTime& a = t.s_Absolute;
  return std::string(a.a_Year) + a.a_Month + a.a_Day + a.a_Hour + a.a_Minute + a.a_Second;
}

const char* coding(u8 alphabet) { return alphabet == SPM_ALPHABET_GSM ? "G" : alphabet == SPM_ALPHABET_UCS2 ? "U" : "8"; }
int class_of(u8 c) { return c == SPM_CLASS_NONE ? -1 : c; }

// The fields of a decoded message in the script's layout. Raw user data is decoded here.
std::string fields_of(const t_spm_Sms& sms) {
  std::ostringstream f;
  const u8 mti = sms.v_Status == SPM_STATUS_READ || sms.v_Status == SPM_STATUS_TO_BE_READ ? 0
                 : (sms.v_Status & 0x18) == 0x18                                           ? 2
                                                                                           : 1;
  const char* sca = sms.s_ServCentAdd.a_PhoneNumber;
  if (mti == 2) {
    const t_spm_StatusReportTPDU& r = sms.u_SmsTPDU.s_StatusReport;
    f << "Status_Report|" << r.s_RecipAdd.a_PhoneNumber << "|" << sca << "|-1|-||-|" << stamp(r.u_SCTS) << "|"
      << stamp(r.u_DT) << "|NA|" << int(r.v_MsgRef) << "|" << int(r.v_PreviousMsgStatus);
    return f.str();
  }
  const bool deliver = mti == 0;
  const t_spm_DeliverMessageTPDU& d = sms.u_SmsTPDU.s_Deliver;
  const t_spm_SubmitMessageTPDU& s = sms.u_SmsTPDU.s_Submit;
  const t_spm_DataCodingScheme& dcs = deliver ? d.s_DCS : s.s_DCS;
  const u8* ud = deliver ? d.a_UserData : s.a_UserData;
  const u8 udhi = deliver ? d.v_BitFieldByte1.v_UDHI : s.v_BitFieldByte1.v_UDHI;
  u8 text[SPM_USER_DATA_SIZE];
  std::memcpy(text, ud, sizeof text);
  const bool raw = deliver || dcs.v_Class != 0;
  std::string udh;
  if (raw) {
    if (udhi != 0) udh = hex(ud + 1, ud[1] + 1u);
    EXPECT_EQ(1, spm4_100DecodeUDHAndUDInBasicFormat(ud, SPM_USER_DATA_SIZE, dcs.v_Alphabet, 1, udhi, nullptr, text, 0));
  }
  f << (deliver ? "Deliver|" : "Submit|") << (deliver ? d.s_OriAdd.a_PhoneNumber : s.s_DestAdd.a_PhoneNumber) << "|"
    << sca << "|" << class_of(dcs.v_Class) << "|" << coding(dcs.v_Alphabet) << "|" << udh << "|"
    << text_of(text, dcs.v_Alphabet) << "|";
  if (deliver) {
    f << stamp(d.u_SCTS) << "|-|NA|-|-";
  } else {
    std::string validity = "NA";
    if (s.v_BitFieldByte1.v_VPF == 2) {
      const t_spm_RelativeTime& r = s.u_VP.s_Relative;
      validity = std::to_string(r.v_NbMinutes + 60 * r.v_NbHours + 1440 * r.v_NbDays + 10080 * r.v_NbWeeks);
    }
    f << "-|-|" << validity << "|" << int(s.v_MsgRef) << "|-";
  }
  return f.str();
}

std::vector<std::string> run_script(const std::string& args) {
  const std::string cmd = std::string("/usr/bin/python3 ") + SPM_GAMMU_SCRIPT + " " + args;
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  if (p == nullptr) return lines;
  char buf[4096];
  while (fgets(buf, sizeof buf, p) != nullptr) {
    std::string l(buf);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(l);
  }
  pclose(p);
  return lines;
}

void number(t_upv_ShortPhoneNumber* n, const char* text, u8 ton_npi = UPV_TON_NPI_NONE, u8 config = 0) {
  std::memset(n, 0, sizeof *n);
  n->v_TonNpi = ton_npi;
  n->v_Config = config;
  std::strncpy(n->a_PhoneNumber, text, sizeof n->a_PhoneNumber - 1);
}

void absolute(t_spm_TimeInfo* t, const char* yymmddhhmmss, const char* tz, const char* sign) {
  t_spm_AsoluteTime& a = t->s_Absolute;
  char* fields[] = {a.a_Year, a.a_Month, a.a_Day, a.a_Hour, a.a_Minute, a.a_Second};
  for (int i = 0; i < 6; ++i) {
    fields[i][0] = yymmddhhmmss[2 * i];
    fields[i][1] = yymmddhhmmss[2 * i + 1];
    fields[i][2] = 0;
  }
  std::memcpy(a.a_TimeZone, tz, 3);
  std::memcpy(a.a_DiffSign, sign, 2);
}

struct Case {
  const char* name;
  bool deliver;
  const char* address;
  bool alphanumeric;
  const char* sca;
  u8 alphabet;
  u8 klass;
  const u8* header;  // {UDHL, elements}, 8-bit only
  const char* text;  // platform text (7-bit), octets (8-bit) or UTF-16BE bytes (UCS-2)
  u32 text_len;
  u8 vpf;
  u8 vp;  // relative octet
};

const u8 kConcat[] = {5, 0, 3, 0x42, 2, 1};
const u8 kPorts[] = {6, 5, 4, 0x0B, 0x84, 0x23, 0xF0};

const Case kCases[] = {
    {"submit 7-bit no class", false, "+4912345678", false, "+491710760000", SPM_ALPHABET_GSM, SPM_CLASS_NONE, nullptr,
     "Hello world", 11, 2, 167},
    {"submit 7-bit class 1 weeks", false, "0612345", false, "+33", SPM_ALPHABET_GSM, 1, nullptr, "a\x80\xa8" "b\xe5", 5, 2, 200},
    {"submit 8-bit class 2 ports", false, "+1", false, "+4917", SPM_ALPHABET_8BIT, 2, kPorts, "\x01\x02\xff", 3, 2, 0},
    {"submit UCS-2 concatenated", false, "112", false, "+49", SPM_ALPHABET_UCS2, SPM_CLASS_NONE, kConcat,
     "\x00\xdc\x20\xac\x04\x36", 6, 2, 143},
    {"submit no validity", false, "+123456789012345678", false, "+4", SPM_ALPHABET_GSM, 3, nullptr, "x", 1, 0, 0},
    {"submit days", false, "+99", false, "+44", SPM_ALPHABET_GSM, SPM_CLASS_NONE, nullptr, "", 0, 2, 170},
    {"deliver 7-bit", true, "+4912345678", false, "+491710760000", SPM_ALPHABET_GSM, SPM_CLASS_NONE, nullptr,
     "Meet at 10", 10, 0, 0},
    {"deliver alphanumeric", true, "Operator", true, "+447", SPM_ALPHABET_GSM, 3, nullptr, "Flash!", 6, 0, 0},
    {"deliver 8-bit class 1", true, "5555", false, "+1234", SPM_ALPHABET_8BIT, 1, nullptr, "\x00\x7f\x80", 3, 0, 0},
    {"deliver UCS-2 ports", true, "+7900", false, "+7", SPM_ALPHABET_UCS2, 2, kPorts, "\x04\x1f\x04\x40", 4, 0, 0},
};

t_spm_Sms build(const Case& c) {
  t_spm_Sms sms;
  std::memset(&sms, 0, sizeof sms);
  sms.v_Status = c.deliver ? SPM_STATUS_TO_BE_READ : SPM_STATUS_TO_BE_SENT;
  number(&sms.s_ServCentAdd, c.sca);
  u8 text[SPM_USER_DATA_SIZE] = {};
  if (c.alphabet == SPM_ALPHABET_GSM) {
    std::memcpy(text, c.text, c.text_len);
  } else if (c.alphabet == SPM_ALPHABET_8BIT) {
    text[1] = static_cast<u8>(c.text_len);
    std::memcpy(text + 2, c.text, c.text_len);
  } else {
    text[0] = 0x80;
    text[1] = static_cast<u8>(c.text_len / 2);
    std::memcpy(text + 2, c.text, c.text_len);
  }
  u8 raw[SPM_USER_DATA_SIZE];
  spm4_005EncodeUDHAndUDFromBasicFormat(text, c.alphabet, raw);
  if (c.header != nullptr) {
    // The header goes in front of the octets: UDL counts both.
    const u32 h = c.header[0] + 1u;
    std::memmove(raw + 1 + h, raw + 1, raw[0]);
    std::memcpy(raw + 1, c.header, h);
    raw[0] = static_cast<u8>(raw[0] + h);
  }
  const t_spm_DataCodingScheme dcs{c.alphabet, c.klass, 0};
  if (c.deliver) {
    t_spm_DeliverMessageTPDU& d = sms.u_SmsTPDU.s_Deliver;
    if (c.alphanumeric) {
      number(&d.s_OriAdd, c.address, 0xD0, 255);
    } else {
      number(&d.s_OriAdd, c.address);
    }
    d.v_BitFieldByte1.v_UDHI = c.header != nullptr;
    d.s_PID = {SPM_PID_NONE, SPM_PID_NONE};
    d.s_DCS = dcs;
    absolute(&d.u_SCTS, "240229235958", "08", "+");
    std::memcpy(d.a_UserData, raw, sizeof raw);
  } else {
    t_spm_SubmitMessageTPDU& s = sms.u_SmsTPDU.s_Submit;
    number(&s.s_DestAdd, c.address);
    s.v_BitFieldByte1.v_UDHI = c.header != nullptr;
    s.v_BitFieldByte1.v_VPF = c.vpf & 3;
    s.v_MsgRef = 77;
    s.s_PID = {SPM_PID_NONE, SPM_PID_NONE};
    s.s_DCS = dcs;
    std::memset(s.u_VP.a_Raw, 0xFF, sizeof s.u_VP.a_Raw);
    if (c.vpf == 2) spm2_13DecodeTimeInfo(&c.vp, SPM_TIME_RELATIVE, &s.u_VP);
    std::memcpy(s.a_UserData, raw, sizeof raw);
  }
  return sms;
}

TEST(SpmTpduGammu, MessagesEncodedHereDecodeInGammuToTheSameFields) {
  spm2_0InitCodec();
  const std::string path = test_own_dir() + "/encoded.txt";
  std::ofstream file(path);
  std::vector<std::string> expected;
  for (const Case& c : kCases) {
    const t_spm_Sms sms = build(c);
    u8 out[SPM_LENGTH_AND_PDU];
    const u8 n = spm2_35EncodeSms(&sms, out, sizeof out);
    ASSERT_GT(n, 0) << c.name;
    file << hex(out + 1, n) << "\n";
    expected.push_back(fields_of(sms));
  }
  file.close();
  const std::vector<std::string> gammu = run_script("decode " + path);
  ASSERT_EQ(expected.size(), gammu.size()) << "python3-gammu decoding";
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], gammu[i]) << kCases[i].name;
}

TEST(SpmTpduGammu, RandomMessagesGammuEncodesDecodeHereToItsFields) {
  spm2_0InitCodec();
  const std::vector<std::string> lines = run_script("random 4046 300");
  ASSERT_GT(lines.size(), 200u) << "python3-gammu encoding";
  for (const std::string& line : lines) {
    const size_t bar = line.find('|');
    const std::vector<u8> pdu = unhex(line.substr(0, bar));
    t_spm_Sms sms;
    const u8 status = spm2_5DecodeSms(pdu.data(), static_cast<u32>(pdu.size()), &sms, SPM_STATUS_RECEIVED);
    ASSERT_NE(status, SPM_STATUS_FREE) << line;
    // A SUBMIT read as one from the network keeps its own status: read it as to be sent.
    if ((pdu[pdu[0] + 1u] & 3) == 1) {
      spm2_5DecodeSms(pdu.data(), static_cast<u32>(pdu.size()), &sms, SPM_STATUS_TO_BE_SENT);
    }
    EXPECT_EQ(line.substr(bar + 1), fields_of(sms)) << line.substr(0, bar);
  }
}

}  // namespace
