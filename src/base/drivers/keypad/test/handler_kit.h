// Test kit of the keypad and display handlers: a small image on the virtual machine with
// task 11 running HKBD (34) and HSC (35), the image's own processes, and doubles of the
// processes around them.
//
// What it puts together (each test boots anew):
// * the image's start-up before the kernel (startup_kit.h): every library's data at its
//   power-on values, the chip's units with the display engine and the imaging interrupt
//   block, the interrupt table; then the main display's start as the start-up's display
//   step does it (the panel driver's initialisation, the start-up picture on the panel);
// * the kernel with the handset's pools; the kernel's misuse handler is the error handler's,
//   as in the image; task 11 runs the image's process loop over HKBD and HSC (in their
//   places of the task, so that HSC owns user events 8 to 11) after HKBD's initialiser;
//   the imaging services are initialised and the keypad's parameter section takes its
//   defaults, as ENV's power-on does;
// * doubles: EDP (58) on task 15 records every message it takes and can be held (it then
//   stops taking them, and they queue); the battery handler (65) on task 17 and the
//   processes of the panel driver's safety lock on task 30 take whatever comes; task 12
//   runs the tests' own calls that wait on the kernel;
// * the TDMA frame interrupt as the image runs it (kernel tick, system time, the end of
//   the keypad's debounce); ENV's start requests to HKBD (0x2202) and HSC (0x2308) sent.
// The interrupt work of the tests comes on the start-up kit's test source.
#pragma once

#include <functional>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "lcd/lcd_backend.h"
#include "platform/machine.h"
#include "platform/vtime.h"

constexpr t_ProcessName HK_ENV = 9;
constexpr t_ProcessName HK_MMI = 54;
constexpr u64 HK_TICK_NS = 60000000ull * 2 / 13;  // one kernel tick: two TDMA frames

struct HkOptions {
  LcdKind panel = LCD_KIND_LDR6A;
  bool start_display = true;  // HSC's start request sent
  bool start_keypad = true;   // HKBD's start request sent
};

// A message a double took, with the virtual time and the kernel tick it was taken at.
struct HkMessage {
  u64 at_ns;
  u32 tick;
  t_ProcessIdentity from;
  t_OperationType op;
  std::vector<u8> bytes;  // header included
};
extern std::vector<HkMessage> g_hk_edp;  // every message EDP's double took, in order

void hk_Boot(const HkOptions& options = HkOptions{});
MachineStop hk_Run(u64 span_ns);
// Runs fn in interrupt mode at the next run.
void hk_InIrq(std::function<void()> fn);
// Sends a message from interrupt context; `fill` may write the bytes after the header.
void hk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size = 8,
             std::function<void(u8* msg)> fill = nullptr);
// Runs fn in a task of its own (priority 150) at the next run: for the calls that wait on
// the kernel.
void hk_InTask(std::function<void()> fn);
// EDP's double stops (true) or starts again (false) taking messages.
void hk_HoldEdp(bool hold);
u16 hk_QueuedAtEdp();
// Error codes the handler reported as non-fatal since the boot, in order.
std::vector<u32> hk_NonFatalErrors();
