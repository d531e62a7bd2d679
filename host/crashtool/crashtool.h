// Host tools for a crashed handset: the decoder of the watchdog crash records that the
// NOR flash image keeps (docs/formats/crash-records.md), and the PC side of the serial RAM
// dump (docs/formats/ramdump-serial.md).
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

// ---- crash records --------------------------------------------------------------------------------
struct CrashRecord {
  u32 code = 0;
  u32 date = 0;               // year << 16 | month << 8 | day
  u32 time = 0;               // hour << 24 | minute << 16 | task-stack flag << 8
  u32 entries = 0;            // 1,024
  std::vector<u32> stack;     // 100 words
  std::vector<u32> history[6];  // tick, frame, transmitter, receiver, type-and-length, pointer
};
struct CrashBlock {
  u32 count = 0;              // as the flash holds it
  std::vector<CrashRecord> records;  // the ones the count says are held (none above 2)
};
constexpr u32 CRASH_BLOCK_ADDRESS = 0x21F40000;
constexpr u32 CRASH_BLOCK_SIZE = 0x10000;
constexpr u32 CRASH_NOR_BASE = 0x21E00000;  // the first byte of the NOR image

// Decodes the 64 KB block. False when it is shorter.
bool crash_decode_block(const u8* block, u32 size, CrashBlock* out);
// Reads the block from a NOR image file (the state folder's nor.img). False with a reason.
bool crash_read_nor_image(const std::string& path, CrashBlock* out, std::string* error);
// The records as text, one line per record, then the last history entries.
std::string crash_format(const CrashBlock& block, u32 history_lines);

// ---- the serial RAM dump, PC side -----------------------------------------------------------------
// Fed with the bytes the phone sends, it answers as the PC tool does; the caller sends
// `out` to the phone after each feed. It starts once the phone confirmed a speed command
// and the go byte 0xAB (start() sends the speed command).
struct RamDumpClient {
  enum State { SPEED, GO, HEAD, START, LENGTH, BLOCKS, DONE, FAILED };
  State state = SPEED;
  u8 speed_command = 0xAB;
  int bad_check = -1;         // test knob: answer this check (0 head, 1 start, 2 length, 3.. blocks) wrongly
  std::vector<u8> pending;    // bytes of the current unit not yet complete
  u32 code = 0;
  std::string label;
  u32 start_address = 0;
  u32 length = 0;
  std::vector<u8> ram;        // the image so far
  u32 block_records = 0;
  u8 block_sum = 0;
  u32 checks = 0;             // checks answered
  std::vector<u32> counts;    // every record's count, in order (for tests)
  std::string error;
};
// The first bytes to send: the speed command.
std::vector<u8> ramdump_start(RamDumpClient* c, u8 speed_command);
// Feeds the phone's bytes; returns the answer bytes to send.
std::vector<u8> ramdump_feed(RamDumpClient* c, const u8* data, size_t n);
