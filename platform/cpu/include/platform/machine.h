// The machine as the host sees it: power-on, running for a span of virtual time,
// stopping, restarting, the platform log and fatal reports.
//
// The host (the `phone` program, a test, a benchmark) is itself a context: it powers the
// machine on with a reset entry and then lets it run until a virtual time. The core runs
// until it idles with no event before that time, halts, or asks for a restart; control
// then comes back to the host, which may inspect state, inject inputs and run again.
#pragma once

#include <string>

#include "base/types.h"

enum MachineStop : u32 {
  MACHINE_STOP_TIME = 0,     // idle with nothing to do before the run limit
  MACHINE_STOP_HALT = 1,     // the image halted (machine_halt)
  MACHINE_STOP_RESTART = 2,  // the image asked for a reset (watchdog, software restart)
};

struct MachineConfig {
  bool realtime;  // pace the virtual clock to the wall clock and poll host descriptors
};

// Cold start: resets the core, sets the clock to 0, empties the event queue, runs every
// reset hook, then prepares the reset context that calls reset_entry() in supervisor
// mode with both interrupt masks set. Device models stay mapped; memory arenas keep
// their contents (the image's start-up clears what a cold start clears).
void machine_power_on(const MachineConfig* config, void (*reset_entry)());
// Warm reset (watchdog, software restart): as machine_power_on, but the clock runs on.
void machine_reset(void (*reset_entry)());
// Device models register a hook that puts their registers back to reset values; the
// event queue is emptied before the hooks run, so a model re-arms what it needs.
typedef void (*MachineResetFn)(void* model);
void machine_add_reset_hook(MachineResetFn fn, void* model);
void machine_remove_reset_hook(MachineResetFn fn, void* model);
// Runs the core until virtual time `until_ns` or an earlier stop.
MachineStop machine_run_until(u64 until_ns);
MachineStop machine_run_for(u64 span_ns);
bool machine_running();          // true while the core (not the host) runs
// Asks for control back at the core's next idle, whatever the run limit (a host signal,
// the window closed). Safe to call from a signal handler.
void machine_interrupt_run();

// Called by the image: stop the core for good with a code (a fatal error, power off).
[[noreturn]] void machine_halt(u32 code);
// Called by the image or a device model (the watchdog): the core is to be reset.
// From the core, this does not return; from an event callback it stops the run as soon
// as the callback ends.
void machine_request_restart(u32 cause);
u32 machine_halt_code();
// Called by a device model (the power chip): the supply is switched off. The core stops for
// good at once, or, from a hardware event, as soon as it idles or busy-waits again; the run
// ends as a halt with the code MACHINE_HALT_POWER_OFF.
constexpr u32 MACHINE_HALT_POWER_OFF = 0x504F4646;  // "POFF"
void machine_power_off();
bool machine_powered_off();
u32 machine_restart_cause();

// ---- host descriptors (real-time mode) ---------------------------------------------
typedef void (*MachineFdFn)(void* arg, int fd);
// In real-time mode, fn runs (as a hardware event) whenever fd becomes readable.
void machine_watch_fd(int fd, MachineFdFn fn, void* arg);
void machine_unwatch_fd(int fd);

// ---- the platform log --------------------------------------------------------------
// Lines of "<virtual seconds> <source>: <text>", deterministic: no wall time, no host
// addresses. Off until a file is opened. In real-time mode every line is flushed at once,
// so the log can be read as it grows. Only the platform writes here; the handset's code
// reaches it through its trace (below).
void machine_log_open(const char* path);   // null or "" closes
void machine_log(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- the state folder ----------------------------------------------------------------
// What outlives a run of the machine (the chip's counter, the flash and card images) is
// kept in one host folder, named by the host (`phone --state DIR`). Without one (the
// default, and every test that does not set one) nothing is kept. A model that keeps
// state loads it when it is installed or powered on, through machine_state_path(), and
// registers a saver; machine_state_save() runs every saver (the host calls it when it
// stops). A saver reports its own failures through machine_log.
void machine_set_state_dir(const char* dir);  // null or "": none; the folder is created
bool machine_state_kept();                    // true when a state folder is set
// The path of `name` in the state folder; "" when no folder is set.
std::string machine_state_path(const char* name);
typedef void (*MachineStateSaveFn)(void* model);
void machine_add_state_saver(MachineStateSaveFn fn, void* model);
void machine_remove_state_saver(MachineStateSaveFn fn, void* model);
void machine_state_save();

// ---- the handset's trace, mirrored -------------------------------------------------
// The handset's trace library hands every trace text here, whatever the PC tool's
// filters say, with the name of its trace index ("ENV", "MIS"). The host chooses where
// it goes: `phone --trace` sets machine_trace_to_log (the platform log), a test may set
// its own sink; with none set (the default) the trace library does not even format.
typedef void (*MachineTraceSink)(const char* source, const char* text);
void machine_set_trace_sink(MachineTraceSink sink);  // null: no sink
bool machine_trace_sink_set();
void machine_trace(const char* source, const char* text);
void machine_trace_to_log(const char* source, const char* text);

// A loud, final report of misuse of the platform (an access nobody owns, a bad
// pointer): printed with the virtual time and the running context, then abort().
[[noreturn]] void machine_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
