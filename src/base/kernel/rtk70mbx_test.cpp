// Messages, mailboxes and queues: sends to processes and tasks, priority messages, the
// receive calls, emptying a mailbox, and the block and envelope queues against a plain
// reference model.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"

namespace {

using Log = std::vector<std::string>;
void note(const std::string& s) { rtk_test_Note(s); }

// ---- a send to a lower-priority task does not switch -------------------------------------------
void high_sender() {
  RtkWaitEvents(1);
  RtkSend(2, RtkGetMemory(16));
  note("H sent");
}

void low_receiver() {
  t_RtkObject obj{};
  RtkReceive(2, &obj);
  note("L got");
  RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
}

void lowest_kicker() {
  RtkSetEvent(3, 0);  // L already waits on its mailbox
  note("T after");
}

TEST(Mailbox, SendToALowerPriorityTaskDoesNotSwitch) {
  rtk_test_Boot({{1, 10, lowest_kicker}, {2, 50, low_receiver}, {3, 100, high_sender}});
  rtk_test_Run();
  const Log want = {"H sent", "L got", "T after"};
  EXPECT_EQ(g_rtk_log, want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- priority messages overtake, last sent first; an empty mailbox answers 113 ------------------
std::vector<u32> g_seen;

void* message(t_OperationType op) {
  t_MsgHeader* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  m->v_OperationType = op;
  return m;
}

void priority_order() {
  for (u16 op = 1; op <= 10; ++op) RtkSend(1, message(op));
  RtkSendWithPrio(1, message(100));
  RtkSendWithPrio(1, message(200));
  g_seen.push_back(RtkNumberMsgInMailBox(1, RTK_COUNT_NORMAL));
  t_RtkObject obj{};
  while (RtkTestReceive(1, &obj) == RTK_OK) {
    g_seen.push_back(obj.u_ReceivedObj.p_MessageAddress->v_OperationType);
    RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
  }
  obj.v_TypeOfObj = 77;
  g_seen.push_back(RtkTestReceive(1, &obj));
  g_seen.push_back(obj.v_TypeOfObj);  // untouched
  g_seen.push_back(Rtk70_11MaxMsgInMailbox(1));
}

TEST(Mailbox, PriorityMessagesAreReceivedFirstInReverseOrderOfSending) {
  g_seen.clear();
  rtk_test_Boot({{1, 50, priority_order}});
  rtk_test_Run();
  const std::vector<u32> want = {12, 200, 100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, RTK_MAILBOX_EMPTY, 77, 12};
  EXPECT_EQ(g_seen, want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- sends to a process go to the mailbox of its hosting task ------------------------------------
constexpr t_ProcessName kProcess = 20;
const t_TaskDescriptor kHostDesc = {nullptr, 2, 2, 1};
std::vector<t_MsgHeader> g_received;
std::vector<u32> g_send_results;
u32 g_traced = 0;

void trace_point2(t_MsgHeader*) { ++g_traced; }

void register_process() {
  s_ProcessImplementationTable[kProcess] = {&kHostDesc, 0};
  p_RtkProcessTracePoint2 = trace_point2;
}

void process_host() {
  for (int i = 0; i < 2; ++i) {
    t_RtkObject obj{};
    RtkReceive(2, &obj);
    g_received.push_back(*obj.u_ReceivedObj.p_MessageAddress);
    RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
  }
}

void process_sender() {
  g_send_results.push_back(Rtk05_2SendMsgToProcess(0x0015, 0x0300 | kProcess, 0x1234, RtkGetMemory(12)));
  t_MsgHeader* filled = static_cast<t_MsgHeader*>(RtkGetMemory(20));
  filled->s_Transmitter = 0x0016;
  filled->s_Receiver = kProcess;
  filled->v_OperationType = 0x5678;
  g_send_results.push_back(Rtk05_10SendFilledMsgToProcess(filled));
  t_MsgHeader* lost = static_cast<t_MsgHeader*>(RtkGetMemory(12));
  g_send_results.push_back(Rtk05_2SendMsgToProcess(0x0015, 100, 0x0001, lost));  // no process 100
  g_send_results.push_back(lost->s_Transmitter);
  g_send_results.push_back(RtkReleaseMemory(lost));  // still the sender's
}

TEST(Mailbox, SendToProcessFillsTheHeaderAndQueuesOnTheHostingTask) {
  g_received.clear();
  g_send_results.clear();
  g_traced = 0;
  rtk_test_Boot({{1, 50, process_sender}, {2, 100, process_host}}, register_process);
  rtk_test_Run();
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].v_Length, 12);
  EXPECT_EQ(g_received[0].s_Transmitter, 0x0015);
  EXPECT_EQ(g_received[0].s_Receiver, 0x0300 | kProcess);
  EXPECT_EQ(g_received[0].v_OperationType, 0x1234);
  EXPECT_EQ(g_received[1].s_Transmitter, 0x0016);
  EXPECT_EQ(g_received[1].v_OperationType, 0x5678);
  const std::vector<u32> want = {RTK_OK, RTK_OK, RTK_ERR_NOT_PROCESS, 0x0015, RTK_OK};
  EXPECT_EQ(g_send_results, want);
  const std::vector<RtkTestReport> reports = {{1, rtk_test_Word(1, RTK_FILE_PROCESS, RTK_FN_SEND_MSG, 1)}};
  EXPECT_EQ(g_rtk_reports, reports);
  EXPECT_EQ(g_traced, 2u);
}

// ---- emptying a mailbox returns its messages and expired timers ----------------------------------
std::vector<u32> g_counts;

void fill_and_empty() {
  const u32 free_before = rtk_test_FreeClusters(6);
  for (int i = 0; i < 3; ++i) RtkSend(3, RtkGetMemory(8));
  RtkStartTimer(0x00420001, 3, 1, 0, 0);
  RtkEnterRegion();
  Rtk8_TimerHandler();
  Rtk8_TimerHandler();
  RtkLeaveRegion();
  g_counts.push_back(RtkNumberMsgInMailBox(3, RTK_COUNT_NORMAL | RTK_COUNT_MEMORISED));
  g_counts.push_back(RtkInitMailBox(3));
  g_counts.push_back(RtkNumberMsgInMailBox(3, RTK_COUNT_NORMAL));
  g_counts.push_back(free_before - rtk_test_FreeClusters(6));
  g_counts.push_back(rtk_test_FreeTimers());
  g_counts.push_back(a_Rtk_TaskDesc[3].v_Set_Event & RTK_EVENT_MAILBOX);
}

TEST(Mailbox, InitMailBoxReleasesMessagesAndFreesExpiredTimers) {
  g_counts.clear();
  rtk_test_Boot({{1, 50, fill_and_empty}});
  rtk_test_Run();
  const std::vector<u32> want = {4, RTK_OK, 0, 0, RTK_NB_TIMERS, 0};
  EXPECT_EQ(g_counts, want);
  EXPECT_TRUE(g_rtk_reports.empty());
}

// ---- block and envelope queues against a deque ----------------------------------------------------
std::string g_queue_failure;

template <class Snapshot>
void compare(const std::deque<void*>& model, Snapshot snapshot, int step, const char* what) {
  const std::vector<void*> got = snapshot();
  if (got != std::vector<void*>(model.begin(), model.end()) && g_queue_failure.empty()) {
    g_queue_failure = std::string(what) + " differs from the model at step " + std::to_string(step);
  }
}

void block_queue_traffic() {
  std::mt19937 rng(42);
  std::vector<void*> blocks;
  for (int i = 0; i < 12; ++i) blocks.push_back(RtkGetMemory(12));
  t_RtkQueue q{};
  RtkInitQueue(&q);
  std::deque<void*> model;
  auto in_model = [&](void* b) { return std::find(model.begin(), model.end(), b) != model.end(); };
  auto snapshot = [&] {
    std::vector<void*> v;
    t_RtkCluster* cur = nullptr;
    for (void* b = RtkTopQueue(&q, &cur); b != nullptr; b = RtkNextQueue(&cur)) v.push_back(b);
    t_RtkCluster* end = nullptr;
    void* last = RtkEndQueue(&q, &end);
    if (last != (v.empty() ? nullptr : v.back())) v.push_back(nullptr);  // tail pointer wrong
    return v;
  };
  for (int step = 0; step < 2000; ++step) {
    void* b = blocks[rng() % blocks.size()];
    switch (rng() % 5) {
      case 0:
        if (!in_model(b) && RtkQueue(&q, b) == RTK_OK) model.push_back(b);
        break;
      case 1:
        if (!in_model(b) && RtkQueueFirst(&q, b) == RTK_OK) model.push_front(b);
        break;
      case 2:
        if (!model.empty() && !in_model(b)) {
          const size_t at = rng() % model.size();
          if (RtkInsertQueue(&q, model[at], b) == RTK_OK) model.insert(model.begin() + static_cast<long>(at) + 1, b);
        }
        break;
      case 3:
        if (RtkDeleteQueue(&q, b) == RTK_OK) model.erase(std::find(model.begin(), model.end(), b));
        break;
      case 4: {
        void* head = RtkDeQueue(&q, 0);
        if (head != (model.empty() ? nullptr : model.front())) g_queue_failure = "dequeue differs";
        if (!model.empty()) model.pop_front();
        break;
      }
    }
    compare(model, snapshot, step, "block queue");
  }
  while (RtkDeQueue(&q, 0) != nullptr) {
  }
  for (void* b : blocks) RtkReleaseMemory(b);
}

int g_objects[12];

void envelope_queue_traffic() {
  std::mt19937 rng(43);
  t_RtkQueueEnv q{};
  RtkInitQueueEnv(&q);
  std::deque<void*> model;
  auto in_model = [&](void* p) { return std::find(model.begin(), model.end(), p) != model.end(); };
  auto snapshot = [&] {
    std::vector<void*> v;
    t_RtkEnvelop* cur = nullptr;
    for (void* p = RtkTopQueueEnv(&q, &cur); p != nullptr; p = RtkNextQueueEnv(&cur)) v.push_back(p);
    return v;
  };
  for (int step = 0; step < 2000; ++step) {
    void* p = &g_objects[rng() % 12];
    switch (rng() % 5) {
      case 0:
        if (!in_model(p) && RtkQueueEnv(&q, p) == RTK_OK) model.push_back(p);
        break;
      case 1:
        if (!in_model(p) && RtkQueueEnvFirst(&q, p) == RTK_OK) model.push_front(p);
        break;
      case 2:
        if (!model.empty() && !in_model(p)) {
          const size_t at = rng() % model.size();
          if (RtkInsertQueueEnv(&q, model[at], p) == RTK_OK) {
            model.insert(model.begin() + static_cast<long>(at) + 1, p);
          }
        }
        break;
      case 3:
        if (RtkDeleteQueueEnv(&q, p) == RTK_OK) model.erase(std::find(model.begin(), model.end(), p));
        break;
      case 4: {
        void* head = RtkDeQueueEnv(&q, 0);
        if (head != (model.empty() ? nullptr : model.front())) g_queue_failure = "envelope dequeue differs";
        if (!model.empty()) model.pop_front();
        break;
      }
    }
    compare(model, snapshot, step, "envelope queue");
  }
  while (RtkDeQueueEnv(&q, 0) != nullptr) {
  }
  // Every envelope is back on the free list.
  u32 free_envelopes = 0;
  for (const t_RtkEnvelop* e = p_Rtk_PtrFirstFreeEnv; e != nullptr; e = e->p_PtrNext) ++free_envelopes;
  if (free_envelopes != RTK_NB_ENVELOPES && g_queue_failure.empty()) g_queue_failure = "envelopes lost";
}

TEST(Queues, BlockQueueBehavesAsTheModel) {
  g_queue_failure.clear();
  rtk_test_Boot({{1, 50, block_queue_traffic}});
  rtk_test_Run();
  EXPECT_EQ(g_queue_failure, "");
  EXPECT_TRUE(g_rtk_reports.empty());
}

TEST(Queues, EnvelopeQueueBehavesAsTheModel) {
  g_queue_failure.clear();
  rtk_test_Boot({{1, 50, envelope_queue_traffic}});
  rtk_test_Run();
  EXPECT_EQ(g_queue_failure, "");
  EXPECT_TRUE(g_rtk_reports.empty());
}

}  // namespace
