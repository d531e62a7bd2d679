// The evidence of a crash: the watchdog crash records in flash (docs/formats/crash-records.md),
// the fatal path's reserved flash blocks, the halt screen with its keys and serial
// commands, and the serial RAM dump (docs/formats/ramdump-serial.md).
//
// Everything here runs with interrupts off and the scheduler locked (fatal path), or before
// the kernel starts (crash record, watchdog RAM dump). All device access is by polling.
//
// The RAM image holds every secret the phone keeps in RAM, so only a factory image
// (v_din_FactoryAccessBuild) answers the PC tool's RAM-dump commands; a shipped image shows
// the halt screen and restarts on the keys, but ignores the commands.
#pragma once

#include <array>

#include "base/types.h"
#include "init/defense.h"

// ---- the watchdog crash-record block ------------------------------------------------------------
constexpr u32 DIN_CRASH_BLOCK = 0x21F40000;       // 64 KB, erased and written whole
constexpr u32 DIN_CRASH_BLOCK_SIZE = 0x10000;
constexpr u32 DIN_CRASH_SLOT_SIZE = 32764;
constexpr u32 DIN_CRASH_SLOT1 = 4;                // offsets in the block
constexpr u32 DIN_CRASH_SLOT2 = 4 + DIN_CRASH_SLOT_SIZE;
// Offsets in a record.
constexpr u32 DIN_REC_CODE = 0;
constexpr u32 DIN_REC_DATE = 4;
constexpr u32 DIN_REC_TIME = 8;
constexpr u32 DIN_REC_ENTRIES = 12;
constexpr u32 DIN_REC_STACK = 16;                 // 100 words
constexpr u32 DIN_REC_STACK_WORDS = 100;
constexpr u32 DIN_REC_INT_STACK = 416;            // 15,000 bytes
constexpr u32 DIN_REC_INT_STACK_SIZE = 15000;
constexpr u32 DIN_REC_MODE_STACKS = 15416;        // 768 bytes
constexpr u32 DIN_REC_MODE_STACKS_SIZE = 768;
constexpr u32 DIN_REC_HISTORY = 4096;             // six arrays of 1,024 words
constexpr u32 DIN_REC_HISTORY_ENTRIES = 1024;
constexpr u32 DIN_MODE_STACK_AREA = 0x30000D00;   // the mode stacks' top 768 bytes
constexpr u32 DIN_REC_TIME_TASK_STACK = 1u << 8;  // the stack came from the current task

// The debug clock's copy of the date and time, read into each crash record.
extern u16 dbgYear;
extern u8 dbgMonth;
extern u8 dbgDay;
extern u8 dbgHour;
extern u8 dbgMinute;

// The word the start-up routine fills from its entry register: the stack pointer at reset.
extern u32 v_din_StackAtReset;

// After a watchdog expiry (v_din2_WatchdogExpired set, v_din_ErrorByMacro not 2): writes
// the crash record. When the expiry was not the fatal path's own restart and the RAM-dump
// switch copy v_hen_RamdumpOn is on, shows the halt screen (din3_10WatchdogRamDump), which
// ends in a restart. Returns 0 when nothing was written, else v_din_ErrorByMacro.
u32 din0_50TreatmentRamdumpByTarvik();

// The halt screen after a watchdog expiry (the code shown as 0xFFFFFFFF); never returns.
[[noreturn]] void din3_10WatchdogRamDump();

// What the fatal path calls after its frames (installed by the start-up).
extern const t_din_CrashEvidence k_din_CrashEvidence;

// ---- the fatal path's reserved flash blocks -------------------------------------------------------
constexpr u32 DIN_FLASH_HWL_RAM = 0x21F60000;
constexpr u32 DIN_FLASH_PLAYBACK = 0x21F80000;
constexpr u32 DIN_FLASH_DSP_TRACE = 0x21FA0000;
constexpr u32 DIN_FLASH_DPRAM = 0x21FC0000;       // 1,024 half-words of the DSP's DPRAM
constexpr u32 DIN_FLASH_PM_TRACE = 0x21FC1000;    // the power manager's trace ring

// The RAM-dump switch: the first word of this parameter block, nonzero for on.
constexpr u16 DIN_RAMDUMP_BLOCK = 0x0F70;

// ---- the halt screen ------------------------------------------------------------------------------
constexpr u16 DIN_HALT_X = 52;
constexpr u16 DIN_HALT_Y = 20;
constexpr u16 DIN_HALT_W = 104;
constexpr u16 DIN_HALT_H = 24;
constexpr u16 DIN_DIGIT_X = 56;                   // digit i at x = 56 + 11 i, y = 24
constexpr u16 DIN_DIGIT_Y = 24;
constexpr u16 DIN_DIGIT_W = 11;
constexpr u16 DIN_DIGIT_H = 16;
constexpr u16 DIN_DIGIT_COLOUR = 0xF800;
constexpr u32 DIN_GLYPH_BYTES = 22;
// 16 glyphs (0 to F): bytes 0..10 rows 0..7 of the 11 columns (bit r of byte c), 11..21
// rows 8..15.
extern const std::array<std::array<u8, DIN_GLYPH_BYTES>, 16> ResetFont9_12;
// Draws the background window, and the eight digits of `code` when `digits` is 1.
void din3_DrawHaltScreen(u32 code, u8 digits);

// Keypad codes (the scanner's status: row bits 0..4, column bits 5..9).
constexpr u16 DIN_KEY_RESTART = 0x24;
constexpr u16 DIN_KEY_CARD_DUMP = 0x21;

// Polling rounds of the halt loop (one round: DIN_HALT_ROUND_NS of virtual time).
constexpr u32 DIN_HALT_SHOW_ROUNDS = 4000000;
constexpr u32 DIN_HALT_BLANK_ROUNDS = 2000000;
constexpr u32 DIN_HALT_SHOW_ROUNDS_WD = 600000;   // after a watchdog expiry
constexpr u32 DIN_HALT_BLANK_ROUNDS_WD = 300000;
constexpr u32 DIN_WD_DUMP_SHOW_ROUNDS = 1000000;  // the watchdog RAM dump's loop
constexpr u32 DIN_WD_DUMP_BLANK_ROUNDS = 500000;
constexpr u64 DIN_HALT_ROUND_NS = 250;

// ---- the serial RAM dump --------------------------------------------------------------------------
constexpr u32 DIN_DUMP_START = 0x30000000;
constexpr u32 DIN_DUMP_LENGTH = 0x02000000;
constexpr u32 DIN_DUMP_LABEL_SIZE = 15;
constexpr u32 DIN_DUMP_BLOCK_RECORDS = 1600;
constexpr u8 DIN_DUMP_ACK = 'w';
constexpr u8 DIN_DUMP_NAK = 'D';
constexpr u8 DIN_DUMP_SPEED_OK = 0x11;
constexpr u8 DIN_DUMP_GO = 0xAB;                  // also the first speed command
constexpr u8 DIN_DUMP_SPEED_FIRST = 0xAB;
constexpr u8 DIN_DUMP_SPEED_LAST = 0xAE;
extern const u32 v_din_Baudrate[5];
