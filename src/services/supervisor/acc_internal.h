// What the SIM-access supervisor's files share among themselves.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "sim/sap.h"
#include "sim/smm.h"
#include "supervisor/acc.h"
#include "supervisor/appi_ops.h"
#include "supervisor/rap.h"
#include "supervisor/upv.h"
#include "supervisor/upv_lib.h"
#include "upv_internal.h"

// ---- constant tables (acc0_tables.cpp) ------------------------------------------------------------
constexpr u8 ACC_END = 255;
constexpr u8 ACC_NB_LISTS = 22;
constexpr u8 ACC_NB_POSITIONS = 39;
constexpr u8 ACC_TRANSPARENT = 1;
constexpr u8 ACC_LINEAR = 2;
constexpr u8 ACC_CYCLIC = 3;

struct t_acc_InvPrefSubList {
  u8 v_IndexId;
  u8 v_TypeOfFile;
  u8 v_InitIdxId;  // the init position this file's status enables (255 none)
};
struct t_acc_InvPrefList {
  t_ProcessName v_ProcessName;
  u8 v_InstNumber;
  u8 v_ServicesId;  // service block announced when the list is complete (255 none)
  t_acc_InvPrefSubList a_FileList[13];  // ended by index 255
};
extern const t_acc_InvPrefList ar_acc_InvPrefList[ACC_NB_LISTS];

// One init position: the supervisor, the operation of its start request (as the receiver's
// interface numbers it) and the init id the request carries and the answer echoes.
struct t_acc_SpvInit {
  t_ProcessName v_ProcessName;  // 255: no position
  u8 v_InstNumber;
  u8 v_InitId;
  t_OperationType v_Operation;
};
extern const t_acc_SpvInit ar_acc_SpvInitList[ACC_NB_POSITIONS];

// The service tables and the files whose availability they decide.
struct t_acc_SstFileInfo {
  u8 v_InvListIdx;
  u8 v_SstFileIndex;
  u8 a_SstFileList[31];  // ended by 255
};
enum t_acc_SstInfoIdx : u8 { ACC_SSTINFO_SSTGSM = 0, ACC_SSTINFO_SSTCPHS = 1, ACC_SSTINFO_SSTTANGOR = 2 };
extern const t_acc_SstFileInfo ar_acc_SstFileInfo[3];

// Files read only on one operator's SIM.
struct t_acc_OperatorFile {
  u8 v_IndexId;
  u16 v_Mcc;  // as upv_numbers codes a PLMN; 0xFFFF: no operator configured
  u16 v_Mnc;
};
extern const t_acc_OperatorFile ar_acc_OperatorFiles[1];

// The 13 files a SIM initialisation re-reads, and those whose change forces one.
extern const u8 arl_InitSimFiles[13];
bool acc0_ForcesInit(u8 index);

// ---- state (acc_states.cpp) -----------------------------------------------------------------------------
struct t_acc_Data {
  u32 a_InvPrefListTaskComplete;  // bit n: list n done; bit 22 the IMSI read, bit 23 registration asked
  u64 a_SpvPrefListTaskComplete;  // bit n: init position n done
  u64 a_SpvPrefListTaskToDo;      // bit n: init position n asked for by a supervisor
  u16 a_ServicesReadySent;        // bit n: service block n announced
  u8 v_StartupCause;
  u8 v_SimCardType;
  u8 v_CurrRegState;
  u8 v_CurrentFileList;
  u8 v_FileIndexCounter;
  u8 v_RangeLast;
  u8 v_Gathering;        // 1 while a file status answer is awaited
  u8 v_ECCPRecordLength;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_IccidIdentificationNumber[10];
  u8 v_SwitchOnDone;
  u8 v_PhaseRead;        // the step's read answered: bit 0 phase, 1 AD, 2 SST, 3 CPHS
  u8 v_WaitingPosition;  // the init position whose answer is awaited (255 none)
  u8 v_ReconfOwed;       // the reconfiguration belongs to the stack-mode switch (1) or CHV1 (0)
  u8 v_ReconfTried;      // the kept CHV1 was asked for at this start
  // The internal values.
  u8 v_FdnMode;          // FDN restricted mode as last announced
  u8 v_ImeiState;
  u8 v_AutoTest;         // a factory auto-test waits for its answer
  u8 v_NewSimChecked;    // the new-SIM check was done
  u8 v_RefreshAnswerOwed;
  u8 v_AdditionalFiles;
  u8 v_ImsiChanged;
  // Refresh, restrictions, switch-off, stack mode.
  u8 v_FlagRefresh;
  u8 v_HardCauseRefresh;
  u8 v_NbrOfHardCauseRefresh;
  u8 v_TermProfReset;
  u8 v_TermProfResetTried;  // the card was reset once for its terminal profile since it came in
  t_upv_RcvObject s_SetupCall;
  u8 v_RestrictionCmd;
  u8 v_LimitedLength;
  t_upv_RcvObject s_ProcessId;    // the switch-off's requester
  u8 v_StackSwitchPending;        // 1 while a stack-mode switch runs
  t_upv_RcvObject s_SwitchStack;  // its requester
  u8 a_SwitchStack[3];            // mode, reset card, restart option
  u8 v_DeregisterSent;
  // The dynamic indexes: bit i enquired, started; the one whose answer is awaited (255 none).
  u32 a_DynEnquired;
  u32 a_DynStarted;
  u8 v_DynWaiting;
};
extern t_acc_Data s_acc;

// ---- shared operations ----------------------------------------------------------------------------------
// Sends to a supervisor when it is in the image (a process not built yet gets nothing; the
// trace tells it). 1 when sent.
u8 acc_SendSpv(t_ProcessName to, t_OperationType op, void* msg);
void acc_ToMmi(t_OperationType op, void* msg);
void acc_ErrorToMmi(u8 cause_select, u8 cause, u8 sw1, u8 sw2);
void acc_SimConfigToSupervisors(u8 config);
bool acc_PositionDone(u8 position);
void acc_MarkPosition(u8 position, bool done);
bool acc_ListDone(u8 list);
void acc_MarkList(u8 list, bool done);

// Power-on (acc1_poweron.cpp).
const t_OperationDescriptor* acc1_1StartupCause(u8 start_info);
const t_OperationDescriptor* acc1_4SimCardIn();
const t_OperationDescriptor* acc1_101Automa();
void acc1_112StartInitSpv(u8 position, u8 mode);
void acc1_111NetworkOperations(u8 mode);
u8 acc1_200DynIdxStep();
const t_OperationDescriptor* acc1_Chv1Verified();
// Reopens the phase step (the phase is read again, and its terminal profile sent).
void acc1_ReopenPhase();
void acc4_201RestartProcess();
// Forgets the dynamic indexes, and that they were enquired and started.
void acc_ClearDynIdx();
void acc4_120SvcSendingReq(u8 chv);
void acc5_100EndRefreshCommand(u8 cause_select, u8 cause);
// A refresh of the given type and files (APPI_ACC_REFRESH_REQ's fields). During a hard
// reset it only reopens the files (null: the state is kept); otherwise the sequence runs.
const t_OperationDescriptor* acc5_3Refresh(u8 type, u8 count, const u8* files);

// Errors and removal (acc2_errors.cpp).
const t_OperationDescriptor* acc1_2SimCardOut(u8 cause, bool unplug);
const t_OperationDescriptor* acc2_102SendErrorToMmi(u8 confirmation, u8 cause_select, u8 cause, u8 sw1, u8 sw2,
                                                   const t_OperationDescriptor* same);
const t_OperationDescriptor* acc2_5NetworkErrors();
const t_OperationDescriptor* acc1_31SimErrorMajor(const t_sap_MobiErr* error);
void acc_ReleaseCalls(u8 cause);
const t_OperationDescriptor* acc_CurrentState();

// The states.
extern const t_OperationDescriptor ar_acc_MainInit[];
extern const t_OperationDescriptor ar_acc_AutoTestWaitCard[];
extern const t_OperationDescriptor ar_acc_AutoTestCardIn[];
extern const t_OperationDescriptor ar_acc_AutoTestCardOut[];
extern const t_OperationDescriptor ar_acc_EmergencyCodes[];
extern const t_OperationDescriptor ar_acc_Chv1StatusVerification[];
extern const t_OperationDescriptor ar_acc_ReconfigurationStatus[];
extern const t_OperationDescriptor ar_acc_WaitChv1Verification[];
extern const t_OperationDescriptor ar_acc_SimPhase[];
extern const t_OperationDescriptor ar_acc_AdministrativeData[];
extern const t_OperationDescriptor ar_acc_SstFileStatus[];
extern const t_OperationDescriptor ar_acc_ImsiLociStatus[];
extern const t_OperationDescriptor ar_acc_RehabilitateRpFiles[];
extern const t_OperationDescriptor ar_acc_ImsiReading[];
extern const t_OperationDescriptor ar_acc_InitSpvSec[];
extern const t_OperationDescriptor ar_acc_InitSpv[];
extern const t_OperationDescriptor ar_acc_InitDynIdx[];
extern const t_OperationDescriptor ar_acc_SimToolkit[];
extern const t_OperationDescriptor ar_acc_CheckRestrictions[];
extern const t_OperationDescriptor ar_acc_SwitchOff[];
extern const t_OperationDescriptor ar_acc_SwitchOffRsp[];
