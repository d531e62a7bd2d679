// SIM file service access (upv1): the status of every SIM file, SIM service and dynamic
// file the supervisors know, the access decision by the secret codes verified so far,
// the choice between the SIM access process SAP (20) and the SIM memory manager SMM (50),
// the read, update and enquiry requests, and the fixed- and barred-dialling answers.
//
// A file index (u8) names one entry of a_upv_StatusOfFile; the table of the 106 indexes
// and what each names is upv1_table.cpp. In arguments an index travels in a u16:
//   bit 15  UPV_UPDATE_ACCESS    update (clear: read)
//   bit 14  UPV_SIM_ITSELF       this SIM file itself, never the memory manager
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u8 UPV_NB_FILES = 106;
constexpr u8 UPV_LAST_FILE = 105;
constexpr u16 UPV_UPDATE_ACCESS = 0x8000;
constexpr u16 UPV_SIM_ITSELF = 0x4000;

// ---- the indexes the code names (upv1_table.cpp has them all) ------------------------------------------
enum t_upv_FileIndex : u8 {
  UPV_IDX_MF = 0,
  UPV_IDX_DF_TELECOM = 1,
  UPV_IDX_DF_GSM = 2,
  UPV_IDX_DF_7F43 = 3,
  UPV_IDX_DF_7F40 = 4,
  UPV_IDX_DF_DCS1800 = 5,
  UPV_IDX_FIRST_EF = 6,
  UPV_IDX_ADN = 9,
  UPV_IDX_FDN = 10,
  UPV_IDX_SMS = 11,
  UPV_IDX_CCP = 12,
  UPV_IDX_ECCP = 13,
  UPV_IDX_SMSR = 15,
  UPV_IDX_BDN = 20,
  UPV_IDX_SMSP = 22,
  UPV_IDX_SMSS = 23,
  UPV_IDX_ACM = 41,
  UPV_IDX_CPHS_INFO = 43,
  UPV_IDX_IMSI = 53,
  UPV_IDX_SST = 56,
  UPV_IDX_ACC = 58,
  UPV_IDX_AD = 61,
  UPV_IDX_PHASE = 62,
  UPV_IDX_LAST_EF = 69,
  UPV_IDX_FIRST_SERVICE = 70,  // 70..81: SIM services
  UPV_IDX_SRV_CHV1_DISABLING = 70,
  UPV_IDX_SRV_CALL_CONTROL = 75,
  UPV_IDX_SRV_AOC = 81,
  UPV_IDX_FIRST_SMM = 82,      // 82..85: files of the memory manager
  UPV_IDX_SMM_ALL = 83,
  UPV_IDX_LAST_SMM = 85,
  UPV_IDX_FIRST_DYNAMIC = 86,  // 86..105: files found at run time
};
constexpr u8 UPV_NB_DYNAMIC = 20;
// The first dynamic index, under the name the SIM access process uses.
constexpr u8 UPV_FIRST_PATH_FILE = UPV_IDX_FIRST_DYNAMIC;
constexpr u8 UPV_NB_PATH_FILES = UPV_NB_DYNAMIC;

// ---- one entry per index -----------------------------------------------------------------------------
constexpr u16 UPV_FILE_ID_SERVICE = 0x0000;  // a SIM service
constexpr u16 UPV_FILE_ID_SMM = 0xFFFF;      // a file of the memory manager (or a free dynamic index)

// v_Activation and v_Invalidation: 0 unknown, 1 absent/invalidated, 2 available/not invalidated.
constexpr u8 UPV_UNKNOWN = 0;
constexpr u8 UPV_ABSENT = 1;
constexpr u8 UPV_AVAILABLE = 2;
constexpr u8 UPV_INVALIDATED = 1;
constexpr u8 UPV_NOT_INVALIDATED = 2;
// Access conditions: 0 always, 1 CHV1, 2 CHV2, 3 any other (refused), 4 not known yet.
constexpr u8 UPV_AC_ALWAYS = 0;
constexpr u8 UPV_AC_CHV1 = 1;
constexpr u8 UPV_AC_CHV2 = 2;
constexpr u8 UPV_AC_REFUSED = 3;
constexpr u8 UPV_AC_UNKNOWN = 4;

struct s_upv_FileStatus {
  u16 v_FileId;
  u16 v_Activation : 2;
  u16 v_Invalidation : 2;   // the SIM access process skips recording a new status while set
  u16 v_InvBit3 : 2;        // 1 not usable while invalidated, 2 readable and updatable
  u16 v_Rfu : 1;
  u16 v_MandatoryFile : 1;
  u16 v_AccessRead : 4;
  u16 v_AccessWrite : 4;
};
extern s_upv_FileStatus a_upv_StatusOfFile[UPV_NB_FILES];

// The secret codes verified so far and how far the SIM's files may be reached.
constexpr u8 UPV_SIM_NO_ACCESS = 0;   // no SIM file is accessible yet
constexpr u8 UPV_SIM_RESTRICTED = 1;  // the SIM is restricted: no file is available
constexpr u8 UPV_SIM_BY_STATUS = 2;   // files are accessible by their status
struct s_upv_SimAccessRights {
  u8 v_SimAccess : 2;
  u8 v_Chv1Status : 1;  // CHV1 verified or disabled
  u8 v_Chv2Status : 1;  // CHV2 verified
};
extern s_upv_SimAccessRights v_upv_SimAccessRights;
extern u8 v_upv_SimPhase;    // 1, 2, or 3 for phase 2+; 0 unknown
extern u8 v_upv_PhaseCPHS;

// The paths of the dynamic indexes 86..105: the directories from the MF, as the SIM
// access process walks them (a count and up to seven directory indexes).
struct t_upv_FilePath {
  u8 v_Count;
  u8 a_Dirs[7];
  u8 v_Flags;
  u8 v_StartInitIdentifier;
  u16 v_CreatorProcess;
};
extern t_upv_FilePath a_upv_FilePaths[UPV_NB_DYNAMIC];
// v_Flags of a dynamic index: the SIM-access supervisor enquires its status for the creator
// (SPV_LIST_INFO_IND), and starts the creator's initialisation of it.
constexpr u8 UPV_DYN_ENQUIRE = 0x01;
constexpr u8 UPV_DYN_START = 0x02;
extern u8 v_upv_NbrOfDynIdx;

// ---- status and verdict ------------------------------------------------------------------------------
constexpr u16 UPV_STATUS_SMM = 0x8000;          // bit 15: the memory manager serves the file
constexpr u16 UPV_STATUS_SMM_AVAILABLE = 0x8002;
constexpr u16 UPV_STATUS_BEYOND = 0x8001;       // an index above 105
// The file's status: UPV_UNKNOWN, UPV_ABSENT or UPV_AVAILABLE, with bit 15 when the
// memory manager serves it.
u16 upv1_8ActivationStatus(u16 index);

// Verdicts; the low four bits equal to 2 mean the access may be made.
constexpr u8 UPV_VERDICT_UNKNOWN = 0;
constexpr u8 UPV_VERDICT_REFUSED = 1;
constexpr u8 UPV_VERDICT_ALLOWED = 2;
constexpr u8 UPV_VERDICT_CHV1_NEEDED = 0x41;
constexpr u8 UPV_VERDICT_CHV1_VERIFIED = 0x42;
constexpr u8 UPV_VERDICT_CHV2_NEEDED = 0x81;
constexpr u8 UPV_VERDICT_CHV2_VERIFIED = 0x82;
constexpr bool upv_AccessMayBeMade(u8 verdict) { return (verdict & 0x0F) == UPV_VERDICT_ALLOWED; }
// The verdict, and the receiver of the access (20, or 50 for the memory manager).
u8 upv1_9TestSimAccessFile(u16 index, t_ProcessName* receiver);
u8 upv1_13TestAllAccessFiles(u16 index);
// 1 when the memory manager does not serve the file.
u8 upv1_19ExistingSimFile(u16 index);

// ---- requests ---------------------------------------------------------------------------------------------
// Test the access and, when allowed, send the request from `process` (its current
// instance) to the receiver; 1 when sent, 0 when refused (nothing sent). The answer comes
// later as the receiver's confirm or error. A non-zero priority sends ahead of the
// receiver's queued messages.
u8 upv1_15SimAllowedBinaryReadReq(t_ProcessName process, u16 index, u8 priority);
u8 upv1_17SimAllowedRecordReadReq(t_ProcessName process, u16 index, u8 record, u8 priority);
u8 upv1_18SimAllowedRecordUpdReq(t_ProcessName process, u16 index, u8 record, u8 length, const u8* data,
                                 u8 record_length, u8 priority);
u8 upv1_16SimAllowedBinaryUpdReq(t_ProcessName process, u16 index, u16 length, const u8* data, u16 file_length,
                                 u8 priority);
// Build and send without a test.
void upv1_3SimRecordReadReq(t_ProcessName tx, t_ProcessName rx, u8 index, u8 record, u8 priority);
void upv1_4SimRecordUpdReq(t_ProcessName tx, t_ProcessName rx, u8 index, u8 record, u8 length, const u8* data,
                           u8 record_length, u8 priority);
void upv1_2SimBinaryUpdReq(t_ProcessName tx, t_ProcessName rx, u8 index, u16 length, const u8* data,
                           u16 file_length, u8 priority);
// A one-byte request (the index); the operation is the receiver's number in the high byte
// and the request (UPV_REQ_*) in the low byte.
void upv1_5SendBasicCommand(t_ProcessName tx, t_ProcessName rx, u8 request, u8 index, u8 priority);
constexpr u8 UPV_REQ_FILE_ENQUIRE = 0xA0;
constexpr u8 UPV_REQ_RECORD_READ = 0xB0;
constexpr u8 UPV_REQ_RECORD_UPDATE = 0xB8;
constexpr u8 UPV_REQ_BINARY_READ = 0xC8;
constexpr u8 UPV_REQ_BINARY_UPDATE = 0xD0;
// A file enquiry (status, and with a pattern of at most 16 bytes the records it matches)
// to the SIM access process.
void upv1_0SimFileEnquireReq(t_ProcessName process, u8 index, u8 pattern_length, const u8* pattern);

// ---- what the SIM initialisation records ---------------------------------------------------------------
// A file status response (GSM layout; null or empty: the file is absent).
void upv1_20FileStatusUpdate(const u8* response, u32 length, u8 index);
// The SIM service table (index 56) or the CPHS information (index 43).
void upv1_6SmcSvcSetup(u8 index, const u8* data, u8 length);
// Sets the activation of the files that depend on a directory or table.
void upv1_7ServicesInit(u8 index, u8 activation);
// Forgets every dynamic index.
void upv1_44ClearDynIdx();

// ---- restricted dialling -------------------------------------------------------------------------------
u8 upv1_11FdnRestrictedMode();  // 1: fixed dialling restricts calls
u8 upv1_12BdnRestrictedMode();  // 1: barred dialling restricts calls
u8 upv1_14FdnChangeMode();      // what switching fixed dialling needs
u8 upv1_10AcmFileIncrease();    // what increasing the accumulated call meter needs

// The card's supply class (1 class B, 0 class C, 255 unknown) and clock-stop capability
// (2 allowed without a preferred level, 1 high level preferred, 0 not allowed, 255
// unknown), as the SIM access process finds them.
extern u8 v_upv_CardVoltage;
extern u8 v_upv_CardClockStop;

// The file table, access rights, phases and paths back to their power-on values (the
// SIM-access supervisor's initialiser runs it).
void upv_InitData();
