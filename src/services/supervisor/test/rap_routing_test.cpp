// Application message routing on the kernel: the configured processes are doubles that log
// what they receive; a supervisor double routes messages from its own task. Also the
// supervisors' default handler of unexpected operations, on a two-state process.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "process_kit.h"
#include "supervisor/appi_ops.h"
#include "supervisor/upv.h"

namespace {

constexpr t_ProcessName kSupervisor = 49;  // the sender: a supervisor's double
constexpr t_ProcessName kOther = 88;       // a process the routing does not know
const std::vector<t_ProcessName> kApps = {RAP_WCTR, RAP_WNET, RAP_ATPCTM, RAP_STK, RAP_MAT,
                                          RAP_MMI,  RAP_IRMC, RAP_DCM,    RAP_MMSNET, RAP_WSCUST};

// ---- a two-state process whose states end with the supervisors' default handler --------------------
constexpr t_ProcessName kTst = 46;
constexpr u8 kTstModule = 0x05;
constexpr t_OperationType kTstGo = 0x2E08;
extern const t_OperationDescriptor ar_tst_Idle[];
extern const t_OperationDescriptor ar_tst_Busy[];
constexpr t_upv_FsmTable a_tst_States[] = {{ar_tst_Idle}, {ar_tst_Busy}, {nullptr}};
const t_OperationDescriptor* tst_Unexpected(t_FsmObject* object) {
  upv0_70UnexpectedEvent(kTstModule, kTst, a_tst_States, object);
  return nullptr;
}
const t_OperationDescriptor* tst_Go(t_FsmObject*) { return nullptr; }
constexpr t_OperationDescriptor ar_tst_Idle[] = {RTK_FSM_ROW(tst_Go, ar_tst_Busy, kTstGo),
                                                 RTK_FSM_ROW(tst_Unexpected, nullptr, RTK_OP_DEFAULT)};
constexpr t_OperationDescriptor ar_tst_Busy[] = {RTK_FSM_ROW(tst_Unexpected, nullptr, RTK_OP_DEFAULT)};
constexpr t_StateName a_tst_StateNames[] = {{ar_tst_Idle, "ar_tst_Idle"}, {ar_tst_Busy, "ar_tst_Busy"}};
const t_ProcessNames s_NAMES_TST = {"TST", a_tst_StateNames, {}, {}};
t_FsmCtx s_PROCESS_TST;

void boot() {
  KitOptions o;
  std::vector<t_ProcessName> doubles = kApps;
  doubles.push_back(kSupervisor);
  doubles.push_back(kOther);
  s_PROCESS_TST = t_FsmCtx{};
  o.tasks = {{14, 150, nullptr,
              {{{.p_FsmPointer = &s_PROCESS_TST}, ar_tst_Idle, RTK_PROCESS_FSM, kTst, &s_NAMES_TST}},
              doubles}};
  o.frames = false;
  o.before_tasks = [] {
    RtkInitSem(RAP_SEMAPHORE, 1, 1);  // the lock, as the image's configuration sets it
    rap1_7Init();                     // as the start-up does before the kernel runs
  };
  o.initial_instances = {kTst};
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

// Routes a message of two parameter bytes from the supervisor; returns rap's count.
u8 route(t_OperationType op, t_ProcessName to, u8 a = 0x11, u8 b = 0x22) {
  u8 sent = 0xEE;
  EXPECT_TRUE(kit_Call(kSupervisor, [&] {
    t_upv_AppiMsgHeader* m = upv0_2BuildSpvMessage(2, a, b);
    sent = rap1_01SendAppiMessage(kSupervisor, 0, to, 0, op, m);
  }));
  kit_Run(10 * VTIME_NS_PER_MS);
  return sent;
}

u8 subscribe(t_ProcessName p, t_OperationType op, u8 mode) {
  u8 r = 0xEE;
  EXPECT_TRUE(kit_Call(kSupervisor, [&] { r = rap1_03RegisterForMsg(p, op, nullptr, 0, mode); }));
  return r;
}

// The processes that received operation op since the log was cleared, and checks that
// each got the parameters and the sender.
std::set<t_ProcessName> receivers(t_OperationType op) {
  std::set<t_ProcessName> out;
  for (const KitMessage& m : g_kit_log) {
    if (m.op != op) continue;
    out.insert(static_cast<t_ProcessName>(m.to & 0xFF));
    EXPECT_EQ(m.from & 0xFF, kSupervisor);
    EXPECT_EQ(m.byte(12), 0x11);
    EXPECT_EQ(m.byte(13), 0x22);
  }
  return out;
}

class Routing : public ::testing::Test {
 protected:
  void SetUp() override { boot(); }
};

struct ParallelCase {
  const char* name;
  t_OperationType op;
  std::set<t_ProcessName> to;
};
std::ostream& operator<<(std::ostream& o, const ParallelCase& c) { return o << c.name; }

class RoutingParallel : public ::testing::TestWithParam<ParallelCase> {
 protected:
  void SetUp() override { boot(); }
};

// An indication of the parallel table reaches every subscriber at start-up at once (the
// addressee given by the sender does not matter); with none, nothing is sent.
TEST_P(RoutingParallel, AnIndicationReachesItsSubscribers) {
  const ParallelCase& c = GetParam();
  EXPECT_EQ(route(c.op, kOther), c.to.size());
  EXPECT_EQ(receivers(c.op), c.to);
  EXPECT_TRUE(kit_Defenses().empty());
}
INSTANTIATE_TEST_SUITE_P(
    Table, RoutingParallel,
    ::testing::Values(
        ParallelCase{"SmsReceived", APPI_SMS_RECEIVE_MSG_IND, {RAP_ATPCTM, RAP_MMI}},
        ParallelCase{"Registration", APPI_NET_REGISTRATION_IND, {RAP_WNET, RAP_ATPCTM, RAP_MMI, RAP_DCM, RAP_MMSNET}},
        ParallelCase{"ListStatus", APPI_DIR_LIST_STATUS_IND, {RAP_WNET, RAP_MMI, RAP_MMSNET, RAP_WSCUST}},
        ParallelCase{"KeyPressed", APPI_EDP_KEY_PRESSED_IND, {RAP_MAT, RAP_MMI}},
        ParallelCase{"CardIn", APPI_ACC_SIM_CARD_IN_IND, {RAP_ATPCTM, RAP_MMI, RAP_IRMC}},
        ParallelCase{"ReadLanguageNobody", APPI_PAP_READ_LANGUAGE_IND, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A message in no table goes to its addressee alone, whether the routing knows it or not.
TEST_F(Routing, AnyOtherMessageGoesPointToPoint) {
  EXPECT_EQ(route(APPI_SMS_RECEIVE_MSG_IND - 3, RAP_MMI), 1);  // a request
  EXPECT_EQ(receivers(APPI_SMS_RECEIVE_MSG_IND - 3), (std::set<t_ProcessName>{RAP_MMI}));
  EXPECT_EQ(route(0x7713, kOther), 1);  // an indication nobody broadcasts
  EXPECT_EQ(receivers(0x7713), (std::set<t_ProcessName>{kOther}));
}

// A confirm of the list goes to its addressee as a confirm and to the other subscribers of
// the indication as the indication; the addressee does not get both.
TEST_F(Routing, AConfirmIsCopiedToTheOtherSubscribersAsTheIndication) {
  EXPECT_EQ(route(APPI_CALL_MO_SETUP_CNF, RAP_MMI), 2);
  EXPECT_EQ(receivers(APPI_CALL_MO_SETUP_CNF), (std::set<t_ProcessName>{RAP_MMI}));
  EXPECT_EQ(receivers(APPI_CALL_MO_SETUP_IND), (std::set<t_ProcessName>{RAP_ATPCTM}));
  kit_ClearLog();
  // Addressed to another process: the subscribers all get the indication.
  EXPECT_EQ(route(APPI_CALL_MO_SETUP_CNF, RAP_STK), 3);
  EXPECT_EQ(receivers(APPI_CALL_MO_SETUP_CNF), (std::set<t_ProcessName>{RAP_STK}));
  EXPECT_EQ(receivers(APPI_CALL_MO_SETUP_IND), (std::set<t_ProcessName>{RAP_ATPCTM, RAP_MMI}));
  // A confirm not in the list is an ordinary message.
  kit_ClearLog();
  EXPECT_EQ(route(APPI_NET_REGISTRATION_CNF - 8, RAP_MMI), 1);
  EXPECT_TRUE(receivers(APPI_NET_REGISTRATION_IND - 8).empty());
}

// The key information goes to one process at a time in priority order (WCTR 16, MAT 32,
// MMI 48), each passing it on; the last one's pass-on reports 0.
TEST_F(Routing, ASequentialIndicationIsServedInPriorityOrder) {
  std::vector<std::pair<t_ProcessName, u8>> passed;
  g_kit_script = [&](const t_MsgHeader* m) {
    if (m->v_OperationType != APPI_EDP_KEY_INFO_IND) return;
    const t_ProcessName me = static_cast<t_ProcessName>(m->s_Receiver & 0xFF);
    passed.emplace_back(me, rap1_02SendAppiMessageToNextProcess(me, m->v_OperationType, m));
  };
  auto order = [&] {
    std::vector<t_ProcessName> o;
    for (const KitMessage& m : g_kit_log) {
      if (m.op == APPI_EDP_KEY_INFO_IND) o.push_back(static_cast<t_ProcessName>(m.to & 0xFF));
    }
    return o;
  };
  // At start-up MAT and MMI are registered.
  EXPECT_EQ(route(APPI_EDP_KEY_INFO_IND, kOther), 1);
  EXPECT_EQ(order(), (std::vector<t_ProcessName>{RAP_MAT, RAP_MMI}));
  EXPECT_EQ(passed, (std::vector<std::pair<t_ProcessName, u8>>{{RAP_MAT, 1}, {RAP_MMI, 0}}));
  for (const KitMessage& m : g_kit_log) EXPECT_EQ(m.from & 0xFF, kSupervisor) << "the transmitter is kept";
  // WCTR subscribes and comes first; MAT unsubscribes and is skipped.
  kit_ClearLog();
  passed.clear();
  EXPECT_EQ(subscribe(RAP_WCTR, APPI_EDP_KEY_INFO_IND, RAP_SUBSCRIBE), 1);
  EXPECT_EQ(subscribe(RAP_MAT, APPI_EDP_KEY_INFO_IND, RAP_UNSUBSCRIBE), 1);
  route(APPI_EDP_KEY_INFO_IND, kOther);
  EXPECT_EQ(order(), (std::vector<t_ProcessName>{RAP_WCTR, RAP_MMI}));
  // MMI switched off: WCTR alone.
  kit_ClearLog();
  EXPECT_EQ(subscribe(RAP_MMI, 0, RAP_BROADCAST_SWITCH_OFF), 1);
  route(APPI_EDP_KEY_INFO_IND, kOther);
  EXPECT_EQ(order(), (std::vector<t_ProcessName>{RAP_WCTR}));
  EXPECT_TRUE(kit_Defenses().empty());
}

// Subscriptions change at run time: a process subscribes and then hears the indication,
// unsubscribes and no longer does; switched off it hears no broadcast but still gets what
// is addressed to it; switched on again it hears them again.
TEST_F(Routing, SubscriptionsChangeAtRunTime) {
  EXPECT_EQ(subscribe(RAP_STK, APPI_SMS_RECEIVE_MSG_IND, RAP_SUBSCRIBE), 1);
  route(APPI_SMS_RECEIVE_MSG_IND, kOther);
  EXPECT_EQ(receivers(APPI_SMS_RECEIVE_MSG_IND), (std::set<t_ProcessName>{RAP_STK, RAP_ATPCTM, RAP_MMI}));
  kit_ClearLog();
  EXPECT_EQ(subscribe(RAP_STK, APPI_SMS_RECEIVE_MSG_IND, RAP_UNSUBSCRIBE), 1);
  route(APPI_SMS_RECEIVE_MSG_IND, kOther);
  EXPECT_EQ(receivers(APPI_SMS_RECEIVE_MSG_IND), (std::set<t_ProcessName>{RAP_ATPCTM, RAP_MMI}));
  kit_ClearLog();
  // A list of requests: subscribe to one, unsubscribe from another.
  u8 r = 0;
  ASSERT_TRUE(kit_Call(kSupervisor, [&] {
    const t_Reg_desc list[] = {{APPI_SMS_RECEIVE_MSG_IND, 1}, {APPI_CB_RECEIVE_MSG_IND, 0}};
    r = rap1_03RegisterForMsg(RAP_MMI, 0, list, 2, RAP_APPLY_LIST);
  }));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(subscribe(RAP_ATPCTM, 0, RAP_BROADCAST_SWITCH_OFF), 1);
  route(APPI_SMS_RECEIVE_MSG_IND, kOther);
  route(APPI_CB_RECEIVE_MSG_IND, kOther);
  route(APPI_SMS_RECEIVE_MSG_IND - 3, RAP_ATPCTM);
  EXPECT_EQ(receivers(APPI_SMS_RECEIVE_MSG_IND), (std::set<t_ProcessName>{RAP_MMI}));
  EXPECT_TRUE(receivers(APPI_CB_RECEIVE_MSG_IND).empty());
  EXPECT_EQ(receivers(APPI_SMS_RECEIVE_MSG_IND - 3), (std::set<t_ProcessName>{RAP_ATPCTM}));
  kit_ClearLog();
  EXPECT_EQ(subscribe(RAP_ATPCTM, 0, RAP_BROADCAST_SWITCH_ON), 1);
  route(APPI_CB_RECEIVE_MSG_IND, kOther);
  EXPECT_EQ(receivers(APPI_CB_RECEIVE_MSG_IND), (std::set<t_ProcessName>{RAP_ATPCTM}));
}

struct RefusedCase {
  const char* name;
  t_ProcessName process;
  t_OperationType op;
  u8 mode;
  std::vector<u32> reports;
};
std::ostream& operator<<(std::ostream& o, const RefusedCase& c) { return o << c.name; }
class RoutingRefused : public ::testing::TestWithParam<RefusedCase> {
 protected:
  void SetUp() override { boot(); }
};

// Refused subscriptions answer 0 and report what was wrong.
TEST_P(RoutingRefused, IsAnsweredZeroAndReported) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(subscribe(c.process, c.op, c.mode), 0);
  EXPECT_EQ(kit_Defenses(), c.reports);
}
INSTANTIATE_TEST_SUITE_P(
    Table, RoutingRefused,
    ::testing::Values(
        RefusedCase{"UnknownProcess", kOther, APPI_SMS_RECEIVE_MSG_IND, RAP_SUBSCRIBE,
                    {0xCF010300, static_cast<u32>(APPI_SMS_RECEIVE_MSG_IND) << 16 | kOther}},
        RefusedCase{"NotAnIndication", RAP_MMI, APPI_CALL_MO_SETUP_CNF, RAP_SUBSCRIBE,
                    {0xCF010304, static_cast<u32>(APPI_CALL_MO_SETUP_CNF) << 16 | 0}},
        RefusedCase{"InNoTable", RAP_MMI, 0x7713, RAP_SUBSCRIBE, {0xCF010303, 0x7713u << 16 | 0}},
        RefusedCase{"SequentialWithoutPriority", RAP_ATPCTM, APPI_EDP_KEY_INFO_IND, RAP_SUBSCRIBE,
                    {0xCF010301, 0xCF010300 | RAP_ATPCTM}},
        RefusedCase{"UnknownMode", RAP_MMI, APPI_SMS_RECEIVE_MSG_IND, 7, {0xCF010305, 0xCF010307}}),
    [](const auto& info) { return std::string(info.param.name); });

// An operation a supervisor's state does not expect is reported, in every state, as the
// non-fatal 0x66004600 with the module, the state's position (bit 7 set) and the operation.
TEST_F(Routing, AnUnexpectedOperationIsReportedWithModuleStateAndOperation) {
  kit_Send(kOther, kTst, 0x1234, sizeof(t_MsgHeader));
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_Send(kOther, kTst, kTstGo, sizeof(t_MsgHeader));  // into the second state
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_Send(kOther, kTst, 0x2E0B, sizeof(t_MsgHeader));
  kit_Send(kOther, kTst, kTstGo, sizeof(t_MsgHeader));
  kit_Run(10 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_Defenses(), (std::vector<u32>{0x67805634, 0x67816E0B, 0x67816E08}));
  EXPECT_EQ(kit_LastStop(), MACHINE_STOP_TIME) << "the phone runs on";
}

template <size_t... I>
t_upv_AppiMsgHeader* build(std::index_sequence<I...>) {
  return upv0_2BuildSpvMessage(sizeof...(I), static_cast<int>(0x40 + I)...);
}

// An application message has room for every parameter byte it stores, the count rounded
// up to four (253 to 255 parameters included), and starts as addressed to one receiver.
TEST_F(Routing, AnApplicationMessageHoldsAllItsParameters) {
  std::vector<std::pair<u32, u16>> lengths;
  ASSERT_TRUE(kit_Call(kSupervisor, [&] {
    auto check = [&](t_upv_AppiMsgHeader* m, u32 count) {
      lengths.emplace_back(count, m->s_FsmHeader.v_Length);
      const u8* p = reinterpret_cast<const u8*>(m) + sizeof(t_upv_AppiMsgHeader);
      for (u32 i = 0; i < count; ++i) EXPECT_EQ(p[i], static_cast<u8>(0x40 + i)) << count;
      EXPECT_EQ(m->v_Broadcasting, 0);
      RtkReleaseMemory(m);
    };
    check(build(std::make_index_sequence<0>{}), 0);
    check(build(std::make_index_sequence<1>{}), 1);
    check(build(std::make_index_sequence<4>{}), 4);
    check(build(std::make_index_sequence<5>{}), 5);
    check(build(std::make_index_sequence<252>{}), 252);
    check(build(std::make_index_sequence<253>{}), 253);
    check(build(std::make_index_sequence<255>{}), 255);
  }));
  for (const auto& [count, length] : lengths) {
    EXPECT_GE(length, sizeof(t_upv_AppiMsgHeader) + ((count + 3) & ~3u)) << count << " parameters";
  }
}

}  // namespace
