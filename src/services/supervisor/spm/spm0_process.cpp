// The SMS supervisor process SPM: its state, the reception contexts, EF-SMSS, the service
// states, the send path and the state tables (see supervisor/spm.h).
#include "supervisor/spm.h"

#include <cstring>

#include "at/dcm.h"
#include "spm_codec_internal.h"
#include "sim/sap.h"
#include "supervisor/rap.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

namespace {

constexpr u8 kModule = 0x6B;
constexpr u8 kIdxSmss = 23;
constexpr u8 kIdxSms = 11;
constexpr u8 kIdxSmsr = 15;
constexpr u8 kIdxSmsp = 22;
constexpr u8 kNoAction = 255;
constexpr u8 kSimCauseSelect = 71;
constexpr u32 SPM_ERR_UNEXPECTED_TRANSMIT = 0x6B000100;
constexpr u32 SPM_ERR_UNEXPECTED_RESTRICTION = 0x6B000200;
constexpr u32 SPM_ERR_SIM = 0x6B000300;

// The actions (v_spm_CurrentAction) this slice serves.
enum : u8 {
  SPM_ACTION_INIT_SMSS = 2,
  SPM_ACTION_SEND = 15,
  SPM_ACTION_SEND_PDU = 16,
};

// Per-file initialisation state: 0 not initialised, 1 running, 2 done, 3 failed.
constexpr u8 kInitNone = 0;
constexpr u8 kInitRunning = 1;
constexpr u8 kInitDone = 2;
constexpr u8 kInitFailed = 3;
struct t_spm_InitStatus {
  u8 v_InitSmss;
  u8 v_InitSms;
  u8 v_InitSmsr;
  u8 v_InitSmsp;
  u8 v_InitVmwi;
};
struct t_spm_Flags {
  u8 v_StartInitCnfAsked;
  u8 v_MemCapaExceeded;  // the SIM's memory-capacity-exceeded flag is set
};
struct t_spm_Where {
  u8 v_StatusReport;  // 1 the SIM has an EF-SMSR, 2 it has none
};

t_spm_InitStatus s_spm_InitStatus;
t_spm_Flags s_spm_Flags;
t_spm_Where s_spm_Where;
u16 v_spm_SmssFileLength;  // EF-SMSS length as read at initialisation (0: not read)
u8 v_spm_MsgRef;           // the last TP-Message-Reference used
// Three deep: the request being served, the one it interrupted, and the one before.
t_upv_RcvObject s_spm_RecepContext;
t_upv_RcvObject s_spm_OldRecepContext;
t_upv_RcvObject s_spm_VeryOldRecepContext;
u8 v_spm_CurrentAction;
u8 v_spm_AbortedAction;
// The send request held across the exchange (one more reference), and the message
// transmitted first, sent again unchanged on a retransmission.
t_spm_AppiSendMsgReq* p_spm_AppiSendMsgReq;
t_spm_AppiSendMsgPduReq* p_spm_AppiSendMsgPduReq;
u8* v_spm_StoreSmsToRetry;
u8 v_spm_SmsSendingAttempt;  // retransmissions done, 0..2
u8 v_spm_BearerUsed;

const t_upv_FsmTable a_spm_States[] = {{a_spm_InitWithoutSmsPpMt}, {a_spm_InitWithSmsPpMtAndIdle},
                                       {a_spm_InitSmss},           {a_spm_WaitRsp},
                                       {a_spm_WaitCmrCnfForInit},  {a_spm_WaitCmrCnfForIdle},
                                       {nullptr}};

template <class T>
const T* received(const t_FsmObject* obj) {
  return reinterpret_cast<const T*>(obj->u_ReceivedObj.p_MessageAddress);
}

// ---- reception contexts and actions --------------------------------------------------------------------
void spm2_51InitializeRecepContext(t_FsmObject* obj) {
  s_spm_VeryOldRecepContext = s_spm_OldRecepContext;
  s_spm_OldRecepContext = s_spm_RecepContext;
  upv0_30StoreRcvMsg(obj, &s_spm_RecepContext);
}

// Pops the context; returns the state saved when its request arrived.
const t_OperationDescriptor* spm2_52GetBackRecepContext() {
  const t_OperationDescriptor* back = s_spm_RecepContext.a_CurrentState;
  s_spm_RecepContext = s_spm_OldRecepContext;
  s_spm_OldRecepContext = s_spm_VeryOldRecepContext;
  s_spm_VeryOldRecepContext = t_upv_RcvObject{};
  return back != nullptr ? back : a_spm_InitWithoutSmsPpMt;
}

void start_action(u8 action) {
  v_spm_AbortedAction = v_spm_CurrentAction;
  v_spm_CurrentAction = action;
}

void end_action() {
  v_spm_CurrentAction = v_spm_AbortedAction;
  v_spm_AbortedAction = kNoAction;
}

void to_requester(t_OperationType op, void* msg) {
  rap1_01SendAppiMessage(SPM_PROCESS, 0, s_spm_RecepContext.v_ProcessName, s_spm_RecepContext.v_ProcessInst, op, msg);
}

void to_mmi(t_OperationType op, void* msg) { rap1_01SendAppiMessage(SPM_PROCESS, 0, SPM_MMI_PROCESS, 0, op, msg); }

// ---- service states ----------------------------------------------------------------------------------------
u8 access(u16 index) {
  t_ProcessName rx = SAP_PROCESS;
  return upv1_9TestSimAccessFile(index, &rx);
}

u8 init_state_of(u8 service) {
  switch (service) {
    case 0:
    case 1: return s_spm_InitStatus.v_InitSms;
    case 2: return s_spm_InitStatus.v_InitSmss;
    case 3: return s_spm_InitStatus.v_InitSmsr;
    default: return s_spm_InitStatus.v_InitSmsp;
  }
}

t_upv_AppiServicesCnf* services_message() {
  auto* m = upv0_3NewMessage<t_upv_AppiServicesCnf>();
  m->v_ServiceBloc = 1;
  for (u8 i = 0; i < 6; ++i) m->a_AccConditions[i] = spm2_4GetServiceStatus(i);
  return m;
}

void services_ind() { to_mmi(APPI_SMS_SERVICES_IND, services_message()); }

// ---- EF-SMSS initialisation ------------------------------------------------------------------------------------
void end_init_smss(u8 result) {
  s_spm_InitStatus.v_InitSmss = result;
  if (s_spm_Flags.v_StartInitCnfAsked != 0) {
    const t_ProcessName to = s_spm_RecepContext.v_ProcessName;
    if (result == kInitDone) {
      Rtk05_2SendMsgToProcess(SPM_PROCESS, to, SPV_START_INIT_CNF, upv0_2BuildSpvMessage(2, SPM_INIT_ID_SMSS, 0xFF));
    } else {
      Rtk05_2SendMsgToProcess(SPM_PROCESS, to, SPV_START_INIT_ERR,
                              upv0_2BuildSpvMessage(4, SPM_CAUSE_SELECT, access(kIdxSmss), SPM_INIT_ID_SMSS, 0xFF));
    }
  }
  services_ind();
}

const t_OperationDescriptor* spm_StartInitSmss(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  const u8* req = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
  s_spm_Flags.v_StartInitCnfAsked = req[13] == 1 ? 1 : 0;
  start_action(SPM_ACTION_INIT_SMSS);
  if (upv1_15SimAllowedBinaryReadReq(SPM_PROCESS, kIdxSmss, 0) != 0) {
    s_spm_InitStatus.v_InitSmss = kInitRunning;
    return a_spm_InitSmss;
  }
  end_init_smss(kInitFailed);
  end_action();
  return spm2_52GetBackRecepContext();
}

const t_OperationDescriptor* spm_SmssReadCnf(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_BinaryReadCnf>(obj);
  const u16 length = cnf->v_LengthData < sizeof cnf->a_BinaryData ? cnf->v_LengthData : 0;
  v_spm_SmssFileLength = length;
  if (length >= 1) v_spm_MsgRef = cnf->a_BinaryData[0];
  // Bit 0 of byte 1 clear: the SIM's memory-capacity-exceeded notification flag is set.
  if (length > 1) s_spm_Flags.v_MemCapaExceeded = (cnf->a_BinaryData[1] & 0x01) == 0 ? 1 : 0;
  tra1_3trace(SPM_PROCESS, "EF-SMSS: %u bytes, message reference %u", unsigned(length), unsigned(v_spm_MsgRef));
  end_init_smss(length >= 1 ? kInitDone : kInitFailed);
  end_action();
  return spm2_52GetBackRecepContext();
}

// A SIM error of the running action: EF-SMSS's initialisation fails with the SIM's cause.
const t_OperationDescriptor* spm1_08SimError(t_FsmObject* obj) {
  const auto* err = received<t_sap_MobiErr>(obj);
  if (v_spm_CurrentAction == SPM_ACTION_INIT_SMSS) {
    s_spm_InitStatus.v_InitSmss = kInitFailed;
    services_ind();
    if (s_spm_Flags.v_StartInitCnfAsked != 0) {
      Rtk05_2SendMsgToProcess(SPM_PROCESS, s_spm_RecepContext.v_ProcessName, SPV_START_INIT_ERR,
                              upv0_2BuildSpvMessage(4, err->v_CauseSelect, upv0_90DecodeSimErrorCause(err),
                                                    SPM_INIT_ID_SMSS, 0xFF));
    }
  } else {
    spm_ReportNonFatal(SPM_ERR_SIM | v_spm_CurrentAction);
  }
  acc2_101ForwSimError(SPM_PROCESS, &err->s_Header);
  end_action();
  return spm2_52GetBackRecepContext();
}

// ---- requests served in the idle-type states ----------------------------------------------------------
const t_OperationDescriptor* spm_ServicesReq(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  to_requester(APPI_SMS_SERVICES_CNF, services_message());
  return spm2_52GetBackRecepContext();
}

const t_OperationDescriptor* spm_NewStatus(t_FsmObject*) {
  services_ind();
  return nullptr;
}

const t_OperationDescriptor* spm_MemoryAvailCnf(t_FsmObject*) {
  spm2_85UpdateSmssFileExt(0);
  return nullptr;
}

const t_OperationDescriptor* spm_Ignore(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor* spm_ForwardSimError(t_FsmObject* obj) {
  acc2_101ForwSimError(SPM_PROCESS, obj->u_ReceivedObj.p_MessageAddress);
  return nullptr;
}

const t_OperationDescriptor* spm1_00UnexpectedEvent(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, SPM_PROCESS, a_spm_States, obj);
  return nullptr;
}

// ---- the send path -------------------------------------------------------------------------------------------
u8 spm2_136GetBearerToUse(u8 asked) {
  if (asked == 1 && dcm2_5GetGprsNetworkAvailability() != DCM_GPRS_NETWORK_AVAILABLE) return 0;
  return asked;
}

void release_send() {
  upv0_22FreeBuffer(&p_spm_AppiSendMsgReq);
  upv0_22FreeBuffer(&p_spm_AppiSendMsgPduReq);
  upv0_22FreeBuffer(&v_spm_StoreSmsToRetry);
  v_spm_SmsSendingAttempt = 0;
}

// The state a transmission waits in: the send started before the idle state or in it.
const t_OperationDescriptor* waiting_state() {
  return s_spm_RecepContext.a_CurrentState == a_spm_InitWithoutSmsPpMt ? a_spm_WaitCmrCnfForInit
                                                                        : a_spm_WaitCmrCnfForIdle;
}

const t_OperationDescriptor* finish_send() {
  release_send();
  end_action();
  return spm2_52GetBackRecepContext();
}

void send_cnf() {
  auto* m = upv0_3NewMessage<t_spm_AppiSendMsgCnf>();
  const t_spm_AppiSendMsgReq* r = p_spm_AppiSendMsgReq;
  m->v_MessageNumber = r->v_MessageNumber;
  m->v_BearerType = r->v_BearerType;
  m->v_MessageStatus = r->v_MessageStatus;
  m->s_ServCentAdd = r->s_ServCentAdd;
  m->u_MsgTPDU = r->u_MsgTPDU;
  to_requester(APPI_SMS_SEND_MSG_CNF, m);
}

void send_err(u8 select, u8 cause, const t_upv_AlphaId* alpha) {
  auto* m = upv0_3NewMessage<t_spm_AppiSendMsgErr>();
  const t_spm_AppiSendMsgReq* r = p_spm_AppiSendMsgReq;
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->v_BearerType = r->v_BearerType;
  m->v_MessageStatus = r->v_MessageStatus;
  m->s_ServCentAdd = r->s_ServCentAdd;
  m->u_MsgTPDU = r->u_MsgTPDU;
  if (alpha != nullptr) {
    m->s_AlphaId = *alpha;
  } else {
    m->s_AlphaId.v_Alphabet = 4;
  }
  to_requester(APPI_SMS_SEND_MSG_ERR, m);
}

void send_pdu_err(u8 select, u8 cause, const t_upv_AlphaId* alpha) {
  auto* m = upv0_3NewMessage<t_spm_AppiSendMsgPduErr>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->v_BearerType = p_spm_AppiSendMsgPduReq->v_BearerType;
  std::memcpy(m->a_LengthAndMessagePdu, p_spm_AppiSendMsgPduReq->a_LengthAndMessagePdu, SPM_LENGTH_AND_PDU);
  if (alpha != nullptr) {
    m->s_AlphaId = *alpha;
  } else {
    m->s_AlphaId.v_Alphabet = 4;
  }
  to_requester(APPI_SMS_SEND_MSG_PDU_ERR, m);
}

// The refusal of the running send (cause select 16).
const t_OperationDescriptor* refuse(u8 cause) {
  if (v_spm_CurrentAction == SPM_ACTION_SEND) {
    send_err(SPM_CAUSE_SELECT, cause, nullptr);
  } else {
    send_pdu_err(SPM_CAUSE_SELECT, cause, nullptr);
  }
  return finish_send();
}

void long_number(t_upv_PhoneNumber* to, const t_upv_ShortPhoneNumber& from) {
  std::memset(to, 0, sizeof *to);
  to->v_TonNpi = from.v_TonNpi;
  to->v_Config = from.v_Config;
  std::memcpy(to->a_PhoneNumber, from.a_PhoneNumber, sizeof from.a_PhoneNumber - 1);
}

void short_number(t_upv_ShortPhoneNumber* to, const t_upv_PhoneNumber& from) {
  std::memset(to, 0, sizeof *to);
  to->v_TonNpi = from.v_TonNpi;
  to->v_Config = from.v_Config;
  std::memcpy(to->a_PhoneNumber, from.a_PhoneNumber, sizeof to->a_PhoneNumber - 1);
}

void check_restriction(u8 cmd, const t_upv_ShortPhoneNumber& sca, const t_upv_ShortPhoneNumber& dest) {
  auto* m = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
  m->v_RestrictionType = 3;
  m->v_RestrictionCmd = cmd;
  long_number(&m->u_RestrictionData.s_SmsRestriction.s_ServCentAdd, sca);
  long_number(&m->u_RestrictionData.s_SmsRestriction.s_DestAdd, dest);
  Rtk05_2SendMsgToProcess(SPM_PROCESS, SPM_ACC_PROCESS, SPV_CHECK_RESTRICTION_REQ, m);
}

// Service 3 when a status report is asked for, else 2.
bool send_service_usable(u8 srr) { return upv_AccessMayBeMade(spm2_4GetServiceStatus(srr != 0 ? 3 : 2)); }

// 0 when the message may be sent, else the cause of the refusal.
u8 spm2_43CheckValiditySmsForSending(const t_spm_AppiSendMsgReq* r) {
  if (r->v_MessageStatus != SPM_STATUS_SENT && r->v_MessageStatus != SPM_STATUS_TO_BE_SENT) return SPM_CAUSE_INVALID;
  char text[sizeof r->s_ServCentAdd.a_PhoneNumber];
  std::memcpy(text, r->u_MsgTPDU.s_DestAdd.a_PhoneNumber, sizeof text);
  text[sizeof text - 1] = 0;
  if (upv0_62CheckPhoneNumToNetwork(text) == 0xFF) return SPM_CAUSE_INVALID;
  std::memcpy(text, r->s_ServCentAdd.a_PhoneNumber, sizeof text);
  text[sizeof text - 1] = 0;
  if (upv0_62CheckPhoneNumToNetwork(text) == 0xFF) return SPM_CAUSE_INVALID_SCA;
  if (r->u_MsgTPDU.s_DCS.v_Alphabet > SPM_ALPHABET_UCS2 || r->u_MsgTPDU.s_DCS.v_Class > SPM_CLASS_NONE) {
    return SPM_CAUSE_INVALID;
  }
  return 0;
}

const t_OperationDescriptor* spm_SendMsgReq(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  start_action(SPM_ACTION_SEND);
  auto* req = const_cast<t_spm_AppiSendMsgReq*>(received<t_spm_AppiSendMsgReq>(obj));
  req->v_BearerType = spm2_136GetBearerToUse(req->v_BearerType);
  v_spm_BearerUsed = req->v_BearerType;
  RtkLinkMemory(req);
  p_spm_AppiSendMsgReq = req;
  if (!send_service_usable(req->u_MsgTPDU.v_BitFieldByte1.v_SRR)) return refuse(SPM_CAUSE_SERVICE);
  const u8 cause = spm2_43CheckValiditySmsForSending(req);
  if (cause != 0) return refuse(cause);
  check_restriction(req->v_RestrictionCmd, req->s_ServCentAdd, req->u_MsgTPDU.s_DestAdd);
  return a_spm_WaitRsp;
}

// The PDU of a send request: its SUBMIT decoded (0 when it is no valid SUBMIT).
u8 decode_pdu(const t_spm_AppiSendMsgPduReq* req, t_spm_Sms* sms) {
  const u8* p = req->a_LengthAndMessagePdu;
  if (p[0] < 2 || p[0] > SPM_PDU_MAX || p[1] > SPM_SCA_MAX || 2u + p[1] >= 1u + p[0]) return 0;
  if (spm2_155GetTypePDU(p[2u + p[1]]) != SPM_TPDU_SUBMIT) return 0;
  return spm2_5DecodeSms(p + 1, p[0], sms, SPM_STATUS_TO_BE_SENT);
}

const t_OperationDescriptor* spm_SendMsgPduReq(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  start_action(SPM_ACTION_SEND_PDU);
  auto* req = const_cast<t_spm_AppiSendMsgPduReq*>(received<t_spm_AppiSendMsgPduReq>(obj));
  req->v_BearerType = spm2_136GetBearerToUse(req->v_BearerType);
  v_spm_BearerUsed = req->v_BearerType;
  RtkLinkMemory(req);
  p_spm_AppiSendMsgPduReq = req;
  // An empty service centre would take the default parameter record's: without a usable
  // parameter file there is none.
  if (req->a_LengthAndMessagePdu[1] == 0 && !upv_AccessMayBeMade(spm2_4GetServiceStatus(4))) {
    return refuse(SPM_CAUSE_SERVICE);
  }
  t_spm_Sms sms;
  if (decode_pdu(req, &sms) == 0) return refuse(SPM_CAUSE_INVALID);
  if (!send_service_usable(sms.u_SmsTPDU.s_Submit.v_BitFieldByte1.v_SRR)) return refuse(SPM_CAUSE_SERVICE);
  check_restriction(req->v_RestrictionCmd, sms.s_ServCentAdd, sms.u_SmsTPDU.s_Submit.s_DestAdd);
  return a_spm_WaitRsp;
}

void transmit(const u8* length_and_pdu) {
  auto* m = upv0_3NewMessage<T_capi_sms_TransmitReq>();
  m->v_BearerService = v_spm_BearerUsed;
  std::memcpy(m->a_CmMessage, length_and_pdu, 1u + length_and_pdu[0]);
  Rtk05_2SendMsgToProcess(SPM_PROCESS, SPM_CMR_PROCESS, T_CAPI_SMS_TRANSMIT_REQ, m);
}

const t_OperationDescriptor* spm_RestrictionCnf(t_FsmObject*) {
  if (v_spm_CurrentAction != SPM_ACTION_SEND && v_spm_CurrentAction != SPM_ACTION_SEND_PDU) {
    spm_ReportNonFatal(SPM_ERR_UNEXPECTED_RESTRICTION);
    return spm2_52GetBackRecepContext();
  }
  v_spm_MsgRef = static_cast<u8>(v_spm_MsgRef + 1);
  spm2_85UpdateSmssFileExt(s_spm_Flags.v_MemCapaExceeded);
  u8 encoded[SPM_LENGTH_AND_PDU];
  if (v_spm_CurrentAction == SPM_ACTION_SEND) {
    p_spm_AppiSendMsgReq->u_MsgTPDU.v_MsgRef = v_spm_MsgRef;
    t_spm_Sms sms;
    std::memset(&sms, 0, sizeof sms);
    sms.v_Status = SPM_STATUS_TO_BE_SENT;
    sms.s_ServCentAdd = p_spm_AppiSendMsgReq->s_ServCentAdd;
    sms.u_SmsTPDU.s_Submit = p_spm_AppiSendMsgReq->u_MsgTPDU;
    if (spm2_35EncodeSms(&sms, encoded, sizeof encoded) == 0) return refuse(SPM_CAUSE_INVALID);
    if (v_spm_SmsSendingAttempt == 0) {
      v_spm_StoreSmsToRetry = static_cast<u8*>(RtkGetMemory(SPM_LENGTH_AND_PDU));
      std::memcpy(v_spm_StoreSmsToRetry, encoded, SPM_LENGTH_AND_PDU);
    }
  } else {
    u8* pdu = p_spm_AppiSendMsgPduReq->a_LengthAndMessagePdu;
    pdu[2u + pdu[1] + 1] = v_spm_MsgRef;  // TP-MR, after the first octet
    std::memcpy(encoded, pdu, SPM_LENGTH_AND_PDU);
  }
  transmit(encoded);
  return waiting_state();
}

const t_OperationDescriptor* spm_RestrictionErr(t_FsmObject* obj) {
  const auto* err = received<t_upv_CheckRestrictionErr>(obj);
  if (v_spm_CurrentAction != SPM_ACTION_SEND && v_spm_CurrentAction != SPM_ACTION_SEND_PDU) {
    spm_ReportNonFatal(SPM_ERR_UNEXPECTED_RESTRICTION);
    return spm2_52GetBackRecepContext();
  }
  const bool sim = err->v_CauseSelect == kSimCauseSelect;
  const bool modified = sim && err->v_Cause == 12;
  const t_upv_AlphaId* alpha = sim && (err->v_Cause == 11 || err->v_Cause == 12) ? &err->s_AlphaId : nullptr;
  const t_upv_SmsRestriction& data = err->u_RestrictionData.s_SmsRestriction;
  if (v_spm_CurrentAction == SPM_ACTION_SEND) {
    if (modified) {
      short_number(&p_spm_AppiSendMsgReq->s_ServCentAdd, data.s_ServCentAdd);
      short_number(&p_spm_AppiSendMsgReq->u_MsgTPDU.s_DestAdd, data.s_DestAdd);
    }
    send_err(err->v_CauseSelect, err->v_Cause, alpha);
  } else {
    if (modified) {
      t_upv_ShortPhoneNumber n;
      short_number(&n, data.s_ServCentAdd);
      spm2_101EncodeNewScaInLengthAndMsgPdu(p_spm_AppiSendMsgPduReq->a_LengthAndMessagePdu, &n);
      short_number(&n, data.s_DestAdd);
      spm2_112EncodeNewDaInLengthAndMsgPdu(p_spm_AppiSendMsgPduReq->a_LengthAndMessagePdu, &n);
    }
    send_pdu_err(err->v_CauseSelect, err->v_Cause, alpha);
  }
  return finish_send();
}

const t_OperationDescriptor* spm_TransmitCnf(t_FsmObject* obj) {
  const auto* cnf = received<T_capi_sms_TransmitCnf>(obj);
  if (v_spm_CurrentAction == SPM_ACTION_SEND_PDU) {
    if (cnf->v_CauseSelect == 0) {
      auto* m = upv0_3NewMessage<t_spm_AppiSendMsgPduCnf>();
      m->v_BearerType = p_spm_AppiSendMsgPduReq->v_BearerType;
      std::memcpy(m->a_LengthAndMessagePdu, p_spm_AppiSendMsgPduReq->a_LengthAndMessagePdu, SPM_LENGTH_AND_PDU);
      to_requester(APPI_SMS_SEND_MSG_PDU_CNF, m);
    } else {
      send_pdu_err(cnf->v_CauseSelect, cnf->v_Cause, nullptr);
    }
    return finish_send();
  }
  if (v_spm_CurrentAction != SPM_ACTION_SEND) {
    spm_ReportNonFatal(SPM_ERR_UNEXPECTED_TRANSMIT);
    return nullptr;
  }
  if (cnf->v_CauseSelect == 0) {
    p_spm_AppiSendMsgReq->v_MessageStatus = SPM_STATUS_SENT;
    send_cnf();
    return finish_send();
  }
  if (v_spm_SmsSendingAttempt < SPM_MAX_RETRANSMISSIONS && v_spm_StoreSmsToRetry != nullptr) {
    ++v_spm_SmsSendingAttempt;
    tra1_3trace(SPM_PROCESS, "transmission failed (%u, %u): retransmission %u", unsigned(cnf->v_CauseSelect),
                unsigned(cnf->v_Cause), unsigned(v_spm_SmsSendingAttempt));
    RtkStartTimer(SPM_RETRY_TIMER, Rtk06_3DetermineTaskNumber(SPM_PROCESS), SPM_RETRY_TICKS, 0, 1);
    return nullptr;
  }
  send_err(cnf->v_CauseSelect, cnf->v_Cause, nullptr);
  return finish_send();
}

const t_OperationDescriptor* spm_RetryTimer(t_FsmObject*) {
  if (v_spm_StoreSmsToRetry != nullptr) transmit(v_spm_StoreSmsToRetry);
  return nullptr;
}

// The held request, the stored copy and a running retry timer go with an abort: a later
// transmit confirm is an unexpected one, a later expiry cannot come.
const t_OperationDescriptor* spm_AbortReq(t_FsmObject*) {
  RtkStopTimer(SPM_RETRY_TIMER);
  release_send();
  end_action();
  spm2_52GetBackRecepContext();
  return a_spm_InitWithSmsPpMtAndIdle;
}

// ---- names ---------------------------------------------------------------------------------------------------
constexpr t_NameRow a_spm_OperationNames[] = {
    {APPI_SMS_SERVICES_REQ, "APPI_SMS_SERVICES_REQ"},
    {APPI_SMS_SEND_MSG_REQ, "APPI_SMS_SEND_MSG_REQ"},
    {APPI_SMS_SEND_MSG_PDU_REQ, "APPI_SMS_SEND_MSG_PDU_REQ"},
    {APPI_SMS_ABORT_REQ, "APPI_SMS_ABORT_REQ"},
    {SPM_RETRY_TIMER_OP, "SPM_RETRY_TIMER"},
    {T_CAPI_SMS_TRANSMIT_CNF, "T_capi_sms_TransmitCnf"},
    {T_CAPI_SMS_MEMORY_AVAIL_CNF, "T_capi_sms_MemoryAvailCnf"},
    {SPV_SMS_START_INIT_SMSS_REQ, "SPV_SMS_START_INIT_SMSS_REQ"},
    {SPV_CHECK_RESTRICTION_CNF, "SPV_CHECK_RESTRICTION_CNF"},
    {SPV_CHECK_RESTRICTION_ERR, "SPV_CHECK_RESTRICTION_ERR"},
    {SPV_NEW_STATUS_IND, "SPV_NEW_STATUS_IND"},
    {MOBI_SAP_BINARY_READ_CNF, "MOBI_SAP_BINARY_READ_CNF"},
    {MOBI_SAP_BINARY_READ_ERR, "MOBI_SAP_BINARY_READ_ERR"},
    {MOBI_SAP_BINARY_UPDATE_CNF, "MOBI_SAP_BINARY_UPDATE_CNF"},
    {MOBI_SAP_BINARY_UPDATE_ERR, "MOBI_SAP_BINARY_UPDATE_ERR"},
};

constexpr t_StateName a_spm_StateNames[] = {
    {a_spm_InitWithoutSmsPpMt, "a_spm_InitWithoutSmsPpMt"},
    {a_spm_InitWithSmsPpMtAndIdle, "a_spm_InitWithSmsPpMtAndIdle"},
    {a_spm_InitSmss, "a_spm_InitSmss"},
    {a_spm_WaitRsp, "a_spm_WaitRsp"},
    {a_spm_WaitCmrCnfForInit, "a_spm_WaitCmrCnfForInit"},
    {a_spm_WaitCmrCnfForIdle, "a_spm_WaitCmrCnfForIdle"},
};

constexpr t_OperationType kSmmBinaryReadCnf = 0x32C9;
constexpr t_OperationType kSmmBinaryUpdateCnf = 0x32D1;

}  // namespace

// ---- states ------------------------------------------------------------------------------------------------------
// Mobile-terminated messages not yet accepted: every operation not listed waits.
const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[] = {
    RTK_FSM_ROW(spm_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spm_StartInitSmss, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSS_REQ),
    RTK_FSM_ROW(spm_SendMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_REQ),
    RTK_FSM_ROW(spm_ServicesReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SERVICES_REQ),
    RTK_FSM_ROW(spm_SendMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_MemoryAvailCnf, nullptr, T_CAPI_SMS_MEMORY_AVAIL_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, kSmmBinaryUpdateCnf),
    RTK_FSM_ROW(spm_ForwardSimError, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_InitWithSmsPpMtAndIdle[] = {
    RTK_FSM_ROW(spm_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spm_StartInitSmss, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSS_REQ),
    RTK_FSM_ROW(spm_SendMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_REQ),
    RTK_FSM_ROW(spm_ServicesReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SERVICES_REQ),
    RTK_FSM_ROW(spm_SendMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_MemoryAvailCnf, nullptr, T_CAPI_SMS_MEMORY_AVAIL_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, kSmmBinaryUpdateCnf),
    RTK_FSM_ROW(spm_ForwardSimError, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    RTK_FSM_ROW(spm_TransmitCnf, nullptr, T_CAPI_SMS_TRANSMIT_CNF),
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_InitSmss[] = {
    RTK_FSM_ROW(spm_SmssReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spm_SmssReadCnf, RTK_NEXT_STATE_FROM_HANDLER, kSmmBinaryReadCnf),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_WaitRsp[] = {
    RTK_FSM_ROW(spm_RestrictionCnf, RTK_NEXT_STATE_FROM_HANDLER, SPV_CHECK_RESTRICTION_CNF),
    RTK_FSM_ROW(spm_RestrictionErr, RTK_NEXT_STATE_FROM_HANDLER, SPV_CHECK_RESTRICTION_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_WaitCmrCnfForInit[] = {
    RTK_FSM_ROW(spm_RetryTimer, nullptr, SPM_RETRY_TIMER_OP),
    RTK_FSM_ROW(spm_TransmitCnf, RTK_NEXT_STATE_FROM_HANDLER, T_CAPI_SMS_TRANSMIT_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, kSmmBinaryUpdateCnf),
    RTK_FSM_ROW(spm_ForwardSimError, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

// As a_spm_WaitCmrCnfForInit, and an abort returns to the idle state.
const t_OperationDescriptor a_spm_WaitCmrCnfForIdle[] = {
    RTK_FSM_ROW(spm_AbortReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_ABORT_REQ),
    {{.p_Function = nullptr}, a_spm_WaitCmrCnfForInit, RTK_OP_CONTINUE},
};

const t_ProcessNames s_NAMES_SPM = {"SPM", a_spm_StateNames, a_spm_OperationNames, {}};

// ---- public calls -------------------------------------------------------------------------------------------
u8 spm2_4GetServiceStatus(u8 service) {
  const u8 init = init_state_of(service);
  if (init == kInitNone) return 0;
  if (init == kInitRunning) return 33;
  u8 answer = 0;
  switch (service) {
    case 0: answer = access(kIdxSms); break;
    case 1: answer = access(kIdxSms | UPV_UPDATE_ACCESS); break;
    case 2: answer = access(kIdxSmss | UPV_UPDATE_ACCESS); break;
    case 3: {
      const u8 send = spm2_4GetServiceStatus(2);
      if (!upv_AccessMayBeMade(send)) return send;
      return s_spm_Where.v_StatusReport == 2 ? UPV_VERDICT_ALLOWED : access(kIdxSmsr | UPV_UPDATE_ACCESS);
    }
    case 4: answer = access(kIdxSmsp); break;
    default: answer = access(kIdxSmsp | UPV_UPDATE_ACCESS); break;
  }
  if (init == kInitFailed && (service == 0 || service == 2 || service == 4)) {
    return upv_AccessMayBeMade(answer) ? UPV_VERDICT_REFUSED : answer;
  }
  return answer;
}

void spm2_85UpdateSmssFileExt(u8 memory_full) {
  s_spm_Flags.v_MemCapaExceeded = memory_full;
  if (v_spm_SmssFileLength == 0) return;  // not read: its length is not known
  u8 data[256];
  const u16 length = v_spm_SmssFileLength < sizeof data ? v_spm_SmssFileLength : sizeof data;
  std::memset(data, 0xFF, length);
  data[0] = v_spm_MsgRef;
  if (length > 1) data[1] = memory_full != 0 ? 0xFE : 0xFF;
  upv1_16SimAllowedBinaryUpdReq(SPM_PROCESS, kIdxSmss, length, data, length, 0);
}

u8 spm_MsgRef() { return v_spm_MsgRef; }

void spm0_0InitProcess() {
  s_spm_InitStatus = t_spm_InitStatus{};
  s_spm_Flags = t_spm_Flags{};
  s_spm_Where = t_spm_Where{};
  v_spm_SmssFileLength = 0;
  v_spm_MsgRef = 0;
  s_spm_RecepContext = s_spm_OldRecepContext = s_spm_VeryOldRecepContext = t_upv_RcvObject{};
  v_spm_CurrentAction = kNoAction;
  v_spm_AbortedAction = kNoAction;
  p_spm_AppiSendMsgReq = nullptr;
  p_spm_AppiSendMsgPduReq = nullptr;
  v_spm_StoreSmsToRetry = nullptr;
  v_spm_SmsSendingAttempt = 0;
  v_spm_BearerUsed = 0;
  spm2_0InitCodec();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPM_PROCESS, &instance);
}
