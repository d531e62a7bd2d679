// Small helpers shared by the device models (not part of any model's interface).
#pragma once

#include "base/types.h"
#include "platform/machine.h"

// A register access that the model does not implement: misuse fails loudly.
[[noreturn]] inline void chip_bad_access(const char* model, const char* what, u32 offset, u32 width) {
  machine_fatal("%s: %u-bit %s at offset 0x%03X: no such register", model, width * 8, what, offset);
}

// The value mask of an access width (1, 2 or 4 bytes).
constexpr u32 chip_width_mask(u32 width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (width * 8)) - 1; }
