// MIS on the task loop with SL3, DSL and both UARTs: connections booked by object type and
// routed to their medium, refusals, data both ways, the escape watch, the DTR line, media
// and the factory tool's traffic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "init/din_status.h"
#include "mis_test_access.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "serial/mis.h"
#include "serial/sl3.h"
#include "serial_testkit.h"

namespace {

u8 port_of(const KitMessage& m) { return m.byte(8); }

// The trace double asks for its link on the serial line; the port it was given.
u8 trace_connect() {
  const u32 before = kit_Count(MIS_TRACE_PROCESS, MIS_CONNECT_CNF);
  kit_Send(MIS_TRACE_PROCESS, MIS_PROCESS, MIS_CONNECT_REQ, sizeof(t_mis_ConnectReq),
           [](u8* msg) { reinterpret_cast<t_mis_ConnectReq*>(msg)->v_ObjectType = MIS_OBJECT_TRACE_UART; });
  kit_RunUntil([&] { return kit_Count(MIS_TRACE_PROCESS, MIS_CONNECT_CNF) > before; });
  const auto cnf = kit_Received(MIS_TRACE_PROCESS, MIS_CONNECT_CNF);
  return cnf.empty() ? 0xFF : port_of(cnf.back());
}

// The PC raises DTR on UART 0: the AT line opens and the AT server takes it.
u8 open_at_line() {
  stk_ScriptAtServer();
  stk_SetRemoteDtr(0, true);
  EXPECT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ATP_PROCESS, MIS_CONNECT_CNF) != 0; }));
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto cnf = kit_Received(MIS_ATP_PROCESS, MIS_CONNECT_CNF);
  return cnf.empty() ? 0xFF : port_of(cnf.back());
}

void activate(u8 medium, u8 service) {
  kit_Send(MIS_MMI_PROCESS, MIS_PROCESS, MIS_ACTIVATE_REQ, sizeof(t_mis_ActivateReq), [=](u8* msg) {
    auto* req = reinterpret_cast<t_mis_ActivateReq*>(msg);
    req->v_SelectedMedium = medium;
    req->v_RemoteService = service;
    req->v_Initiator = MIS_MMI;
    req->v_RemoteDeviceTimeout = 60;
  });
  kit_Run();
}

class MisTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const KitReport& r : g_kit_reports) ADD_FAILURE() << "kernel misuse report 0x" << std::hex << r.word;
  }
};

TEST_F(MisTest, InitOpensTheFactoryPortOnSl3AndAnswersTheEnvironment) {
  stk_Boot();
  EXPECT_EQ(kit_Count(MIS_ENV_PROCESS, MIS_INIT_CNF), 1u);
  const auto tat = kit_Received(MIS_TAT_PROCESS, MIS_CONNECT_CNF);
  ASSERT_EQ(tat.size(), 1u);
  const u8 port = port_of(tat[0]);
  ASSERT_LT(port, MIS_NB_PORTS);
  EXPECT_EQ(a_PortComEnv[port].v_ObjectType, MIS_OBJECT_TAT_UART);
  EXPECT_EQ(a_PortComEnv[port].v_Protocol, MIS_SL3);
  EXPECT_EQ(a_PortComEnv[port].v_Uart, MIS_UART0);
  EXPECT_EQ(a_mis_UartEnv[0].v_UartStatus, MIS_UART_BOOKED);
  EXPECT_EQ(a_mis_UartEnv[0].v_Medium, MIS_SL3);
  EXPECT_EQ(a_mis_UartEnv[1].v_UartStatus, MIS_UART_NOT_BOOKED);
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST_F(MisTest, WithoutToolRecordsNoPortOpensAndTheGuardAnswers) {
  StkOptions o;
  o.tat_uart = 2;
  o.init_status_usb = 2;
  stk_Boot(o);
  EXPECT_EQ(kit_Count(MIS_ENV_PROCESS, MIS_INIT_CNF), 1u);
  EXPECT_EQ(kit_Count(MIS_TAT_PROCESS, MIS_CONNECT_CNF), 0u);
  EXPECT_EQ(mis3_FreePortCount(), MIS_NB_PORTS);
}

TEST_F(MisTest, TraceConnectBooksTheTraceUartAndGivesTheLinkDriver) {
  StkOptions o;
  o.trace_on_uart0 = 0;  // the tracer answered on UART 1
  stk_Boot(o);
  const u8 port = trace_connect();
  ASSERT_LT(port, MIS_NB_PORTS);
  const auto cnf = kit_Received(MIS_TRACE_PROCESS, MIS_CONNECT_CNF).back();
  t_mis_ConnectCnf c;
  std::memcpy(&c, cnf.bytes.data(), sizeof c);
  EXPECT_EQ(c.v_PacketSize, SL3_MAX_PAYLOAD);
  const t_drv_IDriver* driver = c.s_DeviceInfo.p_DrvInterface;
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->p_Context->v_ProcessID, MIS_SL3_PROCESS);
  EXPECT_EQ(driver->GetMaxSendLength(), SL3_MAX_PAYLOAD);
  EXPECT_EQ(a_PortComEnv[port].v_Uart, MIS_UART1);
  EXPECT_EQ(a_mis_UartEnv[1].v_Medium, MIS_SL3);

  // A record of the trace reaches the PC on UART 1 as a trace frame.
  stk_ClearHostReceived(1);
  stk_SendData(MIS_TRACE_PROCESS, port, "record-bytes");
  kit_Run();
  const auto frames = stk_Frames(stk_HostReceived(1));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, SL3_FRAME_TRACE);
  EXPECT_TRUE(frames[0].checksum_ok);
  EXPECT_EQ(std::string(frames[0].payload.begin(), frames[0].payload.end()), "record-bytes");
  EXPECT_TRUE(stk_HostReceived(0).empty());
}

TEST_F(MisTest, TraceCommandFromThePcArrivesAsADataIndicationOnTheTracePort) {
  stk_Boot();
  const u8 port = trace_connect();
  const std::vector<u8> record = {10, 0, 0, 0, 66, 0, 0x70, 0x42, 1, 2};
  stk_HostSend(0, stk_Frame(SL3_FRAME_TRACE, record));
  kit_Run();
  const auto ind = kit_Received(MIS_TRACE_PROCESS, MIS_DATA_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(port_of(ind[0]), port);
  const std::string got = stk_DataOf(ind[0]);
  EXPECT_EQ(std::vector<u8>(got.begin(), got.end()), record);
}

// Refusals of connect requests: the cause select and value, and the medium in use.
TEST_F(MisTest, ConnectRefusals) {
  stk_Boot();
  auto connect = [](u8 type) {
    kit_ClearLog();
    kit_Send(MIS_ATP_PROCESS, MIS_PROCESS, MIS_CONNECT_REQ, sizeof(t_mis_ConnectReq),
             [type](u8* msg) { reinterpret_cast<t_mis_ConnectReq*>(msg)->v_ObjectType = type; });
    kit_Run();
    const auto err = kit_Received(MIS_ATP_PROCESS, MIS_CONNECT_ERR);
    return err.empty() ? std::pair<int, int>{-1, -1} : std::pair<int, int>{err[0].byte(9), err[0].byte(10)};
  };
  EXPECT_EQ(connect(2), (std::pair<int, int>{4, 15})) << "an object type applications cannot connect";
  EXPECT_EQ(connect(MIS_OBJECT_BT), (std::pair<int, int>{1, 16})) << "Bluetooth not active with OBEX";

  // Bluetooth serves AT: a USB AT connection is refused and the user interface told.
  activate(MIS_BT, MIS_SERVICE_AT);
  ASSERT_EQ(kit_Count(MIS_MMI_PROCESS, MIS_ACTIVATE_CNF), 1u);
  EXPECT_EQ(connect(MIS_OBJECT_USB), (std::pair<int, int>{0, 5}));
  const auto in_use = kit_Received(MIS_MMI_PROCESS, MIS_MEDIUM_IN_USE_IND);
  ASSERT_EQ(in_use.size(), 1u);
  EXPECT_EQ(in_use[0].byte(8), MIS_BT);

  // The twenty-first simultaneous port.
  for (u8 i = 0; i < MIS_NB_PORTS; ++i) {
    if (a_PortComEnv[i].v_ObjectType == MIS_OBJECT_FREE) a_PortComEnv[i].v_ObjectType = MIS_OBJECT_TRACE_USB;
  }
  EXPECT_EQ(connect(MIS_OBJECT_TRACE_UART), (std::pair<int, int>{0, 9}));
}

// The escape watch over chunks of the AT line in data mode: "+++" after a pause of 100
// ticks is an escape, and nothing else is.
TEST_F(MisTest, EscapeNeedsAPauseAndThreePlusSigns) {
  struct Case {
    const char* name;
    u64 pause_ms;   // silence before the chunk
    const char* chunk;
    u32 escapes;
  };
  const Case cases[] = {
      {"three plus signs after a pause", 1000, "+++", 1},
      {"plus, plus, a, plus", 1000, "++a+", 0},
      {"no pause before them", 100, "+++", 0},
      {"more plus signs", 1000, "++++", 1},
      {"data then plus signs", 1000, "a+++", 0},
  };
  for (const Case& c : cases) {
    stk_Boot();
    const u8 port = open_at_line();
    ASSERT_LT(port, MIS_NB_PORTS) << c.name;
    stk_HostSend(0, "ATI\r");
    kit_Run(200 * VTIME_NS_PER_MS);
    kit_ClearLog();
    kit_Run(c.pause_ms * VTIME_NS_PER_MS);
    stk_HostSend(0, c.chunk);
    kit_Run(300 * VTIME_NS_PER_MS);
    u32 escapes = 0;
    for (const KitMessage& m : kit_Received(MIS_ATP_PROCESS, MIS_STATUS_IND)) {
      if (m.byte(10) == MIS_STATUS_ESCAPE) ++escapes;
    }
    EXPECT_EQ(escapes, c.escapes) << c.name;
    const auto data = kit_Received(MIS_ATP_PROCESS, MIS_DATA_IND);
    ASSERT_FALSE(data.empty()) << c.name;
    EXPECT_EQ(stk_DataOf(data.back()), c.chunk) << c.name << ": the data still reach the AT server";
  }
}

TEST_F(MisTest, DtrOffClosesTheAtLineAndReopensTheFactoryPort) {
  stk_Boot();
  const u8 tat_port = port_of(kit_Received(MIS_TAT_PROCESS, MIS_CONNECT_CNF).at(0));
  const u8 at_port = open_at_line();
  ASSERT_LT(at_port, MIS_NB_PORTS);
  // The AT line took UART 0: the factory-test port there was closed.
  EXPECT_EQ(kit_Received(MIS_TAT_PROCESS, MIS_DISCONNECT_IND).size(), 1u);
  EXPECT_EQ(a_mis_UartEnv[0].v_Medium, MIS_DSL);
  EXPECT_EQ(mis3_FindPort(MIS_OBJECT_TAT_UART, MIS_NO_PROCESS, MIS_NO_CHANNEL, 0xFF), MIS_NO_PORT);
  (void)tat_port;

  kit_ClearLog();
  stk_SetRemoteDtr(0, false);
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ATP_PROCESS, MIS_DISCONNECT_IND) != 0; }));
  kit_Run();
  EXPECT_EQ(port_of(kit_Received(MIS_ATP_PROCESS, MIS_DISCONNECT_IND)[0]), at_port);
  EXPECT_EQ(kit_Count(MIS_TAT_PROCESS, MIS_CONNECT_CNF), 1u) << "the factory-test port is back";
  EXPECT_EQ(a_mis_UartEnv[0].v_Medium, MIS_SL3);
  EXPECT_EQ(mis3_FindPort(MIS_OBJECT_AT_DSL, MIS_NO_PROCESS, MIS_NO_CHANNEL, 0xFF), MIS_NO_PORT);
}

// Bluetooth takes UART 1: a trace port there moves to UART 0 while SL3 may use it, or
// closes when the AT line holds UART 0.
TEST_F(MisTest, ActivatingBluetoothMovesOrClosesTheTracePortOnUart1) {
  for (const bool at_line_on_uart0 : {false, true}) {
    StkOptions o;
    o.trace_on_uart0 = 0;
    stk_Boot(o);
    const u8 port = trace_connect();
    ASSERT_EQ(a_PortComEnv[port].v_Uart, MIS_UART1);
    if (at_line_on_uart0) open_at_line();
    kit_ClearLog();
    stk_ClearHostReceived(0);
    activate(MIS_BT, MIS_SERVICE_AT);
    EXPECT_EQ(kit_Count(MIS_MMI_PROCESS, MIS_ACTIVATE_CNF), 1u);
    EXPECT_EQ(a_mis_UartEnv[1].v_Medium, MIS_BT);
    if (!at_line_on_uart0) {
      EXPECT_EQ(kit_Count(MIS_TRACE_PROCESS, MIS_DISCONNECT_IND), 0u) << "the trace keeps its port";
      EXPECT_EQ(a_PortComEnv[port].v_Uart, MIS_UART0);
      EXPECT_EQ(v_din_TraceOnUart0, 1);
      stk_SendData(MIS_TRACE_PROCESS, port, "moved");
      kit_Run();
      const auto frames = stk_Frames(stk_HostReceived(0));
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].type, SL3_FRAME_TRACE);
    } else {
      const auto closed = kit_Received(MIS_TRACE_PROCESS, MIS_DISCONNECT_IND);
      ASSERT_EQ(closed.size(), 1u);
      EXPECT_EQ(port_of(closed[0]), port);
      EXPECT_EQ(a_PortComEnv[port].v_ObjectType == MIS_OBJECT_TRACE_UART, false);
    }
  }
}

// The Bluetooth driver double answers a connect with a packet size of 250: a 600-byte
// request goes out as 250, 250 and 100 bytes, in order.
TEST_F(MisTest, DataBeyondTheBluetoothPacketSizeIsSplit) {
  stk_Boot();
  g_kit_script = [](const t_MsgHeader* m) {
    if ((m->s_Receiver & 0xFF) != MIS_BT_PROCESS || m->v_OperationType != MIS_DRV_CONNECT_REQ) return;
    const u8 type = reinterpret_cast<const t_mis_DrvConnectReq*>(m)->v_ObjectType;
    kit_Post(MIS_BT_PROCESS, MIS_PROCESS, MIS_DRV_CONNECT_CNF, sizeof(t_mis_DrvConnectCnf), [type](u8* msg) {
      auto* cnf = reinterpret_cast<t_mis_DrvConnectCnf*>(msg);
      cnf->v_ObjectType = type;
      cnf->v_ChannelNb = 3;
      cnf->v_PacketSize = 250;
    });
  };
  activate(MIS_BT, MIS_SERVICE_OBEX);
  kit_Send(MIS_OBEX_PROCESS, MIS_PROCESS, MIS_CONNECT_REQ, sizeof(t_mis_ConnectReq),
           [](u8* msg) { reinterpret_cast<t_mis_ConnectReq*>(msg)->v_ObjectType = MIS_OBJECT_BT; });
  kit_Run();
  const auto cnf = kit_Received(MIS_OBEX_PROCESS, MIS_CONNECT_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const u8 port = port_of(cnf[0]);
  std::string data(600, 0);
  for (u32 i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  stk_SendData(MIS_OBEX_PROCESS, port, data);
  kit_Run();
  const auto sent = kit_Received(MIS_BT_PROCESS, MIS_DRV_DATA_REQ);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(stk_DataOf(sent[0]), data.substr(0, 250));
  EXPECT_EQ(stk_DataOf(sent[1]), data.substr(250, 250));
  EXPECT_EQ(stk_DataOf(sent[2]), data.substr(500));
  for (const KitMessage& m : sent) {
    EXPECT_EQ(m.byte(8), MIS_OBJECT_BT) << "the driver sees the object type";
    EXPECT_EQ(m.byte(12), 3) << "and the port's channel";
  }
}

// A message MIS does not know goes to the factory test tool: the whole message, its
// header little-endian, as the payload of a factory-test frame.
TEST_F(MisTest, UnknownMessagesGoToTheFactoryToolAsFrames) {
  stk_Boot();
  stk_ClearHostReceived(0);
  kit_Send(MIS_TRACE_PROCESS, MIS_PROCESS, 0x4250, 20, [](u8* msg) {
    for (u8 i = 8; i < 20; ++i) msg[i] = i;
  });
  kit_Run();
  const auto frames = stk_Frames(stk_HostReceived(0));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, SL3_FRAME_TAT);
  const std::vector<u8> expected = {20, 0, MIS_TRACE_PROCESS, 0, MIS_PROCESS, 0, 0x50, 0x42,
                                    8,  9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(frames[0].payload, expected);
}

// A kernel message from the tool lets a serial peer reach any process: a shipped handset
// (this test binary) refuses it.
TEST_F(MisTest, ShippedHandsetRefusesMessagesFromTheFactoryTool) {
  stk_Boot();
  const std::vector<u8> message = {12, 0, 0, 0, MIS_TAT_PROCESS, 0, 0x00, 0x77, 1, 2, 3, 4};
  stk_HostSend(0, stk_Frame(SL3_FRAME_TAT, message));
  kit_Run();
  EXPECT_EQ(kit_Count(MIS_TAT_PROCESS, 0x7700), 0u);
  EXPECT_TRUE(kit_Reported(0x48020403));
}

// The PPP server's overflow calls drive the AT line's RTS output through DSL.
TEST_F(MisTest, OverflowStartAndEndSwitchTheRemotesFlow) {
  stk_Boot();
  const u8 port = open_at_line();
  kit_InIrq([port] { mis4_10MacroOverflowEnd(port); });
  kit_Run();
  EXPECT_NE(uart_backend_local_lines(uart_model(0)) & UART_LINE_RTS, 0u);
  kit_InIrq([port] { mis4_9MacroOverflowStart(port); });
  kit_Run();
  EXPECT_EQ(uart_backend_local_lines(uart_model(0)) & UART_LINE_RTS, 0u) << "stop: RTS off";
  kit_InIrq([port] { mis4_10MacroOverflowEnd(port); });
  kit_Run();
  EXPECT_NE(uart_backend_local_lines(uart_model(0)) & UART_LINE_RTS, 0u) << "go: RTS on";
  kit_InIrq([] { mis4_9MacroOverflowStart(MIS_NB_PORTS); });  // refused with a trace only
  kit_Run();
}

// A data-to-send request: the application's routine is called for one packet at a time
// until nothing remains, then the application is confirmed.
std::string g_source;
u32 g_source_pos = 0;
u16 copy_source(u8, u8* buffer, u16 length) {
  const u16 n = static_cast<u16>(std::min<size_t>(length, g_source.size() - g_source_pos));
  std::memcpy(buffer, g_source.data() + g_source_pos, n);
  g_source_pos += n;
  return n;
}

TEST_F(MisTest, DataToSendIsCopiedOnePacketAtATime) {
  stk_Boot();
  const u8 port = open_at_line();  // packet size 170
  g_source.assign(400, 'x');
  for (u32 i = 0; i < g_source.size(); ++i) g_source[i] = static_cast<char>('0' + i % 10);
  g_source_pos = 0;
  stk_ClearHostReceived(0);
  kit_Send(MIS_ATP_PROCESS, MIS_PROCESS, MIS_DATA_TO_SEND_REQ, sizeof(t_mis_DataToSendReq), [port](u8* msg) {
    auto* req = reinterpret_cast<t_mis_DataToSendReq*>(msg);
    req->v_ManTransactionId = port;
    req->v_Length = 400;
    req->p_ReadFunctionToCall = copy_source;
  });
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ATP_PROCESS, MIS_DATA_TO_SEND_CNF) != 0; }));
  kit_Run(100 * VTIME_NS_PER_MS);
  const std::vector<u8> wire = stk_HostReceived(0);
  EXPECT_EQ(std::string(wire.begin(), wire.end()), g_source);
  EXPECT_EQ(g_source_pos, 400u);
  EXPECT_EQ(kit_Count(MIS_ATP_PROCESS, MIS_DATA_TO_SEND_CNF), 1u);
}

TEST_F(MisTest, DisconnectConfirmsAndClosesTheServiceAtTheDriver) {
  stk_Boot();
  const u8 port = trace_connect();
  kit_Send(MIS_TRACE_PROCESS, MIS_PROCESS, MIS_DISCONNECT_REQ, sizeof(t_mis_DisconnectReq),
           [port](u8* msg) { msg[8] = port; });
  kit_Run();
  ASSERT_EQ(kit_Count(MIS_TRACE_PROCESS, MIS_DISCONNECT_CNF), 1u);
  EXPECT_EQ(a_PortComEnv[port].v_ObjectType, MIS_OBJECT_FREE);
  // SL3 closed the trace service: a new connect gets a new confirm (no half-open service).
  EXPECT_LT(trace_connect(), MIS_NB_PORTS);
  EXPECT_EQ(kit_Count(MIS_TRACE_PROCESS, MIS_CONNECT_CNF), 2u);
  // A data request on a port that is not open is a defence report, and dropped.
  stk_SendData(MIS_TRACE_PROCESS, 17, "nobody");
  kit_Run();
  EXPECT_TRUE(kit_Reported(0x48010701));
}

TEST_F(MisTest, DeactivatingBluetoothClosesItsPortsAndConfirms) {
  stk_Boot();
  activate(MIS_BT, MIS_SERVICE_AT);
  kit_ClearLog();
  kit_Send(MIS_MMI_PROCESS, MIS_PROCESS, MIS_DEACTIVATE_REQ, sizeof(t_mis_DesactivateReq),
           [](u8* msg) { reinterpret_cast<t_mis_DesactivateReq*>(msg)->v_Medium = MIS_BT; });
  kit_Run();
  EXPECT_EQ(kit_Count(MIS_BT_PROCESS, MIS_DRV_DEINIT_REQ), 1u);
  EXPECT_EQ(kit_Count(MIS_MMI_PROCESS, MIS_DEACTIVATE_CNF), 1u);
  EXPECT_EQ(kit_Count(MIS_ATP_PROCESS, MIS_DEACTIVATE_IND), 1u) << "the owner of the AT service is told";
  EXPECT_EQ(a_mis_UartEnv[1].v_UartStatus, MIS_UART_NOT_BOOKED);
  // A medium without a driver process cannot be activated.
  activate(MIS_IRDA, MIS_SERVICE_OBEX);
  const auto err = kit_Received(MIS_MMI_PROCESS, MIS_ACTIVATE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(9), 4);
  EXPECT_EQ(err[0].byte(10), 15);
}

// The data paths of the AT modes 0 and 1: a new AT line is in PPP mode (its bytes to the
// PPP server's ring); back in command mode they go to the data service manager's buffer,
// whose flow state stops and restarts the remote through the line's RTS.
std::string g_ppp;
std::string g_command;
bool g_command_full = false;
u16 ppp_write(const u8* data, u16 length) {
  g_ppp.append(reinterpret_cast<const char*>(data), length);
  return length;
}
u16 command_write(const u8* data, u16 length) {
  g_command.append(reinterpret_cast<const char*>(data), length);
  return length;
}
u8 command_flow_stopped() { return g_command_full ? 1 : 0; }
const t_mis_DataPathHooks kHooks = {command_write, command_flow_stopped, ppp_write};

TEST_F(MisTest, CommandAndPppModesFeedTheirDataPaths) {
  stk_Boot();
  g_ppp.clear();
  g_command.clear();
  g_command_full = false;
  mis_SetDataPathHooks(&kHooks);
  g_kit_script = [](const t_MsgHeader* m) {
    if ((m->s_Receiver & 0xFF) == MIS_ATP_PROCESS && m->v_OperationType == MIS_CONNECT_IND) {
      const u8 port = reinterpret_cast<const u8*>(m)[8];
      kit_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_CONNECT_RSP, sizeof(t_mis_ConnectRsp), [port](u8* msg) { msg[8] = port; });
    }
  };
  stk_SetRemoteDtr(0, true);
  ASSERT_TRUE(kit_RunUntil([] { return kit_Count(MIS_ATP_PROCESS, MIS_CONNECT_CNF) != 0; }));
  const u8 port = port_of(kit_Received(MIS_ATP_PROCESS, MIS_CONNECT_CNF)[0]);
  stk_HostSend(0, "~ppp-frame~");
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_ppp, "~ppp-frame~");
  EXPECT_EQ(kit_Count(MIS_ATP_PROCESS, MIS_DATA_IND), 0u);

  // Back to command mode, registering with the data service manager.
  kit_Send(MIS_ATP_PROCESS, MIS_PROCESS, MIS_STATUS_REQ, sizeof(t_mis_StatusReq), [port](u8* msg) {
    msg[8] = port;
    msg[9] = MIS_STATUS_COMMAND_MODE_REG;
  });
  kit_Run();
  const auto reg = kit_Received(MIS_DSM_PROCESS, MIS_DSM_REGISTER_REQ);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(std::vector<u8>(reg[0].bytes.begin() + 8, reg[0].bytes.end()), (std::vector<u8>{100, 0, 0, 19, 8}));
  stk_SendData(MIS_ATP_PROCESS, port, "", MIS_CTRL_DTR | MIS_CTRL_RTS);  // the AT server's outputs
  kit_Run();
  ASSERT_NE(uart_backend_local_lines(uart_model(0)) & UART_LINE_RTS, 0u);

  g_command_full = true;
  stk_HostSend(0, "AT+CGMI\r");
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_command, "AT+CGMI\r");
  EXPECT_EQ(uart_backend_local_lines(uart_model(0)) & UART_LINE_RTS, 0u) << "the buffer is full: the remote stops";
  g_command_full = false;
  stk_HostSend(0, "AT\r");
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_command, "AT+CGMI\rAT\r");
  EXPECT_NE(uart_backend_local_lines(uart_model(0)) & UART_LINE_RTS, 0u) << "room again: it may go on";
  mis_SetDataPathHooks(nullptr);
}

}  // namespace
