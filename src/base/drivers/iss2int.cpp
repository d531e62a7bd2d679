// Interrupt combiner of the imaging block (see drivers/iss2int.h). It has no clock of its
// own: its accesses pass an empty device mask to the clock protocol.
#include "drivers/iss2int.h"

#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 kAllUnits = 0xFFFFFFFF;
constexpr u32 kRegGateIss = CGU_BASE + 0x20;
constexpr u32 kRegWdruCon = WDRU_BASE + 0x00;
constexpr u32 kWdruResIss = 1u << 3;

u32 reg(u32 offset) { return ISS2INT_BASE + offset; }
void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_ISS, 0); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_ISS, 0);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, 0);
}

void set_masks(u32 low, u32 high) {
  hw_write32(reg(ISS2INT_CLR_H), kAllUnits);
  hw_write32(reg(ISS2INT_SET_H), high);
  hw_write32(reg(ISS2INT_CLR_L), kAllUnits);
  hw_write32(reg(ISS2INT_SET_L), low);
}

void route(u32 source, const t_kidSetRoutingServ* r) {
  INTC1_17RegisterIST(source, r->pfnIST);
  INTC1_01SetPriorityLevel(source, r->usIMode, r->usILevel);
  INTC1_04EnableIID(source);
}

void unroute(u32 source) {
  INTC1_03DisableIID(source);
  INTC1_18DeRegisterIST(source);
}

}  // namespace

t_kidError ISS2INT2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  const auto* d = static_cast<const t_ISS2INTInitData*>(init_data);
  if (d != nullptr && (d->enableL & d->enableH) != 0) return KID_ERR_NOT_SUPPORTED;
  // The whole imaging block through its reset line, with every clock of the block on.
  const u32 gates = hw_read32(kRegGateIss);
  hw_write32(kRegGateIss, 0xFFFFFFFF);
  cpu_delay_ns(KID_POLL_STEP_NS);
  hw_write32(kRegWdruCon, hw_read32(kRegWdruCon) | kWdruResIss);
  cpu_delay_ns(KID_POLL_STEP_NS);
  hw_write32(kRegGateIss, gates);
  clock_in();
  hw_write32(reg(ISS2INT_SET_H), 0);
  hw_write32(reg(ISS2INT_SET_L), 0);
  hw_write32(reg(ISS2INT_CLR_H), kAllUnits);
  hw_write32(reg(ISS2INT_CLR_L), kAllUnits);
  if (d != nullptr) {
    hw_write32(reg(ISS2INT_SET_H), d->enableH);
    hw_write32(reg(ISS2INT_SET_L), d->enableL);
  }
  clock_out();
  return KID_OK;
}

t_kidError ISS2INT2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  return static_cast<t_kidError>(ISS2INT2_04Ioctl(type, instance, 4, 0));
}

t_kidIoctlResult ISS2INT2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  t_kidIoctlResult result = KID_OK;
  clock_in();
  switch (code) {
    case 1:
      route(ISS2INT_SOURCE_HIGH, reinterpret_cast<const t_kidSetRoutingServ*>(arg));
      route(ISS2INT_SOURCE_LOW, reinterpret_cast<const t_kidSetRoutingServ*>(arg));
      break;
    case 2: route(ISS2INT_SOURCE_HIGH, reinterpret_cast<const t_kidSetRoutingServ*>(arg)); break;
    case 3: route(ISS2INT_SOURCE_LOW, reinterpret_cast<const t_kidSetRoutingServ*>(arg)); break;
    case 4:
      hw_write32(reg(ISS2INT_SET_H), 0);
      hw_write32(reg(ISS2INT_CLR_H), kAllUnits);
      hw_write32(reg(ISS2INT_SET_L), 0);
      hw_write32(reg(ISS2INT_CLR_L), kAllUnits);
      unroute(ISS2INT_SOURCE_HIGH);
      unroute(ISS2INT_SOURCE_LOW);
      break;
    case 5: {
      const auto* m = reinterpret_cast<const t_ISS2INTInitData*>(arg);
      if ((m->enableL & m->enableH) != 0) {
        result = KID_ERR_NOT_SUPPORTED;
      } else {
        set_masks(m->enableL, m->enableH);
      }
      break;
    }
    case 6: {
      auto* m = reinterpret_cast<t_ISS2INTInitData*>(arg);
      m->enableL = hw_read32(reg(ISS2INT_ENABLE_L));
      m->enableH = hw_read32(reg(ISS2INT_ENABLE_H));
      break;
    }
    default: result = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return result;
}

void ISS2INT1_00IST(t_kidDevAddrTblElm* source) {
  const bool high = source->kIID == ISS2INT_SOURCE_HIGH;
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 served = hw_read32(reg(ISS2INT_STATUS)) & hw_read32(reg(high ? ISS2INT_ENABLE_H : ISS2INT_ENABLE_L));
  hw_write32(reg(high ? ISS2INT_CLR_H : ISS2INT_CLR_L), served);
  hw_write32(reg(high ? ISS2INT_SET_H : ISS2INT_SET_L), served);
  SC1_12ResumeInterrupts(saved);
  for (u32 unit = 0; unit < ISS2INT_UNITS; ++unit) {
    if ((served & (1u << unit)) != 0) INTC1_20ExecIST(ISS2INT_FIRST_SECONDARY + unit);
  }
}
