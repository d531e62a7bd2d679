// The radio port's datagrams in a pcap file: tshark's GSMTAP dissector reads each one with
// its ARFCN, uplink flag, frame number and channel type, and two runs of the same
// scenario write the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "radio_test_cell.h"
#include "test_support/command.h"

using namespace chip_test;
using namespace radio_test;

namespace {

constexpr u32 kFirstFn = 20000;

// Downlink FCCH, SCH, BCCH and an SDCCH/8 block; uplink a RACH and an SDCCH/8 block.
void scenario(const std::string& pcap) {
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn});
    ASSERT_TRUE(radio_port_record(pcap.c_str()));
    feed(fcch(kFirstFn + 10));
    feed(sch(kFirstFn + 11));
    feed(block(GSMTAP_CHAN_BCCH, kFirstFn + 12, 0, 0x55));
    feed(block(GSMTAP_CHAN_SDCCH8, kFirstFn + 20, 2, 0x01, 3));
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(30);
    transmit_rach_and_control();
    radio_port_close();
  });
}

TEST(RadioPortPcap, TsharkDecodesEveryDatagramAndRunsRepeat) {
  const std::string dir = std::filesystem::temp_directory_path() / ("radio_port_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string first = dir + "/first.pcap";
  const std::string second = dir + "/second.pcap";
  scenario(first);
  scenario(second);
  const std::string fields =
      test_run_command("tshark -r " + first +
          " -T fields -E separator=';' -e gsmtap.arfcn -e gsmtap.uplink -e gsmtap.frame_nr -e gsmtap.type"
          " -e gsmtap.burst_type -e gsmtap.chan_type -e gsmtap.ts 2>/dev/null");
  const std::string want =
      "10;0;20010;3;1;;0\n"
      "10;0;20011;3;3;;0\n"
      "10;0;20012;1;;1;0\n"
      "10;0;20020;1;;8;2\n"
      "10;1;20031;1;;3;0\n"
      "10;1;20033;1;;8;2\n";
  EXPECT_EQ(fields, want);
  const std::string decoded = test_run_command("tshark -r " + first + " -T fields -e gsm_a.dtap.msg_rr_type -e _ws.col.Protocol 2>&1");
  EXPECT_EQ(decoded.find("Malformed"), std::string::npos) << decoded;
  const std::vector<char> a = test_file_bytes(first);
  EXPECT_GT(a.size(), 24u);
  EXPECT_EQ(a, test_file_bytes(second));
  std::filesystem::remove_all(dir);
}

}  // namespace
