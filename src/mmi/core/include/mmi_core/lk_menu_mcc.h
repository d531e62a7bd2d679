// The menu instructions of the screen scripts (lkmcc3_menu.cpp), as rows of the
// interpreter's opcode table, and the shortcut bar's record that its waiting state steers.
//
// A menu script is one block: MCC_MENU_START (key filters, return point), MCC_MENU_CONFIG
// (the slot builds gs_DspMenu), optional MCC_USER_KEY and MCC_MENU_EVENT rows, then
// MCC_DISPLAY_MENU, which draws the menu and waits in MCC_DISPLAY_MENU_S with p_mcc on
// itself. A selection goes on after MCC_DISPLAY_MENU, where MCC_MENU_SELECT rows branch on
// the chosen entry; MCC_RETURN_MENU goes back up the context's menu stack.
#pragma once

#include "mmi_core/lk_mcc.h"

u8 MCFN_MCC_MENU_START(t_me* me);
u8 MCFN_MCC_DISPLAY_MENU(t_me* me);
u8 MCFN_MCC_DISPLAY_MENU_S(t_me* me);
u8 MCFN_MCC_SET_CURMENU(t_me* me);
u8 MCFN_MCC_MENU_SELECT(t_me* me);
u8 MCFN_MCC_RETURN_MENU(t_me* me);
u8 MCFN_MCC_MENU_EVENT(t_me* me);
u8 MCFN_MCC_MENU_CHECK(t_me* me);
u8 MCFN_MCC_REDUCE_MENU_STACK(t_me* me);
u8 MCFN_MCC_SOFTKEY(t_me* me);
u8 MCFN_MCC_DISP_TITLE(t_me* me);
u8 MCFN_MCC_DISP_MY_MENU_S(t_me* me);

// Fatal report of MCC_DISPLAY_MENU: a slot above 56.
constexpr u32 LK_FATAL_MENU_SLOT = 0x86200009;
// The SIM-toolkit no-response timer's identifier and the child-display timer.
constexpr t_TimerID LK_TIMER_CHILD_DISPLAY = 0x363657;
constexpr t_TimerID LK_TIMER_MY_MENU_DISPLAY = 0x36364C;
constexpr u32 LK_MY_MENU_TICKS = 542;  // about 5 s
// Return kinds of MCC_RETURN_MENU (v_attrib1).
constexpr u8 LK_RETMENU_NORMAL = 0, LK_RETMENU_EXT = 1;

// The shortcut bar ("My menu") of the idle screen: five positions, four shown at a time.
constexpr u8 LK_MY_MENU_POSITIONS = 5;
constexpr u8 LK_MY_MENU_EMPTY = 255;
struct t_MyMenu {
  bool v_DispFlag;                            // the bar is shown
  u8 v_CurIndex, v_CurFirstDspIndex;          // the focused position and the first one shown
  u8 a_SetMyMenu[LK_MY_MENU_POSITIONS];       // the shortcut of each position, 255 = empty
};
extern t_MyMenu gs_MyMenu;

// The soft-key identifiers last drawn by MCC_SOFTKEY.
struct t_Softkey {
  u16 v_Left, v_Right, v_Other;
};
extern t_Softkey gs_Softkey;
