// Power-down control unit model (base 0x50502000, wake-up on interrupt source 31).
//
// Registers implemented (32-bit slots, 16 bits used): 0x00 con, 0x04 0x08 0x0C gpon0..2,
// 0x10 sStopCnt (stop duration), 0x14 sSleepCnt (sleep duration), in TDMA frames; and the
// wake-up unit's two registers beside them: 0x20 the wake-up mask (32 bits, bit n lets
// interrupt source n wake the chip), 0x24 its second register (read back).
// Reset: con 2945, gpon 7, counters 0, wake-up mask all ones.
//   con bit 10 written 1 enters power-down: with a non-zero stop count, for that many
//   frames; else with a non-zero sleep count, for that many; else until the next
//   interrupt line rises. The counter in use counts down once per frame (60/13 ms) and
//   reads what is left; it stops early when a source rises that the wake-up mask lets
//   through, or an external-interrupt group (source 0..2) whose wake-up group is enabled
//   (con bits 3..5; bits 0..2 their levels, recorded). At wake-up bit 10 clears and the
//   wake-up notice (source 31) is raised; a write of con with bit 11 clear acknowledges it.
//   A counted power-down stops the 13 MHz domain: the time base raises no frame interrupt
//   until the wake-up (its frame grid goes on in time).
// The core itself does not stop here: the driver writes bit 10 and then waits for an
// interrupt (cpu_idle), which the wake-up provides.
//
// What drivers rely on: the counters read back with what is left after a wake-up, the
// wake-up interrupt, the acknowledge, the wake-up mask and groups.
//
// Left out: the gpon outputs' effects, the groups' levels, the second wake-up register's
// meaning.
#include <array>

#include "chip/chip.h"
#include "chip/intc.h"
#include "chip/model_util.h"
#include "chip/pdcu.h"
#include "chip/pdcu_backend.h"
#include "chip/timebase_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kConPowerDown = 1u << 10;
constexpr u32 kConAck = 1u << 11;
constexpr u64 kFrameT13 = CHIP_QUARTER_BITS_PER_FRAME * CHIP_T13_PER_QUARTER_BIT;

enum Counter : u32 { COUNT_NONE, COUNT_STOP, COUNT_SLEEP };

struct Pdcu {
  u32 con = 2945;
  std::array<u32, 3> gpon{7, 7, 7};
  u32 stop_count = 0;
  u32 sleep_count = 0;
  bool down = false;
  Counter counter = COUNT_NONE;
  u32 programmed = 0;
  u64 down_since_t13 = 0;
  bool wake_notice = false;
  u32 power_downs = 0;
  u32 counted_downs = 0;
  VtimeEventId event = 0;
  u32 wake_mask = 0xFFFFFFFF;
  u32 wake_second = 0;
};

Pdcu g_pdcu;

u32 frames_left() {
  const u64 gone = (vtime_now_ns() * CHIP_T13_PER_NS - g_pdcu.down_since_t13) / kFrameT13;
  return gone >= g_pdcu.programmed ? 0 : static_cast<u32>(g_pdcu.programmed - gone);
}

u32* counter_reg() { return g_pdcu.counter == COUNT_STOP ? &g_pdcu.stop_count : &g_pdcu.sleep_count; }

void wake() {
  if (!g_pdcu.down) return;
  if (g_pdcu.counter != COUNT_NONE) *counter_reg() = frames_left();
  if (g_pdcu.event != 0) vtime_cancel(g_pdcu.event);
  g_pdcu.event = 0;
  g_pdcu.down = false;
  g_pdcu.con &= ~kConPowerDown;
  g_pdcu.wake_notice = true;
  timebase_model_set_clock_stopped(false);
  intc_model_set_source(IRQ_SRC_PDCU, true);
}

void on_count_end(void*) {
  g_pdcu.event = 0;
  wake();
}

void on_source_rise(u32 source) {
  if (source == IRQ_SRC_PDCU) return;
  const bool group = source < 3 && (g_pdcu.con & (0x8u << source)) != 0;
  if ((g_pdcu.wake_mask & (1u << source)) != 0 || group) wake();
}

void power_down() {
  g_pdcu.down = true;
  ++g_pdcu.power_downs;
  g_pdcu.down_since_t13 = vtime_now_ns() * CHIP_T13_PER_NS;
  g_pdcu.counter = g_pdcu.stop_count != 0 ? COUNT_STOP : g_pdcu.sleep_count != 0 ? COUNT_SLEEP : COUNT_NONE;
  if (g_pdcu.counter == COUNT_NONE) return;
  ++g_pdcu.counted_downs;
  timebase_model_set_clock_stopped(true);
  g_pdcu.programmed = *counter_reg();
  g_pdcu.event = vtime_schedule_at(chip_t13_to_ns_ceil(g_pdcu.down_since_t13 + g_pdcu.programmed * kFrameT13),
                                   on_count_end, nullptr, "pdcu wake-up");
}

u32 pdcu_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return g_pdcu.con;
    case 0x04: case 0x08: case 0x0C: return g_pdcu.gpon[(offset - 0x04) / 4];
    case 0x10: return g_pdcu.down && g_pdcu.counter == COUNT_STOP ? frames_left() : g_pdcu.stop_count;
    case 0x14: return g_pdcu.down && g_pdcu.counter == COUNT_SLEEP ? frames_left() : g_pdcu.sleep_count;
    case 0x20: return g_pdcu.wake_mask;
    case 0x24: return g_pdcu.wake_second;
    default: chip_bad_access("pdcu", "read", offset, width);
  }
}

void pdcu_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x00:
      g_pdcu.con = value & 0xFFFF;
      if ((value & kConAck) == 0 && g_pdcu.wake_notice) {
        g_pdcu.wake_notice = false;
        intc_model_set_source(IRQ_SRC_PDCU, false);
      }
      if ((value & kConPowerDown) != 0 && !g_pdcu.down) power_down();
      return;
    case 0x04: case 0x08: case 0x0C: g_pdcu.gpon[(offset - 0x04) / 4] = value & 0xFFFF; return;
    case 0x10: g_pdcu.stop_count = value & 0xFFFF; return;
    case 0x14: g_pdcu.sleep_count = value & 0xFFFF; return;
    case 0x20: g_pdcu.wake_mask = value; return;
    case 0x24: g_pdcu.wake_second = value; return;
    default: chip_bad_access("pdcu", "write", offset, width);
  }
}

constexpr BusDeviceOps kPdcuOps = {pdcu_read, pdcu_write};

void pdcu_reset(void*) {
  g_pdcu = Pdcu{};
  intc_model_set_source(IRQ_SRC_PDCU, false);
}

}  // namespace

void pdcu_model_init() {
  bus_map(PDCU_MODEL_BASE, 0x1000, &kPdcuOps, nullptr, "pdcu");
  intc_model_set_rise_listener(on_source_rise);
  machine_add_reset_hook(pdcu_reset, nullptr);
}

bool pdcu_model_powered_down() { return g_pdcu.down; }
u32 pdcu_model_power_downs() { return g_pdcu.power_downs; }
u32 pdcu_model_counted_power_downs() { return g_pdcu.counted_downs; }
u32 pdcu_model_con() { return g_pdcu.con; }
u32 pdcu_model_wake_mask() { return g_pdcu.wake_mask; }
