// The SIM-access supervisor after power-on: SIM removal and errors, secret-code events,
// the switch-off and the stack-mode switch.
#include <cstring>

#include "acc_internal.h"
#include "env/env.h"
#include "factory/tat.h"
#include "sim/sap.h"
#include "supervisor/spe.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

namespace {
constexpr t_ProcessName kAcc = 37;
constexpr t_ProcessName kSap = 20;
constexpr u32 ACC_ERR_BLOCKING_SIM = 0x60026600;

void activate_card(u8 reset) {
  Rtk05_2SendMsgToProcess(kAcc, kSap, MOBI_SAP_ACTIVATE_CARD_REQ, upv0_1BuildFsmMessage(1, reset));
}

void stack_mode_error(const t_upv_RcvObject& to, u8 cause_select, u8 cause) {
  rap1_01SendAppiMessage(kAcc, 0, to.v_ProcessName, to.v_ProcessInst, APPI_ACC_SWITCH_STACK_MODE_ERR,
                         upv0_2BuildSpvMessage(2, cause_select, cause));
}
}  // namespace

// ---- SIM out -------------------------------------------------------------------------------------------------
const t_OperationDescriptor* acc1_2SimCardOut(u8 cause, bool unplug) {
  if (!unplug && cause == 1 && s_acc.v_SwitchOnDone != 0 && v_hen_GCFTESTMODE == 0 && s_acc.v_HardCauseRefresh == 0) {
    s_acc.v_HardCauseRefresh = 1;
    s_acc.v_NbrOfHardCauseRefresh = 1;
    acc_SendSpv(ACC_STK, APPI_ACC_DEACTIVATE_CARD_IND, upv0_2BuildSpvMessage(0));
    return ar_acc_SimToolkit;
  }
  s_acc.v_HardCauseRefresh = 0;
  s_acc.v_NbrOfHardCauseRefresh = 0;
  s_acc.v_SimCardType = ACC_CARD_OUT;
  v_upv_SimPhase = 255;
  v_upv_SimAccessRights.v_SimAccess = UPV_SIM_RESTRICTED;
  std::memset(s_acc.a_IccidIdentificationNumber, 0xFF, sizeof s_acc.a_IccidIdentificationNumber);
  acc_MarkPosition(1, false);
  acc1_112StartInitSpv(1, 0);
  acc_ToMmi(APPI_ACC_SIM_CARD_OUT_IND, upv0_2BuildSpvMessage(2, s_acc.v_StartupCause, s_acc.v_ImeiState));
  acc1_112StartInitSpv(2, 0);
  acc1_112StartInitSpv(3, 0);
  acc_SimConfigToSupervisors(ACC_CARD_OUT);
  tra1_3trace(kAcc, "SIM out (cause %u)", unsigned(cause));
  if (unplug) {
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  } else {
    mat73_05StartAutotestMode(ACC_CARD_OUT, nullptr);
    acc2_5NetworkErrors();
  }
  return ar_acc_Blocked;
}

const t_OperationDescriptor* acc_CardOut(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_sap_SimCardOutInd*>(obj->u_ReceivedObj.p_MessageAddress);
  return acc1_2SimCardOut(m->v_ErrorType, false);
}

const t_OperationDescriptor* acc_CardUnplug(t_FsmObject*) { return acc1_2SimCardOut(0, true); }

// ---- errors -----------------------------------------------------------------------------------------------------
const t_OperationDescriptor* acc2_102SendErrorToMmi(u8 confirmation, u8 cause_select, u8 cause, u8 sw1, u8 sw2,
                                                   const t_OperationDescriptor* same) {
  if (confirmation != 0xFF) return same;
  acc_ErrorToMmi(cause_select, cause, sw1, sw2);
  if ((cause & 0x80) == 0) return same;
  upv_ReportNonFatal(ACC_ERR_BLOCKING_SIM);
  acc2_5NetworkErrors();
  return ar_acc_Blocked;
}

const t_OperationDescriptor* acc2_5NetworkErrors() {
  if (s_acc.v_FlagRefresh != 0) acc5_100EndRefreshCommand(2, 0);
  if (s_acc.v_CurrRegState < ACC_REG_NORMAL) {
    acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  } else {
    acc_ReleaseCalls(255);
  }
  return nullptr;
}

const t_OperationDescriptor* acc1_31SimErrorMajor(const t_sap_MobiErr* error) {
  if (error->v_IndexId == 6) return acc1_101Automa();
  const u8 cause = u8(upv0_90DecodeSimErrorCause(error) | 0x80);
  acc_ErrorToMmi(error->v_CauseSelect, cause, error->v_Sw1, error->v_Sw2);
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  return ar_acc_Blocked;
}

void acc_ReleaseCalls(u8 cause) {
  acc_SendSpv(ACC_SPC, SPV_CALL_DISCONNECT_IND, upv0_2BuildSpvMessage(1, cause));
  acc_SendSpv(ACC_SPG, SPV_GCALL_DISCONNECT_IND, upv0_2BuildSpvMessage(1, cause));
}

const t_OperationDescriptor* acc_SapErrorInd(t_FsmObject* obj) {
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  return acc2_102SendErrorToMmi(0xFF, e->v_CauseSelect, upv0_90DecodeSimErrorCause(e), e->v_Sw1, e->v_Sw2,
                                acc_CurrentState());
}

// SPV_SIM_ERROR_IND {cause select, cause, confirmation, SW1, SW2}.
const t_OperationDescriptor* acc_SpvSimError(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_SpvMsgHeader);
  return acc2_102SendErrorToMmi(p[2], p[0], p[1], p[3], p[4], acc_CurrentState());
}

const t_OperationDescriptor* acc_NetError(t_FsmObject*) {
  acc_ErrorToMmi(66, 111, 0, 0);
  acc2_5NetworkErrors();
  return nullptr;
}

// ---- secret-code events ------------------------------------------------------------------------------------
const t_OperationDescriptor* acc_PinBlocked(t_FsmObject* obj) {
  const u8 id = reinterpret_cast<const t_spe_SpvPinInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_PinId;
  if (id == SPE_CHV2 && v_upv_SimAccessRights.v_Chv2Status != 0) {
    v_upv_SimAccessRights.v_Chv2Status = 0;
    acc4_120SvcSendingReq(2);
  }
  return nullptr;
}

const t_OperationDescriptor* acc_PinVerified(t_FsmObject* obj) {
  const u8 id = reinterpret_cast<const t_spe_SpvPinInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_PinId;
  if (id == SPE_CHV2 && v_upv_SimAccessRights.v_Chv2Status == 0) {
    v_upv_SimAccessRights.v_Chv2Status = 1;
    acc4_120SvcSendingReq(2);
  }
  return nullptr;
}

const t_OperationDescriptor* acc_Pin1Blocked(t_FsmObject*) {
  const bool release = Rtk05_16RealProcess(ACC_SPC) != 0;
  acc_ReleaseCalls(255);
  v_upv_SimAccessRights.v_Chv1Status = 0;
  v_upv_SimAccessRights.v_Chv2Status = 0;
  acc4_120SvcSendingReq(1);
  acc4_120SvcSendingReq(2);
  if (s_acc.v_FlagRefresh != 0) acc5_100EndRefreshCommand(0x10, 0x41);
  if (release) return ar_acc_SwitchOffRsp;
  // No call supervisor in the image: nothing to wait for.
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  return ar_acc_WaitChv1Verification;
}

const t_OperationDescriptor* acc_SwitchOffRspRelease(t_FsmObject*) {
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  return ar_acc_WaitChv1Verification;
}

const t_OperationDescriptor* acc_BlockedRelease(t_FsmObject*) {
  acc1_111NetworkOperations(ACC_REG_EMERGENCY);
  return nullptr;
}

// ---- switch-off ---------------------------------------------------------------------------------------------------
namespace {
const t_OperationDescriptor* switch_off_after_deregistration() {
  v_upv_SimAccessRights.v_SimAccess = UPV_SIM_RESTRICTED;
  v_upv_SimAccessRights.v_Chv1Status = 0;
  v_upv_SimAccessRights.v_Chv2Status = 0;
  if (s_acc.v_SimCardType == ACC_CARD_OUT) {
    rap1_01SendAppiMessage(kAcc, 0, s_acc.s_ProcessId.v_ProcessName, s_acc.s_ProcessId.v_ProcessInst,
                           APPI_ACC_SWITCH_OFF_CNF, upv0_2BuildSpvMessage(0));
    return ar_acc_SwitchOff;
  }
  // No toolkit in the image: the card is deactivated at once.
  if (acc_SendSpv(ACC_STK, APPI_ACC_DEACTIVATE_CARD_IND, upv0_2BuildSpvMessage(0)) == 0) {
    Rtk05_2SendMsgToProcess(kAcc, kSap, MOBI_SAP_DEACTIVATE_CARD_REQ, upv0_1BuildFsmMessage(0));
  }
  return ar_acc_SwitchOff;
}

const t_OperationDescriptor* switch_off_registration() {
  s_acc.v_DeregisterSent = 0;
  acc1_111NetworkOperations(ACC_REG_OFF);
  if (s_acc.v_DeregisterSent != 0) return ar_acc_SwitchOff;
  return switch_off_after_deregistration();
}
}  // namespace

const t_OperationDescriptor* acc_SwitchOffReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_acc.s_ProcessId);
  if (s_acc.v_SimCardType != ACC_CARD_OUT) {
    acc_ReleaseCalls(0);
    if (Rtk05_16RealProcess(ACC_SPC) == 0) return switch_off_registration();
    return ar_acc_SwitchOff;
  }
  return switch_off_registration();
}

const t_OperationDescriptor* acc_SwitchOffRelease(t_FsmObject*) { return switch_off_registration(); }
const t_OperationDescriptor* acc_SwitchOffDeregistered(t_FsmObject*) { return switch_off_after_deregistration(); }

const t_OperationDescriptor* acc_SwitchOffDeactivate(t_FsmObject*) {
  Rtk05_2SendMsgToProcess(kAcc, kSap, MOBI_SAP_DEACTIVATE_CARD_REQ, upv0_1BuildFsmMessage(0));
  return nullptr;
}

const t_OperationDescriptor* acc_SwitchOffCnf(t_FsmObject*) {
  acc_ClearDynIdx();
  rap1_01SendAppiMessage(kAcc, 0, s_acc.s_ProcessId.v_ProcessName, s_acc.s_ProcessId.v_ProcessInst,
                         APPI_ACC_SWITCH_OFF_CNF, upv0_2BuildSpvMessage(0));
  return nullptr;
}

// ---- stack-mode switch ------------------------------------------------------------------------------------
const t_OperationDescriptor* acc_SwitchStackMode(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_acc_AppiSwitchStackMode*>(obj->u_ReceivedObj.p_MessageAddress);
  t_upv_RcvObject from{};
  upv0_30StoreRcvMsg(obj, &from);
  if (r->v_Mode > 1 || r->v_ResetCard > 1 || r->v_RestartOption > 1) {
    stack_mode_error(from, ACC_CAUSE_SELECT, ACC_CAUSE_BAD_PARAMETER);
    return nullptr;
  }
  const t_OperationDescriptor* state = acc_CurrentState();
  const bool fits = (state == ar_acc_Idle && r->v_Mode == 0) || (state == ar_acc_Blocked && r->v_Mode == 1);
  if (s_acc.v_StackSwitchPending != 0 || !fits) {
    stack_mode_error(from, ACC_CAUSE_SELECT, ACC_CAUSE_BUSY_OR_MODE);
    return nullptr;
  }
  s_acc.v_StackSwitchPending = 1;
  s_acc.s_SwitchStack = from;
  s_acc.a_SwitchStack[0] = r->v_Mode;
  s_acc.a_SwitchStack[1] = r->v_ResetCard;
  s_acc.a_SwitchStack[2] = r->v_RestartOption;
  if (r->v_Mode == 0) {
    s_acc.v_DeregisterSent = 0;
    const t_OperationDescriptor* next = acc1_2SimCardOut(0, true);
    if (s_acc.v_DeregisterSent == 0) activate_card(r->v_ResetCard == 0 ? 3 : 2);
    return next;
  }
  activate_card(r->v_ResetCard == 0 ? 4 : 0);
  acc4_201RestartProcess();
  s_acc.v_CurrRegState = ACC_REG_OFF;
  s_acc.v_StartupCause = r->v_RestartOption == 1 ? 0 : 0x80;
  return ar_acc_MainInit;
}

// The deregistration confirm of a mode-0 switch: the card is activated in the new mode.
const t_OperationDescriptor* acc_BlockedDeregistered(t_FsmObject*) {
  if (s_acc.v_StackSwitchPending != 0 && s_acc.a_SwitchStack[0] == 0) {
    activate_card(s_acc.a_SwitchStack[1] == 0 ? 3 : 2);
  }
  return nullptr;
}

namespace {
void confirm_switch() {
  s_acc.v_StackSwitchPending = 0;
  auto* m = upv0_2BuildSpvMessage(3, s_acc.a_SwitchStack[0], s_acc.a_SwitchStack[1], s_acc.a_SwitchStack[2]);
  rap1_01SendAppiMessage(kAcc, 0, s_acc.s_SwitchStack.v_ProcessName, s_acc.s_SwitchStack.v_ProcessInst,
                         APPI_ACC_SWITCH_STACK_MODE_CNF, m);
}
}  // namespace

const t_OperationDescriptor* acc_SwitchActivateAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (s_acc.v_StackSwitchPending == 0) return nullptr;
  if (m->v_OperationType == MOBI_SAP_ACTIVATE_CARD_ERR) {
    s_acc.v_StackSwitchPending = 0;
    stack_mode_error(s_acc.s_SwitchStack, 0x47, upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m)));
    return ar_acc_Blocked;
  }
  if (s_acc.a_SwitchStack[0] == 1) return acc1_4SimCardIn();  // continues as the card's arrival
  if (s_acc.a_SwitchStack[2] == 1) {
    confirm_switch();
    return nullptr;
  }
  s_acc.v_ReconfOwed = 1;
  acc_SendSpv(ACC_SPE, SPV_SEC_RECONFIGURATION_REQ, upv0_2BuildSpvMessage(0));
  return nullptr;
}

const t_OperationDescriptor* acc_SwitchReconfAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (s_acc.v_StackSwitchPending == 0 || s_acc.v_ReconfOwed != 1) return nullptr;
  s_acc.v_ReconfOwed = 0;
  if (m->v_OperationType == SPV_SEC_RECONFIGURATION_ERR) {
    const auto* e = reinterpret_cast<const t_spe_AppiPinErr*>(m);
    if (e->v_Status != 3) {
      s_acc.v_StackSwitchPending = 0;
      stack_mode_error(s_acc.s_SwitchStack, e->v_CauseSelect, e->v_Cause);
      return nullptr;
    }
  }
  confirm_switch();
  return nullptr;
}
