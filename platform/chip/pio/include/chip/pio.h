// Parallel I/O port model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 PIO_MODEL_BASE = 0x60100000;

void pio_model_init();
