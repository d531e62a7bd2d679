// The kernel calls used by every subsystem: messages and mailboxes, memory pools, timers,
// semaphores, events, regions, tasks and interrupt masking.
//
// Results: 10 (RTK_OK) for success; misuse is reported to the registered handler first and
// then returned (kernel/rtk_result.h). Interrupt handlers may send, set events, produce
// semaphores, start and stop timers and use the pools, but never block.
//
// Configuration and start (pools, tasks, the interrupt entry) are in kernel/rtk_config.h.
#pragma once

#include "base/types.h"
#include "kernel/rtk_result.h"
#include "kernel/rtk_types.h"

// ---- counts of the handset --------------------------------------------------------------
constexpr u8 RTK_NB_TASKS = 88;
constexpr u16 RTK_NB_SEMAPHORES = 487;
constexpr u8 RTK_NB_TIMERS = 126;
constexpr u16 RTK_NB_ENVELOPES = 862;
constexpr u16 RTK_NB_PROCESS_ENTRIES = 206;  // size of the process table
constexpr u16 RTK_NB_PROCESSES_IN_SYS = 145;
constexpr u32 RTK_TICK_US = 9230;            // one tick: two TDMA frames

// ---- process identities and messages -----------------------------------------------------
// Sends fill the header (transmitter first) and queue the message on the mailbox of the
// task hosting the receiver. The message stays the caller's when 1 is returned.
u32 Rtk05_2SendMsgToProcess(t_ProcessIdentity transmitter, t_ProcessIdentity receiver,
                            t_OperationType operation, void* message);
u32 Rtk05_5SendMsgPrioToProcess(t_ProcessIdentity transmitter, t_ProcessIdentity receiver,
                                t_OperationType operation, void* message);
u32 Rtk05_10SendFilledMsgToProcess(void* message);
u32 Rtk05_11SendFilledMsgPrioToProcess(void* message);
u32 Rtk05_12GetCurrentProcessIdentity(t_ProcessIdentityFields* identity);
u16 Rtk05_14GetNbProcesses();
u16 Rtk05_15GetNbProcessesInSys();
u8 Rtk05_16RealProcess(t_ProcessName name);
// The descriptor of a real process through the RAM table (its task's entry for the name,
// which for a redirected name is the entry of the process it was redirected to); null
// for a name that is not a real process.
const t_ProcessDescriptor* Rtk05_Descriptor(t_ProcessName name);
// The operation an object is dispatched as: a message's operation, the low half of a
// timer's identifier, 0xFFF0 for an event.
t_OperationType RtkObjectOperation(const t_RtkObject* object);
t_Mailbox_id Rtk06_3DetermineTaskNumber(t_ProcessName name);

// ---- the process loop ----------------------------------------------------------------------
// Every task that hosts processes runs Rtk05_1RunProcess over its constant descriptor: it
// takes the next message, expired timer or user event of the task, finds the process and
// instance it is for, runs the row of the instance's current state that the operation
// selects, moves the instance to its next state and releases the message. Objects saved by
// a state (0xFFFE rows) are offered again, in their saved order and ahead of everything
// else, after the instance's next change of state. Returns only after a fatal report:
// 1 (process descriptor of unknown type), 2 (unknown instance), 4 (object of unknown kind).
u32 Rtk05_1RunProcess(const t_TaskDescriptor* task);
// The loop's wait: blocks until a user event of object->v_UserEventMask is set or an
// object is in the mailbox, and fills the object (an event is kind RTK_OBJ_EVENT with the
// set waited bits, which stay set). Returns the dequeued mailbox element (the cluster
// header of a message, or the timer element), or null for an event or after a report
// (242 mailbox out of range, 241 no current task, a region, or another task's mailbox).
void* RtkWaitEvSysMsg(t_Mailbox_id mailbox, t_RtkObject* object);
// Defers an element (kind 0 message, 1 timer) to the current task's memorised queue;
// 115 when the message is still queued somewhere.
u32 RtkSaveMsgQueue(void* element, u8 kind);
// Puts the memorised queue back in front of the normal queue (the arguments are traced only).
u32 RtkRestoreMsgQueue(u32 traced1, u32 traced2);
// Saves the message a handler is holding: it is not released after the handler and comes
// back after the next change of state.
u32 RtkSaveMessage(void* message);

// ---- process instances (state-machine processes) --------------------------------------------
// 10, 1 (not a real state-machine process) or 3 (255 instances exist; *instance = 0). The
// new instance has the lowest free number and starts in the process's initial state.
u32 Rtk05_3CreateProcessInstance(t_ProcessName name, t_ProcessInstance* instance);
// 10, 1 (not a real state-machine process) or 2 (no such instance). What is queued or saved
// for the instance stays; the loop reports it (2) when it comes.
u32 Rtk05_4DeleteProcessInstance(t_ProcessName name, t_ProcessInstance instance);
// The value the loop hands the instance's handlers in v_UserData. 10 (also, doing nothing,
// for a plain-function process), 1 or 2.
u32 Rtk05_6SetProcessInstanceUserData(t_ProcessName name, t_ProcessInstance instance, u32 value);
// The instance dispatched last, and its previous and current state (a plain-function
// process leaves the out value unchanged). 10, or 1 for a name that is no real process.
u32 Rtk05_7GetProcessInstance(t_ProcessName name, t_ProcessInstance* instance);
u32 Rtk05_8GetPrecedentProcessState(t_ProcessName name, const t_OperationDescriptor** state);
u32 Rtk05_9GetActiveProcessState(t_ProcessName name, const t_OperationDescriptor** state);
// The current state of a given instance: 10, 1 or 2.
u32 Rtk05_13GetCurrentInstanceState(t_ProcessName name, t_ProcessInstance instance,
                                    const t_OperationDescriptor** state);
// From now on every message, timer and lookup for process a goes to the task and
// descriptor of process b (the receiver field keeps a). 10, or 1 when a or b is not a real
// process (the table is unchanged).
u32 Rtk06_2ReplaceProcess(t_ProcessName a, t_ProcessName b);

// ---- mailboxes ---------------------------------------------------------------------------
u32 RtkSend(t_Mailbox_id mailbox, void* message);          // at the tail
u32 RtkSendWithPrio(t_Mailbox_id mailbox, void* message);  // at the head
u32 RtkReceive(t_Mailbox_id mailbox, t_RtkObject* object);      // blocks
u32 RtkTestReceive(t_Mailbox_id mailbox, t_RtkObject* object);  // 113 when empty
constexpr u8 RTK_COUNT_NORMAL = 1;
constexpr u8 RTK_COUNT_MEMORISED = 2;
u16 RtkNumberMsgInMailBox(t_Mailbox_id mailbox, u8 flags);
u32 RtkInitMailBox(t_Mailbox_id mailbox);
void Rtk70_9DisableMailboxCounting();
void Rtk70_10EnableMailboxCounting(u8 reset);
u16 Rtk70_11MaxMsgInMailbox(t_Mailbox_id mailbox);
// Calls fn for each message queued in the mailbox's normal queue, from its head, skipping
// expired timers; for the fatal-error dump, which reads the frozen system (interrupts off).
typedef void (*t_RtkQueuedMsgFn)(const t_MsgHeader* message, void* arg);
void Rtk70_12WalkMailbox(t_Mailbox_id mailbox, t_RtkQueuedMsgFn fn, void* arg);
u32 RtkTraceInputMsg(t_RtkObject* object, u32 a1, u32 a2, u32 a3);

// ---- block queues (blocks linked through their cluster headers) ---------------------------
u32 RtkInitQueue(t_RtkQueue* queue);
u32 RtkQueue(t_RtkQueue* queue, void* block);
u32 RtkQueueFirst(t_RtkQueue* queue, void* block);
u32 RtkInsertQueue(t_RtkQueue* queue, void* queued_block, void* new_block);
u32 RtkQuickInsertQueue(t_RtkQueue* queue, void* queued_block, void* new_block);
void* RtkDeQueue(t_RtkQueue* queue, u32 ignored);
u32 RtkDeleteQueue(t_RtkQueue* queue, void* block);
u32 RtkQuickDeleteQueue(t_RtkQueue* queue, void* predecessor, void* block);
void* RtkTopQueue(t_RtkQueue* queue, t_RtkCluster** cursor);
void* RtkEndQueue(t_RtkQueue* queue, t_RtkCluster** cursor);
void* RtkNextQueue(t_RtkCluster** cursor);
void* RtkObjQueue(t_RtkCluster** cursor);

// ---- envelope queues (arbitrary pointers) --------------------------------------------------
u32 RtkInitQueueEnv(t_RtkQueueEnv* queue);
u32 RtkQueueEnv(t_RtkQueueEnv* queue, void* object);
u32 RtkQueueEnvFirst(t_RtkQueueEnv* queue, void* object);
u32 RtkInsertQueueEnv(t_RtkQueueEnv* queue, void* existing, void* object);
u32 RtkDeleteQueueEnv(t_RtkQueueEnv* queue, void* object);
void* RtkDeQueueEnv(t_RtkQueueEnv* queue, u32 ignored);
void* RtkTopQueueEnv(t_RtkQueueEnv* queue, t_RtkEnvelop** cursor);
void* RtkNextQueueEnv(t_RtkEnvelop** cursor);
void* RtkObjQueueEnv(t_RtkEnvelop** cursor);

// ---- memory pools ------------------------------------------------------------------------
// Cluster pools: the block's first 16 bits receive the requested size (a message header's
// v_Length). Dynamic pools: pool word = pool number | RTK_DYN_NO_REPORT | RTK_DYN_NO_STATS.
void* RtkGetMemory(u32 size);
// As RtkGetMemory, but when every fitting pool is empty it answers null without the misuse
// report: for callers that drop their work then (the trace's records).
void* RtkGetMemoryNoTrap(u32 size);
void* RtkGetPoolMemory(u8 pool);
void* RtkGetPoolMemoryNoTrap(u8 pool);
u32 RtkReleaseMemory(void* block);
u32 RtkLinkMemory(void* block);  // one more reference, for a party that keeps the block
constexpr u32 RTK_DYN_NO_REPORT = 0x8000;  // no report when the pool is exhausted
constexpr u32 RTK_DYN_NO_STATS = 0x4000;   // leave the maximum-used statistic alone
void* Rtk50_11GetDynMemory(u32 pool_word, u32 size);
void* Rtk50_12DynReallocBlock(void* block, u32 new_size, u8 report);
u32 RtkIsMemory(void* block);
u32 Rtk50_7UnusedCluster(u8 pool);
u32 Rtk50_8MinSizeUsedClusters(u8 pool);
u32 Rtk50_9MaxSizeUsedClusters(u8 pool);
u32 Rtk50_10UnusedStack(u8 task);
u32 Rtk50_13AvailableDynPoolSize(u8 pool);
u32 Rtk50_14InitialDynPoolSize(u8 pool);
u32 Rtk50_15DynPoolInformation(u8 pool, t_RtkDynPoolInfo* info);
u32 Rtk50_16GetPoolIdentifier(void* block);
u32 Rtk50_17GetMemorySize(void* block);
u32 Rtk50_18GetTotalClustHeadSize();
u32 Rtk50_19GetPoolClustInfo(u8 pool, t_RtkClustInfo* info);
u32 Rtk50_27RtkGetNbPools();
const u8* Rtk50_28NumFreeBlocks(u8 pool);
u32 Rtk50_29GetPoolType(void* block);
u32 Rtk50_32MaxUsedDynPoolSize();

// ---- timers ------------------------------------------------------------------------------
// Durations and precisions in ticks (RTK_TICK_US each). The expiry reaches the mailbox as
// an object of kind RTK_OBJ_TIMER carrying the identifier.
u32 RtkStartTimer(t_TimerID id, t_Mailbox_id mailbox, u32 duration, u8 periodic, u32 precision);
u32 RtkStopTimer(t_TimerID id);  // 129 when neither running nor waiting in a mailbox
u32 RtkTimerExtractValue(t_TimerID id);
u32 RtkGetHeadTimer();
void Rtk8_TimerHandler();  // the tick: from the frame interrupt, or inside a region
u32 Rtk8_ClearTimer(t_TimerID id);
u32 Rtk8_TimerExtract(t_Mailbox_id mailbox, t_TimerID id);
u32 Rtk8_ExtractTimerOfQueue(u8 task, t_TimerID id, u8 queue);
u32 RtkDetermineSleep();
u32 RtkUpdateTimerAfterSleep(u32 ticks);
void Rtk80_13SetTickCounterValue(u32 value);
u32 Rtk80_14GetTickCounterValue();

// ---- semaphores --------------------------------------------------------------------------
u32 RtkInitSem(t_SemaphoreId id, s16 initial, s16 maximum);
u32 RtkSemConsume(t_SemaphoreId id);      // waits; first come, first served
u32 RtkSemProduce(t_SemaphoreId id);
u32 RtkSemTestConsume(t_SemaphoreId id);  // 10 taken, 65 none available
u32 RtkSemTest(t_SemaphoreId id);         // 65 tasks wait, 72 nobody waits

// ---- events, regions, tasks --------------------------------------------------------------
u32 RtkSetEvent(u8 task, u8 event);
u32 RtkWaitEvents(u32 mask);
u32 RtkClearEvents(u32 mask);
u32 RtkEnterRegion();
u32 RtkLeaveRegion();
u32 RtkSuspendTask(u8 task);
u32 RtkResumeTask(u8 task);
u8 RtkCurrentTask();
u8 RtkGetNbTasks();

// ---- interrupt masking -------------------------------------------------------------------
// Each returns the previous status word; the restore calls put back only their mask bits.
u32 mc_rtk_save_disable_int();  // the kernel's mask: interrupt requests only
void mc_rtk_restore_int(u32 saved);
void mc_rtk_enable_int();
u32 mc_rtk_save_disable_all_int();
void mc_rtk_restore_all_int(u32 saved);
u32 mc_rtk_save_disable_irq();
void mc_rtk_restore_irq(u32 saved);
void mc_rtk_enable_irq();
u32 mc_rtk_save_disable_fiq();
void mc_rtk_restore_fiq(u32 saved);
void mc_rtk_enable_fiq();
void mc_rtk_init_image_int();

// ---- misuse reports ----------------------------------------------------------------------
// code: bit 0 the fatal flag, bits 1-8 the error, 9-16 the function, 17-24 the kernel file.
void Rtk91_1IndirectExcptHandler(u32 code);
