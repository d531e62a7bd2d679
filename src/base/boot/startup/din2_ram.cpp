// From the processor's reset to the start-up routine: the reset code (chip set-up from
// constant tables, the watchdog's reset flag, the mode stacks and vectors), the region
// initialiser with the protected area, the protection unit, and the external RAM's burst
// mode marker.
//
// Users: the reset (once per reset, interrupts masked, no kernel); din0_0Startup and the
// software restart call the region initialiser.
//
// Cold start or restart: the reset code copies the watchdog's "last reset was mine" bit
// into the protected area; the start-up routine then runs region mode 1 (cold start:
// everything cleared, the protected area too) or mode 2 (after a watchdog expiry: the
// protected area is kept). The software restart runs mode 2 as well.
//
// Host notes: the external bus interfaces, the bus arbiter and the RAM's own burst
// configuration have no model on the host (the arenas are plain memory), so the reset code
// writes only the registers of the chip models (clock unit, system controller, watchdog,
// time base) and the burst mode is its marker word alone. The image's variables are host
// data: the regions below are the arenas the image shares with hardware, and the start-up
// code's own variables and the error handler's protected words are put back by the same
// modes (driver data in mode 6, the protected words in mode 1).
#include <cstddef>
#include <cstring>

#include "drivers/dpw.h"
#include "drivers/kid.h"
#include "drivers/scc.h"
#include "drivers/timers.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "display/hsc.h"
#include "display/lcd.h"
#include "drivers/vde.h"
#include "env/env.h"
#include "pmu/dpc.h"
#include "klib/chainlist.h"
#include "klib/ost.h"
#include "trace/trace.h"
#include "platform/bus.h"
#include "audio/gaudio.h"
#include "battery/dbt.h"
#include "battery/hbat.h"
#include "clock/hclk.h"
#include "apps_general/tmdt.h"
#include "apps_settings/settings.h"
#include "drivers/dpw.h"
#include "had/had.h"
#include "camera/cam_driver.h"
#include "hwlayer/hwladm.h"
#include "hwlayer/hwlcsl.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwltra.h"
#include "pmu/dpc.h"
#include "pmu/heci.h"
#include "media_recorder/dsys.h"
#include "supervisor/upv.h"
#include "platform/cpu.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "storage/nvmgr.h"
#include "storage/pmg.h"
#include "startup_internal.h"

#include "chip/cp15.h"

// ---- the protected area -----------------------------------------------------------------------------
t_din_Protected* din2_Protected() { return static_cast<t_din_Protected*>(bus_ptr(DIN_PROTECTED_ADDR)); }

u8 din_DumpHidesWord(u32 address) {
  constexpr u32 kFirst = DIN_PROTECTED_ADDR + offsetof(t_din_Protected, a_spe_Chv1Code);
  constexpr u32 kEnd = kFirst + sizeof(t_din_Protected::a_spe_Chv1Code);
  return address + 4 > kFirst && address < kEnd ? 1 : 0;
}

// ---- the reset code -----------------------------------------------------------------------------------
namespace {

constexpr u32 kCguBase = 0x50500000;
constexpr u32 kCguDspCon = kCguBase + 0x00;
constexpr u32 kCguScCon = kCguBase + 0x04;
constexpr u32 kCguIssCon = kCguBase + 0x14;
constexpr u32 kCguCamCon = kCguBase + 0x1C;
constexpr u32 kCguGateIss = kCguBase + 0x20;
constexpr u32 kSconBase = 0x50504000;
constexpr u32 kSconSysVer = kSconBase + 0x00;
constexpr u32 kSconMux2 = kSconBase + 0x10;
constexpr u32 kTbuQbc = TBU_BASE + 0x00;
constexpr u32 kWdruTim = WDRU_BASE + 0x04;
constexpr u16 kWdruExpired = 0x8000;

// The clock unit: DSP, system, gates, sleep, dividers, imaging, camera, imaging gates.
constexpr u32 kClockTable[8] = {0x90A9, 0x02041DB8, 0x00200200, 0, 0x2AAAAAAA, 0x78, 0x13, 0x3F};
// The system controller: control words, multiplexers, pads (see step 13 of the reset).
constexpr u32 kSconTable[17] = {0x20000, 0x303, 4, 0x00550027, 0x1492, 0x056A5404, 0, 0x40000000, 0x94,
                                0,       0,     0x140, 0,   0xA5545515, 0x95545655, 0x05665575, 0};
// Register offsets of the system controller for words 0..16 of the table (0: not written).
constexpr u32 kSconRegs[17] = {0x04, 0x2C, 0x14, 0x08, 0x0C, 0x10, 0x40, 0x18, 0x1C,
                               0x20, 0,    0x24, 0x28, 0x30, 0x34, 0x38, 0x3C};

u32 check_baseband_id() {
  const u32 v = hw_read32(kSconSysVer);
  return ((v >> 8) & 0xFu) | ((v >> 16) << 4);
}

// Busy wait until the frame counter (quarter bits, counter / 4, 0..4,999) advanced by
// `units`. A reading below the previous one is the counter's wrap, counted at 4,950 as the
// reset code has always done: across a wrap the wait lasts up to 50 quarter bits longer,
// never shorter.
constexpr u32 kQuarterBitWrap = 4950;
void din2_WaitQuarterBits(u32 units) {
  u32 gone = 0;
  u32 prev = hw_read16(kTbuQbc) / 4;
  while (gone < units) {
    cpu_delay_ns(1000);
    const u32 now = hw_read16(kTbuQbc) / 4;
    gone += now >= prev ? now - prev : now + kQuarterBitWrap - prev;
    prev = now;
  }
}

void din2_ProgramClocks(u32 chip) {
  hw_write32(kCguDspCon, kClockTable[0] | (1u << 13));
  hw_write32(kCguScCon, kClockTable[1] | (1u << 16));
  hw_write32(kCguIssCon, kClockTable[5] | (chip == 5 ? 1u << 13 : 0));
  if (chip != 5) {
    hw_write32(kCguCamCon, kClockTable[6]);
    hw_write32(kCguGateIss, kClockTable[7]);
  }
  din2_WaitQuarterBits(200);
  for (u32 i = 0; i < 6; ++i) hw_write32(kCguBase + 4 * i, kClockTable[i]);
  if (chip != 5) {
    hw_write32(kCguCamCon, kClockTable[6]);
    hw_write32(kCguGateIss, kClockTable[7]);
  }
}

void din2_ProgramSystemController(u32 chip) {
  if (chip == 5) {
    // The older chip: the first control word takes the low half of word 9, words 0..8
    // go to the nine registers that follow it.
    hw_write32(kSconBase + 0x04, kSconTable[9] & 0xFFFF);
    for (u32 i = 0; i < 9; ++i) hw_write32(kSconBase + 0x08 + 4 * i, kSconTable[i]);
    return;
  }
  for (u32 i = 0; i < 16; ++i) {
    if (kSconRegs[i] != 0 && i != 6) hw_write32(kSconBase + kSconRegs[i], kSconTable[i]);
  }
  if (chip >= 11) {
    hw_write32(kSconBase + 0x3C, kSconTable[16]);
    hw_write32(kSconBase + 0x40, kSconTable[6]);
  }
}

// The external RAM left in burst mode by the previous run (marker in internal SRAM) is
// taken back to asynchronous mode before any RAM access.
void din2_LeaveBurstMode() {
  u32* marker = static_cast<u32*>(bus_ptr(SWMRS_Checker_Base));
  if (*marker == DIN_SWMRS_MARKER) *marker = 0;
}

}  // namespace

void SetStackPointers() {
  cp15_write(CP15_CONTROL, 0x78);  // protection unit, caches and TCMs off
  hw_write32(kSconMux2, hw_read32(kSconMux2) & ~0x30u);
  din2_LeaveBurstMode();
  din2_Protected()->v_din2_WatchdogExpired = (hw_read16(kWdruTim) & kWdruExpired) != 0 ? 1 : 0;
  const u32 chip = check_baseband_id();
  din2_ProgramClocks(chip);
  SetStackPointers_AfterReconf();
  din2_ProgramSystemController(chip);
  din0_0Startup(0);
}

// ---- the region table -----------------------------------------------------------------------------------
namespace {

constexpr u32 kExtRamBase = 0x30000000;
constexpr u32 kUncachedExtRam = 0x31F00000;
constexpr u32 kSramBase = 0x1C000000;
constexpr u32 kDtcmBase = 0x50700000;
constexpr u32 kTcmBytes = 16 * 1024;
constexpr u32 kProtectedEnd = DIN_PROTECTED_ADDR + DIN_PROTECTED_SIZE;

constexpr PU_ER kSramData = {PU_ER_ZI_BIT, 0, 0, 0, kSramBase, 54984};
// External RAM above the 4 KB of mode stacks: the image's data and the buffers it hands
// to hardware.
constexpr PU_ER kExtRamData = {PU_ER_ZI_BIT, 0, 0, 0, kExtRamBase + 0x1000, kUncachedExtRam - kExtRamBase - 0x1000};
constexpr PU_ER kUncachedData = {PU_ER_ZI_BIT, 0, 0, 0, kUncachedExtRam, DIN_PROTECTED_ADDR - kUncachedExtRam};
constexpr PU_ER kProtected = {PU_ER_PROTECTED_BIT | PU_ER_PRELOADED_BIT | PU_ER_ZI_BIT, DIN_PROTECTED_ADDR,
                              DIN_PROTECTED_ADDR, 0, DIN_PROTECTED_ADDR, DIN_PROTECTED_SIZE};
constexpr PU_ER kUncachedTop = {PU_ER_ZI_BIT, 0, 0, 0, kProtectedEnd, 0x32000000 - kProtectedEnd};
constexpr PU_ER kDtcmData = {PU_ER_ZI_BIT, 0, 0, 0, kDtcmBase, kTcmBytes};

constexpr u16 CB = PU_PU_CACHEABLE_BIT | PU_PU_BUFFERED_BIT;

}  // namespace

const PU_PU v_pu_tabPU[PU_NB_REGIONS] = {
    {PU_PU_NORMAL, 0, 0, 0x40000000, {}},
    {PU_PU_NORMAL, CB | PU_PU_READ_ONLY_BIT, 0x20000000, 30u << 20, {}},  // flash: code executed in place
    {PU_PU_NORMAL, PU_PU_BUFFERED_BIT, 0x21E00000, 2u << 20, {}},
    {PU_PU_NORMAL, CB, kSramBase, 64u << 10, {&kSramData}},
    {PU_PU_NORMAL, PU_PU_BUFFERED_BIT, 0x1C00F000, 4u << 10, {}},
    {PU_PU_NORMAL, CB, kExtRamBase, 32u << 20, {&kExtRamData}},
    {PU_PU_NORMAL, PU_PU_BUFFERED_BIT, kUncachedExtRam, 1u << 20, {&kUncachedData, &kProtected, &kUncachedTop}},
    {PU_PU_ITCM, 0, 0, kTcmBytes, {}},  // the vectors: installed on the core at every reset
    {PU_PU_DTCM, 0, kDtcmBase, kTcmBytes, {&kDtcmData}},
    {PU_PU_NOT_USED, 0, 0, 0, {}},
};

// ---- the region initialiser -----------------------------------------------------------------------------
u32 v_din2_InitRamLock = 0;

namespace {
// The data initialisers of the libraries whose state must not outlive a start: the error
// handler's bookkeeping, the trace, the kernel libraries, ENV, the sleep-veto word, the
// parameter manager's changed sections, the display engine's driver, the panel driver and
// the display handler, the camera driver, the NV manager. (The kernel sets itself up in RtkInitKernel; the
// processes in their initialisers, which the configuration runs.)
typedef void (*t_din2_DataInit)();
constexpr t_din2_DataInit a_din2_DataInit[] = {
    din3_InitData, tra_InitData, ost0_0InitSysTime, ost1_0InitTaskTimers, chainlist_InitData, hen_InitData,
    dpw_InitData, tmDrvGpio_InitData, tmDrvIic_InitData, heci_InitData, dpc_InitData, hwladm_InitData,
    gaudio_InitData, dbt_InitData, pmg_InitData, hbat_InitData,
    hcl_InitData, tmdt_InitData, set_InitData,
    VDE1_InitData, lcd_InitData, hsc_InitData,
    upv_InitLibraryData, dsys_InitData, tmDrvCam_InitData,
    Nvmgr0_Init,
    hwltra_InitData, hwlcsl_InitData, hwlgpm_InitData, hwlsyn_InitData,
    hwlrf_InitData,
};
}  // namespace

namespace {

// The protection unit's regions as they are written; entry 0 is the background region.
struct t_din2_MemRegion {
  u8 number;
  u8 cacheable;
  u8 bufferable;
  u8 access;
  u16 sizeCode;  // with bit 0 set: enabled
  u32 base;
};
constexpr t_din2_MemRegion din2_MEM_Region_ROM[8] = {
    {0, 0, 0, 1, 0x3B, 0}, {1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0},
    {4, 0, 0, 0, 0, 0},    {5, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0},
};
t_din2_MemRegion din2_MEM_Region[8];

constexpr u8 kPermFull = 3;

// The system-control-coprocessor driver's row (the hardware initialisation clears the
// driver table; the region initialiser needs the driver before and after it).
void din2_RegisterScc() { kid3apiSetup(SCC, SCC2_00Init, SCC2_01Reset, nullptr, nullptr, SCC2_04Ioctl); }

void din2_ProgramProtectionUnit() {
  t_din2_MemRegion work[8];
  for (u32 i = 0; i < 8; ++i) work[i] = din2_MEM_Region_ROM[i];
  for (u32 i = 0; i < PU_NB_REGIONS; ++i) {
    u16 code = 0;
    if (din2_106PUchk(&v_pu_tabPU[i], &code) != 0) break;
    const PU_PU& r = v_pu_tabPU[i];
    if (r.type != PU_PU_NORMAL || i == 0 || i >= 8) continue;
    work[i].cacheable = (r.attributes & PU_PU_CACHEABLE_BIT) != 0 ? 1 : 0;
    work[i].bufferable = (r.attributes & PU_PU_BUFFERED_BIT) != 0 ? 1 : 0;
    work[i].access = r.attributes != 0 ? 1 : 0;
    work[i].sizeCode = static_cast<u16>(code | 1u);
    work[i].base = r.addr;
  }
  t_ARM9MemRegion regions[8];
  for (u32 i = 0; i < 8; ++i) {
    din2_MEM_Region[i] = work[i];
    const u8 perm = work[i].access != 0 ? kPermFull : 0;
    regions[i] = t_ARM9MemRegion{work[i].number, work[i].cacheable, work[i].cacheable, work[i].bufferable,
                                 perm, perm, work[i].sizeCode, work[i].base};
  }
  din2_RegisterScc();
  if (kid3_00Init(SCC, 0, regions) != KID_OK) {
    din3_0GeneralDefense(DIN_NON_FATAL, DIN_ERR_SCC_INIT, 0, 0);
    return;
  }
  u32 control = 0;
  kid3_04Ioctl(SCC, 0, 1, reinterpret_cast<t_kidArg>(&control));
  kid3_04Ioctl(SCC, 0, 2, control | (1u << 14));  // round-robin cache replacement
}

void din2_InitExecutionRegion(const PU_ER& er, u8 mode) {
  if (er.imageLength != 0 && er.loadAddr != er.imageAddr && (er.attributes & PU_ER_PRELOADED_BIT) != 0) {
    std::memmove(bus_ptr(er.imageAddr), bus_ptr(er.loadAddr), er.imageLength);
  }
  const bool keep = mode == DIN_RAM_KEEP_PROTECTED && (er.attributes & PU_ER_PROTECTED_BIT) != 0;
  // The external RAM's data are megabytes: the arena hands its whole pages back zeroed.
  if (er.ZILength != 0 && (er.attributes & PU_ER_ZI_BIT) != 0 && !keep) arena_zero(bus_ptr(er.ZIAddr), er.ZILength);
}

void din2_InitRegionData(const PU_PU& r, u8 mode) {
  for (const PU_ER* er : r.tabER) {
    if (er == nullptr) break;
    din2_InitExecutionRegion(*er, mode);
  }
}

// A tightly coupled memory: present and large enough, then its data, then its base and size.
void din2_InitTcm(const PU_PU& r, u8 mode) {
  const bool itcm = r.type == PU_PU_ITCM;
  const u32 config = cp15_read(CP15_TCM_SIZE);
  if ((config & (itcm ? 1u << 2 : 1u << 14)) != 0) {
    din3_0GeneralDefense(DIN_FATAL, itcm ? DIN_ERR_ITCM_ABSENT : DIN_ERR_DTCM_ABSENT, 0, 0);
    return;
  }
  const u32 field = (config >> (itcm ? 6 : 18)) & 0xFu;
  const u32 bytes = field == 0 ? 0 : 1u << (field + 9);
  if (bytes < r.size) {
    din3_0GeneralDefense(DIN_FATAL, itcm ? DIN_ERR_ITCM_SIZE : DIN_ERR_DTCM_SIZE, 0, 0);
    return;
  }
  din2_InitRegionData(r, mode);
  din2_RegisterScc();
  const t_SCCTcmLoad load = {0, r.addr, 0, nullptr};
  kid3_04Ioctl(SCC, 0, itcm ? 3 : 5, reinterpret_cast<t_kidArg>(&load));
}

// The error handler's protected words and its word in external RAM (cleared with the
// external RAM's data at every start but the ones that keep it).
void din2_ClearProtectedWords() {
  s_din_InitStatus = 0;
  v_din_ErrorCode = 0;
  v_din_RestartCause = 0;
  v_din_BDRaised = 0;
  v_din_NbGeneralDefense = 0;
  hbat_ClearProtected();
  hen_ClearProtected();
  v_din_PC_Tracer_Presence = 0;
  v_din_TraceOnUart0 = 0;
}

}  // namespace

u32 din2_106PUchk(const PU_PU* region, u16* size_code) {
  u32 error = 0;
  if (region->size > 0x40000000u) {
    error = 6;
  } else {
    u64 rounded = 4096;
    u32 n = 12;
    for (u32 i = 0; i < 18 && rounded < region->size; ++i) {
      rounded <<= 1;
      ++n;
    }
    *size_code = static_cast<u16>((n - 1) << 1);
    if (region->addr % rounded != 0) error = 5;
  }
  if (error != 0) din3_0GeneralDefense(DIN_FATAL, DIN_ERR_REGION_CHECK + error, 0, 0);
  return error;
}

u8 din2_00InitRam(u8 mode) {
  switch (mode) {
    case DIN_RAM_UNLOCK:
      v_din2_InitRamLock = 0;
      break;
    case DIN_RAM_DRIVER_DATA:
      din0_InitStartupData();
      din1_InitIntData();
      v_din_RTKInitComplete = 0;
      v_din_TraceType = 0;
      // The variables of the libraries below the start-up, as the handset's data sections
      // would be set up again: nothing of the previous run is left in them.
      for (const t_din2_DataInit init : a_din2_DataInit) init();
      din2_ProgramProtectionUnit();
      break;
    case DIN_RAM_ALL:
    case DIN_RAM_KEEP_PROTECTED:
      for (const PU_PU& r : v_pu_tabPU) {
        u16 code = 0;
        if (din2_106PUchk(&r, &code) != 0) break;
        if (r.type == PU_PU_NOT_USED) continue;
        if (r.type == PU_PU_NORMAL) {
          din2_InitRegionData(r, mode);
        } else if (r.type == PU_PU_ITCM || r.type == PU_PU_DTCM) {
          din2_InitTcm(r, mode);
        } else {
          din3_0GeneralDefense(DIN_FATAL, DIN_ERR_REGION_TYPE, 0, 0);
        }
      }
      if (mode == DIN_RAM_ALL) din2_ClearProtectedWords();
      v_din_ErrorByMacro = 0;
      // The image lays its memory out again at the same addresses: the buffers in
      // external RAM, and the kernel's pools and task stacks (never cleared here: the
      // kernel configuration clears what it lays out).
      arena_release_all(ARENA_EXT_RAM);
      arena_release_all(ARENA_HOST);
      break;
    default:
      break;
  }
  v_dbg_MsgHistoryIdx = 0;
  return 0;
}

// ---- burst mode -------------------------------------------------------------------------------------------
void din2_97EnableUtRamBurstMode() {
  // The RAM's own burst configuration has no model; the marker tells the next reset.
  *static_cast<u32*>(bus_ptr(SWMRS_Checker_Base)) = DIN_SWMRS_MARKER;
}

u32 din2_107SetCramTemperatureRefresh(u32 value) { return value; }
