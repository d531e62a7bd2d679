// The supervisor process SPP's first slice (see supervisor/spp.h).
#include "supervisor/spp.h"

#include "env/env.h"
#include "trace/trace.h"

namespace {

const t_OperationDescriptor* spp_Plug(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_env_PlugInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(SPP_PROCESS, "accessory 0x%X %s", unsigned(ind->v_AccessoryType),
              ind->s_Header.v_OperationType == MOBI_ENV_PLUG_IN_IND ? "plugged" : "removed");
  return nullptr;
}

const t_OperationDescriptor* spp_BatStatus(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_env_BatStatusInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(SPP_PROCESS, "battery level %u, in charge %u, low %u", unsigned(ind->v_BatLevel), unsigned(ind->v_InCharge),
              unsigned(ind->v_LowBattery));
  return nullptr;
}

// Nothing to close down yet: the switch-off is confirmed at once.
const t_OperationDescriptor* spp_SwitchOffInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_env_SwitchOffInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(SPP_PROCESS, "switch-off indication (type %u): confirmed", unsigned(ind->v_SwitchOffType));
  auto* req = static_cast<t_env_SwitchOffReq*>(RtkGetMemory(sizeof(t_env_SwitchOffReq)));
  req->v_SwitchOffInfo = 1;
  Rtk05_2SendMsgToProcess(SPP_PROCESS, ENV_PROCESS, MOBI_ENV_SWITCHOFF_REQ, req);
  return nullptr;
}

constexpr t_NameRow a_spp_OperationNames[] = {
    {MOBI_ENV_PLUG_IN_IND, "MOBI_ENV_PLUG_IN_IND"},
    {MOBI_ENV_PLUG_OUT_IND, "MOBI_ENV_PLUG_OUT_IND"},
    {MOBI_ENV_SWITCHOFF_IND, "MOBI_ENV_SWITCHOFF_IND"},
    {MOBI_ENV_BAT_STATUS_IND, "MOBI_ENV_BAT_STATUS_IND"},
};

}  // namespace

const t_OperationDescriptor s_spp_Idle[] = {
    RTK_FSM_ROW(spp_Plug, nullptr, MOBI_ENV_PLUG_IN_IND),
    RTK_FSM_ROW(spp_Plug, nullptr, MOBI_ENV_PLUG_OUT_IND),
    RTK_FSM_ROW(spp_SwitchOffInd, nullptr, MOBI_ENV_SWITCHOFF_IND),
    RTK_FSM_ROW(spp_BatStatus, nullptr, MOBI_ENV_BAT_STATUS_IND),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_StateName a_spp_StateNames[] = {{s_spp_Idle, "s_spp_Idle"}};
}

const t_ProcessNames s_NAMES_SPP = {"SPP", a_spp_StateNames, a_spp_OperationNames, {}};

void spp0_0InitProcess() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPP_PROCESS, &instance);
}
