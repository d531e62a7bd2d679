// TDMA time base model: inspection for tests and the `phone` program.
#pragma once

#include "base/types.h"

u64 timebase_model_frames();           // frames begun since the last reset
u64 timebase_model_frame_start_ns();   // virtual time the current frame began (rounded up)
u32 timebase_model_fint1_count();      // FINT1 events since the last reset
u64 timebase_model_frame_start_t13();  // the current frame's start, in units of 1/13 ns
// The power-down unit's stop of the 13 MHz domain: no frame interrupt while stopped.
void timebase_model_set_clock_stopped(bool stopped);

// The DSP's two frame interrupts, as calls into the DSP model (run as hardware events):
// `frame` at every frame start while control bit 9 is set, `fint1` at the DSP's FINT1
// position while bit 10 is set. The board connects them once; null disconnects.
struct TimebaseDspLines {
  void (*frame)();
  void (*fint1)();
};
void timebase_model_connect_dsp(const TimebaseDspLines* lines);
