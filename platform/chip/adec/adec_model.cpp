// Address decoder model (base 0x50300000): the twelve windows of the external bus and the
// report of the last bus abort.
//
// Registers implemented (32-bit slots): window w at 0x10 + 16 w: +0 cfg, +4 start, +8
// stop (read and write); 0xD0 abort area status (16 bits; reading it clears the report),
// 0xD4 abort bus status, 0xD8 abort address (read only).
//
// What drivers rely on: the windows read back, the abort report and its clearing.
//
// Left out: decoding itself (the bus maps the arenas and devices; the windows only record
// what the start-up programs), raising an abort (tests inject one).
#include <array>

#include "chip/adec.h"
#include "chip/adec_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"

namespace {

constexpr u32 kWindows = 12;

struct Adec {
  std::array<AdecWindow, kWindows> windows{};
  u16 area = 0;
  u32 bus = 0;
  u32 address = 0;
};
Adec g_adec;

u32* window_reg(u32 offset) {
  if (offset < 0x10 || offset >= 0x10 + 16 * kWindows) return nullptr;
  const u32 w = (offset - 0x10) / 16;
  switch ((offset - 0x10) % 16) {
    case 0: return &g_adec.windows[w].cfg;
    case 4: return &g_adec.windows[w].start;
    case 8: return &g_adec.windows[w].stop;
    default: return nullptr;
  }
}

u32 adec_read(void*, u32 offset, u32 width) {
  if (u32* r = window_reg(offset); r != nullptr) return *r;
  switch (offset) {
    case 0xD0: {
      const u16 area = g_adec.area;
      g_adec = Adec{g_adec.windows, 0, 0, 0};
      return area;
    }
    case 0xD4: return g_adec.bus;
    case 0xD8: return g_adec.address;
    default: chip_bad_access("adec", "read", offset, width);
  }
}

void adec_write(void*, u32 offset, u32 value, u32 width) {
  if (u32* r = window_reg(offset); r != nullptr) {
    *r = value;
    return;
  }
  chip_bad_access("adec", "write", offset, width);
}

constexpr BusDeviceOps kAdecOps = {adec_read, adec_write};

void adec_reset(void*) { g_adec = Adec{}; }

}  // namespace

void adec_model_init() {
  bus_map(ADEC_MODEL_BASE, 0x1000, &kAdecOps, nullptr, "adec");
  machine_add_reset_hook(adec_reset, nullptr);
}

AdecWindow adec_model_window(u32 window) { return window < kWindows ? g_adec.windows[window] : AdecWindow{}; }

void adec_model_abort(u16 area_status, u32 bus_status, u32 address) {
  g_adec.area = area_status;
  g_adec.bus = bus_status;
  g_adec.address = address;
}
