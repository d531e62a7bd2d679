// NOR flash model: an array of erase blocks held in host memory and saved to an image file.
//
// What it implements: the physics a NOR file system relies on.
// * Reading returns the array as it is.
// * Programming can only clear bits (1 -> 0); asking for a 0 to become 1 is misuse, reported
//   on stderr and counted, and only the clearing takes effect, as on the chip.
// * Erasing works on whole blocks, sets every byte to 0xFF and counts one erase per block.
// What drivers rely on: a page program never crosses a page boundary; an erase address
// is a block start. Both are checked (NOR_ERR_RANGE).
// What it leaves out: timing (every operation completes at once), the command set and
// status polling of the chip (the register face adds them), suspend and resume of erases,
// and bad blocks (NOR blocks do not go bad in this product).
// Fault knobs: a power cut after n program or erase operations (a cut program clears a
// random subset of its bits, a cut erase leaves the block neither erased nor intact, the
// power stays off until power_on), and a failure after n operations (the chip reports an
// error and changes nothing). A seedable generator makes cuts reproducible.
#include "platform/nor_flash_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct NorFlash {
  u32 base;
  u32 block_size;
  u32 page_size;
  u32 num_blocks;
  std::vector<u8> array;
  std::vector<u32> erase_counts;
  NorFlashStats stats;
  u64 writes;          // program and erase operations started
  s64 cut_after;       // operations left before the cut; < 0: none
  s64 fail_after;      // operations left before a failure; < 0: none
  bool powered;
  u64 rng;
};

namespace {

// xorshift64*: small, fast, reproducible.
u64 next_random(NorFlash* f) {
  u64 x = f->rng;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  f->rng = x;
  return x * 0x2545F4914F6CDD1DULL;
}

bool in_array(const NorFlash* f, u32 addr, u32 len) {
  if (addr < f->base) return false;
  const u64 off = u64(addr) - f->base;
  return off + len <= f->array.size();
}

void report(const NorFlash* f, const char* what, u32 addr, u32 len) {
  std::fprintf(stderr, "nor flash model: %s at 0x%08X (%u bytes; array 0x%08X..0x%08X)\n", what,
               unsigned(addr), unsigned(len), unsigned(f->base),
               unsigned(f->base + f->array.size() - 1));
}

// Counts one program or erase and says what happens to it: 0 normal, 1 cut, 2 failure.
int start_write(NorFlash* f) {
  f->writes++;
  if (f->cut_after == 0) {
    f->cut_after = -1;
    return 1;
  }
  if (f->cut_after > 0) f->cut_after--;
  if (f->fail_after == 0) {
    f->fail_after = -1;
    return 2;
  }
  if (f->fail_after > 0) f->fail_after--;
  return 0;
}

}  // namespace

NorFlash* nor_flash_create(u32 base, u32 block_size, u32 num_blocks, u32 page_size) {
  if (page_size == 0 || block_size == 0 || block_size % page_size != 0 || num_blocks == 0) {
    std::fprintf(stderr, "nor flash model: bad geometry (block %u, page %u, %u blocks)\n",
                 unsigned(block_size), unsigned(page_size), unsigned(num_blocks));
    std::abort();
  }
  NorFlash* f = new NorFlash{};
  f->base = base;
  f->block_size = block_size;
  f->page_size = page_size;
  f->num_blocks = num_blocks;
  f->array.assign(size_t(block_size) * num_blocks, 0xFF);
  f->erase_counts.assign(num_blocks, 0);
  f->cut_after = -1;
  f->fail_after = -1;
  f->powered = true;
  f->rng = 1;
  return f;
}

void nor_flash_destroy(NorFlash* flash) { delete flash; }

bool nor_flash_load(NorFlash* f, const char* path) {
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return false;
  std::vector<u8> data(f->array.size() + 1);
  const size_t n = std::fread(data.data(), 1, data.size(), in);
  std::fclose(in);
  if (n != f->array.size()) return false;
  std::memcpy(f->array.data(), data.data(), n);
  std::fill(f->erase_counts.begin(), f->erase_counts.end(), 0);
  const std::string erase_path = std::string(path) + ".erase";
  FILE* counts = std::fopen(erase_path.c_str(), "rb");
  if (counts != nullptr) {
    for (u32 b = 0; b < f->num_blocks; b++) {
      u8 le[4];
      if (std::fread(le, 1, 4, counts) != 4) break;
      f->erase_counts[b] = u32(le[0]) | u32(le[1]) << 8 | u32(le[2]) << 16 | u32(le[3]) << 24;
    }
    std::fclose(counts);
  }
  return true;
}

bool nor_flash_save(const NorFlash* f, const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(f->array.data(), 1, f->array.size(), out) == f->array.size();
  ok = std::fclose(out) == 0 && ok;
  const std::string erase_path = std::string(path) + ".erase";
  FILE* counts = std::fopen(erase_path.c_str(), "wb");
  if (counts == nullptr) return false;
  for (u32 c : f->erase_counts) {
    const u8 le[4] = {u8(c), u8(c >> 8), u8(c >> 16), u8(c >> 24)};
    ok = std::fwrite(le, 1, 4, counts) == 4 && ok;
  }
  return std::fclose(counts) == 0 && ok;
}

u32 nor_flash_base(const NorFlash* f) { return f->base; }
u32 nor_flash_size(const NorFlash* f) { return u32(f->array.size()); }
u32 nor_flash_block_size(const NorFlash* f) { return f->block_size; }
u32 nor_flash_page_size(const NorFlash* f) { return f->page_size; }
u32 nor_flash_num_blocks(const NorFlash* f) { return f->num_blocks; }

int nor_flash_read(NorFlash* f, u32 addr, void* buffer, u32 len) {
  if (!in_array(f, addr, len)) {
    report(f, "read outside the array", addr, len);
    return NOR_ERR_RANGE;
  }
  if (!f->powered) return NOR_ERR_POWER;
  std::memcpy(buffer, &f->array[addr - f->base], len);
  f->stats.read_ops++;
  f->stats.bytes_read += len;
  return NOR_OK;
}

int nor_flash_program(NorFlash* f, u32 addr, const void* data, u32 len) {
  if (!in_array(f, addr, len) || len == 0 ||
      (addr - f->base) / f->page_size != (addr - f->base + len - 1) / f->page_size) {
    report(f, "program outside the array or across a page", addr, len);
    return NOR_ERR_RANGE;
  }
  if (!f->powered) return NOR_ERR_POWER;
  const int fate = start_write(f);
  if (fate == 2) return NOR_ERR_FAULT;
  f->stats.program_ops++;
  f->stats.bytes_programmed += len;
  u8* cell = &f->array[addr - f->base];
  const u8* in = static_cast<const u8*>(data);
  if (fate == 1) {
    // Cut: each bit that was to be cleared is cleared or not, at random.
    for (u32 i = 0; i < len; i++) cell[i] &= u8(~(u8(~in[i]) & u8(next_random(f))));
    f->powered = false;
    return NOR_ERR_POWER;
  }
  bool misuse = false;
  for (u32 i = 0; i < len; i++) {
    if ((in[i] & u8(~cell[i])) != 0) misuse = true;
    cell[i] &= in[i];
  }
  if (misuse) {
    f->stats.misuses++;
    report(f, "programming a 0 bit back to 1", addr, len);
    return NOR_ERR_MISUSE;
  }
  return NOR_OK;
}

int nor_flash_erase(NorFlash* f, u32 addr) {
  if (!in_array(f, addr, 1) || (addr - f->base) % f->block_size != 0) {
    report(f, "erase of an address that is not a block start", addr, 0);
    return NOR_ERR_RANGE;
  }
  if (!f->powered) return NOR_ERR_POWER;
  const int fate = start_write(f);
  if (fate == 2) return NOR_ERR_FAULT;
  const u32 block = (addr - f->base) / f->block_size;
  f->stats.erase_ops++;
  u8* cell = &f->array[size_t(block) * f->block_size];
  if (fate == 1) {
    // Cut: some cells reached 0xFF, others only lost some of their 0 bits.
    for (u32 i = 0; i < f->block_size; i++) {
      const u64 r = next_random(f);
      cell[i] = (r & 3) == 0 ? 0xFF : u8(cell[i] | u8(r >> 8 & r >> 16));
    }
    f->powered = false;
    return NOR_ERR_POWER;
  }
  std::memset(cell, 0xFF, f->block_size);
  f->erase_counts[block]++;
  return NOR_OK;
}

u32 nor_flash_erase_count(const NorFlash* f, u32 block) {
  return block < f->num_blocks ? f->erase_counts[block] : 0;
}
const NorFlashStats& nor_flash_stats(const NorFlash* f) { return f->stats; }
void nor_flash_clear_stats(NorFlash* f) { f->stats = NorFlashStats{}; }
void nor_flash_wipe(NorFlash* f) {
  std::fill(f->array.begin(), f->array.end(), 0xFF);
  std::fill(f->erase_counts.begin(), f->erase_counts.end(), 0);
  f->stats = NorFlashStats{};
  f->writes = 0;
  f->cut_after = -1;
  f->fail_after = -1;
  f->powered = true;
  f->rng = 1;
}
const u8* nor_flash_data(const NorFlash* f) { return f->array.data(); }
u8* nor_flash_data_for_test(NorFlash* f) { return f->array.data(); }

void nor_flash_cut_after_writes(NorFlash* f, s64 n) { f->cut_after = n < 0 ? -1 : n; }
bool nor_flash_powered(const NorFlash* f) { return f->powered; }
void nor_flash_power_on(NorFlash* f) {
  f->powered = true;
  f->cut_after = -1;
}
u64 nor_flash_writes(const NorFlash* f) { return f->writes; }
void nor_flash_fail_after_writes(NorFlash* f, s64 n) { f->fail_after = n < 0 ? -1 : n; }
void nor_flash_seed(NorFlash* f, u64 seed) { f->rng = seed == 0 ? 0x9E3779B97F4A7C15ULL : seed; }
