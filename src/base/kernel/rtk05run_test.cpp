// The process loop over a small machine: process A (a state machine, instances 0 and up)
// and B (a plain function) in task 1, C (a plain function) in task 2.
//
//   A IDLE: A handled (asks BUSY, but the row's NextState is null: stays), S1 and S2 saved,
//           GO -> BUSY, RET -> the state the message asks for, then a continue row into
//           the shared TAIL rows (T, default), which hides the rows after it
//   A BUSY: S1, S2 handled, S3's handler saves its own message, BACK -> IDLE, RET as in
//           IDLE, everything else saved (null list), default
//
// Each case queues its messages before the tasks start and checks what the handlers saw,
// in order: default row, save list, shared tail, replay order after a change of state,
// instances, redirection, timers, events and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"

extern const t_OperationDescriptor s_a_IDLE[];
extern const t_OperationDescriptor s_a_BUSY[];
extern const t_OperationDescriptor s_a_TAIL[];
extern const t_OperationDescriptor s_a_QUIET[];

namespace {

using Log = std::vector<std::string>;

constexpr u8 kLoopTask = 1;
constexpr u8 kOtherTask = 2;
constexpr t_ProcessName A = 10;
constexpr t_ProcessName B = 11;
constexpr t_ProcessName C = 12;
constexpr t_ProcessIdentity kSender = 0x00FE;

enum : t_OperationType {
  OP_A = 0x0100,
  OP_S1 = 0x0101,
  OP_S2 = 0x0102,
  OP_S3 = 0x0103,
  OP_GO = 0x0104,
  OP_BACK = 0x0105,
  OP_RET = 0x0106,
  OP_T = 0x0107,
  OP_X = 0x0108,
  OP_UNK = 0x0109,
  OP_QUIET = 0x010A,
};

struct Msg {
  t_MsgHeader h;
  u8 arg;  // OP_RET: the state its handler asks for (0 none, 1 IDLE, 2 BUSY)
};

std::string op_name(t_OperationType op) {
  static const char* const names[] = {"A", "S1", "S2", "S3", "GO", "BACK", "RET", "T", "X", "UNK", "QUIET"};
  if (op >= OP_A && op <= OP_QUIET) return names[op - OP_A];
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", op);
  return buf;
}

std::string state_name(const t_OperationDescriptor* s) {
  if (s == s_a_IDLE) return "IDLE";
  if (s == s_a_BUSY) return "BUSY";
  if (s == s_a_QUIET) return "QUIET";
  return "?";
}

void note(const std::string& s) { rtk_test_Note(s); }

// "A<instance> <state> <what>": what A's handler saw, the instance and state as the loop's
// queries give them, and the object.
void note_a(const char* what, const t_FsmObject* obj) {
  t_ProcessInstance instance = 99;
  const t_OperationDescriptor* state = nullptr;
  Rtk05_7GetProcessInstance(A, &instance);
  Rtk05_9GetActiveProcessState(A, &state);
  std::string s = "A" + std::to_string(instance) + " " + state_name(state) + " " + what;
  if (obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
    s += " " + op_name(m->v_OperationType);
    if ((m->s_Receiver & 0xFF) != A) s += " rx=" + std::to_string(m->s_Receiver & 0xFF);
  } else if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    s += " timer " + op_name(static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID));
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, " event %X", obj->u_ReceivedObj.v_UserEvent);
    s += buf;
  }
  if (obj->v_UserData != 0) s += " data=" + std::to_string(obj->v_UserData);
  note(s);
}

const t_OperationDescriptor* h_handled(t_FsmObject* obj) {
  note_a("handled", obj);
  return s_a_BUSY;  // ignored where the row's NextState is null
}
const t_OperationDescriptor* h_default(t_FsmObject* obj) {
  note_a("default", obj);
  return nullptr;
}
const t_OperationDescriptor* h_tail(t_FsmObject* obj) {
  note_a("tail", obj);
  return nullptr;
}
const t_OperationDescriptor* h_never(t_FsmObject* obj) {
  note_a("hidden row", obj);
  return nullptr;
}
const t_OperationDescriptor* h_ret(t_FsmObject* obj) {
  note_a("handled", obj);
  static const t_OperationDescriptor* const asked[] = {nullptr, s_a_IDLE, s_a_BUSY};
  return asked[reinterpret_cast<const Msg*>(obj->u_ReceivedObj.p_MessageAddress)->arg];
}
const t_OperationDescriptor* h_save_own(t_FsmObject* obj) {
  note_a("saves", obj);
  RtkSaveMessage(obj->u_ReceivedObj.p_MessageAddress);
  return nullptr;
}

const t_OperationType kIdleSaves[] = {OP_S1, OP_S2, RTK_OP_LIST_END};

u32 b_process(t_RtkObject* obj) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "B event %X", obj->u_ReceivedObj.v_UserEvent);
  note(buf);
  obj->v_UserEventMask = static_cast<u16>(obj->v_UserEventMask & ~0x0010u);  // no longer waits for event 4
  return 0;
}

u32 c_process(t_RtkObject* obj) {
  note("C got " + op_name(obj->u_ReceivedObj.p_MessageAddress->v_OperationType));
  return 0;
}

}  // namespace

const t_OperationDescriptor s_a_TAIL[] = {
    RTK_FSM_ROW(h_tail, nullptr, OP_T),
    RTK_FSM_ROW(h_default, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_a_IDLE[] = {
    RTK_FSM_ROW(h_handled, nullptr, OP_A),
    {{.p_OpTypeToMemorize = kIdleSaves}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(h_handled, s_a_BUSY, OP_GO),
    RTK_FSM_ROW(h_ret, RTK_NEXT_STATE_FROM_HANDLER, OP_RET),
    RTK_FSM_ROW(nullptr, s_a_TAIL, RTK_OP_CONTINUE),
    RTK_FSM_ROW(h_never, nullptr, OP_X),
    RTK_FSM_ROW(h_never, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_a_BUSY[] = {
    RTK_FSM_ROW(h_handled, nullptr, OP_S1),
    RTK_FSM_ROW(h_handled, nullptr, OP_S2),
    RTK_FSM_ROW(h_save_own, nullptr, OP_S3),
    RTK_FSM_ROW(h_handled, s_a_IDLE, OP_BACK),
    RTK_FSM_ROW(h_ret, RTK_NEXT_STATE_FROM_HANDLER, OP_RET),
    RTK_FSM_ROW(h_handled, s_a_QUIET, OP_QUIET),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(h_default, nullptr, RTK_OP_DEFAULT),
};
// A state that expects only OP_BACK: the common default row reports anything else.
const t_OperationDescriptor s_a_QUIET[] = {
    RTK_FSM_ROW(h_handled, s_a_IDLE, OP_BACK),
    RTK_FSM_UNEXPECTED_ROW,
};

t_FsmCtx s_PROCESS_A;

namespace {

// A's names (BUSY deliberately has none: the trace point then gets RTK_STATE_NO_NAME).
constexpr t_StateName kAStates[] = {{s_a_IDLE, "s_a_IDLE"}, {s_a_QUIET, "s_a_QUIET"}};
constexpr t_NameRow kAOperations[] = {{OP_GO, "OP_GO"}};
const t_ProcessNames kANames = {"A", kAStates, kAOperations, {}};

const t_ProcessDescriptor kTask1Processes[] = {
    {{.p_FsmPointer = &s_PROCESS_A}, s_a_IDLE, RTK_PROCESS_FSM, A, &kANames},
    {{.p_CFunction = b_process}, nullptr, RTK_PROCESS_FUNCTION, B, nullptr},
};
const t_TaskDescriptor kTaskDesc1 = {kTask1Processes, kLoopTask, kLoopTask, 2};
const t_ProcessDescriptor kTask2Processes[] = {{{.p_CFunction = c_process}, nullptr, RTK_PROCESS_FUNCTION, C, nullptr}};
const t_TaskDescriptor kTaskDesc2 = {kTask2Processes, kOtherTask, kOtherTask, 1};

constexpr std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> const_table() {
  std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> t{};
  t[A] = {&kTaskDesc1, 0};
  t[B] = {&kTaskDesc1, 1};
  t[C] = {&kTaskDesc2, 0};
  return t;
}

}  // namespace

// The constant process table, as a configuration provides it.
extern const std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> s_ProcessImplementationTable_const =
    const_table();

namespace {

// ---- the machine around the cases --------------------------------------------------------------------
struct Send {
  t_ProcessIdentity to;
  t_OperationType op;
  u8 arg;
};

std::vector<Send> g_queued;         // sent before the tasks start
u32 g_instances = 1;                // A's instances created at start
u32 g_loop_result = 0;
u32 g_trace_point1 = 0;  // dispatch calls
std::vector<std::string> g_state_events;  // the other calls of trace point 1
std::vector<std::pair<u32, u32>> g_redirections;

void send(const Send& s) {
  Msg* m = static_cast<Msg*>(RtkGetMemory(sizeof(Msg)));
  m->arg = s.arg;
  Rtk05_2SendMsgToProcess(kSender, s.to, s.op, m);
}

void trace_point1(t_RtkObject* obj, u32 kind, u32 receiver, u32 states) {
  if (kind == RTK_TP1_DISPATCH) {
    ++g_trace_point1;
    return;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %04X %08X %s", kind == RTK_TP1_STATE_CHANGE ? "change" : "unexpected",
                receiver, states, op_name(RtkObjectOperation(obj)).c_str());
  g_state_events.push_back(buf);
}
void trace_point3(t_ProcessName from, t_ProcessName to) { g_redirections.push_back({from, to}); }

void setup() {
  Rtk06_1CreateRamProcessTable(0);
  s_PROCESS_A = t_FsmCtx{};
  p_RtkProcessTracePoint1 = trace_point1;
  p_RtkProcessTracePoint3 = trace_point3;
  for (u32 i = 0; i < g_instances; ++i) {
    t_ProcessInstance n = 0;
    Rtk05_3CreateProcessInstance(A, &n);
  }
  for (const Send& s : g_queued) send(s);
}

void loop1() {
  g_loop_result = Rtk05_1RunProcess(&kTaskDesc1);
  note("loop returned " + std::to_string(g_loop_result));
  RtkWaitEvents(0x80000000u);  // parked
}
void loop2() { Rtk05_1RunProcess(&kTaskDesc2); }

void boot(std::vector<Send> queued, u32 instances = 1, std::vector<RtkTestTask> extra = {}) {
  g_queued = std::move(queued);
  g_instances = instances;
  g_loop_result = 0;
  g_trace_point1 = 0;
  g_state_events.clear();
  g_redirections.clear();
  std::vector<RtkTestTask> tasks = {{kLoopTask, 50, loop1}, {kOtherTask, 40, loop2}};
  tasks.insert(tasks.end(), extra.begin(), extra.end());
  rtk_test_Boot(tasks, setup);
}

Send to_a(t_OperationType op, u8 arg = 0, t_ProcessInstance instance = 0) {
  return Send{static_cast<t_ProcessIdentity>(A | (instance << 8)), op, arg};
}

u32 memorised() { return RtkNumberMsgInMailBox(kLoopTask, RTK_COUNT_MEMORISED); }

// ---- the row search and the saved messages, case by case ----------------------------------------------
struct RowCase {
  const char* name;
  std::vector<Send> sent;
  Log want;
  u32 still_saved;
  const char* previous_state;  // A's previous state at the end
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowSearch : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowSearch, HandlersSeeWhatTheRowsSay) {
  const RowCase& c = GetParam();
  boot(c.sent);
  rtk_test_Run();
  EXPECT_EQ(g_rtk_log, c.want);
  EXPECT_TRUE(g_rtk_reports.empty());
  EXPECT_EQ(memorised(), c.still_saved);
  // Every message not still saved went back to its pool (they all come from pool 6).
  EXPECT_EQ(rtk_test_FreeClusters(6), p_Rtk_PoolDesc[6].v_NbCluster - c.still_saved);
  // Trace point 1 runs before and after every handler, never for a saved object.
  EXPECT_EQ(g_trace_point1, 2 * g_rtk_log.size());
  const t_OperationDescriptor* previous = nullptr;
  EXPECT_EQ(Rtk05_8GetPrecedentProcessState(A, &previous), RTK_OK);
  EXPECT_EQ(state_name(previous), c.previous_state);
}

INSTANTIATE_TEST_SUITE_P(
    Loop, RowSearch,
    ::testing::Values(
        RowCase{"DefaultRowTakesAnOperationWithoutARow", {to_a(OP_UNK)}, {"A0 IDLE default UNK"}, 0, "IDLE"},
        RowCase{"ContinueRowGoesOnInTheSharedTailAndHidesTheRowsAfterIt",
                {to_a(OP_T), to_a(OP_X)},
                {"A0 IDLE tail T", "A0 IDLE default X"},
                0,
                "IDLE"},
        RowCase{"SavedMessagesComeBackFirstInTheirOrderAfterAChangeOfState",
                {to_a(OP_S1), to_a(OP_A), to_a(OP_S2), to_a(OP_GO), to_a(OP_A), to_a(OP_BACK)},
                {"A0 IDLE handled A", "A0 IDLE handled GO", "A0 BUSY handled S1", "A0 BUSY handled S2",
                 "A0 BUSY handled BACK", "A0 IDLE handled A"},
                0,
                "BUSY"},
        RowCase{"HandlerAskingForTheCurrentStateChangesNothingAndReplaysNothing",
                {to_a(OP_S1), to_a(OP_RET, 1), to_a(OP_A)},
                {"A0 IDLE handled RET", "A0 IDLE handled A"},
                1,
                "IDLE"},
        RowCase{"HandlerAskingForNoStateStays",
                {to_a(OP_RET, 0), to_a(OP_T)},
                {"A0 IDLE handled RET", "A0 IDLE tail T"},
                0,
                "IDLE"},
        RowCase{"HandlerAskingForAnotherStateMovesThereAndReplays",
                {to_a(OP_S2), to_a(OP_RET, 2)},
                {"A0 IDLE handled RET", "A0 BUSY handled S2"},
                0,
                "IDLE"},
        RowCase{"MessageAHandlerSavesIsKeptAndComesBackAfterTheChange",
                {to_a(OP_GO), to_a(OP_S3), to_a(OP_BACK)},
                {"A0 IDLE handled GO", "A0 BUSY saves S3", "A0 BUSY handled BACK", "A0 IDLE default S3"},
                0,
                "BUSY"}),
    [](const ::testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

// ---- instances -------------------------------------------------------------------------------------------
std::vector<u32> g_results;

void instances_driver() {
  // Instance 1 went to BUSY; instance 0 stayed in IDLE.
  const t_OperationDescriptor* state = nullptr;
  g_results.push_back(Rtk05_13GetCurrentInstanceState(A, 1, &state));
  note("instance 1 in " + state_name(state));
  g_results.push_back(Rtk05_4DeleteProcessInstance(A, 0));
  g_results.push_back(Rtk05_4DeleteProcessInstance(A, 0));  // gone: 2
  t_ProcessInstance n = 99;
  g_results.push_back(Rtk05_3CreateProcessInstance(A, &n));
  g_results.push_back(n);  // the lowest free number again
  g_results.push_back(Rtk05_3CreateProcessInstance(A, &n));
  g_results.push_back(n);
  g_results.push_back(Rtk05_13GetCurrentInstanceState(A, 0, &state));
  note("new instance 0 in " + state_name(state));
  g_results.push_back(Rtk05_6SetProcessInstanceUserData(A, 2, 77));
  g_results.push_back(Rtk05_6SetProcessInstanceUserData(B, 0, 77));  // plain function: nothing to do
  send(to_a(OP_UNK, 0, 2));
  send(to_a(OP_UNK, 0, 5));  // never existed: the loop reports and returns
}

// Every change of state reaches trace point 1 once, with the receiver and the two states'
// indexes in the process's names; the common default row reports what a state does not
// expect, and only that.
TEST(Loop, ChangesOfStateAndUnexpectedOperationsReachTheTracePointByName) {
  constexpr u32 kNone = RTK_STATE_NO_NAME;
  boot({to_a(OP_GO), to_a(OP_QUIET), to_a(OP_UNK), to_a(OP_BACK, 0, 0), to_a(OP_A)});
  rtk_test_Run();
  char idle_to_busy[64], busy_to_quiet[64], unexpected[64], quiet_to_idle[64];
  std::snprintf(idle_to_busy, sizeof idle_to_busy, "change %04X %08X GO", A, (0u << 16) | kNone);
  std::snprintf(busy_to_quiet, sizeof busy_to_quiet, "change %04X %08X QUIET", A, (kNone << 16) | 1u);
  std::snprintf(unexpected, sizeof unexpected, "unexpected %04X %08X UNK", A, 1u);
  std::snprintf(quiet_to_idle, sizeof quiet_to_idle, "change %04X %08X BACK", A, (1u << 16) | 0u);
  EXPECT_EQ(g_state_events, (std::vector<std::string>{idle_to_busy, busy_to_quiet, unexpected, quiet_to_idle}));
  EXPECT_TRUE(g_rtk_reports.empty());
  // The unexpected operation's message went back to its pool like every other.
  EXPECT_EQ(rtk_test_FreeClusters(6), p_Rtk_PoolDesc[6].v_NbCluster);
}

TEST(Loop, InstancesAreDispatchedByNumberAndAnUnknownOneStopsTheLoop) {
  boot({to_a(OP_GO, 0, 1), to_a(OP_UNK, 0, 0), to_a(OP_RET, 0, 1)}, 2, {{3, 30, instances_driver}});
  g_results.clear();
  rtk_test_Run();
  const Log want = {"A1 IDLE handled GO",   "A0 IDLE default UNK",        "A1 BUSY handled RET",
                    "instance 1 in BUSY",   "new instance 0 in IDLE",     "A2 IDLE default UNK data=77",
                    "loop returned 2"};
  EXPECT_EQ(g_rtk_log, want);
  const std::vector<u32> results = {RTK_OK, RTK_OK, RTK_ERR_NO_INSTANCE, RTK_OK, 0, RTK_OK, 2, RTK_OK, RTK_OK, RTK_OK};
  EXPECT_EQ(g_results, results);
  const std::vector<RtkTestReport> reports = {
      {1, rtk_test_Word(3, RTK_FILE_PROCESS, RTK_FN_DELETE_INSTANCE, RTK_ERR_NO_INSTANCE)},
      {1, rtk_test_Word(kLoopTask, RTK_FILE_PROCESS, RTK_FN_RUN_PROCESS, RTK_ERR_NO_INSTANCE)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

void fill_instances() {
  t_ProcessInstance n = 0;
  u32 made = 0;
  while (Rtk05_3CreateProcessInstance(A, &n) == RTK_OK) ++made;
  g_results = {made, n};
}

TEST(Loop, TheTwoHundredFiftySixthInstanceIsRefused) {
  boot({}, 1, {{3, 30, fill_instances}});
  rtk_test_Run();
  EXPECT_EQ(g_results, (std::vector<u32>{254, 0}));  // 1..254 after instance 0
  const std::vector<RtkTestReport> reports = {
      {1, rtk_test_Word(3, RTK_FILE_PROCESS, RTK_FN_CREATE_INSTANCE, RTK_ERR_INSTANCES_FULL)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

// ---- redirection -----------------------------------------------------------------------------------------
void redirect_driver() {
  send(Send{C, OP_A, 0});  // C itself, in task 2
  g_results.push_back(Rtk06_2ReplaceProcess(C, 200));  // no such process: refused, table unchanged
  send(Send{C, OP_S2, 0});
  g_results.push_back(Rtk06_2ReplaceProcess(C, A));
  send(Send{C, OP_UNK, 0});  // now A's, with C still the receiver
  g_results.push_back(Rtk06_3DetermineTaskNumber(C));
}

TEST(Loop, RedirectedProcessReceivesWhatIsSentToTheOriginal) {
  boot({}, 1, {{3, 30, redirect_driver}});
  g_results.clear();
  rtk_test_Run();
  const Log want = {"C got A", "C got S2", "A0 IDLE default UNK rx=12"};
  EXPECT_EQ(g_rtk_log, want);
  EXPECT_EQ(g_results, (std::vector<u32>{RTK_ERR_NOT_PROCESS, RTK_OK, kLoopTask}));
  EXPECT_EQ(g_redirections, (std::vector<std::pair<u32, u32>>{{C, A}}));
  const std::vector<RtkTestReport> reports = {
      {1, rtk_test_Word(3, RTK_FILE_PROCESS_TABLE, RTK_FN_REPLACE_PROCESS, RTK_ERR_NOT_PROCESS)}};
  EXPECT_EQ(g_rtk_reports, reports);
}

// ---- timers and events -----------------------------------------------------------------------------------
void start_saved_timer() {
  RtkStartTimer((static_cast<u32>(A) << 16) | OP_S1, kLoopTask, 2, 0, 0);
  RtkWaitEvents(0x80000000u);
}

TEST(Loop, TimerSavedLikeAMessageReturnsToTheFreeListOnlyWhenHandled) {
  boot({}, 1, {{3, 30, start_saved_timer}});
  rtk_test_StartFrames();
  rtk_test_Run(100 * VTIME_NS_PER_MS);
  EXPECT_TRUE(g_rtk_log.empty());
  EXPECT_EQ(memorised(), 1u);
  EXPECT_EQ(rtk_test_FreeTimers(), RTK_NB_TIMERS - 1u);  // the saved expiry keeps its element
  rtk_test_RaiseSoftIrq([] { send(to_a(OP_GO)); });
  rtk_test_Run(100 * VTIME_NS_PER_MS);
  const Log want = {"A0 IDLE handled GO", "A0 BUSY handled timer S1"};
  EXPECT_EQ(g_rtk_log, want);
  EXPECT_EQ(rtk_test_FreeTimers(), RTK_NB_TIMERS);
  EXPECT_EQ(rtk_test_CheckTimerLists(), "");
  EXPECT_TRUE(g_rtk_reports.empty());
}

TEST(Loop, EventsOfProcessesZeroAndOneComeInTwoPassesProcessZeroFirst) {
  boot({to_a(OP_GO)});  // A waits in BUSY, whose save row saves every message but no event
  rtk_test_Run();
  rtk_test_RaiseSoftIrq([] {
    RtkSetEvent(kLoopTask, 5);  // process 1 (B)
    RtkSetEvent(kLoopTask, 1);  // process 0 (A)
  });
  rtk_test_Run();
  // B stopped waiting for event 4: it stays set and wakes nobody, until event 6 comes.
  rtk_test_RaiseSoftIrq([] { RtkSetEvent(kLoopTask, 4); });
  rtk_test_Run();
  EXPECT_EQ(a_Rtk_TaskDesc[kLoopTask].v_Set_Event & 0xFFFFu, 0x10u);
  rtk_test_RaiseSoftIrq([] { RtkSetEvent(kLoopTask, 6); });
  rtk_test_Run();
  const Log want = {"A0 IDLE handled GO", "A0 BUSY default event 22", "B event 20", "B event 40"};
  EXPECT_EQ(g_rtk_log, want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- refusals of the wait --------------------------------------------------------------------------------
void wait_refusals() {
  t_RtkObject obj{};
  obj.v_UserEventMask = 0xFFFF;
  g_results.push_back(RtkWaitEvSysMsg(88, &obj) == nullptr);
  g_results.push_back(RtkWaitEvSysMsg(kLoopTask, &obj) == nullptr);  // another task's mailbox
  RtkEnterRegion();
  g_results.push_back(RtkWaitEvSysMsg(3, &obj) == nullptr);
  RtkLeaveRegion();
  void* queued = RtkGetMemory(sizeof(Msg));
  RtkSend(3, queued);  // in this task's mailbox: cannot be saved as well
  g_results.push_back(RtkSaveMessage(queued));
}

TEST(Loop, WaitIsRefusedOutOfRangeInARegionAndOnAnotherTasksMailboxAndAQueuedMessageIsNotSaved) {
  boot({}, 1, {{3, 30, wait_refusals}});
  g_results.clear();
  rtk_test_Run();
  EXPECT_EQ(g_results, (std::vector<u32>{1, 1, 1, RTK_ERR_ALREADY_QUEUED}));
  const std::vector<RtkTestReport> reports = {
      {1, rtk_test_Word(3, RTK_FILE_MAILBOXES, RTK_FN_WAIT_EV_SYS_MSG, RTK_ERR_MAILBOX_NUMBER)},
      {1, rtk_test_Word(3, RTK_FILE_MAILBOXES, RTK_FN_WAIT_EV_SYS_MSG, RTK_ERR_CANNOT_BLOCK)},
      {1, rtk_test_Word(3, RTK_FILE_MAILBOXES, RTK_FN_WAIT_EV_SYS_MSG, RTK_ERR_CANNOT_BLOCK)},
      {1, rtk_test_Word(3, RTK_FILE_SAVED, RTK_FN_SAVE_MSG_QUEUE, RTK_ERR_ALREADY_QUEUED)}};
  EXPECT_EQ(g_rtk_reports, reports);
  EXPECT_EQ(RtkNumberMsgInMailBox(3, RTK_COUNT_MEMORISED), 0u);
}

}  // namespace
