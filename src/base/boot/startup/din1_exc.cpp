// Processor exceptions: the vector table, the handler of undefined instructions and
// aborts, the software-interrupt and fast-interrupt entries, and the register helpers of
// the exception and fatal-error handlers.
//
// An exception is always fatal: the handler records the processor state in the 36-byte
// exception record (docs/formats/exception-record.md), keeps the return address in the
// protected area and reports 0x3D010000 | the processor mode (0x17 abort, 0x1B undefined
// instruction); the fatal-error handler sends the record to the PC tracer after the error
// frame.
//
// Host note: the core's general registers belong to the compiler; its banked link
// register of the exception mode holds the return address, and the stack pointer recorded
// is the handler's own position on the faulting context's stack; the vectors are installed
// on the virtual processor at every reset instead of being copied into the instruction TCM.
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "drivers/scc.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "startup/din_regs.h"
#include "startup_internal.h"

namespace {

void put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void put32(u8* p, u32 v) {
  put16(p, static_cast<u16>(v));
  put16(p + 2, static_cast<u16>(v >> 16));
}

// The vectors of undefined instruction, prefetch abort and data abort.
void IllegalException() {
  const u32 return_address = cpu_get_lr();
  din6_3StoreRegistersInException();
  din1_0IllegalException(return_address);
}

// Software interrupts carry no service: return at once.
void SWI_Handler() {}

// The address-decoder driver's words for the record (zero while that driver is absent).
struct t_din1_AbortInfo {
  u32 bus[3];
  u32 status;
  u32 address;
};

t_din1_AbortInfo din1_AskAddressDecoder() {
  t_din1_AbortInfo info{};
  kid3_04Ioctl(ADEC, 0, 3, reinterpret_cast<t_kidArg>(info.bus));
  kid3_04Ioctl(ADEC, 0, 2, reinterpret_cast<t_kidArg>(&info.status));
  kid3_04Ioctl(ADEC, 0, 1, reinterpret_cast<t_kidArg>(&info.address));
  return info;
}

// The mode stacks in the 4 KB at the base of external RAM, from the top down: supervisor
// 16 bytes, IRQ 256, abort 16, undefined 16, FIQ 32, and system mode the remaining 3,760.
struct t_din1_ModeStack {
  u32 mode;
  u32 top;
};
constexpr t_din1_ModeStack kModeStacks[] = {
    {CPU_MODE_SVC, 0x30001000}, {CPU_MODE_IRQ, 0x30000FF0}, {CPU_MODE_ABT, 0x30000EF0},
    {CPU_MODE_UND, 0x30000EE0}, {CPU_MODE_FIQ, 0x30000ED0}, {CPU_MODE_SYS, 0x30000EB0},
};

}  // namespace

void SetStackPointers_AfterReconf() {
  // Each mode's stack pointer, set in that mode with interrupts masked; the stacks the
  // host's code runs on are the virtual processor's.
  for (const t_din1_ModeStack& m : kModeStacks) {
    cpu_set_status(m.mode | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
    cpu_set_sp(m.top);
  }
  cpu_set_status(CPU_MODE_SYS | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
  cpu_set_vector(CPU_VEC_UNDEF, IllegalException);
  cpu_set_vector(CPU_VEC_SWI, SWI_Handler);
  cpu_set_vector(CPU_VEC_PABORT, IllegalException);
  cpu_set_vector(CPU_VEC_DABORT, IllegalException);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  cpu_set_vector(CPU_VEC_FIQ, INTC1_ISR_fiq);
}

void din1_0IllegalException(u32 return_address) {
  cpu_set_status(cpu_get_status() | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
  const u32 cpsr = cpu_get_status();
  const u32 spsr = cpu_saved_status();
  // The faulting context's stack as the RAM image should show it (0 outside the arenas).
  u8 here = 0;
  const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
  const u32 sp = (at >> 32) == 0 && bus_is_memory(static_cast<u32>(at)) ? bus_addr(&here) : 0;
  const t_din1_AbortInfo abort = din1_AskAddressDecoder();

  // The record, little-endian: CPSR, SPSR, return address, banked link register, stack
  // pointer, abort status (u16, then two zero bytes), abort address, bus status (3 x u16).
  u8* r = s_din_StructureError;
  for (u32 i = 0; i < DIN_EXCEPTION_RECORD_SIZE; ++i) r[i] = 0;
  put32(r + 0, cpsr);
  put32(r + 4, spsr);
  put32(r + 8, return_address);
  put32(r + 12, din6_2GetSLR(cpsr));
  put32(r + 16, sp);
  put16(r + 20, static_cast<u16>(abort.status));
  put32(r + 24, abort.address);
  for (u32 i = 0; i < 3; ++i) put16(r + 28 + 2 * i, static_cast<u16>(abort.bus[i]));
  din2_Protected()->v_din_IllegalExceptionInfo = return_address;

  din3_0GeneralDefense(DIN_FATAL, DIN_ERR_EXCEPTION | (cpsr & CPU_SR_MODE_MASK), 0, 0);
  for (;;) cpu_idle();  // the fatal path does not return
}

u32 din1_IllegalExceptionInfo() { return din2_Protected()->v_din_IllegalExceptionInfo; }

// ---- register helpers -----------------------------------------------------------------------------------
u32 din6_0GetCPSR() { return cpu_get_status(); }
u32 din6_1GetSPSR() { return cpu_saved_status(); }
void din6_5CleanDCache() { SCC_CleanDCache(); }
