// Keypad scanner model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 KBS_MODEL_BASE = 0x50308000;
constexpr u32 KBS_MODEL_ROWS = 5;
constexpr u32 KBS_MODEL_COLUMNS = 5;

void kbs_model_init();  // maps the registers and registers the reset hook (chip_init)
