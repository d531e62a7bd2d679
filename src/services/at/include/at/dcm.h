// The data connection manager's calls that other subsystems make (DCM, process 52). They
// run in the caller's task, read the manager's globals without a lock and send the
// manager's messages on the caller's behalf (at/dcm_msg.h has their layouts).
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

constexpr t_ProcessName DCM_PROCESS = 52;
constexpr u8 DCM_GPRS_NETWORK_AVAILABLE = 2;
// The packet network's availability: DCM_GPRS_NETWORK_AVAILABLE when a packet bearer may
// be used. Until the manager follows the packet network it reports none (0).
u8 dcm2_5GetGprsNetworkAvailability();

// Bearer types asked of dcm5common_10GetCallStatus.
constexpr u8 DCM_ASK_CSD = 0, DCM_ASK_GPRS = 1, DCM_ASK_BOTH = 2;
// Non-zero when a data call of the asked bearer can be set up now.
u8 dcm5common_10GetCallStatus(u8 asked_bearer);
// Starts the standard packet transaction of process `process` (MAPI_DCM_START_TRANSACTION_REQ
// from (process, 0) to DCM instance 0); false when refused here. The answer comes to the
// process as MAPI_DCM_START_TRANSACTION_CNF or _ERR.
bool dcm5common_3PDPActivationforApp(t_ProcessName process);
// Stops it: MAPI_DCM_STOP_TRANSACTION_REQ to the bearer instance that confirmed it.
void dcm5common_4PDPDeactivationforApp(t_ProcessName process, t_ProcessInstance dcm_instance);
// Reads a start confirm: the bearer instance (its transmitter's instance) always; true, with
// the IP stack's handle in `ppp_instance`, when it confirms a transaction on the phone's stack.
bool dcm5common_5PDPActConfirm(const t_FsmObject* object, t_ProcessInstance* dcm_instance, u32* ppp_instance);
// Asks the user interface to turn the packet-data icon off.
void dcm5common_8SendPdpDeActIconInd();
