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
// The voice codec's registers (plain registers of the model; the audio device writes them):
// 2 power with the microphone bias, 48 receive mode (bits 0-3 loudspeaker and earpiece
// outputs, 4-7 DC settings, 8 earpiece polarity, 9 left-right sum), 49 receive gain (bits
// 0-3 headset, 4-5 volume, 6-9 earpiece gain), 51 transmit mode (input selection, gain,
// dither, chopper), 52 digital interface mode, 53 and 54 the transmit and receive slots on
// the voice bus, 55 DAC (bit 0 stereo, bits 1-4 frequency), 56 ADC (bit 0 stereo, bits 1-2
// frequency).
constexpr u32 COMPANION_REG_CODEC_POWER = 2;
constexpr u32 COMPANION_REG_CODEC_RX_MODE = 48;
constexpr u32 COMPANION_REG_CODEC_RX_GAIN = 49;
constexpr u32 COMPANION_REG_CODEC_TX_MODE = 51;
constexpr u32 COMPANION_REG_CODEC_INTERFACE = 52;
constexpr u32 COMPANION_REG_CODEC_TX_SLOTS = 53;
constexpr u32 COMPANION_REG_CODEC_RX_SLOTS = 54;
constexpr u32 COMPANION_REG_CODEC_DAC = 55;
constexpr u32 COMPANION_REG_CODEC_ADC = 56;

typedef void (*CslIrqFn)(u32 source, bool level);
void csl_model_install();
void csl_model_connect(CslIrqFn irq);
