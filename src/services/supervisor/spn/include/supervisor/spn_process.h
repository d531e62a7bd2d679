// The network supervisor SPN (48, task 14): between the applications and the registration
// interface of mobility management (16).
//
// It registers and deregisters the phone when the SIM-access supervisor ACC (37) asks,
// carries out the user's network selection (automatic or manual), the radio-off mode and
// the restart, switches the packet service class and lowers it after the last PDP
// context (the detach timer), searches the available networks, reads and writes the
// SIM's PLMN selector lists, reads the operator names of the SIM, decodes the network's
// names and time, and keeps the home zones of a home-zone SIM with their cell caches. It
// tells the user interface (54), the SIM toolkit (57) and ACC what the network situation
// is.
//
// States:
//   a_spn_Init --initial data--> a_spn_Idle
//   a_spn_Idle --SIM read--> a_spn_InitSpn, a_spn_WaitReadOpName(Short), a_spn_WaitInitHomeZone,
//                            a_spn_UpdateCacheSimFile, a_spn_WaitInitReadPlmn, a_spn_WaitReadPlmn,
//                            a_spn_WaitReadFplmn, a_spn_WaitSavePlmn --answer--> a_spn_Idle
//   a_spn_Idle --restart or SIM refresh--> a_spn_WaitMMDeregForRestart --0x1019--> a_spn_Idle
//   a_spn_Idle --radio off--> a_spn_WaitMMDereg --0x1019--> a_spn_WaitEnvRadio
//   a_spn_Idle --radio on--> a_spn_WaitEnvRadio --ENV's confirm--> a_spn_Idle
// Every wait state saves the requests of a_spn_MmiOpMemorized and hands the rest to
// a_spn_AsynchronousEvents.
#pragma once

#include "kernel/rtk.h"
#include "supervisor/spn.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPN_PROCESS = 48;
constexpr t_ProcessName SPN_MM_PROCESS = 16;   // circuit mobility management
constexpr t_ProcessName SPN_ENV_PROCESS = 9;
constexpr t_ProcessName SPN_MMI_PROCESS = 54;
constexpr t_ProcessName SPN_STK_PROCESS = 57;
constexpr t_ProcessName SPN_ATPCTM_PROCESS = 56;

enum : t_OperationType {
  APPI_NET_SET_RADIO_MODE_REQ = 0x3000,
  APPI_NET_SET_RADIO_MODE_CNF = 0x3001,
  APPI_NET_REGISTRATION_REQ = 0x3008,
  APPI_NET_REGISTRATION_ERR = 0x300A,
  APPI_NET_REGISTRATION_START_IND = 0x301B,
  APPI_NET_RESTART_REQ = 0x3020,
  APPI_NET_RESTART_CNF = 0x3021,
  APPI_NET_AVAILABLE_PLMN_REQ = 0x3028,
  APPI_NET_AVAILABLE_PLMN_CNF = 0x3029,
  APPI_NET_AVAILABLE_PLMN_ERR = 0x302A,
  APPI_NET_ABORT_AVAILABLE_PLMN_REQ = 0x3030,
  APPI_NET_ABORT_AVAILABLE_PLMN_CNF = 0x3031,
  APPI_NET_ABORT_MANUAL_REGISTER_REQ = 0x3038,
  APPI_NET_GPRS_SWITCH_CLASS_REQ = 0x3058,
  APPI_NET_GPRS_SWITCH_CLASS_ERR = 0x305A,
  APPI_NET_SERVICES_IND = 0x3093,
  // (own) numbers in free places of the interface, until their users fix them:
  APPI_NET_SAVE_PLMN_LIST_REQ = 0x3040,
  APPI_NET_SAVE_PLMN_LIST_ERR = 0x3042,
  APPI_NET_GET_PLMN_LIST_REQ = 0x3048,
  APPI_NET_GET_PLMN_LIST_CNF = 0x3049,
  APPI_NET_GET_PLMN_LIST_ERR = 0x304A,
  APPI_NET_LOCAL_INFO_IND = 0x3083,
  APPI_NET_SERVICES_REQ = 0x3090,
  APPI_NET_SERVICES_CNF = 0x3091,
  SPN_DETACH_TIMER_OP = 0x3006,  // the detach timer's expiry
  // Between ACC and SPN: the start requests by their init numbers, the rest (own).
  SPV_NET_START_INIT_PLMNLIST_REQ = 0x9758,
  SPV_NET_START_INIT_DATA_REQ = 0x9760,
  SPV_NET_START_INIT_SPN_REQ = 0x9768,
  SPV_NET_START_INIT_ONSF_REQ = 0x9770,
  SPV_NET_START_INIT_HOMEZONE_REQ = 0x9780,
  // Session management and radio resource management.
  CAPI_SM_LAST_PDP_DEACT_IND = 0x1D3B,
  CAPI_RMI_EGPRS_AVAIL_IND = 0x033B,
  // The registration interface of mobility management.
  CAPI_REG_ABORT_AVAILABLE_PLMN_REQ = 0x1000,
  CAPI_REG_ABORT_MANUAL_REQ = 0x1008,
  CAPI_REG_AVAILABLE_PLMN_REQ = 0x1010,
  CAPI_REG_AVAILABLE_PLMN_CNF = 0x1011,
  CAPI_REG_AVAILABLE_PLMN_ERR = 0x1012,
  CAPI_REG_DEREGISTRATION_REQ = 0x1018,
  CAPI_REG_DEREGISTRATION_CNF = 0x1019,
  CAPI_REG_FAST_DISPLAY_IND = 0x1023,
  CAPI_REG_NETWORK_NAME_IND = 0x102B,
  CAPI_REG_NETWORK_TIME_IND = 0x1033,
  CAPI_REG_REGISTRATION_REQ = 0x1038,
  CAPI_REG_REGISTRATION_CNF = 0x1039,
  CAPI_REG_SET_PLMN_MODE_REQ = 0x1040,
  CAPI_REG_SET_PLMN_MODE_CNF = 0x1041,
  CAPI_REG_SIM_ERROR_IND = 0x104B,
  CAPI_REG_SIM_REFRESH_REQ = 0x1050,
  CAPI_REG_SIM_REFRESH_CNF = 0x1051,
  CAPI_REG_SIM_REFRESH_ERR = 0x1052,
  CAPI_REG_REGISTRATION_STARTED_IND = 0x1063,
  CAPI_REG_REGISTRATION_STATE_IND = 0x106B,
  CAPI_REG_SWITCH_SERVICE_REQ = 0x1078,
  CAPI_REG_SWITCH_SERVICE_CNF = 0x1079,
  CAPI_REG_PLMN_SELECTOR_REQ = 0x1080,
};
// The start confirm and error (0x9601, 0x9602), the list information (0x9883) and the new
// status (0x9893) from ACC are the supervisors' common codes; the environment's radio
// requests and confirms are in env/env.h.
// APPI_NET_REGISTRATION_CNF/_IND, _NO_REGISTRATION_IND, _SAVE_PLMN_LIST_CNF,
// _GPRS_SWITCH_CLASS_CNF, _GPRS_AVAILABILITY_IND and the NITZ indications are in
// supervisor/appi_ops.h.

// Parameter blocks.
constexpr u16 SPN_SETTINGS_BLOCK = 0x0F07;   // 3847: bits 5..6 PLMN mode, bit 12 radio off
constexpr u16 SPN_MANUAL_MCC_BLOCK = 0x0F3F; // 3903
constexpr u16 SPN_MANUAL_MNC_BLOCK = 0x0F40; // 3904
constexpr u16 SPN_IMSI_LENGTH_BLOCK = 0x0F56; // 3926
constexpr u16 SPN_DETACH_DELAY_BLOCK = 0x1505; // 5381: u32 seconds, 0xFFFFFFFF off
constexpr u32 SPN_DETACH_OFF = 0xFFFFFFFF;

// Causes (cause select, cause).
constexpr u8 SPN_CAUSE_SELECT = 16;
constexpr u8 SPN_NO_REGISTRATION_POSSIBLE = 50;
constexpr u8 SPN_REGISTRATION_UNDER_WAY = 51;
constexpr u8 SPN_NO_FREE_SLOT = 52;
constexpr u8 SPN_SEARCH_UNDER_WAY = 33;
constexpr u8 SPN_TOO_MANY_NETWORKS = 30;

// ---- application messages ----------------------------------------------------------------------------
struct t_spn_AppiRegistrationReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MccValue;
  u16 v_MncValue;
  u8 v_RegMode;  // bits 0..1 the PLMN mode, bit 7 make it permanent
};
struct t_spn_AppiRegistrationCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MccValue;
  u16 v_MncValue;
  u16 v_CellIdentity;
  u16 v_LacIdentity;
  u8 v_RegState;
  u8 v_DisplayCondition;
  char a_SpName[26];
  u8 v_AlphabetSpName;
  u8 v_AlphabetOperatorName;
  char a_OperatorName[26];
  u8 v_RoamingValue;
  u8 v_BandIndication;
  u8 v_Line1ZonalIndicator;
  char a_Line1ZonalLabel[13];
  u8 v_AlphabetLine1;
  u8 v_Line2ZonalIndicator;
  char a_Line2ZonalLabel[13];
  u8 v_AlphabetLine2;
  u8 v_ClassACapable;
  u8 v_ClassAAttached;
};
static_assert(sizeof(t_spn_AppiRegistrationCnf) == 112);
typedef t_spn_AppiRegistrationCnf t_spn_AppiRegistrationInd;
struct t_spn_AppiRegistrationErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_RegState;
};
typedef t_spn_AppiRegistrationErr t_spn_AppiNoRegistrationInd;
struct t_spn_AppiRegistrationStartInd {
  t_upv_AppiMsgHeader s_Header;
  u16 v_MccValue;
  u16 v_MncValue;
  u8 v_RegState;
};
struct t_spn_AppiRegModeMsg {  // restart request, radio mode request and confirm
  t_upv_AppiMsgHeader s_Header;
  u8 v_RegMode;
};
struct t_spn_AppiServicesCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ServiceBloc;
  u8 a_AccConditions[2];
  u8 v_DispCondition;
  char a_SpName[26];
  u8 v_AlphabetSpName;
  u8 v_AlphabetOperatorName;
  char a_OperatorName[26];
};
static_assert(sizeof(t_spn_AppiServicesCnf) == 72);  // 70 bytes of parameters, padded
struct t_spn_AppiNetLocalInfoInd {
  t_upv_AppiMsgHeader s_Header;
  t_upv_LocalInfoInd s_Info;
};
struct t_spn_AppiGprsSwitchClassReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_RegGprsClass;
  u8 v_PdpActivation;
};
struct t_spn_AppiGprsSwitchClassCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_GprsAvailability;
  u8 v_InfoSource;
  u8 v_InfoDetail;
  u8 v_EGprsAvailability;
};
struct t_spn_AppiCauseErr {  // errors of the class, list and search requests
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};
struct t_spn_AppiNetGprsAvailabilityInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_GprsAvailability;
  u8 v_EGprsAvailability;
};
struct t_spn_AvailablePlmn {
  u16 v_MccValue;
  u16 v_MncValue;
  u8 v_NetworkAllowed;
};
struct t_spn_AppiAvailablePlmnCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_NbPlmn;
  u8 v_NetworkListStatus;
  t_spn_AvailablePlmn s_Plmn[8];
};
constexpr u8 SPN_MAX_PLMN_LIST = 100;
struct t_spn_ListPlmn {
  u16 v_MccValue;
  u16 v_MncValue;
  u8 v_NetworkAllowed;
  u8 v_SimRat;
};
struct t_spn_AppiGetPlmnListReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_NetworkList;  // 0 user list, 1 operator list
};
struct t_spn_AppiGetPlmnListCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_MaxNbPlmn;
  u8 v_NbPlmn;
  u8 v_NetworkList;
  t_spn_ListPlmn s_Plmn[SPN_MAX_PLMN_LIST];
};
struct t_spn_SavePlmn {
  u16 v_MccValue;
  u16 v_MncValue;
  u8 v_SimRat;
};
struct t_spn_AppiSavePlmnListReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_NbPlmn;
  t_spn_SavePlmn s_Plmn[SPN_MAX_PLMN_LIST];
};
typedef t_spn_AppiSavePlmnListReq t_spn_AppiSavePlmnListCnf;

// ---- network names and time ---------------------------------------------------------------------------
constexpr u8 SPN_NITZ_TEXT = 60;
struct t_spn_NitzNetworkName {
  char a_Text[SPN_NITZ_TEXT];
  u8 v_NitzAlphabet;  // 2 UCS-2, 4 8-bit text
  u8 v_AddCountryInitials;
};
struct t_spn_AppiNitzNetworkNameInd {
  t_upv_AppiMsgHeader s_Header;
  t_spn_NitzNetworkName s_FullName;
  t_spn_NitzNetworkName s_ShortName;
};
struct t_spn_NitzUniversalTimeAndTimeZone {
  u16 v_Year;
  u8 v_Month;
  u8 v_Day;
  u8 v_Hour;
  u8 v_Minute;
  u8 v_Second;
  s8 v_TimeZone;
};
struct t_spn_AppiNitzDateTimeInd {
  t_upv_AppiMsgHeader s_Header;
  t_spn_NitzUniversalTimeAndTimeZone s_UniversalTimeAndTimeZone;
  s8 v_TimeZone;  // quarters of an hour; 127 absent
  u8 v_DaylightSavingTime;
};
static_assert(sizeof(t_spn_AppiNitzDateTimeInd) == 24);

// ---- between supervisors ------------------------------------------------------------------------------
struct t_acc_SpvNetRegistrationReq {
  t_upv_SpvMsgHeader s_Header;
  u8 v_State;
  u8 v_SimCardConfig;
  u8 v_SimPhase;
  u8 v_StartInfo;
  u8 v_ImsiChanged;
  u8 v_FlagRefresh;
};
typedef t_acc_SpvNetRegistrationReq t_acc_SpvNetDeregistrationReq;
struct t_acc_SpvNetRegistrationCnf {
  t_upv_SpvMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_State;
};
struct t_acc_SpvNetListenFilterReq {
  t_upv_SpvMsgHeader s_Header;
  u8 a_SmscbMsgHeader[6];
};
struct t_acc_SpvNetSmscbDataInd {
  t_upv_SpvMsgHeader s_Header;
  u8 a_SmscbMsgHeader[6];
  u8 a_Data[13];
};

// ---- the process --------------------------------------------------------------------------------------
void spn0_0Init();
extern const t_OperationDescriptor a_spn_Init[];
extern const t_ProcessNames s_NAMES_SPN;

// The home PLMN of the IMSI in block 3923 (MCC digits 1..3; MNC digits 4..5, or 4..6 for
// MCC 310 to 316), coded as PLMN codes are; 0xFFFF each when the block holds no IMSI.
void spn1_112GetDefaultPlmn(u16* mcc, u16* mnc);
// The zone number and kind of the current cell's home zone (0 none, 0xFF unknown).
extern u8 v_spn_Line1ZonalIndicator;

// ---- pure decodings (tested alone) --------------------------------------------------------------------
// A network name parameter (its length byte first; null or length 0/1: empty) into `out`.
// 0 when decoded, 1 for a coding scheme the phone does not know (text empty).
u8 spn1_151DecodeNitzNetworkName(const u8* parameter, t_spn_NitzNetworkName* out);
// A time-zone octet (swapped BCD, bit 3 the sign) in quarters of an hour.
s8 spn1_TimeZone(u8 octet);
// Whether the mobile at (x, y) lies in the zone of centre (xz, yz) and squared radius r2.
bool spn1_117MobileInHomeZone(u32 x, u32 y, u32 xz, u32 yz, u32 r2);
// Whether an 8-bit operator name fits one display line (240 pixels of the 16-pixel font).
bool spn_FitsOneLine(const char* name);
