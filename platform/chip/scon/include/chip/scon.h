// System controller model (pin multiplexers, pads, identification): bus face.
#pragma once

#include "base/types.h"

constexpr u32 SCON_MODEL_BASE = 0x50504000;
// Identification word at reset: chip identification field (bits 8..11) = 11.
constexpr u32 SCON_MODEL_ID_DEFAULT = 0x00000B00;

void scon_model_init();
