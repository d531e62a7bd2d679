// The NOR flash chip driver: programs and erases the writable window of the handset's NOR
// flash (0x21E00000 to 0x21FFFFFF: the parameter sectors and the NOR flash file system)
// with the chip's command set, and polls the chip's status bits.
//
// Users: the flash manager FMM (page operations and the legacy store), the section resets
// and the fatal-error handler. It runs in the caller's task and has no lock of its own:
// during normal operation every program and erase goes through FMM. The command cycles
// run with all interrupts masked; the polling runs with them enabled and passes a safe
// point at every turn.
//
// Results (u8): DFD_DONE 1, DFD_FAILED 2 (refused, failed, or a chip that never stops
// toggling within the bound below), DFD_ERASE_ERROR 3 (the erase check found the chip
// reporting an error on DQ5). The chip is left reading its array after every call that
// returns (a reset command ends a failed or aborted operation).
#pragma once

#include "base/types.h"

constexpr u32 DFD_WINDOW_BASE = 0x21E00000;
constexpr u32 DFD_WINDOW_LAST = 0x21FFFFFF;  // last byte of the window
constexpr u32 DFD_C1 = 0x21E00AAA;           // word address 0x555 of the window
constexpr u32 DFD_C2 = 0x21E00554;           // word address 0x2AA

enum t_dfd_Result : u8 {
  DFD_DONE = 1,
  DFD_FAILED = 2,
  DFD_ERASE_ERROR = 3,
};

// Bounds of the busy-wait polls, in virtual time: a chip still toggling after them is
// taken as failed (DFD_FAILED). Each is many times the operation's longest time.
constexpr u64 DFD_WORD_PROGRAM_BOUND_NS = 10ull * 1000 * 1000;         // 10 ms
constexpr u64 DFD_BUFFER_PROGRAM_BOUND_NS = 50ull * 1000 * 1000;       // 50 ms per piece
constexpr u64 DFD_ERASE_BOUND_NS = 10ull * 1000 * 1000 * 1000;         // 10 s, reissues included
constexpr u64 DFD_LOOP_TURN_NS = 100;                                  // one turn of a wait loop

// Fatal codes.
constexpr u32 DFD_FATAL_ERASE_RANGE = 0xF2130201;        // dfd0_2StartEraseSector outside the window
constexpr u32 DFD_FATAL_WAIT_ERASE_RANGE = 0xF2130401;   // dfd0_4StartAndCheckEraseBlock outside it

// 1 when the first or the last byte of `length` half-words from `address` lies outside
// the window, else 0.
u8 dfd0_30invalidRange(u32 address, u32 length);

// Programs one half-word. Refuses (2) a range outside the window, an odd address and a
// value that would need a bit to go from 0 to 1; 1 when the word reads back as the value.
u8 dfd0_0WriteWordFlash(u32 address, u16 value);

// Kicks the watchdog, then programs `length` half-words assembled low byte first from
// `source` (which need not be aligned) with the chip's 32-word write buffer.
u8 dfd0_1WriteDataFlash(u32 address, const u8* source, u32 length);
u8 dfd19_11Write32WordBufferProgrammingFlash(u32 address, const u8* source, u32 length);

// Starts the erase of the sector at `sector` (any address in it) and returns at once; the
// sleep-veto bit of the flash stays set until the next erase check. Outside the window:
// fatal DFD_FATAL_ERASE_RANGE.
void dfd0_2StartEraseSector(u32 sector);
// One look at an erase started above: 1 done, 2 still busy, 3 the chip reports an error
// (it is reset). Clears the flash's sleep-veto bit.
u8 dfd0_3CheckEraseSector(u32 sector);
// Kicks the watchdog, erases the sector and waits for the end (1), reissuing the erase
// when the chip reports an error; 2 when the bound passes. Outside the window: fatal
// DFD_FATAL_WAIT_ERASE_RANGE.
u8 dfd0_4StartAndCheckEraseBlock(u32 sector);

// The maker and device codes of the chip (autoselect).
void dfd0_5GetFlashInfo(u16* maker, u16* device);
void dfd19_6GetFlashTypeLegacy(u16* maker, u16* device);
