// The look's services on the kernel: the look (54) and the real editor process (58) in task
// 15; doubles of the display handler (35), the keypad handler (34) and the cyclic process
// (31) in task 14 take what the services send. Tests run look code in the look's task.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "apps_camera/camera.h"
#include "apps_media/mp.h"
#include "apps_settings/settings.h"
#include "display/hsc.h"
#include "env/env.h"
#include "hwlayer/mel.h"
#include "keypad/hkbd.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_editor/edp.h"
#include "mmi_draw/lkwdg.h"
#include "process_kit.h"
#include "startup/din_int.h"

namespace {

t_FsmCtx s_PROCESS_LOOK, s_PROCESS_EDP;
constexpr t_ProcessName kInLook = 200;  // a double in the look's task, in which tests run look code

void boot() {
  KitOptions o;
  s_PROCESS_LOOK = t_FsmCtx{};
  s_PROCESS_EDP = t_FsmCtx{};
  o.tasks = {
      {15, 100,
       [] {
         lk0_0InitLook();
         edp0_0Init();
       },
       {{{.p_FsmPointer = &s_PROCESS_LOOK}, a_lk_StandbyLook, RTK_PROCESS_FSM, LK_PROCESS, &s_NAMES_MMI},
        {{.p_FsmPointer = &s_PROCESS_EDP}, s_edp_Idle, RTK_PROCESS_FSM, EDP_PROCESS, &s_NAMES_EDP}},
       {kInLook}},
      {14, 150, nullptr, {}, {HSC_PROCESS, HKBD_PROCESS, CYC_PROCESS}},
  };
  o.frames = false;  // the running clock stays as the tests set it
  o.before_tasks = [] { RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1); };
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

// Runs fn in the look's task (as the look), then lets the messages it sent arrive.
void in_look(std::function<void()> fn) {
  ASSERT_TRUE(kit_Call(kInLook, std::move(fn)));
  kit_Run(5 * VTIME_NS_PER_MS);
}

// ---- refresh --------------------------------------------------------------------------------------------
TEST(LookRefresh, TheRequestIsTwentyBytesAndWaitsForAFullScreenUnlessPaused) {
  boot();
  in_look([] {
    lkoem31_SetLcdInvalidateLevel(LKOEM_LCD_WAIT_FULL);
    lkoem31_LcdInvalidate(10, 20, 100, 50, 0, 0);  // partial before any full: dropped
  });
  EXPECT_EQ(kit_Count(HSC_PROCESS, HSC_INVALIDATE_REQ), 0u);
  in_look([] {
    lkoem31_LcdInvalidate(0, 0, 240, 320, 7, 0);
    lkoem31_LcdInvalidate(10, 20, 100, 50, 0, 0);
  });
  const std::vector<KitMessage> sent = kit_Received(HSC_PROCESS, HSC_INVALIDATE_REQ);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes.size(), 20u);
  EXPECT_EQ(sent[0].word(0) & 0xFFFF, 20u) << "the header's length";
  EXPECT_EQ(sent[0].word(8), 0u | (0u << 16));
  EXPECT_EQ(sent[0].word(12), 240u | (320u << 16));
  EXPECT_EQ(sent[0].byte(16) | (sent[0].byte(17) << 8), 0) << "v_format is not filled";
  EXPECT_EQ(sent[0].byte(18), 7) << "the caller's value";
  EXPECT_EQ(sent[0].byte(19), 0) << "a normal request";
  EXPECT_EQ(sent[1].word(8), 10u | (20u << 16));
  EXPECT_EQ(sent[1].word(12), 100u | (50u << 16));
  u8 level = 0;
  in_look([&] {
    level = lkoem31_GetLcdInvalidateLevel();
    lkoem31_SetLcdInvalidateLevel(LKOEM_LCD_PAUSED);
    lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
    lkoem31_LcdInvalidate(10, 20, 100, 50, 0, 0);
  });
  EXPECT_EQ(level, LKOEM_LCD_NORMAL) << "the full-screen request opened the level";
  EXPECT_EQ(kit_Count(HSC_PROCESS, HSC_INVALIDATE_REQ), 2u) << "paused: nothing sent";
}

TEST(LookRefresh, FullScreenIsEitherOrientation) {
  struct Case {
    u16 x, y, w, h;
    u8 full;
  };
  const Case cases[] = {{0, 0, 240, 320, 1}, {0, 0, 320, 240, 1}, {0, 1, 240, 320, 0}, {0, 0, 240, 319, 0}};
  for (const Case& c : cases) EXPECT_EQ(lkoem31_CheckIsFullScreen(c.x, c.y, c.w, c.h), c.full) << c.w << "x" << c.h;
}

// ---- keypad configurations ---------------------------------------------------------------------------------
using Pairs = std::vector<std::pair<u8, u8>>;

Pairs pairs_of(const KitMessage& m) {
  Pairs p;
  for (u32 i = 0; i < m.byte(9); ++i) p.emplace_back(m.byte(10 + 2 * i), m.byte(11 + 2 * i));
  return p;
}

constexpr u8 N = HKBD_NORMAL_MODE, D = HKBD_DTMF_MODE, Rp = HKBD_REPEAT_MODE, Rl = HKBD_RELEASE_MODE,
             M3 = HKBD_MULTIMEDIA3_MODE, M4 = HKBD_MULTIMEDIA4_MODE;

struct KbdCase {
  u8 config;
  u8 in_force;  // gv_KbdConfig after it
  Pairs pairs;  // what the keypad handler is asked, in order
};
// In portrait, under the default theme, with no browser page.
const KbdCase kKbdCases[] = {
    {KBD_MAIN_MENU, KBD_MAIN_MENU,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_CLEAR, Rl}, {HKBD_KEY_UP, M4}, {HKBD_KEY_DOWN, M4}, {HKBD_KEY_LEFT, M4}, {HKBD_KEY_RIGHT, M4},
      {HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_VOLDOWN, Rp}}},
    {KBD_GETKEY_INCALL, KBD_GETKEY_INCALL,
     {{HKBD_KEY_DIGIT, D}, {HKBD_KEY_STAR, D}, {HKBD_KEY_HASH, D}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N},
      {HKBD_KEY_LEFT, Rl}, {HKBD_KEY_RIGHT, Rl}}},
    {KBD_DSP_TEXT, KBD_NORMAL,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_OK, N}, {HKBD_KEY_LEFT, N}, {HKBD_KEY_RIGHT, N},
      {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_DIGIT, N},
      {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_CAMERA, Rl}, {HKBD_KEY_OK, N}, {0, N}, {0, N}, {0, N},
      {0, N}, {0, N}, {0, Rl}}},
    {KBD_CAM_PREVIEW, KBD_CAM_PREVIEW,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_OK, D}, {HKBD_KEY_CAMERA, D}, {HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_LEFT, Rp},
      {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_VOLUP, D}, {HKBD_KEY_VOLDOWN, D}, {HKBD_KEY_CLEAR, Rl}, {0, D}, {0, N},
      {0, N}, {0, N}, {0, D}, {0, D}}},
    {KBD_FM_MAIN_TUNING, KBD_FM_MAIN_TUNING,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N},
      {HKBD_KEY_UP, HKBD_FMRADIO_MODE}, {HKBD_KEY_DOWN, HKBD_FMRADIO_MODE}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N},
      {HKBD_KEY_HASH, N}, {HKBD_KEY_LEFT, Rl}, {HKBD_KEY_RIGHT, Rl}, {HKBD_KEY_CLEAR, Rl}}},
    {KBD_VIDEO_KEY, KBD_VIDEO_KEY,
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_DIGIT, N}, {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N},
      {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_CAMERA, Rl}, {HKBD_KEY_CLEAR, Rl}, {HKBD_KEY_UP, N},
      {HKBD_KEY_DOWN, N}, {HKBD_KEY_LEFT, M3}, {HKBD_KEY_RIGHT, M3}, {0, N}, {0, M3}, {0, M3}, {0, M3}, {0, M3}}},
    {KBD_PB_CG_SEARCH, KBD_PB_CG_SEARCH,
     {{HKBD_KEY_UP, Rp}, {HKBD_KEY_DOWN, Rp}, {HKBD_KEY_RIGHT, Rp}, {HKBD_KEY_LEFT, Rp}}},
    {KBD_CALCULATOR, KBD_CALCULATOR,
     {{HKBD_KEY_OK, D}, {HKBD_KEY_LEFT, D}, {HKBD_KEY_RIGHT, D}, {HKBD_KEY_UP, D}, {HKBD_KEY_DOWN, D},
      {HKBD_KEY_VOLUP, D}, {HKBD_KEY_VOLDOWN, D}, {HKBD_KEY_STAR, D}, {HKBD_KEY_HASH, D}}},
    {40, KBD_NORMAL,  // beyond the configurations: the normal one
     {{HKBD_KEY_SOFTKEY1, N}, {HKBD_KEY_SOFTKEY2, N}, {HKBD_KEY_OK, N}, {HKBD_KEY_LEFT, N}, {HKBD_KEY_RIGHT, N},
      {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}, {HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_DIGIT, N},
      {HKBD_KEY_STAR, N}, {HKBD_KEY_HASH, N}, {HKBD_KEY_CAMERA, Rl}, {HKBD_KEY_OK, N}, {0, N}, {0, N}, {0, N},
      {0, N}, {0, N}, {0, Rl}}},
};

// The editor process hands each configuration on to the keypad handler as its mode request
// (mode byte 10, the pairs); the keypad handler's own treatment of it is in the second test.
TEST(LookKeys, EachConfigurationSendsItsKeyModePairsThroughTheEditorProcess) {
  boot();
  for (const KbdCase& c : kKbdCases) {
    SCOPED_TRACE(int(c.config));
    kit_ClearLog();
    u8 in_force = 0xFF, script_copy = 0xFF;
    in_look([&] {
      lkoem61_SetKeyBoard(c.config);
      in_force = gv_KbdConfig;
      script_copy = gs_look.s_me.v_KbdConfig;
    });
    EXPECT_EQ(in_force, c.in_force);
    EXPECT_EQ(script_copy, c.in_force);
    const std::vector<KitMessage> sent = kit_Received(HKBD_PROCESS, HKBD_SET_MODE_REQ);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 8 + 2 + 2 * c.pairs.size());
    EXPECT_EQ(sent[0].byte(8), HKBD_USER_KEY_MODE);
    EXPECT_EQ(pairs_of(sent[0]), c.pairs);
  }
}

TEST(LookKeys, TheSameConfigurationTwiceSendsOnceExceptInCall) {
  boot();
  in_look([] {
    lkoem61_SetKeyBoard(KBD_MAIN_MENU);
    lkoem61_SetKeyBoard(KBD_MAIN_MENU);
  });
  EXPECT_EQ(kit_Count(HKBD_PROCESS, HKBD_SET_MODE_REQ), 1u);
  in_look([] {
    lkoem61_SetKeyBoard(KBD_GETKEY_INCALL);
    lkoem61_SetKeyBoard(KBD_GETKEY_INCALL);
  });
  EXPECT_EQ(kit_Count(HKBD_PROCESS, HKBD_SET_MODE_REQ), 3u);
  // The normal configuration does not break into a call's.
  in_look([] {
    gs_look.v_flag |= FL_INCALL;
    lkoem61_SetKeyBoard(KBD_NORMAL);
  });
  EXPECT_EQ(kit_Count(HKBD_PROCESS, HKBD_SET_MODE_REQ), 3u);
}

TEST(LookKeys, WithTheKeyLockOnEveryConfigurationCollapses) {
  boot();
  in_look([] { lkoem61_SetKeyLock(1); });
  // The lock is reported to the cyclic process and sets its own modes.
  const std::vector<KitMessage> ind = kit_Received(CYC_PROCESS, MOBI_CYC_KEYLOCK_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].bytes.size(), 12u);
  EXPECT_EQ(ind[0].byte(8), 1);
  std::vector<KitMessage> modes = kit_Received(HKBD_PROCESS, HKBD_SET_MODE_REQ);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(pairs_of(modes[0]), (Pairs{{HKBD_KEY_VOLUP, Rl}, {HKBD_KEY_VOLDOWN, Rl}, {HKBD_KEY_STAR, Rl}}));

  struct Case {
    u8 config, in_force;
  };
  const Case cases[] = {{KBD_CAMERA_MENU, KBD_KEY_LOCK}, {KBD_NONE, KBD_NORMAL},     {KBD_MAIN_MENU, KBD_KEY_LOCK},
                        {KBD_DSP_TEXT, KBD_NORMAL},      {KBD_CALCULATOR, KBD_KEY_LOCK}, {28, KBD_NORMAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.config));
    kit_ClearLog();
    u8 in_force = 0xFF, locked = 0;
    in_look([&] {
      lkoem61_SetKeyBoard(c.config);
      in_force = gv_KbdConfig;
      locked = lkoem61_CheckKeyLockState();
    });
    EXPECT_EQ(in_force, c.in_force);
    EXPECT_EQ(locked, 1);
    modes = kit_Received(HKBD_PROCESS, HKBD_SET_MODE_REQ);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(pairs_of(modes[0]),
              (Pairs{{HKBD_KEY_VOLUP, N}, {HKBD_KEY_VOLDOWN, N}, {HKBD_KEY_UP, N}, {HKBD_KEY_DOWN, N}}));
  }
  // Unlocked in the main menu: the volume keys repeat again, star normal.
  kit_ClearLog();
  in_look([] {
    gv_KbdConfig = KBD_MAIN_MENU;
    lkoem61_SetKeyLock(0);
  });
  EXPECT_EQ(kit_Received(CYC_PROCESS, MOBI_CYC_KEYLOCK_IND).at(0).byte(8), 0);
  EXPECT_EQ(pairs_of(kit_Received(HKBD_PROCESS, HKBD_SET_MODE_REQ).at(0)),
            (Pairs{{HKBD_KEY_VOLUP, Rp}, {HKBD_KEY_VOLDOWN, Rp}, {HKBD_KEY_STAR, N}}));
}

// ---- key tones ------------------------------------------------------------------------------------------
struct ToneCase {
  const char* what;
  u8 style;       // gv_keytone_alert
  u8 tone;        // asked of lkoem11_BlackUIPlayKeyTone
  u8 key;
  u8 call_state;  // 0 no call; else a call in this state (and the look in call)
  u16 melody;     // what the melody process is asked; 0 nothing
  u8 priority;
};
const ToneCase kToneCases[] = {
    {"beep: up", 0, 76, HKBD_KEY_UP, 0, 79, 3},
    {"beep: OK selects", 0, 76, HKBD_KEY_OK, 0, 79, 3},
    {"beep: send activates", 0, 76, HKBD_KEY_SEND, 0, 78, 3},
    {"beep: end deactivates", 0, 76, HKBD_KEY_END, 0, 78, 3},
    {"beep: a digit key's plain tone", 0, 76, HKBD_KEY_DIGIT, 0, 76, 3},
    {"xylophone: OK selects", 1, 76, HKBD_KEY_OK, 0, 216, 4},
    {"xylophone: back", 1, 76, HKBD_KEY_SOFTKEY2, 0, 217, 4},
    {"xylophone: up on the idle screen activates", 1, 76, HKBD_KEY_UP, 0, 218, 4},
    {"xylophone: camera activates", 1, 76, HKBD_KEY_CAMERA, 0, 218, 4},
    {"xylophone: clear", 1, 76, HKBD_KEY_CLEAR, 0, 211, 4},
    {"flash: no menu tone", 2, 76, HKBD_KEY_OK, 0, 0, 0},
    {"beep: error beep on clear", 0, 108, HKBD_KEY_CLEAR, 0, 79, 3},
    {"beep: error beep on another key", 0, 108, HKBD_KEY_OK, 0, 76, 3},
    {"beep: in an incoming call the plain tone", 0, 76, HKBD_KEY_OK, 1, 76, 3},
    {"beep: in an active call the menu tone", 0, 76, HKBD_KEY_OK, 2, 79, 3},
    {"xylophone: in an incoming call the plain tone", 1, 76, HKBD_KEY_OK, 1, 76, 3},
    {"beep: a digit tone in an active call", 0, 120, HKBD_KEY_DIGIT, 2, 0, 0},
};

void reset_tone_state() {
  gs_look.v_flag &= ~FL_INCALL;
  cal4_InitTable();
  gs_KeyLockInfo = {};
  gs_SoundInfo = {};
  gv_FmPressKeyToRadioON = 0;
  gv_ArmStatus = 0;
  NoKeyBeep = 0;
  mmi_quiet_mode_onoff = 0;
  keytone_volume = 3;
  gv_keytone_alert = 0;
  gv_set_SoundPlayAllowed = 1;
  gv_set_QuietMode = 0;
}

TEST(LookKeyTones, StyleKeyAndCallStateChooseTheMelody) {
  boot();
  for (const ToneCase& c : kToneCases) {
    SCOPED_TRACE(c.what);
    u32 asked = 0;
    in_look([&] {
      reset_tone_state();
      s_me_save.v_State = MCC_ZERO_S;  // the idle screen
      gv_keytone_alert = c.style;
      if (c.call_state != 0) {
        gs_look.v_flag |= FL_INCALL;
        cal4_SetCallState(0, c.call_state);
      }
      const u32 before = v_mel_StartRequests;
      lkoem11_BlackUIPlayKeyTone(c.tone, c.key, 0);
      asked = v_mel_StartRequests - before;
    });
    if (c.melody == 0) {
      EXPECT_EQ(asked, 0u);
      continue;
    }
    ASSERT_EQ(asked, 1u);
    EXPECT_EQ(v_mel_LastStartId, c.melody);
    EXPECT_EQ(v_mel_LastStartPriority, c.priority);
    EXPECT_EQ(v_mel_LastStartLevel, 3) << "the key-tone volume";
  }
  // Mode 2 chooses but plays nothing.
  u32 asked = 1;
  in_look([&] {
    reset_tone_state();
    const u32 before = v_mel_StartRequests;
    lkoem11_BlackUIPlayKeyTone(76, HKBD_KEY_OK, 2);
    asked = v_mel_StartRequests - before;
  });
  EXPECT_EQ(asked, 0u);
}

struct AvailCase {
  const char* what;
  void (*setup)();
  u16 tone;
  u8 available;
};
const AvailCase kAvailCases[] = {
    {"nothing in the way", [] {}, 76, 1},
    {"a key switched the radio on", [] { gv_FmPressKeyToRadioON = 1; }, 76, 0},
    {"the camera is armed", [] { gv_ArmStatus = 1; }, 76, 0},
    {"the user interface plays a sound", [] { gs_SoundInfo.v_State = LKOEM_SOUND_PLAY; }, 76, 0},
    {"the key lock", [] { gs_KeyLockInfo.v_KeyLockState = 1; }, 76, 0},
    {"the voice recorder lets tones through the lock", [] { gs_KeyLockInfo.v_KeyLockState = 1; NoKeyBeep = 1; }, 76, 1},
    {"a digit tone in a call", [] { gs_look.v_flag |= FL_INCALL; }, 120, 0},
    {"a digit tone in a call with second-call DTMF",
     [] {
       gs_look.v_flag |= FL_INCALL;
       gv_DtmfSet = 1;
     },
     120, 1},
    {"an incoming call rings", [] { cal4_SetCallState(0, 4); }, 76, 0},
    {"an incoming call whose ringtone was stopped",
     [] {
       cal4_SetCallState(0, 4);
       gv_CallStopRingtone = 1;
     },
     76, 1},
    {"DTMF sending in a call: the key tone",
     [] {
       gs_look.v_flag |= FL_INCALL;
       gv_DtmfSet = 1;
       gv_SendDtmfInCall = 1;
     },
     76, 0},
    {"DTMF sending in a call: a digit tone",
     [] {
       gs_look.v_flag |= FL_INCALL;
       gv_DtmfSet = 1;
       gv_SendDtmfInCall = 1;
     },
     120, 1},
};

TEST(LookKeyTones, TheAvailabilityStepsSilenceTones) {
  boot();
  for (const AvailCase& c : kAvailCases) {
    SCOPED_TRACE(c.what);
    u8 available = 0xFF;
    u32 asked = 0;
    in_look([&] {
      reset_tone_state();
      c.setup();
      available = lkoem11_KeytoneAvailablecheck(c.tone);
      reset_tone_state();
      c.setup();
      const u32 before = v_mel_StartRequests;
      lkoem11_PlayKeyTone(c.tone);
      asked = v_mel_StartRequests - before;
    });
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(asked, c.available) << "a tone sounds exactly when it is available";
  }
}

TEST(LookKeyTones, QuietModeVolumeZeroAndTheSettingsSilenceTones) {
  boot();
  const std::vector<void (*)()> silencers = {
      [] { mmi_quiet_mode_onoff = 1; },
      [] { keytone_volume = 0; },
      [] { gv_SOSMessage_wait_call_status = 1; },
      [] { gv_set_SoundPlayAllowed = 0; },
      [] { gv_set_QuietMode = 1; },
      [] { gs_look.v_flag |= 0x100; },
  };
  for (size_t i = 0; i < silencers.size(); ++i) {
    SCOPED_TRACE(i);
    u32 asked = 1;
    in_look([&] {
      reset_tone_state();
      silencers[i]();
      const u32 before = v_mel_StartRequests;
      lkoem11_PlayKeyTone(MEL_KEY_TONE);
      asked = v_mel_StartRequests - before;
      gv_SOSMessage_wait_call_status = 0;
      gs_look.v_flag &= ~0x100u;
    });
    EXPECT_EQ(asked, 0u);
  }
}

TEST(LookKeyTones, MenuToneIdsAndTheSoundState) {
  struct Case {
    u8 style, index;
    u16 id;
  };
  const Case cases[] = {{0, 0, 79}, {0, 6, 79}, {0, 7, 78}, {0, 8, 78}, {1, 4, 216}, {1, 5, 211},
                        {1, 8, 219}, {2, 4, 0},  {7, 0, 0},  {0, 9, 0}};
  for (const Case& c : cases) {
    gv_keytone_alert = c.style;
    EXPECT_EQ(lkoem11_GetMenuKeytoneID(c.index), c.id) << int(c.style) << "/" << int(c.index);
  }
  gv_keytone_alert = 0;
  gs_SoundInfo = {};
  gs_SoundInfo.v_VolumeLevel = 4;
  EXPECT_EQ(lkoem11_SetSoundVolume(9), LKOEM_SOUND_VOLUME_LEVEL_ERROR);
  EXPECT_EQ(LKOEM_SOUND_VOLUME_LEVEL_ERROR, 7);
  EXPECT_EQ(gs_SoundInfo.v_VolumeLevel, 4) << "the volume is unchanged";
  EXPECT_EQ(lkoem11_SetSoundVolume(8), LKOEM_SOUND_RESULT_SUCCESS);
  lkoem11_SetSoundState(0, LKOEM_SOUND_PLAY);
  EXPECT_EQ(lkoem11_IsSoundPlaying(), 1);
  EXPECT_EQ(lkoem11_IsSoundIdle(), 0);
  EXPECT_EQ(lkoem11_SoundStop(), 0);
  EXPECT_EQ(lkoem11_GetSoundState(), LKOEM_SOUND_STOP);
  EXPECT_EQ(lkoem11_IsSoundIdle(), 1);
}

// ---- lights ---------------------------------------------------------------------------------------------
struct LightCase {
  const char* what;
  u8 key_lock, call_state, low_battery, use_settings;
  s32 on_s, dim_s;
  u32 on_ms, dim_ms;
};
constexpr u32 kForever = 0xFFFFFFFF;
const LightCase kLightCases[] = {
    {"the caller's times", 0, 0, 0, 0, 3, 4, 3000, 4000},
    {"the caller's for good", 0, 0, 0, 0, -1, 0, kForever, 0},
    {"the settings", 0, 0, 0, 1, 0, 0, 15000, 10000},
    {"the settings under the key lock", 1, 0, 0, 1, 0, 0, 0, 5000},
    {"an active call", 0, 2, 0, 1, 0, 0, kForever, 0},
    {"a held call", 0, 3, 0, 0, 5, 5, kForever, 0},
    {"an incoming call", 0, 1, 0, 1, 0, 0, 3000, kForever},
    {"a low battery", 0, 0, 1, 1, 0, 0, 0, 5000},
    {"a low battery in an incoming call", 0, 1, 1, 1, 0, 0, 0, kForever},
    {"a low battery under the key lock", 1, 0, 1, 0, 8, 8, 0, 5000},
};

TEST(LookLights, OnRequestsCarryTheTimesOfKeyLockCallAndBattery) {
  boot();
  for (const LightCase& c : kLightCases) {
    SCOPED_TRACE(c.what);
    kit_ClearLog();
    in_look([&] {
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      gv_MainLcdLight = 1;
      lkoem51_BackLightResetContinuousFlag();
      gs_KeyLockInfo.v_KeyLockState = c.key_lock;
      cal4_InitTable();
      gs_look.v_flag &= ~FL_INCALL;
      if (c.call_state != 0) {
        gs_look.v_flag |= FL_INCALL;
        cal4_SetCallState(0, c.call_state);
      }
      gv_LowBattery = c.low_battery;
      lkoem51_BackLightOn(0, c.on_s, c.dim_s, c.use_settings, 1);
    });
    const std::vector<KitMessage> sent = kit_Received(CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 20u);
    EXPECT_EQ(sent[0].word(8), c.on_ms);
    EXPECT_EQ(sent[0].word(12), c.dim_ms);
    EXPECT_EQ(sent[0].byte(16), 1) << "loop";
    EXPECT_EQ(sent[0].byte(18), 3) << "the contrast level in operation";
  }
}

TEST(LookLights, ADecisionWaitsForTheEndOfTheMessageAndContinuousModesHold) {
  boot();
  t_BacklightInfo kept{};
  u8 light = 0;
  in_look([&] {
    gs_look.v_State = MMI_STATE_WAIT;  // no continuous mode outside operation
    gv_LowBattery = 0;
    lkoem51_BackLightOn(0, 0, 4, 0, 0);
    kept = gs_BacklightInfo.s_MainBacklight;
    light = gv_MainLcdLight;
  });
  EXPECT_EQ(kept.v_BacklightActiveTime, 0u);
  EXPECT_EQ(kept.v_BacklightPassiveTime, 4000u);
  EXPECT_EQ(kept.v_BacklightStatus, 1);
  EXPECT_EQ(light, 2);
  EXPECT_EQ(kit_Count(CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ), 0u);
  // The dispatcher sends it after the next message.
  kit_Send(HSC_PROCESS, LK_PROCESS, 0x7FF0, 12);
  kit_Run(5 * VTIME_NS_PER_MS);
  std::vector<KitMessage> sent = kit_Received(CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].word(12), 4000u);
  EXPECT_EQ(sent[0].byte(18), 4) << "the start-up level";
  // For good in operation: the next decisions stay on until the flags are cleared.
  kit_ClearLog();
  in_look([] {
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    lkoem51_BackLightOn(0, -1, 0, 0, 1);
    lkoem51_BackLightOn(0, 2, 2, 0, 1);
    lkoem51_BackLightOff();
    lkoem51_BackLightOn(0, 2, 2, 0, 1);
  });
  sent = kit_Received(CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].word(8), kForever);
  EXPECT_EQ(sent[1].word(12), 0u);
  EXPECT_EQ(sent[2].word(8), 2000u) << "switched off: the continuous mode ended";
  const std::vector<KitMessage> off = kit_Received(CYC_PROCESS, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].bytes.size(), 8u);
}

TEST(LookLights, KeypadLightOffCarriesMillisecondsAndItsMarker) {
  boot();
  in_look([] { lkoem51_KeypadLightOff(7); });
  const std::vector<KitMessage> sent = kit_Received(CYC_PROCESS, MOBI_CYC_KEYPADLIGHT_OFF_REQ);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes.size(), 12u);
  EXPECT_EQ(sent[0].word(8), 7000u);
  EXPECT_TRUE(kit_Reported(0xAABBCCDD));
}

// ---- time -----------------------------------------------------------------------------------------------
TEST(LookTime, TheGlobalTickCountInEveryUnit) {
  boot();
  struct Case {
    u8 unit;
    u32 value;
  };
  const Case cases[] = {{0, 12}, {1, 123}, {2, 1234}, {3, 12345}, {4, 12345678}, {5, 0}};
  for (const Case& c : cases) {
    u32 value = 1;
    in_look([&] {
      v_din_second = 12;
      v_din_microsecond_cnt = 345678;
      value = lk_GetGlobalTickCount(c.unit);
    });
    EXPECT_EQ(value, c.value) << int(c.unit);
  }
}

}  // namespace
