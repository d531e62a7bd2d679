// A full-screen invalidate on the host: from the user interface's invalidate request at
// the display handler, through the copy into its screen buffer, the render service, the
// display engine's descriptor list and the panel controller, to the panel's frame buffer;
// beside a plain copy of the same 153,600 bytes. One iteration is one invalidate of the
// current buffer (a pixel of it changed), run to its end in virtual time.
//
// Deterministic counter per invalidate: pixels on the bus (76,800). The engine takes
// 13.8 ms of virtual time for them; each iteration runs 16 ms of virtual time, so the
// frame interrupts of those 16 ms (3.5 frames, 1.7 kernel ticks) are in the host time too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_ratio.h"
#include "chip/vde_backend.h"
#include "display/hsc.h"
#include "lcd/lcd_backend.h"
#include "mmi_draw/lk_draw.h"
#include "test/handler_kit.h"

namespace {

constexpr u32 kBytes = 240 * 320 * 2;

void invalidate_whole_screen() {
  hk_Send(HK_MMI, HSC_PROCESS, HSC_INVALIDATE_REQ, sizeof(t_hsc_InvalidateReq), [](u8* m) {
    auto* r = reinterpret_cast<t_hsc_InvalidateReq*>(m);
    r->v_Width = 240;
    r->v_Height = 320;
    r->v_ScreenIndex = 0;
  });
}

void BM_FullScreenInvalidate(benchmark::State& state) {
  hk_Boot();
  u64 pixels = 0;
  u16 colour = 0;
  for (auto _ : state) {
    vScreenMem[0][colour % (240 * 320)] = colour;
    ++colour;
    const u64 pixels_before = vde_model_stats()->pixels;
    invalidate_whole_screen();
    if (hk_Run(16 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) {
      state.SkipWithError("the handset stopped");
      break;
    }
    pixels += vde_model_stats()->pixels - pixels_before;
  }
  if (std::memcmp(lcd_backend_frame(), vScreenMem[0], kBytes) != 0) state.SkipWithError("the panel does not show the buffer");
  state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullScreenInvalidate)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainCopyOfTheScreen(benchmark::State& state) { bench_PlainCopy(state, kBytes); }
BENCHMARK(BM_PlainCopyOfTheScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_FullScreenInvalidate", "BM_PlainCopyOfTheScreen"}});
}
