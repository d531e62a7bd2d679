// SAP's side of the SIM toolkit (see sim/sap.h): TERMINAL PROFILE, ENVELOPE and TERMINAL
// RESPONSE, FETCH of a pending proactive command (SW1 0x91) when SAP is idle, STATUS
// polling at the interval the toolkit asks, availability reports, and the toolkit test
// mode, in which canned proactive commands stand in for the card's.
#include <cstring>

#include "apps_settings/sat_test.h"
#include "sap_internal.h"
#include "supervisor/upv.h"
#include "trace/trace.h"

namespace {

constexpr u32 kFirstTestCode = 1685;

u8 task() { return Rtk06_3DetermineTaskNumber(SAP_PROCESS); }

void toolkit_command(u8 ins, const u8* data, u8 length) {
  t_sap_Command c{};
  c.send = true;
  c.cla = 0xA0;
  c.ins = ins;
  c.p3 = length;
  std::memcpy(c.data, data, length);
  g_sap.main_cmd = c;
  sap0_5SendCdeTDA(c);
}

// The canned data: 0x81 first: length in the second byte, data from the third; otherwise
// the length is the first byte.
void canned(const u8** data, u32* length) {
  if (ga_SatTest_FileData[0] == 0x81) {
    *length = ga_SatTest_FileData[1];
    *data = ga_SatTest_FileData + 2;
  } else {
    *length = ga_SatTest_FileData[0];
    *data = ga_SatTest_FileData + 1;
  }
}

void sap3_90SendTestCode() {
  const u8* data = nullptr;
  u32 length = 0;
  canned(&data, &length);
  auto* ind = static_cast<t_sap_SimToolkitInd*>(sap_alloc(sizeof(t_sap_SimToolkitInd)));
  ind->v_LengthData = static_cast<u16>(length);
  std::memcpy(ind->a_ToolkitCmd, data, length);
  sap_send(SAP_STK_PROCESS, MOBI_SAP_SIM_TOOLKIT_IND, ind);
}

const t_OperationDescriptor* sap3_60SemReadyTerminalProfile(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_TerminalProfileReq*>(sap_msg(obj));
  sap_BeginRequest(obj, sizeof(t_MsgHeader));
  u8 length = r->v_Length > 22 ? 22 : r->v_Length;
  if (g_sap.term_profile_sent != 0) length = length > 6 ? 6 : length;  // the last one never got its 90 00
  g_sap.term_profile_sent = 1;
  toolkit_command(0x10, r->a_TerminalProfile, length);
  return s_sap_Wait;
}

const t_OperationDescriptor* sap3_61SemReadyEnvelope(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_EnvelopeReq*>(sap_msg(obj));
  if (gv_SatTestModeStatus != 0) {
    auto* c = static_cast<t_sap_EnvelopeCnf*>(sap_alloc(sizeof(t_sap_EnvelopeCnf)));
    std::memset(c->a_AckData, 0xFF, sizeof c->a_AckData);
    const u8* data = nullptr;
    u32 length = 0;
    canned(&data, &length);
    c->v_MoreInfo = 0x91;
    c->v_LengthData = static_cast<u16>(length);
    std::memcpy(c->a_AckData, data, length);
    sap_send(SAP_STK_PROCESS, MOBI_SAP_ENVELOPE_CNF, c);
    sap3_90SendTestCode();
    return sap0_46IddleMode();
  }
  sap_BeginRequest(obj, sizeof(t_sap_EnvelopeCnf));
  g_sap.envelope_sw1 = 0;
  toolkit_command(0xC2, r->a_EnvParam, r->v_Length);
  return s_sap_Wait;
}

const t_OperationDescriptor* sap3_62SemReadyTerminalResponse(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_sap_TerminalResponseReq*>(sap_msg(obj));
  if (gv_SatTestModeStatus != 0) {
    ed0_12MakeTestCode(gv_testIdentifier + kFirstTestCode + 1);
    const u8* data = nullptr;
    u32 length = 0;
    canned(&data, &length);
    auto* c = static_cast<t_sap_TerminalResponseCnf*>(sap_alloc(sizeof(t_sap_TerminalResponseCnf)));
    const bool more = length > 0 && data[0] == 0xD0;
    c->v_ProactiveSession = more ? 0x91 : 0x90;
    tra1_3trace(SAP_PROCESS, "toolkit test mode: terminal response, %s", more ? "next command" : "end of session");
    sap_send(SAP_STK_PROCESS, MOBI_SAP_TERMINAL_RESPONSE_CNF, c);
    if (more) sap3_90SendTestCode();
    return sap0_46IddleMode();
  }
  sap_BeginRequest(obj, sizeof(t_sap_TerminalResponseCnf));
  toolkit_command(0x14, r->a_TerminalResponse, r->v_Length);
  return s_sap_Wait;
}

const t_OperationDescriptor* sap3_70SemReadyPollingSTK(t_FsmObject* obj) {
  const u32 ticks = reinterpret_cast<const t_sap_SimProactivePollingReq*>(sap_msg(obj))->v_TimeInTicks;
  v_sap_TickTimePollInterval = ticks;
  if (ticks != 0) {
    v_sap_Flags |= SAP_F_POLLING;
    if ((v_sap_Flags & SAP_F_PRESENCE) == 0) sap3_11ArmTimerPollingSTK();
  } else {
    v_sap_Flags &= ~SAP_F_POLLING;
    if ((v_sap_Flags & SAP_F_PRESENCE) == 0) RtkStopTimer(SAP_PRESENCE_TIMER);
  }
  if (RtkTimerExtractValue(SAP_PRESENCE_TIMER) != 0) v_sap_Flags |= SAP_F_TIMER_RUNNING;
  return sap0_46IddleMode();
}

const t_OperationDescriptor* sap3_80SemReadySmartCard(t_FsmObject* obj) {
  const u8 on = reinterpret_cast<const t_sap_SmartCardAvailableInfoReq*>(sap_msg(obj))->v_SmartCardAvailable;
  if (on == 1) v_sap_Flags |= SAP_F_AVAILABILITY;
  else v_sap_Flags &= ~SAP_F_AVAILABILITY;
  sap_send(sap_msg(obj)->s_Transmitter, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF, sap_alloc(sizeof(t_MsgHeader)));
  return nullptr;
}

}  // namespace

void sap3_11ArmTimerPollingSTK() {
  if (v_sap_TickTimePollInterval != 0) RtkStartTimer(SAP_PRESENCE_TIMER, task(), v_sap_TickTimePollInterval, 0, 1);
}

void sap3_10SendFetchCommand() {
  const u8 length = g_sap.toolkit_sw2;
  g_sap.request = nullptr;
  g_sap.request_op = MOBI_SAP_SIM_TOOLKIT_IND;
  g_sap.requester = SAP_STK_PROCESS;
  auto* ind = static_cast<t_sap_SimToolkitInd*>(sap_alloc(sizeof(t_sap_SimToolkitInd)));
  ind->v_LengthData = length == 0 ? 256 : length;
  g_sap.confirm = &ind->s_Header;
  g_sap.toolkit_sw1 = g_sap.toolkit_sw2 = 0;
  t_sap_Command c{};
  c.cla = 0xA0;
  c.ins = 0x12;
  c.p3 = length;
  sap0_5SendCdeTDA(c);
}

const t_OperationDescriptor* sap3_FillToolkitConfirm(const u8* data, u32 length, u8 sw1, u8 sw2) {
  (void)sw2;
  switch (g_sap.request_op) {
    case MOBI_SAP_TERMINAL_PROFILE_REQ:
      g_sap.term_profile_sent = 0;
      break;
    case MOBI_SAP_ENVELOPE_REQ: {
      auto* c = reinterpret_cast<t_sap_EnvelopeCnf*>(g_sap.confirm);
      c->v_MoreInfo = g_sap.envelope_sw1 == 0x9E ? 0x9E : sw1;
      c->v_ProactiveSession = sw1;
      c->v_LengthData = static_cast<u16>(length);
      std::memcpy(c->a_AckData, data, length);
      break;
    }
    case MOBI_SAP_TERMINAL_RESPONSE_REQ:
      reinterpret_cast<t_sap_TerminalResponseCnf*>(g_sap.confirm)->v_ProactiveSession = sw1;
      break;
    case MOBI_SAP_SIM_TOOLKIT_IND: {
      auto* ind = reinterpret_cast<t_sap_SimToolkitInd*>(g_sap.confirm);
      std::memcpy(ind->a_ToolkitCmd, data, length < 256 ? length : 256);
      sap_send(SAP_STK_PROCESS, MOBI_SAP_SIM_TOOLKIT_IND, ind);
      g_sap.confirm = nullptr;
      g_sap.request_op = 0;
      return sap0_46IddleMode();
    }
    default:
      break;
  }
  sap_SendConfirm();
  return sap0_46IddleMode();
}

const t_OperationDescriptor s_sap_ReadyToolkit[] = {
    RTK_FSM_ROW(sap3_60SemReadyTerminalProfile, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_TERMINAL_PROFILE_REQ),
    RTK_FSM_ROW(sap3_61SemReadyEnvelope, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_ENVELOPE_REQ),
    RTK_FSM_ROW(sap3_62SemReadyTerminalResponse, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_TERMINAL_RESPONSE_REQ),
    RTK_FSM_ROW(sap3_70SemReadyPollingSTK, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_SIM_PROACTIVE_POLLING_REQ),
    RTK_FSM_ROW(sap3_80SemReadySmartCard, nullptr, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ),
    {{.p_Function = nullptr}, s_sap_EvtDefault, RTK_OP_CONTINUE},
};
