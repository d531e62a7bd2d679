// Error reports and the fatal-error handler.
//
// Every component reports an error the same way: din3_0GeneralDefense with the kind (1
// fatal, any other value non-fatal, 2 by convention) and a 32-bit code whose bytes are,
// from high to low, the reporting module, its source file, the function in that file and
// a serial number within the function (0x70012C01: module 0x70, file 1, function 44,
// serial 1). Kernel misuse arrives re-coded into module 0x22.
//
// A non-fatal error is written to the message history (init/msg_history.h), traced, and
// in a factory or serial-link test mode forwarded to the factory-test process; the caller
// goes on. A fatal error freezes the system, sends the trace buffer, the error frame and
// every queued kernel message to a connected PC tool, then, as the RAM-dump switch of the
// parameter store says, halts showing the code or restarts the phone. On the host the
// virtual processor stops (machine_halt with the code) or restarts the image
// (machine_request_restart with the code as the cause).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u8 DIN_FATAL = 1;
constexpr u8 DIN_NON_FATAL = 2;

// Callable from any task, from interrupt handlers and before the kernel runs. Returns for
// a non-fatal error; never returns for a fatal one. The last two arguments are ignored.
void din3_0GeneralDefense(u8 kind, u32 code, u32 unused1, u32 unused2);

// Puts the error handler's bookkeeping of this start back to its power-on values: no fatal
// report counted, the forward history empty, the parameter-store settings at their defaults,
// no frame-number source. The start-up runs it at every start (the protected words and the
// message history are the start-up's to keep or clear).
void din3_InitData();

// Reports 0x3D030100 | subcode, fatal when the setting "error debug is blocking" is set.
void din3_6ErrorDebug(u32 subcode);
// The kind din3_6ErrorDebug reports with (1 or 2).
u8 din3_9ErrorDebugType();

// Cause 4 (DIN_RESTART_SOFTWARE) restarts the phone; any other cause is a fatal error.
constexpr u8 DIN_RESTART_SOFTWARE = 4;
void din3_1Restart(u8 cause);

// The factory-test code's non-blocking error indication: a 20-byte message from the trace
// process (66) to MIS (19) with operation 0x4250: frame number, bytes 10, 0, 2, 0, code.
void TATNonBlckErr(u32 code);

// The kernel's misuse handler (registered at kernel initialisation): kind 1 stays fatal,
// any other becomes 2; the kernel's report word b3 b2 b1 b0 (source, file, function,
// error) is reported as 0x22 b1 b3 b0.
void din4_1RtkException(u8 kind, u32 code);

// ---- how the fatal path reaches the outside world -----------------------------------------------
// The trace device, written synchronously with interrupts off: the start-up services'
// polled UART byte output, or the USB trace function's block send. Tests attach a pipe.
typedef struct st_din_TraceOutput {
  void (*SendByteOnUart)(u8 byte, u8 uart);             // UART 0 or 1, by polling
  void (*UsbSendTrace)(const u8* buffer, u32 length);   // the USB trace function
} t_din_TraceOutput;
void din3_SetTraceOutput(const t_din_TraceOutput* output);

// The kernel's mailboxes as the dump reads them: calls `fn` for each message of the
// mailbox's normal queue, from its head, at most its count, skipping expired timers.
typedef void (*t_din_QueuedMsgFn)(const t_MsgHeader* message, void* arg);
typedef void (*t_din_MailboxWalker)(t_Mailbox_id mailbox, t_din_QueuedMsgFn fn, void* arg);
void din3_SetMailboxWalker(t_din_MailboxWalker walker);

// How the fatal path restarts the phone when the RAM-dump switch is off: the start-up
// services load the watchdog with a short count and wait, so that the next start sees a
// watchdog restart (start type 0x0918, protected RAM kept). Without one, the core is
// reset directly.
typedef void (*t_din_WatchdogRestart)();
void din3_SetWatchdogRestart(t_din_WatchdogRestart restart);

// The chip as the fatal path drives it: the start-up code's services over the drivers
// (the start-up owns the interrupt table, the watchdog, the GPIO and the polled UARTs).
// The fatal path calls them in its own order with IRQ and FIQ masked; without a table
// (unit tests of the handler alone) it only sends its frames. Results are not checked:
// a step that fails cannot be reported any further.
typedef struct st_din_FatalHardware {
  void (*StorePeripheralRegisters)();        // the register snapshots of the RAM image
  u32 (*KickWatchdog)();
  u32 (*GpioHigh)(u32 line);
  // Lets the transmissions that the UARTs' DMA channels have in flight end on the line
  // (bounded), so that the frames sent by polling afterwards start on a frame boundary.
  void (*EndUartTransmissions)();
  u32 (*DisableInterrupt)(u32 mask);         // interrupt sources of the start-up's table
  u32 (*ResetDma)();                         // the DMA unit, through the driver table
  u32 (*ResetInterruptController)();         // the interrupt controller, likewise
  u32 (*InitUartPolled)(u8 uart);            // re-initialised for polled output
  u32 (*SetUartSpeed)(u8 uart, u32 speed);   // a speed code of the UART driver
  u32 (*ClockControl)(u32 code, u32 mask);   // the clock unit's control, system devices
  void (*ClockEnable)(u32 mask);             // a system device's clock on (gateSc bits)
  void (*CleanDataCache)();
  // The hardware layer's evidence of error `code`: its trace kept, the DSP's RAM read out.
  void (*HardwareLayerSteps)(u32 code);
} t_din_FatalHardware;
void din3_SetFatalHardware(const t_din_FatalHardware* hardware);

// The evidence that the fatal path leaves after its frames: the reserved flash blocks, and
// the halt screen with its keys and serial commands when the RAM-dump switch is on. The
// start-up installs its own at every start; without one the fatal path only sends its
// frames and stops the core on the code (machine_halt) instead of running the halt loop.
typedef struct st_din_CrashEvidence {
  // Writes the reserved flash blocks (failures are ignored) and returns the RAM-dump
  // switch as the parameter store holds it (nonzero: on).
  u32 (*KeepInFlash)(u32 code);
  void (*HaltLoop)(u32 code);     // the halt screen; ends only in a restart
} t_din_CrashEvidence;
void din3_SetCrashEvidence(const t_din_CrashEvidence* evidence);

// ---- frames to the PC tracer --------------------------------------------------------------------
// The fatal-error record: the kind, a zero byte, the code most significant byte first.
constexpr u32 DIN_FATAL_RECORD_SIZE = 6;
// Sends the error frame of a fatal-error record on the trace device (by polling on a
// UART). The start-up's background task uses it to report a watchdog reset.
void sendError(const u8* record);

// ---- error codes of the start-up and error-handling module (0x3D) --------------------------------
constexpr u32 DIN_ERR_EXCEPTION = 0x3D010000;      // | processor mode at the exception
constexpr u32 DIN_ERR_DEBUG = 0x3D030100;          // | subcode; also a refused restart
constexpr u32 DIN_ERR_WATCHDOG = 0xFFFFFFFF;       // a watchdog expiry
constexpr u32 DIN_ERR_WATCHDOG_TO_PC = 0x3D0000FF; // a watchdog reset reported to the PC tracer
