// The multimedia OS layer's clock (see osal/giosa.h): the system time of the frame
// counter, in the caller's time scale.
#include "klib/ost.h"
#include "osal/giosa.h"

u32 GIOSA_clockGetTime(u32* time, u32 scale) {
  if (time == nullptr || scale == 0) return GIOSA_ERR_ARGUMENT;
  const u64 ms = ost0_1GetSysTime();
  *time = static_cast<u32>(ms * scale / 1000);
  return 0;
}
