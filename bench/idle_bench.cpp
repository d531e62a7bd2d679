// The idle handset: the whole image boots on the board (nobody on the UARTs) and then runs
// with every task waiting, the frame interrupt and the kernel tick ticking. One iteration
// is one second of virtual time; the counter virtual_s_per_host_s says how many seconds of
// an idle handset the host runs per second of its own time (headless runs, test scenarios
// that wait for long timers).
//
// Deterministic counters per virtual second: frames (216.7) and kernel ticks (108.3).
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "startup/startup.h"

namespace {

void BM_IdleHandsetVirtualSecond(benchmark::State& state) {
  board_init();
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  machine_run_until(2 * VTIME_NS_PER_S);  // the boot and ENV's first steps
  for (auto _ : state) {
    const MachineStop why = machine_run_until(vtime_now_ns() + VTIME_NS_PER_S);
    if (why != MACHINE_STOP_TIME) {
      state.SkipWithError("the handset stopped");
      break;
    }
  }
  state.counters["virtual_s_per_host_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleHandsetVirtualSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
