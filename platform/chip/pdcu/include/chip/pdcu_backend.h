// Power-down control unit model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

bool pdcu_model_powered_down();   // between a power-down entry and its wake-up
u32 pdcu_model_power_downs();     // power-down entries since the last reset
