// Stack guards: every task stack and the interrupt stack lies above an inaccessible guard
// page, so an overflow stops at once, naming the task, before it reaches the stack below;
// the guards follow the arena's layout through a cold start and a new layout.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/rtk.h"
#include "platform/cpu.h"
#include "rtk_test_access.h"
#include "rtk_testkit.h"

namespace {

constexpr u8 kNeighbour = 5;  // created first: its stack lies just below the next task's guard
constexpr u8 kDeep = 6;

u8* stack_lo(u8 task) { return a_Rtk_TaskDesc[task].s_Reg.p_TopOfStack; }
u32 stack_size(u8 task) { return a_Rtk_TaskDesc[task].s_Reg.v_StackSize; }

// Deep enough for any stack: each frame holds half a kilobyte.
u32 recurse(u32 depth) {
  volatile u8 frame[512];
  frame[0] = static_cast<u8>(depth);
  frame[sizeof frame - 1] = static_cast<u8>(depth);
  if (depth > 10000000) return frame[0];
  return recurse(depth + 1) + frame[sizeof frame - 1];
}

void waits() { RtkWaitEvents(1); }
void nothing() {}

// What the neighbour's stack held when the deep task started, checked when the machine
// aborts: the overflow must stop before it writes a byte there.
// The stack is read byte by byte without the address sanitizer's checks: its live frames
// carry the sanitizer's red zones.
std::vector<u8> g_neighbour_before;

__attribute__((no_sanitize_address)) void copy_raw(u8* to, const u8* from, u32 n) {
  for (u32 i = 0; i < n; ++i) to[i] = from[i];
}

__attribute__((no_sanitize_address)) bool same_raw(const u8* a, const u8* b, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void check_neighbour_at_abort(int) {
  if (!g_neighbour_before.empty()) {
    const bool intact = same_raw(g_neighbour_before.data(), stack_lo(kNeighbour), stack_size(kNeighbour));
    std::fputs(intact ? "neighbour's stack intact\n" : "neighbour's stack corrupted\n", stderr);
  }
  std::_Exit(3);
}

void recurses_after_snapshot() {
  g_neighbour_before.resize(stack_size(kNeighbour));
  copy_raw(g_neighbour_before.data(), stack_lo(kNeighbour), stack_size(kNeighbour));
  recurse(0);
}

void irq_recurses() { recurse(0); }
void raises_recursing_irq() {
  rtk_test_RaiseSoftIrq(irq_recurses);
  cpu_poll();
}

struct OverflowCase {
  const char* name;
  void (*deep_entry)();
  const char* report;  // what the death prints
};
const OverflowCase kOverflows[] = {
    {"task", recurses_after_snapshot, "stack overflow in task 6 .*neighbour's stack intact"},
    {"interrupt", raises_recursing_irq, "stack overflow in interrupt "},
};

TEST(StackGuardDeathTest, OverflowStopsAtTheGuardPageNamingTheStack) {
  for (const OverflowCase& c : kOverflows) {
    EXPECT_DEATH(
        {
          std::signal(SIGABRT, check_neighbour_at_abort);
          rtk_test_Boot({{kNeighbour, 60, waits}, {kDeep, 50, c.deep_entry}});
          rtk_test_Run();
        },
        c.report)
        << c.name;
  }
}

// Lowest address of every stack the kernel laid out: task 0, the two tasks, the interrupt
// stack.
std::vector<u8*> stacks() { return {stack_lo(0), stack_lo(kNeighbour), stack_lo(kDeep), InterruptStack}; }

void expect_guarded(const char* when) {
  const u32 page = cpu_stack_guard_bytes();
  for (u8* lo : stacks()) {
    EXPECT_TRUE(cpu_is_stack_guard(lo - 1) && cpu_is_stack_guard(lo - page)) << when << ": below " << bus_addr(lo);
    EXPECT_FALSE(cpu_is_stack_guard(lo) || cpu_is_stack_guard(lo - page - 1)) << when << ": around " << bus_addr(lo);
    EXPECT_EQ(lo[0], RTK_STACK_GUARD) << when << ": the guard byte stays";
  }
  // Neighbours: one guard page between a stack's top and the next stack.
  EXPECT_EQ(stack_lo(kNeighbour) + stack_size(kNeighbour) + page, stack_lo(kDeep)) << when;
}

TEST(StackGuard, GuardsFollowTheLayoutThroughAColdStartAndANewBoot) {
  rtk_test_Boot({{kNeighbour, 60, waits}, {kDeep, 50, nothing}});
  ASSERT_EQ(rtk_test_Run(), MACHINE_STOP_TIME);
  expect_guarded("first boot");
  EXPECT_TRUE(g_rtk_reports.empty());

  // A cold start clears the arena: the former guard pages are ordinary zeroed memory.
  u8* former_guard = stack_lo(kDeep) - 1;
  arena_clear(ARENA_HOST);
  EXPECT_FALSE(cpu_is_stack_guard(former_guard));
  EXPECT_EQ(*former_guard, 0);
  *former_guard = 0xA5;
  EXPECT_EQ(*former_guard, 0xA5);

  // The next boot lays the stacks out again, each above its guard.
  rtk_test_Boot({{kDeep, 50, nothing}, {kNeighbour, 60, waits}});
  ASSERT_EQ(rtk_test_Run(), MACHINE_STOP_TIME);
  const u32 page = cpu_stack_guard_bytes();
  for (u8* lo : stacks()) EXPECT_TRUE(cpu_is_stack_guard(lo - page)) << "second boot, below " << bus_addr(lo);
  EXPECT_TRUE(g_rtk_reports.empty());
}

}  // namespace
