// External-interrupt model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 EXTINT_MODEL_BASE = 0x50303000;
constexpr u32 EXTINT_MODEL_LINES = 24;

void extint_model_init();
