// The supervisor trace (see supervisor/upv_trace.h).
//
// Composition, in the two line buffers of gv_UpvBuffer with interrupt requests masked (one
// line at a time, whichever task traces): the prefix into gv_FirstBuffer, the message into
// gv_SecondBuffer, each cut at 1,279 characters (a cut is a non-fatal report); then the
// message is appended to the prefix, which has room for both, and the line goes out.
//
// The RAM ring (ramdump_Trace): each line's characters, then LF and CR, at the write
// position, which restarts at 0 when it reaches the end; gv_BufPointer keeps the first line
// written before the ring wrapped and the last line written.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "at/atp.h"
#include "init/defense.h"
#include "mms/mms_memmgr.h"
#include "osal/giosa.h"
#include "platform/bus.h"
#include "media_recorder/dsys.h"
#include "supervisor/upv.h"
#include "trace/trace.h"
#include "upv_internal.h"

u16 v_upv_ModuleId = 0;
char a_upv_FileName[40];
u32 v_upv_LineNumber = 0;
char a_upv_dump_FileName[40];
u32 v_upv_dump_LineNumber = 0;
u32 logCount = 0;
u32 WNETlogCount = 0;
u32 MMSlogCount = 0;
u32 MMSPCIlogCount = 0;
u32 MMSMEDIAlogCount = 0;
u32 MMSSMlogCount = 0;
u32 MMSNETlogCount = 0;
u32 multilogCount = 0;
u32 v_M4Heap_BInUse = 0;
u32 v_M4Heap_BPeakMem = 0;
t_upv_UpvBuffer gv_UpvBuffer;
t_upv_RamBuf* gv_UpvRamBuf = nullptr;
u32 numberOfRamBuf = 0;
t_upv_BufPointer gv_BufPointer;

namespace {

// ---- channels ------------------------------------------------------------------------------------------------
constexpr u8 kChannelWnet = 62;
constexpr u8 kChannelPci = 93;
constexpr u8 kChannelMusic = 0x8B;
constexpr u32 kDumpPiece = 512;

struct t_upv_Channel {
  u8 v_Channel;
  u32* p_Counter;
  const char* p_Tag;  // after the module number: "MMS-" ...
  bool v_Heap;        // the messaging engine's heap figures end the prefix
  bool v_Ring;        // the line is kept in the RAM ring
};
constexpr t_upv_Channel a_upv_Channels[] = {
    {92, &MMSlogCount, "MMS-", true, true},       {93, &MMSPCIlogCount, "PCI-", true, true},
    {94, &MMSMEDIAlogCount, "MEDIA-", true, false}, {95, &MMSSMlogCount, "SM-", true, false},
    {103, &MMSNETlogCount, "MNET-", true, true},  {kChannelWnet, &WNETlogCount, "WNET-", false, false},
};
constexpr t_upv_Channel kOtherChannel = {0, &logCount, "", false, false};

const t_upv_Channel& channel_of(u8 channel) {
  for (const t_upv_Channel& c : a_upv_Channels) {
    if (c.v_Channel == channel) return c;
  }
  return kOtherChannel;
}

// The multimedia components: prefix tag and arrow, output channel.
struct t_upv_Component {
  u16 v_Component;
  const char* p_Tag;
  const char* p_Arrow;
  u8 v_Channel;
};
constexpr t_upv_Component a_upv_Components[] = {
    {0x100, "CAMERA_MMI-", "==> ", 0xB5},    {0x200, "CAMERA_HDL-", "==> ", 0x59},
    {0x300, "CAMERA_DRV-", "==> ", 0xB4},    {0x400, "MPV_MMI-", "==>", 0xB8},
    {0x500, "MPA_MMI-", "==>", 0xB8},        {0x600, "MPS_MMI-", "==>", 0xB8},
    {0x700, "MPLAYER_HDL-", "==> ", 0xB7},   {0x800, "MPLAYER_DRV-", "==> ", 0xB6},
    {0x900, "CAMCORDER_MMI-", "==>", 0xBA},  {0x910, "SRG_MMI-", "==>", 0xB8},
    {0xA00, "CAMCORDER_HDL-", "==> ", 0x5A}, {0xB00, "CAMCORDER_DRV-", "==> ", 0xB9},
    {0xC00, "MMSYSTEM_DRV-", "==> ", 0xB3},  {0xD00, "MP_MMI-", "==>", 0xB8},
    {0x1000, "VEDITOR_MMI-", "==> ", 0xBA},
};
constexpr t_upv_Component kOtherComponent = {0, ",", "==> ", 0x59};

char* first() { return gv_UpvBuffer.gv_FirstBuffer; }
char* second() { return gv_UpvBuffer.gv_SecondBuffer; }

void refresh_heap() {
  v_M4Heap_BInUse = MMS_MemMgr_BytesInBlocks() / 1024;
  MMS_MemMgr_PeakMemoryUsed(&v_M4Heap_BPeakMem);
}

// A formatted text in a line buffer: its length, cut at UPV_LINE_MAX (reported).
u32 put(char* buffer, u32 cut_code, const char* format, va_list args) {
  const int n = std::vsnprintf(buffer, UPV_LINE_BUFFER, format, args);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  if (static_cast<u32>(n) >= UPV_LINE_MAX) {
    buffer[UPV_LINE_MAX] = 0;
    upv_ReportNonFatal(cut_code);
    return UPV_LINE_MAX;
  }
  return static_cast<u32>(n);
}

u32 put_prefix(u32 cut_code, const char* format, ...) __attribute__((format(printf, 2, 3)));
u32 put_prefix(u32 cut_code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const u32 n = put(first(), cut_code, format, args);
  va_end(args);
  return n;
}

// The message after the prefix: the whole line in gv_FirstBuffer; its length.
u32 join(u32 prefix_length, u32 message_length) {
  upv2_6CheckUpvBuffer();
  std::memcpy(first() + prefix_length, second(), message_length + 1);
  return prefix_length + message_length;
}

const char* file_name() {
  a_upv_FileName[sizeof a_upv_FileName - 1] = 0;
  return a_upv_FileName;
}

// The line of gv_FirstBuffer to the tracer, cut to what a trace record carries (the cut is
// reported with `cut_code`).
void to_tracer(u8 channel, u32 length, u32 cut_code) {
  char* line = first();
  if (length < TRA_TEXT_MAX) {
    tra_TextOut(channel, line);
    return;
  }
  const char kept = line[TRA_TEXT_MAX - 1];
  line[TRA_TEXT_MAX - 1] = 0;
  tra_TextOut(channel, line);
  line[TRA_TEXT_MAX - 1] = kept;
  upv_ReportNonFatal(cut_code);
}

// Keeps the line in the ring, then checks the ring's guards.
void to_ring(u32 length) {
  if (gv_UpvRamBuf == nullptr) return;
  ramdump_Trace(length);
  upv2_7CheckRamTraceBuffer();
}

void spv_trace(u8 channel, const char* format, va_list args) {
  refresh_heap();
  const bool plugged = tra_TracerPlugged();
  const t_upv_Channel& c = channel_of(channel);
  if (!plugged && !c.v_Ring) return;
  const u32 cut = !plugged || c.v_Heap || channel == kChannelWnet ? UPV_ERR_TRACE_PREFIX : UPV_ERR_TRACE_OTHER_CUT;
  const u32 message_cut = plugged ? cut : UPV_ERR_TRACE_MESSAGE;
  const u32 saved = mc_rtk_save_disable_int();
  const unsigned long count = (*c.p_Counter)++;
  const int module = v_upv_ModuleId & 0xFF;
  const int line = static_cast<int>(v_upv_LineNumber);
  const u32 prefix = c.v_Heap ? put_prefix(cut, "<%d %s%lu> %s #%d [%dk/%dk]", module, c.p_Tag, count, file_name(), line,
                                           static_cast<int>(v_M4Heap_BInUse), static_cast<int>(v_M4Heap_BPeakMem >> 10))
                              : put_prefix(cut, "<%d %s%lu> %s #%d ", module, c.p_Tag, count, file_name(), line);
  const u32 message = put(second(), message_cut, format, args);
  const u32 length = join(prefix, message);
  if (plugged) {
    to_tracer(channel, length, c.v_Heap ? UPV_ERR_LINE_CUT_MESSAGING
                               : channel == kChannelWnet ? UPV_ERR_LINE_CUT_WNET : UPV_ERR_LINE_CUT_OTHER);
  }
  if (c.v_Ring) {
    to_ring(length);
  } else if (plugged && channel == kChannelWnet && gv_UpvRamBuf != nullptr) {
    upv2_7CheckRamTraceBuffer();
  }
  mc_rtk_restore_int(saved);
}

// The multimedia and music traces: prefix done by the caller's `prefix`, output on
// `channel`, queued to the multimedia trace queue while its switch is on.
void media_trace(u8 channel, const char* format, va_list args, bool count_line,
                 u32 (*prefix)(const void* context), const void* context) {
  if (!tra_TracerPlugged() && gvMultiTrace_On == 0) return;
  const u32 saved = mc_rtk_save_disable_int();
  if (count_line) ++multilogCount;
  const u32 p = prefix(context);
  const u32 message = put(second(), UPV_ERR_TRACE_OTHER_CUT, format, args);
  const u32 length = join(p, message);
  to_tracer(channel, length, UPV_ERR_LINE_CUT_OTHER);
  if (gvMultiTrace_On != 0) {
    u32 ms = 0;
    GIOSA_clockGetTime(&ms, 1000);
    char number[16];
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(ms));
    Dsys1_Add_String_MultiTrace_Queue(number, 0);
    Dsys1_Add_String_MultiTrace_Queue(" msec : ", 0);
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(Rtk80_14GetTickCounterValue()));
    Dsys1_Add_String_MultiTrace_Queue(number, 0);
    Dsys1_Add_String_MultiTrace_Queue(" Tic : ", 0);
    Dsys1_Add_String_MultiTrace_Queue(first(), 1);
  }
  mc_rtk_restore_int(saved);
}

u32 component_prefix(const void* context) {
  const auto* c = static_cast<const t_upv_Component*>(context);
  return put_prefix(UPV_ERR_TRACE_OTHER_CUT, "<%d %s%lu> %s #%d %s", v_upv_ModuleId & 0xFF, c->p_Tag,
                    static_cast<unsigned long>(multilogCount - 1), file_name(), static_cast<int>(v_upv_LineNumber),
                    c->p_Arrow);
}

u32 music_prefix(const void*) {
  return put_prefix(UPV_ERR_TRACE_OTHER_CUT, "<%d > %s #%d ==> ", v_upv_ModuleId & 0xFF, file_name(),
                    static_cast<int>(v_upv_LineNumber));
}

void set_guards(u8* guard) { std::memset(guard, UPV_GUARD, 8); }
bool guards_whole(const u8* guard) {
  for (u32 i = 0; i < 8; ++i) {
    if (guard[i] != UPV_GUARD) return false;
  }
  return true;
}

}  // namespace

void upv2_InitTraceData() {
  v_upv_ModuleId = 0;
  std::memset(a_upv_FileName, 0, sizeof a_upv_FileName);
  v_upv_LineNumber = 0;
  std::memset(a_upv_dump_FileName, 0, sizeof a_upv_dump_FileName);
  v_upv_dump_LineNumber = 0;
  logCount = WNETlogCount = MMSlogCount = MMSPCIlogCount = MMSMEDIAlogCount = MMSSMlogCount = MMSNETlogCount = 0;
  multilogCount = 0;
  v_M4Heap_BInUse = v_M4Heap_BPeakMem = 0;
  std::memset(&gv_UpvBuffer, 0, sizeof gv_UpvBuffer);
  set_guards(gv_UpvBuffer.checkBuf);
  set_guards(gv_UpvBuffer.checkBuf2);
  gv_UpvRamBuf = nullptr;  // placed in external RAM by upv2_5InitUpvTrace
  numberOfRamBuf = 0;
  gv_BufPointer = t_upv_BufPointer{nullptr, nullptr, 1, 1};
}

void upv2_5InitUpvTrace() {
  // The ring lies in external RAM, which a RAM dump shows; its bytes are left as they are.
  if (gv_UpvRamBuf == nullptr) {
    gv_UpvRamBuf = static_cast<t_upv_RamBuf*>(arena_alloc(ARENA_EXT_RAM, sizeof(t_upv_RamBuf), 8));
  }
  set_guards(gv_UpvBuffer.checkBuf);
  set_guards(gv_UpvBuffer.checkBuf2);
  set_guards(gv_UpvRamBuf->gv_CheckRamBuf);
  set_guards(gv_UpvRamBuf->gv_CheckRamBuf2);
  gv_UpvRamBuf->gv_RamBufSize = UPV_RAM_RING_SIZE;
  gv_UpvRamBuf->numberOfRamBuf = 0;
  numberOfRamBuf = 0;
  gv_BufPointer = t_upv_BufPointer{nullptr, nullptr, 1, 1};
}

void upv2_6CheckUpvBuffer() {
  if (!guards_whole(gv_UpvBuffer.checkBuf) || !guards_whole(gv_UpvBuffer.checkBuf2)) upv_ReportFatal(UPV_ERR_TRACE_GUARD);
}

void upv2_7CheckRamTraceBuffer() {
  if (gv_UpvRamBuf == nullptr) return;
  if (!guards_whole(gv_UpvRamBuf->gv_CheckRamBuf) || !guards_whole(gv_UpvRamBuf->gv_CheckRamBuf2)) {
    upv_ReportFatal(UPV_ERR_RING_GUARD);
  }
}

void ramdump_Trace(u32 length) {
  if (gv_UpvRamBuf == nullptr) return;
  char* ring = gv_UpvRamBuf->gv_RamBuf;
  const char* line = first();
  for (u32 i = 0; i < length; ++i) {
    if (numberOfRamBuf >= UPV_RAM_RING_SIZE) {
      numberOfRamBuf = 0;
      gv_BufPointer.v_NotWrappedFlag = 0;
    }
    if (i == 0) {
      gv_BufPointer.p_LastLine = ring + numberOfRamBuf;
      if (gv_BufPointer.v_NotWrappedFlag != 0 && gv_BufPointer.v_FirstLineFlag != 0) {
        gv_BufPointer.p_FirstLine = ring + numberOfRamBuf;
        gv_BufPointer.v_FirstLineFlag = 0;
      }
    }
    ring[numberOfRamBuf++] = line[i];
  }
  if (numberOfRamBuf > UPV_RAM_RING_SIZE - 2) {
    ring[0] = '\n';
    ring[1] = '\r';
    numberOfRamBuf = 2;
  } else {
    ring[numberOfRamBuf] = '\n';
    ring[numberOfRamBuf + 1] = '\r';
    numberOfRamBuf += 2;
  }
  gv_UpvRamBuf->numberOfRamBuf = numberOfRamBuf;
}

void upv2_1SpvTrace(u8 channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  spv_trace(channel, format, args);
  va_end(args);
}

void upv2_TraceFrom(u16 module, const char* file, u32 line, u8 channel, const char* format, ...) {
  const u32 saved = mc_rtk_save_disable_int();
  const char* slash = std::strrchr(file, '/');
  const char* base = slash != nullptr ? slash + 1 : file;
  v_upv_ModuleId = module;
  std::snprintf(a_upv_FileName, sizeof a_upv_FileName, "%s", base);
  v_upv_LineNumber = line;
  va_list args;
  va_start(args, format);
  spv_trace(channel, format, args);
  va_end(args);
  mc_rtk_restore_int(saved);
}

void upv2_1SpvTrace2(u8 channel, const char* format, ...) {
  refresh_heap();
  const bool plugged = tra_TracerPlugged();
  if (!plugged && channel != kChannelPci) return;
  const u32 saved = mc_rtk_save_disable_int();
  const u32 prefix = put_prefix(UPV_ERR_TRACE_PREFIX, "<0x%x> [%dk/%dk]", channel, static_cast<int>(v_M4Heap_BInUse),
                                static_cast<int>(v_M4Heap_BPeakMem >> 10));
  va_list args;
  va_start(args, format);
  const u32 message = put(second(), plugged ? UPV_ERR_TRACE_PREFIX : UPV_ERR_TRACE_MESSAGE, format, args);
  va_end(args);
  const u32 length = join(prefix, message);
  if (plugged) to_tracer(channel, length, UPV_ERR_LINE_CUT_MESSAGING);
  to_ring(length);
  mc_rtk_restore_int(saved);
}

void multi2_100SpvTrace(u16 component, const char* format, ...) {
  const t_upv_Component* c = &kOtherComponent;
  for (const t_upv_Component& row : a_upv_Components) {
    if (row.v_Component == component) c = &row;
  }
  va_list args;
  va_start(args, format);
  media_trace(c->v_Channel, format, args, true, component_prefix, c);
  va_end(args);
}

void MusicM2_SpvTrace(u8, const char* format, ...) {
  va_list args;
  va_start(args, format);
  media_trace(kChannelMusic, format, args, false, music_prefix, nullptr);
  va_end(args);
}

void forte2_200ModemOutTrace(u8, const char* format, ...) {
  if (gv_atp_TestForteEnable == 0) return;
  const u32 saved = mc_rtk_save_disable_int();
  std::memset(first(), 0, sizeof gv_UpvBuffer.gv_FirstBuffer);
  std::memset(second(), 0, sizeof gv_UpvBuffer.gv_SecondBuffer);
  va_list args;
  va_start(args, format);
  const u32 message = put(second(), UPV_ERR_TRACE_OTHER_CUT, format, args);
  va_end(args);
  join(put_prefix(UPV_ERR_TRACE_OTHER_CUT, "APPMGR    > "), message);
  atp17_101ModemTraceOutToPC(first());
  mc_rtk_restore_int(saved);
}

void DumpingBuffer(u8 channel, const void* buffer, u32 size) {
  if (!tra_TracerPlugged()) return;
  const u32 saved = mc_rtk_save_disable_int();
  a_upv_dump_FileName[sizeof a_upv_dump_FileName - 1] = 0;
  put_prefix(UPV_ERR_TRACE_OTHER_CUT, "UPV_DUMP_BUFFER(%s #%d) - gv_FirstBuffer=0x%x, bufSize=%d", a_upv_dump_FileName,
             static_cast<int>(v_upv_dump_LineNumber), static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)),
             static_cast<int>(size));
  tra_TextOut(channel, first());
  if (buffer != nullptr) {
    const u8* bytes = static_cast<const u8*>(buffer);
    for (u32 at = 0; at < size; at += kDumpPiece) {
      const u32 n = size - at < kDumpPiece ? size - at : kDumpPiece;
      tra1_2TraceApplOutput(channel, 0, 0, nullptr, static_cast<u16>(n), bytes + at);
    }
  }
  mc_rtk_restore_int(saved);
}
