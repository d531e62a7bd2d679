// Interrupt controller driver.
//
// Each source 0..31 belongs to exactly one priority class, the class of the level in
// its control byte (kaucChip2Prio); the mask register always holds
//   NOT (enabled sources AND union of the classes more urgent than the current class),
// so with nothing raised (class 8) every enabled source is open, and raising the current
// priority to a level opens only more urgent levels and the FIQ source. Exactly one
// source at most has level 7 (the FIQ source); its routine and source entry are
// preloaded for the FIQ entry. All table and mask updates run with IRQ and FIQ masked.
#include "drivers/intc.h"

#include <array>

#include "kid_internal.h"
#include "platform/bus.h"

namespace {

constexpr u32 kRegVector = INTC_BASE + 0x00;
constexpr u32 kRegLevel = INTC_BASE + 0x04;
constexpr u32 kRegEoi = INTC_BASE + 0x08;
constexpr u32 kRegGhost = INTC_BASE + 0x0C;
constexpr u32 kRegMask = INTC_BASE + 0x10;
constexpr u32 kRegStatus = INTC_BASE + 0x14;
constexpr u32 kRegGlobal = INTC_BASE + 0x18;
constexpr u32 kRegRaw = INTC_BASE + 0x1C;
constexpr u32 kRegClock = 0x50500008;  // clock enables of the system devices, bit 0 = controller
constexpr u32 kEoi = 0x80;
constexpr u32 kClasses = 9;
constexpr u32 kClassNone = 8;

u32 reg_control(u32 source) { return INTC_BASE + 0x80 + 4 * source; }

// The chip's interrupt map: owner and register base of every source.
constexpr t_kidDevAddrTblElm src(u32 n, t_kidDevType type, u8 inst, u32 base) {
  return t_kidDevAddrTblElm{static_cast<u8>(type), inst, static_cast<u8>(n), 0, base, 0, 0};
}
constexpr t_kidDevAddrTblElm none(u32 n) { return t_kidDevAddrTblElm{0xFF, 0, static_cast<u8>(n), 0, 0, 0, 0}; }

constexpr t_kidDevAddrTblElm katKidDevAddrTbl[INTC_ALL_SOURCES] = {
    src(0, EXTINT, 0, 0x50303000), src(1, EXTINT, 1, 0x50303000), src(2, EXTINT, 2, 0x50303000),
    src(3, MSI, 0, 0x5040D000),    none(4),                       src(5, ISS2INT, 1, 0x50290000),
    src(6, IIC, 1, 0x5040F000),    src(7, MAG, 0, 0x5040E000),    src(8, GIU, 0, 0x5040B000),
    src(9, CSL, 0, 0x50301000),    src(10, ISS2INT, 0, 0x50290000), src(11, IIS, 0, 0x50307000),
    none(12),                      src(13, USBHS, 0, 0x50600000), src(14, JTAG, 0, 0),
    src(15, JTAG, 0, 0),           src(16, KBS, 0, 0x50308000),   src(17, SCTU, 1, 0x5040A000),
    src(18, SCTU, 0, 0x50409000),  src(19, PIO, 0, 0x60100000),   src(20, TBU, 0, 0x50501000),
    src(21, TBU, 1, 0x50501000),   src(22, UART, 1, 0x50404000),  src(23, UART, 0, 0x50403000),
    src(24, SPI, 2, 0x50402000),   src(25, SPI, 1, 0x50401000),   src(26, SPI, 0, 0x50400000),
    src(27, FCI, 0, 0x50407000),   src(28, IIC, 0, 0x50405000),   src(29, DMAU, 0, 0x50100000),
    src(30, USIM, 0, 0x50406000),  src(31, PDCU, 0, 0x50502000),  src(32, CAM, 0, 0x50210000),
    src(33, JDU, 0, 0x50200000),   src(34, VDE, 0, 0x50230000),   src(35, IPP, 0, 0x50220000),
    src(36, ISS2ADN, 0, 0x50240000), src(37, ISS2ADN, 1, 0x50250000), src(38, ISS2ADN, 2, 0x50260000),
    src(39, ISS2ADN, 3, 0x50270000), src(40, ISS2ISA, 0, 0x502A0000), none(41),
    none(42),
};

struct Priority {
  std::array<u32, kClasses> class_mask{};  // one bit per source
  u32 enabled = 0;
  u32 current = kClassNone;
};

Priority g_prio;

// The fast interrupt's routine and source entry, as the FIQ mode's banked registers
// would hold them.
struct FiqBank {
  t_KID1IST ist;
  t_kidDevAddrTblElm* entry;
};
FiqBank g_fiq = {};

u32 class_of_level(u32 level) { return kaucChip2Prio[level & 7]; }

void write_mask() {
  hw_write32(kRegMask, ~(g_prio.enabled & INTC1_49GetMaskOfCurrentPrio()));
}

void INTC1_SetupFIQ(u32 source) {
  g_fiq.ist = atKidIntRouting[source].pfnIST;
  g_fiq.entry = atKidIntRouting[source].ptDevAddrElm;
}

void write_level(u32 source, u32 level) {
  const u8 cntl = hw_read8(reg_control(source));
  hw_write8(reg_control(source), static_cast<u8>((cntl & ~7u) | (level & 7u)));
}

// Puts every source into the class of the level its control byte holds.
void rebuild_classes() {
  g_prio.class_mask.fill(0);
  for (u32 s = 0; s < INTC_SOURCES; ++s) INTC1_41SetMemberOfPrioClass(s, class_of_level(hw_read8(reg_control(s))));
}

}  // namespace

const u8 kaucChip2Prio[9] = {1, 2, 3, 4, 5, 6, 7, 0, 8};
const u8 kaucPrio2Chip[9] = {7, 0, 1, 2, 3, 4, 5, 6, 8};

t_kidDevAddrTblElm atKidDevAddrTbl[INTC_ALL_SOURCES];
t_INTCRouting atKidIntRouting[INTC_ALL_SOURCES];
t_kidIOServTblElm atIOServTbl_INTC;

// ---- priority classes -----------------------------------------------------------------------

void INTC1_40InitPrio() {
  g_prio = Priority{};
  g_fiq = FiqBank{};
}

void INTC1_41SetMemberOfPrioClass(u32 source, u32 prio_class) {
  if (source < INTC_SOURCES && prio_class < kClasses) g_prio.class_mask[prio_class] |= 1u << source;
}

void INTC1_42ResetMemberOfPrioClass(u32 source, u32 prio_class) {
  if (source < INTC_SOURCES && prio_class < kClasses) g_prio.class_mask[prio_class] &= ~(1u << source);
}

u32 INTC1_43GetMaskFromPrioClass(u32 prio_class) { return prio_class < kClasses ? g_prio.class_mask[prio_class] : 0; }

void INTC1_45EnableIID(u32 source) {
  if (source < INTC_SOURCES) g_prio.enabled |= 1u << source;
}

void INTC1_46DisableIID(u32 source) {
  if (source < INTC_SOURCES) g_prio.enabled &= ~(1u << source);
}

u32 INTC1_47GetCurrentEnabled() { return g_prio.enabled; }

void INTC1_48SetNewPriority(u32 prio_class) {
  if (prio_class < kClasses) g_prio.current = prio_class;
}

u32 INTC1_49GetMaskOfCurrentPrio() {
  u32 open = 0;
  for (u32 c = 0; c < g_prio.current && c < kClasses; ++c) open |= g_prio.class_mask[c];
  return open;
}

u32 INTC1_50GetCurrentPriority() { return g_prio.current; }

bool INTC1_51TestPriorities(u32 prio_class) { return prio_class < g_prio.current; }

// ---- routing ------------------------------------------------------------------------------------

void INTC1_00InitRoutingTables() {
  const u32 saved = SC1_11SuspendInterrupts();
  for (u32 i = 0; i < INTC_ALL_SOURCES; ++i) {
    atKidDevAddrTbl[i] = katKidDevAddrTbl[i];
    atKidIntRouting[i] = t_INTCRouting{nullptr, &atKidDevAddrTbl[i]};
  }
  INTC1_40InitPrio();
  SC1_12ResumeInterrupts(saved);
}

t_kidError INTC1_17RegisterIST(u32 source, t_KID1IST ist) {
  if (source >= INTC_ALL_SOURCES) return KID_OK;
  const u32 saved = SC1_11SuspendInterrupts();
  atKidIntRouting[source].pfnIST = ist;
  SC1_12ResumeInterrupts(saved);
  return KID_OK;
}

t_kidError INTC1_18DeRegisterIST(u32 source) { return INTC1_17RegisterIST(source, nullptr); }

void INTC1_04EnableIID(u32 source) {
  if (source >= INTC_SOURCES) return;
  const u32 saved = SC1_11SuspendInterrupts();
  INTC1_45EnableIID(source);
  write_mask();
  SC1_12ResumeInterrupts(saved);
}

void INTC1_03DisableIID(u32 source) {
  if (source >= INTC_SOURCES) return;
  const u32 saved = SC1_11SuspendInterrupts();
  INTC1_46DisableIID(source);
  write_mask();
  SC1_12ResumeInterrupts(saved);
}

void INTC1_01SetPriorityLevel(u32 source, u32 mode, u32 level) {
  if (source >= INTC_SOURCES) return;
  if (mode == INTC_LEVEL_FIQ || level == INTC_LEVEL_FIQ) {
    level = INTC_LEVEL_FIQ;
    // Only one FIQ source: the previous one drops to level 0.
    for (u32 s = 0; s < INTC_SOURCES; ++s) {
      if ((hw_read8(reg_control(s)) & 7u) == INTC_LEVEL_FIQ) {
        const u32 saved = SC1_11SuspendInterrupts();
        INTC1_42ResetMemberOfPrioClass(s, class_of_level(INTC_LEVEL_FIQ));
        write_level(s, 0);
        INTC1_41SetMemberOfPrioClass(s, class_of_level(0));
        SC1_12ResumeInterrupts(saved);
        break;
      }
    }
    const u32 saved = SC1_11SuspendInterrupts();
    INTC1_SetupFIQ(source);
    SC1_12ResumeInterrupts(saved);
  }
  const u32 saved = SC1_11SuspendInterrupts();
  INTC1_42ResetMemberOfPrioClass(source, class_of_level(hw_read8(reg_control(source))));
  write_level(source, level);
  INTC1_41SetMemberOfPrioClass(source, class_of_level(level));
  write_mask();
  SC1_12ResumeInterrupts(saved);
}

u32 INTC1_02GetPriorityLevel(u32 source) {
  if (source >= INTC_SOURCES) return 0;
  return hw_read8(reg_control(source)) & 7u;
}

u32 INTC1_06SetInterruptPriority(u32 level) {
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 previous = kaucPrio2Chip[g_prio.current];
  if (level <= kClassNone) {
    const u32 wanted = kaucChip2Prio[level];
    if (INTC1_51TestPriorities(wanted)) {
      INTC1_48SetNewPriority(wanted);
      write_mask();
    }
  }
  SC1_12ResumeInterrupts(saved);
  return previous;
}

void INTC1_10ResetInterruptPriority(u32 level) {
  if (level > kClassNone) return;
  const u32 saved = SC1_11SuspendInterrupts();
  INTC1_48SetNewPriority(kaucChip2Prio[level]);
  write_mask();
  SC1_12ResumeInterrupts(saved);
}

u32 INTC1_08GetInterruptMask() { return g_prio.enabled; }

t_KID1IST INTC1_11GiveServiceRoutingEntry(u32 index) {
  return index < INTC_ALL_SOURCES ? atKidIntRouting[index].pfnIST : nullptr;
}

t_kidDevAddrTblElm* INTC1_12GiveDeviceAddressEntry(u32 index) {
  return index < INTC_ALL_SOURCES ? &atKidDevAddrTbl[index] : nullptr;
}

t_kidError INTC1_20ExecIST(u32 index) {
  if (index >= INTC_ALL_SOURCES || atKidIntRouting[index].pfnIST == nullptr) return KID_OK;
  atKidIntRouting[index].pfnIST(atKidIntRouting[index].ptDevAddrElm);
  return KID_OK;
}

t_kidError INTC1_19UnexpectedRequest(t_kidDevAddrTblElm* source, t_kidIOServTblElm* element) {
  if (element != nullptr && element->pfnOnError != nullptr) {
    element->pfnOnError(static_cast<t_kidDevType>(source->ktDevType), source->ktDevInst, KID_ERR_UNEXPECTED_REQUEST);
  }
  return KID_ST_ABORTED;
}

t_kidError INTC1_23ExecOnError(t_kidDevAddrTblElm* source, t_kidIOServTblElm* element, t_kidError code) {
  const t_kidError answer =
      element->pfnOnError != nullptr
          ? element->pfnOnError(static_cast<t_kidDevType>(source->ktDevType), source->ktDevInst, code)
          : KID_ST_ABORTED;
  if (answer == KID_ST_ABORTED) rtb_abort_active_and_continue(element);
  return answer;
}

// ---- interrupt entries ----------------------------------------------------------------------

void INTC1_ISR_irq() {
  const u32 raw1 = hw_read32(kRegRaw);
  const u32 raw2 = hw_read32(kRegRaw);
  u32 source = hw_read8(kRegVector) / 4u;
  if (raw1 != raw2) source = 31u - static_cast<u32>(__builtin_clz(raw1 ^ raw2));
  if (source < INTC_ALL_SOURCES) {
    const t_INTCRouting r = atKidIntRouting[source];
    if (r.pfnIST != nullptr) {
      r.ptDevAddrElm->ulLrOnIrqEntry = 0;  // no return address to record on the host
      r.pfnIST(r.ptDevAddrElm);
    }
  }
  hw_write8(kRegEoi, kEoi);
}

void INTC1_ISR_fiq() {
  if (g_fiq.ist != nullptr) g_fiq.ist(g_fiq.entry);
}

// ---- driver entries ---------------------------------------------------------------------------

t_kidError INTC2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  INTC1_00InitRoutingTables();
  RTB1_12ClearIOServTbl(&atIOServTbl_INTC, INTC_BASE);
  hw_write32(kRegClock, hw_read32(kRegClock) | 1u);
  if (init_data != nullptr) {
    const auto* rec = static_cast<const t_INTCInitData*>(init_data);
    const u32 saved = SC1_11SuspendInterrupts();
    hw_write32(kRegMask, rec->mask);
    hw_write8(kRegGhost, static_cast<u8>(rec->ghost));
    hw_write8(kRegGlobal, static_cast<u8>(rec->gCntl));
    for (u32 s = 0; s < INTC_SOURCES; ++s) hw_write8(reg_control(s), static_cast<u8>(rec->tINTCCNTLInitData[s].cntl));
    SC1_12ResumeInterrupts(saved);
  }
  rebuild_classes();
  return KID_OK;
}

t_kidError INTC2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  hw_write32(kRegMask, 0xFFFFFFFF);
  INTC1_00InitRoutingTables();
  hw_write8(kRegGhost, 0);
  hw_write8(kRegGlobal, 0);
  for (u32 s = 0; s < INTC_SOURCES; ++s) hw_write8(reg_control(s), 0);
  rebuild_classes();
  // End every interrupt still in service (bounded: there are at most 8 levels).
  for (u32 i = 0; i < 16 && (hw_read8(kRegLevel) & 7u) != 7u; ++i) hw_write8(kRegEoi, kEoi);
  hw_write32(kRegClock, hw_read32(kRegClock) & ~1u);
  return KID_OK;
}

t_kidIoctlResult INTC2_04Ioctl(t_kidDevType, t_kidDevInst source, t_kidFuncCode code, t_kidArg arg) {
  switch (code) {
    case 1: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      atIOServTbl_INTC.pfnOnError = r->pfnOnError;
      INTC1_17RegisterIST(source, r->pfnIST);
      hw_write8(kRegGhost, static_cast<u8>(source));
      return KID_OK;
    }
    case 2: INTC1_18DeRegisterIST(hw_read8(kRegGhost)); return KID_OK;
    case 3: {
      u32* out = reinterpret_cast<u32*>(arg);
      out[0] = hw_read32(kRegStatus);
      out[1] = 0;
      return KID_OK;
    }
    case 4: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      INTC1_17RegisterIST(source, r->pfnIST);
      INTC1_01SetPriorityLevel(source, r->usIMode, r->usILevel);
      return KID_OK;
    }
    case 5:
      INTC1_03DisableIID(source);
      INTC1_18DeRegisterIST(source);
      return KID_OK;
    case 6: INTC1_04EnableIID(source); return KID_OK;
    case 7: INTC1_03DisableIID(source); return KID_OK;
    case 8: return INTC1_06SetInterruptPriority(static_cast<u32>(arg));
    case 9: return KID_ERR_NOT_SUPPORTED;
    case 10: return INTC1_08GetInterruptMask();
    case 11: INTC1_01SetPriorityLevel(source, 0, static_cast<u32>(arg)); return KID_OK;
    case 12: return INTC1_02GetPriorityLevel(source);
    case 13: atIOServTbl_INTC.pfnOnError = reinterpret_cast<t_KID1ERR>(SC1_30Int2ErrProc(arg)); return KID_OK;
    case 14:
      if (arg >= INTC_ALL_SOURCES) return KID_ALL_ONES;
      return reinterpret_cast<t_kidIoctlResult>(&atKidDevAddrTbl[arg]);
    default: return KID_ERR_BAD_FUNCTION;
  }
}
