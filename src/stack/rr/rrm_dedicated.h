// Dedicated mode: the checks every RR message on a dedicated channel passes before RR acts
// on it (3GPP TS 44.018 chapter 8, message by message), the uplink RR messages of
// dedicated mode, the ciphering key MM gives, and the handlers of the dedicated, channel
// change and release states.
//
//   s_rrm_Es0/Es3  DL_DATA_IND: non-RR messages up to MM; RR messages checked, then obeyed
//                  or answered (RR STATUS, ASSIGNMENT FAILURE, ...); RR_DATA_REQ down
//     CHANNEL RELEASE           --DL_RELEASE_REQ normal, T3110-->  s_rrm_Nro
//     ASSIGNMENT COMMAND        --DL_SUSPEND_REQ-->                 s_rrm_Ass
//     link lost (MDL_ERROR_IND, DL_RELEASE_IND, PH_ERROR_IND)      s_rrm_Lro
//   s_rrm_Ass  new channel up: ASSIGNMENT COMPLETE by DL_RESUME_REQ, s_rrm_Es0; it fails:
//              ASSIGNMENT FAILURE on the old channel by DL_RECONNECT_REQ (s_rrm_Asf)
//   s_rrm_Syn/Asy  HANDOVER COMMAND: layer 1 to the target cell; synchronised: HANDOVER
//              COMPLETE at once, else after PHYSICAL INFORMATION (s_rrm_Aht); failure or T3124:
//              HANDOVER FAILURE on the old channel (s_rrm_Hof)
//   s_rrm_Nro  DL_RELEASE_CNF: RR_RELEASE_IND (or RR_ABORT_CNF), reselection reason 4
//   s_rrm_Lro  RR_ABORT_IND to MM; its RR_ABORT_RSP (or 20 s without) back to idle
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "layer1/l1a.h"
#include "rrm_access.h"

// ---- the message checks (rrm56_dcch.cpp) -------------------------------------------------------
// RR causes of 44.018 10.5.2.31 the checks give; 254 is the handset's own value for a
// ciphering algorithm it does not run: no answer at all.
enum : u8 {
  RRM_CAUSE_NORMAL = 0,
  RRM_CAUSE_MODE_UNACCEPTABLE = 9,
  RRM_CAUSE_FREQ_NOT_IMPLEMENTED = 10,
  RRM_CAUSE_SEMANTIC = 95,
  RRM_CAUSE_INVALID_MANDATORY = 96,
  RRM_CAUSE_TYPE_UNKNOWN = 97,
  RRM_CAUSE_NOT_IN_STATE = 98,
  RRM_CAUSE_CONDITIONAL_IE = 100,
  RRM_CAUSE_NO_CELL_ALLOCATION = 101,
  RRM_CAUSE_PROTOCOL_ERROR = 111,
  RRM_CAUSE_ALGORITHM_NOT_RUN = 254,
};

// RR message types met on a dedicated channel.
enum : u8 {
  RRM_MT_CHANNEL_RELEASE = 0x0D,
  RRM_MT_CHANNEL_MODE_MODIFY = 0x10,
  RRM_MT_RR_STATUS = 0x12,
  RRM_MT_CLASSMARK_ENQUIRY = 0x13,
  RRM_MT_FREQUENCY_REDEFINITION = 0x14,
  RRM_MT_CLASSMARK_CHANGE = 0x16,
  RRM_MT_CHANNEL_MODE_MODIFY_ACK = 0x17,
  RRM_MT_HANDOVER_FAILURE = 0x28,
  RRM_MT_ASSIGNMENT_COMPLETE = 0x29,
  RRM_MT_HANDOVER_COMMAND = 0x2B,
  RRM_MT_PHYSICAL_INFORMATION = 0x2D,
  RRM_MT_ASSIGNMENT_COMMAND = 0x2E,
  RRM_MT_ASSIGNMENT_FAILURE = 0x2F,
  RRM_MT_CIPHERING_MODE_COMPLETE = 0x32,
  RRM_MT_CIPHERING_MODE_COMMAND = 0x35,
};

// What the check of the message being handled leaves: the cause (0 accepted) and whether an
// RR STATUS is owed instead of the message's own answer.
extern u8 v_rrm_StatusToBeSend;
// The ciphering key MM gave (RR_NEW_CS_PARAM_REQ); never traced.
extern u8 a_rrm_Kc[8];
// 1 once layer 1 runs the new channel of an assignment.
extern u8 v_rrm_L1OnNewChannel;
extern u8 v_rrm_Abort;
extern u8 v_rrm_LocalReleaseFromL2;
extern u8 v_rrm_GprsResumptionStatus;
// The assignment as it was before a channel change (restored when the change fails).
extern T_assign_data s_rrm_AssignBackup;

// The message type of the message being handled: octet 4 of a CCCH indication, the octet
// after the protocol discriminator of DL_DATA_IND and DL_UNIT_DATA_IND; 255 otherwise.
u8 rrm56_29MessageType();
// 1 when a DL_DATA_IND or DL_UNIT_DATA_IND carries an RR message (protocol discriminator 6).
u8 rrm56_31RrMessage();
// The complete check of an RR message (`msg`, `length` octets from the protocol
// discriminator on); 1 when it may be acted on, else v_rrm_RrCause says why.
u8 rrm56_27DcchCheck(const u8* msg, u16 length);
// The same for the DL_DATA_IND or DL_UNIT_DATA_IND being handled.
u8 rrm56_27DcchMsgCorrect();
// Stores an accepted ASSIGNMENT COMMAND (backing up the assignment first) or CHANNEL MODE
// MODIFY in s_rrm_Assign.
void rrm56_32SaveAssCmdMessage(const u8* msg, u16 length);
void rrm56_33SaveChnModeModifyMessage(const u8* msg, u16 length);
// Stores an accepted HANDOVER COMMAND: its target cell in v_rrm_HandoverArfcn.
void rrm56_35SaveHandoverCmdMessage(const u8* msg, u16 length);

// ---- uplink RR messages (DL_DATA_REQ on SAPI 0) ---------------------------------------------------
void rrm56_19CreAssignFailure(u8 cause);
void rrm56_22CreHandoverFailure(u8 cause);
// The cause given, or v_rrm_RrCause when it is 255; clears v_rrm_StatusToBeSend.
void rrm56_25CreRrStatus(u8 cause);
void rrm56_20CreChannelModeModifyAck(const u8* desc3, u8 mode);
// With the IMEISV when the command's cipher response asks for it.
void rrm56_21CreCipherModeComplete(u8 withImeisv);
void rrm56_52CreClassmarkChangeMessage();

// ---- MEASUREMENT REPORT (44.018 9.1.21) ------------------------------------------------------------
// The 16 octets of the measurement results of a layer-1 measurement: the serving cell's
// values and the six strongest neighbours in the BA list with a BSIC of a permitted NCC (the
// other band's cells first, at most MULTIBAND_REPORTING of them before the rest, when the
// handset has several bands and the value is not 0); the number of neighbours reported.
u8 rrm56_23BuildMeasResults(const Ph_DediMeasInd_t& ind, u8 multibandReporting, u8* results16);
// One neighbour (RXLEV-NCELL, BCCH-FREQ-NCELL, BSIC-NCELL) at its place `index` (0..5).
void rrm56_44InsertInMeasReport(u8* results16, u8 index, u8 rxlev, u8 freqIndex, u8 bsic);
// MEASUREMENT REPORT as DL_UNIT_DATA_REQ on SAPI 0.
void rrm56_23CreMeasReport(const Ph_DediMeasInd_t& ind);

// ---- radio information for the user interface (rrm65_rmi.cpp) --------------------------------------
// The last measurement results: octet 0 their length (16 once built), then the 16 octets.
extern u8 s_rrm_NMR[17];
// The BCCH channel list (10-bit ARFCNs packed from out[1], their octet count in out[0]) of
// a list closed by 0xFFFF (at most 32), or none; the octet count.
u8 rrm65_04CreBcchChannelListPar(u8* out, const T_radio_freq_no* list);
// The network measurement confirm: with kind 2 the list given, else an empty one.
void rrm65_05CreNetMeasureInfCnf(u8 kind, const T_radio_freq_no* list);
void rrm65_07CreTimingAdvanceCnf();
const t_OperationDescriptor* rr01_21All_CAPI_RMI_NET_MEASURE_INF_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr01_22All_CAPI_RMI_TIMING_ADVANCE_REQ(t_FsmObject* obj);

// ---- towards MM and the user interface ---------------------------------------------------------
void rrm54_02CreRrAbortInd(u8 cause);
void rrm54_29CreRrAbortCnf();
void rrm54_11CreRrSyncInd(u8 syncId);
void rrm54_20SendRrDataInd(const u8* msg, u8 length);
// The ciphering indication to the user interface's supervisor: 1 ciphered, 2 not.
void rrm55_04SendCiphIndToMMI(u8 value);
// The messages that carry the ciphering key are shown in the trace and the fatal dump
// without their bodies.
void rrm_RegisterHiddenBodies();
// RR_NEW_CS_PARAM_REQ: the key and its sequence number kept.
void rrm54_KeepCsParams(const u8* msg, u16 length);

// ---- handlers (rr11_dedicated.cpp) ----------------------------------------------------------------
const t_OperationDescriptor* rr11_01Es0_DL_DATA_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr11_02Es0_RR_DATA_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr11_03Es0_RR_ABORT_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr11_04Es0_MDL_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr11_05Es0_DL_RELEASE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr11_06Es0_PH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr11_07Es0_DL_ESTABLISH_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr11_08Es0_DL_UNIT_DATA_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr11_09Es0_MPH_DEDI_MEASURE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr24_01Wl3_DL_ESTABLISH_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr05_01Ass_DL_SUSPEND_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr05_02Ass_PH_DEDICATED_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr05_03Ass_DL_RESUME_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr05_04Ass_MDL_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr05_05Ass_PH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr05_06Ass_DL_DATA_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr07_01Asy_DL_SUSPEND_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr07_02Asy_PH_DEDICATED_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr07_03Asy_DL_UNIT_DATA_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr07_05Asy_T3124_EXPIRED(t_FsmObject* obj);
const t_OperationDescriptor* rr07_06Asy_PH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr08_01Aht_DL_RESUME_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr08_02Aht_MDL_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr08_03Aht_PH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr14_01Hof_DL_SUSPEND_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr14_02Hof_PH_REESTAB_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr14_03Hof_DL_RECONNECT_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr14_04Hof_LINK_FAILURE(t_FsmObject* obj);
const t_OperationDescriptor* rr06_01Asf_DL_SUSPEND_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr06_02Asf_PH_REESTAB_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr06_03Asf_DL_RECONNECT_CNF(t_FsmObject* obj);
const t_OperationDescriptor* rr06_04Asf_LINK_FAILURE(t_FsmObject* obj);
const t_OperationDescriptor* rr18_01Nro_DL_RELEASE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr18_02Nro_T3110_EXPIRED(t_FsmObject* obj);
const t_OperationDescriptor* rr18_05Nro_MPH_ERROR_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr16_01Lro_DL_RELEASE_IND(t_FsmObject* obj);
const t_OperationDescriptor* rr16_02Lro_RrAbortRsp(t_FsmObject* obj);
const t_OperationDescriptor* rr16_03Lro_RR_DATA_REQ(t_FsmObject* obj);
const t_OperationDescriptor* rr16_06Lro_T_RRM_WAIT_FOR_L1A_CHANGE_MODE(t_FsmObject* obj);
const t_OperationDescriptor* rr16_11Lro_RrAbortReq(t_FsmObject* obj);
const t_OperationDescriptor* rr16_99Lro_T_RRM_ESCAPE_LRO(t_FsmObject* obj);
// Back to idle after the connection: a reselection with the reason, from the camped status
// the access started from.
const t_OperationDescriptor* rr34_ReselectAfterConnection(u8 reason);
