// The network supervisor's packet side and network lists: the packet service class switch
// (six pending requests, each answered to its own requester), the detach timer that
// lowers the class after the last PDP context, the packet and EGPRS availabilities, the
// SIM's PLMN selector lists (read at start and passed to mobility management, shown and
// saved for the user) and the search for available networks.
#include <cstring>

#include "sim/sap.h"
#include "spn_internal.h"
#include "supervisor/appi_ops.h"
#include "trace/trace.h"

namespace {

constexpr u8 kSlots = 6;
struct t_spn_SwitchClassSlot {
  t_upv_RcvObject s_Request;
  u8 v_Used;
  u8 v_SequenceNumber;
};
t_spn_SwitchClassSlot a_spn_SwitchClassReqFromMMI[kSlots];
u8 v_spn_SequenceNumberSwitchServiceReq;
u8 v_GprsSwClassSequenceNb;
u8 v_spn_LastAvailabilitySentInInd;
u8 v_spn_LastLookAvailabilitySentInInd;
u8 v_spn_LengthPlmnSel;
u8 v_spn_PlmnSelStarts;  // start requests of the PLMN selector so far

constexpr u8 kIdxPlmnSel = 25;
constexpr u8 kIdxUserPlmnAct = 26;
constexpr u8 kIdxOperatorPlmnAct = 27;
constexpr u8 kIdxFplmn = 59;
constexpr u8 kInitPlmnList = 34;
constexpr t_TimerID kDetachTimer = t_TimerID(SPN_PROCESS) << 16 | SPN_DETACH_TIMER_OP;
constexpr u32 SPN_ERR_BAD_CLASS = 0x6A030100;
constexpr u32 SPN_ERR_NO_SLOT = 0x6A030200;
constexpr u32 SPN_ERR_LIST_CUT = 0x6A030300;

// The PLMN list request being served and the one being saved.
t_upv_RcvObject s_spn_ListRequester;
u8 v_spn_ListIndex;
u8 v_spn_ListNumber;
t_spn_AppiGetPlmnListCnf* p_spn_ListCnf;
t_spn_AppiSavePlmnListReq s_spn_SavedList;
u8 v_spn_SaveIndex;
bool v_spn_StartWantsCnf;

// The available-network search.
bool v_spn_SearchPending;
t_upv_RcvObject s_spn_AvailPlmn;
t_upv_RcvObject s_spn_AbortRequester;

const u8* params(const t_FsmObject* obj) {
  return reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_MsgHeader);
}
const u8* body(const t_FsmObject* obj) {
  return reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_AppiMsgHeader);
}

// ---- availabilities ---------------------------------------------------------------------------------
u8 availability() {
  if (v_spn_CurrGprsState <= 5) return 2;
  return s_spn_Status.v_GprsPresence != 0 && s_spn_Status.v_GsmOnlycard == 0 ? 1 : 0;
}
u8 look_availability() { return v_spn_CurrGprsState == 5 ? 0 : availability(); }

void availability_to(t_ProcessName to, u8 value, bool routed) {
  auto* m = upv0_3NewMessage<t_spn_AppiNetGprsAvailabilityInd>();
  m->v_GprsAvailability = value;
  m->v_EGprsAvailability = v_spn_EgprsAvailability;
  if (routed) {
    rap1_01SendAppiMessage(SPN_PROCESS, 0, to, 0, APPI_NET_GPRS_AVAILABILITY_IND, m);
  } else {
    Rtk05_2SendMsgToProcess(SPN_PROCESS, to, APPI_NET_GPRS_AVAILABILITY_IND, m);
  }
}

void class_cnf(const t_upv_RcvObject& to) {
  auto* m = upv0_3NewMessage<t_spn_AppiGprsSwitchClassCnf>();
  m->v_GprsAvailability = availability();
  if (to.v_ProcessName == SPN_MMI_PROCESS) {
    spn_ToRequester(to, APPI_NET_GPRS_SWITCH_CLASS_CNF, m);
    availability_to(SPN_ATPCTM_PROCESS, availability(), true);
  } else {
    m->v_EGprsAvailability = v_spn_EgprsAvailability;
    spn_ToRequester(to, APPI_NET_GPRS_SWITCH_CLASS_CNF, m);
    availability_to(SPN_MMI_PROCESS, look_availability(), false);
  }
  v_spn_LastAvailabilitySentInInd = v_spn_LastLookAvailabilitySentInInd = 0xFF;
}

void switch_service(u8 code) {
  const u8 p[2] = {code, ++v_spn_SequenceNumberSwitchServiceReq};
  spn_SendToMm(CAPI_REG_SWITCH_SERVICE_REQ, p, 2);
}

bool any_slot() {
  for (const auto& s : a_spn_SwitchClassReqFromMMI) {
    if (s.v_Used != 0) return true;
  }
  return false;
}

void answer_up_to(u8 number) {
  for (auto& s : a_spn_SwitchClassReqFromMMI) {
    if (s.v_Used == 0 || s.v_SequenceNumber > number) continue;
    class_cnf(s.s_Request);
    s = t_spn_SwitchClassSlot{};
  }
  if (!any_slot()) s_spn_Status.v_GprsSwClassReq = 0;
}

void detach_expiry_action() {
  // No PDP context can be active once session management reported the last one gone and
  // no activation has come through this supervisor since.
  if (s_spn_Status.v_DetachTimerStatus != 2) {
    switch_service(a_spn_RegStateTransform[v_spn_AccessPreviousRegState > 5 ? 0 : v_spn_AccessPreviousRegState]);
  }
  s_spn_Status.v_DetachTimerStatus = 0;
}

// ---- PLMN lists ------------------------------------------------------------------------------------
u8 sim_rat(u8 act1, u8 act2) {
  const bool utran = (act1 & 0x80) != 0;
  const bool gsm = act2 >= 64;
  if (utran && gsm) return 2;
  if (utran) return 1;
  if (gsm) return 0;
  return 0xFF;
}
u8 mm_rat_code(u8 rat) {
  switch (rat) {
    case 2: return 3;
    case 1: return 2;
    case 0: return 1;
    default: return 0;
  }
}

// The list for mobility management from entries {PLMN 3 bytes, access code}; with_act
// false for the plain selector. Its length is one byte: what does not fit is cut, and
// reported.
struct t_spn_MmEntry {
  u8 a_Plmn[3];
  u8 v_Act;
};
void send_plmn_selector(const t_spn_MmEntry* entries, u32 count, bool with_act) {
  u8 p[402] = {};
  u32 n = 0;
  const u32 size = with_act ? 4 : 3;
  const u32 fit = 255 / size;
  if (count > fit) {
    spn_ReportNonFatal(SPN_ERR_LIST_CUT | count);
    tra1_3trace(SPN_PROCESS, "PLMN selector of %u entries cut to %u for mobility management", unsigned(count),
                unsigned(fit));
    count = fit;
  }
  if (with_act) p[n++] = 0;
  p[n++] = u8(count * size);
  for (u32 i = 0; i < count; ++i) {
    std::memcpy(p + n, entries[i].a_Plmn, 3);
    n += 3;
    if (with_act) p[n++] = entries[i].v_Act;
  }
  if (!with_act) p[n++] = 0;
  spn_SendToMm(CAPI_REG_PLMN_SELECTOR_REQ, p, n);
}

void list_error(t_OperationType op, u8 select, u8 cause) {
  auto* e = upv0_3NewMessage<t_spn_AppiCauseErr>();
  e->v_CauseSelect = select;
  e->v_Cause = cause;
  spn_ToRequester(s_spn_ListRequester, op, e);
}

u8 verdict(u16 index) {
  t_ProcessName rx = SAP_PROCESS;
  return upv1_9TestSimAccessFile(index, &rx) & 0x0F;
}

u8 available_status(u16 index) { return u8(upv1_8ActivationStatus(index) & 0x03); }

}  // namespace

// ---- class switch ----------------------------------------------------------------------------------------
void spn_InitPacketAvailabilities() { v_spn_LastAvailabilitySentInInd = v_spn_LastLookAvailabilitySentInInd = 0xFF; }

void spn_FreeClassSlots() {
  for (auto& s : a_spn_SwitchClassReqFromMMI) s = t_spn_SwitchClassSlot{};
}

bool spn_ClassSwitchPending() { return s_spn_Status.v_GprsSwClassInProgress != 0 || any_slot(); }

void spn1_164SendAvailability(bool forced) {
  const u8 a = availability();
  const u8 look = look_availability();
  if (!forced && a == v_spn_LastAvailabilitySentInInd && look == v_spn_LastLookAvailabilitySentInInd) return;
  v_spn_LastAvailabilitySentInInd = a;
  v_spn_LastLookAvailabilitySentInInd = look;
  availability_to(SPN_ATPCTM_PROCESS, a, true);
  availability_to(SPN_MMI_PROCESS, look, false);
}

void spn_ClassSwitchAfterPrimitive(t_OperationType op, u8 raw_ps, u8 seq) {
  if (!any_slot()) {
    s_spn_Status.v_GprsSwClassInProgress = 0;
    s_spn_Status.v_GprsSwClassReq = 0;
    spn1_164SendAvailability(false);
    return;
  }
  const bool final_state = raw_ps != SPN_STATE_UNCHANGED_1 && raw_ps != SPN_STATE_UNCHANGED_2;
  if (op == CAPI_REG_SWITCH_SERVICE_CNF) {
    if (raw_ps == SPN_STATE_UNCHANGED_1) {
      s_spn_Status.v_GprsSwClassInProgress = 1;
      v_GprsSwClassSequenceNb = seq;
    } else {
      answer_up_to(seq);
    }
  } else if (s_spn_Status.v_GprsSwClassInProgress != 0 && final_state) {
    s_spn_Status.v_GprsSwClassInProgress = 0;
    answer_up_to(v_GprsSwClassSequenceNb);
  }
}

const t_OperationDescriptor* spn3_ClassReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  const auto* r = reinterpret_cast<const t_spn_AppiGprsSwitchClassReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (v_spn_SimConfiguration == SPN_NO_SIM || s_spn_Status.v_RegMode != 0 || v_spn_AccessPreviousRegState <= 1) {
    class_cnf(rcv);
    return nullptr;
  }
  spn2_StopDetachTimer();
  u8 cls = r->v_RegGprsClass;
  if (cls == 64) cls = v_spn_AccessPreviousRegState <= 2 ? 0 : (v_spn_AccessPreviousRegState == 3 ? 1 : 2);
  if (cls >= 0x80 && cls <= 0x82) cls = u8(cls - 0x80);
  if (cls > 2) {
    spn_ReportNonFatal(SPN_ERR_BAD_CLASS | cls);
    cls = 0;
  }
  const u8 state = cls == 0 ? 2 : (r->v_PdpActivation == 1 ? 5 : 4);
  if (r->v_PdpActivation == 0) v_spn_AccessPreviousRegState = state;
  if (s_spn_Status.v_GsmOnlycard != 0) {
    class_cnf(rcv);
    return nullptr;
  }
  t_spn_SwitchClassSlot* slot = nullptr;
  for (auto& s : a_spn_SwitchClassReqFromMMI) {
    if (s.v_Used == 0) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) {
    spn_ReportNonFatal(SPN_ERR_NO_SLOT);
    auto* e = upv0_3NewMessage<t_spn_AppiCauseErr>();
    e->v_CauseSelect = SPN_CAUSE_SELECT;
    e->v_Cause = SPN_NO_FREE_SLOT;
    spn_ToRequester(rcv, APPI_NET_GPRS_SWITCH_CLASS_ERR, e);
    return nullptr;
  }
  s_spn_Status.v_GprsSwClassReq = 1;
  switch_service(a_spn_RegStateTransform[state]);
  *slot = t_spn_SwitchClassSlot{rcv, 1, v_spn_SequenceNumberSwitchServiceReq};
  return nullptr;
}

// ---- detach timer --------------------------------------------------------------------------------------
void spn2_StopDetachTimer() {
  if (s_spn_Status.v_DetachTimerStatus != 1) return;
  RtkStopTimer(kDetachTimer);
  s_spn_Status.v_DetachTimerStatus = 2;
}

const t_OperationDescriptor* spn3_LastPdpDeact(t_FsmObject*) {
  u8 b[4] = {};
  spn_ReadBlock(SPN_DETACH_DELAY_BLOCK, b, 4);
  const u32 seconds = u32(b[0] | b[1] << 8 | b[2] << 16 | u32(b[3]) << 24);
  if (seconds == SPN_DETACH_OFF || v_spn_CurrGprsState == SPN_GPRS_DETACHED) return nullptr;
  if (v_spn_AccessPreviousRegState < 3 && seconds > 0) {
    switch_service(4);
    // In 64 bits: a delay of more than 4,294 seconds would overflow the product.
    const u64 ticks = (u64(seconds) * 1000000u / 4615u) / 2u + 1u;
    RtkStartTimer(kDetachTimer, Rtk06_3DetermineTaskNumber(SPN_PROCESS), u32(ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : ticks),
                  0, 1);
    s_spn_Status.v_DetachTimerStatus = 1;
    tra1_3trace(SPN_PROCESS, "detach timer: %u ticks", unsigned(ticks));
  } else if (s_spn_Status.v_AccDeregStart == 0) {
    detach_expiry_action();
  }
  return nullptr;
}

const t_OperationDescriptor* spn3_DetachExpiry(t_FsmObject*) {
  detach_expiry_action();
  return nullptr;
}

const t_OperationDescriptor* spn3_EgprsInd(t_FsmObject* obj) {
  const u8 value = params(obj)[0];
  tra1_3trace(SPN_PROCESS, "EGPRS %d", int(value));
  if (value == v_spn_EgprsAvailability) return nullptr;
  v_spn_EgprsAvailability = value;
  availability_to(SPN_ATPCTM_PROCESS, availability(), true);
  availability_to(SPN_MMI_PROCESS, look_availability(), false);
  return nullptr;
}

// ---- PLMN selector at start ----------------------------------------------------------------------------
const t_OperationDescriptor* spn4_StartPlmnList(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_CurrCtxt);
  v_spn_StartWantsCnf = body(obj)[1] == 0xFF;
  v_spn_ListIndex = kIdxUserPlmnAct;
  if (upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxUserPlmnAct, 0) != 0) return a_spn_WaitInitReadPlmn;
  v_spn_ListIndex = kIdxPlmnSel;
  if (upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxPlmnSel, 0) != 0) return a_spn_WaitInitReadPlmn;
  if (v_spn_StartWantsCnf) spn_StartCnf(kInitPlmnList);
  spn_SendServicesInd();
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_InitPlmnRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  const bool act = v_spn_ListIndex != kIdxPlmnSel;
  const u32 size = act ? 5 : 3;
  const u32 length = cnf->v_LengthData > sizeof cnf->a_BinaryData ? sizeof cnf->a_BinaryData : cnf->v_LengthData;
  const u32 count = length / size;
  v_spn_LengthPlmnSel = u8(count > 0xFE ? 0xFE : count);
  t_spn_MmEntry entries[SPN_MAX_PLMN_LIST];
  u32 n = 0;
  for (u32 i = 0; i < count && i < SPN_MAX_PLMN_LIST; ++i) {
    const u8* e = cnf->a_BinaryData + i * size;
    if (e[0] == 0xFF || e[1] == 0xFF) continue;
    std::memcpy(entries[n].a_Plmn, e, 3);
    entries[n].v_Act = act ? mm_rat_code(sim_rat(e[3], e[4])) : 0;
    ++n;
  }
  if (v_spn_PlmnSelStarts++ != 0) send_plmn_selector(entries, n, act);
  if (v_spn_StartWantsCnf) spn_StartCnf(kInitPlmnList);
  spn_SendServicesInd();
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_InitPlmnErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  spn_StartErr(err->v_CauseSelect, upv0_90DecodeSimErrorCause(err), kInitPlmnList);
  spn_SendServicesInd();
  return a_spn_Idle;
}

// ---- PLMN lists for the user ------------------------------------------------------------------------------
u8 spn1_120GetAccCondition() {
  const bool act = available_status(kIdxUserPlmnAct) == UPV_AVAILABLE && v_spn_LengthPlmnSel != 0xFF &&
                   v_spn_LengthPlmnSel != 0;
  if (v_spn_LengthPlmnSel == 0) return 1;
  return verdict(u16((act ? kIdxUserPlmnAct : kIdxPlmnSel) | UPV_UPDATE_ACCESS));
}

const t_OperationDescriptor* spn4_GetPlmnList(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_ListRequester);
  v_spn_ListNumber = body(obj)[0];
  u8 status = 0;
  if (v_spn_ListNumber == 1) {
    v_spn_ListIndex = kIdxOperatorPlmnAct;
    status = verdict(kIdxOperatorPlmnAct);
  } else {
    v_spn_ListIndex = available_status(kIdxUserPlmnAct) <= UPV_ABSENT ? kIdxPlmnSel : kIdxUserPlmnAct;
    status = v_spn_LengthPlmnSel == 0xFF ? 0 : (v_spn_LengthPlmnSel == 0 ? 1 : verdict(v_spn_ListIndex));
  }
  if (status != UPV_VERDICT_ALLOWED || upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, v_spn_ListIndex, 0) == 0) {
    list_error(APPI_NET_GET_PLMN_LIST_ERR, SPN_CAUSE_SELECT, status);
    return a_spn_Idle;
  }
  return a_spn_WaitReadPlmn;
}

const t_OperationDescriptor* spn4_PlmnRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  const bool act = v_spn_ListIndex != kIdxPlmnSel;
  const u32 size = act ? 5 : 3;
  const u32 length = cnf->v_LengthData > sizeof cnf->a_BinaryData ? sizeof cnf->a_BinaryData : cnf->v_LengthData;
  const u32 count = length / size;
  auto* m = upv0_3NewMessage<t_spn_AppiGetPlmnListCnf>();
  m->v_MaxNbPlmn = u8(count < SPN_MAX_PLMN_LIST ? count : SPN_MAX_PLMN_LIST);
  m->v_NetworkList = v_spn_ListNumber == 1 ? 1 : 0;
  u8 n = 0;
  for (u32 i = 0; i < m->v_MaxNbPlmn; ++i) {
    const u8* e = cnf->a_BinaryData + i * size;
    if (e[0] == 0xFF && e[1] == 0xFF && e[2] == 0xFF) continue;
    t_spn_ListPlmn& out = m->s_Plmn[n++];
    upv3_50GetPlmnElements(3, e, &out.v_MccValue, &out.v_MncValue);
    out.v_NetworkAllowed = 1;
    out.v_SimRat = act ? sim_rat(e[3], e[4]) : 0xFF;
  }
  m->v_NbPlmn = n;
  p_spn_ListCnf = m;
  if (upv1_15SimAllowedBinaryReadReq(SPN_PROCESS, kIdxFplmn, 0) != 0) return a_spn_WaitReadFplmn;
  spn_ToRequester(s_spn_ListRequester, APPI_NET_GET_PLMN_LIST_CNF, p_spn_ListCnf);
  p_spn_ListCnf = nullptr;
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_PlmnReadErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  acc2_101ForwSimError(SPN_PROCESS, &err->s_Header);
  list_error(APPI_NET_GET_PLMN_LIST_ERR, UPV_SIM_CAUSE_SELECT, upv0_90DecodeSimErrorCause(err));
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_FplmnRead(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  const u32 length = cnf->v_LengthData > 12 ? 12 : cnf->v_LengthData;
  for (u32 f = 0; f + 3 <= length; f += 3) {
    u16 mcc = 0, mnc = 0;
    upv3_50GetPlmnElements(3, cnf->a_BinaryData + f, &mcc, &mnc);
    if (mcc == SPN_NO_PLMN) continue;
    for (u8 i = 0; i < p_spn_ListCnf->v_NbPlmn; ++i) {
      t_spn_ListPlmn& e = p_spn_ListCnf->s_Plmn[i];
      if (e.v_MccValue == mcc && e.v_MncValue == mnc) e.v_NetworkAllowed = 0;
    }
  }
  spn_ToRequester(s_spn_ListRequester, APPI_NET_GET_PLMN_LIST_CNF, p_spn_ListCnf);
  p_spn_ListCnf = nullptr;
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_FplmnReadErr(t_FsmObject* obj) {
  acc2_101ForwSimError(SPN_PROCESS, reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress));
  spn_ToRequester(s_spn_ListRequester, APPI_NET_GET_PLMN_LIST_CNF, p_spn_ListCnf);
  p_spn_ListCnf = nullptr;
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_SavePlmnList(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_ListRequester);
  std::memcpy(&s_spn_SavedList, obj->u_ReceivedObj.p_MessageAddress, sizeof s_spn_SavedList);
  const u8 access = spn1_120GetAccCondition();
  const u32 room = v_spn_LengthPlmnSel < SPN_MAX_PLMN_LIST ? v_spn_LengthPlmnSel : SPN_MAX_PLMN_LIST;
  if (access != UPV_VERDICT_ALLOWED || s_spn_SavedList.v_NbPlmn > room) {
    list_error(APPI_NET_SAVE_PLMN_LIST_ERR, SPN_CAUSE_SELECT,
               access != UPV_VERDICT_ALLOWED ? access : SPN_TOO_MANY_NETWORKS);
    return a_spn_Idle;
  }
  const bool act = available_status(kIdxUserPlmnAct) == UPV_AVAILABLE;
  v_spn_SaveIndex = act ? kIdxUserPlmnAct : kIdxPlmnSel;
  const u32 size = act ? 5 : 3;
  u8 file[500];
  std::memset(file, 0xFF, sizeof file);
  u32 at = 0;
  for (u8 i = 0; i < s_spn_SavedList.v_NbPlmn; ++i) {
    const t_spn_SavePlmn& e = s_spn_SavedList.s_Plmn[i];
    if (e.v_MncValue == 0xFFFF) continue;
    u8 l = 0;
    upv3_51SavePlmnElements(e.v_MccValue, e.v_MncValue, &l, file + at);
    if (act) {
      file[at + 3] = e.v_SimRat == 2 || e.v_SimRat == 1 ? 0x80 : 0x00;
      file[at + 4] = e.v_SimRat == 2 || e.v_SimRat == 0 ? 0x80 : 0x00;
    }
    at += size;
  }
  const u16 length = u16(v_spn_LengthPlmnSel * size);
  if (upv1_16SimAllowedBinaryUpdReq(SPN_PROCESS, v_spn_SaveIndex, length, file, length, 0) == 0) {
    list_error(APPI_NET_SAVE_PLMN_LIST_ERR, SPN_CAUSE_SELECT, verdict(u16(v_spn_SaveIndex | UPV_UPDATE_ACCESS)));
    return a_spn_Idle;
  }
  return a_spn_WaitSavePlmn;
}

const t_OperationDescriptor* spn4_SaveCnf(t_FsmObject*) {
  t_spn_MmEntry entries[SPN_MAX_PLMN_LIST];
  u32 n = 0;
  for (u8 i = 0; i < s_spn_SavedList.v_NbPlmn && i < SPN_MAX_PLMN_LIST; ++i) {
    const t_spn_SavePlmn& e = s_spn_SavedList.s_Plmn[i];
    if (e.v_MncValue == 0xFFFF) continue;
    u8 l = 0;
    upv3_51SavePlmnElements(e.v_MccValue, e.v_MncValue, &l, entries[n].a_Plmn);
    entries[n].v_Act = mm_rat_code(e.v_SimRat);
    ++n;
  }
  send_plmn_selector(entries, n, v_spn_SaveIndex != kIdxPlmnSel);
  auto* m = upv0_3NewMessage<t_spn_AppiSavePlmnListCnf>();
  std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_upv_AppiMsgHeader),
              reinterpret_cast<const u8*>(&s_spn_SavedList) + sizeof(t_upv_AppiMsgHeader),
              sizeof s_spn_SavedList - sizeof(t_upv_AppiMsgHeader));
  spn_ToRequester(s_spn_ListRequester, APPI_NET_SAVE_PLMN_LIST_CNF, m);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn4_SaveErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  acc2_101ForwSimError(SPN_PROCESS, &err->s_Header);
  list_error(APPI_NET_SAVE_PLMN_LIST_ERR, UPV_SIM_CAUSE_SELECT, upv0_90DecodeSimErrorCause(err));
  return a_spn_Idle;
}

// ---- available networks -----------------------------------------------------------------------------------
void spn5_ForgetSearch() { v_spn_SearchPending = false; }

const t_OperationDescriptor* spn5_AvailableReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  if (v_spn_SearchPending) {
    auto* e = upv0_3NewMessage<t_spn_AppiCauseErr>();
    e->v_CauseSelect = SPN_CAUSE_SELECT;
    e->v_Cause = SPN_SEARCH_UNDER_WAY;
    spn_ToRequester(rcv, APPI_NET_AVAILABLE_PLMN_ERR, e);
    return nullptr;
  }
  s_spn_AvailPlmn = rcv;
  v_spn_SearchPending = true;
  spn_SendToMm(CAPI_REG_AVAILABLE_PLMN_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* spn5_AbortAvailableReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_AbortRequester);
  s_spn_Status.v_AbortPlmnStart = 1;
  v_spn_SearchPending = false;
  spn_SendToMm(CAPI_REG_ABORT_AVAILABLE_PLMN_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* spn5_AvailableCnf(t_FsmObject* obj) {
  if (s_spn_Status.v_AbortPlmnStart != 0) {
    s_spn_Status.v_AbortPlmnStart = 0;
    spn_ToRequester(s_spn_AbortRequester, APPI_NET_ABORT_AVAILABLE_PLMN_CNF, upv0_3NewMessage<t_upv_AppiMsgHeader>());
  }
  v_spn_SearchPending = false;
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(CAPI_REG_AVAILABLE_PLMN_CNF, reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress), &t)) {
    return nullptr;
  }
  const u8 select = *guf3_3CapiGetParameter(0, &t);
  const u8 cause = *guf3_3CapiGetParameter(1, &t);
  const bool partial = select == 65 && cause >= 55 && cause <= 60;
  if (select != 0 && !(select == 65 && cause == 17) && !partial) {
    auto* e = upv0_3NewMessage<t_spn_AppiCauseErr>();
    e->v_CauseSelect = select;
    e->v_Cause = cause;
    spn_ToRequester(s_spn_AvailPlmn, APPI_NET_AVAILABLE_PLMN_ERR, e);
    return nullptr;
  }
  auto* m = upv0_3NewMessage<t_spn_AppiAvailablePlmnCnf>();
  m->v_NetworkListStatus = partial ? 1 : 0;
  const u8* list = guf3_3CapiGetParameter(2, &t);
  if (list != nullptr && !(select == 65 && cause == 17)) {
    const u32 entries = list[0] / 4u;  // bounded by the parameter's own length
    for (u32 i = 0; i < entries && m->v_NbPlmn < 8; ++i) {
      const u8* e = list + 1 + 4 * i;
      t_spn_AvailablePlmn& out = m->s_Plmn[m->v_NbPlmn++];
      upv3_50GetPlmnElements(3, e + 1, &out.v_MccValue, &out.v_MncValue);
      out.v_NetworkAllowed = e[0] & 1;
    }
  }
  spn_ToRequester(s_spn_AvailPlmn, APPI_NET_AVAILABLE_PLMN_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spn5_AvailableErr(t_FsmObject*) {
  v_spn_SearchPending = false;
  auto* e = upv0_3NewMessage<t_spn_AppiCauseErr>();
  e->v_CauseSelect = 65;
  e->v_Cause = 61;
  spn_ToRequester(s_spn_AvailPlmn, APPI_NET_AVAILABLE_PLMN_ERR, e);
  return nullptr;
}

void spn_InitPacket() {
  spn_FreeClassSlots();
  v_spn_SequenceNumberSwitchServiceReq = 0;
  v_GprsSwClassSequenceNb = 0;
  spn_InitPacketAvailabilities();
  v_spn_LengthPlmnSel = 0xFF;
  v_spn_PlmnSelStarts = 0;
  s_spn_ListRequester = s_spn_AvailPlmn = s_spn_AbortRequester = t_upv_RcvObject{};
  v_spn_ListIndex = v_spn_ListNumber = v_spn_SaveIndex = 0;
  p_spn_ListCnf = nullptr;
  s_spn_SavedList = t_spn_AppiSavePlmnListReq{};
  v_spn_StartWantsCnf = false;
  v_spn_SearchPending = false;
}
