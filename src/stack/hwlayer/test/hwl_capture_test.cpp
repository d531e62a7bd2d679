// A session of the burst and block control with the test cell, captured by the radio port
// and read by tshark: the cell's system information and immediate assignment as the
// handset read them, and the LAPDm frames on SDCCH both ways, with the RR message the
// handset sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hwl_air_kit.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

using hwlc::RunFrames;
using namespace hwla;

namespace {

std::string tshark(const std::string& pcap, const std::string& filter, const std::vector<std::string>& fields) {
  std::string cmd = "tshark -r " + pcap + " -Y '" + filter + "' -T fields -E separator=';'";
  for (const std::string& f : fields) cmd += " -e " + f;
  return test_run_command(cmd + " 2>/dev/null");
}

// RR Classmark Change with its classmark 2, in a SABM from the mobile.
const std::vector<u8> kClassmarkChange = {0x06, 0x16, 0x03, 0x33, 0x19, 0xA2};

struct Session {
  BlockRead bcch, ccch, sdcch, sacch;
  u32 rach_fn, sabm_fn;
  u32 uplink_bursts;
  std::vector<u8> sabm;
};
Session g_s;

// The uplink control block (the SABM) on timeslot 0: the block's start, its octets, and
// its four normal bursts in consecutive frames.
void send_sabm_burst() {
  if (g_s.uplink_bursts == 0) {
    t_hwlsyn_CtrlTxStartCchBlock start{0};
    hwlsyn3_7CtrlTxStartCchBlock(&start);
    t_hwlsyn_CtrlTxSendBlock b{g_s.sabm.data(), 0};
    hwlsyn3_8CtrlTxSendBlock(&b);
    g_s.sabm_fn = next_fn();
  }
  t_hwlsyn_CtrlTxNormalBurst nb{{3 * 625 + 37, kCarrier, 1}};
  hwlsyn2_14CtrlTxNormalBurst(&nb);
  ++g_s.uplink_bursts;
}

void session_step() {
  if (hwlc::g_frame == 1) {
    idle_with_window_table();
    tx_power_gsm900();
  }
  block_step(&g_s.bcch);
  if (!g_s.bcch.read) return;
  if (g_s.rach_fn == 0) {
    t_hwlsyn_CtrlTxAccessBurst a{{3 * 625 + 37, kCarrier, 1}, 0x25, 13, 0, 0};
    hwlsyn2_15CtrlTxAccessBurst(&a);
    g_s.rach_fn = next_fn();
    g_s.ccch.from = hwlc::g_frame + 2;
    return;
  }
  block_step(&g_s.ccch);
  if (!g_s.ccch.read) return;
  if (g_s.uplink_bursts < 4) {
    send_sabm_burst();
    if (g_s.uplink_bursts == 4) g_s.sdcch.from = g_s.sacch.from = hwlc::g_frame + 1;
    return;
  }
  // SDCCH/4 sub-channel 0 (FN mod 51 = 22) carries the UA; its SACCH (42) the layer-1
  // header and a fill frame in even multiframes; one block at a time through window 0.
  if (!g_s.sdcch.read) {
    block_step(&g_s.sdcch);
  } else if (g_s.sacch.first_fn != 0 || next_fn() / 51 % 2 == 0) {
    block_step(&g_s.sacch);  // the SACCH of even multiframes
  }
}

}  // namespace

TEST(HwlCapture, TsharkDecodesTheBlocksAsTheCellAndTheHandsetSentThem) {
  const std::string pcap = test_own_dir() + "/session.pcap";
  g_s = Session{};
  g_s.bcch = BlockRead{1ull << 2, 1, 0, 0, false, {}, {}, {}};
  g_s.ccch = BlockRead{1ull << 6 | 1ull << 12 | 1ull << 16, 0, 0, 0, false, {}, {}, {}};
  g_s.sdcch = BlockRead{1ull << 22, 0, 0, 0, false, {}, {}, {}};
  g_s.sacch = BlockRead{1ull << 42, 0, 0, 0, false, {}, {}, {}};
  g_s.sabm = lapdm_sabm(kClassmarkChange, false);
  std::vector<std::function<void()>> steps(260, session_step);
  static std::string s_pcap;
  s_pcap = pcap;
  const bool ran = RunFrames(steps, 1, [] {
    open_cell();
    radio_port_record(s_pcap.c_str());
    cell_expect(g_cell, {"sabm", CELL_SDCCH, lapdm_sabm(kClassmarkChange, false), lapdm_ua(kClassmarkChange, true), 204});
  });
  const bool script_done = cell_script_done(g_cell);
  const std::vector<std::string> failures = cell_failures(g_cell);
  close_cell();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(script_done) << (failures.empty() ? std::string("script not done") : failures.front());
  ASSERT_TRUE(g_s.sdcch.read);
  ASSERT_TRUE(g_s.sacch.read);
  EXPECT_EQ(std::vector<u8>(g_s.sdcch.data, g_s.sdcch.data + 23), lapdm_ua(kClassmarkChange, true)) << "the UA as read";

  const std::vector<std::string> where = {"gsmtap.uplink", "gsmtap.frame_nr", "gsmtap.chan_type"};
  const auto row = [](u32 uplink, u32 fn, u32 chan) {
    return std::to_string(uplink) + ";" + std::to_string(fn) + ";" + std::to_string(chan) + "\n";
  };
  // RR on BCCH and CCCH as the cell sent them in the blocks the handset read (CCCH blocks
  // labelled PCH).
  EXPECT_EQ(tshark(pcap, "gsm_a.dtap.msg_rr_type == 0x3f", where), row(0, g_s.ccch.first_fn, 5));
  const std::string bcch = tshark(pcap, "gsmtap.frame_nr == " + std::to_string(g_s.bcch.first_fn) + " && gsm_a.dtap.msg_rr_type",
                                  {"gsm_a.dtap.msg_rr_type"});
  EXPECT_FALSE(bcch.empty());
  // The access burst, then LAPDm on SDCCH: the handset's SABM carrying its Classmark
  // Change, the cell's UA; the SACCH block the handset read.
  EXPECT_EQ(tshark(pcap, "gsmtap.chan_type == 3", where), row(1, g_s.rach_fn, 3));
  EXPECT_EQ(tshark(pcap, "lapdm.length > 0", {"gsmtap.uplink", "gsmtap.frame_nr", "lapdm.control.u_modifier_cmd", "lapdm.control.u_modifier_resp"}),
            "1;" + std::to_string(g_s.sabm_fn) + ";0x0b;\n0;" + std::to_string(g_s.sdcch.first_fn) + ";;0x18\n");
  EXPECT_EQ(tshark(pcap, "gsmtap.uplink == 1 && gsm_a.dtap.msg_rr_type", {"gsm_a.dtap.msg_rr_type"}), "0x16\n");
  EXPECT_EQ(tshark(pcap, "gsmtap.type == 1 && gsmtap.frame_nr == " + std::to_string(g_s.sacch.first_fn), {"gsmtap.chan_type"}), "135\n");
  EXPECT_EQ(g_s.sacch.data[0] & 0x1F, 5) << "the SACCH's layer-1 header as read: power level 5";
}

namespace {

// PACKET CONTROL ACKNOWLEDGEMENT (TLLI 0x12345678, CTRL_ACK 3) in an uplink control block.
const std::vector<u8> kControlAck = {0x40, 0x04, 0x48, 0xD1, 0x59, 0xE3};
constexpr u8 kPacketTn = 3;

struct Packet {
  u32 up_fn;
  u32 down_fn;
  std::vector<u8> down;
  t_hwlsyn_ReadRxPdchBlock read;
  u8 data[54];
};
Packet g_p;

void packet_step() {
  const u32 f = hwlc::g_frame;
  if (f == 1) {
    t_hwlsyn_CtrlStartPdtch start{{kWindowTable, {0xFF, 0xFF, 0xFF}, 0, 0, 0}};
    hwlsyn4_5CtrlStartPdtch(&start);
    t_hwlsyn_CtrlTsAllocation a{{}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    hwlsyn3_11CtrlTsAllocation(&a);
    tx_power_gsm900();
    // The RF sequencer places a multislot burst's slots from the frame start: the frame
    // boundary moves to the packet timeslot, as layer 1 moves it for a transfer.
    t_hwlsyn_CtrlAdjustToi toi{{static_cast<s16>(kPacketTn * 625)}};
    hwlsyn5_1CtrlAdjustToi(&toi);
    return;
  }
  if (f < 2) return;
  // Each block the DSP decoded is read; the first one heard whole is kept (the reception
  // starts inside a block).
  if ((hw_read32(hwl_FruDsp(1)) & 0x0040u) != 0) {
    t_hwlsyn_ReadRxPdchBlock r{};
    r.p_PdchBlock1 = g_p.data;
    r.v_CtrlId = static_cast<u16>(v_hwlsyn_CtrlId & ~0x0C00u);  // downlink block 0
    hwlsyn3_5ReadRxPdchBlock(&r);
    if (g_p.down.empty() && !r.v_ErrorFlag) {
      g_p.read = r;
      g_p.down.assign(g_p.data, g_p.data + a_hwlsyn_PdchBlockSize[r.v_PdchBlockType & 3]);
    }
  }
  // Every frame a reception on the packet timeslot; once, an uplink block on it.
  t_hwlsyn_CtrlMultiRx mr{};
  mr.s_RfRx = t_hwlsyn_CtrlRfRx{static_cast<u16>(kPacketTn * 625 + 25), kCarrier, 0, 1, 0};
  hwlsyn2_12CtrlMultiRx(&mr);
  if (f == 6) {
    u8 block[24];
    for (u8& o : block) o = 0x2B;
    std::copy(kControlAck.begin(), kControlAck.end(), block);
    t_hwlsyn_CtrlTxSendPdchBlock b{block, 0};
    hwlsyn3_13CtrlTxSendPdchBlock(&b);
    t_hwlsyn_CtrlMultiTx mt{{static_cast<u16>((kPacketTn + 3) * 625 + 37), kCarrier, 1}, 0};
    hwlsyn2_16CtrlMultiTx(&mt);
    g_p.up_fn = next_fn();
  }
}

}  // namespace

TEST(HwlCapture, PdtchBlocksGoBothWaysAndTsharkDecodesTheirRlcMac) {
  const std::string pcap = test_own_dir() + "/packet.pcap";
  g_p = Packet{};
  static std::string s_pcap;
  s_pcap = pcap;
  std::vector<std::function<void()>> steps(40, packet_step);
  const bool ran = RunFrames(steps, 1, [] {
    open_cell(true);
    radio_port_record(s_pcap.c_str());
    cell_set_usf(g_cell, 5);
  });
  close_cell();
  ASSERT_TRUE(ran);
  ASSERT_FALSE(g_p.down.empty()) << "no downlink PDTCH block read";
  EXPECT_FALSE(g_p.read.v_ErrorFlag);
  EXPECT_EQ(g_p.read.v_PdchBlockType, 0) << "CS-1";
  EXPECT_EQ(g_p.down[0] & 7, 5) << "the USF the cell set";
  EXPECT_EQ(tshark(pcap, "gsmtap.chan_type == 13 && gsmtap.uplink == 0", {"gsm_rlcmac.usf"}).substr(0, 2), "5\n");
  EXPECT_EQ(tshark(pcap, "gsmtap.chan_type == 13 && gsmtap.uplink == 1", {"gsmtap.frame_nr", "gsmtap.ts", "gsm_rlcmac.ul.message_type", "gsm_rlcmac.tlli"}),
            std::to_string(g_p.up_fn) + ";" + std::to_string(kPacketTn) + ";1;0x12345678\n")
      << "a Packet Control Acknowledgement with the TLLI";
}
