// The supervisor process SPP (45, task 14): between the environment process and the user
// interface for the handset's power and accessories.
//
// This is its first slice: it takes the environment process's announcements (accessories
// plugged and removed, battery status) and traces them; on the switch-off indication it
// lets the user interface close down, which in this slice has nothing to close, and
// confirms at once with MOBI_ENV_SWITCHOFF_REQ {1}. The user interface's dialogue grows
// here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName SPP_PROCESS = 45;

extern const t_OperationDescriptor s_spp_Idle[];
extern const t_ProcessNames s_NAMES_SPP;
// SPP's initialiser (task 14): creates its instance.
void spp0_0InitProcess();
