// Popups drawn in the user interface's task of the process kit with the image's own fonts,
// over a striped screen, in both screen directions; each scene is compared with its golden
// PNG beside this test (HANDSET_UPDATE_GOLDEN=1 writes them again). The geometry of the
// frame and the fog state are checked as numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps_general/tmdt.h"
#include "apps_settings/arabic.h"
#include "display/hsc.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_core/lk_idle_core.h"
#include "apps_call/net.h"
#include "mmi_draw/lk_popup.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_draw/qt.h"
#include "process_kit.h"
#include "screen_png.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kUser = 54;
std::vector<char> g_latin;

class Popups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_latin = test_file_bytes(HANDSET_FONT_DIR "/latin.ttf"); }
  void SetUp() override {
    ASSERT_FALSE(g_latin.empty()) << HANDSET_FONT_DIR;
    KitOptions o;
    o.tasks = {{15, 100, nullptr, {}, {kUser}}, {14, 150, nullptr, {}, {HSC_PROCESS}}};
    o.frames = false;
    o.before_tasks = [] {
      RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
      RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);
    };
    kit_Boot(o);
    kit_Run(5 * VTIME_NS_PER_MS);
    in_task([&] {
      lk_InitDrawData();
      lkres_Init();
      ASSERT_EQ(qt_InitFontEngine(0x8C000, 0x40000), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_latin.data(), int(g_latin.size())), 0);
      gp_Qfont1 = qt_SelectFont("DejaVu Sans");
      ASSERT_NE(gp_Qfont1, nullptr);
    });
  }
  void TearDown() override {
    in_task([] { qt_TermFontEngine(); });
  }
  static void in_task(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kUser, std::move(fn))); }
};

// A striped screen to draw over, so that the dimming shows (320 wide for either direction).
void stripes() {
  for (u16 y = 0; y < 320; y += 40) {
    dsc0_FillBox(0, y, 320, 20, 0x841F, 0, LCD_SCREEN1);
    dsc0_FillBox(0, static_cast<u16>(y + 20), 320, 20, 0xFFE0, 0, LCD_SCREEN1);
  }
}

void compare_golden(const std::string& name) {
  std::vector<u16> shot(vScreenMem[0], vScreenMem[0] + LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT);
  const std::string png = test_own_dir() + "/" + name + ".png";
  std::string error;
  ASSERT_TRUE(screen_write_png(png.c_str(), shot.data(), LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, &error)) << error;
  const std::string golden = HANDSET_DRAW_TEST_DIR "/golden/popup_" + name + ".png";
  const std::vector<char> drawn = test_file_bytes(png);
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary).write(drawn.data(), std::streamsize(drawn.size()));
  EXPECT_TRUE(drawn == test_file_bytes(golden)) << name << " differs from " << golden << " (see " << png << ")";
}

struct Scene {
  const char* name;
  std::function<void()> draw;
};

// Every popup kind and the date and time input, portrait and landscape.
TEST_F(Popups, EachKindInBothDirections) {
  const std::vector<Scene> scenes = {
      {"confirm", [] { Reg_Draw_Confirm(REPORTTYPE_CONFIRM, "Delete", "Yes", 0, "No", 0, "Delete this contact?", 1); }},
      {"question", [] { Reg_Draw_Confirm(REPORTTYPE_QUESTION, nullptr, "Yes", 0, "No", 0, "Save changes?", 1); }},
      {"noicon", [] { Reg_Draw_Confirm(REPORTTYPE_NOICON, "Note", nullptr, 0, nullptr, 0, "No icon here", 1); }},
      {"report", [] { DisplayReport(REPORTTYPE_SAVE, "Saved"); }},
      {"report_more", [] { DisplayReportMore(REPORTTYPE_SS, "Call waiting", "Activated", "for all calls"); }},
      {"notice", [] { lk_DisplayNotice(56007, "Missed call from Anna", "View", 0, "Exit", 0); }},
      {"date_input", [] { DisplayDateTimeInput(nullptr, 0, 0); }},
      {"time_input", [] {
         DateTimeInputTitle = 0;
         DisplayDateTimeInput(nullptr, 1, 0);
       }},
  };
  for (u8 direction : {LK_UI_PORTRAIT, LK_UI_LANDSCAPE}) {
    for (const Scene& s : scenes) {
      in_task([&] {
        gs_UIDirection.v_Direction = direction;
        gs_look.s_me.v_PopupFoggy = POPUP_FOGGY_NONE;
        DateFormat = 0;
        stripes();
        s.draw();
      });
      compare_golden(std::string(s.name) + (direction == LK_UI_LANDSCAPE ? "_landscape" : "_portrait"));
    }
  }
}

// The hint under the date follows the date format: day first, or year first.
TEST_F(Popups, TheDateHintFollowsTheDateFormat) {
  std::vector<u16> hint[2];
  for (u8 format : {0, 1}) {
    in_task([&] {
      DateFormat = format;
      gs_look.s_me.v_PopupFoggy = POPUP_FOGGY_NONE;
      stripes();
      DisplayDateTimeInput(nullptr, 2, 0);
      hint[format].assign(vScreenMem[0] + 228 * LK_SCREEN_WIDTH, vScreenMem[0] + 252 * LK_SCREEN_WIDTH);
    });
    compare_golden(format == 0 ? "date_hint_dmy" : "date_hint_ymd");
  }
  EXPECT_NE(hint[0], hint[1]);
}

// The frame's geometry and fog: a one-line report lies at y 187 and is 95 high; a confirm
// without title is 35 pixels lower than with one; 8 lines of text in portrait scroll and
// are shown 7 lines high; the fog state goes to 2 while the screen is dimmed, and to 1
// once the popup has soft keys.
TEST_F(Popups, GeometryAndFog) {
  in_task([] {
    gs_UIDirection.v_Direction = LK_UI_PORTRAIT;
    Position_t p{};
    gs_look.s_me.v_PopupFoggy = POPUP_FOGGY_NONE;
    EXPECT_EQ(DisplayReport(REPORTTYPE_INFO, "Saved"), 0);
    lk_GetPopupPosition(&p);
    EXPECT_EQ(p.y, 187);
    EXPECT_EQ(p.h, 95);
    EXPECT_EQ(lk_GetPopupFoggy(), POPUP_FOGGY_WITHOUT_SOFTKEY);
    EXPECT_EQ(DisplayReport(REPORTTYPE_INFO, nullptr), 0);
    lk_GetPopupPosition(&p);
    EXPECT_EQ(p.h, 74) << "a report without text has no lines";
    Reg_Draw_Confirm(REPORTTYPE_CONFIRM, "Title", "Yes", 0, "No", 0, "One line", 0);
    Position_t titled{};
    lk_GetPopupPosition(&titled);
    Reg_Draw_Confirm(REPORTTYPE_CONFIRM, nullptr, "Yes", 0, "No", 0, "One line", 0);
    lk_GetPopupPosition(&p);
    EXPECT_EQ(p.y - titled.y, 35);
    EXPECT_EQ(Reg_Draw_Confirm(REPORTTYPE_CONFIRM, nullptr, "Yes", 0, "No", 0, "1\n2\n3\n4\n5\n6\n7\n8", 0), 1);
    lk_GetPopupPosition(&p);
    EXPECT_EQ(p.h, 21 * 7 + 2 + 72);
    // Landscape: centred in 240 pixels; a frame without soft keys keeps the dimmed state.
    gs_UIDirection.v_Direction = LK_UI_LANDSCAPE;
    gs_look.s_me.v_PopupFoggy = POPUP_FOGGY_NONE;
    DisplayReport(REPORTTYPE_INFO, "Saved");
    lk_GetPopupPosition(&p);
    EXPECT_EQ(p.y, (240 - 95) / 2);
    EXPECT_EQ(p.x, 38);
    EXPECT_EQ(lk_GetPopupFoggy(), POPUP_FOGGY_ALL);
    gs_UIDirection.v_Direction = LK_UI_PORTRAIT;
  });
}

// Guards against text drawn beside its box on a turned screen: the drop to the baseline
// must turn with the text. A line drawn in landscape lands where the portrait line lands,
// turned (logical (x, y) is physical (239 - y, x)).
TEST_F(Popups, ALineOnATurnedScreenStaysInItsBox) {
  int box[2][4] = {};
  for (u8 dir : {LK_UI_PORTRAIT, LK_UI_LANDSCAPE}) {
    in_task([&] {
      gs_UIDirection.v_Direction = dir;
      std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
      kdxTextStyle_t st{};
      st.fontsize = 65301;
      const kdxArea_t a{10, 100, 200, 30};
      kdx_DisplayString(&a, &st, "HHHH", 0, 0, 0, 0xFFFF, 0);
      int* b = box[dir];
      b[0] = b[1] = 999;
      b[2] = b[3] = -1;
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
          if (vScreenMem[0][y * 240 + x] == 0) continue;
          const int lx = dir == LK_UI_LANDSCAPE ? y : x, ly = dir == LK_UI_LANDSCAPE ? 239 - x : y;
          b[0] = std::min(b[0], lx), b[1] = std::min(b[1], ly), b[2] = std::max(b[2], lx), b[3] = std::max(b[3], ly);
        }
      gs_UIDirection.v_Direction = LK_UI_PORTRAIT;
    });
  }
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[1][i], box[0][i], 2) << "edge " << i;
  EXPECT_GE(box[1][1], 100);
  EXPECT_LE(box[1][3], 130);
}

// The joined report text: each further text after a line feed; a first text longer than
// 683 characters is cut at 684; nothing is written past the buffer.
TEST(PopupText, JoinedReportTexts) {
  struct Row {
    std::string a, b, c, expected;
  };
  const std::string long700(700, 'x');
  const std::string huge(3000, 'y');
  static char out[LK_REPORT_JOIN_SIZE];
  for (const Row& r : {Row{"a", "b", "c", "a\nb\nc"}, Row{"a", "", "c", "a\nc"}, Row{"", "b", "", "\nb"},
                       Row{long700, "b", "", long700.substr(0, 684) + "\nb"},
                       Row{huge, "b", "", huge.substr(0, 684) + "\n" + "b"}}) {
    lk_JoinReportText(out, r.a.c_str(), r.b.c_str(), r.c.c_str());
    EXPECT_EQ(std::string(out), r.expected) << r.a.size() << "/" << r.b.size();
  }
  lk_JoinReportText(out, "z", huge.c_str(), huge.c_str());
  EXPECT_EQ(std::strlen(out), LK_REPORT_JOIN_SIZE - 1);
}

// The icon of each report type, by the theme's animated-icon type 0.
TEST(PopupIcons, IconTable) {
  struct Row {
    u8 type;
    u16 icon;
  };
  for (const Row& r : {Row{4, 56509}, Row{5, 56515}, Row{6, 56515}, Row{10, 56515}, Row{9, 56521}, Row{11, 56518},
                       Row{12, 56518}, Row{18, 56503}, Row{19, 56503}, Row{23, 56503}, Row{20, 56512}, Row{21, 0},
                       Row{1, 56506}, Row{24, 56506}}) {
    EXPECT_EQ(lkwdg_GetPopupIconIndex(r.type), r.icon) << int(r.type);
  }
  for (u8 t = 0; t < 25; ++t) EXPECT_EQ(lkwdg_CheckKeylockReportType(t), t >= 13 && t <= 16 ? 1 : 0) << int(t);
}

}  // namespace

namespace {
t_IdlePopupData popup_data(u16 count, const char* name) {
  t_IdlePopupData d{};
  d.s_CommonData.v_Count = count;
  d.s_CommonData.s_Date.year = 2026;
  d.s_CommonData.s_Date.month = 12;
  d.s_CommonData.s_Date.day = 18;
  d.s_CommonData.s_Time.mins = 30;
  d.s_CommonData.s_Time.hrs = 9;
  std::snprintf(d.s_CommonData.a_Name, sizeof d.s_CommonData.a_Name, "%s", name);
  return d;
}
// The pixels of rows y0..y1 of screen 0.
std::vector<u16> rows(int y0, int y1) {
  return std::vector<u16>(vScreenMem[0] + y0 * LK_SCREEN_WIDTH, vScreenMem[0] + y1 * LK_SCREEN_WIDTH);
}
}  // namespace

// The idle screen composed with the image's font: the network line, the clock and the soft
// keys over the wallpaper; the idle popups queue by recency, show the newest first, move and
// leave with their keys; the picture with two popups is the golden image.
TEST_F(Popups, IdleScreenLinesAndPopupsByRecency) {
  in_task([] {
    lk_InitIdleData();
    lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 1);
    std::snprintf(ga_PLMNString, sizeof ga_PLMNString, "%s", "No service");
    ga_TmdtClockLocalTimeFormat[0] = 5;
    lk_DrawWallpaper(0);
    const std::vector<u16> wallpaper(vScreenMem[LCD_SCREEN2], vScreenMem[LCD_SCREEN2] + LK_SCREEN_PIXELS);
    lk_IdleCompose(true);
    const t_IdleLines* lines = lk_GetIdleLines();
    ASSERT_EQ(lines->v_Count, 1);
    EXPECT_EQ(lines->a_Flag[0], LK_IDLE_LINE_PLMN);
    EXPECT_EQ(lines->a_Y[0], 90);
    // Text pixels in the network line, the clock band and the soft-key bar.
    for (const auto& band : {std::pair{90, 112}, std::pair{23, 66}, std::pair{282, 320}}) {
      const std::vector<u16> shot = rows(band.first, band.second);
      EXPECT_NE(shot, std::vector<u16>(wallpaper.begin() + band.first * LK_SCREEN_WIDTH,
                                       wallpaper.begin() + band.second * LK_SCREEN_WIDTH))
          << band.first;
    }

    t_IdlePopup* p = &gs_IdlePopup;
    const t_IdlePopupData calls = popup_data(2, ""), message = popup_data(1, "");
    lk_SetIdlePopup(p, IDLE_POPUP_CALL, &calls);
    lk_SetIdlePopup(p, IDLE_POPUP_MESSAGES, &message);
    EXPECT_EQ(p->v_NbPopup, 2);
    EXPECT_EQ(lk_GetCurPopupID(p, 0), IDLE_POPUP_MESSAGES);
    EXPECT_EQ(lk_GetCurPopupID(p, 1), IDLE_POPUP_CALL);
    EXPECT_EQ(lk_GetCurPopupID(p, 2), 255);
    lk_IdleCompose(false);
    EXPECT_STREQ(lk_GetIdlePopupBody()->a_Text[0], "1 New message");
    EXPECT_STREQ(lk_GetIdlePopupBody()->a_Text[1], "09:30 18 Dec");
    compare_golden("idle_two_popups");
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_RIGHT), LK_POPUP_MOVED);
    EXPECT_EQ(p->v_CurPopup, 1);
    lk_IdleCompose(false);
    EXPECT_STREQ(lk_GetIdlePopupBody()->a_Text[0], "2 Missed calls");
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_RIGHT), LK_POPUP_MOVED);
    EXPECT_EQ(p->v_CurPopup, 0) << "past the last entry the highlight wraps";
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_LEFT), LK_POPUP_MOVED);
    EXPECT_EQ(p->v_CurPopup, 1);
    // A refreshed missed call becomes the most recent again.
    lk_SetIdlePopup(p, IDLE_POPUP_CALL, &calls);
    EXPECT_EQ(lk_GetCurPopupID(p, 0), IDLE_POPUP_CALL);
    EXPECT_EQ(p->v_CurPopup, 0);
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_CLEAR), LK_POPUP_REMOVED);
    EXPECT_EQ(p->v_NbPopup, 1);
    EXPECT_EQ(lk_GetCurPopupID(p, 0), IDLE_POPUP_MESSAGES);
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_DIGIT), LK_POPUP_LEAVE);
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_END), LK_POPUP_CLOSED);
    EXPECT_EQ(p->v_DisplayFlag, 0);
    EXPECT_EQ(p->v_NbPopup, 1) << "hiding keeps the entries";
    EXPECT_EQ(lk_TransferIdlePopup(p), mcc_lk_messages_new_consult);
    EXPECT_EQ(p->v_NbPopup, 0);
    EXPECT_EQ(lk_TransferIdlePopup(p), nullptr);
    EXPECT_EQ(lk_MoveIdlePopup(p, HKBD_KEY_SOFTKEY2), LK_POPUP_CLOSED);
  });
}

// Each clock style draws its own clock; the plain band's time is the clock's.
TEST_F(Popups, IdleClockStyles) {
  in_task([] {
    lk_InitIdleData();
    lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 1);
    std::vector<std::vector<u16>> shots;
    for (u8 style = 0; style <= 6; ++style) {
      ga_TmdtClockLocalTimeFormat[0] = style;
      lk_IdleCompose(true);
      shots.push_back(rows(23, 163));
      for (u8 k = 0; k < style; ++k) EXPECT_NE(shots[k], shots[style]) << int(k) << " and " << int(style);
    }
    // The plain band's date lines and time with the custom clock (the preset theme's
    // animated clock has no picture file in the image and draws nothing).
    ga_TmdtClockLocalTimeFormat[0] = 0;
    gv_IdleClockIndex = MAINMENU_CUSTOM_SET;
    lk_IdleCompose(true);
    Time_t t{};
    lk_RtcGetTime(&t);
    char expected[12];
    std::snprintf(expected, sizeof expected, "%02d:%02d", t.hrs, t.mins);
    EXPECT_STREQ(ga_TimeString, expected);
    ga_TmdtClockLocalTimeFormat[0] = 5;
  });
}

// The idle screen in Arabic with Arabic-Indic digits: the texts mirrored (aligned from the
// right, the soft keys swapped), the clock's digits shaped; the golden image.
TEST_F(Popups, IdleScreenInArabic) {
  const std::vector<char> arabic = test_file_bytes(HANDSET_FONT_DIR "/arabic.ttf");
  ASSERT_FALSE(arabic.empty());
  in_task([&] {
    ASSERT_EQ(qt_InstallMemoryFont(const_cast<char*>(arabic.data()), int(arabic.size())), 0);
    gp_Qfont1 = qt_SelectFont("Noto Sans Arabic");
    ASSERT_NE(gp_Qfont1, nullptr);
    gv_TextLanguage = LK_LANG_ARABIC;
    gv_arabic_number_display = 1;
    lk_InitIdleData();
    lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 1);
    std::snprintf(ga_PLMNString, sizeof ga_PLMNString, "%s", lk_get_text(18));
    ga_TmdtClockLocalTimeFormat[0] = 5;
    lk_IdleCompose(true);
    compare_golden("idle_arabic");
    gv_TextLanguage = LK_LANG_ENGLISH;
    gv_arabic_number_display = 0;
  });
}
