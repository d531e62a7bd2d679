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

// ---- processor-level routines: one coprocessor operation each unless said ------------------------
// Control register (c1). SCC_Enable sets the given bits and keeps the others.
u32 SCC_GetControlReg();
void SCC_SetControlReg(u32 value);
void SCC_Enable(u32 bits);
void SCC_Disable();

// Protection regions (c6): base | size code << 1 | enable bit.
void SCC_SetupPURegion0(u32 value);
void SCC_SetupPURegion1(u32 value);
void SCC_SetupPURegion2(u32 value);
void SCC_SetupPURegion3(u32 value);
void SCC_SetupPURegion4(u32 value);
void SCC_SetupPURegion5(u32 value);
void SCC_SetupPURegion6(u32 value);
void SCC_SetupPURegion7(u32 value);
typedef void (*t_SCCSetupRegionFn)(u32 value);
extern const t_SCCSetupRegionFn katSCC_SetupPURegion[8];
u32 SCC_ReadRegion0();
u32 SCC_ReadRegion1();
u32 SCC_ReadRegion2();
u32 SCC_ReadRegion3();
u32 SCC_ReadRegion4();
u32 SCC_ReadRegion5();
u32 SCC_ReadRegion6();
u32 SCC_ReadRegion7();

// Cacheable bits per region (c2: instruction, data) and bufferable bits (c3).
void SCC_SetupICache(u32 bits);
void SCC_SetupDCache(u32 bits);
void SCC_SetupDBuffer(u32 bits);

// Extended access permissions (c5), a nibble per region: read and write the whole word.
u32 SCC_GetIPerm();
void SCC_ResumeIPerm(u32 permissions);
u32 SCC_GetDPerm();
void SCC_ResumeDPerm(u32 permissions);

// Cache maintenance (c7). Line operations act on the line of the address (low 5 bits
// cleared); none of them drains the write buffer unless said.
void SCC_FlushICache();
void SCC_FlushICacheEntry(u32 address);
void SCC_PrefetchICacheLine(u32 address);
void SCC_FlushDCache();
void SCC_FlushDCacheEntry(u32 address);
void SCC_CleanDCacheEntry(u32 address);
void SCC_CleanAndFlushDCacheEntry(u32 address);
void SCC_DrainWriteBuffer();

// Identification (c0) and TCM regions (c9).
u32 SCC_GetIDCode();
u32 SCC_GetCacheType();
u32 SCC_GetTCMSize();
u32 SCC_GetITCMregion();
u32 SCC_GetDTCMregion();
void SCC_SetDTCMregion(u32 value);

// ---- routines of several operations --------------------------------------------------------------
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
