// Host time of one FINT0 treatment while layer 1 camps in idle mode (the hardware layer's
// start, layer 1's frame routine or the power manager's sleep count in its place, the
// end), as a share of the 4.615-ms frame. Layer 1 runs on its test kit against a test cell
// on the radio port: it reads its paging block in every second multiframe, measures the
// carrier before it, and sleeps in between. One iteration runs one frame of virtual time;
// the time reported is the host time inside the treatment alone. Beside it, in the same run,
// a call's frames: a TCH/F in speech mode hopping over eight carriers with the call's
// speech path on (the DSP model codes a tone from the microphone as GSM full rate, the cell
// hops with the channel and loops the frames back to the loudspeaker), with its SACCH and
// neighbour measurements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "chip/dsp_backend.h"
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

void BM_Fint0TreatmentHoppingTchF(benchmark::State& state) {
  l1k::Boot({{10, 13, -70}, {20, 21, -80}, {30, 7, -60}});
  if (!l1k::ToSdcch()) {
    state.SkipWithError("no dedicated channel");
    return;
  }
  l1k::LapdmOpen();
  Ph_DedicatedReq_t rq = l1k::DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2);
  rq.Freq.Maio = 3;
  rq.Freq.Hsn = 17;
  rq.Freq.NbFreq = 8;
  CellConfig cell = cell_config(l1k::CellAt(0));
  for (u16 i = 0; i < 8; ++i) {
    rq.Freq.Ma[i] = static_cast<u16>(10 + 10 * i);
    cell.hop_ma.push_back(rq.Freq.Ma[i]);
  }
  cell.hop_maio = rq.Freq.Maio;
  cell.hop_hsn = rq.Freq.Hsn;
  cell.speech_loop = true;
  cell_configure(l1k::CellAt(0), cell);
  // A minute of a 440 Hz tone into the microphone; the channel's start opens the speech path.
  std::vector<s16> tone(60 * 8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<s16>(6000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 8000.0));
  dsp_model_set_microphone(tone);
  l1k::Request(PH_DEDICATED_REQ, rq);
  if (!l1k::RunUntilReceived(PH_DEDICATED_CNF, 2, 10)) {
    state.SkipWithError("no traffic channel");
    return;
  }
  l1k::RunFrames(104);
  if (dsp_model_speech_counts().decoded == 0) {
    state.SkipWithError("no speech came back");
    return;
  }
  fint0_timing::run(state);
  l1k::Close();
}
BENCHMARK(BM_Fint0TreatmentHoppingTchF)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
