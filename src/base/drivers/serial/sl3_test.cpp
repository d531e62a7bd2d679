// SL3 on the chip's UARTs, driven through MIS: the frame format and checksum, damaged and
// foreign frames, flow control of a queue, services sharing a UART, and the trace
// client's raw sends.
#include <gtest/gtest.h>

#include <cstring>

#include "mis_test_access.h"
#include "serial/mis.h"
#include "serial/sl3.h"
#include "serial_testkit.h"
#include "sl3_test_access.h"

namespace {

u8 port_of(const KitMessage& m) { return m.byte(8); }

u8 trace_connect() {
  kit_Send(MIS_TRACE_PROCESS, MIS_PROCESS, MIS_CONNECT_REQ, sizeof(t_mis_ConnectReq),
           [](u8* msg) { reinterpret_cast<t_mis_ConnectReq*>(msg)->v_ObjectType = MIS_OBJECT_TRACE_UART; });
  kit_Run();
  const auto cnf = kit_Received(MIS_TRACE_PROCESS, MIS_CONNECT_CNF);
  return cnf.empty() ? 0xFF : port_of(cnf.back());
}

u8 tat_port() { return port_of(kit_Received(MIS_TAT_PROCESS, MIS_CONNECT_CNF).at(0)); }

std::vector<u8> bytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

class Sl3Test : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const KitReport& r : g_kit_reports) ADD_FAILURE() << "kernel misuse report 0x" << std::hex << r.word;
  }
};

TEST(Sl3Frame, ChecksumMakesTheBytesAfterTheStartByteSumToZero) {
  // The example of docs/formats/serial-link-frames.md.
  u8 frame[17] = {0xAA, 0x84, 0x0C, 0x00, 'p', 'a', 'y', 'l', 'o', 'a', 'd', '-', '1', '2', '3', '4'};
  frame[16] = sl305_02ComputeChecksum(frame, 12);
  EXPECT_EQ(frame[16], 0x8F);
  u8 sum = 0;
  for (u32 i = 1; i < 17; ++i) sum = static_cast<u8>(sum + frame[i]);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(sl305_01CheckIncomingFrame(frame, 12), 1);
  frame[7] ^= 0x10;
  EXPECT_EQ(sl305_01CheckIncomingFrame(frame, 12), 0);
}

TEST_F(Sl3Test, DataRequestsLeaveAsFramesOfTheirService) {
  stk_Boot();
  const u8 trace = trace_connect();
  stk_ClearHostReceived(0);
  stk_SendData(MIS_TAT_PROCESS, tat_port(), "factory answer\r\n");
  stk_SendData(MIS_TRACE_PROCESS, trace, "trace record");
  kit_Run();
  const auto frames = stk_Frames(stk_HostReceived(0));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, SL3_FRAME_TAT);
  EXPECT_EQ(frames[0].payload, bytes("factory answer\r\n"));
  EXPECT_EQ(frames[1].type, SL3_FRAME_TRACE);
  EXPECT_EQ(frames[1].payload, bytes("trace record"));
  EXPECT_TRUE(frames[0].checksum_ok && frames[1].checksum_ok);
}

// Frames that are damaged or not for a service are dropped (with a defence report where
// they are whole); the well-formed frame after each still arrives.
TEST_F(Sl3Test, DamagedAndForeignFramesAreDroppedAndTheNextFrameArrives) {
  const std::vector<u8> good_record = {10, 0, 0, 0, 66, 0, 0x70, 0x42, 'o', 'k'};
  std::vector<u8> bad_checksum = stk_Frame(SL3_FRAME_TRACE, {10, 0, 0, 0, 66, 0, 0x70, 0x42, 'x', 'x'});
  bad_checksum.back() ^= 0x01;
  struct Case {
    const char* name;
    std::vector<u8> first;
    u64 pause_ms;   // silence after it
    u32 defence;    // expected report, 0 none
  };
  const Case cases[] = {
      {"bad checksum", bad_checksum, 0, 0x46010402},
      {"frame type 0x85", stk_Frame(0x85, {10, 0, 0, 0, 66, 0, 0x70, 0x42, 'x', 'x'}), 0, 0x46010403},
      {"header with length 7 (no message read)", {0xAA, 0xC2, 0x07, 0x00}, 0, 0},
      {"frame cut short", {0xAA, 0xC2, 20, 0, 1, 2, 3, 4, 5, 6}, 300, 0},
      {"stray bytes before a frame", {0x00, 0x11, 0x22, 0x33}, 0, 0},
  };
  for (const Case& c : cases) {
    stk_Boot();
    const u8 port = trace_connect();
    stk_HostSend(0, c.first);
    kit_Run(c.pause_ms * VTIME_NS_PER_MS);
    stk_HostSend(0, stk_Frame(SL3_FRAME_TRACE, good_record));
    kit_Run(200 * VTIME_NS_PER_MS);
    const auto ind = kit_Received(MIS_TRACE_PROCESS, MIS_DATA_IND);
    ASSERT_EQ(ind.size(), 1u) << c.name;
    EXPECT_EQ(port_of(ind[0]), port) << c.name;
    EXPECT_EQ(stk_DataOf(ind[0]), std::string(good_record.begin(), good_record.end())) << c.name;
    if (c.defence != 0) {
      EXPECT_TRUE(kit_Reported(c.defence)) << c.name;
    }
  }
}

// Queue 2 (factory test) stops its sender at twenty waiting requests and lets it go on
// when ten remain; nothing is lost in between.
TEST_F(Sl3Test, AQueueStopsItsSenderAtTwentyAndResumesAtTen) {
  stk_Boot();
  const u8 port = tat_port();
  stk_ClearHostReceived(0);
  kit_ClearLog();
  kit_InIrq([port] {
    for (u32 i = 0; i < 21; ++i) {
      std::string payload(1000, static_cast<char>('A' + i));
      stk_PostData(MIS_TAT_PROCESS, port, payload);
    }
  });
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(a_sl3_pSl3QueueObjList[2]->v_Count, 20);
  auto statuses = [] {
    std::vector<int> values;
    for (const KitMessage& m : kit_Received(MIS_TAT_PROCESS, MIS_STATUS_IND)) values.push_back(m.byte(10));
    return values;
  };
  EXPECT_EQ(statuses(), std::vector<int>{MIS_STATUS_STOP});
  ASSERT_TRUE(kit_RunUntil([] { return a_sl3_pSl3QueueObjList[2]->v_Count <= 10; }, 3 * VTIME_NS_PER_S));
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(statuses(), (std::vector<int>{MIS_STATUS_STOP, MIS_STATUS_GO}));
  kit_RunUntil([] { return a_sl3_pSl3QueueObjList[2]->v_Count == 0 && sl3_TxFree(0); }, 3 * VTIME_NS_PER_S);
  kit_Run(50 * VTIME_NS_PER_MS);  // the last bytes leave the FIFO
  const auto frames = stk_Frames(stk_HostReceived(0));
  ASSERT_EQ(frames.size(), 21u);
  for (u32 i = 0; i < 21; ++i) EXPECT_EQ(frames[i].payload.at(0), 'A' + i) << "frame " << i;
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST_F(Sl3Test, ClosingOneServiceLeavesTheSharedUartOpen) {
  stk_Boot();
  const u8 trace = trace_connect();
  ASSERT_EQ(a_PortComEnv[trace].v_Uart, MIS_UART0);
  kit_Send(MIS_TAT_PROCESS, MIS_PROCESS, MIS_DISCONNECT_REQ, sizeof(t_mis_DisconnectReq),
           [](u8* msg) { msg[8] = tat_port(); });
  kit_Run();
  EXPECT_EQ(v_sl3_Uart0_open, 1);
  stk_ClearHostReceived(0);
  stk_SendData(MIS_TRACE_PROCESS, trace, "still here");
  kit_Run();
  EXPECT_EQ(stk_Frames(stk_HostReceived(0)).size(), 1u);
  kit_Send(MIS_TRACE_PROCESS, MIS_PROCESS, MIS_DISCONNECT_REQ, sizeof(t_mis_DisconnectReq),
           [trace](u8* msg) { msg[8] = trace; });
  kit_Run();
  EXPECT_EQ(v_sl3_Uart0_open, 0) << "the last service closed the UART";
}

// The trace client's raw blocks: written as they are; while a frame is on the line the
// block waits for it, and its completion comes after it left.
std::vector<std::pair<u32, u8>> g_completions;
void on_complete(u32 length, u8 status) { g_completions.emplace_back(length, status); }
void on_release(const t_drv_ICbDriver*) {}
const t_drv_CbContext kClient = {MIS_TRACE_PROCESS};
const t_drv_ICbDriver kCallback = {&kClient, on_complete, nullptr, on_release};
u8 g_raw[64];

TEST_F(Sl3Test, RawBlocksOfTheTraceClientWaitForTheTransmitter) {
  stk_Boot();
  const u8 trace = trace_connect();
  t_mis_ConnectCnf cnf;
  std::memcpy(&cnf, kit_Received(MIS_TRACE_PROCESS, MIS_CONNECT_CNF).back().bytes.data(), sizeof cnf);
  const t_drv_IDriver* driver = cnf.s_DeviceInfo.p_DrvInterface;
  ASSERT_NE(driver, nullptr);
  g_completions.clear();
  std::memcpy(g_raw, "RAW-TRACE-BYTES", 15);
  stk_ClearHostReceived(0);
  kit_InIrq([=] { driver->RegisterCallback(&kCallback); });
  stk_SendData(MIS_TRACE_PROCESS, trace, std::string(500, 'r'));
  kit_Run(VTIME_NS_PER_MS);  // the frame is on the line
  kit_InIrq([=] { driver->SendData(g_raw, 15); });
  kit_Run(200 * VTIME_NS_PER_MS);
  const std::vector<u8> wire = stk_HostReceived(0);
  ASSERT_EQ(wire.size(), 505u + 15u);
  EXPECT_EQ(std::string(wire.end() - 15, wire.end()), "RAW-TRACE-BYTES");
  u32 stray = 0;
  EXPECT_EQ(stk_Frames(std::vector<u8>(wire.begin(), wire.begin() + 505), &stray).size(), 1u);
  EXPECT_EQ(stray, 0u);
  EXPECT_EQ(g_completions, (std::vector<std::pair<u32, u8>>{{15u, TX_OK}}));
  kit_InIrq([=] { driver->Release(driver); });
  kit_Run();
}

TEST_F(Sl3Test, APayloadLongerThanTheTransmitBufferIsCutToAWholeFrame) {
  stk_Boot();
  const u8 trace = trace_connect();
  stk_ClearHostReceived(0);
  stk_SendData(MIS_TRACE_PROCESS, trace, std::string(3100, 'z'));
  kit_Run(500 * VTIME_NS_PER_MS);
  const auto frames = stk_Frames(stk_HostReceived(0));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload.size(), SL3_MAX_PAYLOAD);
  EXPECT_TRUE(frames[0].checksum_ok);
  EXPECT_TRUE(kit_Reported(0x46050001));
}

}  // namespace
