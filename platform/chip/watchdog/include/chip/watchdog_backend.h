// Watchdog model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u32 watchdog_model_remaining();   // counts left before expiry (the running count)
bool watchdog_model_running();
u32 watchdog_model_expiries();    // restarts requested since the process started
// The DSP's reset line (control bit 2, the DSP held in reset while 0): `fn` is called
// with the new level at every change and at every reset of the unit. Null disconnects.
void watchdog_model_connect_dsp_reset(void (*fn)(bool held));
