// The Java socket service on the supervisor test kit: its own task 38 runs the service;
// the Java task (97), the data connection manager (52) and the user interface (54) are
// doubles; the IP stack's answers are scripted through its slice, and its notifications
// and the resolver's are sent as the stack sends them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aio/aio.h"
#include "at/dcm_msg.h"
#include "dcm_test_access.h"
#include "kvm_test_access.h"
#include "sim_testkit.h"
#include "tcpip/bsd.h"
#include "tcpip_test_access.h"

namespace {

constexpr t_ProcessName kKvm = AIO_KVM_PROCESS, kDcm = DCM_PROCESS, kMmi = 54;
constexpr u8 kDcmInstance = 2;
constexpr u32 kPpp = 7;
constexpr u32 kServer = 0x0A000001;

// ---- the IP stack's script ------------------------------------------------------------------------
struct StackLog {
  std::vector<std::string> calls;
  s32 connect = 0, close = 0, send_result = 0;
  s32 lookup = DNR_NO_ANSWER;
  u32 found = 0;
};
StackLog g_stack;

const t_tcpip_TestAnswers kScript = {
    [](s32 s, u32 a, u16 p) {
      g_stack.calls.push_back("connect " + std::to_string(s) + " " + std::to_string(a) + ":" + std::to_string(p));
      return g_stack.connect;
    },
    [](s32 s, u16 p) {
      g_stack.calls.push_back("bind " + std::to_string(s) + " " + std::to_string(p));
      return s32(0);
    },
    [](s32 s) {
      g_stack.calls.push_back("close " + std::to_string(s));
      return g_stack.close;
    },
    [](s32 s, s32 how) {
      g_stack.calls.push_back("shutdown " + std::to_string(s) + " " + std::to_string(how));
      return s32(0);
    },
    [](s32 s, const u8* d, s32 n) {
      g_stack.calls.push_back("send " + std::to_string(s) + " " + std::string(reinterpret_cast<const char*>(d), n));
      return g_stack.send_result;
    },
    nullptr,
    nullptr,
    [](const char* name, u8* area, u16) {
      g_stack.calls.push_back(std::string("lookup ") + name);
      if (g_stack.lookup == DNR_FOUND) {
        t_dnr_HostAddresses a{};
        a.v_NbAddresses = 1;
        a.a_Address[0] = g_stack.found;
        std::memcpy(area, &a, sizeof a);
      }
      return g_stack.lookup < 10 ? g_stack.lookup : g_stack.lookup++;
    },
};

void start() {
  StOptions o;
  o.doubles = {kKvm, kDcm};
  o.tasks = {{AIO_TASK, 108, RtkTask41, {{{.p_CFunction = nullptr}, nullptr, 0xFF, AIO_PROCESS, &s_NAMES_AIO}}, {}}};
  st_Boot(o);
  g_stack = StackLog{};
  tcpip_test_Script(&kScript, BSD_ERR_NETWORK_DOWN);
  s_dcm_Globals = t_dcm_Globals{1, 2};
  s_kvm_Ticks = t_kvm_Ticks{};
  kit_ClearLog();
}

// A request of the Java natives, `fill` setting its fields, sent from the Java task.
void request(u8 command, u32 socket, const std::function<void(ASYNC_NetworkType_t&)>& fill = nullptr,
             const char* host = nullptr, t_OperationType op = MAPI_KVM_ASYNC_IO_REQ) {
  ASSERT_TRUE(kit_Call(kKvm, [&] {
    auto* m = static_cast<ASYNC_NetworkType_t*>(RtkGetMemory(sizeof(ASYNC_NetworkType_t)));
    std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof *m - sizeof(t_MsgHeader));
    m->s_Socket.commandType = command;
    m->s_Socket.sockFd = socket;
    if (fill) fill(*m);
    if (host != nullptr) {
      m->s_Dns.host = static_cast<char*>(RtkGetMemory(std::strlen(host) + 1));
      std::strcpy(m->s_Dns.host, host);
    }
    Rtk05_2SendMsgToProcess(kKvm, AIO_PROCESS, op, m);
  }));
  kit_Run(20 * VTIME_NS_PER_MS);
}
void stack_event(s32 socket, u8 event) {
  kit_Send(TCPIP_PROCESS, AIO_PROCESS, TCPIP_NOTIFICATION_IND, sizeof(t_tcpip_NotificationInd), [=](u8* m) {
    auto* ind = reinterpret_cast<t_tcpip_NotificationInd*>(m);
    ind->v_Socket = socket;
    ind->v_Event = event;
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}
void resolved(u16 id, u8 status, u32 address) {
  kit_Send(DNR_PROCESS, AIO_PROCESS, DNR_NOTIFICATION_IND, sizeof(t_dnr_NotificationInd), [=](u8* m) {
    auto* ind = reinterpret_cast<t_dnr_NotificationInd*>(m);
    ind->v_RequestId = id;
    ind->v_Status = status;
    ind->v_IpAddress = address;
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}

// The answers the Java task received, in order; cleared.
std::vector<ASYNC_NetworkType_t> answers() {
  std::vector<ASYNC_NetworkType_t> out;
  for (const KitMessage& m : kit_Received(kKvm, MAPI_KVM_ASYNC_IO_CNF)) {
    ASYNC_NetworkType_t a{};
    std::memcpy(&a, m.bytes.data(), std::min(m.bytes.size(), sizeof a));
    out.push_back(a);
  }
  kit_ClearLog();
  return out;
}

// The Java side opens its network: the bearer through DCM's start confirm (instance 2,
// stack handle 7), then netState open and a context for each socket it will use.
void open_network(std::vector<u32> sockets) {
  request(ASYNC_NET_CONNECT, 0);
  ASSERT_EQ(kit_Count(kDcm, MAPI_DCM_START_TRANSACTION_REQ), 1u);
  const KitMessage req = kit_Received(kDcm, MAPI_DCM_START_TRANSACTION_REQ)[0];
  EXPECT_EQ(req.from, AIO_PROCESS);
  EXPECT_EQ(req.byte(sizeof(t_MsgHeader)), AIO_PROCESS);  // v_ApplicationId
  EXPECT_TRUE(answers().empty()) << "the network connect waits for the bearer";
  kit_Send(static_cast<t_ProcessIdentity>(kDcm | kDcmInstance << 8), AIO_PROCESS, MAPI_DCM_START_TRANSACTION_CNF,
           sizeof(t_dcm_MapiStartTransactionCnf), [](u8* m) {
             auto* cnf = reinterpret_cast<t_dcm_MapiStartTransactionCnf*>(m);
             cnf->v_ApplicationId = AIO_PROCESS;
             cnf->u_TransactionInfo.v_PppInstance = kPpp;
           });
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Socket.commandType, ASYNC_NET_CONNECT);
  EXPECT_EQ(a[0].s_Socket.result, 1);
  EXPECT_EQ(v_kvm_aio_dcm_state, AIO_DCM_ACTIVE);
  EXPECT_EQ(kvm_InstDCM_id, kDcmInstance);
  EXPECT_EQ(kvm_InstPPP_id, kPpp);
  ASSERT_TRUE(kit_Call(kKvm, [sockets] {
    aio2_9SetNetState(AIO_NET_OPEN);
    for (u32 s : sockets) aio3_0GetFreeSocketContext(s);
  }));
}

s8 context(u32 socket) { return aio3_1GetCurrentSocketContext(AIO_BY_SOCKET, socket); }

TEST(AioSocketService, ConnectWriteReadAndCloseThroughTheIpStack) {
  start();
  open_network({3});
  // The connect waits for the stack's notification.
  request(ASYNC_SOCKET, 3, [](ASYNC_NetworkType_t& r) {
    r.s_Socket.result = static_cast<s32>(kServer);
    r.s_Socket.port = 8080;
  });
  EXPECT_EQ(g_stack.calls, std::vector<std::string>{"connect 3 167772161:8080"});
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(v_SocketContext[context(3)].socketState, AIO_SOCK_CONNECT_PENDING);
  stack_event(3, TCPIP_EV_CONNECTED);
  auto a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Socket.commandType, ASYNC_SOCKET);
  EXPECT_EQ(a[0].s_Socket.status, AIO_STATUS_CONNECTED);
  EXPECT_EQ(a[0].s_Socket.result, 0);
  EXPECT_EQ(v_SocketContext[context(3)].socketState, 0);

  // A write answers the stack's count.
  g_stack.send_result = 5;
  static u8 data[] = "hello";
  request(ASYNC_WRITE_TCP_DATA, 3, [](ASYNC_NetworkType_t& r) {
    r.s_UserData.pUserData = data;
    r.s_UserData.length = 5;
  });
  EXPECT_EQ(g_stack.calls.back(), "send 3 hello");
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_UserData.commandType, ASYNC_WRITE_TCP_DATA);
  EXPECT_EQ(a[0].s_UserData.result, 5);

  // A read waits for data; a second read while it waits is not answered.
  request(ASYNC_READ_TCP_DATA, 3);
  request(ASYNC_READ_TCP_DATA, 3);
  EXPECT_TRUE(answers().empty());
  stack_event(3, TCPIP_EV_READ);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_UserData.commandType, ASYNC_READ_TCP_DATA);
  EXPECT_EQ(a[0].s_UserData.status, AIO_STATUS_READABLE);
  // Two data notifications counted: a read is answered at once and leaves one.
  stack_event(3, TCPIP_EV_READ);
  stack_event(3, TCPIP_EV_READ);
  EXPECT_EQ(v_SocketContext[context(3)].recvInd, 2);
  request(ASYNC_READ_TCP_DATA, 3);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_UserData.status, AIO_STATUS_READABLE);
  EXPECT_EQ(v_SocketContext[context(3)].recvInd, 1);

  // The close: the socket and its context are gone.
  request(ASYNC_SOCKET_CLOSE, 3);
  EXPECT_EQ(g_stack.calls.back(), "close 3");
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Socket.commandType, ASYNC_SOCKET_CLOSE);
  EXPECT_EQ(a[0].s_Socket.status, AIO_STATUS_CLOSED);
  EXPECT_EQ(a[0].s_Socket.result, 0);
  EXPECT_EQ(context(3), -1);
}

TEST(AioSocketService, RefusalsAndCloseCompletedLater) {
  start();
  open_network({4, 5});
  // A connect the stack refuses.
  g_stack.connect = -1;
  request(ASYNC_SOCKET, 4, [](ASYNC_NetworkType_t& r) { r.s_Socket.port = 80; });
  auto a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Socket.result, AIO_RESULT_FAILED);
  EXPECT_EQ(v_SocketContext[context(4)].socketState, 0);
  // A write the stack refuses gives -3.
  g_stack.send_result = -1;
  request(ASYNC_WRITE_TCP_DATA, 4);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_UserData.result, AIO_RESULT_IO_FAILED);
  // A bind without a port takes 6000.
  request(ASYNC_BIND, 4);
  EXPECT_EQ(g_stack.calls.back(), "bind 4 6000");
  EXPECT_EQ(answers().at(0).s_Socket.result, 0);
  // A close still in progress is answered by the stack's closed notification.
  g_stack.close = -1;
  tcpip_test_Script(&kScript, BSD_ERR_IN_PROGRESS);
  request(ASYNC_SOCKET_CLOSE, 5);
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(v_SocketContext[context(5)].socketState, AIO_SOCK_CLOSE_PENDING);
  stack_event(5, TCPIP_EV_CLOSED);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Socket.commandType, ASYNC_SOCKET_CLOSE);
  EXPECT_EQ(a[0].s_Socket.status, TCPIP_EV_CLOSED);
  // The peer closes socket 4: a read is then answered closed, once.
  g_stack.close = 0;
  stack_event(4, TCPIP_EV_RESET);
  EXPECT_EQ(g_stack.calls.back(), "close 4");
  EXPECT_TRUE(answers().empty());
  request(ASYNC_READ_TCP_DATA, 4);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_UserData.status, AIO_STATUS_CLOSED);
  EXPECT_EQ(v_SocketContext[context(4)].socketState, 0);
}

TEST(AioSocketService, NameLookups) {
  start();
  open_network({});
  // Found in the cache: answered at once, no context taken.
  g_stack.lookup = DNR_FOUND;
  g_stack.found = kServer;
  request(ASYNC_DNS_QUERY, 20, [](ASYNC_NetworkType_t& r) { r.s_Dns.port = 80; }, "example.org");
  EXPECT_EQ(g_stack.calls.back(), "lookup example.org");
  auto a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Dns.commandType, ASYNC_DNS_QUERY);
  EXPECT_EQ(a[0].s_Dns.result, static_cast<s32>(kServer));
  EXPECT_EQ(context(20), -1);
  // A failure.
  g_stack.lookup = DNR_NO_ANSWER;
  request(ASYNC_DNS_QUERY, 20, nullptr, "nowhere.invalid");
  EXPECT_EQ(answers().at(0).s_Dns.result, AIO_RESULT_FAILED);
  // Answered later: eight lookups wait in the eight contexts, the ninth is refused.
  g_stack.lookup = 40;
  for (u32 s = 0; s < 9; ++s) request(ASYNC_DNS_QUERY, 30 + s, [](ASYNC_NetworkType_t& r) { r.s_Dns.port = 443; }, "late.example");
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Dns.sockFd, 38u);
  EXPECT_EQ(a[0].s_Dns.result, AIO_RESULT_FAILED);
  const s8 waiting = aio3_1GetCurrentSocketContext(AIO_BY_DNR_REQUEST, 41);
  ASSERT_GE(waiting, 0);
  EXPECT_EQ(v_SocketContext[waiting].socketState, AIO_SOCK_DNS_PENDING);
  EXPECT_STREQ(reinterpret_cast<const char*>(v_SocketContext[waiting].buffer), "late.example");
  resolved(41, DNR_FOUND, kServer);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Dns.sockFd, 31u);
  EXPECT_EQ(a[0].s_Dns.port, 443);
  EXPECT_EQ(a[0].s_Dns.result, static_cast<s32>(kServer));
  EXPECT_EQ(aio3_1GetCurrentSocketContext(AIO_BY_DNR_REQUEST, 41), -1);
  // A resolver failure, and a lookup ended by its socket's close.
  resolved(42, 7, 0);
  EXPECT_EQ(answers().at(0).s_Dns.result, AIO_RESULT_FAILED);
  ASSERT_TRUE(kit_Call(kKvm, [] { aio3_0GetFreeSocketContext(33); }));
  stack_event(33, TCPIP_EV_CLOSED);
  a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].s_Dns.commandType, ASYNC_DNS_QUERY);
  EXPECT_EQ(a[0].s_Dns.result, AIO_RESULT_FAILED);
}

TEST(AioSocketService, RequestsWhileTheJavaNetworkClosesWithoutBearer) {
  start();
  ASSERT_TRUE(kit_Call(kKvm, [] {
    aio3_0GetFreeSocketContext(6);
    aio2_10SetDcmState(AIO_DCM_NET_CLOSING);
  }));
  // {command, result}: -1 for the socket commands, -3 for reads and writes; nothing reaches the stack.
  const struct {
    u8 command;
    s32 result;
  } cases[] = {{ASYNC_SOCKET, -1},         {ASYNC_DNS_QUERY, -1},      {ASYNC_BIND, -1},
               {ASYNC_PROTO_AVAIL, -1},    {ASYNC_NET_CONNECT, -1},    {ASYNC_READ_TCP_DATA, -3},
               {ASYNC_READ_UDP_DATA, -3},  {ASYNC_WRITE_TCP_DATA, -3}, {ASYNC_WRITE_UDP_DATA, -3}};
  for (const auto& c : cases) {
    request(c.command, 6, nullptr, c.command == ASYNC_DNS_QUERY ? "example.org" : nullptr);
    const auto a = answers();
    ASSERT_EQ(a.size(), 1u) << int(c.command);
    const bool io = c.command >= ASYNC_READ_TCP_DATA && c.command != ASYNC_BIND && c.command <= ASYNC_WRITE_UDP_DATA;
    EXPECT_EQ(io ? a[0].s_UserData.result : a[0].s_Socket.result, c.result) << int(c.command);
  }
  EXPECT_TRUE(g_stack.calls.empty());
  EXPECT_EQ(kit_Count(kDcm, MAPI_DCM_START_TRANSACTION_REQ), 0u);
}

TEST(AioSocketService, BearerReleaseEndsTheJavaNetwork) {
  start();
  // Without a usable call state the network connect is answered 0 at once.
  s_dcm_Globals = t_dcm_Globals{};
  request(ASYNC_NET_CONNECT, 0);
  EXPECT_EQ(answers().at(0).s_Socket.result, 0);
  s_dcm_Globals = t_dcm_Globals{1, 2};
  open_network({8});
  request(ASYNC_SOCKET, 8);
  EXPECT_TRUE(aio2_8NetworkIsPending());
  // The Java side closes: DCM's bearer instance is asked to stop, the icon goes off.
  request(ASYNC_NET_PPP_CLOSE, 0, nullptr, nullptr, MAPI_ASYNC_SYSTEM_REQ);
  const auto stop = kit_Received(kDcm, MAPI_DCM_STOP_TRANSACTION_REQ);
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].to, static_cast<t_ProcessIdentity>(kDcm | kDcmInstance << 8));
  EXPECT_EQ(stop[0].byte(sizeof(t_MsgHeader)), AIO_PROCESS);
  EXPECT_EQ(kit_Count(kMmi, DCM_APPL_PDP_DEACT_ICON_OFF_IND), 1u);
  EXPECT_EQ(netState, AIO_NET_CLOSING);
  // The stop confirm finalises the Java network: sockets closed, contexts cleared.
  kit_Send(static_cast<t_ProcessIdentity>(kDcm | kDcmInstance << 8), AIO_PROCESS, MAPI_DCM_STOP_TRANSACTION_CNF,
           sizeof(t_dcm_MapiTransactionInfo));
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_FALSE(aio2_8NetworkIsPending());
  EXPECT_EQ(g_stack.calls.back(), "close 8");
  EXPECT_EQ(context(8), -1);
  EXPECT_EQ(v_kvm_aio_dcm_state, 0);
  EXPECT_EQ(kvm_InstDCM_id, 0);

  // A lost call is answered to the bearer instance and ends the network the same way.
  open_network({9});
  kit_Send(static_cast<t_ProcessIdentity>(kDcm | kDcmInstance << 8), AIO_PROCESS, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND,
           sizeof(t_dcm_MapiTransactionErr));
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto rsp = kit_Received(kDcm, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP);
  ASSERT_EQ(rsp.size(), 1u);
  EXPECT_EQ(rsp[0].to, static_cast<t_ProcessIdentity>(kDcm | kDcmInstance << 8));
  EXPECT_EQ(rsp[0].byte(sizeof(t_MsgHeader)), 0);
  EXPECT_FALSE(aio2_8NetworkIsPending());
  EXPECT_EQ(context(9), -1);
}

TEST(AioSocketService, TheTickRecursEveryTwoKernelTicksAtMost) {
  start();
  ASSERT_TRUE(kit_Call(kKvm, [] { RtkStartTimer(u32(AIO_PROCESS) << 16 | AIO_TIMER_TICK, AIO_TASK, AIO_TICK_PERIOD, 0, 0); }));
  const u64 periods = u64(20) * AIO_TICK_PERIOD * RTK_TICK_US * VTIME_NS_PER_US;  // twenty periods of two ticks
  kit_Run(periods);
  const u32 first = s_kvm_Ticks.v_TickCount;
  EXPECT_GE(first, 10u) << "the service restarts its timer";
  EXPECT_LE(first, 20u);
  EXPECT_EQ(s_kvm_Ticks.v_TickFlag, 1);
  // Ticks held back by the virtual machine are not counted.
  s_kvm_Ticks.v_HoldTicks = 1;
  kit_Run(periods);
  EXPECT_EQ(s_kvm_Ticks.v_TickCount, first);
}

}  // namespace
