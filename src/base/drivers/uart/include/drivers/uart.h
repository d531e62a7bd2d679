// UART and SPI drivers: the chip's two serial ports (device type UART, instances 0 and
// 1) and its SPI blocks (device type SPI), written against the driver table and request
// blocks of drivers/kid.h.
//
// Each instance has a receive and a transmit service element; request chains queue on
// them and the driver moves bytes in one of three modes, chosen by the routing control
// function:
// * interrupt mode (UART control 1): UART1_00IST with UART1_05INTProgress;
// * DMA mode (control 2): UART1_00DST with UART1_05DMAProgress, each block handed to
//   its DMA channel (configurations 3/2 for UART 0, 5/4 for UART 1);
// * polled mode (control 3): UART1_05POLLProgress busy-waits in the caller, with
//   UART1_00PST as the one service pass; it works before the kernel runs.
// A receive block's usParam0 is its receive time-out in timer counts (bit times; 0 = none):
// the block then ends with status 20 and a short count when the line goes quiet.
#pragma once

#include "drivers/kid.h"

// ---- UART ------------------------------------------------------------------------------
constexpr u32 UART_INSTANCES = 2;
constexpr u32 UART_SPEEDS = 25;  // speed indexes 0..24
constexpr u32 UART_CLOCKS = 9;   // rows of the speed table

// Speed indexes of the table (3,250,000 down to 50 baud).
enum t_UARTSpeedIndex : u32 {
  UART_SPEED_3250000 = 0, UART_SPEED_2000000 = 1, UART_SPEED_1843200 = 2, UART_SPEED_921600 = 3,
  UART_SPEED_460800 = 4, UART_SPEED_230400 = 5, UART_SPEED_115200 = 6, UART_SPEED_57600 = 7,
  UART_SPEED_38400 = 8, UART_SPEED_19200 = 9, UART_SPEED_9600 = 10, UART_SPEED_7200 = 11,
  UART_SPEED_4800 = 12, UART_SPEED_3600 = 13, UART_SPEED_2400 = 14, UART_SPEED_2000 = 15,
  UART_SPEED_1800 = 16, UART_SPEED_1200 = 17, UART_SPEED_600 = 18, UART_SPEED_300 = 19,
  UART_SPEED_150 = 20, UART_SPEED_134_5 = 21, UART_SPEED_110 = 22, UART_SPEED_75 = 23,
  UART_SPEED_50 = 24,
};

// Control function codes of UART2_04Ioctl.
enum t_UARTFuncCode : u32 {
  UART_CTRL_ROUTE_INT = 1,         // t_kidSetRoutingServ*
  UART_CTRL_ROUTE_DMA = 2,         // t_kidSetRoutingServ*
  UART_CTRL_ROUTE_POLL = 3,        // t_kidSetRoutingServ*: line disabled, routine replaced
  UART_CTRL_SHUTDOWN = 4,
  UART_CTRL_SET_SPEED = 5,         // speed index
  UART_CTRL_WRITE_LCR = 6,         // byte (7 bits)
  UART_CTRL_READ_LCR = 7,          // result: the line control (7 bits)
  UART_CTRL_ACR_SET = 8,           // sets UART_acr bits 0x29
  UART_CTRL_ACR_CLEAR = 9,         // sets 0x28, clears 0x01 and 0x10
  UART_CTRL_SUSPEND = 10,          // 0 receive, 1 transmit
  UART_CTRL_RESUME = 11,           // 0 receive, 1 transmit
  UART_CTRL_SET_DTR = 12,          // bit; instance 0 only
  UART_CTRL_SET_RTS = 13,          // bit
  UART_CTRL_GET_DTR = 14,          // u8* out; instance 0 only
  UART_CTRL_GET_RTS = 15,          // u8* out
  UART_CTRL_GET_DSR = 16,          // u8* out; instance 0 only
  UART_CTRL_GET_CTS = 17,          // u8* out
  UART_CTRL_WRITE_ACR = 18,        // byte
  UART_CTRL_READ_ACR = 19,         // result: UART_acr
  UART_CTRL_RX_ERROR_FN = 20,      // t_KID1ERR
  UART_CTRL_TX_ERROR_FN = 21,      // t_KID1ERR
  UART_CTRL_ABORT = 22,            // both elements
  UART_CTRL_BREAK = 23,            // bit
  UART_CTRL_AUTO_FLOW = 24,        // bit
  UART_CTRL_EXTENSION = 25,        // t_UARTExtension
  UART_CTRL_ABORT_RX = 26,
};

// Codes the driver gives the receive element's error callback.
constexpr t_kidError UART_ERR_OVERRUN = 10;
constexpr t_kidError UART_ERR_FRAMING = 12;
constexpr t_kidError UART_ERR_PARITY = 15;
constexpr t_kidError UART_ERR_DSR_CHANGED = 18;
constexpr t_kidError UART_ERR_CTS_CHANGED = 19;
constexpr t_kidError UART_ST_RX_TIMEOUT = 20;    // block status: ended by the receive time-out
constexpr t_kidError UART_ERR_BAD_SPEED = 72;    // speed index, clock or entry refused
constexpr t_kidError UART_ERR_BREAK = 86;
constexpr t_kidError UART_ERR_LINE_STATUS = 93;  // line status interrupt without an error bit

// Initialisation record of UART2_00Init.
struct t_UARTInitData {
  u8 ier;
  u8 fcr;
  u8 lcr;
  u8 mcr;
  u16 timerCount;
  u8 timerCtrl;
  u8 irda;
  u8 dlm;
  u8 dll;
  u16 fdivM;
  u16 fdivN;
  u8 fdivCtrl;
  u8 ucSpare;
};

// One instance: register base, interrupt source, clock-gating bit, DMA configurations.
struct t_ThisUART {
  u32 ptThisInstance;
  u8 ucIID;
  u8 ucCGUEnableBit;
  u8 ucDmaStdCfgRX;
  u8 ucDmaStdCfgTX;
};
extern const t_ThisUART katUART_TableOfInstances[UART_INSTANCES];

// One entry of the speed table: the divisor (high byte to DLM, low byte to DLL), the
// fractional divider and the sampling setting; a divisor of 0 marks a speed the clock
// cannot make.
struct t_UARTSpeed {
  u16 usDivisor;
  u16 usFdivM;
  u16 usFdivN;
  u8 ucSampling;
};
extern const u32 kaulFclk[UART_CLOCKS];  // peripheral clocks of the rows, kHz
extern const t_UARTSpeed katSpeed[UART_CLOCKS][UART_SPEEDS];

// The extension control routine (function 25): gets the codes the driver does not know.
typedef t_kidIoctlResult (*t_UARTExtension)(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code,
                                            t_kidArg arg);

// The service elements: [instance][0 receive, 1 transmit].
extern t_kidIOServTblElm atIOServTbl_UART[UART_INSTANCES][2];

// Driver table entries.
t_kidError UART2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError UART2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError UART2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError UART2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult UART2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

// Interrupt routines of the three modes and their progress routines.
void UART1_00IST(t_kidDevAddrTblElm* source);
void UART1_00DST(t_kidDevAddrTblElm* source);
void UART1_00PST(t_kidDevAddrTblElm* source);
void UART1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void UART1_05DMAProgress(t_kidIOServTblElm* element, u32 progress);
void UART1_05POLLProgress(t_kidIOServTblElm* element, u32 progress);

t_kidError UART1_01SetSpeed(t_kidDevInst instance, u32 speed_index);

// ---- SPI -------------------------------------------------------------------------------
// Request parameters: usParam0 is the receive time-out in timer counts (item times; 0 =
// none); ucParam1 bit 0 selects single-item transfers, bit 1 writes items to SPI_datMask
// instead of SPI_dat. slLen counts items (bytes, or halfwords with 16-bit items).
constexpr u32 SPI_INSTANCES = 3;
constexpr u8 SPI_PARAM_SINGLE = 0x01;
constexpr u8 SPI_PARAM_DAT_MASK = 0x02;

enum t_SPIFuncCode : u32 {
  SPI_CTRL_ROUTE_INT = 1,  // t_kidSetRoutingServ*
  SPI_CTRL_ROUTE_DMA = 2,  // t_kidSetRoutingServ*
  SPI_CTRL_UNROUTE = 3,    // line disabled and deregistered, callbacks cleared
  SPI_CTRL_ABORT = 4,      // both elements
  SPI_CTRL_SUSPEND = 5,    // 0 receive, 1 transmit
  SPI_CTRL_RESUME = 6,     // 0 receive, 1 transmit
  SPI_CTRL_SET_CON = 7,    // the control word (direction bit 15 is the driver's)
};

constexpr t_kidError SPI_ERR_TRANSFER = 41;       // error bit, kind clear
constexpr t_kidError SPI_ERR_TRANSFER_KIND = 40;  // error bit with the kind bit
constexpr t_kidError SPI_ST_RX_TIMEOUT = 20;

// Initialisation record of SPI2_00Init (null: enabled, 8-bit items, mode bits clear).
struct t_SPIInitData {
  u32 con;
  u16 timerCount;
  u8 timerCtrl;
  u8 ucSpare;
  u32 mask;
  u32 addr;
};

struct t_ThisSPI {
  u32 ptThisInstance;
  u8 ucIID;
  u8 ucCGUEnableBit;
  u8 ucDmaStdCfgRX;
  u8 ucDmaStdCfgTX;
};
extern const t_ThisSPI katSPI_TableOfInstances[SPI_INSTANCES];
extern t_kidIOServTblElm atIOServTbl_SPI[SPI_INSTANCES][2];

t_kidError SPI2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError SPI2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError SPI2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError SPI2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult SPI2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

void SPI1_00IST(t_kidDevAddrTblElm* source);
void SPI1_00DST(t_kidDevAddrTblElm* source);
void SPI1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void SPI1_05DMAProgress(t_kidIOServTblElm* element, u32 progress);
