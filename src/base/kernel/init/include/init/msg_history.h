// The message history: the kernel's ring of the last 4,096 events, kept whatever the PC
// tool asks for, and dumped after a fatal error.
//
// Six parallel arrays share one write index. The trace facility's trace point 1 writes
// an entry before and after every dispatch; layer 1 records the messages it queues; the
// error handler writes one entry per non-fatal error. What the entries hold:
//
//   kind       Tx                                  Rx                          TypeLen               MsgPtr
//   message    transmitter << 16 | running process receiver << 16 | end flag   operation << 16 | len  message
//   timer      0xFFFF0000 | running process        end flag                    timer identifier       timer identifier
//   event      0xEEEE0000 | running process        task << 16 | end flag       event bits             0
//   error      0xDDDD0000                          0                           error code             0
//
// The running process is name | instance << 8; the end flag is 1 for the entry written
// after the handler. Tick is the kernel tick counter, Frame the TDMA frame number. On the
// host MsgPtr holds the message's bus address.
#pragma once

#include "base/types.h"

constexpr u32 DBG_MSG_HISTORY_SIZE = 4096;
constexpr u32 DBG_HISTORY_ERROR = 0xDDDD0000;
constexpr u32 DBG_HISTORY_TIMER = 0xFFFF0000;
constexpr u32 DBG_HISTORY_EVENT = 0xEEEE0000;

extern u32 v_dbg_MsgHistoryRtkTick[DBG_MSG_HISTORY_SIZE];
extern u32 v_dbg_MsgHistoryFrame[DBG_MSG_HISTORY_SIZE];
extern u32 v_dbg_MsgHistoryTx[DBG_MSG_HISTORY_SIZE];
extern u32 v_dbg_MsgHistoryRx[DBG_MSG_HISTORY_SIZE];
extern u32 v_dbg_MsgHistoryTypeLen[DBG_MSG_HISTORY_SIZE];
extern u32 v_dbg_MsgHistoryMsgPtr[DBG_MSG_HISTORY_SIZE];
extern u32 v_dbg_MsgHistoryIdx;  // next entry to write, 0 .. 4,095

// Writes one entry stamped with the tick and the frame number and advances the index
// (interrupt requests masked inside).
void dbg_MsgHistoryWrite(u32 tx, u32 rx, u32 type_len, u32 msg_ptr);

// The TDMA frame number that the history, the trace records and the error frames carry.
// Layer 1 keeps it and installs its reader once its task starts; until then (and after
// every start of the image) it reads 0.
typedef u32 (*t_din_FrameNumberFn)();
void din3_SetFrameNumberSource(t_din_FrameNumberFn source);
u32 din3_FrameNumber();
