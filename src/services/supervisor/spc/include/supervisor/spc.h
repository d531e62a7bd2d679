// The call supervisor SPC (process 49, one instance, supervisor task 14): between the
// applications' call requests (APPI_CALL_*) and the call-manager router CMR (25). It keeps
// one record per call (at most 7), turns requests into call-manager primitives (a byte
// sequence of parameters after the kernel header) and the primitives that come back into
// confirms, errors and indications, opens and closes the voice audio session, tells the
// environment process when communication starts and ends, decides which numbers are
// emergency numbers and advises automatic redial, and counts advice-of-charge units into
// the SIM's accumulated call meter.
//
// States (ar_spc_FsmTable):
//   a_spc_Init --emergency numbers or AoC initialisation--> a_spc_WaitEndOfEccInit /
//   a_spc_WaitEndOfAocInit --the SIM's answer--> a_spc_Idle
//   a_spc_Idle --APPI_CALL_SAVE_REQ--> a_spc_WaitEndOfSimUpdate --the SIM's answer--> a_spc_Idle
// The waiting states save (defer) every operation they have no row for; every state ends in
// a_spc_Common.
//
// Call states (t_spc_Call::v_CallState):
//   MO: 0 -> 1 restriction check -> 2 set-up sent -> 4 initiated -> 5 proceeding -> 6 alerting
//       -> 11 active; 1/2 -> 3 released by the application before the call manager answered
//   MT: 0 -> 7 offered -> 8 accepted, waiting for the channel -> 9 alerting -> 10 answered -> 11
//   release: 12 by an application, 13 with deflection, 14..19 by the supervisor itself.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_lib.h"
#include "supervisor/upv_numbers.h"

constexpr t_ProcessName SPC_PROCESS = 49;
constexpr t_ProcessName SPC_CMR_PROCESS = 25;
constexpr t_ProcessName SPC_ENV_PROCESS = 9;
constexpr t_ProcessName SPC_MMI_PROCESS = 54;
constexpr t_ProcessName SPC_ATPCTM_PROCESS = 56;
constexpr t_ProcessName SPC_STK_PROCESS = 57;
constexpr t_ProcessName SPC_DCM_PROCESS = 52;
constexpr t_ProcessName SPC_ACC_PROCESS = 37;
constexpr u8 SPC_MAX_CALLS = 7;
constexpr u8 SPC_NO_INSTANCE = 255;

enum : t_OperationType {
  APPI_CALL_ANSWER_REQ = 0x3100,
  APPI_CALL_ANSWER_ERR = 0x3102,
  APPI_CALL_DISCONNECT_REQ = 0x3130,
  APPI_CALL_DISCONNECT_ERR = 0x3132,
  APPI_CALL_ECT_REQ = 0x3138,
  APPI_CALL_ECT_CNF = 0x3139,
  APPI_CALL_ECT_ERR = 0x313A,
  APPI_CALL_ECT_IND = 0x313B,
  APPI_CALL_HOLD_REQ = 0x3140,
  APPI_CALL_HOLD_ERR = 0x3142,
  APPI_CALL_MO_SETUP_REQ = 0x3160,
  APPI_CALL_MO_SETUP_ERR = 0x3162,
  APPI_CALL_MPTY_REQ = 0x3168,
  APPI_CALL_MPTY_ERR = 0x316A,
  APPI_CALL_READ_REQ = 0x3178,
  APPI_CALL_READ_CNF = 0x3179,
  APPI_CALL_READ_ERR = 0x317A,
  APPI_CALL_RETRIEVE_REQ = 0x3180,
  APPI_CALL_RETRIEVE_ERR = 0x3182,
  APPI_CALL_SAVE_REQ = 0x3188,
  APPI_CALL_SAVE_CNF = 0x3189,
  APPI_CALL_SAVE_ERR = 0x318A,
  APPI_CALL_SERVICES_REQ = 0x3190,
  APPI_CALL_SERVICES_CNF = 0x3191,
  APPI_CALL_SERVICES_IND = 0x3193,
  APPI_CALL_SETUP_RSP = 0x319C,
  APPI_CALL_SETUP_RJT = 0x319D,
  APPI_CALL_STATUS_REQ = 0x31A0,
  APPI_CALL_STATUS_CNF = 0x31A1,
  APPI_CALL_SWAP_REQ = 0x31A8,
  APPI_CALL_SWAP_CNF = 0x31A9,
  APPI_CALL_SWAP_ERR = 0x31AA,
  APPI_CALL_DTMF_SEND_REQ = 0x31F0,
  APPI_CALL_CHECK_EMERGENCY_REQ = 0xC100,
  APPI_CALL_CHECK_EMERGENCY_CNF = 0xC101,
  APPI_CALL_EMERGENCY_NUMBERS_REQ = 0xC108,
  APPI_CALL_EMERGENCY_NUMBERS_CNF = 0xC109,
  APPI_CALL_MO_PROGRESS_IND = 0xC113,
  APPI_CALL_DTMF_REQ = 0xC118,
  SPV_CALL_START_INIT_ECC_REQ = 0x9680,
  SPV_CALL_START_INIT_AOC_REQ = 0x9688,
  // Call-manager primitives.
  CALL_ALERT_REQ = 0x1A00,
  CALL_SETUP_REQ = 0x1A10,
  CALL_SETUP_CNF = 0x1A11,
  CALL_SETUP_IND = 0x1A13,
  CALL_SETUP_RSP = 0x1A14,
  CALL_SETUP_EMERGENCY_REQ = 0x1A18,
  CALL_CONNECT_RSP = 0x1A34,
  CALL_CONNECT_ACTIVE_IND = 0x1A3B,
  CALL_DISCONNECT_REQ = 0x1A40,
  CALL_DISCONNECT_CNF = 0x1A41,
  CALL_DISCONNECT_IND = 0x1A43,
  CALL_DTMF_START_REQ = 0x1A48,
  CALL_DTMF_STOP_REQ = 0x1A50,
  CALL_DTMF_SEND_REQ = 0x1A58,
  CALL_DTMF_SEND_FINISH_IND = 0x1A63,
  CALL_HOLD_REQ = 0x1A68,
  CALL_HOLD_CNF = 0x1A69,
  CALL_INFO_REQ = 0x1A70,
  CALL_INFO_IND = 0x1A73,
  CALL_LISTEN_REQ = 0x1A78,
  CALL_RETRIEVE_REQ = 0x1A80,
  CALL_RETRIEVE_CNF = 0x1A81,
  CALL_CDUR_SUSPEND_IND = 0x1A8B,
  CALL_CDUR_RESUME_IND = 0x1A93,
};

// Timers: the delayed audio opening and the ACM increase guard share 0x3106; then one
// call-duration (CDUR) and one call-cost timer per record.
constexpr t_OperationType SPC_TIMER_GUARD_OP = 0x3106;
constexpr t_OperationType SPC_TIMER_CDUR_OP0 = 0x310E;
constexpr t_OperationType SPC_TIMER_COST_OP0 = 0x3146;
constexpr t_TimerID spc_TimerId(t_OperationType op) { return t_TimerID(SPC_PROCESS) << 16 | op; }
constexpr u32 SPC_ACM_GUARD_TICKS = 542;

// Causes of the supervisor's own refusals (cause select SPC_CAUSE_SELECT).
constexpr u8 SPC_CAUSE_SELECT = 0x10;
constexpr u8 SPC_CC_CAUSE_SELECT = 0x43;
constexpr u8 SPC_CAUSE_NOT_ALLOWED = 6;
constexpr u8 SPC_CAUSE_NO_RECORD = 20;
constexpr u8 SPC_CAUSE_ACM_MAX = 21;
constexpr u8 SPC_CAUSE_ACM_UNKNOWN = 22;
constexpr u8 SPC_CAUSE_ACM_NO_INCREASE = 23;
constexpr u8 SPC_CAUSE_POWER_OFF = 24;
constexpr u8 SPC_CAUSE_UNKNOWN_CALL = 25;
constexpr u8 SPC_CAUSE_BARRED = 28;
constexpr u8 SPC_CAUSE_BUSY = 33;
constexpr u32 SPC_UNKNOWN_METER = 0xFFFFFFFF;

// ---- messages --------------------------------------------------------------------------------------
constexpr u32 SPC_DTMF_BUFFER = 158;
struct t_spc_LlcList {
  u8 v_RepeatIndicator;
  u8 v_Llc1Length;
  u8 a_Llc1Contents[18];
  u8 v_Llc2Length;
  u8 a_Llc2Contents[18];
  u8 v_Gap;
};
struct t_spc_HlcList {
  u8 v_RepeatIndicator;
  u8 v_Hlc1Length;
  u8 a_Hlc1Contents[3];
  u8 v_Hlc2Length;
  u8 a_Hlc2Contents[3];
  u8 v_Gap;
};
struct t_spc_PresentationPhoneNumber {
  u8 v_PresentationIndicator;  // 0xFF unknown, 0x00 allowed, 0x20 restricted, 0x40 not available
  u8 v_Gap;
  t_upv_PhoneNumber s_PhoneNumber;
};
struct t_spc_AppiMoSetupReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_RepeatCallAttemptNumber;  // 0 a first attempt, up to 10
  u8 v_RestrictionCmd;           // 4: only "112" may be an emergency number
  u8 v_CallType;
  u8 v_ClirSelect;  // 0 subscription, 0xA1 suppression, 0xA2 invocation
  char a_DtmfBuffer[SPC_DTMF_BUFFER];
  t_upv_PhoneNumber s_CalledNumber;
  t_upv_SubAddress s_CalledSubAdr;
  t_upv_SubAddress s_CallingSubAdr;
  t_upv_BcList s_BcList;
  t_spc_LlcList s_LlcList;
  t_spc_HlcList s_HlcList;
  u16 v_CugIndex;  // 0xFFFF none
  u8 v_CugSuppressIndication;
  u8 v_CtmIndication;
  u8 v_ALSLineId;  // 1: the second line
};
struct t_spc_AppiMoSetupCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_CallType;
  u8 v_EmergencyStatus;
  char a_DtmfBuffer[SPC_DTMF_BUFFER];
  t_upv_PhoneNumber s_CalledNumber;
  t_upv_SubAddress s_CalledSubAdr;
  t_upv_BcList s_BcList;
  u8 v_CtmIndication;
  u8 v_ALSLineId;
  u8 v_CallInitiatedBy;
};
struct t_spc_AppiMoSetupErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_CallId;
  u8 v_CallType;
  u8 v_RestrictionType;  // 0 call, 1 became a service command, 2 became a USSD request
  t_upv_AppiRestrictionData u_RestrictionData;
  t_upv_AlphaId s_AlphaId;
};
struct t_spc_AppiSetupInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_CallType;
  u8 v_CauseOfNoCLI;
  u8 v_LineId;  // 0 speech on the first line, 1 not speech, 2 speech on the second line
  t_upv_BcList s_BcList;
  t_spc_PresentationPhoneNumber s_CallingNumber;
  t_upv_PhoneNumber s_CalledNumber;
  t_upv_SubAddress s_CallingSubAdr;
  t_upv_SubAddress s_CalledSubAdr;
  t_upv_PhoneNumber s_RedirectingNumber;
  t_upv_SubAddress s_RedirectingSubAdr;
  t_spc_LlcList s_LlcList;
  t_spc_HlcList s_HlcList;
  u8 v_CtmIndication;
  u8 v_ALSLineId;
};
struct t_spc_AppiSetupRsp {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_CallType;
  u8 v_CtmIndication;
  t_upv_BcList s_BcList;
  u8 v_ALSLineId;
};
struct t_spc_AppiSetupRjt {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_CallId;
  u8 v_CallType;
};
struct t_spc_AppiBcAcceptInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_CallType;
  t_upv_BcList s_BcList;
};
typedef t_spc_AppiSetupRjt t_spc_AppiBcRejectInd;
struct t_spc_AppiAnswerReq {
  t_upv_AppiMsgHeader s_Header;
  t_upv_SubAddress s_ConnectedSubAdr;
  u8 v_CallId;
};
struct t_spc_AppiDisconnectReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;  // 0: the MO call still being set up
  u8 v_DisconnectType;
  t_upv_PhoneNumber s_DeflectedToNumber;
  t_upv_SubAddress s_DeflectedToSubAdr;
};
struct t_spc_AppiCallCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_CallId;
};
typedef t_spc_AppiCallCnf t_spc_AppiCallInd;
struct t_spc_AppiCallDisconnectCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_CallId;
  u8 v_CallDeflectionCauseSelect;
  u8 v_CallDeflectionCause;
};
struct t_spc_AppiCallErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_CallId;
};
struct t_spc_AppiAsyncDisconnectInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_CallId;
  u8 v_MaxNumberOfCallRepeatAttempts;
  u8 v_RepeatCallAttemptWaitingTime;  // seconds
};
struct t_spc_AppiMoProceedInd {
  t_upv_AppiMsgHeader s_Header;
  t_upv_BcList s_BcList;
  u8 v_CallId;
};
struct t_spc_AppiMoAlertInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
};
struct t_spc_AppiMoConnectInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  t_spc_PresentationPhoneNumber s_ConnectedNumber;
  t_upv_SubAddress s_ConnectedSubAdr;
};
struct t_spc_AppiUserAlertInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_CallType;
};
struct t_spc_AppiMtSetupNotificationInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_TransactionId;
  t_spc_PresentationPhoneNumber s_CallingNumber;
  t_upv_SubAddress s_CallingSubAdr;
};
struct t_spc_AppiConnectNotificationInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_TransactionId;
};
struct t_spc_AppiDisconnectNotificationInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_TransactionId;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_DisconnectionSource;  // 1 network, 0 this phone
  u8 v_CauseAdditionalInfoLength;
  u8 a_CauseAdditionalInfo[30];
};
struct t_spc_AppiComEndInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};
struct t_spc_AppiNotification {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_NotificationId;
  u32 v_AudioSessionId;
};
struct t_spc_AppiStatusCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
};
struct t_spc_AppiHoldReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
};
typedef t_spc_AppiHoldReq t_spc_AppiRetrieveReq;
struct t_spc_AppiSwapCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
};
struct t_spc_AppiSwapErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_SwapErrCause;  // 1 the hold part failed, 2 the retrieve part, 3 both or refused
};
struct t_spc_AppiMptyReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CallId;
  u8 v_MptyOperation;  // 121 split, 122 retrieve, 123 hold, 124 build
};
struct t_spc_AppiMptyCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_MptyOperation;
};
struct t_spc_AppiMptyErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_MAX_CALLS];
  u8 v_MptyOperation;
};
struct t_spc_AppiEctErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};
struct t_spc_AppiDtmfReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_TransmitType;  // 0 stop, 1 start, 2 start and stop
  char v_Digit;
};
struct t_spc_AppiDtmfSendReq {
  t_upv_AppiMsgHeader s_Header;
  char a_DtmfBuffer[SPC_DTMF_BUFFER];
};
struct t_spc_AppiDtmfSendFinishInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_TransactionId;
  u8 v_CauseSelect;
  u8 v_Cause;
};
struct t_spc_AppiCheckEmergencyReq {
  t_upv_AppiMsgHeader s_Header;
  t_upv_PhoneNumber s_CalledNumber;
  u8 v_RestrictionCmd;
};
struct t_spc_AppiCheckEmergencyCnf {
  t_upv_AppiMsgHeader s_Header;
  t_upv_PhoneNumber s_CalledNumber;
  u8 v_EmergencyStatus;  // 1 emergency
};
struct t_spc_EmergencyNumber {
  char a_EmergencyNumber[8];
};
struct t_spc_AppiEmergencyNumbersCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spc_EmergencyNumber a_EmergencyNumbersList[8];
};
struct t_spc_AppiCugInfoInd {
  t_upv_AppiMsgHeader s_Header;
  u16 v_CugIndex;
  u8 v_CallId;
};
struct t_spc_AppiCostInd {
  t_upv_AppiMsgHeader s_Header;
  u32 v_CallCost;  // thousandths of a unit
  u32 v_AccumulatedCallMeter;
  u32 v_AccumulatedCallMeterMax;
  u8 v_CallId;
};
struct t_spc_AppiReadReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ElementId;  // 0 ACM, 1 ACMmax
};
struct t_spc_AppiSaveReq {
  t_upv_AppiMsgHeader s_Header;
  u32 v_ElementValue;
  u8 v_ElementId;
};
struct t_spc_AppiReadCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_ElementValue;
  u8 v_ElementId;
};
typedef t_spc_AppiReadCnf t_spc_AppiSaveCnf;
struct t_spc_AppiAccessErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_ElementId;
};
struct t_spc_AppiServicesInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ServiceBloc;
  u8 v_AocAvailableInSim;
  u8 a_AccConditions[4];
};

// ---- the process -------------------------------------------------------------------------------------
extern const t_OperationDescriptor a_spc_Init[];
extern const t_OperationDescriptor a_spc_WaitEndOfAocInit[];
extern const t_OperationDescriptor a_spc_WaitEndOfEccInit[];
extern const t_OperationDescriptor a_spc_WaitEndOfSimUpdate[];
extern const t_OperationDescriptor a_spc_Idle[];
extern const t_OperationDescriptor a_spc_Common[];
extern const t_upv_FsmTable ar_spc_FsmTable[];
extern const t_ProcessNames s_NAMES_SPC;

// The initialiser (task 14): every table and record at its power-on value, one instance.
void spc0_0Init();

// ---- calls for other subsystems (read without a lock, from other tasks) -------------------------------
// The call id list status: byte n - 1 describes call id n (0 none, 0x01 ringing or answered,
// 0x02 active, 0x04 held, | 0x08 in a multiparty, 0x10 hold or retrieve pending or released,
// | 0x80 the second line).
void spc2_93SetCallIdListStatus(u8* list);
void spc2_99SetCallIdListStatusExtended(u16* list);
// 1 when the number is an emergency number for a request of `process` with the restriction
// command `command`.
u8 spc3_09CheckEmergencyNumber(t_ProcessName process, const t_upv_PhoneNumber* number, u8 command);
// The same for the call log: with `tail` set the number matches when it ends with one.
u8 spc3_09CheckEmergencyNumber2(const char* number, u8 tail);
// Automatic redial: the repeats left after a failure, and the wait before the next one (s).
u8 spc3_10GetMaxNumOfRepeatAttempts(u8 cause_select, u8 cause);
u8 spc3_11GetRepeatAttemptWaitTime(u8 max_attempts);
// The voice call's audio session (for the in-call volume).
u32 spc3_100GetSpcSessionId();
