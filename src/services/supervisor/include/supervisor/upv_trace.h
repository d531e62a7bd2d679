// The supervisor trace (upv2): the printf-like trace of the supervisors and of most
// applications and engines.
//
// A line is "<prefix> message": the prefix names the emitting component (by channel, in
// practice the caller's process number), a per-component line counter, the caller's
// module, source file and line and, for the messaging engines, the engine's heap use:
//
//   channel 92 MMS, 93 PCI, 94 MEDIA, 95 SM, 103 MNET  "<%d MMS-%lu> %s #%d [%dk/%dk]"
//   channel 62 (browser network)                       "<%d WNET-%lu> %s #%d "
//   any other                                          "<%d %lu> %s #%d "
//
// While a PC tracer is plugged the line goes to the trace (application output under the
// channel). Lines of channels 92, 93 and 103 are also kept in a RAM ring of 245,760 bytes
// in external RAM, tracer or not, so that a RAM dump shows the messaging engines' last
// lines. A message or prefix of 1,279 characters or more is cut there, and a line longer
// than a trace record carries is cut on its way to the tracer; each cut is reported as a
// non-fatal error, and the caller never sees a failure.
//
// Each line is composed and written with interrupt requests masked, so tasks that
// pre-empt each other never mix two lines. UPV_TRACE sets the module, file and line and
// traces under the same mask.
#pragma once

#include "base/types.h"

// ---- what the caller sets before each call -----------------------------------------------------------
extern u16 v_upv_ModuleId;         // printed as a decimal number (low byte)
extern char a_upv_FileName[40];    // at most 39 characters
extern u32 v_upv_LineNumber;
extern char a_upv_dump_FileName[40];  // the same pair for DumpingBuffer
extern u32 v_upv_dump_LineNumber;

// ---- line counters (printed before their increment) ------------------------------------------------------
extern u32 logCount;
extern u32 WNETlogCount;
extern u32 MMSlogCount;
extern u32 MMSPCIlogCount;
extern u32 MMSMEDIAlogCount;
extern u32 MMSSMlogCount;
extern u32 MMSNETlogCount;
extern u32 multilogCount;

// The messaging engine's heap: in use (KB) and peak (bytes), refreshed at every call.
extern u32 v_M4Heap_BInUse;
extern u32 v_M4Heap_BPeakMem;

// ---- the line buffers and the RAM ring -------------------------------------------------------------------
constexpr u32 UPV_LINE_BUFFER = 1280;  // the prefix, the message: each at most 1,279 characters
constexpr u32 UPV_LINE_MAX = UPV_LINE_BUFFER - 1;
constexpr u8 UPV_GUARD = 'U';
struct t_upv_UpvBuffer {
  u8 checkBuf[8];
  char gv_FirstBuffer[2 * UPV_LINE_BUFFER];  // the prefix, then the whole line
  char gv_SecondBuffer[UPV_LINE_BUFFER];     // the formatted message
  u8 checkBuf2[8];
};
extern t_upv_UpvBuffer gv_UpvBuffer;

constexpr u32 UPV_RAM_RING_SIZE = 245760;
struct t_upv_RamBuf {
  u32 gv_RamBufSize;
  u32 numberOfRamBuf;  // a copy of the write position
  u8 gv_CheckRamBuf[8];
  char gv_RamBuf[UPV_RAM_RING_SIZE];
  u8 gv_CheckRamBuf2[8];
};
// The ring, in external RAM (null until upv2_5InitUpvTrace has placed it).
extern t_upv_RamBuf* gv_UpvRamBuf;
extern u32 numberOfRamBuf;  // the write position
// The first line kept and the last line written, and the flags that guard their update.
struct t_upv_BufPointer {
  const char* p_FirstLine;
  const char* p_LastLine;
  u8 v_FirstLineFlag;   // 1 until the first line is recorded
  u8 v_NotWrappedFlag;  // 1 until the ring wraps
};
extern t_upv_BufPointer gv_BufPointer;

// ---- the traces ----------------------------------------------------------------------------------------
void upv2_1SpvTrace(u8 channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prefix "<0x%x> [%dk/%dk]"; with the tracer the line is output and kept in the ring,
// without it only channel 93's lines go to the ring.
void upv2_1SpvTrace2(u8 channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The multimedia trace (component codes 0x100..0x1000, their prefixes and output channels):
// runs with the tracer or with gvMultiTrace_On, which also queues each line to the
// multimedia trace queue with the clock time and the kernel tick.
void multi2_100SpvTrace(u16 component, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The music manager's trace, output on channel 0x8B.
void MusicM2_SpvTrace(u8 channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// With the AT server's modem-trace switch set, "APPMGR    > " and the message go to the
// AT server's modem trace output.
void forte2_200ModemOutTrace(u8 unused, const char* format, ...) __attribute__((format(printf, 2, 3)));
// With the tracer: a line naming the buffer, then its bytes raw in pieces of 512.
void DumpingBuffer(u8 channel, const void* buffer, u32 size);
// Appends the first `length` characters of gv_FirstBuffer and LF, CR to the ring.
void ramdump_Trace(u32 length);

// Places the ring in external RAM and sets the guards; run once at start-up by the LAPDm
// task's initialisation.
void upv2_5InitUpvTrace();
// Guard checks: a damaged guard is the fatal report 0x66020600 or 0x66020700.
void upv2_6CheckUpvBuffer();
void upv2_7CheckRamTraceBuffer();

// The caller's module, file and line set and the line traced under one mask.
void upv2_TraceFrom(u16 module, const char* file, u32 line, u8 channel, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
#define UPV_TRACE(module, channel, ...) upv2_TraceFrom((module), __FILE__, __LINE__, (channel), __VA_ARGS__)

// Error codes of the trace (module 0x66, file 2).
constexpr u32 UPV_ERR_TRACE_PREFIX = 0x66020200;      // a prefix or (channels 62, 92..95, 103) message cut
constexpr u32 UPV_ERR_TRACE_MESSAGE = 0x66020201;     // a message cut, tracer not connected
constexpr u32 UPV_ERR_TRACE_OTHER_CUT = 0x66020207;   // a prefix or message of another channel cut
// A line longer than a trace record carries (TRA_TEXT_MAX - 1 characters) goes to the
// tracer cut there; the RAM ring keeps it whole.
constexpr u32 UPV_ERR_LINE_CUT_MESSAGING = 0x66020202;  // channels 92..95, 103
constexpr u32 UPV_ERR_LINE_CUT_WNET = 0x66020205;       // channel 62
constexpr u32 UPV_ERR_LINE_CUT_OTHER = 0x66020208;      // any other
constexpr u32 UPV_ERR_TRACE_GUARD = 0x66020600;
constexpr u32 UPV_ERR_RING_GUARD = 0x66020700;
