// Cell-broadcast pages decoded by the supervisor and by tshark's gsm_cbs dissector (each
// page in four CBCH blocks in GSMTAP, a pcap file): serial number fields, identifier,
// pages and text agree; some of the pages are built with libosmocore's cell-broadcast
// routines (gsm0341_build_msg).
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/core/talloc.h>
#include <osmocom/gsm/gsm0341.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "supervisor/spb.h"
#include "test_support/temp_dir.h"

namespace {

void be16(std::vector<u8>& v, u16 x) {
  v.push_back(u8(x >> 8));
  v.push_back(u8(x));
}
void le32(std::vector<u8>& v, u32 x) {
  for (int i = 0; i < 4; ++i) v.push_back(u8(x >> (8 * i)));
}

// One CBCH block in GSMTAP over UDP to port 4729, in IPv4 (pcap link type 228).
std::vector<u8> record(const std::vector<u8>& block, u32 seconds) {
  std::vector<u8> gsmtap = {2, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0};
  gsmtap.insert(gsmtap.end(), block.begin(), block.end());
  std::vector<u8> udp;
  be16(udp, 4729);
  be16(udp, 4729);
  be16(udp, u16(8 + gsmtap.size()));
  be16(udp, 0);
  udp.insert(udp.end(), gsmtap.begin(), gsmtap.end());
  std::vector<u8> ip = {0x45, 0};
  be16(ip, u16(20 + udp.size()));
  const u8 rest[] = {0, 0, 0x40, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
  ip.insert(ip.end(), rest, rest + sizeof rest);
  u32 sum = 0;
  for (u32 i = 0; i < 20; i += 2) sum += u32(ip[i] << 8 | ip[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  ip[10] = u8(~sum >> 8);
  ip[11] = u8(~sum);
  ip.insert(ip.end(), udp.begin(), udp.end());
  std::vector<u8> r;
  le32(r, seconds);
  le32(r, 0);
  le32(r, u32(ip.size()));
  le32(r, u32(ip.size()));
  r.insert(r.end(), ip.begin(), ip.end());
  return r;
}

std::string write_pcap(const std::vector<std::vector<u8>>& pages) {
  std::vector<u8> file;
  le32(file, 0xA1B2C3D4);
  file.insert(file.end(), {2, 0, 4, 0});
  le32(file, 0);
  le32(file, 0);
  le32(file, 65535);
  le32(file, 228);
  u32 t = 0;
  for (const auto& page : pages) {
    for (u8 b = 0; b < 4; ++b) {
      std::vector<u8> block = {u8(0x20 | b | (b == 3 ? 0x10 : 0))};
      block.insert(block.end(), page.begin() + 22 * b, page.begin() + 22 * (b + 1));
      const auto r = record(block, t++);
      file.insert(file.end(), r.begin(), r.end());
    }
  }
  const std::string path = test_own_dir() + "/spb-pages.pcap";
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
  return out;
}

std::vector<u8> pack7(const std::string& text) {
  std::vector<u8> out(82, 0);
  const int n = gsm_7bit_encode_n(out.data(), out.size(), text.c_str(), nullptr);
  EXPECT_GT(n, 0);
  return out;
}

std::vector<u8> page(u16 serial, u16 id, u8 dcs, u8 page_octet, std::vector<u8> content) {
  std::vector<u8> p = {u8(serial >> 8), u8(serial), u8(id >> 8), u8(id), dcs, page_octet};
  content.resize(82, 0);
  p.insert(p.end(), content.begin(), content.end());
  return p;
}

std::vector<u8> ucs2(const std::string& ascii, std::vector<u8> before = {}) {
  for (char c : ascii) {
    before.push_back(0);
    before.push_back(u8(c));
  }
  while (before.size() + 2 <= 82) {
    before.push_back(0x00);
    before.push_back(0x0D);
  }
  return before;
}

// A page built by libosmocore: 7-bit text padded with carriage returns.
std::vector<u8> osmo_page(u8 scope, u16 code, u8 update, u16 id, u8 total, u8 current, const std::string& text) {
  std::string padded = text;
  padded.resize(93, '\r');
  std::vector<u8> packed(82, 0);
  gsm_7bit_encode_n(packed.data(), packed.size(), padded.c_str(), nullptr);
  gsm341_ms_message* m = gsm0341_build_msg(nullptr, scope, u8(code), update, id, 0x0F, total, current, packed.data(),
                                           u8(packed.size()));
  const u8* bytes = reinterpret_cast<const u8*>(m);
  std::vector<u8> out(bytes, bytes + 88);
  talloc_free(m);
  return out;
}

// What the supervisor's decoding gives as text: 7-bit as it stands, 8-bit up to its first
// zero, UCS-2 (ASCII characters here) as those characters.
std::string text_of(const t_spb_AppiReceiveMsgInd& d) {
  const u8* t = reinterpret_cast<const u8*>(d.a_Data);
  if (d.s_DataCodingScheme.v_Alphabet == UPV_ALPHABET_UCS2) {
    std::string s;
    for (u32 i = 0; i < t[1]; ++i) s += char(t[3 + 2 * i]);
    return s;
  }
  if (d.s_DataCodingScheme.v_Alphabet == UPV_ALPHABET_8BIT) {
    return std::string(reinterpret_cast<const char*>(t + 2), strnlen(reinterpret_cast<const char*>(t + 2), t[1]));
  }
  return std::string(d.a_Data);
}

TEST(SpbDecodeAgainstTshark, PagesDecodeAsTsharkDecodesThem) {
  struct Case {
    std::vector<u8> page;
    std::string language;  // the two characters the page's first octets give, if any
  };
  const Case cases[] = {
      {page(0x4011, 0x0032, 0x0F, 0x00, pack7(std::string("PAGE ZERO") + std::string(84, '\r'))), ""},
      {page(0x4012, 0x0033, 0x0F, 0x23, pack7(std::string("SECOND OF THREE") + std::string(78, '\r'))), ""},
      {page(0x0005, 0x0034, 0x44, 0x11, std::vector<u8>{'8', '-', 'b', 'i', 't', ' ', 'd', 'a', 't', 'a'}), ""},
      {page(0x8010, 0x0035, 0x48, 0x11, ucs2("UCS2 TEXT")), ""},
      {page(0x0120, 0x0036, 0x11, 0x11, ucs2("WITH LANGUAGE", {0x65, 0x37})), "en"},
      {page(0x0230, 0x0037, 0x0F, 0x12, pack7(std::string("FIRST PAGE ") + std::string(82, '\r'))), ""},
      {page(0x0230, 0x0037, 0x0F, 0x22, pack7(std::string("SECOND PAGE") + std::string(82, '\r'))), ""},
      {osmo_page(1, 0x55, 3, 0x0038, 1, 1, "BUILT BY LIBOSMOCORE"), ""},
      {osmo_page(3, 0xAA, 9, 0x1039, 2, 2, "ITS SECOND PAGE"), ""},
  };
  std::vector<std::vector<u8>> pages;
  for (const Case& c : cases) pages.push_back(c.page);
  const std::string out = run("tshark -r " + write_pcap(pages) +
                              " -Y gsm_cbs.message-identifier -T fields -E separator=';' "
                              "-e gsm_cbs.geographic_scope -e gsm_cbs.message_code -e gsm_cbs.update_number "
                              "-e gsm_cbs.message-identifier -e gsm_cbs.total_pages -e gsm_cbs.current_page "
                              "-e gsm_cbs.page_content 2>/dev/null");
  const std::vector<std::string> lines = split(out, '\n');
  ASSERT_EQ(lines.size(), std::size(cases)) << out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> f = split(lines[i], ';');
    ASSERT_GE(f.size(), 6u);
    t_spb_AppiReceiveMsgInd d{};
    spb2_7DecodeSmsCb(cases[i].page.data(), &d);
    EXPECT_EQ(d.s_SerialNumber.v_GeoScope, std::stoi(f[0], nullptr, 0));
    EXPECT_EQ(d.s_SerialNumber.v_MsgCode, std::stoi(f[1], nullptr, 0));
    EXPECT_EQ(d.s_SerialNumber.v_UpdateNumber, std::stoi(f[2], nullptr, 0));
    EXPECT_EQ(d.v_MsgId, std::stoi(f[3], nullptr, 0));
    // tshark shows the page octet 0x00 as page 0 of 0; the supervisor reads it as page 1 of 1.
    EXPECT_EQ(d.s_Page.v_MaxPages, std::max(1, std::stoi(f[4], nullptr, 0)));
    EXPECT_EQ(d.s_Page.v_PageNumber, std::max(1, std::stoi(f[5], nullptr, 0)));
    std::string theirs = f.size() > 6 ? f[6] : "";
    while (!theirs.empty() && (theirs.back() == '\r' || theirs.back() == '\n')) theirs.pop_back();
    if (!cases[i].language.empty()) {
      // tshark shows the language's two packed octets as one UCS-2 character (three
      // bytes of UTF-8); the supervisor keeps them as the language code.
      theirs = theirs.substr(3);
      const u16 code = u16(cases[i].language[0] << 8 | cases[i].language[1]);
      EXPECT_EQ(d.s_DataCodingScheme.v_ISO639Language, code);
    }
    EXPECT_EQ(text_of(d), theirs);
  }
}

}  // namespace
