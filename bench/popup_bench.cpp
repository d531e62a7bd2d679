// The first display of an option popup on the host: seven numbered rows made and drawn over
// the screen below, which is fogged first, with the frame drawn and captured for the later
// displays; beside pixman fogging the same rectangle of the same screen buffer (60 % black)
// and copying the frame's rectangle out of it. The ratio handset / pixman is printed.
//
// One iteration is one make and first display, run in the user interface's task (the popup
// takes its blocks from the kernel's pools); the screen is not refreshed to the panel.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "bench_panel.h"
#include "bench_ratio.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_menus/lk_menu.h"
#include "test/handler_kit.h"

namespace {

const Position_t kWhole{0, 0, 240, 282};

void build_popup() {
  static const char* const options[] = {"Open", "Edit", "Send", "Delete", "Copy", "Move", "Rename"};
  lkwdg20_InitMenu();
  lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_POPUP_1, 7);
  for (u16 i = 0; i < 7; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_POPUP_MAIN_TEXT, options[i], 0);
  lk_PutMenuExtInfo(&gs_DspMenu, &kWhole, 0, KDX_SCROLLBAR_ICON_UD, 32);
  gs_DspMenu.v_SG = 60;
}

void BM_Popup1FirstDisplay(benchmark::State& state) {
  bench_BootWithLatinFont(build_popup);
  hk_InTask([&state] {
    for (auto _ : state) {
      lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NUMBER);  // the next display is a first one
      lk_DestroyBackgroundBuffer(&gs_DspMenu.s_MenuData.s_Popup.s_Background);
      lk_DisplayMenu(&gs_DspMenu);
    }
  });
  if (hk_Run(100 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) state.SkipWithError("the handset stopped");
  if (gs_DspMenu.s_MenuData.s_Popup.s_Background.p_Buffer == nullptr) state.SkipWithError("no frame was captured");
}
BENCHMARK(BM_Popup1FirstDisplay)->Unit(benchmark::kMicrosecond);

// pixman on the same rectangles: the fog over the popup's whole area of screen buffer 0 and
// the copy of the frame (rows 86 to 281, the popup of seven rows) into a capture buffer.
void BM_PixmanFogAndCapture(benchmark::State& state) {
  constexpr int kW = LK_SCREEN_WIDTH, kH = LK_SCREEN_HEIGHT;
  constexpr int kFrameY = 86, kFrameH = 196;
  std::vector<u16> capture(static_cast<size_t>(kW) * kFrameH);
  pixman_image_t* screen = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                    reinterpret_cast<uint32_t*>(vScreenMem[0]), kW * 2);
  pixman_image_t* copy = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kFrameH,
                                                  reinterpret_cast<uint32_t*>(capture.data()), kW * 2);
  const pixman_color_t fog{0, 0, 0, static_cast<uint16_t>(0xFFFF * 60 / 100)};
  pixman_image_t* black = pixman_image_create_solid_fill(&fog);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, black, nullptr, screen, 0, 0, 0, 0, kWhole.x, kWhole.y, kWhole.w, kWhole.h);
    pixman_image_composite32(PIXMAN_OP_SRC, screen, nullptr, copy, 0, kFrameY, 0, 0, 0, 0, kW, kFrameH);
  }
  pixman_image_unref(black);
  pixman_image_unref(copy);
  pixman_image_unref(screen);
}
BENCHMARK(BM_PixmanFogAndCapture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_Popup1FirstDisplay", "BM_PixmanFogAndCapture"}});
}
