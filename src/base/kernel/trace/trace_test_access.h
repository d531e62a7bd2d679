// Private access to the trace facility for tests: its internal globals and calls, a
// checker of the circular buffer's invariants, and a reset to the power-on values.
#pragma once

#include <string>

#include "trace/trace_admin.h"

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
