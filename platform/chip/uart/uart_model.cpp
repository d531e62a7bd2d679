// UART device models: the chip's two serial ports, register face and line timing.
//
// Registers (offsets from the base; byte registers on 32-bit strides, any access width):
//   0x000 THR/RBR    write: into the transmit FIFO; read: from the receive FIFO.
//                    With DLAB (LCR bit 7) set: divisor low byte (DLL).
//   0x004 IER        bit 0 receive data (and character time-out), bit 1 transmitter
//                    empty, bit 2 line status, bit 3 modem status. DLAB: divisor high (DLM).
//   0x008 FCR / IIR  write: bit 0 FIFOs on (changing it empties both), bit 1 empty the
//                    receive FIFO, bit 2 empty the transmit FIFO, bits 6-7 receive trigger
//                    (1, 16, 32, 56 bytes). Read: bit 0 set = nothing pending, bits 1-3 the
//                    id of the most urgent source (3 line status, 2 receive data, 6
//                    character time-out, 1 transmitter empty, 0 modem status), bits 6-7 set
//                    while the FIFOs are on. Reading id 1 acknowledges it.
//   0x00C LCR        bit 6 break, bit 7 DLAB; word format kept but not applied.
//   0x010 MCR        bit 0 DTR, bit 1 RTS, bit 5 automatic flow control: the transmitter
//                    starts a character only while CTS is on, and RTS drops while the
//                    receive FIFO holds the trigger level or more.
//   0x014 LSR        bit 0 data ready, 1 overrun, 2 parity, 3 framing, 4 break (of the byte
//                    at the head of the FIFO), 5 transmit FIFO empty, 6 transmitter idle,
//                    7 an error byte in the FIFO. Reading clears bits 1-4.
//   0x018 MSR        bits 0-3 CTS, DSR changed, RI ended, DCD changed (cleared by reading),
//                    bits 4-7 CTS, DSR, RI, DCD.
//   0x01C ACR        auxiliary control: kept, no effect on the model.
//   0x400 timer control  bit 1 stop, bit 2 run.
//   0x404 timer count    16 bits: the receive time-out in bit times.
//   0x408 timer status   bit 15 expired; a write with bit 15 clear acknowledges.
//   0x800 IrDA       kept (sampling setting in bits 3-5), no effect on the model.
//   0xC00 fdivCtrl   bits 0-1 clock source (0 peripheral clock, 1 13 MHz, 2 26 MHz),
//                    bit 7 fractional divider on.
//   0xC04 fdivM, 0xC08 fdivN (16 bits each).
//
// What drivers rely on:
// * rate = clock × fdivN / fdivM / 16 / divisor (clock / 16 / divisor with the divider
//   off); each character takes 10 bit times on the line, both ways. A divisor of 0 (or a
//   clock source of 3) stops the baud clock: nothing moves on the line.
// * FIFOs of 64 bytes (1 with the FIFOs off); a byte arriving at a full receive FIFO is
//   lost and sets overrun.
// * The interrupt output (to the interrupt controller) is on while the identification
//   register shows a source, or while the time-out timer runs and has expired.
// * The receive time-out timer, while it runs, restarts from its count at every byte the
//   receiver takes and expires after that many bit times without a new byte; it does not
//   count on a line that has been idle since it was started.
// * DMA request lines: transmit while the transmit FIFO has room, receive while the
//   receive FIFO holds a byte.
//
// Left out: loopback (MCR bit 4), OUT1/OUT2, word formats other than 8N1 (each character
// is 10 bits whatever LCR says), IrDA encoding, the scratch register.
#include <cstdio>

#include "platform/bus.h"
#include "platform/machine.h"
#include "uart_internal.h"

namespace {

constexpr u32 kDefaultPeripheralClockHz = 39000000;  // the clock unit's reset setting
constexpr u32 kBitsPerChar = 10;
constexpr u32 kTimeoutChars = 4;  // character time-out of the FIFO mode

UartModel g_uart[UART_MODEL_COUNT];
bool g_installed = false;
UartIrqFn g_irq_fn = nullptr;
UartDmaRequestFn g_dma_fn = nullptr;
UartClockFn g_clock_fn = nullptr;

u32 fifo_capacity(const UartModel* u) { return u->fifo_on ? UART_FIFO_SIZE : 1; }

u32 trigger_level(const UartModel* u) {
  static constexpr u32 kLevels[4] = {1, 16, 32, 56};
  return u->fifo_on ? kLevels[u->trigger_code & 3] : 1;
}

u32 clock_hz(const UartModel* u) {
  switch (u->fdiv_ctrl & UART_FDIV_SOURCE_MASK) {
    case 0: return g_clock_fn != nullptr ? g_clock_fn() : kDefaultPeripheralClockHz;
    case 1: return 13000000;
    case 2: return 26000000;
    default: return 0;
  }
}

// Virtual time of one character (10 bits); 0 when the baud clock stands still.
u64 char_ns(const UartModel* u) {
  const u32 divisor = static_cast<u32>(u->dlm) << 8 | u->dll;
  const u32 clock = clock_hz(u);
  if (divisor == 0 || clock == 0) return 0;
  unsigned __int128 num = static_cast<unsigned __int128>(kBitsPerChar) * VTIME_NS_PER_S * 16 * divisor;
  unsigned __int128 den = clock;
  if ((u->fdiv_ctrl & UART_FDIV_ON) != 0) {
    if (u->fdiv_m == 0 || u->fdiv_n == 0) return 0;
    num *= u->fdiv_m;
    den *= u->fdiv_n;
  }
  const u64 ns = static_cast<u64>((num + den / 2) / den);
  return ns != 0 ? ns : 1;
}

bool timer_running(const UartModel* u) {
  return (u->timer_ctrl & UART_TIMER_RUN) != 0 && (u->timer_ctrl & UART_TIMER_STOP) == 0;
}

u8 msr_inputs(const UartModel* u) {
  u8 v = 0;
  if ((u->remote_lines & UART_LINE_RTS) != 0) v |= UART_MSR_CTS;
  if ((u->remote_lines & UART_LINE_DTR) != 0) v |= UART_MSR_DSR | UART_MSR_DCD;
  if ((u->remote_lines & UART_LINE_RI) != 0) v |= UART_MSR_RI;
  return v;
}

bool rts_out(const UartModel* u) {
  if ((u->mcr & UART_MCR_RTS) == 0) return false;
  if ((u->mcr & UART_MCR_AUTO_FLOW) != 0 && u->rx_count >= trigger_level(u)) return false;
  return true;
}

bool cts_allows_tx(const UartModel* u) {
  return (u->mcr & UART_MCR_AUTO_FLOW) == 0 || (u->remote_lines & UART_LINE_RTS) != 0;
}

// Most urgent pending source, or -1.
int pending_id(const UartModel* u) {
  const u8 line_errors = UART_LSR_OVERRUN | UART_LSR_PARITY | UART_LSR_FRAMING | UART_LSR_BREAK;
  if ((u->ier & UART_IER_LINE_STATUS) != 0 && (u->lsr_errors & line_errors) != 0) return UART_IIR_ID_LINE;
  if ((u->ier & UART_IER_RX_DATA) != 0) {
    if (u->rx_count >= trigger_level(u)) return UART_IIR_ID_RX_DATA;
    if (u->fifo_on && u->rx_timeout && u->rx_count > 0) return UART_IIR_ID_RX_TIMEOUT;
  }
  if ((u->ier & UART_IER_TX_EMPTY) != 0 && u->thre_pending) return UART_IIR_ID_TX_EMPTY;
  if ((u->ier & UART_IER_MODEM_STATUS) != 0 && u->msr_delta != 0) return UART_IIR_ID_MODEM;
  return -1;
}

void line_kick(UartModel* u);

void update_outputs(UartModel* u) {
  const bool irq = pending_id(u) >= 0 || (timer_running(u) && u->timer_expired);
  if (irq != u->irq_level) {
    u->irq_level = irq;
    if (g_irq_fn != nullptr) g_irq_fn(u->irq_source, irq);
  }
  const bool tx_req = u->tx_count < fifo_capacity(u);
  if (tx_req != u->dma_tx_level) {
    u->dma_tx_level = tx_req;
    if (g_dma_fn != nullptr) g_dma_fn(u->dma_tx_peripheral, tx_req);
  }
  const bool rx_req = u->rx_count > 0;
  if (rx_req != u->dma_rx_level) {
    u->dma_rx_level = rx_req;
    if (g_dma_fn != nullptr) g_dma_fn(u->dma_rx_peripheral, rx_req);
  }
}

// ---- receiver ------------------------------------------------------------------------------

void rx_timeout_fire(void* arg) {
  auto* u = static_cast<UartModel*>(arg);
  u->rx_timeout_event = 0;
  if (u->rx_count > 0) u->rx_timeout = true;
  update_outputs(u);
}

// The FIFO moved (a byte in or out): the character time-out starts again.
void restart_rx_timeout(UartModel* u) {
  u->rx_timeout = false;
  if (u->rx_timeout_event != 0) vtime_cancel(u->rx_timeout_event);
  u->rx_timeout_event = 0;
  const u64 ns = char_ns(u);
  if (u->fifo_on && u->rx_count > 0 && ns != 0) {
    u->rx_timeout_event = vtime_schedule_in(kTimeoutChars * ns, rx_timeout_fire, u, u->name);
  }
}

void timer_fire(void* arg) {
  auto* u = static_cast<UartModel*>(arg);
  u->timer_event = 0;
  u->timer_expired = true;
  update_outputs(u);
}

void timer_cancel(UartModel* u) {
  if (u->timer_event != 0) vtime_cancel(u->timer_event);
  u->timer_event = 0;
}

// A byte reached the receiver: the time-out timer counts again from its full count.
void timer_retrigger(UartModel* u) {
  timer_cancel(u);
  const u64 bit_ns = char_ns(u) / kBitsPerChar;
  if (!timer_running(u) || u->timer_count == 0 || bit_ns == 0) return;
  u->timer_event = vtime_schedule_in(static_cast<u64>(u->timer_count) * bit_ns, timer_fire, u, u->name);
}

void rx_push(UartModel* u, UartRxSlot slot) {
  if (u->rx_count >= fifo_capacity(u)) {
    u->lsr_errors |= UART_LSR_OVERRUN;
    ++u->overruns;
  } else {
    u->rx[(u->rx_head + u->rx_count) % UART_FIFO_SIZE] = slot;
    ++u->rx_count;
    if (u->rx_count == 1) u->lsr_errors |= slot.errors;  // it is the head byte
  }
  restart_rx_timeout(u);
  timer_retrigger(u);
}

u8 rx_pop(UartModel* u) {
  if (u->rx_count == 0) return 0;
  const u8 byte = u->rx[u->rx_head].byte;
  u->rx_head = (u->rx_head + 1) % UART_FIFO_SIZE;
  --u->rx_count;
  if (u->rx_count > 0) u->lsr_errors |= u->rx[u->rx_head].errors;
  restart_rx_timeout(u);
  return byte;
}

void rx_clear(UartModel* u) {
  u->rx_head = 0;
  u->rx_count = 0;
  u->lsr_errors &= static_cast<u8>(~(UART_LSR_PARITY | UART_LSR_FRAMING | UART_LSR_BREAK));
  restart_rx_timeout(u);
}

void line_deliver(void* arg) {
  auto* u = static_cast<UartModel*>(arg);
  u->line_event = 0;
  if (!u->line_in.empty()) {
    const UartRxSlot slot = u->line_in.front();
    u->line_in.pop_front();
    rx_push(u, slot);
  }
  line_kick(u);
  update_outputs(u);
}

// Starts the next character from the remote when the line can carry it.
void line_kick(UartModel* u) {
  if (u->line_event != 0 || u->line_in.empty()) return;
  if (u->remote_flow && !rts_out(u)) return;
  const u64 ns = char_ns(u);
  if (ns == 0) return;
  u->line_event = vtime_schedule_in(ns, line_deliver, u, u->name);
}

// ---- transmitter ---------------------------------------------------------------------------

void tx_kick(UartModel* u);

void tx_done(void* arg) {
  auto* u = static_cast<UartModel*>(arg);
  u->tx_event = 0;
  u->shifting = false;
  // While the line is held in break the character is not seen as a character.
  if ((u->lcr & UART_LCR_BREAK) == 0) uart_host_emit(u, u->shift_byte);
  tx_kick(u);
  update_outputs(u);
}

void tx_kick(UartModel* u) {
  if (u->shifting || u->tx_count == 0 || !cts_allows_tx(u)) return;
  const u64 ns = char_ns(u);
  if (ns == 0) return;
  u->shift_byte = u->tx[u->tx_head];
  u->tx_head = (u->tx_head + 1) % UART_FIFO_SIZE;
  --u->tx_count;
  if (u->tx_count == 0) u->thre_pending = true;
  u->shifting = true;
  u->tx_event = vtime_schedule_in(ns, tx_done, u, u->name);
}

void tx_write(UartModel* u, u8 byte) {
  u->thre_pending = false;
  if (u->tx_count >= fifo_capacity(u)) {
    machine_log(u->name, "byte 0x%02X written to a full transmit FIFO, lost", byte);
    return;
  }
  u->tx[(u->tx_head + u->tx_count) % UART_FIFO_SIZE] = byte;
  ++u->tx_count;
  tx_kick(u);
}

void tx_clear(UartModel* u) {
  u->tx_head = 0;
  u->tx_count = 0;
  u->thre_pending = true;
}

// ---- registers -----------------------------------------------------------------------------

u8 read_lsr(UartModel* u) {
  u8 v = u->lsr_errors;
  if (u->rx_count > 0) v |= UART_LSR_DATA_READY;
  if (u->tx_count == 0) v |= UART_LSR_TX_EMPTY;
  if (u->tx_count == 0 && !u->shifting) v |= UART_LSR_TX_IDLE;
  if (u->fifo_on) {
    for (u32 i = 0; i < u->rx_count; ++i) {
      if (u->rx[(u->rx_head + i) % UART_FIFO_SIZE].errors != 0) {
        v |= UART_LSR_FIFO_ERROR;
        break;
      }
    }
  }
  u->lsr_errors = 0;
  return v;
}

u8 read_iir(UartModel* u) {
  const int id = pending_id(u);
  if (id == UART_IIR_ID_TX_EMPTY) u->thre_pending = false;
  const u8 fifo = u->fifo_on ? UART_IIR_FIFOS_ON : 0;
  return id < 0 ? static_cast<u8>(fifo | UART_IIR_NONE) : static_cast<u8>(fifo | (id << 1));
}

u32 uart_read(void* model, u32 offset, u32 /*width*/) {
  auto* u = static_cast<UartModel*>(model);
  const bool dlab = (u->lcr & UART_LCR_DLAB) != 0;
  u32 v = 0;
  switch (offset) {
    case UART_REG_THR: v = dlab ? u->dll : rx_pop(u); break;
    case UART_REG_IER: v = dlab ? u->dlm : u->ier; break;
    case UART_REG_FCR: v = read_iir(u); break;
    case UART_REG_LCR: v = u->lcr; break;
    case UART_REG_MCR: v = u->mcr; break;
    case UART_REG_LSR: v = read_lsr(u); break;
    case UART_REG_MSR:
      v = static_cast<u32>(u->msr_delta | msr_inputs(u));
      u->msr_delta = 0;
      break;
    case UART_REG_ACR: v = u->acr; break;
    case UART_REG_TIMER_CTRL: v = u->timer_ctrl; break;
    case UART_REG_TIMER_COUNT: v = u->timer_count; break;
    case UART_REG_TIMER_STATUS: v = u->timer_expired ? UART_TIMER_EXPIRED : 0; break;
    case UART_REG_IRDA: v = u->irda; break;
    case UART_REG_FDIV_CTRL: v = u->fdiv_ctrl; break;
    case UART_REG_FDIV_M: v = u->fdiv_m; break;
    case UART_REG_FDIV_N: v = u->fdiv_n; break;
    default: machine_fatal("%s: read of unassigned register offset 0x%03X", u->name, offset);
  }
  line_kick(u);  // a read may have made room (RTS under automatic flow control)
  update_outputs(u);
  return v;
}

void write_fcr(UartModel* u, u8 v) {
  const bool on = (v & UART_FCR_ENABLE) != 0;
  if (on != u->fifo_on) {
    u->fifo_on = on;
    rx_clear(u);
    tx_clear(u);
  }
  if ((v & UART_FCR_CLEAR_RX) != 0) rx_clear(u);
  if ((v & UART_FCR_CLEAR_TX) != 0) tx_clear(u);
  u->trigger_code = static_cast<u8>(v >> UART_FCR_TRIGGER_SHIFT);
}

void write_ier(UartModel* u, u8 v) {
  const bool tx_enabled_now = (v & UART_IER_TX_EMPTY) != 0 && (u->ier & UART_IER_TX_EMPTY) == 0;
  u->ier = static_cast<u8>(v & 0x0F);
  if (tx_enabled_now && u->tx_count == 0) u->thre_pending = true;
}

void write_timer_ctrl(UartModel* u, u8 v) {
  u->timer_ctrl = static_cast<u8>(v & (UART_TIMER_STOP | UART_TIMER_RUN));
  // Started or stopped: it waits for the next byte before it counts.
  timer_cancel(u);
}

void uart_write(void* model, u32 offset, u32 value, u32 /*width*/) {
  auto* u = static_cast<UartModel*>(model);
  const bool dlab = (u->lcr & UART_LCR_DLAB) != 0;
  const u8 b = static_cast<u8>(value);
  switch (offset) {
    case UART_REG_THR:
      if (dlab) u->dll = b;
      else tx_write(u, b);
      break;
    case UART_REG_IER:
      if (dlab) u->dlm = b;
      else write_ier(u, b);
      break;
    case UART_REG_FCR: write_fcr(u, b); break;
    case UART_REG_LCR: u->lcr = b; break;
    case UART_REG_MCR: u->mcr = b; break;
    case UART_REG_LSR:
    case UART_REG_MSR: break;  // read-only; a write is ignored as on the part
    case UART_REG_ACR: u->acr = b; break;
    case UART_REG_TIMER_CTRL: write_timer_ctrl(u, b); break;
    case UART_REG_TIMER_COUNT: u->timer_count = static_cast<u16>(value); break;
    case UART_REG_TIMER_STATUS:
      if ((value & UART_TIMER_EXPIRED) == 0) u->timer_expired = false;
      break;
    case UART_REG_IRDA: u->irda = b; break;
    case UART_REG_FDIV_CTRL: u->fdiv_ctrl = b; break;
    case UART_REG_FDIV_M: u->fdiv_m = static_cast<u16>(value); break;
    case UART_REG_FDIV_N: u->fdiv_n = static_cast<u16>(value); break;
    default: machine_fatal("%s: write of unassigned register offset 0x%03X", u->name, offset);
  }
  // Any write may have started the clock, changed RTS or CTS gating: let the line move.
  tx_kick(u);
  line_kick(u);
  update_outputs(u);
}

const BusDeviceOps kUartOps = {uart_read, uart_write};

void reset_registers(UartModel* u) {
  // The event queue has been emptied by the reset: forget the ids without cancelling.
  u->rx_timeout_event = 0;
  u->line_event = 0;
  u->tx_event = 0;
  u->timer_event = 0;
  u->ier = u->lcr = u->mcr = u->acr = u->irda = u->dll = u->dlm = u->fdiv_ctrl = 0;
  u->fdiv_m = u->fdiv_n = 0;
  u->fifo_on = false;
  u->trigger_code = 0;
  u->rx_head = u->rx_count = 0;
  u->lsr_errors = 0;
  u->rx_timeout = false;
  u->overruns = 0;
  u->msr_delta = 0;
  u->tx_head = u->tx_count = 0;
  u->shifting = false;
  u->thre_pending = false;
  u->timer_count = 0;
  u->timer_ctrl = 0;
  u->timer_expired = false;
  update_outputs(u);  // the interrupt falls, the transmit request rises
}

void uart_reset_hook(void* model) {
  auto* u = static_cast<UartModel*>(model);
  reset_registers(u);
  uart_host_after_reset(u);
}

}  // namespace

// ---- chip face -------------------------------------------------------------------------------

void uart_models_install() {
  if (g_installed) return;
  g_installed = true;
  static constexpr u32 kBase[UART_MODEL_COUNT] = {UART0_BASE, UART1_BASE};
  static constexpr u32 kSource[UART_MODEL_COUNT] = {UART0_IRQ_SOURCE, UART1_IRQ_SOURCE};
  static constexpr u32 kDmaTx[UART_MODEL_COUNT] = {UART0_DMA_TX_PERIPHERAL, UART1_DMA_TX_PERIPHERAL};
  static constexpr u32 kDmaRx[UART_MODEL_COUNT] = {UART0_DMA_RX_PERIPHERAL, UART1_DMA_RX_PERIPHERAL};
  for (u32 i = 0; i < UART_MODEL_COUNT; ++i) {
    UartModel* u = &g_uart[i];
    u->index = i;
    u->base = kBase[i];
    u->irq_source = kSource[i];
    u->dma_tx_peripheral = kDmaTx[i];
    u->dma_rx_peripheral = kDmaRx[i];
    std::snprintf(u->name, sizeof u->name, "uart%u", i);
    u->fd = -1;
    u->open_watch = -1;
    reset_registers(u);
    bus_map(u->base, UART_REGION_SIZE, &kUartOps, u, u->name);
    machine_add_reset_hook(uart_reset_hook, u);
  }
}

void uart_models_connect(UartIrqFn irq, UartDmaRequestFn dma, UartClockFn peripheral_clock) {
  g_irq_fn = irq;
  g_dma_fn = dma;
  g_clock_fn = peripheral_clock;
  for (UartModel& u : g_uart) {
    if (u.base == 0) continue;
    if (g_irq_fn != nullptr) g_irq_fn(u.irq_source, u.irq_level);
    if (g_dma_fn != nullptr) {
      g_dma_fn(u.dma_tx_peripheral, u.dma_tx_level);
      g_dma_fn(u.dma_rx_peripheral, u.dma_rx_level);
    }
  }
}

UartModel* uart_model(u32 index) {
  if (index >= UART_MODEL_COUNT) machine_fatal("uart: there is no UART %u", index);
  if (!g_installed) machine_fatal("uart: the UART models are not installed");
  return &g_uart[index];
}

// ---- line side, used by the backends ---------------------------------------------------------

void uart_line_push(UartModel* u, const u8* data, u32 len) {
  for (u32 i = 0; i < len; ++i) {
    u->line_in.push_back(UartRxSlot{data[i], u->next_fault});
    u->next_fault = 0;
  }
  line_kick(u);
}

void uart_set_remote_lines(UartModel* u, u32 lines) {
  const u8 before = msr_inputs(u);
  u->remote_lines = lines & (UART_LINE_DTR | UART_LINE_RTS | UART_LINE_RI);
  const u8 after = msr_inputs(u);
  const u8 changed = static_cast<u8>(before ^ after);
  if ((changed & UART_MSR_CTS) != 0) u->msr_delta |= UART_MSR_CTS_CHANGED;
  if ((changed & UART_MSR_DSR) != 0) u->msr_delta |= UART_MSR_DSR_CHANGED;
  if ((changed & UART_MSR_DCD) != 0) u->msr_delta |= UART_MSR_DCD_CHANGED;
  if ((before & UART_MSR_RI) != 0 && (after & UART_MSR_RI) == 0) u->msr_delta |= UART_MSR_RI_ENDED;
  if (changed != 0) machine_log(u->name, "remote lines DTR %u RTS %u", (lines & UART_LINE_DTR) != 0 ? 1 : 0,
                                (lines & UART_LINE_RTS) != 0 ? 1 : 0);
  tx_kick(u);
  update_outputs(u);
}

// ---- backend face: inspection and faults -------------------------------------------------------

void uart_backend_send(UartModel* u, const u8* data, u32 len) { uart_line_push(u, data, len); }

u32 uart_backend_line_pending(UartModel* u) { return static_cast<u32>(u->line_in.size()); }

void uart_backend_set_remote_lines(UartModel* u, u32 lines) { uart_set_remote_lines(u, lines); }

u32 uart_backend_remote_lines(UartModel* u) { return u->remote_lines; }

u32 uart_backend_local_lines(UartModel* u) {
  u32 v = 0;
  if ((u->mcr & UART_MCR_DTR) != 0) v |= UART_LINE_DTR;
  if (rts_out(u)) v |= UART_LINE_RTS;
  if ((u->lcr & UART_LCR_BREAK) != 0) v |= UART_LINE_BREAK;
  return v;
}

void uart_backend_set_remote_flow_control(UartModel* u, bool on) {
  u->remote_flow = on;
  line_kick(u);
}

void uart_backend_inject(UartModel* u, UartLineFault fault) {
  switch (fault) {
    case UART_FAULT_PARITY: u->next_fault |= UART_LSR_PARITY; break;
    case UART_FAULT_FRAMING: u->next_fault |= UART_LSR_FRAMING; break;
    case UART_FAULT_BREAK:
      u->line_in.push_back(UartRxSlot{0, UART_LSR_BREAK});
      line_kick(u);
      break;
    default: machine_fatal("%s: unknown line fault %u", u->name, fault);
  }
}

u32 uart_backend_baud(UartModel* u) {
  if (char_ns(u) == 0) return 0;
  u64 num = clock_hz(u);
  u64 den = 16ull * (static_cast<u32>(u->dlm) << 8 | u->dll);
  if ((u->fdiv_ctrl & UART_FDIV_ON) != 0) {
    num *= u->fdiv_n;
    den *= u->fdiv_m;
  }
  return static_cast<u32>((num + den / 2) / den);
}

u64 uart_backend_char_ns(UartModel* u) { return char_ns(u); }

u32 uart_backend_overruns(UartModel* u) { return u->overruns; }
