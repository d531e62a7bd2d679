// GPIO model: the outside world of the pins, for tests and the `phone` program.
#pragma once

#include "base/types.h"

// Level that the outside world applies to an input pin (pins default to low).
void gpio_model_set_input(u32 bank, u32 pin, bool high);
// Level on a pin: the driven level when it is an output, else the outside level.
bool gpio_model_pin(u32 bank, u32 pin);
u32 gpio_model_output(u32 bank);     // output register
u32 gpio_model_direction(u32 bank);  // direction register (1 = output)

// A device on the board that watches the pins of a bank: called after every write of the
// bank's output or direction register with the new words. Registered once per process
// (a second registration of the same function and context is ignored).
typedef void (*GpioWatchFn)(void* ctx, u32 bank, u32 output, u32 direction);
void gpio_model_watch(u32 bank, GpioWatchFn fn, void* ctx);
