// System control coprocessor model: inspection for tests.
#pragma once

#include "base/types.h"
#include "chip/cp15.h"

u32 cp15_model_operations(Cp15Op op);    // how often each operation ran since the last reset
u32 cp15_model_last_address(Cp15Op op);  // the address the operation was last given
