// Shared between the files of the board's devices; not a public interface.
#pragma once

#include "base/types.h"

void board_i2c_devices_install();
void board_backlight_install();
void board_accessories_install();
// Sets and clears bits of a power-management chip register (no interrupt).
void pmu_model_set_bits(u32 reg, u8 set, u8 clear);
// Puts the comparator registers back to what the plugged accessories say.
void acc_model_reset_comparators();
