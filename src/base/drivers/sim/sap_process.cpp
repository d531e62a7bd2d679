// The first slice of the SIM access process (see sim/sap.h).
#include "sim/sap.h"

const t_OperationDescriptor s_sap_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_sap_StateNames[] = {{s_sap_Idle, "s_sap_Idle"}};
}

const t_ProcessNames s_NAMES_SAP = {"SAP", a_sap_StateNames, {}, {}};

void sap0_0Initialisation() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SAP_PROCESS, &instance);
}
