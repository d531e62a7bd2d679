// The hardware layer's test kit: the process kit with the layer started as the environment
// process starts it (sk_StartFrames), the DSP's faults injected first, the fatal path with
// the image's hardware services (so that it keeps the layer's trace and reads the DSP's RAM
// out), the base-band calibration at its default, and a double of the environment process (9, in task 15) for calls from a task.
#pragma once

#include <vector>

#include "base/types.h"
#include "chip/dsp_backend.h"
#include "process_kit.h"

void hwlk_Boot(const DspFaults& faults = DspFaults{});
u32 hwlk_Count(const std::vector<u16>& codes, u16 code);
