// The SL3 process: services opened and closed by MIS, their data framed out on the UART
// one frame at a time, received frames checked and passed to MIS, and the trace client's
// raw sends.
//
// One state, s_sl3_IDLE. Per UART the transmitter is free or sends one thing: a frame
// (from a service's queue, in queue order) or a raw block of the trace client, which goes
// first when the transmitter frees. A queue that reaches its stop level stops its sender
// (status 20 to MIS) until it falls back to its resume level (status 21).
//
// Users: MIS (task 8) and the trace process through the driver interface. Load: every
// trace block and every frame to or from a PC tool.
#include <cstring>

#include "init/defense.h"
#include "sl3_internal.h"
#include "trace/trace.h"

u8 v_sl3_TaskNumber = 0;
const t_drv_ICbDriver* g_DriverCallback = nullptr;

namespace {

constexpr u8 kFile = 1;
// The process loop hands a task's user events to its process as this operation.
constexpr t_OperationType kUserEvents = 0xFFF0;

u8* bytes_of(const t_FsmObject* obj) { return reinterpret_cast<u8*>(obj->u_ReceivedObj.p_MessageAddress); }

void send_to_mis(t_OperationType operation, void* message) {
  if (message == nullptr) return;
  if (Rtk05_2SendMsgToProcess(SL3_PROCESS, MIS_PROCESS, operation, message) != RTK_OK) RtkReleaseMemory(message);
}

void status_to_mis(u8 object_type, u8 value) {
  auto* ind = static_cast<t_mis_DrvStatusInd*>(RtkGetMemory(sizeof(t_mis_DrvStatusInd)));
  if (ind == nullptr) return;
  ind->v_ObjectType = object_type;
  ind->v_StatusSelect = 0;
  ind->v_ChannelNb = MIS_NO_CHANNEL;
  ind->v_Value = value;
  send_to_mis(MIS_DRV_STATUS_IND, ind);
}

void raw_complete(u16 length, u8 status) {
  const t_drv_ICbDriver* cb = g_DriverCallback;
  if (cb != nullptr && cb->TransmitComplete != nullptr) cb->TransmitComplete(length, status);
}

const u8* payload_of(const t_mis_DataReq* req) { return reinterpret_cast<const u8*>(req) + MIS_DATA_OFFSET; }

// The next thing for a UART whose transmitter has just freed: a waiting raw block, else
// the first queued frame in queue order.
void send_next(u8 uart) {
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  if (c.p_PendingRaw != nullptr) {
    const u8* data = c.p_PendingRaw;
    c.p_PendingRaw = nullptr;
    sl304_SendOnUart(uart, data, c.v_PendingRawLength, SL3_TX_RAW);
    return;
  }
  for (u8 q = 0; q < SL3_NB_QUEUES; ++q) {
    t_sl3_QueueObj* qo = a_sl3_pSl3QueueObjList[q];
    if (qo == nullptr || qo->v_Uart != uart || qo->v_Count == 0) continue;
    auto* req = static_cast<t_mis_DataReq*>(RtkDeQueue(&qo->s_Queue, 0));
    if (req == nullptr) {
      qo->v_Count = 0;
      continue;
    }
    sl305_00SendMessageOnUart(uart, a_sl3_Sl3QueueParam[q].v_FrameType, payload_of(req), req->v_Length);
    RtkReleaseMemory(req);
    --qo->v_Count;
    if (qo->v_Stopped != 0 && qo->v_Count <= a_sl3_Sl3QueueParam[q].v_ResumeLevel) {
      qo->v_Stopped = 0;
      status_to_mis(a_sl3_Sl3QueueParam[q].v_ObjectType, MIS_STATUS_GO);
    }
    return;
  }
  if ((s_sl3_CtrlFlags & sl3_ClosePending(uart)) != 0) {
    if (uart == 0) {
      sl304_03CloseUart0();
    } else {
      sl304_04CloseUart1();
    }
  }
}

void transmit_done(u8 uart) {
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  const u8 kind = c.v_TxKind;
  if (kind == SL3_TX_NONE) return;  // the UART was closed meanwhile
  c.v_TxKind = SL3_TX_NONE;
  sl3_SetTxFree(uart, true);
  if (kind == SL3_TX_RAW) raw_complete(c.v_TxLength, TX_OK);
  send_next(uart);
}

}  // namespace

void sl3_Defense(u32 code, u32 value) {
  tra1_3trace(SL3_PROCESS, "SL3 defence 0x%08X (%u)", static_cast<unsigned>(code), static_cast<unsigned>(value));
  din3_0GeneralDefense(DIN_NON_FATAL, code, value, 0);
}

// ---- the trace client's interface ------------------------------------------------------------------------------
static void sl301_17SendData(const u8* data, u16 length) {
  auto* req = static_cast<t_sl3_RawSendReq*>(RtkGetMemory(sizeof(t_sl3_RawSendReq)));
  if (req == nullptr) return;
  req->v_Length = length;
  req->p_Data = data;
  const t_drv_ICbDriver* cb = g_DriverCallback;
  const t_ProcessName from = cb != nullptr && cb->p_Context != nullptr ? cb->p_Context->v_ProcessID : SL3_PROCESS;
  if (Rtk05_2SendMsgToProcess(from, SL3_PROCESS, SL3_RAW_SEND, req) != RTK_OK) RtkReleaseMemory(req);
}

static void sl301_19RegisterCallbackInterface(const t_drv_ICbDriver* callback) { g_DriverCallback = callback; }

static void sl301_20Release(const t_drv_IDriver*) {
  const t_drv_ICbDriver* cb = g_DriverCallback;
  g_DriverCallback = nullptr;
  if (cb != nullptr && cb->Release != nullptr) cb->Release(cb);
}

// The longest block a client may send in one go: a frame's payload in the transmit buffer.
static u16 sl301_21GetMaxPacketLength() { return static_cast<u16>(SL3_MAX_PAYLOAD); }

static void sl301_22DeregisterCallback() { g_DriverCallback = nullptr; }

static const t_drv_Context s_sl3_Context = {SL3_PROCESS};
const t_drv_IDriver s_sl3_DriverInterface = {&s_sl3_Context,          sl301_17SendData,
                                             sl301_19RegisterCallbackInterface, sl301_20Release,
                                             sl301_21GetMaxPacketLength, sl301_22DeregisterCallback};

// ---- start -------------------------------------------------------------------------------------------------------
void sl300_00InitSl3Process() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SL3_PROCESS, &instance);
  v_sl3_TaskNumber = Rtk06_3DetermineTaskNumber(SL3_PROCESS);
  sl302_02InitQueues();
  s_sl3_CtrlFlags = SL3_CTRL_TX_FREE_UART0;
  v_sl3_Uart0_open = 0;
  v_sl3_Uart1_open = 0;
  g_DriverCallback = nullptr;
  for (t_sl3_UartCtx& c : a_sl3_Uart) c = t_sl3_UartCtx{};  // buffers come from the pools at the first open
}

// ---- handlers ------------------------------------------------------------------------------------------------------
static const t_OperationDescriptor* sl301_01Open(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_DrvConnectReq*>(bytes_of(obj));
  const u8 q = sl302_00MisObjType2QueueID(req->v_ObjectType);
  const u8 uart = req->v_Uart;
  if (q == SL3_NO_QUEUE || uart > 1) {
    sl3_Defense(sl3_Code(kFile, 1, 1), req->v_ObjectType);
    return nullptr;
  }
  if (a_sl3_pSl3QueueObjList[q] != nullptr) {
    tra1_3trace(SL3_PROCESS, "sl301_01Open: queue %u already open", q);
    return nullptr;
  }
  const bool open = uart == 0 ? v_sl3_Uart0_open != 0 : v_sl3_Uart1_open != 0;
  if (open) {
    s_sl3_CtrlFlags = static_cast<u8>(s_sl3_CtrlFlags & ~sl3_ClosePending(uart));
  } else if (!sl304_00InitUart(uart)) {
    return nullptr;
  }
  sl302_03CreateQueue(q, uart);
  auto* cnf = static_cast<t_mis_DrvConnectCnf*>(RtkGetMemory(sizeof(t_mis_DrvConnectCnf)));
  if (cnf == nullptr) return nullptr;
  std::memset(reinterpret_cast<u8*>(cnf) + sizeof(t_MsgHeader), 0, sizeof *cnf - sizeof(t_MsgHeader));
  cnf->v_ObjectType = req->v_ObjectType;
  cnf->v_Status = 0;
  cnf->v_ChannelNb = MIS_NO_CHANNEL;
  cnf->v_PacketSize = static_cast<u16>(SL3_MAX_PAYLOAD);
  cnf->s_DeviceInfo.p_DrvInterface = &s_sl3_DriverInterface;
  send_to_mis(MIS_DRV_CONNECT_CNF, cnf);
  return nullptr;
}

static const t_OperationDescriptor* sl301_02Close(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_DrvConnectReq*>(bytes_of(obj));
  const u8 q = sl302_00MisObjType2QueueID(req->v_ObjectType);
  if (q == SL3_NO_QUEUE || a_sl3_pSl3QueueObjList[q] == nullptr) {
    sl3_Defense(sl3_Code(kFile, 2, 1), req->v_ObjectType);
    return nullptr;
  }
  const u8 uart = a_sl3_pSl3QueueObjList[q]->v_Uart;
  sl302_04ReleaseQueues(q);
  if (a_sl3_Sl3QueueParam[q].v_ObjectType == MIS_OBJECT_TRACE_UART) a_sl3_Uart[uart].p_PendingRaw = nullptr;
  if (sl302_UartInUse(uart)) return nullptr;
  if (uart == 0) {
    sl304_03CloseUart0();
  } else {
    sl304_04CloseUart1();
  }
  return nullptr;
}

static const t_OperationDescriptor* sl301_03Data(t_FsmObject* obj) {
  u8* msg = bytes_of(obj);
  auto* req = reinterpret_cast<t_mis_DataReq*>(msg);
  const u8 q = sl302_00MisObjType2QueueID(req->v_ManTransactionId);
  t_sl3_QueueObj* qo = q == SL3_NO_QUEUE ? nullptr : a_sl3_pSl3QueueObjList[q];
  if (qo == nullptr) {
    sl3_Defense(sl3_Code(kFile, 3, 1), req->v_ManTransactionId);
    return nullptr;
  }
  if (MIS_DATA_OFFSET + req->v_Length > req->s_Header.v_Length) {
    sl3_Defense(sl3_Code(kFile, 3, 2), req->v_Length);
    return nullptr;
  }
  if (req->v_Length == 0) return nullptr;  // no modem lines on this link
  const u8 uart = qo->v_Uart;
  if (sl3_TxFree(uart)) {
    sl3_SleepVeto(SL3_SLEEP_DATA, true);
    sl305_00SendMessageOnUart(uart, a_sl3_Sl3QueueParam[q].v_FrameType, payload_of(req), req->v_Length);
    return nullptr;
  }
  if (qo->v_Stopped != 0) {
    sl3_Defense(sl3_Code(kFile, 3, 3), q);  // the sender was told to stop
    return nullptr;
  }
  RtkLinkMemory(msg);  // SL3 keeps it: the process loop's release leaves it queued
  RtkQueue(&qo->s_Queue, msg);
  ++qo->v_Count;
  if (qo->v_Count >= a_sl3_Sl3QueueParam[q].v_StopLevel) {
    qo->v_Stopped = 1;
    status_to_mis(a_sl3_Sl3QueueParam[q].v_ObjectType, MIS_STATUS_STOP);
  }
  return nullptr;
}

static const t_OperationDescriptor* sl301_04FrameReceived(t_FsmObject* obj) {
  const u8* msg = bytes_of(obj);
  const auto* h = reinterpret_cast<const t_MsgHeader*>(msg);
  const u8 uart = msg[sizeof(t_MsgHeader)];
  const u8* f = msg + SL3_FRAME_IND_OFFSET;
  const u16 length = static_cast<u16>(f[2] | (f[3] << 8));
  if (SL3_FRAME_IND_OFFSET + SL3_FRAME_OVERHEAD + length > h->v_Length) {
    sl3_Defense(sl3_Code(kFile, 4, 1), length);
    return nullptr;
  }
  if (sl305_01CheckIncomingFrame(f, length) == 0) {
    tra1_3trace(SL3_PROCESS, "sl301_04FrameReceived: bad checksum, frame type 0x%02X", f[1]);
    sl3_Defense(sl3_Code(kFile, 4, 2), f[1]);
    return nullptr;
  }
  const u8 q = sl302_01FrameApType2QueueID(f[1]);
  if (q == SL3_NO_QUEUE) {
    tra1_3trace(SL3_PROCESS, "sl301_04FrameReceived: unknown frame type 0x%02X", f[1]);
    sl3_Defense(sl3_Code(kFile, 4, 3), f[1]);
    return nullptr;
  }
  const t_sl3_QueueObj* qo = a_sl3_pSl3QueueObjList[q];
  if (qo == nullptr || qo->v_Uart != uart) {
    sl3_Defense(sl3_Code(kFile, 4, 4), q);  // nobody listens for that service on this UART
    return nullptr;
  }
  if (length == 0) return nullptr;
  auto* ind = static_cast<u8*>(RtkGetMemory(MIS_DATA_OFFSET + length));
  if (ind == nullptr) return nullptr;
  auto* d = reinterpret_cast<t_mis_DataInd*>(ind);
  d->v_ManTransactionId = a_sl3_Sl3QueueParam[q].v_ObjectType;
  d->v_ControlByte = 0;
  d->v_Length = length;
  d->v_ChannelNb = MIS_NO_CHANNEL;
  std::memcpy(ind + MIS_DATA_OFFSET, f + 4, length);
  send_to_mis(MIS_DRV_DATA_IND, ind);
  return nullptr;
}

// The trace client's raw block: sent as it is on the trace queue's UART (on the host a
// copy is made, the client's buffer not being memory the DMA unit reaches); while the
// transmitter is busy the block waits for it.
static const t_OperationDescriptor* sl301_05RawSend(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_sl3_RawSendReq*>(bytes_of(obj));
  const u8 q = sl302_00MisObjType2QueueID(MIS_OBJECT_TRACE_UART);
  const t_sl3_QueueObj* qo = a_sl3_pSl3QueueObjList[q];
  if (qo == nullptr || req->v_Length > SL3_TX_BUFFER_SIZE || req->p_Data == nullptr) {
    sl3_Defense(sl3_Code(kFile, 5, 1), req->v_Length);
    raw_complete(req->v_Length, TX_ERROR);
    return nullptr;
  }
  const u8 uart = qo->v_Uart;
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  if (sl3_TxFree(uart)) {
    sl304_SendOnUart(uart, req->p_Data, req->v_Length, SL3_TX_RAW);
  } else if (c.p_PendingRaw == nullptr) {
    c.p_PendingRaw = req->p_Data;
    c.v_PendingRawLength = req->v_Length;
  } else {
    sl3_Defense(sl3_Code(kFile, 5, 2), req->v_Length);
    raw_complete(req->v_Length, TX_OVERFLOW);
  }
  return nullptr;
}

static const t_OperationDescriptor* sl301_06UserEvents(t_FsmObject* obj) {
  const u16 events = obj->u_ReceivedObj.v_UserEvent;
  if ((events & SL3_EVENT_TX_UART0) != 0) transmit_done(0);
  if ((events & SL3_EVENT_TX_UART1) != 0) transmit_done(1);
  if ((events & SL3_EVENT_TRACE_DUMP) != 0) tra1_3trace(SL3_PROCESS, "SL3 trace dump started");
  return nullptr;
}

const t_OperationDescriptor s_sl3_IDLE[] = {
    RTK_FSM_ROW(sl301_01Open, nullptr, MIS_DRV_CONNECT_REQ),
    RTK_FSM_ROW(sl301_02Close, nullptr, MIS_DRV_DISCONNECT_REQ),
    RTK_FSM_ROW(sl301_03Data, nullptr, MIS_DRV_DATA_REQ),
    RTK_FSM_ROW(sl301_04FrameReceived, nullptr, SL3_FRAME_RECEIVED),
    RTK_FSM_ROW(sl301_05RawSend, nullptr, SL3_RAW_SEND),
    RTK_FSM_ROW(sl301_06UserEvents, nullptr, kUserEvents),
    RTK_FSM_UNEXPECTED_ROW,
};

static constexpr t_NameRow a_sl3_OperationNames[] = {
    {SL3_FRAME_RECEIVED, "SL3_FRAME_RECEIVED"},
    {SL3_RAW_SEND, "SL3_RAW_SEND"},
    {kUserEvents, "user events"},
};
static constexpr t_StateName a_sl3_StateNames[] = {{s_sl3_IDLE, "s_sl3_IDLE"}};
const t_ProcessNames s_NAMES_SL3 = {"SL3", a_sl3_StateNames, a_sl3_OperationNames, a_mis_OperationNames};
