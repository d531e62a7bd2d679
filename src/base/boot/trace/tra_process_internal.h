// Shared between the trace process's own files: its globals, its timer and the link
// driver's completion. Not a public interface (tests reach it through trace_test_access.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "trace/tra_link.h"
#include "trace/trace.h"
#include "trace/trace_admin.h"
#include "trace/trace_process.h"

static_assert(TRA_OBJECT_SERIAL == MIS_OBJECT_TRACE_UART && TRA_OBJECT_USB == MIS_OBJECT_TRACE_USB,
              "the trace library names the link devices as the serial interface manager does");

extern u8 v_tra_MsgTransmitter;             // [66] who asked for initialisation
extern u8 v_tra_MsgReqTransmitter;          // [15] who asked for the last stop or restart
extern u8 v_tra_PCPresence;                 // 0 none, 2 tool on the serial line, 3 on USB
extern u8 v_tra_TX_Status;                  // 0 idle, 2 stopped after a driver error
extern u32 v_tra_PendingTransmit;           // transmissions not yet completed
extern u8 v_tra_SentOnAcq;                  // completion produces semaphore 390 (fatal dump)
extern u8 v_TraManTransactionId;            // the link identifier given by MIS

constexpr t_SemaphoreId TRA_SEM_SENT_ON_ACQ = 390;
constexpr t_ProcessName TRA_ENV_PROCESS = 9;

// ---- the trace process --------------------------------------------------------------------------------
constexpr u32 TRA_INIT_TIMER_TICKS = 217;     // about two seconds
constexpr u32 TRA_INIT_TIMER_PRECISION = 11;
constexpr t_TimerID TRA_INIT_TIMER_ID = (static_cast<u32>(TRA_PROCESS) << 16) | TRA_INIT_TIMER;

// MOBI_TRA_TRANSMIT_COMPLETE_IND, from the driver's completion to the process.
typedef struct st_tra_TransmitCompleteInd {
  t_MsgHeader s_Header;
  u16 v_Length;
  u8 v_Fill;
  u8 v_TXStatus;
} t_tra_TransmitCompleteInd;

// The driver's completion (driver context) and the callback object's release.
void tra5_0TransmitComplete(u32 length, u8 tx_status);
void tra5_6Release(const t_drv_ICbDriver* callback);
