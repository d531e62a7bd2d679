// Every data coding scheme octet against tshark: each of the 256 octets is sent in a
// cell-broadcast page (four CBCH blocks in GSMTAP, a pcap file), tshark shows the coding
// group and the fields it decodes (gsm_map.cbs.*), and the supervisor's decoding gives the
// alphabet, class and language they say.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cbch_pcap.h"
#include "supervisor/upv.h"
#include "test_support/temp_dir.h"

namespace {

// A pcap of 256 pages: page n has message identifier 0x1100 + n and coding scheme n.
std::string write_pages() {
  std::vector<std::vector<u8>> pages;
  for (u32 dcs = 0; dcs < 256; ++dcs) {
    std::vector<u8> page;
    cbch::be16(page, static_cast<u16>(dcs));  // serial number
    cbch::be16(page, static_cast<u16>(0x1100 + dcs));
    page.push_back(static_cast<u8>(dcs));
    page.push_back(0x11);  // page 1 of 1
    for (u32 i = 0; i < 82; ++i) page.push_back(static_cast<u8>("\x41\x20\x08\x04"[i % 4]));
    pages.push_back(page);
  }
  const std::string path = test_own_dir() + "/cbs-pages.pcap";
  EXPECT_TRUE(cbch::write_pages(pages, path));
  return path;
}

int num(const std::string& s) { return s.empty() ? -1 : std::stoi(s, nullptr, 0); }

u8 language_number(const char (&code)[3]) {
  u16 sim = static_cast<u16>(code[0] << 8 | code[1]);
  u8 number = 0;
  upv0_91DecodLanguage(&sim, &number, 0, 0);
  return number;
}

// What tshark's fields say, as the supervisor's alphabet, class and language. Reserved
// codings are the GSM default alphabet (3GPP TS 23.038); coding group 14, whose encoding
// tshark does not handle, is 8-bit data defined by the WAP Forum.
t_upv_DataCodingScheme expected(const std::vector<std::string>& f) {
  const int group = num(f[1]);
  t_upv_DataCodingScheme e{UPV_ALPHABET_GSM, UPV_CLASS_NONE, UPV_LANGUAGE_NONE, 0, 0};
  auto alphabet = [](int charset) { return charset == 1 ? UPV_ALPHABET_8BIT : charset == 2 ? UPV_ALPHABET_UCS2 : UPV_ALPHABET_GSM; };
  switch (group) {
    case 0:
      if (num(f[2]) < 15) e.v_Language = static_cast<u8>(num(f[2]));
      break;
    case 1:
      if (num(f[3]) == 0 || num(f[3]) == 1) e.v_Language = UPV_LANGUAGE_IN_TEXT;
      if (num(f[3]) == 1) e.v_Alphabet = UPV_ALPHABET_UCS2;
      break;
    case 2: {
      static const char kCodes[][3] = {"CS", "IW", "AR", "RU", "IS"};
      if (num(f[4]) <= 4) e.v_Language = language_number(kCodes[num(f[4])]);
      break;
    }
    case 4: case 5: case 6: case 7: case 9:
      e.v_Alphabet = alphabet(num(f[8]));
      if (num(f[9]) >= 0) e.v_Class = static_cast<u8>(num(f[9]));
      break;
    case 14:
      e.v_Alphabet = UPV_ALPHABET_8BIT;
      break;
    case 15:
      e.v_Alphabet = num(f[10]) == 1 ? UPV_ALPHABET_8BIT : UPV_ALPHABET_GSM;
      if (num(f[11]) > 0) e.v_Class = static_cast<u8>(num(f[11]));  // class bits 00: no class
      break;
    default:
      break;
  }
  return e;
}

TEST(DcsAgainstTshark, All256OctetsDecodeAsTsharkShowsThem) {
  const std::string pcap = write_pages();
  const std::string out = cbch::run(
      "tshark -r " + pcap + " -Y gsm_cbs.message-identifier -T fields -E separator=';' "
      "-e gsm_cbs.message-identifier -e gsm_map.cbs.coding_grp -e gsm_map.cbs.coding_grp0_lang "
      "-e gsm_map.cbs.coding_grp1_lang -e gsm_map.cbs.coding_grp2_lang -e gsm_map.cbs.coding_grp3_lang "
      "-e gsm_map.cbs.coding_grp4_7_comp -e gsm_map.cbs.coding_grp4_7_class_ind "
      "-e gsm_map.cbs.coding_grp4_7_char_set -e gsm_map.cbs.coding_grp4_7_class "
      "-e gsm_map.cbs.cbs_coding_grp15_mess_code -e gsm_map.cbs.gsm_map_cbs_coding_grp15_class 2>/dev/null");
  std::vector<bool> seen(256, false);
  for (const std::string& line : cbch::split(out, '\n')) {
    if (line.empty()) continue;
    const std::vector<std::string> f = cbch::split(line, ';');
    ASSERT_EQ(f.size(), 12u) << line;
    const int dcs = num(f[0]) - 0x1100;
    ASSERT_TRUE(dcs >= 0 && dcs < 256) << line;
    ASSERT_EQ(num(f[1]), dcs >> 4) << "tshark's coding group of 0x" << std::hex << dcs;
    seen[dcs] = true;
    const t_upv_DataCodingScheme want = expected(f);
    t_upv_DataCodingScheme got{};
    upv0_83DcsDecoding(static_cast<u8>(dcs), &got);
    EXPECT_EQ(got.v_Alphabet, want.v_Alphabet) << "0x" << std::hex << dcs << ": " << line;
    EXPECT_EQ(got.v_Class, want.v_Class) << "0x" << std::hex << dcs << ": " << line;
    EXPECT_EQ(got.v_Language, want.v_Language) << "0x" << std::hex << dcs << ": " << line;
    if (dcs >= 0x40 && dcs < 0x80) {
      EXPECT_EQ(got.v_Other_DCS_Info, num(f[6]) == 1 ? 1 : 0) << "compressed";
    }
  }
  for (u32 dcs = 0; dcs < 256; ++dcs) EXPECT_TRUE(seen[dcs]) << "tshark showed no page for 0x" << std::hex << dcs;
}

}  // namespace
