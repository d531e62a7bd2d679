// Video display engine model (base 0x50230000): walks lists of 16-byte descriptors in
// memory and carries them out as cycles on a parallel bus to display 0 or 1; its
// interrupt request is unit 2 of the imaging block's interrupt combiner.
//
// Registers implemented (32-bit):
//   0x00 control    bit 0 enable: a write that takes it from 0 to 1 starts the list at
//                   descStart (it stays 1 after the list: the next start clears and sets
//                   it); bit 1 reset (reads 0: the reset is immediate: a running list
//                   stops, the status is cleared, enable is 0); bit 2 TV reset (read back)
//   0x04 config     bit 0 display select, bit 1 burst, bits 2..3 clock divider, bits 4..9
//                   read back (align, the TV selections)
//   0x08, 0x0C      timing words of display 0 and 1: write setup bits 19..20, cycle
//                   16..18, hold 13..15; read setup 11..12, cycle 8..10, hold 5..7
//   0x10 eofiCtrl   read back
//   0x14 descStart  address of the first descriptor
//   0x18 descCur    (read only) address of the descriptor being or last carried out
//   0x1C intStatus  (read only) bit 0 end of processing, 1 bus error, 2 descriptor error
//   0x20 ier        interrupt enables; 0x24 isr: ones set status bits; 0x28 icr: ones
//                   clear them
//   0x2C ipId       (read only) 0x56440100
// The request to the combiner is asserted while (intStatus AND ier) is not 0.
//
// Descriptor (four little-endian words, 16-byte aligned):
//   word 0: bits 31..24 the command byte, sent in a command cycle; bits 23..22 the kind:
//           0 the command and bits 15..0 parameter bytes written from the data address;
//           1 the command and a pixel rectangle: width bits 10..0, height bits 21..11;
//           2 the command, then bits 15..0 bytes read from the display to the data address
//   word 1: the data address
//   word 2: bits 19..16 the data format (0 bytes; 1 RGB565 pixels as little-endian
//           halfwords, required by kind 1), bits 15..0 the line stride in pixels (0: the
//           width)
//   word 3: bit 0 the last descriptor; otherwise bits 31..4 the next descriptor's address
//
// Timing: each bus cycle lasts (setup + cycle + hold + 1) x (divider + 1) x 10 ns from the
// selected display's timing word (write fields for commands and writes, read fields for
// reads), plus 200 ns per descriptor. A list's bus cycles reach the display when it is
// started; the end of processing is raised when its time has passed. A descriptor that
// is not in memory, misaligned, of an unknown kind or format, or the 4,097th of one list
// ends the list with the descriptor error; a data address outside memory with the bus
// error. Either comes when the list's time has passed, instead of the end of processing.
//
// What drivers rely on: the end-of-processing status raised only after the list's time
// (a polled wait passes safe points), the status bits staying until cleared, starting
// only while idle, the selected display's timing.
//
// Left out: the TV encoder (its bits read back, it never underflows), burst mode and the
// align bit's effect, the tearing input. Starting a list while one runs is misuse and
// fails loudly.
#include <array>

#include "chip/iss2int.h"
#include "chip/iss2int_backend.h"
#include "chip/model_util.h"
#include "chip/vde.h"
#include "chip/vde_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kEnable = 0x1;
constexpr u32 kReset = 0x2;
constexpr u32 kEop = 0x1;
constexpr u32 kBusError = 0x2;
constexpr u32 kDescError = 0x4;
constexpr u32 kIntBits = 0x1F;
constexpr u32 kIpId = 0x56440100;
constexpr u32 kMaxDescriptors = 4096;
constexpr u64 kClockNs = 10;
constexpr u64 kDescriptorNs = 200;

struct Engine {
  u32 control = 0;
  u32 config = 0x2;  // burst only
  std::array<u32, 2> timing{};
  u32 eofi = 0;
  u32 desc_start = 0;
  u32 desc_cur = 0;
  u32 status = 0;
  u32 ier = 0;
  bool busy = false;
  u32 pending_status = 0;  // raised when the running list's time has passed
  VtimeEventId done = 0;
  VdeModelStats stats{};
};

Engine g_vde;
std::array<const VdeDisplayPort*, 2> g_ports{};  // the board's wiring: kept over resets

void update_request() { iss2int_model_set_unit(ISS2INT_UNIT_VDE, (g_vde.status & g_vde.ier) != 0); }

u32 display() { return g_vde.config & 1u; }
u32 divider() { return (g_vde.config >> 2) & 3u; }

u64 cycle_ns(bool read) {
  const u32 t = g_vde.timing[display()];
  const u32 setup = read ? (t >> 11) & 3u : (t >> 19) & 3u;
  const u32 cycle = read ? (t >> 8) & 7u : (t >> 16) & 7u;
  const u32 hold = read ? (t >> 5) & 7u : (t >> 13) & 7u;
  return (setup + cycle + hold + 1) * (divider() + 1) * kClockNs;
}

const VdeDisplayPort* port() { return g_ports[display()]; }
void bus_command(u8 c) {
  if (const VdeDisplayPort* p = port(); p != nullptr) p->command(p->ctx, c);
}
void bus_write(u16 v, bool pixel) {
  if (const VdeDisplayPort* p = port(); p != nullptr) p->write(p->ctx, v, pixel);
}
u8 bus_read() {
  const VdeDisplayPort* p = port();
  return p != nullptr ? p->read(p->ctx) : 0xFF;
}

u32 le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

bool memory_range(u32 addr, u64 bytes) {
  return bytes == 0 || (bus_is_memory(addr) && bus_is_memory(static_cast<u32>(addr + bytes - 1)));
}

// Carries one descriptor out; its cost goes to *ns. 0 or the error status bit.
u32 run_descriptor(u32 addr, u64* ns, u32* next, bool* last) {
  if ((addr & 0xF) != 0 || !memory_range(addr, 16)) return kDescError;
  const u8* d = static_cast<const u8*>(bus_ptr(addr));
  const u32 w0 = le32(d), data = le32(d + 4), w2 = le32(d + 8), w3 = le32(d + 12);
  const u8 command = static_cast<u8>(w0 >> 24);
  const u32 kind = (w0 >> 22) & 3u;
  const u32 format = (w2 >> 16) & 0xFu;
  *last = (w3 & 1u) != 0;
  *next = w3 & ~0xFu;
  *ns += kDescriptorNs;
  const u64 write_ns = cycle_ns(false);
  switch (kind) {
    case 0: {
      const u32 count = w0 & 0xFFFF;
      if (format != 0) return kDescError;
      if (!memory_range(data, count)) return kBusError;
      bus_command(command);
      const u8* p = count != 0 ? static_cast<const u8*>(bus_ptr(data)) : nullptr;
      for (u32 i = 0; i < count; ++i) bus_write(p[i], false);
      *ns += (1 + count) * write_ns;
      g_vde.stats.bytes += count;
      return 0;
    }
    case 1: {
      const u32 width = w0 & 0x7FF;
      const u32 height = (w0 >> 11) & 0x7FF;
      const u32 stride = (w2 & 0xFFFF) != 0 ? (w2 & 0xFFFF) : width;
      if (format != 1) return kDescError;
      const u64 span = height == 0 || width == 0 ? 0 : (static_cast<u64>(height - 1) * stride + width) * 2;
      if (!memory_range(data, span)) return kBusError;
      bus_command(command);
      for (u32 y = 0; y < height; ++y) {
        const u8* row = static_cast<const u8*>(bus_ptr(data + y * stride * 2));
        for (u32 x = 0; x < width; ++x) bus_write(static_cast<u16>(row[2 * x] | (row[2 * x + 1] << 8)), true);
      }
      const u64 pixels = static_cast<u64>(width) * height;
      *ns += (1 + pixels) * write_ns;
      g_vde.stats.pixels += pixels;
      return 0;
    }
    case 2: {
      const u32 count = w0 & 0xFFFF;
      if (format != 0) return kDescError;
      if (!memory_range(data, count)) return kBusError;
      bus_command(command);
      u8* p = count != 0 ? static_cast<u8*>(bus_ptr(data)) : nullptr;
      for (u32 i = 0; i < count; ++i) p[i] = bus_read();
      *ns += write_ns + count * cycle_ns(true);
      g_vde.stats.bytes += count;
      return 0;
    }
    default: return kDescError;
  }
}

void list_done(void*) {
  g_vde.done = 0;
  g_vde.busy = false;
  g_vde.status |= g_vde.pending_status;
  if ((g_vde.pending_status & (kBusError | kDescError)) != 0) ++g_vde.stats.errors;
  g_vde.pending_status = 0;
  update_request();
}

void start_list() {
  if (g_vde.busy) machine_fatal("vde: a list is started while the list at 0x%08X still runs", g_vde.desc_cur);
  ++g_vde.stats.lists;
  u64 ns = 0;
  u32 addr = g_vde.desc_start;
  u32 result = kEop;
  for (u32 n = 0;; ++n) {
    g_vde.desc_cur = addr;
    if (n == kMaxDescriptors) {
      result = kDescError;
      break;
    }
    u32 next = 0;
    bool last = true;
    const u32 error = run_descriptor(addr, &ns, &next, &last);
    if (error != 0) {
      result = error;
      break;
    }
    ++g_vde.stats.descriptors;
    if (last) break;
    addr = next;
  }
  g_vde.busy = true;
  g_vde.pending_status = result;
  g_vde.done = vtime_schedule_in(ns, list_done, nullptr, "vde-list");
}

void engine_reset() {
  if (g_vde.done != 0) vtime_cancel(g_vde.done);
  g_vde.done = 0;
  g_vde.busy = false;
  g_vde.pending_status = 0;
  g_vde.status = 0;
  g_vde.desc_cur = 0;
  g_vde.control &= ~kEnable;
  update_request();
}

u32 vde_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return g_vde.control;
    case 0x04: return g_vde.config;
    case 0x08: return g_vde.timing[0];
    case 0x0C: return g_vde.timing[1];
    case 0x10: return g_vde.eofi;
    case 0x14: return g_vde.desc_start;
    case 0x18: return g_vde.desc_cur;
    case 0x1C: return g_vde.status;
    case 0x20: return g_vde.ier;
    case 0x24: case 0x28: return 0;  // write strobes
    case 0x2C: return kIpId;
    default: chip_bad_access("vde", "read", offset, width);
  }
}

void vde_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x00: {
      if ((value & kReset) != 0) engine_reset();
      const bool start = (value & kEnable) != 0 && (g_vde.control & kEnable) == 0;
      g_vde.control = value & (kEnable | 0x4);
      if (start) start_list();  // while a list runs: misuse, fails loudly
      return;
    }
    case 0x04: g_vde.config = value & 0x3FF; return;
    case 0x08: g_vde.timing[0] = value & 0x7FFFFF; return;
    case 0x0C: g_vde.timing[1] = value & 0x7FFFFF; return;
    case 0x10: g_vde.eofi = value; return;
    case 0x14: g_vde.desc_start = value; return;
    case 0x18: case 0x1C: case 0x2C: return;  // read only
    case 0x20: g_vde.ier = value & kIntBits; break;
    case 0x24: g_vde.status |= value & kIntBits; break;
    case 0x28: g_vde.status &= ~(value & kIntBits); break;
    default: chip_bad_access("vde", "write", offset, width);
  }
  update_request();
}

constexpr BusDeviceOps kVdeOps = {vde_read, vde_write};

void vde_reset(void*) {
  g_vde = Engine{};  // the event queue was emptied before the hooks run
  update_request();
}

}  // namespace

void vde_model_init() {
  bus_map(VDE_MODEL_BASE, 0x1000, &kVdeOps, nullptr, "vde");
  machine_add_reset_hook(vde_reset, nullptr);
}

void vde_model_attach_display(u32 display, const VdeDisplayPort* port) {
  if (display > 1) machine_fatal("vde: no display %u (0 or 1)", display);
  g_ports[display] = port;
}

const VdeModelStats* vde_model_stats() { return &g_vde.stats; }
bool vde_model_busy() { return g_vde.busy; }
