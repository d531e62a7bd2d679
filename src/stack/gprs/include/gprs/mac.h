// GPRS RLC/MAC as the rest of the handset sees it: its process MAC (2, task 3).
//
// This is its first slice: the process exists with its initial state, so that the
// serial-link test mode can redirect it and every message reaching it is traced by name as
// not expected. Packet access and transfer grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName MAC_PROCESS = 2;

extern const t_OperationDescriptor s_mac_Idle[];
extern const t_ProcessNames s_NAMES_MAC;

// MAC's initialiser (task 3): creates its instance and sets its data up.
void mac00_00Init();
