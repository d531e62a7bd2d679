// The serial driver handler DSL (process 83, task 28 with SL3): the driver process of the
// medium MIS_DSL, the plain AT command and data line on UART 0 (object type 1). It carries
// raw bytes, applies the modem outputs the AT server asks for, watches the PC's DTR (the
// UART's DSR input) and keeps a small transmit queue with flow control towards MIS.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// The initialiser: creates instance 0, remembers the task and starts watching the DSR
// input. Task 28 runs it through the start-up code's din5_8InitDSL, which skips it in the
// factory-test and serial-link-test modes.
void dsl1_0Init();
void din5_8InitDSL();
extern const t_OperationDescriptor s_dsl_Idle[];  // the only state
extern const t_ProcessNames s_NAMES_DSL;          // its names for the trace

// 1 once the DSR input has been found inactive (the PC dropped DTR), 0 after it became
// active again (MIS opens the AT line only while it is 0).
extern u8 v_dsl_DsrState;

// The parameter store's feature bit that selects 460,800 baud for the line instead of
// 115,200 (its block is not laid down yet: the value is held here, off).
extern u8 v_hee_DSL_UartSpeedHigh;
