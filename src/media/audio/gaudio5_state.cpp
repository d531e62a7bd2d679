// The audio manager's device-state word (see audio/gaudio.h).
#include "audio/gaudio.h"

u32 DeviceState = 0;

namespace {
constexpr u32 kOpenBit = 1u << 2;
}  // namespace

void gaudio5_4UpdateDeviceState(s32 state) {
  if (state == 4) DeviceState |= kOpenBit;
  if (state == -5) DeviceState &= ~kOpenBit;
}

void gaudio_InitData() { DeviceState = 0; }
