// Watchdog model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u32 watchdog_model_remaining();   // counts left before expiry (the running count)
bool watchdog_model_running();
u32 watchdog_model_expiries();    // restarts requested since the process started
