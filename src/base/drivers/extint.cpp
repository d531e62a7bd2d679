// External-interrupt driver: 24 lines in three groups, each group one interrupt source
// (0, 1, 2), and one registered function per line.
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/pins.h"
#include "platform/bus.h"

namespace {

constexpr u32 kRegPending = EXTINT_BASE + 0x6C;
constexpr u32 kRegLevels = EXTINT_BASE + 0x70;

u32 reg_config(u32 line) { return line < 16 ? EXTINT_BASE + 4 * line : EXTINT_BASE + 0x40 + 4 * (line - 16); }

void enable_bits(u32 group, u32 set, u32 clear) {
  const u32 addr = katEXTINT_TableOfInstances[group].ulEnableReg;
  const u32 saved = SC1_11SuspendInterrupts();
  hw_write32(addr, (hw_read32(addr) | set) & ~clear);
  SC1_12ResumeInterrupts(saved);
}

void clear_pending(u32 line) { hw_write32(kRegPending, 1u << line); }

}  // namespace

const t_EXTINTInstance katEXTINT_TableOfInstances[EXTINT_GROUPS] = {
    {EXTINT_BASE, EXTINT_BASE + 0x60, 0},
    {EXTINT_BASE, EXTINT_BASE + 0x64, 1},
    {EXTINT_BASE, EXTINT_BASE + 0x68, 2},
};

t_KID1USER atEXTINTRoutingTbl[EXTINT_LINES];

// Takes the group's enabled pending lines at once, then calls their functions in
// ascending line order with interrupts as they were.
void EXTINT1_00IST(t_kidDevAddrTblElm* source) {
  const u32 group = source->ktDevInst;
  if (group >= EXTINT_GROUPS) return;
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 lines = hw_read32(kRegPending) & hw_read32(katEXTINT_TableOfInstances[group].ulEnableReg);
  hw_write32(kRegPending, lines);
  SC1_12ResumeInterrupts(saved);
  for (u32 line = 0; line < EXTINT_LINES; ++line) {
    if ((lines & (1u << line)) != 0 && atEXTINTRoutingTbl[line] != nullptr) atEXTINTRoutingTbl[line]();
  }
}

t_kidError EXTINT2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  CGU1_34DeviceClockEnable(CGU_DOMAIN_SC, CGU_SC_EXTINT);
  for (t_KID1USER& user : atEXTINTRoutingTbl) user = nullptr;
  for (const t_EXTINTInstance& g : katEXTINT_TableOfInstances) hw_write32(g.ulEnableReg, 0);
  const auto* init = static_cast<const t_EXTINTInitData*>(init_data);
  for (u32 line = 0; line < EXTINT_LINES; ++line) hw_write32(reg_config(line), init != nullptr ? init->aucExtintCfg[line] : 0);
  if (init != nullptr) {
    hw_write32(katEXTINT_TableOfInstances[0].ulEnableReg, init->enable1);
    hw_write32(katEXTINT_TableOfInstances[1].ulEnableReg, init->enable2);
    hw_write32(katEXTINT_TableOfInstances[2].ulEnableReg, init->enable3);
  }
  hw_write32(kRegPending, 0xFFFFFF);
  return KID_OK;
}

t_kidError EXTINT2_01Reset(t_kidDevType type, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  for (u32 g = 0; g < EXTINT_GROUPS; ++g) EXTINT2_04Ioctl(type, g, 2, 0);
  for (const t_EXTINTInstance& g : katEXTINT_TableOfInstances) hw_write32(g.ulEnableReg, 0);
  hw_write32(kRegPending, 0xFFFFFF);
  for (u32 line = 0; line < EXTINT_LINES; ++line) hw_write32(reg_config(line), 0);
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, CGU_SC_EXTINT);
  return KID_OK;
}

t_kidIoctlResult EXTINT2_04Ioctl(t_kidDevType, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  switch (code) {
    case 1: {  // instance = group
      if (instance >= EXTINT_GROUPS) return KID_ERR_BAD_FUNCTION;
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      const u32 src = katEXTINT_TableOfInstances[instance].ulSource;
      INTC1_17RegisterIST(src, r->pfnIST);
      INTC1_01SetPriorityLevel(src, r->usIMode, r->usILevel);
      INTC1_04EnableIID(src);
      return KID_OK;
    }
    case 2: {
      if (instance >= EXTINT_GROUPS) return KID_ERR_BAD_FUNCTION;
      const u32 src = katEXTINT_TableOfInstances[instance].ulSource;
      INTC1_03DisableIID(src);
      INTC1_18DeRegisterIST(src);
      return KID_OK;
    }
    case 3: {  // instance = group
      const auto* f = reinterpret_cast<const t_kidRegisterFunc*>(arg);
      if (instance >= EXTINT_GROUPS || f->ulIntId >= EXTINT_LINES) return KID_ERR_BAD_FUNCTION;
      enable_bits(instance, 0, 1u << f->ulIntId);
      clear_pending(f->ulIntId);
      atEXTINTRoutingTbl[f->ulIntId] = f->pfnUser;
      if (f->pfnUser != nullptr) enable_bits(instance, 1u << f->ulIntId, 0);
      return KID_OK;
    }
    case 4: {  // instance = line
      if (instance >= EXTINT_LINES) return KID_ERR_BAD_FUNCTION;
      const auto* c = reinterpret_cast<const t_EXTINTCFGInitData*>(arg);
      const u32 cfg = ((c->ucMode & 3u) << 6) | ((c->ucDeb & 7u) << 3) | ((c->ucPol & 1u) << 2) | ((c->ucSel & 1u) << 1);
      hw_write32(reg_config(instance), cfg);
      return KID_OK;
    }
    case 5: {  // instance = line, argument = group
      const u32 group = static_cast<u32>(arg);
      if (instance >= EXTINT_LINES || group >= EXTINT_GROUPS) return KID_ERR_BAD_FUNCTION;
      enable_bits(group, 0, 1u << instance);
      clear_pending(instance);
      if (hw_read32(katEXTINT_TableOfInstances[group].ulEnableReg) == 0) {
        INTC1_03DisableIID(katEXTINT_TableOfInstances[group].ulSource);
      }
      return KID_OK;
    }
    case 6: {
      const u32 group = static_cast<u32>(arg);
      if (instance >= EXTINT_LINES || group >= EXTINT_GROUPS) return KID_ERR_BAD_FUNCTION;
      clear_pending(instance);
      enable_bits(group, 1u << instance, 0);
      INTC1_04EnableIID(katEXTINT_TableOfInstances[group].ulSource);
      return KID_OK;
    }
    case 7:
      if (instance >= EXTINT_LINES) return KID_ERR_BAD_FUNCTION;
      return ((hw_read32(kRegLevels) >> instance) & 1u) != 0 ? GPIO_HIGH : GPIO_LOW;
    case 8: *reinterpret_cast<u32*>(arg) = hw_read32(kRegPending); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
