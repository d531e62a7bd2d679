// The look's timers and system instructions on the kernel: the look (process 54, task 15,
// beside a double of the editor process in whose task the tests run look code), doubles of
// the melody process (which takes the vibrator requests), the cyclic process (the light
// requests) and the display handler, with the TDMA frames ticking the kernel.
//
// Covered: the time-out widget standing still under another screen, look timers by
// milliseconds, the global timer on the compare interrupt of SCTU0 (the timer model's own
// interrupt and status register), the vibration rhythm of an alert that vibrates first and
// then rings, the flag, melody, switch-off and idle-popup instructions, and the tone,
// vibration and light a report brings with it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apps_settings/settings.h"
#include "apps_sms/sms_vib.h"
#include "chip/sctu_backend.h"
#include "display/hsc.h"
#include "env/env.h"
#include "hwlayer/mel.h"
#include "hwlayer/mel_melody.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_globaltimer.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_system.h"
#include "mmi_draw/lk_popup.h"
#include "mmi_draw/lk_timeout.h"
#include "lk_testkit.h"
#include "platform/bus.h"
#include "process_kit.h"
#include "supervisor/appi_ops.h"

namespace {

constexpr t_ProcessName kEdp = 58;
constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u8 kTimerVib = 22, kTimerVibMelOnce = 23, kTimerIndicator = 51, kTimer2ndIndicator = 63,
             kTimerLowBattery = 65, kTimerDisplay = 2;

// The kernel gives a one-shot timer one more tick than asked: the tick under way.
constexpr u32 kTickUnderWay = 1;

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

void boot() { lk_kit_Boot({kEdp}, {MEL_PROCESS, CYC_PROCESS, HSC_PROCESS}, true); }

u32 ticks_left(t_TimerID id) {
  u32 v = 0;
  in_look([&] { v = RtkTimerExtractValue(id); });
  return v;
}

double now_ms() { return double(vtime_now_ns()) / double(kMs); }

TEST(LookTimersByMs, MillisecondsToTicks) {
  struct Row {
    u64 ms;
    u32 ticks;
  };
  // (ms x 1000 / 4615) / 2 + 1, each division truncating; the precision of a start is
  // ticks(ms / 100).
  for (const Row& r : {Row{500, 55}, Row{1000, 109}, Row{1000 / 100, 2}, Row{0, 1}, Row{300000, 32503},
                       Row{300000 / 100, 326}}) {
    EXPECT_EQ(lk2_MsToTicks(r.ms), r.ticks) << r.ms << " ms";
  }
}

// A report of 3,000 ms covered by another screen after 1,000 ms and uncovered 10 s later
// closes about 2,000 ms after it comes back: its time stood still while it was stored.
TEST(LookTimersByMs, TheTimeoutStandsStillWhileItsScreenIsCovered) {
  boot();
  constexpr t_TimerID id = 0x36364A;
  in_look([] { lk6_look_timeout_register(id, 3000); });
  EXPECT_EQ(ticks_left(id), lk2_MsToTicks(3000) + kTickUnderWay);
  kit_Run(1000 * kMs);
  in_look([] { lk6_0StoreContext(LK_CTX_NOCALL, 0); });
  EXPECT_EQ(ticks_left(id), 0u) << "the covered screen's timer stops";
  kit_Run(10000 * kMs);
  EXPECT_EQ(ticks_left(id), 0u);
  in_look([] { ASSERT_EQ(lk6_1RestoreContext(LK_CTX_NOCALL, 0), 1); });
  const double back = now_ms();
  const u32 left = ticks_left(id);
  EXPECT_NEAR(double(left) * RTK_TICK_US / 1000.0, 2000.0, 20.0) << left << " ticks left";
  ASSERT_TRUE(kit_RunUntil([&] { return ticks_left(id) == 0; }, 3000 * kMs, 5 * kMs));
  EXPECT_NEAR(now_ms() - back, 2000.0, 30.0);

  // Stopping the time-out clears it, and its timer with it.
  in_look([] {
    lk6_look_timeout_register(id, 3000);
    lk6_look_timeout_stop(id);
  });
  EXPECT_EQ(ticks_left(id), 0u);
  // No timer or no duration: nothing is registered or started.
  in_look([] {
    lk6_look_timeout_register(0, 3000);
    lk6_look_timeout_register(id, 0);
    EXPECT_EQ(lk6_GetRestoreData(RESTORE_TIMEOUT, LKWDG_NO_SLOT), nullptr);
  });
  EXPECT_EQ(ticks_left(id), 0u);
}

// The indicator flashes only while the display is awake; other look timers start whatever
// the display does.
TEST(LookTimersByMs, TheIndicatorFlashStartsOnlyWhileTheDisplayIsAwake) {
  boot();
  struct Row {
    u8 timer;
    u8 asleep;
    u32 ticks;  // 0: not started
  };
  for (const Row& r : {Row{kTimerIndicator, 1, 0}, Row{kTimerIndicator, 0, 55 + kTickUnderWay},
                       Row{kTimer2ndIndicator, 1, 0}, Row{kTimer2ndIndicator, 0, 55 + kTickUnderWay},
                       Row{kTimerDisplay, 1, 55 + kTickUnderWay}}) {
    const t_TimerID id = lk_TimerId(r.timer);
    in_look([&] {
      gs_look.v_MainActiveState = r.asleep;
      lk_StartTimer(id, 500);
      EXPECT_EQ(RtkTimerExtractValue(id), r.ticks) << int(r.timer) << " asleep " << int(r.asleep);
      lk_StopTimer(id);
      gs_look.v_MainActiveState = 0;
    });
  }
}

// ---- the global timer -------------------------------------------------------------------------------------
constexpr u32 kSctuCrEnabledBits = 0xC;  // compare channel 0 and its interrupt

u32 sctu0_cr() { return hw_read16(0x50409000); }

// With the count-down running, 23 compare interrupts count 1 s and 35,000 us; the event
// is acknowledged by each interrupt (the status bit does not stay set). With neither the
// count-down nor the stopwatch running the first full second stops the timer.
TEST(LookGlobalTimer, CountsFortyFiveMillisecondsAnInterrupt) {
  struct Row {
    u8 countdown;
    u64 run_ms;
    u32 ms, sec;
    bool running;
  };
  for (const Row& r : {Row{1, 1040, 1035, 1, true}, Row{0, 1000, 990, 0, true}, Row{0, 1040, 0, 0, false},
                       Row{0, 3000, 0, 0, false}}) {
    boot();
    in_look([&] {
      fTimerOn = r.countdown;
      lk_StartGlobalTimer();
    });
    kit_Run(r.run_ms * kMs);
    in_look([&] {
      EXPECT_EQ(lk_GetGlobalTimerCount(GLOBALTICK_MILISEC), r.ms) << r.run_ms << " ms";
      EXPECT_EQ(lk_GetGlobalTimerCount(GLOBALTICK_SEC), r.sec);
      EXPECT_EQ(lk_GetGlobalTimerCount(GLOBALTICK_MICROSEC), r.ms * 1000);
      EXPECT_EQ(lk_GetGlobalTimerCount(GLOBALTICK_100MILISEC), r.ms / 100);
      EXPECT_EQ(lk_GetGlobalTimerCount(GLOBALTICK_10MILISEC), r.ms / 10);
      EXPECT_EQ(lk_GetGlobalTimerCount(5), 0u);
      EXPECT_EQ((sctu0_cr() & kSctuCrEnabledBits) == kSctuCrEnabledBits, r.running);
      EXPECT_EQ(sctu_model_status(0) & 0x2u, 0u) << "the compare event is acknowledged";
      lk_StopGlobalTimer();
    });
  }
}

// ---- the vibration rhythm --------------------------------------------------------------------------------
struct VibEvent {
  double ms;
  u8 command;
};

// An incoming call of alert type 3 vibrates 2 s on and 1.5 s off; once the third on phase
// has ended the rising ringtone starts at volume 1, the vibrator stops and the ring's
// slide-up timer runs.
TEST(LookVibration, AlertTypeThreeVibratesThenRings) {
  boot();
  std::vector<VibEvent> events;
  g_kit_script = [&](const t_MsgHeader* m) {
    if (m->v_OperationType == MOBI_MEL_MULTIPOLY_MELODY_REQ)
      events.push_back({now_ms(), reinterpret_cast<const u8*>(m)[sizeof(t_MsgHeader)]});
  };
  u32 starts_before = 0;
  double t0 = 0;
  in_look([&] {
    starts_before = v_mel_StartRequests;
    gv_alert_type = 3;
    mmi_melody = 151;
    t0 = now_ms();
    mmi_vibration_on_for_incoming_call_sms();
    lk_StartTimer(lk_TimerId(kTimerVib), 2000);
  });
  kit_Run(12000 * kMs);
  g_kit_script = nullptr;
  // On 2,000 ms, off 1,500 ms, on, off, on; each phase lasts the kernel ticks of its
  // milliseconds and the tick under way.
  const u32 phases[] = {0, 2000, 1500, 2000, 1500, 2000};
  const u8 commands[] = {VIBRATOR_ON, VIBRATOR_OFF, VIBRATOR_ON, VIBRATOR_OFF, VIBRATOR_ON,
                         VIBRATOR_OFF};
  std::vector<VibEvent> expected;
  double at = 0;
  for (size_t i = 0; i < std::size(phases); ++i) {
    if (phases[i] != 0) at += (lk2_MsToTicks(phases[i]) + kTickUnderWay) * (RTK_TICK_US / 1000.0);
    expected.push_back({at, commands[i]});
  }
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(events[i].ms - t0, expected[i].ms, 10.0) << "phase change " << i;
    EXPECT_EQ(events[i].command, expected[i].command) << "phase change " << i;
  }
  in_look([&] {
    EXPECT_EQ(v_mel_StartRequests, starts_before + 1);
    EXPECT_EQ(v_mel_LastStartId, 151);
    EXPECT_EQ(v_mel_LastStartLevel, 1);
    EXPECT_EQ(mmi_vib_counter, 3);
    EXPECT_EQ(mmi_melody, 0);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(kTimerVib)), 0u) << "the rhythm has ended";
  });
}

// ---- instructions -----------------------------------------------------------------------------------------
u8 run(const t_mcc& instruction) {
  u8 result = 0;
  in_look([&] {
    gs_look.s_me.p_mcc = &instruction;
    result = lkmcc1_RunMccProc(instruction.v_ctrl_code, &gs_look.s_me);
  });
  return result;
}

t_mcc flag(u8 op, bool set, u32 mask) {
  return t_mcc{op, 0, static_cast<u16>(set ? 1 : 0), static_cast<u16>(mask >> 16), static_cast<u16>(mask & 0xFFFF),
               nullptr, 0};
}

// Clearing the in-call flag alone ends the call's stored screens; clearing it with other
// bits, or setting it, keeps them. The second and lock words are changed the same way.
TEST(LookInstructions, FlagsAndTheInCallContexts) {
  struct Row {
    u8 op;
    bool set;
    u32 mask;
    u8 contexts_after;
  };
  boot();
  for (const Row& r : {Row{MCC_FLAG, false, FL_INCALL, 0}, Row{MCC_FLAG, false, FL_INCALL | 0x100, 1},
                       Row{MCC_FLAG, true, FL_INCALL, 1}, Row{MCC_2ND_FLAG, false, FL_INCALL, 1},
                       Row{MCC_LOCK_FLAG, false, FL_INCALL, 1}}) {
    in_look([] {
      lk6_2ClearContext(LK_CTX_INCALL);
      gs_look.v_flag = gs_look.v_flag2 = gs_look.v_LockFlag = FL_INCALL | 0x100 | 0x10000;
      lk6_0StoreContext(LK_CTX_INCALL, 0);
      ASSERT_EQ(lk6_GetIndexContextInCall(), 1);
    });
    const t_mcc in[] = {flag(r.op, r.set, r.mask), {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
    EXPECT_EQ(run(in[0]), 0);
    in_look([&] {
      EXPECT_EQ(lk6_GetIndexContextInCall(), r.contexts_after) << int(r.op) << " mask " << r.mask;
      u32& word = r.op == MCC_FLAG ? gs_look.v_flag : r.op == MCC_2ND_FLAG ? gs_look.v_flag2 : gs_look.v_LockFlag;
      const u32 expect = r.set ? (FL_INCALL | 0x100 | 0x10000) : (FL_INCALL | 0x100 | 0x10000) & ~r.mask;
      EXPECT_EQ(word, expect);
      EXPECT_EQ(gs_look.s_me.p_mcc, &in[1]) << "goes on with the next instruction";
    });
  }
}

// The power-off tone plays only while the power tone setting lets it (0); the melody
// instruction's vibrator stop switches the vibrator off and clears its flag.
TEST(LookInstructions, MelodyTonesAndTheVibratorStop) {
  boot();
  struct Row {
    u16 id;
    u8 action;
    u8 power_onoff;
    bool started;
  };
  for (const Row& r : {Row{198, 2, 0, true}, Row{198, 2, 1, false}, Row{184, 2, 1, true}, Row{183, 2, 0, false},
                       Row{20, 0, 1, true}}) {
    u32 before = 0;
    in_look([&] {
      gv_power_onoff = r.power_onoff;
      before = v_mel_StartRequests;
    });
    const t_mcc in{MCC_MELODY, 0, r.action, 0, 0, nullptr, 0};
    t_mcc m = in;
    m.v_attrib1 = static_cast<u8>(r.id);
    EXPECT_EQ(run(m), 0);
    in_look([&] {
      EXPECT_EQ(v_mel_StartRequests != before, r.started) << "melody " << r.id << " power tone " << int(r.power_onoff);
      if (r.started) {
        EXPECT_EQ(v_mel_LastStartId, r.id);
      }
    });
  }
  kit_ClearLog();
  in_look([] {
    mmi_vib_on_flag = 1;
    lk_StartTimer(lk_TimerId(kTimerVib), 1000);
  });
  EXPECT_EQ(run(t_mcc{MCC_MELODY, 0, 4, 0, 0, nullptr, 0}), 0);
  kit_Run(5 * kMs);
  const auto vib = kit_Received(MEL_PROCESS, MOBI_MEL_MULTIPOLY_MELODY_REQ);
  ASSERT_EQ(vib.size(), 1u);
  EXPECT_EQ(vib[0].byte(sizeof(t_MsgHeader)), VIBRATOR_OFF);
  EXPECT_EQ(ticks_left(lk_TimerId(kTimerVib)), 0u);
  in_look([] { EXPECT_EQ(mmi_vib_on_flag, 0); });
}

// Switching off empties the deferred store.
TEST(LookInstructions, SwitchOffEmptiesTheDeferredStore) {
  boot();
  in_look([] {
    void* block = RtkGetMemory(16);
    t_mes mes{};
    mes.v_OperationType = 0x3901;
    mes.v_Inparam = block;
    ASSERT_EQ(lk5_0StoreMsg(&mes), 1);
    RtkReleaseMemory(block);
    ASSERT_EQ(lk5_StoredCount(), 1);
  });
  EXPECT_EQ(run(t_mcc{MCC_SWITCH_OFF, 0, 0, 0, 0, nullptr, 0}), 0);
  in_look([] { EXPECT_EQ(lk5_StoredCount(), 0); });
}

// The idle popup waits; a timer during the wait closes it and asks for the idle screen.
TEST(LookInstructions, ATimerClosesTheIdlePopup) {
  boot();
  const t_mcc in{MCC_IDLE_POPUP, 0, 0, 0, 0, nullptr, 0};
  EXPECT_EQ(run(in), 1);
  in_look([] {
    EXPECT_EQ(gs_look.s_me.v_State, MCC_IDLE_POPUP_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 0x3F);
    gs_look.v_UpdateIdleScreen = 0;
    s_mes = t_mes{};
    s_mes.v_IsTimer = true;
    s_mes.v_TimerID = lk_TimerId(kTimerDisplay);
    p_mes = &s_mes;
    EXPECT_EQ(lkmcc1_RunMccProc(MCC_IDLE_POPUP_S, &gs_look.s_me), 2);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    EXPECT_EQ(gs_look.v_UpdateIdleScreen, 1);
  });
}

// Keys in the idle popup's wait move the band, leave a key to the idle screen, or close it.
TEST(LookInstructions, IdlePopupKeys) {
  boot();
  const t_mcc in{MCC_IDLE_POPUP, 0, 0, 0, 0, nullptr, 0};
  EXPECT_EQ(run(in), 1);
  in_look([] {
    t_IdlePopupData d{};
    d.s_CommonData.v_Count = 1;
    lk_SetIdlePopup(&gs_IdlePopup, IDLE_POPUP_CALL, &d);
    lk_SetIdlePopup(&gs_IdlePopup, IDLE_POPUP_MESSAGES, &d);
    auto key = [](u8 k) {
      s_mes = t_mes{};
      s_mes.v_OperationType = APPI_EDP_KEY_INFO_IND;
      s_mes.v_MessageType = LK_MSG_IND;
      s_mes.v_KeyInfo = k;
      p_mes = &s_mes;
      return lkmcc1_RunMccProc(gs_look.s_me.v_State, &gs_look.s_me);
    };
    EXPECT_EQ(key(HKBD_KEY_RIGHT), 1);
    EXPECT_EQ(gs_IdlePopup.v_CurPopup, 1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_IDLE_POPUP_S);
    EXPECT_EQ(key(HKBD_KEY_END), 1);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    EXPECT_EQ(gs_look.v_UpdateIdleScreen, 1);
    EXPECT_EQ(gs_IdlePopup.v_DisplayFlag, 0);
    EXPECT_EQ(gs_IdlePopup.v_NbPopup, 2);
    gs_look.s_me.v_State = MCC_IDLE_POPUP_S;
    EXPECT_EQ(key(HKBD_KEY_DIGIT), 2) << "the idle screen takes a digit";
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    lk_InitIdlePopup(&gs_IdlePopup);
  });
}

// ---- the report's tone, vibration and light --------------------------------------------------------------
struct Light {
  u32 on, dim;
};
Light last_light() {
  const auto l = kit_Received(CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ);
  if (l.empty()) return {0xDEAD, 0xDEAD};
  return {l.back().word(sizeof(t_MsgHeader)), l.back().word(sizeof(t_MsgHeader) + 4)};
}

// A report asks the melody process for its tone (188 information, 189 error; a low-battery
// report 112 at volume 2 in a call, else 186) both when it is prepared and when it is shown
// with its tone; with the key-tone volume at 0 it vibrates once instead; the light follows
// the report type.
TEST(LookReport, ToneVibrationAndLight) {
  boot();
  struct Row {
    u8 type;
    bool call;
    u8 keytone;
    u16 melody;  // prepared: 0 none
    u8 level, priority;
    u16 shown;   // the tone of the report shown with its tone: 0 none
    bool vibrates;
    Light light;
  };
  const Light settings{15000, 10000};
  for (const Row& r : {Row{REPORTTYPE_INFO, false, 3, 188, 3, 5, 188, false, settings},
                       Row{REPORTTYPE_ERROR, false, 3, 189, 3, 5, 189, false, settings},
                       Row{REPORTTYPE_LOW_BATTERY, true, 3, 112, 2, 2, 112, false, settings},
                       Row{REPORTTYPE_LOW_BATTERY, false, 3, 186, 3, 5, 186, false, settings},
                       Row{REPORTTYPE_INFO, false, 0, 0, 0, 0, 188, true, settings},
                       Row{REPORTTYPE_KEYLOCK, false, 3, 188, 3, 5, 0, false, {3000, 5000}},
                       Row{REPORTTYPE_KEYLOCK_TYPE1, false, 3, 0, 0, 0, 0, false, {0, 4000}}}) {
    kit_ClearLog();
    u32 before = 0;
    in_look([&] {
      gs_look.v_flag = r.call ? FL_INCALL : 0;
      keytone_volume = r.keytone;
      gv_MainLcdLight = 0;
      mmi_vib_on_flag = 0;
      before = v_mel_StartRequests;
      lkwdg_PresetPopup(r.type);
      EXPECT_EQ(v_CurrentReportType, r.type);
      if (r.melody != 0) {
        EXPECT_EQ(v_mel_LastStartId, r.melody) << "prepared type " << int(r.type);
        EXPECT_EQ(v_mel_LastStartLevel, r.level);
        EXPECT_EQ(v_mel_LastStartPriority, r.priority);
      } else {
        EXPECT_EQ(v_mel_StartRequests, before) << "type " << int(r.type);
      }
      EXPECT_EQ(mmi_vib_on_flag, r.vibrates ? 1 : 0);
      EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(kTimerVibMelOnce)), r.vibrates ? 109u + kTickUnderWay : 0u);
      if (r.type == REPORTTYPE_LOW_BATTERY) {
        EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(kTimerLowBattery)), 32503u + kTickUnderWay);
      }
      RtkStopTimer(lk_TimerId(kTimerVibMelOnce));
      RtkStopTimer(lk_TimerId(kTimerLowBattery));
    });
    kit_Run(5 * kMs);
    EXPECT_EQ(kit_Count(MEL_PROCESS, MOBI_MEL_MULTIPOLY_MELODY_REQ), r.vibrates ? 1u : 0u);
    const Light l = last_light();
    EXPECT_EQ(l.on, r.light.on) << "type " << int(r.type);
    EXPECT_EQ(l.dim, r.light.dim) << "type " << int(r.type);
    // Shown with its tone: the report's own melody (the key-lock reports have none).
    in_look([&] {
      before = v_mel_StartRequests;
      lk_DisplayReport(r.type, "Saved", 0, 0, 1);
      EXPECT_EQ(v_mel_StartRequests, before + (r.shown != 0 ? 1 : 0)) << "shown type " << int(r.type);
      if (r.shown != 0) {
        EXPECT_EQ(v_mel_LastStartId, r.shown);
      }
      gs_look.v_flag = 0;
    });
  }
}

}  // namespace
