// The start-up's part of a test image: what every test kit that runs processes on the
// kernel takes from the image instead of wiring its own.
//
//   sk_StartUpUnits()   from the reset context, before the kernel runs (the kernel test
//                       kit's `before_kernel`): the region initialiser of a cold start (the
//                       libraries' data at their power-on values, the interrupt source
//                       table, the protected words cleared, the arenas laid out anew) and
//                       the chip's units as a cold start sets them up
//                       (din0_9HardwareInit: driver table, interrupt controller with the
//                       start-up's dispatcher as the kernel's interrupt entry, DMA, GPIO,
//                       system timers, both UARTs polled); the watchdog is left off, as no
//                       background task kicks it in a kit.
//   sk_StartFrames()    the TDMA frame interrupt as the environment process starts it: the
//                       time base raises it on source 20, served by the start-up's frame
//                       treatment (kernel tick, system time, sleep timers); the hardware
//                       layer runs layer 1's frame routine and layer 1's frame number is
//                       the trace's, as ENV and layer 1's task set them up.
//   sk_RaiseTestSource  a test's own interrupt: line 12 of the interrupt controller (no
//                       device uses it), served through the start-up's interrupt table like
//                       every source. The handler set by sk_SetTestSourceHandler runs there.
//   sk_ErrorReports     the codes of the error handler's reports in its history, oldest
//                       first, from entry `from` to the newest (the region initialiser
//                       empties the history at every start).
#pragma once

#include <vector>

#include "base/types.h"

void sk_SetTestSourceHandler(void (*handler)());
void sk_StartUpUnits();
// As sk_StartUpUnits, with the region initialiser of a restart: the protected area kept.
void sk_RestartUnits();
void sk_StartFrames();
void sk_RaiseTestSource();
std::vector<u32> sk_ErrorReports(u32 from = 0);
