// The SMS supervisor process SPM (process 43, in supervisor task 14): the owner of short
// messages between the applications and the protocol stack. This slice keeps EF-SMSS (the
// last TP-Message-Reference and the memory-capacity flag), answers the service states and
// sends messages: an application's SUBMIT, or an encoded PDU from the AT server, goes
// through the SIM-access supervisor's restriction check to the call-manager router as
// T_capi_sms_TransmitReq, and the outcome returns to the requester.
//
// States (a_spm_*):
//
//   InitWithoutSmsPpMt --EF-SMSS start--> InitSmss --the SIM's answer--> saved state
//   InitWithoutSmsPpMt / InitWithSmsPpMtAndIdle --send request--> WaitRsp (restriction check)
//   WaitRsp --restriction confirm (transmit sent)--> WaitCmrCnfForInit / WaitCmrCnfForIdle
//   WaitRsp --restriction error--> saved state (error answered)
//   WaitCmrCnf* --transmit confirm: success, or failure after two retransmissions--> saved
//   WaitCmrCnf* --failure, fewer than two retransmissions--> stays, retry timer running
//   WaitCmrCnfForIdle --APPI_SMS_ABORT_REQ--> InitWithSmsPpMtAndIdle (no answer)
//
// States that wait for the SIM, the restriction check or the network save (defer) every
// other operation; the kernel replays them after the next change of state.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/acc.h"
#include "supervisor/spm_tpdu.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPM_PROCESS = 43;
constexpr t_ProcessName SPM_CMR_PROCESS = 25;  // the call-manager router
constexpr t_ProcessName SPM_ACC_PROCESS = 37;  // the SIM-access supervisor
constexpr t_ProcessName SPM_MMI_PROCESS = 54;

enum : t_OperationType {
  APPI_SMS_SERVICES_REQ = 0x2B00,
  APPI_SMS_SERVICES_CNF = 0x2B01,
  APPI_SMS_SERVICES_IND = 0x2B03,
  SPM_RETRY_TIMER_OP = 0x2B06,  // the retransmission timer's expiry
  APPI_SMS_SEND_MSG_REQ = 0x2B08,
  APPI_SMS_SEND_MSG_CNF = 0x2B09,
  APPI_SMS_SEND_MSG_ERR = 0x2B0A,
  APPI_SMS_SEND_MSG_PDU_REQ = 0x2B18,
  APPI_SMS_SEND_MSG_PDU_CNF = 0x2B19,
  APPI_SMS_SEND_MSG_PDU_ERR = 0x2B1A,
  APPI_SMS_ABORT_REQ = 0xC148,
  T_CAPI_SMS_TRANSMIT_REQ = 0x1C00,
  T_CAPI_SMS_TRANSMIT_CNF = 0x1C01,
  T_CAPI_SMS_MEMORY_AVAIL_CNF = 0x1C11,
  SPV_SMS_START_INIT_SMSS_REQ = 0x9708,
};

// Init identifier of EF-SMSS in the start requests and their answers.
constexpr u8 SPM_INIT_ID_SMSS = 24;
// The retransmission timer: 434 ticks (about 4 s), at most two retransmissions.
constexpr t_TimerID SPM_RETRY_TIMER = static_cast<t_TimerID>(SPM_PROCESS) << 16 | SPM_RETRY_TIMER_OP;
constexpr u32 SPM_RETRY_TICKS = 434;
constexpr u8 SPM_MAX_RETRANSMISSIONS = 2;

// Causes of the supervisor's own refusals (cause select SPM_CAUSE_SELECT).
constexpr u8 SPM_CAUSE_SELECT = 16;
constexpr u8 SPM_CAUSE_SERVICE = 1;       // the send service is not usable
constexpr u8 SPM_CAUSE_INVALID = 6;       // an invalid message
constexpr u8 SPM_CAUSE_NO_SCA_IN_SMSP = 93;
constexpr u8 SPM_CAUSE_INVALID_SCA = 94;

// ---- messages ------------------------------------------------------------------------------------
struct t_spm_AppiSendMsgReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_RestrictionCmd;
  u8 v_MessageNumber;
  u8 v_BearerType;  // 0 circuit domain, 1 packet domain
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SubmitMessageTPDU u_MsgTPDU;  // user data in raw form
};
struct t_spm_AppiSendMsgCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_MessageNumber;
  u8 v_BearerType;  // the bearer used
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SubmitMessageTPDU u_MsgTPDU;  // as sent, with its message reference
};
struct t_spm_AppiSendMsgErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_BearerType;
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SubmitMessageTPDU u_MsgTPDU;
  t_upv_AlphaId s_AlphaId;
};
struct t_spm_AppiSendMsgPduReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_RestrictionCmd;
  u8 v_BearerType;
  u8 a_LengthAndMessagePdu[SPM_LENGTH_AND_PDU];  // length, service centre, SUBMIT
};
struct t_spm_AppiSendMsgPduCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_BearerType;
  u8 a_LengthAndMessagePdu[SPM_LENGTH_AND_PDU];
};
struct t_spm_AppiSendMsgPduErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_BearerType;
  u8 a_LengthAndMessagePdu[SPM_LENGTH_AND_PDU];
  t_upv_AlphaId s_AlphaId;
};
constexpr u32 SPM_CM_MESSAGE_SIZE = 251;
struct T_capi_sms_TransmitReq {
  t_MsgHeader s_MsgHeader;
  u8 v_BearerService;
  u8 a_CmMessage[SPM_CM_MESSAGE_SIZE];  // length, service centre and TPDU
};
struct T_capi_sms_TransmitCnf {
  t_MsgHeader s_MsgHeader;
  u8 v_BearerService;
  u8 v_CauseSelect;  // 0 success
  u8 v_Cause;
  u8 a_CmMessage[SPM_CM_MESSAGE_SIZE];
};

// ---- the process -----------------------------------------------------------------------------------
extern const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[];
extern const t_OperationDescriptor a_spm_InitWithSmsPpMtAndIdle[];
extern const t_OperationDescriptor a_spm_InitSmss[];
extern const t_OperationDescriptor a_spm_WaitRsp[];
extern const t_OperationDescriptor a_spm_WaitCmrCnfForInit[];
extern const t_OperationDescriptor a_spm_WaitCmrCnfForIdle[];
extern const t_ProcessNames s_NAMES_SPM;

void spm0_0InitProcess();
// EF-SMSS written with the message reference and the memory-capacity flag (1 full).
void spm2_85UpdateSmssFileExt(u8 memory_full);
// The service state of service 0..5 (read SMS, update SMS, send, send with status
// report, read parameters, update parameters).
u8 spm2_4GetServiceStatus(u8 service);
// The last message reference used (byte 0 of EF-SMSS).
u8 spm_MsgRef();
