// DMA unit model (base 0x50100000, interrupt source 29): eight channels that follow
// chains of link items, memory to memory and between memory and device registers.
//
// Registers implemented (32-bit):
//   0x04 terminal-count status, 0x08 terminal-count clear (write channel bits)
//   0x0C error status, 0x10 error clear
//   0x1C enabled (busy) channels, read only
//   0x20, 0x24 read back
//   0x30 unit configuration: bit 0 enables the unit (channels run only while it is set)
//   0x34 synchronisation: read back
//   0x100 + 32n, channel n: +0x00 source, +0x04 destination, +0x08 next link item,
//   +0x0C control, +0x10 configuration
// Control word: bits 0..11 items left in the current link item, bits 18..20 and 21..23
// source and destination width codes (0..3 = 1, 2, 4, 8 bytes), bit 26 source
// increments, bit 27 destination increments, bit 31 terminal-count interrupt at the end
// of this link item. Configuration word: bit 0 enable (writing 1 starts the channel from
// its registers; the model clears it when the chain ends), bit 15 terminal-count
// interrupts allowed, bit 17 active (read only: running and not halted), bit 18 halt
// (the channel pauses; active reads 0 at once). Other bits read back.
// A link item in memory is four little-endian words: source, destination, next, control.
//
// Transfers take virtual time: DMA_MODEL_NS_PER_ITEM per source item. Data moves as time
// passes; reading a channel's registers shows the progress. An address in a memory arena
// is moved with bus_ptr(); a device register with hw_read/hw_write of the item's width;
// any other address ends the chain with an error. Source and destination widths may
// differ: bytes are packed little-endian. At the end of a link item with bit 31 and
// configuration bit 15 set, the channel's terminal-count bit is set; the next link item
// is loaded from memory, or, at 0, the channel stops. An error sets the error bit and
// stops the channel. Source 29 is asserted while any status bit is set.
//
// What drivers rely on: link-item chains, the busy and active bits their waits test,
// the terminal-count and error bits with write-one-to-clear, the channel registers read
// back (remaining size and current addresses).
//
// Flow control: a channel whose configuration (bits 11..13) says memory to peripheral (1)
// or peripheral to memory (2) moves one item per DMA_MODEL_NS_PER_ITEM only while the
// request of its destination (bits 6..10) or source (bits 1..5) peripheral is asserted
// (dma_model_peripheral_request); other flows, and peripherals whose model drives no
// request line, run at the fixed item rate. With the peripheral as flow controller (5:
// memory to peripheral, 6: peripheral to memory) the channel is paced the same way and the
// link item's size is no limit: the peripheral decides how many items move, and the
// channel waits for its requests until the driver disables it.
//
// Left out: bursts, channel priorities (channels run side by side),
// the AHB master selection, error-interrupt masking (errors always interrupt).
#include <array>
#include <cstring>

#include "chip/dma.h"
#include "chip/dma_backend.h"
#include "chip/intc.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kCfgEnable = 1u << 0;
constexpr u32 kCfgTcAllowed = 1u << 15;
constexpr u32 kCfgActive = 1u << 17;
constexpr u32 kCfgHalt = 1u << 18;
constexpr u32 kCtrlSize = 0xFFF;
constexpr u32 kCtrlSrcInc = 1u << 26;
constexpr u32 kCtrlDstInc = 1u << 27;
constexpr u32 kCtrlTc = 1u << 31;

struct Channel {
  u32 index = 0;
  u32 src = 0, dst = 0, lli = 0, ctrl = 0, cfg = 0;
  bool busy = false;
  u64 seg_start_ns = 0;  // when the items of seg_total started to move
  u32 seg_total = 0;
  u32 seg_moved = 0;
  std::array<u8, 16> pack{};
  u32 pack_len = 0;
  bool fail_next = false;
  VtimeEventId event = 0;
};

struct Dma {
  u32 tc_status = 0, err_status = 0;
  u32 reg20 = 0, reg24 = 0, unit = 0, sync = 0;
  std::array<Channel, DMA_MODEL_CHANNELS> ch{};
  u64 items_moved = 0;
  u32 lli_done = 0;
};

Dma g_dma;
u32 g_requests = 0;   // peripheral request lines asserted
u32 g_connected = 0;  // peripherals whose model drives its request line

// The peripheral that paces the channel, or -1 when the channel runs at the item rate
// (no flow control, or a peripheral whose model drives no request line).
int pacing_peripheral(const Channel& c) {
  const u32 flow = (c.cfg >> 11) & 7u;
  int p = -1;
  if (flow == 1 || flow == 5) p = static_cast<int>((c.cfg >> 6) & 0x1Fu);
  if (flow == 2 || flow == 6) p = static_cast<int>((c.cfg >> 1) & 0x1Fu);
  return p >= 0 && (g_connected & (1u << p)) != 0 ? p : -1;
}

// The peripheral, not the link item's size, ends the transfer.
bool peripheral_controls(const Channel& c) {
  const u32 flow = (c.cfg >> 11) & 7u;
  return (flow == 5 || flow == 6) && pacing_peripheral(c) >= 0;
}

u32 swidth(const Channel& c) { return 1u << ((c.ctrl >> 18) & 7u); }
u32 dwidth(const Channel& c) { return 1u << ((c.ctrl >> 21) & 7u); }
bool halted(const Channel& c) { return (c.cfg & kCfgHalt) != 0; }

void update_line() { intc_model_set_source(IRQ_SRC_DMAU, (g_dma.tc_status | g_dma.err_status) != 0); }

bool in_memory(u32 addr, u32 width) { return bus_is_memory(addr) && bus_is_memory(addr + width - 1); }

bool read_item(u32 addr, u32 width, u8* out) {
  if (in_memory(addr, width)) {
    std::memcpy(out, bus_ptr(addr), width);
    return true;
  }
  if (!bus_is_register(addr)) return false;
  for (u32 done = 0; done < width; done += 4) {
    u32 v;
    const u32 w = width < 4 ? width : 4;
    v = w == 1 ? hw_read8(addr) : w == 2 ? hw_read16(addr) : hw_read32(addr + done);
    for (u32 b = 0; b < w; ++b) out[done + b] = static_cast<u8>(v >> (8 * b));
  }
  return true;
}

bool write_item(u32 addr, u32 width, const u8* in) {
  if (in_memory(addr, width)) {
    std::memcpy(bus_ptr(addr), in, width);
    return true;
  }
  if (!bus_is_register(addr)) return false;
  for (u32 done = 0; done < width; done += 4) {
    const u32 w = width < 4 ? width : 4;
    u32 v = 0;
    for (u32 b = 0; b < w; ++b) v |= static_cast<u32>(in[done + b]) << (8 * b);
    if (w == 1) {
      hw_write8(addr, static_cast<u8>(v));
    } else if (w == 2) {
      hw_write16(addr, static_cast<u16>(v));
    } else {
      hw_write32(addr + done, v);
    }
  }
  return true;
}

void stop(Channel& c) {
  if (c.event != 0) vtime_cancel(c.event);
  c.event = 0;
  c.busy = false;
  c.cfg &= ~kCfgEnable;
  c.pack_len = 0;
}

void fail(Channel& c) {
  machine_log("dma", "channel %u: transfer error (src 0x%08X dst 0x%08X)", c.index, c.src, c.dst);
  stop(c);
  g_dma.err_status |= 1u << c.index;
  update_line();
}

// Moves one source item; false on an access error.
bool move_one(Channel& c) {
  const u32 sw = swidth(c);
  const u32 dw = dwidth(c);
  if (sw > 8 || dw > 8) return false;
  if (!read_item(c.src, sw, c.pack.data() + c.pack_len)) return false;
  c.pack_len += sw;
  if ((c.ctrl & kCtrlSrcInc) != 0) c.src += sw;
  while (c.pack_len >= dw) {
    if (!write_item(c.dst, dw, c.pack.data())) return false;
    std::memmove(c.pack.data(), c.pack.data() + dw, c.pack_len - dw);
    c.pack_len -= dw;
    if ((c.ctrl & kCtrlDstInc) != 0) c.dst += dw;
  }
  c.ctrl = (c.ctrl & ~kCtrlSize) | (((c.ctrl & kCtrlSize) - 1) & kCtrlSize);
  ++g_dma.items_moved;
  return true;
}

// Moves the items that virtual time says are done by now; false after an error.
bool catch_up(Channel& c) {
  if (!c.busy || halted(c) || pacing_peripheral(c) >= 0) return true;
  u64 due = (vtime_now_ns() - c.seg_start_ns) / DMA_MODEL_NS_PER_ITEM;
  if (due > c.seg_total) due = c.seg_total;
  while (c.seg_moved < due) {
    if (!move_one(c)) {
      fail(c);
      return false;
    }
    ++c.seg_moved;
  }
  return true;
}

void on_segment_end(void* arg);
void on_paced_item(void* arg);

bool request_up(const Channel& c) {
  const int p = pacing_peripheral(c);
  return p >= 0 && (g_requests & (1u << p)) != 0;
}

// A paced channel waits for its peripheral's request, then moves one item per item time.
void pace(Channel& c) {
  if (c.event != 0 || !c.busy || halted(c) || !request_up(c)) return;
  c.event = vtime_schedule_in(DMA_MODEL_NS_PER_ITEM, on_paced_item, &c, "dma");
}

void time_segment(Channel& c) {
  if (c.event != 0) vtime_cancel(c.event);
  c.event = 0;
  if (halted(c)) return;
  c.seg_start_ns = vtime_now_ns();
  c.seg_total = c.ctrl & kCtrlSize;
  c.seg_moved = 0;
  if (pacing_peripheral(c) >= 0) {
    if (c.seg_total == 0 && !peripheral_controls(c)) c.event = vtime_schedule_in(0, on_segment_end, &c, "dma");
    else pace(c);
    return;
  }
  c.event = vtime_schedule_in(c.seg_total * DMA_MODEL_NS_PER_ITEM, on_segment_end, &c, "dma");
}

void begin_link_item(Channel& c) {
  if (c.fail_next) {
    c.fail_next = false;
    fail(c);
    return;
  }
  time_segment(c);
}

bool load_link_item(Channel& c, u32 addr) {
  if (!in_memory(addr, 16)) return false;
  const u8* p = static_cast<const u8*>(bus_ptr(addr));
  u32 w[4];
  for (u32 i = 0; i < 4; ++i) {
    w[i] = static_cast<u32>(p[4 * i]) | static_cast<u32>(p[4 * i + 1]) << 8 | static_cast<u32>(p[4 * i + 2]) << 16 |
           static_cast<u32>(p[4 * i + 3]) << 24;
  }
  c.src = w[0];
  c.dst = w[1];
  c.lli = w[2];
  c.ctrl = w[3];
  return true;
}

void on_segment_end(void* arg) {
  Channel& c = *static_cast<Channel*>(arg);
  c.event = 0;
  if (!catch_up(c)) return;
  ++g_dma.lli_done;
  if ((c.ctrl & kCtrlTc) != 0 && (c.cfg & kCfgTcAllowed) != 0 && !peripheral_controls(c)) {
    g_dma.tc_status |= 1u << c.index;
    update_line();
  }
  if (c.lli == 0) {
    stop(c);
    return;
  }
  if (!load_link_item(c, c.lli)) {
    fail(c);
    return;
  }
  begin_link_item(c);
}

void on_paced_item(void* arg) {
  Channel& c = *static_cast<Channel*>(arg);
  c.event = 0;
  if (!c.busy || halted(c)) return;
  if (request_up(c)) {
    if (!move_one(c)) {
      fail(c);
      return;
    }
    ++c.seg_moved;
  }
  if (c.seg_moved >= c.seg_total && !peripheral_controls(c)) {
    on_segment_end(&c);
    return;
  }
  pace(c);
}

void start(Channel& c) {
  if ((g_dma.unit & 1u) == 0) return;  // starts when the unit is enabled
  c.busy = true;
  c.pack_len = 0;
  begin_link_item(c);
}

u32 busy_mask() {
  u32 m = 0;
  for (const Channel& c : g_dma.ch) {
    if (c.busy) m |= 1u << c.index;
  }
  return m;
}

u32 dma_read(void*, u32 offset, u32 width) {
  if (offset >= 0x100 && offset < 0x100 + 32 * DMA_MODEL_CHANNELS) {
    Channel& c = g_dma.ch[(offset - 0x100) / 32];
    catch_up(c);
    switch ((offset - 0x100) % 32) {
      case 0x00: return c.src;
      case 0x04: return c.dst;
      case 0x08: return c.lli;
      case 0x0C: return c.ctrl;
      case 0x10: return (c.cfg & ~kCfgActive) | (c.busy && !halted(c) ? kCfgActive : 0);
      default: chip_bad_access("dma", "read", offset, width);
    }
  }
  switch (offset) {
    case 0x04: return g_dma.tc_status;
    case 0x08: case 0x10: return 0;  // clear registers: write only
    case 0x0C: return g_dma.err_status;
    case 0x1C: return busy_mask();
    case 0x20: return g_dma.reg20;
    case 0x24: return g_dma.reg24;
    case 0x30: return g_dma.unit;
    case 0x34: return g_dma.sync;
    default: chip_bad_access("dma", "read", offset, width);
  }
}

void write_channel(Channel& c, u32 reg, u32 value, u32 offset, u32 width) {
  if (!catch_up(c) && reg != 0x10) return;
  switch (reg) {
    case 0x00: c.src = value; return;
    case 0x04: c.dst = value; return;
    case 0x08: c.lli = value; return;
    case 0x0C:
      c.ctrl = value;
      return;
    case 0x10: {
      const u32 old = c.cfg;
      c.cfg = value & ~kCfgActive;
      if ((old & kCfgEnable) != 0 && (value & kCfgEnable) == 0) {
        if (c.busy) stop(c);
        return;
      }
      if ((old & kCfgEnable) == 0 && (value & kCfgEnable) != 0) {
        start(c);
        return;
      }
      if (c.busy && (old & kCfgHalt) != (value & kCfgHalt) && !halted(c)) time_segment(c);  // resumed
      if (c.busy && halted(c) && c.event != 0) {
        vtime_cancel(c.event);  // paused: what was due has moved
        c.event = 0;
      }
      return;
    }
    default: chip_bad_access("dma", "write", offset, width);
  }
}

void dma_write(void*, u32 offset, u32 value, u32 width) {
  if (offset >= 0x100 && offset < 0x100 + 32 * DMA_MODEL_CHANNELS) {
    write_channel(g_dma.ch[(offset - 0x100) / 32], (offset - 0x100) % 32, value, offset, width);
    return;
  }
  switch (offset) {
    case 0x04: case 0x0C: case 0x1C: return;  // read only
    case 0x08: g_dma.tc_status &= ~value; break;
    case 0x10: g_dma.err_status &= ~value; break;
    case 0x20: g_dma.reg20 = value; return;
    case 0x24: g_dma.reg24 = value; return;
    case 0x30: {
      const bool was = (g_dma.unit & 1u) != 0;
      g_dma.unit = value;
      if (!was && (value & 1u) != 0) {
        for (Channel& c : g_dma.ch) {
          if ((c.cfg & kCfgEnable) != 0 && !c.busy) start(c);
        }
      }
      return;
    }
    case 0x34: g_dma.sync = value; return;
    default: chip_bad_access("dma", "write", offset, width);
  }
  update_line();
}

constexpr BusDeviceOps kDmaOps = {dma_read, dma_write};

void dma_reset(void*) {
  g_dma = Dma{};
  for (u32 i = 0; i < DMA_MODEL_CHANNELS; ++i) g_dma.ch[i].index = i;
  update_line();
}

Channel& channel(u32 i) {
  if (i >= DMA_MODEL_CHANNELS) machine_fatal("dma: no channel %u", i);
  return g_dma.ch[i];
}

}  // namespace

void dma_model_init() {
  bus_map(DMA_MODEL_BASE, 0x1000, &kDmaOps, nullptr, "dma");
  machine_add_reset_hook(dma_reset, nullptr);
  dma_reset(nullptr);
}

void dma_model_peripheral_request(u32 peripheral, bool level) {
  if (peripheral >= 32) machine_fatal("dma: no peripheral request %u", peripheral);
  const u32 bit = 1u << peripheral;
  g_connected |= bit;
  g_requests = level ? (g_requests | bit) : (g_requests & ~bit);
  if (!level) return;
  for (Channel& c : g_dma.ch) {
    if (pacing_peripheral(c) == static_cast<int>(peripheral)) pace(c);
  }
}

void dma_model_fail_next(u32 ch) { channel(ch).fail_next = true; }
bool dma_model_channel_busy(u32 ch) { return channel(ch).busy; }
u64 dma_model_items_moved() { return g_dma.items_moved; }
u32 dma_model_link_items_done() { return g_dma.lli_done; }
