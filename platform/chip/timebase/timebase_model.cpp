// TDMA time base model (base 0x50501000): the frame counter, the two frame interrupts of
// the system processor, FINT0 (source 20) and FINT1 (source 21), and the DSP's two frame
// interrupts.
//
// Registers implemented (32-bit slots):
//   0x00 qbc     frame counter, read only: 0 at the start of a frame, counting four
//                units per quarter bit (1083.3 quarter bits per millisecond) up to
//                4 * (frame length) - 1
//   0x04 sqbcInc read back (the counter always runs at its nominal rate)
//   0x08 con     control: bit 5 FINT0 enabled, bit 6 FINT1 enabled (system processor);
//                bits 9 and 10 the same for the DSP. Bits 7 and 8 are the FINT0 and FINT1
//                event flags: they read 1 while the event is pending; writing 0 to a flag
//                acknowledges its event, writing 1 leaves it. Bit 3 inserts and bit 4
//                extracts one count (one quarter bit) in the running frame: written 1, the
//                running frame becomes one quarter bit longer (shorter); the bit reads 1
//                until that frame ends (writing it again in the same frame changes nothing
//                more). The other bits read back.
//   0x0C flr     frame length in quarter bits (5000)
//   0x10 f1sc    FINT1 position in the frame, in quarter bits (no FINT1 when >= flr)
//   0x14 f1dsp   the DSP's FINT1 position, in quarter bits (none when >= flr)
// A frame is flr quarter bits of 12/13 us: 5000 make 60/13 ms = 4615384.6 ns. Frame
// boundaries are accumulated in units of 1/13 ns, so frame k starts at exactly
// k * 60000000 / 13 ns (rounded up to the ns) however long the run: no drift. A new
// frame length applies from the next frame. At each frame start the FINT0 flag is set;
// at f1sc the FINT1 flag. Source 20 is asserted while the FINT0 flag and bit 5 are set,
// source 21 while the FINT1 flag and bit 6 are set. The unit runs from reset.
//
// The DSP's interrupts are calls into the DSP model (timebase_model_connect_dsp): its
// frame interrupt at every frame start while bit 9 is set, its FINT1 at f1dsp while bit 10
// is set. They need no acknowledge.
//
// What drivers rely on: the frame interrupt every 4.615 ms with its acknowledge, FINT1
// at its position, and a counter that advances 1083 units per millisecond after
// division by 4 and wraps at 5000 (busy waits).
//
// While the power-down unit has stopped the 13 MHz domain (a counted sleep or stop), the
// frames go on in time but raise no frame interrupt, the DSP's neither.
//
// Left out: the sub-quarter-bit increment, frame-length changes inside a frame other than
// the one-count insert and extract.
#include "chip/chip.h"
#include "chip/intc.h"
#include "chip/model_util.h"
#include "chip/timebase.h"
#include "chip/timebase_backend.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kConInsert = 1u << 3;
constexpr u32 kConExtract = 1u << 4;
constexpr u32 kConFint0Enable = 1u << 5;
constexpr u32 kConFint1Enable = 1u << 6;
constexpr u32 kConFint0Flag = 1u << 7;
constexpr u32 kConFint1Flag = 1u << 8;
constexpr u32 kConDspFint0Enable = 1u << 9;
constexpr u32 kConDspFint1Enable = 1u << 10;
constexpr u64 kT13PerCounterUnit = CHIP_T13_PER_QUARTER_BIT / 4;

struct Timebase {
  u32 sqbc_inc = 8666666;
  u32 con = 4480 & ~(kConFint0Flag | kConFint1Flag);
  u32 flr = 5000;
  u32 f1sc = 0x3FFF;
  u32 f1dsp = 0x3FFF;
  bool fint0 = false;  // event flags
  bool fint1 = false;
  u64 frame_start_t13 = 0;
  u64 frame_len_t13 = 5000 * CHIP_T13_PER_QUARTER_BIT;  // length of the current frame
  u64 frames = 0;
  u32 fint1_count = 0;
  bool clock_stopped = false;  // the 13 MHz domain stopped by the power-down unit
  u32 adjust = 0;              // kConInsert or kConExtract applied to the running frame
  VtimeEventId frame_event = 0;
  VtimeEventId fint1_event = 0;
  VtimeEventId dsp_fint1_event = 0;
};

Timebase g_tb;
const TimebaseDspLines* g_dsp = nullptr;  // survives resets: the board's wiring

void update_lines() {
  intc_model_set_source(IRQ_SRC_TBU_FINT0, g_tb.fint0 && (g_tb.con & kConFint0Enable) != 0);
  intc_model_set_source(IRQ_SRC_TBU_FINT1, g_tb.fint1 && (g_tb.con & kConFint1Enable) != 0);
}

void on_fint1(void*) {
  g_tb.fint1_event = 0;
  if (g_tb.clock_stopped) return;
  g_tb.fint1 = true;
  ++g_tb.fint1_count;
  update_lines();
}

void on_dsp_fint1(void*) {
  g_tb.dsp_fint1_event = 0;
  if (g_tb.clock_stopped || (g_tb.con & kConDspFint1Enable) == 0) return;
  if (g_dsp != nullptr) g_dsp->fint1();
}

// Schedules an event at `position` quarter bits into the running frame, unless the
// position lies beyond the frame or has already passed.
void schedule_in_frame(VtimeEventId* event, u32 position, VtimeEventFn fn, const char* name) {
  if (*event != 0) vtime_cancel(*event);
  *event = 0;
  if (position >= g_tb.flr) return;
  const u64 at = g_tb.frame_start_t13 + position * CHIP_T13_PER_QUARTER_BIT;
  if (chip_t13_to_ns_ceil(at) < vtime_now_ns()) return;  // already passed in this frame
  *event = vtime_schedule_at(chip_t13_to_ns_ceil(at), fn, nullptr, name);
}

void schedule_fint1() { schedule_in_frame(&g_tb.fint1_event, g_tb.f1sc, on_fint1, "tbu fint1"); }
void schedule_dsp_fint1() { schedule_in_frame(&g_tb.dsp_fint1_event, g_tb.f1dsp, on_dsp_fint1, "tbu dsp fint1"); }

void on_frame(void*);

void schedule_frame_end() {
  if (g_tb.frame_event != 0) vtime_cancel(g_tb.frame_event);
  g_tb.frame_event =
      vtime_schedule_at(chip_t13_to_ns_ceil(g_tb.frame_start_t13 + g_tb.frame_len_t13), on_frame, nullptr, "tbu frame");
}

void on_frame(void*) {
  g_tb.frame_event = 0;
  g_tb.frame_start_t13 += g_tb.frame_len_t13;
  g_tb.frame_len_t13 = g_tb.flr * CHIP_T13_PER_QUARTER_BIT;
  g_tb.adjust = 0;
  ++g_tb.frames;
  if (!g_tb.clock_stopped) g_tb.fint0 = true;
  update_lines();
  schedule_fint1();
  schedule_dsp_fint1();
  schedule_frame_end();
  if (!g_tb.clock_stopped && (g_tb.con & kConDspFint0Enable) != 0 && g_dsp != nullptr) g_dsp->frame();
}

// One count inserted (+1) or extracted (-1) in the running frame, once per frame.
void adjust_frame(u32 bit) {
  if (g_tb.adjust != 0) return;
  const u64 now_t13 = vtime_now_ns() * CHIP_T13_PER_NS;
  const u64 end = g_tb.frame_start_t13 + g_tb.frame_len_t13;
  if (bit == kConExtract && end - CHIP_T13_PER_QUARTER_BIT < now_t13) return;  // too late in the frame
  g_tb.adjust = bit;
  if (bit == kConInsert) {
    g_tb.frame_len_t13 += CHIP_T13_PER_QUARTER_BIT;
  } else {
    g_tb.frame_len_t13 -= CHIP_T13_PER_QUARTER_BIT;
  }
  schedule_frame_end();
}

u32 counter() {
  const u64 elapsed = vtime_now_ns() * CHIP_T13_PER_NS - g_tb.frame_start_t13;
  const u64 units = elapsed / kT13PerCounterUnit;
  const u64 last = g_tb.frame_len_t13 / kT13PerCounterUnit - 1;
  return static_cast<u32>(units < last ? units : last);
}

u32 tbu_read(void*, u32 offset, u32 width) {
  switch (offset) {
    case 0x00: return counter();
    case 0x04: return g_tb.sqbc_inc;
    case 0x08:
      return g_tb.con | g_tb.adjust | (g_tb.fint0 ? kConFint0Flag : 0) | (g_tb.fint1 ? kConFint1Flag : 0);
    case 0x0C: return g_tb.flr;
    case 0x10: return g_tb.f1sc;
    case 0x14: return g_tb.f1dsp;
    default: chip_bad_access("tbu", "read", offset, width);
  }
}

void tbu_write(void*, u32 offset, u32 value, u32 width) {
  switch (offset) {
    case 0x00: return;  // counter: read only
    case 0x04: g_tb.sqbc_inc = value; return;
    case 0x08:
      if ((value & kConFint0Flag) == 0) g_tb.fint0 = false;
      if ((value & kConFint1Flag) == 0) g_tb.fint1 = false;
      g_tb.con = value & 0xFFFF & ~(kConFint0Flag | kConFint1Flag | kConInsert | kConExtract);
      if ((value & kConInsert) != 0) adjust_frame(kConInsert);
      if ((value & kConExtract) != 0) adjust_frame(kConExtract);
      update_lines();
      return;
    case 0x0C:
      if ((value & 0xFFFF) == 0) machine_fatal("tbu: frame length 0");
      g_tb.flr = value & 0xFFFF;
      return;
    case 0x10:
      g_tb.f1sc = value & 0xFFFF;
      schedule_fint1();
      return;
    case 0x14:
      g_tb.f1dsp = value & 0xFFFF;
      schedule_dsp_fint1();
      return;
    default: chip_bad_access("tbu", "write", offset, width);
  }
}

constexpr BusDeviceOps kTbuOps = {tbu_read, tbu_write};

void tbu_reset(void*) {
  g_tb = Timebase{};
  g_tb.frame_start_t13 = vtime_now_ns() * CHIP_T13_PER_NS;
  g_tb.frame_event =
      vtime_schedule_at(chip_t13_to_ns_ceil(g_tb.frame_start_t13 + g_tb.frame_len_t13), on_frame, nullptr, "tbu frame");
  update_lines();
}

}  // namespace

void timebase_model_init() {
  bus_map(TBU_MODEL_BASE, 0x1000, &kTbuOps, nullptr, "tbu");
  machine_add_reset_hook(tbu_reset, nullptr);
}

u64 timebase_model_frames() { return g_tb.frames; }
u64 timebase_model_frame_start_ns() { return chip_t13_to_ns_ceil(g_tb.frame_start_t13); }
u32 timebase_model_fint1_count() { return g_tb.fint1_count; }
u64 timebase_model_frame_start_t13() { return g_tb.frame_start_t13; }
void timebase_model_connect_dsp(const TimebaseDspLines* lines) { g_dsp = lines; }
void timebase_model_set_clock_stopped(bool stopped) { g_tb.clock_stopped = stopped; }
