// The power chip's external SIM interface (see simcard/sim_supply.h).
//
// Registers 44 and 45 and four interrupts of the power-management chip. Enabling the
// interface (bit 4 of register 44) ramps the supply up: 1 ms later the SIM-ready interrupt
// comes. Clearing it switches the supply off at once. Left out: the supply's voltage on
// the card's contacts (the SIM interface's own supply bit switches the card; this model
// gives the class the card runs at), the low-power mode's effect (the bit is kept).
#include "simcard/sim_supply.h"

#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u64 kRampNs = 1000000;

struct Supply {
  u8 control = 0;
  VtimeEventId ramp = 0;
};
Supply g_supply;
SimSupplyInterruptFn g_sink = nullptr;

void interrupt(u32 n) {
  if (g_sink != nullptr) g_sink(n);
}

void on_ready(void*) {
  g_supply.ramp = 0;
  interrupt(SIM_SUPPLY_INT_READY);
}

void supply_reset(void*) {
  if (g_supply.ramp != 0) vtime_cancel(g_supply.ramp);
  g_supply = Supply{};
}

}  // namespace

void sim_supply_install(SimSupplyInterruptFn sink) {
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    machine_add_reset_hook(supply_reset, nullptr);
  }
  g_sink = sink;
}

u8 sim_supply_read(u8 reg) {
  if (reg == SIM_SUPPLY_REG_CONTROL) return g_supply.control;
  if (reg == SIM_SUPPLY_REG_STATUS) return 0x02;
  return 0;
}

void sim_supply_write(u8 reg, u8 value) {
  if (reg != SIM_SUPPLY_REG_CONTROL) return;
  const bool was = (g_supply.control & 0x10) != 0;
  g_supply.control = value;
  const bool on = (value & 0x10) != 0;
  if (on && !was) g_supply.ramp = vtime_schedule_in(kRampNs, on_ready, nullptr, "sim-supply");
  if (!on && g_supply.ramp != 0) {
    vtime_cancel(g_supply.ramp);
    g_supply.ramp = 0;
  }
}

void sim_supply_set_interrupt_sink(SimSupplyInterruptFn sink) { g_sink = sink; }
void sim_supply_undervoltage() { interrupt(SIM_SUPPLY_INT_UNDERVOLTAGE); }
bool sim_supply_enabled() { return (g_supply.control & 0x10) != 0; }
u32 sim_supply_mv() {
  if (!sim_supply_enabled()) return 0;
  return (g_supply.control & 0x01) != 0 ? 3000 : 1800;
}
void sim_supply_card_event(bool inserted) { interrupt(inserted ? SIM_SUPPLY_INT_INSERTED : SIM_SUPPLY_INT_EXTRACTED); }
