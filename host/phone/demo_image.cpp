// Two contexts, "ping" and "pong", on stacks from the low arena, driven by a frame
// timer: an event every TDMA frame (60/13 ms) raises the IRQ line; the vector counts the
// frame and releases the line; "ping" wakes from idle, logs and hands over to "pong",
// which logs and hands back.
#include "demo_image.h"

#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kStackSize = 64 * 1024;
constexpr u8 kGuardByte = 0x55;

// One TDMA frame is 60/13 ms; the frame times are computed from the frame number so
// that no rounding accumulates.
u64 frame_time_ns(u64 frame) { return frame * 60 * VTIME_NS_PER_MS / 13; }

struct FrameTimer {
  u64 frame = 0;
  static void fire(void* arg) {
    auto* t = static_cast<FrameTimer*>(arg);
    ++t->frame;
    cpu_set_line(CPU_LINE_IRQ, true);
    vtime_schedule_at(frame_time_ns(t->frame + 1), fire, t, "frame");
  }
};

FrameTimer g_timer;
u32 g_frames_seen = 0;  // written by the frame vector, read after each idle
CpuContext g_ping, g_pong;

void frame_vector() {
  cpu_set_line(CPU_LINE_IRQ, false);
  ++g_frames_seen;
}

u8* new_stack() {
  u8* stack = static_cast<u8*>(arena_alloc(ARENA_HOST, kStackSize, 16));
  stack[0] = kGuardByte;
  return stack;
}

void check_guard(const CpuContext* ctx) {
  if (ctx->stack_lo[0] != kGuardByte) machine_fatal("demo: stack guard of '%s' overwritten", ctx->name);
}

void ping(void*) {
  u32 handled = 0;
  for (;;) {
    while (g_frames_seen == handled) cpu_idle();
    handled = g_frames_seen;
    machine_log("ping", "frame %u", handled);
    check_guard(&g_ping);
    cpu_context_switch(&g_ping, &g_pong);
  }
}

void pong(void*) {
  for (;;) {
    machine_log("pong", "after frame %u", g_frames_seen);
    check_guard(&g_pong);
    cpu_context_switch(&g_pong, &g_ping);
  }
}

}  // namespace

void demo_image_reset_entry() {
  machine_log("reset", "core out of reset in %s mode", cpu_mode_name(cpu_mode()));
  arena_release_all(ARENA_HOST);
  g_timer.frame = 0;
  g_frames_seen = 0;
  cpu_set_vector(CPU_VEC_IRQ, frame_vector);
  vtime_schedule_at(frame_time_ns(1), FrameTimer::fire, &g_timer, "frame");
  cpu_context_init(&g_ping, new_stack(), kStackSize, ping, nullptr, CPU_MODE_SYS, "ping");
  cpu_context_init(&g_pong, new_stack(), kStackSize, pong, nullptr, CPU_MODE_SYS, "pong");
  cpu_context_switch(cpu_current_context(), &g_ping);
  machine_fatal("demo: the reset context was resumed");
}
