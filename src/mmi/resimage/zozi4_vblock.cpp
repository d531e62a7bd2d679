// The V generations' block codings of one plane (see zozi_vblock.h). Blocks are visited in
// raster order: the full 4x4 blocks of a block row, then its right partial block; after the
// last full block row the bottom partial blocks and the corner. A pixel's neighbours are
// found by linear index (left = i - 1, above = i - w, above-left = i - w - 1).
#include "zozi_vblock.h"

namespace zozi {

u16 vdelta(VPlane& pl, int from, const s32* table, int entries, int index) {
  if (from < 0 || index < 0 || index >= entries) {
    pl.bad = true;
    return 0;
  }
  return u16(pl.px[from] + table[index]);
}

namespace {

// One A9LL block of bw x bh at (x, y); full tells a 4x4 block from a partial one.
void a9ll_block(VPlane& pl, int x, int y, int bw, int bh, bool full, bool first) {
  const u32 t = pl.bits.get(pl.type_bits);
  if (t == 3) {
    if (first && pl.short_form) { pl.bad = true; return; }  // the short form's first block may not copy
    for (int r = 0; r < bh; ++r)
      for (int c = 0; c < bw; ++c) {
        const int i = (y + r) * pl.w + x + c;
        if (i < 1) { pl.bad = true; return; }
        pl.px[i] = pl.px[i - 1];
      }
    return;
  }
  if (t == 4) {
    for (int r = 0; r < bh; ++r)
      for (int c = 0; c < bw; ++c) pl.px[(y + r) * pl.w + x + c] = pl.words.get();
    return;
  }
  if (t >= 5 && full) return;  // unchanged
  const s32* table = pl.t0;
  int entries = pl.n0;
  if (pl.select && pl.bits.get(1) == 1) table = pl.t1, entries = pl.n1;
  const u16 flags = pl.words.get();
  for (int r = 0; r < bh; ++r)
    for (int c = 0; c < bw; ++c) {
      const int i = (y + r) * pl.w + x + c;
      int from = t == 0 ? i - 1 : t == 1 ? i - pl.w : i - pl.w - 1;
      if (first && pl.short_form) from = r == 0 ? i - 1 : c == 0 ? i - pl.w : from;
      const int n = r * bw + c;
      const bool literal_first = first && pl.short_form && n == 0;
      if ((flags >> n) & 1) {
        if (literal_first) { pl.bad = true; return; }
        pl.px[i] = from >= 0 ? pl.px[from] : (pl.bad = true, u16(0));
        continue;
      }
      u32 code;
      if (pl.escape) {
        if (pl.bits.get(1) == 1) { pl.px[i] = pl.words.get(); continue; }
        code = pl.codes.get(3);
      } else {
        code = pl.codes.get(3);
        if (code == 7) { pl.px[i] = pl.words.get(); continue; }
      }
      if (literal_first) { pl.bad = true; return; }
      const u32 v = pl.bits.get(int(code) + 1);
      pl.px[i] = vdelta(pl, from, table, entries, int((2u << code) + v - 1u));
    }
}

// One A7LL block: 6-bit header (direction, table select, width k) for full blocks; partial
// ones use only k (11: unchanged, else literals).
void a7ll_block(VPlane& pl, int x, int y, int bw, int bh, bool full) {
  const u32 head = pl.bits.get(6);
  const u32 k = head & 15;
  if (!full) {
    if (k == 11) return;
    for (int r = 0; r < bh; ++r)
      for (int c = 0; c < bw; ++c) pl.px[(y + r) * pl.w + x + c] = pl.words.get();
    return;
  }
  const bool vertical = (head >> 5) & 1;
  const s32* table = (head >> 4) & 1 ? pl.t1 : pl.t0;
  const int entries = (head >> 4) & 1 ? pl.n1 : pl.n0;
  if (k >= 11) return;
  for (int a = 0; a < 4; ++a)      // columns (vertical) or rows (horizontal)
    for (int b = 0; b < 4; ++b) {  // pixels along them
      const int r = vertical ? b : a, c = vertical ? a : b;
      const int i = (y + r) * pl.w + x + c;
      if (k == 0) {  // literals, row by row in both directions
        pl.px[(y + a) * pl.w + x + b] = pl.words.get();
        continue;
      }
      const int from = b == 0 ? (vertical ? i - pl.w : i - 1) : (vertical ? i - pl.w : i - 1);
      if (k == 10) {
        const int edge = vertical ? (y - 1) * pl.w + x + c : (y + r) * pl.w + x - 1;
        pl.px[i] = edge >= 0 ? pl.px[edge] : (pl.bad = true, u16(0));
        continue;
      }
      const u32 code = pl.codes.get(int(k));
      if (code == 0) pl.px[i] = pl.words.get();
      else pl.px[i] = vdelta(pl, from, table, entries, int(code) - 1);
    }
}

template <class Block>
void plane(VPlane& pl, Block block) {
  const int w4 = pl.w - pl.w % 4, h4 = pl.h - pl.h % 4, w = pl.w % 4, h = pl.h % 4;
  for (int y = 0; y < h4 && !pl.bad; y += 4) {
    for (int x = 0; x < w4 && !pl.bad; x += 4) block(x, y, 4, 4, true);
    if (w != 0 && !pl.bad) block(w4, y, w, 4, false);
  }
  if (h != 0) {
    for (int x = 0; x < w4 && !pl.bad; x += 4) block(x, h4, 4, h, false);
    if (w != 0 && !pl.bad) block(w4, h4, w, h, false);
  }
  if (pl.bits.overrun || pl.codes.overrun || pl.words.overrun) pl.bad = true;
}

}  // namespace

void va9ll_plane(VPlane& pl) {
  plane(pl, [&](int x, int y, int bw, int bh, bool full) { a9ll_block(pl, x, y, bw, bh, full, x == 0 && y == 0 && full); });
}

void va7ll_plane(VPlane& pl) {
  plane(pl, [&](int x, int y, int bw, int bh, bool full) { a7ll_block(pl, x, y, bw, bh, full); });
}

}  // namespace zozi
