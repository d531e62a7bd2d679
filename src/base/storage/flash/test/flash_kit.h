// Test kit of the flash path: the image's start-up units and frame treatment, the kernel
// with the flash manager FMM (task 12), the queued writer QWRT (task 51) and the background
// clean process BGC (task 16) as the image hosts them, the file layer started as at
// power-on, and the board's NOR flash chip. Doubles stand in for ENV (process 9) and the
// volume manager (107): they record what they receive, and the volume manager's double
// answers the volume-list request with the kit's list. Two test bodies run in tasks of
// their own (A at priority 100 unless the options say otherwise, B at 85, below FMM and
// QWRT).
//
// A boot is a cold power-on: the kernel, the file layer and every process start clean;
// the flash keeps what the last run left unless the options wipe it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/vtime.h"
#include "storage/volman.h"

struct NorChip;
struct NorFlash;

struct FkOptions {
  int start_mode = 0;                  // the start mode ENV's double sends FMM; -1: none
  bool wipe_flash = true;              // a fresh chip (false: the flash as it is)
  std::vector<t_VolumeInfo> volumes;   // the volume manager double's answer
  void (*before_boot)() = nullptr;     // on the host, after the kit has set the chip up
  u8 a_priority = 100;                 // body A's task; above 143 it outruns QWRT
};

struct FkMessage {
  u64 time_ns;
  u16 receiver;
  u16 transmitter;
  u16 operation;
  std::vector<u8> bytes;
};

struct FkTrace {
  u64 time_ns;
  std::string source;
  std::string text;
};

extern std::vector<FkMessage> g_fk_messages;  // what the doubles received
extern std::vector<FkTrace> g_fk_traces;      // the handset's trace texts

constexpr u8 FK_TASK_A = 15;
constexpr u8 FK_TASK_B = 35;

// Boots with the bodies (either may be empty) and runs until `span_ns` of virtual time.
MachineStop fk_Run(const FkOptions& options, std::function<void()> a, std::function<void()> b = nullptr,
                   u64 span_ns = 60 * VTIME_NS_PER_S);

// Non-fatal reports since the boot, oldest first (from the message history).
std::vector<u32> fk_NonFatalReports();
// The trace texts of one source.
std::vector<std::string> fk_Traces(const std::string& source);

NorChip* fk_Chip();
NorFlash* fk_Flash();

// Ticks of the kernel since the boot.
u32 fk_Ticks();
// The body waits `ticks` kernel ticks.
void fk_Sleep(u32 ticks);
