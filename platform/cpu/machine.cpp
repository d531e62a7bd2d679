// Machine control from the host: power-on, runs bounded in virtual time, idle, halt,
// restart, host descriptors in real-time mode, the platform log and fatal reports.
//
// Idle (cpu_idle) is where virtual time moves: with no interrupt line asserted, the
// clock jumps to the next hardware event and fires it. With no event before the run
// limit, the clock moves to the limit and control returns to the host. In real-time
// mode the jump is paced: the host sleeps in poll() on the watched descriptors until the
// wall clock reaches the event's time, and a readable descriptor runs its callback as a
// hardware event at the current time.
#include "platform/machine.h"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

#include <csignal>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu_internal.h"
#include "platform/cpu.h"
#include "platform/vtime.h"

namespace {

constexpr u64 kNoLimit = ~0ull;

struct FdWatch {
  int fd;
  MachineFdFn fn;
  void* arg;
};

struct ResetHook {
  MachineResetFn fn;
  void* model;
};

struct Machine {
  MachineConfig config{};
  u64 run_limit = 0;
  MachineStop stop = MACHINE_STOP_TIME;
  bool halted = false;
  u32 halt_code = 0;
  bool restart_pending = false;
  bool power_off_pending = false;
  u32 restart_cause = 0;
  std::vector<FdWatch> fds;
  std::vector<ResetHook> reset_hooks;
  FILE* log = nullptr;
  // Real-time pacing: the wall time that corresponds to virtual time `rt_origin_virtual`.
  u64 rt_origin_wall = 0;
  u64 rt_origin_virtual = 0;
  u64 rt_last_look_wall = 0;  // the last look at the descriptors without waiting
};

Machine g_machine;
volatile std::sig_atomic_t g_interrupt_run = 0;

u64 wall_now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<u64>(ts.tv_sec) * VTIME_NS_PER_S + static_cast<u64>(ts.tv_nsec);
}

void stop_run(MachineStop why) {
  g_machine.stop = why;
  cpu_stop_to_host();
}

// The supply is off: the core stops for good, as a halt with the power-off code.
[[noreturn]] void power_off_now() {
  g_machine.power_off_pending = false;
  g_machine.halted = true;
  g_machine.halt_code = MACHINE_HALT_POWER_OFF;
  g_machine.stop = MACHINE_STOP_HALT;
  cpu_abandon_to_host();
}

void reset_common(void (*reset_entry)(), bool keep_clock) {
  if (cpu_core_running()) machine_fatal("machine: reset from inside the core");
  vtime_reset(keep_clock);
  g_machine.halted = false;
  g_machine.halt_code = 0;
  g_machine.restart_pending = false;
  g_machine.power_off_pending = false;
  cpu_reset_core(reset_entry);
  for (const ResetHook& h : g_machine.reset_hooks) h.fn(h.model);
  g_machine.rt_origin_wall = wall_now_ns();
  g_machine.rt_origin_virtual = vtime_now_ns();
}

// Real-time idle step: wait on the wall clock (and the watched descriptors) until the
// virtual deadline, firing descriptor callbacks as they become readable.
void realtime_wait_until(u64 deadline_virtual) {
  const u64 deadline_wall = deadline_virtual == kNoLimit
                                ? kNoLimit
                                : g_machine.rt_origin_wall + (deadline_virtual - g_machine.rt_origin_virtual);
  const u64 now_wall = wall_now_ns();
  int timeout_ms = -1;
  if (deadline_wall != kNoLimit) {
    u64 left = deadline_wall > now_wall ? deadline_wall - now_wall : 0;
    timeout_ms = static_cast<int>((left + VTIME_NS_PER_MS - 1) / VTIME_NS_PER_MS);
  }
  // Behind the wall clock (a long busy wait in small steps), the descriptors are looked at
  // every 100 us of wall time rather than at every step: a system call per step would
  // keep virtual time behind the wall clock.
  std::vector<pollfd> pfds;
  int n = 0;
  if (timeout_ms != 0 || now_wall - g_machine.rt_last_look_wall >= 100 * VTIME_NS_PER_US) {
    if (timeout_ms == 0) g_machine.rt_last_look_wall = now_wall;
    for (const FdWatch& w : g_machine.fds) pfds.push_back(pollfd{w.fd, POLLIN, 0});
    n = poll(pfds.data(), pfds.size(), timeout_ms);
    if (n < 0 && errno != EINTR) machine_fatal("machine: poll failed: %s", std::strerror(errno));
  }
  // Virtual time follows the wall clock, but never beyond the deadline.
  u64 virt = g_machine.rt_origin_virtual + (wall_now_ns() - g_machine.rt_origin_wall);
  if (deadline_virtual != kNoLimit && virt > deadline_virtual) virt = deadline_virtual;
  vtime_set_now(virt);
  if (n > 0) {
    for (const pollfd& p : pfds) {
      if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      for (const FdWatch& w : g_machine.fds) {
        if (w.fd == p.fd) {
          ++g_vtime_in_callback;
          w.fn(w.arg, w.fd);
          --g_vtime_in_callback;
          break;
        }
      }
    }
  }
}

}  // namespace

// ---- the core idles here ---------------------------------------------------------------

void cpu_idle() {
  if (!cpu_core_running()) machine_fatal("cpu: idle called from the host");
  for (;;) {
    if (g_machine.restart_pending) stop_run(MACHINE_STOP_RESTART);
    if (g_machine.power_off_pending) power_off_now();
    if (g_interrupt_run != 0) {
      g_interrupt_run = 0;
      stop_run(MACHINE_STOP_TIME);
      continue;
    }
    if (cpu_line(CPU_LINE_IRQ) || cpu_line(CPU_LINE_FIQ)) break;  // wakes even when masked
    u64 next = 0;
    const bool has_event = vtime_next_event(&next);
    const bool event_in_run = has_event && next <= g_machine.run_limit;
    if (g_machine.config.realtime) {
      const u64 deadline = event_in_run ? next : g_machine.run_limit;
      if (vtime_now_ns() >= deadline && deadline != kNoLimit && !event_in_run) {
        stop_run(MACHINE_STOP_TIME);
        continue;
      }
      if (event_in_run && vtime_now_ns() >= next) {
        vtime_fire_next();
        continue;
      }
      realtime_wait_until(deadline);
      continue;
    }
    if (!event_in_run) {
      if (g_machine.run_limit != kNoLimit) vtime_advance_to(g_machine.run_limit);
      stop_run(MACHINE_STOP_TIME);
      continue;
    }
    vtime_fire_next();
  }
  cpu_poll();
}

void cpu_delay_ns(u64 ns) {
  const u64 target = vtime_now_ns() + ns;
  if (g_machine.config.realtime) {
    // A busy wait takes real time too, so that a person or a program on a host
    // descriptor can answer within it (the start-up handshake on a pty).
    u64 next = 0;
    while (vtime_now_ns() < target) {
      if (vtime_next_event(&next) && next <= vtime_now_ns()) {
        vtime_fire_next();
        continue;
      }
      realtime_wait_until(vtime_next_event(&next) && next < target ? next : target);
    }
  }
  vtime_advance_to(target);
  if (g_machine.restart_pending && cpu_core_running()) stop_run(MACHINE_STOP_RESTART);
  if (g_machine.power_off_pending && cpu_core_running()) power_off_now();
  cpu_poll();
}

void cpu_spin_ns(u64 ns) {
  cpu_delay_ns(ns);
  if (g_interrupt_run != 0) {
    g_interrupt_run = 0;
    stop_run(MACHINE_STOP_TIME);
  } else if (g_machine.run_limit != kNoLimit && vtime_now_ns() >= g_machine.run_limit) {
    stop_run(MACHINE_STOP_TIME);
  }
}

// ---- host side -----------------------------------------------------------------------

void machine_power_on(const MachineConfig* config, void (*reset_entry)()) {
  g_machine.config = config != nullptr ? *config : MachineConfig{};
  reset_common(reset_entry, false);
}

void machine_reset(void (*reset_entry)()) { reset_common(reset_entry, true); }

void machine_add_reset_hook(MachineResetFn fn, void* model) {
  g_machine.reset_hooks.push_back(ResetHook{fn, model});
}

void machine_remove_reset_hook(MachineResetFn fn, void* model) {
  auto& hooks = g_machine.reset_hooks;
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->fn == fn && it->model == model) {
      hooks.erase(it);
      return;
    }
  }
}

MachineStop machine_run_until(u64 until_ns) {
  if (cpu_core_running()) machine_fatal("machine: run called from inside the core");
  if (g_machine.halted) return MACHINE_STOP_HALT;
  if (g_machine.restart_pending) return MACHINE_STOP_RESTART;
  g_machine.run_limit = until_ns;
  g_machine.rt_origin_wall = wall_now_ns();
  g_machine.rt_origin_virtual = vtime_now_ns();
  cpu_run_from_host();
  return g_machine.stop;
}

MachineStop machine_run_for(u64 span_ns) {
  const u64 now = vtime_now_ns();
  return machine_run_until(span_ns > kNoLimit - now ? kNoLimit : now + span_ns);
}

bool machine_running() { return cpu_core_running(); }

void machine_interrupt_run() { g_interrupt_run = 1; }

void machine_halt(u32 code) {
  if (!cpu_core_running()) machine_fatal("machine: halt called from the host");
  g_machine.halted = true;
  g_machine.halt_code = code;
  g_machine.stop = MACHINE_STOP_HALT;
  machine_log("machine", "halted with code 0x%08X", code);
  cpu_abandon_to_host();
}

void machine_request_restart(u32 cause) {
  g_machine.restart_pending = true;
  g_machine.restart_cause = cause;
  machine_log("machine", "restart requested, cause %u", cause);
  if (cpu_core_running() && g_vtime_in_callback == 0) {
    g_machine.stop = MACHINE_STOP_RESTART;
    cpu_abandon_to_host();
  }
  // From a hardware event: the core stops as soon as it idles or busy-waits again.
}

void machine_power_off() {
  if (g_machine.power_off_pending || g_machine.halted) return;
  g_machine.power_off_pending = true;
  machine_log("machine", "the supply is switched off");
  if (cpu_core_running() && g_vtime_in_callback == 0) power_off_now();
  // From a hardware event: the core stops as soon as it idles or busy-waits again.
}

bool machine_powered_off() { return g_machine.halted && g_machine.halt_code == MACHINE_HALT_POWER_OFF; }

u32 machine_halt_code() { return g_machine.halt_code; }
u32 machine_restart_cause() { return g_machine.restart_cause; }

void machine_watch_fd(int fd, MachineFdFn fn, void* arg) {
  machine_unwatch_fd(fd);
  g_machine.fds.push_back(FdWatch{fd, fn, arg});
}

void machine_unwatch_fd(int fd) {
  auto& v = g_machine.fds;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->fd == fd) {
      v.erase(it);
      return;
    }
  }
}

// ---- log and fatal reports -------------------------------------------------------------

void machine_log_open(const char* path) {
  if (g_machine.log != nullptr) {
    std::fclose(g_machine.log);
    g_machine.log = nullptr;
  }
  if (path == nullptr || path[0] == '\0') return;
  g_machine.log = std::fopen(path, "w");
  if (g_machine.log == nullptr) machine_fatal("machine: cannot write the log %s: %s", path, std::strerror(errno));
}

void machine_log(const char* source, const char* format, ...) {
  if (g_machine.log == nullptr) return;
  const u64 now = vtime_now_ns();
  std::fprintf(g_machine.log, "%llu.%09llu %s: ", static_cast<unsigned long long>(now / VTIME_NS_PER_S),
               static_cast<unsigned long long>(now % VTIME_NS_PER_S), source);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(g_machine.log, format, ap);
  va_end(ap);
  std::fputc('\n', g_machine.log);
  if (g_machine.config.realtime) std::fflush(g_machine.log);
}

// ---- the state folder ----------------------------------------------------------------------

namespace {
struct StateSaver {
  MachineStateSaveFn fn;
  void* model;
};
std::string g_state_dir;
std::vector<StateSaver> g_state_savers;
}  // namespace

void machine_set_state_dir(const char* dir) {
  g_state_dir = dir != nullptr ? dir : "";
  if (g_state_dir.empty()) return;
  if (::mkdir(g_state_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    machine_fatal("machine: cannot create the state folder %s: %s", g_state_dir.c_str(), std::strerror(errno));
  }
}

bool machine_state_kept() { return !g_state_dir.empty(); }

std::string machine_state_path(const char* name) {
  if (g_state_dir.empty()) return {};
  return g_state_dir + "/" + name;
}

void machine_add_state_saver(MachineStateSaveFn fn, void* model) {
  machine_remove_state_saver(fn, model);
  g_state_savers.push_back(StateSaver{fn, model});
}

void machine_remove_state_saver(MachineStateSaveFn fn, void* model) {
  for (auto it = g_state_savers.begin(); it != g_state_savers.end(); ++it) {
    if (it->fn == fn && it->model == model) {
      g_state_savers.erase(it);
      return;
    }
  }
}

void machine_state_save() {
  if (g_state_dir.empty()) return;
  for (const StateSaver& s : g_state_savers) s.fn(s.model);
}

// ---- the handset's trace -----------------------------------------------------------------

namespace {
MachineTraceSink g_trace_sink = nullptr;
}

void machine_set_trace_sink(MachineTraceSink sink) { g_trace_sink = sink; }
bool machine_trace_sink_set() { return g_trace_sink != nullptr; }
void machine_trace(const char* source, const char* text) {
  if (g_trace_sink != nullptr) g_trace_sink(source, text);
}
void machine_trace_to_log(const char* source, const char* text) { machine_log(source, "%s", text); }

void machine_fatal(const char* format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  const u64 now = vtime_now_ns();
  std::fprintf(stderr, "FATAL (platform) at %llu.%09llu in context '%s', mode %s: %s\n",
               static_cast<unsigned long long>(now / VTIME_NS_PER_S),
               static_cast<unsigned long long>(now % VTIME_NS_PER_S), cpu_current_name(),
               cpu_mode_name(cpu_mode()), text);
  if (g_machine.log != nullptr) {
    machine_log("FATAL", "%s", text);
    std::fflush(g_machine.log);
  }
  std::fflush(stderr);
  std::abort();
}
