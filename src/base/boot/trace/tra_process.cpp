// The trace process TD_SC: opens the trace link through MIS, obeys the PC tool's commands
// and drains the circular buffer to the link driver.
//
//   s_tra_INIT --MIS open confirm--> s_tra_OPEN --MIS close indication--> s_tra_INIT
//
// s_tra_INIT: no link. Initialisation requests, the initialisation timer and the
//   function-trace configuration are handled; anything else is saved until the link opens.
// s_tra_OPEN: a link and its driver interface are held (p_tra_IDriver set); PC commands
//   arrive as MIS data indications on that link; at most one block is being transmitted
//   (v_tra_TraceDumpingStarted set from the first record written until the buffer has
//   nothing complete left to send).
//
// Records to the PC tool that are answers (confirms, the initial handshake) travel in MIS
// data requests; the stream of trace frames goes straight to the link driver.
#include <cstring>

#include "drivers/dpw.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "klib/version.h"
#include "trace/tra_bytes.h"
#include "tra_process_internal.h"

u8 v_tra_MsgTransmitter = TRA_PROCESS;
u8 v_tra_MsgReqTransmitter = 15;
u8 v_tra_PCPresence = 0;
u8 v_tra_TX_Status = 0;
u32 v_tra_PendingTransmit = 0;
u8 v_tra_SentOnAcq = 0;
u8 v_TraManTransactionId = 0;

constexpr u8 TRA_PC_REQUESTER = MIS_PROCESS;  // the PC tool's commands come through MIS

static const t_drv_CbContext s_tra_CbContext = {TRA_PROCESS};
static const t_drv_ICbDriver s_tra_CbDriver = {&s_tra_CbContext, tra5_0TransmitComplete, nullptr, tra5_6Release};

// ---- messages out ------------------------------------------------------------------------------------------
static void tra_SendHeaderOnly(t_ProcessName to, t_OperationType operation) {
  void* msg = RtkGetMemory(sizeof(t_MsgHeader));
  if (msg != nullptr) Rtk05_2SendMsgToProcess(TRA_PROCESS, to, operation, msg);
}

// A record to the PC tool in a MIS data request on the link: header, then `length` bytes.
static void tra_SendRecordToPc(t_OperationType operation, const u8* fields, u32 length) {
  const u32 record_length = TRA_HEADER_SIZE + length;
  u8* msg = static_cast<u8*>(RtkGetMemory(MIS_DATA_OFFSET + record_length));
  if (msg == nullptr) return;
  auto* req = reinterpret_cast<t_mis_DataReq*>(msg);
  req->v_ManTransactionId = v_TraManTransactionId;
  req->v_ControlByte = 0;
  req->v_Length = static_cast<u16>(record_length);
  req->v_ChannelNb = 0;
  u8* record = msg + MIS_DATA_OFFSET;
  tra_put_header(record, static_cast<u16>(record_length), TRA_PROCESS, TRA_RECORD_RECEIVER, operation);
  if (length != 0) std::memcpy(record + TRA_HEADER_SIZE, fields, length);
  Rtk05_2SendMsgToProcess(TRA_PROCESS, MIS_PROCESS, MIS_DATA_REQ, msg);
}

static void tra_AnswerInitRequester() {
  if (v_tra_MsgTransmitter != TRA_PROCESS) tra_SendHeaderOnly(v_tra_MsgTransmitter, TRA_INIT_CNF);
  v_tra_MsgTransmitter = TRA_PROCESS;
}

static bool tra_BufferEmpty() { return p_tra_PtrRead == p_tra_PtrWrite; }

// ---- initialisation ----------------------------------------------------------------------------------------
void tra12_1TraceInstanceInit() {
  v_tra_MsgTransmitter = TRA_PROCESS;
  v_tra_MsgReqTransmitter = 15;
  v_tra_PCPresence = 0;
  v_tra_TX_Status = 0;
  v_tra_PendingTransmit = 0;
  v_tra_SentOnAcq = 0;
  v_TraManTransactionId = 0;
  u8 instance = 0;
  Rtk05_3CreateProcessInstance(TRA_PROCESS, &instance);
  u8* pool1 = a_tra9_PoolArea + TRA_POOL0_BLOCKS * (12 + TRA_POOL_HEADER);
  tra9_2TraInitPool(0, TRA_POOL0_BLOCKS, TRA_POOL0_SIZE, a_tra9_PoolArea, pool1);
  tra9_2TraInitPool(1, TRA_POOL1_BLOCKS, TRA_POOL1_SIZE, pool1, a_tra9_PoolArea + TRA_POOL_AREA_SIZE);
  tra6_07InitCircularBuffer();
  a_tra0_TCTList = static_cast<u32*>(RtkGetMemory(TRA_NB_LISTS * sizeof(u32)));
  a_tra1_TCTAppl = static_cast<u32*>(RtkGetMemory(TRA_NB_LISTS * sizeof(u32)));
  if (a_tra0_TCTList != nullptr) std::memset(a_tra0_TCTList, 0, TRA_NB_LISTS * sizeof(u32));
  if (a_tra1_TCTAppl != nullptr) std::memset(a_tra1_TCTAppl, 0, TRA_NB_LISTS * sizeof(u32));
}

static const t_OperationDescriptor* tra2_5InitReqTimeOut(t_FsmObject*) {
  tra_AnswerInitRequester();
  tra_ReportNonFatal(TRA_ERR_INIT_TIMEOUT);
  return nullptr;
}

static const t_OperationDescriptor* tra2_0InitReq(t_FsmObject* obj) {
  if (v_tra_TraceStopped == 0) return nullptr;
  const auto* req = reinterpret_cast<const t_tra_InitReq*>(obj->u_ReceivedObj.p_MessageAddress);
  v_tra_TraceOnFlag = 0;
  v_tra_PCPresence = req->v_PCPresence;
  v_tra_TraceActive = req->v_PCPresence_byte;
  v_tra_MsgTransmitter = static_cast<u8>(req->s_Header.s_Transmitter);
  if (v_tra_PCPresence == 0) return tra2_5InitReqTimeOut(obj);
  v_tra_TraceStopped = 0;
  if (v_tra_ObjectType == 255) v_tra_ObjectType = MIS_OBJECT_TRACE_UART;
  if (v_tra_PCPresence == 2) v_tra_ObjectType = MIS_OBJECT_TRACE_UART;
  if (v_tra_PCPresence == 3) v_tra_ObjectType = MIS_OBJECT_TRACE_USB;
  auto* open = static_cast<t_mis_ConnectReq*>(RtkGetMemory(sizeof(t_mis_ConnectReq)));
  if (open != nullptr) {
    std::memset(reinterpret_cast<u8*>(open) + sizeof(t_MsgHeader), 0, sizeof *open - sizeof(t_MsgHeader));
    open->v_ObjectType = v_tra_ObjectType;
    Rtk05_2SendMsgToProcess(TRA_PROCESS, MIS_PROCESS, MIS_CONNECT_REQ, open);
  }
  RtkStartTimer(TRA_INIT_TIMER_ID, Rtk06_3DetermineTaskNumber(TRA_PROCESS), TRA_INIT_TIMER_TICKS, 0,
                TRA_INIT_TIMER_PRECISION);
  return nullptr;
}

static const t_OperationDescriptor* tra13_0MisOpenCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_mis_ConnectCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  v_TraManTransactionId = cnf->v_ManTransactionId;
  p_tra_IDriver = cnf->s_DeviceInfo.p_DrvInterface;
  if (p_tra_IDriver != nullptr) p_tra_IDriver->RegisterCallback(&s_tra_CbDriver);
  if (v_tra_PCPresence != 0) {
    v_tra_TracerPlugged = 1;
    v_tra_TraceInitialized = 1;
    tra_SendRecordToPc(TRA_SEQ_INIT_ON_TRACER_REQ, nullptr, 0);
  } else {
    RtkStopTimer(TRA_INIT_TIMER_ID);
    v_tra_TracerPlugged = 0;
    tra_AnswerInitRequester();
  }
  return nullptr;
}

// The power manager's sleep-veto bits the trace process clears and sets.
constexpr u32 TRA_SLEEP_INIT = 0x4000;             // the serial line of the tracer's initialisation
constexpr u32 TRA_SLEEP_TRACE_FLOWING = 0x20000;   // traces flow (set by the serial link too)

// ---- stop and restart ---------------------------------------------------------------------------------------
static void tra0_14StopReq(u8 requester) {
  v_tra_TraceStopped = 1;
  v_tra_MsgReqTransmitter = requester;
  v_tra_TracerPlugged = 0;
  dpw_ClearSleepBits(TRA_SLEEP_TRACE_FLOWING);
  if (requester == TRA_ENV_PROCESS) v_tra_PCPresence = 0;
  if (tra_BufferEmpty()) {
    v_tra_TraceStopped = 2;
    if (requester == TRA_PC_REQUESTER) {
      tra_SendRecordToPc(MOBI_TRA_STOP_CNF, nullptr, 0);
      return;
    }
  }
  tra_SendHeaderOnly(requester, MOBI_TRA_STOP_CNF);
}

static void tra0_15RestartReq(u8 requester) {
  v_tra_TraceStopped = 0;
  tra6_07InitCircularBuffer();
  v_tra_MsgReqTransmitter = requester;
  v_tra_TracerPlugged = 1;
  dpw_SetSleepBits(TRA_SLEEP_TRACE_FLOWING);  // the handset does not sleep while traces flow
  if (requester == TRA_ENV_PROCESS) {
    v_din_PC_Tracer_Presence = 2;
    v_din_TraceType = TRA_TYPE_A;
    v_tra_PCPresence = 2;
  }
  if (requester == TRA_PC_REQUESTER) {
    tra_SendRecordToPc(MOBI_TRA_RESTART_CNF, nullptr, 0);
  } else {
    tra_SendHeaderOnly(requester, MOBI_TRA_RESTART_CNF);
  }
}

static u8 tra_Requester(const t_FsmObject* obj) {
  return static_cast<u8>(obj->u_ReceivedObj.p_MessageAddress->s_Transmitter);
}
static const t_OperationDescriptor* tra0_14StopReqMsg(t_FsmObject* obj) {
  tra0_14StopReq(tra_Requester(obj));
  return nullptr;
}
static const t_OperationDescriptor* tra0_15RestartReqMsg(t_FsmObject* obj) {
  tra0_15RestartReq(tra_Requester(obj));
  return nullptr;
}

// ---- PC commands ----------------------------------------------------------------------------------------------
static void tra0_12SoftInfoReq() {
  u8 fields[16] = {};
  tra_put32(fields, GetLowSoftwareVersion());
  tra_put32(fields + 8, GetFtaSoftwareVersion());
  tra_SendRecordToPc(TRA_SOFT_INFO_CNF, fields, sizeof fields);
}

// TRA_STATIC_CONFIG_IND: v_Length u16, v_OwnerProcess u8, then the configuration stream.
static void tra2_1StaticConfigInd(const u8* cmd, u32 length) {
  if (length < TRA_HEADER_SIZE + 3) return;
  const u16 stream_length = tra_get16(cmd + 8);
  const u8 owner = cmd[10];
  if (TRA_HEADER_SIZE + 3u + stream_length > length || Rtk05_16RealProcess(owner) == 0) {
    tra_ReportNonFatal(TRA_ERR_CATCH_ALL_REQUEST);
    return;
  }
  u8* msg = static_cast<u8*>(RtkGetMemory(TRA_STATIC_STREAM_OFFSET + stream_length));
  if (msg == nullptr) return;
  auto* ind = reinterpret_cast<t_tra_StaticEmbeddedConfig*>(msg);
  ind->v_Length = stream_length;
  ind->v_OwnerProcess = owner;
  std::memcpy(msg + TRA_STATIC_STREAM_OFFSET, cmd + 11, stream_length);
  Rtk05_2SendMsgToProcess(TRA_PROCESS, owner, TRA_STATIC_EMBEDDED_CONFIG_IND, msg);
}

static const t_OperationDescriptor* tra2_2StaticEmbeddedConfigRsp(t_FsmObject* obj) {
  const u8* msg = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
  const auto* rsp = reinterpret_cast<const t_tra_StaticEmbeddedConfig*>(msg);
  const u32 stream_length = rsp->v_Length;
  if (TRA_STATIC_STREAM_OFFSET + stream_length > rsp->s_Header.v_Length) return nullptr;
  u8* fields = static_cast<u8*>(RtkGetMemory(3 + stream_length));
  if (fields == nullptr) return nullptr;
  tra_put16(fields, static_cast<u16>(stream_length));
  fields[2] = static_cast<u8>(rsp->s_Header.s_Transmitter);
  std::memcpy(fields + 3, msg + TRA_STATIC_STREAM_OFFSET, stream_length);
  tra_SendRecordToPc(TRA_STATIC_CONFIG_RSP, fields, 3 + stream_length);
  RtkReleaseMemory(fields);
  return nullptr;
}

static void tra2_3SeqInitOnTracerCnf() {
  RtkStopTimer(TRA_INIT_TIMER_ID);
  dpw_ClearSleepBits(TRA_SLEEP_INIT);
  tra_AnswerInitRequester();
}

static const t_OperationDescriptor* tra13_2MisDataInd(t_FsmObject* obj) {
  const u8* msg = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
  const auto* ind = reinterpret_cast<const t_mis_DataInd*>(msg);
  if (ind->v_ManTransactionId != v_TraManTransactionId) {
    din3_0GeneralDefense(DIN_NON_FATAL, TRA_ERR_FOREIGN_LINK, ind->v_ManTransactionId, v_TraManTransactionId);
    return nullptr;
  }
  const u8* cmd = msg + MIS_DATA_OFFSET;
  const u32 length = ind->v_Length;
  if (length < TRA_HEADER_SIZE || MIS_DATA_OFFSET + length > ind->s_Header.v_Length) {
    tra_ReportNonFatal(TRA_ERR_CATCH_ALL_REQUEST);
    return nullptr;
  }
  switch (tra_get16(cmd + 6)) {
    case TRA_SYS_ON_REQ:
      tra_SendRecordToPc(TRA_SYS_ON_CNF, nullptr, 0);
      tra0_0SysOnReq(cmd, length);
      break;
    case TRA_SELECT_EVENT_REQ: tra0_1SelectEventReq(cmd, length); break;
    case TRA_SYS_OFF_REQ: tra0_2SysOffReq(cmd, length); break;
    case TRA_OFF_REQ: tra0_3OffReq(); break;
    case TRA_APPL_ON_REQ:
      tra_SendRecordToPc(TRA_APPL_ON_CNF, nullptr, 0);
      tra1_0ApplOnReq(cmd, length);
      break;
    case TRA_APPL_OFF_REQ: tra1_1ApplOffReq(cmd, length); break;
    case TRA_SOFT_INFO_REQ: tra0_12SoftInfoReq(); break;
    case TRA_LOOK_REQ: break;
    case TRA_APPL_FCT_CONFIGURATION_REQ: tra1_3TraceApplFunctionConfig(cmd, length); break;
    case TRA_FRAME_NUMBER_REQ:
      if (length > TRA_HEADER_SIZE) v_tra_FrameNumber = cmd[8];
      break;
    case MOBI_TRA_STOP_REQ: tra0_14StopReq(TRA_PC_REQUESTER); break;
    case MOBI_TRA_RESTART_REQ: tra0_15RestartReq(TRA_PC_REQUESTER); break;
    case TRA_STATIC_CONFIG_IND: tra2_1StaticConfigInd(cmd, length); break;
    case TRA_SEQ_INIT_ON_TRACER_CNF: tra2_3SeqInitOnTracerCnf(); break;
    default: tra_ReportNonFatal(TRA_ERR_CATCH_ALL_REQUEST); break;
  }
  return nullptr;
}

static const t_OperationDescriptor* tra13_3MisCloseInd(t_FsmObject*) {
  v_TraManTransactionId = 0;
  v_tra_TraceInitialized = 0;
  v_tra_TraceStopped = 1;
  v_tra_TracerAvailableForDefences = 0;
  v_tra_TraceDumpingStarted = 0;
  v_tra_PendingTransmit = 0;
  tra6_07InitCircularBuffer();
  if (p_tra_IDriver != nullptr) p_tra_IDriver->Release(p_tra_IDriver);
  p_tra_IDriver = nullptr;
  tra_FilterEmptyAll();
  return nullptr;
}

// Accepted, nothing to do.
static const t_OperationDescriptor* tra14_2ContextLook(t_FsmObject*) { return nullptr; }
static const t_OperationDescriptor* tra13_6DrvInitInd(t_FsmObject*) { return nullptr; }
static const t_OperationDescriptor* tra13_4MisStatusInd(t_FsmObject*) { return nullptr; }

static const t_OperationDescriptor* tra13_5CatchAllOtherMsg(t_FsmObject*) {
  tra_ReportNonFatal(TRA_ERR_CATCH_ALL_MESSAGE);
  return nullptr;
}

static const t_OperationDescriptor* tra1_3TraceApplFunctionConfigMsg(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  tra1_3TraceApplFunctionConfig(reinterpret_cast<const u8*>(m), m->v_Length);
  return nullptr;
}

static const t_OperationDescriptor* tra1_7TraceApplFunctionConfigMsg(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_tra_ApplFctRecordInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_7TraceApplFunctionConfigMessage(ind->v_ApplicationId, ind->v_VersionId);
  return nullptr;
}

// ---- transmission ---------------------------------------------------------------------------------------------
static void tra5_Send() {
  if (p_tra_IDriver == nullptr) return;
  const u16 maximum = p_tra_IDriver->GetMaxSendLength();
  if (v_tra_TX_Status != 0) return;
  u8* block = nullptr;
  const u32 size = tra6_01GetBlock(maximum, &block);
  if (size == 0) return;
  ++v_tra_PendingTransmit;
  p_tra_IDriver->SendData(block, static_cast<u16>(size));
}

static const t_OperationDescriptor* tra5_4SendDataInd(t_FsmObject*) {
  tra5_Send();
  return nullptr;
}

void tra5_0TransmitComplete(u32 length, u8 tx_status) {
  if (v_tra_SentOnAcq != 0) {
    RtkSemProduce(TRA_SEM_SENT_ON_ACQ);
    return;
  }
  v_tra_TracerAvailableForDefences = 1;
  if (tx_status == TX_OK && v_tra_PendingTransmit != 0) --v_tra_PendingTransmit;
  auto* ind = static_cast<t_tra_TransmitCompleteInd*>(RtkGetMemory(sizeof(t_tra_TransmitCompleteInd)));
  if (ind == nullptr) return;
  ind->v_Length = static_cast<u16>(length);
  ind->v_Fill = 0;
  ind->v_TXStatus = tx_status;
  Rtk05_2SendMsgToProcess(TRA_PROCESS, TRA_PROCESS, MOBI_TRA_TRANSMIT_COMPLETE_IND, ind);
}

void tra5_6Release(const t_drv_ICbDriver*) {
  // The driver lets go of the callback object; it is constant, nothing to free.
}

static const t_OperationDescriptor* tra5_5TransmitCompleteInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_tra_TransmitCompleteInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra6_02ReleaseMemory(ind->v_Length);
  if (ind->v_TXStatus != TX_OK) {
    v_tra_TX_Status = 2;
    return nullptr;
  }
  v_tra_TX_Status = 0;
  tra5_Send();
  return nullptr;
}

// ---- the state tables -------------------------------------------------------------------------------------------
const t_OperationDescriptor s_tra_INIT[] = {
    RTK_FSM_ROW(tra2_0InitReq, nullptr, TRA_INIT_REQ),
    RTK_FSM_ROW(tra2_5InitReqTimeOut, nullptr, TRA_INIT_TIMER),
    RTK_FSM_ROW(tra13_0MisOpenCnf, s_tra_OPEN, MIS_CONNECT_CNF),
    RTK_FSM_ROW(tra14_2ContextLook, nullptr, TRA_LOOK_REQ),
    RTK_FSM_ROW(tra1_3TraceApplFunctionConfigMsg, nullptr, TRA_APPL_FCT_CONFIGURATION_REQ),
    RTK_FSM_ROW(tra1_7TraceApplFunctionConfigMsg, nullptr, TRA_APPL_FCT_RECORD_IND),
    RTK_FSM_ROW(tra13_6DrvInitInd, nullptr, MOBI_DRV_INIT_IND),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},      // everything else waits
    RTK_FSM_ROW(nullptr, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_tra_OPEN[] = {
    RTK_FSM_ROW(tra13_2MisDataInd, nullptr, MIS_DATA_IND),
    RTK_FSM_ROW(tra13_3MisCloseInd, s_tra_INIT, MIS_DISCONNECT_IND),
    RTK_FSM_ROW(tra13_4MisStatusInd, nullptr, MIS_STATUS_IND),
    RTK_FSM_ROW(tra0_15RestartReqMsg, nullptr, MOBI_TRA_RESTART_REQ),
    RTK_FSM_ROW(tra0_14StopReqMsg, nullptr, MOBI_TRA_STOP_REQ),
    RTK_FSM_ROW(tra2_5InitReqTimeOut, nullptr, TRA_INIT_TIMER),
    RTK_FSM_ROW(tra5_4SendDataInd, nullptr, MOBI_TRA_SEND_DATA_IND),
    RTK_FSM_ROW(tra5_5TransmitCompleteInd, nullptr, MOBI_TRA_TRANSMIT_COMPLETE_IND),
    RTK_FSM_ROW(tra14_2ContextLook, nullptr, TRA_LOOK_REQ),
    RTK_FSM_ROW(tra1_3TraceApplFunctionConfigMsg, nullptr, TRA_APPL_FCT_CONFIGURATION_REQ),
    RTK_FSM_ROW(tra1_7TraceApplFunctionConfigMsg, nullptr, TRA_APPL_FCT_RECORD_IND),
    RTK_FSM_ROW(tra2_2StaticEmbeddedConfigRsp, nullptr, TRA_STATIC_EMBEDDED_CONFIG_RSP),
    RTK_FSM_ROW(tra13_5CatchAllOtherMsg, nullptr, RTK_OP_DEFAULT),
};

static constexpr t_StateName a_tra_StateNames[] = {{s_tra_INIT, "s_tra_INIT"}, {s_tra_OPEN, "s_tra_OPEN"}};
const t_ProcessNames s_NAMES_TD_SC = {"TD_SC", a_tra_StateNames, a_tra_OperationNames, a_mis_OperationNames};

const char* tra_StateName(const t_OperationDescriptor* state) {
  for (const t_StateName& s : a_tra_StateNames) {
    if (s.p_State == state) return s.p_Name;
  }
  return "?";
}
