// GPIO model: bus face (five banks).
#pragma once

#include "base/types.h"

constexpr u32 GPIO_MODEL_BANKS = 5;
constexpr u32 GPIO_MODEL_BASE[GPIO_MODEL_BANKS] = {0x50304000, 0x50305000, 0x5030D000, 0x5030E000,
                                                  0x5030F000};

void gpio_model_init();
