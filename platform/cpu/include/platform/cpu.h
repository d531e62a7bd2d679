// The virtual processor: the one core that runs the whole image on the host.
//
// What it stands in for: an ARM9E core with its status word, its exception modes,
// banked stacks and two interrupt inputs (IRQ and FIQ). What the kernel and drivers
// rely on, and how the host gives it to them:
//
// * One host thread. Every task is a context (a fiber) with its own stack; only the
//   kernel switches contexts, through cpu_context_switch(), which saves and restores the
//   status word of each context as the core's task switch does. No system call is made.
// * The status word has the IRQ mask 0x80, the FIQ mask 0x40 and a five-bit mode.
//   Reset leaves the core in supervisor mode with both masks set.
// * Interrupts are level inputs driven by device models (normally the interrupt
//   controller model). They are taken only at safe points: cpu_poll(), cpu_idle(),
//   cpu_delay_ns(), and any cpu_set_status() that clears a mask bit. Between safe points
//   the core is infinitely fast: code never sees an interrupt in the middle of a
//   computation, and a loop that polls a register without a safe point hangs.
// * An interrupt is taken like the core does: the status is saved, the mode becomes IRQ
//   (I set) or FIQ (I and F set), and the vector runs on the interrupt stack. A nested
//   interrupt (taken at a safe point inside a handler that unmasked) runs on the same
//   interrupt stack, above the first. When the vector returns, the saved status comes
//   back, control returns to the interrupted context and, there, the interrupt-return
//   hook runs: that is where the kernel's interrupt exit may switch tasks, leaving the
//   interrupted context saved on its own stack.
// * Time is virtual (platform/vtime.h). cpu_idle() is wait-for-interrupt: with nothing
//   pending, the clock jumps to the next scheduled hardware event. When there is none
//   before the run limit set by the host (platform/machine.h), control goes back to the
//   host, which may resume the core later exactly where it stopped.
//
// * Each mode has its banked stack pointer and link register (cpu_get_sp, cpu_get_lr):
//   values the image keeps in the core, not the host's own stack (see below).
//
// Left out: the general registers r0 to r12 (the C++ compiler owns them), Thumb, the
// coprocessors (a register file in the chip model stands in for what matters).
#pragma once

#include "base/types.h"

// ---- status word -----------------------------------------------------------------
constexpr u32 CPU_SR_IRQ_MASK = 0x80;  // I: interrupt requests masked
constexpr u32 CPU_SR_FIQ_MASK = 0x40;  // F: fast interrupts masked
constexpr u32 CPU_SR_MODE_MASK = 0x1F;

enum CpuMode : u32 {
  CPU_MODE_USR = 0x10,
  CPU_MODE_FIQ = 0x11,
  CPU_MODE_IRQ = 0x12,
  CPU_MODE_SVC = 0x13,
  CPU_MODE_ABT = 0x17,
  CPU_MODE_UND = 0x1B,
  CPU_MODE_SYS = 0x1F,
};

const char* cpu_mode_name(u32 mode);

u32 cpu_get_status();
// Writes the whole status word. Clearing a mask bit with an interrupt pending takes
// the interrupt before the call returns, as the core does.
void cpu_set_status(u32 status);
inline u32 cpu_mode() { return cpu_get_status() & CPU_SR_MODE_MASK; }

// ---- banked registers ---------------------------------------------------------------
// The stack pointer (r13) and link register (r14) of the current mode. Every exception
// mode (FIQ, IRQ, supervisor, abort, undefined) has its own pair; user and system mode
// share one, which belongs to the running context (cpu_context_init sets its r13 to the
// stack's high end when that lies below 4 GiB, else 0; each context keeps its own pair
// across switches). Taking an exception writes the entered mode's r14 with the return
// address: the fault address for a synchronous exception, 0 for an interrupt (host code
// has no 32-bit instruction address). Host note: compiled code runs on its context's
// host stack whatever r13 holds; these are the values the image sets (its mode stacks, a
// spare stack) and that exception records and RAM images show. Reset clears them.
u32 cpu_get_sp();
void cpu_set_sp(u32 value);
u32 cpu_get_lr();
void cpu_set_lr(u32 value);

// ---- interrupt inputs --------------------------------------------------------------
enum CpuLine : u32 { CPU_LINE_IRQ = 0, CPU_LINE_FIQ = 1 };
// Level-sensitive: the line stays asserted until its driver releases it.
void cpu_set_line(CpuLine line, bool asserted);
bool cpu_line(CpuLine line);

// ---- exception vectors -------------------------------------------------------------
enum CpuVector : u32 {
  CPU_VEC_RESET = 0,
  CPU_VEC_UNDEF = 1,   // undefined instruction
  CPU_VEC_SWI = 2,
  CPU_VEC_PABORT = 3,  // prefetch abort
  CPU_VEC_DABORT = 4,  // data abort
  CPU_VEC_IRQ = 5,
  CPU_VEC_FIQ = 6,
  CPU_VEC_COUNT = 7,
};
typedef void (*CpuVectorFn)();
void cpu_set_vector(CpuVector vector, CpuVectorFn handler);
// Runs in the interrupted context after every interrupt return (status already
// restored). Null by default.
void cpu_set_interrupt_return_hook(CpuVectorFn hook);
// Injects a synchronous exception (undefined instruction, abort, software interrupt) in
// the running context: the status is saved, the mode changes, the vector runs on the
// current stack and, if it returns, the saved status comes back. The faulting address
// reported to the handler is the one given here.
void cpu_raise_exception(CpuVector vector, u32 fault_address);
u32 cpu_fault_address();
// The status word saved by the exception or interrupt being handled (the core's SPSR).
u32 cpu_saved_status();

// ---- safe points -------------------------------------------------------------------
void cpu_poll();                 // take pending, unmasked interrupts
void cpu_idle();                 // wait for interrupt: returns once one was pending
void cpu_delay_ns(u64 ns);       // busy-wait: the clock moves on, events fire, then poll
// A busy wait in a loop that never idles (a halt screen polling its keys with interrupts
// off): as cpu_delay_ns, and once the run's time is over the host gets control back, as
// when the core idles; the loop goes on where it was at the next run.
void cpu_spin_ns(u64 ns);

// ---- contexts (task stacks) ----------------------------------------------------------
struct CpuContext {
  void* sp;             // saved context, on this context's own stack
  u8* stack_lo;         // lowest address of the stack (the kernel keeps a guard byte there)
  u32 stack_size;       // bytes
  u32 status;           // status word while switched out
  void* asan_fake_stack;
  void (*entry)(void*);
  void* arg;
  const char* name;     // for reports
  u32 r13;              // the user/system stack pointer and link register of this context
  u32 r14;
};

// Prepares a context that starts entry(arg) with the given status word at its first
// switch. The stack must stay valid as long as the context may run.
void cpu_context_init(CpuContext* ctx, void* stack_lo, u32 stack_size, void (*entry)(void*),
                      void* arg, u32 status, const char* name);
// Saves the running context (and its status word) into *from and resumes *to.
// *from must describe the running context.
void cpu_context_switch(CpuContext* from, CpuContext* to);
CpuContext* cpu_current_context();

// ---- stack guards ---------------------------------------------------------------------
// A stack's owner may reserve whole pages just below it and make them a guard: the first
// access there stops the machine at once with a fatal report that names the context whose
// stack overflowed ("stack overflow in task 5"). Guard pages are never read or written;
// they take no memory. The owner of the memory lifts its guards before it reuses it (the
// arenas do so when they are cleared or released).
u32 cpu_stack_guard_bytes();                  // the size to reserve: one host page
void cpu_guard_stack(void* guard_lo, u32 size);  // whole pages, not yet guarded
void cpu_unguard_range(void* lo, u64 size);   // lifts every guard starting inside the range
bool cpu_is_stack_guard(const void* address);

// The interrupt stack. By default the processor allocates one; the kernel may give its
// own (its lowest byte is the kernel's guard byte).
void cpu_set_interrupt_stack(void* stack_lo, u32 stack_size);
void cpu_interrupt_stack(u8** stack_lo, u32* stack_size);
bool cpu_on_interrupt_stack();
u32 cpu_interrupt_depth();       // interrupts being handled, nested ones included
