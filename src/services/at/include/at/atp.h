// The AT command server: what the rest of the handset sees of it.
//
// First slice: the AT server's link process ATPCTM (56), which the serial interface manager
// offers the AT line of the first UART when a computer raises DTR. It accepts the line and
// traces what arrives on it; the command interpreter joins here.
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

constexpr t_ProcessName ATPCTM_PROCESS = 56;

// Initialiser of process 56, run by its task's entry before the task's loop: creates the
// process instance.
void atpctm1_0InitInstance();
extern const t_OperationDescriptor s_atpctm_Idle[];
extern const t_ProcessNames s_NAMES_ATPCTM;  // its names for the trace
