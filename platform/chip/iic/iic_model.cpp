// I2C master controllers: two controllers, each with its own bus of attached devices.
//
// Registers implemented (16-bit accesses; 8-bit for adr and holdDat):
//   0x00 write: an entry of the transmit queue: bits 0..7 the byte, bit 8 START (send a
//        START, or a repeated START inside a transfer, and this byte as the address),
//        bit 9 STOP (send a STOP after this byte). An entry without START in a read
//        transfer is a dummy byte: it clocks one byte in from the device.
//        read: the next received byte (0 when the receive queue is empty).
//   0x04 status: bit 0 tdi (a STOP ended the transfer; write 1 to clear), bit 1 afi
//        (arbitration lost: a START while a device holds the data line; write 1 to clear),
//        bit 2 nai (not acknowledged; cleared by a soft reset or a write of 1), bit 3 drmi
//        (the master wants data: inside a transfer, with the transmit queue empty), bit 5
//        active (a transfer runs), bit 9 receive queue empty, bit 10 transmit queue full,
//        bit 11 transmit queue empty.
//   0x08 control: bits 0..3 and 5 the interrupt enables of tdi, afi, nai, drmi and data
//        available (the receive queue holds a byte); bit 8 soft reset: empties both
//        queues, ends the transfer without a STOP and clears the status; it reads back 0.
//   0x0C, 0x10 SCL high and low times in peripheral clocks, 0x14 own address, 0x18 data
//        hold time, 0x28 slave transmit data: kept as written.
// Queues of 8 entries. One entry moves per byte time: 9 bit times of (high + low) clocks
// of 13 MHz, at least 1 us. The interrupt output (source 28 or 6) is on while an enabled
// cause is set.
//
// What drivers rely on: START/STOP/repeated START from the entry bits, nai set and the
// transfer ended (STOP on the wires) when an address or a written byte is not
// acknowledged, tdi at the STOP, drmi while a transfer waits for bytes, the receive queue
// filled by dummy entries, a write of an entry to a full queue being lost (reported).
//
// Fault knobs: a device holding the data line (iic_model_hold_sda): every START is then
// lost (afi); nine rising edges of bus 0's clock pin (GPIO bank 2 pin 10, while it is an
// output) free it. A device stretching the clock (iic_model_stall_after): after n more
// entries the bus stops moving until the controller is soft-reset or the clock pin is
// pulsed nine times.
//
// Left out: slave mode (own address, slave transmit), clock stretching, multi-master
// arbitration other than the stuck data line, bus 1's pins.
#include <cstdio>
#include <deque>

#include "chip/gpio_backend.h"
#include "chip/iic.h"
#include "chip/iic_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Device {
  u8 address;
  const IicDeviceOps* ops;
  void* ctx;
};

struct Iic {
  u32 index = 0;
  char name[8] = {};
  u32 sts = 0, ctl = 0, clk_hi = 0, clk_lo = 0, adr = 0, hold = 0, txs = 0;
  std::deque<u16> tx;
  std::deque<u8> rx;
  bool in_transfer = false;    // between START and STOP
  bool read_dir = false;
  const Device* selected = nullptr;
  VtimeEventId event = 0;
  bool irq = false;
  std::vector<Device> devices;  // attached once per process: not reset
  std::vector<std::string> wire;
  bool sda_held = false;
  s32 stall_after = -1;  // entries still moved before the bus stalls; -1 never
  u32 pulses = 0;
  bool scl_high = false;
};

Iic g_iic[IIC_MODEL_COUNT];
bool g_installed = false;
IicIrqFn g_irq_fn = nullptr;

constexpr u32 kBus0PinBank = 2;
constexpr u32 kBus0SclPin = 10;
constexpr u32 kReleasePulses = 9;

void note(Iic* m, const char* what, int byte = -1) {
  char buf[8];
  if (byte < 0) {
    std::snprintf(buf, sizeof buf, "%s", what);
  } else {
    std::snprintf(buf, sizeof buf, "%s%02X", what, byte & 0xFF);
  }
  m->wire.push_back(buf);
}

void update(Iic* m) {
  m->sts &= ~(IIC_STS_DRMI | IIC_STS_ACTIVE | IIC_STS_RFE | IIC_STS_TFF | IIC_STS_TFE);
  if (m->in_transfer && m->tx.empty()) m->sts |= IIC_STS_DRMI;
  if (m->in_transfer || !m->tx.empty()) m->sts |= IIC_STS_ACTIVE;
  if (m->rx.empty()) m->sts |= IIC_STS_RFE;
  if (m->tx.size() >= IIC_FIFO_DEPTH) m->sts |= IIC_STS_TFF;
  if (m->tx.empty()) m->sts |= IIC_STS_TFE;
  const u32 causes = m->sts & (IIC_STS_TDI | IIC_STS_AFI | IIC_STS_NAI | IIC_STS_DRMI);
  const bool irq = (causes & m->ctl & 0x0F) != 0 || (!m->rx.empty() && (m->ctl & IIC_CTL_DAIE) != 0);
  if (irq != m->irq) {
    m->irq = irq;
    if (g_irq_fn != nullptr) g_irq_fn(IIC_MODEL_SOURCE[m->index], irq);
  }
}

u64 byte_ns(const Iic* m) {
  const u64 clocks = static_cast<u64>(m->clk_hi + m->clk_lo) * 9;
  const u64 ns = clocks * 1000 / 13;
  return ns < VTIME_NS_PER_US ? VTIME_NS_PER_US : ns;
}

void stop_transfer(Iic* m) {
  note(m, "P");
  if (m->selected != nullptr) m->selected->ops->stop(m->selected->ctx);
  m->selected = nullptr;
  m->in_transfer = false;
}

void kick(Iic* m);

// One byte time has passed: the entry at the head of the transmit queue moves.
void step(void* arg) {
  auto* m = static_cast<Iic*>(arg);
  m->event = 0;
  if (m->tx.empty() || m->stall_after == 0) return;
  if (m->stall_after > 0) --m->stall_after;
  const u16 entry = m->tx.front();
  const u8 byte = static_cast<u8>(entry);
  if ((entry & IIC_TX_START) == 0 && !m->in_transfer) {
    // A byte outside a transfer goes nowhere.
    m->tx.pop_front();
    machine_log(m->name, "data entry 0x%03X without a transfer, dropped", entry);
  } else if ((entry & IIC_TX_START) != 0) {
    m->tx.pop_front();
    if (m->sda_held) {
      m->sts |= IIC_STS_AFI;
      m->tx.clear();
      m->in_transfer = false;
      m->selected = nullptr;
      update(m);
      return;
    }
    note(m, m->in_transfer ? "Sr" : "S");
    if (m->selected != nullptr && m->in_transfer) m->selected->ops->stop(m->selected->ctx);
    m->in_transfer = true;
    m->read_dir = (byte & 1) != 0;
    m->selected = nullptr;
    for (const Device& d : m->devices) {
      if (d.address == (byte & 0xFE)) m->selected = &d;
    }
    const bool ack = m->selected != nullptr && m->selected->ops->select(m->selected->ctx, m->read_dir);
    note(m, ack ? "A" : "N", byte);
    if (!ack) {
      m->selected = nullptr;
      m->sts |= IIC_STS_NAI;
      m->tx.clear();
      stop_transfer(m);
      update(m);
      return;
    }
  } else if (m->read_dir) {
    if (m->rx.size() >= IIC_FIFO_DEPTH) return;  // the clock waits until the queue is read
    m->tx.pop_front();
    const u8 in = m->selected->ops->read(m->selected->ctx);
    note(m, "R", in);
    m->rx.push_back(in);
  } else {
    m->tx.pop_front();
    note(m, "W", byte);
    if (!m->selected->ops->write(m->selected->ctx, byte)) {
      m->sts |= IIC_STS_NAI;
      m->tx.clear();
      stop_transfer(m);
      update(m);
      return;
    }
  }
  if ((entry & IIC_TX_STOP) != 0 && m->in_transfer) {
    stop_transfer(m);
    m->sts |= IIC_STS_TDI;
  }
  update(m);
  kick(m);
}

void kick(Iic* m) {
  if (m->event != 0 || m->tx.empty() || m->stall_after == 0) return;
  m->event = vtime_schedule_in(byte_ns(m), step, m, m->name);
}

void soft_reset(Iic* m) {
  if (m->event != 0) vtime_cancel(m->event);
  m->event = 0;
  m->tx.clear();
  m->rx.clear();
  if (m->selected != nullptr) m->selected->ops->stop(m->selected->ctx);
  m->selected = nullptr;
  m->in_transfer = false;
  m->sts = 0;
  m->stall_after = -1;
}

u32 iic_read(void* model, u32 offset, u32 width) {
  auto* m = static_cast<Iic*>(model);
  u32 v = 0;
  switch (offset) {
    case IIC_REG_TX_RX:
      if (!m->rx.empty()) {
        v = m->rx.front();
        m->rx.pop_front();
        kick(m);
      }
      break;
    case IIC_REG_STS: v = m->sts; break;
    case IIC_REG_CTL: v = m->ctl; break;
    case IIC_REG_CLK_HI: v = m->clk_hi; break;
    case IIC_REG_CLK_LO: v = m->clk_lo; break;
    case IIC_REG_ADR: v = m->adr; break;
    case IIC_REG_HOLD_DAT: v = m->hold; break;
    case IIC_REG_TXS: v = m->txs; break;
    default: chip_bad_access(m->name, "read", offset, width);
  }
  update(m);
  return v;
}

void iic_write(void* model, u32 offset, u32 value, u32 width) {
  auto* m = static_cast<Iic*>(model);
  switch (offset) {
    case IIC_REG_TX_RX:
      if (m->tx.size() >= IIC_FIFO_DEPTH) {
        machine_log(m->name, "entry 0x%03X written to a full transmit queue, lost", value & 0x3FF);
        break;
      }
      m->tx.push_back(static_cast<u16>(value & 0x3FF));
      kick(m);
      break;
    case IIC_REG_STS: m->sts &= ~(value & (IIC_STS_TDI | IIC_STS_AFI | IIC_STS_NAI)); break;
    case IIC_REG_CTL:
      if ((value & IIC_CTL_SR) != 0) soft_reset(m);
      m->ctl = value & 0x2F;
      break;
    case IIC_REG_CLK_HI: m->clk_hi = value & 0x3FF; break;
    case IIC_REG_CLK_LO: m->clk_lo = value & 0x3FF; break;
    case IIC_REG_ADR: m->adr = value & 0x7F; break;
    case IIC_REG_HOLD_DAT: m->hold = value & 0x7F; break;
    case IIC_REG_TXS: m->txs = value & 0xFF; break;
    default: chip_bad_access(m->name, "write", offset, width);
  }
  update(m);
}

const BusDeviceOps kIicOps = {iic_read, iic_write};

void iic_reset(void* model) {
  auto* m = static_cast<Iic*>(model);
  m->event = 0;  // the event queue was emptied
  m->tx.clear();
  m->rx.clear();
  m->selected = nullptr;
  m->in_transfer = false;
  m->sts = m->ctl = m->clk_hi = m->clk_lo = m->adr = m->hold = m->txs = 0;
  m->wire.clear();
  m->sda_held = false;
  m->stall_after = -1;
  m->pulses = 0;
  m->scl_high = false;
  update(m);
}

// Bus 0's clock pin as a general-purpose output: rising edges are clock pulses.
void watch_pins(void* ctx, u32 /*bank*/, u32 output, u32 direction) {
  auto* m = static_cast<Iic*>(ctx);
  const bool is_output = ((direction >> kBus0SclPin) & 1u) != 0;
  const bool high = ((output >> kBus0SclPin) & 1u) != 0;
  if (is_output && high && !m->scl_high) {
    ++m->pulses;
    if (m->pulses >= kReleasePulses) {
      m->sda_held = false;
      m->stall_after = -1;
    }
  }
  m->scl_high = is_output && high;
}

Iic& bus_of(u32 bus) {
  if (bus >= IIC_MODEL_COUNT) machine_fatal("iic: there is no bus %u", bus);
  return g_iic[bus];
}

}  // namespace

void iic_models_install() {
  if (g_installed) return;
  g_installed = true;
  for (u32 i = 0; i < IIC_MODEL_COUNT; ++i) {
    Iic* m = &g_iic[i];
    m->index = i;
    std::snprintf(m->name, sizeof m->name, "iic%u", i);
    bus_map(IIC_MODEL_BASE[i], 0x1000, &kIicOps, m, m->name);
    machine_add_reset_hook(iic_reset, m);
  }
  gpio_model_watch(kBus0PinBank, watch_pins, &g_iic[0]);
}

void iic_models_connect(IicIrqFn irq) {
  g_irq_fn = irq;
  for (Iic& m : g_iic) {
    if (g_irq_fn != nullptr) g_irq_fn(IIC_MODEL_SOURCE[m.index], m.irq);
  }
}

void iic_model_attach(u32 bus, u8 address, const IicDeviceOps* ops, void* ctx) {
  Iic& m = bus_of(bus);
  for (Device& d : m.devices) {
    if (d.address == (address & 0xFE)) {
      d.ops = ops;
      d.ctx = ctx;
      return;
    }
  }
  m.devices.push_back(Device{static_cast<u8>(address & 0xFE), ops, ctx});
}

const std::vector<std::string>& iic_model_wire(u32 bus) { return bus_of(bus).wire; }
void iic_model_clear_wire(u32 bus) { bus_of(bus).wire.clear(); }
void iic_model_hold_sda(u32 bus) {
  bus_of(bus).sda_held = true;
  bus_of(bus).pulses = 0;
}
bool iic_model_sda_held(u32 bus) { return bus_of(bus).sda_held; }
u32 iic_model_gpio_pulses(u32 bus) { return bus_of(bus).pulses; }

void iic_model_stall_after(u32 bus, u32 entries) {
  bus_of(bus).stall_after = static_cast<s32>(entries);
  bus_of(bus).pulses = 0;
}
bool iic_model_stalled(u32 bus) { return bus_of(bus).stall_after == 0; }
