// The NOR flash chip driver (see storage/dfd.h).
//
// Load: one call per half-word (byte writes of the file system), one per page (page
// writes, 16 write-buffer pieces of 32 half-words for a 512-byte page), one per erase.
//
// Beyond the chip's command set as the driver's design gives it, these keep a failing
// chip from hanging the caller or passing for a success, and a bad address from reaching
// what lies beside the window:
// * every busy-wait poll is bounded in virtual time (storage/dfd.h) and answers 2 then;
// * a buffer piece never crosses a 32-word line of the write buffer, which the chip
//   would refuse;
// * a buffer program whose status shows an abort (DQ1) or a failure (DQ5) answers 2;
// * after a failed word program the chip gets a reset command, so that it reads its
//   array again;
// * a data write that reaches outside the window writes nothing at all, not even the
//   block-unlock cycle (its pieces would otherwise program the part inside).
#include "storage/dfd.h"

#include "drivers/dpw.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_services.h"
#include "storage/fmm.h"
#include "trace/trace.h"

namespace {

constexpr u16 DQ7 = 0x80, DQ6 = 0x40, DQ5 = 0x20, DQ1 = 0x02;
constexpr u64 kProgramPollNs = 1000;            // 1 us between two looks at a program
constexpr u64 kErasePollNs = 1000 * 1000;       // 1 ms between two looks at a waited erase

void wr(u32 address, u16 value) { hw_write16(address, value); }
u16 rd(u32 address) { return hw_read16(address); }

bool toggling(u16 a, u16 b) { return ((a ^ b) & DQ6) != 0; }

void reset_command() {
  wr(DFD_C1, 0xAA);
  wr(DFD_C2, 0x55);
  wr(DFD_C1, 0xF0);
}

// The block-unlock cycle before a program: 0x60 twice to C1, then to the target rounded
// down to 256 bytes plus 0x84.
void unlock_for_program(u32 target) {
  wr(DFD_C1, 0x60);
  wr(DFD_C1, 0x60);
  wr((target & ~0xFFu) + 0x84, 0x60);
}

void erase_command(u32 sector) {
  wr(DFD_C1, 0xAA);
  wr(DFD_C2, 0x55);
  wr(DFD_C1, 0x80);
  wr(DFD_C1, 0xAA);
  wr(DFD_C2, 0x55);
  wr(sector, 0x30);
}

// The erase with its unlock writes (0x60 to C1, C2 and the sector address with 0x84 set),
// the command cycles with all interrupts masked.
void issue_erase(u32 sector) {
  wr(DFD_C1, 0x60);
  wr(DFD_C2, 0x60);
  wr(sector | 0x84, 0x60);
  const u32 saved = mc_rtk_save_disable_all_int();
  erase_command(sector);
  mc_rtk_restore_all_int(saved);
}

void set_flash_veto(bool on) {
  if (on) {
    dpw_SetSleepBits(DPW_SLEEP_FLASH);
  } else {
    dpw_ClearSleepBits(DPW_SLEEP_FLASH);
  }
}

// Polls a word program until DQ6 stops toggling: 1 when the word then reads as `value`.
u8 poll_word(u32 address, u16 value) {
  for (u64 waited = 0; waited <= DFD_WORD_PROGRAM_BOUND_NS; waited += kProgramPollNs) {
    u16 a = rd(address), b = rd(address);
    if (toggling(a, b) && (b & DQ5) != 0) {
      a = rd(address);
      b = rd(address);
      if (toggling(a, b)) return DFD_FAILED;
    }
    if (!toggling(a, b)) return rd(address) == value ? DFD_DONE : DFD_FAILED;
    cpu_delay_ns(kProgramPollNs);
  }
  return DFD_FAILED;
}

// Polls the last half-word of a buffer piece until DQ6 stops toggling.
u8 poll_buffer(u32 last) {
  for (u64 waited = 0; waited <= DFD_BUFFER_PROGRAM_BOUND_NS; waited += kProgramPollNs) {
    u16 a = rd(last), b = rd(last);
    if (!toggling(a, b)) return DFD_DONE;
    if ((b & DQ1) != 0) return DFD_FAILED;  // the chip aborted the buffer
    if ((b & DQ5) != 0) {
      a = rd(last);
      b = rd(last);
      if (toggling(a, b)) return DFD_FAILED;
      return DFD_DONE;
    }
    cpu_delay_ns(kProgramPollNs);
  }
  return DFD_FAILED;
}

bool outside(u32 sector) { return sector < DFD_WINDOW_BASE || sector > DFD_WINDOW_LAST; }

}  // namespace

u8 dfd0_30invalidRange(u32 address, u32 length) {
  const u64 first = address;
  const u64 last = length == 0 ? first : first + 2ull * length - 1;
  return first < DFD_WINDOW_BASE || last > DFD_WINDOW_LAST ? 1 : 0;
}

u8 dfd0_0WriteWordFlash(u32 address, u16 value) {
  if (dfd0_30invalidRange(address, 1) != 0 || (address & 1) != 0) return DFD_FAILED;
  if ((value & u16(~rd(address))) != 0) return DFD_FAILED;  // a bit would go from 0 to 1
  unlock_for_program(address);
  const u32 saved = mc_rtk_save_disable_all_int();
  wr(DFD_C1, 0xAA);
  wr(DFD_C2, 0x55);
  wr(DFD_C1, 0xA0);
  wr(address, value);
  mc_rtk_restore_all_int(saved);
  cpu_delay_ns(10 * DFD_LOOP_TURN_NS);
  const u8 r = poll_word(address, value);
  if (r != DFD_DONE) reset_command();
  return r;
}

u8 dfd0_1WriteDataFlash(u32 address, const u8* source, u32 length) {
  din2_29StartWDTimer();
  return dfd19_11Write32WordBufferProgrammingFlash(address, source, length);
}

u8 dfd19_11Write32WordBufferProgrammingFlash(u32 address, const u8* source, u32 length) {
  // Nothing, not even the unlock cycle, is written when any of it lies outside the window.
  if ((address & 1) != 0 || dfd0_30invalidRange(address, length) != 0) return DFD_FAILED;
  unlock_for_program(address);
  u32 unlocked_sector = address / 0x20000;
  u32 done = 0;
  while (done < length) {
    const u32 start = address + 2 * done;
    // Up to 32 half-words, never across a line of the write buffer.
    const u32 room = 32 - ((start >> 1) & 31);
    const u32 n = length - done < room ? length - done : room;
    if (dfd0_30invalidRange(start, n) != 0) return DFD_FAILED;
    if (start / 0x20000 != unlocked_sector) {
      unlock_for_program(start);
      unlocked_sector = start / 0x20000;
    }
    u16 words[32];
    const u8* in = source + 2 * done;
    for (u32 i = 0; i < n; i++) words[i] = u16(in[2 * i] | (in[2 * i + 1] << 8));
    const u32 saved = mc_rtk_save_disable_all_int();
    wr(DFD_C1, 0xAA);
    wr(DFD_C2, 0x55);
    wr(start, 0x25);
    wr(start, u16(n - 1));
    mc_rtk_restore_all_int(saved);
    for (u32 i = 0; i < n; i++) wr(start + 2 * i, words[i]);
    wr(start, 0x29);
    cpu_delay_ns(50 * DFD_LOOP_TURN_NS);
    const u8 r = poll_buffer(start + 2 * (n - 1));
    reset_command();
    if (r != DFD_DONE) {
      tra1_3trace(FMM_PROCESS, "dfd buffer program at 0x%08X failed", start);
      return DFD_FAILED;
    }
    done += n;
  }
  return DFD_DONE;
}

void dfd0_2StartEraseSector(u32 sector) {
  set_flash_veto(true);
  if (outside(sector)) {
    din3_0GeneralDefense(DIN_FATAL, DFD_FATAL_ERASE_RANGE, 0, 0);
    return;
  }
  issue_erase(sector);
}

u8 dfd0_3CheckEraseSector(u32 sector) {
  u8 r;
  const u16 first = rd(sector);
  if ((first & DQ7) != 0) {
    r = DFD_DONE;
  } else if ((first & DQ5) == 0) {
    r = DFD_FAILED;  // still busy
  } else if (rd(sector) == 0xFFFF) {
    r = DFD_DONE;
  } else {
    wr(sector, 0xF0);
    r = DFD_ERASE_ERROR;
  }
  set_flash_veto(false);
  return r;
}

u8 dfd0_4StartAndCheckEraseBlock(u32 sector) {
  din2_29StartWDTimer();
  if (outside(sector)) {
    din3_0GeneralDefense(DIN_FATAL, DFD_FATAL_WAIT_ERASE_RANGE, 0, 0);
    return DFD_FAILED;
  }
  issue_erase(sector);
  for (u64 waited = 0; waited <= DFD_ERASE_BOUND_NS; waited += kErasePollNs) {
    u16 a = rd(sector), b = rd(sector);
    if (!toggling(a, b) && b == 0xFFFF) return DFD_DONE;
    if (!toggling(a, b) && (b & DQ5) != 0) {
      a = rd(sector);
      b = rd(sector);
      if (!toggling(a, b) && b != 0xFFFF) {
        const u32 saved = mc_rtk_save_disable_all_int();
        erase_command(sector);
        mc_rtk_restore_all_int(saved);
      }
    }
    cpu_delay_ns(kErasePollNs);
  }
  wr(sector, 0xF0);
  return DFD_FAILED;
}

void dfd0_5GetFlashInfo(u16* maker, u16* device) { dfd19_6GetFlashTypeLegacy(maker, device); }

void dfd19_6GetFlashTypeLegacy(u16* maker, u16* device) {
  const u32 saved = mc_rtk_save_disable_all_int();
  wr(DFD_C1, 0xAA);
  wr(DFD_C2, 0x55);
  wr(DFD_C1, 0x90);
  *maker = rd(DFD_WINDOW_BASE);
  *device = rd(DFD_WINDOW_BASE + 2);
  wr(DFD_WINDOW_BASE, 0xF0);
  wr(DFD_WINDOW_BASE, 0xFF);
  mc_rtk_restore_all_int(saved);
}
