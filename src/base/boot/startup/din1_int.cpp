// The interrupt source table: hooking, enabling and disabling sources through their
// drivers, the dispatcher, the handlers of the two system timers and the PIO, the error
// callbacks given to the drivers and the unit set-up of the interrupt states.
//
// Users: the start-up's hardware initialisation (unit set-up, the timer hooks), the
// hardware layer (frame interrupts), handler processes that hook a source, the fatal path
// (disable everything). Load: a few calls at start; the dispatcher runs for every
// interrupt of a table-served source.
//
// Concurrency: the table and the hooks change with interrupt requests masked, or before
// the kernel runs. The dispatcher runs in IRQ mode and enables IRQ around the handler.
#include <array>

#include "hwlayer/hwlgpm.h"
#include "drivers/cgu.h"
#include "drivers/csl_iis.h"
#include "drivers/dmau.h"
#include "drivers/fci.h"
#include "drivers/iic.h"
#include "drivers/intc.h"
#include "drivers/iss2int.h"
#include "drivers/kbs.h"
#include "drivers/vde.h"
#include "power/dpw_pm.h"
#include "rema/rema.h"
#include "drivers/pins.h"
#include "drivers/timers.h"
#include "drivers/uart.h"
#include "sim/usim.h"
#include "init/defense.h"
#include "had/had.h"
#include "imaging/iss.h"
#include "imaging/jdu.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "klib/ost.h"
#include "platform/bus.h"
#include "startup/din_int.h"
#include "startup/startup.h"
#include "startup_internal.h"

// ---- the table ---------------------------------------------------------------------------------------
namespace {

constexpr t_din1_IntEntry entry(t_KID1IST handler, u16 level, u16 mode = DIN_INT_MODE_TABLE) {
  return t_din1_IntEntry{handler, level, mode, din1_1UnInitInt, 0, 0, DIN_INT_UNKNOWN};
}

// Sources whose driver is not part of the image yet keep din1_1UnInitInt as their handler
// (an interrupt from them is reported) until that driver brings its routine: the USB
// controller (13) and the camera (32). The sound serial interface (11) is served by its own routine once its
// user registers it; the flash-card interface (27) by its own routine once the card handler
// routes it.
constexpr std::array<t_din1_IntEntry, DIN_NB_INT_SOURCES> kInitialTable = [] {
  std::array<t_din1_IntEntry, DIN_NB_INT_SOURCES> t{};
  t[0] = entry(EXTINT1_00IST, 6);
  t[1] = entry(EXTINT1_00IST, 5);
  t[2] = entry(EXTINT1_00IST, 6);
  t[3] = entry(din1_1UnInitInt, 6);
  t[4] = entry(din1_1UnInitInt, 6);
  t[5] = entry(ISS2INT1_00IST, 2);
  t[6] = entry(IIC1_00IST, 5);
  t[7] = entry(din1_1UnInitInt, 6);
  t[8] = entry(din1_1UnInitInt, 6);
  t[9] = entry(CSL1_00IST, 1);
  t[10] = entry(ISS2INT1_00IST, 4);
  t[11] = entry(IIS1_00DST, 3, DIN_INT_MODE_DRIVER);
  t[12] = entry(din1_1UnInitInt, 3);
  t[13] = entry(din1_1UnInitInt, 3);
  t[14] = entry(din1_1UnInitInt, 6);
  t[15] = entry(din1_1UnInitInt, 6);
  t[16] = entry(KBS1_00IST, 6);
  t[17] = entry(din1_3Timer1Treatment, 6);
  t[18] = entry(din1_2Timer0Treatment, 5);
  t[19] = entry(din1_6PioTreatment, 4);
  t[20] = entry(din1_1FrameTreatment, 3);
  t[21] = entry(din1_8Fint1Treatment, 1);
  t[22] = entry(din2_76HWLtrace_UART, 5);
  t[23] = entry(din2_76HWLtrace_UART, 5);
  t[24] = entry(SPI1_00IST, 6);
  t[25] = entry(SPI1_00IST, 6);
  t[26] = entry(SPI1_00IST, 6);
  t[27] = entry(FCI1_00DST, 6);
  t[28] = entry(IIC1_00IST, 5);
  t[29] = entry(din2_75HWLtrace_DMAU, 2);
  t[30] = entry(USIM1_00IST, 6);
  t[31] = entry(din2_74HWLtrace_PDCU_IST_RTK, 2);
  t[32] = entry(din1_1UnInitInt, 4);
  t[33] = entry(din1_1UnInitInt, 4, DIN_INT_MODE_DRIVER);
  t[34] = entry(din1_1UnInitInt, 4, DIN_INT_MODE_DRIVER);
  t[35] = entry(IPP1_00IST, 4, DIN_INT_MODE_DRIVER);
  return t;
}();

// How each source is registered with its driver, in the order sources are enabled.
struct t_din1_Registration {
  u8 source;
  u8 devType;                // owner's row of the driver table
  u8 instance;
  u8 ctlInt;                 // registration control for interrupt service
  u8 ctlDma;                 // for DMA service (0: none)
  u8 ctlOff;                 // deregistration control
  const u8* transferMode;    // serial sources: 0 DMA, 1 interrupt, else not registered here
  t_KID1ERR pfnOnError;
  t_KID1IST pfnOwnIST;       // the driver's own routine (entry mode 0), interrupt service
  t_KID1IST pfnOwnDST;       // the driver's own routine, DMA service
  t_KID1PRO pfnProgressInt;
  t_KID1PRO pfnProgressDma;
};

constexpr t_din1_Registration kRegistration[] = {
    {0, EXTINT, 0, 1, 0, 2, nullptr, din1_01ErrIntExt0, EXTINT1_00IST, nullptr, nullptr, nullptr},
    {1, EXTINT, 1, 1, 0, 2, nullptr, din1_03ErrIntExt1, EXTINT1_00IST, nullptr, nullptr, nullptr},
    {2, EXTINT, 2, 1, 0, 2, nullptr, din1_05ErrIntExt2, EXTINT1_00IST, nullptr, nullptr, nullptr},
    {9, CSL, 0, 1, 0, 3, nullptr, din1_07ErrIntCsl, CSL1_00IST, nullptr, CSL1_05INTProgress, nullptr},
    // The imaging block's combiner routes its low line (source 10) with control 3, its high
    // line (source 5) with control 2.
    {10, ISS2INT, 0, 3, 0, 4, nullptr, din1_58ErrIntIss2Low, ISS2INT1_00IST, nullptr, nullptr, nullptr},
    {5, ISS2INT, 0, 2, 0, 4, nullptr, din1_59ErrIntIss2High, ISS2INT1_00IST, nullptr, nullptr, nullptr},
    // The sound serial interface registers with its control 1 (2 deregisters it).
    {11, IIS, 0, 0, 1, 2, nullptr, din1_53ErrIntIIS, nullptr, IIS1_00DST, nullptr, IIS1_05DMAProgress},
    {16, KBS, 0, 1, 0, 2, nullptr, din1_21ErrIntKbs, KBS1_00IST, nullptr, nullptr, nullptr},
    {17, SCTU, 1, 3, 0, 4, nullptr, din1_23ErrIntSctu1, SCTU1_00IST, nullptr, nullptr, nullptr},
    {18, SCTU, 0, 3, 0, 4, nullptr, din1_22ErrIntSctu0, SCTU1_00IST, nullptr, nullptr, nullptr},
    {19, PIO, 0, 1, 0, 2, nullptr, din1_27ErrIntPio, nullptr, nullptr, nullptr, nullptr},
    {20, TBU, 0, 2, 0, 3, nullptr, din1_29ErrIntFrame0, din1_1FrameTreatment, nullptr, nullptr, nullptr},
    {21, TBU, 1, 2, 0, 3, nullptr, din1_31ErrIntFrame1, din1_8Fint1Treatment, nullptr, nullptr, nullptr},
    {22, UART, 1, UART_CTRL_ROUTE_INT, UART_CTRL_ROUTE_DMA, UART_CTRL_SHUTDOWN, &a_din1_uartMode[1],
     din1_33ErrIntUart1, UART1_00IST, UART1_00DST, UART1_05INTProgress, UART1_05DMAProgress},
    {23, UART, 0, UART_CTRL_ROUTE_INT, UART_CTRL_ROUTE_DMA, UART_CTRL_SHUTDOWN, &a_din1_uartMode[0],
     din1_33ErrIntUart1, UART1_00IST, UART1_00DST, UART1_05INTProgress, UART1_05DMAProgress},
    {24, SPI, 2, SPI_CTRL_ROUTE_INT, SPI_CTRL_ROUTE_DMA, SPI_CTRL_UNROUTE, &a_din1_spiMode[2], din1_54ErrIntSpi2,
     SPI1_00IST, SPI1_00DST, SPI1_05INTProgress, SPI1_05DMAProgress},
    {25, SPI, 1, SPI_CTRL_ROUTE_INT, SPI_CTRL_ROUTE_DMA, SPI_CTRL_UNROUTE, &a_din1_spiMode[1], din1_55ErrIntSpi1,
     SPI1_00IST, SPI1_00DST, SPI1_05INTProgress, SPI1_05DMAProgress},
    {26, SPI, 0, SPI_CTRL_ROUTE_INT, SPI_CTRL_ROUTE_DMA, SPI_CTRL_UNROUTE, &a_din1_spiMode[0], din1_56ErrIntSpi0,
     SPI1_00IST, SPI1_00DST, SPI1_05INTProgress, SPI1_05DMAProgress},
    {6, IIC, 1, 1, 0, 3, nullptr, tmDrvIic_OnError, IIC1_00IST, nullptr, IIC1_05INTProgress, nullptr},
    {28, IIC, 0, 1, 0, 3, nullptr, tmDrvIic_OnError, IIC1_00IST, nullptr, IIC1_05INTProgress, nullptr},
    {29, DMAU, 0, 1, 0, 2, nullptr, din1_47ErrIntDMAUnit, DMAU1_00IST, nullptr, DMAU1_05DMAProgress, nullptr},
    {30, USIM, 0, 1, 2, 3, &a_din1_simMode[0], din1_49ErrIntUSIMUnit, USIM1_00IST, USIM1_00DST, USIM1_05INTProgress,
     USIM1_05DMAProgress},
    {31, PDCU, 0, 1, 0, 7, nullptr, din1_51ErrIntPdcu, nullptr, nullptr, nullptr, nullptr},
};

u32 one_bit_source(u32 mask) { return static_cast<u32>(__builtin_ctz(mask)); }
bool one_bit(u32 mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

t_din1_IntEntry& entry_of(u32 source) { return a_din1_AddrPtrInt[source]; }

// Registers one source with its driver; true when the driver accepted.
bool din1_Register(const t_din1_Registration& r) {
  const t_din1_IntEntry& e = entry_of(r.source);
  const bool tdma = r.source == 20 || r.source == 21;
  if (tdma && e.usMode != DIN_INT_MODE_TABLE) din3_0GeneralDefense(DIN_FATAL, DIN_ERR_TDMA_MODE, 0, 0);
  bool dma = false;
  if (r.transferMode != nullptr) {
    if (*r.transferMode > 1) return false;  // the serial and SIM drivers register themselves
    dma = *r.transferMode == 0;
  } else {
    dma = r.ctlInt == 0;
  }
  const u8 control = dma ? r.ctlDma : r.ctlInt;
  if (control == 0) return false;
  t_kidSetRoutingServ routing{};
  routing.pfnIST = e.usMode == DIN_INT_MODE_TABLE ? InterruptHandler_IRQ : (dma ? r.pfnOwnDST : r.pfnOwnIST);
  routing.usILevel = e.usLevel;
  routing.usIMode = 0;
  routing.pfnOnError = r.pfnOnError;
  routing.pfnProgress = dma ? r.pfnProgressDma : r.pfnProgressInt;
  return kid3_04Ioctl(r.devType, r.instance, control, reinterpret_cast<t_kidArg>(&routing)) == KID_OK;
}

// The default levels that replace a level of 8 or more.
u16 default_level(u32 mask) {
  switch (mask) {
    case DIN_MASK_EXTINT1:
    case DIN_MASK_TIMER0: return 5;
    default: return 6;
  }
}

}  // namespace

t_din1_IntEntry a_din1_AddrPtrInt[DIN_NB_INT_SOURCES];
u8 a_din1_uartMode[2];
u8 a_din1_simMode[1];
u8 a_din1_spiMode[3];

t_din_Hook p_din_AddressPioInt = nullptr;
t_din_Hook p_din_AddressFrameIntSaved = nullptr;
t_din_Hook p_din_AddressFint1Saved = nullptr;
t_din_Hook p_din_AddressPioIntSaved = nullptr;
t_din_Hook p_din_Tim0Chan0Int = nullptr;
t_din_Hook p_din_Tim0Chan1Int = nullptr;
t_din_Hook p_din_Tim0Chan2Int = nullptr;
t_din_Hook p_din_Tim0Chan3Int = nullptr;
t_din_Hook p_din_Tim1Chan0Int = nullptr;
t_din_Hook p_din_Tim1Chan1Int = nullptr;
t_din_Hook p_din_Tim1Chan2Int = nullptr;
t_din_Hook p_din_Tim1Chan3Int = nullptr;
u8 v_din1_KbsTick = 0;
u8 v_din1_KbsMasked = 0;

// The configuration records of the two system timers (their reload counts, written by
// din2_05SetInterruptFunction when a timer's interrupt is hooked).
const u32 a_din1_timerInt[2] = {0xFFFF, 0xFFFF};

void din1_InitIntData() {
  for (u32 s = 0; s < DIN_NB_INT_SOURCES; ++s) a_din1_AddrPtrInt[s] = kInitialTable[s];
  a_din1_uartMode[0] = 3;
  a_din1_uartMode[1] = 3;
  a_din1_simMode[0] = 2;
  a_din1_spiMode[0] = 2;
  a_din1_spiMode[1] = 2;
  a_din1_spiMode[2] = 2;
  p_din_AddressFrameInt = din0_5NullProcedure;
  p_din_AddressFint1 = din0_5NullProcedure;
  p_din_AddressPioInt = nullptr;  // an interrupt without routine is reported (din1_6PioTreatment)
  p_din_AddressFrameIntSaved = nullptr;
  p_din_AddressFint1Saved = nullptr;
  p_din_AddressPioIntSaved = nullptr;
  p_din_Tim0Chan0Int = p_din_Tim0Chan1Int = p_din_Tim0Chan2Int = p_din_Tim0Chan3Int = nullptr;
  p_din_Tim1Chan0Int = p_din_Tim1Chan1Int = p_din_Tim1Chan2Int = p_din_Tim1Chan3Int = nullptr;
  v_din1_KbsTick = 0;
  v_din1_KbsMasked = 0;
  v_din_RtkTick_Cur = v_din_RtkTick_Old = 0;
  v_din_microsecond_cnt = 0;
  v_din_second = 0;
  v_din1_RtkTick = 0;
}

void din1_SetState(u32 source, u32 state) {
  const u32 s = mc_rtk_save_disable_int();
  entry_of(source).ulState = state;
  mc_rtk_restore_int(s);
}

// ---- hooking, enabling, disabling ----------------------------------------------------------------------
u32 din2_05SetInterruptFunction(u32 mask, t_KID1IST handler, u16 level, u16 mode, u32 /*extra*/) {
  if (!one_bit(mask) || one_bit_source(mask) >= DIN_NB_INT_SOURCES) {
    din3_0GeneralDefense(DIN_FATAL, DIN_ERR_HOOK_MASK, 0, 0);
    return 1;
  }
  const u32 source = one_bit_source(mask);
  const bool own_unit = mask == DIN_MASK_EXTINT0 || mask == DIN_MASK_EXTINT1 || mask == DIN_MASK_EXTINT2 ||
                        mask == DIN_MASK_TIMER0 || mask == DIN_MASK_TIMER1;
  if (own_unit) {
    if (level >= 8) level = default_level(mask);
    if (entry_of(source).ulState == DIN_INT_UNIT_INIT) {
      if (mask == DIN_MASK_TIMER0 || mask == DIN_MASK_TIMER1) {
        const u32 timer = mask == DIN_MASK_TIMER0 ? 0 : 1;
        kid3_04Ioctl(SCTU, timer, 2, 0);
        kid3_04Ioctl(SCTU, timer, 18, a_din1_timerInt[timer]);
        const u32 cr = katSCTU_TableOfInstances[timer].ulBase;
        const u32 s = mc_rtk_save_disable_int();
        hw_write16(cr, static_cast<u16>(hw_read16(cr) | 1u));
        mc_rtk_restore_int(s);
      }
      din1_SetState(source, DIN_INT_HOOKED);
    }
  }
  if (entry_of(source).ulState != DIN_INT_HOOKED) {
    din3_0GeneralDefense(DIN_FATAL, DIN_ERR_HOOK_STATE, 0, 0);
    return 1;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_din1_IntEntry& e = entry_of(source);
  e.pfnSavedHandler = e.pfnHandler;
  e.usSavedLevel = e.usLevel;
  e.usSavedMode = e.usMode;
  e.pfnHandler = handler;
  e.usLevel = level;
  e.usMode = mode;
  mc_rtk_restore_int(s);
  return 1;
}

u32 din2_02EnableInterrupt(u32 mask) {
  u32 result = 1;
  u32 handled = 0;
  for (const t_din1_Registration& r : kRegistration) {
    const u32 bit = 1u << r.source;
    if ((mask & bit) == 0) continue;
    handled |= bit;
    if (entry_of(r.source).ulState != DIN_INT_HOOKED || !din1_Register(r)) {
      result = 0;
      continue;
    }
    din1_SetState(r.source, DIN_INT_ENABLED);
  }
  if ((mask & ~handled) != 0) result = 0;  // sources that are never enabled here
  return result;
}
u32 din2_2EnableInterrupt(u32 mask) { return din2_02EnableInterrupt(mask); }

u32 din2_03DisableInterrupt(u32 mask) {
  u32 result = 1;
  u32 handled = 0;
  for (const t_din1_Registration& r : kRegistration) {
    const u32 bit = 1u << r.source;
    if ((mask & bit) == 0) continue;
    handled |= bit;
    if (entry_of(r.source).ulState != DIN_INT_ENABLED) {
      result = 0;
      continue;
    }
    kid3_04Ioctl(r.devType, r.instance, r.ctlOff, 0);
    din1_SetState(r.source, DIN_INT_HOOKED);
  }
  if ((mask & ~handled) != 0) result = 0;
  return result;
}
u32 din2_11DisableInterrupt(u32 mask) { return din2_03DisableInterrupt(mask); }

u16 din2_18GetIRQPrioLevel(u32 mask) {
  if (!one_bit(mask) || one_bit_source(mask) >= DIN_NB_INT_SOURCES) return 0;
  return entry_of(one_bit_source(mask)).usLevel & 0xFF;
}

u16 din2_98GetDeviceDefaultIntPriority(u32 source) {
  return source < DIN_NB_INT_SOURCES ? entry_of(source).usLevel : 0;
}

void din2_99RegisterRawInteruptHandlerServiceTask(u32 source, t_KID1IST handler) {
  if (source >= DIN_NB_INT_SOURCES) return;
  const u32 s = mc_rtk_save_disable_int();
  entry_of(source).pfnHandler = handler;
  mc_rtk_restore_int(s);
}

u32 din2_112ChangePriorityInterrupt(u32 source) {
  const u32 s = mc_rtk_save_disable_int();
  const u32 previous = INTC1_06SetInterruptPriority(INTC1_02GetPriorityLevel(source));
  mc_rtk_restore_int(s);
  return previous;
}

void din2_113RestorePriorityBeforeInterrupt(u32 previous) {
  const u32 s = mc_rtk_save_disable_int();
  INTC1_10ResetInterruptPriority(previous);
  mc_rtk_restore_int(s);
}

namespace {
// Installs a hook's routine and forgets the one saved for a later restore, together.
void din1_ResetHook(t_din_Hook& hook, t_din_Hook& saved, t_din_Hook routine) {
  const u32 s = mc_rtk_save_disable_int();
  saved = nullptr;
  hook = routine;
  mc_rtk_restore_int(s);
}
}  // namespace

void din2_8ResetFrameIntTo(t_din_Hook routine) {
  din1_ResetHook(p_din_AddressFrameInt, p_din_AddressFrameIntSaved, routine);
}

void din2_109ResetFint1to(t_din_Hook routine) { din1_ResetHook(p_din_AddressFint1, p_din_AddressFint1Saved, routine); }

void din2_71ResetPioIntTo(t_din_Hook routine) { din1_ResetHook(p_din_AddressPioInt, p_din_AddressPioIntSaved, routine); }

// ---- unit set-up ----------------------------------------------------------------------------------------
namespace {
// External interrupts: every line off until its owner configures it.
// Every line interrupts on its falling edge, but the memory card's detect line (14), which
// interrupts on both: insertion and removal.
constexpr t_EXTINTInitData make_extint_init() {
  t_EXTINTInitData d{0, 0, 0, {}};
  d.aucExtintCfg[14] = 2u << 6;
  return d;
}
const t_EXTINTInitData din2EXTINTInitData = make_extint_init();
}  // namespace

u32 din2_25InitInterruptUnit() {
  // The controller's record: every source masked, each source's level from the table.
  t_INTCInitData rec{};
  rec.mask = 0xFFFFFFFF;
  for (u32 s = 0; s < INTC_SOURCES; ++s) rec.tINTCCNTLInitData[s].cntl = entry_of(s).usLevel & 7u;
  u32 ok = 1;
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  if (kid3_00Init(INTC, 0, &rec) != KID_OK) ok = 0;
  kid3apiSetup(EXTINT, EXTINT2_00Init, EXTINT2_01Reset, nullptr, nullptr, EXTINT2_04Ioctl);
  if (kid3_00Init(EXTINT, 0, &din2EXTINTInitData) != KID_OK) ok = 0;
  // The kernel's IRQ entry dispatches through the controller's routing.
  Rtk07_SetInterruptHandler_IRQ(INTC1_ISR_irq);
  if (ok != 0) {
    din1_SetState(0, DIN_INT_UNIT_INIT);
    din1_SetState(1, DIN_INT_UNIT_INIT);
    din1_SetState(2, DIN_INT_UNIT_INIT);
  }
  return ok;
}

void din2_26InitHwlInterrupts() {
  din1_SetState(20, DIN_INT_HOOKED);
  din1_SetState(21, DIN_INT_HOOKED);
  din1_SetState(19, DIN_INT_HOOKED);
  din1_SetState(9, DIN_INT_HOOKED);
}

void din2_32InitI2CBus() {
  din1_SetState(6, DIN_INT_HOOKED);
  din1_SetState(28, DIN_INT_HOOKED);
}

u32 din2_34EnaIntKBSUnit() {
  din1_SetState(16, DIN_INT_HOOKED);
  return din2_02EnableInterrupt(DIN_MASK_KBS);
}
// ---- the imaging block's interrupts ----------------------------------------------------------------------
void din2_117InitISS2LowInterrupt() { din1_SetState(ISS2INT_SOURCE_LOW, DIN_INT_HOOKED); }

u32 din2_118InitISS2HighInterrupt() {
  din1_SetState(ISS2INT_SOURCE_HIGH, DIN_INT_HOOKED);
  return din2_02EnableInterrupt(1u << ISS2INT_SOURCE_LOW);
}

// The imaging units' secondary sources with their drivers' own routines, this table's
// error callbacks and no start routine: the JPEG decoder's, the display engine's and the
// processing unit's (the camera joins with its driver).
u32 din2_119InitISS2Interrupts() {
  struct Row {
    u32 source;
    u8 devType;
    t_KID1IST pfnIST;
    t_KID1ERR pfnOnError;
  };
  static constexpr Row kRows[] = {{33, JDU, JDU1_00IST, din1_61ErrIntIss2Jdu},
                                  {VDE_SOURCE, VDE, VDE1_00IST, din1_62ErrIntIss2Vde},
                                  {35, IPP, IPP1_00IST, din1_63ErrIntIss2Ipp}};
  u32 ok = 1;
  for (const Row& r : kRows) {
    t_kidSetRoutingServ routing{};
    routing.pfnIST = r.pfnIST;
    routing.usILevel = a_din1_AddrPtrInt[r.source].usLevel;
    routing.usIMode = 0;
    routing.pfnOnError = r.pfnOnError;
    routing.pfnProgress = nullptr;
    if (kid3_04Ioctl(r.devType, 0, 1, reinterpret_cast<t_kidArg>(&routing)) != KID_OK) ok = 0;
  }
  return ok;
}

u32 din2_41InitISS2INT() {
  if (kid3_00Init(ISS2INT, 0, nullptr) != KID_OK) return 0;
  hw_write32(ISS2INT_BASE + ISS2INT_SET_L, 0xFFFFFFFF);
  return 1;
}

u32 din2_33EnaIntUsim(u8 mode) {
  a_din1_simMode[0] = mode;
  din1_SetState(30, DIN_INT_HOOKED);
  return din2_02EnableInterrupt(DIN_MASK_USIM);
}
u32 din2_57EnaIntEXTINT1() { return din2_02EnableInterrupt(DIN_MASK_EXTINT1); }
u32 din2_77EnaIntEXTINT2() { return din2_02EnableInterrupt(DIN_MASK_EXTINT2); }

// ---- the dispatcher ---------------------------------------------------------------------------------------
void InterruptHandler_IRQ(t_kidDevAddrTblElm* element) {
  const u32 source = element->kIID;
  mc_rtk_enable_int();  // sources of higher levels may now nest
  if (source == 16) {
    // Keypad debounce: no second keypad interrupt until the frame treatment unmasks it.
    INTC1_03DisableIID(16);
    v_din1_KbsTick = static_cast<u8>(Rtk80_14GetTickCounterValue());
    v_din1_KbsMasked = 1;
  }
  hwlgpm4_3InterruptQbc(source, 1);
  if (source < DIN_NB_INT_SOURCES) {
    t_KID1IST handler = entry_of(source).pfnHandler;
    if (handler != nullptr) handler(element);
  }
  hwlgpm4_3InterruptQbc(source, 0);
  mc_rtk_save_disable_int();
}

// ---- the kernel tick -----------------------------------------------------------------------------------
namespace {
constexpr u32 kTbuCon = TBU_BASE + 0x08;
constexpr u16 kFint0Event = 0x80;
constexpr u16 kFint1Event = 0x100;
}  // namespace

t_din_Hook p_din_AddressFrameInt = din0_5NullProcedure;
t_din_Hook p_din_AddressFint1 = din0_5NullProcedure;
u8 v_din1_RtkTick = 0;
u32 v_din_RtkTick_Cur = 0;
u32 v_din_RtkTick_Old = 0;
u32 v_din_microsecond_cnt = 0;
u32 v_din_second = 0;

void din1_1FrameTreatment(t_kidDevAddrTblElm*) {
  // Acknowledge FINT0 at the time base: its event bit inverted, FINT1's written 1.
  hw_write16(kTbuCon, static_cast<u16>((hw_read16(kTbuCon) ^ kFint0Event) | kFint1Event));
  // The power manager's awake counter and the DSP clock after a sleep (the multimedia
  // clock joins with the multimedia layer).
  dpw0_50FrameTick();
  p_din_AddressFrameInt();
  const u32 running = RtkCurrentTask();
  if (running < 255) ++din2_Protected()->v_dbg_process_hit[running];
  v_din1_RtkTick = static_cast<u8>((v_din1_RtkTick + 1) & 1u);
  if (v_din1_RtkTick == 0) {
    Rtk8_TimerHandler();
    // The running clock: 9,230 us per tick since the last update.
    v_din_RtkTick_Cur = Rtk80_14GetTickCounterValue();
    v_din_microsecond_cnt += (v_din_RtkTick_Cur - v_din_RtkTick_Old) * RTK_TICK_US;
    v_din_RtkTick_Old = v_din_RtkTick_Cur;
    if (v_din_microsecond_cnt >= 1000000) {
      v_din_second += v_din_microsecond_cnt / 1000000;
      v_din_microsecond_cnt %= 1000000;
    }
  }
  // The environment process's key-lock timer joins with the environment's operational
  // states.
  ost0_2IncSysTime(1);
  ost1_6TaskTimerHandler();
  rema0_03controlWatchdog();
  // End of the keypad debounce: two ticks after the keypad interrupt was masked.
  if (v_din1_KbsMasked != 0 && static_cast<u8>(static_cast<u8>(Rtk80_14GetTickCounterValue()) - v_din1_KbsTick) >= 2) {
    v_din1_KbsMasked = 0;
    INTC1_04EnableIID(16);
  }
}

void din1_8Fint1Treatment(t_kidDevAddrTblElm*) {
  hw_write16(kTbuCon, static_cast<u16>((hw_read16(kTbuCon) ^ kFint1Event) | kFint0Event));
  p_din_AddressFint1();
}

// ---- the system timers and the PIO -------------------------------------------------------------------------
namespace {

constexpr u32 kSctuCr = 0x00;  // 16-bit control: channel n compare interrupt enabled = bit 3 + 2n
constexpr u32 kSctuSr = 0x1C;  // 8-bit status: channel n = bit 1 + n, write one to clear

struct t_din1_Channel {
  u8 statusBit;
  u8 enableBit;
  t_din_Hook* hook;
  u32 missing;  // fatal code when no hook is set, 0: skip quietly
};

// One channel: when both its status and enable bits are set, disable it, acknowledge it
// and call its hook.
void din1_ServeChannel(u32 base, const t_din1_Channel& c) {
  const u32 sr = hw_read8(base + kSctuSr);
  const u32 cr = hw_read16(base + kSctuCr);
  if ((sr & (1u << c.statusBit)) == 0 || (cr & (1u << c.enableBit)) == 0) return;
  const u32 s = mc_rtk_save_disable_int();
  hw_write16(base + kSctuCr, static_cast<u16>(hw_read16(base + kSctuCr) & ~(1u << c.enableBit)));
  hw_write8(base + kSctuSr, static_cast<u8>(1u << c.statusBit));
  mc_rtk_restore_int(s);
  if (*c.hook != nullptr) {
    (*c.hook)();
  } else if (c.missing != 0) {
    din3_0GeneralDefense(DIN_FATAL, c.missing, 0, 0);
  }
}

}  // namespace

void din1_2Timer0Treatment(t_kidDevAddrTblElm*) {
  // Channel 0 (status bit 1, enable bit 3) belongs to the user interface's timer routine,
  // which acknowledges its own event and sets its next compare; without the routine the
  // channel is switched off and acknowledged.
  const u32 base = katSCTU_TableOfInstances[0].ulBase;
  const bool chan0 = (hw_read8(base + kSctuSr) & 0x2u) != 0 && (hw_read16(base + kSctuCr) & 0x8u) != 0;
  if (chan0 && p_din_Tim0Chan0Int != nullptr) {
    p_din_Tim0Chan0Int();
  } else if (chan0) {
    din1_ServeChannel(base, {1, 3, &p_din_Tim0Chan0Int, 0});
  }
  const t_din1_Channel channels[] = {
      {2, 5, &p_din_Tim0Chan1Int, DIN_ERR_TIMER0_CHANNEL},
      {3, 7, &p_din_Tim0Chan2Int, DIN_ERR_TIMER0_CHANNEL},
      {4, 9, &p_din_Tim0Chan3Int, DIN_ERR_TIMER0_CHANNEL},
  };
  for (const t_din1_Channel& c : channels) din1_ServeChannel(base, c);
}

void din1_3Timer1Treatment(t_kidDevAddrTblElm*) {
  const u32 base = katSCTU_TableOfInstances[1].ulBase;
  const t_din1_Channel channels[] = {
      {1, 3, &p_din_Tim1Chan0Int, 0},
      {2, 5, &p_din_Tim1Chan1Int, DIN_ERR_TIMER1_CHANNEL},
      {3, 7, &p_din_Tim1Chan2Int, 0},
      {4, 9, &p_din_Tim1Chan3Int, DIN_ERR_TIMER1_CHANNEL},
  };
  for (const t_din1_Channel& c : channels) din1_ServeChannel(base, c);
}

void din1_6PioTreatment(t_kidDevAddrTblElm* source) {
  if (p_din_AddressPioInt != nullptr) {
    p_din_AddressPioInt();
  } else {
    din1_1UnInitInt(source);
  }
}

void din1_1UnInitInt(t_kidDevAddrTblElm*) { din3_0GeneralDefense(DIN_NON_FATAL, DIN_ERR_UNINIT_INT, 0, 0); }

void din2_73HWLtrace_PDCU_IST(t_kidDevAddrTblElm*) {}
// The power-down unit's entry in the table: with the interrupt trace off it only hands the
// wake-up to the power manager.
void din2_74HWLtrace_PDCU_IST_RTK(t_kidDevAddrTblElm*) { dpw0_12WakeUpTreatment(); }
// The DMA unit's entry in the table: with the interrupt trace off it only hands the
// interrupt to the DMA driver, which acknowledges the terminal-count and error bits (left
// set, the level line stays up and the interrupt is taken again at once, without end).
void din2_75HWLtrace_DMAU(t_kidDevAddrTblElm* source) { DMAU1_00IST(source); }
void din2_76HWLtrace_UART(t_kidDevAddrTblElm*) {}

// ---- error callbacks ------------------------------------------------------------------------------------
namespace {
t_kidError din1_ReportAndAbort(u8 function) {
  din3_0GeneralDefense(DIN_NON_FATAL, 0x3D010000u | (static_cast<u32>(function) << 8), 0, 0);
  return KID_ST_ABORTED;
}
}  // namespace

t_kidError din1_01ErrIntExt0(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_03ErrIntExt1(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_05ErrIntExt2(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_07ErrIntCsl(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_21ErrIntKbs(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_22ErrIntSctu0(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_23ErrIntSctu1(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_27ErrIntPio(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_29ErrIntFrame0(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_31ErrIntFrame1(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }
t_kidError din1_51ErrIntPdcu(t_kidDevType, t_kidDevInst, t_kidError) { return 0; }

t_kidError din1_33ErrIntUart1(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(33); }
t_kidError din1_47ErrIntDMAUnit(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(47); }
t_kidError din1_49ErrIntUSIMUnit(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(49); }
t_kidError din1_53ErrIntIIS(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(53); }
t_kidError din1_54ErrIntSpi2(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(54); }
t_kidError din1_55ErrIntSpi1(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(55); }
t_kidError din1_56ErrIntSpi0(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(56); }
t_kidError din1_58ErrIntIss2Low(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(58); }
t_kidError din1_59ErrIntIss2High(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(59); }
t_kidError din1_60ErrIntIss2Cam(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(60); }
t_kidError din1_61ErrIntIss2Jdu(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(61); }
t_kidError din1_62ErrIntIss2Vde(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(62); }
t_kidError din1_63ErrIntIss2Ipp(t_kidDevType, t_kidDevInst, t_kidError) { return din1_ReportAndAbort(63); }
