// Clock generation unit model (base 0x50500000) and the cycle counter (0x50508000).
//
// Registers implemented (32-bit):
//   0x00 dspCon  DSP PLL; bit 16 (locked) always reads 1
//   0x04 scCon   system PLL; bit 29 (bypass active) reads as bit 16 (bypass asked),
//                bit 30 (locked) always reads 1
//   0x08 gateSc  clock enables of the system devices
//   0x0C sleepSc, 0x10 fdiv: read back
//   0x14 issCon  imaging PLL; bit 16 (locked) always reads 1
//   0x1C camCon, 0x20 gateIss: read back
//   counter (0x50508000): bit 31 runs it, bits 0..30 count at 13 MHz
// Reset values are the ones the driver's reset entry writes.
//
// What drivers rely on: the PLL lock and bypass status bits that their busy waits test
// (a PLL locks at once here), and gate registers that read back what was written, so
// that tests can see which device clocks are on.
//
// The peripheral clock that the system PLL and the bus divider make feeds the UARTs' baud
// generators (cgu_model_peripheral_hz).
//
// Left out: the clocks' effect on anything else (the other models run at their nominal
// rate whatever the dividers say), the imaging PLL's own timing, sleep clock settings.
#include "chip/cgu.h"
#include "chip/cgu_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kScLocked = 1u << 30;
constexpr u32 kScBypassActive = 1u << 29;
constexpr u32 kScBypass = 1u << 16;
constexpr u32 kDspLocked = 1u << 16;
constexpr u32 kIssLocked = 1u << 16;

struct Cgu {
  u32 dsp_con = 45183;
  u32 sc_con = 0x0F05005B;
  u32 gate_sc = 0x0677FFFF;
  u32 sleep_sc = 0;
  u32 fdiv = 0x2AAAAAAA;
  u32 iss_con = 45177;
  u32 cam_con = 0;
  u32 gate_iss = 0;
  // cycle counter
  bool counting = false;
  u32 count_base = 0;    // count at count_since_ns
  u64 count_since_ns = 0;
};

Cgu g_cgu;

u32 counter_value() {
  if (!g_cgu.counting) return g_cgu.count_base;
  const u64 ticks = (vtime_now_ns() - g_cgu.count_since_ns) * 13 / 1000;  // 13 MHz
  return static_cast<u32>((g_cgu.count_base + ticks) & 0x7FFFFFFF);
}

u32 cgu_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return g_cgu.dsp_con | kDspLocked;
    case 0x04: {
      u32 v = (g_cgu.sc_con & ~(kScBypassActive | kScLocked)) | kScLocked;
      if ((g_cgu.sc_con & kScBypass) != 0) v |= kScBypassActive;
      return v;
    }
    case 0x08: return g_cgu.gate_sc;
    case 0x0C: return g_cgu.sleep_sc;
    case 0x10: return g_cgu.fdiv;
    case 0x14: return g_cgu.iss_con | kIssLocked;
    case 0x1C: return g_cgu.cam_con;
    case 0x20: return g_cgu.gate_iss;
    default: chip_bad_access("cgu", "read", offset, width);
  }
}

void cgu_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x00: g_cgu.dsp_con = value & ~kDspLocked; return;
    case 0x04: g_cgu.sc_con = value & ~(kScBypassActive | kScLocked); return;
    case 0x08: g_cgu.gate_sc = value; return;
    case 0x0C: g_cgu.sleep_sc = value & 0xFFFF; return;
    case 0x10: g_cgu.fdiv = value; return;
    case 0x14: g_cgu.iss_con = value & ~kIssLocked; return;
    case 0x1C: g_cgu.cam_con = value; return;
    case 0x20: g_cgu.gate_iss = value; return;
    default: chip_bad_access("cgu", "write", offset, width);
  }
}

u32 counter_read(void*, u32 offset, u32 width) {
  if (offset != 0) chip_bad_access("cgu counter", "read", offset, width);
  return counter_value() | (g_cgu.counting ? 0x80000000u : 0);
}

void counter_write(void*, u32 offset, u32 value, u32 width) {
  if (offset != 0) chip_bad_access("cgu counter", "write", offset, width);
  g_cgu.count_base = value & 0x7FFFFFFF;
  g_cgu.count_since_ns = vtime_now_ns();
  g_cgu.counting = (value & 0x80000000u) != 0;
}

constexpr BusDeviceOps kCguOps = {cgu_read, cgu_write};
constexpr BusDeviceOps kCounterOps = {counter_read, counter_write};

void cgu_reset(void*) { g_cgu = Cgu{}; }

}  // namespace

void cgu_model_init() {
  bus_map(CGU_MODEL_BASE, 0x1000, &kCguOps, nullptr, "cgu");
  bus_map(CGU_MODEL_COUNTER, 0x1000, &kCounterOps, nullptr, "cgu counter");
  machine_add_reset_hook(cgu_reset, nullptr);
}

u32 cgu_model_gate_sc() { return g_cgu.gate_sc; }
u32 cgu_model_gate_iss() { return g_cgu.gate_iss; }
u32 cgu_model_sc_con() { return g_cgu.sc_con; }

u32 cgu_model_peripheral_hz() {
  const u32 sc = g_cgu.sc_con;
  const u64 ff = (sc & 7u) + 1;
  u64 hz;
  if ((sc & kScBypass) != 0) {
    hz = ((sc & (1u << 17)) != 0 ? 312000000ull : 156000000ull) / ff;
  } else {
    const u64 fb = ((sc >> 3) & 0x7Fu) + 1;
    const u64 pre = ((sc >> 10) & 3u) + 1;
    hz = 13000000ull * fb / (pre * ff);
  }
  return static_cast<u32>(hz / (((sc >> 12) & 0xFu) + 1));
}
