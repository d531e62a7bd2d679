// The I2C speed table of the shared driver module: per instance and speed, the SCL high
// and low counts and the data hold time for each peripheral clock (MHz) of the table.
//
// The built-in rows: 55 clocks from 91 MHz down to 13 MHz. At 100 kbit/s the counts run
// linearly between the two ends the design fixes (91 MHz: low 476, high 428, hold 36;
// 13 MHz: low 68, high 55, hold 5); at 400 kbit/s they give the bus's minimum times
// (low 1.3 us, high 0.6 us, hold 0.3 us). Speed configurations (control 10) replace the
// counts of a row.
#include <cstring>

#include "drivers/cgu.h"
#include "drivers/iic.h"
#include "platform/bus.h"

namespace {

constexpr u16 kClocks[IIC_SPEED_ROWS] = {91, 88, 86, 84, 80, 78, 75, 72, 70, 68, 65, 62, 60, 56, 54, 52, 51, 50, 49,
                                         48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30,
                                         29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13};

constexpr u16 lerp(u32 f, u32 at13, u32 at91) { return static_cast<u16>(at13 + ((at91 - at13) * (f - 13) + 39) / 78); }
constexpr u16 ceil_tenths(u32 f, u32 tenths_us) { return static_cast<u16>((f * tenths_us + 9) / 10); }

using Table = t_IICSpeedRow[IIC_INSTANCES][2][IIC_SPEED_ROWS];

constexpr t_IICSpeedRow row(u32 speed_index, u16 f) {
  return speed_index == 0 ? t_IICSpeedRow{f, lerp(f, 68, 476), lerp(f, 55, 428), lerp(f, 5, 36)}
                          : t_IICSpeedRow{f, ceil_tenths(f, 13), ceil_tenths(f, 6), ceil_tenths(f, 3)};
}

struct Builtin {
  t_IICSpeedRow rows[2][IIC_SPEED_ROWS];
};
constexpr Builtin make_builtin() {
  Builtin b{};
  for (u32 s = 0; s < 2; ++s) {
    for (u32 i = 0; i < IIC_SPEED_ROWS; ++i) b.rows[s][i] = row(s, kClocks[i]);
  }
  return b;
}
constexpr Builtin kBuiltin = make_builtin();
static_assert(kBuiltin.rows[0][0].usLow == 476 && kBuiltin.rows[0][0].usHigh == 428 && kBuiltin.rows[0][0].usHoldDat == 36);
static_assert(kBuiltin.rows[0][54].usLow == 68 && kBuiltin.rows[0][54].usHigh == 55 && kBuiltin.rows[0][54].usHoldDat == 5);

constexpr u32 kClkHi = 0x0C;
constexpr u32 kClkLo = 0x10;
constexpr u32 kHoldDat = 0x18;

s32 speed_index(u32 speed_kbits) {
  if (speed_kbits == 100) return 0;
  if (speed_kbits == 400) return 1;
  return -1;
}

u32 pclk_mhz() { return CGU1_11GetPeripheralClockValue() / 1000; }

}  // namespace

t_IICSpeedRow aIICSpeed[IIC_INSTANCES][2][IIC_SPEED_ROWS];

void IIC1_InitSpeedTable(u32 instance) {
  if (instance < IIC_INSTANCES) std::memcpy(aIICSpeed[instance], kBuiltin.rows, sizeof kBuiltin.rows);
}

t_kidError IIC1_01SetSpeed(u32 base, u32 instance, u32 speed_kbits) {
  const s32 s = speed_index(speed_kbits);
  if (s < 0 || instance >= IIC_INSTANCES) return KID_ERR_DMA_BAD_INDEX;
  const u32 mhz = pclk_mhz();
  for (const t_IICSpeedRow& r : aIICSpeed[instance][s]) {
    if (r.usPclk != mhz) continue;
    hw_write16(base + kClkHi, r.usHigh);
    hw_write16(base + kClkLo, r.usLow);
    hw_write8(base + kHoldDat, static_cast<u8>(r.usHoldDat));
    return KID_OK;
  }
  return KID_ERR_DMA_BAD_INDEX;
}

t_kidError IIC1_02SetSpeedConfiguration(const t_kidIICSpeedCfg* cfg, u32 instance) {
  const s32 s = cfg != nullptr ? speed_index(cfg->usSpeed) : -1;
  if (s < 0 || instance >= IIC_INSTANCES) return KID_ERR_DMA_BAD_INDEX;
  for (t_IICSpeedRow& r : aIICSpeed[instance][s]) {
    if (r.usPclk != cfg->usPclk) continue;
    r.usHigh = cfg->usHigh;
    r.usLow = cfg->usLow;
    r.usHoldDat = cfg->usHoldDat;
    return KID_OK;
  }
  return KID_ERR_DMA_BAD_INDEX;
}

s32 IIC1_03GetSpeed(u32 base, u32 instance) {
  if (instance >= IIC_INSTANCES) return -1;
  const u32 mhz = pclk_mhz();
  const u16 high = hw_read16(base + kClkHi);
  const u16 low = hw_read16(base + kClkLo);
  for (u32 s = 0; s < 2; ++s) {
    for (const t_IICSpeedRow& r : aIICSpeed[instance][s]) {
      if (r.usPclk == mhz && r.usHigh == high && r.usLow == low) return s == 0 ? 100 : 400;
    }
  }
  return -1;
}
