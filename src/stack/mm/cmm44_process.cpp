// Circuit MM: its data, message building, timers, the registration data's storing in RR
// and on the SIM, the state tables and the engineering getters.
#include <cstring>

#include "cmm_internal.h"
#include "init/defense.h"
#include "mm/as_exchange.h"
#include "mm/guf_common.h"
#include "mm/mmm.h"
#include "platform/bus.h"
#include "trace/trace.h"

t_cmm_Lai s_cmm_Lai, s_cmm_LaiOnSim;
u8 s_cmm_Tmsi[4], s_cmm_TmsiOnSim[4];
t_imsi s_cmm_Imsi;
u8 a_cmm_Kc[8], a_cmm_KcOnSim[8], v_cmm_CipheringKeySequenceNumber = 7, v_cmm_CksnOnSim = 7;
u8 v_cmm_UpdateStatus = 1, v_cmm_SimUpdateStatus = 1, v_cmm_CauseSelect, v_cmm_Cause, v_cmm_LastLAUCauseSelect,
   v_cmm_LastLAUCause;
u8 v_cmm_T3212, v_cmm_AttFlag, v_cmm_AttemptCounter, v_cmm_T3213ExpiredCounter, v_cmm_FollowOn, v_cmm_suspend_T3211,
   v_cmm_RegistrationActivated, v_cmm_SwitchOn, v_cmm_InitReqReceived, v_cmm_ProcedureType, v_cmm_ProcLocUpdateType,
   v_cmm_PduSendSeqNumber, v_cmm_SequenceNumberRrDataRrAbort, v_cmm_SendCmmUpdateProcCnfOrInd,
   v_cmm_SendMmCmCsConnectionRelInd, v_cmm_FollowOnProceed;
u8 a_cmm_MmConnectionTable[16][16];
t_MsgHeader* p_cmm_MmCmEstReqPending;
u8 v_cmm_Pd, v_cmm_Ti, v_cmm_CallType = 255, v_cmm_CmServiceType;
u8 a_cmm_EquivalentPlmns[16];
u8 a_cmm_TimerRunning[8];

namespace {
t_MsgHeader* p_cmm_InFsmMsgPtr;
t_cmm_Lai s_cmm_LaiWritten;  // the LAI last written to the SIM

constexpr t_OperationType kTimers[] = {CMM_T3210, CMM_T3211, CMM_T3212, CMM_T3213, CMM_T3220, CMM_T3230, CMM_T3240};
u8 timer_index(t_OperationType t) {
  for (u8 i = 0; i < 7; ++i) {
    if (kTimers[i] == t) return i;
  }
  return 7;
}
constexpr t_TimerID timer_id(t_OperationType t) { return (u32(CMM_PROCESS) << 16) | t; }

void put32le(u8* p, u32 v) {
  for (u8 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
}  // namespace

void cmm_Report(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

const t_OperationDescriptor* cmm_State() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(CMM_PROCESS, &state);
  return state;
}

t_MsgHeader* cmm_In() { return p_cmm_InFsmMsgPtr; }
const u8* cmm_InBytes() { return reinterpret_cast<const u8*>(p_cmm_InFsmMsgPtr); }
u8 cmm_InByte(u16 offset) {
  return p_cmm_InFsmMsgPtr != nullptr && offset < p_cmm_InFsmMsgPtr->v_Length ? cmm_InBytes()[offset] : 0xFF;
}

// Every handler starts here.
void cmm_Take(t_FsmObject* obj) {
  p_cmm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

u8* cmm_New(u16 body) {
  u8* m = static_cast<u8*>(RtkGetMemory(u32(sizeof(t_MsgHeader) + body)));
  std::memset(m, 0, sizeof(t_MsgHeader) + body);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = u16(sizeof(t_MsgHeader) + body);
  return m;
}

void cmm_Send(t_ProcessName to, t_OperationType op, u8* m, u8 priority) {
  if (priority != 0) {
    Rtk05_5SendMsgPrioToProcess(CMM_PROCESS, to, op, m);
  } else {
    Rtk05_2SendMsgToProcess(CMM_PROCESS, to, op, m);
  }
}

void cmm_SendRr(t_OperationType op, u8* m) { as01_04sendMsgNASToAS(CMM_PROCESS, op, m); }

void cmm_StartTimer(t_OperationType t) {
  const u8 i = timer_index(t);
  u32 ticks = 0;
  switch (t) {
    case CMM_T3210: ticks = 2167; break;
    case CMM_T3211: ticks = 1626; break;
    case CMM_T3212:
      if (v_cmm_T3212 == 0) return;
      ticks = u32(v_cmm_T3212) * 38880 + 1;
      break;
    case CMM_T3213: ticks = 434; break;
    case CMM_T3220: ticks = 542; break;
    case CMM_T3230: ticks = 1626; break;
    default: ticks = 1084; break;
  }
  cmm_StopTimer(t);
  RtkStartTimer(timer_id(t), Rtk06_3DetermineTaskNumber(CMM_PROCESS), ticks, 0, t == CMM_T3212 ? 759 : 28);
  if (i < 7) a_cmm_TimerRunning[i] = 1;
}

void cmm_StopTimer(t_OperationType t) {
  const u8 i = timer_index(t);
  if (i < 7 && a_cmm_TimerRunning[i] != 0) RtkStopTimer(timer_id(t));
  if (i < 7) a_cmm_TimerRunning[i] = 0;
}

bool cmm_TimerRunning(t_OperationType t) {
  const u8 i = timer_index(t);
  return i < 7 && a_cmm_TimerRunning[i] != 0;
}

void cmm_SendL3(const u8* pdu, u16 length, u8 reason) {
  u8* block = static_cast<u8*>(RtkGetMemory(length));
  std::memcpy(block, pdu, length);
  if ((pdu[0] & 0x0F) == 5 || (pdu[0] & 0x0F) == 3 || (pdu[0] & 0x0F) == 11) {
    block[1] = u8((block[1] & 0x3F) | (v_cmm_PduSendSeqNumber << 6));
    v_cmm_PduSendSeqNumber = u8((v_cmm_PduSendSeqNumber + 1) & 3);
  }
  // Room for the exchange's trace copy of the PDU behind the fields.
  u8* m = cmm_New(u16(16 + as03_01GetTraceLength(CMM_O_RR_DATA_REQ, length)));
  put32le(m + 8, bus_addr(block));
  m[12] = u8(length);
  m[13] = u8(length >> 8);
  m[14] = 0;
  m[15] = u8(pdu[0] & 0x0F);
  m[16] = reason;
  m[17] = v_cmm_CallType;
  if (reason != 255) {
    v_cmm_SequenceNumberRrDataRrAbort = v_cmm_SequenceNumberRrDataRrAbort >= 254 ? 0 : u8(v_cmm_SequenceNumberRrDataRrAbort + 1);
  }
  m[18] = v_cmm_SequenceNumberRrDataRrAbort;
  m[20] = 0;  // circuit domain
  tra1_3trace(CMM_PROCESS, "MM sends type %02X (%u octets, reason %u)", pdu[1] & 0x3F, length, reason);
  cmm_SendRr(CMM_O_RR_DATA_REQ, m);
}

void cmm_SendMmStatus(u8 cause) {
  const u8 pdu[3] = {0x05, 0x31, cause};
  cmm_SendL3(pdu, 3, 255);
}

bool cmm_LaiValid(const t_cmm_Lai& l) {
  const u16 lac = u16(l.a_Lac[0] << 8 | l.a_Lac[1]);
  return lac != 0xFFFE && lac != 0 && lac != 0xFFFF;
}

bool cmm_TmsiValid() { return !(s_cmm_Tmsi[0] == 0xFF && s_cmm_Tmsi[1] == 0xFF && s_cmm_Tmsi[2] == 0xFF && s_cmm_Tmsi[3] == 0xFF); }

u8 cmm_ValidTmsiFlag() {
  return cmm_TmsiValid() && cmm_LaiValid(s_cmm_LaiOnSim) && (v_cmm_UpdateStatus == 0 || v_cmm_UpdateStatus == 3) ? 1
                                                                                                                 : 0;
}

u8 cmm_MobileIdentity(u8* out) {
  const bool same_plmn = std::memcmp(s_cmm_Lai.a_Plmn, s_cmm_LaiOnSim.a_Plmn, 3) == 0;
  if (cmm_TmsiValid() && same_plmn) {
    out[0] = 5;
    out[1] = 0xF4;
    std::memcpy(out + 2, s_cmm_Tmsi, 4);
    return 6;
  }
  if (s_cmm_Imsi.v_Length != 0 && s_cmm_Imsi.v_Length <= 8) {
    out[0] = s_cmm_Imsi.v_Length;
    std::memcpy(out + 1, s_cmm_Imsi.a_ImsiCon, s_cmm_Imsi.v_Length);
    return u8(1 + s_cmm_Imsi.v_Length);
  }
  return guf5_1ReadImei(out, GUF_IDENTITY_IMEI);
}

// RR_NEW_CS_PARAM_REQ: {Kc 8, TMSI (word), LAI 5, key sequence, key length}.
void cmm_SendNewCsParams() {
  u8* m = cmm_New(20);
  std::memcpy(m + 8, a_cmm_Kc, 8);
  put32le(m + 16, u32(s_cmm_Tmsi[0]) << 24 | u32(s_cmm_Tmsi[1]) << 16 | u32(s_cmm_Tmsi[2]) << 8 | s_cmm_Tmsi[3]);
  if (v_cmm_UpdateStatus == 0) {
    std::memcpy(m + 20, &s_cmm_LaiOnSim, 5);
  } else {
    std::memset(m + 20, 0xFF, 5);
  }
  m[25] = v_cmm_CipheringKeySequenceNumber;
  m[26] = v_cmm_CipheringKeySequenceNumber == 7 ? 0 : 8;
  cmm_SendRr(CMM_O_RR_NEW_CS_PARAM_REQ, m);
}

void cmm_DeleteRegistration() {
  std::memset(s_cmm_Tmsi, 0xFF, 4);
  std::memset(a_cmm_Kc, 0xFF, 8);
  v_cmm_CipheringKeySequenceNumber = 7;
  s_cmm_LaiOnSim.a_Lac[0] = 0xFF;
  s_cmm_LaiOnSim.a_Lac[1] = 0xFE;
}

void cmm_StoreLoci() {
  if (v_cmm_UpdateStatus == v_cmm_SimUpdateStatus && std::memcmp(s_cmm_TmsiOnSim, s_cmm_Tmsi, 4) == 0 &&
      std::memcmp(&s_cmm_LaiOnSim, &s_cmm_LaiWritten, 5) == 0)
    return;
  u8 loci[11];
  std::memcpy(loci, s_cmm_Tmsi, 4);
  std::memcpy(loci + 4, &s_cmm_LaiOnSim, 5);
  u8 period = 0;
  if (v_cmm_T3212 != 0) {
    if (!cmm_TimerRunning(CMM_T3212)) {
      period = v_cmm_T3212;
    } else {
      const u32 left = RtkTimerExtractValue(timer_id(CMM_T3212)) / 38881;
      period = u8(left < v_cmm_T3212 ? left + 1 : left);
    }
  }
  loci[9] = period;
  loci[10] = v_cmm_UpdateStatus;
  std::memcpy(s_cmm_TmsiOnSim, s_cmm_Tmsi, 4);
  std::memcpy(&s_cmm_LaiWritten, &s_cmm_LaiOnSim, 5);
  v_cmm_SimUpdateStatus = v_cmm_UpdateStatus;
  mma01_SimBinaryUpdate(CMM_PROCESS, 60, sizeof loci, loci);
}

void cmm_StoreKc() {
  if (std::memcmp(a_cmm_Kc, a_cmm_KcOnSim, 8) == 0 && v_cmm_CipheringKeySequenceNumber == v_cmm_CksnOnSim) return;
  u8 kc[9];
  std::memcpy(kc, a_cmm_Kc, 8);
  kc[8] = v_cmm_CipheringKeySequenceNumber;
  std::memcpy(a_cmm_KcOnSim, a_cmm_Kc, 8);
  v_cmm_CksnOnSim = v_cmm_CipheringKeySequenceNumber;
  mma01_SimBinaryUpdate(CMM_PROCESS, 54, sizeof kc, kc);
}

// The SIM handler's error message passed to the network supervisor unchanged.
void cmm_SimErrorToSpv(const t_MsgHeader* in) {
  if (in == nullptr) return;
  const u16 body = u16(in->v_Length > sizeof(t_MsgHeader) ? in->v_Length - sizeof(t_MsgHeader) : 0);
  u8* m = cmm_New(body);
  std::memcpy(m + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(in) + sizeof(t_MsgHeader), body);
  cmm_Send(CMM_SPN, CMM_O_CAPI_REG_SIM_ERROR_IND, m);
}

// ---- generic handlers ----------------------------------------------------------------------------
namespace {
u8 state_number(const t_OperationDescriptor* s);
}

CMM_HANDLER(cmm_Ignore) {
  cmm_Take(obj);
  return nullptr;
}
CMM_HANDLER(cmm_Unexpected) {
  cmm_Take(obj);
  cmm_Report(0x0D800000u | u32(state_number(cmm_State())) << 16 | RtkObjectOperation(obj));
  return nullptr;
}

// ---- the state tables ------------------------------------------------------------------------------
namespace {
#define ROW(h, op) RTK_FSM_ROW(h, RTK_NEXT_STATE_FROM_HANDLER, op)
#define SAVE_ROW(list) {{.p_OpTypeToMemorize = (list)}, nullptr, RTK_OP_SAVE}
#define CONTINUE(table) {{.p_Function = nullptr}, table, RTK_OP_CONTINUE}

extern const t_OperationDescriptor s_cmm_CommonTable[];
extern const t_OperationDescriptor s_cmm_DedicatedCommonTable[];

const t_OperationType kSaveAllWaitAllowed[] = {
    CMM_O_UPDATE_PROC_REQ, CMM_O_UPDATE_STATUS_REQ, CMM_O_DETACH_REQ, CMM_O_DETACH_NMO3_REQ, CMM_O_PAGING_REQ,
    CMM_O_LOSS_OF_CS_COVERAGE_REQ, CMM_O_RESET_REQ, CMM_T3211, CMM_T3212, CMM_T3213, 0x0E10, 0x0E08, 0x0E20,
    RTK_OP_LIST_END};
const t_OperationType kSaveWaitRrIdle[] = {CMM_O_DETACH_REQ, CMM_O_UPDATE_PROC_REQ, CMM_O_UPDATE_STATUS_REQ,
                                           CMM_O_LOSS_OF_CS_COVERAGE_REQ, CMM_O_RESET_REQ, CMM_O_INIT_REQ,
                                           CMM_T3211, CMM_T3212, RTK_OP_LIST_END};
const t_OperationType kSaveTimers[] = {CMM_T3211, CMM_T3212, RTK_OP_LIST_END};
const t_OperationType kSaveLuInitiated[] = {CMM_O_DETACH_REQ, RTK_OP_LIST_END};
const t_OperationType kSaveNetworkRelease[] = {CMM_O_DETACH_REQ, CMM_O_DETACH_NMO3_REQ, CMM_T3211, CMM_T3212,
                                               RTK_OP_LIST_END};
const t_OperationType kSaveDetach[] = {0x0E10, 0x0E20, 0x0E08, RTK_OP_LIST_END};

const t_OperationDescriptor s_cmm_CommonTable[] = {
    ROW(cmm_LossOfCoverage, CMM_O_LOSS_OF_CS_COVERAGE_REQ),
    ROW(cmm_DetachReq, CMM_O_DETACH_REQ),
    ROW(cmm_DetachReq, CMM_O_DETACH_NMO3_REQ),
    ROW(cmm_ResetReq, CMM_O_RESET_REQ),
    ROW(cmm_UpdateStatusReq, CMM_O_UPDATE_STATUS_REQ),
    ROW(cmm_RelReq, 0x0E20),
    ROW(cmm_EstReq, 0x0E08),
    ROW(cmm_Ignore, CMM_O_RR_DATA_IND),
    ROW(cmm_SimUpdateAnswer, CMM_O_SIM_UPDATE_CNF),
    ROW(cmm_SimUpdateAnswer, CMM_O_SIM_UPDATE_ERR),
    ROW(cmm_Ignore, CMM_O_RR_CIPH_IND),
    ROW(cmm_Ignore, CMM_O_RR_SYNC_IND),
    ROW(cmm_Unexpected, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_cmm_DedicatedCommonTable[] = {
    ROW(cmm_Ignore, CMM_O_RR_CIPH_IND),
    ROW(cmm_Ignore, CMM_O_PAGING_REQ),
    ROW(cmm_SimRunGsmCnf, CMM_O_SIM_RUN_GSM_CNF),
    ROW(cmm_SimRunGsmErr, CMM_O_SIM_RUN_GSM_ERR),
    CONTINUE(s_cmm_CommonTable),
};
}  // namespace

const t_OperationDescriptor s_cmm_Null[] = {
    ROW(cmm_InitReq, CMM_O_INIT_REQ),         ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ),
    ROW(cmm_UpdateStatusReq, CMM_O_UPDATE_STATUS_REQ), ROW(cmm_EstReqRefuse, 0x0E10),
    ROW(cmm_Ignore, CMM_O_LOSS_OF_CS_COVERAGE_REQ), ROW(cmm_Ignore, CMM_O_RELEASE_REQ),
    ROW(cmm_Ignore, CMM_T3211), ROW(cmm_Ignore, CMM_T3212),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitAllowedProcLocUpdate[] = {
    ROW(cmm_AllowedRsp, CMM_O_PROC_ALLOWED_RSP), ROW(cmm_AllowedRej, CMM_O_PROC_ALLOWED_REJ),
    ROW(cmm_Ignore, CMM_O_RELEASE_REQ), ROW(cmm_Ignore, CMM_O_RR_DATA_IND),
    SAVE_ROW(kSaveAllWaitAllowed), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitAllowedProcImsiDetach[] = {
    ROW(cmm_AllowedRsp, CMM_O_PROC_ALLOWED_RSP), ROW(cmm_AllowedRej, CMM_O_PROC_ALLOWED_REJ),
    ROW(cmm_Ignore, CMM_O_RELEASE_REQ), SAVE_ROW(kSaveAllWaitAllowed), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitAllowedProcCmService[] = {
    ROW(cmm_AllowedRsp, CMM_O_PROC_ALLOWED_RSP), ROW(cmm_AllowedRej, CMM_O_PROC_ALLOWED_REJ),
    ROW(cmm_Ignore, CMM_O_RELEASE_REQ), ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08),
    SAVE_ROW(kSaveAllWaitAllowed), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitRrInIdle[] = {
    ROW(cmm_RrAbortCnf, CMM_O_RR_ABORT_CNF), ROW(cmm_RrAbortCnf, CMM_O_RELEASE_REQ),
    ROW(cmm_RrAbortCnf, CMM_O_RR_RELEASE_IND), ROW(cmm_RrAbortCnf, CMM_O_RR_ABORT_IND),
    ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), SAVE_ROW(kSaveWaitRrIdle), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitCellInformation[] = {
    ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ), ROW(cmm_LossOfCoverage, CMM_O_LOSS_OF_CS_COVERAGE_REQ),
    ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), ROW(cmm_PagingReq, CMM_O_PAGING_REQ), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_RandomAccessFailed[] = {
    ROW(cmm_T3213Expiry, CMM_T3213), ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ), ROW(cmm_EstReq, 0x0E10),
    ROW(cmm_PagingReq, CMM_O_PAGING_REQ), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_IdleNormalService[] = {
    ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ), ROW(cmm_EstReq, 0x0E10), ROW(cmm_T3212Expiry, CMM_T3212),
    ROW(cmm_T3211Expiry, CMM_T3211), ROW(cmm_PagingReq, CMM_O_PAGING_REQ), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_IdleAttemptingToUpdate[] = {
    ROW(cmm_T3211Expiry, CMM_T3211), ROW(cmm_T3212Expiry, CMM_T3212), ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ),
    ROW(cmm_EstReq, 0x0E10), ROW(cmm_PagingReq, CMM_O_PAGING_REQ), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_IdleLimitedService[] = {
    ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ), ROW(cmm_EstReqRefuse, 0x0E10),
    ROW(cmm_Ignore, CMM_O_LOSS_OF_CS_COVERAGE_REQ), ROW(cmm_PagingReq, CMM_O_PAGING_REQ),
    ROW(cmm_Ignore, CMM_T3211), ROW(cmm_Ignore, CMM_T3212), CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_IdleNoImsi[] = {
    ROW(cmm_EstReqRefuse, 0x0E10), ROW(cmm_Ignore, CMM_O_LOSS_OF_CS_COVERAGE_REQ),
    ROW(cmm_Ignore, CMM_O_UPDATE_STATUS_REQ), ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ),
    ROW(cmm_InitReq, CMM_O_INIT_REQ), ROW(cmm_Ignore, CMM_T3211), ROW(cmm_Ignore, CMM_T3212),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_IdleNoCellAvailableForRegistering[] = {
    ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ), ROW(cmm_EstReqRefuse, 0x0E10),
    ROW(cmm_Ignore, CMM_O_LOSS_OF_CS_COVERAGE_REQ), ROW(cmm_PagingReq, CMM_O_PAGING_REQ), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_IdleLocUpdateNeeded[] = {
    ROW(cmm_UpdateReq, CMM_O_UPDATE_PROC_REQ), ROW(cmm_EstReqRefuse, 0x0E10),
    ROW(cmm_Ignore, CMM_O_LOSS_OF_CS_COVERAGE_REQ), ROW(cmm_PagingReq, CMM_O_PAGING_REQ),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_LocationUpdateInitiated[] = {
    ROW(cmm_StopUpdateReq, CMM_O_STOP_UPDATE_PROC_REQ), ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND),
    ROW(cmm_T3210Expiry, CMM_T3210), ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ),
    ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND), ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND),
    ROW(cmm_Ignore, CMM_O_RR_SYNC_IND), ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), ROW(cmm_Ignore, CMM_O_LOSS_OF_CS_COVERAGE_REQ),
    SAVE_ROW(kSaveLuInitiated), CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_LocationUpdateReject[] = {
    ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_T3240Expiry, CMM_T3240), ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND),
    ROW(cmm_SimRunGsmCnf, CMM_O_SIM_RUN_GSM_CNF), ROW(cmm_SimRunGsmErr, CMM_O_SIM_RUN_GSM_ERR),
    ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitForNetworkCommand[] = {
    ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ),
    ROW(cmm_Ignore, CMM_O_RR_RELEASE_IND), ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND),
    ROW(cmm_RrAbortCnf, CMM_O_RR_ABORT_CNF), ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_WaitForOutgoingMmConnection[] = {
    ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), ROW(cmm_T3230Expiry, CMM_T3230), ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ),
    ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), ROW(cmm_RelReq, 0x0E20), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_CiphInd, CMM_O_RR_CIPH_IND), ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_MmConnectionActive[] = {
    ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), ROW(cmm_DataReq, 0x0E00), ROW(cmm_EstReq, 0x0E10),
    ROW(cmm_RelReq, 0x0E20), ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND), SAVE_ROW(kSaveTimers), CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_WaitForAdditionalOutgingMmConnection[] = {
    ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), ROW(cmm_DataReq, 0x0E00), ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08),
    ROW(cmm_RelReq, 0x0E20), ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_T3230Expiry, CMM_T3230), ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND), ROW(cmm_CiphInd, CMM_O_RR_CIPH_IND),
    SAVE_ROW(kSaveTimers), CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_WaitReestablishUpperLayerProc[] = {
    ROW(cmm_ReestReq, 0x0E18), ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08), ROW(cmm_RelReq, 0x0E20),
    ROW(cmm_Ignore, CMM_O_SIM_RUN_GSM_CNF), ROW(cmm_Ignore, CMM_O_SIM_RUN_GSM_ERR), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_CommonTable),
};
const t_OperationDescriptor s_cmm_WaitForRrReestablishement[] = {
    ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), ROW(cmm_RelReq, 0x0E20), ROW(cmm_T3230Expiry, CMM_T3230),
    ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND), ROW(cmm_CiphInd, CMM_O_RR_CIPH_IND), SAVE_ROW(kSaveTimers),
    CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_ImsiDetachInitiated[] = {
    ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ), ROW(cmm_T3220Expiry, CMM_T3220), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND), ROW(cmm_Ignore, CMM_O_RR_DATA_IND), SAVE_ROW(kSaveDetach),
    CONTINUE(s_cmm_DedicatedCommonTable),
};
const t_OperationDescriptor s_cmm_WaitForNetworkRelease[] = {
    ROW(cmm_RrDataInd, CMM_O_RR_DATA_IND), ROW(cmm_ReleaseReq, CMM_O_RELEASE_REQ),
    ROW(cmm_T3240Expiry, CMM_T3240), ROW(cmm_RrReleaseInd, CMM_O_RR_RELEASE_IND),
    ROW(cmm_RrAbortInd, CMM_O_RR_ABORT_IND), ROW(cmm_RrAbortCnf, CMM_O_RR_ABORT_CNF), ROW(cmm_EstReqKeep, 0x0E10), ROW(cmm_EstReqKeep, 0x0E08),
    SAVE_ROW(kSaveNetworkRelease), CONTINUE(s_cmm_DedicatedCommonTable),
};

namespace {
struct StateRow {
  const t_OperationDescriptor* state;
  const char* name;
  const char* code;
  u8 number;
};
const StateRow kStates[] = {
    {s_cmm_Null, "s_cmm_Null", "Nul", 1},
    {s_cmm_WaitAllowedProcLocUpdate, "s_cmm_WaitAllowedProcLocUpdate", "Wlu", 2},
    {s_cmm_WaitAllowedProcImsiDetach, "s_cmm_WaitAllowedProcImsiDetach", "Wde", 3},
    {s_cmm_WaitAllowedProcCmService, "s_cmm_WaitAllowedProcCmService", "Wcm", 4},
    {s_cmm_WaitRrInIdle, "s_cmm_WaitRrInIdle", "Wri", 5},
    {s_cmm_WaitCellInformation, "s_cmm_WaitCellInformation", "Wci", 6},
    {s_cmm_RandomAccessFailed, "s_cmm_RandomAccessFailed", "Raf", 7},
    {s_cmm_IdleNormalService, "s_cmm_IdleNormalService", "Idl", 11},
    {s_cmm_IdleAttemptingToUpdate, "s_cmm_IdleAttemptingToUpdate", "Atu", 12},
    {s_cmm_IdleLimitedService, "s_cmm_IdleLimitedService", "Lim", 13},
    {s_cmm_IdleNoImsi, "s_cmm_IdleNoImsi", "Ino", 14},
    {s_cmm_IdleNoCellAvailableForRegistering, "s_cmm_IdleNoCellAvailableForRegistering", "Inc", 15},
    {s_cmm_IdleLocUpdateNeeded, "s_cmm_IdleLocUpdateNeeded", "Iun", 16},
    {s_cmm_LocationUpdateInitiated, "s_cmm_LocationUpdateInitiated", "Lui", 20},
    {s_cmm_WaitForNetworkCommand, "s_cmm_WaitForNetworkCommand", "Wnc", 21},
    {s_cmm_WaitForOutgoingMmConnection, "s_cmm_WaitForOutgoingMmConnection", "Wmc", 22},
    {s_cmm_MmConnectionActive, "s_cmm_MmConnectionActive", "Act", 23},
    {s_cmm_WaitForAdditionalOutgingMmConnection, "s_cmm_WaitForAdditionalOutgingMmConnection", "Wac", 25},
    {s_cmm_LocationUpdateReject, "s_cmm_LocationUpdateReject", "Lur", 26},
    {s_cmm_WaitReestablishUpperLayerProc, "s_cmm_WaitReestablishUpperLayerProc", "Wre", 30},
    {s_cmm_WaitForRrReestablishement, "s_cmm_WaitForRrReestablishement", "Wrr", 31},
    {s_cmm_ImsiDetachInitiated, "s_cmm_ImsiDetachInitiated", "Idi", 27},
    {s_cmm_WaitForNetworkRelease, "s_cmm_WaitForNetworkRelease", "Wnr", 28},
};
u8 state_number(const t_OperationDescriptor* s) {
  for (const StateRow& r : kStates) {
    if (r.state == s) return r.number;
  }
  return 0;
}
constexpr t_StateName a_cmm_StateNames[] = {
    {s_cmm_Null, "s_cmm_Null"},
    {s_cmm_WaitAllowedProcLocUpdate, "s_cmm_WaitAllowedProcLocUpdate"},
    {s_cmm_WaitAllowedProcImsiDetach, "s_cmm_WaitAllowedProcImsiDetach"},
    {s_cmm_WaitAllowedProcCmService, "s_cmm_WaitAllowedProcCmService"},
    {s_cmm_WaitRrInIdle, "s_cmm_WaitRrInIdle"},
    {s_cmm_WaitCellInformation, "s_cmm_WaitCellInformation"},
    {s_cmm_RandomAccessFailed, "s_cmm_RandomAccessFailed"},
    {s_cmm_IdleNormalService, "s_cmm_IdleNormalService"},
    {s_cmm_IdleAttemptingToUpdate, "s_cmm_IdleAttemptingToUpdate"},
    {s_cmm_IdleLimitedService, "s_cmm_IdleLimitedService"},
    {s_cmm_IdleNoImsi, "s_cmm_IdleNoImsi"},
    {s_cmm_IdleNoCellAvailableForRegistering, "s_cmm_IdleNoCellAvailableForRegistering"},
    {s_cmm_IdleLocUpdateNeeded, "s_cmm_IdleLocUpdateNeeded"},
    {s_cmm_LocationUpdateInitiated, "s_cmm_LocationUpdateInitiated"},
    {s_cmm_WaitForNetworkCommand, "s_cmm_WaitForNetworkCommand"},
    {s_cmm_WaitForOutgoingMmConnection, "s_cmm_WaitForOutgoingMmConnection"},
    {s_cmm_MmConnectionActive, "s_cmm_MmConnectionActive"},
    {s_cmm_WaitForAdditionalOutgingMmConnection, "s_cmm_WaitForAdditionalOutgingMmConnection"},
    {s_cmm_LocationUpdateReject, "s_cmm_LocationUpdateReject"},
    {s_cmm_WaitReestablishUpperLayerProc, "s_cmm_WaitReestablishUpperLayerProc"},
    {s_cmm_WaitForRrReestablishement, "s_cmm_WaitForRrReestablishement"},
    {s_cmm_ImsiDetachInitiated, "s_cmm_ImsiDetachInitiated"},
    {s_cmm_WaitForNetworkRelease, "s_cmm_WaitForNetworkRelease"},
};
}  // namespace

const t_ProcessNames s_NAMES_CMM = {"CMM", a_cmm_StateNames, {}, {}};

void cmm44_00PowerOnInit() { cmm44_01CmmInitialization(); }

const char* cmm99_02GetCMMState() {
  const t_OperationDescriptor* s = cmm_State();
  for (const StateRow& r : kStates) {
    if (r.state == s) return r.code;
  }
  return "---";
}

void cmm99_01GetCMMInfo(u8* out) {
  out[0] = v_cmm_UpdateStatus;
  out[1] = v_cmm_AttemptCounter;
  out[2] = v_cmm_Cause;
  u8 bits = 0;
  for (u8 i = 0; i < 7; ++i) bits = u8(bits | (a_cmm_TimerRunning[i] != 0 ? 1 << i : 0));
  out[3] = bits;
  out[4] = v_cmm_ProcLocUpdateType;
  out[5] = cmm_TimerRunning(CMM_T3212) ? u8(RtkTimerExtractValue(timer_id(CMM_T3212)) * 9 / 60000 + 1) : 0;
}
