// The first slice of the player instance process VPS (see media_player/vps.h).
#include "media_player/vps.h"

const t_OperationDescriptor s_vps_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_vps_StateNames[] = {{s_vps_Idle, "s_vps_Idle"}};
}

const t_ProcessNames s_NAMES_VPS = {"VPS", a_vps_StateNames, {}, {}};

void vps_0InitInstance() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(VPS_PROCESS, &instance);
}
