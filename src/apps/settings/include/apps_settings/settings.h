// Settings applications: what the device handlers read of them.
//
// First slice: the phone's start-up cause, which the settings application's SIM handling
// stores from the SIM indications; its screens and settings join here.
#pragma once

#include "base/types.h"

// The start-up cause (66 and 194: switched on by the charger); 0 until one is stored.
extern u8 gv_StartupCause;
u8 CheckStartUpCause();
// Puts the cause and the display and sound settings back to their power-on values.
void set_InitData();

// Display settings: the light's on and dimmed times (ms) and the contrast level.
extern u32 gv_backlight;
extern u32 gv_dimmingtime;
extern u8 gv_MainContrastLevel;
// Sound settings: sound may be played (non-zero), and is needed (non-zero unless quiet).
u8 set2_151IsSoundPlayUserAllowed();
u8 set2_153IsSoundPlayNecessary();
extern u8 gv_set_SoundPlayAllowed;  // the user's sound switch (1 on)
extern u8 gv_set_QuietMode;         // 1 in quiet mode
// Call settings: the pop-up tone (0 on) and the alerts during a call (non-zero on).
extern u8 gv_Popup_tone;
extern u8 gv_alerts_on_call;
// Sound settings: the power on/off tone (0 on), the alert type (3 and 8 vibrate, then ring),
// the melody level.
extern u8 gv_power_onoff;
extern u8 gv_alert_type;
extern u8 gv_melody_level;
// The shortcut list: the screen script stored for a shortcut number, or null when it has
// none (the shortcut list and its scripts are not part of the image yet: always null).
struct mcc_s;
const struct mcc_s* set_ShortcutGetMccIndex(u8 v_Shortcut);
