// Dynamic pools: variable-size blocks served first-fit by size classes, with splitting on
// allocation and coalescing of free neighbours on release.
//
// A pool is a chain of blocks in address order, each behind a 64-byte header, ended by an
// end block (pool 255, link count 1, size 0) so that merging never runs past the pool:
//
//     | hdr | block 0 | hdr | block 1 | ... | hdr (end) |
//
// Free blocks are also in the list of their size class (class i: 2^i <= size < 2^(i+1)),
// newest first. Invariants (checked by the tests after every operation):
//   * the blocks tile the pool: sizes plus headers add up to the pool's size;
//   * every header carries 0xA5A5 and its neighbours point back to it;
//   * no two free blocks are neighbours (they are merged at release);
//   * v_CurrentSize is the sum of the free blocks' sizes, v_NrFreeClusters their number,
//     and each free block is in the list of its class;
//   * v_FirstMemFree / v_LastMemFree are the lowest and highest non-empty classes
//     (v_NumMembers and 0 when no block is free).
//
// Users: the multimedia, imaging, browser and database engines (large and varied sizes),
// and small requests redirected from the default pool to pool 1.
#include <cstring>

#include "platform/bus.h"
#include "rtk_internal.h"

u8 v_RtkNbDynPool = 0;
t_RtkDynPoolDesc* p_Rtk_DynPoolDesc = nullptr;
u8* p_Rtk_DynMemStart = nullptr;
u8* p_Rtk_DynMemEnd = nullptr;
u8 vl_unconditinal_alloc_to_default_pool = 0;  // one-shot: keep the next small request in pool 0
u8 a_NumFreeBlocksTbl[25];
u32 v_dbg_rtk_caller = 0;  // caller of the last refused dynamic-pool call

namespace {

constexpr u8 kFirstTableClass = 3;  // the class of 12 bytes

t_RtkDynBlock* blk(u32 addr) { return addr != 0 ? static_cast<t_RtkDynBlock*>(bus_ptr(addr)) : nullptr; }
u32 addr(const t_RtkDynBlock* b) { return b != nullptr ? bus_addr(b) : 0; }
u8* usable(t_RtkDynBlock* b) { return reinterpret_cast<u8*>(b) + RTK_DYN_HEADER; }
t_RtkDynBlock* next_block(const t_RtkDynBlock* b) { return blk(b->p_NextBlock); }

bool is_free(const t_RtkDynBlock* b) {
  return b->s_DynCluster.v_Linkcounter == 0 && b->s_DynCluster.v_PoolNumber != RTK_DYN_END_POOL;
}

// Size class: the number of times `size` halves before it is 1 or less, capped to the pool.
u8 class_of(const t_RtkDynPoolDesc* d, u32 size) {
  u8 c = 0;
  while (size > 1) {
    size >>= 1;
    ++c;
  }
  const u8 top = static_cast<u8>(d->s_HashTableCB.v_NumMembers - 1);
  return c > top ? top : c;
}

u8 Rtk50_21MemGetIndex(const t_RtkDynPoolDesc* d, u32 size) { return class_of(d, size); }
u8 Rtk50_20MemAddIndex(const t_RtkDynPoolDesc* d, u32 size) { return class_of(d, size); }

// Block sizes are multiples of 32 in a 32-byte aligned pool, else of 8 (4 on the handset):
// with the 64-byte headers and an aligned pool start, every block's usable part is then
// 8-byte aligned, as the host's messages with pointers and 64-bit values need.
u32 round_size(const t_RtkDynPoolDesc* d, u32 size) {
  if (d->v_Pool32BytesAlign != 0) return size < 12 ? 32 : (size + 31u) & ~31u;
  return size < 12 ? 16 : (size + 7u) & ~7u;
}

void Rtk50_23LinkBlock(t_RtkDynPoolDesc* d, t_RtkDynBlock* b) {
  auto& hc = d->s_HashTableCB;
  const u8 c = Rtk50_20MemAddIndex(d, b->v_dyn_BlockSize);
  t_HashMemCB* head = &hc.p_HashMember[c];
  b->v_HashMemberIndex = c;
  b->p_HashPrevBlock = 0;
  b->p_HashNextBlock = addr(head->p_FirstFreeBlock);
  if (head->p_FirstFreeBlock != nullptr) {
    head->p_FirstFreeBlock->p_HashPrevBlock = addr(b);
  } else {
    head->p_LastFreeBlock = b;
  }
  head->p_FirstFreeBlock = b;
  ++head->v_NumBlocks;
  if (head->v_NumBlocks > head->v_MaxNumBlocks) head->v_MaxNumBlocks = head->v_NumBlocks;
  if (hc.v_FirstMemFree >= hc.v_NumMembers || c < hc.v_FirstMemFree) hc.v_FirstMemFree = c;
  if (c > hc.v_LastMemFree) hc.v_LastMemFree = c;
  b->s_DynCluster.v_Linkcounter = 0;
  b->s_DynCluster.p_PtrNext = RTK_LINK_NOT_QUEUED;
  d->v_CurrentSize += b->v_dyn_BlockSize;
  ++d->s_PoolInfo.v_NrFreeClusters;
  const t_RtkDynBlock* n = next_block(b);
  if (n != nullptr && n->s_DynCluster.v_PoolNumber == RTK_DYN_END_POOL &&
      b->v_dyn_BlockSize < d->s_PoolInfo.v_MinLastBlock) {
    d->s_PoolInfo.v_MinLastBlock = b->v_dyn_BlockSize;
    d->s_PoolInfo.v_SizeForMinLastBlock = d->v_CurrentSize;
  }
}

void Rtk50_22UnlinkBlock(t_RtkDynPoolDesc* d, t_RtkDynBlock* b) {
  auto& hc = d->s_HashTableCB;
  t_HashMemCB* head = &hc.p_HashMember[b->v_HashMemberIndex];
  t_RtkDynBlock* prev = blk(b->p_HashPrevBlock);
  t_RtkDynBlock* next = blk(b->p_HashNextBlock);
  if (prev != nullptr) {
    prev->p_HashNextBlock = b->p_HashNextBlock;
  } else {
    head->p_FirstFreeBlock = next;
  }
  if (next != nullptr) {
    next->p_HashPrevBlock = b->p_HashPrevBlock;
  } else {
    head->p_LastFreeBlock = prev;
  }
  b->p_HashNextBlock = b->p_HashPrevBlock = 0;
  --head->v_NumBlocks;
  if (head->v_NumBlocks == 0) {
    // Keep the lowest and highest non-empty classes up to date.
    u8 lo = hc.v_FirstMemFree;
    while (lo <= hc.v_LastMemFree && hc.p_HashMember[lo].v_NumBlocks == 0) ++lo;
    if (lo > hc.v_LastMemFree) {
      hc.v_FirstMemFree = hc.v_NumMembers;
      hc.v_LastMemFree = 0;
    } else {
      u8 hi = hc.v_LastMemFree;
      while (hc.p_HashMember[hi].v_NumBlocks == 0) --hi;
      hc.v_FirstMemFree = lo;
      hc.v_LastMemFree = hi;
    }
  }
  d->v_CurrentSize -= b->v_dyn_BlockSize;
  --d->s_PoolInfo.v_NrFreeClusters;
}

// Cuts `b` to `size` bytes; the rest becomes a free block after it.
void Rtk50_24SplitBlock(t_RtkDynPoolDesc* d, t_RtkDynBlock* b, u32 size, u8 pool) {
  t_RtkDynBlock* rest = reinterpret_cast<t_RtkDynBlock*>(usable(b) + size);
  std::memset(rest, 0, RTK_DYN_HEADER);
  rest->v_HdrCtlWord = RTK_DYN_CTL_WORD;
  rest->v_dyn_BlockSize = b->v_dyn_BlockSize - size - RTK_DYN_HEADER;
  rest->p_PrevBlock = addr(b);
  rest->p_NextBlock = b->p_NextBlock;
  rest->s_DynCluster.v_PoolNumber = pool;
  rest->s_DynCluster.v_PoolType = RTK_POOL_TYPE_DYNAMIC;
  next_block(b)->p_PrevBlock = addr(rest);
  b->p_NextBlock = addr(rest);
  b->v_dyn_BlockSize = size;
  Rtk50_23LinkBlock(d, rest);
}

// Absorbs `b`'s next neighbour (unlinked from its class by the caller) into `b`.
void Rtk50_25MergeBlocks(t_RtkDynBlock* b, t_RtkDynBlock* absorbed) {
  b->v_dyn_BlockSize += absorbed->v_dyn_BlockSize + RTK_DYN_HEADER;
  b->p_NextBlock = absorbed->p_NextBlock;
  next_block(absorbed)->p_PrevBlock = addr(b);
  absorbed->v_HdrCtlWord = 0;  // a stale pointer to it is now caught as damage
}

t_RtkDynBlock* Rtk50_30DoFirstFitSearch(const t_HashMemCB* head, u32 size) {
  u32 n = 0;
  for (t_RtkDynBlock* b = head->p_FirstFreeBlock; b != nullptr && n < 10000; b = blk(b->p_HashNextBlock), ++n) {
    if (b->v_dyn_BlockSize >= size) return b;
  }
  return nullptr;
}

t_RtkDynBlock* search(t_RtkDynPoolDesc* d, u32 size, u16* loops) {
  auto& hc = d->s_HashTableCB;
  *loops = 0;
  if (hc.v_FirstMemFree >= hc.v_NumMembers) return nullptr;
  const u8 c = Rtk50_21MemGetIndex(d, size);
  if (c < hc.v_FirstMemFree) {
    *loops = 1;
    return hc.p_HashMember[hc.v_FirstMemFree].p_FirstFreeBlock;
  }
  if (c > hc.v_LastMemFree) return nullptr;
  *loops = 1;
  if (t_RtkDynBlock* b = Rtk50_30DoFirstFitSearch(&hc.p_HashMember[c], size); b != nullptr) return b;
  for (u8 k = static_cast<u8>(c + 1); k <= hc.v_LastMemFree; ++k) {
    ++*loops;
    if (hc.p_HashMember[k].p_FirstFreeBlock != nullptr) return hc.p_HashMember[k].p_FirstFreeBlock;
  }
  return nullptr;
}

void Rtk50_31UpdateMaxUsedPoolMem(t_RtkDynPoolDesc* d) {
  const u32 used = d->v_InitialSize - d->v_CurrentSize;
  if (used > d->s_PoolInfo.v_MaxUsedMem) d->s_PoolInfo.v_MaxUsedMem = used;
}

void report(u8 fn, u8 error, u32 caller) {
  v_dbg_rtk_caller = caller;
  Rtk91_Report(RTK_FILE_MEMORY, fn, error);
}

// Allocation in one pool with a rounded size (interrupt requests masked by the caller).
// `redirect`: small requests to the default pool may go to pool 1.
void* allocate(u32 caller, u8 pool, u32 pool_word, u32 size, bool redirect) {
  if (redirect && pool == v_DefaultDynPool && size <= v_DefaultDynPoolSmallReq && v_RtkNbDynPool > 1) {
    if (vl_unconditinal_alloc_to_default_pool != 0) {
      vl_unconditinal_alloc_to_default_pool = 0;
    } else {
      pool = 1;
    }
  }
  t_RtkDynPoolDesc* d = &p_Rtk_DynPoolDesc[pool];
  const u32 rounded = round_size(d, size);
  u16 loops = 0;
  t_RtkDynBlock* b = search(d, rounded, &loops);
  if (b == nullptr) {
    if (pool == 1 && v_RtkNbDynPool > 1) {
      vl_unconditinal_alloc_to_default_pool = 1;
      void* p = allocate(caller, 0, pool_word, rounded, true);
      vl_unconditinal_alloc_to_default_pool = 0;
      return p;
    }
    if ((pool_word & RTK_DYN_NO_REPORT) == 0) report(RTK_FN_GET_DYN, RTK_ERR_POOL_EMPTY, caller);
    return nullptr;
  }
  if (!Rtk50_InDynMemory(b)) {
    report(RTK_FN_GET_DYN, RTK_ERR_DYN_OUTSIDE, caller);
    return nullptr;
  }
  if (b->v_HdrCtlWord != RTK_DYN_CTL_WORD) {
    report(RTK_FN_GET_DYN, RTK_ERR_DYN_HEADER, caller);
    return nullptr;
  }
  Rtk50_22UnlinkBlock(d, b);
  if (b->v_dyn_BlockSize >= rounded + RTK_DYN_MIN_SPLIT) Rtk50_24SplitBlock(d, b, rounded, pool);
  b->s_DynCluster.ProgCounter = caller;
  b->s_DynCluster.v_PoolNumber = pool;
  b->s_DynCluster.v_PoolType = RTK_POOL_TYPE_DYNAMIC;
  b->s_DynCluster.v_EmptyPool = 255;
  b->s_DynCluster.v_Linkcounter = 1;
  b->s_DynCluster.p_PtrNext = RTK_LINK_NOT_QUEUED;
  if (rounded > d->s_PoolInfo.v_BlockMaxSize) d->s_PoolInfo.v_BlockMaxSize = rounded;
  if (loops > d->s_PoolInfo.v_MaxSearchLoops) d->s_PoolInfo.v_MaxSearchLoops = loops;
  if ((pool_word & RTK_DYN_NO_STATS) == 0) Rtk50_31UpdateMaxUsedPoolMem(d);
  std::memcpy(usable(b), &rounded, sizeof rounded);
  return usable(b);
}

}  // namespace

bool Rtk50_InDynMemory(const void* p) { return p >= p_Rtk_DynMemStart && p < p_Rtk_DynMemEnd; }

t_RtkDynBlock* Rtk50_DynBlockOf(const void* block) {
  return reinterpret_cast<t_RtkDynBlock*>(const_cast<u8*>(static_cast<const u8*>(block)) - RTK_DYN_HEADER);
}

u32 Rtk50_InitDynPools(const t_rtk_KernelInit* init, t_RtkDynPoolDesc* pools) {
  v_RtkNbDynPool = static_cast<u8>(init->rtkNbOfDynPool);
  p_Rtk_DynPoolDesc = pools;
  p_Rtk_DynMemStart = p_Rtk_DynMemEnd = nullptr;
  vl_unconditinal_alloc_to_default_pool = 0;
  for (u8 i = 0; i < v_RtkNbDynPool; ++i) {
    const t_RtkInitDynPool* row = &init->PtrDynMemoryPoolDescriptor[i];
    t_RtkDynPoolDesc* d = &pools[i];
    *d = t_RtkDynPoolDesc{};
    u8* start = row->p_PtrOfPool;
    u32 size = row->v_InitialSize;
    const uintptr_t align = row->v_Pool32BytesAlign != 0 ? 32 : 8;
    const u32 shift = static_cast<u32>((align - (reinterpret_cast<uintptr_t>(start) & (align - 1))) & (align - 1));
    start += shift;
    size = size > shift ? size - shift : 0;
    size &= ~7u;  // never beyond the memory given
    d->s_HashTableCB.p_HashMember = row->p_HashMember;
    d->s_HashTableCB.v_NumMembers = static_cast<u8>(row->v_NumMembers);
    for (u32 c = 0; c < row->v_NumMembers; ++c) row->p_HashMember[c] = t_HashMemCB{};
    d->s_HashTableCB.v_FirstMemFree = d->s_HashTableCB.v_NumMembers;
    d->s_HashTableCB.v_LastMemFree = 0;
    d->v_Pool32BytesAlign = row->v_Pool32BytesAlign;
    if (size < 2 * RTK_DYN_HEADER) {
      Rtk91_Report(RTK_FILE_INIT, RTK_FN_INIT_KERNEL, RTK_ERR_SIZE);
      return RTK_ERR_SIZE;
    }
    const u32 usable_size = size - 2 * RTK_DYN_HEADER;
    t_RtkDynBlock* first = reinterpret_cast<t_RtkDynBlock*>(start);
    t_RtkDynBlock* end = reinterpret_cast<t_RtkDynBlock*>(start + RTK_DYN_HEADER + usable_size);
    std::memset(first, 0, RTK_DYN_HEADER);
    std::memset(end, 0, RTK_DYN_HEADER);
    first->v_HdrCtlWord = end->v_HdrCtlWord = RTK_DYN_CTL_WORD;
    first->v_dyn_BlockSize = usable_size;
    first->p_NextBlock = addr(end);
    end->p_PrevBlock = addr(first);
    first->s_DynCluster.v_PoolNumber = i;
    first->s_DynCluster.v_PoolType = end->s_DynCluster.v_PoolType = RTK_POOL_TYPE_DYNAMIC;
    end->s_DynCluster.v_PoolNumber = RTK_DYN_END_POOL;
    end->s_DynCluster.v_Linkcounter = 1;
    end->s_DynCluster.p_PtrNext = RTK_LINK_NOT_QUEUED;
    d->v_InitialSize = usable_size;
    d->p_FirstBlock = first;
    d->s_PoolInfo.v_MinLastBlock = usable_size;
    Rtk50_23LinkBlock(d, first);
    d->s_PoolInfo.v_SizeForMinLastBlock = d->v_CurrentSize;
    if (p_Rtk_DynMemStart == nullptr || start < p_Rtk_DynMemStart) p_Rtk_DynMemStart = start;
    if (start + size > p_Rtk_DynMemEnd) p_Rtk_DynMemEnd = start + size;
  }
  return RTK_OK;
}

void* Rtk50_11GetDynMemory_ClusterDebug(u32 caller, u32 pool_word, u32 size) {
  const u8 pool = static_cast<u8>(pool_word & 0xFF);
  v_dbg_rtk_DynLength = size;
  if (pool >= v_RtkNbDynPool) {
    report(RTK_FN_GET_DYN, RTK_ERR_POOL_NUMBER, caller);
    return nullptr;
  }
  if (size == 0) {
    report(RTK_FN_GET_DYN, RTK_ERR_SIZE, caller);
    return nullptr;
  }
  const u32 s = mc_rtk_save_disable_int();
  void* p = allocate(caller, pool, pool_word, size, true);
  mc_rtk_restore_int(s);
  return p;
}

// Returns a block whose link count reached 0 to its pool, merging free neighbours.
u32 Rtk50_01ReleaseDynMemory_ClusterDebug(u32 caller, t_RtkCluster* header) {
  t_RtkDynBlock* b = reinterpret_cast<t_RtkDynBlock*>(reinterpret_cast<u8*>(header) + sizeof(t_RtkCluster) -
                                                      RTK_DYN_HEADER);
  t_RtkDynBlock* next = blk(b->p_NextBlock);
  t_RtkDynBlock* prev = blk(b->p_PrevBlock);
  if ((next != nullptr && !Rtk50_InDynMemory(next)) || (prev != nullptr && !Rtk50_InDynMemory(prev))) {
    report(RTK_FN_RELEASE_DYN, RTK_ERR_DYN_OUTSIDE, caller);
    return RTK_ERR_DYN_OUTSIDE;
  }
  if (b->v_HdrCtlWord != RTK_DYN_CTL_WORD || next == nullptr || next->v_HdrCtlWord != RTK_DYN_CTL_WORD) {
    report(RTK_FN_RELEASE_DYN, RTK_ERR_DYN_HEADER, caller);
    return RTK_ERR_DYN_HEADER;
  }
  t_RtkDynPoolDesc* d = &p_Rtk_DynPoolDesc[b->s_DynCluster.v_PoolNumber];
  b->s_DynCluster.ProgCounter = caller;
  if (prev != nullptr && is_free(prev)) {
    Rtk50_22UnlinkBlock(d, prev);
    Rtk50_25MergeBlocks(prev, b);
    b = prev;
    b->s_DynCluster.ProgCounter = caller;
  }
  if (is_free(next)) {
    Rtk50_22UnlinkBlock(d, next);
    Rtk50_25MergeBlocks(b, next);
  }
  Rtk50_23LinkBlock(d, b);
  return RTK_OK;
}

void* Rtk50_12DynReallocBlock_ClusterDebug(u32 caller, void* block, u32 new_size, u8 report_flag) {
  if (block == nullptr && new_size == 0) {
    report(RTK_FN_REALLOC_DYN, RTK_ERR_NULL_BLOCK, caller);
    return nullptr;
  }
  if (block == nullptr) {
    return Rtk50_11GetDynMemory_ClusterDebug(caller, v_DefaultDynPool | (report_flag != 0 ? 0 : RTK_DYN_NO_REPORT),
                                             new_size);
  }
  if (new_size == 0) {
    RtkReleaseMemory_ClusterDebug(caller, block);
    return nullptr;
  }
  t_RtkDynBlock* b = Rtk50_DynBlockOf(block);
  if (!Rtk50_InDynMemory(b)) {
    report(RTK_FN_REALLOC_DYN, RTK_ERR_NOT_BLOCK, caller);
    return nullptr;
  }
  if (b->v_HdrCtlWord != RTK_DYN_CTL_WORD) {
    report(RTK_FN_REALLOC_DYN, RTK_ERR_DYN_HEADER, caller);
    return nullptr;
  }
  const u8 pool = b->s_DynCluster.v_PoolNumber;
  if (pool >= v_RtkNbDynPool || b->s_DynCluster.v_Linkcounter == 0) {
    report(RTK_FN_REALLOC_DYN, RTK_ERR_NOT_BLOCK, caller);
    return nullptr;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_RtkDynPoolDesc* d = &p_Rtk_DynPoolDesc[pool];
  const u32 rounded = round_size(d, new_size);
  const u32 old_size = b->v_dyn_BlockSize;
  t_RtkDynBlock* next = next_block(b);
  void* result = block;
  if (rounded <= old_size) {
    if (rounded < old_size) {
      if (is_free(next)) {
        Rtk50_22UnlinkBlock(d, next);
        Rtk50_25MergeBlocks(b, next);
      }
      if (b->v_dyn_BlockSize >= rounded + RTK_DYN_MIN_SPLIT) Rtk50_24SplitBlock(d, b, rounded, pool);
      b->s_DynCluster.ProgCounter = caller;
    }
  } else if (pool == 1 && rounded > v_DefaultDynPoolSmallReq) {
    // Grown out of the small-request pool: move to the default pool.
    result = allocate(caller, 0, RTK_DYN_NO_REPORT, rounded, false);
  } else if (is_free(next) && old_size + RTK_DYN_HEADER + next->v_dyn_BlockSize >= rounded) {
    Rtk50_22UnlinkBlock(d, next);
    Rtk50_25MergeBlocks(b, next);
    if (b->v_dyn_BlockSize >= rounded + RTK_DYN_MIN_SPLIT) Rtk50_24SplitBlock(d, b, rounded, pool);
    b->s_DynCluster.ProgCounter = caller;
  } else {
    result = allocate(caller, pool, RTK_DYN_NO_REPORT | RTK_DYN_NO_STATS, rounded, false);
  }
  if (result != block) {
    if (result != nullptr) {
      std::memcpy(result, block, old_size);
      RtkReleaseMemory_ClusterDebug(caller, block);
    } else if (report_flag == 1) {
      report(RTK_FN_REALLOC_DYN, RTK_ERR_POOL_EMPTY, caller);
    }
  }
  mc_rtk_restore_int(s);
  return result;
}

__attribute__((noinline)) void* Rtk50_11GetDynMemory(u32 pool_word, u32 size) {
  trace_Rtk50_11GetDynMemory(pool_word, size);
  return Rtk50_11GetDynMemory_ClusterDebug(RTK_CALLER(), pool_word, size);
}

__attribute__((noinline)) void* Rtk50_12DynReallocBlock(void* block, u32 new_size, u8 report_flag) {
  trace_Rtk50_12DynReallocBlock(block, new_size, report_flag);
  return Rtk50_12DynReallocBlock_ClusterDebug(RTK_CALLER(), block, new_size, report_flag);
}

// ---- queries ----------------------------------------------------------------------------------------

namespace {

t_RtkDynPoolDesc* dyn_or_report(u8 pool, u8 fn) {
  if (pool < v_RtkNbDynPool) return &p_Rtk_DynPoolDesc[pool];
  Rtk91_Report(RTK_FILE_MEMORY, fn, RTK_ERR_POOL_NUMBER);
  return nullptr;
}

}  // namespace

u32 Rtk50_13AvailableDynPoolSize(u8 pool) {
  trace_Rtk50_13AvailableDynPoolSize(pool);
  const t_RtkDynPoolDesc* d = dyn_or_report(pool, 13);
  return d != nullptr ? d->v_CurrentSize : 0;
}

u32 Rtk50_14InitialDynPoolSize(u8 pool) {
  trace_Rtk50_14InitialDynPoolSize(pool);
  const t_RtkDynPoolDesc* d = dyn_or_report(pool, 14);
  return d != nullptr ? d->v_InitialSize : 0;
}

void Rtk50_26MaxFreeToSize(t_RtkDynPoolDesc* d) {
  const auto& hc = d->s_HashTableCB;
  u32 largest = 0;
  if (hc.v_FirstMemFree < hc.v_NumMembers) {
    const t_HashMemCB* head = &hc.p_HashMember[hc.v_LastMemFree];
    for (const t_RtkDynBlock* b = head->p_FirstFreeBlock; b != nullptr; b = blk(b->p_HashNextBlock)) {
      if (b->v_dyn_BlockSize > largest) largest = b->v_dyn_BlockSize;
    }
  }
  d->s_PoolInfo.v_MaxFreeClusterSize = largest;
}

u32 Rtk50_15DynPoolInformation(u8 pool, t_RtkDynPoolInfo* info) {
  t_RtkDynPoolDesc* d = dyn_or_report(pool, 15);
  if (d == nullptr) return RTK_ERR_POOL_NUMBER;
  const u32 s = mc_rtk_save_disable_int();
  Rtk50_26MaxFreeToSize(d);
  *info = d->s_PoolInfo;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

const u8* Rtk50_28NumFreeBlocks(u8 pool) {
  const t_RtkDynPoolDesc* d = dyn_or_report(pool, 28);
  if (d == nullptr) return nullptr;
  for (u32 i = 0; i < sizeof a_NumFreeBlocksTbl; ++i) {
    const u32 c = kFirstTableClass + i;
    if (c >= d->s_HashTableCB.v_NumMembers) {
      a_NumFreeBlocksTbl[i] = 255;
    } else {
      const u16 n = d->s_HashTableCB.p_HashMember[c].v_NumBlocks;
      a_NumFreeBlocksTbl[i] = static_cast<u8>(n > 254 ? 254 : n);
    }
  }
  return a_NumFreeBlocksTbl;
}

u32 Rtk50_32MaxUsedDynPoolSize() {
  u32 n = 0;
  for (u8 i = 0; i < v_RtkNbDynPool && i < 2; ++i) n += p_Rtk_DynPoolDesc[i].s_PoolInfo.v_MaxUsedMem;
  return n;
}
