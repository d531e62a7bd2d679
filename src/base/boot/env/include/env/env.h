// The environment process ENV (process 9, one instance, hosted by task 5): it sequences the
// handset's power-on and power-off.
//
// The background task sends it exactly one start message, whose operation is the start
// type; ENV then brings the system up in a fixed order of requests and confirms. This is
// the first slice of ENV: the initialisation state takes the start message, starts the
// frame interrupt and the power-management chip, then the flash manager, the volumes of
// category 1, the parameter store, the hardware layer, the serial line and the trace
// link, in that order; the rest of the sequence grows here.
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
  HARI_ENV_LOWVOLT_IND = 0x090B,       // the SIM supply fell below the battery's limit (header only)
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

// ---- the cyclic process CYC (process 31, task 10), whose code lives with ENV ---------------------
// First slice: at power-on it reads the power amplifier's identity for ENV. The lights,
// the radio temperature and the key lock grow here.
constexpr t_ProcessName CYC_PROCESS = 31;
enum t_cyc_Operation : t_OperationType {
  CYC_READ_PA_IDENT_REQ = 0x1F88,  // header only, from ENV
  CYC_READ_PA_IDENT_CNF = 0x1F89,  // header only, to ENV
  CYC_READ_BLOCKNAME_CNF = 0x2651,  // a parameter block read, CYC to itself
};
constexpr u16 CYC_PA_IDENT_BLOCK = 1793;  // the amplifier's identity
extern const t_OperationDescriptor s_env_CycProc[];
extern const t_ProcessNames s_NAMES_CYC;
// The amplifier's identity from its parameter (the sign bit of its first byte).
extern u8 v_hen_PA_TypeSource2;

// The power-on state ENV keeps: the start mode given to the flash manager (0 normal, 1 a
// test start), the volume category asked for last, the parameter store ready (section 15,
// then all sections).
extern u8 v_env_InitMode;
extern u8 v_env_VolCategory;
extern u8 v_env_E2pInitialised;
extern u8 v_hen_PMGInitialised;

// The start message ENV received (0 before it came).
extern t_OperationType v_env_StartMsg;
// The display backlight's state as the cyclic process keeps it (1 on): ENV's power-on sets
// it when the display and its backlight are switched on.
extern u8 v_hen_BacklightOnOffStatus;

// The handset's state as the power manager reads it: bit 0 set while the handset is on
// (from ENV's start message on); v_env_PhaseSwitchoff non-zero during the switch-off.
extern u8 s_env_MobileState;
extern u8 v_env_PhaseSwitchoff;

// ---- the cyclic process's direct calls (its process joins with the operational states) -------
// The latest radio temperature in degrees into *out: 1 once one was measured, else 0.
u8 hen7_71ReturnRadioTemperatureInDegree(s32* out);
void hen7_74SetRadioTemperatureInDegree(s32 value);
// Copy of the RAM-dump parameter: nonzero, a watchdog reset stops at the halt screen for
// a RAM dump. The start-up code clears it after the flash driver's OTP-lock restart.
extern u32 v_hen_RamdumpOn;
// Copy of the GCF test-mode parameter: nonzero, the SIM card is never put to sleep; 1, the
// power manager sleeps whatever the peripheral clocks say.
extern u32 v_hen_GCFTESTMODE;
