// SPI block models: the chip's three SPI masters, each with a loopback store on its bus.
//
// Registers (32-bit accesses; see platform/spi.h for the bits):
//   global   bit 0 enable: items move only while it is set (a transfer set up while it
//            is clear waits for it).
//   con      direction (bit 15 transmit), item width (bit 12: 16 bits, else 8), block mode
//            (bit 14) and the mode bits 7 and 8, kept as written.
//   frm      items of the transfer; 0 is a single item. In receive direction, writing it
//            starts the transfer; in transmit direction it sets the count of the items
//            the following writes to dat (or datMask) shift out.
//   ier      bit 0: threshold interrupt; bits 1 and 2 kept.
//   stat     bit 0 receive FIFO not empty, bit 1 threshold (receive: 56 items or more in the FIFO; transmit: the FIFO
//            is empty while items of the transfer remain), bit 4 error, bit 5 error kind,
//            bit 7 end of transfer, bit 8 acknowledged. Writing ones clears bits 1, 4, 5
//            and 7 and sets bit 8, which the next transfer clears.
//   dat, datMask  write: into the transmit FIFO; read: from the receive FIFO.
//   mask, addr    kept.
//   timer control / count / status: the receive time-out, as the UART's: while it runs
//            it restarts at every item received and expires after that many item times
//            without one; bit 15 of the status is expired, written 0 to acknowledge.
// Behaviour drivers rely on: one item moves per SPI_NS_PER_ITEM; FIFOs of 64 items; the
// receive clock pauses while the receive FIFO is full (a master never overruns); the
// interrupt output is on for end of transfer, an error, the threshold when enabled, or
// an expired running timer.
//
// DMA request line (one per block, the DMA unit's peripheral 5, 6 or 7 for SPI 0, 1, 2,
// both directions): during a transmit transfer it is on while the transmit FIFO has room
// for an item the transfer still owes; during a receive transfer while the receive FIFO
// holds an item.
//
// Left out: clock polarity and phase, chip selects, the address register's effect.
#include <cstdio>
#include <deque>

#include "platform/bus.h"
#include "platform/machine.h"
#include "chip/spi.h"
#include "platform/vtime.h"

namespace {

struct SpiModel {
  u32 index = 0;
  u32 base = 0;
  u32 source = 0;
  char name[8] = {};
  u32 global = 0, con = 0, frm = 0, ier = 0, stat = 0, mask = 0, addr = 0;
  std::deque<u16> rx, tx;
  u32 items_left = 0;    // items of the running transfer not yet shifted
  bool running = false;  // a transfer is in progress
  VtimeEventId shift_event = 0;
  std::deque<u16> store;  // the loopback device
  bool fail_next = false;
  bool fail_kind = false;
  u16 timer_count = 0;
  u8 timer_ctrl = 0;
  bool timer_expired = false;
  VtimeEventId timer_event = 0;
  bool irq = false;
  u32 dma_peripheral = 0;
  bool dma_request = false;
};

SpiModel g_spi[SPI_MODEL_COUNT];
bool g_installed = false;
SpiIrqFn g_irq_fn = nullptr;
SpiDmaRequestFn g_dma_fn = nullptr;

constexpr u32 kStoreLimit = 1u << 16;

bool timer_running(const SpiModel* m) { return (m->timer_ctrl & 0x04) != 0 && (m->timer_ctrl & 0x02) == 0; }
bool transmitting(const SpiModel* m) { return (m->con & SPI_CON_TRANSMIT) != 0; }
u16 width_mask(const SpiModel* m) { return (m->con & SPI_CON_16BIT) != 0 ? 0xFFFF : 0xFF; }

void update(SpiModel* m) {
  // Threshold follows the FIFO levels.
  bool threshold = false;
  if (m->running && transmitting(m)) threshold = m->tx.empty() && m->items_left > 0;
  if (!transmitting(m)) threshold = m->rx.size() >= SPI_RX_THRESHOLD;
  if (threshold) m->stat |= SPI_STAT_THRESHOLD;
  else m->stat &= ~SPI_STAT_THRESHOLD;
  if (!m->rx.empty()) m->stat |= SPI_STAT_RX_READY;
  else m->stat &= ~SPI_STAT_RX_READY;
  const bool irq = (m->stat & (SPI_STAT_EOT | SPI_STAT_ERROR)) != 0 ||
                   ((m->stat & SPI_STAT_THRESHOLD) != 0 && (m->ier & SPI_IER_THRESHOLD) != 0) ||
                   (timer_running(m) && m->timer_expired);
  if (irq != m->irq) {
    m->irq = irq;
    if (g_irq_fn != nullptr) g_irq_fn(m->source, irq);
  }
  bool request = false;
  if (m->running && transmitting(m)) request = m->tx.size() < SPI_FIFO_ITEMS && m->items_left > m->tx.size();
  if (!transmitting(m)) request = !m->rx.empty();
  if (request != m->dma_request) {
    m->dma_request = request;
    if (g_dma_fn != nullptr) g_dma_fn(m->dma_peripheral, request);
  }
}

void timer_fire(void* arg) {
  auto* m = static_cast<SpiModel*>(arg);
  m->timer_event = 0;
  m->timer_expired = true;
  update(m);
}

void timer_retrigger(SpiModel* m) {
  if (m->timer_event != 0) vtime_cancel(m->timer_event);
  m->timer_event = 0;
  if (timer_running(m) && m->timer_count != 0) {
    m->timer_event = vtime_schedule_in(m->timer_count * SPI_NS_PER_ITEM, timer_fire, m, m->name);
  }
}

void shift_kick(SpiModel* m);

void end_transfer(SpiModel* m) {
  m->running = false;
  m->stat |= SPI_STAT_EOT;
}

// One item time has passed: one item moves.
void shift_done(void* arg) {
  auto* m = static_cast<SpiModel*>(arg);
  m->shift_event = 0;
  if (!m->running) return;
  if (m->fail_next) {
    m->fail_next = false;
    m->stat |= SPI_STAT_ERROR | (m->fail_kind ? SPI_STAT_ERROR_KIND : 0);
    m->running = false;
    update(m);
    return;
  }
  if (transmitting(m)) {
    const u16 item = m->tx.front();
    m->tx.pop_front();
    if (m->store.size() < kStoreLimit) m->store.push_back(item);
  } else {
    u16 item = width_mask(m);
    if (!m->store.empty()) {
      item = static_cast<u16>(m->store.front() & width_mask(m));
      m->store.pop_front();
    }
    m->rx.push_back(item);
    timer_retrigger(m);
  }
  if (--m->items_left == 0) end_transfer(m);
  shift_kick(m);
  update(m);
}

void shift_kick(SpiModel* m) {
  if (!m->running || m->shift_event != 0 || (m->global & 1) == 0) return;
  if (transmitting(m) && m->tx.empty()) return;
  if (!transmitting(m) && m->rx.size() >= SPI_FIFO_ITEMS) return;  // the clock pauses
  m->shift_event = vtime_schedule_in(SPI_NS_PER_ITEM, shift_done, m, m->name);
}

void start(SpiModel* m) {
  m->items_left = m->frm == 0 ? 1 : m->frm;
  m->running = true;
  m->stat &= ~(SPI_STAT_EOT | SPI_STAT_ACK);
  shift_kick(m);
}

u32 spi_read(void* model, u32 offset, u32 /*width*/) {
  auto* m = static_cast<SpiModel*>(model);
  u32 v = 0;
  switch (offset) {
    case SPI_REG_GLOBAL: v = m->global; break;
    case SPI_REG_CON: v = m->con; break;
    case SPI_REG_FRM: v = m->frm; break;
    case SPI_REG_IER: v = m->ier; break;
    case SPI_REG_STAT: v = m->stat; break;
    case SPI_REG_DAT:
    case SPI_REG_DAT_MASK:
      if (!m->rx.empty()) {
        v = m->rx.front();
        m->rx.pop_front();
      }
      shift_kick(m);
      break;
    case SPI_REG_MASK: v = m->mask; break;
    case SPI_REG_ADDR: v = m->addr; break;
    case SPI_REG_TIMER_CTRL: v = m->timer_ctrl; break;
    case SPI_REG_TIMER_COUNT: v = m->timer_count; break;
    case SPI_REG_TIMER_STATUS: v = m->timer_expired ? 0x8000 : 0; break;
    default: machine_fatal("%s: read of unassigned register offset 0x%03X", m->name, offset);
  }
  update(m);
  return v;
}

void spi_write(void* model, u32 offset, u32 value, u32 /*width*/) {
  auto* m = static_cast<SpiModel*>(model);
  switch (offset) {
    case SPI_REG_GLOBAL:
      m->global = value & 1;
      shift_kick(m);
      break;
    case SPI_REG_CON: m->con = value; break;
    case SPI_REG_FRM:
      m->frm = value & 0xFFFF;
      start(m);
      break;
    case SPI_REG_IER: m->ier = value & 7; break;
    case SPI_REG_STAT:
      if ((value & (SPI_STAT_THRESHOLD | SPI_STAT_ERROR | SPI_STAT_ERROR_KIND | SPI_STAT_EOT)) != 0) {
        m->stat &= ~(value & (SPI_STAT_ERROR | SPI_STAT_ERROR_KIND | SPI_STAT_EOT));
        m->stat |= SPI_STAT_ACK;
      }
      break;
    case SPI_REG_DAT:
    case SPI_REG_DAT_MASK:
      if (m->tx.size() >= SPI_FIFO_ITEMS) {
        machine_log(m->name, "item written to a full transmit FIFO, lost");
        break;
      }
      m->tx.push_back(static_cast<u16>(value & width_mask(m)));
      shift_kick(m);
      break;
    case SPI_REG_MASK: m->mask = value; break;
    case SPI_REG_ADDR: m->addr = value; break;
    case SPI_REG_TIMER_CTRL:
      m->timer_ctrl = static_cast<u8>(value & 6);
      if (m->timer_event != 0) vtime_cancel(m->timer_event);
      m->timer_event = 0;
      break;
    case SPI_REG_TIMER_COUNT: m->timer_count = static_cast<u16>(value); break;
    case SPI_REG_TIMER_STATUS:
      if ((value & 0x8000) == 0) m->timer_expired = false;
      break;
    default: machine_fatal("%s: write of unassigned register offset 0x%03X", m->name, offset);
  }
  update(m);
}

const BusDeviceOps kSpiOps = {spi_read, spi_write};

void spi_reset(void* model) {
  auto* m = static_cast<SpiModel*>(model);
  m->shift_event = 0;  // the event queue was emptied
  m->timer_event = 0;
  m->global = m->con = m->frm = m->ier = m->stat = m->mask = m->addr = 0;
  m->rx.clear();
  m->tx.clear();
  m->store.clear();
  m->items_left = 0;
  m->running = false;
  m->fail_next = false;
  m->timer_count = 0;
  m->timer_ctrl = 0;
  m->timer_expired = false;
  update(m);
}

}  // namespace

void spi_models_install() {
  if (g_installed) return;
  g_installed = true;
  static constexpr u32 kSource[SPI_MODEL_COUNT] = {26, 25, 24};
  static constexpr u32 kDma[SPI_MODEL_COUNT] = {SPI0_DMA_PERIPHERAL, SPI0_DMA_PERIPHERAL + 1, SPI0_DMA_PERIPHERAL + 2};
  for (u32 i = 0; i < SPI_MODEL_COUNT; ++i) {
    SpiModel* m = &g_spi[i];
    m->index = i;
    m->base = SPI0_BASE + i * SPI_REGION_SIZE;
    m->source = kSource[i];
    m->dma_peripheral = kDma[i];
    std::snprintf(m->name, sizeof m->name, "spi%u", i);
    bus_map(m->base, SPI_REGION_SIZE, &kSpiOps, m, m->name);
    machine_add_reset_hook(spi_reset, m);
  }
}

void spi_models_connect(SpiIrqFn irq, SpiDmaRequestFn dma) {
  g_irq_fn = irq;
  g_dma_fn = dma;
  for (SpiModel& m : g_spi) {
    if (m.base == 0) continue;
    if (g_irq_fn != nullptr) g_irq_fn(m.source, m.irq);
    if (g_dma_fn != nullptr) g_dma_fn(m.dma_peripheral, m.dma_request);
  }
}

u32 spi_backend_stored(u32 index) {
  if (index >= SPI_MODEL_COUNT) machine_fatal("spi: there is no SPI %u", index);
  return static_cast<u32>(g_spi[index].store.size());
}

void spi_backend_inject_error(u32 index, bool kind) {
  if (index >= SPI_MODEL_COUNT) machine_fatal("spi: there is no SPI %u", index);
  g_spi[index].fail_next = true;
  g_spi[index].fail_kind = kind;
}
