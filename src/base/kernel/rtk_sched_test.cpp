// The scheduler: immediate pre-emption, deferred switches in regions and interrupts,
// semaphores in FIFO order and their refusals, stack guards, and the coded misuse word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"

namespace {

using Log = std::vector<std::string>;
void note(const std::string& s) { rtk_test_Note(s); }

constexpr u8 kLow = 1;    // task numbers
constexpr u8 kHigh = 2;
constexpr u8 kOther = 3;
constexpr t_SemaphoreId kSem = 5;

// ---- a wake-up of a higher-priority task, from a task, in regions and from an interrupt ----------
enum WakeKind { WAKE_SEND, WAKE_EVENT, WAKE_SEMAPHORE, WAKE_RESUME };
enum WakeWhere { FROM_TASK, IN_REGION, IN_NESTED_REGIONS, FROM_INTERRUPT };

struct WakeCase {
  const char* name;
  WakeKind kind;
  WakeWhere where;
  Log want;
};

WakeCase g_case;
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

void wake() {
  switch (g_case.kind) {
    case WAKE_SEND: RtkSend(kHigh, RtkGetMemory(16)); break;
    case WAKE_EVENT: RtkSetEvent(kHigh, 3); break;
    case WAKE_SEMAPHORE: RtkSemProduce(kSem); break;
    case WAKE_RESUME: RtkResumeTask(kHigh); break;
  }
}

void high_waits() {
  t_RtkObject obj{};
  switch (g_case.kind) {
    case WAKE_SEND:
      RtkReceive(kHigh, &obj);
      RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
      break;
    case WAKE_EVENT: RtkWaitEvents(1u << 3); break;
    case WAKE_SEMAPHORE: RtkSemConsume(kSem); break;
    case WAKE_RESUME: RtkSuspendTask(kHigh); break;
  }
  note("H woke");
}

void irq_wake() {
  wake();
  note("irq after wake");
}

void low_wakes() {
  switch (g_case.where) {
    case FROM_TASK:
      wake();
      note("L after wake");
      break;
    case IN_REGION:
      RtkEnterRegion();
      wake();
      note("L after wake");
      RtkLeaveRegion();
      note("L after leave");
      break;
    case IN_NESTED_REGIONS:
      RtkEnterRegion();
      RtkEnterRegion();
      wake();
      note("L after wake");
      RtkLeaveRegion();
      note("L after inner leave");
      RtkLeaveRegion();
      note("L after leave");
      break;
    case FROM_INTERRUPT:
      rtk_test_RaiseSoftIrq(irq_wake);
      cpu_poll();  // the safe point where the interrupt is taken
      note("L after interrupt");
      break;
  }
}

void init_sem() { RtkInitSem(kSem, 0, 1); }

class Wake : public testing::TestWithParam<WakeCase> {};

TEST_P(Wake, HigherPriorityTaskRunsAtOnceOrWhenTheLockEnds) {
  g_case = GetParam();
  rtk_test_Boot({{kLow, 50, low_wakes}, {kHigh, 100, high_waits}}, init_sem);
  EXPECT_EQ(rtk_test_Run(), MACHINE_STOP_TIME);
  EXPECT_EQ(g_rtk_log, g_case.want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

const Log kAtOnce = {"H woke", "L after wake"};
const Log kAtLeave = {"L after wake", "H woke", "L after leave"};
const Log kAtOuterLeave = {"L after wake", "L after inner leave", "H woke", "L after leave"};
const Log kAtIrqReturn = {"irq after wake", "H woke", "L after interrupt"};

INSTANTIATE_TEST_SUITE_P(
    Kernel, Wake,
    testing::Values(WakeCase{"SendFromTask", WAKE_SEND, FROM_TASK, kAtOnce},
                    WakeCase{"SendInRegion", WAKE_SEND, IN_REGION, kAtLeave},
                    WakeCase{"SendInNestedRegions", WAKE_SEND, IN_NESTED_REGIONS, kAtOuterLeave},
                    WakeCase{"SendFromInterrupt", WAKE_SEND, FROM_INTERRUPT, kAtIrqReturn},
                    WakeCase{"EventFromTask", WAKE_EVENT, FROM_TASK, kAtOnce},
                    WakeCase{"EventInRegion", WAKE_EVENT, IN_REGION, kAtLeave},
                    WakeCase{"EventFromInterrupt", WAKE_EVENT, FROM_INTERRUPT, kAtIrqReturn},
                    WakeCase{"ProduceFromTask", WAKE_SEMAPHORE, FROM_TASK, kAtOnce},
                    WakeCase{"ProduceInRegion", WAKE_SEMAPHORE, IN_REGION, kAtLeave},
                    WakeCase{"ProduceInNestedRegions", WAKE_SEMAPHORE, IN_NESTED_REGIONS, kAtOuterLeave},
                    WakeCase{"ProduceFromInterrupt", WAKE_SEMAPHORE, FROM_INTERRUPT, kAtIrqReturn},
                    WakeCase{"ResumeFromTask", WAKE_RESUME, FROM_TASK, kAtOnce},
                    WakeCase{"ResumeInRegion", WAKE_RESUME, IN_REGION, kAtLeave},
                    WakeCase{"ResumeFromInterrupt", WAKE_RESUME, FROM_INTERRUPT, kAtIrqReturn}),
    [](const testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

// ---- semaphores: first come, first served ------------------------------------------------------
constexpr t_SemaphoreId kFifoSem = 7;
u32 g_test_before = 0;
u32 g_test_after = 0;

void waiter(const char* name) {
  RtkWaitEvents(1);
  note(std::string(name) + " waits");
  RtkSemConsume(kFifoSem);
  note(std::string(name) + " got");
}
void waiter_a() { waiter("A"); }  // priority 60
void waiter_b() { waiter("B"); }  // priority 70
void waiter_c() { waiter("C"); }  // priority 40

void producer() {
  // Start the waits in the order C, A, B: neither priority order nor task order.
  RtkSetEvent(5, 0);
  RtkSetEvent(3, 0);
  RtkSetEvent(4, 0);
  g_test_before = RtkSemTest(kFifoSem);
  for (int i = 0; i < 3; ++i) {
    RtkSemProduce(kFifoSem);
    note("P produced");
  }
  g_test_after = RtkSemTest(kFifoSem);
}

void init_fifo_sem() { RtkInitSem(kFifoSem, 0, 3); }

TEST(Semaphore, WaitersAreServedInTheOrderTheyStartedWaiting) {
  rtk_test_Boot({{1, 10, producer}, {3, 60, waiter_a}, {4, 70, waiter_b}, {5, 40, waiter_c}}, init_fifo_sem);
  rtk_test_Run();
  const Log want = {"C waits", "A waits", "B waits", "C got", "P produced",
                    "A got",   "P produced", "B got", "P produced"};
  EXPECT_EQ(g_rtk_log, want);
  EXPECT_EQ(g_test_before, RTK_SEM_TAKEN_NONE);  // tasks wait
  EXPECT_EQ(g_test_after, RTK_SEM_NO_WAITER);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- semaphore refusals: the result, the report, and an unchanged semaphore -------------------------
struct SemCase {
  const char* name;
  u32 (*call)();
  u32 want_result;
  u8 want_function;  // 0: no report
  u8 want_error;
};

constexpr t_SemaphoreId kBusySem = 12;  // a task waits on it

u32 exhaust_envelopes_then_consume() {
  t_RtkQueueEnv q{};
  while (RtkQueueEnv(&q, &q) == RTK_OK) {
  }
  g_rtk_reports.clear();  // the report that ended the loop
  const u32 r = RtkSemConsume(14);
  while (RtkDeQueueEnv(&q, 0) != nullptr) {
  }
  return r;
}

u32 consume_in_region() {
  RtkEnterRegion();
  const u32 r = RtkSemConsume(15);
  RtkLeaveRegion();
  return r;
}

const SemCase kSemCases[] = {
    {"init number out of range", [] { return RtkInitSem(487, 0, 1); }, RTK_ERR_SEM_NUMBER, 1, 66},
    {"consume number out of range", [] { return RtkSemConsume(487); }, RTK_ERR_SEM_NUMBER, 2, 66},
    {"produce number out of range", [] { return RtkSemProduce(487); }, RTK_ERR_SEM_NUMBER, 3, 66},
    {"test-consume number out of range", [] { return RtkSemTestConsume(487); }, RTK_ERR_SEM_NUMBER, 4, 66},
    {"produce at maximum", [] { RtkInitSem(10, 1, 1); return RtkSemProduce(10); }, RTK_ERR_SEM_AT_MAX, 3, 67},
    {"more than 255 waiters",
     [] {
       p_Rtk_Semaphores[11].v_CurrentValue = -256;
       return RtkSemConsume(11);
     },
     0, 2, 68},
    {"init while a task waits", [] { return RtkInitSem(kBusySem, 0, 1); }, RTK_ERR_SEM_INIT_WAITERS, 1, 69},
    {"maximum below initial", [] { return RtkInitSem(13, 2, 1); }, RTK_ERR_SEM_MAX_BELOW_INIT, 1, 70},
    {"no free envelope", exhaust_envelopes_then_consume, 0, 2, 71},
    {"wait inside a region", consume_in_region, 0, 2, 241},
    {"test-consume with nothing free", [] { return RtkSemTestConsume(16); }, RTK_SEM_TAKEN_NONE, 0, 0},
};

struct SemOutcome {
  u32 result;
  std::vector<RtkTestReport> reports;
};
std::vector<SemOutcome> g_sem_outcomes;
s16 g_values_after[3];

void busy_waiter() { RtkSemConsume(kBusySem); }

void sem_table_runner() {
  for (const SemCase& c : kSemCases) {
    g_rtk_reports.clear();
    const u32 r = c.call();
    g_sem_outcomes.push_back(SemOutcome{r, g_rtk_reports});
  }
  g_values_after[0] = p_Rtk_Semaphores[14].v_CurrentValue;
  g_values_after[1] = p_Rtk_Semaphores[15].v_CurrentValue;
  g_values_after[2] = p_Rtk_Semaphores[16].v_CurrentValue;
}

void init_refusal_sems() {
  RtkInitSem(kBusySem, 0, 1);
  for (t_SemaphoreId s = 14; s <= 16; ++s) RtkInitSem(s, 0, 1);
}

TEST(Semaphore, RefusalsReturnTheirNumberAndLeaveTheSemaphoreAsItWas) {
  g_sem_outcomes.clear();
  rtk_test_Boot({{kLow, 50, sem_table_runner}, {kHigh, 100, busy_waiter}}, init_refusal_sems);
  rtk_test_Run();
  ASSERT_EQ(g_sem_outcomes.size(), std::size(kSemCases));
  for (size_t i = 0; i < std::size(kSemCases); ++i) {
    const SemCase& c = kSemCases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(g_sem_outcomes[i].result, c.want_result);
    std::vector<RtkTestReport> want;
    if (c.want_function != 0) {
      want.push_back({1, rtk_test_Word(kLow, RTK_FILE_SEMAPHORES, c.want_function, c.want_error)});
    }
    EXPECT_EQ(g_sem_outcomes[i].reports, want);
  }
  // The refused waits registered no waiter and took no unit.
  EXPECT_EQ(g_values_after[0], 0);
  EXPECT_EQ(g_values_after[1], 0);
  EXPECT_EQ(g_values_after[2], 0);
}

// ---- stack guards ---------------------------------------------------------------------------------
void overruns_then_blocks() {
  a_Rtk_TaskDesc[kLow].s_Reg.p_TopOfStack[0] = 0;  // as a stack overrun would
  RtkWaitEvents(1);
}

TEST(ContextSwitch, OverwrittenGuardByteIsReportedAtTheNextSwitch) {
  rtk_test_Boot({{kLow, 50, overruns_then_blocks}});
  rtk_test_Run();
  const std::vector<RtkTestReport> want = {{1, rtk_test_Word(kLow, RTK_FILE_SWITCH, RTK_FN_ACTIVATE_TASK, 21)}};
  EXPECT_EQ(g_rtk_reports, want);
}

void nothing_in_irq() {}

void damages_interrupt_stack() {
  InterruptStack[0] = 0;
  rtk_test_RaiseSoftIrq(nothing_in_irq);
  cpu_poll();
  InterruptStack[0] = RTK_STACK_GUARD;
}

TEST(Interrupt, OverwrittenInterruptStackGuardIsReportedAtEntryAndExit) {
  rtk_test_Boot({{kLow, 50, damages_interrupt_stack}});
  rtk_test_Run();
  const u32 word = rtk_test_Word(255, RTK_FILE_SWITCH, RTK_FN_IRQ_FROM_TASK, 22);
  const std::vector<RtkTestReport> want = {{1, word}, {1, word}};
  EXPECT_EQ(g_rtk_reports, want);
}

// ---- the misuse word: source, file, function, error, fatal flag -------------------------------------
struct MisuseCase {
  const char* name;
  u32 (*call)();
  u32 want_result;
  u8 fatal;
  u8 file;
  u8 function;
  u8 error;
};

void t_rtk_dummy_entry() {}

const MisuseCase kMisuse[] = {
    {"event number 32", [] { return RtkSetEvent(kOther, 32); }, RTK_ERR_EVENT_NUMBER, 1, 20, 1, 34},
    {"event for task 88", [] { return RtkSetEvent(88, 0); }, RTK_ERR_MAILBOX_NUMBER, 1, 20, 1, 242},
    {"wait for events in a region",
     [] {
       RtkEnterRegion();
       const u32 r = RtkWaitEvents(1);
       RtkLeaveRegion();
       return r;
     },
     RTK_ERR_WAIT_IN_REGION, 1, 20, 2, 33},
    {"region left more often than entered", [] { return RtkLeaveRegion(); }, RTK_ERR_REGION_UNDERFLOW, 1, 30, 2, 50},
    {"region nesting above 255",
     [] {
       for (int i = 0; i < 255; ++i) RtkEnterRegion();
       const u32 r = RtkEnterRegion();
       for (int i = 0; i < 255; ++i) RtkLeaveRegion();
       return r;
     },
     RTK_ERR_REGION_OVERFLOW, 1, 30, 1, 49},
    {"task number of a name above the table", [] { return u32{Rtk06_3DetermineTaskNumber(206)}; }, 0, 1, 6, 3, 1},
    {"task number of an empty table entry", [] { return u32{Rtk06_3DetermineTaskNumber(100)}; }, 0, 1, 6, 3, 1},
    {"start the background task", [] { return RtkStartTask(0); }, 0, 1, 90, 2, 145},
    {"suspend task 88", [] { return RtkSuspendTask(88); }, 0, 1, 90, 3, 145},
    {"two tasks with one priority",
     [] {
       u8* lo = static_cast<u8*>(arena_alloc(ARENA_HOST, RTK_HOST_MIN_STACK, 64));
       const t_rtk_TaskInit ti{t_rtk_dummy_entry, lo + RTK_HOST_MIN_STACK, {255, 255}, RTK_HOST_MIN_STACK, 9, 50};
       return RtkInitTask(&ti);
     },
     RTK_OK, 1, 90, 1, 146},
    {"precision above duration (not fatal)", [] { return RtkStartTimer(0x00010001, kOther, 5, 0, 6); }, RTK_OK, 0,
     80, 1, 137},
    {"timer for mailbox 88", [] { return RtkStartTimer(0x00010002, 88, 5, 0, 0); }, 0, 1, 80, 1, 242},
    {"memory of size 0", [] { return static_cast<u32>(RtkGetMemory(0) != nullptr); }, 0, 1, 50, 40, 85},
    {"release of null", [] { return RtkReleaseMemory(nullptr); }, RTK_ERR_NULL_BLOCK, 1, 50, 41, 84},
    {"send to mailbox 88", [] { return RtkSend(88, nullptr); }, 0, 1, 70, 1, 242},
};

std::vector<SemOutcome> g_misuse_outcomes;

void misuse_runner() {
  for (const MisuseCase& c : kMisuse) {
    g_rtk_reports.clear();
    const u32 r = c.call();
    g_misuse_outcomes.push_back(SemOutcome{r, g_rtk_reports});
  }
}

TEST(MisuseReport, CarriesSourceFileFunctionErrorAndTheFatalFlag) {
  g_misuse_outcomes.clear();
  rtk_test_Boot({{kLow, 50, misuse_runner}});
  rtk_test_Run();
  ASSERT_EQ(g_misuse_outcomes.size(), std::size(kMisuse));
  for (size_t i = 0; i < std::size(kMisuse); ++i) {
    const MisuseCase& c = kMisuse[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(g_misuse_outcomes[i].result, c.want_result);
    const std::vector<RtkTestReport> want = {{c.fatal, rtk_test_Word(kLow, c.file, c.function, c.error)}};
    EXPECT_EQ(g_misuse_outcomes[i].reports, want);
  }
}

// In interrupt mode the source is 255 and the current identity is 255/254; while the
// kernel is configured it is 255/253; a task reports the identity it was created with.
t_ProcessIdentityFields g_id_config{};
t_ProcessIdentityFields g_id_irq{};
t_ProcessIdentityFields g_id_task{};

void misuse_in_irq() {
  RtkSetEvent(88, 0);
  Rtk05_12GetCurrentProcessIdentity(&g_id_irq);
}

void identity_task() {
  Rtk05_12GetCurrentProcessIdentity(&g_id_task);
  rtk_test_RaiseSoftIrq(misuse_in_irq);
  cpu_poll();
}

void identity_during_configuration() { Rtk05_12GetCurrentProcessIdentity(&g_id_config); }

TEST(MisuseReport, FromAnInterruptHandlerCarriesSource255) {
  rtk_test_Boot({{kLow, 50, identity_task}}, identity_during_configuration);
  rtk_test_Run();
  const std::vector<RtkTestReport> want = {{1, rtk_test_Word(255, 20, 1, 242)}};
  EXPECT_EQ(g_rtk_reports, want);
  EXPECT_EQ(g_id_irq.v_ProcessName, 255);
  EXPECT_EQ(g_id_irq.v_FsmInstance, 254);
  EXPECT_EQ(g_id_config.v_ProcessName, 255);
  EXPECT_EQ(g_id_config.v_FsmInstance, 253);
  EXPECT_EQ(g_id_task.v_ProcessName, 255);
  EXPECT_EQ(g_id_task.v_FsmInstance, 255);
}

// ---- events are kept until cleared; a wait returns only the bits of its mask ---------------------
u32 g_wait_result = 0;
u32 g_second_wait = 0;
u32 g_events_left = 0;

void event_waiter() {
  g_wait_result = RtkWaitEvents(0x0C);
  g_second_wait = RtkWaitEvents(0x05);  // bits 0 and 2 are still set: returns at once
  RtkClearEvents(0x0F);
  note("cleared");
  RtkWaitEvents(0x0F);
  note("woke again");
  g_events_left = a_Rtk_TaskDesc[kHigh].v_Set_Event;
}

void event_setter() {
  RtkSetEvent(kHigh, 0);  // not waited for: only recorded
  note("set 0");
  RtkSetEvent(kHigh, 20);
  RtkSetEvent(kHigh, 2);
  note("set 2");
  RtkSetEvent(kHigh, 3);
  note("set 3");
}

TEST(Events, WaitReturnsTheSetBitsOfItsMaskAndLeavesThemSet) {
  rtk_test_Boot({{kLow, 50, event_setter}, {kHigh, 100, event_waiter}});
  rtk_test_Run();
  EXPECT_EQ(g_wait_result, 0x04u);
  EXPECT_EQ(g_second_wait, 0x05u);
  const Log want = {"set 0", "cleared", "set 2", "woke again", "set 3"};
  EXPECT_EQ(g_rtk_log, want);
  EXPECT_EQ(g_events_left, (1u << 20) | (1u << 3));
  EXPECT_TRUE(g_rtk_reports.empty());
}

}  // namespace
