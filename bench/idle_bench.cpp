// The idle handset: the whole image boots on the board (nobody on the UARTs) and then runs
// with every task waiting, the frame interrupt and the kernel tick ticking. One iteration
// is one second of virtual time; the counter virtual_s_per_host_s says how many seconds of
// an idle handset the host runs per second of its own time (headless runs, test scenarios
// that wait for long timers).
//
// Deterministic counters per virtual second: frames (216.7) and kernel ticks (108.3).
#include <benchmark/benchmark.h>

#include <string>

#include "board/board.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "simcard/sim_card.h"
#include "startup/startup.h"

namespace {

// One virtual second per iteration of the booted handset, counted as virtual seconds per
// host second.
void run_virtual_seconds(benchmark::State& state) {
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

void BM_IdleHandsetVirtualSecond(benchmark::State& state) {
  board_init();
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  machine_run_until(2 * VTIME_NS_PER_S);  // the boot and ENV's first steps
  run_virtual_seconds(state);
}
BENCHMARK(BM_IdleHandsetVirtualSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same with a SIM whose PIN is disabled: the handset reaches its idle screen, whose
// clock is redrawn on every minute tick.
void BM_IdleScreenWithTheClockVirtualSecond(benchmark::State& state) {
  board_init();
  std::string card = sim_card_default_contents();
  const size_t chv1 = card.find("\nchv1 ");
  const size_t at = card.find("enabled=yes", chv1);
  if (chv1 != std::string::npos && at != std::string::npos) card.replace(at, 11, "enabled=no");
  std::string error;
  if (!sim_card_load_text(card, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  machine_run_until(10 * VTIME_NS_PER_S);  // the boot, the greeting and the first idle screen
  run_virtual_seconds(state);
}
BENCHMARK(BM_IdleScreenWithTheClockVirtualSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
