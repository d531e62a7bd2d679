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
#include <string>
#include <vector>

#include "../../test/cbch_pcap.h"
#include "supervisor/spb.h"
#include "test_support/temp_dir.h"

namespace {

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
  const std::string pcap = test_own_dir() + "/spb-pages.pcap";
  ASSERT_TRUE(cbch::write_pages(pages, pcap));
  const std::string out = cbch::run("tshark -r " + pcap +
                              " -Y gsm_cbs.message-identifier -T fields -E separator=';' "
                              "-e gsm_cbs.geographic_scope -e gsm_cbs.message_code -e gsm_cbs.update_number "
                              "-e gsm_cbs.message-identifier -e gsm_cbs.total_pages -e gsm_cbs.current_page "
                              "-e gsm_cbs.page_content 2>/dev/null");
  std::vector<std::string> lines = cbch::split(out, '\n');
  std::erase(lines, std::string());
  ASSERT_EQ(lines.size(), std::size(cases)) << out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> f = cbch::split(lines[i], ';');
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
