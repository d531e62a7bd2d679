// The reset regions of the parameter store: which sections a section reset puts back to
// their defaults. Each entry is a block identifier of block 0 (a whole section).
//
// Resets come three ways: an application calls pmg10_02CE2pSectionResetInFlash with a
// reset type (PMG prepares it and, once its condition holds, sends itself the reset
// indication, which ends in a fatal report and so a restart with the defaults); the AT
// command server and the PC tool send a reset request and get a reply to MIS; and
// MOBI_PMG_RESET_SECTION_REQ resets every section. The flash manager's legacy reset reads
// the lists too.
//
// The PC tool's requests (the tool reset, the whole-section read, write, update and status) are served only in the
// test state, which only a factory image's test mode opens: they read and write personal
// data without authentication.
//
// Left out of this slice: the tool reset of type 7 (switching the handset off; it is
// answered with the error and result 0xFF rather than confirmed), the full resets of types
// 1 and 9, and the resets' calls into applications the image does not have yet (the phone and file-index
// databases, themes, e-mail, organiser, music, WAP push and browser, Bluetooth sharing).
#pragma once

#include "kernel/rtk.h"
#include "storage/param.h"
#include "storage/pmg.h"

// Ended by 0.
extern const t_hee_BlockNameId CustomResetRegion[];
extern const t_hee_BlockNameId WapResetRegion[];
extern const t_hee_BlockNameId FullResetRegion[];
extern const t_hee_BlockNameId FullsectionResetRegion[];
// Exactly MVT_RESET_REGION_SIZE entries, not ended: its users stop after the last.
constexpr u32 MVT_RESET_REGION_SIZE = 17;
extern const t_hee_BlockNameId MVTResetRegion[MVT_RESET_REGION_SIZE];

// ---- messages -----------------------------------------------------------------------------------------
enum : t_OperationType {
  MOBI_PMG_RESET_SECTION_REQ = 0x7128,                     // no body
  MOBI_PMG_E2P_SECTION_RESET_IN_FLASH_IND = 0x7143,        // t_pmg_E2pSectionResetInd
  MOBI_PMG_RESET_TIMER = 0x714E,
  MOBI_PMG_ATP_RESET_SECTION_REQ = 0x7150,                 // t_pmg_ToolResetReq
  MOBI_PMG_TAT_READ_SECTION_REQ = 0x7158,                  // t_pmg_TatReadSectionReq
  MOBI_PMG_TAT_READ_SECTION_CNF = 0x7159,                  // t_pmg_TatReadSectionCnf
  MOBI_PMG_TAT_READ_SECTION_ERR = 0x715A,                  // no data
  MOBI_PMG_TAT_WRITE_SECTION_REQ = 0x7160,                 // t_pmg_TatWriteSectionReq
  MOBI_PMG_TAT_WRITE_SECTION_CNF = 0x7161,                 // t_pmg_TatWriteSectionAnswer
  MOBI_PMG_TAT_WRITE_SECTION_ERR = 0x7162,
  MOBI_PMG_TAT_UPDATE_SECTION_REQ = 0x7168,                // t_pmg_TatUpdateSectionReq
  MOBI_PMG_TAT_UPDATE_SECTION_CNF = 0x7169,                // t_pmg_TatUpdateSectionAnswer
  MOBI_PMG_TAT_UPDATE_SECTION_ERR = 0x716A,
  MOBI_PMG_TAT_STATUS_SECTION_REQ = 0x7170,
  MOBI_PMG_TAT_STATUS_SECTION_CNF = 0x7171,
  MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ = 0x7198,    // t_pmg_ToolResetReq
  MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF = 0x7199,    // t_pmg_ToolResetReply, result 0
  MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_ERR = 0x719A,    // result not 0
};
constexpr t_TimerID PMG_RESET_TIMER_ID = (t_TimerID(PMG_PROCESS) << 16) | MOBI_PMG_RESET_TIMER;
constexpr t_ProcessName PMG_MIS_PROCESS = 19;

struct t_pmg_E2pSectionResetInd {
  t_MsgHeader header;
  u8 v_ResetType;
};
struct t_pmg_ToolResetReq {
  t_MsgHeader header;
  u8 v_ResetType;
};
struct t_pmg_ToolResetReply {  // 12 bytes
  t_MsgHeader header;
  u16 v_ResetType;
  u16 v_Result;
};
constexpr u16 PMG_TOOL_RESET_SMS_FAILED = 3;
constexpr u16 PMG_TOOL_RESET_MMS_FAILED = 4;
constexpr u16 PMG_TOOL_RESET_NOT_AVAILABLE = 0xFF;  // type 7: refused, not done
// The test tool's whole-section requests. Section numbers are the section + 1; a number
// naming no section with blocks is answered with the error.
struct t_pmg_TatReadSectionReq {
  t_MsgHeader header;
  u8 v_SectionNumber;
  u8 v_ReadMode;  // 0 the RAM record (RAM sections only), 1 the main file, 2 the defaults
};
struct t_pmg_TatReadSectionCnf {
  t_MsgHeader header;
  u8 v_SectionNumber;  // not filled
  u8* a_Data;          // a pool block of the section's size; the receiver releases it
};
struct t_pmg_TatWriteSectionReq {
  t_MsgHeader header;
  u8 v_SectionNumber;
  u8 v_WriteMode;  // 0 RAM; 3 the RAM record into one file; 4 the image into one file;
                   // 1, 2 RAM, then one file, flushed and copied over the other
  u8* a_Data;      // a pool block holding the whole section image; PMG releases it
};
struct t_pmg_TatWriteSectionAnswer {
  t_MsgHeader header;
  u8 v_SectionNumber;
  u8 v_WriteMode;
};
struct t_pmg_TatUpdateSectionReq {
  t_MsgHeader header;
  u8 v_SectionNumber;
  u8 v_UpdateMode;  // 0 RAM into the files; 1 RAM from the main file; 2 RAM to defaults;
                    // 3 defaults into the files and RAM
};
struct t_pmg_TatUpdateSectionAnswer {
  t_MsgHeader header;
  u8 v_SectionNumber;
};
struct t_pmg_TatStatusSectionReq {
  t_MsgHeader header;
  u8 v_SectionNumber;  // section + 1
};
// The confirm: the section's file status (7 when no file opens), its RAM record's address,
// its default image's address (0: built-in defaults), the record's first 8 bytes and the
// name of the file opened (the backup's when only the backup opened; empty when none).
struct t_pmg_TatStatusSectionCnf {
  t_MsgHeader header;
  u8 v_SectionNumber;
  u8 v_SectionStatus;
  u8 v_CipheredSection;
  u32 v_RamImageSectionAddress;
  u32 v_DefaultSectionAddress;
  u8 s_SectionHeader[8];
  char a_SectionFileName[32];
};

// ---- codes -------------------------------------------------------------------------------------------
constexpr u32 PMG_ERR_RESET_SEC_NO_FILE = 0xBC0A0000;     // non-fatal: a section's main file did not open
constexpr u32 PMG_ERR_RESET_REGION_NO_FILE = 0xBC0A0100;
constexpr u32 PMG_ERR_RESET_ALL_NO_FILE = 0xBC010500;
constexpr u32 PMG_ERR_TAT_WRITE_MODE = 0xBC070100;       // non-fatal: unknown section write mode
constexpr u32 PMG_ERR_TAT_UPDATE_MODE = 0xBC070200;      // non-fatal: unknown section update mode
// The regular ends of the resets (fatal: the handset restarts with the defaults).
constexpr u32 PMG_FATAL_RESET_ALL = 0xBC010501;
constexpr u32 PMG_FATAL_RESET_CUSTOM = 0xBC0A01AE;
constexpr u32 PMG_FATAL_RESET_WAP = 0xBC0A01AF;
constexpr u32 PMG_FATAL_RESET_MVT = 0xBC0A01B0;
constexpr u32 PMG_FATAL_RESET_CAMERA = 0xBC0A01B1;
constexpr u32 PMG_FATAL_RESET_CAMCORDER = 0xBC0A01B2;
constexpr u32 PMG_FATAL_RESET_VOICE = 0xBC0A01B3;
constexpr u32 PMG_FATAL_RESET_MULMI = 0xBC0A01B4;
constexpr u32 PMG_FATAL_RESET_10 = 0xBC0A01B5;
constexpr u32 PMG_FATAL_RESET_11 = 0xBC0A01B6;

// ---- calls ----------------------------------------------------------------------------------------------
extern u8 v_pmg_ResetType;  // the type last asked for by an application
void pmg10_InitData();
// One section back to its defaults: the main file (non-fatal 0xBC0A0000 when none opens),
// then its RAM record. The backup file is left as it was.
void pmg10_00ResetSectionSec(u8 section);
// The applications' entry (any task): types 1, 2, 5 to 11 are prepared and checked on
// PMG's timer; any other is indicated at once (0 and 12 or above then do nothing).
void pmg10_02CE2pSectionResetInFlash(u8 type);
// 1 when the setting equals its default.
u8 pmg_IsDefaultCameraSetting();
u8 pmg_IsDefaultCamcorderSetting();
u8 pmg_IsDefaultVoiceSetting();
u8 pmg_IsDefaultMulmiSetting();

// PMG's handlers (its state tables).
const t_OperationDescriptor* pmg10_04MCE2pSectionCustomResetInFlash(t_FsmObject* obj);
const t_OperationDescriptor* pmg10_01E2pSectionsResetInFlash(t_FsmObject* obj);
const t_OperationDescriptor* pmg01_05MobiResetSectionReq(t_FsmObject* obj);
const t_OperationDescriptor* pmg09_4ResetSection_ImeiProgram(t_FsmObject* obj);
const t_OperationDescriptor* pmg10_TatStatusSectionReq(t_FsmObject* obj);
const t_OperationDescriptor* pmg10_TatReadSectionReq(t_FsmObject* obj);
const t_OperationDescriptor* pmg10_TatWriteSectionReq(t_FsmObject* obj);
const t_OperationDescriptor* pmg10_TatUpdateSectionReq(t_FsmObject* obj);
