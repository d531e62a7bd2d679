// The data connection manager's services called directly by applications (see at/dcm.h):
// the call-status question and the standard packet transaction. They run in the caller's
// task; DCM checks again when the request reaches it.
//
// First slice: no circuit bearer or call exists yet, and the applications' own network
// settings (APN, account, quality of service) are not kept yet, so the standard profile
// carries an empty APN and open quality of service.
#include <cstring>

#include "at/dcm.h"
#include "at/dcm_msg.h"
#include "dcm_internal.h"
#include "kernel/rtk.h"
#include "storage/param.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName kBrowserNetwork = 62;
constexpr t_ProcessName kUserInterface = 54;
constexpr u8 kBearerSerialPpp = 3;
constexpr t_hee_BlockNameId kBrowserCurrentProfile = 0x140C;  // byte 0: the current browser profile
constexpr t_hee_BlockNameId kBrowserProfile0 = 0x1402;        // + the profile number
constexpr u32 kBrowserBearerWord = 1304;                      // bits 26-27: the bearer
constexpr u16 kAuthProtocol = 16;
constexpr u16 kMaskNoApn = 0x0263;
constexpr u16 kMaskApn = 0x0273;

// dcm2_2BearerAvailability for the packet bearer: registered for packet service and no
// circuit communication (none exists yet).
bool packet_bearer_available() { return s_dcm_Globals.v_GprsNetworkRegistrationState != 0; }

// A parameter block of at least `need` bytes, or null.
const u8* block(t_hee_BlockNameId id, u32 need) {
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr || entry->v_BlockLength < need) return nullptr;
  return hfd2_30ReadBlockNameInRamImage(id);
}

// dcm5common_2DetermineGPRSBearerforApp: the browser's bearer setting for the processes
// without their own.
u8 bearer_for(t_ProcessName process) {
  tra1_3trace(DCM_PROCESS, "dcm5common_2DetermineGPRSBearerforApp");
  switch (process) {
    case 86:
    case 96:
    case 101:
    case 103:
    case 127: return DCM_BEARER_GPRS;
    default: break;
  }
  const u8* current = block(kBrowserCurrentProfile, 1);
  if (current == nullptr) return DCM_BEARER_GPRS;
  const u8* profile = block(static_cast<t_hee_BlockNameId>(kBrowserProfile0 + current[0]), kBrowserBearerWord + 4);
  if (profile == nullptr) return DCM_BEARER_GPRS;
  const u8* w = profile + kBrowserBearerWord;
  const u32 word = u32(w[0]) | u32(w[1]) << 8 | u32(w[2]) << 16 | u32(w[3]) << 24;
  return static_cast<u8>(word >> 26 & 3);
}

// dcm5common_1FllProfileArrayforApp: the Java socket service's standard profile (its APN
// and account are those of the Java network profile, none kept yet).
void fill_profile(t_ProcessName process, t_dcm_Profile* p) {
  if (process != 98) return;
  p->v_StackMode = DCM_STACK_PHONE;
  p->v_BearerType = DCM_BEARER_GPRS;
  p->v_NetworkType = 2;
  t_dcm_GprsBearerProfile& g = p->u_BearerProfile.s_GprsTransaction;
  g.v_IdOrPcoType = 0;
  g.u_IdOrPco.s_LoginPassword.v_AuthProtocol = kAuthProtocol;
  g.s_Apn.v_Length = static_cast<u8>(strnlen(reinterpret_cast<const char*>(g.s_Apn.a_ApnValue), sizeof g.s_Apn.a_ApnValue));
  g.v_GprsBearerProfileMask = g.s_Apn.v_Length != 0 ? kMaskApn : kMaskNoApn;
}

}  // namespace

u8 dcm5common_10GetCallStatus(u8 asked_bearer) {
  tra1_3trace(DCM_PROCESS, "dcm5common_10GetCallStatus");
  const u8 available =
      s_dcm_Globals.v_GsmNetworkRegistrationState == 1 || s_dcm_Globals.v_GprsNetworkRegistrationState == 2 ? 1 : 0;
  if ((asked_bearer == DCM_ASK_CSD || asked_bearer == DCM_ASK_GPRS) && !packet_bearer_available()) {
    tra1_3trace(DCM_PROCESS, "ASK_GPRS_BEARER_USED");
    return 0;
  }
  if (asked_bearer <= DCM_ASK_BOTH && !packet_bearer_available()) {
    tra1_3trace(DCM_PROCESS, "ASK_CSD_GPRS_BEARER_USED");
    return 0;
  }
  tra1_3trace(DCM_PROCESS, "CALL_STATUS : AVAILABLE");
  return available;
}

bool dcm5common_3PDPActivationforApp(t_ProcessName process) {
  tra1_3trace(DCM_PROCESS, "dcm5common_3PDPActivationforApp");
  if (process == kBrowserNetwork || bearer_for(process) == kBearerSerialPpp) {
    tra1_3trace(DCM_PROCESS, "dcm5common_1PDPActivationforApp FAIL");
    return false;
  }
  auto* req = static_cast<t_dcm_MapiStartTransactionReq*>(RtkGetMemory(sizeof(t_dcm_MapiStartTransactionReq)));
  std::memset(reinterpret_cast<u8*>(req) + sizeof(t_MsgHeader), 0, sizeof *req - sizeof(t_MsgHeader));
  req->v_ApplicationId = process;
  req->v_TransactionProfileNb = 1;
  fill_profile(process, &req->a_ProfileList[0]);
  tra1_3trace(DCM_PROCESS, "dcm5common_3PDPActivationforApp SUCCESS");
  Rtk05_2SendMsgToProcess(process, DCM_PROCESS, MAPI_DCM_START_TRANSACTION_REQ, req);
  return true;
}

void dcm5common_4PDPDeactivationforApp(t_ProcessName process, t_ProcessInstance dcm_instance) {
  auto* req = static_cast<t_dcm_MapiTransactionInfo*>(RtkGetMemory(sizeof(t_dcm_MapiTransactionInfo)));
  req->v_ApplicationId = process;
  Rtk05_2SendMsgToProcess(process, static_cast<t_ProcessIdentity>(DCM_PROCESS | dcm_instance << 8),
                          MAPI_DCM_STOP_TRANSACTION_REQ, req);
  tra1_3trace(DCM_PROCESS, "dcm5common_4PDPDeactivationforApp SUCCESS");
}

bool dcm5common_5PDPActConfirm(const t_FsmObject* object, t_ProcessInstance* dcm_instance, u32* ppp_instance) {
  const auto* cnf = reinterpret_cast<const t_dcm_MapiStartTransactionCnf*>(object->u_ReceivedObj.p_MessageAddress);
  *dcm_instance = static_cast<t_ProcessInstance>(cnf->s_Header.s_Transmitter >> 8);
  if (cnf->v_StackMode == DCM_STACK_PHONE && cnf->v_ProfileIndex == 0) {
    *ppp_instance = cnf->u_TransactionInfo.v_PppInstance & 0xFFFF;
    return true;
  }
  tra1_3trace(DCM_PROCESS, "EMAIL_TxnStartConfirm ERROR");
  return false;
}

void dcm5common_8SendPdpDeActIconInd() {
  Rtk05_2SendMsgToProcess(DCM_PROCESS, kUserInterface, DCM_APPL_PDP_DEACT_ICON_OFF_IND, RtkGetMemory(sizeof(t_MsgHeader)));
  tra1_3trace(DCM_PROCESS, "dcm5common_8SendPdpDeActIconInd");
}
