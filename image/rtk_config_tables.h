// The handset's kernel configuration as data: the pools, semaphores, tasks and processes
// that Rtk00Go creates, and the initialisers each task entry runs before its process loop.
// rtk_config_tables.cpp holds every table in one place; this header gives Rtk00Go
// (rtk00go.cpp) and the task entry (rtk01go.cpp) their shapes.
//
// A process exists for the kernel only once its subsystem is built: until then its row
// says CFG_NOT_BUILT, it has no entry in the process table (a message to it is the kernel's
// ordinary misuse report) and the task entry skips its initialiser. Building a subsystem
// means filling in its processes' rows and its initialisers' functions, nothing else.
#pragma once

#include <array>

#include "base/types.h"
#include "kernel/rtk.h"
#include "kernel/rtk_config.h"

constexpr u8 CFG_NB_POOLS = 27;
constexpr u8 CFG_NB_DYN_POOLS = 5;
constexpr u8 CFG_MAX_PROCESSES_IN_TASK = 12;

// ---- memory pools ---------------------------------------------------------------------------------
struct t_cfg_PoolRow {        // one cluster pool; its number is its index
  u32 bytes;                  // usable bytes per cluster
  u16 clusters;
  u8 option;                  // 0 reserved (taken by number), 1 general (chosen by size)
};

struct t_cfg_DynPoolRow {     // one dynamic pool; its number is its index
  u32 bytes;
  u8 classes;                 // size classes
  u8 align32;                 // 1: blocks aligned to 32 bytes
};

// ---- semaphores -------------------------------------------------------------------------------------
struct t_cfg_SemaphoreRange {  // semaphores first..last, each with these values
  t_SemaphoreId first;
  t_SemaphoreId last;
  s16 initial;
  s16 maximum;
};

// ---- tasks --------------------------------------------------------------------------------------------
enum t_cfg_EntryKind : u8 {
  CFG_BACKGROUND,    // task 0: created, never started; Rtk00Go ends by switching to it
  CFG_PROCESS_LOOP,  // the common entry: the task's initialisers, then the process loop
  CFG_OWN_ENTRY,     // an entry of the subsystem that owns the task
};

struct t_cfg_Processes {
  u8 count;
  std::array<t_ProcessName, CFG_MAX_PROCESSES_IN_TASK> names;
};

// The processes of a task in their order (a process's place is its number in the task, and
// the first four places own the task's user events 0-3, 4-7, 8-11 and 12-15).
template <class... N>
constexpr t_cfg_Processes P(N... names) {
  static_assert(sizeof...(N) <= CFG_MAX_PROCESSES_IN_TASK);
  return t_cfg_Processes{static_cast<u8>(sizeof...(N)), {static_cast<t_ProcessName>(names)...}};
}

struct t_cfg_TaskRow {
  u8 number;                  // also the task's mailbox
  u8 priority;                // unique; higher runs first
  u32 stack;                  // bytes on the handset; the host gives max(stack, RTK_HOST_MIN_STACK)
  t_cfg_EntryKind kind;
  const char* entry;          // the entry's name
  void (*own_entry)();        // CFG_OWN_ENTRY: the owner's entry, null until it is built
  t_cfg_Processes processes;  // CFG_OWN_ENTRY: the one process the task is (its identity)
};

// One initialiser of a hosted process, run by its task's entry in table order. A null
// function: its subsystem is not built yet.
struct t_cfg_Initialiser {
  u8 task;
  const char* name;
  void (*function)();
};

// ---- processes ---------------------------------------------------------------------------------------
enum t_cfg_Build : u8 {
  CFG_NOT_BUILT,   // no entry in the process table yet
  CFG_FSM,         // a state machine, dispatched by the process loop
  CFG_FUNCTION,    // a plain function, dispatched by the process loop
  CFG_TASK_ITSELF, // the identity of an own-entry task, which receives from its mailbox itself
};

struct t_cfg_ProcessRow {
  t_ProcessName number;
  const char* name;
  t_cfg_Build build;
  t_FsmCtx* fsm;                           // CFG_FSM: its context (named s_PROCESS_ and the name)
  const t_OperationDescriptor* initial;    // CFG_FSM: its initial state
  u32 (*function)(t_RtkObject* object);    // CFG_FUNCTION
  const t_ProcessNames* names;             // CFG_FSM, CFG_TASK_ITSELF: its names for the trace
};

constexpr t_cfg_ProcessRow NOT_BUILT(t_ProcessName number, const char* name) {
  return {number, name, CFG_NOT_BUILT, nullptr, nullptr, nullptr, nullptr};
}
constexpr t_cfg_ProcessRow FSM(t_ProcessName number, const char* name, t_FsmCtx* fsm,
                               const t_OperationDescriptor* initial, const t_ProcessNames* names) {
  return {number, name, CFG_FSM, fsm, initial, nullptr, names};
}
constexpr t_cfg_ProcessRow FUNCTION(t_ProcessName number, const char* name, u32 (*function)(t_RtkObject*)) {
  return {number, name, CFG_FUNCTION, nullptr, nullptr, function, nullptr};
}
constexpr t_cfg_ProcessRow TASK_ITSELF(t_ProcessName number, const char* name, const t_ProcessNames* names = nullptr) {
  return {number, name, CFG_TASK_ITSELF, nullptr, nullptr, nullptr, names};
}

// ---- the tables (rtk_config_tables.cpp) --------------------------------------------------------------
extern const t_cfg_PoolRow a_cfg_Pools[CFG_NB_POOLS];
extern const t_cfg_DynPoolRow a_cfg_DynPools[CFG_NB_DYN_POOLS];
extern const t_cfg_SemaphoreRange a_cfg_Semaphores[];
extern const u32 v_cfg_NbSemaphoreRanges;
struct t_cfg_SemaphoreRun {
  t_SemaphoreId first;
  t_SemaphoreId last;
};
extern const t_cfg_SemaphoreRun a_cfg_SemaphoresHighestFirst[];  // runs initialised downwards
extern const u32 v_cfg_NbSemaphoresHighestFirst;
extern const t_cfg_TaskRow a_cfg_Tasks[RTK_NB_TASKS];
extern const t_cfg_Initialiser a_cfg_Initialisers[];
extern const u32 v_cfg_NbInitialisers;
extern const t_cfg_ProcessRow a_cfg_Processes[RTK_NB_PROCESSES_IN_SYS];
extern const t_ProcessName a_cfg_InitialInstances[];  // instance 0 created by Rtk00Go, in order
extern const u32 v_cfg_NbInitialInstances;

// Generated from the tables: the constant descriptor of every task (TaskDesc and the task
// number on the handset), and the constant process table (kernel/rtk_config.h).
extern const std::array<t_TaskDescriptor, RTK_NB_TASKS> a_TaskDesc;

// The entry of every task that runs a process loop (rtk01go.cpp): the task's initialisers
// in table order, then the loop over its descriptor. Also the stand-in of an own entry
// that is not built yet: with no process to dispatch, its task waits in the loop for good.
void Rtk01_TaskEntry();
// The entry of task 1: layer 1's asynchronous task.
void RtkTask1();
