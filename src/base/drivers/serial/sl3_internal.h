// Shared between the files of SL3; not a public interface (tests reach it through
// sl3_test_access.h).
//
// Files (the second byte of SL3's error codes): 1 the process and the trace client's
// interface (sl301_process.cpp), 2 queues (sl302_queues.cpp), 4 the UARTs
// (sl304_uart.cpp), 5 frames (sl305_frame.cpp).
#pragma once

#include "base/types.h"
#include "drivers/kid.h"
#include "kernel/rtk.h"
#include "serial/mis.h"
#include "serial/sl3.h"

constexpr t_ProcessName SL3_PROCESS = MIS_SL3_PROCESS;

constexpr u32 sl3_Code(u8 file, u8 function, u8 point) {
  return 0x46000000u | (static_cast<u32>(file) << 16) | (static_cast<u32>(function) << 8) | point;
}
void sl3_Defense(u32 code, u32 value);

// ---- internal operations and task events ------------------------------------------------------------------
constexpr t_OperationType SL3_FRAME_RECEIVED = 0x5403;  // from the receive completion
constexpr t_OperationType SL3_RAW_SEND = 0x5408;        // from the trace client's SendData
constexpr u16 SL3_EVENT_TX_UART0 = 0x20;
constexpr u16 SL3_EVENT_TX_UART1 = 0x40;
constexpr u16 SL3_EVENT_TRACE_DUMP = 0x80;

// A received frame as the receive completion posts it: the UART, then the frame's bytes
// from the start byte to the checksum.
typedef struct st_sl3_FrameInd {
  t_MsgHeader s_Header;
  u8 v_Uart;
  u8 a_Frame[3];  // SL3_FRAME_OVERHEAD - 1 + L bytes follow from here
} t_sl3_FrameInd;
constexpr u32 SL3_FRAME_IND_OFFSET = sizeof(t_MsgHeader) + 1;

#pragma pack(push, 4)
typedef struct st_sl3_RawSendReq {  // 0x5408
  t_MsgHeader s_Header;
  u16 v_Length;
  const u8* p_Data;
} t_sl3_RawSendReq;
#pragma pack(pop)

// ---- queues (one per service) -------------------------------------------------------------------------------
constexpr u8 SL3_NB_QUEUES = 6;
constexpr u8 SL3_NO_QUEUE = 6;

struct t_sl3_QueueParam {
  u8 v_FrameType;
  u8 v_ObjectType;
  u8 v_StopLevel;    // queued messages at which the sender is stopped
  u8 v_ResumeLevel;  // and at which it may go on
  u8 v_Number;
};
extern const t_sl3_QueueParam a_sl3_Sl3QueueParam[SL3_NB_QUEUES];

struct t_sl3_QueueObj {
  t_RtkQueue s_Queue;  // waiting data requests (kept by SL3)
  u8 v_Uart;
  u8 v_Count;
  u8 v_Stopped;
};
extern t_sl3_QueueObj* a_sl3_pSl3QueueObjList[SL3_NB_QUEUES];  // null: the queue is closed

u8 sl302_00MisObjType2QueueID(u8 object_type);
u8 sl302_01FrameApType2QueueID(u8 frame_type);
void sl302_02InitQueues();
// Opens the queue on the UART (empty, not stopped).
t_sl3_QueueObj* sl302_03CreateQueue(u8 queue, u8 uart);
// Closes the queue and releases what waits in it.
void sl302_04ReleaseQueues(u8 queue);
bool sl302_UartInUse(u8 uart);  // an open queue uses the UART

// ---- UARTs ---------------------------------------------------------------------------------------------------
constexpr u8 SL3_CTRL_TX_FREE_UART0 = 0x01;
constexpr u8 SL3_CTRL_TX_FREE_UART1 = 0x02;
constexpr u8 SL3_CTRL_UART1_CLOSE_PENDING = 0x04;
constexpr u8 SL3_CTRL_UART0_CLOSE_PENDING = 0x08;  // the close waits for the end of the frame on the line
// The close-pending flag of a UART.
constexpr u8 sl3_ClosePending(u8 uart) { return uart == 0 ? SL3_CTRL_UART0_CLOSE_PENDING : SL3_CTRL_UART1_CLOSE_PENDING; }
extern u8 s_sl3_CtrlFlags;
extern u8 v_sl3_Uart0_open;
extern u8 v_sl3_Uart1_open;
extern u8 v_sl3_TaskNumber;

// The bits this module sets and clears in the power manager's sleep-veto word
// (v_dpw_SleepBitField, drivers/dpw.h).
constexpr u32 SL3_SLEEP_RX = 0x8000;
constexpr u32 SL3_SLEEP_TX_UART0 = 0x4000;
constexpr u32 SL3_SLEEP_DATA = 0x20000;  // cleared by the trace process when tracing stops
constexpr u32 SL3_SLEEP_TX_UART1 = 0x40000;
void sl3_SleepVeto(u32 bits, bool on);

// What a UART is sending.
enum t_sl3_TxKind : u8 { SL3_TX_NONE = 0, SL3_TX_FRAME = 1, SL3_TX_RAW = 2 };

struct t_sl3_UartCtx {
  u8* p_TxBuffer;          // SL3_TX_BUFFER_SIZE bytes, DMA-visible
  t_kidIORB* p_TxIorb;
  u8* p_RxArea;            // two pairs: header (4) and message (SL3_RX_MESSAGE_SIZE)
  t_kidIORB* a_RxIorb[4];  // header 0, message 0, header 1, message 1: a ring
  u8 v_TxKind;             // t_sl3_TxKind
  u16 v_TxLength;          // bytes of the raw send under way
  const u8* p_PendingRaw;  // a raw send waiting for the transmitter
  u16 v_PendingRawLength;
};
extern t_sl3_UartCtx a_sl3_Uart[2];

// Flow-control hooks (null: none): before a transmit, after a transmit, after a reception.
extern void (*p_sl3_TxUart0FlowControlInitialState)();
extern void (*p_sl3_TxUart0FlowControl)();
extern void (*p_sl3_RxUart0FlowControl)();

bool sl3_TxFree(u8 uart);
void sl3_SetTxFree(u8 uart, bool free);
// Opens the UART (driver init, speed, receive ring, DMA routing); false when the driver
// refused (a fatal report has been made).
bool sl304_00InitUart(u8 uart);
void sl304_03CloseUart0();
void sl304_04CloseUart1();
// Copies the bytes into the UART's transmit buffer and starts the transfer.
void sl304_08SendDataOnUart0(const u8* data, u16 length, u8 kind);
void sl304_09SendDataOnUart1(const u8* data, u16 length, u8 kind);
void sl304_SendOnUart(u8 uart, const u8* data, u16 length, u8 kind);

// ---- frames ----------------------------------------------------------------------------------------------------
// Builds the frame of `type` around the payload in the UART's transmit buffer and sends it.
void sl305_00SendMessageOnUart(u8 uart, u8 frame_type, const u8* payload, u16 length);
// 1 when the frame (start byte to checksum) sums to zero after its start byte.
u8 sl305_01CheckIncomingFrame(const u8* frame, u16 payload_length);

// ---- the trace client -------------------------------------------------------------------------------------------
extern const t_drv_ICbDriver* g_DriverCallback;
extern const t_drv_IDriver s_sl3_DriverInterface;
