// The AT command server: what the rest of the handset sees of it.
//
// First slice: the AT server's link process ATPCTM (56), which the serial interface manager
// offers the AT line of the first UART when a computer raises DTR. It accepts the line and
// traces what arrives on it; the command interpreter joins here.
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

constexpr t_ProcessName ATPCTM_PROCESS = 56;

// The modem trace for a PC test tool (the modem-trace switch): while gv_atp_TestForteEnable is set,
// atp17_101ModemTraceOutToPC sends a text to the PC on the AT line, framed as the tool
// expects (CR LF, the frame of atp17_104TestForteKeyResp, CR LF, "OK"); with no AT line
// open it sends nothing. Callable from any task: it only builds and sends a message. (The
// switch is the key test's, below.)
void atp17_101ModemTraceOutToPC(const char* text);
// The test tool's frame of a text: 0x7F, text length + 1, 0x00, 0x04, the text, 0x00, 0x7E,
// 0x00; a text of more than 254 characters is cut. `frame` holds 261 bytes; returns the
// frame's length.
u32 atp17_104TestForteKeyResp(u8* frame, const char* text);
constexpr u32 ATP_TEST_TOOL_TEXT_MAX = 254;
constexpr u32 ATP_TEST_TOOL_FRAME_MAX = ATP_TEST_TOOL_TEXT_MAX + 7;

// Initialiser of process 56, run by its task's entry before the task's loop: creates the
// process instance; no AT line is open and the modem-trace switch is off.
void atpctm1_0InitInstance();
extern const t_OperationDescriptor s_atpctm_Idle[];
extern const t_ProcessNames s_NAMES_ATPCTM;  // its names for the trace

// The AT server's key test for a PC tool: while gv_atp_TestForteEnable is 1, the keypad
// handler reports every key info through atp17_105KeyPressOutToPCByFunctionCall (kind, first
// byte, second byte). The test mode is switched on by the AT server's test commands, which
// join with the command interpreter; until then it stays 0 and the report is traced only.
extern u8 gv_atp_TestForteEnable;
void atp17_105KeyPressOutToPCByFunctionCall(u8 kind, u8 first, u8 second);
