// The SIM-access supervisor's data, shared operations, states and initialiser (see
// supervisor/acc.h for the road through the states).
#include <cstring>

#include "acc_internal.h"
#include "env/env.h"
#include "sim/sap.h"
#include "supervisor/spe.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

t_acc_Data s_acc;

namespace {
constexpr t_ProcessName kAcc = 37;
constexpr u8 kModule = 96;
}  // namespace

// ---- shared operations ---------------------------------------------------------------------------------
u8 acc_SendSpv(t_ProcessName to, t_OperationType op, void* msg) {
  if (Rtk05_16RealProcess(to) == 0) {
    tra1_3trace(kAcc, "no process %u for 0x%04X", unsigned(to), unsigned(op));
    upv0_22FreeBuffer(&msg);
    return 0;
  }
  Rtk05_2SendMsgToProcess(kAcc, to, op, msg);
  return 1;
}

void acc_ToMmi(t_OperationType op, void* msg) { rap1_01SendAppiMessage(kAcc, 0, ACC_MMI, 0, op, msg); }

void acc_ErrorToMmi(u8 cause_select, u8 cause, u8 sw1, u8 sw2) {
  acc_ToMmi(APPI_ACC_ERROR_IND, upv0_2BuildSpvMessage(4, cause_select, cause, sw1, sw2));
}

void acc_SimConfigToSupervisors(u8 config) {
  acc_SendSpv(ACC_SPE, SPV_SEC_SIM_CONFIG_IND, upv0_2BuildSpvMessage(1, config));
  acc_SendSpv(ACC_SPC, SPV_SEC_SIM_CONFIG_IND, upv0_2BuildSpvMessage(1, config));
  acc_SendSpv(ACC_STK, SPV_SEC_SIM_CONFIG_IND, upv0_2BuildSpvMessage(1, config));
}

bool acc_PositionDone(u8 position) { return (s_acc.a_SpvPrefListTaskComplete >> position & 1) != 0; }

void acc_MarkPosition(u8 position, bool done) {
  if (position >= ACC_NB_POSITIONS) return;
  const u64 bit = u64(1) << position;
  if (done) {
    s_acc.a_SpvPrefListTaskComplete |= bit;
    s_acc.a_SpvPrefListTaskToDo &= ~bit;
  } else {
    s_acc.a_SpvPrefListTaskComplete &= ~bit;
  }
}

bool acc_ListDone(u8 list) { return (s_acc.a_InvPrefListTaskComplete >> list & 1) != 0; }

void acc_MarkList(u8 list, bool done) {
  const u32 bit = u32(1) << list;
  s_acc.a_InvPrefListTaskComplete = done ? (s_acc.a_InvPrefListTaskComplete | bit) : (s_acc.a_InvPrefListTaskComplete & ~bit);
}

const t_OperationDescriptor* acc_CurrentState() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(kAcc, &state);
  return state;
}

void acc4_120SvcSendingReq(u8 chv) {
  bool told[256] = {};
  for (u8 list = 0; list < ACC_NB_LISTS; ++list) {
    const t_ProcessName process = ar_acc_InvPrefList[list].v_ProcessName;
    if (process == kAcc || told[process]) continue;
    for (const t_acc_InvPrefSubList* f = ar_acc_InvPrefList[list].a_FileList; f->v_IndexId != ACC_END; ++f) {
      if (f->v_IndexId >= UPV_NB_FILES) continue;
      if (f->v_InitIdxId != ACC_END && !acc_PositionDone(f->v_InitIdxId)) continue;
      if (f->v_InitIdxId == ACC_END) continue;
      const s_upv_FileStatus& s = a_upv_StatusOfFile[f->v_IndexId];
      if (s.v_AccessRead != chv && s.v_AccessWrite != chv) continue;
      told[process] = true;
      acc_SendSpv(process, SPV_ACC_NEW_STATUS_IND, upv0_2BuildSpvMessage(0));
      break;
    }
  }
}

void acc4_200ReinitProcess(u8 access) {
  v_upv_SimAccessRights.v_SimAccess = access & 3;
  v_upv_SimAccessRights.v_Chv1Status = 0;
  v_upv_SimAccessRights.v_Chv2Status = 0;
  acc4_120SvcSendingReq(1);
  acc4_120SvcSendingReq(2);
}

void acc4_201RestartProcess() {
  s_acc.v_FdnMode = 0;
  s_acc.v_FlagRefresh = 0;
  s_acc.a_SpvPrefListTaskComplete = 0;
  s_acc.a_SpvPrefListTaskToDo = 0;
  s_acc.a_InvPrefListTaskComplete = 0;
  s_acc.a_ServicesReadySent = 0;
  s_acc.v_PhaseRead = 0;
  s_acc.v_Gathering = 0;
  s_acc.v_WaitingPosition = ACC_END;
  s_acc.v_CurrentFileList = ACC_END;
  acc_ClearDynIdx();
}

void acc_ClearDynIdx() {
  s_acc.a_DynEnquired = 0;
  s_acc.a_DynStarted = 0;
  s_acc.v_DynWaiting = ACC_END;
  upv1_44ClearDynIdx();
}

// ---- handlers of the other files -------------------------------------------------------------------------
const t_OperationDescriptor* acc1_114InitSpv(t_FsmObject* obj);
const t_OperationDescriptor* acc_EmergencyAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_PinStatus(t_FsmObject* obj);
const t_OperationDescriptor* acc_ReconfigurationAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_Pin1Verified(t_FsmObject* obj);
const t_OperationDescriptor* acc_SimPhaseAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_AdministrativeDataAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_SstAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_ListAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_RehabilitateAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc1_30ImsiReading(t_FsmObject* obj);
const t_OperationDescriptor* acc_RegistrationStart(t_FsmObject* obj);
const t_OperationDescriptor* acc1_201DynIdxAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_CardOut(t_FsmObject* obj);
const t_OperationDescriptor* acc_CardUnplug(t_FsmObject* obj);
const t_OperationDescriptor* acc_SapErrorInd(t_FsmObject* obj);
const t_OperationDescriptor* acc_SpvSimError(t_FsmObject* obj);
const t_OperationDescriptor* acc_NetError(t_FsmObject* obj);
const t_OperationDescriptor* acc_PinBlocked(t_FsmObject* obj);
const t_OperationDescriptor* acc_PinVerified(t_FsmObject* obj);
const t_OperationDescriptor* acc_Pin1Blocked(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchOffRspRelease(t_FsmObject* obj);
const t_OperationDescriptor* acc_BlockedRelease(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchOffReq(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchOffRelease(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchOffDeregistered(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchOffDeactivate(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchOffCnf(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchStackMode(t_FsmObject* obj);
const t_OperationDescriptor* acc_BlockedDeregistered(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchActivateAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_SwitchReconfAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc4_10CheckRestrictions(t_FsmObject* obj);
const t_OperationDescriptor* acc_DirCheckAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc_CtrlBySimAnswer(t_FsmObject* obj);
const t_OperationDescriptor* acc5_2RefreshFiles(t_FsmObject* obj);
const t_OperationDescriptor* acc_RefreshBlocked(t_FsmObject* obj);
const t_OperationDescriptor* acc_SmsStored(t_FsmObject* obj);
const t_OperationDescriptor* acc_RegistrationCnf(t_FsmObject* obj);
const t_OperationDescriptor* acc_Forward(t_FsmObject* obj);
void acc4_InitData();

namespace {

const t_OperationDescriptor* acc_Start(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_env_StartInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(kAcc, "ACC: MOBI_ENV_START_IND from 0x%04X", unsigned(m->s_Header.s_Transmitter));
  return acc1_1StartupCause(m->v_StartInfo);
}

const t_OperationDescriptor* acc_CardIn(t_FsmObject*) { return acc1_4SimCardIn(); }
const t_OperationDescriptor* acc_ResetRelease(t_FsmObject*);
const t_OperationDescriptor* acc_AutoTestCardOut(t_FsmObject*) { return acc1_2SimCardOut(0, false); }
const t_OperationDescriptor* acc_Ignore(t_FsmObject*) { return nullptr; }

void activate_card_for_reset() {
  Rtk05_2SendMsgToProcess(kAcc, 20, MOBI_SAP_ACTIVATE_CARD_REQ, upv0_1BuildFsmMessage(1, 1));
}

// The SIM toolkit's reset of the card: calls and packet contexts are released first.
const t_OperationDescriptor* acc_ResetReq(t_FsmObject*) {
  tra1_3trace(kAcc, "SIM reset asked");
  s_acc.v_DeregisterSent = 0;
  acc_ReleaseCalls(255);
  if (Rtk05_16RealProcess(ACC_SPC) != 0) return ar_acc_SimToolkit;
  // No call supervisor in the image: nothing to wait for.
  const t_OperationDescriptor* next = acc_ResetRelease(nullptr);
  return next != nullptr ? next : ar_acc_SimToolkit;
}

// The calls are released: everything starts again, after the deregistration when one was
// asked.
const t_OperationDescriptor* acc_ResetRelease(t_FsmObject*) {
  acc4_200ReinitProcess(0);  // the card's codes are not verified after its reset
  acc4_201RestartProcess();
  s_acc.v_DeregisterSent = 0;
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  if (s_acc.v_DeregisterSent == 0) activate_card_for_reset();
  return nullptr;
}

const t_OperationDescriptor* acc_ResetDeregistered(t_FsmObject*) {
  if (s_acc.v_DeregisterSent == 0) return nullptr;
  s_acc.v_DeregisterSent = 0;
  activate_card_for_reset();
  return nullptr;
}

// The card's activation in the toolkit's state: after a terminal-profile reset the phase is
// read again and the sequence goes on; after a reset (the toolkit's or the card's own) the
// initialisation starts again with the emergency codes.
const t_OperationDescriptor* acc_ToolkitActivation(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  acc_ClearDynIdx();
  if (m->v_OperationType == MOBI_SAP_ACTIVATE_CARD_ERR) {
    const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
    s_acc.v_TermProfReset = 0;
    acc_SendSpv(ACC_STK, APPI_ACC_RESET_ERR, upv0_2BuildSpvMessage(2, e->v_CauseSelect, upv0_90DecodeSimErrorCause(e)));
    acc1_2SimCardOut(0, false);
    return ar_acc_FirstState;
  }
  if (s_acc.v_TermProfReset != 0) {
    s_acc.v_TermProfReset = 0;
    acc1_ReopenPhase();
    return acc1_101Automa();
  }
  if (s_acc.v_HardCauseRefresh == 0 || v_hen_GCFTESTMODE != 0) {
    acc_SendSpv(ACC_STK, APPI_ACC_RESET_CNF, upv0_2BuildSpvMessage(0));
  }
  return acc1_4SimCardIn();
}

// The light refresh after the card's own reset: the files that may have changed are
// reopened, the access rights start again and the card is activated.
constexpr u8 a_acc_LightRefreshFiles[] = {52, 8, 28, 26, 27, 29, 54, 38, 63};

const t_OperationDescriptor* acc_ToolkitDeactivated(t_FsmObject*) {
  acc5_3Refresh(2, sizeof a_acc_LightRefreshFiles, a_acc_LightRefreshFiles);
  acc4_200ReinitProcess(UPV_SIM_BY_STATUS);
  activate_card_for_reset();
  return nullptr;
}

extern const t_OperationDescriptor ar_acc_Chv1Management[];
extern const t_OperationDescriptor ar_acc_AsynchronousEvents[];

constexpr t_upv_FsmTable a_acc_States[] = {
    {ar_acc_FirstState},         {ar_acc_MainInit},
    {ar_acc_AutoTestWaitCard},   {ar_acc_AutoTestCardIn},
    {ar_acc_AutoTestCardOut},    {ar_acc_EmergencyCodes},
    {ar_acc_Chv1StatusVerification}, {ar_acc_ReconfigurationStatus},
    {ar_acc_WaitChv1Verification},   {ar_acc_Chv1Management},
    {ar_acc_SimPhase},           {ar_acc_AdministrativeData},
    {ar_acc_SstFileStatus},      {ar_acc_ImsiLociStatus},
    {ar_acc_RehabilitateRpFiles}, {ar_acc_ImsiReading},
    {ar_acc_InitSpvSec},         {ar_acc_InitSpv},            {ar_acc_InitDynIdx},
    {ar_acc_Idle},               {ar_acc_Blocked},
    {ar_acc_SimToolkit},         {ar_acc_CheckRestrictions},
    {ar_acc_SwitchOff},          {ar_acc_SwitchOffRsp},
    {ar_acc_AsynchronousEvents}, {nullptr}};

const t_OperationDescriptor* acc1_0DefaultCase(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, kAcc, a_acc_States, obj);
  return nullptr;
}

constexpr t_OperationType a_acc_FirstSaved[] = {MOBI_SAP_SIM_CARD_IN_IND, MOBI_SAP_SIM_CARD_OUT_IND, MOBI_SAP_ERROR_IND,
                                                SPV_SIM_ERROR_IND, SPV_NET_ERROR_IND, RTK_OP_LIST_END};
constexpr t_OperationType a_acc_Chv1Saved[] = {SPV_SEC_PIN1_VERIFY_IND, RTK_OP_LIST_END};
constexpr t_OperationType a_acc_AsyncSaved[] = {APPI_ACC_REFRESH_REQ,     APPI_ACC_RESET_REQ,       SPV_SMS_STORED_IND,
                                                MOBI_ENV_START_IND,       MOBI_SAP_SIM_CARD_IN_IND, APPI_ACC_SWITCH_STACK_MODE_REQ,
                                                RTK_OP_LIST_END};
constexpr t_OperationType a_acc_BlockedSaved[] = {MOBI_SAP_SIM_CARD_IN_IND, RTK_OP_LIST_END};
constexpr t_OperationType a_acc_ToolkitSaved[] = {APPI_ACC_REFRESH_REQ, APPI_ACC_RESET_REQ, SPV_SMS_STORED_IND,
                                                  APPI_ACC_SWITCH_STACK_MODE_REQ, RTK_OP_LIST_END};
constexpr t_OperationType a_acc_SwitchOffSaved[] = {MOBI_SAP_SIM_CARD_IN_IND, APPI_ACC_SWITCH_STACK_MODE_REQ,
                                                    RTK_OP_LIST_END};
// While a restriction check or a release waits, everything else waits too.
constexpr t_OperationType a_acc_AllSaved[] = {
    MOBI_ENV_START_IND, MOBI_SAP_SIM_CARD_IN_IND, MOBI_SAP_SIM_CARD_OUT_IND, MOBI_SAP_SIM_CARD_UNPLUG_IND,
    MOBI_SAP_ERROR_IND, SPV_SIM_ERROR_IND, SPV_NET_ERROR_IND, SPV_CHECK_RESTRICTION_REQ, APPI_ACC_REFRESH_REQ,
    APPI_ACC_RESET_REQ, SPV_SMS_STORED_IND, APPI_ACC_SWITCH_STACK_MODE_REQ, APPI_ACC_SWITCH_OFF_REQ,
    SPV_NET_REGISTRATION_CNF, SPV_NET_DEREGISTRATION_CNF, SPV_SEC_PIN1_BLOCKED_IND, SPV_SEC_PIN1_VERIFY_IND,
    SPV_SEC_PIN_BLOCKED_IND, SPV_SEC_PIN_VERIFY_IND, SPV_NET_LISTEN_FILTER_REQ, SPV_CB_SMSCB_DATA_IND,
    SPV_NET_LOCAL_INFO_IND, SPV_ACC_START_INIT_CNF, SPV_ACC_START_INIT_ERR, RTK_OP_LIST_END};

constexpr t_NameRow a_acc_OperationNames[] = {
    {MOBI_ENV_START_IND, "MOBI_ENV_START_IND"},
    {MOBI_SAP_SIM_CARD_IN_IND, "MOBI_SAP_SIM_CARD_IN_IND"},
    {MOBI_SAP_SIM_CARD_OUT_IND, "MOBI_SAP_SIM_CARD_OUT_IND"},
    {MOBI_SAP_SIM_CARD_UNPLUG_IND, "MOBI_SAP_SIM_CARD_UNPLUG_IND"},
    {MOBI_SAP_ERROR_IND, "MOBI_SAP_ERROR_IND"},
    {SPV_SEC_PIN_STATUS_CNF, "SPV_SEC_PIN_STATUS_CNF"},
    {SPV_SEC_PIN1_VERIFY_IND, "SPV_SEC_PIN1_VERIFY_IND"},
    {SPV_SEC_RECONFIGURATION_CNF, "SPV_SEC_RECONFIGURATION_CNF"},
    {SPV_SEC_RECONFIGURATION_ERR, "SPV_SEC_RECONFIGURATION_ERR"},
    {SPV_ACC_START_INIT_CNF, "SPV_START_INIT_CNF"},
    {SPV_ACC_START_INIT_ERR, "SPV_START_INIT_ERR"},
    {SPV_NET_REGISTRATION_START_IND, "SPV_NET_REGISTRATION_START_IND"},
    {SPV_NET_REGISTRATION_CNF, "SPV_NET_REGISTRATION_CNF"},
    {SPV_CHECK_RESTRICTION_REQ, "SPV_CHECK_RESTRICTION_REQ"},
    {APPI_ACC_REFRESH_REQ, "APPI_ACC_REFRESH_REQ"},
    {APPI_ACC_SWITCH_OFF_REQ, "APPI_ACC_SWITCH_OFF_REQ"},
    {APPI_ACC_SWITCH_STACK_MODE_REQ, "APPI_ACC_SWITCH_STACK_MODE_REQ"},
    {APPI_ACC_RESET_REQ, "APPI_ACC_RESET_REQ"},
};

constexpr t_StateName a_acc_StateNames[] = {
    {ar_acc_FirstState, "ar_acc_FirstState"},
    {ar_acc_MainInit, "ar_acc_MainInit"},
    {ar_acc_EmergencyCodes, "ar_acc_EmergencyCodes"},
    {ar_acc_Chv1StatusVerification, "ar_acc_Chv1StatusVerification"},
    {ar_acc_ReconfigurationStatus, "ar_acc_ReconfigurationStatus"},
    {ar_acc_WaitChv1Verification, "ar_acc_WaitChv1Verification"},
    {ar_acc_SimPhase, "ar_acc_SimPhase"},
    {ar_acc_AdministrativeData, "ar_acc_AdministrativeData"},
    {ar_acc_SstFileStatus, "ar_acc_SstFileStatus"},
    {ar_acc_ImsiLociStatus, "ar_acc_ImsiLociStatus"},
    {ar_acc_ImsiReading, "ar_acc_ImsiReading"},
    {ar_acc_InitSpvSec, "ar_acc_InitSpvSec"},
    {ar_acc_InitSpv, "ar_acc_InitSpv"},
    {ar_acc_InitDynIdx, "ar_acc_InitDynIdx"},
    {ar_acc_Idle, "ar_acc_Idle"},
    {ar_acc_Blocked, "ar_acc_Blocked"},
    {ar_acc_SwitchOff, "ar_acc_SwitchOff"},
    {ar_acc_SimToolkit, "ar_acc_SimToolkit"},
};

#define ACC_NEXT RTK_NEXT_STATE_FROM_HANDLER
#define ACC_CONTINUE(state) {{.p_Function = nullptr}, (state), RTK_OP_CONTINUE}
#define ACC_SAVE(list) {{.p_OpTypeToMemorize = (list)}, nullptr, RTK_OP_SAVE}
#define ACC_ENQUIRY(handler) RTK_FSM_ROW(handler, ACC_NEXT, MOBI_SAP_FILE_ENQUIRE_CNF), \
                             RTK_FSM_ROW(handler, ACC_NEXT, MOBI_SAP_FILE_ENQUIRE_ERR)
#define ACC_READ(handler) RTK_FSM_ROW(handler, ACC_NEXT, MOBI_SAP_BINARY_READ_CNF), \
                          RTK_FSM_ROW(handler, ACC_NEXT, MOBI_SAP_BINARY_READ_ERR)

const t_OperationDescriptor ar_acc_AsynchronousEvents[] = {
    RTK_FSM_ROW(acc_PinBlocked, nullptr, SPV_SEC_PIN_BLOCKED_IND),
    RTK_FSM_ROW(acc_PinVerified, nullptr, SPV_SEC_PIN_VERIFY_IND),
    RTK_FSM_ROW(acc_Pin1Blocked, ACC_NEXT, SPV_SEC_PIN1_BLOCKED_IND),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_PIN1_VERIFY_IND),
    RTK_FSM_ROW(acc4_10CheckRestrictions, ACC_NEXT, SPV_CHECK_RESTRICTION_REQ),
    RTK_FSM_ROW(acc_Forward, nullptr, SPV_NET_LISTEN_FILTER_REQ),
    RTK_FSM_ROW(acc_Forward, nullptr, SPV_CB_SMSCB_DATA_IND),
    RTK_FSM_ROW(acc_Forward, nullptr, SPV_NET_LOCAL_INFO_IND),
    RTK_FSM_ROW(acc_RegistrationCnf, ACC_NEXT, SPV_NET_REGISTRATION_CNF),
    RTK_FSM_ROW(acc_SwitchOffReq, ACC_NEXT, APPI_ACC_SWITCH_OFF_REQ),
    RTK_FSM_ROW(acc_CardUnplug, ACC_NEXT, MOBI_SAP_SIM_CARD_UNPLUG_IND),
    RTK_FSM_ROW(acc_CardOut, ACC_NEXT, MOBI_SAP_SIM_CARD_OUT_IND),
    RTK_FSM_ROW(acc_SapErrorInd, ACC_NEXT, MOBI_SAP_ERROR_IND),
    RTK_FSM_ROW(acc_SpvSimError, ACC_NEXT, SPV_SIM_ERROR_IND),
    RTK_FSM_ROW(acc_NetError, nullptr, SPV_NET_ERROR_IND),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_ACC_START_INIT_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_ACC_START_INIT_ERR),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_RECONFIGURATION_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_RECONFIGURATION_ERR),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_FILE_ENQUIRE_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_FILE_ENQUIRE_ERR),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_PIN_STATUS_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_BINARY_READ_ERR),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_NET_DEREGISTRATION_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_CALL_DISCONNECT_RSP),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_GCALL_DISCONNECT_RSP),
    ACC_SAVE(a_acc_AsyncSaved),
    RTK_FSM_ROW(acc1_0DefaultCase, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor ar_acc_Chv1Management[] = {
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_PIN1_BLOCKED_IND),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_FILE_ENQUIRE_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_FILE_ENQUIRE_ERR),
    ACC_SAVE(a_acc_Chv1Saved),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};

}  // namespace

const t_OperationDescriptor ar_acc_FirstState[] = {
    RTK_FSM_ROW(acc_Start, ACC_NEXT, MOBI_ENV_START_IND),
    ACC_SAVE(a_acc_FirstSaved),
    ACC_CONTINUE(ar_acc_Chv1Management),
};
const t_OperationDescriptor ar_acc_MainInit[] = {
    RTK_FSM_ROW(acc_Start, ACC_NEXT, MOBI_ENV_START_IND),
    RTK_FSM_ROW(acc_CardIn, ACC_NEXT, MOBI_SAP_SIM_CARD_IN_IND),
    RTK_FSM_ROW(acc_SwitchActivateAnswer, ACC_NEXT, MOBI_SAP_ACTIVATE_CARD_CNF),
    RTK_FSM_ROW(acc_SwitchActivateAnswer, ACC_NEXT, MOBI_SAP_ACTIVATE_CARD_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_AutoTestWaitCard[] = {
    RTK_FSM_ROW(acc_Ignore, ar_acc_AutoTestCardOut, MOBI_SAP_SIM_CARD_OUT_IND),
    RTK_FSM_ROW(acc_Ignore, ar_acc_AutoTestCardIn, MOBI_SAP_SIM_CARD_IN_IND),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_AutoTestCardIn[] = {
    RTK_FSM_ROW(acc_CardIn, ACC_NEXT, MOBI_ENV_START_AUTO_HANG_ON_IND),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_AutoTestCardOut[] = {
    RTK_FSM_ROW(acc_AutoTestCardOut, ACC_NEXT, MOBI_ENV_START_AUTO_HANG_ON_IND),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_EmergencyCodes[] = {
    ACC_ENQUIRY(acc_EmergencyAnswer),
    ACC_CONTINUE(ar_acc_Chv1Management),
};
const t_OperationDescriptor ar_acc_Chv1StatusVerification[] = {
    RTK_FSM_ROW(acc_PinStatus, ACC_NEXT, SPV_SEC_PIN_STATUS_CNF),
    ACC_CONTINUE(ar_acc_Chv1Management),
};
const t_OperationDescriptor ar_acc_ReconfigurationStatus[] = {
    RTK_FSM_ROW(acc_ReconfigurationAnswer, ACC_NEXT, SPV_SEC_RECONFIGURATION_CNF),
    RTK_FSM_ROW(acc_ReconfigurationAnswer, ACC_NEXT, SPV_SEC_RECONFIGURATION_ERR),
    ACC_CONTINUE(ar_acc_Chv1Management),
};
const t_OperationDescriptor ar_acc_WaitChv1Verification[] = {
    RTK_FSM_ROW(acc_Pin1Verified, ACC_NEXT, SPV_SEC_PIN1_VERIFY_IND),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_NET_DEREGISTRATION_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_PIN1_BLOCKED_IND),
    ACC_CONTINUE(ar_acc_Chv1Management),
};
const t_OperationDescriptor ar_acc_SimPhase[] = {
    ACC_READ(acc_SimPhaseAnswer),
    ACC_ENQUIRY(acc_SimPhaseAnswer),
    RTK_FSM_ROW(acc_SimPhaseAnswer, ACC_NEXT, MOBI_SAP_TERMINAL_PROFILE_CNF),
    RTK_FSM_ROW(acc_SimPhaseAnswer, ACC_NEXT, MOBI_SAP_TERMINAL_PROFILE_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_AdministrativeData[] = {
    ACC_READ(acc_AdministrativeDataAnswer),
    ACC_ENQUIRY(acc_AdministrativeDataAnswer),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_SstFileStatus[] = {
    ACC_READ(acc_SstAnswer),
    ACC_ENQUIRY(acc_SstAnswer),
    RTK_FSM_ROW(acc_SstAnswer, ACC_NEXT, SPV_SEC_RECONFIGURATION_CNF),
    RTK_FSM_ROW(acc_SstAnswer, ACC_NEXT, SPV_SEC_RECONFIGURATION_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_ImsiLociStatus[] = {
    ACC_ENQUIRY(acc_ListAnswer),
    RTK_FSM_ROW(acc1_114InitSpv, ACC_NEXT, SPV_ACC_START_INIT_CNF),
    RTK_FSM_ROW(acc1_114InitSpv, ACC_NEXT, SPV_ACC_START_INIT_ERR),
    RTK_FSM_ROW(acc_RehabilitateAnswer, ACC_NEXT, MOBI_SAP_FILE_REHABILITATE_CNF),
    RTK_FSM_ROW(acc_RehabilitateAnswer, ACC_NEXT, MOBI_SAP_FILE_REHABILITATE_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_RehabilitateRpFiles[] = {
    RTK_FSM_ROW(acc_RehabilitateAnswer, ACC_NEXT, MOBI_SAP_FILE_REHABILITATE_CNF),
    RTK_FSM_ROW(acc_RehabilitateAnswer, ACC_NEXT, MOBI_SAP_FILE_REHABILITATE_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_ImsiReading[] = {
    ACC_READ(acc1_30ImsiReading),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_InitSpvSec[] = {
    ACC_ENQUIRY(acc_ListAnswer),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_InitSpv[] = {
    RTK_FSM_ROW(acc_RegistrationStart, ACC_NEXT, SPV_NET_REGISTRATION_START_IND),
    ACC_ENQUIRY(acc_ListAnswer),
    RTK_FSM_ROW(acc1_114InitSpv, ACC_NEXT, SPV_ACC_START_INIT_CNF),
    RTK_FSM_ROW(acc1_114InitSpv, ACC_NEXT, SPV_ACC_START_INIT_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_InitDynIdx[] = {
    ACC_ENQUIRY(acc1_201DynIdxAnswer),
    RTK_FSM_ROW(acc1_201DynIdxAnswer, ACC_NEXT, SPV_ACC_START_INIT_CNF),
    RTK_FSM_ROW(acc1_201DynIdxAnswer, ACC_NEXT, SPV_ACC_START_INIT_ERR),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_Idle[] = {
    RTK_FSM_ROW(acc_ResetReq, ACC_NEXT, APPI_ACC_RESET_REQ),
    RTK_FSM_ROW(acc5_2RefreshFiles, ACC_NEXT, APPI_ACC_REFRESH_REQ),
    RTK_FSM_ROW(acc_SmsStored, ACC_NEXT, SPV_SMS_STORED_IND),
    RTK_FSM_ROW(acc_SwitchStackMode, ACC_NEXT, APPI_ACC_SWITCH_STACK_MODE_REQ),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_Blocked[] = {
    RTK_FSM_ROW(acc_Start, ACC_NEXT, MOBI_ENV_START_IND),
    RTK_FSM_ROW(acc_ResetReq, ACC_NEXT, APPI_ACC_RESET_REQ),
    RTK_FSM_ROW(acc_BlockedRelease, nullptr, SPV_CALL_DISCONNECT_RSP),
    RTK_FSM_ROW(acc_SwitchStackMode, ACC_NEXT, APPI_ACC_SWITCH_STACK_MODE_REQ),
    RTK_FSM_ROW(acc_BlockedDeregistered, nullptr, SPV_NET_DEREGISTRATION_CNF),
    RTK_FSM_ROW(acc_SwitchActivateAnswer, ACC_NEXT, MOBI_SAP_ACTIVATE_CARD_CNF),
    RTK_FSM_ROW(acc_SwitchActivateAnswer, ACC_NEXT, MOBI_SAP_ACTIVATE_CARD_ERR),
    RTK_FSM_ROW(acc_SwitchReconfAnswer, nullptr, SPV_SEC_RECONFIGURATION_CNF),
    RTK_FSM_ROW(acc_SwitchReconfAnswer, nullptr, SPV_SEC_RECONFIGURATION_ERR),
    RTK_FSM_ROW(acc_RefreshBlocked, nullptr, APPI_ACC_REFRESH_REQ),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_GCALL_DISCONNECT_RSP),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SEC_PIN1_BLOCKED_IND),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_FILE_ENQUIRE_CNF),
    RTK_FSM_ROW(acc_Ignore, nullptr, MOBI_SAP_FILE_ENQUIRE_ERR),
    RTK_FSM_ROW(acc_Ignore, nullptr, SPV_SMS_STORED_IND),
    ACC_SAVE(a_acc_BlockedSaved),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_SimToolkit[] = {
    RTK_FSM_ROW(acc_ToolkitActivation, ACC_NEXT, MOBI_SAP_ACTIVATE_CARD_CNF),
    RTK_FSM_ROW(acc_ToolkitActivation, ACC_NEXT, MOBI_SAP_ACTIVATE_CARD_ERR),
    RTK_FSM_ROW(acc_ResetRelease, nullptr, SPV_CALL_DISCONNECT_RSP),
    RTK_FSM_ROW(acc_ResetDeregistered, nullptr, SPV_NET_DEREGISTRATION_CNF),
    RTK_FSM_ROW(acc_CardOut, ACC_NEXT, MOBI_SAP_SIM_CARD_OUT_IND),
    RTK_FSM_ROW(acc_ToolkitDeactivated, nullptr, APPI_ACC_DEACTIVATE_CARD_RSP),
    ACC_SAVE(a_acc_ToolkitSaved),
    RTK_FSM_ROW(acc_Ignore, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor ar_acc_CheckRestrictions[] = {
    RTK_FSM_ROW(acc_DirCheckAnswer, ACC_NEXT, SPV_ACC_DIR_CHECK_PHONE_NUMBER_CNF),
    RTK_FSM_ROW(acc_DirCheckAnswer, ACC_NEXT, SPV_ACC_DIR_CHECK_PHONE_NUMBER_ERR),
    RTK_FSM_ROW(acc_CtrlBySimAnswer, ACC_NEXT, APPI_ACC_CTRL_BY_SIM_RSP),
    RTK_FSM_ROW(acc_CtrlBySimAnswer, ACC_NEXT, APPI_ACC_CTRL_BY_SIM_RJT),
    ACC_SAVE(a_acc_AllSaved),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};
const t_OperationDescriptor ar_acc_SwitchOff[] = {
    RTK_FSM_ROW(acc_Start, ACC_NEXT, MOBI_ENV_START_IND),
    RTK_FSM_ROW(acc_SwitchOffRelease, ACC_NEXT, SPV_CALL_DISCONNECT_RSP),
    RTK_FSM_ROW(acc_SwitchOffDeregistered, ACC_NEXT, SPV_NET_DEREGISTRATION_CNF),
    RTK_FSM_ROW(acc_SwitchOffDeactivate, nullptr, APPI_ACC_DEACTIVATE_CARD_RSP),
    RTK_FSM_ROW(acc_SwitchOffCnf, nullptr, MOBI_SAP_DEACTIVATE_CARD_CNF),
    ACC_SAVE(a_acc_SwitchOffSaved),
    RTK_FSM_ROW(acc_Ignore, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor ar_acc_SwitchOffRsp[] = {
    RTK_FSM_ROW(acc_SwitchOffRspRelease, ACC_NEXT, SPV_CALL_DISCONNECT_RSP),
    ACC_SAVE(a_acc_AllSaved),
    ACC_CONTINUE(ar_acc_AsynchronousEvents),
};

const t_ProcessNames s_NAMES_ACC = {"ACC", a_acc_StateNames, a_acc_OperationNames, {}};

void acc1_100InitInstance() {
  upv_InitData();
  std::memset(&s_acc, 0, sizeof s_acc);
  s_acc.v_SimCardType = ACC_CARD_UNKNOWN;
  s_acc.v_ImeiState = 1;
  s_acc.v_CauseSelect = 2;
  s_acc.v_Cause = 2;
  s_acc.v_WaitingPosition = ACC_END;
  s_acc.v_CurrentFileList = ACC_END;
  s_acc.v_DynWaiting = ACC_END;
  std::memset(s_acc.a_IccidIdentificationNumber, 0xFF, sizeof s_acc.a_IccidIdentificationNumber);
  gv_Default_IMEI = 0;
  acc4_InitData();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(kAcc, &instance);
}
