// The USB device stack's processes as the rest of the handset sees them: USB (99) and the
// USB trace function UTRACE (100), both in task 39.
//
// This is their first slice: plain-function processes; USB confirms the environment
// process's initialisation request and takes its charging indications; every other message
// is traced by name as not expected, so that the serial interface manager's requests for
// the USB media reach a process. The device stack, its functions and the trace over USB grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName USB_PROCESS = 99;
constexpr t_ProcessName UTRACE_PROCESS = 100;

u32 usb0_Process(t_RtkObject* object);
u32 utr0_Process(t_RtkObject* object);
