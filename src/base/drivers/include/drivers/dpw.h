// The power manager's sleep-veto word, the first slice of the power and sleep management:
// every component that must keep the processor awake sets its bit with interrupts masked
// and clears it when done; the power manager sleeps only while the word allows it.
#pragma once

#include "base/types.h"

extern volatile u32 v_dpw_SleepBitField;
constexpr u32 DPW_SLEEP_BIT_I2C = 1u << 9;  // an I2C transfer runs

// Sets or clears bits with IRQ and FIQ masked.
void dpw_SetSleepBits(u32 bits);
void dpw_ClearSleepBits(u32 bits);
// The word back to its power-on value (start-up's driver data).
void dpw_InitData();
