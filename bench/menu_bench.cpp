// One step of a one-line list on the host: the move of a DOWN key on a 12-item list, the
// redraw of the list into screen buffer 0, and the refresh it asks for through the display
// handler, the render service, the display engine and the panel controller, to the panel's
// frame buffer; beside a plain copy of the whole 153,600-byte screen buffer. One iteration
// is one key, run to its end in virtual time (16 ms, so the frame interrupts of that span
// are in the host time too).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_panel.h"
#include "bench_ratio.h"
#include "lcd/lcd_backend.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_draw/qt.h"
#include "mmi_menus/lk_menu.h"
#include "test/handler_kit.h"

namespace {

void build_list() {
  static const char* const names[] = {"Messages", "Contacts", "Call log", "Camera", "Gallery", "Music player",
                                      "Organiser", "Settings", "Browser", "Games", "Alarms", "Tools"};
  lkwdg20_InitMenu();
  lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, 12);
  for (u16 i = 0; i < 12; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_NORMAL1_MAIN_TEXT, names[i], 0);
  const Position_t area{0, 66, 240, 216};
  lk_PutMenuExtInfo(&gs_DspMenu, &area, 0, 1, 36);
  gs_DspMenu.v_SG = 60;
  lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NUMBER);
}

void BM_OneLineMoveToThePanel(benchmark::State& state) {
  bench_BootWithLatinFont([] {
    build_list();
    lk_DisplayMenu(&gs_DspMenu);
  });
  bench_DrawToPanel(
      state,
      [] {
        lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
        lk_DisplayMenu(&gs_DspMenu);
      },
      "the panel does not show the list");
}
BENCHMARK(BM_OneLineMoveToThePanel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainCopyOfTheScreen(benchmark::State& state) { bench_PlainCopy(state, kBenchScreenBytes); }
BENCHMARK(BM_PlainCopyOfTheScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_OneLineMoveToThePanel", "BM_PlainCopyOfTheScreen"}});
}
