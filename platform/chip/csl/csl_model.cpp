// Control serial link and its companion device.
//
// Registers implemented (32-bit accesses; 16-bit ones are read back in the low half):
//   0x000 control (bits 0, 1 kept), 0x004 readFlt0 (filters 0..3, 6 bits each in bytes
//   0..3), 0x008 readFlt1 (filters 4..6), 0x00C intEnable (bits 0..9), 0x010 status
//   (bit 0 ramp FIFO full, bit 1 control FIFO full), 0x014 intStatus (bit 0 control FIFO
//   empty, bit 1 ramp FIFO empty, bits 2..8 read register n full, bit 9 collision;
//   acknowledged by writing the register back with bits 2..9 inverted: bits 2..9 written
//   0 are cleared, bits 0 and 1 written 1 are cleared, and those two come back while
//   their FIFO stays empty), 0x018..0x030 readReg0..6 (12-bit values), 0x034 intSet
//   (written bits set the interrupt status), 0x100 control FIFO (words {address bits
//   0..5, data bits 6..17}), 0x200 ramp FIFO (10-bit values).
// One word leaves a FIFO every CSL_MODEL_NS_PER_WORD. A control word to address 0 is a
// read command: the companion's register named by bits 6..11 is captured into each read
// register whose filter holds that address (status bit 2 + n). The interrupt output is on
// while intStatus AND intEnable is not 0; the empty bits are set when their FIFO has
// drained.
//
// What drivers rely on: the full flags, the FIFO-empty and read-register-full causes,
// the acknowledge rule, read registers filled in the order of the commands.
//
// Fault knob: a collision on the next word (the word is lost, bit 9 set).
//
// The ramp memory: 80 10-bit samples (five ramps of 16). Register 34 sets its address;
// every value of the ramp FIFO is stored at the address, which then advances (wrapping at
// 80); register 35 stores its data at the address without advancing it. The transmit power
// registers (12..15, 23, 32), the ramp timing registers (16..20) and the AFC DAC (33) are
// plain registers.
//
// Left out: link sharing (lnkShareEn), the FIFO read mode, the power amplifier driven by
// the ramps.
#include <array>
#include <deque>

#include "chip/csl.h"
#include "chip/csl_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Csl {
  u32 control = 0, flt0 = 0, flt1 = 0, int_enable = 0, int_status = 0;
  std::array<u16, 7> read_reg{};
  std::deque<u32> ctl_fifo;
  std::deque<u16> ramp_fifo;
  VtimeEventId ctl_event = 0;
  VtimeEventId ramp_event = 0;
  std::array<u16, 64> companion{};
  std::array<u16, COMPANION_RAMP_MEMORY> ramp_memory{};
  u32 ramp_address = 0;
  std::vector<u32> words;
  std::vector<u16> ramps;
  bool collide = false;
  bool irq = false;
};

Csl g_csl;
bool g_installed = false;
CslIrqFn g_irq_fn = nullptr;
CslAdcFn g_adc_fn = nullptr;
void* g_adc_ctx = nullptr;

u32 filter(u32 n) { return n < 4 ? (g_csl.flt0 >> (8 * n)) & 0x3F : (g_csl.flt1 >> (8 * (n - 4))) & 0x3F; }

bool read_only(u32 address) {
  return (address >= COMPANION_REG_ADC0 && address < COMPANION_REG_ADC0 + 4) || address == COMPANION_REG_ADC_TX ||
         address == COMPANION_REG_ADC_STATUS;
}

u16 companion_value(u32 address) {
  if (address >= COMPANION_REG_ADC0 && address < COMPANION_REG_ADC0 + 4 && g_adc_fn != nullptr) {
    return static_cast<u16>(g_adc_fn(g_adc_ctx, address - COMPANION_REG_ADC0) & 0xFFF);
  }
  if (address == COMPANION_REG_ADC_TX && g_adc_fn != nullptr) return static_cast<u16>(g_adc_fn(g_adc_ctx, 0) & 0xFFF);
  return g_csl.companion[address & 0x3F];
}

void update() {
  Csl& m = g_csl;
  if (m.ctl_fifo.empty()) m.int_status |= 1u;
  if (m.ramp_fifo.empty()) m.int_status |= 2u;
  const bool irq = (m.int_status & m.int_enable & 0x3FF) != 0;
  if (irq != m.irq) {
    m.irq = irq;
    if (g_irq_fn != nullptr) g_irq_fn(CSL_MODEL_SOURCE, irq);
  }
}

void kick();

void ctl_step(void*) {
  Csl& m = g_csl;
  m.ctl_event = 0;
  if (m.ctl_fifo.empty()) return;
  const u32 word = m.ctl_fifo.front();
  m.ctl_fifo.pop_front();
  if (m.collide) {
    m.collide = false;
    m.int_status |= 1u << 9;
  } else {
    m.words.push_back(word);
    const u32 address = word & 0x3F;
    const u32 data = (word >> 6) & 0xFFF;
    if (address == 0) {
      const u32 wanted = data & 0x3F;
      for (u32 n = 0; n < 7; ++n) {
        if (filter(n) == wanted) {
          m.read_reg[n] = companion_value(wanted);
          m.int_status |= 1u << (2 + n);
        }
      }
    } else if (!read_only(address)) {
      m.companion[address] = static_cast<u16>(data);
      if (address == COMPANION_REG_RAMP_ADDRESS) m.ramp_address = data % COMPANION_RAMP_MEMORY;
      if (address == COMPANION_REG_RAMP_DATA) m.ramp_memory[m.ramp_address] = static_cast<u16>(data & 0x3FF);
      if (address == COMPANION_REG_ADC_COMMAND) m.companion[COMPANION_REG_ADC_STATUS] = (data & 0x20) != 0 ? 0x40 : 0;
    }
  }
  kick();
  update();
}

void ramp_step(void*) {
  Csl& m = g_csl;
  m.ramp_event = 0;
  if (m.ramp_fifo.empty()) return;
  m.ramps.push_back(m.ramp_fifo.front());
  m.ramp_memory[m.ramp_address] = m.ramp_fifo.front();
  m.ramp_address = (m.ramp_address + 1) % COMPANION_RAMP_MEMORY;
  m.ramp_fifo.pop_front();
  kick();
  update();
}

void kick() {
  Csl& m = g_csl;
  if (m.ctl_event == 0 && !m.ctl_fifo.empty()) m.ctl_event = vtime_schedule_in(CSL_MODEL_NS_PER_WORD, ctl_step, nullptr, "csl");
  if (m.ramp_event == 0 && !m.ramp_fifo.empty()) {
    m.ramp_event = vtime_schedule_in(CSL_MODEL_NS_PER_WORD, ramp_step, nullptr, "csl-ramp");
  }
}

u32 csl_read(void*, u32 offset, u32 width) {
  Csl& m = g_csl;
  switch (offset) {
    case 0x000: return m.control;
    case 0x004: return m.flt0;
    case 0x008: return m.flt1;
    case 0x00C: return m.int_enable;
    case 0x010:
      return (m.ramp_fifo.size() >= CSL_MODEL_RAMP_FIFO ? 1u : 0u) | (m.ctl_fifo.size() >= CSL_MODEL_CTL_FIFO ? 2u : 0u);
    case 0x014: return m.int_status;
    case 0x034: return 0;
    default:
      if (offset >= 0x018 && offset <= 0x030 && offset % 4 == 0) return m.read_reg[(offset - 0x018) / 4];
      chip_bad_access("csl", "read", offset, width);
  }
}

void csl_write(void*, u32 offset, u32 value, u32 width) {
  Csl& m = g_csl;
  switch (offset) {
    case 0x000: m.control = value & 3; break;
    case 0x004: m.flt0 = value & 0x3F3F3F3F; break;
    case 0x008: m.flt1 = value & 0x3F3F3F; break;
    case 0x00C: m.int_enable = value & 0x3FF; break;
    case 0x014: m.int_status &= ~((~value & 0x3FC) | (value & 3u)); break;
    case 0x034: m.int_status |= value & 0x3FF; break;
    case 0x100:
      if (m.ctl_fifo.size() >= CSL_MODEL_CTL_FIFO) {
        machine_log("csl", "word 0x%05X written to a full control FIFO, lost", value);
        break;
      }
      m.ctl_fifo.push_back(value & 0x3FFFF);
      m.int_status &= ~1u;
      kick();
      break;
    case 0x200:
      if (m.ramp_fifo.size() >= CSL_MODEL_RAMP_FIFO) {
        machine_log("csl", "value 0x%03X written to a full ramp FIFO, lost", value);
        break;
      }
      m.ramp_fifo.push_back(static_cast<u16>(value & 0x3FF));
      m.int_status &= ~2u;
      kick();
      break;
    default: chip_bad_access("csl", "write", offset, width);
  }
  update();
}

const BusDeviceOps kCslOps = {csl_read, csl_write};

void csl_reset(void*) {
  Csl& m = g_csl;
  m.control = m.flt0 = m.flt1 = m.int_enable = m.int_status = 0;
  m.read_reg.fill(0);
  m.ctl_fifo.clear();
  m.ramp_fifo.clear();
  m.ctl_event = m.ramp_event = 0;
  m.companion.fill(0);
  m.ramp_memory.fill(0);
  m.ramp_address = 0;
  m.words.clear();
  m.ramps.clear();
  m.collide = false;
  update();
}

}  // namespace

void csl_model_install() {
  if (g_installed) return;
  g_installed = true;
  bus_map(CSL_MODEL_BASE, 0x1000, &kCslOps, &g_csl, "csl");
  machine_add_reset_hook(csl_reset, nullptr);
}

void csl_model_connect(CslIrqFn irq) {
  g_irq_fn = irq;
  if (g_irq_fn != nullptr) g_irq_fn(CSL_MODEL_SOURCE, g_csl.irq);
}

u16 csl_model_companion_reg(u32 address) { return companion_value(address & 0x3F); }
void csl_model_set_companion_reg(u32 address, u16 value) { g_csl.companion[address & 0x3F] = value & 0xFFF; }
void csl_model_set_adc_source(CslAdcFn fn, void* ctx) {
  g_adc_fn = fn;
  g_adc_ctx = ctx;
}
const std::vector<u32>& csl_model_control_words() { return g_csl.words; }
const std::vector<u16>& csl_model_ramp_values() { return g_csl.ramps; }
u16 csl_model_ramp_memory(u32 index) { return g_csl.ramp_memory[index % COMPANION_RAMP_MEMORY]; }
void csl_model_clear_log() {
  g_csl.words.clear();
  g_csl.ramps.clear();
}
void csl_model_collide_next() { g_csl.collide = true; }
