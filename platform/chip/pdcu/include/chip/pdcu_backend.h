// Power-down control unit model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

bool pdcu_model_powered_down();   // between a power-down entry and its wake-up
u32 pdcu_model_power_downs();     // power-down entries since the last reset
u32 pdcu_model_counted_power_downs();  // of them, sleeps or stops for a count of frames
u32 pdcu_model_con();
u32 pdcu_model_wake_mask();
