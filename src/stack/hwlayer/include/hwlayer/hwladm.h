// The hardware layer's ADC/DAC manager: measurements of the companion chip's converter for
// the ADC handler, and the AFC DAC.
//
// A measurement request is a driver block (t_kidIORB) of the ADC handler: usParam0 its
// constraint (HWLADM_AT_ONCE none, HWLADM_NEXT_SLOT far from a transmit burst,
// HWLADM_BURST during one), pucDataStart where the 12-bit result goes (u16), pfnWhenDone the
// completion (interrupt context). Channel 0 (the battery) takes constraints 1 and 2,
// channels 1..3 constraint 0. Requests wait in three queues by constraint; one per channel
// is in flight. A conversion is started with the converter's stop and start words
// (register 57) and its result read at a frame end once the converter reports ready
// (register 58 bit 6), or, during transmission, started with the ADC delay word (register
// 40) and read from register 42 in the frame after the transmitting frame; such a result
// carries that burst's power level in ucSpare.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

constexpr u32 HWLADM_CHANNELS = 4;
constexpr u16 HWLADM_AT_ONCE = 0;
constexpr u16 HWLADM_NEXT_SLOT = 1;
constexpr u16 HWLADM_BURST = 2;
constexpr u32 HWLADM_DAC = 7;  // the AFC DAC's channel

// Companion registers of the converter.
constexpr u32 HWLADM_REG_DAC = 33;
constexpr u32 HWLADM_REG_ADC_DELAY = 40;
constexpr u32 HWLADM_REG_TX_RESULT = 42;
constexpr u32 HWLADM_REG_COMMAND = 57;
constexpr u32 HWLADM_REG_STATUS = 58;
constexpr u32 HWLADM_REG_RESULT0 = 59;

// 0 queued, 1 channel above 3, 3 the constraint does not suit the channel.
u32 hwladm2_0Read(u32 device, u32 channel, t_kidIORB* request);
// The AFC DAC (channel 7): the value at pucDataStart (u16); 0 queued, 2 another channel.
u32 hwladm2_1Write(u32 device, u32 channel, t_kidIORB* request);
// Start-up: the queues; then the converter's stop word.
void hwladm1_1InitFifos();
void hwladm1_0Init();
// The frame's steps: its start, the next frame's transmit slots (types 0 none, 1..3
// transmit; their power levels), its end.
void hwladm3_3Frame0Treatment();
void hwladm5_0ReceiveFrameAllocation(const u8 types[4], const u8 levels[4]);
void hwladm5_3EndOfRead();
void hwladm_InitData();
