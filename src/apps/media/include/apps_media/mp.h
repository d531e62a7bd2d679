// The media player applications as the device handlers see them: the first slice of
// subsystem 46, the player's state queries. Nothing plays until the player is built.
#pragma once

#include "base/types.h"

u8 mp_isCamcorderPlayer();  // 1 while the player plays a camcorder clip
