// Settings applications: what the device handlers read of them.
//
// First slice: the phone's start-up cause, which the settings application's SIM handling
// stores from the SIM indications; its screens and settings join here.
#pragma once

#include "base/types.h"

// The start-up cause (66 and 194: switched on by the charger); 0 until one is stored.
extern u8 gv_StartupCause;
u8 CheckStartUpCause();
// Puts the cause back to its power-on value.
void set_InitData();
