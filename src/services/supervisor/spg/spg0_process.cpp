// The packet-data supervisor SPG (see spg/spg.h): the NSAPI table, activation with its
// fixed-dialling check, the network's answers, deactivation by either side, modification,
// release, and the transfer start and stop that ENV hears.
#include <cstddef>
#include <cstring>

#include "env/env.h"
#include "init/defense.h"
#include "spg/spg.h"
#include "storage/param.h"
#include "supervisor/acc.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_lib.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName kEnv = 9;
constexpr u8 kNbNsapi = SPG_LAST_NSAPI - SPG_FIRST_NSAPI + 1;
constexpr t_hee_BlockNameId kFdnCheckBlock = 0x0F66;  // first byte non-zero: check activations against FDN

enum : u8 { kNsapiFree = 1, kNsapiAllocated = 2, kNsapiActivated = 3 };

// Errors reported through the general defence.
constexpr u32 kErrActCnfUnknown = 0xE4011400;       // fatal
constexpr u32 kErrDeactCnfUnknown = 0xE4012F24;     // fatal
constexpr u32 kErrActRejUnknown = 0xE4010F00;
constexpr u32 kErrActIndUnknown = 0xE4010A00;
constexpr u32 kErrDeactCompleteUnknown = 0xE4012800;
constexpr u32 kErrFreeOutOfRange = 0xE4014B00;
constexpr u32 kErrBusy = 0xE401061F;
constexpr u32 kErrUnexpected = 0xE4000000;
constexpr u32 kErrShortMessage = 0xE4013700;

struct t_spg_Nsapi_Context {
  u8 v_Process;  // the requester (0xFF none)
  u8 v_Instance;
  u8 v_NsapiState;
  t_spg_Qos s_QosMin;
};

struct t_spg_Data {
  t_spg_Nsapi_Context a_NsapiList[kNbNsapi];
  u8 v_Nb_PdpContextActivated;
  u8 v_Cause;
  u8 v_CauseSelect;
  t_spg_Qos s_Qos_Modified;
  u8 v_StartSent;
  u8 v_spg_AbortingNsapi[12];  // a count, then the NSAPIs whose deactivation waits, oldest first
  u8 v_spg_MemorizedNsapi;
};
t_spg_Data s_spg;
t_spg_PdpActivateReq* p_spg_MemorizedPdpActivateReq = nullptr;

t_spg_Nsapi_Context* entry(u8 nsapi) {
  if (nsapi < SPG_FIRST_NSAPI || nsapi > SPG_LAST_NSAPI) return nullptr;
  return &s_spg.a_NsapiList[nsapi - SPG_FIRST_NSAPI];
}
bool allocated(u8 nsapi) {
  const t_spg_Nsapi_Context* e = entry(nsapi);
  return e != nullptr && e->v_NsapiState != kNsapiFree;
}

void free_nsapi(u8 nsapi) {
  t_spg_Nsapi_Context* e = entry(nsapi);
  if (e == nullptr) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrFreeOutOfRange, nsapi, 0);
    return;
  }
  const u32 saved = mc_rtk_save_disable_int();
  if (e->v_NsapiState != kNsapiFree && s_spg.v_Nb_PdpContextActivated != 0) --s_spg.v_Nb_PdpContextActivated;
  *e = t_spg_Nsapi_Context{0xFF, 0xFF, kNsapiFree, {}};
  mc_rtk_restore_int(saved);
}

// ---- the pending-deactivation list --------------------------------------------------------------
bool pending(u8 nsapi) {
  for (u8 i = 0; i < s_spg.v_spg_AbortingNsapi[0]; ++i) {
    if (s_spg.v_spg_AbortingNsapi[1 + i] == nsapi) return true;
  }
  return false;
}
void pending_add(u8 nsapi) {
  u8& n = s_spg.v_spg_AbortingNsapi[0];
  if (n < sizeof s_spg.v_spg_AbortingNsapi - 1 && !pending(nsapi)) s_spg.v_spg_AbortingNsapi[1 + n++] = nsapi;
}
void pending_remove(u8 nsapi) {
  u8& n = s_spg.v_spg_AbortingNsapi[0];
  for (u8 i = 0; i < n; ++i) {
    if (s_spg.v_spg_AbortingNsapi[1 + i] != nsapi) continue;
    std::memmove(&s_spg.v_spg_AbortingNsapi[1 + i], &s_spg.v_spg_AbortingNsapi[2 + i], n - i - 1u);
    --n;
    return;
  }
}
u8 pending_first() { return s_spg.v_spg_AbortingNsapi[0] != 0 ? s_spg.v_spg_AbortingNsapi[1] : 0; }
void pending_clear() { std::memset(s_spg.v_spg_AbortingNsapi, 0, sizeof s_spg.v_spg_AbortingNsapi); }

// ---- reading and sending -----------------------------------------------------------------------------
const t_MsgHeader* received(const t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress; }
// The parameter byte at `offset` after the kernel header; false when the message is shorter.
bool param(const t_FsmObject* obj, u32 offset, u8* out) {
  const t_MsgHeader* h = received(obj);
  if (sizeof(t_MsgHeader) + offset >= h->v_Length) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrShortMessage | (h->v_OperationType & 0xFF), h->v_Length, offset);
    return false;
  }
  *out = reinterpret_cast<const u8*>(h)[sizeof(t_MsgHeader) + offset];
  return true;
}
// The 20-byte QoS profile at `offset` after the kernel header; false when it does not fit.
bool param_qos(const t_FsmObject* obj, u32 offset, t_spg_Qos* out) {
  const t_MsgHeader* h = received(obj);
  if (sizeof(t_MsgHeader) + offset + sizeof(t_spg_Qos) > h->v_Length) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrShortMessage | (h->v_OperationType & 0xFF), h->v_Length, offset);
    return false;
  }
  std::memcpy(out, reinterpret_cast<const u8*>(h) + sizeof(t_MsgHeader) + offset, sizeof *out);
  return true;
}
t_ProcessIdentity requester_of(const t_FsmObject* obj) { return received(obj)->s_Transmitter; }

u8* new_primitive(u32 params) {
  auto* m = static_cast<u8*>(RtkGetMemory(sizeof(t_MsgHeader) + params));
  std::memset(m + sizeof(t_MsgHeader), 0, params);
  return m;
}
void to_smr(t_OperationType op, std::initializer_list<u8> params) {
  u8* m = new_primitive(u32(params.size()));
  std::memcpy(m + sizeof(t_MsgHeader), params.begin(), params.size());
  Rtk05_2SendMsgToProcess(SPG_PROCESS, SPG_SMR_PROCESS, op, m);
}
void to_env(t_OperationType op) { Rtk05_2SendMsgToProcess(SPG_PROCESS, kEnv, op, new_primitive(0)); }

// To DCM with the instance recorded for the NSAPI, or the requester's before one is.
t_ProcessIdentity dcm(u8 nsapi, t_ProcessIdentity requester) {
  const t_spg_Nsapi_Context* e = entry(nsapi);
  const u8 instance = e != nullptr && e->v_Instance != 0xFF ? e->v_Instance : u8(requester >> 8);
  return t_ProcessIdentity(SPG_DCM_PROCESS | instance << 8);
}
template <class T>
void to_dcm(t_ProcessIdentity to, t_OperationType op, T* m) {
  Rtk05_2SendMsgToProcess(SPG_PROCESS, to, op, m);
}
void activate_err(t_ProcessIdentity to, u8 select, u8 cause) {
  auto* m = upv0_3NewMessage<t_spg_PdpActivateErr>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  to_dcm(to, APPI_GCALL_PDP_ACTIVATE_ERR, m);
}
void deactivate_err(t_ProcessIdentity to) {
  auto* m = upv0_3NewMessage<t_spg_PdpDeactivateErr>();
  m->v_Cause = SPG_CAUSE_REGULAR_DEACTIVATION;
  m->v_CauseSelect = SPG_CAUSE_SELECT;
  to_dcm(to, APPI_GCALL_PDP_DEACTIVATE_ERR, m);
}
void deactivate_cnf(t_ProcessIdentity to, u8 nsapi) {
  auto* m = upv0_3NewMessage<t_spg_PdpNsapi>();
  m->v_Nsapi = nsapi;
  to_dcm(to, APPI_GCALL_PDP_DEACTIVATE_CNF, m);
}
void deact_req(u8 nsapi, u8 cause) { to_smr(CAPI_SM_PDP_DEACT_REQ, {nsapi, SPG_CAUSE_SELECT, cause, 0}); }

// Transfer start after a confirmed activation when it is the only context; stop when the
// last context is gone.
void transfer_start() {
  if (s_spg.v_Nb_PdpContextActivated != 1) return;
  s_spg.v_StartSent = 1;
  to_env(MOBI_ENV_TRANSFER_START_REQ);
}
void transfer_stop() {
  if (s_spg.v_Nb_PdpContextActivated != 0 || s_spg.v_StartSent != 1) return;
  s_spg.v_StartSent = 0;
  to_env(MOBI_ENV_TRANSFER_STOP_REQ);
}

void forget_memorized() { upv0_22FreeBuffer(&p_spg_MemorizedPdpActivateReq); }

// CAPI_SM_PDP_ACT_REQ for the NSAPI from the application's request.
void act_req(const t_spg_PdpActivateReq* r, u8 nsapi) {
  u8* m = new_primitive(SPG_SM_ACT_REQ_SIZE);
  u8* p = m + sizeof(t_MsgHeader);
  const t_spg_GprsBearerProfile& b = r->s_GprsBearerProfile;
  const u8 address = b.s_PdpAddressInfo.v_Length <= sizeof b.s_PdpAddressInfo.a_AddressInfo
                         ? b.s_PdpAddressInfo.v_Length
                         : u8(sizeof b.s_PdpAddressInfo.a_AddressInfo);
  p[SPG_SM_ACT_REQ_ADDRESS] = u8(address + 2);
  p[SPG_SM_ACT_REQ_ADDRESS + 1] = b.s_PdpType.v_PdpTypeOrg;
  p[SPG_SM_ACT_REQ_ADDRESS + 2] = b.s_PdpType.v_PdpAddressType;
  std::memcpy(p + SPG_SM_ACT_REQ_ADDRESS + 3, b.s_PdpAddressInfo.a_AddressInfo, address);
  std::memcpy(p + SPG_SM_ACT_REQ_QOS, &b.s_Qos, sizeof b.s_Qos);
  const u8 apn = b.s_Apn.v_Length <= sizeof b.s_Apn.a_ApnValue ? b.s_Apn.v_Length : u8(sizeof b.s_Apn.a_ApnValue);
  p[SPG_SM_ACT_REQ_APN] = apn;
  std::memcpy(p + SPG_SM_ACT_REQ_APN + 1, b.s_Apn.a_ApnValue, apn);
  const u8 pco = b.s_Pco.v_Length <= sizeof b.s_Pco.a_PcoValue ? b.s_Pco.v_Length : u8(sizeof b.s_Pco.a_PcoValue);
  p[SPG_SM_ACT_REQ_PCO] = pco;
  std::memcpy(p + SPG_SM_ACT_REQ_PCO + 1, b.s_Pco.a_PcoValue, pco);
  p[SPG_SM_ACT_REQ_NSAPI] = nsapi;
  Rtk05_2SendMsgToProcess(SPG_PROCESS, SPG_SMR_PROCESS, CAPI_SM_PDP_ACT_REQ, m);
}

// The fixed-dialling check of a packet-data activation: "*99#", a call check against the
// directory's list.
void check_restriction() {
  auto* m = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
  m->v_RestrictionType = 0;
  m->v_RestrictionCmd = 2;
  t_upv_CallRestriction& d = m->u_RestrictionData.s_CallRestriction;
  d.s_PhoneNumAndDtmf.v_TonNpi = 0x80;
  d.s_PhoneNumAndDtmf.v_Config = 0;
  std::memcpy(d.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf, "*99#", 4);
  Rtk05_2SendMsgToProcess(SPG_PROCESS, ACC_PROCESS_ID, SPV_CHECK_RESTRICTION_REQ, m);
}

// Deactivates the first pending NSAPI (cause 36); false when none waits.
bool deactivate_next_pending() {
  const u8 next = pending_first();
  if (next == 0) return false;
  deact_req(next, SPG_CAUSE_REGULAR_DEACTIVATION);
  return true;
}

// Every NSAPI free, the counters cleared, a kept activation dropped.
void spg1_001InitGlobalDatas() {
  upv0_22FreeBuffer(&p_spg_MemorizedPdpActivateReq);
  s_spg = t_spg_Data{};
  for (t_spg_Nsapi_Context& e : s_spg.a_NsapiList) e = t_spg_Nsapi_Context{0xFF, 0xFF, kNsapiFree, {}};
  s_spg.v_spg_MemorizedNsapi = SPG_NO_NSAPI;
}

// ---- handlers --------------------------------------------------------------------------------------------
const t_OperationDescriptor* spg1_000StartInitReq(t_FsmObject* obj) {
  u8 init_id = 0, mode = 0;
  (void)param(obj, 4, &init_id);
  (void)param(obj, 5, &mode);
  spg1_001InitGlobalDatas();
  acc3_130EndOfSpvInit(SPG_PROCESS, t_ProcessName(requester_of(obj) & 0xFF), mode, init_id);
  return a_spg_Idle;
}

const t_OperationDescriptor* spg1_005PdpActivateReq(t_FsmObject* obj) {
  const t_MsgHeader* h = received(obj);
  const t_ProcessIdentity from = requester_of(obj);
  if (h->v_Length < sizeof(t_spg_PdpActivateReq)) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrShortMessage | (h->v_OperationType & 0xFF), h->v_Length, 0);
    activate_err(dcm(0, from), SPG_CAUSE_SELECT, SPG_CAUSE_FEATURE_NOT_SUPPORTED);
    return nullptr;
  }
  const auto* r = reinterpret_cast<const t_spg_PdpActivateReq*>(h);
  const u8 nsapi = spg1_070AllocateNsapi();
  if (nsapi == SPG_NO_NSAPI) {
    activate_err(dcm(0, from), SPG_CAUSE_SELECT, SPG_CAUSE_INSUFFICIENT_RESOURCES);
    return nullptr;
  }
  t_spg_Nsapi_Context* e = entry(nsapi);
  e->s_QosMin = r->s_GprsBearerProfile.s_QosMin;
  if (spg1_120CheckQos(&r->s_GprsBearerProfile.s_Qos, nsapi) == 0) {
    activate_err(dcm(0, from), SPG_CAUSE_SELECT, SPG_CAUSE_QOS_NOT_ACCEPTED);
    free_nsapi(nsapi);
    return nullptr;
  }
  e->v_Process = u8(from & 0xFF);
  e->v_Instance = u8(from >> 8);
  auto* sn = upv0_3NewMessage<t_sn_RegisterReq>();
  sn->s_CompDesc = {0, r->s_GprsBearerProfile.v_HComp, r->s_GprsBearerProfile.v_DComp, 1, r->v_Process, r->v_Instance};
  sn->v_Nsapi = nsapi;
  Rtk05_2SendMsgToProcess(SPG_PROCESS, SPG_SN_PROCESS, SN_REGISTER_REQ, sn);
  const u8* fdn = hfd2_30ReadBlockNameInRamImage(kFdnCheckBlock);
  if (fdn == nullptr || fdn[0] == 0) {
    act_req(r, nsapi);
    return a_spg_WaitPdPActivateReq;
  }
  forget_memorized();
  p_spg_MemorizedPdpActivateReq = static_cast<t_spg_PdpActivateReq*>(RtkGetMemory(sizeof(t_spg_PdpActivateReq)));
  std::memcpy(p_spg_MemorizedPdpActivateReq, r, sizeof(t_spg_PdpActivateReq));
  s_spg.v_spg_MemorizedNsapi = nsapi;
  check_restriction();
  return a_spg_WaitPdPCheckRestriction;
}

const t_OperationDescriptor* spg1_006PdpActivateReqBusy(t_FsmObject* obj) {
  activate_err(dcm(0, requester_of(obj)), SPG_CAUSE_SELECT, SPG_CAUSE_BUSY);
  din3_0GeneralDefense(DIN_NON_FATAL, kErrBusy, 0, 0);
  return nullptr;
}

// The fixed-dialling check's answer.
const t_OperationDescriptor* spg1_010CheckRestrictionAnswer(t_FsmObject* obj) {
  const u8 nsapi = s_spg.v_spg_MemorizedNsapi;
  const t_spg_Nsapi_Context* e = entry(nsapi);
  const t_ProcessIdentity requester =
      e != nullptr ? t_ProcessIdentity(e->v_Process | e->v_Instance << 8) : t_ProcessIdentity(SPG_DCM_PROCESS);
  if (p_spg_MemorizedPdpActivateReq == nullptr) {  // cancelled by a deactivation meanwhile
    activate_err(dcm(nsapi, requester), SPG_CAUSE_SELECT, SPG_CAUSE_NETWORK_FAILURE);
    deactivate_err(dcm(nsapi, requester));
    free_nsapi(nsapi);
    return a_spg_Idle;
  }
  if (received(obj)->v_OperationType == SPV_CHECK_RESTRICTION_CNF) {
    act_req(p_spg_MemorizedPdpActivateReq, nsapi);
    forget_memorized();
    return a_spg_WaitPdPActivateReq;
  }
  u8 select = 0, cause = 0;
  (void)param(obj, offsetof(t_upv_CheckRestrictionErr, v_CauseSelect) - sizeof(t_MsgHeader), &select);
  (void)param(obj, offsetof(t_upv_CheckRestrictionErr, v_Cause) - sizeof(t_MsgHeader), &cause);
  activate_err(dcm(nsapi, requester), select, cause);
  free_nsapi(nsapi);
  forget_memorized();
  return a_spg_Idle;
}

const t_OperationDescriptor* spg1_011CancelDuringCheck(t_FsmObject*) {
  forget_memorized();
  return nullptr;
}

const t_OperationDescriptor* spg1_020SmPdpActivateCnf(t_FsmObject* obj) {
  u8 nsapi = 0;
  if (!param(obj, SPG_SM_ACT_CNF_NSAPI, &nsapi)) return nullptr;
  if (!allocated(nsapi)) {
    din3_0GeneralDefense(DIN_FATAL, kErrActCnfUnknown, nsapi, 0);
    return a_spg_Idle;
  }
  bool deactivating = false;
  t_spg_Qos granted{};
  (void)param_qos(obj, SPG_SM_ACT_CNF_QOS, &granted);
  if (pending(nsapi)) {
    deact_req(nsapi, SPG_CAUSE_REGULAR_DEACTIVATION);
    deactivating = true;
  } else if (spg1_120CheckQos(&granted, nsapi) == 0) {
    deact_req(nsapi, SPG_CAUSE_QOS_NOT_ACCEPTED);
    deactivating = true;
  } else {
    const u8* p = reinterpret_cast<const u8*>(received(obj)) + sizeof(t_MsgHeader);
    auto* m = upv0_3NewMessage<t_spg_PdpActivateCnf>();
    const u8 length = p[SPG_SM_ACT_CNF_ADDRESS];
    const u8 address = length < 2 ? 0 : u8(length - 2);
    m->s_PdpAddressInfo.v_Length = address <= sizeof m->s_PdpAddressInfo.a_AddressInfo
                                       ? address
                                       : u8(sizeof m->s_PdpAddressInfo.a_AddressInfo);
    m->s_PdpType.v_PdpTypeOrg = p[SPG_SM_ACT_CNF_ADDRESS + 1];
    m->s_PdpType.v_PdpAddressType = p[SPG_SM_ACT_CNF_ADDRESS + 2];
    std::memcpy(m->s_PdpAddressInfo.a_AddressInfo, p + SPG_SM_ACT_CNF_ADDRESS + 3, m->s_PdpAddressInfo.v_Length);
    m->s_Pco.v_Length = p[SPG_SM_ACT_CNF_PCO] <= sizeof m->s_Pco.a_PcoValue ? p[SPG_SM_ACT_CNF_PCO]
                                                                              : u8(sizeof m->s_Pco.a_PcoValue);
    std::memcpy(m->s_Pco.a_PcoValue, p + SPG_SM_ACT_CNF_PCO + 1, m->s_Pco.v_Length);
    m->s_Qos = granted;
    m->v_Nsapi = nsapi;
    to_dcm(dcm(nsapi, SPG_DCM_PROCESS), APPI_GCALL_PDP_ACTIVATE_CNF, m);
    transfer_start();
    entry(nsapi)->v_NsapiState = kNsapiActivated;
  }
  if (!deactivating) deactivating = deactivate_next_pending();
  return deactivating ? nullptr : a_spg_Idle;
}

const t_OperationDescriptor* spg1_015SmPdpActivateRej(t_FsmObject* obj) {
  u8 nsapi = 0, select = 0, cause = 0;
  if (!param(obj, SPG_SM_ACT_REJ_NSAPI, &nsapi)) return nullptr;
  (void)param(obj, SPG_SM_ACT_REJ_NSAPI + 1, &select);
  (void)param(obj, SPG_SM_ACT_REJ_NSAPI + 2, &cause);
  if (!allocated(nsapi)) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrActRejUnknown, nsapi, 0);
    pending_clear();
    return a_spg_Idle;
  }
  if (pending(nsapi)) {
    pending_remove(nsapi);
  } else {
    activate_err(dcm(nsapi, SPG_DCM_PROCESS), select, cause);
  }
  free_nsapi(nsapi);
  return deactivate_next_pending() ? nullptr : a_spg_Idle;
}

// A deactivation confirmed: after a refused QoS or an application's deactivation.
const t_OperationDescriptor* spg1_047SmPdpDeactCnfAfterBadQos(t_FsmObject* obj) {
  u8 nsapi = 0;
  if (!param(obj, 0, &nsapi)) return nullptr;
  if (!allocated(nsapi)) {
    din3_0GeneralDefense(DIN_FATAL, kErrDeactCnfUnknown, nsapi, 0);
    pending_clear();
    return a_spg_Idle;
  }
  const bool was_pending = pending(nsapi);
  if (was_pending) {
    pending_remove(nsapi);
  } else {
    activate_err(dcm(nsapi, SPG_DCM_PROCESS), SPG_CAUSE_SELECT, SPG_CAUSE_QOS_NOT_ACCEPTED);
  }
  free_nsapi(nsapi);
  if (deactivate_next_pending()) return nullptr;
  if (was_pending) transfer_stop();
  return a_spg_Idle;
}

const t_OperationDescriptor* spg1_035PdpDeactivateReq(t_FsmObject* obj) {
  const t_ProcessIdentity from = requester_of(obj);
  u8 nsapi = 0;
  (void)param(obj, 0, &nsapi);
  if (nsapi == 0) {
    for (u8 n = SPG_FIRST_NSAPI; n <= SPG_LAST_NSAPI; ++n) {
      const t_spg_Nsapi_Context* e = entry(n);
      if (e->v_NsapiState != kNsapiFree && e->v_Instance == u8(from >> 8)) {
        nsapi = n;
        break;
      }
    }
  }
  if (!allocated(nsapi)) {
    deactivate_err(dcm(0, from));
    return nullptr;
  }
  deactivate_cnf(dcm(nsapi, from), nsapi);
  pending_add(nsapi);
  deact_req(nsapi, SPG_CAUSE_REGULAR_DEACTIVATION);
  return a_spg_WaitPdPDeactivateReq;
}

// A deactivation while another exchange runs: its request waits for that exchange's end.
const t_OperationDescriptor* spg1_036PdpDeactivateReqAbortive(t_FsmObject* obj) {
  const t_ProcessIdentity from = requester_of(obj);
  u8 nsapi = 0;
  (void)param(obj, 0, &nsapi);
  if (!allocated(nsapi) || pending(nsapi)) {
    deactivate_err(dcm(0, from));
    return nullptr;
  }
  pending_add(nsapi);
  if (entry(nsapi)->v_NsapiState == kNsapiActivated) {
    deactivate_cnf(dcm(nsapi, from), nsapi);
  } else {
    activate_err(dcm(nsapi, from), SPG_CAUSE_SELECT, SPG_CAUSE_NETWORK_FAILURE);
    deactivate_err(dcm(nsapi, from));
  }
  return nullptr;
}

const t_OperationDescriptor* spg1_038SmPdpDeactInd(t_FsmObject* obj) {
  u8 nsapi = 0, select = 0, cause = 0;
  if (!param(obj, 0, &nsapi)) return a_spg_Idle;
  (void)param(obj, 1, &select);
  (void)param(obj, 2, &cause);
  if (!allocated(nsapi)) return a_spg_Idle;
  s_spg.v_CauseSelect = select;
  s_spg.v_Cause = cause;
  to_smr(CAPI_SM_PDP_DEACT_RSP, {nsapi});
  return a_spg_WaitPdPDeactivateInd;
}

const t_OperationDescriptor* spg1_040SmPdpDeactCompleteInd(t_FsmObject* obj) {
  u8 nsapi = 0;
  if (!param(obj, 0, &nsapi)) return a_spg_Idle;
  if (!allocated(nsapi)) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrDeactCompleteUnknown, nsapi, 0);
    return a_spg_Idle;
  }
  auto* m = upv0_3NewMessage<t_spg_PdpDeactivateCompleteInd>();
  m->v_Nsapi = nsapi;
  m->v_Cause = s_spg.v_Cause;
  m->v_CauseSelect = s_spg.v_CauseSelect;
  to_dcm(dcm(nsapi, SPG_DCM_PROCESS), APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND, m);
  free_nsapi(nsapi);
  transfer_stop();
  return a_spg_Idle;
}

const t_OperationDescriptor* spg1_050SmPdpModInd(t_FsmObject* obj) {
  u8 nsapi = 0;
  t_spg_Qos offered{};
  if (!param(obj, SPG_SM_MOD_IND_NSAPI, &nsapi) || !param_qos(obj, SPG_SM_MOD_IND_QOS, &offered)) return a_spg_Idle;
  if (!allocated(nsapi)) return a_spg_Idle;
  if (spg1_120CheckQos(&offered, nsapi) != 0) {
    s_spg.s_Qos_Modified = offered;
    to_smr(CAPI_SM_PDP_MOD_RSP, {nsapi});
  } else {
    s_spg.v_CauseSelect = SPG_CAUSE_SELECT;
    s_spg.v_Cause = SPG_CAUSE_QOS_NOT_ACCEPTED;
    deact_req(nsapi, SPG_CAUSE_QOS_NOT_ACCEPTED);
  }
  return a_spg_WaitPdPModification;
}

const t_OperationDescriptor* spg1_051SmPdpModCompleteInd(t_FsmObject* obj) {
  u8 nsapi = 0;
  if (!param(obj, 0, &nsapi)) return a_spg_Idle;
  auto* m = upv0_3NewMessage<t_spg_PdpModificationCompleteInd>();
  m->s_Qos = s_spg.s_Qos_Modified;
  m->v_Nsapi = nsapi;
  to_dcm(dcm(nsapi, SPG_DCM_PROCESS), APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND, m);
  return a_spg_Idle;
}

// The deactivation after a refused modification completes as the network's deactivation.
const t_OperationDescriptor* spg1_052SmPdpDeactCnfAfterMod(t_FsmObject* obj) { return spg1_040SmPdpDeactCompleteInd(obj); }

const t_OperationDescriptor* spg1_060SmPdpActInd(t_FsmObject* obj) {
  u8 nsapi = 0;
  if (!param(obj, SPG_SM_ACT_IND_NSAPI, &nsapi)) return nullptr;
  if (!allocated(nsapi)) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrActIndUnknown, nsapi, 0);
    return nullptr;
  }
  to_smr(CAPI_SM_PDP_ACT_ERR, {nsapi, SPG_CAUSE_SELECT, SPG_CAUSE_FEATURE_NOT_SUPPORTED});
  free_nsapi(nsapi);
  return nullptr;
}

const t_OperationDescriptor* spg1_065SmRelInd(t_FsmObject* obj) {
  u8 select = 0, cause = 0;
  (void)param(obj, 0, &select);
  (void)param(obj, 1, &cause);
  for (u8 n = SPG_FIRST_NSAPI; n <= SPG_LAST_NSAPI; ++n) {
    if (!allocated(n)) continue;
    if (pending(n)) {
      pending_remove(n);
    } else {
      auto* m = upv0_3NewMessage<t_spg_PdpReleaseInd>();
      m->v_Cause = cause;
      m->v_CauseSelect = select;
      to_dcm(dcm(n, SPG_DCM_PROCESS), APPI_GCALL_PDP_RELEASE_IND, m);
    }
    free_nsapi(n);
    transfer_stop();
  }
  return a_spg_Idle;
}

const t_OperationDescriptor* spg1_070DisconnectInd(t_FsmObject* obj) {
  Rtk05_2SendMsgToProcess(SPG_PROCESS, requester_of(obj), SPV_GCALL_DISCONNECT_RSP, upv0_2BuildSpvMessage(0));
  return a_spg_Idle;
}

const t_OperationDescriptor* spg1_099Unexpected(t_FsmObject* obj) {
  const t_OperationType op = RtkObjectOperation(obj);
  tra1_3trace(SPG_PROCESS, "0x%04X not expected", unsigned(op));
  din3_0GeneralDefense(DIN_NON_FATAL, kErrUnexpected | (op & 0xFF), op, 0);
  return nullptr;
}

#define SPG_ROW(handler, op) RTK_FSM_ROW(handler, RTK_NEXT_STATE_FROM_HANDLER, op)
#define SPG_SAVE_ALL {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE}

}  // namespace

const t_OperationDescriptor a_spg_Idle[] = {
    SPG_ROW(spg1_005PdpActivateReq, APPI_GCALL_PDP_ACTIVATE_REQ),
    SPG_ROW(spg1_038SmPdpDeactInd, CAPI_SM_PDP_DEACT_IND),
    SPG_ROW(spg1_035PdpDeactivateReq, APPI_GCALL_PDP_DEACTIVATE_REQ),
    SPG_ROW(spg1_050SmPdpModInd, CAPI_SM_PDP_MOD_IND),
    RTK_FSM_ROW(spg1_060SmPdpActInd, nullptr, CAPI_SM_PDP_ACT_IND),
    SPG_ROW(spg1_065SmRelInd, CAPI_SM_REL_IND),
    SPG_ROW(spg1_070DisconnectInd, SPV_GCALL_DISCONNECT_IND),
    SPG_ROW(spg1_000StartInitReq, SPV_GCALL_START_INIT_PDP_REQ),
    RTK_FSM_ROW(spg1_099Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spg_WaitPdPActivateReq[] = {
    SPG_ROW(spg1_020SmPdpActivateCnf, CAPI_SM_PDP_ACT_CNF),
    SPG_ROW(spg1_015SmPdpActivateRej, CAPI_SM_PDP_ACT_REJ),
    SPG_ROW(spg1_047SmPdpDeactCnfAfterBadQos, CAPI_SM_PDP_DEACT_CNF),
    SPG_ROW(spg1_065SmRelInd, CAPI_SM_REL_IND),
    RTK_FSM_ROW(spg1_060SmPdpActInd, nullptr, CAPI_SM_PDP_ACT_IND),
    RTK_FSM_ROW(spg1_036PdpDeactivateReqAbortive, nullptr, APPI_GCALL_PDP_DEACTIVATE_REQ),
    RTK_FSM_ROW(spg1_006PdpActivateReqBusy, nullptr, APPI_GCALL_PDP_ACTIVATE_REQ),
    SPG_SAVE_ALL,
    RTK_FSM_ROW(spg1_099Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spg_WaitPdPCheckRestriction[] = {
    SPG_ROW(spg1_010CheckRestrictionAnswer, SPV_CHECK_RESTRICTION_CNF),
    SPG_ROW(spg1_010CheckRestrictionAnswer, SPV_CHECK_RESTRICTION_ERR),
    RTK_FSM_ROW(spg1_011CancelDuringCheck, nullptr, APPI_GCALL_PDP_DEACTIVATE_REQ),
    SPG_SAVE_ALL,
    RTK_FSM_ROW(spg1_099Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spg_WaitPdPDeactivateInd[] = {
    SPG_ROW(spg1_040SmPdpDeactCompleteInd, CAPI_SM_PDP_DEACT_COMPLETE_IND),
    SPG_ROW(spg1_065SmRelInd, CAPI_SM_REL_IND),
    RTK_FSM_ROW(spg1_006PdpActivateReqBusy, nullptr, APPI_GCALL_PDP_ACTIVATE_REQ),
    SPG_SAVE_ALL,
    RTK_FSM_ROW(spg1_099Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spg_WaitPdPDeactivateReq[] = {
    SPG_ROW(spg1_047SmPdpDeactCnfAfterBadQos, CAPI_SM_PDP_DEACT_CNF),
    SPG_ROW(spg1_065SmRelInd, CAPI_SM_REL_IND),
    RTK_FSM_ROW(spg1_060SmPdpActInd, nullptr, CAPI_SM_PDP_ACT_IND),
    RTK_FSM_ROW(spg1_006PdpActivateReqBusy, nullptr, APPI_GCALL_PDP_ACTIVATE_REQ),
    RTK_FSM_ROW(spg1_036PdpDeactivateReqAbortive, nullptr, APPI_GCALL_PDP_DEACTIVATE_REQ),
    SPG_SAVE_ALL,
    RTK_FSM_ROW(spg1_099Unexpected, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spg_WaitPdPModification[] = {
    SPG_ROW(spg1_051SmPdpModCompleteInd, CAPI_SM_PDP_MOD_COMPLETE_IND),
    SPG_ROW(spg1_052SmPdpDeactCnfAfterMod, CAPI_SM_PDP_DEACT_CNF),
    SPG_ROW(spg1_065SmRelInd, CAPI_SM_REL_IND),
    RTK_FSM_ROW(spg1_006PdpActivateReqBusy, nullptr, APPI_GCALL_PDP_ACTIVATE_REQ),
    SPG_SAVE_ALL,
    RTK_FSM_ROW(spg1_099Unexpected, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_StateName a_spg_StateNames[] = {
    {a_spg_Idle, "a_spg_Idle"},
    {a_spg_WaitPdPActivateReq, "a_spg_WaitPdPActivateReq"},
    {a_spg_WaitPdPCheckRestriction, "a_spg_WaitPdPCheckRestriction"},
    {a_spg_WaitPdPDeactivateInd, "a_spg_WaitPdPDeactivateInd"},
    {a_spg_WaitPdPDeactivateReq, "a_spg_WaitPdPDeactivateReq"},
    {a_spg_WaitPdPModification, "a_spg_WaitPdPModification"},
};
constexpr t_NameRow a_spg_OperationNames[] = {
    {APPI_GCALL_PDP_ACTIVATE_REQ, "APPI_GCALL_PDP_ACTIVATE_REQ"},
    {APPI_GCALL_PDP_DEACTIVATE_REQ, "APPI_GCALL_PDP_DEACTIVATE_REQ"},
    {CAPI_SM_PDP_ACT_CNF, "CAPI_SM_PDP_ACT_CNF"},
    {CAPI_SM_PDP_ACT_IND, "CAPI_SM_PDP_ACT_IND"},
    {CAPI_SM_PDP_ACT_REJ, "CAPI_SM_PDP_ACT_REJ"},
    {CAPI_SM_PDP_DEACT_CNF, "CAPI_SM_PDP_DEACT_CNF"},
    {CAPI_SM_PDP_DEACT_IND, "CAPI_SM_PDP_DEACT_IND"},
    {CAPI_SM_PDP_MOD_IND, "CAPI_SM_PDP_MOD_IND"},
    {CAPI_SM_PDP_MOD_COMPLETE_IND, "CAPI_SM_PDP_MOD_COMPLETE_IND"},
    {CAPI_SM_PDP_DEACT_COMPLETE_IND, "CAPI_SM_PDP_DEACT_COMPLETE_IND"},
    {CAPI_SM_REL_IND, "CAPI_SM_REL_IND"},
    {SPV_GCALL_START_INIT_PDP_REQ, "SPV_GCALL_START_INIT_PDP_REQ"},
    {SPV_GCALL_DISCONNECT_IND, "SPV_GCALL_DISCONNECT_IND"},
    {SPV_CHECK_RESTRICTION_CNF, "SPV_CHECK_RESTRICTION_CNF"},
    {SPV_CHECK_RESTRICTION_ERR, "SPV_CHECK_RESTRICTION_ERR"},
};
}  // namespace

const t_ProcessNames s_NAMES_SPG = {"SPG", a_spg_StateNames, a_spg_OperationNames, {}};

void spg0_01InitInstance() {
  p_spg_MemorizedPdpActivateReq = nullptr;
  spg1_001InitGlobalDatas();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPG_PROCESS, &instance);
}

u8 spg1_070AllocateNsapi() {
  // Other processes' tasks call this too: the entry is taken and marked in one step.
  const u32 saved = mc_rtk_save_disable_int();
  u8 nsapi = SPG_NO_NSAPI;
  if (s_spg.v_Nb_PdpContextActivated < SPG_MAX_CONTEXTS) {
    for (u8 n = SPG_FIRST_NSAPI; n <= SPG_LAST_NSAPI; ++n) {
      t_spg_Nsapi_Context* e = entry(n);
      if (e->v_NsapiState != kNsapiFree) continue;
      e->v_NsapiState = kNsapiAllocated;
      ++s_spg.v_Nb_PdpContextActivated;
      nsapi = n;
      break;
    }
  }
  mc_rtk_restore_int(saved);
  return nsapi;
}

u8 spg1_120CheckQos(const t_spg_Qos* offered, u8 nsapi) {
  const t_spg_Nsapi_Context* e = entry(nsapi);
  if (e == nullptr) return 0;
  if (offered->v_ReleaseVersion == 0) return 1;
  const t_spg_Qos& min = e->s_QosMin;
  auto both = [](u8 a, u8 b) { return a != 0 && b != 0; };
  if (both(offered->v_DelayClass, min.v_DelayClass) && offered->v_DelayClass > min.v_DelayClass) return 0;
  if (both(offered->v_ReliabilityClass, min.v_ReliabilityClass) && offered->v_ReliabilityClass > min.v_ReliabilityClass) {
    return 0;
  }
  if (both(offered->v_PrecedenceClass, min.v_PrecedenceClass) && offered->v_PrecedenceClass > min.v_PrecedenceClass) {
    return 0;
  }
  if (both(offered->v_PeakThroughput, min.v_PeakThroughput) && offered->v_PeakThroughput < min.v_PeakThroughput) return 0;
  if (both(offered->v_MeanThroughput, min.v_MeanThroughput) && min.v_MeanThroughput != SPG_MEAN_BEST_EFFORT) {
    if (offered->v_MeanThroughput == SPG_MEAN_BEST_EFFORT || offered->v_MeanThroughput < min.v_MeanThroughput) return 0;
  }
  if (offered->v_ReleaseVersion >= 2 && both(offered->v_TrafficClass, min.v_TrafficClass) &&
      offered->v_TrafficClass > min.v_TrafficClass) {
    return 0;
  }
  return 1;
}

u32 spg1_080GetNbBytes(u8 nsapi, u32* sent, u32* received) { return sn3_03GetNbBytes(nsapi, sent, received); }
