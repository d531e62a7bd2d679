// SIM interface driver: device type USIM (12) of the driver table.
//
// The on-chip SIM/USIM interface is a single-instance UART-like block with its own timers,
// a receive FIFO and a DMA path with a T=0 engine. The driver moves bytes, drives the
// activation and deactivation lines, times the elementary time unit (etu), the waiting
// times and the clock-stop guard times, and reports line errors to the error callback of
// the request chain; it knows nothing of ISO/IEC 7816 above the character level. Its
// users: the card layer (sim/husim.h) and the smart-card process, which shuts it down.
//
// Errors reported to the chain's error callback (interrupt context): 13 frame error,
// 10 overrun, 82 parity, 20 timeout, 83 no answer to reset, 56 early answer, 86 card
// removed, 90 DMA abort. Before the callback the transfer is aborted and every interrupt
// disabled: a new routing (control 1 or 2) is needed before the next transfer.
#pragma once

#include "drivers/kid.h"

constexpr u32 USIM_BASE_ADDRESS = 0x50406000;
constexpr u32 USIM_CGU_BIT = 15;       // clock-generation bit 0x8000 of group 0
constexpr u8 USIM_DMA_CFG_TX = 13;     // standard DMA configurations of the interface
constexpr u8 USIM_DMA_CFG_RX = 14;

// Driver codes of the interrupt routine's reports.
constexpr t_kidError USIM_ERR_OVERRUN = 10;
constexpr t_kidError USIM_ERR_FRAME = 13;
constexpr t_kidError USIM_ERR_TIMEOUT = 20;
constexpr t_kidError USIM_ERR_EARLY_ANSWER = 56;
constexpr t_kidError USIM_ERR_PARITY = 82;
constexpr t_kidError USIM_ERR_NO_ANSWER = 83;
constexpr t_kidError USIM_ERR_CARD_REMOVED = 86;

// Control functions (USIM2_04Ioctl).
enum t_USIMIoctl : u32 {
  USIM_CTRL_ROUTE_INT = 1,       // t_kidSetRoutingServ*: interrupt service
  USIM_CTRL_ROUTE_DMA = 2,       // t_kidSetRoutingServ*: DMA service (interrupt registers untouched)
  USIM_CTRL_SHUTDOWN = 3,
  USIM_CTRL_SET_TIMER = 4,       // t_USIMTimer*
  USIM_CTRL_START_CHAR_TIMER = 5,
  USIM_CTRL_TIMER_LAYOUT0 = 6,
  USIM_CTRL_TIMER_LAYOUT1 = 7,
  USIM_CTRL_BLOCK_MODE = 8,      // byte bit 0
  USIM_CTRL_SET_CLOCK = 9,       // Hz
  USIM_CTRL_CLOCK_STOP = 10,     // t_USIMClockStop*
  USIM_CTRL_CLOCK_RESTART = 11,  // t_USIMEtu*
  USIM_CTRL_SET_ETU = 12,        // t_USIMEtu*
  USIM_CTRL_GUARD_TIME = 13,     // byte
  USIM_CTRL_FLUSH = 14,          // empty the FIFO, stop the timers
  USIM_CTRL_FLUSH_BUSY = 15,     // empty the FIFO, device busy
  USIM_CTRL_COLD_RESET = 16,
  USIM_CTRL_WARM_RESET = 17,
  USIM_CTRL_DEACTIVATE = 18,
  USIM_CTRL_FIFO_SETTING = 19,   // 0..7
  USIM_CTRL_RX_TRIGGER = 20,     // 0..8
  USIM_CTRL_STOP_TIMERS = 21,    // 1, 2 or 3
  USIM_CTRL_CFG0_BIT0 = 22,
  USIM_CTRL_SUSPEND = 23,
  USIM_CTRL_RESUME = 24,
  USIM_CTRL_ETU_DELAY = 25,      // byte: etu
  USIM_CTRL_ERROR_FN = 26,       // t_KID1ERR
  USIM_CTRL_COMMAND_HEADER = 27, // const u8[5]
  USIM_CTRL_GET_SW1 = 28,
  USIM_CTRL_GET_SW2 = 29,
  USIM_CTRL_GET_MOVED = 30,
  USIM_CTRL_BLOCK_COMPLETE = 31,
  USIM_CTRL_ABORT = 32,
  USIM_CTRL_BGT_DELAY = 33,
  USIM_CTRL_GET_CLOCK = 34,
  USIM_CTRL_NO_FRAME_ERRORS = 35,
  USIM_CTRL_CFG0_BIT1 = 36,
  USIM_CTRL_INT_ENABLE = 37,     // t_USIMIntEnable*
  USIM_CTRL_READ_DATA = 38,      // u8* out
  USIM_CTRL_READ_MOVED = 39,     // u8* out
  USIM_CTRL_READ_FIFO_BIT = 40,  // u8* out
};

struct t_USIMInitData {
  u16 rer;
  u16 ccr;
  u8 pdr, ucr2, gtr, ucr1, cfg0, padding;
};

// The caller-side view of the interrupt enable register (bit fields, bits 0-10).
struct t_USIMIntEnable {
  u32 enaTbeRbf : 1;
  u32 enaFer : 1;
  u32 enaOvr : 1;
  u32 enaPe : 1;
  u32 enaEa : 1;
  u32 enaTo1 : 1;
  u32 enaTo2 : 1;
  u32 enaTo3 : 1;
  u32 enaDmaAbort : 1;
  u32 enaOch : 1;
  u32 enaDone : 1;
  u32 spare : 21;
};

// Waiting-time kinds of control 4.
constexpr u8 USIM_TIMER_WORK = 0;
constexpr u8 USIM_TIMER_BLOCK = 1;
constexpr u8 USIM_TIMER_CHARACTER = 2;
constexpr u8 USIM_TIMER_INITIAL = 3;
struct t_USIMTimer {
  u8 kind;
  u8 a;       // the waiting integer (kind 0), or the exponent (kinds 1 and 2)
  u8 b;       // multiplier of kind 1
  u8 fi, di;  // Fi and Di indexes
};
struct t_USIMEtu {
  u8 fi, di;
};
struct t_USIMClockStop {
  u8 mode;  // 1 stop low, 2 stop high
  u8 fi, di;
};

// The instance (one): constant configuration and the flags the interrupt routine shares
// with the control functions.
struct t_ThisUSIM {
  u32 ptThisInstance;  // register base
  u8 ucIID;            // interrupt source
  u8 ucCGUEnableBit;
  s8 scDmaStdCfgRX;
  s8 scDmaStdCfgTX;
};
// (Plain bytes: the interrupt routine runs on the same core at safe points, and the
// busy-waits pass a safe point, which the compiler cannot see through, at every turn.)
struct t_USIMFlags {
  u8 ucTimerReset;       // timer 1 is timing the reset release
  u8 ucTimerBusy;        // a busy-wait on timer 1 is running
  u8 ucWaitingATR;       // the answer to reset has not begun
  u8 ucParityErr;        // the card refused the last transmitted character
  u8 ucLastTransmitByte;
  u8 ucUseFifo;
  u8 ucFifoControl;      // shadow of the FIFO control register
  u8 ucWaitingETUTime;   // an etu delay is running
};
extern const t_ThisUSIM atUSIM_TableOfInstances[1];
extern t_USIMFlags atUSIM_Flags[1];
extern t_kidIOServTblElm atIOServTbl_USIM;

// Fi and Di tables by index (a zero entry is reserved).
extern const u8 aUSIM_FiValues[16];
extern const u8 aUSIM_DiValues[10];

t_kidError USIM2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError USIM2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError USIM2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError USIM2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult USIM2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

void USIM1_00IST(t_kidDevAddrTblElm* source);
void USIM1_00DST(t_kidDevAddrTblElm* source);
void USIM1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void USIM1_05DMAProgress(t_kidIOServTblElm* element, u32 progress);

// F and D of a pair of indexes; 64 when an index is out of range or a value is 0.
t_kidError USIM1_02GiveEtuValue(u8 fi, u8 di, u32* f, u32* d);
t_kidError USIM1_01SetEtuValue(u8 fi, u8 di);
t_kidError USIM1_00SetTimers(const t_USIMTimer* t);
t_kidError USIM1_04SetDMAConfiguration(u8 on);
// The card clock is set and read by the bus clock tables' routines USIM1_03SetClock and
// USIM1_08GetClock (drivers/fci.h).
