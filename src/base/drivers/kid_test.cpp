// The driver table and the request-routing core, driven through a test double: a small
// halfword FIFO device (model and driver) on a real interrupt source, so that chains run
// against virtual hardware and completions arrive from its interrupt routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/intc.h"
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

// ---- the test double: a halfword output FIFO at a free address, on source 19 ----------------
// 0x00 DATA (write: one halfword out, the device is busy for 1 us), 0x04 CTRL (bit 0 write
// interrupt enable), 0x08 STATUS (bit 0 ready, bit 2 error). Interrupt while enabled and
// (ready or error).
constexpr u32 kFifoBase = 0x5F000000;
constexpr u32 kFifoSource = IRQ_SRC_PIO;
constexpr u64 kItemNs = 1000;

struct FifoModel {
  std::vector<u16> sink;
  u32 ctrl = 0;
  bool ready = true;
  bool error = false;
  VtimeEventId event = 0;
};
FifoModel g_fifo;

void fifo_update() { intc_model_set_source(kFifoSource, (g_fifo.ctrl & 1u) != 0 && (g_fifo.ready || g_fifo.error)); }
void fifo_ready(void*) {
  g_fifo.event = 0;
  g_fifo.ready = true;
  fifo_update();
}
u32 fifo_read(void*, u32 offset, u32) {
  if (offset == 0x04) return g_fifo.ctrl;
  if (offset == 0x08) return (g_fifo.ready ? 1u : 0u) | (g_fifo.error ? 4u : 0u);
  return 0;
}
void fifo_write(void*, u32 offset, u32 value, u32) {
  if (offset == 0x00) {
    g_fifo.sink.push_back(static_cast<u16>(value));
    g_fifo.ready = false;
    g_fifo.event = vtime_schedule_in(kItemNs, fifo_ready, nullptr, "test fifo");
  } else if (offset == 0x04) {
    g_fifo.ctrl = value;
  } else if (offset == 0x08) {
    if ((value & 4u) != 0) g_fifo.error = false;
  }
  fifo_update();
}
constexpr BusDeviceOps kFifoOps = {fifo_read, fifo_write};

// ---- its driver -------------------------------------------------------------------------------
t_kidIOServTblElm g_elm;  // the write element
std::vector<u32> g_progress;
std::vector<std::string> g_log;

void fifo_progress(t_kidIOServTblElm*, u32 code) {
  g_progress.push_back(code);
  const u32 ctrl = hw_read32(kFifoBase + 0x04);
  hw_write32(kFifoBase + 0x04, code == KID_PROGRESS_STOP ? ctrl & ~1u : ctrl | 1u);
}

void fifo_ist(t_kidDevAddrTblElm* source) {
  if ((hw_read32(kFifoBase + 0x08) & 4u) != 0) {
    hw_write32(kFifoBase + 0x08, 4u);
    INTC1_23ExecOnError(source, &g_elm, 20);
    return;
  }
  t_kidIORB* b = g_elm.ptIORBRoot;
  if (b == nullptr || b->slCount == 0) {
    hw_write32(kFifoBase + 0x04, 0);
    INTC1_19UnexpectedRequest(source, &g_elm);
    return;
  }
  u16 v = static_cast<u16>(b->pucDataWork[0] | (b->pucDataWork[1] << 8));
  hw_write32(kFifoBase, v);
  b->pucDataWork += 2;
  if (--b->slCount == 0) {
    hw_write32(kFifoBase + 0x04, 0);
    RTB1_03WhenDoneProcessing(b, &g_elm);
  }
}

t_kidError fifo_write_entry(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  if ((reinterpret_cast<uintptr_t>(first->pucDataStart) & 1u) != 0) {
    first->tErrorStatus = KID_ERR_BUFFER_ALIGNMENT;
    return KID_ERR_BUFFER_ALIGNMENT;
  }
  return RTB1_05AcceptIORB(first, &g_elm) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidIoctlResult fifo_ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  switch (code) {
    case 1: RTB1_18AbortService(&g_elm); return KID_OK;
    case 2: return RTB1_14SuspendIOService(&g_elm);
    case 3: return RTB1_15ResumeIOService(&g_elm);
    case 4: g_elm.pfnOnError = reinterpret_cast<t_KID1ERR>(arg); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}

t_kidError fifo_init(t_kidDevType, t_kidDevInst, const void*) {
  RTB1_12ClearIOServTbl(&g_elm, kFifoBase);
  g_elm.pfnProgress = fifo_progress;
  INTC1_17RegisterIST(kFifoSource, fifo_ist);
  INTC1_01SetPriorityLevel(kFifoSource, 0, 4);
  INTC1_04EnableIID(kFifoSource);
  return KID_OK;
}

constexpr u32 kFifoType = PIO;  // the row the test double takes in the table

// Sets up the table, the controller and the device, unmasks interrupts.
void boot_fifo() {
  static bool mapped = false;
  if (!mapped) {
    bus_map(kFifoBase, 0x1000, &kFifoOps, nullptr, "test fifo");
    mapped = true;
  }
  g_fifo = FifoModel{};
  g_progress.clear();
  g_log.clear();
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(kFifoType, fifo_init, nullptr, nullptr, fifo_write_entry, fifo_ioctl);
  ASSERT_EQ(kid3_00Init(INTC, 0, nullptr), KID_OK);
  ASSERT_EQ(kid3_00Init(kFifoType, 0, nullptr), KID_OK);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  cpu_set_status(CPU_MODE_SYS);  // IRQ and FIQ open
}

// Each block carries two halfwords: its id and id + 0x100.
struct Blocks {
  t_kidIORB* b;
  u16* data;
};

Blocks make_chain(u32 n, u16 first_id, bool ring = false) {
  Blocks c{arena_new<t_kidIORB>(n), arena_new<u16>(2 * n)};
  for (u32 i = 0; i < n; ++i) {
    c.data[2 * i] = static_cast<u16>(first_id + i);
    c.data[2 * i + 1] = static_cast<u16>(first_id + i + 0x100);
    t_kidIORB& b = c.b[i];
    b.pucDataStart = reinterpret_cast<u8*>(&c.data[2 * i]);
    b.slLen = 2;
    b.ucDmaCfgIdx = KID_NONE;
    b.ucDmaChannelID = KID_NONE;
    b.ulUsrPrivate = first_id + i;
    b.ptIORBChain = i + 1 < n ? &c.b[i + 1] : (ring ? &c.b[0] : nullptr);
  }
  return c;
}

// Completion callback: records the block, where it ran and its status.
u32 g_answer_at = 0;  // completion count at which to answer g_answer (0 = never)
t_kidError g_answer = KID_OK;
u32 g_done = 0;
t_kidError record_done(t_kidIORB* b) {
  ++g_done;
  g_log.push_back("done " + std::to_string(b->ulUsrPrivate) + " st " + std::to_string(b->tErrorStatus) + " " +
                  cpu_mode_name(cpu_mode()) + (cpu_on_interrupt_stack() ? " irq-stack" : " task-stack"));
  return g_done == g_answer_at ? g_answer : KID_OK;
}

void with_callbacks(Blocks c, u32 n) {
  for (u32 i = 0; i < n; ++i) c.b[i].pfnWhenDone = record_done;
}

// Busy-waits for `ns`, passing a safe point every quarter item so that the device's
// interrupts are taken as they come.
void run_for(u64 ns) {
  const u64 end = vtime_now_ns() + ns;
  while (vtime_now_ns() < end) cpu_delay_ns(kItemNs / 4);
}

// Lets the device run until nothing is left to do.
void settle() { run_for(100 * kItemNs); }

std::vector<u16> ids(std::initializer_list<u16> list) {
  std::vector<u16> v;
  for (u16 id : list) {
    v.push_back(id);
    v.push_back(static_cast<u16>(id + 0x100));
  }
  return v;
}

void reset_answers() {
  g_answer_at = 0;
  g_answer = KID_OK;
  g_done = 0;
}

// ---- the driver table ---------------------------------------------------------------------------

TEST(DriverTable, BoundsAndStubsAnswer60) {
  std::vector<t_kidIoctlResult> got;
  run_on_core([&] {
    kid3apiInit();
    got.push_back(kid3apiSetup(KID_NR_DEVTYPES, INTC2_00Init, nullptr, nullptr, nullptr, INTC2_04Ioctl));
    got.push_back(kid3_04Ioctl(KID_NR_DEVTYPES, 0, 10, 0));
    got.push_back(kid3_00Init(KID_NR_DEVTYPES, 0, nullptr));
    got.push_back(kid3apiSetup(VDE, nullptr, nullptr, nullptr, nullptr, INTC2_04Ioctl));  // row 36
    got.push_back(kid3_04Ioctl(VDE, 0, 0, 0));      // the installed control entry: unknown code
    got.push_back(kid3_02Read(VDE, 0, nullptr));    // null read entry: the stub
    got.push_back(kid3_03Write(VDE, 0, nullptr));
    got.push_back(kid3_01Reset(VDE, 0, LEVEL_UNMODIFIED, CANCEL_NONE));
    got.push_back(kid3_04Ioctl(CSL, 0, 1, 0));      // row never installed
  });
  const std::vector<t_kidIoctlResult> want = {60, 60, 60, 0, 64, 60, 60, 60, 60};
  EXPECT_EQ(got, want);
}

// ---- chains on the test device --------------------------------------------------------------------

TEST(RequestRouting, ChainCompletesInInterruptContextInOrder) {
  reset_answers();
  t_kidError accepted = 99;
  u16 status_while_running = 0;
  run_on_core([&] {
    boot_fifo();
    Blocks c = make_chain(3, 1);
    with_callbacks(c, 3);
    accepted = kid3_03Write(kFifoType, 0, c.b);
    status_while_running = c.b[0].tErrorStatus;
    settle();
  });
  EXPECT_EQ(accepted, KID_OK);
  EXPECT_EQ(status_while_running, KID_ST_ACTIVE);
  EXPECT_EQ(g_fifo.sink, ids({1, 2, 3}));
  const std::vector<std::string> want = {"done 1 st 0 irq irq-stack", "done 2 st 0 irq irq-stack",
                                         "done 3 st 0 irq irq-stack"};
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(g_progress, (std::vector<u32>{KID_PROGRESS_START, KID_PROGRESS_NEXT, KID_PROGRESS_NEXT, KID_PROGRESS_STOP}));
  EXPECT_EQ(g_elm.ptIORBRoot, nullptr);
}

TEST(RequestRouting, SecondChainWaitsBehindTheFirst) {
  reset_answers();
  std::vector<u32> queued_status;
  t_kidError second = 99;
  std::vector<u32> progress_when_b_started;
  run_on_core([&] {
    boot_fifo();
    Blocks a = make_chain(2, 1);
    Blocks b = make_chain(2, 10);
    with_callbacks(a, 2);
    with_callbacks(b, 2);
    kid3_03Write(kFifoType, 0, a.b);
    second = kid3_03Write(kFifoType, 0, b.b);
    queued_status = {b.b[0].tErrorStatus, b.b[1].tErrorStatus};
    settle();
  });
  EXPECT_EQ(second, KID_OK);
  EXPECT_EQ(queued_status, (std::vector<u32>{KID_ST_READY, KID_ST_READY}));
  EXPECT_EQ(g_fifo.sink, ids({1, 2, 10, 11}));
  // The second chain starts as the next block when the first chain's last block ends.
  EXPECT_EQ(g_progress, (std::vector<u32>{1, 2, 2, 2, 3}));
}

TEST(RequestRouting, MisalignedBufferIsRefusedWith82) {
  t_kidError got = 0;
  u16 status = 0;
  run_on_core([&] {
    boot_fifo();
    Blocks c = make_chain(1, 1);
    c.b[0].pucDataStart += 1;
    got = kid3_03Write(kFifoType, 0, c.b);
    status = c.b[0].tErrorStatus;
  });
  EXPECT_EQ(got, KID_ERR_BUFFER_ALIGNMENT);
  EXPECT_EQ(status, KID_ERR_BUFFER_ALIGNMENT);
  EXPECT_EQ(g_elm.ptIORBRoot, nullptr);
  EXPECT_TRUE(g_progress.empty());
}

// Callback answers, table of cases: a ring stopped by 90, a skip by 59, a repeat.
struct AnswerCase {
  const char* name;
  u32 blocks;
  bool ring;
  u8 mode;
  u32 answer_at;
  t_kidError answer;
  std::vector<u16> want_sink;
};

TEST(RequestRouting, CallbackAnswersSteerTheChain) {
  const std::vector<AnswerCase> cases = {
      {"ring runs until 90", 2, true, 0, 5, KID_ST_ABORTED, ids({1, 2, 1, 2, 1})},
      {"59 skips the next block", 3, false, 0, 1, KID_WD_SKIP_NEXT, ids({1, 3})},
      {"repeat runs again until 90", 1, false, KID_MODE_REPEAT, 3, KID_ST_ABORTED, ids({1, 1, 1})},
  };
  for (const AnswerCase& k : cases) {
    reset_answers();
    g_answer_at = k.answer_at;
    g_answer = k.answer;
    run_on_core([&] {
      boot_fifo();
      Blocks c = make_chain(k.blocks, 1, k.ring);
      with_callbacks(c, k.blocks);
      for (u32 i = 0; i < k.blocks; ++i) c.b[i].ucMode = k.mode;
      kid3_03Write(kFifoType, 0, c.b);
      settle();
    });
    EXPECT_EQ(g_fifo.sink, k.want_sink) << k.name;
    EXPECT_EQ(g_elm.ptIORBRoot, nullptr) << k.name;
    ASSERT_FALSE(g_progress.empty()) << k.name;
    EXPECT_EQ(g_progress.back(), KID_PROGRESS_STOP) << k.name;
  }
}

TEST(RequestRouting, SuspendHoldsTheNextBlockUntilResume) {
  reset_answers();
  u16 held_status = 0;
  u32 sink_while_held = 0;
  run_on_core([&] {
    boot_fifo();
    Blocks c = make_chain(2, 1);
    with_callbacks(c, 2);
    kid3_03Write(kFifoType, 0, c.b);
    EXPECT_EQ(kid3_04Ioctl(kFifoType, 0, 2, 0), KID_OK);  // suspend while block 1 runs
    run_for(50 * kItemNs);
    held_status = c.b[1].tErrorStatus;
    sink_while_held = static_cast<u32>(g_fifo.sink.size());
    EXPECT_EQ(kid3_04Ioctl(kFifoType, 0, 3, 0), KID_OK);  // resume
    settle();
  });
  EXPECT_EQ(held_status, KID_ST_HELD);
  EXPECT_EQ(sink_while_held, 2u);
  EXPECT_EQ(g_fifo.sink, ids({1, 2}));
  EXPECT_EQ(g_done, 2u);
}

// Regression: resuming while the block still runs must not start it a second time.
TEST(RequestRouting, ResumeWhileRunningDoesNotRestartTheBlock) {
  reset_answers();
  run_on_core([&] {
    boot_fifo();
    Blocks c = make_chain(2, 1);
    with_callbacks(c, 2);
    kid3_03Write(kFifoType, 0, c.b);
    kid3_04Ioctl(kFifoType, 0, 2, 0);
    kid3_04Ioctl(kFifoType, 0, 3, 0);  // block 1 has not finished
    settle();
  });
  EXPECT_EQ(g_fifo.sink, ids({1, 2}));
  EXPECT_EQ(g_progress, (std::vector<u32>{1, 2, 3}));
}

TEST(RequestRouting, AbortServiceMarksEveryBlockWithoutCallbacks) {
  reset_answers();
  std::vector<u32> status;
  run_on_core([&] {
    boot_fifo();
    Blocks a = make_chain(2, 1);
    Blocks b = make_chain(1, 10);
    Blocks c = make_chain(2, 20);
    with_callbacks(a, 2);
    with_callbacks(b, 1);
    with_callbacks(c, 2);
    kid3_03Write(kFifoType, 0, a.b);
    kid3_03Write(kFifoType, 0, b.b);
    kid3_03Write(kFifoType, 0, c.b);
    kid3_04Ioctl(kFifoType, 0, 1, 0);  // abort
    status = {a.b[0].tErrorStatus, a.b[1].tErrorStatus, b.b[0].tErrorStatus, c.b[0].tErrorStatus, c.b[1].tErrorStatus};
  });
  EXPECT_EQ(status, (std::vector<u32>(5, KID_ST_ABORTED)));
  EXPECT_EQ(g_done, 0u);
  EXPECT_EQ(g_progress.back(), KID_PROGRESS_STOP);
  EXPECT_EQ(g_elm.ptIORBRoot, nullptr);
}

t_kidError g_error_seen = 0;
t_kidError abort_on_error(t_kidDevType, t_kidDevInst, t_kidError code) {
  g_error_seen = code;
  return KID_ST_ABORTED;
}

void raise_device_error(void*) {
  g_fifo.error = true;
  fifo_update();
}

// Regression: an error that aborts the active chain must not strand the chain queued
// behind it.
TEST(RequestRouting, ErrorAbortsTheActiveChainAndTheQueuedOneRuns) {
  reset_answers();
  g_error_seen = 0;
  std::vector<u32> status;
  run_on_core([&] {
    boot_fifo();
    kid3_04Ioctl(kFifoType, 0, 4, reinterpret_cast<t_kidArg>(abort_on_error));
    Blocks a = make_chain(2, 1);
    Blocks b = make_chain(1, 10);
    with_callbacks(a, 2);
    with_callbacks(b, 1);
    kid3_03Write(kFifoType, 0, a.b);
    kid3_03Write(kFifoType, 0, b.b);
    vtime_schedule_in(kItemNs / 2, raise_device_error, nullptr, "error");
    settle();
    status = {a.b[0].tErrorStatus, a.b[1].tErrorStatus, b.b[0].tErrorStatus};
  });
  EXPECT_EQ(g_error_seen, 20u);
  EXPECT_EQ(status, (std::vector<u32>{KID_ST_ABORTED, KID_ST_ABORTED, KID_OK}));
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "done 10 st 0 irq irq-stack");
}

TEST(RequestRouting, InterruptWithoutRequestReports50) {
  g_error_seen = 0;
  run_on_core([&] {
    boot_fifo();
    kid3_04Ioctl(kFifoType, 0, 4, reinterpret_cast<t_kidArg>(abort_on_error));
    hw_write32(kFifoBase + 0x04, 1);  // interrupt enabled with nothing queued
    run_for(kItemNs);
  });
  EXPECT_EQ(g_error_seen, KID_ERR_UNEXPECTED_REQUEST);
}

TEST(RequestRouting, HoldBitWithoutServiceIsRefusedAndHeldOtherwise) {
  u32 refused = 0;
  u32 held = 0;
  u16 held_status = 0;
  run_on_core([&] {
    boot_fifo();
    t_kidIOServTblElm bare{};
    Blocks c = make_chain(1, 1);
    c.b[0].ucState = KID_STATE_HOLD;
    refused = RTB1_05AcceptIORB(c.b, &bare);
    held = RTB1_05AcceptIORB(c.b, &g_elm);
    held_status = c.b[0].tErrorStatus;
  });
  EXPECT_EQ(refused, KID_ALL_ONES);
  EXPECT_EQ(held, 0u);
  EXPECT_EQ(held_status, KID_ST_HELD);
  EXPECT_TRUE(g_fifo.sink.empty());
}

}  // namespace
