// Trace records of the components: application output (texts and data under a trace
// index), function tracing, the error record of the fatal-error handler, and the device
// queries.
//
// Users: every component (tra1_3trace is the common printf-like trace); the error
// handler. A record is built, handed to the circular buffer (which frames it) and
// released; no call blocks, and a record that finds no room is dropped.
//
// Record layouts after the 8-byte header (little-endian; docs/formats/trace-frames.md):
//   TRA_APPL_SEND_TO_PC   frame number u32, format byte, [text NUL when format 255], data
//   TRA_ERR_SEND_TO_PC    frame number u32, flag, fill byte, type, reserved, error code u32
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "init/msg_history.h"
#include "platform/machine.h"
#include "platform/bus.h"
#include "trace/tra_bytes.h"
#include "trace/trace_admin.h"

u32 tra_TimeStamp() { return v_tra_FrameNumber != 0 ? din3_FrameNumber() : Rtk80_14GetTickCounterValue(); }

// ---- application output ------------------------------------------------------------------------------
static const t_tra_TCTAppl* tra1_FindApplFilter(u8 index, u8 instance) {
  if (a_tra1_TCTAppl == nullptr || index >= TRA_NB_LISTS) return nullptr;
  for (u32 off = a_tra1_TCTAppl[index]; off != 0;) {
    const auto* e = static_cast<const t_tra_TCTAppl*>(tra9_Block(off));
    if (e->v_AllInstance != 0 || e->v_Instance == instance) return e;
    off = e->p_Next;
  }
  return nullptr;
}

u8 tra1_24TraceApplChkConfig(u8 index, u8 instance) { return tra1_FindApplFilter(index, instance) != nullptr ? 1 : 0; }

constexpr u8 TRA_FORMAT_TEXT = 255;
constexpr u32 TRA_APPL_HEAD = TRA_HEADER_SIZE + 5;  // header, frame number, format byte

u32 tra1_2TraceApplOutput(u8 index, u8 instance, u8 format_byte, const char* text, u16 data_length,
                          const void* data) {
  if (v_tra_TraceStopped != 0) return 0;
  const t_tra_TCTAppl* filter = tra1_FindApplFilter(index, instance);
  if (filter == nullptr) return 0;
  u32 length = data_length;
  if (filter->v_MaxLengthSpecified != 0 && length > 4u * filter->v_MaxOutputLength) {
    length = 4u * filter->v_MaxOutputLength;
  }
  const char* t = text != nullptr ? text : "";
  const u32 text_length = format_byte == TRA_FORMAT_TEXT ? static_cast<u32>(std::strlen(t)) + 1 : 0;
  const u32 head = TRA_APPL_HEAD + text_length;
  const u32 total = head + length;
  if (total > 0xFFFF) return 0;
  u8* record = static_cast<u8*>(RtkGetMemoryNoTrap(head));
  if (record == nullptr) return 0;
  tra_put_header(record, static_cast<u16>(total), index, TRA_RECORD_RECEIVER, TRA_APPL_SEND_TO_PC);
  tra_put32(record + 8, tra_TimeStamp());
  record[12] = format_byte;
  if (text_length != 0) std::memcpy(record + TRA_APPL_HEAD, t, text_length);
  tra6_06WriteDataInBuffer(record, head, data, length);
  RtkReleaseMemory(record);
  return 1;
}


// One shared buffer, as the task stacks (512 to 8,752 bytes on the handset) leave no room
// for 1,000 bytes in every caller: the text is formatted and written out with interrupt
// requests masked, so a trace from an interrupt handler waits instead of overwriting the
// text being written. (Fast interrupts stay enabled; their handlers do not trace.)
static char tra1_trace_buffer[TRA_TEXT_MAX];

const char* tra_IndexName(u8 index) {
  if (index == TRA_INDEX_STARTUP) return "startup";
  const t_ProcessDescriptor* pd = Rtk05_Descriptor(index);
  if (pd != nullptr && pd->p_Names != nullptr) return pd->p_Names->p_Process;
  return "trace";
}

bool tra_TracerPlugged() { return v_tra_TracerPlugged == 1 && v_tra_TraceStopped == 0; }

u32 tra_TextOut(u8 index, const char* text) {
  if (machine_trace_sink_set()) machine_trace(tra_IndexName(index), text);
  if (v_tra_TracerPlugged != 1) return v_tra_TracerPlugged;
  const u16 length = static_cast<u16>(std::strlen(text));
  return tra1_2TraceApplOutput(index, 0, TRA_FORMAT_TEXT, "", length, text);
}

u32 tra1_3trace(u8 index, const char* format, ...) {
  if (v_tra_TracerPlugged != 1 && !machine_trace_sink_set()) return v_tra_TracerPlugged;
  const u32 sr = mc_rtk_save_disable_int();
  std::memset(tra1_trace_buffer, 0, sizeof tra1_trace_buffer);
  va_list args;
  va_start(args, format);
  std::vsnprintf(tra1_trace_buffer, sizeof tra1_trace_buffer, format, args);
  va_end(args);
  const u32 result = tra_TextOut(index, tra1_trace_buffer);
  mc_rtk_restore_int(sr);
  return result;
}

// ---- function tracing ----------------------------------------------------------------------------------
static t_tra_ApplFct* tra1_FindApplFct(u8 application) {
  for (u32 a = p_tra_ApplFctList; a != 0;) {
    auto* e = static_cast<t_tra_ApplFct*>(bus_ptr(a));
    if (e->v_ApplicationId == application) return e;
    a = e->p_Next;
  }
  return nullptr;
}

void tra1_4TraceApplFunction(u32 function_id, u16 length1, const void* data1, u16 length2, const void* data2,
                             u16 length3, const void* data3, u16 length4, const void* data4) {
  const u8 application = static_cast<u8>(function_id >> 16);
  const u16 function = static_cast<u16>(function_id);
  const t_tra_ApplFct* e = tra1_FindApplFct(application);
  if (e == nullptr || e->v_Active == 0) return;
  if (function >= e->v_NbFunctions) {
    tra_ReportNonFatal(TRA_ERR_FCT_NUMBER);
    return;
  }
  const u8* levels = static_cast<const u8*>(bus_ptr(e->p_Levels));
  const u8 level = static_cast<u8>((levels[function / 4] >> (2 * (function % 4))) & 3);
  if (level == 0) return;
  if (level == 3) {
    tra_ReportNonFatal(TRA_ERR_FCT_LEVEL3);
    return;
  }
  const u16 lengths[4] = {length1, length2, length3, length4};
  const void* parts[4] = {data1, data2, data3, data4};
  u32 size = 17;
  if (level == 2) {
    size = 25;
    for (u16 l : lengths) size += l;
  }
  if (size + TRA_FRAME_OVERHEAD > TRA_FRAME_MAX) {
    tra_ReportNonFatal(TRA_ERR_FRAME_TOO_LONG);
    return;
  }
  u8* record = static_cast<u8*>(RtkGetMemoryNoTrap(size));
  if (record == nullptr) return;
  tra_put_header(record, static_cast<u16>(size), TRA_PROCESS, TRA_RECORD_RECEIVER, TRA_APPL_SEND_TO_PC);
  tra_put32(record + 8, tra_TimeStamp());
  record[12] = application;
  tra_put32(record + 13, function_id);
  if (level == 2) {
    u8* p = record + 17;
    for (u32 i = 0; i < 4; ++i) {
      tra_put16(p, lengths[i]);
      p += 2;
      if (lengths[i] != 0) std::memcpy(p, parts[i], lengths[i]);
      p += lengths[i];
    }
  }
  tra6_06WriteDataInBuffer(record, size, nullptr, 0);
  RtkReleaseMemory(record);
}

void tra1_20TraceApplFunction0(u32 function_id) {
  tra1_4TraceApplFunction(function_id, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
}
void tra1_21TraceApplFunction1(u32 function_id, u16 length1, const void* data1) {
  tra1_4TraceApplFunction(function_id, length1, data1, 0, nullptr, 0, nullptr, 0, nullptr);
}
void tra1_22TraceApplFunction2(u32 function_id, u16 length1, const void* data1, u16 length2, const void* data2) {
  tra1_4TraceApplFunction(function_id, length1, data1, length2, data2, 0, nullptr, 0, nullptr);
}
void tra1_23TraceApplFunction3(u32 function_id, u16 length1, const void* data1, u16 length2, const void* data2,
                               u16 length3, const void* data3) {
  tra1_4TraceApplFunction(function_id, length1, data1, length2, data2, length3, data3, 0, nullptr);
}

void tra1_6TraceApplFunctionConfig(u8 application, u16 version) {
  auto* msg = static_cast<t_tra_ApplFctRecordInd*>(RtkGetMemory(sizeof(t_tra_ApplFctRecordInd)));
  if (msg == nullptr) return;
  msg->v_ApplicationId = application;
  msg->v_VersionId = version;
  t_ProcessIdentityFields me;
  Rtk05_12GetCurrentProcessIdentity(&me);
  const t_ProcessIdentity transmitter = static_cast<t_ProcessIdentity>(me.v_ProcessName | (me.v_FsmInstance << 8));
  Rtk05_2SendMsgToProcess(transmitter, TRA_PROCESS, TRA_APPL_FCT_RECORD_IND, msg);
}

// ---- errors and devices ----------------------------------------------------------------------------------
void tra1_5DefenseOutput(u8 flag, u8 fill_byte, u8 type, u8 reserved, u32 error_code) {
  if (v_tra_TraceInitialized == 0) return;
  u8 record[20];
  tra_put_header(record, sizeof record, TRA_PROCESS, TRA_RECORD_RECEIVER, TRA_ERR_SEND_TO_PC);
  tra_put32(record + 8, tra_TimeStamp());
  record[12] = flag;
  record[13] = fill_byte;
  record[14] = type;
  record[15] = reserved;
  tra_put32(record + 16, error_code);
  tra6_06WriteDataInBuffer(record, sizeof record, nullptr, 0);
}

u8 tra1_28GetActiveDevice() {
  if (v_tra_ObjectType == TRA_OBJECT_SERIAL) return DRV_UART;
  if (v_tra_ObjectType == TRA_OBJECT_USB) return DRV_USB;
  return DRV_NO;
}

u8 tra1_27IsTraceAvailable() {
  if (p_tra_IDriver != nullptr) return v_tra_ObjectType == TRA_OBJECT_SERIAL ? 1 : 0;
  return v_tra_TracerAvailableForDefences;
}
