// One full idle composition on the host: the wallpaper into buffer 1, the network line, the
// soft keys, the clock band and the indicators into buffers 3 and 6, laid over each other
// onto screen 0 and refreshed to the panel; beside a plain copy of the whole 153,600-byte
// screen buffer in the same run. One iteration is one composition, run to its end in
// virtual time (16 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "apps_call/net.h"
#include "apps_general/tmdt.h"
#include "bench_panel.h"
#include "bench_ratio.h"
#include "lcd/lcd_backend.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_draw/qt.h"
#include "test/handler_kit.h"

namespace {

void BM_IdleCompositionToThePanel(benchmark::State& state) {
  bench_BootWithLatinFont([] {
    lk_InitIdleData();
    lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 1);
    std::snprintf(ga_PLMNString, sizeof ga_PLMNString, "%s", "No service");
    ga_TmdtClockLocalTimeFormat[0] = 5;
  });
  bench_DrawToPanel(state, [] { lk_IdleCompose(true); }, "the panel does not show the idle screen");
}
BENCHMARK(BM_IdleCompositionToThePanel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainCopyOfTheScreen(benchmark::State& state) { bench_PlainCopy(state, kBenchScreenBytes); }
BENCHMARK(BM_PlainCopyOfTheScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_IdleCompositionToThePanel", "BM_PlainCopyOfTheScreen"}});
}
