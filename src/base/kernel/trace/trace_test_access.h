// Private access to the trace facility for tests: its internal globals and calls, a
// checker of the circular buffer's invariants, and a reset to the power-on values.
#pragma once

#include <string>

#include "tra_internal.h"

// The buffer's invariants; "" when they hold.
inline std::string tra_test_CheckBuffer() {
  u8* const start = a_tra_CircularBuffer;
  u8* const end = a_tra_CircularBuffer + TRA_BUFFER_SIZE;
  if (p_tra_PtrRead < start || p_tra_PtrRead > end || p_tra_PtrWrite < start || p_tra_PtrWrite > end ||
      p_tra_PtrBottom < start || p_tra_PtrBottom > end) {
    return "pointer outside the buffer";
  }
  if (p_tra_PtrWrite >= p_tra_PtrRead) {
    if (p_tra_PtrBottom != p_tra_PtrWrite) return "not wrapped but bottom != write";
  } else {
    if (p_tra_PtrRead >= p_tra_PtrBottom) return "wrapped but read at or beyond bottom";
    if (p_tra_PtrWrite + 1 >= p_tra_PtrRead) return "wrapped writer reached the reader";
  }
  return "";
}

// Puts every global of the trace back to its power-on value (one process runs many tests).
inline void tra_test_Reset() {
  v_tra_TraceStopped = 1;
  v_tra_TracerPlugged = 1;
  v_tra_FrameNumber = 1;
  v_tra_ObjectType = 255;
  v_tra_MsgTransmitter = TRA_PROCESS;
  v_tra_MsgReqTransmitter = 15;
  v_tra_PCPresence = 0;
  v_tra_TraceActive = 0;
  v_tra_TraceInitialized = 0;
  v_tra_TraceOnFlag = 0;
  v_tra_TracerAvailableForDefences = 0;
  v_tra_TX_Status = 0;
  v_tra_PendingTransmit = 0;
  v_tra_SentOnAcq = 0;
  v_TraManTransactionId = 0;
  p_tra_IDriver = nullptr;
  p_tra_PtrRead = p_tra_PtrWrite = p_tra_PtrBottom = a_tra_CircularBuffer;
  v_tra_CircularBufferSaturated = 0;
  v_tra_TraceDumpingStarted = 0;
  a_tra0_TCTList = nullptr;
  a_tra1_TCTAppl = nullptr;
  p_tra_ApplFctList = 0;
}
