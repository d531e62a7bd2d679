// DSL on UART 0: the line's set-up and close, the receive ring (two 1,024-byte blocks by
// DMA, a block ending when full or after 0x4000 bit times of silence), the DMA transmission
// of one request at a time, the modem outputs, and the DSR input that carries the PC's DTR.
//
// Completions run in interrupt context: they post data indications to MIS, free the sent
// buffer, set the task's user event and change sleep-veto bits with interrupts masked.
#include <cstring>

#include "drivers/dpw.h"
#include "drivers/uart.h"
#include "serial_iorb.h"
#include "dsl_internal.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "trace/trace.h"

u8 v_hee_DSL_UartSpeedHigh = 0;

namespace {

constexpr u8 kFile = 0;
constexpr u16 kRxTimeout = 0x4000;

// ktUARTInitData: modem status interrupt, FIFOs on with a 16-byte trigger, 8N1, RTS with
// automatic flow control, the receive timer running, IrDA 2, divisor 4, 26 MHz source.
const t_UARTInitData ktUARTInitData = {0x08, 0x47, 0x03, 0x22, 0x4000, 0x04, 0x02, 0, 4, 0, 0, 0x02, 0};

u8* g_rx_area = nullptr;
t_kidIORB* g_rx[2] = {};
t_kidIORB* g_tx = nullptr;

t_kidError line_error(t_kidDevType, t_kidDevInst, t_kidError) { return KID_OK; }

void fatal(u8 function, u8 point) { din3_0GeneralDefense(DIN_FATAL, dsl_Code(kFile, function, point), 0, 0); }

void send_line_status(t_OperationType operation) {
  auto* ind = static_cast<t_mis_DrvStatusInd*>(RtkGetMemory(sizeof(t_mis_DrvStatusInd)));
  if (ind == nullptr) return;
  ind->v_ObjectType = DSL_OBJECT_TYPE;
  ind->v_StatusSelect = 0;
  ind->v_ChannelNb = MIS_NO_CHANNEL;
  ind->v_Value = 0;
  if (Rtk05_2SendMsgToProcess(DSL_PROCESS, MIS_PROCESS, operation, ind) != RTK_OK) RtkReleaseMemory(ind);
}

}  // namespace

void dsl_SleepVeto(u32 bits, bool on) {
  if (on) {
    dpw_SetSleepBits(bits);
  } else {
    dpw_ClearSleepBits(bits);
  }
}

void dsl0_Reset() {
  g_rx_area = nullptr;  // the pools were laid out anew: the buffers come again at the first connect
  g_rx[0] = g_rx[1] = nullptr;
  g_tx = nullptr;
}

bool dsl0_5InitUart() {
  if (g_rx_area == nullptr) {
    g_rx_area = static_cast<u8*>(RtkGetMemory(2 * DSL_RX_BLOCK_SIZE));
    g_rx[0] = serial_NewIorb();
    g_rx[1] = serial_NewIorb();
    g_tx = serial_NewIorb();
  }
  if (g_rx_area == nullptr || g_rx[0] == nullptr || g_rx[1] == nullptr || g_tx == nullptr) {
    fatal(5, 1);
    return false;
  }
  kid3apiSetup(UART, UART2_00Init, UART2_01Reset, UART2_02Read, UART2_03Write, UART2_04Ioctl);
  if (kid3_00Init(UART, 0, &ktUARTInitData) != KID_OK) {
    fatal(5, 2);
    return false;
  }
  kid3_04Ioctl(UART, 0, UART_CTRL_WRITE_LCR, 0x03);
  const u32 speed = v_hee_DSL_UartSpeedHigh != 0 ? UART_SPEED_460800 : UART_SPEED_115200;
  if (kid3_04Ioctl(UART, 0, UART_CTRL_SET_SPEED, speed) != KID_OK) {
    fatal(5, 3);
    return false;
  }
  v_din_Uart0_speed = speed;  // for the other users of UART 0
  dsl0_10PrepareRead();
  t_kidSetRoutingServ routing{UART1_00DST, 3, 0, line_error, UART1_05DMAProgress};
  if (kid3_04Ioctl(UART, 0, UART_CTRL_ROUTE_DMA, reinterpret_cast<t_kidArg>(&routing)) != KID_OK ||
      kid3_02Read(UART, 0, g_rx[0]) != KID_OK) {
    fatal(5, 4);
    return false;
  }
  return true;
}

void dsl0_10PrepareRead() {
  for (u32 i = 0; i < 2; ++i) {
    serial_ResetIorb(g_rx[i], g_rx_area + i * DSL_RX_BLOCK_SIZE, DSL_RX_BLOCK_SIZE, KID_MODE_DMA | KID_MODE_STREAM,
                     KID_DIR_FROM_DEVICE, dsl0_12RxWhenDone, 0);
    g_rx[i]->usParam0 = kRxTimeout;
  }
  g_rx[0]->ptIORBChain = g_rx[1];
  g_rx[1]->ptIORBChain = g_rx[0];
}

void dsl0_CloseUart() {
  kid3_04Ioctl(UART, 0, UART_CTRL_ABORT, 0);
  kid3_04Ioctl(UART, 0, UART_CTRL_SHUTDOWN, 0);
  kid3_01Reset(UART, 0, LEVEL_IO_CANCEL, CANCEL_BOTH);
  // An aborted transmission reports nothing: its buffer is given back here.
  const u32 saved = SC1_11SuspendInterrupts();
  u8* sending = p_dsl_Data;
  p_dsl_Data = nullptr;
  SC1_12ResumeInterrupts(saved);
  if (sending != nullptr) RtkReleaseMemory(sending);
  dsl_SleepVeto(DSL_SLEEP_TX, false);
}

t_kidError dsl0_12RxWhenDone(t_kidIORB* block) {
  const s32 received = block->slLen - block->slCount;
  const u8* data = block->pucDataStart;
  for (s32 done = 0; done < received;) {
    const u16 n = static_cast<u16>(received - done < DSL_MAX_INDICATION ? received - done : DSL_MAX_INDICATION);
    auto* ind = static_cast<u8*>(RtkGetMemory(MIS_DATA_OFFSET + n));
    if (ind == nullptr) break;
    auto* d = reinterpret_cast<t_mis_DataInd*>(ind);
    d->v_ManTransactionId = DSL_OBJECT_TYPE;
    d->v_ControlByte = 0;
    d->v_Length = n;
    d->v_ChannelNb = MIS_NO_CHANNEL;
    std::memcpy(ind + MIS_DATA_OFFSET, data + done, n);
    if (Rtk05_2SendMsgToProcess(DSL_PROCESS, MIS_PROCESS, MIS_DRV_DATA_IND, ind) != RTK_OK) RtkReleaseMemory(ind);
    done += n;
  }
  return KID_OK;
}

void dsl0_13SendData(const u8* data, u16 length) {
  auto* buffer = static_cast<u8*>(RtkGetMemory(length));
  if (buffer == nullptr) return;
  std::memcpy(buffer, data, length);
  serial_ResetIorb(g_tx, buffer, length, KID_MODE_DMA, 0, dsl0_14TxWhenDone, 0);
  p_dsl_Data = buffer;
  v_dsl_Uart0Available = 0;
  dsl_SleepVeto(DSL_SLEEP_TX, true);
  if (kid3_03Write(UART, 0, g_tx) != KID_OK) {
    dsl_Defense(dsl_Code(kFile, 13, 1), length);
    p_dsl_Data = nullptr;
    RtkReleaseMemory(buffer);
    dsl_SleepVeto(DSL_SLEEP_TX, false);
    v_dsl_Uart0Available = 1;
  }
}

t_kidError dsl0_14TxWhenDone(t_kidIORB*) {
  u8* sent = p_dsl_Data;
  p_dsl_Data = nullptr;
  if (sent != nullptr) RtkReleaseMemory(sent);
  dsl_SleepVeto(DSL_SLEEP_TX, false);
  RtkSetEvent(v_DslTaskNumber, 0);  // DSL_EVENT_TX_DONE
  return KID_OK;
}

void dsl0_SetOutputs(u8 control) {
  const u8 dtr = (control & MIS_CTRL_DTR) != 0 ? 1 : 2;
  const u8 rts = (control & MIS_CTRL_RTS) != 0 ? 1 : 2;
  if (dtr != v_dsl_DTR_status) {
    kid3_04Ioctl(UART, 0, UART_CTRL_SET_DTR, dtr == 1 ? 1 : 0);
    v_dsl_DTR_status = dtr;
  }
  if (rts != v_dsl_RTS_status) {
    kid3_04Ioctl(UART, 0, UART_CTRL_SET_RTS, rts == 1 ? 1 : 0);
    v_dsl_RTS_status = rts;
  }
}

// The DSR input is UART 0's own (the PC's DTR arrives there).
u8 dsl0_16GetDsrPinLevel() {
  u8 level = 0;
  if (kid3_04Ioctl(UART, 0, UART_CTRL_GET_DSR, reinterpret_cast<t_kidArg>(&level)) != KID_OK) return 0;
  return level;
}

void dsl0_9ActivatedDriver() {
  v_dsl_DsrLevel = dsl0_16GetDsrPinLevel();
  v_dsl_DsrState = 0;
  tra1_3trace(DSL_PROCESS, "dsl0_9ActivatedDriver: DTR on");
  send_line_status(MIS_DRV_DTR_ON_IND);
}

void dsl0_7DsrTimerExpired() {
  v_dsl_DsrState = 1;
  tra1_3trace(DSL_PROCESS, "dsl0_7DsrTimerExpired: DTR off");
  send_line_status(MIS_DRV_DTR_OFF_IND);
}
