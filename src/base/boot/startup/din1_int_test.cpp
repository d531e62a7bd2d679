// The interrupt source table: the states a source climbs through hooking, enabling and
// disabling, the fatal misuse reports, a system-timer channel and the DMA unit served end
// to end through the controller and the dispatcher, and the exception handler's record.
#include <gtest/gtest.h>

#include "chip/dma_backend.h"
#include "chip/intc_backend.h"
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "startup/din_int.h"
#include "startup/din_services.h"
#include "startup_test_support.h"

namespace {

using startup_test::run_on_core;

// The interrupt unit and timer 0 set up as the hardware initialisation does.
void set_up_timer0() {
  ASSERT_EQ(din2_25InitInterruptUnit(), 1u);
  ASSERT_EQ(din2_27InitSCTUnit(0), 1u);
}

TEST(InterruptTable, SourceClimbsFromUnitSetUpToEnabledAndBack) {
  static u32 after_unit, after_hook, level, enable1, after_enable, enable_again, disable1, after_disable,
      disable_again;
  ASSERT_EQ(run_on_core([] {
              set_up_timer0();
              after_unit = a_din1_AddrPtrInt[18].ulState;
              din2_05SetInterruptFunction(DIN_MASK_TIMER0, din1_2Timer0Treatment, 9, DIN_INT_MODE_TABLE, 0);
              after_hook = a_din1_AddrPtrInt[18].ulState;
              level = a_din1_AddrPtrInt[18].usLevel;
              enable1 = din2_02EnableInterrupt(DIN_MASK_TIMER0);
              after_enable = a_din1_AddrPtrInt[18].ulState;
              enable_again = din2_02EnableInterrupt(DIN_MASK_TIMER0);
              disable1 = din2_03DisableInterrupt(DIN_MASK_TIMER0);
              after_disable = a_din1_AddrPtrInt[18].ulState;
              disable_again = din2_03DisableInterrupt(DIN_MASK_TIMER0);
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(after_unit, DIN_INT_UNIT_INIT);
  EXPECT_EQ(after_hook, DIN_INT_HOOKED);
  EXPECT_EQ(level, 5u) << "a level of 8 or more takes timer 0's default";
  EXPECT_EQ(enable1, 1u);
  EXPECT_EQ(after_enable, DIN_INT_ENABLED);
  EXPECT_EQ(enable_again, 0u) << "enabling an enabled source counts as a failure";
  EXPECT_EQ(disable1, 1u);
  EXPECT_EQ(after_disable, DIN_INT_HOOKED);
  EXPECT_EQ(disable_again, 0u);
}

TEST(InterruptTable, HookMisuseIsFatal) {
  struct Case {
    u32 mask;
    u32 code;
  };
  const Case cases[] = {{0x3, DIN_ERR_HOOK_MASK}, {0, DIN_ERR_HOOK_MASK}, {DIN_MASK_PIO, DIN_ERR_HOOK_STATE}};
  for (const Case c : cases) {
    static u32 mask;
    mask = c.mask;
    EXPECT_EQ(run_on_core([] {
                din2_05SetInterruptFunction(mask, din1_6PioTreatment, 4, DIN_INT_MODE_TABLE, 0);
              }),
              MACHINE_STOP_RESTART)
        << "mask 0x" << std::hex << c.mask;
    EXPECT_EQ(machine_restart_cause(), c.code) << "mask 0x" << std::hex << c.mask;
  }
}

// Timer 0, channel 1, fires once: the dispatcher runs the treatment, which disables the
// channel, acknowledges it and calls the hook.
u32 g_hook_calls = 0;
void count_hook() { ++g_hook_calls; }

void run_timer0_channel1(t_din_Hook hook) {
  SetStackPointers_AfterReconf();  // the vectors
  set_up_timer0();
  din2_05SetInterruptFunction(DIN_MASK_TIMER0, din1_2Timer0Treatment, 5, DIN_INT_MODE_TABLE, 0);
  din2_02EnableInterrupt(DIN_MASK_TIMER0);
  p_din_Tim0Chan1Int = hook;
  kid3_04Ioctl(SCTU, 0, 8, 1000);  // channel 1 compare in 1,000 counts, interrupt enabled
  cpu_set_status(CPU_MODE_SYS);    // interrupts on
  for (int i = 0; i < 100 && g_hook_calls == 0; ++i) cpu_idle();
}

TEST(InterruptTable, TimerChannelServedThroughTheDispatcher) {
  g_hook_calls = 0;
  static u32 cr = 0, sr = 0;
  ASSERT_EQ(run_on_core([] {
              run_timer0_channel1(count_hook);
              const u32 base = katSCTU_TableOfInstances[0].ulBase;
              cr = hw_read16(base + 0x00);
              sr = hw_read8(base + 0x1C);
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(g_hook_calls, 1u);
  EXPECT_EQ(cr & (1u << 5), 0u) << "the channel's interrupt is disabled after its event";
  EXPECT_EQ(sr & (1u << 2), 0u) << "the channel's status is acknowledged";
}

TEST(InterruptTable, TimerChannelWithoutHookIsFatal) {
  g_hook_calls = 0;
  EXPECT_EQ(run_on_core([] { run_timer0_channel1(nullptr); }), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), DIN_ERR_TIMER0_CHANNEL);
}

TEST(InterruptTable, UnhookedSourceIsReportedNotFatal) {
  static u32 ring_before = 0, ring_after = 0;
  ASSERT_EQ(run_on_core([] {
              ring_before = v_dbg_MsgHistoryIdx;
              t_kidDevAddrTblElm source{};
              source.kIID = 3;
              InterruptHandler_IRQ(&source);  // source 3 keeps din1_1UnInitInt
              ring_after = v_dbg_MsgHistoryIdx;
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(ring_after, ring_before + 1) << "one non-fatal entry in the message history";
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[ring_before], DIN_ERR_UNINIT_INT);
}

// A DMA channel ends with its terminal-count interrupt, or with a transfer error: the
// interrupt the controller routes for the DMA unit (the dispatcher, then the table's
// entry) acknowledges it, so the unit's level line drops. A line left up would be taken
// again as soon as the interrupt returned, for ever.
TEST(InterruptTable, DmaUnitInterruptIsAcknowledgedThroughTheDispatcher) {
  constexpr u32 kDmaSource = 29;
  constexpr u32 kChannel0 = DMA_MODEL_BASE + 0x100;
  for (const bool error : {false, true}) {
    static bool fail;
    static u32 raised, tc_left, err_left, still_raised;
    fail = error;
    ASSERT_EQ(run_on_core([] {
                ASSERT_EQ(din2_25InitInterruptUnit(), 1u);
                ASSERT_EQ(din2_30InitDMAUnit(), 1u);
                ASSERT_EQ(din2_02EnableInterrupt(DIN_MASK_DMAU), 1u);
                // Four bytes from memory to memory, terminal count at the end; IRQ masked:
                // the body serves the interrupt itself.
                cpu_set_status(cpu_get_status() | CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK);
                u8* from = static_cast<u8*>(arena_alloc(ARENA_HOST, 8, 4));
                u8* to = from + 4;
                if (fail) dma_model_fail_next(0);
                hw_write32(kChannel0 + 0x00, bus_addr(from));
                hw_write32(kChannel0 + 0x04, bus_addr(to));
                hw_write32(kChannel0 + 0x08, 0);
                hw_write32(kChannel0 + 0x0C, (1u << 31) | (1u << 27) | (1u << 26) | 4u);
                hw_write32(kChannel0 + 0x10, (1u << 15) | 1u);
                cpu_delay_ns(VTIME_NS_PER_US);
                raised = intc_model_raw() & (1u << kDmaSource);
                INTC1_ISR_irq();  // the controller's IRQ entry: vector, routine, end of interrupt
                tc_left = hw_read32(DMA_MODEL_BASE + 0x04);
                err_left = hw_read32(DMA_MODEL_BASE + 0x0C);
                still_raised = intc_model_raw() & (1u << kDmaSource);
              }),
              MACHINE_STOP_HALT);
    const char* what = error ? "transfer error" : "terminal count";
    EXPECT_NE(raised, 0u) << what << ": the unit raises its line";
    EXPECT_EQ(tc_left, 0u) << what;
    EXPECT_EQ(err_left, 0u) << what;
    EXPECT_EQ(still_raised, 0u) << what << ": the line drops once served";
  }
}

// An undefined instruction and a data abort: the record holds the modes and the return
// address, the protected area keeps the address, the fatal code carries the mode.
TEST(Exceptions, RecordedAndReportedWithTheProcessorMode) {
  struct Case {
    CpuVector vector;
    u32 mode;
  };
  for (const Case c : {Case{CPU_VEC_UNDEF, CPU_MODE_UND}, Case{CPU_VEC_DABORT, CPU_MODE_ABT}}) {
    static CpuVector vector;
    vector = c.vector;
    ASSERT_EQ(run_on_core([] {
                SetStackPointers_AfterReconf();  // the vectors
                cpu_raise_exception(vector, 0x20012344);
              }),
              MACHINE_STOP_RESTART);
    EXPECT_EQ(machine_restart_cause(), DIN_ERR_EXCEPTION | c.mode);
    const u8* r = s_din_StructureError;
    auto word = [r](u32 at) { return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<u32>(r[at + 3]) << 24; };
    EXPECT_EQ(word(0) & CPU_SR_MODE_MASK, c.mode) << "CPSR: the exception's mode";
    EXPECT_EQ(word(4) & CPU_SR_MODE_MASK, static_cast<u32>(CPU_MODE_SYS)) << "SPSR: the interrupted mode";
    EXPECT_EQ(word(8), 0x20012344u);
    EXPECT_EQ(din1_IllegalExceptionInfo(), 0x20012344u);
  }
}

}  // namespace
