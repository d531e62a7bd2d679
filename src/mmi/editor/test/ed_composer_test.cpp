// The message composer's lines, heights and pointer queries, its size answers and hooks,
// the form-field helpers; code entry in the editor process on the kernel (a PIN change
// with a wrong and a right confirmation, the password answer, no code in a trace or a
// dump); and bad input to the character conversions, cut or refused without reading or
// writing out of bounds (the dev build runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mmi_editor/ed_bidi.h"
#include "mmi_editor/ed_charset.h"
#include "mmi_editor/edp.h"
#include "keypad/hkbd.h"
#include "mmi_editor/uc.h"
#include "platform/machine.h"
#include "process_kit.h"
#include "sps/sps.h"
#include "supervisor/spe.h"
#include "trace/trace.h"

namespace {

std::vector<ucs> u16s(const char* ascii) {
  std::vector<ucs> v;
  for (const char* p = ascii; *p != 0; ++p) v.push_back(ucs(u8(*p)));
  v.push_back(0);
  return v;
}

t_UcEditor* new_body() {
  uc0_0Init();
  uc0_InstallHooks(nullptr);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_CREATE_EDITOR, 1, int(UC_EDITOR_BODY)), UC_TRUE);
  return static_cast<t_UcEditor*>(UC_GETPTRMESSAGE(UC_GET_CURRENT_EDITOR));
}

u16 total_height() {
  u16 h = 0;
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_TOTAL_HEIGHT, 1, &h), UC_TRUE);
  return h;
}

// The line nodes from first to last, each line's start as uc1_GetNextLineFirstPosition
// gives it for the line before (the item list's end node after the last).
std::vector<t_ItemPos> walk_lines() {
  std::vector<t_ItemPos> next;
  auto* line = static_cast<t_Node*>(UC_GETPTRMESSAGE(UC_GET_EDITOR_FIRST_LINE));
  auto* last = static_cast<t_Node*>(UC_GETPTRMESSAGE(UC_GET_EDITOR_LAST_LINE));
  for (int guard = 0; line != nullptr && guard < 64; ++guard) {
    t_ItemPos p{};
    EXPECT_EQ(uc1_GetNextLineFirstPosition(line, &p), UC_TRUE);
    next.push_back(p);
    if (line == last) break;
    line = line->p_Next;
  }
  return next;
}

// ---- the composer ----------------------------------------------------------------------------------
TEST(Composer, LineScopeTotalHeightEmptyAndTheLineWalk) {
  t_UcEditor* ed = new_body();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_CHECK_EMPTY_DATA, 1, ed), 1) << "a new message is empty";
  EXPECT_EQ(total_height(), 20) << "one empty line of the medium font";
  // Ten characters of the medium font (20 high, 10 wide) to a line of 100.
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_SET_EDITOR_WIDTH, 1, 100), UC_TRUE);
  const auto text = u16s("abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), text.data()), UC_TRUE);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_CHECK_EMPTY_DATA, 1, ed), 0);
  EXPECT_EQ(total_height(), 60);
  EXPECT_EQ(gv_UcLastLineIndex, 2);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_MAKE_LINE_SCOPE, 2, 40, 20), UC_TRUE) << "exactly the height";
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_MAKE_LINE_SCOPE, 2, 40, 19), COMPOSER_ERROR_LINE_OVERFLOW);

  auto* list = static_cast<t_NodeList*>(UC_GETPTRMESSAGE(UC_GET_ITEM_LIST));
  auto* node = static_cast<t_Node*>(UC_GETPTRMESSAGE(UC_GET_CURRENT_NODE));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(UC_GETPTRMESSAGE(UC_GET_CURRENT_ITEM), node->p_Data);
  EXPECT_EQ(list->p_Head->p_Next, node);
  auto lines = walk_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].p_Node, node);
  EXPECT_EQ(lines[0].v_Offset, 10);
  EXPECT_EQ(lines[1].v_Offset, 20);
  EXPECT_EQ(lines[2].p_Node, list->p_Tail) << "after the last line: the item list's end node";
  EXPECT_EQ(UC_GETPTRMESSAGE(UC_GET_EDITOR_CURRENT_LINE), UC_GETPTRMESSAGE(UC_GET_EDITOR_LAST_LINE))
      << "the cursor is at the end";

  // A line break opens an empty line for the cursor; a picture takes a line of its own.
  const auto nl = u16s("\n");
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), nl.data()), UC_TRUE);
  EXPECT_EQ(total_height(), 80);
  const t_UcMedia picture{7, 1000};
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_PICTURE), &picture), UC_TRUE);
  EXPECT_EQ(total_height(), 60 + 48) << "the picture's line replaces the empty one";
  lines = walk_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(static_cast<t_UcItem*>(lines[2].p_Node->p_Data)->v_Kind, UC_ITEM_PICTURE);
  EXPECT_EQ(lines[3].p_Node, list->p_Tail);

  // A single-line editor keeps everything on one line.
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_CREATE_EDITOR, 1, int(UC_EDITOR_ADDRESS)), UC_TRUE);
  EXPECT_EQ(static_cast<t_UcEditor*>(gp_Editor)->s_DisplayAttr.v_LineType, UC_SINGLE_LINE);
  UC_PROCESSCOMMAND(UC_CMD_SET_EDITOR_WIDTH, 1, 30);
  UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), text.data());
  EXPECT_EQ(total_height(), 20);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_SET_CURRENT_EDITOR, 1, ed), UC_TRUE);
  EXPECT_EQ(gp_Editor, ed);
}

TEST(Composer, ItemsRecipientsPagesAndTheirExclusions) {
  t_UcEditor* ed = new_body();
  gs_MessageComposer.v_MessageType = UC_MSG_MMS;
  const t_UcMedia media{1, 300};
  const auto hello = u16s("hello");
  UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), hello.data());
  UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_PICTURE), &media);
  struct Case {
    u8 kind;
    UCBOOL same;
  };
  for (const Case c : {Case{UC_ITEM_TEXT, UC_TRUE}, Case{UC_ITEM_PICTURE, UC_TRUE}, Case{UC_ITEM_VIDEO, UC_TRUE},
                       Case{UC_ITEM_SOUND, UC_FALSE}})
    EXPECT_EQ(uc4_42IsSameItemInPage(&ed->s_ItemList, &ed->s_Cursor, c.kind), c.same) << int(c.kind);
  // A new page holds nothing yet.
  UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_PAGE), nullptr);
  EXPECT_EQ(uc4_33GetNumOfPage(), 2);
  EXPECT_EQ(uc4_42IsSameItemInPage(&ed->s_ItemList, &ed->s_Cursor, UC_ITEM_PICTURE), UC_FALSE);
  EXPECT_EQ(uc4_43IsImpossibleToAddItem(UC_ITEM_PICTURE), UC_FALSE);
  EXPECT_EQ(uc4_32GetSizeOfMsg(), 5u + 300u);
  const auto world = u16s("world");
  UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), world.data());
  ucs page[4];
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_PAGE_INPUTTEXT, 2, page, 4), UC_TRUE);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(page)), u"wor") << "the cursor's page, cut to the buffer";
  u16 length = 0;
  EXPECT_EQ(uc6_13GetEmailRemainTextSize(&length), 1000 - 10);
  EXPECT_EQ(length, 10);
  // Removing the current item (the text run at the cursor).
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_REMOVE_CURRENT_ITEM, 0), UC_TRUE);
  EXPECT_EQ(UC_GETPTRMESSAGE(UC_GET_CURRENT_ITEM), nullptr) << "the cursor went to the end";
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_REMOVE_CURRENT_ITEM, 0), UC_FALSE);

  // Recipients: the MMS and e-mail queries each give only their own kind.
  UC_PROCESSCOMMAND(UC_CMD_CREATE_EDITOR, 1, int(UC_EDITOR_ADDRESS));
  T_RECIPIENT r{};
  std::memcpy(r.a_DisplayStr, u"Ann", 8);
  r.v_IsEmailAddr = 1;
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_RECIPIENT, 2, int(UC_ITEM_RECIPIENT_TO), &r), UC_TRUE);
  t_UcEditor* address = gp_Editor;
  address->s_Cursor.p_Node = address->s_ItemList.p_Head->p_Next;  // onto the recipient
  address->p_CurrentNode = address->s_Cursor.p_Node;
  T_RECIPIENT out{};
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_MMS_RECIPIENT, 1, &out), UC_FALSE);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_EMAIL_RECIPIENT, 1, &out), UC_TRUE);
  EXPECT_EQ(out.a_DisplayStr[0], u'A');
}

TEST(Composer, SizeAnswersTheEmsLimitAndTheHooks) {
  t_UcEditor* ed = new_body();
  u16 pages = 0;
  s16 remain = 0;
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_REMAIN_SIZE, 2, &pages, &remain), UC_TRUE);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(remain, 160);
  // Ten full concatenated parts fit; one septet more does not.
  std::vector<ucs> text(10 * 153, 'x');
  text.push_back(0);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), text.data()), UC_TRUE);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_REMAIN_SIZE, 2, &pages, &remain), UC_TRUE);
  EXPECT_EQ(pages, 10);
  EXPECT_EQ(remain, 0);
  const ucs one[] = {'y', 0};
  UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), one);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_REMAIN_SIZE, 2, &pages, &remain), UC_FAIL);
  EXPECT_EQ(uc0_104GetRemainSizeForEMS(&ed->s_ItemList, &pages, &remain, UC_CHAR_AUTO, nullptr), UC_FAIL);
  EXPECT_EQ(pages, 11);
  // UCS-2 forced: 1,531 characters are 23 parts of 67.
  EXPECT_EQ(uc0_104GetRemainSizeForEMS(&ed->s_ItemList, &pages, &remain, UC_CHAR_UCS2, nullptr), UC_FAIL);
  EXPECT_EQ(pages, 23);
  u16 tpdus = 0;
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_PACKED_SIZE, 1, &tpdus), UC_FAIL);
  EXPECT_EQ(tpdus, 11);

  // Without their subsystems the hooks answer failure, never success.
  u8 buffer[16];
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_PLAY_EMS, 0), UC_FAIL);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_BUILD_SMS_PACKETS, 2, buffer, 16), UC_FAIL);
  const auto addr = u16s("a@b.c");
  EXPECT_EQ(uc3_CheckEmailAddressValidity(addr.data()), UC_FALSE);
  EXPECT_EQ(uc4_3CheckUnsupportedMediaType(), UC_TRUE);
  EXPECT_EQ(uc4_15UcCheckSelectedMediaMsgsizeOver(), UC_TRUE);
  EXPECT_NE(uc4_14UcCheckNotSupportedContents(), 0);
  EXPECT_EQ(uc4_52IsForwardFromMMS(), UC_FALSE);
  const t_UcHooks hooks{[](t_UcEditor*) { return UC_TRUE; }, [](t_UcEditor*, u8*, u16) { return UC_TRUE; },
                        [](t_UcMmsCheck c) { return u8(c == UC_MMS_IS_FORWARD ? 1 : 0); },
                        [](const char* a) { return UCBOOL(std::string(a) == "a@b.c"); }};
  uc0_InstallHooks(&hooks);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_PLAY_EMS, 0), UC_TRUE);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_BUILD_SMS_PACKETS, 2, buffer, 16), UC_TRUE);
  EXPECT_EQ(uc3_CheckEmailAddressValidity(addr.data()), UC_TRUE);
  EXPECT_EQ(uc4_3CheckUnsupportedMediaType(), UC_FALSE);
  EXPECT_EQ(uc4_52IsForwardFromMMS(), UC_TRUE);
  uc0_InstallHooks(nullptr);
  // No editor: the size commands cannot tell.
  UC_PROCESSCOMMAND(UC_CMD_DESTROY_EDITOR, 1, ed);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_GET_REMAIN_SIZE, 2, &pages, &remain), UC_FAIL);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_CHECK_EDIT_MODE, 0), UC_FALSE);
}

TEST(Composer, FormFieldsCountOnlyWhatIsAdded) {
  new_body();
  EXPECT_EQ(uc1_153FocusNumberOfUc(), 2) << "To and the message";
  gs_MessageComposer.a_FieldAdded[UC_FIELD_CC] = 1;
  gs_MessageComposer.a_FieldAdded[UC_FIELD_SUBJECT] = 1;
  EXPECT_EQ(uc1_153FocusNumberOfUc(), 4);
  u8 focus = 0, item = 9;
  EXPECT_EQ(uc1_150GetFocusIndex(UC_FIELD_MESSAGE, 0, &focus), UC_TRUE);
  EXPECT_EQ(focus, 3);
  EXPECT_EQ(uc1_150GetFocusIndex(UC_FIELD_BCC, 0, &focus), UC_FALSE);
  EXPECT_EQ(uc1_151CheckFieldPosition(1, UC_FIELD_CC, &item), UC_TRUE);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(uc1_151CheckFieldPosition(2, UC_FIELD_CC, &item), UC_FALSE);
  u8 pos = UC_FIELD_SUBJECT;
  EXPECT_EQ(uc4_40CheckFieldPosition(&pos, 2), UC_TRUE);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(uc3_120CheckDefaultTextStyle(gp_Editor), UC_TRUE);
  gp_Editor->s_TextStyle.v_FontSize = 2;
  EXPECT_EQ(uc3_120CheckDefaultTextStyle(gp_Editor), UC_FALSE);
}

// ---- code entry on the kernel ------------------------------------------------------------------------
constexpr t_ProcessName kLook = 54;
std::vector<std::string> g_traces;
void trace_sink(const char*, const char* text) { g_traces.emplace_back(text); }

void boot_editor() {
  static t_FsmCtx edp;
  edp = t_FsmCtx{};
  KitOptions o;
  o.tasks = {{15, 100, [] { edp0_0Init(); },
              {{{.p_FsmPointer = &edp}, s_edp_Idle, RTK_PROCESS_FSM, EDP_PROCESS, &s_NAMES_EDP}},
              {}},
             {14, 150, nullptr, {}, {kLook, SPE_PROCESS, SPS_PROCESS}}};
  o.frames = false;
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  kit_ClearLog();
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
}

// Types `code` into the engine (as multi-tap entry leaves it) and asks for `action`.
void type_and_act(const char* code, u8 action) {
  ASSERT_TRUE(kit_Call(kLook, [code] {
    edp2_ClearText();
    for (u16 i = 0; code[i] != 0; ++i) gs_edp_Engine.a_Buffer[i] = ucs(code[i]);
    gs_edp_Engine.v_TextLength = gs_edp_Engine.v_Cursor = u16(std::strlen(code));
  }));
  kit_Send(kLook, EDP_PROCESS, APPI_EDP_ACTIVATION_EXT_IND, sizeof(t_edp_AppiActivationExt),
           [action](u8* m) { m[12] = action; });
  kit_Run(5 * VTIME_NS_PER_MS);
}

bool traced_anywhere(const std::string& s) {
  for (const std::string& t : g_traces)
    if (t.find(s) != std::string::npos) return true;
  return false;
}

// Whether the trace and the dump would show the message's body: they ask tra_BodyHidden.
bool body_hidden(const KitMessage& m) { return tra_BodyHidden(reinterpret_cast<const t_MsgHeader*>(m.bytes.data())); }

TEST(CodeEntry, PinChangeWithAWrongThenARightConfirmation) {
  boot_editor();
  type_and_act("1234", EDP_KEEP_OLD_CODE);
  type_and_act("5678", EDP_KEEP_NEW_CODE);
  type_and_act("5679", EDP_KEEP_CONFIRMATION);
  EXPECT_EQ(gv_PinMismatch, 1);
  auto cnf = kit_Received(kLook, APPI_EDP_ACTIVATION_EXT_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(12), EDP_KEEP_CONFIRMATION);
  EXPECT_EQ(kit_Count(SPE_PROCESS, APPI_SEC_PIN_CHANGE_REQ), 0u);

  type_and_act("5678", EDP_KEEP_CONFIRMATION);
  EXPECT_EQ(gv_PinMismatch, 0);
  EXPECT_EQ(kit_Count(kLook, APPI_EDP_ACTIVATION_EXT_CNF), 2u);
  EXPECT_EQ(edp2_CodesHeld(), 1) << "kept until the change is sent";
  type_and_act("", EDP_CHANGE_PIN);
  auto req = kit_Received(SPE_PROCESS, APPI_SEC_PIN_CHANGE_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].from & 0xFF, kLook) << "in the user interface's name, so that SPE answers it";
  EXPECT_EQ(req[0].byte(12), SPE_CHV1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&req[0].bytes[13])), "1234");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&req[0].bytes[22])), "5678");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&req[0].bytes[31])), "5678");
  EXPECT_TRUE(body_hidden(req[0]));
  EXPECT_EQ(edp2_CodesHeld(), 0) << "every code wiped once sent";
  for (const char* code : {"1234", "5678", "5679"}) EXPECT_FALSE(traced_anywhere(code)) << code;
}

TEST(CodeEntry, SingleCodeRequestsAndThePasswordAnswer) {
  boot_editor();
  struct Case {
    u8 action;
    t_OperationType op;
    u8 id;
  };
  for (const Case c : {Case{EDP_VERIFY_PHONE_PASSWORD, APPI_SEC_PIN_VERIFY_REQ, 3},
                       Case{EDP_VERIFY_PIN2, APPI_SEC_PIN_VERIFY_REQ, SPE_CHV2},
                       Case{EDP_ENABLE_PIN, APPI_SEC_PIN_ENABLE_REQ, SPE_CHV1},
                       Case{EDP_DISABLE_PIN, APPI_SEC_PIN_DISABLE_REQ, SPE_CHV1}}) {
    kit_ClearLog();
    type_and_act("97531", c.action);
    auto req = kit_Received(SPE_PROCESS, c.op);
    ASSERT_EQ(req.size(), 1u) << int(c.action);
    EXPECT_EQ(req[0].byte(12), c.id);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&req[0].bytes[13])), "97531");
    EXPECT_TRUE(body_hidden(req[0]));
    EXPECT_EQ(edp2_CodesHeld(), 0);
  }
  // A code longer than any SIM code goes as an empty one (SPE refuses it by its length).
  kit_ClearLog();
  type_and_act("123456789", EDP_VERIFY_PIN);
  auto req = kit_Received(SPE_PROCESS, APPI_SEC_PIN_VERIFY_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].byte(13), 0);
  // The network's password request: the first four characters, then wiped.
  kit_ClearLog();
  ASSERT_TRUE(kit_Call(kLook, [] {
    const char* pw = "2468";
    for (u16 i = 0; i < 4; ++i) gs_edp_Engine.a_Buffer[i] = ucs(pw[i]);
    gs_edp_Engine.v_TextLength = 4;
    edp2_AnswerPassword();
  }));
  kit_Run(5 * VTIME_NS_PER_MS);
  auto rsp = kit_Received(SPS_PROCESS, APPI_SS_GET_PASSWORD_RSP);
  ASSERT_EQ(rsp.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rsp[0].bytes[12]), 4), "2468");
  EXPECT_TRUE(body_hidden(rsp[0]));
  EXPECT_EQ(edp2_CodesHeld(), 0);
  for (const char* code : {"97531", "12345678", "2468"}) EXPECT_FALSE(traced_anywhere(code)) << code;
}

// ---- bad input ---------------------------------------------------------------------------------------
// Each case runs on exact-size heap buffers, so that a read or write past them is caught.
struct BadCase {
  const char* what;
  std::vector<u8> in;
  int out_size;
  std::string expected;  // the UTF-8 output
  const char* report;    // a trace that must appear, or null
};

TEST(BadInput, AlphaIdentifiersAreCutOrRefusedAndReported) {
  boot_editor();
  const BadCase cases[] = {
      {"0x81 count beyond the data", {0x81, 0xFF, 0x13, 'A', 0x95}, 16, "A\xE0\xA6\x95", "claims 255"},
      {"0x82 without its base", {0x82, 0x03}, 16, "", "refused"},
      {"0x81 header only", {0x81}, 16, "", "refused"},
      {"0x80 odd length", {0x80, 0x00, 'S', 0x00}, 16, "S", nullptr},
      {"0x80 longer than the output", {0x80, 0x00, 'A', 0x00, 'B', 0x00, 'C', 0x00, 'D'}, 3, "AB", "cut"},
      {"0x80 a wide character at the end", {0x80, 0x00, 'A', 0x20, 0xAC}, 3, "A", "cut"},
      {"GSM escape at the end", {'a', 0x1B}, 8, "a", nullptr},
      {"GSM longer than the output", {'a', 'b', 'c', 'd', 'e'}, 4, "abc", "cut"},
      {"no room at all", {'a'}, 1, "", "cut"},
  };
  for (const BadCase& c : cases) {
    g_traces.clear();
    std::string out;
    ASSERT_TRUE(kit_Call(kLook, [&] {
      auto in = std::make_unique<u8[]>(c.in.size());
      std::memcpy(in.get(), c.in.data(), c.in.size());
      auto buf = std::make_unique<char[]>(size_t(c.out_size));
      const int n = UI_ConvertAlphaIDToUTF8(buf.get(), in.get(), c.out_size, int(c.in.size()));
      out.assign(buf.get(), size_t(n));
      EXPECT_EQ(buf[size_t(n)], 0) << c.what;
    }));
    EXPECT_EQ(out, c.expected) << c.what;
    if (c.report != nullptr) {
      EXPECT_TRUE(traced_anywhere(c.report)) << c.what;
    }
  }
}

TEST(BadInput, TextsLongerThanTheOutputAndBrokenUtf8) {
  // Broken UTF-8: each stray or cut byte is one U+FFFD, never a read past the size.
  const std::string broken = "a\xE2\x82\xC3";
  auto in = std::make_unique<char[]>(broken.size());
  std::memcpy(in.get(), broken.data(), broken.size());
  auto out = std::make_unique<u16[]>(3);
  EXPECT_EQ(UTF8toUCS2byLen(in.get(), int(broken.size()), out.get(), 3), 3);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0xFFFD);
  EXPECT_EQ(out[2], 0xFFFD);
  EXPECT_EQ(GetNbUTF8Char(in.get(), int(broken.size())), 4);
  auto out5 = std::make_unique<u16[]>(size_t(broken.size()) + 1);
  EXPECT_EQ(UTF8toUCS2(in.get(), int(broken.size()), out5.get()), 4);
  EXPECT_EQ(out5[4], 0);
  EXPECT_EQ(GetBidiBaseLevelUTF8(in.get(), int(broken.size()), 0), 0);

  // GSM septets: an escape pair is never split; a text that does not fit is refused.
  const ucs euro_last[] = {'a', 'b', 0x20AC};
  auto sept = std::make_unique<u8[]>(3);
  EXPECT_EQ(UI_UnicodeToGsm_Revod(sept.get(), euro_last, 3, 3), 2);
  const ucs euro_mid[] = {'a', 0x20AC, 'b'};
  EXPECT_EQ(UI_UnicodeToGsm_Revod(sept.get(), euro_mid, 3, 3), 3);
  EXPECT_EQ(sept[1], 0x1B);
  auto packed = std::make_unique<u8[]>(2);  // two septets
  EXPECT_EQ(UI_UnicodeToPackedGsm(packed.get(), euro_mid, 2, 3, 0), UI_NO_GSM);
  const ucs han[] = {'a', 0x4E00};
  EXPECT_EQ(UI_UnicodeToPackedGsm(packed.get(), han, 2, 2, 0), UI_NO_GSM);
  EXPECT_EQ(UI_UnicodeToPackedGsm(packed.get(), euro_mid, 2, 3, 7), UI_NO_GSM) << "at most 6 fill bits";

  // UCS-2 octets: never half a character.
  auto octets = std::make_unique<u8[]>(3);
  EXPECT_EQ(UI_ConvertUnicodeToUCS2(octets.get(), euro_mid, 3, 3, UI_UCS2_BIG_ENDIAN), 2);
  const u8 field[] = {0x00, 'h', 0x00, 'i', 0x00};
  auto chars = std::make_unique<u16[]>(2);
  EXPECT_EQ(UI_ConvertUCS2ToUnicode(chars.get(), field, 2, 5), 2) << "the odd byte is not read as half a character";
  EXPECT_EQ(UI_ConvertUCS2ToUnicode(chars.get(), field, 1, 5), 1);

  // The composer refuses a text run that its item cannot hold.
  new_body();
  std::vector<ucs> huge(UC_ITEM_TEXT_MAX + 1, 'z');
  huge.push_back(0);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_INSERT_ITEM, 2, int(UC_ITEM_TEXT), huge.data()), UC_FALSE);
  EXPECT_EQ(UC_PROCESSCOMMAND(UC_CMD_CHECK_EMPTY_DATA, 1, gp_Editor), 1);
}

}  // namespace

// An editing session: the look's request starts an editor with its text; the confirmation
// carries it; digits and clear edit it and come back as echoes up to the maximum; the end
// request ends it, after which keys edit nothing. A password editor's reports carry the
// typed code: their bodies are hidden and no trace names the code.
TEST(EditingSession, StartEchoAndEnd) {
  boot_editor();
  auto start = [](u8 type, u8 mask, u16 max, const char* text) {
    kit_Send(kLook, EDP_PROCESS, EDP_OP_INIT_EDITOR_REQ, 2030, [=](u8* m) {
      m[12] = type;
      m[13] = mask;
      m[14] = u8(max & 0xFF);
      m[15] = u8(max >> 8);
      std::memcpy(m + 24, text, std::strlen(text));
    });
    kit_Run(5 * VTIME_NS_PER_MS);
  };
  auto key = [](u8 k, u8 value) {
    kit_Send(HKBD_PROCESS, EDP_PROCESS, HKBD_KEY_INFO_IND, sizeof(t_edp_KeyMsg), [=](u8* m) {
      m[8] = k;
      m[9] = EDP_KIND_SHORT;
      m[10] = value;
    });
    kit_Run(5 * VTIME_NS_PER_MS);
  };
  auto text_of = [](const KitMessage& m) { return std::string(reinterpret_cast<const char*>(m.bytes.data() + 28)); };
  start(4, 0x10, 4, "01");
  auto cnf = kit_Received(kLook, EDP_OP_INIT_EDITOR_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(text_of(cnf[0]), "01");
  EXPECT_EQ(cnf[0].word(12) & 0xFFFF, 2u);  // the cursor after the text
  EXPECT_EQ(cnf[0].word(20) & 0xFFFF, 2u);  // two characters still allowed
  const u8 id = cnf[0].byte(19);
  EXPECT_NE(id, 0);
  key(3, 5);
  key(3, 10);
  key(3, 7);  // beyond the maximum of 4
  key(2, 0);  // clear
  auto echoes = kit_Received(kLook, EDP_OP_EDITOR_ECHO_IND);
  ASSERT_EQ(echoes.size(), 3u);
  EXPECT_EQ(text_of(echoes[0]), "015");
  EXPECT_EQ(text_of(echoes[1]), "0150");
  EXPECT_EQ(text_of(echoes[2]), "015");
  EXPECT_EQ(echoes[2].word(12) & 0xFFFF, 3u);
  EXPECT_FALSE(body_hidden(echoes[0]));
  kit_Send(kLook, EDP_PROCESS, EDP_OP_END_EDITOR_REQ, 16, [id](u8* m) { m[12] = id; });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(edp3_EditorActive(), 0);
  kit_ClearLog();
  key(3, 9);
  EXPECT_EQ(kit_Count(kLook, EDP_OP_EDITOR_ECHO_IND), 0u);

  start(1, 0x08, 8, "");
  key(3, 4);
  key(3, 7);
  key(3, 1);
  key(3, 1);
  echoes = kit_Received(kLook, EDP_OP_EDITOR_ECHO_IND);
  ASSERT_EQ(echoes.size(), 4u);
  EXPECT_EQ(text_of(echoes[3]), "4711");
  EXPECT_TRUE(body_hidden(echoes[3]));
  EXPECT_TRUE(body_hidden(kit_Received(kLook, EDP_OP_INIT_EDITOR_CNF)[0]));
  EXPECT_FALSE(traced_anywhere("4711"));
  kit_Send(kLook, EDP_PROCESS, EDP_OP_END_EDITOR_REQ, 16, [](u8* m) { m[12] = 4; });
  kit_Run(5 * VTIME_NS_PER_MS);
  machine_set_trace_sink(nullptr);
}
