// Call control CC (process 26, one instance per call): the states of 24.008 circuit call
// control, establishment in both directions, clearing from either side, STATUS and STATUS
// ENQUIRY, DTMF tones, hold and retrieve, and the suspension of a call while MM
// re-establishes the radio connection. Messages and primitives go out through the
// router's builders.
#include <cstring>

#include "cmr_internal.h"
#include "init/defense.h"

namespace {

// Condition bits of an instance.
constexpr u16 C_NETWORK_CLEARING = 1u << 2, C_USER_CLEARING = 1u << 3, C_STATUS97 = 1u << 4, C_T310_ALLOWED = 1u << 11;

enum : t_OperationType {
  T303 = 0x1A06, T305 = 0x1A0E, T308 = 0x1A16, T310 = 0x1A1E, T313 = 0x1A26, T_DTMF_PERIOD = 0x1A2E,
  T_DTMF_ACTION = 0x1A3E, T_HOLD = 0x1A4E, T_RETRIEVE = 0x1A56,
};

struct T_cc_Local {
  u16 v_Condition;
  u8 v_T308Count;
  u8 v_Cause;          // the cause of the first clearing message, 0 none
  u8 a_CauseIe[4];     // its raw element contents (length first)
  u8 v_BearerLength;
  u8 a_Bearer[16];
  u8 v_SetupLength;
  u8 a_Setup[255];
  u8 v_DtmfState;      // 0 idle, 1 START sent, 2 tone on, 3 STOP sent
  u8 v_DtmfDigit;
  u8 v_DtmfStopAsked;
  u8 v_InbandProgress;
  u8 v_ChannelUsable;
  u32 a_SuspTimer[3];  // hold, retrieve, DTMF action ticks left during a re-establishment
};
T_cc_Local a_cc_Local[CC_NB_INSTANCES];

u8 inst() { return s_cm_cur.v_Instance; }
T_cc_Local& me() { return a_cc_Local[inst() < CC_NB_INSTANCES ? inst() : 0]; }
u8 ti() { return a_cm_process_trans_id[inst()]; }

void take(t_FsmObject* obj) {
  cmr07_08UpdateProcessInfo(obj, 0, 3);
  s_cm_cur.v_Ti = ti();
}

void start(t_OperationType t, u32 seconds) { cmr07_06StartTimer(CC_PROCESS, inst(), t, cm_Seconds(seconds)); }
void stop(t_OperationType t) { cmr07_07StopTimer(CC_PROCESS, inst(), t); }
void stop_state_timers() {
  for (t_OperationType t : {T303, T305, T308, T310, T313}) stop(t);
}

void send(u8 type, const T_cc_MsgExtra& x = {}) { cmr10_10CreateEntireMsg(inst(), type, x); }
void send_cause(u8 type, u8 cause) {
  T_cc_MsgExtra x;
  x.v_Cause = cause;
  send(type, x);
}

void set_state(u8 value) { s_cm_inst_list.a_CallState[inst()] = value; }

// The received CC message.
const u8* l3(u16* n) { return cm_L3(n); }
u8 msg_type() {
  u16 n = 0;
  const u8* m = l3(&n);
  return n >= 2 ? m[1] & 0x3F : 0xFF;
}

// Finds an element of a received message (after the header and `skip_lv` mandatory
// length-value elements); its contents (length first) or null.
const u8* find_ie(u8 iei, u8 skip_lv = 0) {
  u16 n = 0;
  const u8* m = l3(&n);
  u16 at = 2;
  for (u8 i = 0; i < skip_lv && at < n; ++i) at = u16(at + 1 + m[at]);
  while (at < n) {
    const u8 id = m[at];
    if ((id & 0x80) != 0) {  // a single-octet element
      if (id == iei) return m + at;
      ++at;
      continue;
    }
    if (at + 1 >= n || at + 2u + m[at + 1] > n) return nullptr;
    if (id == iei) return m + at + 1;
    at = u16(at + 2 + m[at + 1]);
  }
  return nullptr;
}
// The cause value of a cause element's contents {length, octet 3, [3a], octet 4, ...}.
u8 cause_of(const u8* ie) {
  if (ie == nullptr || ie[0] < 2) return 0;
  const u8 at = (ie[1] & 0x80) != 0 ? 2 : 3;
  return at <= ie[0] ? ie[at] & 0x7F : 0;
}

void free_call() {
  stop_state_timers();
  for (t_OperationType t : {T_DTMF_PERIOD, T_DTMF_ACTION, T_HOLD, T_RETRIEVE}) stop(t);
  cmr06_04DeallocEntityNr(inst());
  me() = T_cc_Local{};
}
const t_OperationDescriptor* release_and_free() {
  cmr_MmRel(CC_PROCESS, inst(), s_cm_cur.v_Ti, 3);
  free_call();
  return s_cc_Null;
}

// The end-of-call report to the supervisor.
void report_end(bool mm_cause, u8 local) {
  const u8 t = s_cm_cur.v_Ti;
  if (me().v_DtmfState != 0) cmr_CapiCall3(inst(), CAPI_CALL_DTMF_SEND_FINISH_IND, t, 0x41, 7);
  if (mm_cause) {
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, t, 0x41, local, nullptr, 0);
    return;
  }
  const u8* ie = find_ie(0x08);
  if (msg_type() == 0x25) {
    u16 n = 0;
    const u8* m = l3(&n);
    ie = n > 2 && 3u + m[2] <= n ? m + 2 : nullptr;  // DISCONNECT: the cause is a mandatory length-value element
  }
  if ((me().v_Condition & C_USER_CLEARING) != 0) {
    const u8 c = cause_of(ie);
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_CNF, t, c != 0 ? 0x43 : 0, c, me().a_CauseIe + 1, me().a_CauseIe[0]);
  } else {
    const u8 c = me().v_Cause != 0 ? me().v_Cause : cause_of(ie);
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, t, 0x43, c, ie != nullptr ? ie + 1 : nullptr,
                  ie != nullptr ? ie[0] : 0);
  }
}

void note_cause(const u8* ie) {
  if (me().v_Cause != 0 || ie == nullptr) return;
  me().v_Cause = cause_of(ie);
  const u8 n = ie[0] < 3 ? ie[0] : 3;
  me().a_CauseIe[0] = n;
  std::memcpy(me().a_CauseIe + 1, ie + 1, n);
}

// ---- establishment ----
const t_OperationDescriptor* cc_SetupReq(t_FsmObject* obj) {
  take(obj);
  me() = T_cc_Local{};
  const bool emergency = s_cm_cur.v_Op == CAPI_CALL_SETUP_EMERGENCY_REQ;
  u16 n = 0;
  if (emergency) {
    n = cmr09_buildSetupEmergencyReq(ti(), me().a_Setup, sizeof me().a_Setup);
  } else {
    t_guf_DecodeTable t{};
    if (guf3_10CapiDecodeMsgTrailingAbsent(CAPI_CALL_SETUP_REQ, s_cm_cur.p_Msg, &t)) {
      n = cmr09_buildSetupReq(ti(), t, me().a_Setup, sizeof me().a_Setup);
    }
  }
  if (n == 0) {
    cmr_CapiCall3(inst(), CAPI_CALL_SETUP_CNF, 0xFF, 0x41, 2);
    free_call();
    return s_cc_Null;
  }
  me().v_SetupLength = u8(n);
  cmr_CapiCall3(inst(), CAPI_CALL_SETUP_CNF, ti(), 0, 0);
  start(T303, 30);
  cmr_MmEst(CC_PROCESS, inst(), ti(), 3, s_cm_inst_list.a_Data[inst()] != 0 ? 1 : 0, emergency);
  set_state(0);
  return s_cc_CnxPend;
}

const t_OperationDescriptor* cc_EstCnf(t_FsmObject* obj) {
  take(obj);
  T_cc_MsgExtra x;
  x.p_Raw = me().a_Setup;
  x.v_RawLength = me().v_SetupLength;
  send(0x05, x);
  set_state(1);
  return s_cc_Initiated;
}

// A network SETUP on a new transaction.
const t_OperationDescriptor* cc_NetworkSetup() {
  u16 n = 0;
  const u8* m = l3(&n);
  if (n < 2 || (m[1] & 0x3F) != 0x05) return release_and_free();
  // Bearer capabilities: a facsimile or non-GSM bearer is refused with 88.
  const u8* bc = find_ie(0x04);
  u8 nb_bearers = bc != nullptr ? 1 : 0;
  if (bc != nullptr && bc[0] >= 1) {
    const u8 o3 = bc[1];
    const u8 itc = o3 & 0x07;
    if ((o3 & 0x10) != 0 || (o3 & 0x08) != 0 || itc == 3 || itc == 1 || itc == 2) {
      send_cause(0x2A, 88);
      return release_and_free();
    }
  }
  me().v_BearerLength = cmr09_FillBearerIE(me().a_Bearer, false, bc != nullptr && bc[0] >= 1 && (bc[1] & 7) == 6, false);
  if (find_ie(0x34) == nullptr) me().v_Condition |= 1;  // no signal element
  const u8* calling = find_ie(0x5C);
  const u8* calling_sub = find_ie(0x5D);
  const u8* called = find_ie(0x5E);
  const u8* called_sub = find_ie(0x6D);
  // {ti, bearers {count, length, octets}, -, calling number, calling subaddress, called
  // number, called subaddress, ...}
  u8 bearers[20] = {nb_bearers};
  u8 nbl = 1;
  if (bc != nullptr && bc[0] < sizeof bearers - 1) {
    std::memcpy(bearers + 1, bc, 1u + bc[0]);
    nbl = u8(nbl + 1 + bc[0]);
  }
  auto lv = [](const u8* ie) { return t_guf_EncodeParam{0, ie != nullptr ? ie + 1 : nullptr, u16(ie != nullptr ? ie[0] : 0)}; };
  t_guf_EncodeParam q[13] = {{ti(), nullptr, 0}, {0, bearers, nbl}, {0, nullptr, 0}, lv(calling), lv(calling_sub),
                             lv(called), lv(called_sub)};
  cmr09_01BldCapiMsg(CC_PROCESS, inst(), CAPI_CALL_SETUP_IND, q, 13);
  set_state(6);
  return s_cc_Present;
}

const t_OperationDescriptor* cc_SetupRsp(t_FsmObject* obj) {
  take(obj);
  t_guf_DecodeTable t{};
  if (!guf3_10CapiDecodeMsgTrailingAbsent(CAPI_CALL_SETUP_RSP, s_cm_cur.p_Msg, &t)) return nullptr;
  const u8* refusal = guf3_3CapiGetParameter(1, &t);
  const u8* cause = guf3_3CapiGetParameter(2, &t);
  if (refusal != nullptr && refusal[0] != 0) {
    send_cause(0x2A, cause != nullptr ? cause[0] : 16);
    return release_and_free();
  }
  T_cc_MsgExtra x;
  x.p_Bearer = me().a_Bearer;
  x.v_BearerLength = me().v_BearerLength;
  x.v_UserBusy = s_cm_inst_list.v_NbCalls > 1;
  send(0x08, x);
  set_state(9);
  return s_cc_CallCnf;
}

const t_OperationDescriptor* cc_AlertReq(t_FsmObject* obj) {
  take(obj);
  send(0x01);
  set_state(7);
  return s_cc_Received;
}

const t_OperationDescriptor* cc_ConnectRsp(t_FsmObject* obj) {
  take(obj);
  send(0x07);
  start(T313, 30);
  set_state(8);
  return s_cc_CnxReq;
}

// ---- clearing ----
const t_OperationDescriptor* start_clearing(u8 cause) {
  stop_state_timers();
  send_cause(0x25, cause);
  start(T305, 30);
  set_state(11);
  return s_cc_DiscReq;
}

void stop_dtmf_for_clearing() {
  if (me().v_DtmfState == 1 || me().v_DtmfState == 2) send(0x31);
  stop(T_DTMF_PERIOD);
  stop(T_DTMF_ACTION);
}

const t_OperationDescriptor* cc_DisconnectReq(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(CC_PROCESS, inst(), &state);
  t_guf_DecodeTable t{};
  u8 cause = 16;
  if (guf3_10CapiDecodeMsgTrailingAbsent(CAPI_CALL_DISCONNECT_REQ, s_cm_cur.p_Msg, &t)) {
    const u8* c = guf3_3CapiGetParameter(2, &t);
    if (c != nullptr && c[0] != 0) cause = c[0];
  }
  if (state == s_cc_CnxPend) {
    stop(T303);
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_CNF, ti(), 0, 0, nullptr, 0);
    return release_and_free();
  }
  if (state == s_cc_Present) {
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_CNF, ti(), 0, 0, nullptr, 0);
    send_cause(0x2A, cause);
    return release_and_free();
  }
  me().v_Condition |= C_USER_CLEARING;
  if (state == s_cc_DiscInd) {
    stop_state_timers();
    send_cause(0x2D, cause);
    start(T308, 30);
    set_state(19);
    return s_cc_RelReq;
  }
  stop_dtmf_for_clearing();
  return start_clearing(cause);
}

const t_OperationDescriptor* send_release(u8 cause) {
  send_cause(0x2D, cause);
  start(T308, 30);
  set_state(19);
  return s_cc_RelReq;
}

const t_OperationDescriptor* on_disconnect(const t_OperationDescriptor* state) {
  stop_state_timers();
  stop_dtmf_for_clearing();
  stop(T_HOLD);
  stop(T_RETRIEVE);
  u16 n = 0;
  const u8* m = l3(&n);
  const u8* ie = n > 2 && 3u + m[2] <= n && m[2] >= 2 ? m + 2 : nullptr;
  if (ie == nullptr) me().v_Cause = 96;
  note_cause(ie);
  if (state == s_cc_DiscReq) {
    report_end(false, 0);
    return send_release(me().v_Cause == 96 ? 96 : 16);
  }
  me().v_Condition |= C_NETWORK_CLEARING;
  report_end(false, 0);
  // In-band tones announced and a traffic channel in use: the user hears them and clears.
  const u8* progress = find_ie(0x1E, 1);
  const bool inband = progress != nullptr && progress[0] >= 2 && (progress[2] & 0x7F) == 8;
  const bool tch = (s_cmr_Sync_Ind_Param[1] == 1 || s_cmr_Sync_Ind_Param[1] == 2) && s_cmr_Sync_Ind_Param[2] != 0 &&
                   s_cmr_Sync_Ind_Param[2] != 0xFF;
  if (inband && tch && s_cm_inst_list.a_Hold[inst()] != 2) {
    set_state(12);
    return s_cc_DiscInd;
  }
  return send_release(16);
}

const t_OperationDescriptor* on_release(const t_OperationDescriptor* state) {
  stop_state_timers();
  const u8* ie = find_ie(0x08);
  note_cause(ie);
  if (state == s_cc_RelReq) {
    report_end(false, 0);
    return release_and_free();
  }
  send_cause(0x2A, ie == nullptr && me().v_Cause == 0 ? 96 : 16);
  report_end(false, 0);
  return release_and_free();
}

const t_OperationDescriptor* on_release_complete() {
  stop_state_timers();
  note_cause(find_ie(0x08));
  report_end(false, 0);
  return release_and_free();
}

// ---- STATUS and STATUS ENQUIRY ----
const t_OperationDescriptor* on_status(const t_OperationDescriptor* state) {
  if (state == s_cc_CnxReq) stop(T313);
  u16 n = 0;
  const u8* m = l3(&n);
  // Cause (mandatory length-value), then the call state (mandatory, IEI-less value part).
  if (n < 2 + 3 || m[2] < 2 || 3u + m[2] + 1 > n) {
    if (state == s_cc_Null) return release_and_free();
    return nullptr;
  }
  const u8 cause = cause_of(m + 2);
  const u8 reported = m[3 + m[2]] & 0x3F;
  if (state == s_cc_Null) {
    if (cause == 30 && reported != 0) send_cause(0x2A, 101);
    return release_and_free();
  }
  if (cause == 30) {
    if (reported != 0) return nullptr;
    if (state == s_cc_DiscReq) {
      cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_CNF, ti(), 0x43, 0, nullptr, 0);
      send_cause(0x2A, 101);
      return release_and_free();
    }
    if (state == s_cc_RelReq) {
      stop(T308);
      report_end(true, 32);
      return release_and_free();
    }
    report_end(true, 32);
    send_cause(0x2A, 101);
    return release_and_free();
  }
  if (cause == 97) me().v_Condition |= C_STATUS97;
  if (cause == 97 && state == s_cc_DiscReq) {
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x43, cause, nullptr, 0);
    return release_and_free();
  }
  // The peer found our message faulty (invalid mandatory element, unknown message type,
  // unknown element, conditional element error): the call is cleared (24.008 5.5.3.2.2).
  if (cause == 96 || cause == 97 || cause == 99 || cause == 100) {
    if (state == s_cc_RelReq) {
      stop(T308);
      report_end(false, 0);
      return release_and_free();
    }
    if (state == s_cc_DiscReq || state == s_cc_DiscInd) return nullptr;
    me().v_Condition |= C_USER_CLEARING;
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x43, cause, nullptr, 0);
    me().v_Condition &= u16(~C_USER_CLEARING);
    me().v_Condition |= C_NETWORK_CLEARING;
    stop_dtmf_for_clearing();
    return start_clearing(cause);
  }
  return nullptr;
}

void answer_status(u8 cause) {
  T_cc_MsgExtra x;
  x.v_Cause = cause;
  x.v_CallState = s_cm_inst_list.a_CallState[inst()];
  send(0x3D, x);
}

// ---- DTMF and hold ----
const t_OperationDescriptor* dtmf_start(t_FsmObject* obj) {
  take(obj);
  if (me().v_DtmfState != 0 || s_cm_inst_list.a_Hold[inst()] == 2) return nullptr;
  t_guf_DecodeTable t{};
  if (!guf3_10CapiDecodeMsgTrailingAbsent(CAPI_CALL_DTMF_START_REQ, s_cm_cur.p_Msg, &t)) return nullptr;
  const u8* digit = guf3_3CapiGetParameter(1, &t);
  if (digit == nullptr) return nullptr;
  T_cc_MsgExtra x;
  x.v_Keypad = digit[0] & 0x7F;
  me().v_DtmfDigit = x.v_Keypad;
  me().v_DtmfStopAsked = 0;
  me().v_DtmfState = 1;
  start(T_DTMF_ACTION, 10);
  send(0x35, x);
  return nullptr;
}

const t_OperationDescriptor* dtmf_stop(t_FsmObject* obj) {
  take(obj);
  if (me().v_DtmfState == 2) {
    me().v_DtmfState = 3;
    start(T_DTMF_ACTION, 10);
    send(0x31);
  } else if (me().v_DtmfState == 1) {
    me().v_DtmfStopAsked = 1;
  }
  return nullptr;
}

void dtmf_end(u8 select, u8 cause) {
  stop(T_DTMF_ACTION);
  me().v_DtmfState = 0;
  cmr_CapiCall3(inst(), CAPI_CALL_DTMF_SEND_FINISH_IND, ti(), select, cause);
}

const t_OperationDescriptor* dtmf_action_timeout(t_FsmObject* obj) {
  take(obj);
  dtmf_end(0x41, 38);
  return nullptr;
}

const t_OperationDescriptor* hold_req(t_FsmObject* obj) {
  take(obj);
  if (s_cm_inst_list.a_Hold[inst()] == 0) {
    start(T_HOLD, 15);
    send(0x18);
  } else if (s_cm_inst_list.a_Hold[inst()] == 2) {
    cmr_CapiCall3(inst(), CAPI_CALL_HOLD_CNF, ti(), 0, 0);
  }
  return nullptr;
}
const t_OperationDescriptor* retrieve_req(t_FsmObject* obj) {
  take(obj);
  if (s_cm_inst_list.a_Hold[inst()] == 2) {
    start(T_RETRIEVE, 15);
    send(0x1C);
  } else {
    cmr_CapiCall3(inst(), CAPI_CALL_RETRIEVE_CNF, ti(), 0x41, 7);
  }
  return nullptr;
}
const t_OperationDescriptor* hold_timeout(t_FsmObject* obj) {
  take(obj);
  s_cm_inst_list.a_Hold[inst()] = 0;
  cmr_CapiCall3(inst(), CAPI_CALL_HOLD_CNF, ti(), 0x41, 38);
  return nullptr;
}
const t_OperationDescriptor* retrieve_timeout(t_FsmObject* obj) {
  take(obj);
  s_cm_inst_list.a_Hold[inst()] = 2;
  cmr_CapiCall3(inst(), CAPI_CALL_RETRIEVE_CNF, ti(), 0x41, 38);
  return nullptr;
}
const t_OperationDescriptor* refuse_in_clearing(t_FsmObject* obj) {
  take(obj);
  const t_OperationType op = s_cm_cur.v_Op;
  if (op == CAPI_CALL_HOLD_REQ) cmr_CapiCall3(inst(), CAPI_CALL_HOLD_CNF, ti(), 0x41, 7);
  if (op == CAPI_CALL_RETRIEVE_REQ) cmr_CapiCall3(inst(), CAPI_CALL_RETRIEVE_CNF, ti(), 0x41, 7);
  if (op == CAPI_CALL_INFO_REQ) cmr_CapiCall4(inst(), CAPI_CALL_INFO_IND, ti(), 0x41, 7, nullptr, 0);
  return nullptr;
}

// ---- the network's messages in a state ----
// The allowed message types per state, as 24.008 lets them arrive.
struct T_cc_Allowed {
  const t_OperationDescriptor* state;
  const u8* types;
};
constexpr u8 kAllowNull[] = {0x05, 0x03, 0x3D, 0x34, 0};
constexpr u8 kAllowInit[] = {0x07, 0x02, 0x03, 0x01, 0x25, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowCallProc[] = {0x07, 0x03, 0x01, 0x25, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowDeliver[] = {0x07, 0x03, 0x25, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowWaitMt[] = {0x03, 0x25, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowCnxReq[] = {0x0F, 0x03, 0x25, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowActive[] = {0x03, 0x3E, 0x25, 0x2D, 0x2A, 0x3A, 0x32, 0x37, 0x36, 0x17,
                               0x19, 0x1A, 0x1D, 0x1E, 0x1F, 0x3D, 0x34, 0};
constexpr u8 kAllowDiscReq[] = {0x03, 0x25, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowDiscInd[] = {0x03, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
constexpr u8 kAllowRelReq[] = {0x03, 0x2D, 0x2A, 0x3A, 0x3D, 0x34, 0};
bool allowed(const t_OperationDescriptor* state, u8 type) {
  const T_cc_Allowed table[] = {
      {s_cc_Null, kAllowNull},         {s_cc_Initiated, kAllowInit},    {s_cc_CallProc, kAllowCallProc},
      {s_cc_Deliver, kAllowDeliver},   {s_cc_Present, kAllowWaitMt},    {s_cc_Received, kAllowWaitMt},
      {s_cc_CallCnf, kAllowWaitMt},    {s_cc_CnxReq, kAllowCnxReq},     {s_cc_Active, kAllowActive},
      {s_cc_DiscReq, kAllowDiscReq},   {s_cc_DiscInd, kAllowDiscInd},   {s_cc_RelReq, kAllowRelReq},
  };
  for (const T_cc_Allowed& row : table) {
    if (row.state != state) continue;
    for (const u8* t = row.types; *t != 0; ++t) {
      if (*t == type) return true;
    }
    return false;
  }
  return false;
}
bool known_type(u8 type) {
  constexpr u8 kKnown[] = {0x01, 0x02, 0x03, 0x05, 0x07, 0x08, 0x0E, 0x0F, 0x10, 0x17, 0x18, 0x19, 0x1A, 0x1C,
                           0x1D, 0x1E, 0x1F, 0x13, 0x25, 0x2D, 0x2A, 0x31, 0x32, 0x35, 0x36, 0x37, 0x39, 0x3A,
                           0x3D, 0x34, 0x3E};
  for (u8 k : kKnown) {
    if (k == type) return true;
  }
  return false;
}

const t_OperationDescriptor* data_ind(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(CC_PROCESS, inst(), &state);
  const u8 type = msg_type();
  if (type == 0xFF) return nullptr;
  if (!allowed(state, type)) {
    if (type == 0x10 && state == s_cc_Active) return nullptr;
    answer_status(known_type(type) ? 98 : 97);
    if (state == s_cc_Null) return release_and_free();
    return nullptr;
  }
  switch (type) {
    case 0x02:  // CALL PROCEEDING
      stop(T303);
      me().v_Condition |= C_T310_ALLOWED;
      if (const u8* p = find_ie(0x1E)) {
        const u8 d = p[0] >= 2 ? p[2] & 0x7F : 0;
        if (d == 1 || d == 2 || d == 64) me().v_Condition &= u16(~C_T310_ALLOWED);
      }
      if ((me().v_Condition & C_T310_ALLOWED) != 0) start(T310, 30);
      {
        const u8 data[] = {0};
        cmr_CapiCall4(inst(), CAPI_CALL_INFO_IND, ti(), 8, 0x40, data, 0);
      }
      set_state(3);
      return s_cc_CallProc;
    case 0x01:  // ALERTING
      stop_state_timers();
      cmr_CapiCall4(inst(), CAPI_CALL_INFO_IND, ti(), 8, 0x20, nullptr, 0);
      set_state(4);
      return s_cc_Deliver;
    case 0x07: {  // CONNECT
      stop_state_timers();
      send(0x0F);
      const u8* number = find_ie(0x4C);
      const u8* sub = find_ie(0x4D);
      const t_guf_EncodeParam p[3] = {{ti(), nullptr, 0},
                                      {0, number != nullptr ? number + 1 : nullptr, u16(number != nullptr ? number[0] : 0)},
                                      {0, sub != nullptr ? sub + 1 : nullptr, u16(sub != nullptr ? sub[0] : 0)}};
      cmr09_01BldCapiMsg(CC_PROCESS, inst(), CAPI_CALL_CONNECT_ACTIVE_IND, p, 3);
      set_state(10);
      return s_cc_Active;
    }
    case 0x0F: {  // CONNECT ACKNOWLEDGE
      stop(T313);
      const t_guf_EncodeParam p[3] = {{ti(), nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}};
      cmr09_01BldCapiMsg(CC_PROCESS, inst(), CAPI_CALL_CONNECT_ACTIVE_IND, p, 3);
      set_state(10);
      return s_cc_Active;
    }
    case 0x03:  // PROGRESS
      for (t_OperationType t : {T303, T310, T305, T308, T313}) {
        if (t != T305 && t != T308) stop(t);
      }
      return nullptr;
    case 0x25: return on_disconnect(state);
    case 0x2D: return on_release(state);
    case 0x2A: return on_release_complete();
    case 0x3D: return on_status(state);
    case 0x34:  // STATUS ENQUIRY
      answer_status(30);
      if (state == s_cc_Null) return release_and_free();
      return nullptr;
    case 0x32:  // START DTMF ACKNOWLEDGE
      if (me().v_DtmfState == 1) {
        stop(T_DTMF_ACTION);
        me().v_DtmfState = 2;
        if (me().v_DtmfStopAsked != 0) {
          me().v_DtmfState = 3;
          start(T_DTMF_ACTION, 10);
          send(0x31);
        }
      }
      return nullptr;
    case 0x37:  // START DTMF REJECT
      if (me().v_DtmfState == 1) {
        u16 n = 0;
        const u8* m = l3(&n);
        dtmf_end(0x43, n > 3 ? cause_of(m + 2) : 0);
      }
      return nullptr;
    case 0x36:  // STOP DTMF ACKNOWLEDGE
      if (me().v_DtmfState == 3) dtmf_end(0, 0);
      return nullptr;
    case 0x19:  // HOLD ACKNOWLEDGE
      stop(T_HOLD);
      s_cm_inst_list.a_Hold[inst()] = 2;
      cmr_CapiCall3(inst(), CAPI_CALL_HOLD_CNF, ti(), 0, 0);
      return nullptr;
    case 0x1A: {  // HOLD REJECT
      stop(T_HOLD);
      s_cm_inst_list.a_Hold[inst()] = 0;
      u16 n = 0;
      const u8* m = l3(&n);
      cmr_CapiCall3(inst(), CAPI_CALL_HOLD_CNF, ti(), 0x43, n > 3 ? cause_of(m + 2) : 0);
      return nullptr;
    }
    case 0x1D:  // RETRIEVE ACKNOWLEDGE
      stop(T_RETRIEVE);
      s_cm_inst_list.a_Hold[inst()] = 0;
      cmr_CapiCall3(inst(), CAPI_CALL_RETRIEVE_CNF, ti(), 0, 0);
      return nullptr;
    case 0x1E: {  // RETRIEVE REJECT
      stop(T_RETRIEVE);
      s_cm_inst_list.a_Hold[inst()] = 2;
      u16 n = 0;
      const u8* m = l3(&n);
      cmr_CapiCall3(inst(), CAPI_CALL_RETRIEVE_CNF, ti(), 0x43, n > 3 ? cause_of(m + 2) : 0);
      return nullptr;
    }
    case 0x17: {  // MODIFY: the phone's bearer only
      T_cc_MsgExtra x;
      x.p_Bearer = me().a_Bearer;
      x.v_BearerLength = me().v_BearerLength;
      u16 n = 0;
      const u8* m = l3(&n);
      const bool same = n >= 3 && m[2] == me().v_BearerLength && 3u + m[2] <= n &&
                        std::memcmp(m + 3, me().a_Bearer, me().v_BearerLength) == 0;
      x.v_Cause = 58;
      send(same ? 0x1F : 0x13, x);
      return nullptr;
    }
    default: return nullptr;  // NOTIFY, FACILITY, MODIFY COMPLETE / REJECT: nothing to do here
  }
}

// The first message of a network connection.
const t_OperationDescriptor* null_est_ind(t_FsmObject* obj) {
  take(obj);
  me() = T_cc_Local{};
  const u8 type = msg_type();
  if (type == 0x05) return cc_NetworkSetup();
  if (type == 0x3D) return on_status(s_cc_Null);
  return release_and_free();
}

// ---- timers ----
const t_OperationDescriptor* t303(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(CC_PROCESS, inst(), &state);
  if (state == s_cc_CnxPend) {
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x41, 32, nullptr, 0);
    return release_and_free();
  }
  me().v_Cause = 102;
  me().v_Condition |= C_NETWORK_CLEARING;
  cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x41, 38, nullptr, 0);
  return start_clearing(102);
}
const t_OperationDescriptor* t310(t_FsmObject* obj) {
  take(obj);
  cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x41, 38, nullptr, 0);
  me().v_Condition |= C_NETWORK_CLEARING;
  return start_clearing(18);
}
const t_OperationDescriptor* t313(t_FsmObject* obj) {
  take(obj);
  cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x41, 38, nullptr, 0);
  me().v_Condition |= C_NETWORK_CLEARING;
  return start_clearing(102);
}
const t_OperationDescriptor* t305(t_FsmObject* obj) {
  take(obj);
  return send_release(16);
}
const t_OperationDescriptor* t308(t_FsmObject* obj) {
  take(obj);
  if (me().v_T308Count == 0) {
    me().v_T308Count = 1;
    return send_release(102);
  }
  if ((me().v_Condition & C_USER_CLEARING) != 0) {
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_CNF, ti(), 0x41, 38, nullptr, 0);
  } else {
    cmr_CapiCall4(inst(), CAPI_CALL_DISCONNECT_IND, ti(), 0x41, 38, nullptr, 0);
  }
  return release_and_free();
}

// ---- MM release and error, re-establishment ----
const t_OperationDescriptor* mm_release(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(CC_PROCESS, inst(), &state);
  const u8 mm_cause = s_cm_cur.v_Op == MMCM_REL_IND ? cm_Bytes()[10 < cm_Length() ? 10 : 8]
                                                    : cm_Bytes()[9 < cm_Length() ? 9 : 8];
  const bool accepted = state != s_cc_CnxPend;
  report_end(true, cmr09_10FillWithLocalCause(mm_cause, accepted));
  free_call();
  return s_cc_Null;
}

const t_OperationDescriptor* mm_error_active(t_FsmObject* obj) {
  take(obj);
  me().a_SuspTimer[0] = cmr_TimerLeft(CC_PROCESS, inst(), T_HOLD);
  me().a_SuspTimer[1] = cmr_TimerLeft(CC_PROCESS, inst(), T_RETRIEVE);
  me().a_SuspTimer[2] = cmr_TimerLeft(CC_PROCESS, inst(), T_DTMF_ACTION);
  stop(T_HOLD);
  stop(T_RETRIEVE);
  stop(T_DTMF_ACTION);
  const u8 t[] = {ti()};
  const t_guf_EncodeParam p[1] = {{t[0], nullptr, 0}};
  cmr09_01BldCapiMsg(CC_PROCESS, inst(), CAPI_CALL_CDUR_SUSPEND_IND, p, 1);
  cmr_MmSimple(CC_PROCESS, inst(), MMCM_REEST_REQ, ti(), 3);
  set_state(10);
  return s_cc_ReestCnf;
}

const t_OperationDescriptor* sync_ind(t_FsmObject* obj) {
  take(obj);
  const u8 type = s_cmr_Sync_Ind_Param[1], mode = s_cmr_Sync_Ind_Param[2];
  const bool usable = (type == 1 || type == 2) && mode != 0 && mode != 0xFF;
  if (usable && (v_cm_info_mask_1_clr & 0x08) != 0) {
    const u8 data[] = {type, mode};
    cmr_CapiCall4(inst(), CAPI_CALL_INFO_IND, ti(), 2, 0, data, 2);
  }
  return nullptr;
}

const t_OperationDescriptor* reest_sync(t_FsmObject* obj) {
  take(obj);
  const u8 type = s_cmr_Sync_Ind_Param[1], mode = s_cmr_Sync_Ind_Param[2];
  if (!((type == 1 || type == 2) && mode != 0 && mode != 0xFF)) return nullptr;
  const t_OperationType timers[3] = {T_HOLD, T_RETRIEVE, T_DTMF_ACTION};
  for (u8 i = 0; i < 3; ++i) {
    if (me().a_SuspTimer[i] != 0) cmr07_06StartTimer(CC_PROCESS, inst(), timers[i], me().a_SuspTimer[i]);
    me().a_SuspTimer[i] = 0;
  }
  const t_guf_EncodeParam p[1] = {{ti(), nullptr, 0}};
  cmr09_01BldCapiMsg(CC_PROCESS, inst(), CAPI_CALL_CDUR_RESUME_IND, p, 1);
  return s_cc_Active;
}

const t_OperationDescriptor* ignore(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor* unexpected(t_FsmObject* obj) {
  take(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_13GetCurrentInstanceState(CC_PROCESS, inst(), &state);
  u8 index = 0;
  for (const t_StateName& s : s_NAMES_CC.s_States) {
    if (s.p_State == state) break;
    ++index;
  }
  cmr_Report(0x09000000u | u32(index | 0x80) << 16 | s_cm_cur.v_Op);
  return nullptr;
}

}  // namespace

#define ROW(h, op) RTK_FSM_ROW(h, RTK_NEXT_STATE_FROM_HANDLER, op)
#define IGNORE(op) RTK_FSM_ROW(ignore, nullptr, op)
#define DEFAULT_ROW RTK_FSM_ROW(unexpected, nullptr, RTK_OP_DEFAULT)
#define SAVE_ROW(list) {{.p_OpTypeToMemorize = (list)}, nullptr, RTK_OP_SAVE}
#define CLEARING_ROWS                                                            \
  ROW(data_ind, MMCM_DATA_IND), ROW(mm_release, MMCM_REL_IND), ROW(mm_release, MMCM_ERR_IND), \
      ROW(sync_ind, MMCM_SYNC_IND)

namespace {
constexpr t_OperationType s_cc_SaveInputTablePendingDTMF[] = {0x1A98, 0x1AA8, 0x1AA0, RTK_OP_LIST_END};
}

const t_OperationDescriptor s_cc_Null[] = {
    ROW(cc_SetupReq, CAPI_CALL_SETUP_REQ), ROW(cc_SetupReq, CAPI_CALL_SETUP_EMERGENCY_REQ),
    ROW(null_est_ind, MMCM_EST_IND),       ROW(null_est_ind, MMCM_DATA_IND),
    IGNORE(MMCM_REL_IND),                  IGNORE(MMCM_ERR_IND), IGNORE(MMCM_EST_CNF),
    IGNORE(CAPI_CALL_DISCONNECT_REQ),      IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ),
    IGNORE(CAPI_CALL_DTMF_SEND_REQ),       IGNORE(CAPI_CALL_HOLD_REQ), IGNORE(CAPI_CALL_RETRIEVE_REQ),
    IGNORE(CAPI_CALL_INFO_REQ),            IGNORE(CAPI_CALL_CONNECT_RSP), IGNORE(CAPI_CALL_ALERT_REQ),
    DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_CnxPend[] = {
    ROW(cc_EstCnf, MMCM_EST_CNF), ROW(t303, T303), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    ROW(mm_release, MMCM_REL_IND), ROW(mm_release, MMCM_ERR_IND), IGNORE(MMCM_SYNC_IND), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_Initiated[] = {
    CLEARING_ROWS, ROW(t303, T303), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ), IGNORE(CAPI_CALL_DTMF_SEND_REQ), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_CallProc[] = {
    CLEARING_ROWS, ROW(t310, T310), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ), IGNORE(CAPI_CALL_DTMF_SEND_REQ), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_Deliver[] = {
    CLEARING_ROWS, ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ), IGNORE(CAPI_CALL_DTMF_SEND_REQ), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_Present[] = {
    CLEARING_ROWS, ROW(cc_SetupRsp, CAPI_CALL_SETUP_RSP), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_CallCnf[] = {
    CLEARING_ROWS, ROW(cc_AlertReq, CAPI_CALL_ALERT_REQ), ROW(cc_ConnectRsp, CAPI_CALL_CONNECT_RSP),
    ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ), IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ),
    IGNORE(CAPI_CALL_DTMF_SEND_REQ), SAVE_ROW(s_cc_SaveInputTablePendingDTMF), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_Received[] = {
    CLEARING_ROWS, ROW(cc_ConnectRsp, CAPI_CALL_CONNECT_RSP), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ), IGNORE(CAPI_CALL_DTMF_SEND_REQ), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_CnxReq[] = {
    CLEARING_ROWS, ROW(t313, T313), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ), IGNORE(CAPI_CALL_DTMF_SEND_REQ),
    SAVE_ROW(s_cc_SaveInputTablePendingDTMF), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_Active[] = {
    ROW(data_ind, MMCM_DATA_IND), ROW(mm_release, MMCM_REL_IND), ROW(mm_error_active, MMCM_ERR_IND),
    ROW(sync_ind, MMCM_SYNC_IND), ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ),
    ROW(dtmf_start, CAPI_CALL_DTMF_START_REQ), ROW(dtmf_stop, CAPI_CALL_DTMF_STOP_REQ),
    ROW(dtmf_action_timeout, T_DTMF_ACTION), ROW(hold_req, CAPI_CALL_HOLD_REQ), ROW(retrieve_req, CAPI_CALL_RETRIEVE_REQ),
    ROW(hold_timeout, T_HOLD), ROW(retrieve_timeout, T_RETRIEVE), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_DiscReq[] = {
    CLEARING_ROWS, ROW(t305, T305), ROW(t303, T303), IGNORE(CAPI_CALL_DISCONNECT_REQ),
    ROW(refuse_in_clearing, CAPI_CALL_HOLD_REQ), ROW(refuse_in_clearing, CAPI_CALL_RETRIEVE_REQ),
    ROW(refuse_in_clearing, CAPI_CALL_INFO_REQ), IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ),
    IGNORE(CAPI_CALL_DTMF_SEND_REQ), IGNORE(T_DTMF_ACTION), IGNORE(T_HOLD), IGNORE(T_RETRIEVE), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_DiscInd[] = {
    CLEARING_ROWS, ROW(cc_DisconnectReq, CAPI_CALL_DISCONNECT_REQ), ROW(t305, T305),
    ROW(refuse_in_clearing, CAPI_CALL_HOLD_REQ), ROW(refuse_in_clearing, CAPI_CALL_RETRIEVE_REQ),
    ROW(refuse_in_clearing, CAPI_CALL_INFO_REQ), IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ),
    IGNORE(CAPI_CALL_DTMF_SEND_REQ), DEFAULT_ROW,
};
const t_OperationDescriptor s_cc_RelReq[] = {
    CLEARING_ROWS, ROW(t308, T308), IGNORE(CAPI_CALL_DISCONNECT_REQ),
    ROW(refuse_in_clearing, CAPI_CALL_HOLD_REQ), ROW(refuse_in_clearing, CAPI_CALL_RETRIEVE_REQ),
    ROW(refuse_in_clearing, CAPI_CALL_INFO_REQ), IGNORE(CAPI_CALL_DTMF_START_REQ), IGNORE(CAPI_CALL_DTMF_STOP_REQ),
    IGNORE(CAPI_CALL_CONNECT_RSP), IGNORE(CAPI_CALL_ALERT_REQ), DEFAULT_ROW,
};
namespace {
constexpr t_OperationType s_cc_SaveInputTableWaitReestCnf[] = {
    CAPI_CALL_DTMF_START_REQ, CAPI_CALL_DTMF_STOP_REQ, CAPI_CALL_HOLD_REQ, CAPI_CALL_RETRIEVE_REQ,
    CAPI_CALL_DISCONNECT_REQ, CAPI_CALL_INFO_REQ, CAPI_CALL_DTMF_SEND_REQ, RTK_OP_LIST_END};
}
const t_OperationDescriptor s_cc_ReestCnf[] = {
    IGNORE(MMCM_REEST_CNF), ROW(reest_sync, MMCM_SYNC_IND), ROW(mm_release, MMCM_REL_IND),
    ROW(mm_release, MMCM_ERR_IND), SAVE_ROW(s_cc_SaveInputTableWaitReestCnf), DEFAULT_ROW,
};

namespace {
constexpr t_StateName a_cc_StateNames[] = {
    {s_cc_Null, "s_cc_Null"},         {s_cc_CnxPend, "s_cc_CnxPend"}, {s_cc_Initiated, "s_cc_Initiated"},
    {s_cc_CallProc, "s_cc_CallProc"}, {s_cc_Deliver, "s_cc_Deliver"}, {s_cc_Present, "s_cc_Present"},
    {s_cc_CallCnf, "s_cc_CallCnf"},   {s_cc_Received, "s_cc_Received"}, {s_cc_CnxReq, "s_cc_CnxReq"},
    {s_cc_Active, "s_cc_Active"},     {s_cc_DiscReq, "s_cc_DiscReq"}, {s_cc_DiscInd, "s_cc_DiscInd"},
    {s_cc_RelReq, "s_cc_RelReq"},     {s_cc_ReestCnf, "s_cc_ReestCnf"},
};
}  // namespace
const t_ProcessNames s_NAMES_CC = {"CC", a_cc_StateNames, {}, {}};

void cc_InitTask() {
  for (u8 i = 0; i < CC_NB_INSTANCES; ++i) {
    t_ProcessInstance instance = 0;
    if (Rtk05_3CreateProcessInstance(CC_PROCESS, &instance) != 10) din3_0GeneralDefense(DIN_FATAL, 0x09060001, 0, 0);
    a_cc_Local[i] = T_cc_Local{};
  }
}
