// The generated DSP images (see chip/dsp_image.h).
#include "chip/dsp_image.h"

#include "chip/dsp_backend.h"

namespace {

// A fixed filler sequence (a 16-bit linear congruential generator).
void fill(std::vector<u16>& words, u32 from, u16 seed) {
  u16 x = seed;
  for (u32 i = from; i + 1 < words.size(); ++i) {
    x = static_cast<u16>(x * 25173u + 13849u);
    words[i] = x;
  }
}

// Sets the last word so that the 16-bit sum of all words is 0.
void close_sum(std::vector<u16>& words) {
  u16 sum = 0;
  for (u32 i = 0; i + 1 < words.size(); ++i) sum = static_cast<u16>(sum + words[i]);
  words.back() = static_cast<u16>(0u - sum);
}

bool sums_to_zero(const u16* words, u32 count) {
  u16 sum = 0;
  for (u32 i = 0; i < count; ++i) sum = static_cast<u16>(sum + words[i]);
  return sum == 0;
}

}  // namespace

std::vector<u16> dsp_image_program() {
  std::vector<u16> w(DSP_PROGRAM_WORDS, 0);
  w[0] = DSP_IMAGE_MAGIC;
  w[1] = static_cast<u16>(DSP_IMAGE_VERSION);
  w[2] = static_cast<u16>(DSP_IMAGE_VERSION >> 16);
  fill(w, 3, 0x0D5B);
  close_sum(w);
  return w;
}

std::vector<u16> dsp_image_data() {
  std::vector<u16> w(DSP_IMAGE_DATA_WORDS, 0);
  fill(w, 0, 0x0DA7);
  close_sum(w);
  return w;
}

bool dsp_image_program_valid(const u16* words, u32 count) {
  return count == DSP_PROGRAM_WORDS && words[0] == DSP_IMAGE_MAGIC && sums_to_zero(words, count);
}

bool dsp_image_data_valid(const u16* words, u32 count) {
  bool any = false;
  for (u32 i = 0; i < count; ++i) any = any || words[i] != 0;
  return any && sums_to_zero(words, count);
}
