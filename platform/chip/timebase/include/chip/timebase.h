// TDMA time base model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 TBU_MODEL_BASE = 0x50501000;

void timebase_model_init();
