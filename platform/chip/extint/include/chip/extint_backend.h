// External-interrupt model: the input lines, for tests and the `phone` program
// (card detect, charger, accessories).
#pragma once

#include "base/types.h"

// Level applied to an input line (lines default to low; kept over resets).
void extint_model_set_line(u32 line, bool high);
u32 extint_model_pending();  // pending-lines register
