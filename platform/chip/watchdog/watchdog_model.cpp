// Watchdog model (base 0x50503000).
//
// Registers implemented (32-bit slots, 16 bits used):
//   0x00 con  control: bit 2 runs the count (a 0 -> 1 change restarts it from the last
//             load; 1 -> 0 holds it); bit 0 lets an expiry reset the chip; bit 3 reads
//             back only. Other bits read 0.
//   0x04 tim  timer. A write with bit 15 set is a load: the count restarts from bits
//             0..13 and the "last reset was the watchdog's" flag clears. A write without
//             bit 15 is ignored. Read: bit 15 = the last reset was caused by the
//             watchdog, bit 14 = a load is still being synchronised into the slow clock
//             domain (two 32 kHz cycles, 61 us, after a load), bits 0..13 = the count left.
// The count goes down one unit per millisecond (0x3FFF is 16.4 s, 0x66 102 ms). At 0,
// with bits 2 and 0 set, the model asks the machine for a restart
// (WDRU_MODEL_RESTART_CAUSE); RAM arenas keep their contents. After that warm reset the
// timer reads bit 15 set until the next load; a cold power-on (clock back at 0) clears it.
// Reset: con 0 (stopped), count 0x3FFF.
//
// The same control bit 2 is the DSP's reset line: while it is 0 the DSP is held in reset,
// and a change reaches the DSP model at once (watchdog_model_connect_dsp_reset).
//
// What drivers rely on: kicks by load, the expired-status bit read at start-up, the
// synchronisation bit that a careful load tests, the restart on expiry.
//
// Left out: an interrupt before expiry, the meaning of control bit 3, windowed kicks.
#include "chip/model_util.h"
#include "chip/watchdog.h"
#include "chip/watchdog_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kConEnableReset = 1u << 0;
constexpr u32 kConRun = 1u << 2;
constexpr u32 kConSettable = 0x000D;
constexpr u32 kTimLoad = 0x8000;
constexpr u32 kTimSync = 0x4000;
constexpr u32 kCountMask = 0x3FFF;
constexpr u64 kSyncNs = 61035;  // two cycles of 32768 Hz

struct Watchdog {
  u32 con = 0;
  u32 load = kCountMask;     // count at `since_ns`
  u64 since_ns = 0;          // when the running count started from `load`
  u64 sync_until_ns = 0;
  bool reset_by_watchdog = false;
  VtimeEventId event = 0;
};

Watchdog g_wd;
void (*g_dsp_reset)(bool held) = nullptr;  // the board's wiring: survives resets
bool g_expired_pending = false;  // an expiry asked for the restart that comes next
u32 g_expiries = 0;

bool counting() { return (g_wd.con & kConRun) != 0; }

u32 remaining() {
  if (!counting()) return g_wd.load;
  const u64 gone = (vtime_now_ns() - g_wd.since_ns) / WDRU_MODEL_NS_PER_COUNT;
  return gone >= g_wd.load ? 0 : static_cast<u32>(g_wd.load - gone);
}

void on_expiry(void*) {
  g_wd.event = 0;
  if ((g_wd.con & kConEnableReset) == 0) return;  // counts out without effect
  ++g_expiries;
  g_expired_pending = true;
  machine_log("watchdog", "expired: restart");
  machine_request_restart(WDRU_MODEL_RESTART_CAUSE);
}

void reschedule() {
  if (g_wd.event != 0) vtime_cancel(g_wd.event);
  g_wd.event = 0;
  if (!counting()) return;
  g_wd.event = vtime_schedule_at(g_wd.since_ns + g_wd.load * WDRU_MODEL_NS_PER_COUNT, on_expiry, nullptr, "watchdog");
}

u32 wd_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return g_wd.con;
    case 0x04:
      return (g_wd.reset_by_watchdog ? kTimLoad : 0) | (vtime_now_ns() < g_wd.sync_until_ns ? kTimSync : 0) |
             remaining();
    default: chip_bad_access("watchdog", "read", offset, width);
  }
}

void wd_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x00: {
      const u32 left = remaining();
      const bool was = counting();
      g_wd.con = value & kConSettable;
      if (was != counting() && g_dsp_reset != nullptr) g_dsp_reset(!counting());
      if (!was && counting()) {
        g_wd.since_ns = vtime_now_ns();  // restart from the last load
      } else if (was && !counting()) {
        g_wd.load = left;  // hold
      }
      reschedule();
      return;
    }
    case 0x04:
      if ((value & kTimLoad) == 0) return;
      g_wd.load = value & kCountMask;
      g_wd.since_ns = vtime_now_ns();
      g_wd.sync_until_ns = g_wd.since_ns + kSyncNs;
      g_wd.reset_by_watchdog = false;
      reschedule();
      return;
    default: chip_bad_access("watchdog", "write", offset, width);
  }
}

constexpr BusDeviceOps kWdOps = {wd_read, wd_write};

void wd_reset(void*) {
  g_wd = Watchdog{};
  // A warm reset keeps the clock running; a cold power-on starts it again at 0.
  g_wd.reset_by_watchdog = g_expired_pending && vtime_now_ns() != 0;
  g_expired_pending = false;
  if (g_dsp_reset != nullptr) g_dsp_reset(true);
}

}  // namespace

void watchdog_model_init() {
  bus_map(WDRU_MODEL_BASE, 0x1000, &kWdOps, nullptr, "watchdog");
  machine_add_reset_hook(wd_reset, nullptr);
}

u32 watchdog_model_remaining() { return remaining(); }
void watchdog_model_connect_dsp_reset(void (*fn)(bool held)) { g_dsp_reset = fn; }
bool watchdog_model_running() { return counting(); }
u32 watchdog_model_expiries() { return g_expiries; }
