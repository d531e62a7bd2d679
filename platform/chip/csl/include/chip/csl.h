// The control serial link (base 0x50301000, interrupt source 9) and the companion device
// behind it: register face. The model is described in csl_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 CSL_MODEL_BASE = 0x50301000;
constexpr u32 CSL_MODEL_SOURCE = 9;
constexpr u32 CSL_MODEL_CTL_FIFO = 4;   // words the control FIFO holds
constexpr u32 CSL_MODEL_RAMP_FIFO = 4;  // values the ramp FIFO holds
constexpr u64 CSL_MODEL_NS_PER_WORD = 2000;

// The companion device's registers (6-bit addresses, 12-bit values). A control word
// {address in bits 0..5, data in bits 6..17} writes the register; a word to address 0 asks
// for the register named by its data, whose value comes back into every read register
// whose filter holds that address. The converter: registers 59..62 are its results of
// channels 0..3 and register 42 channel 0 as measured during a transmit burst (read only;
// the board's analogue model feeds them); a command word to register 57 with bit 5 set
// (0xA0) starts a conversion, which register 58 reports done in its bit 6 until the next
// command word without it (0x80, stop).
constexpr u32 COMPANION_REG_ADC0 = 59;
constexpr u32 COMPANION_REG_ADC_TX = 42;
constexpr u32 COMPANION_REG_ADC_COMMAND = 57;
constexpr u32 COMPANION_REG_ADC_STATUS = 58;
// The power amplifier's ramp memory: register 34 its address, register 35 a sample written
// at the address; the ramp FIFO's values fill it from the address on.
constexpr u32 COMPANION_REG_RAMP_ADDRESS = 34;
constexpr u32 COMPANION_REG_RAMP_DATA = 35;
constexpr u32 COMPANION_RAMP_MEMORY = 80;

typedef void (*CslIrqFn)(u32 source, bool level);
void csl_model_install();
void csl_model_connect(CslIrqFn irq);
