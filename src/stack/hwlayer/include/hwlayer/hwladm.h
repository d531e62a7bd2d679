// The hardware layer's ADC manager, first slice: conversions of the companion device's
// converter (its result registers 0x30..0x33, read through the control serial link).
//
// hwladm2_0Read queues one conversion: channel 0 (battery voltage) takes the timings 1
// (next measurement slot: the next frame) and 2 (during a transmit burst: the next frame
// too, with transmit power 0 while there is no radio), channels 1..3 take 0 (at once).
// Conversions run one at a time in the order they become due. When one is done the raw
// 12-bit value is in the block's data buffer (u16), the transmit power in ucSpare, and the
// block's pfnWhenDone is called with the block (interrupt context).
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

constexpr u32 HWLADM_CHANNELS = 4;
constexpr u16 HWLADM_AT_ONCE = 0;
constexpr u16 HWLADM_NEXT_SLOT = 1;
constexpr u16 HWLADM_BURST = 2;

// 0 queued, 3 the timing does not suit the channel, 1 unknown channel (or instance).
u32 hwladm2_0Read(u32 instance, u32 channel, t_kidIORB* block);
// The measurement slot of each frame (called by the frame treatment).
void hwladm2_1FrameSlot();
// Initialises the control serial link and its interrupt (the hardware layer's init).
void hwladm1_0Init();
void hwladm_InitData();
