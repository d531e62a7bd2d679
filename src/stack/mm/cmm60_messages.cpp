// Circuit MM: received messages (the checker first, then the dispatch by state), the MM
// common procedures, the answers to location updating, and the MM connection service.
#include <cstring>

#include "cmm_internal.h"
#include "mm/cmr.h"
#include "mm/guf_check.h"
#include "mm/guf_common.h"
#include "mm/lint_cap.h"
#include "platform/bus.h"
#include "trace/trace.h"

namespace {

u32 get32le(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

bool lu_answer_state(const t_OperationDescriptor* s) { return s == s_cmm_LocationUpdateInitiated; }
bool connecting(const t_OperationDescriptor* s) {
  return s == s_cmm_WaitForOutgoingMmConnection || s == s_cmm_WaitForAdditionalOutgingMmConnection ||
         s == s_cmm_WaitForRrReestablishement;
}

// ---- location updating answers ---------------------------------------------------------------------
const t_OperationDescriptor* lu_accept(const u8* msg) {
  t_guf_CheckState* c = guf2_State();
  if (guf2_6IEPosition(GUF_MM_MIDENT) && msg[c->sdl_base_offset + 1] != 0) {  // an empty one says nothing
    const u8* id = msg + c->sdl_base_offset + 1;  // length octet
    const u8 type = u8(id[1] & 7);
    if (type == 2 || type == 3) {
      cmm_SendMmStatus(95);
      return nullptr;
    }
    if (type == 1) {
      std::memset(s_cmm_Tmsi, 0xFF, 4);
    } else if (type == 4 && id[0] == 5) {
      std::memcpy(s_cmm_Tmsi, id + 2, 4);
      const u8 complete[2] = {0x05, 0x1B};
      cmm_SendL3(complete, 2, 255);
    }
  }
  cmm56_01ReSendMmCmEstReq();
  v_cmm_T3213ExpiredCounter = 0;
  v_cmm_SwitchOn = 0;
  cmm_StopTimer(CMM_T3210);
  v_cmm_AttemptCounter = v_cmm_CauseSelect = v_cmm_Cause = v_cmm_LastLAUCauseSelect = v_cmm_LastLAUCause = 0;
  std::memcpy(&s_cmm_LaiOnSim, msg + 2, 5);
  if (std::memcmp(&s_cmm_LaiOnSim, &s_cmm_Lai, 5) != 0) cmm_Report(0x0D600101);
  s_cmm_Lai = s_cmm_LaiOnSim;
  v_cmm_FollowOnProceed = guf2_6IEPosition(GUF_MM_FOLLOW_ON) && v_cmm_FollowOn != 0 ? 1 : 0;
  std::memset(a_cmm_EquivalentPlmns, 0xFF, sizeof a_cmm_EquivalentPlmns);
  u8 list = 0;
  if (guf2_6IEPosition(GUF_MM_EQUIV_PLMNS)) {
    const u8* e = msg + c->sdl_base_offset + 1;
    if (e[0] % 3 == 0 && e[0] / 3 <= 5) {
      std::memcpy(a_cmm_EquivalentPlmns, e + 1, e[0]);
      a_cmm_EquivalentPlmns[15] = u8(e[0] / 3);
      list = 1;
    } else {
      cmm_Report(0x0D600102);
    }
  }
  v_cmm_UpdateStatus = 0;
  cmm_StoreLoci();
  cmm_SendNewCsParams();
  cmm41_SendUpdateResult(0, list);
  v_cmm_FollowOnProceed = 0;
  cmm_StartTimer(CMM_T3240);
  tra1_3trace(CMM_PROCESS, "location updating accepted");
  return s_cmm_WaitForNetworkRelease;
}

const t_OperationDescriptor* lu_reject(const u8* msg) {
  const u8 cause = msg[2];
  cmm_StopTimer(CMM_T3210);
  v_cmm_CauseSelect = v_cmm_LastLAUCauseSelect = CMM_CAUSE_NETWORK;
  v_cmm_Cause = v_cmm_LastLAUCause = cause;
  u8 list = 0;  // 0 not given, 2 emptied
  switch (cause) {
    case 2: case 3: case 6:
      s_cmm_Imsi.v_Length = 0;
      v_cmm_UpdateStatus = 3;
      cmm_DeleteRegistration();
      list = 2;
      break;
    case 11: case 12:
      v_cmm_AttemptCounter = 0;
      v_cmm_UpdateStatus = 3;
      cmm_DeleteRegistration();
      list = cause == 12 ? 0 : 2;
      break;
    case 13: case 15:
      v_cmm_AttemptCounter = 0;
      v_cmm_UpdateStatus = 3;
      list = cause == 15 ? 0 : 2;
      break;
    default:
      ++v_cmm_AttemptCounter;
      if (v_cmm_UpdateStatus != 0 || std::memcmp(&s_cmm_Lai, &s_cmm_LaiOnSim, 5) != 0 || v_cmm_AttemptCounter >= 4) {
        v_cmm_UpdateStatus = 1;
        cmm_DeleteRegistration();
        list = 2;
      }
      break;
  }
  cmm_SendNewCsParams();
  cmm_StoreLoci();
  cmm_StoreKc();
  const bool error = v_cmm_UpdateStatus != 0 || std::memcmp(&s_cmm_Lai, &s_cmm_LaiOnSim, 5) != 0 ||
                     v_cmm_AttemptCounter > 3;
  cmm41_SendUpdateResult(error ? 1 : 0, list);
  cmm_StartTimer(CMM_T3240);
  tra1_3trace(CMM_PROCESS, "location updating rejected, cause %u", cause);
  return s_cmm_LocationUpdateReject;
}

// ---- common procedures -------------------------------------------------------------------------------
void authenticate(const u8* msg) {
  t_guf_CheckState* c = guf2_State();
  v_cmm_CipheringKeySequenceNumber = u8(msg[2] & 7);
  if (!guf2_6IEPosition(GUF_MM_RAND)) return;
  const u8* rand = msg + c->sdl_base_offset + 1;
  u8* m = cmm_New(19);
  m[8] = 2;
  std::memcpy(m + 9, rand, 16);
  m[26] = v_cmm_CipheringKeySequenceNumber;
  cmm_Send(CMM_SAP, CMM_O_SIM_RUN_GSM_REQ, m, 1);
}

void identify(const u8* msg) {
  const u8 type = u8(msg[2] & 7);
  u8 pdu[16] = {0x05, 0x19};
  u8 n = 2;
  if (type == 1 || (type == 4 && !cmm_TmsiValid())) {
    if (s_cmm_Imsi.v_Length != 0) {
      pdu[n++] = s_cmm_Imsi.v_Length;
      std::memcpy(pdu + n, s_cmm_Imsi.a_ImsiCon, s_cmm_Imsi.v_Length);
      n = u8(n + s_cmm_Imsi.v_Length);
    } else {
      n = u8(n + guf5_1ReadImei(pdu + n, GUF_IDENTITY_IMEI));
    }
  } else if (type == 2 || type == 3) {
    n = u8(n + guf5_1ReadImei(pdu + n, type));
  } else {
    n = u8(n + cmm_MobileIdentity(pdu + n));
  }
  cmm_SendL3(pdu, n, 255);
}

void reallocate_tmsi(const u8* msg, bool store) {
  t_guf_CheckState* c = guf2_State();
  if (!guf2_6IEPosition(GUF_MM_MIDENT)) return;
  const u8* id = msg + c->sdl_base_offset + 1;
  const u8 type = u8(id[1] & 7);
  if (type == 4 && id[0] == 5) {
    std::memcpy(s_cmm_Tmsi, id + 2, 4);
  } else if (type == 1) {
    std::memset(s_cmm_Tmsi, 0xFF, 4);
  } else if (type == 4) {
    cmm_Report(0x0D600201);  // a TMSI longer than four octets is not stored
  } else {
    cmm_SendMmStatus(95);
    return;
  }
  std::memcpy(&s_cmm_LaiOnSim, msg + 2, 5);
  if (std::memcmp(&s_cmm_LaiOnSim, &s_cmm_Lai, 5) != 0) cmm_Report(0x0D600202);
  if (store) cmm_StoreLoci();
  const u8 complete[2] = {0x05, 0x1B};
  cmm_SendL3(complete, 2, 255);
  if (store) cmm_SendNewCsParams();
}

// CAPI_REG_NITZ_IND: six parameters, each a length and its contents (0 when absent).
void mm_information(const u8* msg) {
  t_guf_CheckState* c = guf2_State();
  u8 body[256];
  u16 n = 0;
  const u8 slots[] = {GUF_MM_FULL_NAME, GUF_MM_SHORT_NAME, GUF_MM_TIME_ZONE, GUF_MM_TIME_AND_ZONE, GUF_MM_LSA,
                      GUF_MM_DST};
  for (u8 slot : slots) {
    if (!guf2_6IEPosition(slot)) {
      body[n++] = 0;
      continue;
    }
    const u8* e = msg + c->sdl_base_offset;
    u8 length = 0;
    const u8* value = e + 1;
    if (slot == GUF_MM_TIME_ZONE) {
      length = 1;
    } else if (slot == GUF_MM_TIME_AND_ZONE) {
      length = 7;
    } else {
      length = e[1];
      value = e + 2;
    }
    if (n + 1u + length > sizeof body) break;
    body[n++] = length;
    std::memcpy(body + n, value, length);
    n = u16(n + length);
  }
  u8* m = cmm_New(n);
  std::memcpy(m + 8, body, n);
  cmm_Send(CMM_SPN, CMM_O_CAPI_REG_NITZ_IND, m);
}

const t_OperationDescriptor* authentication_reject() {
  cmm_StopTimer(CMM_T3210);
  cmm_StopTimer(CMM_T3230);
  v_cmm_CauseSelect = CMM_CAUSE_NETWORK;
  v_cmm_Cause = 1;
  s_cmm_Imsi.v_Length = 0;
  v_cmm_UpdateStatus = 3;
  cmm_DeleteRegistration();
  cmm_SendNewCsParams();
  cmm_StoreLoci();
  cmm_StoreKc();
  cmm56_ReleaseAll(4);
  cmm41_SendUpdateResult(1, 0);
  cmm_StartTimer(CMM_T3240);
  return s_cmm_WaitForNetworkRelease;
}

const t_OperationDescriptor* mm_abort(const u8* msg) {
  const u8 cause = msg[2];
  cmm_StopTimer(CMM_T3210);
  cmm_StopTimer(CMM_T3230);
  v_cmm_CauseSelect = CMM_CAUSE_NETWORK;
  v_cmm_Cause = cause;
  cmm56_ReleaseAll(15);
  if (cause == 6) {
    v_cmm_UpdateStatus = 3;
    cmm_DeleteRegistration();
    cmm_SendNewCsParams();
    cmm_StoreLoci();
    cmm41_SendUpdateResult(1, 0);
    s_cmm_Imsi.v_Length = 0;
  }
  cmm_StartTimer(CMM_T3240);
  return s_cmm_WaitForNetworkRelease;
}

// The connection being set up (v_cmm_Pd, v_cmm_Ti).
u8& entry(u8 pd, u8 ti) { return a_cmm_MmConnectionTable[pd & 15][ti & 15]; }
u8 any_connection() {
  u8 n = 0;
  for (auto& row : a_cmm_MmConnectionTable) {
    for (u8 e : row) n = u8(n + (e != 0 ? 1 : 0));
  }
  return n;
}

const t_OperationDescriptor* cm_service_accept() {
  cmm_StopTimer(CMM_T3230);
  u8& e = entry(v_cmm_Pd, v_cmm_Ti);
  if (e == 4) {
    for (u8 pd = 0; pd < 16; ++pd) {
      for (u8 ti = 0; ti < 16; ++ti) {
        if (a_cmm_MmConnectionTable[pd][ti] != 4) continue;
        a_cmm_MmConnectionTable[pd][ti] = 3;
        u8* m = cmm_New(1);
        m[8] = u8(ti << 4 | pd);
        cmm_Send(CMR_PROCESS, 0x0E19, m);
      }
    }
    v_cmm_SendMmCmCsConnectionRelInd = 1;
  } else if (e == 1 || e == 2) {
    e = 3;
    u8* m = cmm_New(1);
    m[8] = u8(v_cmm_Ti << 4 | v_cmm_Pd);
    cmm_Send(CMR_PROCESS, 0x0E11, m);
    v_cmm_SendMmCmCsConnectionRelInd = 1;
  }
  v_cmm_ProcedureType = CMM_PROC_NONE;
  return s_cmm_MmConnectionActive;
}

const t_OperationDescriptor* cm_service_reject(const u8* msg) {
  const u8 cause = msg[2];
  cmm_StopTimer(CMM_T3230);
  v_cmm_CauseSelect = CMM_CAUSE_NETWORK;
  v_cmm_Cause = cause;
  const u8 tipd = u8(v_cmm_Ti << 4 | v_cmm_Pd);
  if (v_cmm_RegistrationActivated == 0) {
    cmm56_ReleaseAll(cause == 22 ? 16 : 6);
  } else if (entry(v_cmm_Pd, v_cmm_Ti) == 4) {
    cmm56_ReleaseAll(6);  // the re-establishment is refused
  } else if (cause == 3 || cause == 6 || cause == 4) {
    cmm56_ReleaseAll(6);
    v_cmm_UpdateStatus = cause == 4 ? 1 : 3;
    cmm_DeleteRegistration();
    cmm_SendNewCsParams();
    cmm_StoreLoci();
    cmm41_SendUpdateResult(1, 0);
  } else {
    entry(v_cmm_Pd, v_cmm_Ti) = 0;
    cmm56_RelInd(tipd, cause == 22 ? 16 : 6);
  }
  v_cmm_ProcedureType = CMM_PROC_NONE;
  if (any_connection() == 0) {
    cmm_StartTimer(CMM_T3240);
    return s_cmm_WaitForNetworkRelease;
  }
  return s_cmm_MmConnectionActive;
}

// A CM message: to an active connection, or the first of a network-started transaction.
const t_OperationDescriptor* cm_message(const u8* msg, u16 length) {
  const u8 pd = u8(msg[0] & 0x0F);
  const u8 ti = u8((msg[0] >> 4) ^ 8);  // as the phone sees it
  u8& e = entry(pd, ti);
  const t_OperationDescriptor* next = nullptr;
  t_OperationType op = 0x0E03;  // MMCM_DATA_IND
  if (e == 0) {
    e = 3;
    op = 0x0E13;  // MMCM_EST_IND
    v_cmm_SendMmCmCsConnectionRelInd = 1;
    cmm_StopTimer(CMM_T3240);
    const t_OperationDescriptor* s = cmm_State();
    next = s == s_cmm_WaitForOutgoingMmConnection ? s_cmm_WaitForAdditionalOutgingMmConnection
                                                  : s_cmm_MmConnectionActive;
  } else if (e != 3) {
    cmm_Report(0x0D600301);
    return nullptr;
  }
  u8* m = cmm_New(length);
  std::memcpy(m + 8, msg, length);
  cmm_Send(CMR_PROCESS, op, m);
  return next;
}

const t_OperationDescriptor* mm_message(const u8* msg) {
  const t_OperationDescriptor* s = cmm_State();
  const u8 type = u8(msg[1] & 0x3F);
  const bool lu_reject_state = s == s_cmm_LocationUpdateReject;
  if ((lu_reject_state || s == s_cmm_WaitForNetworkRelease) && cmm_TimerRunning(CMM_T3240)) cmm_StartTimer(CMM_T3240);
  switch (type) {
    case 0x02: if (lu_answer_state(s)) return lu_accept(msg); cmm_SendMmStatus(98); return nullptr;
    case 0x04: if (lu_answer_state(s)) return lu_reject(msg); cmm_SendMmStatus(98); return nullptr;
    case 0x11: {
      const t_OperationDescriptor* next = authentication_reject();
      return s == s_cmm_WaitForNetworkCommand ? nullptr : next;
    }
    case 0x12: if (s != s_cmm_WaitForNetworkRelease) authenticate(msg); return nullptr;
    case 0x18: identify(msg); return nullptr;
    case 0x1A: reallocate_tmsi(msg, !lu_reject_state); return nullptr;
    case 0x21:
      if (connecting(s)) return cm_service_accept();
      if (lu_answer_state(s)) cmm_SendMmStatus(98);
      return nullptr;
    case 0x22:
      if (connecting(s)) return cm_service_reject(msg);
      if (lu_answer_state(s)) cmm_SendMmStatus(98);
      return nullptr;
    case 0x29:
      if (connecting(s) || s == s_cmm_MmConnectionActive) return mm_abort(msg);
      cmm_SendMmStatus(98);
      return nullptr;
    case 0x31: return nullptr;
    case 0x32: mm_information(msg); return nullptr;
    default: cmm_SendMmStatus(97); return nullptr;
  }
}

}  // namespace

// RR_DATA_IND {PDU block (bus address), length, offset, domain}: checked, then dispatched.
// The PDU's block is released here whatever happens to the message.
CMM_HANDLER(cmm_RrDataInd) {
  cmm_Take(obj);
  if (cmm_In() == nullptr || cmm_In()->v_Length < 16) return nullptr;
  const u8* in = cmm_InBytes();
  u8* block = static_cast<u8*>(bus_ptr(get32le(in + 8)));
  if (block == nullptr) return nullptr;
  u16 length = u16(in[12] | in[13] << 8);
  u8* msg = block + in[14];
  const t_OperationDescriptor* next = nullptr;
  // cmm60_01CheckL3Message
  const u8 pd = length >= 2 ? u8(msg[0] & 0x0F) : 0;
  if (length <= 1) {
    cmm_Report(0x0D3C0101);
  } else if (pd != 3 && pd != 5 && pd != 9 && pd != 11 && pd != 15) {
    cmm_Report(0x0D3C0103);
  } else if (pd == 5 && (msg[0] & 0xF0) != 0) {
    cmm_Report(0x0D3C0102);
  } else {
    length = guf2_30DecodeL3Msg(msg, length);
    const u8 verdict = guf2_State()->v_guf_CheckMsgResult;
    if (pd == 5) {
      if (verdict == GUF_MSG_UNUSABLE) {
        cmm_SendMmStatus(96);
      } else {
        next = mm_message(msg);
      }
    } else if (pd == 3 || pd == 9 || pd == 11) {
      next = cm_message(msg, length);
    } else {
      cmm_Report(0x0D3C0104);  // a test-procedure message: no MM connection carries it
    }
  }
  RtkReleaseMemory(block);
  return next;
}

// RUN GSM ALGORITHM confirm {index, SRES 4, Kc 8, reference, key sequence}.
CMM_HANDLER(cmm_SimRunGsmCnf) {
  cmm_Take(obj);
  if (cmm_In() == nullptr || cmm_In()->v_Length < 21) return nullptr;
  const u8* m = cmm_InBytes();
  if (m[8] != 2) {
    cmm_Report(0x0D600401);
    return nullptr;
  }
  u8 pdu[6] = {0x05, 0x14};
  std::memcpy(pdu + 2, m + 9, 4);
  cmm_SendL3(pdu, 6, 255);
  std::memcpy(a_cmm_Kc, m + 13, 8);
  cmm_SendNewCsParams();
  cmm_StoreKc();
  return nullptr;
}

CMM_HANDLER(cmm_SimRunGsmErr) {
  cmm_Take(obj);
  v_cmm_CauseSelect = CMM_CAUSE_LOCAL;
  v_cmm_Cause = 35;
  v_cmm_UpdateStatus = 3;
  cmm_SimErrorToSpv(cmm_In());
  return nullptr;
}

// ---- the MM connection service ---------------------------------------------------------------------
// MMCM_REL_IND carries its cause in the third octet, MMCM_ERR_IND in the second.
void cmm56_RelInd(u8 tipd, u8 cause, t_OperationType op) {
  u8* m = cmm_New(3);
  m[8] = tipd;
  m[op == MMCM_ERR_IND ? 9 : 10] = cause;
  cmm_Send(CMR_PROCESS, op, m);
}

void cmm56_ReleaseAll(u8 cause) {
  for (u8 pd = 0; pd < 16; ++pd) {
    for (u8 ti = 0; ti < 16; ++ti) {
      if (a_cmm_MmConnectionTable[pd][ti] == 0) continue;
      a_cmm_MmConnectionTable[pd][ti] = 0;
      cmm56_RelInd(u8(ti << 4 | pd), cause);
    }
  }
  if (p_cmm_MmCmEstReqPending != nullptr) {
    const u8 tipd = reinterpret_cast<const u8*>(p_cmm_MmCmEstReqPending)[8];
    RtkReleaseMemory(p_cmm_MmCmEstReqPending);
    p_cmm_MmCmEstReqPending = nullptr;
    if (a_cmm_MmConnectionTable[tipd & 15][tipd >> 4] == 0) cmm56_RelInd(tipd, cause);
  }
}

void cmm56_InterruptAll() {
  for (u8 pd = 0; pd < 16; ++pd) {
    for (u8 ti = 0; ti < 16; ++ti) {
      u8& e = a_cmm_MmConnectionTable[pd][ti];
      if (e == 0 || e > 3) continue;
      e = 4;
      cmm56_RelInd(u8(ti << 4 | pd), 17, 0x0E2B);
    }
  }
  if (p_cmm_MmCmEstReqPending != nullptr) {
    const u8 tipd = reinterpret_cast<const u8*>(p_cmm_MmCmEstReqPending)[8];
    RtkReleaseMemory(p_cmm_MmCmEstReqPending);
    p_cmm_MmCmEstReqPending = nullptr;
    cmm56_RelInd(tipd, 17);
  }
}

// MMCM_REEST_REQ {TiPd}: an interrupted connection asks for CM RE-ESTABLISHMENT REQUEST
// (key sequence, classmark 2, the mobile identity, the stored LAI with a valid TMSI); any
// other releases every connection with cause 9.
CMM_HANDLER(cmm_ReestReq) {
  cmm_Take(obj);
  const u8 tipd = cmm_InByte(8);
  if (entry(tipd & 15, tipd >> 4) != 4) {
    cmm56_ReleaseAll(9);
    cmm_Send(MMM_PROCESS, CMM_O_RELEASE_IND, cmm_New(0));
    cmm_Send(CMM_RR, CMM_O_RR_ABORT_RSP, cmm_New(0));
    return s_cmm_WaitCellInformation;
  }
  v_cmm_Pd = u8(tipd & 15);
  v_cmm_Ti = u8(tipd >> 4);
  u8 pdu[32];
  u8 n = 0;
  pdu[n++] = 0x05;
  pdu[n++] = 0x28;
  pdu[n++] = v_cmm_CipheringKeySequenceNumber;
  lint01_21MsClassmark2(pdu + n);
  n = u8(n + 4);
  n = u8(n + cmm_MobileIdentity(pdu + n));
  if (cmm_TmsiValid()) {
    pdu[n++] = 0x13;
    std::memcpy(pdu + n, &s_cmm_LaiOnSim, 5);
    n = u8(n + 5);
  }
  cmm_SendL3(pdu, n, 19);
  cmm_StartTimer(CMM_T3230);
  return s_cmm_WaitForRrReestablishement;
}

void cmm56_01ReSendMmCmEstReq() {
  if (p_cmm_MmCmEstReqPending == nullptr) return;
  t_MsgHeader* m = p_cmm_MmCmEstReqPending;
  p_cmm_MmCmEstReqPending = nullptr;
  const u8 tipd = reinterpret_cast<const u8*>(m)[8];
  a_cmm_MmConnectionTable[tipd & 15][tipd >> 4] = 0;
  m->s_Transmitter = CMR_PROCESS;
  m->s_Receiver = CMM_PROCESS;
  Rtk05_10SendFilledMsgToProcess(m);
}

const t_OperationDescriptor* cmm56_SendCmServiceRequest() {
  cmm_StopTimer(CMM_T3213);
  if (v_cmm_CmServiceType != 2) {
    cmm_StopTimer(CMM_T3211);
    cmm_StopTimer(CMM_T3212);
  }
  if (p_cmm_MmCmEstReqPending != nullptr) {
    RtkReleaseMemory(p_cmm_MmCmEstReqPending);
    p_cmm_MmCmEstReqPending = nullptr;
  }
  entry(v_cmm_Pd, v_cmm_Ti) = 2;
  u8 pdu[24];
  u8 n = 0;
  pdu[n++] = 0x05;
  pdu[n++] = 0x24;
  pdu[n++] = u8(v_cmm_CipheringKeySequenceNumber << 4 | v_cmm_CmServiceType);
  lint01_21MsClassmark2(pdu + n);
  n = u8(n + 4);
  n = u8(n + cmm_MobileIdentity(pdu + n));
  const u8 reason = v_cmm_CmServiceType == 1 ? 21 : v_cmm_CmServiceType == 2 ? 20 : 22;
  const bool connected = cmm_State() == s_cmm_MmConnectionActive;
  cmm_SendL3(pdu, n, connected ? 255 : reason);
  cmm_StartTimer(CMM_T3230);
  return connected ? s_cmm_WaitForAdditionalOutgingMmConnection : s_cmm_WaitForOutgoingMmConnection;
}

// MMCM_EST_REQ {TiPd, call type} in normal service or MM CONNECTION ACTIVE.
CMM_HANDLER(cmm_EstReq) {
  cmm_Take(obj);
  const u8 tipd = cmm_InByte(8);
  const u8 pd = u8(tipd & 15), ti = u8(tipd >> 4);
  if (entry(pd, ti) != 0) {
    cmm_Report(0x0D560101);
    return nullptr;
  }
  const bool emergency = RtkObjectOperation(obj) == 0x0E08;
  v_cmm_Pd = pd;
  v_cmm_Ti = ti;
  v_cmm_CallType = emergency ? 255 : cmm_InByte(9);
  v_cmm_CmServiceType = emergency ? 2 : pd == 3 ? 1 : pd == 9 ? 4 : 8;
  // An emergency call, or any request while one is announced, is announced as one.
  const u8 type = emergency || v_cmm_ProcedureType == CMM_PROC_EMERGENCY ? u8(CMM_PROC_EMERGENCY)
                  : pd == 3                                             ? u8(CMM_PROC_CC)
                  : pd == 9                                             ? u8(CMM_PROC_SMS)
                                                                        : u8(CMM_PROC_SS);
  const t_OperationDescriptor* s = cmm_State();
  if (emergency && s == s_cmm_Null && v_cmm_InitReqReceived == 0) cmm44_01CmmInitialization();
  if (s == s_cmm_MmConnectionActive) return cmm56_SendCmServiceRequest();
  if (!emergency && (s == s_cmm_IdleAttemptingToUpdate || s == s_cmm_RandomAccessFailed)) {
    // The connection follows a normal location update.
    RtkLinkMemory(cmm_In());
    p_cmm_MmCmEstReqPending = cmm_In();
    entry(pd, ti) = 1;
    v_cmm_AttemptCounter = 0;
    cmm_StopTimer(CMM_T3213);
    cmm41_AnnounceUpdate(CMM_PROC_LU_NORMAL);
    return s_cmm_WaitAllowedProcLocUpdate;
  }
  entry(pd, ti) = 1;
  v_cmm_ProcedureType = type;
  u8* m = cmm_New(1);
  m[8] = type;
  cmm_Send(MMM_PROCESS, CMM_O_PROC_ALLOWED_IND, m);
  return s_cmm_WaitAllowedProcCmService;
}

// Kept as the pending request; a second one is refused with cause 10.
CMM_HANDLER(cmm_EstReqKeep) {
  cmm_Take(obj);
  const u8 tipd = cmm_InByte(8);
  if (p_cmm_MmCmEstReqPending != nullptr) {
    cmm_Report(0x0D560102);
    cmm56_RelInd(tipd, 10);
    return nullptr;
  }
  RtkLinkMemory(cmm_In());
  p_cmm_MmCmEstReqPending = cmm_In();
  return nullptr;
}

CMM_HANDLER(cmm_EstReqRefuse) {
  cmm_Take(obj);
  const t_OperationDescriptor* s = cmm_State();
  u8 cause = 10;
  if (s == s_cmm_Null) {
    cause = 5;
  } else if (s == s_cmm_IdleLimitedService) {
    cause = v_cmm_LastLAUCauseSelect == CMM_CAUSE_NETWORK && v_cmm_LastLAUCause == 11 ? 1 : 13;
  }
  cmm56_RelInd(cmm_InByte(8), cause);
  return nullptr;
}

// MMCM_DATA_REQ {the CM message}.
CMM_HANDLER(cmm_DataReq) {
  cmm_Take(obj);
  const t_MsgHeader* h = cmm_In();
  if (h == nullptr || h->v_Length < 10) return nullptr;
  const u8* msg = cmm_InBytes() + 8;
  u8 ti = u8(msg[0] >> 4);
  u8& e = entry(msg[0] & 15, ti);
  if (e == 0 || e == 4) {
    cmm_Report(0x0D560201);
    return nullptr;
  }
  e = 3;
  cmm_SendL3(msg, u16(h->v_Length - 8), 255);
  return nullptr;
}

// MMCM_REL_REQ {TiPd}.
CMM_HANDLER(cmm_RelReq) {
  cmm_Take(obj);
  const u8 tipd = cmm_InByte(8);
  u8& e = entry(tipd & 15, tipd >> 4);
  const u8 was = e;
  e = 0;
  if (p_cmm_MmCmEstReqPending != nullptr && reinterpret_cast<const u8*>(p_cmm_MmCmEstReqPending)[8] == tipd) {
    RtkReleaseMemory(p_cmm_MmCmEstReqPending);
    p_cmm_MmCmEstReqPending = nullptr;
  }
  const t_OperationDescriptor* s = cmm_State();
  const bool connected = s == s_cmm_MmConnectionActive || connecting(s);
  if (!connected || any_connection() != 0) return nullptr;
  if (was == 1 || was == 2 || was == 4) {
    u8 abort[2] = {0x05, 0x23};
    cmm_SendL3(abort, 2, 255);
  }
  cmm_StopTimer(CMM_T3230);
  cmm_StartTimer(CMM_T3240);
  return s_cmm_WaitForNetworkRelease;
}

CMM_HANDLER(cmm_CiphInd) {
  cmm_Take(obj);
  if (v_cmm_ProcedureType == CMM_PROC_PAGING) return nullptr;
  return cm_service_accept();
}

CMM_HANDLER(cmm_T3230Expiry) {
  cmm_Take(obj);
  a_cmm_TimerRunning[5] = 0;
  const u8 tipd = u8(v_cmm_Ti << 4 | v_cmm_Pd);
  if (cmm_State() == s_cmm_WaitForRrReestablishement) {
    cmm56_ReleaseAll(7);
    cmm_StartTimer(CMM_T3240);
    return s_cmm_WaitForNetworkRelease;
  }
  entry(v_cmm_Pd, v_cmm_Ti) = 0;
  cmm56_RelInd(tipd, 7);
  if (cmm_State() == s_cmm_WaitForAdditionalOutgingMmConnection) return s_cmm_MmConnectionActive;
  cmm_StartTimer(CMM_T3240);
  return s_cmm_WaitForNetworkRelease;
}
