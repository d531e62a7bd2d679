// The SIM toolkit process STK (see at/stk.h): first slice.
#include "at/stk.h"

#include "kernel/rtk.h"
#include "trace/trace.h"

u8 gv_SsStkModifiedOperationType = 0;

namespace {

constexpr t_NameRow a_stk_OperationNames[] = {
    {0x1493, "MOBI_SAP_SIM_TOOLKIT_IND"},      {0x1413, "MOBI_SAP_ERROR_IND"},
    {0x14EB, "MOBI_SAP_SMART_CARD_AVAILABLE_IND"}, {0x1481, "MOBI_SAP_TERMINAL_PROFILE_CNF"},
    {0x1482, "MOBI_SAP_TERMINAL_PROFILE_ERR"}, {0x1479, "MOBI_SAP_ENVELOPE_CNF"},
    {0x147A, "MOBI_SAP_ENVELOPE_ERR"},         {0x1489, "MOBI_SAP_TERMINAL_RESPONSE_CNF"},
    {0x148A, "MOBI_SAP_TERMINAL_RESPONSE_ERR"}, {0x14E9, "MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF"},
    {0x9650, "SPV_STK_START_INIT_REQ"},          {0x9843, "SPV_SEC_SIM_CONFIG_IND"},
};

// The SIM-access supervisor's start request (init id, mode): answered at once when the
// mode asks for an answer; the toolkit's own initialisation grows here.
const t_OperationDescriptor* stk_StartInit(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + 12;
  if (p[1] == 0xFF) {
    auto* cnf = static_cast<u8*>(RtkGetMemory(16));
    cnf[12] = p[0];
    cnf[13] = 0xFF;
    cnf[14] = cnf[15] = 0;
    Rtk05_2SendMsgToProcess(STK_PROCESS, obj->u_ReceivedObj.p_MessageAddress->s_Transmitter, 0x9601, cnf);
  }
  return nullptr;
}

const t_OperationDescriptor* stk_Trace(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  tra1_3trace(STK_PROCESS, "STK: %s (%u bytes)", NameOf(a_stk_OperationNames, m->v_OperationType), m->v_Length);
  return nullptr;
}

constexpr t_StateName a_stk_StateNames[] = {{s_stk_Idle, "s_stk_Idle"}};

}  // namespace

const t_OperationDescriptor s_stk_Idle[] = {
    RTK_FSM_ROW(stk_Trace, nullptr, 0x1493), RTK_FSM_ROW(stk_Trace, nullptr, 0x1413),
    RTK_FSM_ROW(stk_Trace, nullptr, 0x14EB), RTK_FSM_ROW(stk_Trace, nullptr, 0x1481),
    RTK_FSM_ROW(stk_Trace, nullptr, 0x1482), RTK_FSM_ROW(stk_Trace, nullptr, 0x1479),
    RTK_FSM_ROW(stk_Trace, nullptr, 0x147A), RTK_FSM_ROW(stk_Trace, nullptr, 0x1489),
    RTK_FSM_ROW(stk_Trace, nullptr, 0x148A), RTK_FSM_ROW(stk_Trace, nullptr, 0x14E9),
    RTK_FSM_ROW(stk_StartInit, nullptr, 0x9650), RTK_FSM_ROW(stk_Trace, nullptr, 0x9843),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_ProcessNames s_NAMES_STK = {"STK", a_stk_StateNames, a_stk_OperationNames, {}};

void stk0_0InitProcess() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(STK_PROCESS, &instance);
}
