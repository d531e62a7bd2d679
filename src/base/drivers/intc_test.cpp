// The interrupt controller driver against the controller model: routing to registered
// routines, priority levels, end of interrupt and nesting, the fast interrupt, the
// priority classes and the control functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/intc.h"
#include "chip/intc_backend.h"
#include "drivers/intc.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

std::vector<std::string> g_seen;

std::string where() {
  return std::string(cpu_mode_name(cpu_mode())) + " level " + std::to_string(intc_model_in_service_depth() == 0
                                                                                    ? 7u
                                                                                    : hw_read8(INTC_BASE + 0x04) & 7u);
}

// A routine that notes its source and releases the source's line (the device acknowledges).
void note_ist(t_kidDevAddrTblElm* source) {
  g_seen.push_back("ist " + std::to_string(source->kIID) + " in " + where());
  intc_model_set_source(source->kIID, false);
}

void boot_intc() {
  g_seen.clear();
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  cpu_set_vector(CPU_VEC_FIQ, INTC1_ISR_fiq);
}

void route(u32 source, t_KID1IST ist, u16 level, u16 mode = 0) {
  t_kidSetRoutingServ r{ist, level, mode, nullptr, nullptr};
  kid3_04Ioctl(INTC, source, 4, reinterpret_cast<t_kidArg>(&r));
  kid3_04Ioctl(INTC, source, 6, 0);
}

TEST(InterruptController, PendingSourcesAreServedMostUrgentFirst) {
  u32 level_after = 0;
  run_on_core([&] {
    boot_intc();
    route(16, note_ist, 6);
    route(5, note_ist, 4);
    route(9, note_ist, 1);
    intc_model_set_source(16, true);
    intc_model_set_source(5, true);
    intc_model_set_source(9, true);
    cpu_set_status(CPU_MODE_SYS);  // unmasking is a safe point
    level_after = hw_read8(INTC_BASE + 0x04) & 7u;
  });
  const std::vector<std::string> want = {"ist 9 in irq level 1", "ist 5 in irq level 4", "ist 16 in irq level 6"};
  EXPECT_EQ(g_seen, want);
  EXPECT_EQ(level_after, 7u);  // every interrupt ended
  EXPECT_EQ(intc_model_in_service_depth(), 0u);
}

// A routine that lets interrupts in again is interrupted only by more urgent sources;
// the end of interrupt restores the level for the others.
void nesting_ist(t_kidDevAddrTblElm* source) {
  g_seen.push_back("enter 12 in " + where());
  intc_model_set_source(source->kIID, false);
  intc_model_set_source(20, true);  // level 6: less urgent, waits
  intc_model_set_source(21, true);  // level 1: nests
  const u32 sr = cpu_get_status();
  cpu_set_status(sr & ~CPU_SR_IRQ_MASK);
  cpu_set_status(sr);
  g_seen.push_back("leave 12 depth " + std::to_string(cpu_interrupt_depth()));
}

TEST(InterruptController, HandlersNestOnlyForMoreUrgentLevels) {
  run_on_core([&] {
    boot_intc();
    route(12, nesting_ist, 3);
    route(20, note_ist, 6);
    route(21, note_ist, 1);
    intc_model_set_source(12, true);
    cpu_set_status(CPU_MODE_SYS);
  });
  const std::vector<std::string> want = {"enter 12 in irq level 3", "ist 21 in irq level 1", "leave 12 depth 1",
                                         "ist 20 in irq level 6"};
  EXPECT_EQ(g_seen, want);
  EXPECT_EQ(intc_model_acknowledged(21), 1u);
}

TEST(InterruptController, OneFastInterruptSourceRunsWhileIrqIsMasked) {
  u32 class0 = 0, class1 = 0, level29 = 0;
  run_on_core([&] {
    boot_intc();
    route(29, note_ist, 0, INTC_LEVEL_FIQ);
    route(30, note_ist, 0, INTC_LEVEL_FIQ);  // the second one takes the place of the first
    class0 = INTC1_43GetMaskFromPrioClass(0);
    class1 = INTC1_43GetMaskFromPrioClass(1);
    level29 = static_cast<u32>(kid3_04Ioctl(INTC, 29, 12, 0));
    cpu_set_status(CPU_MODE_SYS | CPU_SR_IRQ_MASK);  // FIQ open, IRQ masked
    intc_model_set_source(30, true);
    cpu_poll();
    intc_model_set_source(29, true);  // now an IRQ source of level 0: waits for IRQ
    cpu_poll();
    g_seen.push_back("irq unmasked");
    cpu_set_status(CPU_MODE_SYS);
  });
  EXPECT_EQ(class0, 1u << 30);
  EXPECT_NE(class1 & (1u << 29), 0u);
  EXPECT_EQ(level29, 0u);
  const std::vector<std::string> want = {"ist 30 in fiq level 7", "irq unmasked", "ist 29 in irq level 0"};
  EXPECT_EQ(g_seen, want);
}

TEST(InterruptController, RaisingThePriorityBlocksLessUrgentLevels) {
  u32 raised_mask = 0, restored_mask = 0;
  t_kidIoctlResult previous = 0;
  run_on_core([&] {
    boot_intc();
    for (u32 level = 0; level <= 6; ++level) route(level + 1, note_ist, static_cast<u16>(level));
    route(10, note_ist, 0, INTC_LEVEL_FIQ);
    previous = kid3_04Ioctl(INTC, 0, 8, 3);
    raised_mask = intc_model_mask();
    INTC1_10ResetInterruptPriority(static_cast<u32>(previous));
    restored_mask = intc_model_mask();
  });
  EXPECT_EQ(previous, 8u);  // nothing was raised
  // Sources 1..3 (levels 0..2) and the FIQ source 10 stay open; 4..7 (levels 3..6) close.
  EXPECT_EQ(~raised_mask & 0x7FEu, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 10));
  EXPECT_EQ(~restored_mask & 0x7FEu, 0x4FEu);
}

u32 g_returns = 0;
void lower_source_4() {
  ++g_returns;
  intc_model_set_source(4, false);
}

TEST(InterruptController, SourceWithoutRoutineIsAcknowledgedAndEnded) {
  u32 level_after = 0;
  g_returns = 0;
  run_on_core([&] {
    boot_intc();
    kid3_04Ioctl(INTC, 4, 6, 0);  // enabled, no routine
    cpu_set_interrupt_return_hook(lower_source_4);
    intc_model_set_source(4, true);
    cpu_set_status(CPU_MODE_SYS);
    level_after = hw_read8(INTC_BASE + 0x04) & 7u;
  });
  EXPECT_EQ(intc_model_acknowledged(4), 1u);
  EXPECT_EQ(g_returns, 1u);
  EXPECT_EQ(level_after, 7u);
}

t_kidError g_reported = 0;
t_kidError report(t_kidDevType, t_kidDevInst, t_kidError code) {
  g_reported = code;
  return KID_OK;
}

TEST(InterruptController, UnexpectedRequestReports50AndAnswers90) {
  t_kidError answer = 0;
  g_reported = 0;
  run_on_core([&] {
    boot_intc();
    t_kidIOServTblElm element{};
    element.pfnOnError = report;
    answer = INTC1_19UnexpectedRequest(INTC1_12GiveDeviceAddressEntry(23), &element);
  });
  EXPECT_EQ(g_reported, KID_ERR_UNEXPECTED_REQUEST);
  EXPECT_EQ(answer, KID_ST_ABORTED);
}

TEST(InterruptController, ControlFunctionCodes) {
  std::vector<t_kidIoctlResult> got;
  t_kidDevAddrTblElm* entry42 = nullptr;
  run_on_core([&] {
    boot_intc();
    got.push_back(kid3_04Ioctl(INTC, 0, 14, 43));
    entry42 = reinterpret_cast<t_kidDevAddrTblElm*>(kid3_04Ioctl(INTC, 0, 14, 42));
    got.push_back(kid3_04Ioctl(INTC, 0, 0, 0));
    got.push_back(kid3_04Ioctl(INTC, 0, 9, 0));
    got.push_back(kid3_04Ioctl(INTC, 0, 15, 0));
    got.push_back(kid3_04Ioctl(INTC, 40, 12, 0));
    kid3_04Ioctl(INTC, 7, 6, 0);
    kid3_04Ioctl(INTC, 9, 6, 0);
    got.push_back(kid3_04Ioctl(INTC, 0, 10, 0));
  });
  EXPECT_EQ(got, (std::vector<t_kidIoctlResult>{KID_ALL_ONES, 64, 66, 64, 0, (1u << 7) | (1u << 9)}));
  ASSERT_NE(entry42, nullptr);
  EXPECT_EQ(entry42->kIID, 42u);
}

}  // namespace
