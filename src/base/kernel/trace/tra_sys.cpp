// The kernel's process trace points: the message history and the tracing of the messages
// that processes exchange, as the PC tool's process filters select.
//
// Users: the kernel calls point 1 around every dispatch and point 2 on every send to a
// process, so both run on every message of the system: when no filter matches they cost
// one history entry (point 1) and one list lookup.
//
// A message is traced at most once: at its receipt when the receiver has an
// all-operations filter with a receive level, otherwise at its send when the
// transmitter's filter asks for it.
//
// Record TRA_SYS_SEND_TO_PC after the header: frame number u32, level u8 (1..3 receive,
// 4, 8, 12 send), reserved u8, the traced message's transmitter, receiver and operation
// (u16 each), then its body, whole or cut as the level says.
#include <cstdio>

#include "init/msg_history.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "trace/tra_bytes.h"
#include "trace/trace_admin.h"

constexpr u32 TRA_SYS_HEAD = 20;

static bool tra0_InEventList(const t_tra_TCT* e, u16 operation) {
  for (u16 op : e->a_EventList) {
    if (op == operation) return true;
  }
  return false;
}

// The first filter of the process that matches the instance and has a level in `mask`.
static const t_tra_TCT* tra0_FindFilter(t_ProcessIdentity who, u8 mask) {
  const u8 name = static_cast<u8>(who);
  const u8 instance = static_cast<u8>(who >> 8);
  if (a_tra0_TCTList == nullptr || name >= TRA_NB_LISTS) return nullptr;
  for (u32 off = a_tra0_TCTList[name]; off != 0;) {
    const auto* e = static_cast<const t_tra_TCT*>(tra9_Block(off));
    if ((e->v_AllInstance != 0 || e->v_Instance == instance) && (e->v_Flags & mask) != 0) return e;
    off = e->p_Next;
  }
  return nullptr;
}

static bool tra0_HasAnyFilter(u8 name) {
  return a_tra0_TCTList != nullptr && name < TRA_NB_LISTS && a_tra0_TCTList[name] != 0;
}

// The body bytes of a message (after its header), as a filter level asks.
static u32 tra0_BodyLength(const t_MsgHeader* m, u8 level_kind, u8 max_words) {
  // A message shorter than its header has no body.
  const u32 whole = m->v_Length > TRA_HEADER_SIZE ? m->v_Length - TRA_HEADER_SIZE : 0;
  switch (level_kind) {
    case 1: return 0;
    case 2: return whole;
    default: return whole < 4u * max_words ? whole : 4u * max_words;
  }
}

static void tra0_WriteSysRecord(const t_MsgHeader* m, u8 out_level, u32 body) {
  if (tra_BodyHidden(m)) body = 0;  // a secret code stays in the phone
  u8 record[TRA_SYS_HEAD];
  tra_put_header(record, static_cast<u16>(TRA_SYS_HEAD + body), TRA_PROCESS, TRA_RECORD_RECEIVER,
                 TRA_SYS_SEND_TO_PC);
  tra_put32(record + 8, tra_TimeStamp());
  record[12] = out_level;
  record[13] = 0;
  tra_put16(record + 14, m->s_Transmitter);
  tra_put16(record + 16, m->s_Receiver);
  tra_put16(record + 18, m->v_OperationType);
  tra6_06WriteDataInBuffer(record, sizeof record, reinterpret_cast<const u8*>(m) + TRA_HEADER_SIZE, body);
}

// A state machine's change of state or an object its state does not expect, by name:
//   "MIS s_mis_Init -> s_mis_Idle on MIS_INIT_REQ"
//   "ENV{s_env_Init} 0x1F89 not expected"
static void tra0_TraceStateEvent(const t_RtkObject* object, u32 kind, u32 receiver, u32 states) {
  const u8 name = static_cast<u8>(receiver);
  const u8 instance = static_cast<u8>(receiver >> 8);
  const t_ProcessDescriptor* pd = Rtk05_Descriptor(name);
  const t_ProcessNames* names = pd != nullptr ? pd->p_Names : nullptr;
  char process[24];
  if (names != nullptr && instance == 0) {
    std::snprintf(process, sizeof process, "%s", names->p_Process);
  } else if (names != nullptr) {
    std::snprintf(process, sizeof process, "%s/%u", names->p_Process, instance);
  } else {
    std::snprintf(process, sizeof process, "process %u/%u", name, instance);
  }
  auto state_name = [names](u32 index) -> const char* {
    return names != nullptr && index < names->s_States.size() ? names->s_States[index].p_Name : "?";
  };
  char operation[48];
  const char* op_name = nullptr;
  u32 op = 0;
  switch (object->v_TypeOfObj) {
    case RTK_OBJ_MESSAGE: op = object->u_ReceivedObj.p_MessageAddress->v_OperationType; break;
    case RTK_OBJ_TIMER: op = object->u_ReceivedObj.v_TimerID & 0xFFFF; break;
    default: op_name = "an event"; break;
  }
  if (op_name == nullptr && names != nullptr) {
    op_name = NameOf(names->s_Operations, op, nullptr);
    if (op_name == nullptr) op_name = NameOf(names->s_Interface, op, nullptr);
  }
  if (op_name != nullptr) {
    std::snprintf(operation, sizeof operation, "%s", op_name);
  } else {
    std::snprintf(operation, sizeof operation, "0x%04X", op);
  }
  char text[160];
  if (kind == RTK_TP1_STATE_CHANGE) {
    std::snprintf(text, sizeof text, "%s %s -> %s on %s", process, state_name(states >> 16),
                  state_name(states & 0xFFFF), operation);
  } else {
    std::snprintf(text, sizeof text, "%s{%s} %s not expected", process, state_name(states), operation);
  }
  tra_TextOut(name, text);
}

void tra0_7TraceSysP1(t_RtkObject* object, u32 kind, u32 receiver, u32 states) {
  if (kind == RTK_TP1_STATE_CHANGE || kind == RTK_TP1_UNEXPECTED) {
    tra0_TraceStateEvent(object, kind, receiver, states);
    return;
  }
  // The kernel calls this point with v_UserData set to 1 after the handler.
  const u32 end = object->v_UserData == 1 ? 1 : 0;
  t_ProcessIdentityFields current;
  Rtk05_12GetCurrentProcessIdentity(&current);
  const u32 running = current.v_ProcessName | (static_cast<u32>(current.v_FsmInstance) << 8);

  switch (object->v_TypeOfObj) {
    case RTK_OBJ_MESSAGE: {
      const t_MsgHeader* m = object->u_ReceivedObj.p_MessageAddress;
      dbg_MsgHistoryWrite((static_cast<u32>(m->s_Transmitter) << 16) | running,
                          (static_cast<u32>(m->s_Receiver) << 16) | end,
                          (static_cast<u32>(m->v_OperationType) << 16) | m->v_Length, bus_addr(m));
      if (end != 0 || v_tra_TraceStopped != 0) return;
      const t_tra_TCT* e = tra0_FindFilter(m->s_Receiver, TRA_FLAG_RX_MASK);
      if (e == nullptr) return;
      const bool excluded = (e->v_Flags & TRA_FLAG_EXCLUDE) != 0;
      if ((e->v_Flags & TRA_FLAG_ALL_OPS) == 0 && tra0_InEventList(e, m->v_OperationType) == excluded) return;
      const u8 level = e->v_Flags & TRA_FLAG_RX_MASK;
      tra0_WriteSysRecord(m, level, tra0_BodyLength(m, level, e->v_MaxInputLength));
      return;
    }
    case RTK_OBJ_TIMER: {
      const t_TimerID id = object->u_ReceivedObj.v_TimerID;
      dbg_MsgHistoryWrite(DBG_HISTORY_TIMER | running, end, id, id);
      if (end != 0 || v_tra_TraceStopped != 0) return;
      if (!tra0_HasAnyFilter(static_cast<u8>(id >> 16))) return;
      u8 record[16];
      tra_put_header(record, sizeof record, TRA_PROCESS, TRA_RECORD_RECEIVER, TRA_TIMEOUT_SEND_TO_PC);
      tra_put32(record + 8, tra_TimeStamp());
      tra_put32(record + 12, id);
      tra6_06WriteDataInBuffer(record, sizeof record, nullptr, 0);
      return;
    }
    case RTK_OBJ_EVENT:
      dbg_MsgHistoryWrite(DBG_HISTORY_EVENT | running, (static_cast<u32>(RtkCurrentTask()) << 16) | end,
                          object->u_ReceivedObj.v_UserEvent, 0);
      return;
    default:
      return;
  }
}

void tra0_6TraceSysP2(t_MsgHeader* m) {
  if (v_tra_TraceStopped != 0) return;
  const t_tra_TCT* e = tra0_FindFilter(m->s_Transmitter, TRA_FLAG_TX_MASK);
  if (e == nullptr) return;
  // A receiver that traces every operation at receipt takes the message instead.
  const t_tra_TCT* rx = tra0_FindFilter(m->s_Receiver, TRA_FLAG_RX_MASK);
  if (rx != nullptr && (rx->v_Flags & TRA_FLAG_ALL_OPS) != 0) return;
  if ((e->v_Flags & TRA_FLAG_ALL_OPS) == 0) {
    const bool excluded = (e->v_Flags & TRA_FLAG_EXCLUDE) != 0;
    if (tra0_InEventList(e, m->v_OperationType) == excluded) return;
  }
  const u8 level = e->v_Flags & TRA_FLAG_TX_MASK;
  tra0_WriteSysRecord(m, level, tra0_BodyLength(m, static_cast<u8>(level >> 2), e->v_MaxOutputLength));
}
