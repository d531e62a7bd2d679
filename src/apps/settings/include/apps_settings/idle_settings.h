// The idle-screen settings: where and in which colour the network lines go, the idle
// clock's home-screen type, the offline mode and the no-SIM mode.
//
// Users: the idle screen's drawing. Power-on values: lines downwards, white, clock type 1
// (the plain clock band), calendar off, online.
#pragma once

#include "base/types.h"

extern u8 gv_TextDispPos;     // 0 lines downwards from a top line; other values upwards
extern u8 gv_TextDispColour;  // the colour choice of the idle texts
extern u16 gv_PLMNTextStyle;  // text style of the idle lines
extern u8 gv_HSClockType;     // the home-screen clock type; 0 none chosen
struct t_RFOffMode {
  u8 v_RFOffFlag;    // 1 in offline mode
  u8 v_RFOnAskFlag;  // 1: ask at the next idle screen whether to leave offline mode
};
extern t_RFOffMode gs_RFOffMode;

// The colour of colour choice `v_Choice` (0 white, 1 black, 2 blue, 3 red, 4 green, 5
// yellow; any other white).
u16 set05_TextDisplayGetColor(u8 v_Choice);
// The home-screen clock type chosen (0 none).
u8 set05_HSClockGetTypeIndex();
// Puts the idle settings back to their power-on values.
void set05_InitIdleSettings();
