// One step of a one-line list on the host: the move of a DOWN key on a 12-item list, the
// redraw of the list into screen buffer 0, and the refresh it asks for through the display
// handler, the render service, the display engine and the panel controller, to the panel's
// frame buffer; beside a plain copy of the whole 153,600-byte screen buffer. One iteration
// is one key, run to its end in virtual time (16 ms, so the frame interrupts of that span
// are in the host time too).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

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

constexpr u32 kBytes = 240 * 320 * 2;
std::vector<char> g_font;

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
    build_list();
    lk_DisplayMenu(&gs_DspMenu);
  });
  hk_Run(100 * VTIME_NS_PER_MS);
  for (auto _ : state) {
    hk_InTask([] {
      lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
      lk_DisplayMenu(&gs_DspMenu);
    });
    if (hk_Run(16 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) {
      state.SkipWithError("the handset stopped");
      break;
    }
  }
  if (std::memcmp(lcd_backend_frame(), vScreenMem[0], kBytes) != 0) state.SkipWithError("the panel does not show the list");
}
BENCHMARK(BM_OneLineMoveToThePanel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainCopyOfTheScreen(benchmark::State& state) { bench_PlainCopy(state, kBytes); }
BENCHMARK(BM_PlainCopyOfTheScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_OneLineMoveToThePanel", "BM_PlainCopyOfTheScreen"}});
}
