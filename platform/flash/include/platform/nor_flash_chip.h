// The NOR flash chip's bus face: the writable window of the handset's NOR flash on the
// register bus, with the chip's command set, status polling and the time each operation
// takes. The array behind it is a NOR flash model (platform/nor_flash_backend.h), which
// keeps the program and erase rules, wear, power cuts and injected failures.
//
// Commands (16-bit writes; C1 = base + 0xAAA, C2 = base + 0x554, SA = an address in the
// sector concerned):
//   AA@C1 55@C2 A0@C1, then the value at the word      word program
//   AA@C1 55@C2 25@SA, N-1@SA, N words, 29@SA           buffer program of N <= 32 words, all
//                                                       in the 32-word line of the first load
//   AA@C1 55@C2 80@C1 AA@C1 55@C2 30@SA                 sector erase
//   AA@C1 55@C2 90@C1                                   autoselect: the maker code reads at
//                                                       base, the device code at base + 2
//   F0 or FF anywhere (or AA@C1 55@C2 F0@C1)            back to reading the array; ends a
//                                                       failed or aborted operation
//   60@C1, 60@C1 or C2, 60@(an address whose low byte    unlocks the sector that holds that
//   is 0x84)                                            address until the next power-on
// Every sector is locked at power-on; a program or erase of a locked sector fails (DQ5).
//
// Status: while a word or buffer program or a sector erase runs, reads of that sector
// return status, not data: DQ7 the complement of bit 7 of the (last) word programmed (0
// during an erase), DQ6 toggling at every read, DQ5 set once the operation has failed and
// its time is over, DQ3 and a toggling DQ2 during an erase, DQ1 after a buffer abort (a
// count above 32, a load outside the line, a wrong confirm). Reads of other sectors return
// data meanwhile (the chip reads while it writes). A failed or aborted operation keeps
// returning status until a reset command. Commands written while an operation runs are
// ignored. A broken command sequence returns the chip to reading and is reported on
// stderr, as misuse.
//
// What it leaves out: erase suspend and resume, chip erase, the protection registers
// beyond the block-unlock cycle, and the chip's boot sectors (the window is uniform).
#pragma once

#include <vector>

#include "base/types.h"
#include "platform/nor_flash_backend.h"

// The window of the handset's NOR flash that the image programs: 16 sectors of 128 KiB.
constexpr u32 NOR_CHIP_BASE = 0x21E00000;
constexpr u32 NOR_CHIP_SIZE = 0x00200000;
constexpr u32 NOR_CHIP_SECTOR_SIZE = 0x20000;
constexpr u32 NOR_CHIP_BUFFER_WORDS = 32;  // the write buffer: 32 half-words, one aligned line

// The codes autoselect reads.
constexpr u16 NOR_CHIP_MAKER_CODE = 0x00D5;
constexpr u16 NOR_CHIP_DEVICE_CODE = 0x22A5;

// How long each operation keeps the chip busy, in virtual time.
constexpr u64 NOR_CHIP_WORD_PROGRAM_NS = 60 * 1000;        // 60 us
constexpr u64 NOR_CHIP_BUFFER_PROGRAM_NS = 240 * 1000;     // 240 us, whatever the count
constexpr u64 NOR_CHIP_SECTOR_ERASE_NS = 500 * 1000 * 1000;  // 0.5 s

// The machine halts with this code when a program or erase meets the power cut of the
// array behind it (nor_flash_cut_after_writes): the handset loses its supply there.
constexpr u32 NOR_CHIP_HALT_POWER_CUT = 0x504F4646;  // "POFF"

struct NorChip;

struct NorChipStats {
  u64 word_programs;
  u64 buffer_programs;
  u64 buffer_words;      // half-words the buffer programs carried
  u64 erases;
  u64 resets;            // reset commands
  u64 status_reads;      // reads answered with status
  u64 bad_sequences;     // broken command sequences
};

// Maps the chip over `flash` at the flash's base for its size, and registers its power-on
// reset (read mode, every sector locked, nothing running). The flash stays the caller's.
NorChip* nor_chip_create(NorFlash* flash);
void nor_chip_destroy(NorChip* chip);
NorFlash* nor_chip_flash(NorChip* chip);

const NorChipStats& nor_chip_stats(const NorChip* chip);
// The half-word counts of the buffer programs since the statistics were cleared (the
// first 256).
std::vector<u32> nor_chip_buffer_sizes(const NorChip* chip);
void nor_chip_clear_stats(NorChip* chip);

// Fault knob: while set, every program or erase started never ends; DQ6 toggles for ever
// and DQ5 stays clear, and no reset command stops it (only a power-on does).
void nor_chip_stick(NorChip* chip, bool stuck);
// True while an operation runs (or a failed or aborted one waits for its reset).
bool nor_chip_busy(NorChip* chip);
