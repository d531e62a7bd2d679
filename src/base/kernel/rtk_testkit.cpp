// Test kit of the kernel's tests (see rtk_testkit.h).
#include "board/board.h"
#include "rtk_testkit.h"

#include <cstring>

#include "platform/bus.h"
#include "platform/cpu.h"
#include "rtk_test_access.h"

std::vector<RtkTestReport> g_rtk_reports;
std::vector<std::string> g_rtk_log;
u64 g_rtk_frames = 0;

void rtk_test_Note(const std::string& what) { g_rtk_log.push_back(what); }

namespace {

// The handset's pools: cluster pools 0-5 reserved, 6-26 general by size.
constexpr t_RtkInitPool kClusterPools[] = {
    {nullptr, 16, 30, 0},    {nullptr, 60, 30, 0},    {nullptr, 60, 80, 0},    {nullptr, 83, 800, 0},
    {nullptr, 420, 3, 0},    {nullptr, 512, 3, 0},    {nullptr, 12, 480, 1},   {nullptr, 20, 383, 1},
    {nullptr, 36, 535, 1},   {nullptr, 52, 1106, 1},  {nullptr, 96, 1584, 1},  {nullptr, 180, 200, 1},
    {nullptr, 288, 1056, 1}, {nullptr, 512, 38, 1},   {nullptr, 576, 3, 1},    {nullptr, 750, 2, 1},
    {nullptr, 780, 1, 1},    {nullptr, 800, 56, 1},   {nullptr, 1331, 6, 1},   {nullptr, 1568, 30, 1},
    {nullptr, 2028, 1, 1},   {nullptr, 2048, 4, 1},   {nullptr, 4000, 16, 1},  {nullptr, 9000, 30, 1},
    {nullptr, 12000, 10, 1}, {nullptr, 20000, 5, 1},  {nullptr, 63000, 2, 1},
};
constexpr u32 kNbPools = sizeof kClusterPools / sizeof kClusterPools[0];

struct DynRow {
  u32 bytes;
  u32 classes;
  u8 align32;
};
constexpr DynRow kDynPools[] = {
    {13250000, 24, 1}, {2000000, 21, 1}, {100000, 17, 0}, {160000, 18, 0}, {180000, 18, 0},
};
constexpr u32 kNbDynPools = sizeof kDynPools / sizeof kDynPools[0];

constexpr u32 kTaskStack = 256 * 1024;

std::vector<RtkTestTask> g_tasks;
void (*g_setup)() = nullptr;
void (*g_before_kernel)() = nullptr;

void record_report(u8 fatal, u32 word) { g_rtk_reports.push_back(RtkTestReport{fatal, word}); }

// ---- the test interrupt sources ---------------------------------------------------------------
constexpr u32 kSrcFrame = 1;
constexpr u32 kSrcSoft = 2;
u32 g_pending = 0;
void (*g_soft_handler)() = nullptr;
u64 g_frames_scheduled = 0;

void raise(u32 source) {
  g_pending |= source;
  cpu_set_line(CPU_LINE_IRQ, true);
}

void test_dispatcher() {
  const u32 pending = g_pending;
  g_pending = 0;
  cpu_set_line(CPU_LINE_IRQ, false);
  if ((pending & kSrcFrame) != 0) {
    ++g_rtk_frames;
    if (g_rtk_frames % 2 == 0) Rtk8_TimerHandler();
  }
  if ((pending & kSrcSoft) != 0) {
    void (*handler)() = g_soft_handler;
    g_soft_handler = nullptr;
    if (handler != nullptr) handler();
  }
}

void frame_event(void*) {
  ++g_frames_scheduled;
  raise(kSrcFrame);
  vtime_schedule_at(rtk_test_FrameTime(g_frames_scheduled + 1), frame_event, nullptr, "tdma-frame");
}

// ---- boot ---------------------------------------------------------------------------------------
template <class T>
T* arena_array(u32 n) {
  T* p = static_cast<T*>(arena_alloc(ARENA_HOST, n * static_cast<u32>(sizeof(T)), 16));
  std::memset(static_cast<void*>(p), 0, n * sizeof(T));
  return p;
}

u8* new_stack(u32 size) { return RtkNewStack(size); }

void background() {
  mc_rtk_enable_int();
  RtkLeaveRegion();
  for (;;) cpu_idle();
}

}  // namespace

void rtk_test_InitKernel(void (*report)(u8 fatal, u32 word)) {
  v_RtkInitFlag = 1;
  v_Rtk_DebugLevel = RTK_DEBUG_LEVEL;

  t_RtkInitPool* pools = arena_array<t_RtkInitPool>(kNbPools);
  for (u32 i = 0; i < kNbPools; ++i) {
    pools[i] = kClusterPools[i];
    pools[i].p_PtrOfPool = static_cast<u8*>(arena_alloc(
        ARENA_HOST, RtkClusterPoolBytes(kClusterPools[i].v_ClusterLength, kClusterPools[i].v_NbOfCluster), 4));
  }
  t_RtkInitDynPool* dyn = arena_array<t_RtkInitDynPool>(kNbDynPools);
  for (u32 i = 0; i < kNbDynPools; ++i) {
    dyn[i].p_HashMember = arena_array<t_HashMemCB>(kDynPools[i].classes);
    dyn[i].v_NumMembers = kDynPools[i].classes;
    dyn[i].p_PtrOfPool = static_cast<u8*>(arena_alloc(ARENA_HOST, kDynPools[i].bytes, 4));
    dyn[i].v_InitialSize = kDynPools[i].bytes;
    dyn[i].v_Pool32BytesAlign = kDynPools[i].align32;
  }
  t_rtk_KernelInit init{};
  init.PtrMemoryPoolDescriptor = pools;
  init.PtrDynMemoryPoolDescriptor = dyn;
  init.rtkExceptionHandlerAdress = report;
  init.rtkNbOfEnvelop = RTK_NB_ENVELOPES;
  init.rtkNbOfPool = kNbPools;
  init.rtkNbOfDynPool = kNbDynPools;
  init.rtkNbOfSemaphor = RTK_NB_SEMAPHORES;
  init.rtkNbOfTask = RTK_NB_TASKS;
  init.rtkNbOfTimer = RTK_NB_TIMERS;
  const u32 r = RtkInitKernel(&init, arena_array<t_RtkSemaphore>(RTK_NB_SEMAPHORES),
                              arena_array<t_RtkEnvelop>(RTK_NB_ENVELOPES), arena_array<t_RtkTimer>(RTK_NB_TIMERS),
                              arena_array<t_RtkPoolDesc>(kNbPools), arena_array<t_RtkDynPoolDesc>(kNbDynPools));
  if (r != RTK_OK) machine_fatal("test kit: RtkInitKernel returned %u", r);
}

namespace {

void reset_entry() {
  if (g_before_kernel != nullptr) g_before_kernel();
  rtk_test_InitKernel(record_report);
  for (auto& e : s_ProcessImplementationTable) e = t_ProcessTaskSpecification{};

  u8* t0 = new_stack(RTK_HOST_MIN_STACK);
  const t_rtk_TaskInit task0{nullptr, t0 + RTK_HOST_MIN_STACK, {RTK_PROCESS_NONE, RTK_INSTANCE_CONFIGURING},
                             RTK_HOST_MIN_STACK, 0, 0};
  RtkInitTask(&task0);
  for (const RtkTestTask& t : g_tasks) {
    u8* lo = new_stack(kTaskStack);
    const t_rtk_TaskInit ti{t.entry, lo + kTaskStack, {RTK_PROCESS_NONE, RTK_INSTANCE_NONE}, kTaskStack, t.number,
                            t.priority};
    RtkInitTask(&ti);
  }
  if (g_before_kernel == nullptr) Rtk07_SetInterruptHandler_IRQ(test_dispatcher);
  if (g_setup != nullptr) g_setup();
  RtkEnterRegion();
  for (const RtkTestTask& t : g_tasks) RtkStartTask(t.number);
  v_RtkInitFlag = 0;
  Rtk07_ActivateTask0(t0 + RTK_HOST_MIN_STACK, background);
}

}  // namespace

void rtk_test_Boot(const std::vector<RtkTestTask>& tasks, void (*setup)(), void (*before_kernel)()) {
  board_init();
  arena_clear(ARENA_HOST);
  g_tasks = tasks;
  g_setup = setup;
  g_before_kernel = before_kernel;
  g_rtk_reports.clear();
  g_rtk_log.clear();
  g_pending = 0;
  g_soft_handler = nullptr;
  g_rtk_frames = 0;
  g_frames_scheduled = 0;
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
}

MachineStop rtk_test_Run(u64 span_ns) { return machine_run_for(span_ns); }

void rtk_test_RaiseSoftIrq(void (*handler)()) {
  g_soft_handler = handler;
  raise(kSrcSoft);
}

u64 rtk_test_FrameTime(u64 frame) { return frame * 60000000ull / 13ull; }

void rtk_test_StartFrames() {
  vtime_schedule_at(rtk_test_FrameTime(g_frames_scheduled + 1), frame_event, nullptr, "tdma-frame");
}
