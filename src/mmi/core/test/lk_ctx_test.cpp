// The suspended contexts on the kernel: the look (process 54, task 15, beside a double of the
// editor process in which the tests run look code), a double of the display handler that
// takes the refresh requests. A menu of three test widgets (main area, title, soft keys)
// draws through the drawing primitives, so its screen can be compared as a PNG before it
// gives way and after it comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/hsc.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "lk_testkit.h"
#include "process_kit.h"
#include "screen_png.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kEdp = 58;
constexpr t_ProcessName kSpc = 49;

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

// The display is lit, so that a key is not only a wake-up and reaches the screens.
void boot() {
  lk_kit_Boot({kEdp}, {kSpc, HSC_PROCESS}, false);
  in_look([] { gv_MainLcdLight = 1; });
}

void key(u8 k) { lk_kit_Key(k); }

// ---- the test menu's widgets -------------------------------------------------------------------------
struct WidgetCalls {
  int suspended = 0, resumed = 0, destroyed = 0;
  std::vector<u16> resume_order;      // the first data word of each resumed widget
  std::vector<u8> destroy_flags;      // (flag << 4) | kind of each destroy
};
WidgetCalls g_calls;

// A widget's record: the first word names it (its type), the second is its parameter.
struct MenuRecord {
  u32 v_Type;
  u32 v_Param;  // menu: the highlighted row; title: its colour; soft keys: their colour
};

t_WidgetData record(u16 type, u32 param) {
  t_WidgetData d{};
  const MenuRecord r{type, param};
  std::memcpy(&d, &r, sizeof r);
  return d;
}
MenuRecord read(void* data) {
  MenuRecord r{};
  std::memcpy(&r, data, sizeof r);
  return r;
}

void suspend(void*) { ++g_calls.suspended; }
void destroy(void*, u8 flag, u8 kind) {
  ++g_calls.destroyed;
  g_calls.destroy_flags.push_back(static_cast<u8>((flag << 4) | kind));
}
void resume(void* data) {
  const MenuRecord r = read(data);
  ++g_calls.resumed;
  g_calls.resume_order.push_back(static_cast<u16>(r.v_Type));
  switch (r.v_Type) {
    case RESTORE_MENU: {
      FillBoxColorInvalid(0, 0, 240, 320, 0xFFFF);
      for (u32 row = 0; row < 4; ++row) {
        const Position_t p{8, static_cast<s16>(40 + row * 56), 224, 48};
        if (row == r.v_Param) lk4_20DrawFillBox(p, 0x051F, 0, LCD_SCREEN1);
        lk_DrawBoxScreen(&p, 2, 0x8410, 0, 1, 1, 1, 1, LCD_SCREEN1);
      }
      const Position_t icon{16, 48, 32, 32};
      lk_DrawEllipseScreen(&icon, 2, 0xF800, 0, LCD_SCREEN1);
      break;
    }
    case RESTORE_TITLE: dsc0_FillBox(0, 0, 240, 30, static_cast<t_ColorMain>(r.v_Param), 0, LCD_SCREEN1); break;
    case RESTORE_SOFTKEY: {
      const Position_t keys{0, 282, 240, 38};
      lk_DrawGradationFillBox(&keys, 1, 100, 100, 0x0000, r.v_Param, LCD_SCREEN1);
      break;
    }
    default: break;
  }
}

// Registers the menu's widgets in the running context and draws them.
void show_menu(u32 highlighted, const char* edit) {
  const t_WidgetData menu = record(RESTORE_MENU, highlighted);
  const t_WidgetData title = record(RESTORE_TITLE, 0x07E0);
  const t_WidgetData keys = record(RESTORE_SOFTKEY, 0x39E7);
  lk6_RegisterRestoreProc(RESTORE_MENU, &menu, suspend, resume, destroy);
  lk6_RegisterRestoreProc(RESTORE_TITLE, &title, suspend, resume, destroy);
  lk6_RegisterRestoreProc(RESTORE_SOFTKEY, &keys, nullptr, resume, destroy);
  std::strncpy(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, edit, LK_EDIT_BUFFER - 1);
  lkwdg0_ResumeWidget(gs_look.s_me.a_Widget);
}

const t_mcc kMenu[] = {
    {MCC_GETKEY, 0, 0, 0x0030, 0, nullptr, 0},  // up and down
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc kCallScreen[] = {
    {MCC_GETKEY, 0, 0, 0x0002, 0, nullptr, 0},  // the end key
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};

std::vector<u16> screen0() { return std::vector<u16>(vScreenMem[0], vScreenMem[0] + LK_SCREEN_PIXELS); }

std::string png_of_screen0(const std::string& name) {
  const std::string path = test_own_dir() + "/" + name + ".png";
  std::string error;
  EXPECT_TRUE(screen_write_png(path.c_str(), vScreenMem[0], LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool full_screen_refresh_sent() {
  for (const KitMessage& m : kit_Received(HSC_PROCESS, HSC_INVALIDATE_REQ)) {
    if (m.word(8) == 0 && m.word(12) == (240u | (320u << 16)) && m.byte(19) == 0) return true;
  }
  return false;
}

// ---- a call over a menu ----------------------------------------------------------------------------------
struct CallCase {
  const char* what;
  bool in_call;        // the call state when the menu gives way
  bool images_taken;   // all four image slots are held by other contexts
};
const CallCase kCalls[] = {
    {"no call yet: the no-call set, with its image", false, false},
    {"during a call: the in-call set, with its image", true, false},
    {"no image slot free: stored without image, redrawn by its widgets", false, true},
};

TEST(Contexts, ACallScreenOverAMenuStoresItAndTheMenuComesBackAsItWas) {
  for (const CallCase& c : kCalls) {
    SCOPED_TRACE(c.what);
    boot();
    g_calls = WidgetCalls{};
    in_look([] {
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      lk2_12start_menu_edit_fsm(kMenu, nullptr);
      show_menu(2, "Contacts");
    });
    kit_Run(5 * VTIME_NS_PER_MS);
    ASSERT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    const std::string before = png_of_screen0("before");
    const std::vector<u16> menu_pixels = screen0();
    g_calls = WidgetCalls{};
    in_look([&] {
      if (c.images_taken)
        for (t_RestoreScrMem& slot : ga_RestoreScrMem) slot.v_FlagUse = 1;
      if (c.in_call) gs_look.v_flag |= FL_INCALL;
      // What the interpreter does when the call's indication reaches the waiting menu, then
      // the call screen.
      lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
      lk2_ResetM(1, &gs_look.s_me);
      lk2_12start_menu_edit_fsm(kCallScreen, nullptr);
      FillBoxColorInvalid(0, 0, 240, 320, 0x001F);
    });
    kit_Run(5 * VTIME_NS_PER_MS);
    EXPECT_EQ(lk6_GetIndexContextInCall(), c.in_call ? 1 : 0);
    EXPECT_EQ(lk6_GetIndexContextNoCall(), c.in_call ? 0 : 1);
    EXPECT_EQ(g_calls.suspended, 2);  // the soft keys have no suspend callback
    // The running context starts empty: its copies of the widgets are told so (flag 0, kind
    // 3); the stored widgets are not destroyed.
    EXPECT_EQ(g_calls.destroy_flags, (std::vector<u8>{0x03, 0x03, 0x03}));
    EXPECT_EQ(gs_look.s_me.a_Widget[LKWDG_MAIN_SLOT].v_WidgetType, LKWDG_TYPE_NONE);
    EXPECT_EQ(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer[0], 0);
    EXPECT_NE(screen0(), menu_pixels);
    const t_me* stored = lk6_GetContextPtr(c.in_call ? LK_CTX_INCALL : LK_CTX_NOCALL, 0);
    EXPECT_EQ(stored->s_RestoreScrMemProc.v_FlagUse, c.images_taken ? 0 : 1);

    // The call ends: its screen returns, and the dispatcher brings the menu back.
    if (c.in_call) gs_look.v_flag &= ~FL_INCALL;
    kit_ClearLog();
    key(HKBD_KEY_END);
    if (c.in_call) {
      // The in-call set is not the one that fits now: the menu waits there until asked.
      EXPECT_EQ(lk6_GetIndexContextInCall(), 1);
      in_look([] { lk6_1RestoreContext(LK_CTX_INCALL, 0); });
    }
    EXPECT_EQ(lk6_GetIndexContextInCall() + lk6_GetIndexContextNoCall(), 0);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    EXPECT_EQ(gs_look.s_me.p_mcc, &kMenu[0]);
    EXPECT_STREQ(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, "Contacts");
    EXPECT_EQ(gs_look.s_me.a_Widget[LKWDG_MAIN_SLOT].v_WidgetType, RESTORE_MENU);
    EXPECT_EQ(read(lk6_GetRestoreData(RESTORE_MENU, 255)).v_Param, 2u);
    // The main area first, then the title and the soft keys over it.
    EXPECT_EQ(g_calls.resume_order, (std::vector<u16>{RESTORE_MENU, RESTORE_TITLE, RESTORE_SOFTKEY}));
    EXPECT_EQ(png_of_screen0("after"), before);
    EXPECT_EQ(screen0(), menu_pixels);
    EXPECT_TRUE(full_screen_refresh_sent());
    EXPECT_EQ(kit_FatalCode(), 0u);
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

// The interpreter's own path: an indication reaches the waiting menu, the context is kept,
// the root's call script ends at once and the dispatcher restores the menu in the same turn.
TEST(Contexts, AnIndicationOverAWaitingMenuIsServedAndTheMenuRestoredInOneDispatch) {
  boot();
  g_calls = WidgetCalls{};
  in_look([] {
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    lk2_12start_menu_edit_fsm(kMenu, nullptr);
    show_menu(1, "Inbox");
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  const std::vector<u16> menu_pixels = screen0();
  g_calls = WidgetCalls{};
  kit_Send(kSpc, LK_PROCESS, APPI_CALL_SETUP_IND, sizeof(t_MsgHeader) + 4);
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_calls.suspended, 2);
  EXPECT_EQ(g_calls.resumed, 3);
  EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
  EXPECT_STREQ(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, "Inbox");
  EXPECT_EQ(lk6_GetContextCount(), 0);
  EXPECT_EQ(screen0(), menu_pixels);
}

// ---- a full set ---------------------------------------------------------------------------------------
struct SetCase {
  const char* what;
  u32 call_flag;
  u8 kind;
};
const SetCase kSets[] = {
    {"the no-call set", 0, LK_CTX_NOCALL},
    {"the in-call set", FL_INCALL, LK_CTX_INCALL},
};

// Stores five menus "menu 1" .. "menu 5" (highlighting rows 0..4 % 4) and tries a sixth.
void store_six() {
  for (u32 i = 1; i <= 6; ++i) {
    in_look([i] {
      lk2_12start_menu_edit_fsm(kMenu, nullptr);
      show_menu(i % 4, ("menu " + std::to_string(i)).c_str());
      lk6_0StoreContext(LK_CTX_BY_CALL_STATE, 0);
      lk2_ResetM(1, &gs_look.s_me);
    });
  }
}

TEST(Contexts, TheSixthContextOfASetIsRefusedWithAReportAndTheFiveStillRestore) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.what);
    boot();
    g_calls = WidgetCalls{};
    in_look([&] { gs_look.v_flag |= c.call_flag; });
    store_six();
    EXPECT_EQ(lk6_3IsContextStored(c.kind), 5);
    EXPECT_EQ(lk6_3IsContextStored(c.kind == LK_CTX_INCALL ? LK_CTX_NOCALL : LK_CTX_INCALL), 0);
    const u32 code = LK_ERR_CONTEXT_FULL | (c.kind == LK_CTX_NOCALL ? 0x10u : 0u);
    EXPECT_EQ(kit_DefenseCount(code), 1u);
    EXPECT_EQ(kit_FatalCode(), 0u);
    // The sixth screen ended with its widgets (flag 1, kind 3); the five stored ones were
    // never destroyed, only their running copies initialised (flag 0).
    EXPECT_EQ(std::count(g_calls.destroy_flags.begin(), g_calls.destroy_flags.end(), 0x13), 3);
    EXPECT_EQ(std::count(g_calls.destroy_flags.begin(), g_calls.destroy_flags.end(), 0x03), 15);
    // Four image slots for five contexts: the fifth was kept without one.
    EXPECT_EQ(lk6_GetRestoreScrMemId(), LK_NB_RESTORE_SCRMEM);
    EXPECT_EQ(lk6_GetContextPtr(c.kind, 4)->s_RestoreScrMemProc.v_FlagUse, 0);
    for (int i = 5; i >= 1; --i) {
      in_look([&] { EXPECT_EQ(lk6_1RestoreContext(c.kind, 0), 1); });
      EXPECT_EQ(std::string(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer), "menu " + std::to_string(i));
      EXPECT_EQ(read(lk6_GetRestoreData(RESTORE_MENU, 255)).v_Param, static_cast<u32>(i % 4));
    }
    EXPECT_EQ(lk6_3IsContextStored(c.kind), 0);
    EXPECT_EQ(lk6_GetRestoreScrMemId(), 0);  // every image slot given back
    in_look([&] { EXPECT_EQ(lk6_1RestoreContext(c.kind, 0), 0); });
  }
}

TEST(Contexts, RestoringPositionTwoOfFiveKeepsTheOthersInTheirOrder) {
  boot();
  store_six();
  kit_ClearDefenses();
  in_look([] { lk6_1RestoreContext(LK_CTX_NOCALL, 2); });
  EXPECT_STREQ(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, "menu 2");
  const char* left[] = {"menu 1", "menu 3", "menu 4", "menu 5"};
  ASSERT_EQ(lk6_GetIndexContextNoCall(), 4);
  for (u8 i = 0; i < 4; ++i) EXPECT_STREQ(ga_ContextNoCall[i].s_InterfaceLookSg.a_EditBuffer, left[i]);
  // Bad positions change nothing.
  in_look([] { EXPECT_EQ(lk6_1RestoreContext(LK_CTX_NOCALL, 5), 0); });
  in_look([] { EXPECT_EQ(lk6_1RestoreContext(LK_CTX_NOCALL, 6), 0); });
  EXPECT_EQ(lk6_GetIndexContextNoCall(), 4);
}

TEST(Contexts, ClearingASetDestroysItsWidgetsAndGivesItsImagesBack) {
  boot();
  g_calls = WidgetCalls{};
  store_six();
  g_calls = WidgetCalls{};
  in_look([] { lk6_2ClearContext(LK_CTX_NOCALL); });
  EXPECT_EQ(lk6_GetIndexContextNoCall(), 0);
  EXPECT_EQ(g_calls.destroyed, 15);
  for (u8 f : g_calls.destroy_flags) EXPECT_EQ(f, (1 << 4) | LK_CTX_NOCALL);
  EXPECT_EQ(lk6_GetRestoreScrMemId(), 0);
  EXPECT_EQ(g_calls.resumed, 0);
}

// ---- questions and context events ----------------------------------------------------------------------
TEST(Contexts, QuestionsSeeTheStoredContexts) {
  static const t_mcc wait[] = {{MCC_USER_EVENT_WAIT, 0, 0, 0, 24, nullptr, 0}};
  boot();
  in_look([] {
    gs_look.s_me.a_AppSg[7] = LK_APP_STATE_ACTIVE;
    gs_look.s_me.v_State = MCC_USER_EVENT_WAIT_S;
    gs_look.s_me.p_mcc = wait;
    lk6_0StoreContext(LK_CTX_NOCALL, 0);
  });
  EXPECT_EQ(lk6_CheckApplicationState(7, LK_APP_STATE_ACTIVE), 1);
  EXPECT_EQ(lk6_CheckApplicationState(7, LK_APP_STATE_IN_STACK), 0);
  EXPECT_EQ(lk6_CheckApplicationState(57, LK_APP_STATE_INACTIVE), 0);
  EXPECT_EQ(lk6_IsUserWaitStored(LK_CTX_NOCALL, 24), 1);
  EXPECT_EQ(lk6_IsUserWaitStored(LK_CTX_INCALL, 24), 0);
  EXPECT_EQ(lk6_IsStateStored(LK_CTX_NOCALL, MCC_USER_EVENT_WAIT_S), 1);
  EXPECT_EQ(lk6_IsStateStored(LK_CTX_NOCALL, LK_STATE_STORED_COUNT), 1);
  EXPECT_EQ(lk6_GetMccPtr(LK_CTX_NOCALL, 0), wait);
  EXPECT_EQ(lk6_GetContextPtr(LK_CTX_NOCALL, 5), nullptr);
  u8 mp[8];
  lkcore20_GetMpRestoreDataInContextNoCall(mp);
  in_look([] { lk6_2ClearContext(LK_CTX_NOCALL); });
  lkcore20_GetMpRestoreDataInContextNoCall(mp);
  EXPECT_EQ(std::vector<u8>(mp, mp + 8), std::vector<u8>(8, 0));
}

std::vector<u8> g_opcodes;
u16 parser(void*, u8 opcode, const void*) {
  g_opcodes.push_back(opcode);
  return 1;
}

TEST(Contexts, ThePauseAndResumeEventsReachTheLookAndEveryWidget) {
  struct Case {
    const char* what;
    u16 event;
    u8 display;
    u8 active_after;
  };
  const Case cases[] = {
      {"pause of the main display", LK_INTERNAL_PAUSE, 1, 1},
      {"pause of another display changes nothing", LK_INTERNAL_PAUSE, 2, 0},
      {"resume", LK_INTERNAL_RESUME, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot();
    g_opcodes.clear();
    in_look([] {
      const t_WidgetData d{};
      lkwdg0_RegisterWidget(gs_look.s_me.a_Widget, RESTORE_DSPTEXT, &d, nullptr, nullptr, parser, nullptr);
      lkwdg0_RegisterWidget(gs_look.s_me.a_Widget, RESTORE_IMAGE, &d, nullptr, nullptr, parser, nullptr);
      if (true) gs_look.v_MainActiveState = 0;
    });
    if (c.event == LK_INTERNAL_RESUME) in_look([] { gs_look.v_MainActiveState = 1; });
    in_look([&] { lk2_send_internal_event(c.event, c.display); });
    kit_Run(5 * VTIME_NS_PER_MS);
    EXPECT_EQ(lk6_GetMMIActiveState(), c.active_after);
    EXPECT_EQ(g_opcodes, (std::vector<u8>{9, 9}));
  }
  EXPECT_EQ(lk6_msg_to_opcode(0x363626), 7);
  EXPECT_EQ(lk6_msg_to_opcode(0x36360B), 11);
  EXPECT_EQ(lk6_opcode_to_msg(11), 0u);
  EXPECT_EQ(lk6_opcode_to_msg(10), 0u);
  EXPECT_EQ(lk6_opcode_to_msg(8), static_cast<u32>(APPI_EDP_KEY_INFO_IND));
}

TEST(Contexts, RectanglesOverlapUnlessTheFirstLiesWhollyOutside) {
  struct Case {
    Position_t a, b;
    u8 overlap;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, 1},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, 0},   // edges: right 9 against left 10
      {{0, 0, 10, 10}, {9, 9, 1, 1}, 1},
      {{20, 20, 5, 5}, {0, 0, 10, 10}, 0},
  };
  boot();
  for (const Case& c : cases) EXPECT_EQ(IsOverrapRect(&c.a, &c.b), c.overlap);
}

}  // namespace
