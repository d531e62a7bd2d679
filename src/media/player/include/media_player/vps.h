// The media player engine's player instance process VPS (118, task 54): first slice. It
// exists with its initial state so that the base can address it; every message is traced
// by name as not expected.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName VPS_PROCESS = 118;

void vps_0InitInstance();  // its task's initialiser: creates the instance
extern const t_OperationDescriptor s_vps_Idle[];
extern const t_ProcessNames s_NAMES_VPS;
