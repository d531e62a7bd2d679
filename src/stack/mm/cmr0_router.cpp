// The call-manager router CMR (process 25): its data, the entity and instance choice for
// every primitive and message of CC, SS and SMS, transaction identifiers, refusals, and
// the sending helpers that the entities use on their own behalf.
#include <cstring>

#include "cmr_internal.h"
#include "init/defense.h"

u8 a_cm_process_trans_id[CC_NB_INSTANCES];
T_cm_inst_list s_cm_inst_list;
u8 v_cm_ss_send_ti = CM_FREE, v_cm_ss_rec_ti = CM_FREE;
u8 v_cm_sms_send_ti = CM_FREE, v_cm_sms_send_old_ti = CM_FREE, v_cm_sms_rec_ti = CM_FREE, v_cm_sms_rec_ref_id;
u8 v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, v_cm_cip_mask_1_clr;
u8 s_cmr_Sync_Ind_Param[3] = {0xFF, 0xFF, 0xFF};
u8 v_cmr_CsConnectionEnded;
T_cm_Current s_cm_cur;

namespace {

constexpr u8 PD_CC = 3, PD_SMS = 9, PD_SS = 11;
constexpr u32 kReportUnexpected = 0x080A0C00;
constexpr u32 kReportNoTransaction = 0x08061001;

const u8* in() { return reinterpret_cast<const u8*>(s_cm_cur.p_Msg); }
u8 in_byte(u16 at) { return s_cm_cur.p_Msg != nullptr && at < s_cm_cur.p_Msg->v_Length ? in()[at] : 0xFF; }

u8 free_cc_instance() {
  for (u8 i = 0; i < CC_NB_INSTANCES; ++i) {
    if (a_cm_process_trans_id[i] == CM_FREE) return i;
  }
  return CM_FREE;
}
u8 cc_instance_of(u8 ti) {
  for (u8 i = 0; i < CC_NB_INSTANCES; ++i) {
    if (a_cm_process_trans_id[i] == ti) return i;
  }
  return CM_FREE;
}
bool any_data_call() {
  for (u8 i = 0; i < CC_NB_INSTANCES; ++i) {
    if (a_cm_process_trans_id[i] != CM_FREE && s_cm_inst_list.a_Data[i] != 0) return true;
  }
  return false;
}

// A RELEASE COMPLETE with `cause` for a message of no transaction: its identifier from the
// received message with the flag inverted.
void release_complete_for(u8 ti, u8 pd, u8 cause) {
  u8* m = cm_New(5);
  m[8] = u8(ti << 4 | pd);
  m[9] = 0x2A;
  m[10] = 0x08;
  m[11] = 2;
  cmr_WriteCause(m + 12, cause);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = 8 + 6;
  cm_Send(CMR_PROCESS, 0, CMM_PROCESS, 0, MMCM_DATA_REQ, m);
}

// ---- call control ----
bool bearer_is_data(const u8* bc_list) {
  // The list parameter: {length, repeat indicator, then per bearer a length and octets}.
  if (bc_list == nullptr || bc_list[0] < 3) return false;
  const u8 repeat = bc_list[1];
  const u8 first_len = bc_list[2];
  if (first_len == 0) return false;
  const u8 itc1 = bc_list[3] & 0x07;
  const bool speech1 = itc1 == 0 || itc1 == 6;
  if (repeat == 0 || 3u + first_len >= 1u + bc_list[0]) return !speech1;
  const u8 itc2 = bc_list[3 + first_len + 1] & 0x07;
  return !speech1 && !(itc2 == 0 || itc2 == 6);
}

const t_OperationDescriptor* setup_req(t_FsmObject*) {
  const bool emergency = s_cm_cur.v_Op == CAPI_CALL_SETUP_EMERGENCY_REQ;
  bool data = false;
  if (!emergency) {
    t_guf_DecodeTable t{};
    if (!guf3_10CapiDecodeMsgTrailingAbsent(s_cm_cur.v_Op, s_cm_cur.p_Msg, &t)) {
      cmr_Report(0x08010602);
      return nullptr;
    }
    data = bearer_is_data(guf3_3CapiGetParameter(0, &t));
    const bool exclusive = (v_cm_cip_mask_1_clr & 0x80) != 0;
    bool refuse = s_cm_inst_list.v_NbCalls >= CC_NB_INSTANCES;
    if (exclusive && data && s_cm_inst_list.v_NbCalls != 0) refuse = true;
    if (exclusive && !data && any_data_call()) refuse = true;
    if (refuse) {
      cmr_CapiCall3(CM_FREE, CAPI_CALL_SETUP_CNF, 0xFF, 0x41, 2);
      return nullptr;
    }
  }
  const u8 inst = free_cc_instance();
  if (inst == CM_FREE) {
    cmr_CapiCall3(CM_FREE, CAPI_CALL_SETUP_CNF, 0xFF, 0x41, 2);
    return nullptr;
  }
  u8 ti = 0;
  while (cc_instance_of(ti) != CM_FREE) ++ti;
  a_cm_process_trans_id[inst] = ti;
  s_cm_inst_list.a_Data[inst] = data ? 1 : 0;
  ++s_cm_inst_list.v_NbCalls;
  cmr_Forward(CC_PROCESS, inst);
  return nullptr;
}

const t_OperationDescriptor* listen_req(t_FsmObject*) {
  v_cm_info_mask_1_clr = in_byte(8);
  v_cm_info_mask_2_clr = in_byte(9);
  v_cm_cip_mask_1_clr = in_byte(10) == 0xFF && s_cm_cur.p_Msg->v_Length <= 10 ? 0 : in_byte(10);
  return nullptr;
}

// A CC message arriving with an MM establishment indication.
void cc_est_ind(const u8* l3, u16 length) {
  const u8 ti = u8((l3[0] >> 4) ^ 8);
  if ((ti & 7) == 7 || length < 2) {
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_CC);
    return;
  }
  const u8 type = l3[1] & 0x3F;
  if (type != 0x05 && type != 0x3D) {
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_CC);
    return;
  }
  if (cc_instance_of(ti) != CM_FREE || ti < 8) {
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_CC);
    return;
  }
  const u8 inst = free_cc_instance();
  if (inst == CM_FREE || s_cm_inst_list.v_NbCalls >= CC_NB_INSTANCES) {
    release_complete_for(ti, PD_CC, 44);
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_CC);
    return;
  }
  a_cm_process_trans_id[inst] = ti;
  s_cm_inst_list.a_Data[inst] = 0;
  ++s_cm_inst_list.v_NbCalls;
  cmr_Forward(CC_PROCESS, inst);
}

// A CC message on an established connection: the header check, then its instance.
void cc_data_ind(const u8* l3, u16 length) {
  const u8 ti = u8((l3[0] >> 4) ^ 8);
  const u8 inst = cc_instance_of(ti);
  const u8 type = length >= 2 ? l3[1] & 0x3F : 0xFF;
  if (inst != CM_FREE) {
    if (type == 0x05) return;  // a SETUP for a transaction that runs
    cmr_Forward(CC_PROCESS, inst);
    return;
  }
  if ((ti & 7) == 7 || type == 0x2A || (type == 0x05 && ti < 8)) {
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_CC);
    return;
  }
  if (type == 0x05) {
    cc_est_ind(l3, length);
    return;
  }
  release_complete_for(ti, PD_CC, 81);
  cmr_MmRel(CMR_PROCESS, 0, ti, PD_CC);
}

// ---- supplementary services ----
void ss_est_ind(const u8* l3, u16 length) {
  const u8 ti = u8((l3[0] >> 4) ^ 8);
  if ((ti & 7) == 7 || length < 2) {
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_SS);
    return;
  }
  const u8 type = l3[1] & 0x3F;
  if (type == 0x3B) {
    if (ti < 8) {
      cmr_MmRel(CMR_PROCESS, 0, ti, PD_SS);
      return;
    }
    // A network USSD while a dialogue of either side runs: USSD busy.
    t_cmr_Component c{};
    if (length > 4 && l3[2] == 0x1C && 4u + l3[3] <= length) {
      guf1_6Asn1ScanFacilityComponent(l3 + 4, l3[3], 1, &c);
    }
    const bool ussd = c.v_Type == 0xA1 && (c.v_Code == 60 || c.v_Code == 61);
    if (ussd && (v_cm_ss_send_ti != CM_FREE || v_cm_ss_rec_ti != CM_FREE)) {
      u8 comp[16];
      const u16 n = cmr08_19FillFacEnd(153, c.v_InvokeId, 0, comp, sizeof comp);
      u8* m = cm_New(u16(4 + n));
      m[8] = u8(ti << 4 | PD_SS);
      m[9] = 0x2A;
      m[10] = 0x1C;
      m[11] = u8(n);
      std::memcpy(m + 12, comp, n);
      cm_Send(CMR_PROCESS, 0, CMM_PROCESS, 0, MMCM_DATA_REQ, m);
      cmr_MmRel(CMR_PROCESS, 0, ti, PD_SS);
      return;
    }
    if (v_cm_ss_rec_ti != CM_FREE) {
      cmr_MmRel(CMR_PROCESS, 0, ti, PD_SS);
      return;
    }
    v_cm_ss_rec_ti = ti;
    cmr_Forward(SS_PROCESS, 1);
    return;
  }
  if (type == 0x3A) {
    release_complete_for(ti, PD_SS, 81);
  } else if (type != 0x2A) {
    release_complete_for(ti, PD_SS, 97);
  }
  cmr_MmRel(CMR_PROCESS, 0, ti, PD_SS);
}

bool ss_route(u8 ti) {
  if (ti == v_cm_ss_send_ti && ti != CM_FREE) {
    cmr_Forward(SS_PROCESS, 0);
    return true;
  }
  if (ti == v_cm_ss_rec_ti && ti != CM_FREE) {
    cmr_Forward(SS_PROCESS, 1);
    return true;
  }
  return false;
}

// ---- SMS ----
void sms_est_ind(const u8* l3, u16 length) {
  const u8 ti = u8((l3[0] >> 4) ^ 8);
  if ((ti & 7) == 7 || length < 2 || (l3[1] & 0x3F) == 0x10) {
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_SMS);
    return;
  }
  if (ti < 8) {
    // A CP-DATA of our own transfer on a new connection: nothing can take it.
    cmr_MmRel(CMR_PROCESS, 0, ti, PD_SMS);
    return;
  }
  if (v_cm_sms_rec_ti == CM_FREE) {
    v_cm_sms_rec_ti = ti;
    cmr_Forward(SMS_PROCESS, 1);
    return;
  }
  if ((l3[1] & 0x3F) == 0x01 && sm03_14Test() && ti != v_cm_sms_rec_ti) {
    // The old transfer only waits for its final CP-ACK: the new one takes the instance.
    cmr_MmRel(CMR_PROCESS, 0, v_cm_sms_rec_ti, PD_SMS);
    v_cm_sms_rec_ti = ti;
    cmr_Forward(SMS_PROCESS, 1);
    return;
  }
  cmr_MmRel(CMR_PROCESS, 0, ti, PD_SMS);
}

bool sms_route(u8 ti) {
  if (ti == v_cm_sms_send_ti && ti != CM_FREE) {
    cmr_Forward(SMS_PROCESS, 0);
    return true;
  }
  if (ti == v_cm_sms_rec_ti && ti != CM_FREE) {
    cmr_Forward(SMS_PROCESS, 1);
    return true;
  }
  return false;
}

// ---- MM primitives ----
const t_OperationDescriptor* est_ind(t_FsmObject*) {
  u16 length = 0;
  const u8* l3 = cm_L3(&length);
  if (length < 1) {
    cmr_Report(0x08010603);
    return nullptr;
  }
  switch (l3[0] & 0x0F) {
    case PD_CC: cc_est_ind(l3, length); break;
    case PD_SS: ss_est_ind(l3, length); break;
    case PD_SMS: sms_est_ind(l3, length); break;
    default: cmr_MmRel(CMR_PROCESS, 0, u8((l3[0] >> 4) ^ 8), u8(l3[0] & 0x0F)); break;
  }
  return nullptr;
}

const t_OperationDescriptor* route_cm(t_FsmObject*) {
  const t_OperationType op = s_cm_cur.v_Op;
  u8 ti = 0, pd = 0;
  const u8* l3 = nullptr;
  u16 length = 0;
  if (op == MMCM_DATA_IND) {
    l3 = cm_L3(&length);
    if (length < 1) {
      cmr_Report(0x08010604);
      return nullptr;
    }
    ti = u8((l3[0] >> 4) ^ 8);
    pd = l3[0] & 0x0F;
  } else {
    ti = in_byte(8) >> 4;
    pd = in_byte(8) & 0x0F;
  }
  if (op == MMCM_RADIO_PRIORITY_IND || op == MMCM_REG_STATE_IND || op == MMCM_REG_STATE_CNF) {
    // The packet bearer of SMS is not offered by this phone's SMS entity.
    cmr_Report(kReportUnexpected | (op & 0xFF));
    return nullptr;
  }
  if (pd == PD_CC) {
    if (op == MMCM_SYNC_IND) {
      s_cmr_Sync_Ind_Param[0] = in_byte(9);
      s_cmr_Sync_Ind_Param[1] = in_byte(10);
      s_cmr_Sync_Ind_Param[2] = in_byte(11);
    }
    if (op == MMCM_DATA_IND) {
      cc_data_ind(l3, length);
      return nullptr;
    }
    const u8 inst = cc_instance_of(ti);
    if (inst != CM_FREE) {
      cmr_Forward(CC_PROCESS, inst);
    } else if (op == MMCM_EST_CNF) {
      cmr_MmRel(CMR_PROCESS, 0, ti, pd);
    } else {
      cmr_Report(kReportNoTransaction);
    }
    return nullptr;
  }
  const bool routed = pd == PD_SS ? ss_route(ti) : pd == PD_SMS ? sms_route(ti) : false;
  if (!routed) {
    // A network message of no transaction: dropped with a report, never a restart.
    cmr_Report(kReportNoTransaction | (u32(pd == PD_SMS) << 8));
    if (op == MMCM_EST_CNF) cmr_MmRel(CMR_PROCESS, 0, ti, pd);
  }
  return nullptr;
}

const t_OperationDescriptor* cs_rel_ind(t_FsmObject*) {
  v_cmr_CsConnectionEnded = 1;
  s_cmr_Sync_Ind_Param[0] = s_cmr_Sync_Ind_Param[1] = s_cmr_Sync_Ind_Param[2] = 0xFF;
  return nullptr;
}

// ---- CAPI requests of a call ----
const t_OperationDescriptor* call_req(t_FsmObject*) {
  const u8 ti = in_byte(8);
  const u8 inst = cc_instance_of(ti);
  if (inst != CM_FREE) {
    cmr_Forward(CC_PROCESS, inst);
    return nullptr;
  }
  switch (s_cm_cur.v_Op) {
    case CAPI_CALL_DISCONNECT_REQ: cmr_CapiCall4(CM_FREE, CAPI_CALL_DISCONNECT_CNF, ti, 0x41, 3, nullptr, 0); break;
    case CAPI_CALL_HOLD_REQ: cmr_CapiCall3(CM_FREE, CAPI_CALL_HOLD_CNF, ti, 0x41, 3); break;
    case CAPI_CALL_RETRIEVE_REQ: cmr_CapiCall3(CM_FREE, CAPI_CALL_RETRIEVE_CNF, ti, 0x41, 3); break;
    case CAPI_CALL_INFO_REQ: cmr_CapiCall4(CM_FREE, CAPI_CALL_INFO_IND, ti, 0x41, 3, nullptr, 0); break;
    default: cmr_Report(kReportNoTransaction); break;
  }
  return nullptr;
}

const t_OperationDescriptor* call_req_known(t_FsmObject*) {
  const u8 inst = cc_instance_of(in_byte(8));
  if (inst != CM_FREE) {
    cmr_Forward(CC_PROCESS, inst);
  } else {
    cmr_Report(kReportNoTransaction);
  }
  return nullptr;
}

const t_OperationDescriptor* ss_facility_req(t_FsmObject*) {
  if (v_cm_ss_send_ti != CM_FREE) {
    const t_guf_EncodeParam p[2] = {{153, nullptr, 0}, {0, nullptr, 0}};
    cmr09_01BldCapiMsg(CMR_PROCESS, 0, CAPI_SS_FACILITY_CNF, p, 2);
    return nullptr;
  }
  v_cm_ss_send_ti = 1;
  cmr_Forward(SS_PROCESS, 0);
  return nullptr;
}

const t_OperationDescriptor* ss_req(t_FsmObject*) {
  if (v_cm_ss_send_ti != CM_FREE) {
    cmr_Forward(SS_PROCESS, 0);
  } else if (v_cm_ss_rec_ti != CM_FREE) {
    cmr_Forward(SS_PROCESS, 1);
  } else {
    cmr_Report(kReportNoTransaction);
  }
  return nullptr;
}

const t_OperationDescriptor* sms_transmit_req(t_FsmObject*) {
  const bool smma = s_cm_cur.v_Op == CAPI_SMS_MEMORY_AVAIL_REQ;
  if (v_cm_sms_send_ti != CM_FREE) {
    const t_guf_EncodeParam p[4] = {{in_byte(8), nullptr, 0}, {0x41, nullptr, 0}, {4, nullptr, 0}, {0, nullptr, 0}};
    cmr09_01BldCapiMsg(CMR_PROCESS, 0, smma ? CAPI_SMS_MEMORY_AVAIL_CNF : CAPI_SMS_TRANSMIT_CNF, p, smma ? 3 : 4);
    return nullptr;
  }
  v_cm_sms_send_ti = smma || v_cm_sms_send_old_ti == CM_FREE ? 0 : u8(v_cm_sms_send_old_ti ^ 1);
  cmr_Forward(SMS_PROCESS, 0);
  return nullptr;
}

const t_OperationDescriptor* sms_receive_rsp(t_FsmObject*) {
  if (v_cm_sms_rec_ti != CM_FREE) {
    cmr_Forward(SMS_PROCESS, 1);
  } else {
    cmr_Report(0x08061101);
  }
  return nullptr;
}

const t_OperationDescriptor* unexpected(t_FsmObject*) {
  cmr_Report(kReportUnexpected | (s_cm_cur.v_Op & 0xFF));
  return nullptr;
}

// Every row first registers the message (cmr07_08UpdateProcessInfo).
#define CMR_HANDLER(name, fn) \
  const t_OperationDescriptor* name(t_FsmObject* obj) { \
    cmr07_08UpdateProcessInfo(obj, CM_FREE, 0); \
    return fn(obj); \
  }
CMR_HANDLER(h_setup, setup_req)
CMR_HANDLER(h_listen, listen_req)
CMR_HANDLER(h_est_ind, est_ind)
CMR_HANDLER(h_route, route_cm)
CMR_HANDLER(h_cs_rel, cs_rel_ind)
CMR_HANDLER(h_call_known, call_req_known)
CMR_HANDLER(h_call, call_req)
CMR_HANDLER(h_ss_fac, ss_facility_req)
CMR_HANDLER(h_ss, ss_req)
CMR_HANDLER(h_sms_tx, sms_transmit_req)
CMR_HANDLER(h_sms_rsp, sms_receive_rsp)
CMR_HANDLER(h_unexpected, unexpected)

constexpr t_StateName a_cmr_StateNames[] = {{s_cmr_Idle, "s_cmr_Idle"}};

}  // namespace

#define ROW(h, op) RTK_FSM_ROW(h, nullptr, op)
const t_OperationDescriptor s_cmr_Idle[] = {
    ROW(h_setup, CAPI_CALL_SETUP_REQ),       ROW(h_setup, CAPI_CALL_SETUP_EMERGENCY_REQ),
    ROW(h_listen, CAPI_CALL_LISTEN_REQ),     ROW(h_est_ind, MMCM_EST_IND),
    ROW(h_route, MMCM_DATA_IND),             ROW(h_route, MMCM_EST_CNF),
    ROW(h_route, MMCM_REL_IND),              ROW(h_route, MMCM_ERR_IND),
    ROW(h_route, MMCM_REEST_CNF),            ROW(h_route, MMCM_SYNC_IND),
    ROW(h_route, MMCM_RADIO_PRIORITY_IND),   ROW(h_route, MMCM_REG_STATE_CNF),
    ROW(h_route, MMCM_REG_STATE_IND),        ROW(h_cs_rel, MMCM_CS_CONNECTION_REL_IND),
    ROW(h_call_known, CAPI_CALL_CONNECT_RSP), ROW(h_call_known, CAPI_CALL_SETUP_RSP),
    ROW(h_call_known, CAPI_CALL_ALERT_REQ),  ROW(h_call, CAPI_CALL_DISCONNECT_REQ),
    ROW(h_call, CAPI_CALL_DTMF_START_REQ),   ROW(h_call, CAPI_CALL_DTMF_STOP_REQ),
    ROW(h_call, CAPI_CALL_DTMF_SEND_REQ),    ROW(h_call, CAPI_CALL_HOLD_REQ),
    ROW(h_call, CAPI_CALL_RETRIEVE_REQ),     ROW(h_call, CAPI_CALL_INFO_REQ),
    ROW(h_sms_rsp, CAPI_SMS_RECEIVE_RSP),    ROW(h_ss, CAPI_SS_CLEAR_REQ),
    ROW(h_ss, CAPI_SS_FACILITY_RSP),         ROW(h_sms_tx, CAPI_SMS_TRANSMIT_REQ),
    ROW(h_sms_tx, CAPI_SMS_MEMORY_AVAIL_REQ), ROW(h_ss_fac, CAPI_SS_FACILITY_REQ),
    ROW(h_unexpected, RTK_OP_DEFAULT),
};
#undef ROW
const t_ProcessNames s_NAMES_CMR = {"CMR", a_cmr_StateNames, {}, {}};

// ---- shared routines ---------------------------------------------------------------------------
void cmr07_08UpdateProcessInfo(t_FsmObject* obj, u8 ti, u8 pd) {
  s_cm_cur.p_Msg = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
  s_cm_cur.v_Op = RtkObjectOperation(obj);
  t_ProcessIdentityFields id{};
  Rtk05_12GetCurrentProcessIdentity(&id);
  s_cm_cur.v_Instance = id.v_FsmInstance;
  s_cm_cur.v_Ti = ti;
  s_cm_cur.v_Pd = pd;
}
const u8* cm_Bytes() { return in(); }
u16 cm_Length() { return s_cm_cur.p_Msg != nullptr ? s_cm_cur.p_Msg->v_Length : 0; }
const u8* cm_L3(u16* length) {
  const u16 n = cm_Length();
  *length = n > sizeof(t_MsgHeader) ? u16(n - sizeof(t_MsgHeader)) : 0;
  return in() + sizeof(t_MsgHeader);
}

void cmr_Report(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

u8* cm_New(u16 body) {
  const u32 size = u32(sizeof(t_MsgHeader)) + body;
  u8* m = static_cast<u8*>(RtkGetMemory(size));
  std::memset(m, 0, size);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = u16(size);
  return m;
}
void cm_Send(t_ProcessName from, u8 from_instance, t_ProcessName to, u8 to_instance, t_OperationType op, u8* m) {
  Rtk05_2SendMsgToProcess(t_ProcessIdentity(from | from_instance << 8), t_ProcessIdentity(to | to_instance << 8), op, m);
}
void cmr_Forward(t_ProcessName to, u8 instance) {
  auto* m = const_cast<t_MsgHeader*>(s_cm_cur.p_Msg);
  RtkLinkMemory(m);
  Rtk05_2SendMsgToProcess(m->s_Transmitter, t_ProcessIdentity(to | instance << 8), m->v_OperationType, m);
}

void cmr_MmEst(t_ProcessName from, u8 instance, u8 ti, u8 pd, u8 call_type, bool emergency) {
  u8* m = cm_New(emergency ? 1 : 2);
  m[8] = u8(ti << 4 | pd);
  if (!emergency) m[9] = call_type;
  cm_Send(from, instance, CMM_PROCESS, 0, emergency ? MMCM_EST_EM_REQ : MMCM_EST_REQ, m);
}
void cmr_MmSimple(t_ProcessName from, u8 instance, t_OperationType op, u8 ti, u8 pd) {
  u8* m = cm_New(1);
  m[8] = u8(ti << 4 | pd);
  cm_Send(from, instance, CMM_PROCESS, 0, op, m);
}
void cmr_MmRel(t_ProcessName from, u8 instance, u8 ti, u8 pd) { cmr_MmSimple(from, instance, MMCM_REL_REQ, ti, pd); }
void cmr_MmData(t_ProcessName from, u8 instance, const u8* l3, u16 length) {
  u8* m = cm_New(length);
  std::memcpy(m + 8, l3, length);
  cm_Send(from, instance, CMM_PROCESS, 0, MMCM_DATA_REQ, m);
}

void cmr09_01BldCapiMsg(t_ProcessName from, u8 instance, t_OperationType op, const t_guf_EncodeParam* params, u8 count) {
  t_MsgHeader* m = guf3_8CapiBuildMsg(op, params, count);
  if (m == nullptr) {
    cmr_Report(0x08090101);
    return;
  }
  t_ProcessName to = CMR_SPC_PROCESS;
  if (op == CAPI_SS_FACILITY_CNF || op == CAPI_SS_FACILITY_IND || op == CAPI_SS_END_IND) to = CMR_SPS_PROCESS;
  if (op == CAPI_SMS_TRANSMIT_CNF || op == CAPI_SMS_RECEIVE_IND || op == CAPI_SMS_MEMORY_AVAIL_CNF) to = CMR_SPM_PROCESS;
  cm_Send(from, instance, to, 0, op, reinterpret_cast<u8*>(m));
}
void cmr_CapiCall3(u8 instance, t_OperationType op, u8 ti, u8 a, u8 b) {
  const t_guf_EncodeParam p[3] = {{ti, nullptr, 0}, {a, nullptr, 0}, {b, nullptr, 0}};
  cmr09_01BldCapiMsg(instance == CM_FREE ? CMR_PROCESS : CC_PROCESS, instance == CM_FREE ? 0 : instance, op, p, 3);
}
void cmr_CapiCall4(u8 instance, t_OperationType op, u8 ti, u8 a, u8 b, const u8* bytes, u8 n) {
  const t_guf_EncodeParam p[4] = {{ti, nullptr, 0}, {a, nullptr, 0}, {b, nullptr, 0}, {0, bytes, n}};
  cmr09_01BldCapiMsg(instance == CM_FREE ? CMR_PROCESS : CC_PROCESS, instance == CM_FREE ? 0 : instance, op, p, 4);
}

void cmr07_06StartTimer(t_ProcessName process, u8 instance, t_OperationType op, u32 ticks) {
  const t_TimerID id = t_TimerID(instance) << 24 | t_TimerID(process) << 16 | op;
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(process), ticks, 0, 0);
}
void cmr07_07StopTimer(t_ProcessName process, u8 instance, t_OperationType op) {
  RtkStopTimer(t_TimerID(instance) << 24 | t_TimerID(process) << 16 | op);
}
u32 cmr_TimerLeft(t_ProcessName process, u8 instance, t_OperationType op) {
  const u32 v = RtkTimerExtractValue(t_TimerID(instance) << 24 | t_TimerID(process) << 16 | op);
  return v == 0xFFFFFFFF ? 0 : v;
}

void cmr_WriteCause(u8* out, u8 cause) {
  out[0] = 0xE0;
  out[1] = u8(0x80 | cause);
}

u8 cmr09_10FillWithLocalCause(u8 mm_cause, bool accepted) {
  switch (mm_cause) {
    case 0: return accepted ? 45 : 43;
    case 1: return 33;
    case 3: return 34;
    case 4: return 35;
    case 6: case 9: return 36;
    case 13: return 37;
    case 14: case 15: return accepted ? 45 : 43;
    case 16: return 39;
    case 17: return accepted ? 45 : 44;
    default: return 32;
  }
}

void cmr06_04DeallocEntityNr(u8 inst) {
  if (inst >= CC_NB_INSTANCES || a_cm_process_trans_id[inst] == CM_FREE) return;
  a_cm_process_trans_id[inst] = CM_FREE;
  s_cm_inst_list.a_Data[inst] = s_cm_inst_list.a_Hold[inst] = s_cm_inst_list.a_Mpty[inst] = 0;
  s_cm_inst_list.a_CallState[inst] = 0;
  if (s_cm_inst_list.v_NbCalls > 0) --s_cm_inst_list.v_NbCalls;
}

void cmr_init_local_data() {
  std::memset(a_cm_process_trans_id, CM_FREE, sizeof a_cm_process_trans_id);
  s_cm_inst_list = T_cm_inst_list{};
  v_cm_ss_send_ti = v_cm_ss_rec_ti = CM_FREE;
  v_cm_sms_send_ti = v_cm_sms_send_old_ti = v_cm_sms_rec_ti = CM_FREE;
  v_cm_sms_rec_ref_id = 0;
  v_cm_info_mask_1_clr = v_cm_info_mask_2_clr = v_cm_cip_mask_1_clr = 0;
  std::memset(s_cmr_Sync_Ind_Param, 0xFF, sizeof s_cmr_Sync_Ind_Param);
  v_cmr_CsConnectionEnded = 0;
}

void cmr_InitTask() {
  t_ProcessInstance instance = 0;
  if (Rtk05_3CreateProcessInstance(CMR_PROCESS, &instance) != 10) din3_0GeneralDefense(DIN_FATAL, 0x08060001, 0, 0);
}
