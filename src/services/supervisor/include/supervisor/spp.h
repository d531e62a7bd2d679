// The SIM-parameters supervisor SPP (45, task 14): the SIM's customer service profile for
// the applications, and the relay of the handset's status to the user interface (54).
//
// It relays the environment's battery and accessory indications, the radio's field
// strength and ciphering indications and the switch-off cause as APPI_PAP_ messages,
// which feed the idle screen's indicators; it asks the radio resource process for the
// network measurement and the timing advance on an application's request and answers
// with what the radio's answer carries (decoded with mm/guf.h); it answers the battery-and-field and the
// connection status requests from what it last heard. On the switch-off indication it
// lets the user interface close down, which has nothing to close yet, and confirms at once
// with MOBI_ENV_SWITCHOFF_REQ {1}; a normal switch-off also wipes the kept CHV1.
//
// The CSP: APPI_PAP_READ_CSP_REQ reads it from the SIM and answers the flags of each
// service group; the CSP's start request of the SIM initialisation sets the alternate
// line flag (the most significant bit of the CPHS teleservices group).
//
// States:
//   a_spp_Init --field-level start--> a_spp_Idle
//   a_spp_Idle --CSP read or CSP start (read sent)--> a_spp_CSPSIMWait / a_spp_CSPInitSIMWait
//   a SIM wait --the SIM's answer--> a_spp_Idle
// Requests and start requests wait (saved) in a_spp_Init and in the SIM waits; the status
// relays (a_spp_Common) are served in every state.
#pragma once

#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPP_PROCESS = 45;
constexpr t_ProcessName SPP_RR_PROCESS = 3;  // the radio resource process

enum : t_OperationType {
  APPI_PAP_BAT_FIELD_STATUS_REQ = 0x2D08,
  APPI_PAP_BAT_FIELD_STATUS_CNF = 0x2D09,
  APPI_PAP_CONNECTION_STATUS_REQ = 0x2D10,
  APPI_PAP_CONNECTION_STATUS_CNF = 0x2D11,
  APPI_PAP_READ_CSP_REQ = 0x2D18,
  APPI_PAP_READ_CSP_CNF = 0x2D19,
  APPI_PAP_READ_CSP_ERR = 0x2D1A,
  APPI_PAP_SERVICES_REQ = 0x2D40,
  APPI_PAP_SERVICES_CNF = 0x2D41,
  APPI_PAP_SERVICES_IND = 0x2D43,
  // (own) numbers in a free place of the interface, until the user interface fixes them:
  APPI_PAP_NET_MEASURE_INF_REQ = 0x2D58,
  APPI_PAP_NET_MEASURE_INF_CNF = 0x2D59,
  APPI_PAP_TIMING_ADVANCE_REQ = 0x2D60,
  APPI_PAP_TIMING_ADVANCE_CNF = 0x2D61,
  APPI_PAP_SWITCH_OFF_IND = 0x2D7B,
  // From ACC.
  SPV_PAP_START_INIT_FIELDLEV_REQ = 0x9610,
  SPV_PAP_START_INIT_CSP_REQ = 0x9628,
  SPV_PAP_START_INIT_LP_REQ = 0x9618,     // answered at once
  SPV_PAP_START_INIT_PUCT_REQ = 0x9698,   // answered at once
  // From the radio resource process.
  SPP_RR_FIELD_STRENGTH_IND = 0x0303,
  SPP_RR_CIPHER_IND = 0x0333,
  SPP_RR_NET_MEASURE_INF_REQ = 0x0320,
  SPP_RR_NET_MEASURE_INF_CNF = 0x0321,
  SPP_RR_TIMING_ADVANCE_REQ = 0x0328,
  SPP_RR_TIMING_ADVANCE_CNF = 0x0329,
};
// APPI_PAP_BAT_FIELD_STATUS_IND (0x2D0B) and APPI_PAP_CONNECTION_STATUS_IND (0x2D13) are
// in supervisor/appi_ops.h.

struct t_spp_StatusInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_BatLevel;
  u8 v_InCharge;
  u8 v_LowBattery;
  u8 v_FieldStrength;
  u8 v_Cipher;
  u8 v_Zero;
  u8 v_FullCharge;
  u8 v_Plugged_PowerOn;
};
struct t_spp_StatusCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_BatLevel;
  u8 v_InCharge;
  u8 v_LowBattery;
  u8 v_FieldStrength;
};
struct t_spp_ConnectionStatusInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ConnectionEvent;  // 0 plugged, 0xFF unplugged
  u32 v_Peripherals;
};
struct t_spp_ConnectionStatusCnf {
  t_upv_AppiMsgHeader s_Header;
  u32 v_Peripherals;
};
struct t_spp_NetworkMeasurementInfosCnf {
  t_upv_AppiMsgHeader s_Header;
  struct {
    u8 v_Length;
    u8 a_Contents[16];
  } s_NetworkMeasurementResult;
  struct {
    u8 v_Length;
    u8 a_Contents[40];
  } s_BcchChannelList;
};
struct t_spp_TimingAdvanceCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_MeStatus;
  u16 v_TimingAdvance;
};
struct t_spp_SwitchOffInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_SwitchOffCause;
};
// The CSP's flags, one byte each, 1 when the service is offered.
struct t_spp_ReadCustomerServiceProfileCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_NumberOfServiceGroupeCode;
  struct {
    u8 v_CFU, v_CFB, v_CFNRy, v_CFNRc, v_CT;
  } v_CallOffering;
  struct {
    u8 v_BOAC, v_BOIC, v_BOICexHC, v_BAIC, v_BICRoam;
  } v_CallRestriction;
  struct {
    u8 v_MPTY, v_CUG, v_AoC, v_PrefCUG, v_CUGOA;
  } v_OtherSuppServices;
  struct {
    u8 v_HOLD, v_CW, v_CCBS, v_UserUserSignallin;
  } v_CallCompletion;
  struct {
    u8 v_SMMT, v_SMMO, v_SMCB, v_ReplyPath, v_DelConf, v_Protocol, v_ValidityPeriod;
  } v_Teleservices;
  struct {
    u8 v_ALS;
  } v_CPHSTeleservices;
  struct {
    u8 v_ReservedSSTPhase1CPHS;
  } v_CPHSFeatures;
  struct {
    u8 v_CLIP, v_Reserved, v_CoLR, v_CoLP, v_MCI, v_rfu, v_CLIsend, v_CLIblock;
  } v_NumberIdentif;
  struct {
    u8 v_GPRS, v_HSCSD, v_VoiceGroupCall, v_VoiceBroadcastService, v_MultipleSubscriberProfile, v_MultipleBand;
  } v_Phase2PlusServices;
  struct {
    u8 v_PLMNMODE, v_VPS, v_SMMOPAGING, v_SMMOEMAIL, v_Fax, v_Data, v_Reserved, v_Language;
  } v_ValueAddedServices;
  u8 v_InformationNumbers;
};
struct t_spp_ReadCspErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};

// Decodes a CSP (pairs of service group code and services byte, up to a code 0xFF or the
// end) into the confirm's fields after its header.
void spp3_100DecodeCsp(const u8* data, u16 length, t_spp_ReadCustomerServiceProfileCnf* cnf);
// The alternate line flag the CSP's start request found (1: ALS offered).
u8 spp_Als();

extern const t_OperationDescriptor a_spp_Init[];
extern const t_OperationDescriptor a_spp_Idle[];
extern const t_OperationDescriptor a_spp_CSPInitSIMWait[];
extern const t_OperationDescriptor a_spp_CSPSIMWait[];
extern const t_OperationDescriptor a_spp_Common[];  // the rows shared by every state
extern const t_ProcessNames s_NAMES_SPP;
// SPP's initialiser (task 14): its data and its instance.
void spp0_0InitProcess();
