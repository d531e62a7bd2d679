// The start-up cause (see apps_settings/settings.h).
#include "apps_settings/settings.h"

u8 gv_StartupCause = 0;

u8 CheckStartUpCause() { return gv_StartupCause; }

void set_InitData() { gv_StartupCause = 0; }
