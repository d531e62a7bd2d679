// Shared between the start-up code's files. Not a public interface (tests reach it through
// startup_test_access.h).
#pragma once

#include "base/types.h"
#include "startup/startup.h"

// Puts the interrupt source table, the transfer modes and the hooks back to their initial
// content (region mode 6).
void din1_InitIntData();
// Sets a source's state with interrupt requests masked.
void din1_SetState(u32 source, u32 state);
// Puts the start-up state of din0 (handshake, start type, modes) back to its initial content.
void din0_InitStartupData();
// Sets the mode stacks and the exception vectors; returns in system mode, IRQ and FIQ masked.
void SetStackPointers_AfterReconf();

// One pass of the background loop after each watchdog kick: the power manager's pass
// (dpw0_0BackgroundLoop), or the factory test's loop for starting mode 0xB0.
typedef void (*t_din_BackgroundPass)();
extern t_din_BackgroundPass p_din_BackgroundPass;

// Build identity record (RAM image).
extern char v_dbg_SoftwareVersion[16];
extern char v_dbg_BuildTime[16];
extern char v_dbg_BuildDate[16];
extern u32 v_dbg_BinaryChecksum;
extern u32 v_dbg_TFSFileChecksum;
