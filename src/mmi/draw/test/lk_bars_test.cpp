// The soft-key bar, the title bar and the indicator line on the look booted on the kernel:
// the pictures of every look, type and state against golden PNGs beside this test
// (HANDSET_UPDATE_GOLDEN=1 writes them again), the view zone of the event icons, flashing in
// virtual time, the battery and signal status relayed by the power application, the
// key-lock and resume redraws, and bad input.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps_general/pap.h"
#include "display/hsc.h"
#include "env/env.h"
#include "kernel/rtk.h"
#include "lk_testkit.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_title.h"
#include "mmi_draw/qt.h"
#include "process_kit.h"
#include "screen_png.h"
#include "supervisor/appi_ops.h"
#include "supervisor/spp.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kEdp = 58;   // a double beside the look, in its task
constexpr t_ProcessName kSpp = 45;   // the supervisor that relays the battery and field status

std::vector<char> g_latin;

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

class Bars : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_latin = test_file_bytes(HANDSET_FONT_DIR "/latin.ttf"); }
  void SetUp() override {
    ASSERT_FALSE(g_latin.empty());
    lk_kit_Boot({kEdp}, {kSpp, HSC_PROCESS, CYC_PROCESS}, true);
    in_look([] {
      RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
      ASSERT_EQ(qt_InitFontEngine(0x8C000, 0x40000), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_latin.data(), int(g_latin.size())), 0);
      gp_Qfont1 = qt_SelectFont("DejaVu Sans");
      // A backdrop in the theme background buffer and on screen: a soft diagonal ramp.
      for (u32 y = 0; y < LK_SCREEN_HEIGHT; ++y)
        for (u32 x = 0; x < LK_SCREEN_WIDTH; ++x) {
          const u16 c = u16(((x / 8) & 31) << 11 | ((y / 5) & 63) << 5 | 12);
          vScreenMem[LCD_SCREEN7][y * LK_SCREEN_WIDTH + x] = c;
          vScreenMem[LCD_SCREEN1][y * LK_SCREEN_WIDTH + x] = c;
        }
    });
  }
  void TearDown() override {
    // After a fatal report the look's task no longer runs: nothing is left to release.
    if (kit_FatalCode() != 0) return;
    in_look([] {
      lkwdg0_ClearWidget(gs_look.s_me.a_Widget, 3);
      qt_TermFontEngine();
    });
  }
};

using Strip = std::vector<u16>;
Strip rows(u8 screen, int y, int h) {
  return Strip(vScreenMem[screen] + y * LK_SCREEN_WIDTH, vScreenMem[screen] + (y + h) * LK_SCREEN_WIDTH);
}

// Writes the picture beside the test's own folder and compares it with the golden one.
void expect_golden(const char* name, const Strip& pixels, u32 width = LK_SCREEN_WIDTH) {
  const u32 h = u32(pixels.size() / width);
  const std::string png = test_own_dir() + "/" + name;
  std::string error;
  ASSERT_TRUE(screen_write_png(png.c_str(), pixels.data(), width, h, &error)) << error;
  const std::string golden = std::string(HANDSET_DRAW_TEST_DIR "/golden/") + name;
  const std::vector<char> drawn = test_file_bytes(png);
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary).write(drawn.data(), std::streamsize(drawn.size()));
  EXPECT_TRUE(drawn == test_file_bytes(golden)) << name << " differs from " << golden << " (see " << png << ")";
}

// Columns x0..x1 - 1 of a strip.
Strip cols(const Strip& s, int x0, int x1) {
  Strip out;
  for (size_t row = 0; row < s.size() / LK_SCREEN_WIDTH; ++row)
    out.insert(out.end(), s.begin() + long(row * LK_SCREEN_WIDTH) + x0, s.begin() + long(row * LK_SCREEN_WIDTH) + x1);
  return out;
}

void restore_backdrop(int y, int h) {
  std::memcpy(vScreenMem[LCD_SCREEN1] + y * LK_SCREEN_WIDTH, vScreenMem[LCD_SCREEN7] + y * LK_SCREEN_WIDTH,
              size_t(h) * LK_SCREEN_WIDTH * 2);
}

const std::string kLong70(70, 'W');

}  // namespace

// Every look of the bar, one strip each: texts, icons and a centre label, abbreviated long
// labels, the popup, setup-wizard, player and text-only kinds, the bar without background,
// and the key-locked bar.
TEST_F(Bars, SoftKeysInEveryLookMatchTheGoldenPicture) {
  Strip shot;
  in_look([&] {
    struct Case {
      u8 type;
      const char *l, *r, *c;
      u16 li, ri, ci;
      bool idle, locked;
    } cases[] = {
        {SOFTKEY_NORMAL, "Options", "Back", nullptr, 0, 0, 0, false, false},
        {SOFTKEY_NORMAL, nullptr, nullptr, "Select", 56000, 56001, 0, false, false},
        {SOFTKEY_NORMAL, "Messages and more", "Contacts and calls", nullptr, 0, 0, 56005, false, false},
        {SOFTKEY_POPUP, "Yes", "No", nullptr, 0, 0, 0, false, false},
        {SOFTKEY_SETUP_WIZARD, "Next", "Skip", nullptr, 0, 0, 0, false, false},
        {SOFTKEY_NO_BG, "Menu", "Names", nullptr, 0, 0, 0, false, false},
        {SOFTKEY_NORMAL, "Options", "Back", nullptr, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
      restore_backdrop(282, 38);
      gs_look.s_me.v_Indicator2ndDisplay = c.idle ? 1 : 0;
      gs_look.s_me.v_Indicator2ndType = c.idle ? 1 : 0;
      gs_KeyLockInfo.v_KeyLockState = c.locked ? 1 : 0;
      t_DspSoftkey sk{};
      lk_InitSoftkey(&sk);
      sk.p_LeftText = const_cast<char*>(c.l);
      sk.p_RightText = const_cast<char*>(c.r);
      sk.p_CenterText = const_cast<char*>(c.c);
      sk.v_LeftIcon = c.li, sk.v_RightIcon = c.ri, sk.v_CenterIcon = c.ci;
      sk.v_Type = c.type;
      Reg_Draw_Softkey_User(&sk, 1);
      const u8 screen = c.idle ? LCD_SCREEN7 : LCD_SCREEN1;
      const Strip s = rows(screen, 282, 38);
      shot.insert(shot.end(), s.begin(), s.end());
      if (c.idle) std::memcpy(vScreenMem[LCD_SCREEN7] + 282 * LK_SCREEN_WIDTH, vScreenMem[LCD_SCREEN1] + 282 * LK_SCREEN_WIDTH, 38 * LK_SCREEN_WIDTH * 2);
    }
    gs_look.s_me.v_Indicator2ndDisplay = gs_look.s_me.v_Indicator2ndType = 0;
    gs_KeyLockInfo.v_KeyLockState = 0;
  });
  expect_golden("softkeys.png", shot);
}

// The labels of the idle bar are written into the idle layer (screen buffer 6), all three
// of them, and nothing of them onto the main screen.
TEST_F(Bars, IdleSoftKeyLabelsAreDrawnIntoTheIdleLayer) {
  in_look([&] {
    gs_look.s_me.v_Indicator2ndDisplay = 1;
    gs_look.s_me.v_Indicator2ndType = 1;
    struct Case {
      const char *l, *r, *c;
    } cases[] = {{"Menu", nullptr, nullptr}, {nullptr, "Names", nullptr}, {nullptr, nullptr, "OK"}};
    for (const Case& c : cases) {
      const Strip backdrop = rows(LCD_SCREEN1, 0, int(LK_SCREEN_HEIGHT));
      t_DspSoftkey empty{};
      lk_InitSoftkey(&empty);
      empty.v_Type = SOFTKEY_NORMAL;
      Reg_Draw_Softkey_User(&empty, 0);
      const Strip bare = rows(LCD_SCREEN7, 0, int(LK_SCREEN_HEIGHT));
      t_DspSoftkey sk{};
      lk_InitSoftkey(&sk);
      sk.p_LeftText = const_cast<char*>(c.l);
      sk.p_RightText = const_cast<char*>(c.r);
      sk.p_CenterText = const_cast<char*>(c.c);
      sk.v_Type = SOFTKEY_NORMAL;
      Reg_Draw_Softkey_User(&sk, 0);
      EXPECT_NE(rows(LCD_SCREEN7, 0, int(LK_SCREEN_HEIGHT)), bare) << "no label in the idle layer";
      EXPECT_EQ(rows(LCD_SCREEN1, 0, int(LK_SCREEN_HEIGHT)), backdrop) << "a label on the main screen";
    }
    gs_look.s_me.v_Indicator2ndDisplay = gs_look.s_me.v_Indicator2ndType = 0;
  });
}

// Titles of the eighteen types, each on the backdrop: the band of the indicator line and
// the title (rows 0 to 85).
TEST_F(Bars, TitlesOfEveryTypeMatchTheGoldenPicture) {
  Strip shot;
  in_look([&] {
    for (u8 type = 0; type < NB_TITLETYPE; ++type) {
      restore_backdrop(0, 86);
      const u16 value = type == TITLE_POPUP || type == TITLE_ADD_WORD ? 26 : type == TITLE_ARROW_LR ? 1 : 3;
      Reg_Draw_Title(type == TITLE_MAIN ? "A main title far too long for its band" : "Title text", type, value, 0);
      const Strip s = rows(LCD_SCREEN1, 0, 86);
      shot.insert(shot.end(), s.begin(), s.end());
    }
  });
  expect_golden("titles.png", shot);
}

// On the screen turned by a quarter (the pictures are the screen as the user sees it, 320 x
// 240): the column of icons along the right edge, which shows no texts; then the rotated
// bar of the kind that keeps its texts.
TEST_F(Bars, SoftKeysOnTheRotatedScreenMatchTheGoldenPicture) {
  Strip shot;
  in_look([&] {
    const u8 state = gs_look.v_State;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    lk_SetUIDirection(&gs_UIDirection, LK_UI_LANDSCAPE);
    ASSERT_EQ(lk_GetUIDirection(&gs_UIDirection), 1);
    // Landscape (x, y) is the buffer's pixel (239 - y, x).
    const auto snap = [&] {
      for (u32 y = 0; y < LK_SCREEN_WIDTH; ++y)
        for (u32 x = 0; x < LK_SCREEN_HEIGHT; ++x)
          shot.push_back(vScreenMem[LCD_SCREEN1][x * LK_SCREEN_WIDTH + (LK_SCREEN_WIDTH - 1 - y)]);
    };
    Reg_Draw_Softkey("Ignored", 56002, "Texts", 56003, nullptr, 56558, 1);
    snap();
    t_DspSoftkey sk{};
    lk_InitSoftkey(&sk);
    sk.p_LeftText = const_cast<char*>("Portrait");
    sk.p_RightText = const_cast<char*>("Back");
    sk.v_Type = SOFTKEY_CHANGE_DIRECTION;
    DrawSoftkeyUser(&sk, 1);
    snap();
    lk_SetUIDirection(&gs_UIDirection, LK_UI_PORTRAIT);
    gs_look.v_State = state;
  });
  expect_golden("softkeys_rotated.png", shot, LK_SCREEN_HEIGHT);
}

// The indicator line in a row of states: the fixed icons, four event icons, a fifth of
// higher priority in place of the lowest, the secure page over the packet-data icon.
TEST_F(Bars, TheIndicatorLineMatchesTheGoldenPicture) {
  Strip shot;
  in_look([&] {
    lk_SetIndicatorFlag(nullptr, 1, 0);
    const auto snap = [&] {
      lkwdg08_DisplayIndicator(true, false, 1, 0);
      const Strip s = rows(LCD_SCREEN1, 0, LK_INDICATOR_HEIGHT);
      shot.insert(shot.end(), s.begin(), s.end());
    };
    lk_SetIndicator(LK_IND_RSSI, 1, 4, 0);
    lk_SetIndicator(LK_IND_BATTERY, 1, 5, 0);
    lk_SetIndicator(LK_IND_PHONE_PROFILES, 1, 2, 0);
    lk_SetIndicator(LK_IND_GPRS, 1, 2, 0);
    snap();
    for (u8 id : {LK_IND_ALARM, LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_SMS}) lk_SetIndicator(id, 1, 1, 0);
    snap();
    lk_SetIndicator(LK_IND_DIVERT, 1, 3, 0);
    snap();
    lk_SetIndicator(LK_IND_SECUREPAGE, 1, 1, 0);
    lk_SetIndicator(LK_IND_BATTERY, 1, 1, 0);
    snap();
    lk_SetIndicatorFlag(nullptr, 0, 0);
  });
  expect_golden("indicators.png", shot);
}

// The view zone keeps one icon of each priority, right-aligned and newest leftmost, and a
// queue by priority: each row is a step and the zones it leaves.
TEST_F(Bars, TheViewZoneAndTheQueueFollowPriorities) {
  struct Step {
    u8 id, state;
    std::vector<u8> view, queue;
  } steps[] = {
      {LK_IND_ALARM, 1, {LK_IND_ALARM}, {}},
      {LK_IND_T_FLASH, 1, {LK_IND_ALARM, LK_IND_T_FLASH}, {}},
      {LK_IND_MUSIC, 1, {LK_IND_ALARM, LK_IND_T_FLASH, LK_IND_MUSIC}, {}},
      {LK_IND_SMS, 1, {LK_IND_ALARM, LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_SMS}, {}},
      // A fifth of higher priority displaces the lowest into the queue...
      {LK_IND_DIVERT, 1, {LK_IND_DIVERT, LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_SMS}, {LK_IND_ALARM}},
      // ... one of equal priority and higher sub-priority takes the place of the one shown ...
      {LK_IND_MMS_ING, 1, {LK_IND_DIVERT, LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_MMS_ING}, {LK_IND_SMS, LK_IND_ALARM}},
      // ... one of equal priority and lower sub-priority waits without showing ...
      {LK_IND_EMAIL, 1, {LK_IND_DIVERT, LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_MMS_ING},
       {LK_IND_EMAIL, LK_IND_SMS, LK_IND_ALARM}},
      // ... and when the fifth goes, the displaced one comes back.
      {LK_IND_DIVERT, 0, {LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_MMS_ING, LK_IND_ALARM}, {LK_IND_EMAIL, LK_IND_SMS}},
      {LK_IND_MMS_ING, 0, {LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_ALARM, LK_IND_EMAIL}, {LK_IND_SMS}},
      {LK_IND_EMAIL, 0, {LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_ALARM, LK_IND_SMS}, {}},
      // Switching on an icon already shown changes nothing.
      {LK_IND_SMS, 1, {LK_IND_T_FLASH, LK_IND_MUSIC, LK_IND_ALARM, LK_IND_SMS}, {}},
  };
  for (const Step& s : steps) {
    std::vector<u8> view, queue;
    in_look([&] {
      lk_SetIndicator(s.id, s.state, 1, 0);
      const t_Lkwdg_MovableIndicatorInfo& z = gs_Lkwdg_MovableIndicator;
      view.assign(z.s_ViewZone, z.s_ViewZone + z.v_ViewZoneNumberOfIndicators);
      queue.assign(z.s_QueueZone, z.s_QueueZone + z.v_QueueZoneNumberOfIndicators);
    });
    EXPECT_EQ(view, s.view) << "after indicator " << int(s.id) << " state " << int(s.state);
    EXPECT_EQ(queue, s.queue) << "after indicator " << int(s.id) << " state " << int(s.state);
  }
}

// A flashing icon steps once each virtual second and the line is redrawn with it; with
// flash step 0 nothing steps and the timer ends.
TEST_F(Bars, AFlashingIconAlternatesEachVirtualSecond) {
  Strip shown[3];
  u8 steps[3] = {};
  in_look([] {
    lk_SetIndicatorFlag(nullptr, 1, 0);
    lk_SetIndicator(LK_IND_SMS, LK_IND_STATE_FLASH, 1, 2);
  });
  kit_Run(VTIME_NS_PER_S / 2);  // between the ticks, about 1.006 s apart
  for (int k = 0; k < 3; ++k) {
    in_look([&] {
      steps[k] = lk_GetIndicatorStep(LK_IND_SMS);
      shown[k] = rows(LCD_SCREEN1, 0, LK_INDICATOR_HEIGHT);
    });
    kit_Run(VTIME_NS_PER_S);
  }
  EXPECT_NE(steps[0], steps[1]);
  EXPECT_EQ(steps[0], steps[2]);
  EXPECT_NE(cols(shown[0], 50, 130), cols(shown[1], 50, 130));
  EXPECT_EQ(cols(shown[0], 50, 130), cols(shown[2], 50, 130));
  // Flash step 0: the step stays.
  u8 before = 0, after = 0;
  in_look([&] {
    lk_SetIndicator(LK_IND_SMS, LK_IND_STATE_OFF, 0, 0);
    lk_SetIndicator(LK_IND_MUSIC, LK_IND_STATE_FLASH, 2, 0);
    before = lk_GetIndicatorStep(LK_IND_MUSIC);
  });
  kit_Run(3 * VTIME_NS_PER_S);
  in_look([&] {
    after = lk_GetIndicatorStep(LK_IND_MUSIC);
    EXPECT_FALSE(lkwdg08_CheckFlashIndicatorExistence());
    lk_SetIndicatorFlag(nullptr, 0, 0);
  });
  EXPECT_EQ(before, after);
}

// The supervisor's battery and field status reaches the battery and signal indicators
// through the power application's relay; the line shows it at its next drawing.
TEST_F(Bars, BatteryAndSignalFromTheSupervisorChangeTheLine) {
  Strip before, after;
  in_look([&] {
    lk_SetIndicatorFlag(nullptr, 1, 0);
    before = rows(LCD_SCREEN1, 0, LK_INDICATOR_HEIGHT);
  });
  struct Case {
    u8 level, in_charge, low, field;
    u8 battery_state, battery_step, rssi_step;
  } cases[] = {
      {22, 0, 0, 27, LK_IND_STATE_ON, 4, 4},
      {3, 0, 0, 7, LK_IND_STATE_ON, 0, 0},
      {255, 0, 0, 40, LK_IND_STATE_ON, 0, 6},   // an unknown level keeps the last one
      {12, 0, 1, 16, LK_IND_STATE_FLASH, 0, 2},
  };
  for (const Case& c : cases) {
    kit_Send(kSpp, LK_PROCESS, APPI_PAP_BAT_FIELD_STATUS_IND, sizeof(t_spp_StatusInd), [&](u8* m) {
      m[offsetof(t_spp_StatusInd, v_BatLevel)] = c.level;
      m[offsetof(t_spp_StatusInd, v_InCharge)] = c.in_charge;
      m[offsetof(t_spp_StatusInd, v_LowBattery)] = c.low;
      m[offsetof(t_spp_StatusInd, v_FieldStrength)] = c.field;
    });
    kit_Run(10 * VTIME_NS_PER_MS);
    in_look([&] {
      EXPECT_EQ(lk_GetIndicatorState(LK_IND_BATTERY), c.battery_state) << int(c.level);
      EXPECT_EQ(lk_GetIndicatorStep(LK_IND_BATTERY), c.battery_step) << int(c.level);
      EXPECT_EQ(lk_GetIndicatorStep(LK_IND_RSSI), c.rssi_step) << int(c.field);
      if (&c == &cases[0]) after = rows(LCD_SCREEN1, 0, LK_INDICATOR_HEIGHT);
    });
  }
  EXPECT_NE(cols(before, 0, 30), cols(after, 0, 30));
  in_look([] { lk_SetIndicatorFlag(nullptr, 0, 0); });
}

// Switching the key lock on redraws the bar with the unlock label; off, the registered
// labels come back.
TEST_F(Bars, TheKeyLockRedrawsTheSoftKeys) {
  Strip plain, locked, unlocked, expected_locked;
  in_look([&] {
    Reg_Draw_Softkey("Menu", 0, "Names", 0, nullptr, 0, 0);
    plain = rows(LCD_SCREEN1, 282, 38);
    lkoem61_SetKeyLock(1);
    locked = rows(LCD_SCREEN1, 282, 38);
    DrawSoftkey(lk_get_sofk(LK_SOFTKEY_UNLOCK_LABEL), 0, nullptr, 0, nullptr, 0, SOFTKEY_NORMAL, 0);
    expected_locked = rows(LCD_SCREEN1, 282, 38);
    lkoem61_SetKeyLock(0);
    unlocked = rows(LCD_SCREEN1, 282, 38);
  });
  EXPECT_NE(plain, locked);
  EXPECT_EQ(locked, expected_locked);
  EXPECT_EQ(plain, unlocked);
}

// A context stored and restored redraws its soft-key bar and its title's indicator line.
TEST_F(Bars, AResumedContextRedrawsItsBarAndTitle) {
  Strip bar, line;
  in_look([&] {
    lk_SetIndicator(LK_IND_SMS, 1, 1, 0);
    Reg_Draw_Title("Messages", TITLE_FILLBOX1, 0, 0);
    Reg_Draw_Softkey("Read", 0, "Back", 0, nullptr, 0, 0);
    bar = rows(LCD_SCREEN1, 282, 38);
    line = rows(LCD_SCREEN1, 0, LK_INDICATOR_HEIGHT);
    lk6_0StoreContext(LK_CTX_NOCALL, 0);
    std::memset(vScreenMem[LCD_SCREEN1], 0, sizeof vScreenMem[LCD_SCREEN1]);
    ASSERT_EQ(lk6_1RestoreContext(LK_CTX_NOCALL, 0), 1);
    lkwdg0_ResumeWidget(gs_look.s_me.a_Widget);
  });
  in_look([&] {
    EXPECT_EQ(rows(LCD_SCREEN1, 282, 38), bar);
    EXPECT_EQ(cols(rows(LCD_SCREEN1, 0, LK_INDICATOR_HEIGHT), 0, 180), cols(line, 0, 180));
    lk_SetIndicator(LK_IND_SMS, 0, 0, 0);
  });
}

// The labels' own rules, each a pair of bars that must be the same picture: the back icon is
// the back label; texts beginning with a blank are no texts for the script call; a bar
// without labels is its background alone.
TEST_F(Bars, LabelRulesGiveTheSamePictureAsTheirPlainForm) {
  in_look([] {
    struct Pair {
      const char* name;
      std::function<void()> draw, same;
    } pairs[] = {
        {"back icon", [] { Reg_Draw_Softkey("Menu", 0, nullptr, ICON_EXIT_SOFT, nullptr, 0, 0); },
         [] { Reg_Draw_Softkey("Menu", 0, lk_get_sofk(LK_SOFTKEY_BACK_LABEL), 0, nullptr, 0, 0); }},
        {"leading blank", [] { Reg_Draw_Softkey(" Menu", 0, "", 0, nullptr, 0, 0); },
         [] { Reg_Draw_Softkey(nullptr, 0, nullptr, 0, nullptr, 0, 0); }},
        {"no labels", [] { Reg_Draw_Softkey(nullptr, 0, nullptr, 0, nullptr, 0, 0); },
         [] { lk_DisplaySoftkeyBG(0); }},
    };
    for (const Pair& p : pairs) {
      restore_backdrop(282, 38);
      p.draw();
      const Strip a = rows(LCD_SCREEN1, 282, 38);
      restore_backdrop(282, 38);
      p.same();
      EXPECT_EQ(rows(LCD_SCREEN1, 282, 38), a) << p.name;
    }
    auto* w = static_cast<t_DspSoftkey*>(lk6_GetRestoreData(RESTORE_SOFTKEY, 255));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->p_LeftText, nullptr);
  });
}

// Bad input draws nothing, or as much as the rules allow: a title type of 18 or more, a
// null or empty title text, a label longer than 60 bytes (cut to 60), an indicator index
// past the table (ignored when set, a fatal report when asked).
TEST_F(Bars, BadInputDrawsNothingOrIsCut) {
  // A title of a bad type or without text leaves the title band as it was (a type that
  // carries the indicator line still shows the line).
  in_look([] {
    struct Title {
      const char* text;
      u8 type;
    } titles[] = {{"Type 18", NB_TITLETYPE}, {"Type 200", 200}, {nullptr, TITLE_FILLBOX1}, {"", TITLE_MAIN}};
    for (const Title& t : titles) {
      const Strip before = rows(LCD_SCREEN1, LK_INDICATOR_HEIGHT, 47);
      Reg_Draw_Title(t.text, t.type, 0, 0);
      EXPECT_EQ(rows(LCD_SCREEN1, LK_INDICATOR_HEIGHT, 47), before) << int(t.type);
    }
    const std::string cut = kLong70.substr(0, LK_SOFTKEY_LABEL_MAX);
    const std::string both[] = {kLong70, cut};
    Strip drawn[2];
    for (int k = 0; k < 2; ++k) {
      restore_backdrop(282, 38);
      Reg_Draw_Softkey(nullptr, 0, nullptr, 0, both[k].c_str(), 0, 0);
      drawn[k] = rows(LCD_SCREEN1, 282, 38);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    lk_SetIndicator(NB_INDICATOR, 1, 1, 0);  // ignored
  });
  kit_Call(kEdp, [] { lk_GetIndicatorState(NB_INDICATOR); });  // does not return
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), LK_FATAL_INDICATOR_INDEX);
}
