// Keypad scanner model: the key matrix as the outside world drives it, for the board's
// keypad, tests and the `phone` program.
#pragma once

#include "base/types.h"

// Closes (down) or opens the switch at a row and column of the matrix (0..4 each). The
// scanner sees the change after its debounce time. The matrix is the outside world's:
// it is kept over resets (a key held down stays down).
void kbs_model_set_key(u32 row, u32 column, bool down);
bool kbs_model_key(u32 row, u32 column);
void kbs_model_release_all();

// Fault knob: the scanner reports an error event (as it would for a matrix it cannot
// resolve) at its next debounce.
void kbs_model_inject_error();

// What the scanner reported since the last reset: press and release events latched.
u32 kbs_model_press_events();
u32 kbs_model_release_events();
// The debounce time the control register asks for, in nanoseconds.
u64 kbs_model_debounce_ns();
