// Parallel I/O port model: the companion device behind the port, for tests and the `phone`
// program. The companion takes every halfword the handset writes and offers halfwords for
// the handset to read; a script may answer each word it takes. (The DSP's model takes its
// place when the DSP joins.)
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "base/types.h"

// Halfwords queued for the handset to read (read data available until they are taken).
void pio_model_companion_send(std::span<const u16> words);
// Every halfword the handset wrote since the last reset, in order.
const std::vector<u16>& pio_model_companion_received();
// Whether the companion takes words now (the port's write-side ready bit); ready at reset.
void pio_model_companion_set_ready(bool ready);
// Called (as a hardware event) with each halfword the handset writes; null for none.
void pio_model_companion_set_script(std::function<void(u16 word)> script);
// Halfwords queued and not yet read by the handset.
u32 pio_model_companion_pending();
