// The browser front end's state as the user interface's menus read it.
#pragma once

#include "base/types.h"

// The browser's user screen on the menu stack: service group 14, menu 1.
constexpr u8 WPI_SG = 14;
constexpr u16 WPI_USER_SCREEN_ID = 1;
// A low nibble of 5 in the browser state lets a menu-stack pop go below the user screen.
constexpr u8 WPI_STATE_LEAVING = 5;
// 1 once a menu-stack pop stopped at the browser's user screen; while it is 1 further pops
// remove nothing. The browser clears it when it resets its menus.
extern u8 gv_IsWapMenuAlreadyReset;
// The zoom setting: 0, 1 or 2.
extern u8 gv_ZoomOption;
// The browser state (low nibble: the state, high nibble: the sub-state).
extern u8 gv_WpiState;

u8 wpi_GetState();
