// Dynamic memory flow control (see klib/dmm.h).
//
// Per associated pool a control block (a kernel cluster) holds the flow state, the access
// state, the two thresholds in bytes (percentages of the pool's initial size), the users'
// configuration word and the registered functions. The pool table holds one control-block
// address per dynamic pool, 0 while the pool is not associated. Associations and
// registrations are never undone.
#include "klib/dmm.h"

#include "init/defense.h"
#include "kernel/rtk.h"
#include "platform/bus.h"

#pragma pack(push, 4)  // kernel clusters are 4-byte aligned
typedef struct st_RegisteringQueue {
  u32 p_NextFunction;                  // bus address of the next registration, 0 at the end
  t_dmm_FlowFunction p_Function2Call;
} t_RegisteringQueue;
#pragma pack(pop)

typedef struct st_PoolControlBlock {
  u32 v_FlowState;       // 1 while the pool is short of memory
  u32 v_AccesState;      // 1 while access is limited
  u32 v_LowSize;         // bytes
  u32 v_HighSize;        // bytes
  u32 v_Configuration;   // bit n: user n may allocate while access is limited
  u32 p_FunctionList;    // bus address of the newest registration, 0 for none
} t_PoolControlBlock;

typedef struct st_PoolTable {
  u8 v_NbStaticPools;
  u8 v_FirstDynPoolNb;
  u8 v_LastDynPoolNb;
  u32* p_PoolControlBlock;  // per dynamic pool: the control block's bus address, 0 if none
} t_PoolTable;

t_PoolTable s_PoolTablePointer;

constexpr u32 DMM_CODE = 0xDA010000;
constexpr u8 DMM_NB_DYN_POOLS = 5;  // the kernel's dynamic pools
enum : u8 { DMM_BELOW_FIRST = 1, DMM_ABOVE_LAST = 2, DMM_ASSOCIATED = 3, DMM_NOT_ASSOCIATED = 4,
            DMM_PERCENT = 5, DMM_LOW_NOT_BELOW_HIGH = 6 };
enum : u8 { DMM_OP_ASSOCIATE = 1, DMM_OP_CONFIGURE = 2, DMM_OP_REGISTER = 3, DMM_OP_GET_NO_TRAP = 4,
            DMM_OP_UNLIMIT = 6, DMM_OP_LIMIT = 7, DMM_OP_ACCESS_STATE = 8, DMM_OP_GET = 9 };

static void dmm1_0ExceptionHandler(u32 code) { din3_0GeneralDefense(DIN_FATAL, DMM_CODE | code, 0, 0); }
static u32 dmm_Code(u8 operation, u8 reason) { return (static_cast<u32>(operation) << 8) | reason; }

static u8 dmm2_0GetNbOfStaticPools() { return static_cast<u8>(Rtk50_27RtkGetNbPools()); }
static u8 dmm2_1GetNbOfDynamicPools() { return DMM_NB_DYN_POOLS; }

// False after a report when the pool number is outside the dynamic pools.
static bool dmm_InRange(u8 pool, u8 operation) {
  if (pool < s_PoolTablePointer.v_FirstDynPoolNb) {
    dmm1_0ExceptionHandler(dmm_Code(operation, DMM_BELOW_FIRST));
    return false;
  }
  if (pool > s_PoolTablePointer.v_LastDynPoolNb) {
    dmm1_0ExceptionHandler(dmm_Code(operation, DMM_ABOVE_LAST));
    return false;
  }
  return true;
}

static t_PoolControlBlock* dmm_Block(u8 pool) {
  if (s_PoolTablePointer.p_PoolControlBlock == nullptr || pool > s_PoolTablePointer.v_LastDynPoolNb) return nullptr;
  return static_cast<t_PoolControlBlock*>(bus_ptr(s_PoolTablePointer.p_PoolControlBlock[pool]));
}

// The control block of an associated pool; null after a report otherwise.
static t_PoolControlBlock* dmm_Associated(u8 pool, u8 operation) {
  if (!dmm_InRange(pool, operation)) return nullptr;
  t_PoolControlBlock* cb = dmm_Block(pool);
  if (cb == nullptr) dmm1_0ExceptionHandler(dmm_Code(operation, DMM_NOT_ASSOCIATED));
  return cb;
}

static void dmm_CallFunctions(const t_PoolControlBlock* cb, u8 state) {
  for (u32 a = cb->p_FunctionList; a != 0;) {
    const auto* r = static_cast<const t_RegisteringQueue*>(bus_ptr(a));
    r->p_Function2Call(state);
    a = r->p_NextFunction;
  }
}

void dmm0_0Init() {
  s_PoolTablePointer.v_NbStaticPools = dmm2_0GetNbOfStaticPools();
  s_PoolTablePointer.v_FirstDynPoolNb = 0;
  s_PoolTablePointer.v_LastDynPoolNb = static_cast<u8>(dmm2_1GetNbOfDynamicPools() - 1);
  const u32 bytes = dmm2_1GetNbOfDynamicPools() * sizeof(u32);
  s_PoolTablePointer.p_PoolControlBlock = static_cast<u32*>(RtkGetMemory(bytes));
  for (u32 i = 0; i < dmm2_1GetNbOfDynamicPools(); ++i) s_PoolTablePointer.p_PoolControlBlock[i] = 0;
}

u32 dmm0_1AssociatePool(u8 pool, u8 low_percent, u8 high_percent) {
  if (low_percent > 100 || high_percent > 100) {
    dmm1_0ExceptionHandler(dmm_Code(DMM_OP_ASSOCIATE, DMM_PERCENT));
    return 0;
  }
  if (low_percent >= high_percent) {
    dmm1_0ExceptionHandler(dmm_Code(DMM_OP_ASSOCIATE, DMM_LOW_NOT_BELOW_HIGH));
    return 0;
  }
  if (!dmm_InRange(pool, DMM_OP_ASSOCIATE)) return 0;
  const u32 sr = mc_rtk_save_disable_int();
  if (dmm_Block(pool) != nullptr) {
    mc_rtk_restore_int(sr);
    dmm1_0ExceptionHandler(dmm_Code(DMM_OP_ASSOCIATE, DMM_ASSOCIATED));
    return 0;
  }
  auto* cb = static_cast<t_PoolControlBlock*>(RtkGetMemory(sizeof(t_PoolControlBlock)));
  if (cb != nullptr) {
    const u64 initial = Rtk50_14InitialDynPoolSize(pool);
    cb->v_LowSize = static_cast<u32>(low_percent * initial / 100);
    cb->v_HighSize = static_cast<u32>(high_percent * initial / 100);
    cb->v_FlowState = Rtk50_13AvailableDynPoolSize(pool) <= cb->v_LowSize ? 1 : 0;
    cb->v_AccesState = 0;
    cb->v_Configuration = 0xFFFFFFFF;
    cb->p_FunctionList = 0;
    s_PoolTablePointer.p_PoolControlBlock[pool] = bus_addr(cb);
  }
  mc_rtk_restore_int(sr);
  return 0;
}

u32 dmm0_2Configure(u8 pool, const u32* configuration) {
  t_PoolControlBlock* cb = dmm_Associated(pool, DMM_OP_CONFIGURE);
  if (cb != nullptr) cb->v_Configuration = *configuration;
  return 0;
}

u32 dmm0_3Register(u8 pool, t_dmm_FlowFunction function) {
  t_PoolControlBlock* cb = dmm_Associated(pool, DMM_OP_REGISTER);
  if (cb == nullptr) return 0;
  const u32 sr = mc_rtk_save_disable_int();
  auto* r = static_cast<t_RegisteringQueue*>(RtkGetMemory(sizeof(t_RegisteringQueue)));
  if (r != nullptr) {
    r->p_Function2Call = function;
    r->p_NextFunction = cb->p_FunctionList;
    cb->p_FunctionList = bus_addr(r);
  }
  mc_rtk_restore_int(sr);
  return 0;
}

static void* dmm_Get(u8 pool, u8 user, u32 size, bool no_trap) {
  if (!dmm_InRange(pool, no_trap ? DMM_OP_GET_NO_TRAP : DMM_OP_GET)) return nullptr;
  const u32 sr = mc_rtk_save_disable_int();
  t_PoolControlBlock* cb = dmm_Block(pool);
  if (cb != nullptr && cb->v_AccesState == 1 && user < 32 && (cb->v_Configuration & (1u << user)) == 0) {
    mc_rtk_restore_int(sr);
    return nullptr;
  }
  void* block = Rtk50_11GetDynMemory(no_trap ? (pool | RTK_DYN_NO_REPORT) : pool, size);
  if (cb != nullptr && cb->v_FlowState == 0 && (!no_trap || block != nullptr) &&
      Rtk50_13AvailableDynPoolSize(pool) <= cb->v_LowSize) {
    cb->v_FlowState = 1;
    dmm_CallFunctions(cb, 1);
  }
  mc_rtk_restore_int(sr);
  return block;
}

void* dmm0_9GetMemory(u8 pool, u8 user, u32 size) { return dmm_Get(pool, user, size, false); }
void* dmm0_4GetMemoryNoTrap(u8 pool, u8 user, u32 size) { return dmm_Get(pool, user, size, true); }

void dmm0_5ReleaseMemory(void* block) {
  const u32 pool = Rtk50_16GetPoolIdentifier(block);
  const u32 type = Rtk50_29GetPoolType(block);
  const u32 sr = mc_rtk_save_disable_int();
  RtkReleaseMemory(block);
  if (type == RTK_POOL_TYPE_DYNAMIC && pool <= s_PoolTablePointer.v_LastDynPoolNb) {
    t_PoolControlBlock* cb = dmm_Block(static_cast<u8>(pool));
    if (cb != nullptr && cb->v_FlowState == 1 && Rtk50_13AvailableDynPoolSize(static_cast<u8>(pool)) >= cb->v_HighSize) {
      cb->v_FlowState = 0;
      dmm_CallFunctions(cb, 0);
    }
  }
  mc_rtk_restore_int(sr);
}

u32 dmm0_10LinkMemory(void* block) {
  RtkLinkMemory(block);
  return 0;
}

u32 dmm0_6UnlimitAcces(u8 pool) {
  t_PoolControlBlock* cb = dmm_Associated(pool, DMM_OP_UNLIMIT);
  if (cb != nullptr) cb->v_AccesState = 0;
  return 0;
}

u32 dmm0_7LimitAcces(u8 pool) {
  t_PoolControlBlock* cb = dmm_Associated(pool, DMM_OP_LIMIT);
  if (cb != nullptr) cb->v_AccesState = 1;
  return 0;
}

u32 dmm0_8GetAccesState(u8 pool, u8* state) {
  const t_PoolControlBlock* cb = dmm_Associated(pool, DMM_OP_ACCESS_STATE);
  if (cb != nullptr) *state = static_cast<u8>(cb->v_AccesState);
  return 0;
}
