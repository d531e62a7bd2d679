// Clock generation unit model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u32 cgu_model_gate_sc();   // clock enables of the system devices (1 = clock on)
u32 cgu_model_gate_iss();  // clock enables of the imaging devices
u32 cgu_model_sc_con();    // system PLL register as written
