// System controller model (base 0x50504000): identification, global control words, pin
// multiplexers and pad settings.
//
// Registers implemented (32-bit): 0x00 identification (read only), 0x04 sysCon0,
// 0x08 0x0C 0x10 0x40 0x18 0x1C 0x20 0x24 0x28 multiplexers (16 two-bit fields each),
// 0x14 sysProt, 0x2C sysCon1, 0x30 0x34 0x38 0x3C pad settings. Every register other
// than the identification reads back what was written; reset values are those the
// driver's reset entry writes (0x08 resets to 0).
//
// What drivers rely on: read-back for their read-modify-write of one field, the reset
// values, and the identification word of the chip variant (chip identification field in
// bits 8..11, settable through the backend).
//
// Left out: what a multiplexer setting does to a pin (the GPIO model drives its pins
// whatever the multiplexer says; the GPIO driver checks the multiplexer itself), pad
// drive strengths and pulls, the protection register's effect.
#include <array>

#include "chip/model_util.h"
#include "chip/scon.h"
#include "chip/scon_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"

namespace {

constexpr u32 kRegs = 0x44 / 4;

struct Scon {
  std::array<u32, kRegs> reg{};
};

Scon g_scon;
u32 g_id = SCON_MODEL_ID_DEFAULT;  // survives resets: it is the chip's, not a register's

void scon_reset(void*) {
  g_scon = Scon{};
  auto& r = g_scon.reg;
  r[0x04 / 4] = 0x80000001;
  r[0x2C / 4] = 256;
  r[0x10 / 4] = 0x0555041C;
  r[0x1C / 4] = 16;
  r[0x30 / 4] = 0x5554D755;
  r[0x34 / 4] = 0x55555555;
  r[0x38 / 4] = 0xAAA626BA;
  r[0x3C / 4] = 2;
}

u32 scon_read(void*, u32 offset, u32 width) {
  if (offset % 4 != 0 || offset >= 4 * kRegs) chip_bad_access("scon", "read", offset, width);
  if (offset == 0) return g_id;
  return g_scon.reg[offset / 4];
}

void scon_write(void*, u32 offset, u32 value, u32 width) {
  if (offset % 4 != 0 || offset >= 4 * kRegs) chip_bad_access("scon", "write", offset, width);
  if (offset == 0) return;  // identification: read only
  g_scon.reg[offset / 4] = value;
}

constexpr BusDeviceOps kSconOps = {scon_read, scon_write};

}  // namespace

void scon_model_init() {
  bus_map(SCON_MODEL_BASE, 0x1000, &kSconOps, nullptr, "scon");
  machine_add_reset_hook(scon_reset, nullptr);
  scon_reset(nullptr);
}

void scon_model_set_id(u32 id) { g_id = id; }

u32 scon_model_reg(u32 offset) {
  if (offset == 0) return g_id;
  if (offset % 4 != 0 || offset >= 4 * kRegs) machine_fatal("scon: no register at offset 0x%X", offset);
  return g_scon.reg[offset / 4];
}
