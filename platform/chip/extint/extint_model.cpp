// External-interrupt model (base 0x50303000): 24 input lines in three groups, each
// group one interrupt source of the controller (sources 0, 1, 2).
//
// Registers implemented (32-bit):
//   0x00 + 4n (lines 0..15), 0x40 + 4(n - 16) (lines 16..23): configuration byte of line n:
//        bits 6..7 mode: 0 active edge, 1 level, 2 and 3 both edges;
//        bit 2 polarity: 1 = active high / rising edge, 0 = active low / falling edge;
//        bits 3..5 debounce and bit 1 select read back only
//   0x60, 0x64, 0x68 enable of group 0, 1, 2 (bit n = line n)
//   0x6C pending lines; writing a line's bit clears it (a level line at its active level
//        becomes pending again at once)
//   0x70 line levels (read only)
// A group's source is asserted while (pending AND its enable) is not 0.
//
// What drivers rely on: pending bits set by line activity, cleared by writing them,
// one source per group, line levels for the "line high/low" query.
//
// Left out: debouncing (lines are clean), the select bit.
#include <array>

#include "chip/extint.h"
#include "chip/extint_backend.h"
#include "chip/intc.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"

namespace {

struct Extint {
  std::array<u8, EXTINT_MODEL_LINES> config{};
  std::array<u32, 3> enable{};
  u32 pending = 0;
};

Extint g_ext;
u32 g_levels = 0;  // the outside world's levels: not reset with the chip

constexpr u32 kModeEdge = 0;
constexpr u32 kModeLevel = 1;

u32 mode_of(u32 line) { return (g_ext.config[line] >> 6) & 3u; }
bool active_high(u32 line) { return (g_ext.config[line] & 0x04) != 0; }
bool at_active_level(u32 line) { return (((g_levels >> line) & 1u) != 0) == active_high(line); }

void refresh_level_lines() {
  for (u32 l = 0; l < EXTINT_MODEL_LINES; ++l) {
    if (mode_of(l) == kModeLevel && at_active_level(l)) g_ext.pending |= 1u << l;
  }
}

void update_sources() {
  for (u32 g = 0; g < 3; ++g) intc_model_set_source(IRQ_SRC_EXTINT0 + g, (g_ext.pending & g_ext.enable[g]) != 0);
}

bool config_offset(u32 offset, u32* line) {
  if (offset % 4 != 0) return false;
  if (offset < 0x40) {
    *line = offset / 4;
    return true;
  }
  if (offset < 0x60) {
    *line = 16 + (offset - 0x40) / 4;
    return *line < EXTINT_MODEL_LINES;
  }
  return false;
}

u32 extint_read(void*, u32 offset, u32 width) {
  u32 line = 0;
  if (config_offset(offset, &line)) return g_ext.config[line];
  switch (offset) {
    case 0x60: return g_ext.enable[0];
    case 0x64: return g_ext.enable[1];
    case 0x68: return g_ext.enable[2];
    case 0x6C: return g_ext.pending;
    case 0x70: return g_levels;
    default: chip_bad_access("extint", "read", offset, width);
  }
}

void extint_write(void*, u32 offset, u32 value, u32 width) {
  u32 line = 0;
  if (config_offset(offset, &line)) {
    g_ext.config[line] = static_cast<u8>(value);
    refresh_level_lines();
    update_sources();
    return;
  }
  switch (offset) {
    case 0x60: g_ext.enable[0] = value & 0xFFFFFF; break;
    case 0x64: g_ext.enable[1] = value & 0xFFFFFF; break;
    case 0x68: g_ext.enable[2] = value & 0xFFFFFF; break;
    case 0x6C:
      g_ext.pending &= ~value;
      refresh_level_lines();
      break;
    case 0x70: return;  // levels: read only
    default: chip_bad_access("extint", "write", offset, width);
  }
  update_sources();
}

constexpr BusDeviceOps kExtintOps = {extint_read, extint_write};

void extint_reset(void*) {
  g_ext = Extint{};
  update_sources();
}

}  // namespace

void extint_model_init() {
  bus_map(EXTINT_MODEL_BASE, 0x1000, &kExtintOps, nullptr, "extint");
  machine_add_reset_hook(extint_reset, nullptr);
}

void extint_model_set_line(u32 line, bool high) {
  if (line >= EXTINT_MODEL_LINES) machine_fatal("extint: no line %u", line);
  const u32 bit = 1u << line;
  const bool was = (g_levels & bit) != 0;
  if (high) {
    g_levels |= bit;
  } else {
    g_levels &= ~bit;
  }
  if (was == high) return;
  const u32 mode = mode_of(line);
  if (mode == kModeLevel) {
    if (at_active_level(line)) g_ext.pending |= bit;
  } else if (mode == kModeEdge) {
    if (high == active_high(line)) g_ext.pending |= bit;
  } else {
    g_ext.pending |= bit;  // both edges
  }
  update_sources();
}

u32 extint_model_pending() { return g_ext.pending; }
