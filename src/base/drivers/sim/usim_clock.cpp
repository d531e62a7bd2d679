// The SIM interface's card clock: the bus clock tables' two SIM routines.
//
// USIM1_03SetClock (target Hz): divider d = ceil(peripheral clock / target), as 8 bits;
// when d is at most 32 and kaPrescaler2Ac[d] is not 255, that code goes into bits 0..2 of
// the SIM interface's clock register and bits 8..14 are cleared; otherwise code 1 and d in
// bits 8..14. USIM1_08GetClock: peripheral clock / divider, the divider being bits 8..14
// when they are 7 or more, else 2, 4, 6, 8, 12, 16, 24 or 32 by the code.
#include "drivers/cgu.h"
#include "platform/bus.h"
#include "sim/usim.h"

namespace {
constexpr u32 kUsimClock = USIM_BASE_ADDRESS + 4;
constexpr u8 kaPrescaler2Ac[33] = {0,   0,   0,   1,   1,   2,   2,   255, 3,   255, 255, 255, 4,   255, 255, 255, 5,
                                   255, 255, 255, 255, 255, 255, 255, 6,   255, 255, 255, 6,   255, 255, 255, 7};
constexpr u8 aUSIM_AcValues[8] = {2, 4, 6, 8, 12, 16, 24, 32};
}  // namespace

void USIM1_03SetClock(u32 target_hz) {
  if (target_hz == 0) return;
  const u32 pclk = CGU1_11GetPeripheralClockValue() * 1000;
  const u8 d = static_cast<u8>((pclk + target_hz - 1) / target_hz);
  u16 v = hw_read16(kUsimClock);
  if (d <= 32 && kaPrescaler2Ac[d] != 255) {
    v = static_cast<u16>((v & ~0x7F07u) | kaPrescaler2Ac[d]);
  } else {
    v = static_cast<u16>((v & ~0x7F07u) | 1u | (static_cast<u32>(d & 0x7F) << 8));
  }
  hw_write16(kUsimClock, v);
}

u32 USIM1_08GetClock() {
  const u16 v = hw_read16(kUsimClock);
  const u32 div = ((v >> 8) & 0x7F) >= 7 ? (v >> 8) & 0x7F : aUSIM_AcValues[v & 7];
  return CGU1_11GetPeripheralClockValue() * 1000 / div;
}
