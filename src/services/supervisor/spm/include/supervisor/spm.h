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
  SPV_SMS_START_INIT_SMSP_REQ = 0x9710,
  // storage requests, their confirms (+1) and errors (+2)
  APPI_SMS_READ_MSG_REQ = 0x2B48,
  APPI_SMS_READ_MSG_CNF = 0x2B49,
  APPI_SMS_READ_MSG_ERR = 0x2B4A,
  APPI_SMS_READ_NEXT_MSG_REQ = 0x2B50,
  APPI_SMS_READ_PREVIOUS_MSG_REQ = 0x2B58,
  APPI_SMS_READ_MSG_PDU_REQ = 0x2B60,
  APPI_SMS_READ_MSG_PDU_CNF = 0x2B61,
  APPI_SMS_READ_MSG_PDU_ERR = 0x2B62,
  APPI_SMS_DELETE_MSG_REQ = 0x2B68,
  APPI_SMS_DELETE_MSG_CNF = 0x2B69,
  APPI_SMS_DELETE_MSG_ERR = 0x2B6A,
  APPI_SMS_SAVE_MSG_REQ = 0x2B70,
  APPI_SMS_SAVE_MSG_CNF = 0x2B71,
  APPI_SMS_SAVE_MSG_ERR = 0x2B72,
  APPI_SMS_SAVE_MSG_PDU_REQ = 0x2B78,
  APPI_SMS_SAVE_MSG_PDU_CNF = 0x2B79,
  APPI_SMS_SAVE_MSG_PDU_ERR = 0x2B7A,
  APPI_SMS_STATUS_MSG_LIST_REQ = 0x2B80,
  APPI_SMS_STATUS_MSG_LIST_CNF = 0x2B81,
  APPI_SMS_STATUS_MSG_LIST_ERR = 0x2B82,
  APPI_SMS_READ_PARAM_REQ = 0x2B88,
  APPI_SMS_READ_PARAM_CNF = 0x2B89,
  APPI_SMS_READ_PARAM_ERR = 0x2B8A,
  APPI_SMS_READ_NEXT_PARAM_REQ = 0x2B90,
  APPI_SMS_READ_PREVIOUS_PARAM_REQ = 0x2B98,
  APPI_SMS_DELETE_PARAM_REQ = 0x2BA0,
  APPI_SMS_DELETE_PARAM_CNF = 0x2BA1,
  APPI_SMS_DELETE_PARAM_ERR = 0x2BA2,
  APPI_SMS_SAVE_PARAM_REQ = 0x2BA8,
  APPI_SMS_SAVE_PARAM_CNF = 0x2BA9,
  APPI_SMS_SAVE_PARAM_ERR = 0x2BAA,
  APPI_SMS_STATUS_PARAM_LIST_REQ = 0x2BB0,
  APPI_SMS_STATUS_PARAM_LIST_CNF = 0x2BB1,
  APPI_SMS_STATUS_PARAM_LIST_ERR = 0x2BB2,
  APPI_SMS_SEARCH_RECORD_SMSP_REQ = 0x2BB8,
  APPI_SMS_SEARCH_RECORD_SMSP_CNF = 0x2BB9,
  APPI_SMS_SEARCH_RECORD_SMSP_ERR = 0x2BBA,
  APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ = 0x2BC0,
  APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF = 0x2BC1,
  APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR = 0x2BC2,
};

// Init identifier of EF-SMSS in the start requests and their answers.
constexpr u8 SPM_INIT_ID_SMSS = 24;
// ... and of the other files.
constexpr u8 SPM_INIT_ID_SMS = 23;
constexpr u8 SPM_INIT_ID_SMSR = 26;
constexpr u8 SPM_INIT_ID_VMWI = 27;
constexpr u8 SPM_INIT_ID_SMSP = 25;
// The EF-SMSP records the supervisor keeps.
constexpr u32 SPM_MAX_SMSP_RECORDS = 50;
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
constexpr u8 SPM_CAUSE_INVALID = 6;       // an invalid message, position, status or selection
constexpr u8 SPM_CAUSE_NO_MESSAGE = 90;   // no such message in the list
constexpr u8 SPM_CAUSE_NO_FREE_RECORD = 91;
constexpr u8 SPM_CAUSE_NO_PARAMETERS = 77;  // no parameter record with that address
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

// ---- storage requests ------------------------------------------------------------------------------------
// List selections: v_ListStatus bits (to be read 3 and 27, read 1 and 25, to be sent 7, sent 5,
// free 0) and v_ListId bits (the kind of a received message; one without special info is
// text).
constexpr u8 SPM_LIST_TO_BE_READ = 0x01;
constexpr u8 SPM_LIST_READ = 0x02;
constexpr u8 SPM_LIST_TO_BE_SENT = 0x04;
constexpr u8 SPM_LIST_SENT = 0x08;
constexpr u8 SPM_LIST_FREE = 0x10;
constexpr u16 SPM_KIND_TEXT = 0x01;
constexpr u16 SPM_KIND_VOICE = 0x02;
constexpr u16 SPM_KIND_FAX = 0x04;
constexpr u16 SPM_KIND_EMAIL = 0x08;

struct t_spm_AppiReadMsgReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MsgId;  // from 1 in the selection; the record itself when v_ListStatus is 0
  u16 v_ListId;
  u8 v_ListStatus;
  u8 v_ConcatSequencePos;
  u8 v_ConcatMsgRef;
  u16 v_PosInSim;  // 0: by the selection
};
struct t_spm_AppiReadMsgCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MsgId;
  u16 v_ListId;
  u8 v_ListStatus;
  u16 v_PosInSim;
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_MsgTPDU;
};
struct t_spm_AppiReadMsgPduCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MsgId;
  u16 v_ListId;
  u8 v_ListStatus;
  u8 v_PosInSim;
  u8 a_StatusAndMessagePdu[SPM_LENGTH_AND_PDU];
};
struct t_spm_AppiReadNextPrevMsgReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MsgId;
  u16 v_ListId;
  u8 v_ListStatus;
};
struct t_spm_AppiListErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_MsgId;
  u16 v_ListId;
  u8 v_ListStatus;
};
struct t_spm_AppiDeleteMsgReqCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_PosInSim;
  u16 v_MsgId;
};
struct t_spm_AppiDeleteMsgErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_PosInSim;
};
struct t_spm_AppiSaveMsgReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;  // 0: the first free record
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_MsgTPDU;
};
struct t_spm_AppiSaveMsgPduReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;
  u8 a_StatusAndMessagePdu[SPM_LENGTH_AND_PDU];  // the record as written (176 bytes used)
};
struct t_spm_AppiPosInSimReqCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_PosInSim;
};
struct t_spm_AppiPosInSimErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_PosInSim;
};
struct t_spm_AppiStatusMsgListReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListId;
  u8 v_ListStatus;
};
struct t_spm_AppiStatusMsgListCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListId;
  u8 v_ListStatus;
  u16 v_NbMsgInList;
};
struct t_spm_AppiStatusMsgListErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_ListId;
  u8 v_ListStatus;
};

// Marking a new message read: the record, the SMS application's menu entry and, for a
// concatenated message, the records of its other parts (0xFFFF unused) and the destination
// a to-be-sent part takes when it becomes sent.
constexpr u32 SPM_POS_LIST_SIZE = 12;
struct t_spm_AppiSetNewMsgToStatusReadReqCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;
  u8 v_MenuId;
  u16 v_MenuIndex;
  t_upv_ShortPhoneNumber s_DestAdd;
  u16 a_PosList[SPM_POS_LIST_SIZE];
};
struct t_spm_AppiSetNewMsgToStatusReadErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_PosInSim;
};

// SMS parameters: one EF-SMSP record decoded. Indicator bits are 1 for an absent parameter.
struct t_spm_ParamIndicators {
  u8 : 3;
  u8 v_VP : 1;
  u8 v_DCS : 1;
  u8 v_PID : 1;
  u8 v_ServCentAdd : 1;
  u8 v_DestAdd : 1;
};
constexpr u8 SPM_SMSP_ALPHA_SIZE = 51;
struct t_spm_Smsp {
  u8 v_Alphabet;  // 2 UCS-2 (application form), 4 GSM text as the platform's characters
  char a_AlphaId[SPM_SMSP_ALPHA_SIZE];
  t_spm_ParamIndicators s_ParamIndicators;
  t_upv_ShortPhoneNumber s_DestAdd;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_ProtocolIdentifier s_PID;
  t_spm_DataCodingScheme s_DCS;
  t_spm_TimeInfo u_VP;  // relative
};
// The service states (0..5 in a_AccConditions) and the default parameters (record 1 of
// EF-SMSP when it is used, else zeros), told to the user interface.
struct t_spm_AppiSmsServicesInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ServiceBloc;
  u8 a_AccConditions[20];
  t_spm_Smsp s_Smsp;
};
struct t_spm_AppiReadParamReqSaveParamCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;
  u8 v_DefaultParamId;  // bit 0: the default record
};
struct t_spm_AppiSaveParamReqReadParamCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;  // 0 on a save: the first free record
  u8 v_DefaultParamId;
  t_spm_Smsp s_Smsp;
};
struct t_spm_AppiReadSaveParamErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_PosInSim;
  u8 v_DefaultParamId;
};
struct t_spm_AppiStatusParamListCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_AlphaIdLength;
  u8 v_NbFreeRecords;
  u8 v_NbRecords;
};
struct t_spm_AppiErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};
struct t_spm_AppiSearchRecordSmspReq {
  t_upv_AppiMsgHeader s_Header;
  t_upv_ShortPhoneNumber s_Address;
};
struct t_spm_AppiSmsp {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PosInSim;
  t_spm_Smsp s_Smsp;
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
extern const t_OperationDescriptor a_spm_InitSmsp[];
extern const t_OperationDescriptor a_spm_WaitSapCnfForSmsp[];
extern const t_OperationDescriptor a_spm_WaitUnusedSapCnfOnSmsr[];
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
// EF-SMSP coding: a record of `length` bytes (alpha identifier, indicators, destination,
// service centre, PID, DCS, validity) to the decoded form, and back into `length` bytes;
// the encoder returns 0 when an address does not fit its 12 octets.
void spm2_6DecodeSmsp(const u8* record, u32 length, t_spm_Smsp* out);
u8 spm2_79EncodeSmsp(const t_spm_Smsp* smsp, u8* record, u32 length);
