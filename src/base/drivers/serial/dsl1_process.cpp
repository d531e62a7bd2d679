// The DSL process: the AT line connected and disconnected by MIS, its data requests sent
// one at a time with a small queue behind the transmitter, and the watch of the PC's DTR.
//
// One state, s_dsl_Idle. The line is connected (pDslQueueObj set) or not. A request is sent
// at once when the transmitter is free and it is urgent or nothing waits; otherwise it
// waits (an urgent one at the head). At five waiting requests MIS is told to stop (status
// 20), at two again to go (21).
//
// DTR watch: the DSR timer samples the DSR input every 11 ticks (about 100 ms) from the
// start; the line found active sends MIS DTR on (dsl0_9ActivatedDriver), found inactive
// after having been active DTR off (dsl0_7DsrTimerExpired). Where the handset takes an
// external interrupt on the DSR pin, this chip has the PC's DTR only on UART 0's DSR input,
// which is read whoever holds the UART.
#include <cstring>

#include "drivers/uart.h"
#include "dsl_internal.h"
#include "init/defense.h"
#include "trace/trace.h"

t_dsl_QueueObj* pDslQueueObj = nullptr;
u8 v_DslEmptyQueue = 1;
u8 v_dsl_Uart0Available = 0;
u8 v_dsl_UartActive = 0;
u8 v_dsl_ObjType = DSL_OBJECT_TYPE;
u8 v_DslTaskNumber = 0;
u8* p_dsl_Data = nullptr;
u8 v_dsl_DsrState = 0;
u8 v_dsl_DTR_status = 0;
u8 v_dsl_RTS_status = 0;
u8 v_dsl_DsrLevel = 0xFF;

namespace {

constexpr u8 kFile = 1;
constexpr t_OperationType kUserEvents = 0xFFF0;  // how the process loop hands over user events

t_dsl_QueueObj s_dsl_Queue;

u8* bytes_of(const t_FsmObject* obj) { return reinterpret_cast<u8*>(obj->u_ReceivedObj.p_MessageAddress); }

void send_to_mis(t_OperationType operation, void* message) {
  if (message == nullptr) return;
  if (Rtk05_2SendMsgToProcess(DSL_PROCESS, MIS_PROCESS, operation, message) != RTK_OK) RtkReleaseMemory(message);
}

void flow_to_mis(u8 value) {
  auto* ind = static_cast<t_mis_DrvStatusInd*>(RtkGetMemory(sizeof(t_mis_DrvStatusInd)));
  if (ind == nullptr) return;
  ind->v_ObjectType = DSL_OBJECT_TYPE;
  ind->v_StatusSelect = 0;
  ind->v_ChannelNb = MIS_NO_CHANNEL;
  ind->v_Value = value;
  send_to_mis(MIS_DRV_STATUS_IND, ind);
}

const u8* payload_of(const t_mis_DataReq* req) { return reinterpret_cast<const u8*>(req) + MIS_DATA_OFFSET; }

void start_dsr_watch() {
  RtkStartTimer(DSL_DSR_TIMER_ID, v_DslTaskNumber, DSL_DSR_PERIOD_TICKS, 1, 0);
}

}  // namespace

void dsl_Defense(u32 code, u32 value) {
  tra1_3trace(DSL_PROCESS, "DSL defence 0x%08X (%u)", static_cast<unsigned>(code), static_cast<unsigned>(value));
  din3_0GeneralDefense(DIN_NON_FATAL, code, value, 0);
}

void dsl1_0Init() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(DSL_PROCESS, &instance);
  v_DslTaskNumber = Rtk06_3DetermineTaskNumber(DSL_PROCESS);
  pDslQueueObj = nullptr;
  s_dsl_Queue = t_dsl_QueueObj{};
  v_DslEmptyQueue = 1;
  v_dsl_Uart0Available = 0;
  v_dsl_UartActive = 0;
  v_dsl_ObjType = DSL_OBJECT_TYPE;
  p_dsl_Data = nullptr;
  v_dsl_DsrState = 0;
  v_dsl_DTR_status = 0;
  v_dsl_RTS_status = 0;
  v_dsl_DsrLevel = 0xFF;
  dsl0_Reset();
  start_dsr_watch();
}

// ---- handlers ----------------------------------------------------------------------------------------------------
static const t_OperationDescriptor* dsl1_1Connect(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_DrvConnectReq*>(bytes_of(obj));
  if (req->v_ObjectType != DSL_OBJECT_TYPE || pDslQueueObj != nullptr) {
    dsl_Defense(dsl_Code(kFile, 1, 1), req->v_ObjectType);
    return nullptr;
  }
  s_dsl_Queue = t_dsl_QueueObj{};
  RtkInitQueue(&s_dsl_Queue.s_Queue);
  if (!dsl0_5InitUart()) return nullptr;
  pDslQueueObj = &s_dsl_Queue;
  v_DslEmptyQueue = 1;
  dsl_SleepVeto(DSL_SLEEP_LINE_OPEN, true);
  v_dsl_Uart0Available = 1;
  v_dsl_UartActive = 1;
  v_dsl_DTR_status = 0;
  v_dsl_RTS_status = 0;
  auto* cnf = static_cast<t_mis_DrvConnectCnf*>(RtkGetMemory(sizeof(t_mis_DrvConnectCnf)));
  if (cnf == nullptr) return nullptr;
  std::memset(reinterpret_cast<u8*>(cnf) + sizeof(t_MsgHeader), 0, sizeof *cnf - sizeof(t_MsgHeader));
  cnf->v_ObjectType = DSL_OBJECT_TYPE;
  cnf->v_Status = 0;
  cnf->v_ChannelNb = MIS_NO_CHANNEL;
  send_to_mis(MIS_DRV_CONNECT_CNF, cnf);
  return nullptr;
}

static const t_OperationDescriptor* dsl1_2Disconnect(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_mis_DrvConnectReq*>(bytes_of(obj));
  if (req->v_ObjectType != DSL_OBJECT_TYPE || pDslQueueObj == nullptr) {
    dsl_Defense(dsl_Code(kFile, 2, 1), req->v_ObjectType);
    return nullptr;
  }
  for (void* m = RtkDeQueue(&pDslQueueObj->s_Queue, 0); m != nullptr; m = RtkDeQueue(&pDslQueueObj->s_Queue, 0)) {
    RtkReleaseMemory(m);
  }
  pDslQueueObj = nullptr;
  v_DslEmptyQueue = 1;
  dsl0_CloseUart();
  dsl_SleepVeto(DSL_SLEEP_LINE_OPEN, false);
  if (v_dsl_DTR_status == 1) kid3_04Ioctl(UART, 0, UART_CTRL_SET_DTR, 0);
  v_dsl_DTR_status = 2;
  v_dsl_Uart0Available = 0;
  v_dsl_UartActive = 0;
  return nullptr;
}

static const t_OperationDescriptor* dsl1_3Data(t_FsmObject* obj) {
  u8* msg = bytes_of(obj);
  auto* req = reinterpret_cast<t_mis_DataReq*>(msg);
  if (req->v_ManTransactionId != DSL_OBJECT_TYPE || pDslQueueObj == nullptr ||
      MIS_DATA_OFFSET + req->v_Length > req->s_Header.v_Length) {
    dsl_Defense(dsl_Code(kFile, 3, 1), req->v_ManTransactionId);
    return nullptr;
  }
  t_dsl_QueueObj* q = pDslQueueObj;
  const bool urgent = (req->v_ControlByte & MIS_CTRL_URGENT) != 0;
  if (req->v_Length != 0) {
    if ((urgent || q->v_Count == 0) && v_dsl_Uart0Available != 0) {
      dsl0_13SendData(payload_of(req), req->v_Length);
    } else if (q->v_Count >= DSL_QUEUE_MAX) {
      if (urgent) {
        din3_0GeneralDefense(DIN_FATAL, dsl_Code(kFile, 3, 2), q->v_Count, 0);
        return nullptr;
      }
      dsl_Defense(dsl_Code(kFile, 3, 3), q->v_Count);  // MIS ignored the stop: dropped
    } else {
      RtkLinkMemory(msg);  // DSL keeps it: the process loop's release leaves it queued
      if (urgent) {
        RtkQueueFirst(&q->s_Queue, msg);
      } else {
        RtkQueue(&q->s_Queue, msg);
      }
      ++q->v_Count;
      v_DslEmptyQueue = 0;
      if (q->v_Count == DSL_QUEUE_STOP && q->v_Stopped == 0) {
        q->v_Stopped = 1;
        flow_to_mis(MIS_STATUS_STOP);
      }
    }
  }
  dsl0_SetOutputs(req->v_ControlByte);
  return nullptr;
}

static const t_OperationDescriptor* dsl1_4UserEvents(t_FsmObject* obj) {
  if ((obj->u_ReceivedObj.v_UserEvent & DSL_EVENT_TX_DONE) == 0) return nullptr;
  t_dsl_QueueObj* q = pDslQueueObj;
  if (q == nullptr) return nullptr;  // disconnected meanwhile
  auto* next = static_cast<t_mis_DataReq*>(RtkDeQueue(&q->s_Queue, 0));
  if (next == nullptr) {
    v_DslEmptyQueue = 1;
    v_dsl_Uart0Available = 1;
    return nullptr;
  }
  v_dsl_Uart0Available = 1;
  dsl0_13SendData(payload_of(next), next->v_Length);
  RtkReleaseMemory(next);
  if (q->v_Count != 0) --q->v_Count;
  if (q->v_Count == 0) v_DslEmptyQueue = 1;
  if (q->v_Stopped != 0 && q->v_Count == DSL_QUEUE_GO) {
    q->v_Stopped = 0;
    flow_to_mis(MIS_STATUS_GO);
  }
  return nullptr;
}

static const t_OperationDescriptor* dsl1_5DsrTimer(t_FsmObject*) {
  const u8 level = dsl0_16GetDsrPinLevel();
  if (level != 0 && v_dsl_DsrLevel != 1) {
    dsl0_9ActivatedDriver();
  } else if (level == 0 && v_dsl_DsrLevel == 1) {
    v_dsl_DsrLevel = 0;
    dsl0_7DsrTimerExpired();
  } else if (level == 0 && v_dsl_DsrLevel == 0xFF) {
    v_dsl_DsrLevel = 0;  // no PC at start: nothing to report, the line is marked inactive
    v_dsl_DsrState = 1;
  }
  return nullptr;
}

const t_OperationDescriptor s_dsl_Idle[] = {
    RTK_FSM_ROW(dsl1_1Connect, nullptr, MIS_DRV_CONNECT_REQ),
    RTK_FSM_ROW(dsl1_2Disconnect, nullptr, MIS_DRV_DISCONNECT_REQ),
    RTK_FSM_ROW(dsl1_3Data, nullptr, MIS_DRV_DATA_REQ),
    RTK_FSM_ROW(dsl1_4UserEvents, nullptr, kUserEvents),
    RTK_FSM_ROW(dsl1_5DsrTimer, nullptr, DSL_DSR_TIMER),
    RTK_FSM_UNEXPECTED_ROW,
};

static constexpr t_NameRow a_dsl_OperationNames[] = {
    {DSL_DSR_TIMER, "DSL_DSR_TIMER"},
    {kUserEvents, "user events"},
};
static constexpr t_StateName a_dsl_StateNames[] = {{s_dsl_Idle, "s_dsl_Idle"}};
const t_ProcessNames s_NAMES_DSL = {"DSL", a_dsl_StateNames, a_dsl_OperationNames, a_mis_OperationNames};
