// The editor process's editing session: the look starts an editor (APPI_EDP_INIT_EDITOR_REQ)
// with a type, display format, limits and initial text; the process confirms with the
// editor's state and text, takes the digit, clear and left/right keys of a short press
// into its engine and reports every change to the look as an echo; the look ends it
// (APPI_EDP_END_EDITOR_REQ, editor identifier 4 ends every editor).
//
// Only the digit keys edit (no multi-tap, no predictive engine): enough for numbers, codes
// and the dialling editor. Secrets: the confirmation and the echoes of an editor whose
// display format is the password one carry the typed code; they are registered so that
// the trace and the dump show their headers alone, and no trace names their text.
#include <cstring>

#include "edp_internal.h"
#include "mmi_editor/ed_charset.h"
#include "mmi_editor/edp.h"
#include "trace/trace.h"

namespace {

constexpr t_ProcessName EDP_LOOK = 54;
constexpr u32 EDP_TEXT_MAX = 2004;            // bytes of UTF-8 text
constexpr u32 EDP_ECHO_TEXT_AT = 28;          // the echo's text, after its fixed fields
constexpr u32 EDP_ECHO_SIZE = EDP_ECHO_TEXT_AT + EDP_TEXT_MAX + 1;
constexpr u8 EDP_FORMAT_PASSWORD = 0x08, EDP_DISPLAY_TYPE_MASK = 0x38;
constexpr u8 EDP_END_ALL = 4;
constexpr u8 KEY_CLEAR = 2, KEY_DIGIT = 3, KEY_LEFT = 6, KEY_RIGHT = 7;

struct t_edp_Session {
  bool v_Active;
  u8 v_EditorId;
  u8 v_Type;
  u8 v_Mask;
  u16 v_Max;
};
t_edp_Session gs_edp_Session{};

constexpr u8 a_PasswordMask[] = {EDP_FORMAT_PASSWORD};
constexpr t_tra_HiddenBody a_edp_SessionHidden[] = {
    {EDP_OP_EDITOR_ECHO_IND, 27, 1, a_PasswordMask},
    {EDP_OP_INIT_EDITOR_CNF, 27, 1, a_PasswordMask},
};

void put_u16(u8* at, u16 v) {
  at[0] = u8(v & 0xFF);
  at[1] = u8(v >> 8);
}

// The engine's text as UTF-8, cut before a character that does not fit whole; its bytes.
u16 engine_text(char* out, u16* cursor_byte) {
  t_edp_Engine& e = gs_edp_Engine;
  u32 n = 0;
  *cursor_byte = 0;
  for (u16 i = 0; i < e.v_TextLength && i < EDP_EDIT_MAX; ++i) {
    char one[4];
    const int b = UCS2toUTF8(&e.a_Buffer[i], 1, one);
    if (b <= 0 || n + u32(b) > EDP_TEXT_MAX) break;
    std::memcpy(out + n, one, size_t(b));
    n += u32(b);
    if (i + 1 == e.v_Cursor) *cursor_byte = u16(n);
  }
  out[n] = 0;
  return u16(n);
}

// The state and text to the look, as the confirmation or an echo.
void report(t_OperationType op, u8 press) {
  auto* m = static_cast<u8*>(RtkGetMemory(EDP_ECHO_SIZE));
  std::memset(m + sizeof(t_MsgHeader), 0, EDP_ECHO_SIZE - sizeof(t_MsgHeader));
  const t_edp_Engine& e = gs_edp_Engine;
  u16 cursor = 0;
  engine_text(reinterpret_cast<char*>(m + EDP_ECHO_TEXT_AT), &cursor);
  put_u16(m + 12, cursor);
  m[14] = 1;  // the bar
  m[15] = 0;
  put_u16(m + 16, e.v_TextLength);
  m[19] = gs_edp_Session.v_EditorId;
  const s32 remain = gs_edp_Session.v_Max == 0xFFFF ? 0x7FFF : s32(gs_edp_Session.v_Max) - s32(e.v_TextLength);
  put_u16(m + 20, u16(s16(remain)));
  m[22] = gs_edp_Session.v_Type;
  m[26] = press;
  m[27] = gs_edp_Session.v_Mask;
  Rtk05_2SendMsgToProcess(EDP_PROCESS, EDP_LOOK, op, m);
}

bool secret() { return (gs_edp_Session.v_Mask & EDP_DISPLAY_TYPE_MASK) == EDP_FORMAT_PASSWORD; }

ucs key_char(u8 value) {
  if (value >= '0' && value <= '9') return ucs(value);
  if (value >= 1 && value <= 9) return ucs('0' + value);
  if (value == 10) return '0';
  if (value == 11) return '*';
  if (value == 12) return '#';
  return 0;
}

}  // namespace

const t_OperationDescriptor* edp3_InitEditor(t_FsmObject* obj) {
  tra_RegisterHiddenBodies(a_edp_SessionHidden, sizeof a_edp_SessionHidden / sizeof a_edp_SessionHidden[0]);
  const auto* m = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
  const u32 size = obj->u_ReceivedObj.p_MessageAddress->v_Length;
  if (size < 24 + 1) {
    tra1_3trace(EDP_PROCESS, "editor request of %u bytes dropped", unsigned(size));
    return nullptr;
  }
  t_edp_Session& s = gs_edp_Session;
  s.v_Active = true;
  s.v_EditorId = u8(s.v_EditorId % 3 + 1);  // 1..3; 4 names every editor
  s.v_Type = m[12];
  s.v_Mask = m[13];
  s.v_Max = u16(m[14] | (m[15] << 8));
  // The text: at most the request's bytes and the engine's characters.
  const u32 avail = size - 24 < EDP_TEXT_MAX + 1 ? size - 24 : EDP_TEXT_MAX + 1;
  u32 bytes = 0;
  while (bytes < avail && m[24 + bytes] != 0) ++bytes;
  edp2_ClearText();
  t_edp_Engine& e = gs_edp_Engine;
  e.v_TextLength = u16(UTF8toUCS2byLen(reinterpret_cast<const char*>(m + 24), int(bytes), e.a_Buffer, int(EDP_EDIT_MAX - 1)));
  e.v_Cursor = e.v_TextLength;
  tra1_3trace(EDP_PROCESS, "editor %u started: type %u, format 0x%02x, max %u", s.v_EditorId, s.v_Type, s.v_Mask, s.v_Max);
  report(EDP_OP_INIT_EDITOR_CNF, 0);
  return nullptr;
}

const t_OperationDescriptor* edp3_EndEditor(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8 id = m[12];
  if (id == EDP_END_ALL || id == gs_edp_Session.v_EditorId) {
    if (gs_edp_Session.v_Active) tra1_3trace(EDP_PROCESS, "editor %u ended", gs_edp_Session.v_EditorId);
    gs_edp_Session.v_Active = false;
  }
  return nullptr;
}

void edp3_Key(u8 key, u8 kind, u8 value) {
  if (!gs_edp_Session.v_Active || kind != EDP_KIND_SHORT) return;
  t_edp_Engine& e = gs_edp_Engine;
  bool changed = false;
  if (key == KEY_DIGIT) {
    const ucs c = key_char(value);
    if (c != 0 && e.v_TextLength < gs_edp_Session.v_Max && u32(e.v_TextLength) + 1 < EDP_EDIT_MAX) {
      std::memmove(&e.a_Buffer[e.v_Cursor + 1], &e.a_Buffer[e.v_Cursor], size_t(e.v_TextLength - e.v_Cursor) * 2);
      e.a_Buffer[e.v_Cursor] = c;
      ++e.v_TextLength;
      ++e.v_Cursor;
      changed = true;
    }
  } else if (key == KEY_CLEAR && e.v_Cursor > 0) {
    std::memmove(&e.a_Buffer[e.v_Cursor - 1], &e.a_Buffer[e.v_Cursor], size_t(e.v_TextLength - e.v_Cursor) * 2);
    --e.v_TextLength;
    --e.v_Cursor;
    e.a_Buffer[e.v_TextLength] = 0;
    changed = true;
  } else if (key == KEY_LEFT && e.v_Cursor > 0) {
    --e.v_Cursor;
    changed = true;
  } else if (key == KEY_RIGHT && e.v_Cursor < e.v_TextLength) {
    ++e.v_Cursor;
    changed = true;
  }
  if (!changed) return;
  if (!secret()) tra1_3trace(EDP_PROCESS, "editor %u: %u characters", gs_edp_Session.v_EditorId, e.v_TextLength);
  report(EDP_OP_EDITOR_ECHO_IND, kind);
}

u8 edp3_EditorActive() { return gs_edp_Session.v_Active ? 1 : 0; }
