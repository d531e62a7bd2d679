// The smart-card process SMCPROC (see sim/smcp.h): its state tables, card sessions,
// commands, completions and errors.
//
//   s_smcp_Off    (phase 0) init, reset, disconnect, power-down permission, user events,
//                 the SIM-ready timer, battery measurement results
//   s_smcp_Start  (phases 1 and 2: reset, ATR, protocol start) completions and errors of
//                 the card layer, user events
//   s_smcp_Ready  (phase 3) commands, clock, sleep, power-down, disconnect, a new reset
//   s_smcp_Busy   (phase 3, one command running) completions and errors, the block guard
// Every table ends with smcp1_01SemMsgNotHandledBySMCPROC (traced and reported).
//
// Retries: three cold resets (one for a warm reset) for line errors and ATR check errors;
// a PPS that gets no answer is retried at the default level and then with the default
// PPS before the speed change is given up; a card still working past the 3,792-tick guard
// time gets up to three more guard periods. Every path to Off deactivates the card and
// sends the error indication 0x1143 to the current user.
#include "sim/smcp.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "adc/ha2d.h"
#include "drivers/dpw.h"
#include "env/env.h"
#include "init/defense.h"
#include "sim/husim.h"
#include "sim/usim.h"
#include "smcp_internal.h"
#include "startup/din_int.h"
#include "trace/trace.h"

u8 v_smcp_CurrentPhase = 0;
u8 v_smcp_CurrentVoltage = 1;
u8 v_smcp_SpeedEnhancement = 1;
u16 v_smcp_guardtimer = 0;
t_ProcessIdentity v_smcp_CurrentUser = 0;
s32 v_hee_VbatSIMUVSwitchOff = 3300000;

t_smcp_Data g_smcp;

namespace {

constexpr u8 PHASE_OFF = 0, PHASE_RESET = 1, PHASE_PROTOCOL = 2, PHASE_READY = 3;
constexpr u32 kCauseReady = 161, kCauseUndervoltage = 162, kCauseExtracted = 163, kCauseInserted = 164;

u32 code(u32 file, u32 function, u32 point) { return 0x21000000u + file * 0x10000u + function * 0x100u + point; }
void defence(u32 c) { din3_0GeneralDefense(DIN_NON_FATAL, c, 0, 0); }

const t_MsgHeader* msg(t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress; }
bool from_user(t_FsmObject* obj) { return (msg(obj)->s_Transmitter & 0xFF) == (v_smcp_CurrentUser & 0xFF); }

template <typename T>
T* alloc() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}

void send(t_ProcessIdentity to, t_OperationType op, void* m) { Rtk05_2SendMsgToProcess(SMCP_PROCESS, to, op, m); }
void send_header_only(t_ProcessIdentity to, t_OperationType op) { send(to, op, RtkGetMemory(sizeof(t_MsgHeader))); }

void stop_guard() { RtkStopTimer(SMCP_BLOCK_TIMER); }

// ---- answers ------------------------------------------------------------------------------------------
void error_ind(u8 e) {
  auto* m = alloc<t_smcp_TdaErrorInd>();
  m->v_TypeOfError = e;
  m->v_TypeOfSpeed = v_smcp_SpeedEnhancement;
  stop_guard();
  send(v_smcp_CurrentUser, TDA_ERROR_IND, m);
  dpw_ClearSleepBits(SMCP_SLEEP_BIT);
}

void reset_confirm() {
  hUSIM_TimeDelay(2);
  auto* m = alloc<t_smcp_TdaResetCardCnf>();
  m->v_VoltageValue = v_smcp_CurrentVoltage == 1 ? 1 : 2;
  std::memcpy(m->a_AnswerToReset, g_smcp.atr_buffer, 33);
  send(v_smcp_CurrentUser, TDA_RESET_CARD_CNF, m);
  dpw_ClearSleepBits(SMCP_SLEEP_BIT);
  v_smcp_CurrentPhase = PHASE_READY;
}

bool chv_instruction(u8 ins) { return ins == 0x20 || ins == 0x24 || ins == 0x26 || ins == 0x28 || ins == 0x2C; }

void answer_confirm() {
  hUSIM_TimeDelay(1);
  const auto* c = reinterpret_cast<const t_USIM_Command*>(g_smcp.tx_buffer);
  const u32 data = g_smcp.current_cmd == 1 ? g_smcp.length_to_receive : 0;
  auto* m = static_cast<t_smcp_TdaAnswerFromCardCnf*>(RtkGetMemory(sizeof(t_MsgHeader) + data + 2));
  u8 sw1, sw2;
  if (g_smcp.current_cmd == 1) {
    std::memcpy(m->a_RData, g_smcp.rx_buffer, data + 2);
    sw1 = g_smcp.rx_buffer[data];
    sw2 = g_smcp.rx_buffer[data + 1];
    tra1_3trace(SMCP_PROCESS, " TDA_ANSWER_FROM_CARD_CNF for Receive Data Req SW1: 0x%x SW2: 0x%x v_smcp_LengthToReceive: 0x%x",
                sw1, sw2, g_smcp.length_to_receive);
  } else {
    sw1 = c->sw[0];
    sw2 = c->sw[1];
    m->a_RData[0] = sw1;
    m->a_RData[1] = sw2;
    tra1_3trace(SMCP_PROCESS, " TDA_ANSWER_FROM_CARD_CNF for Send Data Req SW1: 0x%x SW2: 0x%x", sw1, sw2);
    // A secret code has no business staying in the transmit buffer once the card answered.
    if (chv_instruction(c->procBytes[1])) std::memset(g_smcp.tx_buffer + sizeof(t_USIM_Command), 0, 16);
  }
  g_smcp.sw_saved = static_cast<u16>(sw1 << 8 | sw2);
  stop_guard();
  send(v_smcp_CurrentUser, TDA_ANSWER_FROM_CARD_CNF, m);
  dpw_ClearSleepBits(SMCP_SLEEP_BIT);
}

// Deactivates, sends the error and goes Off.
const t_OperationDescriptor* fail(u8 e) {
  smcp2_14DeactivateCard();
  error_ind(e);
  return s_smcp_Off;
}

// ---- resets ---------------------------------------------------------------------------------------------
const t_OperationDescriptor* start_resets() {
  v_smcp_CurrentPhase = PHASE_RESET;
  if ((g_smcp.type_of_reset & 0x04) != 0) {
    g_smcp.resets_left = 1;
    hUSIM_Reset(USIM_RESET_WARM);
    hUSIM_receiveATR(USIM_RESET_WARM);
  } else {
    g_smcp.resets_left = 3;
    hUSIM_Reset(g_smcp.reset_control);
    hUSIM_receiveATR(g_smcp.reset_control);
  }
  return s_smcp_Start;
}

// Reset step 3 and 4: the external interface powered, then the resets (at once when the
// interface is already up, else when the SIM-ready event comes).
const t_OperationDescriptor* power_and_reset(bool count_anew) {
  switch (smcp3_PowerInterface(v_smcp_CurrentVoltage)) {
    case SMCP_IF_ABSENT:
      error_ind(SMCP_ERR_NO_INTERFACE);
      return s_smcp_Off;
    case SMCP_IF_UP:
      if (count_anew) return start_resets();
      v_smcp_CurrentPhase = PHASE_RESET;
      hUSIM_Reset(g_smcp.reset_control);
      hUSIM_receiveATR(g_smcp.reset_control);
      return s_smcp_Start;
    default:
      RtkStartTimer(SMCP_SIM_READY_TIMER, g_smcp.own_task, 1, 0, 1);
      g_smcp.waiting_ready_counts_anew = count_anew;
      return count_anew ? s_smcp_Off : s_smcp_Start;
  }
}

// One reset down; again while resets remain, else the error.
const t_OperationDescriptor* retry(u8 last_error) {
  if (g_smcp.resets_left > 0) --g_smcp.resets_left;
  if (g_smcp.resets_left > 0) {
    g_smcp.reset_control = g_smcp.default_reset_mode;
    smcp2_14DeactivateCard();
    v_smcp_CurrentPhase = PHASE_RESET;
    return power_and_reset(false);
  }
  defence(code(2, 4, v_smcp_CurrentVoltage == 1 ? 1 : 2));
  return fail(last_error);
}

const t_OperationDescriptor* reset_request(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_smcp_TdaResetCardReq*>(msg(obj));
  v_smcp_CurrentUser = r->s_Header.s_Transmitter;
  g_smcp.type_of_reset = r->v_TypeOfReset;
  v_smcp_SpeedEnhancement = 1;
  g_smcp.default_reset_mode = (r->v_TypeOfReset & 0x10) != 0 ? USIM_RESET_COLD_PPS : USIM_RESET_COLD;
  g_smcp.reset_control = g_smcp.default_reset_mode;
  tra1_3trace(SMCP_PROCESS, "smcp1_03SemResetCardReq: DefaultResetMode: %d ", g_smcp.default_reset_mode);
  dpw_SetSleepBits(SMCP_SLEEP_BIT);
  switch (r->v_TypeOfReset & 0x03) {
    case 1: v_smcp_CurrentVoltage = 1; break;
    case 2: v_smcp_CurrentVoltage = 0; break;
    default:
      v_smcp_CurrentVoltage = 1;
      defence(code(1, 3, 1));
      break;
  }
  return power_and_reset(true);
}

// ---- handlers -----------------------------------------------------------------------------------------------
const t_OperationDescriptor* smcp1_01SemMsgNotHandledBySMCPROC(t_FsmObject* obj) {
  tra1_3trace(SMCP_PROCESS, "smcp1_01SemMsgNotHandledBySMCPROC");
  defence(code(1, 1, 0) | (RtkObjectOperation(obj) & 0xFF));
  return nullptr;
}

const t_OperationDescriptor* smcp1_02SemInitReq(t_FsmObject* obj) {
  tra1_3trace(SMCP_PROCESS, "smcp1_02SemInitReq");
  smcp3_InterfaceOff();
  din2_33EnaIntUsim(ucMode == 4 ? 0 : 1);
  hUSIM_Init(smcp2_10OnErrorCmd, smcp2_01WhenDoneCmd, smcp2_11OnErrorInterface);
  g_smcp.tx_buffer = hUSIM_GetBufferAddress(0);
  g_smcp.rx_buffer = hUSIM_GetBufferAddress(1);
  g_smcp.atr_buffer = hUSIM_GetBufferAddress(2);
  v_smcp_CurrentPhase = PHASE_OFF;
  send_header_only(msg(obj)->s_Transmitter, TDA_CARD_PRESENCE_ACTIVE_IND);
  return nullptr;
}

const t_OperationDescriptor* smcp1_03SemResetCardReq(t_FsmObject* obj) { return reset_request(obj); }

const t_OperationDescriptor* smcp1_04SemDisconnectCardReq(t_FsmObject* obj) {
  if (!from_user(obj)) return nullptr;
  dpw_ClearSleepBits(SMCP_SLEEP_BIT);
  stop_guard();
  smcp2_14DeactivateCard();
  v_smcp_CurrentPhase = PHASE_OFF;
  send_header_only(v_smcp_CurrentUser, TDA_DISCONNECT_CARD_CNF);
  return nullptr;
}

const t_OperationDescriptor* smcp1_05SemSetCardClock(t_FsmObject* obj) {
  if (!from_user(obj)) return nullptr;
  const u8 status = reinterpret_cast<const t_smcp_TdaSetCardClockReq*>(msg(obj))->v_ClockStatus;
  switch (status & 0x18) {
    case 0x00: g_smcp.clk_stop_mode = 1; break;
    case 0x10: g_smcp.clk_stop_mode = 2; break;
    default: g_smcp.clk_stop_mode = 0; break;
  }
  send_header_only(v_smcp_CurrentUser, TDA_SET_CARD_CLOCK_CNF);
  return nullptr;
}

const t_OperationDescriptor* smcp1_06SimPowerDownPermission(t_FsmObject* obj) {
  if (!from_user(obj)) return nullptr;
  g_smcp.power_down_authorized = reinterpret_cast<const t_smcp_TdaSetCardPowerDownReq*>(msg(obj))->v_PowerDownState;
  send_header_only(v_smcp_CurrentUser, TDA_SET_CARD_POWER_DOWN_CNF);
  return nullptr;
}

const t_OperationDescriptor* smcp1_07SemSleepCardReq(t_FsmObject* obj) {
  if (!from_user(obj)) return nullptr;
  // Only a stop mode the card allows stops the clock (a card without one keeps it running).
  if (v_hen_GCFTESTMODE == 0 && g_smcp.power_down_authorized != 0 && g_smcp.clk_stop_mode != 0) {
    g_smcp.sleep_mode_state = 1;
    hUSIM_SleepCard(g_smcp.clk_stop_mode);
  }
  send_header_only(v_smcp_CurrentUser, TDA_SET_CARD_SLEEP_MODE_CNF);
  return nullptr;
}

const t_OperationDescriptor* command(t_FsmObject* obj, bool data_request) {
  if (!from_user(obj) || v_smcp_CurrentPhase != PHASE_READY) {
    tra1_3trace(SMCP_PROCESS, "Cmd not allowed: v_smcp_CurrentPhase = %d", v_smcp_CurrentPhase);
    defence(code(1, data_request ? 8 : 9, 1));
    return nullptr;
  }
  dpw_SetSleepBits(SMCP_SLEEP_BIT);
  if (v_hen_GCFTESTMODE == 0 && g_smcp.sleep_mode_state == 1) {
    g_smcp.sleep_mode_state = 0;
    smcp3_LowPowerOff();
    hUSIM_TimeDelay(2);
    hUSIM_WakeupCard();
  }
  auto* c = reinterpret_cast<t_USIM_Command*>(g_smcp.tx_buffer);
  std::memset(c, 0, sizeof *c);
  if (data_request) {
    const auto* r = reinterpret_cast<const t_smcp_TdaReqDataFromCardReq*>(msg(obj));
    c->procBytes[0] = r->v_Class;
    c->procBytes[1] = r->v_Instruction;
    c->procBytes[2] = r->v_P1;
    c->procBytes[3] = r->v_P2;
    c->response_length = r->v_P3;
    g_smcp.length_to_receive = r->v_P3 == 0 ? 256 : r->v_P3;
    c->receive_data = g_smcp.rx_buffer;
    c->mode = USIM_MODE_FROM_CARD;
    g_smcp.current_cmd = 1;
  } else {
    auto* r = reinterpret_cast<t_smcp_TdaSendDataToCardReq*>(const_cast<t_MsgHeader*>(msg(obj)));
    c->procBytes[0] = r->v_Class;
    c->procBytes[1] = r->v_Instruction;
    c->procBytes[2] = r->v_P1;
    c->procBytes[3] = r->v_P2;
    c->data_length = r->v_P3;
    u8* data = g_smcp.tx_buffer + sizeof(t_USIM_Command);
    std::memcpy(data, r->a_CData, r->v_P3);
    // The request's copy of a secret code goes as soon as the command holds it.
    if (chv_instruction(r->v_Instruction)) std::memset(r->a_CData, 0, sizeof r->a_CData);
    c->transmit_data = data;
    c->mode = USIM_MODE_TO_CARD;
    g_smcp.length_to_receive = 0;
    g_smcp.current_cmd = 0;
  }
  smcp5_1Debug(1, 0, "CMD %02X %02X %02X %02X %02X tick %u", c->procBytes[0], c->procBytes[1], c->procBytes[2],
               c->procBytes[3], data_request ? g_smcp.length_to_receive & 0xFF : c->data_length,
               Rtk80_14GetTickCounterValue());
  hUSIM_CmdExec(c);
  g_smcp.block_retries = 3;
  RtkStartTimer(SMCP_BLOCK_TIMER, g_smcp.own_task, SMCP_BLOCK_TIMER_TICKS, 0, 11);
  return s_smcp_Busy;
}

const t_OperationDescriptor* smcp1_08SemRequestData(t_FsmObject* obj) { return command(obj, true); }
const t_OperationDescriptor* smcp1_09SemSendData(t_FsmObject* obj) { return command(obj, false); }

const t_OperationDescriptor* smcp1_10SemRestartWhenInReadyState(t_FsmObject* obj) {
  tra1_3trace(SMCP_PROCESS, "smcp1_10SemRestartWhenInReadyState");
  stop_guard();
  // A warm reset toggles the reset line of a powered card: the card stays activated (a
  // deactivation first would leave the warm reset nothing to reset). A cold one starts anew.
  const auto* r = reinterpret_cast<const t_smcp_TdaResetCardReq*>(msg(obj));
  if ((r->v_TypeOfReset & 0x04) != 0 && from_user(obj)) {
    g_smcp.type_of_reset = r->v_TypeOfReset;
    dpw_SetSleepBits(SMCP_SLEEP_BIT);
    if (g_smcp.sleep_mode_state == 1) {
      g_smcp.sleep_mode_state = 0;
      hUSIM_WakeupCard();
    }
    return start_resets();
  }
  smcp2_14DeactivateCard();
  return reset_request(obj);
}

const t_OperationDescriptor* smcp1_16UserEvent(t_FsmObject*) {
  const u32 cause = g_smcp.interface_event_cause;
  tra1_3trace(SMCP_PROCESS, "smcp1_16UserEvent: 0x%x", cause);
  const t_OperationDescriptor* here = v_smcp_CurrentPhase == PHASE_OFF ? s_smcp_Off : nullptr;
  switch (cause) {
    case kCauseReady:
      RtkStopTimer(SMCP_SIM_READY_TIMER);
      if (v_smcp_CurrentPhase == PHASE_READY) return nullptr;  // a session runs: nothing to power up
      if (g_smcp.waiting_ready_counts_anew) {
        g_smcp.waiting_ready_counts_anew = false;
        return start_resets();
      }
      v_smcp_CurrentPhase = PHASE_RESET;
      hUSIM_Reset(g_smcp.reset_control);
      hUSIM_receiveATR(g_smcp.reset_control);
      return s_smcp_Start;
    case kCauseUndervoltage:
      smcp2_14DeactivateCard();
      v_smcp_CurrentPhase = PHASE_OFF;
      g_smcp.bat_request_errors = 0;
      smcp3_RequestBatteryVoltage();
      RtkStopTimer(SMCP_SIM_READY_TIMER);
      return s_smcp_Off;
    case kCauseExtracted:
      if (v_smcp_CurrentPhase != PHASE_OFF) {
        hUSIM_Reset(USIM_RESET_DISCONNECT);
        v_smcp_CurrentPhase = PHASE_OFF;
        stop_guard();
        dpw_ClearSleepBits(SMCP_SLEEP_BIT);
        send_header_only(v_smcp_CurrentUser, MOBI_SIM_CARD_UNPLUG_IND);
        return s_smcp_Off;
      }
      [[fallthrough]];
    case kCauseInserted:
      din3_1Restart(DIN_RESTART_SOFTWARE);
      return s_smcp_Off;
    default:
      din3_0GeneralDefense(DIN_FATAL, code(1, 16, 1), 0, 0);
      return here;
  }
}

const t_OperationDescriptor* smcp1_17SemTimerSimReady(t_FsmObject*) {
  tra1_3trace(SMCP_PROCESS, "smcp1_17SemTimerSimReady");
  defence(code(1, 17, 1));
  return fail(SMCP_ERR_NO_ATR);
}

const t_OperationDescriptor* smcp1_19SemSimBlockTimer(t_FsmObject*) {
  tra1_3trace(SMCP_PROCESS, "smcp1_19SemSimBlockTimer: GuardTimeout:%d", v_smcp_guardtimer);
  ++g_smcp.block_calls;
  if (hUSIM_IsCardWorking() != 0 && g_smcp.block_retries > 0) {
    RtkStartTimer(SMCP_BLOCK_TIMER, g_smcp.own_task, SMCP_BLOCK_TIMER_TICKS, 0, 11);
    --g_smcp.block_retries;
    return s_smcp_Busy;
  }
  defence(code(1, 19, 1));  // the card is blocked
  g_smcp.error_saved = SMCP_ERR_BLOCKED;
  smcp5_2DumpSimRegister();
  smcp5_3DumpVariables();
  smcp2_14DeactivateCard();
  ++v_smcp_guardtimer;
  error_ind(SMCP_ERR_BLOCKED);
  return s_smcp_Off;
}

// ---- completions and errors of the card layer --------------------------------------------------------------
const t_OperationDescriptor* smcp2_03WhenDoneCmdManagement(t_FsmObject* obj) {
  const u8 s = reinterpret_cast<const t_smcp_WhenDoneMsgInd*>(msg(obj))->v_WhenDoneStatus;
  tra1_3trace(SMCP_PROCESS, "smcp2_03WhenDoneCmdMnt:  Whendone: 0x%x CurrentPhase: 0x%x  rtkticks: 0x%x  ", s,
              v_smcp_CurrentPhase, Rtk80_14GetTickCounterValue());
  switch (v_smcp_CurrentPhase) {
    case PHASE_RESET:
      if (s == USIMERR_OK || s == USIMERR_OK_ONLY_OFFER_T0) {
        reset_confirm();
        return s_smcp_Ready;
      }
      if (s == USIMERR_OK_ATR) {
        hUSIM_TimeDelay(2);
        t_hUSIM_Next next = g_smcp.next_function;
        g_smcp.next_function = nullptr;
        if (next == nullptr) return s_smcp_Off;
        v_smcp_CurrentPhase = PHASE_PROTOCOL;
        next();
        return s_smcp_Start;
      }
      break;
    case PHASE_PROTOCOL:
      if (s == USIMERR_OK || s == USIMERR_OK_SPEED_ENHANCED) {
        if (s == USIMERR_OK_SPEED_ENHANCED) v_smcp_SpeedEnhancement = 0;
        reset_confirm();
        return s_smcp_Ready;
      }
      break;
    case PHASE_READY:
      if (s == USIMERR_OK) {
        answer_confirm();
        return s_smcp_Ready;
      }
      if (s == USIMERR_LENGTH_WARNING) {
        if (g_smcp.current_cmd == 1) g_smcp.length_to_receive = static_cast<u16>(hUSIM_GetNumTransBytes());
        answer_confirm();
        defence(code(2, 3, 7));
        return s_smcp_Ready;
      }
      break;
    default:
      defence(code(2, 3, 0xFF));
      return fail(SMCP_ERR_UNEXPECTED);
  }
  defence(code(2, 3, s));
  return fail(SMCP_ERR_UNEXPECTED);
}

const t_OperationDescriptor* smcp2_04InterfaceErrorManagement(t_FsmObject* obj) {
  const u8 e = reinterpret_cast<const t_smcp_OnErrorMsgInd*>(msg(obj))->v_InternalError;
  tra1_3trace(SMCP_PROCESS, "InterfaceError: ErrorNr:0x%02X CurrentPhase:0x%02X", e, v_smcp_CurrentPhase);
  const bool reset_phase = v_smcp_CurrentPhase == PHASE_RESET;
  switch (e) {
    case USIMERR_BITFRAME: return reset_phase ? retry(SMCP_ERR_NO_ATR) : fail(SMCP_ERR_FRAME);
    case USIMERR_OVERRUN: return reset_phase ? retry(SMCP_ERR_NO_ATR) : fail(SMCP_ERR_OVERRUN);
    case USIMERR_PARITY: return reset_phase ? retry(SMCP_ERR_NO_ATR) : fail(SMCP_ERR_PARITY);
    case USIMERR_NO_ATR: return reset_phase ? retry(SMCP_ERR_NO_ATR) : fail(SMCP_ERR_NO_ATR);
    case USIMERR_EARLY_ATR: return reset_phase ? retry(SMCP_ERR_EARLY_ATR) : fail(SMCP_ERR_EARLY_ATR);
    case USIMERR_CARD_REMOVED: return fail(SMCP_ERR_REMOVED);
    case USIMERR_TIMEOUT:
      if (v_smcp_CurrentPhase == PHASE_PROTOCOL) {  // a PPS that got no answer
        reset_confirm();
        return s_smcp_Ready;
      }
      return fail(SMCP_ERR_TIMEOUT);
    case USIMERR_TIMEOUT_PPS: {
      if (v_smcp_CurrentPhase != PHASE_PROTOCOL) return fail(SMCP_ERR_TIMEOUT);
      const u8 left = g_smcp.resets_left;
      if (g_smcp.resets_left > 0) --g_smcp.resets_left;
      if (left == 3 || left == 2) {
        g_smcp.reset_control = left == 3 ? g_smcp.default_reset_mode : static_cast<u8>(USIM_RESET_COLD_PPS);
        smcp2_14DeactivateCard();
        v_smcp_CurrentPhase = PHASE_RESET;
        return power_and_reset(false);
      }
      reset_confirm();
      return s_smcp_Ready;
    }
    case USIMERR_WRITE_FAILED:
    case USIMERR_READ_FAILED:
    case USIMERR_SLEEP_FAILED: return fail(SMCP_ERR_INTERFACE);
    default:
      smcp2_14DeactivateCard();
      defence(code(2, 4, 0xFF));
      error_ind(SMCP_ERR_UNEXPECTED);
      return s_smcp_Off;
  }
}

const t_OperationDescriptor* smcp2_13InternalErrorManagement(t_FsmObject* obj) {
  const u8 e = reinterpret_cast<const t_smcp_OnErrorMsgInd*>(msg(obj))->v_InternalError;
  tra1_3trace(SMCP_PROCESS, "smcp2_13InternalErrorManagement: CurrentPhase: 0x%x Error: 0x%x", v_smcp_CurrentPhase, e);
  if (v_smcp_CurrentPhase == PHASE_RESET) {
    switch (e) {
      case USIMERR_DATA_LENGTH: return fail(SMCP_ERR_INTERFACE);
      case USIMERR_PROCBYTE: return fail(SMCP_ERR_PROCEDURE_BYTE);
      case USIMERR_ATR_CHECK:
      case USIMERR_ATR_DATA: return retry(SMCP_ERR_ATR);
      case USIMERR_UNSUPPORTED_PROTOCOL:
      case USIMERR_PPS: return fail(SMCP_ERR_PROTOCOL);
      default:
        defence(code(2, 13, e));
        return fail(SMCP_ERR_UNEXPECTED);
    }
  }
  if (v_smcp_CurrentPhase == PHASE_READY) {
    switch (e) {
      case USIMERR_DATA_LENGTH: return fail(SMCP_ERR_INTERFACE);
      case USIMERR_PROCBYTE: return fail(SMCP_ERR_PROCEDURE_BYTE);
      case USIMERR_UNKNOWN_INS: return fail(SMCP_ERR_UNKNOWN_INS);
      case USIMERR_INCOMPATIBLE_CLA: return fail(SMCP_ERR_CLASS);
      default:
        defence(code(2, 13, e));
        return fail(SMCP_ERR_UNEXPECTED);
    }
  }
  return fail(SMCP_ERR_UNEXPECTED);
}

const t_OperationDescriptor* smcp3_15ADCBatVoltMeasureDone(t_FsmObject* obj) {
  const auto* c = reinterpret_cast<const t_Ha2dReadConfirm*>(msg(obj));
  if (c->v_AdcValue < v_hee_VbatSIMUVSwitchOff) {
    send_header_only(ENV_PROCESS, HARI_ENV_LOWVOLT_IND);
    error_ind(SMCP_ERR_UNDERVOLTAGE_LOW_BATTERY);
  } else {
    error_ind(SMCP_ERR_UNDERVOLTAGE);
  }
  return nullptr;
}

const t_OperationDescriptor* smcp3_16ADCBatVoltMeasureErr(t_FsmObject*) {
  if (++g_smcp.bat_request_errors < 2) {
    defence(code(3, 16, 1));
    smcp3_RequestBatteryVoltage();
    return nullptr;
  }
  send_header_only(ENV_PROCESS, HARI_ENV_LOWVOLT_IND);
  error_ind(SMCP_ERR_UNDERVOLTAGE);
  return nullptr;
}

// ---- names ----------------------------------------------------------------------------------------------------
constexpr t_StateName a_smcp_StateNames[] = {
    {s_smcp_Off, "s_smcp_Off"}, {s_smcp_Start, "s_smcp_Start"}, {s_smcp_Ready, "s_smcp_Ready"}, {s_smcp_Busy, "s_smcp_Busy"}};

}  // namespace

// ---- callbacks of the card layer (interrupt or completion context: they only post) --------------------------
void smcp2_10OnErrorCmd(u8 error) {
  g_smcp.error_saved = error;
  tra1_3trace(SMCP_PROCESS, "smcp2_10OnErrorCmd: Error: 0x%x", error);
  auto* m = alloc<t_smcp_OnErrorMsgInd>();
  m->v_InternalError = error;
  send(SMCP_PROCESS, SMCP_ON_ERROR_IND, m);
}

void smcp2_01WhenDoneCmd(u8 status, t_hUSIM_Next next) {
  g_smcp.next_function = next;
  auto* m = alloc<t_smcp_WhenDoneMsgInd>();
  m->v_WhenDoneStatus = status;
  send(SMCP_PROCESS, SMCP_WHEN_DONE_IND, m);
}

void smcp2_11OnErrorInterface(u8 error) {
  g_smcp.error_saved = error;
  tra1_3trace(SMCP_PROCESS, "smcp2_11OnErrorInterface: Error: 0x%x", error);
  auto* m = alloc<t_smcp_OnErrorMsgInd>();
  m->v_InternalError = error;
  send(SMCP_PROCESS, SMCP_ON_ERROR_INTERFACE_IND, m);
}

void smcp2_14DeactivateCard() {
  tra1_3trace(SMCP_PROCESS, "Deactivate Card");
  smcp3_DisableUndervoltage();
  kid3_04Ioctl(USIM, 0, USIM_CTRL_SHUTDOWN, 0);
  hUSIM_Init(smcp2_10OnErrorCmd, smcp2_01WhenDoneCmd, smcp2_11OnErrorInterface);
  hUSIM_Reset(USIM_RESET_DISCONNECT);
  v_smcp_CurrentPhase = PHASE_OFF;
  smcp3_InterfaceOff();
}

// ---- state tables ---------------------------------------------------------------------------------------------------
#define FROM RTK_NEXT_STATE_FROM_HANDLER
#define NOT_HANDLED RTK_FSM_ROW(smcp1_01SemMsgNotHandledBySMCPROC, nullptr, RTK_OP_DEFAULT)

const t_OperationDescriptor s_smcp_Off[] = {
    RTK_FSM_ROW(smcp1_02SemInitReq, nullptr, TDA_INIT_REQ),
    RTK_FSM_ROW(smcp1_03SemResetCardReq, FROM, TDA_RESET_CARD_REQ),
    RTK_FSM_ROW(smcp1_04SemDisconnectCardReq, nullptr, TDA_DISCONNECT_CARD_REQ),
    RTK_FSM_ROW(smcp1_06SimPowerDownPermission, nullptr, TDA_SET_CARD_POWER_DOWN_REQ),
    RTK_FSM_ROW(smcp1_16UserEvent, FROM, SMCP_USER_EVENT_OP),
    RTK_FSM_ROW(smcp1_17SemTimerSimReady, nullptr, SMCP_SIM_READY_TIMER_OP),
    RTK_FSM_ROW(smcp3_15ADCBatVoltMeasureDone, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(smcp3_16ADCBatVoltMeasureErr, nullptr, MOBI_HA2D_READ_ERR),
    NOT_HANDLED,
};
const t_OperationDescriptor s_smcp_Start[] = {
    RTK_FSM_ROW(smcp2_03WhenDoneCmdManagement, FROM, SMCP_WHEN_DONE_IND),
    RTK_FSM_ROW(smcp2_13InternalErrorManagement, FROM, SMCP_ON_ERROR_IND),
    RTK_FSM_ROW(smcp2_04InterfaceErrorManagement, FROM, SMCP_ON_ERROR_INTERFACE_IND),
    RTK_FSM_ROW(smcp1_16UserEvent, FROM, SMCP_USER_EVENT_OP),
    RTK_FSM_ROW(smcp1_17SemTimerSimReady, s_smcp_Off, SMCP_SIM_READY_TIMER_OP),
    RTK_FSM_ROW(smcp3_15ADCBatVoltMeasureDone, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(smcp3_16ADCBatVoltMeasureErr, nullptr, MOBI_HA2D_READ_ERR),
    NOT_HANDLED,
};
const t_OperationDescriptor s_smcp_Ready[] = {
    RTK_FSM_ROW(smcp1_04SemDisconnectCardReq, s_smcp_Off, TDA_DISCONNECT_CARD_REQ),
    RTK_FSM_ROW(smcp1_05SemSetCardClock, nullptr, TDA_SET_CARD_CLOCK_REQ),
    RTK_FSM_ROW(smcp1_06SimPowerDownPermission, nullptr, TDA_SET_CARD_POWER_DOWN_REQ),
    RTK_FSM_ROW(smcp1_07SemSleepCardReq, nullptr, TDA_SET_CARD_SLEEP_MODE_REQ),
    RTK_FSM_ROW(smcp1_08SemRequestData, FROM, TDA_REQ_DATA_FROM_CARD_REQ),
    RTK_FSM_ROW(smcp1_09SemSendData, FROM, TDA_SEND_DATA_TO_CARD_REQ),
    RTK_FSM_ROW(smcp1_10SemRestartWhenInReadyState, FROM, TDA_RESET_CARD_REQ),
    RTK_FSM_ROW(smcp1_16UserEvent, FROM, SMCP_USER_EVENT_OP),
    RTK_FSM_ROW(smcp3_15ADCBatVoltMeasureDone, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(smcp3_16ADCBatVoltMeasureErr, nullptr, MOBI_HA2D_READ_ERR),
    NOT_HANDLED,
};
const t_OperationDescriptor s_smcp_Busy[] = {
    RTK_FSM_ROW(smcp2_03WhenDoneCmdManagement, FROM, SMCP_WHEN_DONE_IND),
    RTK_FSM_ROW(smcp2_13InternalErrorManagement, FROM, SMCP_ON_ERROR_IND),
    RTK_FSM_ROW(smcp2_04InterfaceErrorManagement, FROM, SMCP_ON_ERROR_INTERFACE_IND),
    RTK_FSM_ROW(smcp1_16UserEvent, FROM, SMCP_USER_EVENT_OP),
    RTK_FSM_ROW(smcp3_15ADCBatVoltMeasureDone, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(smcp3_16ADCBatVoltMeasureErr, nullptr, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(smcp1_19SemSimBlockTimer, FROM, SMCP_BLOCK_TIMER_OP),
    NOT_HANDLED,
};

const t_NameRow a_smcp_OperationNames[23] = {
    {TDA_INIT_REQ, "TDA_INIT_REQ"},
    {TDA_CARD_PRESENCE_ACTIVE_IND, "TDA_CARD_PRESENCE_ACTIVE_IND"},
    {TDA_CARD_PRESENCE_PASSIVE_IND, "TDA_CARD_PRESENCE_PASSIVE_IND"},
    {TDA_RESET_CARD_REQ, "TDA_RESET_CARD_REQ"},
    {TDA_RESET_CARD_CNF, "TDA_RESET_CARD_CNF"},
    {TDA_DISCONNECT_CARD_REQ, "TDA_DISCONNECT_CARD_REQ"},
    {TDA_DISCONNECT_CARD_CNF, "TDA_DISCONNECT_CARD_CNF"},
    {TDA_REQ_DATA_FROM_CARD_REQ, "TDA_REQ_DATA_FROM_CARD_REQ"},
    {TDA_SEND_DATA_TO_CARD_REQ, "TDA_SEND_DATA_TO_CARD_REQ"},
    {TDA_ANSWER_FROM_CARD_CNF, "TDA_ANSWER_FROM_CARD_CNF"},
    {TDA_ERROR_IND, "TDA_ERROR_IND"},
    {TDA_SET_CARD_CLOCK_REQ, "TDA_SET_CARD_CLOCK_REQ"},
    {TDA_SET_CARD_CLOCK_CNF, "TDA_SET_CARD_CLOCK_CNF"},
    {MOBI_SIM_CARD_UNPLUG_IND, "MOBI_SIM_CARD_UNPLUG_IND"},
    {TDA_SET_CARD_SLEEP_MODE_REQ, "TDA_SET_CARD_SLEEP_MODE_REQ"},
    {TDA_SET_CARD_SLEEP_MODE_CNF, "TDA_SET_CARD_SLEEP_MODE_CNF"},
    {TDA_SET_CARD_POWER_DOWN_REQ, "TDA_SET_CARD_POWER_DOWN_REQ"},
    {TDA_SET_CARD_POWER_DOWN_CNF, "TDA_SET_CARD_POWER_DOWN_CNF"},
    {SMCP_WHEN_DONE_IND, "SMCP_WHEN_DONE_IND"},
    {SMCP_ON_ERROR_IND, "SMCP_ON_ERROR_IND"},
    {SMCP_ON_ERROR_INTERFACE_IND, "SMCP_ON_ERROR_INTERFACE_IND"},
    {SMCP_SIM_READY_TIMER_OP, "SMCP_SIM_READY_TIMER"},
    {SMCP_BLOCK_TIMER_OP, "SMCP_BLOCK_TIMER"},
};

const t_ProcessNames s_NAMES_SMCPROC = {"SMCPROC", a_smcp_StateNames, a_smcp_OperationNames, {}};

namespace {
// A command to the card whose instruction is a CHV command carries a secret code.
constexpr u8 kChvInstructions[] = {0x20, 0x24, 0x26, 0x28, 0x2C};
constexpr t_tra_HiddenBody a_smcp_HiddenBodies[] = {
    {TDA_SEND_DATA_TO_CARD_REQ, offsetof(t_smcp_TdaSendDataToCardReq, v_Instruction), sizeof kChvInstructions,
     kChvInstructions},
};
}  // namespace

void smcp_RegisterHiddenBodies() { tra_RegisterHiddenBodies(a_smcp_HiddenBodies, 1); }

void smcp0_00Init() {
  g_smcp = t_smcp_Data{};
  g_smcp.own_task = Rtk06_3DetermineTaskNumber(SMCP_PROCESS);
  v_smcp_CurrentPhase = 0;
  v_smcp_CurrentVoltage = 1;
  v_smcp_SpeedEnhancement = 1;
  v_smcp_guardtimer = 0;
  v_smcp_CurrentUser = 0;
  husim_InitData();
  smcp5_0InitDebug();
  smcp_RegisterHiddenBodies();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SMCP_PROCESS, &instance);
}
