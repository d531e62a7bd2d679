// Start-up records that the error handler and the trace read: the start-up status word,
// the tracer's place, and the protected words that carry the evidence of a fatal error
// across a restart. The start-up code sets them; until it runs they hold their reset values.
#pragma once

#include "base/types.h"

// Start-up status word bits (bits 25, 26, 28 and 29 are cleared at every start).
constexpr u32 DIN_STATUS_TAT_MODE = 1u << 28;     // factory-test mode
constexpr u32 DIN_STATUS_SSITT_MODE = 1u << 29;   // serial-link-test mode
extern u32 s_din_InitStatus;

extern u8 v_din_RTKInitComplete;   // 1 from the first instruction of the background task
extern u8 v_din_TraceOnUart0;      // 1 when the tracer answered on the first UART
extern u8 v_din_PC_Tracer_Presence;// 0 no tracer, 2 on a UART, 3 USB trace application
extern u8 v_din_TraceType;         // 'a', 'b' or 'c' when a PC tracer answered, else 0

// What the start-up's handshake decided for the serial lines; the serial drivers and the
// serial interface manager read (and, for the speeds, update) them. Set up again at every
// start.
extern u32 v_din_Uart0_speed;        // speed codes in use (6: 115,200 baud)
extern u32 v_din_Uart1_speed;
extern u8 v_din_tatUart;             // the factory tool's UART: 0 the first, 1 the second, 2 none
extern u8 v_din_InitStatusUSB;       // byte of the handshake over USB (2 until ENV stores 'O')

// The factory-access gate: 1 in a factory image, whose handshake may open the factory-test
// and serial-link-test modes and whose serial link passes the factory tool's kernel
// messages on; 0 in a shipped image, which never opens them. Fixed when the start-up
// library is compiled (HANDSET_FACTORY_ACCESS): a shipped image links `startup`, a
// factory image `startup_factory`; linking both is a duplicate definition.
extern const u8 v_din_FactoryAccessBuild;

// Protected (kept over a watchdog or software restart).
extern u8 v_din_BDRaised;          // 1 once any error was reported
extern u32 v_din_ErrorCode;        // the code of the last fatal error
extern u8 v_din_RestartCause;      // 4 after a software restart
extern u32 v_din_ErrorByMacro;     // 1 once the fatal path ran (external RAM)
extern u8 v_din_NbGeneralDefense;  // fatal reports since the environment's last quiet minute

// The saved exception record (36 bytes), filled by the exception handler before it
// reports 0x3D0100xx; sent to the PC tracer in the exception frame.
constexpr u32 DIN_EXCEPTION_RECORD_SIZE = 36;
extern u8 s_din_StructureError[DIN_EXCEPTION_RECORD_SIZE];
