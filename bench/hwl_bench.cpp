// Host time of one FINT0 treatment of the hardware layer (its start, the frame function,
// its end), on the layer's test kit after the DSP's boot, as a share of the 4.615-ms frame.
// One iteration runs one frame of virtual time; the time reported is the host time spent
// inside the treatment alone (the start-up's frame hook wrapped with a clock).
//
// Idle: layer 1's frame routine with nothing programmed. (A full multislot plan needs the
// burst controls and the RF sequencer's scheduling, which are not part of the image yet.)
#include <benchmark/benchmark.h>

#include <chrono>

#include "hwl_testkit.h"
#include "hwlayer/hwlgpm.h"
#include "startup/din_int.h"

namespace {

constexpr double kFrameNs = 60e6 / 13;
double g_spent_ns = 0;
u32 g_calls = 0;

void timed_treatment() {
  const auto t0 = std::chrono::steady_clock::now();
  hwlgpm2_0Fint0Treatment();
  g_spent_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  ++g_calls;
}

void BM_Fint0TreatmentIdle(benchmark::State& state) {
  hwlk_Boot();
  if (kit_Run(12 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) {
    state.SkipWithError("the start failed");
    return;
  }
  p_din_AddressFrameInt = timed_treatment;
  double total = 0;
  u32 calls = 0;
  for (auto _ : state) {
    g_spent_ns = 0;
    g_calls = 0;
    if (kit_Run(static_cast<u64>(kFrameNs)) != MACHINE_STOP_TIME) {
      state.SkipWithError("the handset stopped");
      break;
    }
    state.SetIterationTime(g_spent_ns / 1e9);
    total += g_spent_ns;
    calls += g_calls;
  }
  if (calls > 0) state.counters["share_of_frame_%"] = 100.0 * (total / calls) / kFrameNs;
}
BENCHMARK(BM_Fint0TreatmentIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.05);

}  // namespace

BENCHMARK_MAIN();
