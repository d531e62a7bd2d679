// System control coprocessor driver: protection regions, caches, write buffer, access
// permissions, tightly coupled memories and cache lock-down, as small processor-level
// routines and one control entry.
#pragma once

#include "drivers/kid.h"

struct t_ARM9MemRegion {
  u8 ucRegionNumber;
  u8 ucCachableI;
  u8 ucCachableD;
  u8 ucBufferableD;
  u8 ucAccessPermissionsI;  // 4-bit code
  u8 ucAccessPermissionsD;  // 4-bit code
  u16 usSize;               // size code in bits 1..5, bit 0 enables the region
  u32 ulRegionDeclaration;  // base address; the low 12 bits are ignored
};

struct t_DCacheArea {
  u32 pucArea;  // start address
  u32 ulSize;   // bytes
};

// One area to load into a TCM: source (0 = zero-fill, data TCM only), destination, size.
struct t_SCCTcmLoadEntry {
  u32 ulSource;
  u32 ulDestination;
  u32 ulSize;
};

// Argument of the TCM load functions: three words (the second is the data TCM's base
// address, the third the number of entries), then the entries.
struct t_SCCTcmLoad {
  u32 ulWord0;
  u32 ulBase;
  u32 ulCount;
  const t_SCCTcmLoadEntry* ptEntries;
};

// Permission swap argument of codes 12/13 and 22/23: byte 0 the region, byte 4 / byte 5
// the saved instruction / data permission.
struct t_SCCPermSwap {
  u8 aucBytes[8];
};

extern char acIdString[23];

t_kidError SCC2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError SCC2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult SCC2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

void SCC1_01Enable(const t_ARM9MemRegion regions[8]);
void SCC1_04SetupPURegion(u32 region, u32 value);
u32 SCC1_02R6Size2Bytes(u32 size_field);  // KID_ALL_ONES for fields up to 10, 0 from 31

u32 SCC_GetControlReg();
void SCC_SetControlReg(u32 value);
void SCC_Disable();
u32 SCC_IsCacheableAddress(u32 address);  // the deciding region's data cacheable bit, or 0
u32 SCC_LockDownICacheArea(const t_DCacheArea* area);  // way index, or KID_ALL_ONES
u32 SCC_LockDownDCacheArea(const t_DCacheArea* area);
void SCC_CleanDCache();
void SCC_CleanAndFlushDCache();
void SCC_CleanDCacheArea(const t_DCacheArea* area);
void SCC_CleanAndFlushDCacheArea(const t_DCacheArea* area);
void SCC_WaitForInterrupt();
t_kidError SCC_LoadEnableITCM(const t_SCCTcmLoad* load);
t_kidError SCC_LoadEnableDTCM(const t_SCCTcmLoad* load);
