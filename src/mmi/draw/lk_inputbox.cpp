// The boxes of the input screen: the input box (framed, scrollable, with its cursor), the
// symbol box that stands in for it while a symbol is chosen, and the composer box; each is
// drawn in layers that are redrawn only when flagged. Also the input screen's soft-key
// labels for every editor kind and mode.
//
// Users: the editor widget on every echo and blink; the focus forms that host boxes.
#include <cstdio>
#include <cstring>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_editor.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_draw/lkwdg.h"

InputSym_t gs_SymInput{};

namespace {

constexpr u8 LK_SCROLLDISP_SMS = 5;
constexpr u8 LK_BOX_COLOUR_WIDGET = 34, LK_TEXT_COLOUR_WIDGET = 35;
constexpr u16 LK_ED_BROWSER_FIRST = ED_IME, LK_ED_BROWSER_LAST = ED_PAGEMEMO_RENAME;

bool browser_kind(u16 kind) { return kind >= LK_ED_BROWSER_FIRST && kind <= LK_ED_BROWSER_LAST; }

kdxArea_t area_of(const Position_t& p) { return kdxArea_t{p.x, p.y, p.w, p.h}; }

// The text a box shows, in a kernel block for its text object: a code is shown as one star
// a character, and no byte of it is copied.
char* display_copy(const char* p_Text) {
  const u32 len = p_Text != nullptr ? u32(std::strlen(p_Text)) : 0;
  char* copy = static_cast<char*>(RtkGetMemory(2 * len + 1));
  if (lk_IsSecretEditor(gs_Editor.v_Editor)) {
    u32 n = 0;
    for (u32 i = 0; i < len; ++i)
      if ((u8(p_Text[i]) & 0xC0) != 0x80) copy[n++] = '*';
    copy[n] = 0;
  } else {
    if (len != 0) std::memcpy(copy, p_Text, len);
    copy[len] = 0;
  }
  return copy;
}

}  // namespace

void kcp_MakeInputBoxTextObj(InputBox_t* box, const char* p_Text) {
  char* copy = display_copy(p_Text);
  kcp_ReleaseTextObj(&box->DspData);
  box->DspData.textinfo.data = copy;
  kcp_MakeTextObj(box->TextPos, &box->TextStyle, &box->DspData);
  box->Scrollbar.total = box->DspData.textinfo.nb_lines;
  box->Scrollbar.page = box->DspData.scrollinfo.lines_per_page;
  box->Scrollbar.first = box->DspData.scrollinfo.dsp_line;
}

void lk_InitInputBox(InputBox_t* box, t_editor* editor) {
  const t_editor_ext_info& ext = editor->v_ExtInfo;
  box->Scrollbar.Type = ext.ScrollType;
  box->FrameStyle = ext.FrameStyle;
  box->FrameMargin = ext.FrameMargin;
  box->TotalPos = ext.TotalPos;
  box->ClearPos = ext.ClearPos;
  const s16 stroke = ext.FrameStyle == 1 ? 1 : 0;
  const bool arabic = GetTextLanguageZone() == 2;
  // The phonebook's search and contact boxes stand mirrored in Arabic script.
  if (arabic && editor->v_Editor >= ED_PBSEARCH && editor->v_Editor <= ED_PB_GROUP_MEMBER) {
    box->TotalPos.x = s16(240 - box->TotalPos.x - box->TotalPos.w);
    box->ClearPos.x = s16(240 - box->ClearPos.x - box->ClearPos.w);
  }
  const Position_t& t = box->TotalPos;
  if (ext.ScrollType == 1) {
    box->ScrollbarPos.x = arabic ? t.x : s16(t.x + t.w - stroke - 4);
    box->ScrollbarPos.y = s16(t.y + stroke);
    box->ScrollbarPos.w = 4;
    box->ScrollbarPos.h = s16(t.h - 2 * stroke);
  } else {
    box->ScrollbarPos = {0, 0, 0, 0};
  }
  if (editor->v_Editor == ED_ADDWORD) {
    box->TextPos.x = s16(t.x + 6 * stroke + 2);
    box->TextPos.y = s16(t.y + 6 * stroke);
  } else if (browser_kind(editor->v_Editor)) {
    box->TextPos.x = s16(t.x + 6 * stroke + 2);
    box->TextPos.y = s16(t.y + 6 * stroke + 4);
  } else {
    box->TextPos.x = s16(t.x + 6 * stroke + 5);
    box->TextPos.y = s16(t.y + 6 * stroke);
  }
  box->TextPos.w = s16(t.w - box->ScrollbarPos.w - 10 * stroke - 2);
  box->TextPos.h = s16(t.h - 12 * stroke);
  box->TextStyle = ext.TextStyle;
  kcp_MakeInputBoxTextObj(box, editor->v_EditedString);
  kdxGetDisplayStartLine(&box->DspData, box->cursor.index);
  box->Scrollbar.first = box->DspData.scrollinfo.dsp_line;
  box->cursor.style = box->CursorType == 255 || box->CursorType == 0 ? ext.CursorType : box->CursorType;
  box->cursor.wordlength = box->WordLength;
  box->cursor.state = KDX_CURSORSTATE_SHOW;
  box->cursor.Op = box->cursor.index == KDX_NO_CURSOR ? KDX_CURSOROP_HIDE : KDX_CURSOROP_SHOW;
  const kdxArea_t area = area_of(box->TextPos);
  kdxGetTextCursorPos(&area, &box->TextStyle, &box->DspData, &box->cursor);
  if (box->cursor.style == KDX_CURSORSTYLE_BAR) kcp_MakeCursorObjWithTimer(&box->cursor);
}

void InputBox_Display(InputBox_t* box) {
  const u16 kind = gs_Editor.v_Editor;
  if (box->stObj[LK_OBJ_TEXT] != 0) {
    box->stObj[LK_OBJ_TEXT] = 0;
    if (box->FrameMargin == 1) {
      lk_DisplayMenuBackground(box->ClearPos.x, box->ClearPos.y, box->ClearPos.w, box->ClearPos.h);
      lk_DrawTransparentScreenFillBox(&box->TotalPos, 0, 3, lkwdg3_56GetWidgetOpacity(LK_BOX_COLOUR_WIDGET), 0,
                                      lkwdg3_53GetWidgetColor(LK_BOX_COLOUR_WIDGET), 3);
    } else if (box->FrameMargin != 0) {
      DrawFillBox(box->ClearPos, 0xFFFF, 3);
    } else if (kind == ED_THEME_NAME) {
      lk_DisplayMenuBackground(box->ClearPos.x, box->ClearPos.y, box->ClearPos.w, box->ClearPos.h);
      DrawFillBox(box->TotalPos, 0x0000, 3);
    } else {
      lk_DisplayMenuBackground(box->ClearPos.x, box->ClearPos.y, box->ClearPos.w, box->ClearPos.h);
      lk_DrawTransparentScreenFillBox(&box->ClearPos, 0, 3, lkwdg3_56GetWidgetOpacity(LK_BOX_COLOUR_WIDGET), 0,
                                      lkwdg3_53GetWidgetColor(LK_BOX_COLOUR_WIDGET), 3);
    }
    u16 colour = lkwdg3_53GetWidgetColor(LK_TEXT_COLOUR_WIDGET);
    gv_Opacity = lkwdg3_56GetWidgetOpacity(LK_TEXT_COLOUR_WIDGET);
    if (kind == ED_ADDWORD || browser_kind(kind)) colour = 0x0000;
    else if ((kind >= ED_SETUPWIZARD_INPUTBOX && kind <= ED_SETUPWIZARD_DATE) || kind == ED_THEME_NAME) colour = 0xFFFF;
    const kdxArea_t area = area_of(box->TextPos);
    kdxDisplayText(&area, &box->TextStyle, &box->DspData, 0, 0, KDX_TARGET_MAIN, colour, 0);
    box->cursor.state = KDX_CURSORSTATE_HIDE;
  }
  if (box->stObj[LK_OBJ_SCROLLBAR] != 0) {
    box->stObj[LK_OBJ_SCROLLBAR] = 0;
    const kdxTextScrollInfo_t& sc = box->DspData.scrollinfo;
    if (box->Scrollbar.Type == 1 && sc.lines_per_page < box->DspData.textinfo.nb_lines && box->ScrollbarPos.h > 0) {
      // The bar: its track and the thumb over the visible lines.
      box->Scrollbar.DispMode = LK_SCROLLDISP_SMS;
      const Position_t& p = box->ScrollbarPos;
      DrawFillBox(p, 0xC618, 3);
      const int total = box->DspData.textinfo.nb_lines;
      const s16 y = s16(p.y + p.h * sc.dsp_line / total);
      const s16 h = s16(p.h * sc.lines_per_page / total < 4 ? 4 : p.h * sc.lines_per_page / total);
      DrawFillBox(Position_t{p.x, y, p.w, h}, 0x4208, 3);
    }
  }
  if (box->stObj[LK_OBJ_CURSOR] != 0) {
    box->stObj[LK_OBJ_CURSOR] = 0;
    const kdxArea_t area = area_of(box->TextPos);
    if (kind == ED_MMS_MESSAGE) kdxDisplayColorCursor(&area, &box->cursor, gv_LcdTextColor);
    else kdxDisplayCursor(&area, &box->cursor);
  }
  if (box->stObj[LK_OBJ_FRAME] != 0) {
    box->stObj[LK_OBJ_FRAME] = 0;
    if (box->FrameStyle != 0) lk_DrawBoxScreen(&box->TotalPos, 1, 0x8410, 3, 1, 1, 1, 1, 0);
  }
}

void InputBox_Destroy(InputBox_t* box) {
  kcp_ReleaseTextObj(&box->DspData);
  RtkStopTimer(LK_TIMER_CURSOR);
  if (box->Temp != nullptr) RtkReleaseMemory(box->Temp);
  if (box->ClrLongText != nullptr) RtkReleaseMemory(box->ClrLongText);
  std::memset(static_cast<void*>(box), 0, sizeof *box);
}

void lk_InitComposerBox(InputBox_t* box, t_editor* editor) {
  const t_editor_ext_info& ext = editor->v_ExtInfo;
  box->Scrollbar.Type = ext.ScrollType;
  box->FrameStyle = ext.FrameStyle;
  box->FrameMargin = ext.FrameMargin;
  box->TotalPos = ext.TotalPos;
  box->ClearPos = ext.ClearPos;
  const s16 spacing = ext.FrameStyle == 1 ? 6 : 0;
  const Position_t& t = box->TotalPos;
  if (ext.ScrollType == 1) box->ScrollbarPos = {s16(t.x + t.w - 1), s16(t.y - 1), 4, s16(t.h + 2)};
  else box->ScrollbarPos = {0, 0, 0, 0};
  box->TextPos = {s16(t.x + spacing), s16(t.y + spacing),
                  s16(t.w - box->ScrollbarPos.w - 2 * spacing - (ext.FrameStyle == 1 ? 0 : 2)), s16(t.h - 2 * spacing)};
  box->TextStyle = ext.TextStyle;
  box->cursor.style = box->CursorType == 255 || box->CursorType == 0 ? ext.CursorType : box->CursorType;
  box->cursor.state = KDX_CURSORSTATE_SHOW;
  if (box->cursor.style == KDX_CURSORSTYLE_BAR) kcp_MakeCursorObjWithTimer(&box->cursor);
}

// ---- the symbol box ---------------------------------------------------------------------------------
void InputSym_Destroy(InputSym_t* s) {
  RtkStopTimer(LK_TIMER_CURSOR);
  kcp_ReleaseTextObj(&s->DspData);
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

void InputSym_Create(InputSym_t* s, bool v_HasTitle) {
  InputSym_Destroy(s);
  s->ClearPos = {5, 144, 228, 36};
  s->TotalPos = v_HasTitle ? Position_t{0, 66, 240, 216} : Position_t{0, 0, 240, 282};
  s->TextPos = {11, 70, 218, 26};
  InputSym_LoadData(s);
}

void InputSym_LoadData(InputSym_t* s) {
  s->TextStyle = gs_Editor.v_ExtInfo.TextStyle;
  s->TextStyle.align = u16((s->TextStyle.align & 0xFF) | KDX_ALIGN_TOP);
  s->TextStyle.fontsize = KRE_FONTSIZE_24;
  s->TextStyle.wrap = KDX_TEXTWRAP_NONE;
  s->TextStyle.Weight = KDX_TEXTWEIGHT_BOTTOM;
  char* copy = display_copy(gs_Editor.v_EditedString);
  kcp_ReleaseTextObj(&s->DspData);
  s->DspData.textinfo.data = copy;
  kcp_MakeTextObj(s->TextPos, &s->TextStyle, &s->DspData);
  s->Cursor = gs_Editor.s_InputBox.cursor;
  s->Cursor.style = KDX_CURSORSTYLE_BAR;
  s->Cursor.wordlength = 0;
  s->Cursor.state = KDX_CURSORSTATE_HIDE;
  s->Cursor.Op = KDX_CURSOROP_SHOW;
  kdxGetDisplayStartLine(&s->DspData, s->Cursor.index);
  const kdxArea_t area = area_of(s->TextPos);
  kdxGetTextCursorPos(&area, &s->TextStyle, &s->DspData, &s->Cursor);
}

// ---- the input screen --------------------------------------------------------------------------------
void DisplayInput() {
  if (gs_Editor.s_InputBox.QP2Mode == LK_QP2_SYMBOL_MODE) {
    InputSym_t& s = gs_SymInput;
    if (s.stObj[LK_OBJ_TEXT] != 0) {
      s.stObj[LK_OBJ_TEXT] = 0;
      DrawFillBox(s.ClearPos, 0xFFFF, 3);
      const kdxArea_t area = area_of(s.TextPos);
      kdxDisplayText(&area, &s.TextStyle, &s.DspData, 0, 0, KDX_TARGET_MAIN, 0x0000, 0);
      s.Cursor.state = KDX_CURSORSTATE_HIDE;
    }
    if (s.stObj[LK_OBJ_CURSOR] != 0) {
      s.stObj[LK_OBJ_CURSOR] = 0;
      const kdxArea_t area = area_of(s.TextPos);
      kdxDisplayCursor(&area, &s.Cursor);
    }
    s.stObj[LK_OBJ_SCROLLBAR] = s.stObj[LK_OBJ_FRAME] = 0;
  } else {
    InputBox_Display(&gs_Editor.s_InputBox);
  }
  InputSoftkey_Display(&gs_Editor, gs_Editor.v_EditorMode);
  lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
}

void InputSoftkey_Display(const t_editor* pEditor, u8 mode) {
  auto* bar = static_cast<t_DspSoftkey*>(lk6_GetRestoreDataInContext(&gs_look.s_me, RESTORE_SOFTKEY, 255));
  if (bar == nullptr) return;
  const t_InputSoftkeys labels = InputSoftkey_Labels(pEditor);
  const char* left = labels.p_Left != nullptr ? labels.p_Left : bar->p_LeftText;
  const char* right = labels.p_Right != nullptr ? labels.p_Right : bar->p_RightText;
  const char* centre = bar->p_CenterText;
  char remain[8];
  if (pEditor->v_Editor == ED_BT_PIN && mode == EDP_QP2_DIGIT_MODE) {
    std::snprintf(remain, sizeof remain, "%d", pEditor->v_nbRemain);
    centre = remain;
  }
  DrawSoftkey(left, labels.p_Left != nullptr ? 0 : bar->v_LeftIcon, right, labels.p_Right != nullptr ? 0 : bar->v_RightIcon,
              centre, bar->v_CenterIcon, bar->v_Type, 0);
}

// ---- the soft keys ----------------------------------------------------------------------------------
t_InputSoftkeys InputSoftkey_Labels(const t_editor* e) {
  constexpr u16 OPTIONS = 5, BACK = 6, EXIT = 7, SAVE = 10, OK = 1, ADD = 125, SEARCH = 3093, SPELL = 6483;
  constexpr u16 CANCEL_SOFTKEY = 3;
  const u16 kind = e->v_Editor;
  const u8 mode = e->v_EditorMode;
  const InputBox_t& box = e->s_InputBox;
  auto text = [](u16 id) { return lk_get_text(id); };
  if (mode == EDP_QP2_DIGIT_MODE || (mode == EDP_QP2_PHONENUM_MODE && kind == ED_STK_NUMBER)) return {nullptr, nullptr};
  if (kind == ED_ADDWORD && (box.QP2Mode == 1 || box.QP2Mode == 3)) return {text(ADD), text(BACK)};
  if (mode >= EDP_QP2_MODE && mode <= EDP_QP2_DIGIT_MODE && kind != ED_THEME_NAME) {
    if (box.QP2State == 13) return {text(SPELL), nullptr};
    if (box.QP2Mode == LK_QP2_SYMBOL_MODE) return {text(OK), lk_get_sofk(CANCEL_SOFTKEY)};
    switch (kind) {
      case ED_QB7:
      case ED_MMS_SUBJECT:
      case ED_MMS_MESSAGE:
      case ED_EMAIL_SUBJECT:
      case ED_EMAIL_MESSAGE:
      case ED_VNOTE:
      case ED_COMPOSER_MESSAGE:
      case ED_WAP_GOOGLE_SEARCH2: return {text(OPTIONS), text(BACK)};
      case ED_MMS_POSTCARD_CAP: return {nullptr, nullptr};
      case ED_BT_PHONE_NAME_FOCUS: return {text(SAVE), lk_get_sofk(CANCEL_SOFTKEY)};
      default: break;
    }
    const bool contact = kind >= ED_PB_CONTACT && kind <= ED_PB_GROUP_MEMBER;
    if (kind != ED_PBSEARCH && kind != ED_CURRENCY && mode != EDP_QP2_NUMBER_MODE && !contact && kind != ED_CMEMAIL &&
        kind != ED_GROUPNAME && kind != ED_MPLIB_CREATE_PLAYLIST &&
        !(kind >= ED_EMAIL_ACC_EMAIL && kind <= ED_EMAIL_SETUP_ACC_PASSWORD))
      return {text(OPTIONS), nullptr};
    if (kind == ED_GROUPNAME || kind == ED_COMPOSER_RECIPIENT) return {text(OPTIONS), nullptr};
    return {nullptr, nullptr};
  }
  if (mode == 3 && kind == ED_PBNUMBER) return {text(OPTIONS), nullptr};
  if (kind == ED_AUTOREJECT) return {text(e->v_EditedString[0] != 0 ? SAVE : SEARCH), nullptr};
  if (mode == 12 && kind == ED_DATE_OF_BIRTH) return {text(OPTIONS), nullptr};
  if (kind == ED_THEME_NAME) {
    if (box.QP2Mode == LK_QP2_SYMBOL_MODE) return {nullptr, nullptr};
    return {text(SAVE), text(BACK)};
  }
  if (kind == ED_DIAL_PREP_IDLE && gv_DspMenuInEditor == 0) return {text(OPTIONS), text(EXIT)};
  return {nullptr, nullptr};
}
