// The audio manager's device-state word (see audio/gaudio.h).
#include "audio/gaudio.h"

#include "gaudio_internal.h"

u32 DeviceState = 0;

// A value with a single bit sets that bit; a negative value is the complement of the bits
// to clear.
void gaudio5_4UpdateDeviceState(s32 state) {
  const u32 v = static_cast<u32>(state);
  if (state < 0) DeviceState &= v;
  else if (v != 0 && (v & (v - 1)) == 0) DeviceState |= v;
}

// The audio services' data at start-up: the device state and the session calls' records.
void gaudio_InitData() {
  DeviceState = 0;
  gaudio2_InitSessionData();
}
