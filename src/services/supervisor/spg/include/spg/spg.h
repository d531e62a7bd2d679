// The packet-data supervisor SPG (process 51, one instance, task 14): it activates,
// modifies and deactivates PDP contexts for the data connection manager DCM (52). It owns
// the NSAPIs 5 to 15 (at most three in use), registers each with SNDCP (SN, 32), speaks the
// session-management primitives with SMR (29), checks the quality of service granted
// against the minimum asked, may check the activation against the fixed-dialling list
// through ACC, and tells ENV when packet transfer starts and stops.
//
// The application messages carry the kernel's 8-byte header and the fields below, all
// bytes; the session-management primitives are laid out as the offsets below say, after
// the kernel header.
#pragma once

#include "base/types.h"
#include "gprs/sn.h"
#include "kernel/rtk.h"
#include "spg/spg_qos.h"

constexpr t_ProcessName SPG_PROCESS = 51;
constexpr t_ProcessName SPG_DCM_PROCESS = 52;
constexpr t_ProcessName SPG_SMR_PROCESS = 29;
constexpr t_ProcessName SPG_SN_PROCESS = 32;

// The SIM-access supervisor's start request: {init id, mode (255: an answer is wanted)}
// after the application header.
constexpr t_OperationType SPV_GCALL_START_INIT_PDP_REQ = 0x9788;

// ---- the data connection manager's messages -------------------------------------------------
enum : t_OperationType {
  APPI_GCALL_PDP_ACTIVATE_REQ = 0x3300,
  APPI_GCALL_PDP_ACTIVATE_CNF = 0x3301,
  APPI_GCALL_PDP_ACTIVATE_ERR = 0x3302,
  APPI_GCALL_PDP_DEACTIVATE_REQ = 0x3308,
  APPI_GCALL_PDP_DEACTIVATE_CNF = 0x3309,
  APPI_GCALL_PDP_DEACTIVATE_ERR = 0x330A,
  APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND = 0x3313,
  APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND = 0x331B,
  APPI_GCALL_PDP_RELEASE_IND = 0x3323,
};

// ---- the session-management primitives (with SMR) ---------------------------------------------
enum : t_OperationType {
  CAPI_SM_PDP_ACT_REQ = 0x1D00,
  CAPI_SM_PDP_ACT_CNF = 0x1D01,
  CAPI_SM_PDP_ACT_ERR = 0x1D02,
  CAPI_SM_PDP_ACT_IND = 0x1D03,
  CAPI_SM_PDP_ACT_REJ = 0x1D05,
  CAPI_SM_PDP_DEACT_REQ = 0x1D10,
  CAPI_SM_PDP_DEACT_CNF = 0x1D11,
  CAPI_SM_PDP_DEACT_IND = 0x1D13,
  CAPI_SM_PDP_DEACT_RSP = 0x1D14,
  CAPI_SM_PDP_MOD_IND = 0x1D1B,
  CAPI_SM_PDP_MOD_RSP = 0x1D1C,
  CAPI_SM_PDP_MOD_COMPLETE_IND = 0x1D23,
  CAPI_SM_PDP_DEACT_COMPLETE_IND = 0x1D2B,
  CAPI_SM_REL_IND = 0x1D33,
};
// Offsets after the kernel header. CAPI_SM_PDP_ACT_REQ: PDP address {length (address
// length + 2), type organisation, address type, address} in 24 bytes, the requested QoS,
// the APN {length, value} in 104 bytes, the PCO {length, value} in 252, the NSAPI.
constexpr u32 SPG_SM_ACT_REQ_ADDRESS = 0, SPG_SM_ACT_REQ_QOS = 24, SPG_SM_ACT_REQ_APN = 44, SPG_SM_ACT_REQ_PCO = 148,
              SPG_SM_ACT_REQ_NSAPI = 400, SPG_SM_ACT_REQ_SIZE = 401;
// CAPI_SM_PDP_ACT_CNF: granted QoS, PDP address (24), PCO (252), NSAPI.
constexpr u32 SPG_SM_ACT_CNF_QOS = 0, SPG_SM_ACT_CNF_ADDRESS = 20, SPG_SM_ACT_CNF_PCO = 44, SPG_SM_ACT_CNF_NSAPI = 296;
// CAPI_SM_PDP_ACT_REJ: NSAPI, select and cause; CAPI_SM_PDP_ACT_IND: the NSAPI SMR allocated;
// CAPI_SM_PDP_MOD_IND: the new QoS and the NSAPI.
constexpr u32 SPG_SM_ACT_REJ_NSAPI = 252, SPG_SM_ACT_IND_NSAPI = 128, SPG_SM_MOD_IND_QOS = 24, SPG_SM_MOD_IND_NSAPI = 44;

// ---- layouts of the application messages --------------------------------------------------------
struct t_spg_PdpAddressInfo {
  u8 v_Length;
  u8 a_AddressInfo[18];
};
struct t_spg_PdpType {
  u8 v_PdpTypeOrg;
  u8 v_PdpAddressType;
};
struct t_spg_Apn {
  u8 v_Length;
  u8 a_ApnValue[100];
};
struct t_spg_Pco {
  u8 v_Length;
  u8 a_PcoValue[251];
};
struct t_spg_GprsBearerProfile {
  t_spg_Qos s_Qos;
  t_spg_Qos s_QosMin;
  t_spg_PdpAddressInfo s_PdpAddressInfo;
  t_spg_PdpType s_PdpType;
  t_spg_Apn s_Apn;
  t_spg_Pco s_Pco;
  u8 v_HComp;
  u8 v_DComp;
};
struct t_spg_PdpActivateReq {
  t_MsgHeader s_Header;
  t_spg_GprsBearerProfile s_GprsBearerProfile;
  u8 v_Process;  // the process that will carry the data, and its instance
  u8 v_Instance;
};
struct t_spg_PdpActivateCnf {
  t_MsgHeader s_Header;
  t_spg_PdpAddressInfo s_PdpAddressInfo;
  t_spg_PdpType s_PdpType;
  t_spg_Pco s_Pco;
  t_spg_Qos s_Qos;
  u8 v_Nsapi;
};
struct t_spg_PdpActivateErr {
  t_MsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};
struct t_spg_PdpNsapi {  // DEACTIVATE_REQ (0: the requester's context) and DEACTIVATE_CNF
  t_MsgHeader s_Header;
  u8 v_Nsapi;
};
struct t_spg_PdpDeactivateErr {
  t_MsgHeader s_Header;
  u8 v_Cause;
  u8 v_CauseSelect;
};
struct t_spg_PdpDeactivateCompleteInd {
  t_MsgHeader s_Header;
  u8 v_Nsapi;
  u8 v_Cause;
  u8 v_CauseSelect;
};
struct t_spg_PdpModificationCompleteInd {
  t_MsgHeader s_Header;
  t_spg_Qos s_Qos;
  u8 v_Nsapi;
};
struct t_spg_PdpReleaseInd {
  t_MsgHeader s_Header;
  u8 v_Cause;
  u8 v_CauseSelect;
};

// Causes: select 0x49 with the session-management causes.
enum : u8 {
  SPG_CAUSE_SELECT = 0x49,
  SPG_CAUSE_INSUFFICIENT_RESOURCES = 26,
  SPG_CAUSE_REGULAR_DEACTIVATION = 36,
  SPG_CAUSE_QOS_NOT_ACCEPTED = 37,
  SPG_CAUSE_NETWORK_FAILURE = 38,
  SPG_CAUSE_FEATURE_NOT_SUPPORTED = 40,
  SPG_CAUSE_BUSY = 41,
};

constexpr u8 SPG_FIRST_NSAPI = 5;
constexpr u8 SPG_LAST_NSAPI = 15;
constexpr u8 SPG_MAX_CONTEXTS = 3;
constexpr u8 SPG_NO_NSAPI = 0xFF;

// ---- the process ---------------------------------------------------------------------------------
extern const t_OperationDescriptor a_spg_Idle[];
extern const t_OperationDescriptor a_spg_WaitPdPActivateReq[];
extern const t_OperationDescriptor a_spg_WaitPdPCheckRestriction[];
extern const t_OperationDescriptor a_spg_WaitPdPDeactivateInd[];
extern const t_OperationDescriptor a_spg_WaitPdPDeactivateReq[];
extern const t_OperationDescriptor a_spg_WaitPdPModification[];
extern const t_ProcessNames s_NAMES_SPG;

// The initialiser in task 14: the NSAPI table and the counters set up.
void spg0_01InitInstance();

// ---- calls of other processes (they run in the caller's task) ------------------------------------
// The lowest free NSAPI from 5 up, marked allocated in one step; SPG_NO_NSAPI when three
// are in use already.
u8 spg1_070AllocateNsapi();
// 1 when `offered` is acceptable for the NSAPI's minimum, 0 when not.
u8 spg1_120CheckQos(const t_spg_Qos* offered, u8 nsapi);
// The SNDCP entity's byte counts for an NSAPI, for the data connection manager.
u32 spg1_080GetNbBytes(u8 nsapi, u32* sent, u32* received);
