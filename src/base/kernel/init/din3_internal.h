// Shared between the error handler's files. Not a public interface (tests reach it
// through init_test_access.h).
#pragma once

#include "base/types.h"
#include "init/defense.h"

constexpr u32 DIN_FORWARD_HISTORY = 10;      // fatal codes kept per start
constexpr u8 DIN_TRACE_ID_ERROR = 10;        // flag byte of error records
constexpr t_ProcessName DIN_TAT_PROCESS = 19;
constexpr u32 DIN_TAT_ERROR_SIZE = 20;

// Bookkeeping of fatal reports (driver data: lost at restart).
extern u32 din3BD_TotalCounter;                          // fatal reports so far
extern u32 din3HistoryForwardIdx;                        // 0 .. 10
extern u32 din3BD_ForwardHistory[DIN_FORWARD_HISTORY];   // codes of the first ten since the start
extern u32 din3BD_ForwardCounter[DIN_FORWARD_HISTORY];   // their sequence numbers
extern u32 din3ErrorCode;                                // last code of any kind
extern u32 v_dbg_RegsInGeneralBD[8];                     // r0-r7 at the fatal report
extern u8 v_din3_Dumping;                                // the fatal path is sending its frames

// Settings of the parameter store (see din3_defense.cpp).
extern u32 v_din3_RamDumpSwitch;       // nonzero: halt on a fatal error; zero: restart
extern u8 v_hee_ErrorDebugIsBlocking;  // din3_6ErrorDebug reports fatally
bool din3_RamDumpSwitchOn();

// The start-up's services for the fatal path (null until the start-up installs them).
extern const t_din_FatalHardware* p_din3_FatalHardware;

// The fatal path from the record on; never returns.
[[noreturn]] void din3_FatalPath(const u8* record);

// The PC output of the fatal path (each sends one frame on the trace device).
void sendIllegalException();
void sendRTKMessage(const t_MsgHeader* message);
void sendMessageQueue(t_Mailbox_id task);
void sendAllMessageQueues();
