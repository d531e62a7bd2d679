// What the idle screen's drawing files share: the buffers, the text writer and the
// screen width.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_prim.h"

constexpr u8 LK_IDLE_WALL_BUF = LCD_SCREEN2;  // buffer 1
constexpr u8 LK_IDLE_COMP_BUF = LCD_SCREEN4;  // buffer 3
constexpr u8 LK_IDLE_TEXT_BUF = LCD_SCREEN7;  // buffer 6

s16 lk_IdleScreenWidth();
// Alpha 0 and an empty text buffer over the rectangle.
void lk_IdleClearText(const Position_t& r);
t_ColorMain lk_IdleTextColour(t_ColorMain colour, u8 screen);
void lk_IdleOverlayTexts();
