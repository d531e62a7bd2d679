// The first slice of the process MAC (see gprs/mac.h).
#include "gprs/mac.h"

const t_OperationDescriptor s_mac_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_mac_StateNames[] = {{s_mac_Idle, "s_mac_Idle"}};
}

const t_ProcessNames s_NAMES_MAC = {"MAC", a_mac_StateNames, {}, {}};

void mac00_00Init() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(MAC_PROCESS, &instance);
}
