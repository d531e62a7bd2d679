// The data connection manager's globals that its directly called services read: the
// registration states it last heard from the network supervisor. Until the manager's
// process follows the network they stay 0 (nothing registered).
#pragma once

#include "base/types.h"

struct t_dcm_Globals {
  u8 v_GsmNetworkRegistrationState;   // 1 registered
  u8 v_GprsNetworkRegistrationState;  // 2 packet service available
};
extern t_dcm_Globals s_dcm_Globals;
