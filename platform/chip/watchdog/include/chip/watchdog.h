// Watchdog model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 WDRU_MODEL_BASE = 0x50503000;
// The cause the watchdog gives machine_request_restart().
constexpr u32 WDRU_MODEL_RESTART_CAUSE = 0x5744;  // "WD"
// The timer counts down one unit per millisecond.
constexpr u64 WDRU_MODEL_NS_PER_COUNT = 1000 * 1000;

void watchdog_model_init();
