// The kernel's vocabulary: how processes are addressed, what a message header and a
// state row are, what a task loop receives, and the small kernel objects that callers
// hold (cluster headers, block and envelope queues).
//
// Every subsystem includes this through kernel/rtk.h. Layouts that hold a RAM address in a
// 32-bit word (cluster headers, dynamic block headers, timer elements) keep the handset's
// sizes: those objects live in the low arena, where bus_addr() fits an address in a u32.
#pragma once

#include <cstdint>

#include "base/names.h"
#include "base/types.h"

// ---- process addressing ----------------------------------------------------------------
typedef u8 t_ProcessName;        // 0..205 are table indices
typedef u8 t_ProcessInstance;    // 0..254
typedef u16 t_ProcessIdentity;   // low byte process name, high byte instance
typedef u8 t_Mailbox_id;         // equals the number of the task that owns the mailbox
typedef u16 t_SemaphoreId;       // 0..486
typedef u32 t_TimerID;           // by convention (t_ProcessIdentity << 16) | operation
typedef u16 t_OperationType;

typedef struct st_ProcessIdentityFields {
  u8 v_ProcessName;
  u8 v_FsmInstance;
} t_ProcessIdentityFields;

// Reserved identities reported by Rtk05_12GetCurrentProcessIdentity.
constexpr u8 RTK_PROCESS_NONE = 255;           // name while no handler runs
constexpr u8 RTK_INSTANCE_CONFIGURING = 253;   // the kernel is being configured
constexpr u8 RTK_INSTANCE_INTERRUPT = 254;     // called from an interrupt handler
constexpr u8 RTK_INSTANCE_NONE = 255;          // a process loop between two handlers

// ---- messages ----------------------------------------------------------------------------
// At the start of every message. v_Length is preset by the allocator to the requested
// size; the send calls never change it.
typedef struct st_MsgHeader {
  u16 v_Length;
  t_ProcessIdentity s_Transmitter;
  t_ProcessIdentity s_Receiver;
  t_OperationType v_OperationType;
} t_MsgHeader;

// ---- what a task loop receives -----------------------------------------------------------
constexpr u8 RTK_OBJ_MESSAGE = 0;
constexpr u8 RTK_OBJ_TIMER = 1;
constexpr u8 RTK_OBJ_EVENT = 255;

typedef struct st_RtkObject {
  union {
    t_TimerID v_TimerID;             // v_TypeOfObj 1: the expired timer
    t_MsgHeader* p_MessageAddress;   // v_TypeOfObj 0: the message
    u16 v_UserEvent;                 // v_TypeOfObj 255: the set waited user events
  } u_ReceivedObj;
  u32 v_UserData;                    // the instance's user data during dispatch
  u16 v_UserEventMask;               // user events the task waits for
  u8 v_TypeOfObj;                    // RTK_OBJ_*
} t_RtkObject;
typedef t_RtkObject t_FsmObject;     // the same record as state-machine handlers see it

// ---- state machines ----------------------------------------------------------------------
struct st_OperationDescriptor;
typedef const st_OperationDescriptor* (*t_FsmFunction)(t_FsmObject* obj);

// One row of a state. A state is a constant array of rows ended by an RTK_OP_DEFAULT row.
typedef struct st_OperationDescriptor {
  union {
    t_FsmFunction p_Function;                    // the handler
    const t_OperationType* p_OpTypeToMemorize;   // RTK_OP_SAVE rows: list ended by 0xFFFF
  } u_FsmPtr;
  const st_OperationDescriptor* NextState;       // null: stay; RTK_NEXT_STATE_FROM_HANDLER
  t_OperationType s_OperationType;
} t_OperationDescriptor;

constexpr t_OperationType RTK_OP_DEFAULT = 0xFFFF;   // ends the table, matches every operation
constexpr t_OperationType RTK_OP_SAVE = 0xFFFE;      // save (defer) the listed operations
constexpr t_OperationType RTK_OP_CONTINUE = 0xFFFD;  // go on in the rows NextState points to
constexpr t_OperationType RTK_OP_LIST_END = 0xFFFF;  // ends a save list

// A handler row of a state table: the operation, its handler and the next state (null:
// stay in the state).
#define RTK_FSM_ROW(handler, next, operation) {{.p_Function = (handler)}, (next), (operation)}

// The default row of a state that expects nothing else: the operation is dropped and the
// process loop traces it as not expected in that state ("MIS{s_mis_Idle} 0x1234 ... not
// expected").
const st_OperationDescriptor* Rtk05_UnexpectedOperation(t_FsmObject* obj);
#define RTK_FSM_UNEXPECTED_ROW RTK_FSM_ROW(Rtk05_UnexpectedOperation, nullptr, RTK_OP_DEFAULT)

// NextState value meaning "the state the handler returns" (the all-ones pointer).
inline const t_OperationDescriptor* const RTK_NEXT_STATE_FROM_HANDLER =
    reinterpret_cast<const t_OperationDescriptor*>(UINTPTR_MAX);

// ---- processes and tasks -----------------------------------------------------------------
typedef struct st_InstanceCtx {
  st_InstanceCtx* p_Next;                        // sorted by ascending instance number
  const t_OperationDescriptor* p_ActiveState;
  const t_OperationDescriptor* p_PrecedentState;
  u32 v_InstanceUserData;
  u8 v_Instance_id;
} t_InstanceCtx;

typedef struct st_FsmCtx {
  const t_OperationDescriptor* p_ActiveState;     // of the instance being dispatched
  const t_OperationDescriptor* p_PrecedentState;
  t_InstanceCtx* p_InstanceCtxTop;                // head of the instance list
  u8 v_RunningInstance_id;                        // the instance dispatched last
} t_FsmCtx;

constexpr u8 RTK_PROCESS_FUNCTION = 0;  // v_ProcessType: a plain function
constexpr u8 RTK_PROCESS_FSM = 1;       // v_ProcessType: a state machine

// The names of a process for the trace: its own, its states' (each state by its first
// row) and those of the operations it receives. The process loop traces every change of
// state and every operation a state does not expect by these names.
typedef struct st_StateName {
  const t_OperationDescriptor* p_State;
  const char* p_Name;
} t_StateName;
typedef struct st_ProcessNames {
  const char* p_Process;                   // "MIS"
  std::span<const t_StateName> s_States;
  std::span<const t_NameRow> s_Operations;  // its own operations
  std::span<const t_NameRow> s_Interface;   // those of an interface it serves or uses (MIS's)
} t_ProcessNames;

typedef struct st_ProcessDescriptor {
  union {
    t_FsmCtx* p_FsmPointer;
    u32 (*p_CFunction)(t_RtkObject* obj);
  } u_PtrProcess;
  const t_OperationDescriptor* v_InitialState;
  u8 v_ProcessType;
  t_ProcessName v_ProcessName;
  const t_ProcessNames* p_Names;         // null: the trace shows numbers
} t_ProcessDescriptor;

typedef struct st_TaskDescriptor {
  const t_ProcessDescriptor* p_AllProcessDescriptors;  // index = process number in the task
  u8 s_TaskNumber;
  t_Mailbox_id s_TaskMbx_id;
  u8 v_NbProcessDescriptors;
} t_TaskDescriptor;

typedef struct st_ProcessTaskSpecification {
  const t_TaskDescriptor* p_TaskDescriptors;  // null: no such process
  u8 v_ProcessNumberInTask;
} t_ProcessTaskSpecification;

// ---- task event bits -----------------------------------------------------------------------
constexpr u32 RTK_EVENT_MAILBOX = 0x20000000;    // a message or timer waits in the mailbox
constexpr u32 RTK_EVENT_SEMAPHORE = 0x02000000;  // a semaphore was granted
constexpr u32 RTK_EVENT_USER_MASK = 0x0000FFFF;  // user events of the process loop
// User events of a task shared among its first four processes.
inline constexpr u16 a_ProcessMask[4] = {0x000F, 0x00F0, 0x0F00, 0xF000};

// ---- memory blocks and queues ---------------------------------------------------------------
// The 12-byte header before the usable bytes of every cluster (and at the end of every
// dynamic block header). Addresses are bus addresses (low arena).
typedef struct st_RtkCluster {
  u8 v_PoolNumber;
  u8 v_Linkcounter;   // references; 0 = free
  u8 v_PoolType;      // RTK_POOL_TYPE_*
  u8 v_EmptyPool;     // 255: served by the best-fitting pool, else that (empty) pool's number
  u32 p_PtrNext;      // link word: free-list successor while free, RTK_LINK_NOT_QUEUED while
                      // allocated and in no queue, next element | kind bit while queued
  u32 ProgCounter;    // low 32 bits of the code address that last took, linked or released it
} t_RtkCluster;
static_assert(sizeof(t_RtkCluster) == 12, "the cluster header is 12 bytes");

constexpr u8 RTK_POOL_TYPE_CLUSTER = 1;
constexpr u8 RTK_POOL_TYPE_DYNAMIC = 2;
constexpr u32 RTK_LINK_NOT_QUEUED = 0xFFFFFFFF;
constexpr u32 RTK_LINK_KIND_TIMER = 1;  // bit 0 of a mailbox link word

// A queue of blocks linked through their cluster headers.
typedef struct st_RtkQueue {
  t_RtkCluster* p_First;
  t_RtkCluster* p_Last;
} t_RtkQueue;

struct st_Rtktaskdesc;

// One envelope carries one pointer in an envelope queue or one waiting task of a semaphore.
typedef struct st_RtkEnvelop {
  union {
    st_Rtktaskdesc* p_Task;
    t_TimerID v_TimerID;
    void* p_Obj;
  } u_obj;
  st_RtkEnvelop* p_PtrNext;
} t_RtkEnvelop;

typedef struct st_RtkQueueEnv {
  t_RtkEnvelop* p_First;
  t_RtkEnvelop* p_Last;
} t_RtkQueueEnv;

// Statistics of a dynamic pool (Rtk50_15DynPoolInformation).
typedef struct st_RtkDynPoolInfo {
  u32 v_BlockMaxSize;         // largest (rounded) request served
  u32 v_MaxFreeClusterSize;   // largest free block, as last computed by Rtk50_26MaxFreeToSize
  u16 v_NrFreeClusters;       // free blocks
  u16 v_MaxSearchLoops;       // most size classes examined for one request
  u32 v_MaxUsedMem;           // most bytes in use at once
  u32 v_MinLastBlock;         // smallest size seen of the free block at the top of the pool
  u32 v_SizeForMinLastBlock;  // free bytes at that moment
} t_RtkDynPoolInfo;

typedef struct st_RtkClustInfo {
  u32 v_ClusterLength;
  u16 v_NbCluster;
} t_RtkClustInfo;

// The registered misuse handler: fatal flag (1 fatal, 0 not) and the report word
// (source << 24) | (file << 16) | (function << 8) | error.
typedef void (*t_RtkExceptionHandler)(u8 fatal, u32 word);
