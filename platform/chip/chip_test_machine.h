// Test support for the device models: runs a body on the virtual core with every model
// mapped. The body runs as the reset entry; when it returns the core halts.
#pragma once

#include <functional>

#include "chip/chip.h"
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

inline MachineStop run_on_core(std::function<void()> fn, u64 span_ns = VTIME_NS_PER_S) {
  chip_init();
  arena_release_all(ARENA_HOST);
  body() = std::move(fn);
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  return machine_run_for(span_ns);
}

[[noreturn]] inline void idle_forever() {
  for (;;) cpu_idle();
}

}  // namespace chip_test
