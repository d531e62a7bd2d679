// The I2C buses: the devices attached to them and what happened on the wires, for the
// device models of the board, tests and the `phone` program.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

// A device on a bus, addressed by its 8-bit write address (bit 0 clear).
struct IicDeviceOps {
  // START (or repeated START) addressed to the device; read is the direction bit. The
  // result is the acknowledge of the address.
  bool (*select)(void* ctx, bool read);
  // A byte written by the master; the result is the device's acknowledge.
  bool (*write)(void* ctx, u8 byte);
  // A byte the master reads.
  u8 (*read)(void* ctx);
  // STOP after the device was selected.
  void (*stop)(void* ctx);
};
void iic_model_attach(u32 bus, u8 address, const IicDeviceOps* ops, void* ctx);

// Every condition on a bus since the last clear, as text: "S", "Sr" (repeated START),
// "P" (STOP), "A12" (address byte 0x12 acknowledged), "N12" (not acknowledged), "W3F"
// (data byte written), "R05" (data byte read).
const std::vector<std::string>& iic_model_wire(u32 bus);
void iic_model_clear_wire(u32 bus);

// Fault knob: a device holds the data line low, as after a master was reset in the middle
// of a read. A START is then lost (arbitration), until nine clock pulses are seen on the
// clock pin driven as a general-purpose output (the bus-release routine); the data line
// is then free again.
void iic_model_hold_sda(u32 bus);
bool iic_model_sda_held(u32 bus);
// Clock pulses seen on the bus's clock pin while it was a general-purpose output.
u32 iic_model_gpio_pulses(u32 bus);
// Fault knob: a device stretches the clock after `entries` more entries have moved; the
// bus then stops until the controller is soft-reset or nine clock pulses are seen.
void iic_model_stall_after(u32 bus, u32 entries);
bool iic_model_stalled(u32 bus);
