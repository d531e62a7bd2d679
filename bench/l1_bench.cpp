// Host time of one FINT0 treatment while layer 1 camps in idle mode (the hardware layer's
// start, layer 1's frame routine or the power manager's sleep count in its place, the
// end), as a share of the 4.615-ms frame. Layer 1 runs on its test kit against a test cell
// on the radio port: it reads its paging block in every second multiframe, measures the
// carrier before it, and sleeps in between. One iteration runs one frame of virtual time;
// the time reported is the host time inside the treatment alone.
#include <benchmark/benchmark.h>

#include "fint0_timing.h"
#include "l1_testkit.h"

namespace {

void BM_Fint0TreatmentIdleCamped(benchmark::State& state) {
  l1k::Boot({{10, 13, -70}});
  l1k::Request(PH_IS_BCCH_REQ, Ph_IsBcchReq_t{10});
  if (!l1k::RunUntilReceived(PH_BSIC_IND, 1, 200)) {
    state.SkipWithError("no synchronisation");
    return;
  }
  Ph_IdleReq_t idle{};
  idle.Arfcn = 10;
  idle.NoMulti51Pch = 1;
  idle.IdxBlocPch = 2;
  idle.CchCnfGrp = 1u << 5;
  l1k::Request(PH_IDLE_REQ, idle);
  l1k::RunFrames(102);
  fint0_timing::run(state);
  l1k::Close();
}
BENCHMARK(BM_Fint0TreatmentIdleCamped)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
