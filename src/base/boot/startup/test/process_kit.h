// Test kit of the processes: a small image on the virtual machine with the processes under
// test in their tasks, beside doubles of the processes around them. Every kit that tests
// processes on the kernel (the serial line's, the power chip's handlers', ...) describes its
// tasks here and adds only what its subject needs.
//
// It boots as the image does, from the board and the image's own routines:
// * the start-up before the kernel (startup_kit.h: every library's data at its power-on
//   values, the chip's units, the interrupt table and its dispatcher), then the kernel with
//   the handset's pools (the kernel test kit's configuration);
// * the TDMA frame interrupt as ENV starts it (the start-up's frame treatment, kernel tick,
//   system time, sleep timers, layer 1's frame routine), unless the options leave it off;
// * each task of the options: its initialiser (the image's, run in the task as the image's
//   task entries run them), then the kernel's process loop over its processes: the
//   descriptors the test gives (the image's state machines and their initial states) and
//   the doubles it names, in that order;
// * the initial instances of the options, created while the kernel is configured, as the
//   configuration creates them for state machines that no initialiser sets up;
// * the background task: it marks the kernel's start complete, unmasks IRQ and idles, or,
//   given a pass, runs its init once and then the pass for ever after a watchdog kick, as
//   the image's Task0 does.
//
// A double logs every message it receives (g_kit_log), passes it to the options' responder
// (a kit's standing answers) and to g_kit_script (a test's), and passes its timers to
// g_kit_timer_script. kit_Call runs a function in a double's task as that double, which is
// how tests call a service from a client's task.
#pragma once

#include <functional>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"

struct KitMessage {
  t_ProcessIdentity from;
  t_ProcessIdentity to;
  t_OperationType op;
  std::vector<u8> bytes;  // the whole message, header included
  u8 byte(u32 offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
  // The little-endian word at `offset` of the message (0 beyond its end).
  u32 word(u32 offset) const {
    u32 v = 0;
    for (u32 i = 0; i < 4 && offset + i < bytes.size(); ++i) v |= static_cast<u32>(bytes[offset + i]) << (8 * i);
    return v;
  }
};

struct KitTask {
  u8 number;
  u8 priority;
  void (*init)();                                  // runs in the task before its loop (may be null)
  std::vector<t_ProcessDescriptor> processes;      // the processes under test, first
  std::vector<t_ProcessName> doubles;              // then the doubles, in this task
};

struct KitOptions {
  std::vector<KitTask> tasks;
  bool frames = true;                     // start the TDMA frame interrupt before the tasks
  bool realtime = false;                  // pace virtual time to the wall clock
  void (*before_power_on)() = nullptr;    // from the host, after the board is set up
  void (*before_tasks)() = nullptr;       // from the reset context, after the kernel is configured
  void (*responder)(const t_MsgHeader* m) = nullptr;  // standing answers of the doubles
  std::vector<t_ProcessName> initial_instances;       // created during the configuration
  void (*background_init)() = nullptr;                // the background task's work, if any
  void (*background_pass)() = nullptr;
  // A restart in which the start-up keeps its protected area (a software or watchdog
  // restart): the area's contents from the run before survive this boot. Otherwise the
  // boot is a power-on and the external RAM, the protected area with it, starts cleared.
  bool keep_protected = false;
};

// Boots the image of the options; runs nothing.
void kit_Boot(const KitOptions& options);
// Runs the machine for a span of virtual time. Once the machine halted or asked for a
// restart, it runs no more and returns that stop.
MachineStop kit_Run(u64 span_ns = 50 * VTIME_NS_PER_MS);
// Runs in slices until cond holds (true) or max_ns passed (cond's last value).
bool kit_RunUntil(const std::function<bool()>& cond, u64 max_ns = 2 * VTIME_NS_PER_S,
                  u64 slice_ns = 5 * VTIME_NS_PER_MS);
// How the last run stopped; the fatal code or restart cause then (0 while it runs on).
MachineStop kit_LastStop();
u32 kit_FatalCode();

// Runs fn in interrupt mode, through the start-up's test interrupt source.
void kit_InIrq(std::function<void()> fn);
// Sends a message of `size` bytes (body cleared, then `fill`) now, from the running context.
void kit_Post(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill = nullptr);
// The same from interrupt context, at the next run.
void kit_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill = nullptr);
// Runs fn in the task of double `as`, as that process; returns when fn has returned (false
// when it did not within max_ns).
bool kit_Call(t_ProcessName as, std::function<void()> fn, u64 max_ns = 2 * VTIME_NS_PER_S);

extern std::vector<KitMessage> g_kit_log;  // every message a double received, in order
extern std::function<void(const t_MsgHeader* m)> g_kit_script;
extern std::function<void(t_TimerID id)> g_kit_timer_script;
std::vector<KitMessage> kit_Received(t_ProcessName to, t_OperationType op);
u32 kit_Count(t_ProcessName to, t_OperationType op);
void kit_ClearLog();

// The error handler's reports since the boot (or the last kit_ClearDefenses), from the
// kernel's message history.
std::vector<u32> kit_Defenses();
bool kit_Reported(u32 code);
u32 kit_DefenseCount(u32 code);
void kit_ClearDefenses();

struct KitReport {
  u8 fatal;
  u32 word;
};
extern std::vector<KitReport> g_kit_reports;  // the kernel's misuse reports
