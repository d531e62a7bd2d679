// Interrupt controller model (base 0x50302000).
//
// Registers implemented (offset, width):
//   0x00 8   vector: reading it takes the most urgent open IRQ source and answers four
//            times its number (0xFC when none is open); the source's level is then in
//            service until the end of interrupt
//   0x04 8   current level: the level in service, 7 when none
//   0x08 8   end of interrupt: writing 0x80 ends the interrupt in service
//   0x0C 8   ghost (secondary routing source number): read back
//   0x10 32  mask: bit n set = source n blocked (all blocked at reset)
//   0x14 32  status: the open requests (raw AND NOT mask)
//   0x18 8   global control: read back
//   0x1C 32  raw request word: one bit per asserted line
//   0x80+4n 8  control of source n: low 3 bits = level 0..7, 7 = fast interrupt
//
// What drivers rely on: an open source of level 0..6 asserts IRQ only when its level is
// more urgent (smaller) than the level in service, so an interrupt routine that unmasks
// the core is interrupted only by more urgent sources (nesting); the end of interrupt
// restores the previous level. Equal levels are served lowest source number first. An
// open source of level 7 asserts FIQ, independent of the IRQ in service. Lines are level
// inputs: a line still asserted after its end of interrupt is taken again.
//
// Left out: vectored addresses, edge-triggered sources, the meaning of the global
// control and ghost registers (they only read back), the test/force registers.
#include <array>

#include "chip/intc.h"
#include "chip/intc_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

constexpr u32 kRegVector = 0x00;
constexpr u32 kRegLevel = 0x04;
constexpr u32 kRegEoi = 0x08;
constexpr u32 kRegGhost = 0x0C;
constexpr u32 kRegMask = 0x10;
constexpr u32 kRegStatus = 0x14;
constexpr u32 kRegGlobal = 0x18;
constexpr u32 kRegRaw = 0x1C;
constexpr u32 kRegControl0 = 0x80;
constexpr u32 kLevelNone = 7;
constexpr u32 kLevelFiq = 7;
constexpr u32 kNoSource = 0xFC / 4;

struct InService {
  u32 level;
  u32 source;
};

struct Intc {
  u32 raw = 0;
  u32 mask = 0xFFFFFFFF;
  u8 ghost = 0;
  u8 global = 0;
  std::array<u8, CHIP_IRQ_SOURCES> control{};
  std::array<InService, 16> stack{};
  u32 depth = 0;
  std::array<u32, CHIP_IRQ_SOURCES> acknowledged{};
  IntcRiseListener rise_listener = nullptr;
};

Intc g_intc;

const char* const kSourceNames[CHIP_IRQ_SOURCES] = {
    "EXTINT0", "EXTINT1", "EXTINT2", "MSI",   "none4", "ISS2_HIGH", "IIC1", "MAG",
    "GIU",     "CSL",     "ISS2_LOW", "IIS",  "none12", "USBHS",    "JTAG0", "JTAG1",
    "KBS",     "SCTU1",   "SCTU0",   "PIO",   "TBU_FINT0", "TBU_FINT1", "UART1", "UART0",
    "SPI2",    "SPI1",    "SPI0",    "FCI",   "IIC0",  "DMAU",      "USIM", "PDCU",
};

u32 level_of(u32 source) { return g_intc.control[source] & 7u; }
u32 level_in_service() { return g_intc.depth == 0 ? kLevelNone : g_intc.stack[g_intc.depth - 1].level; }

// The most urgent open IRQ source above the level in service, or kNoSource.
u32 best_irq_source() {
  const u32 open = g_intc.raw & ~g_intc.mask;
  const u32 ceiling = level_in_service();
  u32 best = kNoSource;
  u32 best_level = ceiling;
  for (u32 rest = open; rest != 0; rest &= rest - 1) {
    const u32 s = static_cast<u32>(__builtin_ctz(rest));
    const u32 lvl = level_of(s);
    if (lvl == kLevelFiq) continue;
    if (lvl < best_level) {
      best = s;
      best_level = lvl;
    }
  }
  return best;
}

bool fiq_open() {
  const u32 open = g_intc.raw & ~g_intc.mask;
  for (u32 rest = open; rest != 0; rest &= rest - 1) {
    if (level_of(static_cast<u32>(__builtin_ctz(rest))) == kLevelFiq) return true;
  }
  return false;
}

void update_lines() {
  cpu_set_line(CPU_LINE_IRQ, best_irq_source() != kNoSource);
  cpu_set_line(CPU_LINE_FIQ, fiq_open());
}

u32 take_vector() {
  const u32 s = best_irq_source();
  if (s == kNoSource) return kNoSource * 4;
  if (g_intc.depth == g_intc.stack.size()) machine_fatal("intc: interrupts nested too deeply");
  g_intc.stack[g_intc.depth++] = InService{level_of(s), s};
  ++g_intc.acknowledged[s];
  update_lines();
  return s * 4;
}

void end_of_interrupt() {
  if (g_intc.depth > 0) --g_intc.depth;
  update_lines();
}

u32 intc_read(void*, u32 offset, u32 width) {
  if (offset >= kRegControl0 && offset < kRegControl0 + 4 * CHIP_IRQ_SOURCES && offset % 4 == 0) {
    return g_intc.control[(offset - kRegControl0) / 4];
  }
  switch (offset) {
    case kRegVector: return take_vector();
    case kRegLevel: return level_in_service();
    case kRegEoi: return 0;
    case kRegGhost: return g_intc.ghost;
    case kRegMask: return g_intc.mask;
    case kRegStatus: return g_intc.raw & ~g_intc.mask;
    case kRegGlobal: return g_intc.global;
    case kRegRaw: return g_intc.raw;
    default: chip_bad_access("intc", "read", offset, width);
  }
}

void intc_write(void*, u32 offset, u32 value, u32 width) {
  if (offset >= kRegControl0 && offset < kRegControl0 + 4 * CHIP_IRQ_SOURCES && offset % 4 == 0) {
    g_intc.control[(offset - kRegControl0) / 4] = static_cast<u8>(value);
    update_lines();
    return;
  }
  switch (offset) {
    case kRegEoi:
      if ((value & 0x80) != 0) end_of_interrupt();
      return;
    case kRegGhost: g_intc.ghost = static_cast<u8>(value); return;
    case kRegMask:
      g_intc.mask = value;
      update_lines();
      return;
    case kRegGlobal: g_intc.global = static_cast<u8>(value); return;
    case kRegVector:
    case kRegLevel:
    case kRegStatus:
    case kRegRaw: return;  // read-only
    default: chip_bad_access("intc", "write", offset, width);
  }
}

constexpr BusDeviceOps kIntcOps = {intc_read, intc_write};

void intc_reset(void*) {
  const IntcRiseListener keep = g_intc.rise_listener;
  g_intc = Intc{};
  g_intc.rise_listener = keep;
  update_lines();
}

}  // namespace

const char* chip_irq_source_name(u32 source) {
  return source < CHIP_IRQ_SOURCES ? kSourceNames[source] : "?";
}

void intc_model_init() {
  bus_map(INTC_MODEL_BASE, 0x1000, &kIntcOps, nullptr, "intc");
  machine_add_reset_hook(intc_reset, nullptr);
  intc_reset(nullptr);
}

void intc_model_set_source(u32 source, bool asserted) {
  if (source >= CHIP_IRQ_SOURCES) machine_fatal("intc: no interrupt source %u", source);
  const u32 bit = 1u << source;
  const bool was = (g_intc.raw & bit) != 0;
  if (asserted) {
    g_intc.raw |= bit;
  } else {
    g_intc.raw &= ~bit;
  }
  update_lines();
  if (asserted && !was && g_intc.rise_listener != nullptr) g_intc.rise_listener(source);
}

void intc_model_set_rise_listener(IntcRiseListener fn) { g_intc.rise_listener = fn; }

u32 intc_model_raw() { return g_intc.raw; }
u32 intc_model_mask() { return g_intc.mask; }
u32 intc_model_level(u32 source) { return source < CHIP_IRQ_SOURCES ? level_of(source) : 0; }
u32 intc_model_in_service_depth() { return g_intc.depth; }
u32 intc_model_acknowledged(u32 source) {
  return source < CHIP_IRQ_SOURCES ? g_intc.acknowledged[source] : 0;
}
