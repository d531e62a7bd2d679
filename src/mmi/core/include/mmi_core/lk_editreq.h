// The look's requests to the editor process (58): start an editor of a kind with the
// script's text, end it, answer the predictive-text menu; the DTMF tone held back while an
// in-call editor was open; a digit as a one-character text; the text of a failed request.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_draw/lk_editor.h"

constexpr t_OperationType APPI_EDP_INIT_EDITOR_REQ = 0x3A18;
constexpr t_OperationType APPI_EDP_QP2_ENTERMENU_RSP = 0x3A94;
// APPI_EDP_INIT_EDITOR_REQ, byte by byte: the header, then type (12), mask (13), maximum
// (14, u16 little-endian), minimum (16), left and right events (18, 19), lower- and
// upper-case events (20, 21), conversion (22), key block (23) and the initial text (24,
// 2,005 bytes, NUL-terminated).
constexpr u32 LK_INIT_EDITOR_REQ_SIZE = 2030;
constexpr u32 LK_INIT_EDITOR_TEXT_AT = 24;
// APPI_EDP_END_EDITOR_REQ and APPI_EDP_QP2_ENTERMENU_RSP are 16 bytes.
constexpr u32 LK_EDITOR_SHORT_REQ_SIZE = 16;

// Copies at most LK_EDITED_MAX bytes of `src` into `dst` (which holds LK_EDITED_MAX + 1),
// cut before a character that would not fit whole, and terminates it: the bytes copied.
u16 lk2_CopyEditorText(char* dst, const char* src);

void lk2_20_init_editor(u16 kind);
void lk2_PutEditorParam(t_editor* editor);
void lk2_21_stop_editor();
void lk2_send_stop_editor(u8 id);
void lk_destroy_editor();
bool_t lk2_CheckEditorId(u16 kind);
void lk2_20_qp2menu_rsp(u8 v_MenuType, u8 v_Select);
void lk2_ChaeckStartDTMF();
const char* lk2_40DigitToString(u8 index);
// The text shown for a failed request: by the cause class and cause, else (class 0) by the
// operation; "Call ended" for an asynchronous disconnection, "Unknown error" otherwise.
const char* lk2_13ErrorText(u16 operation, u8 v_CauseSelect, u8 v_Cause);
u16 lk2_13ErrorTextLabel(u16 operation, u8 v_CauseSelect, u8 v_Cause);

// The error tables (constant).
struct t_lk_def_err_lst {
  u16 v_Operation;
  u16 v_TextLabel;
};
struct t_lk_err_lst {
  u8 v_Cause;
  u16 p_ErrorTextLabel;
  u8 v_ServiceGroup;  // 255 in every row; not used in the lookup
};
struct t_lk_cause_sel_lst {
  u8 v_CauseSelect;
  const t_lk_err_lst* p_ErrorList;
};
constexpr u16 LK_ERR_LIST_END = 1;
extern const t_lk_def_err_lst ga_DefaultErrorList[];
extern const t_lk_cause_sel_lst ga_CauseSelectList[];
