// The network supervisor's process (see supervisor/spn_process.h): its states, the
// registration and deregistration that ACC asks for, the user's network selection, the
// restart and the radio mode, and the indications built from mobility management's
// registration primitives.
#include <cstring>

#include "init/defense.h"
#include "sim/sap.h"
#include "spn_internal.h"
#include "storage/param.h"
#include "supervisor/appi_ops.h"
#include "trace/trace.h"

t_spn_Status s_spn_Status;
u8 v_spn_AccessPreviousRegState;
u8 v_spn_CurrRegState;
u8 v_spn_CurrGprsState;
u8 v_spn_SimConfiguration;
u8 v_spn_SimPhase;
u16 v_spn_LacIdentity;
u16 v_spn_CellIdentity;
u8 v_spn_BandIndication;
u8 v_spn_EgprsAvailability;
t_upv_RcvObject s_spn_CurrCtxt;

const u8 a_spn_RegStateTransform[6] = {2, 0, 1, 3, 4, 5};

namespace {

t_upv_RcvObject s_spn_Registration;
t_upv_RcvObject s_spn_RadioMode;
t_upv_RcvObject s_spn_Restart;
u8 v_spn_SequenceNumberRegistrationReq;
u8 v_spn_LastSequenceNumberRegistrationCnf;
u8 v_spn_RefreshWithDereg;
u8 v_spn_RefreshDeregAccState;
u8 v_spn_RefreshDeregStartInfo;
u8 v_spn_RefreshDeregImsiChanged;
u16 v_spn_LastMccSentInSTKInd;
u16 v_spn_LastMncSentInSTKInd;
u16 v_spn_LastCellIdSentInSTKInd;
u16 v_spn_LastLacIdSentInSTKInd;
u8 v_spn_LastRegStateSentInSTKInd;

const u8* body(const t_FsmObject* obj) {
  return reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_AppiMsgHeader);
}
t_OperationType op_of(const t_FsmObject* obj) {
  return reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress)->v_OperationType;
}

void to_acc(t_OperationType op, void* m) { Rtk05_2SendMsgToProcess(SPN_PROCESS, ACC_PROCESS, op, m); }

void acc_answer(t_OperationType op, u8 select, u8 cause, u8 state) {
  auto* m = upv0_3NewMessage<t_acc_SpvNetRegistrationCnf>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->v_State = state;
  to_acc(op, m);
}

void no_registration_ind(u8 select, u8 cause, u8 state) {
  auto* m = upv0_3NewMessage<t_spn_AppiNoRegistrationInd>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->v_RegState = state;
  spn_ToMmi(APPI_NET_NO_REGISTRATION_IND, m);
}

// ---- registration start indication --------------------------------------------------------------
void reset_last_sent() {
  v_spn_LastMccSentInSTKInd = v_spn_LastMncSentInSTKInd = 0xFFFF;
  v_spn_LastCellIdSentInSTKInd = 0;
  v_spn_LastLacIdSentInSTKInd = 0xFFFE;
  v_spn_LastRegStateSentInSTKInd = 0xFF;
}

void manual_plmn(u16* mcc, u16* mnc) {
  u8 b[2] = {};
  spn_ReadBlock(SPN_MANUAL_MCC_BLOCK, b, 2);
  *mcc = u16(b[0] | b[1] << 8);
  spn_ReadBlock(SPN_MANUAL_MNC_BLOCK, b, 2);
  *mnc = u16(b[0] | b[1] << 8);
}

void registration_start_ind() {
  auto* m = upv0_3NewMessage<t_spn_AppiRegistrationStartInd>();
  if (s_spn_Status.v_PlmnMode == 1) {
    manual_plmn(&m->v_MccValue, &m->v_MncValue);
  } else {
    spn1_112GetDefaultPlmn(&m->v_MccValue, &m->v_MncValue);
  }
  m->v_RegState = s_spn_Status.v_RegMode != 0 ? 254 : (v_spn_AccessPreviousRegState > 2 ? 2 : v_spn_AccessPreviousRegState);
  spn_ToMmi(APPI_NET_REGISTRATION_START_IND, m);
  if (s_spn_Status.v_AccRegStart != 0 && v_spn_AccessPreviousRegState > 1) {
    to_acc(SPV_NET_REGISTRATION_START_IND, upv0_3NewMessage<t_upv_SpvMsgHeader>());
  }
  reset_last_sent();
  spn_InitPacketAvailabilities();
}

// ---- requests to mobility management --------------------------------------------------------------------
void deregister(u8 state) {
  const u8 p[2] = {a_spn_RegStateTransform[state > 5 ? 0 : state], u8(v_spn_SimConfiguration != SPN_NO_SIM ? 1 : 0)};
  spn_SendToMm(CAPI_REG_DEREGISTRATION_REQ, p, 2);
  if (v_spn_RefreshWithDereg == 0) v_spn_CurrRegState = state;
}

// The registration request, or after the first one a SIM refresh.
void spn1_105SendRegRegistrationReq(u8 state, u8 start_info, u8 imsi_changed) {
  u8 p[40] = {};
  u32 n = 0;
  const bool first = s_spn_Status.v_StkRefresh == 0 || v_spn_RefreshWithDereg != 0;
  p[n++] = a_spn_RegStateTransform[state > 5 ? 0 : state];
  p[n++] = u8(s_spn_Status.v_PlmnMode);
  p[n++] = v_spn_SimPhase;
  p[n++] = v_spn_SimConfiguration;
  p[n++] = start_info;
  if (first) p[n++] = ++v_spn_SequenceNumberRegistrationReq;
  p[n++] = state < 2 ? 0 : imsi_changed;
  if (state >= 2) {
    u8 len = 0;
    spn_ReadBlock(SPN_IMSI_LENGTH_BLOCK, &len, 1);
    if (len > 8) len = 8;  // the block beside it holds eight bytes
    p[n++] = len;
    spn_ReadBlock(UPV_IMSI_BLOCK, p + n, len);
    n += len;
    if (s_spn_Status.v_PlmnMode == 1) {
      u16 mcc = 0, mnc = 0;
      manual_plmn(&mcc, &mnc);
      u8 l = 0;
      upv3_51SavePlmnElements(mcc, mnc, &l, p + n);
      n += 3;
    }
  } else {
    p[n++] = 0;
  }
  if (first) {
    spn_SendToMm(CAPI_REG_REGISTRATION_REQ, p, n);
    s_spn_Status.v_StkRefresh = 1;
  } else {
    spn_SendToMm(CAPI_REG_SIM_REFRESH_REQ, p, n);
  }
  v_spn_RefreshWithDereg = 0;
}

// ---- network values from a registration primitive ----------------------------------------------------
struct t_spn_CapiId {
  t_OperationType v_Operation;
  u8 a_Position[12];
};
enum : u8 { kCsState, kPsState, kCsSelect, kPsSelect, kCsCause, kPsCause, kBand, kCell, kPresence, kPlmn, kLac, kRoaming };
constexpr t_spn_CapiId a_spn_CapiId[] = {
    {CAPI_REG_REGISTRATION_CNF, {1, 4, 2, 5, 3, 6, 7, 8, 9, 10, 11, 13}},
    {CAPI_REG_SIM_REFRESH_CNF, {0, 3, 1, 4, 2, 5, 6, 7, 8, 9, 10, 12}},
    {CAPI_REG_SET_PLMN_MODE_CNF, {0, 3, 1, 4, 2, 5, 6, 7, 8, 9, 10, 12}},
    {CAPI_REG_SWITCH_SERVICE_CNF, {1, 4, 2, 5, 3, 6, 7, 8, 9, 10, 11, 13}},
    {CAPI_REG_REGISTRATION_STATE_IND, {0, 3, 1, 4, 2, 5, 6, 7, 8, 9, 10, 12}},
    {CAPI_REG_FAST_DISPLAY_IND, {0, 3, 1, 4, 2, 5, 6, 7, 8, 9, 10, 12}},
};
constexpr u32 SPN_ERR_UNKNOWN_PRIMITIVE = 0x6A010100;

struct t_spn_Primitive {
  bool ok;
  u8 v[12];       // the one-byte values
  u16 cell, lac;
  const u8* plmn;  // length byte first, or null
};

u8 byte_at(const t_guf_DecodeTable& t, u8 index, u8 absent) {
  const u8* p = guf3_3CapiGetParameter(index, &t);
  return p != nullptr ? p[0] : absent;
}

t_spn_Primitive decode(t_FsmObject* obj) {
  t_spn_Primitive r{};
  const t_OperationType op = op_of(obj);
  const t_spn_CapiId* row = nullptr;
  for (const t_spn_CapiId& c : a_spn_CapiId) {
    if (c.v_Operation == op) row = &c;
  }
  if (row == nullptr) {
    spn_ReportNonFatal(SPN_ERR_UNKNOWN_PRIMITIVE | op);
    return r;
  }
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(op, reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress), &t)) {
    spn_ReportNonFatal(SPN_ERR_UNKNOWN_PRIMITIVE | op);
    return r;
  }
  for (u8 i = 0; i < 12; ++i) r.v[i] = byte_at(t, row->a_Position[i], 0);
  r.v[kCsState] = byte_at(t, row->a_Position[kCsState], SPN_STATE_UNCHANGED_1);
  r.v[kPsState] = byte_at(t, row->a_Position[kPsState], SPN_STATE_UNCHANGED_1);
  const u8* cell = guf3_3CapiGetParameter(row->a_Position[kCell], &t);
  const u8* lac = guf3_3CapiGetParameter(row->a_Position[kLac], &t);
  r.cell = cell != nullptr ? u16(cell[0] << 8 | cell[1]) : 0;
  r.lac = lac != nullptr ? u16(lac[0] << 8 | lac[1]) : 0xFFFE;
  r.plmn = guf3_3CapiGetParameter(row->a_Position[kPlmn], &t);
  r.ok = true;
  return r;
}

void spn1_126SendLocalInfoInd() {
  if (v_spn_VisitedMcc == v_spn_LastMccSentInSTKInd && v_spn_VisitedMnc == v_spn_LastMncSentInSTKInd &&
      v_spn_CellIdentity == v_spn_LastCellIdSentInSTKInd && v_spn_LacIdentity == v_spn_LastLacIdSentInSTKInd &&
      v_spn_CurrRegState == v_spn_LastRegStateSentInSTKInd) {
    return;
  }
  v_spn_LastMccSentInSTKInd = v_spn_VisitedMcc;
  v_spn_LastMncSentInSTKInd = v_spn_VisitedMnc;
  v_spn_LastCellIdSentInSTKInd = v_spn_CellIdentity;
  v_spn_LastLacIdSentInSTKInd = v_spn_LacIdentity;
  v_spn_LastRegStateSentInSTKInd = v_spn_CurrRegState;
  const t_upv_LocalInfo info{v_spn_VisitedMcc, v_spn_VisitedMnc, v_spn_LacIdentity, v_spn_CellIdentity,
                             v_spn_CurrRegState};
  auto* stk = upv0_3NewMessage<t_spn_AppiNetLocalInfoInd>();
  stk->s_Info = info;
  rap1_01SendAppiMessage(SPN_PROCESS, 0, SPN_STK_PROCESS, 0, APPI_NET_LOCAL_INFO_IND, stk);
  auto* acc = upv0_3NewMessage<t_spn_AppiNetLocalInfoInd>();
  acc->s_Info = info;
  to_acc(SPV_NET_LOCAL_INFO_IND, acc);
}

// Stores the network values of a primitive; false when it could not be read.
bool spn1_160GetNetworkInformation(t_FsmObject* obj, t_spn_Primitive* p) {
  *p = decode(obj);
  if (!p->ok) return false;
  const u8 cs = p->v[kCsState];
  const u8 ps = p->v[kPsState];
  if (cs != SPN_STATE_UNCHANGED_1 && cs != SPN_STATE_UNCHANGED_2) v_spn_CurrRegState = cs;
  if (ps != SPN_STATE_UNCHANGED_1 && ps != SPN_STATE_UNCHANGED_2) {
    v_spn_CurrGprsState = (ps == 4 && p->v[kPsSelect] != 0 && p->v[kPsCause] != 0) ? 240 : ps;
  }
  v_spn_BandIndication = (v_spn_CurrRegState != 0 || v_spn_CurrGprsState < 6) ? p->v[kBand] : 0xFF;
  s_spn_Status.v_GprsPresence = p->v[kPresence] & 1;
  v_spn_CellIdentity = p->cell;
  v_spn_LacIdentity = p->lac;
  if (p->plmn != nullptr) {
    upv3_50GetPlmnElements(p->plmn[0], p->plmn + 1, &v_spn_VisitedMcc, &v_spn_VisitedMnc);
  } else {
    v_spn_VisitedMcc = v_spn_VisitedMnc = SPN_NO_PLMN;
  }
  s_spn_Status.v_RoamingValue = p->v[kRoaming] == 2 ? 1 : 0;
  if (p->v[kPsSelect] == 66 && p->v[kPsCause] == 7) s_spn_Status.v_GsmOnlycard = 1;
  if (op_of(obj) != CAPI_REG_FAST_DISPLAY_IND) spn1_126SendLocalInfoInd();
  spn_ZoneAfterPrimitive();
  return true;
}

// Algorithms of the registration primitives: values, then the registration indication or
// the no-registration indication, then the packet availability.
void registration_primitive(t_FsmObject* obj, const t_spn_Primitive& p) {
  const t_OperationType op = op_of(obj);
  const u8 select = p.v[kCsSelect];
  if (op != CAPI_REG_SIM_REFRESH_CNF) {
    if (select == 0 && v_spn_CurrRegState != 3) {
      spn_SendRegistrationInd();
    } else if (!(op == CAPI_REG_SWITCH_SERVICE_CNF && v_spn_CurrRegState == 2 && select == 65 && p.v[kCsCause] == 61)) {
      no_registration_ind(select, p.v[kCsCause], v_spn_CurrRegState);
    }
  }
  if (op == CAPI_REG_SWITCH_SERVICE_CNF || (op == CAPI_REG_REGISTRATION_STATE_IND && spn_ClassSwitchPending())) {
    const u8 seq = *(reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_MsgHeader));
    spn_ClassSwitchAfterPrimitive(op, p.v[kPsState], seq);
  } else {
    spn1_164SendAvailability(false);
  }
}

void reset_network_values() {
  v_spn_CellIdentity = 0;
  v_spn_LacIdentity = 0xFFFE;
  v_spn_VisitedMcc = v_spn_VisitedMnc = SPN_NO_PLMN;
  v_spn_BandIndication = 0xFF;
  v_spn_CurrGprsState = SPN_GPRS_DETACHED;
  s_spn_Status.v_AbortPlmnStart = 0;
  s_spn_Status.v_MmiRegStart = 0;
  s_spn_Status.v_AccRegStart = 0;
  s_spn_Status.v_RoamingValue = 0;
  s_spn_Status.v_GprsSwClassReq = 0;
  s_spn_Status.v_GprsSwClassInProgress = 0;
  spn_FreeClassSlots();
}

// ---- handlers ----------------------------------------------------------------------------------------------
const t_OperationDescriptor* spn_InitData(t_FsmObject* obj) {
  const u8* p = body(obj);
  upv0_30StoreRcvMsg(obj, &s_spn_CurrCtxt);
  u8 s[4] = {};
  spn_ReadBlock(SPN_SETTINGS_BLOCK, s, 4);
  const u32 word = u32(s[0] | s[1] << 8 | s[2] << 16 | u32(s[3]) << 24);
  s_spn_Status.v_PlmnMode = (word >> 5) & 3;
  s_spn_Status.v_RegMode = (word >> 12) & 1;
  s_spn_Status.v_DetachTimerStatus = 0;
  s_spn_Status.v_GsmOnlycard = 0;
  v_spn_CurrGprsState = SPN_GPRS_DETACHED;
  v_spn_EgprsAvailability = 0;
  spn_InitNames();
  if (p[1] == 0xFF) spn_StartCnf(35);
  reset_last_sent();
  spn_InitPacketAvailabilities();
  tra1_3trace(SPN_PROCESS, "initial data: PLMN mode %u, radio %s", unsigned(s_spn_Status.v_PlmnMode),
              s_spn_Status.v_RegMode != 0 ? "off" : "on");
  return a_spn_Idle;
}

const t_OperationDescriptor* spn_AccRegistrationReq(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_acc_SpvNetRegistrationReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (r->v_FlagRefresh == 1) s_spn_Status.v_AccRegStart = 0;
  spn2_StopDetachTimer();
  const u8 previous = v_spn_AccessPreviousRegState;
  if (previous > 1 && (s_spn_Status.v_AccRegStart != 0 || s_spn_Status.v_MmiRegStart != 0)) {
    acc_answer(SPV_NET_REGISTRATION_CNF, SPN_CAUSE_SELECT, SPN_REGISTRATION_UNDER_WAY, previous);
    return a_spn_Idle;
  }
  s_spn_Status.v_AccRegStart = 1;
  v_spn_SimConfiguration = r->v_SimCardConfig;
  v_spn_SimPhase = r->v_SimPhase;
  spn5_ForgetSearch();
  if (r->v_State < previous || s_spn_Status.v_RegMode != 0) {
    v_spn_AccessPreviousRegState = r->v_State;
    registration_start_ind();
    acc_answer(SPV_NET_REGISTRATION_CNF, 0, 0, r->v_State);
    s_spn_Status.v_AccRegStart = 0;
    return a_spn_Idle;
  }
  const t_OperationDescriptor* next = a_spn_Idle;
  if (v_spn_SimConfiguration == SPN_REFRESH_CONFIG && s_spn_Status.v_StkRefresh != 0 && v_spn_RefreshWithDereg == 0) {
    v_spn_RefreshDeregAccState = r->v_State;
    v_spn_RefreshDeregStartInfo = r->v_StartInfo & 0x80;
    v_spn_RefreshDeregImsiChanged = r->v_ImsiChanged;
    v_spn_RefreshWithDereg = 1;
    deregister(0);
    next = a_spn_WaitMMDeregForRestart;
  } else {
    spn1_105SendRegRegistrationReq(r->v_State, r->v_StartInfo & 0x80, r->v_ImsiChanged);
  }
  v_spn_AccessPreviousRegState = r->v_State;
  if (r->v_State < 2) registration_start_ind();
  if (r->v_State == 1) {
    s_spn_Status.v_EmergencyRegRequested = 1;
    s_spn_Status.v_StkRefresh = 0;
  }
  return next;
}

const t_OperationDescriptor* spn_RegistrationCnf(t_FsmObject* obj) {
  t_spn_Primitive p{};
  if (!spn1_160GetNetworkInformation(obj, &p)) return nullptr;
  const u8 seq = *(reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_MsgHeader));
  if (s_spn_Status.v_AccRegStart != 0) {
    // One answer for this confirm and one more for every number it skipped.
    const u8 skipped = u8(seq - v_spn_LastSequenceNumberRegistrationCnf - 1);
    const u32 answers = 1u + (skipped < 0x80 ? skipped : 0);
    for (u32 i = 0; i < answers; ++i) {
      acc_answer(SPV_NET_REGISTRATION_CNF, p.v[kCsSelect], p.v[kCsCause], v_spn_CurrRegState);
    }
    if (s_spn_Status.v_EmergencyRegRequested == 0) s_spn_Status.v_AccRegStart = 0;
  }
  v_spn_LastSequenceNumberRegistrationCnf = seq;
  registration_primitive(obj, p);
  return nullptr;
}

const t_OperationDescriptor* spn_Primitive(t_FsmObject* obj) {
  t_spn_Primitive p{};
  if (!spn1_160GetNetworkInformation(obj, &p)) return nullptr;
  const t_OperationType op = op_of(obj);
  if (op == CAPI_REG_SET_PLMN_MODE_CNF) {
    if (p.v[kCsSelect] == 0 && v_spn_CurrRegState != 3) {
      auto* m = upv0_3NewMessage<t_spn_AppiRegistrationCnf>();
      spn1_168BuildRegistrationIndOrCnf(m);
      spn_ToRequester(s_spn_Registration, APPI_NET_REGISTRATION_CNF, m);
    } else {
      auto* e = upv0_3NewMessage<t_spn_AppiRegistrationErr>();
      e->v_CauseSelect = p.v[kCsSelect];
      e->v_Cause = p.v[kCsCause];
      e->v_RegState = v_spn_CurrRegState;
      spn_ToRequester(s_spn_Registration, APPI_NET_REGISTRATION_ERR, e);
      no_registration_ind(p.v[kCsSelect], p.v[kCsCause], v_spn_CurrRegState);
    }
    spn1_164SendAvailability(false);
    s_spn_Status.v_MmiRegStart = 0;
    return nullptr;
  }
  registration_primitive(obj, p);
  return nullptr;
}

const t_OperationDescriptor* spn_RefreshErr(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_MsgHeader);
  acc_answer(SPV_NET_REGISTRATION_CNF, p[0], p[1], v_spn_AccessPreviousRegState);
  s_spn_Status.v_AccRegStart = 0;
  s_spn_Status.v_EmergencyRegRequested = 0;
  return nullptr;
}

const t_OperationDescriptor* spn_AccDeregistrationReq(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_acc_SpvNetDeregistrationReq*>(obj->u_ReceivedObj.p_MessageAddress);
  v_spn_SimConfiguration = r->v_SimCardConfig;
  s_spn_Status.v_StkRefresh = 0;
  spn2_StopDetachTimer();
  if (s_spn_Status.v_RegMode == 0 && r->v_State < v_spn_AccessPreviousRegState) {
    s_spn_Status.v_AccDeregStart = 1;
    deregister(r->v_State);
    v_spn_AccessPreviousRegState = r->v_State;
  } else {
    acc_answer(SPV_NET_DEREGISTRATION_CNF, 0, 0, r->v_State);
  }
  return nullptr;
}

const t_OperationDescriptor* spn_DeregistrationCnf(t_FsmObject*) {
  if (s_spn_Status.v_AccDeregStart == 0) return nullptr;
  acc_answer(SPV_NET_DEREGISTRATION_CNF, 0, 0, v_spn_AccessPreviousRegState);
  reset_network_values();
  no_registration_ind(68, 2, v_spn_CurrRegState);
  spn1_164SendAvailability(false);
  s_spn_Status.v_AccDeregStart = 0;
  return nullptr;
}

const t_OperationDescriptor* spn_MmiRegistrationReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_Registration);
  const auto* r = reinterpret_cast<const t_spn_AppiRegistrationReq*>(obj->u_ReceivedObj.p_MessageAddress);
  s_spn_Status.v_MmiRegStart = 1;
  if (v_spn_SimConfiguration == SPN_NO_SIM || s_spn_Status.v_RegMode != 0 || v_spn_AccessPreviousRegState < 2) {
    v_spn_VisitedMcc = v_spn_VisitedMnc = SPN_NO_PLMN;
    auto* e = upv0_3NewMessage<t_spn_AppiRegistrationErr>();
    e->v_CauseSelect = SPN_CAUSE_SELECT;
    e->v_Cause = SPN_NO_REGISTRATION_POSSIBLE;
    e->v_RegState = v_spn_CurrRegState;
    spn_ToRequester(s_spn_Registration, APPI_NET_REGISTRATION_ERR, e);
    no_registration_ind(SPN_CAUSE_SELECT, SPN_NO_REGISTRATION_POSSIBLE, v_spn_CurrRegState);
    s_spn_Status.v_MmiRegStart = 0;
    return nullptr;
  }
  spn2_StopDetachTimer();
  s_spn_Status.v_PlmnMode = r->v_RegMode & 3;
  if ((r->v_RegMode & 0x80) != 0) {
    u8 s[4] = {};
    spn_ReadBlock(SPN_SETTINGS_BLOCK, s, 4);
    s[0] = u8((s[0] & ~0x60) | (r->v_RegMode & 3) << 5);
    spn_WriteBlock(SPN_SETTINGS_BLOCK, s, 4);
  }
  u8 p[5] = {u8(r->v_RegMode & 3)};
  u32 n = 1;
  if ((r->v_RegMode & 3) == 1) {
    u8 l = 0;
    upv3_51SavePlmnElements(r->v_MccValue, r->v_MncValue, &l, p + 1);
    n = 4;
    // The selected network is the one a later registration asks for.
    const u8 mcc[2] = {u8(r->v_MccValue), u8(r->v_MccValue >> 8)};
    const u8 mnc[2] = {u8(r->v_MncValue), u8(r->v_MncValue >> 8)};
    spn_WriteBlock(SPN_MANUAL_MCC_BLOCK, mcc, 2);
    spn_WriteBlock(SPN_MANUAL_MNC_BLOCK, mnc, 2);
  }
  spn_SendToMm(CAPI_REG_SET_PLMN_MODE_REQ, p, n);
  return nullptr;
}

const t_OperationDescriptor* spn_AbortManual(t_FsmObject*) {
  s_spn_Status.v_MmiRegStart = 0;
  spn_SendToMm(CAPI_REG_ABORT_MANUAL_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* spn_RestartReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_Restart);
  s_spn_Status.v_PlmnMode = body(obj)[0] & 3;
  s_spn_Status.v_StkRefresh = 0;
  spn2_StopDetachTimer();
  spn5_ForgetSearch();
  deregister(0);
  return a_spn_WaitMMDeregForRestart;
}

const t_OperationDescriptor* spn_DeregForRestart(t_FsmObject*) {
  if (v_spn_RefreshWithDereg != 0) {
    spn1_105SendRegRegistrationReq(v_spn_RefreshDeregAccState, v_spn_RefreshDeregStartInfo,
                                   v_spn_RefreshDeregImsiChanged);
    v_spn_AccessPreviousRegState = v_spn_RefreshDeregAccState;
  } else {
    spn_ToRequester(s_spn_Restart, APPI_NET_RESTART_CNF, upv0_3NewMessage<t_upv_AppiMsgHeader>());
    spn1_105SendRegRegistrationReq(v_spn_AccessPreviousRegState, 0, 0);
  }
  return a_spn_Idle;
}

void radio_mode_cnf() {
  auto* m = upv0_3NewMessage<t_spn_AppiRegModeMsg>();
  m->v_RegMode = u8(s_spn_Status.v_RegMode);
  spn_ToRequester(s_spn_RadioMode, APPI_NET_SET_RADIO_MODE_CNF, m);
}

const t_OperationDescriptor* spn_SetRadioMode(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spn_RadioMode);
  const u8 mode = body(obj)[0];
  if ((mode & 0x7F) == s_spn_Status.v_RegMode) {
    radio_mode_cnf();
    return a_spn_Idle;
  }
  s_spn_Status.v_RegMode = mode & 1;
  if ((mode & 0x80) != 0) {
    u8 s[4] = {};
    spn_ReadBlock(SPN_SETTINGS_BLOCK, s, 4);
    s[1] = u8((s[1] & ~0x10) | (mode & 1) << 4);
    spn_WriteBlock(SPN_SETTINGS_BLOCK, s, 4);
  }
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if ((mode & 1) == 0) {
    Rtk05_2SendMsgToProcess(SPN_PROCESS, SPN_ENV_PROCESS, MOBI_ENV_RADIO_ON_REQ, m);
    return a_spn_WaitEnvRadio;
  }
  RtkReleaseMemory(m);
  s_spn_Status.v_StkRefresh = 0;
  spn2_StopDetachTimer();
  if (s_spn_Status.v_AccRegStart != 0) {
    s_spn_Status.v_AccRegStart = 0;
    to_acc(SPV_NET_REGISTRATION_START_IND, upv0_3NewMessage<t_upv_SpvMsgHeader>());
  }
  deregister(0);
  return a_spn_WaitMMDereg;
}

const t_OperationDescriptor* spn_DeregForRadioOff(t_FsmObject*) {
  reset_network_values();
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(SPN_PROCESS, SPN_ENV_PROCESS, MOBI_ENV_RADIO_OFF_REQ, m);
  return a_spn_WaitEnvRadio;
}

const t_OperationDescriptor* spn_EnvRadioCnf(t_FsmObject* obj) {
  radio_mode_cnf();
  if (op_of(obj) == MOBI_ENV_RADIO_ON_CNF) spn1_105SendRegRegistrationReq(v_spn_AccessPreviousRegState, 0, 0);
  return a_spn_Idle;
}

const t_OperationDescriptor* spn_ServicesReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  auto* m = upv0_3NewMessage<t_spn_AppiServicesCnf>();
  spn_ServicesFill(m);
  spn_ToRequester(rcv, APPI_NET_SERVICES_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spn_NewStatus(t_FsmObject*) {
  spn_SendServicesInd();
  return nullptr;
}

const t_OperationDescriptor* spn_RegistrationStarted(t_FsmObject*) {
  registration_start_ind();
  s_spn_Status.v_EmergencyRegRequested = 0;
  return nullptr;
}

const t_OperationDescriptor* spn_SimError(t_FsmObject* obj) {
  acc2_101ForwSimError(SPN_PROCESS, reinterpret_cast<const t_MsgHeader*>(obj->u_ReceivedObj.p_MessageAddress));
  return nullptr;
}

constexpr t_upv_FsmTable ar_spn_FsmTable[] = {
    {a_spn_Init},          {a_spn_Idle},          {a_spn_WaitReadPlmn},       {a_spn_WaitReadFplmn},
    {a_spn_WaitSavePlmn},  {a_spn_WaitInitReadPlmn}, {a_spn_WaitMMDereg},     {a_spn_WaitMMDeregForRestart},
    {a_spn_WaitEnvRadio},  {a_spn_InitSpn},       {a_spn_WaitReadOpName},     {a_spn_WaitReadOpNameShort},
    {a_spn_WaitInitHomeZone}, {a_spn_UpdateCacheSimFile}, {nullptr}};

const t_OperationDescriptor* spn_Unexpected(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(SPN_MODULE, SPN_PROCESS, ar_spn_FsmTable, obj);
  return nullptr;
}

constexpr t_OperationType a_spn_MmiOpMemorized[] = {
    SPV_NET_REGISTRATION_REQ,      APPI_NET_REGISTRATION_REQ,        APPI_NET_RESTART_REQ,
    APPI_NET_GPRS_SWITCH_CLASS_REQ, CAPI_SM_LAST_PDP_DEACT_IND,      SPN_DETACH_TIMER_OP,
    SPV_NET_DEREGISTRATION_REQ,    APPI_NET_GET_PLMN_LIST_REQ,       APPI_NET_SAVE_PLMN_LIST_REQ,
    APPI_NET_ABORT_MANUAL_REGISTER_REQ, APPI_NET_ABORT_AVAILABLE_PLMN_REQ, APPI_NET_AVAILABLE_PLMN_REQ,
    APPI_NET_SET_RADIO_MODE_REQ,   CAPI_REG_REGISTRATION_STATE_IND,  CAPI_REG_FAST_DISPLAY_IND,
    CAPI_REG_REGISTRATION_CNF,     SPV_NET_START_INIT_DATA_REQ,      SPV_NET_START_INIT_SPN_REQ,
    SPV_NET_START_INIT_ONSF_REQ,   SPV_NET_START_INIT_PLMNLIST_REQ,  SPV_NET_START_INIT_HOMEZONE_REQ,
    SPV_LIST_INFO_IND,             SPV_NET_SMSCB_DATA_IND,           CAPI_REG_NETWORK_NAME_IND,
    CAPI_REG_NETWORK_TIME_IND,     0xFFFF};

#define SPN_NAME(x) {x, #x}
constexpr t_NameRow a_spn_OperationNames[] = {
    SPN_NAME(APPI_NET_SET_RADIO_MODE_REQ), SPN_NAME(APPI_NET_REGISTRATION_REQ), SPN_NAME(APPI_NET_RESTART_REQ),
    SPN_NAME(APPI_NET_AVAILABLE_PLMN_REQ), SPN_NAME(APPI_NET_ABORT_AVAILABLE_PLMN_REQ),
    SPN_NAME(APPI_NET_ABORT_MANUAL_REGISTER_REQ), SPN_NAME(APPI_NET_SAVE_PLMN_LIST_REQ),
    SPN_NAME(APPI_NET_GET_PLMN_LIST_REQ), SPN_NAME(APPI_NET_GPRS_SWITCH_CLASS_REQ), SPN_NAME(APPI_NET_SERVICES_REQ),
    SPN_NAME(SPN_DETACH_TIMER_OP), SPN_NAME(SPV_NET_START_INIT_PLMNLIST_REQ), SPN_NAME(SPV_NET_START_INIT_DATA_REQ),
    SPN_NAME(SPV_NET_START_INIT_SPN_REQ), SPN_NAME(SPV_NET_START_INIT_ONSF_REQ),
    SPN_NAME(SPV_NET_START_INIT_HOMEZONE_REQ), SPN_NAME(SPV_LIST_INFO_IND), SPN_NAME(SPV_NEW_STATUS_IND),
    SPN_NAME(SPV_NET_REGISTRATION_REQ), SPN_NAME(SPV_NET_DEREGISTRATION_REQ), SPN_NAME(SPV_NET_SMSCB_DATA_IND),
    SPN_NAME(MOBI_ENV_RADIO_ON_CNF), SPN_NAME(MOBI_ENV_RADIO_OFF_CNF), SPN_NAME(CAPI_SM_LAST_PDP_DEACT_IND),
    SPN_NAME(CAPI_RMI_EGPRS_AVAIL_IND), SPN_NAME(CAPI_REG_AVAILABLE_PLMN_CNF), SPN_NAME(CAPI_REG_AVAILABLE_PLMN_ERR),
    SPN_NAME(CAPI_REG_DEREGISTRATION_CNF), SPN_NAME(CAPI_REG_FAST_DISPLAY_IND), SPN_NAME(CAPI_REG_NETWORK_NAME_IND),
    SPN_NAME(CAPI_REG_NETWORK_TIME_IND), SPN_NAME(CAPI_REG_REGISTRATION_CNF), SPN_NAME(CAPI_REG_SET_PLMN_MODE_CNF),
    SPN_NAME(CAPI_REG_SIM_ERROR_IND), SPN_NAME(CAPI_REG_SIM_REFRESH_CNF), SPN_NAME(CAPI_REG_SIM_REFRESH_ERR),
    SPN_NAME(CAPI_REG_REGISTRATION_STARTED_IND), SPN_NAME(CAPI_REG_REGISTRATION_STATE_IND),
    SPN_NAME(CAPI_REG_SWITCH_SERVICE_CNF),
};
constexpr t_StateName a_spn_StateNames[] = {
    SPN_NAME(a_spn_Init),          SPN_NAME(a_spn_Idle),          SPN_NAME(a_spn_WaitReadPlmn),
    SPN_NAME(a_spn_WaitReadFplmn), SPN_NAME(a_spn_WaitSavePlmn),  SPN_NAME(a_spn_WaitInitReadPlmn),
    SPN_NAME(a_spn_WaitMMDereg),   SPN_NAME(a_spn_WaitMMDeregForRestart), SPN_NAME(a_spn_WaitEnvRadio),
    SPN_NAME(a_spn_InitSpn),       SPN_NAME(a_spn_WaitReadOpName), SPN_NAME(a_spn_WaitReadOpNameShort),
    SPN_NAME(a_spn_WaitInitHomeZone), SPN_NAME(a_spn_UpdateCacheSimFile)};

}  // namespace

// ---- shared calls ----
void spn_ReportNonFatal(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

void spn_SendToMm(t_OperationType op, const u8* bytes, u32 count) {
  auto* m = static_cast<u8*>(RtkGetMemory(sizeof(t_MsgHeader) + (count == 0 ? 1 : count)));
  if (count != 0) std::memcpy(m + sizeof(t_MsgHeader), bytes, count);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = u16(sizeof(t_MsgHeader) + count);
  Rtk05_2SendMsgToProcess(SPN_PROCESS, SPN_MM_PROCESS, op, m);
}

void spn_ToMmi(t_OperationType op, void* message) {
  rap1_01SendAppiMessage(SPN_PROCESS, 0, SPN_MMI_PROCESS, 0, op, message);
}

void spn_ToRequester(const t_upv_RcvObject& to, t_OperationType op, void* message) {
  rap1_01SendAppiMessage(SPN_PROCESS, 0, to.v_ProcessName, to.v_ProcessInst, op, message);
}

void spn_StartCnf(u8 init_id) {
  Rtk05_2SendMsgToProcess(SPN_PROCESS, ACC_PROCESS, SPV_START_INIT_CNF, upv0_2BuildSpvMessage(2, init_id, 0xFF));
}

void spn_StartErr(u8 select, u8 cause, u8 init_id) {
  Rtk05_2SendMsgToProcess(SPN_PROCESS, ACC_PROCESS, SPV_START_INIT_ERR,
                          upv0_2BuildSpvMessage(4, select, cause, init_id, 0xFF));
}

bool spn_Registered() { return v_spn_CurrRegState == 2; }

void spn1_168BuildRegistrationIndOrCnf(t_spn_AppiRegistrationCnf* m) {
  m->v_MccValue = v_spn_VisitedMcc;
  m->v_MncValue = v_spn_VisitedMnc;
  m->v_CellIdentity = v_spn_CellIdentity;
  m->v_LacIdentity = v_spn_LacIdentity;
  m->v_RegState = v_spn_CurrRegState;
  m->v_RoamingValue = u8(s_spn_Status.v_RoamingValue);
  m->v_BandIndication = v_spn_BandIndication;
  m->v_DisplayCondition = s_spn_SpnInfo.v_DispCondition;
  std::memcpy(m->a_SpName, s_spn_SpnInfo.a_SpName, sizeof m->a_SpName);
  m->v_AlphabetSpName = s_spn_SpnInfo.v_Coding;
  std::memcpy(m->a_OperatorName, s_spn_OnsfInfo.a_OnsfName, sizeof m->a_OperatorName);
  m->v_AlphabetOperatorName = s_spn_OnsfInfo.v_Alphabet;
  spn_FillZonal(m);
  m->v_ClassACapable = 0;
  m->v_ClassAAttached = 0;
}

void spn_SendRegistrationInd() {
  auto* m = upv0_3NewMessage<t_spn_AppiRegistrationInd>();
  spn1_168BuildRegistrationIndOrCnf(m);
  spn_ToMmi(APPI_NET_REGISTRATION_IND, m);
}

void spn_ServicesFill(t_spn_AppiServicesCnf* m) {
  t_ProcessName rx = SAP_PROCESS;
  m->v_ServiceBloc = 6;
  m->a_AccConditions[0] = spn1_120GetAccCondition();
  m->a_AccConditions[1] = upv1_9TestSimAccessFile(27, &rx);
  m->v_DispCondition = s_spn_SpnInfo.v_DispCondition;
  std::memcpy(m->a_SpName, s_spn_SpnInfo.a_SpName, sizeof m->a_SpName);
  m->v_AlphabetSpName = s_spn_SpnInfo.v_Coding;
  m->v_AlphabetOperatorName = s_spn_OnsfInfo.v_Alphabet;
  std::memcpy(m->a_OperatorName, s_spn_OnsfInfo.a_OnsfName, sizeof m->a_OperatorName);
}

void spn_SendServicesInd() {
  auto* m = upv0_3NewMessage<t_spn_AppiServicesCnf>();
  spn_ServicesFill(m);
  spn_ToMmi(APPI_NET_SERVICES_IND, m);
}

u32 spn_BlockLength(u16 block) {
  const t_hee_BlockName* entry = pmg_BlockEntry(block);
  return entry != nullptr ? entry->v_BlockLength : 0;
}

void spn_ReadBlock(u16 block, u8* out, u32 n) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(block);
  const u32 length = spn_BlockLength(block);
  for (u32 i = 0; i < n; ++i) out[i] = p != nullptr && i < length ? p[i] : 0;
}

// The block's first n bytes; the rest of it as it stands.
void spn_WriteBlock(u16 block, const u8* data, u32 n) {
  u8 image[256] = {};
  const u32 length = spn_BlockLength(block);
  if (length == 0 || length > sizeof image) return;
  spn_ReadBlock(block, image, length);
  for (u32 i = 0; i < n && i < length; ++i) image[i] = data[i];
  hfd2_31SaveBlockNameInRamImage(block, image);
}

void spn1_112GetDefaultPlmn(u16* mcc, u16* mnc) {
  u8 imsi[8] = {};
  spn_ReadBlock(UPV_IMSI_BLOCK, imsi, 8);
  // The IMSI's digits: digit 1 in the high nibble of the first byte, then two a byte.
  u8 d[7] = {};
  d[0] = imsi[0] >> 4;
  for (u8 i = 1; i < 7; ++i) d[i] = (i & 1) != 0 ? (imsi[(i + 1) / 2] & 0x0F) : (imsi[i / 2] >> 4);
  if (imsi[0] == 0 || imsi[0] == 0xFF || d[0] > 9 || d[1] > 9 || d[2] > 9) {
    *mcc = *mnc = SPN_NO_PLMN;
    return;
  }
  *mcc = u16(d[1] << 12 | d[0] << 8 | 0xF0 | d[2]);
  const u32 decimal = d[0] * 100u + d[1] * 10u + d[2];
  *mnc = decimal >= 310 && decimal <= 316 ? u16((d[4] << 4 | d[3]) << 8 | 0xF0 | d[5]) : u16(d[4] << 4 | d[3]);
}

void spn0_0Init() {
  s_spn_Status = t_spn_Status{};
  v_spn_AccessPreviousRegState = 0;
  v_spn_CurrRegState = 0;
  v_spn_CurrGprsState = SPN_GPRS_DETACHED;
  v_spn_SimConfiguration = 0;
  v_spn_SimPhase = 0;
  v_spn_LacIdentity = 0xFFFE;
  v_spn_CellIdentity = 0;
  v_spn_BandIndication = 0xFF;
  v_spn_EgprsAvailability = 0;
  v_spn_VisitedMcc = v_spn_VisitedMnc = SPN_NO_PLMN;
  s_spn_CurrCtxt = s_spn_Registration = s_spn_RadioMode = s_spn_Restart = t_upv_RcvObject{};
  v_spn_SequenceNumberRegistrationReq = 0;
  v_spn_LastSequenceNumberRegistrationCnf = 0;
  v_spn_RefreshWithDereg = 0;
  v_spn_RefreshDeregAccState = v_spn_RefreshDeregStartInfo = v_spn_RefreshDeregImsiChanged = 0;
  reset_last_sent();
  spn_InitNames();
  spn_InitPacket();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPN_PROCESS, &instance);
}

// ---- states -----------------------------------------------------------------------------------------------
#define SPN_SAVE {{.p_OpTypeToMemorize = a_spn_MmiOpMemorized}, nullptr, RTK_OP_SAVE}
#define SPN_ASYNC {{.p_Function = nullptr}, a_spn_AsynchronousEvents, RTK_OP_CONTINUE}

const t_OperationDescriptor a_spn_Init[] = {
    RTK_FSM_ROW(spn_InitData, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_START_INIT_DATA_REQ),
    SPN_SAVE,
    SPN_ASYNC,
};

const t_OperationDescriptor a_spn_Idle[] = {
    RTK_FSM_ROW(spn4_StartPlmnList, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_START_INIT_PLMNLIST_REQ),
    RTK_FSM_ROW(spn2_StartOnsf, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_START_INIT_ONSF_REQ),
    RTK_FSM_ROW(spn2_StartSpn, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_START_INIT_SPN_REQ),
    RTK_FSM_ROW(spn2_StartHomeZone, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_START_INIT_HOMEZONE_REQ),
    RTK_FSM_ROW(spn2_ListInfo, nullptr, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spn2_SmscbData, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_SMSCB_DATA_IND),
    RTK_FSM_ROW(spn2_NitzInd, nullptr, CAPI_REG_NETWORK_NAME_IND),
    RTK_FSM_ROW(spn2_NitzInd, nullptr, CAPI_REG_NETWORK_TIME_IND),
    RTK_FSM_ROW(spn_AccRegistrationReq, RTK_NEXT_STATE_FROM_HANDLER, SPV_NET_REGISTRATION_REQ),
    RTK_FSM_ROW(spn_MmiRegistrationReq, nullptr, APPI_NET_REGISTRATION_REQ),
    RTK_FSM_ROW(spn_AbortManual, nullptr, APPI_NET_ABORT_MANUAL_REGISTER_REQ),
    RTK_FSM_ROW(spn_RestartReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_NET_RESTART_REQ),
    RTK_FSM_ROW(spn3_ClassReq, nullptr, APPI_NET_GPRS_SWITCH_CLASS_REQ),
    RTK_FSM_ROW(spn_Primitive, nullptr, CAPI_REG_SWITCH_SERVICE_CNF),
    RTK_FSM_ROW(spn3_LastPdpDeact, nullptr, CAPI_SM_LAST_PDP_DEACT_IND),
    RTK_FSM_ROW(spn3_DetachExpiry, nullptr, SPN_DETACH_TIMER_OP),
    RTK_FSM_ROW(spn_AccDeregistrationReq, nullptr, SPV_NET_DEREGISTRATION_REQ),
    RTK_FSM_ROW(spn_DeregistrationCnf, nullptr, CAPI_REG_DEREGISTRATION_CNF),
    RTK_FSM_ROW(spn_Primitive, nullptr, CAPI_REG_REGISTRATION_STATE_IND),
    RTK_FSM_ROW(spn_Primitive, nullptr, CAPI_REG_FAST_DISPLAY_IND),
    RTK_FSM_ROW(spn_RegistrationCnf, nullptr, CAPI_REG_REGISTRATION_CNF),
    RTK_FSM_ROW(spn_Primitive, nullptr, CAPI_REG_SIM_REFRESH_CNF),
    RTK_FSM_ROW(spn_Primitive, nullptr, CAPI_REG_SET_PLMN_MODE_CNF),
    RTK_FSM_ROW(spn_RefreshErr, nullptr, CAPI_REG_SIM_REFRESH_ERR),
    RTK_FSM_ROW(spn4_GetPlmnList, RTK_NEXT_STATE_FROM_HANDLER, APPI_NET_GET_PLMN_LIST_REQ),
    RTK_FSM_ROW(spn4_SavePlmnList, RTK_NEXT_STATE_FROM_HANDLER, APPI_NET_SAVE_PLMN_LIST_REQ),
    RTK_FSM_ROW(spn5_AvailableReq, nullptr, APPI_NET_AVAILABLE_PLMN_REQ),
    RTK_FSM_ROW(spn5_AbortAvailableReq, nullptr, APPI_NET_ABORT_AVAILABLE_PLMN_REQ),
    RTK_FSM_ROW(spn5_AvailableCnf, nullptr, CAPI_REG_AVAILABLE_PLMN_CNF),
    RTK_FSM_ROW(spn5_AvailableErr, nullptr, CAPI_REG_AVAILABLE_PLMN_ERR),
    RTK_FSM_ROW(spn_SetRadioMode, RTK_NEXT_STATE_FROM_HANDLER, APPI_NET_SET_RADIO_MODE_REQ),
    SPN_ASYNC,
};

const t_OperationDescriptor a_spn_AsynchronousEvents[] = {
    RTK_FSM_ROW(spn_ServicesReq, nullptr, APPI_NET_SERVICES_REQ),
    RTK_FSM_ROW(spn_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spn_RegistrationStarted, nullptr, CAPI_REG_REGISTRATION_STARTED_IND),
    RTK_FSM_ROW(spn_SimError, nullptr, CAPI_REG_SIM_ERROR_IND),
    RTK_FSM_ROW(spn3_EgprsInd, nullptr, CAPI_RMI_EGPRS_AVAIL_IND),
    RTK_FSM_ROW(spn_Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spn_WaitMMDereg[] = {
    RTK_FSM_ROW(spn_DeregForRadioOff, RTK_NEXT_STATE_FROM_HANDLER, CAPI_REG_DEREGISTRATION_CNF),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitMMDeregForRestart[] = {
    RTK_FSM_ROW(spn_DeregForRestart, RTK_NEXT_STATE_FROM_HANDLER, CAPI_REG_DEREGISTRATION_CNF),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitEnvRadio[] = {
    RTK_FSM_ROW(spn_EnvRadioCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_ENV_RADIO_ON_CNF),
    RTK_FSM_ROW(spn_EnvRadioCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_ENV_RADIO_OFF_CNF),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_InitSpn[] = {
    RTK_FSM_ROW(spn2_SpnRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn2_SpnReadErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitReadOpName[] = {
    RTK_FSM_ROW(spn2_OnsRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn2_OnsReadErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitReadOpNameShort[] = {
    RTK_FSM_ROW(spn2_OnsShortRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn2_OnsShortReadErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitInitHomeZone[] = {
    RTK_FSM_ROW(spn2_HomeZoneRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn2_HomeZoneReadErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    RTK_FSM_ROW(spn2_CacheRecord, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spn2_CacheRecordErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_UpdateCacheSimFile[] = {
    RTK_FSM_ROW(spn2_CacheUpdated, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(spn2_CacheUpdateErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitReadPlmn[] = {
    RTK_FSM_ROW(spn4_PlmnRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn4_PlmnReadErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitReadFplmn[] = {
    RTK_FSM_ROW(spn4_FplmnRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn4_FplmnReadErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitSavePlmn[] = {
    RTK_FSM_ROW(spn4_SaveCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spn4_SaveErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};
const t_OperationDescriptor a_spn_WaitInitReadPlmn[] = {
    RTK_FSM_ROW(spn4_InitPlmnRead, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spn4_InitPlmnErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPN_SAVE,
    SPN_ASYNC,
};

const t_ProcessNames s_NAMES_SPN = {"SPN", a_spn_StateNames, a_spn_OperationNames, {}};
