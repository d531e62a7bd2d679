// The DSP model: bus face. The DSP shares the DPRAM (memory: ARENA_DPRAM, 2,048 16-bit
// words at 0x60000000) and the flag registers with the processor, and takes its commands
// through the parallel port at 0x60100000 (chip/pio.h); the behaviour is in dsp_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 DSP_DPRAM_BASE = 0x60000000;
constexpr u32 DSP_DPRAM_WORDS = 2048;
// The flag register unit between the processor and the DSP (32-bit slots, 16 bits used):
// 0x00..0x0C FRU_sc0..FRU_sc3 (processor to DSP), 0x10..0x1C FRU_dsp0..FRU_dsp3 (DSP to
// processor).
constexpr u32 FRU_MODEL_BASE = 0x60101000;

// Maps the flag registers, attaches the DSP behind the parallel port and to the time
// base's DSP interrupts and the reset unit's DSP line (chip_init).
void dsp_model_init();
