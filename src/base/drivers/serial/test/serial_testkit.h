// Test kit of the serial-line tests: the process kit (process_kit.h) with MIS, SL3 and DSL
// in their tasks over the chip's UARTs, and doubles of the processes around them.
//
// What it adds to the process kit:
// * task 8 running mis6_0MisModuleInit and a process loop over MIS (19); task 28
//   running dsl1_0Init and sl300_00InitSl3Process, then a loop over DSL (83) and SL3 (84),
//   in that order as in the image (SL3's user events are those of the second place);
// * task 15 hosting doubles of the processes MIS talks to: the environment process (9),
//   OBEX (22), the data service manager (33), the user interface (54), the AT server (56),
//   the factory test process (68), a Bluetooth driver (73, which confirms its driver's
//   initialisation and release at once) and, unless the real trace runs in task 17, the
//   trace process (66);
// * the records the start-up's handshake would have left (trace line, factory UART, USB);
// * UART 0 and UART 1 on in-memory pipes (or whatever backend the test attaches), and
//   the environment double's init request to MIS at boot.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "process_kit.h"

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

// Boots and runs until everything idles (the init exchange with MIS included).
// The rest (running, sending, what the doubles saw) is the process kit's kit_* calls.
void stk_Boot(const StkOptions& options = StkOptions{});

// ---- acting ---------------------------------------------------------------------------------------------
// A data request (0x1318) of an application on a port, from interrupt context.
void stk_SendData(t_ProcessName from, u8 port, const std::string& data, u8 control = 0);
// A data request (0x1318) from the core's current context.
void stk_PostData(t_ProcessName from, u8 port, const std::string& data, u8 control = 0);
// The AT server double as the test's script (g_kit_script): accepts the AT line when MIS
// offers it and takes its data itself (AT mode 2).
void stk_ScriptAtServer();
// Text of a data message (0x131B or 0x13B0 layout).
std::string stk_DataOf(const KitMessage& m);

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
