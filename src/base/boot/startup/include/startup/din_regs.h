// Register helpers of the exception and fatal-error handlers, and the fast-interrupt entry.
//
// They work on the virtual processor's registers (platform/cpu.h): the status words, and
// the banked stack pointer and link register of each mode. The general registers r0 to
// r12 belong to the compiler on the host and have no value to save: the store helpers
// write 0 for them, or the words their caller hands in where the handset's routine finds
// its caller's arguments still in r0 to r3.
#pragma once

#include "base/types.h"

// The banked link register / stack pointer of the mode in the low five bits of `mode`,
// read by switching into that mode with IRQ and FIQ masked and back. User mode is read in
// system mode (the same registers: user mode could not switch back); a value that names
// no mode gives 0 without a switch.
u32 din6_2GetSLR(u32 mode);
u32 din6_3GetSSP(u32 mode);

// r0 to r14 at an exception, r0 first (r13, r14: the current mode's).
constexpr u32 DIN_REGS_IN_EXCEPTION = 15;
extern u32 v_dbg_RegsInException[DIN_REGS_IN_EXCEPTION];
void din6_3StoreRegistersInException();

// r0 to r7 at a fatal report, r0 first: r0 to r3 are the report's arguments.
constexpr u32 DIN_REGS_IN_GENERAL_BD = 8;
extern u32 v_dbg_RegsInGeneralBD[DIN_REGS_IN_GENERAL_BD];
void din6_4StoreRegistersInGeneralBD(u32 r0, u32 r1, u32 r2, u32 r3);

// The spare stack of the fatal path's long operations (the RAM image written to the
// memory card): it ends 10 KB above the end of the run-time library's heap, the 4 KB
// above the mode stacks. din6_6ChangeSP keeps the current mode's stack pointer in
// v_dbg_TFS_SavedSP and loads v_dbg_TFS_NewSP; din6_7RestoreSP loads the saved one again.
// Host note: compiled code keeps running on its own host stack; the registers and the two
// words show the switch as a RAM image expects it.
constexpr u32 HEAP__top = 0x30001000;
constexpr u32 HEAP__bottom = 0x30002000;
constexpr u32 DIN_SPARE_STACK_ABOVE_HEAP = 10 * 1024;
extern u32 v_dbg_TFS_SavedSP;
extern u32 v_dbg_TFS_NewSP;
void din6_6ChangeSP();
void din6_7RestoreSP();

// The fast-interrupt entry: keeps the return address and the saved status, runs
// din1_5IntHandler_FIQ in system mode with IRQ and FIQ masked, then returns from the
// exception with the fast-interrupt mode's registers as they were.
void FIQ_IntHandler();
void din1_5IntHandler_FIQ();  // no fast-interrupt source is served: empty
