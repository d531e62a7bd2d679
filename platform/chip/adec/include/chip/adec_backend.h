// Address decoder model: inspection and fault injection for tests.
#pragma once

#include "base/types.h"

struct AdecWindow {
  u32 cfg, start, stop;
};
AdecWindow adec_model_window(u32 window);  // 0..11
// A bus abort as the decoder reports it: area status, bus status, address.
void adec_model_abort(u16 area_status, u32 bus_status, u32 address);
