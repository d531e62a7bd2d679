// The flash manager process FMM (process 38, one instance, hosted by task 12): it owns the
// NOR flash as a device.
//
// 1. Page operations of the NOR flash file system: its driver adapters (storage/qwrite.h)
//    send a request, and FMM reads a page, programs a byte or a page, erases a block or
//    checks that a page is erased, stores the result in the requester's result word and
//    produces kernel semaphore 318, on which the requester waits. All programming and
//    erasing of the window runs here, so flash commands of different tasks never mix; a
//    block erase is polled by timer (every 11 ticks, at most 51 times) and page reads are
//    served meanwhile, while every other request waits until the erase ends.
// 2. The earlier parameter store: parameter sections kept as chains of records in a few
//    reserved flash sectors, named by a flash map. The shipped map assigns no sector: the
//    start-up scan finds nothing, every RAM section is then marked as holding nothing (all
//    0xFF) and the parameter manager's section files, loaded afterwards, are the live
//    persistence. The store's requests are answered; with no sector assigned they write
//    nothing.
//
// States (names for the trace in s_NAMES_FMM):
//   s_FMM_Init      until the start mode (2643) comes; everything else waits
//   s_FMM_Idle      normal start: store requests, page operations, switch-off
//   s_FMM_Tat       factory-test start: page operations and the section reset; the rest waits
//   s_EraseTimer    a page-operation erase is polled; page reads are served, the rest waits;
//                   back to the state it came from
//   s_FMM_SwitchOff after the switch-off request, until a new start mode
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "storage/tffsal.h"

constexpr t_ProcessName FMM_PROCESS = 38;
constexpr t_ProcessName FMM_ENV_PROCESS = 9;  // the environment process, which FMM answers
constexpr t_SemaphoreId FMM_FLASH_SEMAPHORE = 318;

enum t_fmm_Operation : t_OperationType {
  MOBI_FMM_INIT_START_MODE_IND = 0x2643,  // t_fmm_StartModeInd
  MOBI_FMM_INIT_PARAM_REQ = 0x2648,       // t_fmm_InitParam
  MOBI_FMM_INIT_PARAM_CNF = 0x2649,       // t_fmm_InitParam
  MOBI_FMM_E2P_RESET_REQ = 0x265B,        // t_fmm_ResetReq
  MOBI_FMM_CLEAN_SECTOR_REQ = 0x2668,     // t_fmm_SectorReq
  MOBI_FMM_CLEAN_SECTOR_CNF = 0x2669,     // t_fmm_SectorReq
  MOBI_FMM_FREE_SPACE_REQ = 0x2670,       // t_fmm_SectorReq
  MOBI_FMM_FREE_SPACE_CNF = 0x2671,       // t_fmm_FreeSpaceCnf
  MOBI_FMM_UPDATE_SECTION_REQ = 0x2678,   // t_fmm_UpdateSectionReq
  MOBI_FMM_UPDATE_SECTION_CNF = 0x2679,   // t_fmm_UpdateSectionReq
  MOBI_FMM_SWITCH_OFF_REQ = 0x2680,       // header only
  MOBI_FMM_SWITCH_OFF_CNF = 0x2681,       // header only
  // page operations of the file system's driver (t_fmm_PageReq)
  MOBI_FMM_READ_PAGE_REQ = 0x9C73,
  MOBI_FMM_WRITE_BYTE_REQ = 0x9C7B,
  MOBI_FMM_WRITE_PAGE_REQ = 0x9C83,
  MOBI_FMM_ERASE_BLOCK_REQ = 0x9C8B,
  MOBI_FMM_PAGE_ERASED_REQ = 0x9C93,
  // timers (identifier (38 << 16) | operation)
  FMM_ERASE_TIMER = 0x9C36,
};
constexpr t_TimerID FMM_ERASE_TIMER_ID = (t_TimerID(FMM_PROCESS) << 16) | FMM_ERASE_TIMER;
constexpr u32 FMM_ERASE_POLL_TICKS = 11;  // between two looks at an erase
constexpr u8 FMM_ERASE_MAX_RETRIES = 50;  // busy answers before the erase is given up

// The name of an FMM operation ("MOBI_FMM_READ_PAGE_REQ"), or "?".
const char* fmm_OperationName(t_OperationType operation);

// ---- messages ------------------------------------------------------------------------------------------
struct t_fmm_StartModeInd {
  t_MsgHeader header;
  u8 v_StartMode;  // 0 normal, 1 factory test
};
struct t_fmm_InitParam {
  t_MsgHeader header;
  u32 v_SectionTable;  // bit n: section n
};
struct t_fmm_ResetReq {
  t_MsgHeader header;
  u8 v_ResetType;  // 1..10
};
struct t_fmm_SectorReq {
  t_MsgHeader header;
  u8 v_SectorNumber;
  u8 v_Reply;  // clean request: 1 when an answer is wanted
};
struct t_fmm_FreeSpaceCnf {
  t_MsgHeader header;
  u32 v_FreeSpace;  // half-words
  u8 v_SectorNumber;
};
struct t_fmm_UpdateSectionReq {
  t_MsgHeader header;
  u16 v_BlockName;  // the section of this block is written
  u8 v_Reply;
};
// A page operation: the page size comes from the named volume record (page_size_rd for a
// read and an erased-page check, page_size_wr for a page write). The result word lives on
// the requester's stack: FMM completes the request before the requester goes on.
struct t_fmm_PageReq {
  t_MsgHeader header;
  u8* p_Buffer;                              // read into, or program from
  const tffs::t_VolumeDefinition* p_Volume;  // the named volume record
  u32 v_FlashAddress;
  int* p_Result;                             // 0 done, -1 failed; erased check 1 or 0
  u8 v_Data;                                 // the byte of a byte write
};

// ---- codes ------------------------------------------------------------------------------------------------
constexpr u32 FMM_FATAL_WRITE_BYTE = 0x41000001;    // fatal (nonzero byte) or non-fatal (zero byte)
constexpr u32 FMM_FATAL_WRITE_PAGE = 0x41000101;
constexpr u32 FMM_FATAL_START_MODE = 0xF3010100;    // + mode
constexpr u32 FMM_ERR_UNEXPECTED = 0xF3016D02;      // non-fatal, then one of the three below
constexpr u32 FMM_ERR_UNEXPECTED_MESSAGE = 0xF3016E00;  // | (operation >> 8)
constexpr u32 FMM_ERR_UNEXPECTED_TIMER = 0xF3016F00;    // | (timer identifier >> 8)
constexpr u32 FMM_ERR_UNEXPECTED_OTHER = 0xF3017000;
constexpr u32 FMM_FATAL_NO_DEFAULTS = 0xF3020B00;   // | section
constexpr u32 FMM_ERR_SECTION_SIZE = 0xF3020100;    // | section, non-fatal
constexpr u32 FMM_FATAL_VERSION_SECTION = 0x38000501;

// ---- the process --------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_FMM_Init[];
extern const t_OperationDescriptor s_FMM_Idle[];
extern const t_OperationDescriptor s_FMM_Tat[];
extern const t_OperationDescriptor s_EraseTimer[];
extern const t_OperationDescriptor s_FMM_SwitchOff[];
extern const t_ProcessNames s_NAMES_FMM;

// ---- the legacy store ---------------------------------------------------------------------------------
constexpr u32 FMM_NB_SLOTS = 43;    // slots of the flash map
constexpr u32 FMM_NB_SECTORS = 41;  // sector numbers 0..40
struct t_fmm_AddressSector {
  u32 v_Address;  // 0: the slot is empty
  u8 v_Type;      // 0: 64 KiB, 1: 16 KiB
};
// The flash map: empty in the shipped configuration.
extern const t_fmm_AddressSector a_AddressSector[FMM_NB_SLOTS];

struct t_fmm_DefineSector {
  u32 v_StartAddress;  // all ones: the sector was not found
  u32 v_NextFree;
  u32 v_FreeBytes;
};
extern t_fmm_DefineSector a_DefineSector[FMM_NB_SECTORS];
extern u8 a_fmm_StatusVersionSector[FMM_NB_SECTORS];

// The store's status of a section: 0 valid, 1 checksum wrong, 2 version or size wrong,
// 3 signature wrong, no record, or no sector. Also recorded as the section's start-up
// status.
u8 hfd2_1GetSectionStatus(u8 section);
