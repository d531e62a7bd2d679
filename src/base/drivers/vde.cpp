// Video display engine driver (see drivers/vde.h).
//
// Every register access runs with the engine's clock resumed and suspends it afterwards;
// a block in progress keeps the device busy, so the clock stays on until the last block
// of the last chain has ended.
#include "drivers/vde.h"

#include <initializer_list>

#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

const t_VDEInstance& unit() { return katVDE_TableOfInstances[0]; }
u32 reg(u32 offset) { return unit().ulBase + offset; }
u32 clock_mask() { return 1u << unit().ucClockBit; }
void clock_in() { CGU1_39ResumeDeviceClock(unit().ulDomain, clock_mask()); }
void clock_out() {
  CGU1_40SuspendDeviceClock(unit().ulDomain, clock_mask());
  CGU1_41CondDisableDeviceClock(unit().ulDomain, clock_mask());
}

u32 g_initialised = 0;  // ulInitialised: the engine was reset during this start

void modify(u32 offset, u32 set, u32 clear) {
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(reg(offset), (hw_read32(reg(offset)) | set) & ~clear);
  SC1_12ResumeInterrupts(saved);
}

// Disable, reset pulse (the bit clears itself), no descriptor, burst only.
void engine_reset() {
  hw_write32(reg(VDE_CONTROL), 0);
  VDE1_11DisableInterrupts();
  hw_write32(reg(VDE_CONTROL), VDE_CTRL_RESET);
  while ((hw_read32(reg(VDE_CONTROL)) & VDE_CTRL_RESET) != 0) cpu_delay_ns(KID_POLL_STEP_NS);
  hw_write32(reg(VDE_DESC_START), 0);
  hw_write32(reg(VDE_CONFIG), VDE_CFG_BURST);
}

u32 timing_offset(u32 display) { return display == 0 ? VDE_CFG_DPLY1 : VDE_CFG_DPLY2; }

void unpack(u32 w, t_VDEDisplayParam* p) {
  p->mode = w & 3u;
  p->ser = (w >> 2) & 3u;
  p->hold = (w >> 4) & 1u;
  p->rh = (w >> 5) & 7u;
  p->rc = (w >> 8) & 7u;
  p->rs = (w >> 11) & 3u;
  p->wh = (w >> 13) & 7u;
  p->wc = (w >> 16) & 7u;
  p->ws = (w >> 19) & 3u;
  p->ch = (w >> 21) & 1u;
  p->cs = p->cskip = p->bswap = (w >> 22) & 1u;
}

u32 pack(const t_VDEDisplayParam* p) {
  u32 w = (p->mode & 3u) | ((p->ser & 3u) << 2) | ((p->hold & 1u) << 4) | ((p->rh & 7u) << 5) | ((p->rc & 7u) << 8) |
          ((p->rs & 3u) << 11) | ((p->wh & 7u) << 13) | ((p->wc & 7u) << 16) | ((p->ws & 3u) << 19) |
          ((p->ch & 1u) << 21);
  // cs, cskip and bswap share bit 22: stored in that order, the last one written decides.
  for (const u8 v : {p->cs, p->cskip, p->bswap}) w = (w & ~(1u << 22)) | ((v & 1u) << 22);
  return w;
}

// Starts the active block (interrupts suspended): its list, its display and that
// display's bus settings, then a rising enable.
void start(const t_kidIORB* block) {
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 display = block->ucAddr & 1u;
  hw_write32(reg(VDE_DESC_START), bus_addr(block->pucDataStart));
  u32 config = hw_read32(reg(VDE_CONFIG)) & ~(VDE_CFG_DISPLAY | VDE_CFG_BURST | (3u << 2));
  config |= display | ((aucVDE_DisplayBus[display][1] & 1u) << 1) | ((aucVDE_DisplayBus[display][0] & 3u) << 2);
  hw_write32(reg(VDE_CONFIG), config);
  const u32 control = hw_read32(reg(VDE_CONTROL));
  hw_write32(reg(VDE_CONTROL), control & ~VDE_CTRL_ENABLE);
  hw_write32(reg(VDE_CONTROL), control | VDE_CTRL_ENABLE);
  SC1_12ResumeInterrupts(saved);
}

}  // namespace

const t_VDEInstance katVDE_TableOfInstances[1] = {{VDE_BASE, VDE_SOURCE, CGU_DOMAIN_ISS, 0}};
u8 aucVDE_DisplayBus[2][2];
t_kidIOServTblElm atIOServTbl_VDE;

void VDE1_InitData() {
  g_initialised = 0;
  for (auto& d : aucVDE_DisplayBus) d[0] = d[1] = 0;
}

// ---- descriptors ------------------------------------------------------------------------------------------
void VDE1_20SetCommand(t_VDEDESC* d, u8 command, u32 data, u16 count) {
  d->VDEDESC0_reg = (static_cast<u32>(command) << 24) | VDEDESC_KIND_COMMAND | count;
  d->VDEDESC1_reg = data;
  d->VDEDESC2_reg = VDEDESC_FORMAT_BYTES;
  d->VDEDESC3_reg = VDEDESC_LAST;
}

void VDE1_21SetPixels(t_VDEDESC* d, u8 command, u32 data, u16 width, u16 height, u16 stride) {
  d->VDEDESC0_reg = (static_cast<u32>(command) << 24) | VDEDESC_KIND_PIXELS | ((height & 0x7FFu) << 11) | (width & 0x7FFu);
  d->VDEDESC1_reg = data;
  d->VDEDESC2_reg = VDEDESC_FORMAT_RGB565 | stride;
  d->VDEDESC3_reg = VDEDESC_LAST;
}

void VDE1_22SetRead(t_VDEDESC* d, u8 command, u32 data, u16 count) {
  d->VDEDESC0_reg = (static_cast<u32>(command) << 24) | VDEDESC_KIND_READ | count;
  d->VDEDESC1_reg = data;
  d->VDEDESC2_reg = VDEDESC_FORMAT_BYTES;
  d->VDEDESC3_reg = VDEDESC_LAST;
}

void VDE1_23SetLast(t_VDEDESC* d) { d->VDEDESC3_reg = VDEDESC_LAST; }
void VDE1_24SetNext(t_VDEDESC* d, const t_VDEDESC* next) { d->VDEDESC3_reg = bus_addr(next); }

// ---- interrupts --------------------------------------------------------------------------------------------
void VDE1_10EnableInterrupts() {
  hw_write32(reg(VDE_IER), 0xFFFFFFFF);
  hw_write32(reg(VDE_ISR), 0);
  hw_write32(reg(VDE_ICR), 0xFFFFFFFF);
}

void VDE1_11DisableInterrupts() {
  hw_write32(reg(VDE_IER), 0);
  hw_write32(reg(VDE_ISR), 0);
  hw_write32(reg(VDE_ICR), 0xFFFFFFFF);
}

void VDE1_00IST(t_kidDevAddrTblElm* source) {
  t_kidIOServTblElm* e = &atIOServTbl_VDE;
  const u32 status = hw_read32(reg(VDE_INT_STATUS)) & hw_read32(reg(VDE_IER));
  hw_write32(reg(VDE_ICR), status);
  if ((status & VDE_INT_EOP) != 0) {
    if (e->ptIORBRoot != nullptr) {
      RTB1_03WhenDoneProcessing(e->ptIORBRoot, e);
    } else {
      INTC1_19UnexpectedRequest(source, e);
    }
  }
  if ((status & VDE_INT_AHB_ERROR) != 0) INTC1_23ExecOnError(source, e, 15);
  if ((status & VDE_INT_DESC_ERROR) != 0) INTC1_23ExecOnError(source, e, 64);
  if ((status & VDE_INT_TV_UNDERFLOW) != 0) INTC1_23ExecOnError(source, e, 11);
  if ((status & VDE_INT_TV_OVERFLOW) != 0) INTC1_23ExecOnError(source, e, 10);
}

void VDE1_05INTProgress(t_kidIOServTblElm* element, u32 progress) {
  switch (progress) {
    case KID_PROGRESS_START:
      CGU1_44SetDeviceBusyEnabled(unit().ulDomain, clock_mask());
      VDE1_10EnableInterrupts();
      INTC1_04EnableIID(unit().ulSource);
      if (element->ptIORBRoot != nullptr) start(element->ptIORBRoot);
      break;
    case KID_PROGRESS_NEXT:
      if (element->ptIORBRoot != nullptr) start(element->ptIORBRoot);
      break;
    case KID_PROGRESS_STOP: {
      INTC1_03DisableIID(unit().ulSource);
      VDE1_11DisableInterrupts();
      modify(VDE_CONTROL, 0, VDE_CTRL_ENABLE | VDE_CTRL_TV_RESET);
      const u32 saved = SC1_11SuspendInterrupts();
      CGU1_38ResetDeviceBusy(unit().ulDomain, clock_mask());
      SC1_12ResumeInterrupts(saved);
      CGU1_41CondDisableDeviceClock(unit().ulDomain, clock_mask());
      break;
    }
    default: break;
  }
}

// ---- driver table entries --------------------------------------------------------------------------------------
t_kidError VDE2_00Init(t_kidDevType, t_kidDevInst instance, const void* init_data) {
  if (instance != 0) return KID_ERR_BAD_FUNCTION;
  clock_in();
  if (g_initialised == 0) {
    g_initialised = 1;
    RTB1_12ClearIOServTbl(&atIOServTbl_VDE, unit().ulBase);
    RTB1_02ACGServiceElm(&atIOServTbl_VDE, 0, unit().ucClockBit);
    engine_reset();
    hw_write32(reg(VDE_EOFI_CTRL), 0);
  }
  if (init_data != nullptr) {
    const auto* d = static_cast<const t_VDEInitData*>(init_data);
    const u32 display = d->lcd & 1u;
    modify(VDE_CONFIG, ((d->cd & 3u) << 2) | ((d->burst & 1u) << 1), (3u << 2) | VDE_CFG_BURST);
    aucVDE_DisplayBus[display][0] = static_cast<u8>(d->cd & 3u);
    aucVDE_DisplayBus[display][1] = static_cast<u8>(d->burst & 1u);
  }
  clock_out();
  return KID_OK;
}

t_kidError VDE2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  if (instance != 0) return KID_ERR_BAD_FUNCTION;
  VDE2_04Ioctl(type, instance, 6, 0);
  VDE2_04Ioctl(type, instance, 2, 0);
  clock_in();
  engine_reset();
  CGU1_40SuspendDeviceClock(unit().ulDomain, clock_mask());
  CGU1_35DeviceClockDisable(unit().ulDomain, clock_mask());
  return KID_OK;
}

t_kidError VDE2_03Write(t_kidDevType, t_kidDevInst instance, t_kidIORB* first) {
  if (instance != 0 || first == nullptr) return KID_ERR_BAD_FUNCTION;
  clock_in();
  const u32 accepted = RTB1_05AcceptIORB(first, &atIOServTbl_VDE);
  clock_out();
  return accepted == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidError VDE2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first) {
  return VDE2_03Write(type, instance, first);
}

t_kidIoctlResult VDE2_04Ioctl(t_kidDevType, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  t_kidIOServTblElm* e = &atIOServTbl_VDE;
  t_kidIoctlResult result = KID_OK;
  clock_in();
  switch (code) {
    case 1: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      e->pfnOnError = r->pfnOnError;
      e->pfnProgress = r->pfnProgress;
      INTC1_17RegisterIST(unit().ulSource, r->pfnIST);
      INTC1_01SetPriorityLevel(unit().ulSource, r->usIMode, r->usILevel);
      break;
    }
    case 2:
      VDE1_11DisableInterrupts();
      INTC1_03DisableIID(unit().ulSource);
      INTC1_18DeRegisterIST(unit().ulSource);
      RTB1_12ClearIOServTbl(e, unit().ulBase);
      RTB1_02ACGServiceElm(e, 0, unit().ucClockBit);
      break;
    case 3: result = RTB1_14SuspendIOService(e); break;
    case 4: result = RTB1_15ResumeIOService(e); break;
    case 5: e->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case 6: result = RTB1_18AbortService(e); break;
    case 7:
      if (instance > 1) {
        result = KID_ERR_NO_DRIVER;
      } else {
        unpack(hw_read32(reg(timing_offset(instance))), reinterpret_cast<t_VDEDisplayParam*>(arg));
      }
      break;
    case 8:
      if (instance > 1) {
        result = KID_ERR_NO_DRIVER;
      } else {
        hw_write32(reg(timing_offset(instance)), pack(reinterpret_cast<const t_VDEDisplayParam*>(arg)));
      }
      break;
    case 9: VDE1_11DisableInterrupts(); break;
    case 10: VDE1_10EnableInterrupts(); break;
    case 11: result = hw_read32(reg(VDE_DESC_CUR)); break;
    case 12: modify(VDE_CONFIG, (arg & 1u) << 4, (arg & 1u) != 0 ? 0 : 1u << 4); break;
    case 13: {
      auto* t = reinterpret_cast<t_VDETearParam*>(arg);
      const u32 w = hw_read32(reg(VDE_EOFI_CTRL));
      t->del = w & 0xFFFFFF;
      t->skip = static_cast<u8>((w >> 24) & 0x7F);
      t->pol = static_cast<u8>(w >> 31);
      break;
    }
    case 14: {
      const auto* t = reinterpret_cast<const t_VDETearParam*>(arg);
      hw_write32(reg(VDE_EOFI_CTRL), (t->del & 0xFFFFFF) | ((t->skip & 0x7Fu) << 24) | ((t->pol & 1u) << 31));
      break;
    }
    case 15: *reinterpret_cast<u32*>(arg) = hw_read32(reg(VDE_CONFIG)) & 0x2E0u; break;
    case 16: {
      const u32 saved = SC1_11SuspendInterrupts();
      hw_write32(reg(VDE_CONFIG), (hw_read32(reg(VDE_CONFIG)) & ~0x2E0u) | (static_cast<u32>(arg) & 0x2E0u));
      SC1_12ResumeInterrupts(saved);
      break;
    }
    case 17:
      hw_write32(reg(VDE_ISR), 0);
      hw_write32(reg(VDE_ICR), VDE_INT_TV_UNDERFLOW | VDE_INT_TV_OVERFLOW);
      modify(VDE_CONTROL, VDE_CTRL_TV_RESET, 0);
      modify(VDE_CONFIG, VDE_CFG_TV, 0);
      break;
    case 18:
      hw_write32(reg(VDE_ISR), 0);
      modify(VDE_CONFIG, 0, VDE_CFG_TV);
      modify(VDE_CONTROL, 0, VDE_CTRL_TV_RESET);
      hw_write32(reg(VDE_ICR), VDE_INT_TV_UNDERFLOW | VDE_INT_TV_OVERFLOW);
      break;
    case 19: modify(VDE_CONTROL, 0, VDE_CTRL_TV_RESET); break;
    default: result = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return result;
}
