// Shared by the imaging drivers: the imaging clock domain around a register access (the
// domain's common clock with `mask` 0, or a unit's own device bits).
#pragma once

#include "base/types.h"
#include "drivers/cgu.h"

inline void iss_ClockIn(u32 mask) { CGU1_39ResumeDeviceClock(CGU_DOMAIN_ISS, mask); }
inline void iss_ClockOut(u32 mask) {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_ISS, mask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, mask);
}
