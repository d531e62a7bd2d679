// Clock generation unit model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 CGU_MODEL_BASE = 0x50500000;
constexpr u32 CGU_MODEL_COUNTER = 0x50508000;  // free-running cycle counter

void cgu_model_init();
