// Every data coding scheme octet against tshark: each of the 256 octets is sent in a
// cell-broadcast page (four CBCH blocks in GSMTAP, a pcap file), tshark shows the coding
// group and the fields it decodes (gsm_map.cbs.*), and the supervisor's decoding gives the
// alphabet, class and language they say.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "supervisor/upv.h"
#include "test_support/temp_dir.h"

namespace {

void be16(std::vector<u8>& v, u16 x) {
  v.push_back(static_cast<u8>(x >> 8));
  v.push_back(static_cast<u8>(x));
}
void le32(std::vector<u8>& v, u32 x) {
  const u8 b[4] = {static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(x >> 16), static_cast<u8>(x >> 24)};
  v.insert(v.end(), b, b + 4);
}

// One CBCH block in GSMTAP over UDP to port 4729, in IPv4 (pcap link type 228).
std::vector<u8> record(const std::vector<u8>& block, u32 seconds) {
  std::vector<u8> gsmtap = {2, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F /* CBCH on SDCCH/4 */, 0, 0, 0};
  gsmtap.insert(gsmtap.end(), block.begin(), block.end());
  std::vector<u8> udp;
  be16(udp, 4729);
  be16(udp, 4729);
  be16(udp, static_cast<u16>(8 + gsmtap.size()));
  be16(udp, 0);
  udp.insert(udp.end(), gsmtap.begin(), gsmtap.end());
  std::vector<u8> ip = {0x45, 0};
  be16(ip, static_cast<u16>(20 + udp.size()));
  const u8 rest[] = {0, 0, 0x40, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
  ip.insert(ip.end(), rest, rest + sizeof rest);
  u32 sum = 0;
  for (u32 i = 0; i < 20; i += 2) sum += static_cast<u32>(ip[i] << 8 | ip[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  ip[10] = static_cast<u8>(~sum >> 8);
  ip[11] = static_cast<u8>(~sum);
  ip.insert(ip.end(), udp.begin(), udp.end());
  std::vector<u8> r;
  le32(r, seconds);
  le32(r, 0);
  le32(r, static_cast<u32>(ip.size()));
  le32(r, static_cast<u32>(ip.size()));
  r.insert(r.end(), ip.begin(), ip.end());
  return r;
}

// A pcap of 256 pages: page n has message identifier 0x1100 + n and coding scheme n.
std::string write_pages() {
  std::vector<u8> file;
  le32(file, 0xA1B2C3D4);
  file.insert(file.end(), {2, 0, 4, 0});
  le32(file, 0);
  le32(file, 0);
  le32(file, 65535);
  le32(file, 228);
  u32 t = 0;
  for (u32 dcs = 0; dcs < 256; ++dcs) {
    std::vector<u8> page;
    be16(page, static_cast<u16>(dcs));  // serial number
    be16(page, static_cast<u16>(0x1100 + dcs));
    page.push_back(static_cast<u8>(dcs));
    page.push_back(0x11);  // page 1 of 1
    for (u32 i = 0; i < 82; ++i) page.push_back(static_cast<u8>("\x41\x20\x08\x04"[i % 4]));
    for (u8 b = 0; b < 4; ++b) {
      std::vector<u8> block = {static_cast<u8>(0x20 | b | (b == 3 ? 0x10 : 0))};
      block.insert(block.end(), page.begin() + 22 * b, page.begin() + 22 * (b + 1));
      const std::vector<u8> r = record(block, t++);
      file.insert(file.end(), r.begin(), r.end());
    }
  }
  const std::string path = test_own_dir() + "/cbs-pages.pcap";
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  return path;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(s);
  while (std::getline(in, field, sep)) out.push_back(field);
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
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
  const std::string out = run(
      "tshark -r " + pcap + " -Y gsm_cbs.message-identifier -T fields -E separator=';' "
      "-e gsm_cbs.message-identifier -e gsm_map.cbs.coding_grp -e gsm_map.cbs.coding_grp0_lang "
      "-e gsm_map.cbs.coding_grp1_lang -e gsm_map.cbs.coding_grp2_lang -e gsm_map.cbs.coding_grp3_lang "
      "-e gsm_map.cbs.coding_grp4_7_comp -e gsm_map.cbs.coding_grp4_7_class_ind "
      "-e gsm_map.cbs.coding_grp4_7_char_set -e gsm_map.cbs.coding_grp4_7_class "
      "-e gsm_map.cbs.cbs_coding_grp15_mess_code -e gsm_map.cbs.gsm_map_cbs_coding_grp15_class 2>/dev/null");
  std::vector<bool> seen(256, false);
  for (const std::string& line : split(out, '\n')) {
    if (line.empty()) continue;
    const std::vector<std::string> f = split(line, ';');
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
