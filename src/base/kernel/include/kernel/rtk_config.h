// Kernel configuration and start: what the generated configuration (and a test that sets
// up its own kernel) needs to create pools, semaphores, envelopes, timers and tasks and
// to hand the processor to the background task.
//
// The configuration owns the memory: pools, the timer array and task stacks lie in the
// low arena (arena_alloc(ARENA_HOST, ...)) because their addresses travel in 32-bit link
// words. Task stacks are at least RTK_HOST_MIN_STACK bytes on the host (host code needs
// far more than the handset's sizes) and keep the guard byte RTK_STACK_GUARD at their
// lowest address.
#pragma once

#include <array>

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u8 RTK_STACK_GUARD = 0x55;
constexpr u32 RTK_HOST_MIN_STACK = 64 * 1024;
// A stack of `bytes` from the host arena, page-aligned above an inaccessible guard page:
// the guard byte at its lowest address, zero above it. Returns its lowest address.
u8* RtkNewStack(u32 bytes);
constexpr u8 RTK_DEBUG_LEVEL = 2;  // the only configuration level the kernel accepts

// ---- kernel objects whose arrays the configuration provides -------------------------------
typedef struct st_RtkSemaphore {
  t_RtkEnvelop* p_FirstEnv;  // FIFO of waiting tasks
  t_RtkEnvelop* p_LastEnv;
  s16 v_CurrentValue;        // negative: minus the number of waiting tasks
  s16 v_MaxValue;
} t_RtkSemaphore;

// One timer element. p_PtrNext sits at the same offset as a cluster header's link word, so
// that a mailbox queue links messages and expired timers alike.
typedef struct st_RtkTimer {
  t_TimerID v_TimerID;
  u32 p_PtrNext;         // mailbox link word while queued (bit 0 set: a timer)
  u32 v_Counter;         // ticks after the previous element of the running list
  u32 v_CounterInitial;  // duration it was started with (one-shot: plus one tick)
  u32 v_Precision;       // ticks it may fire late so that the handset sleeps longer
  u16 v_NextPtrTimer;    // next element of its list, byte offset from the first element;
                         // 0xFFFF ends a list
  u8 v_TaskId;           // the mailbox that receives the expiry
  u8 v_TypeOfTimer;      // 0 one-shot, otherwise periodic
} t_RtkTimer;

typedef struct st_RtkPoolDesc {
  t_RtkCluster* p_First;      // first free cluster (free clusters form a FIFO)
  u16 v_NbCluster;
  u8 v_ReservedOption;        // 0 reserved pool, 1 general pool
  u32 v_ClusterLength;        // usable bytes, multiple of 4
  u32 v_MinSize;              // smallest request this pool was chosen for (all-ones: none)
  u32 v_MaxSize;              // largest request this pool was chosen for
  u16 v_NeededClusters;       // clusters in use that were asked of this pool
  u16 v_MaxNeededClusters;
  t_RtkCluster* p_Last;       // last free cluster
  u8* p_Memory;               // the pool's clusters, [p_Memory, p_MemoryEnd): lets a
  u8* p_MemoryEnd;            // release check that a header lies on a cluster boundary
} t_RtkPoolDesc;

struct st_RtkDynBlock;

// Head of one size class of a dynamic pool: class i holds free blocks of 2^i..2^(i+1)-1 bytes.
typedef struct st_HashMemCB {
  st_RtkDynBlock* p_FirstFreeBlock;
  st_RtkDynBlock* p_LastFreeBlock;
  u16 v_NumBlocks;
  u16 v_MaxNumBlocks;
} t_HashMemCB;

typedef struct st_RtkDynPoolDesc {
  struct {
    t_HashMemCB* p_HashMember;  // the class heads
    u8 v_NumMembers;            // number of classes
    u8 v_FirstMemFree;          // lowest non-empty class (v_NumMembers when none)
    u8 v_LastMemFree;           // highest non-empty class (0 when none)
    u8 v_DummyFill;
  } s_HashTableCB;
  u32 v_InitialSize;            // usable bytes at initialisation
  u32 v_CurrentSize;            // free bytes (sum of the free blocks' sizes)
  st_RtkDynBlock* p_FirstBlock;
  t_RtkDynPoolInfo s_PoolInfo;
  u8 v_Pool32BytesAlign;
} t_RtkDynPoolDesc;

// ---- pool memory ---------------------------------------------------------------------------------
// Bytes one cluster of `length` usable bytes occupies: the length rounded up to 4 plus the
// 12-byte header, rounded up to 8. On the host a message may hold pointers and 64-bit
// values, so the usable part of every cluster is 8-byte aligned: the kernel places a pool's
// first header at 4 mod 8 and every stride is a multiple of 8.
constexpr u32 RtkClusterStride(u32 length) { return ((((length + 3u) & ~3u) + 12u) + 7u) & ~7u; }
// Bytes to give a cluster pool: its clusters, plus the up to 7 bytes the kernel may skip to
// place the first header at 4 mod 8.
constexpr u32 RtkClusterPoolBytes(u32 length, u16 clusters) { return clusters * RtkClusterStride(length) + 7u; }

// ---- configuration records -----------------------------------------------------------------
typedef struct st_RtkInitPool {
  u8* p_PtrOfPool;        // start of the pool's memory: RtkClusterPoolBytes(length, count) bytes
  u32 v_ClusterLength;    // usable bytes per cluster
  u16 v_NbOfCluster;
  u8 v_ReservedOption;    // 0 reserved pool, 1 general pool
} t_RtkInitPool;

typedef struct st_RtkInitDynPool {
  t_HashMemCB* p_HashMember;  // v_NumMembers class heads
  u32 v_NumMembers;
  u8* p_PtrOfPool;
  u32 v_InitialSize;          // bytes
  u8 v_Pool32BytesAlign;      // 1: blocks aligned to 32 bytes (otherwise 8 on the host)
} t_RtkInitDynPool;

typedef struct st_rtk_KernelInit {
  const t_RtkInitPool* PtrMemoryPoolDescriptor;        // cluster pools, general pools by size
  const t_RtkInitDynPool* PtrDynMemoryPoolDescriptor;
  t_RtkExceptionHandler rtkExceptionHandlerAdress;     // receives every misuse report
  void* DataAreaPtr;
  u16 rtkNbOfEnvelop;
  u16 rtkNbOfPool;
  u16 rtkNbOfDynPool;
  t_SemaphoreId rtkNbOfSemaphor;
  u8 rtkNbOfTask;                                      // at most RTK_NB_TASKS
  u8 rtkNbOfTimer;
} t_rtk_KernelInit;

typedef struct st_rtk_TaskInit {
  void (*rtkStartAdress)();                 // entry; never returns
  u8* rtkTaskStack;                         // high end of the stack
  t_ProcessIdentityFields rtkTaskProcess;   // identity reported while no handler runs
  u32 rtkTaskStackSize;
  u8 rtkTaskNumber;
  u8 rtkTaskPriority;                       // higher runs first; unique
} t_rtk_TaskInit;

// ---- settings the configuration writes -----------------------------------------------------
extern u8 v_Rtk_DebugLevel;          // must be RTK_DEBUG_LEVEL when RtkInitKernel runs
extern u8 v_RtkInitFlag;             // 1 while the configuration runs
extern u8 v_Rtk_EnableTimer;         // nonzero: RtkStartTimer does nothing
extern u8 v_DefaultDynPool;          // 0
extern u32 v_DefaultDynPoolSmallReq; // 512: smaller requests to the default pool go to pool 1
extern u8 v_ReservedPoolsNb;         // 6: pools taken only by number
extern u8 v_NonReservedPoolsNb;      // 21
extern u8 v_LogNonReservedPoolsNb;   // 5: general pools scanned linearly before bisecting

// ---- the process table ----------------------------------------------------------------------
// The constant process table of the configuration (one entry per process name; a null task
// descriptor: no such process). Rtk06_1CreateRamProcessTable copies it into the RAM table
// that every lookup uses, so that a process can be redirected at run time.
extern const std::array<t_ProcessTaskSpecification, RTK_NB_PROCESS_ENTRIES> s_ProcessImplementationTable_const;
u32 Rtk06_1CreateRamProcessTable(u32 ignored);
extern u16 v_NbProcess;                 // 206: size of the process table
extern u16 v_NbProcessInSys;            // 145: processes of the system
extern u8 v_Rtk_EnableReplaceProcess;   // 1 once the configuration is complete
// Process trace points, null when not installed: point 1 around every dispatch (again with
// v_UserData 1 after a handler ran), point 2 with every message sent to a process, point 3
// with the two names of every redirection.
//
// Point 1's first argument says why it is called; the others then describe the event for
// a state machine, states given by their index in the process's names (t_ProcessNames,
// 0xFFFF when the state has no name there):
//   RTK_TP1_DISPATCH      around a handler (a2, a3 unused)
//   RTK_TP1_STATE_CHANGE  after a handler moved the instance: a2 the receiver (name |
//                         instance << 8), a3 the state left << 16 | the state entered
//   RTK_TP1_UNEXPECTED    the state's default row dropped the object as not expected:
//                         a2 the receiver, a3 the state
extern void (*p_RtkProcessTracePoint1)(t_RtkObject* object, u32 a1, u32 a2, u32 a3);
constexpr u32 RTK_TP1_DISPATCH = 0;
constexpr u32 RTK_TP1_STATE_CHANGE = 1;
constexpr u32 RTK_TP1_UNEXPECTED = 2;
constexpr u32 RTK_STATE_NO_NAME = 0xFFFF;
// The index of a state in a process's names, RTK_STATE_NO_NAME when it has none.
u32 Rtk05_StateIndex(const t_ProcessDescriptor* process, const t_OperationDescriptor* state);
extern void (*p_RtkProcessTracePoint2)(t_MsgHeader* message);
extern void (*p_RtkProcessTracePoint3)(t_ProcessName from, t_ProcessName to);

// ---- calls -----------------------------------------------------------------------------------
// Resets every kernel object and global: a configuration starts from a clean kernel. Also
// installs the kernel's interrupt entry and exit on the virtual processor.
u32 RtkInitKernel(const t_rtk_KernelInit* init, t_RtkSemaphore* semaphores, t_RtkEnvelop* envelopes,
                  t_RtkTimer* timers, t_RtkPoolDesc* pools, t_RtkDynPoolDesc* dyn_pools);
u32 RtkInitTask(const t_rtk_TaskInit* task);
u32 RtkStartTask(u8 task);
// The first switch to the background task (task 0) on its stack; never returns. It runs
// `entry` in system mode with interrupt requests masked and fast interrupts enabled.
[[noreturn]] void Rtk07_ActivateTask0(u8* stack_top, void (*entry)());

// ---- interrupts ------------------------------------------------------------------------------
// The interrupt dispatcher that the kernel's IRQ entry calls (the interrupt controller's
// routing), set by the start-up or driver code. Null: the entry dispatches nothing.
typedef void (*t_RtkIrqDispatcher)();
void Rtk07_SetInterruptHandler_IRQ(t_RtkIrqDispatcher dispatcher);
// The kernel's IRQ entry (installed on the IRQ vector by RtkInitKernel) and the interrupt
// exit that runs when an interrupt returns.
void RawIntHandler_IRQ();
void exit_irq_fiq_not_masqued();
// 255 in interrupt or fast-interrupt mode or on the interrupt stack, else the running task.
u8 Rtk07_Determine_Source();
