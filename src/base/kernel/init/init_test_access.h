// Private access to the error handler for tests: its bookkeeping, the settings it reads
// from the parameter store, and a reset to the power-on values.
#pragma once

#include "din3_internal.h"
#include "init/din_status.h"
#include "init/msg_history.h"

inline void din3_test_Reset() {
  din3BD_TotalCounter = 0;
  din3HistoryForwardIdx = 0;
  din3ErrorCode = 0;
  v_din3_Dumping = 0;
  v_din3_RamDumpSwitch = 0;
  v_hee_ErrorDebugIsBlocking = 0;
  v_dbg_MsgHistoryIdx = 0;
  s_din_InitStatus = 0;
  v_din_RTKInitComplete = 0;
  v_din_BDRaised = 0;
  v_din_ErrorCode = 0;
  v_din_ErrorByMacro = 0;
  v_din_RestartCause = 0;
  v_din_PC_Tracer_Presence = 0;
  v_din_TraceType = 0;
}
