// Circuit MM: initialisation, the coordinator's requests, location updating (normal,
// periodic, IMSI attach) with T3210 to T3213 and the attempt counter, the end-of-connection
// decision and IMSI detach with T3220.
#include <cstring>

#include "cmm_internal.h"
#include "mm/lint_cap.h"
#include "trace/trace.h"

namespace {

const t_cmm_Lai& in_lai(u16 at) { return *reinterpret_cast<const t_cmm_Lai*>(cmm_InBytes() + at); }
bool same_lai(const t_cmm_Lai& a, const t_cmm_Lai& b) { return std::memcmp(&a, &b, 5) == 0; }

void announce(u8 type) {
  v_cmm_ProcedureType = type;
  u8* m = cmm_New(1);
  m[8] = type;
  cmm_Send(MMM_PROCESS, CMM_O_PROC_ALLOWED_IND, m);
}

void send_location_updating_request() {
  u8 pdu[32];
  u8 n = 0;
  pdu[n++] = 0x05;
  pdu[n++] = 0x08;
  const u8 kind = v_cmm_ProcLocUpdateType == CMM_PROC_LU_IMSI_ATTACH ? 2
                  : v_cmm_ProcLocUpdateType == CMM_PROC_LU_PERIODIC   ? 1
                                                                        : 0;
  pdu[n++] = u8(v_cmm_FollowOn | v_cmm_CipheringKeySequenceNumber << 4 | kind);
  std::memcpy(pdu + n, &s_cmm_LaiOnSim, 5);
  n = u8(n + 5);
  pdu[n++] = lint01_20MsClassmark1();
  n = u8(n + cmm_MobileIdentity(pdu + n));
  cmm_SendL3(pdu, n, 18);
  cmm_StartTimer(CMM_T3210);
}

void send_imsi_detach(u8 reason) {
  u8 pdu[16];
  u8 n = 0;
  pdu[n++] = 0x05;
  pdu[n++] = 0x01;
  pdu[n++] = lint01_20MsClassmark1();
  n = u8(n + cmm_MobileIdentity(pdu + n));
  cmm_SendL3(pdu, n, reason);
  cmm_StartTimer(CMM_T3220);
}

void rr_abort_request() {
  u8* m = cmm_New(8);
  m[16] = v_cmm_SequenceNumberRrDataRrAbort;
  cmm_SendRr(CMM_O_RR_ABORT_REQ, m);
}

void send_empty(t_ProcessName to, t_OperationType op) { cmm_Send(to, op, cmm_New(0)); }

const t_OperationDescriptor* resume_timers(const t_OperationDescriptor* next) {
  if (cmm_TimerRunning(CMM_T3211)) {
    cmm_StopTimer(CMM_T3212);
  } else if (v_cmm_suspend_T3211 != 0) {
    v_cmm_suspend_T3211 = 0;
    cmm_StartTimer(CMM_T3211);
  } else if (!cmm_TimerRunning(CMM_T3212)) {
    cmm_StartTimer(CMM_T3212);
  }
  return next;
}

// The common tail of the abnormal cases.
void lu_failure_tail() {
  if (v_cmm_UpdateStatus != 0 || !same_lai(s_cmm_Lai, s_cmm_LaiOnSim) || v_cmm_AttemptCounter >= 4) {
    v_cmm_UpdateStatus = 1;
    cmm_DeleteRegistration();
    cmm_SendNewCsParams();
    cmm_StoreLoci();
    cmm_StoreKc();
    cmm41_SendUpdateResult(1, 0);
  } else {
    cmm41_SendUpdateResult(0, 0);
  }
}

void retry_timer() {
  if (v_cmm_AttemptCounter <= 3) {
    cmm_StartTimer(CMM_T3211);
  } else {
    cmm_StartTimer(CMM_T3212);
  }
}

}  // namespace

void cmm41_AnnounceUpdate(u8 type) {
  v_cmm_ProcLocUpdateType = type;
  announce(type);
}

void cmm44_01CmmInitialization() {
  std::memset(&s_cmm_Lai, 0xFF, sizeof s_cmm_Lai);
  std::memset(&s_cmm_LaiOnSim, 0xFF, sizeof s_cmm_LaiOnSim);
  s_cmm_LaiOnSim.a_Lac[1] = s_cmm_Lai.a_Lac[1] = 0xFE;
  std::memset(s_cmm_Tmsi, 0xFF, 4);
  std::memset(s_cmm_TmsiOnSim, 0xFF, 4);
  s_cmm_Imsi = t_imsi{};
  std::memset(a_cmm_Kc, 0xFF, 8);
  std::memset(a_cmm_KcOnSim, 0xFF, 8);
  v_cmm_CipheringKeySequenceNumber = v_cmm_CksnOnSim = 7;
  v_cmm_UpdateStatus = v_cmm_SimUpdateStatus = 1;
  v_cmm_CauseSelect = v_cmm_Cause = v_cmm_LastLAUCauseSelect = v_cmm_LastLAUCause = 0;
  v_cmm_T3212 = v_cmm_AttFlag = v_cmm_AttemptCounter = v_cmm_T3213ExpiredCounter = v_cmm_FollowOn = 0;
  v_cmm_suspend_T3211 = v_cmm_RegistrationActivated = v_cmm_SwitchOn = v_cmm_InitReqReceived = 0;
  v_cmm_ProcedureType = v_cmm_ProcLocUpdateType = v_cmm_PduSendSeqNumber = v_cmm_SequenceNumberRrDataRrAbort = 0;
  v_cmm_SendCmmUpdateProcCnfOrInd = v_cmm_SendMmCmCsConnectionRelInd = v_cmm_FollowOnProceed = 0;
  std::memset(a_cmm_TimerRunning, 0, sizeof a_cmm_TimerRunning);
  std::memset(a_cmm_MmConnectionTable, 0, sizeof a_cmm_MmConnectionTable);
  p_cmm_MmCmEstReqPending = nullptr;
  v_cmm_Pd = v_cmm_Ti = v_cmm_CmServiceType = 0;
  v_cmm_CallType = 255;
  std::memset(a_cmm_EquivalentPlmns, 0xFF, sizeof a_cmm_EquivalentPlmns);
}

// CMM_UPDATE_PROC_CNF or _IND {equivalent list 16, stored LAI 5, valid TMSI, follow-on,
// end of procedure}; CMM_UPDATE_PROC_ERR {list 16, status, cause select, cause, valid TMSI,
// end of procedure}. `listGiven` 0: list not given (FF), 1: the network's, 2: emptied.
void cmm41_SendUpdateResult(u8 error, u8 listGiven) {
  const u8 end = v_cmm_AttemptCounter >= 1 && v_cmm_AttemptCounter <= 3 ? 0 : 1;
  if (error == 0) {
    u8* m = cmm_New(24);
    if (listGiven == 1) {
      std::memcpy(m + 8, a_cmm_EquivalentPlmns, 16);
    } else if (listGiven == 0) {
      std::memset(m + 8, 0xFF, 16);
    }
    std::memcpy(m + 24, &s_cmm_LaiOnSim, 5);
    m[29] = cmm_ValidTmsiFlag();
    m[30] = v_cmm_FollowOnProceed;
    m[31] = end;
    cmm_Send(MMM_PROCESS, v_cmm_SendCmmUpdateProcCnfOrInd != 0 ? CMM_O_UPDATE_PROC_CNF : CMM_O_UPDATE_PROC_IND, m);
    v_cmm_SendCmmUpdateProcCnfOrInd = 0;
    return;
  }
  u8* m = cmm_New(21);
  if (listGiven == 0) std::memset(m + 8, 0xFF, 16);
  m[24] = v_cmm_UpdateStatus;
  m[25] = v_cmm_CauseSelect;
  m[26] = v_cmm_Cause;
  m[27] = cmm_ValidTmsiFlag();
  m[28] = (end == 0 || (v_cmm_AttemptCounter == 0 && cmm_TimerRunning(CMM_T3211))) ? 0 : 1;
  cmm_Send(MMM_PROCESS, CMM_O_UPDATE_PROC_ERR, m);
  v_cmm_SendCmmUpdateProcCnfOrInd = 0;
}

void cmm41_04T3212Management(u8 value) {
  if (v_cmm_UpdateStatus == 1) value = 1;
  const t_OperationDescriptor* s = cmm_State();
  if (s == s_cmm_Null) {
    if (value < v_cmm_T3212 || v_cmm_T3212 == 0) v_cmm_T3212 = value;
    return;
  }
  if (s == s_cmm_IdleNormalService || s == s_cmm_IdleAttemptingToUpdate || s == s_cmm_IdleNoCellAvailableForRegistering) {
    if (value == v_cmm_T3212 || cmm_TimerRunning(CMM_T3211)) return;
    const bool larger = value > v_cmm_T3212;
    v_cmm_T3212 = value;
    if (value == 0) {
      cmm_StopTimer(CMM_T3212);
    } else if (larger) {
      if (!cmm_TimerRunning(CMM_T3212)) cmm_StartTimer(CMM_T3212);
    } else {
      cmm_StartTimer(CMM_T3212);
    }
    return;
  }
  v_cmm_T3212 = value;
}

void cmm41_Reset() {
  for (t_OperationType t : {CMM_T3210, CMM_T3211, CMM_T3212, CMM_T3213, CMM_T3220, CMM_T3230, CMM_T3240}) cmm_StopTimer(t);
  v_cmm_RegistrationActivated = 0;
  v_cmm_ProcedureType = 0;
  v_cmm_PduSendSeqNumber = 0;
  v_cmm_CauseSelect = v_cmm_Cause = 0;
  cmm56_ReleaseAll(5);
  std::memset(a_cmm_MmConnectionTable, 0, sizeof a_cmm_MmConnectionTable);
}

// End of every RR connection.
void cmm05_101RrAbortReleaseCommonProcessing() {
  v_cmm_PduSendSeqNumber = 0;
  cmm_StopTimer(CMM_T3240);
  if (v_cmm_SendMmCmCsConnectionRelInd != 0) {
    v_cmm_SendMmCmCsConnectionRelInd = 0;
    cmm_Send(CMR_PROCESS, 0x0E3B, cmm_New(0));
  }
}

const t_OperationDescriptor* cmm44_08EndOfCsConnection(u8 flags, bool fromUpdate, const t_cmm_Lai& lai) {
  if (v_cmm_RegistrationActivated == 0) {
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    return s_cmm_Null;
  }
  const bool new_lai = !same_lai(lai, s_cmm_Lai);
  if (new_lai) s_cmm_Lai = lai;
  if (v_cmm_UpdateStatus == 1) {
    if (new_lai || (v_cmm_LastLAUCauseSelect == CMM_CAUSE_NETWORK && v_cmm_LastLAUCause == 4)) {
      v_cmm_AttemptCounter = 0;
      cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    cmm56_ReleaseAll(10);
    if (fromUpdate && flags != 1) cmm41_SendUpdateResult(1, 0);
    return resume_timers(s_cmm_IdleAttemptingToUpdate);
  }
  if (v_cmm_UpdateStatus == 3) {
    const u8 c = v_cmm_LastLAUCause;
    if (v_cmm_LastLAUCauseSelect == CMM_CAUSE_NETWORK && (c == 11 || c == 12 || c == 13 || c == 15)) {
      if (new_lai) {
        cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
        return s_cmm_WaitAllowedProcLocUpdate;
      }
      cmm56_ReleaseAll(c == 11 ? 1 : 13);
      if (fromUpdate) cmm41_SendUpdateResult(1, 0);
      cmm_StopTimer(CMM_T3211);
      cmm_StopTimer(CMM_T3212);
      return s_cmm_IdleLimitedService;
    }
    cmm56_ReleaseAll(4);
    if (fromUpdate) cmm41_SendUpdateResult(1, 0);
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    return s_cmm_IdleNoImsi;
  }
  if (same_lai(s_cmm_Lai, s_cmm_LaiOnSim)) {
    if (fromUpdate && flags == 129) {
      cmm41_AnnounceUpdate(CMM_PROC_LU_PERIODIC);
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    if (fromUpdate) cmm41_SendUpdateResult(0, 0);
    if (p_cmm_MmCmEstReqPending != nullptr) {
      resume_timers(nullptr);
      cmm56_01ReSendMmCmEstReq();
      return s_cmm_IdleNormalService;
    }
    return resume_timers(s_cmm_IdleNormalService);
  }
  if (new_lai) {
    cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
    return s_cmm_WaitAllowedProcLocUpdate;
  }
  cmm56_ReleaseAll(10);
  if (fromUpdate) cmm41_SendUpdateResult(0, 0);
  return resume_timers(s_cmm_IdleAttemptingToUpdate);
}

// ---- the coordinator's requests ------------------------------------------------------------------
// CMM_INIT_REQ {keys 33, Kc 8 + sequence, IMSI length, IMSI 8, stored LAI 5, TMSI 4, SIM status}.
CMM_HANDLER(cmm_InitReq) {
  cmm_Take(obj);
  if (cmm_In() == nullptr || cmm_In()->v_Length < 69) return nullptr;
  cmm44_01CmmInitialization();
  const u8* m = cmm_InBytes();
  s_cmm_Imsi.v_Length = m[50] <= 8 ? m[50] : 0;
  std::memcpy(s_cmm_Imsi.a_ImsiCon, m + 51, 8);
  std::memcpy(&s_cmm_LaiOnSim, m + 59, 5);
  v_cmm_UpdateStatus = v_cmm_SimUpdateStatus = m[68];
  if (m[68] == 0 || (m[68] == 3 && cmm_LaiValid(s_cmm_LaiOnSim))) {
    std::memcpy(a_cmm_Kc, m + 41, 8);
    v_cmm_CipheringKeySequenceNumber = u8(m[49] & 7);
    std::memcpy(s_cmm_Tmsi, m + 64, 4);
  }
  std::memcpy(a_cmm_KcOnSim, a_cmm_Kc, 8);
  v_cmm_CksnOnSim = v_cmm_CipheringKeySequenceNumber;
  std::memcpy(s_cmm_TmsiOnSim, s_cmm_Tmsi, 4);
  v_cmm_InitReqReceived = 1;
  cmm_SendNewCsParams();
  u8* r = cmm_New(1);
  r[8] = cmm_ValidTmsiFlag();
  cmm_Send(MMM_PROCESS, CMM_O_INIT_CNF, r);
  return s_cmm_Null;
}

// CMM_UPDATE_PROC_REQ {LAI 5, new camped cell, attach flag, T3212, forced, procedure type}.
CMM_HANDLER(cmm_UpdateReq) {
  cmm_Take(obj);
  if (cmm_In() == nullptr || cmm_In()->v_Length < 18) return nullptr;
  const t_cmm_Lai lai = in_lai(8);
  const u8 att = cmm_InByte(14), t3212 = cmm_InByte(15), forced = cmm_InByte(16), type = cmm_InByte(17);
  const t_OperationDescriptor* s = cmm_State();
  v_cmm_SendCmmUpdateProcCnfOrInd = 1;
  v_cmm_AttFlag = att;
  cmm41_04T3212Management(t3212);
  if (s == s_cmm_Null) {
    s_cmm_Lai = lai;
    v_cmm_RegistrationActivated = 1;
    v_cmm_SwitchOn = 1;
    cmm_SendNewCsParams();
    if (!same_lai(lai, s_cmm_LaiOnSim) || v_cmm_UpdateStatus != 0) {
      cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    if (att != 0) {
      cmm41_AnnounceUpdate(CMM_PROC_LU_IMSI_ATTACH);
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    cmm_StartTimer(CMM_T3212);
    cmm41_SendUpdateResult(0, 0);
    return s_cmm_IdleNormalService;
  }
  if (s == s_cmm_IdleNoImsi) {
    v_cmm_UpdateStatus = 3;
    v_cmm_CauseSelect = CMM_CAUSE_NETWORK;
    v_cmm_Cause = 2;
    cmm41_SendUpdateResult(1, 0);
    return nullptr;
  }
  if (s == s_cmm_WaitCellInformation) return cmm44_08EndOfCsConnection(forced, true, lai);
  const bool new_lai = !same_lai(lai, s_cmm_Lai);
  s_cmm_Lai = lai;
  if (s == s_cmm_IdleNormalService) {
    if (new_lai || v_cmm_UpdateStatus != 0 || forced != 0) {
      if (forced != 0 && type == 2 && !new_lai) {
        v_cmm_SendCmmUpdateProcCnfOrInd = 0;
        cmm41_AnnounceUpdate(CMM_PROC_LU_PERIODIC);
      } else {
        if (forced != 0 && type == 1) v_cmm_AttemptCounter = 0;
        cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
      }
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    cmm41_SendUpdateResult(0, 0);
    return nullptr;
  }
  if (s == s_cmm_IdleAttemptingToUpdate) {
    const bool rr_failure = v_cmm_LastLAUCauseSelect == CMM_CAUSE_LOCAL && v_cmm_LastLAUCause == 17;
    const bool net_48_63 = v_cmm_LastLAUCauseSelect == CMM_CAUSE_NETWORK && v_cmm_LastLAUCause >= 48 &&
                           v_cmm_LastLAUCause <= 63;
    if (!new_lai && forced == 0 && !rr_failure && !net_48_63) {
      cmm41_SendUpdateResult(1, 0);
      return nullptr;
    }
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    v_cmm_AttemptCounter = 0;
    cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
    return s_cmm_WaitAllowedProcLocUpdate;
  }
  if (s == s_cmm_IdleLimitedService || s == s_cmm_IdleNoCellAvailableForRegistering || s == s_cmm_IdleLocUpdateNeeded ||
      s == s_cmm_RandomAccessFailed) {
    if (forced != 0 || new_lai) v_cmm_AttemptCounter = 0;
    cmm_StopTimer(CMM_T3213);
    cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
    return s_cmm_WaitAllowedProcLocUpdate;
  }
  cmm_Report(0x0D410400);
  return nullptr;
}

// CMM_UPDATE_STATUS_REQ {status, start T3212, cause select, cause, deleted bits, TMSI update,
// TMSI 4, LAI 5, T3212}: the coordinator's result of a combined procedure.
CMM_HANDLER(cmm_UpdateStatusReq) {
  cmm_Take(obj);
  if (cmm_In() == nullptr || cmm_In()->v_Length < 24) return nullptr;
  const u8* m = cmm_InBytes();
  u8 status = m[8];
  if (status != 0 && status != 1 && status != 3) {
    cmm_Report(0x0D410500u | status);
    status = 1;
  }
  cmm_StopTimer(CMM_T3213);
  v_cmm_T3213ExpiredCounter = 0;
  cmm41_04T3212Management(m[23]);
  v_cmm_CauseSelect = m[10];
  v_cmm_Cause = m[11];
  const t_OperationDescriptor* next = nullptr;
  if (cmm_State() == s_cmm_Null) v_cmm_RegistrationActivated = 1;
  if (status == 0) {
    v_cmm_CauseSelect = v_cmm_Cause = 0;
    v_cmm_AttemptCounter = 0;
    cmm_StopTimer(CMM_T3211);
    if (m[9] != 0) {
      cmm_StartTimer(CMM_T3212);
    } else {
      cmm_StopTimer(CMM_T3212);
    }
    next = s_cmm_IdleNormalService;
  } else if (status == 1) {
    cmm_StartTimer(CMM_T3212);
    cmm56_ReleaseAll(10);
    next = s_cmm_IdleAttemptingToUpdate;
  } else {
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    v_cmm_AttemptCounter = 0;
    cmm56_ReleaseAll(13);
    next = s_cmm_IdleLimitedService;
  }
  std::memcpy(&s_cmm_LaiOnSim, m + 18, 5);
  s_cmm_Lai = s_cmm_LaiOnSim;
  if ((m[12] & 1) == 0 && status != 1) {
    if ((m[12] & 2) != 0 || m[13] == 2) std::memset(s_cmm_Tmsi, 0xFF, 4);
    if (m[13] == 1) std::memcpy(s_cmm_Tmsi, m + 14, 4);
    if ((m[12] & 4) != 0) {
      std::memset(a_cmm_Kc, 0xFF, 8);
      v_cmm_CipheringKeySequenceNumber = 7;
      cmm_StoreKc();
    }
  }
  v_cmm_UpdateStatus = status;
  if ((m[12] & 1) != 0 || status == 1) cmm_DeleteRegistration();
  if ((m[12] & 8) != 0) v_cmm_AttemptCounter = 0;
  cmm_StoreLoci();
  cmm_SendNewCsParams();
  u8* r = cmm_New(1);
  r[8] = cmm_ValidTmsiFlag();
  cmm_Send(MMM_PROCESS, CMM_O_UPDATE_STATUS_CNF, r);
  return next;
}

CMM_HANDLER(cmm_AllowedRsp) {
  cmm_Take(obj);
  const t_OperationDescriptor* s = cmm_State();
  if (s == s_cmm_WaitAllowedProcLocUpdate) {
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    send_location_updating_request();
    return s_cmm_LocationUpdateInitiated;
  }
  if (s == s_cmm_WaitAllowedProcImsiDetach) {
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    send_imsi_detach(17);
    send_empty(MMM_PROCESS, CMM_O_DETACH_CNF);
    return s_cmm_ImsiDetachInitiated;
  }
  // An MM connection (cmm60_messages.cpp sends the CM SERVICE REQUEST).
  return cmm56_SendCmServiceRequest();
}

CMM_HANDLER(cmm_AllowedRej) {
  cmm_Take(obj);
  const u8 cause = cmm_InByte(8);
  const t_OperationDescriptor* s = cmm_State();
  if (s == s_cmm_WaitAllowedProcImsiDetach) {
    cmm41_Reset();
    send_empty(MMM_PROCESS, CMM_O_DETACH_CNF);
    return s_cmm_Null;
  }
  if (s == s_cmm_WaitAllowedProcCmService) {
    if (v_cmm_CmServiceType == 2) {
      cmm56_ReleaseAll(3);  // the emergency call refused: back where it came from
      v_cmm_ProcedureType = CMM_PROC_NONE;
      return v_cmm_UpdateStatus == 0 ? s_cmm_IdleNormalService
             : v_cmm_UpdateStatus == 3 ? s_cmm_IdleLimitedService
                                       : s_cmm_IdleAttemptingToUpdate;
    }
    cmm56_ReleaseAll(cause == 5 ? 3 : 10);
  }
  switch (cause) {
    case 1: case 4: case 5: return s_cmm_IdleNoCellAvailableForRegistering;
    case 0: return s_cmm_IdleAttemptingToUpdate;
    case 2: case 6: case 7:
      if (same_lai(s_cmm_Lai, s_cmm_LaiOnSim) && v_cmm_UpdateStatus != 1) return s_cmm_IdleNormalService;
      cmm_StartTimer(CMM_T3212);
      return s_cmm_IdleAttemptingToUpdate;
    default:
      return v_cmm_UpdateStatus == 0 ? s_cmm_IdleNormalService : s_cmm_IdleAttemptingToUpdate;
  }
}

// ---- timers ------------------------------------------------------------------------------------
CMM_HANDLER(cmm_T3210Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[0] = 0;
  rr_abort_request();
  v_cmm_CauseSelect = v_cmm_LastLAUCauseSelect = CMM_CAUSE_LOCAL;
  v_cmm_Cause = v_cmm_LastLAUCause = 38;
  ++v_cmm_AttemptCounter;
  lu_failure_tail();
  retry_timer();
  return s_cmm_WaitRrInIdle;
}

CMM_HANDLER(cmm_T3211Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[1] = 0;
  cmm41_AnnounceUpdate(cmm_State() == s_cmm_IdleNormalService && v_cmm_ProcLocUpdateType != 0 ? v_cmm_ProcLocUpdateType
                                                                                              : u8(CMM_PROC_LU_NORMAL));
  return s_cmm_WaitAllowedProcLocUpdate;
}

CMM_HANDLER(cmm_T3212Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[2] = 0;
  if (cmm_State() == s_cmm_IdleAttemptingToUpdate) {
    v_cmm_AttemptCounter = 0;
    cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
  } else {
    cmm41_AnnounceUpdate(CMM_PROC_LU_PERIODIC);
  }
  return s_cmm_WaitAllowedProcLocUpdate;
}

CMM_HANDLER(cmm_T3213Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[3] = 0;
  ++v_cmm_T3213ExpiredCounter;
  cmm41_AnnounceUpdate(v_cmm_ProcLocUpdateType != 0 ? v_cmm_ProcLocUpdateType : u8(CMM_PROC_LU_NORMAL));
  return s_cmm_WaitAllowedProcLocUpdate;
}

CMM_HANDLER(cmm_T3220Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[4] = 0;
  rr_abort_request();
  return s_cmm_WaitRrInIdle;
}

CMM_HANDLER(cmm_T3240Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[6] = 0;
  rr_abort_request();
  return s_cmm_WaitRrInIdle;
}

// ---- the end of the RR connection ------------------------------------------------------------------
// In wait-RR-idle: the connection is over.
CMM_HANDLER(cmm_RrAbortCnf) {
  cmm_Take(obj);
  cmm05_101RrAbortReleaseCommonProcessing();
  if (v_cmm_ProcedureType == CMM_PROC_IMSI_DETACH || v_cmm_RegistrationActivated == 0) {
    cmm41_Reset();
    return s_cmm_Null;
  }
  if (RtkObjectOperation(obj) == CMM_O_RR_ABORT_IND) send_empty(CMM_RR, CMM_O_RR_ABORT_RSP);
  return cmm44_08EndOfCsConnection(0, false, s_cmm_Lai);
}

// RR_RELEASE_IND {reason, GPRS resumption, domain, wait for the next activation}.
CMM_HANDLER(cmm_RrReleaseInd) {
  cmm_Take(obj);
  const u8 reason = cmm_InByte(8);
  const u8 wait_act = cmm_InByte(11);
  const t_OperationDescriptor* s = cmm_State();
  if (s == s_cmm_ImsiDetachInitiated) {
    cmm_StopTimer(CMM_T3220);
    cmm05_101RrAbortReleaseCommonProcessing();
    cmm41_Reset();
    return s_cmm_Null;
  }
  if (s == s_cmm_LocationUpdateInitiated) {
    v_cmm_CauseSelect = v_cmm_LastLAUCauseSelect = CMM_CAUSE_LOCAL;
    v_cmm_Cause = v_cmm_LastLAUCause = 17;
    send_empty(MMM_PROCESS, CMM_O_RELEASE_IND);
    cmm_StopTimer(CMM_T3210);
    cmm05_101RrAbortReleaseCommonProcessing();
    if (reason == 6) {
      if (v_cmm_T3213ExpiredCounter == 0) {
        cmm_StartTimer(CMM_T3213);
        cmm41_SendUpdateResult(v_cmm_UpdateStatus == 0 ? 0 : 1, 0);
        return s_cmm_RandomAccessFailed;
      }
      ++v_cmm_AttemptCounter;
      lu_failure_tail();
      return s_cmm_WaitCellInformation;
    }
    v_cmm_T3213ExpiredCounter = 0;
    if (reason == 5) {
      cmm41_SendUpdateResult(v_cmm_UpdateStatus == 0 && same_lai(s_cmm_Lai, s_cmm_LaiOnSim) ? 0 : 1, 0);
      cmm41_AnnounceUpdate(v_cmm_ProcLocUpdateType);
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    if (reason == 10 || reason == 13) {
      if (p_cmm_MmCmEstReqPending != nullptr) cmm56_ReleaseAll(10);
      lu_failure_tail();
      return s_cmm_IdleLocUpdateNeeded;
    }
    ++v_cmm_AttemptCounter;
    retry_timer();
    lu_failure_tail();
    if (wait_act != 0) return cmm44_08EndOfCsConnection(0, false, s_cmm_Lai);
    return s_cmm_WaitCellInformation;
  }
  if (s == s_cmm_LocationUpdateReject) {
    cmm05_101RrAbortReleaseCommonProcessing();
    retry_timer();
    if (wait_act != 0) return cmm44_08EndOfCsConnection(0, false, s_cmm_Lai);
    return s_cmm_WaitCellInformation;
  }
  // The network released the connection (after a location update, a CM service, a paging).
  const bool after_lu = v_cmm_ProcedureType == CMM_PROC_LU_NORMAL || v_cmm_ProcedureType == CMM_PROC_LU_PERIODIC ||
                        v_cmm_ProcedureType == CMM_PROC_LU_IMSI_ATTACH;
  cmm56_ReleaseAll(reason == 12 ? 14 : 17);
  cmm05_101RrAbortReleaseCommonProcessing();
  cmm_StopTimer(CMM_T3230);
  if (after_lu && v_cmm_UpdateStatus != 0) {
    retry_timer();
  }
  v_cmm_ProcedureType = CMM_PROC_NONE;
  if (v_cmm_RegistrationActivated == 0) return s_cmm_Null;
  return cmm44_08EndOfCsConnection(0, false, s_cmm_Lai);
}

// RR_ABORT_IND {cause}.
CMM_HANDLER(cmm_RrAbortInd) {
  cmm_Take(obj);
  const u8 cause = cmm_InByte(8);
  const t_OperationDescriptor* s = cmm_State();
  if (s == s_cmm_MmConnectionActive || s == s_cmm_WaitForAdditionalOutgingMmConnection) {
    // The connections wait for their entities to ask for re-establishment.
    cmm56_InterruptAll();
    cmm_StopTimer(CMM_T3230);
    cmm05_101RrAbortReleaseCommonProcessing();
    return s_cmm_WaitReestablishUpperLayerProc;
  }
  send_empty(MMM_PROCESS, CMM_O_RELEASE_IND);
  if (s == s_cmm_ImsiDetachInitiated) {
    cmm_StopTimer(CMM_T3220);
    send_empty(CMM_RR, CMM_O_RR_ABORT_RSP);
    cmm05_101RrAbortReleaseCommonProcessing();
    cmm41_Reset();
    return s_cmm_Null;
  }
  if (s == s_cmm_LocationUpdateInitiated) {
    cmm_StopTimer(CMM_T3210);
    v_cmm_CauseSelect = v_cmm_LastLAUCauseSelect = CMM_CAUSE_LOCAL;
    v_cmm_Cause = v_cmm_LastLAUCause = 17;
    ++v_cmm_AttemptCounter;
    retry_timer();
    lu_failure_tail();
    send_empty(CMM_RR, CMM_O_RR_ABORT_RSP);
    cmm05_101RrAbortReleaseCommonProcessing();
    return s_cmm_WaitCellInformation;
  }
  if (s == s_cmm_WaitForRrReestablishement) {
    cmm56_ReleaseAll(17);
  } else {
    cmm56_ReleaseAll(u8(s == s_cmm_LocationUpdateReject ? (cause != 0 ? 15 : 0) : 17));
  }
  send_empty(CMM_RR, CMM_O_RR_ABORT_RSP);
  cmm_StopTimer(CMM_T3230);
  cmm_StopTimer(CMM_T3240);
  cmm05_101RrAbortReleaseCommonProcessing();
  if (s == s_cmm_LocationUpdateReject) retry_timer();
  else if (!cmm_TimerRunning(CMM_T3211)) cmm_StartTimer(CMM_T3212);
  return v_cmm_RegistrationActivated == 0 ? s_cmm_Null : s_cmm_WaitCellInformation;
}

// CMM_RELEASE_REQ {reason, wait for an update request}.
CMM_HANDLER(cmm_ReleaseReq) {
  cmm_Take(obj);
  const u8 reason = cmm_InByte(8);
  const u8 wait_update = cmm_InByte(9);
  const t_OperationDescriptor* s = cmm_State();
  if (s == s_cmm_ImsiDetachInitiated) {
    cmm_StopTimer(CMM_T3220);
    cmm05_101RrAbortReleaseCommonProcessing();
    cmm41_Reset();
    return s_cmm_Null;
  }
  if (s == s_cmm_LocationUpdateInitiated) {
    cmm_StopTimer(CMM_T3210);
    v_cmm_CauseSelect = v_cmm_LastLAUCauseSelect = CMM_CAUSE_LOCAL;
    v_cmm_Cause = v_cmm_LastLAUCause = 17;
    cmm05_101RrAbortReleaseCommonProcessing();
    if (reason == 5 && wait_update != 0) {
      cmm41_SendUpdateResult(v_cmm_UpdateStatus == 0 ? 0 : 1, 0);
      cmm41_AnnounceUpdate(v_cmm_ProcLocUpdateType);
      return s_cmm_WaitAllowedProcLocUpdate;
    }
    if (reason == 10 || reason == 13 || reason == 5) {
      v_cmm_LastLAUCause = 56;
      lu_failure_tail();
      return s_cmm_IdleLocUpdateNeeded;
    }
    ++v_cmm_AttemptCounter;
    retry_timer();
    lu_failure_tail();
    return wait_update != 0 ? cmm44_08EndOfCsConnection(0, false, s_cmm_Lai) : s_cmm_WaitCellInformation;
  }
  cmm56_ReleaseAll(u8(reason == 10 ? 10 : reason == 0 ? 14 : 15));
  cmm_StopTimer(CMM_T3230);
  cmm05_101RrAbortReleaseCommonProcessing();
  if (s == s_cmm_LocationUpdateReject) retry_timer();
  v_cmm_ProcedureType = CMM_PROC_NONE;
  if (wait_update != 0 || v_cmm_RegistrationActivated == 0) return cmm44_08EndOfCsConnection(0, false, s_cmm_Lai);
  return s_cmm_WaitCellInformation;
}

CMM_HANDLER(cmm_StopUpdateReq) {
  cmm_Take(obj);
  cmm_StopTimer(CMM_T3210);
  cmm_StopTimer(CMM_T3211);
  cmm_StopTimer(CMM_T3240);
  v_cmm_AttemptCounter = 0;
  send_empty(MMM_PROCESS, CMM_O_STOP_UPDATE_PROC_CNF);
  return s_cmm_IdleLimitedService;
}

CMM_HANDLER(cmm_LossOfCoverage) {
  cmm_Take(obj);
  if (p_cmm_MmCmEstReqPending != nullptr) cmm56_ReleaseAll(10);
  if (v_cmm_RegistrationActivated == 0 || v_cmm_ProcedureType == CMM_PROC_NONE) {
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
    if (v_cmm_RegistrationActivated == 0) return s_cmm_Null;
  }
  const u8 c = v_cmm_LastLAUCause;
  if ((v_cmm_LastLAUCauseSelect == CMM_CAUSE_LOCAL && c == 35) ||
      (v_cmm_LastLAUCauseSelect == CMM_CAUSE_NETWORK && (c == 2 || c == 3 || c == 6)))
    return s_cmm_IdleNoImsi;
  if (v_cmm_LastLAUCauseSelect == CMM_CAUSE_NETWORK && (c == 11 || c == 12 || c == 13 || c == 15))
    return s_cmm_IdleLimitedService;
  if (v_cmm_UpdateStatus == 0 && !cmm_TimerRunning(CMM_T3211)) cmm_StartTimer(CMM_T3212);
  return s_cmm_IdleNoCellAvailableForRegistering;
}

CMM_HANDLER(cmm_PagingReq) {
  cmm_Take(obj);
  if (cmm_TimerRunning(CMM_T3211) && v_cmm_AttemptCounter < 4) v_cmm_suspend_T3211 = 1;
  cmm_StopTimer(CMM_T3211);
  cmm_StopTimer(CMM_T3212);
  cmm_StopTimer(CMM_T3213);
  v_cmm_T3213ExpiredCounter = 0;
  v_cmm_ProcedureType = CMM_PROC_PAGING;
  return s_cmm_WaitForNetworkCommand;
}

CMM_HANDLER(cmm_ResetReq) {
  cmm_Take(obj);
  cmm41_Reset();
  cmm_SendNewCsParams();
  return s_cmm_Null;
}

// CMM_DETACH_REQ {type}: 0 or 16 with the attach flag in normal service sends IMSI DETACH
// INDICATION; otherwise a local deregistration.
CMM_HANDLER(cmm_DetachReq) {
  cmm_Take(obj);
  const u8 type = cmm_InByte(8);
  const t_OperationDescriptor* s = cmm_State();
  if (type == 0 || type == 32 || type == 36) v_cmm_InitReqReceived = 0;
  if (RtkObjectOperation(obj) == CMM_O_DETACH_NMO3_REQ) {
    if (v_cmm_AttFlag == 1 && same_lai(s_cmm_Lai, s_cmm_LaiOnSim) && s == s_cmm_IdleNormalService) {
      announce(CMM_PROC_IMSI_DETACH);
      return s_cmm_WaitAllowedProcImsiDetach;
    }
    cmm41_Reset();
    send_empty(MMM_PROCESS, CMM_O_DETACH_NMO3_CNF);
    return s_cmm_Null;
  }
  if (s == s_cmm_IdleNormalService && (type == 0 || type == 16) && v_cmm_AttFlag != 0) {
    announce(CMM_PROC_IMSI_DETACH);
    return s_cmm_WaitAllowedProcImsiDetach;
  }
  if (s == s_cmm_MmConnectionActive || s == s_cmm_WaitForOutgoingMmConnection || s == s_cmm_WaitForNetworkRelease ||
      s == s_cmm_WaitForNetworkCommand) {
    cmm56_ReleaseAll(5);
    if ((type == 0 || type == 16) && v_cmm_AttFlag != 0) {
      v_cmm_ProcedureType = CMM_PROC_IMSI_DETACH;
      send_imsi_detach(255);
      send_empty(MMM_PROCESS, CMM_O_DETACH_CNF);
      return s_cmm_ImsiDetachInitiated;
    }
  }
  cmm41_Reset();
  cmm_SendNewCsParams();
  if (type == 36) {
    v_cmm_UpdateStatus = 3;
    cmm_DeleteRegistration();
    cmm_StoreLoci();
    send_empty(MMM_PROCESS, CMM_O_DETACH_CNF);
    return s_cmm_IdleNoImsi;
  }
  send_empty(MMM_PROCESS, CMM_O_DETACH_CNF);
  return s_cmm_Null;
}

CMM_HANDLER(cmm_SimUpdateAnswer) {
  cmm_Take(obj);
  if (RtkObjectOperation(obj) == CMM_O_SIM_UPDATE_ERR) cmm_SimErrorToSpv(cmm_In());
  return nullptr;
}
