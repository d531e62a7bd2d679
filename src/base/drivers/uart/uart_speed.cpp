// The UART speed table: one row per peripheral clock, one entry per speed index.
//
// rate = clock × fdivN / fdivM / 16 / divisor. Every entry uses fdivM = 24375. Indexes 0
// and 1 (3,250,000 and 2,000,000 baud) use divisor 1 and the fractional divider alone.
// The others derive from a reference of 29,491,200 Hz (16 × 1,843,200), halved until it
// does not exceed the clock: the fractional divider brings the clock down to the
// reference (fdivN = reference × fdivM / clock) and the divisor divides the reference
// down to the speed (rounded down where the speed is not an exact fraction of it, as for
// 2,000, 134.5 and 110 baud). A speed that needs more than the clock gives (fdivN above
// fdivM, or a divisor below 1) is absent (divisor 0). The sampling setting is 0 in every
// entry: no speed of the table needs another sampling point.
#include <array>

#include "drivers/uart.h"

namespace {

constexpr u32 kFdivM = 24375;
constexpr u64 kReferenceHz = 29491200;

// Speeds in tenths of a baud (134.5 baud is one of them).
constexpr u64 kSpeedTenths[UART_SPEEDS] = {32500000, 20000000, 18432000, 9216000, 4608000, 2304000, 1152000,
                                           576000,   384000,   192000,   96000,   72000,   48000,   36000,
                                           24000,    20000,    18000,    12000,   6000,    3000,    1500,
                                           1345,     1100,     750,      500};

constexpr t_UARTSpeed absent() { return t_UARTSpeed{0, 0, 0, 0}; }

constexpr t_UARTSpeed entry(u32 clock_khz, u32 index) {
  const u64 clock_hz = static_cast<u64>(clock_khz) * 1000;
  const u64 tenths = kSpeedTenths[index];
  u64 divisor = 1;
  if (index >= 2) {
    u64 reference = kReferenceHz;
    while (reference > clock_hz) reference /= 2;
    divisor = reference * 10 / (16 * tenths);
    if (divisor == 0 || divisor > 0xFFFF) return absent();
  }
  const u64 n = tenths * 16 * divisor * kFdivM / (clock_hz * 10);
  if (n == 0 || n > kFdivM) return absent();
  return t_UARTSpeed{static_cast<u16>(divisor), static_cast<u16>(kFdivM), static_cast<u16>(n), 0};
}

constexpr u32 kClocksKhz[UART_CLOCKS] = {104000, 91000, 78000, 68250, 65000, 52000, 39000, 26000, 13000};

}  // namespace

const u32 kaulFclk[UART_CLOCKS] = {104000, 91000, 78000, 68250, 65000, 52000, 39000, 26000, 13000};

#define UART_SPEED_ROW(c)                                                                                    \
  {entry(c, 0),  entry(c, 1),  entry(c, 2),  entry(c, 3),  entry(c, 4),  entry(c, 5),  entry(c, 6),         \
   entry(c, 7),  entry(c, 8),  entry(c, 9),  entry(c, 10), entry(c, 11), entry(c, 12), entry(c, 13),        \
   entry(c, 14), entry(c, 15), entry(c, 16), entry(c, 17), entry(c, 18), entry(c, 19), entry(c, 20),        \
   entry(c, 21), entry(c, 22), entry(c, 23), entry(c, 24)}

constexpr t_UARTSpeed katSpeed[UART_CLOCKS][UART_SPEEDS] = {
    UART_SPEED_ROW(kClocksKhz[0]), UART_SPEED_ROW(kClocksKhz[1]), UART_SPEED_ROW(kClocksKhz[2]),
    UART_SPEED_ROW(kClocksKhz[3]), UART_SPEED_ROW(kClocksKhz[4]), UART_SPEED_ROW(kClocksKhz[5]),
    UART_SPEED_ROW(kClocksKhz[6]), UART_SPEED_ROW(kClocksKhz[7]), UART_SPEED_ROW(kClocksKhz[8]),
};

#undef UART_SPEED_ROW

// The rows the hardware documentation gives, checked when the table is built.
static_assert(katSpeed[0][0].usDivisor == 1 && katSpeed[0][0].usFdivN == 12187);
static_assert(katSpeed[0][1].usDivisor == 1 && katSpeed[0][1].usFdivN == 7500);
static_assert(katSpeed[0][2].usDivisor == 1 && katSpeed[0][2].usFdivN == 6912);
static_assert(katSpeed[0][10].usDivisor == 192);
static_assert(katSpeed[8][0].usDivisor == 0 && katSpeed[8][3].usDivisor == 0);
static_assert(katSpeed[8][4].usDivisor == 1 && katSpeed[8][4].usFdivN == 13824);
