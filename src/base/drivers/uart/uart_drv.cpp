// UART driver: the two on-chip UARTs through the driver table, in interrupt, DMA and
// polled modes.
//
// Per instance: the receive and transmit service elements, a shadow of the FIFO switch
// (the FIFO control register cannot be read back) and an optional extension control
// routine. Request blocks move through the routing core (RTB1_05AcceptIORB and
// RTB1_03WhenDoneProcessing); the progress routine of the chosen mode starts each block.
//
// Interrupt mode: the receive routine reads while data is ready and bytes are wanted; the
// transmit routine refills the FIFO (64 bytes, 1 with the FIFOs off) from the transmitter
// empty interrupt and finishes a block when that interrupt finds nothing left. Line and
// modem status interrupts become codes for the receive element's error callback; they do
// not end the request. A receive block with a time-out (usParam0) arms the UART's timer;
// its expiry ends the block with status 20 and what has arrived so far.
//
// DMA mode: the receive and transmitter-empty interrupts are off; each block goes to its
// DMA channel, whose terminal count finishes it (DMA driver). The UART's own routine
// handles the time-out (channel stopped, remaining count taken, status 20) and the status
// interrupts.
//
// Polled mode: everything runs in the caller: bytes are sent by busy-waiting for the
// transmitter-empty bit and received while data is ready until the block is complete (or
// its time-out expires). Used before the kernel runs and on the fatal path.
//
// Receive interrupt with no receive request: reported as an unexpected request; the
// receive interrupt is then masked until the next receive block starts, so that bytes
// waiting in the FIFO do not raise it again and again. The transmitter-empty interrupt is
// enabled only while a transmit request is active: enabled on an idle transmitter it would
// fire at once with nothing to serve.
#include <array>

#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "drivers/uart.h"
#include "kid_duplex.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

// ---- registers (t_UART, byte registers on 32-bit strides) ---------------------------------
constexpr u32 UART_thr = 0x000;  // transmit / receive buffer; DLAB: divisor low
constexpr u32 UART_ier = 0x004;  // interrupt enable; DLAB: divisor high
constexpr u32 UART_fcr = 0x008;  // write: FIFO control; read: interrupt identification
constexpr u32 UART_lcr = 0x00C;
constexpr u32 UART_mcr = 0x010;
constexpr u32 UART_lsr = 0x014;
constexpr u32 UART_msr = 0x018;
constexpr u32 UART_acr = 0x01C;
constexpr u32 UART_timerCtrl = 0x400;
constexpr u32 UART_timerCount = 0x404;
constexpr u32 UART_timerStatus = 0x408;
constexpr u32 UART_irda = 0x800;
constexpr u32 UART_fdivCtrl = 0xC00;
constexpr u32 UART_fdivM = 0xC04;
constexpr u32 UART_fdivN = 0xC08;

constexpr u8 IER_RX = 0x01;
constexpr u8 IER_TX = 0x02;
constexpr u8 IER_LINE = 0x04;
constexpr u8 IIR_NONE = 0x01;
constexpr u8 FCR_ENABLE = 0x01;
constexpr u8 LCR_BREAK = 0x40;
constexpr u8 LCR_DLAB = 0x80;
constexpr u8 MCR_DTR = 0x01;
constexpr u8 MCR_RTS = 0x02;
constexpr u8 MCR_AUTO_FLOW = 0x20;
constexpr u8 LSR_DR = 0x01;
constexpr u8 LSR_OE = 0x02;
constexpr u8 LSR_PE = 0x04;
constexpr u8 LSR_FE = 0x08;
constexpr u8 LSR_BI = 0x10;
constexpr u8 LSR_THRE = 0x20;
constexpr u8 LSR_ERRORS = LSR_OE | LSR_PE | LSR_FE | LSR_BI;
constexpr u8 MSR_DCTS = 0x01;
constexpr u8 MSR_DDSR = 0x02;
constexpr u8 MSR_CTS = 0x10;
constexpr u8 MSR_DSR = 0x20;
constexpr u8 TIMER_STOP = 0x02;
constexpr u8 TIMER_RUN = 0x04;
constexpr u16 TIMER_EXPIRED = 0x8000;
constexpr u8 FDIV_SOURCE = 0x03;
constexpr u8 FDIV_ON = 0x80;
constexpr u8 IRDA_SAMPLING = 0x38;

constexpr u32 kFifoBytes = 64;
constexpr u32 kRx = DUPLEX_RX;
constexpr u32 kTx = DUPLEX_TX;
// Busy waits of polled mode pass this safe point, so that virtual time moves on.
constexpr u64 kPollStepNs = 1000;

struct UartState {
  bool fifo_on;                 // last FIFO control written had bit 0
  t_UARTExtension extension;    // control routine for codes the driver does not know
  bool polling[2];              // polled progress loop running, per element
};
std::array<UartState, UART_INSTANCES> g_state{};

u32 base_of(t_kidDevInst inst) { return katUART_TableOfInstances[inst].ptThisInstance; }
u32 clock_mask(t_kidDevInst inst) { return 1u << katUART_TableOfInstances[inst].ucCGUEnableBit; }
u8 rd(t_kidDevInst inst, u32 reg) { return hw_read8(base_of(inst) + reg); }
void wr(t_kidDevInst inst, u32 reg, u8 v) { hw_write8(base_of(inst) + reg, v); }
u16 rd16(t_kidDevInst inst, u32 reg) { return hw_read16(base_of(inst) + reg); }
void wr16(t_kidDevInst inst, u32 reg, u16 v) { hw_write16(base_of(inst) + reg, v); }

void clock_in(t_kidDevInst inst) { duplex_clock_in(katUART_TableOfInstances[inst].ucCGUEnableBit); }
void clock_out(t_kidDevInst inst) { duplex_clock_out(katUART_TableOfInstances[inst].ucCGUEnableBit); }

DuplexPort port(t_kidDevInst inst) {
  return duplex_port(katUART_TableOfInstances[inst], atIOServTbl_UART[inst], inst);
}
t_kidIOServTblElm* element(t_kidDevInst inst, u32 dir) { return &atIOServTbl_UART[inst][dir]; }
u32 dir_of(const t_kidIOServTblElm* elm) { return elm == element(elm->ucDevInst, kRx) ? kRx : kTx; }

void ack_timer(t_kidDevInst inst) {
  const u16 st = rd16(inst, UART_timerStatus);
  wr16(inst, UART_timerStatus, static_cast<u16>(st ^ TIMER_EXPIRED));
}

bool timer_expired(t_kidDevInst inst) {
  return (rd(inst, UART_timerCtrl) & TIMER_RUN) != 0 && (rd16(inst, UART_timerStatus) & TIMER_EXPIRED) != 0;
}

// Arms the receive time-out for a receive block (its usParam0), or stops the timer.
void arm_rx_timer(t_kidDevInst inst, const t_kidIORB* block) {
  if (block != nullptr && block->usParam0 != 0) {
    wr16(inst, UART_timerCount, block->usParam0);
    wr(inst, UART_timerCtrl, TIMER_RUN);
  } else {
    wr(inst, UART_timerCtrl, TIMER_STOP);
  }
}

void set_ier_bits(t_kidDevInst inst, u8 set, u8 clear) {
  wr(inst, UART_ier, static_cast<u8>((rd(inst, UART_ier) & ~clear) | set));
}

// Line status errors, first match: break, overrun, parity, framing; 0 for none.
t_kidError line_error_code(u8 lsr) {
  if ((lsr & LSR_BI) != 0) return UART_ERR_BREAK;
  if ((lsr & LSR_OE) != 0) return UART_ERR_OVERRUN;
  if ((lsr & LSR_PE) != 0) return UART_ERR_PARITY;
  if ((lsr & LSR_FE) != 0) return UART_ERR_FRAMING;
  return 0;
}

void report(t_kidDevInst inst, t_kidError code) {
  t_kidIOServTblElm* rx = element(inst, kRx);
  if (rx->pfnOnError != nullptr) rx->pfnOnError(UART, inst, code);
}

// Reads into the block while data is ready and it wants bytes, reporting the line errors
// met on the way; returns the last line status read.
u8 read_ready_bytes(t_kidDevInst inst, t_kidIORB* block) {
  u8 lsr = rd(inst, UART_lsr);
  while (block->slCount > 0 && (lsr & LSR_DR) != 0) {
    if ((lsr & LSR_ERRORS) != 0) report(inst, line_error_code(lsr));
    *block->pucDataWork++ = rd(inst, UART_thr);
    --block->slCount;
    lsr = rd(inst, UART_lsr);
  }
  return lsr;
}

// ---- interrupt mode -------------------------------------------------------------------------

// Reads what the FIFO holds into the active receive blocks; finishes each block when it is
// full or its time-out status is set. Line errors met on the way are reported.
void receive_bytes(t_kidDevAddrTblElm* source, t_kidDevInst inst) {
  t_kidIOServTblElm* elm = element(inst, kRx);
  for (;;) {
    t_kidIORB* root = elm->ptIORBRoot;
    if (root == nullptr || root->tErrorStatus != KID_ST_ACTIVE) {
      // Nothing to read into (or the service is suspended): the bytes wait in the FIFO.
      if (root == nullptr) INTC1_19UnexpectedRequest(source, elm);
      set_ier_bits(inst, 0, IER_RX);  // until the next receive block starts
      return;
    }
    const u8 lsr = read_ready_bytes(inst, root);
    if ((lsr & LSR_ERRORS) != 0) report(inst, line_error_code(lsr));
    if (root->slCount > 0 && root->tErrorStatus != UART_ST_RX_TIMEOUT) return;
    RTB1_03WhenDoneProcessing(root, elm);
    if ((lsr & LSR_DR) == 0) return;
  }
}

// Fills the transmit FIFO from the active block, the transmitter-empty interrupt masked
// meanwhile.
void send_bytes(t_kidDevInst inst, t_kidIORB* block) {
  const u8 ier = rd(inst, UART_ier);
  wr(inst, UART_ier, static_cast<u8>(ier & ~IER_TX));
  u32 room = g_state[inst].fifo_on ? kFifoBytes : 1;
  while (room > 0 && block->slCount > 0) {
    wr(inst, UART_thr, *block->pucDataWork++);
    --block->slCount;
    --room;
  }
  wr(inst, UART_ier, ier);
}

void UART1_01IST_RX(t_kidDevAddrTblElm* source, t_kidDevInst inst) { receive_bytes(source, inst); }

void UART1_02IST_TX(t_kidDevAddrTblElm* source, t_kidDevInst inst) {
  t_kidIOServTblElm* elm = element(inst, kTx);
  t_kidIORB* root = elm->ptIORBRoot;
  if (root == nullptr) {
    INTC1_19UnexpectedRequest(source, elm);
    return;
  }
  if (root->slCount == 0) {
    RTB1_03WhenDoneProcessing(root, elm);  // the next block, if any, starts by its progress
    return;
  }
  send_bytes(inst, root);
}

void UART1_03IST_STATE(t_kidDevAddrTblElm* /*source*/, t_kidDevInst inst, u32 id) {
  if (id == 3) {
    const t_kidError code = line_error_code(rd(inst, UART_lsr));
    report(inst, code != 0 ? code : UART_ERR_LINE_STATUS);
    return;
  }
  const u8 msr = rd(inst, UART_msr);
  if ((msr & MSR_DDSR) != 0) report(inst, UART_ERR_DSR_CHANGED);
  else if ((msr & MSR_DCTS) != 0) report(inst, UART_ERR_CTS_CHANGED);
}

void int_state(t_kidDevAddrTblElm* s, t_kidDevInst i, u32 id) { UART1_03IST_STATE(s, i, id); }
void int_tx(t_kidDevAddrTblElm* s, t_kidDevInst i, u32) { UART1_02IST_TX(s, i); }
void int_rx(t_kidDevAddrTblElm* s, t_kidDevInst i, u32) { UART1_01IST_RX(s, i); }
void int_none(t_kidDevAddrTblElm*, t_kidDevInst, u32) {}

// Interrupt identification (bits 1-3) to its routine.
typedef void (*t_UARTIntFn)(t_kidDevAddrTblElm* source, t_kidDevInst inst, u32 id);
constexpr t_UARTIntFn katUART1INT[8] = {int_state, int_tx, int_rx, int_state, int_none, int_none, int_rx, int_none};

// Time-out with a receive block active in interrupt or polled mode: the block ends with
// what has arrived.
void finish_on_timeout(t_kidDevInst inst) {
  t_kidIOServTblElm* elm = element(inst, kRx);
  t_kidIORB* root = elm->ptIORBRoot;
  ack_timer(inst);
  if (root == nullptr) return;
  root->tErrorStatus = UART_ST_RX_TIMEOUT;
  RTB1_03WhenDoneProcessing(root, elm);
}

// Time-out in DMA mode: the channel stops and the block ends with its remaining count.
void finish_dma_on_timeout(t_kidDevInst inst) {
  ack_timer(inst);
  duplex_end_dma_receive(port(inst), UART_ST_RX_TIMEOUT);
}

void stop_timer(t_kidDevInst inst) { wr(inst, UART_timerCtrl, TIMER_STOP); }

// Progress shared by interrupt and DMA modes: busy bookkeeping and the stop.
void progress_stop(t_kidIOServTblElm* elm) { duplex_progress_stop(port(elm->ucDevInst), stop_timer); }

// ---- polled mode ----------------------------------------------------------------------------

// One pass over both elements: takes what is ready, sends what fits, finishes what is done.
// Returns true when it moved or finished something.
bool poll_pass(t_kidDevInst inst) {
  bool moved = false;
  t_kidIOServTblElm* rx = element(inst, kRx);
  t_kidIORB* r = rx->ptIORBRoot;
  if (r != nullptr && r->tErrorStatus == KID_ST_ACTIVE) {
    const s32 wanted = r->slCount;
    read_ready_bytes(inst, r);
    if (r->slCount != wanted) moved = true;
    if (r->slCount == 0) {
      RTB1_03WhenDoneProcessing(r, rx);
      moved = true;
    } else if (r->usParam0 != 0 && timer_expired(inst)) {
      finish_on_timeout(inst);
      moved = true;
    }
  }
  t_kidIOServTblElm* tx = element(inst, kTx);
  t_kidIORB* t = tx->ptIORBRoot;
  if (t != nullptr && t->tErrorStatus == KID_ST_ACTIVE) {
    if (t->slCount > 0 && (rd(inst, UART_lsr) & LSR_THRE) != 0) {
      wr(inst, UART_thr, *t->pucDataWork++);
      --t->slCount;
      moved = true;
    }
    if (t->slCount == 0) {
      RTB1_03WhenDoneProcessing(t, tx);
      moved = true;
    }
  }
  return moved;
}

bool element_waits(const t_kidIOServTblElm* elm) {
  const t_kidIORB* root = elm->ptIORBRoot;
  return root != nullptr && root->tErrorStatus == KID_ST_ACTIVE && (elm->ucMode & KID_SERV_SUSPENDED) == 0;
}

// ---- shared pieces of the entries -------------------------------------------------------------

bool valid(t_kidDevInst inst) { return inst < UART_INSTANCES; }

t_kidError queue(t_kidDevInst inst, t_kidIORB* first, u32 dir) {
  if (!valid(inst) || first == nullptr) return KID_ERR_BAD_FUNCTION;
  return duplex_queue(port(inst), first, dir);
}

void shutdown(t_kidDevInst inst) {
  wr(inst, UART_ier, 0);
  duplex_release(port(inst));
  g_state[inst].polling[kRx] = g_state[inst].polling[kTx] = false;
}

u8 out_bit(u8 reg_value, u8 bit) { return (reg_value & bit) != 0 ? 1 : 0; }

void write_mcr_bit(t_kidDevInst inst, u8 bit, t_kidArg on) {
  const u8 mcr = rd(inst, UART_mcr);
  wr(inst, UART_mcr, static_cast<u8>(on != 0 ? (mcr | bit) : (mcr & ~bit)));
}

t_kidIoctlResult put_out(t_kidArg arg, u8 value) {
  if (arg == 0) return KID_ERR_BAD_FUNCTION;
  *reinterpret_cast<u8*>(arg) = value;
  return KID_OK;
}

t_kidIoctlResult control(t_kidDevType type, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  const DuplexPort me = port(inst);
  const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
  switch (code) {
    case UART_CTRL_ROUTE_INT:
    case UART_CTRL_ROUTE_DMA:
      if (routing == nullptr) return KID_ERR_BAD_FUNCTION;
      duplex_set_routing(me, routing);
      // Line errors reach the error callback in both modes; receive and transmitter-empty
      // interrupts only in interrupt mode.
      if (code == UART_CTRL_ROUTE_INT) {
        const bool sending = element(inst, kTx)->ptIORBRoot != nullptr;
        set_ier_bits(inst, static_cast<u8>(IER_RX | IER_LINE | (sending ? IER_TX : 0)), 0);
      } else {
        set_ier_bits(inst, IER_LINE, IER_RX | IER_TX);
      }
      duplex_enable_routine(me, routing);
      return KID_OK;
    case UART_CTRL_ROUTE_POLL:
      if (routing == nullptr) return KID_ERR_BAD_FUNCTION;
      INTC1_03DisableIID(me.iid);
      wr(inst, UART_ier, 0);
      duplex_set_routing(me, routing);
      INTC1_17RegisterIST(me.iid, routing->pfnIST);
      return KID_OK;
    case UART_CTRL_SHUTDOWN: shutdown(inst); return KID_OK;
    case UART_CTRL_SET_SPEED: return UART1_01SetSpeed(inst, static_cast<u32>(arg));
    case UART_CTRL_WRITE_LCR: wr(inst, UART_lcr, static_cast<u8>(arg & 0x7F)); return KID_OK;
    case UART_CTRL_READ_LCR: return rd(inst, UART_lcr) & 0x7F;
    case UART_CTRL_ACR_SET:
    case UART_CTRL_ACR_CLEAR: {
      const u32 saved = SC1_11SuspendInterrupts();
      const u8 lcr = rd(inst, UART_lcr);
      wr(inst, UART_lcr, static_cast<u8>(lcr | LCR_DLAB));
      const u8 acr = rd(inst, UART_acr);
      wr(inst, UART_acr, code == UART_CTRL_ACR_SET ? static_cast<u8>(acr | 0x29) : static_cast<u8>((acr | 0x28) & ~0x11));
      wr(inst, UART_lcr, lcr);
      SC1_12ResumeInterrupts(saved);
      return KID_OK;
    }
    case UART_CTRL_SUSPEND:
    case UART_CTRL_RESUME: return duplex_suspend_or_resume(me, code == UART_CTRL_SUSPEND, arg);
    case UART_CTRL_SET_DTR:
      if (inst != 0) return KID_ERR_NOT_SUPPORTED;
      write_mcr_bit(inst, MCR_DTR, arg);
      return KID_OK;
    case UART_CTRL_SET_RTS: write_mcr_bit(inst, MCR_RTS, arg); return KID_OK;
    case UART_CTRL_GET_DTR:
      if (inst != 0) return KID_ERR_NOT_SUPPORTED;
      return put_out(arg, out_bit(rd(inst, UART_mcr), MCR_DTR));
    case UART_CTRL_GET_RTS: return put_out(arg, out_bit(rd(inst, UART_mcr), MCR_RTS));
    case UART_CTRL_GET_DSR:
      if (inst != 0) return KID_ERR_NOT_SUPPORTED;
      return put_out(arg, out_bit(rd(inst, UART_msr), MSR_DSR));
    case UART_CTRL_GET_CTS: return put_out(arg, out_bit(rd(inst, UART_msr), MSR_CTS));
    case UART_CTRL_WRITE_ACR: wr(inst, UART_acr, static_cast<u8>(arg)); return KID_OK;
    case UART_CTRL_READ_ACR: return rd(inst, UART_acr);
    case UART_CTRL_RX_ERROR_FN:
    case UART_CTRL_TX_ERROR_FN:
      element(inst, code == UART_CTRL_RX_ERROR_FN ? kRx : kTx)->pfnOnError = reinterpret_cast<t_KID1ERR>(arg);
      return KID_OK;
    case UART_CTRL_ABORT: duplex_abort_both(me); return KID_OK;
    case UART_CTRL_ABORT_RX: duplex_abort(element(inst, kRx)); return KID_OK;
    case UART_CTRL_BREAK: {
      const u8 lcr = rd(inst, UART_lcr);
      wr(inst, UART_lcr, static_cast<u8>(arg != 0 ? (lcr | LCR_BREAK) : (lcr & ~LCR_BREAK)));
      return KID_OK;
    }
    case UART_CTRL_AUTO_FLOW: write_mcr_bit(inst, MCR_AUTO_FLOW, arg); return KID_OK;
    case UART_CTRL_EXTENSION: g_state[inst].extension = reinterpret_cast<t_UARTExtension>(arg); return KID_OK;
    default:
      if (g_state[inst].extension != nullptr) return g_state[inst].extension(type, inst, code, arg);
      return KID_ERR_BAD_FUNCTION;
  }
}

}  // namespace

// ---- tables ---------------------------------------------------------------------------------

const t_ThisUART katUART_TableOfInstances[UART_INSTANCES] = {
    {0x50403000, 0x17, 7, 3, 2},
    {0x50404000, 0x16, 8, 5, 4},
};

t_kidIOServTblElm atIOServTbl_UART[UART_INSTANCES][2];

// ---- entries ---------------------------------------------------------------------------------

t_kidError UART2_00Init(t_kidDevType /*type*/, t_kidDevInst inst, const void* init_data) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  duplex_bind(port(inst));
  g_state[inst] = UartState{};
  clock_in(inst);
  wr(inst, UART_lcr, static_cast<u8>(rd(inst, UART_lcr) & ~LCR_DLAB));
  wr(inst, UART_ier, 0);
  wr(inst, UART_fcr, 1);
  wr(inst, UART_fcr, 6);  // both FIFOs emptied
  rd(inst, UART_thr);
  rd(inst, UART_lsr);
  rd(inst, UART_msr);
  ack_timer(inst);
  if (init_data != nullptr) {
    const auto* d = static_cast<const t_UARTInitData*>(init_data);
    wr(inst, UART_fcr, d->fcr);
    g_state[inst].fifo_on = (d->fcr & FCR_ENABLE) != 0;
    wr(inst, UART_lcr, static_cast<u8>(d->lcr & ~LCR_DLAB));
    wr(inst, UART_mcr, d->mcr);
    wr16(inst, UART_timerCount, d->timerCount);
    wr(inst, UART_timerCtrl, d->timerCtrl);
    wr(inst, UART_irda, d->irda);
    wr16(inst, UART_fdivM, d->fdivM);
    wr16(inst, UART_fdivN, d->fdivN);
    wr(inst, UART_fdivCtrl, d->fdivCtrl);
    wr(inst, UART_lcr, static_cast<u8>(d->lcr | LCR_DLAB));
    wr(inst, UART_acr, 0x28);
    wr(inst, UART_ier, d->dlm);  // DLM while DLAB is set
    wr(inst, UART_thr, d->dll);  // DLL while DLAB is set
    wr(inst, UART_lcr, static_cast<u8>(d->lcr & ~LCR_DLAB));
    wr(inst, UART_ier, d->ier);
  }
  clock_out(inst);
  return KID_OK;
}

t_kidError UART2_01Reset(t_kidDevType /*type*/, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  clock_in(inst);
  shutdown(inst);
  wr(inst, UART_ier, 0);
  wr(inst, UART_fcr, 0);
  // The reset value 2 of the register at offset 0 is the divisor's low byte: written with
  // DLAB set, so that no byte goes out on the line.
  wr(inst, UART_lcr, LCR_DLAB);
  wr(inst, UART_ier, 0);
  wr(inst, UART_thr, 2);
  wr(inst, UART_acr, 0);
  wr(inst, UART_lcr, 0);
  wr(inst, UART_mcr, 0);
  wr(inst, UART_timerCtrl, 0);
  wr16(inst, UART_timerCount, 0);
  wr(inst, UART_irda, 0);
  wr(inst, UART_fdivCtrl, 0);
  wr16(inst, UART_fdivM, 0);
  wr16(inst, UART_fdivN, 0);
  rd(inst, UART_lsr);
  rd(inst, UART_msr);
  rd(inst, UART_thr);
  ack_timer(inst);
  g_state[inst] = UartState{};
  CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, clock_mask(inst));
  clock_out(inst);
  return KID_OK;
}

t_kidError UART2_02Read(t_kidDevType /*type*/, t_kidDevInst inst, t_kidIORB* first) {
  return queue(inst, first, kRx);
}

t_kidError UART2_03Write(t_kidDevType /*type*/, t_kidDevInst inst, t_kidIORB* first) {
  return queue(inst, first, kTx);
}

t_kidIoctlResult UART2_04Ioctl(t_kidDevType type, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (!valid(inst)) return KID_ERR_BAD_FUNCTION;
  clock_in(inst);
  const t_kidIoctlResult r = control(type, inst, code, arg);
  clock_out(inst);
  return r;
}

t_kidError UART1_01SetSpeed(t_kidDevInst inst, u32 speed_index) {
  if (!valid(inst) || speed_index >= UART_SPEEDS) return UART_ERR_BAD_SPEED;
  clock_in(inst);
  u32 khz = 0;
  switch (rd(inst, UART_fdivCtrl) & FDIV_SOURCE) {
    case 0: khz = CGU1_11GetPeripheralClockValue(); break;
    case 1: khz = 13000; break;
    case 2: khz = 26000; break;
    default: break;
  }
  u32 row = UART_CLOCKS;
  for (u32 i = 0; i < UART_CLOCKS; ++i) {
    if (khz != 0 && kaulFclk[i] == khz) row = i;
  }
  if (row == UART_CLOCKS || katSpeed[row][speed_index].usDivisor == 0) {
    clock_out(inst);
    return UART_ERR_BAD_SPEED;
  }
  const t_UARTSpeed& s = katSpeed[row][speed_index];
  const u32 saved = SC1_11SuspendInterrupts();
  wr16(inst, UART_fdivM, s.usFdivM);
  wr16(inst, UART_fdivN, s.usFdivN);
  wr(inst, UART_fdivCtrl, static_cast<u8>(rd(inst, UART_fdivCtrl) | FDIV_ON));
  const u8 lcr = rd(inst, UART_lcr);
  wr(inst, UART_lcr, static_cast<u8>(lcr | LCR_DLAB));
  wr(inst, UART_ier, static_cast<u8>(s.usDivisor >> 8));
  wr(inst, UART_thr, static_cast<u8>(s.usDivisor));
  wr(inst, UART_lcr, static_cast<u8>(lcr & ~LCR_DLAB));
  wr(inst, UART_irda, static_cast<u8>((rd(inst, UART_irda) & ~IRDA_SAMPLING) | (s.ucSampling << 3 & IRDA_SAMPLING)));
  SC1_12ResumeInterrupts(saved);
  clock_out(inst);
  return KID_OK;
}

// ---- interrupt routines ----------------------------------------------------------------------

void UART1_00IST(t_kidDevAddrTblElm* source) {
  const t_kidDevInst inst = source->ktDevInst;
  const u8 iir = rd(inst, UART_fcr);
  if ((iir & IIR_NONE) == 0) {
    const u32 id = (iir >> 1) & 7;
    katUART1INT[id](source, inst, id);
  } else if (timer_expired(inst)) {
    finish_on_timeout(inst);
  }
}

void UART1_00DST(t_kidDevAddrTblElm* source) {
  const t_kidDevInst inst = source->ktDevInst;
  const u8 iir = rd(inst, UART_fcr);
  if ((iir & IIR_NONE) == 0) {
    const u32 id = (iir >> 1) & 7;
    if (id == 0 || id == 3) UART1_03IST_STATE(source, inst, id);
  } else if (timer_expired(inst)) {
    finish_dma_on_timeout(inst);
  }
}

void UART1_00PST(t_kidDevAddrTblElm* source) { poll_pass(source->ktDevInst); }

// ---- progress routines -------------------------------------------------------------------------

void UART1_05INTProgress(t_kidIOServTblElm* elm, u32 progress) {
  const t_kidDevInst inst = elm->ucDevInst;
  if (progress == KID_PROGRESS_STOP) {
    if (dir_of(elm) == kTx) set_ier_bits(inst, 0, IER_TX);  // nothing more to send
    progress_stop(elm);
    return;
  }
  clock_in(inst);
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask(inst));
  t_kidIORB* root = elm->ptIORBRoot;
  if (dir_of(elm) == kRx) {
    arm_rx_timer(inst, root);
    set_ier_bits(inst, IER_RX, 0);
  } else if (root != nullptr) {
    send_bytes(inst, root);
    set_ier_bits(inst, IER_TX, 0);
  }
  clock_out(inst);
}

void UART1_05DMAProgress(t_kidIOServTblElm* elm, u32 progress) {
  const t_kidDevInst inst = elm->ucDevInst;
  if (progress == KID_PROGRESS_STOP) {
    progress_stop(elm);
    return;
  }
  clock_in(inst);
  if (progress == KID_PROGRESS_START) CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask(inst));
  t_kidIORB* root = elm->ptIORBRoot;
  if (dir_of(elm) == kRx) arm_rx_timer(inst, root);
  if (root != nullptr) DMAU1_06TransferInChannel(root);
  clock_out(inst);
}

void UART1_05POLLProgress(t_kidIOServTblElm* elm, u32 progress) {
  const t_kidDevInst inst = elm->ucDevInst;
  const u32 dir = dir_of(elm);
  if (progress == KID_PROGRESS_STOP) {
    if (element(inst, kRx)->ptIORBRoot == nullptr && element(inst, kTx)->ptIORBRoot == nullptr) {
      CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, clock_mask(inst));
      CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, clock_mask(inst));
    }
    return;
  }
  if (dir == kRx) arm_rx_timer(inst, elm->ptIORBRoot);
  // A block started from inside the loop (the next block of a chain) is taken up by the
  // loop already running.
  if (g_state[inst].polling[dir]) return;
  g_state[inst].polling[dir] = true;
  CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask(inst));
  while (element_waits(elm)) {
    if (!poll_pass(inst)) cpu_delay_ns(kPollStepNs);
  }
  g_state[inst].polling[dir] = false;
}
