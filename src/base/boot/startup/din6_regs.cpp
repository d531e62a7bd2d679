// Register helpers of the exception and fatal-error handlers, and the fast-interrupt entry.
//
// Users: the exception vectors (IllegalException stores every register, the exception
// record takes the exception mode's link register), the fatal path (the registers at the
// report, the spare stack of its long operations), the vector table (FIQ_IntHandler).
// Everything here runs with interrupts masked or masks them itself around a mode switch.
#include "platform/cpu.h"
#include "startup/din_regs.h"

u32 v_dbg_RegsInException[DIN_REGS_IN_EXCEPTION];
u32 v_dbg_TFS_SavedSP = 0;
u32 v_dbg_TFS_NewSP = 0;

namespace {

constexpr u32 kMasks = CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK;

// The mode to switch into for reading `mode`'s banked registers, or 0 for a value that
// names no mode. User mode is read in system mode: the registers are the same, and code
// in user mode could not switch back.
u32 readable_mode(u32 mode) {
  switch (mode & CPU_SR_MODE_MASK) {
    case CPU_MODE_USR:
    case CPU_MODE_SYS: return CPU_MODE_SYS;
    case CPU_MODE_FIQ: return CPU_MODE_FIQ;
    case CPU_MODE_IRQ: return CPU_MODE_IRQ;
    case CPU_MODE_SVC: return CPU_MODE_SVC;
    case CPU_MODE_ABT: return CPU_MODE_ABT;
    case CPU_MODE_UND: return CPU_MODE_UND;
    default: return 0;
  }
}

// Reads one register in another mode: into that mode with IRQ and FIQ masked, and back.
u32 read_in_mode(u32 mode, u32 (*read)()) {
  const u32 into = readable_mode(mode);
  if (into == 0) return 0;
  const u32 saved = cpu_get_status();
  cpu_set_status((saved & ~CPU_SR_MODE_MASK) | into | kMasks);
  const u32 value = read();
  cpu_set_status(saved);
  return value;
}

}  // namespace

u32 din6_2GetSLR(u32 mode) { return read_in_mode(mode, cpu_get_lr); }
u32 din6_3GetSSP(u32 mode) { return read_in_mode(mode, cpu_get_sp); }

void din6_3StoreRegistersInException() {
  for (u32 i = 0; i < 13; ++i) v_dbg_RegsInException[i] = 0;  // no general registers on the host
  v_dbg_RegsInException[13] = cpu_get_sp();
  v_dbg_RegsInException[14] = cpu_get_lr();
}

void din6_4StoreRegistersInGeneralBD(u32 r0, u32 r1, u32 r2, u32 r3) {
  v_dbg_RegsInGeneralBD[0] = r0;
  v_dbg_RegsInGeneralBD[1] = r1;
  v_dbg_RegsInGeneralBD[2] = r2;
  v_dbg_RegsInGeneralBD[3] = r3;
  for (u32 i = 4; i < DIN_REGS_IN_GENERAL_BD; ++i) v_dbg_RegsInGeneralBD[i] = 0;
}

void din6_6ChangeSP() {
  v_dbg_TFS_SavedSP = cpu_get_sp();
  v_dbg_TFS_NewSP = HEAP__bottom + DIN_SPARE_STACK_ABOVE_HEAP;
  cpu_set_sp(v_dbg_TFS_NewSP);
}

void din6_7RestoreSP() { cpu_set_sp(v_dbg_TFS_SavedSP); }

void din1_5IntHandler_FIQ() {}

void FIQ_IntHandler() {
  const u32 entry_status = cpu_get_status();
  const u32 return_address = cpu_get_lr();
  cpu_set_status((entry_status & ~CPU_SR_MODE_MASK) | CPU_MODE_SYS | kMasks);
  din1_5IntHandler_FIQ();
  cpu_set_status(entry_status);
  cpu_set_lr(return_address);
}
