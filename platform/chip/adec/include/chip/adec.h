// Address decoder model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 ADEC_MODEL_BASE = 0x50300000;

void adec_model_init();
