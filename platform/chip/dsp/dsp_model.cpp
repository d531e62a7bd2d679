// DSP model: the signal processor beside the system processor, as the hardware layer
// drives it.
//
// Faces on the processor's bus:
//   DPRAM   2,048 16-bit words at 0x60000000 (the DPRAM arena): the processor and the DSP
//           share it; locations are byte offsets from the base.
//   FRU     the flag register unit at 0x60101000 (32-bit slots, 16 bits used): 0x00..0x0C
//           FRU_sc0..FRU_sc3, processor-to-DSP flags, set by writing 1s and cleared by the
//           DSP when it takes what they announce; 0x10..0x1C FRU_dsp0..FRU_dsp3, DSP-to-
//           processor flags, set by the DSP and cleared by writing the complement of the
//           bit (a 0 clears, a 1 leaves).
//   PIO     the parallel port at 0x60100000 (chip/pio.h): the DSP stands behind it in the
//           companion's place, taking the processor's words and answering on it.
//   reset   bit 2 of the reset unit's control (0x50503000) holds the DSP in reset while 0.
//   frames  the time base calls the DSP at every frame start (TBU_con bit 9) and at its
//           FINT1 position TBU_f1dsp (bit 10); the program's work there is not modelled
//           beyond counting it (results are published at the frame start, before FINT1).
//
// Out of reset the boot loader runs (dsp_boot.cpp); once a downloaded image is started,
// the program takes parallel-port commands:
//   0x4001 transfer by the block at DPRAM 0x08 {kind, count, 0, DSP data address, processor
//          address low, high}: kind 2 copies count words from the processor's memory into
//          DSP data memory, kind 3 the other way
//   0x1001 RF interface set-up and 0x1002 a direct RF register write: the request at DPRAM
//          0x6BC (control word), 0x6BE and 0x6C0 (the 24-bit register word split as in the
//          event-list areas) is recorded as a write to the transceiver
//   0x4002 sleep, 0x4003 wake-up; a sleeping program still takes direct RF register writes
//          (the processor sets the transceiver's sleep register after the DSP's sleep and
//          back before its wake-up), any other word is an error
//   0x2003 the speech counters into DPRAM 0x654/0x656 (dsp_audio.cpp)
// Each command ends with FRU_dsp2 bit 0 (acknowledge, the DSP ready for the next one).
// Another word is a DSP error: its code at DPRAM 0x7FC with FRU_dsp2 bit 12.
//
// Events: a DSP-to-processor flag raised in FRU_dsp2 whose bit is set in the event mask's
// low half (DPRAM 0x04), or in FRU_dsp3 with its bit in the high half (DPRAM 0x06), also
// puts a word on the parallel port (the raised bits), which raises the PIO interrupt when
// its read interrupt is enabled. A masked flag is only a flag.
//
// Memories survive a reset of the DSP (a RAM read-out after a fatal error relies on it)
// but not a reset of the machine. Faults (dsp_backend.h) are injected by tests.
//
// The audio side (audio frames, FRU_sc3 commands, PCM, speech frames, tone generator) is in
// dsp_audio.cpp. Left out: program memory transfers of the running program, timing of the port.
#include <cstring>

#include "chip/pio_backend.h"
#include "chip/timebase_backend.h"
#include "chip/watchdog_backend.h"
#include "chip/model_util.h"
#include "dsp_internal.h"
#include "platform/bus.h"
#include "platform/machine.h"

Dsp g_dsp;

namespace {

constexpr u16 kCmdTransfer = 0x4001;
constexpr u16 kCmdRfSetUp = 0x1001;
constexpr u16 kCmdRfWrite = 0x1002;
constexpr u16 kCmdSleep = 0x4002;
constexpr u16 kCmdWakeUp = 0x4003;
constexpr u16 kCmdSpeechCounters = 0x2003;
constexpr u16 kAcknowledge = 0x0001;  // FRU_dsp2
constexpr u16 kErrorFlag = 0x1000;    // FRU_dsp2
constexpr u32 kErrorCode = 0x7FC;
constexpr u32 kTransferBlock = 0x08;
constexpr u32 kRfRequest = 0x6BC;

u16* dpram() { return static_cast<u16*>(arena_ptr(ARENA_DPRAM)); }

// ---- flag registers ------------------------------------------------------------------------
u32 fru_read(void*, u32 offset, u32 width) {
  if ((offset & 3) != 0 || offset > 0x1C) chip_bad_access("fru", "read", offset, width);
  const u32 reg = (offset >> 2) & 3;
  return offset < 0x10 ? g_dsp.sc[reg] : g_dsp.dsp[reg];
}

void fru_write(void*, u32 offset, u32 value, u32 width) {
  if ((offset & 3) != 0 || offset > 0x1C) chip_bad_access("fru", "write", offset, width);
  const u32 reg = (offset >> 2) & 3;
  if (offset < 0x10) {
    g_dsp.sc[reg] = static_cast<u16>(g_dsp.sc[reg] | value);
    if (g_dsp.state == DSP_RUNNING) dsp_audio_flags_written(reg, static_cast<u16>(value));
  } else {
    g_dsp.dsp[reg] = static_cast<u16>(g_dsp.dsp[reg] & value);
  }
}

constexpr BusDeviceOps kFruOps = {fru_read, fru_write};

// ---- commands of the running program ------------------------------------------------------
void acknowledge() {
  if (!g_dsp.faults.no_acknowledge) dsp_raise(2, kAcknowledge);
}

// Whether [address, address + bytes) lies in the processor's memory.
bool processor_memory(u32 address, u32 bytes) {
  return bytes > 0 && bus_is_memory(address) && bus_is_memory(address + bytes - 1) &&
         address + bytes - 1 >= address;
}

void transfer() {
  const u16 kind = dsp_dpram(kTransferBlock);
  const u32 count = dsp_dpram(kTransferBlock + 2);
  const u32 dsp_address = dsp_dpram(kTransferBlock + 6);
  const u32 address = dsp_dpram32(kTransferBlock + 8);
  if (kind != 2 && kind != 3) {
    dsp_error(DSP_ERR_TRANSFER);
    return;
  }
  if (dsp_address + count > DSP_DATA_PAGE_WORDS || !processor_memory(address, 2 * count)) {
    dsp_error(DSP_ERR_ADDRESS);
    return;
  }
  u8* p = static_cast<u8*>(bus_ptr(address));
  for (u32 i = 0; i < count; ++i) {
    if (kind == 2) {
      g_dsp.data[dsp_address + i] = static_cast<u16>(p[2 * i] | p[2 * i + 1] << 8);
    } else {
      p[2 * i] = static_cast<u8>(g_dsp.data[dsp_address + i]);
      p[2 * i + 1] = static_cast<u8>(g_dsp.data[dsp_address + i] >> 8);
    }
  }
  acknowledge();
}

void program_word(u16 word) {
  if (g_dsp.state == DSP_SLEEPING && word != kCmdWakeUp && word != kCmdRfWrite) {
    dsp_error(DSP_ERR_COMMAND);
    return;
  }
  switch (word) {
    case kCmdTransfer: transfer(); return;
    case kCmdRfSetUp:
    case kCmdRfWrite:
      dsp_record_rf(timebase_model_frames(), 0, word, 0, dsp_dpram(kRfRequest + 2), dsp_dpram(kRfRequest + 4));
      acknowledge();
      return;
    case kCmdSleep:
      g_dsp.state = DSP_SLEEPING;
      acknowledge();
      return;
    case kCmdWakeUp:
      g_dsp.state = DSP_RUNNING;
      acknowledge();
      return;
    case kCmdSpeechCounters:
      dsp_audio_counters();
      acknowledge();
      return;
    default: dsp_error(DSP_ERR_COMMAND); return;
  }
}

void on_word(u16 word) {
  switch (g_dsp.state) {
    case DSP_HELD:
    case DSP_STOPPED: return;  // nobody listens
    case DSP_BOOT: dsp_boot_word(word); return;
    case DSP_RUNNING:
    case DSP_SLEEPING: program_word(word); return;
  }
}

// ---- reset and frames --------------------------------------------------------------------
void on_reset_line(bool held) {
  if (held) {
    g_dsp.state = DSP_HELD;
    std::memset(g_dsp.sc, 0, sizeof g_dsp.sc);
    std::memset(g_dsp.dsp, 0, sizeof g_dsp.dsp);
    dsp_radio_reset();
    return;
  }
  if (g_dsp.state != DSP_HELD) return;
  // The boot loader marks the firmware version words as its own until a program starts.
  dsp_dpram_set(0x00, 0);
  dsp_dpram_set(0x02, 0);
  g_dsp.state = DSP_BOOT;
  dsp_boot_reset();
}

void on_frame() {
  if (g_dsp.state != DSP_RUNNING) return;
  dsp_radio_frame();
  dsp_audio_frame();
}
void on_fint1() {
  if (g_dsp.state == DSP_RUNNING) ++g_dsp.fint1_count;
}
constexpr TimebaseDspLines kLines = {on_frame, on_fint1};

void dsp_machine_reset(void*) {
  g_dsp = Dsp{};
  std::memset(dpram(), 0, DSP_DPRAM_WORDS * 2);
  dsp_radio_reset();
  dsp_radio_clear_records();
  dsp_audio_reset();
}

}  // namespace

// ---- shared by the model's files ------------------------------------------------------------
u16 dsp_dpram(u32 offset) { return dpram()[(offset / 2) % DSP_DPRAM_WORDS]; }
void dsp_dpram_set(u32 offset, u16 value) { dpram()[(offset / 2) % DSP_DPRAM_WORDS] = value; }
u32 dsp_dpram32(u32 offset) { return dsp_dpram(offset) | static_cast<u32>(dsp_dpram(offset + 2)) << 16; }

void dsp_send_word(u16 word) { pio_model_companion_send(std::span<const u16>(&word, 1)); }

void dsp_raise(u32 reg, u16 bits) {
  g_dsp.dsp[reg] = static_cast<u16>(g_dsp.dsp[reg] | bits);
  u16 mask = 0;
  if (reg == 2) mask = dsp_dpram(0x04);
  if (reg == 3) mask = dsp_dpram(0x06);
  if ((mask & bits) != 0) dsp_send_word(static_cast<u16>(mask & bits));
}

void dsp_take(u32 reg, u16 bits) { g_dsp.sc[reg] = static_cast<u16>(g_dsp.sc[reg] & ~bits); }

void dsp_error(u16 code) {
  dsp_dpram_set(kErrorCode, code);
  dsp_raise(2, kErrorFlag);
}

// ---- faces -------------------------------------------------------------------------------------
void dsp_model_init() {
  bus_map(FRU_MODEL_BASE, 0x20, &kFruOps, nullptr, "fru");
  pio_model_companion_set_script(on_word);
  watchdog_model_connect_dsp_reset(on_reset_line);
  timebase_model_connect_dsp(&kLines);
  machine_add_reset_hook(dsp_machine_reset, nullptr);
}

DspState dsp_model_state() { return g_dsp.state; }
u16 dsp_model_program_word(u32 address) { return g_dsp.program.at(address); }
u16 dsp_model_data_word(u32 address) { return g_dsp.data.at(address); }
void dsp_model_set_faults(const DspFaults& faults) { g_dsp.faults = faults; }
void dsp_model_raise_error(u16 code) { dsp_error(code); }
u32 dsp_model_fint1_count() { return g_dsp.fint1_count; }
void dsp_model_raise(u32 reg, u16 bits) { dsp_raise(reg & 3u, bits); }
void dsp_model_take(u32 reg, u16 bits) { dsp_take(reg & 3u, bits); }
