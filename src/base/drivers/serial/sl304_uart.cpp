// SL3 on the UARTs: opening and closing a UART for the link, the receive ring that finds
// frames in the byte stream, and the DMA transmission of a frame or of raw trace bytes.
//
// Receive ring of a UART, four request blocks moved by DMA:
//
//   header 0 (4 bytes) -> message 0 (L + 1) -> header 1 (4 bytes) -> message 1 (L + 1) -> header 0 ...
//
// A header that starts with 0xAA and announces a length above 7 (that fits the message
// block) re-arms its message block for the payload and checksum; any other header, or a
// receive time-out with a short one, clears its start byte and the next header is read
// instead of the message. A complete message block whose header still starts with 0xAA
// becomes a kernel message to SL3 itself (0x5403). Both blocks carry the receive
// time-out, so a frame cut short on an otherwise busy line is dropped, not joined to the
// next one.
//
// Completions run in interrupt context: they only re-arm a block, post a message, set the
// task's user event and change sleep-veto bits with interrupts masked.
#include <cstring>

#include "drivers/dpw.h"
#include "drivers/uart.h"
#include "serial_iorb.h"
#include "init/defense.h"
#include "sl3_internal.h"
#include "init/din_status.h"
#include "trace/trace.h"

t_sl3_UartCtx a_sl3_Uart[2];
u8 s_sl3_CtrlFlags = SL3_CTRL_TX_FREE_UART0;
u8 v_sl3_Uart0_open = 0;
u8 v_sl3_Uart1_open = 0;
void (*p_sl3_TxUart0FlowControlInitialState)() = nullptr;
void (*p_sl3_TxUart0FlowControl)() = nullptr;
void (*p_sl3_RxUart0FlowControl)() = nullptr;

namespace {

constexpr u8 kFile = 4;
constexpr u16 kRxTimeout = 0x4000;  // bit times of silence that end a short block
constexpr u32 kHeaderSize = 4;
constexpr u32 kPairSize = kHeaderSize + SL3_RX_MESSAGE_SIZE;

// katUARTInitData: interrupt enable (modem status) on UART 0 only, FIFOs on with a 16-byte
// trigger, 8N1, divisor 4, IrDA 2, the time-out timer stopped.
const t_UARTInitData katUARTInitData[2] = {
    {0x08, 0x47, 0x03, 0x00, 0, 0x02, 0x02, 0, 4, 0, 0, 0, 0},
    {0x00, 0x47, 0x03, 0x00, 0, 0x02, 0x02, 0, 4, 0, 0, 0, 0},
};

u8 uart_of(const t_kidIORB* b) { return static_cast<u8>(b->ulUsrPrivate & 0xFF); }
u8 index_of(const t_kidIORB* b) { return static_cast<u8>(b->ulUsrPrivate >> 8); }

t_kidError rx_error(t_kidDevType, t_kidDevInst, t_kidError) { return KID_OK; }

t_kidError header_done(t_kidIORB* b) {
  u8* h = b->pucDataStart;
  const s32 got = b->slLen - b->slCount;
  const u16 length = static_cast<u16>(h[2] | (h[3] << 8));
  if (got == static_cast<s32>(kHeaderSize) && b->tErrorStatus != UART_ST_RX_TIMEOUT && h[0] == SL3_START_BYTE &&
      length >= SL3_MIN_RX_LENGTH && length + 1u <= SL3_RX_MESSAGE_SIZE) {
    t_kidIORB* message = b->ptIORBChain;
    message->slLen = length + 1;
    RTB_20ParseIORBAgain(message);
    return KID_OK;
  }
  h[0] = 0;
  return KID_WD_SKIP_NEXT;
}

t_kidError message_done(t_kidIORB* b) {
  const u8 uart = uart_of(b);
  t_kidIORB* header = a_sl3_Uart[uart].a_RxIorb[index_of(b) - 1];
  u8* h = header->pucDataStart;
  const s32 got = b->slLen - b->slCount;
  if (h[0] == SL3_START_BYTE && got == b->slLen && b->tErrorStatus != UART_ST_RX_TIMEOUT) {
    const u32 frame_bytes = kHeaderSize + static_cast<u32>(got);
    auto* msg = static_cast<u8*>(RtkGetMemory(SL3_FRAME_IND_OFFSET + frame_bytes));
    if (msg != nullptr) {
      msg[sizeof(t_MsgHeader)] = uart;
      std::memcpy(msg + SL3_FRAME_IND_OFFSET, h, kHeaderSize);
      std::memcpy(msg + SL3_FRAME_IND_OFFSET + kHeaderSize, b->pucDataStart, static_cast<u32>(got));
      if (Rtk05_2SendMsgToProcess(SL3_PROCESS, SL3_PROCESS, SL3_FRAME_RECEIVED, msg) != RTK_OK) RtkReleaseMemory(msg);
    }
    sl3_SleepVeto(SL3_SLEEP_RX, false);
  }
  h[0] = 0;
  if (uart == 0 && p_sl3_RxUart0FlowControl != nullptr) p_sl3_RxUart0FlowControl();
  return KID_OK;
}

t_kidError tx_done(t_kidIORB* b) {
  const u8 uart = uart_of(b);
  sl3_SleepVeto(uart == 0 ? SL3_SLEEP_TX_UART0 : SL3_SLEEP_TX_UART1, false);
  RtkSetEvent(v_sl3_TaskNumber, uart == 0 ? 5 : 6);  // SL3_EVENT_TX_UART0 / SL3_EVENT_TX_UART1
  if (uart == 0 && p_sl3_TxUart0FlowControl != nullptr) p_sl3_TxUart0FlowControl();
  return KID_OK;
}

bool allocate(t_sl3_UartCtx& c) {
  if (c.p_TxBuffer != nullptr) return true;
  c.p_TxBuffer = static_cast<u8*>(RtkGetMemory(SL3_TX_BUFFER_SIZE));
  c.p_RxArea = static_cast<u8*>(RtkGetMemory(2 * kPairSize));
  c.p_TxIorb = serial_NewIorb();
  for (t_kidIORB*& b : c.a_RxIorb) b = serial_NewIorb();
  bool ok = c.p_TxBuffer != nullptr && c.p_RxArea != nullptr && c.p_TxIorb != nullptr;
  for (t_kidIORB* b : c.a_RxIorb) ok = ok && b != nullptr;
  return ok;
}

void prepare_ring(u8 uart) {
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  for (u32 pair = 0; pair < 2; ++pair) {
    u8* area = c.p_RxArea + pair * kPairSize;
    area[0] = 0;
    t_kidIORB* h = c.a_RxIorb[2 * pair];
    t_kidIORB* m = c.a_RxIorb[2 * pair + 1];
    serial_ResetIorb(h, area, kHeaderSize, KID_MODE_DMA, KID_DIR_FROM_DEVICE, header_done, uart | ((2 * pair) << 8));
    serial_ResetIorb(m, area + kHeaderSize, SL3_RX_MESSAGE_SIZE, KID_MODE_DMA, KID_DIR_FROM_DEVICE, message_done,
                     uart | ((2 * pair + 1) << 8));
    h->usParam0 = kRxTimeout;
    m->usParam0 = kRxTimeout;
  }
  for (u32 i = 0; i < 4; ++i) c.a_RxIorb[i]->ptIORBChain = c.a_RxIorb[(i + 1) % 4];
}

void fatal(u8 function, u8 point) { din3_0GeneralDefense(DIN_FATAL, sl3_Code(kFile, function, point), 0, 0); }

void close_uart(u8 uart) {
  kid3_04Ioctl(UART, uart, UART_CTRL_ABORT, 0);
  kid3_04Ioctl(UART, uart, UART_CTRL_SHUTDOWN, 0);
  kid3_01Reset(UART, uart, LEVEL_IO_CANCEL, CANCEL_BOTH);
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  c.v_TxKind = SL3_TX_NONE;
  c.p_PendingRaw = nullptr;
  c.v_PendingRawLength = 0;
  sl3_SleepVeto(uart == 0 ? SL3_SLEEP_TX_UART0 : SL3_SLEEP_TX_UART1, false);
  sl3_SetTxFree(uart, false);
  if (uart == 0) {
    v_sl3_Uart0_open = 0;
  } else {
    v_sl3_Uart1_open = 0;
  }
  s_sl3_CtrlFlags = static_cast<u8>(s_sl3_CtrlFlags & ~sl3_ClosePending(uart));
}

// A UART closes at once when its transmitter is free; otherwise the close waits for the end
// of the frame on the line, so that the PC tool never receives half a frame (the trace link
// handed to another UART ends on a frame boundary).
void close_after_frame(u8 uart) {
  if (!sl3_TxFree(uart) && a_sl3_Uart[uart].v_TxKind != SL3_TX_NONE) {
    s_sl3_CtrlFlags = static_cast<u8>(s_sl3_CtrlFlags | sl3_ClosePending(uart));
    return;
  }
  close_uart(uart);
}

}  // namespace

void sl3_SleepVeto(u32 bits, bool on) {
  if (on) {
    dpw_SetSleepBits(bits);
  } else {
    dpw_ClearSleepBits(bits);
  }
}

bool sl3_TxFree(u8 uart) {
  return (s_sl3_CtrlFlags & (uart == 0 ? SL3_CTRL_TX_FREE_UART0 : SL3_CTRL_TX_FREE_UART1)) != 0;
}

void sl3_SetTxFree(u8 uart, bool free) {
  const u8 bit = uart == 0 ? SL3_CTRL_TX_FREE_UART0 : SL3_CTRL_TX_FREE_UART1;
  s_sl3_CtrlFlags = static_cast<u8>(free ? (s_sl3_CtrlFlags | bit) : (s_sl3_CtrlFlags & ~bit));
}

bool sl304_00InitUart(u8 uart) {
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  if (!allocate(c)) {
    fatal(0, 1);
    return false;
  }
  kid3apiSetup(UART, UART2_00Init, UART2_01Reset, UART2_02Read, UART2_03Write, UART2_04Ioctl);
  if (kid3_00Init(UART, uart, &katUARTInitData[uart]) != KID_OK) {
    fatal(0, 2);
    return false;
  }
  kid3_04Ioctl(UART, uart, UART_CTRL_WRITE_LCR, 0x03);
  const u32 speed = uart == 0 ? v_din_Uart0_speed : v_din_Uart1_speed;
  if (kid3_04Ioctl(UART, uart, UART_CTRL_SET_SPEED, speed) != KID_OK) {
    fatal(0, 3);
    return false;
  }
  prepare_ring(uart);
  t_kidSetRoutingServ routing{UART1_00DST, 3, 0, rx_error, UART1_05DMAProgress};
  if (kid3_04Ioctl(UART, uart, UART_CTRL_ROUTE_DMA, reinterpret_cast<t_kidArg>(&routing)) != KID_OK ||
      kid3_02Read(UART, uart, c.a_RxIorb[0]) != KID_OK) {
    fatal(0, 4);
    return false;
  }
  c.v_TxKind = SL3_TX_NONE;
  c.p_PendingRaw = nullptr;
  sl3_SleepVeto(SL3_SLEEP_RX, false);
  sl3_SetTxFree(uart, true);
  if (uart == 0) {
    v_sl3_Uart0_open = 1;
  } else {
    v_sl3_Uart1_open = 1;
  }
  tra1_3trace(SL3_PROCESS, "sl304_00InitUart: UART %u open at speed %u", uart, static_cast<unsigned>(speed));
  return true;
}

void sl304_03CloseUart0() { close_after_frame(0); }
void sl304_04CloseUart1() { close_after_frame(1); }

void sl304_SendOnUart(u8 uart, const u8* data, u16 length, u8 kind) {
  t_sl3_UartCtx& c = a_sl3_Uart[uart];
  if (data != nullptr) std::memcpy(c.p_TxBuffer, data, length);
  serial_ResetIorb(c.p_TxIorb, c.p_TxBuffer, length, KID_MODE_DMA, 0, tx_done, uart);
  c.v_TxKind = kind;
  c.v_TxLength = length;
  sl3_SetTxFree(uart, false);
  sl3_SleepVeto(uart == 0 ? SL3_SLEEP_TX_UART0 : SL3_SLEEP_TX_UART1, true);
  if (uart == 0 && p_sl3_TxUart0FlowControlInitialState != nullptr) p_sl3_TxUart0FlowControlInitialState();
  if (kid3_03Write(UART, uart, c.p_TxIorb) != KID_OK) {
    sl3_Defense(sl3_Code(kFile, 8, 1), uart);
    sl3_SleepVeto(uart == 0 ? SL3_SLEEP_TX_UART0 : SL3_SLEEP_TX_UART1, false);
    c.v_TxKind = SL3_TX_NONE;
    sl3_SetTxFree(uart, true);
  }
}

void sl304_08SendDataOnUart0(const u8* data, u16 length, u8 kind) { sl304_SendOnUart(0, data, length, kind); }
void sl304_09SendDataOnUart1(const u8* data, u16 length, u8 kind) { sl304_SendOnUart(1, data, length, kind); }
