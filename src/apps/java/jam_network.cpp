// The Java application manager's network services (see apps_java/jam.h). First slice: no
// Java network profile is kept yet, so none names DNS servers; the icon request is traced
// for the look, which draws the indicator once the manager's screens exist.
#include "apps_java/jam.h"

#include "trace/trace.h"

namespace {
constexpr u8 kJavaTrace = 97;
}  // namespace

s32 JavaProfileListCur_LoadDns(u32* /*primary*/, u32* /*secondary*/) { return -1; }

void LCDUI_GprsIcon_Display(u8 show, u8 refresh) {
  tra1_3trace(kJavaTrace, "LCDUI_GprsIcon_Display %u %u", show, refresh);
}
