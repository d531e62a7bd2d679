// Mobility and connection management as the rest of the handset sees them: the processes
// CMM (14, circuit mobility management, task 7), GMM (15, GPRS mobility management, task
// 7), MMM (16, the mobility-management coordinator, task 7, see mm/mmm.h), CMR (25, the
// call-manager router), CC (26,
// call control), SS (27, supplementary services) and SMS (28, SMS control), the last four
// in task 9.
//
// CMM is built (see mm/cmm.h); CMR, CC, SS and SMS are described in mm/cmr.h. GMM is a first
// slice: the process exists with its initial state, so that the serial-link test mode can
// redirect it and every message reaching it is traced by name as not expected.
#pragma once

#include "kernel/rtk.h"
#include "mm/cmm.h"
#include "mm/mmm.h"

constexpr t_ProcessName CMM_PROCESS = 14;
constexpr t_ProcessName GMM_PROCESS = 15;
constexpr t_ProcessName MMM_PROCESS = 16;
constexpr t_ProcessName CMR_PROCESS = 25;
constexpr t_ProcessName CC_PROCESS = 26;
constexpr t_ProcessName SS_PROCESS = 27;
constexpr t_ProcessName SMS_PROCESS = 28;

extern const t_OperationDescriptor s_gmm_Idle[];
extern const t_OperationDescriptor s_cmr_Idle[];
// CC's states (mm/cmr.h describes the entities).
extern const t_OperationDescriptor s_cc_Null[], s_cc_CnxPend[], s_cc_Initiated[], s_cc_CallProc[], s_cc_Deliver[],
    s_cc_Present[], s_cc_CallCnf[], s_cc_Received[], s_cc_CnxReq[], s_cc_Active[], s_cc_DiscReq[], s_cc_DiscInd[],
    s_cc_RelReq[], s_cc_ReestCnf[];
extern const t_OperationDescriptor s_ss_Idle[];
extern const t_OperationDescriptor s_sms_idle[];
extern const t_ProcessNames s_NAMES_GMM;
extern const t_ProcessNames s_NAMES_CMR;
extern const t_ProcessNames s_NAMES_CC;
extern const t_ProcessNames s_NAMES_SS;
extern const t_ProcessNames s_NAMES_SMS;

// The call-manager router's data and process (called by the start-up's din5_5InitCMR).
void cmr_init_local_data();
void cmr_InitTask();
// Initialisers of CC, SS and SMS (task 9): each creates its instance and sets its data up.
void cc_InitTask();
void ss03_1InitTask();
void sms_InitTask();
