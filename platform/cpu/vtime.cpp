// Virtual clock and hardware-event queue.
//
// Load: a few events per TDMA frame (4.6 ms of virtual time) in steady state, many
// thousands a second of host time when the core idles through long spans; the queue
// stays short (one entry per armed hardware timer or line). Ordered by (time, sequence)
// so that events due at the same time fire in the order they were scheduled.
#include "platform/vtime.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "cpu_internal.h"
#include "platform/machine.h"

namespace {

struct Event {
  VtimeEventFn fn;
  void* arg;
  const char* name;
};

typedef std::pair<u64, VtimeEventId> EventKey;  // (time, sequence = id)

struct Clock {
  u64 now_ns = 0;
  VtimeEventId next_id = 1;
  std::map<EventKey, Event> queue;
  std::unordered_map<VtimeEventId, u64> time_of;  // pending ids only
};

Clock g_clock;

}  // namespace

u32 g_vtime_in_callback = 0;

u64 vtime_now_ns() { return g_clock.now_ns; }

VtimeEventId vtime_schedule_at(u64 when_ns, VtimeEventFn fn, void* arg, const char* name) {
  if (fn == nullptr) machine_fatal("vtime: event '%s' scheduled without a callback", name ? name : "?");
  if (when_ns < g_clock.now_ns) when_ns = g_clock.now_ns;  // "now" is the earliest a device can act
  VtimeEventId id = g_clock.next_id++;
  g_clock.queue.emplace(EventKey{when_ns, id}, Event{fn, arg, name});
  g_clock.time_of.emplace(id, when_ns);
  return id;
}

VtimeEventId vtime_schedule_in(u64 delay_ns, VtimeEventFn fn, void* arg, const char* name) {
  return vtime_schedule_at(g_clock.now_ns + delay_ns, fn, arg, name);
}

bool vtime_cancel(VtimeEventId id) {
  auto it = g_clock.time_of.find(id);
  if (it == g_clock.time_of.end()) return false;
  g_clock.queue.erase(EventKey{it->second, id});
  g_clock.time_of.erase(it);
  return true;
}

bool vtime_next_event(u64* when_ns) {
  if (g_clock.queue.empty()) return false;
  *when_ns = g_clock.queue.begin()->first.first;
  return true;
}

bool vtime_fire_next() {
  if (g_clock.queue.empty()) return false;
  auto it = g_clock.queue.begin();
  EventKey key = it->first;
  Event ev = it->second;
  g_clock.queue.erase(it);
  g_clock.time_of.erase(key.second);
  if (key.first > g_clock.now_ns) g_clock.now_ns = key.first;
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
  g_clock.time_of.clear();
  if (!keep_clock) g_clock.now_ns = 0;
}

void vtime_set_now(u64 now_ns) {
  if (now_ns > g_clock.now_ns) g_clock.now_ns = now_ns;
}
