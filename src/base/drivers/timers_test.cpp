// Timing drivers: the capture/compare timers, the time base's frame interrupts (with the
// kernel tick every second frame) and busy wait, and the watchdog, which restarts the
// core when nobody kicks it while the protected RAM keeps its contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "chip/sctu_backend.h"
#include "chip/timebase_backend.h"
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/timers.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

void boot_timers() {
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3apiSetup(SCTU, SCTU2_00Init, SCTU2_01Reset, nullptr, nullptr, SCTU2_04Ioctl);
  kid3apiSetup(TBU, TBU2_00Init, TBU2_01Reset, nullptr, nullptr, TBU2_04Ioctl);
  kid3apiSetup(WDRU, WDRU2_00Init, WDRU2_01Reset, nullptr, nullptr, WDRU2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3_00Init(CGU, 0, nullptr);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
}

// ---- capture/compare timers ------------------------------------------------------------------

std::vector<std::string> g_events;
void on_overflow() {
  const u16 cr = hw_read16(0x50409000);
  g_events.push_back("overflow at " + std::to_string(vtime_now_ns() / 1000) + " us, run+reload bits " +
                     std::to_string(cr & 3u));
}
void on_channel0() { g_events.push_back("channel 0"); }

void boot_sctu0() {
  boot_timers();
  kid3_00Init(SCTU, 0, nullptr);
  const t_kidSetRoutingServ r{SCTU1_00IST, 5, 0, nullptr, nullptr};
  kid3_04Ioctl(SCTU, 0, 3, reinterpret_cast<t_kidArg>(&r));
  const t_SCTUCallback cb0{0, on_overflow}, cb1{1, on_channel0};
  kid3_04Ioctl(SCTU, 0, 5, reinterpret_cast<t_kidArg>(&cb0));
  kid3_04Ioctl(SCTU, 0, 5, reinterpret_cast<t_kidArg>(&cb1));
  cpu_set_status(CPU_MODE_SYS);
}

TEST(Timers, OneShotStopsBeforeItsCallbackAndRunningStartsAreRefused) {
  g_events.clear();
  t_kidIoctlResult again = 0, periodic = 1;
  run_on_core([&] {
    boot_sctu0();
    const t_SCTUStart one_shot{0, 0, 500};  // 500 us
    kid3_04Ioctl(SCTU, 0, 1, reinterpret_cast<t_kidArg>(&one_shot));
    again = kid3_04Ioctl(SCTU, 0, 1, reinterpret_cast<t_kidArg>(&one_shot));
    cpu_delay_ns(100 * VTIME_NS_PER_US);
    const t_SCTUStart restart{1, 0, 500};  // a periodic start restarts it
    periodic = kid3_04Ioctl(SCTU, 0, 1, reinterpret_cast<t_kidArg>(&restart));
    for (int i = 0; i < 20; ++i) cpu_delay_ns(100 * VTIME_NS_PER_US);
  });
  EXPECT_EQ(again, KID_ST_ACTIVE);
  EXPECT_EQ(periodic, KID_OK);
  // Remembered reload mode 0: the overflow stopped the timer, once, 500 us after the restart.
  EXPECT_EQ(g_events, (std::vector<std::string>{"overflow at 600 us, run+reload bits 0"}));
}

TEST(Timers, PeriodicTimerKeepsRunningInReloadMode1) {
  g_events.clear();
  run_on_core([&] {
    boot_sctu0();
    const t_SCTUStart periodic{1, 1, 1000};
    kid3_04Ioctl(SCTU, 0, 1, reinterpret_cast<t_kidArg>(&periodic));
    for (int i = 0; i < 35; ++i) cpu_delay_ns(100 * VTIME_NS_PER_US);
  });
  EXPECT_EQ(g_events, (std::vector<std::string>{"overflow at 1000 us, run+reload bits 3",
                                                "overflow at 2000 us, run+reload bits 3",
                                                "overflow at 3000 us, run+reload bits 3"}));
}

TEST(Timers, DisarmedCompareChannelDoesNotCallItsCallback) {
  g_events.clear();
  run_on_core([&] {
    boot_sctu0();
    kid3_04Ioctl(SCTU, 0, 6, 100);  // arm channel 0
    kid3_04Ioctl(SCTU, 0, 7, 0);    // and disarm it again
    sctu_model_force_status(0, 0x2 | 0x1);  // its status bit set, with an overflow to serve
    cpu_delay_ns(1000);
  });
  EXPECT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].substr(0, 8), "overflow");
}

// ---- time base ----------------------------------------------------------------------------------

// Routines on the two frame sources that acknowledge their event as the image's frame
// treatment does (the event bit inverted, the other source's written 1) and count.
u32 g_frames = 0, g_fint1 = 0;
constexpr u32 kTbuCon = TBU_BASE + 0x08;
void count_frame(t_kidDevAddrTblElm*) {
  hw_write16(kTbuCon, static_cast<u16>((hw_read16(kTbuCon) ^ 0x80) | 0x100));
  ++g_frames;
}
void count_fint1(t_kidDevAddrTblElm*) {
  hw_write16(kTbuCon, static_cast<u16>((hw_read16(kTbuCon) ^ 0x100) | 0x80));
  ++g_fint1;
}

TEST(Timebase, BothFrameInterruptsComeOncePerFrame) {
  g_frames = g_fint1 = 0;
  run_on_core(
      [&] {
        boot_timers();
        kid3_00Init(TBU, 0, nullptr);
        const t_kidSetRoutingServ fint0{count_frame, 3, 0, nullptr, nullptr};
        const t_kidSetRoutingServ fint1{count_fint1, 1, 0, nullptr, nullptr};
        kid3_04Ioctl(TBU, 0, 2, reinterpret_cast<t_kidArg>(&fint0));
        kid3_04Ioctl(TBU, 1, 2, reinterpret_cast<t_kidArg>(&fint1));
        hw_write16(TBU_BASE + 0x10, 4840);  // FINT1 late in each frame
        kid3_04Ioctl(TBU, 0, 4, 0);
        kid3_04Ioctl(TBU, 1, 4, 0);
        cpu_set_status(CPU_MODE_SYS);
        idle_forever();
      },
      VTIME_NS_PER_S);
  // 1 s holds 216 whole frames of 4.615 ms.
  EXPECT_EQ(timebase_model_frames(), 216u);
  EXPECT_EQ(g_frames, 216u);
  EXPECT_EQ(g_fint1, 216u);
}

TEST(Timebase, BusyWaitAndControlCodes) {
  u64 waited = 0;
  t_kidIoctlResult bad_instance = 0, unknown = 0;
  run_on_core([&] {
    boot_timers();
    kid3_00Init(TBU, 0, nullptr);
    const u64 start = vtime_now_ns();
    TBU1_01ActiveWaitLoop(10);
    waited = vtime_now_ns() - start;
    const t_kidSetRoutingServ r{count_frame, 3, 0, nullptr, nullptr};
    bad_instance = kid3_04Ioctl(TBU, 2, 2, reinterpret_cast<t_kidArg>(&r));
    unknown = kid3_04Ioctl(TBU, 0, 10, 0);
  });
  // 10 * 1083 - 20 units of the counter, which runs at 1083.3 units per ms: 9978.5 us,
  // to within a poll step.
  EXPECT_GE(waited, 9978 * VTIME_NS_PER_US);
  EXPECT_LE(waited, 9980 * VTIME_NS_PER_US);
  EXPECT_EQ(bad_instance, KID_ERR_NO_DRIVER);
  EXPECT_EQ(unknown, KID_ERR_BAD_FUNCTION);
}

// ---- watchdog ---------------------------------------------------------------------------------------

TEST(Watchdog, CarefulLoadWaitsForTheSynchronisation) {
  u32 timer_after = 0, busy = 0;
  run_on_core([&] {
    boot_timers();
    kid3_00Init(WDRU, 0, nullptr);
    kid3_04Ioctl(WDRU, 0, 2, 0x3FFF);
    kid3_04Ioctl(WDRU, 0, 4, reinterpret_cast<t_kidArg>(&busy));
    kid3_04Ioctl(WDRU, 0, 5, 0x66);  // bit 14 still set: nothing written
    kid3_04Ioctl(WDRU, 0, 1, reinterpret_cast<t_kidArg>(&timer_after));
  });
  EXPECT_EQ(busy, 1u);
  EXPECT_EQ(timer_after & 0x3FFF, 0x3FFFu);
}

constexpr u32 kProtectedRam = 0x31FCEA3C;
u32 g_boot = 0;
u8 g_expired_flag = 0;
u32 g_protected_seen = 0;

// First boot: start the watchdog (run and reset bits), mark the protected RAM, kick for a
// while, then stop kicking. Second boot: read what survived.
void watchdog_image() {
  ++g_boot;
  boot_timers();
  u32* protected_word = static_cast<u32*>(bus_ptr(kProtectedRam));
  if (g_boot == 1) {
    const t_WDRUInitData init{0x5};
    kid3_00Init(WDRU, 0, &init);
    *protected_word = 0xC0FFEE42;
    for (int i = 0; i < 10; ++i) {
      kid3_04Ioctl(WDRU, 0, 2, 100);  // kick: 100 ms
      cpu_delay_ns(50 * VTIME_NS_PER_MS);
    }
    idle_forever();
  }
  kid3_04Ioctl(WDRU, 0, 3, reinterpret_cast<t_kidArg>(&g_expired_flag));
  g_protected_seen = *protected_word;
  machine_halt(0);
}

TEST(Watchdog, UnkickedWatchdogRestartsTheCoreAndProtectedRamSurvives) {
  g_boot = 0;
  board_init();
  arena_release_all(ARENA_HOST);
  MachineConfig cfg{};
  machine_power_on(&cfg, watchdog_image);
  ASSERT_EQ(machine_run_for(10 * VTIME_NS_PER_S), MACHINE_STOP_RESTART);
  // Kicked every 50 ms for 500 ms, then 100 ms without a kick.
  EXPECT_EQ(vtime_now_ns(), 550 * VTIME_NS_PER_MS);
  machine_reset(watchdog_image);
  ASSERT_EQ(machine_run_for(VTIME_NS_PER_S), MACHINE_STOP_HALT);
  EXPECT_EQ(g_boot, 2u);
  EXPECT_EQ(g_expired_flag, 1u);
  EXPECT_EQ(g_protected_seen, 0xC0FFEE42u);
}

}  // namespace
