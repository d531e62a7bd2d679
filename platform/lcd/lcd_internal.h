// Shared by the panel core and the two controllers' command decoders (not an interface).
#pragma once

#include <array>

#include "base/types.h"
#include "lcd/lcd_backend.h"

// The panel's memory and address counter, which both controllers write through.
struct LcdCore {
  std::array<u16, LCD_WIDTH * LCD_HEIGHT> frame{};  // as the eye sees it
  u32 x0 = 0, x1 = LCD_WIDTH - 1, y0 = 0, y1 = LCD_HEIGHT - 1;  // window, memory coordinates
  u32 ax = 0, ay = 0;                                            // address counter
  bool mirror_x = false, mirror_y = false, swap_rb = false;      // memory to glass
  bool in_reset = false;
  u64 ready_at_ns = 0;   // cycles before this time are ignored
  u32 violations = 0;
  u32 inits = 0;
  bool was_showing = false;
};
extern LcdCore g_lcd;

// Counts a cycle that came while the controller cannot take it; true when it may.
bool lcd_core_ready();
void lcd_core_busy_for(u64 ns);
void lcd_core_window(u32 x0, u32 x1, u32 y0, u32 y1);
void lcd_core_start_write(u32 x, u32 y);
void lcd_core_pixel(u16 rgb);
// Called after every command: counts the moments the panel starts to show.
void lcd_core_check_showing();

// One controller's decoder.
struct LcdController {
  void (*reset)();                 // settings to their power-on values
  void (*command)(u8 command);
  void (*write)(u16 value, bool pixel);
  u8 (*read)();
  bool (*showing)();
  u32 (*refused)();
  u32 (*extended)(u8 command, u8* out, u32 max);
};
extern const LcdController k_lcd_Ldr6a;
extern const LcdController k_lcd_Ldr2b;
