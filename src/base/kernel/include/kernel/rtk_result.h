// Results of the kernel calls.
//
// Every call returns RTK_OK (10) on success. A misuse is first reported through
// Rtk91_1IndirectExcptHandler and the same number is then returned (calls that return a
// pointer return null, calls that return a count return 0). The numbers are also the error
// byte of the report word. A few values are plain answers, not misuse (marked "answer").
#pragma once

#include "base/types.h"

enum t_RtkResult : u32 {
  RTK_ERR_NOT_PROCESS = 1,          // name not a real process, or not of the kind the call needs
  RTK_ERR_NO_INSTANCE = 2,          // instance not found
  RTK_ERR_INSTANCES_FULL = 3,       // 255 instances already exist
  RTK_ERR_OBJECT_KIND = 4,          // received object of unknown kind
  RTK_ERR_LOOP_RETURNED = 6,        // a task's process loop returned
  RTK_OK = 10,                      // success
  RTK_ERR_TASK_STACK = 21,          // guard byte of the task being left overwritten
  RTK_ERR_IRQ_STACK = 22,           // guard byte of the interrupt stack overwritten
  RTK_ERR_SWITCH_IN_IRQ = 23,       // task switch asked in interrupt or fast-interrupt mode
  RTK_ERR_WAIT_IN_REGION = 33,      // wait for events inside a region
  RTK_ERR_EVENT_NUMBER = 34,        // event number 32 or more
  RTK_ERR_REGION_OVERFLOW = 49,     // region nesting above 254
  RTK_ERR_REGION_UNDERFLOW = 50,    // region left more often than entered
  RTK_SEM_TAKEN_NONE = 65,          // answer: RtkSemTestConsume took nothing; RtkSemTest: tasks wait
  RTK_ERR_SEM_NUMBER = 66,          // semaphore number out of range
  RTK_ERR_SEM_AT_MAX = 67,          // semaphore already at its maximum
  RTK_ERR_SEM_WAITERS = 68,         // more than 255 tasks waiting on a semaphore
  RTK_ERR_SEM_INIT_WAITERS = 69,    // semaphore initialised while tasks wait on it
  RTK_ERR_SEM_MAX_BELOW_INIT = 70,  // maximum below the initial value
  RTK_ERR_SEM_NO_ENVELOPE = 71,     // no free envelope for a waiting task
  RTK_SEM_NO_WAITER = 72,           // answer of RtkSemTest: nobody waits
  RTK_ERR_POOL_NUMBER = 81,         // pool number out of range
  RTK_ERR_POOL_EMPTY = 82,          // pool exhausted
  RTK_ERR_NOT_BLOCK = 83,           // not an allocated block, outside the pools, or neighbour damaged
  RTK_ERR_NULL_BLOCK = 84,          // null block
  RTK_ERR_SIZE = 85,                // size 0, or a dynamic pool below 128 bytes
  RTK_ERR_BLOCK_QUEUED = 86,        // release of a block still queued in a mailbox
  RTK_ERR_DYN_OUTSIDE = 87,         // dynamic block or neighbour outside the dynamic pools
  RTK_ERR_NO_ENVELOPE = 97,         // no free envelope
  RTK_MAILBOX_EMPTY = 113,          // answer of RtkTestReceive
  RTK_ERR_ALREADY_QUEUED = 115,     // block already queued
  RTK_TIMER_NOT_FOUND = 129,        // answer of RtkStopTimer: no such timer
  RTK_ERR_NO_TIMER = 133,           // no free timer element
  RTK_ERR_TIMER_MAILBOX = 134,      // the timer runs for another mailbox
  RTK_ERR_EXPIRED_NOT_FOUND = 135,  // expired timer not found
  RTK_ERR_EXPIRED_NOT_QUEUED = 136, // expired timer not found in the mailbox
  RTK_ERR_PRECISION = 137,          // precision above the duration (not fatal; cut to it)
  RTK_ERR_TASK_NUMBER = 145,        // task number out of range (or the background task)
  RTK_ERR_SAME_PRIORITY = 146,      // two tasks with the same priority
  RTK_ERR_DEBUG_LEVEL = 161,        // kernel configuration level is not 2
  RTK_ERR_CANNOT_BLOCK = 241,       // blocking call without a current task or inside a region
  RTK_ERR_MAILBOX_NUMBER = 242,     // mailbox (task) number out of range
  RTK_ERR_DYN_HEADER = 243,         // dynamic block header control word damaged
};

// The name of a result for traces ("RTK_ERR_POOL_EMPTY"), or "?" for an unknown value.
const char* RtkResultName(u32 result);
