// A dedicated channel as the radio port's capture shows it, read by tshark: the uplink
// SDCCH, SACCH and FACCH frames decode as LAPDm carrying their layer-3 messages, with the
// uplink flag and the channel types a virtual base station takes (SDCCH/4 with its
// sub-channel, SACCH with 0x80 in the type, FACCH as TCH/F, on a hopping TCH/F too, and
// as TCH/H with its sub-channel).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "chip/dsp_backend.h"
#include "gsmtap/gsmtap.h"
#include "l1_testkit.h"
#include "radio/radio_port.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

using namespace l1k;

namespace {

std::string tshark(const std::string& pcap, const std::string& filter, const std::vector<std::string>& fields) {
  std::string cmd = "tshark -r " + pcap + " -Y '" + filter + "' -T fields -E separator=';' -E occurrence=f";
  for (const std::string& f : fields) cmd += " -e " + f;
  return test_run_command(cmd + " 2>/dev/null");
}

}  // namespace

TEST(Layer1DedicatedCapture, SdcchSacchAndFacchFramesDecodeAsLapdmWithTheirMessages) {
  const std::string pcap = test_own_dir() + "/dedicated.pcap";
  Boot({{10, 13, -70}});
  ASSERT_TRUE(radio_port_record(pcap.c_str()));
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  // SABM with CM SERVICE REQUEST (MM, type 0x24) on SDCCH; a MEASUREMENT REPORT (RR, type
  // 0x15) in a UI frame on SACCH, behind the two header octets.
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F0, {0x01, 0x3F, 0x21, 0x05, 0x24, 0x11, 0x03, 0x33, 0x19, 0x81, 0x05, 0xF4, 0x12, 0x34});
  std::vector<u8> report = {0, 0, 0x01, 0x03, 0x49, 0x06, 0x15};
  report.resize(23, 0);
  LapdmQueue(1, L1_DATA_SACCH, 0x00FF, report);
  RunFrames(2 * 102);
  // Then TCH/F: an I frame with a DISCONNECT (CC, type 0x25) on FACCH.
  Request(PH_DEDICATED_REQ, DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2));
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  LapdmQueue(0, L1_DATA_FACCH_F, 0x00F0, {0x01, 0x00, 0x0D, 0x03, 0x25, 0x02, 0xE0, 0x90});
  // A MEASUREMENT REPORT on its SACCH (timeslot 2's block from FN mod 104 = 38).
  LapdmQueue(1, L1_DATA_SACCH, 0x00FF, report);
  RunFrames(104 + 30);
  // Hopping over carriers 10, 20, 30 (frequency redefinition at once): a RELEASE (CC, 0x2D).
  Ph_ModAllocReq_t alloc{0xFFFF, 5, 0, {}};
  alloc.Freq.Maio = 1;
  alloc.Freq.Hsn = 9;
  alloc.Freq.NbFreq = 3;
  alloc.Freq.FreqBand = L1_BAND_PGSM;
  alloc.Freq.Ma[0] = 10;
  alloc.Freq.Ma[1] = 20;
  alloc.Freq.Ma[2] = 30;
  Request(PH_MOD_ALLOC_REQ, alloc);
  ASSERT_TRUE(RunUntilReceived(PH_MOD_ALLOC_CNF, 1, 5));
  LapdmQueue(0, L1_DATA_FACCH_F, 0x00F0, {0x01, 0x02, 0x09, 0x03, 0x2D});
  RunFrames(30);
  // TCH/H sub-channel 1 on timeslot 3: a RELEASE COMPLETE (CC, 0x2A) on FACCH/H.
  Ph_DedicatedReq_t half = DediReq(10, 3, 1, L1_MAP_TRAFFIC | L1_MAP_HALF | 1u << 2);
  Request(PH_DEDICATED_REQ, half);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 3, 10));
  LapdmQueue(0, L1_DATA_FACCH_H, 0x00F0, {0x01, 0x04, 0x09, 0x03, 0x2A});
  RunFrames(30);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  const std::vector<std::string> fields = {"gsmtap.uplink", "gsmtap.chan_type", "gsmtap.sub_slot", "gsmtap.ts", "lapdm.sapi"};
  EXPECT_EQ(tshark(pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_mm_type == 0x24", fields), "1;7;0;0;0\n")
      << "SDCCH/4 (7), sub-channel 0";
  EXPECT_EQ(tshark(pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_rr_type == 0x15", fields), "1;135;0;0;0\n1;137;0;2;0\n")
      << "SACCH of SDCCH/4 (0x87), then of TCH/F (0x89)";
  EXPECT_EQ(tshark(pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x25", fields), "1;9;0;2;0\n")
      << "FACCH as TCH/F (9) on timeslot 2";
  const std::string hopped = tshark(pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x2d", {"gsmtap.chan_type", "gsmtap.ts", "gsmtap.arfcn"});
  EXPECT_TRUE(hopped == "9;2;10\n" || hopped == "9;2;20\n" || hopped == "9;2;30\n") << "FACCH on a carrier of the allocation: " << hopped;
  EXPECT_EQ(tshark(pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x2a", fields), "1;10;1;3;0\n")
      << "FACCH/H as TCH/H (10), sub-channel 1, on timeslot 3";
  EXPECT_EQ(tshark(pcap,
                   "gsmtap.uplink == 1 && lapdm && !(gsmtap.chan_type == 7 || gsmtap.chan_type == 135 || gsmtap.chan_type == 9 || "
                   "gsmtap.chan_type == 137 || gsmtap.chan_type == 10 || gsmtap.chan_type == 138)",
                   {"gsmtap.chan_type"}),
            "")
      << "no other channel type";
}

// A call's speech in the capture, read by tshark: full-rate frames as GSMTAP voice (channel
// type 16, codec FR) on the traffic timeslot, the uplink ones with the uplink flag at the
// first frame of every traffic block, each 33 octets with the full-rate signature behind the
// codec octet; the cell's loop sends each back in its next block.
TEST(Layer1DedicatedCapture, SpeechFramesDecodeAsFullRateVoiceBothWays) {
  const std::string pcap = test_own_dir() + "/speech.pcap";
  Boot({{10, 13, -70}});
  CellConfig cc = cell_config(CellAt(0));
  cc.speech_loop = true;
  cell_configure(CellAt(0), cc);
  ASSERT_TRUE(ToSdcch());
  std::vector<s16> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<s16>((i / 4) % 2 == 0 ? 4000 : -4000);  // 1 kHz
  dsp_model_set_microphone(tone);
  ASSERT_TRUE(radio_port_record(pcap.c_str()));
  Request(PH_DEDICATED_REQ, DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2));
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  RunFrames(52);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  const std::string out = tshark(pcap, "gsmtap.chan_type == 16",
                                 {"gsmtap.uplink", "gsmtap.um_voice_type", "gsmtap.ts", "gsmtap.sub_slot", "gsmtap.frame_nr", "data.data"});
  std::vector<std::pair<u32, std::string>> up, down;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    SCOPED_TRACE(line);
    std::vector<std::string> f;
    for (size_t p = 0, q = 0; q != std::string::npos; p = q + 1) {
      q = line.find(';', p);
      f.push_back(line.substr(p, q == std::string::npos ? q : q - p));
    }
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1] + ";" + f[2] + ";" + f[3], "1;2;0") << "full rate, timeslot 2, sub-slot 0";
    EXPECT_EQ(f[5].size(), 66u) << "33 octets";
    EXPECT_EQ(f[5][0], 'd') << "the full-rate signature";
    (f[0] == "1" ? up : down).emplace_back(static_cast<u32>(std::stoul(f[4])), f[5]);
  }
  ASSERT_GE(up.size(), 10u);
  ASSERT_GE(down.size(), 10u);
  for (size_t i = 0; i < up.size(); ++i) {
    SCOPED_TRACE(up[i].first);
    const u32 t = up[i].first % 26;
    EXPECT_TRUE(t == 0 || t == 4 || t == 8 || t == 13 || t == 17 || t == 21) << "a traffic block's first frame";
    if (i > 0) {
      EXPECT_LE(up[i].first - up[i - 1].first, 5u) << "one in every block";
    }
  }
  for (const auto& d : down) {
    SCOPED_TRACE(d.first);
    const auto sent = std::find_if(up.begin(), up.end(), [&](const auto& u) { return u.first + 5 >= d.first && u.first < d.first; });
    ASSERT_NE(sent, up.end());
    EXPECT_EQ(d.second, sent->second) << "the frame of the block before, looped back";
  }
}
