// Sound serial interface: a 16-bit output data register feeding a sample sink.
//
// Registers implemented (32-bit accesses):
//   0x00 con: bit 0 enable, bit 1 mute, bits 2..5 fcs (the format: the sample rate, see
//        iis_model_rate), bit 6 trigEn, bits 7..9 trigLev, kept; reset value 640.
//   0x04 stat: bits 0..2 level (samples in the FIFO, 7 when full), bit 6 sioRq (the FIFO
//        wants data), bit 7 underflow (the FIFO was empty when a sample was due while
//        enabled). A flag is acknowledged by writing the register back with its bit
//        inverted (the bit written 0 is cleared).
//   0x08 data: a 16-bit sample into the FIFO (8 samples).
// While enabled one sample leaves the FIFO per sample period into the sink (0 while
// muted); when enable is cleared the samples already in the FIFO still play out, then the
// unit stops (no underflow). The DMA request line is asserted while enabled and the FIFO
// has room. The interrupt output is on while underflow is set.
//
// What drivers rely on: DMA flow control on request line 8, the underflow flag and
// interrupt, enable and mute, the acknowledge rule.
//
// Left out: trigger levels (sioRq follows the room in the FIFO), stereo framing.
#include <cstdio>
#include <deque>

#include "chip/iis.h"
#include "chip/iis_backend.h"
#include "chip/model_util.h"
#include "chip/wav_file.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kConReset = 640;
constexpr u32 kEnable = 1u << 0;
constexpr u32 kMute = 1u << 1;
constexpr u32 kSioRq = 1u << 6;
constexpr u32 kUnderflow = 1u << 7;
constexpr u32 kRates[16] = {8000,  11025, 12000, 16000, 22050, 24000, 32000, 44100,
                            48000, 8000,  8000,  8000,  8000,  8000,  8000,  8000};

struct Iis {
  u32 con = kConReset;
  bool underflow = false;
  std::deque<s16> fifo;
  std::vector<s16> played;
  VtimeEventId event = 0;
  bool irq = false;
  bool request = false;
  u32 underflows = 0;
};

Iis g_iis;
bool g_installed = false;
IisIrqFn g_irq_fn = nullptr;
IisDmaRequestFn g_dma_fn = nullptr;

bool enabled() { return (g_iis.con & kEnable) != 0; }
u32 fcs() { return (g_iis.con >> 2) & 0xF; }

void update() {
  Iis& m = g_iis;
  const bool irq = m.underflow;
  if (irq != m.irq) {
    m.irq = irq;
    if (g_irq_fn != nullptr) g_irq_fn(IIS_MODEL_SOURCE, irq);
  }
  const bool request = enabled() && m.fifo.size() < IIS_MODEL_FIFO;
  if (request != m.request) {
    m.request = request;
    if (g_dma_fn != nullptr) g_dma_fn(IIS_MODEL_DMA_REQUEST, request);
  }
}

void schedule();

void sample_due(void*) {
  Iis& m = g_iis;
  m.event = 0;
  if (!enabled() && m.fifo.empty()) return;
  if (m.fifo.empty()) {
    if (!m.underflow) ++m.underflows;
    m.underflow = true;
  } else {
    const s16 s = m.fifo.front();
    m.fifo.pop_front();
    m.played.push_back((m.con & kMute) != 0 ? s16{0} : s);
  }
  schedule();
  update();
}

void schedule() {
  if (g_iis.event != 0 || (!enabled() && g_iis.fifo.empty())) return;
  g_iis.event = vtime_schedule_in(VTIME_NS_PER_S / kRates[fcs()], sample_due, nullptr, "iis");
}

u32 iis_read(void*, u32 offset, u32 width) {
  Iis& m = g_iis;
  switch (offset) {
    case 0x00: return m.con;
    case 0x04: {
      const u32 level = m.fifo.size() >= 7 ? 7u : static_cast<u32>(m.fifo.size());
      return level | (m.fifo.size() < IIS_MODEL_FIFO ? kSioRq : 0) | (m.underflow ? kUnderflow : 0);
    }
    case 0x08: return 0;
    default: chip_bad_access("iis", "read", offset, width);
  }
}

void iis_write(void*, u32 offset, u32 value, u32 width) {
  Iis& m = g_iis;
  switch (offset) {
    case 0x00:
      m.con = value & 0x3FF;
      schedule();
      break;
    case 0x04:
      if ((value & kUnderflow) == 0) m.underflow = false;
      break;
    case 0x08:
      if (m.fifo.size() >= IIS_MODEL_FIFO) {
        machine_log("iis", "sample written to a full FIFO, lost");
        break;
      }
      m.fifo.push_back(static_cast<s16>(value & 0xFFFF));
      break;
    default: chip_bad_access("iis", "write", offset, width);
  }
  update();
}

const BusDeviceOps kIisOps = {iis_read, iis_write};

void iis_reset(void*) {
  Iis& m = g_iis;
  m.con = kConReset;
  m.underflow = false;
  m.fifo.clear();
  m.played.clear();
  m.event = 0;
  m.underflows = 0;
  update();
}


}  // namespace

void iis_model_install() {
  if (g_installed) return;
  g_installed = true;
  bus_map(IIS_MODEL_BASE, 0x1000, &kIisOps, &g_iis, "iis");
  machine_add_reset_hook(iis_reset, nullptr);
}

void iis_model_connect(IisIrqFn irq, IisDmaRequestFn dma) {
  g_irq_fn = irq;
  g_dma_fn = dma;
  if (g_irq_fn != nullptr) g_irq_fn(IIS_MODEL_SOURCE, g_iis.irq);
  if (g_dma_fn != nullptr) g_dma_fn(IIS_MODEL_DMA_REQUEST, g_iis.request);
}

const std::vector<s16>& iis_model_samples() { return g_iis.played; }
void iis_model_clear_samples() { g_iis.played.clear(); }
u32 iis_model_rate(u32 code) { return kRates[code & 0xF]; }
u32 iis_model_underflows() { return g_iis.underflows; }

bool iis_model_write_wav(const std::string& path) { return chip_write_wav(path, g_iis.played, kRates[fcs()]); }
