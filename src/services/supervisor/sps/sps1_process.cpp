// The supplementary-services supervisor process SPS (see sps/sps.h).
#include <cstring>

#include "init/defense.h"
#include "mm/guf.h"
#include "sps/sps.h"
#include "supervisor/appi_ops.h"
#include "supervisor/rap.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "supervisor/upv_trace.h"

// The request being served and its context; passwords are wiped when the dialogue ends.
struct t_sps_CurrCtxt {
  t_upv_RcvObject s_FsmMessage;
  u8 v_SsCode;
  u8 v_BasicServiceCode;  // dialled code, 0xFF none (11 is kept as 100)
  u8 a_PasswordOldBcd[2];
  u8 a_PasswordNew1Bcd[2];
  u8 a_PasswordNew2Bcd[2];
  u8 v_OperationType;
};
struct t_sps_CfuFlags {
  u8 v_VoiceCallsLine1;
  u8 v_VoiceCallsLine2;
  u8 v_FaxCalls;
  u8 v_DataCalls;
  u8 v_FileLength;
};

struct t_sps_Flags {
  u8 v_ConfWaited : 1;  // the initialisation request wants an answer
  u8 v_InitFailed : 1;  // the CFU file could not be read
};

t_sps_SsCommand s_sps_MmiCommandSave;
t_sps_Flags s_sps_Flags;
t_upv_RcvObject s_sps_InitRequester;
t_sps_CurrCtxt s_sps_CurrCtxt;
u8 v_sps_AnswerWaited;
char* p_sps_UssdSent;
t_sps_CfuFlags s_sps_CfuFlags;

namespace {

constexpr u8 kModule = 0x6B;
constexpr t_ProcessName kMmi = 54;
constexpr t_ProcessName kStk = 57;
constexpr u8 kCfuIndex = 50;
constexpr u8 kCfuActive = 0x0A;
constexpr u8 kCfuInactive = 0x05;
constexpr u32 SPS_ERR_RESTRICTION_TYPE = 0x6B048300;
constexpr u8 kEmptyBcd = 0xFF;
constexpr t_OperationType kNewStatusInd = 0x9893;  // SPV_NEW_STATUS_IND, from ACC

struct t_sps_OpTypeConversion {
  t_OperationType v_Request;
  u8 v_Operation;
};
constexpr t_sps_OpTypeConversion ar_sps_OpTypeConversion[] = {
    {APPI_SS_REGISTRATION_REQ, SPS_OP_REGISTER},       {APPI_SS_ERASURE_REQ, SPS_OP_ERASE},
    {APPI_SS_ACTIVATION_REQ, SPS_OP_ACTIVATE},         {APPI_SS_DEACTIVATION_REQ, SPS_OP_DEACTIVATE},
    {APPI_SS_INTERROGATION_REQ, SPS_OP_INTERROGATE},   {APPI_SS_REGISTER_PASSWORD_REQ, SPS_OP_REGISTER_PASSWORD},
    {APPI_SS_UNSTRUCTURED_SEND_REQ, SPS_OP_USSD},
};

// ---- small helpers ----------------------------------------------------------------------------------------
t_upv_AppiCommands& saved() { return s_sps_MmiCommandSave.u_AppiCommands; }
const t_upv_RcvObject& requester() { return s_sps_CurrCtxt.s_FsmMessage; }
bool from_stk() { return requester().v_ProcessName == kStk; }

void to_requester(t_OperationType op, void* m) {
  rap1_01SendAppiMessage(SPS_PROCESS, 0, requester().v_ProcessName, requester().v_ProcessInst, op, m);
}
u8 to_mmi(t_OperationType op, void* m) { return rap1_01SendAppiMessage(SPS_PROCESS, 0, kMmi, 0, op, m); }

// Four password digits as two BCD bytes (0xFF 0xFF: none).
void password_to_bcd(const char* text, u8* bcd) {
  bcd[0] = bcd[1] = kEmptyBcd;
  if (text == nullptr || text[0] == 0) return;
  upv3_3StrToBcd(text, bcd, 2);
}
bool bcd_empty(const u8* bcd) { return bcd[0] == kEmptyBcd && bcd[1] == kEmptyBcd; }

// The dialogue is over: what it kept of passwords and texts goes.
void sps1_EndDialogue() {
  std::memset(&s_sps_MmiCommandSave, 0, sizeof s_sps_MmiCommandSave);
  std::memset(s_sps_CurrCtxt.a_PasswordOldBcd, kEmptyBcd, 2);
  std::memset(s_sps_CurrCtxt.a_PasswordNew1Bcd, kEmptyBcd, 2);
  std::memset(s_sps_CurrCtxt.a_PasswordNew2Bcd, kEmptyBcd, 2);
  if (p_sps_UssdSent != nullptr) {
    std::memset(p_sps_UssdSent, 0, sizeof t_upv_UssdString::a_UssdString);
    upv0_22FreeBuffer(&p_sps_UssdSent);
  }
}

const char* masked(const char* password) { return password != nullptr && password[0] != 0 ? "****" : "none"; }

// ---- messages to CMR ----------------------------------------------------------------------------------------
// A primitive of `n` parameter bytes after the kernel header.
struct t_sps_Primitive {
  u8 a_Bytes[400];
  u32 v_Length;
  void byte(u8 b) {
    if (v_Length < sizeof a_Bytes) a_Bytes[v_Length++] = b;
  }
  void absent(u32 count = 1) {
    for (u32 i = 0; i < count; ++i) byte(0);
  }
  void parameter(const u8* p, u8 n) {
    byte(n);
    for (u8 i = 0; i < n; ++i) byte(p[i]);
  }
  // A parameter that already begins with its length byte.
  void element(const u8* ie) { parameter(ie + 1, ie[0]); }
};

void send_to_cmr(t_OperationType op, t_sps_Primitive& p) {
  auto* m = static_cast<u8*>(RtkGetMemory(static_cast<u32>(sizeof(t_MsgHeader)) + p.v_Length));
  std::memcpy(m + sizeof(t_MsgHeader), p.a_Bytes, p.v_Length);
  Rtk05_2SendMsgToProcess(SPS_PROCESS, SPS_CMR_PROCESS, op, m);
  std::memset(p.a_Bytes, 0, sizeof p.a_Bytes);  // it may have carried a password
}

void string_parameter(t_sps_Primitive& p, u8 alphabet, const u8* text, u32 size) {
  u8 bytes[SPS_USSD_MAX_OCTETS] = {};
  bool valid = false;
  const u8 n = sps2_104FormatUssd(alphabet, text, size, bytes, sizeof bytes, &valid);
  p.parameter(bytes, n);
}

// sps2_106SendUssdToProtocol
void send_ussd(u8 dcs, u8 alphabet, const char* text, bool phase1) {
  t_sps_Primitive p{};
  p.byte(SPS_INVOKE);
  p.byte(phase1 ? SPS_USSD_PHASE1 : SPS_USSD_PROCESS);
  p.absent(5);
  p.parameter(&dcs, 1);
  string_parameter(p, alphabet, reinterpret_cast<const u8*>(text), sizeof t_upv_UssdString::a_UssdString);
  p.absent(3);
  const u8 one = 1;
  p.parameter(&one, 1);
  p.absent(7);
  send_to_cmr(SPS_SS_FACILITY_REQ, p);
}

// sps1_102SendSsCommand
void send_ss_command() {
  t_sps_Primitive p{};
  p.byte(SPS_INVOKE);
  p.byte(s_sps_CurrCtxt.v_OperationType);
  if (s_sps_CurrCtxt.v_SsCode != 0xFF) {
    p.parameter(&s_sps_CurrCtxt.v_SsCode, 1);
  } else {
    p.absent();
  }
  t_sps_BsNetCode bs{};
  if (s_sps_CurrCtxt.v_BasicServiceCode != 0xFF) sps3_11ConvertBsCode(s_sps_CurrCtxt.v_BasicServiceCode, &bs);
  if (bs.v_Length != 0) {
    const u8 net[2] = {bs.v_Type, bs.v_Code};
    p.parameter(net, 2);
  } else {
    if (s_sps_CurrCtxt.v_BasicServiceCode != 0xFF) s_sps_CurrCtxt.v_BasicServiceCode = 0;
    p.absent();
  }
  if (s_sps_CurrCtxt.v_OperationType == SPS_OP_REGISTER) {
    t_upv_AppiRegistrationReq& r = saved().s_Registration;
    u8 bcd[22] = {};
    if (r.s_PhoneNumber.a_PhoneNumber[0] != 0 && upv3_21PhoneNumToBcd(&r.s_PhoneNumber, bcd, sizeof bcd) != 0) {
      p.element(bcd);
    } else {
      p.absent();
    }
    u8 sub[22] = {};
    if (upv3_27StrToSubAdr(&r.s_SubAddress, sub, sizeof sub) != 0) {
      p.element(sub);
    } else {
      p.absent();
    }
    if (r.v_NoReplyTimer != 0xFF && r.v_NoReplyTimer != 0) {
      p.parameter(&r.v_NoReplyTimer, 1);
    } else {
      p.absent();
    }
  } else {
    p.absent(3);
  }
  p.absent(13);
  send_to_cmr(SPS_SS_FACILITY_REQ, p);
}

// sps2_110SendFacilityRspMessage
void send_facility_rsp(u8 component, u8 code, u8 dcs, u8 alphabet, const u8* text, u32 size) {
  t_sps_Primitive p{};
  p.byte(component);
  p.byte(code);
  p.parameter(&dcs, 1);
  string_parameter(p, alphabet, text, size);
  p.absent();
  send_to_cmr(SPS_SS_FACILITY_RSP, p);
  v_sps_AnswerWaited = 0;
}

// sps4_119SendPassword: the first four characters.
void send_password(const char* password) {
  t_sps_Primitive p{};
  p.byte(SPS_RETURN_RESULT);
  p.byte(SPS_GET_PASSWORD);
  p.absent(2);
  u8 digits[4] = {};
  u8 n = 0;
  while (n < 4 && password[n] != 0) {
    digits[n] = static_cast<u8>(password[n]);
    ++n;
  }
  p.parameter(digits, n);
  send_to_cmr(SPS_SS_FACILITY_RSP, p);
  std::memset(digits, 0, sizeof digits);
}

// ---- errors and confirms --------------------------------------------------------------------------------
// sps4_131SendErrorMsg, without restriction data: the context.
void send_error(u8 select, u8 cause, u8 type) {
  auto* e = upv0_3NewMessage<t_sps_SsCommandErr>();
  e->v_CauseSelect = select;
  e->v_Cause = cause;
  e->v_RestrictionType = type;
  t_upv_AppiSsRestriction& ss = e->u_RestrictionData.s_Ss;
  ss.v_OperationType = s_sps_CurrCtxt.v_OperationType;
  if (ss.v_OperationType != SPS_OP_USSD) {
    ss.u_AppiCommands.s_Activation.v_SsCode = s_sps_CurrCtxt.v_SsCode;
    if (ss.v_OperationType != SPS_OP_REGISTER_PASSWORD) {
      ss.u_AppiCommands.s_Activation.v_BasicServiceCode = s_sps_CurrCtxt.v_BasicServiceCode;
    }
  }
  e->s_AlphaId.v_Presence = 0;
  e->s_AlphaId.v_Alphabet = 1;
  to_requester(sps_Error(requester().v_OperationType), e);
}

// sps1_8ClearRequest
void clear_dialogue() {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(SPS_PROCESS, SPS_CMR_PROCESS, SPS_SS_CLEAR_REQ, m);
  if (from_stk()) {
    if (s_sps_CurrCtxt.v_OperationType == SPS_OP_USSD) {
      send_error(0x12, 0x14, 2);
    } else {
      send_error(0x12, 0x15, 1);
    }
  }
  sps1_EndDialogue();
}

// sps4_111SsStatus
u8 ss_status(const u8* parameter) {
  const u8 op = s_sps_CurrCtxt.v_OperationType;
  if (parameter == nullptr) return op == SPS_OP_DEACTIVATE || op == SPS_OP_ERASE ? 0 : 1;
  const u8 v = parameter[1];
  const bool a_rows = sps3_CodeHasOperation(SPS_OP_ACTIVATE, s_sps_CurrCtxt.v_SsCode) ||
                      sps3_CodeHasOperation(SPS_OP_DEACTIVATE, s_sps_CurrCtxt.v_SsCode);
  const bool r_rows = sps3_CodeHasOperation(SPS_OP_REGISTER, s_sps_CurrCtxt.v_SsCode);
  const bool a = (v & 0x01) != 0 || !a_rows;
  const bool r = (v & 0x02) != 0 || !r_rows;
  const bool p = (v & 0x04) != 0;
  const bool q = (v & 0x08) != 0;
  if (p && a && r) return q ? 2 : 1;
  return 0;
}

// Parameter `index` of a decoded primitive, its length byte first; null when absent.
const u8* param(const t_guf_DecodeTable& t, u8 index) { return guf3_3CapiGetParameter(index, &t); }

// sps4_112ForwardingFeatList: {leading byte, count, then per feature a leading byte and
// the parameters basic service, status, number, subaddress, no-reply time, one more}.
u8 forwarding_features(const u8* list, t_sps_FeatureStruct* f, u8 first_status) {
  const u32 end = 1u + list[0];
  if (end < 3) return 0;
  u8 count = list[2];
  if (count > 5) count = 5;
  u32 at = 3;
  auto next = [&](const u8*& p) -> bool {
    if (at >= end) return false;
    p = list + at;
    at += 1u + list[at];
    return at <= end;
  };
  for (u8 i = 0; i < count; ++i) {
    t_sps_FeatureStruct& x = f[i];
    ++at;  // the leading byte
    const u8 *bs = nullptr, *status = nullptr, *number = nullptr, *sub = nullptr, *time = nullptr, *more = nullptr;
    if (!next(bs) || !next(status) || !next(number) || !next(sub) || !next(time) || !next(more)) return i;
    x.v_BasicServiceCode = bs[0] != 0 ? sps4_110BasicServiceCode(bs) : 0xFF;
    x.v_SsStatus = status[0] != 0 ? ss_status(status) : first_status;
    t_upv_PhoneNumber n{};
    if (number[0] != 0) upv3_20BcdToPhoneNum(number, &n, 21);
    if (upv0_62CheckPhoneNumToNetwork(n.a_PhoneNumber) == 0xFF) n.a_PhoneNumber[0] = 0;
    x.s_LimitedPhoneNumber.v_TonNpi = n.v_TonNpi;
    x.s_LimitedPhoneNumber.v_Config = 0xFF;
    std::memcpy(x.s_LimitedPhoneNumber.a_PhoneNumber, n.a_PhoneNumber, sizeof x.s_LimitedPhoneNumber.a_PhoneNumber - 1);
    x.s_LimitedPhoneNumber.a_PhoneNumber[sizeof x.s_LimitedPhoneNumber.a_PhoneNumber - 1] = 0;
    upv3_26SubAdrToStr(sub, &x.s_SubAddress);
    x.v_NoReplyCondTime = time[0] != 0 ? time[1] : 0xFF;
  }
  return count;
}

// The CFU flag a dialled basic-service code stands for (100, all voice, sets line 1's).
u8* cfu_flag(u8 code) { return code == 100 ? &s_sps_CfuFlags.v_VoiceCallsLine1 : sps1_112GetCfuInfoOnSimCard(code); }

u8 cfu_verdict() { return static_cast<u8>(upv1_13TestAllAccessFiles(kCfuIndex | UPV_UPDATE_ACCESS) & 0x0F); }

// sps4_120UpdateCfuFile: true when the file is being written.
bool update_cfu(const t_sps_FeatureStruct* f, u8 count) {
  bool changed = false;
  for (u8 i = 0; i < count; ++i) {
    const u8 value = f[i].v_SsStatus != 0 ? kCfuActive : kCfuInactive;
    u8* flags[3] = {};
    const u8 code = f[i].v_BasicServiceCode;
    if (code == 0 || code == 10) {
      flags[0] = &s_sps_CfuFlags.v_FaxCalls;
      flags[1] = &s_sps_CfuFlags.v_DataCalls;
      flags[2] = &s_sps_CfuFlags.v_VoiceCallsLine1;
    } else {
      flags[0] = cfu_flag(code);
    }
    for (u8* flag : flags) {
      if (flag == nullptr || *flag == value) continue;
      *flag = value;
      changed = true;
    }
  }
  auto* ind = upv0_3NewMessage<t_sps_SsCommandCnf>();
  ind->v_SsCode = s_sps_CurrCtxt.v_SsCode;
  ind->v_NumberOfSSFeatures = count;
  std::memcpy(ind->a_Feature_Ss, f, sizeof(t_sps_FeatureStruct) * count);
  to_mmi(APPI_SS_FEATURE_SS_IND, ind);
  // The file is written back with the length it was read with.
  if (!changed || s_sps_CfuFlags.v_FileLength == 0 || cfu_verdict() != 2) return false;
  const u8 data[2] = {static_cast<u8>(s_sps_CfuFlags.v_VoiceCallsLine2 << 4 | s_sps_CfuFlags.v_VoiceCallsLine1),
                      static_cast<u8>(s_sps_CfuFlags.v_DataCalls << 4 | s_sps_CfuFlags.v_FaxCalls)};
  const u16 length = s_sps_CfuFlags.v_FileLength;
  return upv1_16SimAllowedBinaryUpdReq(SPS_PROCESS, kCfuIndex, length < 2 ? length : 2, data, length, 0) != 0;
}

// ---- handlers -------------------------------------------------------------------------------------------------
// sps1_101InitGlobalData
void init_context(const t_upv_AppiCommands& r, u8 operation) {
  t_sps_CurrCtxt& c = s_sps_CurrCtxt;
  c.v_OperationType = operation;
  c.v_SsCode = r.s_Activation.v_SsCode;
  c.v_BasicServiceCode = 0xFF;
  password_to_bcd(nullptr, c.a_PasswordOldBcd);
  password_to_bcd(nullptr, c.a_PasswordNew1Bcd);
  password_to_bcd(nullptr, c.a_PasswordNew2Bcd);
  switch (operation) {
    case SPS_OP_ACTIVATE:
    case SPS_OP_DEACTIVATE:
      password_to_bcd(r.s_Activation.a_Password, c.a_PasswordOldBcd);
      c.v_BasicServiceCode = r.s_Activation.v_BasicServiceCode;
      break;
    case SPS_OP_REGISTER:
    case SPS_OP_ERASE:
    case SPS_OP_INTERROGATE: c.v_BasicServiceCode = r.s_Activation.v_BasicServiceCode; break;
    case SPS_OP_REGISTER_PASSWORD:
      password_to_bcd(r.s_RegPassword.a_Password, c.a_PasswordOldBcd);
      password_to_bcd(r.s_RegPassword.a_NewPassword1, c.a_PasswordNew1Bcd);
      password_to_bcd(r.s_RegPassword.a_NewPassword2, c.a_PasswordNew2Bcd);
      if (c.v_SsCode == 0xFF) c.v_SsCode = 0;
      break;
    default: break;
  }
  if (c.v_BasicServiceCode == 11) c.v_BasicServiceCode = 100;
}

bool only_dialling_characters(const char* s) {
  for (; *s != 0; ++s) {
    if (!((*s >= '0' && *s <= '9') || *s == '*' || *s == '#' || *s == '+')) return false;
  }
  return true;
}

// sps1_6CheckRestrictions
const t_OperationDescriptor* sps1_6CheckRestrictions(t_FsmObject* obj) {
  t_MsgHeader* msg = upv0_30StoreRcvMsg(obj, &s_sps_CurrCtxt.s_FsmMessage);
  u8 operation = 0;
  for (const t_sps_OpTypeConversion& row : ar_sps_OpTypeConversion) {
    if (row.v_Request == msg->v_OperationType) {
      operation = row.v_Operation;
      break;
    }
  }
  std::memset(&s_sps_MmiCommandSave, 0, sizeof s_sps_MmiCommandSave);
  const u32 body = msg->v_Length > sizeof(t_upv_AppiMsgHeader) ? msg->v_Length - sizeof(t_upv_AppiMsgHeader) : 0;
  std::memcpy(&saved(), reinterpret_cast<const u8*>(msg) + sizeof(t_upv_AppiMsgHeader),
              body < sizeof saved() ? body : sizeof saved());
  s_sps_MmiCommandSave.v_OperationType = operation;
  // The block goes back to the pool with its passwords wiped.
  std::memset(reinterpret_cast<u8*>(msg) + sizeof(t_upv_AppiMsgHeader), 0, body);
  init_context(saved(), operation);
  upv2_1SpvTrace(SPS_PROCESS, "request 0x%04X: operation 0x%02X, SS code 0x%02X, basic service %u, password %s",
                 unsigned(msg->v_OperationType), unsigned(operation), unsigned(s_sps_CurrCtxt.v_SsCode),
                 unsigned(s_sps_CurrCtxt.v_BasicServiceCode),
                 masked(bcd_empty(s_sps_CurrCtxt.a_PasswordOldBcd) ? nullptr : "x"));

  auto* req = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
  req->v_RestrictionCmd = saved().s_Activation.v_RestrictionCmd;
  u8 result = SPS_GSM_STRING_OK;
  if (operation == SPS_OP_USSD) {
    t_upv_AppiUnstructuredSendReq& u = saved().s_Ussd;
    if (requester().v_ProcessName == kMmi) upv0_102ConvertAlphabetToDcs(&u.s_UssdString.v_InitialDCS, u.s_UssdString.v_Alphabet);
    if (from_stk() && u.s_UssdString.v_InitialDCS == 0x40) u.s_UssdString.v_InitialDCS = 0x0F;
    req->v_RestrictionType = 2;
    t_upv_UssdRestriction& r = req->u_RestrictionData.s_UssdRestriction;
    r.s_UssdString = u.s_UssdString;
    r.v_UssdType = u.v_UssdType;
    if (u.v_UssdType == 1) r.v_UssdType = only_dialling_characters(u.s_UssdString.a_UssdString) ? 0 : 1;
  } else {
    req->v_RestrictionType = 1;
    t_upv_SsRestriction& r = req->u_RestrictionData.s_SsRestriction;
    upv3_71ResetSubAddress(&r.s_SubAddress);
    if (operation == SPS_OP_REGISTER) {
      t_upv_AppiRegistrationReq& reg = saved().s_Registration;
      if (reg.s_PhoneNumber.v_Config == 0) reg.s_PhoneNumber.v_TonNpi = 0xFF;
      upv3_41CopySubAddress(&r.s_SubAddress, &reg.s_SubAddress);
    }
    result = sps3_40ConvertSsStruct(&s_sps_MmiCommandSave, &r.s_SsString);
    if (operation == SPS_OP_REGISTER && result == SPS_GSM_STRING_OK) {
      char own[sizeof saved().s_Registration.a_GsmString];
      std::memcpy(own, saved().s_Registration.a_GsmString, sizeof own);
      own[sizeof own - 1] = 0;
      t_sps_SsCommand parsed{};
      if (own[0] != 0 && sps3_1CheckGsmString(own, &parsed) == SPS_GSM_STRING_OK && std::strncmp(own, "**", 2) != 0 &&
          std::strncmp(r.s_SsString.a_SsString, "**", 2) == 0) {
        std::memmove(r.s_SsString.a_SsString, r.s_SsString.a_SsString + 1, std::strlen(r.s_SsString.a_SsString));
      }
    }
  }
  if (result != SPS_GSM_STRING_OK) {
    std::memset(req, 0, sizeof *req);
    RtkReleaseMemory(req);
    send_error(SPS_CAUSE_SELECT, result, 1);
    sps1_EndDialogue();
    return ar_sps_Idle;
  }
  Rtk05_2SendMsgToProcess(SPS_PROCESS, ACC_PROCESS, SPV_CHECK_RESTRICTION_REQ, req);
  return ar_sps_CheckRestrictions;
}

// sps1_14SendSsCommand: the stored command goes, whatever the confirm carries.
const t_OperationDescriptor* sps1_14SendSsCommand(t_FsmObject*) {
  if (s_sps_CurrCtxt.v_OperationType == SPS_OP_USSD) {
    const t_upv_UssdString& u = saved().s_Ussd.s_UssdString;
    upv0_22FreeBuffer(&p_sps_UssdSent);
    p_sps_UssdSent = static_cast<char*>(RtkGetMemory(sizeof u.a_UssdString));
    std::memcpy(p_sps_UssdSent, u.a_UssdString, sizeof u.a_UssdString);
    send_ussd(u.v_InitialDCS, u.v_Alphabet, u.a_UssdString, false);
    return ar_sps_UssdResponse;
  }
  send_ss_command();
  return ar_sps_WaitNetwork;
}

// sps1_16WrongSsCommand
const t_OperationDescriptor* sps1_16WrongSsCommand(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_upv_CheckRestrictionErr*>(obj->u_ReceivedObj.p_MessageAddress);
  auto* e = upv0_3NewMessage<t_sps_SsCommandErr>();
  e->v_CauseSelect = err->v_CauseSelect;
  e->v_Cause = err->v_Cause;
  e->v_RestrictionType = err->v_RestrictionType;
  e->s_AlphaId = err->s_AlphaId;
  t_upv_AppiSsRestriction& ss = e->u_RestrictionData.s_Ss;
  switch (err->v_RestrictionType) {
    case 1: {
      char text[sizeof err->u_RestrictionData.s_SsRestriction.s_SsString.a_SsString];
      std::memcpy(text, err->u_RestrictionData.s_SsRestriction.s_SsString.a_SsString, sizeof text);
      text[sizeof text - 1] = 0;
      if (sps3_1CheckGsmString(text, &ss) != SPS_GSM_STRING_OK) e->v_RestrictionType = 2;
      std::memset(text, 0, sizeof text);
      break;
    }
    case 2:
      ss.v_OperationType = SPS_OP_USSD;
      ss.u_AppiCommands.s_Ussd.v_UssdType = err->u_RestrictionData.s_UssdRestriction.v_UssdType;
      ss.u_AppiCommands.s_Ussd.s_UssdString = err->u_RestrictionData.s_UssdRestriction.s_UssdString;
      break;
    case 0: {
      t_upv_AppiCallRestriction& call = e->u_RestrictionData.s_Call;
      upv0_63PhoneNumAndDtmfStringToDecodedFormat(&err->u_RestrictionData.s_CallRestriction.s_PhoneNumAndDtmf,
                                                  &call.v_ClirSelect, &call.s_CalledNumber, call.a_DtmfBuffer);
      upv3_41CopySubAddress(&call.s_CalledSubAdr, &err->u_RestrictionData.s_CallRestriction.s_SubAddress);
      upv3_43CopyBcList(&call.s_BcList, &err->u_RestrictionData.s_CallRestriction.s_BcList);
      break;
    }
    default: din3_0GeneralDefense(DIN_NON_FATAL, SPS_ERR_RESTRICTION_TYPE, 0, 0); break;
  }
  to_requester(sps_Error(requester().v_OperationType), e);
  sps1_EndDialogue();
  return ar_sps_Idle;
}

// sps4_1FacilityCnf
const t_OperationDescriptor* sps4_1FacilityCnf(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(SPS_SS_FACILITY_CNF, obj->u_ReceivedObj.p_MessageAddress, &t)) return nullptr;
  const u8 component = *param(t, 0);
  const u8 code = *param(t, 1);
  upv2_1SpvTrace(SPS_PROCESS, "facility confirm: component 0x%02X, code 0x%02X", unsigned(component), unsigned(code));
  if (!(component == SPS_RETURN_RESULT || (component == 0 && code == 0))) {
    send_error(component, code, 1);
    sps1_EndDialogue();
    return ar_sps_Idle;
  }
  t_sps_FeatureStruct features[5] = {};
  const u8* bs = param(t, 3);
  features[0].v_BasicServiceCode = bs != nullptr ? sps4_110BasicServiceCode(bs)
                                   : s_sps_CurrCtxt.v_BasicServiceCode == 0xFF ? 0
                                                                                : s_sps_CurrCtxt.v_BasicServiceCode;
  features[0].v_SsStatus = ss_status(param(t, 4));
  features[0].v_NoReplyCondTime = 0xFF;
  features[0].s_LimitedPhoneNumber.v_TonNpi = 0xFF;
  upv3_71ResetSubAddress(&features[0].s_SubAddress);
  u8 count = 1;
  if (const u8* list = param(t, 14)) {
    count = forwarding_features(list, features, features[0].v_SsStatus);
  }
  const u8* clir = param(t, 7);
  if (s_sps_CurrCtxt.v_OperationType == SPS_OP_REGISTER_PASSWORD) {
    auto* cnf = upv0_3NewMessage<t_sps_SsCommandCnf>();
    cnf->v_SsCode = s_sps_CurrCtxt.v_SsCode;
    to_requester(sps_Confirm(requester().v_OperationType), cnf);
  } else {
    auto* cnf = upv0_3NewMessage<t_sps_SsCommandCnf>();
    cnf->v_SsCode = s_sps_CurrCtxt.v_SsCode;
    cnf->v_NumberOfSSFeatures = count;
    std::memcpy(cnf->a_Feature_Ss, features, sizeof(t_sps_FeatureStruct) * count);
    cnf->v_ClirOption = clir != nullptr ? clir[1] : 0xFF;
    to_requester(sps_Confirm(requester().v_OperationType), cnf);
  }
  bool writing = false;
  if (s_sps_CurrCtxt.v_SsCode == SPS_SS_CFU || s_sps_CurrCtxt.v_SsCode == 0x20) writing = update_cfu(features, count);
  sps1_EndDialogue();
  return writing ? ar_sps_SaveCfuFile : ar_sps_Idle;
}

// sps4_3UssdResponse
const t_OperationDescriptor* sps4_3UssdResponse(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(SPS_SS_FACILITY_CNF, obj->u_ReceivedObj.p_MessageAddress, &t)) return nullptr;
  const u8 component = *param(t, 0);
  const u8 code = *param(t, 1);
  const u8* dcs = param(t, 5);
  const u8* text = param(t, 6);
  const bool success = component == SPS_RETURN_RESULT || (component == 0 && code == 0) ||
                       (component == 0x41 && code == 0x14);
  if (text != nullptr || success) {
    auto* cnf = upv0_3NewMessage<t_sps_AppiUnstructured>();
    std::memset(cnf->s_UssdString.a_UssdString, 0xFF, sizeof cnf->s_UssdString.a_UssdString);
    if (text == nullptr || !sps4_101UssdString(dcs != nullptr, dcs != nullptr ? dcs[1] : 0, text + 1, text[0],
                                               &cnf->s_UssdString)) {
      cnf->s_UssdString.v_Alphabet = UPV_ALPHABET_8BIT;
      cnf->s_UssdString.v_InitialDCS = dcs != nullptr ? dcs[1] : 0x0F;
      cnf->s_UssdString.a_UssdString[0] = 0;
    }
    to_requester(sps_Confirm(requester().v_OperationType), cnf);
    sps1_EndDialogue();
    return ar_sps_Idle;
  }
  const bool phase1 = ((component == 0x43 || component == 0x49) && code == 29) || (component == 0x81 && code == 1) ||
                      (component == 0x41 && code == 0x26);
  if (p_sps_UssdSent != nullptr && phase1) {
    u8 dcs8 = 0;
    upv0_102ConvertAlphabetToDcs(&dcs8, UPV_ALPHABET_8BIT);
    send_ussd(dcs8, UPV_ALPHABET_8BIT, p_sps_UssdSent, true);
    std::memset(p_sps_UssdSent, 0, sizeof t_upv_UssdString::a_UssdString);
    upv0_22FreeBuffer(&p_sps_UssdSent);
    return nullptr;
  }
  send_error(component, code, 2);
  v_sps_AnswerWaited = 0;
  sps1_EndDialogue();
  return ar_sps_Idle;
}

// sps4_2FacilityInd
const t_OperationDescriptor* sps4_2FacilityInd(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(SPS_SS_FACILITY_IND, obj->u_ReceivedObj.p_MessageAddress, &t)) return nullptr;
  const u8 component = *param(t, 0);
  const u8 operation = *param(t, 1);
  const u8* dcs = param(t, 4);
  const u8* text = param(t, 5);
  if (text != nullptr) {
    auto* ind = upv0_3NewMessage<t_sps_AppiUnstructuredbis>();
    sps4_101UssdString(dcs != nullptr, dcs != nullptr ? dcs[1] : 0, text + 1, text[0], &ind->s_UssdString);
    const u8* alerting = param(t, 6);
    ind->v_AlertingPattern = static_cast<u8>(0x50 | (alerting != nullptr ? alerting[1] : 0));
    const u8* msisdn = param(t, 7);
    upv3_70ResetPhoneNumber(&ind->s_Msisdn);
    if (msisdn != nullptr) upv3_20BcdToPhoneNum(msisdn, &ind->s_Msisdn, 41);
    v_sps_AnswerWaited =
        to_mmi(operation == SPS_USSD_REQUEST ? APPI_SS_UNSTRUCTURED_IND : APPI_SS_UNSTRUCTURED_NOTIFY_IND, ind);
    return nullptr;
  }
  if (component != SPS_INVOKE) return nullptr;
  if (operation == SPS_FORWARD_CHECK) {
    to_mmi(APPI_SS_CHECK_SS_IND, upv0_3NewMessage<t_upv_AppiMsgHeader>());
    return nullptr;
  }
  if (operation != SPS_GET_PASSWORD) return nullptr;
  const u8* g = param(t, 8);
  const u8 guidance = g != nullptr ? g[1] : 0;
  upv2_1SpvTrace(SPS_PROCESS, "the network asks for a password (guidance %u)", unsigned(guidance));
  if (guidance == 3 || guidance == 4) {
    send_error(SPS_CAUSE_SELECT, SPS_CAUSE_BAD_PASSWORD, 1);
    clear_dialogue();
    return ar_sps_Idle;
  }
  u8* ranks[3] = {s_sps_CurrCtxt.a_PasswordOldBcd, s_sps_CurrCtxt.a_PasswordNew1Bcd, s_sps_CurrCtxt.a_PasswordNew2Bcd};
  u8* bcd = guidance < 3 ? ranks[guidance] : nullptr;
  if (bcd == nullptr || bcd_empty(bcd)) {
    auto* ind = upv0_3NewMessage<t_sps_AppiGetPasswordInd>();
    ind->v_PasswordType = static_cast<u8>(guidance | (from_stk() ? 0x80 : 0));
    to_mmi(APPI_SS_GET_PASSWORD_IND, ind);
    return nullptr;
  }
  char password[5] = {};
  upv3_2BcdToStr(bcd, 2, password, 4);
  send_password(password);
  std::memset(password, 0, sizeof password);
  bcd[0] = bcd[1] = kEmptyBcd;
  return nullptr;
}

const t_OperationDescriptor* sps4_119SendPassword(t_FsmObject* obj) {
  auto* rsp = reinterpret_cast<t_sps_AppiGetPasswordRsp*>(obj->u_ReceivedObj.p_MessageAddress);
  char password[5] = {};
  std::memcpy(password, rsp->a_Password, 4);
  send_password(password);
  std::memset(password, 0, sizeof password);
  std::memset(rsp->a_Password, 0, sizeof rsp->a_Password);  // the block goes back to the pool
  return nullptr;
}

// Step 4 of the responses: only while a network invoke waits for one.
const t_OperationDescriptor* sps2_110Response(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u8* body = reinterpret_cast<const u8*>(m) + sizeof(t_upv_AppiMsgHeader);
  const t_OperationType op = m->v_OperationType;
  if (v_sps_AnswerWaited == 0) {
    if (op == APPI_SS_UNSTRUCTURED_RSP) {
      t_upv_RcvObject from{};
      upv0_30StoreRcvMsg(obj, &from);
      auto* e = upv0_3NewMessage<t_sps_SsCommandErr>();
      e->v_CauseSelect = SPS_CAUSE_SELECT;
      e->v_Cause = 1;
      e->v_RestrictionType = 2;
      std::memset(&e->u_RestrictionData, 0xFF, sizeof e->u_RestrictionData);
      e->s_AlphaId.v_Presence = 0;
      e->s_AlphaId.v_Alphabet = 1;
      rap1_01SendAppiMessage(SPS_PROCESS, 0, requester().v_ProcessName, requester().v_ProcessInst,
                             sps_Error(APPI_SS_UNSTRUCTURED_SEND_REQ), e);
    }
    return nullptr;
  }
  const u8 empty = 0;
  switch (op) {
    case APPI_SS_UNSTRUCTURED_RSP: {
      const auto* s = reinterpret_cast<const t_upv_UssdString*>(body);
      u8 dcs = 0;
      upv0_102ConvertAlphabetToDcs(&dcs, s->v_Alphabet);
      send_facility_rsp(SPS_RETURN_RESULT, SPS_USSD_REQUEST, dcs, s->v_Alphabet,
                        reinterpret_cast<const u8*>(s->a_UssdString), sizeof s->a_UssdString);
      break;
    }
    case APPI_SS_UNSTRUCTURED_NOTIFY_RSP: send_facility_rsp(SPS_RETURN_RESULT, SPS_USSD_NOTIFY, 0x44, 1, &empty, 0); break;
    default: send_facility_rsp(SPS_RETURN_ERROR, body[1], 0x44, 1, &empty, 0); break;  // {select, cause}
  }
  return nullptr;
}

const t_OperationDescriptor* sps1_8ClearRequest(t_FsmObject*) {
  clear_dialogue();
  return ar_sps_Idle;
}

const t_OperationDescriptor* sps1_20CheckStringValidity(t_FsmObject* obj) {
  t_upv_RcvObject from{};
  const auto* req = reinterpret_cast<const t_sps_AppiCheckGsmStringReq*>(upv0_30StoreRcvMsg(obj, &from));
  char text[sizeof req->a_String];
  std::memcpy(text, req->a_String, sizeof text);
  text[sizeof text - 1] = 0;
  auto* cnf = upv0_3NewMessage<t_sps_AppiCheckGsmStringCnf>();
  sps3_1CheckGsmString(text, &cnf->s_Command);
  std::memset(text, 0, sizeof text);
  rap1_01SendAppiMessage(SPS_PROCESS, 0, from.v_ProcessName, from.v_ProcessInst, APPI_SS_CHECK_GSM_STRING_CNF, cnf);
  return nullptr;
}

const t_OperationDescriptor* sps4_134FacilityCompleteInd(t_FsmObject*) {
  to_mmi(APPI_SS_SESSION_COMPLETE_IND, upv0_3NewMessage<t_upv_AppiMsgHeader>());
  return nullptr;
}

const t_OperationDescriptor* sps_CfuSaved(t_FsmObject*) { return ar_sps_Idle; }
const t_OperationDescriptor* sps_CfuSaveError(t_FsmObject* obj) {
  acc2_101ForwSimError(SPS_PROCESS, obj->u_ReceivedObj.p_MessageAddress);
  return ar_sps_Idle;
}

// ---- initialisation and services ----------------------------------------------------------------------------
constexpr t_OperationType kStartInitCnf = 0x9601;  // the end of a supervisor's part of the SIM start
constexpr u8 kCfuInitId = 30;

// sps1_114GetServiceInfo: the CFU file's verdict.
u8 cfu_service() {
  if (s_sps_Flags.v_InitFailed != 0) return 1;
  t_ProcessName rx = SAP_PROCESS;
  const u8 read = upv1_9TestSimAccessFile(kCfuIndex, &rx);
  return (read & 0x0F) != 2 ? read : upv1_13TestAllAccessFiles(kCfuIndex | UPV_UPDATE_ACCESS);
}
t_upv_AppiServicesCnf* services() {
  auto* m = upv0_3NewMessage<t_upv_AppiServicesCnf>();
  m->v_ServiceBloc = 7;
  m->a_AccConditions[0] = cfu_service();
  return m;
}

void end_of_init() {
  if (s_sps_Flags.v_ConfWaited != 0) {
    Rtk05_2SendMsgToProcess(SPS_PROCESS, s_sps_InitRequester.v_ProcessName, kStartInitCnf,
                            upv0_2BuildSpvMessage(2, kCfuInitId, 0xFF));
  }
  s_sps_Flags.v_ConfWaited = 0;
}

// sps1_2StartInitReq
const t_OperationDescriptor* sps1_2StartInitReq(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(upv0_30StoreRcvMsg(obj, &s_sps_InitRequester)) + sizeof(t_upv_SpvMsgHeader);
  s_sps_Flags.v_ConfWaited = p[1] == 0xFF ? 1 : 0;
  s_sps_Flags.v_InitFailed = 0;
  if (cfu_verdict() == 2 && upv1_15SimAllowedBinaryReadReq(SPS_PROCESS, kCfuIndex, 0) != 0) return ar_sps_ReadCfuFile;
  end_of_init();
  to_mmi(APPI_SS_SERVICES_IND, services());
  return nullptr;
}

// sps1_3ReadCfuFile
const t_OperationDescriptor* sps1_3ReadCfuFile(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  s_sps_CfuFlags.v_FileLength = static_cast<u8>(cnf->v_LengthData);
  if (cnf->v_LengthData > 0) {
    s_sps_CfuFlags.v_VoiceCallsLine1 = cnf->a_BinaryData[0] & 0x0F;
    s_sps_CfuFlags.v_VoiceCallsLine2 = cnf->a_BinaryData[0] >> 4;
  }
  if (cnf->v_LengthData > 1) {
    s_sps_CfuFlags.v_FaxCalls = cnf->a_BinaryData[1] & 0x0F;
    s_sps_CfuFlags.v_DataCalls = cnf->a_BinaryData[1] >> 4;
  }
  end_of_init();
  to_mmi(APPI_SS_SERVICES_IND, services());
  return ar_sps_Idle;
}

// sps1_4ReadCfuFileError: the services are unavailable.
const t_OperationDescriptor* sps1_4ReadCfuFileError(t_FsmObject*) {
  s_sps_Flags.v_InitFailed = 1;
  end_of_init();
  to_mmi(APPI_SS_SERVICES_IND, services());
  return ar_sps_Idle;
}

const t_OperationDescriptor* sps1_115ServicesReq(t_FsmObject* obj) {
  t_upv_RcvObject from{};
  upv0_30StoreRcvMsg(obj, &from);
  rap1_01SendAppiMessage(SPS_PROCESS, 0, from.v_ProcessName, from.v_ProcessInst, APPI_SS_SERVICES_CNF, services());
  return nullptr;
}
const t_OperationDescriptor* sps1_115NewStatus(t_FsmObject*) {
  to_mmi(APPI_SS_SERVICES_IND, services());
  return nullptr;
}

constexpr t_upv_FsmTable ar_sps_FsmTable[] = {{ar_sps_Idle},        {ar_sps_ReadCfuFile},
                                               {ar_sps_SaveCfuFile}, {ar_sps_UssdResponse},
                                               {ar_sps_WaitNetwork}, {ar_sps_CheckRestrictions},
                                               {ar_sps_AsynchronousEvents}, {nullptr}};

const t_OperationDescriptor* sps1_1DefaultCase(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, SPS_PROCESS, ar_sps_FsmTable, obj);
  return nullptr;
}

constexpr t_OperationType ar_sps_IdleOpMemorized[] = {
    APPI_SS_REGISTRATION_REQ,      APPI_SS_ERASURE_REQ,           APPI_SS_ACTIVATION_REQ, APPI_SS_DEACTIVATION_REQ,
    APPI_SS_INTERROGATION_REQ,     APPI_SS_REGISTER_PASSWORD_REQ, APPI_SS_UNSTRUCTURED_SEND_REQ,
    SPV_SS_START_INIT_CFUFLAG_REQ, APPI_SS_SERVICES_REQ,          kNewStatusInd,          0xFFFF};

constexpr t_NameRow ar_sps_OperationNames[] = {
    {APPI_SS_REGISTRATION_REQ, "APPI_SS_REGISTRATION_REQ"},
    {APPI_SS_ERASURE_REQ, "APPI_SS_ERASURE_REQ"},
    {APPI_SS_ACTIVATION_REQ, "APPI_SS_ACTIVATION_REQ"},
    {APPI_SS_DEACTIVATION_REQ, "APPI_SS_DEACTIVATION_REQ"},
    {APPI_SS_INTERROGATION_REQ, "APPI_SS_INTERROGATION_REQ"},
    {APPI_SS_REGISTER_PASSWORD_REQ, "APPI_SS_REGISTER_PASSWORD_REQ"},
    {APPI_SS_UNSTRUCTURED_SEND_REQ, "APPI_SS_UNSTRUCTURED_SEND_REQ"},
    {APPI_SS_UNSTRUCTURED_RSP, "APPI_SS_UNSTRUCTURED_RSP"},
    {APPI_SS_UNSTRUCTURED_RJT, "APPI_SS_UNSTRUCTURED_RJT"},
    {APPI_SS_UNSTRUCTURED_NOTIFY_RSP, "APPI_SS_UNSTRUCTURED_NOTIFY_RSP"},
    {APPI_SS_UNSTRUCTURED_NOTIFY_RJT, "APPI_SS_UNSTRUCTURED_NOTIFY_RJT"},
    {APPI_SS_GET_PASSWORD_RSP, "APPI_SS_GET_PASSWORD_RSP"},
    {APPI_SS_CLEAR_REQ, "APPI_SS_CLEAR_REQ"},
    {APPI_SS_SERVICES_REQ, "APPI_SS_SERVICES_REQ"},
    {SPV_SS_START_INIT_CFUFLAG_REQ, "SPV_SS_START_INIT_CFUFLAG_REQ"},
    {kNewStatusInd, "SPV_NEW_STATUS_IND"},
    {APPI_SS_CHECK_GSM_STRING_REQ, "APPI_SS_CHECK_GSM_STRING_REQ"},
    {SPV_CHECK_RESTRICTION_CNF, "SPV_CHECK_RESTRICTION_CNF"},
    {SPV_CHECK_RESTRICTION_ERR, "SPV_CHECK_RESTRICTION_ERR"},
    {SPS_SS_FACILITY_CNF, "SS_FACILITY_CNF"},
    {SPS_SS_FACILITY_IND, "SS_FACILITY_IND"},
    {SPS_SS_COMPLETE_IND, "SS_COMPLETE_IND"},
};
constexpr t_StateName ar_sps_StateNames[] = {
    {ar_sps_Idle, "ar_sps_Idle"},
    {ar_sps_ReadCfuFile, "ar_sps_ReadCfuFile"},
    {ar_sps_SaveCfuFile, "ar_sps_SaveCfuFile"},
    {ar_sps_UssdResponse, "ar_sps_UssdResponse"},
    {ar_sps_WaitNetwork, "ar_sps_WaitNetwork"},
    {ar_sps_CheckRestrictions, "ar_sps_CheckRestrictions"},
    {ar_sps_AsynchronousEvents, "ar_sps_AsynchronousEvents"},
};

}  // namespace

u8* sps1_112GetCfuInfoOnSimCard(u8 basic_service_code) {
  switch (basic_service_code) {
    case 11: return &s_sps_CfuFlags.v_VoiceCallsLine1;
    case 89: return &s_sps_CfuFlags.v_VoiceCallsLine2;
    case 13: return &s_sps_CfuFlags.v_FaxCalls;
    case 12: return &s_sps_CfuFlags.v_DataCalls;
    default: return nullptr;
  }
}

#define SPS_CONTINUE {{.p_Function = nullptr}, ar_sps_AsynchronousEvents, RTK_OP_CONTINUE}

const t_OperationDescriptor ar_sps_AsynchronousEvents[] = {
    RTK_FSM_ROW(sps1_8ClearRequest, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_CLEAR_REQ),
    RTK_FSM_ROW(sps1_20CheckStringValidity, nullptr, APPI_SS_CHECK_GSM_STRING_REQ),
    RTK_FSM_ROW(sps2_110Response, nullptr, APPI_SS_UNSTRUCTURED_RSP),
    RTK_FSM_ROW(sps2_110Response, nullptr, APPI_SS_UNSTRUCTURED_RJT),
    RTK_FSM_ROW(sps2_110Response, nullptr, APPI_SS_UNSTRUCTURED_NOTIFY_RSP),
    RTK_FSM_ROW(sps2_110Response, nullptr, APPI_SS_UNSTRUCTURED_NOTIFY_RJT),
    RTK_FSM_ROW(sps4_2FacilityInd, RTK_NEXT_STATE_FROM_HANDLER, SPS_SS_FACILITY_IND),
    RTK_FSM_ROW(sps4_134FacilityCompleteInd, nullptr, SPS_SS_COMPLETE_IND),
    {{.p_OpTypeToMemorize = ar_sps_IdleOpMemorized}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(sps1_1DefaultCase, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor ar_sps_Idle[] = {
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_REGISTRATION_REQ),
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_ERASURE_REQ),
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_ACTIVATION_REQ),
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_DEACTIVATION_REQ),
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_INTERROGATION_REQ),
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_REGISTER_PASSWORD_REQ),
    RTK_FSM_ROW(sps1_6CheckRestrictions, RTK_NEXT_STATE_FROM_HANDLER, APPI_SS_UNSTRUCTURED_SEND_REQ),
    RTK_FSM_ROW(sps1_2StartInitReq, RTK_NEXT_STATE_FROM_HANDLER, SPV_SS_START_INIT_CFUFLAG_REQ),
    RTK_FSM_ROW(sps1_115ServicesReq, nullptr, APPI_SS_SERVICES_REQ),
    RTK_FSM_ROW(sps1_115NewStatus, nullptr, kNewStatusInd),
    SPS_CONTINUE,
};
const t_OperationDescriptor ar_sps_ReadCfuFile[] = {
    RTK_FSM_ROW(sps1_3ReadCfuFile, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(sps1_4ReadCfuFileError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPS_CONTINUE,
};
const t_OperationDescriptor ar_sps_SaveCfuFile[] = {
    RTK_FSM_ROW(sps_CfuSaved, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(sps_CfuSaveError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_ERR),
    SPS_CONTINUE,
};
const t_OperationDescriptor ar_sps_UssdResponse[] = {
    RTK_FSM_ROW(sps4_3UssdResponse, RTK_NEXT_STATE_FROM_HANDLER, SPS_SS_FACILITY_CNF),
    RTK_FSM_ROW(sps4_119SendPassword, nullptr, APPI_SS_GET_PASSWORD_RSP),
    SPS_CONTINUE,
};
const t_OperationDescriptor ar_sps_WaitNetwork[] = {
    RTK_FSM_ROW(sps4_1FacilityCnf, RTK_NEXT_STATE_FROM_HANDLER, SPS_SS_FACILITY_CNF),
    RTK_FSM_ROW(sps4_119SendPassword, nullptr, APPI_SS_GET_PASSWORD_RSP),
    SPS_CONTINUE,
};
const t_OperationDescriptor ar_sps_CheckRestrictions[] = {
    RTK_FSM_ROW(sps1_14SendSsCommand, RTK_NEXT_STATE_FROM_HANDLER, SPV_CHECK_RESTRICTION_CNF),
    RTK_FSM_ROW(sps1_16WrongSsCommand, RTK_NEXT_STATE_FROM_HANDLER, SPV_CHECK_RESTRICTION_ERR),
    SPS_CONTINUE,
};

const t_ProcessNames s_NAMES_SPS = {"SPS", ar_sps_StateNames, ar_sps_OperationNames, {}};

void sps1_0InitProcess() {
  std::memset(&s_sps_MmiCommandSave, 0, sizeof s_sps_MmiCommandSave);
  s_sps_CurrCtxt = t_sps_CurrCtxt{};
  s_sps_CurrCtxt.s_FsmMessage.v_ProcessName = RAP_NO_PROCESS;
  std::memset(s_sps_CurrCtxt.a_PasswordOldBcd, kEmptyBcd, 2);
  std::memset(s_sps_CurrCtxt.a_PasswordNew1Bcd, kEmptyBcd, 2);
  std::memset(s_sps_CurrCtxt.a_PasswordNew2Bcd, kEmptyBcd, 2);
  v_sps_AnswerWaited = 0;
  p_sps_UssdSent = nullptr;
  s_sps_CfuFlags = t_sps_CfuFlags{};
  s_sps_Flags = t_sps_Flags{};
  s_sps_InitRequester = t_upv_RcvObject{};
  sps3_InitGrammar();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPS_PROCESS, &instance);
}
