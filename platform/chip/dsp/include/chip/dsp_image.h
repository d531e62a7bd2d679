// The DSP program images the project generates: the program is not built here, so the
// images are data with a header the DSP model checks before it runs them.
//
// Program memory (DSP_PROGRAM_WORDS words at address 0): word 0 DSP_IMAGE_MAGIC, words 1
// and 2 the firmware version (low, high half) that the running program shows at DPRAM 0x00
// and 0x02, then filler words; the last word makes the 16-bit sum of all words 0. Data
// memory image (DSP_IMAGE_DATA_WORDS words loaded at DSP_IMAGE_DATA_ADDRESS): filler words
// whose last word makes the sum 0 as well. The filler is a fixed sequence, so every build
// generates the same images.
#pragma once

#include <vector>

#include "base/types.h"

constexpr u16 DSP_IMAGE_MAGIC = 0xD59A;
constexpr u32 DSP_IMAGE_VERSION = 0x9001240D;
constexpr u32 DSP_IMAGE_DATA_ADDRESS = 0x5600;
constexpr u32 DSP_IMAGE_DATA_WORDS = 0x2A00;

std::vector<u16> dsp_image_program();
std::vector<u16> dsp_image_data();
// True when `words` (program memory) holds a runnable image.
bool dsp_image_program_valid(const u16* words, u32 count);
bool dsp_image_data_valid(const u16* words, u32 count);
