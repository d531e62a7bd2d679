// MMM's state tables and their handlers: a state's own rows, its save row, then the common
// table, which ends with the unexpected-event report.
#include <cstring>

#include "mm/guf.h"
#include "mmm_internal.h"

namespace {

#define ROW(h, next, op) RTK_FSM_ROW(h, next, op)
#define FROM_HANDLER RTK_NEXT_STATE_FROM_HANDLER
#define SAVE_ROW(list) {{.p_OpTypeToMemorize = (list)}, nullptr, RTK_OP_SAVE}
#define COMMON_ROW {{.p_Function = nullptr}, s_mmm_CommonTable, RTK_OP_CONTINUE}

extern const t_OperationDescriptor s_mmm_CommonTable[];

t_MsgHeader* p_mmm_InFsmMsgPtr;
const u8* in() { return reinterpret_cast<const u8*>(p_mmm_InFsmMsgPtr); }
void take(t_FsmObject* obj) {
  p_mmm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}
u8 in_byte(u16 offset) {
  return p_mmm_InFsmMsgPtr != nullptr && offset < p_mmm_InFsmMsgPtr->v_Length ? in()[offset] : 0xFF;
}
// The message is long enough for its layout; a short one is reported and dropped.
bool long_enough(u16 length) {
  if (p_mmm_InFsmMsgPtr != nullptr && p_mmm_InFsmMsgPtr->v_Length >= length) return true;
  mmm_Report(0xDD620400 | (p_mmm_InFsmMsgPtr != nullptr ? (p_mmm_InFsmMsgPtr->v_OperationType & 0xFF) : 0));
  return false;
}

u8 state_code(const t_OperationDescriptor* s) {
  struct Code {
    const t_OperationDescriptor* state;
    u8 code;
  };
  const Code codes[] = {
      {s_mmm_Null, 0}, {s_mmm_SimReading, 1}, {s_mmm_InitialPlmnSearch, 2}, {s_mmm_MmSessionPlmnSearch, 3},
      {s_mmm_IdleCsPs, 4}, {s_mmm_IdleCsPsForbidden, 5}, {s_mmm_IdleCsPsNotAvailable, 6}, {s_mmm_IdleClassC_CS, 7},
      {s_mmm_IdleClassC_PS, 8}, {s_mmm_IdleCsNotAvailablePs, 9}, {s_mmm_IdleCsForbiddenPs, 10},
      {s_mmm_IdleCsNotAvailablePsForbidden, 11}, {s_mmm_IdleNoCoverageNoCell, 12}, {s_mmm_IdleCoverageNoService, 13},
      {s_mmm_IdleEmergency, 14}, {s_mmm_IdleNoService, 15}, {s_mmm_PsWorking, 16}, {s_mmm_NoCsPsWorking, 19},
      {s_mmm_PsSuspensionAwaited, 20}, {s_mmm_CsWorkingSig, 21}, {s_mmm_CsWorkingCall, 22},
      {s_mmm_CsDetachEnded, 23}, {s_mmm_CsStatusAwaited, 24}, {s_mmm_LocationInfoAwaited, 25},
      {s_mmm_PsAbortAwaited, 27}, {s_mmm_RrModeChangeInProgress, 30}, {s_mmm_CsUpdateRejected, 31},
      {s_mmm_CSupdateAccepted, 32}, {s_mmm_IdleCsForbiddenPsNotAvailable, 33}, {s_mmm_CsDetachAwaited, 34},
      {s_mmm_IdleCsNotAvailablePsNoCoverage, 35}, {s_mmm_TimerPlmnSearch, 36}, {s_mmm_UserReqPlmnSearch, 37},
      {s_mmm_IdleCsNotAvailablePsNotAvailable, 38}, {s_mmm_MaxAllowedUnsuccLrPlmnSearch, 39},
  };
  for (const Code& c : codes) {
    if (c.state == s) return c.code;
  }
  return 255;
}

const t_OperationDescriptor* unexpected(t_FsmObject* obj) {
  const u16 op = RtkObjectOperation(obj);
  mmm_Report(0xDD800000u + (u32(state_code(mmm_CurrentState())) << 16) + op);
  return nullptr;
}
const t_OperationDescriptor* ignore(t_FsmObject*) { return nullptr; }

bool current_sequence(u16 offset) { return in_byte(offset) == v_mmm_SequenceNumberAS; }

// ---- supervisor requests ----------------------------------------------------------------------
bool decode(t_guf_DecodeTable* t) {
  // The supervisor leaves out trailing parameters it has nothing for (the PLMN of an
  // automatic registration): they are absent.
  if (guf3_10CapiDecodeMsgTrailingAbsent(p_mmm_InFsmMsgPtr->v_OperationType, p_mmm_InFsmMsgPtr, t)) return true;
  mmm_Fatal(0xDD620200);
  return false;
}
u8 param_byte(const t_guf_DecodeTable& t, u8 index, u8 absent) {
  const u8* p = guf3_3CapiGetParameter(index, &t);
  return p != nullptr ? p[0] : absent;
}

// The HPLMN from the IMSI's digits: MCC digits 1 to 3, a two-digit MNC (three digits in
// the MCCs 310 to 316).
void take_imsi(const u8* p) {
  std::memset(a_mmm_Imsi, 0xFF, sizeof a_mmm_Imsi);
  if (p == nullptr || p[0] < 3) {
    v_mmm_ImsiLength = 0;
    std::memset(&s_mmm_HomePlmn, 0xFF, sizeof s_mmm_HomePlmn);
    return;
  }
  v_mmm_ImsiLength = p[0] <= 8 ? p[0] : 8;
  std::memcpy(a_mmm_Imsi, p + 1, v_mmm_ImsiLength);
  const u8* b = a_mmm_Imsi;
  const u8 d1 = b[0] >> 4, d2 = b[1] & 0x0F, d3 = b[1] >> 4, d4 = b[2] & 0x0F, d5 = b[2] >> 4;
  const u16 mcc = u16(d1 * 100 + d2 * 10 + d3);
  const u8 d6 = (mcc >= 310 && mcc <= 316 && v_mmm_ImsiLength > 3) ? (b[3] & 0x0F) : 0x0F;
  s_mmm_HomePlmn = T_plmn_selected{{u8(d2 << 4 | d1), u8(d6 << 4 | d3)}, u8(d5 << 4 | d4)};
}

void take_mode(u8 mode, const u8* plmn) {
  v_mmm_RegistrationMode = mode == 0 ? 0 : 1;
  if (mode == 1 && plmn != nullptr && plmn[0] >= 3) {
    s_mmm_RequestedPlmn = mmm_Plmn(plmn + 1);
  } else if (mode != 0) {
    s_mmm_RequestedPlmn = s_mmm_HomePlmn;
  }
}

const t_OperationDescriptor* start_registration(u8 service) {
  RtkStartTimer((u32(MMM_PROCESS) << 16) | MMM_T_FORBIDDEN_LA, Rtk06_3DetermineTaskNumber(MMM_PROCESS), 4666360, 0, 759);
  if (service == 0) {
    mmm34_SendEmergencyRrActReq();
    mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
    return s_mmm_IdleEmergency;
  }
  mmm20_StartSimReading();
  return v_mmm_SimStep == 0xFF ? s_mmm_InitialPlmnSearch : s_mmm_SimReading;
}

const t_OperationDescriptor* mmm_RegistrationReq(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!decode(&t)) return nullptr;
  mmm01_InitData(1);
  const u8 service = param_byte(t, 0, 0);
  take_imsi(guf3_3CapiGetParameter(7, &t));
  v_mmm_RequestedService = service;
  take_mode(param_byte(t, 1, 0), guf3_3CapiGetParameter(8, &t));
  if (v_mmm_RegistrationMode == 1) mmm40_EnterManualMode();
  v_mmm_LastRegistrationMode = v_mmm_RegistrationMode;
  v_mmm_SimPhase = param_byte(t, 2, 0);
  v_mmm_SimConfig = param_byte(t, 3, 0);
  v_mmm_FastReconf = param_byte(t, 4, 0);
  v_mmm_SequenceNumberSPV = param_byte(t, 5, 0);
  if (param_byte(t, 6, 0) == 1) {
    s_mmm_EquivalentPLMNs.v_ListLength = 0;
    mmm25_StoreEquivalentList();
  }
  v_mmm_SpvNotificationType = 0;
  v_mmm_GmmUpdateProcedureNature = 0;
  return start_registration(service);
}

const t_OperationDescriptor* mmm_SimRefreshReq(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!decode(&t)) return nullptr;
  mmm39_StopHplmnTimer();
  const u8 mode = v_mmm_LastRegistrationMode;
  mmm01_InitData(1);
  v_mmm_SwitchOnInProgressForHplmnTimer = 0;
  v_mmm_LastSpvRecordValid = 0;
  mmm_SendRrEmpty(0x9E10);
  mmm_SendRrEmpty(0x9E80);
  mmm_Send(MMM_CMM, CMM_RESET_REQ, mmm_New(0));
  mmm_Send(MMM_GMM, GMM_RESET_REQ, mmm_New(0));
  const u8 service = param_byte(t, 0, 0);
  take_imsi(guf3_3CapiGetParameter(6, &t));
  v_mmm_RequestedService = service;
  take_mode(param_byte(t, 1, 0), guf3_3CapiGetParameter(7, &t));
  v_mmm_LastRegistrationMode = mode;
  v_mmm_SimPhase = param_byte(t, 2, 0);
  v_mmm_SimConfig = param_byte(t, 3, 0);
  v_mmm_FastReconf = param_byte(t, 4, 0);
  if (param_byte(t, 5, 0) == 1) {
    s_mmm_EquivalentPLMNs.v_ListLength = 0;
    mmm25_StoreEquivalentList();
  }
  v_mmm_SpvNotificationType = 4;
  v_mmm_GmmUpdateProcedureNature = 0;
  return start_registration(service);
}

bool excluded(u8 reason) { return reason == MMM_FORBIDDEN || reason == MMM_NOT_REQUESTED; }

// Switch-off (service 2) or back to emergency service (0): in the start-up states at once,
// elsewhere after the packet and circuit detaches.
const t_OperationDescriptor* mmm_DeregistrationReq(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!decode(&t)) return nullptr;
  const u8 service = param_byte(t, 0, 2);
  v_mmm_FastDisplayMsgSent = 0;
  mmm39_StopHplmnTimer();
  const t_OperationDescriptor* state = mmm_CurrentState();
  const bool psOn = !excluded(v_mmm_NoPSReason) && v_mmm_NoPSReason != MMM_INITIAL && v_mmm_RrClass != 1;
  const bool csOn = !excluded(v_mmm_NoCSReason) && v_mmm_NoCSReason != MMM_INITIAL && v_mmm_RrClass != 2;
  v_mmm_RequestedService = service;
  if (service == 0) std::memset(&s_mmm_RequestedPlmn, 0xFF, sizeof s_mmm_RequestedPlmn);
  v_mmm_MmContext = service == 2 ? 0 : 1;
  if (service == 2) mmm23_WriteBaListIfNeeded();
  if (state == s_mmm_SimReading || state == s_mmm_InitialPlmnSearch || state == s_mmm_IdleEmergency ||
      (!psOn && !csOn)) {
    if (state == s_mmm_InitialPlmnSearch) {
      mmm_SendSimple(MMM_CMM, CMM_DETACH_REQ, 0);
      mmm_SendSimple(MMM_GMM, GMM_DETACH_REQ, 9);
    }
    v_mmm_PendingProcedure = MMM_NO_PENDING;
    return mmm64_EndOfDeregistration();
  }
  if (psOn) {
    if (v_mmm_RrClass != 2 && csOn) v_mmm_PendingProcedure = 12;
    const bool combined = v_mmm_Nmo == 0 && v_mmm_ActAsNmoII == 0 && csOn;
    v_mmm_PsDetachOnGoing = 1;
    if (combined) v_mmm_CsDetachOnGoing = 1;
    v_mmm_ActAsNmoII = 0;
    mmm_SendSimple(MMM_GMM, GMM_DETACH_REQ, combined ? 11 : 9);
    return s_mmm_PsWorking;
  }
  v_mmm_CsDetachOnGoing = 1;
  mmm_SendSimple(MMM_CMM, CMM_DETACH_REQ, 0);
  return s_mmm_CsDetachAwaited;
}

const t_OperationDescriptor* mmm_DetachCnf(t_FsmObject* obj) {
  take(obj);
  const t_OperationType op = RtkObjectOperation(obj);
  if (op == GMM_DETACH_CNF) {
    v_mmm_PsDetachOnGoing = 0;
    if (v_mmm_NoPSReason != MMM_NOT_REQUESTED) v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
    v_mmm_GmmUpdateProcedureNature = 0;
  } else {
    v_mmm_CsDetachOnGoing = 0;
    if (v_mmm_NoCSReason != MMM_NOT_REQUESTED) v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
  }
  if (v_mmm_MmContext <= 1 && v_mmm_PendingProcedure == MMM_NO_PENDING) return mmm64_EndOfDeregistration();
  return mmm51_PendingStart();
}

const t_OperationDescriptor* mmm_SetPlmnModeReq(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!decode(&t)) return nullptr;
  const u8 mode = param_byte(t, 0, 0);
  v_mmm_LastRegistrationMode = v_mmm_RegistrationMode;
  take_mode(mode, guf3_3CapiGetParameter(1, &t));
  v_mmm_ManualRegistration = mode != 0 ? 1 : 0;
  v_mmm_SpvNotificationType = 2;
  v_mmm_MmContext = 7;
  if (v_mmm_RegistrationMode == 1) {
    mmm40_EnterManualMode();
    mmm34_SendRrActReq(mode == 1 ? 1 : 0);
    return s_mmm_MmSessionPlmnSearch;
  }
  v_mmm_AutoPlmnSearchOnGoing = 1;
  s_mmm_UserAutoReselectionPreviousPlmn = s_mmm_SelectedPlmn;
  mmm_SendRrEmpty(0x9E38);
  return s_mmm_UserReqPlmnSearch;
}

const t_OperationDescriptor* mmm_RefuseSetPlmnMode(t_FsmObject* obj) {
  take(obj);
  mmm95_04SendModeCnf(CAPI_REG_SET_PLMN_MODE_CNF, 1);
  return nullptr;
}

const t_OperationDescriptor* mmm_RefuseSwitchService(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (decode(&t)) v_mmm_SequenceNumberSPV = param_byte(t, 1, v_mmm_SequenceNumberSPV);
  mmm95_04SendModeCnf(CAPI_REG_SWITCH_SERVICE_CNF, 1);
  return nullptr;
}

const t_OperationDescriptor* mmm_UpdSelPlmnReq(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!decode(&t)) return nullptr;
  const u8* three = guf3_3CapiGetParameter(0, &t);
  const u8* four = guf3_3CapiGetParameter(1, &t);
  if (three != nullptr) {
    mmm31_MergePreferred(three + 1, three[0], 3, 1);
  } else if (four != nullptr) {
    mmm31_MergePreferred(four + 1, four[0], 4, 1);
    if (v_mmm_SizePreferedOperatorList != 0) {
      mmm31_MergePreferred(a_mmm_OperatorPreferedList, v_mmm_SizePreferedOperatorList, 5, 0);
    }
  } else {
    mmm_Report(0xDD620202);
  }
  return nullptr;
}

// The requests without parameters are taken by their operation alone.
const t_OperationDescriptor* mmm_AvailPlmnReq(t_FsmObject* obj) {
  take(obj);
  v_mmm_UserPlmnSearchOnGoing = 1;
  if (v_mmm_AutoPlmnSearchOnGoing == 0) mmm_SendRrEmpty(0x9E38);
  return s_mmm_UserReqPlmnSearch;
}

const t_OperationDescriptor* mmm_AvailPlmnRefused(t_FsmObject* obj) {
  take(obj);
  mmm95_05SendEmpty(CAPI_REG_AVAIL_PLMN_ERR);
  return nullptr;
}

const t_OperationDescriptor* back_to_last_plmn() {
  v_mmm_RegistrationMode = v_mmm_LastRegistrationMode;
  v_mmm_ManualRegistration = 0;
  s_mmm_RequestedPlmn = mmm_Plmn(s_mmm_LastStoredLai.a_Plmn);
  v_mmm_MmContext = 6;
  mmm34_SendRrActReq(1);
  return s_mmm_MmSessionPlmnSearch;
}

const t_OperationDescriptor* mmm_ReturnLastPlmnReq(t_FsmObject* obj) {
  take(obj);
  if (v_mmm_ManualRegistration != 1) return nullptr;
  return back_to_last_plmn();
}

const t_OperationDescriptor* end_user_search() {
  v_mmm_UserPlmnSearchOnGoing = v_mmm_AutoPlmnSearchOnGoing = 0;
  return mmm51_PendingStart();
}

const t_OperationDescriptor* mmm_AbortPlmnReq(t_FsmObject* obj) {
  take(obj);
  mmm_SendRrEmpty(0x9E28);
  if (v_mmm_ManualRegistration == 1 && v_mmm_RegistrationMode == 1) return back_to_last_plmn();
  return end_user_search();
}

const t_OperationDescriptor* mmm_GetPlmnCnf(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(89)) return nullptr;
  mmm32_MergeRrList(in() + 8, 10, 8);
  if (v_mmm_UserPlmnSearchOnGoing != 0) {
    mmm44_SendAvailPlmnCnf(in(), 0);
    v_mmm_UserPlmnSearchOnGoing = 0;
  }
  if (v_mmm_HigherPrioPlmnSearchOnGoing != 0) {
    v_mmm_HigherPrioPlmnSearchOnGoing = 0;
    if (mmm35_ChooseHigherPriorityPlmn()) {
      v_mmm_MmContext = 6;
      return s_mmm_MmSessionPlmnSearch;
    }
    mmm39_StartHplmnTimer(in_byte(88) != 0 ? 1 : 0);
  }
  if (v_mmm_AutoPlmnSearchOnGoing != 0) {
    v_mmm_AutoPlmnSearchOnGoing = 0;
    if (mmm35_ChooseNextPlmn()) {
      v_mmm_MmContext = 6;
      return s_mmm_MmSessionPlmnSearch;
    }
    if (v_mmm_SpvNotificationType == 2) mmm95_04SendModeCnf(CAPI_REG_SET_PLMN_MODE_CNF, 0);
    mmm39_StartHplmnTimer(in_byte(88) != 0 ? 1 : 0);
  }
  return end_user_search();
}

const t_OperationDescriptor* mmm_GetPlmnRej(t_FsmObject* obj) {
  take(obj);
  if (v_mmm_UserPlmnSearchOnGoing != 0) mmm44_SendAvailPlmnCnf(in(), 1);
  return end_user_search();
}

const t_OperationDescriptor* mmm_HplmnTimer(t_FsmObject* obj) {
  take(obj);
  v_mmm_PlmnSearchTimerRunning = 0;
  if (v_mmm_RegistrationMode != 0) {
    mmm_Report(0xDD620500);
    return nullptr;
  }
  v_mmm_MmContext = 19;
  if (v_mmm_NbOfPrefPlmn <= 1) {
    mmm_SendRrEmpty(0x9E30);
  } else {
    v_mmm_HigherPrioPlmnSearchOnGoing = 1;
    mmm_SendRrEmpty(0x9E38);
  }
  return s_mmm_TimerPlmnSearch;
}

const t_OperationDescriptor* mmm_GetHplmnCnf(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(41)) return nullptr;
  s_mmm_RequestedPlmn = s_mmm_HomePlmn;
  const t_OperationDescriptor* next = mmm54_CampingReport(in());
  return next != nullptr ? next : mmm50_IdleStateChoice();
}

const t_OperationDescriptor* mmm_GetHplmnRej(t_FsmObject* obj) {
  take(obj);
  mmm39_StartHplmnTimer(in_byte(8) != 0 ? 1 : 0);
  return mmm51_PendingStart();
}

const t_OperationDescriptor* mmm_ForbiddenLaTimer(t_FsmObject* obj) {
  take(obj);
  v_mmm_NbForbLaForRegProvOfService = 0;
  RtkStartTimer((u32(MMM_PROCESS) << 16) | MMM_T_FORBIDDEN_LA, Rtk06_3DetermineTaskNumber(MMM_PROCESS), 4666360, 0, 759);
  return nullptr;
}

// ---- SIM ----------------------------------------------------------------------------------------
const t_OperationDescriptor* mmm_SimReadCnf(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(12)) return nullptr;
  return mmm21_SimReadAnswer(p_mmm_InFsmMsgPtr, 0);
}
const t_OperationDescriptor* mmm_SimReadErr(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(12)) return nullptr;
  return mmm21_SimReadAnswer(p_mmm_InFsmMsgPtr, 1);
}
const t_OperationDescriptor* mmm_SimUpdateErr(t_FsmObject* obj) {
  take(obj);
  mmm26_SimErrorToSpv(p_mmm_InFsmMsgPtr);
  return nullptr;
}
const t_OperationDescriptor* mmm_RefreshWait(t_FsmObject* obj) {
  take(obj);
  mma04_SendKept();
  return nullptr;
}

// ---- RR -------------------------------------------------------------------------------------------
const t_OperationDescriptor* mmm_InitialActInd(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(41) || !current_sequence(40)) return nullptr;
  if (RtkObjectOperation(obj) == 0x9E09 && v_mmm_RrClass != 1 && in()[37] == 254) return nullptr;
  const t_OperationDescriptor* next = mmm53_FirstRegistration(in());
  if (next != nullptr) return next;
  if (v_mmm_RegistrationMode == 0 && mmm35_ChooseNextPlmn()) return nullptr;
  v_mmm_NoCSReason = v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
  v_mmm_MmContext = 23;
  mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
  return s_mmm_IdleCoverageNoService;
}

const t_OperationDescriptor* mmm_ActRej(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(60) || !current_sequence(59)) return nullptr;
  std::memcpy(&s_mmm_EmergencyRai, in() + 48, 6);
  v_mmm_CellIdentity = MMM_NO_CELL;
  v_mmm_EmergencyCallPossible = in()[8] != 0 || in()[9] != 0 ? 1 : 0;
  if (v_mmm_EmergencyCallPossible != 0) {
    mmm32_MergeRrList(in() + 8, 10, 4);
    if (v_mmm_RegistrationMode == 0 && mmm35_ChooseNextPlmn()) return s_mmm_MmSessionPlmnSearch;
    if (v_mmm_RegistrationMode != 0 && v_mmm_ManualRegistration == 1) return back_to_last_plmn();
  }
  if (v_mmm_NoCSReason != MMM_NOT_REQUESTED) v_mmm_NoCSReason = MMM_NOT_AVAILABLE;
  if (v_mmm_NoPSReason != MMM_NOT_REQUESTED) v_mmm_NoPSReason = MMM_NOT_AVAILABLE;
  if (v_mmm_RegistrationMode == 0 && v_mmm_HplmnRequested == 0) {
    mmm34_SendRrActReq(0);
    return s_mmm_MmSessionPlmnSearch;
  }
  v_mmm_MmContext = 23;
  mmm95_03SendCapiRegStateIndOrRegistrationCnf(3);
  return v_mmm_EmergencyCallPossible != 0 ? s_mmm_IdleCoverageNoService : s_mmm_IdleNoCoverageNoCell;
}

const t_OperationDescriptor* mmm_ActInd(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(41) || !current_sequence(40)) return nullptr;
  const t_OperationDescriptor* next = mmm54_CampingReport(in());
  if (next != nullptr) return next;
  if (mmm_CurrentState() == s_mmm_MmSessionPlmnSearch || mmm_CurrentState() == s_mmm_UserReqPlmnSearch) {
    return mmm50_IdleStateChoice();
  }
  return nullptr;
}

// ---- circuit and GPRS MM ----------------------------------------------------------------------------
const t_OperationDescriptor* mmm_CmmUpdateCnf(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(32)) return nullptr;
  return mmm59_CmmUpdateCnf(in());
}
const t_OperationDescriptor* mmm_CmmUpdateErr(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(29)) return nullptr;
  return mmm60_CmmUpdateErr(in());
}
const t_OperationDescriptor* mmm_GmmUpdateCnf(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(42)) return nullptr;
  return mmm61_GmmUpdateCnf(in());
}
const t_OperationDescriptor* mmm_GmmUpdateErr(t_FsmObject* obj) {
  take(obj);
  if (!long_enough(31)) return nullptr;
  return mmm62_GmmUpdateErr(in());
}
const t_OperationDescriptor* mmm_PendingStartRow(t_FsmObject* obj) {
  take(obj);
  return mmm51_PendingStart();
}
const t_OperationDescriptor* mmm_TmsiValidity(t_FsmObject* obj) {
  take(obj);
  v_mmm_TmsiValidity = in_byte(8);
  return nullptr;
}
const t_OperationDescriptor* refuse_cmm(u8 cause) {
  mmm_SendSimple(MMM_CMM, CMM_PROC_ALLOWED_REJ, cause);
  return nullptr;
}
const t_OperationDescriptor* mmm_CmmRefuse4(t_FsmObject* obj) {
  take(obj);
  return refuse_cmm(in_byte(8) == 0x82 ? 5 : 4);
}
const t_OperationDescriptor* mmm_CmmRefuse2(t_FsmObject* obj) {
  take(obj);
  return refuse_cmm(2);
}
const t_OperationDescriptor* mmm_GmmRefuse2(t_FsmObject* obj) {
  unexpected(obj);
  mmm_SendSimple(MMM_GMM, GMM_PROC_ALLOWED_REJ, 2);
  return nullptr;
}
// The procedure-allowed handshake of the idle states with circuit service.
const t_OperationDescriptor* mmm_IdleCmmAllowed(t_FsmObject* obj) {
  take(obj);
  const u8 type = in_byte(8);
  const bool update = type == 0x12 || type == 0x20 || type == 0x31;
  if (update && v_mmm_Nmo == 0 && v_mmm_ActAsNmoII == 0 && v_mmm_NoPSReason == MMM_AVAILABLE) {
    refuse_cmm(0);
    u8* m = mmm_New(2);
    m[8] = 0x21;
    m[9] = v_mmm_TmsiValidity;
    mmm_Send(MMM_GMM, GMM_TRIG_PROC_REQ, m);
    v_mmm_MmContext = 16;
    return s_mmm_PsWorking;
  }
  if (v_mmm_NoCSReason == MMM_FORBIDDEN || v_mmm_NoCSReason == MMM_NOT_REQUESTED) {
    if (type == 0x82 && v_mmm_CellIdentity != MMM_NO_CELL) {
      mmm_Send(MMM_CMM, CMM_PROC_ALLOWED_RSP, mmm_New(0));
      v_mmm_MmContext = 11;
      return s_mmm_CsWorkingCall;
    }
    return refuse_cmm(5);
  }
  if (v_mmm_GmmSuspensionUseful == 1 && v_mmm_NoPSReason == MMM_AVAILABLE) {
    mmm_SendSimple(MMM_GMM, GMM_SUSPEND_REQ, update ? 0 : 1);
    v_mmm_GmmSuspensionUseful = 2;
  }
  mmm_Send(MMM_CMM, CMM_PROC_ALLOWED_RSP, mmm_New(0));
  v_mmm_MmContext = update ? 15 : type == 0x82 ? 10 : 9;
  return update ? s_mmm_CsWorkingSig : s_mmm_CsWorkingCall;
}
// While MMM waits for the first answer to its update request, CMM asks leave for that very
// location updating: allowed; an emergency call is allowed too and the update waits.
const t_OperationDescriptor* mmm_StatusAwaitedCmmAllowed(t_FsmObject* obj) {
  take(obj);
  const u8 type = in_byte(8);
  const bool update = type == 0x12 || type == 0x20 || type == 0x31;
  if (!update && type != 0x82) return refuse_cmm(2);
  if (update && v_mmm_GmmSuspensionUseful == 1 && v_mmm_NoPSReason == MMM_AVAILABLE) {
    mmm_SendSimple(MMM_GMM, GMM_SUSPEND_REQ, 0);
    v_mmm_GmmSuspensionUseful = 2;
  }
  mmm_Send(MMM_CMM, CMM_PROC_ALLOWED_RSP, mmm_New(0));
  if (update) {
    v_mmm_MmContext = 15;
    return s_mmm_CsWorkingSig;
  }
  v_mmm_PendingProcedure = 13;
  v_mmm_MmContext = 10;
  return s_mmm_CsWorkingCall;
}
const t_OperationDescriptor* mmm_IdleGmmAllowed(t_FsmObject* obj) {
  take(obj);
  if (v_mmm_NoPSReason == MMM_FORBIDDEN || v_mmm_NoPSReason == MMM_NOT_REQUESTED) {
    mmm_SendSimple(MMM_GMM, GMM_PROC_ALLOWED_REJ, 4);
    return nullptr;
  }
  const u8 type = in_byte(8);
  u8* m = mmm_New(2);
  m[8] = type == 5 ? 0x40 : type >= 2 ? 0x30
        : (v_mmm_Nmo != 0 || v_mmm_NoCSReason == MMM_FORBIDDEN || v_mmm_NoCSReason == MMM_NOT_REQUESTED) ? 0x20
        : v_mmm_LastGmmUpdateProcedureType == 0x23 ? 0x21 : v_mmm_LastGmmUpdateProcedureType;
  m[9] = v_mmm_TmsiValidity;
  v_mmm_GmmUpdateProcSequenceNumber = 0xFF;
  mmm_Send(MMM_GMM, GMM_PROC_ALLOWED_RSP, m);
  v_mmm_MmContext = 16;
  return v_mmm_NoCSReason == MMM_AVAILABLE || v_mmm_NoCSReason == MMM_NOT_AVAILABLE ? s_mmm_PsWorking
                                                                                     : s_mmm_NoCsPsWorking;
}
const t_OperationDescriptor* mmm_Paging(t_FsmObject* obj) {
  take(obj);
  if (in_byte(9) == 1) {
    if (v_mmm_NoPSReason != MMM_AVAILABLE) return unexpected(obj);
    mmm_SendSimple(MMM_GMM, GMM_PAGING_REQ, in_byte(8) == 4 ? 4 : 3);
    v_mmm_MmContext = 21;
    return s_mmm_PsWorking;
  }
  if (v_mmm_NoCSReason != MMM_AVAILABLE) return unexpected(obj);
  mmm_Send(MMM_CMM, CMM_PAGING_REQ, mmm_New(0));
  if (v_mmm_GmmSuspensionUseful == 1) {
    mmm_SendSimple(MMM_GMM, GMM_SUSPEND_REQ, 1);
    v_mmm_GmmSuspensionUseful = 2;
  }
  v_mmm_MmContext = 20;
  return s_mmm_CsWorkingCall;
}
const t_OperationDescriptor* mmm_CallEnd(t_FsmObject* obj) {
  take(obj);
  if (RtkObjectOperation(obj) == 0x9E4B) {
    u8* m = mmm_New(2);
    m[8] = in_byte(8);
    m[9] = in_byte(11);
    mmm_Send(MMM_CMM, CMM_RELEASE_REQ, m);
  }
  if (v_mmm_GmmSuspensionUseful == 2) {
    mmm_Send(MMM_GMM, GMM_RESUME_REQ, mmm_New(0));
    v_mmm_GmmSuspensionUseful = 1;
  }
  return mmm51_PendingStart();
}

// ---- save lists ---------------------------------------------------------------------------------
const t_OperationType kSaveSimReading[] = {0x9E09, 0x9E0B, 0x9E0D, MMM_T_HPLMN, CAPI_REG_AVAIL_PLMN_REQ,
                                           RTK_OP_LIST_END};
const t_OperationType kSaveWorking[] = {MMM_T_HPLMN, RTK_OP_LIST_END};
const t_OperationType kSaveCsAwaited[] = {0x9E0B, 0x9E63, CAPI_REG_AVAIL_PLMN_REQ, CAPI_REG_DEREGISTRATION_REQ,
                                          CAPI_REG_SET_PLMN_MODE_REQ, CAPI_REG_SWITCH_SERVICE_REQ, MMM_T_HPLMN,
                                          RTK_OP_LIST_END};

}  // namespace

// ---- the tables ----------------------------------------------------------------------------------------
namespace {
const t_OperationDescriptor s_mmm_CommonTable[] = {
    ROW(mmm_ActRej, FROM_HANDLER, 0x9E0D),
    ROW(ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    ROW(mmm_SimUpdateErr, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    ROW(mmm_TmsiValidity, nullptr, CMM_UPDATE_STATUS_CNF),
    ROW(mmm_SimRefreshReq, FROM_HANDLER, CAPI_REG_SIM_REFRESH_REQ),
    ROW(ignore, nullptr, 0x9E69),
    ROW(mmm_ForbiddenLaTimer, nullptr, MMM_T_FORBIDDEN_LA),
    ROW(mmm_HplmnTimer, FROM_HANDLER, MMM_T_HPLMN),
    ROW(mmm_RefreshWait, nullptr, MMA_T_REFRESH_WAIT),
    ROW(mmm_RefreshWait, nullptr, MMA_REFRESH_END_IND),
    ROW(mmm_UpdSelPlmnReq, nullptr, CAPI_REG_UPD_SEL_PLMN_REQ),
    ROW(mmm_AvailPlmnReq, s_mmm_UserReqPlmnSearch, CAPI_REG_AVAIL_PLMN_REQ),
    ROW(mmm_GetPlmnCnf, FROM_HANDLER, 0x9E39),
    ROW(mmm_GetPlmnRej, nullptr, 0x9E3D),
    ROW(mmm_AbortPlmnReq, FROM_HANDLER, CAPI_REG_ABORT_PLMN_REQ),
    ROW(mmm_GmmRefuse2, nullptr, GMM_PROC_ALLOWED_IND),
    ROW(ignore, nullptr, GMM_SUSPEND_CNF),
    ROW(unexpected, nullptr, RTK_OP_DEFAULT),
};

// The rows every idle state with service shares.
#define IDLE_ROWS                                                            \
  ROW(mmm_ActInd, FROM_HANDLER, 0x9E0B), ROW(mmm_ActInd, FROM_HANDLER, 0x9E09), \
      ROW(mmm_Paging, FROM_HANDLER, 0x9E63),                                 \
      ROW(mmm_IdleCmmAllowed, FROM_HANDLER, CMM_PROC_ALLOWED_IND),           \
      ROW(mmm_IdleGmmAllowed, FROM_HANDLER, GMM_PROC_ALLOWED_IND),           \
      ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ), \
      ROW(mmm_SetPlmnModeReq, FROM_HANDLER, CAPI_REG_SET_PLMN_MODE_REQ),     \
      ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),    \
      ROW(mmm_ReturnLastPlmnReq, FROM_HANDLER, CAPI_REG_RETURN_LAST_PLMN_REQ), \
      ROW(mmm_GmmUpdateErr, FROM_HANDLER, GMM_UPDATE_PROC_ERR),              \
      ROW(ignore, nullptr, CMM_INIT_CNF), ROW(ignore, nullptr, GMM_INIT_CNF), \
      ROW(ignore, nullptr, CMM_DETACH_CNF), ROW(ignore, nullptr, GMM_DETACH_CNF), COMMON_ROW
}  // namespace

const t_OperationDescriptor s_mmm_NotValidState[] = {ROW(ignore, nullptr, RTK_OP_DEFAULT)};

const t_OperationDescriptor s_mmm_Null[] = {
    ROW(mmm_RegistrationReq, FROM_HANDLER, CAPI_REG_REGISTRATION_REQ),
    ROW(mmm_CmmRefuse4, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(ignore, nullptr, 0x9E0B), ROW(ignore, nullptr, 0x9E09), ROW(ignore, nullptr, 0x9E0D),
    ROW(ignore, nullptr, CMM_DETACH_CNF), ROW(ignore, nullptr, CMM_DETACH_NMO3_CNF), ROW(ignore, nullptr, GMM_DETACH_CNF),
    ROW(mmm_GmmRefuse2, nullptr, GMM_PROC_ALLOWED_IND),
    ROW(ignore, nullptr, MMM_T_FORBIDDEN_LA),
    ROW(mmm_RefreshWait, nullptr, MMA_T_REFRESH_WAIT),
    ROW(mmm_RefreshWait, nullptr, MMA_REFRESH_END_IND),
    ROW(ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    ROW(mmm_SimUpdateErr, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    ROW(unexpected, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_mmm_SimReading[] = {
    ROW(mmm_SimReadCnf, FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    ROW(mmm_SimReadCnf, FROM_HANDLER, MOBI_SMM_BINARY_READ_CNF),
    ROW(mmm_SimReadErr, FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    ROW(mmm_SimReadErr, FROM_HANDLER, MOBI_SMM_BINARY_READ_ERR),
    ROW(mmm_CmmRefuse4, s_mmm_SimReading, CMM_PROC_ALLOWED_IND),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    ROW(ignore, nullptr, GMM_UPDATE_PROC_CNF), ROW(ignore, nullptr, GMM_UPDATE_PROC_ERR),
    ROW(ignore, nullptr, GMM_UPDATE_PROC_IND), ROW(ignore, nullptr, 0x9E39),
    SAVE_ROW(kSaveSimReading),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_InitialPlmnSearch[] = {
    ROW(mmm_InitialActInd, FROM_HANDLER, 0x9E0B),
    ROW(mmm_InitialActInd, FROM_HANDLER, 0x9E09),
    ROW(ignore, nullptr, CMM_INIT_CNF), ROW(ignore, nullptr, GMM_INIT_CNF),
    ROW(mmm_CmmRefuse4, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    ROW(mmm_SetPlmnModeReq, FROM_HANDLER, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_MmSessionPlmnSearch[] = {
    ROW(mmm_ActInd, FROM_HANDLER, 0x9E0B),
    ROW(mmm_ActInd, FROM_HANDLER, 0x9E09),
    ROW(ignore, nullptr, CMM_INIT_CNF), ROW(ignore, nullptr, CMM_DETACH_CNF), ROW(ignore, nullptr, GMM_UPDATE_PROC_CNF),
    ROW(ignore, nullptr, GMM_UPDATE_PROC_ERR), ROW(ignore, nullptr, 0x9E69),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    ROW(mmm_CmmRefuse4, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    ROW(mmm_ReturnLastPlmnReq, FROM_HANDLER, CAPI_REG_RETURN_LAST_PLMN_REQ),
    ROW(mmm_SetPlmnModeReq, FROM_HANDLER, CAPI_REG_SET_PLMN_MODE_REQ),
    SAVE_ROW(kSaveWorking),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_TimerPlmnSearch[] = {
    ROW(mmm_GetHplmnCnf, FROM_HANDLER, 0x9E31),
    ROW(mmm_GetHplmnRej, FROM_HANDLER, 0x9E35),
    IDLE_ROWS,
};
const t_OperationDescriptor s_mmm_UserReqPlmnSearch[] = {
    ROW(mmm_ActInd, FROM_HANDLER, 0x9E0B),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    ROW(mmm_ReturnLastPlmnReq, FROM_HANDLER, CAPI_REG_RETURN_LAST_PLMN_REQ),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(ignore, nullptr, 0x9E31),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_MaxAllowedUnsuccLrPlmnSearch[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsPs[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsPsForbidden[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsPsNotAvailable[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleClassC_CS[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleClassC_PS[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsNotAvailablePs[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsForbiddenPs[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsNotAvailablePsForbidden[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsForbiddenPsNotAvailable[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsNotAvailablePsNoCoverage[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCsNotAvailablePsNotAvailable[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleNoCoverageNoCell[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleCoverageNoService[] = {IDLE_ROWS};
const t_OperationDescriptor s_mmm_IdleNoService[] = {
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    IDLE_ROWS,
};
const t_OperationDescriptor s_mmm_IdleEmergency[] = {
    ROW(mmm_RegistrationReq, FROM_HANDLER, CAPI_REG_REGISTRATION_REQ),
    ROW(mmm_CmmRefuse4, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(ignore, nullptr, 0x9E0B), ROW(ignore, nullptr, 0x9E09),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_PsWorking[] = {
    ROW(mmm_GmmUpdateCnf, FROM_HANDLER, GMM_UPDATE_PROC_CNF),
    ROW(mmm_GmmUpdateCnf, FROM_HANDLER, GMM_UPDATE_PROC_IND),
    ROW(mmm_GmmUpdateErr, FROM_HANDLER, GMM_UPDATE_PROC_ERR),
    ROW(mmm_ActInd, FROM_HANDLER, 0x9E0B),
    ROW(mmm_PendingStartRow, FROM_HANDLER, GMM_PAGING_CNF),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_DetachCnf, FROM_HANDLER, GMM_DETACH_CNF),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    ROW(mmm_AvailPlmnRefused, nullptr, CAPI_REG_AVAIL_PLMN_REQ),
    ROW(ignore, nullptr, CMM_INIT_CNF), ROW(ignore, nullptr, GMM_INIT_CNF), ROW(ignore, nullptr, CMM_DETACH_CNF),
    SAVE_ROW(kSaveWorking),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_NoCsPsWorking[] = {
    ROW(mmm_GmmUpdateCnf, FROM_HANDLER, GMM_UPDATE_PROC_CNF),
    ROW(mmm_GmmUpdateCnf, FROM_HANDLER, GMM_UPDATE_PROC_IND),
    ROW(mmm_GmmUpdateErr, FROM_HANDLER, GMM_UPDATE_PROC_ERR),
    ROW(ignore, nullptr, 0x9E0B),
    ROW(mmm_DetachCnf, FROM_HANDLER, GMM_DETACH_CNF),
    ROW(mmm_DeregistrationReq, FROM_HANDLER, CAPI_REG_DEREGISTRATION_REQ),
    ROW(mmm_CmmRefuse4, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_AvailPlmnRefused, nullptr, CAPI_REG_AVAIL_PLMN_REQ),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    ROW(ignore, nullptr, CMM_INIT_CNF), ROW(ignore, nullptr, GMM_INIT_CNF),
    SAVE_ROW(kSaveWorking),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_PsSuspensionAwaited[] = {
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_CsWorkingSig[] = {
    ROW(mmm_CmmUpdateCnf, FROM_HANDLER, CMM_UPDATE_PROC_CNF),
    ROW(mmm_CmmUpdateCnf, FROM_HANDLER, CMM_UPDATE_PROC_IND),
    ROW(mmm_CmmUpdateErr, FROM_HANDLER, CMM_UPDATE_PROC_ERR),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    SAVE_ROW(kSaveWorking),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_CsWorkingCall[] = {
    ROW(mmm_CallEnd, FROM_HANDLER, 0x9E4B),
    ROW(mmm_CallEnd, FROM_HANDLER, CMM_RELEASE_IND),
    ROW(ignore, nullptr, 0x9E0B),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_AvailPlmnRefused, nullptr, CAPI_REG_AVAIL_PLMN_REQ),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_RefuseSwitchService, nullptr, CAPI_REG_SWITCH_SERVICE_REQ),
    SAVE_ROW(kSaveWorking),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_CsDetachEnded[] = {
    ROW(mmm_CallEnd, FROM_HANDLER, 0x9E4B),
    ROW(mmm_CallEnd, FROM_HANDLER, CMM_RELEASE_IND),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_CsStatusAwaited[] = {
    ROW(mmm_CmmUpdateCnf, FROM_HANDLER, CMM_UPDATE_PROC_CNF),
    ROW(mmm_CmmUpdateCnf, FROM_HANDLER, CMM_UPDATE_PROC_IND),
    ROW(mmm_CmmUpdateErr, FROM_HANDLER, CMM_UPDATE_PROC_ERR),
    ROW(mmm_StatusAwaitedCmmAllowed, FROM_HANDLER, CMM_PROC_ALLOWED_IND),
    ROW(mmm_DetachCnf, FROM_HANDLER, CMM_DETACH_CNF),
    ROW(mmm_DetachCnf, FROM_HANDLER, GMM_DETACH_CNF),
    ROW(ignore, nullptr, GMM_UPDATE_PROC_CNF), ROW(ignore, nullptr, GMM_UPDATE_PROC_ERR),
    ROW(ignore, nullptr, CMM_INIT_CNF), ROW(ignore, nullptr, GMM_INIT_CNF), ROW(ignore, nullptr, GMM_ABORT_CNF),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_LocationInfoAwaited[] = {
    ROW(mmm_ActInd, FROM_HANDLER, 0x9E0B),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    ROW(mmm_DetachCnf, FROM_HANDLER, CMM_DETACH_CNF),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_PsAbortAwaited[] = {
    ROW(mmm_PendingStartRow, FROM_HANDLER, GMM_ABORT_CNF),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_RrModeChangeInProgress[] = {
    ROW(mmm_PendingStartRow, FROM_HANDLER, 0x9E69),
    ROW(mmm_DetachCnf, FROM_HANDLER, GMM_DETACH_CNF),
    ROW(mmm_ForbiddenLaTimer, nullptr, MMM_T_FORBIDDEN_LA),
    ROW(mmm_RefreshWait, nullptr, MMA_T_REFRESH_WAIT),
    ROW(mmm_RefreshWait, nullptr, MMA_REFRESH_END_IND),
    ROW(mmm_UpdSelPlmnReq, nullptr, CAPI_REG_UPD_SEL_PLMN_REQ),
    ROW(ignore, nullptr, GMM_UPDATE_PROC_CNF), ROW(ignore, nullptr, GMM_UPDATE_PROC_ERR),
    ROW(unexpected, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_mmm_CsUpdateRejected[] = {
    ROW(mmm_CallEnd, FROM_HANDLER, 0x9E4B),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_CSupdateAccepted[] = {
    ROW(mmm_CallEnd, FROM_HANDLER, 0x9E4B),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};
const t_OperationDescriptor s_mmm_CsDetachAwaited[] = {
    ROW(mmm_DetachCnf, FROM_HANDLER, CMM_DETACH_CNF),
    ROW(mmm_PendingStartRow, FROM_HANDLER, CMM_DETACH_NMO3_CNF),
    ROW(mmm_CmmRefuse2, nullptr, CMM_PROC_ALLOWED_IND),
    ROW(mmm_RefuseSetPlmnMode, nullptr, CAPI_REG_SET_PLMN_MODE_REQ),
    SAVE_ROW(kSaveCsAwaited),
    COMMON_ROW,
};

namespace {
constexpr t_StateName a_mmm_StateNames[] = {
    {s_mmm_Null, "s_mmm_Null"}, {s_mmm_SimReading, "s_mmm_SimReading"},
    {s_mmm_InitialPlmnSearch, "s_mmm_InitialPlmnSearch"}, {s_mmm_MmSessionPlmnSearch, "s_mmm_MmSessionPlmnSearch"},
    {s_mmm_TimerPlmnSearch, "s_mmm_TimerPlmnSearch"}, {s_mmm_UserReqPlmnSearch, "s_mmm_UserReqPlmnSearch"},
    {s_mmm_MaxAllowedUnsuccLrPlmnSearch, "s_mmm_MaxAllowedUnsuccLrPlmnSearch"}, {s_mmm_IdleCsPs, "s_mmm_IdleCsPs"},
    {s_mmm_IdleCsPsForbidden, "s_mmm_IdleCsPsForbidden"}, {s_mmm_IdleCsPsNotAvailable, "s_mmm_IdleCsPsNotAvailable"},
    {s_mmm_IdleClassC_CS, "s_mmm_IdleClassC_CS"}, {s_mmm_IdleClassC_PS, "s_mmm_IdleClassC_PS"},
    {s_mmm_IdleCsNotAvailablePs, "s_mmm_IdleCsNotAvailablePs"}, {s_mmm_IdleCsForbiddenPs, "s_mmm_IdleCsForbiddenPs"},
    {s_mmm_IdleCsNotAvailablePsForbidden, "s_mmm_IdleCsNotAvailablePsForbidden"},
    {s_mmm_IdleCsForbiddenPsNotAvailable, "s_mmm_IdleCsForbiddenPsNotAvailable"},
    {s_mmm_IdleCsNotAvailablePsNoCoverage, "s_mmm_IdleCsNotAvailablePsNoCoverage"},
    {s_mmm_IdleCsNotAvailablePsNotAvailable, "s_mmm_IdleCsNotAvailablePsNotAvailable"},
    {s_mmm_IdleNoCoverageNoCell, "s_mmm_IdleNoCoverageNoCell"},
    {s_mmm_IdleCoverageNoService, "s_mmm_IdleCoverageNoService"}, {s_mmm_IdleEmergency, "s_mmm_IdleEmergency"},
    {s_mmm_IdleNoService, "s_mmm_IdleNoService"}, {s_mmm_PsWorking, "s_mmm_PsWorking"},
    {s_mmm_NoCsPsWorking, "s_mmm_NoCsPsWorking"}, {s_mmm_PsSuspensionAwaited, "s_mmm_PsSuspensionAwaited"},
    {s_mmm_CsWorkingSig, "s_mmm_CsWorkingSig"}, {s_mmm_CsWorkingCall, "s_mmm_CsWorkingCall"},
    {s_mmm_CsDetachEnded, "s_mmm_CsDetachEnded"}, {s_mmm_CsStatusAwaited, "s_mmm_CsStatusAwaited"},
    {s_mmm_LocationInfoAwaited, "s_mmm_LocationInfoAwaited"}, {s_mmm_PsAbortAwaited, "s_mmm_PsAbortAwaited"},
    {s_mmm_RrModeChangeInProgress, "s_mmm_RrModeChangeInProgress"},
    {s_mmm_CsUpdateRejected, "s_mmm_CsUpdateRejected"}, {s_mmm_CSupdateAccepted, "s_mmm_CSupdateAccepted"},
    {s_mmm_CsDetachAwaited, "s_mmm_CsDetachAwaited"}, {s_mmm_NotValidState, "s_mmm_NotValidState"},
};
}  // namespace

const t_ProcessNames s_NAMES_MMM = {"MMM", a_mmm_StateNames, {}, {}};
