// The LDR6A controller: 8-bit commands, each followed by its parameter bytes; pixels as
// 16-bit data cycles after the memory-write command.
//
// Commands implemented: 0x01 software reset, 0x04 read identification (three bytes),
// 0x10 / 0x11 sleep in / out, 0x28 / 0x29 display off / on, 0x2A / 0x2B column / row
// window (start and end, two big-endian 16-bit values each), 0x2C memory write (from the
// window's start), 0x34 / 0x35 tearing output off / on, 0x36 memory access control, 0x3A
// pixel format (0x55: 16 bits per pixel, the only one taken), 0xDA..0xDC read one
// identification byte; 0xF0 and 0xFC take two key bytes each: the extended commands
// 0xF1, 0xF2, 0xF4..0xFB, 0xFD..0xFF are accepted only while both keys hold the unlock
// values, and refused (counted) otherwise; a lock value in either key locks them again. The
// manual power sequence 0xF3 is always taken.
//
// The glass is mounted with its columns mirrored and its sub-pixels in blue-green-red
// order: memory access control 0x48 (column order reversed, BGR) shows the memory upright
// in true colour; other values of those two bits mirror or swap relative to it, the row
// order bit mirrors rows. Row and column exchange is not modelled (fails loudly).
//
// Timing: after sleep out, 5 ms pass before the next command is taken; a software reset
// the same. The panel shows its memory once out of sleep with the display on and its
// supply programmed: the manual power sequence (0xF3) has reached its last step (one
// parameter byte 01) after the power control (0xF4) was accepted.
//
// Unlock and lock values: the controller's own, the same as the display driver's
// configuration holds (a driver with other values leaves the panel dark).
#include <array>
#include <vector>

#include "lcd_internal.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u8 kUnlock1[2] = {0xC3, 0x3C};  // with 0xF0
constexpr u8 kUnlock2[2] = {0x96, 0x69};  // with 0xFC
constexpr u8 kLock1[2] = {0x3C, 0xC3};
constexpr u8 kLock2[2] = {0x69, 0x96};
constexpr u64 kSleepOutNs = 5 * VTIME_NS_PER_MS;

struct Ldr6a {
  u8 command = 0;       // the command whose parameters or pixels follow
  std::vector<u8> params;
  bool sleeping = true;
  bool display_on = false;
  bool writing = false;  // pixels go to memory
  u8 madctl = 0;
  u8 colmod = 0x66;
  bool key1_open = false;
  bool key2_open = false;
  bool power_control = false;  // a power control (0xF4) was accepted
  bool supply = false;
  u32 refused = 0;
  u32 read_index = 0;
  u8 read_command = 0;
  std::array<std::vector<u8>, 16> extended{};  // commands 0xF0..0xFF
};

Ldr6a g_c;

bool unlocked() { return g_c.key1_open && g_c.key2_open; }
bool extended_command(u8 c) { return c >= 0xF1 && c != 0xFC; }
bool guarded(u8 c) { return extended_command(c) && c != 0xF3; }
u32 expected_params(u8 c) {
  switch (c) {
    case 0x2A: case 0x2B: return 4;
    case 0x36: case 0x3A: return 1;
    case 0xF0: case 0xFC: return 2;
    default: return extended_command(c) ? 0xFFFF : 0;  // extended: as many as come
  }
}

void apply_madctl() {
  if ((g_c.madctl & 0x20) != 0) machine_fatal("ldr6a: row/column exchange (memory access control bit 5) is not modelled");
  g_lcd.mirror_x = (g_c.madctl & 0x40) == 0;  // 0x40 undoes the glass's mirrored columns
  g_lcd.mirror_y = (g_c.madctl & 0x80) != 0;
  g_lcd.swap_rb = (g_c.madctl & 0x08) == 0;   // 0x08 undoes the glass's BGR order
}

void reset() {
  g_c = Ldr6a{};
  apply_madctl();
  lcd_core_window(0, LCD_WIDTH - 1, 0, LCD_HEIGHT - 1);
}

u16 be16(const std::vector<u8>& p, u32 i) { return static_cast<u16>((p[i] << 8) | p[i + 1]); }

void key(u8 c, const std::vector<u8>& p) {
  const u8* unlock = c == 0xF0 ? kUnlock1 : kUnlock2;
  const u8* lock = c == 0xF0 ? kLock1 : kLock2;
  bool& open = c == 0xF0 ? g_c.key1_open : g_c.key2_open;
  if (p[0] == unlock[0] && p[1] == unlock[1]) {
    open = true;
  } else if (p[0] == lock[0] && p[1] == lock[1]) {
    g_c.key1_open = false;
    g_c.key2_open = false;
  }
}

// The parameters of the current command are complete.
void finish_params() {
  const u8 c = g_c.command;
  const std::vector<u8>& p = g_c.params;
  switch (c) {
    case 0x2A: lcd_core_window(be16(p, 0), be16(p, 2), g_lcd.y0, g_lcd.y1); break;
    case 0x2B: lcd_core_window(g_lcd.x0, g_lcd.x1, be16(p, 0), be16(p, 2)); break;
    case 0x36: g_c.madctl = p[0]; apply_madctl(); break;
    case 0x3A: g_c.colmod = p[0]; break;
    case 0xF0: case 0xFC: key(c, p); break;
    default: break;
  }
}

// Extended commands take however many parameters follow: they are recorded at the next
// command.
void close_extended() {
  const u8 c = g_c.command;
  if (!extended_command(c)) return;
  if (guarded(c) && !unlocked()) {
    ++g_c.refused;
    return;
  }
  g_c.extended[c - 0xF0] = g_c.params;
  if (c == 0xF4) g_c.power_control = true;
  if (c == 0xF3 && g_c.params.size() == 1 && g_c.params[0] == 0x01 && g_c.power_control) g_c.supply = true;
}

void command(u8 c) {
  close_extended();
  g_c.command = c;
  g_c.params.clear();
  g_c.writing = false;
  g_c.read_index = 0;
  g_c.read_command = 0;
  switch (c) {
    case 0x00: break;  // no operation
    case 0x01: reset(); lcd_core_busy_for(kSleepOutNs); break;
    case 0x04: case 0xDA: case 0xDB: case 0xDC: g_c.read_command = c; break;
    case 0x10: g_c.sleeping = true; break;
    case 0x11: g_c.sleeping = false; lcd_core_busy_for(kSleepOutNs); break;
    case 0x28: g_c.display_on = false; break;
    case 0x29: g_c.display_on = true; break;
    case 0x2C:
      if (g_c.colmod != 0x55) machine_fatal("ldr6a: pixels in pixel format 0x%02X; the model takes 0x55 only", g_c.colmod);
      g_c.writing = true;
      lcd_core_start_write(g_lcd.x0, g_lcd.y0);
      break;
    case 0x34: case 0x35: break;
    case 0x2A: case 0x2B: case 0x36: case 0x3A: case 0xF0: case 0xFC: break;
    default:
      if (!extended_command(c)) ++g_lcd.violations;  // a command the controller does not know
      break;
  }
}

void write(u16 value, bool pixel) {
  if (g_c.writing) {
    if (pixel) {
      lcd_core_pixel(value);
    } else {
      ++g_lcd.violations;  // a parameter byte after the memory write
    }
    return;
  }
  const u32 want = expected_params(g_c.command);
  if (pixel || g_c.params.size() >= want) {
    ++g_lcd.violations;
    return;
  }
  g_c.params.push_back(static_cast<u8>(value));
  if (g_c.params.size() == want) finish_params();
}

u8 read() {
  switch (g_c.read_command) {
    case 0x04: return g_c.read_index < 3 ? LCD_LDR6A_ID[g_c.read_index++] : 0x00;
    case 0xDA: return LCD_LDR6A_ID[0];
    case 0xDB: return LCD_LDR6A_ID[1];
    case 0xDC: return LCD_LDR6A_ID[2];
    default: ++g_lcd.violations; return 0x00;
  }
}

bool showing() { return !g_c.sleeping && g_c.display_on && g_c.supply; }
u32 refused() { return g_c.refused; }

u32 extended(u8 c, u8* out, u32 max) {
  if (c < 0xF0) return 0;
  const std::vector<u8>& p = g_c.extended[c - 0xF0];
  u32 n = 0;
  for (; n < p.size() && n < max; ++n) out[n] = p[n];
  return n;
}

}  // namespace

const LcdController k_lcd_Ldr6a = {reset, command, write, read, showing, refused, extended};
