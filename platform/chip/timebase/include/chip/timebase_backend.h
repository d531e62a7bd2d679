// TDMA time base model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u64 timebase_model_frames();           // frames begun since the last reset
u64 timebase_model_frame_start_ns();   // virtual time the current frame began (rounded up)
u32 timebase_model_fint1_count();      // FINT1 events since the last reset
// The power-down unit's stop of the 13 MHz domain: no frame interrupt while stopped.
void timebase_model_set_clock_stopped(bool stopped);
