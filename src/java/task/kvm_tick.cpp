// The virtual machine's real-time tick and its network layer's finalisation (see
// java_task/kvm.h). First slice: the machine does not run yet, so nothing holds ticks back
// and nothing reads the flags; the socket service's operations are ended all the same.
#include "aio/aio.h"
#include "java_task/kvm.h"
#include "kvm_test_access.h"
#include "trace/trace.h"

t_kvm_Ticks s_kvm_Ticks;
KvmNet v_kvm_NetLayer;

void real_time_tick() {
  if (s_kvm_Ticks.v_HoldTicks != 0) return;
  ++s_kvm_Ticks.v_TickCount;
  s_kvm_Ticks.v_TickFlag = 1;
  s_kvm_Ticks.v_TimeSliceFlag = 1;
}

s32 KvmNet_Finalize(KvmNet* kvmNet) {
  if (kvmNet == nullptr) return -1;
  tra1_3trace(KVM_PROCESS, "KvmNet_Finalize flag %u", kvmNet->v_Initialised);
  aio3_8ClearRemainSniOperation();
  kvmNet->v_Initialised = 0;
  return 0;
}
