// The TDMA frame interrupts of the system processor: FINT0 (every frame, 4.615 ms) and
// FINT1, as routines registered on interrupt sources 20 and 21.
//
// The frame routine acknowledges the frame at the time base, calls the layer-1 frame
// hook and, every second frame, the kernel's timer tick (a kernel tick is two frames,
// 9.23 ms). The tick is reached through a hook so that the drivers do not depend on the
// kernel: the start-up code sets p_din_RtkTimerTick to the kernel's tick routine.
#pragma once

#include "drivers/kid.h"

typedef void (*t_din_Hook)();

extern t_din_Hook p_din_AddressFrameInt;  // layer 1's frame routine, null = none
extern t_din_Hook p_din_AddressFint1;     // FINT1 routine, null = none
extern t_din_Hook p_din_RtkTimerTick;     // the kernel's timer tick, null = none
extern u8 v_din1_RtkTick;                 // frames modulo 2

void din1_1FrameTreatment(t_kidDevAddrTblElm* source);
void din1_8Fint1Treatment(t_kidDevAddrTblElm* source);
