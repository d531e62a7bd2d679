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

// The factory test mode of the factory-test process: its radio module's result call-back
// (imdsp50_14InitModuleDSP) installed and the mode on. Only a factory image enters it (the
// start-up built with factory access): the radio module then transmits and programs the
// companion chip at a PC's command. A shipped image refuses, installs nothing and leaves
// the mode off. Called once in the factory-test start.
void tat10_10TatConfiguration();
// 1 once the factory test mode is on.
extern u8 v_tat_TestMode;

// One pass of the factory test's background loop in customer mode (starting mode 0xB0),
// run by the background task after each watchdog kick in place of the power manager's
// pass. The handset never sleeps in this mode: the pass waits for the next interrupt.
void tat10_08BackGroundLoopInCustomerMode();

// ---- the SIM-card decision and the loop-back flag ------------------------------------------------
// Non-zero while an engineering loop-back test is prepared (no melody starts then).
extern u8 gv_ed_Loopback_Test_Ready;
// Non-zero once the factory's auto-test was started (its reason: 249, 251, 253 or 252).
extern u8 v_mat_AutotestStarted;
// With 68 and the administrative data: 249, 251 or 253 when the data begin with the first,
// second or third test-card identity of parameter block 0x0702 (the factory's auto-test
// starts), 34 for the fourth, 51 for none. With 252 (SIM out) the auto-test starts. Only a
// factory image recognises test cards or starts the auto-test: a shipped image answers 51
// (and 252) and starts nothing.
u8 mat73_05StartAutotestMode(u8 value, const u8* data);
// The flags back to their power-on values.
void mat73_InitData();
