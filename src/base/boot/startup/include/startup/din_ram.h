// Memory set-up at start: the table of memory regions, the region initialiser that copies
// and clears their data and programs the protection unit, the external RAM's burst mode,
// and the few processor-level helpers of the exception and fatal-error handlers.
//
// Host note: the image's own variables are host program data, which the host never puts
// back at a reset. The regions here are the memory the image shares with hardware (the
// arenas: internal SRAM, external RAM with the protected area, the data TCM); the task
// stacks and kernel pools (the host arena) are released for the kernel configuration to
// lay out again, never cleared here. The start-up code's own variables and the protected
// words of the error handler are put back by the same modes (see din2_ram.cpp).
#pragma once

#include "base/types.h"

// ---- the region table ---------------------------------------------------------------------------
enum PU_PU_TYPE : u16 { PU_PU_NOT_USED = 0, PU_PU_NORMAL = 1, PU_PU_ITCM = 2, PU_PU_DTCM = 3 };
constexpr u16 PU_PU_CACHEABLE_BIT = 1;
constexpr u16 PU_PU_BUFFERED_BIT = 2;
constexpr u16 PU_PU_READ_ONLY_BIT = 4;

constexpr u32 PU_ER_PROTECTED_BIT = 1;  // kept over a watchdog restart (region mode 2)
constexpr u32 PU_ER_PRELOADED_BIT = 2;  // copied from its load address
constexpr u32 PU_ER_ZI_BIT = 4;         // zero-initialised part

// One execution region: data copied from its load address and/or a zero-initialised part.
typedef struct st_PU_ER {
  u32 attributes;  // PU_ER_* bits
  u32 loadAddr;
  u32 imageAddr;
  u32 imageLength;
  u32 ZIAddr;
  u32 ZILength;
} PU_ER;

constexpr u32 PU_MAX_ER = 10;
typedef struct st_PU_PU {
  u16 type;        // PU_PU_TYPE
  u16 attributes;  // PU_PU_* bits
  u32 addr;
  u32 size;
  const PU_ER* tabER[PU_MAX_ER];  // a null pointer ends the list
} PU_PU;

constexpr u32 PU_NB_REGIONS = 10;
extern const PU_PU v_pu_tabPU[PU_NB_REGIONS];

// ---- the region initialiser ---------------------------------------------------------------------
enum t_din2_RamMode : u8 {
  DIN_RAM_ALL = 1,             // cold start: every region, the protected area too
  DIN_RAM_KEEP_PROTECTED = 2,  // restart after a watchdog expiry or a software restart
  DIN_RAM_UNLOCK = 4,          // clears the initialisation lock
  DIN_RAM_DRIVER_DATA = 6,     // the start-up code's driver data and the protection unit
};
u8 din2_00InitRam(u8 mode);
// 0, or 5 (base not aligned to the rounded size) or 6 (larger than 1 GB); a non-zero result
// is also reported as fatal 0x3D026A00 + the number.
u32 din2_106PUchk(const PU_PU* region, u16* size_code);
extern u32 v_din2_InitRamLock;

// ---- buffers handed to the display engine --------------------------------------------------------
// In the uncached external RAM (the uncached data region: zero at every start), at fixed
// places as the handset's linker puts them.
constexpr u32 DIN_UNCACHED_LCD_DRIVER = 0x31F00000;   // panel driver: descriptor, staging, picture
constexpr u32 DIN_UNCACHED_LCD_DRIVER_SIZE = 0x26000;
constexpr u32 DIN_UNCACHED_LCD_HANDLER = 0x31F26000;  // display handler: its screen buffer
constexpr u32 DIN_UNCACHED_LCD_HANDLER_SIZE = 0x26000;
constexpr u32 DIN_UNCACHED_IMAGING = 0x31F4C000;      // imaging drivers: descriptor lists
constexpr u32 DIN_UNCACHED_IMAGING_SIZE = 0x1000;

// ---- external RAM burst mode --------------------------------------------------------------------
// The marker word at the top of internal SRAM that says the external RAM is in burst mode
// (internal SRAM keeps it over a watchdog reset); "SMRS".
constexpr u32 SWMRS_Checker_Base = 0x1C00FFF0;
constexpr u32 DIN_SWMRS_MARKER = 0x53524D53;
void din2_97EnableUtRamBurstMode();
u32 din2_107SetCramTemperatureRefresh(u32 value);

// ---- processor-level helpers --------------------------------------------------------------------
u32 din6_0GetCPSR();
u32 din6_1GetSPSR();
void din6_5CleanDCache();

// Error codes of the memory set-up.
constexpr u32 DIN_ERR_ITCM_SIZE = 0x3D020000;
constexpr u32 DIN_ERR_DTCM_SIZE = 0x3D020001;
constexpr u32 DIN_ERR_ITCM_ABSENT = 0x3D020003;
constexpr u32 DIN_ERR_DTCM_ABSENT = 0x3D020004;
constexpr u32 DIN_ERR_REGION_TYPE = 0x3D020007;
constexpr u32 DIN_ERR_SCC_INIT = 0x3D020072;
constexpr u32 DIN_ERR_REGION_CHECK = 0x3D026A00;  // + 5 or 6
