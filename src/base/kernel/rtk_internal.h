// Shared between the kernel's own files: the task descriptor, the scheduler and object
// globals, the numbers used in misuse reports, and the small internal routines that one
// kernel file offers another. Not a public interface (tests reach it through
// rtk_test_access.h).
//
// Concurrency: one core. Kernel state is changed only with interrupt requests masked
// (mc_rtk_save_disable_int), never with fast interrupts masked; fast-interrupt handlers
// may not call the kernel. Interrupt handlers run counted as a region, so a wake-up
// inside one only asks for the switch, which the interrupt exit makes.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"
#include "platform/cpu.h"
#include "rtk_trace.h"

// ---- task descriptor ---------------------------------------------------------------------
// A counted queue of mailbox elements (cluster headers of messages, expired timers). The
// elements are linked through the link word at offset 4 of each element (see rtk70mbx.cpp).
typedef struct st_rtk_CounterQueue {
  u8* p_First;
  u8* p_Last;
  u16 v_NumberMsgInQueue;
} t_rtk_CounterQueue;

typedef struct st_rtk_AssociatedQueues {
  t_rtk_CounterQueue s_NormalQueue;     // messages and expired timers in delivery order
  t_rtk_CounterQueue s_MemorisedQueue;  // objects saved by the process being dispatched
} t_rtk_AssociatedQueues;

typedef struct st_RtkQueueTask {
  t_rtk_AssociatedQueues s_MsgQueue;
  u16 v_MaxNumberMsgMailbox;            // most objects queued at once (normal + memorised)
} t_RtkQueueTask;

// The saved context. On the handset this is the stack pointer of the registers pushed on
// the task's stack; here it is the virtual processor's context of the task's fiber.
typedef struct st_RtkReg {
  CpuContext s_Context;
  u8* p_TopOfStack;   // lowest address of the stack, where the guard byte lies
  u32 v_StackSize;
} t_RtkReg;

constexpr u8 RTK_TASK_CREATED = 0x01;
constexpr u8 RTK_TASK_STARTED = 0x02;
constexpr u8 RTK_TASK_SUSPENDED = 0x08;
constexpr u8 RTK_TASK_WAITING = 0x10;
constexpr u8 RTK_TASK_READY = RTK_TASK_CREATED | RTK_TASK_STARTED;  // exactly this value

typedef struct st_Rtktaskdesc {
  st_Rtktaskdesc* p_PtrNext;                // next task of lower priority
  t_RtkReg s_Reg;
  t_RtkQueueTask s_MbxQueue;                // the task's mailbox
  u32 v_Waited_Event;                       // bits the task waits for; 0 when not waiting
  u32 v_Set_Event;                          // bits that are set
  t_ProcessIdentityFields s_CurrentProcess;
  u8 v_Prio;
  u8 v_Id;                                  // task number
  u8 v_Task_State;                          // RTK_TASK_* bits
  void (*p_Entry)();                        // host: the entry the task's fiber starts
  char a_Name[12];                          // host: "task 12", for platform reports
} t_RtkTaskDesc;

// ---- misuse reports: kernel file and function numbers ---------------------------------------
enum RtkFile : u8 {
  RTK_FILE_TASK_ENTRY = 1,
  RTK_FILE_PROCESS = 5,
  RTK_FILE_PROCESS_TABLE = 6,
  RTK_FILE_SWITCH = 7,
  RTK_FILE_INIT = 10,
  RTK_FILE_EVENTS = 20,
  RTK_FILE_REGIONS = 30,
  RTK_FILE_SEMAPHORES = 40,
  RTK_FILE_MEMORY = 50,
  RTK_FILE_QUEUES = 60,
  RTK_FILE_ENV_QUEUES = 61,
  RTK_FILE_SAVED = 62,
  RTK_FILE_MAILBOXES = 70,
  RTK_FILE_TIMERS = 80,
  RTK_FILE_TASKS = 90,
};

// Function numbers within a file. Numbered calls (Rtk05_2..., Rtk50_11...) use their number;
// the others are numbered here.
enum RtkFunction : u8 {
  // file 5
  RTK_FN_RUN_PROCESS = 1,
  RTK_FN_SEND_MSG = 2,
  RTK_FN_SEND_MSG_PRIO = 5,
  RTK_FN_SEND_FILLED = 10,
  RTK_FN_SEND_FILLED_PRIO = 11,
  RTK_FN_CREATE_INSTANCE = 3,
  RTK_FN_DELETE_INSTANCE = 4,
  RTK_FN_SET_USER_DATA = 6,
  RTK_FN_GET_INSTANCE = 7,
  RTK_FN_GET_PRECEDENT_STATE = 8,
  RTK_FN_GET_ACTIVE_STATE = 9,
  RTK_FN_GET_INSTANCE_STATE = 13,
  // file 6
  RTK_FN_CREATE_RAM_TABLE = 1,
  RTK_FN_REPLACE_PROCESS = 2,
  RTK_FN_DETERMINE_TASK = 3,
  // file 62
  RTK_FN_SAVE_MSG_QUEUE = 1,
  // file 7: the context switch; interrupt entry and exit use 13 (interrupted code ran in
  // interrupt mode) or 14 (it did not)
  RTK_FN_ACTIVATE_TASK = 1,
  RTK_FN_IRQ_NESTED = 13,
  RTK_FN_IRQ_FROM_TASK = 14,
  // file 10
  RTK_FN_INIT_KERNEL = 1,
  // file 20
  RTK_FN_SET_EVENT = 1,
  RTK_FN_WAIT_EVENTS = 2,
  // file 30
  RTK_FN_ENTER_REGION = 1,
  RTK_FN_LEAVE_REGION = 2,
  // file 40
  RTK_FN_INIT_SEM = 1,
  RTK_FN_SEM_CONSUME = 2,
  RTK_FN_SEM_PRODUCE = 3,
  RTK_FN_SEM_TEST_CONSUME = 4,
  RTK_FN_SEM_TEST = 5,
  // file 50 (numbered calls keep their number: 1 release of a dynamic block, 7 to 32)
  RTK_FN_RELEASE_DYN = 1,
  RTK_FN_GET_DYN = 11,
  RTK_FN_REALLOC_DYN = 12,
  RTK_FN_GET_MEMORY = 40,
  RTK_FN_RELEASE_MEMORY = 41,
  RTK_FN_LINK_MEMORY = 42,
  RTK_FN_GET_POOL_MEMORY = 43,
  RTK_FN_GET_POOL_MEMORY_NO_TRAP = 44,
  RTK_FN_IS_MEMORY = 45,
  // file 60 and 61
  RTK_FN_QUEUE = 1,
  RTK_FN_QUEUE_FIRST = 2,
  RTK_FN_INSERT_QUEUE = 3,
  RTK_FN_QUICK_INSERT_QUEUE = 4,
  // file 70
  RTK_FN_SEND = 1,
  RTK_FN_SEND_WITH_PRIO = 2,
  RTK_FN_RECEIVE = 3,
  RTK_FN_TEST_RECEIVE = 4,
  RTK_FN_NUMBER_MSG = 5,
  RTK_FN_INIT_MAILBOX = 6,
  RTK_FN_WAIT_EV_SYS_MSG = 7,
  RTK_FN_MAX_MSG_IN_MAILBOX = 11,
  // file 80
  RTK_FN_START_TIMER = 1,
  RTK_FN_STOP_TIMER = 2,
  RTK_FN_CLEAR_TIMER = 3,
  RTK_FN_TIMER_EXTRACT = 4,
  // file 90
  RTK_FN_INIT_TASK = 1,
  RTK_FN_START_TASK = 2,
  RTK_FN_SUSPEND_TASK = 3,
  RTK_FN_RESUME_TASK = 4,
};

// Reports a misuse (fatal unless error 137) with the source of the running code.
void Rtk91_Report(u8 file, u8 function, u8 error);

// ---- scheduler globals ---------------------------------------------------------------------------
extern t_RtkTaskDesc a_Rtk_TaskDesc[RTK_NB_TASKS];
extern u8 v_RtkNbTask;
extern t_RtkTaskDesc* p_Rtk_PtrHighPrio;     // head of the priority list
extern t_RtkTaskDesc* p_Rtk_PtrCurrentTask;
extern t_RtkTaskDesc* p_Rtk_PtrNextTask;     // the task to switch to
extern u8 v_Rtk_RegionCount;                 // region nesting (interrupts count as one)
extern u8 v_Rtk_Reschedule;                  // a switch was asked for inside a region
extern t_RtkExceptionHandler ExcptHandler;
extern u32 Rtk_ImageInt;                     // status at initialisation, both masks clear
extern const u8 v_RtkSrIntDisableMask;       // 0x80: kernel sections mask IRQ only
extern const u32 v_InterruptStackSize;
extern u8* InterruptStack;                   // lowest byte: the guard byte
extern u8* p_Rtk_InterruptStackTop;
extern void (*p_Rtk_IRQ_SwitchAddress)();    // the interrupt exit in use
extern u8 v_Rtk_IRQ_Index;                   // interrupt nesting depth
extern u32 v_Rtk_Sniffer;                    // debugging: the running task
extern u32 v_Rtk_SnifferProcesses;           // debugging: (process name << 16) | task
extern t_RtkIrqDispatcher p_Rtk_InterruptHandler_IRQ;

inline bool Rtk30_IsReady(const t_RtkTaskDesc* t) { return t->v_Task_State == RTK_TASK_READY; }
// First ready task at or after `from` in the priority list (the background task ends it).
t_RtkTaskDesc* Rtk30_FirstReady(t_RtkTaskDesc* from);
// A blocking call may wait: a current task other than the background task, no region,
// not in interrupt mode.
bool Rtk30_CanBlock();
// Makes `next` run now, or, inside a region, asks for the switch at its end.
void Rtk30_SwitchOrAsk(t_RtkTaskDesc* next);
// The context switch to p_Rtk_PtrNextTask (interrupt requests masked by the caller).
void Rtk07_ActivateTask();
bool Rtk07_InInterruptMode();
void Rtk07_TargetSpecificInit();
// Prepares the task's fiber to start its entry with the given status word.
void Rtk90_InitContext(t_RtkTaskDesc* task, u32 status);
void Rtk31_Sniffer();
void Rtk3_Schedule(t_RtkTaskDesc* from);
u8 Rtk30_PreemptionAsked();

// Waking and blocking (interrupt requests masked by the caller).
// Sets `bits` in the task's event word; a task that waited for one of them stops waiting
// and, when it is ready and of higher priority than the current task, runs at once (or at
// the end of the region).
void Rtk20_WakeTask(t_RtkTaskDesc* task, u32 bits);
// Waits until one of `mask` is set in the current task's event word (the caller checked
// that it may block). Returns the set bits of the mask.
u32 Rtk20_WaitEvents(u32 mask);

// ---- kernel objects --------------------------------------------------------------------------
extern u16 v_RtkNbSem;
extern t_RtkSemaphore* p_Rtk_Semaphores;
extern t_SemaphoreId v_dbg_rtk_ID;
extern u16 v_RtkNbEnv;
extern t_RtkEnvelop* p_Rtk_PtrFirstFreeEnv;
t_RtkEnvelop* Rtk61_TakeEnvelope();  // null when none is free
void Rtk61_GiveEnvelope(t_RtkEnvelop* env);

// ---- mailboxes -----------------------------------------------------------------------------------
extern u8 v_MbxMsgCountingEnabled;
extern u32 v_dbg_rtk_last_runtime[RTK_NB_TASKS];
// The link word of a mailbox element (cluster header or timer), at offset 4.
u32 Rtk70_LinkWord(const u8* element);
void Rtk70_SetLinkWord(u8* element, u32 word);
u8* Rtk70_Next(const u8* element);  // null at the end of a list
// Takes the head of the task's normal queue (clears the mailbox event when it empties);
// null when empty. `kind` receives the element's kind bit; the element comes back with
// its link word all-ones.
u8* Rtk70_DequeueNormal(t_RtkTaskDesc* task, u8* kind);
// Unlinks one element from a queue of the task's mailbox; false when it is not there.
bool Rtk70_RemoveElement(t_RtkTaskDesc* task, t_rtk_CounterQueue* queue, u8* element);
// Queues an expired timer at the tail of a mailbox (no checks), with the wake-up rule.
u32 RtkTimerSend(t_Mailbox_id mailbox, t_RtkTimer* timer);
void Rtk70_UpdateMaxCount(t_RtkTaskDesc* task);

// ---- process table -----------------------------------------------------------------------------
// The RAM copy of the process table (kernel/rtk_config.h); every lookup uses it.
extern t_ProcessTaskSpecification s_ProcessImplementationTable[RTK_NB_PROCESS_ENTRIES];
// The instance context with the given number, or null.
t_InstanceCtx* Rtk05_FindInstance(const t_FsmCtx* fsm, t_ProcessInstance instance);

// ---- memory ----------------------------------------------------------------------------------------
// Header of a dynamic-pool block, 64 bytes before its usable bytes. Neighbour and
// size-class links are bus addresses (0: none).
typedef struct st_RtkDynBlock {
  u16 v_HdrCtlWord;            // always RTK_DYN_CTL_WORD; anything else: damaged
  u8 v_HashMemberIndex;        // size class while free
  u8 v_DummyFill;
  u32 p_NextBlock;             // address neighbours (the pool's end block last)
  u32 p_PrevBlock;
  u32 p_HashNextBlock;         // size-class list while free
  u32 p_HashPrevBlock;
  u32 v_dyn_BlockSize;         // usable bytes
  u8 v_DummyFill1[28];
  t_RtkCluster s_DynCluster;   // pool type 2; pool 255 and link count 1 mark the end block
} t_RtkDynBlock;
static_assert(sizeof(t_RtkDynBlock) == 64, "the dynamic block header is 64 bytes");

constexpr u16 RTK_DYN_CTL_WORD = 0xA5A5;
constexpr u32 RTK_DYN_HEADER = sizeof(t_RtkDynBlock);
constexpr u32 RTK_DYN_MIN_SPLIT = RTK_DYN_HEADER + 12;  // smallest remainder worth a block
constexpr u8 RTK_DYN_END_POOL = 255;

extern u8 v_RtkNbPool;
extern u8 v_RtkNbDynPool;
extern t_RtkPoolDesc* p_Rtk_PoolDesc;
extern t_RtkDynPoolDesc* p_Rtk_DynPoolDesc;
extern u8* p_Rtk_ClusterMemStart;  // bounds of the cluster-pool memory
extern u8* p_Rtk_ClusterMemEnd;
extern u8* p_Rtk_DynMemStart;      // bounds of the dynamic-pool memory
extern u8* p_Rtk_DynMemEnd;
extern u32 v_Rtk_MemoryLengthRequired;
extern u32 v_dbg_rtk_DynLength;
extern u8 vl_unconditinal_alloc_to_default_pool;

void Rtk50_InitPools(const t_rtk_KernelInit* init, t_RtkPoolDesc* pools);
u32 Rtk50_InitDynPools(const t_rtk_KernelInit* init, t_RtkDynPoolDesc* pools);
bool Rtk50_InDynMemory(const void* p);
t_RtkDynBlock* Rtk50_DynBlockOf(const void* block);  // header of a dynamic block's usable bytes
// Returns a dynamic block whose link count dropped to 0 to its pool (interrupt requests
// masked by the caller): 10, or 87 / 243 after a report.
u32 Rtk50_01ReleaseDynMemory_ClusterDebug(u32 caller, t_RtkCluster* header);

// The allocation entries with the caller's address (what the headers record).
void* RtkGetMemory_ClusterDebug(u32 caller, u32 size);
void* RtkGetMemoryNoTrap_ClusterDebug(u32 caller, u32 size);
u32 RtkReleaseMemory_ClusterDebug(u32 caller, void* block);
u32 RtkLinkMemory_ClusterDebug(u32 caller, void* block);
void* RtkGetPoolMemory_ClusterDebug(u32 caller, u8 pool);
void* RtkGetPoolMemoryNoTrap_ClusterDebug(u32 caller, u8 pool);
void* Rtk50_11GetDynMemory_ClusterDebug(u32 caller, u32 pool_word, u32 size);
void* Rtk50_12DynReallocBlock_ClusterDebug(u32 caller, void* block, u32 new_size, u8 report);

// ---- timers ----------------------------------------------------------------------------------------
extern u8 v_RtkNbTimer;
extern u32 v_Rtk_TickCounter;
void Rtk80_InitTimers(t_RtkTimer* timers, u8 count);
// Moves an expired timer element to the free list (report 135 when it is not expired).
u32 Rtk80_ClearElement(t_RtkTimer* timer);

// Caller address recorded in block headers (low 32 bits of the host code address).
#define RTK_CALLER() static_cast<u32>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)))
