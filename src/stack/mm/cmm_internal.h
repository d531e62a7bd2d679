// Circuit MM's data and the routines its files share (process 14; see mm/cmm.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mm/cmm.h"
#include "mm/mm.h"

struct t_cmm_Lai {
  u8 a_Plmn[3];
  u8 a_Lac[2];
};
struct t_imsi {
  u8 a_ImsiCon[8];
  u8 v_Length;
};

// Operations (the coordinator's, the MM connection primitives, RR's, the SIM handler's).
enum : t_OperationType {
  CMM_O_DETACH_REQ = 0x0E50, CMM_O_DETACH_CNF = 0x0E51, CMM_O_DETACH_NMO3_REQ = 0x0E58,
  CMM_O_DETACH_NMO3_CNF = 0x0E59, CMM_O_INIT_REQ = 0x0E68, CMM_O_INIT_CNF = 0x0E69, CMM_O_PAGING_REQ = 0x0E70,
  CMM_O_PROC_ALLOWED_IND = 0x0E7B, CMM_O_PROC_ALLOWED_RSP = 0x0E7C, CMM_O_PROC_ALLOWED_REJ = 0x0E7D,
  CMM_O_RELEASE_REQ = 0x0E80, CMM_O_RELEASE_IND = 0x0E83, CMM_O_RESET_REQ = 0x0E88,
  CMM_O_UPDATE_PROC_REQ = 0x0E90, CMM_O_UPDATE_PROC_CNF = 0x0E91, CMM_O_UPDATE_PROC_ERR = 0x0E92,
  CMM_O_UPDATE_PROC_IND = 0x0E93, CMM_O_STOP_UPDATE_PROC_REQ = 0x0E98, CMM_O_STOP_UPDATE_PROC_CNF = 0x0E99,
  CMM_O_UPDATE_STATUS_REQ = 0x0EA0, CMM_O_UPDATE_STATUS_CNF = 0x0EA1, CMM_O_LOSS_OF_CS_COVERAGE_REQ = 0x0EA8,
  CMM_O_RR_ABORT_REQ = 0x9E00, CMM_O_RR_ABORT_CNF = 0x9E01, CMM_O_RR_ABORT_IND = 0x9E03,
  CMM_O_RR_ABORT_RSP = 0x9E04, CMM_O_RR_DATA_REQ = 0x9E18, CMM_O_RR_DATA_IND = 0x9E1B,
  CMM_O_RR_NEW_CS_PARAM_REQ = 0x9E40, CMM_O_RR_RELEASE_IND = 0x9E4B, CMM_O_RR_SYNC_IND = 0x9E53,
  CMM_O_RR_CIPH_IND = 0x9E5B,
  CMM_O_SIM_RUN_GSM_REQ = 0x14C0, CMM_O_SIM_RUN_GSM_CNF = 0x14C1, CMM_O_SIM_RUN_GSM_ERR = 0x14C2,
  CMM_O_SIM_UPDATE_CNF = 0x14D1, CMM_O_SIM_UPDATE_ERR = 0x14D2,
  CMM_O_CAPI_REG_NITZ_IND = 0x102B, CMM_O_CAPI_REG_SIM_ERROR_IND = 0x104B,
};
// Timers (operation = the low half of the timer identifier).
enum : t_OperationType {
  CMM_T3210 = 0x0E06, CMM_T3211 = 0x0E0E, CMM_T3212 = 0x0E16, CMM_T3213 = 0x0E36, CMM_T3220 = 0x0E1E,
  CMM_T3230 = 0x0E26, CMM_T3240 = 0x0E2E,
};
constexpr t_ProcessName CMM_RR = 3, CMM_SAP = 20, CMM_SPN = 48;

// Procedure types.
enum : u8 {
  CMM_PROC_NONE = 0, CMM_PROC_LU_IMSI_ATTACH = 18, CMM_PROC_LU_NORMAL = 32, CMM_PROC_LU_PERIODIC = 49,
  CMM_PROC_IMSI_DETACH = 64, CMM_PROC_CC = 129, CMM_PROC_EMERGENCY = 130, CMM_PROC_SMS = 132, CMM_PROC_SS = 136,
  CMM_PROC_PAGING = 144,
};
constexpr u8 CMM_CAUSE_LOCAL = 0x41, CMM_CAUSE_NETWORK = 0x42;

// ---- data ------------------------------------------------------------------------------------
extern t_cmm_Lai s_cmm_Lai, s_cmm_LaiOnSim;
extern u8 s_cmm_Tmsi[4], s_cmm_TmsiOnSim[4];
extern t_imsi s_cmm_Imsi;
extern u8 a_cmm_Kc[8], a_cmm_KcOnSim[8], v_cmm_CipheringKeySequenceNumber, v_cmm_CksnOnSim;
extern u8 v_cmm_UpdateStatus, v_cmm_SimUpdateStatus, v_cmm_CauseSelect, v_cmm_Cause, v_cmm_LastLAUCauseSelect,
    v_cmm_LastLAUCause;
extern u8 v_cmm_T3212, v_cmm_AttFlag, v_cmm_AttemptCounter, v_cmm_T3213ExpiredCounter, v_cmm_FollowOn,
    v_cmm_suspend_T3211, v_cmm_RegistrationActivated, v_cmm_SwitchOn, v_cmm_InitReqReceived, v_cmm_ProcedureType,
    v_cmm_ProcLocUpdateType, v_cmm_PduSendSeqNumber, v_cmm_SequenceNumberRrDataRrAbort,
    v_cmm_SendCmmUpdateProcCnfOrInd, v_cmm_SendMmCmCsConnectionRelInd, v_cmm_FollowOnProceed;
extern u8 a_cmm_MmConnectionTable[16][16];
extern t_MsgHeader* p_cmm_MmCmEstReqPending;
extern u8 v_cmm_Pd, v_cmm_Ti, v_cmm_CallType, v_cmm_CmServiceType;
extern u8 a_cmm_EquivalentPlmns[16];  // up to 5 PLMNs, then their count; all FF when none
extern u8 a_cmm_TimerRunning[8];

// ---- routines (cmm44_process.cpp) --------------------------------------------------------------
void cmm_Report(u32 code);
const t_OperationDescriptor* cmm_State();
t_MsgHeader* cmm_In();
void cmm_Take(t_FsmObject* obj);
const u8* cmm_InBytes();
u8 cmm_InByte(u16 offset);
u8* cmm_New(u16 body);
void cmm_Send(t_ProcessName to, t_OperationType op, u8* m, u8 priority = 0);
void cmm_SendRr(t_OperationType op, u8* m);
void cmm_StartTimer(t_OperationType timer);
void cmm_StopTimer(t_OperationType timer);
bool cmm_TimerRunning(t_OperationType timer);
// The layer-3 message `pdu` (PD and type first) sent on the RR connection: `reason` the
// establishment reason (255 on an existing connection). The send sequence number is set.
void cmm_SendL3(const u8* pdu, u16 length, u8 reason);
void cmm_SendMmStatus(u8 cause);
bool cmm_LaiValid(const t_cmm_Lai& l);
bool cmm_TmsiValid();
u8 cmm_ValidTmsiFlag();
// The mobile identity element contents (length first) the phone uses: the TMSI when valid
// and the stored PLMN is the current one; else the IMSI. Returns the octets written.
u8 cmm_MobileIdentity(u8* out);
void cmm_SendNewCsParams();
void cmm_DeleteRegistration();  // TMSI, Kc and the stored LAC deleted
void cmm_StoreLoci();           // SIM file 60 when it differs
void cmm_StoreKc();             // SIM file 54 when it differs
void cmm_SimErrorToSpv(const t_MsgHeader* m);
// ---- location updating and detach (cmm41_update.cpp) ------------------------------------------
void cmm44_01CmmInitialization();
void cmm41_04T3212Management(u8 value);
void cmm41_AnnounceUpdate(u8 type);
const t_OperationDescriptor* cmm44_08EndOfCsConnection(u8 flags, bool fromUpdate, const t_cmm_Lai& lai);
void cmm05_101RrAbortReleaseCommonProcessing();
void cmm41_SendUpdateResult(u8 error, u8 listGiven);
void cmm41_Reset();
// ---- connections (cmm60_messages.cpp) ---------------------------------------------------------
void cmm56_ReleaseAll(u8 cause);
// Every connection requested or active gets MMCM_ERR_IND cause 17 and waits (entry 4).
void cmm56_InterruptAll();
void cmm56_RelInd(u8 tipd, u8 cause, t_OperationType op = 0x0E23);
void cmm56_01ReSendMmCmEstReq();
const t_OperationDescriptor* cmm56_SendCmServiceRequest();

// Handlers the state tables name.
#define CMM_HANDLER(name) const t_OperationDescriptor* name(t_FsmObject* obj)
CMM_HANDLER(cmm_Ignore);
CMM_HANDLER(cmm_Unexpected);
CMM_HANDLER(cmm_InitReq);
CMM_HANDLER(cmm_UpdateReq);
CMM_HANDLER(cmm_UpdateStatusReq);
CMM_HANDLER(cmm_AllowedRsp);
CMM_HANDLER(cmm_AllowedRej);
CMM_HANDLER(cmm_T3210Expiry);
CMM_HANDLER(cmm_T3211Expiry);
CMM_HANDLER(cmm_T3212Expiry);
CMM_HANDLER(cmm_T3213Expiry);
CMM_HANDLER(cmm_T3220Expiry);
CMM_HANDLER(cmm_T3230Expiry);
CMM_HANDLER(cmm_T3240Expiry);
CMM_HANDLER(cmm_RrReleaseInd);
CMM_HANDLER(cmm_RrAbortInd);
CMM_HANDLER(cmm_RrAbortCnf);
CMM_HANDLER(cmm_ReleaseReq);
CMM_HANDLER(cmm_DetachReq);
CMM_HANDLER(cmm_ResetReq);
CMM_HANDLER(cmm_StopUpdateReq);
CMM_HANDLER(cmm_LossOfCoverage);
CMM_HANDLER(cmm_PagingReq);
CMM_HANDLER(cmm_RrDataInd);
CMM_HANDLER(cmm_SimRunGsmCnf);
CMM_HANDLER(cmm_SimRunGsmErr);
CMM_HANDLER(cmm_SimUpdateAnswer);
CMM_HANDLER(cmm_EstReq);
CMM_HANDLER(cmm_EstReqKeep);
CMM_HANDLER(cmm_EstReqRefuse);
CMM_HANDLER(cmm_DataReq);
CMM_HANDLER(cmm_RelReq);
CMM_HANDLER(cmm_CiphInd);
CMM_HANDLER(cmm_ReestReq);
