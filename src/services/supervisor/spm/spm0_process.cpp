// The SMS supervisor process SPM: its state, the reception contexts, EF-SMSS, the service
// states, the send path and the state tables (see supervisor/spm.h).
#include "supervisor/spm.h"

#include <cstring>

#include "at/dcm.h"
#include "spm_codec_internal.h"
#include "spm_process_internal.h"
#include "sim/sap.h"
#include "supervisor/rap.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

t_spm_InitStatus s_spm_InitStatus;
t_spm_Flags s_spm_Flags;
t_spm_Where s_spm_Where;
// Three deep: the request being served, the one it interrupted, and the one before.
t_upv_RcvObject s_spm_RecepContext;
u8 v_spm_CurrentAction;
u8 v_spm_AbortedAction;
u8 v_spm_BearerUsed;
t_spm_RecordImage a_spm_RecordImage[SPM_MAX_SMS_RECORDS];
u8 v_spm_NbSmsRecords;
u8 v_spm_NbFreeSmsRecords;
u8 v_spm_NbReadSmsRecords;
u8 v_spm_NbToBeReadSmsRecords;
u8 v_spm_NbSentSmsRecords;
u8 v_spm_NbToBeSentSmsRecords;
u8 v_spm_NbSmsrRecords;
u8 a_spm_StatusReportImage[SPM_MAX_SMS_RECORDS];  // per EF-SMSR record: its EF-SMS record, 0 free
u16 v_spm_VmwiFileLength;
u8 v_spm_VoiceWaitingIndicator;
u8 v_spm_DataFaxWaitingIndicator;

namespace {

constexpr u8 kModule = 0x6B;
constexpr u8 kIdxSmss = SPM_IDX_SMSS;
constexpr u8 kIdxSms = SPM_IDX_SMS;
constexpr u8 kIdxSmsr = SPM_IDX_SMSR;
constexpr u8 kIdxSmsp = SPM_IDX_SMSP;
constexpr u8 kNoAction = SPM_NO_ACTION;
constexpr u8 kSimCauseSelect = 71;
constexpr u32 SPM_ERR_UNEXPECTED_TRANSMIT = 0x6B000100;
constexpr u32 SPM_ERR_UNEXPECTED_RESTRICTION = 0x6B000200;
constexpr u32 SPM_ERR_SIM = 0x6B000300;
constexpr u32 SPM_ERR_LIST_INFO = 0x6B000400;
constexpr u32 SPM_ERR_RECORDS_NOT_READ = 0x6B000500;

constexpr u8 kInitNone = SPM_INIT_NONE;
constexpr u8 kInitRunning = SPM_INIT_RUNNING;
constexpr u8 kInitDone = SPM_INIT_DONE;
constexpr u8 kInitFailed = SPM_INIT_FAILED;

u16 v_spm_SmssFileLength;  // EF-SMSS length as read at initialisation (0: not read)
u8 v_spm_MsgRef;           // the last TP-Message-Reference used
t_upv_RcvObject s_spm_OldRecepContext;
t_upv_RcvObject s_spm_VeryOldRecepContext;
// The send request held across the exchange (one more reference), and the message
// transmitted first, sent again unchanged on a retransmission.
t_spm_AppiSendMsgReq* p_spm_AppiSendMsgReq;
t_spm_AppiSendMsgPduReq* p_spm_AppiSendMsgPduReq;
u8* v_spm_StoreSmsToRetry;
u8 v_spm_SmsSendingAttempt;  // retransmissions done, 0..2
// The file initialisations' working values.
u8 v_spm_CurrentRecordToInit;
u8 v_spm_NbRecordToInit;
u8 v_spm_NbFileEnquireCnfReceived;

const t_upv_FsmTable a_spm_States[] = {{a_spm_InitWithoutSmsPpMt}, {a_spm_InitWithSmsPpMtAndIdle},
                                       {a_spm_InitSmss},           {a_spm_WaitRsp},
                                       {a_spm_WaitCmrCnfForInit},  {a_spm_WaitCmrCnfForIdle},
                                       {a_spm_PreInitSmsSmsr},     {a_spm_InitSms},
                                       {a_spm_InitSmsr},           {a_spm_InitVmwi},
                                       {a_spm_WaitSapCnfForSms},   {a_spm_WaitUnusedSapCnfOnVmwi},
                                       {a_spm_InitSmsp},           {a_spm_WaitSapCnfForSmsp},
                                       {a_spm_WaitUnusedSapCnfOnSmsr},
                                       {nullptr}};

template <class T>
const T* received(const t_FsmObject* obj) {
  return spm_Received<T>(obj);
}

void start_action(u8 action) { spm_StartAction(action); }
void end_action() { spm_EndAction(); }
void to_requester(t_OperationType op, void* msg) { spm_ToRequester(op, msg); }
void to_mmi(t_OperationType op, void* msg) { spm_ToMmi(op, msg); }
u8 access(u16 index) { return spm_Access(index); }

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

void services_ind() { spm_ServicesInd(); }

// ---- EF-SMSS initialisation ------------------------------------------------------------------------------------
void end_init_smss(u8 result) {
  s_spm_InitStatus.v_InitSmss = result;
  spm_StartInitAnswer(SPM_INIT_ID_SMSS, result, SPM_CAUSE_SELECT, access(kIdxSmss));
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

const t_OperationDescriptor* spm2_121EndInit(u8 result, u8 select, u8 cause);
void vmwi_answer(u8 result, u8 select, u8 cause);

// A SIM error of the running action: a file's initialisation fails with the SIM's cause; a
// received message being stored is refused.
const t_OperationDescriptor* spm1_08SimError(t_FsmObject* obj) {
  const auto* err = received<t_sap_MobiErr>(obj);
  if (v_spm_CurrentAction == SPM_ACTION_RECEIVE || v_spm_CurrentAction == SPM_ACTION_RECEIVE_SR) {
    return spm_ReceiveSimError(obj);
  }
  if (v_spm_CurrentAction == SPM_ACTION_INIT_SMS || v_spm_CurrentAction == SPM_ACTION_INIT_SMSR) {
    acc2_101ForwSimError(SPM_PROCESS, &err->s_Header);
    return spm2_121EndInit(kInitFailed, err->v_CauseSelect, upv0_90DecodeSimErrorCause(err));
  }
  if (spm_IsStorageAction(v_spm_CurrentAction)) return spm_StoreSimError(obj);
  if (v_spm_CurrentAction == SPM_ACTION_INIT_VMWI) {
    vmwi_answer(kInitFailed, err->v_CauseSelect, upv0_90DecodeSimErrorCause(err));
    acc2_101ForwSimError(SPM_PROCESS, &err->s_Header);
    end_action();
    return spm2_52GetBackRecepContext();
  }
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

// ---- EF-SMS, EF-SMSR and EF-VMWI initialisations --------------------------------------------------------------
struct t_spm_ListEntry {
  u8 v_IndexId;
  u8 v_NbRecords;
  u8 v_RecordLength;
};
struct t_spm_ListInfoInd {
  t_upv_SpvMsgHeader s_Header;
  u8 v_NbEntries;
  t_spm_ListEntry a_Entries[13];
};

bool read_allowed(u8 verdict) {
  return verdict == UPV_VERDICT_ALLOWED || verdict == UPV_VERDICT_CHV1_VERIFIED || verdict == UPV_VERDICT_CHV2_VERIFIED;
}

u8 confirmation_of(const t_FsmObject* obj) {
  return reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress)[13] == 1 ? 1 : 0;
}

void reset_sms_image() {
  for (t_spm_RecordImage& r : a_spm_RecordImage) spm_ResetRecordImage(&r);
  v_spm_NbFreeSmsRecords = v_spm_NbReadSmsRecords = v_spm_NbToBeReadSmsRecords = 0;
  v_spm_NbSentSmsRecords = v_spm_NbToBeSentSmsRecords = 0;
}

void reset_smsr_image() { std::memset(a_spm_StatusReportImage, 0, sizeof a_spm_StatusReportImage); }

u8 file_of(u8 action) { return action == SPM_ACTION_INIT_SMS ? kIdxSms : kIdxSmsr; }
u8 init_id_of(u8 action) { return action == SPM_ACTION_INIT_SMS ? SPM_INIT_ID_SMS : SPM_INIT_ID_SMSR; }
u8& init_state_field(u8 action) {
  return action == SPM_ACTION_INIT_SMS ? s_spm_InitStatus.v_InitSms : s_spm_InitStatus.v_InitSmsr;
}

void status_list_ind() {
  auto* m = upv0_3NewMessage<t_spm_AppiStatusMsgListInd>();
  m->v_NbFree = v_spm_NbFreeSmsRecords;
  m->v_NbTotal = v_spm_NbSmsRecords;
  m->v_NbComplete = static_cast<u8>(v_spm_NbSmsRecords - v_spm_NbFreeSmsRecords);
  m->v_NbToBeRead = v_spm_NbToBeReadSmsRecords;
  m->v_NbRead = v_spm_NbReadSmsRecords;
  m->v_NbToBeSent = v_spm_NbToBeSentSmsRecords;
  m->v_NbSent = v_spm_NbSentSmsRecords;
  to_mmi(APPI_SMS_STATUS_MSG_LIST_IND, m);
}

// The end of EF-SMS's or EF-SMSR's initialisation (2 done, 3 failed); a failure takes
// `select` and `cause` (cause select 16 and the read access when select is 0).
const t_OperationDescriptor* spm2_121EndInit(u8 result, u8 select, u8 cause) {
  const u8 action = v_spm_CurrentAction;
  init_state_field(action) = result;
  if (select == 0) {
    select = SPM_CAUSE_SELECT;
    cause = access(file_of(action));
  }
  spm_StartInitAnswer(init_id_of(action), result, select, cause);
  if (result != kInitDone) {
    if (action == SPM_ACTION_INIT_SMS) {
      reset_sms_image();
    } else {
      reset_smsr_image();
    }
  }
  if (action == SPM_ACTION_INIT_SMS) spm_RecountRecords();
  services_ind();
  if (action == SPM_ACTION_INIT_SMS) status_list_ind();
  end_action();
  const t_OperationDescriptor* back = spm2_52GetBackRecepContext();
  // Received messages are served once EF-SMS and EF-SMSR have both ended.
  const u8 other = action == SPM_ACTION_INIT_SMS ? s_spm_InitStatus.v_InitSmsr : s_spm_InitStatus.v_InitSms;
  if (back == a_spm_InitWithoutSmsPpMt && other >= kInitDone) return a_spm_InitWithSmsPpMtAndIdle;
  return back;
}

const t_OperationDescriptor* records_state() {
  return v_spm_CurrentAction == SPM_ACTION_INIT_SMS ? a_spm_InitSms : a_spm_InitSmsr;
}

// Reads record `record` of the file being initialised (its read access asked again).
const t_OperationDescriptor* read_record(u8 record) {
  const u8 file = file_of(v_spm_CurrentAction);
  if (!read_allowed(access(file))) return spm2_121EndInit(kInitFailed, 0, 0);
  v_spm_CurrentRecordToInit = record;
  upv1_17SimAllowedRecordReadReq(SPM_PROCESS, file, record, 0);
  return records_state();
}

const t_OperationDescriptor* begin_records(t_FsmObject* obj, u8 action) {
  spm2_51InitializeRecepContext(obj);
  s_spm_Flags.v_StartInitCnfAsked = confirmation_of(obj);
  start_action(action);
  const u8 file = file_of(action);
  if (action == SPM_ACTION_INIT_SMS) {
    reset_sms_image();
  } else {
    reset_smsr_image();
  }
  const u8 verdict = access(file);
  if (verdict == UPV_VERDICT_REFUSED) {  // no such file
    if (action == SPM_ACTION_INIT_SMSR) s_spm_Where.v_StatusReport = 2;
    return spm2_121EndInit(kInitDone, 0, 0);
  }
  if (!read_allowed(verdict)) {
    s_spm_Where.v_StatusReport = 1;
    return spm2_121EndInit(kInitFailed, 0, 0);
  }
  if (action == SPM_ACTION_INIT_SMSR) s_spm_Where.v_StatusReport = 1;
  init_state_field(action) = kInitRunning;
  const u8 count = action == SPM_ACTION_INIT_SMS ? v_spm_NbSmsRecords : v_spm_NbSmsrRecords;
  if (count == 0) return spm2_121EndInit(kInitDone, 0, 0);
  const u8 read_all = action == SPM_ACTION_INIT_SMS ? s_spm_Flags.v_SapDoNotManageNbMaxSms
                                                   : s_spm_Flags.v_SapDoNotManageNbMaxSmsr;
  if (read_all != 0) {
    v_spm_NbRecordToInit = count;
    return read_record(1);
  }
  // Count the free records first: those whose first byte is 0 (and, for EF-SMS, 0xFF).
  v_spm_NbFileEnquireCnfReceived = 0;
  v_spm_NbFreeSmsRecords = 0;
  const u8 zero = 0x00;
  upv1_0SimFileEnquireReq(SPM_PROCESS, file, 1, &zero);
  if (action == SPM_ACTION_INIT_SMS) {
    const u8 ff = 0xFF;
    upv1_0SimFileEnquireReq(SPM_PROCESS, file, 1, &ff);
  }
  return a_spm_PreInitSmsSmsr;
}

const t_OperationDescriptor* spm_StartInitSms(t_FsmObject* obj) { return begin_records(obj, SPM_ACTION_INIT_SMS); }
const t_OperationDescriptor* spm_StartInitSmsr(t_FsmObject* obj) { return begin_records(obj, SPM_ACTION_INIT_SMSR); }

const t_OperationDescriptor* spm_FileEnquireCnf(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_FileEnquireCnf>(obj);
  if (v_spm_CurrentAction == SPM_ACTION_INIT_SMS) {
    v_spm_NbFreeSmsRecords = static_cast<u8>(v_spm_NbFreeSmsRecords + cnf->v_SeekNumber);
    if (++v_spm_NbFileEnquireCnfReceived < 2) return a_spm_PreInitSmsSmsr;
    const u8 free = v_spm_NbFreeSmsRecords < v_spm_NbSmsRecords ? v_spm_NbFreeSmsRecords : v_spm_NbSmsRecords;
    v_spm_NbRecordToInit = static_cast<u8>(v_spm_NbSmsRecords - free);
    if (v_spm_NbRecordToInit == 0) return spm2_121EndInit(kInitDone, 0, 0);  // every record free
    return read_record(1);
  }
  if (cnf->v_SeekNumber >= v_spm_NbSmsrRecords) {
    reset_smsr_image();
    s_spm_Where.v_StatusReport = 1;
    return spm2_121EndInit(kInitDone, 0, 0);
  }
  v_spm_NbRecordToInit = static_cast<u8>(v_spm_NbSmsrRecords - cnf->v_SeekNumber);
  return read_record(1);
}

// One EF-SMS record into the image: a record that does not decode, or a received or sent
// segment numbered beyond 12, counts as free.
void spm_ImageOfSimRecord(u8 record, const u8* data, u32 length) {
  spm_ResetRecordImage(&a_spm_RecordImage[record - 1]);
  if (length < 2) return;
  const u8 first = data[0];
  if ((first == SPM_STATUS_READ || first == SPM_STATUS_TO_BE_READ) && data[1] == 0xFF) return;
  if ((first & 0x01) == 0) return;
  t_spm_Sms sms;
  const u8 status = spm2_5DecodeSms(data + 1, length - 1, &sms, static_cast<u8>(first & 0x07));
  if (status != SPM_STATUS_READ && status != SPM_STATUS_TO_BE_READ && status != SPM_STATUS_SENT &&
      status != SPM_STATUS_TO_BE_SENT && status != SPM_STATUS_REPORT_READ && status != SPM_STATUS_REPORT_TO_BE_READ) {
    return;
  }
  const bool deliver = status == SPM_STATUS_READ || status == SPM_STATUS_TO_BE_READ;
  const bool submit = status == SPM_STATUS_SENT || status == SPM_STATUS_TO_BE_SENT;
  const t_spm_ConcatInfo& concat =
      deliver ? sms.u_SmsTPDU.s_Deliver.s_ConcatInfo : sms.u_SmsTPDU.s_Submit.s_ConcatInfo;
  if ((deliver || submit) && concat.v_ConcatSequencePos > 12) return;
  sms.v_Status = status;
  spm_FillRecordImage(record, &sms, 0);
}

const t_OperationDescriptor* spm_RecordReadCnf(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_RecordReadCnf>(obj);
  const u8 record = v_spm_CurrentRecordToInit;
  if (v_spm_CurrentAction == SPM_ACTION_INIT_SMS) {
    spm_ImageOfSimRecord(record, cnf->a_RecordData, cnf->v_LengthOfRecord);
    if (a_spm_RecordImage[record - 1].v_Status != SPM_STATUS_FREE && v_spm_NbRecordToInit != 0) --v_spm_NbRecordToInit;
    if (record < v_spm_NbSmsRecords) return read_record(static_cast<u8>(record + 1));
  } else {
    const u8 owner = cnf->v_LengthOfRecord != 0 ? cnf->a_RecordData[0] : 0;
    if (owner >= 1 && owner <= v_spm_NbSmsRecords) {
      a_spm_StatusReportImage[record - 1] = owner;
      a_spm_RecordImage[owner - 1].v_WhichInfo |= 0x04;
      if (v_spm_NbRecordToInit != 0) --v_spm_NbRecordToInit;
    }
    if (v_spm_NbRecordToInit != 0 && record < v_spm_NbSmsrRecords) return read_record(static_cast<u8>(record + 1));
  }
  if (v_spm_NbRecordToInit != 0) spm_ReportNonFatal(SPM_ERR_RECORDS_NOT_READ | v_spm_NbRecordToInit);
  return spm2_121EndInit(kInitDone, 0, 0);
}

const t_OperationDescriptor* spm_ListInfoInd(t_FsmObject* obj) {
  const auto* m = received<t_spm_ListInfoInd>(obj);
  const u8 n = m->v_NbEntries < 13 ? m->v_NbEntries : 13;
  for (u8 i = 0; i < n; ++i) {
    const t_spm_ListEntry& e = m->a_Entries[i];
    if (e.v_IndexId == kIdxSms) {
      v_spm_NbSmsRecords = e.v_NbRecords < SPM_MAX_SMS_RECORDS ? e.v_NbRecords : SPM_MAX_SMS_RECORDS;
      s_spm_Flags.v_SapDoNotManageNbMaxSms = e.v_NbRecords > SPM_MAX_SMS_RECORDS ? 1 : 0;
      s_spm_InitStatus.v_InitSms = kInitRunning;
    } else if (e.v_IndexId == kIdxSmsr) {
      u8 count = e.v_NbRecords < v_spm_NbSmsRecords ? e.v_NbRecords : v_spm_NbSmsRecords;
      if (e.v_NbRecords > SPM_MAX_SMS_RECORDS) count = SPM_MAX_SMS_RECORDS;
      v_spm_NbSmsrRecords = count;
      s_spm_Flags.v_SapDoNotManageNbMaxSmsr = count != e.v_NbRecords ? 1 : 0;
      s_spm_InitStatus.v_InitSmsr = kInitRunning;
    } else if (e.v_IndexId == kIdxSmsp) {
      spm_SmspListInfo(e.v_NbRecords, e.v_RecordLength);
    } else {
      spm_ReportNonFatal(SPM_ERR_LIST_INFO | e.v_IndexId);
    }
  }
  return nullptr;
}

// EF-VMWI: the voice byte's icon (255: none) with line 1 selected (the handset has no line
// selection).
u8 voice_icon(u8 voice) {
  switch (voice) {
    case 0x0A:
    case 0x5A: return 0;
    case 0xA5: return 2;
    case 0xAA: return 1;
    default: return 255;
  }
}

void waiting_ind(u8 type, u8 count, u8 line, u8 icon, u8 step, u8 mode, u8 position) {
  auto* m = upv0_3NewMessage<t_spm_AppiWaitingInd>();
  m->v_PosInSim = position;
  m->v_TypeMsgWaiting = type;
  m->v_NbMsgWaiting = count;
  m->v_Line = line;
  m->v_IconStatus = icon;
  m->v_MsgSendStep = step;
  m->v_ModeWaitingInd = mode;
  to_mmi(APPI_SMS_WAITING_IND, m);
}

void vmwi_answer(u8 result, u8 select, u8 cause) {
  s_spm_InitStatus.v_InitVmwi = result;
  spm_StartInitAnswer(SPM_INIT_ID_VMWI, result, select, cause);
}

const t_OperationDescriptor* spm_StartInitVmwi(t_FsmObject* obj) {
  spm2_51InitializeRecepContext(obj);
  s_spm_Flags.v_StartInitCnfAsked = confirmation_of(obj);
  start_action(SPM_ACTION_INIT_VMWI);
  const u8 verdict = access(SPM_IDX_VMWI);
  if (verdict == UPV_VERDICT_REFUSED) {
    vmwi_answer(kInitDone, 0, 0);
  } else if (read_allowed(verdict) && upv1_15SimAllowedBinaryReadReq(SPM_PROCESS, SPM_IDX_VMWI, 0) != 0) {
    s_spm_InitStatus.v_InitVmwi = kInitRunning;
    return a_spm_InitVmwi;
  } else {
    vmwi_answer(kInitFailed, SPM_CAUSE_SELECT, verdict);
  }
  end_action();
  return spm2_52GetBackRecepContext();
}

const t_OperationDescriptor* spm_VmwiReadCnf(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_BinaryReadCnf>(obj);
  const u16 length = cnf->v_LengthData <= sizeof cnf->a_BinaryData ? cnf->v_LengthData : 0;
  v_spm_VmwiFileLength = length;
  if (length >= 1) {
    v_spm_VoiceWaitingIndicator = cnf->a_BinaryData[0];
    const u8 icon = voice_icon(v_spm_VoiceWaitingIndicator);
    if (icon != 255) waiting_ind(0, 0, 1, icon, 0, 0, 0);
  }
  if (length >= 2) {
    v_spm_DataFaxWaitingIndicator = cnf->a_BinaryData[1];
    switch (v_spm_DataFaxWaitingIndicator) {
      case 0x5A: waiting_ind(1, 0, 1, 1, 0, 0, 0); break;
      case 0xA5: waiting_ind(2, 0, 1, 1, 0, 0, 0); break;
      case 0xAA:
        waiting_ind(1, 0, 1, 1, 0, 0, 0);
        waiting_ind(2, 0, 1, 1, 0, 0, 0);
        break;
      default: break;
    }
  }
  vmwi_answer(kInitDone, 0, 0);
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
    {SPV_SMS_START_INIT_SMS_REQ, "SPV_SMS_START_INIT_SMS_REQ"},
    {SPV_SMS_START_INIT_SMSR_REQ, "SPV_SMS_START_INIT_SMSR_REQ"},
    {SPV_SMS_START_INIT_VMWI_REQ, "SPV_SMS_START_INIT_VMWI_REQ"},
    {SPV_SMS_START_INIT_SMSP_REQ, "SPV_SMS_START_INIT_SMSP_REQ"},
    {APPI_SMS_READ_MSG_REQ, "APPI_SMS_READ_MSG_REQ"},
    {APPI_SMS_READ_NEXT_MSG_REQ, "APPI_SMS_READ_NEXT_MSG_REQ"},
    {APPI_SMS_READ_PREVIOUS_MSG_REQ, "APPI_SMS_READ_PREVIOUS_MSG_REQ"},
    {APPI_SMS_READ_MSG_PDU_REQ, "APPI_SMS_READ_MSG_PDU_REQ"},
    {APPI_SMS_DELETE_MSG_REQ, "APPI_SMS_DELETE_MSG_REQ"},
    {APPI_SMS_SAVE_MSG_REQ, "APPI_SMS_SAVE_MSG_REQ"},
    {APPI_SMS_SAVE_MSG_PDU_REQ, "APPI_SMS_SAVE_MSG_PDU_REQ"},
    {APPI_SMS_STATUS_MSG_LIST_REQ, "APPI_SMS_STATUS_MSG_LIST_REQ"},
    {APPI_SMS_READ_PARAM_REQ, "APPI_SMS_READ_PARAM_REQ"},
    {APPI_SMS_READ_NEXT_PARAM_REQ, "APPI_SMS_READ_NEXT_PARAM_REQ"},
    {APPI_SMS_READ_PREVIOUS_PARAM_REQ, "APPI_SMS_READ_PREVIOUS_PARAM_REQ"},
    {APPI_SMS_DELETE_PARAM_REQ, "APPI_SMS_DELETE_PARAM_REQ"},
    {APPI_SMS_SAVE_PARAM_REQ, "APPI_SMS_SAVE_PARAM_REQ"},
    {APPI_SMS_STATUS_PARAM_LIST_REQ, "APPI_SMS_STATUS_PARAM_LIST_REQ"},
    {APPI_SMS_SEARCH_RECORD_SMSP_REQ, "APPI_SMS_SEARCH_RECORD_SMSP_REQ"},
    {APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ, "APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ"},
    {SPV_LIST_INFO_IND, "SPV_LIST_INFO_IND"},
    {T_CAPI_SMS_RECEIVE_IND, "T_capi_sms_ReceiveInd"},
    {APPI_SMS_PP_DATA_DOWNLOAD_RSP, "APPI_SMS_PP_DATA_DOWNLOAD_RSP"},
    {APPI_SMS_PP_DATA_DOWNLOAD_RJT, "APPI_SMS_PP_DATA_DOWNLOAD_RJT"},
    {MOBI_SAP_FILE_ENQUIRE_CNF, "MOBI_SAP_FILE_ENQUIRE_CNF"},
    {MOBI_SAP_FILE_ENQUIRE_ERR, "MOBI_SAP_FILE_ENQUIRE_ERR"},
    {MOBI_SAP_RECORD_READ_CNF, "MOBI_SAP_RECORD_READ_CNF"},
    {MOBI_SAP_RECORD_READ_ERR, "MOBI_SAP_RECORD_READ_ERR"},
    {MOBI_SAP_RECORD_UPDATE_CNF, "MOBI_SAP_RECORD_UPDATE_CNF"},
    {MOBI_SAP_RECORD_UPDATE_ERR, "MOBI_SAP_RECORD_UPDATE_ERR"},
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
    {a_spm_PreInitSmsSmsr, "a_spm_PreInitSmsSmsr"},
    {a_spm_InitSms, "a_spm_InitSms"},
    {a_spm_InitSmsr, "a_spm_InitSmsr"},
    {a_spm_InitVmwi, "a_spm_InitVmwi"},
    {a_spm_WaitSapCnfForSms, "a_spm_WaitSapCnfForSms"},
    {a_spm_WaitUnusedSapCnfOnVmwi, "a_spm_WaitUnusedSapCnfOnVmwi"},
    {a_spm_InitSmsp, "a_spm_InitSmsp"},
    {a_spm_WaitSapCnfForSmsp, "a_spm_WaitSapCnfForSmsp"},
    {a_spm_WaitUnusedSapCnfOnSmsr, "a_spm_WaitUnusedSapCnfOnSmsr"},
};

constexpr t_OperationType kSmmBinaryReadCnf = 0x32C9;
constexpr t_OperationType kSmmBinaryUpdateCnf = 0x32D1;
constexpr t_OperationType kSmmRecordReadCnf = 0x32B1;
constexpr t_OperationType kSmmRecordUpdateCnf = 0x32B9;

}  // namespace

// ---- what the process files share ----------------------------------------------------------------------------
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

void spm_StartAction(u8 action) {
  v_spm_AbortedAction = v_spm_CurrentAction;
  v_spm_CurrentAction = action;
}

void spm_EndAction() {
  v_spm_CurrentAction = v_spm_AbortedAction;
  v_spm_AbortedAction = kNoAction;
}

void spm_ToRequester(t_OperationType op, void* msg) {
  rap1_01SendAppiMessage(SPM_PROCESS, 0, s_spm_RecepContext.v_ProcessName, s_spm_RecepContext.v_ProcessInst, op, msg);
}

void spm_ToMmi(t_OperationType op, void* msg) { rap1_01SendAppiMessage(SPM_PROCESS, 0, SPM_MMI_PROCESS, 0, op, msg); }

u8 spm_Access(u16 index) {
  t_ProcessName rx = SAP_PROCESS;
  return upv1_9TestSimAccessFile(index, &rx);
}

void spm_StartInitAnswer(u8 init_id, u8 result, u8 select, u8 cause) {
  if (s_spm_Flags.v_StartInitCnfAsked == 0) return;
  const t_ProcessName to = s_spm_RecepContext.v_ProcessName;
  if (result == kInitDone) {
    Rtk05_2SendMsgToProcess(SPM_PROCESS, to, SPV_START_INIT_CNF, upv0_2BuildSpvMessage(2, init_id, 0xFF));
  } else {
    Rtk05_2SendMsgToProcess(SPM_PROCESS, to, SPV_START_INIT_ERR, upv0_2BuildSpvMessage(4, select, cause, init_id, 0xFF));
  }
}

void spm_ServicesInd() {
  auto* m = upv0_3NewMessage<t_spm_AppiSmsServicesInd>();
  m->v_ServiceBloc = 1;
  for (u8 i = 0; i < 6; ++i) m->a_AccConditions[i] = spm2_4GetServiceStatus(i);
  m->s_Smsp = spm_DefaultSmsp();
  to_mmi(APPI_SMS_SERVICES_IND, m);
}

void spm_RecountRecords() {
  u8 free = 0, read = 0, to_read = 0, sent = 0, to_send = 0;
  for (u32 i = 0; i < v_spm_NbSmsRecords; ++i) {
    switch (a_spm_RecordImage[i].v_Status) {
      case SPM_STATUS_FREE: ++free; break;
      case SPM_STATUS_READ:
      case SPM_STATUS_REPORT_READ: ++read; break;
      case SPM_STATUS_TO_BE_READ:
      case SPM_STATUS_REPORT_TO_BE_READ: ++to_read; break;
      case SPM_STATUS_SENT: ++sent; break;
      default: ++to_send; break;
    }
  }
  v_spm_NbFreeSmsRecords = free;
  v_spm_NbReadSmsRecords = read;
  v_spm_NbToBeReadSmsRecords = to_read;
  v_spm_NbSentSmsRecords = sent;
  v_spm_NbToBeSentSmsRecords = to_send;
}

// ---- states ------------------------------------------------------------------------------------------------------
// Mobile-terminated messages not yet accepted: every operation not listed waits.
const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[] = {
    RTK_FSM_ROW(spm_ListInfoInd, nullptr, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spm_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spm_StartInitSmss, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSS_REQ),
    RTK_FSM_ROW(spm_StartInitSms, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMS_REQ),
    RTK_FSM_ROW(spm_StartInitSmsr, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSR_REQ),
    RTK_FSM_ROW(spm_StartInitVmwi, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_VMWI_REQ),
    RTK_FSM_ROW(spm_SendMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_REQ),
    RTK_FSM_ROW(spm_ServicesReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SERVICES_REQ),
    RTK_FSM_ROW(spm_SendMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_StartInitSmsp, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSP_REQ),
    RTK_FSM_ROW(spm_ReadMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_MSG_REQ),
    RTK_FSM_ROW(spm_ReadNextMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_NEXT_MSG_REQ),
    RTK_FSM_ROW(spm_ReadPreviousMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_PREVIOUS_MSG_REQ),
    RTK_FSM_ROW(spm_DeleteMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_DELETE_MSG_REQ),
    RTK_FSM_ROW(spm_SaveMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SAVE_MSG_REQ),
    RTK_FSM_ROW(spm_StatusMsgListReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_STATUS_MSG_LIST_REQ),
    RTK_FSM_ROW(spm_ReadParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_PARAM_REQ),
    RTK_FSM_ROW(spm_ReadNextParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_NEXT_PARAM_REQ),
    RTK_FSM_ROW(spm_ReadPreviousParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_PREVIOUS_PARAM_REQ),
    RTK_FSM_ROW(spm_DeleteParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_DELETE_PARAM_REQ),
    RTK_FSM_ROW(spm_SaveParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SAVE_PARAM_REQ),
    RTK_FSM_ROW(spm_StatusParamListReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_STATUS_PARAM_LIST_REQ),
    RTK_FSM_ROW(spm_SaveMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SAVE_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_ReadMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_SearchSmspReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEARCH_RECORD_SMSP_REQ),
    RTK_FSM_ROW(spm_SetNewMsgToStatusReadReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ),
    RTK_FSM_ROW(spm_MemoryAvailCnf, nullptr, T_CAPI_SMS_MEMORY_AVAIL_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, kSmmBinaryUpdateCnf),
    RTK_FSM_ROW(spm_ForwardSimError, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

// Nothing waits in the idle state: what it does not serve is unexpected.
constexpr t_OperationType a_spm_IdleOpMemorized[] = {RTK_OP_LIST_END};

const t_OperationDescriptor a_spm_InitWithSmsPpMtAndIdle[] = {
    RTK_FSM_ROW(spm_ListInfoInd, nullptr, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spm_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spm_StartInitSmss, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSS_REQ),
    RTK_FSM_ROW(spm_StartInitSms, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMS_REQ),
    RTK_FSM_ROW(spm_StartInitSmsr, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSR_REQ),
    RTK_FSM_ROW(spm_StartInitVmwi, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_VMWI_REQ),
    RTK_FSM_ROW(spm_SendMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_REQ),
    RTK_FSM_ROW(spm_ServicesReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SERVICES_REQ),
    RTK_FSM_ROW(spm_SendMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEND_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_StartInitSmsp, RTK_NEXT_STATE_FROM_HANDLER, SPV_SMS_START_INIT_SMSP_REQ),
    RTK_FSM_ROW(spm_ReadMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_MSG_REQ),
    RTK_FSM_ROW(spm_ReadNextMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_NEXT_MSG_REQ),
    RTK_FSM_ROW(spm_ReadPreviousMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_PREVIOUS_MSG_REQ),
    RTK_FSM_ROW(spm_DeleteMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_DELETE_MSG_REQ),
    RTK_FSM_ROW(spm_SaveMsgReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SAVE_MSG_REQ),
    RTK_FSM_ROW(spm_StatusMsgListReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_STATUS_MSG_LIST_REQ),
    RTK_FSM_ROW(spm_ReadParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_PARAM_REQ),
    RTK_FSM_ROW(spm_ReadNextParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_NEXT_PARAM_REQ),
    RTK_FSM_ROW(spm_ReadPreviousParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_PREVIOUS_PARAM_REQ),
    RTK_FSM_ROW(spm_DeleteParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_DELETE_PARAM_REQ),
    RTK_FSM_ROW(spm_SaveParamReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SAVE_PARAM_REQ),
    RTK_FSM_ROW(spm_StatusParamListReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_STATUS_PARAM_LIST_REQ),
    RTK_FSM_ROW(spm_SaveMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SAVE_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_ReadMsgPduReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_READ_MSG_PDU_REQ),
    RTK_FSM_ROW(spm_SearchSmspReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SEARCH_RECORD_SMSP_REQ),
    RTK_FSM_ROW(spm_SetNewMsgToStatusReadReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ),
    RTK_FSM_ROW(spm_MemoryAvailCnf, nullptr, T_CAPI_SMS_MEMORY_AVAIL_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spm_Ignore, nullptr, kSmmBinaryUpdateCnf),
    RTK_FSM_ROW(spm_ForwardSimError, nullptr, MOBI_SAP_BINARY_UPDATE_ERR),
    RTK_FSM_ROW(spm_TransmitCnf, nullptr, T_CAPI_SMS_TRANSMIT_CNF),
    RTK_FSM_ROW(spm1_04CapiSmsReceiveInd, RTK_NEXT_STATE_FROM_HANDLER, T_CAPI_SMS_RECEIVE_IND),
    {{.p_OpTypeToMemorize = a_spm_IdleOpMemorized}, nullptr, RTK_OP_SAVE},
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
    RTK_FSM_ROW(spm_PpDownloadRsp, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_PP_DATA_DOWNLOAD_RSP),
    RTK_FSM_ROW(spm_PpDownloadRjt, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_PP_DATA_DOWNLOAD_RJT),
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
    RTK_FSM_ROW(spm1_04CapiSmsReceiveInd, RTK_NEXT_STATE_FROM_HANDLER, T_CAPI_SMS_RECEIVE_IND),
    {{.p_Function = nullptr}, a_spm_WaitCmrCnfForInit, RTK_OP_CONTINUE},
};

const t_OperationDescriptor a_spm_PreInitSmsSmsr[] = {
    RTK_FSM_ROW(spm_FileEnquireCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_CNF),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_FILE_ENQUIRE_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_InitSms[] = {
    RTK_FSM_ROW(spm_RecordReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    RTK_FSM_ROW(spm_ServicesReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SERVICES_REQ),
    RTK_FSM_ROW(spm_ListInfoInd, nullptr, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spm_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_InitSmsr[] = {
    {{.p_Function = nullptr}, a_spm_InitSms, RTK_OP_CONTINUE},
};

const t_OperationDescriptor a_spm_InitVmwi[] = {
    RTK_FSM_ROW(spm_VmwiReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spm_VmwiReadCnf, RTK_NEXT_STATE_FROM_HANDLER, kSmmBinaryReadCnf),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_WaitSapCnfForSms[] = {
    RTK_FSM_ROW(spm_SmsRecordUpdateCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(spm_StoreRecordReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_ERR),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_WaitUnusedSapCnfOnVmwi[] = {
    RTK_FSM_ROW(spm_VmwiUpdateDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spm_VmwiUpdateDone, RTK_NEXT_STATE_FROM_HANDLER, kSmmBinaryUpdateCnf),
    RTK_FSM_ROW(spm_VmwiUpdateDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_InitSmsp[] = {
    RTK_FSM_ROW(spm_SmspReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spm_SmspReadCnf, RTK_NEXT_STATE_FROM_HANDLER, kSmmRecordReadCnf),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    RTK_FSM_ROW(spm_ServicesReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_SMS_SERVICES_REQ),
    RTK_FSM_ROW(spm_ListInfoInd, nullptr, SPV_LIST_INFO_IND),
    RTK_FSM_ROW(spm_NewStatus, nullptr, SPV_NEW_STATUS_IND),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spm_WaitSapCnfForSmsp[] = {
    RTK_FSM_ROW(spm_SmspUpdateCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(spm_SmspUpdateCnf, RTK_NEXT_STATE_FROM_HANDLER, kSmmRecordUpdateCnf),
    RTK_FSM_ROW(spm_SmspReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spm_SmspReadCnf, RTK_NEXT_STATE_FROM_HANDLER, kSmmRecordReadCnf),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_ERR),
    RTK_FSM_ROW(spm1_08SimError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

// The EF-SMSR write that frees a deleted message's status report: its end, whatever it is,
// ends the delete.
const t_OperationDescriptor a_spm_WaitUnusedSapCnfOnSmsr[] = {
    RTK_FSM_ROW(spm_SmsrUpdateDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(spm_SmsrUpdateDone, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_ERR),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(spm1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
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

void spm2_150UpdateMemcapMe() {
  if (s_spm_Flags.v_MemCapaExceeded == 0) return;
  auto* m = upv0_3NewMessage<T_capi_sms_MemoryAvailReq>();
  m->v_BearerService = v_spm_BearerUsed;
  Rtk05_2SendMsgToProcess(SPM_PROCESS, SPM_CMR_PROCESS, T_CAPI_SMS_MEMORY_AVAIL_REQ, m);
}

u8 spm2_151GetMemCapExceed() { return s_spm_Flags.v_MemCapaExceeded; }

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
  v_spm_NbSmsRecords = 0;
  v_spm_NbSmsrRecords = 0;
  reset_sms_image();
  reset_smsr_image();
  v_spm_VmwiFileLength = 0;
  v_spm_VoiceWaitingIndicator = 0;
  v_spm_DataFaxWaitingIndicator = 0;
  v_spm_CurrentRecordToInit = 0;
  v_spm_NbRecordToInit = 0;
  v_spm_NbFileEnquireCnfReceived = 0;
  spm_ReceiveInit();
  spm_StorageInit();
  spm_ClassifierInit();
  spm2_0InitCodec();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPM_PROCESS, &instance);
}
