// The audio services as the device handlers see them: for now the audio manager's
// device-state word.
#pragma once

#include "base/types.h"

// Bit 0 ear jack, bits 8 and 9 headset states, bit 16 FM radio on, bit 17 FM radio on the
// loudspeaker; bit 2 the phone is open.
extern u32 DeviceState;
// A value with a single set bit sets it, a negative value clears the bits of its complement
// (the slide: 4 the phone opened, -5 closed).
void gaudio5_4UpdateDeviceState(s32 state);
void gaudio_InitData();
