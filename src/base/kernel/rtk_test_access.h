// Private access to the kernel for its tests: the internal globals, plus checkers of the
// invariants of the timer lists and the dynamic pools. Test builds only.
#pragma once

#include <string>
#include <vector>

#include "platform/bus.h"
#include "rtk_internal.h"

extern t_RtkTimer* p_Rtk_PtrFirstTimer;
extern t_RtkTimer* p_Rtk_PtrFirstFreeTimer;
extern t_RtkTimer* p_Rtk_PtrFirstUsedTimer;
extern t_RtkTimer* p_Rtk_PtrLastUsedTimer;
extern u32 v_Rtk_TailTimerCount;
extern t_RtkTimer* p_Rtk_PtrFirstExpiredTimer;
extern t_RtkTimer* p_Rtk_PtrLastExpiredTimer;

inline t_RtkTimer* rtk_test_TimerAt(u16 offset) {
  return offset == 0xFFFF ? nullptr
                          : reinterpret_cast<t_RtkTimer*>(reinterpret_cast<u8*>(p_Rtk_PtrFirstTimer) + offset);
}

inline u32 rtk_test_ListLength(const t_RtkTimer* t) {
  u32 n = 0;
  for (; t != nullptr; t = rtk_test_TimerAt(t->v_NextPtrTimer)) ++n;
  return n;
}

inline u32 rtk_test_FreeTimers() { return rtk_test_ListLength(p_Rtk_PtrFirstFreeTimer); }
inline u32 rtk_test_RunningTimers() { return rtk_test_ListLength(p_Rtk_PtrFirstUsedTimer); }
inline u32 rtk_test_ExpiredTimers() { return rtk_test_ListLength(p_Rtk_PtrFirstExpiredTimer); }

// The delta list's invariants; "" when they hold.
inline std::string rtk_test_CheckTimerLists() {
  const u32 total = rtk_test_FreeTimers() + rtk_test_RunningTimers() + rtk_test_ExpiredTimers();
  if (total != v_RtkNbTimer) return "elements lost or shared between lists: " + std::to_string(total);
  u32 sum = 0;
  const t_RtkTimer* last = nullptr;
  for (const t_RtkTimer* t = p_Rtk_PtrFirstUsedTimer; t != nullptr; t = rtk_test_TimerAt(t->v_NextPtrTimer)) {
    if (t == p_Rtk_PtrFirstUsedTimer && t->v_Counter == 0) return "head counter 0";
    sum += t->v_Counter;
    last = t;
  }
  if (last != p_Rtk_PtrLastUsedTimer) return "tail pointer wrong";
  if (sum != v_Rtk_TailTimerCount) {
    return "tail count " + std::to_string(v_Rtk_TailTimerCount) + " != sum " + std::to_string(sum);
  }
  return "";
}

inline u32 rtk_test_FreeClusters(u8 pool) {
  u32 n = 0;
  for (const t_RtkCluster* h = p_Rtk_PoolDesc[pool].p_First; h != nullptr;
       h = h->p_PtrNext != 0 ? static_cast<const t_RtkCluster*>(bus_ptr(h->p_PtrNext)) : nullptr) {
    ++n;
  }
  return n;
}

inline t_RtkCluster* rtk_test_Header(void* block) {
  return reinterpret_cast<t_RtkCluster*>(static_cast<u8*>(block) - sizeof(t_RtkCluster));
}

// The dynamic pool's invariants (see rtk50dyn.cpp); "" when they hold.
inline std::string rtk_test_CheckDynPool(u8 pool) {
  const t_RtkDynPoolDesc* d = &p_Rtk_DynPoolDesc[pool];
  auto at = [](u32 a) { return a != 0 ? static_cast<t_RtkDynBlock*>(bus_ptr(a)) : nullptr; };
  u64 tiled = 0;
  u64 free_bytes = 0;
  u32 free_blocks = 0;
  bool prev_free = false;
  const t_RtkDynBlock* prev = nullptr;
  const t_RtkDynBlock* b = d->p_FirstBlock;
  for (; b != nullptr && b->s_DynCluster.v_PoolNumber != RTK_DYN_END_POOL; b = at(b->p_NextBlock)) {
    if (b->v_HdrCtlWord != RTK_DYN_CTL_WORD) return "control word damaged";
    if (at(b->p_PrevBlock) != prev) return "neighbour links disagree";
    const bool is_free = b->s_DynCluster.v_Linkcounter == 0;
    if (is_free && prev_free) return "two free neighbours";
    if (is_free) {
      ++free_blocks;
      free_bytes += b->v_dyn_BlockSize;
      u32 c = 0;
      for (u32 s = b->v_dyn_BlockSize; s > 1; s >>= 1) ++c;
      if (c > d->s_HashTableCB.v_NumMembers - 1u) c = d->s_HashTableCB.v_NumMembers - 1u;
      bool listed = false;
      for (const t_RtkDynBlock* f = d->s_HashTableCB.p_HashMember[c].p_FirstFreeBlock; f != nullptr;
           f = at(f->p_HashNextBlock)) {
        listed |= f == b;
      }
      if (!listed) return "free block missing from its class";
    }
    tiled += RTK_DYN_HEADER + b->v_dyn_BlockSize;
    prev_free = is_free;
    prev = b;
  }
  if (b == nullptr) return "end block missing";
  if (tiled != d->v_InitialSize + RTK_DYN_HEADER) return "blocks do not tile the pool";
  if (free_bytes != d->v_CurrentSize) return "free bytes disagree";
  if (free_blocks != d->s_PoolInfo.v_NrFreeClusters) return "free block count disagrees";
  u32 listed = 0;
  u8 lo = d->s_HashTableCB.v_NumMembers;
  u8 hi = 0;
  for (u8 c = 0; c < d->s_HashTableCB.v_NumMembers; ++c) {
    const u16 n = d->s_HashTableCB.p_HashMember[c].v_NumBlocks;
    listed += n;
    if (n > 0) {
      if (lo == d->s_HashTableCB.v_NumMembers) lo = c;
      hi = c;
    }
  }
  if (listed != free_blocks) return "class counts disagree";
  if (lo != d->s_HashTableCB.v_FirstMemFree || hi != d->s_HashTableCB.v_LastMemFree) return "class bounds wrong";
  return "";
}
