// Start-up: from the processor's reset to the running kernel, and the kernel's background
// task.
//
//   SetStackPointers (reset entry)
//     -> din0_0Startup: RAM regions (cold start, or a watchdog restart that keeps the
//        protected area), hardware initialisation, build identity
//     -> din0_0Main: the one-byte handshake with a PC tool on the first UART, the starting
//        mode, the watchdog, the components needed before the kernel, Rtk00Go
//     -> Task0 (priority 0): sends the environment process ENV (process 9) the start
//        message whose operation is the start type, then loops kicking the watchdog and
//        running the power manager's pass.
//
// A software restart (din3_1Restart with cause 4) enters at din0_4RestartInit instead:
// the same sequence without the reset code and the cold start, with start type 0x0920.
//
// The starting-mode handshake and the protected RAM are documented in
// docs/formats/startup-handshake.md.
#pragma once

#include "base/types.h"
#include "init/din_status.h"
#include "kernel/rtk.h"

// ---- start types (operation of the start message to ENV) --------------------------------------------
enum t_din_StartType : u16 {
  DIN_START_NORMAL = 0x0910,
  DIN_START_AFTER_ERROR = 0x0918,  // normal start after a watchdog or fatal-error restart
  DIN_START_RESTART = 0x0920,      // software restart
  DIN_START_TAT = 0x0928,          // factory test
  DIN_START_SSITT = 0x0930,        // serial-link test
  DIN_START_NONE = 0xFFFF,         // no mode initialised
};
constexpr t_ProcessName DIN_ENV_PROCESS = 9;

// Start-up status word bits besides the two test modes of init/din_status.h.
constexpr u32 DIN_STATUS_TAT_FLAG24 = 1u << 24;  // flags of the factory-test code
constexpr u32 DIN_STATUS_TAT_Y = 1u << 25;       // factory test of kind 'Y'
constexpr u32 DIN_STATUS_TAT_Z = 1u << 26;       // factory test of kind 'Z'
constexpr u32 DIN_STATUS_TAT_FLAG30 = 1u << 30;

// ---- the handshake ------------------------------------------------------------------------------------
constexpr u8 DIN_HANDSHAKE_OFFER = 'I';   // sent on the first UART while no byte came back
constexpr u8 DIN_NO_BYTE = 0xFF;          // nothing received

// ---- start-up state (driver data: set up again at every start) -------------------------------------------
extern u8 v_din_InitMode;            // 1 once a starting mode was initialised
extern u8 v_din_UsbTatMode;          // starting-mode byte delivered over USB
extern u8 v_din_SendWatchDogError;   // the background task reports a watchdog reset to the tracer
extern u8 v_din_startup;             // 1 when the main display was found at start
extern u8 v_din_UsbTraceAppPresent;  // set by the USB trace function
extern u8 v_din_InitStatusUart0;     // byte from the tool on the first UART (0xFF none)
extern u8 v_din_InitStatusUart1;     // on the second UART
extern u16 v_din_EnvTypeMsg;         // the start type
extern u32 v_din_WatchdogRamdump;    // 1 after a watchdog reset initialised normally

// ---- the protected area ---------------------------------------------------------------------------------
// Cleared at a cold start, kept over a watchdog or software restart. It lies in external
// RAM at the handset's address (0x31FCEA3C). The start-up status word, the last fatal
// error's code, the restart cause and the tracer's place are the error handler's
// protected words (init/din_status.h); the region initialiser clears them with this area.
typedef struct st_din_Protected {
  u8 v_din2_WatchdogExpired;     // the last reset was the watchdog's
  u8 gv_HWReset_OTP_Lock;        // the flash driver restarts through the watchdog after the OTP lock
  u8 v_din_ErrorInit;            // 1: the next normal start is reported as after a fatal error
  u8 v_din_TraceOnUart1;         // the tracer answered on the second UART
  u32 v_din_IllegalExceptionInfo;  // return address of the last exception
  u32 v_dbg_process_hit[255];    // frames in which each task ran since the last kick
  // The security supervisor's three copies of the last CHV1 the card accepted (presented
  // once after a restart; wiped at a normal switch-off). Word-aligned, so that the serial
  // RAM dump can leave them out (din_DumpHidesWord).
  alignas(4) char a_spe_Chv1Code[3][9];
} t_din_Protected;
constexpr u32 DIN_PROTECTED_ADDR = 0x31FCEA3C;
constexpr u32 DIN_PROTECTED_SIZE = 1828;
static_assert(sizeof(t_din_Protected) <= DIN_PROTECTED_SIZE, "the protected area is 1,828 bytes");
t_din_Protected* din2_Protected();
// 1 when the RAM word at `address` holds a secret the serial RAM dump leaves out (sent as 0).
u8 din_DumpHidesWord(u32 address);

// ---- entries ------------------------------------------------------------------------------------------
// The reset entry: reset code, then din0_0Startup. Never returns.
void SetStackPointers();
// The start-up routine (entered from the reset code with its entry register).
[[noreturn]] void din0_0Startup(u32 entry_register);
// The handshake and the call of the kernel.
[[noreturn]] void din0_0Main();
// The software restart (entered instead of the reset code).
void din0_4RestartInit();
// The entry the core restarts at after machine_request_restart(cause) on the host: the
// software restart (cause 4) re-enters at din0_4RestartInit, as din3_1Restart does on
// the handset; any other cause (the watchdog, the fatal path's switch-off) is a reset.
typedef void (*t_din_ResetEntry)();
t_din_ResetEntry din0_RestartEntry(u32 cause);

void din0_5NullProcedure();
void din0_10StartingModes();
u8 din0_16UartTraceStartingmodes(u8* status);
void din0_1NormalInit();
void din0_2TATInit();
void din0_6SSITTInit();
u8 din0_9HardwareInit();
u8 din0_60LCDInitForFastBoot();
void din0_63InitMaximPmuI2cLine();
void din0_11SendWatchdogErrorToPC();
void din5_10InitExternalComponentBeforeRTK();
void din5_11InitExternalComponentAfterRTK();
// The file-system layer's initialisation, called by the kernel configuration.
void din4_2InitSem();
// The call-manager router's initialiser, called by the kernel configuration (task 9).
void din5_5InitCMR();

// The background task's entry (the kernel configuration creates task 0 at priority 0).
void Task0();
