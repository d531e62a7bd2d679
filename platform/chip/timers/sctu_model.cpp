// Capture/compare timer model: instance 0 at 0x50409000 (interrupt source 18), instance
// 1 at 0x5040A000 (source 17).
//
// Registers implemented:
//   0x00 16 cr: bit 0 run, bit 1 reload mode; channel n (0..3): bit 2+2n compare
//           enabled, bit 3+2n compare interrupt enabled
//   0x04 16 rr reload value; 0x08 16 wr counter; 0x0C..0x18 16 c0..c3 compare values
//   0x1C 8  sr status: bit 0 overflow, bit 1+n compare n; writing a 1 clears
//   0x20 8  pr prescaler
// The counter counts up from its value at the rate 13 MHz / (256 - pr) (pr 0 = /256);
// drivers write the two's complement of the counts they want. Passing 0xFFFF is an
// overflow: in reload mode the counter takes rr and the overflow status bit is set;
// otherwise it wraps to 0 silently (a free-running counter for the compare channels).
// Setting the reload bit (0 -> 1) loads the counter from rr, so that a start (reload bit,
// then run bit) counts the full reload period.
// Reaching a compare value sets the channel's status bit when the channel is enabled.
// The interrupt line is asserted while the overflow bit, or a compare bit whose interrupt
// is enabled, is set. Time is kept in 1/13 ns so that long periodic runs stay exact.
//
// What drivers rely on: one-shot and periodic timing through reload and overflow,
// compare events, write-one-to-clear status, the counter read back.
//
// Left out: capture inputs, counting down, external clocks.
#include <array>

#include "chip/chip.h"
#include "chip/intc.h"
#include "chip/model_util.h"
#include "chip/sctu.h"
#include "chip/sctu_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kSources[SCTU_MODEL_INSTANCES] = {IRQ_SRC_SCTU0, IRQ_SRC_SCTU1};
constexpr u32 kWrap = 0x10000;
constexpr u64 kT13PerInputClock = 1000;  // 13 MHz input clock

struct Sctu {
  u32 index = 0;
  u16 cr = 0;
  u16 rr = 0;
  u32 wr = 0;  // 0..0xFFFF
  std::array<u16, 4> c{};
  u8 sr = 0;
  u8 pr = 0;
  u64 phase_t13 = 0;  // time of the last whole counter tick, while running
  VtimeEventId event = 0;
};

std::array<Sctu, SCTU_MODEL_INSTANCES> g_sctu;

u64 now_t13() { return vtime_now_ns() * CHIP_T13_PER_NS; }
bool running(const Sctu& t) { return (t.cr & 1u) != 0; }
bool reload_mode(const Sctu& t) { return (t.cr & 2u) != 0; }
bool compare_enabled(const Sctu& t, u32 n) { return (t.cr & (1u << (2 + 2 * n))) != 0; }
u64 tick_t13(const Sctu& t) { return (t.pr == 0 ? 256u : 256u - t.pr) * kT13PerInputClock; }

// Moves the counter on by `ticks`, setting the status bits of every point passed.
void count(Sctu& t, u64 ticks) {
  while (ticks > 0) {
    const u64 to_wrap = kWrap - t.wr;
    const u64 step = ticks < to_wrap ? ticks : to_wrap;
    const u32 from = t.wr;
    const u32 to = static_cast<u32>(from + step);  // may be kWrap
    for (u32 n = 0; n < 4; ++n) {
      if (compare_enabled(t, n) && t.c[n] > from && t.c[n] <= to) t.sr |= static_cast<u8>(1u << (1 + n));
    }
    ticks -= step;
    if (to == kWrap) {
      if (reload_mode(t)) {
        t.sr |= 1u;
        t.wr = t.rr;
      } else {
        t.wr = 0;
      }
    } else {
      t.wr = to;
    }
  }
}

void sync(Sctu& t) {
  if (!running(t)) return;
  const u64 now = now_t13();
  const u64 tick = tick_t13(t);
  const u64 ticks = (now - t.phase_t13) / tick;
  count(t, ticks);
  t.phase_t13 += ticks * tick;
}

void update_line(const Sctu& t) {
  bool asserted = (t.sr & 1u) != 0;
  for (u32 n = 0; n < 4; ++n) {
    if ((t.sr & (1u << (1 + n))) != 0 && (t.cr & (1u << (3 + 2 * n))) != 0) asserted = true;
  }
  intc_model_set_source(kSources[t.index], asserted);
}

void reschedule(Sctu& t);

void on_event(void* arg) {
  Sctu& t = *static_cast<Sctu*>(arg);
  t.event = 0;
  sync(t);
  update_line(t);
  reschedule(t);
}

// Schedules an event at the next tick where a status bit may be set.
void reschedule(Sctu& t) {
  if (t.event != 0) vtime_cancel(t.event);
  t.event = 0;
  if (!running(t)) return;
  u64 ticks = kWrap - t.wr;
  for (u32 n = 0; n < 4; ++n) {
    if (compare_enabled(t, n) && t.c[n] > t.wr && t.c[n] - t.wr < ticks) ticks = t.c[n] - t.wr;
  }
  const u64 when = t.phase_t13 + ticks * tick_t13(t);
  t.event = vtime_schedule_at(chip_t13_to_ns_ceil(when), on_event, &t, t.index == 0 ? "sctu0" : "sctu1");
}

u32 sctu_read(void* model, u32 offset, u32 width) {
  Sctu& t = *static_cast<Sctu*>(model);
  sync(t);
  switch (offset) {
    case 0x00: return t.cr;
    case 0x04: return t.rr;
    case 0x08: return t.wr;
    case 0x0C: case 0x10: case 0x14: case 0x18: return t.c[(offset - 0x0C) / 4];
    case 0x1C: return t.sr;
    case 0x20: return t.pr;
    default: chip_bad_access("sctu", "read", offset, width);
  }
}

void sctu_write(void* model, u32 offset, u32 value, u32 width) {
  Sctu& t = *static_cast<Sctu*>(model);
  sync(t);
  switch (offset) {
    case 0x00: {
      const bool was_running = running(t);
      const bool was_reload = reload_mode(t);
      t.cr = static_cast<u16>(value);
      if (!was_reload && reload_mode(t)) t.wr = t.rr;
      if (!was_running && running(t)) t.phase_t13 = now_t13();
      break;
    }
    case 0x04: t.rr = static_cast<u16>(value); break;
    case 0x08: t.wr = value & 0xFFFF; break;
    case 0x0C: case 0x10: case 0x14: case 0x18: t.c[(offset - 0x0C) / 4] = static_cast<u16>(value); break;
    case 0x1C: t.sr = static_cast<u8>(t.sr & ~value); break;
    case 0x20: t.pr = static_cast<u8>(value); break;
    default: chip_bad_access("sctu", "write", offset, width);
  }
  update_line(t);
  reschedule(t);
}

constexpr BusDeviceOps kSctuOps = {sctu_read, sctu_write};

void sctu_reset(void*) {
  for (u32 i = 0; i < SCTU_MODEL_INSTANCES; ++i) {
    g_sctu[i] = Sctu{};  // the machine emptied the event queue before the hooks
    g_sctu[i].index = i;
    update_line(g_sctu[i]);
  }
}

Sctu& instance(u32 i) {
  if (i >= SCTU_MODEL_INSTANCES) machine_fatal("sctu: no instance %u", i);
  return g_sctu[i];
}

}  // namespace

void sctu_model_init() {
  for (u32 i = 0; i < SCTU_MODEL_INSTANCES; ++i) {
    g_sctu[i].index = i;
    bus_map(SCTU_MODEL_BASE[i], 0x1000, &kSctuOps, &g_sctu[i], i == 0 ? "sctu0" : "sctu1");
  }
  machine_add_reset_hook(sctu_reset, nullptr);
}

u32 sctu_model_counter(u32 i) {
  Sctu& t = instance(i);
  sync(t);
  return t.wr;
}

u32 sctu_model_status(u32 i) {
  Sctu& t = instance(i);
  sync(t);
  return t.sr;
}

void sctu_model_force_status(u32 i, u32 bits) {
  Sctu& t = instance(i);
  t.sr = static_cast<u8>(t.sr | bits);
  update_line(t);
}
