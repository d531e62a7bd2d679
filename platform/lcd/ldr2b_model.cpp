// The LDR2B controller: 16-bit registers. A command cycle carries the register index;
// each following pair of data bytes (low byte first) is a 16-bit value written to it.
// After the index of the memory register 0x22, 16-bit pixel cycles go to memory.
//
// Registers with an effect: 0x00 (read: the device code, low byte first), 0x07 display
// control (the display is on with bits 0, 1 and 4 set), 0x10 power control (bit 0
// standby, bit 1 sleep), 0x13 power sequence (the supply is up at 0x0073), 0x03 entry
// mode (0x0030 only: increment across then down; other values fail loudly), 0x20 / 0x21
// memory address, 0x44 horizontal window (start | end << 8), 0x45 vertical end, 0x46
// vertical start. Every other register is kept as written.
//
// The glass is mounted upright: memory coordinates are the glass's.
#include <array>

#include "lcd_internal.h"
#include "platform/machine.h"

namespace {

struct Ldr2b {
  u8 index = 0;
  bool low_pending = false;  // the first byte of a value came
  u8 low = 0;
  u32 read_count = 0;
  std::array<u16, 256> regs{};
};

Ldr2b g_c;

void reset() {
  g_c = Ldr2b{};
  g_c.regs[0x03] = 0x0030;
  g_c.regs[0x10] = 0x0002;  // in sleep
  g_c.regs[0x44] = (LCD_WIDTH - 1) << 8;
  g_c.regs[0x45] = LCD_HEIGHT - 1;
  g_lcd.mirror_x = g_lcd.mirror_y = g_lcd.swap_rb = false;
  lcd_core_window(0, LCD_WIDTH - 1, 0, LCD_HEIGHT - 1);
}

void set_register(u8 r, u16 v) {
  g_c.regs[r] = v;
  switch (r) {
    case 0x03:
      if (v != 0x0030) machine_fatal("ldr2b: entry mode 0x%04X; the model takes 0x0030 only", v);
      break;
    case 0x20: lcd_core_start_write(v, g_lcd.ay); break;
    case 0x21: lcd_core_start_write(g_lcd.ax, v); break;
    case 0x44: lcd_core_window(v & 0xFF, v >> 8, g_lcd.y0, g_lcd.y1); break;
    case 0x45: lcd_core_window(g_lcd.x0, g_lcd.x1, g_lcd.y0, v); break;
    case 0x46: lcd_core_window(g_lcd.x0, g_lcd.x1, v, g_lcd.y1); break;
    default: break;
  }
}

void command(u8 index) {
  g_c.index = index;
  g_c.low_pending = false;
  g_c.read_count = 0;
}

void write(u16 value, bool pixel) {
  if (g_c.index == 0x22) {
    if (pixel) {
      lcd_core_pixel(value);
    } else {
      ++g_lcd.violations;
    }
    return;
  }
  if (pixel) {
    ++g_lcd.violations;
    return;
  }
  if (!g_c.low_pending) {
    g_c.low = static_cast<u8>(value);
    g_c.low_pending = true;
    return;
  }
  g_c.low_pending = false;
  set_register(g_c.index, static_cast<u16>(g_c.low | (static_cast<u8>(value) << 8)));
}

u8 read() {
  const u16 v = g_c.index == 0x00 ? LCD_LDR2B_DEVICE_CODE : g_c.regs[g_c.index];
  return static_cast<u8>((g_c.read_count++ % 2) == 0 ? v : v >> 8);
}

bool showing() {
  const u16 power = g_c.regs[0x10];
  return (power & 0x3) == 0 && g_c.regs[0x13] == 0x0073 && (g_c.regs[0x07] & 0x13) == 0x13;
}

u32 refused() { return 0; }
u32 extended(u8, u8*, u32) { return 0; }

}  // namespace

const LcdController k_lcd_Ldr2b = {reset, command, write, read, showing, refused, extended};
