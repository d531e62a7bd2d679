// The recorder engine and camera services as the base sees them, in their first slice.
// Nothing records and no camera runs until they are built: the flags read 0.
#pragma once

#include "base/types.h"

// Busy wait of n steps of 100 us (with interrupts as they are).
void Dsys2_Delay100us(u32 n);
// Nonzero while the camera preview runs.
u8 Dcam1_IsPreview();
// Nonzero while the recorder engine runs in camcorder mode.
extern u8 gv_camcoerdermode;
// 1 while the camera services suspend the display handler's screen updates.
extern u8 gv_LcdUpdateOrNot;
