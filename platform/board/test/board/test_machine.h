// Test support for device models and their drivers: runs a test body on the virtual core,
// with the chip's models mapped.
//
// The body runs as the image's reset entry (supervisor mode, interrupts masked). When it
// returns, the core halts; run_on_core() returns the stop reason. Bodies that wait for
// hardware end with idle_forever() and the run stops at the time limit.
#pragma once

#include <functional>
#include <new>

#include "board/board.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace chip_test {

inline std::function<void()>& body() {
  static std::function<void()> b;
  return b;
}

inline void reset_entry() {
  body()();
  machine_halt(0);
}

// Cold power-on, then run `fn` on the core for at most `span_ns` of virtual time.
inline MachineStop run_on_core(std::function<void()> fn, u64 span_ns = VTIME_NS_PER_S) {
  board_init();
  arena_release_all(ARENA_HOST);
  body() = std::move(fn);
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  return machine_run_for(span_ns);
}

[[noreturn]] inline void idle_forever() {
  for (;;) cpu_idle();
}

// Unmasks IRQ (and FIQ) in the running context, staying in its mode.
inline void enable_interrupts() { cpu_set_status(cpu_get_status() & ~(CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK)); }

// Memory the DMA unit and 32-bit records can reach.
template <typename T>
T* arena_new(u32 count = 1) {
  T* p = static_cast<T*>(arena_alloc(ARENA_HOST, static_cast<u32>(sizeof(T) * count), 16));
  for (u32 i = 0; i < count; ++i) new (p + i) T();
  return p;
}

}  // namespace chip_test
