// The Bluetooth host's serial driver process BTHS (73, task 19) as the rest of the handset
// sees it.
//
// This is its first slice: the process exists with its initial state (the kernel
// configuration creates its instance 0), so that the serial interface manager's requests
// for the Bluetooth medium and the environment process's start request reach a process; every other message is traced by name as not
// expected. Pairing, the ports and the profiles grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName BTHS_PROCESS = 73;
constexpr t_OperationType BTHS_ENV_INIT_REQ = 0x9D38;  // header only: the environment process's start request

extern const t_OperationDescriptor s_bths_Idle[];
extern const t_ProcessNames s_NAMES_BTHS;
