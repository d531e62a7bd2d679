// Test kit of the serial-line tests: a small image on the virtual machine with MIS, SL3
// and DSL in their tasks, the chip's interrupt controller, clock unit, DMA unit and both
// UARTs, and doubles of the processes around them.
//
// What it puts together (each boot starts a clean kernel; the low arena is cleared):
// * the kernel with the handset's pools, its misuse reports recorded; the interrupt
//   controller's routing as the kernel's interrupt dispatcher;
// * task 8 running mis6_0MisModuleInit and a process loop over MIS (19); task 28
//   running dsl1_0Init and sl300_00InitSl3Process, then a loop over DSL (83) and SL3 (84),
//   in that order as in the image (SL3's user events are those of the second place);
// * task 15 hosting doubles of the processes MIS talks to: the environment process (9),
//   OBEX (22), the data service manager (33), the user interface (54), the AT server (56),
//   the factory test process (68), a Bluetooth driver (73) and, unless the real trace runs
//   in task 17, the trace process (66). Every message a double receives is logged, then
//   handed to the test's script (which runs in the double's task and may send);
// * the TDMA frame every 60/13 ms on interrupt source 20 (the kernel tick every second
//   frame), which also runs work the host queues for interrupt context;
// * UART 0 and UART 1 on in-memory pipes (or whatever backend the test attaches).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"

struct StkOptions {
  bool realtime = false;         // pace to the wall clock (for host programs on a pty)
  bool real_trace = false;       // the trace process TD_SC in task 17 instead of a double
  bool init_mis = true;          // the environment double sends MIS its init request at boot
  u8 init_object_type = 12;      // ... with this object type
  u8 tat_uart = 0;               // start-up records the handshake left
  u8 init_status_usb = 2;
  u8 trace_on_uart0 = 1;
  bool attach_pipes = true;      // both UARTs on in-memory pipes
};

struct StkMessage {
  t_ProcessIdentity from;
  t_ProcessIdentity to;
  t_OperationType op;
  std::vector<u8> bytes;  // the whole message, header included
  u8 byte(u32 offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
};

// Boots and runs until everything idles (the init exchange with MIS included).
void stk_Boot(const StkOptions& options = StkOptions{});
MachineStop stk_Run(u64 span_ns = 50 * VTIME_NS_PER_MS);
// Runs in slices of `slice_ns` until cond() holds; false when it never did within max_ns.
bool stk_RunUntil(const std::function<bool()>& cond, u64 max_ns = 2 * VTIME_NS_PER_S,
                  u64 slice_ns = 5 * VTIME_NS_PER_MS);

// ---- acting ---------------------------------------------------------------------------------------------
// Runs fn in interrupt mode at the core's next safe point.
void stk_InIrq(std::function<void()> fn);
// Sends a message of `size` bytes (body cleared, then `fill`) from interrupt context.
void stk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill = nullptr);
// A data request (0x1318) of an application on a port.
void stk_SendData(t_ProcessName from, u8 port, const std::string& data, u8 control = 0);
// What the doubles do with a message once it is logged (run in task 15; may send).
extern std::function<void(const t_MsgHeader* m)> g_stk_script;
// What the doubles do when a timer they started expires (run in task 15).
extern std::function<void(t_TimerID id)> g_stk_timer_script;
// The AT server double as the script: accepts the AT line when MIS offers it and takes
// its data itself (AT mode 2).
void stk_ScriptAtServer();
// Sends at once, from the core's current context (a script, or interrupt work).
void stk_Post(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size,
              std::function<void(u8* msg)> fill = nullptr);
// A data request (0x1318) from the core's current context.
void stk_PostData(t_ProcessName from, u8 port, const std::string& data, u8 control = 0);

// ---- what was seen ------------------------------------------------------------------------------------------
extern std::vector<StkMessage> g_stk_log;   // every message the doubles received, in order
std::vector<StkMessage> stk_Received(t_ProcessName to, t_OperationType op);
u32 stk_Count(t_ProcessName to, t_OperationType op);
void stk_ClearLog();
// Defence codes reported since the boot (the message history's error entries).
std::vector<u32> stk_Defenses();
bool stk_Reported(u32 code);
// Kernel misuse reports since the boot.
struct StkReport {
  u8 fatal;
  u32 word;
};
extern std::vector<StkReport> g_stk_reports;
// Text of a data message (0x131B or 0x13B0 layout).
std::string stk_DataOf(const StkMessage& m);

// ---- the far ends of the UARTs (pipes) ----------------------------------------------------------------------
void stk_HostSend(u32 uart, const std::vector<u8>& bytes);
void stk_HostSend(u32 uart, const std::string& text);
// Everything the UART sent since the boot (accumulated).
std::vector<u8> stk_HostReceived(u32 uart);
void stk_ClearHostReceived(u32 uart);
void stk_SetRemoteDtr(u32 uart, bool on);

// A frame of the framed serial link around a payload.
std::vector<u8> stk_Frame(u8 type, const std::vector<u8>& payload);
struct StkFrame {
  u8 type;
  std::vector<u8> payload;
  bool checksum_ok;
};
// Splits bytes into frames; stray bytes are skipped and counted in *stray.
std::vector<StkFrame> stk_Frames(const std::vector<u8>& bytes, u32* stray = nullptr);
