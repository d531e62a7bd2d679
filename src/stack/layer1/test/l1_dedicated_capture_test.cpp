// A dedicated channel as the radio port's capture shows it, read by tshark: the uplink
// SDCCH, SACCH and FACCH frames decode as LAPDm carrying their layer-3 messages, with the
// uplink flag and the channel types a virtual base station takes (SDCCH/4 with its
// sub-channel, SACCH with 0x80 in the type, FACCH as TCH/F, on a hopping TCH/F too, and
// as TCH/H with its sub-channel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
