// Power and sleep management: the sleep-veto word.
//
// First slice: every component that must keep the processor awake sets its own bit (with
// interrupts masked) and clears it when done; the background task's power manager, which
// reads the word to decide whether and how deeply the processor may sleep, grows here.
#pragma once

#include "base/types.h"

// A set bit forbids or restricts sleep.
extern volatile u32 v_dpw_SleepBitField;

// Bits of the word (those with a user so far).
constexpr u32 DPW_SLEEP_BIT_I2C = 1u << 9;  // an I2C transfer runs
constexpr u32 DPW_SLEEP_FLASH = 1u << 24;   // a flash sector erase runs
constexpr u32 DPW_SLEEP_MELODY = 1u << 5;   // a tone melody plays on the tone generator

// Sets or clears bits with IRQ and FIQ masked.
void dpw_SetSleepBits(u32 bits);
void dpw_ClearSleepBits(u32 bits);
// The word back to its power-on value (no veto); the start-up runs it at every start.
void dpw_InitData();
