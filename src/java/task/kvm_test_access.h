// Private face of the Java task's first slice for tests: the virtual machine's ticks.
#pragma once

#include "base/types.h"

struct t_kvm_Ticks {
  u32 v_TickCount;
  u8 v_TickFlag;       // set by each tick, cleared by the machine
  u8 v_TimeSliceFlag;  // the same for its scheduler
  u8 v_HoldTicks;      // non-zero: ticks are held back
};
extern t_kvm_Ticks s_kvm_Ticks;
