// The USB device stack's processes as the rest of the handset sees them: USB (99) and the
// USB trace function UTRACE (100), both in task 39.
//
// This is their first slice: plain-function processes that trace every message they get by
// name as not expected, so that the serial interface manager's requests for the USB media
// reach a process; USB confirms the environment process's initialisation request, takes
// its charging indications, and confirms the volume manager's mass-storage registrations
// and lent volumes. The device stack, its functions and the trace over USB grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName USB_PROCESS = 99;
constexpr t_ProcessName UTRACE_PROCESS = 100;

u32 usb0_Process(t_RtkObject* object);
u32 utr0_Process(t_RtkObject* object);
