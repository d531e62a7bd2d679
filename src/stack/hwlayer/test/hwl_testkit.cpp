#include "hwl_testkit.h"

#include <algorithm>

#include "startup/din_fatal.h"
#include "startup_kit.h"
#include "storage/param.h"

namespace {
DspFaults g_faults;
}  // namespace

void hwlk_Boot(const DspFaults& faults) {
  g_faults = faults;
  KitOptions o;
  o.frames = false;
  o.tasks = {{15, 150, nullptr, {}, {9}}};
  o.before_tasks = [] {
    din3_SetFatalHardware(&k_din2_FatalHardware);
    dsp_model_set_faults(g_faults);
    s_hee_InitStatus.RadioSection = 1;  // not loaded: the start takes the default calibration
    sk_StartFrames();
  };
  kit_Boot(o);
}

u32 hwlk_Count(const std::vector<u16>& codes, u16 code) {
  return static_cast<u32>(std::count(codes.begin(), codes.end(), code));
}
