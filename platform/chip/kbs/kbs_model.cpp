// Keypad scanner model (base 0x50308000, interrupt source 16): a matrix of 5 rows and
// 5 columns of key switches.
//
// Registers implemented:
//   0x0 KBS_ctrl   (8 bits) bit 0 press interrupt enable, bit 1 release interrupt enable,
//                  bit 2 error interrupt enable, bits 3..5 debounce field (time = field x 4
//                  ms; field 0 counts as 1)
//   0x4 KBS_status (16 bits, read only) bits 0..4 the rows, bits 5..9 the columns of
//                  every key held down, as the scanner last saw the matrix
//   0x8 KBS_irq    (8 bits) bit 0 press, bit 1 release, bit 2 error: a bit reads 0 while
//                  its event is pending; writing a 1 re-arms that event (7 re-arms all)
// The source is asserted while an event is pending whose interrupt is enabled.
//
// Scanning: a change of the matrix is seen one debounce time after the last change
// (a bounce shorter than that is never seen). When the keys now held include one that
// was not held, the press event is latched; when one that was held is open now, the
// release event; both when both happened. The status register then shows the keys held.
//
// What drivers rely on: the status holding the keys held at the latest event, the
// pending bits reading 0 until re-armed, the line staying asserted while an enabled event
// is pending (a masked source is taken when unmasked).
//
// Left out: the scanner's clock (it scans whatever the clock unit says), the translated
// key codes of the hardware's other modes, ghost-key detection (the error event comes
// only from the fault knob).
#include <array>

#include "chip/intc.h"
#include "chip/kbs.h"
#include "chip/kbs_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u8 kPress = 0x1;
constexpr u8 kRelease = 0x2;
constexpr u8 kError = 0x4;

struct Scanner {
  u8 ctrl = 0;
  u16 status = 0;      // rows and columns of the keys the scanner last saw
  u32 seen = 0;        // one bit per matrix position (row * 5 + column), as last seen
  u8 pending = 0;      // kPress | kRelease | kError
  bool error_asked = false;
  VtimeEventId scan = 0;
  u32 presses = 0;
  u32 releases = 0;
};

Scanner g_kbs;
u32 g_matrix = 0;  // the switches: the outside world's, kept over resets

u32 bit_of(u32 row, u32 column) {
  if (row >= KBS_MODEL_ROWS || column >= KBS_MODEL_COLUMNS) {
    machine_fatal("kbs: no key at row %u, column %u of the 5 x 5 matrix", row, column);
  }
  return 1u << (row * KBS_MODEL_COLUMNS + column);
}

u16 status_of(u32 keys) {
  u16 rows = 0;
  u16 columns = 0;
  for (u32 r = 0; r < KBS_MODEL_ROWS; ++r) {
    for (u32 c = 0; c < KBS_MODEL_COLUMNS; ++c) {
      if ((keys & (1u << (r * KBS_MODEL_COLUMNS + c))) != 0) {
        rows = static_cast<u16>(rows | (1u << r));
        columns = static_cast<u16>(columns | (1u << c));
      }
    }
  }
  return static_cast<u16>(rows | (columns << 5));
}

void update_line() {
  const u8 enabled = static_cast<u8>(g_kbs.ctrl & (kPress | kRelease | kError));
  intc_model_set_source(IRQ_SRC_KBS, (g_kbs.pending & enabled) != 0);
}

void scan(void*) {
  g_kbs.scan = 0;
  const u32 now = g_matrix;
  u8 events = 0;
  if ((now & ~g_kbs.seen) != 0) events |= kPress;
  if ((g_kbs.seen & ~now) != 0) events |= kRelease;
  if (g_kbs.error_asked) events |= kError;
  g_kbs.error_asked = false;
  g_kbs.seen = now;
  g_kbs.status = status_of(now);
  if ((events & kPress) != 0) ++g_kbs.presses;
  if ((events & kRelease) != 0) ++g_kbs.releases;
  g_kbs.pending = static_cast<u8>(g_kbs.pending | events);
  update_line();
}

// Every change of the matrix restarts the debounce time.
void schedule_scan() {
  if (g_kbs.scan != 0) vtime_cancel(g_kbs.scan);
  g_kbs.scan = vtime_schedule_in(kbs_model_debounce_ns(), scan, nullptr, "kbs-scan");
}

u32 kbs_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x0: return g_kbs.ctrl;
    case 0x4: return g_kbs.status;
    case 0x8: return static_cast<u8>(~g_kbs.pending & 0x7u);
    default: chip_bad_access("kbs", "read", offset, width);
  }
}

void kbs_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x0: g_kbs.ctrl = static_cast<u8>(value & 0x3F); break;
    case 0x4: return;  // status: read only
    case 0x8: g_kbs.pending = static_cast<u8>(g_kbs.pending & ~value & 0x7u); break;
    default: chip_bad_access("kbs", "write", offset, width);
  }
  update_line();
}

constexpr BusDeviceOps kKbsOps = {kbs_read, kbs_write};

// A reset forgets what the scanner saw: keys still held are seen afresh (as presses).
void kbs_reset(void*) {
  g_kbs = Scanner{};
  update_line();
  if (g_matrix != 0) schedule_scan();
}

}  // namespace

void kbs_model_init() {
  bus_map(KBS_MODEL_BASE, 0x1000, &kKbsOps, nullptr, "kbs");
  machine_add_reset_hook(kbs_reset, nullptr);
}

void kbs_model_set_key(u32 row, u32 column, bool down) {
  const u32 bit = bit_of(row, column);
  const u32 before = g_matrix;
  g_matrix = down ? g_matrix | bit : g_matrix & ~bit;
  if (g_matrix != before) schedule_scan();
}

bool kbs_model_key(u32 row, u32 column) { return (g_matrix & bit_of(row, column)) != 0; }

void kbs_model_release_all() {
  if (g_matrix == 0) return;
  g_matrix = 0;
  schedule_scan();
}

void kbs_model_inject_error() {
  g_kbs.error_asked = true;
  schedule_scan();
}

u32 kbs_model_press_events() { return g_kbs.presses; }
u32 kbs_model_release_events() { return g_kbs.releases; }

u64 kbs_model_debounce_ns() {
  u32 field = (g_kbs.ctrl >> 3) & 7u;
  if (field == 0) field = 1;
  return field * 4 * VTIME_NS_PER_MS;
}
