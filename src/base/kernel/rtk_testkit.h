// Test kit of the kernel's tests: boots a clean kernel on the virtual machine with the
// handset's pools and counts and a few test tasks, records misuse reports, and offers a
// small interrupt source model (a soft interrupt and the TDMA frame) behind a test
// interrupt dispatcher.
//
// Each test boots anew: the low arena is cleared (a cold start) and the kernel is
// initialised from scratch, so tests never see each other's state.
#pragma once

#include <string>
#include <vector>

#include "kernel/rtk_config.h"
#include "platform/machine.h"
#include "platform/vtime.h"

struct RtkTestTask {
  u8 number;
  u8 priority;
  void (*entry)();
};

struct RtkTestReport {
  u8 fatal;
  u32 word;
  bool operator==(const RtkTestReport&) const = default;
};

// The report word (source << 24) | (file << 16) | (function << 8) | error.
constexpr u32 rtk_test_Word(u8 source, u8 file, u8 function, u8 error) {
  return (static_cast<u32>(source) << 24) | (static_cast<u32>(file) << 16) | (static_cast<u32>(function) << 8) | error;
}

extern std::vector<RtkTestReport> g_rtk_reports;  // every misuse report, in order
extern std::vector<std::string> g_rtk_log;        // what the test's tasks and handlers did
void rtk_test_Note(const std::string& what);

// Configures the kernel from the reset context with the handset's cluster and dynamic pools
// and counts, reporting misuse to `report`; for test kits that create their own tasks.
void rtk_test_InitKernel(void (*report)(u8 fatal, u32 word));

// Powers the machine on with a reset entry that runs `before_kernel` (if any: a kit's
// start-up, which may lay the arenas out anew), configures the kernel, creates task 0 and
// the given tasks (256 KiB stacks with their guard byte), runs `setup` (if any) in the
// reset context while the kernel is being configured, starts the tasks inside a region and
// switches to the background task, which unmasks IRQ, leaves the region and idles. Without
// a start-up of its own the kit's interrupt dispatcher serves the sources below.
void rtk_test_Boot(const std::vector<RtkTestTask>& tasks, void (*setup)() = nullptr,
                   void (*before_kernel)() = nullptr);
// Runs the machine; returns how it stopped.
MachineStop rtk_test_Run(u64 span_ns = VTIME_NS_PER_S);

// ---- interrupt sources -----------------------------------------------------------------------
// A soft interrupt: raises the IRQ line now; at the next safe point the dispatcher calls
// `handler` in interrupt mode.
void rtk_test_RaiseSoftIrq(void (*handler)());
// The TDMA frame: every 60/13 ms (4.615385 ms, kept exact by computing frame n's time as
// n * 60,000,000 / 13 ns, so there is no drift) the frame source raises the IRQ line; its
// handler calls the kernel tick Rtk8_TimerHandler on every second frame.
void rtk_test_StartFrames();
u64 rtk_test_FrameTime(u64 frame);  // virtual time of frame n (frame 1 is the first)
extern u64 g_rtk_frames;            // frames handled so far
