// The user-interface process MMI, the look (process 54, task 15, beside the editor
// process). It has one state, a_lk_StandbyLook, whose only row hands every message and
// expired timer to the dispatcher (lk1_0dispatch): the routing stage and the context parser
// see it first, then the running screen script, then the root state machine, which starts
// the screen script its table names for the look state (mmi_core/lk_mcc.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName LK_PROCESS = 54;

// Initialiser run by task 15: the process instance, the look state 1, the interpreter and
// the look's own slot, every application's initialiser in their fixed order, then the
// look's stored context, flags and drawing data.
void lk0_0InitLook();
// Re-initialisation at each power-on.
void lk0_1PowerOnLook();
// The user interface's look state: 1 from its initialisation until a script sets another.
u8 GetLookState();
// Stops the engineering sound test when one plays; 0 when stopped or none played.
u8 lkoem11_SoundStop();
// 1 when the phone was switched on by plugging a charger (start-up cause 66 or 194).
u8 lk_IsChargingPowerOn();
// Non-zero while the SOS-message function waits for a call (the alarm checker then skips
// alarm-clock alarms).
extern u8 gv_SOSMessage_wait_call_status;
// A customer option's value (0 off); the options are not read yet, so every option is off.
u8 lkoem26_CommonBinaryCheckOption(u16 option);

// Asks the display handler to show the rectangle (x, y, w, h) of a screen buffer (0: the
// one on the panel); the last argument is not used.
void lkoem31_LcdInvalidate(u16 x, u16 y, u16 w, u16 h, u8 v_ScreenIndex, u8 unused);

extern const t_OperationDescriptor a_lk_StandbyLook[];
extern const t_ProcessNames s_NAMES_MMI;
