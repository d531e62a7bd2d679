// The look's routing stage, its tables and stores, the script flow and user-event
// instructions, the look timers and the look's flag queries, on the kernel: process 54 in
// task 15 beside a double of the editor process (tests run look code there), doubles of the
// call supervisor and of MIS in another task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "platform/machine.h"
#include "lk_testkit.h"
#include "process_kit.h"
#include "serial/mis.h"

extern u8 gv_DestroyCause;

namespace {

constexpr t_ProcessName kEdp = 58;
constexpr t_ProcessName kSpc = 49;
constexpr t_ProcessName kOther = 0x40;  // a sender the look has no rule for

std::vector<std::string> g_traces;

void trace_sink(const char*, const char* text) { g_traces.emplace_back(text); }

// The kernel ticks: look timers expire. The look's traces are collected.
void boot() {
  lk_kit_Boot({kEdp}, {kSpc, MIS_PROCESS, kOther}, true);
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
}

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

void send(t_ProcessName from, t_OperationType op, u32 size = sizeof(t_MsgHeader) + 4) { lk_kit_Send(from, op, size); }

void key(u8 k, u8 digit = 0, u8 press = HKBD_SHORT_PRESS) { lk_kit_Key(k, digit, press); }

u8 script_state() { return gs_look.s_me.v_State; }
void start(const t_mcc* script) {
  in_look([script] { lk2_12start_menu_edit_fsm(script, nullptr); });
}
void set_state(u8 state) {
  in_look([state] { gs_look.v_State = state; });
}
std::vector<std::string> traces_with(const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& t : g_traces)
    if (t.find(part) != std::string::npos) out.push_back(t);
  return out;
}

// A message record with a block of its own, as the dispatcher builds it.
t_mes message(t_OperationType op, t_ProcessName from = kSpc) {
  t_mes m{};
  m.v_OperationType = op;
  m.s_Transmitter = from;
  m.v_MessageType = lk2_34GetMsgType(op);
  m.v_Inparam = RtkGetMemory(16);
  return m;
}

// ---- routing tables --------------------------------------------------------------------------------
// Routing callbacks standing in for the applications: each records its slot.
std::vector<u8> g_called;
u8 g_answer = 2;
template <u8 Slot>
u8 double_rout(t_mes*, u8* restore) {
  g_called.push_back(Slot);
  if (g_answer == 1) *restore = 0;
  return g_answer;
}
template <size_t... I>
constexpr std::array<t_rout_func, sizeof...(I)> make_doubles(std::index_sequence<I...>) {
  return {double_rout<static_cast<u8>(I)>...};
}
constexpr auto kDoubles = make_doubles(std::make_index_sequence<LK_NB_SLOTS - 1>{});

TEST(LookRouting, EveryMessageRowReachesItsGroupsCallbackAndStopsThere) {
  for (size_t i = 0; i < gv_RoutMesHandlerCount; ++i) {
    const t_RoutMesHandler& row = ga_RoutMesHandlerTable[i];
    SCOPED_TRACE(row.v_OperationType);
    ASSERT_NE(rout_func_tab[row.v_ServiceGroup], nullptr);
    for (u8 answer : {u8{1}, u8{2}}) {
      g_called.clear();
      g_answer = answer;
      t_mes m{};
      m.v_OperationType = row.v_OperationType;
      u8 restore = 1;
      bool routed = false;
      EXPECT_EQ(lk1_RouteMessage(ga_RoutMesHandlerTable, gv_RoutMesHandlerCount, kDoubles.data(), &m, &restore, &routed), answer);
      EXPECT_TRUE(routed);
      ASSERT_EQ(g_called.size(), 1u);
      EXPECT_EQ(g_called[0], row.v_ServiceGroup);
      EXPECT_EQ(restore, answer == 1 ? 0 : 1);
    }
  }
}

struct ClaimCase {
  t_OperationType op;
  u8 group;
};
const ClaimCase kClaims[] = {
    {APPI_CALL_DISCONNECT_IND, SG_CALL},         {APPI_SMS_RECEIVE_MSG_IND, SG_SMS},
    {MAPI_ATPCTM_CONFIG_ATP_IND, SG_AT},         {LK_OP_FACTORY_TEST_REFRESH_STOP, SG_ED},
    {MOBI_CLK_ALARM_EVENT_IND, SG_ALARM},        {WSCUST_WSCUST_TO_MMI_CLEAR_SCREEN_IND, SG_MMIDM},
    {MOBI_HECI_PHONE_CLOSE_DETECTION_IND, SG_NOT_SET}, {APPI_EDP_KEY_INFO_IND, SG_NOT_SET},
};

TEST(LookRouting, OperationsAreClaimedByTheirGroups) {
  for (const ClaimCase& c : kClaims) EXPECT_EQ(lk1_RoutMesServiceGroup(c.op), c.group) << c.op;
}

TEST(LookRouting, EveryTimerRowReachesItsOwnerAndEveryRowIsWalked) {
  for (const t_RoutTimerHandler& row : ga_RoutTimerHandlerTable) {
    SCOPED_TRACE(row.v_TimerID);
    EXPECT_EQ(row.v_TimerID >> 16, 54u);
    ASSERT_NE(rout_func_tab[row.v_ServiceGroup], nullptr);
    g_called.clear();
    g_answer = 1;
    t_mes m{};
    m.v_IsTimer = true;
    m.v_TimerID = row.v_TimerID;
    u8 restore = 1;
    bool routed = false;
    EXPECT_EQ(lk1_RouteTimer(ga_RoutTimerHandlerTable, 48, kDoubles.data(), &m, &restore, &routed), 1);
    ASSERT_EQ(g_called.size(), 1u);
    EXPECT_EQ(g_called[0], row.v_ServiceGroup);
  }
  // A timer listed twice calls both owners; the last answer counts.
  const t_RoutTimerHandler twice[] = {{0x363611, SG_SMS}, {0x363611, SG_CALL}};
  g_called.clear();
  g_answer = 2;
  t_mes m{};
  m.v_IsTimer = true;
  m.v_TimerID = 0x363611;
  u8 restore = 1;
  bool routed = false;
  EXPECT_EQ(lk1_RouteTimer(twice, 2, kDoubles.data(), &m, &restore, &routed), 2);
  EXPECT_EQ(g_called, (std::vector<u8>{SG_SMS, SG_CALL}));
}

// The whole stage on one object, run in the look's task.
struct StageCase {
  const char* what;
  u8 state;
  t_OperationType op;
  t_ProcessName from;
  bool timer;
  t_TimerID timer_id;
  u8 result;
  u8 redraw;
};
const StageCase kStage[] = {
    {"claimed, its callback does not consume", MMI_STATE_OPERATIONAL, APPI_CALL_DISCONNECT_IND, kSpc, false, 0, 2, 1},
    {"listed in the state's first table", MMI_STATE_OPERATIONAL, APPI_CALL_SETUP_IND, kSpc, false, 0, 2, 1},
    {"listed only in the state's no-display table", MMI_STATE_OPERATIONAL, APPI_STK_ABORT_SESSION_IND, kSpc, false, 0, 2, 0},
    {"not listed for the state: consumed", MMI_STATE_OPERATIONAL, 0x7773, kOther, false, 0, 1, 0},
    {"not listed in state 1, redrawn anyway", MMI_STATE_INIT, 0x7773, kOther, false, 0, 1, 1},
    {"an editor indication goes on", MMI_STATE_OPERATIONAL, 0x7773, kEdp, false, 0, 2, 1},
    {"an unnamed confirm goes on", MMI_STATE_OPERATIONAL, 0x7771, kOther, false, 0, 2, 1},
    {"a timer the look has no rule for is consumed", MMI_STATE_OPERATIONAL, 0, 0, true, 0x363610, 1, 0},
    {"the display timer goes on and redraws", MMI_STATE_OPERATIONAL, 0, 0, true, 0x363602, 2, 1},
    {"a widget timer is the context parser's", MMI_STATE_OPERATIONAL, 0, 0, true, 0x363621, 1, 0},
};

TEST(LookRouting, TheStageAnswersByTheTablesOfTheLookState) {
  boot();
  for (const StageCase& c : kStage) {
    SCOPED_TRACE(c.what);
    u8 result = 0;
    in_look([&] {
      gs_look.v_State = c.state;
      s_mes = c.timer ? t_mes{} : message(c.op, c.from);
      s_mes.v_IsTimer = c.timer;
      s_mes.v_TimerID = c.timer_id;
      result = lk1_1rout_fsm();
      if (s_mes.v_Inparam != nullptr) RtkReleaseMemory(s_mes.v_Inparam);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(gs_look.v_UpdateIdleScreen, c.redraw);
    EXPECT_EQ(gs_look.v_InRout, 0);
  }
}

// The parked screen comes back unchanged after the stage, with its edit buffer.
const t_mcc kWaitKey[] = {{MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

TEST(LookRouting, AnUnlistedIndicationNeverReachesTheWaitingScreen) {
  boot();
  set_state(MMI_STATE_OPERATIONAL);
  in_look([] { lk2_12start_menu_edit_fsm(kWaitKey, "kept"); });
  ASSERT_EQ(script_state(), MCC_GETKEY_S);
  const t_mcc* last = lkdbg_GetLastMcc();
  send(kOther, 0x7773);
  EXPECT_EQ(script_state(), MCC_GETKEY_S);
  EXPECT_EQ(gs_look.s_me.p_mcc, &kWaitKey[0]);
  EXPECT_STREQ(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, "kept");
  EXPECT_EQ(lkdbg_GetLastMcc(), last);
  // A listed one reaches the screen, which gives way to the state table's script.
  send(kSpc, APPI_CALL_SETUP_IND);
  EXPECT_EQ(lkdbg_GetLastMcc(), mcc_call_setup_ind);
}

TEST(LookRouting, TheSlideCloseIndicationIsKeptForTheSuspendedContexts) {
  boot();
  in_look([] {
    t_mes close = message(MOBI_HECI_PHONE_CLOSE_DETECTION_IND, kOther);
    lk5_9BroadcastMsg(&close);
    lk5_9BroadcastMsg(&close);  // once only
    RtkReleaseMemory(close.v_Inparam);
    EXPECT_EQ(lk5_10IsStoredBroadcastMsg(MOBI_HECI_PHONE_CLOSE_DETECTION_IND), 1);
    // No context came back in this pass: the caller's message stays as it was.
    t_mes current = message(APPI_CALL_SETUP_IND);
    gv_GetContextCountBefore = lk6_GetContextCount();
    EXPECT_FALSE(lk5_11GetStoredBroadcastMsg(&current));
    EXPECT_EQ(current.v_OperationType, APPI_CALL_SETUP_IND);
    // A context came back: the copy is handed back, every pass until the store is emptied.
    void* own = current.v_Inparam;
    for (int pass = 0; pass < 2; ++pass) {
      gv_GetContextCountBefore = static_cast<u8>(lk6_GetContextCount() + 1);
      EXPECT_TRUE(lk5_11GetStoredBroadcastMsg(&current));
      EXPECT_EQ(current.v_OperationType, MOBI_HECI_PHONE_CLOSE_DETECTION_IND);
    }
    RtkReleaseMemory(own);
    lk5_12DeleteAllStoredBroadcastMsg();
    EXPECT_EQ(lk5_10IsStoredBroadcastMsg(MOBI_HECI_PHONE_CLOSE_DETECTION_IND), 0);
  });
}

// ---- deferred messages -------------------------------------------------------------------------------
TEST(LookDeferred, ReplaysInOrderByFilterWithPriorityFirst) {
  boot();
  in_look([] {
    t_mes ind = message(APPI_CALL_SETUP_IND);
    t_mes cnf = message(APPI_CALL_HOLD_CNF);
    t_mes prio = message(APPI_CALL_DISCONNECT_IND);
    EXPECT_EQ(lk5_0StoreMsg(&ind), 1);
    EXPECT_EQ(lk5_0StoreMsg(&cnf), 1);
    EXPECT_EQ(lk5_5StoreMsgPrio(&prio), 1);
    for (t_mes* m : {&ind, &cnf, &prio}) RtkReleaseMemory(m->v_Inparam);  // the store holds its own
    t_mes timer{};
    timer.v_IsTimer = true;
    timer.v_TimerID = 0x363602;
    EXPECT_EQ(lk5_0StoreMsg(&timer), 0);
    t_mes out{};
    // Answers only: the confirm, though stored after the indication.
    EXPECT_NE(lk5_1GetStoredMsg(1, &out), nullptr);
    EXPECT_EQ(out.v_OperationType, APPI_CALL_HOLD_CNF);
    // Everything: the priority row, then the indication; the replayed confirm is gone.
    EXPECT_NE(lk5_1GetStoredMsg(0x3F, &out), nullptr);
    EXPECT_EQ(out.v_OperationType, APPI_CALL_DISCONNECT_IND);
    // The screen keeps the replayed message again: it keeps its place, no copy.
    EXPECT_EQ(lk5_0StoreMsg(&out), 1);
    EXPECT_EQ(lk5_StoredCount(), 2);
    EXPECT_NE(lk5_1GetStoredMsg(0x3F, &out), nullptr);
    EXPECT_EQ(out.v_OperationType, APPI_CALL_DISCONNECT_IND);
    EXPECT_NE(lk5_1GetStoredMsg(0x3F, &out), nullptr);
    EXPECT_EQ(out.v_OperationType, APPI_CALL_SETUP_IND);
    EXPECT_EQ(lk5_1GetStoredMsg(0x3F, &out), nullptr);
    lk5_3DeleteAllStoredMsg();
  });
}

TEST(LookDeferred, ARequestWaitingLetsOnlyItsOwnAnswerThrough) {
  static const t_mcc script[] = {{MCC_BSRP, 0, 0, 0, 0, nullptr, 0}};
  boot();
  start(script);
  ASSERT_EQ(script_state(), MCC_BSRP_S);
  in_look([] {
    t_mes other = message(APPI_CALL_HOLD_CNF);
    lk5_0StoreMsg(&other);
    RtkReleaseMemory(other.v_Inparam);
    t_mes out{};
    EXPECT_EQ(lk5_1GetStoredMsg(0x3F, &out), nullptr);
    lk5_3DeleteAllStoredMsg();
  });
}

TEST(LookDeferred, TheTwentyFirstIsReportedWithItsOperationAndTheTwentyStillReplay) {
  boot();
  in_look([] {
    for (u16 i = 0; i < 21; ++i) {
      t_mes m = message(static_cast<t_OperationType>(0x7001 + 8 * i));
      EXPECT_EQ(lk5_0StoreMsg(&m), i < 20 ? 1 : 0);
      RtkReleaseMemory(m.v_Inparam);
    }
  });
  EXPECT_TRUE(kit_Reported(LK_ERR_DEFERRED_FULL | (0x7001 + 8 * 20)));
  EXPECT_EQ(kit_FatalCode(), 0u);
  in_look([] {
    t_mes out{};
    for (u16 i = 0; i < 20; ++i) {
      ASSERT_NE(lk5_1GetStoredMsg(0x3F, &out), nullptr);
      EXPECT_EQ(out.v_OperationType, 0x7001 + 8 * i);
    }
    EXPECT_EQ(lk5_1GetStoredMsg(0x3F, &out), nullptr);
  });
}

// Through the dispatcher: kept while the screen waits for a key, then one per pass in order.
TEST(LookDeferred, TheDispatcherReplaysOnePerPassOnceTheScreenAllows) {
  boot();
  set_state(MMI_STATE_OPERATIONAL);
  start(kWaitKey);
  send(kSpc, APPI_CALL_HOLD_CNF);
  send(kSpc, APPI_CALL_RETRIEVE_CNF);
  EXPECT_EQ(lk5_StoredCount(), 2);
  EXPECT_TRUE(traces_with("Message Restored").empty());
  key(HKBD_KEY_SEND);  // the wait ends, the script exits: everything may come back
  const std::vector<std::string> restored = traces_with("Message Restored");
  ASSERT_EQ(restored.size(), 2u);
  EXPECT_NE(restored[0].find("0x3141"), std::string::npos);
  EXPECT_NE(restored[1].find("0x3181"), std::string::npos);
  EXPECT_EQ(lk5_StoredCount(), 0);
}

// ---- script flow ---------------------------------------------------------------------------------------
// Slot 55's condition 3 holds when the destroy cause equals the operand.
const t_mcc kBranchA[] = {{MCC_STATE, 0, 5, 0, 0, nullptr, 0}, {MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc kChain[] = {
    {MCC_IF, 55, 3, 1, 1, kBranchA, 0},     // cause 1: call A, then on after the chain
    {MCC_ELSEIF, 55, 3, 2, 0, nullptr, 0},  // cause 2: fall through into the next instruction
    {MCC_STATE, 0, 8, 0, 0, nullptr, 0},
    {MCC_ELSE, 0, 0, 0, 0, nullptr, 0},     // else: fall through
    {MCC_STATE, 0, 4, 0, 0, nullptr, 0},
    {MCC_OPT_IF, 1, 0, 0, 0, nullptr, 0},   // every option is off
    {MCC_STATE, 0, 1, 0, 0, nullptr, 0},
    {MCC_OPT_ELSEIF, 2, 0, 0, 0, nullptr, 0},
    {MCC_STATE, 0, 1, 0, 0, nullptr, 0},
    {MCC_OPT_END, 0, 0, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, kWaitKey, 0},
};

struct ChainCase {
  u8 cause;
  u8 look_state;
};
const ChainCase kChains[] = {
    {1, 4},  // A runs (state 5), returns, the ELSE clears the flag and its body sets 4
    {2, 4},  // the ELSEIF falls through (8), the ELSE skips its branch... and its body sets 4
    {3, 4},  // nothing holds: the ELSE body
};

TEST(LookFlow, ConditionChainsOptionBlocksAndJumps) {
  for (const ChainCase& c : kChains) {
    SCOPED_TRACE(c.cause);
    boot();
    in_look([&] { gv_DestroyCause = c.cause; });
    start(kChain);
    EXPECT_EQ(GetLookState(), c.look_state);
    EXPECT_EQ(gs_look.s_me.p_mcc, &kWaitKey[0]);
    EXPECT_EQ(script_state(), MCC_GETKEY_S);
    EXPECT_EQ(gs_look.s_me.v_CallStackIndex, 0);
  }
}

// An IF branch that jumps instead of falling through.
TEST(LookFlow, ATrueBranchWithAttributeZeroJumps) {
  static const t_mcc script[] = {
      {MCC_IF, 55, 3, 7, 0, kWaitKey, 0},
      {MCC_STATE, 0, 8, 0, 0, nullptr, 0},
      {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
  };
  boot();
  in_look([] { gv_DestroyCause = 7; });
  start(script);
  EXPECT_EQ(GetLookState(), MMI_STATE_INIT);
  EXPECT_EQ(script_state(), MCC_GETKEY_S);
}

// ---- key waits and user-event blocks -------------------------------------------------------------------
TEST(LookKeys, TheLongPressMaskDecidesLongPresses) {
  static const t_mcc script[] = {
      {MCC_LONGFILTER, 0, 0, 0, 0x0008, nullptr, 0},  // long cancel only
      {MCC_GETKEY, 0, 0, 0x000C, 0, nullptr, 0},      // short cancel and clear
      {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
  };
  struct Case {
    u8 key, press;
    bool goes_on;
  };
  const Case cases[] = {
      {HKBD_KEY_CLEAR, HKBD_LONG_PRESS, false}, {HKBD_KEY_CANCEL, HKBD_LONG_PRESS, true},
      {HKBD_KEY_CLEAR, HKBD_SHORT_PRESS, true}, {HKBD_KEY_UP, HKBD_SHORT_PRESS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key) * 10 + c.press);
    boot();
    start(script);
    ASSERT_EQ(script_state(), MCC_GETKEY_S);
    key(c.key, 0, c.press);
    EXPECT_EQ(script_state() == MCC_ZERO_S, c.goes_on);
  }
}

constexpr t_OperationType kKeep = APPI_CALL_HOLD_CNF;         // declared type 4
constexpr t_OperationType kEnd = APPI_CALL_RETRIEVE_CNF;      // declared type 3
constexpr t_OperationType kGoOn = APPI_CALL_DISCONNECT_IND;   // declared type 6
constexpr t_OperationType kStoreScreen = APPI_CALL_SETUP_IND; // declared type 0
const t_mcc kAfterWait[] = {{MCC_STATE, 0, 8, 0, 0, nullptr, 0}, {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0}};
const t_mcc kBlock[] = {
    {MCC_USER_EVENT_START, 0, 0, 0, 0, nullptr, 0},
    {MCC_USER_EVENT, 4, kKeep, 0, 0, nullptr, 0},
    {MCC_USER_EVENT, 3, kEnd, 0, 0, nullptr, 0},
    {MCC_USER_EVENT, 6, kGoOn, 0, 0, nullptr, 0},
    {MCC_USER_EVENT, 0, kStoreScreen, 0, 0, nullptr, 0},
    {MCC_USER_TIMER, 6, 0x36, 0x3615, 0, kAfterWait, 0},  // the user-delay timer
    {MCC_USER_KEY, 6, HKBD_KEY_OK, HKBD_SHORT_PRESS, 0, kAfterWait, 0},
    {MCC_USER_EVENT_WAIT, 5, 0, 0, 0, nullptr, 0x0004},  // others swallowed; clear goes on
    {MCC_STATE, 0, 3, 0, 0, nullptr, 0},
    {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0},
};

struct EventCase {
  const char* what;
  std::function<void()> deliver;
  u8 script;
  u8 look_state;
  u8 stored;
};

TEST(LookKeys, AUserEventBlockDoesWhatEachDeclarationSays) {
  const EventCase cases[] = {
      {"kept in the store", [] { send(kSpc, kKeep); }, MCC_USER_EVENT_WAIT_S, MMI_STATE_INIT, 1},
      {"ends the screen", [] { send(kSpc, kEnd); }, MCC_ZERO_S, MMI_STATE_INIT, 0},
      {"goes on after the wait", [] { send(kSpc, kGoOn); }, MCC_GETKEY_S, MMI_STATE_OPERATIONAL, 0},
      // The stored screen is restored by the context parser in the same dispatch and waits again.
      {"stores the screen, ends it, and it comes back", [] { send(kSpc, kStoreScreen); }, MCC_USER_EVENT_WAIT_S, MMI_STATE_INIT, 0},
      {"an undeclared message is swallowed", [] { send(kSpc, APPI_CALL_HOLD_ERR); }, MCC_USER_EVENT_WAIT_S, MMI_STATE_INIT, 0},
      {"a declared timer continues at its link",
       [] {
         in_look([] { RtkStartTimer(0x363615, Rtk06_3DetermineTaskNumber(LK_PROCESS), 1, 0, 0); });
         kit_Run(50 * VTIME_NS_PER_MS);
       },
       MCC_GETKEY_S, 8, 0},
      {"a declared key continues at its link", [] { key(HKBD_KEY_OK); }, MCC_GETKEY_S, 8, 0},
      {"a key of the filter goes on after the wait", [] { key(HKBD_KEY_CLEAR); }, MCC_GETKEY_S, MMI_STATE_OPERATIONAL, 0},
      {"a refused key keeps waiting", [] { key(HKBD_KEY_UP); }, MCC_USER_EVENT_WAIT_S, MMI_STATE_INIT, 0},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.what);
    boot();
    start(kBlock);
    ASSERT_EQ(script_state(), MCC_USER_EVENT_WAIT_S);
    c.deliver();
    EXPECT_EQ(script_state(), c.script);
    EXPECT_EQ(GetLookState(), c.look_state);
    EXPECT_EQ(lk5_StoredCount(), c.stored);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

TEST(LookKeys, ARefusedKeyInAnEventWaitPlaysTheRefusalTone) {
  boot();
  start(kBlock);
  key(HKBD_KEY_UP);
  EXPECT_EQ(gv_lk_LastKeyTone, 0x6C);
  key(HKBD_KEY_OK, 0, HKBD_REPEAT_PRESS);  // a repeat matches a short declaration
  EXPECT_EQ(gv_lk_LastKeyTone, 0x4C);
  EXPECT_EQ(GetLookState(), 8);
}

// ---- look timers ---------------------------------------------------------------------------------------
TEST(LookTimers, TimerStartsAndStopsAndItsExpiryStartsItsScript) {
  static const t_mcc on_expiry[] = {{MCC_STATE, 0, 8, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  static const t_mcc arm[] = {
      {MCC_TIMER, 0, 0, 1, 2, on_expiry, 0},  // the charge timer, 2 minutes
      {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0},
  };
  static const t_mcc disarm[] = {{MCC_TIMER, 0, 1, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  EXPECT_EQ(lk2_MsToTicks(120000), 13002u);
  EXPECT_EQ(lk2_MsToTicks(1000), 109u);
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    boot();
    in_look([] {
      lk2_12start_menu_edit_fsm(arm, nullptr);
      EXPECT_EQ(RtkTimerExtractValue(0x363600), 13002u + 1);  // a one-shot timer counts the tick in progress
    });
    if (stop) start(disarm);
    kit_Run(u64{12990} * RTK_TICK_US * 1000);
    EXPECT_EQ(GetLookState(), MMI_STATE_INIT);
    kit_Run(u64{20} * RTK_TICK_US * 1000);
    EXPECT_EQ(GetLookState(), stop ? MMI_STATE_INIT : 8);
  }
}

TEST(LookTimers, SevenWidgetTimersThenNone) {
  boot();
  in_look([] {
    for (u32 i = 1; i <= 7; ++i) EXPECT_EQ(lk2_GetTimer(), i);
    EXPECT_EQ(lk2_GetTimer(), 0u);
    // The widget without a timer runs on: slot 0 starts nothing.
    EXPECT_EQ(lk2_StartTimer(0, 200, 0), 0);
    EXPECT_EQ(lk2_StartTimer(3, 200, 1), 0);  // kind 1 starts nothing
    EXPECT_EQ(lk2_StartTimer(3, 200, 2), 1);
    EXPECT_EQ(RtkTimerExtractValue(0x363622), 22u + 1);
    gv_lk_SlowSliding = 1;
    EXPECT_EQ(lk2_StartTimer(3, 200, 0), 1);  // raised to 500 ms while the slide moves slowly
    EXPECT_EQ(RtkTimerExtractValue(0x363622), 55u + 1);
    lk2_StopTimer(3);
    lk2_EndTimer(3);
    EXPECT_EQ(lk2_GetTimer(), 3u);
  });
}

TEST(LookTimers, FlagsAndStateAnswerOtherProcesses) {
  boot();
  in_look([] {
    SetLookFlag(MCC_FLAG, FL_INCALL);
    SetLookFlag(38, 0x40);
  });
  u32 flag = 0;
  u8 in_call = 0;
  ASSERT_TRUE(kit_Call(kSpc, [&] {
    flag = GetLookFlag();
    in_call = CheckInCallState();
  }));
  EXPECT_EQ(flag, FL_INCALL | FL_SWITCH_ON);
  EXPECT_EQ(in_call, 1);
  EXPECT_EQ(gs_look.v_flag2, 0x40u);
  in_look([] {
    gs_MMITraceFlagData.s_MMITraceFlags[0] = 0xFFFFFFFF;
    EXPECT_EQ(lk2_GetMMITraceLevel(0), 1);
    EXPECT_EQ(lk2_GetMMITraceLevel(31), 0);
    EXPECT_EQ(lk2_GetMMITraceLevel(32), 0);
    EXPECT_EQ(lk2_RotateBit(1, 1), 0x80000000u);
    GprsIconFlagSet(0);
    EXPECT_EQ(gv_GPRSIcon, 0);
    EXPECT_EQ(lkcore16_UpdateIdleScreenState(), 1);
    EXPECT_EQ(lkcore16_UpdateIdleScreenState(), 2);
    EXPECT_EQ(lkcore16_UpdateIdleScreenState(), 2);
  });
}

// The slide closing while the operation goes on: the screens that stay get it (2), the
// others are ended by the look (1); outside calls the ring and alert melodies stop.
TEST(LookTimers, TheSlideCloseDecisionWhileTheOperationContinues) {
  static const t_mcc wait54[] = {{MCC_USER_EVENT_WAIT, 5, 0, 0, 54, nullptr, 0}};
  struct Case {
    const char* what;
    u8 look_state, script_state;
    const t_mcc* at;
    u32 flag;
    u8 out;
    u32 melody_stops;
  };
  const Case cases[] = {
      {"the idle screen", MMI_STATE_OPERATIONAL, MCC_ZERO_S, nullptr, 0, 2, 2},
      {"an event wait of kind 54", MMI_STATE_OPERATIONAL, MCC_USER_EVENT_WAIT_S, wait54, 0, 2, 2},
      {"another screen", MMI_STATE_OPERATIONAL, MCC_GETKEY_S, nullptr, 0, 1, 2},
      {"another screen in a call", MMI_STATE_OPERATIONAL, MCC_GETKEY_S, nullptr, FL_INCALL, 1, 0},
      {"the idle screen outside the operational state", MMI_STATE_WAIT, MCC_ZERO_S, nullptr, 0, 1, 2},
  };
  boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    in_look([&] {
      gs_look.v_State = c.look_state;
      gs_look.v_flag = c.flag;
      gv_lk_MelodyStopCalls = 0;
      t_me context{};
      context.v_State = c.script_state;
      context.p_mcc = c.at;
      u8 out = 0;
      lk_PhoneCloseRoutContinueOperation(&context, &out);
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(gv_lk_MelodyStopCalls, c.melody_stops);
    });
  }
}

TEST(LookTimers, ScriptVariablesAndIntegers) {
  boot();
  in_look([] {
    lk3_7WriteVariable(0xFFFF0001u);
    EXPECT_EQ(lk3_6ReadVariable(), 0xFFFF0001u);
    lk3_7WriteInteger(0xFFF2, 7);
    lk3_7WriteInteger(0xFFF4, 9);  // no such integer: nothing written
    EXPECT_EQ(lk3_6ReadInteger(0xFFF2), 7u);
    EXPECT_EQ(lk3_6ReadInteger(0xFFF1), 0u);
    EXPECT_EQ(lk3_6ReadInteger(0xFFF4), 0u);
  });
}

}  // namespace
