// The SIM-access supervisor process ACC (37, task 11): its first slice. It takes what the
// SIM access process tells it (card in, card out, a problem, card unplugged, the answers
// to its requests) and traces each by name; the SIM-access application logic grows here.
// Also the forwarding of SIM errors to ACC.
#include <cstring>

#include "supervisor/upv.h"
#include "trace/trace.h"

namespace {

constexpr t_NameRow a_acc_OperationNames[] = {
    {0x1403, "MOBI_SAP_SIM_CARD_IN_IND"},   {0x140B, "MOBI_SAP_SIM_CARD_OUT_IND"},
    {0x1413, "MOBI_SAP_ERROR_IND"},         {0x1419, "MOBI_SAP_ACTIVATE_CARD_CNF"},
    {0x141A, "MOBI_SAP_ACTIVATE_CARD_ERR"}, {0x1421, "MOBI_SAP_DEACTIVATE_CARD_CNF"},
    {0x14DB, "MOBI_SAP_SIM_CARD_UNPLUG_IND"}, {0x0953, "MOBI_ENV_START_IND"},
};

const t_OperationDescriptor* acc_Trace(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  tra1_3trace(ACC_PROCESS, "ACC: %s from 0x%04X", NameOf(a_acc_OperationNames, m->v_OperationType),
              m->s_Transmitter);
  return nullptr;
}

constexpr t_StateName a_acc_StateNames[] = {{s_acc_Idle, "s_acc_Idle"}};

}  // namespace

const t_OperationDescriptor s_acc_Idle[] = {
    RTK_FSM_ROW(acc_Trace, nullptr, 0x1403), RTK_FSM_ROW(acc_Trace, nullptr, 0x140B),
    RTK_FSM_ROW(acc_Trace, nullptr, 0x1413), RTK_FSM_ROW(acc_Trace, nullptr, 0x1419),
    RTK_FSM_ROW(acc_Trace, nullptr, 0x141A), RTK_FSM_ROW(acc_Trace, nullptr, 0x1421),
    RTK_FSM_ROW(acc_Trace, nullptr, 0x14DB), RTK_FSM_ROW(acc_Trace, nullptr, 0x0953),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_ProcessNames s_NAMES_ACC = {"ACC", a_acc_StateNames, a_acc_OperationNames, {}};

void acc1_100InitInstance() {
  upv_InitData();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(ACC_PROCESS, &instance);
}

void acc2_101ForwSimError(t_ProcessName from, const t_MsgHeader* error) {
  void* copy = RtkGetMemory(error->v_Length);
  std::memcpy(copy, error, error->v_Length);
  Rtk05_2SendMsgToProcess(from, ACC_PROCESS, error->v_OperationType, copy);
}
