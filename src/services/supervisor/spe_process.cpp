// The security supervisor process SPE (see supervisor/spe.h).
#include "supervisor/spe.h"

#include <cstring>

#include "init/defense.h"
#include "sim/sap.h"
#include "startup/startup.h"
#include "supervisor/rap.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"
#include "upv_internal.h"

namespace {

constexpr u8 kModule = 104;
constexpr t_OperationType kNewStatusInd = 0x9893;  // SPV_NEW_STATUS_IND, from ACC
constexpr u32 SPE_ERR_BAD_CODE_ID = 0x68010400;
constexpr u32 SPE_ERR_BAD_OPERATION = 0x68017200;
constexpr t_ProcessName kAcc = 37;
constexpr t_ProcessName kSap = 20;
constexpr t_ProcessName kMmi = 54;
constexpr t_OperationType kStartInitCnf = 0x9601;
constexpr u8 kGsmDirectory = UPV_IDX_DF_GSM;

// Which operation a request asks (the availability and the checks depend on it).
enum t_spe_Operation : u8 { SPE_OP_VERIFY, SPE_OP_UNBLOCK, SPE_OP_CHANGE, SPE_OP_ENABLE, SPE_OP_DISABLE };

// The request being served.
struct t_spe_CurrCtxt {
  t_upv_RcvObject s_Rcv;
  u8 v_PinId;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_Reconfiguration;  // 1: ACC's reconfiguration, answered as such
};
t_spe_CurrCtxt s_spe_CurrCtxt;
// The status query being served: its answer, filled when the directory's status comes.
t_spe_AppiPinStatusCnf* p_spe_StatusCnf;
t_upv_RcvObject s_spe_StatusRcv;

// The start-init request being answered, and the flags.
struct t_spe_Flags {
  u8 v_PhaseClass;        // 1 phase 1, 2 phase 2 or later; 0 not told yet
  u8 v_Chv1Known;         // CHV1 information known (its start-init was served)
  u8 v_DisablingService;  // the last published availability of CHV1 disabling
};
t_spe_Flags s_spe_Flags;
u8 v_spe_SimCardConfiguration;
// The code of the request in progress that becomes the kept CHV1 once the card accepts it.
char a_spe_Chv1ReconfValue[SPE_CODE_SIZE];

// ---- the kept CHV1 --------------------------------------------------------------------------------------
// Three copies in the protected area; an empty first character means none.
char* kept_copy(u32 n) { return din2_Protected()->a_spe_Chv1Code[n]; }

void forget_chv1() {
  for (u32 n = 0; n < 3; ++n) std::memset(kept_copy(n), 0, SPE_CODE_SIZE);
}

void keep_chv1() {
  for (u32 n = 0; n < 3; ++n) std::memcpy(kept_copy(n), a_spe_Chv1ReconfValue, SPE_CODE_SIZE);
}

bool chv1_kept() {
  if (kept_copy(0)[0] == 0) return false;
  return std::memcmp(kept_copy(0), kept_copy(1), SPE_CODE_SIZE) == 0 &&
         std::memcmp(kept_copy(0), kept_copy(2), SPE_CODE_SIZE) == 0;
}

void set_reconf_value(const char* code) {
  std::memset(a_spe_Chv1ReconfValue, 0, sizeof a_spe_Chv1ReconfValue);
  for (u32 i = 0; i + 1 < SPE_CODE_SIZE && code[i] != 0; ++i) a_spe_Chv1ReconfValue[i] = code[i];
}

// ---- codes, status and availability --------------------------------------------------------------------
struct t_spe_LengthRule {
  u8 v_PinId;
  u8 v_Min;
  u8 v_Max;
};
constexpr t_spe_LengthRule a_spe_LengthRules[] = {
    {SPE_CHV1, 4, 8}, {SPE_CHV2, 4, 8}, {SPE_UNBLOCK_CHV1, 8, 8}, {SPE_UNBLOCK_CHV2, 8, 8}};

const t_spe_LengthRule* length_rule(u8 id) {
  for (const t_spe_LengthRule& r : a_spe_LengthRules)
    if (r.v_PinId == id) return &r;
  return nullptr;
}

u8 code_length(const char* code) {
  u8 n = 0;
  while (n < SPE_CODE_SIZE && code[n] != 0) ++n;
  return n;
}

// The status of a code and its attempts from the GSM directory's status response.
t_spe_PinStatus spe1_108GetChvStatus(u8 id, const u8* response, u8 length) {
  t_spe_PinStatus s{id, SPE_ENABLED, 0xFF, 0, 0, 0xFF};
  const t_spe_LengthRule* rule = length_rule(id);
  if (rule != nullptr) {
    s.v_MinLength = rule->v_Min;
    s.v_MaxLength = rule->v_Max;
  }
  if (response == nullptr || length < 22) {
    s.v_PinStatus = 0xFF;
    return s;
  }
  auto initialised = [&](u32 at) { return (response[at] & 0x80) != 0; };
  auto attempts = [&](u32 at) { return u8(response[at] & 0x0F); };
  // Status bytes 18 to 21: CHV1, its unblocking key, CHV2, its unblocking key.
  const u32 code_at = (id == SPE_CHV2 || id == SPE_UNBLOCK_CHV2) ? 20 : 18;
  const u32 key_at = code_at + 1;
  if ((id == SPE_CHV2 || id == SPE_UNBLOCK_CHV2) && s_spe_Flags.v_PhaseClass != 2) {
    s.v_PinStatus = s_spe_Flags.v_PhaseClass;
    return s;
  }
  switch (id) {
    case SPE_CHV1:
    case SPE_CHV2:
      s.v_PinTries = attempts(code_at);
      s.v_UnbckSimAttempt = attempts(key_at);
      if (!initialised(code_at)) {
        s.v_PinStatus = SPE_NOT_INITIALISED;
      } else if (s.v_PinTries == 0) {
        s.v_PinStatus = SPE_BLOCKED;
      } else if (id == SPE_CHV1 && (response[13] & 0x80) != 0) {
        s.v_PinStatus = SPE_DISABLED;
      }
      break;
    case SPE_UNBLOCK_CHV1:
    case SPE_UNBLOCK_CHV2:
      s.v_PinTries = attempts(key_at);
      s.v_UnbckSimAttempt = attempts(key_at);
      if (!initialised(key_at) || !initialised(code_at)) {
        s.v_PinStatus = SPE_NOT_INITIALISED;
      } else if (s.v_PinTries == 0) {
        s.v_PinStatus = SPE_BLOCKED;
      }
      break;
    default:
      break;
  }
  return s;
}

// The CHV1 disabling service: 2 allowed, 1 not.
u8 disabling_service() {
  return upv1_8ActivationStatus(UPV_IDX_SRV_CHV1_DISABLING) == UPV_AVAILABLE ? 2 : 1;
}

// 0 not known yet, 1 not available, 2 available.
u8 spe1_114GetServiceInfo(u8 id, u8 operation) {
  if (v_spe_SimCardConfiguration == SPE_CARD_UNKNOWN) return 0;
  if (v_spe_SimCardConfiguration == SPE_NO_CARD) return 1;
  const u8 code = (id & 0x10) != 0 ? u8(id - 16) : id;
  switch (operation) {
    case SPE_OP_VERIFY:
    case SPE_OP_UNBLOCK:
    case SPE_OP_CHANGE:
      if (code == SPE_CHV1) return s_spe_Flags.v_Chv1Known != 0 ? 2 : 0;
      return s_spe_Flags.v_PhaseClass;
    case SPE_OP_ENABLE:
    case SPE_OP_DISABLE:
      if (id != SPE_CHV1) return 1;
      if (s_spe_Flags.v_Chv1Known == 0) return 0;
      return operation == SPE_OP_DISABLE ? disabling_service() : 2;
    default:
      upv_ReportFatal(SPE_ERR_BAD_OPERATION);
      return 0;
  }
}

// The length and digit checks of one code.
u8 check_one(u8 id, const char* code) {
  const t_spe_LengthRule* rule = length_rule(id);
  if (rule == nullptr) {
    upv_ReportFatal(SPE_ERR_BAD_CODE_ID);
    return SPE_CAUSE_LENGTH;
  }
  const u8 n = code_length(code);
  if (n < rule->v_Min || n > rule->v_Max) return SPE_CAUSE_LENGTH;
  char text[SPE_CODE_SIZE + 1] = {};
  std::memcpy(text, code, n);
  const u8 digits = upv0_60CheckDigitFormat(text);
  // The copy leaves no code on the stack (a crash record keeps stack words).
  volatile char* wipe = text;
  for (u32 i = 0; i < sizeof text; ++i) wipe[i] = 0;
  return digits != 0 ? SPE_CAUSE_DIGITS : SPE_CAUSE_OK;
}

u8 spe1_103CheckPinCode(u8 id, u8 operation, const char* code) {
  // A code this supervisor does not own (an application's request) is refused as not
  // available; it is reported, but it does not stop the handset.
  if (length_rule(id) == nullptr) {
    upv_ReportNonFatal(SPE_ERR_BAD_CODE_ID);
    return SPE_CAUSE_NOT_AVAILABLE;
  }
  if (spe1_114GetServiceInfo(id, operation) != 2) return SPE_CAUSE_NOT_AVAILABLE;
  return check_one(id, code);
}

// The two new codes of a change or an unblocking, for the code `id`.
u8 spe1_104TestNewCodes(u8 id, const char* first, const char* second) {
  const u8 a = check_one(id, first);
  if (a != SPE_CAUSE_OK) return a;
  const u8 b = check_one(id, second);
  if (b != SPE_CAUSE_OK) return b;
  if (code_length(first) != code_length(second) || std::memcmp(first, second, code_length(first)) != 0)
    return SPE_CAUSE_MISMATCH;
  return SPE_CAUSE_OK;
}

// A code as the card takes it: its digits (a 'P' ends it), padded with 0xFF.
void card_code(u8* out, const char* code) {
  std::memset(out, 0xFF, 8);
  for (u32 i = 0; i < 8 && code[i] >= '0' && code[i] <= '9'; ++i) out[i] = u8(code[i]);
}

// ---- messages -------------------------------------------------------------------------------------------
void send_to(const t_upv_RcvObject& to, t_OperationType op, void* msg) {
  if (to.v_ProcessName == kAcc) {
    Rtk05_2SendMsgToProcess(SPE_PROCESS, kAcc, op, msg);
  } else {
    rap1_01SendAppiMessage(SPE_PROCESS, 0, to.v_ProcessName, to.v_ProcessInst, op, msg);
  }
}

void spe1_115ServicesMgt(const t_upv_RcvObject* to) {
  auto* m = upv0_3NewMessage<t_upv_AppiServicesCnf>();
  m->v_ServiceBloc = 5;
  m->a_AccConditions[0] = spe1_114GetServiceInfo(SPE_CHV1, SPE_OP_VERIFY);
  m->a_AccConditions[1] = spe1_114GetServiceInfo(SPE_CHV1, SPE_OP_CHANGE);
  m->a_AccConditions[2] = spe1_114GetServiceInfo(SPE_CHV2, SPE_OP_VERIFY);
  m->a_AccConditions[3] = spe1_114GetServiceInfo(SPE_CHV2, SPE_OP_CHANGE);
  m->a_AccConditions[4] = spe1_114GetServiceInfo(SPE_CHV1, SPE_OP_ENABLE);
  m->a_AccConditions[5] = spe1_114GetServiceInfo(SPE_CHV1, SPE_OP_DISABLE);
  if (to != nullptr) {
    send_to(*to, APPI_SEC_SERVICES_CNF, m);
  } else {
    rap1_01SendAppiMessage(SPE_PROCESS, 0, kMmi, 0, APPI_SEC_SERVICES_IND, m);
  }
}

void ask_status() { upv1_0SimFileEnquireReq(SPE_PROCESS, kGsmDirectory, 0, nullptr); }

// The answer of the request in progress, from the status of its code.
void spe1_121SendMessage(const t_spe_PinStatus& st) {
  const t_spe_CurrCtxt& c = s_spe_CurrCtxt;
  t_OperationType op = c.s_Rcv.v_OperationType;
  if (c.v_CauseSelect == SPE_CAUSE_SELECT && c.v_Cause == SPE_CAUSE_OK) {
    auto* m = upv0_3NewMessage<t_spe_AppiPinCnf>();
    m->v_PinId = c.v_PinId;
    m->v_Status = st.v_PinStatus;
    m->v_PinTries = st.v_PinTries;
    m->v_UnbckCounter = st.v_UnbckSimAttempt;
    send_to(c.s_Rcv, t_OperationType(op + 1), m);
    return;
  }
  auto* m = upv0_3NewMessage<t_spe_AppiPinErr>();
  m->v_CauseSelect = c.v_CauseSelect;
  m->v_Cause = c.v_Cause;
  m->v_PinId = c.v_PinId;
  m->v_Status = st.v_PinStatus;
  m->v_PinTries = st.v_PinTries;
  m->v_UnbckCounter = st.v_UnbckSimAttempt;
  send_to(c.s_Rcv, t_OperationType(op + 2), m);
}

void send_pin_ind(t_OperationType op, u8 id) {
  auto* m = upv0_3NewMessage<t_spe_SpvPinInd>();
  m->v_PinId = id;
  Rtk05_2SendMsgToProcess(SPE_PROCESS, kAcc, op, m);
}

// ---- code operations ------------------------------------------------------------------------------------
const t_OperationDescriptor* after_checks(u8 cause) {
  s_spe_CurrCtxt.v_Cause = cause;
  if (cause == SPE_CAUSE_OK) return ar_spe_WaitSimAnswer;
  if (cause == SPE_CAUSE_NOT_AVAILABLE) {
    spe1_121SendMessage(t_spe_PinStatus{s_spe_CurrCtxt.v_PinId, 0xFF, 0xFF, 0, 0, 0xFF});
    return ar_spe_Init;
  }
  ask_status();
  return ar_spe_StatusUpdate;
}

void begin(t_FsmObject* obj, u8 id) {
  upv0_30StoreRcvMsg(obj, &s_spe_CurrCtxt.s_Rcv);
  s_spe_CurrCtxt.v_PinId = id;
  s_spe_CurrCtxt.v_CauseSelect = SPE_CAUSE_SELECT;
  s_spe_CurrCtxt.v_Cause = SPE_CAUSE_OK;
  s_spe_CurrCtxt.v_Reconfiguration = 0;
}

// Verify, enable and disable: one code.
void send_single(t_OperationType sap_op, u8 id, const char* code) {
  auto* r = upv0_3NewMessage<t_sap_PinVerifyReq>();
  r->v_PinId = id;
  card_code(r->a_PinCode, code);
  Rtk05_2SendMsgToProcess(SPE_PROCESS, kSap, sap_op, r);
}

const t_OperationDescriptor* spe_Single(t_FsmObject* obj) {
  auto* req = reinterpret_cast<t_spe_AppiPinVerifyReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_OperationType op = req->s_Header.s_FsmHeader.v_OperationType;
  begin(obj, req->v_PinId);
  const u8 operation = op == APPI_SEC_PIN_VERIFY_REQ ? SPE_OP_VERIFY : op == APPI_SEC_PIN_ENABLE_REQ ? SPE_OP_ENABLE
                                                                                                     : SPE_OP_DISABLE;
  const u8 cause = spe1_103CheckPinCode(req->v_PinId, operation, req->a_PinCode);
  if (cause == SPE_CAUSE_OK) {
    if (req->v_PinId == SPE_CHV1) set_reconf_value(req->a_PinCode);
    const t_OperationType sap = operation == SPE_OP_VERIFY   ? MOBI_SAP_PIN_VERIFY_REQ
                                : operation == SPE_OP_ENABLE ? MOBI_SAP_PIN_ENABLE_REQ
                                                             : MOBI_SAP_PIN_DISABLE_REQ;
    send_single(sap, req->v_PinId, req->a_PinCode);
  }
  std::memset(req->a_PinCode, 0, sizeof req->a_PinCode);  // the code leaves the request
  return after_checks(cause);
}

const t_OperationDescriptor* spe_Change(t_FsmObject* obj) {
  auto* req = reinterpret_cast<t_spe_AppiPinChangeReq*>(obj->u_ReceivedObj.p_MessageAddress);
  begin(obj, req->v_PinId);
  u8 cause = SPE_CAUSE_OK;
  if ((req->v_PinId & 0x10) != 0 && length_rule(req->v_PinId) != nullptr) {
    cause = SPE_CAUSE_KEY_CHANGE;
  } else {
    cause = spe1_103CheckPinCode(req->v_PinId, SPE_OP_CHANGE, req->a_OldPinCode);
    if (cause == SPE_CAUSE_OK) cause = spe1_104TestNewCodes(req->v_PinId, req->a_NewPinCode, req->a_New2PinCode);
  }
  if (cause == SPE_CAUSE_OK) {
    if (req->v_PinId == SPE_CHV1) set_reconf_value(req->a_NewPinCode);
    auto* r = upv0_3NewMessage<t_sap_PinChangeReq>();
    r->v_PinId = req->v_PinId;
    card_code(r->a_PinCode, req->a_OldPinCode);
    card_code(r->a_NewPinCode, req->a_NewPinCode);
    Rtk05_2SendMsgToProcess(SPE_PROCESS, kSap, MOBI_SAP_PIN_CHANGE_REQ, r);
  }
  std::memset(req->a_OldPinCode, 0, 3 * SPE_CODE_SIZE);
  return after_checks(cause);
}

const t_OperationDescriptor* spe_Unblock(t_FsmObject* obj) {
  auto* req = reinterpret_cast<t_spe_AppiPinUnblockReq*>(obj->u_ReceivedObj.p_MessageAddress);
  begin(obj, req->v_PukId);
  u8 cause = SPE_CAUSE_OK;
  if (req->v_PukId != SPE_UNBLOCK_CHV1 && req->v_PukId != SPE_UNBLOCK_CHV2) {
    cause = SPE_CAUSE_NOT_AVAILABLE;
  } else {
    cause = spe1_103CheckPinCode(req->v_PukId, SPE_OP_UNBLOCK, req->a_PukCode);
    if (cause == SPE_CAUSE_OK)
      cause = spe1_104TestNewCodes(u8(req->v_PukId - 16), req->a_NewPinCode, req->a_New2PinCode);
  }
  if (cause == SPE_CAUSE_OK) {
    if (req->v_PukId == SPE_UNBLOCK_CHV1) set_reconf_value(req->a_NewPinCode);
    auto* r = upv0_3NewMessage<t_sap_PinUnblockReq>();
    r->v_PukId = u8(req->v_PukId - 16);
    card_code(r->a_PukCode, req->a_PukCode);
    card_code(r->a_PinCode, req->a_NewPinCode);
    Rtk05_2SendMsgToProcess(SPE_PROCESS, kSap, MOBI_SAP_PIN_UNBLOCK_REQ, r);
  }
  std::memset(req->a_PukCode, 0, 3 * SPE_CODE_SIZE);
  return after_checks(cause);
}

// The card accepted the code.
const t_OperationDescriptor* spe_SimCnf(t_FsmObject* obj) {
  const t_OperationType op = obj->u_ReceivedObj.p_MessageAddress->v_OperationType;
  const u8 id = s_spe_CurrCtxt.v_PinId;
  if (op == MOBI_SAP_PIN_VERIFY_CNF || op == MOBI_SAP_PIN_UNBLOCK_CNF) {
    const u8 code = (id & 0x10) != 0 ? u8(id - 16) : id;
    if (code == SPE_CHV1) {
      send_pin_ind(SPV_SEC_PIN1_VERIFY_IND, id);
    } else {
      send_pin_ind(SPV_SEC_PIN_VERIFY_IND, code);
    }
  }
  if (id == SPE_CHV1 || id == SPE_UNBLOCK_CHV1) keep_chv1();
  std::memset(a_spe_Chv1ReconfValue, 0, sizeof a_spe_Chv1ReconfValue);
  ask_status();
  return ar_spe_StatusUpdate;
}

const t_OperationDescriptor* spe_SimErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  s_spe_CurrCtxt.v_CauseSelect = err->v_CauseSelect;
  s_spe_CurrCtxt.v_Cause = upv0_90DecodeSimErrorCause(err);
  std::memset(a_spe_Chv1ReconfValue, 0, sizeof a_spe_Chv1ReconfValue);
  ask_status();
  return ar_spe_StatusUpdate;
}

// The directory's status after a code operation: blocked codes are reported, the request
// is answered.
const t_OperationDescriptor* spe1_14StatusUpdate(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const auto* cnf = reinterpret_cast<const t_sap_FileEnquireCnf*>(m);
  const bool ok = m->v_OperationType == MOBI_SAP_FILE_ENQUIRE_CNF;
  const u8 id = s_spe_CurrCtxt.v_PinId;
  const t_spe_PinStatus st =
      length_rule(id) != nullptr ? spe1_108GetChvStatus(id, ok ? cnf->a_FileInfo : nullptr, ok ? cnf->v_LengthInfo : 0)
                                 : t_spe_PinStatus{id, 0xFF, 0xFF, 0, 0, 0xFF};
  if (st.v_PinStatus == SPE_BLOCKED && st.v_PinTries == 0) {
    if (id == SPE_CHV1) {
      send_pin_ind(SPV_SEC_PIN1_BLOCKED_IND, id);
      forget_chv1();
    } else {
      send_pin_ind(SPV_SEC_PIN_BLOCKED_IND, id);
    }
  }
  spe1_121SendMessage(st);
  return ar_spe_Init;
}

// ---- status query -----------------------------------------------------------------------------------------
const t_OperationDescriptor* spe_StatusReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_spe_AppiPinStatusReq*>(obj->u_ReceivedObj.p_MessageAddress);
  upv0_30StoreRcvMsg(obj, &s_spe_StatusRcv);
  upv0_22FreeBuffer(&p_spe_StatusCnf);
  p_spe_StatusCnf = upv0_3NewMessage<t_spe_AppiPinStatusCnf>();
  const u8 n = req->v_NbPin < 6 ? req->v_NbPin : 6;
  p_spe_StatusCnf->v_NbPin = n;
  for (u8 i = 0; i < n; ++i) p_spe_StatusCnf->a_PinList[i].v_PinId = req->a_PinIdList[i];
  ask_status();
  return ar_spe_WaitSimAnswer;
}

const t_OperationDescriptor* spe_StatusAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const auto* cnf = reinterpret_cast<const t_sap_FileEnquireCnf*>(m);
  const bool ok = m->v_OperationType == MOBI_SAP_FILE_ENQUIRE_CNF;
  t_spe_AppiPinStatusCnf* answer = p_spe_StatusCnf;
  p_spe_StatusCnf = nullptr;
  if (answer == nullptr) return ar_spe_Init;
  for (u8 i = 0; i < answer->v_NbPin; ++i) {
    t_spe_PinStatus& e = answer->a_PinList[i];
    e = length_rule(e.v_PinId) != nullptr
            ? spe1_108GetChvStatus(e.v_PinId, ok ? cnf->a_FileInfo : nullptr, ok ? cnf->v_LengthInfo : 0)
            : t_spe_PinStatus{e.v_PinId, SPE_ENABLED, 0xFF, 0, 0, 0xFF};
  }
  const bool to_acc = s_spe_StatusRcv.v_OperationType == SPV_SEC_PIN_STATUS_REQ;
  send_to(s_spe_StatusRcv, to_acc ? SPV_SEC_PIN_STATUS_CNF : APPI_SEC_PIN_STATUS_CNF, answer);
  return ar_spe_Init;
}

// ---- reconfiguration and start --------------------------------------------------------------------------
const t_OperationDescriptor* spe1_34RestartSpvSec(t_FsmObject* obj) {
  begin(obj, SPE_CHV1);
  s_spe_CurrCtxt.v_Reconfiguration = 1;
  if (!chv1_kept()) {
    forget_chv1();
    s_spe_CurrCtxt.v_Cause = SPE_CAUSE_NO_KEPT_CODE;
    ask_status();
    return ar_spe_StatusUpdate;
  }
  std::memcpy(a_spe_Chv1ReconfValue, kept_copy(0), SPE_CODE_SIZE);
  forget_chv1();
  send_single(MOBI_SAP_PIN_VERIFY_REQ, SPE_CHV1, a_spe_Chv1ReconfValue);
  tra1_3trace(SPE_PROCESS, "CHV1 presented again after a restart");
  return ar_spe_WaitSimAnswer;
}

const t_OperationDescriptor* spe1_4StartInitChv1Req(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_SpvMsgHeader);
  const u8 init_id = p[0];
  const u8 mode = p[1];
  s_spe_Flags.v_Chv1Known = 1;
  const u8 disabling = disabling_service();
  if (disabling != s_spe_Flags.v_DisablingService) {
    s_spe_Flags.v_DisablingService = disabling;
    spe1_115ServicesMgt(nullptr);
  }
  if (mode == 0xFF) {
    const t_ProcessName to = t_ProcessName(obj->u_ReceivedObj.p_MessageAddress->s_Transmitter & 0xFF);
    Rtk05_2SendMsgToProcess(SPE_PROCESS, to, kStartInitCnf, upv0_2BuildSpvMessage(2, init_id, 0xFF));
  }
  return nullptr;
}

const t_OperationDescriptor* spe_Services(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  spe1_115ServicesMgt(&rcv);
  return nullptr;
}

// ---- asynchronous events --------------------------------------------------------------------------------
const t_OperationDescriptor* spe_SimConfig(t_FsmObject* obj) {
  v_spe_SimCardConfiguration = reinterpret_cast<const t_spe_SpvByteInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_Value;
  if (v_spe_SimCardConfiguration == SPE_NO_CARD) spe1_115ServicesMgt(nullptr);
  return nullptr;
}

const t_OperationDescriptor* spe_SimPhase(t_FsmObject* obj) {
  const u8 phase = reinterpret_cast<const t_spe_SpvByteInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_Value;
  const u8 cls = phase < 2 ? 1 : 2;
  if (cls != s_spe_Flags.v_PhaseClass) {
    s_spe_Flags.v_PhaseClass = cls;
    spe1_115ServicesMgt(nullptr);
  }
  return nullptr;
}

const t_OperationDescriptor* spe_NewStatus(t_FsmObject*) {
  spe1_115ServicesMgt(nullptr);
  return nullptr;
}

extern const t_OperationDescriptor ar_spe_AsynchronousEvents[];
constexpr t_upv_FsmTable a_spe_States[] = {
    {ar_spe_Init}, {ar_spe_WaitSimAnswer}, {ar_spe_StatusUpdate}, {ar_spe_AsynchronousEvents}, {nullptr}};

const t_OperationDescriptor* spe_Unexpected(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, SPE_PROCESS, a_spe_States, obj);
  return nullptr;
}

constexpr t_OperationType a_spe_Requests[] = {
    APPI_SEC_PIN_STATUS_REQ, SPV_SEC_PIN_STATUS_REQ,  SPV_SEC_RECONFIGURATION_REQ, APPI_SEC_PIN_VERIFY_REQ,
    APPI_SEC_PIN_UNBLOCK_REQ, APPI_SEC_PIN_CHANGE_REQ, APPI_SEC_PIN_ENABLE_REQ,    APPI_SEC_PIN_DISABLE_REQ,
    APPI_SEC_SERVICES_REQ,   SPV_SEC_START_INIT_CHV1_REQ, 0xFFFF};

// The requests that carry a code show their header alone in traces and dumps.
constexpr t_tra_HiddenBody a_spe_HiddenBodies[] = {
    {APPI_SEC_PIN_VERIFY_REQ, 0, 0, nullptr}, {APPI_SEC_PIN_UNBLOCK_REQ, 0, 0, nullptr},
    {APPI_SEC_PIN_CHANGE_REQ, 0, 0, nullptr}, {APPI_SEC_PIN_ENABLE_REQ, 0, 0, nullptr},
    {APPI_SEC_PIN_DISABLE_REQ, 0, 0, nullptr},
};

constexpr t_NameRow a_spe_OperationNames[] = {
    {APPI_SEC_PIN_STATUS_REQ, "APPI_SEC_PIN_STATUS_REQ"},
    {APPI_SEC_PIN_VERIFY_REQ, "APPI_SEC_PIN_VERIFY_REQ"},
    {APPI_SEC_PIN_UNBLOCK_REQ, "APPI_SEC_PIN_UNBLOCK_REQ"},
    {APPI_SEC_PIN_CHANGE_REQ, "APPI_SEC_PIN_CHANGE_REQ"},
    {APPI_SEC_PIN_ENABLE_REQ, "APPI_SEC_PIN_ENABLE_REQ"},
    {APPI_SEC_PIN_DISABLE_REQ, "APPI_SEC_PIN_DISABLE_REQ"},
    {APPI_SEC_SERVICES_REQ, "APPI_SEC_SERVICES_REQ"},
    {SPV_SEC_PIN_STATUS_REQ, "SPV_SEC_PIN_STATUS_REQ"},
    {SPV_SEC_RECONFIGURATION_REQ, "SPV_SEC_RECONFIGURATION_REQ"},
    {SPV_SEC_SIM_CONFIG_IND, "SPV_SEC_SIM_CONFIG_IND"},
    {SPV_SEC_SIM_PHASE_IND, "SPV_SEC_SIM_PHASE_IND"},
    {SPV_SEC_START_INIT_CHV1_REQ, "SPV_SEC_START_INIT_CHV1_REQ"},
    {kNewStatusInd, "SPV_NEW_STATUS_IND"},
};

constexpr t_StateName a_spe_StateNames[] = {{ar_spe_Init, "ar_spe_Init"},
                                            {ar_spe_WaitSimAnswer, "ar_spe_WaitSimAnswer"},
                                            {ar_spe_StatusUpdate, "ar_spe_StatusUpdate"}};

}  // namespace

namespace {
const t_OperationDescriptor ar_spe_AsynchronousEvents[] = {
    RTK_FSM_ROW(spe_SimConfig, nullptr, SPV_SEC_SIM_CONFIG_IND),
    RTK_FSM_ROW(spe_SimPhase, nullptr, SPV_SEC_SIM_PHASE_IND),
    RTK_FSM_ROW(spe_NewStatus, nullptr, kNewStatusInd),
    RTK_FSM_ROW(spe_Unexpected, nullptr, RTK_OP_DEFAULT),
};
}  // namespace

const t_OperationDescriptor ar_spe_Init[] = {
    RTK_FSM_ROW(spe1_4StartInitChv1Req, nullptr, SPV_SEC_START_INIT_CHV1_REQ),
    RTK_FSM_ROW(spe_StatusReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SEC_PIN_STATUS_REQ),
    RTK_FSM_ROW(spe_StatusReq, RTK_NEXT_STATE_FROM_HANDLER, SPV_SEC_PIN_STATUS_REQ),
    RTK_FSM_ROW(spe1_34RestartSpvSec, RTK_NEXT_STATE_FROM_HANDLER, SPV_SEC_RECONFIGURATION_REQ),
    RTK_FSM_ROW(spe_Single, RTK_NEXT_STATE_FROM_HANDLER, APPI_SEC_PIN_VERIFY_REQ),
    RTK_FSM_ROW(spe_Single, RTK_NEXT_STATE_FROM_HANDLER, APPI_SEC_PIN_ENABLE_REQ),
    RTK_FSM_ROW(spe_Single, RTK_NEXT_STATE_FROM_HANDLER, APPI_SEC_PIN_DISABLE_REQ),
    RTK_FSM_ROW(spe_Unblock, RTK_NEXT_STATE_FROM_HANDLER, APPI_SEC_PIN_UNBLOCK_REQ),
    RTK_FSM_ROW(spe_Change, RTK_NEXT_STATE_FROM_HANDLER, APPI_SEC_PIN_CHANGE_REQ),
    RTK_FSM_ROW(spe_Services, nullptr, APPI_SEC_SERVICES_REQ),
    {{.p_Function = nullptr}, ar_spe_AsynchronousEvents, RTK_OP_CONTINUE},
};

const t_OperationDescriptor ar_spe_WaitSimAnswer[] = {
    RTK_FSM_ROW(spe_StatusAnswer, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_CNF),
    RTK_FSM_ROW(spe_StatusAnswer, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_ERR),
    RTK_FSM_ROW(spe_SimCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_VERIFY_CNF),
    RTK_FSM_ROW(spe_SimCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_UNBLOCK_CNF),
    RTK_FSM_ROW(spe_SimCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_CHANGE_CNF),
    RTK_FSM_ROW(spe_SimCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_ENABLE_CNF),
    RTK_FSM_ROW(spe_SimCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_DISABLE_CNF),
    RTK_FSM_ROW(spe_SimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_VERIFY_ERR),
    RTK_FSM_ROW(spe_SimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_UNBLOCK_ERR),
    RTK_FSM_ROW(spe_SimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_CHANGE_ERR),
    RTK_FSM_ROW(spe_SimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_ENABLE_ERR),
    RTK_FSM_ROW(spe_SimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_PIN_DISABLE_ERR),
    {{.p_OpTypeToMemorize = a_spe_Requests}, nullptr, RTK_OP_SAVE},
    {{.p_Function = nullptr}, ar_spe_AsynchronousEvents, RTK_OP_CONTINUE},
};

const t_OperationDescriptor ar_spe_StatusUpdate[] = {
    RTK_FSM_ROW(spe1_14StatusUpdate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_CNF),
    RTK_FSM_ROW(spe1_14StatusUpdate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_ERR),
    {{.p_OpTypeToMemorize = a_spe_Requests}, nullptr, RTK_OP_SAVE},
    {{.p_Function = nullptr}, ar_spe_AsynchronousEvents, RTK_OP_CONTINUE},
};

const t_ProcessNames s_NAMES_SPE = {"SPE", a_spe_StateNames, a_spe_OperationNames, {}};

void spe1_100InitInstance() {
  p_spe_StatusCnf = nullptr;
  s_spe_CurrCtxt = t_spe_CurrCtxt{};
  s_spe_StatusRcv = t_upv_RcvObject{};
  s_spe_Flags = t_spe_Flags{0, 0, 0};
  v_spe_SimCardConfiguration = SPE_CARD_UNKNOWN;
  std::memset(a_spe_Chv1ReconfValue, 0, sizeof a_spe_Chv1ReconfValue);
  tra_RegisterHiddenBodies(a_spe_HiddenBodies, sizeof a_spe_HiddenBodies / sizeof a_spe_HiddenBodies[0]);
  upv0_4CreateInstance(SPE_PROCESS);
}

void spe1_ForgetChv1() { forget_chv1(); }

u8 spe1_Chv1Kept() { return chv1_kept() ? 1 : 0; }
