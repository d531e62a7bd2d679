// The SIM-access supervisor's restriction checks (fixed and barred dialling, control by the
// SIM), SIM refresh, the files reopened by the SMS supervisor, and the library functions
// the other supervisors call.
#include <cstring>

#include "acc_internal.h"
#include "env/env.h"
#include "storage/param.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_files.h"
#include "supervisor/upv_numbers.h"
#include "trace/trace.h"

namespace {
constexpr t_ProcessName kAcc = 37;
constexpr t_ProcessName kPacketData = 51;
constexpr u8 kSmControl = 77;
constexpr u8 kCallControl = 75;
constexpr u8 kRestrictionShortMessage = 3;
constexpr u8 kRestrictionCall = 0;
constexpr u8 kRestrictionSs = 1;
constexpr u8 kRestrictionUssd = 2;
constexpr t_hee_BlockNameId kImsiBlock = 0x0F53;

// The restriction request being served (a copy).
t_upv_CheckRestrictionReq* p_acc_Restriction;
// The network supervisor's registration state as its last confirm gave it.
u8 v_acc_NetState;

bool has_char(const char* text, u32 max, const char* set) {
  for (u32 i = 0; i < max && text[i] != 0; ++i) {
    if (std::strchr(set, text[i]) != nullptr) return true;
  }
  return false;
}

void restriction_answer(t_OperationType op, const t_upv_CheckRestrictionReq* req, u8 cause_select, u8 cause) {
  const t_upv_RcvObject& to = s_acc.s_SetupCall;
  if (op == SPV_CHECK_RESTRICTION_ERR) {
    auto* m = upv0_3NewMessage<t_upv_CheckRestrictionErr>();
    m->v_CauseSelect = cause_select;
    m->v_Cause = cause;
    m->v_RestrictionType = req->v_RestrictionType;
    m->u_RestrictionData = req->u_RestrictionData;
    m->s_AlphaId.v_Presence = 0;
    m->s_AlphaId.v_Alphabet = 4;
    Rtk05_2SendMsgToProcess(kAcc, to.v_ProcessName, op, m);
    return;
  }
  auto* m = upv0_3NewMessage<t_upv_CheckRestrictionCnf>();
  m->v_RestrictionType = req->v_RestrictionType;
  m->v_PhoneNumLenMin = s_acc.v_LimitedLength;
  m->u_RestrictionData = req->u_RestrictionData;
  Rtk05_2SendMsgToProcess(kAcc, to.v_ProcessName, op, m);
}

void drop_restriction() { upv0_22FreeBuffer(&p_acc_Restriction); }

bool service_available(u8 index) { return (upv1_8ActivationStatus(index) & 3) == UPV_AVAILABLE; }

// Forwarding to the SIM toolkit, or the request confirmed as it stands.
const t_OperationDescriptor* acc4_100ForwardRestriction() {
  const t_upv_CheckRestrictionReq* req = p_acc_Restriction;
  bool forward = false;
  if ((s_acc.v_RestrictionCmd & 0x01) != 0) {
    forward = req->v_RestrictionType == kRestrictionShortMessage ? service_available(kSmControl)
                                                                 : service_available(kCallControl);
  }
  if ((s_acc.v_RestrictionCmd & 0x08) != 0 && req->v_RestrictionType == kRestrictionCall) {
    forward = forward || service_available(kCallControl);
  }
  if (forward && Rtk05_16RealProcess(ACC_STK) != 0) {
    auto* m = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
    std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_upv_AppiMsgHeader),
                reinterpret_cast<const u8*>(req) + sizeof(t_upv_AppiMsgHeader),
                sizeof(t_upv_CheckRestrictionReq) - sizeof(t_upv_AppiMsgHeader));
    acc_SendSpv(ACC_STK, APPI_ACC_CTRL_BY_SIM_IND, m);
    return ar_acc_CheckRestrictions;
  }
  restriction_answer(SPV_CHECK_RESTRICTION_CNF, req, 0, 0);
  drop_restriction();
  return s_acc.s_SetupCall.a_CurrentState;
}
}  // namespace

u8 acc_NetState() { return v_acc_NetState; }
void acc_SetNetState(u8 state) { v_acc_NetState = state; }
void acc4_InitData() {
  p_acc_Restriction = nullptr;
  v_acc_NetState = 0;
}

// ---- restriction check -------------------------------------------------------------------------------------
const t_OperationDescriptor* acc4_10CheckRestrictions(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_upv_CheckRestrictionReq*>(obj->u_ReceivedObj.p_MessageAddress);
  upv0_30StoreRcvMsg(obj, &s_acc.s_SetupCall);
  s_acc.v_RestrictionCmd = req->v_RestrictionCmd;
  s_acc.v_LimitedLength = 0;
  const t_upv_RestrictionData& d = req->u_RestrictionData;
  bool invalid = false;
  switch (req->v_RestrictionType) {
    case kRestrictionShortMessage:
      invalid = has_char(d.s_SmsRestriction.s_ServCentAdd.a_PhoneNumber, sizeof d.s_SmsRestriction.s_ServCentAdd.a_PhoneNumber, "?PW/") ||
                has_char(d.s_SmsRestriction.s_DestAdd.a_PhoneNumber, sizeof d.s_SmsRestriction.s_DestAdd.a_PhoneNumber, "?PW/");
      break;
    case kRestrictionCall:
      invalid = has_char(d.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf,
                         sizeof d.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf, "?");
      break;
    case kRestrictionSs:
      invalid = has_char(d.s_SsRestriction.s_SsString.a_SsString, sizeof d.s_SsRestriction.s_SsString.a_SsString, "?");
      break;
    case kRestrictionUssd:
      invalid = has_char(d.s_UssdRestriction.s_UssdString.a_UssdString,
                         sizeof d.s_UssdRestriction.s_UssdString.a_UssdString, "?");
      break;
    default:
      break;
  }
  u8 cause = 0;
  if (invalid) {
    cause = ACC_CAUSE_INVALID_CHARACTERS;
  } else if (v_acc_NetState != 2 && v_acc_NetState != 3 && s_acc.s_SetupCall.v_ProcessName != kPacketData) {
    cause = ACC_CAUSE_NOT_REGISTERED;
  }
  if (cause != 0) {
    restriction_answer(SPV_CHECK_RESTRICTION_ERR, req, ACC_CAUSE_SELECT, cause);
    return nullptr;
  }
  drop_restriction();
  p_acc_Restriction = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
  std::memcpy(reinterpret_cast<u8*>(p_acc_Restriction) + sizeof(t_MsgHeader),
              reinterpret_cast<const u8*>(req) + sizeof(t_MsgHeader),
              sizeof(t_upv_CheckRestrictionReq) - sizeof(t_MsgHeader));
  if ((s_acc.v_RestrictionCmd & 0x02) != 0 && Rtk05_16RealProcess(ACC_SPD) != 0) {
    auto* m = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
    std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(req) + sizeof(t_MsgHeader),
                sizeof(t_upv_CheckRestrictionReq) - sizeof(t_MsgHeader));
    acc_SendSpv(ACC_SPD, SPV_ACC_DIR_CHECK_PHONE_NUMBER_REQ, m);
    return ar_acc_CheckRestrictions;
  }
  return acc4_100ForwardRestriction();
}

// The directory's number check: its confirm gives the minimum length.
const t_OperationDescriptor* acc_DirCheckAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (p_acc_Restriction == nullptr) return s_acc.s_SetupCall.a_CurrentState;
  if (m->v_OperationType == SPV_ACC_DIR_CHECK_PHONE_NUMBER_ERR) {
    const u8* p = reinterpret_cast<const u8*>(m) + sizeof(t_upv_AppiMsgHeader);
    restriction_answer(SPV_CHECK_RESTRICTION_ERR, p_acc_Restriction, p[0], p[1]);
    drop_restriction();
    return s_acc.s_SetupCall.a_CurrentState;
  }
  s_acc.v_LimitedLength = reinterpret_cast<const t_upv_CheckRestrictionCnf*>(m)->v_PhoneNumLenMin;
  return acc4_100ForwardRestriction();
}

// The SIM toolkit's answer: the (possibly changed) request confirmed, or refused.
const t_OperationDescriptor* acc_CtrlBySimAnswer(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (p_acc_Restriction == nullptr) return s_acc.s_SetupCall.a_CurrentState;
  const auto* r = reinterpret_cast<const t_upv_CheckRestrictionReq*>(m);
  if (m->v_OperationType == APPI_ACC_CTRL_BY_SIM_RSP) {
    restriction_answer(SPV_CHECK_RESTRICTION_CNF, r, 0, 0);
  } else {
    restriction_answer(SPV_CHECK_RESTRICTION_ERR, p_acc_Restriction, ACC_CAUSE_SELECT, r->v_RestrictionCmd);
  }
  drop_restriction();
  return s_acc.s_SetupCall.a_CurrentState;
}

// ---- refresh ---------------------------------------------------------------------------------------------------
namespace {

bool contains(const u8* list, u8 count, u8 index) {
  for (u8 i = 0; i < count; ++i) {
    if (list[i] == index) return true;
  }
  return false;
}

// Reopens every preference list holding the file and, unless no_start, its init position.
void reopen_file(u8 index, bool no_start, const u8* listed, u8 count) {
  for (u8 list = 0; list < ACC_NB_LISTS; ++list) {
    for (const t_acc_InvPrefSubList* f = ar_acc_InvPrefList[list].a_FileList; f->v_IndexId != ACC_END; ++f) {
      if (f->v_IndexId != index) continue;
      acc_MarkList(list, false);
      if (list >= 2 && list <= 5) s_acc.v_PhaseRead = u8(s_acc.v_PhaseRead & ~(1u << (list - 2)));
      if (list == 6) acc_MarkList(22, false);
      if (no_start || f->v_InitIdxId == ACC_END || !acc_PositionDone(f->v_InitIdxId)) continue;
      acc_MarkPosition(f->v_InitIdxId, false);
      // The other files of the reopened position that were not asked for.
      for (u8 l = 0; l < ACC_NB_LISTS; ++l) {
        for (const t_acc_InvPrefSubList* g = ar_acc_InvPrefList[l].a_FileList; g->v_IndexId != ACC_END; ++g) {
          if (g->v_InitIdxId == f->v_InitIdxId && g->v_IndexId != index && g->v_IndexId < 70 &&
              !contains(listed, count, g->v_IndexId)) {
            s_acc.v_AdditionalFiles = u8(s_acc.v_AdditionalFiles + 1);
          }
        }
      }
    }
  }
  s_acc.v_CauseSelect = 2;
  s_acc.v_Cause = 2;
}

void reopen_with_table(u8 index, bool no_start, const u8* listed, u8 count) {
  reopen_file(index, no_start, listed, count);
  const u8 mm = smm1_7GetSmmIndexId(index);
  if (mm != index && mm >= UPV_IDX_FIRST_SMM && mm <= UPV_IDX_LAST_SMM) reopen_file(mm, no_start, listed, count);
  // A file the service table decides brings the ADN list back without its start.
  for (const u8* f = ar_acc_SstFileInfo[ACC_SSTINFO_SSTGSM].a_SstFileList; *f != ACC_END; ++f) {
    if (*f == index && index != UPV_IDX_ADN) reopen_file(UPV_IDX_ADN, true, listed, count);
  }
}

}  // namespace

const t_OperationDescriptor* acc5_3Refresh(u8 type, u8 given, const u8* listed) {
  s_acc.v_FlagRefresh = 1;
  s_acc.v_AdditionalFiles = 0;
  u8 files[61 + 13];
  u8 count = 0;
  if (given > 61) given = 61;
  if (type == 1) {
    for (u8 i = 0; i < given; ++i) {
      if (acc0_ForcesInit(listed[i])) type = 2;
    }
  }
  if (type == 0) {
    for (u8 list = 0; list < ACC_NB_LISTS; ++list) {
      for (const t_acc_InvPrefSubList* f = ar_acc_InvPrefList[list].a_FileList; f->v_IndexId != ACC_END; ++f) {
        if (!contains(files, count, f->v_IndexId) && count < sizeof files) files[count++] = f->v_IndexId;
      }
    }
  } else if (type == 2 || type == 3) {
    for (u8 f : arl_InitSimFiles) files[count++] = f;
    if (type == 2) {
      for (u8 i = 0; i < given; ++i) {
        if (!contains(files, count, listed[i])) files[count++] = listed[i];
      }
    }
  } else {
    for (u8 i = 0; i < given; ++i) files[count++] = listed[i];
  }
  if (type == 0 || type == 3 || (type == 2 && s_acc.v_HardCauseRefresh == 0)) {
    s_acc.v_CurrRegState = ACC_REG_EMERGENCY;
    acc_MarkList(23, false);
  }
  if (s_acc.v_HardCauseRefresh == 0 || v_hen_GCFTESTMODE != 0) s_acc.v_RefreshAnswerOwed = 1;
  for (u8 i = 0; i < count; ++i) reopen_with_table(files[i], false, files, count);
  tra1_3trace(kAcc, "refresh of type %u: %u files", unsigned(type), unsigned(count));
  // A hard reset goes on with the card's activation: the sequence runs after it.
  if (s_acc.v_HardCauseRefresh != 0) return nullptr;
  return acc1_101Automa();
}

const t_OperationDescriptor* acc5_2RefreshFiles(t_FsmObject* obj) {
  const auto* r = reinterpret_cast<const t_acc_AppiRefreshReq*>(obj->u_ReceivedObj.p_MessageAddress);
  return acc5_3Refresh(r->v_InitType, r->v_NumFiles, r->a_IndexId);
}

const t_OperationDescriptor* acc_RefreshBlocked(t_FsmObject* obj) {
  t_upv_RcvObject from{};
  upv0_30StoreRcvMsg(obj, &from);
  rap1_01SendAppiMessage(kAcc, 0, from.v_ProcessName, from.v_ProcessInst, APPI_ACC_REFRESH_ERR,
                         upv0_2BuildSpvMessage(2, 0x10, 0x41));
  return nullptr;
}

void acc5_100EndRefreshCommand(u8 cause_select, u8 cause) {
  if (s_acc.v_RefreshAnswerOwed != 0) {
    s_acc.v_RefreshAnswerOwed = 0;
    if (cause_select == 2 || cause_select == 0x42 || cause == 11) {
      acc_SendSpv(ACC_STK, APPI_ACC_REFRESH_CNF, upv0_2BuildSpvMessage(1, s_acc.v_AdditionalFiles));
    } else {
      acc_SendSpv(ACC_STK, APPI_ACC_REFRESH_ERR, upv0_2BuildSpvMessage(2, cause_select, cause));
    }
  }
  s_acc.v_FlagRefresh = 0;
  if (v_hen_GCFTESTMODE == 0) s_acc.v_NbrOfHardCauseRefresh = 0;
}

const t_OperationDescriptor* acc_SmsStored(t_FsmObject* obj) {
  if (s_acc.v_FlagRefresh == 0) return nullptr;
  const auto* r = reinterpret_cast<const t_acc_SpvSmsStoredInd*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8 n = r->v_NumFiles < 8 ? r->v_NumFiles : 8;
  for (u8 i = 0; i < n; ++i) reopen_with_table(r->a_IndexId[i], r->a_NoStartInit[i] != 0, r->a_IndexId, n);
  s_acc.v_RefreshAnswerOwed = 0;
  return acc1_101Automa();
}

// The registration confirm: a factory auto-test's answer, the end of a refresh.
const t_OperationDescriptor* acc_RegistrationCnf(t_FsmObject* obj) {
  const auto* c = reinterpret_cast<const t_acc_SpvRegistrationCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  v_acc_NetState = c->v_State;
  if (s_acc.v_AutoTest != 0) {
    s_acc.v_AutoTest = 0;
    Rtk05_2SendMsgToProcess(kAcc, ACC_ENV, MOBI_ENV_START_AUTO_HANG_ON_RSP,
                            upv0_1BuildFsmMessage(2, c->v_CauseSelect, c->v_Cause));
  }
  if (s_acc.v_FlagRefresh != 0) {
    const bool ends = (c->v_CauseSelect == 0x10 && c->v_Cause == 0x33) ||
                      (s_acc.v_CauseSelect == 2 && ((c->v_CauseSelect == 0x41 && (c->v_Cause == 0x29 || c->v_Cause == 0x2A)) ||
                                                    (c->v_CauseSelect == 0x42 && c->v_Cause == 0x0B)));
    if (ends) acc5_100EndRefreshCommand(c->v_CauseSelect, c->v_Cause);
  }
  return nullptr;
}

// The forwarding table: what ACC passes between the network and cell-broadcast supervisors.
namespace {
struct t_acc_MsgConversion {
  t_OperationType v_Received;
  t_OperationType v_Sent;
  t_ProcessName v_Receiver;
};
constexpr t_acc_MsgConversion ar_acc_MsgConversion[] = {
    {SPV_NET_LISTEN_FILTER_REQ, SPV_CB_LISTEN_FILTER_REQ, ACC_SPB},
    {SPV_CB_SMSCB_DATA_IND, SPV_NET_SMSCB_DATA_IND, ACC_SPN},
    {SPV_NET_LOCAL_INFO_IND, SPV_CB_LOCAL_INFO_IND, ACC_SPB},
};
}  // namespace

const t_OperationDescriptor* acc_Forward(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  for (const t_acc_MsgConversion& row : ar_acc_MsgConversion) {
    if (row.v_Received != m->v_OperationType) continue;
    void* copy = RtkGetMemory(m->v_Length);
    std::memcpy(copy, m, m->v_Length);
    acc_SendSpv(row.v_Receiver, row.v_Sent, copy);
  }
  return nullptr;
}

// ---- library functions ------------------------------------------------------------------------------------------
void acc3_130EndOfSpvInit(t_ProcessName process, t_ProcessName requester, u8 answer_wanted, u8 init_id) {
  if (answer_wanted != 0xFF) return;
  Rtk05_2SendMsgToProcess(process, requester, SPV_ACC_START_INIT_CNF, upv0_2BuildSpvMessage(2, init_id, 0xFF));
}

void acc3_131IncorrectInitPhase(t_ProcessName process, t_ProcessName requester, u8 answer_wanted, u8 init_id,
                                const t_MsgHeader* received_error) {
  const u8 cause = acc2_101ForwSimError(process, received_error, 0);
  if (answer_wanted != 0xFF) return;
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(received_error);
  Rtk05_2SendMsgToProcess(process, requester, SPV_ACC_START_INIT_ERR,
                          upv0_2BuildSpvMessage(4, e->v_CauseSelect, cause, init_id, 0xFF));
}

u8 acc2_101ForwSimError(t_ProcessName from, const t_MsgHeader* error, u8 confirmation) {
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(error);
  const u8 cause = upv0_90DecodeSimErrorCause(e);
  if (e->v_IndexId == UPV_IDX_CCP && e->v_Sw1 == 0x94 && e->v_Sw2 == 0x02) return cause;
  Rtk05_2SendMsgToProcess(from, kAcc, SPV_SIM_ERROR_IND,
                          upv0_2BuildSpvMessage(5, e->v_CauseSelect, cause, confirmation, e->v_Sw1, e->v_Sw2));
  return cause;
}

u8 acc3_20GetSimConfig() { return s_acc.v_SimCardType; }

namespace {
// The kept IMSI's country code and network code, coded as upv_numbers codes a PLMN
// (digits 2 1 in the high byte, digit 3 low with 0xF0; a two-digit network code F in
// place of its third digit).
bool kept_codes(u16* mcc, u16* mnc_two, u16* mnc_three) {
  const u8* d = hfd2_30ReadBlockNameInRamImage(kImsiBlock);
  if (d == nullptr || d[0] == 0xFF) return false;
  const u8 d1 = d[0] >> 4, d2 = d[1] & 0x0F, d3 = d[1] >> 4, d4 = d[2] & 0x0F, d5 = d[2] >> 4, d6 = d[3] & 0x0F;
  *mcc = u16(d2 << 12 | d1 << 8 | 0xF0 | d3);
  *mnc_two = u16(d5 << 12 | d4 << 8 | 0xF0 | 0x0F);
  *mnc_three = u16(d5 << 12 | d4 << 8 | 0xF0 | d6);
  return true;
}
}  // namespace

bool acc3_103CheckMccSimCard(u16 mcc) {
  u16 m = 0, two = 0, three = 0;
  return kept_codes(&m, &two, &three) && m == mcc;
}

bool acc3_102CheckOperatorSimCard(u16 mcc, u16 mnc) {
  u16 m = 0, two = 0, three = 0;
  if (mcc == 0xFFFF || !kept_codes(&m, &two, &three) || m != mcc) return false;
  const u16 decimal = upv0_40BcdToDecimal(mcc);
  return mnc == (decimal >= 310 && decimal <= 316 ? three : two);
}
