// Shared between the files of DSL; not a public interface (tests reach it through
// dsl_test_access.h).
//
// Files (the second byte of DSL's error codes): 0 the line on UART 0 (dsl0_line.cpp),
// 1 the process (dsl1_process.cpp).
#pragma once

#include "base/types.h"
#include "drivers/kid.h"
#include "kernel/rtk.h"
#include "serial/dsl.h"
#include "serial/mis.h"

constexpr t_ProcessName DSL_PROCESS = MIS_DSL_PROCESS;
constexpr u8 DSL_OBJECT_TYPE = MIS_OBJECT_AT_DSL;

constexpr u32 dsl_Code(u8 file, u8 function, u8 point) {
  return 0x75000000u | (static_cast<u32>(file) << 16) | (static_cast<u32>(function) << 8) | point;
}
void dsl_Defense(u32 code, u32 value);

// The DSR timer (operation 0x5306, identifier 0x535306): the watch of the DSR input.
constexpr t_OperationType DSL_DSR_TIMER = 0x5306;
constexpr t_TimerID DSL_DSR_TIMER_ID = (static_cast<u32>(DSL_PROCESS) << 16) | DSL_DSR_TIMER;
constexpr u32 DSL_DSR_PERIOD_TICKS = 11;  // about 100 ms
constexpr u16 DSL_EVENT_TX_DONE = 0x0001;

constexpr u32 DSL_RX_BLOCK_SIZE = 1024;
constexpr u16 DSL_MAX_INDICATION = 492;  // bytes of one data indication to MIS
constexpr u8 DSL_QUEUE_STOP = 5;         // queued requests that stop MIS
constexpr u8 DSL_QUEUE_GO = 2;           // and at which it may go on
constexpr u8 DSL_QUEUE_MAX = 10;

// The bits this module sets and clears in the power manager's sleep-veto word
// (v_dpw_SleepBitField, drivers/dpw.h).
constexpr u32 DSL_SLEEP_LINE_OPEN = 0x80;
constexpr u32 DSL_SLEEP_TX = 0x4000;
void dsl_SleepVeto(u32 bits, bool on);

// The transmit queue.
struct t_dsl_QueueObj {
  t_RtkQueue s_Queue;  // waiting data requests (kept by DSL)
  u8 v_Count;
  u8 v_Stopped;
};
extern t_dsl_QueueObj* pDslQueueObj;  // null while the line is not connected
extern u8 v_DslEmptyQueue;
extern u8 v_dsl_Uart0Available;        // the transmitter is free
extern u8 v_dsl_UartActive;
extern u8 v_dsl_ObjType;
extern u8 v_DslTaskNumber;
extern u8* p_dsl_Data;                 // the buffer being sent
extern u8 v_dsl_DTR_status;            // 1 on, 2 off, 0 never written
extern u8 v_dsl_RTS_status;
extern u8 v_dsl_DsrLevel;              // last level seen by the watch: 1 active, 0 inactive, 0xFF none yet

// ---- the line (dsl0_line.cpp) -----------------------------------------------------------------------------
// Forgets the line's buffers (at start: they are taken from the pools at the first connect).
void dsl0_Reset();
// UART 0 for the line: driver init, speed, receive ring, DMA routing. False after a fatal report.
bool dsl0_5InitUart();
void dsl0_10PrepareRead();
void dsl0_CloseUart();
t_kidError dsl0_12RxWhenDone(t_kidIORB* block);
// Copies the bytes and starts their DMA transfer; the transmitter is busy until it ends.
void dsl0_13SendData(const u8* data, u16 length);
t_kidError dsl0_14TxWhenDone(t_kidIORB* block);
u8 dsl0_16GetDsrPinLevel();
// The control byte of a data request onto the DTR and RTS outputs, each only when it changes.
void dsl0_SetOutputs(u8 control);
void dsl0_9ActivatedDriver();
void dsl0_7DsrTimerExpired();
