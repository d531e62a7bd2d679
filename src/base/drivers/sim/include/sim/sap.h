// The SIM access process SAP (20, task 8): the server of the SIM card for the rest of the
// system and the only client of the smart-card process.
//
// It brings the card up at the right supply class, turns each client request about a SIM
// file (named by its index in the supervisor's file table) into the SELECT path and the
// command the card needs, answers with confirm or error messages, runs the secret-code
// commands and RUN GSM ALGORITHM, keeps the card in clock-stop sleep between requests,
// polls it for presence and for proactive commands, serves the toolkit's profile,
// envelopes and responses, lets a remote SIM-access client exchange raw commands, and
// recovers from card errors. Interface 0x14: requests end in 0, confirms in 1, errors in 2
// (t_sap_MobiErr), indications in 3.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName SAP_PROCESS = 20;
constexpr t_ProcessName SAP_STK_PROCESS = 57;
constexpr u8 SAP_NO_FILE = 70;

enum t_sap_Operation : t_OperationType {
  MOBI_SAP_SIM_CARD_IN_IND = 0x1403,
  MOBI_SAP_SIM_CARD_OUT_IND = 0x140B,
  MOBI_SAP_EXCHANGE_APDU_REQ = 0x1410,
  MOBI_SAP_EXCHANGE_APDU_CNF = 0x1411,
  MOBI_SAP_EXCHANGE_APDU_ERR = 0x1412,
  MOBI_SAP_ERROR_IND = 0x1413,
  MOBI_SAP_ACTIVATE_CARD_REQ = 0x1418,
  MOBI_SAP_ACTIVATE_CARD_CNF = 0x1419,
  MOBI_SAP_ACTIVATE_CARD_ERR = 0x141A,
  MOBI_SAP_FAILURE_MEMORY_TIMER = 0x141D,
  MOBI_SAP_PRESENCE_TIMER = 0x141E,
  MOBI_SAP_SLEEP_TIMER = 0x141F,
  MOBI_SAP_DEACTIVATE_CARD_REQ = 0x1420,
  MOBI_SAP_DEACTIVATE_CARD_CNF = 0x1421,
  MOBI_SAP_PIN_VERIFY_REQ = 0x1428,
  MOBI_SAP_PIN_VERIFY_CNF = 0x1429,
  MOBI_SAP_PIN_VERIFY_ERR = 0x142A,
  MOBI_SAP_PIN_UNBLOCK_REQ = 0x1430,
  MOBI_SAP_PIN_UNBLOCK_CNF = 0x1431,
  MOBI_SAP_PIN_UNBLOCK_ERR = 0x1432,
  MOBI_SAP_PIN_CHANGE_REQ = 0x1438,
  MOBI_SAP_PIN_CHANGE_CNF = 0x1439,
  MOBI_SAP_PIN_CHANGE_ERR = 0x143A,
  MOBI_SAP_PIN_ENABLE_REQ = 0x1440,
  MOBI_SAP_PIN_ENABLE_CNF = 0x1441,
  MOBI_SAP_PIN_ENABLE_ERR = 0x1442,
  MOBI_SAP_PIN_DISABLE_REQ = 0x1448,
  MOBI_SAP_PIN_DISABLE_CNF = 0x1449,
  MOBI_SAP_PIN_DISABLE_ERR = 0x144A,
  MOBI_SAP_FILE_INVALIDATE_REQ = 0x1450,
  MOBI_SAP_FILE_INVALIDATE_CNF = 0x1451,
  MOBI_SAP_FILE_INVALIDATE_ERR = 0x1452,
  MOBI_SAP_FILE_REHABILITATE_REQ = 0x1458,
  MOBI_SAP_FILE_REHABILITATE_CNF = 0x1459,
  MOBI_SAP_FILE_REHABILITATE_ERR = 0x145A,
  MOBI_SAP_SIM_SESSION_REQ = 0x1468,
  MOBI_SAP_SIM_SESSION_CNF = 0x1469,
  MOBI_SAP_SIM_PRESENCE_DETECTION_REQ = 0x1470,
  MOBI_SAP_ENVELOPE_REQ = 0x1478,
  MOBI_SAP_ENVELOPE_CNF = 0x1479,
  MOBI_SAP_ENVELOPE_ERR = 0x147A,
  MOBI_SAP_TERMINAL_PROFILE_REQ = 0x1480,
  MOBI_SAP_TERMINAL_PROFILE_CNF = 0x1481,
  MOBI_SAP_TERMINAL_PROFILE_ERR = 0x1482,
  MOBI_SAP_TERMINAL_RESPONSE_REQ = 0x1488,
  MOBI_SAP_TERMINAL_RESPONSE_CNF = 0x1489,
  MOBI_SAP_TERMINAL_RESPONSE_ERR = 0x148A,
  MOBI_SAP_GET_CARD_INFO_REQ = 0x1490,
  MOBI_SAP_GET_CARD_INFO_CNF = 0x1491,
  MOBI_SAP_SIM_TOOLKIT_IND = 0x1493,
  MOBI_SAP_SIM_PROACTIVE_POLLING_REQ = 0x1498,
  MOBI_SAP_FILE_ENQUIRE_REQ = 0x14A0,
  MOBI_SAP_FILE_ENQUIRE_CNF = 0x14A1,
  MOBI_SAP_FILE_ENQUIRE_ERR = 0x14A2,
  MOBI_SAP_RECORD_INCREASE_REQ = 0x14A8,
  MOBI_SAP_RECORD_INCREASE_CNF = 0x14A9,
  MOBI_SAP_RECORD_INCREASE_ERR = 0x14AA,
  MOBI_SAP_RECORD_READ_REQ = 0x14B0,
  MOBI_SAP_RECORD_READ_CNF = 0x14B1,
  MOBI_SAP_RECORD_READ_ERR = 0x14B2,
  MOBI_SAP_RECORD_UPDATE_REQ = 0x14B8,
  MOBI_SAP_RECORD_UPDATE_CNF = 0x14B9,
  MOBI_SAP_RECORD_UPDATE_ERR = 0x14BA,
  MOBI_SAP_RUN_GSM_ALGO_REQ = 0x14C0,
  MOBI_SAP_RUN_GSM_ALGO_CNF = 0x14C1,
  MOBI_SAP_RUN_GSM_ALGO_ERR = 0x14C2,
  MOBI_SAP_BINARY_READ_REQ = 0x14C8,
  MOBI_SAP_BINARY_READ_CNF = 0x14C9,
  MOBI_SAP_BINARY_READ_ERR = 0x14CA,
  MOBI_SAP_BINARY_UPDATE_REQ = 0x14D0,
  MOBI_SAP_BINARY_UPDATE_CNF = 0x14D1,
  MOBI_SAP_BINARY_UPDATE_ERR = 0x14D2,
  MOBI_SAP_SIM_CARD_UNPLUG_IND = 0x14DB,
  MOBI_SAP_INIT_IND = 0x14E3,
  MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ = 0x14E8,
  MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF = 0x14E9,
  MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND = 0x14EB,
};
constexpr t_TimerID SAP_FAILURE_MEMORY_TIMER = 0x0014141D;
constexpr t_TimerID SAP_PRESENCE_TIMER = 0x0014141E;
constexpr t_TimerID SAP_SLEEP_TIMER = 0x0014141F;

// Cause select of the errors.
constexpr u8 SAP_CAUSE_CARD = 71;      // the card answered SW1 SW2
constexpr u8 SAP_CAUSE_PROBLEM = 72;   // a card problem: SW1 the smart-card error code
constexpr u8 SAP_CAUSE_REFUSED = 73;   // SAP refused the request
constexpr u8 SAP_CAUSE_REMOTE = 82;    // with SW1 73 and SW2 14: no remote command exchange

struct t_sap_MobiErr {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_CauseSelect;
  u8 v_Sw1;
  u8 v_Sw2;
};
typedef t_sap_MobiErr t_sap_ErrorInd;

struct t_sap_SimCardOutInd {
  t_MsgHeader s_Header;
  u8 v_ErrorType;
};
struct t_sap_ExchangeApduReq {
  t_MsgHeader s_Header;
  u8 a_ApduDataCmd[260];  // CLA INS P1 P2 P3 data
};
struct t_sap_ExchangeApduCnf {
  t_MsgHeader s_Header;
  u16 v_ApduDataLength;
  u8 a_ApduDataRsp[258];
};
struct t_sap_ActivateCardReq {
  t_MsgHeader s_Header;
  u8 v_SimReset;
};
struct t_sap_SimSessionCnf {
  t_MsgHeader s_Header;
  u8 v_SimSessionOK;
};
struct t_sap_SimPresenceDetectionReq {
  t_MsgHeader s_Header;
  u8 v_BeginPresenceDetection;
};
struct t_sap_GetCardInfoCnf {
  t_MsgHeader s_Header;
  u8 v_LengthOfATR;
  u8 a_AnswerToReset[33];
};

// ---- file requests --------------------------------------------------------------------------------------
struct t_sap_BinaryReadReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
};
struct t_sap_BinaryReadCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_Spare;
  u16 v_LengthData;
  u8 a_BinaryData[1024];
};
struct t_sap_BinaryUpdReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_NotUsed;
  u16 v_LengthData;
  u8 a_BinaryData[1024];
};
struct t_sap_BinaryUpdCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
};
struct t_sap_RecordReadReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_RecordNumber;
};
struct t_sap_RecordReadCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_RecordNumber;
  u8 v_LengthOfRecord;
  u8 a_RecordData[255];
};
struct t_sap_RecordUpdReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_RecordNumber;
  u8 v_LengthOfRecord;
  u8 a_RecordData[255];
};
struct t_sap_RecordUpdCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_RecordNumber;
};
struct t_sap_RecordIncreaseReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_Length;
  u8 a_ValueAdd[3];
};
struct t_sap_RecordIncreaseCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_Length;
  u8 a_ValueAdd[3];
  u8 v_LengthOfRecord;
  u8 a_RecordIncreased[255];
};
struct t_sap_FileEnquireReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_LengthPattern;
  u8 a_SeekPattern[16];
};
struct t_sap_FileEnquireCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 v_LengthInfo;
  u8 a_FileInfo[34];
  u8 v_SeekNumber;
};
struct t_sap_FileIndexReq {  // invalidate, rehabilitate
  t_MsgHeader s_Header;
  u8 v_IndexId;
};
struct t_sap_FileIndexCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
};
struct t_sap_RunGsmAlgoReq {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 a_SimRand[16];
  u8 v_ACRefNumber;
  u8 v_CipheringKeySequenceNumber;
};
struct t_sap_RunGsmAlgoCnf {
  t_MsgHeader s_Header;
  u8 v_IndexId;
  u8 a_SimSres[4];
  u8 a_SimKc[8];
  u8 v_ACRefNumber;
  u8 v_CipheringKeySequenceNumber;
};

// ---- secret codes (their bodies never leave the phone: see the trace's hidden bodies) ---------------------
struct t_sap_PinVerifyReq {  // also enable and disable
  t_MsgHeader s_Header;
  u8 v_PinId;
  u8 a_PinCode[8];
};
struct t_sap_PinUnblockReq {
  t_MsgHeader s_Header;
  u8 v_PukId;
  u8 a_PukCode[8];
  u8 a_PinCode[8];
};
struct t_sap_PinChangeReq {
  t_MsgHeader s_Header;
  u8 v_PinId;
  u8 a_PinCode[8];
  u8 a_NewPinCode[8];
};
struct t_sap_PinCnf {
  t_MsgHeader s_Header;
  u8 v_PinId;
};

// ---- toolkit ---------------------------------------------------------------------------------------------------
struct t_sap_TerminalProfileReq {
  t_MsgHeader s_Header;
  u8 v_Length;
  u8 a_TerminalProfile[22];
};
struct t_sap_EnvelopeReq {
  t_MsgHeader s_Header;
  u8 v_Length;
  u8 a_EnvParam[255];
};
struct t_sap_EnvelopeCnf {
  t_MsgHeader s_Header;
  u8 v_MoreInfo;           // SW1: 0x90, 0x91 or 0x9E
  u8 v_ProactiveSession;
  u16 v_LengthData;
  u8 a_AckData[256];
};
struct t_sap_TerminalResponseReq {
  t_MsgHeader s_Header;
  u8 v_Length;
  u8 a_TerminalResponse[255];
};
struct t_sap_TerminalResponseCnf {
  t_MsgHeader s_Header;
  u8 v_ProactiveSession;   // SW1 of the answer
};
struct t_sap_SimToolkitInd {
  t_MsgHeader s_Header;
  u16 v_LengthData;        // SW2 of the 0x91 answer, 0 meaning 256
  u8 a_ToolkitCmd[256];
};
struct t_sap_SimProactivePollingReq {
  t_MsgHeader s_Header;
  u32 v_TimeInTicks;       // 0: stop polling
};
struct t_sap_SmartCardAvailableInfoReq {
  t_MsgHeader s_Header;
  u8 v_SmartCardAvailable;
};

// ---- the process ----------------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_sap_CardOff[];
extern const t_OperationDescriptor s_sap_Init[];
extern const t_OperationDescriptor s_sap_Ready[];
extern const t_OperationDescriptor s_sap_Select1[];
extern const t_OperationDescriptor s_sap_Select2[];
extern const t_OperationDescriptor s_sap_Wait[];
extern const t_OperationDescriptor s_sap_Seek[];
extern const t_OperationDescriptor s_sap_LargeFileRdOrUpd[];
extern const t_OperationDescriptor s_sap_Sleep[];
extern const t_OperationDescriptor s_sap_EvtDefault[];
extern const t_ProcessNames s_NAMES_SAP;

// SAP's initialiser (task 8): its queue, its instance, its variables; ACC the client.
void sap0_0Initialisation();
// The file index of a file id in the supervisor's file table; 106 when no entry has it.
u8 sap0_19EfDfMf2Index(u16 file_id);

// State the tests and the supervisor read.
extern u32 v_sap_Flags;
extern u8 v_sap_RemoteMode;
extern u8 v_sap_SIMVoltage;
extern u8 v_sap_DirectoryIndexId;
extern u8 v_sap_FileIndexId;
extern u8 v_sap_EnhcdSpeedPb;
extern u32 v_sap_TickTimePollInterval;
