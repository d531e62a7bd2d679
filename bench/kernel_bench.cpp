// A message ping-pong between two kernel tasks through their mailboxes (allocate, send,
// receive, release, both ways), beside the same ping-pong between two host threads
// through a mutex and condition variable; one iteration is one round trip, in ns.
//
// Deterministic counters: messages per round trip (2) and misuse reports (0). The kernel
// runs on the virtual processor with the handset's cluster pools.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "bench_ratio.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

// ---- a small kernel configuration: the handset's cluster pools, no dynamic pools ----------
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
constexpr u8 kPing = 1;
constexpr u8 kPong = 2;
constexpr u32 kMessageSize = sizeof(t_MsgHeader) + 8;

benchmark::State* g_state = nullptr;
u32 g_reports = 0;

void count_report(u8, u32) { ++g_reports; }

template <class T>
T* arena_array(u32 n) {
  return static_cast<T*>(arena_alloc(ARENA_HOST, n * static_cast<u32>(sizeof(T)), 16));
}

void pong() {
  for (;;) {
    t_RtkObject obj{};
    RtkReceive(kPong, &obj);
    RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
    RtkSend(kPing, RtkGetMemory(kMessageSize));
  }
}

void ping() {
  for (auto _ : *g_state) {
    RtkSend(kPong, RtkGetMemory(kMessageSize));  // pong pre-empts here and answers
    t_RtkObject obj{};
    RtkReceive(kPing, &obj);
    RtkReleaseMemory(obj.u_ReceivedObj.p_MessageAddress);
  }
  RtkWaitEvents(1);  // done: the machine idles and hands back to the host
}

void background() {
  mc_rtk_enable_int();
  RtkLeaveRegion();
  for (;;) cpu_idle();
}

void reset_entry() {
  v_RtkInitFlag = 1;
  v_Rtk_DebugLevel = RTK_DEBUG_LEVEL;
  t_RtkInitPool* pools = arena_array<t_RtkInitPool>(kNbPools);
  for (u32 i = 0; i < kNbPools; ++i) {
    pools[i] = kClusterPools[i];
    const u32 bytes = pools[i].v_NbOfCluster * (((pools[i].v_ClusterLength + 3) & ~3u) + 12);
    pools[i].p_PtrOfPool = static_cast<u8*>(arena_alloc(ARENA_HOST, bytes, 4));
  }
  t_rtk_KernelInit init{};
  init.PtrMemoryPoolDescriptor = pools;
  init.rtkExceptionHandlerAdress = count_report;
  init.rtkNbOfEnvelop = RTK_NB_ENVELOPES;
  init.rtkNbOfPool = kNbPools;
  init.rtkNbOfSemaphor = RTK_NB_SEMAPHORES;
  init.rtkNbOfTask = RTK_NB_TASKS;
  init.rtkNbOfTimer = RTK_NB_TIMERS;
  RtkInitKernel(&init, arena_array<t_RtkSemaphore>(RTK_NB_SEMAPHORES), arena_array<t_RtkEnvelop>(RTK_NB_ENVELOPES),
                arena_array<t_RtkTimer>(RTK_NB_TIMERS), arena_array<t_RtkPoolDesc>(kNbPools), nullptr);
  u8* stacks[3];
  for (u8*& s : stacks) {
    s = static_cast<u8*>(arena_alloc(ARENA_HOST, RTK_HOST_MIN_STACK, 64));
    s[0] = RTK_STACK_GUARD;
  }
  const t_rtk_TaskInit tasks[] = {
      {nullptr, stacks[0] + RTK_HOST_MIN_STACK, {255, 253}, RTK_HOST_MIN_STACK, 0, 0},
      {ping, stacks[1] + RTK_HOST_MIN_STACK, {255, 255}, RTK_HOST_MIN_STACK, kPing, 50},
      {pong, stacks[2] + RTK_HOST_MIN_STACK, {255, 255}, RTK_HOST_MIN_STACK, kPong, 60},
  };
  for (const t_rtk_TaskInit& t : tasks) RtkInitTask(&t);
  RtkEnterRegion();
  RtkStartTask(kPing);
  RtkStartTask(kPong);
  v_RtkInitFlag = 0;
  Rtk07_ActivateTask0(stacks[0] + RTK_HOST_MIN_STACK, background);
}

void BM_KernelMessageRoundTrip(benchmark::State& state) {
  arena_init();
  arena_clear(ARENA_HOST);
  g_state = &state;
  g_reports = 0;
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  machine_run_for(VTIME_NS_PER_S);  // the whole measurement runs inside the machine
  state.counters["messages"] = 2;
  state.counters["misuse_reports"] = g_reports;
}
BENCHMARK(BM_KernelMessageRoundTrip);

// ---- the same ping-pong between two host threads ------------------------------------------
struct HostMsg {
  u8 bytes[kMessageSize];
};

void BM_ThreadMessageRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  std::deque<HostMsg*> to_pong;
  std::deque<HostMsg*> to_ping;
  bool stop = false;
  std::thread peer([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || !to_pong.empty(); });
      if (stop) return;
      delete to_pong.front();
      to_pong.pop_front();
      to_ping.push_back(new HostMsg{});
      cv.notify_all();
    }
  });
  {
    std::unique_lock<std::mutex> lock(m);
    for (auto _ : state) {
      to_pong.push_back(new HostMsg{});
      cv.notify_all();
      cv.wait(lock, [&] { return !to_ping.empty(); });
      delete to_ping.front();
      to_ping.pop_front();
    }
    stop = true;
    cv.notify_all();
  }
  peer.join();
  state.counters["messages"] = 2;
}
BENCHMARK(BM_ThreadMessageRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_ThreadMessageRoundTrip", "BM_KernelMessageRoundTrip"}});
}
