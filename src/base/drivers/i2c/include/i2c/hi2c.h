// The I2C handler HI2C (process 74, hosted by task 20) and its blocking request calls.
//
// The calls run in the calling task: each attempt opens a session on instance 0 of the
// I2C HAD, hands it one or two request blocks and waits on the caller's own semaphore; at
// most three attempts, stopping at the first success. Read and write attempts run under a
// 16-second guard timer on HI2C's mailbox: a transfer that never ends frees the bus and is
// a fatal error 0x3F010200. HI2C itself only watches that timer.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HI2C_PROCESS = 74;
constexpr t_OperationType HI2C_GUARD_TIMER_OP = 0x4A06;
constexpr t_TimerID HI2C_GUARD_TIMER = 0x4A4A06;
constexpr u32 HI2C_GUARD_TICKS = 1734;
constexpr u32 HI2C_ATTEMPTS = 3;
constexpr u32 HI2C_ERR_TRANSFER = 0x3F010100;   // non-fatal: an attempt failed on the bus
constexpr u32 HI2C_ERR_HUNG = 0x3F010200;       // fatal: the guard timer expired
constexpr u32 HI2C_ERR_UNEXPECTED = 0x3F020100; // non-fatal: an operation HI2C does not know

// Initialiser run by task 20: the process instance, both controllers at 400 kbit/s with
// their speed configurations and interrupt routing.
void hi2c0_0InitProcess();

// Blocking requests; *result is 1 after a successful attempt, 0 after three failed ones.
// The caller's process number is not used.
void hi2c3_0SendReadReq(t_SemaphoreId sem, t_ProcessName caller, u8 address, u32 length, u8* buffer, u8* result);
// `data` points to a record whose first word is the data pointer.
void hi2c3_1SendWriteReq(t_SemaphoreId sem, t_ProcessName caller, u8 address, u32 length, void* data, u8* result);
// A write without STOP chained to a read of the same device (repeated START).
void hi2c3_4SendReadReqRepeatedStart(t_SemaphoreId sem, t_ProcessName caller, u8 address, const u8* write_data,
                                     u32 write_length, u32 read_length, u8* read_buffer, u8* result);
void hi2c2_4DisableI2CClock();

extern const t_OperationDescriptor s_hi2c_Idle[];
extern const t_ProcessNames s_NAMES_HI2C;
