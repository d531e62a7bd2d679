// The virtual processor: status word, exception entry, safe points and contexts.
//
// Contexts are fibers switched with the assembler context switch of Boost.Context
// (saves the callee-saved registers and the stack pointer; no system call). Every switch
// is announced to AddressSanitizer so that it follows the stacks.
//
// Four kinds of context exist:
//   * the host context: the `phone` program or test that runs the machine;
//   * the reset context: where reset_entry() runs after power-on (the image's start-up);
//   * task contexts: created by the image's kernel with cpu_context_init();
//   * the interrupt context: runs the IRQ and FIQ vectors on the interrupt stack. It is
//     a loop that runs the requested vector and switches back to the interrupted
//     context; nested interrupts run inside it as plain calls.
//
// Caveat: virtual time moves only at cpu_idle() and cpu_delay_ns(); see platform/cpu.h.
#include "platform/cpu.h"

#include <boost/context/detail/fcontext.hpp>
#include <cstdlib>

#include "cpu_internal.h"
#include "platform/machine.h"
#include "platform/vtime.h"

#if defined(HANDSET_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace bctx = boost::context::detail;

namespace {

constexpr u32 kBootStackSize = 256 * 1024;
constexpr u32 kDefaultIrqStackSize = 128 * 1024;

struct Core {
  u32 status = CPU_MODE_SVC | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK;
  u32 saved_status = 0;  // SPSR of the exception being handled
  u32 fault_address = 0;
  bool line[2] = {false, false};
  CpuVectorFn vectors[CPU_VEC_COUNT] = {};
  CpuVectorFn return_hook = nullptr;
  u32 banked_sp[5] = {};  // FIQ, IRQ, supervisor, abort, undefined (see bank_index)
  u32 banked_lr[5] = {};

  CpuContext host{};       // the host program; its stack bounds are learnt at the first switch
  CpuContext boot{};       // the reset context
  CpuContext irq{};        // the interrupt context
  CpuContext* current = &host;
  CpuContext* resume = nullptr;  // where the core goes on at the next run

  u8* boot_stack = nullptr;
  u8* irq_stack_lo = nullptr;
  u32 irq_stack_size = 0;
  u8* irq_stack_owned = nullptr;  // allocated here when the kernel gave none

  CpuVector irq_request = CPU_VEC_IRQ;  // vector the interrupt context is to run
  CpuContext* irq_interrupted = nullptr;
  u32 irq_depth = 0;

  void (*reset_entry)() = nullptr;
};

Core g_core;

const char* const kModeNames[32] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "usr",   "fiq",   "irq",   "svc",   nullptr, nullptr, nullptr, "abt",
    nullptr, nullptr, nullptr, "und",   nullptr, nullptr, nullptr, "sys",
};

// The bank of the exception modes' r13/r14, or -1 for user and system mode (and values
// that name no mode), whose pair belongs to the running context.
int bank_index(u32 mode) {
  switch (mode & CPU_SR_MODE_MASK) {
    case CPU_MODE_FIQ: return 0;
    case CPU_MODE_IRQ: return 1;
    case CPU_MODE_SVC: return 2;
    case CPU_MODE_ABT: return 3;
    case CPU_MODE_UND: return 4;
    default: return -1;
  }
}

u32* sp_of(u32 mode) {
  const int b = bank_index(mode);
  return b < 0 ? &g_core.current->r13 : &g_core.banked_sp[b];
}

u32* lr_of(u32 mode) {
  const int b = bank_index(mode);
  return b < 0 ? &g_core.current->r14 : &g_core.banked_lr[b];
}

// Completes a switch on the side of the context that has just been resumed.
void after_switch(bctx::transfer_t t) {
  CpuContext* prev = static_cast<CpuContext*>(t.data);
  prev->sp = t.fctx;
#if defined(HANDSET_ASAN)
  const void* bottom = nullptr;
  size_t size = 0;
  __sanitizer_finish_switch_fiber(g_core.current->asan_fake_stack, &bottom, &size);
  if (prev->stack_lo == nullptr) {  // the host's own stack, learnt on leaving it
    prev->stack_lo = static_cast<u8*>(const_cast<void*>(bottom));
    prev->stack_size = static_cast<u32>(size);
  }
#endif
}

void context_trampoline(bctx::transfer_t t) {
  after_switch(t);
  CpuContext* self = g_core.current;
  self->entry(self->arg);
  machine_fatal("context '%s' returned from its entry function", self->name);
}

// The interrupt context: one vector per resumption, then back to the interrupted context.
void interrupt_context_main(void*) {
  for (;;) {
    CpuVectorFn fn = g_core.vectors[g_core.irq_request];
    fn();
    cpu_context_switch(&g_core.irq, g_core.irq_interrupted);
  }
}

void take_interrupt(CpuVector vector) {
  CpuVectorFn fn = g_core.vectors[vector];
  if (fn == nullptr) {
    machine_fatal("cpu: %s taken with no vector installed", vector == CPU_VEC_FIQ ? "FIQ" : "IRQ");
  }
  const u32 saved = g_core.status;
  u32 entered = (saved & ~CPU_SR_MODE_MASK) | CPU_SR_IRQ_MASK;
  entered |= vector == CPU_VEC_FIQ ? (CPU_MODE_FIQ | CPU_SR_FIQ_MASK) : CPU_MODE_IRQ;
  const u32 outer_saved = g_core.saved_status;
  g_core.saved_status = saved;
  *lr_of(entered) = 0;  // host code has no instruction address to return to
  ++g_core.irq_depth;
  if (g_core.current == &g_core.irq) {
    // Nested: the interrupt stack is already in use; run above the interrupted handler.
    g_core.status = entered;
    fn();
    g_core.status = saved;
  } else {
    g_core.irq_request = vector;
    g_core.irq_interrupted = g_core.current;
    g_core.irq.status = entered;
    cpu_context_switch(g_core.current, &g_core.irq);  // restores `saved` on the way back
  }
  --g_core.irq_depth;
  g_core.saved_status = outer_saved;
  if (g_core.return_hook != nullptr) g_core.return_hook();
}

bool interrupt_pending_unmasked(CpuVector* which) {
  if (g_core.line[CPU_LINE_FIQ] && (g_core.status & CPU_SR_FIQ_MASK) == 0) {
    *which = CPU_VEC_FIQ;
    return true;
  }
  if (g_core.line[CPU_LINE_IRQ] && (g_core.status & CPU_SR_IRQ_MASK) == 0) {
    *which = CPU_VEC_IRQ;
    return true;
  }
  return false;
}

void init_interrupt_context() {
  if (g_core.irq_stack_lo == nullptr) {
    if (g_core.irq_stack_owned == nullptr) {
      g_core.irq_stack_owned = static_cast<u8*>(std::aligned_alloc(64, kDefaultIrqStackSize));
    }
    g_core.irq_stack_lo = g_core.irq_stack_owned;
    g_core.irq_stack_size = kDefaultIrqStackSize;
  }
  cpu_context_init(&g_core.irq, g_core.irq_stack_lo, g_core.irq_stack_size, interrupt_context_main,
                   nullptr, CPU_MODE_IRQ | CPU_SR_IRQ_MASK, "interrupt");
}

void boot_main(void*) {
  g_core.reset_entry();
  machine_fatal("the reset entry returned");
}

}  // namespace

const char* cpu_mode_name(u32 mode) {
  const char* name = kModeNames[mode & CPU_SR_MODE_MASK];
  return name != nullptr ? name : "???";
}

u32 cpu_get_status() { return g_core.status; }

void cpu_set_status(u32 status) {
  const u32 unmasked = g_core.status & ~status & (CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
  g_core.status = status;
  if (unmasked != 0) cpu_poll();
}

u32 cpu_get_sp() { return *sp_of(g_core.status); }
void cpu_set_sp(u32 value) { *sp_of(g_core.status) = value; }
u32 cpu_get_lr() { return *lr_of(g_core.status); }
void cpu_set_lr(u32 value) { *lr_of(g_core.status) = value; }

void cpu_set_line(CpuLine line, bool asserted) { g_core.line[line & 1] = asserted; }
bool cpu_line(CpuLine line) { return g_core.line[line & 1]; }

void cpu_set_vector(CpuVector vector, CpuVectorFn handler) {
  if (vector >= CPU_VEC_COUNT) machine_fatal("cpu: vector %u does not exist", vector);
  g_core.vectors[vector] = handler;
}

void cpu_set_interrupt_return_hook(CpuVectorFn hook) { g_core.return_hook = hook; }

void cpu_raise_exception(CpuVector vector, u32 fault_address) {
  u32 mode;
  switch (vector) {
    case CPU_VEC_UNDEF: mode = CPU_MODE_UND; break;
    case CPU_VEC_SWI: mode = CPU_MODE_SVC; break;
    case CPU_VEC_PABORT:
    case CPU_VEC_DABORT: mode = CPU_MODE_ABT; break;
    default: machine_fatal("cpu: vector %u is not a synchronous exception", vector);
  }
  CpuVectorFn fn = g_core.vectors[vector];
  if (fn == nullptr) machine_fatal("cpu: exception %u taken with no vector installed", vector);
  const u32 saved = g_core.status;
  const u32 outer_saved = g_core.saved_status;
  const u32 outer_fault = g_core.fault_address;
  g_core.saved_status = saved;
  g_core.fault_address = fault_address;
  g_core.status = (saved & ~CPU_SR_MODE_MASK) | mode | CPU_SR_IRQ_MASK;
  *lr_of(mode) = fault_address;
  fn();
  g_core.status = saved;
  g_core.saved_status = outer_saved;
  g_core.fault_address = outer_fault;
}

u32 cpu_fault_address() { return g_core.fault_address; }
u32 cpu_saved_status() { return g_core.saved_status; }

void cpu_poll() {
  if (!cpu_core_running()) return;  // the host side takes no interrupts
  CpuVector which;
  while (interrupt_pending_unmasked(&which)) take_interrupt(which);
}

void cpu_context_init(CpuContext* ctx, void* stack_lo, u32 stack_size, void (*entry)(void*), void* arg,
                      u32 status, const char* name) {
  if (stack_lo == nullptr || stack_size < 16 * 1024) {
    machine_fatal("cpu: context '%s' needs a stack of at least 16 KiB", name ? name : "?");
  }
  ctx->stack_lo = static_cast<u8*>(stack_lo);
  ctx->stack_size = stack_size;
#if defined(HANDSET_ASAN)
  // A stack may be reused after its previous context was abandoned mid-call (a restart):
  // forget the shadow state its old frames left behind.
  __asan_unpoison_memory_region(stack_lo, stack_size);
#endif
  ctx->status = status;
  ctx->asan_fake_stack = nullptr;
  ctx->entry = entry;
  ctx->arg = arg;
  ctx->name = name;
  const uintptr_t top = reinterpret_cast<uintptr_t>(ctx->stack_lo + stack_size);
  ctx->r13 = (top >> 32) == 0 ? static_cast<u32>(top) : 0;
  ctx->r14 = 0;
  ctx->sp = bctx::make_fcontext(ctx->stack_lo + stack_size, stack_size, context_trampoline);
}

void cpu_context_switch(CpuContext* from, CpuContext* to) {
  if (from != g_core.current) {
    machine_fatal("cpu: switch from '%s' while '%s' runs", from->name, g_core.current->name);
  }
  if (from == to) return;
  from->status = g_core.status;
  g_core.current = to;
  g_core.status = to->status;
#if defined(HANDSET_ASAN)
  __sanitizer_start_switch_fiber(&from->asan_fake_stack, to->stack_lo, to->stack_size);
#endif
  bctx::transfer_t t = bctx::jump_fcontext(to->sp, from);
  after_switch(t);
}

CpuContext* cpu_current_context() { return g_core.current; }

void cpu_set_interrupt_stack(void* stack_lo, u32 stack_size) {
  if (g_core.irq_depth != 0 || g_core.current == &g_core.irq) {
    machine_fatal("cpu: interrupt stack changed while an interrupt is handled");
  }
  g_core.irq_stack_lo = static_cast<u8*>(stack_lo);
  g_core.irq_stack_size = stack_size;
  init_interrupt_context();
}

void cpu_interrupt_stack(u8** stack_lo, u32* stack_size) {
  *stack_lo = g_core.irq_stack_lo;
  *stack_size = g_core.irq_stack_size;
}

bool cpu_on_interrupt_stack() { return g_core.current == &g_core.irq; }
u32 cpu_interrupt_depth() { return g_core.irq_depth; }

// ---- the core's side of machine control ----------------------------------------------

void cpu_reset_core(void (*reset_entry)()) {
  if (cpu_core_running()) machine_fatal("cpu: reset requested from inside the core");
  g_core.status = CPU_MODE_SVC | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK;
  g_core.saved_status = 0;
  g_core.fault_address = 0;
  g_core.line[0] = g_core.line[1] = false;
  for (auto& v : g_core.vectors) v = nullptr;
  g_core.return_hook = nullptr;
  for (u32& r : g_core.banked_sp) r = 0;
  for (u32& r : g_core.banked_lr) r = 0;
  g_core.irq_depth = 0;
  g_core.irq_interrupted = nullptr;
  g_core.reset_entry = reset_entry;
  // Contexts of the previous run are abandoned where they stood; their stacks belong to
  // the image, which lays its memory out again.
  g_core.irq_stack_lo = nullptr;
  init_interrupt_context();
  if (g_core.boot_stack == nullptr) {
    g_core.boot_stack = static_cast<u8*>(std::aligned_alloc(64, kBootStackSize));
  }
  cpu_context_init(&g_core.boot, g_core.boot_stack, kBootStackSize, boot_main, nullptr, g_core.status,
                   "reset");
  g_core.host.name = "host";
  g_core.resume = &g_core.boot;
}

bool cpu_core_running() { return g_core.current != &g_core.host; }

const char* cpu_current_name() { return g_core.current->name ? g_core.current->name : "?"; }

void cpu_run_from_host() {
  if (g_core.resume == nullptr) machine_fatal("cpu: run without power-on");
  CpuContext* to = g_core.resume;
  g_core.resume = nullptr;
  cpu_context_switch(&g_core.host, to);
}

void cpu_stop_to_host() {
  g_core.resume = g_core.current;
  cpu_context_switch(g_core.current, &g_core.host);
}

void cpu_abandon_to_host() {
  g_core.resume = nullptr;
  CpuContext* self = g_core.current;
#if defined(HANDSET_ASAN)
  self->asan_fake_stack = nullptr;
#endif
  cpu_context_switch(self, &g_core.host);
  machine_fatal("cpu: an abandoned context was resumed");
}
