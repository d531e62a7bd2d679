// Interrupt combiner of the imaging block: bus face.
#pragma once

#include "base/types.h"

constexpr u32 ISS2INT_MODEL_BASE = 0x50290000;
// Unit request bits (the same in every register).
constexpr u32 ISS2INT_UNIT_CAM = 0;
constexpr u32 ISS2INT_UNIT_JDU = 1;
constexpr u32 ISS2INT_UNIT_VDE = 2;
constexpr u32 ISS2INT_UNIT_IPP = 3;
constexpr u32 ISS2INT_UNITS = 9;  // with the register-list sequencer (8)

void iss2int_model_init();  // maps the registers and registers the reset hook (chip_init)
