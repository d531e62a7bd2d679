// The first slice of the user-interface process (see mmi/mmi.h).
#include "mmi/mmi.h"

const t_OperationDescriptor s_mmi_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_mmi_StateNames[] = {{s_mmi_Idle, "s_mmi_Idle"}};
}

const t_ProcessNames s_NAMES_MMI = {"MMI", a_mmi_StateNames, {}, {}};

void lk0_0InitLook() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MMI_PROCESS, &instance);
}
