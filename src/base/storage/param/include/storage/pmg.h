// The parameter manager PMG (process 113, hosted by its own task 50): it keeps the RAM
// image of the parameter sections (storage/param.h) and the sections' files in step.
//
// Each section is stored twice on the NOR flash file system, in a main file and a backup
// of the same content ("/sysv/heestg.pmg" and "/sysv/heestg.pm0" for section 15; the layout
// is in docs/formats/section-files.md). At power-on PMG checks each section the environment
// process asks for, loads the RAM image from the first good file, repairs or recreates a
// damaged file and falls back to the defaults when both are bad. Afterwards it reads and
// writes single blocks on request, and rewrites the sections callers changed in RAM
// 55 ticks after the last change, so that a burst of block writes costs one rewrite.
//
//   s_pmg_Init --7100 from ENV--> s_pmg_Idle      (from the factory test process: s_pmg_TAT)
//
// Power loss during a rewrite damages at most one of the two files: the main file is
// written and flushed before the backup is overwritten by a copy of it.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "storage/param.h"

constexpr t_ProcessName PMG_PROCESS = 113;
constexpr t_ProcessName PMG_ENV_PROCESS = 9;   // its start-up request leads to s_pmg_Idle
constexpr t_ProcessName PMG_TAT_PROCESS = 68;  // its start-up request leads to s_pmg_TAT
constexpr t_SemaphoreId PMG_SEM_SYNC_WRITERS = 399;  // one synchronous block write at a time
constexpr t_SemaphoreId PMG_SEM_SYNC_DONE = 400;     // PMG has written a synchronous block
constexpr u32 PMG_FLUSH_TICKS = 55;
constexpr u32 PMG_MESSAGE_DATA = 200;  // block bytes a read or write message carries

enum t_pmg_Operation : t_OperationType {
  MOBI_PMG_INIT_PARAM_REQ = 0x7100,
  MOBI_PMG_INIT_PARAM_CNF = 0x7101,
  MOBI_PMG_READ_BLOCKNAME_REQ = 0x7108,
  MOBI_PMG_READ_BLOCKNAME_CNF = 0x7109,
  MOBI_PMG_READ_BLOCKNAME_ERR = 0x710A,
  MOBI_PMG_WRITE_BLOCKNAME_REQ = 0x7110,
  MOBI_PMG_WRITE_BLOCKNAME_CNF = 0x7111,
  MOBI_PMG_WRITE_BLOCKNAME_SEM_REQ = 0x7118,
  MOBI_PMG_UPDATE_SECTION_REQ = 0x7120,
  MOBI_PMG_UPDATE_SECTION_CNF = 0x7121,
  MOBI_PMG_WRITE_BLOCKNAME_RAM_REQ = 0x7130,
  MOBI_PMG_FLUSH_TIMER = 0x713E,
  MOBI_PMG_TAT_READ_BLOCKNAME_REQ = 0x7180,
  MOBI_FMM_READ_BLOCKNAME_REQ = 0x2650,
  MOBI_FMM_SAVE_BLOCKNAME_REQ = 0x2658,
  MOBI_FMM_SAVE_BLOCKNAME_CNF = 0x2659,
};
constexpr t_TimerID PMG_FLUSH_TIMER_ID = (t_TimerID(PMG_PROCESS) << 16) | MOBI_PMG_FLUSH_TIMER;
// The name of a PMG operation ("MOBI_PMG_READ_BLOCKNAME_REQ"), or "?".
const char* pmg_OperationName(t_OperationType operation);

// ---- messages ----------------------------------------------------------------------------------------
struct t_pmg_InitParamReq {
  t_MsgHeader header;
  u32 v_SectionTable;  // bit n: check section n; the confirm is the request returned
};
struct t_pmg_ReadBlockNameReq {
  t_MsgHeader header;
  u16 v_BlockName;
};
struct t_pmg_ReadBlockNameCnf {
  t_MsgHeader header;
  u16 v_BlockName;
  u8 a_Data[PMG_MESSAGE_DATA];
};
// Write modes: 0 the RAM image only; 1 and 2 the RAM image, the main file, then a copy of
// the main file over the backup; 3 the block's RAM content into one file; 4 the message's
// bytes into one file, RAM untouched. "One file" is the backup when both exist.
struct t_pmg_WriteBlockNameReq {
  t_MsgHeader header;
  u16 v_BlockName;
  u8 v_Reply;
  u8 v_WriteMode;
  u8 a_DataToWrite[PMG_MESSAGE_DATA];
};
struct t_pmg_UpdateSectionReq {
  t_MsgHeader header;
  u16 v_BlockName;  // block part 0
  u8 v_Reply;
};
struct t_pmg_WriteBlockNameRamReq {
  t_MsgHeader header;
  u16 v_BlockName;
  u8* p_DataToWrite;  // a pool block holding a copy of the new bytes; PMG releases it
};
struct t_fmm_SaveBlockNameReq {
  t_MsgHeader header;
  u16 v_BlockName;
  u8 v_Reply;
  u8 a_DataToWrite[PMG_MESSAGE_DATA];
};
struct t_fmm_SaveBlockNameCnf {
  t_MsgHeader header;
  u16 v_BlockName;
};

// ---- codes reported to the error handler ----------------------------------------------------------------
constexpr u32 PMG_ERR_READ_NO_FILE = 0xBC010200;
constexpr u32 PMG_ERR_WRITE_NO_FILE = 0xBC010300;        // modes 1 and 2
constexpr u32 PMG_ERR_WRITE3_NO_FILE = 0xBC010301;
constexpr u32 PMG_ERR_WRITE4_NO_FILE = 0xBC010302;
constexpr u32 PMG_FATAL_WRITE_MODE = 0xBC010303;
constexpr u32 PMG_ERR_WRITE_TOO_LONG = 0xBC010304;       // a block longer than a message carries
constexpr u32 PMG_ERR_UPDATE_NO_FILE = 0xBC010400;
constexpr u32 PMG_ERR_UPDATE_NOT_SECTION = 0xBC010401;
constexpr u32 PMG_ERR_IMMEDIATE_NO_FILE = 0xBC010600;
constexpr u32 PMG_ERR_NO_DEFAULTS = 0xBC020A00;
constexpr u32 PMG_ERR_BACKUP_MISSING = 0xBC060000;
constexpr u32 PMG_FATAL_STATUS_SECTION = 0xBC060800;
constexpr u32 PMG_ERR_FLUSH_NO_FILE = 0xBC060D00;

// ---- the process --------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_pmg_Init[];
extern const t_OperationDescriptor s_pmg_Idle[];
extern const t_OperationDescriptor s_pmg_TAT[];
extern const t_ProcessNames s_NAMES_PMG;

// Puts PMG's data back to its power-on values (the start-up runs it at every start).
void pmg_InitData();

// The start-up check of one section (PMG's task): the RAM image loaded from the first good
// file, the files repaired, recreated or set to defaults.
void pmg06_00CheckSectionValidity(u8 section);

// Writes a block synchronously (semaphores 399 and 400): the RAM image and the section's
// files are written when it returns. The block's address in RAM, or null (nothing written)
// for a block longer than 200 bytes or one that names no block of a RAM section.
u8* hfd2_33SaveBlockNameInRamImageSemaphore(t_hee_BlockNameId id, const u8* data);

// The section's file names: "/sysv/heestg.pmg" and "/sysv/heestg.pm0". False (both empty)
// for a section without files.
constexpr u32 PMG_PATH_MAX = 52;
bool pmg02_FileNames(u8 section, char* main_name, char* backup_name);
