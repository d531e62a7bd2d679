// The two file-server entries of the kernel configuration (no request is defined for
// either): the file-server task's entry and the file-service interface process.
#pragma once

#include "kernel/rtk.h"

extern u8 v_CurrentTask;  // the file-server task's number, recorded at its start

// Task entry: records the task number, then waits on the task's mailbox for ever.
void Fs10_00FileServer();
// Process function: handles nothing, returns 0.
u32 fVmi05_02FssFvmInterfaceProcess(t_RtkObject* object);
