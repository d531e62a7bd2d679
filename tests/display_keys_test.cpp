// The keypad and the display in the whole image, booting from reset: the start-up's
// display step puts the start-up picture on the panel that the selection pin names, the
// display handler takes the panel over, keys pressed on the board's keypad reach the
// editor process, and an electrostatic discharge is recovered from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "display/hsc.h"
#include "display/lcd.h"
#include "env/env.h"
#include "keypad/hkbd.h"
#include "keypad/keypad_backend.h"
#include "lcd/lcd_backend.h"
#include "mmi_editor/edp.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "simcard/sim_card.h"
#include "startup/startup.h"
#include "startup_test_support.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;

std::vector<std::string> g_trace;
void collect(const char* source, const char* text) { g_trace.push_back(std::string(source) + ": " + text); }

bool traced(const std::string& line) {
  for (const std::string& l : g_trace) {
    if (l == line) return true;
  }
  return false;
}

void boot(LcdKind kind) {
  startup_test::set_up_chip();
  keypad_release_all();
  lcd_backend_fit(kind);
  lcd_backend_connect_esd_line(true);
  // Without a SIM the user interface never leaves its first state and draws nothing over
  // the start-up picture (with one it shows the PIN screen or the idle screen).
  sim_card_remove();
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  g_trace.clear();
  machine_set_trace_sink(collect);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  // Up to the start's announcement and the clock handler's start after it, which holds the
  // task the keypad handler shares for about a second.
  ASSERT_EQ(machine_run_for(4 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
}

void tap(const char* key, u64 hold_ms) {
  keypad_press(keypad_find(key));
  machine_run_for(hold_ms * kMs);
  keypad_release(keypad_find(key));
  machine_run_for(100 * kMs);
}

bool shows_start_picture() {
  for (u32 i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i) {
    if (lcd_backend_frame()[i] != StartPicture[i]) return false;
  }
  return true;
}

TEST(DisplayAndKeys, BootShowsTheStartUpPictureOnTheFittedController) {
  for (const LcdKind kind : {LCD_KIND_LDR6A, LCD_KIND_LDR2B}) {
    SCOPED_TRACE(lcd_kind_name(kind));
    boot(kind);
    EXPECT_EQ(gvUseLcdDriver, kind == LCD_KIND_LDR6A ? LDR6A : LDR2B);
    EXPECT_TRUE(lcd_backend_showing());
    EXPECT_EQ(lcd_backend_violations(), 0u);
    EXPECT_TRUE(shows_start_picture());
    EXPECT_EQ(v_din_startup, 1) << "the start-up's display step found the display";
    EXPECT_EQ(v_hen_BacklightOnOffStatus, 1);
    EXPECT_EQ(v_CurrentScreen, 0) << "the display handler started on the imaging services";
    const t_OperationDescriptor* state = nullptr;
    ASSERT_EQ(Rtk05_13GetCurrentInstanceState(HKBD_PROCESS, 0, &state), 10u);
    EXPECT_EQ(state, a_hkbd_Idle) << "ENV started the keypad handler";
  }
}

TEST(DisplayAndKeys, KeysOfTheBoardReachTheEditor) {
  boot(LCD_KIND_LDR6A);
  tap("5", 50);
  tap("UP", 1500);
  tap("HEADSET", 50);
  EXPECT_TRUE(traced("EDP: key 3 pressed (5)"));
  EXPECT_TRUE(traced("EDP: key 3 short (5)"));
  EXPECT_TRUE(traced("EDP: key 4 pressed (0)"));
  EXPECT_TRUE(traced("EDP: key 4 long (0)"));
  EXPECT_TRUE(traced("EDP: key 24 short (0)"));
  EXPECT_EQ(v_edp_KeyMessages, 7u);
}

TEST(DisplayAndKeys, DischargeIsRecoveredFrom) {
  boot(LCD_KIND_LDR6A);
  const u32 inits = lcd_backend_inits();
  lcd_backend_esd_strike();
  ASSERT_EQ(machine_run_for(2 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
  EXPECT_TRUE(lcd_backend_showing());
  EXPECT_EQ(lcd_backend_inits(), inits + 1);
  EXPECT_TRUE(shows_start_picture());
  EXPECT_TRUE(traced("HSC: panel re-initialised after an electrostatic discharge"));
}

}  // namespace
