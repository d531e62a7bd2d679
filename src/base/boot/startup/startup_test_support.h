// Test support of the start-up unit tests: runs a body on the virtual core, as the reset
// entry, with every chip model and both UARTs (in-memory pipes) in place, the driver table
// cleared and the start-up code's data at its initial content. No kernel runs: the body
// stands where the start-up code runs, before Rtk00Go.
#pragma once

#include <functional>
#include <string>

#include "board/board.h"
#include "chip/chip.h"
#include "chip/dma.h"
#include "chip/intc.h"
#include "drivers/cgu.h"
#include "drivers/kid.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"
#include "startup/din_ram.h"
#include "startup/startup.h"
#include "startup_test_access.h"

namespace startup_test {

inline std::function<void()> g_body;

inline void reset_entry() {
  kid3apiInit();
  din2_00InitRam(DIN_RAM_DRIVER_DATA);
  g_body();
  machine_halt(0);
}

// Every chip model at its reset state and both UARTs on in-memory pipes. A power-on from
// the host is a power cut before it: the mark of a watchdog restart that a test left
// pending in the protected RAM does not survive it, so the start-up sees a cold start.
inline void set_up_chip() {
  board_init();
  din2_Protected()->v_din2_WatchdogExpired = 0;
  for (u32 i = 0; i < UART_MODEL_COUNT; ++i) uart_backend_attach_pipe(uart_model(i));
}

// The NOR flash as every start of the handset but its very first finds it: the parameter
// volume formatted and the parameter manager's section files written. A first power-on
// from `reset_entry` (the whole image's) does that work, about two seconds of flash
// programming during which the tasks below the parameter manager wait; the test then
// powers on anew. Done once per process: the flash keeps what it holds.
inline void prepare_flash(void (*reset_entry)()) {
  static bool done = false;
  if (done) return;
  done = true;
  set_up_chip();
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  machine_run_for(5 * VTIME_NS_PER_S);
}

// Powers the machine on (a cold start) and runs the body for up to `span_ns`.
inline MachineStop run_on_core(std::function<void()> body, u64 span_ns = VTIME_NS_PER_S) {
  set_up_chip();
  g_body = std::move(body);
  MachineConfig cfg{};
  machine_power_on(&cfg, reset_entry);
  return machine_run_for(span_ns);
}

// What the UART sent towards the host since the last call.
inline std::string host_reads(u32 uart) {
  u8 buf[4096];
  const u32 n = uart_backend_receive(uart_model(uart), buf, sizeof buf);
  return std::string(reinterpret_cast<const char*>(buf), n);
}

}  // namespace startup_test
