// SIM interface driver (see sim/usim.h): the five entries, the control functions, the
// etu and waiting-time rules, activation and deactivation, clock stop and restart, the
// interrupt routine and the progress routines of character and DMA transfers.
//
// Per instance: one service element for both directions (the line is half duplex), the
// constant configuration and the flags the interrupt routine shares with the control
// functions (timer 1 timing the reset release, a busy-wait on timer 1, the answer to
// reset not yet begun, a refused character, an etu delay). Every entry resumes the device
// clock on entry and suspends it on exit.
#include "sim/usim.h"

#include <initializer_list>

#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/fci.h"
#include "drivers/intc.h"
#include "platform/bus.h"
#include "platform/cpu.h"

namespace {

// ---- registers ------------------------------------------------------------------------------------
constexpr u32 rer = 0x000, ccr = 0x004, pdr = 0x008, ucr2 = 0x00C, gtr = 0x014, ucr1 = 0x018, toc = 0x020;
constexpr u32 tor1 = 0x024, tor2 = 0x028, tor3 = 0x02C, fcr = 0x030, utr = 0x034, usr = 0x038, cre = 0x040;
constexpr u32 cfg0 = 0x800, cfg1 = 0x804, cfg2 = 0x808, cfg3 = 0x80C, cfg4 = 0x810, cfg5 = 0x814, cfg6 = 0x818;
constexpr u32 stat0 = 0x81C, stat1 = 0x820, stat2 = 0x824;
constexpr u32 intStatus = 0xFE0, intEnable = 0xFE4, intClear = 0xFE8, intSet = 0xFEC;

// Interrupt bits.
constexpr u16 INT_CHAR = 1u << 0, INT_FER = 1u << 1, INT_OVR = 1u << 2, INT_PE = 1u << 3, INT_EA = 1u << 4;
constexpr u16 INT_TO1 = 1u << 5, INT_TO2 = 1u << 6, INT_TO3 = 1u << 7, INT_DMA_ABORT = 1u << 8;
constexpr u16 INT_OCH = 1u << 10, INT_DONE = 1u << 11;
constexpr u16 INT_ERRORS = 0x05FE;  // bits 1-8 and 10
// rer event bits.
constexpr u16 RER_DATA = 1u << 2, RER_CHAR = 1u << 3, RER_FER = 1u << 4, RER_OVR = 1u << 5, RER_PE = 1u << 6;
constexpr u16 RER_EA = 1u << 7, RER_TO1 = 1u << 8, RER_TO2 = 1u << 9, RER_TO3 = 1u << 10, RER_ABORT = 1u << 11;
constexpr u16 RER_OCH = 1u << 13, RER_DONE = 1u << 15;

// Activation and deactivation waits: a fixed busy wait (on the handset, 20,000 loop passes).
constexpr u64 kActivationWaitNs = 100 * 1000;
constexpr u64 kPollNs = 1000;

const t_ThisUSIM& me() { return atUSIM_TableOfInstances[0]; }
t_USIMFlags& fl() { return atUSIM_Flags[0]; }
u32 clock_mask() { return 1u << me().ucCGUEnableBit; }

u8 rd(u32 reg) { return hw_read8(me().ptThisInstance + reg); }
void wr(u32 reg, u8 v) { hw_write8(me().ptThisInstance + reg, v); }
u16 rd16(u32 reg) { return hw_read16(me().ptThisInstance + reg); }
void wr16(u32 reg, u16 v) { hw_write16(me().ptThisInstance + reg, v); }
void set_bits(u32 reg, u8 bits) { wr(reg, static_cast<u8>(rd(reg) | bits)); }
void clear_bits(u32 reg, u8 bits) { wr(reg, static_cast<u8>(rd(reg) & ~bits)); }

void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, clock_mask()); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, clock_mask());
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, clock_mask());
}
void device_busy() { CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_SC, clock_mask()); }

void ack(u16 rer_bits, u16 int_bits) {
  if (rer_bits != 0) wr16(rer, rer_bits);
  if (int_bits != 0) wr16(intClear, int_bits);
}
void enable_bits(u16 bits) { wr16(intEnable, static_cast<u16>(rd16(intEnable) | bits)); }
void disable_bits(u16 bits) { wr16(intEnable, static_cast<u16>(rd16(intEnable) & ~bits)); }

void stop_all_timers() { clear_bits(toc, 0xFC); }
void set_layout(u8 layout) { wr(toc, static_cast<u8>((rd(toc) & ~0x03) | layout)); }
// Starts (again) timer 1: its field goes through 0 to 2.
void start_timer1() {
  const u8 v = static_cast<u8>(rd(toc) & ~0x0C);
  wr(toc, v);
  wr(toc, static_cast<u8>(v | 0x08));
}
void start_char_timer() { wr(toc, static_cast<u8>(rd(toc) | 0xC0)); }

t_kidIOServTblElm& elm() { return atIOServTbl_USIM; }
bool transmitting() { return (rd(ucr1) & 0x08) != 0; }
bool block_mode() { return (rd(ucr1) & 0x10) != 0; }

// ---- FIFO --------------------------------------------------------------------------------------------
void set_trigger(u8 level_minus_one) {
  fl().ucFifoControl = static_cast<u8>((fl().ucFifoControl & ~0x07) | (level_minus_one & 0x07));
  wr(fcr, fl().ucFifoControl);
}

void clear_buffers() {
  while ((rd(fcr) & 0x40) == 0) rd(utr);  // USIM1_05ClearBuffers
}

// ---- waits on timer 1 ---------------------------------------------------------------------------------
// Waits `etu` etu of the interface on timer 1, served by the interrupt routine.
void wait_timer1(u32 etu) {
  set_layout(1);
  fl().ucTimerBusy = 1;
  wr(tor1, static_cast<u8>(etu > 255 ? 0 : etu));
  ack(RER_TO1, INT_TO1);
  enable_bits(INT_TO1);
  start_timer1();
  while (fl().ucTimerBusy != 0) cpu_delay_ns(kPollNs);
  disable_bits(INT_TO1);
}

// ---- activation and deactivation ---------------------------------------------------------------------
void common_reset(bool cold) {  // USIM1_06CommonReset
  wr(tor1, 0);
  wr(tor2, 0);
  wr(tor3, 0);
  clear_bits(ucr2, 0x80);
  if (cold) {
    clear_bits(ucr2, 0x20);
    cpu_delay_ns(kActivationWaitNs);
    clear_bits(ucr2, 0x08);
    clear_bits(ucr1, 0x08);
    wr(utr, 1);
    cpu_delay_ns(kActivationWaitNs);
  }
  set_bits(ucr1, 0x82);
  if (cold) set_bits(ucr2, 0x20);
  set_trigger(0);
  ack(RER_TO1 | RER_TO2 | RER_TO3, INT_TO1 | INT_TO2 | INT_TO3);
  enable_bits(INT_TO1 | INT_TO2 | INT_TO3);
  set_layout(1);
  fl().ucTimerReset = 1;
  wr(tor1, 120);
  start_timer1();
}

void deactivate() {
  clear_bits(ucr2, 0x80);
  cpu_delay_ns(kActivationWaitNs);
  wr16(ccr, static_cast<u16>((rd16(ccr) & ~0x20) | 0x10));
  cpu_delay_ns(kActivationWaitNs);
  set_bits(ucr2, 0x08);
  set_bits(ucr1, 0x08);
  wr(utr, 0);
  cpu_delay_ns(kActivationWaitNs);
  clear_bits(ucr2, 0x20);
  const u32 saved = SC1_11SuspendInterrupts();
  CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, clock_mask());
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, clock_mask());
  SC1_12ResumeInterrupts(saved);
}

void shutdown() {
  wr16(intEnable, 0);
  INTC1_03DisableIID(me().ucIID);
  INTC1_18DeRegisterIST(me().ucIID);
  RTB1_12ClearIOServTbl(&elm(), me().ptThisInstance);
  RTB1_02ACGServiceElm(&elm(), 0, me().ucCGUEnableBit);
  DMACH1_20Shutdown(static_cast<u8>(me().scDmaStdCfgRX));
  DMACH1_20Shutdown(static_cast<u8>(me().scDmaStdCfgTX));
}

void abort_transfer() {  // control 32
  t_kidIORB* root = elm().ptIORBRoot;
  if (root != nullptr && (root->ucMode & KID_MODE_DMA) != 0) DMAU_14AbortTransfer(root);
  RTB1_18AbortService(&elm());
}

void flush_busy() {  // control 15
  clear_buffers();
  device_busy();
}

// ---- the interrupt routine's helpers -----------------------------------------------------------------
void report(t_kidDevAddrTblElm* source, t_kidError code) {
  fl().ucTimerReset = fl().ucTimerBusy = fl().ucWaitingATR = fl().ucWaitingETUTime = 0;
  stop_all_timers();
  wr16(intEnable, 0);
  // The error callback comes after the abort: the chain is over when the user hears of it.
  abort_transfer();
  INTC1_23ExecOnError(source, &elm(), code);
  if (code == USIM_ERR_TIMEOUT || code == USIM_ERR_NO_ANSWER || code == USIM_ERR_CARD_REMOVED) flush_busy();
}

void rx_one(t_kidDevAddrTblElm* source) {  // USIM1_01IST_RX
  t_kidIORB* b = elm().ptIORBRoot;
  if (b == nullptr || b->tErrorStatus != KID_ST_ACTIVE || b->slCount <= 0) {
    rd(utr);
    INTC1_19UnexpectedRequest(source, &elm());
    return;
  }
  *b->pucDataWork++ = rd(utr);
  ack(RER_DATA, 0);
  clear_bits(cre, 0x01);
  if (--b->slCount == 0) {
    RTB1_03WhenDoneProcessing(b, &elm());
  } else {
    start_char_timer();
  }
}

void rx_fifo(t_kidDevAddrTblElm* source) {  // USIM1_02IST_RX_FIFO
  while ((rd(fcr) & 0x40) == 0) {
    t_kidIORB* b = elm().ptIORBRoot;
    if (b == nullptr || b->tErrorStatus != KID_ST_ACTIVE || b->slCount <= 0) {
      INTC1_19UnexpectedRequest(source, &elm());
      return;
    }
    *b->pucDataWork++ = rd(utr);
    ack(RER_DATA, 0);
    if (--b->slCount == 0) RTB1_03WhenDoneProcessing(b, &elm());
  }
  t_kidIORB* b = elm().ptIORBRoot;
  if (b == nullptr || b->slCount <= 0) return;
  set_trigger(static_cast<u8>(b->slCount >= 8 ? 7 : b->slCount - 1));
}

void tx(t_kidDevAddrTblElm* source) {  // USIM1_03IST_TX
  t_kidIORB* b = elm().ptIORBRoot;
  if (fl().ucParityErr != 0) {
    fl().ucParityErr = 0;
    if (b == nullptr) set_bits(ucr1, 0x04);
    wr(utr, fl().ucLastTransmitByte);
    return;
  }
  if (b == nullptr || b->tErrorStatus != KID_ST_ACTIVE || b->slCount <= 0) {
    INTC1_19UnexpectedRequest(source, &elm());
    return;
  }
  const u8 byte = *b->pucDataWork++;
  fl().ucLastTransmitByte = byte;
  if (--b->slCount == 0) {
    set_bits(ucr1, 0x04);
    RTB1_03WhenDoneProcessing(b, &elm());
  }
  wr(utr, byte);
}

// Timeout 1: the etu delay, a busy-wait, the reset release or no answer.
t_kidError timeout1() {
  if (fl().ucWaitingETUTime != 0) {
    fl().ucWaitingETUTime = 0;
    RTB1_15ResumeIOService(&elm());
    return KID_OK;
  }
  if (fl().ucTimerBusy != 0) {
    fl().ucTimerBusy = 0;
    return KID_OK;
  }
  if (fl().ucTimerReset != 0) {
    fl().ucTimerReset = 0;
    set_bits(ucr2, 0x80);  // reset released
    ack(RER_FER | RER_OVR | RER_PE | RER_EA, INT_FER | INT_OVR | INT_PE | INT_EA);
    enable_bits(INT_FER | INT_OVR | INT_PE | INT_EA);
    fl().ucWaitingATR = 1;
    wr(tor1, 120);
    start_timer1();
    const t_USIMTimer initial{USIM_TIMER_INITIAL, 0, 0, 1, 1};
    USIM1_00SetTimers(&initial);
    start_char_timer();
    return KID_OK;
  }
  if (fl().ucWaitingATR != 0) {
    clear_bits(ucr1, 0x02);
    fl().ucWaitingATR = 0;
    return USIM_ERR_NO_ANSWER;
  }
  return USIM_ERR_TIMEOUT;
}

struct ErrorCause {
  u16 bit;
  u16 rer_bit;
  t_kidError code;
};
constexpr ErrorCause kErrorOrder[] = {
    {INT_FER, RER_FER, USIM_ERR_FRAME},   {INT_OVR, RER_OVR, USIM_ERR_OVERRUN},
    {INT_PE, RER_PE, USIM_ERR_PARITY},    {INT_TO1, RER_TO1, 0},
    {INT_TO2, RER_TO2, USIM_ERR_TIMEOUT}, {INT_TO3, RER_TO3, USIM_ERR_TIMEOUT},
    {INT_OCH, RER_OCH, USIM_ERR_CARD_REMOVED}, {INT_EA, RER_EA, USIM_ERR_EARLY_ANSWER},
    {INT_DMA_ABORT, RER_ABORT, KID_ST_ABORTED},
};

void ist(t_kidDevAddrTblElm* source) {
  clock_in();
  stop_all_timers();
  u16 pending = static_cast<u16>(rd16(intStatus) & rd16(intEnable));
  if ((pending & INT_OCH) != 0 && (pending & INT_TO3) != 0) ack(RER_TO3, INT_TO3);
  while ((pending = static_cast<u16>(rd16(intStatus) & rd16(intEnable))) != 0) {
    if ((pending & INT_ERRORS) == 0) {
      if ((pending & INT_CHAR) != 0) {
        ack(RER_CHAR, INT_CHAR);
        if (transmitting()) {
          tx(source);
        } else {
          if (fl().ucWaitingATR != 0) {
            fl().ucWaitingATR = 0;
            clear_bits(toc, 0x0C);
            clear_bits(ucr1, 0x02);
          }
          if (fl().ucUseFifo != 0) rx_fifo(source);
          else rx_one(source);
        }
      } else if ((pending & INT_DONE) != 0) {
        ack(RER_DONE, INT_DONE);
        if (elm().ptIORBRoot != nullptr) RTB1_03WhenDoneProcessing(elm().ptIORBRoot, &elm());
      } else {
        wr16(intClear, pending);  // a bit nobody serves
      }
      continue;
    }
    for (const ErrorCause& e : kErrorOrder) {
      if ((pending & e.bit) == 0) continue;
      ack(e.rer_bit, e.bit);
      t_kidError code = e.code;
      if (e.bit == INT_PE && transmitting()) {
        fl().ucParityErr = 1;  // the character is sent again at the next character interrupt
        code = KID_OK;
      } else if (e.bit == INT_TO1) {
        code = timeout1();
      } else if (e.bit == INT_OCH && (fl().ucFifoControl & 0x10) != 0) {
        code = KID_OK;
      }
      if (code != KID_OK) {
        report(source, code);
        clock_out();
        return;
      }
      break;
    }
  }
  clock_out();
}

// ---- control functions --------------------------------------------------------------------------------
t_kidIoctlResult put_out(t_kidArg arg, u8 v) {
  if (arg == 0) return KID_ERR_BAD_FUNCTION;
  *reinterpret_cast<u8*>(arg) = v;
  return KID_OK;
}

t_kidIoctlResult stop_timers(u32 which) {  // control 21
  if (which < 1 || which > 3) return KID_ERR_BAD_FUNCTION;
  switch (rd(toc) & 3) {
    case 2: clear_bits(toc, which == 1 ? 0x0C : which == 2 ? 0x30 : 0xC0); break;
    case 0: stop_all_timers(); break;
    default: clear_bits(toc, which == 1 ? 0x0C : 0xF0); break;
  }
  return KID_OK;
}

void write_int_enable(const t_USIMIntEnable* e) {  // control 37
  u16 v = static_cast<u16>(rd16(intEnable) & (1u << 9));
  if (e->enaTbeRbf) v |= INT_CHAR;
  if (e->enaFer) v |= INT_FER;
  if (e->enaOvr) v |= INT_OVR;
  if (e->enaPe) v |= INT_PE;
  if (e->enaEa) v |= INT_EA;
  if (e->enaTo1) v |= INT_TO1;
  if (e->enaTo2) v |= INT_TO2;
  if (e->enaTo3) v |= INT_TO3;
  if (e->enaDmaAbort) v |= INT_DMA_ABORT;
  if (e->enaOch) v |= INT_OCH;
  if (e->enaDone) v |= INT_DONE;
  wr16(intEnable, v);
}

void route(const t_kidSetRoutingServ* r) {
  elm().pfnOnError = r->pfnOnError;
  elm().pfnProgress = r->pfnProgress;
}

t_kidIoctlResult control(t_kidFuncCode code, t_kidArg arg) {
  const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
  switch (code) {
    case USIM_CTRL_ROUTE_INT:
      if (routing == nullptr) return KID_ERR_BAD_FUNCTION;
      route(routing);
      INTC1_17RegisterIST(me().ucIID, routing->pfnIST);
      INTC1_01SetPriorityLevel(me().ucIID, routing->usIMode, routing->usILevel);
      INTC1_04EnableIID(me().ucIID);
      ack(RER_CHAR | (1u << 1) | RER_TO1 | RER_TO2 | RER_TO3 | RER_OCH, 0);
      wr16(intClear, INT_CHAR | INT_TO1 | INT_TO2 | INT_TO3 | INT_OCH);
      wr16(intEnable, INT_CHAR | INT_TO1 | INT_TO2 | INT_TO3 | INT_OCH);
      return KID_OK;
    case USIM_CTRL_ROUTE_DMA:
      if (routing == nullptr) return KID_ERR_BAD_FUNCTION;
      route(routing);
      INTC1_17RegisterIST(me().ucIID, routing->pfnIST);
      INTC1_01SetPriorityLevel(me().ucIID, routing->usIMode, routing->usILevel);
      INTC1_04EnableIID(me().ucIID);
      return KID_OK;
    case USIM_CTRL_SHUTDOWN: shutdown(); return KID_OK;
    case USIM_CTRL_SET_TIMER:
      if (arg == 0) return KID_ERR_BAD_FUNCTION;
      return USIM1_00SetTimers(reinterpret_cast<const t_USIMTimer*>(arg));
    case USIM_CTRL_START_CHAR_TIMER: start_char_timer(); return KID_OK;
    case USIM_CTRL_TIMER_LAYOUT0: set_layout(0); return KID_OK;
    case USIM_CTRL_TIMER_LAYOUT1: set_layout(1); return KID_OK;
    case USIM_CTRL_BLOCK_MODE:
      if ((arg & 1) != 0) set_bits(ucr1, 0x10);
      else clear_bits(ucr1, 0x10);
      return USIM1_04SetDMAConfiguration(static_cast<u8>(arg & 1));
    case USIM_CTRL_SET_CLOCK: USIM1_03SetClock(static_cast<u32>(arg)); return KID_OK;
    case USIM_CTRL_CLOCK_STOP: {
      const auto* s = reinterpret_cast<const t_USIMClockStop*>(arg);
      u32 f = 0, d = 0;
      if (s == nullptr || (s->mode != 1 && s->mode != 2) || USIM1_02GiveEtuValue(s->fi, s->di, &f, &d) != KID_OK) {
        return KID_ERR_BAD_FUNCTION;
      }
      wait_timer1(d * 1860 / f + 1);  // 1,860 card clock cycles before the clock stops
      u16 c = rd16(ccr);
      c = s->mode == 1 ? static_cast<u16>(c & ~0x20) : static_cast<u16>(c | 0x20);
      wr16(ccr, static_cast<u16>(c | 0x10));
      return KID_OK;
    }
    case USIM_CTRL_CLOCK_RESTART: {
      const auto* e = reinterpret_cast<const t_USIMEtu*>(arg);
      u32 f = 0, d = 0;
      if (e == nullptr || USIM1_02GiveEtuValue(e->fi, e->di, &f, &d) != KID_OK) return KID_ERR_BAD_FUNCTION;
      wr16(ccr, static_cast<u16>(rd16(ccr) & ~0x10));
      wait_timer1(d * 744 / f + 1);  // 744 card clock cycles before the first character
      device_busy();
      return KID_OK;
    }
    case USIM_CTRL_SET_ETU: {
      const auto* e = reinterpret_cast<const t_USIMEtu*>(arg);
      if (e == nullptr) return KID_ERR_BAD_FUNCTION;
      return USIM1_01SetEtuValue(e->fi, e->di);
    }
    case USIM_CTRL_GUARD_TIME: wr(gtr, static_cast<u8>(arg)); return KID_OK;
    case USIM_CTRL_FLUSH:
      clear_buffers();
      stop_all_timers();
      return KID_OK;
    case USIM_CTRL_FLUSH_BUSY: flush_busy(); return KID_OK;
    case USIM_CTRL_COLD_RESET: common_reset(true); return KID_OK;
    case USIM_CTRL_WARM_RESET: common_reset(false); return KID_OK;
    case USIM_CTRL_DEACTIVATE: deactivate(); return KID_OK;
    case USIM_CTRL_FIFO_SETTING:
      if (arg > 7) return KID_ERR_BAD_FUNCTION;
      fl().ucFifoControl = static_cast<u8>((fl().ucFifoControl & ~0x70) | (arg << 4));
      wr(fcr, fl().ucFifoControl);
      return KID_OK;
    case USIM_CTRL_RX_TRIGGER:
      if (arg > 8) return KID_ERR_BAD_FUNCTION;
      set_trigger(static_cast<u8>(arg == 0 ? 0 : arg - 1));
      fl().ucUseFifo = arg != 0 ? 1 : 0;
      return KID_OK;
    case USIM_CTRL_STOP_TIMERS: return stop_timers(static_cast<u32>(arg));
    case USIM_CTRL_CFG0_BIT0:
      wr(cfg0, static_cast<u8>((rd(cfg0) & ~0x01) | (arg & 1)));
      return KID_OK;
    case USIM_CTRL_CFG0_BIT1:
      wr(cfg0, static_cast<u8>((rd(cfg0) & ~0x02) | ((arg & 1) << 1)));
      return KID_OK;
    case USIM_CTRL_SUSPEND: return RTB1_14SuspendIOService(&elm());
    case USIM_CTRL_RESUME: return RTB1_15ResumeIOService(&elm());
    case USIM_CTRL_ETU_DELAY:
      fl().ucWaitingETUTime = 1;
      set_layout(1);
      wr(tor1, static_cast<u8>(arg));
      start_timer1();
      return KID_OK;
    case USIM_CTRL_ERROR_FN: elm().pfnOnError = reinterpret_cast<t_KID1ERR>(arg); return KID_OK;
    case USIM_CTRL_COMMAND_HEADER: {
      const u8* h = reinterpret_cast<const u8*>(arg);
      if (h == nullptr) return KID_ERR_BAD_FUNCTION;
      wr16(cfg1, h[0]);
      wr(cfg2, h[1]);
      wr(cfg3, h[2]);
      wr(cfg4, h[3]);
      wr(cfg5, h[4]);
      return KID_OK;
    }
    case USIM_CTRL_GET_SW1: return rd16(stat1) & 0xFF;
    case USIM_CTRL_GET_SW2: return rd16(stat2) & 0xFF;
    case USIM_CTRL_GET_MOVED: return rd16(stat0) & 0x1FF;
    case USIM_CTRL_BLOCK_COMPLETE: return (rd16(stat0) & 0x1FF) == (rd16(cfg1) & 0x1FF) ? 1 : 0;
    case USIM_CTRL_ABORT: abort_transfer(); return KID_OK;
    case USIM_CTRL_BGT_DELAY:  // USIM1_07BGTdelay
      disable_bits(INT_TO1 | INT_TO2 | INT_TO3);
      set_layout(2);
      wr(tor1, 22);
      start_timer1();
      while (rd(usr) == 0) cpu_delay_ns(kPollNs);
      ack(RER_TO1 | RER_TO2 | RER_TO3, INT_TO1 | INT_TO2 | INT_TO3);
      enable_bits(INT_TO1 | INT_TO2 | INT_TO3);
      return KID_OK;
    case USIM_CTRL_GET_CLOCK: return USIM1_08GetClock();
    case USIM_CTRL_NO_FRAME_ERRORS:
      disable_bits(INT_FER);
      wr16(intClear, INT_FER);
      return KID_OK;
    case USIM_CTRL_INT_ENABLE:
      if (arg == 0) return KID_ERR_BAD_FUNCTION;
      write_int_enable(reinterpret_cast<const t_USIMIntEnable*>(arg));
      return KID_OK;
    case USIM_CTRL_READ_DATA: return put_out(arg, rd(utr));
    case USIM_CTRL_READ_MOVED: return put_out(arg, static_cast<u8>(rd16(stat0)));
    case USIM_CTRL_READ_FIFO_BIT: return put_out(arg, (fl().ucFifoControl & 0x10) != 0 ? 1 : 0);
    default: return KID_ERR_BAD_FUNCTION;
  }
}

constexpr t_USIMInitData kDefaultInit = {0xFFFF, 16, 12, 0, 255, 0x80, 0, 0};

}  // namespace

// ---- tables --------------------------------------------------------------------------------------------
const t_ThisUSIM atUSIM_TableOfInstances[1] = {
    {USIM_BASE_ADDRESS, 30, USIM_CGU_BIT, static_cast<s8>(USIM_DMA_CFG_RX), static_cast<s8>(USIM_DMA_CFG_TX)},
};
t_USIMFlags atUSIM_Flags[1];
t_kidIOServTblElm atIOServTbl_USIM;

const u8 aUSIM_FiValues[16] = {12, 12, 18, 24, 36, 48, 60, 0, 0, 16, 24, 32, 48, 64, 0, 0};
const u8 aUSIM_DiValues[10] = {0, 1, 2, 4, 8, 16, 32, 0, 12, 20};


// ---- rules ------------------------------------------------------------------------------------------------
t_kidError USIM1_02GiveEtuValue(u8 fi, u8 di, u32* f, u32* d) {
  if (fi > 15 || di > 9 || aUSIM_FiValues[fi] == 0 || aUSIM_DiValues[di] == 0) return KID_ERR_BAD_FUNCTION;
  *f = aUSIM_FiValues[fi] * (fi < 8 ? 31u : 32u);
  *d = aUSIM_DiValues[di];
  return KID_OK;
}

t_kidError USIM1_01SetEtuValue(u8 fi, u8 di) {
  if (fi > 15 || di > 9 || aUSIM_FiValues[fi] == 0 || aUSIM_DiValues[di] == 0) return KID_ERR_BAD_FUNCTION;
  if (fi == 9 && di == 6) {
    set_bits(ucr2, 0x02);  // F=512, D=32 runs as D=16 at the doubled rate
    di = 5;
  } else {
    clear_bits(ucr2, 0x02);
  }
  const u8 fv = aUSIM_FiValues[fi], dv = aUSIM_DiValues[di];
  if (fv % dv != 0) return KID_ERR_BAD_FUNCTION;
  if (fi <= 8) clear_bits(ucr2, 0x01);
  else set_bits(ucr2, 0x01);
  wr(pdr, static_cast<u8>(fv / dv));
  return KID_OK;
}

t_kidError USIM1_00SetTimers(const t_USIMTimer* t) {
  u32 f = 0, d = 0;
  if (USIM1_02GiveEtuValue(t->fi, t->di, &f, &d) != KID_OK) return KID_ERR_BAD_FUNCTION;
  const u64 pow = t->a >= 32 ? 0 : (1ull << t->a);
  u64 etu = 0;
  switch (t->kind) {
    case USIM_TIMER_WORK: etu = static_cast<u64>(t->a) * d * 960 + 10; break;
    case USIM_TIMER_BLOCK: etu = (pow * 357120 * d / f + 11) * (t->b == 0 ? 1 : t->b) + 1; break;
    case USIM_TIMER_CHARACTER: etu = pow + 11; break;
    case USIM_TIMER_INITIAL: etu = 9610; break;
    default: return KID_ERR_BAD_FUNCTION;
  }
  const u32 v = static_cast<u32>(etu > 0xFFFFFF ? 0xFFFFFF : etu);
  if (block_mode()) {
    if (t->kind == USIM_TIMER_CHARACTER) {
      wr(cfg4, static_cast<u8>(v));
      wr(cfg5, static_cast<u8>(v >> 8));
      wr(cfg6, static_cast<u8>(v >> 16));
    } else {
      wr16(cfg1, static_cast<u16>((rd16(cfg1) & 0xFF00) | (v & 0xFF)));
      wr(cfg2, static_cast<u8>(v >> 8));
      wr(cfg3, static_cast<u8>(v >> 16));
    }
    clear_bits(toc, 0x03);
    return KID_OK;
  }
  if (v < 65536) {
    set_layout(1);
    wr(tor2, static_cast<u8>(v));
    wr(tor3, static_cast<u8>(v >> 8));
  } else {
    set_layout(0);
    wr(tor1, static_cast<u8>(v));
    wr(tor2, static_cast<u8>(v >> 8));
    wr(tor3, static_cast<u8>(v >> 16));
  }
  return KID_OK;
}

t_kidError USIM1_04SetDMAConfiguration(u8 on) {
  t_DMACHConfig c{};
  if (DMACH1_03ReadConfiguration(static_cast<u32>(me().scDmaStdCfgTX), &c) != 0) return KID_ERR_BAD_FUNCTION;
  if (on != 0) {
    RTB1_06SetSeviceMode(&elm(), KID_SERV_DMA_PAIR);
    c.ulCfgData = (c.ulCfgData & ~(0x1Fu << 6)) | (10u << 6);
  } else {
    RTB1_07ClrSeviceMode(&elm(), KID_SERV_DMA_PAIR);
    c.ulCfgData = (c.ulCfgData & ~(0x1Fu << 6)) | (9u << 6);
  }
  DMACH1_04UpdateConfiguration(&c);
  return KID_OK;
}

// ---- entries ---------------------------------------------------------------------------------------------
t_kidError USIM2_00Init(t_kidDevType, t_kidDevInst inst, const void* init_data) {
  if (inst != 0) return KID_ERR_BAD_FUNCTION;
  RTB1_12ClearIOServTbl(&elm(), me().ptThisInstance);
  RTB1_02ACGServiceElm(&elm(), 0, me().ucCGUEnableBit);
  fl() = t_USIMFlags{};
  clock_in();
  wr(ucr1, 0);
  wr(ucr1, 0x80);
  const t_USIMInitData& d = init_data != nullptr ? *static_cast<const t_USIMInitData*>(init_data) : kDefaultInit;
  wr16(rer, d.rer);
  wr16(ccr, d.ccr);
  wr(pdr, d.pdr);
  wr(ucr2, d.ucr2);
  wr(gtr, d.gtr);
  wr(ucr1, d.ucr1);
  wr(cfg0, d.cfg0);
  wr16(cfg1, 0);
  for (u32 r : {cfg2, cfg3, cfg4, cfg5, cfg6}) wr(r, 0);
  wr16(intEnable, 0);
  wr16(intClear, 0x0FFF);  // nothing left pending from before
  wr16(intSet, 0);
  clear_bits(toc, 0xFC);
  const t_kidError r = USIM1_04SetDMAConfiguration(static_cast<u8>((rd(ucr1) >> 4) & 1));
  clock_out();
  return r;
}

t_kidError USIM2_01Reset(t_kidDevType, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  if (inst != 0) return KID_ERR_BAD_FUNCTION;
  clock_in();
  shutdown();
  wr16(rer, 0);
  wr16(ccr, 16);
  wr(pdr, 1);
  for (u32 r : {ucr2, gtr, ucr1, toc, tor1, tor2, tor3, fcr, utr, cre, cfg0, cfg2, cfg3, cfg4, cfg5, cfg6}) wr(r, 0);
  wr16(cfg1, 0);
  wr16(intEnable, 0);
  wr16(intClear, 0x0FFF);
  wr16(intSet, 0);
  fl() = t_USIMFlags{};
  clock_out();
  return KID_OK;
}

static t_kidError usim_queue(t_kidDevInst inst, t_kidIORB* first) {
  if (inst != 0 || first == nullptr) return KID_ERR_BAD_FUNCTION;
  if ((first->ucMode & KID_MODE_DMA) != 0) {
    DMAU1_07SetupIORBConfig(first, static_cast<u8>(me().scDmaStdCfgRX), static_cast<u8>(me().scDmaStdCfgTX));
  }
  if (RTB1_05AcceptIORB(first, &elm()) == KID_ALL_ONES) return first->tErrorStatus;
  return KID_OK;
}

t_kidError USIM2_02Read(t_kidDevType, t_kidDevInst inst, t_kidIORB* first) { return usim_queue(inst, first); }
t_kidError USIM2_03Write(t_kidDevType, t_kidDevInst inst, t_kidIORB* first) { return usim_queue(inst, first); }

t_kidIoctlResult USIM2_04Ioctl(t_kidDevType, t_kidDevInst inst, t_kidFuncCode code, t_kidArg arg) {
  if (inst != 0 || code == 0 || code > 40) return KID_ERR_BAD_FUNCTION;
  clock_in();
  const t_kidIoctlResult r = control(code, arg);
  clock_out();
  return r;
}

// ---- interrupt and progress routines ------------------------------------------------------------------------
void USIM1_00IST(t_kidDevAddrTblElm* source) { ist(source); }
void USIM1_00DST(t_kidDevAddrTblElm* source) { ist(source); }

void USIM1_05INTProgress(t_kidIOServTblElm* e, u32 progress) {
  clock_in();
  device_busy();
  if (progress == KID_PROGRESS_STOP) {
    clear_bits(toc, 0xC0);
    clock_out();
    return;
  }
  t_kidIORB* b = e->ptIORBRoot;
  if (b == nullptr) {
    clock_out();
    return;
  }
  if (b->ucDirection != KID_DIR_FROM_DEVICE) {
    if (progress == KID_PROGRESS_START) {
      clear_bits(ucr2, 0x50);
      if (block_mode()) {
        const t_USIMTimer bwt{USIM_TIMER_BLOCK, static_cast<u8>(b->usParam0), static_cast<u8>(b->usParam0 >> 8),
                              static_cast<u8>(b->ucParam1 >> 4), static_cast<u8>(b->ucParam1 & 0x0F)};
        USIM1_00SetTimers(&bwt);
        while ((rd(fcr) & 0x20) == 0) cpu_delay_ns(kPollNs);
      }
    } else if (block_mode()) {
      while ((rd(fcr) & 0x20) == 0) cpu_delay_ns(kPollNs);
    }
    set_bits(ucr1, 0x08);
  } else if (progress == KID_PROGRESS_START) {
    clear_bits(ucr2, 0x50);
    clear_bits(ucr1, 0x08);
    if (fl().ucUseFifo != 0 && b->ucParam1 == 0) set_trigger(static_cast<u8>((b->slLen < 8 ? b->slLen : 8) - 1));
  }
  clock_out();
}

void USIM1_05DMAProgress(t_kidIOServTblElm* e, u32 progress) {
  clock_in();
  if (progress == KID_PROGRESS_START) {
    ack(RER_OVR | RER_PE | RER_EA, INT_OVR | INT_PE | INT_EA);
    enable_bits(INT_OVR | INT_PE | INT_EA);
  }
  if (progress == KID_PROGRESS_STOP) {
    clear_bits(toc, 0xC0);
    disable_bits(INT_OVR | INT_PE | INT_EA);
    clock_out();
    return;
  }
  t_kidIORB* b = e->ptIORBRoot;
  if (b == nullptr || (progress != KID_PROGRESS_START && progress != KID_PROGRESS_NEXT)) {
    clock_out();
    return;
  }
  device_busy();
  clear_bits(ucr1, 0x10);
  wr16(cfg1, static_cast<u16>((rd16(cfg1) & ~0x1FF) | (b->slLen & 0x1FF)));
  ack(RER_DATA, 0);
  set_bits(cre, 0x02);
  set_bits(ucr2, 0x40);
  ack(RER_DONE, INT_DONE);
  enable_bits(INT_DONE);
  DMAU1_06TransferInChannel(b);
  if (b->ucDirection != KID_DIR_FROM_DEVICE) set_bits(cfg0, 0x01);
  else clear_bits(cfg0, 0x01);
  set_bits(ucr2, 0x10);
  clock_out();
}
