// Test kit of the storage processes: the image's start-up units and frame treatment, the
// kernel with the flash manager FMM (task 12), the queued writer QWRT (51), the background
// clean process BGC (16), the file services SPA and the memory status process MEA (22),
// the volume manager VOLMAN (46), the parameter manager PMG (50) and the memory-card
// handler's own task (44), as the image hosts them, on the board's NOR flash and
// memory-card slot. A double of ENV (process 9) records what it receives and, when the
// options ask, drives the power-on as ENV does: the flash manager's start mode, the volume
// manager's initialisation, the mount of category 1, then the parameter manager's start-up
// check of the sections asked for. A double of the user interface (process 54) records
// the volume manager's and MEA's messages and, unless the options say otherwise, lets its
// directories go at once when MEA says a volume goes, as the user interface does; the USB
// process's slice (99) answers the mass-storage messages.
// Doubles of MIS (19) and the factory test (68) record what they receive (PMG's replies
// to the PC tool).
// Two test bodies run in tasks of their own (A at priority 100 unless the options say
// otherwise, B at 85).
//
// A boot is a cold power-on: the kernel and every process start clean; the flash keeps
// what the last boot left unless the options wipe it, and the card slot keeps its card.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"

struct NorFlash;

struct VkOptions {
  bool wipe_flash = true;          // a fresh chip (false: the flash as the last boot left it)
  bool power_on = true;            // ENV's double runs the power-on (false: the bodies do)
  u32 sections = 0xFFFFFFFF;       // the parameter sections checked at power-on (0: none)
  void (*before_boot)() = nullptr; // on the host, after the kit has set the flash up
  u8 a_priority = 100;
  bool mmi_lets_directories_go = true;  // the user interface's double answers MEA's 4D4B at once
  // A process of another subsystem under test beside the storage, hosted in task 14 after
  // the doubles, with its initialiser run in the task before its loop (none: process 0).
  t_ProcessDescriptor task14_process = {};
  void (*task14_init)() = nullptr;
};

struct VkMessage {
  u64 time_ns;
  u16 receiver;
  u16 transmitter;
  u16 operation;
  std::vector<u8> bytes;
};

struct VkTrace {
  u64 time_ns;
  std::string source;
  std::string text;
};

extern std::vector<VkMessage> g_vk_messages;  // what the doubles received
extern std::vector<VkTrace> g_vk_traces;      // the handset's trace texts

constexpr u16 VK_MMI_PROCESS = 54;  // the user interface's double (task 14); the USB slice runs in task 39
constexpr u16 VK_MIS_PROCESS = 19;  // MIS's and the factory test's doubles (task 14 too)
constexpr u16 VK_TAT_PROCESS = 68;

constexpr u8 VK_TASK_A = 15;
constexpr u8 VK_TASK_B = 35;

// Boots with the bodies (either may be empty) and runs until `span_ns` of virtual time.
MachineStop vk_Run(const VkOptions& options, std::function<void()> a, std::function<void()> b = nullptr,
                   u64 span_ns = 60 * VTIME_NS_PER_S);

// In a body: waits until the power-on the options asked for has ended (the parameter
// manager confirmed its start-up check, or the volumes are mounted when no section was
// asked for).
void vk_WaitPowerOn();
// The body waits `ticks` kernel ticks.
void vk_Sleep(u32 ticks);
// Ticks of the kernel since the boot.
u32 vk_Ticks();

// Non-fatal reports since the boot, oldest first (from the message history).
std::vector<u32> vk_NonFatalReports();
// The trace texts of one source.
std::vector<std::string> vk_Traces(const std::string& source);
// The messages the doubles received with that operation.
std::vector<VkMessage> vk_Received(u16 operation);

// In a body: sends an application message (a record beginning with the 12-byte header, of
// `size` bytes; its header is filled here) from the user interface's double to process
// `to`, and waits up to `ticks` ticks for the double to receive one more message of an
// operation in `answers`: a copy of the last such message (operation 0 when none came).
VkMessage vk_Ask(u8 to, u16 operation, const void* record, u32 size, std::initializer_list<u16> answers,
                        u32 ticks = 200);
// The messages the user interface's double received with that operation.
std::vector<VkMessage> vk_ReceivedByMmi(u16 operation);
// A received message as its record (bytes past the message are zero).
template <class T>
T vk_As(const VkMessage& m) {
  T t{};
  std::memcpy(&t, m.bytes.data(), m.bytes.size() < sizeof(T) ? m.bytes.size() : sizeof(T));
  return t;
}

NorFlash* vk_Flash();

// Whole files of the NOR flash file system, in a body.
std::vector<u8> vk_ReadFile(const std::string& path);
bool vk_WriteAt(const std::string& path, u32 offset, const std::vector<u8>& bytes);
