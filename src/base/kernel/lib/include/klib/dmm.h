// Dynamic memory flow control: a thin layer over the kernel's dynamic pools for the
// packet-data path (LLC, SNDCP, RLC reassembly, PPP, the IP stack and its sockets).
//
// It watches the free bytes of associated pools and tells the registered functions when a
// pool runs short (flow state 1: an allocation left the free bytes at or below the low
// threshold) and when it has room again (flow state 0: a release brought them to the high
// threshold or above); in between the state keeps its value (hysteresis). A pool can also
// be limited to a set of users (bits of its configuration word). Registered functions run
// in the caller's context with interrupt requests masked, newest registration first: they
// must be short and must not block.
//
// Every misuse is a fatal report 0xDA01 oopp: oo the operation (1 associate, 2 configure,
// 3 register, 4 get without trap, 6 unlimit, 7 limit, 8 get access state, 9 get), pp the
// reason (1 pool below the first dynamic pool, 2 above the last, 3 already associated,
// 4 not associated, 5 a percentage above 100, 6 low percentage not below the high one).
#pragma once

#include "base/types.h"

typedef void (*t_dmm_FlowFunction)(u8 vp_NewState);

void dmm0_0Init();
u32 dmm0_1AssociatePool(u8 pool, u8 low_percent, u8 high_percent);
u32 dmm0_2Configure(u8 pool, const u32* configuration);
u32 dmm0_3Register(u8 pool, t_dmm_FlowFunction function);
// A block of the dynamic pool for the user (0..31; higher numbers count as allowed);
// null when the pool is limited and the user is not configured. The no-trap variant
// returns null instead of reporting an exhausted pool.
void* dmm0_9GetMemory(u8 pool, u8 user, u32 size);
void* dmm0_4GetMemoryNoTrap(u8 pool, u8 user, u32 size);
void dmm0_5ReleaseMemory(void* block);
u32 dmm0_10LinkMemory(void* block);
u32 dmm0_6UnlimitAcces(u8 pool);
u32 dmm0_7LimitAcces(u8 pool);
u32 dmm0_8GetAccesState(u8 pool, u8* state);
