// SMCPROC's debug log and dumps, records read from RAM images: a 102,400-byte text log
// (each line written over the previous "END" and followed by "\nEND"), the SIM interface's
// registers and the card layer's request blocks and ATR buffer.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "husim_internal.h"
#include "platform/bus.h"
#include "smcp_internal.h"

char DebugBuffer[102400];
u32 CurrentDebugBufferPosition = 0;
u32 SIMRegisterDumpArray[112];
u8 SIMVariableDumpArray[2 * sizeof(t_kidIORB) + USIM_NC_ATR_BUFFER];

void smcp5_0InitDebug() {
  std::memset(DebugBuffer, 0, sizeof DebugBuffer);
  CurrentDebugBufferPosition = 0;
}

void smcp5_1Debug(u8, u8, const char* format, ...) {
  char line[255];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  if (n < 0) return;
  const u32 len = static_cast<u32>(n) < sizeof line ? static_cast<u32>(n) : sizeof line - 1;
  u32 at = CurrentDebugBufferPosition >= 3 ? CurrentDebugBufferPosition - 3 : 0;
  if (at + len + 5 > sizeof DebugBuffer) at = 0;
  std::memcpy(DebugBuffer + at, line, len);
  std::memcpy(DebugBuffer + at + len, "\nEND", 4);
  CurrentDebugBufferPosition = at + len + 4;
}

void smcp5_2DumpSimRegister() {
  u32 k = 0;
  for (u32 i = 0; i < 64; ++i) SIMRegisterDumpArray[k++] = i * 4 < 0x44 ? hw_read32(USIM_BASE_ADDRESS + i * 4) : 0;
  for (u32 i = 0; i < 36; ++i) SIMRegisterDumpArray[k++] = i * 4 < 0x28 ? hw_read32(USIM_BASE_ADDRESS + 0x800 + i * 4) : 0;
  for (u32 i = 0; i < 12; ++i) SIMRegisterDumpArray[k++] = i < 4 ? hw_read32(USIM_BASE_ADDRESS + 0xFE0 + i * 4) : 0;
  smcp5_1Debug(1, 0, "smcp5_2DumpSimRegister executed!");
}

void smcp5_3DumpVariables() {
  if (p_husim_Nc == nullptr) return;
  std::memcpy(SIMVariableDumpArray, &p_husim_Nc->read, sizeof(t_kidIORB));
  std::memcpy(SIMVariableDumpArray + sizeof(t_kidIORB), &p_husim_Nc->write, sizeof(t_kidIORB));
  std::memcpy(SIMVariableDumpArray + 2 * sizeof(t_kidIORB), p_husim_Nc->atr, USIM_NC_ATR_BUFFER);
  smcp5_1Debug(1, 0, "smcp5_3DumpSimVariables executed!");
}
