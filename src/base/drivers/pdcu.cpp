// Power-down control unit driver (see drivers/pdcu.h).
//
// On the chip the core stops at the power-down bit until a wake-up source fires, and the
// wake-up interrupt is taken before the call returns (interrupts stay enabled for it). On
// the host the core waits for interrupts (cpu_idle) until the unit has cleared the bit.
#include "drivers/intc.h"
#include "drivers/pdcu.h"
#include "platform/bus.h"
#include "platform/cpu.h"

t_kidIOServTblElm atIOServTbl_PDCU[1];

namespace {

constexpr u32 kCon = PDCU_BASE + 0x00, kGpon0 = PDCU_BASE + 0x04, kStopCnt = PDCU_BASE + 0x10;
constexpr u32 kSleepCnt = PDCU_BASE + 0x14;
constexpr u16 kPowerDown = 1u << 10;
constexpr u16 kAck = 1u << 11;
constexpr u16 kResetCon = 2945;
constexpr u16 kResetGpon = 7;

t_kidIOServTblElm* elm() { return &atIOServTbl_PDCU[0]; }

u16 counted(u32 counter_reg, u16 count) {
  if (count == 0) {
    hw_write32(counter_reg, 0);
    return 0;
  }
  if (count == 0xFFFF) return 0xFFFF;
  hw_write32(counter_reg, count);
  PDCU1_Core();
  return static_cast<u16>(hw_read32(counter_reg));
}

}  // namespace

void PDCU1_Core() {
  hw_write32(kCon, hw_read32(kCon) | kPowerDown);
  const u32 saved = SC1_17SuspendEnableInterrupts();
  while ((hw_read32(kCon) & kPowerDown) != 0) cpu_idle();
  cpu_poll();  // the wake-up notice is taken before the call returns
  SC1_12ResumeInterrupts(saved);
}

void PDCU1_01SetIdle() { PDCU1_Core(); }
u16 PDCU1_02SetSleep(u16 count) { return counted(kSleepCnt, count); }
u16 PDCU1_03SetStop(u16 count) { return counted(kStopCnt, count); }

void PDCU1_00IST(t_kidDevAddrTblElm* source) {
  if (elm()->pfnOnError != nullptr) {
    elm()->pfnOnError(static_cast<t_kidDevType>(source->ktDevType), source->ktDevInst, PDCU_WAKE_UP_NOTICE);
  }
}

t_kidError PDCU2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  RTB1_12ClearIOServTbl(elm(), PDCU_BASE);
  const auto* d = static_cast<const t_PDCUInitData*>(init_data);
  if (d != nullptr) {
    hw_write32(kCon, (d->con & ~(kPowerDown | kAck)) | kAck);
    hw_write32(kGpon0, d->gpon0);
    hw_write32(kGpon0 + 4, d->gpon1);
    hw_write32(kGpon0 + 8, d->gpon2);
  }
  hw_write32(kCon, hw_read32(kCon) & ~kAck);  // the acknowledge
  return KID_OK;
}

t_kidError PDCU2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  hw_write32(kCon, kResetCon);
  for (u32 k = 0; k < 3; ++k) hw_write32(kGpon0 + 4 * k, kResetGpon);
  RTB1_12ClearIOServTbl(elm(), PDCU_BASE);
  return KID_OK;
}

t_kidIoctlResult PDCU2_04Ioctl(t_kidDevType, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  auto* word = reinterpret_cast<u32*>(arg);
  switch (code) {
    case 1: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (r == nullptr) return KID_ERR_BAD_FUNCTION;
      elm()->pfnOnError = r->pfnOnError;
      INTC1_17RegisterIST(PDCU_SOURCE, r->pfnIST);
      INTC1_01SetPriorityLevel(PDCU_SOURCE, r->usIMode, r->usILevel);
      INTC1_04EnableIID(PDCU_SOURCE);
      return KID_OK;
    }
    case 2: PDCU1_01SetIdle(); return KID_OK;
    case 3:
    case 5:
      if (word == nullptr) return KID_ERR_BAD_FUNCTION;
      *word = code == 3 ? PDCU1_02SetSleep(static_cast<u16>(*word)) : PDCU1_03SetStop(static_cast<u16>(*word));
      return KID_OK;
    case 4:
    case 6:
      if (word == nullptr) return KID_ERR_BAD_FUNCTION;
      *word = hw_read32(code == 4 ? kSleepCnt : kStopCnt);
      return KID_OK;
    case 7:
      INTC1_03DisableIID(PDCU_SOURCE);
      INTC1_18DeRegisterIST(PDCU_SOURCE);
      RTB1_12ClearIOServTbl(elm(), PDCU_BASE);
      return KID_OK;
    case 8: elm()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); return KID_OK;
    case 9: {
      if (instance > 2) return KID_ERR_BAD_FUNCTION;
      const u32 enable = 0x8u << instance, level = 1u << instance;
      u32 con = hw_read32(kCon) | enable | kAck;
      con = (arg & 1u) != 0 ? (con | level) : (con & ~level);
      hw_write32(kCon, con & ~kPowerDown);
      return KID_OK;
    }
    default: return KID_ERR_BAD_FUNCTION;
  }
}
