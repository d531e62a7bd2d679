// The directory supervisor SPD (process 46, one instance, in the supervisors' task 14):
// it reads the SIM's dialling-number lists into its RAM area when the SIM-access
// supervisor starts them (after telling it the files' sizes), keeps them sorted
// (spd/spd_storage.h) and answers the list-status requests of the applications.
//
// States:
//   s_spd_InitProcess --SPV_LIST_INFO_IND--> s_spd_Ready
//   s_spd_Ready --a list's start request--> s_spd_InitList (records read one by one)
//   s_spd_InitList --last record, or an error--> s_spd_Ready (the start answered)
//   s_spd_Ready --APPI_DIR_CHANGE_MODE_REQ (a file to invalidate or rehabilitate)-->
//     s_spd_ChangeMode --SAP's confirm or error--> s_spd_Ready (the request answered)
// In s_spd_InitList further start requests wait (saved) until the list is read; in
// s_spd_ChangeMode every other operation waits.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPD_PROCESS = 46;
constexpr t_ProcessName SPD_PMG_PROCESS = 113;  // the parameter manager: the call lists

enum : t_OperationType {
  SPV_DIR_START_INIT_ADN_REQ = 0x9600,  // + 8 × list type, up to CLIST (0x9670)
  SPV_DIR_START_INIT_CLIST_REQ = 0x9670,
  SPV_START_INIT_CNF = 0x9601,
  SPV_START_INIT_ERR = 0x9602,
  SPV_LIST_INFO_IND = 0x9883,
  APPI_DIR_LIST_STATUS_REQ = 0x2E18,
  APPI_DIR_LIST_STATUS_CNF = 0x2E19,
  APPI_DIR_LIST_STATUS_ERR = 0x2E1A,
  APPI_DIR_CHANGE_MODE_REQ = 0x2E00,
  APPI_DIR_CHANGE_MODE_CNF = 0x2E01,
  APPI_DIR_CHANGE_MODE_ERR = 0x2E02,
};

struct t_acc_SpvFileInfo {
  u8 v_IndexId;
  u8 v_NumberOfRecord;
  u8 v_LengthOfRecord;
};
struct t_acc_SpvListInfoInd {
  t_upv_SpvMsgHeader s_Header;
  u8 v_NbOfFileId;
  t_acc_SpvFileInfo a_FileInfo[13];
};
struct t_acc_SpvStartInitReq {
  t_upv_SpvMsgHeader s_Header;
  u8 v_InitId;
  u8 v_Confirmation;  // 0xFF: the start is answered
};
struct t_acc_SpvStartInitCnf {
  t_upv_SpvMsgHeader s_Header;
  u8 v_InitId;
  u8 v_NextInitId;
};
struct t_acc_SpvStartInitErr {
  t_upv_SpvMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_InitId;
  u8 v_NextInitId;
};
struct t_spd_AppiListStatusReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListType;  // one list's mask
};
struct t_spd_AppiListStatusCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListType;
  u8 v_NbTotalRecordInListVisible;
  u8 v_NbTotalRecordInListSIM;
  u8 v_NbFullRecordInList;
  u8 v_NbUCS2RecordInList;
  u8 v_PhoneNumberLengthAllowed;
  u8 v_NameLength;
  u8 v_BcAllowed;
  u8 v_FirstInList;
  u8 v_LastInList;
  u8 v_FirstFreeInList;
};
struct t_spd_AppiListStatusErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_ListType;
};
// The switch of fixed dialling (mode 0) or barred dialling (mode 1); the confirm has the
// same record.
struct t_spd_AppiChangeModeReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Mode;               // 0 FDN, 1 BDN
  u8 v_Status;             // 0 restricted mode on, 1 off
  u8 v_RestrictionLength;
};
struct t_spd_AppiChangeModeErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_Mode;
  u8 v_Status;
  u8 v_RestrictionLength;
};
constexpr u8 SPD_CAUSE_NOT_POSSIBLE = 78;
constexpr u8 SPD_CAUSE_SELECT = 16;
constexpr u8 SPD_CAUSE_SELECT_SIM = 71;
constexpr u8 SPD_CAUSE_ONE_LIST = 75;

extern const t_OperationDescriptor s_spd_InitProcess[];
extern const t_OperationDescriptor s_spd_Ready[];
extern const t_OperationDescriptor s_spd_InitList[];
extern const t_OperationDescriptor s_spd_ChangeMode[];
extern const t_ProcessNames s_NAMES_SPD;
// Sets the process up: its instance, the RAM area empty, every list not initialised.
void spd0_0InitInstance();
