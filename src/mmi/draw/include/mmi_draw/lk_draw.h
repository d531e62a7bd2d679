// MMI drawing as the base sees it, in its first slice: the user interface's
// screen buffers and screen direction that the display handler and the keypad handler
// read.
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

constexpr u32 LK_SCREEN_WIDTH = 240;
constexpr u32 LK_SCREEN_HEIGHT = 320;
constexpr u32 LK_NB_SCREENS = 9;

// The nine off-screen buffers, 240 x 320 RGB565 pixels each (153,600 bytes), consecutive.
extern u16 vScreenMem[LK_NB_SCREENS][LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT];
// The buffer the user interface draws next; the display handler writes the index of each
// invalidated buffer into it.
extern u8 CurWorkingScreen;

enum t_UIDirectionType : u8 {
  LK_UI_PORTRAIT = 0,
  LK_UI_LANDSCAPE = 1,
};
struct t_UIDirection {
  u8 v_Direction;  // t_UIDirectionType
  u8 v_ToggleOn = 0;  // the test menu's direction-toggle switch (1 on), read by the routing
};
extern t_UIDirection gs_UIDirection;  // the user interface's stored direction

// The stored direction (1 landscape), or 0 for a null record, while the look state is 2
// or 6, or while it is 1 without an automatic power-on.
u8 lk_GetUIDirection(const t_UIDirection* direction);
void lk_SetUIDirection(t_UIDirection* direction, t_UIDirectionType type);
// 1 when the user interface is laid out in landscape (its stored direction), else 0.
u8 lk_IsHorizontalUI();

// The test menu's direction-toggle switch; a null record reads as off.
void lk_SetUIDirectionToggleOn(t_UIDirection* direction, bool on);
bool lk_GetUIDirectionToggleOn(const t_UIDirection* direction);
// Asks the look process to turn the interface to the other direction: the look sends
// itself APPI_MMI_CHANGE_UI_DIRECTION (t_ChangeUIDirectionInd) carrying the opposite of the
// running direction. The argument is not read. Without a memory block nothing is sent.
struct t_ChangeUIDirectionInd {
  t_MsgHeader s_MsgHeader;
  u8 v_UIDirection;  // t_UIDirectionType
};
void lk_SendChangeUIDirectionInd(const t_UIDirection* direction);

// The drawing's data at its power-on values (the user interface's initialiser).
void lk_InitDrawData();
