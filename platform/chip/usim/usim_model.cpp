// SIM interface model: the chip's UART-like block towards the SIM card, with its own
// timers, a receive FIFO, a T=0 engine on the DMA path and the card-presence line.
//
// Registers (offsets from 0x50406000; byte or halfword registers on 32-bit strides):
//   0x000 rer      events, bit per cause (2 data moved by DMA, 3 character, 4 frame,
//                  5 overrun, 6 parity, 7 early answer, 8/9/10 timeouts 1/2/3, 11 DMA
//                  abort, 13 presence change, 15 DMA done); write 1 to acknowledge.
//   0x004 ccr      clock: bits 0-2 prescaler code, bits 8-14 divider, bit 4 card clock
//                  stopped, bit 5 level of the stopped clock. Activation (the supply bit
//                  set) runs the card clock whatever bit 4 says; a write with bit 4 set
//                  while the card is powered stops it, one with bit 4 clear runs it.
//   0x008 pdr      etu divider; 0x00C ucr2: bit 0 F-base 32 (else 31), bit 1 doubled rate,
//                  bit 3 I/O line held, bit 4 transfer enable (DMA path), bit 5 card supply,
//                  bit 6 DMA request enable, bit 7 reset line released.
//   0x014 gtr      extra guard time N (255 counts as 0).
//   0x018 ucr1     bit 1 waiting for the answer to reset, bit 2 end of transmission after
//                  the character on the line, bit 3 transmit direction, bit 4 block mode,
//                  bit 7 kept.
//   0x020 toc      bits 0-1 layout (0: one 24-bit character timer tor3:tor2:tor1;
//                  1: timer 1 = tor1 and the 16-bit character timer tor3:tor2; 2: three
//                  8-bit timers tor1, tor2, tor3), bits 2-3 timer 1 (2 runs), bits 4-5
//                  timer 2 (2 runs), bits 6-7 character timer (3 runs).
//   0x024-0x02C tor1-tor3 reload values (0 counts as the largest count).
//   0x030 fcr      write: bits 0-2 receive trigger level minus one, bits 4-6 FIFO setting;
//                  read: bits 0-4 as written, bit 5 transmitter empty, bit 6 receive FIFO
//                  empty.
//   0x034 utr      data: a write in transmit direction sends a character; a read takes the
//                  oldest received one (the T=0 engine's DMA reads and writes it too).
//   0x038 usr      bit 0 timer 1, bit 1 timer 2, bit 2 character timer expired (cleared
//                  when that timer starts again).
//   0x040 cre      bit 0 set by each received character; otherwise as written.
//   0x800 cfg0     bit 0 DMA direction (1 to the card), bit 1 T=0 engine on the DMA path.
//   0x804 cfg1     bits 0-8 bytes of the DMA block; 0x808-0x818 cfg2-cfg6 kept. Writing
//                  cfg5 outside block mode latches cfg1 (low byte) to cfg5 as the command
//                  header of the T=0 engine.
//   0x81C stat0    bits 0-8 bytes the last DMA transfer moved; 0x820/0x824 stat1/stat2 the
//                  status words that ended it.
//   0xFE0-0xFEC    interrupt status, enable, clear (write 1), set (write 1). Bits: 0
//                  character, 1 frame error, 2 overrun, 3 parity, 4 early answer, 5/6/7
//                  timeouts 1/2/3, 8 DMA abort, 10 card-presence change, 11 DMA done.
//
// What drivers rely on:
// * The card clock is the peripheral clock divided by ccr's divider (bits 8-14 when 7 or
//   more, else 2, 4, 6, 8, 12, 16, 24 or 32 by the prescaler code); the etu is pdr x 31
//   (32 with F-base 32) card clock cycles, halved with the doubled rate. Timers count etu
//   of the interface; they run one-shot and stop at expiry (status bit and usr bit). The
//   character timer restarts at every character on the line while it runs and at every
//   write that (re)starts it; timers 1 and 2 start when their field goes to 2.
// * Characters to the card take 12 + N etu; the card's answer (parity error signalled)
//   comes back at 11 etu: a refused character raises the parity interrupt, then the
//   character interrupt at the end of the slot (so the driver sends it again). The
//   character interrupt also comes when the transmit direction is entered with nothing
//   on the line. With end of transmission set, the last character raises no character
//   interrupt: the interface turns round to receive (ucr1 bits 2 and 3 clear).
// * Received characters go into an 8-byte FIFO; the character interrupt stays pending while
//   the FIFO holds at least the trigger level in receive direction. A character arriving
//   at a full FIFO is lost (overrun). A character with a parity error raises the parity
//   interrupt, one sent at an etu that differs from the interface's by more than 5 % the
//   frame-error interrupt, one that starts less than 400 card clock cycles after the
//   reset line was released the early-answer interrupt; none of them is kept.
// * The T=0 engine: with cfg0 bit 1 set, setting ucr2 bit 4 starts a command: the latched
//   header goes to the card, then each procedure byte is served (NULL waits; INS moves all
//   the bytes still due, its complement one; SW1 takes SW2 and ends). Data move through DMA
//   requests on peripheral 9 (a request per character). At the end stat0-stat2 hold the
//   count and the status words, the DMA-done interrupt is raised and ucr2 bit 4 clears. A
//   refused character is repeated by the engine (up to 4 times). No character interrupts
//   come while the engine runs.
// * The presence line: a change raises the presence interrupt.
//
// Reserved offsets of the windows 0x000-0x0FF, 0x800-0x8FF and 0xFE0-0xFFF read 0;
// writing them is a fatal report.
//
// Left out: block mode (T=1) timing and its DMA peripheral, the engine without T=0 (plain
// DMA blocks), the meaning of the FIFO setting bits beyond bit 4, clock stop levels on the
// line (the card is only told the clock stopped), the I/O line level.
#include <cstring>

#include "chip/model_util.h"
#include "chip/usim.h"
#include "chip/usim_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kFifo = 8;
constexpr u32 kDefaultPeripheralHz = 39000000;
constexpr u32 kEarlyCycles = 400;
constexpr u32 kEngineRetries = 4;

struct Timer {
  bool running = false;
  VtimeEventId event = 0;
};

enum EngineState : u8 { ENG_IDLE, ENG_HEADER, ENG_PROC, ENG_DATA_TX, ENG_DATA_RX, ENG_SW2 };

struct Usim {
  u16 rer = 0;
  u16 ccr = 0;
  u8 pdr = 0, ucr2 = 0, gtr = 0, ucr1 = 0, toc = 0, tor1 = 0, tor2 = 0, tor3 = 0, fcr = 0, cre = 0, cfg0 = 0;
  u16 cfg1 = 0;
  u8 cfg2 = 0, cfg3 = 0, cfg4 = 0, cfg5 = 0, cfg6 = 0;
  u16 stat0 = 0, stat1 = 0, stat2 = 0;
  u16 int_latch = 0, int_enable = 0;
  u8 usr = 0;
  // receive
  u8 rx[kFifo] = {};
  u32 rx_head = 0, rx_count = 0;
  u8 last_rx = 0;
  // transmit: one character on the line and one held
  bool tx_busy = false;
  bool tx_held = false;
  u8 tx_byte = 0, tx_next = 0;
  bool tx_refused = false;
  u32 tx_retries = 0;
  VtimeEventId tx_event = 0;
  // lines
  bool vcc = false, rst = false;
  bool clk_stopped = false;  // the card clock was stopped (ccr bit 4 set) while powered
  u64 rst_release_ns = 0;
  u32 card_hz_told = 0xFFFFFFFF;
  bool irq = false;
  bool dma_req = false;
  Timer t1, t2, tc;
  // engine
  EngineState eng = ENG_IDLE;
  u8 header[5] = {};
  u32 eng_header_sent = 0;
  u32 eng_total = 0, eng_moved = 0, eng_allowed = 0;
  bool eng_rx_full = false;
  u8 eng_rx_byte = 0;
  u8 eng_sw1 = 0;
  // statistics
  u32 sent = 0, received = 0;
};

Usim g;
bool g_present = false;
const UsimCardOps* g_card_ops = nullptr;
void* g_card = nullptr;
UsimIrqFn g_irq_fn = nullptr;
UsimDmaRequestFn g_dma_fn = nullptr;
UsimClockFn g_clock_fn = nullptr;

// ---- clocks and time ---------------------------------------------------------------------------------
u32 divider() {
  static constexpr u32 kAc[8] = {2, 4, 6, 8, 12, 16, 24, 32};
  const u32 d = (g.ccr >> 8) & 0x7F;
  return d >= 7 ? d : kAc[g.ccr & 7];
}

u32 interface_hz() {
  const u32 p = g_clock_fn != nullptr ? g_clock_fn() : kDefaultPeripheralHz;
  return p / divider();
}

u32 card_hz() {
  if (!g.vcc || g.clk_stopped) return 0;
  return interface_hz();
}

// The etu in card clock cycles x 2 (the doubled rate halves it).
u64 etu_ns() {
  const u64 base = (g.ucr2 & 0x01) != 0 ? 32 : 31;
  const u64 p = g.pdr != 0 ? g.pdr : 1;
  u64 cycles2 = p * base * 2;
  if ((g.ucr2 & 0x02) != 0) cycles2 /= 2;
  const u32 hz = interface_hz();
  if (hz == 0) return 1;
  const u64 ns = (cycles2 * VTIME_NS_PER_S / 2 + hz / 2) / hz;
  return ns != 0 ? ns : 1;
}

u32 guard_etu() { return g.gtr == 255 ? 0 : g.gtr; }

// ---- interrupt line and DMA request ----------------------------------------------------------------------
u32 trigger() { return (g.fcr & 7u) + 1; }

bool rx_level() { return (g.ucr1 & 0x08) == 0 && g.eng == ENG_IDLE && g.rx_count >= trigger() && g.rx_count > 0; }

u16 status() { return static_cast<u16>(g.int_latch | (rx_level() ? USIM_INT_CHAR : 0)); }

void update_irq() {
  const bool level = (status() & g.int_enable) != 0;
  if (level != g.irq) {
    g.irq = level;
    if (g_irq_fn != nullptr) g_irq_fn(USIM_IRQ_SOURCE, level);
  }
}

void raise(u16 bit, u16 event) {
  g.int_latch |= bit;
  g.rer |= event;
  update_irq();
}

void set_dma_request(bool on) {
  if (on == g.dma_req) return;
  g.dma_req = on;
  if (g_dma_fn != nullptr) g_dma_fn(USIM_DMA_PERIPHERAL, on);
}

// ---- the card ----------------------------------------------------------------------------------------------
void tell_card_clock() {
  const u32 hz = card_hz();
  if (hz == g.card_hz_told) return;
  g.card_hz_told = hz;
  if (g_card_ops != nullptr) g_card_ops->clock(g_card, hz);
}

// ---- timers ----------------------------------------------------------------------------------------------------
u32 layout() { return g.toc & 3u; }

void on_timer(void* arg);

void stop_timer(Timer& t) {
  if (t.event != 0) vtime_cancel(t.event);
  t.event = 0;
  t.running = false;
}

u32 timer_count(const Timer* t) {
  if (t == &g.t1) return g.tor1 != 0 ? g.tor1 : 256;
  if (t == &g.t2) return g.tor2 != 0 ? g.tor2 : 256;
  u32 v = 0, max = 0;
  switch (layout()) {
    case 0: v = static_cast<u32>(g.tor3) << 16 | static_cast<u32>(g.tor2) << 8 | g.tor1; max = 1u << 24; break;
    case 1: v = static_cast<u32>(g.tor3) << 8 | g.tor2; max = 1u << 16; break;
    default: v = g.tor3; max = 256; break;
  }
  return v != 0 ? v : max;
}

u8 usr_bit(const Timer* t) { return t == &g.t1 ? 1 : t == &g.t2 ? 2 : 4; }

void start_timer(Timer& t) {
  stop_timer(t);
  t.running = true;
  g.usr = static_cast<u8>(g.usr & ~usr_bit(&t));
  t.event = vtime_schedule_in(static_cast<u64>(timer_count(&t)) * etu_ns(), on_timer, &t, "usim-timer");
}

void on_timer(void* arg) {
  Timer& t = *static_cast<Timer*>(arg);
  t.event = 0;
  t.running = false;
  g.usr |= usr_bit(&t);
  if (&t == &g.t1) {
    g.toc = static_cast<u8>(g.toc & ~0x0C);
    raise(USIM_INT_TO1, 1u << 8);
  } else if (&t == &g.t2) {
    g.toc = static_cast<u8>(g.toc & ~0x30);
    raise(USIM_INT_TO2, 1u << 9);
  } else {
    g.toc = static_cast<u8>(g.toc & ~0xC0);
    raise(USIM_INT_TO3, 1u << 10);
  }
}

// A character went over the line: the waiting time between characters starts again.
void character_edge() {
  if (g.tc.running) start_timer(g.tc);
}

void write_toc(u8 value) {
  const u8 old = g.toc;
  g.toc = value;
  const u32 f1 = (value >> 2) & 3, f2 = (value >> 4) & 3, fc = (value >> 6) & 3;
  if (f1 != 2) stop_timer(g.t1);
  else if (((old >> 2) & 3) != 2 || !g.t1.running) start_timer(g.t1);
  if (f2 != 2) stop_timer(g.t2);
  else if (((old >> 4) & 3) != 2 || !g.t2.running) start_timer(g.t2);
  if (fc != 3) stop_timer(g.tc);
  else start_timer(g.tc);
}

// ---- transmitting -----------------------------------------------------------------------------------------
void engine_sent(bool accepted);
void on_tx_answer(void* arg);
void on_tx_end(void* arg);

bool engine_on() { return g.eng != ENG_IDLE; }

void start_char(u8 byte) {
  g.tx_busy = true;
  g.tx_byte = byte;
  g.tx_refused = false;
  ++g.sent;
  g.tx_event = vtime_schedule_in(11 * etu_ns(), on_tx_answer, nullptr, "usim-tx");
}

void on_tx_answer(void*) {
  bool accepted = true;
  if (g.vcc && g.rst && g_card_ops != nullptr && g_present) accepted = g_card_ops->receive(g_card, g.tx_byte, etu_ns());
  g.tx_refused = !accepted;
  g.tx_event = vtime_schedule_in((1 + guard_etu()) * etu_ns(), on_tx_end, nullptr, "usim-tx");
}

void on_tx_end(void*) {
  g.tx_event = 0;
  g.tx_busy = false;
  character_edge();
  if (engine_on()) {
    engine_sent(!g.tx_refused);
    return;
  }
  if (g.tx_refused) raise(USIM_INT_PARITY, 1u << 6);
  if (g.tx_held) {
    g.tx_held = false;
    start_char(g.tx_next);
    return;
  }
  if ((g.ucr1 & 0x04) != 0) {
    // The last character is out: the interface turns round to receive.
    g.ucr1 = static_cast<u8>(g.ucr1 & ~0x0C);
    update_irq();
    return;
  }
  if ((g.ucr1 & 0x08) != 0) raise(USIM_INT_CHAR, 1u << 3);
}

void transmit(u8 byte) {
  if (g.tx_busy) {
    g.tx_held = true;  // a second write before the line is free waits for it
    g.tx_next = byte;
    return;
  }
  start_char(byte);
}

// ---- the T=0 engine ---------------------------------------------------------------------------------------
void engine_finish() {
  g.stat0 = static_cast<u16>(g.eng_moved & 0x1FF);
  g.stat1 = g.eng_sw1;
  g.eng = ENG_IDLE;
  g.ucr2 = static_cast<u8>(g.ucr2 & ~0x10);
  set_dma_request(false);
  raise(USIM_INT_DMA_DONE, 1u << 15);
}

void engine_send_header_byte() { start_char(g.header[g.eng_header_sent]); }

void engine_request_tx() {
  if (g.eng == ENG_DATA_TX && g.eng_allowed > 0 && !g.tx_busy && (g.ucr2 & 0x40) != 0) set_dma_request(true);
}

void engine_start() {
  g.eng = ENG_HEADER;
  g.eng_header_sent = 0;
  g.eng_total = g.cfg1 & 0x1FF;
  g.eng_moved = 0;
  g.eng_allowed = 0;
  g.eng_rx_full = false;
  g.tx_retries = 0;
  g.stat0 = g.stat1 = g.stat2 = 0;
  if (!g.tx_busy) engine_send_header_byte();
}

void engine_sent(bool accepted) {
  if (!accepted) {
    if (++g.tx_retries <= kEngineRetries) {
      start_char(g.tx_byte);
      return;
    }
    g.tx_retries = 0;
    raise(USIM_INT_PARITY, 1u << 6);
    return;
  }
  g.tx_retries = 0;
  if (g.eng == ENG_HEADER) {
    if (++g.eng_header_sent < 5) {
      engine_send_header_byte();
    } else {
      g.eng = ENG_PROC;
    }
    return;
  }
  if (g.eng == ENG_DATA_TX) {
    ++g.eng_moved;
    g.rer |= 1u << 2;
    if (--g.eng_allowed == 0) {
      g.eng = ENG_PROC;
    } else {
      engine_request_tx();
    }
  }
}

void engine_received(u8 b) {
  const u8 ins = g.header[1];
  g.last_rx = b;  // the data register shows the last character, procedure bytes included
  switch (g.eng) {
    case ENG_PROC:
      if (b == 0x60) return;
      if ((b & 0xF0) == 0x60 || (b & 0xF0) == 0x90) {
        g.eng_sw1 = b;
        g.eng = ENG_SW2;
        return;
      }
      if (((b ^ ins) & 0xFE) == 0 || ((b ^ static_cast<u8>(~ins)) & 0xFE) == 0) {
        const bool all = ((b ^ ins) & 0xFE) == 0;
        const u32 left = g.eng_total - g.eng_moved;
        if (left == 0) return;  // nothing due: wait for the status words
        g.eng_allowed = all ? left : 1;
        if ((g.cfg0 & 0x01) != 0) {
          g.eng = ENG_DATA_TX;
          engine_request_tx();
        } else {
          g.eng = ENG_DATA_RX;
        }
        return;
      }
      // A procedure byte the protocol does not know ends the transfer with it as SW1.
      g.eng_sw1 = b;
      g.stat2 = 0;
      engine_finish();
      return;
    case ENG_DATA_RX:
      if (g.eng_rx_full) {
        raise(USIM_INT_OVERRUN, 1u << 5);
        return;
      }
      g.eng_rx_byte = b;
      g.eng_rx_full = true;
      if ((g.ucr2 & 0x40) != 0) set_dma_request(true);
      return;
    case ENG_SW2:
      g.stat2 = b;
      engine_finish();
      return;
    default:
      return;  // during the header: the card spoke out of turn
  }
}

// The DMA unit took the received byte.
u8 engine_take() {
  const u8 b = g.eng_rx_byte;
  g.eng_rx_full = false;
  set_dma_request(false);
  ++g.eng_moved;
  g.rer |= 1u << 2;
  if (--g.eng_allowed == 0) g.eng = ENG_PROC;
  return b;
}

// ---- lines ---------------------------------------------------------------------------------------------------
void apply_lines() {
  const bool vcc = (g.ucr2 & 0x20) != 0;
  const bool rst = (g.ucr2 & 0x80) != 0 && vcc;
  if (vcc != g.vcc) {
    g.vcc = vcc;
    if (vcc) g.clk_stopped = false;  // activation runs the card clock
    if (g_card_ops != nullptr) g_card_ops->supply(g_card, vcc);
  }
  tell_card_clock();
  if (rst != g.rst) {
    g.rst = rst;
    if (rst) g.rst_release_ns = vtime_now_ns();
    if (g_card_ops != nullptr) g_card_ops->reset(g_card, rst);
  }
}

void write_ucr2(u8 value) {
  const u8 old = g.ucr2;
  g.ucr2 = value;
  apply_lines();
  const bool enable_now = (value & 0x10) != 0 && (old & 0x10) == 0;
  if (enable_now && (g.cfg0 & 0x02) != 0 && (g.ucr1 & 0x10) == 0) engine_start();
  if ((value & 0x10) == 0 && engine_on()) {
    g.eng = ENG_IDLE;  // transfer disabled: the engine stops
    set_dma_request(false);
  }
  engine_request_tx();
}

void write_ucr1(u8 value) {
  const u8 old = g.ucr1;
  g.ucr1 = value;
  // Entering transmit direction with the line free: the transmitter asks for a character.
  if ((value & 0x08) != 0 && (old & 0x08) == 0 && !g.tx_busy && !engine_on()) raise(USIM_INT_CHAR, 1u << 3);
  update_irq();
}

// ---- registers ---------------------------------------------------------------------------------------------
u8 pop_rx() {
  if (g.rx_count == 0) return g.last_rx;
  const u8 b = g.rx[g.rx_head];
  g.rx_head = (g.rx_head + 1) % kFifo;
  --g.rx_count;
  g.last_rx = b;
  return b;
}

u32 usim_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case USIM_REG_RER: return g.rer;
    case USIM_REG_CCR: return g.ccr;
    case USIM_REG_PDR: return g.pdr;
    case USIM_REG_UCR2: return g.ucr2;
    case USIM_REG_GTR: return g.gtr;
    case USIM_REG_UCR1: return g.ucr1;
    case USIM_REG_TOC: return g.toc;
    case USIM_REG_TOR1: return g.tor1;
    case USIM_REG_TOR2: return g.tor2;
    case USIM_REG_TOR3: return g.tor3;
    case USIM_REG_FCR: {
      const bool tx_empty = !g.tx_busy && !g.tx_held;
      return (g.fcr & 0x1F) | (tx_empty ? 0x20 : 0) | (g.rx_count == 0 ? 0x40 : 0);
    }
    case USIM_REG_UTR: {
      if (g.eng == ENG_DATA_RX && g.eng_rx_full) return engine_take();
      const u8 b = pop_rx();
      update_irq();
      return b;
    }
    case USIM_REG_USR: return g.usr;
    case USIM_REG_CRE: return g.cre;
    case USIM_REG_CFG0: return g.cfg0;
    case USIM_REG_CFG1: return g.cfg1;
    case USIM_REG_CFG2: return g.cfg2;
    case USIM_REG_CFG3: return g.cfg3;
    case USIM_REG_CFG4: return g.cfg4;
    case USIM_REG_CFG5: return g.cfg5;
    case USIM_REG_CFG6: return g.cfg6;
    case USIM_REG_STAT0: return g.stat0;
    case USIM_REG_STAT1: return g.stat1;
    case USIM_REG_STAT2: return g.stat2;
    case USIM_REG_INT_STATUS: return status();
    case USIM_REG_INT_ENABLE: return g.int_enable;
    case USIM_REG_INT_CLEAR:
    case USIM_REG_INT_SET: return 0;
    default:
      // Reserved words of the three register windows read 0 (a register dump reads them).
      if (offset < 0x100 || (offset >= 0x800 && offset < 0x900) || offset >= 0xFE0) return 0;
      chip_bad_access("usim", "read", offset, width);
  }
}

void usim_write(void*, u32 offset, u32 value, u32 width) {
  const u8 b = static_cast<u8>(value);
  switch (offset) {
    case USIM_REG_RER: g.rer = static_cast<u16>(g.rer & ~value); return;
    case USIM_REG_CCR: {
      g.ccr = static_cast<u16>(value & 0x7FFF);
      const bool now = (g.ccr & 0x10) != 0;
      if (now && g.vcc) g.clk_stopped = true;
      if (!now) g.clk_stopped = false;
      tell_card_clock();
      return;
    }
    case USIM_REG_PDR: g.pdr = b; return;
    case USIM_REG_UCR2: write_ucr2(b); return;
    case USIM_REG_GTR: g.gtr = b; return;
    case USIM_REG_UCR1: write_ucr1(b); return;
    case USIM_REG_TOC: write_toc(b); return;
    case USIM_REG_TOR1: g.tor1 = b; return;
    case USIM_REG_TOR2: g.tor2 = b; return;
    case USIM_REG_TOR3: g.tor3 = b; return;
    case USIM_REG_FCR:
      g.fcr = static_cast<u8>(b & 0x77);
      update_irq();
      return;
    case USIM_REG_UTR:
      if (g.eng == ENG_DATA_TX) {
        set_dma_request(false);
        start_char(b);
        return;
      }
      if ((g.ucr1 & 0x08) != 0 && !engine_on()) transmit(b);
      return;  // in receive direction a write only sets the idle level of the line
    case USIM_REG_USR: return;
    case USIM_REG_CRE: g.cre = b; return;
    case USIM_REG_CFG0: g.cfg0 = b; return;
    case USIM_REG_CFG1: g.cfg1 = static_cast<u16>(value); return;
    case USIM_REG_CFG2: g.cfg2 = b; return;
    case USIM_REG_CFG3: g.cfg3 = b; return;
    case USIM_REG_CFG4: g.cfg4 = b; return;
    case USIM_REG_CFG5:
      g.cfg5 = b;
      if ((g.ucr1 & 0x10) == 0) {
        const u8 h[5] = {static_cast<u8>(g.cfg1), g.cfg2, g.cfg3, g.cfg4, g.cfg5};
        std::memcpy(g.header, h, 5);
      }
      return;
    case USIM_REG_CFG6: g.cfg6 = b; return;
    case USIM_REG_STAT0:
    case USIM_REG_STAT1:
    case USIM_REG_STAT2: return;
    case USIM_REG_INT_STATUS: return;
    case USIM_REG_INT_ENABLE: g.int_enable = static_cast<u16>(value & 0x0FFF); break;
    case USIM_REG_INT_CLEAR: g.int_latch = static_cast<u16>(g.int_latch & ~value); break;
    case USIM_REG_INT_SET: g.int_latch = static_cast<u16>(g.int_latch | (value & 0x0FFF)); break;
    default: chip_bad_access("usim", "write", offset, width);
  }
  update_irq();
}

constexpr BusDeviceOps kOps = {usim_read, usim_write};

void usim_reset(void*) {
  stop_timer(g.t1);
  stop_timer(g.t2);
  stop_timer(g.tc);
  if (g.tx_event != 0) vtime_cancel(g.tx_event);
  const bool had_vcc = g.vcc;
  const bool had_rst = g.rst;
  g = Usim{};
  g.ccr = 16;
  g.pdr = 12;
  g.ucr1 = 0x80;
  if (g_card_ops != nullptr) {
    if (had_rst) g_card_ops->reset(g_card, false);
    if (had_vcc) g_card_ops->supply(g_card, false);
  }
  tell_card_clock();
  if (g_dma_fn != nullptr) g_dma_fn(USIM_DMA_PERIPHERAL, false);
  if (g_irq_fn != nullptr) g_irq_fn(USIM_IRQ_SOURCE, false);
}

bool g_installed = false;

}  // namespace

void usim_model_install() {
  if (g_installed) return;
  g_installed = true;
  bus_map(USIM_MODEL_BASE, USIM_MODEL_SIZE, &kOps, nullptr, "usim");
  machine_add_reset_hook(usim_reset, nullptr);
  usim_reset(nullptr);
}

void usim_model_connect(UsimIrqFn irq, UsimDmaRequestFn dma, UsimClockFn peripheral_clock) {
  g_irq_fn = irq;
  g_dma_fn = dma;
  g_clock_fn = peripheral_clock;
  if (g_dma_fn != nullptr) g_dma_fn(USIM_DMA_PERIPHERAL, false);  // the line is driven from now on
}

// ---- backend -----------------------------------------------------------------------------------------------
void usim_model_attach_card(const UsimCardOps* ops, void* card) {
  g_card_ops = ops;
  g_card = card;
  g.card_hz_told = 0xFFFFFFFF;
  if (ops == nullptr) return;
  ops->supply(card, g.vcc);
  tell_card_clock();
  ops->reset(card, g.rst);
}

void usim_model_set_presence(bool present) {
  if (present == g_present) return;
  g_present = present;
  raise(USIM_INT_PRESENCE, 1u << 13);
}

bool usim_model_presence() { return g_present; }

void usim_model_card_char(u8 byte, u64 card_etu_ns, bool parity_error) {
  if (!g.vcc || !g.rst || !g_present) return;
  ++g.received;
  const u64 now = vtime_now_ns();
  const u64 my_etu = etu_ns();
  const u64 start = now > 10 * card_etu_ns ? now - 10 * card_etu_ns : 0;
  character_edge();
  const u32 hz = interface_hz();
  const u64 early_ns = hz != 0 ? static_cast<u64>(kEarlyCycles) * VTIME_NS_PER_S / hz : 0;
  if (start < g.rst_release_ns + early_ns) {
    raise(USIM_INT_EARLY, 1u << 7);
    return;
  }
  const u64 diff = card_etu_ns > my_etu ? card_etu_ns - my_etu : my_etu - card_etu_ns;
  if (diff * 20 > my_etu) {
    raise(USIM_INT_FRAME, 1u << 4);
    return;
  }
  if (parity_error) {
    raise(USIM_INT_PARITY, 1u << 6);
    return;
  }
  if (engine_on()) {
    engine_received(byte);
    return;
  }
  if (g.rx_count == kFifo) {
    raise(USIM_INT_OVERRUN, 1u << 5);
    return;
  }
  g.rx[(g.rx_head + g.rx_count) % kFifo] = byte;
  ++g.rx_count;
  g.cre |= 1;
  g.rer |= 1u << 3;
  update_irq();
}

bool usim_model_vcc() { return g.vcc; }
bool usim_model_reset_released() { return g.rst; }
u32 usim_model_card_clock_hz() { return card_hz(); }
bool usim_model_clock_stopped_high() { return g.clk_stopped && (g.ccr & 0x20) != 0; }
u64 usim_model_etu_ns() { return etu_ns(); }
u32 usim_model_guard_etu() { return guard_etu(); }
u32 usim_model_chars_sent() { return g.sent; }
u32 usim_model_chars_received() { return g.received; }
