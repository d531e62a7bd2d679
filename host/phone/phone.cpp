// `phone`: the handset on the host.
//
//   phone [--run SECONDS] [--trace FILE] [--realtime]
//
// Boots the image on the virtual processor: the kernel configuration creates every pool,
// task and semaphore and starts the tasks. With --run it runs headless for that many
// seconds of virtual time (as fast as the host allows) and exits; without it, it runs in
// real time until interrupted (Ctrl-C). --trace writes the platform log: one line per
// step, stamped with virtual time, identical for identical inputs.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/rtk00go.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Options {
  bool timed = false;
  double run_seconds = 0;
  bool realtime = false;
  std::string trace;
};

void usage(FILE* out) {
  std::fprintf(out,
               "usage: phone [--run SECONDS] [--trace FILE] [--realtime]\n"
               "  --run SECONDS  run for SECONDS of virtual time, then exit (headless)\n"
               "  --trace FILE   write the platform log to FILE\n"
               "  --realtime     pace virtual time to the wall clock (default without --run)\n");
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
    } else if (std::strcmp(a, "--realtime") == 0) {
      o->realtime = true;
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

// What the start-up code does before the kernel configuration, as far as it exists: the
// host arena is laid out anew by Rtk00Go at every reset.
void reset_entry() {
  machine_log("reset", "core out of reset in %s mode", cpu_mode_name(cpu_mode()));
  arena_release_all(ARENA_HOST);
  Rtk00Go();
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, &opt)) return 2;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  arena_init();
  arena_clear(ARENA_EXT_RAM);
  arena_clear(ARENA_HOST);
  machine_log_open(opt.trace.c_str());
  MachineConfig cfg{};
  cfg.realtime = opt.realtime;
  machine_power_on(&cfg, reset_entry);

  const u64 limit = opt.timed ? static_cast<u64>(opt.run_seconds * 1e9) : ~0ull;
  int status = 0;
  for (;;) {
    const MachineStop why = machine_run_until(limit);
    if (why == MACHINE_STOP_RESTART) {
      std::printf("phone: restart (cause 0x%08X) at %.6f s\n", machine_restart_cause(), vtime_now_ns() / 1e9);
      machine_reset(reset_entry);
      continue;
    }
    if (why == MACHINE_STOP_HALT) {
      std::printf("phone: halted with code 0x%08X at %.6f s\n", machine_halt_code(), vtime_now_ns() / 1e9);
      status = 1;
    }
    break;
  }
  std::printf("phone: stopped after %.6f s of virtual time\n", vtime_now_ns() / 1e9);
  machine_log_open(nullptr);
  return status;
}
