// The call supervisor's operations on existing calls (hold, retrieve, swap, multiparty,
// transfer, DTMF, the network's facility information) and advice of charge (charging
// parameters, the CDUR and call-cost timers, units into the SIM's accumulated call meter
// with its pacing, the AoC initialisation and the meters' reads).
#include <cstring>

#include "audio/gaudio_session.h"
#include "sim/sap.h"
#include "spc_internal.h"
#include "supervisor/appi_ops.h"
#include "storage/param.h"
#include "supervisor/acc.h"
#include "supervisor/rap.h"
#include "supervisor/spn.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

u32 v_spc_SimAcm;
u32 v_spc_SimAcmMax;
u32 v_spc_CCM;
u32 v_spc_CurrentAcmIncrement;
u8 v_spc_SimErrorCause;
u8 v_spc_EndOfInitAck;
u8 v_spc_InitId;
t_upv_RcvObject s_spc_SaveProcessInfo;

namespace {

constexpr u8 kIdxAcm = 41;
constexpr u8 kIdxAcmMax = 40;
constexpr u8 kSapProcess = 20;
constexpr u8 kInvoke = 0xA1;
constexpr u8 kReturnResult = 0xA2;
constexpr u8 kSplitMpty = 121, kRetrieveMpty = 122, kHoldMpty = 123, kBuildMpty = 124, kExplicitCt = 126;
constexpr t_hee_BlockNameId kLastCallCostBlock = 0x0F19;

u8 v_spc_CallOperationInstance;
u8 v_spc_CallHoldReqInstance;
u32 v_spc_PrevRoundCCM;
u8 v_spc_CdurTimers;
u8 v_spc_SimElement;
u32 a_spc_NbACMIncrementation[SPC_MAX_CALLS];
u32 a_spc_CurrentCDURValue[SPC_MAX_CALLS];
u8 a_spc_AcmUpdatedInSim[SPC_MAX_CALLS];
u8 a_spc_CallCostTimerResumed[SPC_MAX_CALLS];
u8 a_spc_NewCAIValuesReceived[SPC_MAX_CALLS];

template <class T>
T* received(const t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}
// The call-manager primitives on existing calls carry their parameters as bytes.
const u8* params(const t_FsmObject* obj) { return received<u8>(obj) + sizeof(t_MsgHeader); }
u32 param_length(const t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress->v_Length - sizeof(t_MsgHeader); }

t_TimerID cdur_timer(u8 i) { return spc_TimerId(t_OperationType(SPC_TIMER_CDUR_OP0 + 8 * i)); }
t_TimerID cost_timer(u8 i) { return spc_TimerId(t_OperationType(SPC_TIMER_COST_OP0 + 8 * i)); }
t_Mailbox_id mailbox() { return Rtk06_3DetermineTaskNumber(SPC_PROCESS); }

bool active(const t_spc_Call* c) { return c != nullptr && c->v_CallState == 11 && c->v_HoldState == 0; }
bool held(const t_spc_Call* c) { return c != nullptr && c->v_CallState == 11 && c->v_HoldState == 2; }
bool operation_running() {
  return s_spc_Indicators.v_SwapIndicator != 0 || s_spc_Indicators.v_EctIndicator != 0 ||
         s_spc_Indicators.v_MptyIndicator != 0xFF;
}

void send_ti(t_OperationType op, u8 ti) {
  const u8 p[] = {ti};
  spc_SendPrimitive(op, p, sizeof p);
}

void send_invoke(u8 ti, u8 operation) {
  const u8 p[] = {ti, 32, 0, 2, kInvoke, operation};
  spc_SendPrimitive(CALL_INFO_REQ, p, sizeof p);
}

void call_answer(u8 instance, t_OperationType op, u8 call_id) {
  auto* m = upv0_3NewMessage<t_spc_AppiCallCnf>();
  spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
  m->v_CallId = call_id;
  spc_ToRequester(instance, op, m);
}

void call_error(t_OperationType op, u8 select, u8 cause, u8 call_id) {
  auto* m = upv0_3NewMessage<t_spc_AppiCallErr>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
  m->v_CallId = call_id;
  spc_ToSender(op, m);
}

void notify(u8 instance, u8 id) {
  auto* n = upv0_3NewMessage<t_spc_AppiNotification>();
  n->v_CallId = spc_Call(instance)->v_CallId;
  n->v_NotificationId = id;
  spc3_01SendMsgAppiInd(APPI_CALL_NOTIFICATION_IND, n, instance);
}

// Hold (hold state 1) or retrieve (3) of a record; a multiparty member takes the whole
// multiparty with it through a facility invoke.
void spc1_91HoldRetrieveCall(u8 instance, bool hold) {
  t_spc_Call* c = spc_Call(instance);
  const u8 next = hold ? 1 : 3;
  if (c->v_MptyState == 2) {
    for (t_spc_Call* m : p_spc_Call) {
      if (m != nullptr && m->v_CallState == 11 && m->v_MptyState == 2) m->v_HoldState = next;
    }
    s_spc_Indicators.v_MptyIndicator = hold ? kHoldMpty : kRetrieveMpty;
    send_invoke(c->v_Ti, s_spc_Indicators.v_MptyIndicator);
    return;
  }
  c->v_HoldState = next;
  send_ti(hold ? CALL_HOLD_REQ : CALL_RETRIEVE_REQ, c->v_Ti);
}

const t_OperationDescriptor* hold_or_retrieve(t_FsmObject* obj, bool hold) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const u8 call_id = received<t_spc_AppiHoldReq>(obj)->v_CallId;
  const t_OperationType err = hold ? APPI_CALL_HOLD_ERR : APPI_CALL_RETRIEVE_ERR;
  const u8 instance = spc_FindByCallId(call_id);
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) {
    call_error(err, SPC_CAUSE_SELECT, SPC_CAUSE_UNKNOWN_CALL, call_id);
  } else if (s_spc_Indicators.v_SwapIndicator != 0) {
    call_error(err, SPC_CAUSE_SELECT, SPC_CAUSE_BUSY, call_id);
  } else if ((hold ? !active(c) : !held(c)) || c->v_MptyState != 0) {
    call_error(err, SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED, call_id);
  } else {
    c->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
    if (!hold) spc3_02SwitchAudioReq(instance, 0x10, 1);
    spc1_91HoldRetrieveCall(instance, hold);
  }
  return nullptr;
}

void swap_failed_trace() {
  tra1_3trace(SPC_PROCESS, "\n - SPC - retrieve operation has failed (swap): single call is not retrieved");
}

// ---- charging helpers -------------------------------------------------------------------------------------------
// Tenths of a second to ticks of two TDMA frames.
u32 ticks_of(u32 tenths) { return (tenths * 100000u / 4615u) / 2u + 1u; }

void stop_counting(u8 i) {
  RtkStopTimer(cdur_timer(i));
  RtkStopTimer(cost_timer(i));
  a_spc_NbACMIncrementation[i] = 1;
}

void spc1_09SendCallListenReq() {
  const bool known = v_spc_SimAcm != SPC_UNKNOWN_METER && v_spc_SimAcmMax != SPC_UNKNOWN_METER;
  const u8 config = s_spc_Indicators.v_AocAvailableInSim != 0 && known && s_spc_Indicators.v_SimIncreaseErrorStatus == 0 &&
                            upv_AccessMayBeMade(upv1_13TestAllAccessFiles(kIdxAcm)) &&
                            upv_AccessMayBeMade(upv1_10AcmFileIncrease()) &&
                            upv_AccessMayBeMade(upv1_13TestAllAccessFiles(kIdxAcmMax))
                        ? 2
                        : 1;
  if (config == s_spc_Indicators.v_AocConfiguration) return;
  s_spc_Indicators.v_AocConfiguration = config & 3;
  const u8 p[] = {u8(config == 2 ? 0x78 : 0x38), 0xE1, 0xFF};
  spc_SendPrimitive(CALL_LISTEN_REQ, p, sizeof p);
}

// The ACMmax test: 1 when it released the call.
u8 spc3_25DisconnectCallWithAoc(u8 i) {
  t_spc_Call* c = spc_Call(i);
  if (s_spc_Indicators.v_AocAvailableInSim != 0 && (c->v_AocState == 2 || c->v_AocState == 3) &&
      ((v_spc_SimAcm == SPC_UNKNOWN_METER && c->v_LineId == 0) || v_spc_SimAcmMax == SPC_UNKNOWN_METER)) {
    spc_SendDisconnectReq(c->v_Ti, SPC_CC_CAUSE_SELECT, 16);
    c->v_CallState = 14;
    return 1;
  }
  if (c->v_AocState == 3 && s_spc_Indicators.v_AocAvailableInSim != 0 && v_spc_SimAcmMax != 0 &&
      v_spc_SimAcm >= v_spc_SimAcmMax) {
    RtkStopTimer(cdur_timer(i));
    RtkStopTimer(cost_timer(i));
    a_spc_NbACMIncrementation[i] = 1;
    spc_SendDisconnectReq(c->v_Ti, SPC_CC_CAUSE_SELECT, 68);
    c->v_CallState = 15;
    return 1;
  }
  return 0;
}

void send_increase(u32 units, u8 priority) {
  auto* m = upv0_3NewMessage<t_sap_RecordIncreaseReq>();
  m->v_IndexId = kIdxAcm;
  m->v_Length = 3;
  m->a_ValueAdd[0] = u8(units >> 16);
  m->a_ValueAdd[1] = u8(units >> 8);
  m->a_ValueAdd[2] = u8(units);
  if (priority != 0) {
    Rtk05_5SendMsgPrioToProcess(SPC_PROCESS, kSapProcess, MOBI_SAP_RECORD_INCREASE_REQ, &m->s_Header);
  } else {
    Rtk05_2SendMsgToProcess(SPC_PROCESS, kSapProcess, MOBI_SAP_RECORD_INCREASE_REQ, &m->s_Header);
  }
}

// Adds units to the local ACM: a meter that is unknown stays unknown.
void add_local_acm(u32 units) {
  if (v_spc_SimAcm != SPC_UNKNOWN_METER) v_spc_SimAcm += units;
}

// Gives `units` to the SIM (paced); 1 when done or waiting, 0 when the ACM cannot grow.
u8 spc1_08SendSimAcmIncreaseReq(u8 priority, u32 units) {
  if (upv_AccessMayBeMade(upv1_10AcmFileIncrease())) {
    if (priority != 0 || s_spc_Indicators.v_SimIncreaseAllowed != 0) {
      send_increase(units, priority);
      s_spc_Indicators.v_SimIncreaseAllowed = 0;
      RtkStartTimer(spc_TimerId(SPC_TIMER_GUARD_OP), mailbox(), SPC_ACM_GUARD_TICKS, 0, 1);
      if (v_spc_CurrentAcmIncrement == 0) add_local_acm(units);
      v_spc_CurrentAcmIncrement = 0;
    } else {
      v_spc_CurrentAcmIncrement += units;
      add_local_acm(units);
    }
    return 1;
  }
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    if (p_spc_Call[i] == nullptr) continue;
    RtkStopTimer(cdur_timer(i));
    RtkStopTimer(cost_timer(i));
    a_spc_NbACMIncrementation[i] = 1;
  }
  v_spc_CurrentAcmIncrement = 0;
  s_spc_Indicators.v_AocAvailableInSim = 0;
  spc1_09SendCallListenReq();
  spc3_35DisconnectCalls(16);
  return 0;
}

u8 spc3_28IncreaseAcmInSim(u8 i, u32 units) {
  if (spc3_25DisconnectCallWithAoc(i) != 0) return 0;
  return spc1_08SendSimAcmIncreaseReq(0, units);
}

// Adds an increment (thousandths) to the call and the CCM; whole units go to the SIM.
u8 add_units(u8 i, u32 increment) {
  t_spc_Call* c = spc_Call(i);
  c->v_Cost += increment;
  v_spc_CCM += increment;
  const u32 rounded = (v_spc_CCM + 999) / 1000;
  if (rounded != v_spc_PrevRoundCCM) {
    if (spc3_28IncreaseAcmInSim(i, rounded - v_spc_PrevRoundCCM) == 0) {
      c->v_Cost -= increment;
      if (v_spc_CCM != 0) v_spc_CCM -= increment;
      return 0;
    }
    v_spc_PrevRoundCCM = rounded;
  }
  a_spc_AcmUpdatedInSim[i] = 1;
  return 1;
}

// Units: `increment` given (a unit increment e4 x e3), or 0 for one interval in force.
u8 spc3_22UpdateAcmInSim(u8 i, u32 increment) {
  t_spc_AocParameter* a = spc_Call(i)->p_Aoc;
  a_spc_AcmUpdatedInSim[i] = 0;
  if (increment == 0) {
    increment = u32(a->v_UnitsPerInterval) * a->v_ScalingFactor;
    a->v_UnitsPerInterval = a->v_e1;
    a->v_TimeInterval = a->v_e2;
    a->v_ScalingFactor = a->v_e3 & 0x3FFF;
  }
  return add_units(i, increment);
}

u8 spc3_23UpdateAcmInSimWithTickPrecision(u8 i) {
  a_spc_AcmUpdatedInSim[i] = 0;
  const u32 elapsed = 0xFFFFFFFFu - RtkTimerExtractValue(cost_timer(i));
  if (elapsed / a_spc_NbACMIncrementation[i] < a_spc_CurrentCDURValue[i]) return 1;
  ++a_spc_NbACMIncrementation[i];
  return spc3_22UpdateAcmInSim(i, 0);
}

void start_periodic(u8 i, t_spc_AocParameter* a) {
  const u32 t = ticks_of(a->v_e2);
  RtkStartTimer(cdur_timer(i), mailbox(), t / 2, 1, 1);
  a_spc_CurrentCDURValue[i] = t - 1;
  RtkStartTimer(cost_timer(i), mailbox(), 0xFFFFFFFF, 1, 1);
  a->v_CdurTimerState = 2;
}

void start_initial(u8 i, t_spc_AocParameter* a) {
  RtkStartTimer(cdur_timer(i), mailbox(), ticks_of(a->v_e7), 0, 1);
  a->v_e7 = 0;
  a->v_CdurTimerState = 1;
}

void read_param(const u8*& p, const u8* end, u16* field) {
  if (p >= end) return;
  const u8 n = p[0];
  if (n == 1 && p + 1 < end) *field = p[1];
  if (n == 2 && p + 2 < end) *field = u16(p[1] << 8 | p[2]);
  p += 1u + n;
}

void spc1_14DecodeChargingInfo(u8 i, u8 service, const u8* value, const u8* end) {
  t_spc_Call* c = spc_Call(i);
  c->v_AocState = service == 0x72 ? 3 : 2;
  if (c->v_CallState == 12) return;
  bool fresh = false;
  if (c->p_Aoc == nullptr) {
    c->p_Aoc = static_cast<t_spc_AocParameter*>(RtkGetMemory(sizeof(t_spc_AocParameter)));
    std::memset(c->p_Aoc, 0, sizeof *c->p_Aoc);
    ++v_spc_CdurTimers;
    fresh = true;
  } else {
    c->p_Aoc->v_e7 = 0;
  }
  t_spc_AocParameter* a = c->p_Aoc;
  const u8* p = value;
  u16 skip = 0;
  read_param(p, end, &a->v_e1);
  read_param(p, end, &a->v_e2);
  read_param(p, end, &a->v_e3);
  read_param(p, end, &a->v_e4);
  read_param(p, end, &skip);
  read_param(p, end, &skip);
  read_param(p, end, &a->v_e7);
  if (a->v_e3 == 0 || a->v_e1 + a->v_e4 == 0 || a->v_e2 + a->v_e4 + a->v_e7 == 0) c->v_AocState = 1;
  if (fresh || a->v_CdurTimerState == 0) {
    a->v_UnitsPerInterval = a->v_e1;
    a->v_TimeInterval = a->v_e2;
    a->v_ScalingFactor = a->v_e3 & 0x3FFF;
    if (spc3_25DisconnectCallWithAoc(i) != 0) return;
  }
  bool started = false;
  if (fresh || (a->v_CdurTimerState == 0 && a->v_e7 + a->v_e2 != 0)) {
    started = true;
    a_spc_NbACMIncrementation[i] = 1;
    if (a->v_e7 != 0) {
      start_initial(i, a);
    } else if (a->v_e2 != 0) {
      start_periodic(i, a);
    }
  }
  if (!started && (a->v_e7 != 0 || a->v_e2 != 0)) a_spc_NewCAIValuesReceived[i] = 1;
  if (!started && a->v_e2 != 0) a->v_CdurTimerState = 1;
  if (a->v_e4 != 0 && spc3_22UpdateAcmInSim(i, u32(a->v_e4) * a->v_e3) != 0 && a_spc_AcmUpdatedInSim[i] != 0) {
    spc2_07SendAppiCallCostInd(i);
  }
}

// ---- the multiparty answer ---------------------------------------------------------------------------------
void spc1_16DecodeMptyOperation(u8 instance, u8 component, u8 error, u8 operation) {
  s_spc_Indicators.v_MptyIndicator = 0xFF;
  v_spc_CallOperationInstance = instance;
  const bool ok = component == kReturnResult;
  switch (operation) {
    case kSplitMpty:
      for (t_spc_Call* c : p_spc_Call) {
        if (active(c) && c->v_MptyState == 3) c->v_MptyState = ok ? 0 : 2;
      }
      if (ok) {
        for (t_spc_Call* c : p_spc_Call) {
          if (c != nullptr && c->v_MptyState == 2) c->v_HoldState = 2;
        }
      }
      break;
    case kRetrieveMpty:
      for (t_spc_Call* c : p_spc_Call) {
        if (c != nullptr && c->v_CallState == 11 && c->v_HoldState == 3) c->v_HoldState = ok ? 0 : 2;
      }
      break;
    case kHoldMpty:
      for (t_spc_Call* c : p_spc_Call) {
        if (c != nullptr && c->v_CallState == 11 && c->v_HoldState == 1) c->v_HoldState = ok ? 2 : 0;
      }
      break;
    case kBuildMpty:
      for (t_spc_Call* c : p_spc_Call) {
        if (c == nullptr || c->v_CallState != 11) continue;
        if (c->v_MptyState == 1) {
          if (ok) {
            c->v_HoldState = 0;
            c->v_MptyState = 2;
          } else {
            c->v_MptyState = 0;
          }
        } else if (ok && c->v_MptyState == 2) {
          c->v_HoldState = 0;
        }
      }
      break;
    default: return;
  }
  if ((operation == kRetrieveMpty || operation == kHoldMpty) && s_spc_Indicators.v_SwapIndicator != 0) {
    const u8 bit = operation == kRetrieveMpty ? 0x02 : 0x01;
    const u8 fail = operation == kRetrieveMpty ? 0x16 : 0x0D;
    s_spc_Indicators.v_SwapStatus = (s_spc_Indicators.v_SwapStatus | (ok ? bit : fail)) & 0x1F;
    if (!ok) swap_failed_trace();
    spc1_97EndOfSwapOperation(component, error);
    return;
  }
  const u8 to = v_spc_CallOperationInstance;
  if (ok) {
    auto* m = upv0_3NewMessage<t_spc_AppiMptyCnf>();
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    m->v_MptyOperation = operation;
    spc_ToRequester(to, APPI_CALL_MPTY_CNF, m);
    if (operation == kHoldMpty) spc3_02SwitchAudioReq(to, 0x13, 0);
  } else {
    auto* m = upv0_3NewMessage<t_spc_AppiMptyErr>();
    m->v_CauseSelect = component;
    m->v_Cause = error;
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    m->v_MptyOperation = operation;
    spc_ToRequester(to, APPI_CALL_MPTY_ERR, m);
    if (operation == kRetrieveMpty) spc3_02SwitchAudioReq(to, 0x11, 0);
  }
  v_spc_CallOperationInstance = SPC_NO_INSTANCE;
}

}  // namespace

// ---- requests -----------------------------------------------------------------------------------------------------
const t_OperationDescriptor* spc2_40AppiCallHoldReq(t_FsmObject* obj) { return hold_or_retrieve(obj, true); }
const t_OperationDescriptor* spc2_41AppiCallRetrieveReq(t_FsmObject* obj) { return hold_or_retrieve(obj, false); }

const t_OperationDescriptor* spc2_42AppiCallSwapReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  auto refuse = [](u8 cause) {
    auto* m = upv0_3NewMessage<t_spc_AppiSwapErr>();
    m->v_CauseSelect = SPC_CAUSE_SELECT;
    m->v_Cause = cause;
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    m->v_SwapErrCause = 3;
    spc_ToSender(APPI_CALL_SWAP_ERR, m);
  };
  if (operation_running()) {
    refuse(SPC_CAUSE_BUSY);
    return nullptr;
  }
  u8 a = SPC_NO_INSTANCE, h = SPC_NO_INSTANCE;
  for (u8 i = 0; i < SPC_MAX_CALLS && (a == SPC_NO_INSTANCE || h == SPC_NO_INSTANCE); ++i) {
    const t_spc_Call* c = p_spc_Call[i];
    if (c == nullptr || c->v_CallState != 11 || (c->v_MptyState != 0 && c->v_MptyState != 2)) continue;
    if (c->v_HoldState == 0 && a == SPC_NO_INSTANCE) a = i;
    if (c->v_HoldState == 2 && h == SPC_NO_INSTANCE) h = i;
  }
  if (a == SPC_NO_INSTANCE || h == SPC_NO_INSTANCE) {
    refuse(SPC_CAUSE_NOT_ALLOWED);
    return nullptr;
  }
  s_spc_Indicators.v_SwapIndicator = 1;
  s_spc_Indicators.v_SwapStatus = 0;
  v_spc_CallOperationInstance = a;
  spc_Call(a)->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  spc_Call(h)->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  spc1_91HoldRetrieveCall(a, true);
  spc1_91HoldRetrieveCall(h, false);
  return nullptr;
}

const t_OperationDescriptor* spc2_43AppiCallMptyReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const auto* req = received<t_spc_AppiMptyReq>(obj);
  const u8 op = req->v_MptyOperation;
  auto refuse = [op](u8 cause) {
    auto* m = upv0_3NewMessage<t_spc_AppiMptyErr>();
    m->v_CauseSelect = SPC_CAUSE_SELECT;
    m->v_Cause = cause;
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    m->v_MptyOperation = op;
    spc_ToSender(APPI_CALL_MPTY_ERR, m);
  };
  if (operation_running()) {
    refuse(SPC_CAUSE_BUSY);
    return nullptr;
  }
  u8 acted = SPC_NO_INSTANCE;
  switch (op) {
    case kSplitMpty: {
      const u8 i = spc_FindByCallId(req->v_CallId);
      t_spc_Call* c = spc_Call(i);
      if (c == nullptr) {
        refuse(SPC_CAUSE_UNKNOWN_CALL);
        return nullptr;
      }
      if (active(c) && c->v_MptyState == 2) {
        c->v_MptyState = 3;
        acted = i;
      }
      break;
    }
    case kRetrieveMpty:
    case kHoldMpty:
      for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
        t_spc_Call* c = p_spc_Call[i];
        if (c == nullptr || c->v_CallState != 11 || c->v_MptyState != 2) continue;
        if (op == kRetrieveMpty && c->v_HoldState == 2) {
          c->v_HoldState = 3;
          acted = i;
        } else if (op == kHoldMpty && c->v_HoldState == 0) {
          c->v_HoldState = 1;
          acted = i;
        }
      }
      break;
    case kBuildMpty: {
      u8 a = SPC_NO_INSTANCE, h = SPC_NO_INSTANCE;
      for (u8 i = 0; i < SPC_MAX_CALLS && (a == SPC_NO_INSTANCE || h == SPC_NO_INSTANCE); ++i) {
        const t_spc_Call* c = p_spc_Call[i];
        if (c == nullptr || c->v_CallState != 11 || c->v_MptyState != 0) continue;
        if (c->v_HoldState == 0 && a == SPC_NO_INSTANCE) a = i;
        if (c->v_HoldState == 2 && h == SPC_NO_INSTANCE) h = i;
      }
      if (a != SPC_NO_INSTANCE && h != SPC_NO_INSTANCE) {
        spc_Call(a)->v_MptyState = 1;
        spc_Call(h)->v_MptyState = 1;
        acted = a;
        break;
      }
      u8 single = SPC_NO_INSTANCE;
      bool member = false;
      for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
        const t_spc_Call* c = p_spc_Call[i];
        if (c == nullptr || c->v_CallState != 11 || (c->v_HoldState != 0 && c->v_HoldState != 2)) continue;
        if (c->v_MptyState == 0 && single == SPC_NO_INSTANCE) single = i;
        if (c->v_MptyState == 2) member = true;
      }
      if (single != SPC_NO_INSTANCE && member) {
        spc_Call(single)->v_MptyState = 1;
        acted = single;
      }
      break;
    }
    default: break;
  }
  if (acted == SPC_NO_INSTANCE) {
    refuse(SPC_CAUSE_NOT_ALLOWED);
    return nullptr;
  }
  s_spc_Indicators.v_MptyIndicator = op;
  v_spc_CallOperationInstance = acted;
  spc_Call(acted)->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  if (op == kRetrieveMpty) spc3_02SwitchAudioReq(acted, 0x10, 1);
  send_invoke(spc_Call(acted)->v_Ti, op);
  return nullptr;
}

const t_OperationDescriptor* spc2_44AppiCallEctReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  auto refuse = [](u8 cause) {
    auto* m = upv0_3NewMessage<t_spc_AppiEctErr>();
    m->v_CauseSelect = SPC_CAUSE_SELECT;
    m->v_Cause = cause;
    spc_ToSender(APPI_CALL_ECT_ERR, m);
  };
  if (operation_running()) {
    refuse(SPC_CAUSE_BUSY);
    return nullptr;
  }
  u8 h = SPC_NO_INSTANCE, other = SPC_NO_INSTANCE;
  for (u8 i = 0; i < SPC_MAX_CALLS && (h == SPC_NO_INSTANCE || other == SPC_NO_INSTANCE); ++i) {
    const t_spc_Call* c = p_spc_Call[i];
    if (c == nullptr) continue;
    if (h == SPC_NO_INSTANCE && held(c) && c->v_MptyState == 0) {
      h = i;
    } else if (other == SPC_NO_INSTANCE && ((active(c) && c->v_MptyState == 0) || c->v_CallState == 6)) {
      other = i;
    }
  }
  if (h == SPC_NO_INSTANCE || other == SPC_NO_INSTANCE) {
    refuse(SPC_CAUSE_NOT_ALLOWED);
    return nullptr;
  }
  s_spc_Indicators.v_EctIndicator = 1;
  v_spc_CallOperationInstance = h;
  spc_Call(h)->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  send_invoke(spc_Call(h)->v_Ti, kExplicitCt);
  return nullptr;
}

namespace {
// The DTMF targets: the active record with the lowest transaction, else every set-up.
template <class F>
void for_dtmf_targets(F send) {
  u8 best = SPC_NO_INSTANCE;
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    const t_spc_Call* c = p_spc_Call[i];
    if (active(c) && (best == SPC_NO_INSTANCE || c->v_Ti < p_spc_Call[best]->v_Ti)) best = i;
  }
  if (best != SPC_NO_INSTANCE) {
    send(best);
    return;
  }
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    const t_spc_Call* c = p_spc_Call[i];
    if (c != nullptr && c->v_CallState >= 1 && c->v_CallState <= 10) send(i);
  }
}
}  // namespace

const t_OperationDescriptor* spc2_50AppiCallDtmfReq(t_FsmObject* obj) {
  const auto* req = received<t_spc_AppiDtmfReq>(obj);
  const u8 type = req->v_TransmitType;
  const u8 digit = u8(req->v_Digit);
  for_dtmf_targets([type, digit](u8 i) {
    const t_spc_Call* c = spc_Call(i);
    // One network does not take tones on a multiparty.
    if (c->v_MptyState == 2 && spn1_141GetVisitedMcc() == 0x32F4 && spn1_142GetVisitedMnc() == 0x33) return;
    if (type == 1 || type == 2) {
      const u8 p[] = {c->v_Ti, digit};
      spc_SendPrimitive(CALL_DTMF_START_REQ, p, sizeof p);
    }
    if (type == 0 || type == 2) send_ti(CALL_DTMF_STOP_REQ, c->v_Ti);
  });
  return nullptr;
}

const t_OperationDescriptor* spc2_51AppiCallDtmfSendReq(t_FsmObject* obj) {
  const auto* req = received<t_spc_AppiDtmfSendReq>(obj);
  const u8 n = u8(strnlen(req->a_DtmfBuffer, sizeof req->a_DtmfBuffer));
  for_dtmf_targets([req, n](u8 i) {
    u8 p[2 + SPC_DTMF_BUFFER];
    p[0] = spc_Call(i)->v_Ti;
    p[1] = n;
    std::memcpy(p + 2, req->a_DtmfBuffer, n);
    spc_SendPrimitive(CALL_DTMF_SEND_REQ, p, 2u + n);
  });
  return nullptr;
}

const t_OperationDescriptor* spc1_103DtmfSendFinishInd(t_FsmObject* obj) {
  if (param_length(obj) < 3) return nullptr;
  const u8* p = params(obj);
  auto* m = upv0_3NewMessage<t_spc_AppiDtmfSendFinishInd>();
  m->v_TransactionId = p[0];
  m->v_CauseSelect = p[1];
  m->v_Cause = p[2];
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_STK_PROCESS, 0, APPI_CALL_DTMF_SEND_FINISH_IND, m);
  return nullptr;
}

// ---- hold and retrieve answers, swap ------------------------------------------------------------------------------
namespace {
const t_OperationDescriptor* hold_retrieve_cnf(t_FsmObject* obj, bool hold) {
  if (param_length(obj) < 3) return nullptr;
  const u8* p = params(obj);
  const u8 i = spc_FindByTi(p[0]);
  t_spc_Call* c = spc_Call(i);
  if (c == nullptr) return nullptr;
  const u8 select = p[1], cause = p[2];
  if (s_spc_Indicators.v_SwapIndicator != 0) {
    const bool ok = select == 0 || (select == 0x41 && cause == 7);
    u8 status = s_spc_Indicators.v_SwapStatus;
    if (hold) {
      status |= ok ? 0x01 : 0x0D;
      c->v_HoldState = ok ? 2 : 0;
      v_spc_CallHoldReqInstance = i;
    } else {
      status |= ok ? 0x02 : 0x16;
      if (!ok) swap_failed_trace();
      c->v_HoldState = ok ? 0 : 2;
    }
    s_spc_Indicators.v_SwapStatus = status & 0x1F;
    v_spc_CallOperationInstance = i;
    spc1_97EndOfSwapOperation(select, cause);
    return nullptr;
  }
  if (hold) {
    if (select == 0) {
      c->v_HoldState = 2;
      s_spc_TransmitProcessInfo = c->s_TransmitProcessInfo;
      s_spc_TransmitProcessInfo.v_ProcessInst = 0;
      auto* m = upv0_3NewMessage<t_spc_AppiCallCnf>();
      spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
      m->v_CallId = c->v_CallId;
      spc_ToSender(APPI_CALL_HOLD_CNF, m);
      spc3_02SwitchAudioReq(i, 0x13, 0);
    } else if (c->v_HoldState == 2) {
      spc_ReportNonFatal(0x65012801);
    } else {
      c->v_HoldState = 0;
      s_spc_TransmitProcessInfo = c->s_TransmitProcessInfo;
      call_error(APPI_CALL_HOLD_ERR, select, cause, c->v_CallId);
    }
  } else {
    if (select == 0) {
      c->v_HoldState = 0;
      call_answer(i, APPI_CALL_RETRIEVE_CNF, c->v_CallId);
    } else if (c->v_HoldState == 0) {
      spc_ReportNonFatal(0x65012977);
    } else {
      c->v_HoldState = 2;
      s_spc_TransmitProcessInfo = c->s_TransmitProcessInfo;
      call_error(APPI_CALL_RETRIEVE_ERR, select, cause, c->v_CallId);
      spc3_02SwitchAudioReq(i, 0x11, 0);
    }
  }
  return nullptr;
}
}  // namespace

const t_OperationDescriptor* spc1_40CallHoldCnf(t_FsmObject* obj) { return hold_retrieve_cnf(obj, true); }
const t_OperationDescriptor* spc1_41CallRetrieveCnf(t_FsmObject* obj) { return hold_retrieve_cnf(obj, false); }

void spc1_97EndOfSwapOperation(u8 select, u8 cause) {
  const u8 status = s_spc_Indicators.v_SwapStatus;
  const u8 to = v_spc_CallOperationInstance;
  if (status == 3) {
    auto* m = upv0_3NewMessage<t_spc_AppiSwapCnf>();
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    spc_ToRequester(to, APPI_CALL_SWAP_CNF, m);
  } else if ((status & 0x07) == 0x07) {
    auto* m = upv0_3NewMessage<t_spc_AppiSwapErr>();
    m->v_CauseSelect = select;
    m->v_Cause = cause;
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    m->v_SwapErrCause = u8((status >> 3) & 3);
    spc_ToRequester(to, APPI_CALL_SWAP_ERR, m);
  } else {
    return;
  }
  v_spc_CallOperationInstance = SPC_NO_INSTANCE;
  v_spc_CallHoldReqInstance = SPC_NO_INSTANCE;
  s_spc_Indicators.v_SwapIndicator = 0;
  s_spc_Indicators.v_SwapStatus = 0;
}

void spc_SwapRelease(u8 instance, u8 select, u8 cause) {
  const t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) return;
  u8 status = s_spc_Indicators.v_SwapStatus;
  if (instance == v_spc_CallHoldReqInstance) {
    tra1_3trace(SPC_PROCESS, "\n - SPC - active call is disconnected: hold operation already achieved (swap)");
    status &= 0x03;
    v_spc_CallHoldReqInstance = SPC_NO_INSTANCE;
  } else if (c->v_HoldState == 1) {
    status |= 0x01;
  } else if (c->v_HoldState == 3) {
    status |= 0x02;
  }
  s_spc_Indicators.v_SwapStatus = status & 0x1F;
  v_spc_CallOperationInstance = instance;
  spc1_97EndOfSwapOperation(select, cause);
}

// ---- facility information --------------------------------------------------------------------------------------
void spc1_17DecodeFacility(u8 instance, const u8* value, u8 length) {
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || length < 2) return;
  const u8* end = value + length;
  const u8 component = value[0], error = value[1];
  const u8* p = value + 2;
  u8 service = 0;
  bool has_service = false, has_status = false;
  u8 status = 0;
  if (p < end && p[0] == 1 && p + 1 < end) {
    has_service = true;
    service = p[1];
    p += 2;
  } else if (p < end) {
    ++p;
  }
  if (p < end && p[0] == 1 && p + 1 < end) {
    has_status = true;
    status = p[1];
    p += 2;
  } else if (p < end) {
    ++p;
  }
  const u8* optional = p;  // the chain of optional fields {length, bytes}
  const bool invoke = component == kInvoke;
  if (!invoke && s_spc_Indicators.v_MptyIndicator != 0xFF && c->v_MptyState != 0) {
    spc1_16DecodeMptyOperation(instance, component, error, s_spc_Indicators.v_MptyIndicator);
    return;
  }
  if (!invoke && s_spc_Indicators.v_EctIndicator != 0) {
    s_spc_Indicators.v_EctIndicator = 0;
    const u8 to = v_spc_CallOperationInstance;
    v_spc_CallOperationInstance = SPC_NO_INSTANCE;
    if (component == kReturnResult) {
      spc_ToRequester(to, APPI_CALL_ECT_CNF, upv0_3NewMessage<t_upv_AppiMsgHeader>());
    } else {
      auto* m = upv0_3NewMessage<t_spc_AppiEctErr>();
      m->v_CauseSelect = component;
      m->v_Cause = error;
      spc_ToRequester(to, APPI_CALL_ECT_ERR, m);
    }
    return;
  }
  if (!invoke && c->v_CallState == 13) {
    v_spc_CallDeflectionCauseSelect = component;
    v_spc_CallDeflectionCause = error;
    return;
  }
  const bool two = optional < end && optional[0] == 2 && optional + 2 < end;
  if (!invoke && has_service && service == 0x24) {
    notify(instance, two ? u8(0x80 | optional[2]) : 0x84);
    return;
  }
  const bool forwarding = service >= 0x20 && service <= 0x2F && service != 0x24;
  const bool barring = service >= 0x90 && service <= 0x9F;
  if (has_service && (forwarding || barring) && has_status && status != 0) {
    notify(instance, service);
    if (barring) c->v_DisconnectCause = SPC_CAUSE_BARRED;
    return;
  }
  if (has_service && service == 0x24) {
    notify(instance, two ? u8(0x80 | optional[2]) : 0x81);
    return;
  }
  if (two) {
    const u8 bits = optional[2] & 0x1F;
    for (u8 b = 0; b < 5; ++b) {
      if ((bits >> b & 1) != 0) {
        notify(instance, u8(5 + b));
        return;
      }
    }
    if (optional[1] != 0) notify(instance, optional[1]);
    return;
  }
  // The optional fields in turn: notification, charging, closed user group, hold.
  const u8* field[4] = {};
  const u8* q = optional;
  for (u8 k = 0; k < 4 && q < end; ++k) {
    field[k] = q;
    q += 1u + q[0];
  }
  auto length_of = [&](u8 k) -> u8 { return field[k] != nullptr ? field[k][0] : 0; };
  auto fits = [&](u8 k) { return field[k] != nullptr && field[k] + 1 + field[k][0] <= end; };
  if (length_of(1) != 0) {
    if ((service == 0x71 || service == 0x72) && fits(1)) {
      spc1_14DecodeChargingInfo(instance, service, field[1] + 1, field[1] + 1 + field[1][0]);
    }
    return;
  }
  if (length_of(2) != 0) {
    const u8 n = length_of(2);
    if (fits(2) && (n == 1 || n == 2)) {
      auto* m = upv0_3NewMessage<t_spc_AppiCugInfoInd>();
      m->v_CugIndex = n == 1 ? field[2][1] : u16(field[2][1] << 8 | field[2][2]);
      m->v_CallId = c->v_CallId;
      spc3_01SendMsgAppiInd(APPI_CALL_CUG_INFO_IND, m, instance);
    }
    return;
  }
  if (length_of(3) >= 2 && fits(3) && field[3][1] != 0) notify(instance, u8(0x40 + field[3][2]));
}

// ---- charging ------------------------------------------------------------------------------------------------------
void spc2_07SendAppiCallCostInd(u8 instance) {
  const t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || c->v_CallState < 11) return;
  auto* m = upv0_3NewMessage<t_spc_AppiCostInd>();
  m->v_CallCost = c->v_Cost;
  m->v_AccumulatedCallMeter = v_spc_SimAcm;
  m->v_AccumulatedCallMeterMax = v_spc_SimAcmMax;
  m->v_CallId = c->v_CallId;
  spc3_01SendMsgAppiInd(APPI_CALL_COST_IND, m, instance);
}

void spc3_30DeleteCdurTimer(u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || c->p_Aoc == nullptr) return;
  RtkStopTimer(cdur_timer(instance));
  RtkStopTimer(cost_timer(instance));
  RtkReleaseMemory(c->p_Aoc);
  c->p_Aoc = nullptr;
  const u32 whole = (c->v_Cost + 999) / 1000;
  const t_hee_BlockName* block = pmg_BlockEntry(kLastCallCostBlock);
  if (block != nullptr && block->v_BlockLength == 4) {
    const u8 bytes[4] = {u8(whole), u8(whole >> 8), u8(whole >> 16), u8(whole >> 24)};
    hfd2_31SaveBlockNameInRamImage(kLastCallCostBlock, bytes);
  }
  if (v_spc_CdurTimers != 0) --v_spc_CdurTimers;
  if (v_spc_CdurTimers == 0) {
    v_spc_CCM = 0;
    v_spc_PrevRoundCCM = 0;
  }
}

void spc_SendWaitingAcmIncrement(u8 priority) {
  if (v_spc_CurrentAcmIncrement == 0) return;
  const u32 units = v_spc_CurrentAcmIncrement;
  if (priority != 0) {
    send_increase(units, 1);
    v_spc_CurrentAcmIncrement = 0;
    return;
  }
  spc1_08SendSimAcmIncreaseReq(0, units);
}

const t_OperationDescriptor* spc1_55AcmGuardExpiry() {
  s_spc_Indicators.v_SimIncreaseAllowed = 1;
  spc_SendWaitingAcmIncrement(0);
  return nullptr;
}

const t_OperationDescriptor* spc1_56CdurTimerExpiry(t_FsmObject* obj) {
  const t_OperationType op = t_OperationType(obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  const u8 i = u8((op - SPC_TIMER_CDUR_OP0) / 8);
  t_spc_Call* c = spc_Call(i);
  if (c == nullptr || c->p_Aoc == nullptr) {
    spc_ReportNonFatal(0x65013800 | i);
    RtkStopTimer(spc_TimerId(op));
    if (i < SPC_MAX_CALLS) {
      RtkStopTimer(cost_timer(i));
      a_spc_NbACMIncrementation[i] = 1;
    }
    return nullptr;
  }
  t_spc_AocParameter* a = c->p_Aoc;
  u8 ok = 0;
  if (RtkTimerExtractValue(cost_timer(i)) == 0) {
    ok = spc3_22UpdateAcmInSim(i, 0);
    a_spc_NbACMIncrementation[i] = 1;
  } else {
    ok = spc3_23UpdateAcmInSimWithTickPrecision(i);
  }
  if (ok != 1) {
    stop_counting(i);
    return nullptr;
  }
  c = spc_Call(i);
  if (c == nullptr || c->p_Aoc == nullptr) return nullptr;
  if (a_spc_NewCAIValuesReceived[i] == 0 || a_spc_AcmUpdatedInSim[i] != 0) {
    if (a->v_e7 == 0 && a->v_e2 == 0) {
      stop_counting(i);
      a->v_CdurTimerState = 0;
    } else if (a->v_e7 == 0 && a->v_CdurTimerState == 1) {
      a_spc_NewCAIValuesReceived[i] = 0;
      const u32 t = ticks_of(a->v_e2);
      RtkStopTimer(cdur_timer(i));
      RtkStartTimer(cdur_timer(i), mailbox(), t / 2, 1, 1);
      a_spc_CurrentCDURValue[i] = t - 1;
      a->v_CdurTimerState = 2;
      if (a_spc_CallCostTimerResumed[i] != 0) {
        a_spc_CallCostTimerResumed[i] = 0;
      } else {
        RtkStopTimer(cost_timer(i));
        RtkStartTimer(cost_timer(i), mailbox(), 0xFFFFFFFF, 1, 1);
        a_spc_NbACMIncrementation[i] = 1;
      }
    } else if (a->v_e7 != 0) {
      a_spc_NewCAIValuesReceived[i] = 0;
      RtkStopTimer(cdur_timer(i));
      RtkStopTimer(cost_timer(i));
      start_initial(i, a);
    }
  }
  if (a_spc_AcmUpdatedInSim[i] != 0) spc2_07SendAppiCallCostInd(i);
  return nullptr;
}

const t_OperationDescriptor* spc3_24CallCostTimerExpiry(t_FsmObject* obj) {
  const t_OperationType op = t_OperationType(obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  const u8 i = u8((op - SPC_TIMER_COST_OP0) / 8);
  if (i < SPC_MAX_CALLS) a_spc_NbACMIncrementation[i] = 1;
  return nullptr;
}

const t_OperationDescriptor* spc1_85SimIncreaseCnfForAcm(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_RecordIncreaseCnf>(obj);
  if (cnf->v_LengthOfRecord >= 3) {
    v_spc_SimAcm = u32(cnf->a_RecordIncreased[0]) << 16 | u32(cnf->a_RecordIncreased[1]) << 8 | cnf->a_RecordIncreased[2];
  }
  return nullptr;
}

const t_OperationDescriptor* spc1_89SimIncreaseError(t_FsmObject* obj) {
  const auto* err = received<t_sap_MobiErr>(obj);
  RtkStopTimer(spc_TimerId(SPC_TIMER_GUARD_OP));
  s_spc_Indicators.v_SimIncreaseAllowed = 0;
  spc3_35DisconnectCalls(17);
  v_spc_SimErrorCause = upv0_90DecodeSimErrorCause(err);
  s_spc_Indicators.v_SimIncreaseErrorStatus = 1;
  spc1_09SendCallListenReq();
  acc2_101ForwSimError(SPC_PROCESS, &err->s_Header, 0);
  return nullptr;
}

// ---- the AoC initialisation -----------------------------------------------------------------------------------
void spc1_98EndOfInitResponse(bool success, u8 cause, u8 init_id) {
  if (v_spc_EndOfInitAck != 0xFF) return;
  const t_ProcessName to = s_spc_SaveProcessInfo.v_ProcessName;
  if (success) {
    Rtk05_2SendMsgToProcess(SPC_PROCESS, to, SPV_ACC_START_INIT_CNF, upv0_2BuildSpvMessage(2, init_id, 0xFF));
  } else {
    Rtk05_2SendMsgToProcess(SPC_PROCESS, to, SPV_ACC_START_INIT_ERR,
                            upv0_2BuildSpvMessage(4, UPV_SIM_CAUSE_SELECT, cause, init_id, 0xFF));
  }
}

namespace {
t_spc_AppiServicesInd* services_message() {
  auto* m = upv0_3NewMessage<t_spc_AppiServicesInd>();
  m->v_ServiceBloc = 2;
  m->v_AocAvailableInSim = s_spc_Indicators.v_AocAvailableInSim;
  if (s_spc_Indicators.v_CallServicesInit != 0) {
    u8 r = upv1_13TestAllAccessFiles(kIdxAcm);
    if (r == UPV_VERDICT_ALLOWED && s_spc_Indicators.v_SimReadAcmErrorStatus != 0) r = UPV_VERDICT_REFUSED;
    m->a_AccConditions[0] = r;
    m->a_AccConditions[1] = upv1_10AcmFileIncrease();
    r = upv1_13TestAllAccessFiles(kIdxAcmMax);
    if (r == UPV_VERDICT_ALLOWED && s_spc_Indicators.v_SimReadAcmMaxErrorStatus != 0) r = UPV_VERDICT_REFUSED;
    m->a_AccConditions[2] = r;
    m->a_AccConditions[3] = upv1_13TestAllAccessFiles(kIdxAcmMax | UPV_UPDATE_ACCESS);
  }
  return m;
}

const t_OperationDescriptor* spc1_90EndOfAocInit(bool success, u8 cause) {
  s_spc_Indicators.v_CallServicesInit = 1;
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, APPI_CALL_SERVICES_IND, services_message());
  s_spc_Indicators.v_SimReadAcmErrorStatus = 0;
  s_spc_Indicators.v_SimReadAcmMaxErrorStatus = 0;
  spc1_09SendCallListenReq();
  spc1_98EndOfInitResponse(success, cause, v_spc_InitId);
  return a_spc_Idle;
}

u32 meter(const u8* p) { return u32(p[0]) << 16 | u32(p[1]) << 8 | p[2]; }
}  // namespace

const t_OperationDescriptor* spc_ServicesReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  spc_ToSender(APPI_CALL_SERVICES_CNF, services_message());
  return nullptr;
}

const t_OperationDescriptor* spc_NewStatusInd(t_FsmObject*) {
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, APPI_CALL_SERVICES_IND, services_message());
  return nullptr;
}

void spc_KeepInitRequest(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_SaveProcessInfo);
  const u8* b = received<u8>(obj);
  v_spc_InitId = b[12];       // answered with it
  v_spc_EndOfInitAck = b[13];  // 0xFF: an answer is wanted
}

const t_OperationDescriptor* spc1_71StartInitAocReq(t_FsmObject* obj) {
  spc_KeepInitRequest(obj);
  s_spc_Indicators.v_CallServicesInit = 0;
  s_spc_Indicators.v_SimReadAcmErrorStatus = 0;
  s_spc_Indicators.v_SimReadAcmMaxErrorStatus = 0;
  v_spc_SimElement = kIdxAcm;
  if (upv_AccessMayBeMade(upv1_13TestAllAccessFiles(kIdxAcm)) &&
      upv1_17SimAllowedRecordReadReq(SPC_PROCESS, kIdxAcm, 1, 0) != 0) {
    return a_spc_WaitEndOfAocInit;
  }
  v_spc_SimAcm = v_spc_SimAcmMax = SPC_UNKNOWN_METER;
  s_spc_Indicators.v_AocAvailableInSim = 0;
  return spc1_90EndOfAocInit(true, 0);
}

const t_OperationDescriptor* spc1_81SimReadCnfForAcm(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_RecordReadCnf>(obj);
  v_spc_SimAcm = cnf->v_LengthOfRecord >= 3 ? meter(cnf->a_RecordData) : SPC_UNKNOWN_METER;
  v_spc_SimElement = kIdxAcmMax;
  if (upv_AccessMayBeMade(upv1_13TestAllAccessFiles(kIdxAcmMax)) &&
      upv1_15SimAllowedBinaryReadReq(SPC_PROCESS, kIdxAcmMax, 0) != 0) {
    return nullptr;
  }
  v_spc_SimAcmMax = SPC_UNKNOWN_METER;
  s_spc_Indicators.v_AocAvailableInSim = 0;
  return spc1_90EndOfAocInit(true, 0);
}

const t_OperationDescriptor* spc1_82SimReadCnfForAcmMax(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_BinaryReadCnf>(obj);
  v_spc_SimAcmMax = cnf->v_LengthData >= 3 ? meter(cnf->a_BinaryData) : SPC_UNKNOWN_METER;
  s_spc_Indicators.v_AocAvailableInSim = 1;
  return spc1_90EndOfAocInit(true, 0);
}

const t_OperationDescriptor* spc1_87AocReadError(t_FsmObject* obj) {
  const auto* err = received<t_sap_MobiErr>(obj);
  if (err->v_IndexId == kIdxAcm) {
    s_spc_Indicators.v_SimReadAcmErrorStatus = 1;
    s_spc_Indicators.v_SimReadAcmMaxErrorStatus = 1;
    v_spc_SimAcm = v_spc_SimAcmMax = SPC_UNKNOWN_METER;
  } else {
    s_spc_Indicators.v_SimReadAcmMaxErrorStatus = 1;
    v_spc_SimAcmMax = SPC_UNKNOWN_METER;
  }
  s_spc_Indicators.v_AocAvailableInSim = 1;
  spc3_35DisconnectCalls(17);
  const u8 cause = acc2_101ForwSimError(SPC_PROCESS, &err->s_Header, 0xFF);
  return spc1_90EndOfAocInit(false, cause);
}

const t_OperationDescriptor* spc2_80AppiCallReadReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const u8 element = received<t_spc_AppiReadReq>(obj)->v_ElementId;
  auto refuse = [element](u8 select, u8 cause) {
    auto* m = upv0_3NewMessage<t_spc_AppiAccessErr>();
    m->v_CauseSelect = select;
    m->v_Cause = cause;
    m->v_ElementId = element;
    spc_ToSender(APPI_CALL_READ_ERR, m);
  };
  if (element > 1) {
    refuse(SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED);
    return nullptr;
  }
  const u8 verdict = upv1_13TestAllAccessFiles(element == 0 ? kIdxAcm : kIdxAcmMax);
  const u32 value = element == 0 ? v_spc_SimAcm : v_spc_SimAcmMax;
  if (!upv_AccessMayBeMade(verdict)) {
    refuse(SPC_CAUSE_SELECT, verdict);
  } else if (value == SPC_UNKNOWN_METER) {
    refuse(SPC_CAUSE_SELECT, SPC_CAUSE_ACM_UNKNOWN);
  } else {
    auto* m = upv0_3NewMessage<t_spc_AppiReadCnf>();
    m->v_ElementValue = value;
    m->v_ElementId = element;
    spc_ToSender(APPI_CALL_READ_CNF, m);
  }
  return nullptr;
}

// ---- the meters' writes ----------------------------------------------------------------------------------
namespace {
u32 v_spc_NewAocValue;
u8 v_spc_SaveElement;

void save_err(u8 select, u8 cause, u8 element) {
  auto* m = upv0_3NewMessage<t_spc_AppiAccessErr>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->v_ElementId = element;
  spc_ToSender(APPI_CALL_SAVE_ERR, m);
}
}  // namespace

const t_OperationDescriptor* spc2_81AppiCallSaveReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const auto* req = received<t_spc_AppiSaveReq>(obj);
  const u8 element = req->v_ElementId;
  if (element > 1) {
    save_err(SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED, element);
    return nullptr;
  }
  v_spc_NewAocValue = req->v_ElementValue <= 0xFFFFFF ? req->v_ElementValue : 0xFFFFFF;
  const u8 index = element == 0 ? kIdxAcm : kIdxAcmMax;
  const u8 verdict = upv1_13TestAllAccessFiles(index | UPV_UPDATE_ACCESS);
  const u8 data[3] = {u8(v_spc_NewAocValue >> 16), u8(v_spc_NewAocValue >> 8), u8(v_spc_NewAocValue)};
  u8 sent = 0;
  if (upv_AccessMayBeMade(verdict)) {
    sent = element == 0 ? upv1_18SimAllowedRecordUpdReq(SPC_PROCESS, kIdxAcm, 1, 3, data, 3, 0)
                        : upv1_16SimAllowedBinaryUpdReq(SPC_PROCESS, kIdxAcmMax, 3, data, 3, 0);
  }
  if (sent == 0) {
    save_err(SPC_CAUSE_SELECT, verdict, element);
    return nullptr;
  }
  s_spc_SaveProcessInfo = s_spc_TransmitProcessInfo;
  v_spc_SimElement = index;
  v_spc_SaveElement = element;
  return a_spc_WaitEndOfSimUpdate;
}

const t_OperationDescriptor* spc1_83SimUpdateCnf(t_FsmObject*) {
  if (v_spc_SaveElement == 0) {
    v_spc_SimAcm = v_spc_NewAocValue;
  } else {
    v_spc_SimAcmMax = v_spc_NewAocValue;
  }
  s_spc_TransmitProcessInfo = s_spc_SaveProcessInfo;
  auto* m = upv0_3NewMessage<t_spc_AppiSaveCnf>();
  m->v_ElementValue = v_spc_NewAocValue;
  m->v_ElementId = v_spc_SaveElement;
  spc_ToSender(APPI_CALL_SAVE_CNF, m);
  return a_spc_Idle;
}

const t_OperationDescriptor* spc1_88SimUpdateError(t_FsmObject* obj) {
  const auto* err = received<t_sap_MobiErr>(obj);
  s_spc_TransmitProcessInfo = s_spc_SaveProcessInfo;
  save_err(UPV_SIM_CAUSE_SELECT, upv0_90DecodeSimErrorCause(err), v_spc_SaveElement);
  acc2_101ForwSimError(SPC_PROCESS, &err->s_Header, 0);
  return a_spc_Idle;
}

const t_OperationDescriptor* spc1_89SimIncreaseErrorInUpdate(t_FsmObject* obj) {
  spc1_89SimIncreaseError(obj);
  return a_spc_Idle;
}

// ---- suspension and resumption of the call's duration ------------------------------------------------------
const t_OperationDescriptor* spc1_57CallCdurSuspendInd(t_FsmObject* obj) {
  if (param_length(obj) < 1) return nullptr;
  const u8 i = spc_FindByTi(params(obj)[0]);
  t_spc_Call* c = spc_Call(i);
  if (c == nullptr) return nullptr;
  t_spc_AocParameter* a = c->p_Aoc;
  if (a != nullptr && a->v_CdurTimerState != 3) {
    u32 left = RtkTimerExtractValue(cdur_timer(i));
    if (left == 0 && (a->v_CdurTimerState == 1 || a->v_CdurTimerState == 2)) left = 1;
    a->v_CdurRemainTime = left;
    RtkStopTimer(cdur_timer(i));
    a->v_CdurTimerState = 3;
    a->v_CallCostRemainTime = RtkTimerExtractValue(cost_timer(i));
    RtkStopTimer(cost_timer(i));
  }
  gaudio5_12SetExceptionOfSetDefaultPath(1);
  spc3_02SwitchAudioReq(i, 0x11, 0);
  return nullptr;
}

const t_OperationDescriptor* spc1_58CallCdurResumeInd(t_FsmObject* obj) {
  if (param_length(obj) < 1) return nullptr;
  const u8 i = spc_FindByTi(params(obj)[0]);
  t_spc_Call* c = spc_Call(i);
  if (c == nullptr) return nullptr;
  t_spc_AocParameter* a = c->p_Aoc;
  if (a != nullptr && a->v_CdurRemainTime != 0 && a->v_CdurTimerState == 3) {
    RtkStartTimer(cdur_timer(i), mailbox(), a->v_CdurRemainTime, 0, 1);
    a->v_CdurRemainTime = 0;
    a->v_CdurTimerState = 1;
    if (a->v_CallCostRemainTime != 0) RtkStartTimer(cost_timer(i), mailbox(), a->v_CallCostRemainTime, 0, 1);
    a->v_CallCostRemainTime = 0;
    a_spc_CallCostTimerResumed[i] = 1;
  }
  spc3_02SwitchAudioReq(i, 0x10, 1);
  return nullptr;
}

void spc_InitCharging() {
  v_spc_NewAocValue = 0;
  v_spc_SaveElement = 0;
  v_spc_SimAcm = v_spc_SimAcmMax = SPC_UNKNOWN_METER;
  v_spc_CCM = 0;
  v_spc_PrevRoundCCM = 0;
  v_spc_CurrentAcmIncrement = 0;
  v_spc_CdurTimers = 0;
  v_spc_SimElement = 0;
  v_spc_SimErrorCause = 0;
  v_spc_EndOfInitAck = 0;
  v_spc_InitId = 0;
  s_spc_SaveProcessInfo = t_upv_RcvObject{};
  v_spc_CallOperationInstance = SPC_NO_INSTANCE;
  v_spc_CallHoldReqInstance = SPC_NO_INSTANCE;
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    a_spc_NbACMIncrementation[i] = 1;
    a_spc_CurrentCDURValue[i] = 0;
    a_spc_AcmUpdatedInSim[i] = 0;
    a_spc_CallCostTimerResumed[i] = 0;
    a_spc_NewCAIValuesReceived[i] = 0;
  }
}
