// The look's test kit: the user-interface process 54 booted on the kernel in task 15 (with,
// beside it, processes whose doubles the test names), other doubles in task 14, and the
// helpers that send it messages and keys and run code in its task.
#pragma once

#include <functional>
#include <initializer_list>

#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "process_kit.h"

constexpr t_ProcessName LK_KIT_EDITOR = 58;  // the editor process: a double beside the look

// Boots the look beside `beside` (task 15) and the doubles `others` (task 14); with frames the
// kernel ticks and look timers expire. Clears the kit's log and error reports after the boot.
void lk_kit_Boot(std::initializer_list<t_ProcessName> beside, std::initializer_list<t_ProcessName> others,
                 bool frames);
// Sends a header-and-four-bytes message to the look and lets it run 5 ms.
void lk_kit_Send(t_ProcessName from, t_OperationType op, u32 size = sizeof(t_MsgHeader) + 4);
// A key information indication from the editor process, then 5 ms.
void lk_kit_Key(u8 key, u8 digit = 0, u8 press = HKBD_SHORT_PRESS);
