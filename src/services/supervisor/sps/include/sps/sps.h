// The supplementary-services supervisor SPS (47, one instance, task 14): the subscriber's
// service commands (forwarding, barring, waiting, identity presentation, password change)
// and USSD dialogues between the applications and the network.
//
// An application's request is checked against the SIM's restrictions by ACC (37), sent
// as one SS FACILITY REQ to the call-manager router CMR (25), and its confirm decoded into
// the application's confirm or error. The network's own invokes come as SS FACILITY IND:
// USSD requests and notifications go to the user interface; a password request is
// answered from the password the dialled string carried, once per rank, else the user
// interface is asked. One dialogue at a time: requests that arrive during one wait.
//
// Passwords: the request's copy and the BCD passwords are wiped when the dialogue ends
// (confirm, error, clear, bad password), and no trace line carries one ("****").
//
// States:
//   ar_sps_Idle --request--> ar_sps_CheckRestrictions --ACC's confirm--> ar_sps_WaitNetwork
//                                                               (USSD) ar_sps_UssdResponse
//   ar_sps_WaitNetwork --SS FACILITY CNF--> ar_sps_Idle (or ar_sps_SaveCfuFile)
//   ar_sps_UssdResponse --SS FACILITY CNF--> ar_sps_Idle (or kept for the phase-1 retry)
//   any state --APPI_SS_CLEAR_REQ, bad password--> ar_sps_Idle
//   ar_sps_Idle --SIM start, the CFU file readable--> ar_sps_ReadCfuFile --read--> ar_sps_Idle
//
// The CFU flags (the SIM's call-forwarding flags file, read at the SIM start) follow the
// forwarding confirms; the file is written back only when a flag changed.
#pragma once

#include "kernel/rtk.h"
#include "sps/sps_grammar.h"
#include "sps/sps_ussd.h"
#include "supervisor/acc.h"
#include "supervisor/upv_appi.h"

constexpr t_ProcessName SPS_PROCESS = 47;
constexpr t_ProcessName SPS_CMR_PROCESS = 25;  // the call-manager router

enum : t_OperationType {
  APPI_SS_REGISTRATION_REQ = 0x2F00,
  APPI_SS_ERASURE_REQ = 0x2F08,
  APPI_SS_ACTIVATION_REQ = 0x2F10,
  APPI_SS_DEACTIVATION_REQ = 0x2F18,
  APPI_SS_INTERROGATION_REQ = 0x2F20,
  APPI_SS_REGISTER_PASSWORD_REQ = 0x2F28,
  APPI_SS_UNSTRUCTURED_SEND_REQ = 0x2F30,
  APPI_SS_UNSTRUCTURED_RSP = 0x2F44,
  APPI_SS_UNSTRUCTURED_RJT = 0x2F45,
  APPI_SS_UNSTRUCTURED_NOTIFY_RSP = 0x2F4C,
  APPI_SS_UNSTRUCTURED_NOTIFY_RJT = 0x2F4D,
  APPI_SS_GET_PASSWORD_RSP = 0x2F54,
  APPI_SS_CLEAR_REQ = 0x2F58,
  APPI_SS_CHECK_GSM_STRING_REQ = 0x2F60,
  APPI_SS_CHECK_GSM_STRING_CNF = 0x2F61,
  APPI_SS_SERVICES_REQ = 0x2F68,
  APPI_SS_SERVICES_CNF = 0x2F69,
  APPI_SS_SERVICES_IND = 0x2F6B,
  APPI_SS_SESSION_COMPLETE_IND = 0x2F73,
  // From ACC: the SIM start (init id 30).
  SPV_SS_START_INIT_CFUFLAG_REQ = 0x9738,
  // The restriction check with ACC: supervisor/acc.h.
  // With CMR: {component type, operation or error, parameters of a length byte and bytes}.
  SPS_SS_FACILITY_REQ = 0x1B00,
  SPS_SS_FACILITY_CNF = 0x1B01,
  SPS_SS_FACILITY_IND = 0x1B03,
  SPS_SS_FACILITY_RSP = 0x1B04,
  SPS_SS_CLEAR_REQ = 0x1B08,
  SPS_SS_COMPLETE_IND = 0x1B13,
};
// A request's confirm and error.
constexpr t_OperationType sps_Confirm(t_OperationType request) { return t_OperationType((request & 0xFFF8) + 1); }
constexpr t_OperationType sps_Error(t_OperationType request) { return t_OperationType((request & 0xFFF8) + 2); }

// Component types and the network's operations.
constexpr u8 SPS_INVOKE = 0xA1;
constexpr u8 SPS_RETURN_RESULT = 0xA2;
constexpr u8 SPS_RETURN_ERROR = 0xA3;
constexpr u8 SPS_GET_PASSWORD = 0x12;
constexpr u8 SPS_USSD_PHASE1 = 0x13;
constexpr u8 SPS_FORWARD_CHECK = 0x26;
constexpr u8 SPS_USSD_PROCESS = 0x3B;
constexpr u8 SPS_USSD_REQUEST = 0x3C;
constexpr u8 SPS_USSD_NOTIFY = 0x3D;

constexpr u8 SPS_CAUSE_SELECT = 0x10;
constexpr u8 SPS_CAUSE_BAD_PASSWORD = 0xA8;

// One forwarding feature of a confirm.
struct t_sps_FeatureStruct {
  u8 v_BasicServiceCode;  // dialled code, 0xFF unknown
  u8 v_SsStatus;          // 0 not active, 1 active, 2 active and quiescent
  u8 v_NoReplyCondTime;   // 0xFF none
  t_upv_ShortPhoneNumber s_LimitedPhoneNumber;
  t_upv_SubAddress s_SubAddress;
};
struct t_sps_SsCommandCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_SsCode;
  u8 v_NumberOfSSFeatures;
  t_sps_FeatureStruct a_Feature_Ss[5];
  u8 v_ClirOption;  // interrogation only, 0xFF none
};
struct t_sps_SsCommandErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_RestrictionType;  // 0 call, 1 service string, 2 USSD
  t_upv_AppiRestrictionData u_RestrictionData;
  t_upv_AlphaId s_AlphaId;
};
struct t_sps_AppiUnstructured {
  t_upv_AppiMsgHeader s_Header;
  t_sps_UssdString s_UssdString;
};
struct t_sps_AppiUnstructuredbis {
  t_upv_AppiMsgHeader s_Header;
  t_sps_UssdString s_UssdString;
  u8 v_AlertingPattern;
  t_upv_PhoneNumber s_Msisdn;
};
struct t_sps_AppiGetPasswordInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_PasswordType;  // the guidance, bit 7 for a request of the SIM toolkit
};
struct t_sps_AppiGetPasswordRsp {
  t_upv_AppiMsgHeader s_Header;
  char a_Password[5];
};
struct t_sps_AppiCheckGsmStringReq {
  t_upv_AppiMsgHeader s_Header;
  char a_String[162];
};
struct t_sps_AppiCheckGsmStringCnf {
  t_upv_AppiMsgHeader s_Header;
  t_upv_AppiSsRestriction s_Command;
};

// Creates the instance and publishes the grammar through the library's hooks.
void sps1_0InitProcess();
// The CFU flag (0x0A forwarded, 0x05 not) of a dialled basic-service code: 11 voice on
// line 1, 89 voice on line 2, 13 fax, 12 data; null for other codes. The user interface
// reads it without a lock to show forwarding.
u8* sps1_112GetCfuInfoOnSimCard(u8 basic_service_code);

extern const t_OperationDescriptor ar_sps_Idle[];
extern const t_OperationDescriptor ar_sps_ReadCfuFile[];
extern const t_OperationDescriptor ar_sps_SaveCfuFile[];
extern const t_OperationDescriptor ar_sps_UssdResponse[];
extern const t_OperationDescriptor ar_sps_WaitNetwork[];
extern const t_OperationDescriptor ar_sps_CheckRestrictions[];
extern const t_OperationDescriptor ar_sps_AsynchronousEvents[];
extern const t_ProcessNames s_NAMES_SPS;
