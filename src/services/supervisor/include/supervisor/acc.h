// The SIM-access supervisor ACC (process 37, one instance, task 11): it brings the SIM up
// at power-on (emergency numbers and languages, CHV1, phase and terminal profile,
// administrative data, service tables, the status of every file a supervisor needs, the
// IMSI, the registration) and starts each supervisor's part of the SIM in a fixed order;
// afterwards it serves refresh, restriction checks, secret-code events, removal, SIM
// errors, stack-mode switches and the switch-off.
//
// Power-on states:
//   ar_acc_FirstState --MOBI_ENV_START_IND--> ar_acc_MainInit --card in-->
//   ar_acc_EmergencyCodes (lists 0 and 1) --> ar_acc_Chv1StatusVerification --CHV1 open-->
//   [ar_acc_ReconfigurationStatus | ar_acc_WaitChv1Verification] --verified-->
//   ar_acc_SimPhase --> ar_acc_AdministrativeData --> ar_acc_SstFileStatus -->
//   ar_acc_ImsiLociStatus --> ar_acc_ImsiReading --> ar_acc_InitSpvSec --> ar_acc_InitSpv
//   [--> ar_acc_InitDynIdx (the dynamic indexes)] --> ar_acc_Idle
// Any blocking error leads to ar_acc_Blocked (emergency-only registration). Every state
// continues in ar_acc_AsynchronousEvents.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_lib.h"

// The processes ACC speaks to.
constexpr t_ProcessName ACC_SPM = 43;
constexpr t_ProcessName ACC_SPB = 44;
constexpr t_ProcessName ACC_SPE = 42;
constexpr t_ProcessName ACC_SPP = 45;
constexpr t_ProcessName ACC_SPD = 46;
constexpr t_ProcessName ACC_SPS = 47;
constexpr t_ProcessName ACC_SPN = 48;
constexpr t_ProcessName ACC_SPC = 49;
constexpr t_ProcessName ACC_SMM = 50;
constexpr t_ProcessName ACC_SPG = 51;
constexpr t_ProcessName ACC_MMI = 54;
constexpr t_ProcessName ACC_STK = 57;
constexpr t_ProcessName ACC_ENV = 9;

// Codes marked "(own)" are numbers of this header's choosing in a free place of the
// interface's numbering, until the process on the other side fixes them.
enum : t_OperationType {
  APPI_ACC_ERROR_IND = 0x2503,
  APPI_ACC_SIM_CARD_IN_IND = 0x250B,
  APPI_ACC_NEW_SIM_CARD_IN_IND = 0x2513,
  APPI_ACC_SIM_CARD_OUT_IND = 0x251B,
  APPI_ACC_PIN_STATUS_IND = 0x2523,
  APPI_ACC_SIM_CONFIG_IND = 0x252B,
  APPI_ACC_SERVICES_READY_IND = 0x2533,    // (own)
  APPI_ACC_SWITCH_OFF_REQ = 0x2538,
  APPI_ACC_SWITCH_OFF_CNF = 0x2539,
  APPI_ACC_SST_LIST_IND = 0x2543,          // (own)
  APPI_ACC_REFRESH_REQ = 0x2548,           // (own), with its confirm and error
  APPI_ACC_REFRESH_CNF = 0x2549,
  APPI_ACC_REFRESH_ERR = 0x254A,
  APPI_ACC_RESET_REQ = 0x2550,             // (own), with its confirm and error
  APPI_ACC_RESET_CNF = 0x2551,
  APPI_ACC_RESET_ERR = 0x2552,
  APPI_ACC_DEACTIVATE_CARD_IND = 0x255B,   // (own), with its response
  APPI_ACC_DEACTIVATE_CARD_RSP = 0x255C,
  APPI_ACC_SWITCH_STACK_MODE_REQ = 0x2568,
  APPI_ACC_SWITCH_STACK_MODE_CNF = 0x2569,
  APPI_ACC_SWITCH_STACK_MODE_ERR = 0x256A,
  APPI_ACC_CTRL_BY_SIM_IND = 0x2583,       // (own), with its response and rejection
  APPI_ACC_CTRL_BY_SIM_RSP = 0x2584,
  APPI_ACC_CTRL_BY_SIM_RJT = 0x2585,
  SPV_CALL_DISCONNECT_IND = 0x2573,        // (own)
  SPV_CALL_DISCONNECT_RSP = 0x2574,
  SPV_GCALL_DISCONNECT_IND = 0x257B,
  SPV_GCALL_DISCONNECT_RSP = 0x257C,
  SPV_ACC_START_INIT_CNF = 0x9601,
  SPV_ACC_START_INIT_ERR = 0x9602,
  SPV_SMS_STORED_IND = 0x9850,
  SPV_SIM_ERROR_IND = 0x987B,
  SPV_ACC_LIST_INFO_IND = 0x9883,
  SPV_START_INIT_DYN_IDX_REQ = 0x97F0,     // (own) {init id, 255}: a dynamic index's start
  SPV_ACC_NEW_STATUS_IND = 0x9893,
  SPV_CHECK_RESTRICTION_REQ = 0x9898,
  SPV_CHECK_RESTRICTION_CNF = 0x9899,
  SPV_CHECK_RESTRICTION_ERR = 0x989A,
  SPV_ACC_NEW_SIM_CARD_IN_IND = 0x98A3,
  SPV_NET_ERROR_IND = 0x98C3,
  SPV_CB_LOCAL_INFO_IND = 0x98E3,
  SPV_ACC_DIR_CHECK_PHONE_NUMBER_REQ = 0x25C8,
  SPV_ACC_DIR_CHECK_PHONE_NUMBER_CNF = 0x25C9,
  SPV_ACC_DIR_CHECK_PHONE_NUMBER_ERR = 0x25CA,
  SPV_ACC_DIR_RESTRICT_MODE_CHG_IND = 0x25C3,
  MOBI_ENV_START_AUTO_HANG_ON_IND = 0x09A3,  // (own)
  MOBI_ENV_START_AUTO_HANG_ON_RSP = 0x09A4,  // (own)
};

// Card types (v_acc_SimCardType).
constexpr u8 ACC_CARD_UNKNOWN = 255;
constexpr u8 ACC_CARD_OUT = 252;
constexpr u8 ACC_CARD_TEST = 128;
// Registration modes.
constexpr u8 ACC_REG_OFF = 0;
constexpr u8 ACC_REG_EMERGENCY = 1;
constexpr u8 ACC_REG_NORMAL = 2;
constexpr u8 ACC_REG_PACKET = 4;
// Causes of the restriction check and of the stack-mode switch (cause select 16).
constexpr u8 ACC_CAUSE_SELECT = 16;
constexpr u8 ACC_CAUSE_INVALID_CHARACTERS = 8;
constexpr u8 ACC_CAUSE_NOT_REGISTERED = 9;
constexpr u8 ACC_CAUSE_BUSY_OR_MODE = 206;
constexpr u8 ACC_CAUSE_BAD_PARAMETER = 207;

// SPV_START_INIT_CNF {init id, next init id} and SPV_START_INIT_ERR.
struct t_acc_SpvStartInitAnswer {
  t_upv_SpvMsgHeader s_Header;
  u8 v_InitId;
  u8 v_NextInitId;
};
struct t_acc_SpvStartInitError {
  t_upv_SpvMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_InitId;
  u8 v_NextInitId;
};
// SPV_NET_REGISTRATION_CNF.
struct t_acc_SpvRegistrationCnf {
  t_upv_SpvMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_State;
};
// APPI_ACC_REFRESH_REQ.
struct t_acc_AppiRefreshReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_InitType;
  u8 v_NumFiles;
  u8 a_IndexId[61];
};
// SPV_SMS_STORED_IND.
struct t_acc_SpvSmsStoredInd {
  t_upv_SpvMsgHeader s_Header;
  u8 v_NumFiles;
  u8 a_IndexId[8];
  u8 a_NoStartInit[8];
};
// APPI_ACC_SWITCH_STACK_MODE_REQ and its confirm.
struct t_acc_AppiSwitchStackMode {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Mode;
  u8 v_ResetCard;
  u8 v_RestartOption;
};

// The process.
constexpr t_ProcessName ACC_PROCESS_ID = 37;
void acc1_100InitInstance();
extern const t_OperationDescriptor ar_acc_FirstState[];
extern const t_OperationDescriptor ar_acc_Idle[];
extern const t_OperationDescriptor ar_acc_Blocked[];
extern const t_OperationDescriptor ar_acc_WaitChv1Verification[];
extern const t_OperationDescriptor ar_acc_SimToolkit[];  // a reset of the card under way
extern const t_ProcessNames s_NAMES_ACC;

// 1 when the SIM's IMSI is the default-IMEI test IMSI (08 and seven 0x99).
extern u8 gv_Default_IMEI;

// ---- the library functions the supervisors call ---------------------------------------------------
// Answers a start request that asked for an answer: SPV_START_INIT_CNF {init id, 255}.
void acc3_130EndOfSpvInit(t_ProcessName process, t_ProcessName requester, u8 answer_wanted, u8 init_id);
// Forwards the SIM error and, when an answer was asked, SPV_START_INIT_ERR.
void acc3_131IncorrectInitPhase(t_ProcessName process, t_ProcessName requester, u8 answer_wanted, u8 init_id,
                                const t_MsgHeader* received_error);
// The card type.
u8 acc3_20GetSimConfig();
// True when the kept IMSI's country code (SIM layout, as upv_numbers codes a PLMN) is mcc;
// the same with the network code.
bool acc3_103CheckMccSimCard(u16 mcc);
bool acc3_102CheckOperatorSimCard(u16 mcc, u16 mnc);
// The access rights back to `access` with both codes not verified; the supervisors whose
// files need a code hear of it.
void acc4_200ReinitProcess(u8 access);
