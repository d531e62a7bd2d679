// Virtual time: a 64-bit nanosecond clock and the ordered queue of hardware events.
//
// Device models schedule what the hardware would do at a given time (a timer compare,
// the TDMA frame interrupt, a byte on a line); the clock moves only when the core idles
// or busy-waits (platform/cpu.h), and it then fires the events in order of time, and in
// order of scheduling for equal times. The same inputs therefore always give the same
// sequence. Event callbacks run outside any task: they change device state and
// interrupt lines, never call the kernel.
#pragma once

#include "base/types.h"

typedef void (*VtimeEventFn)(void* arg);
typedef u64 VtimeEventId;  // 0 is never a valid id

constexpr u64 VTIME_NS_PER_US = 1000;
constexpr u64 VTIME_NS_PER_MS = 1000 * 1000;
constexpr u64 VTIME_NS_PER_S = 1000 * 1000 * 1000;

u64 vtime_now_ns();
VtimeEventId vtime_schedule_at(u64 when_ns, VtimeEventFn fn, void* arg, const char* name);
VtimeEventId vtime_schedule_in(u64 delay_ns, VtimeEventFn fn, void* arg, const char* name);
// False when the event already fired or was cancelled.
bool vtime_cancel(VtimeEventId id);
// Time of the earliest pending event; false when the queue is empty.
bool vtime_next_event(u64* when_ns);
// Moves the clock to `until_ns`, firing every event due on the way. Used by the core's
// idle and busy-wait; tests on the host side may call it while the core is stopped.
void vtime_advance_to(u64 until_ns);
// Fires the earliest event (moving the clock to it). False when the queue is empty.
bool vtime_fire_next();
