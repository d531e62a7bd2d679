// Random access as the radio port's capture shows it, read by tshark: each access burst
// layer 1 reported to RR is an uplink RACH datagram on the cell's carrier, in a RACH frame
// of the cell's layout, carrying the one octet PH_ALOHA_IND named.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "l1_testkit.h"
#include "radio/radio_port.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

using namespace l1k;

namespace {

std::string tshark(const std::string& pcap, const std::string& filter, const std::vector<std::string>& fields) {
  std::string cmd = "tshark -r " + pcap + " -Y '" + filter + "' -T fields -E separator=';'";
  for (const std::string& f : fields) cmd += " -e " + f;
  return test_run_command(cmd + " 2>/dev/null");
}

}  // namespace

TEST(Layer1Capture, EveryAccessBurstIsAnUplinkRachDatagramWithTheReferenceRrWasTold) {
  const std::string pcap = test_own_dir() + "/access.pcap";
  Boot({{10, 13, -70}});
  ASSERT_TRUE(radio_port_record(pcap.c_str()));
  Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  ASSERT_TRUE(RunUntilReceived(PH_BSIC_IND, 1, 200));
  Ph_IdleReq_t idle{};
  idle.Arfcn = 10;
  idle.NoMulti51Pch = 0;
  idle.CchCnfGrp = 1u << 5;
  Request(PH_IDLE_REQ, idle);
  Ph_FullCcchReq_t access{};
  access.CchCnfGrp = 1u << 5;
  access.RachParam = 1u << 6 | 5u << 2;  // two retransmissions, Tx-integer 8
  access.RandSize = 5;
  access.AccessBurstData = 0xA0;
  access.SendRach = 1;
  access.RachPw = 5;
  Request(PH_FULL_CCCH_REQ, access);
  const bool sent = RunUntilReceived(PH_ALOHA_IND, 3, 6 * 51);
  RunFrames(3);  // the last burst goes out in the frame after it was planned
  const auto aloha = Received<Ph_AlohaInd_t>(PH_ALOHA_IND);
  Close();
  ASSERT_TRUE(sent);
  ASSERT_EQ(kit_FatalCode(), 0u);
  std::string expected;
  for (const Ph_AlohaInd_t& a : aloha) {
    const u32 t = a.FrameNumber % 51;
    EXPECT_TRUE(t == 4 || t == 5 || (t >= 14 && t <= 36) || t == 45 || t == 46) << "a RACH frame: " << t;
    char row[64];
    std::snprintf(row, sizeof row, "1;10;%u;0;1;%02x\n", static_cast<unsigned>(a.FrameNumber), static_cast<unsigned>(a.AlohaRef));
    expected += row;
  }
  EXPECT_EQ(tshark(pcap, "gsmtap.chan_type == 3", {"gsmtap.uplink", "gsmtap.arfcn", "gsmtap.frame_nr", "gsmtap.ts", "data.len", "data.data"}),
            expected);
}
