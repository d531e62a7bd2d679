// The main display on the board: a 240 x 320 panel with one of two controllers on the
// display engine's bus (display 0), for tests, benchmarks and the `phone` program.
//
// Wiring (board): reset line GPIO 17 (low while driven low), controller selection pin
// GPIO 31 (high: the LDR6A is fitted), display-present line external interrupt 8 (high),
// ESD line external interrupt 9 (high while connected; a low pulse reports a discharge).
#pragma once

#include "base/types.h"

constexpr u32 LCD_WIDTH = 240;
constexpr u32 LCD_HEIGHT = 320;

enum LcdKind : u32 {
  LCD_KIND_LDR2B = 0,  // 16-bit register index and value writes
  LCD_KIND_LDR6A = 1,  // 8-bit commands with parameter bytes
};
const char* lcd_kind_name(LcdKind kind);

// The identification each controller answers: the LDR6A's three bytes to its read
// command 0x04, the LDR2B's device code in register 0x00.
constexpr u8 LCD_LDR6A_ID[3] = {0x6A, 0xA1, 0x10};
constexpr u16 LCD_LDR2B_DEVICE_CODE = 0x2B0B;

// Which controller the board carries (default LDR6A). Takes effect at once (the selection
// pin follows); call it before the power-on.
void lcd_backend_fit(LcdKind kind);
LcdKind lcd_backend_kind();

// The panel as the eye sees it: 240 x 320 RGB565 pixels, row-major from the top left.
// The controller's memory is kept over its resets (its content is then undefined on
// real glass; this model keeps it).
const u16* lcd_backend_frame();
u16 lcd_backend_pixel(u32 x, u32 y);
// The glass shows the memory: out of reset and sleep, display on, the panel's supply
// programmed (the LDR6A's extended power commands accepted, the LDR2B's power control
// at its last step).
bool lcd_backend_showing();
// Times the panel came to show its memory since the process started.
u32 lcd_backend_inits();
// Bus cycles the controller ignored: in reset, too soon after a software reset or sleep out,
// pixels outside a valid window, and commands it does not know.
u32 lcd_backend_violations();
// LDR6A: extended commands refused because the controller was locked.
u32 lcd_backend_refused();
// LDR6A: the last parameters of an extended command (empty: never accepted).
u32 lcd_backend_extended(u8 command, u8* out, u32 max);

// Fault knobs.
// An electrostatic discharge: the controller loses its settings (as after a reset: in
// sleep, display off, locked) and pulls the ESD line low for 10 us.
void lcd_backend_esd_strike();
// Whether the ESD line is wired (read high at rest); default yes. Kept over resets.
void lcd_backend_connect_esd_line(bool connected);

// Attaches the panel to the display engine's display 0 and wires its lines. Called once by
// board_init.
void board_display_install();
