// The SMS supervisor's storage requests: the applications list, read, save and delete the
// SIM's short messages over the RAM image of EF-SMS, and read, save, delete and search the
// SMS parameter records of EF-SMSP, whose image (destination and indicator byte of each
// record) is built here at initialisation. Each request is refused at once when the service
// it needs is not usable, and answered after the SIM's answer otherwise.
#include <cstring>

#include "sim/sap.h"
#include "spm_process_internal.h"
#include "storage/param.h"
#include "supervisor/acc.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "supervisor/upv_ucs2.h"
#include "trace/trace.h"

namespace {

constexpr u8 kServiceReadSms = 0;
constexpr u8 kServiceUpdateSms = 1;
constexpr u8 kServiceReadSmsp = 4;
constexpr u8 kServiceUpdateSmsp = 5;
constexpr u32 kSmsrRecordLength = 30;
constexpr u32 kSmspFixedPart = 28;  // indicators, destination, service centre, PID, DCS, VP
constexpr u32 kAddressOctets = 12;
constexpr t_hee_BlockNameId kSmsSettingsBlock = 3854;  // bit 0x2000: record 2 is the default
constexpr u16 kDefaultIsRecord2 = 0x2000;

struct t_spm_SmspImage {
  u8 a_DestAdd[kAddressOctets];  // encoded as a TPDU address, 0xFF when absent
  u8 v_ParamIndicators;          // 0xFF: a free record
};

// EF-SMSP's image.
u8 v_spm_NbSmspRecords;
u8 v_spm_NbFreeSmspRecords;
u8 v_spm_SmspAlphaIdLength;
t_spm_SmspImage a_spm_RecordSmspImage[SPM_MAX_SMSP_RECORDS];
t_spm_Smsp s_spm_DefaultSmsp;  // record 1 decoded when used, else zeros
// Per kind (text, voice mail, fax, e-mail): the read and to-be-read messages.
u8 a_spm_NbReadByKind[4];
u8 a_spm_NbToBeReadByKind[4];

// The request being served.
u16 v_spm_MsgId;
u16 v_spm_ListId;
u8 v_spm_ListStatus;
u8 v_spm_StorePos;
u8 v_spm_DefaultParamId;
u8 v_spm_SmspInitRecord;
t_spm_Sms s_spm_SavedSms;  // the message being written
u8 v_spm_SavedIndicators;  // the parameter record being written: its indicators and
u8 a_spm_SavedDest[kAddressOctets];  // destination
// Marking read: the menu entry, the destination of to-be-sent parts, the parts left.
u16 v_spm_MenuIndex;
u8 v_spm_MenuId;
t_upv_ShortPhoneNumber s_spm_DestAdd;
u16 a_spm_SmsStausPosList[SPM_POS_LIST_SIZE];
u8 v_spm_SetNewConcatMsgToStatusReadInProgress;

u8 smsp_record_length() { return static_cast<u8>(v_spm_SmspAlphaIdLength + kSmspFixedPart); }

bool usable(u8 service) { return upv_AccessMayBeMade(spm2_4GetServiceStatus(service)); }

// ---- message kinds and lists ----------------------------------------------------------------------------------
u8 status_bit(u8 status) {
  switch (status) {
    case SPM_STATUS_FREE: return SPM_LIST_FREE;
    case SPM_STATUS_READ:
    case SPM_STATUS_REPORT_READ: return SPM_LIST_READ;
    case SPM_STATUS_TO_BE_READ:
    case SPM_STATUS_REPORT_TO_BE_READ: return SPM_LIST_TO_BE_READ;
    case SPM_STATUS_TO_BE_SENT: return SPM_LIST_TO_BE_SENT;
    case SPM_STATUS_SENT: return SPM_LIST_SENT;
    default: return 0;
  }
}

// The kinds of a record: a received message's waiting bits, else text.
u16 kinds_of(const t_spm_RecordImage& img) {
  const bool received = img.v_Status == SPM_STATUS_READ || img.v_Status == SPM_STATUS_TO_BE_READ;
  if (!received) return SPM_KIND_TEXT;
  const u8 special = img.u_Info.s_Received.v_SpecialInfo & 0x07;
  return special == 0 ? SPM_KIND_TEXT : static_cast<u16>(special << 1);
}

void spm2_69UpdateSpecialInfo() {
  std::memset(a_spm_NbReadByKind, 0, sizeof a_spm_NbReadByKind);
  std::memset(a_spm_NbToBeReadByKind, 0, sizeof a_spm_NbToBeReadByKind);
  for (u32 r = 0; r < v_spm_NbSmsRecords; ++r) {
    const t_spm_RecordImage& img = a_spm_RecordImage[r];
    const u8 bit = status_bit(img.v_Status);
    if (bit != SPM_LIST_READ && bit != SPM_LIST_TO_BE_READ) continue;
    u8* counts = bit == SPM_LIST_READ ? a_spm_NbReadByKind : a_spm_NbToBeReadByKind;
    const u16 kinds = kinds_of(img);
    for (u32 k = 0; k < 4; ++k) {
      if ((kinds >> k & 1u) != 0) ++counts[k];
    }
  }
}

void recount() {
  spm_RecountRecords();
  spm2_69UpdateSpecialInfo();
}

bool valid_selection(u16 id, u8 status) {
  return id < 16 && status < 32 && ((id & SPM_KIND_TEXT) != 0 || (status != SPM_LIST_TO_BE_SENT && status != SPM_LIST_SENT));
}

u16 spm2_58GiveMaxNbInList(u16 id, u8 status) {
  u16 n = 0;
  if ((status & SPM_LIST_SENT) != 0) n += v_spm_NbSentSmsRecords;
  if ((status & SPM_LIST_TO_BE_SENT) != 0) n += v_spm_NbToBeSentSmsRecords;
  for (u32 k = 0; k < 4; ++k) {
    if ((id >> k & 1u) == 0) continue;
    if ((status & SPM_LIST_READ) != 0) n += a_spm_NbReadByKind[k];
    if ((status & SPM_LIST_TO_BE_READ) != 0) n += a_spm_NbToBeReadByKind[k];
  }
  if ((status & SPM_LIST_FREE) != 0) n += v_spm_NbFreeSmsRecords;
  return n;
}

// The record of the msg_id-th message (from 1) of the selection; 0 beyond the list. Without
// a selection the number is the record itself.
u8 spm2_60SearchRecordInList(u16 msg_id, u16 id, u8 status) {
  if (status == 0) return msg_id >= 1 && msg_id <= v_spm_NbSmsRecords ? static_cast<u8>(msg_id) : 0;
  u16 seen = 0;
  for (u8 r = 1; r <= v_spm_NbSmsRecords; ++r) {
    const t_spm_RecordImage& img = a_spm_RecordImage[r - 1];
    if ((status_bit(img.v_Status) & status) == 0) continue;
    if ((status == SPM_LIST_TO_BE_READ || status == SPM_LIST_READ) && (kinds_of(img) & id) == 0) continue;
    if (++seen == msg_id) return r;
  }
  return 0;
}

// ---- answers ------------------------------------------------------------------------------------------------
const t_OperationDescriptor* done() {
  spm_EndAction();
  return spm2_52GetBackRecepContext();
}

// An error record: cause select and cause first, then what `fill` adds; sent to the
// requester and the action ended.
template <class T, class F>
const t_OperationDescriptor* answer_err(t_OperationType op, u8 select, u8 cause, F fill) {
  auto* m = upv0_3NewMessage<T>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  fill(m);
  spm_ToRequester(op, m);
  return done();
}

template <class T>
void with_pos(T* m) {
  m->v_PosInSim = v_spm_StorePos;
}

// The error answer of the running action.
const t_OperationDescriptor* action_err(u8 select, u8 cause) {
  switch (v_spm_CurrentAction) {
    case SPM_ACTION_READ:
    case SPM_ACTION_READ_PDU:
      return answer_err<t_spm_AppiListErr>(
          v_spm_CurrentAction == SPM_ACTION_READ_PDU ? APPI_SMS_READ_MSG_PDU_ERR : APPI_SMS_READ_MSG_ERR, select, cause,
          [](t_spm_AppiListErr* m) {
            m->v_MsgId = v_spm_MsgId;
            m->v_ListId = v_spm_ListId;
            m->v_ListStatus = v_spm_ListStatus;
          });
    case SPM_ACTION_DELETE:
      return answer_err<t_spm_AppiDeleteMsgErr>(APPI_SMS_DELETE_MSG_ERR, select, cause, with_pos<t_spm_AppiDeleteMsgErr>);
    case SPM_ACTION_SAVE:
      return answer_err<t_spm_AppiPosInSimErr>(APPI_SMS_SAVE_MSG_ERR, select, cause, with_pos<t_spm_AppiPosInSimErr>);
    case SPM_ACTION_SAVE_PDU:
      return answer_err<t_spm_AppiPosInSimErr>(APPI_SMS_SAVE_MSG_PDU_ERR, select, cause, with_pos<t_spm_AppiPosInSimErr>);
    case SPM_ACTION_DELETE_PARAM:
      return answer_err<t_spm_AppiPosInSimErr>(APPI_SMS_DELETE_PARAM_ERR, select, cause, with_pos<t_spm_AppiPosInSimErr>);
    case SPM_ACTION_READ_PARAM:
    case SPM_ACTION_SAVE_PARAM:
      return answer_err<t_spm_AppiReadSaveParamErr>(
          v_spm_CurrentAction == SPM_ACTION_READ_PARAM ? APPI_SMS_READ_PARAM_ERR : APPI_SMS_SAVE_PARAM_ERR, select, cause,
          [](t_spm_AppiReadSaveParamErr* m) {
            m->v_PosInSim = v_spm_StorePos;
            m->v_DefaultParamId = v_spm_DefaultParamId;
          });
    case SPM_ACTION_SET_READ:
      v_spm_SetNewConcatMsgToStatusReadInProgress = 0;
      return answer_err<t_spm_AppiSetNewMsgToStatusReadErr>(APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR, select, cause,
                                                            with_pos<t_spm_AppiSetNewMsgToStatusReadErr>);
    default:
      return answer_err<t_spm_AppiErr>(APPI_SMS_SEARCH_RECORD_SMSP_ERR, select, cause, [](t_spm_AppiErr*) {});
  }
}

const t_OperationDescriptor* refuse(u8 cause) { return action_err(SPM_CAUSE_SELECT, cause); }
const t_OperationDescriptor* refuse_service(u8 service) { return refuse(spm2_4GetServiceStatus(service)); }

void begin(t_FsmObject* obj, u8 action) {
  spm2_51InitializeRecepContext(obj);
  spm_StartAction(action);
}

// ---- reading messages ------------------------------------------------------------------------------------------
const t_OperationDescriptor* read_record() {
  if (upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMS, v_spm_StorePos, 0) == 0) {
    return refuse_service(kServiceReadSms);
  }
  return a_spm_WaitSapCnfForSms;
}

const t_OperationDescriptor* read_msg(t_FsmObject* obj, u8 action) {
  begin(obj, action);
  const auto* req = spm_Received<t_spm_AppiReadMsgReq>(obj);
  v_spm_MsgId = req->v_MsgId;
  v_spm_ListId = req->v_ListId;
  v_spm_ListStatus = req->v_ListStatus;
  v_spm_StorePos = 0;
  if (!usable(kServiceReadSms)) return refuse_service(kServiceReadSms);
  if (!valid_selection(v_spm_ListId, v_spm_ListStatus)) return refuse(SPM_CAUSE_INVALID);
  if (req->v_PosInSim > v_spm_NbSmsRecords) return refuse(SPM_CAUSE_INVALID);
  v_spm_StorePos = req->v_PosInSim != 0 ? static_cast<u8>(req->v_PosInSim)
                                        : spm2_60SearchRecordInList(v_spm_MsgId, v_spm_ListId, v_spm_ListStatus);
  if (v_spm_StorePos == 0) return refuse(SPM_CAUSE_NO_MESSAGE);
  return read_record();
}

const t_OperationDescriptor* read_next_previous(t_FsmObject* obj, bool next) {
  begin(obj, SPM_ACTION_READ);
  const auto* req = spm_Received<t_spm_AppiReadNextPrevMsgReq>(obj);
  v_spm_MsgId = req->v_MsgId;
  v_spm_ListId = req->v_ListId;
  v_spm_ListStatus = req->v_ListStatus;
  v_spm_StorePos = 0;
  if (!usable(kServiceReadSms)) return refuse_service(kServiceReadSms);
  if (!valid_selection(v_spm_ListId, v_spm_ListStatus)) return refuse(SPM_CAUSE_INVALID);
  const u16 n = v_spm_ListStatus == 0 ? v_spm_NbSmsRecords : spm2_58GiveMaxNbInList(v_spm_ListId, v_spm_ListStatus);
  if (n == 0) return refuse(SPM_CAUSE_NO_MESSAGE);
  if (next) {
    v_spm_MsgId = v_spm_MsgId >= n ? 1 : static_cast<u16>(v_spm_MsgId + 1);
  } else {
    v_spm_MsgId = v_spm_MsgId <= 1 || v_spm_MsgId > n ? n : static_cast<u16>(v_spm_MsgId - 1);
  }
  v_spm_StorePos = spm2_60SearchRecordInList(v_spm_MsgId, v_spm_ListId, v_spm_ListStatus);
  if (v_spm_StorePos == 0) return refuse(SPM_CAUSE_NO_MESSAGE);
  return read_record();
}

const t_OperationDescriptor* answer_read(const t_sap_RecordReadCnf* cnf) {
  const u8 length = cnf->v_LengthOfRecord < SPM_SMS_RECORD_LENGTH ? cnf->v_LengthOfRecord : SPM_SMS_RECORD_LENGTH;
  const u8* data = cnf->a_RecordData;
  if (v_spm_CurrentAction == SPM_ACTION_READ_PDU) {
    auto* m = upv0_3NewMessage<t_spm_AppiReadMsgPduCnf>();
    m->v_MsgId = v_spm_MsgId;
    m->v_ListId = v_spm_ListId;
    m->v_ListStatus = v_spm_ListStatus;
    m->v_PosInSim = v_spm_StorePos;
    std::memset(m->a_StatusAndMessagePdu, 0xFF, sizeof m->a_StatusAndMessagePdu);
    std::memcpy(m->a_StatusAndMessagePdu, data, length);
    if (length != 0) m->a_StatusAndMessagePdu[0] = data[0] & 0x1F;
    spm_ToRequester(APPI_SMS_READ_MSG_PDU_CNF, m);
    return done();
  }
  auto* m = upv0_3NewMessage<t_spm_AppiReadMsgCnf>();
  m->v_MsgId = v_spm_MsgId;
  m->v_ListId = v_spm_ListId;
  m->v_ListStatus = v_spm_ListStatus;
  m->v_PosInSim = v_spm_StorePos;
  t_spm_Sms sms{};
  u8 status = SPM_STATUS_FREE;
  if (length >= 2 && (data[0] & 0x01) != 0) {
    status = spm2_5DecodeSms(data + 1, length - 1u, &sms, static_cast<u8>(data[0] & 0x07));
    if ((status == SPM_STATUS_READ || status == SPM_STATUS_TO_BE_READ) && data[1] == 0xFF) status = SPM_STATUS_FREE;
  }
  m->v_MessageStatus = status;
  m->s_ServCentAdd = sms.s_ServCentAdd;
  m->u_MsgTPDU = sms.u_SmsTPDU;
  spm_ToRequester(APPI_SMS_READ_MSG_CNF, m);
  return done();
}

// ---- deleting, saving -----------------------------------------------------------------------------------------
const t_OperationDescriptor* end_delete() {
  spm_ResetRecordImage(&a_spm_RecordImage[v_spm_StorePos - 1]);
  recount();
  auto* m = upv0_3NewMessage<t_spm_AppiDeleteMsgReqCnf>();
  m->v_PosInSim = v_spm_StorePos;
  m->v_MsgId = v_spm_MsgId;
  spm_ToRequester(APPI_SMS_DELETE_MSG_CNF, m);
  spm2_150UpdateMemcapMe();
  return done();
}

// The record freed on the SIM: its status report in EF-SMSR goes too.
const t_OperationDescriptor* deleted() {
  const t_spm_RecordImage& img = a_spm_RecordImage[v_spm_StorePos - 1];
  if ((img.v_WhichInfo & 0x04) != 0 && s_spm_Where.v_StatusReport == 1) {
    for (u8 r = 1; r <= v_spm_NbSmsrRecords; ++r) {
      if (a_spm_StatusReportImage[r - 1] != v_spm_StorePos) continue;
      a_spm_StatusReportImage[r - 1] = 0;
      u8 data[kSmsrRecordLength];
      std::memset(data, 0xFF, sizeof data);
      data[0] = 0;
      if (upv1_18SimAllowedRecordUpdReq(SPM_PROCESS, SPM_IDX_SMSR, r, sizeof data, data, sizeof data, 0) != 0) {
        return a_spm_WaitUnusedSapCnfOnSmsr;
      }
      break;
    }
  }
  return end_delete();
}

u8 first_free_record() {
  for (u8 r = 1; r <= v_spm_NbSmsRecords; ++r) {
    if (a_spm_RecordImage[r - 1].v_Status == SPM_STATUS_FREE) return r;
  }
  return 0;
}

// Position and message of a save; 0 when valid, else the cause.
u8 check_save(u8 pos, const t_spm_Sms& sms) {
  if (pos > v_spm_NbSmsRecords) return SPM_CAUSE_INVALID;
  const u8 status = sms.v_Status;
  const bool deliver = status == SPM_STATUS_READ || status == SPM_STATUS_TO_BE_READ;
  if (!deliver && status != SPM_STATUS_SENT && status != SPM_STATUS_TO_BE_SENT) return SPM_CAUSE_INVALID;
  const t_spm_DataCodingScheme& dcs = deliver ? sms.u_SmsTPDU.s_Deliver.s_DCS : sms.u_SmsTPDU.s_Submit.s_DCS;
  if (dcs.v_Alphabet > SPM_ALPHABET_UCS2 || dcs.v_Class > SPM_CLASS_NONE) return SPM_CAUSE_INVALID;
  if (pos == 0 && first_free_record() == 0) return SPM_CAUSE_NO_FREE_RECORD;
  return 0;
}

const t_OperationDescriptor* write_sms(const u8* record) {
  if (v_spm_StorePos == 0) v_spm_StorePos = first_free_record();
  if (upv1_18SimAllowedRecordUpdReq(SPM_PROCESS, SPM_IDX_SMS, v_spm_StorePos, SPM_SMS_RECORD_LENGTH, record,
                                    SPM_SMS_RECORD_LENGTH, 0) == 0) {
    return refuse_service(kServiceUpdateSms);
  }
  return a_spm_WaitSapCnfForSms;
}

// ---- parameters ------------------------------------------------------------------------------------------------
u8 default_record() {
  const t_hee_BlockName* entry = pmg_BlockEntry(kSmsSettingsBlock);
  const u8* block = hfd2_30ReadBlockNameInRamImage(kSmsSettingsBlock);
  if (entry == nullptr || block == nullptr || entry->v_BlockLength < 2) return 1;
  const u16 flags = static_cast<u16>(block[0] | block[1] << 8);
  return (flags & kDefaultIsRecord2) != 0 ? 2 : 1;
}

void set_default_record(u8 record) {
  const t_hee_BlockName* entry = pmg_BlockEntry(kSmsSettingsBlock);
  u8* block = hfd2_30ReadBlockNameInRamImage(kSmsSettingsBlock);
  if (entry == nullptr || block == nullptr || entry->v_BlockLength < 2 || entry->v_BlockLength > 256) return;
  u8 copy[256];
  std::memcpy(copy, block, entry->v_BlockLength);
  if (record == 2) {
    copy[1] = static_cast<u8>(copy[1] | kDefaultIsRecord2 >> 8);
  } else {
    copy[1] = static_cast<u8>(copy[1] & ~(kDefaultIsRecord2 >> 8));
  }
  hfd2_31SaveBlockNameInRamImage(kSmsSettingsBlock, copy);
}

const t_OperationDescriptor* read_smsp(u8 pos) {
  v_spm_StorePos = pos;
  if (upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMSP, pos, 0) == 0) return refuse_service(kServiceReadSmsp);
  return a_spm_WaitSapCnfForSmsp;
}

const t_OperationDescriptor* read_param_next_previous(t_FsmObject* obj, bool next) {
  begin(obj, SPM_ACTION_READ_PARAM);
  const auto* req = spm_Received<t_spm_AppiPosInSimReqCnf>(obj);
  v_spm_StorePos = static_cast<u8>(req->v_PosInSim);
  v_spm_DefaultParamId = 0;
  if (!usable(kServiceReadSmsp)) return refuse_service(kServiceReadSmsp);
  const u8 n = v_spm_NbSmspRecords;
  if (n == 0) return refuse(SPM_CAUSE_INVALID);
  const u16 at = req->v_PosInSim;
  u8 pos = 0;
  if (next) {
    pos = at >= n ? 1 : static_cast<u8>(at + 1);
  } else {
    pos = at <= 1 || at > n ? n : static_cast<u8>(at - 1);
  }
  return read_smsp(pos);
}

void smsp_end_init(u8 result, u8 select, u8 cause) {
  s_spm_InitStatus.v_InitSmsp = result;
  if (result != SPM_INIT_DONE) {
    for (t_spm_SmspImage& r : a_spm_RecordSmspImage) std::memset(&r, 0xFF, sizeof r);
    v_spm_NbFreeSmspRecords = 0;
    s_spm_DefaultSmsp = t_spm_Smsp{};
  }
  spm_StartInitAnswer(SPM_INIT_ID_SMSP, result, select, cause);
  spm_ServicesInd();
}

void decode_sca(const u8* field, t_upv_ShortPhoneNumber* out) {
  *out = t_upv_ShortPhoneNumber{};
  if (field[0] == 0 || field[0] > kAddressOctets - 1) return;
  t_upv_PhoneNumber number{};
  upv3_20BcdToPhoneNum(field, &number, sizeof out->a_PhoneNumber - 1);
  out->v_TonNpi = number.v_TonNpi;
  out->v_Config = number.v_Config;
  // The digits that fit, the rest of the field left 0 (its terminator).
  const size_t digits = strnlen(number.a_PhoneNumber, sizeof out->a_PhoneNumber - 1);
  std::memcpy(out->a_PhoneNumber, number.a_PhoneNumber, digits);
}

// The indicator byte of the record (bit i, 0 present: destination, service centre, PID,
// DCS, validity) and the application's bits (1 absent, in the other order).
t_spm_ParamIndicators indicators_of(u8 record_bits) {
  t_spm_ParamIndicators p{};
  p.v_DestAdd = record_bits & 0x01;
  p.v_ServCentAdd = record_bits >> 1 & 0x01;
  p.v_PID = record_bits >> 2 & 0x01;
  p.v_DCS = record_bits >> 3 & 0x01;
  p.v_VP = record_bits >> 4 & 0x01;
  return p;
}

// ---- marking read -------------------------------------------------------------------------------------------
// The first part left in the list (0 when none), taken out of it.
u8 next_listed_part() {
  for (u16& p : a_spm_SmsStausPosList) {
    if (p == 0xFFFF) continue;
    const u16 pos = p;
    p = 0xFFFF;
    if (pos >= 1 && pos <= v_spm_NbSmsRecords) return static_cast<u8>(pos);
  }
  return 0;
}

// Writes record `pos` read: a received message with status 1, a to-be-sent part as sent to
// the request's destination; a status report is read first and written back.
const t_OperationDescriptor* write_read(u8 pos) {
  v_spm_StorePos = pos;
  const t_spm_RecordImage& img = a_spm_RecordImage[pos - 1];
  if (img.v_Status == SPM_STATUS_REPORT_TO_BE_READ) {
    if (upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMS, pos, 0) == 0) return refuse_service(kServiceReadSms);
    return a_spm_WaitSapCnfForSms;
  }
  t_spm_Sms sms{};
  sms.s_ServCentAdd = img.s_ServCentAdd;
  sms.u_SmsTPDU = img.u_SmsTPDU;
  if (img.v_Status == SPM_STATUS_TO_BE_SENT) {
    sms.v_Status = SPM_STATUS_SENT;
    sms.u_SmsTPDU.s_Submit.s_DestAdd = s_spm_DestAdd;
  } else if (img.v_Status == SPM_STATUS_TO_BE_READ || img.v_Status == SPM_STATUS_READ) {
    sms.v_Status = SPM_STATUS_READ;
  } else {
    return refuse(SPM_CAUSE_INVALID);
  }
  u8 encoded[SPM_LENGTH_AND_PDU];
  const u8 n = spm2_35EncodeSms(&sms, encoded, sizeof encoded);
  if (n == 0 || n > SPM_SMS_RECORD_LENGTH - 1) return refuse(SPM_CAUSE_INVALID);
  s_spm_SavedSms = sms;
  u8 data[SPM_SMS_RECORD_LENGTH];
  std::memset(data, 0xFF, sizeof data);
  data[0] = sms.v_Status;
  std::memcpy(data + 1, encoded + 1, n);
  return write_sms(data);
}

// The record of a PDU save, as the request gave it (its service centre may be replaced).
u8 a_spm_PduRecord[SPM_SMS_RECORD_LENGTH];

const t_OperationDescriptor* save_pdu() {
  s_spm_SavedSms = t_spm_Sms{};
  const u8 status = spm2_5DecodeSms(a_spm_PduRecord + 1, SPM_SMS_RECORD_LENGTH - 1, &s_spm_SavedSms,
                                    static_cast<u8>(a_spm_PduRecord[0] & 0x07));
  if (status != a_spm_PduRecord[0]) return refuse(SPM_CAUSE_INVALID);
  const u8 cause = check_save(v_spm_StorePos, s_spm_SavedSms);
  if (cause != 0) return refuse(cause);
  return write_sms(a_spm_PduRecord);
}

// The default parameters read for a PDU save: their service centre goes into the record.
const t_OperationDescriptor* save_pdu_with(const t_spm_Smsp& smsp) {
  if (smsp.s_ParamIndicators.v_ServCentAdd != 0 || smsp.s_ServCentAdd.a_PhoneNumber[0] == 0) {
    return refuse(SPM_CAUSE_NO_SCA_IN_SMSP);
  }
  if (spm2_110EncodeNewScaInStatusAndMsgPdu(a_spm_PduRecord, &smsp.s_ServCentAdd) == 0) return refuse(SPM_CAUSE_INVALID);
  return save_pdu();
}

}  // namespace

// ---- EF-SMSP coding -------------------------------------------------------------------------------------------
void spm2_6DecodeSmsp(const u8* record, u32 length, t_spm_Smsp* out) {
  *out = t_spm_Smsp{};
  out->s_ParamIndicators = indicators_of(0xFF);
  std::memset(&out->u_VP, 0xFF, sizeof out->u_VP);
  out->s_PID = {SPM_PID_NONE, SPM_PID_NONE};
  if (length < kSmspFixedPart) return;
  const u32 y = length - kSmspFixedPart;
  if (y != 0 && record[0] >= UPV_UCS2_80 && record[0] <= UPV_UCS2_82) {
    out->v_Alphabet = SPM_ALPHABET_UCS2;
    upv5_3Ucs2RecStrToUcs2AppiStr(reinterpret_cast<u8*>(out->a_AlphaId), record, static_cast<u16>(y),
                                  sizeof out->a_AlphaId, record[0]);
  } else {
    out->v_Alphabet = 4;
    upv0_12AllGsmFormatsToPCCFormat(record, static_cast<u16>(y), reinterpret_cast<u8*>(out->a_AlphaId),
                                    sizeof out->a_AlphaId - 1, 4);
  }
  const u8* p = record + y;
  const u8 bits = p[0];
  out->s_ParamIndicators = indicators_of(bits);
  if ((bits & 0x01) == 0 && spm2_10DecodeTPDUAddress(p + 1, kAddressOctets, &out->s_DestAdd) == 0) {
    out->s_ParamIndicators.v_DestAdd = 1;
  }
  if ((bits & 0x02) == 0) decode_sca(p + 1 + kAddressOctets, &out->s_ServCentAdd);
  if ((bits & 0x04) == 0) spm2_11DecodePID(p[25], &out->s_PID);
  if ((bits & 0x08) == 0) {
    spm2_12DecodeDCS(p[26], &out->s_DCS, 0);
    if (out->s_DCS.v_Alphabet == SPM_ALPHABET_8BIT) out->s_DCS.v_Alphabet = SPM_ALPHABET_8BIT_ALT;
  }
  if ((bits & 0x10) == 0) spm2_13DecodeTimeInfo(p + 27, SPM_TIME_RELATIVE, &out->u_VP);
}

u8 spm2_79EncodeSmsp(const t_spm_Smsp* smsp, u8* record, u32 length) {
  if (length < kSmspFixedPart) return 0;
  std::memset(record, 0xFF, length);
  const u32 y = length - kSmspFixedPart;
  if (y != 0) {
    if (smsp->v_Alphabet == SPM_ALPHABET_UCS2) {
      record[0] = UPV_UCS2_80;
      upv5_4AppiToUcs2WithoutTypeByte(record + 1, reinterpret_cast<const u8*>(smsp->a_AlphaId), static_cast<u16>(y - 1),
                                      sizeof smsp->a_AlphaId);
    } else {
      char text[SPM_SMSP_ALPHA_SIZE];
      std::memcpy(text, smsp->a_AlphaId, sizeof text);
      text[sizeof text - 1] = 0;
      upv0_13PCCFormattoAllGsmFormats(reinterpret_cast<const u8*>(text), record, static_cast<u16>(y), 4);
    }
  }
  u8* p = record + y;
  u8 bits = 0xFF;
  const t_spm_ParamIndicators& in = smsp->s_ParamIndicators;
  if (in.v_DestAdd == 0) {
    if (spm2_38EncodeTPDUAddress(&smsp->s_DestAdd, p + 1, kAddressOctets) == 0) return 0;
    bits &= static_cast<u8>(~0x01);
  }
  if (in.v_ServCentAdd == 0) {
    u8 sca[1 + SPM_SCA_MAX];
    const u8 l = spm2_170EncodeNumber(&smsp->s_ServCentAdd, sca);
    if (l == 0 || l > kAddressOctets - 1) return 0;
    std::memcpy(p + 1 + kAddressOctets, sca, 1u + l);
    bits &= static_cast<u8>(~0x02);
  }
  if (in.v_PID == 0) {
    p[25] = spm2_39EncodePID(&smsp->s_PID);
    bits &= static_cast<u8>(~0x04);
  }
  if (in.v_DCS == 0) {
    t_spm_DataCodingScheme dcs = smsp->s_DCS;
    if (dcs.v_Alphabet == SPM_ALPHABET_8BIT_ALT) dcs.v_Alphabet = SPM_ALPHABET_8BIT;
    p[26] = spm2_40EncodeDCS(&dcs);
    bits &= static_cast<u8>(~0x08);
  }
  if (in.v_VP == 0) {
    spm2_41EncodeTimeInfo(&smsp->u_VP, SPM_TIME_RELATIVE, p + 27);
    bits &= static_cast<u8>(~0x10);
  }
  p[0] = bits;
  return 1;
}

// ---- what the other process files call ----------------------------------------------------------------------
void spm_ResetRecordImage(t_spm_RecordImage* img) {
  *img = t_spm_RecordImage{};
  std::memset(img->u_Info.a_Raw, 0xFF, sizeof img->u_Info.a_Raw);
}

void spm_FillRecordImage(u8 record, const t_spm_Sms* sms, u8 special) {
  t_spm_RecordImage& img = a_spm_RecordImage[record - 1];
  const u8 linked = img.v_WhichInfo & 0x04;
  spm_ResetRecordImage(&img);
  img.v_Status = sms->v_Status;
  img.s_ServCentAdd = sms->s_ServCentAdd;
  img.u_SmsTPDU = sms->u_SmsTPDU;
  switch (sms->v_Status) {
    case SPM_STATUS_READ:
    case SPM_STATUS_TO_BE_READ: {
      const t_spm_DeliverMessageTPDU& d = sms->u_SmsTPDU.s_Deliver;
      t_spm_ReadToBeReadInfo& info = img.u_Info.s_Received;
      info.v_Alphabet = d.s_DCS.v_Alphabet;
      info.v_TypeReplacePID = spm2_39EncodePID(&d.s_PID);
      const u8 type = d.s_PID.v_MsgType;
      if (type != 62 && type != 63 && type != SPM_PID_NONE) {
        img.v_WhichInfo |= 0x01;
        u8 sca[1 + SPM_SCA_MAX];
        const u8 l = spm2_170EncodeNumber(&sms->s_ServCentAdd, sca);
        std::memcpy(info.a_TypeReplaceSCA, sca, l + 1u < sizeof info.a_TypeReplaceSCA ? l + 1u : sizeof info.a_TypeReplaceSCA);
        spm2_38EncodeTPDUAddress(&d.s_OriAdd, info.a_TypeReplaceOA, sizeof info.a_TypeReplaceOA);
      }
      info.v_ConcatMsgRef = d.s_ConcatInfo.v_ConcatMsgRef;
      info.v_MaxConcatMsg = d.s_ConcatInfo.v_MaxConcatMsg;
      info.v_ConcatSequencePos = d.s_ConcatInfo.v_ConcatSequencePos;
      info.v_SpecialInfo = special;
      if (d.s_ConcatInfo.v_ConcatFlag != 0) img.v_WhichInfo |= 0x08;
      break;
    }
    case SPM_STATUS_SENT:
    case SPM_STATUS_TO_BE_SENT: {
      const t_spm_SubmitMessageTPDU& s = sms->u_SmsTPDU.s_Submit;
      if (sms->v_Status == SPM_STATUS_SENT) {
        t_spm_SentInfo& info = img.u_Info.s_Sent;
        info.v_Alphabet = s.s_DCS.v_Alphabet;
        info.v_MsgRef = s.v_MsgRef;
        info.v_ConcatMsgRef = s.s_ConcatInfo.v_ConcatMsgRef;
        info.v_MaxConcatMsg = s.s_ConcatInfo.v_MaxConcatMsg;
        info.v_ConcatSequencePos = s.s_ConcatInfo.v_ConcatSequencePos;
        img.v_WhichInfo |= static_cast<u8>(0x02 | linked);
      } else {
        t_spm_ToBeSentInfo& info = img.u_Info.s_ToBeSent;
        info.v_Alphabet = s.s_DCS.v_Alphabet;
        info.v_ConcatMsgRef = s.s_ConcatInfo.v_ConcatMsgRef;
        info.v_MaxConcatMsg = s.s_ConcatInfo.v_MaxConcatMsg;
        info.v_ConcatSequencePos = s.s_ConcatInfo.v_ConcatSequencePos;
      }
      if (s.s_ConcatInfo.v_ConcatFlag != 0) img.v_WhichInfo |= 0x08;
      break;
    }
    default: break;  // a status report keeps no info
  }
  spm2_69UpdateSpecialInfo();
}

bool spm_IsStorageAction(u8 action) {
  return (action >= SPM_ACTION_READ && action <= SPM_ACTION_SAVE_PARAM) || action == SPM_ACTION_SEARCH_PARAM ||
         action == SPM_ACTION_SET_READ ||
         action == SPM_ACTION_INIT_SMSP;
}

void spm_SmspListInfo(u8 records, u8 record_length) {
  v_spm_NbSmspRecords = records < SPM_MAX_SMSP_RECORDS ? records : SPM_MAX_SMSP_RECORDS;
  v_spm_SmspAlphaIdLength = record_length >= kSmspFixedPart ? static_cast<u8>(record_length - kSmspFixedPart) : 0;
  if (record_length < kSmspFixedPart) v_spm_NbSmspRecords = 0;  // records too short to hold parameters
  s_spm_InitStatus.v_InitSmsp = SPM_INIT_RUNNING;
}

const t_spm_Smsp& spm_DefaultSmsp() { return s_spm_DefaultSmsp; }

void spm_StorageInit() {
  s_spm_DefaultSmsp = t_spm_Smsp{};
  v_spm_NbSmspRecords = v_spm_NbFreeSmspRecords = v_spm_SmspAlphaIdLength = 0;
  for (t_spm_SmspImage& r : a_spm_RecordSmspImage) std::memset(&r, 0xFF, sizeof r);
  std::memset(a_spm_NbReadByKind, 0, sizeof a_spm_NbReadByKind);
  std::memset(a_spm_NbToBeReadByKind, 0, sizeof a_spm_NbToBeReadByKind);
  v_spm_MsgId = v_spm_ListId = 0;
  v_spm_ListStatus = v_spm_StorePos = v_spm_DefaultParamId = v_spm_SmspInitRecord = 0;
  s_spm_SavedSms = t_spm_Sms{};
  v_spm_SavedIndicators = 0xFF;
  std::memset(a_spm_SavedDest, 0xFF, sizeof a_spm_SavedDest);
  v_spm_MenuIndex = 0xFFFF;
  v_spm_MenuId = 0xFF;
  s_spm_DestAdd = t_upv_ShortPhoneNumber{};
  std::memset(a_spm_SmsStausPosList, 0xFF, sizeof a_spm_SmsStausPosList);
  v_spm_SetNewConcatMsgToStatusReadInProgress = 0;
}

// ---- handlers: messages ---------------------------------------------------------------------------------------
const t_OperationDescriptor* spm_ReadMsgReq(t_FsmObject* obj) { return read_msg(obj, SPM_ACTION_READ); }
const t_OperationDescriptor* spm_ReadMsgPduReq(t_FsmObject* obj) { return read_msg(obj, SPM_ACTION_READ_PDU); }
const t_OperationDescriptor* spm_ReadNextMsgReq(t_FsmObject* obj) { return read_next_previous(obj, true); }
const t_OperationDescriptor* spm_ReadPreviousMsgReq(t_FsmObject* obj) { return read_next_previous(obj, false); }

const t_OperationDescriptor* spm_StoreRecordReadCnf(t_FsmObject* obj) {
  const auto* cnf = spm_Received<t_sap_RecordReadCnf>(obj);
  if (v_spm_CurrentAction == SPM_ACTION_RECEIVE) return spm_ReceivedRecordReadBack(cnf->a_RecordData, cnf->v_LengthOfRecord);
  if (v_spm_CurrentAction != SPM_ACTION_SET_READ) return answer_read(cnf);
  // A status report marked read: its status byte moves from unread to read.
  u8 data[SPM_SMS_RECORD_LENGTH];
  std::memset(data, 0xFF, sizeof data);
  std::memcpy(data, cnf->a_RecordData, cnf->v_LengthOfRecord < sizeof data ? cnf->v_LengthOfRecord : sizeof data);
  if (data[0] == SPM_STATUS_TO_BE_READ) data[0] = SPM_STATUS_READ;
  if (data[0] == SPM_STATUS_TO_BE_SENT) data[0] = SPM_STATUS_SENT;
  s_spm_SavedSms = t_spm_Sms{};
  s_spm_SavedSms.v_Status = SPM_STATUS_REPORT_READ;
  s_spm_SavedSms.s_ServCentAdd = a_spm_RecordImage[v_spm_StorePos - 1].s_ServCentAdd;
  s_spm_SavedSms.u_SmsTPDU = a_spm_RecordImage[v_spm_StorePos - 1].u_SmsTPDU;
  return write_sms(data);
}

const t_OperationDescriptor* spm_SetNewMsgToStatusReadReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_SET_READ);
  const auto* req = spm_Received<t_spm_AppiSetNewMsgToStatusReadReqCnf>(obj);
  v_spm_StorePos = req->v_PosInSim;
  v_spm_SetNewConcatMsgToStatusReadInProgress = 0;
  if (!usable(kServiceReadSms) || !usable(kServiceUpdateSms)) return refuse(SPM_CAUSE_SERVICE);
  if (req->v_PosInSim == 0 || req->v_PosInSim > v_spm_NbSmsRecords) return refuse(SPM_CAUSE_INVALID);
  const t_spm_RecordImage& img = a_spm_RecordImage[req->v_PosInSim - 1];
  if (img.v_Status != SPM_STATUS_TO_BE_READ && img.v_Status != SPM_STATUS_REPORT_TO_BE_READ) {
    return refuse(SPM_CAUSE_INVALID);
  }
  v_spm_MenuIndex = req->v_MenuIndex;
  v_spm_MenuId = req->v_MenuId;
  s_spm_DestAdd = req->s_DestAdd;
  std::memcpy(a_spm_SmsStausPosList, req->a_PosList, sizeof a_spm_SmsStausPosList);
  // The first listed part is the record asked for.
  for (u16& p : a_spm_SmsStausPosList) {
    if (p == req->v_PosInSim) {
      p = 0xFFFF;
      break;
    }
  }
  if ((img.v_WhichInfo & 0x08) != 0) v_spm_SetNewConcatMsgToStatusReadInProgress = 1;
  return write_read(req->v_PosInSim);
}

const t_OperationDescriptor* spm_DeleteMsgReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_DELETE);
  const auto* req = spm_Received<t_spm_AppiDeleteMsgReqCnf>(obj);
  v_spm_StorePos = static_cast<u8>(req->v_PosInSim);
  v_spm_MsgId = req->v_MsgId;
  if (!usable(kServiceUpdateSms)) return refuse_service(kServiceUpdateSms);
  if (req->v_PosInSim == 0 || req->v_PosInSim > v_spm_NbSmsRecords) return refuse(SPM_CAUSE_INVALID);
  u8 data[SPM_SMS_RECORD_LENGTH];
  std::memset(data, 0xFF, sizeof data);
  data[0] = SPM_STATUS_FREE;
  return write_sms(data);
}

const t_OperationDescriptor* spm_SaveMsgReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_SAVE);
  const auto* req = spm_Received<t_spm_AppiSaveMsgReq>(obj);
  v_spm_StorePos = req->v_PosInSim;
  if (!usable(kServiceUpdateSms)) return refuse_service(kServiceUpdateSms);
  s_spm_SavedSms.v_Status = req->v_MessageStatus;
  s_spm_SavedSms.s_ServCentAdd = req->s_ServCentAdd;
  s_spm_SavedSms.u_SmsTPDU = req->u_MsgTPDU;
  const u8 cause = check_save(v_spm_StorePos, s_spm_SavedSms);
  if (cause != 0) return refuse(cause);
  u8 encoded[SPM_LENGTH_AND_PDU];
  const u8 n = spm2_35EncodeSms(&s_spm_SavedSms, encoded, sizeof encoded);
  if (n == 0 || n > SPM_SMS_RECORD_LENGTH - 1) return refuse(SPM_CAUSE_INVALID);
  u8 data[SPM_SMS_RECORD_LENGTH];
  std::memset(data, 0xFF, sizeof data);
  data[0] = s_spm_SavedSms.v_Status;
  std::memcpy(data + 1, encoded + 1, n);
  return write_sms(data);
}

const t_OperationDescriptor* spm_SaveMsgPduReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_SAVE_PDU);
  const auto* req = spm_Received<t_spm_AppiSaveMsgPduReq>(obj);
  v_spm_StorePos = req->v_PosInSim;
  if (!usable(kServiceUpdateSms)) return refuse_service(kServiceUpdateSms);
  std::memcpy(a_spm_PduRecord, req->a_StatusAndMessagePdu, SPM_SMS_RECORD_LENGTH);
  if (a_spm_PduRecord[1] != 0) return save_pdu();
  // No service centre: the default parameter record's is taken.
  const u8 record = default_record();
  if (!usable(kServiceReadSmsp) || record > v_spm_NbSmspRecords ||
      upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMSP, record, 0) == 0) {
    return refuse(SPM_CAUSE_SERVICE);
  }
  return a_spm_WaitSapCnfForSmsp;
}

// The SIM's answer to a storage request's write of EF-SMS.
const t_OperationDescriptor* spm_StoreRecordUpdateCnf(t_FsmObject*) {
  if (v_spm_CurrentAction == SPM_ACTION_DELETE) return deleted();
  if (v_spm_CurrentAction == SPM_ACTION_SET_READ) {
    t_spm_RecordImage& img = a_spm_RecordImage[v_spm_StorePos - 1];
    const u8 special = img.v_Status == SPM_STATUS_TO_BE_READ ? img.u_Info.s_Received.v_SpecialInfo : 0;
    spm_FillRecordImage(v_spm_StorePos, &s_spm_SavedSms, special);
    recount();
    const u8 next = v_spm_SetNewConcatMsgToStatusReadInProgress != 0 ? next_listed_part() : 0;
    if (next != 0) return write_read(next);
    v_spm_SetNewConcatMsgToStatusReadInProgress = 0;
    v_spm_MenuIndex = 0xFFFF;
    v_spm_MenuId = 0xFF;
    auto* m = upv0_3NewMessage<t_spm_AppiSetNewMsgToStatusReadReqCnf>();
    m->v_PosInSim = v_spm_StorePos;
    std::memset(m->a_PosList, 0xFF, sizeof m->a_PosList);
    spm_ToRequester(APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF, m);
    return done();
  }
  spm_FillRecordImage(v_spm_StorePos, &s_spm_SavedSms, 0);
  recount();
  auto* m = upv0_3NewMessage<t_spm_AppiPosInSimReqCnf>();
  m->v_PosInSim = v_spm_StorePos;
  spm_ToRequester(v_spm_CurrentAction == SPM_ACTION_SAVE_PDU ? APPI_SMS_SAVE_MSG_PDU_CNF : APPI_SMS_SAVE_MSG_CNF, m);
  return done();
}

// The EF-SMSR write of a delete has ended (an error is forwarded: the message is gone).
const t_OperationDescriptor* spm_SmsrUpdateDone(t_FsmObject* obj) {
  if (obj->u_ReceivedObj.p_MessageAddress->v_OperationType == MOBI_SAP_RECORD_UPDATE_ERR) {
    acc2_101ForwSimError(SPM_PROCESS, obj->u_ReceivedObj.p_MessageAddress);
  }
  return end_delete();
}

const t_OperationDescriptor* spm_StatusMsgListReq(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  const auto* req = spm_Received<t_spm_AppiStatusMsgListReq>(obj);
  const u8 state = spm2_4GetServiceStatus(kServiceReadSms);
  if (upv_AccessMayBeMade(state) && req->v_ListStatus != 0 && valid_selection(req->v_ListId, req->v_ListStatus)) {
    auto* m = upv0_3NewMessage<t_spm_AppiStatusMsgListCnf>();
    m->v_ListId = req->v_ListId;
    m->v_ListStatus = req->v_ListStatus;
    m->v_NbMsgInList = spm2_58GiveMaxNbInList(req->v_ListId, req->v_ListStatus);
    spm_ToRequester(APPI_SMS_STATUS_MSG_LIST_CNF, m);
  } else {
    auto* m = upv0_3NewMessage<t_spm_AppiStatusMsgListErr>();
    m->v_CauseSelect = SPM_CAUSE_SELECT;
    m->v_Cause = upv_AccessMayBeMade(state) ? SPM_CAUSE_INVALID : state;
    m->v_ListId = req->v_ListId;
    m->v_ListStatus = req->v_ListStatus;
    spm_ToRequester(APPI_SMS_STATUS_MSG_LIST_ERR, m);
  }
  return spm2_52GetBackRecepContext();
}

// ---- handlers: parameters ---------------------------------------------------------------------------------------
const t_OperationDescriptor* spm_StartInitSmsp(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  s_spm_Flags.v_StartInitCnfAsked = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress)[13] == 1 ? 1 : 0;
  spm_StartAction(SPM_ACTION_INIT_SMSP);
  for (t_spm_SmspImage& r : a_spm_RecordSmspImage) std::memset(&r, 0xFF, sizeof r);
  v_spm_NbFreeSmspRecords = 0;
  s_spm_DefaultSmsp = t_spm_Smsp{};
  const u8 verdict = spm_Access(SPM_IDX_SMSP);
  if (verdict == UPV_VERDICT_REFUSED || v_spm_NbSmspRecords == 0) {  // no such file, or no records
    v_spm_NbSmspRecords = 0;
    smsp_end_init(SPM_INIT_DONE, 0, 0);
    return done();
  }
  v_spm_SmspInitRecord = 1;
  if (upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMSP, 1, 0) == 0) {
    smsp_end_init(SPM_INIT_FAILED, SPM_CAUSE_SELECT, verdict);
    return done();
  }
  s_spm_InitStatus.v_InitSmsp = SPM_INIT_RUNNING;
  return a_spm_InitSmsp;
}

const t_OperationDescriptor* spm_SmspReadCnf(t_FsmObject* obj) {
  const auto* cnf = spm_Received<t_sap_RecordReadCnf>(obj);
  const u32 length = cnf->v_LengthOfRecord;
  const u32 y = v_spm_SmspAlphaIdLength;
  if (v_spm_CurrentAction == SPM_ACTION_INIT_SMSP) {
    t_spm_SmspImage& img = a_spm_RecordSmspImage[v_spm_SmspInitRecord - 1];
    if (length >= y + 1 + kAddressOctets) {
      img.v_ParamIndicators = cnf->a_RecordData[y];
      std::memcpy(img.a_DestAdd, cnf->a_RecordData + y + 1, kAddressOctets);
    }
    if (img.v_ParamIndicators == 0xFF) ++v_spm_NbFreeSmspRecords;
    if (v_spm_SmspInitRecord == 1) {
      s_spm_DefaultSmsp = t_spm_Smsp{};
      if (img.v_ParamIndicators != 0xFF) spm2_6DecodeSmsp(cnf->a_RecordData, length, &s_spm_DefaultSmsp);
    }
    if (v_spm_SmspInitRecord < v_spm_NbSmspRecords) {
      ++v_spm_SmspInitRecord;
      if (upv1_17SimAllowedRecordReadReq(SPM_PROCESS, SPM_IDX_SMSP, v_spm_SmspInitRecord, 0) != 0) return a_spm_InitSmsp;
      smsp_end_init(SPM_INIT_FAILED, SPM_CAUSE_SELECT, spm_Access(SPM_IDX_SMSP));
      return done();
    }
    smsp_end_init(SPM_INIT_DONE, 0, 0);
    return done();
  }
  t_spm_Smsp smsp;
  spm2_6DecodeSmsp(cnf->a_RecordData, length <= sizeof cnf->a_RecordData ? length : 0, &smsp);
  if (v_spm_CurrentAction == SPM_ACTION_SAVE_PDU) return save_pdu_with(smsp);
  if (v_spm_CurrentAction == SPM_ACTION_SEARCH_PARAM) {
    auto* m = upv0_3NewMessage<t_spm_AppiSmsp>();
    m->v_PosInSim = v_spm_StorePos;
    m->s_Smsp = smsp;
    spm_ToRequester(APPI_SMS_SEARCH_RECORD_SMSP_CNF, m);
    return done();
  }
  auto* m = upv0_3NewMessage<t_spm_AppiSaveParamReqReadParamCnf>();
  m->v_PosInSim = v_spm_StorePos;
  m->v_DefaultParamId = v_spm_StorePos == default_record() ? 1 : 0;
  m->s_Smsp = smsp;
  spm_ToRequester(APPI_SMS_READ_PARAM_CNF, m);
  return done();
}

const t_OperationDescriptor* spm_SmspUpdateCnf(t_FsmObject*) {
  t_spm_SmspImage& img = a_spm_RecordSmspImage[v_spm_StorePos - 1];
  const bool was_free = img.v_ParamIndicators == 0xFF;
  img.v_ParamIndicators = v_spm_SavedIndicators;
  std::memcpy(img.a_DestAdd, a_spm_SavedDest, sizeof img.a_DestAdd);
  const bool now_free = img.v_ParamIndicators == 0xFF;
  if (was_free && !now_free && v_spm_NbFreeSmspRecords != 0) --v_spm_NbFreeSmspRecords;
  if (!was_free && now_free) ++v_spm_NbFreeSmspRecords;
  if (v_spm_CurrentAction == SPM_ACTION_DELETE_PARAM) {
    auto* m = upv0_3NewMessage<t_spm_AppiPosInSimReqCnf>();
    m->v_PosInSim = v_spm_StorePos;
    spm_ToRequester(APPI_SMS_DELETE_PARAM_CNF, m);
    return done();
  }
  auto* m = upv0_3NewMessage<t_spm_AppiReadParamReqSaveParamCnf>();
  m->v_PosInSim = v_spm_StorePos;
  m->v_DefaultParamId = v_spm_DefaultParamId;
  spm_ToRequester(APPI_SMS_SAVE_PARAM_CNF, m);
  return done();
}

const t_OperationDescriptor* spm_ReadParamReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_READ_PARAM);
  const auto* req = spm_Received<t_spm_AppiReadParamReqSaveParamCnf>(obj);
  v_spm_StorePos = req->v_PosInSim;
  v_spm_DefaultParamId = req->v_DefaultParamId;
  if (!usable(kServiceReadSmsp)) return refuse_service(kServiceReadSmsp);
  const u8 pos = (req->v_DefaultParamId & 0x01) != 0 ? default_record() : req->v_PosInSim;
  if (pos == 0 || pos > v_spm_NbSmspRecords) return refuse(SPM_CAUSE_INVALID);
  return read_smsp(pos);
}

const t_OperationDescriptor* spm_ReadNextParamReq(t_FsmObject* obj) { return read_param_next_previous(obj, true); }
const t_OperationDescriptor* spm_ReadPreviousParamReq(t_FsmObject* obj) { return read_param_next_previous(obj, false); }

const t_OperationDescriptor* spm_SaveParamReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_SAVE_PARAM);
  const auto* req = spm_Received<t_spm_AppiSaveParamReqReadParamCnf>(obj);
  v_spm_StorePos = req->v_PosInSim;
  v_spm_DefaultParamId = req->v_DefaultParamId;
  if (!usable(kServiceUpdateSmsp)) return refuse_service(kServiceUpdateSmsp);
  const bool as_default = (req->v_DefaultParamId & 0x01) != 0;
  if (as_default && req->v_PosInSim != 1 && req->v_PosInSim != 2) return refuse(SPM_CAUSE_INVALID);
  if (req->v_PosInSim > v_spm_NbSmspRecords) return refuse(SPM_CAUSE_INVALID);
  if (req->v_PosInSim == 0) {
    for (u8 r = 1; r <= v_spm_NbSmspRecords && v_spm_StorePos == 0; ++r) {
      if (a_spm_RecordSmspImage[r - 1].v_ParamIndicators == 0xFF) v_spm_StorePos = r;
    }
    if (v_spm_StorePos == 0) return refuse(SPM_CAUSE_NO_FREE_RECORD);
  }
  const u8 length = smsp_record_length();
  u8 record[255];
  // An address that does not fit the record's 12 octets is refused, not cut.
  if (spm2_79EncodeSmsp(&req->s_Smsp, record, length) == 0) return refuse(SPM_CAUSE_INVALID);
  if (as_default) set_default_record(v_spm_StorePos);
  v_spm_SavedIndicators = record[v_spm_SmspAlphaIdLength];
  std::memcpy(a_spm_SavedDest, record + v_spm_SmspAlphaIdLength + 1, sizeof a_spm_SavedDest);
  if (upv1_18SimAllowedRecordUpdReq(SPM_PROCESS, SPM_IDX_SMSP, v_spm_StorePos, length, record, length, 0) == 0) {
    return refuse_service(kServiceUpdateSmsp);
  }
  return a_spm_WaitSapCnfForSmsp;
}

const t_OperationDescriptor* spm_DeleteParamReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_DELETE_PARAM);
  const auto* req = spm_Received<t_spm_AppiPosInSimReqCnf>(obj);
  v_spm_StorePos = static_cast<u8>(req->v_PosInSim);
  if (!usable(kServiceUpdateSmsp)) return refuse_service(kServiceUpdateSmsp);
  if (req->v_PosInSim == 0 || req->v_PosInSim > v_spm_NbSmspRecords) return refuse(SPM_CAUSE_INVALID);
  const u8 length = smsp_record_length();
  u8 record[255];
  std::memset(record, 0xFF, length);
  v_spm_SavedIndicators = 0xFF;
  std::memset(a_spm_SavedDest, 0xFF, sizeof a_spm_SavedDest);
  if (upv1_18SimAllowedRecordUpdReq(SPM_PROCESS, SPM_IDX_SMSP, v_spm_StorePos, length, record, length, 0) == 0) {
    return refuse_service(kServiceUpdateSmsp);
  }
  return a_spm_WaitSapCnfForSmsp;
}

const t_OperationDescriptor* spm_StatusParamListReq(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  const u8 state = spm2_4GetServiceStatus(kServiceReadSmsp);
  if (upv_AccessMayBeMade(state)) {
    auto* m = upv0_3NewMessage<t_spm_AppiStatusParamListCnf>();
    m->v_AlphaIdLength = v_spm_SmspAlphaIdLength;
    m->v_NbFreeRecords = v_spm_NbFreeSmspRecords;
    m->v_NbRecords = v_spm_NbSmspRecords;
    spm_ToRequester(APPI_SMS_STATUS_PARAM_LIST_CNF, m);
  } else {
    auto* m = upv0_3NewMessage<t_spm_AppiErr>();
    m->v_CauseSelect = SPM_CAUSE_SELECT;
    m->v_Cause = state;
    spm_ToRequester(APPI_SMS_STATUS_PARAM_LIST_ERR, m);
  }
  return spm2_52GetBackRecepContext();
}

const t_OperationDescriptor* spm_SearchSmspReq(t_FsmObject* obj) {
  begin(obj, SPM_ACTION_SEARCH_PARAM);
  const auto* req = spm_Received<t_spm_AppiSearchRecordSmspReq>(obj);
  v_spm_StorePos = 0;
  if (!usable(kServiceReadSmsp)) return refuse_service(kServiceReadSmsp);
  u8 address[kAddressOctets];
  const u32 n = spm2_38EncodeTPDUAddress(&req->s_Address, address, sizeof address);
  for (u8 r = 1; n != 0 && r <= v_spm_NbSmspRecords; ++r) {
    const t_spm_SmspImage& img = a_spm_RecordSmspImage[r - 1];
    if (img.v_ParamIndicators != 0xFF && std::memcmp(img.a_DestAdd, address, n) == 0) return read_smsp(r);
  }
  return refuse(SPM_CAUSE_NO_PARAMETERS);
}

// A SIM error of a storage request or of EF-SMSP's initialisation: the request's error with
// the SIM's cause, and the error forwarded to the SIM-access supervisor.
const t_OperationDescriptor* spm_StoreSimError(t_FsmObject* obj) {
  const auto* err = spm_Received<t_sap_MobiErr>(obj);
  const u8 cause = upv0_90DecodeSimErrorCause(err);
  if (v_spm_CurrentAction == SPM_ACTION_INIT_SMSP) {
    smsp_end_init(SPM_INIT_FAILED, err->v_CauseSelect, cause);
    acc2_101ForwSimError(SPM_PROCESS, &err->s_Header, 0xFF);
    return done();
  }
  acc2_101ForwSimError(SPM_PROCESS, &err->s_Header, 0);
  return action_err(err->v_CauseSelect, cause);
}
