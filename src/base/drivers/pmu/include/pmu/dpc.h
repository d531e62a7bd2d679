// The power-control module of the power-management chip (dpc), as the display code uses
// it: the main display's standby status.
#pragma once

#include "base/types.h"

// 1 while the main display is in standby (read by the display handler and the fatal-error
// handler, written by the panel driver's standby control).
extern u8 v_dpc_MainLcd_StandByModeStatus;

// The module's data at its power-on values (the region initialiser, every start).
void dpc_InitData();
