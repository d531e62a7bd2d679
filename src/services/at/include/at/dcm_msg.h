// The data connection manager's messages with the applications that start transactions
// (internal messages: the kernel's header, then the fields).
#pragma once

#include "at/dcm.h"
#include "spg/spg.h"

enum : t_OperationType {
  MAPI_DCM_START_TRANSACTION_REQ = 0x3400,
  MAPI_DCM_START_TRANSACTION_CNF = 0x3401,
  MAPI_DCM_START_TRANSACTION_ERR = 0x3402,
  MAPI_DCM_STOP_TRANSACTION_REQ = 0x3408,
  MAPI_DCM_STOP_TRANSACTION_CNF = 0x3409,
  MAPI_DCM_STOP_TRANSACTION_ERR = 0x340A,
  MAPI_DCM_ASYNC_STOP_TRANSACTION_IND = 0x341B,
  MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP = 0x341C,
  MAPI_DCM_START_COUNTER_IND = 0x3433,
  MAPI_DCM_STOP_COUNTER_IND = 0x343B,
  DCM_APPL_PDP_DEACT_ICON_OFF_IND = 0x347B,
};

constexpr u8 DCM_BEARER_GPRS = 2;
constexpr u8 DCM_STACK_PHONE = 0;  // v_StackMode: the phone's IP stack serves the application

struct t_dcm_LoginPassword {
  char a_UserName[33];
  char a_Password[33];
  u16 v_AuthProtocol;
};
union t_dcm_IdOrPco {
  t_dcm_LoginPassword s_LoginPassword;
  t_spg_Pco s_Pco;
};
struct t_dcm_GprsBearerProfile {
  t_spg_Qos s_QoS;
  t_spg_Qos s_QoSMin;
  t_spg_PdpAddressInfo s_PdPAddressInfo;
  t_spg_PdpType s_PdPType;
  t_spg_Apn s_Apn;
  t_dcm_IdOrPco u_IdOrPco;
  u8 v_IdOrPcoType;  // 0: u_IdOrPco holds a user name and password
  u8 v_HComp;
  u8 v_DComp;
  u16 v_GprsBearerProfileMask;
};
// One requested bearer. (The circuit-switched profile joins the union with the manager.)
struct t_dcm_Profile {
  u8 v_BearerType;
  u8 v_StackMode;
  u16 v_NetworkType;
  union {
    t_dcm_GprsBearerProfile s_GprsTransaction;
  } u_BearerProfile;
};
struct t_dcm_MapiStartTransactionReq {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 v_TransactionProfileNb;  // 1
  t_dcm_Profile a_ProfileList[1];
};
struct t_dcm_PdpInfo {
  t_spg_PdpAddressInfo s_PdPAddressInfo;
  t_spg_Pco s_Pco;
  t_spg_Qos s_Qos;
  u8 v_NSapi;
};
struct t_dcm_MapiStartTransactionCnf {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 v_ProfileIndex;
  u8 v_StackMode;
  union {
    u32 v_PppInstance;  // the IP stack's handle for the application
    t_dcm_PdpInfo s_PdpInfo;
  } u_TransactionInfo;
};
struct t_dcm_MapiTransactionInfo {  // STOP_TRANSACTION_REQ / _CNF, ASYNC_STOP_TRANSACTION_RSP
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
};
struct t_dcm_MapiTransactionErr {  // START_TRANSACTION_ERR (its first fields), STOP_TRANSACTION_ERR
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 v_CauseSelect;
  u8 v_Cause;
};
