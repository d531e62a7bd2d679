// The Java task's first slice (see java_task/kvm.h).
#include "java_task/kvm.h"

namespace {
constexpr u8 kSuspended = 3;
u8 g_state = 0;
u32 g_flags = 0;
}  // namespace

u8 IsKVMSuspend() { return g_state == kSuspended ? 1 : 0; }

u8 GetKVMStateFlag(u8 flag) { return flag < 32 && (g_flags & (1u << flag)) != 0 ? 1 : 0; }
