// The trace circular buffer: trace records become check-summed frames here, written by
// any task or interrupt, and are drained by the trace process (runs of complete frames to
// the link driver, released once the driver confirms them) or, after a fatal error, by the
// fatal-error handler directly.
//
// Load: every trace record of the system passes through tra6_06WriteDataInBuffer; the
// reader takes runs of up to the driver's maximum send length.
//
// Frame (little-endian):  0xAA | 0xC2 | L (u16) | record | data | state (u32) | checksum
// with L = record length + data length + 4 and a frame length of L + 5. While a frame is
// being filled its status byte is 0x0A; the reader takes only frames whose status is 0xAA,
// so a frame still being written stops a run until it is complete.
//
// Concurrency: reservation, release and the final status byte run with interrupt requests
// masked; the frame body is filled unmasked (the space is already the writer's).
#include <cstring>

#include "init/defense.h"
#include "trace/tra_bytes.h"
#include "trace/trace_admin.h"

u8 a_tra_CircularBuffer[TRA_BUFFER_SIZE];
u8* p_tra_PtrRead = a_tra_CircularBuffer;
u8* p_tra_PtrWrite = a_tra_CircularBuffer;
u8* p_tra_PtrBottom = a_tra_CircularBuffer;
u8 v_tra_CircularBufferSaturated = 0;
u8 v_tra_TraceDumpingStarted = 0;

static u8* const kStart = a_tra_CircularBuffer;
static u8* const kEnd = a_tra_CircularBuffer + TRA_BUFFER_SIZE;

static bool tra6_Wrapped() { return p_tra_PtrWrite < p_tra_PtrRead; }
static u32 tra6_FrameLength(const u8* frame) { return tra_get16(frame + 2) + 5u; }

void tra6_07InitCircularBuffer() {
  const u32 sr = mc_rtk_save_disable_int();
  p_tra_PtrRead = kStart;
  p_tra_PtrWrite = kStart;
  p_tra_PtrBottom = kStart;
  mc_rtk_restore_int(sr);
}

u8 tra7_03ComputeCheckSum(const u8* frame) {
  const u32 last = tra_get16(frame + 2) + 3u;
  u8 sum = 0;
  for (u32 i = 1; i <= last; ++i) sum = static_cast<u8>(sum + frame[i]);
  return static_cast<u8>(-sum);
}

// The saturation frame: the record TRA_SATURATION_IND alone, no state word.
static void tra6_PutSaturationFrame(u8* p) {
  p[0] = TRA_STATUS_COMPLETE;
  p[1] = TRA_FRAME_TYPE;
  tra_put16(p + 2, 8);
  tra_put_header(p + 4, 8, TRA_PROCESS, TRA_RECORD_RECEIVER, TRA_SATURATION_IND);
  p[12] = tra7_03ComputeCheckSum(p);
}

void tra6_05WriteSaturationMsgInBuffer() {
  const bool wrapped = tra6_Wrapped();
  tra6_PutSaturationFrame(p_tra_PtrWrite);
  p_tra_PtrWrite += TRA_SATURATION_FRAME_SIZE;
  if (!wrapped) p_tra_PtrBottom = p_tra_PtrWrite;
}

u8* tra6_00GetMemory(u32 size, u8 force) {
  u8* frame = nullptr;
  if (!tra6_Wrapped()) {
    if (p_tra_PtrWrite + size + TRA_GAP < kEnd) {
      frame = p_tra_PtrWrite;
      p_tra_PtrWrite += size;
      p_tra_PtrBottom = p_tra_PtrWrite;
    } else if (kStart + size + TRA_GAP < p_tra_PtrRead) {
      // The frame goes to the start. With everything sent the buffer simply restarts
      // there; otherwise the valid data now ends at the old write position.
      if (p_tra_PtrRead == p_tra_PtrBottom) {
        p_tra_PtrRead = kStart;
        p_tra_PtrBottom = kStart + size;
      } else {
        p_tra_PtrBottom = p_tra_PtrWrite;
      }
      frame = kStart;
      p_tra_PtrWrite = kStart + size;
    }
  } else if (p_tra_PtrWrite + size + TRA_GAP < p_tra_PtrRead) {
    frame = p_tra_PtrWrite;
    p_tra_PtrWrite += size;
  }
  if (frame != nullptr) {
    v_tra_CircularBufferSaturated = 0;
    return frame;
  }
  // No room: one saturation frame marks each uninterrupted run of lost records.
  if (force == 0 && v_tra_CircularBufferSaturated == 0) {
    v_tra_CircularBufferSaturated = 1;
    tra6_05WriteSaturationMsgInBuffer();
  }
  return nullptr;
}

// The process whose state a frame carries: the traced message's transmitter for a
// message record, the current process for application and error records.
static t_ProcessName tra6_ProcessConcerned(const u8* record, u32 record_length) {
  if (record_length < TRA_HEADER_SIZE) return RTK_PROCESS_NONE;
  const u16 operation = tra_get16(record + 6);
  if (operation == TRA_SYS_SEND_TO_PC) {
    // header, frame number, level, reserved, then the traced message's s_Transmitter
    return record_length > 14 ? record[14] : RTK_PROCESS_NONE;
  }
  if (operation == TRA_APPL_SEND_TO_PC || operation == TRA_ERR_SEND_TO_PC) {
    t_ProcessIdentityFields current;
    Rtk05_12GetCurrentProcessIdentity(&current);
    return current.v_ProcessName;
  }
  return RTK_PROCESS_NONE;
}

u32 tra7_ProcessStateWord(t_ProcessName name) {
  if (name == RTK_PROCESS_NONE || tra6_09_Process_Direct_Fsm(name) == 0) return 0xFFFFFFFF;
  const t_OperationDescriptor* state = nullptr;
  if (Rtk05_9GetActiveProcessState(name, &state) != RTK_OK || state == nullptr) return 0xFFFFFFFF;
  return tra7_StateWord(state);
}

void tra6_06WriteDataInBuffer(const u8* record, u32 record_length, const void* data, u32 data_length) {
  if ((v_tra_TraceActive != TRA_TYPE_A && v_tra_TraceActive != TRA_TYPE_C) || v_tra_TraceStopped != 0) {
    return;
  }
  const u32 size = record_length + data_length + TRA_FRAME_OVERHEAD;
  if (size > TRA_FRAME_MAX) {
    tra_ReportNonFatal(TRA_ERR_FRAME_TOO_LONG);
    return;
  }
  u32 sr = mc_rtk_save_disable_int();
  u8* frame = tra6_00GetMemory(size, 0);
  if (frame != nullptr) frame[0] = TRA_STATUS_WRITING;
  mc_rtk_restore_int(sr);
  if (frame == nullptr) return;  // dropped; the saturation frame tells the PC

  frame[1] = TRA_FRAME_TYPE;
  tra_put16(frame + 2, static_cast<u16>(size - 5));
  u8* p = frame + 4;
  std::memcpy(p, record, record_length);
  p += record_length;
  if (data_length != 0) std::memcpy(p, data, data_length);
  p += data_length;
  tra_put32(p, tra7_ProcessStateWord(tra6_ProcessConcerned(record, record_length)));
  p[4] = tra7_03ComputeCheckSum(frame);

  sr = mc_rtk_save_disable_int();
  frame[0] = TRA_STATUS_COMPLETE;
  const bool notify = v_tra_TraceDumpingStarted == 0;
  v_tra_TraceDumpingStarted = 1;
  mc_rtk_restore_int(sr);
  if (notify) {
    void* msg = RtkGetMemory(sizeof(t_MsgHeader));
    if (msg != nullptr) Rtk05_2SendMsgToProcess(TRA_PROCESS, TRA_PROCESS, MOBI_TRA_SEND_DATA_IND, msg);
  }
}

u32 tra6_01GetBlock(u32 maximum, u8** start) {
  const u32 sr = mc_rtk_save_disable_int();
  u32 total = 0;
  u8* p = p_tra_PtrRead;
  const bool wrapped = tra6_Wrapped();
  u8* const limit = wrapped ? p_tra_PtrBottom : p_tra_PtrWrite;
  if (p != p_tra_PtrWrite && p < limit && *p == TRA_STATUS_COMPLETE) {
    const u32 first = tra6_FrameLength(p);
    if (first > maximum) {
      mc_rtk_restore_int(sr);
      tra_ReportFatal(wrapped ? TRA_ERR_FIRST_FRAME_TOO_LONG_WRAPPED : TRA_ERR_FIRST_FRAME_TOO_LONG);
      return 0;
    }
    total = first;
    p += first;
    while (p < limit && *p == TRA_STATUS_COMPLETE && total + tra6_FrameLength(p) <= maximum) {
      const u32 n = tra6_FrameLength(p);
      total += n;
      p += n;
    }
  }
  *start = p_tra_PtrRead;
  if (total == 0) v_tra_TraceDumpingStarted = 0;
  mc_rtk_restore_int(sr);
  return total;
}

void tra6_02ReleaseMemory(u32 size) {
  const u32 sr = mc_rtk_save_disable_int();
  const bool wrapped = tra6_Wrapped();
  p_tra_PtrRead += size;
  u32 report = 0;
  if (!wrapped) {
    if (p_tra_PtrRead > p_tra_PtrWrite) {
      p_tra_PtrRead = p_tra_PtrWrite;
      report = TRA_ERR_RELEASE_BEYOND_WRITE;
    }
  } else if (p_tra_PtrRead >= p_tra_PtrBottom) {
    if (p_tra_PtrRead != p_tra_PtrBottom) report = TRA_ERR_RELEASE_BEYOND_BOTTOM;
    p_tra_PtrRead = kStart;
    p_tra_PtrBottom = p_tra_PtrWrite;
  }
  mc_rtk_restore_int(sr);
  if (report != 0) tra_ReportFatal(report);
}

void tra6_03SetEndBufferFlag() {
  const u32 sr = mc_rtk_save_disable_int();
  // The gap kept before the reader and the end always leaves room for this byte.
  const bool wrapped = tra6_Wrapped();
  *p_tra_PtrWrite++ = TRA_END_MARK;
  if (!wrapped) p_tra_PtrBottom = p_tra_PtrWrite;
  mc_rtk_restore_int(sr);
}

u32 tra6_04GetContiguousBlock(u8** start) {
  const u32 sr = mc_rtk_save_disable_int();
  *start = p_tra_PtrRead;
  u32 size;
  if (!tra6_Wrapped()) {
    size = static_cast<u32>(p_tra_PtrWrite - p_tra_PtrRead);
    p_tra_PtrRead = p_tra_PtrWrite;
  } else {
    size = static_cast<u32>(p_tra_PtrBottom - p_tra_PtrRead);
    p_tra_PtrRead = kStart;
    p_tra_PtrBottom = p_tra_PtrWrite;
  }
  mc_rtk_restore_int(sr);
  return size;
}

u8 tra6_09_Process_Direct_Fsm(t_ProcessName name) {
  if (name == RTK_PROCESS_NONE || Rtk05_16RealProcess(name) == 0) return 0;
  // A task that is its own process (layer 1) has no state to ask for.
  const t_ProcessDescriptor* d = Rtk05_Descriptor(name);
  return d != nullptr && d->v_ProcessType == RTK_PROCESS_FSM ? 1 : 0;
}

// On the handset the state word is the address of the state's first row. Host addresses
// change from run to run, so here it is the row's distance from a fixed object of the
// image: the same for every run of one build, and just as good for looking a state up
// in the build's symbol table.
static const u8 tra7_StateAnchor = 0;
u32 tra7_StateWord(const t_OperationDescriptor* state) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(state) - reinterpret_cast<uintptr_t>(&tra7_StateAnchor);
  return static_cast<u32>(offset);
}

void tra_ReportNonFatal(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }
void tra_ReportFatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }
