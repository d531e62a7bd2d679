// The NV manager of customer files: 154 numbered NV blocks of the user interface and a few
// other subsystems, kept in two files on "/a": an initialisation file with the factory
// value of every block and a data file with the current values, both the blocks laid end
// to end in block order with no header (44,344 bytes).
//
// A library, not a process: any task calls Nvmgr0_AccessNvBlock; kernel semaphore 484
// serialises the callers; one file stays open between calls; every seek and transfer is
// checked; a ring keeps the last 2,048 writes and errors. A failing access is a fatal
// report 0x86EE00nn (nn the negated error code), except a failed open (-3).
//
// A data file that is missing, damaged or short is rebuilt from the initialisation file
// and reported (non-fatal, NVMGR_REPORT_DATA_REBUILT) rather than stopping the handset at
// every start; missing files are laid out from the factory values (nvmgr_factory.cpp).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u16 NVMGR_NB_BLOCKS = 154;
constexpr u32 NVMGR_TOTAL_SIZE = 44344;
constexpr t_SemaphoreId NVMGR_SEMAPHORE = 484;
constexpr u32 NVMGR_LOG_SIZE = 2048;
constexpr u8 NVMGR_MODE_READ = 0;
constexpr u8 NVMGR_MODE_WRITE = 2;
constexpr u32 NVMGR_REPORT_DATA_REBUILT = 0x86EE0117;  // non-fatal: the data file was rebuilt

enum t_NvmgrErrorCode : s8 {
  NVMGR_ERROR_NO = 0,
  NVMGR_ERROR_ID = -1,
  NVMGR_ERROR_ACCESS_MODE = -2,
  NVMGR_ERROR_OPEN = -3,
  NVMGR_ERROR_CLOSE = -5,
  NVMGR_ERROR_SEEK_ORG = -6,
  NVMGR_ERROR_SEEK_CALC = -7,
  NVMGR_ERROR_READ = -8,
  NVMGR_ERROR_WRITE = -9,
  NVMGR_ERROR_SYNC = -10,
  NVMGR_ERROR_ACCESS_VIOLATION = -11,
  NVMGR_ERROR_RESET_FILE = -12,
  NVMGR_ERROR_NO_SIZE_FILE = -13,
  NVMGR_ERROR_DIFF_SIZE_FILE_OVER = -14,
  NVMGR_ERROR_DIFF_SIZE_FILE_SHORT = -15,
  NVMGR_ERROR_SEEK_FILE_PTR = -16,
  NVMGR_ERROR_RW_FILE_PTR = -17,
  NVMGR_ERROR_FILE_SYSTEM_READY = -18,
  NVMGR_ERROR_FILE_SYSTEM_CHECK = -19,
  NVMGR_ERROR_INVALID_FILE_CLOSE = -20,
  NVMGR_ERROR_DATA_PTR_NULL = -21,
  NVMGR_ERROR_NO_INIT_FILE_EXIST = -22,
  NVMGR_ERROR_NO_DATA_FILE_EXIST = -23,
  NVMGR_ERROR_GET_MEMORY = -24,
  NVMGR_ERROR_NV_FUNCTION_WRITE = -25,
};

enum t_NvmgrVariantVersionType : u8 {
  NVMGR_VARIANT_VER_XA = 0,
  NVMGR_VARIANT_VER_XB = 1,
  NVMGR_VARIANT_VER_XC = 2,
  NVMGR_VARIANT_VER_XD = 3,
  NVMGR_VARIANT_VER_XE = 4,
  NVMGR_VARIANT_VER_XF = 5,
};

struct t_NvmgrErrorInfo {
  u32 v_Tick;
  t_ProcessName v_CurrProc;
  const void* p_CurrMcc;
  int v_FsStatus;
  u8 v_Mode;
  t_NvmgrErrorCode v_ErrCode;
  u16 v_ID;
};
struct t_NvmgrErrorLog {
  u16 LogPos;
  t_NvmgrErrorInfo LogInfo[NVMGR_LOG_SIZE];
};
extern t_NvmgrErrorLog gs_NvmgrErrorLog;
extern const u32* const ga_NvmgrNvSizeTable;  // NVMGR_NB_BLOCKS sizes, in bytes
extern const char ga_NvmgrNvInitFilePath[];
extern const char ga_NvmgrNvDataFilePath[];

// The library's state as at power-on (no file open, permission off, empty log).
void Nvmgr0_Init();
// Reads or writes exactly the block's size at its position in one of the two files
// (is_init nonzero: the initialisation file).
t_NvmgrErrorCode Nvmgr0_AccessNvBlock(u16 block, void* data, u8 mode, u8 is_init);
u32 Nvmgr0_GetNvBlockPos(u16 block);
t_NvmgrErrorCode Nvmgr0_ResetBlock(u16 block);
void Nvmgr0_ResetFull();
u8 Nvmgr0_IsNvBlockDefaultNv(u16 block);
s32 Nvmgr0_GetVariantVersionInfo(char* name);
void Nvmgr0_AddLog(u16 block, u8 mode, t_NvmgrErrorCode code);
void Nvmgr0_GenerateBD(u8 a, u8 b, u8 c, t_NvmgrErrorCode code);

// The factory value of a block (nvmgr_factory.cpp): zeros until the block's owner gives one.
void nvmgr_FactoryValue(u16 block, u8* out);
