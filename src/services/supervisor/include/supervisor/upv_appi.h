// Parameter layouts shared by the supervisors' application interfaces. Each message
// begins with t_upv_AppiMsgHeader (supervisor/upv_lib.h); texts are zero-terminated.
// Fields whose width the interfaces leave open are one byte.
#pragma once

#include "base/types.h"
#include "supervisor/upv_lib.h"
#include "supervisor/upv_numbers.h"

// ---- supplementary-service requests ------------------------------------------------------------------
struct t_upv_AppiRegisterPasswordReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  char a_Password[5];
  char a_NewPassword1[5];
  char a_NewPassword2[5];
};
struct t_upv_AppiActivationReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
  char a_Password[5];
};
typedef t_upv_AppiActivationReq t_upv_AppiDeactivationReq;
struct t_upv_AppiRegistrationReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
  u8 v_NoReplyTimer;
  t_upv_PhoneNumber s_PhoneNumber;
  t_upv_SubAddress s_SubAddress;
  char a_GsmString[162];
};
struct t_upv_AppiErasureReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
};
struct t_upv_AppiInterrogationReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
  u8 v_InfoStorage;
};
struct t_upv_UssdString {
  u8 v_Alphabet;
  u8 v_InitialDCS;
  char a_UssdString[162];
};
struct t_upv_AppiUnstructuredSendReq {
  u8 v_RestrictionCmd;
  u8 v_UssdType;
  t_upv_UssdString s_UssdString;
};
struct t_upv_AppiPhoneNumberReq {
  t_upv_PhoneNumber s_PhoneNumber;
  u8 v_ClirSelect;
};
struct t_upv_AppiCphsLangResetReq {
  bool v_Automatic;
  u16 v_IntDialCode;
};
union t_upv_AppiCommands {
  t_upv_AppiRegisterPasswordReq s_RegPassword;
  t_upv_AppiDeactivationReq s_Deactivation;
  t_upv_AppiActivationReq s_Activation;
  t_upv_AppiRegistrationReq s_Registration;
  t_upv_AppiErasureReq s_Erasure;
  t_upv_AppiInterrogationReq s_Interrogation;
  t_upv_AppiUnstructuredSendReq s_Ussd;
  t_upv_AppiPhoneNumberReq s_PhoneType;
  t_upv_AppiCphsLangResetReq s_CphsLangReset;
};

// ---- restriction checks --------------------------------------------------------------------------------
struct t_upv_AppiCallRestriction {
  t_upv_PhoneNumber s_CalledNumber;
  u8 v_ClirSelect;
  char a_DtmfBuffer[158];
  t_upv_SubAddress s_CalledSubAdr;
  t_upv_BcList s_BcList;
};
struct t_upv_AppiSsRestriction {
  t_upv_AppiCommands u_AppiCommands;
  u8 v_OperationType;
};
union t_upv_AppiRestrictionData {
  t_upv_AppiCallRestriction s_Call;
  t_upv_AppiSsRestriction s_Ss;
};

// ---- texts ----------------------------------------------------------------------------------------------
struct t_upv_ShortTextString {
  u8 v_Alphabet;
  char a_Text[161];
};
typedef t_upv_ShortTextString t_upv_TextString;
struct t_upv_LongTextString {
  u8 v_Alphabet;
  char a_Text[275];
};
struct t_upv_AlphaId {
  u8 v_Presence;
  u8 v_Alphabet;
  char a_AlphaId[242];
};
struct t_upv_IconId {
  u8 v_IconId;
  u8 v_IconQualifier;
};

// ---- the restriction check of a call, service string, USSD string or short message ----------------
struct t_upv_CallRestriction {
  t_upv_PhoneNumberAndDtmf s_PhoneNumAndDtmf;
  t_upv_SubAddress s_SubAddress;
  t_upv_BcList s_BcList;
};
struct t_upv_SsRestriction {
  t_upv_SsString s_SsString;
  t_upv_SubAddress s_SubAddress;
};
struct t_upv_UssdRestriction {
  u8 v_UssdType;
  t_upv_UssdString s_UssdString;
};
struct t_upv_SmsRestriction {
  t_upv_PhoneNumber s_ServCentAdd;
  t_upv_PhoneNumber s_DestAdd;
};
union t_upv_RestrictionData {
  t_upv_CallRestriction s_CallRestriction;
  t_upv_SsRestriction s_SsRestriction;
  t_upv_UssdRestriction s_UssdRestriction;
  t_upv_SmsRestriction s_SmsRestriction;
};
// v_RestrictionType: 0 call, 1 supplementary-service string, 2 USSD string, 3 short message.
// v_RestrictionCmd: bit 0 control by the SIM, bit 1 the directory's check (fixed and barred
// dialling), bit 3 call control of calls.
struct t_upv_CheckRestrictionReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_RestrictionType;
  u8 v_RestrictionCmd;
  t_upv_RestrictionData u_RestrictionData;
};
struct t_upv_CheckRestrictionCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_RestrictionType;
  u8 v_PhoneNumLenMin;  // the length of the number that allowed it
  t_upv_RestrictionData u_RestrictionData;
};
struct t_upv_CheckRestrictionErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_RestrictionType;
  t_upv_RestrictionData u_RestrictionData;
  t_upv_AlphaId s_AlphaId;
};
struct t_upv_AsoluteTime {
  char a_Year[3];
  char a_Month[3];
  char a_Day[3];
  char a_Hour[3];
  char a_Minute[3];
  char a_Second[3];
  char a_TimeZone[3];
  char a_DiffSign[2];
};

// ---- network -----------------------------------------------------------------------------------------------
struct t_upv_LocalInfo {
  u16 v_Mcc;
  u16 v_Mnc;
  u16 v_Lac;
  u16 v_CellIdentity;
  u8 v_RegistrationState;
};
typedef t_upv_LocalInfo t_upv_LocalInfoInd;
struct t_upv_CellInfo {
  u16 v_Arfcn;
  s16 v_C1;
  s16 v_C2;
  s16 v_C32;
  s8 v_C31;
  u8 v_RxLevel;
};
struct t_upv_ServingCellInfo {
  t_upv_CellInfo v_CellInfo;
  u32 v_PtmsiId;
  u32 v_Plmn;
  u16 v_Mcc;
  u16 v_Mnc;
  u16 v_Lac;
  u16 v_CellID;
  u8 v_Rac;
  u8 v_T3212Value;
  u8 v_PagingOccurence;
  u8 v_LevelServiceSupported;
  u8 v_NetworkModeOperation;
};
struct t_upv_NeighbouringCellInfo {
  t_upv_CellInfo a_NeighbouringCells[6];
  u8 v_NbNeighbouringCells;
};
struct t_upv_GSMDedicatedModeInfo {
  u8 v_RxLevel;
  u8 v_TxLevel;
  u8 v_FrequencyHopingInd;
  u8 v_CipheringInd;
  u8 v_RxQualityFull;
};
struct t_upv_QualityInformation {
  u16 v_HOFailOnTotalHO;
};

// ---- services ---------------------------------------------------------------------------------------------
struct t_upv_AppiServicesReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ServiceBloc;
};
struct t_upv_AppiServicesCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ServiceBloc;
  u8 a_AccConditions[20];
};
typedef t_upv_AppiServicesCnf t_upv_AppiServicesInd;
// Between supervisors.
struct t_upv_SpvReadDataReq {
  t_upv_SpvMsgHeader s_Header;
  u8 v_DataType;
};
struct t_upv_SpvReadDataCnf {
  t_upv_SpvMsgHeader s_Header;
  char a_Name[26];
  u8 v_Alphabet;
};

// Operations between the supervisors that several of them send or receive.
enum : t_OperationType {
  SPV_START_INIT_CNF = 0x9601,  // a file's initialisation done (t_acc_SpvStartInitCnf)
  SPV_START_INIT_ERR = 0x9602,
  SPV_NEW_STATUS_IND = 0x9893,  // the SIM-access supervisor's new status
  SPV_LIST_INFO_IND = 0x9883,   // a list's files: record counts and lengths
  // Between the SIM-access supervisor and the network supervisor (the start requests are
  // numbered by their init numbers; these by the network supervisor).
  SPV_NET_REGISTRATION_REQ = 0x9900,
  SPV_NET_REGISTRATION_CNF = 0x9901,
  SPV_NET_DEREGISTRATION_REQ = 0x9908,
  SPV_NET_DEREGISTRATION_CNF = 0x9909,
  SPV_NET_REGISTRATION_START_IND = 0x9913,
  SPV_NET_LOCAL_INFO_IND = 0x991B,
  SPV_NET_LISTEN_FILTER_REQ = 0x9920,
  SPV_NET_SMSCB_DATA_IND = 0x992B,
  // Cell broadcast's side of the same exchange, forwarded by the SIM-access supervisor.
  SPV_CB_LISTEN_FILTER_REQ = 0x9860,
  SPV_CB_SMSCB_DATA_IND = 0x986B,
};
