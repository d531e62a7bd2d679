// Circuit mobility management CMM (process 14, task 7): the circuit-domain registration
// (location area, TMSI, ciphering key, update status), location updating (normal, periodic,
// IMSI attach) and IMSI detach, the MM common procedures (authentication, identification,
// TMSI reallocation, abort, MM INFORMATION, MM STATUS) and the MM connections it offers
// call control, SMS and supplementary services through the call-manager router (25). Every
// procedure that needs the radio is first announced to the MM coordinator (16) and started
// on its answer. Received messages pass the layer-3 checker (mm/guf_check.h) first.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

extern const t_OperationDescriptor s_cmm_Null[];
extern const t_OperationDescriptor s_cmm_WaitAllowedProcLocUpdate[];
extern const t_OperationDescriptor s_cmm_WaitAllowedProcImsiDetach[];
extern const t_OperationDescriptor s_cmm_WaitAllowedProcCmService[];
extern const t_OperationDescriptor s_cmm_WaitRrInIdle[];
extern const t_OperationDescriptor s_cmm_WaitCellInformation[];
extern const t_OperationDescriptor s_cmm_RandomAccessFailed[];
extern const t_OperationDescriptor s_cmm_IdleNormalService[];
extern const t_OperationDescriptor s_cmm_IdleAttemptingToUpdate[];
extern const t_OperationDescriptor s_cmm_IdleLimitedService[];
extern const t_OperationDescriptor s_cmm_IdleNoImsi[];
extern const t_OperationDescriptor s_cmm_IdleNoCellAvailableForRegistering[];
extern const t_OperationDescriptor s_cmm_IdleLocUpdateNeeded[];
extern const t_OperationDescriptor s_cmm_LocationUpdateInitiated[];
extern const t_OperationDescriptor s_cmm_LocationUpdateReject[];
extern const t_OperationDescriptor s_cmm_WaitForNetworkCommand[];
extern const t_OperationDescriptor s_cmm_WaitForOutgoingMmConnection[];
extern const t_OperationDescriptor s_cmm_MmConnectionActive[];
extern const t_OperationDescriptor s_cmm_WaitForAdditionalOutgingMmConnection[];
extern const t_OperationDescriptor s_cmm_WaitReestablishUpperLayerProc[];
extern const t_OperationDescriptor s_cmm_WaitForRrReestablishement[];
extern const t_OperationDescriptor s_cmm_ImsiDetachInitiated[];
extern const t_OperationDescriptor s_cmm_WaitForNetworkRelease[];
extern const t_ProcessNames s_NAMES_CMM;

// Sets every datum of CMM to its power-on value (the start-up runs it before the first
// message).
void cmm44_00PowerOnInit();
// Engineering getters (any task; they only read CMM's data): the three-letter code of the
// state, and {update status, attempt counter, last cause, running timers bit set, last
// location-update type, minutes left on T3212}.
const char* cmm99_02GetCMMState();
void cmm99_01GetCMMInfo(u8* out6);
