// The editor widget: the one current editor (gs_Editor), its registration as a widget of
// the current context (suspended, resumed and destroyed with its screen), and the handler
// that turns the editor process's reports and the cursor timer into redraws of the input
// screen.
//
// Secrets: a password kind's text is a code. It is never traced, and it is overwritten when
// the editor is destroyed.
#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_core/lk_editreq.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_menu_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_editor.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lkwdg.h"
#include "mmi_editor/edp.h"
#include "supervisor/appi_ops.h"
#include "trace/trace.h"

t_editor gs_Editor{};
t_UdbEditor gs_StoreInputBuf[4];
bool_t gv_EditorInPauseState = 0, gv_DspMenuInEditor = 0;
u16 gv_EditorMaxInputLength = 0, gv_EditorMinInputLength = 0;

namespace {
constexpr u8 LK_QB7_SLOT = 3;
constexpr u8 LK_INTERNAL_EVENT_OP = 9;
constexpr u16 LK_INTERNAL_PAUSE_TYPE = 3, LK_INTERNAL_RESUME_TYPE = 4;
constexpr u8 LK_KEY_TONE_OTHER = 108;
constexpr u16 LK_KEY_TONE_MOVE = 76;
constexpr u8 LK_CONTEXT_OWN = 3;
constexpr u16 LK_TEXT_OK = 1, LK_TEXT_EXIT = 7, LK_TEXT_PHONEBOOK = 1374;

u16 u16_at(const u8* m, u32 at) { return u16(m[at] | (m[at + 1] << 8)); }

void save(t_UdbEditor* r) {
  r->v_Editor = gs_Editor.v_Editor;
  r->v_EditorId = gs_Editor.v_EditorId;
  r->v_EditorMode = gs_Editor.v_EditorMode;
  r->v_EditorState = gs_Editor.v_EditorState;
  r->v_EdMode = gs_Editor.v_EdMode;
  r->v_InputLength = gs_Editor.v_InputLength;
  r->v_MaxSize = gs_Editor.v_MaxSize;
  r->v_MinSize = gs_Editor.v_MinSize;
  r->v_Started = gs_Editor.v_Started;
  r->s_Softkey = gs_Editor.s_Softkey;
  r->v_InCtx = 0;
}

// The call-number editor's soft keys: "OK" with a number, "Phonebook" without.
void call_number_softkeys() {
  gs_Softkey = {46, 30, 0};
  const bool empty = gs_Editor.v_EditedString[0] == 0;
  Reg_Draw_Softkey(lk_get_text(empty ? LK_TEXT_PHONEBOOK : LK_TEXT_OK), 0, lk_get_text(LK_TEXT_EXIT), 0, nullptr, 0, 0);
}

// The box follows a moved cursor: rebuilt, scrolled so that the cursor shows, the cursor
// drawn as a bar at its new place.
void follow_cursor() {
  InputBox_t& box = gs_Editor.s_InputBox;
  kdxTextScrollInfo_t keep = box.DspData.scrollinfo;
  const u16 first = keep.dsp_line;
  const u16 last = u16(first + (keep.lines_per_page > 0 ? keep.lines_per_page - 1 : 0));
  const kdxTextInfo_t& ti = box.DspData.textinfo;
  u8 move = 0;
  if (ti.nb_lines > 1 && last < ti.nb_lines) {
    const u16 first_offset = ti.lines[first].offset;
    const u16 end_offset = u16(ti.lines[last].offset + ti.lines[last].length);
    move = lkwdg09_CheckPageLineMove(&gs_Editor, first, first_offset, last, end_offset);
  }
  if (move != 0) lkwdg09_MovePageLine(&gs_Editor, move);
  else {
    kcp_MakeInputBoxTextObj(&box, gs_Editor.v_EditedString);
    box.DspData.scrollinfo.dsp_line = keep.dsp_line;
  }
  kdxGetDisplayStartLine(&box.DspData, box.cursor.index);
  RtkStopTimer(LK_TIMER_CURSOR);
  if (box.cursor.style == KDX_CURSORSTYLE_CHAR || box.cursor.style == KDX_CURSORSTYLE_WORD) {
    box.CursorType = KDX_CURSORSTYLE_BAR;
    box.cursor.style = KDX_CURSORSTYLE_BAR;
  }
  box.WordLength = 0;
  box.cursor.wordlength = 0;
  if (box.cursor.index == KDX_NO_CURSOR) {
    box.cursor.Op = KDX_CURSOROP_HIDE;
  } else {
    const kdxArea_t area{box.TextPos.x, box.TextPos.y, box.TextPos.w, box.TextPos.h};
    kdxGetTextCursorPos(&area, &box.TextStyle, &box.DspData, &box.cursor);
    box.cursor.Op = KDX_CURSOROP_SHOW;
    box.cursor.state = KDX_CURSORSTATE_HIDE;
  }
  std::memset(box.stObj, 1, sizeof box.stObj);
}

}  // namespace

bool lk_IsSecretEditor(u16 v_Editor) {
  if (v_Editor >= NB_ED_SPEC_INDEX) return false;
  return (ga_EditorInfoTable[v_Editor].p_SpecInfo->v_Format & 0x38) == ED_FORMAT_PASSWORD;
}

void lk_SetCurrentEditor(u16 v_Editor) { gs_Editor.v_Editor = v_Editor; }
u8 lk_GetCurrentEditor() { return u8(gs_Editor.v_Editor & 0xFF); }
u8 lk_GetCurrentEditorType() { return gs_Editor.p_EditorSpec != nullptr ? gs_Editor.p_EditorSpec->v_EditorType : 0; }
u8 lk_GetCurrentEditorMode() {
  tra1_3trace(LK_PROCESS, "lk_GetCurrentEditorMode : ==%d==", gs_Editor.v_EditorMode);
  return gs_Editor.v_EditorMode;
}
s16 lk_GetCurrentEditor_RemainChar() { return gs_Editor.v_nbRemain; }
void lk_SetCurrentEditor_QP2MenuMode(u8 v_Mode) { gs_Editor.v_QP2MenuMode = v_Mode; }
u8 lk_GetCurrentEditor_QP2MenuMode() { return gs_Editor.v_QP2MenuMode; }
void lk_SetInputState(u8 v_State) { gs_Editor.v_EditorState = v_State; }
u8 lk_GetInputState() { return gs_Editor.v_EditorState; }
void lk_SetEditorInputLength(u16 v_Max, u16 v_Min) {
  gv_EditorMaxInputLength = v_Max;
  gv_EditorMinInputLength = v_Min;
}

// ---- the widget ------------------------------------------------------------------------------------
void lkwdg09_RegisterEditor() {
  t_WidgetData data{};
  lkwdg0_RegisterWidget(gs_look.s_me.a_Widget, RESTORE_EDIT, &data, lkwdg09_SuspendEditor, lkwdg09_ResumeEditor,
                        lkwdg09_ParserEditor, lkwdg09_DestroyEditor);
}

u16 lkwdg09_ParserEditor(void* p_UserData, u8 v_OperationType, const void* p_Mes) {
  if (v_OperationType != LK_INTERNAL_EVENT_OP || p_Mes == nullptr) return 0;
  const auto* m = static_cast<const u8*>(p_Mes);
  // t_InterEvt: the header, the type (u16) and whether the event is the main one.
  const u16 type = u16_at(m, sizeof(t_MsgHeader));
  if (m[sizeof(t_MsgHeader) + 2] != 1) return 0;
  if (type == LK_INTERNAL_PAUSE_TYPE) lkwdg09_SuspendEditor(p_UserData);
  else if (type == LK_INTERNAL_RESUME_TYPE) lkwdg09_ResumeEditor(p_UserData);
  return 0;
}

void lkwdg09_SuspendEditor(void* p_UserData) {
  auto* r = static_cast<t_UdbEditor*>(p_UserData);
  const t_mes* mes = lkcore_GetCurrentMessage();
  save(r);
  if (gs_Editor.v_Editor == ED_QB7) {
    gs_StoreInputBuf[LK_QB7_SLOT] = *r;
    tra1_3trace(LK_PROCESS, "QB7 EDIT STORE");
    tra1_3trace(LK_PROCESS, "lkwdg09_SuspendEditor    v_MessageType : %d     v_OperationType : %d ",
                mes != nullptr ? mes->v_MessageType : 0, mes != nullptr ? mes->v_OperationType : 0);
  }
  RtkStopTimer(LK_TIMER_CURSOR);
  lk2_23_ed_change_state(gs_Editor.v_EditorId, 0);
  lk_destroy_editor();
}

void lkwdg09_ResumeEditor(void* p_UserData) {
  auto* r = static_cast<t_UdbEditor*>(p_UserData);
  if (gv_EditorInPauseState == 1) {
    RtkStartTimer(LK_TIMER_CURSOR, 15, LK_CURSOR_TICKS, 0, 1);
    gv_EditorInPauseState = 0;
    return;
  }
  gs_Editor.v_Editor = r->v_Editor;
  gs_Editor.v_EditorId = r->v_EditorId;
  gs_Editor.v_EditorMode = r->v_EditorMode;
  gs_Editor.v_EditorState = r->v_EditorState;
  gs_Editor.v_EdMode = r->v_EdMode;
  gs_Editor.v_InputLength = r->v_InputLength;
  gs_Editor.v_MaxSize = r->v_MaxSize;
  gs_Editor.v_MinSize = r->v_MinSize;
  gs_Editor.v_Started = false;
  r->v_InCtx = 0;
  r->v_Started = false;
  if (gs_Editor.v_Editor == ED_QB7) gs_StoreInputBuf[LK_QB7_SLOT] = {};
  gs_Editor.s_Softkey = r->s_Softkey;
  if (gs_Editor.v_Editor < NB_ED_SPEC_INDEX) lk2_PutEditorParam(&gs_Editor);
  if (!(gs_Editor.v_Editor == ED_DIAL_PREP_IDLE && gs_Editor.v_EditorState == 1))
    lk2_23_ed_change_state(gs_Editor.v_EditorId, 1);
  if (gs_Editor.v_Editor == ED_DIAL_PREP_IDLE) {
    for (const t_Widget& w : gs_look.s_me.a_Widget)
      if (w.v_WidgetType == RESTORE_MENU) gv_DspMenuInEditor = 1;
  }
}

void lkwdg09_DestroyEditor(void* p_UserData, u8 v_DestroyMode, u8 v_ContextType) {
  auto* r = static_cast<t_UdbEditor*>(p_UserData);
  if (v_DestroyMode != 1) return;
  if (v_ContextType == LK_CONTEXT_OWN) {
    if (gs_Editor.v_Editor == ED_DIAL_PREP_IDLE) gv_DspMenuInEditor = 0;
    lk2_21_stop_editor();
    gs_Editor.v_Started = false;
    if (gs_Editor.v_Editor == ED_QB7) {
      tra1_3trace(LK_PROCESS, "<QB7> lkwdg09_DestroyEditor");
      gs_StoreInputBuf[LK_QB7_SLOT] = {};
    }
  } else if (r != nullptr && r->v_Started) {
    lk2_send_stop_editor(r->v_EditorId);
    r->v_Started = false;
    if (r->v_Editor == ED_QB7) gs_StoreInputBuf[LK_QB7_SLOT] = {};
  }
}

u8 lkwdg09_CheckPageLineMove(const t_editor* p_Editor, u16 v_FirstLine, u16 v_FirstOffset, u16 v_EndLine,
                             u16 v_EndOffset) {
  const kdxTextInfo_t& ti = p_Editor->s_InputBox.DspData.textinfo;
  const u16 index = p_Editor->s_InputBox.cursor.index;
  if (v_FirstLine > 0 && index >= ti.lines[v_FirstLine - 1].offset && index < v_FirstOffset) return 1;
  if (v_EndLine + 1 < ti.nb_lines) {
    const kdxTextLineInfo_t below = ti.lines[v_EndLine + 1];
    if (index > v_EndOffset && index <= below.offset + below.length) return 2;
  }
  return 0;
}

void lkwdg09_MovePageLine(t_editor* p_Editor, u8 v_PageLineMove) {
  InputBox_t& box = p_Editor->s_InputBox;
  kdxTextScrollInfo_t copy = box.DspData.scrollinfo;
  const u16 lines = box.DspData.textinfo.nb_lines;
  if (v_PageLineMove == 1) {
    if (copy.dsp_line > 0) --copy.dsp_line;
    if (copy.cur_line > 0) --copy.cur_line;
  } else if (v_PageLineMove == 2) {
    if (copy.dsp_line + copy.lines_per_page < lines) ++copy.dsp_line;
    if (copy.cur_line + 1 < lines) ++copy.cur_line;
  }
  kcp_MakeInputBoxTextObj(&box, p_Editor->v_EditedString);
  box.DspData.scrollinfo = copy;
}

// ---- the editor process's reports --------------------------------------------------------------------
void lk_ReadEditorEcho(const u8* m) {
  InputBox_t& box = gs_Editor.s_InputBox;
  box.cursor.index = u16_at(m, 12);
  box.CursorType = m[14];
  box.WordLength = m[15];
  box.cursor.wordlength = m[15];
  gs_Editor.v_InputLength = u16_at(m, 16);
  gs_Editor.v_Status = m[18];
  gs_Editor.v_EditorId = m[19];
  gs_Editor.v_nbRemain = s16(u16_at(m, 20));
  gs_Editor.v_EditorMode = m[22];
  box.fShift = m[23];
  box.QP2State = u16_at(m, 24);
  lk2_CopyEditorText(gs_Editor.v_EditedString, reinterpret_cast<const char*>(m + LK_EDP_ECHO_TEXT_AT));
}

void lk_DisplayEditor(const t_mes* p) {
  if (p == nullptr) return;
  InputBox_t& box = gs_Editor.s_InputBox;
  if (p->v_IsTimer) {
    if (p->v_TimerID != LK_TIMER_CURSOR) return;
    if (gs_Editor.v_Editor == ED_QB7 && box.QP2Mode != LK_QP2_SYMBOL_MODE) {
      RtkStopTimer(LK_TIMER_CURSOR);
      return;
    }
    box.stObj[LK_OBJ_CURSOR] = 1;
    gs_SymInput.stObj[LK_OBJ_CURSOR] = 1;
    DisplayInput();
    return;
  }
  const auto* m = static_cast<const u8*>(p->v_Inparam);
  switch (p->v_OperationType) {
    case APPI_EDP_EDITOR_ECHO_IND:
    case APPI_EDP_INIT_EDITOR_CNF: {
      if (m == nullptr) return;
      const bool init = p->v_OperationType == APPI_EDP_INIT_EDITOR_CNF;
      lk_ReadEditorEcho(m);
      if (init) {
        gs_Editor.v_Started = true;
        lk_InitInputBox(&box, &gs_Editor);
      } else {
        kcp_MakeInputBoxTextObj(&box, gs_Editor.v_EditedString);
        kdxGetDisplayStartLine(&box.DspData, box.cursor.index);
        RtkStopTimer(LK_TIMER_CURSOR);
        if (box.cursor.index == KDX_NO_CURSOR) box.cursor.Op = KDX_CURSOROP_HIDE;
        else {
          const kdxArea_t area{box.TextPos.x, box.TextPos.y, box.TextPos.w, box.TextPos.h};
          box.cursor.style = box.CursorType == 255 ? gs_Editor.v_ExtInfo.CursorType : box.CursorType;
          kdxGetTextCursorPos(&area, &box.TextStyle, &box.DspData, &box.cursor);
          box.cursor.Op = KDX_CURSOROP_SHOW;
          box.cursor.state = KDX_CURSORSTATE_HIDE;
        }
      }
      std::memset(box.stObj, 1, sizeof box.stObj);
      if (!lk_IsSecretEditor(gs_Editor.v_Editor))
        tra1_3trace(LK_PROCESS, "editor %u echo: %s (cursor %u)", gs_Editor.v_Editor, gs_Editor.v_EditedString,
                    box.cursor.index);
      if (gs_Editor.v_Editor == ED_CALL_PHONE_NUMBER) call_number_softkeys();
      DisplayInput();
      break;
    }
    case APPI_EDP_KEY_INFO_IND: {
      if (m == nullptr) return;
      const u8 key = m[12];
      const u16 kind = gs_Editor.v_Editor;
      if ((kind >= ED_DATE && kind <= ED_MANUAL_TIME) || kind == ED_ORGANIZER_TIMER) {
        lkoem11_BlackUIPlayKeyTone(LK_KEY_TONE_OTHER, key, m[13]);
        break;
      }
      if (kind == ED_PBSEARCH) break;
      if (kind == ED_QB7) {
        DisplayInput();
        break;
      }
      if (kcp_CursorMove(&box, key) == 0) {
        lkoem11_BlackUIPlayKeyTone(LK_KEY_TONE_OTHER, key, m[13]);
        break;
      }
      follow_cursor();
      DisplayInput();
      lkoem11_PlayKeyTone(LK_KEY_TONE_MOVE);
      break;
    }
    default: break;
  }
}
