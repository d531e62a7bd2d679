// The user-interface process MMI, the look (process 54, task 15, beside the editor
// process). It has one state, a_lk_StandbyLook, whose only row hands every message and
// expired timer to the dispatcher (lk1_0dispatch): the routing stage and the context parser
// see it first, then the running screen script, then the root state machine, which starts
// the screen script its table names for the look state (mmi_core/lk_mcc.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_oem.h"  // the look's services: blocks, options, refresh, keys, tones, lights

constexpr t_ProcessName LK_PROCESS = 54;

// Initialiser run by task 15: the process instance, the look state 1, the interpreter and
// the look's own slot, every application's initialiser in their fixed order, then the
// look's stored context, flags and drawing data.
void lk0_0InitLook();
// Re-initialisation at each power-on.
void lk0_1PowerOnLook();
// The user interface's look state: 1 from its initialisation until a script sets another.
u8 GetLookState();
// Stops the user interface's sound when one plays (its state becomes idle); 0 when stopped
// or none played.
u8 lkoem11_SoundStop();
// 1 when the phone was switched on by plugging a charger (start-up cause 66 or 194).
u8 lk_IsChargingPowerOn();
// Non-zero while the SOS-message function waits for a call (the alarm checker then skips
// alarm-clock alarms).
extern u8 gv_SOSMessage_wait_call_status;

extern const t_OperationDescriptor a_lk_StandbyLook[];
extern const t_ProcessNames s_NAMES_MMI;
