// The NOR flash model's backend face: what tests, benchmarks, fixtures and `phone` use to
// load and save the flash image, to read, program and erase it directly, to look at wear
// and operation counts, and to inject power cuts and failures.
//
// The register face (the chip's command set on the register bus) is added by the flash
// path; until then the file system reaches the model through a driver double that calls
// this face.
//
// Addresses are the flash's own bus addresses: `base` is the address of the first byte.
// Every operation inside the array answers NOR_OK or a NorResult below; an address range
// outside the array is misuse and fails loudly.
#pragma once

#include "base/types.h"

struct NorFlash;

enum NorResult : int {
  NOR_OK = 0,
  NOR_ERR_POWER = -1,    // the power is off (after a cut): nothing was done
  NOR_ERR_FAULT = -2,    // an injected program or erase failure: the chip reports an error
  NOR_ERR_RANGE = -3,    // outside the array, or an erase address that is not a block start
  NOR_ERR_MISUSE = -4,   // programming asked for a 0 bit to become 1 (done as the chip does it:
                         // only the clearing takes effect), reported on stderr and counted
};

struct NorFlashStats {
  u64 program_ops;       // program calls that reached the array (pages or single bytes)
  u64 bytes_programmed;  // bytes those calls covered
  u64 erase_ops;         // block erases started
  u64 read_ops;          // read calls
  u64 bytes_read;        // bytes those calls returned
  u64 misuses;           // 0 -> 1 programming attempts
};

// ---- life -------------------------------------------------------------------------------------
// A fully erased array of num_blocks blocks of block_size bytes, programmed in pages of
// page_size bytes (block_size a multiple of page_size). Erase counts start at 0.
NorFlash* nor_flash_create(u32 base, u32 block_size, u32 num_blocks, u32 page_size);
void nor_flash_destroy(NorFlash* flash);

// The image file holds the array byte for byte; "<path>.erase" beside it holds one
// little-endian u32 erase count per block. Load fails (false) when the file's size is not
// the array's; a missing erase file leaves the counts at 0.
bool nor_flash_load(NorFlash* flash, const char* path);
bool nor_flash_save(const NorFlash* flash, const char* path);

// ---- geometry ---------------------------------------------------------------------------------
u32 nor_flash_base(const NorFlash* flash);
u32 nor_flash_size(const NorFlash* flash);
u32 nor_flash_block_size(const NorFlash* flash);
u32 nor_flash_page_size(const NorFlash* flash);
u32 nor_flash_num_blocks(const NorFlash* flash);

// ---- array operations ---------------------------------------------------------------------------
int nor_flash_read(NorFlash* flash, u32 addr, void* buffer, u32 len);
// Programs len bytes (within one page): every bit that is 0 in data is cleared; bits that
// are 1 in data leave the cell as it is. A 1 over a 0 cell is misuse (NOR_ERR_MISUSE).
int nor_flash_program(NorFlash* flash, u32 addr, const void* data, u32 len);
// Sets every byte of the block at addr (its first byte) to 0xFF and counts one erase.
int nor_flash_erase(NorFlash* flash, u32 addr);

// ---- inspection -------------------------------------------------------------------------------------
u32 nor_flash_erase_count(const NorFlash* flash, u32 block);
const NorFlashStats& nor_flash_stats(const NorFlash* flash);
void nor_flash_clear_stats(NorFlash* flash);
// Puts the array back as created: every byte 0xFF, erase counts and statistics 0, the
// power on, no cut or failure pending (a fresh chip for the next test case).
void nor_flash_wipe(NorFlash* flash);
// Direct view of the array for tests and dump tools (size nor_flash_size bytes).
const u8* nor_flash_data(const NorFlash* flash);
u8* nor_flash_data_for_test(NorFlash* flash);  // to corrupt an image on purpose

// ---- fault knobs ---------------------------------------------------------------------------------------
// Power cut: the next n program or erase operations complete, the one after them is cut
// and the power goes off. A cut program clears a random subset of the bits it was asked
// to clear; a cut erase sets a random subset of the block's 0 bits to 1, so the block is
// neither erased nor intact. While the power is off every operation answers
// NOR_ERR_POWER and changes nothing. n < 0 switches the cut off.
void nor_flash_cut_after_writes(NorFlash* flash, s64 n);
bool nor_flash_powered(const NorFlash* flash);
void nor_flash_power_on(NorFlash* flash);  // power back; no cut pending
// Program and erase operations started since the flash was created (or the counter
// cleared): the index a cut point is chosen from.
u64 nor_flash_writes(const NorFlash* flash);
// Failure: the next n program or erase operations succeed, the one after reports
// NOR_ERR_FAULT having changed nothing, then the chip works again. n < 0: off.
void nor_flash_fail_after_writes(NorFlash* flash, s64 n);
// Seeds the generator that picks which bits a cut changes (default seed 1).
void nor_flash_seed(NorFlash* flash, u64 seed);
