// The battery handler HBAT (process 65, task 17): first slice. The process exists with its
// initial state, so that the base can address it (the keypad handler watches its
// mailbox); every message is traced by name as not expected. Measurements, levels and
// charging grow here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HBAT_PROCESS = 65;

// The battery handler's debug-screen flag; the keypad handler clears it when the on key is
// pressed.
extern u8 v_hbat_BatteryDebugScreen;

extern const t_OperationDescriptor s_hbat_Idle[];
extern const t_ProcessNames s_NAMES_HBAT;
