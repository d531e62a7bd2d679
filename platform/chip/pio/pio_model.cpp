// Parallel I/O port model (base 0x60100000, interrupt source 19): a 16-bit port to a
// companion device (pio_backend.h).
//
// Registers implemented (32-bit slots, 16 bits used):
//   0x00 status and control: bit 0 the write side is ready (the companion takes a word),
//        bit 1 read data is available (both read only); bit 2 write interrupt enable, bit 3
//        read interrupt enable (read and write)
//   0x04 read data: the next halfword from the companion (0 when none waits)
//   0x08 write data: a halfword to the companion
//   0x0C mode: read back (bit 15 enables the driver's error report)
// Source 19 is asserted while (read data available and bit 3) or (write side ready and
// bit 2).
//
// What drivers rely on: halfwords in order both ways, the two interrupt conditions, the
// status bits. Misuse fails loudly: a write while the companion is not ready.
//
// Left out: timing of the port (a word moves at once), the companion's own flow control
// beyond its ready bit.
#include <deque>

#include "chip/intc.h"
#include "chip/model_util.h"
#include "chip/pio.h"
#include "chip/pio_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kWriteReady = 1u << 0;
constexpr u32 kReadAvailable = 1u << 1;
constexpr u32 kWriteIntEnable = 1u << 2;
constexpr u32 kReadIntEnable = 1u << 3;

struct Pio {
  u32 control = 0;
  u32 mode = 0xFFFF;
  bool ready = true;
  std::deque<u16> to_handset;
  std::vector<u16> from_handset;
  std::function<void(u16)> script;
  std::deque<u16> undelivered;  // written, waiting for the delivery event
  VtimeEventId delivery = 0;
};
Pio g_pio;

u32 status() {
  return (g_pio.ready ? kWriteReady : 0) | (g_pio.to_handset.empty() ? 0 : kReadAvailable) |
         (g_pio.control & (kWriteIntEnable | kReadIntEnable));
}

void update_line() {
  const u32 s = status();
  const bool rx = (s & kReadAvailable) != 0 && (s & kReadIntEnable) != 0;
  const bool tx = (s & kWriteReady) != 0 && (s & kWriteIntEnable) != 0;
  intc_model_set_source(IRQ_SRC_PIO, rx || tx);
}

// Words written and not yet handed to the companion: one event hands them all over, in
// order, so that a long burst of words costs one event.
void deliver(void*) {
  g_pio.delivery = 0;
  while (!g_pio.undelivered.empty()) {
    const u16 w = g_pio.undelivered.front();
    g_pio.undelivered.pop_front();
    if (g_pio.script) g_pio.script(w);
  }
}

u32 pio_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return status();
    case 0x04: {
      if (g_pio.to_handset.empty()) return 0;
      const u16 w = g_pio.to_handset.front();
      g_pio.to_handset.pop_front();
      update_line();
      return w;
    }
    case 0x08: return 0;
    case 0x0C: return g_pio.mode;
    default: chip_bad_access("pio", "read", offset, width);
  }
}

void pio_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x00:
      g_pio.control = value & (kWriteIntEnable | kReadIntEnable);
      update_line();
      return;
    case 0x04: return;
    case 0x08:
      if (!g_pio.ready) machine_fatal("pio: halfword 0x%04X written while the companion is not ready", value & 0xFFFF);
      g_pio.from_handset.push_back(static_cast<u16>(value));
      if (g_pio.script) {
        g_pio.undelivered.push_back(static_cast<u16>(value));
        if (g_pio.delivery == 0) g_pio.delivery = vtime_schedule_in(0, deliver, nullptr, "pio companion");
      }
      update_line();
      return;
    case 0x0C: g_pio.mode = value & 0xFFFF; return;
    default: chip_bad_access("pio", "write", offset, width);
  }
}

constexpr BusDeviceOps kPioOps = {pio_read, pio_write};

void pio_reset(void*) {
  if (g_pio.delivery != 0) vtime_cancel(g_pio.delivery);
  // The received words' buffer keeps its room: a start-up downloads the DSP's code
  // through the port word by word.
  auto script = g_pio.script;
  std::vector<u16> received = std::move(g_pio.from_handset);
  received.clear();
  g_pio = Pio{};
  g_pio.script = script;
  g_pio.from_handset = std::move(received);
  update_line();
}

}  // namespace

void pio_model_init() {
  bus_map(PIO_MODEL_BASE, 0x1000, &kPioOps, nullptr, "pio");
  machine_add_reset_hook(pio_reset, nullptr);
}

void pio_model_companion_send(std::span<const u16> words) {
  for (u16 w : words) g_pio.to_handset.push_back(w);
  update_line();
}
const std::vector<u16>& pio_model_companion_received() { return g_pio.from_handset; }
void pio_model_companion_set_ready(bool ready) {
  g_pio.ready = ready;
  update_line();
}
void pio_model_companion_set_script(std::function<void(u16)> script) { g_pio.script = std::move(script); }
u32 pio_model_companion_pending() { return static_cast<u32>(g_pio.to_handset.size()); }
