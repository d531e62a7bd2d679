// Models of the imaging block's support units (see chip/iss.h).
//
// The units' request lines go to the interrupt combiner's model (chip/iss2int_backend.h);
// the lines of the units modelled here, and of the JPEG decoder unit, pass through
// iss_model_unit_request, whose rising edges also trigger the sequencer.
//
// Bus arbiter: 0x50280000 + 4n, n = 0..6, a 3-bit priority each, read back.
//
// Abort detector n: 0x00 cfg (rd bit 0, wr bit 1, protection and master fields kept),
// 0x04 start, 0x08 stop, 0x0C abortStatus (detection bit 0; writing bit 0 as 0 clears it),
// 0x10 abortBusStatus, 0x14 abortAddress of the latched access. Its request line (unit
// 4 + n) follows the detection bit. Accesses come from iss_model_adn_access.
//
// Register-list sequencer: 0x00 control (reset 0, enable 1, manualTrigger 2, triggerAnd
// 3, stopOnError 4, resetError 5), 0x04 status (waiting 0, processing 1, enabled 2), 0x08
// trigger (unit bits 0..7), 0x0C list, 0x10 intStatus, 0x14 intSet, 0x18 intClear, 0x1C
// intEnable (done 0, verifyError 1, busError 2; reading intStatus clears it), 0x20..0x28 the failed entry (address,
// expected, value). Once enabled it runs its list on the manual trigger at once, or at the
// next rising request of any triggering unit (all of them with triggerAnd). A list is
// entries of three little-endian words {address, data, mask} in memory, ended by an entry
// whose address is 0: a mask of all ones writes data to the register at address, any
// other mask verifies (register AND mask) = (data AND mask). An entry that fails to verify
// sets verifyError (and stops the list with stopOnError); an address no model owns sets
// busError and stops it. At the end of a list done is set and the unit disables itself.
// Its request line (unit 8) is on while an enabled status bit is set.
//
// Processing unit: 0x000 control (command bit 0 starts the list at glStartPtr), 0x004
// config, 0x008 label, 0x00C glStartPtr, 0x010 glCurPtr, 0x014 status (busy bit 0),
// 0xFD8 intClrEnable, 0xFDC intSetEnable, 0xFE0 intStatus, 0xFE4 intEnable, 0xFE8
// intClrStatus, 0xFEC intSetStatus, 0xFF4 reset (held while bit 0 is set), 0xFFC
// moduleId. A list runs IPP_NS_PER_LIST and ends with endProcess (bit 0), or with a
// target (bit 1) or initiator (bit 2) error when one is injected; the request line
// (unit 3) is on while an enabled status bit is set.
//
// Left out: the display engine's requests as sequencer triggers (they reach the combiner
// directly), the arbiter's effect on bus timing, detection of real bus accesses (tests
// describe them), the processing unit's command lists (run without effect), and the
// imaging block reset through the watchdog unit's control register.
#include <array>

#include "chip/iss.h"
#include "chip/iss2int_backend.h"
#include "chip/iss_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Adn {
  u32 cfg = 0, start = 0, stop = 0, status = 0, bus_status = 0, address = 0;
};

struct Isa {
  u32 control = 0, trigger = 0, list = 0, int_status = 0, int_enable = 0;
  u32 error_address = 0, error_expected = 0, error_value = 0;
  bool processing = false;
  u32 seen = 0;  // triggering units that rose since the list was enabled
  VtimeEventId event = 0;
};

struct Ipp {
  u32 control = 0, config = 0, label = 0, start = 0, current = 0, int_status = 0, int_enable = 0, reset = 0;
  bool busy = false;
  u32 fail_next = 0;
  u32 lists = 0;
  VtimeEventId event = 0;
};

std::array<u32, 7> g_prio{};
std::array<Adn, 4> g_adn{};
Isa g_isa;
Ipp g_ipp;
u32 g_requests = 0;  // unit request lines

void isa_unit_rose(u32 unit);

void set_request(u32 unit, bool level) {
  const u32 bit = 1u << unit;
  const bool was = (g_requests & bit) != 0;
  g_requests = level ? (g_requests | bit) : (g_requests & ~bit);
  iss2int_model_set_unit(unit, level);
  if (level && !was && unit < 8) isa_unit_rose(unit);
}

// ---- arbiter ---------------------------------------------------------------------------------
u32 arb_read(void*, u32 offset, u32 width) {
  if (width != 4 || offset / 4 >= g_prio.size()) chip_bad_access("iss2arb", "read", offset, width);
  return g_prio[offset / 4];
}
void arb_write(void*, u32 offset, u32 value, u32 width) {
  if (width != 4 || offset / 4 >= g_prio.size()) chip_bad_access("iss2arb", "write", offset, width);
  g_prio[offset / 4] = value & 7;
}

// ---- abort detectors ---------------------------------------------------------------------------
u32 adn_read(void* model, u32 offset, u32 width) {
  auto* a = static_cast<Adn*>(model);
  if (width != 4) chip_bad_access("iss2adn", "read", offset, width);
  switch (offset) {
    case 0x00: return a->cfg;
    case 0x04: return a->start;
    case 0x08: return a->stop;
    case 0x0C: return a->status;
    case 0x10: return a->bus_status;
    case 0x14: return a->address;
    default: chip_bad_access("iss2adn", "read", offset, width);
  }
}
void adn_write(void* model, u32 offset, u32 value, u32 width) {
  auto* a = static_cast<Adn*>(model);
  const u32 n = static_cast<u32>(a - g_adn.data());
  if (width != 4) chip_bad_access("iss2adn", "write", offset, width);
  switch (offset) {
    case 0x00: a->cfg = value & 0x3FFF3; break;
    case 0x04: a->start = value; break;
    case 0x08: a->stop = value; break;
    case 0x0C:
      if ((value & 1u) == 0) a->status &= ~1u;
      set_request(ISS_UNIT_ADN0 + n, (a->status & 1u) != 0);
      break;
    case 0x10: case 0x14: break;  // read only
    default: chip_bad_access("iss2adn", "write", offset, width);
  }
}

// ---- sequencer ------------------------------------------------------------------------------------
void isa_update() { set_request(ISS_UNIT_ISA, (g_isa.int_status & g_isa.int_enable) != 0); }

u32 word_at(u32 addr) {
  const u8* p = static_cast<const u8*>(bus_ptr(addr));
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24);
}

void isa_run(void*) {
  Isa& s = g_isa;
  s.event = 0;
  s.processing = true;
  for (u32 at = s.list;; at += 12) {
    if (!bus_is_memory(at) || !bus_is_memory(at + 11)) {
      s.int_status |= 4;
      break;
    }
    const u32 address = word_at(at), data = word_at(at + 4), mask = word_at(at + 8);
    if (address == 0) break;
    if (!bus_is_register(address)) {
      s.int_status |= 4;
      s.error_address = address;
      break;
    }
    if (mask == 0xFFFFFFFF) {
      hw_write32(address, data);
      continue;
    }
    const u32 value = hw_read32(address);
    if ((value & mask) != (data & mask)) {
      s.int_status |= 2;
      s.error_address = address;
      s.error_expected = data & mask;
      s.error_value = value & mask;
      if ((s.control & 0x10) != 0) break;
    }
  }
  s.int_status |= 1;
  s.processing = false;
  s.control &= ~2u;  // the list ran: disabled until enabled again
  isa_update();
}

void isa_arm() {
  Isa& s = g_isa;
  s.seen = 0;
  if ((s.control & 2u) != 0 && (s.control & 4u) != 0 && s.event == 0) {
    s.event = vtime_schedule_in(ISA_NS_PER_ENTRY, isa_run, nullptr, "iss2isa");
  }
}

void isa_unit_rose(u32 unit) {
  Isa& s = g_isa;
  if ((s.control & 2u) == 0 || s.event != 0 || s.processing || (s.trigger & (1u << unit)) == 0) return;
  s.seen |= 1u << unit;
  const bool and_mode = (s.control & 8u) != 0;
  if (!and_mode || (s.seen & s.trigger & 0xFF) == (s.trigger & 0xFF)) {
    s.event = vtime_schedule_in(ISA_NS_PER_ENTRY, isa_run, nullptr, "iss2isa");
  }
}

u32 isa_read(void*, u32 offset, u32 width) {
  const Isa& s = g_isa;  // (the status read below clears through g_isa)
  if (width != 4) chip_bad_access("iss2isa", "read", offset, width);
  switch (offset) {
    case 0x00: return s.control;
    case 0x04: {
      const bool enabled = (s.control & 2u) != 0;
      return (enabled && !s.processing ? 1u : 0u) | (s.processing ? 2u : 0u) | (enabled ? 4u : 0u);
    }
    case 0x08: return s.trigger;
    case 0x0C: return s.list;
    case 0x10: {  // reading clears the flags
      const u32 v = g_isa.int_status;
      g_isa.int_status = 0;
      isa_update();
      return v;
    }
    case 0x1C: return s.int_enable;
    case 0x20: return s.error_address;
    case 0x24: return s.error_expected;
    case 0x28: return s.error_value;
    case 0x14: case 0x18: return 0;
    default: chip_bad_access("iss2isa", "read", offset, width);
  }
}

void isa_write(void*, u32 offset, u32 value, u32 width) {
  Isa& s = g_isa;
  if (width != 4) chip_bad_access("iss2isa", "write", offset, width);
  switch (offset) {
    case 0x00:
      if ((value & 1u) != 0) {  // held in reset
        if (s.event != 0) vtime_cancel(s.event);
        s.event = 0;
        s.control = 1;
        s.processing = false;
        break;
      }
      if ((value & 0x20u) != 0) s.error_address = s.error_expected = s.error_value = 0;
      s.control = value & 0x1E;
      isa_arm();
      break;
    case 0x08: s.trigger = value & 0xFF; break;
    case 0x0C: s.list = value; break;
    case 0x14: s.int_status |= value & 7; break;
    case 0x18: s.int_status &= ~value; break;
    case 0x1C: s.int_enable = value & 7; break;
    case 0x04: case 0x10: case 0x20: case 0x24: case 0x28: break;  // read only
    default: chip_bad_access("iss2isa", "write", offset, width);
  }
  isa_update();
}

// ---- processing unit --------------------------------------------------------------------------------
void ipp_update() { set_request(ISS_UNIT_IPP, (g_ipp.int_status & g_ipp.int_enable) != 0); }

void ipp_done(void*) {
  Ipp& p = g_ipp;
  p.event = 0;
  p.busy = false;
  p.current = p.start;
  ++p.lists;
  p.int_status |= p.fail_next == 1 ? 2u : p.fail_next == 2 ? 4u : 1u;
  p.fail_next = 0;
  ipp_update();
}

u32 ipp_read(void*, u32 offset, u32 width) {
  const Ipp& p = g_ipp;
  if (width != 4) chip_bad_access("ipp", "read", offset, width);
  switch (offset) {
    case 0x000: return p.control;
    case 0x004: return p.config;
    case 0x008: return p.label;
    case 0x00C: return p.start;
    case 0x010: return p.current;
    case 0x014: return p.busy ? 1u : 0u;
    case 0xFE0: return p.int_status;
    case 0xFE4: return p.int_enable;
    case 0xFF4: return p.reset;
    case 0xFFC: return 0x00A15100;
    case 0xFD8: case 0xFDC: case 0xFE8: case 0xFEC: return 0;
    default: chip_bad_access("ipp", "read", offset, width);
  }
}

void ipp_write(void*, u32 offset, u32 value, u32 width) {
  Ipp& p = g_ipp;
  if (width != 4) chip_bad_access("ipp", "write", offset, width);
  switch (offset) {
    case 0x000:
      if ((value & 1u) != 0 && p.reset == 0 && !p.busy) {
        p.busy = true;
        p.current = p.start;
        p.event = vtime_schedule_in(IPP_NS_PER_LIST, ipp_done, nullptr, "ipp");
      }
      break;
    case 0x004: p.config = value & 0x7FF; break;
    case 0x008: p.label = value & 0xFF; break;
    case 0x00C: p.start = value; break;
    case 0xFD8: p.int_enable &= ~value; break;
    case 0xFDC: p.int_enable |= value & 7; break;
    case 0xFE8: p.int_status &= ~value; break;
    case 0xFEC: p.int_status |= value & 7; break;
    case 0xFF4:
      p.reset = value & 1u;
      if (p.reset != 0) {
        if (p.event != 0) vtime_cancel(p.event);
        p.event = 0;
        p.busy = false;
      }
      break;
    case 0x010: case 0x014: case 0xFE0: case 0xFE4: case 0xFFC: break;  // read only
    default: chip_bad_access("ipp", "write", offset, width);
  }
  ipp_update();
}

const BusDeviceOps kArbOps = {arb_read, arb_write};
const BusDeviceOps kAdnOps = {adn_read, adn_write};
const BusDeviceOps kIsaOps = {isa_read, isa_write};
const BusDeviceOps kIppOps = {ipp_read, ipp_write};

void reset_all(void*) {
  g_prio.fill(0);
  g_adn.fill(Adn{});
  g_isa = Isa{};
  g_ipp = Ipp{};
  // The lines other models drive keep their levels; the units' own drop.
  for (u32 unit = ISS_UNIT_IPP; unit < ISS_UNITS; ++unit) set_request(unit, false);
}

bool g_installed = false;

}  // namespace

void iss_models_install() {
  if (g_installed) return;
  g_installed = true;
  bus_map(ISS2ARB_MODEL_BASE, 0x1000, &kArbOps, nullptr, "iss2arb");
  for (u32 n = 0; n < g_adn.size(); ++n) {
    bus_map(ISS2ADN_MODEL_BASE + n * ISS2ADN_MODEL_STRIDE, 0x1000, &kAdnOps, &g_adn[n], "iss2adn");
  }
  bus_map(ISS2ISA_MODEL_BASE, 0x1000, &kIsaOps, nullptr, "iss2isa");
  bus_map(IPP_MODEL_BASE, 0x1000, &kIppOps, nullptr, "ipp");
  machine_add_reset_hook(reset_all, nullptr);
  reset_all(nullptr);
}

void iss_model_unit_request(u32 unit, bool level) {
  if (unit >= ISS_UNITS) machine_fatal("iss: no unit %u", unit);
  set_request(unit, level);
}

void iss_model_adn_access(u32 n, u32 address, bool write, u32 master) {
  if (n >= g_adn.size()) machine_fatal("iss2adn: no detector %u", n);
  Adn& a = g_adn[n];
  const bool kind = write ? (a.cfg & 2u) != 0 : (a.cfg & 1u) != 0;
  if (!kind || address < a.start || address > a.stop || (a.status & 1u) != 0) return;
  a.status |= 1u;
  a.address = address;
  a.bus_status = (write ? 2u : 1u) | (2u << 2) | ((master & 0x3F) << 12);
  set_request(ISS_UNIT_ADN0 + n, true);
}

void iss_model_isa_raise(u32 bits) {
  g_isa.int_status |= bits & 7;
  isa_update();
}

void iss_model_ipp_fail_next(u32 kind) { g_ipp.fail_next = kind; }
u32 iss_model_arbiter_prio(u32 instance) { return instance < g_prio.size() ? g_prio[instance] : 0; }
u32 iss_model_ipp_lists_run() { return g_ipp.lists; }
