// GPIO model: the outside world of the pins, for tests and the `phone` program.
#pragma once

#include "base/types.h"

// Level that the outside world applies to an input pin (pins default to low).
void gpio_model_set_input(u32 bank, u32 pin, bool high);
// Level on a pin: the driven level when it is an output, else the outside level.
bool gpio_model_pin(u32 bank, u32 pin);
u32 gpio_model_output(u32 bank);     // output register
u32 gpio_model_direction(u32 bank);  // direction register (1 = output)
