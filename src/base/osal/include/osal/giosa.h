// The multimedia OS abstraction layer: first slice, its clock.
#pragma once

#include "base/types.h"

constexpr u32 GIOSA_ERR_ARGUMENT = 0x80000001;
// Writes the time since start in units of 1/scale seconds (1000: milliseconds), counted
// from the TDMA frames; 0, or GIOSA_ERR_ARGUMENT for a null output or a scale of 0.
u32 GIOSA_clockGetTime(u32* time, u32 scale);
