// The user-interface process MMI (54, task 15) as the rest of the handset sees it.
//
// This is its first slice: the process exists with its initial state, so that the messages
// the base sends it and the serial-link test's redirection reach a process; every message is
// traced by name as not expected. Its dispatch, screens and applications grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName MMI_PROCESS = 54;

extern const t_OperationDescriptor s_mmi_Idle[];
extern const t_ProcessNames s_NAMES_MMI;

// MMI's initialiser (task 15): creates its instance and sets its data up (the look state
// 1, the drawing's screen buffers and direction).
void lk0_0InitLook();

// The user interface's look state: 1 from its initialisation until the user-interface
// process sets another.
u8 GetLookState();
extern u8 v_lk_LookState;
