// The handlers of RR's selection, idle, limited-service and reselection states, as the
// state tables of rr_process.cpp name them, and the helpers they share.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "rrm_freqlist.h"

// ---- selection (rr02_sel.cpp) -----------------------------------------------------------------
const t_OperationDescriptor* rr04_01Sel_MPH_POWER_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr04_03Sel_MPH_CCCH_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr04_04Sel_RR_ACT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr04_08Sel_T_RRM_POWER_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr04_11Sel_T_RRM_TIME_TO_READ_BCCH(t_FsmObject* obj);
const t_OperationDescriptor* rr04_12Sel_MPH_BSIC_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr04_13Sel_MPH_SYNC_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr04_14Sel_RR_DEACT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr01_20All_RR_NEW_CS_PARAM_REQ(t_FsmObject* obj);

// ---- idle and limited service (rr15_idle.cpp) -------------------------------------------------
const t_OperationDescriptor* rr15_01Idl_MPH_CCCH_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr15_02Idl_MPH_IDLE_MEASURE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr15_06Idl_RR_ACT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr15_24Idl_MPH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr15_25Idl_MPH_BSIC_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr15_30Idl_DECODE_FULL_BCCH(t_FsmObject* obj);
const t_OperationDescriptor* rr10_01Emi_MPH_IDLE_MEASURE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr10_02Emi_MPH_CCCH_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr10_03Emi_RR_ACT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr10_09Emi_T_RRM_POWER_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr10_12Emi_MPH_SYNC_ERROR_IND(t_FsmObject* obj);

// ---- reselection (rr15_idle.cpp) ---------------------------------------------------------------
const t_OperationDescriptor* rr09_01Cch_MPH_CCCH_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr09_03Cch_T_RRM_CELL_RES(t_FsmObject* obj);
const t_OperationDescriptor* rr09_04Cch_T_RRM_CR_CAMP_ALLOW(t_FsmObject* obj);
const t_OperationDescriptor* rr09_15Cch_MPH_BSIC_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr09_17Cch_MPH_SYNC_ERROR_IND(t_FsmObject* obj);

// ---- shared helpers ---------------------------------------------------------------------------
// Selection from a fresh power scan (state s_rrm_Sel follows).
void rr02_01StartCellSelection();
// Camping: 9 normal service, 0 limited service; the next state.
const t_OperationDescriptor* rr02_18Sel_IdleMode(u8 mode);
// Start of a reselection with its reason; the next state.
const t_OperationDescriptor* rr02_03InitCellRes(u8 reason);
void rrm52_13CreIsBcchReq(T_radio_freq_no arfcn);
void rrm52_12CreInitReq();
void rrm52_14CreIdleReq(u8 limited);
// PH_SYS_DECODE_REQ for the messages an idle cell needs.
void rrm52_16CreSysDecodeReq();
void rrm54_03SendRrActIndCnf(t_OperationType operation);
void rrm54_05CreRrActRej(u8 withList);
void rrm54_31CreRrPagingInd(u8 identityType);
// 1 when a paging request names the handset (IMSI or TMSI); the identity type it matched
// (1 IMSI, 4 TMSI) is left in v_rrm_PagedIdentityType.
u8 rrm56_30OurPaging(const u8* block);
extern u8 v_rrm_PagedIdentityType;
// Measurement contexts (rrm63_ctx.cpp): kinds 1 selection to idle, 2 to limited service,
// 3 reselection to idle, 4 reselection to limited service, 5 a new BA list, 6 a measurement.
u8 rrm63_15PrepareMultiCtxReq(u8 kind);
u8 rrm54_19NoPlmnReq();
extern u8 v_rrm_ActReqReceived;
extern u8 v_rrm_RRActReqSeqNum;
extern T_radio_freq_no v_rrm_LastReqArfcn;
extern T_radio_freq_no v_rrm_LastActIndCnfArfcn;
extern u8 v_rrm_BaList;
extern u8 v_rrm_multi_ctx_seq;
void rr00_03TakeFirstActReq(const u8* msg, u16 length);
// The penalty timers count from now (camping on a cell).
void rrm15_ResetPenaltyClock();
