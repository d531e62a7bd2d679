// Capture/compare timer model: inspection and fault knobs for tests.
#pragma once

#include "base/types.h"

u32 sctu_model_counter(u32 instance);  // counter now
u32 sctu_model_status(u32 instance);   // status register
// Sets status bits as the hardware would (a test makes an event pending at will).
void sctu_model_force_status(u32 instance, u32 bits);
