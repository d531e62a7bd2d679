// Messages through an idle look on the host: each message goes through the look's whole
// dispatch (routing stage, context parser, the idle interpreter, the root state machine of
// state 1, where no row names it, and the closing steps with the watchdog kick); beside the
// same number of messages to a double that only logs them, the kernel's bare round trip.
// One iteration sends 100 messages from interrupt context and runs the machine until they
// are taken.
//
// Deterministic counter: messages per iteration (100).
#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "lk_testkit.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kSender = 49;
constexpr t_ProcessName kSink = 88;
constexpr t_OperationType kNoRow = 0x7773;  // an indication no table of state 1 names
constexpr u32 kBatch = 100;
void boot() { lk_kit_Boot({}, {kSender, kSink}, false); }

void run_batch(benchmark::State& state, t_ProcessName to) {
  for (u32 i = 0; i < kBatch; ++i) kit_Send(kSender, to, kNoRow, sizeof(t_MsgHeader) + 4);
  if (kit_Run(VTIME_NS_PER_MS) != MACHINE_STOP_TIME) state.SkipWithError("the handset stopped");
}

void BM_IdleLookDispatch(benchmark::State& state) {
  boot();
  for (auto _ : state) run_batch(state, LK_PROCESS);
  if (gs_look.s_me.v_State != MCC_ZERO_S) state.SkipWithError("a script started");
  state.counters["messages"] = kBatch;
  state.SetItemsProcessed(static_cast<s64>(state.iterations()) * kBatch);
}
BENCHMARK(BM_IdleLookDispatch)->Unit(benchmark::kMicrosecond);

void BM_KernelRoundTrip(benchmark::State& state) {
  boot();
  for (auto _ : state) {
    run_batch(state, kSink);
    kit_ClearLog();
  }
  state.counters["messages"] = kBatch;
  state.SetItemsProcessed(static_cast<s64>(state.iterations()) * kBatch);
}
BENCHMARK(BM_KernelRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_IdleLookDispatch", "BM_KernelRoundTrip"}});
}
