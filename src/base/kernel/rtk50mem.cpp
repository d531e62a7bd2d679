// Cluster pools, the release and reference of every pool block, and the pool queries.
//
// All dynamic memory of the handset, messages included, comes from the kernel's pools:
// 27 cluster pools of fixed-size clusters (pools 0-5 reserved, taken by number; 6-26
// chosen by size) and 5 first-fit dynamic pools (rtk50dyn.cpp). Every block is preceded
// by a 12-byte cluster header naming its pool and counting its references, so that a
// message can be shared (RtkLinkMemory) and returns to its pool at the last release.
//
// Layout of a cluster pool: v_NbCluster times [12-byte header | rounded length bytes | pad],
// each cluster RtkClusterStride() bytes. The first header starts at 4 mod 8 and strides are
// multiples of 8, so that every block's usable part is 8-byte aligned on the host (messages
// hold pointers and 64-bit values here); the pad is 0 or 4 bytes.
// Free clusters form a FIFO through the header link word (release appends at the tail,
// allocation takes the head, 0 ends the list). An allocated cluster has link count >= 1
// and link word all-ones while it is in no queue.
//
// Load: every message of every process; allocation is a short size search (a linear scan
// of 5 pools, then a bisection) plus a spill to larger pools when the best one is empty.
#include <cstring>

#include "platform/bus.h"
#include "rtk_internal.h"

u8 v_RtkNbPool = 0;
t_RtkPoolDesc* p_Rtk_PoolDesc = nullptr;
u8* p_Rtk_ClusterMemStart = nullptr;
u8* p_Rtk_ClusterMemEnd = nullptr;
u8 v_DefaultDynPool = 0;
u32 v_DefaultDynPoolSmallReq = 512;
u8 v_ReservedPoolsNb = 6;
u8 v_NonReservedPoolsNb = 21;
u8 v_LogNonReservedPoolsNb = 5;

// Debugging records.
struct { u32 FctProgCounter; u32 LnkProgCounter; } s_Rtk_StoreProgCounter;
u32 v_Rtk_MemoryLengthRequired = 0;  // size of the last request that found every pool empty
u32 v_dbg_rtk_Length = 0;
u32 v_dbg_rtk_DynLength = 0;
void* v_dbg_rtk_Pointer = nullptr;
struct { u32 header; u32 caller; } v_dbg_rtk_history_freepool[256];
u8 v_dbg_rtk_history_freepool_idx = 0;

namespace {

u32 round4(u32 n) { return (n + 3u) & ~3u; }
u32 stride(const t_RtkPoolDesc* d) { return RtkClusterStride(d->v_ClusterLength); }
u8* usable(t_RtkCluster* h) { return reinterpret_cast<u8*>(h) + sizeof(t_RtkCluster); }
t_RtkCluster* header_of(void* block) {
  return reinterpret_cast<t_RtkCluster*>(static_cast<u8*>(block) - sizeof(t_RtkCluster));
}

bool in_cluster_memory(const void* p) { return p >= p_Rtk_ClusterMemStart && p < p_Rtk_ClusterMemEnd; }

// Writes the requested size at the start of a block, as a message header's v_Length.
void preset_size(t_RtkCluster* h, u32 size) {
  if (size == 1) return;
  if (size > 0xFFFF) {
    std::memcpy(usable(h), &size, sizeof size);
  } else {
    const u16 s16 = static_cast<u16>(size);
    std::memcpy(usable(h), &s16, sizeof s16);
  }
}

t_RtkCluster* take_head(t_RtkPoolDesc* d) {
  t_RtkCluster* h = d->p_First;
  if (h == nullptr) return nullptr;
  d->p_First = h->p_PtrNext != 0 ? static_cast<t_RtkCluster*>(bus_ptr(h->p_PtrNext)) : nullptr;
  if (d->p_First == nullptr) d->p_Last = nullptr;
  return h;
}

void append_free(t_RtkPoolDesc* d, t_RtkCluster* h) {
  h->p_PtrNext = 0;
  if (d->p_Last == nullptr) {
    d->p_First = h;
  } else {
    d->p_Last->p_PtrNext = bus_addr(h);
  }
  d->p_Last = h;
}

void count_request(t_RtkPoolDesc* d, bool served) {
  if (served) ++d->v_NeededClusters;
  // An unserved request still raises the peak demand, without counting a block in use.
  const u16 demand = static_cast<u16>(d->v_NeededClusters + (served ? 0 : 1));
  if (demand > d->v_MaxNeededClusters) d->v_MaxNeededClusters = demand;
}

void mark_taken(t_RtkCluster* h, u32 caller, u8 empty_pool) {
  h->v_Linkcounter = 1;
  h->ProgCounter = caller;
  h->v_EmptyPool = empty_pool;
  h->p_PtrNext = RTK_LINK_NOT_QUEUED;
}

// The general pool that fits `size` best: the first (by cluster length) that holds it.
// 0 when no pool is large enough.
u8 best_fitting_pool(u32 size) {
  const u8 first = v_ReservedPoolsNb;
  const u8 last = static_cast<u8>(v_RtkNbPool - 1);
  if (size > p_Rtk_PoolDesc[last].v_ClusterLength) return 0;
  u8 linear_end = static_cast<u8>(first + v_LogNonReservedPoolsNb - 1);
  if (linear_end > last) linear_end = last;
  if (p_Rtk_PoolDesc[linear_end].v_ClusterLength >= size) {
    for (u8 i = first; i <= linear_end; ++i) {
      if (p_Rtk_PoolDesc[i].v_ClusterLength >= size) return i;
    }
  }
  u8 lo = linear_end;  // too small
  u8 hi = last;        // large enough
  while (hi - lo > 1) {
    const u8 mid = static_cast<u8>((lo + hi) / 2);
    if (p_Rtk_PoolDesc[mid].v_ClusterLength >= size) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

// The cluster header of an allocated block of a cluster pool, or null (83) when `block` is
// not the start of a cluster's usable bytes. Dynamic blocks are checked by their own file.
bool valid_cluster(t_RtkCluster* h) {
  if (!in_cluster_memory(h) || h->v_PoolType != RTK_POOL_TYPE_CLUSTER || h->v_PoolNumber >= v_RtkNbPool) return false;
  const t_RtkPoolDesc* d = &p_Rtk_PoolDesc[h->v_PoolNumber];
  const u8* p = reinterpret_cast<const u8*>(h);
  return p >= d->p_Memory && p < d->p_MemoryEnd && (p - d->p_Memory) % stride(d) == 0;
}

bool valid_dynamic(t_RtkCluster* h) {
  return Rtk50_InDynMemory(reinterpret_cast<u8*>(h) + sizeof(t_RtkCluster) - RTK_DYN_HEADER) &&
         h->v_PoolType == RTK_POOL_TYPE_DYNAMIC && h->v_PoolNumber < v_RtkNbDynPool;
}

// The header after a cluster must belong to its pool (or the next pool) and look sane;
// otherwise this block was probably written past its end.
bool neighbour_intact(const t_RtkCluster* h) {
  const t_RtkPoolDesc* d = &p_Rtk_PoolDesc[h->v_PoolNumber];
  const u8* next = reinterpret_cast<const u8*>(h) + stride(d);
  u8 want = h->v_PoolNumber;
  if (next >= d->p_MemoryEnd) {
    if (h->v_PoolNumber + 1 >= v_RtkNbPool || next != p_Rtk_PoolDesc[h->v_PoolNumber + 1].p_Memory) return true;
    want = static_cast<u8>(h->v_PoolNumber + 1);
  }
  const t_RtkCluster* n = reinterpret_cast<const t_RtkCluster*>(next);
  return n->v_PoolNumber == want && n->v_Linkcounter <= 25;
}

void report(u8 fn, u8 error, u32 caller, const t_RtkCluster* h) {
  s_Rtk_StoreProgCounter.FctProgCounter = caller;
  s_Rtk_StoreProgCounter.LnkProgCounter = h != nullptr ? h->ProgCounter : 0;
  Rtk91_Report(RTK_FILE_MEMORY, fn, error);
}

}  // namespace

void Rtk50_InitPools(const t_rtk_KernelInit* init, t_RtkPoolDesc* pools) {
  v_RtkNbPool = static_cast<u8>(init->rtkNbOfPool);
  p_Rtk_PoolDesc = pools;
  p_Rtk_ClusterMemStart = p_Rtk_ClusterMemEnd = nullptr;
  for (u8 i = 0; i < v_RtkNbPool; ++i) {
    const t_RtkInitPool* row = &init->PtrMemoryPoolDescriptor[i];
    t_RtkPoolDesc* d = &pools[i];
    *d = t_RtkPoolDesc{};
    d->v_ClusterLength = round4(row->v_ClusterLength);
    d->v_NbCluster = row->v_NbOfCluster;
    d->v_ReservedOption = row->v_ReservedOption;
    d->v_MinSize = 0xFFFFFFFF;
    // The first header at 4 mod 8: its usable bytes start 8-aligned.
    d->p_Memory = row->p_PtrOfPool + ((4u - (reinterpret_cast<uintptr_t>(row->p_PtrOfPool) & 7u)) & 7u);
    d->p_MemoryEnd = d->p_Memory + static_cast<u32>(row->v_NbOfCluster) * stride(d);
    for (u16 c = 0; c < d->v_NbCluster; ++c) {
      t_RtkCluster* h = reinterpret_cast<t_RtkCluster*>(d->p_Memory + static_cast<u32>(c) * stride(d));
      *h = t_RtkCluster{};
      h->v_PoolNumber = i;
      h->v_PoolType = RTK_POOL_TYPE_CLUSTER;
      h->v_EmptyPool = 255;
      append_free(d, h);
    }
    if (p_Rtk_ClusterMemStart == nullptr || d->p_Memory < p_Rtk_ClusterMemStart) p_Rtk_ClusterMemStart = d->p_Memory;
    if (d->p_MemoryEnd > p_Rtk_ClusterMemEnd) p_Rtk_ClusterMemEnd = d->p_MemoryEnd;
  }
  v_NonReservedPoolsNb = static_cast<u8>(v_RtkNbPool - v_ReservedPoolsNb);
}

// ---- allocation -----------------------------------------------------------------------------

namespace {
void* get_memory(u32 caller, u32 size, bool trap);
}

void* RtkGetMemory_ClusterDebug(u32 caller, u32 size) { return get_memory(caller, size, true); }
void* RtkGetMemoryNoTrap_ClusterDebug(u32 caller, u32 size) { return get_memory(caller, size, false); }

namespace {
void* get_memory(u32 caller, u32 size, bool trap) {
  v_dbg_rtk_Length = size;
  if (size == 0) {
    report(RTK_FN_GET_MEMORY, RTK_ERR_SIZE, caller, nullptr);
    return nullptr;
  }
  const u8 best = best_fitting_pool(size);
  if (best == 0) {
    v_Rtk_MemoryLengthRequired = size;
    if (trap) report(RTK_FN_GET_MEMORY, RTK_ERR_POOL_EMPTY, caller, nullptr);
    return nullptr;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_RtkPoolDesc* bd = &p_Rtk_PoolDesc[best];
  if (size > bd->v_MaxSize) bd->v_MaxSize = size;
  if (size < bd->v_MinSize) bd->v_MinSize = size;
  u8 served_by = best;
  t_RtkCluster* h = take_head(bd);
  for (u8 i = static_cast<u8>(best + 1); h == nullptr && i < v_RtkNbPool; ++i) {
    h = take_head(&p_Rtk_PoolDesc[i]);
    served_by = i;
  }
  count_request(bd, h != nullptr);
  if (h == nullptr) {
    mc_rtk_restore_int(s);
    v_Rtk_MemoryLengthRequired = size;
    if (trap) report(RTK_FN_GET_MEMORY, RTK_ERR_POOL_EMPTY, caller, nullptr);
    return nullptr;
  }
  mark_taken(h, caller, served_by == best ? 255 : best);
  preset_size(h, size);
  s_Rtk_StoreProgCounter.FctProgCounter = caller;
  mc_rtk_restore_int(s);
  return usable(h);
}

void* get_pool_memory(u32 caller, u8 pool, bool trap, u8 fn) {
  v_dbg_rtk_ID = pool;
  if (pool >= v_RtkNbPool) {
    report(fn, RTK_ERR_POOL_NUMBER, caller, nullptr);
    return nullptr;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_RtkPoolDesc* d = &p_Rtk_PoolDesc[pool];
  t_RtkCluster* h = take_head(d);
  count_request(d, h != nullptr);
  if (h == nullptr) {
    mc_rtk_restore_int(s);
    if (trap) report(fn, RTK_ERR_POOL_EMPTY, caller, nullptr);
    return nullptr;
  }
  mark_taken(h, caller, 255);
  preset_size(h, d->v_ClusterLength);
  mc_rtk_restore_int(s);
  return usable(h);
}

}  // namespace

void* RtkGetPoolMemory_ClusterDebug(u32 caller, u8 pool) {
  return get_pool_memory(caller, pool, true, RTK_FN_GET_POOL_MEMORY);
}

void* RtkGetPoolMemoryNoTrap_ClusterDebug(u32 caller, u8 pool) {
  return get_pool_memory(caller, pool, false, RTK_FN_GET_POOL_MEMORY_NO_TRAP);
}

// ---- release and reference ---------------------------------------------------------------------

u32 RtkReleaseMemory_ClusterDebug(u32 caller, void* block) {
  v_dbg_rtk_Pointer = block;
  if (block == nullptr) {
    report(RTK_FN_RELEASE_MEMORY, RTK_ERR_NULL_BLOCK, caller, nullptr);
    return RTK_ERR_NULL_BLOCK;
  }
  t_RtkCluster* h = header_of(block);
  if (!in_cluster_memory(h) && !Rtk50_InDynMemory(static_cast<u8*>(block) - RTK_DYN_HEADER)) {
    report(RTK_FN_RELEASE_MEMORY, RTK_ERR_NOT_BLOCK, caller, nullptr);
    return RTK_ERR_NOT_BLOCK;
  }
  const u32 s = mc_rtk_save_disable_int();
  u8 error = 0;
  bool overrun = false;
  if (h->p_PtrNext != RTK_LINK_NOT_QUEUED && h->v_Linkcounter == 1) {
    error = RTK_ERR_BLOCK_QUEUED;  // another holder may release a queued block, the last may not
  } else if (in_cluster_memory(h)) {
    if (!valid_cluster(h) || h->v_Linkcounter == 0) {
      error = RTK_ERR_NOT_BLOCK;
    } else {
      overrun = !neighbour_intact(h);
    }
  } else if (!valid_dynamic(h) || h->v_Linkcounter == 0) {
    error = RTK_ERR_NOT_BLOCK;
  }
  if (error != 0) {
    mc_rtk_restore_int(s);
    report(RTK_FN_RELEASE_MEMORY, error, caller, h);
    return error;
  }
  if (overrun) report(RTK_FN_RELEASE_MEMORY, RTK_ERR_NOT_BLOCK, caller, h);  // and release it all the same
  --h->v_Linkcounter;
  u32 result = RTK_OK;
  if (h->v_Linkcounter == 0) {
    if (h->v_PoolType == RTK_POOL_TYPE_CLUSTER) {
      h->ProgCounter = caller;
      t_RtkPoolDesc* asked = &p_Rtk_PoolDesc[h->v_EmptyPool == 255 ? h->v_PoolNumber : h->v_EmptyPool];
      if (asked->v_NeededClusters > 0) --asked->v_NeededClusters;
      h->v_EmptyPool = static_cast<u8>(v_Rtk_TickCounter >> 16);  // release time stamp
      v_dbg_rtk_history_freepool[v_dbg_rtk_history_freepool_idx].header = bus_addr(h);
      v_dbg_rtk_history_freepool[v_dbg_rtk_history_freepool_idx].caller = caller;
      ++v_dbg_rtk_history_freepool_idx;
      append_free(&p_Rtk_PoolDesc[h->v_PoolNumber], h);
    } else {
      result = Rtk50_01ReleaseDynMemory_ClusterDebug(caller, h);
      if (result != RTK_OK) h->v_Linkcounter = 1;  // refused: the block stays its holder's
    }
  }
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkLinkMemory_ClusterDebug(u32 caller, void* block) {
  v_dbg_rtk_Pointer = block;
  if (block == nullptr) {
    report(RTK_FN_LINK_MEMORY, RTK_ERR_NULL_BLOCK, caller, nullptr);
    return RTK_ERR_NULL_BLOCK;
  }
  t_RtkCluster* h = header_of(block);
  const u32 s = mc_rtk_save_disable_int();
  const bool ok = in_cluster_memory(h) ? valid_cluster(h)
                                       : Rtk50_InDynMemory(static_cast<u8*>(block) - RTK_DYN_HEADER) && valid_dynamic(h);
  if (!ok || h->v_Linkcounter == 0) {
    mc_rtk_restore_int(s);
    report(RTK_FN_LINK_MEMORY, RTK_ERR_NOT_BLOCK, caller, ok ? h : nullptr);
    return RTK_ERR_NOT_BLOCK;
  }
  ++h->v_Linkcounter;
  h->ProgCounter = caller;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

// ---- the public entries: each records its caller ------------------------------------------------

__attribute__((noinline)) void* RtkGetMemory(u32 size) {
  trace_RtkGetMemory(size);
  return RtkGetMemory_ClusterDebug(RTK_CALLER(), size);
}

__attribute__((noinline)) void* RtkGetMemoryNoTrap(u32 size) {
  trace_RtkGetMemory(size);
  return RtkGetMemoryNoTrap_ClusterDebug(RTK_CALLER(), size);
}

__attribute__((noinline)) void* RtkGetPoolMemory(u8 pool) {
  trace_RtkGetPoolMemory(pool);
  return RtkGetPoolMemory_ClusterDebug(RTK_CALLER(), pool);
}

__attribute__((noinline)) void* RtkGetPoolMemoryNoTrap(u8 pool) {
  trace_RtkGetPoolMemoryNoTrap(pool);
  return RtkGetPoolMemoryNoTrap_ClusterDebug(RTK_CALLER(), pool);
}

__attribute__((noinline)) u32 RtkReleaseMemory(void* block) {
  trace_RtkReleaseMemory(block);
  return RtkReleaseMemory_ClusterDebug(RTK_CALLER(), block);
}

__attribute__((noinline)) u32 RtkLinkMemory(void* block) {
  trace_RtkLinkMemory(block);
  return RtkLinkMemory_ClusterDebug(RTK_CALLER(), block);
}

// ---- queries ----------------------------------------------------------------------------------------

u32 RtkIsMemory(void* block) {
  trace_RtkIsMemory(block);
  if (block == nullptr) {
    Rtk91_Report(RTK_FILE_MEMORY, RTK_FN_IS_MEMORY, RTK_ERR_NULL_BLOCK);
    return RTK_ERR_NULL_BLOCK;
  }
  if (in_cluster_memory(header_of(block))) return 1;
  return Rtk50_InDynMemory(static_cast<u8*>(block) - RTK_DYN_HEADER) ? 1 : 0;
}

u32 Rtk50_16GetPoolIdentifier(void* block) {
  trace_Rtk50_16GetPoolIdentifier(block);
  if (block == nullptr) {
    Rtk91_Report(RTK_FILE_MEMORY, 16, RTK_ERR_NULL_BLOCK);
    return RTK_ERR_NULL_BLOCK;
  }
  const t_RtkCluster* h = header_of(block);
  const u8 limit = h->v_PoolType == RTK_POOL_TYPE_DYNAMIC ? v_RtkNbDynPool : v_RtkNbPool;
  if (h->v_PoolNumber >= limit) {
    Rtk91_Report(RTK_FILE_MEMORY, 16, RTK_ERR_POOL_NUMBER);
    return RTK_ERR_POOL_NUMBER;
  }
  return h->v_PoolNumber;
}

u32 Rtk50_29GetPoolType(void* block) { return block != nullptr ? header_of(block)->v_PoolType : 0; }

u32 Rtk50_17GetMemorySize(void* block) {
  if (block == nullptr) return 0;
  const t_RtkCluster* h = header_of(block);
  if (h->v_PoolType == RTK_POOL_TYPE_DYNAMIC) return Rtk50_DynBlockOf(block)->v_dyn_BlockSize;
  return h->v_PoolNumber < v_RtkNbPool ? p_Rtk_PoolDesc[h->v_PoolNumber].v_ClusterLength : 0;
}

namespace {

const t_RtkPoolDesc* pool_or_report(u8 pool, u8 fn) {
  if (pool < v_RtkNbPool) return &p_Rtk_PoolDesc[pool];
  Rtk91_Report(RTK_FILE_MEMORY, fn, RTK_ERR_POOL_NUMBER);
  return nullptr;
}

}  // namespace

u32 Rtk50_7UnusedCluster(u8 pool) {
  const t_RtkPoolDesc* d = pool_or_report(pool, 7);
  return d != nullptr ? static_cast<u32>(d->v_NbCluster - d->v_MaxNeededClusters) : 0;
}

u32 Rtk50_8MinSizeUsedClusters(u8 pool) {
  const t_RtkPoolDesc* d = pool_or_report(pool, 8);
  return d != nullptr && d->v_MinSize != 0xFFFFFFFF ? d->v_MinSize : 0;
}

u32 Rtk50_9MaxSizeUsedClusters(u8 pool) {
  const t_RtkPoolDesc* d = pool_or_report(pool, 9);
  return d != nullptr ? d->v_MaxSize : 0;
}

u32 Rtk50_18GetTotalClustHeadSize() {
  u32 n = 0;
  for (u8 i = 0; i < v_RtkNbPool; ++i) n += p_Rtk_PoolDesc[i].v_NbCluster;
  return n * sizeof(t_RtkCluster);
}

u32 Rtk50_19GetPoolClustInfo(u8 pool, t_RtkClustInfo* info) {
  const t_RtkPoolDesc* d = pool_or_report(pool, 19);
  if (d == nullptr) return RTK_ERR_POOL_NUMBER;
  info->v_ClusterLength = d->v_ClusterLength;
  info->v_NbCluster = d->v_NbCluster;
  return RTK_OK;
}

u32 Rtk50_27RtkGetNbPools() { return v_RtkNbPool; }

// Bytes of a task's stack never written: the zero bytes between the guard byte and the
// used part, found by bisection; 0 when the guard byte is damaged.
u32 Rtk50_10UnusedStack(u8 task) {
  if (task >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MEMORY, 10, RTK_ERR_TASK_NUMBER);
    return 0;
  }
  const t_RtkTaskDesc* t = &a_Rtk_TaskDesc[task];
  const u8* lo = t->s_Reg.p_TopOfStack;
  if (lo == nullptr || lo[0] != RTK_STACK_GUARD) return 0;
  u32 zero_end = 1;                  // [1, zero_end) known zero
  u32 used_start = t->s_Reg.v_StackSize;  // [used_start, size) known used
  while (zero_end < used_start) {
    const u32 mid = zero_end + (used_start - zero_end) / 2;
    if (lo[mid] == 0) {
      zero_end = mid + 1;
    } else {
      used_start = mid;
    }
  }
  return zero_end - 1;
}
