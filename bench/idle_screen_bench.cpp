// One full idle composition on the host: the wallpaper into buffer 1, the network line, the
// soft keys, the clock band and the indicators into buffers 3 and 6, laid over each other
// onto screen 0 and refreshed to the panel; beside a plain copy of the whole 153,600-byte
// screen buffer in the same run. One iteration is one composition, run to its end in
// virtual time (16 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "apps_call/net.h"
#include "apps_general/tmdt.h"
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

constexpr u32 kBytes = 240 * 320 * 2;
std::vector<char> g_font;

void BM_IdleCompositionToThePanel(benchmark::State& state) {
  std::ifstream in(HANDSET_FONT_DIR "/latin.ttf", std::ios::binary);
  g_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  hk_Boot();
  hk_Run(50 * VTIME_NS_PER_MS);
  hk_InTask([] {
    RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);
    RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
    qt_InitFontEngine(0x8C000, 0x40000);
    qt_InstallMemoryFont(g_font.data(), int(g_font.size()));
    gp_Qfont1 = qt_SelectFont("DejaVu Sans");
    lk_InitIdleData();
    lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 1);
    std::snprintf(ga_PLMNString, sizeof ga_PLMNString, "%s", "No service");
    ga_TmdtClockLocalTimeFormat[0] = 5;
  });
  hk_Run(100 * VTIME_NS_PER_MS);
  for (auto _ : state) {
    hk_InTask([] { lk_IdleCompose(true); });
    if (hk_Run(16 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) {
      state.SkipWithError("the handset stopped");
      break;
    }
  }
  if (std::memcmp(lcd_backend_frame(), vScreenMem[0], kBytes) != 0) state.SkipWithError("the panel does not show the idle screen");
}
BENCHMARK(BM_IdleCompositionToThePanel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainCopyOfTheScreen(benchmark::State& state) { bench_PlainCopy(state, kBytes); }
BENCHMARK(BM_PlainCopyOfTheScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_IdleCompositionToThePanel", "BM_PlainCopyOfTheScreen"}});
}
