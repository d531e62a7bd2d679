// `phone`: the handset on the host.
//
//   phone [--run SECONDS] [--trace FILE] [--state DIR] [--realtime] [--wait-tool]
//
// Boots the image on the virtual processor from its reset entry: the start-up code sets the
// chip up, offers a PC tool the starting-mode handshake on the first UART and calls the
// kernel configuration, which creates every pool, task and semaphore and starts the tasks;
// the background task then sends the environment process its start message. Each UART is
// a pty whose path is printed at start. With --run it runs headless for that many
// seconds of virtual time (as fast as the host allows) and exits; without it, it runs in
// real time until interrupted (Ctrl-C). --trace writes the platform log: one line per
// step, stamped with virtual time, identical for identical inputs. --state names the
// folder where what outlives a run is kept (default "phone-state" in the current
// directory; "--state none" keeps nothing).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "kernel/rtk.h"
#include "klib/ost.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"
#include "startup/startup.h"

namespace {

struct Options {
  bool timed = false;
  double run_seconds = 0;
  bool realtime = false;
  bool wait_tool = false;
  std::string trace;
  std::string state = "phone-state";
};

void usage(FILE* out) {
  std::fprintf(out,
               "usage: phone [--run SECONDS] [--trace FILE] [--state DIR] [--realtime] [--wait-tool]\n"
               "  --run SECONDS  run for SECONDS of virtual time, then exit (headless)\n"
               "  --trace FILE   write the platform log to FILE\n"
               "  --state DIR    keep what outlives a run in DIR (default phone-state; none: keep nothing)\n"
               "  --realtime     pace virtual time to the wall clock (default without --run)\n"
               "  --wait-tool    switch on only once a program has opened UART0 (a PC tool)\n");
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(a, "--run") == 0 && has_value) {
      char* end = nullptr;
      o->run_seconds = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(o->run_seconds >= 0) || o->run_seconds > 1e9) {
        std::fprintf(stderr, "phone: --run needs a number of seconds, not '%s'\n", argv[i]);
        return false;
      }
      o->timed = true;
    } else if (std::strcmp(a, "--trace") == 0 && has_value) {
      o->trace = argv[++i];
    } else if (std::strcmp(a, "--state") == 0 && has_value) {
      o->state = argv[++i];
      if (o->state == "none") o->state.clear();
    } else if (std::strcmp(a, "--realtime") == 0) {
      o->realtime = true;
    } else if (std::strcmp(a, "--wait-tool") == 0) {
      o->wait_tool = true;
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      usage(stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "phone: unknown or incomplete option '%s'\n", a);
      usage(stderr);
      return false;
    }
  }
  if (!o->timed) o->realtime = true;
  return true;
}

void on_signal(int) { machine_interrupt_run(); }

// The chip's UARTs, each on a pty for a terminal or a PC tool.
void attach_uarts() {
  for (u32 i = 0; i < UART_MODEL_COUNT; ++i) {
    const char* path = uart_backend_attach_pty(uart_model(i));
    std::printf("phone: UART%u on %s\n", i, path != nullptr ? path : "(no pty on this host)");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, &opt)) return 2;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  // The state folder first: the board's models load what they keep when they are installed.
  machine_set_state_dir(opt.state.c_str());
  board_init();
  attach_uarts();
  if (opt.wait_tool && !uart_backend_wait_terminal(uart_model(0), 60 * 1000)) {
    std::fprintf(stderr, "phone: no program opened UART0 within 60 s\n");
    return 1;
  }
  machine_log_open(opt.trace.c_str());
  // The handset's trace goes into the platform log beside the platform's own lines.
  if (!opt.trace.empty()) machine_set_trace_sink(machine_trace_to_log);
  MachineConfig cfg{};
  cfg.realtime = opt.realtime;
  machine_power_on(&cfg, SetStackPointers);

  const u64 limit = opt.timed ? static_cast<u64>(opt.run_seconds * 1e9) : ~0ull;
  int status = 0;
  for (;;) {
    const MachineStop why = machine_run_until(limit);
    if (why == MACHINE_STOP_RESTART) {
      std::printf("phone: restart (cause 0x%08X) at %.6f s\n", machine_restart_cause(), vtime_now_ns() / 1e9);
      if (vtime_now_ns() >= limit) break;  // the run is over: no new start
      machine_reset(din0_RestartEntry(machine_restart_cause()));
      continue;
    }
    if (why == MACHINE_STOP_HALT) {
      std::printf("phone: halted with code 0x%08X at %.6f s\n", machine_halt_code(), vtime_now_ns() / 1e9);
      status = 1;
    }
    break;
  }
  std::printf("phone: stopped after %.6f s of virtual time\n", vtime_now_ns() / 1e9);
  machine_state_save();
  // The handset's own clocks as its frame treatment keeps them, beside virtual time.
  machine_log("phone", "stopped: the handset's system time is %llu ms, its kernel tick %u",
              static_cast<unsigned long long>(ost0_1GetSysTime()), Rtk80_14GetTickCounterValue());
  machine_log_open(nullptr);
  return status;
}
