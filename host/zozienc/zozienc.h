// The project's encoder of the three image generations (docs/formats/zozi-images.md). It
// makes the user interface's icons, animations and backgrounds and the test images. Every
// coding but the block generation's transform mode is lossless: decoding gives the pixels
// back exactly. Pixels are RGB565 values; alpha is one byte per pixel (0 transparent).
#pragma once

#include <vector>

#include "base/types.h"

namespace zozienc {

using Bytes = std::vector<u8>;
using Pixels = std::vector<u16>;

// ---- block generation ---------------------------------------------------------------------
// Mode 0; table 2 selects the doubled difference table.
Bytes block_mode0(const Pixels& px, int w, int h, int table = 1);
// Transform coding at QP 0..51 from 8-bit planes (r, g, b, each w x h); the pixels the
// decoder will give back are stored in *p_Decoded when it is set.
Bytes block_transform(const std::vector<u8>& r, const std::vector<u8>& g, const std::vector<u8>& b, int w, int h, int qp,
                      Pixels* p_Decoded = nullptr);

// ---- latest V generation ---------------------------------------------------------------------
struct LatestOptions {
  int qp = 0;             // 0: no table-select bits
  bool escape = false;    // the escape-bit coding variant
  int bpp = 16;           // output: 16, 24 or 32
  bool rgba_order = false;
  bool swap = false;      // stored pixels byte-swapped
  bool chromakey = false;
  int delay = 100;        // animations: delay and no-repeat fields
  int no_repeat = 0;
};
// A still image; alpha empty for none.
Bytes latest_still(const Pixels& px, const std::vector<u8>& alpha, int w, int h, const LatestOptions& o = {});
// An animation: frames (and, for alpha, alpha frames of the same count) one after the other.
Bytes latest_animation(const std::vector<Pixels>& frames, const std::vector<std::vector<u8>>& alphas, int w, int h,
                       const LatestOptions& o = {});

// ---- first V generation ----------------------------------------------------------------------
enum class Coding { A9LL, A7LL };
// A still image (colour code 0 or 3); alpha empty for none.
Bytes first_still(const Pixels& px, const std::vector<u8>& alpha, int w, int h, Coding c = Coding::A9LL, int colour = 0);
// An animation in the A9LL family.
Bytes first_animation(const std::vector<Pixels>& frames, int w, int h);
// The short "IT" form (w, h at most 255).
Bytes first_short(const Pixels& px, int w, int h, int colour = 0);

// ---- writers the tests share to build streams by hand -----------------------------------------
struct BitWriter {
  Bytes bytes;
  int nbits = 0;  // bits in the last byte
  void put(u32 v, int n);
  int size_bits() const { return int(bytes.size()) * 8 - (nbits == 0 ? 0 : 8 - nbits); }
};
void put16(Bytes& b, u16 v);
void put32(Bytes& b, u32 v);
void set32(Bytes& b, size_t at, u32 v);

}  // namespace zozienc
