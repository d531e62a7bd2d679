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
  SPM_ACTION_SEND = 15,
  SPM_ACTION_SEND_PDU = 16,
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

// The RAM image of one EF-SMS record (bit 0 of v_WhichInfo: read info present).
struct t_spm_RecordImage {
  u8 v_Status;
  u8 v_WhichInfo;
  u8 a_Info[32];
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
// The counts of EF-SMS by status, from the image.
void spm_RecountRecords();

// The receive path (spm1_receive.cpp).
void spm_ReceiveInit();
const t_OperationDescriptor* spm1_04CapiSmsReceiveInd(t_FsmObject* obj);
const t_OperationDescriptor* spm_SmsRecordUpdateCnf(t_FsmObject* obj);
const t_OperationDescriptor* spm_VmwiUpdateDone(t_FsmObject* obj);
const t_OperationDescriptor* spm_PpDownloadRsp(t_FsmObject* obj);
const t_OperationDescriptor* spm_PpDownloadRjt(t_FsmObject* obj);
// A SIM error while a received message or status report was being stored.
const t_OperationDescriptor* spm_ReceiveSimError(t_FsmObject* obj);
