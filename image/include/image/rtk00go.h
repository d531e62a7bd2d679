// The kernel configuration of the handset.
//
// Rtk00Go creates, from the configuration's tables, every pool, task (with its mailbox),
// timer, semaphore and envelope, the process table and the initial process instances,
// installs the trace facility's process trace points, starts every task
// and switches to the background task. The start-up code calls it once, after the hardware
// is initialised, on the reset context in supervisor mode with interrupts masked, with the
// host arena released (it lays out its memory there). It never returns.
#pragma once

#include "base/types.h"

// On the host every task stack holds at least RTK_HOST_MIN_STACK bytes; the user interface's
// task holds more, for its vector-font engine, which on the host is FreeType.
constexpr u8 RTK00_FONT_ENGINE_TASK = 15;
constexpr u32 RTK00_FONT_ENGINE_HOST_STACK = 256 * 1024;

[[noreturn]] void Rtk00Go();
