// The RR process (3, task 3) frame: its 30 state tables and the common table, the save
// lists, message allocation and sending, the kept messages, the unexpected-event report,
// and the rows of the common table built so far. Each state's own rows belong to the
// procedure that owns the state; a state without them falls back on the common rows.
//
// Dispatch (the kernel's state-machine loop): a state's rows are searched in order; its
// save row (0xFFFE) defers the operations of its save list, before the 0xFFFD row sends
// the search on into s_rrm_Common; s_rrm_Common ends with the 0xFFFF row that reports
// 0x0C800000 | debug state number << 16 | operation and keeps the state.
#include <cstring>

#include "init/defense.h"
#include "layer1/l1a.h"
#include "platform/bus.h"
#include "rr/rr_sap.h"
#include "rrm_access.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "supervisor/upv_trace.h"

t_MsgHeader* p_rrm_InFsmMsgPtr;
t_MsgHeader* p_rrm_OutFsmMsgPtr;
t_MsgHeader* p_rrm_Layer3MessagePtr;
t_MsgHeader* p_rrm_RrDataPtr;
t_MsgHeader* p_rrm_KeptEstabMessagePtr;
t_MsgHeader* p_rrm_KeptPagMessagePtr;
T_rrm_flags s_rrm_Flags;
u8 v_rrm_ExternalPowerAttached;
u8 v_rrm_AccessAllowed;
u8 v_rrm_MsMode;
u8 v_rrm_GmmState;
u8 v_rrm_CampedCellForbidden;

constexpr t_NameRow a_rr_SapNames[39] = {
    {RR_ABORT_REQ, "RR_ABORT_REQ"}, {RR_ABORT_CNF, "RR_ABORT_CNF"}, {RR_ABORT_IND, "RR_ABORT_IND"},
    {RR_ABORT_RSP, "RR_ABORT_RSP"}, {RR_ACT_REQ, "RR_ACT_REQ"}, {RR_ACT_CNF, "RR_ACT_CNF"},
    {RR_ACT_IND, "RR_ACT_IND"}, {RR_ACT_RSP, "RR_ACT_RSP"}, {RR_ACT_REJ, "RR_ACT_REJ"},
    {RR_DEACT_REQ, "RR_DEACT_REQ"}, {RR_DATA_REQ, "RR_DATA_REQ"}, {RR_DATA_IND, "RR_DATA_IND"},
    {RR_GET_PLMN_ABORT_REQ, "RR_GET_PLMN_ABORT_REQ"}, {RR_GET_HPLMN_REQ, "RR_GET_HPLMN_REQ"},
    {RR_GET_HPLMN_CNF, "RR_GET_HPLMN_CNF"}, {RR_GET_HPLMN_REJ, "RR_GET_HPLMN_REJ"},
    {RR_GET_PLMN_REQ, "RR_GET_PLMN_REQ"}, {RR_GET_PLMN_CNF, "RR_GET_PLMN_CNF"},
    {RR_GET_PLMN_REJ, "RR_GET_PLMN_REJ"}, {RR_NEW_CS_PARAM_REQ, "RR_NEW_CS_PARAM_REQ"},
    {RR_RELEASE_IND, "RR_RELEASE_IND"}, {RR_SYNC_IND, "RR_SYNC_IND"}, {RR_CIPH_IND, "RR_CIPH_IND"},
    {RR_PAGING_IND, "RR_PAGING_IND"}, {RR_CLASS_REQ, "RR_CLASS_REQ"}, {RR_CLASS_CNF, "RR_CLASS_CNF"},
    {RR_EQUIVALENT_PLMN_LIST_REQ, "RR_EQUIVALENT_PLMN_LIST_REQ"},
    {RR_FORBIDDEN_LA_FOR_ROAMING_REQ, "RR_FORBIDDEN_LA_FOR_ROAMING_REQ"},
    {RR_RESET_FORBIDDEN_LA_FOR_ROAMING_LIST_REQ, "RR_RESET_FORBIDDEN_LA_FOR_ROAMING_LIST_REQ"},
    {RR_GET_HPLMN_ABORT_REQ, "RR_GET_HPLMN_ABORT_REQ"}, {RR_NEW_PS_PARAM_REQ, "RR_NEW_PS_PARAM_REQ"},
    {RR_PS_STATE_REQ, "RR_PS_STATE_REQ"}, {RR_NO_DRX_BEGIN_REQ, "RR_NO_DRX_BEGIN_REQ"},
    {RR_NO_DRX_END_REQ, "RR_NO_DRX_END_REQ"}, {RR_RESUME_REQ, "RR_RESUME_REQ"},
    {RR_TEST_MODE_REQ, "RR_TEST_MODE_REQ"}, {RR_FLUSH_BUFFER_REQ, "RR_FLUSH_BUFFER_REQ"},
    {RR_SUSPEND_REQ, "RR_SUSPEND_REQ"}, {RR_SUSPEND_CNF, "RR_SUSPEND_CNF"},
};

void rrm_Defense(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

// ---- operations RR meets that are not of its service access point ------------------------------
namespace {
enum : t_OperationType {
  DL_RECONNECT_CNF = 0x0109,
  DL_ESTABLISH_CNF = 0x0111,
  DL_ESTABLISH_IND = 0x0113,
  DL_RELEASE_CNF = 0x0119,
  DL_SUSPEND_CNF = 0x0129,
  DL_DATA_IND = 0x013B,
  DL_RESUME_CNF = 0x0141,
  DL_SHORT_HEADER_UNIT_DATA_IND = 0x0153,
  MDL_ERROR_IND = 0x014B,
  DL_RELEASE_IND = 0x011B,
  MDL_RELEASE_REQ = 0x0120,
  DL_UNIT_DATA_IND = 0x0133,
  RAM_SEND_CTRL_BLOCK_REJ = 0x027D,
  RAM_START_MAC_PROCEDURE_IND = 0x0293,
  RAM_STOP_MAC_PROCEDURE_IND = 0x029B,
  CAPI_RMI_SMSCB_LISTEN_REQ = 0x0308,
  CAPI_RMI_NET_MEASURE_INF_REQ = 0x0320,
  CAPI_RMI_TIMING_ADVANCE_REQ = 0x0328,
  CAPI_BAT_INFO_IND_CHARGER_IN = 0x095B,
  CAPI_BAT_INFO_IND_CHARGER_OUT = 0x0963,
  RLM_DW_CIRCUIT_PAGING_IND = 0x0723,
  PH_PACK_IDLE_51_CNF = 0x003D,
  PH_PACK_IDLE_52_CNF = 0x003F,
  RLM_DW_CELL_CHANGE_CONTINUE_IND = 0x0783,
  RLM_DW_NEIGHBOUR_CELL_DATA_IND = 0x078B,
  RLM_DW_SERVING_CELL_DATA_IND = 0x0793,
  // Timer expiries (RR's identity in the timer's upper half).
  T_RRM_POWER_REQ_EXP = 0x033E,
  T_RRM_FORBIDDEN_LA_RESET_EXP = 0x034E,
  T_RRM_PLMN_REQ_EXP = 0x0356,
  T_RRM_DECODE_FULL_BCCH_EXP = 0x035E,
  T_CALL_DROP_EXP = 0x036E,
  T3122_EXP = 0x030E,
  T3126_EXP = 0x031E,
  T3206_EXP = 0x03AE,
  T3208_EXP = 0x03B6,
  T3210_EXP = 0x03BE,
  T_SI_PSI_STATUS_EXP = 0xC606,
  T_RRM_CELL_RES_EXP = 0x032E,
  T_RRM_CR_CAMP_ALLOW_EXP = 0x0346,
  T_RRM_TIME_TO_READ_BCCH_EXP = 0x0366,
  T3110_EXP = 0x0306,
  T3124_EXP = 0x0316,
  T_RRM_WAIT_FOR_L1A_CHANGE_MODE_EXP = 0x03FE,
  T_RRM_ESCAPE_LRO_EXP = 0xC60E,
};

t_OperationType object_operation(t_FsmObject* obj) { return RtkObjectOperation(obj); }

void take_input(t_FsmObject* obj) {
  p_rrm_InFsmMsgPtr = obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? obj->u_ReceivedObj.p_MessageAddress : nullptr;
}

}  // namespace

// ---- save lists ------------------------------------------------------------------------------
const t_OperationType s_rrm_SaveInputTable1a[] = {RR_DATA_REQ, RR_ABORT_REQ, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable1b[] = {RR_DATA_REQ, RR_ABORT_REQ, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable2[] = {RR_DATA_REQ, DL_UNIT_DATA_IND, RR_ABORT_REQ, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable3[] = {RR_GET_HPLMN_REQ, RR_GET_PLMN_REQ, RR_GET_PLMN_ABORT_REQ,
                                                  RR_GET_HPLMN_ABORT_REQ, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable4[] = {RR_DATA_REQ, RAM_STOP_MAC_PROCEDURE_IND, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable5[] = {RR_DATA_REQ,           RR_GET_HPLMN_REQ,       RR_GET_PLMN_REQ,
                                                  T_RRM_PLMN_REQ_EXP,    RR_GET_PLMN_ABORT_REQ, RR_GET_HPLMN_ABORT_REQ,
                                                  T_RRM_POWER_REQ_EXP,   RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable6b[] = {RR_DATA_REQ, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable7[] = {RR_DATA_REQ,           RR_GET_HPLMN_REQ,       RR_GET_PLMN_REQ,
                                                  T_RRM_PLMN_REQ_EXP,    RR_GET_PLMN_ABORT_REQ, RR_GET_HPLMN_ABORT_REQ,
                                                  RLM_DW_CIRCUIT_PAGING_IND, RTK_OP_LIST_END};
const t_OperationType s_rrm_SaveInputTable8[] = {CAPI_RMI_SMSCB_LISTEN_REQ, RTK_OP_LIST_END};

// ---- handlers ----------------------------------------------------------------------------------
void rrm53_06CreMdlReleaseReq(u8 sapi) {
  rrm50_01AllocMsgBuffer(0);
  rrm51_04PutMessageBuffer(u16(L2M_PROCESS | ((sapi == 0 ? 0 : 1) << 8)), MDL_RELEASE_REQ);
}

namespace {

// The unexpected event: one non-fatal report, the object dropped, the state kept.
const t_OperationDescriptor* rr01_00Unexpected(t_FsmObject* obj) {
  rrm_Defense(0x0C800000u | (u32(rrm51_26GetDebugCurrentState()) << 16) | object_operation(obj));
  return nullptr;
}

// The common deactivation: every timer stopped, every kept message freed, the data set
// up again.
void deactivate() {
  rrm51_54StopAllRrmTimers();
  rrm51_02DeallocStoredMessage();
  rrm54_14DallocEstMsg();
  if (p_rrm_KeptPagMessagePtr != nullptr) {
    RtkReleaseMemory(p_rrm_KeptPagMessagePtr);
    p_rrm_KeptPagMessagePtr = nullptr;
  }
  rrm60_22Init();
  rrm51_98AllResetTimer();
  rr62_03ResetForbidenLaiListAndRestartTimer();
  v_rrm_PowerCampaignOccur = 0;
  s_rrm_Flags.ciphering_mode = 0;
  s_rrm_Flags.ciph_cmd_received = 0;
}

const t_OperationDescriptor* rr00_01Null_RR_ACT_REQ(t_FsmObject* obj) {
  take_input(obj);
  rrm60_52InitSupportedFreqBand();
  deactivate();
  rrm64_ClearPlmnBaLists();
  const u8* body = rrm_Body(p_rrm_InFsmMsgPtr);
  if (p_rrm_InFsmMsgPtr->v_Length >= 72) {
    std::memcpy(s_rrm_SelectedPlmn, body + 36 - 8, 3);
    v_rrm_MsMode = body[67 - 8];
    const u8 imsiLength = body[24 - 8];
    v_rrm_MsIdentity.imsi_length = imsiLength <= 8 ? imsiLength : 8;
    std::memcpy(v_rrm_MsIdentity.imsi, body + 25 - 8, 8);
  }
  rr00_03TakeFirstActReq(reinterpret_cast<const u8*>(p_rrm_InFsmMsgPtr), p_rrm_InFsmMsgPtr->v_Length);
  rrm_RegisterHiddenBodies();
  rrm52_18CrePowerReq(0);
  return nullptr;
}

const t_OperationDescriptor* rr00_02Null_RR_DEACT_REQ(t_FsmObject* obj) {
  take_input(obj);
  deactivate();
  return nullptr;
}

// RR_DEACT_REQ on a dedicated channel: the SAPI 0 link released locally first.
const t_OperationDescriptor* rr01_12Ded_RR_DEACT_REQ(t_FsmObject* obj) {
  take_input(obj);
  rrm53_06CreMdlReleaseReq(0);
  deactivate();
  return nullptr;
}

const t_OperationDescriptor* rr01_01SemDoNothing(t_FsmObject* obj) {
  (void)obj;
  return nullptr;
}

// PH_POWER_IND: levels into the power-level list, the next band of the campaign, or the
// campaign complete.
const t_OperationDescriptor* rr01_03All_MPH_POWER_IND(t_FsmObject* obj) {
  take_input(obj);
  const t_OperationDescriptor* state = rrm_CurrentState();
  const bool searching = state == s_rrm_Sel || state == s_rrm_Emi || state == s_rrm_Gap;
  if (searching) {
    const u8* body = rrm_Body(p_rrm_InFsmMsgPtr);
    const u32 room = p_rrm_InFsmMsgPtr->v_Length > 8 ? u32(p_rrm_InFsmMsgPtr->v_Length - 8) : 0;
    // NbMeas entries {ARFCN u16, RXLEV u8, spare} after the count and the band; an ARFCN
    // 0xFFFF or the message's end stops them too.
    const u32 count = room >= 2 ? u32(body[0] | (body[1] << 8)) : 0;
    u32 k = 0;
    for (u32 at = offsetof(Ph_PowerInd_t, Meas); k < count && at + 4 <= room; at += 4, ++k) {
      const T_radio_freq_no arfcn = T_radio_freq_no(body[at] | (body[at + 1] << 8));
      if (arfcn == RRM_ARFCN_END) break;
      rrm51_34PutRxlevInLevelList(arfcn, body[at + 2], 2);
    }
  }
  v_rrm_FreqBandReq.index = u8(v_rrm_FreqBandReq.index + 1);
  if (v_rrm_FreqBandReq.index < 4 && v_rrm_FreqBandReq.List[v_rrm_FreqBandReq.index] != 0) {
    rrm52_42CreNextPowerReq(v_rrm_FreqBandReq.synchro_type);
    return nullptr;
  }
  v_rrm_PowerCampaignOccur = 0;
  s_rrm_Flags.power_ind_received = 1;
  return nullptr;
}

const t_OperationDescriptor* rr01_04All_RESET_FORBIDDEN_LA(t_FsmObject* obj) {
  (void)obj;
  rr62_03ResetForbidenLaiListAndRestartTimer();
  return nullptr;
}

const t_OperationDescriptor* rr01_05All_DECODE_FULL_BCCH(t_FsmObject* obj) {
  (void)obj;
  s_rrm_Flags.decode_full_bcch = 1;
  return nullptr;
}

const t_OperationDescriptor* rr01_06All_CHARGER_IN(t_FsmObject* obj) {
  (void)obj;
  v_rrm_ExternalPowerAttached = 1;
  return nullptr;
}

const t_OperationDescriptor* rr01_07All_CHARGER_OUT(t_FsmObject* obj) {
  (void)obj;
  v_rrm_ExternalPowerAttached = 0;
  return nullptr;
}

const t_OperationDescriptor* rr01_08All_FORBIDDEN_LA(t_FsmObject* obj) {
  take_input(obj);
  if (p_rrm_InFsmMsgPtr->v_Length < 16) return nullptr;
  const u8* lai = rrm_Body(p_rrm_InFsmMsgPtr);
  bool zero = true;
  for (u8 i = 0; i < 5; ++i) zero = zero && lai[i] == 0;
  if (zero) return nullptr;
  rr62_02AddForbLaiList(lai);
  const t_OperationDescriptor* state = rrm_CurrentState();
  if (state == s_rrm_Es0 || state == s_rrm_Es3) v_rrm_CampedCellForbidden = 1;
  return nullptr;
}

const t_OperationDescriptor* rr01_09All_T3122_EXPIRY(t_FsmObject* obj) {
  (void)obj;
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  s_rrm_Flags.T3122_has_expired = 1;
  v_rrm_T3122Running = 0;
  return nullptr;
}

const t_OperationDescriptor* rr01_10All_CALL_DROP_EXPIRY(t_FsmObject* obj) {
  (void)obj;
  v_rrm_CallDropTimerRunning = 0;
  return nullptr;
}

const t_OperationDescriptor* rr01_11All_PS_STATE_REQ(t_FsmObject* obj) {
  take_input(obj);
  if (p_rrm_InFsmMsgPtr->v_Length > 8) v_rrm_GmmState = rrm_Body(p_rrm_InFsmMsgPtr)[0];
  return nullptr;
}

}  // namespace

#define ROW(handler, next, op) RTK_FSM_ROW(handler, next, op)
#define SAVE_ROW(list) {{.p_OpTypeToMemorize = list}, nullptr, RTK_OP_SAVE}
// The next state is the one the handler returns (null: the state stays).
#define FROM_HANDLER RTK_NEXT_STATE_FROM_HANDLER
#define COMMON_ROW {{.p_Function = nullptr}, s_rrm_Common, RTK_OP_CONTINUE}

// ---- the common rows of every state (but s_rrm_PtrTestMode) ------------------------------------
const t_OperationDescriptor s_rrm_Common[] = {
    ROW(rr01_01SemDoNothing, nullptr, PH_DEDI_MEASURE_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_IDLE_MEASURE_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_SMSCB_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_STOP_RACH_CNF),
    ROW(rr01_04All_RESET_FORBIDDEN_LA, nullptr, RR_RESET_FORBIDDEN_LA_FOR_ROAMING_LIST_REQ),
    ROW(rr01_04All_RESET_FORBIDDEN_LA, nullptr, T_RRM_FORBIDDEN_LA_RESET_EXP),
    ROW(rr01_05All_DECODE_FULL_BCCH, nullptr, T_RRM_DECODE_FULL_BCCH_EXP),
    ROW(rr01_03All_MPH_POWER_IND, nullptr, PH_POWER_IND),
    ROW(rr01_06All_CHARGER_IN, nullptr, CAPI_BAT_INFO_IND_CHARGER_IN),
    ROW(rr01_07All_CHARGER_OUT, nullptr, CAPI_BAT_INFO_IND_CHARGER_OUT),
    ROW(rr01_08All_FORBIDDEN_LA, nullptr, RR_FORBIDDEN_LA_FOR_ROAMING_REQ),
    ROW(rr01_09All_T3122_EXPIRY, nullptr, T3122_EXP),
    ROW(rr01_11All_PS_STATE_REQ, nullptr, RR_PS_STATE_REQ),
    ROW(rr01_01SemDoNothing, nullptr, PH_IDLE_CNF),
    ROW(rr01_01SemDoNothing, nullptr, PH_FULL_CCCH_CNF),
    ROW(rr01_01SemDoNothing, nullptr, PH_PACK_IDLE_51_CNF),
    ROW(rr01_01SemDoNothing, nullptr, PH_PACK_IDLE_52_CNF),
    ROW(rr01_01SemDoNothing, nullptr, T3206_EXP),
    ROW(rr01_01SemDoNothing, nullptr, T3210_EXP),
    ROW(rr01_01SemDoNothing, nullptr, T3208_EXP),
    ROW(rr01_01SemDoNothing, nullptr, T_SI_PSI_STATUS_EXP),
    ROW(rr01_01SemDoNothing, nullptr, RLM_DW_NEIGHBOUR_CELL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, RLM_DW_CELL_CHANGE_CONTINUE_IND),
    ROW(rr01_01SemDoNothing, nullptr, RLM_DW_SERVING_CELL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_DEDICATED_CNF),
    ROW(rr01_10All_CALL_DROP_EXPIRY, nullptr, T_CALL_DROP_EXP),
    ROW(rr01_20All_RR_NEW_CS_PARAM_REQ, nullptr, RR_NEW_CS_PARAM_REQ),
    ROW(rr01_21All_CAPI_RMI_NET_MEASURE_INF_REQ, nullptr, CAPI_RMI_NET_MEASURE_INF_REQ),
    ROW(rr01_22All_CAPI_RMI_TIMING_ADVANCE_REQ, nullptr, CAPI_RMI_TIMING_ADVANCE_REQ),
    ROW(rr01_00Unexpected, nullptr, RTK_OP_DEFAULT),
};

// ---- the states ----------------------------------------------------------------------------------
const t_OperationDescriptor s_rrm_Null[] = {
    ROW(rr00_01Null_RR_ACT_REQ, s_rrm_Sel, RR_ACT_REQ),
    ROW(rr00_02Null_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_IND),
    SAVE_ROW(s_rrm_SaveInputTable8),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Sel[] = {
    ROW(rr04_03Sel_MPH_CCCH_IND, FROM_HANDLER, PH_CCCH_IND),
    ROW(rr04_01Sel_MPH_POWER_IND, FROM_HANDLER, PH_POWER_IND),
    ROW(rr04_04Sel_RR_ACT_REQ, FROM_HANDLER, RR_ACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, RR_GET_PLMN_ABORT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, RR_GET_HPLMN_ABORT_REQ),
    ROW(rr04_08Sel_T_RRM_POWER_REQ, FROM_HANDLER, T_RRM_POWER_REQ_EXP),
    ROW(rr04_11Sel_T_RRM_TIME_TO_READ_BCCH, FROM_HANDLER, T_RRM_TIME_TO_READ_BCCH_EXP),
    ROW(rr04_12Sel_MPH_BSIC_IND, FROM_HANDLER, PH_BSIC_IND),
    ROW(rr04_13Sel_MPH_SYNC_ERROR_IND, FROM_HANDLER, PH_SYNC_ERROR_IND),
    ROW(rr04_14Sel_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, PH_ALOHA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Emi[] = {
    ROW(rr10_01Emi_MPH_IDLE_MEASURE_IND, FROM_HANDLER, PH_IDLE_MEASURE_IND),
    ROW(rr10_04Emi_RR_DATA_REQ, FROM_HANDLER, RR_DATA_REQ),
    ROW(rr10_02Emi_MPH_CCCH_IND, FROM_HANDLER, PH_CCCH_IND),
    ROW(rr10_03Emi_RR_ACT_REQ, FROM_HANDLER, RR_ACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, RR_GET_HPLMN_ABORT_REQ),
    ROW(rr15_24Idl_MPH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr10_09Emi_T_RRM_POWER_REQ, nullptr, T_RRM_POWER_REQ_EXP),
    ROW(rr15_25Idl_MPH_BSIC_IND, FROM_HANDLER, PH_BSIC_IND),
    ROW(rr10_12Emi_MPH_SYNC_ERROR_IND, FROM_HANDLER, PH_SYNC_ERROR_IND),
    ROW(rr04_14Sel_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Idl[] = {
    ROW(rr15_01Idl_MPH_CCCH_IND, FROM_HANDLER, PH_CCCH_IND),
    ROW(rr15_02Idl_MPH_IDLE_MEASURE_IND, FROM_HANDLER, PH_IDLE_MEASURE_IND),
    ROW(rr15_03Idl_RR_DATA_REQ, FROM_HANDLER, RR_DATA_REQ),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    ROW(rr01_01SemDoNothing, nullptr, RR_GET_PLMN_ABORT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, RR_GET_HPLMN_ABORT_REQ),
    ROW(rr15_06Idl_RR_ACT_REQ, FROM_HANDLER, RR_ACT_REQ),
    ROW(rr15_24Idl_MPH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr15_25Idl_MPH_BSIC_IND, FROM_HANDLER, PH_BSIC_IND),
    ROW(rr10_12Emi_MPH_SYNC_ERROR_IND, FROM_HANDLER, PH_SYNC_ERROR_IND),
    ROW(rr04_14Sel_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    ROW(rr15_30Idl_DECODE_FULL_BCCH, nullptr, T_RRM_DECODE_FULL_BCCH_EXP),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ALOHA_IND),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Gap[] = {ROW(rr00_02Null_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ), COMMON_ROW};
const t_OperationDescriptor s_rrm_Cch[] = {
    ROW(rr09_01Cch_MPH_CCCH_IND, FROM_HANDLER, PH_CCCH_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_IDLE_MEASURE_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ALOHA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    ROW(rr09_03Cch_T_RRM_CELL_RES, FROM_HANDLER, T_RRM_CELL_RES_EXP),
    ROW(rr09_04Cch_T_RRM_CR_CAMP_ALLOW, nullptr, T_RRM_CR_CAMP_ALLOW_EXP),
    ROW(rr09_17Cch_MPH_SYNC_ERROR_IND, FROM_HANDLER, PH_SYNC_ERROR_IND),
    ROW(rr09_15Cch_MPH_BSIC_IND, FROM_HANDLER, PH_BSIC_IND),
    ROW(rr04_14Sel_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable5),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Acq[] = {SAVE_ROW(s_rrm_SaveInputTable7), COMMON_ROW};
const t_OperationDescriptor s_rrm_Cco[] = {SAVE_ROW(s_rrm_SaveInputTable5), COMMON_ROW};
const t_OperationDescriptor s_rrm_Roc[] = {SAVE_ROW(s_rrm_SaveInputTable5), COMMON_ROW};
// The random access (rr34_access.cpp).
const t_OperationDescriptor s_rrm_Wac[] = {
    ROW(rr34_01Wac_MPH_ALOHA_IND, nullptr, PH_ALOHA_IND),
    ROW(rr34_03Wac_MPH_CCCH_IND, FROM_HANDLER, PH_CCCH_IND),
    ROW(rr34_02Wac_T3126_EXPIRED, FROM_HANDLER, T3126_EXP),
    ROW(rr34_04Wac_RR_ABORT_REQ, FROM_HANDLER, RR_ABORT_REQ),
    ROW(rr34_11Wac_MPH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr34_12Wac_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, PH_BSIC_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_SYNC_ERROR_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_IND),
    SAVE_ROW(s_rrm_SaveInputTable6b),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Wau[] = {SAVE_ROW(s_rrm_SaveInputTable6b), COMMON_ROW};
const t_OperationDescriptor s_rrm_Wad[] = {SAVE_ROW(s_rrm_SaveInputTable6b), COMMON_ROW};
// The wait for the main signalling link (rr34_access.cpp).
const t_OperationDescriptor s_rrm_Wl0[] = {
    ROW(rr35_01Wl0_PH_DEDICATED_CNF, FROM_HANDLER, PH_DEDICATED_CNF),
    ROW(rr35_02Wl0_DL_ESTABLISH_CNF, FROM_HANDLER, DL_ESTABLISH_CNF),
    ROW(rr35_03Wl0_MDL_ERROR_IND, FROM_HANDLER, MDL_ERROR_IND),
    ROW(rr35_04Wl0_DL_RELEASE_IND, FROM_HANDLER, DL_RELEASE_IND),
    ROW(rr35_05Wl0_PH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    ROW(rr01_01SemDoNothing, nullptr, PH_CCCH_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ALOHA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    SAVE_ROW(s_rrm_SaveInputTable4),
    COMMON_ROW,
};
// Dedicated mode (rr11_dedicated.cpp): the rows Es0, Es3 and Wl3 share.
#define DEDICATED_ROWS                                                        \
  ROW(rr11_01Es0_DL_DATA_IND, FROM_HANDLER, DL_DATA_IND),                     \
  ROW(rr11_03Es0_RR_ABORT_REQ, FROM_HANDLER, RR_ABORT_REQ),                   \
  ROW(rr11_04Es0_MDL_ERROR_IND, FROM_HANDLER, MDL_ERROR_IND),                 \
  ROW(rr11_05Es0_DL_RELEASE_IND, FROM_HANDLER, DL_RELEASE_IND),               \
  ROW(rr11_06Es0_PH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),                   \
  ROW(rr11_07Es0_DL_ESTABLISH_IND, FROM_HANDLER, DL_ESTABLISH_IND),           \
  ROW(rr11_08Es0_DL_UNIT_DATA_IND, nullptr, DL_UNIT_DATA_IND),                \
  ROW(rr11_09Es0_MPH_DEDI_MEASURE_IND, nullptr, PH_DEDI_MEASURE_IND),         \
  ROW(rr01_01SemDoNothing, nullptr, DL_SHORT_HEADER_UNIT_DATA_IND),           \
  ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),                    \
  ROW(rr01_01SemDoNothing, nullptr, PH_CCCH_IND),                             \
  ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),                        \
  ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ)
const t_OperationDescriptor s_rrm_Wl3[] = {
    ROW(rr24_01Wl3_DL_ESTABLISH_CNF, FROM_HANDLER, DL_ESTABLISH_CNF),
    DEDICATED_ROWS,
    SAVE_ROW(s_rrm_SaveInputTable6b),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Es0[] = {
    ROW(rr11_02Es0_RR_DATA_REQ, FROM_HANDLER, RR_DATA_REQ),
    DEDICATED_ROWS,
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Es3[] = {
    ROW(rr11_02Es0_RR_DATA_REQ, FROM_HANDLER, RR_DATA_REQ),
    DEDICATED_ROWS,
    COMMON_ROW,
};
// The assignment to a new channel and its way back.
const t_OperationDescriptor s_rrm_Ass[] = {
    ROW(rr05_01Ass_DL_SUSPEND_CNF, nullptr, DL_SUSPEND_CNF),
    ROW(rr05_02Ass_PH_DEDICATED_CNF, FROM_HANDLER, PH_DEDICATED_CNF),
    ROW(rr05_03Ass_DL_RESUME_CNF, FROM_HANDLER, DL_RESUME_CNF),
    ROW(rr05_04Ass_MDL_ERROR_IND, FROM_HANDLER, MDL_ERROR_IND),
    ROW(rr05_05Ass_PH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr05_06Ass_DL_DATA_IND, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable1a),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Asf[] = {
    ROW(rr06_01Asf_DL_SUSPEND_CNF, nullptr, DL_SUSPEND_CNF),
    ROW(rr06_02Asf_PH_REESTAB_CNF, FROM_HANDLER, PH_REESTAB_CNF),
    ROW(rr06_03Asf_DL_RECONNECT_CNF, FROM_HANDLER, DL_RECONNECT_CNF),
    ROW(rr06_04Asf_LINK_FAILURE, FROM_HANDLER, MDL_ERROR_IND),
    ROW(rr06_04Asf_LINK_FAILURE, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr05_06Ass_DL_DATA_IND, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable1a),
    COMMON_ROW,
};
// The handover: non-synchronised (Asy, then Aht after PHYSICAL INFORMATION), synchronised
// (Syn), and its way back (Hof).
const t_OperationDescriptor s_rrm_Asy[] = {
    ROW(rr07_01Asy_DL_SUSPEND_CNF, nullptr, DL_SUSPEND_CNF),
    ROW(rr07_02Asy_PH_DEDICATED_CNF, FROM_HANDLER, PH_DEDICATED_CNF),
    ROW(rr07_03Asy_DL_UNIT_DATA_IND, FROM_HANDLER, DL_UNIT_DATA_IND),
    ROW(rr07_05Asy_T3124_EXPIRED, FROM_HANDLER, T3124_EXP),
    ROW(rr07_06Asy_PH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr05_06Ass_DL_DATA_IND, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, MDL_ERROR_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_CNF),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable1b),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Syn[] = {
    ROW(rr07_01Asy_DL_SUSPEND_CNF, nullptr, DL_SUSPEND_CNF),
    ROW(rr07_02Asy_PH_DEDICATED_CNF, FROM_HANDLER, PH_DEDICATED_CNF),
    ROW(rr08_01Aht_DL_RESUME_CNF, FROM_HANDLER, DL_RESUME_CNF),
    ROW(rr08_02Aht_MDL_ERROR_IND, FROM_HANDLER, MDL_ERROR_IND),
    ROW(rr08_03Aht_PH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr05_06Ass_DL_DATA_IND, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_RELEASE_CNF),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable2),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Aht[] = {
    ROW(rr08_01Aht_DL_RESUME_CNF, FROM_HANDLER, DL_RESUME_CNF),
    ROW(rr08_02Aht_MDL_ERROR_IND, FROM_HANDLER, MDL_ERROR_IND),
    ROW(rr08_03Aht_PH_ERROR_IND, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr05_06Ass_DL_DATA_IND, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable2),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Hof[] = {
    ROW(rr14_01Hof_DL_SUSPEND_CNF, nullptr, DL_SUSPEND_CNF),
    ROW(rr14_02Hof_PH_REESTAB_CNF, FROM_HANDLER, PH_REESTAB_CNF),
    ROW(rr14_03Hof_DL_RECONNECT_CNF, FROM_HANDLER, DL_RECONNECT_CNF),
    ROW(rr14_04Hof_LINK_FAILURE, FROM_HANDLER, MDL_ERROR_IND),
    ROW(rr14_04Hof_LINK_FAILURE, FROM_HANDLER, PH_ERROR_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr05_06Ass_DL_DATA_IND, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable1b),
    COMMON_ROW,
};
// The way out of the connection.
const t_OperationDescriptor s_rrm_Nro[] = {
    ROW(rr18_01Nro_DL_RELEASE_IND, FROM_HANDLER, DL_RELEASE_CNF),
    ROW(rr18_01Nro_DL_RELEASE_IND, FROM_HANDLER, DL_RELEASE_IND),
    ROW(rr18_02Nro_T3110_EXPIRED, nullptr, T3110_EXP),
    ROW(rr18_05Nro_MPH_ERROR_IND, nullptr, PH_ERROR_IND),
    ROW(rr16_11Lro_RrAbortReq, nullptr, RR_ABORT_REQ),
    ROW(rr16_11Lro_RrAbortReq, nullptr, RR_DATA_REQ),
    ROW(rr01_01SemDoNothing, nullptr, MDL_ERROR_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_ESTABLISH_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable3),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Nrt[] = {SAVE_ROW(s_rrm_SaveInputTable3), COMMON_ROW};
const t_OperationDescriptor s_rrm_Lro[] = {
    ROW(rr16_01Lro_DL_RELEASE_IND, FROM_HANDLER, DL_RELEASE_IND),
    ROW(rr16_01Lro_DL_RELEASE_IND, FROM_HANDLER, DL_RELEASE_CNF),
    ROW(rr16_02Lro_RrAbortRsp, FROM_HANDLER, RR_ABORT_RSP),
    ROW(rr16_03Lro_RR_DATA_REQ, FROM_HANDLER, RR_DATA_REQ),
    ROW(rr16_06Lro_T_RRM_WAIT_FOR_L1A_CHANGE_MODE, FROM_HANDLER, T_RRM_WAIT_FOR_L1A_CHANGE_MODE_EXP),
    ROW(rr16_11Lro_RrAbortReq, nullptr, RR_ABORT_REQ),
    ROW(rr16_99Lro_T_RRM_ESCAPE_LRO, FROM_HANDLER, T_RRM_ESCAPE_LRO_EXP),
    ROW(rr01_01SemDoNothing, nullptr, PH_ERROR_IND),
    ROW(rr01_01SemDoNothing, nullptr, MDL_ERROR_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, DL_UNIT_DATA_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_ENHANCED_MEAS_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_CCCH_IND),
    ROW(rr01_01SemDoNothing, nullptr, PH_PAGE_MODE_IND),
    ROW(rr01_12Ded_RR_DEACT_REQ, s_rrm_Null, RR_DEACT_REQ),
    SAVE_ROW(s_rrm_SaveInputTable3),
    COMMON_ROW,
};
const t_OperationDescriptor s_rrm_Lrt[] = {SAVE_ROW(s_rrm_SaveInputTable3), COMMON_ROW};
const t_OperationDescriptor s_rrm_I51[] = {COMMON_ROW};
const t_OperationDescriptor s_rrm_I52[] = {COMMON_ROW};
const t_OperationDescriptor s_rrm_Ptr[] = {COMMON_ROW};
// Packet transfer in test mode: every operation without a row of its own is dropped
// silently, the common rows included.
const t_OperationDescriptor s_rrm_PtrTestMode[] = {ROW(nullptr, nullptr, RTK_OP_DEFAULT)};

// ---- state numbers and names ---------------------------------------------------------------
namespace {
struct StateRow {
  const t_OperationDescriptor* state;
  u8 number;  // the debug state number of the unexpected-event report
  const char* name;
};
constexpr StateRow kStates[] = {
    {s_rrm_Sel, 1, "s_rrm_Sel"},   {s_rrm_Ass, 2, "s_rrm_Ass"},   {s_rrm_Asf, 3, "s_rrm_Asf"},
    {s_rrm_Asy, 4, "s_rrm_Asy"},   {s_rrm_Aht, 5, "s_rrm_Aht"},   {s_rrm_Cch, 6, "s_rrm_Cch"},
    {s_rrm_Emi, 7, "s_rrm_Emi"},   {s_rrm_Es0, 8, "s_rrm_Es0"},   {s_rrm_Es3, 9, "s_rrm_Es3"},
    {s_rrm_Gap, 10, "s_rrm_Gap"},  {s_rrm_Hof, 11, "s_rrm_Hof"},  {s_rrm_Idl, 12, "s_rrm_Idl"},
    {s_rrm_Lro, 13, "s_rrm_Lro"},  {s_rrm_Lrt, 14, "s_rrm_Lrt"},  {s_rrm_Nro, 15, "s_rrm_Nro"},
    {s_rrm_Nrt, 16, "s_rrm_Nrt"},  {s_rrm_Null, 17, "s_rrm_Null"}, {s_rrm_Syn, 18, "s_rrm_Syn"},
    {s_rrm_Wac, 19, "s_rrm_Wac"},  {s_rrm_Wl0, 20, "s_rrm_Wl0"},  {s_rrm_Wl3, 21, "s_rrm_Wl3"},
    {s_rrm_I51, 22, "s_rrm_I51"},  {s_rrm_I52, 23, "s_rrm_I52"},  {s_rrm_Cco, 24, "s_rrm_Cco"},
    {s_rrm_Ptr, 25, "s_rrm_Ptr"},  {s_rrm_Acq, 26, "s_rrm_Acq"},  {s_rrm_Wau, 27, "s_rrm_Wau"},
    {s_rrm_Wad, 28, "s_rrm_Wad"},  {s_rrm_Roc, 29, "s_rrm_Roc"},  {s_rrm_PtrTestMode, 255, "s_rrm_PtrTestMode"},
};
constexpr t_StateName a_rrm_StateNames[] = {
    {s_rrm_Sel, "s_rrm_Sel"}, {s_rrm_Ass, "s_rrm_Ass"}, {s_rrm_Asf, "s_rrm_Asf"}, {s_rrm_Asy, "s_rrm_Asy"},
    {s_rrm_Aht, "s_rrm_Aht"}, {s_rrm_Cch, "s_rrm_Cch"}, {s_rrm_Emi, "s_rrm_Emi"}, {s_rrm_Es0, "s_rrm_Es0"},
    {s_rrm_Es3, "s_rrm_Es3"}, {s_rrm_Gap, "s_rrm_Gap"}, {s_rrm_Hof, "s_rrm_Hof"}, {s_rrm_Idl, "s_rrm_Idl"},
    {s_rrm_Lro, "s_rrm_Lro"}, {s_rrm_Lrt, "s_rrm_Lrt"}, {s_rrm_Nro, "s_rrm_Nro"}, {s_rrm_Nrt, "s_rrm_Nrt"},
    {s_rrm_Null, "s_rrm_Null"}, {s_rrm_Syn, "s_rrm_Syn"}, {s_rrm_Wac, "s_rrm_Wac"}, {s_rrm_Wl0, "s_rrm_Wl0"},
    {s_rrm_Wl3, "s_rrm_Wl3"}, {s_rrm_I51, "s_rrm_I51"}, {s_rrm_I52, "s_rrm_I52"}, {s_rrm_Cco, "s_rrm_Cco"},
    {s_rrm_Ptr, "s_rrm_Ptr"}, {s_rrm_Acq, "s_rrm_Acq"}, {s_rrm_Wau, "s_rrm_Wau"}, {s_rrm_Wad, "s_rrm_Wad"},
    {s_rrm_Roc, "s_rrm_Roc"}, {s_rrm_PtrTestMode, "s_rrm_PtrTestMode"},
};
constexpr t_NameRow a_rrm_OperationNames[] = {
    {PH_POWER_IND, "PH_POWER_IND"}, {PH_IDLE_MEASURE_IND, "PH_IDLE_MEASURE_IND"}, {PH_CCCH_IND, "PH_CCCH_IND"},
    {PH_BSIC_IND, "PH_BSIC_IND"}, {PH_SYNC_ERROR_IND, "PH_SYNC_ERROR_IND"}, {PH_IDLE_CNF, "PH_IDLE_CNF"},
    {DL_RELEASE_IND, "DL_RELEASE_IND"}, {CAPI_RMI_SMSCB_LISTEN_REQ, "CAPI_RMI_SMSCB_LISTEN_REQ"},
    {CAPI_BAT_INFO_IND_CHARGER_IN, "CAPI_BAT_INFO_IND"}, {CAPI_BAT_INFO_IND_CHARGER_OUT, "CAPI_BAT_INFO_IND"},
    {T_RRM_POWER_REQ_EXP, "T_RRM_POWER_REQ"}, {T_RRM_FORBIDDEN_LA_RESET_EXP, "T_RRM_FORBIDDEN_LA_RESET"},
    {T_RRM_PLMN_REQ_EXP, "T_RRM_PLMN_REQ"}, {T_RRM_DECODE_FULL_BCCH_EXP, "T_RRM_DECODE_FULL_BCCH"},
    {T_CALL_DROP_EXP, "T_CALL_DROP"}, {T3122_EXP, "T3122"},
    {PH_ERROR_IND, "PH_ERROR_IND"}, {PH_PAGE_MODE_IND, "PH_PAGE_MODE_IND"},
    {T_RRM_CELL_RES_EXP, "T_RRM_CELL_RES"}, {T_RRM_CR_CAMP_ALLOW_EXP, "T_RRM_CR_CAMP_ALLOW"},
    {T_RRM_TIME_TO_READ_BCCH_EXP, "T_RRM_TIME_TO_READ_BCCH"}, {PH_ALOHA_IND, "PH_ALOHA_IND"},
    {T3126_EXP, "T3126"}, {PH_DEDICATED_CNF, "PH_DEDICATED_CNF"}, {DL_ESTABLISH_CNF, "DL_ESTABLISH_CNF"},
    {MDL_ERROR_IND, "MDL_ERROR_IND"}, {DL_DATA_IND, "DL_DATA_IND"}, {DL_RELEASE_CNF, "DL_RELEASE_CNF"},
    {DL_SUSPEND_CNF, "DL_SUSPEND_CNF"}, {DL_RESUME_CNF, "DL_RESUME_CNF"}, {DL_RECONNECT_CNF, "DL_RECONNECT_CNF"},
    {DL_ESTABLISH_IND, "DL_ESTABLISH_IND"}, {DL_UNIT_DATA_IND, "DL_UNIT_DATA_IND"}, {T3110_EXP, "T3110"}, {T3124_EXP, "T3124"},
    {T_RRM_WAIT_FOR_L1A_CHANGE_MODE_EXP, "T_RRM_WAIT_FOR_L1A_CHANGE_MODE"}, {T_RRM_ESCAPE_LRO_EXP, "T_RRM_ESCAPE_LRO"},
    {PH_REESTAB_CNF, "PH_REESTAB_CNF"},
};
}  // namespace

const t_ProcessNames s_NAMES_RR = {"RR", a_rrm_StateNames, a_rrm_OperationNames, a_rr_SapNames};

const t_OperationDescriptor* rrm_CurrentState() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(RR_PROCESS, &state);
  return state;
}

u8 rrm51_26GetDebugCurrentState() {
  const t_OperationDescriptor* state = rrm_CurrentState();
  for (const StateRow& row : kStates) {
    if (row.state == state) return row.number;
  }
  return 255;
}

// ---- outgoing and kept messages ------------------------------------------------------------
u16 rrm50_02AllocMsgBufferNoExtraHeader(u16 size) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  std::memset(m, 0xFF, size);
  m->v_Length = size;
  m->s_Transmitter = RR_PROCESS;
  p_rrm_OutFsmMsgPtr = m;
  return size;
}

u16 rrm50_01AllocMsgBuffer(u16 size) { return rrm50_02AllocMsgBufferNoExtraHeader(u16(size + sizeof(t_MsgHeader))); }

void rrm51_04PutMessageBuffer(u16 destination, t_OperationType operation) {
  t_MsgHeader* m = p_rrm_OutFsmMsgPtr;
  p_rrm_OutFsmMsgPtr = nullptr;
  if (m == nullptr) return;
  m->v_OperationType = operation;
  m->s_Transmitter = RR_PROCESS;
  m->s_Receiver = t_ProcessIdentity((destination & 0xFF) | (destination & 0x7F00));
  if ((destination & 0x8000) != 0) {
    Rtk05_11SendFilledMsgPrioToProcess(m);
  } else {
    Rtk05_10SendFilledMsgToProcess(m);
  }
}

namespace {
// Sends a kept message to RR itself again, the message being built left as it was.
void resend_to_self(t_MsgHeader* m) {
  t_MsgHeader* out = p_rrm_OutFsmMsgPtr;
  m->s_Transmitter = RR_PROCESS;
  m->s_Receiver = RR_PROCESS;
  Rtk05_10SendFilledMsgToProcess(m);
  p_rrm_OutFsmMsgPtr = out;
}

// An RR_DATA_REQ carries its PDU in a block of its own, whose bus address is the first
// word of the body (p_PDUPtr).
void free_with_pdu(t_MsgHeader* m) {
  if (m == nullptr) return;
  if (m->v_OperationType == RR_DATA_REQ && m->v_Length >= 20) {
    const u8* b = rrm_Body(m);
    const u32 pdu = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
    if (pdu != 0 && pdu != 0xFFFFFFFF) RtkReleaseMemory(bus_ptr(pdu));
  }
  RtkReleaseMemory(m);
}
}  // namespace

void rrm51_13SendKeptMessage(u16 kind) {
  if (kind == 6 && p_rrm_KeptPagMessagePtr != nullptr) {
    t_MsgHeader* m = p_rrm_KeptPagMessagePtr;
    p_rrm_KeptPagMessagePtr = nullptr;
    resend_to_self(m);
  } else if (kind == RR_DATA_REQ && p_rrm_KeptEstabMessagePtr != nullptr) {
    t_MsgHeader* m = p_rrm_KeptEstabMessagePtr;
    p_rrm_KeptEstabMessagePtr = nullptr;
    m->v_Length = u16(m->v_Length - 8);
    resend_to_self(m);
  }
}

void rrm51_02DeallocStoredMessage() {
  free_with_pdu(p_rrm_Layer3MessagePtr);
  p_rrm_Layer3MessagePtr = nullptr;
  free_with_pdu(p_rrm_RrDataPtr);
  p_rrm_RrDataPtr = nullptr;
}

void rrm54_14DallocEstMsg() {
  free_with_pdu(p_rrm_KeptEstabMessagePtr);
  p_rrm_KeptEstabMessagePtr = nullptr;
}
