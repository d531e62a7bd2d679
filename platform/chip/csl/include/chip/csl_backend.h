// The companion device behind the control serial link, for tests and the board.
#pragma once

#include <vector>

#include "base/types.h"

u16 csl_model_companion_reg(u32 address);
void csl_model_set_companion_reg(u32 address, u16 value);
// The converter's inputs: a function of the channel (0..3) that gives the raw 12-bit value.
typedef u16 (*CslAdcFn)(void* ctx, u32 channel);
void csl_model_set_adc_source(CslAdcFn fn, void* ctx);
// Control words the companion received since the last clear (reads and writes).
const std::vector<u32>& csl_model_control_words();
const std::vector<u16>& csl_model_ramp_values();
void csl_model_clear_log();
// The ramp memory's sample `index` (0..79).
u16 csl_model_ramp_memory(u32 index);
// Fault knob: the next word sent collides on the link (collision status).
void csl_model_collide_next();
