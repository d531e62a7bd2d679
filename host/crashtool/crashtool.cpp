// Host tools for a crashed handset: crash-record decoding and the serial RAM dump's PC side.
#include "crashtool.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

u32 get32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

constexpr u32 kSlot[2] = {4, 4 + 32764};
constexpr u32 kHistory = 4096;
constexpr u32 kEntries = 1024;

}  // namespace

bool crash_decode_block(const u8* block, u32 size, CrashBlock* out) {
  if (size < CRASH_BLOCK_SIZE) return false;
  *out = CrashBlock{};
  out->count = get32(block);
  const u32 held = out->count <= 2 ? out->count : 0;
  for (u32 s = 0; s < held; ++s) {
    const u8* r = block + kSlot[s];
    CrashRecord rec;
    rec.code = get32(r);
    rec.date = get32(r + 4);
    rec.time = get32(r + 8);
    rec.entries = get32(r + 12);
    for (u32 i = 0; i < 100; ++i) rec.stack.push_back(get32(r + 16 + 4 * i));
    for (u32 a = 0; a < 6; ++a) {
      for (u32 i = 0; i < kEntries; ++i) rec.history[a].push_back(get32(r + kHistory + 4 * (kEntries * a + i)));
    }
    out->records.push_back(std::move(rec));
  }
  return true;
}

bool crash_read_nor_image(const std::string& path, CrashBlock* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  f.seekg(CRASH_BLOCK_ADDRESS - CRASH_NOR_BASE);
  std::vector<u8> block(CRASH_BLOCK_SIZE);
  f.read(reinterpret_cast<char*>(block.data()), CRASH_BLOCK_SIZE);
  if (f.gcount() != static_cast<std::streamsize>(CRASH_BLOCK_SIZE)) {
    *error = path + " is too short to hold the crash-record block";
    return false;
  }
  return crash_decode_block(block.data(), CRASH_BLOCK_SIZE, out);
}

std::string crash_format(const CrashBlock& block, u32 history_lines) {
  std::string s;
  char line[160];
  std::snprintf(line, sizeof line, "records: %u%s\n", static_cast<unsigned>(block.records.size()),
                block.count > 2 ? " (count word erased)" : "");
  s += line;
  for (size_t n = 0; n < block.records.size(); ++n) {
    const CrashRecord& r = block.records[n];
    std::snprintf(line, sizeof line, "slot %zu: code=0x%08X date=%04u-%02u-%02u time=%02u:%02u stack=%s\n", n + 1,
                  r.code, r.date >> 16, (r.date >> 8) & 0xFF, r.date & 0xFF, r.time >> 24, (r.time >> 16) & 0xFF,
                  ((r.time >> 8) & 0xFF) != 0 ? "task" : "reset");
    s += line;
    const u32 shown = history_lines < r.entries && history_lines <= r.history[0].size() ? history_lines : 0;
    for (u32 i = static_cast<u32>(r.history[0].size()) - shown; i < r.history[0].size(); ++i) {
      std::snprintf(line, sizeof line, "  tick=%u frame=%u tx=0x%04X rx=0x%04X type-len=0x%08X\n", r.history[0][i],
                    r.history[1][i], r.history[2][i], r.history[3][i], r.history[4][i]);
      s += line;
    }
  }
  return s;
}

// ---- the serial RAM dump ----------------------------------------------------------------------------
namespace {

constexpr u8 kAck = 'w';
constexpr u8 kNak = 'D';

u8 sum8(const std::vector<u8>& v) {
  u8 s = 0;
  for (u8 b : v) s = static_cast<u8>(s + b);
  return s;
}

// The answer to a check: the sum, or (the test knob) something else.
u8 answer(RamDumpClient* c, u8 sum) {
  const bool wrong = c->bad_check >= 0 && static_cast<u32>(c->bad_check) == c->checks;
  ++c->checks;
  return wrong ? static_cast<u8>(sum + 1) : sum;
}

}  // namespace

std::vector<u8> ramdump_start(RamDumpClient* c, u8 speed_command) {
  c->speed_command = speed_command;
  c->state = RamDumpClient::SPEED;
  return {speed_command};
}

std::vector<u8> ramdump_feed(RamDumpClient* c, const u8* data, size_t n) {
  std::vector<u8> out;
  for (size_t i = 0; i < n; ++i) {
    const u8 b = data[i];
    switch (c->state) {
      case RamDumpClient::SPEED:
        if (b == 0x11) {
          c->state = RamDumpClient::GO;
          out.push_back(0xAB);
        }
        break;  // anything before the confirmation is the phone's own output
      case RamDumpClient::GO:
        if (b == 0xAB) c->state = RamDumpClient::HEAD;
        break;
      case RamDumpClient::HEAD:
      case RamDumpClient::START:
      case RamDumpClient::LENGTH: {
        const size_t need = c->state == RamDumpClient::HEAD ? 19 : 4;
        c->pending.push_back(b);
        if (c->pending.size() == need + 1) {  // the unit, then the phone's 'w' or 'D'
          const u8 verdict = c->pending.back();
          c->pending.pop_back();
          if (verdict != kAck) {
            c->state = RamDumpClient::FAILED;
            c->error = "the phone refused a check";
            break;
          }
          if (c->state == RamDumpClient::HEAD) {
            c->code = get32(c->pending.data());
            c->label.assign(c->pending.begin() + 4, c->pending.end());
            c->state = RamDumpClient::START;
          } else if (c->state == RamDumpClient::START) {
            c->start_address = get32(c->pending.data());
            c->state = RamDumpClient::LENGTH;
          } else {
            c->length = get32(c->pending.data());
            c->ram.reserve(c->length);
            c->state = RamDumpClient::BLOCKS;
          }
          c->pending.clear();
        } else if (c->pending.size() == need) {
          out.push_back(answer(c, sum8(c->pending)));
        }
        break;
      }
      case RamDumpClient::BLOCKS: {
        if (c->block_records == 0xFFFFFFFF) {  // waiting for the verdict on the block
          c->block_records = 0;
          c->block_sum = 0;
          if (b != kAck) {
            c->state = RamDumpClient::FAILED;
            c->error = "the phone refused a block";
          } else if (c->ram.size() >= c->length) {
            c->state = RamDumpClient::DONE;
          }
          break;
        }
        c->pending.push_back(b);
        if (c->pending.size() < 5) break;
        const u32 word = get32(c->pending.data());
        const u8 count = c->pending[4];
        c->counts.push_back(count);
        c->block_sum = static_cast<u8>(c->block_sum + sum8(c->pending));
        c->pending.clear();
        const size_t words = count != 0 ? count : (c->length - c->ram.size()) / 4;  // 0: to the end
        for (size_t w = 0; w < words && c->ram.size() < c->length; ++w) {
          for (u32 k = 0; k < 4; ++k) c->ram.push_back(static_cast<u8>(word >> (8 * k)));
        }
        ++c->block_records;
        if (c->block_records == 1600 || c->ram.size() >= c->length) {
          out.push_back(answer(c, c->block_sum));
          c->block_records = 0xFFFFFFFF;
        }
        break;
      }
      case RamDumpClient::DONE:
      case RamDumpClient::FAILED:
        break;
    }
  }
  return out;
}
