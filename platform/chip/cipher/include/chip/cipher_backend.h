// The ciphering coprocessors' models: inspection for tests.
#pragma once

#include <string>

#include "base/types.h"

// UCC: blocks computed since the last reset of the machine.
u32 ucc_model_blocks_computed();

// GEAC: what the unit was fed since the last time its control register went to 0 from
// another value, one token per access: "C<hex>" a control write, "W" an input halfword,
// "R16" / "R8" an output read. The keystream the unit gives is not a GEA keystream: the
// GPRS algorithms GEA1 and GEA2 are not public, so each output read returns the next
// value of a counter (1, 2, 3, ... as halfwords, their low byte as bytes), which lets a
// test see which output went into which byte.
std::string geac_model_transcript();
// True when the last initialisation phases (key words, clocking phases) followed the
// feeding sequence of the unit's variant before the keystream phases began; false after a
// mis-fed sequence (an output read, or a keystream phase, too early or out of order).
bool geac_model_feed_ok();
