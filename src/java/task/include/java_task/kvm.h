// The Java task as the base sees it, in its first slice. The virtual machine does
// not run until it is built: its state is 0 and no state flag is set. Its task's identity
// is process 97.
#pragma once

#include "base/types.h"

constexpr u8 KVM_PROCESS = 97;

u8 IsKVMSuspend();              // 1 while the virtual machine's state is 3 (suspended)
u8 GetKVMStateFlag(u8 flag);    // nonzero while that state flag is set

// The virtual machine's real-time tick: its tick counter up by one and its two tick flags
// set, unless the machine holds ticks back. The Java socket service calls it every 2
// kernel ticks.
void real_time_tick();

// The Java network layer: one per virtual machine. KvmNet_Finalize ends every socket
// operation still open once the bearer is released; -1 for a null layer, else 0.
struct KvmNet {
  u8 v_Initialised;
};
extern KvmNet v_kvm_NetLayer;
s32 KvmNet_Finalize(KvmNet* kvmNet);
