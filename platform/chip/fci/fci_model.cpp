// Flash-card interface: command path, data path and card clock of the SD/MMC host.
//
// Registers implemented (32-bit accesses): 0x00 power (8 bits), 0x04 clock (16 bits:
// bits 0..7 divider d, bit 8 enable, bits 9..11 kept), 0x08 argument, 0x0C command (bits
// 0..5 the index, bit 10 starts the command), 0x14..0x20 response words, 0x24 data timer,
// 0x28 data length, 0x2C data control (bit 0 enable, bit 1 from card, bit 3 DMA, bits 4..7
// log2 of the block length), 0x34 status, 0x38 clear (written bits cleared), 0x3C interrupt
// mask, 0x50 (8 bits, kept), 0x200..0x23C data FIFO (32-bit words).
//
// Commands: a started command ends 1 us later: status bit 7 (sent), and when the command
// asks for a response (bit 6) the card's answer: bit 6 (a response; bit 0 instead when its
// CRC fails) or bit 2 (time-out). The response registers keep the card's last answer.
// Data: setting the enable bit of data control starts a data phase of data-length bytes
// in blocks of the length bits 4..7 give. From the card (bit 1 set) the card gives its
// bytes at once and the FIFO holds them (bit 13 while words remain); when the last word
// has been read, status bit 8 (data end), or bit 1 when the card's last block failed its
// CRC, or bit 3 when the card gave fewer bytes than asked. To the card, the words written
// are collected; when data-length bytes have come the card takes them, then bit 8 (or bit
// 1 for a CRC failure the card reports). With the DMA bit set the interface asks the DMA
// unit for items on its request line (FCI_MODEL_DMA_REQUEST) while words wait to be read
// or bytes remain to be written; clearing data control ends the phase and the request.
// The interrupt output is on while status AND mask is not 0. The card clock is
// 312 MHz / ((s + 1) (2d + 2)) with s the clock unit's divider (bits 24..28 of its system
// clock register).
//
// What drivers rely on: the status groups (command 0x8C5, data errors 0x23A, data end
// 0x100), write-one-to-clear, responses in 0x14.., the FIFO at 0x200, the request line of
// the DMA unit's peripheral-controlled flows.
//
// Fault knobs: the card decides (no answer, a CRC failure, fewer bytes, see
// devices/sdcard.h); a command path that never ends a command (fci_model_hang_commands).
//
// Left out: wide-bus timing, power sequencing, the data timer (a data time-out comes only
// when the card gives fewer bytes), the 0x50 switch's meaning, the FIFO's depth (it holds
// a whole data phase).
#include <deque>
#include <vector>

#include "chip/cgu_backend.h"
#include "chip/fci.h"
#include "chip/fci_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kCmdResponse = 0x40;  // command register: a response is expected
constexpr u32 kCtrlEnable = 1u << 0;
constexpr u32 kCtrlFromCard = 1u << 1;
constexpr u32 kCtrlDma = 1u << 3;

struct Fci {
  u32 power = 0, clock = 0, argument = 0, command = 0, data_timer = 0, data_length = 0, data_ctrl = 0;
  u32 status = 0, mask = 0, reg50 = 0;
  u32 response[4] = {};
  // the data phase
  bool active = false;
  bool from_card = false;
  u32 end_status = 0;       // the status bit the phase ends with
  std::deque<u32> rx;       // words the card gave, not yet read
  std::vector<u8> tx;       // bytes written, not yet taken by the card
  bool irq = false;
  bool request = false;
};

Fci g_fci;
bool g_installed = false;
FciIrqFn g_irq_fn = nullptr;
FciDmaRequestFn g_dma_fn = nullptr;
const FciCardOps* g_ops = nullptr;
void* g_ops_ctx = nullptr;
FciCardFn g_script = nullptr;
void* g_script_ctx = nullptr;
bool g_hang = false;

u32 block_length() { return 1u << ((g_fci.data_ctrl >> 4) & 0xF); }

// The DMA request: up while the phase has words for the unit to read or room for words.
void update_request() {
  Fci& m = g_fci;
  bool want = false;
  if (m.active && (m.data_ctrl & kCtrlDma) != 0) want = m.from_card ? !m.rx.empty() : m.tx.size() < m.data_length;
  if (want != m.request) {
    m.request = want;
    if (g_dma_fn != nullptr) g_dma_fn(FCI_MODEL_DMA_REQUEST, want);
  }
}

void update() {
  const bool irq = (g_fci.status & g_fci.mask) != 0;
  if (irq != g_fci.irq) {
    g_fci.irq = irq;
    if (g_irq_fn != nullptr) g_irq_fn(FCI_MODEL_SOURCE, irq);
  }
  update_request();
}

void command_done(void*) {
  Fci& m = g_fci;
  FciCardAnswer a{false, {0, 0, 0, 0}};
  if (g_ops != nullptr) {
    a = g_ops->command(g_ops_ctx, m.command & 0x3F, m.argument);
  } else if (g_script != nullptr) {
    a = g_script(g_script_ctx, m.command & 0x3F, m.argument);
  }
  if (a.responded) {
    for (u32 i = 0; i < 4; ++i) m.response[i] = a.response[i];
  }
  if ((m.command & kCmdResponse) != 0) {
    if (a.responded) {
      m.status |= a.crc_error ? FCI_ST_CMD_CRC_FAIL : FCI_ST_CMD_RESP_END;
    } else {
      m.status |= FCI_ST_CMD_TIMEOUT;
    }
  }
  m.status |= FCI_ST_CMD_SENT;
  update();
}

void end_phase() {
  Fci& m = g_fci;
  m.active = false;
  m.status &= ~FCI_ST_RX_ACTIVE;
  m.status |= m.end_status;
}

void start_read() {
  Fci& m = g_fci;
  std::vector<u8> bytes(m.data_length, 0);
  FciDataResult r{0, false};
  if (g_ops != nullptr && m.data_length != 0) r = g_ops->read(g_ops_ctx, bytes.data(), m.data_length, block_length());
  if (r.bytes > m.data_length) r.bytes = m.data_length;
  for (u32 at = 0; at < r.bytes; at += 4) {
    u32 word = 0;
    for (u32 b = 0; b < 4 && at + b < r.bytes; ++b) word |= static_cast<u32>(bytes[at + b]) << (8 * b);
    m.rx.push_back(word);
  }
  m.end_status = r.crc_error ? FCI_ST_DATA_CRC_FAIL : r.bytes < m.data_length ? FCI_ST_DATA_TIMEOUT : FCI_ST_DATA_END;
  if (m.rx.empty()) {
    end_phase();
  } else {
    m.status |= FCI_ST_RX_ACTIVE;
  }
}

void start_data() {
  Fci& m = g_fci;
  m.active = true;
  m.from_card = (m.data_ctrl & kCtrlFromCard) != 0;
  m.rx.clear();
  m.tx.clear();
  if (m.from_card) start_read();
}

void write_done() {
  Fci& m = g_fci;
  FciDataResult r{0, false};
  if (g_ops != nullptr) r = g_ops->write(g_ops_ctx, m.tx.data(), static_cast<u32>(m.tx.size()), block_length());
  m.end_status = r.crc_error ? FCI_ST_DATA_CRC_FAIL : r.bytes < m.tx.size() ? FCI_ST_DATA_TIMEOUT : FCI_ST_DATA_END;
  end_phase();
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
          if (m.rx.empty() && m.active) end_phase();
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
    case 0x2C: {
      const u32 old = m.data_ctrl;
      m.data_ctrl = value & 0xFF;
      if ((value & kCtrlEnable) == 0) {
        m.active = false;  // the phase is over for the host
        m.rx.clear();
        m.status &= ~FCI_ST_RX_ACTIVE;
      } else if ((old & kCtrlEnable) == 0) {
        start_data();
      }
      break;
    }
    case 0x38: m.status &= ~value; break;
    case 0x3C: m.mask = value; break;
    case 0x50: m.reg50 = value & 0xFF; break;
    default:
      if (offset >= 0x200 && offset < 0x240) {
        if (!m.active || m.from_card) break;  // no phase to the card: the word is lost
        for (u32 b = 0; b < 4 && m.tx.size() < m.data_length; ++b) m.tx.push_back(static_cast<u8>(value >> (8 * b)));
        if (m.tx.size() >= m.data_length) write_done();
        break;
      }
      chip_bad_access("fci", "write", offset, width);
  }
  update();
}

const BusDeviceOps kFciOps = {fci_read, fci_write};

void fci_reset(void*) {
  const bool requesting = g_fci.request;
  g_fci = Fci{};
  g_fci.request = requesting;  // update() lowers a request left up before the reset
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

// The line is driven from the connection on (its level at once), so that the DMA unit
// paces the interface's very first data phase by it.
void fci_model_connect_dma(FciDmaRequestFn request) {
  g_dma_fn = request;
  if (g_dma_fn != nullptr) g_dma_fn(FCI_MODEL_DMA_REQUEST, g_fci.request);
}

void fci_model_attach_card(const FciCardOps* ops, void* ctx) {
  g_ops = ops;
  g_ops_ctx = ctx;
  g_script = nullptr;
  g_script_ctx = nullptr;
}

void fci_model_set_card(FciCardFn fn, void* ctx) {
  g_script = fn;
  g_script_ctx = ctx;
  g_ops = nullptr;
  g_ops_ctx = nullptr;
}

u32 fci_model_card_clock_hz() {
  if ((g_fci.clock & (1u << 8)) == 0) return 0;
  const u32 s = (cgu_model_sc_con() >> 24) & 0x1F;
  const u32 d = g_fci.clock & 0xFF;
  const u64 div = static_cast<u64>(s + 1) * (2 * d + 2);
  return static_cast<u32>((312000000ull + div / 2) / div);
}
void fci_model_hang_commands(bool hang) { g_hang = hang; }
