// Factory test modes: what the start-up code asks of the factory-test code.
//
// First slice: the recognition of the factory-test starting-mode bytes and the factory
// test's background loop of starting mode 0xB0. The test modes themselves grow here.
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

// The factory test process.
constexpr t_ProcessName TAT_PROCESS = 68;
extern const t_OperationDescriptor s_tat_Idle[];
extern const t_ProcessNames s_NAMES_TAT;  // its names for the trace

// 1 for the factory-test starting-mode bytes 'O', '_', 0xCB and 0xDB, else 0. Sets the
// factory-test flags of the start-up status word: bit 30 for '_', bit 24 for 0xCB, bits 24
// and 30 for 0xDB.
u8 tat10_14IsTATModes(u8 byte);

// One pass of the factory test's background loop in customer mode (starting mode 0xB0),
// run by the background task after each watchdog kick in place of the power manager's
// pass. The handset never sleeps in this mode: the pass waits for the next interrupt.
void tat10_08BackGroundLoopInCustomerMode();
