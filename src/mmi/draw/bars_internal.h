// Helpers the soft-key bar, the title bar and the indicator line share (private to the
// drawing library).
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_prim.h"

struct t_me;

// The context the bars draw for: the parked screen while the look routes a message, else
// the running one.
t_me& lk_BarContext();
// True while the interface is laid out in landscape.
bool lk_BarRotated();
// A picture of the look's images: its size (false when the identifier has none), and its
// drawing at (x, y), or at the picture's own place for a negative x or y, into `screen`
// with the raster operation (the caller's opacity and transparent colour apply).
bool lk_BarImageSize(u16 v_ImageId, s16* p_W, s16* p_H);
void lk_BarImage(u16 v_ImageId, s16 x, s16 y, u8 screen, u8 rop);
// Blends the theme's widget colour with its opacity over the rectangle of `screen`.
void lk_BarBlend(const Position_t& pos, u8 v_WidgetColor, u8 screen);
