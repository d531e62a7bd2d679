// Power and sleep management: the sleep-veto bit field.
//
// First slice: the word in which every component that must not be interrupted by a sleep
// sets its own bit (with interrupts masked) and clears it when done. The background task's
// power manager, which reads it to decide whether and how deeply the processor may sleep,
// grows here.
#pragma once

#include "base/types.h"

// A set bit forbids or restricts sleep.
extern u32 v_dpw_SleepBitField;

// Bits of the word (those with a user so far).
constexpr u32 DPW_SLEEP_FLASH = 1u << 24;  // a flash sector erase runs

// Puts the word back to its power-on value (no veto); the start-up runs it at every start.
void dpw_InitData();
