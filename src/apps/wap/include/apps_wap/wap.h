// The WAP browser application's processes: first slices of the browser-control process
// WCTR (61) and the browser-network process WNET (62), both in task 16. Each exists with
// its initial state so that the base can address it; every message is traced by name as
// not expected.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName WCTR_PROCESS = 61;
constexpr t_ProcessName WNET_PROCESS = 62;

// Their task's initialisers: each creates its process's instance.
void wcr3_4FctCreateAndInitWCTR();
void wnt3_6FctCreateAndInitWNET();

extern const t_OperationDescriptor s_wctr_Idle[];
extern const t_OperationDescriptor s_wnet_Idle[];
extern const t_ProcessNames s_NAMES_WCTR;
extern const t_ProcessNames s_NAMES_WNET;
