// The power manager's passes, the power-down unit, the parallel port, the address decoder
// and the processor share manager, on the power kit (the image's start-up units, frame
// treatment and interrupt table; HECI and the I2C handler in their tasks).
#include <gtest/gtest.h>

#include <vector>

#include "chip/adec_backend.h"
#include "chip/dsp_backend.h"
#include "chip/intc.h"
#include "chip/pdcu_backend.h"
#include "chip/pio_backend.h"
#include "chip/watchdog_backend.h"
#include "drivers/dpw.h"
#include "drivers/intc.h"
#include "drivers/pdcu.h"
#include "env/env.h"
#include "layer1/l1s.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "power/dpw_pm.h"
#include "power_testkit.h"
#include "rema/rema.h"
#include "startup/din_services.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u64 kS = VTIME_NS_PER_S;
constexpr u64 kFrameNs = 4615385;
constexpr t_ProcessName kAs = 9;  // the test's calls run as the environment process's double

std::vector<s32> g_outcomes;
void record_outcome(s32 outcome) { g_outcomes.push_back(outcome); }

// Boots the kit, sets the power manager's context up from a task, and has layer 1 in mode 2
// with a measured radio temperature (no calibration needed).
// The parallel port's driver on its own: the DSP that stands behind the port once the
// hardware layer started it is taken off, and the words of its boot are left behind.
size_t port_alone() {
  pio_model_companion_set_script(nullptr);
  return pio_model_companion_received().size();
}

std::vector<u16> received_since(size_t from) {
  const std::vector<u16>& all = pio_model_companion_received();
  return std::vector<u16>(all.begin() + static_cast<long>(from), all.end());
}

void boot_power() {
  pk_Boot();
  g_outcomes.clear();
  kit_Call(kAs, [] {
    dpw0_41InitVar();
    dpw0_4InitContext();
    p_dpw_tat_treatment = record_outcome;
    hen7_74SetRadioTemperatureInDegree(25);
    s_env_MobileState = 1;
    v_l1s_Mode = 2;
  });
  kit_Run(20 * kMs);
}

// One pass of the background loop, from a task; returns the virtual time it took.
u64 one_pass(std::function<void()> before = nullptr) {
  u64 took = 0;
  kit_Call(kAs, [&] {
    if (before) before();
    const u64 t0 = vtime_now_ns();
    dpw0_0BackgroundLoop();
    took = vtime_now_ns() - t0;
  }, 10 * kS);
  kit_Run(20 * kMs);  // the DSP's clock back after two frames
  return took;
}

TEST(PowerManager, PassesByVetoAskedTimeAndLayer1Mode) {
  struct Case {
    const char* what;
    u32 veto;
    u16 asked_frames;  // 0: layer 1 does not ask
    u8 mode;
    u32 power_downs;   // of the unit: idle or sleep
    u32 counted;       // of them, counted sleeps or stops
  };
  const Case cases[] = {
      {"veto bit 20: the pass returns at once, no idle", DPW_VETO_FACTORY_SLEEP, 21, 2, 0, 0},
      {"veto bit 12: the pass returns at once", DPW_VETO_NO_PM, 21, 2, 0, 0},
      {"veto bit 7 (serial link): no deep sleep; an idle without the clock lowered", 1u << 7, 21, 2, 1, 0},
      {"layer 1 active: only an idle", 0, 0, 2, 1, 0},
      {"layer 1 asks, mode 2, no veto: a deep sleep", 0, 21, 2, 1, 1},
      {"mode 1 (connected): only an idle", 0, 21, 1, 1, 0},
      {"veto bit 0 (start-up) in mode 2: only an idle", DPW_VETO_START_UP, 21, 2, 1, 0},
      {"veto bit 0 in mode 0: a deep sleep", DPW_VETO_START_UP, 21, 0, 1, 1},
  };
  for (const Case& c : cases) {
    boot_power();
    const u32 downs = pdcu_model_power_downs(), counted = pdcu_model_counted_power_downs();
    one_pass([&c] {
      v_l1s_Mode = c.mode;
      dpw_SetSleepBits(c.veto);
      if (c.asked_frames != 0) dpw0_1SetSleepTime(c.asked_frames);
    });
    EXPECT_EQ(pdcu_model_power_downs() - downs, c.power_downs) << c.what;
    EXPECT_EQ(pdcu_model_counted_power_downs() - counted, c.counted) << c.what;
    EXPECT_EQ(hw_read32(INTC_BASE + 0x10) & (1u << 20), 0u) << c.what << ": the controller's mask is restored";
  }
}

TEST(PowerManager, TheUnitSleepsTheFramesAskedAndTimePassesInTheSleep) {
  boot_power();
  const u32 ticks_before = Rtk80_14GetTickCounterValue();
  const size_t rf_before = dsp_model_rf_writes().size();
  const u64 took = one_pass([] { dpw0_1SetSleepTime(21); });
  // The transceiver's register 7 goes to sleep with the unit and back after it, through the
  // sleeping DSP, which still takes direct register writes.
  const std::deque<DspRfWrite>& rf = dsp_model_rf_writes();
  ASSERT_EQ(rf.size(), rf_before + 2);
  EXPECT_EQ(rf[rf_before].reg, 0x07);
  EXPECT_EQ(rf[rf_before].value, 0x0000);
  EXPECT_EQ(rf[rf_before + 1].reg, 0x07);
  EXPECT_EQ(rf[rf_before + 1].value, 0x0300);
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(v_dpw_ProgrammedSleepTime, 20) << "layer 1 asks for 21 frames: 20 are slept";
  EXPECT_EQ(v_dpw_slept_time, 20u);
  EXPECT_EQ(pdcu_model_counted_power_downs(), 1u);
  EXPECT_EQ(v_dpw_ModePWSEntered, 0) << "sleep mode";
  EXPECT_GE(took, 20 * 60000000ull / 13) << "virtual time passes in the sleep";
  EXPECT_LT(took, 22 * kFrameNs);
  // The kernel tick caught up with the frames slept (two frames a tick).
  EXPECT_GE(Rtk80_14GetTickCounterValue() - ticks_before, 10u);
  ASSERT_FALSE(g_outcomes.empty());
  EXPECT_EQ(g_outcomes.back(), -5) << "the wake-up interrupt ended the sleep";
  EXPECT_EQ(v_dpw_AskedSleepTime, DPW_ASKED_NONE) << "the sleep layer 1 asked for is over";
}

TEST(PowerManager, ATimerDueNextTickGivesOnlyAnIdle) {
  boot_power();
  const u32 counted = pdcu_model_counted_power_downs(), downs = pdcu_model_power_downs();
  one_pass([] {
    dpw0_1SetSleepTime(4);  // asked 3 frames
    RtkStartTimer(0x00091234, Rtk06_3DetermineTaskNumber(kAs), 1, 0, 0);
  });
  EXPECT_LE(v_dpw_ProgrammedSleepTime, 2);
  EXPECT_EQ(v_dpw_rtk_timer_red, 1u);
  EXPECT_EQ(pdcu_model_counted_power_downs(), counted) << "no deep sleep";
  EXPECT_EQ(pdcu_model_power_downs(), downs + 1) << "an idle";
}

TEST(PowerManager, AfterMoreThanTenSleepsInMode2TheStopModeIsUsed) {
  boot_power();
  std::vector<u8> modes;  // of each deep sleep
  for (u32 i = 0; i < 20 && modes.size() < 13; ++i) {
    const u32 counted = pdcu_model_counted_power_downs();
    one_pass([] { dpw0_1SetSleepTime(10); });
    if (pdcu_model_counted_power_downs() != counted) modes.push_back(v_dpw_ModePWSEntered);
  }
  const std::vector<u8> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(modes, expected) << "eleven sleeps in sleep mode, then the stop mode";
}

void raise_key(void*) { intc_model_set_source(IRQ_SRC_KBS, true); }
void lower_key(void*) { intc_model_set_source(IRQ_SRC_KBS, false); }

TEST(PowerManager, AKeyDuringSleepCountsAKeypadWakeUp) {
  boot_power();
  kit_Call(kAs, [] { INTC1_04EnableIID(IRQ_SRC_KBS); });
  g_outcomes.clear();
  const u64 took = one_pass([] {
    dpw0_1SetSleepTime(101);
    vtime_schedule_in(10 * kFrameNs, raise_key, nullptr, "key");
    vtime_schedule_in(10 * kFrameNs + kMs, lower_key, nullptr, "key up");
  });
  EXPECT_EQ(a_dpw_wakeup_source[4], 1u) << "one keypad wake-up";
  EXPECT_EQ(a_dpw_wakeup_source[6], 0u);
  EXPECT_LT(took, 13 * kFrameNs) << "the key ended the sleep";
  EXPECT_GE(v_dpw_slept_time, 9u);
  EXPECT_LE(v_dpw_slept_time, 11u);
  ASSERT_FALSE(g_outcomes.empty());
  EXPECT_EQ(g_outcomes.back(), -5);
}

TEST(PowerDownUnit, CountsZeroAndAllOnesReturnAtOnce) {
  boot_power();
  u16 zero = 9, ones = 9;
  u64 took = 1;
  u32 via_ioctl = 7;
  const u32 downs = pdcu_model_power_downs();
  kit_Call(kAs, [&] {
    const u64 t0 = vtime_now_ns();
    zero = PDCU1_02SetSleep(0);
    ones = PDCU1_03SetStop(0xFFFF);
    via_ioctl = 0;
    kid3_04Ioctl(PDCU, 0, 3, reinterpret_cast<t_kidArg>(&via_ioctl));
    took = vtime_now_ns() - t0;
  });
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(ones, 0xFFFF);
  EXPECT_EQ(via_ioctl, 0u);
  EXPECT_EQ(took, 0u);
  EXPECT_EQ(pdcu_model_power_downs(), downs);
}

TEST(PowerDownUnit, WakeUpGroupsSetTheirEnableAndLevelBits) {
  boot_power();
  kit_Call(kAs, [] {
    kid3_04Ioctl(PDCU, 1, 9, 1);
    kid3_04Ioctl(PDCU, 2, 9, 0);
  });
  EXPECT_EQ(pdcu_model_con() & 0x3E, 0x10u | 0x20u | 0x2u) << "groups 1 and 2 enabled, group 1 at level 1";
  EXPECT_EQ(pdcu_model_con() & 0x800, 0x800u);
}

// ---- the parallel port ----------------------------------------------------------------------------
std::vector<u32> g_done;
t_kidError note_done(t_kidIORB* b) {
  g_done.push_back(b->ulUsrPrivate);
  return KID_OK;
}

void route_pio() {
  PIO2_00Init(PIO, 0, nullptr);
  const t_kidSetRoutingServ r{PIO1_00IST, 4, 0, nullptr, PIO1_05Progress};
  PIO2_04Ioctl(PIO, 0, 1, reinterpret_cast<t_kidArg>(&r));
}

TEST(ParallelPort, MovesHalfwordsBothWays) {
  boot_power();
  const size_t boot_words = port_alone();
  g_done.clear();
  static u16 out_a[3] = {0x4001, 0x0102, 0xBEEF};
  static u16 out_b[2] = {0x1234, 0x5678};
  static u16 in[4] = {};
  static t_kidIORB a{}, b{}, r{};
  kit_Call(kAs, [] {
    route_pio();
    a = t_kidIORB{};
    b = t_kidIORB{};
    a.pucDataStart = reinterpret_cast<u8*>(out_a);
    a.slLen = 3;
    a.pfnWhenDone = note_done;
    a.ulUsrPrivate = 1;
    a.ptIORBChain = &b;
    b.pucDataStart = reinterpret_cast<u8*>(out_b);
    b.slLen = 2;
    b.pfnWhenDone = note_done;
    b.ulUsrPrivate = 2;
    EXPECT_EQ(PIO2_03Write(PIO, 0, &a), KID_OK);
  });
  kit_Run(10 * kMs);
  EXPECT_EQ(received_since(boot_words), (std::vector<u16>{0x4001, 0x0102, 0xBEEF, 0x1234, 0x5678}));
  EXPECT_EQ(g_done, (std::vector<u32>{1, 2}));
  kit_Call(kAs, [] {
    r = t_kidIORB{};
    r.pucDataStart = reinterpret_cast<u8*>(in);
    r.slLen = 4;
    r.ucDirection = KID_DIR_FROM_DEVICE;
    r.pfnWhenDone = note_done;
    r.ulUsrPrivate = 3;
    EXPECT_EQ(PIO2_02Read(PIO, 0, &r), KID_OK);
  });
  const u16 first[] = {0xA1, 0xB2};
  pio_model_companion_send(first);
  kit_Run(5 * kMs);
  EXPECT_EQ(g_done.size(), 2u) << "the block waits for its four halfwords";
  const u16 rest[] = {0xC3, 0xD4, 0xE5};
  pio_model_companion_send(rest);
  kit_Run(5 * kMs);
  EXPECT_EQ(g_done, (std::vector<u32>{1, 2, 3}));
  EXPECT_EQ(std::vector<u16>(in, in + 4), (std::vector<u16>{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(pio_model_companion_pending(), 1u) << "the fifth halfword waits for the next read";
}

TEST(ParallelPort, AnOddBufferAddressGets82AndQueuesNothing) {
  boot_power();
  const size_t boot_words = port_alone();
  static u16 words[4] = {};
  t_kidError write = 0, read = 0;
  kit_Call(kAs, [&] {
    route_pio();
    t_kidIORB w{};
    w.pucDataStart = reinterpret_cast<u8*>(words) + 1;
    w.slLen = 1;
    write = PIO2_03Write(PIO, 0, &w);
    t_kidIORB r{};
    r.pucDataStart = reinterpret_cast<u8*>(words) + 3;
    r.slLen = 1;
    read = PIO2_02Read(PIO, 0, &r);
  });
  kit_Run(5 * kMs);
  EXPECT_EQ(write, KID_ERR_BUFFER_ALIGNMENT);
  EXPECT_EQ(read, KID_ERR_BUFFER_ALIGNMENT);
  EXPECT_TRUE(received_since(boot_words).empty());
  EXPECT_EQ(atIOServTbl_PIO[0].ptIORBRoot, nullptr);
  EXPECT_EQ(atIOServTbl_PIO[1].ptIORBRoot, nullptr);
}

// ---- the address decoder ----------------------------------------------------------------------------
TEST(AddressDecoder, ResettingWindow3ClearsOnlyItsRegisters) {
  boot_power();
  kit_Call(kAs, [] {
    for (u32 w = 0; w < ADEC_WINDOWS; ++w) {
      const t_ADECInitData d{0x100000u * (w + 1), 0x100000u * (w + 1) + 0xFFFF, w + 1};
      ADEC2_00Init(ADEC, w, &d);
    }
    ADEC2_01Reset(ADEC, 3, LEVEL_UNMODIFIED, CANCEL_NONE);
  });
  for (u32 w = 0; w < ADEC_WINDOWS; ++w) {
    const AdecWindow got = adec_model_window(w);
    if (w == 3) {
      EXPECT_EQ(got.cfg | got.start | got.stop, 0u);
    } else {
      EXPECT_EQ(got.cfg, w + 1) << w;
      EXPECT_EQ(got.start, 0x100000u * (w + 1)) << w;
      EXPECT_EQ(got.stop, 0x100000u * (w + 1) + 0xFFFF) << w;
    }
  }
}

TEST(AddressDecoder, TheAbortReportIsReadAndCleared) {
  boot_power();
  adec_model_abort(0x0004, 0x12, 0x7000BEEF);
  u32 address = 0, bus = 0, area = 0, again = 9;
  kit_Call(kAs, [&] {
    ADEC2_04Ioctl(ADEC, 0, 3, reinterpret_cast<t_kidArg>(&address));
    ADEC2_04Ioctl(ADEC, 0, 2, reinterpret_cast<t_kidArg>(&bus));
    ADEC2_04Ioctl(ADEC, 0, 1, reinterpret_cast<t_kidArg>(&area));
    ADEC2_04Ioctl(ADEC, 0, 1, reinterpret_cast<t_kidArg>(&again));
  });
  EXPECT_EQ(address, 0x7000BEEFu);
  EXPECT_EQ(bus, 0x12u);
  EXPECT_EQ(area, 4u);
  EXPECT_EQ(again, 0u);
  EXPECT_EQ(ADEC2_04Ioctl(ADEC, 0, 4, 0), KID_ERR_BAD_FUNCTION);
}

// ---- the processor share manager ------------------------------------------------------------------------
struct Call {
  u16 module;
  u8 proposed;
};
std::vector<Call> g_calls;
u8 accept(u16 module, u8 proposed) {
  g_calls.push_back({module, proposed});
  return proposed;
}
u8 give_up(u16 module, u8 proposed) {
  g_calls.push_back({module, proposed});
  return REMA_RELEASE;
}

// The background task's pass of the share-manager tests: it waits for the next interrupt
// (the power manager's passes are tested above, from a task).
void wait_pass() { cpu_idle(); }

void boot_rema(void (*background_init)() = nullptr) {
  pk_SetBackground(background_init, background_init != nullptr ? wait_pass : nullptr);
  pk_Boot(PkOptions{}, {PkProcess{REMA_PROCESS, 47, 119, s_rema_ResourceManaging, &s_NAMES_REMA}});
  kit_Call(kAs, [] {
    rema0_00Init();
    for (u16 m = 0; m < REMA_NB_MODULES; ++m) rema0_01registerCallbackFunc(m, accept);
  });
  g_calls.clear();
}

u32 word(u16 module, u16 p) { return (u32{module} << 16) | p; }

void ask(u16 module, u16 min, u16 max) {
  kit_Call(kAs, [=] { rema0_02allocateResource(word(module, min), word(module, max)); });
  kit_Run(10 * kMs);
}

TEST(ShareManager, CasesOfTheDesign) {
  boot_rema();
  ask(3, 30, 70);  // audio alone
  EXPECT_EQ(rema_module_table[3].uc_PCurr, 70);
  EXPECT_TRUE(g_calls.empty()) << "no callback: it keeps its maximum";
  EXPECT_EQ(uc_WD_Ctrl, 1) << "70 < 96: the watchdog stays with the background task";
  ask(5, 50, 50);  // a hard share
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].module, 3);
  EXPECT_EQ(g_calls[0].proposed, 50) << "the excess 20 is taken from the audio module";
  EXPECT_EQ(uc_P_HR, 50);
  EXPECT_EQ(uc_P_SR_Curr, 50);

  boot_rema();
  ask(1, 30, 70);
  ask(2, 30, 70);
  EXPECT_EQ(rema_module_table[2].uc_PCurr, 70) << "the newest keeps its maximum";
  EXPECT_EQ(rema_module_table[1].uc_PCurr, 30) << "the older one is reduced to its minimum";

  boot_rema();
  const s32 before = rema_WD_counter;
  ask(4, 96, 96);
  EXPECT_EQ(uc_WD_Ctrl, 0) << "96 %: the manager kicks the watchdog";
  EXPECT_EQ(before, REMA_WD_RELOAD);
  kit_Run(3250 * kFrameNs);
  EXPECT_GT(rema_WD_counter, 0);
  EXPECT_LE(rema_WD_counter, REMA_WD_RELOAD);
  EXPECT_EQ(rema0_05determineSleep(), static_cast<u32>(rema_WD_counter - 1));
  ask(4, REMA_RELEASE, REMA_RELEASE);
  EXPECT_EQ(uc_WD_Ctrl, 1);
  EXPECT_EQ(rema0_05determineSleep(), 0xFFFFFFFFu);
}

TEST(ShareManager, ReleasingAModuleItsCallbackDroppedIsFatal) {
  boot_rema();
  kit_Call(kAs, [] { rema0_01registerCallbackFunc(6, give_up); });
  ask(6, 10, 60);
  ask(7, 80, 80);  // the excess asks module 6 to give back: it gives up
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(rema_module_table[6].b_Active, 0);
  kit_Call(kAs, [] { rema0_02allocateResource(word(6, REMA_RELEASE), word(6, REMA_RELEASE)); });
  kit_Run(50 * kMs);
  EXPECT_EQ(kit_FatalCode() & 0xFFFF00FFu, REMA_ERR_RELEASE_INACTIVE & 0xFFFF00FFu);
}

void start_watchdog() {
  rema0_00Init();
  din2_28InitWDRUnit(1);
}

// A task that takes the processor for 30 virtual seconds: the background task never runs.
void starve(t_ProcessName as) {
  kit_Call(as, [] {
    const u64 until = vtime_now_ns() + 30 * kS;
    while (vtime_now_ns() < until) cpu_delay_ns(kMs);
  }, 40 * kS);
}

TEST(ShareManager, AtFullLoadItKicksTheWatchdogForAStarvedBackgroundTask) {
  boot_rema(start_watchdog);
  ASSERT_TRUE(watchdog_model_running());
  ask(4, 100, 100);
  starve(kAs);
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(watchdog_model_expiries(), 0u) << "the phone did not restart";
}

TEST(ShareManager, BelowFullLoadAStarvedBackgroundTaskLetsTheWatchdogExpire) {
  boot_rema(start_watchdog);
  ask(4, 90, 90);
  starve(kAs);
  EXPECT_EQ(watchdog_model_expiries(), 1u);
}

}  // namespace

// The power manager as the image runs it: the background task's pass, for five seconds
// with nothing else to do. Every pass idles the processor, and the kernel's tick keeps
// time through the idles.
void background_init() {
  dpw0_41InitVar();
  dpw0_4InitContext();
  hen7_74SetRadioTemperatureInDegree(25);
  s_env_MobileState = 1;
  v_l1s_Mode = 2;
}

TEST(PowerManager, RunsAsTheBackgroundTaskAndIdlesBetweenInterrupts) {
  pk_SetBackground(background_init, dpw0_0BackgroundLoop);
  pk_Boot();
  pk_SetBackground(nullptr, nullptr);
  const u32 downs = pdcu_model_power_downs();
  const u32 ticks = Rtk80_14GetTickCounterValue();
  EXPECT_EQ(kit_Run(5 * kS), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_GT(pdcu_model_power_downs() - downs, 500u) << "the processor idles between the frames";
  EXPECT_NEAR(Rtk80_14GetTickCounterValue() - ticks, 5000000 / 9230, 2) << "one tick every two frames";
}
