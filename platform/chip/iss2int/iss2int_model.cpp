// Interrupt combiner of the imaging block (base 0x50290000): gathers the request lines of
// the imaging units onto two interrupt sources of the controller, the high line (source
// 5) and the low line (source 10).
//
// Registers implemented (32-bit):
//   0x00 enableL (read)  units enabled on the low line
//   0x04 clrL    (write) ones disable those units on the low line
//   0x08 setL    (write) ones enable those units on the low line
//   0x0C enableH, 0x10 clrH, 0x14 setH: the same for the high line
//   0x18 status  (read)  the units' request lines
// Unit bits: 0 camera, 1 JPEG decoder, 2 display engine, 3 processing unit, 4..7 abort
// detectors, 8 the register-list sequencer. A line is asserted while (status AND its
// enables) is not 0.
//
// What drivers rely on: the line following the units' levels, and the disable-enable
// write pair of the interrupt routine leaving a still-requesting unit asserted.
//
// Left out: clocks. A unit enabled on both lines asserts both (the driver refuses such
// masks).
#include "chip/intc.h"
#include "chip/iss2int.h"
#include "chip/iss2int_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"

namespace {

struct Combiner {
  u32 enable_low = 0;
  u32 enable_high = 0;
};

Combiner g_comb;
u32 g_requests = 0;  // unit lines: driven by the unit models, which reset themselves

constexpr u32 kUnitMask = (1u << ISS2INT_UNITS) - 1;

void update_lines() {
  intc_model_set_source(IRQ_SRC_ISS2_LOW, (g_requests & g_comb.enable_low) != 0);
  intc_model_set_source(IRQ_SRC_ISS2_HIGH, (g_requests & g_comb.enable_high) != 0);
}

u32 comb_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return g_comb.enable_low;
    case 0x0C: return g_comb.enable_high;
    case 0x18: return g_requests;
    case 0x04: case 0x08: case 0x10: case 0x14: return 0;  // write-only strobes
    default: chip_bad_access("iss2int", "read", offset, width);
  }
}

void comb_write(void*, u32 offset, u32 value, u32 width) {
  value &= kUnitMask;
  switch (offset) {
    case 0x04: g_comb.enable_low &= ~value; break;
    case 0x08: g_comb.enable_low |= value; break;
    case 0x10: g_comb.enable_high &= ~value; break;
    case 0x14: g_comb.enable_high |= value; break;
    case 0x00: case 0x0C: case 0x18: return;  // read only
    default: chip_bad_access("iss2int", "write", offset, width);
  }
  update_lines();
}

constexpr BusDeviceOps kCombOps = {comb_read, comb_write};

void comb_reset(void*) {
  g_comb = Combiner{};
  update_lines();
}

}  // namespace

void iss2int_model_init() {
  bus_map(ISS2INT_MODEL_BASE, 0x1000, &kCombOps, nullptr, "iss2int");
  machine_add_reset_hook(comb_reset, nullptr);
}

void iss2int_model_set_unit(u32 unit, bool asserted) {
  if (unit >= ISS2INT_UNITS) machine_fatal("iss2int: no unit %u", unit);
  const u32 bit = 1u << unit;
  g_requests = asserted ? g_requests | bit : g_requests & ~bit;
  update_lines();
}

u32 iss2int_model_status() { return g_requests; }
