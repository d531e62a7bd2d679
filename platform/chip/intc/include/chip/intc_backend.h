// Interrupt controller model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u32 intc_model_raw();            // lines asserted by the device models
u32 intc_model_mask();           // mask register (bit set = blocked)
u32 intc_model_level(u32 source);  // low 3 bits of the source's control byte
u32 intc_model_in_service_depth();  // interrupts acknowledged and not yet ended
u32 intc_model_acknowledged(u32 source);  // times the source was taken through the vector
