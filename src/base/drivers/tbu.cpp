// Time base driver: frame interrupts of the system processor (instance 0 = FINT0 on
// source 20, instance 1 = FINT1 on source 21), their acknowledge, and the busy wait on
// the frame counter.
//
// Control word: bit 5 / bit 6 enable FINT0 / FINT1 for the system processor, bits 9 / 10
// for the DSP; bits 7 and 8 are the FINT0 and FINT1 event bits: writing a pending event's
// bit back inverted (0) acknowledges it, writing 1 leaves it.
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "kid_internal.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

constexpr u32 kRegQbc = TBU_BASE + 0x00;
constexpr u32 kRegSqbcInc = TBU_BASE + 0x04;
constexpr u32 kRegCon = TBU_BASE + 0x08;
constexpr u32 kRegFlr = TBU_BASE + 0x0C;
constexpr u32 kRegF1sc = TBU_BASE + 0x10;
constexpr u32 kRegF1dsp = TBU_BASE + 0x14;
constexpr u32 kAckBits = 0x180;
constexpr u32 kSources[2] = {20, 21};

constexpr u32 kWaitUnitsPerMs = 1083;
constexpr u32 kWaitWrap = 5000;
constexpr u32 kWaitMaxTarget = 4990;

u16 con() { return hw_read16(kRegCon); }
void set_con(u32 v) { hw_write16(kRegCon, static_cast<u16>(v)); }

void acknowledge() { set_con(con() ^ kAckBits); }

// Every change of a system-processor frame interrupt first acknowledges pending events.
void sc_prologue(u32 instance) { set_con((con() ^ kAckBits) & ~(instance == 1 ? 0x100u : 0x80u)); }

}  // namespace

t_kidIoctlFn pfnTBU_HWL = nullptr;

void TBU1_02EnableSCInt(u32 instance) {
  const u32 saved = SC1_11SuspendInterrupts();
  sc_prologue(instance);
  set_con(con() | (instance == 1 ? 0x1C0u : 0x1A0u));
  SC1_12ResumeInterrupts(saved);
}

void TBU1_03DisableSCInt(u32 instance) {
  const u32 saved = SC1_11SuspendInterrupts();
  sc_prologue(instance);
  set_con((con() & (instance == 1 ? 0xFE3Fu : 0xFE5Fu)) | kAckBits);
  SC1_12ResumeInterrupts(saved);
}

void TBU1_04EnableDSPInt(u32 instance) {
  const u32 saved = SC1_11SuspendInterrupts();
  set_con(con() | (instance == 1 ? 0x580u : 0x380u));
  SC1_12ResumeInterrupts(saved);
}

void TBU1_05DisableDSPInt(u32 instance) {
  const u32 saved = SC1_11SuspendInterrupts();
  set_con((con() & (instance == 1 ? 0xFA7Fu : 0xFC7Fu)) | kAckBits);
  SC1_12ResumeInterrupts(saved);
}

// The counter / 4 advances 1083 units per millisecond and wraps at 5000. Each poll lets
// virtual time move on by a microsecond.
u32 TBU1_01ActiveWaitLoop(u32 milliseconds) {
  const u32 c0 = hw_read16(kRegQbc);
  const s64 total = static_cast<s64>(c0 / 4) + static_cast<s64>(milliseconds) * kWaitUnitsPerMs - 20;
  u32 prev = c0 / 4;
  if (total <= static_cast<s64>(prev)) return prev;
  u32 wraps = static_cast<u32>(total / kWaitWrap);
  u32 target = static_cast<u32>(total % kWaitWrap);
  if (target > kWaitMaxTarget) target = kWaitMaxTarget;
  u32 now = prev;
  while (wraps > 0) {
    cpu_delay_ns(KID_POLL_STEP_NS);
    now = hw_read16(kRegQbc) / 4;
    if (now < prev) --wraps;
    prev = now;
  }
  while (now < target) {
    cpu_delay_ns(KID_POLL_STEP_NS);
    now = hw_read16(kRegQbc) / 4;
    if (now < prev) break;  // wrapped past the target
    prev = now;
  }
  return now;
}

t_kidError TBU2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  pfnTBU_HWL = nullptr;
  acknowledge();
  if (init_data != nullptr) {
    const auto* init = static_cast<const t_TBUInitData*>(init_data);
    hw_write32(kRegSqbcInc, init->sqbcInc);
    set_con(init->con | kAckBits);
    hw_write16(kRegFlr, init->flr);
    hw_write16(kRegF1sc, init->f1sc);
    hw_write16(kRegF1dsp, init->f1dsp);
  }
  return KID_OK;
}

t_kidError TBU2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  hw_write32(kRegSqbcInc, 8666666);
  set_con(4480);
  hw_write16(kRegFlr, 5000);
  hw_write16(kRegF1sc, 0x3FFF);
  hw_write16(kRegF1dsp, 0x3FFF);
  acknowledge();
  return KID_OK;
}

t_kidIoctlResult TBU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  if (code >= 2 && code <= 7 && instance > 1) return KID_ERR_NO_DRIVER;
  switch (code) {
    case 1: hw_write32(kRegSqbcInc, static_cast<u32>(arg)); return KID_OK;
    case 2: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      INTC1_17RegisterIST(kSources[instance], r->pfnIST);
      INTC1_01SetPriorityLevel(kSources[instance], r->usIMode, r->usILevel);
      INTC1_04EnableIID(kSources[instance]);
      return KID_OK;
    }
    case 3:
      INTC1_03DisableIID(kSources[instance]);
      INTC1_18DeRegisterIST(kSources[instance]);
      return KID_OK;
    case 4: TBU1_02EnableSCInt(instance); return KID_OK;
    case 5: TBU1_03DisableSCInt(instance); return KID_OK;
    case 6: TBU1_04EnableDSPInt(instance); return KID_OK;
    case 7: TBU1_05DisableDSPInt(instance); return KID_OK;
    case 8: acknowledge(); return KID_OK;
    case 9: pfnTBU_HWL = reinterpret_cast<t_kidIoctlFn>(arg); return KID_OK;
    default:
      if (pfnTBU_HWL != nullptr) return pfnTBU_HWL(type, instance, code, arg);
      return KID_ERR_BAD_FUNCTION;
  }
}
