// Saved rectangles of a screen buffer: a widget that draws over what lies below it without
// a background of its own keeps a copy of those pixels and puts them back.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_prim.h"

struct t_BackgroundBuffer {
  Position_t s_Pos;  // the rectangle on the screen
  u8* p_Buffer;      // w x h RGB565 pixels, row-major, owned; null none
  u8 v_ScreenID;     // 0..8; 255 none
};

// Copies the rectangle of v_ScreenID into a fresh block (an older block is released first).
void lk_MakeBackgroundBuffer(t_BackgroundBuffer* p_Background);
void lk_DestroyBackgroundBuffer(t_BackgroundBuffer* p_Background);
// Puts the saved pixels back on v_ScreenID (no refresh request).
void lk_DisplayBackgroundBuffer(const t_BackgroundBuffer* p_Background);
