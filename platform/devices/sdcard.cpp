// The memory card in the board's slot (see devices/sdcard.h).
//
// States follow the SD and MMC bus protocols: idle -> ready (ACMD41 or CMD1 no longer
// busy) -> ident (CMD2) -> stby (CMD3) -> tran (CMD7 with the card's address) -> data
// (a read command) or rcv (a write command) -> tran again when the read ends (CMD12, the
// single block, or the CMD23 count), or prg after the write ends, for the busy time set,
// then tran. CMD7 with another address (0) deselects back to stby. CMD0 returns to idle.
//
// Registers are built from the kind and the capacity: the CSD's C_SIZE, C_SIZE_MULT and
// READ_BL_LEN (version 1) or its 22-bit C_SIZE (version 2) describe exactly the image's
// size; TRAN_SPEED says 25 MHz (SD) or 20 MHz (MMC); TAAC 1 ms, NSAC 0, R2W_FACTOR 2; the
// supply currents at most 45 mA; the command classes 0x5B5 (SD) or 0x0F5 (MMC).
#include "devices/sdcard.h"

#include <cstdio>
#include <cstring>

#include "chip/extint_backend.h"
#include "chip/fci_backend.h"
#include "chip/gpio_backend.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

enum State : u8 { IDLE = 0, READY = 1, IDENT = 2, STBY = 3, TRAN = 4, DATA = 5, RCV = 6, PRG = 7, DIS = 8 };

// What the next data phase carries.
enum Stream : u8 { NONE, BLOCKS, REGISTER };

constexpr u32 kOcrVoltages = 0x00FF8000;
constexpr u32 kOcrReady = 0x80000000;
constexpr u32 kOcrCcs = 0x40000000;
constexpr u32 kR1ReadyForData = 1u << 8;
constexpr u32 kR1AppCmd = 1u << 5;
constexpr u32 kR1OutOfRange = 1u << 31;
constexpr u32 kInitBusyPolls = 2;  // ACMD41 or CMD1 answers busy this many times
constexpr u16 kSdRca = 0x1234;
constexpr u32 kNoCount = 0xFFFFFFFF;

struct Card {
  bool present = false;
  SdCardKind kind = SDCARD_SD_V1;
  std::vector<u8> image;
  State state = IDLE;
  u16 rca = 0;
  bool app = false;
  u32 init_polls = 0;
  u64 busy_until_ns = 0;
  u32 cid[4] = {};
  u32 csd[4] = {};
  u8 ext_csd[512] = {};
  // the data phase the last command prepared
  Stream read_stream = NONE;
  Stream write_stream = NONE;
  std::vector<u8> reg;  // a register read (SCR, switch status, extended CSD, bus test)
  u64 address = 0;      // byte offset of the next block
  u32 count = kNoCount;  // blocks left of a counted or single-block transfer
  u32 pending_count = kNoCount;  // set by CMD23 for the next multi-block command
  bool write_ends_in_prg = false;
  u32 serial = 0;
};

struct Faults {
  s64 read_crc_block = -1;
  s64 write_crc_block = -1;
  u64 busy_ns = 0;
  bool silent = false;
  bool garbage = false;
  s64 remove_after = -1;
};

Card g_card;
Faults g_faults;
u32 g_cards_made = 0;  // each card inserted gets the next serial number
SdCardStats g_stats;
bool g_installed = false;

u64 blocks_of(const Card& c) { return c.image.size() / SDCARD_BLOCK; }

// ---- registers ------------------------------------------------------------------------------------------
void set_bits(u32* reg, u32 hi, u32 lo, u32 value) {
  for (u32 bit = lo; bit <= hi; ++bit) {
    const u32 word = 3 - bit / 32;
    const u32 mask = 1u << (bit % 32);
    if (((value >> (bit - lo)) & 1u) != 0) {
      reg[word] |= mask;
    } else {
      reg[word] &= ~mask;
    }
  }
}

// CRC7 of the register's first 15 bytes into bits 7..1, bit 0 set.
void seal(u32* reg) {
  u8 crc = 0;
  for (u32 i = 0; i < 15; ++i) {
    u8 byte = static_cast<u8>(reg[i / 4] >> (24 - 8 * (i % 4)));
    for (u32 b = 0; b < 8; ++b) {
      crc = static_cast<u8>(crc << 1);
      if (((byte ^ (crc >> 1)) & 0x80) != 0) crc ^= 0x09;
      byte = static_cast<u8>(byte << 1);
    }
  }
  set_bits(reg, 7, 0, static_cast<u32>((crc & 0x7F) << 1) | 1u);
}

// The version 1 size fields that describe `blocks` exactly: false when none do.
bool v1_size(u64 blocks, u32* read_bl_len, u32* mult, u32* c_size) {
  for (u32 rbl = 9; rbl <= 11; ++rbl) {
    for (u32 m = 0; m <= 7; ++m) {
      const u64 unit = 1ull << (m + 2 + rbl - 9);  // blocks per C_SIZE step
      if (blocks == 0 || blocks % unit != 0 || blocks / unit > 4096) continue;
      *read_bl_len = rbl;
      *mult = m;
      *c_size = static_cast<u32>(blocks / unit - 1);
      return true;
    }
  }
  return false;
}

bool describable(SdCardKind kind, u64 blocks) {
  u32 a, b, c;
  if (kind == SDCARD_SDHC) return blocks != 0 && blocks % 1024 == 0 && blocks / 1024 <= (1u << 22);
  return v1_size(blocks, &a, &b, &c);
}

void build_registers(Card& c) {
  std::memset(c.cid, 0, sizeof c.cid);
  set_bits(c.cid, 127, 120, 0x1D);           // manufacturer
  set_bits(c.cid, 119, 104, 0x534D);         // OEM "SM"
  const char name[] = "HSCRD";
  for (u32 i = 0; i < 5; ++i) set_bits(c.cid, 103 - 8 * i, 96 - 8 * i, static_cast<u8>(name[i]));
  set_bits(c.cid, 63, 56, 0x10);             // revision 1.0
  set_bits(c.cid, 55, 24, c.serial);         // serial number: each card its own
  set_bits(c.cid, 19, 8, 0x0A5);             // made 2010, May
  seal(c.cid);

  std::memset(c.csd, 0, sizeof c.csd);
  const u64 blocks = blocks_of(c);
  if (c.kind == SDCARD_SDHC) {
    set_bits(c.csd, 127, 126, 1);
    set_bits(c.csd, 69, 48, static_cast<u32>(blocks / 1024 - 1));
    set_bits(c.csd, 83, 80, 9);
    set_bits(c.csd, 25, 22, 9);
  } else {
    u32 rbl = 9, mult = 0, c_size = 0;
    v1_size(blocks, &rbl, &mult, &c_size);
    set_bits(c.csd, 127, 126, c.kind == SDCARD_MMC ? 2 : 0);
    if (c.kind == SDCARD_MMC) set_bits(c.csd, 125, 122, 4);  // SPEC_VERS 4
    set_bits(c.csd, 83, 80, rbl);
    set_bits(c.csd, 73, 62, c_size);
    set_bits(c.csd, 61, 59, 5);  // VDD_R_CURR_MIN: 35 mA
    set_bits(c.csd, 58, 56, 5);  // VDD_R_CURR_MAX: 45 mA
    set_bits(c.csd, 55, 53, 5);
    set_bits(c.csd, 52, 50, 5);
    set_bits(c.csd, 49, 47, mult);
    set_bits(c.csd, 25, 22, rbl);
  }
  set_bits(c.csd, 119, 112, 0x0E);                                // TAAC: 1.0 x 1 ms
  set_bits(c.csd, 111, 104, 0);                                   // NSAC
  set_bits(c.csd, 103, 96, c.kind == SDCARD_MMC ? 0x2A : 0x32);   // 20 or 25 MHz
  set_bits(c.csd, 95, 84, c.kind == SDCARD_MMC ? 0x0F5 : 0x5B5);  // command classes
  set_bits(c.csd, 79, 79, 1);                                     // READ_BL_PARTIAL
  set_bits(c.csd, 28, 26, 2);                                     // R2W_FACTOR: x4
  set_bits(c.csd, 14, 14, 1);                                     // COPY
  seal(c.csd);

  std::memset(c.ext_csd, 0, sizeof c.ext_csd);
  c.ext_csd[192] = 2;     // EXT_CSD_REV
  c.ext_csd[196] = 0x03;  // CARD_TYPE: 26 and 52 MHz
  for (u32 i = 0; i < 4; ++i) c.ext_csd[212 + i] = static_cast<u8>(blocks >> (8 * i));
}

// ---- the line ---------------------------------------------------------------------------------------------
void drive_line(bool present) {
  extint_model_set_line(SDCARD_DETECT_LINE, present);
  gpio_model_set_input(0, SDCARD_DETECT_GPIO, present);
}

void leave_slot() {
  g_card.present = false;
  g_card.state = IDLE;
  g_card.read_stream = g_card.write_stream = NONE;
  drive_line(false);
}

// ---- commands ---------------------------------------------------------------------------------------------
FciCardAnswer none() { return FciCardAnswer{false, {0, 0, 0, 0}}; }
FciCardAnswer short_answer(u32 word) { return FciCardAnswer{true, {word, 0, 0, 0}}; }
FciCardAnswer long_answer(const u32* reg) { return FciCardAnswer{true, {reg[0], reg[1], reg[2], reg[3]}}; }

// A programming card that has waited its time is back in tran.
void settle() {
  if (g_card.state == PRG && vtime_now_ns() >= g_card.busy_until_ns) g_card.state = TRAN;
}

u32 status_word(const Card& c) {
  u32 s = static_cast<u32>(c.state) << 9;
  if (c.state == TRAN) s |= kR1ReadyForData;
  if (c.app) s |= kR1AppCmd;
  return s;
}

void begin_prg() {
  g_card.state = PRG;
  g_card.busy_until_ns = vtime_now_ns() + g_faults.busy_ns;
  settle();
}

// The byte address of a block command's argument, or false when it lies past the card.
bool address_of(u32 argument, u64* address) {
  const u64 a = g_card.kind == SDCARD_SDHC ? static_cast<u64>(argument) * SDCARD_BLOCK : argument;
  if (a % SDCARD_BLOCK != 0 || a / SDCARD_BLOCK >= blocks_of(g_card)) return false;
  *address = a;
  return true;
}

void register_read(const u8* bytes, u32 n) {
  g_card.reg.assign(bytes, bytes + n);
  g_card.read_stream = REGISTER;
  g_card.state = DATA;
}

FciCardAnswer switch_status(u32 argument) {
  u8 sfs[64] = {};
  sfs[1] = 200;                 // 200 mA at most
  sfs[12] = 0x80;               // group 1 supports functions 0 and 1 (high speed)
  sfs[13] = 0x03;
  const u32 asked = argument & 0xF;
  sfs[16] = static_cast<u8>(asked == 0xF ? 0 : asked <= 1 ? asked : 0xF);
  const u32 r = status_word(g_card);
  register_read(sfs, sizeof sfs);
  return short_answer(r);
}

FciCardAnswer sd_app_command(u32 index, u32 argument) {
  Card& c = g_card;
  switch (index) {
    case 6:   // bus width
    case 23:  // blocks to pre-erase
      if (c.state != TRAN) return none();
      return short_answer(status_word(c));
    case 41: {
      if (c.state != IDLE && c.state != READY) return none();
      u32 ocr = kOcrVoltages;
      if (++c.init_polls > kInitBusyPolls) {
        ocr |= kOcrReady;
        if (c.kind == SDCARD_SDHC && (argument & kOcrCcs) != 0) ocr |= kOcrCcs;
        c.state = READY;
      }
      return short_answer(ocr);
    }
    case 51: {
      if (c.state != TRAN) return none();
      const u8 scr[8] = {static_cast<u8>(c.kind == SDCARD_SDHC ? 0x02 : 0x01), 0x05, 0, 0, 0, 0, 0, 0};
      const u32 r = status_word(c);
      register_read(scr, sizeof scr);
      return short_answer(r);
    }
    default: return none();
  }
}

FciCardAnswer command(u32 index, u32 argument) {
  Card& c = g_card;
  settle();
  const bool app = c.app;
  c.app = false;
  if (app && c.kind != SDCARD_MMC) return sd_app_command(index, argument);
  const bool mmc = c.kind == SDCARD_MMC;
  const bool selected = c.state == TRAN || c.state == DATA || c.state == RCV || c.state == PRG;
  switch (index) {
    case 0:
      c.state = IDLE;
      c.rca = 0;
      c.init_polls = 0;
      c.read_stream = c.write_stream = NONE;
      return none();
    case 1: {
      if (!mmc || (c.state != IDLE && c.state != READY)) return none();
      u32 ocr = kOcrVoltages;
      if (++c.init_polls > kInitBusyPolls) {
        ocr |= kOcrReady;
        c.state = READY;
      }
      return short_answer(ocr);
    }
    case 2:
      if (c.state != READY) return none();
      c.state = IDENT;
      return long_answer(c.cid);
    case 3:
      if (c.state != IDENT && c.state != STBY) return none();
      if (mmc) {
        const u32 r = status_word(c);
        c.rca = static_cast<u16>(argument >> 16);
        c.state = STBY;
        return short_answer(r);
      }
      c.rca = kSdRca;
      c.state = STBY;
      return short_answer((static_cast<u32>(c.rca) << 16) | (static_cast<u32>(IDENT) << 9));
    case 6:
      if (c.state != TRAN) return none();
      if (!mmc) return switch_status(argument);
      {
        const u32 r = status_word(c);
        if (((argument >> 24) & 3) == 3) c.ext_csd[(argument >> 16) & 0x1FF] = static_cast<u8>(argument >> 8);
        begin_prg();
        return short_answer(r);
      }
    case 7: {
      const u16 to = static_cast<u16>(argument >> 16);
      if (to == c.rca && to != 0 && c.state == STBY) {
        const u32 r = status_word(c);
        c.state = TRAN;
        return short_answer(r);
      }
      if (selected) c.state = STBY;
      return to == 0 ? none() : short_answer(status_word(c));
    }
    case 8:
      if (!mmc) {
        if (c.kind != SDCARD_SDHC || c.state != IDLE) return none();
        return short_answer(argument & 0xFFF);
      }
      if (c.state != TRAN) return none();
      {
        const u32 r = status_word(c);
        register_read(c.ext_csd, sizeof c.ext_csd);
        return short_answer(r);
      }
    case 9:
      if (c.state != STBY) return none();
      return long_answer(c.csd);
    case 10:
      if (c.state != STBY) return none();
      return long_answer(c.cid);
    case 12: {
      const u32 r = status_word(c);
      if (c.state == DATA) {
        c.state = TRAN;
        c.read_stream = NONE;
      } else if (c.state == RCV) {
        c.write_stream = NONE;
        begin_prg();
      } else if (c.state != TRAN && c.state != PRG) {
        return none();
      }
      return short_answer(r);
    }
    case 13:
      if (c.state == IDLE || c.state == READY || c.state == IDENT) return none();
      return short_answer(status_word(c) | (app ? kR1AppCmd : 0));
    case 14:
      if (!mmc || c.state != TRAN) return none();
      {
        const u32 r = status_word(c);
        const u8 reversed[4] = {0x99, 0x99, 0x99, 0x99};
        register_read(reversed, sizeof reversed);
        return short_answer(r);
      }
    case 16:
      if (c.state != TRAN) return none();
      return short_answer(status_word(c));
    case 17:
    case 18:
    case 24:
    case 25: {
      if (c.state != TRAN) return none();
      u64 address = 0;
      if (!address_of(argument, &address)) return short_answer(status_word(c) | kR1OutOfRange);
      const u32 r = status_word(c);
      c.address = address;
      const bool multi = index == 18 || index == 25;
      c.count = multi ? c.pending_count : 1;
      c.pending_count = kNoCount;
      if (index == 17 || index == 18) {
        c.read_stream = BLOCKS;
        c.state = DATA;
      } else {
        c.write_stream = BLOCKS;
        c.state = RCV;
        c.write_ends_in_prg = true;
      }
      return short_answer(r);
    }
    case 19:
      if (!mmc || c.state != TRAN) return none();
      c.write_stream = REGISTER;
      c.write_ends_in_prg = false;
      c.state = RCV;
      return short_answer(status_word(c));
    case 23:
      if (!mmc || c.state != TRAN) return none();
      c.pending_count = argument & 0xFFFF;
      return short_answer(status_word(c));
    case 55:
      if (mmc) return none();
      c.app = true;
      return short_answer(status_word(c) | kR1AppCmd);
    default: return none();
  }
}

FciCardAnswer on_command(void*, u32 index, u32 argument) {
  g_stats.commands.push_back(SdCardCommand{static_cast<u8>(index), g_card.app && g_card.kind != SDCARD_MMC, argument});
  if (!g_card.present || g_faults.silent) return none();
  if (g_faults.garbage) return FciCardAnswer{true, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
  return command(index, argument);
}

// ---- data -----------------------------------------------------------------------------------------------------
// The removal knob: true (and the card gone) when the card leaves before the next block.
bool leaves_now() {
  if (g_faults.remove_after != 0) return false;
  g_faults.remove_after = -1;
  leave_slot();
  return true;
}
void block_moved() {
  if (g_faults.remove_after > 0) --g_faults.remove_after;
}

FciDataResult on_read(void*, u8* out, u32 length, u32 block) {
  Card& c = g_card;
  if (!c.present || g_faults.silent || g_faults.garbage || c.state != DATA) return FciDataResult{0, false};
  if (c.read_stream == REGISTER) {
    const u32 n = length < c.reg.size() ? length : static_cast<u32>(c.reg.size());
    std::memcpy(out, c.reg.data(), n);
    c.read_stream = NONE;
    c.state = TRAN;
    return FciDataResult{n, false};
  }
  u32 given = 0;
  u32 blocks = 0;
  bool crc = false;
  while (c.read_stream == BLOCKS && given + block <= length && c.count != 0 && block == SDCARD_BLOCK) {
    if (c.address / SDCARD_BLOCK >= blocks_of(c) || leaves_now()) break;
    std::memcpy(out + given, c.image.data() + c.address, SDCARD_BLOCK);
    given += SDCARD_BLOCK;
    ++blocks;
    ++g_stats.blocks_read;
    c.address += SDCARD_BLOCK;
    if (c.count != kNoCount) --c.count;
    if (g_faults.read_crc_block == 0) {
      g_faults.read_crc_block = -1;
      crc = true;
      break;
    }
    if (g_faults.read_crc_block > 0) --g_faults.read_crc_block;
    block_moved();
  }
  g_stats.read_phases.push_back(blocks);
  if (c.present && c.count == 0) {
    c.read_stream = NONE;
    c.state = TRAN;
  }
  return FciDataResult{given, crc};
}

FciDataResult on_write(void*, const u8* data, u32 length, u32 block) {
  Card& c = g_card;
  if (!c.present || g_faults.silent || g_faults.garbage || c.state != RCV) return FciDataResult{0, false};
  if (c.write_stream == REGISTER) {
    c.write_stream = NONE;
    c.state = TRAN;
    return FciDataResult{length, false};
  }
  u32 taken = 0;
  u32 blocks = 0;
  bool crc = false;
  while (c.write_stream == BLOCKS && taken + block <= length && c.count != 0 && block == SDCARD_BLOCK) {
    if (c.address / SDCARD_BLOCK >= blocks_of(c) || leaves_now()) break;
    if (g_faults.write_crc_block == 0) {
      g_faults.write_crc_block = -1;
      crc = true;
      taken += SDCARD_BLOCK;
      break;
    }
    if (g_faults.write_crc_block > 0) --g_faults.write_crc_block;
    std::memcpy(c.image.data() + c.address, data + taken, SDCARD_BLOCK);
    taken += SDCARD_BLOCK;
    ++blocks;
    ++g_stats.blocks_written;
    c.address += SDCARD_BLOCK;
    if (c.count != kNoCount) --c.count;
    block_moved();
  }
  g_stats.write_phases.push_back(blocks);
  if (c.present && c.count == 0) {
    c.write_stream = NONE;
    begin_prg();
  }
  return FciDataResult{taken, crc};
}

const FciCardOps kOps = {on_command, on_read, on_write};

// A power-on of the handset powers the card anew: back to idle, its content kept.
void power_on(void*) {
  Card& c = g_card;
  c.state = IDLE;
  c.rca = 0;
  c.app = false;
  c.init_polls = 0;
  c.read_stream = c.write_stream = NONE;
  c.pending_count = kNoCount;
}

}  // namespace

void sdcard_install() {
  if (g_installed) return;
  g_installed = true;
  fci_model_attach_card(&kOps, nullptr);
  machine_add_reset_hook(power_on, nullptr);
  drive_line(g_card.present);
}

bool sdcard_insert(SdCardKind kind, u32 blocks) {
  if (!describable(kind, blocks)) return false;
  g_card = Card{};
  g_card.kind = kind;
  g_card.serial = 0x12345678 + g_cards_made++;
  g_card.image.assign(static_cast<size_t>(blocks) * SDCARD_BLOCK, 0);
  g_card.present = true;
  build_registers(g_card);
  g_faults = Faults{};
  drive_line(true);
  return true;
}

bool sdcard_insert_image(SdCardKind kind, const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<u8> bytes;
  u8 buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  if (bytes.size() % SDCARD_BLOCK != 0 || !sdcard_insert(kind, static_cast<u32>(bytes.size() / SDCARD_BLOCK))) {
    machine_log("sdcard", "%s: %zu bytes is no card of this kind", path, bytes.size());
    return false;
  }
  g_card.image = std::move(bytes);
  return true;
}

bool sdcard_save_image(const char* path) {
  if (!g_card.present) return false;
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    machine_log("sdcard", "cannot write %s", path);
    return false;
  }
  const bool ok = std::fwrite(g_card.image.data(), 1, g_card.image.size(), f) == g_card.image.size();
  return std::fclose(f) == 0 && ok;
}

void sdcard_remove() { leave_slot(); }
bool sdcard_present() { return g_card.present; }
SdCardKind sdcard_kind() { return g_card.kind; }
std::vector<u8>& sdcard_data() { return g_card.image; }

SdCardKind sdcard_kind_for_blocks(u32 blocks) {
  return describable(SDCARD_SD_V1, blocks) ? SDCARD_SD_V1 : SDCARD_SDHC;
}

const SdCardStats& sdcard_stats() { return g_stats; }
void sdcard_clear_stats() { g_stats = SdCardStats{}; }

void sdcard_fail_read_crc(u32 nth_block) { g_faults.read_crc_block = nth_block; }
void sdcard_fail_write_crc(u32 nth_block) { g_faults.write_crc_block = nth_block; }
void sdcard_busy_after_write(u64 ns) { g_faults.busy_ns = ns; }
void sdcard_silent(bool silent) { g_faults.silent = silent; }
void sdcard_garbage(bool garbage) { g_faults.garbage = garbage; }
void sdcard_remove_after_blocks(u32 n) { g_faults.remove_after = n; }
void sdcard_clear_faults() { g_faults = Faults{}; }
