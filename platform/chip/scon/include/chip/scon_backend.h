// System controller model: inspection and the chip variant, for tests and `phone`.
#pragma once

#include "base/types.h"

// The identification word the next reads return (the chip-variant check reads bits
// 8..11). Kept over resets; the default is SCON_MODEL_ID_DEFAULT.
void scon_model_set_id(u32 id);
u32 scon_model_reg(u32 offset);  // any implemented register, by offset
