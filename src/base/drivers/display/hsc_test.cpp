// The display handler on the kernel with the imaging render slice, the display engine and
// both panels: invalidated rectangles of the user interface's screen buffers reach the
// panel's frame buffer (portrait and landscape), a different buffer is drawn whole, the
// ESD line leads to a re-initialisation 22 ticks later with the backlight on only, the
// standby control, and the fatal report of an unknown operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/gpio_backend.h"
#include "chip/vde_backend.h"
#include "display/hsc.h"
#include "display/lcd.h"
#include "env/env.h"
#include "init/din_status.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_draw.h"
#include "pmu/dpc.h"
#include "test/handler_kit.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u8 kOperational = 4;  // a look state in which the stored direction counts

u16 pattern(u32 screen, u32 x, u32 y) { return static_cast<u16>((screen * 0x1F0F) ^ (x * 37) ^ (y * 1009)); }

void fill_screen(u32 screen) {
  for (u32 y = 0; y < LCD_HEIGHT; ++y) {
    for (u32 x = 0; x < LCD_WIDTH; ++x) vScreenMem[screen][y * LCD_WIDTH + x] = pattern(screen, x, y);
  }
}

void invalidate(u16 x, u16 y, u16 w, u16 h, u8 screen) {
  hk_Send(HK_MMI, HSC_PROCESS, HSC_INVALIDATE_REQ, sizeof(t_hsc_InvalidateReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_hsc_InvalidateReq*>(m);
    r->v_X = x;
    r->v_Y = y;
    r->v_Width = w;
    r->v_Height = h;
    r->v_ScreenIndex = screen;
  });
  hk_Run(50 * kMs);
}

std::vector<u16> frame() { return std::vector<u16>(lcd_backend_frame(), lcd_backend_frame() + LCD_WIDTH * LCD_HEIGHT); }

struct Rect {
  u32 x, y, w, h;
  bool holds(u32 px, u32 py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct InvalidateCase {
  const char* what;
  bool landscape;
  u16 x, y, w, h;
  u8 screen;
  Rect drawn;        // on the panel; {0,0,0,0} for nothing
  u8 current_after;  // v_CurrentScreen
};

const InvalidateCase kCases[] = {
    {"a rectangle of the current buffer", false, 10, 20, 100, 50, 0, {10, 20, 100, 50}, 0},
    {"the whole screen of the current buffer", false, 0, 0, 240, 320, 0, {0, 0, 240, 320}, 0},
    {"another buffer is drawn whole whatever the rectangle", false, 10, 20, 5, 5, 3, {0, 0, 240, 320}, 3},
    {"landscape (10, 20, 100, 50) becomes (170, 10, 50, 100)", true, 10, 20, 100, 50, 0, {170, 10, 50, 100}, 0},
    {"landscape height reaching past 240 is cut", true, 300, 200, 20, 100, 0, {0, 300, 40, 20}, 0},
    {"landscape y = 240 is dropped", true, 10, 240, 20, 20, 0, {0, 0, 0, 0}, 0},
    {"landscape whole screen is not turned", true, 0, 0, 240, 320, 0, {0, 0, 240, 320}, 0},
    {"buffer 8 is copied and becomes current, never drawn", false, 0, 0, 240, 320, 8, {0, 0, 0, 0}, 8},
};

TEST(DisplayHandler, StartsOnTheImagingServicesWithTheStartUpPictureCurrent) {
  hk_Boot();
  EXPECT_EQ(v_CurrentScreen, 0);
  EXPECT_EQ(v_EnableESD, 1);
  EXPECT_EQ(s_MainLCDResolution, 240u | (320u << 16));
  EXPECT_NE(s_MainRenderSessionHdl, 0u);
  EXPECT_NE(s_LcdSCR1PortHdl, 0u);
  EXPECT_EQ(LockTaskList_Max, 1u) << "the kit's safety-lock processes share one task";
}

TEST(DisplayHandler, InvalidatedRectangleMakesThePanelEqualTheBufferThere) {
  for (const LcdKind kind : {LCD_KIND_LDR6A, LCD_KIND_LDR2B}) {
    for (const InvalidateCase& c : kCases) {
      SCOPED_TRACE(std::string(lcd_kind_name(kind)) + ": " + c.what);
      HkOptions o;
      o.panel = kind;
      hk_Boot(o);
      for (u32 s = 0; s < LK_NB_SCREENS; ++s) fill_screen(s);
      gs_look.v_State = kOperational;
      lk_SetUIDirection(&gs_UIDirection, c.landscape ? LK_UI_LANDSCAPE : LK_UI_PORTRAIT);
      const std::vector<u16> before = frame();
      invalidate(c.x, c.y, c.w, c.h, c.screen);
      const std::vector<u16> after = frame();
      u32 wrong_inside = 0, changed_outside = 0;
      for (u32 y = 0; y < LCD_HEIGHT; ++y) {
        for (u32 x = 0; x < LCD_WIDTH; ++x) {
          const u32 i = y * LCD_WIDTH + x;
          if (c.drawn.holds(x, y)) {
            wrong_inside += after[i] != pattern(c.screen, x, y) ? 1 : 0;
          } else {
            changed_outside += after[i] != before[i] ? 1 : 0;
          }
        }
      }
      EXPECT_EQ(wrong_inside, 0u);
      EXPECT_EQ(changed_outside, 0u);
      EXPECT_EQ(v_CurrentScreen, c.current_after);
      EXPECT_EQ(CurWorkingScreen, c.screen == 0 && c.y == 240 ? 0 : c.screen);
    }
  }
}

// The same buffer again after another: drawn whole once, then only its zones.
TEST(DisplayHandler, BackToABufferDrawsItWholeThenItsZones) {
  hk_Boot();
  fill_screen(1);
  fill_screen(2);
  invalidate(0, 0, 1, 1, 1);
  const u64 pixels_after_first = vde_model_stats()->pixels;
  invalidate(0, 0, 10, 10, 1);
  EXPECT_EQ(vde_model_stats()->pixels - pixels_after_first, 100u) << "the current buffer: its zone only";
  invalidate(0, 0, 10, 10, 2);
  EXPECT_EQ(vde_model_stats()->pixels - pixels_after_first, 100u + 240u * 320u) << "another buffer: the whole screen";
}

TEST(DisplayHandler, InvalidatesWaitWhileAFactoryColourOrTheStandbyIsOn) {
  hk_Boot();
  fill_screen(0);
  const std::vector<u16> before = frame();
  MainLcdDisp_sema1_test_sw = 1;
  invalidate(0, 0, 240, 320, 0);
  EXPECT_EQ(frame(), before);
  MainLcdDisp_sema1_test_sw = 0;
  v_dpc_MainLcd_StandByModeStatus = 1;
  invalidate(0, 0, 240, 320, 0);
  EXPECT_EQ(frame(), before);
}

// The ESD line with the backlight on: 22 ticks after the interrupt the panel's ESD
// initialisation starts (its reset line goes low) and brings the panel back. The
// re-initialisation busy-waits in HSC's task, so the reset line's fall is caught by a
// watcher on its bank rather than between runs.
u64 g_reset_fell_at = 0;
void watch_reset(void*, u32, u32 output, u32 direction) {
  const u32 bit = 1u << LCD_RESET_GPIO;
  if ((direction & bit) != 0 && (output & bit) == 0 && g_reset_fell_at == 0) g_reset_fell_at = vtime_now_ns();
}

TEST(DisplayHandler, EsdInterruptReinitialisesThePanel22TicksLaterWithTheBacklightOn) {
  for (const LcdKind kind : {LCD_KIND_LDR6A, LCD_KIND_LDR2B}) {
    SCOPED_TRACE(lcd_kind_name(kind));
    HkOptions o;
    o.panel = kind;
    hk_Boot(o);
    gpio_model_watch(0, watch_reset, nullptr);
    g_reset_fell_at = 0;
    const u32 inits = lcd_backend_inits();
    lcd_backend_esd_strike();
    EXPECT_FALSE(lcd_backend_showing());
    const u64 strike = vtime_now_ns();
    hk_Run(2 * VTIME_NS_PER_S);
    ASSERT_NE(g_reset_fell_at, 0u) << "the panel was re-initialised";
    const double ticks = static_cast<double>(g_reset_fell_at - strike) / static_cast<double>(HK_TICK_NS);
    EXPECT_GE(ticks, 22.0);
    EXPECT_LE(ticks, 23.01);
    EXPECT_TRUE(lcd_backend_showing());
    EXPECT_EQ(lcd_backend_inits(), inits + 1);
    EXPECT_EQ(IsSourceESD, 1) << "ready for the next discharge";
    EXPECT_EQ(bLcdEsdInterrupt, 0);
    EXPECT_EQ(v_dpc_MainLcd_StandByModeStatus, 0);
  }
}

TEST(DisplayHandler, EsdInterruptWithTheBacklightOffDoesNothing) {
  hk_Boot();
  v_hen_BacklightOnOffStatus = 0;
  const u32 inits = lcd_backend_inits();
  const u64 lists = vde_model_stats()->lists;
  lcd_backend_esd_strike();
  hk_Run(2 * VTIME_NS_PER_S);
  EXPECT_FALSE(lcd_backend_showing());
  EXPECT_EQ(lcd_backend_inits(), inits);
  EXPECT_EQ(vde_model_stats()->lists, lists) << "the panel was not touched";
  EXPECT_EQ(IsSourceESD, 1) << "the interrupt was not taken";
}

TEST(DisplayHandler, UnknownOperationIsTheFatalReportWithItsNumber) {
  hk_Boot();
  hk_Send(HK_MMI, HSC_PROCESS, 0x2345);
  hk_Run(10 * kMs);
  EXPECT_EQ(v_din_ErrorCode, HSC_ERR_UNEXPECTED | 0x2345u);
}

TEST(DisplayHandler, AcceptedOperationsAreIgnored) {
  hk_Boot();
  for (const t_OperationType op : {0x2300, 0x2310, 0x2358, 0x0066, 0x006E}) hk_Send(HK_MMI, HSC_PROCESS, op);
  hk_Run(10 * kMs);
  EXPECT_EQ(v_din_ErrorCode, 0u);
}

// Standby through the imaging display service: asked twice, the panel changes once; the
// way back wakes it.
TEST(DisplayHandler, StandbyTwiceChangesThePanelOnce) {
  for (const LcdKind kind : {LCD_KIND_LDR6A, LCD_KIND_LDR2B}) {
    SCOPED_TRACE(lcd_kind_name(kind));
    HkOptions o;
    o.panel = kind;
    hk_Boot(o);
    static s32 first, second, back;
    static u64 lists_between;
    hk_InTask([] {
      first = lcd_ControlMainLCDSleepMode(2);
      lists_between = vde_model_stats()->lists;
      second = lcd_ControlMainLCDSleepMode(2);
    });
    hk_Run(200 * kMs);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(vde_model_stats()->lists, lists_between) << "the second call sent nothing";
    EXPECT_EQ(v_dpc_MainLcd_StandByModeStatus, 1);
    EXPECT_FALSE(lcd_backend_showing());
    hk_InTask([] { back = lcd_ControlMainLCDSleepMode(0); });
    hk_Run(200 * kMs);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(v_dpc_MainLcd_StandByModeStatus, 0);
    EXPECT_TRUE(lcd_backend_showing());
  }
}

TEST(DisplayHandler, MillisecondTimerBlocksItsTaskForTheTime) {
  hk_Boot();
  static u64 took = 0;
  hk_InTask([] {
    const u64 t = vtime_now_ns();
    LCD_SCTU_Timer(100);
    took = vtime_now_ns() - t;
  });
  hk_Run(300 * kMs);
  EXPECT_GE(took, 100 * kMs);
  EXPECT_LE(took, 101 * kMs);
}

}  // namespace
