// The SIM toolkit process STK (see at/stk.h): first slice.
#include "at/stk.h"

#include "kernel/rtk.h"
#include "trace/trace.h"

namespace {

constexpr t_NameRow a_stk_OperationNames[] = {
    {0x1493, "MOBI_SAP_SIM_TOOLKIT_IND"},      {0x1413, "MOBI_SAP_ERROR_IND"},
    {0x14EB, "MOBI_SAP_SMART_CARD_AVAILABLE_IND"}, {0x1481, "MOBI_SAP_TERMINAL_PROFILE_CNF"},
    {0x1482, "MOBI_SAP_TERMINAL_PROFILE_ERR"}, {0x1479, "MOBI_SAP_ENVELOPE_CNF"},
    {0x147A, "MOBI_SAP_ENVELOPE_ERR"},         {0x1489, "MOBI_SAP_TERMINAL_RESPONSE_CNF"},
    {0x148A, "MOBI_SAP_TERMINAL_RESPONSE_ERR"}, {0x14E9, "MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF"},
};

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
    RTK_FSM_UNEXPECTED_ROW,
};

const t_ProcessNames s_NAMES_STK = {"STK", a_stk_StateNames, a_stk_OperationNames, {}};

void stk0_0InitProcess() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(STK_PROCESS, &instance);
}
