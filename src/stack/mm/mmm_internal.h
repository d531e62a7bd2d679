// MMM's data and the routines its files share (process 16; see mm/mmm.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mm/mm.h"
#include "mm/mmm.h"
#include "sim/sap.h"
#include "sim/smm.h"

struct T_plmn_selected {
  u8 mcc[2];
  u8 mnc;
};
struct t_mmm_Lai {
  u8 a_Plmn[3];
  u8 a_Lac[2];
};
struct t_mmm_Rai {
  u8 a_Plmn[3];
  u8 a_Lac[2];
  u8 v_Rac;
};
struct t_mmm_Kc {
  u8 a_Kc[8];
  u8 v_CipheringKeySequenceNumber;
};
struct t_mmm_EquivalentPLMN {
  T_plmn_selected a_EquivalentPLMN[5];
  u8 v_ListLength;
};
// One entry of the PLMN list; v_Flags: bits 1..0 forbidden mark, bit 2 available, bit 3
// preferred, bit 4 present.
struct t_mmm_AvailPlmnListElt {
  T_plmn_selected s_PlmnCode;
  u8 v_AccessTechnology;
  u8 v_Flags;
};
constexpr u8 MMM_F_FORBIDDEN = 0x03, MMM_F_AVAILABLE = 0x04, MMM_F_PREFERRED = 0x08, MMM_F_PRESENT = 0x10;
constexpr u8 MMM_PLMN_LIST = 121;

// Operations.
enum : t_OperationType {
  CAPI_REG_ABORT_PLMN_REQ = 0x1000, CAPI_REG_RETURN_LAST_PLMN_REQ = 0x1008, CAPI_REG_AVAIL_PLMN_REQ = 0x1010,
  CAPI_REG_AVAIL_PLMN_CNF = 0x1011, CAPI_REG_AVAIL_PLMN_ERR = 0x1012, CAPI_REG_DEREGISTRATION_REQ = 0x1018,
  CAPI_REG_DEREGISTRATION_CNF = 0x1019, CAPI_REG_FAST_DISPLAY_IND = 0x1023, CAPI_REG_REGISTRATION_REQ = 0x1038,
  CAPI_REG_REGISTRATION_CNF = 0x1039, CAPI_REG_SET_PLMN_MODE_REQ = 0x1040, CAPI_REG_SET_PLMN_MODE_CNF = 0x1041,
  CAPI_REG_SIM_ERROR_IND = 0x104B, CAPI_REG_SIM_REFRESH_REQ = 0x1050, CAPI_REG_SIM_REFRESH_CNF = 0x1051,
  CAPI_REG_START_REGISTRATION_IND = 0x1063, CAPI_REG_STATE_IND = 0x106B, CAPI_REG_SWITCH_SERVICE_REQ = 0x1078,
  CAPI_REG_SWITCH_SERVICE_CNF = 0x1079, CAPI_REG_UPD_SEL_PLMN_REQ = 0x1080,
  MMSM_SGSN_RELEASE_IND = 0x1003,
  MOBI_SMM_BINARY_READ_CNF = 0x32C9, MOBI_SMM_BINARY_READ_ERR = 0x32CA,
  MMM_T_FORBIDDEN_LA = 0x1006, MMM_T_HPLMN = 0x100E, MMA_T_REFRESH_WAIT = 0x1016, MMA_REFRESH_END_IND = 0x101B,
  CMM_DETACH_REQ = 0x0E50, CMM_DETACH_CNF = 0x0E51, CMM_DETACH_NMO3_REQ = 0x0E58, CMM_DETACH_NMO3_CNF = 0x0E59,
  CMM_INIT_REQ = 0x0E68, CMM_INIT_CNF = 0x0E69, CMM_PAGING_REQ = 0x0E70, CMM_PROC_ALLOWED_IND = 0x0E7B,
  CMM_PROC_ALLOWED_RSP = 0x0E7C, CMM_PROC_ALLOWED_REJ = 0x0E7D, CMM_RELEASE_REQ = 0x0E80, CMM_RELEASE_IND = 0x0E83,
  CMM_RESET_REQ = 0x0E88, CMM_UPDATE_PROC_REQ = 0x0E90, CMM_UPDATE_PROC_CNF = 0x0E91, CMM_UPDATE_PROC_ERR = 0x0E92,
  CMM_UPDATE_PROC_IND = 0x0E93, CMM_STOP_UPDATE_PROC_REQ = 0x0E98, CMM_STOP_UPDATE_PROC_CNF = 0x0E99,
  CMM_UPDATE_STATUS_REQ = 0x0EA0, CMM_UPDATE_STATUS_CNF = 0x0EA1, CMM_LOSS_OF_CS_COVERAGE_REQ = 0x0EA8,
  GMM_ABORT_REQ = 0x1088, GMM_ABORT_CNF = 0x1089, GMM_DETACH_REQ = 0x1090, GMM_DETACH_CNF = 0x1091,
  GMM_DETACH_IND = 0x1093, GMM_DETACH_NMOIII_REQ = 0x1098, GMM_DETACH_NMOIII_CNF = 0x1099,
  GMM_FORBIDDEN_REGION_REQ = 0x10A0, GMM_INIT_REQ = 0x10A8, GMM_INIT_CNF = 0x10A9,
  GMM_LOSS_OF_PS_COVERAGE_REQ = 0x10B0, GMM_PAGING_REQ = 0x10B8, GMM_PAGING_CNF = 0x10B9,
  GMM_PROC_ALLOWED_IND = 0x10C3, GMM_PROC_ALLOWED_RSP = 0x10C4, GMM_PROC_ALLOWED_REJ = 0x10C5,
  GMM_RESET_REQ = 0x10D0, GMM_RESUME_REQ = 0x10D8, GMM_SUSPEND_REQ = 0x10E0, GMM_SUSPEND_CNF = 0x10E1,
  GMM_TRIG_PROC_REQ = 0x10F0, GMM_UPDATE_PROC_REQ = 0x10F8, GMM_UPDATE_PROC_CNF = 0x10F9,
  GMM_UPDATE_PROC_ERR = 0x10FA, GMM_UPDATE_PROC_IND = 0x10FB,
};
constexpr t_ProcessName MMM_CMM = 14, MMM_GMM = 15, MMM_SAP = 20, MMM_SMM = 50;

// SIM file indices.
enum : u8 {
  MMM_EF_PLMNSEL = 25, MMM_EF_PLMNWACT = 26, MMM_EF_OPLMNWACT = 27, MMM_EF_HPLMNWACT = 28, MMM_EF_RPLMNACT = 29,
  MMM_EF_KCGPRS = 38, MMM_EF_LOCIGPRS = 39, MMM_EF_KC = 54, MMM_EF_HPLMN_PERIOD = 55, MMM_EF_SST = 56,
  MMM_EF_BCCH = 57, MMM_EF_ACC = 58, MMM_EF_FPLMN = 59, MMM_EF_LOCI = 60,
};

// Availability codes (v_mmm_NoCSReason, v_mmm_NoPSReason).
enum : u8 { MMM_FORBIDDEN = 0, MMM_NOT_AVAILABLE = 1, MMM_NOT_REQUESTED = 2, MMM_AVAILABLE = 3, MMM_INITIAL = 4 };
constexpr u8 MMM_NO_PENDING = 41;
constexpr u32 MMM_NO_CELL = 0xFFFF0000;
constexpr u16 MMM_PARAM_BLOCK = 0x1800;

// ---- data ----------------------------------------------------------------------------------
extern u8 a_mmm_Imsi[8], v_mmm_ImsiLength;
extern T_plmn_selected s_mmm_HomePlmn, s_mmm_RequestedPlmn, s_mmm_SelectedPlmn, s_mmm_UserAutoReselectionPreviousPlmn;
extern t_mmm_Rai s_mmm_Rai, s_mmm_SimPsRai, s_mmm_EmergencyRai;
extern t_mmm_Lai s_mmm_LastStoredLai;
extern u32 v_mmm_EmergencyCellIdentity, v_mmm_CellIdentity;
extern u8 a_mmm_Tmsi[4], v_mmm_TmsiValidity, a_mmm_Ptmsi[4], a_mmm_PtmsiSignature[3];
extern t_mmm_Kc s_mmm_Kc, s_mmm_GprsKc;
extern u8 a_mmm_AccessControl[2], a_mmm_BaList[16], a_mmm_BaListInSim[16];
extern t_mmm_EquivalentPLMN s_mmm_EquivalentPLMNs;
extern T_plmn_selected s_mmm_SelectedEquivalentPlmn;
extern t_mmm_AvailPlmnListElt a_mmm_PLMNsList[MMM_PLMN_LIST];
extern u8 v_mmm_NbOfPrefPlmn, v_mmm_NbOfUserPrefPlmn, v_mmm_TotalNbOfAvailPlmn;
extern u8 a_mmm_OperatorPreferedList[40], v_mmm_SizePreferedOperatorList;
extern T_plmn_selected a_mmm_ForbiddenPLMNsList[8], a_mmm_ForbiddenGprsPlmnsList[8];
extern u8 v_mmm_NbOfForbPlmn, v_mmm_NbOfForbiddenPlmnsForGprs;
extern t_mmm_Lai a_mmm_ForbiddenLAsforRegProvServ[15];
extern u8 v_mmm_NbForbLaForRegProvOfService;
extern T_plmn_selected s_mmm_MaxAllowedUnsuccLRfirstPLMN;
extern u8 v_mmm_RequestedService, v_mmm_PreviousRequestedService, v_mmm_RegistrationMode, v_mmm_LastRegistrationMode,
    v_mmm_ManualRegistration, v_mmm_SimPhase, v_mmm_SimConfig, v_mmm_FastReconf, v_mmm_SequenceNumberSPV;
extern u8 a_mma_PlmnForReconf[3];
extern u8 v_mmm_Nmo, v_mmm_AttFlag, v_mmm_T3212, v_mmm_NewCampedCell, v_mmm_PSnewCell, v_mmm_MSCRelease,
    v_mmm_SgsnRelease, v_mmm_LaChange;
extern u8 v_mmm_RrClass, v_mmm_NoCSReason, v_mmm_NoPSReason, v_mmm_CmmUpdateStatus, v_mmm_GmmUpdateStatus;
extern u8 v_mmm_RejectCauseCS, v_mmm_RejectCauseSelectCS, v_mmm_RejectCausePS, v_mmm_RejectCauseSelectPS;
extern u32 v_mmm_SpvNotificationType;
extern u8 v_mmm_GmmSuspensionUseful, v_mmm_InterruptedAction, v_mmm_GmmUpdateProcedureNature, v_mmm_MmContext,
    v_mmm_PendingProcedure, v_mmm_CmmActive, v_mmm_ActAsNmoII, v_mmm_PsTemporaryForbidden, v_mmm_EmergencyCallPossible,
    v_mmm_CmEndOfProcNotErr, v_mmm_LastGmmUpdateProcedureType, v_mmm_GmmUpdateProcSequenceNumber,
    v_mmm_SequenceNumberAS, v_mmm_RrReleaseGprsResumption, v_mmm_BaListUpdatePending, v_mmm_CsDetachOnGoing,
    v_mmm_PsDetachOnGoing;
extern u8 a_mmm_LastSpvNotificationMessage[18], v_mmm_NeedToSendSpvNoti, v_mmm_FastDisplayMsgSent,
    v_mmm_LastSpvRecordValid;
// PLMN search.
extern u8 v_mmm_PlmnSearchTimerRunning, v_mmm_HplmnSearchTimerValue, v_mmm_SwitchOnInProgressForHplmnTimer,
    v_mmm_UserPlmnSearchOnGoing, v_mmm_AutoPlmnSearchOnGoing, v_mmm_HigherPrioPlmnSearchOnGoing, v_mmm_HplmnRequested;
extern u8 v_mmm_CurrentBand;
// SIM reading.
extern u8 v_mmm_SimStep, v_mmm_EfAfterPlmnSel;

// ---- routines ------------------------------------------------------------------------------
void mmm_Report(u32 code);           // non-fatal
void mmm_Fatal(u32 code);
void mmm_Trace(const char* text);
t_MsgHeader* mmm_In();
// A message of body `length` (0xFF-filled) for MMM to send.
u8* mmm_New(u16 length);
void mmm_Send(t_ProcessName to, t_OperationType op, u8* m, u8 high = 0);
void mmm_SendSimple(t_ProcessName to, t_OperationType op, u8 value);
void mmm_SendRr(t_OperationType op, u8* m);  // through the AS-to-NAS exchange
void mmm_SendRrEmpty(t_OperationType op);
const t_OperationDescriptor* mmm_CurrentState();

// PLMN helpers.
bool mmm_PlmnEqual(const T_plmn_selected& a, const T_plmn_selected& b);
bool mmm_PlmnEqualBytes(const u8* a, const u8* b);
bool mmm_IsHplmn(const T_plmn_selected& p);
bool mmm_IsEquivalent(const T_plmn_selected& p);
T_plmn_selected mmm_Plmn(const u8* bytes);
void mmm_PutPlmn(u8* bytes, const T_plmn_selected& p);

// Data (mmm0_data.cpp).
void mmm01_InitData(u8 keepSequence);
void mma00_PowerOnInit();  // the held SIM writes forgotten
// SIM (mmm2_sim.cpp).
void mmm20_StartSimReading();
const t_OperationDescriptor* mmm21_SimReadAnswer(const t_MsgHeader* m, u8 error);
void mmm22_WriteFplmn();
void mmm23_WriteBaListIfNeeded();
void mmm24_LoadEquivalentList();
void mmm25_StoreEquivalentList();
void mmm26_SimErrorToSpv(t_MsgHeader* m);
// PLMN selection (mmm3_plmn.cpp).
void mmm30_ResetListToHplmn();
void mmm31_MergePreferred(const u8* entries, u16 length, u8 entrySize, u8 replace);
void mmm32_MergeRrList(const u8* entries, u8 count, u8 entrySize);
void mmm33_RecomputeForbiddenMarks();
void mmm34_SendRrActReq(u8 argument);
void mmm34_SendEmergencyRrActReq();
bool mmm35_ChooseNextPlmn();
bool mmm35_ChooseHigherPriorityPlmn();
void mmm36_AddForbiddenPlmn(const T_plmn_selected& p);
void mmm37_RemoveForbiddenPlmn(const T_plmn_selected& p);
void mmm38_UpdateEquivalentList(const u8* list16);
void mmm39_StartHplmnTimer(u8 n1);
void mmm39_StopHplmnTimer();
bool mmm39_HplmnTimerShouldRun();
void mmm40_EnterManualMode();
bool mmm41_InForbiddenLa(const u8* lai5);
void mmm42_AddForbiddenLa(const u8* lai5);
const t_OperationDescriptor* mmm43_NoPlmnLeft();
void mmm44_SendAvailPlmnCnf(const u8* msg, u8 fromRej);
// Coordination (mmm4_coord.cpp).
const t_OperationDescriptor* mmm50_IdleStateChoice();
const t_OperationDescriptor* mmm51_PendingStart();
void mmm52_LocationUpdate(const u8* actInd);
const t_OperationDescriptor* mmm53_FirstRegistration(const u8* actInd);
const t_OperationDescriptor* mmm54_CampingReport(const u8* actInd);
void mmm55_SendCmmUpdate(u8 force);
void mmm56_SendGmmUpdate(u8 type, u8 force);
void mmm57_SendRrClassReq(u8 rrClass);
u8 mmm58_ClassOfService(u8 service);
const t_OperationDescriptor* mmm59_CmmUpdateCnf(const u8* m);
const t_OperationDescriptor* mmm60_CmmUpdateErr(const u8* m);
const t_OperationDescriptor* mmm61_GmmUpdateCnf(const u8* m);
const t_OperationDescriptor* mmm62_GmmUpdateErr(const u8* m);
void mmm63_SendInitRequests();
const t_OperationDescriptor* mmm64_EndOfDeregistration();
// Supervisor interface (mmm5_spv.cpp).
void mmm95_01BuildStateRecord(u8 reason, u8 error, u8* record);
void mmm95_03SendCapiRegStateIndOrRegistrationCnf(u8 reason);
void mmm95_04SendModeCnf(t_OperationType op, u8 error);
void mmm95_05SendEmpty(t_OperationType op);
// The SIM-write service's MMM side (mma1_simwrite.cpp).
void mma04_SendKept();
