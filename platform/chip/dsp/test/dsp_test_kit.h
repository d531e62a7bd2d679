// Test support for the DSP model: the hardware layer's side of the parallel port, the
// flag registers and the boot, driven through the register bus as the hardware layer
// drives them.
#pragma once

#include <vector>

#include "board/test_machine.h"
#include "chip/dsp.h"
#include "chip/dsp_backend.h"
#include "chip/dsp_image.h"
#include "chip/pio.h"
#include "chip/timebase.h"
#include "chip/timebase_backend.h"
#include "chip/watchdog.h"

namespace dsp_test {

constexpr u32 kPioStatus = PIO_MODEL_BASE + 0x00;
constexpr u32 kPioIn = PIO_MODEL_BASE + 0x04;
constexpr u32 kPioOut = PIO_MODEL_BASE + 0x08;
constexpr u32 kPolls = 10000;

inline u32 fru_sc(u32 i) { return FRU_MODEL_BASE + 4 * i; }
inline u32 fru_dsp(u32 i) { return FRU_MODEL_BASE + 0x10 + 4 * i; }
inline u16& dp(u32 offset) { return static_cast<u16*>(bus_ptr(DSP_DPRAM_BASE))[offset / 2]; }

// The port primitives: at most 10,000 polls, one microsecond apart.
inline bool pio_send(u16 word) {
  for (u32 i = 0; i < kPolls; ++i) {
    if ((hw_read32(kPioStatus) & 1u) != 0) {
      dp(0x654) = word;
      hw_write32(kPioOut, word);
      return true;
    }
    cpu_delay_ns(1000);
  }
  return false;
}
inline bool pio_take(u16* word) {
  for (u32 i = 0; i < kPolls; ++i) {
    if ((hw_read32(kPioStatus) & 2u) != 0) {
      *word = static_cast<u16>(hw_read32(kPioIn));
      return true;
    }
    cpu_delay_ns(1000);
  }
  return false;
}
inline void pio_send_all(std::initializer_list<u16> words) {
  for (u16 w : words) pio_send(w);
}
inline bool wait_flag(u32 reg, u16 bit) {
  for (u32 i = 0; i < kPolls; ++i) {
    if ((hw_read32(reg) & bit) != 0) return true;
    cpu_delay_ns(1000);
  }
  return false;
}

// The reset unit's bit 2 down and up again.
inline void reset_dsp() {
  const u32 con = hw_read32(WDRU_MODEL_BASE);
  hw_write32(WDRU_MODEL_BASE, con & ~4u);
  cpu_delay_ns(1000);
  hw_write32(WDRU_MODEL_BASE, con | 4u);
}

inline u32 query(u32 error) {
  u16 answer = 0;
  pio_send(11);
  if (!pio_take(&answer)) return 0xE701008E;
  return answer == DSP_BOOT_VERSION ? 0 : error;
}

inline u32 read_back(u16 command, u16 address, const std::vector<u16>& want, u32 error) {
  pio_send_all({command, address, static_cast<u16>(want.size())});
  for (u32 i = 0; i < want.size(); ++i) {
    u16 w = 0;
    if (!pio_take(&w)) return 0xE701008E;
    if (w != want[i]) return error;
  }
  return 0;
}

// The hardware layer's download and start, as its start-up does it; the error code it
// would report, 0 when the DSP runs and has acknowledged its first command.
inline u32 download() {
  reset_dsp();
  for (u32 i = 0; i < 4; ++i) hw_write32(fru_dsp(i), 0);
  const std::vector<u16> program = dsp_image_program();
  const std::vector<u16> data = dsp_image_data();
  if (u32 e = query(0xE7010081)) return e;
  pio_send_all({1, 0, static_cast<u16>(program.size())});
  for (u16 w : program) pio_send(w);
  if (u32 e = query(0xE7010082)) return e;
  pio_send_all({2, DSP_IMAGE_DATA_ADDRESS, static_cast<u16>(data.size())});
  for (u16 w : data) pio_send(w);
  if (u32 e = query(0xE7010083)) return e;
  if (u32 e = read_back(5, 0, program, 0xE7010084)) return e;
  if (u32 e = query(0xE7010085)) return e;
  if (u32 e = read_back(6, DSP_IMAGE_DATA_ADDRESS, data, 0xE7010086)) return e;
  if (u32 e = query(0xE7010085)) return e;
  pio_send_all({3, 0});
  if (!wait_flag(fru_dsp(0), 1)) return 0xE7010089;
  hw_write32(fru_dsp(0), 0xFFFE);
  if ((dp(0x00) | static_cast<u32>(dp(0x02)) << 16) != DSP_IMAGE_VERSION) return 0xE7010088;
  u16* scratch = chip_test::arena_new<u16>(16);
  const u32 a = bus_addr(scratch);
  const u16 block[6] = {3, 1, 0, 16, static_cast<u16>(a), static_cast<u16>(a >> 16)};
  for (u32 i = 0; i < 6; ++i) dp(0x08 + 2 * i) = block[i];
  pio_send(0x4001);
  if (!wait_flag(fru_dsp(2), 1)) return 0xE701008A;
  return 0;
}

// The twenty register words of a burst, as the hardware layer fills them: register 0x00
// with the band bits (14..15) in a gain or mode word, the synthesiser register 0x01 and
// the AFC register 0x39.
inline void fill_area(u8 area, u16 band_word, u16 synthesiser, u16 afc = 0x1F00) {
  u16* w = &dp(0x6BC + 40u * area);
  for (u32 i = 0; i < 20; ++i) w[i] = 0;
  w[0] = static_cast<u16>(band_word << 8);
  w[1] = static_cast<u16>(band_word >> 8 | 0x10);
  w[2] = static_cast<u16>((synthesiser & 0xFF) << 8);
  w[3] = static_cast<u16>(0x100 | synthesiser >> 8);
  w[4] = static_cast<u16>(afc << 8);
  w[5] = static_cast<u16>(0x3900 | (afc >> 8 & 0x3F));
}

// Descriptor i: an event list (template offset and length) of `area` at `date`.
inline void put_descriptor(u32 i, u8 area, u8 offset, u8 length, u16 date, u8 usf_mask = 0) {
  dp(0x65C + 6 * i) = static_cast<u16>(area << 13 | length << 8 | offset);
  dp(0x65C + 6 * i + 2) = date;
  dp(0x65C + 6 * i + 4) = usf_mask;
  const u32 mask = (dp(0x658) | static_cast<u32>(dp(0x65A)) << 16) * 2 + 1;
  dp(0x658) = static_cast<u16>(mask);
  dp(0x65A) = static_cast<u16>(mask >> 16);
}
inline void clear_descriptors() {
  dp(0x658) = 0;
  dp(0x65A) = 0;
}

// Lists of the event-list template: {offset, length}.
constexpr u8 kStartRx[2] = {0, 5};
constexpr u8 kStopRx[2] = {10, 3};
constexpr u8 kStartTx[2] = {18, 5};

// Waits for the start of the next frame, plus `qb` quarter bits.
inline void next_frame(u32 qb = 100) {
  const u64 f = timebase_model_frames();
  while (timebase_model_frames() == f) cpu_delay_ns(10000);
  cpu_delay_ns(qb * 12000 / 13);
}

// The DSP's frame interrupts on (the time base's bits 9 and 10).
inline void enable_dsp_frames() { hw_write32(TBU_MODEL_BASE + 0x08, hw_read32(TBU_MODEL_BASE + 0x08) | 0x600); }

}  // namespace dsp_test
