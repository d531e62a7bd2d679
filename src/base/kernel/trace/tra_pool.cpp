// The two trace pools: small fixed-block pools that hold the trace filters, apart from the
// kernel pools so that filter changes never compete with messages.
//
// Users: the filter commands of the PC tool (pool 0: application filters, pool 1: process
// filters). Load: a few dozen blocks at most, taken and returned on PC commands only.
//
// Layout of the static area: pool 0's blocks, then pool 1's; each block is a 12-byte
// header (byte 0 its index in the pool, byte 1 its in-use flag) followed by the usable
// bytes, the requested size rounded up to 4. The first 16 bits of a block taken receive
// the requested size.
#include <cstring>

#include "trace/tra_bytes.h"
#include "trace/trace_admin.h"

t_tra_PoolDesc Tra_PtrPoolDesc[2];
alignas(4) u8 a_tra9_PoolArea[TRA_POOL_AREA_SIZE];

static u8* const kAreaEnd = a_tra9_PoolArea + TRA_POOL_AREA_SIZE;
constexpr u8 TRA_BLOCK_FREE = 0;
constexpr u8 TRA_BLOCK_USED = 1;

void tra9_2TraInitPool(u8 pool, u8 count, u16 size, u8* area_start, u8* area_end) {
  t_tra_PoolDesc* d = &Tra_PtrPoolDesc[pool];
  const u16 rounded = static_cast<u16>((size + 3u) & ~3u);
  const u32 stride = rounded + TRA_POOL_HEADER;
  if (area_start < a_tra9_PoolArea || area_end > kAreaEnd || area_end < area_start ||
      static_cast<u32>(area_end - area_start) < count * stride) {
    std::memset(d, 0, sizeof *d);
    tra9_KernelStyleReport(2, 5);
    return;
  }
  d->v_FreeBlocks = count;
  d->v_NbBlocks = count;
  d->v_BlockSize = rounded;
  d->p_AreaStart = area_start;
  d->p_AreaEnd = area_end;
  for (u32 i = 0; i < count; ++i) {
    u8* block = area_start + i * stride;
    std::memset(block, 0, stride);
    block[0] = static_cast<u8>(i);
    block[1] = TRA_BLOCK_FREE;
  }
}

void* tra9_0TraGetMemory(u16 size) {
  for (u32 pool = 0; pool < 2; ++pool) {
    t_tra_PoolDesc* d = &Tra_PtrPoolDesc[pool];
    if (size == 0 || d->v_BlockSize < size) continue;
    if (d->v_FreeBlocks == 0) {
      tra_ReportFatal(TRA_ERR_POOL_EMPTY);
      return nullptr;
    }
    const u32 stride = d->v_BlockSize + TRA_POOL_HEADER;
    const u32 sr = mc_rtk_save_disable_int();
    for (u32 i = 0; i < d->v_NbBlocks; ++i) {
      u8* block = d->p_AreaStart + i * stride;
      if (block[0] != i) {
        mc_rtk_restore_int(sr);
        tra_ReportFatal(TRA_ERR_POOL_BAD_INDEX);
        return nullptr;
      }
      if (block[1] == TRA_BLOCK_FREE) {
        block[1] = TRA_BLOCK_USED;
        --d->v_FreeBlocks;
        u8* usable = block + TRA_POOL_HEADER;
        tra_put16(usable, size);
        mc_rtk_restore_int(sr);
        return usable;
      }
    }
    // The free count said otherwise: the pool's bookkeeping is damaged.
    mc_rtk_restore_int(sr);
    tra_ReportFatal(TRA_ERR_POOL_EMPTY);
    return nullptr;
  }
  tra_ReportFatal(TRA_ERR_POOL_BAD_SIZE);
  return nullptr;
}

u32 tra9_1TraReleaseMemory(void* block) {
  if (block == nullptr) {
    tra9_KernelStyleReport(1, 4);
    return 0;
  }
  u8* usable = static_cast<u8*>(block);
  for (u32 pool = 0; pool < 2; ++pool) {
    t_tra_PoolDesc* d = &Tra_PtrPoolDesc[pool];
    if (d->v_NbBlocks == 0 || usable < d->p_AreaStart + TRA_POOL_HEADER || usable >= d->p_AreaEnd) continue;
    const u32 stride = d->v_BlockSize + TRA_POOL_HEADER;
    const u32 offset = static_cast<u32>(usable - d->p_AreaStart) - TRA_POOL_HEADER;
    u8* header = usable - TRA_POOL_HEADER;
    const u32 index = offset / stride;
    if (offset % stride == 0 && index < d->v_NbBlocks && header[0] == index && header[1] == TRA_BLOCK_USED) {
      const u32 sr = mc_rtk_save_disable_int();
      header[1] = TRA_BLOCK_FREE;
      ++d->v_FreeBlocks;
      mc_rtk_restore_int(sr);
      return RTK_OK;
    }
    break;
  }
  tra9_KernelStyleReport(1, 0);
  return 0;
}

u32 tra9_Offset(const void* block) {
  if (block == nullptr) return 0;
  return static_cast<u32>(static_cast<const u8*>(block) - a_tra9_PoolArea);
}

void* tra9_Block(u32 offset) { return offset == 0 ? nullptr : a_tra9_PoolArea + offset; }

void tra9_KernelStyleReport(u8 function, u8 error) {
  const u32 word = (9u << 16) | (static_cast<u32>(function) << 8) | error;
  Rtk91_1IndirectExcptHandler((word << 1) | 1u);
}
