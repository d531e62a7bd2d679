// What the SMS supervisor's process files share: the process's state, the reception
// contexts and the answers every path sends.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/spm.h"
#include "supervisor/upv_lib.h"

// The actions (v_spm_CurrentAction).
enum : u8 {
  SPM_ACTION_RECEIVE = 0,
  SPM_ACTION_RECEIVE_SR = 1,
  SPM_ACTION_INIT_SMSS = 2,
  SPM_ACTION_INIT_SMS = 3,
  SPM_ACTION_INIT_SMSR = 4,
  SPM_ACTION_INIT_SMSP = 5,
  SPM_ACTION_INIT_VMWI = 6,
  SPM_ACTION_READ = 7,
  SPM_ACTION_READ_PDU = 8,
  SPM_ACTION_DELETE = 9,
  SPM_ACTION_SAVE = 10,
  SPM_ACTION_SAVE_PDU = 11,
  SPM_ACTION_READ_PARAM = 12,
  SPM_ACTION_DELETE_PARAM = 13,
  SPM_ACTION_SAVE_PARAM = 14,
  SPM_ACTION_SEND = 15,
  SPM_ACTION_SEND_PDU = 16,
  SPM_ACTION_SET_READ = 18,
  SPM_ACTION_SEARCH_PARAM = 19,
};
constexpr u8 SPM_NO_ACTION = 255;

// Per-file initialisation state.
constexpr u8 SPM_INIT_NONE = 0;
constexpr u8 SPM_INIT_RUNNING = 1;
constexpr u8 SPM_INIT_DONE = 2;
constexpr u8 SPM_INIT_FAILED = 3;

// SIM file indexes.
constexpr u8 SPM_IDX_SMS = 11;
constexpr u8 SPM_IDX_SMSR = 15;
constexpr u8 SPM_IDX_SMSP = 22;
constexpr u8 SPM_IDX_SMSS = 23;
constexpr u8 SPM_IDX_VMWI = 51;
constexpr u32 SPM_SMS_RECORD_LENGTH = 176;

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
  u8 v_ReplacedATypeReplace;
  u8 v_SapDoNotManageNbMaxSms;
  u8 v_SapDoNotManageNbMaxSmsr;
  u8 v_SmsReadRequired;
};
struct t_spm_Where {
  u8 v_StatusReport;  // 1 the SIM has an EF-SMSR, 2 it has none
};

// The info block of an EF-SMS record image; v_WhichInfo tells which one holds: bit 0 a
// received message's replace data, bit 1 a sent message's, bit 2 a status report linked in
// EF-SMSR, bit 3 concatenated.
struct t_spm_ReadToBeReadInfo {
  u8 v_Alphabet;
  u8 v_TypeReplacePID;  // the raw TP-PID
  u8 a_TypeReplaceSCA[12];
  u8 a_TypeReplaceOA[12];
  u8 v_ConcatMsgRef;
  u8 v_MaxConcatMsg;
  u8 v_ConcatSequencePos;
  u8 v_SpecialInfo;  // bit 0 voice mail, bit 1 fax, bit 2 e-mail waiting
};
struct t_spm_SentInfo {
  u8 v_Alphabet;
  u8 v_MsgRef;
  u8 a_StatusReportRA[12];
  u8 a_StatusReportSCTS[7];
  u8 a_StatusReportDT[7];
  u8 v_StatusReportStatus;
  u8 v_ConcatMsgRef;
  u8 v_MaxConcatMsg;
  u8 v_ConcatSequencePos;
};
struct t_spm_ToBeSentInfo {
  u8 v_Alphabet;
  u8 v_ConcatMsgRef;
  u8 v_MaxConcatMsg;
  u8 v_ConcatSequencePos;
};
union t_spm_RecordInfo {
  u8 a_Raw[32];
  t_spm_ReadToBeReadInfo s_Received;
  t_spm_SentInfo s_Sent;
  t_spm_ToBeSentInfo s_ToBeSent;
};
static_assert(sizeof(t_spm_RecordInfo) == 32);

// The RAM image of one EF-SMS record.
struct t_spm_RecordImage {
  u8 v_Status;
  u8 v_WhichInfo;
  t_spm_RecordInfo u_Info;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_SmsTPDU;
};

extern t_spm_InitStatus s_spm_InitStatus;
extern t_spm_Flags s_spm_Flags;
extern t_spm_Where s_spm_Where;
extern t_upv_RcvObject s_spm_RecepContext;
extern u8 v_spm_CurrentAction;
extern u8 v_spm_AbortedAction;
extern u8 v_spm_BearerUsed;

extern t_spm_RecordImage a_spm_RecordImage[SPM_MAX_SMS_RECORDS];
extern u8 v_spm_NbSmsRecords;
extern u8 v_spm_NbFreeSmsRecords;
extern u8 v_spm_NbReadSmsRecords;
extern u8 v_spm_NbToBeReadSmsRecords;
extern u8 v_spm_NbSentSmsRecords;
extern u8 v_spm_NbToBeSentSmsRecords;
extern u8 v_spm_NbSmsrRecords;
extern u8 a_spm_StatusReportImage[SPM_MAX_SMS_RECORDS];
extern u16 v_spm_VmwiFileLength;
extern u8 v_spm_VoiceWaitingIndicator;
extern u8 v_spm_DataFaxWaitingIndicator;

template <class T>
const T* spm_Received(const t_FsmObject* obj) {
  return reinterpret_cast<const T*>(obj->u_ReceivedObj.p_MessageAddress);
}

void spm2_51InitializeRecepContext(t_FsmObject* obj);
const t_OperationDescriptor* spm2_52GetBackRecepContext();
void spm_StartAction(u8 action);
void spm_EndAction();
void spm_ToRequester(t_OperationType op, void* msg);
void spm_ToMmi(t_OperationType op, void* msg);
u8 spm_Access(u16 index);
void spm_ServicesInd();
// The start-init request's answer when it asked for one: confirm when `result` is done,
// else the error with `select` and `cause`.
void spm_StartInitAnswer(u8 init_id, u8 result, u8 select, u8 cause);
// The counts of EF-SMS by status, from the image.
void spm_RecountRecords();

// The image of a record from its decoded message (info block, kinds not recounted);
// `special` the waiting bits of a received message.
void spm_FillRecordImage(u8 record, const t_spm_Sms* sms, u8 special);
// Every image record back to its power-on value (free, info 0xFF).
void spm_ResetRecordImage(t_spm_RecordImage* img);

// The storage requests and EF-SMSP (spm3_storage.cpp).
void spm_StorageInit();
// The parameters of EF-SMSP's record 1 when it is used, else zeros.
const t_spm_Smsp& spm_DefaultSmsp();
void spm_SmspListInfo(u8 records, u8 record_length);
// The SIM's answers in a_spm_WaitSapCnfForSms while a storage request is served.
const t_OperationDescriptor* spm_StoreRecordUpdateCnf(t_FsmObject* obj);
// A SIM error while a storage request or EF-SMSP's initialisation was served.
const t_OperationDescriptor* spm_StoreSimError(t_FsmObject* obj);
bool spm_IsStorageAction(u8 action);
const t_OperationDescriptor* spm_StartInitSmsp(t_FsmObject* obj);
const t_OperationDescriptor* spm_SmspReadCnf(t_FsmObject* obj);
const t_OperationDescriptor* spm_SmspUpdateCnf(t_FsmObject* obj);
const t_OperationDescriptor* spm_SmsrUpdateDone(t_FsmObject* obj);
const t_OperationDescriptor* spm_StoreRecordReadCnf(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadMsgReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadMsgPduReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadNextMsgReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadPreviousMsgReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_DeleteMsgReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_SaveMsgReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_SaveMsgPduReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_StatusMsgListReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadParamReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadNextParamReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_ReadPreviousParamReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_DeleteParamReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_SaveParamReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_StatusParamListReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_SearchSmspReq(t_FsmObject* obj);
const t_OperationDescriptor* spm_SetNewMsgToStatusReadReq(t_FsmObject* obj);

// The classifier (spm5_classify.cpp): what it reads of the message being received.
struct t_spm_ClassifyInput {
  const t_spm_Sms* p_Sms;  // decoded; its user data in raw form
  u8 v_Bearer;
};
void spm_ClassifierInit();
// 1 when the message was taken by an application (to be acknowledged and stored nowhere).
u8 spm1_90ParsingOtherMessages(const t_spm_ClassifyInput& in);

// The receive path (spm1_receive.cpp).
void spm_ReceiveInit();
const t_OperationDescriptor* spm1_04CapiSmsReceiveInd(t_FsmObject* obj);
const t_OperationDescriptor* spm_SmsRecordUpdateCnf(t_FsmObject* obj);
// The stored class-2 message as the SIM returned it (`length` bytes of record).
const t_OperationDescriptor* spm_ReceivedRecordReadBack(const u8* data, u32 length);
const t_OperationDescriptor* spm_VmwiUpdateDone(t_FsmObject* obj);
const t_OperationDescriptor* spm_PpDownloadRsp(t_FsmObject* obj);
const t_OperationDescriptor* spm_PpDownloadRjt(t_FsmObject* obj);
// A SIM error while a received message or status report was being stored.
const t_OperationDescriptor* spm_ReceiveSimError(t_FsmObject* obj);
