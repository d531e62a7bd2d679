// The main display on the board (see lcd/lcd_backend.h): the panel's memory as the eye
// sees it, the reset line, the selection pin, the display-present and ESD lines, and the
// bus port through which the display engine reaches the fitted controller.
//
// What the drivers rely on: the reset line holding the controller while low (cycles then
// are ignored and counted); the selection pin telling which controller is fitted; the ESD
// line resting high and pulsing low on a discharge.
//
// Left out: the backlight (a chip of its own), the tearing output, a second display, the
// reset pulse's minimum width and the settling time after it.
#include <cstdio>

#include "chip/extint_backend.h"
#include "chip/gpio_backend.h"
#include "chip/vde_backend.h"
#include "lcd/lcd_backend.h"
#include "lcd_internal.h"
#include "platform/machine.h"
#include "platform/vtime.h"

LcdCore g_lcd;

namespace {

constexpr u32 kResetBank = 0;
constexpr u32 kResetPin = 17;
constexpr u32 kSelectPin = 31;
// The slide's switch: high while the handset is open. The start-up reads it before the
// panel's first start and HECI reports its changes; the board's handset starts open.
constexpr u32 kSlideLine = 8;
constexpr u32 kEsdLine = 9;
constexpr u64 kEsdPulseNs = 10 * VTIME_NS_PER_US;

LcdKind g_kind = LCD_KIND_LDR6A;
bool g_esd_wired = true;
bool g_installed = false;

const LcdController& controller() { return g_kind == LCD_KIND_LDR6A ? k_lcd_Ldr6a : k_lcd_Ldr2b; }

void set_outside_lines() {
  gpio_model_set_input(kResetBank, kSelectPin, g_kind == LCD_KIND_LDR6A);
  extint_model_set_line(kSlideLine, true);
  extint_model_set_line(kEsdLine, g_esd_wired);
}

void enter_reset() {
  g_lcd.in_reset = true;
  controller().reset();
  lcd_core_check_showing();
}

// The reset line: driven low only when the pin is an output at 0; otherwise the panel's
// pull-up holds it high.
void reset_line(void*, u32, u32 output, u32 direction) {
  const bool low = ((direction >> kResetPin) & 1u) != 0 && ((output >> kResetPin) & 1u) == 0;
  if (low && !g_lcd.in_reset) {
    enter_reset();
  } else if (!low && g_lcd.in_reset) {
    // The controllers take cycles again as soon as the line rises (the drivers' sequences
    // send their first command right after the release; no settling time is modelled).
    g_lcd.in_reset = false;
    g_lcd.ready_at_ns = vtime_now_ns();
  }
}

void port_command(void*, u8 command) {
  if (!lcd_core_ready()) return;
  controller().command(command);
  lcd_core_check_showing();
}
void port_write(void*, u16 value, bool pixel) {
  if (!lcd_core_ready()) return;
  controller().write(value, pixel);
  lcd_core_check_showing();
}
u8 port_read(void*) { return lcd_core_ready() ? controller().read() : 0xFF; }

const VdeDisplayPort kPort = {port_command, port_write, port_read, nullptr};

void esd_line_high(void*) { extint_model_set_line(kEsdLine, g_esd_wired); }

// The chip's power-on: the controller powers up with the board, in its reset state.
void panel_power_on(void*) {
  g_lcd.in_reset = false;
  g_lcd.ready_at_ns = 0;
  g_lcd.was_showing = false;
  g_lcd.x0 = 0, g_lcd.x1 = LCD_WIDTH - 1, g_lcd.y0 = 0, g_lcd.y1 = LCD_HEIGHT - 1;
  controller().reset();
  set_outside_lines();
}

}  // namespace

// ---- the core ----------------------------------------------------------------------------------------
bool lcd_core_ready() {
  if (g_lcd.in_reset || vtime_now_ns() < g_lcd.ready_at_ns) {
    ++g_lcd.violations;
    return false;
  }
  return true;
}

void lcd_core_busy_for(u64 ns) { g_lcd.ready_at_ns = vtime_now_ns() + ns; }

void lcd_core_window(u32 x0, u32 x1, u32 y0, u32 y1) {
  g_lcd.x0 = x0, g_lcd.x1 = x1, g_lcd.y0 = y0, g_lcd.y1 = y1;
}

void lcd_core_start_write(u32 x, u32 y) {
  g_lcd.ax = x;
  g_lcd.ay = y;
}

void lcd_core_pixel(u16 rgb) {
  const bool valid = g_lcd.x0 <= g_lcd.x1 && g_lcd.x1 < LCD_WIDTH && g_lcd.y0 <= g_lcd.y1 && g_lcd.y1 < LCD_HEIGHT &&
                     g_lcd.ax >= g_lcd.x0 && g_lcd.ax <= g_lcd.x1 && g_lcd.ay >= g_lcd.y0 && g_lcd.ay <= g_lcd.y1;
  if (!valid) {
    ++g_lcd.violations;
    return;
  }
  const u32 x = g_lcd.mirror_x ? LCD_WIDTH - 1 - g_lcd.ax : g_lcd.ax;
  const u32 y = g_lcd.mirror_y ? LCD_HEIGHT - 1 - g_lcd.ay : g_lcd.ay;
  if (g_lcd.swap_rb) rgb = static_cast<u16>(((rgb & 0x1F) << 11) | (rgb & 0x07E0) | (rgb >> 11));
  g_lcd.frame[y * LCD_WIDTH + x] = rgb;
  if (++g_lcd.ax > g_lcd.x1) {
    g_lcd.ax = g_lcd.x0;
    if (++g_lcd.ay > g_lcd.y1) g_lcd.ay = g_lcd.y0;
  }
}

void lcd_core_check_showing() {
  const bool showing = lcd_backend_showing();
  if (showing && !g_lcd.was_showing) ++g_lcd.inits;
  g_lcd.was_showing = showing;
}

// ---- the board --------------------------------------------------------------------------------------------
void board_display_install() {
  if (g_installed) return;
  g_installed = true;
  gpio_model_watch(kResetBank, reset_line, nullptr);
  vde_model_attach_display(0, &kPort);
  machine_add_reset_hook(panel_power_on, nullptr);
  set_outside_lines();
}

// ---- backend ------------------------------------------------------------------------------------------------
const char* lcd_kind_name(LcdKind kind) { return kind == LCD_KIND_LDR6A ? "LDR6A" : "LDR2B"; }

void lcd_backend_fit(LcdKind kind) {
  g_kind = kind;
  controller().reset();
  set_outside_lines();
}

LcdKind lcd_backend_kind() { return g_kind; }
const u16* lcd_backend_frame() { return g_lcd.frame.data(); }

u16 lcd_backend_pixel(u32 x, u32 y) {
  if (x >= LCD_WIDTH || y >= LCD_HEIGHT) machine_fatal("lcd: no pixel (%u, %u) on the 240 x 320 panel", x, y);
  return g_lcd.frame[y * LCD_WIDTH + x];
}

bool lcd_backend_showing() { return !g_lcd.in_reset && controller().showing(); }
u32 lcd_backend_inits() { return g_lcd.inits; }
u32 lcd_backend_violations() { return g_lcd.violations; }
u32 lcd_backend_refused() { return controller().refused(); }
u32 lcd_backend_extended(u8 command, u8* out, u32 max) { return controller().extended(command, out, max); }

void lcd_backend_esd_strike() {
  controller().reset();
  lcd_core_check_showing();
  extint_model_set_line(kEsdLine, false);
  vtime_schedule_in(kEsdPulseNs, esd_line_high, nullptr, "lcd-esd-pulse");
}

void lcd_backend_connect_esd_line(bool connected) {
  g_esd_wired = connected;
  extint_model_set_line(kEsdLine, connected);
}
