// Host time of the FINT0 treatment (the start-up's frame hook wrapped with a clock), frame
// by frame of virtual time, as the benchmarks of the frame's work report it: one iteration
// runs one frame; the time reported is the host time inside the treatment alone, and the
// counter "share_of_frame_%" its mean as a share of the 4.615-ms frame.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "hwlayer/hwlgpm.h"
#include "process_kit.h"
#include "startup/din_int.h"

namespace fint0_timing {

constexpr double kFrameNs = 60e6 / 13;
inline double g_spent_ns = 0;
inline u32 g_calls = 0;

inline void timed_treatment() {
  const auto t0 = std::chrono::steady_clock::now();
  hwlgpm2_0Fint0Treatment();
  g_spent_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  ++g_calls;
}

// Runs the benchmark's iterations on a booted kit.
inline void run(benchmark::State& state) {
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

}  // namespace fint0_timing
