// Radio resource management and LAPDm as the rest of the handset sees them: their
// processes L2M (1, the LAPDm manager, task 2) and RR (3, task 3).
//
// L2M's data-link service is rr/l2m_sap.h. RR has its selection, system information and
// idle mode; its dedicated mode grows here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName L2M_PROCESS = 1;
constexpr t_ProcessName RR_PROCESS = 3;

// L2M starts in s_l2m_NULL (no link until RR's DL_CONNECT_REQ).
extern const t_OperationDescriptor s_l2m_NULL[];
extern const t_ProcessNames s_NAMES_L2M;
// RR starts in s_rrm_Null (RR inactive until the first RR_ACT_REQ).
extern const t_OperationDescriptor s_rrm_Null[];
extern const t_ProcessNames s_NAMES_RR;

// L2M's initialiser (task 2): creates its two instances (SAPI 0 and SAPI 3) and installs
// layer 1's callbacks.
void l2m11_05InitTask();
