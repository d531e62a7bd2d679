// The first slices of the processes L2M and RR (see rr/rr.h).
#include "rr/rr.h"

#include "supervisor/upv_trace.h"

const t_OperationDescriptor s_l2m_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_rr_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_l2m_StateNames[] = {{s_l2m_Idle, "s_l2m_Idle"}};
constexpr t_StateName a_rr_StateNames[] = {{s_rr_Idle, "s_rr_Idle"}};
}  // namespace

const t_ProcessNames s_NAMES_L2M = {"L2M", a_l2m_StateNames, {}, {}};
const t_ProcessNames s_NAMES_RR = {"RR", a_rr_StateNames, {}, {}};

void l2m11_05InitTask() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(L2M_PROCESS, &instance);
  upv2_5InitUpvTrace();  // the supervisor trace's RAM ring, once at start-up
}
