// The menu widget on the look booted on the kernel, with the Latin font: the one-line list's
// pictures against golden PNGs beside this test (HANDSET_UPDATE_GOLDEN=1 writes them again),
// its key moves as one table, the scroll bar's thumb, long menus that fetch only the rows
// they show, check toggling and select-all, the menu stack across a select, a stored context
// and the browser's guard, the test lines of the gate, and bad input.
//
// The program is linked twice: into a shipped image (startup) and into a factory image
// (startup_factory); only the factory image may publish menu texts on the test channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps_browser/wpi.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "lk_testkit.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_oem.h"
#include "supervisor/appi_ops.h"
#include "mmi_draw/lk_title.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_draw/qt.h"
#include "mmi_menus/lk_focus.h"
#include "mmi_menus/lk_menu.h"
#include "apps_wap/autofill.h"
#include "mmi_draw/lk_browser_editor.h"
#include "platform/machine.h"
#include "process_kit.h"
#include "screen_png.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

// The factory image runs only the case that differs between the two images.
#ifdef HANDSET_MENU_FACTORY_IMAGE
#define Menus MenusInFactoryImage
#endif

namespace {

constexpr t_ProcessName kEdp = 58;
const Position_t kArea{0, 40, 240, 180};  // five rows of 36
constexpr u16 kRow = 36;

std::vector<char> g_latin;
std::vector<std::string> g_menu_traces;

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

class Menus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_latin = test_file_bytes(HANDSET_FONT_DIR "/latin.ttf"); }
  void SetUp() override {
    ASSERT_FALSE(g_latin.empty());
    lk_kit_Boot({kEdp}, {}, true);
    g_menu_traces.clear();
    machine_set_trace_sink([](const char*, const char* text) {
      if (std::strstr(text, "MENUTEXT") != nullptr) g_menu_traces.emplace_back(text);
    });
    in_look([] {
      RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
      ASSERT_EQ(qt_InitFontEngine(0x8C000, 0x40000), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_latin.data(), int(g_latin.size())), 0);
      gp_Qfont1 = qt_SelectFont("DejaVu Sans");
      // A soft ramp as the background (screen 6) and on screen 0.
      for (u32 y = 0; y < LK_SCREEN_HEIGHT; ++y)
        for (u32 x = 0; x < LK_SCREEN_WIDTH; ++x) {
          const u16 c = u16(((x / 8) & 31) << 11 | ((y / 5) & 63) << 5 | 12);
          vScreenMem[LCD_SCREEN7][y * LK_SCREEN_WIDTH + x] = c;
          vScreenMem[LCD_SCREEN1][y * LK_SCREEN_WIDTH + x] = c;
        }
      gv_TextLanguage = LK_LANG_ENGLISH;
      gv_GateEnabled = 0;
      lkwdg20_InitMenu();
    });
  }
  void TearDown() override {
    machine_set_trace_sink(nullptr);
    if (kit_FatalCode() != 0) return;
    in_look([] {
      gs_DspMenu.v_ReturnMenu = false;
      lk_DestroyMenu(&gs_DspMenu);
      gs_DspFocus.v_FocusReturn = false;
      lk_DestroyFocus(&gs_DspFocus);
      gs_UIDirection.v_Direction = LK_UI_PORTRAIT;
      gv_WpiState = WPI_STATE_LEAVING;  // lets the pop go below the browser's screen
      lk_ReduceMenuStack(nullptr, static_cast<u8>(gs_look.s_me.v_NbMenuStack));
      gv_WpiState = 0;
      gv_IsWapMenuAlreadyReset = 0;
      lkwdg0_ClearWidget(gs_look.s_me.a_Widget, 3);
      qt_TermFontEngine();
    });
  }
};

using Strip = std::vector<u16>;
[[maybe_unused]] Strip rows(int y, int h) {
  return Strip(vScreenMem[LCD_SCREEN1] + y * LK_SCREEN_WIDTH, vScreenMem[LCD_SCREEN1] + (y + h) * LK_SCREEN_WIDTH);
}

[[maybe_unused]] void expect_golden(const char* name, const Strip& pixels) {
  const u32 h = u32(pixels.size() / LK_SCREEN_WIDTH);
  const std::string png = test_own_dir() + "/" + name;
  std::string error;
  ASSERT_TRUE(screen_write_png(png.c_str(), pixels.data(), LK_SCREEN_WIDTH, h, &error)) << error;
  const std::string golden = std::string(HANDSET_MENU_TEST_DIR "/golden/") + name;
  const std::vector<char> drawn = test_file_bytes(png);
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary).write(drawn.data(), std::streamsize(drawn.size()));
  EXPECT_TRUE(drawn == test_file_bytes(golden)) << name << " differs from " << golden << " (see " << png << ")";
}

const char* const kNames[] = {"Messages", "Contacts", "Call log", "Camera", "Gallery", "Music player",
                              "Organiser", "Settings", "Browser", "Games and applications with a long name",
                              "Alarms", "Tools"};

// A one-line list of n of the names above, laid out in five rows of 36 with a scroll bar.
void build(u16 n, u8 index_kind, u16 cur = 0, u16 first = 0) {
  lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, n);
  for (u16 i = 0; i < n; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_NORMAL1_MAIN_TEXT, kNames[i % 12], 0);
  lk_PutMenuExtInfo(&gs_DspMenu, &kArea, 0, 1, kRow);
  gs_DspMenu.v_SG = 60;  // no remembered position
  gs_DspMenu.v_MenuID = 1;
  lk_SetCurMenuIndex(&gs_DspMenu, cur);
  lk_SetFirstDspMenuIndex(&gs_DspMenu, first);
  lk_MakeMenu(&gs_DspMenu, index_kind);
}

[[maybe_unused]] void restore_screen() {
  std::memcpy(vScreenMem[LCD_SCREEN1], vScreenMem[LCD_SCREEN7], sizeof(t_ColorMain) * LK_SCREEN_PIXELS);
}

}  // namespace

#ifndef HANDSET_MENU_FACTORY_IMAGE
// One table of keys on a one-line list: arrows wrap, numbered jumps with digits, STAR and
// HASH, page moves by the volume keys and their wrap, a move filter naming VOLUP.
TEST_F(Menus, OneLineKeysMoveAsTheTableSays) {
  struct Case {
    const char* what;
    u16 n;
    u8 kind;
    u16 cur, first;
    u16 key, digit;
    u32 move_filter;
    u8 result;
    u16 want_cur, want_first;
  } cases[] = {
      {"DOWN from the last of 12 wraps to the top", 12, LK_MENUINDEX_NONE, 11, 7, HKBD_KEY_DOWN, 0, 0, 1, 0, 0},
      {"UP from the first wraps to the last page", 12, LK_MENUINDEX_NONE, 0, 0, HKBD_KEY_UP, 0, 0, 1, 11, 7},
      {"DOWN on the bottom row scrolls", 12, LK_MENUINDEX_NONE, 4, 0, HKBD_KEY_DOWN, 0, 0, 1, 5, 1},
      {"STAR focuses the eleventh item", 12, LK_MENUINDEX_NUMBER, 2, 0, HKBD_KEY_STAR, 0, 0, 1, 10, 0},
      {"HASH focuses the twelfth item", 12, LK_MENUINDEX_NUMBER, 2, 0, HKBD_KEY_HASH, 0, 0, 1, 11, 0},
      {"HASH in 11 items does nothing", 11, LK_MENUINDEX_NUMBER, 2, 0, HKBD_KEY_HASH, 0, 0, 0, 2, 0},
      {"STAR in an unnumbered list does nothing", 12, LK_MENUINDEX_NONE, 2, 0, HKBD_KEY_STAR, 0, 0, 0, 2, 0},
      {"digit 5 in 4 items does nothing", 4, LK_MENUINDEX_NUMBER, 0, 0, HKBD_KEY_DIGIT, 5, 0, 0, 0, 0},
      {"digit 0 focuses the tenth item", 12, LK_MENUINDEX_NUMBER, 0, 0, HKBD_KEY_DIGIT, 10, 0, 1, 9, 5},
      {"digit 3 jumps back above the window", 12, LK_MENUINDEX_NUMBER, 9, 5, HKBD_KEY_DIGIT, 3, 0, 1, 2, 2},
      {"page down goes to the bottom of the page", 12, LK_MENUINDEX_NONE, 3, 0, HKBD_KEY_VOLDOWN, 0, 0, 1, 4, 0},
      {"page down again shows the next page", 12, LK_MENUINDEX_NONE, 4, 0, HKBD_KEY_VOLDOWN, 0, 0, 1, 9, 5},
      {"page down at the end wraps", 12, LK_MENUINDEX_NONE, 11, 7, HKBD_KEY_VOLDOWN, 0, 0, 1, 0, 0},
      {"page up goes to the top of the page", 12, LK_MENUINDEX_NONE, 8, 5, HKBD_KEY_VOLUP, 0, 0, 1, 5, 5},
      {"page up at the top wraps to the end", 12, LK_MENUINDEX_NONE, 0, 0, HKBD_KEY_VOLUP, 0, 0, 1, 11, 7},
      {"a move filter naming VOLUP stops paging", 12, LK_MENUINDEX_NONE, 8, 5, HKBD_KEY_VOLUP, 0, LK_KEYBIT_VOLUP, 0,
       8, 5},
      {"a move filter naming VOLDOWN stops paging", 12, LK_MENUINDEX_NONE, 3, 0, HKBD_KEY_VOLDOWN, 0,
       LK_KEYBIT_VOLDOWN, 0, 3, 0},
      {"CLEAR is not a move", 12, LK_MENUINDEX_NONE, 3, 0, HKBD_KEY_CLEAR, 0, 0, 0, 3, 0},
  };
  in_look([&] {
    for (const Case& c : cases) {
      build(c.n, c.kind, c.cur, c.first);
      lk_SetMenuKeyFilter(&gs_DspMenu, KEY_FILTER_MOVE, c.move_filter);
      EXPECT_EQ(lk_MoveMenu(&gs_DspMenu, c.key, c.digit), c.result) << c.what;
      EXPECT_EQ(lk_GetCurMenuIndex(&gs_DspMenu), c.want_cur) << c.what;
      EXPECT_EQ(lk_GetFirstDspMenuIndex(&gs_DspMenu), c.want_first) << c.what;
    }
  });
}

// The pictures: a numbered list moved down to its third page row, a check list, the same
// list right to left, the empty list, the wild button under a single item.
TEST_F(Menus, OneLineListsMatchTheGoldenPictures) {
  Strip numbered, check, rtl, empty, wild;
  in_look([&] {
    build(12, LK_MENUINDEX_NUMBER);
    for (int i = 0; i < 6; ++i) lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
    lk_DisplayMenu(&gs_DspMenu);
    numbered = rows(kArea.y, kArea.h);

    restore_screen();
    build(6, LK_MENUINDEX_CHECK, 1);
    lk_SetCheckMenuState(&gs_DspMenu, 1, 1);
    lk_SetCheckMenuState(&gs_DspMenu, 3, LK_CHECKTYPE_NONE);
    lk_SetCheckMenuState(&gs_DspMenu, 4, 1);
    lk_SetMenuHide(&gs_DspMenu, 2);
    lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_NORMAL1_ADDED_TEXT1, "12", 0);
    lk_DisplayMenu(&gs_DspMenu);
    check = rows(kArea.y, kArea.h);

    restore_screen();
    gv_TextLanguage = LK_LANG_ARABIC;
    build(6, LK_MENUINDEX_CHECK, 1);
    lk_SetCheckMenuState(&gs_DspMenu, 1, 1);
    lk_SetCheckMenuState(&gs_DspMenu, 4, 1);
    lk_DisplayMenu(&gs_DspMenu);
    rtl = rows(kArea.y, kArea.h);
    gv_TextLanguage = LK_LANG_ENGLISH;

    restore_screen();
    build(0, LK_MENUINDEX_NONE);
    lk_SetMenuEmptyText(&gs_DspMenu, "No messages");
    lk_DisplayMenu(&gs_DspMenu);
    EXPECT_EQ(lk_GetCurMenuIndex(&gs_DspMenu), 0);
    empty = rows(kArea.y, kArea.h);

    restore_screen();
    build(1, LK_MENUINDEX_NONE);
    lk_SetWildMenu(&gs_DspMenu, LK_MENU_WILD_BUTTON, 0);
    lk_SetMenuEmptyText(&gs_DspMenu, "Add a new entry");
    lk_DisplayMenu(&gs_DspMenu);
    wild = rows(kArea.y, kArea.h);
  });
  expect_golden("menu_numbered.png", numbered);
  expect_golden("menu_check.png", check);
  expect_golden("menu_check_rtl.png", rtl);
  expect_golden("menu_empty.png", empty);
  expect_golden("menu_wild.png", wild);
}

// The thumb of a vertical scroll bar: its length and place, never under 5 pixels, a Total of
// 0 shown as one of one, nbDsp clamped in the caller's record.
TEST_F(Menus, ScrollBarThumbKeepsItsMinimumAndTouchesTheEnd) {
  struct Case {
    u16 total, nbdsp, first;
    int want_top, want_len;
    u16 want_nbdsp;
  } cases[] = {
      {1000, 5, 0, 40, 5, 5},       // 180 * 5 / 1000 = 0: at least 5
      {1000, 5, 995, 215, 5, 5},    // the last page touches the bottom
      {12, 5, 0, 40, 75, 5},        // 180 * 5 / 12
      {12, 5, 7, 145, 75, 5},       // the last page
      {12, 5, 3, 40 + 105 * 3 / 7, 75, 5},
      {0, 0, 0, 40, 180, 1},        // nothing to show: one of one
      {3, 9, 0, 40, 180, 3},        // nbDsp clamped to Total
  };
  in_look([&] {
    for (const Case& c : cases) {
      restore_screen();
      const Position_t pos{236, 40, 4, 180};
      kdxScrollbar_t bar{KDX_SCROLLBAR_BAR, c.total, c.nbdsp, 0, c.first, KDX_SCROLLDISP_NORMAL};
      lk_DisplayScrollBar(&pos, &bar, 0);
      int top = -1, len = 0;
      for (int y = 0; y < int(LK_SCREEN_HEIGHT); ++y)
        if (vScreenMem[LCD_SCREEN1][y * LK_SCREEN_WIDTH + 238] != vScreenMem[LCD_SCREEN7][y * LK_SCREEN_WIDTH + 238]) {
          if (top < 0) top = y;
          ++len;
        }
      EXPECT_EQ(top, c.want_top) << c.total << "/" << c.nbdsp << "/" << c.first;
      EXPECT_EQ(len, c.want_len) << c.total << "/" << c.nbdsp << "/" << c.first;
      EXPECT_EQ(bar.nbDsp, c.want_nbdsp);
    }
  });
}

namespace {
std::vector<u16> g_asked;
void long_rows(void* item, u16 index) {
  g_asked.push_back(index);
  static char text[24];
  std::snprintf(text, sizeof text, "Message %u", index + 1);
  lk_AddItemText(&static_cast<t_Menu1LineData*>(item)->p_MainText, text);
  static_cast<t_Menu1LineData*>(item)->v_HideState = index == 500 ? 1 : 0;
}
}  // namespace

// A 1,000-row long menu asks its callback only for the rows it shows, and frees each.
TEST_F(Menus, LongMenuFetchesOnlyTheRowsItShows) {
  in_look([] {
    g_asked.clear();
    lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE | LK_MENUMODE_LONGMENU, 1000);
    lk_RegMenuFuncGetMenuData(&gs_DspMenu, long_rows);
    lk_PutMenuExtInfo(&gs_DspMenu, &kArea, 0, 1, kRow);
    gs_DspMenu.v_SG = 60;
    lk_SetCurMenuIndex(&gs_DspMenu, 498);
    lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
    EXPECT_TRUE(g_asked.empty()) << "make fetches nothing";
    lk_DisplayMenu(&gs_DspMenu);
    EXPECT_EQ(g_asked, (std::vector<u16>{494, 495, 496, 497, 498}));
    g_asked.clear();
    EXPECT_EQ(lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0), 1);
    EXPECT_EQ(lk_GetMenuHideState(&gs_DspMenu, 500), 1);
    EXPECT_EQ(lk_GetMenuHideState(&gs_DspMenu, 499), 0);
    EXPECT_EQ(g_asked, (std::vector<u16>{500, 499}));
    EXPECT_EQ(lk_GetMenu(&gs_DspMenu, 499, LK_MITEM_NORMAL1_MAIN_TEXT, nullptr), nullptr) << "a long menu holds no item";
    g_asked.clear();
    lk_RefreshMenu(&gs_DspMenu, 1000);
    EXPECT_EQ(g_asked, (std::vector<u16>{495, 496, 497, 498, 499}));
  });
}

// OK toggles a check byte unless the item cannot be checked; select-all keeps item 0 in
// step with the others.
TEST_F(Menus, CheckTogglingAndSelectAll) {
  struct Toggle {
    const char* what;
    u8 before;
    bool hidden;
    u16 key;
    u8 result, after;
  } toggles[] = {
      {"unchecked becomes checked", 0x00, false, HKBD_KEY_OK, 1, 0x01},
      {"checked becomes unchecked", 0x01, false, HKBD_KEY_OK, 1, 0x00},
      {"a second-level entry toggles too", 0x21, false, HKBD_KEY_OK, 1, 0x20},
      {"an item that cannot be checked answers its type", 0x10, false, HKBD_KEY_OK, 0x10, 0x10},
      {"an item hidden from checking answers its type", 0x41, false, HKBD_KEY_OK, 0x40, 0x41},
      {"a hidden item toggles nothing", 0x00, true, HKBD_KEY_OK, 0, 0x00},
      {"another key toggles nothing", 0x00, false, HKBD_KEY_SOFTKEY1, 0, 0x00},
  };
  struct All {
    const char* what;
    u16 focus;
    u8 before[4];
    u8 after[4];
  } alls[] = {
      {"select-all checked checks the others", 0, {1, 0, 0x40, 0}, {1, 1, 0x40, 1}},
      {"select-all unchecked unchecks the others", 0, {0, 1, 1, 0x11}, {0, 0, 0, 0x11}},
      {"select-all with nothing checkable unchecks itself", 0, {1, 0x10, 0x40, 0x10}, {0, 0x10, 0x40, 0x10}},
      {"unchecking one item unchecks item 0", 2, {1, 1, 0, 1}, {0, 1, 0, 1}},
      {"checking the last one left checks item 0", 3, {0, 1, 1, 1}, {1, 1, 1, 1}},
  };
  in_look([&] {
    for (const Toggle& t : toggles) {
      build(4, LK_MENUINDEX_CHECK, 1);
      lk_SetCheckMenuState(&gs_DspMenu, 1, t.before);
      if (t.hidden) lk_SetMenuHide(&gs_DspMenu, 1);
      EXPECT_EQ(lk_ChangeCheckMenu(&gs_DspMenu, t.key), t.result) << t.what;
      EXPECT_EQ(lk_GetCheckMenuState(&gs_DspMenu, 1), t.after) << t.what;
    }
    for (const All& a : alls) {
      build(4, LK_MENUINDEX_CHECK, a.focus);
      for (u16 i = 0; i < 4; ++i) lk_SetCheckMenuState(&gs_DspMenu, i, a.before[i]);
      lk_CheckAllMenu(&gs_DspMenu);
      for (u16 i = 0; i < 4; ++i) EXPECT_EQ(lk_GetCheckMenuState(&gs_DspMenu, i), a.after[i]) << a.what << " item " << i;
    }
    // A list that is not a check list keeps no check bytes.
    build(4, LK_MENUINDEX_NONE);
    EXPECT_EQ(gs_DspMenu.p_CheckState, nullptr);
    EXPECT_EQ(lk_ChangeCheckMenu(&gs_DspMenu, HKBD_KEY_OK), 0);
  });
}

namespace {
const t_mcc kListScript[] = {{MCC_MENU_START, 60, 0, 0, 0, nullptr, 0}};
const t_mcc kDeeperScript[] = {{MCC_MENU_START, 60, 0, 0, 0, nullptr, 0}};
const t_mcc kBrowserUser[] = {{MCC_STACK, 0, WPI_SG, WPI_USER_SCREEN_ID, 0, nullptr, 0}};
const t_mcc kDestroy[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
int g_destroyed = 0;
void count_destroy(u8, u8, u16) { ++g_destroyed; }
}  // namespace

// Select pushes the list; a call over the deeper screen stores and restores the context
// with its stack; back rebuilds the list on the item, first row and checks it was left
// with, and the application's own initialisation of the checks is ignored meanwhile.
TEST_F(Menus, SelectPushesAndBackRestoresAlsoOverAStoredContext) {
  in_look([] {
    build(8, LK_MENUINDEX_CHECK, 6, 2);
    gs_DspMenu.p_ReturnMcc = kListScript;
    lk_SetCheckMenuState(&gs_DspMenu, 3, 1);
    lk_RegMenuFuncDestroy(&gs_DspMenu, count_destroy);
    lk_RegMenuMccDestroy(&gs_DspMenu, kDestroy);
    lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
    EXPECT_EQ(gs_DspMenu.p_CheckState, nullptr) << "the checks travel into the entry";
    ASSERT_EQ(lk_GetNbMenuStack(nullptr), 1);
    EXPECT_EQ(gs_look.s_me.p_MccPopupBG, kListScript);
    EXPECT_EQ(lk_GetCheckMenuStateInMenuStack(60, 1, 3), 1);
    EXPECT_EQ(lk_GetCurMenuIndexInMenuStack(60, 1), 6);

    // The deeper screen, registered as the context's menu, then a call stores the context.
    build(3, LK_MENUINDEX_NONE, 2);
    gs_DspMenu.v_MenuID = 2;
    gs_DspMenu.p_ReturnMcc = kDeeperScript;
    lkwdg20_RegisterMenu();
    lk6_0StoreContext(LK_CTX_NOCALL, 0);
    EXPECT_TRUE(lk_IsMenuInMenuStack(LK_STACK_MENU, 60, 1)) << "found in the stored context";
    ASSERT_EQ(lk6_1RestoreContext(LK_CTX_NOCALL, 0), 1);
    EXPECT_EQ(gs_DspMenu.v_MenuID, 2) << "the deeper menu came back";
    EXPECT_EQ(gs_DspMenu.v_CurMenuIndex, 2);
    ASSERT_EQ(lk_GetNbMenuStack(nullptr), 1);

    // Back.
    EXPECT_EQ(lk_ReturnMenuStack(1), kListScript);
    EXPECT_EQ(lk_GetNbMenuStack(nullptr), 0);
    EXPECT_EQ(g_destroyed, 0) << "a return keeps the destroy function from running";
    EXPECT_EQ(gv_DestroyMccIndex, 0);
    EXPECT_TRUE(lk_IsReturnMenu(&gs_DspMenu));
    lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, 8);
    for (u16 i = 0; i < 8; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_NORMAL1_MAIN_TEXT, kNames[i], 0);
    lk_SetCheckMenuState(&gs_DspMenu, 3, 0);  // ignored during the return
    lk_PutMenuExtInfo(&gs_DspMenu, &kArea, 0, 1, kRow);
    lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_CHECK);
    EXPECT_EQ(lk_GetCurMenuIndex(&gs_DspMenu), 6);
    EXPECT_EQ(lk_GetFirstDspMenuIndex(&gs_DspMenu), 2);
    EXPECT_EQ(lk_GetCheckMenuState(&gs_DspMenu, 3), 1);
    gs_DspMenu.v_ReturnMenu = false;

    // A pop of a pushed entry runs its destroy function and queues its script once.
    lk_RegMenuFuncDestroy(&gs_DspMenu, count_destroy);
    lk_RegMenuMccDestroy(&gs_DspMenu, kDestroy);
    gs_DspMenu.p_ReturnMcc = kListScript;
    lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
    lk_ReduceMenuStack(nullptr, 1);
    EXPECT_EQ(g_destroyed, 1);
    ASSERT_EQ(gv_DestroyMccIndex, 1);
    EXPECT_EQ(ga_DestroyMcc[0], kDestroy);
    gv_DestroyMccIndex = 0;
    ga_DestroyMcc[0] = nullptr;
  });
}

// With the browser's user screen at index 2 of 6 entries, a pop of 5 stops on it and sets
// the guard; while the guard is set pops remove nothing. The same menu pushed twice counts
// 0 and 1, and a removal by count takes only the upper one.
TEST_F(Menus, PopStopsAtTheBrowserAndCountsRepeatedMenus) {
  in_look([] {
    auto push_menu = [](u16 id) {
      build(3, LK_MENUINDEX_NONE);
      gs_DspMenu.v_MenuID = id;
      gs_DspMenu.p_ReturnMcc = kListScript;
      lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
    };
    push_menu(1);
    push_menu(2);
    gs_look.s_me.p_StackMcc = kBrowserUser;
    lk_AddMenuStack(nullptr, LK_STACK_USER, &gs_DspUser);
    push_menu(3);
    push_menu(3);
    push_menu(4);
    ASSERT_EQ(lk_GetNbMenuStack(nullptr), 6);
    EXPECT_TRUE(lk_FindWapmenuInMenuStack());
    EXPECT_EQ(lk_FindMenuInMenuStack(nullptr, LK_STACK_USER, WPI_SG, WPI_USER_SCREEN_ID), 2);
    EXPECT_EQ(lk_FindMenuInMenuStackByCount(nullptr, LK_STACK_MENU, 60, 3, 1), 4);
    EXPECT_EQ(lk_CountMenuInMenuStack(nullptr, LK_STACK_MENU, 60, 3), 2);

    lk_ReduceMenuStack(nullptr, 5);
    EXPECT_EQ(lk_GetNbMenuStack(nullptr), 2) << "the browser's entry is the last one popped";
    EXPECT_EQ(gv_IsWapMenuAlreadyReset, 1);
    lk_ReduceMenuStack(nullptr, 1);
    EXPECT_EQ(lk_GetNbMenuStack(nullptr), 2) << "the guard holds";
    gv_IsWapMenuAlreadyReset = 0;

    push_menu(3);
    push_menu(3);
    push_menu(5);
    lk_RemoveMenuStackByCount(nullptr, LK_STACK_MENU, 60, 3, 1);
    ASSERT_EQ(lk_GetNbMenuStack(nullptr), 4);
    EXPECT_EQ(lk_GetMenuStackPtrByIndex(nullptr, 2)->v_MenuID, 3);
    EXPECT_EQ(lk_GetMenuStackPtrByIndex(nullptr, 3)->v_MenuID, 5) << "the entries above move down in order";
    EXPECT_EQ(lk_GetMenuStackPtrByIndex(nullptr, 4)->p_MenuStartMcc, nullptr) << "the old top slot is cleared";
  });
}

// A remembered menu starts on its remembered item; a move stores the new position.
TEST_F(Menus, RememberedPositionsSurviveVisits) {
  in_look([] {
    lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, 12);
    lk_PutMenuExtInfo(&gs_DspMenu, &kArea, 0, 1, kRow);
    gs_DspMenu.v_SG = 56;
    gs_DspMenu.v_MenuID = 0;
    lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
    EXPECT_EQ(lk_GetCurMenuIndex(&gs_DspMenu), 4) << "(56, 0) starts on item 4";
    lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
    lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, 12);
    lk_PutMenuExtInfo(&gs_DspMenu, &kArea, 0, 1, kRow);
    lk_SetCurMenuIndex(&gs_DspMenu, 0);
    lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
    EXPECT_EQ(lk_GetCurMenuIndex(&gs_DspMenu), 5);
    EXPECT_EQ(lk_GetFirstDspMenuIndex(&gs_DspMenu), 1);
    lk_SetRememberMenuIndex(56, 0, 0, 0);  // without a check it writes nothing
    EXPECT_FALSE(lk_CheckRememberMenuIndex(57, 0));
    ASSERT_TRUE(lk_CheckRememberMenuIndex(56, 0));
    u16 cur = 0, first = 0;
    lk_GetRememberMenuIndex(56, 0, &cur, &first);
    EXPECT_EQ(cur, 5);
    EXPECT_EQ(first, 1);
    // Put the initial row back for the next case of this program.
    ASSERT_TRUE(lk_CheckRememberMenuIndex(56, 0));
    lk_SetRememberMenuIndex(56, 0, 4, 0);
  });
}

#endif  // HANDSET_MENU_FACTORY_IMAGE

// The gate's test lines follow the focus only in a factory image with the gate open.
TEST_F(Menus, MenuTextLinesFollowTheFocusOnlyInAFactoryImageWithTheGateOpen) {
  in_look([] {
    build(12, LK_MENUINDEX_NONE);
    lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);  // gate closed
    gv_GateEnabled = 1;
    lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
    lk_MoveMenu(&gs_DspMenu, HKBD_KEY_UP, 0);
    gv_GateEnabled = 0;
  });
  if (v_din_FactoryAccessBuild == 1) {
    ASSERT_EQ(g_menu_traces.size(), 4u);
    EXPECT_NE(g_menu_traces[0].find("<SATS-M>MENUTEXT:DOWN</SATS-M>"), std::string::npos) << g_menu_traces[0];
    EXPECT_NE(g_menu_traces[1].find("<SATS-M>MENUTEXT:Call log</SATS-M>"), std::string::npos) << g_menu_traces[1];
    EXPECT_NE(g_menu_traces[2].find("MENUTEXT:UP"), std::string::npos) << g_menu_traces[2];
    EXPECT_NE(g_menu_traces[3].find("MENUTEXT:Contacts"), std::string::npos) << g_menu_traces[3];
  } else {
    EXPECT_TRUE(g_menu_traces.empty());
  }
}

#ifndef HANDSET_MENU_FACTORY_IMAGE
// Bad input does nothing and answers 0, 0xFFFF or null; the look runs on.
TEST_F(Menus, BadInputDoesNothing) {
  in_look([] {
    // A null menu.
    lk_CreateMenu(nullptr, LK_MENUTYPE_NORMAL_1LINE, 3);
    lk_AddMenu(nullptr, 0, LK_MITEM_NORMAL1_MAIN_TEXT, "x", 0);
    lk_DestroyMenu(nullptr);
    lk_RefreshMenu(nullptr, 3);
    lk_SetMenuKeyFilter(nullptr, KEY_FILTER_MOVE, 1);
    EXPECT_EQ(lk_MoveMenu(nullptr, HKBD_KEY_DOWN, 0), 0);
    EXPECT_EQ(lk_GetMenu(nullptr, 0, 0, nullptr), nullptr);
    EXPECT_FALSE(lk_IsReturnMenu(nullptr));
    EXPECT_EQ(lk_GetMenuPath(nullptr), nullptr);
    EXPECT_EQ(lk_GetMenuHideStateNormal1Line(nullptr, 0), 0);

    // Types without a layout in the image, and types past the table.
    for (u16 type : {u16(LK_MENUTYPE_NORMAL_2LINE), u16(LK_MENUTYPE_MATRIX), u16(19), u16(0xFF)}) {
      lk_CreateMenu(&gs_DspMenu, type, 3);
      lk_AddMenu(&gs_DspMenu, 0, 8, "x", 0);
      EXPECT_EQ(lk_GetMenu(&gs_DspMenu, 0, 8, nullptr), nullptr) << type;
      lk_PutMenuExtInfo(&gs_DspMenu, &kArea, 0, 1, kRow);
      lk_MakeMenu(&gs_DspMenu, 0);
      lk_DisplayMenu(&gs_DspMenu);
      EXPECT_EQ(lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0), 0) << type;
      EXPECT_EQ(lk_GetMenuHideState(&gs_DspMenu, 0), 0) << type;
      lk_DestroyMenu(&gs_DspMenu);
    }

    // Indexes out of range and item kinds the one-line list does not have.
    build(3, LK_MENUINDEX_NONE);
    lk_AddMenu(&gs_DspMenu, 3, LK_MITEM_NORMAL1_MAIN_TEXT, "out", 0);
    lk_AddMenu(&gs_DspMenu, 0, 40, "kind", 0);
    u16 value = 0x1234;
    EXPECT_EQ(lk_GetMenu(&gs_DspMenu, 3, LK_MITEM_NORMAL1_MAIN_TEXT, &value), nullptr);
    EXPECT_EQ(lk_GetMenu(&gs_DspMenu, 0, 40, &value), nullptr);
    EXPECT_EQ(value, 0x1234);
    EXPECT_STREQ(static_cast<const char*>(lk_GetMenu(&gs_DspMenu, 0, LK_MITEM_NORMAL1_MAIN_TEXT, nullptr)), "Messages");
    EXPECT_EQ(lk_GetMenuHideState(&gs_DspMenu, 3), 0);
    EXPECT_EQ(lk_GetCheckMenuState(&gs_DspMenu, 7), 0);
    lk_SetWildMenu(&gs_DspMenu, LK_MENU_WILD_BUTTON, 3);
    EXPECT_EQ(gs_DspMenu.v_WildIndex, 0xFFFF);
    lk_SetCurRadioOn(&gs_DspMenu, 9);
    EXPECT_EQ(gs_DspMenu.v_RadioOnIndex, 0xFFFF);
    // An index stored past the end is clamped by the next make.
    lk_SetCurMenuIndex(&gs_DspMenu, 40);
    lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
    EXPECT_EQ(lk_GetCurMenuIndex(&gs_DspMenu), 2);

    // The stack's not-found answers.
    EXPECT_EQ(lk_FindMenuInMenuStack(nullptr, LK_STACK_MENU, 9, 9), 255);
    EXPECT_EQ(lk_GetMenuStackPtrByIndex(nullptr, 50), nullptr);
    EXPECT_EQ(lk_GetCurMenuIndexInMenuStack(9, 9), 255);
    EXPECT_EQ(lk_GetCheckMenuStateInMenuStack(9, 9, 0), 0);
    lk_ReduceMenuStack(nullptr, 3);  // more levels than entries: nothing
    EXPECT_EQ(lk_GetNbMenuStack(nullptr), 0);
    EXPECT_EQ(lk_ReturnMenuStack(1), nullptr);
  });
  EXPECT_EQ(kit_FatalCode(), 0u);
}
#endif  // HANDSET_MENU_FACTORY_IMAGE

// ---- the menu instructions of the scripts ------------------------------------------------------------
// The test slot (19) as a link-time double of the application: its menu callback builds the
// menu a MENU_CONFIG names (61: six entries, 62: three, 63: two; ids without a remembered
// position) below a title band, and its action records what the script reached. The
// application's own file is then not linked into this program.
namespace {
struct Reached {
  u16 selector, cur;
  bool selected;
  bool operator==(const Reached&) const = default;
};
std::vector<Reached> g_reached;
std::vector<u16> g_depth_at_task;  // the menu stack's depth at each recorded action
std::vector<u16> g_form_items_at_task;  // items of the test slot's form as lk_GetFocusPtr finds it
std::vector<std::string> g_lines;  // the trace while a case listens
[[maybe_unused]] void listen(const char*, const char* text) { g_lines.emplace_back(text); }
}  // namespace

void tst0_0init() {}
void tst0_1bs(const t_mcc*) {}
void tst0_2rp(void*, u8) {}
void tst0_3ip(void*, const t_mcc*) {}
u8 tst0_4if(void*, const t_mcc*) { return 0; }
void tst0_5task(const t_mcc* in) {
  g_reached.push_back({in->v_attrib2, gs_DspMenu.v_CurMenuIndex, gs_DspMenu.v_MenuSelect});
  g_depth_at_task.push_back(gs_look.s_me.v_NbMenuStack);
  const t_DspFocus* form = lk_GetFocusPtr(SG_TST, 70);
  g_form_items_at_task.push_back(form != nullptr ? form->v_NbFocus : 0);
}
void tst0_6form(const t_mcc* in);
void tst0_6menu(const t_mcc* in) {
  if (in->v_attrib2 >= 70) return tst0_6form(in);
  struct Shape {
    u16 count, first_name;
  };
  static const Shape shapes[] = {{0, 0}, {6, 0}, {3, 6}, {2, 9}};
  const u16 id = in->v_attrib2 >= 60 ? static_cast<u16>(in->v_attrib2 - 60) : 0;
  const Shape& sh = shapes[id < 4 ? id : 0];
  static const Position_t area{0, 60, 240, 216};  // six rows of 36
  const bool back = lk_IsReturnMenu(&gs_DspMenu);
  lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, sh.count);
  for (u16 i = 0; i < sh.count; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_NORMAL1_MAIN_TEXT, kNames[sh.first_name + i], 0);
  lk_PutMenuExtInfo(&gs_DspMenu, &area, 0, 1, kRow);
  if (!back) {
    lk_SetCurMenuIndex(&gs_DspMenu, 0);
    lk_SetFirstDspMenuIndex(&gs_DspMenu, 0);
  }
}
u8 tst0_7rout(t_mes*, u8*) { return 2; }
const t_ce_table ga_tst_cnf_err_tab{nullptr, 0};

#ifndef HANDSET_MENU_FACTORY_IMAGE
namespace {
constexpr u8 kTst = SG_TST;
// Select: OK, digits, star and hash; move: up, down and left; user keys: clear and soft key 2.
constexpr u16 kSelHi = 0x0001, kSelLo = 0x7000, kMoveLo = 0x0070, kUserLo = 0x0204;
extern const t_mcc kSub[], kAny[], kLeave[];
const t_mcc kTop[] = {
    {MCC_MENU_START, 0, kSelHi, kSelLo, 0, nullptr, kMoveLo},
    {MCC_MENU_CONFIG, kTst, 61, 0, 0, nullptr, 0},
    {MCC_DISP_TITLE, 0, 23, TITLE_FILLBOX1, 0, nullptr, 0},
    {MCC_SOFTKEY, 0, 1, 0, 6, nullptr, 0},
    {MCC_DISPLAY_MENU, kTst, 61, 0, kUserLo, nullptr, LK_MENUINDEX_NUMBER},
    {MCC_MENU_SELECT, 0, 0, 0, 0, kSub, 0},
    {MCC_MENU_SELECT, 0, 0xFFFF, 0, 0, kAny, 0},
    {MCC_RETURN_MENU, LK_RETMENU_NORMAL, 1, 0, 0, nullptr, 0},  // nothing stacked: goes on
    {MCC_TASK, kTst, 9, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc kAny[] = {
    {MCC_TASK, kTst, 1, 0, 0, nullptr, 0},
    {MCC_RETURN_MENU, LK_RETMENU_NORMAL, 1, 0, 0, nullptr, 0},
};
const t_mcc kSub[] = {
    {MCC_MENU_START, 0, kSelHi, kSelLo, 0, nullptr, kMoveLo},
    {MCC_MENU_CONFIG, kTst, 62, 0, 0, nullptr, 0},
    {MCC_SET_CURMENU, 0, 1, 0, 0, nullptr, 0},
    {MCC_DISPLAY_MENU, kTst, 62, 0, kUserLo, nullptr, LK_MENUINDEX_NONE},
    {MCC_MENU_SELECT, 0, 0xFFFF, 0, 0, kLeave, 0},
    {MCC_RETURN_MENU, LK_RETMENU_NORMAL, 1, 0, 0, nullptr, 0},
};
const t_mcc kLeave[] = {
    {MCC_TASK, kTst, 2, 0, 0, nullptr, 0},
    {MCC_RETURN_MENU, LK_RETMENU_NORMAL, 5, 0, 0, nullptr, 0},  // more than stacked: the script ends
};

void start(const t_mcc* script) {
  in_look([script] { lk2_12start_menu_edit_fsm(script, nullptr); });
}
u8 state() {
  u8 s = 0;
  in_look([&] { s = gs_look.s_me.v_State; });
  return s;
}
Strip screen() {
  Strip all;
  in_look([&] { all = rows(0, LK_SCREEN_HEIGHT); });
  return all;
}
struct Seen {
  u16 cur, first, depth;
  u8 tone;
};
Seen seen() {
  Seen v{};
  in_look([&] {
    v = {gs_DspMenu.v_CurMenuIndex, gs_DspMenu.v_FirstDspMenuIndex, gs_look.s_me.v_NbMenuStack, gv_lk_LastKeyTone};
    gv_lk_LastKeyTone = 0;
  });
  return v;
}
void end_script() {
  in_look([] { lk2_ResetM(1, &gs_look.s_me); });
}
}  // namespace

// A test slot's menu: shown with its title and soft keys, moved, a digit without an entry
// refused, entries branched on (entry 0 to a deeper menu, any other to a shared row), back
// up the stack to where the user stood, and out of the script when nothing remains.
TEST_F(Menus, ScriptMenuShowsMovesBranchesAndReturns) {
  g_reached.clear();
  start(kTop);
  ASSERT_EQ(state(), MCC_DISPLAY_MENU_S);
  const Strip shown = screen();
  expect_golden("script_menu_top.png", shown);

  lk_kit_Key(HKBD_KEY_DOWN);
  lk_kit_Key(HKBD_KEY_DOWN);
  Seen v = seen();
  EXPECT_EQ(v.cur, 2);
  EXPECT_EQ(v.tone, MMI_KEYTONE_MENU_UP_DOWN);
  const Strip moved = screen();
  expect_golden("script_menu_moved.png", moved);

  lk_kit_Key(HKBD_KEY_DIGIT, 8);  // six entries: no eighth
  v = seen();
  EXPECT_EQ(v.cur, 2);
  EXPECT_EQ(v.tone, MEL_ERROR_BEEP);
  EXPECT_TRUE(screen() == moved) << "a refused digit changes nothing";
  EXPECT_EQ(state(), MCC_DISPLAY_MENU_S);

  // OK on entry 2: the row for any entry, then back to the list on the same entry.
  lk_kit_Key(HKBD_KEY_OK);
  ASSERT_EQ(g_reached.size(), 1u);
  EXPECT_EQ(g_reached[0], (Reached{1, 2, true}));
  v = seen();
  EXPECT_EQ(v.cur, 2);
  EXPECT_EQ(v.depth, 0);
  EXPECT_EQ(state(), MCC_DISPLAY_MENU_S);
  EXPECT_TRUE(screen() == moved) << "back on the entry it was left on";

  // Digit 1 jumps to entry 0 and chooses it: the deeper menu opens on its entry 1.
  lk_kit_Key(HKBD_KEY_DIGIT, 1);
  v = seen();
  EXPECT_EQ(v.depth, 1);
  EXPECT_EQ(v.cur, 1);
  EXPECT_EQ(state(), MCC_DISPLAY_MENU_S);

  // Clear goes back one level: the top list on entry 0.
  lk_kit_Key(HKBD_KEY_CLEAR);
  v = seen();
  EXPECT_EQ(v.depth, 0);
  EXPECT_EQ(v.cur, 0);
  EXPECT_EQ(state(), MCC_DISPLAY_MENU_S);

  // Down again into the deeper menu, choose there: more levels than stacked end the script
  // and empty the stack.
  lk_kit_Key(HKBD_KEY_OK);
  lk_kit_Key(HKBD_KEY_OK);
  ASSERT_EQ(g_reached.size(), 2u);
  EXPECT_EQ(g_reached[1], (Reached{2, 1, true}));
  EXPECT_EQ(state(), MCC_ZERO_S);
  EXPECT_EQ(seen().depth, 0);

  // Clear on the top list with nothing stacked goes on after the return.
  g_reached.clear();
  start(kTop);
  lk_kit_Key(HKBD_KEY_CLEAR);
  ASSERT_EQ(g_reached.size(), 1u);
  EXPECT_EQ(g_reached[0], (Reached{9, 0, false})) << "a user key leaves nothing chosen";
  EXPECT_EQ(state(), MCC_ZERO_S);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// An incoming call over the menu stores its context and passes the call on; when the call's
// screen ends the menu comes back as it was and takes keys again.
TEST_F(Menus, ScriptMenuComesBackAfterAnIncomingCall) {
  start(kTop);
  lk_kit_Key(HKBD_KEY_DOWN);
  const Strip before = screen();
  g_lines.clear();
  machine_set_trace_sink(listen);
  lk_kit_Send(LK_KIT_EDITOR, APPI_CALL_SETUP_IND);
  machine_set_trace_sink(nullptr);
  auto traced = [&](const char* what) {
    for (const std::string& l : g_lines)
      if (l.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(traced("lk2_ResetM : Reset Type [1]")) << "the menu's script gave way";
  EXPECT_TRUE(traced("lk6_1RestoreContext")) << "and came back";
  EXPECT_EQ(state(), MCC_DISPLAY_MENU_S);
  EXPECT_TRUE(screen() == before) << "the menu is the picture it was before the call";
  lk_kit_Key(HKBD_KEY_DOWN);
  EXPECT_EQ(seen().cur, 2);
  end_script();
}

// Right to left, a menu moved by left also moves by right; left to right it does not.
TEST_F(Menus, RightToLeftMenusMoveWithBothSideKeys) {
  for (u8 lang : {LK_LANG_ENGLISH, LK_LANG_ARABIC}) {
    in_look([lang] { gv_TextLanguage = lang; });
    start(kTop);
    bool both = false, moved = false;
    in_look([&] {
      both = (gs_DspMenu.v_MoveKeyFilter & (LK_KEYBIT_LEFT | LK_KEYBIT_RIGHT)) == (LK_KEYBIT_LEFT | LK_KEYBIT_RIGHT);
      gs_DspMenu.v_DisplayFlag = false;
    });
    lk_kit_Key(HKBD_KEY_RIGHT);
    in_look([&] { moved = gs_DspMenu.v_DisplayFlag; });
    EXPECT_EQ(both, lang == LK_LANG_ARABIC) << int(lang);
    EXPECT_EQ(moved, lang == LK_LANG_ARABIC) << "right reaches the move only right to left";
    end_script();
  }
  in_look([] { gv_TextLanguage = LK_LANG_ENGLISH; });
}

namespace {
extern const t_mcc kShared[], kOnMessage[], kOnTimer[];
constexpr t_OperationType kEventOp = 0x7F03;  // an indication nobody else names
// Look timers the routing stage hands to the running script: the user delay and the display timer.
constexpr t_TimerID kEventTimer = 0x00363615, kOtherTimer = 0x00363602;
const t_mcc kEvents[] = {
    {MCC_MENU_START, 0, kSelHi, kSelLo, 0, nullptr, kMoveLo},
    {MCC_MENU_CONFIG, kTst, 63, 0, 0, nullptr, 0},
    {MCC_MENU_EVENT, 0, 0, 0, 0, kShared, 1},  // the shared rows
    {MCC_MENU_EVENT, 0, 0, kEventOp, 6, kOnMessage, 0},
    {MCC_DISPLAY_MENU, kTst, 63, 0, kUserLo, nullptr, LK_MENUINDEX_CHECK},
    {MCC_MENU_CHECK, 1, 0, 0, 0, kOnMessage, 0},
    {MCC_TASK, kTst, 52, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc kShared[] = {
    {MCC_MENU_EVENT, 1, 0x0036, 0x3615, 6, kOnTimer, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc kOnMessage[] = {{MCC_TASK, kTst, 50, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc kOnTimer[] = {{MCC_TASK, kTst, 51, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
}  // namespace

// The menu's own event rows: a message row, a timer row reached through a shared list, a
// timer no row names (consumed, the menu stays); after a choice, the check question of an
// unchecked check list branches, of a checked one goes on.
TEST_F(Menus, MenuEventRowsAndTheCheckQuestion) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int want;  // the action reached, -1 none (the menu still waits)
  } cases[] = {
      {"a message row", [] { lk_kit_Send(LK_KIT_EDITOR, kEventOp); }, 50},
      {"a timer row of the shared list",
       [] {
         in_look([] { RtkStartTimer(kEventTimer, Rtk06_3DetermineTaskNumber(LK_PROCESS), 2, 0, 0); });
         kit_Run(50 * VTIME_NS_PER_MS);
       },
       51},
      {"a timer no row names",
       [] {
         in_look([] { RtkStartTimer(kOtherTimer, Rtk06_3DetermineTaskNumber(LK_PROCESS), 2, 0, 0); });
         kit_Run(50 * VTIME_NS_PER_MS);
       },
       -1},
      {"OK with nothing checked", [] { lk_kit_Key(HKBD_KEY_SOFTKEY1); }, 50},
      {"OK with an entry checked",
       [] {
         in_look([] { lk_SetCheckMenuState(&gs_DspMenu, 1, 1); });
         lk_kit_Key(HKBD_KEY_SOFTKEY1);
       },
       52},
  };
  for (const Case& c : cases) {
    g_reached.clear();
    start(kEvents);
    // The check list is chosen by soft key 1 (a select key here): OK would toggle.
    in_look([] { gs_DspMenu.v_SelectKeyFilter |= LK_KEYBIT_SOFTKEY1; });
    c.act();
    if (c.want < 0) {
      EXPECT_TRUE(g_reached.empty()) << c.what;
      EXPECT_EQ(state(), MCC_DISPLAY_MENU_S) << c.what;
      end_script();
    } else {
      ASSERT_EQ(g_reached.size(), 1u) << c.what;
      EXPECT_EQ(g_reached[0].selector, c.want) << c.what;
      EXPECT_EQ(state(), MCC_ZERO_S) << c.what;
    }
  }
}

namespace {
const t_mcc kEntry0[] = {{MCC_TASK, kTst, 100, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc kEntry1[] = {{MCC_TASK, kTst, 101, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc kEntry2[] = {{MCC_TASK, kTst, 102, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc* const kEntries[] = {kEntry0, kEntry1, kEntry2};
// Pushes `depth` one-line menus (ids 1, 2, 3) whose start scripts record their index.
void push_menus(u16 depth) {
  for (u16 i = 0; i < depth; ++i) {
    build(3, LK_MENUINDEX_NONE, i);
    gs_DspMenu.v_SG = kTst;
    gs_DspMenu.v_MenuID = static_cast<u16>(i + 1);
    gs_DspMenu.p_ReturnMcc = kEntries[i];
    lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
  }
}
}  // namespace

// MCC_RETURN_MENU by depth: one level, the whole depth (entry 0), more than the depth (the
// script ends, the stack is emptied), nothing stacked (the next instruction), and the
// extended form by slot and menu.
TEST_F(Menus, ReturnMenuDepthCases) {
  struct Case {
    const char* what;
    u16 depth;
    u8 kind;
    u16 a2, a3, a4;
    int want_entry;  // -1: the script went on after the return; -2: the script ended
    u16 want_depth;
  } cases[] = {
      {"one level from three", 3, LK_RETMENU_NORMAL, 1, 0, 0, 2, 2},
      {"the whole depth returns to entry 0", 3, LK_RETMENU_NORMAL, 3, 0, 0, 0, 0},
      {"more levels than stacked leave the script", 2, LK_RETMENU_NORMAL, 3, 0, 0, -2, 0},
      {"nothing stacked goes on", 0, LK_RETMENU_NORMAL, 1, 0, 0, -1, 0},
      {"by slot and menu", 3, LK_RETMENU_EXT, LK_STACK_MENU, kTst, 2, 1, 1},
      {"by a menu nobody stacked", 2, LK_RETMENU_EXT, LK_STACK_MENU, kTst, 7, -2, 0},
  };
  for (const Case& c : cases) {
    g_reached.clear();
    g_depth_at_task.clear();
    const t_mcc script[] = {{MCC_RETURN_MENU, c.kind, c.a2, c.a3, c.a4, nullptr, 0},
                            {MCC_TASK, kTst, 99, 0, 0, nullptr, 0},
                            {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
    in_look([&] {
      push_menus(c.depth);
      lk2_12start_menu_edit_fsm(script, nullptr);
    });
    const int got = g_reached.empty() ? -2 : g_reached[0].selector == 99 ? -1 : g_reached[0].selector - 100;
    EXPECT_EQ(got, c.want_entry) << c.what;
    if (c.want_entry >= 0 && !g_reached.empty()) {
      EXPECT_EQ(g_reached[0].cur, c.want_entry) << c.what << ": the entry's position";
    }
    u16 depth = 99;
    in_look([&] {
      depth = gs_look.s_me.v_NbMenuStack;
      gs_DspMenu.v_ReturnMenu = false;
    });
    // The entry's script records the depth it was rebuilt at (its exit empties the stack).
    if (!g_depth_at_task.empty()) depth = g_depth_at_task[0];
    EXPECT_EQ(depth, c.want_depth) << c.what;
  }
}

// MCC_REDUCE_MENU_STACK: 65535 clears the stack quietly, too many levels clear it with the
// error line, an empty stack is left alone; the extended form finds its menu or falls back.
TEST_F(Menus, ReduceMenuStackCases) {
  struct Case {
    const char* what;
    u16 depth;
    u8 form;
    u16 a2, a3, a4, a5;
    u16 want_depth;
    const char* want_line;  // null: no error line
  } cases[] = {
      {"65535 clears quietly", 3, 0, 65535, 0, 0, 0, 0, nullptr},
      {"3 on 2 clears with the error", 2, 0, 3, 0, 0, 0, 0, "REDUCE_MENU_STACK-NORMAL(ERROR:LEVEL>v_NbMenuStack)"},
      {"an empty stack is left alone", 0, 0, 2, 0, 0, 0, 0, "REDUCE_MENU_STACK-NORMAL(ERROR:LEVEL>v_NbMenuStack)"},
      {"one level", 3, 0, 1, 0, 0, 0, 2, nullptr},
      {"the found menu becomes the top", 3, 1, LK_STACK_MENU, kTst, 1, 0, 1, nullptr},
      {"not found without fallback clears", 3, 1, LK_STACK_MENU, kTst, 9, 0, 0, "REDUCE_MENU_STACK-EXT(ERROR:MENU_NOT_FOUND)"},
      {"not found falls back to its levels", 3, 1, LK_STACK_MENU, kTst, 9, 2, 1, nullptr},
      {"a fallback of 65535 clears quietly", 3, 1, LK_STACK_MENU, kTst, 9, 65535, 0, nullptr},
      {"another form removes nothing", 3, 2, 3, 0, 0, 0, 3, nullptr},
  };
  for (const Case& c : cases) {
    const t_mcc script[] = {{MCC_REDUCE_MENU_STACK, c.form, c.a2, c.a3, c.a4, nullptr, c.a5},
                            {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
    u16 depth = 99;
    in_look([&] {
      push_menus(c.depth);
      g_lines.clear();
      machine_set_trace_sink(listen);
      const t_mcc* in = script;
      gs_look.s_me.p_mcc = in;
      lkmcc1_RunMccProc(MCC_REDUCE_MENU_STACK, &gs_look.s_me);
      machine_set_trace_sink(nullptr);
      depth = gs_look.s_me.v_NbMenuStack;
      lk_ReduceMenuStack(nullptr, static_cast<u8>(gs_look.s_me.v_NbMenuStack));
    });
    EXPECT_EQ(depth, c.want_depth) << c.what;
    std::vector<std::string> lines;
    for (const std::string& l : g_lines)
      if (l.find("REDUCE_MENU_STACK") != std::string::npos) lines.push_back(l);
    if (c.want_line == nullptr) {
      EXPECT_TRUE(lines.empty()) << c.what << ": " << (lines.empty() ? "" : lines[0]);
    } else {
      ASSERT_EQ(lines.size(), 1u) << c.what;
      EXPECT_NE(lines[0].find(c.want_line), std::string::npos) << c.what << ": " << lines[0];
    }
  }
}

// The shortcut bar: left and right go over the set positions only and wrap at both ends,
// the first shown position follows; a digit on an empty position is refused and the bar
// stays; a digit on a set one closes the bar.
TEST_F(Menus, ShortcutBarWrapsBothWaysOverTheSetPositions) {
  static const t_mcc kBar[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  struct Case {
    const char* what;
    u8 set[5];
    u8 from;
    u8 key;
    u8 want_cur, want_first;
  } cases[] = {
      {"left from the first wraps to the last set", {3, 4, 5, 255, 255}, 0, HKBD_KEY_LEFT, 2, 0},
      {"right from the last set wraps to the first", {3, 4, 5, 255, 255}, 2, HKBD_KEY_RIGHT, 0, 0},
      {"right skips an empty position", {3, 255, 5, 255, 7}, 0, HKBD_KEY_RIGHT, 2, 0},
      {"left skips an empty position", {3, 255, 5, 255, 7}, 4, HKBD_KEY_LEFT, 2, 1},
      {"left from the first over gaps wraps to position 4", {3, 255, 5, 255, 7}, 0, HKBD_KEY_LEFT, 4, 1},
      {"right from 4 wraps to 0", {3, 4, 5, 6, 7}, 4, HKBD_KEY_RIGHT, 0, 0},
  };
  for (const Case& c : cases) {
    u8 cur = 99, first = 99;
    in_look([&] {
      gs_MyMenu = {true, c.from, static_cast<u8>(c.from > 3 ? c.from - 3 : 0), {}};
      std::memcpy(gs_MyMenu.a_SetMyMenu, c.set, 5);
      gs_look.s_me.p_mcc = kBar;
      gs_look.s_me.v_State = MCC_DISP_MY_MENU_S;
      lkoem51_BackLightOn(0, 0, 0, 1, 0);  // a dark screen takes a digit only to light up
    });
    lk_kit_Key(c.key);
    in_look([&] {
      cur = gs_MyMenu.v_CurIndex;
      first = gs_MyMenu.v_CurFirstDspIndex;
    });
    EXPECT_EQ(cur, c.want_cur) << c.what;
    EXPECT_EQ(first, c.want_first) << c.what;
    EXPECT_EQ(state(), MCC_DISP_MY_MENU_S) << c.what;
  }
  lk_kit_Key(HKBD_KEY_DIGIT, 2);  // position 2 of {3, 4, 5, 6, 7}... set: closes
  bool shown = true;
  in_look([&] { shown = gs_MyMenu.v_DispFlag; });
  EXPECT_FALSE(shown);
  EXPECT_EQ(state(), MCC_ZERO_S);

  in_look([] {
    gs_MyMenu = {true, 0, 0, {3, 255, 255, 255, 255}};
    gs_look.s_me.p_mcc = kBar;
    gs_look.s_me.v_State = MCC_DISP_MY_MENU_S;
    gv_lk_LastKeyTone = 0;
  });
  lk_kit_Key(HKBD_KEY_DIGIT, 2);
  EXPECT_EQ(state(), MCC_DISP_MY_MENU_S) << "an empty position keeps the bar";
  EXPECT_EQ(seen().tone, MEL_ERROR_BEEP);
  end_script();
  in_look([] { gs_MyMenu.v_DispFlag = false; });
}
#endif  // HANDSET_MENU_FACTORY_IMAGE

// ---- popups, the child menu and the focus forms ------------------------------------------------------------
// The test slot's form builder (MENU_CONFIG 70): ten items of 40 pixels in {0, 60, 240, 216},
// item 3 dimmed; its user key reports a change when g_form_changed says so.
namespace {
bool g_form_changed = false;
u8 form_user_key(t_DspFocus* f, u16) {
  lk_SetFocusChange(f, g_form_changed);
  return 0;
}
}  // namespace
void tst0_6form(const t_mcc*) {
  Position_t area{0, 60, 240, 216};
  lk_CreateFocus(&gs_DspFocus, &area, 10);
  for (u16 i = 0; i < 10; ++i) lk_AddFocus(&gs_DspFocus, i, LK_FOCUS_TYPE_USER_BOX, 40, 0);
  lk_SetFocusHide(&gs_DspFocus, 3, LK_FOCUS_HIDE_DIMMED);
  lk_RegFocusFuncUser(&gs_DspFocus, form_user_key);
}

#ifndef HANDSET_MENU_FACTORY_IMAGE
namespace {
const char* const kOptions[] = {"Open", "Edit", "Send", "Delete", "Copy", "Move", "Rename",
                                "Details", "Sort", "Select", "Search", "Settings"};
const Position_t kWhole{0, 0, 240, 282};
// Turns the interface (the direction counts only once the look is operational); the look's
// state is put back by turn(LK_UI_PORTRAIT).
u8 g_look_state = 0;
void turn(u8 direction) {
  if (direction == LK_UI_LANDSCAPE) {
    g_look_state = gs_look.v_State;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
  } else if (gs_UIDirection.v_Direction == LK_UI_LANDSCAPE) {
    gs_look.v_State = g_look_state;
  }
  gs_UIDirection.v_Direction = direction;
}

// A popup of type t with n options (scroll-bar type 3, rows of 32), focused on cur.
void popup(u16 type, u16 n, u8 index_kind, u16 cur = 0) {
  lk_CreateMenu(&gs_DspMenu, type, n);
  for (u16 i = 0; i < n; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_POPUP_MAIN_TEXT, kOptions[i % 12], 0);
  lk_PutMenuExtInfo(&gs_DspMenu, &kWhole, 0, KDX_SCROLLBAR_ICON_UD, 32);
  gs_DspMenu.v_SG = 60;
  gs_DspMenu.v_MenuID = 2;
  lk_SetCurMenuIndex(&gs_DspMenu, cur);
  lk_SetFirstDspMenuIndex(&gs_DspMenu, 0);
  lk_MakeMenu(&gs_DspMenu, index_kind);
}
// A child menu of n items opening from start_y in direction dir, rows of 28.
void child(u16 n, u8 dir, u16 start_y) {
  lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_CHILD, n);
  for (u16 i = 0; i < n; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_CHILD_MAIN_TEXT, kOptions[i % 12], 0);
  lk_PutMenuExtInfo(&gs_DspMenu, &kWhole, 0, KDX_SCROLLBAR_BAR, 28);
  gs_DspMenu.v_SG = 60;
  gs_DspMenu.v_MenuID = 3;
  gs_DspMenu.v_ChildDirection = dir;
  gs_DspMenu.v_ChildStartY = start_y;
  gs_DspMenu.v_ChildFocus = LK_CHILD_FOCUS_CHILD;
  lk_SetCurMenuIndex(&gs_DspMenu, 0);
  lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
}
}  // namespace

// The geometry of the popups and the child menu, one table: rows shown, first row, the bar,
// the rows' rectangle and the frame.
TEST_F(Menus, PopupAndChildLayoutCases) {
  struct Case {
    const char* what;
    std::function<void()> make;
    u16 rows, first, bar;
    Position_t menu, frame;
  } cases[] = {
      {"popup 1 of 3 shows 3 rows, no bar", [] { popup(LK_MENUTYPE_POPUP_1, 3, LK_MENUINDEX_NUMBER); }, 3, 0,
       KDX_SCROLLBAR_NONE, {0, 184, 221, 96}, {0, 182, 240, 100}},
      {"popup 1 of 7 shows 6 rows and a bar", [] { popup(LK_MENUTYPE_POPUP_1, 7, LK_MENUINDEX_NUMBER); }, 6, 0,
       KDX_SCROLLBAR_BAR, {0, 88, 221, 192}, {0, 86, 240, 196}},
      {"popup 1 on its last item shows the last page", [] { popup(LK_MENUTYPE_POPUP_1, 9, LK_MENUINDEX_NONE, 8); }, 6, 3,
       KDX_SCROLLBAR_BAR, {0, 88, 221, 192}, {0, 86, 240, 196}},
      {"a separator line moves the rows down one pixel",
       [] {
         popup(LK_MENUTYPE_POPUP_1, 3, LK_MENUINDEX_NONE);
         lk_AddMenu(&gs_DspMenu, 1, LK_MITEM_POPUP_DRAW_LINE, nullptr, 1);
         lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
       },
       3, 0, KDX_SCROLLBAR_NONE, {0, 185, 221, 95}, {0, 183, 240, 99}},
      {"popup 2 with nothing below sits on the bottom", [] { popup(LK_MENUTYPE_POPUP_2, 3, LK_MENUINDEX_NONE); }, 3, 0,
       KDX_SCROLLBAR_NONE, {0, 184, 0, 96}, {0, 182, 0, 100}},
      {"popup 2 opened from the last visible row sits on the bottom",
       [] {
         build(12, LK_MENUINDEX_NONE, 4, 0);  // the focus on the last of five rows
         lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
         popup(LK_MENUTYPE_POPUP_2, 3, LK_MENUINDEX_NONE);
       },
       3, 0, KDX_SCROLLBAR_NONE, {0, 184, 0, 96}, {0, 182, 0, 100}},
      {"popup 2 opened from the first row is aligned with it",
       [] {
         build(12, LK_MENUINDEX_NONE, 0, 0);
         lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
         popup(LK_MENUTYPE_POPUP_2, 3, LK_MENUINDEX_NONE);
       },
       3, 0, KDX_SCROLLBAR_NONE, {0, 120, 0, 96}, {0, 118, 0, 100}},
      {"an autofill list of six shows four rows",
       [] {
         gs_BrowserEditor.v_ExtInfo.TotalPos = {10, 80, 200, 30};
         gv_ZoomOption = 1;
         popup(LK_MENUTYPE_POPUP_AUTOFILL, 6, LK_MENUINDEX_NONE);
       },
       4, 0, KDX_SCROLLBAR_BAR, {14, 117, 0, 128}, {10, 112, 0, 138}},
      {"an autofill list whose field's middle is 160 opens below",
       [] {
         gs_BrowserEditor.v_ExtInfo.TotalPos = {10, 145, 200, 30};
         gv_ZoomOption = 1;
         popup(LK_MENUTYPE_POPUP_AUTOFILL, 2, LK_MENUINDEX_NONE);
       },
       2, 0, KDX_SCROLLBAR_NONE, {14, 182, 0, 64}, {10, 177, 0, 74}},
      {"an autofill list low on the screen opens above",
       [] {
         gs_BrowserEditor.v_ExtInfo.TotalPos = {10, 200, 200, 30};
         gv_ZoomOption = 1;
         popup(LK_MENUTYPE_POPUP_AUTOFILL, 2, LK_MENUINDEX_NONE);
       },
       2, 0, KDX_SCROLLBAR_NONE, {14, 135, 0, 64}, {10, 130, 0, 74}},
      {"a child from y 100 downwards has room for 6 rows", [] { child(6, LK_CHILDDIR_DOWN, 100); }, 6, 0,
       KDX_SCROLLBAR_NONE, {95, 105, 136, 168}, {90, 100, 146, 178}},
      {"a child with more items than rows gets a bar and 132-pixel rows", [] { child(9, LK_CHILDDIR_DOWN, 100); }, 6, 0,
       KDX_SCROLLBAR_BAR, {95, 105, 132, 168}, {90, 100, 146, 178}},
      {"a child opening upwards stands above its line", [] { child(3, LK_CHILDDIR_UP, 200); }, 3, 0, KDX_SCROLLBAR_NONE,
       {95, 111, 136, 84}, {90, 106, 146, 94}},
  };
  in_look([&] {
    for (const Case& c : cases) {
      c.make();
      const t_DspMenu& m = gs_DspMenu;
      EXPECT_EQ(m.v_NbDspMenuList, c.rows) << c.what;
      EXPECT_EQ(m.v_FirstDspMenuIndex, c.first) << c.what;
      EXPECT_EQ(m.s_Scrollbar.Type, c.bar) << c.what;
      EXPECT_EQ(m.s_MenuPos.y, c.menu.y) << c.what;
      EXPECT_EQ(m.s_MenuPos.h, c.menu.h) << c.what;
      EXPECT_EQ(m.s_ScrollbarPos.y, c.frame.y) << c.what;
      EXPECT_EQ(m.s_ScrollbarPos.h, c.frame.h) << c.what;
      if (c.menu.w != 0) {  // the widths that do not follow the font's measure
        EXPECT_EQ(m.s_MenuPos.x, c.menu.x) << c.what;
        EXPECT_EQ(m.s_MenuPos.w, c.menu.w) << c.what;
        EXPECT_EQ(m.s_ScrollbarPos.x, c.frame.x) << c.what;
        EXPECT_EQ(m.s_ScrollbarPos.w, c.frame.w) << c.what;
      } else if (c.menu.x != 0) {
        EXPECT_EQ(m.s_MenuPos.x, c.menu.x) << c.what;
        EXPECT_EQ(m.s_ScrollbarPos.x, c.frame.x) << c.what;
      }
      gs_DspMenu.v_ReturnMenu = false;
      lk_ReduceMenuStack(nullptr, static_cast<u8>(gs_look.s_me.v_NbMenuStack));
    }
    // The autofill frame is the browser input method's suggestion area.
    gs_BrowserEditor.v_ExtInfo.TotalPos = {10, 80, 200, 30};
    popup(LK_MENUTYPE_POPUP_AUTOFILL, 6, LK_MENUINDEX_NONE);
    EXPECT_EQ(gp_IME_AutofillArea.y, gs_DspMenu.s_ScrollbarPos.y);
    EXPECT_EQ(gp_IME_AutofillArea.h, gs_DspMenu.s_ScrollbarPos.h);
    // Landscape: popup 1 spans the wider screen.
    turn(LK_UI_LANDSCAPE);
    popup(LK_MENUTYPE_POPUP_1, 3, LK_MENUINDEX_NONE);
    EXPECT_EQ(gs_DspMenu.s_ScrollbarPos.w, 286);
    EXPECT_EQ(gs_DspMenu.s_MenuPos.y, 240 - 2 - 96);
    turn(LK_UI_PORTRAIT);
  });
}

// Keys on the popups and the child menu, one table.
TEST_F(Menus, PopupAndChildKeyCases) {
  struct Case {
    const char* what;
    std::function<void()> make;
    u16 key, digit;
    u8 result;
    u16 cur, first;
  } cases[] = {
      {"UP on the first item shows the last page", [] { popup(LK_MENUTYPE_POPUP_1, 9, LK_MENUINDEX_NONE); }, HKBD_KEY_UP,
       0, LK_MOVE_CHANGED, 8, 3},
      {"DOWN on the last item wraps to the top", [] { popup(LK_MENUTYPE_POPUP_1, 9, LK_MENUINDEX_NONE, 8); },
       HKBD_KEY_DOWN, 0, LK_MOVE_CHANGED, 0, 0},
      {"STAR on 11 numbered items shows the eleventh", [] { popup(LK_MENUTYPE_POPUP_1, 11, LK_MENUINDEX_NUMBER); },
       HKBD_KEY_STAR, 0, LK_MOVE_CHANGED, 10, 5},
      {"HASH on 12 numbered items shows the twelfth", [] { popup(LK_MENUTYPE_POPUP_1, 12, LK_MENUINDEX_NUMBER); },
       HKBD_KEY_HASH, 0, LK_MOVE_CHANGED, 11, 6},
      {"STAR on 10 numbered items is not used", [] { popup(LK_MENUTYPE_POPUP_1, 10, LK_MENUINDEX_NUMBER); },
       HKBD_KEY_STAR, 0, LK_MOVE_NONE, 0, 0},
      {"DIGIT 5 on 4 numbered items is not used", [] { popup(LK_MENUTYPE_POPUP_1, 4, LK_MENUINDEX_NUMBER); },
       HKBD_KEY_DIGIT, 5, LK_MOVE_NONE, 0, 0},
      {"DIGIT 9 on 12 items shows the ninth", [] { popup(LK_MENUTYPE_POPUP_1, 12, LK_MENUINDEX_NUMBER); },
       HKBD_KEY_DIGIT, 9, LK_MOVE_CHANGED, 8, 3},
      {"page down on a popup", [] { popup(LK_MENUTYPE_POPUP_1, 12, LK_MENUINDEX_NONE, 5); }, HKBD_KEY_VOLDOWN, 0,
       LK_MOVE_CHANGED, 11, 6},
      {"forward on an item with a next popup opens it",
       [] {
         popup(LK_MENUTYPE_POPUP_1, 3, LK_MENUINDEX_NONE);
         lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_POPUP_NEXT_STATE, nullptr, 1);
         lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_POPUP_NEXT_MCC, kEntry0, 0);
       },
       HKBD_KEY_RIGHT, 0, LK_MOVE_NEXT_POPUP, 0, 0},
      {"forward on a dimmed item with a next popup is not used",
       [] {
         popup(LK_MENUTYPE_POPUP_1, 3, LK_MENUINDEX_NONE);
         lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_POPUP_NEXT_STATE, nullptr, 1);
         lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_POPUP_NEXT_MCC, kEntry0, 0);
         lk_SetMenuHideState(&gs_DspMenu, 0, 1);
       },
       HKBD_KEY_RIGHT, 0, LK_MOVE_NONE, 0, 0},
      {"a next popup on popup 2 is ignored",
       [] {
         popup(LK_MENUTYPE_POPUP_2, 3, LK_MENUINDEX_NONE);
         lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_POPUP_NEXT_STATE, nullptr, 1);
         lk_AddMenu(&gs_DspMenu, 0, LK_MITEM_POPUP_NEXT_MCC, kEntry0, 0);
       },
       HKBD_KEY_RIGHT, 0, LK_MOVE_NONE, 0, 0},
      {"back on popup 2 leaves it", [] { popup(LK_MENUTYPE_POPUP_2, 3, LK_MENUINDEX_NONE); }, HKBD_KEY_LEFT, 0,
       LK_MOVE_LEAVE_POPUP, 0, 0},
      {"OK is the script's, not a move", [] { popup(LK_MENUTYPE_POPUP_1, 3, LK_MENUINDEX_NONE); }, HKBD_KEY_OK, 0,
       LK_MOVE_NONE, 0, 0},
      {"the autofill list scrolls to its fifth row",
       [] {
         gs_BrowserEditor.v_ExtInfo.TotalPos = {10, 80, 200, 30};
         popup(LK_MENUTYPE_POPUP_AUTOFILL, 6, LK_MENUINDEX_NONE, 3);
       },
       HKBD_KEY_DOWN, 0, LK_MOVE_CHANGED, 4, 1},
      {"DOWN in a child", [] { child(9, LK_CHILDDIR_DOWN, 100); }, HKBD_KEY_DOWN, 0, LK_MOVE_CHANGED, 1, 0},
      {"LEFT closes a child", [] { child(3, LK_CHILDDIR_DOWN, 100); }, HKBD_KEY_LEFT, 0, LK_MOVE_CLOSE_CHILD, 0, 0},
      {"the right soft key closes an empty child", [] { child(0, LK_CHILDDIR_DOWN, 100); }, HKBD_KEY_SOFTKEY2, 0,
       LK_MOVE_CLOSE_CHILD, 0, 0},
      {"RIGHT does not close a child", [] { child(3, LK_CHILDDIR_DOWN, 100); }, HKBD_KEY_RIGHT, 0, LK_MOVE_NONE, 0, 0},
  };
  in_look([&] {
    for (const Case& c : cases) {
      c.make();
      EXPECT_EQ(lk_MoveMenu(&gs_DspMenu, c.key, c.digit), c.result) << c.what;
      EXPECT_EQ(gs_DspMenu.v_CurMenuIndex, c.cur) << c.what;
      EXPECT_EQ(gs_DspMenu.v_FirstDspMenuIndex, c.first) << c.what;
    }
    // A closed child hands the focus back to its parent; the right soft key also stops the
    // opening transition of the preview that follows.
    child(0, LK_CHILDDIR_DOWN, 100);
    lk_MoveMenu(&gs_DspMenu, HKBD_KEY_SOFTKEY2, 0);
    EXPECT_EQ(gs_DspMenu.v_ChildFocus, LK_CHILD_FOCUS_PARENT);
    EXPECT_EQ(gs_DspMenu.v_ChildDisplay, LK_CHILD_DISP_STEP_PARENT);
    EXPECT_TRUE(gs_DspMenu.v_TransitionStop);
    gs_DspMenu.v_TransitionStop = false;
    EXPECT_FALSE(lk_CheckPopupMenuNextMcc(&gs_DspMenu, 0)) << "a child has no next popup";
  });
}

// The pictures, both directions: popup 1 of seven over the fogged list (its first display),
// the same after a move (drawn from its captured frame), popup 2 beside the list, the
// autofill list of six under its field, and a child menu beside its row.
TEST_F(Menus, PopupsAndChildMatchTheGoldenPictures) {
  struct Scene {
    const char* name;
    std::function<void()> draw;
  } scenes[] = {
      {"popup1", [] {
         popup(LK_MENUTYPE_POPUP_1, 7, LK_MENUINDEX_NUMBER);
         lk_DisplayMenu(&gs_DspMenu);
       }},
      {"popup1_moved", [] {
         popup(LK_MENUTYPE_POPUP_1, 7, LK_MENUINDEX_NUMBER);
         lk_DisplayMenu(&gs_DspMenu);
         lk_MoveMenu(&gs_DspMenu, HKBD_KEY_UP, 0);
         lk_DisplayMenu(&gs_DspMenu);
       }},
      {"popup2", [] {
         build(12, LK_MENUINDEX_NONE, 1, 0);
         lk_DisplayMenu(&gs_DspMenu);
         lk_AddMenuStack(nullptr, LK_STACK_MENU, &gs_DspMenu);
         popup(LK_MENUTYPE_POPUP_2, 3, LK_MENUINDEX_NONE, 1);
         lk_DisplayMenu(&gs_DspMenu);
       }},
      {"autofill", [] {
         gs_BrowserEditor.v_ExtInfo.TotalPos = {10, 80, 200, 30};
         gv_ZoomOption = 1;
         popup(LK_MENUTYPE_POPUP_AUTOFILL, 6, LK_MENUINDEX_NONE, 3);
         lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
         lk_DisplayMenu(&gs_DspMenu);
       }},
      {"child", [] {
         child(8, LK_CHILDDIR_DOWN, 100);
         lk_MoveMenu(&gs_DspMenu, HKBD_KEY_DOWN, 0);
         lk_DisplayMenu(&gs_DspMenu);
       }},
  };
  for (u8 direction : {LK_UI_PORTRAIT, LK_UI_LANDSCAPE}) {
    for (const Scene& sc : scenes) {
      Strip shot;
      in_look([&] {
        turn(direction);
        restore_screen();
        sc.draw();
        shot = rows(0, LK_SCREEN_HEIGHT);
        gs_DspMenu.v_ReturnMenu = false;
        lk_ReduceMenuStack(nullptr, static_cast<u8>(gs_look.s_me.v_NbMenuStack));
        turn(LK_UI_PORTRAIT);
      });
      expect_golden((std::string(sc.name) + (direction == LK_UI_LANDSCAPE ? "_landscape.png" : ".png")).c_str(), shot);
    }
  }
}

namespace {
// A form of n items of height h in the standard content rectangle (216 high upright, 176
// turned), current item cur, item `dim` dimmed.
void form(u16 n, u16 h, u16 cur, int dim = -1) {
  Position_t area{0, 66, 240, 216};
  gs_DspFocus.v_FocusReturn = false;
  lk_CreateFocus(&gs_DspFocus, &area, n);
  for (u16 i = 0; i < n; ++i) lk_AddFocus(&gs_DspFocus, i, LK_FOCUS_TYPE_USER_BOX, h, 0);
  if (dim >= 0) lk_SetFocusHide(&gs_DspFocus, static_cast<u16>(dim), LK_FOCUS_HIDE_DIMMED);
  lk_SetCurFocusIndex(&gs_DspFocus, cur);
  lk_MakeFocus(&gs_DspFocus);
}
}  // namespace

// The form's layout and moves, one table of the edge cases: the window made around the
// current item (the first one cut at its top when the last is current), wrap both ways, the
// page keys and their filter bits, dimmed items passed, a form that fits.
TEST_F(Menus, FormWindowAndMovesAsTheTableSays) {
  struct Case {
    const char* what;
    u16 n, h, cur;
    int dim;
    u32 move_filter;
    u16 key;  // 0: only made
    u8 result;
    u16 want_cur, want_first, want_count, want_offset;  // offset of the first shown item
  } cases[] = {
      {"made on item 0: the items that start in the window", 10, 40, 0, -1, 0, 0, 0, 0, 0, 6, 0},
      {"made on the last item: the first shown is cut at its top", 10, 40, 9, -1, 0, 0, 0, 9, 4, 6, 24},
      {"a column that fits exactly has no bar and shows all", 6, 36, 2, -1, 0, 0, 0, 2, 0, 6, 0},
      {"a dimmed current item at make moves to the next", 10, 40, 3, 3, 0, 0, 0, 4, 0, 6, 0},
      {"a current index beyond the items is taken as the last", 10, 40, 12, -1, 0, 0, 0, 9, 4, 6, 24},
      {"DOWN on the last item wraps to the top", 10, 40, 9, -1, 0, HKBD_KEY_DOWN, 1, 0, 0, 6, 0},
      {"UP on item 0 wraps to the bottom", 10, 40, 0, -1, 0, HKBD_KEY_UP, 1, 9, 4, 6, 24},
      {"DOWN passes a dimmed item", 10, 40, 2, 3, 0, HKBD_KEY_DOWN, 1, 4, 0, 6, 0},
      {"UP passes a dimmed item", 10, 40, 4, 3, 0, HKBD_KEY_UP, 1, 2, 0, 6, 0},
      {"DOWN at the window's bottom scrolls it", 10, 40, 5, -1, 0, HKBD_KEY_DOWN, 1, 6, 1, 6, 24},
      {"VOLDOWN goes to the window's last item, shown whole", 10, 40, 1, -1, 0, HKBD_KEY_VOLDOWN, 1, 5, 0, 6, 24},
      {"VOLDOWN at the last page wraps to the top", 10, 40, 9, -1, 0, HKBD_KEY_VOLDOWN, 1, 0, 0, 6, 0},
      {"VOLUP goes to the window's first item", 10, 40, 9, -1, 0, HKBD_KEY_VOLUP, 1, 4, 4, 6, 0},
      {"VOLUP on item 0 wraps to the last page", 10, 40, 0, -1, 0, HKBD_KEY_VOLUP, 1, 9, 4, 6, 24},
      {"VOLUP in the move filter does not page", 10, 40, 9, -1, LK_KEYBIT_VOLUP, HKBD_KEY_VOLUP, 0, 9, 4, 6, 24},
      {"VOLDOWN in the move filter does not page", 10, 40, 1, -1, LK_KEYBIT_VOLDOWN, HKBD_KEY_VOLDOWN, 0, 1, 0, 6, 0},
      {"LEFT without a tap strip does not move", 10, 40, 1, -1, 0, HKBD_KEY_LEFT, 0, 1, 0, 6, 0},
      {"one item: UP does not move", 1, 40, 0, -1, 0, HKBD_KEY_UP, 0, 0, 0, 1, 0},
  };
  in_look([&] {
    for (const Case& c : cases) {
      form(c.n, c.h, c.cur, c.dim);
      lk_SetFocusKeyFilter(&gs_DspFocus, KEY_FILTER_MOVE, c.move_filter);
      if (c.key != 0) {
        EXPECT_EQ(lk_MoveFocus(&gs_DspFocus, c.key), c.result) << c.what;
      }
      const t_DspFocus& f = gs_DspFocus;
      EXPECT_EQ(f.v_CurFocusIndex, c.want_cur) << c.what;
      EXPECT_EQ(f.v_FirstDspFocusIndex, c.want_first) << c.what;
      EXPECT_EQ(f.v_NbDspFocus, c.want_count) << c.what;
      EXPECT_EQ(f.p_FocusData[f.v_FirstDspFocusIndex].v_FocusOffsetY, c.want_offset) << c.what;
      EXPECT_EQ(f.s_Scrollbar.Type, c.n * c.h > 216 ? KDX_SCROLLBAR_BAR : KDX_SCROLLBAR_NONE) << c.what;
    }
    // Every other item dimmed: UP on the first returns 0 and leaves the window.
    form(4, 40, 0);
    for (u16 i = 1; i < 4; ++i) lk_SetFocusHide(&gs_DspFocus, i, LK_FOCUS_HIDE_DIMMED);
    EXPECT_EQ(lk_MoveFocus(&gs_DspFocus, HKBD_KEY_UP), 0);
    EXPECT_EQ(gs_DspFocus.v_CurFocusIndex, 0);
  });
}

// The pictures of the form of ten items (the kinds draw nothing yet: the list background,
// the focus bar of the current item and the scroll bar show the window), both directions.
TEST_F(Menus, FormWindowMatchesTheGoldenPictures) {
  for (u8 direction : {LK_UI_PORTRAIT, LK_UI_LANDSCAPE}) {
    Strip top, bottom;
    in_look([&] {
      turn(direction);
      restore_screen();
      form(10, 40, 1);
      lk_DisplayFocus(&gs_DspFocus);
      top = rows(0, LK_SCREEN_HEIGHT);
      restore_screen();
      form(10, 40, 9);
      lk_DisplayFocus(&gs_DspFocus);
      bottom = rows(0, LK_SCREEN_HEIGHT);
      turn(LK_UI_PORTRAIT);
    });
    const std::string tail = direction == LK_UI_LANDSCAPE ? "_landscape.png" : ".png";
    expect_golden(("form_top" + tail).c_str(), top);
    expect_golden(("form_bottom" + tail).c_str(), bottom);
  }
}

// Bad input: a null form, an index out of range and an unknown kind do nothing; removing
// the only item destroys the form; removing the current last item moves the cursor; an
// item higher than the form keeps height 0.
TEST_F(Menus, FormBadInputAndRemoval) {
  in_look([] {
    lk_SetFocusHide(nullptr, 0, 1);
    lk_SetFocusChange(nullptr, true);
    lk_RemoveFocus(nullptr, 0);
    EXPECT_EQ(lk_GetFocusHideState(nullptr, 0), 0);
    EXPECT_EQ(lk_MoveFocus(nullptr, HKBD_KEY_DOWN), 0);
    EXPECT_FALSE(lk_CheckFocus(nullptr));
    form(3, 40, 0);
    lk_SetFocusHide(&gs_DspFocus, 7, LK_FOCUS_HIDE_DIMMED);
    lk_AddFocus(&gs_DspFocus, 9, LK_FOCUS_TYPE_USER_BOX, 40, 0);
    lk_AddFocusItem(&gs_DspFocus, 9, 0, 0, "x", 0);
    lk_AddFocus(&gs_DspFocus, 2, 77, 40, 0);  // an unknown kind: none stored
    EXPECT_EQ(gs_DspFocus.p_FocusData[2].v_FocusType, LK_FOCUS_TYPE_NONE);
    lk_AddFocusItem(&gs_DspFocus, 0, 0, 3, "text", 0);  // a kind without fields: nothing
    EXPECT_FALSE(lk_CheckFocus(&gs_DspFocus)) << "kinds without values report no change";
    lk_SetFocusChange(&gs_DspFocus, true);
    EXPECT_TRUE(lk_CheckFocus(&gs_DspFocus));
    lk_AddFocus(&gs_DspFocus, 1, LK_FOCUS_TYPE_USER_BOX, 300, 0);
    EXPECT_EQ(gs_DspFocus.p_FocusData[1].v_FocusHeight, 0) << "higher than the form";
    lk_MakeFocus(&gs_DspFocus);
    lk_DisplayFocus(&gs_DspFocus);

    form(3, 40, 2);
    lk_RemoveFocus(&gs_DspFocus, 2);
    EXPECT_EQ(gs_DspFocus.v_NbFocus, 2);
    EXPECT_EQ(gs_DspFocus.v_CurFocusIndex, 1) << "the cursor goes to the new last item";
    lk_RemoveFocus(&gs_DspFocus, 5);
    EXPECT_EQ(gs_DspFocus.v_NbFocus, 2);
    form(1, 40, 0);
    lk_RemoveFocus(&gs_DspFocus, 0);
    EXPECT_EQ(gs_DspFocus.v_NbFocus, 0);
    EXPECT_EQ(gs_DspFocus.p_FocusData, nullptr) << "removing the only item destroys the form";
    lk_DisplayFocus(&gs_DspFocus);
    EXPECT_EQ(lk_MoveFocus(&gs_DspFocus, HKBD_KEY_DOWN), 0);
    // A restored form keeps its items and current item through a rebuild.
    form(5, 40, 3);
    gs_DspFocus.v_FocusReturn = true;
    Position_t area{0, 60, 240, 216};
    lk_CreateFocus(&gs_DspFocus, &area, 2);
    lk_AddFocus(&gs_DspFocus, 0, LK_FOCUS_TYPE_USER_BOX, 72, 0);
    lk_SetCurFocusIndex(&gs_DspFocus, 0);
    lk_DestroyFocus(&gs_DspFocus);
    EXPECT_EQ(gs_DspFocus.v_NbFocus, 5);
    EXPECT_EQ(gs_DspFocus.v_CurFocusIndex, 3);
    EXPECT_EQ(gs_DspFocus.p_FocusData[0].v_FocusHeight, 40);
    gs_DspFocus.v_FocusReturn = false;
  });
  EXPECT_EQ(kit_FatalCode(), 0u);
}

namespace {
constexpr u16 kSaveText = 23;  // the question's text
constexpr u16 kFormSelHi = 0x0001, kFormSelLo = 0x0000, kFormMoveLo = 0x0030, kFormUserLo = 0x0204;
extern const t_mcc kFormChosen[];
const t_mcc kForm[] = {
    {MCC_FOCUS_START, 0, kFormSelHi, kFormSelLo, 0, nullptr, kFormMoveLo},
    {MCC_MENU_CONFIG, kTst, 70, 0, 0, nullptr, 0},
    {MCC_DISPLAY_FOCUS, kTst, 70, 0, kFormUserLo, nullptr, 0},
    {MCC_FOCUS_SELECT, 0, 0xFFFF, 0, 0, kFormChosen, 0},
    {MCC_FOCUS_CHANGE, 1, 0, 0x0200, 0, nullptr, kSaveText},  // soft key 2 asks when changed
    {MCC_TASK, kTst, 30, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc kFormChosen[] = {{MCC_TASK, kTst, 31, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
struct FormSeen {
  u16 cur, first, items, depth;
  bool kept;  // the test slot's form is on the menu stack with its items
};
FormSeen form_seen() {
  FormSeen v{};
  in_look([&] {
    v = {gs_DspFocus.v_CurFocusIndex, gs_DspFocus.v_FirstDspFocusIndex, gs_DspFocus.v_NbFocus, gs_look.s_me.v_NbMenuStack,
         false};
    const t_DspFocus* f = lk_GetFocusPtr(kTst, 70);
    v.kept = f != nullptr && f != &gs_DspFocus && f->v_NbFocus == 10;
  });
  return v;
}
}  // namespace

// The test slot's form in its script: shown, moved with wrap (the dimmed item passed),
// chosen with OK; left with soft key 2 unchanged (no question), changed ("Save?": yes keeps
// the stored form, no drops it, CLEAR goes back to the form as it was).
TEST_F(Menus, ScriptFormMovesSelectsAndAsksBeforeLeavingAChange) {
  g_reached.clear();
  g_form_changed = false;
  start(kForm);
  ASSERT_EQ(state(), MCC_DISPLAY_FOCUS_USERBOX_S);
  lk_kit_Key(HKBD_KEY_DOWN);
  lk_kit_Key(HKBD_KEY_DOWN);
  lk_kit_Key(HKBD_KEY_DOWN);
  EXPECT_EQ(form_seen().cur, 4) << "item 3 is dimmed";
  EXPECT_EQ(seen().tone, MEL_KEY_TONE);
  lk_kit_Key(HKBD_KEY_UP);
  lk_kit_Key(HKBD_KEY_UP);
  lk_kit_Key(HKBD_KEY_UP);
  lk_kit_Key(HKBD_KEY_UP);
  EXPECT_EQ(form_seen().cur, 9) << "UP wraps from item 0";
  EXPECT_EQ(form_seen().first, 4);
  seen();
  lk_kit_Key(HKBD_KEY_RIGHT);
  EXPECT_EQ(seen().tone, MEL_ERROR_BEEP) << "no filter takes it";
  lk_kit_Key(HKBD_KEY_OK);
  ASSERT_EQ(g_reached.size(), 1u);
  EXPECT_EQ(g_reached[0].selector, 31);
  EXPECT_EQ(g_depth_at_task.back(), 1) << "the chosen form is kept on the stack";
  EXPECT_EQ(g_form_items_at_task.back(), 10) << "and found there with its items";
  EXPECT_EQ(state(), MCC_ZERO_S);

  // Unchanged: soft key 2 leaves without a question.
  g_reached.clear();
  start(kForm);
  lk_kit_Key(HKBD_KEY_SOFTKEY2);
  ASSERT_EQ(g_reached.size(), 1u);
  EXPECT_EQ(g_reached[0].selector, 30);
  EXPECT_EQ(g_depth_at_task.back(), 0);

  // Changed: the question, then each answer.
  struct Answer {
    const char* what;
    u16 key;
    int reached;  // -1: back at the form
    u16 depth;
  } answers[] = {
      {"yes keeps the changed form", HKBD_KEY_SOFTKEY1, 30, 1},
      {"no drops it", HKBD_KEY_SOFTKEY2, 30, 0},
      {"CLEAR goes back to the form", HKBD_KEY_CLEAR, -1, 0},
  };
  for (const Answer& a : answers) {
    g_reached.clear();
    g_form_changed = true;
    start(kForm);
    lk_kit_Key(HKBD_KEY_DOWN);
    lk_kit_Key(HKBD_KEY_SOFTKEY2);
    EXPECT_EQ(state(), MCC_FOCUS_CHANGE_S) << a.what;
    EXPECT_TRUE(g_reached.empty()) << a.what;
    lk_kit_Key(static_cast<u8>(a.key));
    if (a.reached < 0) {
      EXPECT_EQ(state(), MCC_DISPLAY_FOCUS_USERBOX_S) << a.what;
      const FormSeen v = form_seen();
      EXPECT_EQ(v.cur, 1) << a.what << ": the current item came back";
      EXPECT_EQ(v.items, 10) << a.what;
      EXPECT_EQ(v.depth, 0) << a.what;
      end_script();
    } else {
      ASSERT_EQ(g_reached.size(), 1u) << a.what;
      EXPECT_EQ(g_reached[0].selector, a.reached) << a.what;
      EXPECT_EQ(g_depth_at_task.back(), a.depth) << a.what;
      EXPECT_EQ(g_form_items_at_task.back(), a.depth == 1 ? 10 : 0) << a.what << ": the stored form with its items";
    }
  }
  g_form_changed = false;
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// An incoming call over the form stores it whole; when the call's screen ends the form is
// back with its current item and items, and takes keys again.
TEST_F(Menus, ScriptFormComesBackAfterAnIncomingCall) {
  start(kForm);
  lk_kit_Key(HKBD_KEY_DOWN);
  lk_kit_Key(HKBD_KEY_DOWN);
  lk_kit_Send(LK_KIT_EDITOR, APPI_CALL_SETUP_IND);
  EXPECT_EQ(state(), MCC_DISPLAY_FOCUS_USERBOX_S);
  FormSeen v = form_seen();
  EXPECT_EQ(v.cur, 2);
  EXPECT_EQ(v.items, 10);
  lk_kit_Key(HKBD_KEY_DOWN);
  EXPECT_EQ(form_seen().cur, 4);
  end_script();
  EXPECT_EQ(kit_FatalCode(), 0u);
}
#endif  // HANDSET_MENU_FACTORY_IMAGE
