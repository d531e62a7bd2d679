// The first slice of the user-interface process (see mmi/mmi.h).
#include "mmi/mmi.h"

#include "mmi_draw/lk_draw.h"

const t_OperationDescriptor s_mmi_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_mmi_StateNames[] = {{s_mmi_Idle, "s_mmi_Idle"}};
}

const t_ProcessNames s_NAMES_MMI = {"MMI", a_mmi_StateNames, {}, {}};

u8 v_lk_LookState = 1;

u8 GetLookState() { return v_lk_LookState; }

void lk0_0InitLook() {
  v_lk_LookState = 1;
  lk_InitDrawData();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MMI_PROCESS, &instance);
}
