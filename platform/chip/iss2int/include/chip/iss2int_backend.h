// Interrupt combiner of the imaging block: the request lines of the imaging units, for
// the unit models (wired by chip_init) and tests.
#pragma once

#include "base/types.h"

// The request line of unit `unit` (0..8): level-sensitive, asserted until the unit
// releases it.
void iss2int_model_set_unit(u32 unit, bool asserted);
u32 iss2int_model_status();  // the units' request lines
