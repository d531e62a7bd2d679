// Layer 1's frame routine and the frame number it keeps.
//
// Users: the trace facility and the error handler read the frame number; the frame
// interrupt treatment calls the frame routine every 4.615 ms. The frame number is read
// from any task or interrupt: a u32 is written in one store, so a reader never sees half
// an update.
#include "layer1/l1s.h"

// The frame number of the frame being served (0 .. L1S_HYPERFRAME - 1).
static u32 v_l1s_Fn = 0;
u8 v_l1s_Mode = 0;
u8 v_l1s_FoiStabilized = 0;

u32 l1s9_43GetFn() { return v_l1s_Fn; }

void l1s_InitData() {
  v_l1s_Fn = 0;
  v_l1s_Mode = 0;
  v_l1s_FoiStabilized = 0;
}

void l1s58_9TdmaInterrupt() {
  u32 fn = v_l1s_Fn + 1;
  if (fn == L1S_HYPERFRAME) fn = 0;
  v_l1s_Fn = fn;
}
