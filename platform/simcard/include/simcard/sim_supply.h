// The power-management chip's external SIM interface: the supply the SIM card runs on.
//
// Registers of the power chip it owns (reached by the handset through the chip's register
// access, the interrupt process HECI):
//   44  control: bit 0 supply level (1: class B, 3 V; 0: class C, 1.8 V), bit 4 interface
//       enabled, bit 5 low-power mode; other bits kept.
//   45  status: bit 1 the external SIM interface is present (always on this board).
// Interrupts of the power chip it raises (interrupt numbers): 21 SIM supply ready (1 ms
// after bit 4 is set), 16 SIM undervoltage, 17 card inserted, 18 card extracted.
//
// The board's power-chip model routes its register 44 writes here and takes the interrupts
// (pmu_model_raise). Fault knob: sim_supply_undervoltage().
#pragma once

#include "base/types.h"

typedef void (*SimSupplyInterruptFn)(u32 interrupt);

constexpr u8 SIM_SUPPLY_REG_CONTROL = 44;
constexpr u8 SIM_SUPPLY_REG_STATUS = 45;
constexpr u32 SIM_SUPPLY_INT_UNDERVOLTAGE = 16;
constexpr u32 SIM_SUPPLY_INT_INSERTED = 17;
constexpr u32 SIM_SUPPLY_INT_EXTRACTED = 18;
constexpr u32 SIM_SUPPLY_INT_READY = 21;

// Registers the reset hook and the power chip's interrupt input (board_init).
void sim_supply_install(SimSupplyInterruptFn sink);
u8 sim_supply_read(u8 reg);
void sim_supply_write(u8 reg, u8 value);
void sim_supply_set_interrupt_sink(SimSupplyInterruptFn sink);
// Raises the undervoltage interrupt now.
void sim_supply_undervoltage();
bool sim_supply_enabled();
u32 sim_supply_mv();  // 3000 or 1800 (the level bit), 0 while disabled
// The card reports its removal and insertion here (sim_card_remove/insert).
void sim_supply_card_event(bool inserted);
