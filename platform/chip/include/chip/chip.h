// The baseband chip: every on-chip device model, mapped on the register bus at the
// addresses the drivers use, with the wiring between them (interrupt lines, DMA requests,
// clocks). The board (platform/board) puts the chip together with the devices around it.
//
// chip_init() maps each model once per process and registers its reset hook with the
// machine, so that machine_power_on() and machine_reset() put every register back to its
// reset value. Call it once before the first power-on (the `phone` program, each test).
#pragma once

#include "base/types.h"

void chip_init();

// Units shared by the models' clocks. Virtual time is in ns; the chip's clocks are
// multiples of 13 MHz, so models that must stay exact over long runs count in 1/13 ns.
constexpr u64 CHIP_T13_PER_NS = 13;
// One TDMA quarter bit is 12/13 us = 12000 units of 1/13 ns; a frame is 5000 of them.
constexpr u64 CHIP_T13_PER_QUARTER_BIT = 12000;
constexpr u64 CHIP_QUARTER_BITS_PER_FRAME = 5000;

// Rounds a time in 1/13 ns up to the next whole ns (events fire at whole ns).
constexpr u64 chip_t13_to_ns_ceil(u64 t13) { return (t13 + CHIP_T13_PER_NS - 1) / CHIP_T13_PER_NS; }
