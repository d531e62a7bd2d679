// Host time of one FINT0 treatment of the hardware layer (its start, the frame function,
// its end), on the layer's test kit after the DSP's boot, as a share of the 4.615-ms frame.
// One iteration runs one frame of virtual time; the time reported is the host time spent
// inside the treatment alone (the start-up's frame hook wrapped with a clock).
//
// Idle: layer 1's frame routine with nothing programmed. Multislot: every frame schedules a
// four-slot GPRS reception and a four-slot transmission alternating GMSK and 8PSK (event
// lists, register words of every slot) and programs the next frame's four transmitted
// slots (companion power registers, five ramps).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "fint0_timing.h"
#include "hwl_testkit.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"

namespace {

// The burst controls' share of a full multislot frame, as layer 1 would call them.
void multislot_frame() {
  static const u8 kAll[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  static const u8 kGmsk[4] = {0xFF, 0, 0xFF, 0};
  static const u8 k8psk[4] = {0, 0xFF, 0, 0xFF};
  static const u8 kPcl[4] = {5, 6, 7, 8};
  t_hwlsyn_CtrlRfRx rx{0, 40, -70, 1, 0};
  const t_hwlrf_FmwParam rx_param{kAll, nullptr, nullptr, nullptr, nullptr, 0, 3, 0};
  s16 gain = 0;
  hwlrf2_0PutResource(HWLRF_RX_MULTI_GPRS, &rx, nullptr, &rx_param, &gain);
  t_hwlsyn_CtrlRfTx tx{0, 40, 1};
  const t_hwlrf_FmwParam tx_param{nullptr, kGmsk, nullptr, k8psk, kPcl, 3, 0, 0};
  hwlrf2_0PutResource(HWLRF_TX_MULTI, nullptr, &tx, &tx_param, nullptr);
  const u8 types[4] = {1, 2, 1, 2};
  std::copy_n(types, 4, a_hwlsyn_TxAlloc);
  std::copy_n(kPcl, 4, s_hwlsyn_RampData.a_Pcl);
  s_hwlsyn_RampData.v_Arfcn = 40;
  s_hwlsyn_RampData.v_FreqBand = 1;
  s_hwlsyn_RampData.v_TimingAdvance = 3;
  v_hwlsyn_MultiTxProgrammed = 1;
  v_hwlsyn_RampAction = 0;
}

void run_frames(benchmark::State& state, t_Fint0Function frame) {
  hwlk_Boot();
  if (kit_Run(12 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) {
    state.SkipWithError("the start failed");
    return;
  }
  if (frame != nullptr) p_hwlgpm_CurrentFint0Function = frame;
  fint0_timing::run(state);
}
void BM_Fint0TreatmentIdle(benchmark::State& state) { run_frames(state, nullptr); }
void BM_Fint0TreatmentMultislot(benchmark::State& state) { run_frames(state, multislot_frame); }
BENCHMARK(BM_Fint0TreatmentIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.05);
BENCHMARK(BM_Fint0TreatmentMultislot)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.05);

}  // namespace

BENCHMARK_MAIN();
