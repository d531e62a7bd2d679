// Capture/compare timer model (two instances): bus face.
#pragma once

#include "base/types.h"

constexpr u32 SCTU_MODEL_INSTANCES = 2;
constexpr u32 SCTU_MODEL_BASE[SCTU_MODEL_INSTANCES] = {0x50409000, 0x5040A000};

void sctu_model_init();
