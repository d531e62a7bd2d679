// The environment process ENV (process 9, one instance, hosted by task 5): it sequences the
// handset's power-on and power-off.
//
// The background task sends it exactly one start message, whose operation is the start
// type; ENV then brings the system up in a fixed order of requests and confirms. This is
// the first slice of ENV: the initialisation state takes the start message, records and
// traces the start type and starts the frame interrupt; the sequence after it grows here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName ENV_PROCESS = 9;

// Start messages (header only), from the background task.
enum t_env_Operation : t_OperationType {
  HARI_ENV_INIT_ON_REQ = 0x0910,       // normal start
  HARI_ENV_INIT_ERROR_REQ = 0x0918,    // start after a fatal error
  HARI_ENV_INIT_RESTART_REQ = 0x0920,  // software restart
  HARI_ENV_INIT_TAT_REQ = 0x0928,      // factory-test start
  HARI_ENV_INIT_SSITT_REQ = 0x0930,    // serial-link-test start
};
// The name of an ENV operation ("HARI_ENV_INIT_ON_REQ"), or "?".
const char* env_OperationName(t_OperationType operation);

// The initial state (the kernel configuration creates instance 0 in it).
extern const t_OperationDescriptor s_env_Init[];
// ENV's names for the trace: its states and the operations it receives.
extern const t_ProcessNames s_NAMES_ENV;

// Puts ENV's data back to its power-on values (the start-up runs it at every start, after
// it has read the RAM-dump switch of the previous run).
void hen_InitData();

// The start message ENV received (0 before it came).
extern t_OperationType v_env_StartMsg;
// The display backlight's state as the cyclic process keeps it (1 on): ENV's power-on sets
// it when the display and its backlight are switched on.
extern u8 v_hen_BacklightOnOffStatus;

// Copy of the RAM-dump parameter: nonzero, a watchdog reset stops at the halt screen for
// a RAM dump. The start-up code clears it after the flash driver's OTP-lock restart.
extern u32 v_hen_RamdumpOn;
