// The directory supervisor SPD (process 46, one instance, in the supervisors' task 14):
// it reads the SIM's dialling-number lists into its RAM area when the SIM-access
// supervisor starts them (after telling it the files' sizes), keeps them sorted
// (spd/spd_storage.h) and answers the applications' list-status, services, read (next,
// previous), save and delete requests on them and on the call lists (spd/spd_calls.h), the
// restriction and BDN comparison-method requests, and the number check of fixed-dialling
// mode. Every read, save and delete is checked before its search (the lists named, the
// record's range, the dialling modes, the lists' states).
//
// States:
//   s_spd_InitProcess --SPV_LIST_INFO_IND--> s_spd_Ready
//   s_spd_Ready --a list's start request--> s_spd_InitList (records read one by one)
//   s_spd_InitList --last record, or an error--> s_spd_Ready (the start answered)
//   s_spd_Ready --APPI_DIR_CHANGE_MODE_REQ (a file to invalidate or rehabilitate)-->
//     s_spd_ChangeMode --SAP's confirm or error--> s_spd_Ready (the request answered; a
//     rehabilitated list that was not ready is read again once SAP has its new status, and
//     the call lists after it)
//   s_spd_Ready or s_spd_InitList --a call-list read or save (APPI_DIR_READ_REQ,
//     APPI_DIR_SAVE_REQ), a reload (APPI_DIR_ACTIVATION_REQ)--> s_spd_Read (blocks from the
//     parameter manager) --the last block--> back (the request answered)
//   s_spd_Ready or s_spd_InitList --a SIM list's save or delete--> s_spd_Update (the
//     card's answers to the writes) --the last answer--> back (the request answered)
// In s_spd_InitList further start requests wait (saved) until the list is read and a mode
// switch is refused (82); in s_spd_ChangeMode, s_spd_Read and s_spd_Update every other
// operation waits. SIM list reads are answered from RAM at once; one read, save, delete or
// reload at a time (79).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_numbers.h"
#include "spd/spd_newsim.h"  // gv_FlagNewSIM

constexpr t_ProcessName SPD_PROCESS = 46;
constexpr t_ProcessName SPD_PMG_PROCESS = 113;  // the parameter manager: the call lists

enum : t_OperationType {
  SPV_DIR_START_INIT_ADN_REQ = 0x9600,  // + 8 × list type, up to CLIST (0x9670)
  SPV_DIR_START_INIT_CLIST_REQ = 0x9670,
  APPI_DIR_LIST_STATUS_REQ = 0x2E18,
  APPI_DIR_LIST_STATUS_CNF = 0x2E19,
  APPI_DIR_LIST_STATUS_ERR = 0x2E1A,
  APPI_DIR_CHANGE_MODE_REQ = 0x2E00,
  APPI_DIR_CHANGE_MODE_CNF = 0x2E01,
  APPI_DIR_CHANGE_MODE_ERR = 0x2E02,
  APPI_DIR_LIST_STATUS_IND = 0x2E1B,
  APPI_DIR_READ_REQ = 0x2E20,
  APPI_DIR_READ_CNF = 0x2E21,
  APPI_DIR_READ_ERR = 0x2E22,
  APPI_DIR_READ_NEXT_REQ = 0x2E28,      // the read of record id + 1, answered + 1 / + 2
  APPI_DIR_READ_NEXT_CNF = 0x2E29,
  APPI_DIR_READ_NEXT_ERR = 0x2E2A,
  APPI_DIR_READ_PREVIOUS_REQ = 0x2E30,  // the read of record id - 1
  APPI_DIR_READ_PREVIOUS_CNF = 0x2E31,
  APPI_DIR_READ_PREVIOUS_ERR = 0x2E32,
  APPI_DIR_SAVE_REQ = 0x2E40,
  APPI_DIR_SAVE_CNF = 0x2E41,
  APPI_DIR_SAVE_ERR = 0x2E42,
  APPI_DIR_DELETE_REQ = 0x2E10,
  APPI_DIR_DELETE_CNF = 0x2E11,
  APPI_DIR_DELETE_ERR = 0x2E12,
  APPI_DIR_SERVICES_REQ = 0x2E48,
  APPI_DIR_SERVICES_CNF = 0x2E49,
  APPI_DIR_SERVICES_IND = 0x2E4B,
  APPI_DIR_ACTIVATION_REQ = 0x2E60,
  APPI_DIR_ACTIVATION_CNF = 0x2E61,
  APPI_DIR_ACTIVATION_ERR = 0x2E62,
  APPI_DIR_CHECK_PHONE_NUMBER_REQ = 0x2E08,
  APPI_DIR_CHECK_PHONE_NUMBER_CNF = 0x2E09,
  APPI_DIR_CHECK_PHONE_NUMBER_ERR = 0x2E0A,
  SPV_DIR_CHECK_PHONE_NUMBER_REQ = 0x25C8,  // from other supervisors, answered + 1 / + 2
  SPV_DIR_RESTRICT_MODE_CHG_IND = 0x25C3,
  APPI_DIR_CHANGE_MODE_IND = 0x2E03,
  SPV_NEW_SIM_CARD_IN_IND = 0x98A3,
  APPI_DIR_RESTRICTION_REQ = 0x2E38,
  APPI_DIR_RESTRICTION_CNF = 0x2E39,
  APPI_DIR_COMPAR_METHOD_READ_REQ = 0x2E50,
  APPI_DIR_COMPAR_METHOD_READ_CNF = 0x2E51,
  APPI_DIR_COMPAR_METHOD_READ_ERR = 0x2E52,
  APPI_DIR_COMPAR_METHOD_UPD_REQ = 0x2E58,
  APPI_DIR_COMPAR_METHOD_UPD_CNF = 0x2E59,
  APPI_DIR_COMPAR_METHOD_UPD_ERR = 0x2E5A,
};
// Indications go to the user interface, which passes them on to its subscribers.
constexpr t_ProcessName SPD_MMI_PROCESS = 54;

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
// Whether fixed (mode 0) or barred (mode 1) dialling restricts calls: status 0 on, 1 off,
// 2 an unknown mode; the length is always 0xFF.
struct t_spd_AppiRestrictionReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Mode;
};
struct t_spd_AppiRestrictionCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Mode;
  u8 v_Status;
  u8 v_RestrictionLength;
};
// The comparison method of a BDN record, read, or changed in RAM (the update's confirm
// echoes the request).
struct t_spd_AppiComparMethodReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_BdnRecord;
  u8 v_ComparisonMethod;  // the update's
};
typedef t_spd_AppiComparMethodReq t_spd_AppiComparMethodCnf;
struct t_spd_AppiComparMethodErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_BdnRecord;
  u8 v_ComparisonMethod;
};
// A record as the applications see it.
struct t_spd_RecordAppi {
  char a_Datation[4];           // the application's date stamp (call lists)
  t_upv_PhoneNumber s_PhoneNum;
  t_upv_SubAddress s_SubAddress;
  t_upv_Bc s_Bearer;
  u8 v_Alphabet;                // 2 UCS-2, 4 text in 8 bits
  char a_Name[51];
};
struct t_spd_AppiReadReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListTypeOnAppi;  // list mask
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  char a_SearchedString[42];
};
struct t_spd_AppiReadCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListTypeOnAppi;
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  char a_SearchedString[42];
  u16 v_RecordIdAlpha;
  u16 v_ListTypeNotCombined;  // the mask of the list the record was found in
  u8 v_RecordIdPhysical;      // record number, or rank in a call sub-list
  u8 v_RecordValid;
  u16 v_RecordIdPhoneNum;
  u16 v_NbSelectedRecords;
  u8 v_InfNb_NumberType;
  u8 v_InfNb_Flags;
  t_spd_RecordAppi s_Record;
};
struct t_spd_AppiReadErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_ListTypeOnAppi;
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  char a_SearchedString[42];
};
struct t_spd_AppiSaveReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;  // 0: the first free record
  t_spd_RecordAppi s_Record;
};
struct t_spd_AppiSaveCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;
  u16 v_RecordIdAlpha;
  u16 v_ListTypeNotCombined;
};
struct t_spd_AppiSaveErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;
};
struct t_spd_AppiDeleteReq {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;  // 0: the whole call sub-list
};
struct t_spd_AppiDeleteCnf {
  t_upv_AppiMsgHeader s_Header;
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;
  u16 v_RecordIdAlpha;  // the deleted record's former rank
};
typedef t_spd_AppiSaveErr t_spd_AppiDeleteErr;
struct t_spd_AppiActivationErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
};
constexpr u8 SPD_CAUSE_EMPTY_RECORD = 71;
constexpr u8 SPD_CAUSE_NOT_FOUND = 77;
constexpr u8 SPD_CAUSE_BUSY = 79;
constexpr u8 SPD_CAUSE_NOT_POSSIBLE = 78;
constexpr u8 SPD_CAUSE_SELECT = 16;
constexpr u8 SPD_CAUSE_SELECT_SIM = 71;
constexpr u8 SPD_CAUSE_ONE_LIST = 75;
constexpr u8 SPD_CAUSE_NO_MATCH = 1;          // a number search found nothing
constexpr u8 SPD_CAUSE_SEARCH_STRING = 6;     // a string with next/previous, or one over 10
constexpr u8 SPD_CAUSE_RESEARCH_TYPE = 76;    // research type 27 or more
constexpr u8 SPD_CAUSE_ADN_IN_FDN = 84;       // ADN not usable while fixed dialling is on
constexpr u8 SPD_CAUSE_BDN_OFF = 88;          // BDN asked for while barred dialling is off

extern const t_OperationDescriptor s_spd_InitProcess[];
extern const t_OperationDescriptor s_spd_Ready[];
extern const t_OperationDescriptor s_spd_InitList[];
extern const t_OperationDescriptor s_spd_ChangeMode[];
extern const t_OperationDescriptor s_spd_Read[];
extern const t_OperationDescriptor s_spd_Update[];
extern const t_OperationDescriptor s_spd_Common[];
extern const t_ProcessNames s_NAMES_SPD;
// Sets the process up: its instance, the RAM area empty, every list not initialised.
void spd0_0InitInstance();
