// Test kit of the SIM card path: a small image on the virtual machine with the smart-card
// process SMCPROC and the SIM access process SAP in task 8 (in the image's order), the SIM
// memory manager SMM in task 14, and the power side that reaches the card's supply: the
// I2C handler HI2C (task 20), HECI (task 21) and the ADC handler HA2D (task 4), over the
// board's SIM interface, SIM card and power-management chip.
//
// It is a process kit (process_kit.h): it boots from the board and the image's own
// start-up, with the supervisor's file table set up before the tasks; HECI is initialised
// as ENV does. Task 15 hosts
// doubles of the processes around the SIM path: ENV (9), the SIM-access supervisor ACC
// (37), the toolkit STK (57), the parameter manager PMG (113), the user interface (54), the
// supervisor process 49 and a client (42, a supervisor process, unless the test runs the
// real one in task 14) whose requests the tests send; with `sap_double` also SAP (20) is a double, for tests of SMCPROC alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "process_kit.h"

constexpr t_ProcessName ST_CLIENT = 42;
constexpr t_ProcessName ST_ACC = 37;
constexpr t_ProcessName ST_STK = 57;
constexpr t_ProcessName ST_PMG = 113;

struct StOptions {
  bool sap_double = false;   // SAP (20) is a double: the tests speak to SMCPROC themselves
  bool start_sap = true;     // the init indication 0x14E3 goes to SAP at boot (unless a double)
  std::string card;          // contents of the card (empty: the board's default card)
  // Supervisor processes under test in task 14, before SMM (in the image's order), and
  // their initialiser, run in the task before SMM's.
  std::vector<t_ProcessDescriptor> task14 = {};
  void (*task14_init)() = nullptr;
  bool keep_protected = false;  // a restart: the start-up's protected area survives (KitOptions)
  std::vector<t_ProcessName> doubles = {};  // more doubles in task 15 (a process not built yet)
  std::vector<KitTask> tasks = {};           // more tasks under test (an own-entry task's service)
};

// A message a double received, with the reads the SIM tests use.
struct StMessage : KitMessage {
  u16 half(u32 offset) const { return static_cast<u16>(byte(offset) | byte(offset + 1) << 8); }
  std::vector<u8> body(u32 offset, u32 n) const {
    std::vector<u8> out(n, 0);
    for (u32 i = 0; i < n; ++i) out[i] = byte(offset + i);
    return out;
  }
};

// Boots the kit with the card of the options inserted, runs HECI's initialisation as ENV
// does and (start_sap) SAP's start until ACC heard of the card; the doubles' log is then
// cleared. The process kit's calls (kit_Run, kit_Send, kit_Post, g_kit_script, ...) drive it.
void st_Boot(const StOptions& options = StOptions{});
bool st_RunUntil(const std::function<bool()>& cond, u64 max_ns = 5 * VTIME_NS_PER_S);
// A request of the client to SAP; runs until the client gets its confirm (op + 1) or error
// (op + 2), which is returned (op 0 when none came within max_ns).
StMessage st_Request(t_OperationType op, u32 size, std::function<void(u8* msg)> fill = nullptr,
                     u64 max_ns = 10 * VTIME_NS_PER_S);
// The same for a request `req` to process `to` whose confirm and error are op + 1 and op + 2.
StMessage st_RequestTo(t_ProcessName to, t_OperationType req, t_OperationType op, u32 size,
                       std::function<void(u8* msg)> fill = nullptr, u64 max_ns = 10 * VTIME_NS_PER_S);
std::vector<StMessage> st_Received(t_ProcessName to, t_OperationType op);
u32 st_Count(t_ProcessName to, t_OperationType op);

// The card contents of the default card with lines replaced or added. A line of `changes`
// replaces the default's line with the same first two words for ki, atr, characteristics,
// chv1, chv2 (the statement alone), df and ef (an ef's old contents go with it); a data
// line replaces the file's data lines; other lines (records, which overwrite a record, and
// proactive commands) are appended.
std::string st_Card(const std::string& changes);
// The parameter manager's double (113) answers a block read with the block as it stands
// in the store's RAM image (so what SMM writes with the store's own calls it reads back);
// set as g_kit_script.
void st_PmgAnswersFromRam();
