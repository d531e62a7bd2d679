// WAV files of the sound models (not part of any model's interface): 16-bit mono PCM, the
// RIFF header written field by field, little-endian.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/types.h"

namespace chip_wav {

inline void put16(std::FILE* f, u32 v) {
  std::fputc(static_cast<int>(v & 0xFF), f);
  std::fputc(static_cast<int>((v >> 8) & 0xFF), f);
}
inline void put32(std::FILE* f, u32 v) {
  put16(f, v & 0xFFFF);
  put16(f, v >> 16);
}

}  // namespace chip_wav

// Writes `samples` as a mono 16-bit WAV file at `rate` samples a second.
inline bool chip_write_wav(const std::string& path, const std::vector<s16>& samples, u32 rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const u32 bytes = static_cast<u32>(samples.size() * 2);
  std::fputs("RIFF", f);
  chip_wav::put32(f, 36 + bytes);
  std::fputs("WAVEfmt ", f);
  chip_wav::put32(f, 16);
  chip_wav::put16(f, 1);  // PCM
  chip_wav::put16(f, 1);  // mono
  chip_wav::put32(f, rate);
  chip_wav::put32(f, rate * 2);
  chip_wav::put16(f, 2);
  chip_wav::put16(f, 16);
  std::fputs("data", f);
  chip_wav::put32(f, bytes);
  for (s16 s : samples) chip_wav::put16(f, static_cast<u16>(s));
  return std::fclose(f) == 0;
}
