// The messaging application's vibration toggle, through which every phase change of the
// incoming-call and message vibration rhythms goes.
#pragma once

#include "base/types.h"

// Flips mmi_vib_on_flag, switches the melody vibrator to match and counts the on phases
// (mmi_vib_counter). The caller restarts the rhythm's timer for the next phase.
void mmi_vibration_on_for_incoming_call_sms();
