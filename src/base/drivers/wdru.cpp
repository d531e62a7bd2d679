// Watchdog driver. A kick is a load of the timer (bit 15 is written with every load).
#include "drivers/timers.h"
#include "platform/bus.h"

namespace {

constexpr u32 kRegCon = WDRU_BASE + 0x00;
constexpr u32 kRegTim = WDRU_BASE + 0x04;
constexpr u16 kTimLoad = 0x8000;
constexpr u16 kTimSync = 0x4000;

void load(u32 count) { hw_write16(kRegTim, static_cast<u16>(count | kTimLoad)); }

void set_con_bit(u32 bit, t_kidArg arg) {
  const u32 saved = SC1_11SuspendInterrupts();
  const u16 v = hw_read16(kRegCon);
  hw_write16(kRegCon, static_cast<u16>((arg & 1u) != 0 ? v | (1u << bit) : v & ~(1u << bit)));
  SC1_12ResumeInterrupts(saved);
}

}  // namespace

t_kidError WDRU2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  hw_write16(kRegCon, init_data != nullptr ? static_cast<const t_WDRUInitData*>(init_data)->con : 0);
  return KID_OK;
}

t_kidError WDRU2_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  hw_write16(kRegCon, 0);
  hw_write16(kRegTim, kTimLoad);
  return KID_OK;
}

t_kidIoctlResult WDRU2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  switch (code) {
    case 1: *reinterpret_cast<u32*>(arg) = hw_read16(kRegTim); return KID_OK;
    case 2: load(static_cast<u32>(arg)); return KID_OK;
    case 3: *reinterpret_cast<u8*>(arg) = (hw_read16(kRegTim) & kTimLoad) != 0 ? 1 : 0; return KID_OK;
    case 4: *reinterpret_cast<u32*>(arg) = (hw_read16(kRegTim) & kTimSync) != 0 ? 1 : 0; return KID_OK;
    case 5:
      if ((hw_read16(kRegTim) & kTimSync) == 0) load(static_cast<u32>(arg));
      return KID_OK;
    case 6: set_con_bit(0, arg); return KID_OK;
    case 7: set_con_bit(2, arg); return KID_OK;
    case 8: set_con_bit(3, arg); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}
