// The glyph pixel writers: one per pixel format. Each clips the glyph to the target's clip
// rectangle, corrects the coverage with the gamma row, applies transparency, background
// colour and gradient, and blends the text colour into each pixel at its format's
// precision. The formats differ only in how a pixel's word holds its channels, so one
// loop serves them all with a constant table of per-format rows.
#include <cstring>

#include "qt_internal.h"

namespace {

struct Rgb {
  int r, g, b;
};

// How a format stores a pixel: its bytes, and its channels widened to 8 bits and back.
struct Format {
  int bytes;
  int bits;                    // channel precision of the blend (5/6 for 565, 6, 8)
  bool round;                  // +127 before the division
  Rgb (*decode)(u32 word);
  u32 (*encode)(Rgb c);
};

int w5(u32 v) { return int(v) * 8 + 7; }
int w6(u32 v) { return int(v) * 4 + 3; }

Rgb dec565(u32 p) { return {w5((p >> 11) & 31), w6((p >> 5) & 63), w5(p & 31)}; }
u32 enc565(Rgb c) { return u32((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }
Rgb decBgr565(u32 p) { return {w5(p & 31), w6((p >> 5) & 63), w5((p >> 11) & 31)}; }
u32 encBgr565(Rgb c) { return u32((c.b >> 3) << 11 | (c.g >> 2) << 5 | (c.r >> 3)); }
Rgb dec888(u32 p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }
u32 enc888(Rgb c) { return u32(c.r << 16 | c.g << 8 | c.b); }
Rgb decBgr888(u32 p) { return {int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255)}; }
u32 encBgr888(Rgb c) { return u32(c.b << 16 | c.g << 8 | c.r); }
Rgb dec6642(u32 p) { return {w6(p >> 26), w6((p >> 20) & 63), w6(((p >> 16) & 15) << 2 | (p & 3))}; }
u32 enc6642(Rgb c) {
  const u32 b = u32(c.b >> 2);
  return u32(c.r >> 2) << 26 | u32(c.g >> 2) << 20 | (b >> 2) << 16 | (b & 3);
}
u32 swap_halves(u32 p) { return p << 16 | p >> 16; }
Rgb dec6642s(u32 p) { return dec6642(swap_halves(p)); }
u32 enc6642s(Rgb c) { return swap_halves(enc6642(c)); }
Rgb dec666(u32 p) { return {w6(p >> 26), w6((p >> 20) & 63), w6((p >> 14) & 63)}; }
u32 enc666(Rgb c) { return u32(c.r >> 2) << 26 | u32(c.g >> 2) << 20 | u32(c.b >> 2) << 14; }
Rgb dec666s(u32 p) { return dec666(swap_halves(p)); }
u32 enc666s(Rgb c) { return swap_halves(enc666(c)); }
Rgb dec666sh(u32 p) { return dec666(p << 14); }
u32 enc666sh(Rgb c) { return enc666(c) >> 14; }
Rgb dec8626262(u32 p) { return {w6((p >> 18) & 63), w6((p >> 10) & 63), w6((p >> 2) & 63)}; }
u32 enc8626262(Rgb c) { return u32(c.r >> 2) << 18 | u32(c.g >> 2) << 10 | u32(c.b >> 2) << 2; }
Rgb dec1555(u32 p) { return {w5((p >> 10) & 31), w5((p >> 5) & 31), w5(p & 31)}; }
u32 enc1555(Rgb c) { return 0x8000u | u32(c.r >> 3) << 10 | u32(c.g >> 3) << 5 | u32(c.b >> 3); }

constexpr Format k565 = {2, 5, true, dec565, enc565};
constexpr Format kBgr565 = {2, 5, true, decBgr565, encBgr565};
constexpr Format k888 = {4, 8, false, dec888, enc888};
constexpr Format kBgr888 = {4, 8, false, decBgr888, encBgr888};
constexpr Format k6642 = {4, 6, true, dec6642, enc6642};
constexpr Format k6642s = {4, 6, true, dec6642s, enc6642s};
constexpr Format k666 = {4, 6, true, dec666, enc666};
constexpr Format k666s = {4, 6, true, dec666s, enc666s};
constexpr Format k666sh = {4, 6, true, dec666sh, enc666sh};
constexpr Format k8626262 = {4, 6, true, dec8626262, enc8626262};
constexpr Format k1555 = {2, 5, true, dec1555, enc1555};

u32 load(const u8* p, int bytes) {
  if (bytes == 2) return u32(p[0] | p[1] << 8);
  if (bytes == 4) return u32(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
  return p[0];
}
void store(u8* p, int bytes, u32 v) {
  p[0] = u8(v);
  if (bytes >= 2) p[1] = u8(v >> 8);
  if (bytes == 4) {
    p[2] = u8(v >> 16);
    p[3] = u8(v >> 24);
  }
}

int blend(int bg, int fg, int c, bool round) { return ((255 - c) * bg + c * fg + (round ? 127 : 0)) / 256; }

// The clipped box of a glyph and its per-pixel coverage.
struct Box {
  int x0, y0;          // the glyph's first column and row on the target
  int cols, rows;      // pixels of the glyph
  int cx0, cx1, cy0, cy1;
  bool empty;
};

Box clip_box(PVIDEO_TARGET t, int x, int y, const QBITMAP* bm, int left, int top) {
  Box b{};
  b.x0 = x + left;
  b.y0 = y - top;
  b.cols = bm->mode == 9 || bm->mode == 11 ? bm->width / 3 : bm->width;
  b.rows = bm->mode == 10 || bm->mode == 12 ? bm->rows / 3 : bm->rows;
  int cl = t->left, ct = t->top, cr = t->right, cb = t->bottom;
  if (t->videoMap == 1) {
    cl = t->top; ct = t->left; cr = t->bottom; cb = t->right;
  }
  b.cx0 = b.x0 > cl ? b.x0 : cl;
  b.cx1 = b.x0 + b.cols < cr ? b.x0 + b.cols : cr;
  b.cy0 = b.y0 > ct ? b.y0 : ct;
  b.cy1 = b.y0 + b.rows < cb ? b.y0 + b.rows : cb;
  if (b.cx0 < 0) b.cx0 = 0;
  if (b.cy0 < 0) b.cy0 = 0;
  if (b.cx1 > t->width) b.cx1 = t->width;
  if (b.cy1 > t->height) b.cy1 = t->height;
  b.empty = b.cx0 >= b.cx1 || b.cy0 >= b.cy1 || bm->buffer == nullptr;
  return b;
}

// Coverage of glyph pixel (gx, gy) as three channels, gamma not yet applied.
Rgb coverage(const QBITMAP* bm, int gx, int gy) {
  const u8* row = bm->buffer + gy * bm->pitch;
  switch (bm->mode) {
    case 1: {
      const int v = (row[gx >> 3] >> (7 - (gx & 7))) & 1 ? 255 : 0;
      return {v, v, v};
    }
    case 9: return {row[3 * gx], row[3 * gx + 1], row[3 * gx + 2]};
    case 11: return {row[3 * gx + 2], row[3 * gx + 1], row[3 * gx]};
    case 10: {
      const u8* r = bm->buffer + 3 * gy * bm->pitch;
      return {r[gx], r[bm->pitch + gx], r[2 * bm->pitch + gx]};
    }
    case 12: {
      const u8* r = bm->buffer + 3 * gy * bm->pitch;
      return {r[2 * bm->pitch + gx], r[bm->pitch + gx], r[gx]};
    }
    default: return {row[gx], row[gx], row[gx]};
  }
}

u8* pixel_at(PVIDEO_TARGET t, int x, int y) { return t->pPixelBuffer + y * t->pitch + x * t->bpPixel / 8; }

Rgb colour_rgb(u32 c) { return {int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255)}; }

// The gradient's colour of a row.
Rgb row_colour(Rgb c1, u32 attr, int flags, int y, int baseline, int size, int offset) {
  if (!(flags & 0x20) || size <= 0) return c1;
  const Rgb c2 = {int(attr >> 24), int((attr >> 16) & 255), int((attr >> 8) & 255)};
  int d = baseline + offset - y;
  if (d < 0) d = 0;
  return {(c1.r * (size - d) + c2.r * d) / size, (c1.g * (size - d) + c2.g * d) / size,
          (c1.b * (size - d) + c2.b * d) / size};
}

// One-bit glyphs: every set bit gets the colour; italic shifts rows, bold draws twice.
void mono(PVIDEO_TARGET t, const Box& b, const QBITMAP* bm, int y, int flags, u32 word, int bytes) {
  const int passes = (flags & QT_STYLE_BOLD) ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (int py = b.cy0; py < b.cy1; ++py) {
      const int shift = (flags & QT_STYLE_ITALIC) ? (y - py) / 4 : 0;
      for (int gx = 0; gx < b.cols; ++gx) {
        const int px = b.x0 + gx + shift + pass;
        if (px < b.cx0 || px >= b.cx1 + pass + shift) continue;
        if (px >= t->right || px >= t->width || px < t->left) continue;
        if (coverage(bm, gx, py - b.y0).g != 0) store(pixel_at(t, px, py), bytes, word);
      }
    }
}

template <const Format& F, int Kind>
void dump_format(PVIDEO_TARGET t, int x, int y, int size, int offset, QBITMAP* bm, int left, int top, u32 colour,
                 int flags, u32 attr) {
  // Kind: 0 plain blend, 1 keyed 0xF81F transparent, 2 exclusive-or with the old pixel,
  // 3 black and white by threshold, 4 outline-plain (type 18).
  if (t == nullptr || bm == nullptr) return;
  const Box b = clip_box(t, x, y, bm, left, top);
  if (b.empty) return;
  const Rgb base = colour_rgb(colour);
  if (bm->mode == 1) {
    mono(t, b, bm, y, flags, F.encode(base), F.bytes);
    return;
  }
  const u8* gamma = qt_GammaTab[g_qt.gamma];
  const int T = int(colour >> 24);
  for (int py = b.cy0; py < b.cy1; ++py) {
    const Rgb fg = row_colour(base, attr, flags, py, y, size, offset);
    for (int px = b.cx0; px < b.cx1; ++px) {
      Rgb c = coverage(bm, px - b.x0, py - b.y0);
      if (Kind == 3) {
        store(pixel_at(t, px, py), F.bytes, c.r + c.g + c.b >= 192 ? F.encode({255, 255, 255}) : 0);
        continue;
      }
      c = {gamma[c.r], gamma[c.g], gamma[c.b]};
      if (c.r == 0 && c.g == 0 && c.b == 0) continue;
      u8* p = pixel_at(t, px, py);
      if (Kind == 4 && (flags & QT_STYLE_OUTLINE)) {
        if (c.r + c.g + c.b > 191) store(p, F.bytes, F.encode(fg));
        continue;
      }
      if (g_qt.use_bk_color) store(p, F.bytes, F.encode(colour_rgb(g_qt.bk_color)));
      if (T != 0) c = {c.r * (255 - T) / 256, c.g * (255 - T) / 256, c.b * (255 - T) / 256};
      const u8* src = g_qt.reference_buffer != nullptr ? g_qt.reference_buffer + (p - t->pPixelBuffer) : p;
      const u32 old = load(src, F.bytes);
      if (Kind == 1 && old == 0xF81F) continue;
      const Rgb bg = F.decode(old);
      const Rgb out = {blend(bg.r, fg.r, c.r, F.round), blend(bg.g, fg.g, c.g, F.round), blend(bg.b, fg.b, c.b, F.round)};
      u32 word = F.encode(out);
      if (Kind == 2) word ^= load(p, F.bytes);
      store(p, F.bytes, word);
    }
  }
}

void dump_gray256(PVIDEO_TARGET t, int x, int y, int, int, QBITMAP* bm, int left, int top, u32, int, u32) {
  if (t == nullptr || bm == nullptr) return;
  const Box b = clip_box(t, x, y, bm, left, top);
  if (b.empty) return;
  for (int py = b.cy0; py < b.cy1; ++py)
    for (int px = b.cx0; px < b.cx1; ++px) *pixel_at(t, px, py) = u8(coverage(bm, px - b.x0, py - b.y0).g);
}

void dump_osd(PVIDEO_TARGET t, int x, int y, int, int, QBITMAP* bm, int left, int top, u32 colour, int, u32) {
  if (t == nullptr || bm == nullptr) return;
  const Box b = clip_box(t, x, y, bm, left, top);
  if (b.empty) return;
  for (int py = b.cy0; py < b.cy1; ++py)
    for (int px = b.cx0; px < b.cx1; ++px) {
      const int c = coverage(bm, px - b.x0, py - b.y0).g;
      if (c != 0) *pixel_at(t, px, py) = u8((colour & 15) * 16 + c / 16);
    }
}

void dump_gray16(PVIDEO_TARGET t, int x, int y, int, int, QBITMAP* bm, int left, int top, u32 colour, int, u32) {
  if (t == nullptr || bm == nullptr) return;
  const Box b = clip_box(t, x, y, bm, left, top);
  if (b.empty) return;
  const int g = int(colour & 255);
  for (int py = b.cy0; py < b.cy1; ++py)
    for (int px = b.cx0; px < b.cx1; ++px) {
      const int c = coverage(bm, px - b.x0, py - b.y0).g;
      u8* p = t->pPixelBuffer + py * t->pitch + px / 2;
      const int shift = (px & 1) ? 0 : 4;
      const int old = (*p >> shift) & 15;
      const int v = (g * c + old * 16 * (255 - c)) / 4096;
      *p = u8((*p & ~(15 << shift)) | (v & 15) << shift);
    }
}

void dump_gray4(PVIDEO_TARGET t, int x, int y, int, int, QBITMAP* bm, int left, int top, u32 colour, int, u32) {
  if (t == nullptr || bm == nullptr) return;
  const Box b = clip_box(t, x, y, bm, left, top);
  if (b.empty) return;
  const int g = int(colour & 255) | 0x3F;
  for (int py = b.cy0; py < b.cy1; ++py)
    for (int px = b.cx0; px < b.cx1; ++px) {
      int c = coverage(bm, px - b.x0, py - b.y0).g;
      if (c < 64) continue;
      c |= 0x3F;
      u8* p = t->pPixelBuffer + py * t->pitch + px / 4;
      const int shift = 6 - 2 * (px & 3);
      const int old = (*p >> shift) & 3;
      const int v = (g * c + (old * 64 + 63) * (255 - c)) / 16384;
      *p = u8((*p & ~(3 << shift)) | (v & 3) << shift);
    }
}

// The alpha formats: 14 ARGB 8888, 28 ABGR 8888, 23 ARGB 4444, 29 RGB565 with a plane.
template <int Type>
void dump_alpha(PVIDEO_TARGET t, int x, int y, int size, int offset, QBITMAP* bm, int left, int top, u32 colour,
                int flags, u32 attr) {
  if (t == nullptr || bm == nullptr) return;
  if (Type == 29 && t->pAlphaBuffer == nullptr) return;
  const Box b = clip_box(t, x, y, bm, left, top);
  if (b.empty) return;
  const u8* gamma = qt_GammaTab[g_qt.gamma];
  const int T = int(colour >> 24);
  const Rgb base = colour_rgb(colour);
  for (int py = b.cy0; py < b.cy1; ++py) {
    const Rgb fg = row_colour(base, attr, flags, py, y, size, offset);
    for (int px = b.cx0; px < b.cx1; ++px) {
      Rgb c = coverage(bm, px - b.x0, py - b.y0);
      c = {gamma[c.r], gamma[c.g], gamma[c.b]};
      if (c.r == 0 && c.g == 0 && c.b == 0) continue;
      int v = Type == 14 && bm->mode != 4 && bm->mode != 1 ? (c.r + c.g + c.b) / 3 : c.g;
      if (T != 0) v = v * (255 - T) / 256;
      u8* p = pixel_at(t, px, py);
      if (Type == 23) {
        const u32 old = load(p, 2);
        const int a = int(old >> 12);
        if (a == 0) {
          store(p, 2, u32((v >> 4) << 12 | (fg.r >> 4) << 8 | (fg.g >> 4) << 4 | (fg.b >> 4)));
          continue;
        }
        const int a8 = a * 16 + 15;
        const int r = blend(int((old >> 8) & 15) * 16 + 15, fg.r, v, true);
        const int g = blend(int((old >> 4) & 15) * 16 + 15, fg.g, v, true);
        const int bl = blend(int(old & 15) * 16 + 15, fg.b, v, true);
        const int na = 255 - ((255 - a8) * (255 - v) + 127) / 256;
        store(p, 2, u32((na >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (bl >> 4)));
      } else if (Type == 29) {
        u8* ap = t->pAlphaBuffer + py * t->width + px;
        if (*ap == 0) {
          store(p, 2, enc565(fg));
          *ap = u8(v);
          continue;
        }
        const Rgb bg = dec565(load(p, 2));
        store(p, 2, enc565({blend(bg.r, fg.r, v, false), blend(bg.g, fg.g, v, false), blend(bg.b, fg.b, v, false)}));
        *ap = u8(255 - ((255 - *ap) * (255 - v) + 127) / 256);
      } else {
        const u32 old = load(p, 4);
        const int a = int(old >> 24);
        const Rgb bg = Type == 28 ? decBgr888(old) : dec888(old);
        if (Type == 14 && g_qt.mask_out) {
          store(p, 4, (old & 0xFFFFFF) | u32(255 - v) << 24);
          continue;
        }
        Rgb out;
        int na;
        if (a == 0) {
          out = fg;
          na = v;
        } else {
          out = {blend(bg.r, fg.r, v, true), blend(bg.g, fg.g, v, true), blend(bg.b, fg.b, v, true)};
          na = 255 - ((255 - a) * (255 - v) + 127) / 256;
        }
        store(p, 4, u32(na) << 24 | (Type == 28 ? encBgr888(out) : enc888(out)));
      }
    }
  }
}

constexpr t_qt_Writer kWriters[32] = {
    dump_gray256,                    // 0
    dump_format<k565, 0>,            // 1
    dump_format<kBgr565, 0>,         // 2
    nullptr, nullptr,                // 3, 4
    dump_format<k888, 0>,            // 5
    nullptr,                         // 6
    dump_format<k888, 0>,            // 7
    dump_format<kBgr888, 0>,         // 8
    dump_format<k6642, 0>,           // 9
    dump_format<k666, 0>,            // 10
    dump_format<k666s, 0>,           // 11
    dump_format<k666sh, 0>,          // 12
    dump_osd,                        // 13
    dump_alpha<14>,                  // 14
    dump_format<k6642s, 0>,          // 15
    dump_format<k6642, 3>,           // 16
    dump_format<k666sh, 0>,          // 17
    dump_format<k565, 4>,            // 18
    dump_format<k8626262, 0>,        // 19
    dump_format<k565, 1>,            // 20
    dump_format<k6642s, 2>,          // 21
    dump_format<k565, 2>,            // 22
    dump_alpha<23>,                  // 23
    dump_format<k666, 0>,            // 24
    dump_format<k666s, 0>,           // 25
    nullptr,                         // 26
    dump_format<k1555, 0>,           // 27
    dump_alpha<28>,                  // 28
    dump_alpha<29>,                  // 29
    dump_gray16,                     // 30
    dump_gray4,                      // 31
};

}  // namespace

t_qt_Writer qt_WriterOf(int pixel_type) {
  return pixel_type >= 0 && pixel_type < 32 ? kWriters[pixel_type] : nullptr;
}

// The RGB565 writer under its own name, the model of the family.
void DumpToTarget(PVIDEO_TARGET t, int x, int y, int size, int offset, QBITMAP* bm, int left, int top, u32 colour,
                  int flags, u32 attr) {
  dump_format<k565, 0>(t, x, y, size, offset, bm, left, top, colour, flags, attr);
}
