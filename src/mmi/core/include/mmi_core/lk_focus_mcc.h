// The form instructions of the screen scripts (lkmcc4_focus.cpp), as rows of the
// interpreter's opcode table.
//
// A form script is one block: MCC_SET_CURFOCUS (optional), MCC_FOCUS_START (select and move
// filters, return point), MCC_MENU_CONFIG (the slot builds gs_DspFocus), then
// MCC_DISPLAY_FOCUS, which lays the form out, takes its values as the origin and waits in the
// item state of the current item. A select key goes on after it at the MCC_FOCUS_SELECT
// rows; a user key goes on at MCC_FOCUS_CHANGE, which asks before a changed form is left.
#pragma once

#include "mmi_core/lk_mcc.h"

u8 MCFN_MCC_FOCUS_START(t_me* me);
u8 MCFN_MCC_SET_CURFOCUS(t_me* me);
u8 MCFN_MCC_DISPLAY_FOCUS(t_me* me);
u8 MCFN_MCC_DISPLAY_FOCUS_S(t_me* me);
u8 MCFN_MCC_DISPLAY_FOCUS_USERBOX(t_me* me);
u8 MCFN_MCC_DISPLAY_FOCUS_USERBOX_S(t_me* me);
u8 MCFN_MCC_FOCUS_SELECT(t_me* me);
u8 MCFN_MCC_FOCUS_CHANGE(t_me* me);
u8 MCFN_MCC_FOCUS_CHANGE_S(t_me* me);
