// The memory card in the board's slot: an SD (version 1, standard capacity), a
// high-capacity SD or an MMC card, its content an image in memory (from and to an image
// file), on the flash-card interface's card side (chip/fci_backend.h) and the card-detect
// line (external interrupt line 14 and GPIO 20, high while a card is in the slot).
//
// Backend face, for tests, fixtures and `phone`: insert and remove a card at any time, read
// and change its content, count what it did, and make it misbehave.
//
// The card answers the SD and MMC bus commands the handset's card handler sends: CMD0, 1,
// 2, 3, 6, 7, 8, 9, 12, 13, 14, 16, 17, 18, 19, 23, 24, 25 and 55, and the application
// commands ACMD6, 23, 41 and 51, with the registers of its kind (CID, CSD version 1 or 2,
// OCR, SCR, switch status, MMC extended CSD). A standard-capacity card takes byte
// addresses, a high-capacity one block numbers. Initialisation (ACMD41 or CMD1) answers
// busy for the first polls. An unknown command, or one the card's state does not take, gets
// no response. A write leaves the card busy in state prg for the time set (0 by default);
// reads of blocks past the end, and writes past it, stop the data phase (a time-out).
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

enum SdCardKind : u8 {
  SDCARD_SD_V1 = 0,  // standard capacity, CSD version 1, no answer to CMD8
  SDCARD_SDHC = 1,   // high capacity: CMD8, CCS in the OCR, CSD version 2, block addresses
  SDCARD_MMC = 2,    // CMD1, CSD of SPEC_VERS 4, extended CSD, CMD23 block counts
};

constexpr u32 SDCARD_DETECT_LINE = 14;  // external interrupt line
constexpr u32 SDCARD_DETECT_GPIO = 20;  // GPIO bank 0 pin
constexpr u32 SDCARD_BLOCK = 512;

// Connects the card side to the flash-card interface (board_init does it once).
void sdcard_install();

// A card of `blocks` 512-byte blocks, all zero. False (the slot stays as it is) when the
// kind cannot describe that capacity in its CSD.
bool sdcard_insert(SdCardKind kind, u32 blocks);
// A card whose content is the image file (its size a number of 512-byte blocks).
bool sdcard_insert_image(SdCardKind kind, const char* path);
bool sdcard_save_image(const char* path);
void sdcard_remove();
bool sdcard_present();
SdCardKind sdcard_kind();
// The card's content (the image), for tests to read and fill.
std::vector<u8>& sdcard_data();

// The kind a card image of that many blocks is given when it comes from the state folder:
// a standard-capacity SD card when its CSD can describe it, else a high-capacity one.
SdCardKind sdcard_kind_for_blocks(u32 blocks);

// ---- what the card did ------------------------------------------------------------------------------
struct SdCardCommand {
  u8 index;
  bool app;  // an application command (after CMD55)
  u32 argument;
};
struct SdCardStats {
  std::vector<SdCardCommand> commands;  // every command the card received, answered or not
  std::vector<u32> read_phases;         // blocks the card gave in each data phase from the card
  std::vector<u32> write_phases;        // blocks the card took in each data phase to the card
  u64 blocks_read;
  u64 blocks_written;
};
const SdCardStats& sdcard_stats();
void sdcard_clear_stats();

// ---- fault knobs (each cleared by sdcard_clear_faults and by a new insertion) -------------
// The n-th block (0: the next) given to a read fails its CRC once; the phase stops there.
void sdcard_fail_read_crc(u32 nth_block);
// The n-th block taken by a write fails its CRC once (the block is not written).
void sdcard_fail_write_crc(u32 nth_block);
// Busy (state prg, not ready for data) this long after every write.
void sdcard_busy_after_write(u64 ns);
// Never answers a command and gives no data (the card is there, the line says so).
void sdcard_silent(bool silent);
// Answers every command with all-ones words and gives no data.
void sdcard_garbage(bool garbage);
// Leaves the slot once the card has given or taken n more blocks (the line goes low then).
void sdcard_remove_after_blocks(u32 n);
void sdcard_clear_faults();
