// Power-down control unit model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 PDCU_MODEL_BASE = 0x50502000;
// The wake-up unit's registers in the same block.
constexpr u32 PDCU_WAKEUP_MASK = PDCU_MODEL_BASE + 0x20;
constexpr u32 PDCU_WAKEUP_SECOND = PDCU_MODEL_BASE + 0x24;

void pdcu_model_init();
