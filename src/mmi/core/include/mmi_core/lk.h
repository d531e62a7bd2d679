// The user-interface process MMI (process 54, task 15): the first slice of the MMI
// framework core. It takes the indications the device handlers send it and records
// them; screens, scripts and applications join here.
//
//   s_lk_Idle: MIS's device connected (0x1313), medium in use (0x1343), activation and
//   deactivation answers (0x1331, 0x1332, 0x1339, 0x133B), bypass confirm (0x1383); HECI's
//   phone opened (0x4B3B) and closed (0x4B43); the clock's minute indication (0x241B) and
//   alarm event (0x243B): each traced and recorded. Anything else is not expected.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName LK_PROCESS = 54;

// Initialiser run by task 15: the process instance; the look state is 1; the drawing's
// screen buffers and direction set up.
void lk0_0InitLook();
// The user interface's look state: 1 from its initialisation until it sets another.
u8 GetLookState();
extern u8 v_lk_LookState;
// Stops the engineering sound test when one plays; 0 when stopped or none played.
u8 lkoem11_SoundStop();
// 1 when the phone was switched on by plugging a charger (start-up cause 66 or 194).
u8 lk_IsChargingPowerOn();
// Non-zero while the SOS-message function waits for a call (the alarm checker then skips
// alarm-clock alarms).
extern u8 gv_SOSMessage_wait_call_status;

// What the slice has recorded: the slide (1 opened, 0 closed, 255 nothing yet) and the
// medium of the last device-connected indication (255 none).
extern u8 v_lk_PhoneOpen;
extern u8 v_lk_LastConnectedMedium;
// The clock's minute indications received, and the date of the last; alarm events received.
extern u32 v_lk_ClockEvents;
struct t_gda_DateBitField;
extern t_gda_DateBitField v_lk_LastClockEvent;
extern u32 v_lk_AlarmEvents;

extern const t_OperationDescriptor s_lk_Idle[];
extern const t_ProcessNames s_NAMES_MMI;
