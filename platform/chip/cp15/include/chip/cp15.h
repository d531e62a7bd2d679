// The core's system control coprocessor (caches, protection regions, tightly coupled
// memories), as a register file that the processor-level routines of the image reach
// with cp15_read/cp15_write/cp15_operation in place of the coprocessor instructions.
#pragma once

#include "base/types.h"

enum Cp15Reg : u32 {
  CP15_ID = 0,            // c0: identification code (read only)
  CP15_CACHE_TYPE,        // c0: cache type (read only)
  CP15_TCM_SIZE,          // c0: TCM sizes (read only)
  CP15_CONTROL,           // c1
  CP15_DCACHE_BITS,       // c2: data cacheable bit per region
  CP15_ICACHE_BITS,       // c2: instruction cacheable bit per region
  CP15_WBUF_BITS,         // c3: bufferable bit per region
  CP15_DPERM,             // c5: extended data access permissions (a nibble per region)
  CP15_IPERM,             // c5: extended instruction access permissions
  CP15_REGION0,           // c6: protection regions 0..7
  CP15_REGION7 = CP15_REGION0 + 7,
  CP15_DCACHE_LOCK,       // c9: data cache lock-down
  CP15_ICACHE_LOCK,       // c9: instruction cache lock-down
  CP15_DTCM_REGION,       // c9: data TCM region
  CP15_ITCM_REGION,       // c9: instruction TCM region
  CP15_REG_COUNT,
};

enum Cp15Op : u32 {
  CP15_OP_WAIT_FOR_INTERRUPT = 0,
  CP15_OP_ICACHE_INVALIDATE_ALL,
  CP15_OP_ICACHE_INVALIDATE_LINE,
  CP15_OP_ICACHE_PREFETCH_LINE,
  CP15_OP_DCACHE_INVALIDATE_ALL,
  CP15_OP_DCACHE_INVALIDATE_LINE,
  CP15_OP_DCACHE_CLEAN_LINE,
  CP15_OP_DCACHE_CLEAN_INVALIDATE_LINE,
  CP15_OP_DCACHE_CLEAN_INDEX,
  CP15_OP_DCACHE_CLEAN_INVALIDATE_INDEX,
  CP15_OP_DRAIN_WRITE_BUFFER,
  CP15_OP_COUNT,
};

// Control register bits used by the image.
constexpr u32 CP15_CTRL_PU = 1u << 0;
constexpr u32 CP15_CTRL_DCACHE = 1u << 2;
constexpr u32 CP15_CTRL_ICACHE = 1u << 12;
constexpr u32 CP15_CTRL_DTCM_ENABLE = 1u << 16;
constexpr u32 CP15_CTRL_DTCM_LOAD = 1u << 17;
constexpr u32 CP15_CTRL_ITCM_ENABLE = 1u << 18;
constexpr u32 CP15_CTRL_ITCM_LOAD = 1u << 19;

u32 cp15_read(Cp15Reg reg);
void cp15_write(Cp15Reg reg, u32 value);
void cp15_operation(Cp15Op op, u32 address);

// The instruction TCM has no place in the host's address space (code does not run from
// it): its contents live in the model. A host pointer to [address, address + size) when
// that range lies inside the instruction TCM region, else null.
u8* cp15_itcm_ptr(u32 address, u32 size);

void cp15_model_init();
