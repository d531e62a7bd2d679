// SMS control and relay (process 28): the mobile side of the CP and RP protocols of
// 24.011 over a circuit MM connection. Instance 0 carries originating transfers (short
// messages and memory-available notifications), instance 1 terminating ones.
#include <cstring>

#include "cmr_internal.h"
#include "init/defense.h"

namespace {

constexpr u8 PD_SMS = 9;
enum : t_OperationType { TR1M = 0x1C06, TR2M = 0x1C0E, TC1M = 0x1C16, TRAM = 0x1C1E };

struct T_smse_ld {
  u8 a_Out[252];      // the CP-DATA being sent, kept for retransmission
  u8 v_OutLength;
  u8 smse_msg_reference;
  u8 smse_smma_req_rec_flag;
  u8 smse_flag_repeat;
  u8 smse_bearer_type;
};
T_smse_ld v_sms_based_data[2];
u8 v_sms_mtwtack_flag, v_sms_MoCpAckReceived;
u8 v_sms_next_reference;

u8 inst() { return s_cm_cur.v_Instance & 1; }
T_smse_ld& me() { return v_sms_based_data[inst()]; }
u8 ti() { return inst() == 0 ? v_cm_sms_send_ti : v_cm_sms_rec_ti; }
void take(t_FsmObject* obj) {
  cmr07_08UpdateProcessInfo(obj, 0, PD_SMS);
  s_cm_cur.v_Ti = ti();
}
void start(t_OperationType t, u32 s) { cmr07_06StartTimer(SMS_PROCESS, inst(), t, cm_Seconds(s)); }
void stop(t_OperationType t) { cmr07_07StopTimer(SMS_PROCESS, inst(), t); }

void send_cp(const u8* m, u16 n) { cmr_MmData(SMS_PROCESS, inst(), m, n); }
void cp_simple(u8 type, u8 cause) {
  const u8 m[3] = {u8(ti() << 4 | PD_SMS), type, cause};
  send_cp(m, type == 0x04 ? 2 : 3);
}
void send_out() { send_cp(me().a_Out, me().v_OutLength); }
void store_cp_data(const u8* rp, u8 n) {
  me().a_Out[0] = u8(ti() << 4 | PD_SMS);
  me().a_Out[1] = 0x01;
  me().a_Out[2] = n;
  std::memcpy(me().a_Out + 3, rp, n);
  me().v_OutLength = u8(3 + n);
}
void rp_error(u8 ref, u8 cause) {
  const u8 rp[4] = {0x04, ref, 1, cause};
  store_cp_data(rp, 4);
  send_out();
}

void report(u8 select, u8 cause, const u8* data, u8 n) {
  const t_OperationType op = me().smse_smma_req_rec_flag != 0 ? CAPI_SMS_MEMORY_AVAIL_CNF : CAPI_SMS_TRANSMIT_CNF;
  const t_guf_EncodeParam p[4] = {{0, nullptr, 0}, {select, nullptr, 0}, {cause, nullptr, 0}, {0, data, n}};
  cmr09_01BldCapiMsg(SMS_PROCESS, inst(), op, p, op == CAPI_SMS_MEMORY_AVAIL_CNF ? 3 : 4);
}

const t_OperationDescriptor* dealloc(bool release) {
  if (release) cmr_MmRel(SMS_PROCESS, inst(), ti(), PD_SMS);
  if (inst() == 0) {
    v_cm_sms_send_old_ti = v_cm_sms_send_ti;
    v_cm_sms_send_ti = CM_FREE;
    v_sms_MoCpAckReceived = 0;
  } else {
    v_cm_sms_rec_ti = CM_FREE;
    v_sms_mtwtack_flag = 0;
  }
  me().v_OutLength = 0;
  me().smse_bearer_type = 2;
  for (t_OperationType t : {TR1M, TR2M, TC1M}) stop(t);
  return s_sms_idle;
}

// ---- originating ----
const t_OperationDescriptor* sm01_01Sms_Transmit_Req(t_FsmObject* obj) {
  take(obj);
  const bool smma = s_cm_cur.v_Op == CAPI_SMS_MEMORY_AVAIL_REQ;
  t_guf_DecodeTable t{};
  if (!guf3_10CapiDecodeMsgTrailingAbsent(s_cm_cur.v_Op, s_cm_cur.p_Msg, &t)) return dealloc(false);
  const u8* bearer = guf3_3CapiGetParameter(0, &t);
  me().smse_smma_req_rec_flag = smma ? 1 : 0;
  me().smse_flag_repeat = 0;
  v_sms_MoCpAckReceived = 0;
  if (bearer != nullptr && bearer[0] != 0) {
    // The packet bearer is not offered: the transfer fails at once.
    report(0x41, 32, nullptr, 0);
    return dealloc(false);
  }
  me().smse_bearer_type = 0;
  ++v_sms_next_reference;
  if (v_sms_next_reference == v_cm_sms_rec_ref_id) ++v_sms_next_reference;
  me().smse_msg_reference = v_sms_next_reference;
  u8 rp[250];
  u8 n = 0;
  rp[n++] = smma ? 0x06 : 0x00;
  rp[n++] = me().smse_msg_reference;
  if (!smma) {
    const u8* msg = guf3_3CapiGetParameter(1, &t);
    // {total length, service-centre address length, address, TPDU}
    if (msg == nullptr || msg[0] < 2 || msg[1] >= msg[0] || msg[0] > 240) {
      report(0x41, 32, nullptr, 0);
      return dealloc(false);
    }
    rp[n++] = 0;  // no originator address
    std::memcpy(rp + n, msg + 1, 1u + msg[1]);
    n = u8(n + 1 + msg[1]);
    const u8 tpdu = u8(msg[0] - 1 - msg[1]);
    rp[n++] = tpdu;
    std::memcpy(rp + n, msg + 2 + msg[1], tpdu);
    n = u8(n + tpdu);
  }
  store_cp_data(rp, n);
  start(TR1M, 42);
  cmr_MmEst(SMS_PROCESS, inst(), ti(), PD_SMS, 0, false);
  return s_sms_conpend;
}

const t_OperationDescriptor* est_cnf(t_FsmObject* obj) {
  take(obj);
  send_out();
  start(TC1M, 20);
  return s_sms_conest;
}

const t_OperationDescriptor* lower_layer_loss(t_FsmObject* obj) {
  take(obj);
  if (inst() == 0) report(0x41, 32, nullptr, 0);
  return dealloc(s_cm_cur.v_Op == MMCM_ERR_IND);
}

const t_OperationDescriptor* report_timeout(t_FsmObject* obj) {
  take(obj);
  stop(TC1M);
  if (inst() == 0) report(0x41, 38, nullptr, 0);
  return dealloc(true);
}

const t_OperationDescriptor* response_timeout(t_FsmObject* obj) {
  take(obj);
  if (me().smse_flag_repeat == 0 && me().v_OutLength != 0) {
    me().smse_flag_repeat = 1;
    send_out();
    start(TC1M, 20);
    return nullptr;
  }
  if (inst() == 0) {
    stop(TR1M);
    report(0x41, 38, nullptr, 0);
  }
  return dealloc(true);
}

// The CP message received, checked: {TI/PD, type, ...}.
const u8* cp(u16* n) { return cm_L3(n); }

const t_OperationDescriptor* mo_data_ind(t_FsmObject* obj) {
  take(obj);
  u16 n = 0;
  const u8* m = cp(&n);
  if (n < 2) return nullptr;
  stop(TC1M);
  const u8 type = m[1];
  if (type == 0x04) {
    if (v_sms_MoCpAckReceived != 0) {
      cp_simple(0x10, 98);
      return nullptr;
    }
    v_sms_MoCpAckReceived = 1;
    return nullptr;
  }
  if (type == 0x10) {
    stop(TR1M);
    report(0x46, n >= 3 ? m[2] : 0, nullptr, 0);
    return dealloc(true);
  }
  if (type != 0x01) {
    cp_simple(0x10, 97);
    start(TC1M, 20);
    return nullptr;
  }
  v_sms_MoCpAckReceived = 1;
  if (n < 3 || m[2] == 0 || 3u + m[2] > n) {
    cp_simple(0x10, 96);
    stop(TR1M);
    report(0x41, 32, nullptr, 0);
    return dealloc(true);
  }
  cp_simple(0x04, 0);
  const u8* rp = m + 3;
  const u8 len = m[2];
  const u8 rp_type = rp[0] & 0x07;
  const u8 ref = len >= 2 ? rp[1] : 0;
  if (rp_type == 3) {
    if (ref != me().smse_msg_reference) {
      rp_error(ref, 81);
      start(TR1M, 42);
      return nullptr;
    }
    stop(TR1M);
    // RP-User data: IEI 0x41, length, TPDU.
    const u8* ud = len >= 4 && rp[2] == 0x41 && 4u + rp[3] <= len ? rp + 4 : nullptr;
    report(0, 0, ud, ud != nullptr ? rp[3] : 0);
    return dealloc(true);
  }
  if (rp_type == 5) {
    if (ref != me().smse_msg_reference) {
      start(TR1M, 42);
      return nullptr;
    }
    stop(TR1M);
    report(0x45, len >= 4 ? u8(rp[3] & 0x7F) : 0, nullptr, 0);
    return dealloc(true);
  }
  rp_error(ref, 97);
  start(TR1M, 42);
  return nullptr;
}

// ---- terminating ----
const t_OperationDescriptor* mt_first(t_FsmObject* obj) {
  take(obj);
  u16 n = 0;
  const u8* m = cp(&n);
  me().smse_flag_repeat = 0;
  me().smse_bearer_type = 0;
  stop(TC1M);
  const u8 type = n >= 2 ? m[1] : 0xFF;
  if (type == 0x01 && n >= 3 && m[2] != 0 && 3u + m[2] <= n) {
    cp_simple(0x04, 0);
    const u8* rp = m + 3;
    const u8 len = m[2];
    const u8 rp_type = rp[0] & 0x07;
    const u8 ref = len >= 2 ? rp[1] : 0;
    if (rp_type == 1) {
      // RP-DATA: originator address (LV), destination address (LV, empty), user data (LV).
      u16 at = 2;
      const u8* oa = at < len ? rp + at : nullptr;
      at = u16(at + 1 + (oa != nullptr ? oa[0] : 0));
      if (at < len) at = u16(at + 1 + rp[at]);
      const u8* ud = at < len && at + 1u + rp[at] <= len ? rp + at : nullptr;
      if (oa == nullptr || ud == nullptr || ud[0] == 0) {
        rp_error(ref, 96);
      } else {
        me().smse_msg_reference = ref;
        v_cm_sms_rec_ref_id = ref;
        u8 data[250];
        u8 k = 0;
        std::memcpy(data, oa, 1u + oa[0]);
        k = u8(1 + oa[0]);
        std::memcpy(data + k, ud + 1, ud[0]);
        k = u8(k + ud[0]);
        const t_guf_EncodeParam p[2] = {{0, nullptr, 0}, {0, data, k}};
        cmr09_01BldCapiMsg(SMS_PROCESS, inst(), CAPI_SMS_RECEIVE_IND, p, 2);
        start(TR2M, 60);
        return s_sms_conest;
      }
    } else if (rp_type == 3) {
      rp_error(ref, 98);
    } else if (rp_type == 5) {
      return dealloc(true);
    } else {
      rp_error(ref, 97);
    }
    start(TC1M, 20);
    v_sms_mtwtack_flag = 1;
    return s_sms_mtend;
  }
  if (type == 0x01) {
    cp_simple(0x10, 96);
  } else if (type == 0x04) {
    cp_simple(0x10, 81);
  } else if (type != 0x10) {
    cp_simple(0x10, 97);
  }
  return dealloc(true);
}

const t_OperationDescriptor* receive_rsp(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!guf3_10CapiDecodeMsgTrailingAbsent(CAPI_SMS_RECEIVE_RSP, s_cm_cur.p_Msg, &t)) return nullptr;
  const u8* select = guf3_3CapiGetParameter(1, &t);
  const u8* tpdu = guf3_3CapiGetParameter(2, &t);
  u8 rp[250];
  u8 n = 0;
  if (select == nullptr || select[0] == 0) {
    rp[n++] = 0x02;
    rp[n++] = me().smse_msg_reference;
  } else {
    rp[n++] = 0x04;
    rp[n++] = me().smse_msg_reference;
    rp[n++] = 1;
    rp[n++] = select[0];
  }
  if (tpdu != nullptr && tpdu[0] != 0 && tpdu[0] < 200) {
    rp[n++] = 0x41;
    rp[n++] = tpdu[0];
    std::memcpy(rp + n, tpdu + 1, tpdu[0]);
    n = u8(n + tpdu[0]);
  }
  store_cp_data(rp, n);
  send_out();
  stop(TR2M);
  start(TC1M, 20);
  v_sms_mtwtack_flag = 1;
  return s_sms_mtend;
}

const t_OperationDescriptor* mt_wait_ack(t_FsmObject* obj) {
  take(obj);
  u16 n = 0;
  const u8* m = cp(&n);
  if (n < 2) return nullptr;
  stop(TC1M);
  if (m[1] == 0x04 || m[1] == 0x10) return dealloc(true);
  if (m[1] == 0x01) {
    if (me().smse_flag_repeat != 0) {
      cp_simple(0x10, 98);
      return dealloc(true);
    }
    me().smse_flag_repeat = 1;
    send_out();
    start(TC1M, 20);
    return nullptr;
  }
  cp_simple(0x10, 97);
  start(TC1M, 20);
  return nullptr;
}

const t_OperationDescriptor* mt_data_in_conest(t_FsmObject* obj) {
  if ((s_cm_cur.v_Instance & 1) == 0) return mo_data_ind(obj);
  take(obj);
  return nullptr;  // the terminating side waits for the application's answer
}

const t_OperationDescriptor* sm01_03Otherwise_Event(t_FsmObject* obj) {
  take(obj);
  cmr_Report(0x0C010301);
  return nullptr;
}

}  // namespace

bool sm03_14Test() { return v_sms_mtwtack_flag != 0; }

#define ROW(h, op) RTK_FSM_ROW(h, RTK_NEXT_STATE_FROM_HANDLER, op)
namespace {
constexpr t_OperationType s_sms_SaveInputTable[] = {TRAM, RTK_OP_LIST_END};
}
#define SAVE_ROW(list) {{.p_OpTypeToMemorize = (list)}, nullptr, RTK_OP_SAVE}
const t_OperationDescriptor s_sms_idle[] = {
    ROW(sm01_01Sms_Transmit_Req, CAPI_SMS_TRANSMIT_REQ), ROW(sm01_01Sms_Transmit_Req, CAPI_SMS_MEMORY_AVAIL_REQ),
    ROW(mt_first, MMCM_EST_IND), ROW(sm01_03Otherwise_Event, RTK_OP_DEFAULT)};
const t_OperationDescriptor s_sms_conpend[] = {
    ROW(est_cnf, MMCM_EST_CNF), ROW(lower_layer_loss, MMCM_REL_IND), ROW(lower_layer_loss, MMCM_ERR_IND),
    ROW(report_timeout, TR1M), SAVE_ROW(s_sms_SaveInputTable), ROW(sm01_03Otherwise_Event, RTK_OP_DEFAULT)};
const t_OperationDescriptor s_sms_conest[] = {
    ROW(mt_data_in_conest, MMCM_DATA_IND), ROW(receive_rsp, CAPI_SMS_RECEIVE_RSP),
    ROW(lower_layer_loss, MMCM_REL_IND),   ROW(lower_layer_loss, MMCM_ERR_IND),
    ROW(response_timeout, TC1M),           ROW(report_timeout, TR1M),
    ROW(report_timeout, TR2M),             SAVE_ROW(s_sms_SaveInputTable),
    ROW(sm01_03Otherwise_Event, RTK_OP_DEFAULT)};
const t_OperationDescriptor s_sms_mtend[] = {
    ROW(mt_wait_ack, MMCM_DATA_IND), ROW(lower_layer_loss, MMCM_REL_IND), ROW(lower_layer_loss, MMCM_ERR_IND),
    ROW(response_timeout, TC1M),     ROW(mt_first, MMCM_EST_IND),         SAVE_ROW(s_sms_SaveInputTable),
    ROW(sm01_03Otherwise_Event, RTK_OP_DEFAULT)};
namespace {
constexpr t_StateName a_sms_StateNames[] = {{s_sms_idle, "s_sms_idle"},
                                            {s_sms_conpend, "s_sms_conpend"},
                                            {s_sms_conest, "s_sms_conest"},
                                            {s_sms_mtend, "s_sms_mtend"}};
}
const t_ProcessNames s_NAMES_SMS = {"SMS", a_sms_StateNames, {}, {}};

void sms_InitTask() {
  for (u8 i = 0; i < 2; ++i) {
    t_ProcessInstance instance = 0;
    if (Rtk05_3CreateProcessInstance(SMS_PROCESS, &instance) != 10) din3_0GeneralDefense(DIN_FATAL, 0x0C060001, 0, 0);
    v_sms_based_data[i] = T_smse_ld{};
    v_sms_based_data[i].smse_bearer_type = 2;
  }
  v_sms_mtwtack_flag = v_sms_MoCpAckReceived = 0;
}
