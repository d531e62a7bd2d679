// The TDMA frame interrupts of the system processor (sources 20 and 21).
#include "drivers/frame_int.h"

#include "drivers/timers.h"
#include "platform/bus.h"

namespace {
constexpr u32 kRegCon = TBU_BASE + 0x08;
constexpr u16 kFint0Event = 0x80;
constexpr u16 kFint1Event = 0x100;
}  // namespace

t_din_Hook p_din_AddressFrameInt = nullptr;
t_din_Hook p_din_AddressFint1 = nullptr;
t_din_Hook p_din_RtkTimerTick = nullptr;
u8 v_din1_RtkTick = 0;

void din1_1FrameTreatment(t_kidDevAddrTblElm*) {
  // Acknowledge FINT0 (its event bit inverted), leave FINT1 alone (its bit written 1).
  hw_write16(kRegCon, static_cast<u16>((hw_read16(kRegCon) ^ kFint0Event) | kFint1Event));
  if (p_din_AddressFrameInt != nullptr) p_din_AddressFrameInt();
  v_din1_RtkTick = static_cast<u8>((v_din1_RtkTick + 1) & 1u);
  if (v_din1_RtkTick == 0 && p_din_RtkTimerTick != nullptr) p_din_RtkTimerTick();
}

void din1_8Fint1Treatment(t_kidDevAddrTblElm*) {
  hw_write16(kRegCon, static_cast<u16>((hw_read16(kRegCon) ^ kFint1Event) | kFint0Event));
  if (p_din_AddressFint1 != nullptr) p_din_AddressFint1();
}
