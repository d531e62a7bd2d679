// DSL on UART 0, driven through MIS with the AT server double holding the line in data
// mode: received bytes in indications of at most 492, the transmit queue's flow control
// and urgent requests, the modem outputs, and the PC's DTR.
#include <gtest/gtest.h>

#include "drivers/dpw.h"

#include "dsl_test_access.h"
#include "mis_test_access.h"
#include "platform/bus.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "serial/mis.h"
#include "serial_testkit.h"

namespace {

u8 port_of(const KitMessage& m) { return m.byte(8); }

u8 open_at_line() {
  stk_ScriptAtServer();
  stk_SetRemoteDtr(0, true);
  EXPECT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ATP_PROCESS, MIS_CONNECT_CNF) != 0; }));
  kit_Run();
  return port_of(kit_Received(MIS_ATP_PROCESS, MIS_CONNECT_CNF).back());
}

std::string wire_text() {
  const std::vector<u8> w = stk_HostReceived(0);
  return std::string(w.begin(), w.end());
}

class DslTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const KitReport& r : g_kit_reports) ADD_FAILURE() << "kernel misuse report 0x" << std::hex << r.word;
  }
};

TEST_F(DslTest, ReceivedBytesReachMisInIndicationsOfAtMost492) {
  stk_Boot();
  open_at_line();
  std::string sent(1000, 0);
  for (u32 i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(' ' + i % 90);
  kit_ClearLog();
  stk_HostSend(0, sent);
  kit_Run(300 * VTIME_NS_PER_MS);
  const auto ind = kit_Received(MIS_ATP_PROCESS, MIS_DATA_IND);
  std::vector<size_t> sizes;
  std::string joined;
  for (const KitMessage& m : ind) {
    sizes.push_back(stk_DataOf(m).size());
    joined += stk_DataOf(m);
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{492, 492, 16}));
  EXPECT_EQ(joined, sent);
}

// Eight requests while the first is on the line: the fifth waiting one stops MIS (once),
// and it may go on when two wait; all leave in order.
TEST_F(DslTest, TheFifthWaitingRequestStopsAndTwoLetGo) {
  stk_Boot();
  const u8 port = open_at_line();
  kit_ClearLog();
  stk_ClearHostReceived(0);
  kit_InIrq([port] {
    for (u32 i = 0; i < 8; ++i) stk_PostData(MIS_ATP_PROCESS, port, std::string(170, static_cast<char>('a' + i)), 3);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(pDslQueueObj->v_Count, 7);
  auto statuses = [] {
    std::vector<int> values;
    for (const KitMessage& m : kit_Received(MIS_ATP_PROCESS, MIS_STATUS_IND)) values.push_back(m.byte(10));
    return values;
  };
  EXPECT_EQ(statuses(), std::vector<int>{MIS_STATUS_STOP});
  ASSERT_TRUE(kit_RunUntil([] { return pDslQueueObj->v_Count == 0 && v_dsl_Uart0Available != 0; }));
  kit_Run();
  EXPECT_EQ(statuses(), (std::vector<int>{MIS_STATUS_STOP, MIS_STATUS_GO}));
  std::string expected;
  for (u32 i = 0; i < 8; ++i) expected += std::string(170, static_cast<char>('a' + i));
  EXPECT_EQ(wire_text(), expected);
}

TEST_F(DslTest, AnUrgentRequestOvertakesTheWaitingOnes) {
  stk_Boot();
  const u8 port = open_at_line();
  stk_ClearHostReceived(0);
  kit_InIrq([port] {
    stk_PostData(MIS_ATP_PROCESS, port, std::string(100, 'A'), 3);
    stk_PostData(MIS_ATP_PROCESS, port, "B", 3);
    stk_PostData(MIS_ATP_PROCESS, port, "C", 3);
    stk_PostData(MIS_ATP_PROCESS, port, "D", 3 | MIS_CTRL_URGENT);
  });
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(wire_text(), std::string(100, 'A') + "DBC");
}

// The control byte sets the DTR and RTS outputs, each written only when it changes.
TEST_F(DslTest, ControlByteSetsTheOutputsOnlyWhenTheyChange) {
  stk_Boot();
  const u8 port = open_at_line();
  auto local = [] { return uart_backend_local_lines(uart_model(0)); };
  stk_SendData(MIS_ATP_PROCESS, port, "x", MIS_CTRL_DTR | MIS_CTRL_RTS);
  kit_Run();
  EXPECT_NE(local() & UART_LINE_DTR, 0u);
  stk_SendData(MIS_ATP_PROCESS, port, "x", MIS_CTRL_RTS);
  kit_Run();
  EXPECT_EQ(local() & UART_LINE_DTR, 0u) << "bit 0 clear: DTR off";
  EXPECT_EQ(v_dsl_DTR_status, 2);
  // Someone else raises DTR behind DSL's back: the same request again leaves it alone.
  hw_write8(UART0_BASE + UART_REG_MCR, static_cast<u8>(hw_read8(UART0_BASE + UART_REG_MCR) | UART_MCR_DTR));
  stk_SendData(MIS_ATP_PROCESS, port, "x", MIS_CTRL_RTS);
  kit_Run();
  EXPECT_NE(local() & UART_LINE_DTR, 0u) << "not written again";
}

TEST_F(DslTest, ThePcsDtrOpensAndClosesTheLine) {
  stk_Boot();
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(v_dsl_DsrState, 1) << "no PC at start: the line is marked inactive";
  EXPECT_EQ(v_dpw_SleepBitField & DSL_SLEEP_LINE_OPEN, 0u);
  open_at_line();
  EXPECT_EQ(v_dsl_DsrState, 0);
  EXPECT_NE(v_dpw_SleepBitField & DSL_SLEEP_LINE_OPEN, 0u) << "no deep sleep while the line is open";
  stk_SetRemoteDtr(0, false);
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ATP_PROCESS, MIS_DISCONNECT_IND) != 0; }));
  kit_Run();
  EXPECT_EQ(v_dsl_DsrState, 1);
  EXPECT_EQ(pDslQueueObj, nullptr);
  EXPECT_EQ(v_dpw_SleepBitField & DSL_SLEEP_LINE_OPEN, 0u);
  EXPECT_TRUE(kit_Defenses().empty());
}

}  // namespace
