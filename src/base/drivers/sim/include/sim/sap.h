// The SIM access process SAP (20, task 8) as the rest of the handset sees it.
//
// This is its first slice: the process exists with its initial state, so that the
// serial-link test mode can redirect it and every message reaching it is traced by name as
// not expected. Card sessions, file requests and the toolkit grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName SAP_PROCESS = 20;

extern const t_OperationDescriptor s_sap_Idle[];
extern const t_ProcessNames s_NAMES_SAP;

// SAP's initialiser (task 8): creates its instance.
void sap0_0Initialisation();
