// Virtual clock and hardware-event queue.
//
// Load: a few events per TDMA frame (4.6 ms of virtual time) in steady state, many
// thousands a second of host time when the core idles through long spans; the queue
// stays short (one entry per armed hardware timer or line). Ordered by (time, sequence)
// so that events due at the same time fire in the order they were scheduled.
#include "platform/vtime.h"

#include <algorithm>
#include <vector>

#include "cpu_internal.h"
#include "platform/machine.h"

namespace {

struct Event {
  u64 when_ns;
  VtimeEventId id;  // also the sequence: equal times fire in scheduling order
  VtimeEventFn fn;
  void* arg;
  const char* name;
};

bool earlier(const Event& a, const Event& b) { return a.when_ns != b.when_ns ? a.when_ns < b.when_ns : a.id < b.id; }

// The queue is a vector kept in firing order: it holds a handful of events, so a linear
// insertion and removal beat any node-based structure and allocate nothing once it has
// grown to its working size.
struct Clock {
  u64 now_ns = 0;
  VtimeEventId next_id = 1;
  std::vector<Event> queue;
};

Clock g_clock;

}  // namespace

u32 g_vtime_in_callback = 0;

u64 vtime_now_ns() { return g_clock.now_ns; }

VtimeEventId vtime_schedule_at(u64 when_ns, VtimeEventFn fn, void* arg, const char* name) {
  if (fn == nullptr) machine_fatal("vtime: event '%s' scheduled without a callback", name ? name : "?");
  if (when_ns < g_clock.now_ns) when_ns = g_clock.now_ns;  // "now" is the earliest a device can act
  const Event ev{when_ns, g_clock.next_id++, fn, arg, name};
  g_clock.queue.insert(std::upper_bound(g_clock.queue.begin(), g_clock.queue.end(), ev, earlier), ev);
  return ev.id;
}

VtimeEventId vtime_schedule_in(u64 delay_ns, VtimeEventFn fn, void* arg, const char* name) {
  return vtime_schedule_at(g_clock.now_ns + delay_ns, fn, arg, name);
}

bool vtime_cancel(VtimeEventId id) {
  auto it = std::find_if(g_clock.queue.begin(), g_clock.queue.end(), [id](const Event& e) { return e.id == id; });
  if (it == g_clock.queue.end()) return false;
  g_clock.queue.erase(it);
  return true;
}

bool vtime_next_event(u64* when_ns) {
  if (g_clock.queue.empty()) return false;
  *when_ns = g_clock.queue.front().when_ns;
  return true;
}

bool vtime_fire_next() {
  if (g_clock.queue.empty()) return false;
  const Event ev = g_clock.queue.front();
  g_clock.queue.erase(g_clock.queue.begin());
  if (ev.when_ns > g_clock.now_ns) g_clock.now_ns = ev.when_ns;
  ++g_vtime_in_callback;
  ev.fn(ev.arg);
  --g_vtime_in_callback;
  return true;
}

void vtime_advance_to(u64 until_ns) {
  u64 when;
  while (vtime_next_event(&when) && when <= until_ns) {
    vtime_fire_next();
  }
  if (until_ns > g_clock.now_ns) g_clock.now_ns = until_ns;
}

void vtime_reset(bool keep_clock) {
  g_clock.queue.clear();
  if (!keep_clock) g_clock.now_ns = 0;
}

void vtime_set_now(u64 now_ns) {
  if (now_ns > g_clock.now_ns) g_clock.now_ns = now_ns;
}
