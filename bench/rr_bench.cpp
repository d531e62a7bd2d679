// RR camping on the test network (RR's test kit: RR over layer 1, the hardware layer and
// the DSP model, three test cells in lockstep). Counters, deterministic from run to run:
// the virtual time from RR_ACT_REQ to RR_ACT_CNF (power scan, synchronisation, system
// information, camping), and, once camped, the virtual seconds run per host second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "rr/rr_sap.h"
#include "rr_testkit.h"

namespace {

// Each benchmark boots once on carriers of its own (see rr_testkit.h).
std::vector<CellConfig> three_cells(u16 first) {
  CellConfig a = rrk::MakeCell(first, -60);
  a.neighbours = {u16(first + 1), u16(first + 2)};
  CellConfig b = rrk::MakeCell(u16(first + 1), -70);
  b.neighbours = {first, u16(first + 2)};
  CellConfig c = rrk::MakeCell(u16(first + 2), -80);
  c.neighbours = {first, u16(first + 1)};
  return {a, b, c};
}

bool camp() {
  rrk::ActReq();
  return rrk::RunUntil([] { return kit_Count(rrk::kMm, RR_ACT_CNF) >= 1; }, 4000);
}

void BM_PowerOnToCamped(benchmark::State& state) {
  double virtual_ms = 0;
  for (auto _ : state) {
    rrk::Boot(three_cells(20));
    const u64 start = vtime_now_ns();
    if (!camp()) {
      state.SkipWithError("not camped");
      rrk::Close();
      return;
    }
    for (const rrk::Timed& t : rrk::g_trace) {
      if (t.op == RR_ACT_CNF) virtual_ms = static_cast<double>(t.ns - start) / VTIME_NS_PER_MS;
    }
    rrk::Close();
  }
  state.counters["virtual_ms_to_camped"] = virtual_ms;
}
BENCHMARK(BM_PowerOnToCamped)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VirtualSecondsPerHostSecondCamped(benchmark::State& state) {
  rrk::Boot(three_cells(60));
  if (!camp()) {
    state.SkipWithError("not camped");
    rrk::Close();
    return;
  }
  double ratio = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kit_Run(10 * VTIME_NS_PER_S);
    const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ratio = host > 0 ? 10.0 / host : 0;
  }
  state.counters["virtual_s_per_host_s"] = ratio;
  rrk::Close();
}
BENCHMARK(BM_VirtualSecondsPerHostSecondCamped)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
