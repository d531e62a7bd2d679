// Video display engine model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 VDE_MODEL_BASE = 0x50230000;

void vde_model_init();  // maps the registers and registers the reset hook (chip_init)
