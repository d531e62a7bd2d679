// The LCD controller drivers of the imaging drivers, first slice: the display device of
// the render service. For the controller the panel driver detected, they build lists of
// display-engine descriptors (the controller's window commands and a memory write, or its
// power commands) and send them through the engine's request service.
//
// Until the display engine's hardware-abstraction driver joins, they set the engine's
// request service up themselves (routing with its start routine) and write their
// request blocks to the engine's driver directly.
#pragma once

#include "base/types.h"

// The engine's request service for the display device, at every start of the imaging
// services.
void tmDDrvLcd_0_Init();

// Puts a rectangle of pixels (RGB565; `first` its top-left pixel, `stride` pixels from one
// row's start to the next, in memory the engine reaches) onto the panel at (x, y). `done`
// runs from the engine's completion (interrupt context) with true when the pixels are on
// the panel. 0 when accepted; 1 while a refresh is still running; 2 for a rectangle
// outside the panel.
typedef void (*t_DDrvLcd_DoneFn)(u32 context, bool ok);
u32 tmDDrvLcd_1_Refresh(const u16* first, u16 stride, u16 x, u16 y, u16 width, u16 height, t_DDrvLcd_DoneFn done,
                        u32 context);
bool tmDDrvLcd_RefreshRunning();

// The panel's power: 0 on, 1 off, 2 standby. Runs the controller's commands and waits
// (in the calling task) until they are sent; 0 when they were.
u32 tmDDrvLcd_2_SetPowerMode(u8 mode);
constexpr u16 DDRVLCD_SEMAPHORE = 307;  // the commands have been sent
