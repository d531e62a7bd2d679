// The NOR flash chip on the register bus: the command set, status polling and operation
// times over a NOR flash model (see platform/nor_flash_chip.h for the registers, what the
// driver relies on and what is left out).
//
// An operation's effect reaches the array when its command is accepted; the chip then
// stays busy for the operation's time, measured on the virtual clock and looked at lazily
// at every access, so the model schedules no event. A power cut of the array (the fault
// knob of the backend) halts the machine at the command that meets it.
#include "platform/nor_flash_chip.h"

#include <cstdio>
#include <vector>

#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kC1 = 0xAAA;
constexpr u32 kC2 = 0x554;
constexpr u32 kLineBytes = NOR_CHIP_BUFFER_WORDS * 2;

enum Cycle : u8 {
  CYCLE_IDLE,
  CYCLE_UNLOCK1,       // AA@C1 seen
  CYCLE_UNLOCK2,       // 55@C2 seen: the command comes
  CYCLE_PROGRAM,       // A0: the address and value come
  CYCLE_ERASE_SETUP,   // 80
  CYCLE_ERASE_UNLOCK1,
  CYCLE_ERASE_UNLOCK2,
  CYCLE_BUFFER_COUNT,  // 25@SA: the count comes
  CYCLE_BUFFER_LOAD,
  CYCLE_BUFFER_CONFIRM,
};

enum Op : u8 { OP_NONE, OP_PROGRAM, OP_ERASE };

}  // namespace

struct NorChip {
  NorFlash* flash;
  u32 base;
  u32 size;
  bool autoselect;
  Cycle cycle;
  u32 lock_cycle;              // consecutive 0x60 writes of a block-unlock cycle
  std::vector<bool> unlocked;  // per sector
  // the running operation
  Op op;
  u32 busy_sector;
  u64 busy_until;
  bool failed;
  bool aborted;
  bool stuck_op;
  u16 last_value;   // bit 7 gives DQ7 while programming
  u16 toggle;       // DQ6 and DQ2 as the last status read left them
  // the buffer being loaded
  u32 buf_start;
  u32 buf_count;
  std::vector<u32> buf_addr;
  std::vector<u16> buf_value;
  bool stick;
  NorChipStats stats;
  std::vector<u32> buffer_sizes;
};

namespace {

u32 sector_of(const NorChip*, u32 off) { return off / NOR_CHIP_SECTOR_SIZE; }

void bad_sequence(NorChip* c, u32 off, u32 value, const char* what) {
  c->stats.bad_sequences++;
  std::fprintf(stderr, "nor flash chip: %s (0x%04X at 0x%08X); back to reading\n", what, unsigned(value),
               unsigned(c->base + off));
  c->cycle = CYCLE_IDLE;
  c->lock_cycle = 0;
}

// Ends the running operation once its time is over (unless it failed, aborted or sticks).
void settle(NorChip* c) {
  if (c->op == OP_NONE || c->failed || c->aborted || c->stuck_op) return;
  if (vtime_now_ns() >= c->busy_until) c->op = OP_NONE;
}

void start(NorChip* c, Op op, u32 sector, u64 duration, int result) {
  if (result == NOR_ERR_POWER) machine_halt(NOR_CHIP_HALT_POWER_CUT);
  c->op = op;
  c->busy_sector = sector;
  c->busy_until = vtime_now_ns() + duration;
  c->failed = result != NOR_OK;
  c->aborted = false;
  c->stuck_op = c->stick;
  c->toggle = 0;
  c->cycle = CYCLE_IDLE;
}

void abort_buffer(NorChip* c) {
  c->op = OP_PROGRAM;
  c->busy_sector = sector_of(c, c->buf_start);
  c->busy_until = vtime_now_ns();
  c->failed = false;
  c->aborted = true;
  c->stuck_op = false;
  c->cycle = CYCLE_IDLE;
}

void word_program(NorChip* c, u32 off, u16 value) {
  c->stats.word_programs++;
  const u32 sector = sector_of(c, off);
  c->last_value = value;
  if ((off & 1) != 0) {
    bad_sequence(c, off, value, "word program at an odd address");
    return;
  }
  int r = NOR_ERR_FAULT;
  if (c->unlocked[sector]) {
    const u8 le[2] = {u8(value), u8(value >> 8)};
    r = nor_flash_program(c->flash, c->base + off, le, 2);
  }
  start(c, OP_PROGRAM, sector, NOR_CHIP_WORD_PROGRAM_NS, r == NOR_ERR_MISUSE ? NOR_ERR_FAULT : r);
}

void buffer_program(NorChip* c) {
  c->stats.buffer_programs++;
  c->stats.buffer_words += c->buf_count;
  if (c->buffer_sizes.size() < 256) c->buffer_sizes.push_back(c->buf_count);
  const u32 sector = sector_of(c, c->buf_start);
  c->last_value = c->buf_value.back();
  int r = NOR_ERR_FAULT;
  if (c->unlocked[sector]) {
    // The span of the loaded words, each asked for its loaded value (the last load of an
    // address wins); a word between them that was not loaded is asked for its own content,
    // which clears nothing.
    u32 lo = c->buf_addr[0], hi = c->buf_addr[0] + 2;
    for (u32 a : c->buf_addr) {
      if (a < lo) lo = a;
      if (a + 2 > hi) hi = a + 2;
    }
    const u8* cur = nor_flash_data(c->flash) + lo;
    std::vector<u8> asked(cur, cur + (hi - lo));
    for (u32 i = 0; i < c->buf_count; i++) {
      asked[c->buf_addr[i] - lo] = u8(c->buf_value[i]);
      asked[c->buf_addr[i] - lo + 1] = u8(c->buf_value[i] >> 8);
    }
    r = nor_flash_program(c->flash, c->base + lo, asked.data(), hi - lo);
  }
  start(c, OP_PROGRAM, sector, NOR_CHIP_BUFFER_PROGRAM_NS, r == NOR_ERR_MISUSE ? NOR_ERR_FAULT : r);
}

void sector_erase(NorChip* c, u32 off) {
  c->stats.erases++;
  const u32 sector = sector_of(c, off);
  c->last_value = 0;
  int r = NOR_ERR_FAULT;
  if (c->unlocked[sector]) r = nor_flash_erase(c->flash, c->base + sector * NOR_CHIP_SECTOR_SIZE);
  start(c, OP_ERASE, sector, NOR_CHIP_SECTOR_ERASE_NS, r);
}

u16 status(NorChip* c) {
  c->stats.status_reads++;
  c->toggle ^= 0x44;  // DQ6 always, DQ2 during an erase
  u16 s = c->toggle & 0x40;
  if (c->op == OP_PROGRAM) {
    s |= u16(~c->last_value & 0x80);
  } else {
    s |= 0x08 | (c->toggle & 0x04);
  }
  if (c->failed && vtime_now_ns() >= c->busy_until) s |= 0x20;
  if (c->aborted) s |= 0x02;
  return s;
}

u16 read_word(NorChip* c, u32 off) {
  settle(c);
  if (c->op != OP_NONE && sector_of(c, off) == c->busy_sector) return status(c);
  if (c->autoselect) {
    const u32 w = (off & 0xFF) >> 1;
    return w == 0 ? NOR_CHIP_MAKER_CODE : w == 1 ? NOR_CHIP_DEVICE_CODE : 0;
  }
  u8 le[2];
  if (nor_flash_read(c->flash, c->base + (off & ~1u), le, 2) != NOR_OK) return 0xFFFF;
  return u16(le[0] | (le[1] << 8));
}

u32 bus_read(void* model, u32 off, u32 width) {
  NorChip* c = static_cast<NorChip*>(model);
  if (width == 4) return read_word(c, off) | (u32(read_word(c, off + 2)) << 16);
  const u16 w = read_word(c, off);
  if (width == 2) return w;
  return (off & 1) != 0 ? u8(w >> 8) : u8(w);
}

void command(NorChip* c, u32 off, u16 v) {
  settle(c);
  if (c->op != OP_NONE) {
    // Only a reset ends a failed or aborted operation; anything else is ignored.
    if ((v == 0xF0 || v == 0xFF) && (c->failed || c->aborted) && !c->stuck_op) {
      c->stats.resets++;
      c->op = OP_NONE;
      c->failed = c->aborted = false;
      c->cycle = CYCLE_IDLE;
      c->autoselect = false;
    }
    return;
  }
  switch (c->cycle) {
    case CYCLE_IDLE:
      if (v == 0xAA && off == kC1) {
        c->cycle = CYCLE_UNLOCK1;
        c->lock_cycle = 0;
      } else if (v == 0xF0 || v == 0xFF) {
        c->stats.resets++;
        c->autoselect = false;
        c->lock_cycle = 0;
      } else if (v == 0x60) {
        if (c->lock_cycle >= 2 && (off & 0xFF) == 0x84) {
          c->unlocked[sector_of(c, off)] = true;
          c->lock_cycle = 0;
        } else if (off == kC1 || off == kC2) {
          c->lock_cycle++;
        } else {
          bad_sequence(c, off, v, "block-unlock write out of its cycle");
        }
      } else {
        bad_sequence(c, off, v, "unknown command");
      }
      break;
    case CYCLE_UNLOCK1:
      if (v == 0x55 && off == kC2) {
        c->cycle = CYCLE_UNLOCK2;
      } else {
        bad_sequence(c, off, v, "second unlock cycle expected");
      }
      break;
    case CYCLE_UNLOCK2:
      if (v == 0x25) {
        c->buf_start = off;
        c->cycle = CYCLE_BUFFER_COUNT;
      } else if (off != kC1) {
        bad_sequence(c, off, v, "command away from the command address");
      } else if (v == 0xA0) {
        c->cycle = CYCLE_PROGRAM;
      } else if (v == 0x80) {
        c->cycle = CYCLE_ERASE_SETUP;
      } else if (v == 0x90) {
        c->autoselect = true;
        c->cycle = CYCLE_IDLE;
      } else if (v == 0xF0) {
        c->stats.resets++;
        c->autoselect = false;
        c->cycle = CYCLE_IDLE;
      } else {
        bad_sequence(c, off, v, "unknown command");
      }
      break;
    case CYCLE_PROGRAM:
      word_program(c, off, v);
      break;
    case CYCLE_ERASE_SETUP:
      if (v == 0xAA && off == kC1) {
        c->cycle = CYCLE_ERASE_UNLOCK1;
      } else {
        bad_sequence(c, off, v, "erase: unlock cycle expected");
      }
      break;
    case CYCLE_ERASE_UNLOCK1:
      if (v == 0x55 && off == kC2) {
        c->cycle = CYCLE_ERASE_UNLOCK2;
      } else {
        bad_sequence(c, off, v, "erase: second unlock cycle expected");
      }
      break;
    case CYCLE_ERASE_UNLOCK2:
      if (v == 0x30) {
        sector_erase(c, off);
      } else {
        bad_sequence(c, off, v, "sector erase command expected");
      }
      break;
    case CYCLE_BUFFER_COUNT:
      if (sector_of(c, off) != sector_of(c, c->buf_start) || u32(v) + 1 > NOR_CHIP_BUFFER_WORDS) {
        abort_buffer(c);
        break;
      }
      c->buf_count = u32(v) + 1;
      c->buf_addr.clear();
      c->buf_value.clear();
      c->cycle = CYCLE_BUFFER_LOAD;
      break;
    case CYCLE_BUFFER_LOAD: {
      const u32 line = c->buf_start & ~(kLineBytes - 1);
      if ((off & 1) != 0 || off < line || off >= line + kLineBytes) {
        abort_buffer(c);
        break;
      }
      c->buf_addr.push_back(off);
      c->buf_value.push_back(v);
      if (c->buf_addr.size() == c->buf_count) c->cycle = CYCLE_BUFFER_CONFIRM;
      break;
    }
    case CYCLE_BUFFER_CONFIRM:
      if (v == 0x29 && sector_of(c, off) == sector_of(c, c->buf_start)) {
        buffer_program(c);
      } else {
        abort_buffer(c);
      }
      break;
  }
}

void bus_write(void* model, u32 off, u32 value, u32 width) {
  NorChip* c = static_cast<NorChip*>(model);
  if (width != 2) {
    std::fprintf(stderr, "nor flash chip: %u-byte write at 0x%08X; commands are half-words\n", unsigned(width),
                 unsigned(c->base + off));
    c->stats.bad_sequences++;
    return;
  }
  command(c, off, u16(value));
}

const BusDeviceOps kOps = {bus_read, bus_write};

void power_on(void* model) {
  NorChip* c = static_cast<NorChip*>(model);
  c->autoselect = false;
  c->cycle = CYCLE_IDLE;
  c->lock_cycle = 0;
  c->unlocked.assign(c->size / NOR_CHIP_SECTOR_SIZE, false);
  c->op = OP_NONE;
  c->failed = c->aborted = c->stuck_op = false;
  c->toggle = 0;
}

}  // namespace

NorChip* nor_chip_create(NorFlash* flash) {
  NorChip* c = new NorChip{};
  c->flash = flash;
  c->base = nor_flash_base(flash);
  c->size = nor_flash_size(flash);
  if (nor_flash_block_size(flash) != NOR_CHIP_SECTOR_SIZE || c->size % NOR_CHIP_SECTOR_SIZE != 0 ||
      nor_flash_page_size(flash) % kLineBytes != 0) {
    std::fprintf(stderr, "nor flash chip: the array must have 128 KiB sectors\n");
    delete c;
    return nullptr;
  }
  power_on(c);
  bus_map(c->base, c->size, &kOps, c, "nor flash");
  machine_add_reset_hook(power_on, c);
  return c;
}

void nor_chip_destroy(NorChip* chip) {
  if (chip == nullptr) return;
  machine_remove_reset_hook(power_on, chip);
  bus_unmap(chip->base);
  delete chip;
}

NorFlash* nor_chip_flash(NorChip* chip) { return chip->flash; }
const NorChipStats& nor_chip_stats(const NorChip* chip) { return chip->stats; }
void nor_chip_clear_stats(NorChip* chip) {
  chip->stats = NorChipStats{};
  chip->buffer_sizes.clear();
}
std::vector<u32> nor_chip_buffer_sizes(const NorChip* chip) { return chip->buffer_sizes; }
void nor_chip_stick(NorChip* chip, bool stuck) { chip->stick = stuck; }
bool nor_chip_busy(NorChip* chip) {
  settle(chip);
  return chip->op != OP_NONE;
}
