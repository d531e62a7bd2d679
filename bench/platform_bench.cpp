// Costs of the virtual processor's two hot paths, beside the host-thread hand-off they
// replace: a context (fiber) switch round trip and an interrupt delivery, in ns.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench_ratio.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

constexpr u32 kStack = 64 * 1024;

void idle_reset_entry() {
  for (;;) cpu_idle();
}

void power_on_quietly() {
  arena_init();
  MachineConfig cfg{};
  machine_power_on(&cfg, idle_reset_entry);  // prepares the core; the host keeps running
}

// ---- fiber round trip: host -> peer -> host --------------------------------------------
CpuContext* g_host = nullptr;
CpuContext g_peer;

void peer_loop(void*) {
  for (;;) cpu_context_switch(&g_peer, g_host);
}

void BM_FiberSwitchRoundTrip(benchmark::State& state) {
  power_on_quietly();
  g_host = cpu_current_context();
  cpu_context_init(&g_peer, arena_alloc(ARENA_HOST, kStack, 16), kStack, peer_loop, nullptr, CPU_MODE_SYS,
                   "peer");
  for (auto _ : state) cpu_context_switch(g_host, &g_peer);
}
BENCHMARK(BM_FiberSwitchRoundTrip);

// ---- interrupt delivery: raise, take at a safe point, vector acknowledges ----------------
benchmark::State* g_state = nullptr;
CpuContext g_task;

void ack_vector() { cpu_set_line(CPU_LINE_IRQ, false); }

void interrupting_task(void*) {
  cpu_set_vector(CPU_VEC_IRQ, ack_vector);
  for (auto _ : *g_state) {
    cpu_set_line(CPU_LINE_IRQ, true);
    cpu_poll();
  }
  cpu_context_switch(&g_task, g_host);
}

void BM_InterruptDelivery(benchmark::State& state) {
  power_on_quietly();
  g_host = cpu_current_context();
  g_state = &state;
  cpu_context_init(&g_task, arena_alloc(ARENA_HOST, kStack, 16), kStack, interrupting_task, nullptr,
                   CPU_MODE_SYS, "task");
  cpu_context_switch(g_host, &g_task);
}
BENCHMARK(BM_InterruptDelivery);

// ---- the same hand-off between two host threads ---------------------------------------
void BM_ThreadHandoffRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;  // 0: main's turn, 1: peer's turn, 2: stop
  std::thread peer([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return turn != 0; });
      if (turn == 2) return;
      turn = 0;
      cv.notify_all();
    }
  });
  {
    std::unique_lock<std::mutex> lock(m);
    for (auto _ : state) {
      turn = 1;
      cv.notify_all();
      cv.wait(lock, [&] { return turn == 0; });
    }
    turn = 2;
    cv.notify_all();
  }
  peer.join();
}
BENCHMARK(BM_ThreadHandoffRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv,
                    {{"BM_ThreadHandoffRoundTrip", "BM_FiberSwitchRoundTrip"},
                     {"BM_ThreadHandoffRoundTrip", "BM_InterruptDelivery"}});
}
