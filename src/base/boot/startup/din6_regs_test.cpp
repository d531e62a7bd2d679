// Register helpers: the banked registers of each mode read from another mode, the register
// stores of the exception and fatal-error handlers, the spare-stack switch and the
// fast-interrupt entry.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cpu.h"
#include "startup/din_regs.h"
#include "startup_internal.h"
#include "startup_test_support.h"

namespace {

using startup_test::run_on_core;

constexpr u32 kMasks = CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK;

// What din6_2GetSLR / din6_3GetSSP give for a mode argument, after each exception mode and
// system mode were given their own r13 = 0x1000 + mode and r14 = 0x2000 + mode.
struct ModeRow {
  u32 argument;
  u32 sp, lr;
};
const ModeRow kModes[] = {
    {CPU_MODE_FIQ, 0x1011, 0x2011},
    {CPU_MODE_IRQ, 0x1012, 0x2012},
    {CPU_MODE_SVC, 0x1013, 0x2013},
    {CPU_MODE_ABT, 0x1017, 0x2017},
    {CPU_MODE_UND, 0x101B, 0x201B},
    {CPU_MODE_SYS, 0x101F, 0x201F},
    {CPU_MODE_USR, 0x101F, 0x201F},                   // user mode shares system mode's registers
    {CPU_SR_IRQ_MASK | CPU_MODE_IRQ, 0x1012, 0x2012},  // only the low five bits count
    {0x00, 0, 0},                                      // names no mode
    {0x15, 0, 0},
};

TEST(RegisterHelpers, BankedRegistersOfEveryModeAndTheCallersStatusKept) {
  for (const ModeRow& row : kModes) {
    u32 sp = 0xDEAD, lr = 0xDEAD, status_before = 0, status_after = 0;
    run_on_core([&] {
      for (u32 mode : {CPU_MODE_FIQ, CPU_MODE_IRQ, CPU_MODE_SVC, CPU_MODE_ABT, CPU_MODE_UND, CPU_MODE_SYS}) {
        cpu_set_status(mode | kMasks);
        cpu_set_sp(0x1000 + mode);
        cpu_set_lr(0x2000 + mode);
      }
      cpu_set_status(CPU_MODE_SYS);  // the caller runs with interrupts enabled
      status_before = cpu_get_status();
      sp = din6_3GetSSP(row.argument);
      lr = din6_2GetSLR(row.argument);
      status_after = cpu_get_status();
      cpu_set_status(CPU_MODE_SVC | kMasks);
    });
    EXPECT_EQ(sp, row.sp) << "mode argument 0x" << std::hex << row.argument;
    EXPECT_EQ(lr, row.lr) << "mode argument 0x" << std::hex << row.argument;
    EXPECT_EQ(status_after, status_before) << "mode argument 0x" << std::hex << row.argument;
  }
}

// The reset sets the six mode stacks at the base of external RAM.
TEST(RegisterHelpers, ResetSetsTheModeStacks) {
  std::vector<u32> sp;
  run_on_core([&] {
    SetStackPointers_AfterReconf();
    for (u32 mode : {CPU_MODE_SVC, CPU_MODE_IRQ, CPU_MODE_ABT, CPU_MODE_UND, CPU_MODE_FIQ, CPU_MODE_SYS}) {
      sp.push_back(din6_3GetSSP(mode));
    }
  });
  EXPECT_EQ(sp, (std::vector<u32>{0x30001000, 0x30000FF0, 0x30000EF0, 0x30000EE0, 0x30000ED0, 0x30000EB0}));
}

// An exception stores r0 to r14: the general registers as 0, r13 and r14 of the exception
// mode (its stack, the return address).
std::vector<u32> g_stored;
void store_in_exception() {
  din6_3StoreRegistersInException();
  g_stored.assign(v_dbg_RegsInException, v_dbg_RegsInException + DIN_REGS_IN_EXCEPTION);
}

TEST(RegisterHelpers, ExceptionStoresTheExceptionModesStackAndReturnAddress) {
  g_stored.clear();
  run_on_core([] {
    SetStackPointers_AfterReconf();
    for (u32& r : v_dbg_RegsInException) r = 0xEEEEEEEE;
    cpu_set_vector(CPU_VEC_DABORT, store_in_exception);
    cpu_raise_exception(CPU_VEC_DABORT, 0x30123456);
  });
  std::vector<u32> want(DIN_REGS_IN_EXCEPTION, 0);
  want[13] = 0x30000EF0;  // the abort mode's stack
  want[14] = 0x30123456;
  EXPECT_EQ(g_stored, want);
}

TEST(RegisterHelpers, FatalReportStoresItsArgumentsAsR0ToR3) {
  std::vector<u32> stored;
  run_on_core([&] {
    for (u32& r : v_dbg_RegsInGeneralBD) r = 0xEEEEEEEE;
    din6_4StoreRegistersInGeneralBD(1, 0x3D020003, 7, 9);
    stored.assign(v_dbg_RegsInGeneralBD, v_dbg_RegsInGeneralBD + DIN_REGS_IN_GENERAL_BD);
  });
  EXPECT_EQ(stored, (std::vector<u32>{1, 0x3D020003, 7, 9, 0, 0, 0, 0}));
}

TEST(RegisterHelpers, SpareStackIsTakenAndGivenBack) {
  u32 saved = 0, fresh = 0, during = 0, after = 0;
  run_on_core([&] {
    SetStackPointers_AfterReconf();  // system mode, its stack at 0x30000EB0
    din6_6ChangeSP();
    saved = v_dbg_TFS_SavedSP;
    fresh = v_dbg_TFS_NewSP;
    during = cpu_get_sp();
    din6_7RestoreSP();
    after = cpu_get_sp();
  });
  EXPECT_EQ(saved, 0x30000EB0u);
  EXPECT_EQ(fresh, HEAP__bottom + 10 * 1024);
  EXPECT_EQ(during, fresh);
  EXPECT_EQ(after, 0x30000EB0u);
}

// The fast-interrupt entry leaves the fast-interrupt mode's status and link register as it
// found them, and the interrupted context gets its status back.
u32 g_fiq_status_after = 0, g_fiq_lr_after = 0;
void fiq_vector() {
  cpu_set_lr(0x0000ABCD);  // where the handset's core would return to
  FIQ_IntHandler();
  g_fiq_status_after = cpu_get_status();
  g_fiq_lr_after = cpu_get_lr();
  cpu_set_line(CPU_LINE_FIQ, false);  // the source is acknowledged
}

TEST(RegisterHelpers, FastInterruptEntryReturnsWithItsRegistersKept) {
  u32 interrupted_after = 0;
  run_on_core([&] {
    cpu_set_vector(CPU_VEC_FIQ, fiq_vector);
    cpu_set_status(CPU_MODE_SYS | CPU_SR_IRQ_MASK);
    cpu_set_line(CPU_LINE_FIQ, true);
    cpu_set_status(CPU_MODE_SYS);  // unmasking takes the fast interrupt
    interrupted_after = cpu_get_status();
  });
  EXPECT_EQ(g_fiq_status_after, CPU_MODE_FIQ | kMasks);
  EXPECT_EQ(g_fiq_lr_after, 0x0000ABCDu);
  EXPECT_EQ(interrupted_after, static_cast<u32>(CPU_MODE_SYS));
}

}  // namespace
