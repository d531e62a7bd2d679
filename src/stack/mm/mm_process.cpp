// The first slices of the processes CMM, GMM, CMR, CC, SS and SMS (see mm/mm.h).
#include "mm/mm.h"

const t_OperationDescriptor s_gmm_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_cmr_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_cc_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_ss_Idle[] = {RTK_FSM_UNEXPECTED_ROW};
const t_OperationDescriptor s_sms_Idle[] = {RTK_FSM_UNEXPECTED_ROW};

namespace {
constexpr t_StateName a_gmm_StateNames[] = {{s_gmm_Idle, "s_gmm_Idle"}};
constexpr t_StateName a_cmr_StateNames[] = {{s_cmr_Idle, "s_cmr_Idle"}};
constexpr t_StateName a_cc_StateNames[] = {{s_cc_Idle, "s_cc_Idle"}};
constexpr t_StateName a_ss_StateNames[] = {{s_ss_Idle, "s_ss_Idle"}};
constexpr t_StateName a_sms_StateNames[] = {{s_sms_Idle, "s_sms_Idle"}};

void create_instance(t_ProcessName name) {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(name, &instance);
}
}  // namespace

const t_ProcessNames s_NAMES_GMM = {"GMM", a_gmm_StateNames, {}, {}};
const t_ProcessNames s_NAMES_CMR = {"CMR", a_cmr_StateNames, {}, {}};
const t_ProcessNames s_NAMES_CC = {"CC", a_cc_StateNames, {}, {}};
const t_ProcessNames s_NAMES_SS = {"SS", a_ss_StateNames, {}, {}};
const t_ProcessNames s_NAMES_SMS = {"SMS", a_sms_StateNames, {}, {}};

void cmr_init_local_data() {}
void cmr_InitTask() { create_instance(CMR_PROCESS); }
void cc_InitTask() { create_instance(CC_PROCESS); }
void ss03_1InitTask() { create_instance(SS_PROCESS); }
void sms_InitTask() { create_instance(SMS_PROCESS); }
