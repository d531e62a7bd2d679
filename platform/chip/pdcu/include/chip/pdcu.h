// Power-down control unit model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 PDCU_MODEL_BASE = 0x50502000;

void pdcu_model_init();
