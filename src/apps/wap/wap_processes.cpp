// The first slices of the browser-control and browser-network processes (see
// apps_wap/wap.h).
#include "apps_wap/wap.h"

const t_OperationDescriptor s_wctr_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_wnet_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_wctr_StateNames[] = {{s_wctr_Idle, "s_wctr_Idle"}};
constexpr t_StateName a_wnet_StateNames[] = {{s_wnet_Idle, "s_wnet_Idle"}};
}  // namespace

const t_ProcessNames s_NAMES_WCTR = {"WCTR", a_wctr_StateNames, {}, {}};
const t_ProcessNames s_NAMES_WNET = {"WNET", a_wnet_StateNames, {}, {}};

void wcr3_4FctCreateAndInitWCTR() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(WCTR_PROCESS, &instance);
}

void wnt3_6FctCreateAndInitWNET() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(WNET_PROCESS, &instance);
}
