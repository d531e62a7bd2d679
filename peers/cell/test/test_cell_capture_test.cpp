// The radio port's capture of a session with the test cell, read by tshark: the GSMTAP
// fields of each datagram, the RR messages with the cell identity, location area and
// request reference the script set, the LAPDm frames' types and sequence numbers, the
// USF of PDTCH blocks; two runs give the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "cell_test_kit.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

using namespace cell_test;

namespace {

constexpr u8 kRa = 0x05;
constexpr u32 kAccessFn = kFirstFn + 30;             // FN mod 51 = 15
constexpr u32 kSabmFn = next_at(kFirstFn + 60, 30);
constexpr u32 kIFn = next_at(kSabmFn + 10, 30);
constexpr u32 kLastFn = kFirstFn + 420;              // eight multiframes: every TC

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

struct Outcome {
  u32 dropped = 0;
  std::vector<std::string> failures;
};

// A GPRS cell (MCC 262, MNC 42, LAC 0x1234, cell 0x0042, USF 5 on its PDTCH) pages TMSI
// 0x12345678; the mobile sends an access burst, then SABM and an I-frame on the SDCCH it
// was given; a malformed datagram from the network is dropped.
Outcome scenario(const std::string& pcap) {
  Outcome out;
  run_on_core([&] {
    CellConfig config = scripted_config();
    config.gprs = true;
    config.rac = 7;
    Cell* cell = open_cell(config);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(radio_port_record(pcap.c_str()));
    const std::vector<u8> layer3 = {0x05, 0x08, 0x70};
    cell_expect(cell, {"SABM", CELL_SDCCH, {0x01, 0x3F}, lapdm_ua(layer3, true)});
    cell_expect(cell, {"I 0/0", CELL_SDCCH, {0x01, 0x00}, lapdm_i(0, 1, {0x05, 0x02}, true)});
    cell_page_tmsi(cell, 0x12345678);
    cell_set_usf(cell, 5);
    std::vector<u8> bad = block(GSMTAP_CHAN_BCCH, kFirstFn + 5, 0, 0x55);
    bad[0] = 3;  // version 3
    feed(bad);
    send_access(kAccessFn, kRa);
    send_block(kSabmFn, lapdm_sabm(layer3, false));
    send_block(kIFn, lapdm_i(0, 0, layer3, false));
    read_block(kLastFn, 0);
    out.dropped = radio_port_dropped();
    out.failures = cell_failures(cell);
    close_cell();
  });
  return out;
}

std::string tshark(const std::string& pcap, const std::string& filter, const std::vector<std::string>& fields) {
  std::string cmd = "tshark -r " + pcap + " -Y '" + filter + "' -T fields -E separator=';'";
  for (const std::string& f : fields) cmd += " -e " + f;
  return test_run_command(cmd + " 2>/dev/null");
}

TEST(TestCellCapture, TsharkDecodesTheSessionAndRunsRepeat) {
  const std::string dir = test_own_dir();
  const std::string first = dir + "/first.pcap";
  const std::string second = dir + "/second.pcap";
  const Outcome a = scenario(first);
  const Outcome b = scenario(second);
  EXPECT_EQ(a.dropped, 1u);
  EXPECT_TRUE(a.failures.empty()) << a.failures.front();
  EXPECT_EQ(test_file_bytes(first), test_file_bytes(second));
  const std::vector<std::string> gsmtap = {"gsmtap.arfcn", "gsmtap.uplink", "gsmtap.ts", "gsmtap.sub_slot", "gsmtap.frame_nr",
                                           "gsmtap.chan_type"};

  // Each kind of datagram once: ARFCN, uplink, timeslot, sub-slot, frame number, channel type.
  struct Row {
    const char* filter;
    std::string want;
  };
  // FN mod 51: FCCH at 40, SCH at 41, BCCH at 2 (49215 starts a multiframe); SDCCH/4
  // sub-channel 0 at 22 and its SACCH at 42 of even multiframes (966: 49266 on) once
  // assigned; PDTCH blocks from FN mod 52 = 8 on (49192 starts a 52-multiframe).
  const Row rows[] = {
      {"gsmtap.burst_type == 1", "10;0;0;0;49204;"},
      {"gsmtap.burst_type == 3", "10;0;0;0;49205;"},
      {"gsmtap.chan_type == 1", "10;0;0;0;49217;1"},
      {"gsmtap.chan_type == 3", "10;1;0;0;" + std::to_string(kAccessFn) + ";3"},
      {"gsmtap.chan_type == 7 && gsmtap.uplink == 1", "10;1;0;0;" + std::to_string(kSabmFn) + ";7"},
      {"gsmtap.chan_type == 7 && gsmtap.uplink == 0", "10;0;0;0;" + std::to_string(next_at(kAccessFn, 22)) + ";7"},
      {"gsmtap.chan_type == 135", "10;0;0;0;49308;135"},
      {"gsmtap.chan_type == 13", "10;0;3;0;49200;13"},
  };
  for (const Row& r : rows) EXPECT_EQ(first_line(tshark(first, r.filter, gsmtap)), r.want) << r.filter;

  // The RR messages on BCCH and CCCH.
  std::set<std::string> types;
  std::istringstream all(tshark(first, "gsm_a.dtap.msg_rr_type", {"gsm_a.dtap.msg_rr_type"}));
  for (std::string line; std::getline(all, line);) types.insert(line);
  for (const char* t : {"0x19", "0x1a", "0x1b", "0x1c", "0x00", "0x21", "0x3f"}) EXPECT_EQ(types.count(t), 1u) << t;
  EXPECT_EQ(first_line(tshark(first, "gsm_a.dtap.msg_rr_type == 0x1b", {"gsm_a.bssmap.cell_ci", "e212.lai.mcc", "e212.lai.mnc", "gsm_a.lac"})),
            "0x0042;262;42;0x1234");
  EXPECT_EQ(first_line(tshark(first, "gsm_a.dtap.msg_rr_type == 0x21 && 3gpp.tmsi", {"3gpp.tmsi", "gsm_a.rr.page_mode"})),
            "305419896;0");
  const u32 t1 = kAccessFn / 1326 % 32, t2 = kAccessFn % 26, t3 = kAccessFn % 51;
  EXPECT_EQ(first_line(tshark(first, "gsm_a.dtap.msg_rr_type == 0x3f",
                              {"gsmtap.frame_nr", "gsm_a.rr.ra", "gsm_a.rr.T1prim", "gsm_a.rr.T3", "gsm_a.rr.T2"})),
            std::to_string(next_at(kAccessFn, 16)) + ";5;" + std::to_string(t1) + ";" + std::to_string(t3) + ";" +
                std::to_string(t2));

  // LAPDm on SDCCH: SABM and UA (tshark's modifier values: the control octet's bits
  // 8..6 and 4..3, 0x0b and 0x18), the I-frames' N(S) and N(R); fill frames left out.
  EXPECT_EQ(tshark(first, "lapdm.length > 0",
                   {"gsmtap.uplink", "lapdm.control.u_modifier_cmd", "lapdm.control.u_modifier_resp", "lapdm.control.n_s",
                    "lapdm.control.n_r"}),
            "1;0x0b;;;\n0;;0x18;;\n1;;;0;0\n0;;;0;1\n");
  // Nothing the cell coded is malformed or warned about (the LAPDm frames carry the test's
  // own shortened layer-3 octets, left out).
  EXPECT_EQ(tshark(first, "(_ws.malformed || _ws.expert.severity >= \"warning\") && !(lapdm.length > 0)",
                   {"frame.number", "_ws.col.Info"}),
            "");

  // The USF of PDTCH blocks.
  EXPECT_EQ(first_line(tshark(first, "gsmtap.chan_type == 13", {"gsm_rlcmac.usf"})), "5");
  if (HasFailure()) std::printf("the captures are kept in %s\n", dir.c_str());
}

}  // namespace
