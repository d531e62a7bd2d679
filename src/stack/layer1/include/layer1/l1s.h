// Layer 1 as the rest of the handset sees it: the TDMA frame number and the routine that
// runs once in every TDMA frame.
//
// The frame number is the air interface's FN: it counts TDMA frames (60/13 ms each) and
// wraps at the hyperframe, 2,715,648 frames (about 3 h 28 min). The trace records and the
// error entries of the message history stamp themselves with it.
#pragma once

#include "base/types.h"

constexpr u32 L1S_HYPERFRAME = 26u * 51u * 2048u;  // 2,715,648 frames

// The current TDMA frame number: layer 1's own count, and once a serving cell is
// synchronised, that cell's frame number. No side effects, callable from any context.
u32 l1s9_43GetFn();

// Layer 1's frame routine: called once in every frame interrupt (the hardware layer's
// frame function, installed by the environment process at power-on). Advances the frame
// number, reads the results of earlier frames and plans the next one with the hardware
// layer's burst and block controls.
void l1s58_9TdmaInterrupt();

// The frame routine's data to its power-on values, the frame number back to 0, no work
// planned (at every start: by whoever starts the frames, before the routine first runs,
// and by layer 1's task).
void l1s_InitData();

// Gives the hardware layer layer 1's early-results call-back (by the frame routine's first
// run after a start, once the hardware layer runs, before it plans anything).
void l1s7_0InitGlobal();

// Layer 1's mode as the power manager reads it: 0 no network activity (idle without a
// cell), 1 active (a connection: no deep sleep), 2 idle on a cell (paging), 5 packet idle.
// It is layer 1's to set; 0 at start.
extern u8 v_l1s_Mode;
// 1 when layer 1's frequency offset is stable (read by the calibration decision).
extern u8 v_l1s_FoiStabilized;

// The body of layer 1's asynchronous task (task 1, entered through RtkTask1).
void l1a0_2AsynchTask();
