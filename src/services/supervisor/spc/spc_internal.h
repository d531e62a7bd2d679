// The call supervisor's data shared by its files (and read by its tests).
#pragma once

#include "supervisor/spc.h"

// The charging block of a call with advice of charge (one kernel block, zeroed).
struct t_spc_AocParameter {
  u32 v_CdurRemainTime;      // ticks left on the CDUR timer when counting was suspended
  u32 v_CallCostRemainTime;  // the call-cost timer's value when suspended
  u16 v_e1, v_e2, v_e3, v_e4, v_e5, v_e6, v_e7;  // as received: tenths, e3 hundredths
  u16 v_UnitsPerInterval;  // e1 in force
  u16 v_TimeInterval;      // e2 in force
  u16 v_ScalingFactor;     // e3 in force (14 bits)
  u8 v_CdurTimerState;     // 0 none, 1 the next expiry starts the period, 2 periodic, 3 suspended
};

struct t_spc_Call {
  u32 v_Cost;  // thousandths of a unit
  t_upv_RcvObject s_TransmitProcessInfo;   // the sender of the last request on the call
  t_upv_RcvObject s_CallSetupProcessInfo;  // the call's owner
  t_spc_AocParameter* p_Aoc;
  u8 v_Ti;      // 255 until known; above 6 opened by the network
  u8 v_CallId;  // 1..7, 0 until assigned
  u8 v_CallState;
  t_upv_BcList s_BearerInfo;
  u8 v_HoldState;  // 0 active, 1 hold requested, 2 held, 3 retrieve requested
  u8 v_MptyState;  // 0 none, 1 requested, 2 in a multiparty, 3 split requested
  u8 v_AssignmentType : 1;
  u8 v_ChannelAssigned : 1;
  u8 v_SpeechCall : 1;
  u8 v_EmergencyCall : 1;
  u8 v_CallConnected : 1;
  u8 v_AocState : 2;  // 0 none, 1 invalid, 2 AoCI, 3 AoCC
  u8 v_LineId : 1;
  u8 v_DisconnectCause;
  u8 v_CtmIndication;
};

struct t_spc_Indicators {
  u16 v_CallServicesInit : 1;
  u16 v_AocAvailableInSim : 1;
  u16 v_AocConfiguration : 2;
  u16 v_SimReadAcmErrorStatus : 1;
  u16 v_SimReadAcmMaxErrorStatus : 1;
  u16 v_SimIncreaseErrorStatus : 1;
  u16 v_SimIncreaseAllowed : 1;
  u16 v_SwapIndicator : 1;
  u16 v_SwapStatus : 5;
  u16 v_EctIndicator : 1;
  u16 v_Gap : 2;
  u8 v_MptyIndicator;
};

extern t_spc_Call* p_spc_Call[SPC_MAX_CALLS];
extern t_spc_Indicators s_spc_Indicators;
extern u8 v_spc_CallInstance;
extern u8 v_spc_CurrentCallAttempt;
extern u8 v_spc_MaxRepeatAttempts;
extern u8 v_spc_sim_out;
extern u8 a_spc_EmergencyNumber[8][3];
extern u32 v_spc_SimAcm;
extern u32 v_spc_SimAcmMax;
extern u32 v_spc_CCM;
extern u32 v_spc_CurrentAcmIncrement;
extern u8 v_spc_AudioStatus;  // 0 closed, 1 open and held, 2 open without uplink, 3 connected
extern u32 v_spc_SessionId;

// ---- shared operations (spc0_process.cpp) ---------------------------------------------------------------
t_spc_Call* spc_Call(u8 instance);
u8 spc_FindByTi(u8 ti);
u8 spc_FindByCallId(u8 call_id);
u8 spc_RecordCount();
void spc3_01SendMsgAppiInd(t_OperationType op, void* msg, u8 instance);
void spc_ToRequester(u8 instance, t_OperationType op, void* msg);
void spc_ToSender(t_OperationType op, void* msg);
void spc3_02SwitchAudioReq(u8 instance, u8 reason, u8 open);
void spc_SendPrimitive(t_OperationType op, const u8* params, u32 length);
void spc_SendDisconnectReq(u8 ti, u8 select, u8 cause);
void spc3_35DisconnectCalls(u8 reason);
void spc_ReportNonFatal(u32 code);
extern t_upv_RcvObject s_spc_TransmitProcessInfo;
extern u8 v_spc_CallDeflectionCauseSelect;  // reported in APPI_CALL_DISCONNECT_CNF
extern u8 v_spc_CallDeflectionCause;

// ---- in-call services and charging (spc2_services.cpp) ----------------------------------------------------
void spc1_17DecodeFacility(u8 instance, const u8* value, u8 length);
void spc1_97EndOfSwapOperation(u8 select, u8 cause);
void spc_SwapRelease(u8 instance, u8 select, u8 cause);
void spc3_30DeleteCdurTimer(u8 instance);
void spc2_07SendAppiCallCostInd(u8 instance);
void spc_SendWaitingAcmIncrement(u8 priority);
void spc_InitCharging();
const t_OperationDescriptor* spc2_40AppiCallHoldReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_41AppiCallRetrieveReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_42AppiCallSwapReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_43AppiCallMptyReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_44AppiCallEctReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_50AppiCallDtmfReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_51AppiCallDtmfSendReq(t_FsmObject* obj);
const t_OperationDescriptor* spc1_40CallHoldCnf(t_FsmObject* obj);
const t_OperationDescriptor* spc1_41CallRetrieveCnf(t_FsmObject* obj);
const t_OperationDescriptor* spc1_103DtmfSendFinishInd(t_FsmObject* obj);
const t_OperationDescriptor* spc1_56CdurTimerExpiry(t_FsmObject* obj);
const t_OperationDescriptor* spc3_24CallCostTimerExpiry(t_FsmObject* obj);
const t_OperationDescriptor* spc1_55AcmGuardExpiry();
const t_OperationDescriptor* spc1_71StartInitAocReq(t_FsmObject* obj);
const t_OperationDescriptor* spc1_81SimReadCnfForAcm(t_FsmObject* obj);
const t_OperationDescriptor* spc1_82SimReadCnfForAcmMax(t_FsmObject* obj);
const t_OperationDescriptor* spc1_87AocReadError(t_FsmObject* obj);
const t_OperationDescriptor* spc1_85SimIncreaseCnfForAcm(t_FsmObject* obj);
const t_OperationDescriptor* spc1_89SimIncreaseError(t_FsmObject* obj);
const t_OperationDescriptor* spc_ServicesReq(t_FsmObject* obj);
const t_OperationDescriptor* spc_NewStatusInd(t_FsmObject* obj);
const t_OperationDescriptor* spc2_80AppiCallReadReq(t_FsmObject* obj);
const t_OperationDescriptor* spc2_81AppiCallSaveReq(t_FsmObject* obj);
const t_OperationDescriptor* spc1_83SimUpdateCnf(t_FsmObject* obj);
const t_OperationDescriptor* spc1_88SimUpdateError(t_FsmObject* obj);
const t_OperationDescriptor* spc1_89SimIncreaseErrorInUpdate(t_FsmObject* obj);
const t_OperationDescriptor* spc1_57CallCdurSuspendInd(t_FsmObject* obj);
const t_OperationDescriptor* spc1_58CallCdurResumeInd(t_FsmObject* obj);
// A start request of the SIM-access supervisor: its sender, init id and answer flag kept.
void spc_KeepInitRequest(t_FsmObject* obj);
void spc1_98EndOfInitResponse(bool success, u8 cause, u8 init_id);
extern u8 v_spc_EndOfInitAck;
extern u8 v_spc_SimErrorCause;
extern u8 v_spc_InitId;
extern t_upv_RcvObject s_spc_SaveProcessInfo;
