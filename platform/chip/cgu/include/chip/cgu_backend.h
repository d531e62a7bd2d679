// Clock generation unit model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u32 cgu_model_gate_sc();   // clock enables of the system devices (1 = clock on)
u32 cgu_model_gate_iss();  // clock enables of the imaging devices
u32 cgu_model_sc_con();    // system PLL register as written
// The peripheral (bus) clock in Hz as the system PLL and the bus divider are programmed:
// the PLL gives 13 MHz x (feedback + 1) / ((pre-divider + 1) x (feed-forward + 1)), or in
// bypass 156 MHz (312 MHz with bit 17) / (feed-forward + 1); the bus divides it by
// (bits 12..15 + 1). The UARTs' baud generators run from it.
u32 cgu_model_peripheral_hz();
