// The Java task as the base sees it, in its first slice. The virtual machine does
// not run until it is built: its state is 0 and no state flag is set. Its task's identity
// is process 97.
#pragma once

#include "base/types.h"

constexpr u8 KVM_PROCESS = 97;

u8 IsKVMSuspend();              // 1 while the virtual machine's state is 3 (suspended)
u8 GetKVMStateFlag(u8 flag);    // nonzero while that state flag is set
