// Task and interrupt stacks in the host arena.
//
// Each stack keeps the guard byte RTK_STACK_GUARD at its lowest address, checked at every
// task switch and interrupt entry and exit, and lies just above a guard page that the
// virtual processor makes inaccessible: an overflow stops at its first byte past the stack,
// with the overflowing task named, before it can reach the stack below. The guard page
// costs address space only; the arena lifts it when the memory is laid out again.
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"

u8* RtkNewStack(u32 bytes) {
  const u32 guard = cpu_stack_guard_bytes();
  u8* below = static_cast<u8*>(arena_alloc(ARENA_HOST, guard + bytes, guard));
  cpu_guard_stack(below, guard);
  u8* lo = below + guard;
  arena_zero(lo, bytes);
  lo[0] = RTK_STACK_GUARD;
  return lo;
}
