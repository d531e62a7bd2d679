// A console reporter that also remembers each benchmark's time per iteration, so that a
// benchmark program can print ratios between two of them in the same run:
//
//   int main(int argc, char** argv) {
//     return bench_main(argc, argv, {{"BM_ThreadHandoff", "BM_FiberSwitch"}});
//   }
//
// prints, after the usual table, "BM_ThreadHandoff / BM_FiberSwitch = 1234.5".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
        ns_per_iteration_[run.benchmark_name()] =
            run.GetAdjustedRealTime() * time_unit_to_ns(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // ns per iteration of the benchmark whose name starts with `prefix`; < 0 if none ran.
  double ns(const std::string& prefix) const {
    for (const auto& [name, ns] : ns_per_iteration_) {
      if (name.rfind(prefix, 0) == 0) return ns;
    }
    return -1;
  }

 private:
  static double time_unit_to_ns(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
  std::map<std::string, double> ns_per_iteration_;
};

// Runs the registered benchmarks and prints slow/fast for each pair that ran.
inline int bench_main(int argc, char** argv,
                      const std::vector<std::pair<std::string, std::string>>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [slow, fast] : ratios) {
    const double s = reporter.ns(slow), f = reporter.ns(fast);
    if (s > 0 && f > 0) {
      std::printf("%s (%.1f ns) / %s (%.1f ns) = %.1f\n", slow.c_str(), s, fast.c_str(), f, s / f);
    }
  }
  benchmark::Shutdown();
  return 0;
}

// The yardstick of the drawing benchmarks: a plain copy of `bytes` bytes (a whole screen
// buffer), one per iteration, that the compiler cannot drop.
inline void bench_PlainCopy(benchmark::State& state, size_t bytes) {
  std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    ++from[to[7] % bytes];
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
