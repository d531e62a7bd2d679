// The start-up cause (see apps_settings/settings.h).
#include "apps_settings/settings.h"

#include "apps_settings/datesystem.h"

u8 gv_StartupCause = 0;

u8 CheckStartUpCause() { return gv_StartupCause; }

u32 gv_backlight = 0;
u32 gv_dimmingtime = 0;
u8 gv_MainContrastLevel = 0;
u8 gv_set_SoundPlayAllowed = 0;
u8 gv_set_QuietMode = 0;
u8 gv_Popup_tone = 0;
u8 gv_alerts_on_call = 1;
u8 gv_power_onoff = 0;
u8 gv_alert_type = 0;
u8 gv_melody_level = 0;

u8 set2_151IsSoundPlayUserAllowed() { return gv_set_SoundPlayAllowed; }
u8 set2_153IsSoundPlayNecessary() { return gv_set_QuietMode == 0 ? 1 : 0; }

// The settings' values until they are read from their blocks.
void set_InitData() {
  gv_StartupCause = 0;
  gv_backlight = 15000;
  gv_dimmingtime = 10000;
  gv_MainContrastLevel = 3;
  gv_set_SoundPlayAllowed = 1;
  gv_set_QuietMode = 0;
  gv_Popup_tone = 0;
  gv_alerts_on_call = 1;
  gv_power_onoff = 0;
  gv_alert_type = 0;
  gv_melody_level = 0;
  datesys_InitData();
}
