// The MM coordinator MMM (process 16, task 7): the registration side of mobility
// management. It answers the network supervisor's registration primitives (SPN, 48), reads
// the MM files of the SIM at registration and writes back the BCCH allocation and the
// forbidden PLMNs, selects the PLMN (automatic and manual, forbidden and equivalent lists,
// the periodic HPLMN search), steers RR, and decides on every camping report which
// registration runs in which domain: location updating through circuit MM (14), attach or
// routing-area updating through GPRS MM (15), combined procedures in network mode I.
//
// The SIM-write service (mma): every MM write to the SIM (MMM's own, and circuit and GPRS
// MM's location and key files) goes through mma01_SimBinaryUpdate. While a toolkit refresh
// is starting (v_mma_ChkStkRefreshStart set) the writes wait, the newest per file kept;
// they go out when the flag clears, or after MMA_REFRESH_WAIT_TICKS at the latest.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName MMM_SPN_PROCESS = 48;
constexpr t_ProcessName MMM_SMR_PROCESS = 29;

// The states (their rows in mmm1_states.cpp).
extern const t_OperationDescriptor s_mmm_Null[];
extern const t_OperationDescriptor s_mmm_SimReading[];
extern const t_OperationDescriptor s_mmm_InitialPlmnSearch[];
extern const t_OperationDescriptor s_mmm_MmSessionPlmnSearch[];
extern const t_OperationDescriptor s_mmm_TimerPlmnSearch[];
extern const t_OperationDescriptor s_mmm_UserReqPlmnSearch[];
extern const t_OperationDescriptor s_mmm_MaxAllowedUnsuccLrPlmnSearch[];
extern const t_OperationDescriptor s_mmm_IdleCsPs[];
extern const t_OperationDescriptor s_mmm_IdleCsPsForbidden[];
extern const t_OperationDescriptor s_mmm_IdleCsPsNotAvailable[];
extern const t_OperationDescriptor s_mmm_IdleClassC_CS[];
extern const t_OperationDescriptor s_mmm_IdleClassC_PS[];
extern const t_OperationDescriptor s_mmm_IdleCsNotAvailablePs[];
extern const t_OperationDescriptor s_mmm_IdleCsForbiddenPs[];
extern const t_OperationDescriptor s_mmm_IdleCsNotAvailablePsForbidden[];
extern const t_OperationDescriptor s_mmm_IdleCsForbiddenPsNotAvailable[];
extern const t_OperationDescriptor s_mmm_IdleCsNotAvailablePsNoCoverage[];
extern const t_OperationDescriptor s_mmm_IdleCsNotAvailablePsNotAvailable[];
extern const t_OperationDescriptor s_mmm_IdleNoCoverageNoCell[];
extern const t_OperationDescriptor s_mmm_IdleCoverageNoService[];
extern const t_OperationDescriptor s_mmm_IdleEmergency[];
extern const t_OperationDescriptor s_mmm_IdleNoService[];
extern const t_OperationDescriptor s_mmm_PsWorking[];
extern const t_OperationDescriptor s_mmm_NoCsPsWorking[];
extern const t_OperationDescriptor s_mmm_PsSuspensionAwaited[];
extern const t_OperationDescriptor s_mmm_CsWorkingSig[];
extern const t_OperationDescriptor s_mmm_CsWorkingCall[];
extern const t_OperationDescriptor s_mmm_CsDetachEnded[];
extern const t_OperationDescriptor s_mmm_CsStatusAwaited[];
extern const t_OperationDescriptor s_mmm_LocationInfoAwaited[];
extern const t_OperationDescriptor s_mmm_PsAbortAwaited[];
extern const t_OperationDescriptor s_mmm_RrModeChangeInProgress[];
extern const t_OperationDescriptor s_mmm_CsUpdateRejected[];
extern const t_OperationDescriptor s_mmm_CSupdateAccepted[];
extern const t_OperationDescriptor s_mmm_CsDetachAwaited[];
extern const t_OperationDescriptor s_mmm_NotValidState[];
extern const t_ProcessNames s_NAMES_MMM;

// Engineering getters (any task; they only read MMM's data).
u32 mmm89_01GetMMInfo(u8 type);
// Sets every datum of MMM and of the SIM-write service to its power-on value (the start-up
// runs it before the first message; a restart must not meet the last run's registration).
void mmm00_PowerOnInit();
const char* mmm89_02GetMMMState();
const char* mmm89_03GetAutoManualMode();
const char* mmm89_06GetNwRelease(u8 type);

// ---- the SIM-write service -----------------------------------------------------------------
constexpr u32 MMA_REFRESH_WAIT_TICKS = 30 * 108;  // the longest wait for a refresh: 30 s
extern u8 v_mma_ChkStkRefreshStart;
// Writes `length` bytes of file `index` for `process` (14, 15 or 16; the answer goes to
// it): sent at once when allowed and no refresh is starting, else kept (a newer write of
// the same file replaces the kept one). 1 sent or kept, 0 refused by the access test.
u8 mma01_SimBinaryUpdate(t_ProcessName process, u8 index, u16 length, const u8* data);
// Sets or clears the refresh flag from any task; clearing it has MMM send the kept writes.
void mma02_SetChkStkRefreshStart(u8 value);
// The writes kept (for the engineering view and the tests).
u8 mma03_PendingWrites();
