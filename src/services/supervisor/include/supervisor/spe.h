// The security supervisor SPE (process 42, one instance, task 14): the SIM's secret codes.
// It reports the status of CHV1, CHV2 and their unblocking keys, checks the codes the user
// enters against the length and digit rules before the card is asked, and verifies,
// unblocks, changes, enables and disables them through the SIM access process. It tells
// the SIM-access supervisor ACC when a code was verified or blocked.
//
// The last CHV1 the card accepted is kept in three copies in the start-up's protected RAM
// (kept over a software or watchdog restart, cleared at a cold start); ACC's
// reconfiguration request presents it once, without the user. A normal switch-off wipes
// the copies (spe1_ForgetChv1); the copies never reach the trace, and the messages that
// carry a code show their header alone in the trace and in the fatal path's dump.
//
// States:
//   ar_spe_Init --code operation checked--> ar_spe_WaitSimAnswer (the card asked)
//   ar_spe_Init --code refused by the checks--> ar_spe_StatusUpdate (status asked)
//   ar_spe_Init --status query--> ar_spe_WaitSimAnswer (status asked)
//   ar_spe_WaitSimAnswer --the card's answer--> ar_spe_StatusUpdate (status asked)
//   ar_spe_StatusUpdate --status--> ar_spe_Init (the request answered)
// Requests arriving meanwhile wait (saved) and are served in their order.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPE_PROCESS = 42;

enum : t_OperationType {
  APPI_SEC_PIN_STATUS_REQ = 0x2A08,
  APPI_SEC_PIN_STATUS_CNF = 0x2A09,
  APPI_SEC_PIN_VERIFY_REQ = 0x2A10,
  APPI_SEC_PIN_VERIFY_ERR = 0x2A12,
  APPI_SEC_PIN_UNBLOCK_REQ = 0x2A18,
  APPI_SEC_PIN_UNBLOCK_ERR = 0x2A1A,
  APPI_SEC_PIN_CHANGE_REQ = 0x2A20,
  APPI_SEC_PIN_CHANGE_CNF = 0x2A21,
  APPI_SEC_PIN_CHANGE_ERR = 0x2A22,
  APPI_SEC_PIN_ENABLE_REQ = 0x2A28,
  APPI_SEC_PIN_ENABLE_CNF = 0x2A29,
  APPI_SEC_PIN_ENABLE_ERR = 0x2A2A,
  APPI_SEC_PIN_DISABLE_REQ = 0x2A30,
  APPI_SEC_PIN_DISABLE_CNF = 0x2A31,
  APPI_SEC_PIN_DISABLE_ERR = 0x2A32,
  // The codes marked "(own)" are numbers of this header's choosing in a free place of the
  // interface's numbering, until the senders or receivers that fix them are built.
  APPI_SEC_SERVICES_REQ = 0x2A38,  // (own), with its confirm and indication
  APPI_SEC_SERVICES_CNF = 0x2A39,
  APPI_SEC_SERVICES_IND = 0x2A3B,
  // Between ACC and SPE (own, but for the configuration indication and the CHV1 start).
  SPV_SEC_PIN_STATUS_REQ = 0x9808,
  SPV_SEC_PIN_STATUS_CNF = 0x9809,
  SPV_SEC_PIN1_VERIFY_IND = 0x9813,
  SPV_SEC_PIN_VERIFY_IND = 0x981B,
  SPV_SEC_PIN1_BLOCKED_IND = 0x9823,
  SPV_SEC_PIN_BLOCKED_IND = 0x982B,
  SPV_SEC_RECONFIGURATION_REQ = 0x9830,
  SPV_SEC_RECONFIGURATION_CNF = 0x9831,
  SPV_SEC_RECONFIGURATION_ERR = 0x9832,
  SPV_SEC_SIM_CONFIG_IND = 0x9843,
  SPV_SEC_SIM_PHASE_IND = 0x984B,
  SPV_SEC_START_INIT_CHV1_REQ = 0x9620,
};

// Code identifiers.
constexpr u8 SPE_CHV1 = 1;
constexpr u8 SPE_CHV2 = 2;
constexpr u8 SPE_UNBLOCK_CHV1 = 17;
constexpr u8 SPE_UNBLOCK_CHV2 = 18;
// Code status.
constexpr u8 SPE_NOT_AVAILABLE = 1;
constexpr u8 SPE_ENABLED = 2;
constexpr u8 SPE_DISABLED = 3;
constexpr u8 SPE_NOT_INITIALISED = 4;
constexpr u8 SPE_BLOCKED = 5;
// Causes of the code checks (cause select 16).
constexpr u8 SPE_CAUSE_SELECT = 16;
constexpr u8 SPE_CAUSE_NOT_AVAILABLE = 1;
constexpr u8 SPE_CAUSE_OK = 2;
constexpr u8 SPE_CAUSE_LENGTH = 10;
constexpr u8 SPE_CAUSE_MISMATCH = 11;
constexpr u8 SPE_CAUSE_DIGITS = 13;
constexpr u8 SPE_CAUSE_NO_KEPT_CODE = 14;
constexpr u8 SPE_CAUSE_KEY_CHANGE = 15;
// Card types that ACC announces.
constexpr u8 SPE_CARD_UNKNOWN = 255;
constexpr u8 SPE_NO_CARD = 252;

constexpr u32 SPE_CODE_SIZE = 9;  // up to 8 characters and the terminator

struct t_spe_PinStatus {
  u8 v_PinId;
  u8 v_PinStatus;
  u8 v_PinTries;
  u8 v_MinLength;
  u8 v_MaxLength;
  u8 v_UnbckSimAttempt;
};
struct t_spe_AppiPinStatusReq {  // also SPV_SEC_PIN_STATUS_REQ
  t_upv_AppiMsgHeader s_Header;
  u8 v_NbPin;
  u8 a_PinIdList[6];
};
struct t_spe_AppiPinStatusCnf {  // also SPV_SEC_PIN_STATUS_CNF
  t_upv_AppiMsgHeader s_Header;
  u8 v_NbPin;
  u8 v_gap[3];
  t_spe_PinStatus a_PinList[6];
};
struct t_spe_AppiPinVerifyReq {  // also enable and disable
  t_upv_AppiMsgHeader s_Header;
  u8 v_PinId;
  char a_PinCode[SPE_CODE_SIZE];
};
struct t_spe_AppiPinUnblockReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PukId;
  char a_PukCode[SPE_CODE_SIZE];
  char a_NewPinCode[SPE_CODE_SIZE];
  char a_New2PinCode[SPE_CODE_SIZE];
};
struct t_spe_AppiPinChangeReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PinId;
  char a_OldPinCode[SPE_CODE_SIZE];
  char a_NewPinCode[SPE_CODE_SIZE];
  char a_New2PinCode[SPE_CODE_SIZE];
};
// Every confirm and indication of a code operation (and the reconfiguration confirm).
struct t_spe_AppiPinCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PinId;
  u8 v_Status;
  u8 v_PinTries;
  u8 v_UnbckCounter;
};
// Every error of a code operation (and the reconfiguration error).
struct t_spe_AppiPinErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_PinId;
  u8 v_Status;
  u8 v_PinTries;
  u8 v_UnbckCounter;
};
// SPV_SEC_PIN_VERIFY_IND and SPV_SEC_PIN_BLOCKED_IND to ACC.
struct t_spe_SpvPinInd {
  t_upv_SpvMsgHeader s_Header;
  u8 v_PinId;
};
// SPV_SEC_SIM_CONFIG_IND and SPV_SEC_SIM_PHASE_IND from ACC: one byte.
struct t_spe_SpvByteInd {
  t_upv_SpvMsgHeader s_Header;
  u8 v_Value;
};

extern const t_OperationDescriptor ar_spe_Init[];
extern const t_OperationDescriptor ar_spe_WaitSimAnswer[];
extern const t_OperationDescriptor ar_spe_StatusUpdate[];
extern const t_ProcessNames s_NAMES_SPE;
// SPE's initialiser (task 14): its data and its instance.
void spe1_100InitInstance();
// Wipes the three kept copies of CHV1 (a normal switch-off).
void spe1_ForgetChv1();
// 1 when the three kept copies hold one code (for the tests: the code itself never leaves).
u8 spe1_Chv1Kept();
