// Supplementary services SS (process 27): call-independent SS transactions (REGISTER,
// FACILITY, RELEASE COMPLETE) on MM connections of protocol discriminator 11. Instance 0
// carries the transaction the phone starts, instance 1 the one the network starts.
#include <cstring>

#include "cmr_internal.h"
#include "init/defense.h"

namespace {

constexpr u8 PD_SS = 11;
constexpr t_OperationType T_SS = 0x1B06;

struct T_ss_Local {
  u8 v_Operation;
  u8 a_Register[252];
  u8 v_RegisterLength;
};
T_ss_Local a_ss_Local[2];

u8 inst() { return s_cm_cur.v_Instance & 1; }
T_ss_Local& me() { return a_ss_Local[inst()]; }
u8 ti() { return inst() == 0 ? v_cm_ss_send_ti : v_cm_ss_rec_ti; }
void take(t_FsmObject* obj) {
  cmr07_08UpdateProcessInfo(obj, 0, PD_SS);
  s_cm_cur.v_Ti = ti();
}
void start_timer() {
  const u8 op = me().v_Operation;
  cmr07_06StartTimer(SS_PROCESS, inst(), T_SS, cm_Seconds(op == 59 || op == 60 || op == 61 ? 60 : 30));
}
void stop_timer() { cmr07_07StopTimer(SS_PROCESS, inst(), T_SS); }

// An SS message {TI/PD, type, facility element when given, cause element when given}.
void send_msg(u8 type, const u8* facility, u16 facility_length, u8 cause, bool version) {
  u8 m[260];
  u16 n = 0;
  m[n++] = u8(ti() << 4 | PD_SS);
  m[n++] = type;
  if (type == 0x2A && cause != 0) {
    m[n++] = 0x08;
    m[n++] = 2;
    cmr_WriteCause(m + n, cause);
    n = u16(n + 2);
  }
  if (facility_length != 0 && facility_length < 240) {
    if (type != 0x3A) m[n++] = 0x1C;
    m[n++] = u8(facility_length);
    std::memcpy(m + n, facility, facility_length);
    n = u16(n + facility_length);
  }
  if (version) {
    m[n++] = 0x7F;
    m[n++] = 1;
    m[n++] = me().v_Operation == 115 ? 1 : 0;
  }
  cmr_MmData(SS_PROCESS, inst(), m, n);
}

const t_OperationDescriptor* free_instance() {
  stop_timer();
  cmr_MmRel(SS_PROCESS, inst(), ti(), PD_SS);
  if (inst() == 0) {
    v_cm_ss_send_ti = CM_FREE;
  } else {
    v_cm_ss_rec_ti = CM_FREE;
  }
  me() = T_ss_Local{};
  return s_ss_Idle;
}

// The outcome of the phone's operation to SPS: {kind or event, code, SS code, basic
// service, status, DCS, string}.
void report_cnf(u8 kind, u8 code, const t_cmr_Component* c) {
  t_guf_EncodeParam p[7] = {{kind, nullptr, 0}, {code, nullptr, 0}};
  u8 dcs = 0;
  if (c != nullptr && c->v_HasUssd != 0) {
    dcs = c->v_Dcs;
    p[5] = {0, &dcs, 1};
    p[6] = {0, c->a_Ussd, c->v_UssdLength};
  }
  t_guf_EncodeParam all[23] = {};
  std::memcpy(all, p, sizeof p);
  cmr09_01BldCapiMsg(SS_PROCESS, inst(), CAPI_SS_FACILITY_CNF, all, 23);
}
// A network invoke to SPS: {0xA1, operation, SS code, status, DCS, string, ...}.
void report_ind(const t_cmr_Component& c) {
  t_guf_EncodeParam all[9] = {{0xA1, nullptr, 0}, {c.v_Code, nullptr, 0}};
  const u8 dcs = c.v_Dcs;
  if (c.v_HasUssd != 0) {
    all[4] = {0, &dcs, 1};
    all[5] = {0, c.a_Ussd, c.v_UssdLength};
  }
  cmr09_01BldCapiMsg(SS_PROCESS, inst(), CAPI_SS_FACILITY_IND, all, 9);
}

// The Facility element's component of a received SS message.
u8 scan(u8 carrier, t_cmr_Component* c) {
  u16 n = 0;
  const u8* m = cm_L3(&n);
  const u8 type = n >= 2 ? m[1] & 0x3F : 0;
  u16 at = 2;
  *c = t_cmr_Component{};
  c->v_InvokeId = 255;
  if (type == 0x3A) {  // FACILITY: the element is mandatory, without identifier
    if (at < n && at + 1u + m[at] <= n) return guf1_6Asn1ScanFacilityComponent(m + at + 1, m[at], carrier, c);
    return 170;
  }
  while (at + 1 < n) {
    if (m[at] == 0x1C && at + 2u + m[at + 1] <= n) return guf1_6Asn1ScanFacilityComponent(m + at + 2, m[at + 1], carrier, c);
    at = u16(at + 2 + m[at + 1]);
  }
  return 170;
}

// The RELEASE COMPLETE that answers an unusable component.
void release_with(u8 classification, u8 invoke_id) {
  u8 comp[32];
  const u16 n = cmr08_19FillFacEnd(classification, invoke_id, 0, comp, sizeof comp);
  send_msg(0x2A, comp, n, classification == 153 ? 0 : classification == 157 ? 69 : 29, false);
}

const t_OperationDescriptor* ss_FacilityReq(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!guf3_10CapiDecodeMsgTrailingAbsent(CAPI_SS_FACILITY_REQ, s_cm_cur.p_Msg, &t)) return free_instance();
  const u8* op = guf3_3CapiGetParameter(1, &t);
  me().v_Operation = op != nullptr ? op[0] : 0;
  const u8* dcs = guf3_3CapiGetParameter(7, &t);
  const u8* str = guf3_3CapiGetParameter(8, &t);
  u8 comp[248];
  const u16 n = cmr08_17FillFacGsm(me().v_Operation, dcs != nullptr && dcs[0] != 0 ? dcs[1] : 0x0F,
                                   str != nullptr ? str + 1 : nullptr, str != nullptr ? str[0] : 0, comp, sizeof comp);
  u16 at = 0;
  me().a_Register[at++] = u8(ti() << 4 | PD_SS);
  me().a_Register[at++] = 0x3B;
  me().a_Register[at++] = 0x1C;
  me().a_Register[at++] = u8(n);
  std::memcpy(me().a_Register + at, comp, n);
  at = u16(at + n);
  if (me().v_Operation != 19) {
    me().a_Register[at++] = 0x7F;
    me().a_Register[at++] = 1;
    me().a_Register[at++] = me().v_Operation == 115 ? 1 : 0;
  }
  me().v_RegisterLength = u8(at);
  cmr_MmEst(SS_PROCESS, inst(), ti(), PD_SS, 0, false);
  start_timer();
  return s_ss_Conn;
}

const t_OperationDescriptor* ss_EstCnf(t_FsmObject* obj) {
  take(obj);
  cmr_MmData(SS_PROCESS, inst(), me().a_Register, me().v_RegisterLength);
  return s_ss_Data;
}

const t_OperationDescriptor* ss_NetworkRegister(t_FsmObject* obj) {
  take(obj);
  me() = T_ss_Local{};
  t_cmr_Component c{};
  const u8 cls = scan(1, &c);
  if (cls == 16) {
    me().v_Operation = c.v_Code;
    report_ind(c);
    start_timer();
    return s_ss_Data;
  }
  if (cls == 162) {
    report_ind(c);
    send_msg(0x2A, nullptr, 0, 16, false);
    return free_instance();
  }
  release_with(cls == 170 ? 159 : cls, c.v_InvokeId);
  return free_instance();
}

const t_OperationDescriptor* ss_DataInd(t_FsmObject* obj) {
  take(obj);
  u16 n = 0;
  const u8* m = cm_L3(&n);
  if (n < 2) return nullptr;
  const u8 type = m[1] & 0x3F;
  t_cmr_Component c{};
  if (type == 0x3A) {
    const u8 cls = scan(0, &c);
    if (c.v_Type == 0xA1 && (cls == 16 || cls == 165)) {
      me().v_Operation = c.v_Code;
      report_ind(c);
      start_timer();
      return nullptr;
    }
    if (cls == 152 || cls == 158) {
      report_cnf(c.v_Type, c.v_Code, &c);
      if (c.v_Code == 115 && cls == 152) {
        send_msg(0x2A, nullptr, 0, 0, false);
        return free_instance();
      }
      start_timer();
      return nullptr;
    }
    release_with(cls == 170 ? 159 : cls, c.v_InvokeId);
    if (inst() == 0) report_cnf(0x41, cls, nullptr);
    return free_instance();
  }
  if (type == 0x2A) {
    const u8 cls = scan(0, &c);
    if (inst() == 0) {
      report_cnf(cls == 152 || cls == 158 ? c.v_Type : 0x41, cls == 152 || cls == 158 ? c.v_Code : cls, &c);
    } else {
      cmr09_01BldCapiMsg(SS_PROCESS, inst(), CAPI_SS_END_IND, nullptr, 0);
    }
    return free_instance();
  }
  return nullptr;
}

const t_OperationDescriptor* ss_FacilityRsp(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!guf3_10CapiDecodeMsgTrailingAbsent(CAPI_SS_FACILITY_RSP, s_cm_cur.p_Msg, &t)) return nullptr;
  const u8* kind = guf3_3CapiGetParameter(0, &t);
  const u8* op = guf3_3CapiGetParameter(1, &t);
  const u8* dcs = guf3_3CapiGetParameter(2, &t);
  const u8* str = guf3_3CapiGetParameter(3, &t);
  u8 comp[248];
  if (kind != nullptr && kind[0] == 0xA2) {
    const u16 n = cmr08_18FillFacRsp(1, op != nullptr ? op[0] : me().v_Operation, dcs != nullptr && dcs[0] ? dcs[1] : 0x0F,
                                     str != nullptr ? str + 1 : nullptr, str != nullptr ? str[0] : 0, comp, sizeof comp);
    send_msg(0x3A, comp, n, 0, false);
    start_timer();
    return nullptr;
  }
  send_msg(0x2A, nullptr, 0, 127, false);
  if (inst() == 0) report_cnf(0x41, 151, nullptr);
  return free_instance();
}

const t_OperationDescriptor* ss_ClearReq(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(SS_PROCESS, inst(), &state);
  if (state == s_ss_Data) send_msg(0x2A, nullptr, 0, 127, false);
  return free_instance();
}

const t_OperationDescriptor* ss_Timeout(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(SS_PROCESS, inst(), &state);
  if (state == s_ss_Data) send_msg(0x2A, nullptr, 0, 127, false);
  if (inst() == 0) report_cnf(0x41, 174, nullptr);
  return free_instance();
}

const t_OperationDescriptor* ss_MmLost(t_FsmObject* obj) {
  take(obj);
  stop_timer();
  if (inst() == 0) report_cnf(0x41, 107, nullptr);
  if (inst() == 0) {
    v_cm_ss_send_ti = CM_FREE;
  } else {
    v_cm_ss_rec_ti = CM_FREE;
  }
  me() = T_ss_Local{};
  return s_ss_Idle;
}

const t_OperationDescriptor* ss_Other(t_FsmObject* obj) {
  take(obj);
  cmr_Report(0x0A030901);
  return nullptr;
}

}  // namespace

#define ROW(h, op) RTK_FSM_ROW(h, RTK_NEXT_STATE_FROM_HANDLER, op)
const t_OperationDescriptor s_ss_Idle[] = {
    ROW(ss_FacilityReq, CAPI_SS_FACILITY_REQ), ROW(ss_NetworkRegister, MMCM_EST_IND), ROW(ss_Other, RTK_OP_DEFAULT)};
const t_OperationDescriptor s_ss_Conn[] = {
    ROW(ss_EstCnf, MMCM_EST_CNF),    ROW(ss_MmLost, MMCM_REL_IND), ROW(ss_MmLost, MMCM_ERR_IND),
    ROW(ss_ClearReq, CAPI_SS_CLEAR_REQ), ROW(ss_Timeout, T_SS), ROW(ss_Other, RTK_OP_DEFAULT)};
const t_OperationDescriptor s_ss_Data[] = {
    ROW(ss_DataInd, MMCM_DATA_IND), ROW(ss_FacilityRsp, CAPI_SS_FACILITY_RSP), ROW(ss_ClearReq, CAPI_SS_CLEAR_REQ),
    ROW(ss_MmLost, MMCM_REL_IND),   ROW(ss_MmLost, MMCM_ERR_IND),            ROW(ss_Timeout, T_SS),
    ROW(ss_Other, RTK_OP_DEFAULT)};
namespace {
constexpr t_StateName a_ss_StateNames[] = {{s_ss_Idle, "s_ss_Idle"}, {s_ss_Conn, "s_ss_Conn"}, {s_ss_Data, "s_ss_Data"}};
}
const t_ProcessNames s_NAMES_SS = {"SS", a_ss_StateNames, {}, {}};

void ss03_1InitTask() {
  for (u8 i = 0; i < 2; ++i) {
    t_ProcessInstance instance = 0;
    if (Rtk05_3CreateProcessInstance(SS_PROCESS, &instance) != 10) din3_0GeneralDefense(DIN_FATAL, 0x0A060001, 0, 0);
    a_ss_Local[i] = T_ss_Local{};
  }
}
