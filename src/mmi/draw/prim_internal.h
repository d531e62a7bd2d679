// What the drawing's own files share.
#pragma once

#include <functional>

#include "mmi_draw/lk_prim.h"

// Runs the rotation step and walks the item's source pixels in row-major order, calling
// fn(source index, buffer index) for each destination pixel inside the clip area (which is
// always cut to the buffer).
void lk_WalkItem(t_LkDisplayItem* item, const std::function<void(u32, u32)>& fn);
// The layer slots at power-on (their blocks belonged to the kernel that was set up again).
void lk_InitLayers();
