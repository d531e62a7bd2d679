// The browser front end's state answers (see apps_browser/wpi.h).
#include "apps_browser/wpi.h"

u8 gv_IsWapMenuAlreadyReset = 0;
u8 gv_ZoomOption = 0;
u8 gv_WpiState = 0;

u8 wpi_GetState() { return gv_WpiState; }
