// The virtual processor: safe points, masking, nesting, idle time jumps and contexts.
#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

// ---- a test device: raises a core line at a scheduled time ------------------------------
struct LineRaiser {
  CpuLine line;
  static void fire(void* arg) {
    auto* self = static_cast<LineRaiser*>(arg);
    cpu_set_line(self->line, true);
  }
};

std::vector<std::string> g_events;  // what happened, in order
void note(const std::string& s) { g_events.push_back(s); }

std::string mode_now() { return cpu_mode_name(cpu_mode()); }

// Stacks for test contexts: at least 64 KiB, from the low arena like the kernel's.
u8* new_stack(u32 size) { return static_cast<u8*>(arena_alloc(ARENA_HOST, size, 16)); }

void run_image(void (*entry)(), u64 span = VTIME_NS_PER_S) {
  arena_init();
  arena_release_all(ARENA_HOST);
  g_events.clear();
  MachineConfig cfg{};
  machine_power_on(&cfg, entry);
  ASSERT_EQ(machine_run_for(span), MACHINE_STOP_TIME);
}

// ---- delivery at safe points, not before, not while masked --------------------------------
LineRaiser g_irq_dev{CPU_LINE_IRQ};

void irq_vector_note() {
  note("irq in " + mode_now());
  cpu_set_line(CPU_LINE_IRQ, false);  // the handler acknowledges the device
}

void delivered_at_safe_point_image() {
  cpu_set_vector(CPU_VEC_IRQ, irq_vector_note);
  cpu_set_status(CPU_MODE_SYS | CPU_SR_FIQ_MASK);  // IRQ unmasked
  vtime_schedule_in(100, LineRaiser::fire, &g_irq_dev, "irq-dev");
  // The event fires while the core "computes": nothing may be delivered mid-computation.
  cpu_delay_ns(50);
  note("computing");
  // A busy wait moves the clock past the event; delivery waits for its safe point at the end.
  u64 sum = 0;
  for (u32 i = 0; i < 1000; ++i) sum += i;
  note("computed " + std::to_string(sum));
  cpu_delay_ns(100);
  note("after first safe point");
  // Masked: raised again, the line stays pending across safe points.
  cpu_set_status(CPU_MODE_SYS | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
  cpu_set_line(CPU_LINE_IRQ, true);
  cpu_poll();
  cpu_delay_ns(1000);
  note("masked, still pending");
  cpu_set_status(CPU_MODE_SYS | CPU_SR_FIQ_MASK);  // unmasking is itself a safe point
  note("unmasked");
  for (;;) cpu_idle();
}

TEST(VirtualCpu, InterruptWaitsForSafePointAndMask) {
  run_image(delivered_at_safe_point_image);
  const std::vector<std::string> want = {
      "computing", "computed 499500", "irq in irq", "after first safe point",
      "masked, still pending", "irq in irq", "unmasked",
  };
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(cpu_interrupt_depth(), 0u);
}

// ---- nesting: IRQ re-enabled inside a handler, FIQ above both ----------------------------
u32 g_irq_count = 0;

void nested_fiq_vector() {
  note("fiq in " + mode_now() + " depth " + std::to_string(cpu_interrupt_depth()) +
       (cpu_on_interrupt_stack() ? " on irq stack" : " off irq stack"));
  cpu_set_line(CPU_LINE_FIQ, false);
}

void nested_irq_vector() {
  const u32 n = ++g_irq_count;
  note("irq" + std::to_string(n) + " enter depth " + std::to_string(cpu_interrupt_depth()));
  cpu_set_line(CPU_LINE_IRQ, false);
  if (n == 1) {
    // The first handler raises a second IRQ and a FIQ, then lets interrupts in again.
    cpu_set_line(CPU_LINE_FIQ, true);  // FIQ is not masked by IRQ entry: taken at the next safe point
    cpu_poll();
    cpu_set_line(CPU_LINE_IRQ, true);
    cpu_poll();  // still masked: nothing
    note("irq1 unmasks");
    const u32 sr = cpu_get_status();
    cpu_set_status(sr & ~CPU_SR_IRQ_MASK);  // nested IRQ taken here
    cpu_set_status(sr);
  }
  note("irq" + std::to_string(n) + " leave");
}

void nesting_image() {
  cpu_set_vector(CPU_VEC_IRQ, nested_irq_vector);
  cpu_set_vector(CPU_VEC_FIQ, nested_fiq_vector);
  cpu_set_status(CPU_MODE_SYS);
  cpu_set_line(CPU_LINE_IRQ, true);
  cpu_poll();
  note("back in " + mode_now());
  for (;;) cpu_idle();
}

TEST(VirtualCpu, NestedIrqWithFiqAbove) {
  g_irq_count = 0;
  run_image(nesting_image);
  const std::vector<std::string> want = {
      "irq1 enter depth 1", "fiq in fiq depth 2 on irq stack", "irq1 unmasks",
      "irq2 enter depth 2", "irq2 leave", "irq1 leave", "back in sys",
  };
  EXPECT_EQ(g_events, want);
}

// ---- idle jumps the clock -----------------------------------------------------------------
u32 g_ticks = 0;
struct Ticker {
  static void fire(void*) {
    ++g_ticks;
    vtime_schedule_in(10 * VTIME_NS_PER_MS, fire, nullptr, "ticker");
  }
};

void idle_image() {
  vtime_schedule_in(10 * VTIME_NS_PER_MS, Ticker::fire, nullptr, "ticker");
  for (;;) cpu_idle();
}

TEST(VirtualCpu, IdleJumpsFifteenVirtualSeconds) {
  g_ticks = 0;
  run_image(idle_image, 15 * VTIME_NS_PER_S);
  // Every 10 ms event fired exactly once, and the clock stands at the run limit.
  EXPECT_EQ(g_ticks, 1500u);
  EXPECT_EQ(vtime_now_ns(), 15 * VTIME_NS_PER_S);
  // The core resumes where it stopped.
  ASSERT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_TIME);
  EXPECT_EQ(g_ticks, 1600u);
}

// ---- contexts: switches, status per context, deep stacks under ASan -------------------------
CpuContext g_ctx_a, g_ctx_b;
CpuContext* g_main_ctx = nullptr;
u32 g_rounds = 0;

u32 deep(u32 depth) {
  volatile u8 pad[512];
  for (u32 i = 0; i < sizeof pad; ++i) pad[i] = static_cast<u8>(i + depth);
  if (depth == 0) return pad[7];
  return deep(depth - 1) + pad[depth % sizeof pad];
}

void fiber_a(void*) {
  for (;;) {
    EXPECT_EQ(cpu_get_status(), CPU_MODE_SYS);
    deep(40);
    ++g_rounds;
    cpu_context_switch(&g_ctx_a, &g_ctx_b);
  }
}

void fiber_b(void*) {
  for (;;) {
    EXPECT_EQ(cpu_get_status(), CPU_MODE_SYS | CPU_SR_IRQ_MASK);
    deep(20);
    cpu_context_switch(&g_ctx_b, g_rounds >= 1000 ? g_main_ctx : &g_ctx_a);
  }
}

void contexts_image() {
  g_main_ctx = cpu_current_context();
  cpu_context_init(&g_ctx_a, new_stack(64 * 1024), 64 * 1024, fiber_a, nullptr, CPU_MODE_SYS, "A");
  cpu_context_init(&g_ctx_b, new_stack(64 * 1024), 64 * 1024, fiber_b, nullptr,
                   CPU_MODE_SYS | CPU_SR_IRQ_MASK, "B");
  cpu_context_switch(g_main_ctx, &g_ctx_a);
  note("reset context resumed in " + mode_now());
  for (;;) cpu_idle();
}

TEST(VirtualCpu, ContextSwitchesKeepStatusPerContext) {
  g_rounds = 0;
  run_image(contexts_image);
  EXPECT_EQ(g_rounds, 1000u);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], "reset context resumed in svc");
}

// ---- synchronous exceptions ---------------------------------------------------------------
void undef_vector() {
  note(std::string("undef in ") + mode_now() + " at " + std::to_string(cpu_fault_address()) +
       " from " + cpu_mode_name(cpu_saved_status()));
}

void exception_image() {
  cpu_set_vector(CPU_VEC_UNDEF, undef_vector);
  cpu_set_status(CPU_MODE_SYS);
  cpu_raise_exception(CPU_VEC_UNDEF, 0x20001234);
  note("back in " + mode_now());
  for (;;) cpu_idle();
}

TEST(VirtualCpu, UndefinedInstructionRunsItsVector) {
  run_image(exception_image);
  const std::vector<std::string> want = {"undef in und at 536875572 from sys", "back in sys"};
  EXPECT_EQ(g_events, want);
}

// ---- banked registers ------------------------------------------------------------------------
// Each exception mode has its own r13/r14; user and system mode's pair belongs to the
// running context (its r13 starts at the stack's high end); exception entry writes the
// mode's r14 with the return address, interrupt entry with 0.
CpuContext g_bank_ctx;
u8* g_bank_stack = nullptr;

void bank_fiber(void*) {
  note("fiber sp=" + std::to_string(cpu_get_sp() == bus_addr(g_bank_stack + 64 * 1024)));
  cpu_set_sp(0x7777);
  cpu_context_switch(&g_bank_ctx, g_main_ctx);
  for (;;) cpu_idle();
}

void bank_irq_vector() {
  note("irq lr=" + std::to_string(cpu_get_lr()));
  cpu_set_line(CPU_LINE_IRQ, false);
}

void banks_image() {
  g_main_ctx = cpu_current_context();
  cpu_set_vector(CPU_VEC_UNDEF, [] { note("und lr=" + std::to_string(cpu_get_lr())); });
  cpu_set_vector(CPU_VEC_IRQ, bank_irq_vector);
  const u32 modes[] = {CPU_MODE_FIQ, CPU_MODE_IRQ, CPU_MODE_SVC, CPU_MODE_ABT, CPU_MODE_UND, CPU_MODE_SYS};
  for (u32 m : modes) {
    cpu_set_status(m | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
    cpu_set_sp(0x100 + m);
    cpu_set_lr(0x200 + m);
  }
  cpu_set_status(CPU_MODE_USR | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
  note("usr sees sys: " + std::to_string(cpu_get_sp()) + " " + std::to_string(cpu_get_lr()));
  cpu_set_status(CPU_MODE_IRQ | CPU_SR_IRQ_MASK);
  cpu_set_lr(0x5555);
  cpu_set_status(CPU_MODE_SYS);
  cpu_raise_exception(CPU_VEC_UNDEF, 4321);
  cpu_set_line(CPU_LINE_IRQ, true);
  cpu_poll();
  g_bank_stack = new_stack(64 * 1024);
  cpu_context_init(&g_bank_ctx, g_bank_stack, 64 * 1024, bank_fiber, nullptr, CPU_MODE_SYS, "bank");
  cpu_context_switch(g_main_ctx, &g_bank_ctx);
  note("after switch sys sp=" + std::to_string(cpu_get_sp()));
  for (u32 m : modes) {
    cpu_set_status(m | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
    note(std::string(cpu_mode_name(m)) + " " + std::to_string(cpu_get_sp()) + " " + std::to_string(cpu_get_lr()));
  }
  for (;;) cpu_idle();
}

TEST(VirtualCpu, BankedStackPointerAndLinkRegisterPerMode) {
  run_image(banks_image);
  const std::vector<std::string> want = {
      "usr sees sys: 287 543", "und lr=4321", "irq lr=0", "fiber sp=1", "after switch sys sp=287",
      "fiq 273 529",           "irq 274 0",   "svc 275 531", "abt 279 535", "und 283 4321", "sys 287 543"};
  EXPECT_EQ(g_events, want);
}

// ---- halt and restart ---------------------------------------------------------------------
void halting_image() { machine_halt(0x1234); }

TEST(VirtualCpu, HaltStopsTheRunWithItsCode) {
  arena_init();
  MachineConfig cfg{};
  machine_power_on(&cfg, halting_image);
  EXPECT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_HALT);
  EXPECT_EQ(machine_halt_code(), 0x1234u);
  EXPECT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_HALT);
}

struct Watchdog {
  static void expire(void*) { machine_request_restart(7); }
};
u32 g_boots = 0;
void restarting_image() {
  ++g_boots;
  vtime_schedule_in(VTIME_NS_PER_MS, Watchdog::expire, nullptr, "watchdog");
  for (;;) cpu_idle();
}

TEST(VirtualCpu, RestartFromAHardwareEventKeepsTheClock) {
  arena_init();
  g_boots = 0;
  MachineConfig cfg{};
  machine_power_on(&cfg, restarting_image);
  EXPECT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 7u);
  EXPECT_EQ(vtime_now_ns(), VTIME_NS_PER_MS);
  machine_reset(restarting_image);
  EXPECT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_RESTART);
  EXPECT_EQ(g_boots, 2u);
  EXPECT_EQ(vtime_now_ns(), 2 * VTIME_NS_PER_MS);
}

TEST(VirtualCpuDeath, IrqWithoutVectorIsFatal) {
  auto image = [] {
    cpu_set_status(CPU_MODE_SYS);
    cpu_set_line(CPU_LINE_IRQ, true);
    cpu_poll();
  };
  EXPECT_DEATH(
      {
        arena_init();
        MachineConfig cfg{};
        machine_power_on(&cfg, image);
        machine_run_for(VTIME_NS_PER_S);
      },
      "IRQ taken with no vector");
}

}  // namespace
