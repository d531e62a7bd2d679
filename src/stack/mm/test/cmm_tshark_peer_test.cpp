// Every uplink MM message circuit MM sends, as the radio port captures it (GSMTAP, LAPDm
// I frames on SDCCH/4), decoded by tshark (gsmtap, gsm_a.dtap): the message type, identity,
// cause, key sequence, updating type and SRES are those the test expects.
#include <string>

#include "cmm_testkit.h"
#include "gsmtap/gsmtap.h"
#include "gsmtap/gsmtap_pcap.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Each message in a LAPDm I frame of the mobile (SAPI 0), in its own GSMTAP record.
std::string write_capture(const std::string& dir) {
  const std::string path = dir + "/uplink.pcap";
  GsmtapPcap pcap;
  if (!gsmtap_pcap_open(&pcap, path.c_str())) return "";
  u8 ns = 0;
  u32 fn = 1000;
  for (const std::vector<u8>& l3 : g_uplink) {
    std::vector<u8> frame = {0x01, u8(ns << 1), u8(l3.size() << 2 | 1)};
    frame.insert(frame.end(), l3.begin(), l3.end());
    frame.resize(23, 0x2B);
    ns = u8((ns + 1) & 7);
    GsmtapHeader h{};
    h.type = GSMTAP_TYPE_UM;
    h.arfcn = 10;
    h.uplink = true;
    h.frame_number = fn;
    h.sub_type = GSMTAP_CHAN_SDCCH4;
    u8 out[64];
    const u32 n = gsmtap_encode(h, frame.data(), u32(frame.size()), out, sizeof out);
    gsmtap_pcap_write(&pcap, u64(fn) * 4615000, out, n);
    fn += 51;
  }
  gsmtap_pcap_close(&pcap);
  return path;
}

TEST(CmmTshark, EveryUplinkMmMessageDecodesWithItsIdentityCauseAndKeySequence) {
  start();                                   // LOCATION UPDATING REQUEST with the IMSI
  network(auth_request());                   // AUTHENTICATION RESPONSE
  network({0x05, 0x18, 0x01});               // IDENTITY RESPONSE with the IMSI
  network({0x05, 0x3E});                     // MM STATUS 97
  network(lu_accept(true));                  // TMSI REALLOCATION COMPLETE
  rr_release();
  kit_Send(kCmr, CMM_PROCESS, 0x0E10, 10, [](u8* m) { m[8] = 0x03; m[9] = 1; });
  kit_Run(200 * VTIME_NS_PER_MS);            // CM SERVICE REQUEST with the TMSI
  network({0x05, 0x21});
  rr_release();
  from_mmm(0x0E50, {0});                     // IMSI DETACH INDICATION with the TMSI
  ASSERT_EQ(g_uplink.size(), 7u);

  const std::string pcap = write_capture(test_own_dir());
  ASSERT_FALSE(pcap.empty());
  const std::string out = test_run_command(
      "tshark -r " + pcap + " -Y gsm_a.dtap.msg_mm_type -T fields -E separator=';' -e gsm_a.dtap.msg_mm_type "
      "-e e212.imsi -e 3gpp.tmsi -e gsm_a.dtap.rej_cause -e gsm_a.dtap.ciphering_key_sequence_number -e gsm_a.dtap.updating_type "
      "-e gsm_a.dtap.sres 2>/dev/null");
  std::vector<std::string> lines;
  for (const std::string& l : split(out, '\n')) {
    if (!l.empty()) lines.push_back(l);
  }
  const std::vector<std::string> want = {
      "0x08;001010123456789;;;7;0;",            // LOCATION UPDATING REQUEST
      "0x14;;;;;;f5688422",                      // AUTHENTICATION RESPONSE
      "0x19;001010123456789;;;;;",               // IDENTITY RESPONSE
      "0x31;;;97;;;",                            // MM STATUS
      "0x1b;;;;;;",                              // TMSI REALLOCATION COMPLETE
      "0x24;;3405643777;;1;;",                   // CM SERVICE REQUEST
      "0x01;;3405643777;;;;",                    // IMSI DETACH INDICATION
  };
  ASSERT_EQ(lines.size(), want.size()) << out;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
}

}  // namespace
