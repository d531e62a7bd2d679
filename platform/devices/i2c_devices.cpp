// The devices on the board's first I2C bus (see devices/pmu.h).
//
// What drivers rely on: the register pointer set by the first byte written and moved by
// each byte, status registers 1..4 cleared by reading, the interrupt line following the
// unmasked status bits, registers 8..11 and 12..15 of the power code reaching registers
// 0..3 and 8..11 of the clock chip.
//
// Registers 44 and 45 are the external SIM interface's (simcard/sim_supply.h): writes of
// register 44 reach the SIM supply model, register 45 reads as it says.
//
// Fault knob: the power-management chip refuses its address (pmu_model_refuse).
//
// Left out: what the regulator and charger values do (they are kept and logged), the
// clock chip's counting (tests set it).
#include <array>
#include <cstring>

#include "chip/extint_backend.h"
#include "chip/iic_backend.h"
#include "devices/accessories.h"
#include "devices/pmu.h"
#include "devices_internal.h"
#include "platform/machine.h"
#include "simcard/sim_supply.h"

namespace {

struct RegDevice {
  explicit RegDevice(const char* n) : name(n) {}
  const char* name;
  std::array<u8, 256> regs{};
  u32 size = 256;
  u32 pointer = 0;
  bool pointer_set = false;  // the first byte of a write selection is the register number
  bool has_registers = true;
  u32 refuse = 0;
  std::vector<u16> writes;
  std::vector<u8> raw;
  void (*on_read)(RegDevice* d, u32 reg) = nullptr;
  void (*on_write)(RegDevice* d, u32 reg) = nullptr;
};

RegDevice g_pmu{"pmu"};
RegDevice g_clock{"clock-chip"};
RegDevice g_amp{"amplifier"};
RegDevice g_fm{"fm"};
RegDevice g_raw{"raw"};

constexpr u32 kStatus0 = 1;
constexpr u32 kMask0 = 18;

bool irq_asserted() {
  for (u32 k = 0; k < 4; ++k) {
    if ((g_pmu.regs[kStatus0 + k] & ~g_pmu.regs[kMask0 + k]) != 0) return true;
  }
  return false;
}

// The chip's interrupt output: low (active) while an unmasked status bit is set.
void update_irq() { extint_model_set_line(PMU_IRQ_EXTINT_LINE, !irq_asserted()); }

void pmu_after_read(RegDevice* d, u32 reg) {
  if (reg >= kStatus0 && reg < kStatus0 + 4) d->regs[reg] = 0;
  update_irq();
}
void pmu_after_write(RegDevice* d, u32 reg) {
  // The external SIM interface's control register drives the SIM supply model.
  if (reg == SIM_SUPPLY_REG_CONTROL) sim_supply_write(static_cast<u8>(reg), d->regs[reg]);
  update_irq();
}

bool dev_select(void* ctx, bool read) {
  auto* d = static_cast<RegDevice*>(ctx);
  if (d->refuse > 0) {
    --d->refuse;
    return false;
  }
  if (!read) d->pointer_set = false;
  return true;
}

bool dev_write(void* ctx, u8 byte) {
  auto* d = static_cast<RegDevice*>(ctx);
  if (!d->has_registers) {
    d->raw.push_back(byte);
    return true;
  }
  if (!d->pointer_set) {
    d->pointer = byte;
    d->pointer_set = true;
    return true;
  }
  const u32 reg = d->pointer % d->size;
  d->regs[reg] = byte;
  d->writes.push_back(static_cast<u16>((reg << 8) | byte));
  d->pointer = reg + 1;
  if (d->on_write != nullptr) d->on_write(d, reg);
  return true;
}

u8 dev_read(void* ctx) {
  auto* d = static_cast<RegDevice*>(ctx);
  const u32 reg = d->pointer % d->size;
  const u8 v = d->regs[reg];
  d->pointer = reg + 1;
  if (d->on_read != nullptr) d->on_read(d, reg);
  return v;
}

void dev_stop(void*) {}

const IicDeviceOps kOps = {dev_select, dev_write, dev_read, dev_stop};

void reset_devices(void*) {
  for (RegDevice* d : {&g_pmu, &g_clock, &g_amp, &g_fm, &g_raw}) {
    d->regs.fill(0);
    d->pointer = 0;
    d->pointer_set = false;
    d->refuse = 0;
    d->writes.clear();
    d->raw.clear();
  }
  for (u32 k = 0; k < 4; ++k) g_pmu.regs[kMask0 + k] = 0xFF;
  g_pmu.regs[SIM_SUPPLY_REG_STATUS] = sim_supply_read(SIM_SUPPLY_REG_STATUS);
  acc_model_reset_comparators();
  update_irq();
}

}  // namespace

// Shared with the accessory model (accessories.cpp).
void pmu_model_set_bits(u32 reg, u8 set, u8 clear) {
  g_pmu.regs[reg] = static_cast<u8>((g_pmu.regs[reg] | set) & ~clear);
}

void board_i2c_devices_install() {
  g_pmu.size = PMU_NB_REGS;
  g_pmu.on_read = pmu_after_read;
  g_pmu.on_write = pmu_after_write;
  g_raw.has_registers = false;
  iic_model_attach(0, PMU_I2C_ADDRESS, &kOps, &g_pmu);
  iic_model_attach(0, CLOCK_CHIP_I2C_ADDRESS, &kOps, &g_clock);
  iic_model_attach(0, AMP_I2C_ADDRESS, &kOps, &g_amp);
  iic_model_attach(0, FM_I2C_ADDRESS, &kOps, &g_fm);
  iic_model_attach(0, RAW_I2C_ADDRESS, &kOps, &g_raw);
  machine_add_reset_hook(reset_devices, nullptr);
  reset_devices(nullptr);
}

u8 pmu_model_reg(u32 reg) { return reg < PMU_NB_REGS ? g_pmu.regs[reg] : 0; }
void pmu_model_set_reg(u32 reg, u8 value) {
  if (reg >= PMU_NB_REGS) machine_fatal("pmu: no register %u", reg);
  g_pmu.regs[reg] = value;
  update_irq();
}
void pmu_model_raise(u32 interrupt) {
  if (interrupt >= 32) machine_fatal("pmu: no interrupt %u", interrupt);
  g_pmu.regs[kStatus0 + interrupt / 8] |= static_cast<u8>(1u << (interrupt % 8));
  update_irq();
}
const std::vector<u16>& pmu_model_writes() { return g_pmu.writes; }
void pmu_model_clear_writes() { g_pmu.writes.clear(); }
void pmu_model_refuse(u32 n) { g_pmu.refuse = n; }
bool pmu_model_irq_asserted() { return irq_asserted(); }
u8 clock_chip_model_reg(u32 reg) { return g_clock.regs[reg & 0xFF]; }
void clock_chip_model_set_reg(u32 reg, u8 value) { g_clock.regs[reg & 0xFF] = value; }
u8 amp_model_reg(u32 reg) { return g_amp.regs[reg & 0xFF]; }
u8 fm_model_reg(u32 reg) { return g_fm.regs[reg & 0xFF]; }
const std::vector<u8>& raw_device_model_bytes() { return g_raw.raw; }
