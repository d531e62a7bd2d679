// Flash-card interface: command path, data FIFO and card clock of the SD/MMC host.
//
// Registers implemented (32-bit accesses): 0x00 power (8 bits), 0x04 clock (16 bits:
// bits 0..7 divider d, bit 8 enable, bits 9..11 kept), 0x08 argument, 0x0C command (bits
// 0..5 the index, bit 10 starts the command), 0x14..0x20 response words, 0x24 data timer,
// 0x28 data length, 0x2C data control (bit 0 enable, bit 1 from card, bit 3 DMA), 0x34
// status, 0x38 clear (written bits cleared), 0x3C interrupt mask, 0x50 (8 bits, kept),
// 0x200..0x23C data FIFO (32-bit words).
// A started command ends CSL-like after 1 us: with the card's answer, status bits 6 (a
// response) or 2 (time-out), and bit 7 (sent). A data transfer runs when data control is
// enabled: reading from the card fills the FIFO from the card's bytes (bit 13 while words
// remain to be read), writing collects the words written; bit 8 when data length bytes
// have moved, bit 3 when the card has fewer bytes than asked. The interrupt output is on
// while status AND mask is not 0. The card clock is 312 MHz / ((s + 1) (2d + 2)) with s
// the clock unit's divider (bits 24..28 of its system clock register).
//
// What drivers rely on: the status groups (command 0x8C5, data errors 0x23A, data end
// 0x100), write-one-to-clear, responses in 0x14.., the FIFO at 0x200.
//
// Fault knobs: the card's script (no answer is a command time-out; fewer bytes than the
// data length is a data time-out); a command path that never ends a command
// (fci_model_hang_commands).
//
// Left out: CRC, wide bus timing, power sequencing, the data timer (time-out only when
// the card has no more bytes), the 0x50 switch's meaning.
#include <deque>

#include "chip/cgu_backend.h"
#include "chip/fci.h"
#include "chip/fci_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Fci {
  u32 power = 0, clock = 0, argument = 0, command = 0, data_timer = 0, data_length = 0, data_ctrl = 0;
  u32 status = 0, mask = 0, reg50 = 0;
  u32 response[4] = {};
  std::deque<u8> card_bytes;
  std::vector<u8> received;
  std::deque<u32> rx;
  u32 moved = 0;
  bool irq = false;
};

Fci g_fci;
bool g_installed = false;
FciIrqFn g_irq_fn = nullptr;
FciCardFn g_card = nullptr;
bool g_hang = false;
void* g_card_ctx = nullptr;

void update() {
  const bool irq = (g_fci.status & g_fci.mask) != 0;
  if (irq != g_fci.irq) {
    g_fci.irq = irq;
    if (g_irq_fn != nullptr) g_irq_fn(FCI_MODEL_SOURCE, irq);
  }
}

void command_done(void*) {
  Fci& m = g_fci;
  FciCardAnswer a{false, {0, 0, 0, 0}};
  if (g_card != nullptr) a = g_card(g_card_ctx, m.command & 0x3F, m.argument);
  if (a.responded) {
    for (u32 i = 0; i < 4; ++i) m.response[i] = a.response[i];
    m.status |= FCI_ST_CMD_RESP_END;
  } else {
    m.status |= FCI_ST_CMD_TIMEOUT;
  }
  m.status |= FCI_ST_CMD_SENT;
  update();
}

void start_read() {
  Fci& m = g_fci;
  m.moved = 0;
  m.rx.clear();
  u32 wanted = m.data_length;
  while (wanted > 0 && !m.card_bytes.empty()) {
    u32 word = 0;
    for (u32 b = 0; b < 4 && wanted > 0 && !m.card_bytes.empty(); ++b, --wanted) {
      word |= static_cast<u32>(m.card_bytes.front()) << (8 * b);
      m.card_bytes.pop_front();
    }
    m.rx.push_back(word);
  }
  if (wanted > 0) m.status |= FCI_ST_DATA_TIMEOUT;
  if (!m.rx.empty()) m.status |= FCI_ST_RX_ACTIVE;
  if (m.rx.empty() && wanted == 0) m.status |= FCI_ST_DATA_END;
}

u32 fci_read(void*, u32 offset, u32 width) {
  Fci& m = g_fci;
  u32 v = 0;
  switch (offset) {
    case 0x00: v = m.power; break;
    case 0x04: v = m.clock; break;
    case 0x08: v = m.argument; break;
    case 0x0C: v = m.command; break;
    case 0x14: case 0x18: case 0x1C: case 0x20: v = m.response[(offset - 0x14) / 4]; break;
    case 0x24: v = m.data_timer; break;
    case 0x28: v = m.data_length; break;
    case 0x2C: v = m.data_ctrl; break;
    case 0x34: v = m.status; break;
    case 0x3C: v = m.mask; break;
    case 0x50: v = m.reg50; break;
    default:
      if (offset >= 0x200 && offset < 0x240) {
        if (!m.rx.empty()) {
          v = m.rx.front();
          m.rx.pop_front();
          if (m.rx.empty()) {
            m.status &= ~FCI_ST_RX_ACTIVE;
            if ((m.status & FCI_ST_DATA_TIMEOUT) == 0) m.status |= FCI_ST_DATA_END;
          }
        }
        break;
      }
      chip_bad_access("fci", "read", offset, width);
  }
  update();
  return v;
}

void fci_write(void*, u32 offset, u32 value, u32 width) {
  Fci& m = g_fci;
  switch (offset) {
    case 0x00: m.power = value & 0xFF; break;
    case 0x04: m.clock = value & 0xFFFF; break;
    case 0x08: m.argument = value; break;
    case 0x0C:
      m.command = value & 0xFFFF;
      if ((value & (1u << 10)) != 0 && !g_hang) vtime_schedule_in(VTIME_NS_PER_US, command_done, nullptr, "fci-cmd");
      break;
    case 0x24: m.data_timer = value; break;
    case 0x28: m.data_length = value & 0xFFFF; break;
    case 0x2C:
      m.data_ctrl = value & 0xFF;
      if ((value & 1) != 0 && (value & 2) != 0) start_read();
      if ((value & 1) != 0 && (value & 2) == 0) m.moved = 0;
      break;
    case 0x38: m.status &= ~value; break;
    case 0x3C: m.mask = value; break;
    case 0x50: m.reg50 = value & 0xFF; break;
    default:
      if (offset >= 0x200 && offset < 0x240) {
        for (u32 b = 0; b < 4 && m.moved < m.data_length; ++b, ++m.moved) {
          m.received.push_back(static_cast<u8>(value >> (8 * b)));
        }
        if (m.moved >= m.data_length && (m.data_ctrl & 1) != 0) m.status |= FCI_ST_DATA_END;
        break;
      }
      chip_bad_access("fci", "write", offset, width);
  }
  update();
}

const BusDeviceOps kFciOps = {fci_read, fci_write};

void fci_reset(void*) {
  g_fci = Fci{};
  g_hang = false;
  update();
}

}  // namespace

void fci_model_install() {
  if (g_installed) return;
  g_installed = true;
  bus_map(FCI_MODEL_BASE, 0x1000, &kFciOps, &g_fci, "fci");
  machine_add_reset_hook(fci_reset, nullptr);
}

void fci_model_connect(FciIrqFn irq) {
  g_irq_fn = irq;
  if (g_irq_fn != nullptr) g_irq_fn(FCI_MODEL_SOURCE, g_fci.irq);
}

void fci_model_set_card(FciCardFn fn, void* ctx) {
  g_card = fn;
  g_card_ctx = ctx;
}
void fci_model_card_data(const std::vector<u8>& bytes) { g_fci.card_bytes.assign(bytes.begin(), bytes.end()); }
const std::vector<u8>& fci_model_card_received() { return g_fci.received; }

u32 fci_model_card_clock_hz() {
  if ((g_fci.clock & (1u << 8)) == 0) return 0;
  const u32 s = (cgu_model_sc_con() >> 24) & 0x1F;
  const u32 d = g_fci.clock & 0xFF;
  const u64 div = static_cast<u64>(s + 1) * (2 * d + 2);
  return static_cast<u32>((312000000ull + div / 2) / div);
}
void fci_model_hang_commands(bool hang) { g_hang = hang; }
