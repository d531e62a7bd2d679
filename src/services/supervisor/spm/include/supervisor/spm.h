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
  SPV_SMS_START_INIT_SMS_REQ = 0x9700,
  SPV_SMS_START_INIT_SMSR_REQ = 0x9718,
  SPV_SMS_START_INIT_VMWI_REQ = 0x9720,
  T_CAPI_SMS_RECEIVE_IND = 0x1C0B,
  T_CAPI_SMS_RECEIVE_RSP = 0x1C0C,
  T_CAPI_SMS_MEMORY_AVAIL_REQ = 0x1C10,
  APPI_SMS_RECEIVE_MSG_IND = 0x2B13,
  APPI_SMS_RECEIVE_MSG_PDU_IND = 0x2B23,
  APPI_SMS_WAITING_IND = 0x2B3B,
  APPI_SMS_STATUS_MSG_LIST_IND = 0x2B83,
  APPI_SMS_PP_DATA_DOWNLOAD_IND = 0x2BCB,
  APPI_SMS_PP_DATA_DOWNLOAD_RSP = 0x2BCC,
  APPI_SMS_PP_DATA_DOWNLOAD_RJT = 0x2BCD,
};

// Init identifier of EF-SMSS in the start requests and their answers.
constexpr u8 SPM_INIT_ID_SMSS = 24;
// ... and of the other files.
constexpr u8 SPM_INIT_ID_SMS = 23;
constexpr u8 SPM_INIT_ID_SMSR = 26;
constexpr u8 SPM_INIT_ID_VMWI = 27;
// The EF-SMS records the supervisor keeps.
constexpr u32 SPM_MAX_SMS_RECORDS = 100;
// The AT server's process, which hears of received messages as PDUs.
constexpr t_ProcessName SPM_AT_PROCESS = 56;
constexpr t_ProcessName SPM_STK_PROCESS = 57;
// RP causes of the answers to the network (cause select SPM_RP_ERROR).
constexpr u8 SPM_RP_ERROR = 69;
constexpr u8 SPM_RP_MEMORY_EXCEEDED = 22;
constexpr u8 SPM_RP_PROTOCOL_ERROR = 111;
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

// The network's mobile-terminated RP-DATA: the bearer, then the RP user data (a length
// byte, the service-centre address and the TPDU).
struct T_capi_sms_ReceiveInd {
  t_MsgHeader s_MsgHeader;
  u8 v_BearerService;
  u8 a_CmMessage[SPM_CM_MESSAGE_SIZE];
};
// The answer: cause select 0 RP-ACK, SPM_RP_ERROR an RP-ERROR with its cause; the RP user
// data (a length byte, 0 when none, then a SMS-DELIVER-REPORT).
struct T_capi_sms_ReceiveRsp {
  t_MsgHeader s_MsgHeader;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CmMessage[SPM_CM_MESSAGE_SIZE];
};
struct T_capi_sms_MemoryAvailReq {
  t_MsgHeader s_MsgHeader;
  u8 v_BearerService;
};
// v_ExtendedMsg: 0 stored on the SIM; 1 for the phone memory; 2 a class-2 message the SIM
// could not take; 3 no room on the SIM nor in the phone memory.
struct t_spm_AppiReceiveMsgInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_BearerType;
  u8 v_ExtendedMsg;
  u8 v_PosInSim;  // record number, 0 when not on the SIM
  u8 v_MessageStatus;
  u8 v_ReplacedATypeReplace;
  u16 v_PortAddressSource;
  u16 v_PortAddressDestination;
  u8 v_PortAddressPresent;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_MsgTPDU;
};
struct t_spm_AppiReceiveMsgPduInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_BearerType;
  u8 v_PosInSim;
  u8 v_MessageStatus;
  u8 a_LengthAndMessagePdu[SPM_LENGTH_AND_PDU];
};
struct t_spm_AppiWaitingInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;
  u8 v_TypeMsgWaiting;  // 0 voice, 1 fax, 2 e-mail, 3 other
  u8 v_NbMsgWaiting;
  u8 v_Line;
  u8 v_IconStatus;
  u8 v_MsgSendStep;
  u8 v_ModeWaitingInd;  // 1 set, 2 clear (0 from the SIM file's reading)
};
struct t_spm_AppiStatusMsgListInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_NbFree;
  u8 v_NbTotal;
  u8 v_NbComplete;
  u8 v_NbToBeRead;
  u8 v_NbRead;
  u8 v_NbToBeSent;
  u8 v_NbSent;
};
struct t_spm_AppiSmsPpDownloadInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_LengthPdu;
  u8 a_EncodedSca[SPM_SCA_MAX];
  u8 a_EncodedTpdu[163];
};
struct t_spm_SimAck {
  u8 v_LengthAck;
  u8 a_DataAck[128];
};
struct t_spm_AppiSmsPpDownloadRsp {
  t_upv_AppiMsgHeader s_Header;
  t_spm_SimAck s_SimAck;
};
struct t_spm_AppiSmsPpDownloadRjt {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  t_spm_SimAck s_SimAck;
};

// ---- the process -----------------------------------------------------------------------------------
extern const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[];
extern const t_OperationDescriptor a_spm_InitWithSmsPpMtAndIdle[];
extern const t_OperationDescriptor a_spm_InitSmss[];
extern const t_OperationDescriptor a_spm_PreInitSmsSmsr[];
extern const t_OperationDescriptor a_spm_InitSms[];
extern const t_OperationDescriptor a_spm_InitSmsr[];
extern const t_OperationDescriptor a_spm_InitVmwi[];
extern const t_OperationDescriptor a_spm_WaitSapCnfForSms[];
extern const t_OperationDescriptor a_spm_WaitUnusedSapCnfOnVmwi[];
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
// Called when phone memory was freed: the network hears that memory is available again
// when the SIM's memory-capacity flag is set.
void spm2_150UpdateMemcapMe();
u8 spm2_151GetMemCapExceed();
