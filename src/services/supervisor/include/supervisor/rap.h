// Application message routing (rap): the one call through which the device handlers, the
// supervisors and the other service processes send application messages. An operation
// that processes subscribed to is broadcast to them, in parallel (to all at once) or
// sequentially (to the one registered process of the highest priority, which may pass it
// on); the confirms of some requests also reach the other subscribers as the matching
// indication; any other message goes to its addressee.
//
// The configuration (registered processes, broadcast operations and their initial
// subscribers, priorities, confirms copied as indications) is constant data in
// rap_config.cpp; rap1_7Init builds the routing tables from it before the kernel starts.
// Processes subscribe and unsubscribe at run time (rap1_03RegisterForMsg).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/upv_lib.h"

constexpr u8 RAP_NO_PROCESS = 255;
constexpr u8 RAP_NOT_FOUND = 255;

// ---- the routing tables --------------------------------------------------------------------------------
// A registered application process; its position in a_rap_ProcessesToBroadcastTo is its
// bit in every registration mask.
struct t_rap_ProcessToBroadcastTo {
  t_ProcessName v_ProcessApp;     // as clients name it; RAP_NO_PROCESS: an unused slot
  u8 v_BroadcastActivation;       // bit 0 set: broadcasting to it is switched off
  t_ProcessName v_ProcessStub;    // the process that receives the copies (instance 0)
};
constexpr u8 RAP_BROADCAST_OFF = 0x01;
constexpr u32 RAP_MAX_PROCESSES = 32;

struct t_rap_ParallelBroadcastedMessage {
  u32 v_Registration;  // positions of the subscribed processes
  t_OperationType v_OpType;
};
constexpr u32 RAP_MAX_PARALLEL = 150;

// A priority list ends with process RAP_NO_PROCESS; a smaller number is served first, 0
// means no priority.
struct t_rap_PrioritiesForSequentialBroadcast {
  t_ProcessName v_ProcessApp;
  u8 v_Priority;
};
struct t_rap_MergedSequentialBroadcastedMessage {
  u32 v_Registration;
  t_OperationType v_OpType;
  const t_rap_PrioritiesForSequentialBroadcast* p_PriorityTablePS;
  const t_rap_PrioritiesForSequentialBroadcast* p_PriorityTableCTM;
};
constexpr u32 RAP_MAX_SEQUENTIAL = 50;
constexpr u32 RAP_MAX_CNF = 50;

extern t_rap_ProcessToBroadcastTo a_rap_ProcessesToBroadcastTo[RAP_MAX_PROCESSES];
extern u8 v_rap_NbRegisteredAppli;
extern t_rap_ParallelBroadcastedMessage a_rap_ParallelBroadcastedMessages[RAP_MAX_PARALLEL + 1];
extern u8 v_rap_NbParallelBroadcastedMessages;
extern t_rap_MergedSequentialBroadcastedMessage a_rap_SequentialBroadcastedMessages[RAP_MAX_SEQUENTIAL + 1];
extern u8 v_rap_NbSequentialBroadcastedMessages;
extern t_OperationType a_rap_CnfBroadcastedAsInd[RAP_MAX_CNF];
extern u8 v_rap_NbBroadcastedCnf;

// ---- the configuration (rap_config.cpp) --------------------------------------------------------------------
// The stack set, and an additional set whose entries add to or remove from it.
struct t_rap_ConfigParallel {
  t_OperationType v_OpType;
  u32 v_Registration;
};
struct t_rap_ConfigSequential {
  t_OperationType v_OpType;
  u32 v_Registration;
  const t_rap_PrioritiesForSequentialBroadcast* p_PriorityTable;
};
constexpr u8 RAP_ACTION_ADD = 0;
constexpr u8 RAP_ACTION_REMOVE = 1;
struct t_rap_ConfigAdditional {
  u8 v_Action;  // RAP_ACTION_*
  u32 v_Registration;
  t_OperationType v_OpType;
};
struct t_rap_Config {
  const t_rap_ProcessToBroadcastTo* p_Processes;
  u32 v_NbProcesses;
  const t_rap_ConfigParallel* p_Parallel;
  u32 v_NbParallel;
  const t_rap_ConfigSequential* p_Sequential;
  u32 v_NbSequential;
  const t_OperationType* p_Cnf;
  u32 v_NbCnf;
};
struct t_rap_AdditionalConfig {
  const t_rap_ProcessToBroadcastTo* p_Processes;
  u32 v_NbProcesses;
  const t_rap_ConfigAdditional* p_Parallel;
  u32 v_NbParallel;
  const t_rap_ConfigSequential* p_Sequential;
  u32 v_NbSequential;
  const t_OperationType* p_Cnf;
  u32 v_NbCnf;
};
extern const t_rap_Config ar_rap_PS_Config;
extern const t_rap_AdditionalConfig ar_rap_CTM_Config;

// ---- routing ---------------------------------------------------------------------------------------------
// Routes an application message (a kernel block that begins with the message header) and
// takes it over in every case; returns the number of messages sent.
u8 rap1_01SendAppiMessage(t_ProcessName tx_process, t_ProcessInstance tx_instance, t_ProcessName rx_process,
                          t_ProcessInstance rx_instance, t_OperationType operation, void* message);
// Passes a sequentially broadcast indication the caller received on to the next process
// by priority (the same block, one more reference; the caller's loop still frees its own);
// 1 when forwarded, 0 otherwise.
u8 rap1_02SendAppiMessageToNextProcess(t_ProcessName process, t_OperationType operation, const void* message);

// A subscription request.
struct t_Reg_desc {
  t_OperationType v_OpType;
  u8 v_RegValue;  // 1 subscribe, 0 unsubscribe
};
enum t_rap_RegisterMode : u8 {
  RAP_UNSUBSCRIBE = 0,
  RAP_SUBSCRIBE = 1,
  RAP_APPLY_LIST = 2,
  RAP_BROADCAST_SWITCH_OFF = 3,
  RAP_BROADCAST_SWITCH_ON = 4,
};
constexpr t_SemaphoreId RAP_SEMAPHORE = 14;  // guards the registration masks
// 1 on success, 0 on refusal (requests before a refused one stay applied).
u8 rap1_03RegisterForMsg(t_ProcessName process, t_OperationType operation, const t_Reg_desc* requests, u8 count,
                         u8 mode);

// Builds and sorts the routing tables from the configuration; the start-up runs it once
// before the kernel starts. A sequential operation also in the parallel table is a fatal
// report.
void rap1_7Init();
void rap1_07Init();
void rpg1_100BuildTables();        // the stack set, merged with the additional set
void rap1_08SortRoutingTables();   // both broadcast tables by operation, ascending

// ---- helpers ---------------------------------------------------------------------------------------------
u8 rap1_04SearchProcessApp(t_ProcessName process);           // position or RAP_NOT_FOUND
u8 rap1_05IsThisCnfToBeBroadcastedAsInd(t_OperationType op);  // position or RAP_NOT_FOUND
u8 rap1_09FindIndexOfOpTypeInParallelTable(t_OperationType op);    // index, or the count
u8 rap1_10FindIndexOfOpTypeInSequentialTable(t_OperationType op);  // index, or the count
// The process with the smallest priority above `current` in either list of sequential
// entry `index` (RAP_NO_PROCESS when none); its priority in *priority.
t_ProcessName rpg1_101FindNextPriorityProcess(u8 index, u8 current, u8* priority);
u8 rpg1_102FindPriorityOfProcess(u8 index, t_ProcessName process);  // the largest, 0 none
u8 rpp0_4FindPriorityOfProcess(u8 index, t_ProcessName process);
void rpp0_1RegisterOnMsg(u32* registration, u8 position);
void rpp0_2DeregisterOnMsg(u32* registration, u8 position);
u8 rpp0_5IsProcessToAvoid(t_ProcessName process);

// Error codes (module 0xCF, routing).
constexpr u32 RAP_ERR_CNF_IND_NOT_ROUTED = 0xCF010101;
constexpr u32 RAP_ERR_NEXT_NOT_SEQUENTIAL = 0xCF010200;
constexpr u32 RAP_ERR_NEXT_NOT_INDICATION = 0xCF010202;
constexpr u32 RAP_ERR_REG_UNKNOWN_PROCESS = 0xCF010300;
constexpr u32 RAP_ERR_REG_NO_PRIORITY = 0xCF010301;
constexpr u32 RAP_ERR_REG_BAD_VALUE = 0xCF010302;
constexpr u32 RAP_ERR_REG_NOT_ROUTED = 0xCF010303;
constexpr u32 RAP_ERR_REG_NOT_INDICATION = 0xCF010304;
constexpr u32 RAP_ERR_REG_BAD_MODE = 0xCF010305;
constexpr u32 RAP_ERR_BUILD_PARALLEL_KIND = 0xCF016400;
constexpr u32 RAP_ERR_BUILD_ACTION = 0xCF016401;
constexpr u32 RAP_ERR_BUILD_PARALLEL_FULL = 0xCF016402;
constexpr u32 RAP_ERR_BUILD_SEQUENTIAL_KIND = 0xCF016403;
constexpr u32 RAP_ERR_BUILD_SEQUENTIAL_FULL = 0xCF016404;
constexpr u32 RAP_ERR_BUILD_CNF_FULL = 0xCF016405;
constexpr u32 RAP_ERR_BUILD_PROCESSES_FULL = 0xCF016406;
constexpr u32 RAP_ERR_BUILD_IN_BOTH = 0xCF010707;
