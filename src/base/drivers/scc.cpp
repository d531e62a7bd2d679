// System control coprocessor driver. The processor-level routines each perform one
// coprocessor operation through the core's coprocessor interface (chip/cp15.h); the
// cache maintenance they ask for changes nothing on a host but keeps its order. The
// control entry and the routines of several operations reach the coprocessor only
// through those routines, so each operation has one place.
//
// Labels inside one routine on the handset are folded into the routine they belong to:
// the segment and line loops and end labels into SCC_CleanDCache and
// SCC_CleanAndFlushDCache, the begin, loop, zero-fill, next and done labels into the
// TCM loads, the fill and exit labels into the lock-downs, and the region counter, area
// and address comparisons, the read of the data cacheable bits and the end and error
// labels into SCC_IsCacheableAddress (which reads the regions with SCC_ReadRegion7 down
// to SCC_ReadRegion0).
#include "drivers/scc.h"

#include <cstring>

#include "chip/cp15.h"
#include "platform/bus.h"

namespace {

constexpr u32 kLineBytes = 32;
constexpr u32 kSegments = 4;
constexpr u32 kLockMaxBytes = 2048;
constexpr u32 kLockLoad = 0x80000000u;
constexpr u32 kLockWayMask = 3;
constexpr u32 kCtrlSetOnDisable = 0x78;  // bits 3..6 read as one
constexpr u32 kPermFull = 3;

constexpr Cp15Reg region_reg(u32 n) { return static_cast<Cp15Reg>(CP15_REGION0 + n); }
constexpr u32 line_of(u32 address) { return address & ~(kLineBytes - 1); }

typedef u32 (*ReadRegionFn)();
constexpr ReadRegionFn kReadRegion[8] = {SCC_ReadRegion0, SCC_ReadRegion1, SCC_ReadRegion2, SCC_ReadRegion3,
                                         SCC_ReadRegion4, SCC_ReadRegion5, SCC_ReadRegion6, SCC_ReadRegion7};

// Every line of an area, first byte to last, then a drain; size 0 does nothing.
void each_line(const t_DCacheArea* area, void (*line_op)(u32 address)) {
  if (area->ulSize == 0) return;
  const u32 first = line_of(area->pucArea);
  const u32 last = line_of(area->pucArea + area->ulSize - 1);
  for (u32 line = first;; line += kLineBytes) {
    line_op(line);
    if (line == last) break;
  }
  SCC_DrainWriteBuffer();
}

// The whole data cache by index: 4 segments of 128 << size bytes, one line at a time.
void each_index(Cp15Op op) {
  const u32 size_field = (SCC_GetCacheType() >> 18) & 0xFu;
  if (size_field != 0) {
    const u32 segment_bytes = 128u << size_field;
    for (u32 seg = 0; seg < kSegments; ++seg) {
      for (u32 offset = 0; offset < segment_bytes; offset += kLineBytes) cp15_operation(op, (seg << 30) | offset);
    }
  }
  SCC_DrainWriteBuffer();
}

// Puts `perm` into region n's nibble of a permission word; returns the old nibble.
u32 swap_perm(u32 (*get)(), void (*resume)(u32), u32 region, u32 perm) {
  const u32 shift = 4 * (region & 7u);
  const u32 v = get();
  resume((v & ~(0xFu << shift)) | ((perm & 0xFu) << shift));
  return (v >> shift) & 0xFu;
}

u32 lock_down(Cp15Reg reg, const t_DCacheArea* area, bool data) {
  if (area->ulSize == 0 || area->ulSize > kLockMaxBytes) return KID_ALL_ONES;
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 way = cp15_read(reg) & kLockWayMask;
  if (way == kLockWayMask) {
    SC1_12ResumeInterrupts(saved);
    return KID_ALL_ONES;
  }
  cp15_write(reg, kLockLoad | way);
  for (u32 line = line_of(area->pucArea); line < area->pucArea + area->ulSize; line += kLineBytes) {
    if (data) {
      u32 word;
      std::memcpy(&word, bus_ptr(line), sizeof word);  // one read per line brings it in
      (void)word;
    } else {
      SCC_PrefetchICacheLine(line);
    }
  }
  cp15_write(reg, way + 1);
  SC1_12ResumeInterrupts(saved);
  return way + 1;
}

void region_info(u32 v, u32* out) {
  out[0] = 0;
  out[1] = v & ~0x3Fu;
  out[2] = SCC1_02R6Size2Bytes(((v >> 1) & 0x1Fu) + 8);
}

const char* const kArchNames[8] = {nullptr, "4", "4T", "5", "5T", "5TE", "5TEJ", "6"};

void append(char*& p, const char* s) {
  while (*s != '\0') *p++ = *s++;
}

void build_id_string() {
  const u32 id = SCC_GetIDCode();
  static const char kHex[] = "0123456789ABCDEF";
  char* p = acIdString;
  append(p, "ARM");
  const u32 part = (id >> 4) & 0xFFFu;
  for (int shift = 8; shift >= 0; shift -= 4) *p++ = kHex[(part >> shift) & 0xFu];
  *p++ = '.';
  const u32 arch = (id >> 16) & 0xFFu;
  if (arch < 8 && kArchNames[arch] != nullptr) append(p, kArchNames[arch]);
  append(p, "-R.");
  *p++ = kHex[id & 0xFu];
  const char implementer = static_cast<char>(id >> 24);
  if (implementer == 'A' || implementer == 'D' || implementer == 'i') {
    append(p, " (");
    *p++ = implementer == 'i' ? 'I' : implementer;
    *p++ = ')';
  }
  *p = '\0';
}

}  // namespace

char acIdString[23];

// ---- one operation each ---------------------------------------------------------------------------
u32 SCC_GetControlReg() { return cp15_read(CP15_CONTROL); }
void SCC_SetControlReg(u32 value) { cp15_write(CP15_CONTROL, value); }
void SCC_Enable(u32 bits) { cp15_write(CP15_CONTROL, cp15_read(CP15_CONTROL) | bits); }

void SCC_Disable() {
  u32 v = cp15_read(CP15_CONTROL);
  v &= ~(CP15_CTRL_PU | CP15_CTRL_DCACHE | CP15_CTRL_ICACHE | CP15_CTRL_DTCM_ENABLE | CP15_CTRL_DTCM_LOAD |
         CP15_CTRL_ITCM_ENABLE | CP15_CTRL_ITCM_LOAD);
  cp15_write(CP15_CONTROL, v | kCtrlSetOnDisable);
}

void SCC_SetupPURegion0(u32 value) { cp15_write(region_reg(0), value); }
void SCC_SetupPURegion1(u32 value) { cp15_write(region_reg(1), value); }
void SCC_SetupPURegion2(u32 value) { cp15_write(region_reg(2), value); }
void SCC_SetupPURegion3(u32 value) { cp15_write(region_reg(3), value); }
void SCC_SetupPURegion4(u32 value) { cp15_write(region_reg(4), value); }
void SCC_SetupPURegion5(u32 value) { cp15_write(region_reg(5), value); }
void SCC_SetupPURegion6(u32 value) { cp15_write(region_reg(6), value); }
void SCC_SetupPURegion7(u32 value) { cp15_write(region_reg(7), value); }
const t_SCCSetupRegionFn katSCC_SetupPURegion[8] = {SCC_SetupPURegion0, SCC_SetupPURegion1, SCC_SetupPURegion2,
                                                    SCC_SetupPURegion3, SCC_SetupPURegion4, SCC_SetupPURegion5,
                                                    SCC_SetupPURegion6, SCC_SetupPURegion7};
u32 SCC_ReadRegion0() { return cp15_read(region_reg(0)); }
u32 SCC_ReadRegion1() { return cp15_read(region_reg(1)); }
u32 SCC_ReadRegion2() { return cp15_read(region_reg(2)); }
u32 SCC_ReadRegion3() { return cp15_read(region_reg(3)); }
u32 SCC_ReadRegion4() { return cp15_read(region_reg(4)); }
u32 SCC_ReadRegion5() { return cp15_read(region_reg(5)); }
u32 SCC_ReadRegion6() { return cp15_read(region_reg(6)); }
u32 SCC_ReadRegion7() { return cp15_read(region_reg(7)); }

void SCC_SetupICache(u32 bits) { cp15_write(CP15_ICACHE_BITS, bits); }
void SCC_SetupDCache(u32 bits) { cp15_write(CP15_DCACHE_BITS, bits); }
void SCC_SetupDBuffer(u32 bits) { cp15_write(CP15_WBUF_BITS, bits); }

u32 SCC_GetIPerm() { return cp15_read(CP15_IPERM); }
void SCC_ResumeIPerm(u32 permissions) { cp15_write(CP15_IPERM, permissions); }
u32 SCC_GetDPerm() { return cp15_read(CP15_DPERM); }
void SCC_ResumeDPerm(u32 permissions) { cp15_write(CP15_DPERM, permissions); }

void SCC_FlushICache() { cp15_operation(CP15_OP_ICACHE_INVALIDATE_ALL, 0); }
void SCC_FlushICacheEntry(u32 address) { cp15_operation(CP15_OP_ICACHE_INVALIDATE_LINE, line_of(address)); }
void SCC_PrefetchICacheLine(u32 address) { cp15_operation(CP15_OP_ICACHE_PREFETCH_LINE, line_of(address)); }
void SCC_FlushDCache() { cp15_operation(CP15_OP_DCACHE_INVALIDATE_ALL, 0); }
void SCC_FlushDCacheEntry(u32 address) { cp15_operation(CP15_OP_DCACHE_INVALIDATE_LINE, line_of(address)); }
void SCC_CleanDCacheEntry(u32 address) { cp15_operation(CP15_OP_DCACHE_CLEAN_LINE, line_of(address)); }
void SCC_CleanAndFlushDCacheEntry(u32 address) {
  cp15_operation(CP15_OP_DCACHE_CLEAN_INVALIDATE_LINE, line_of(address));
}
void SCC_DrainWriteBuffer() { cp15_operation(CP15_OP_DRAIN_WRITE_BUFFER, 0); }

u32 SCC_GetIDCode() { return cp15_read(CP15_ID); }
u32 SCC_GetCacheType() { return cp15_read(CP15_CACHE_TYPE); }
u32 SCC_GetTCMSize() { return cp15_read(CP15_TCM_SIZE); }
u32 SCC_GetITCMregion() { return cp15_read(CP15_ITCM_REGION); }
u32 SCC_GetDTCMregion() { return cp15_read(CP15_DTCM_REGION); }
void SCC_SetDTCMregion(u32 value) { cp15_write(CP15_DTCM_REGION, value); }

// ---- routines of several operations ---------------------------------------------------------------

u32 SCC1_02R6Size2Bytes(u32 size_field) {
  if (size_field <= 10) return KID_ALL_ONES;
  if (size_field >= 31) return 0;
  return 1u << (size_field + 1);
}

void SCC1_04SetupPURegion(u32 region, u32 value) {
  if (region < 8) katSCC_SetupPURegion[region](value);
}

void SCC1_01Enable(const t_ARM9MemRegion regions[8]) {
  u32 control = 0;  // the bits to set in the current control register
  u32 icache = 0, dcache = 0, wbuf = 0, iperm = 0, dperm = 0;
  for (u32 n = 0; n < 8; ++n) {
    const t_ARM9MemRegion& r = regions[n];
    if (r.ucRegionNumber != n) continue;
    if ((r.usSize & 1u) != 0) {
      SCC1_04SetupPURegion(n, r.usSize | (r.ulRegionDeclaration & ~0xFFFu));
      control |= CP15_CTRL_PU;
    }
    if (r.ucCachableI != 0) {
      control |= CP15_CTRL_ICACHE;
      icache |= 1u << n;
    }
    if (r.ucCachableD != 0) {
      control |= CP15_CTRL_DCACHE;
      dcache |= 1u << n;
    }
    if (r.ucBufferableD != 0) wbuf |= 1u << n;
    iperm |= (r.ucAccessPermissionsI & 0xFu) << (4 * n);
    dperm |= (r.ucAccessPermissionsD & 0xFu) << (4 * n);
  }
  SCC_SetupICache(icache);
  SCC_ResumeIPerm(iperm);
  SCC_SetupDCache(dcache);
  SCC_ResumeDPerm(dperm);
  SCC_SetupDBuffer(wbuf);
  SCC_Enable(control);
}

u32 SCC_IsCacheableAddress(u32 address) {
  for (int n = 7; n >= 0; --n) {
    const u32 reg = kReadRegion[n]();
    if (reg == 0) continue;
    const u64 base = reg & ~0x3Fu;
    const u64 size = 1ull << (((reg >> 1) & 0x1Fu) + 1);
    if (base <= address && address < base + size) return (cp15_read(CP15_DCACHE_BITS) >> n) & 1u;
  }
  return 0;
}

void SCC_CleanDCache() { each_index(CP15_OP_DCACHE_CLEAN_INDEX); }
void SCC_CleanAndFlushDCache() { each_index(CP15_OP_DCACHE_CLEAN_INVALIDATE_INDEX); }
void SCC_CleanDCacheArea(const t_DCacheArea* area) { each_line(area, SCC_CleanDCacheEntry); }
void SCC_CleanAndFlushDCacheArea(const t_DCacheArea* area) { each_line(area, SCC_CleanAndFlushDCacheEntry); }

void SCC_WaitForInterrupt() {
  SCC_DrainWriteBuffer();
  cp15_operation(CP15_OP_WAIT_FOR_INTERRUPT, 0);
}

u32 SCC_LockDownICacheArea(const t_DCacheArea* area) { return lock_down(CP15_ICACHE_LOCK, area, false); }
u32 SCC_LockDownDCacheArea(const t_DCacheArea* area) { return lock_down(CP15_DCACHE_LOCK, area, true); }

t_kidError SCC_LoadEnableITCM(const t_SCCTcmLoad* load) {
  SCC_Enable(CP15_CTRL_ITCM_ENABLE | CP15_CTRL_ITCM_LOAD);
  t_kidError result = KID_OK;
  for (u32 i = 0; i < load->ulCount; ++i) {
    const t_SCCTcmLoadEntry& e = load->ptEntries[i];
    u8* dst = cp15_itcm_ptr(e.ulDestination, e.ulSize);
    if (dst == nullptr || e.ulSource == 0) {
      result = KID_ERR_BAD_FUNCTION;  // outside the instruction TCM, or nothing to load
      continue;
    }
    std::memcpy(dst, bus_ptr(e.ulSource), e.ulSize);
  }
  SCC_SetControlReg(SCC_GetControlReg() & ~CP15_CTRL_ITCM_LOAD);
  return result;
}

t_kidError SCC_LoadEnableDTCM(const t_SCCTcmLoad* load) {
  const u32 size_code = (SCC_GetTCMSize() >> 18) & 0xFu;
  SCC_SetDTCMregion((load->ulBase & ~0xFFFu) | (size_code << 1));
  SCC_Enable(CP15_CTRL_DTCM_ENABLE | CP15_CTRL_DTCM_LOAD);
  for (u32 i = 0; i < load->ulCount; ++i) {
    const t_SCCTcmLoadEntry& e = load->ptEntries[i];
    if (e.ulSize == 0) continue;
    u8* dst = static_cast<u8*>(bus_ptr(e.ulDestination));
    if (e.ulSource == 0) {
      std::memset(dst, 0, e.ulSize);
    } else {
      std::memcpy(dst, bus_ptr(e.ulSource), e.ulSize);
    }
  }
  SCC_SetControlReg(SCC_GetControlReg() & ~CP15_CTRL_DTCM_LOAD);
  return KID_OK;
}

t_kidError SCC2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  if (init_data != nullptr) SCC1_01Enable(static_cast<const t_ARM9MemRegion*>(init_data));
  return KID_OK;
}

t_kidError SCC2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  SCC_CleanAndFlushDCache();
  SCC_Disable();
  return KID_OK;
}

t_kidIoctlResult SCC2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  u32* w = reinterpret_cast<u32*>(arg);
  auto* swap = reinterpret_cast<t_SCCPermSwap*>(arg);
  const auto* area = reinterpret_cast<const t_DCacheArea*>(arg);
  const u32 value = static_cast<u32>(arg);
  switch (code) {
    case 1: *w = SCC_GetControlReg(); return KID_OK;
    case 2: SCC_SetControlReg(value); return KID_OK;
    case 3: return SCC_LoadEnableITCM(reinterpret_cast<const t_SCCTcmLoad*>(arg));
    case 4: region_info(SCC_GetITCMregion(), w); return KID_OK;
    case 5: return SCC_LoadEnableDTCM(reinterpret_cast<const t_SCCTcmLoad*>(arg));
    case 6: region_info(SCC_GetDTCMregion(), w); return KID_OK;
    case 7: SCC_SetupICache(value); return KID_OK;
    case 8: SCC_ResumeIPerm(value); return KID_OK;
    case 9: SCC_PrefetchICacheLine(value); return KID_OK;
    case 10: SCC_FlushICacheEntry(value); return KID_OK;
    case 11: SCC_FlushICache(); return KID_OK;
    case 12:
      swap->aucBytes[4] = static_cast<u8>(swap_perm(SCC_GetIPerm, SCC_ResumeIPerm, swap->aucBytes[0], kPermFull));
      return KID_OK;
    case 13: swap_perm(SCC_GetIPerm, SCC_ResumeIPerm, swap->aucBytes[0], swap->aucBytes[4]); return KID_OK;
    case 14: SCC_SetupDCache(value); return KID_OK;
    case 15: SCC_ResumeDPerm(value); return KID_OK;
    case 16: SCC_SetupDBuffer(value); return KID_OK;
    case 17: SCC_FlushDCache(); return KID_OK;
    case 18: SCC_FlushDCacheEntry(value); return KID_OK;
    case 19:
      SCC_CleanDCacheEntry(value);
      SCC_DrainWriteBuffer();
      return KID_OK;
    case 20: SCC_CleanAndFlushDCache(); return KID_OK;
    case 21:
      SCC_CleanAndFlushDCacheEntry(value);
      SCC_DrainWriteBuffer();
      return KID_OK;
    case 22:
      swap->aucBytes[5] = static_cast<u8>(swap_perm(SCC_GetDPerm, SCC_ResumeDPerm, swap->aucBytes[0], kPermFull));
      return KID_OK;
    case 23: swap_perm(SCC_GetDPerm, SCC_ResumeDPerm, swap->aucBytes[0], swap->aucBytes[5]); return KID_OK;
    case 24: SCC_DrainWriteBuffer(); return KID_OK;
    case 25:
      // Dirty lines are cleaned before the cache is invalidated: nothing written is lost.
      SCC_CleanAndFlushDCache();
      SCC_WaitForInterrupt();
      return KID_OK;
    case 26:
      build_id_string();
      *reinterpret_cast<const char**>(arg) = acIdString;
      return KID_OK;
    case 27: *w = SCC_GetIDCode(); return KID_OK;
    case 28: *w = SCC_GetCacheType(); return KID_OK;
    case 29: *w = SCC_GetTCMSize(); return KID_OK;
    case 30: SCC_CleanDCache(); return KID_OK;
    case 31: return SCC_IsCacheableAddress(value) != 0 ? 16 : 0;
    case 32: case 34: SCC_CleanAndFlushDCacheArea(area); return KID_OK;
    case 33: SCC_CleanDCacheArea(area); return KID_OK;
    case 35:
      SCC_FlushICache();
      return SCC_LockDownICacheArea(area);
    case 36:
      SCC_CleanAndFlushDCacheArea(area);
      return SCC_LockDownDCacheArea(area);
    default: return KID_ERR_BAD_FUNCTION;
  }
}
