// The power and accessory application (slot 5): the battery and field-strength status
// that the supervisor relays to the user interface, as the indicators read it (the
// low-battery flag is the look's gv_LowBattery).
#pragma once

#include "base/types.h"

extern u8 gv_InCharge;       // 0 not charging, 1 charging, 2 charging suspended
extern u8 gv_BatLevel;       // the battery level; 255 unknown
extern u8 gv_FieldStrength;  // the field strength of the last status

// The battery indicator's step for the stored status, and the signal indicator's step for
// a field strength (0: off).
u8 pap_BatteryStep();
u8 pap_FieldStrengthStep(u8 v_FieldStrength);
