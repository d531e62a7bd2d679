// SAP's card session (see sim/sap.h): the state tables, activation at the right supply
// class with the speed fall-back, deactivation, smart-card errors, extraction, clock-stop
// sleep between requests, presence detection, and the private queue of requests that
// arrive while one runs.
//
//   s_sap_CardOff          no card session; the init indication, SMCPROC's readiness,
//                          activation requests
//   s_sap_Init             reset and the selection of DF GSM that decides the class
//   s_sap_Ready            idle: client requests, timers
//   s_sap_Select1/2, s_sap_Wait, s_sap_Seek, s_sap_LargeFileRdOrUpd
//                          a request on its way through the card (sap1_files.cpp)
//   s_sap_Sleep            the clock-stop request is out
//   s_sap_EvtDefault       the shared tail: errors, extraction, dropped answers; anything
//                          else is a request, kept in the private queue until SAP is idle
#include <cstring>

#include "apps_settings/sat_test.h"
#include "env/env.h"
#include "init/defense.h"
#include "sap_internal.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

t_sap_Data g_sap;
u32 v_sap_Flags = 0;
u8 v_sap_RemoteMode = 1;
u8 v_sap_SIMVoltage = 0;
u8 v_sap_EnhcdSpeedPb = 0;
u32 v_sap_TickTimePollInterval = 0;

namespace {

constexpr u32 kPresenceTicks = 3142, kPresencePrecision = 109;
constexpr u32 kFailureMemoryTicks = 6481, kFailureMemoryPrecision = 3251;
constexpr u32 kSleepDelayTicks = 2;

u32 defence_code(u32 function, u32 point) { return 0x22140000u | (function << 8) | point; }

void set(u32 bits) { v_sap_Flags |= bits; }
void clear(u32 bits) { v_sap_Flags &= ~bits; }
bool has(u32 bits) { return (v_sap_Flags & bits) != 0; }

u8 task() { return Rtk06_3DetermineTaskNumber(SAP_PROCESS); }

void send_smcp(t_OperationType op, void* m) { sap_send(SMCP_PROCESS, op, m); }
void send_smcp_header(t_OperationType op) { send_smcp(op, sap_alloc(sizeof(t_MsgHeader))); }

// The client of the card-out and card-in indications: ACC, or the remote client.
t_ProcessIdentity client() { return v_sap_RemoteMode != 1 ? g_sap.remote_client : ACC_PROCESS; }

void start_presence_timer() { RtkStartTimer(SAP_PRESENCE_TIMER, task(), kPresenceTicks, 0, kPresencePrecision); }

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------------------
const t_MsgHeader* sap_msg(t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress; }

void* sap_alloc(u32 size) {
  void* m = RtkGetMemory(size);
  std::memset(static_cast<u8*>(m) + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  return m;
}

void sap_send(t_ProcessIdentity to, t_OperationType op, void* m) {
  if (Rtk05_2SendMsgToProcess(SAP_PROCESS, to, op, m) != RTK_OK) RtkReleaseMemory(m);
}

void sap_DefenceTrace(u32 point) { din3_0GeneralDefense(DIN_NON_FATAL, defence_code(0, point), 0, 0); }

void sap0_5SendCdeTDA(const t_sap_Command& c) {
  if (c.send) {
    auto* m = static_cast<t_smcp_TdaSendDataToCardReq*>(sap_alloc(sizeof(t_smcp_TdaSendDataToCardReq)));
    m->v_Class = c.cla;
    m->v_Instruction = c.ins;
    m->v_P1 = c.p1;
    m->v_P2 = c.p2;
    m->v_P3 = c.p3;
    std::memcpy(m->a_CData, c.data, c.p3);
    send_smcp(TDA_SEND_DATA_TO_CARD_REQ, m);
  } else {
    auto* m = static_cast<t_smcp_TdaReqDataFromCardReq*>(sap_alloc(sizeof(t_smcp_TdaReqDataFromCardReq)));
    m->v_Class = c.cla;
    m->v_Instruction = c.ins;
    m->v_P1 = c.p1;
    m->v_P2 = c.p2;
    m->v_P3 = c.p3;
    send_smcp(TDA_REQ_DATA_FROM_CARD_REQ, m);
  }
  g_sap.get_response = !c.send && c.ins == 0xC0;
  g_sap.answer_is_select = c.send && c.ins == 0xA4;
}

void sap_SendSelect(u16 id) {
  t_sap_Command c{};
  c.send = true;
  c.cla = 0xA0;
  c.ins = 0xA4;
  c.p3 = 2;
  c.data[0] = static_cast<u8>(id >> 8);
  c.data[1] = static_cast<u8>(id);
  sap0_5SendCdeTDA(c);
}

void sap_SendGetResponse(u8 length) {
  t_sap_Command c{};
  c.cla = g_sap.sim_class == 255 ? 0xA0 : g_sap.sim_class;
  c.ins = 0xC0;
  c.p3 = length;
  sap0_5SendCdeTDA(c);
}

void sap_SendStatus() {
  t_sap_Command c{};
  c.cla = 0xA0;
  c.ins = 0xF2;
  c.p3 = g_sap.length_status;
  sap0_5SendCdeTDA(c);
}

void sap_BeginRequest(t_FsmObject* obj, u32 confirm_size) {
  t_MsgHeader* m = const_cast<t_MsgHeader*>(sap_msg(obj));
  RtkLinkMemory(m);  // kept after the handler, until the request ends
  g_sap.request = m;
  g_sap.request_op = m->v_OperationType;
  g_sap.requester = m->s_Transmitter;
  g_sap.confirm = confirm_size != 0 ? static_cast<t_MsgHeader*>(sap_alloc(confirm_size)) : nullptr;
  sap0_2InitVarRequest();
}

void sap0_21Deallocation() {
  if (g_sap.confirm != nullptr) RtkReleaseMemory(g_sap.confirm);
  if (g_sap.request != nullptr) RtkReleaseMemory(g_sap.request);
  g_sap.confirm = nullptr;
  g_sap.request = nullptr;
  g_sap.remote_exchange = false;
  clear(SAP_F_ENQUIRY | SAP_F_COPY_DATA | SAP_F_SEEK | SAP_F_PRESENCE_STATUS | SAP_F_INVALIDATE |
        SAP_F_REHABILITATE | SAP_F_LARGE);
}

void sap_SendConfirm() {
  if (g_sap.confirm != nullptr) {
    sap_send(g_sap.requester, static_cast<t_OperationType>(g_sap.request_op + 1), g_sap.confirm);
    g_sap.confirm = nullptr;
  }
  sap0_21Deallocation();
  if (has(SAP_F_AVAILABILITY)) {
    rap1_01SendAppiMessage(SAP_PROCESS, 0, SAP_STK_PROCESS, 0, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND,
                           sap_alloc(sizeof(t_MsgHeader)));
  }
}

void sap0_17SimErrorInd(u8 cause, u8 sw1, u8 sw2) {
  const t_OperationType op = g_sap.request_op;
  if (op == 0) return;
  auto* e = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
  u8 index = g_sap.target;
  if (op == MOBI_SAP_ACTIVATE_CARD_REQ) index = 82;
  if (op >= MOBI_SAP_PIN_VERIFY_REQ && op <= MOBI_SAP_PIN_DISABLE_REQ) index = g_sap.file_saved;
  e->v_IndexId = index;
  e->v_CauseSelect = cause;
  e->v_Sw1 = sw1;
  e->v_Sw2 = sw2;
  if (op == MOBI_SAP_SIM_TOOLKIT_IND) {
    sap_send(SAP_STK_PROCESS, MOBI_SAP_ERROR_IND, e);  // a fetched toolkit command failed
  } else {
    sap_send(g_sap.requester, static_cast<t_OperationType>((op & ~7u) | 2u), e);
  }
  sap0_21Deallocation();
}

// ---- variables ----------------------------------------------------------------------------------------------
namespace {

void sap0_1InitVar() {
  const u32 keep = (1u << 6) | (1u << 9) | (1u << 10) | (1u << 11) | (0x3Fu << 20);
  v_sap_Flags = (v_sap_Flags & keep) | SAP_F_LOW_VOLTAGE | SAP_F_FIRST_ATTEMPT | SAP_F_PHASE_CHECK;
  v_sap_DirectoryIndexId = SAP_NO_FILE;
  v_sap_FileIndexId = SAP_NO_FILE;
  g_sap.file_saved = g_sap.dir_saved = SAP_NO_FILE;
  g_sap.seek_count = g_sap.seek_kind = g_sap.seek_previous = 0;
  g_sap.chunks_left = 0;
  g_sap.file_offset = 0;
  sap_DropPutAside();
  g_sap.sim_class = 255;
  g_sap.phase = 255;
  v_upv_CardVoltage = 255;
  v_upv_CardClockStop = 255;
}

}  // namespace

void sap0_2InitVarRequest() {
  clear(SAP_F_ENQUIRY | SAP_F_COPY_DATA | SAP_F_SEEK | SAP_F_PRESENCE_STATUS | SAP_F_SLEEP_DONE | SAP_F_INVALIDATE |
        SAP_F_REHABILITATE | SAP_F_LARGE | SAP_F_TIMER_RUNNING);
  if (has(SAP_F_PRESENCE)) {
    start_presence_timer();
  } else if (!has(SAP_F_POLLING)) {
    RtkStopTimer(SAP_PRESENCE_TIMER);
  }
  RtkStopTimer(SAP_SLEEP_TIMER);
  RtkStopTimer(SAP_FAILURE_MEMORY_TIMER);
}

// ---- idle and sleep ---------------------------------------------------------------------------------------------
namespace {

bool resend_first_waiting() {
  void* m = RtkDeQueue(&g_sap.queue, 0);
  if (m == nullptr) return false;
  Rtk05_11SendFilledMsgPrioToProcess(m);
  return true;
}

const t_OperationDescriptor* sap0_45TreatSleepMode() {
  if (resend_first_waiting()) return s_sap_Ready;
  if (g_sap.toolkit_sw1 == 0x91) {
    sap3_10SendFetchCommand();
    return s_sap_Wait;
  }
  if (!has(SAP_F_SLEEP_DONE)) RtkStartTimer(SAP_SLEEP_TIMER, task(), kSleepDelayTicks, 0, 1);
  return s_sap_Ready;
}

void after_sleep() {
  if (!has(SAP_F_TIMER_RUNNING)) {
    if (has(SAP_F_PRESENCE)) start_presence_timer();
    else if (has(SAP_F_POLLING)) sap3_11ArmTimerPollingSTK();
  }
}

}  // namespace

const t_OperationDescriptor* sap0_46IddleMode() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(SAP_PROCESS, &state);
  if (state == s_sap_CardOff) return s_sap_CardOff;
  return sap0_45TreatSleepMode();
}

namespace {

const t_OperationDescriptor* sap0_85SemSleepTimer(t_FsmObject*) {
  set(SAP_F_SLEEP_DONE);
  if (has(SAP_F_CLOCK_STOP_CARD) && has(SAP_F_CLOCK_STOP_USABLE)) {
    send_smcp_header(TDA_SET_CARD_SLEEP_MODE_REQ);
    return s_sap_Sleep;
  }
  after_sleep();
  resend_first_waiting();
  return s_sap_Ready;
}

const t_OperationDescriptor* sap0_86SemSleepSetCardSleepModeCnf(t_FsmObject*) {
  after_sleep();
  resend_first_waiting();
  return s_sap_Ready;
}

// ---- activation ------------------------------------------------------------------------------------------------
const t_OperationDescriptor* sap_SendInit(t_FsmObject*) {
  send_smcp_header(TDA_INIT_REQ);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor* sap_ResetCard(u8 level) {
  g_sap.level = level;
  if (level == 2) set(SAP_F_LOW_VOLTAGE);
  else clear(SAP_F_LOW_VOLTAGE);
  auto* r = static_cast<t_smcp_TdaResetCardReq*>(sap_alloc(sizeof(t_smcp_TdaResetCardReq)));
  r->v_TypeOfReset = static_cast<u8>(level | (v_sap_EnhcdSpeedPb != 0 ? 0x10 : 0));
  g_sap.answers_since_reset = 0;
  send_smcp(TDA_RESET_CARD_REQ, r);
  return s_sap_Init;
}

namespace {

const t_OperationDescriptor* sap0_50SemActivate(t_FsmObject*) {
  sap0_1InitVar();
  g_sap.prepared_op = MOBI_SAP_SIM_CARD_IN_IND;
  g_sap.prepared_to = client();
  RtkStartTimer(SAP_FAILURE_MEMORY_TIMER, task(), kFailureMemoryTicks, 0, kFailureMemoryPrecision);
  return sap_ResetCard(2);
}

void answer_activation(t_FsmObject* obj, t_OperationType op, u8 cause) {
  if (op == MOBI_SAP_ACTIVATE_CARD_CNF) {
    sap_send(sap_msg(obj)->s_Transmitter, op, sap_alloc(sizeof(t_MsgHeader)));
    return;
  }
  auto* e = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
  e->v_IndexId = 82;
  e->v_CauseSelect = cause;
  sap_send(sap_msg(obj)->s_Transmitter, op, e);
}

const t_OperationDescriptor* sap0_56SemActivateCardReq(t_FsmObject* obj) {
  const u8 how = reinterpret_cast<const t_sap_ActivateCardReq*>(sap_msg(obj))->v_SimReset;
  const t_OperationDescriptor* here = nullptr;
  switch (how) {
    case 2:
      if (v_sap_RemoteMode == 2) {
        v_sap_RemoteMode = 4;
        g_sap.remote_client = sap_msg(obj)->s_Transmitter;
      } else {
        v_sap_RemoteMode = 3;
      }
      [[fallthrough]];
    case 0:
    case 1: {
      const u8 previous = g_sap.level;
      sap0_1InitVar();
      set(SAP_F_ACTIVATION_ASKED);
      if (v_sap_RemoteMode == 2) v_sap_RemoteMode = 5;
      g_sap.prepared_op = MOBI_SAP_ACTIVATE_CARD_CNF;
      g_sap.prepared_to = sap_msg(obj)->s_Transmitter;
      g_sap.requester = sap_msg(obj)->s_Transmitter;
      g_sap.request_op = MOBI_SAP_ACTIVATE_CARD_REQ;
      clear(SAP_F_LOW_VOLTAGE | SAP_F_FIRST_ATTEMPT);
      return sap_ResetCard(previous == 2 ? 2 : 1);
    }
    case 3:
      sap0_1InitVar();
      v_sap_RemoteMode = 2;
      g_sap.remote_client = sap_msg(obj)->s_Transmitter;
      answer_activation(obj, MOBI_SAP_ACTIVATE_CARD_CNF, 0);
      return here;
    case 4:
      v_sap_RemoteMode = 1;
      g_sap.remote_client = ACC_PROCESS;
      answer_activation(obj, MOBI_SAP_ACTIVATE_CARD_CNF, 0);
      return here;
    case 5: {
      if (v_sap_RemoteMode == 1) break;
      const t_OperationDescriptor* state = nullptr;
      Rtk05_9GetActiveProcessState(SAP_PROCESS, &state);
      if (state == s_sap_CardOff) {
        v_sap_RemoteMode = 4;
        send_smcp_header(TDA_INIT_REQ);
      }
      answer_activation(obj, MOBI_SAP_ACTIVATE_CARD_CNF, 0);
      return here;
    }
    default: break;
  }
  answer_activation(obj, MOBI_SAP_ACTIVATE_CARD_ERR, SAP_CAUSE_REFUSED);
  return here;
}

const t_OperationDescriptor* sap0_54SemInitResetCardCnf(t_FsmObject* obj) {
  const auto* c = reinterpret_cast<const t_smcp_TdaResetCardCnf*>(sap_msg(obj));
  g_sap.voltage_value = c->v_VoltageValue;
  v_sap_SIMVoltage = c->v_VoltageValue;
  std::memcpy(g_sap.atr, c->a_AnswerToReset, 33);
  g_sap.atr_length = 33;
  clear(SAP_F_FIRST_ATTEMPT);
  g_sap.target = has(SAP_F_NO_DF_GSM) ? 5 : 2;
  sap_SendSelect(a_upv_StatusOfFile[g_sap.target].v_FileId);
  return nullptr;
}

// The card could not be activated: a reset at class B when this was class C, else the
// report and the disconnection.
const t_OperationDescriptor* activation_failed(u8 sw1, u8 sw2, bool trace) {
  if (g_sap.level == 2) return sap_ResetCard(1);
  if (trace) sap_DefenceTrace(55);
  if (has(SAP_F_ACTIVATION_ASKED)) {
    auto* e = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
    e->v_IndexId = 82;
    e->v_CauseSelect = SAP_CAUSE_CARD;
    e->v_Sw1 = sw1;
    e->v_Sw2 = sw2;
    sap_send(g_sap.prepared_to, MOBI_SAP_ACTIVATE_CARD_ERR, e);
  } else {
    auto* o = static_cast<t_sap_SimCardOutInd*>(sap_alloc(sizeof(t_sap_SimCardOutInd)));
    sap_send(ACC_PROCESS, MOBI_SAP_SIM_CARD_OUT_IND, o);
  }
  send_smcp_header(TDA_DISCONNECT_CARD_REQ);
  return s_sap_CardOff;
}

const t_OperationDescriptor* sap0_55SemInitAnswerFromCardCnf(t_FsmObject* obj) {
  const t_MsgHeader* m = sap_msg(obj);
  const u8* d = reinterpret_cast<const u8*>(m) + SMCP_ANSWER_OFFSET;
  const u32 data = m->v_Length >= 10 ? m->v_Length - 10u : 0;
  const u8 sw1 = d[data], sw2 = d[data + 1];
  if (g_sap.answers_since_reset < 6) ++g_sap.answers_since_reset;
  if (sw1 == 0x9F) {
    sap_SendGetResponse(sw2);
    return nullptr;
  }
  if (sw1 == 0x9E) {
    sap_DefenceTrace(56);
    return nullptr;
  }
  if (sw1 == 0x90 || sw1 == 0x91) {
    clear(SAP_F_FIRST_ATTEMPT);
    const u8 characteristics = data > 13 ? d[13] : 0;
    if (g_sap.level == 2 && (characteristics & 0x30) != 0x30) {
      return sap_ResetCard(1);  // not a 1.8 V card: class B
    }
    v_upv_CardVoltage = g_sap.level == 1 ? 1 : 0;
    g_sap.sim_ok = 1;
    sap0_41SaveVarNewFile(d, data, g_sap.target);
    if ((characteristics & 0x0D) != 0) {
      set(SAP_F_CLOCK_STOP_USABLE);
      g_sap.clock_status = (characteristics & 0x04) != 0 ? 18 : 2;
    } else {
      clear(SAP_F_CLOCK_STOP_USABLE);
      auto* p = static_cast<t_smcp_TdaSetCardPowerDownReq*>(sap_alloc(sizeof(t_smcp_TdaSetCardPowerDownReq)));
      p->v_PowerDownState = 0;
      send_smcp(TDA_SET_CARD_POWER_DOWN_REQ, p);
    }
    if ((characteristics & 0x01) != 0) set(SAP_F_CLOCK_STOP_CARD);
    else clear(SAP_F_CLOCK_STOP_CARD);
    auto* clk = static_cast<t_smcp_TdaSetCardClockReq*>(sap_alloc(sizeof(t_smcp_TdaSetCardClockReq)));
    clk->v_ClockStatus = g_sap.clock_status;
    send_smcp(TDA_SET_CARD_CLOCK_REQ, clk);
    if (v_sap_RemoteMode == 3 || v_sap_RemoteMode == 4) v_sap_RemoteMode = 2;
    if (v_sap_RemoteMode == 5) {
      v_sap_RemoteMode = 1;
      g_sap.remote_client = ACC_PROCESS;
    }
    sap_send(g_sap.prepared_to, g_sap.prepared_op, sap_alloc(sizeof(t_MsgHeader)));
    g_sap.request_op = 0;
    set(SAP_F_SESSION);
    return sap0_45TreatSleepMode();
  }
  if (sw1 == 0x94) {
    upv1_20FileStatusUpdate(d, data, g_sap.target);
    if (!has(SAP_F_NO_DF_GSM)) {
      set(SAP_F_NO_DF_GSM);
      g_sap.target = 5;
      sap_SendSelect(a_upv_StatusOfFile[5].v_FileId);
      return nullptr;
    }
    return activation_failed(sw1, sw2, false);
  }
  return activation_failed(sw1, sw2, true);
}

const t_OperationDescriptor* sap0_51SemBlockingDefense(t_FsmObject*) {
  sap_DefenceTrace(51);
  return nullptr;
}

// ---- deactivation, session, card information ---------------------------------------------------------------------
const t_OperationDescriptor* sap0_60SemDeactivateReq(t_FsmObject* obj) {
  clear(SAP_F_PRESENCE);
  sap0_21Deallocation();
  g_sap.requester = sap_msg(obj)->s_Transmitter;
  send_smcp_header(TDA_DISCONNECT_CARD_REQ);
  return s_sap_Wait;
}

const t_OperationDescriptor* sap0_61SemDeactivateCnf(t_FsmObject*) {
  sap_send(g_sap.requester, MOBI_SAP_DEACTIVATE_CARD_CNF, sap_alloc(sizeof(t_MsgHeader)));
  clear(SAP_F_SESSION);
  return s_sap_CardOff;
}

const t_OperationDescriptor* sap0_62SemDeactivateWhenOff(t_FsmObject* obj) {
  sap_send(sap_msg(obj)->s_Transmitter, MOBI_SAP_DEACTIVATE_CARD_CNF, sap_alloc(sizeof(t_MsgHeader)));
  return nullptr;
}

const t_OperationDescriptor* sap0_63SemSession(t_FsmObject* obj) {
  auto* c = static_cast<t_sap_SimSessionCnf*>(sap_alloc(sizeof(t_sap_SimSessionCnf)));
  c->v_SimSessionOK = has(SAP_F_SESSION) ? 1 : 0;
  sap_send(sap_msg(obj)->s_Transmitter & 0xFF, MOBI_SAP_SIM_SESSION_CNF, c);
  return nullptr;
}

const t_OperationDescriptor* sap0_64SemCardInfo(t_FsmObject* obj) {
  auto* c = static_cast<t_sap_GetCardInfoCnf*>(sap_alloc(sizeof(t_sap_GetCardInfoCnf)));
  c->v_LengthOfATR = g_sap.atr_length;
  if (g_sap.atr_length != 0) std::memcpy(c->a_AnswerToReset, g_sap.atr, 33);
  sap_send(sap_msg(obj)->s_Transmitter, MOBI_SAP_GET_CARD_INFO_CNF, c);
  return nullptr;
}

const t_OperationDescriptor* sap0_65SemIgnore(t_FsmObject*) { return nullptr; }

// ---- presence ----------------------------------------------------------------------------------------------------
const t_OperationDescriptor* sap0_70SemPresenceDetection(t_FsmObject* obj) {
  const u8 begin = reinterpret_cast<const t_sap_SimPresenceDetectionReq*>(sap_msg(obj))->v_BeginPresenceDetection;
  if (begin == 1) {
    set(SAP_F_PRESENCE);
    clear(SAP_F_PRESENCE_STATUS);
    RtkStopTimer(SAP_PRESENCE_TIMER);
    start_presence_timer();
  } else {
    if (has(SAP_F_PRESENCE)) {
      RtkStopTimer(SAP_PRESENCE_TIMER);
      clear(SAP_F_PRESENCE | SAP_F_PRESENCE_STATUS);
    }
    if (has(SAP_F_POLLING)) sap3_11ArmTimerPollingSTK();
  }
  if (RtkTimerExtractValue(SAP_PRESENCE_TIMER) != 0) set(SAP_F_TIMER_RUNNING);
  return sap0_46IddleMode();
}

const t_OperationDescriptor* sap0_71SemPresenceTimer(t_FsmObject*) {
  if (!has(SAP_F_PRESENCE) && !has(SAP_F_POLLING)) return nullptr;
  sap0_2InitVarRequest();  // a request of its own: the card sleeps again after it
  set(SAP_F_PRESENCE_STATUS);
  g_sap.request_op = 0;
  sap_SendStatus();
  return s_sap_Wait;
}

const t_OperationDescriptor* sap0_72SemFailureMemory(t_FsmObject*) {
  g_sap.hard_failure = 0;
  v_sap_EnhcdSpeedPb = 0;
  return nullptr;
}

const t_OperationDescriptor* sap0_73SemUnexpectedTimer(t_FsmObject*) {
  sap_DefenceTrace(73);
  return nullptr;
}

const t_OperationDescriptor* sap0_74SemUnexpectedAnswer(t_FsmObject*) {
  sap_DefenceTrace(74);
  return sap0_46IddleMode();
}

// ---- errors and extraction ---------------------------------------------------------------------------------------
void hard_failure_rule() {
  if (g_sap.hard_failure == 0) {
    g_sap.hard_failure = 1;
    sap_DefenceTrace(22);
    return;
  }
  auto* e = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
  e->v_IndexId = SAP_NO_FILE;
  e->v_CauseSelect = SAP_CAUSE_PROBLEM;
  e->v_Sw1 = g_sap.error_saved;
  sap_send(ACC_PROCESS, MOBI_SAP_ERROR_IND, e);
  g_sap.hard_failure = 0;
}

void problem_ind(u8 e_code) {
  auto* e = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
  e->v_IndexId = SAP_NO_FILE;
  e->v_CauseSelect = SAP_CAUSE_PROBLEM;
  e->v_Sw1 = e_code;
  sap_send(ACC_PROCESS, MOBI_SAP_ERROR_IND, e);
}

const t_OperationDescriptor* sap0_22SemErrorInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_smcp_TdaErrorInd*>(sap_msg(obj));
  const u8 e = ind->v_TypeOfError;
  const u8 s = ind->v_TypeOfSpeed;
  if (g_sap.remote_exchange) {
    auto* err = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
    err->v_IndexId = SAP_NO_FILE;
    err->v_CauseSelect = SAP_CAUSE_REMOTE;
    err->v_Sw1 = 73;
    err->v_Sw2 = 14;
    sap_send(g_sap.requester, MOBI_SAP_EXCHANGE_APDU_ERR, err);
  }
  if (v_sap_RemoteMode != 1) {
    sap0_21Deallocation();
    auto* err = static_cast<t_sap_MobiErr*>(sap_alloc(sizeof(t_sap_MobiErr)));
    err->v_IndexId = SAP_NO_FILE;
    err->v_CauseSelect = SAP_CAUSE_PROBLEM;
    err->v_Sw1 = e;
    sap_send(g_sap.remote_client, MOBI_SAP_ERROR_IND, err);
    return s_sap_Ready;
  }
  if (has(SAP_F_FIRST_ATTEMPT)) {
    clear(SAP_F_FIRST_ATTEMPT | SAP_F_LOW_VOLTAGE);
    return sap_ResetCard(1);
  }
  g_sap.error_history = g_sap.error_saved;
  g_sap.error_saved = e;
  if (e > 20) din3_0GeneralDefense(DIN_NON_FATAL, defence_code(22, e), 0, 0);
  const bool session = has(SAP_F_SESSION);
  switch (e) {
    case 0: sap0_21Deallocation(); sap_CardOut(0); break;
    case 3:
    case 4:
    case 11:
    case 16: {
      if (s == 0 && g_sap.answers_since_reset <= 5 && (e == 4 || e == 11 || e == 16)) v_sap_EnhcdSpeedPb = 1;
      if (v_sap_EnhcdSpeedPb != 0 && !session) {
        if (s != 0) {
          sap0_21Deallocation();
          sap_CardOut(e == 4 ? 1 : 0);
          break;
        }
        set(SAP_F_LOW_VOLTAGE | SAP_F_FIRST_ATTEMPT);
        sap0_21Deallocation();
        return sap_ResetCard(2);
      }
      if (g_sap.term_profile_sent != 0 && g_sap.request_op == MOBI_SAP_TERMINAL_PROFILE_REQ) {
        sap0_17SimErrorInd(1, 0, 0);
        break;
      }
      const bool waits = g_sap.request_op != 0 && g_sap.request != nullptr;
      if ((e == 3 || e == 4) && waits) sap0_17SimErrorInd(SAP_CAUSE_CARD, e, 0);
      sap0_21Deallocation();
      if (e == 11 || e == 16) {
        sap_DefenceTrace(23);
        if (!session) sap_CardOut(0);
        break;
      }
      if (!session || has(SAP_F_PRESENCE_STATUS) || e == 4) {
        sap_CardOut(e == 4 ? 1 : 0);
      } else {
        hard_failure_rule();
      }
      break;
    }
    case 7:
    case 8:
      sap0_21Deallocation();
      if (e == 7 && !session) {
        sap_CardOut(1);
        g_sap.undervoltage_count = 0;
        break;
      }
      if (session) {
        sap_DefenceTrace(24);
        break;
      }
      ++g_sap.undervoltage_count;
      tra1_3trace(SAP_PROCESS, "v_sap_NBofUnderVoltage : %d", g_sap.undervoltage_count);
      if (g_sap.undervoltage_count >= 4) {
        g_sap.undervoltage_count = 0;
        sap_CardOut(0);
        problem_ind(e);
      } else {
        sap_DefenceTrace(25);
      }
      break;
    case 19:
      sap0_21Deallocation();
      if (session) problem_ind(e);
      else sap_CardOut(0);
      break;
    case 20:
      sap0_21Deallocation();
      sap_CardOut(0);
      break;
    case 1:
    case 2:
    case 5:
    case 6:
    case 13:
      sap0_21Deallocation();
      if (!session) {
        if (e != 5 && e != 13) sap_DefenceTrace(26);
        sap_CardOut(0);
      } else {
        hard_failure_rule();
      }
      break;
    default:
      sap0_21Deallocation();
      sap_DefenceTrace(27);
      sap_CardOut(0);
      break;
  }
  clear(SAP_F_SESSION | SAP_F_PRESENCE | SAP_F_POLLING);
  RtkStopTimer(SAP_PRESENCE_TIMER);
  RtkStopTimer(SAP_SLEEP_TIMER);
  send_smcp_header(TDA_DISCONNECT_CARD_REQ);
  return s_sap_CardOff;
}

const t_OperationDescriptor* sap0_26CardUnplugInd(t_FsmObject*) {
  sap0_21Deallocation();
  sap_send(client(), MOBI_SAP_SIM_CARD_UNPLUG_IND, sap_alloc(sizeof(t_MsgHeader)));
  sap0_1InitVar();
  clear(SAP_F_SESSION | SAP_F_PRESENCE | SAP_F_POLLING);
  RtkStopTimer(SAP_PRESENCE_TIMER);
  RtkStopTimer(SAP_SLEEP_TIMER);
  return s_sap_CardOff;
}

const t_OperationDescriptor* sap0_27CardPassive(t_FsmObject*) {
  sap0_21Deallocation();
  sap_CardOut(0);
  sap0_1InitVar();
  return s_sap_CardOff;
}

const t_OperationDescriptor* sap0_28Save(t_FsmObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  t_MsgHeader* m = const_cast<t_MsgHeader*>(sap_msg(obj));
  RtkLinkMemory(m);
  RtkQueue(&g_sap.queue, m);
  return nullptr;
}

const t_OperationDescriptor* sap0_29Defence(t_FsmObject*) {
  sap_DefenceTrace(29);
  return nullptr;
}

constexpr t_StateName a_sap_StateNames[] = {
    {s_sap_CardOff, "s_sap_CardOff"}, {s_sap_Init, "s_sap_Init"},   {s_sap_Ready, "s_sap_Ready"},
    {s_sap_Select1, "s_sap_Select1"}, {s_sap_Select2, "s_sap_Select2"}, {s_sap_Wait, "s_sap_Wait"},
    {s_sap_Seek, "s_sap_Seek"},       {s_sap_LargeFileRdOrUpd, "s_sap_LargeFileRdOrUpd"},
    {s_sap_Sleep, "s_sap_Sleep"},
};

}  // namespace

const t_OperationDescriptor* sap_PresenceStatusAnswer(const u8* data, u32 length) {
  const u16 current = v_sap_DirectoryIndexId < UPV_NB_FILES ? a_upv_StatusOfFile[v_sap_DirectoryIndexId].v_FileId : 0;
  clear(SAP_F_PRESENCE_STATUS);
  if (length >= 6 && static_cast<u16>(data[4] << 8 | data[5]) == current) return sap0_46IddleMode();
  if (v_hen_GCFTESTMODE != 0) {
    sap_send(49, 0x3130, sap_alloc(sizeof(t_MsgHeader)));
    sap_send(54, 0x3131, sap_alloc(sizeof(t_MsgHeader)));
    return sap0_46IddleMode();
  }
  sap_CardOut(0);
  clear(SAP_F_SESSION | SAP_F_PRESENCE | SAP_F_POLLING);
  RtkStopTimer(SAP_PRESENCE_TIMER);
  send_smcp_header(TDA_DISCONNECT_CARD_REQ);
  return s_sap_CardOff;
}

void sap_CardOut(u8 error_type) {
  auto* o = static_cast<t_sap_SimCardOutInd*>(sap_alloc(sizeof(t_sap_SimCardOutInd)));
  o->v_ErrorType = error_type;
  sap_send(client(), MOBI_SAP_SIM_CARD_OUT_IND, o);
}

// ---- state tables ----------------------------------------------------------------------------------------------------
#define FROM RTK_NEXT_STATE_FROM_HANDLER
#define THEN_DEFAULT {{.p_Function = nullptr}, s_sap_EvtDefault, RTK_OP_CONTINUE}

const t_OperationDescriptor s_sap_EvtDefault[] = {
    RTK_FSM_ROW(sap0_72SemFailureMemory, nullptr, MOBI_SAP_FAILURE_MEMORY_TIMER),
    RTK_FSM_ROW(sap0_29Defence, nullptr, TDA_CARD_PRESENCE_ACTIVE_IND),
    RTK_FSM_ROW(sap0_27CardPassive, s_sap_CardOff, TDA_CARD_PRESENCE_PASSIVE_IND),
    RTK_FSM_ROW(sap0_26CardUnplugInd, s_sap_CardOff, MOBI_SIM_CARD_UNPLUG_IND),
    RTK_FSM_ROW(sap0_29Defence, nullptr, MOBI_SIM_CARD_PLUG_IND),
    RTK_FSM_ROW(sap0_22SemErrorInd, FROM, TDA_ERROR_IND),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, TDA_DISCONNECT_CARD_CNF),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, TDA_RESET_CARD_CNF),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, TDA_ANSWER_FROM_CARD_CNF),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, TDA_SET_CARD_CLOCK_CNF),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, TDA_SET_CARD_SLEEP_MODE_CNF),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, TDA_SET_CARD_POWER_DOWN_CNF),
    RTK_FSM_ROW(sap0_73SemUnexpectedTimer, nullptr, MOBI_SAP_PRESENCE_TIMER),
    RTK_FSM_ROW(sap0_73SemUnexpectedTimer, nullptr, MOBI_SAP_SLEEP_TIMER),
    RTK_FSM_ROW(sap0_28Save, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_sap_CardOff[] = {
    RTK_FSM_ROW(sap0_56SemActivateCardReq, FROM, MOBI_SAP_ACTIVATE_CARD_REQ),
    RTK_FSM_ROW(sap0_62SemDeactivateWhenOff, nullptr, MOBI_SAP_DEACTIVATE_CARD_REQ),
    RTK_FSM_ROW(sap_SendInit, nullptr, MOBI_SAP_INIT_IND),
    RTK_FSM_ROW(sap0_50SemActivate, FROM, TDA_CARD_PRESENCE_ACTIVE_IND),
    RTK_FSM_ROW(sap0_51SemBlockingDefense, nullptr, TDA_ANSWER_FROM_CARD_CNF),
    RTK_FSM_ROW(sap0_63SemSession, nullptr, MOBI_SAP_SIM_SESSION_REQ),
    RTK_FSM_ROW(sap0_65SemIgnore, nullptr, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ),
    RTK_FSM_ROW(sap0_64SemCardInfo, nullptr, MOBI_SAP_GET_CARD_INFO_REQ),
    THEN_DEFAULT,
};

const t_OperationDescriptor s_sap_Init[] = {
    RTK_FSM_ROW(sap0_54SemInitResetCardCnf, FROM, TDA_RESET_CARD_CNF),
    RTK_FSM_ROW(sap0_55SemInitAnswerFromCardCnf, FROM, TDA_ANSWER_FROM_CARD_CNF),
    THEN_DEFAULT,
};

const t_OperationDescriptor s_sap_Ready[] = {
    RTK_FSM_ROW(sap0_56SemActivateCardReq, FROM, MOBI_SAP_ACTIVATE_CARD_REQ),
    RTK_FSM_ROW(sap0_60SemDeactivateReq, FROM, MOBI_SAP_DEACTIVATE_CARD_REQ),
    RTK_FSM_ROW(sap0_63SemSession, nullptr, MOBI_SAP_SIM_SESSION_REQ),
    RTK_FSM_ROW(sap0_70SemPresenceDetection, FROM, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ),
    RTK_FSM_ROW(sap0_64SemCardInfo, nullptr, MOBI_SAP_GET_CARD_INFO_REQ),
    RTK_FSM_ROW(sap0_71SemPresenceTimer, FROM, MOBI_SAP_PRESENCE_TIMER),
    RTK_FSM_ROW(sap0_85SemSleepTimer, FROM, MOBI_SAP_SLEEP_TIMER),
    RTK_FSM_ROW(sap0_72SemFailureMemory, nullptr, MOBI_SAP_FAILURE_MEMORY_TIMER),
    RTK_FSM_ROW(sap0_74SemUnexpectedAnswer, FROM, TDA_ANSWER_FROM_CARD_CNF),
    {{.p_Function = nullptr}, s_sap_ReadyFiles, RTK_OP_CONTINUE},
};

const t_OperationDescriptor s_sap_Select1[] = {
    RTK_FSM_ROW(sap_SelectAnswer, FROM, TDA_ANSWER_FROM_CARD_CNF),
    THEN_DEFAULT,
};
const t_OperationDescriptor s_sap_Select2[] = {
    RTK_FSM_ROW(sap_SelectAnswer, FROM, TDA_ANSWER_FROM_CARD_CNF),
    THEN_DEFAULT,
};
const t_OperationDescriptor s_sap_Wait[] = {
    RTK_FSM_ROW(sap0_82SemWaitAnswerFromCardCnf, FROM, TDA_ANSWER_FROM_CARD_CNF),
    RTK_FSM_ROW(sap0_61SemDeactivateCnf, s_sap_CardOff, TDA_DISCONNECT_CARD_CNF),
    THEN_DEFAULT,
};
const t_OperationDescriptor s_sap_Seek[] = {
    RTK_FSM_ROW(sap_SeekAnswer, FROM, TDA_ANSWER_FROM_CARD_CNF),
    THEN_DEFAULT,
};
const t_OperationDescriptor s_sap_LargeFileRdOrUpd[] = {
    RTK_FSM_ROW(sap_LargeAnswer, FROM, TDA_ANSWER_FROM_CARD_CNF),
    THEN_DEFAULT,
};
const t_OperationDescriptor s_sap_Sleep[] = {
    RTK_FSM_ROW(sap0_86SemSleepSetCardSleepModeCnf, FROM, TDA_SET_CARD_SLEEP_MODE_CNF),
    THEN_DEFAULT,
};

// ---- names, hidden bodies, initialisation ------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_sap_OperationNames[] = {
    {MOBI_SAP_EXCHANGE_APDU_REQ, "MOBI_SAP_EXCHANGE_APDU_REQ"},
    {MOBI_SAP_ACTIVATE_CARD_REQ, "MOBI_SAP_ACTIVATE_CARD_REQ"},
    {MOBI_SAP_FAILURE_MEMORY_TIMER, "MOBI_SAP_FAILURE_MEMORY_TIMER"},
    {MOBI_SAP_PRESENCE_TIMER, "MOBI_SAP_PRESENCE_TIMER"},
    {MOBI_SAP_SLEEP_TIMER, "MOBI_SAP_SLEEP_TIMER"},
    {MOBI_SAP_DEACTIVATE_CARD_REQ, "MOBI_SAP_DEACTIVATE_CARD_REQ"},
    {MOBI_SAP_PIN_VERIFY_REQ, "MOBI_SAP_PIN_VERIFY_REQ"},
    {MOBI_SAP_PIN_UNBLOCK_REQ, "MOBI_SAP_PIN_UNBLOCK_REQ"},
    {MOBI_SAP_PIN_CHANGE_REQ, "MOBI_SAP_PIN_CHANGE_REQ"},
    {MOBI_SAP_PIN_ENABLE_REQ, "MOBI_SAP_PIN_ENABLE_REQ"},
    {MOBI_SAP_PIN_DISABLE_REQ, "MOBI_SAP_PIN_DISABLE_REQ"},
    {MOBI_SAP_FILE_INVALIDATE_REQ, "MOBI_SAP_FILE_INVALIDATE_REQ"},
    {MOBI_SAP_FILE_REHABILITATE_REQ, "MOBI_SAP_FILE_REHABILITATE_REQ"},
    {MOBI_SAP_SIM_SESSION_REQ, "MOBI_SAP_SIM_SESSION_REQ"},
    {MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, "MOBI_SAP_SIM_PRESENCE_DETECTION_REQ"},
    {MOBI_SAP_ENVELOPE_REQ, "MOBI_SAP_ENVELOPE_REQ"},
    {MOBI_SAP_TERMINAL_PROFILE_REQ, "MOBI_SAP_TERMINAL_PROFILE_REQ"},
    {MOBI_SAP_TERMINAL_RESPONSE_REQ, "MOBI_SAP_TERMINAL_RESPONSE_REQ"},
    {MOBI_SAP_GET_CARD_INFO_REQ, "MOBI_SAP_GET_CARD_INFO_REQ"},
    {MOBI_SAP_SIM_PROACTIVE_POLLING_REQ, "MOBI_SAP_SIM_PROACTIVE_POLLING_REQ"},
    {MOBI_SAP_FILE_ENQUIRE_REQ, "MOBI_SAP_FILE_ENQUIRE_REQ"},
    {MOBI_SAP_RECORD_INCREASE_REQ, "MOBI_SAP_RECORD_INCREASE_REQ"},
    {MOBI_SAP_RECORD_READ_REQ, "MOBI_SAP_RECORD_READ_REQ"},
    {MOBI_SAP_RECORD_UPDATE_REQ, "MOBI_SAP_RECORD_UPDATE_REQ"},
    {MOBI_SAP_RUN_GSM_ALGO_REQ, "MOBI_SAP_RUN_GSM_ALGO_REQ"},
    {MOBI_SAP_BINARY_READ_REQ, "MOBI_SAP_BINARY_READ_REQ"},
    {MOBI_SAP_BINARY_UPDATE_REQ, "MOBI_SAP_BINARY_UPDATE_REQ"},
    {MOBI_SAP_INIT_IND, "MOBI_SAP_INIT_IND"},
    {MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ, "MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ"},
};

// The secret-code requests, and a remote client's command whose instruction is a CHV one.
constexpr u8 kChvInstructions[] = {0x20, 0x24, 0x26, 0x28, 0x2C};
constexpr t_tra_HiddenBody a_sap_HiddenBodies[] = {
    {MOBI_SAP_PIN_VERIFY_REQ, 0, 0, nullptr},
    {MOBI_SAP_PIN_UNBLOCK_REQ, 0, 0, nullptr},
    {MOBI_SAP_PIN_CHANGE_REQ, 0, 0, nullptr},
    {MOBI_SAP_PIN_ENABLE_REQ, 0, 0, nullptr},
    {MOBI_SAP_PIN_DISABLE_REQ, 0, 0, nullptr},
    {MOBI_SAP_EXCHANGE_APDU_REQ, sizeof(t_MsgHeader) + 1, sizeof kChvInstructions, kChvInstructions},
};
}  // namespace

const t_ProcessNames s_NAMES_SAP = {"SAP", a_sap_StateNames, a_sap_OperationNames, a_smcp_OperationNames};

void sap0_0Initialisation() {
  g_sap = t_sap_Data{};
  RtkInitQueue(&g_sap.queue);
  v_sap_Flags = 0;
  v_sap_RemoteMode = 1;
  v_sap_SIMVoltage = 0;
  v_sap_EnhcdSpeedPb = 0;
  v_sap_TickTimePollInterval = 0;
  tra_RegisterHiddenBodies(a_sap_HiddenBodies, sizeof a_sap_HiddenBodies / sizeof a_sap_HiddenBodies[0]);
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SAP_PROCESS, &instance);
  sap0_1InitVar();
  g_sap.remote_client = ACC_PROCESS;
}
