// Text entry on the look booted on the kernel, with the image's fonts: the kind table's
// layouts, the boxes' geometry, the cursor in Latin and Arabic text against golden PNGs
// beside this test (HANDSET_UPDATE_GOLDEN=1 writes them again), the IP-address texts, the
// edit popup's size, the requests to the editor process (a double beside the look), the
// held-back DTMF tone, the error texts, and that no code typed into a PIN editor reaches
// the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "lk_testkit.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_editreq.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_text.h"
#include "supervisor/appi_ops.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_editor.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_draw/qt.h"
#include "mmi_menus/lk_menu.h"
#include "platform/machine.h"
#include "process_kit.h"
#include "screen_png.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName kEdp = 58;  // the editor process: a double beside the look
constexpr t_ProcessName kSpc = 49;  // the call supervisor, for the DTMF request

std::vector<char> g_latin, g_arabic;
std::vector<std::string> g_traces;
void trace_sink(const char*, const char* text) { g_traces.emplace_back(text); }

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

class Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_latin = test_file_bytes(HANDSET_FONT_DIR "/latin.ttf");
    g_arabic = test_file_bytes(HANDSET_FONT_DIR "/arabic.ttf");
  }
  void SetUp() override {
    ASSERT_FALSE(g_latin.empty());
    lk_kit_Boot({kEdp}, {kSpc}, true);
    g_traces.clear();
    machine_set_trace_sink(trace_sink);
    in_look([] {
      RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
      ASSERT_EQ(qt_InitFontEngine(0x8C000, 0x40000), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_latin.data(), int(g_latin.size())), 0);
      gp_Qfont1 = qt_SelectFont("DejaVu Sans");
      gs_Editor = {};
    });
  }
  void TearDown() override {
    machine_set_trace_sink(nullptr);
    if (kit_FatalCode() != 0) return;
    in_look([] {
      lk_destroy_editor();
      gv_TextLanguage = LK_LANG_ENGLISH;
      qt_TermFontEngine();
    });
  }
};

// An echo (or confirmation) of the editor process as it arrives: text and cursor.
std::vector<u8> echo(const std::string& text, u16 cursor) {
  std::vector<u8> m(LK_EDP_ECHO_SIZE, 0);
  m[12] = u8(cursor & 0xFF);
  m[13] = u8(cursor >> 8);
  m[14] = 255;  // the kind's cursor
  m[16] = u8(text.size() & 0xFF);
  m[17] = u8(text.size() >> 8);
  m[22] = gs_Editor.p_EditorSpec != nullptr ? gs_Editor.p_EditorSpec->v_EditorType : u8(EDP_QP2_MODE);
  std::memcpy(m.data() + LK_EDP_ECHO_TEXT_AT, text.data(), text.size());
  return m;
}

// Hands an editor-process message to the editor widget's handler in the look's task.
void deliver(t_OperationType op, std::vector<u8>& body) {
  t_mes mes{};
  mes.v_OperationType = op;
  mes.v_Inparam = body.data();
  lk_DisplayEditor(&mes);
}

// Opens editor `kind` with `text` and the cursor at `cursor`, as the confirmation does.
void open_editor(u16 kind, const std::string& text, u16 cursor) {
  gs_Editor.v_Editor = kind;
  lk2_PutEditorParam(&gs_Editor);
  gs_Editor.v_EditorMode = gs_Editor.p_EditorSpec->v_EditorType;
  auto m = echo(text, cursor);
  deliver(APPI_EDP_INIT_EDITOR_CNF, m);
}

void clear_screen() {
  for (u32 i = 0; i < LK_SCREEN_PIXELS; ++i) vScreenMem[LCD_SCREEN1][i] = 0xFFFF;
}

void expect_golden(const std::string& name, const Position_t& r) {
  std::vector<u16> px;
  for (int y = r.y; y < r.y + r.h; ++y)
    px.insert(px.end(), vScreenMem[LCD_SCREEN1] + y * LK_SCREEN_WIDTH + r.x,
              vScreenMem[LCD_SCREEN1] + y * LK_SCREEN_WIDTH + r.x + r.w);
  const std::string png = test_own_dir() + "/editor_" + name + ".png";
  std::string error;
  ASSERT_TRUE(screen_write_png(png.c_str(), px.data(), u32(r.w), u32(r.h), &error)) << error;
  const std::string golden = HANDSET_DRAW_TEST_DIR "/golden/editor_" + name + ".png";
  const std::vector<char> drawn = test_file_bytes(png);
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary).write(drawn.data(), std::streamsize(drawn.size()));
  EXPECT_TRUE(drawn == test_file_bytes(golden)) << name << " differs from " << golden << " (see " << png << ")";
}

bool same(const Position_t& a, const Position_t& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
std::string str(const Position_t& p) {
  return "{" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.w) + ", " + std::to_string(p.h) + "}";
}

}  // namespace

// Every kind has its limits row and a layout; a row per kind family checks its limits,
// format, events, box, font and cursor.
TEST(EditorKinds, EveryKindHasItsLayout) {
  for (u16 k = 0; k < NB_ED_SPEC_INDEX; ++k) {
    ASSERT_NE(ga_EditorInfoTable[k].p_SpecInfo, nullptr) << k;
    ASSERT_NE(ga_EditorInfoTable[k].p_ExtInfo, nullptr) << k;
  }
  struct Row {
    u16 kind;
    u8 type;
    u16 max, min;
    u8 format, left, right;
    Position_t total;
    u16 font;
    u16 align, wrap;
    u8 cursor;
  } rows[] = {
      {ED_PWD_PIN1, EDP_PASSWORD_EDIT, 65534, 65534, 0x08, 6, 7, {3, 248, 234, 32}, KRE_FONTSIZE_24, 0x202, 0, 1},
      {ED_ACC_PWD_PUK1, EDP_PASSWORD_EDIT, 65534, 65534, 0x08, 6, 7, {37, 158, 103, 25}, KRE_FONTSIZE_24, 0x2, 0, 1},
      {ED_SEC_PWD_LOCK, EDP_PASSWORD_EDIT, 65534, 65534, 0x08, 6, 7, {52, 242, 136, 33}, KRE_FONTSIZE_20, 0x2, 0, 1},
      {ED_DIAL_PREP_IDLE, EDP_DIAL_PREP_EDIT, 128, 65535, 0x50, 6, 7, {0, 23, 240, 259}, KRE_FONTSIZE_DIAL_LARGE, 0x100, 2, 1},
      {ED_SS_INCALL, EDP_SCRATCH_PAD_EDIT, 42, 65535, 0x10, 6, 7, {0, 253, 240, 24}, KRE_FONTSIZE_24, 0x200, 0, 1},
      {ED_CALL_PHONE_NUMBER, EDP_PHONE_NUMBER_EDIT, 65534, 65534, 0x10, 6, 7, {8, 77, 232, 205}, KRE_FONTSIZE_HUGE, 0x100, 1, 1},
      {ED_DATE, EDP_DATE_EDIT, 10, 10, 0x02, 6, 7, {20, 166, 200, 32}, KRE_FONTSIZE_24, 0x202, 0, 5},
      {ED_MANUAL_TIME, EDP_TIME_EDIT, 5, 5, 0x00, 6, 7, {20, 186, 200, 32}, KRE_FONTSIZE_24, 0x202, 0, 5},
      {ED_CALCULATOR, EDP_CALCULATOR, 75, 65535, 0x00, 11, 12, {5, 25, 230, 112}, KRE_FONTSIZE_28, 0x100, 1, 1},
      {ED_SS_USSD, EDP_QP2_MMS_NUM_MODE, 182, 65535, 0x01, 0, 0, {3, 69, 234, 210}, KRE_FONTSIZE_24, 0x100, 2, 1},
      {ED_IP_ADDRESS, EDP_IP_ADDRESS_EDIT, 15, 65535, 0x00, 6, 7, {0, 0, 0, 0}, KRE_FONTSIZE_24, 0x200, 0, 1},
      {ED_QB7, EDP_QP2_QUILLBOX, 50, 65535, 0x00, 6, 7, {3, 69, 234, 210}, KRE_FONTSIZE_24, 0x100, 1, 1},
      {ED_BT_PIN, EDP_QP2_DIGIT_MODE, 16, 65535, 0x08, 6, 7, {0, 0, 0, 0}, KRE_FONTSIZE_24, 0x200, 0, 1},
      {ED_JAVA_QP2_ABC_EDIT, EDP_QP2_ABC_MODE, 1024, 65535, 0x03, 6, 7, {0, 66, 240, 216}, KRE_FONTSIZE_20, 0x100, 2, 1},
      {ED_THEME_NAME, EDP_QP2_MODE, 47, 65535, 0x00, 6, 7, {16, 247, 200, 31}, KRE_FONTSIZE_20, 0x200, 0, 1},
      {ED_STK_NUMBER, EDP_QP2_PHONENUM_MODE, 65534, 65534, 0x00, 4, 5, {0, 66, 240, 216}, KRE_FONTSIZE_24, 0x100, 1, 1},
      {ED_PBSEARCH, EDP_QP2_MODE, 65534, 65535, 0x00, 6, 7, {44, 69, 187, 31}, KRE_FONTSIZE_24, 0x200, 0, 1},
      {ED_SYNCDM_PASSWORD_NUMERIC, EDP_QP2_DIGIT_MODE, 65534, 65534, 0x08, 6, 7, {18, 160, 204, 24}, KRE_FONTSIZE_16, 0x200, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    const t_editor_spec& s = *ga_EditorInfoTable[r.kind].p_SpecInfo;
    const t_editor_ext_info& e = *ga_EditorInfoTable[r.kind].p_ExtInfo;
    EXPECT_EQ(s.v_EditorType, r.type);
    EXPECT_EQ(s.v_MaxSize, r.max);
    EXPECT_EQ(s.v_MinSize, r.min);
    EXPECT_EQ(s.v_Format, r.format);
    EXPECT_EQ(s.v_LeftEvt, r.left);
    EXPECT_EQ(s.v_RightEvt, r.right);
    EXPECT_TRUE(same(e.TotalPos, r.total)) << str(e.TotalPos);
    EXPECT_EQ(e.TextStyle.fontsize, r.font);
    EXPECT_EQ(e.TextStyle.align, r.align);
    EXPECT_EQ(e.TextStyle.wrap, r.wrap);
    EXPECT_EQ(e.CursorType, r.cursor);
  }
  // Every password kind is one whose text is a code.
  for (u16 k : {ED_PWD_PIN1, ED_PWD_PUK2, ED_SEC_PWD_LOCK, ED_SS_PWD, ED_DIR_PASSWORD, ED_BT_PIN, ED_EMAIL_VVM_PASSWORD})
    EXPECT_TRUE(lk_IsSecretEditor(k)) << k;
  EXPECT_FALSE(lk_IsSecretEditor(ED_ORG_MEMO));
}

TEST(EditorTexts, IpAddressesSplitAndBuild) {
  struct Case {
    const char* text;
    bool ok;
    u8 a, b, c, d;
  } cases[] = {
      {"10.1.2", true, 10, 1, 2, 0},          // three numbers: the fourth is 0
      {"10.300.2.3", false, 10, 0, 2, 3},     // 300 is refused
      {"192.168.100.1234", true, 192, 168, 100, 123},  // 16 characters: 15 are read
      {"", true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    u8 a = 9, b = 9, cc = 9, d = 9;
    EXPECT_EQ(lk_CheckIPAddress(c.text, &a, &b, &cc, &d), c.ok ? 1 : 0);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
    EXPECT_EQ(d, c.d);
  }
  EXPECT_EQ(lk_CheckIPAddress(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  char text[16];
  EXPECT_EQ(lk_MakeIPAddress(10, 0, 0, 1, text), 3);
  EXPECT_STREQ(text, "10.0.0.1");
  EXPECT_EQ(lk_MakeIPAddress(0, 0, 0, 0, text), 0);
  EXPECT_EQ(lk_MakeIPAddress(192, 168, 1, 1, text), 0);
}

TEST(EditorTexts, InitialTextIsCutAtACharacterBoundary) {
  std::string text(2003, 'a');
  text += "\xC3\xA9";            // é across the 2,004-byte limit
  text += std::string(995, 'b');  // 3,000 bytes
  ASSERT_EQ(text.size(), 3000u);
  static char out[LK_EDITED_MAX + 1];
  EXPECT_EQ(lk2_CopyEditorText(out, text.c_str()), 2003);
  EXPECT_EQ(std::strlen(out), 2003u);
  const std::string exact(3000, 'c');
  EXPECT_EQ(lk2_CopyEditorText(out, exact.c_str()), 2004);
  EXPECT_EQ(lk2_CopyEditorText(out, nullptr), 0);
  EXPECT_STREQ(lk2_40DigitToString(0), " ");
  EXPECT_STREQ(lk2_40DigitToString(10), "0");
  EXPECT_STREQ(lk2_40DigitToString(17), "");
}

TEST_F(Editor, ErrorTextsOfFailedRequests) {
  struct Case {
    u16 op;
    u8 cls, cause;
    const char* text;
  } cases[] = {
      {0x3142, 0, 0, "Unable to hold"},          // APPI_CALL_HOLD_ERR
      {0x1234, 0x43, 17, "User busy"},
      {0x1234, 0x18, 5, "Unknown error"},        // an empty class
      {0x31D3, 0x18, 5, "Call ended"},           // an asynchronous disconnection
      {0x2A12, 0, 0, "PIN verify error"},
      {0x1234, 0x10, 141, "Not available"},
      {0x1234, 0x45, 21, "SMS barred"},
      {0x1234, 0x42, 38, "Network failure"},
      {0x1234, 0, 0, "Unknown error"},
  };
  in_look([&] {
    for (const Case& c : cases) EXPECT_STREQ(lk2_13ErrorText(c.op, c.cls, c.cause), c.text) << c.op << " " << int(c.cause);
  });
}

// The request carries the kind's type, format, limits and events, and the screen's text.
TEST_F(Editor, TheInitRequestCarriesTheKindsLimits) {
  in_look([] {
    std::strcpy(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, "0123");
    lk_SetEditorInputLength(20, 3);
    lk2_20_init_editor(ED_PHONE_NUMBER);
    EXPECT_EQ(gv_EditorMaxInputLength, 0);
    EXPECT_EQ(gv_EditorMinInputLength, 0);
    lk2_20_init_editor(ED_PWD_PUK1);
    lk2_20_init_editor(ED_CALCULATOR);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  const auto req = kit_Received(kEdp, APPI_EDP_INIT_EDITOR_REQ);
  ASSERT_EQ(req.size(), 3u);
  EXPECT_EQ(req[0].bytes.size(), LK_INIT_EDITOR_REQ_SIZE);
  EXPECT_EQ(req[0].byte(12), EDP_PHONE_NUMBER_EDIT);
  EXPECT_EQ(req[0].byte(13), 0x10);
  EXPECT_EQ(req[0].word(14) & 0xFFFF, 20u);  // the screen's limit, used once
  EXPECT_EQ(req[0].word(16) & 0xFFFF, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(req[0].bytes.data() + 24)), "0123");
  EXPECT_EQ(req[1].word(14) & 0xFFFF, 8u);   // a PUK has 8 digits
  EXPECT_EQ(req[1].word(16) & 0xFFFF, 0u);   // the limit was used by the first request
  EXPECT_EQ(req[2].byte(18), 11);
  EXPECT_EQ(req[2].byte(19), 12);
  EXPECT_EQ(req[2].word(14) & 0xFFFF, 75u);
  EXPECT_EQ(req[2].word(16) & 0xFFFF, 65535u);
}

// A DTMF tone held back while the in-call editor was open starts when it closes.
TEST_F(Editor, AHeldBackToneStartsWhenTheInCallEditorCloses) {
  in_look([] {
    gs_Editor.v_Editor = ED_SS_INCALL;
    gs_Editor.v_Started = true;
    gs_Editor.v_EditorId = 7;
    gs_look.v_flag |= FL_INCALL;
    IsStartDTMF = 1;
    DigitType = 5;
    lk2_21_stop_editor();
    gs_look.v_flag &= ~FL_INCALL;
    EXPECT_EQ(IsStartDTMF, 0);
    EXPECT_FALSE(gs_Editor.v_Started);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  const auto dtmf = kit_Received(kSpc, 0xC118);
  ASSERT_EQ(dtmf.size(), 1u);
  EXPECT_EQ(dtmf[0].byte(12), 1);  // start
  EXPECT_EQ(dtmf[0].byte(13), '5');
  const auto end = kit_Received(kEdp, APPI_EDP_END_EDITOR_REQ);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].byte(12), 7);
}

// The input box, the symbol box and the popup over a box stand where their layouts put them.
TEST_F(Editor, BoxGeometry) {
  in_look([] {
    open_editor(ED_QP2MODE2_NORMAL, "", 0);
    const InputBox_t& b = gs_Editor.s_InputBox;
    EXPECT_TRUE(same(b.TextPos, {14, 75, 218, 198})) << str(b.TextPos);
    EXPECT_TRUE(same(b.ScrollbarPos, {232, 70, 4, 208})) << str(b.ScrollbarPos);
    InputSym_Create(&gs_SymInput, false);
    EXPECT_TRUE(same(gs_SymInput.TotalPos, {0, 0, 240, 282})) << str(gs_SymInput.TotalPos);
    InputSym_Create(&gs_SymInput, true);
    EXPECT_TRUE(same(gs_SymInput.TotalPos, {0, 66, 240, 216}));
    InputSym_Destroy(&gs_SymInput);
    lk_destroy_editor();

    gv_TextLanguage = LK_LANG_ARABIC;
    ASSERT_EQ(GetTextLanguageZone(), 2);
    open_editor(ED_PBSEARCH, "", 0);
    EXPECT_EQ(gs_Editor.s_InputBox.TotalPos.x, 9);
    EXPECT_EQ(gs_Editor.s_InputBox.ClearPos.x, 7);
    lk_destroy_editor();
    gv_TextLanguage = LK_LANG_ENGLISH;

    t_EditPopup popup{};
    popup.v_EditorType = ED_PWD_PIN1;  // its box at y 248
    EXPECT_EQ(lkwdg09_42EditPopupGetDefaultDrawing(&popup), 1);
    EXPECT_TRUE(same(popup.s_TotalPos, {0, 209, 240, 73})) << str(popup.s_TotalPos);
  });
}

// The call-number editor's left soft key: "Phonebook" while empty, "OK" with digits.
TEST_F(Editor, CallNumberSoftKeys) {
  auto left = [] {
    const auto* w = static_cast<const t_DspSoftkey*>(lk6_GetRestoreDataInContext(&gs_look.s_me, RESTORE_SOFTKEY, 255));
    return std::string(w != nullptr && w->p_LeftText != nullptr ? w->p_LeftText : "");
  };
  in_look([&] {
    open_editor(ED_CALL_PHONE_NUMBER, "", 0);
    EXPECT_EQ(gs_Softkey.v_Left, 46);
    EXPECT_EQ(left(), "Phonebook");
    auto m = echo("0123", 4);
    deliver(APPI_EDP_EDITOR_ECHO_IND, m);
    EXPECT_EQ(left(), "OK");
  });
  in_look([] {
    EXPECT_EQ(InputSoftkey_Labels(&gs_Editor).p_Left, nullptr);
    gs_Editor.v_Editor = ED_AUTOREJECT;
    gs_Editor.v_EditorMode = EDP_PHONE_NUMBER_EDIT;
    gs_Editor.v_EditedString[0] = 0;
    EXPECT_STREQ(InputSoftkey_Labels(&gs_Editor).p_Left, "Search");
    gs_Editor.v_Editor = ED_MMS_MESSAGE;
    gs_Editor.v_EditorMode = EDP_QP2_MODE;
    EXPECT_STREQ(InputSoftkey_Labels(&gs_Editor).p_Left, "Options");
    EXPECT_STREQ(InputSoftkey_Labels(&gs_Editor).p_Right, "Back");
    gs_Editor.s_InputBox.QP2Mode = LK_QP2_SYMBOL_MODE;
    EXPECT_STREQ(InputSoftkey_Labels(&gs_Editor).p_Left, "OK");
    gs_Editor.s_InputBox.QP2Mode = 0;
    gs_Editor.v_Editor = ED_CALL_PHONE_NUMBER;
  });
}

// The cursor in a wrapped Latin note: at the end of a line, and moving down from the last
// visible line of a five-line note scrolls by one line.
TEST_F(Editor, CursorInLatinText) {
  const Position_t box{0, 66, 240, 216};
  in_look([&] {
    clear_screen();
    const std::string note = "Meet me at the station at five. Bring the tickets, the map and an umbrella, it may rain. "
                             "Then we walk to the old harbour for dinner with friends and family tonight.";
    open_editor(ED_QP2MODE2_NORMAL, "Hello world", 11);
    DisplayInput();
    const kdxCursor_t& c = gs_Editor.s_InputBox.cursor;
    const u16 width = kreGetTextWidth(KRE_FONTSIZE_24, 0, "Hello world", 0, 0);
    EXPECT_EQ(c.area.x, gs_Editor.s_InputBox.TextPos.x + width);  // the bar at the end of the line
    expect_golden("latin_end", box);

    // Five lines in a three-line page: the cursor on the last visible line, then down.
    lk_destroy_editor();
    clear_screen();
    gs_Editor.v_ExtInfo = {};
    open_editor(ED_QP2MODE2_NORMAL, note, 0);
    InputBox_t& b = gs_Editor.s_InputBox;
    b.TextPos.h = s16(3 * kreGetFontHeight(KRE_FONTSIZE_24));
    kcp_MakeInputBoxTextObj(&b, gs_Editor.v_EditedString);
    ASSERT_GE(b.DspData.textinfo.nb_lines, 5);
    ASSERT_EQ(b.DspData.scrollinfo.lines_per_page, 3);
    b.cursor.index = b.DspData.textinfo.lines[2].offset + 2;
    kdxGetDisplayStartLine(&b.DspData, b.cursor.index);
    EXPECT_EQ(b.DspData.scrollinfo.dsp_line, 0);
    std::vector<u8> key(16, 0);
    key[12] = 5;  // down
    t_mes mes{};
    mes.v_OperationType = APPI_EDP_KEY_INFO_IND;
    mes.v_Inparam = key.data();
    lk_DisplayEditor(&mes);
    EXPECT_EQ(b.DspData.scrollinfo.dsp_line, 1);
    EXPECT_EQ(b.DspData.scrollinfo.cur_line, 3);
    expect_golden("latin_scrolled", box);
    // Down on the last line goes to its end, then does nothing.
    b.cursor.index = b.DspData.textinfo.lines[b.DspData.textinfo.nb_lines - 1].offset;
    EXPECT_EQ(kcp_CursorMove(&b, 5), 1);
    EXPECT_EQ(kcp_CursorMove(&b, 5), 0);
  });
}

// The cursor in Arabic text: at logical position 0 it stands at the right end; after a
// digit of a digit run it follows the digit's direction; 0xFFFF hides it; a 40-digit number
// in a one-line box shows the view ending at the cursor.
TEST_F(Editor, CursorInArabicTextAndOneLineBoxes) {
  ASSERT_FALSE(g_arabic.empty());
  const Position_t box{0, 66, 240, 216};
  in_look([&] {
    ASSERT_EQ(qt_InstallMemoryFont(g_arabic.data(), int(g_arabic.size())), 0);
    gp_Qfont1 = qt_SelectFont("Noto Sans Arabic");
    clear_screen();
    const std::string salam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // four Arabic letters
    open_editor(ED_QP2MODE2_NORMAL, salam, 0);
    DisplayInput();
    const InputBox_t& b = gs_Editor.s_InputBox;
    EXPECT_EQ(b.TextStyle.align & (KDX_ALIGN_CURSOR_RIGHTALIGN | 7), KDX_ALIGN_CURSOR_RIGHTALIGN | KDX_ALIGN_RIGHT);
    EXPECT_EQ(b.cursor.area.x, b.TextPos.x + b.TextPos.w - 1);  // the right end
    expect_golden("arabic_start", box);

    // A digit run: the bar after "12" stands right of the 2.
    lk_destroy_editor();
    clear_screen();
    const std::string mixed = salam + " 12";
    open_editor(ED_QP2MODE2_NORMAL, mixed, u16(mixed.size()));
    DisplayInput();
    const u16* u = gs_Editor.s_InputBox.DspData.unicodeinfo.data;
    EXPECT_EQ(getBidiTypeDirection(u, 5, 7, 1), 0);  // the digit is left to right
    expect_golden("arabic_digits", box);

    // No cursor.
    auto m = echo(mixed, KDX_NO_CURSOR);
    deliver(APPI_EDP_EDITOR_ECHO_IND, m);
    EXPECT_EQ(gs_Editor.s_InputBox.cursor.Op, KDX_CURSOROP_HIDE);
    lk_destroy_editor();

    gp_Qfont1 = qt_SelectFont("DejaVu Sans");
    clear_screen();
    const std::string number = "1234567890123456789012345678901234567890";
    open_editor(ED_SYNCDM_TEXT_PHONENUMBER, number, 35);  // a one-line box showing its start
    DisplayInput();
    const kdxUnicodeInfo_t& v = gs_Editor.s_InputBox.DspData.unicodeinfo;
    EXPECT_EQ(v.lines[0].offset + v.lines[0].length, 35);  // the view ends at the cursor
    expect_golden("number_view", Position_t{0, 155, 240, 34});
  });
}

// No code typed into a PIN editor reaches the trace: neither the look's lines nor the
// message records of the requests that carry it.
TEST_F(Editor, NoPinInTheTrace) {
  in_look([] {
    std::strcpy(gs_look.s_me.s_InterfaceLookSg.a_EditBuffer, "4711");
    lk2_20_init_editor(ED_PWD_PIN1);
    gs_look.s_me.s_InterfaceLookSg.a_EditBuffer[0] = 0;
    open_editor(ED_PWD_PIN1, "4711", 4);
    auto m = echo("47110", 5);
    deliver(APPI_EDP_EDITOR_ECHO_IND, m);
    // The box shows stars.
    EXPECT_STREQ(gs_Editor.s_InputBox.DspData.textinfo.data, "*****");
    InputSym_Create(&gs_SymInput, true);  // the symbol box too
    EXPECT_STREQ(gs_SymInput.DspData.textinfo.data, "*****");
    InputSym_Destroy(&gs_SymInput);
    lk2_21_stop_editor();
    gs_Editor.v_Started = true;
    lk2_21_stop_editor();
    for (char c : gs_Editor.v_EditedString) EXPECT_EQ(c, 0);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  const auto req = kit_Received(kEdp, APPI_EDP_INIT_EDITOR_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_TRUE(tra_BodyHidden(reinterpret_cast<const t_MsgHeader*>(req[0].bytes.data())));
  ASSERT_FALSE(g_traces.empty());
  for (const std::string& t : g_traces) EXPECT_EQ(t.find("4711"), std::string::npos) << t;
}

// Typing a label in a one-line list focuses the entry of exactly that label, not a longer
// one that starts with it.
TEST_F(Editor, TypeToSelectTakesTheEntryOfEqualLength) {
  in_look([] {
    const char* names[] = {"Tools", "Alarms", "Alarm", "Camera"};
    lk_CreateMenu(&gs_DspMenu, LK_MENUTYPE_NORMAL_1LINE, 4);
    for (u16 i = 0; i < 4; ++i) lk_AddMenu(&gs_DspMenu, i, LK_MITEM_NORMAL1_MAIN_TEXT, names[i], 0);
    const Position_t area{0, 40, 240, 180};
    lk_PutMenuExtInfo(&gs_DspMenu, &area, 0, 1, 36);
    gs_DspMenu.v_SG = 60;
    gs_DspMenu.v_MenuID = 1;
    lk_MakeMenu(&gs_DspMenu, LK_MENUINDEX_NONE);
    EXPECT_EQ(lk_EditorSearchStringInMenuData("Alarm", 20), 1);
    EXPECT_EQ(gs_DspMenu.v_CurMenuIndex, 2);
    EXPECT_EQ(lk_EditorSearchStringInMenuData("alarm", 20), 0);  // case counts
    EXPECT_EQ(lk_EditorSearchStringInMenuData("", 20), 0);
    EXPECT_EQ(lk_EditorSearchStringInMenuData("Camera", 20), 1);
    EXPECT_EQ(gs_DspMenu.v_CurMenuIndex, 3);
    lk_DestroyMenu(&gs_DspMenu);
  });
}

// The edit popup keeps its own copies of the title and soft-key texts and the three icons.
TEST_F(Editor, EditPopupKeepsCopiesAndIcons) {
  in_look([] {
    lkwdg09_47EditPopupCreate();
    char title[] = "Enter PIN";
    lkwdg09_48EditPopupSetTitle(title);
    title[0] = 'X';
    EXPECT_STREQ(gs_EditPopup.p_title, "Enter PIN");
    char ok[] = "OK", back[] = "Back";
    const t_FocusDspSoftkeyData keys{ok, 1, back, 2, nullptr, 3};
    lkwdg09_49EditPopupSetSoftKey(&keys);
    EXPECT_EQ(gs_EditPopup.s_SoftkeyInfo.v_LeftIcon, 1);
    EXPECT_EQ(gs_EditPopup.s_SoftkeyInfo.v_RightIcon, 2);
    EXPECT_EQ(gs_EditPopup.s_SoftkeyInfo.v_CenterIcon, 3);
    EXPECT_NE(gs_EditPopup.s_SoftkeyInfo.p_LeftText, ok);
    EXPECT_STREQ(gs_EditPopup.s_SoftkeyInfo.p_RightText, "Back");
    EXPECT_EQ(gs_EditPopup.s_SoftkeyInfo.p_CenterText, nullptr);
    EXPECT_EQ(lkwdg09_51EditPopupBodyText(nullptr), 0);
    EXPECT_EQ(lkwdg09_41EditPopupDestoyTitleSoft(&gs_EditPopup), 1);
    EXPECT_EQ(gs_EditPopup.p_title, nullptr);
    EXPECT_EQ(gs_EditPopup.s_SoftkeyInfo.v_LeftIcon, 0);
    lkwdg09_47EditPopupCreate();
  });
}

// The editor is a widget of its context: suspending it pauses the editor process's editor
// and keeps its record; resuming restores it and resumes the editor; ending the context
// ends the editor.
TEST_F(Editor, TheEditorWidgetFollowsItsContext) {
  in_look([] {
    open_editor(ED_ORG_MEMO, "memo", 4);
    gs_Editor.v_EditorId = 2;
    gs_Editor.v_MaxSize = 300;
    lkwdg09_RegisterEditor();
    lkwdg0_SuspendWidget(gs_look.s_me.a_Widget);
    EXPECT_FALSE(gs_Editor.v_Started);
    gs_Editor.v_Editor = ED_CALCULATOR;
    gs_Editor.v_MaxSize = 0;
    lkwdg0_ResumeWidget(gs_look.s_me.a_Widget);
    EXPECT_EQ(gs_Editor.v_Editor, ED_ORG_MEMO);
    EXPECT_EQ(gs_Editor.v_MaxSize, 300);
    gs_Editor.v_Started = true;
    lkwdg0_ClearWidget(gs_look.s_me.a_Widget, 3);
    EXPECT_FALSE(gs_Editor.v_Started);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  const auto states = kit_Received(kEdp, APPI_EDP_CHANGE_EDITOR_STATE_REQ);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].byte(12), 2);
  EXPECT_EQ(states[0].byte(13), 0);  // pause
  EXPECT_EQ(states[1].byte(13), 1);  // resume
  const auto end = kit_Received(kEdp, APPI_EDP_END_EDITOR_REQ);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].byte(12), 2);
}
