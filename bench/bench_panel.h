// The drawing benchmarks' common steps over the handler kit: a booted handset with the
// user interface's Latin vector font installed, and a loop that draws into screen buffer 0
// and lets the display handler take it to the panel model.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "lcd/lcd_backend.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_draw/qt.h"
#include "test/handler_kit.h"

#ifndef HANDSET_FONT_DIR
#error "a drawing benchmark names the directory of the cut fonts in HANDSET_FONT_DIR"
#endif

constexpr u32 kBenchScreenBytes = 240 * 320 * 2;

// Boots, starts the font engine with the Latin font from memory ("DejaVu Sans" selected), runs
// `then` in the user interface's task and lets 100 ms of virtual time pass.
inline void bench_BootWithLatinFont(const std::function<void()>& then) {
  static std::vector<char> font;
  std::ifstream in(HANDSET_FONT_DIR "/latin.ttf", std::ios::binary);
  font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  hk_Boot();
  hk_Run(50 * VTIME_NS_PER_MS);
  hk_InTask([&then] {
    RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);
    RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
    qt_InitFontEngine(0x8C000, 0x40000);
    qt_InstallMemoryFont(font.data(), int(font.size()));
    gp_Qfont1 = qt_SelectFont("DejaVu Sans");
    then();
  });
  hk_Run(100 * VTIME_NS_PER_MS);
}

// One iteration: `draw` in the user interface's task, then one 16-ms frame of virtual time in
// which the display handler copies the buffer to the panel. At the end the panel must show
// screen buffer 0, else the benchmark reports `not_shown`.
inline void bench_DrawToPanel(benchmark::State& state, const std::function<void()>& draw, const char* not_shown) {
  for (auto _ : state) {
    hk_InTask(draw);
    if (hk_Run(16 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) {
      state.SkipWithError("the handset stopped");
      break;
    }
  }
  if (std::memcmp(lcd_backend_frame(), vScreenMem[0], kBenchScreenBytes) != 0) state.SkipWithError(not_shown);
}
