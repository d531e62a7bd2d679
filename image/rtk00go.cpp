// Rtk00Go: the kernel configuration of the handset, from the tables of
// rtk_config_tables.cpp, in this order:
//
//   1. settings and counts; the state-machine contexts and process trace points cleared
//   2. the pools' rows, their memory laid out and cleared       3. RtkInitKernel
//   4. (the interrupt stack: the kernel lays it out with its guard byte in RtkInitKernel)
//   5. task 0, then tasks 1 to 87, each stack cleared below its guard byte
//   6. the pool settings      7. every mailbox emptied      8. the RAM process table
//   9. the initial process instances                       10. the semaphores
//  11. the trace points
//  12. every task started inside a region, and the switch to the background task, which
//      leaves the region so that the tasks run in priority order
//
// Memory: pools, class heads, kernel arrays and stacks come from the host arena (their
// addresses travel in 32-bit words); the start-up code releases the arena before calling.
#include <cstring>

#include "image/rtk00go.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "rtk_config_tables.h"
#include "startup/startup.h"
#include "trace/trace.h"

namespace {

constexpr u32 kNbEnvelopes = RTK_NB_ENVELOPES;
constexpr u32 kNbTimers = RTK_NB_TIMERS;

template <class T>
T* arena_array(u32 n) {
  return static_cast<T*>(arena_alloc(ARENA_HOST, n * static_cast<u32>(sizeof(T)), 16));
}

// The handset's stack sizes stay in the task table; the host gives every stack at least
// RTK_HOST_MIN_STACK, because host code (and the sanitizers' frames) needs far more than the
// handset's 512 to 60,000 bytes. The user interface's task needs more again: on the host its
// vector-font engine is FreeType, whose glyph loading and hinting alone take tens of KiB.
u32 host_stack_size(u8 task, u32 handset_bytes) {
  const u32 floor = task == RTK00_FONT_ENGINE_TASK ? RTK00_FONT_ENGINE_HOST_STACK : RTK_HOST_MIN_STACK;
  return handset_bytes > floor ? handset_bytes : floor;
}

// A task stack above its guard page: the guard byte at its lowest address, zero above it.
// Returns its high end.
u8* new_stack(u32 bytes) { return RtkNewStack(bytes) + bytes; }

u32 init_kernel() {
  t_RtkInitPool* pools = arena_array<t_RtkInitPool>(CFG_NB_POOLS);
  for (u8 i = 0; i < CFG_NB_POOLS; ++i) {
    const t_cfg_PoolRow& row = a_cfg_Pools[i];
    const u32 bytes = RtkClusterPoolBytes(row.bytes, row.clusters);
    pools[i] = t_RtkInitPool{static_cast<u8*>(arena_alloc(ARENA_HOST, bytes, 8)), row.bytes, row.clusters, row.option};
    std::memset(pools[i].p_PtrOfPool, 0, bytes);
  }
  t_RtkInitDynPool* dyn = arena_array<t_RtkInitDynPool>(CFG_NB_DYN_POOLS);
  for (u8 i = 0; i < CFG_NB_DYN_POOLS; ++i) {
    const t_cfg_DynPoolRow& row = a_cfg_DynPools[i];
    dyn[i] = t_RtkInitDynPool{arena_array<t_HashMemCB>(row.classes), row.classes,
                              static_cast<u8*>(arena_alloc(ARENA_HOST, row.bytes, 8)), row.bytes, row.align32};
  }
  t_rtk_KernelInit init{};
  init.PtrMemoryPoolDescriptor = pools;
  init.PtrDynMemoryPoolDescriptor = dyn;
  init.rtkExceptionHandlerAdress = din4_1RtkException;
  init.DataAreaPtr = nullptr;
  init.rtkNbOfEnvelop = kNbEnvelopes;
  init.rtkNbOfPool = CFG_NB_POOLS;
  init.rtkNbOfDynPool = CFG_NB_DYN_POOLS;
  init.rtkNbOfSemaphor = RTK_NB_SEMAPHORES;
  init.rtkNbOfTask = RTK_NB_TASKS;
  init.rtkNbOfTimer = kNbTimers;
  return RtkInitKernel(&init, arena_array<t_RtkSemaphore>(RTK_NB_SEMAPHORES), arena_array<t_RtkEnvelop>(kNbEnvelopes),
                       arena_array<t_RtkTimer>(kNbTimers), arena_array<t_RtkPoolDesc>(CFG_NB_POOLS),
                       arena_array<t_RtkDynPoolDesc>(CFG_NB_DYN_POOLS));
}

// Creates task 0 and returns the high end of its stack.
u8* create_tasks() {
  u8* task0_top = nullptr;
  for (const t_cfg_TaskRow& t : a_cfg_Tasks) {
    const u32 bytes = host_stack_size(t.number, t.stack);
    u8* top = new_stack(bytes);
    t_rtk_TaskInit init{};
    init.rtkTaskStack = top;
    init.rtkTaskStackSize = bytes;
    init.rtkTaskNumber = t.number;
    init.rtkTaskPriority = t.priority;
    switch (t.kind) {
      case CFG_BACKGROUND:
        init.rtkStartAdress = nullptr;
        init.rtkTaskProcess = {RTK_PROCESS_NONE, RTK_INSTANCE_CONFIGURING};
        task0_top = top;
        break;
      case CFG_PROCESS_LOOP:
        init.rtkStartAdress = Rtk01_TaskEntry;
        init.rtkTaskProcess = {RTK_PROCESS_NONE, RTK_INSTANCE_NONE};
        break;
      case CFG_OWN_ENTRY:
        init.rtkStartAdress = t.own_entry != nullptr ? t.own_entry : Rtk01_TaskEntry;
        init.rtkTaskProcess = t.processes.count > 0 ? t_ProcessIdentityFields{t.processes.names[0], 0}
                                                    : t_ProcessIdentityFields{RTK_PROCESS_NONE, RTK_INSTANCE_NONE};
        break;
    }
    RtkInitTask(&init);
  }
  return task0_top;
}

const t_cfg_SemaphoreRange* semaphore_range(t_SemaphoreId id) {
  for (u32 i = 0; i < v_cfg_NbSemaphoreRanges; ++i) {
    if (id >= a_cfg_Semaphores[i].first && id <= a_cfg_Semaphores[i].last) return &a_cfg_Semaphores[i];
  }
  return nullptr;  // the table's checks exclude it
}

void init_semaphore(t_SemaphoreId id) {
  const t_cfg_SemaphoreRange* r = semaphore_range(id);
  RtkInitSem(id, r->initial, r->maximum);
}

void init_semaphores() {
  t_SemaphoreId id = 0;
  while (id < RTK_NB_SEMAPHORES) {
    const t_cfg_SemaphoreRun* down = nullptr;
    for (u32 i = 0; i < v_cfg_NbSemaphoresHighestFirst; ++i) {
      if (a_cfg_SemaphoresHighestFirst[i].first == id) down = &a_cfg_SemaphoresHighestFirst[i];
    }
    if (down == nullptr) {
      init_semaphore(id++);
      continue;
    }
    for (u32 k = down->last + 1u; k-- > down->first;) init_semaphore(static_cast<t_SemaphoreId>(k));
    id = static_cast<t_SemaphoreId>(down->last + 1);
  }
}

u32 count_built() {
  u32 n = 0;
  for (const t_cfg_ProcessRow& p : a_cfg_Processes) n += p.build != CFG_NOT_BUILT ? 1 : 0;
  return n;
}

}  // namespace

void Rtk00Go() {
  // 1. Settings, counts, contexts and trace points.
  v_RtkInitFlag = 1;
  v_Rtk_DebugLevel = RTK_DEBUG_LEVEL;
  p_RtkProcessTracePoint1 = nullptr;
  p_RtkProcessTracePoint2 = nullptr;
  for (const t_cfg_ProcessRow& p : a_cfg_Processes) {
    if (p.build == CFG_FSM) *p.fsm = t_FsmCtx{};
  }
  v_NbProcessInSys = RTK_NB_PROCESSES_IN_SYS;
  v_NbProcess = RTK_NB_PROCESS_ENTRIES;

  // 2-4. Pools and the kernel.
  if (const u32 r = init_kernel(); r != RTK_OK) machine_fatal("Rtk00Go: RtkInitKernel returned %u", r);

  // 5-7. Tasks, pool settings, mailboxes.
  u8* task0_top = create_tasks();
  v_DefaultDynPool = 0;
  v_DefaultDynPoolSmallReq = 512;
  v_ReservedPoolsNb = 6;
  v_NonReservedPoolsNb = 21;
  v_LogNonReservedPoolsNb = 5;
  for (u8 t = 1; t < RTK_NB_TASKS; ++t) RtkInitMailBox(t);

  // 8-10. Process table, initial instances, semaphores.
  Rtk06_1CreateRamProcessTable(0);
  for (u32 i = 0; i < v_cfg_NbInitialInstances; ++i) {
    t_ProcessInstance instance = 0;
    const t_ProcessName p = a_cfg_InitialInstances[i];
    // A process whose subsystem is not built yet has no instance to create.
    if (a_cfg_Processes[p].build == CFG_FSM) Rtk05_3CreateProcessInstance(p, &instance);
  }
  init_semaphores();

  // 11. The start-up code's semaphore initialisation (the file-system layer) and the trace points.
  v_Rtk_EnableReplaceProcess = 0;
  din4_2InitSem();
  p_RtkProcessTracePoint1 = tra0_7TraceSysP1;
  p_RtkProcessTracePoint2 = tra0_6TraceSysP2;
  v_Rtk_EnableReplaceProcess = 1;

  // 12. Start everything; the background task lets the tasks run.
  RtkEnterRegion();
  for (u8 t = 1; t < RTK_NB_TASKS; ++t) RtkStartTask(t);
  v_Rtk_EnableTimer = 0;
  v_RtkInitFlag = 0;
  tra1_3trace(TRA_INDEX_STARTUP, "configured: %u cluster pools, %u dynamic pools, %u semaphores, %u timers, %u envelopes, "
              "%u tasks, %u of %u processes built",
              CFG_NB_POOLS, CFG_NB_DYN_POOLS, RTK_NB_SEMAPHORES, kNbTimers, kNbEnvelopes, RTK_NB_TASKS, count_built(),
              RTK_NB_PROCESSES_IN_SYS);
  Rtk07_ActivateTask0(task0_top, Task0);
}
