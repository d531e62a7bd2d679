// The imaging block's interrupt combiner ISS2INT (see imaging/iss.h).
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "imaging/iss.h"
#include "iss_clock.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 kEnableL = 0x00, kClrL = 0x04, kSetL = 0x08, kEnableH = 0x0C, kClrH = 0x10, kSetH = 0x14, kStatus = 0x18;
constexpr u32 kGateIss = CGU_BASE + 0x20;
constexpr u32 kResIss = 1u << 3;  // WDRU_con: reset of the imaging block
constexpr u64 kLoopTurnNs = 10;   // one empty loop turn

u32 rd(u32 reg) { return hw_read32(ISS2INT_BASE + reg); }
void wr(u32 reg, u32 v) { hw_write32(ISS2INT_BASE + reg, v); }
void clock_in() { iss_ClockIn(0); }
void clock_out() { iss_ClockOut(0); }
void turns(u32 n) { cpu_delay_ns(n * kLoopTurnNs); }

void set_masks(u32 low, u32 high) {
  wr(kClrH, 0xFFFFFFFF);
  wr(kSetH, high);
  wr(kClrL, 0xFFFFFFFF);
  wr(kSetL, low);
}

bool register_source(u32 source, const t_kidSetRoutingServ* r) {
  if (r == nullptr) return false;
  INTC1_17RegisterIST(source, r->pfnIST);
  INTC1_01SetPriorityLevel(source, r->usIMode, r->usILevel);
  INTC1_04EnableIID(source);
  return true;
}

void unregister_source(u32 source) {
  INTC1_03DisableIID(source);
  INTC1_18DeRegisterIST(source);
}

}  // namespace

t_kidError ISS2INT2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  const auto* d = static_cast<const t_ISS2INTInitData*>(init_data);
  if (d != nullptr && (d->enableL & d->enableH) != 0) return KID_ERR_NOT_SUPPORTED;
  // The whole imaging block goes through its reset with every imaging clock on.
  const u32 gate = hw_read32(kGateIss);
  hw_write32(kGateIss, 0xFFFFFFFF);
  turns(100);
  hw_write32(WDRU_BASE, hw_read32(WDRU_BASE) | kResIss);
  turns(100);
  hw_write32(kGateIss, gate);
  clock_in();
  wr(kSetH, 0);
  wr(kSetL, 0);
  wr(kClrH, 0xFFFFFFFF);
  wr(kClrL, 0xFFFFFFFF);
  if (d != nullptr) {
    wr(kSetH, d->enableH);
    wr(kSetL, d->enableL);
  }
  clock_out();
  return KID_OK;
}

t_kidError ISS2INT2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  return static_cast<t_kidError>(ISS2INT2_04Ioctl(type, instance, 4, 0));
}

t_kidIoctlResult ISS2INT2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
  auto* masks = reinterpret_cast<t_ISS2INTMasks*>(arg);
  t_kidIoctlResult r = KID_OK;
  clock_in();
  switch (code) {
    case 1:
      if (!register_source(ISS2INT_SOURCE_HIGH, routing) || !register_source(ISS2INT_SOURCE_LOW, routing)) {
        r = KID_ERR_BAD_FUNCTION;
      }
      break;
    case 2:
      if (!register_source(ISS2INT_SOURCE_HIGH, routing)) r = KID_ERR_BAD_FUNCTION;
      break;
    case 3:
      if (!register_source(ISS2INT_SOURCE_LOW, routing)) r = KID_ERR_BAD_FUNCTION;
      break;
    case 4:
      wr(kSetH, 0);
      wr(kClrH, 0xFFFFFFFF);
      wr(kSetL, 0);
      wr(kClrL, 0xFFFFFFFF);
      unregister_source(ISS2INT_SOURCE_HIGH);
      unregister_source(ISS2INT_SOURCE_LOW);
      break;
    case 5:
      if (masks == nullptr) r = KID_ERR_BAD_FUNCTION;
      else if ((masks->low & masks->high) != 0) r = KID_ERR_NOT_SUPPORTED;
      else set_masks(masks->low, masks->high);
      break;
    case 6:
      if (masks == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      masks->low = rd(kEnableL);
      masks->high = rd(kEnableH);
      break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

// The served units are disabled and enabled again on their line (their requests are
// re-armed), then each requesting unit's routine runs, bit 0 first.
void ISS2INT1_00IST(t_kidDevAddrTblElm* source) {
  const bool high = source->kIID == ISS2INT_SOURCE_HIGH;
  const u32 saved = SC1_11SuspendInterrupts();
  const u32 c = rd(kStatus) & rd(high ? kEnableH : kEnableL);
  wr(high ? kClrH : kClrL, c);
  wr(high ? kSetH : kSetL, c);
  SC1_12ResumeInterrupts(saved);
  for (u32 n = 0; n < 32; ++n) {
    if ((c & (1u << n)) != 0) INTC1_20ExecIST(ISS2INT_FIRST_SECONDARY + n);
  }
}
