// The encoder of the three image generations. Each coder mirrors its decoder block by block:
// it keeps the plane the decoder will hold and codes every pixel from neighbours the decoder
// has already decoded, choosing per block the cheapest of the allowed kinds (a pixel no
// table difference reaches is a literal, so the codings are lossless). Word streams start
// on 4-byte boundaries and are padded to a multiple of 4 bytes, as the stored images are.
#include "zozienc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

#include "mmi_resimage/zozi.h"
#include "mmi_resimage/zozi_codec.h"

namespace zozienc {

void BitWriter::put(u32 v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (nbits == 0) bytes.push_back(0);
    if ((v >> i) & 1) bytes.back() |= u8(0x80 >> nbits);
    nbits = (nbits + 1) % 8;
  }
}
void put16(Bytes& b, u16 v) {
  b.push_back(u8(v));
  b.push_back(u8(v >> 8));
}
void put32(Bytes& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
}
void set32(Bytes& b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = u8(v >> (8 * i));
}

namespace {

void pad4(Bytes& b, size_t from) {
  while ((b.size() - from) % 4 != 0) b.push_back(0);
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

int ilog2(u32 v) {
  int n = -1;
  while (v != 0) v >>= 1, ++n;
  return n;
}

// value (mod 65536) -> the smallest table index in [lo, hi] that adds it, or -1.
const std::vector<int>& reverse(const s32* t, int n, int lo, int hi) {
  static std::map<std::array<intptr_t, 3>, std::vector<int>> cache;
  std::vector<int>& r = cache[{intptr_t(t), lo, hi}];
  if (r.empty()) {
    r.assign(65536, -1);
    for (int i = std::min(hi, n - 1); i >= lo; --i) r[size_t(t[i] & 0xFFFF)] = i;
  }
  return r;
}

struct Streams {
  BitWriter bits, codes;
  Bytes words;
};

// ---- the V generations' A9LL block coding ---------------------------------------------------
struct VCoder {
  int type_bits;  // 3 first generation, 2 latest
  bool select;
  bool escape;
  const s32* t0;
  int n0;
  const s32* t1;
  int n1;
  bool short_form;
};

struct Plane {
  const u16* target;
  int w, h;
  std::vector<u8> done;
  bool usable(int from) const { return from >= 0 && done[size_t(from)]; }
};

// Codes one predicted pixel value against pred: cost in bits, or emits when s is set.
int v_pixel(const VCoder& c, const std::vector<int>& rev, bool can, u16 pred, u16 v, int n, u16& flags, Streams* s) {
  if (can && pred == v) {
    flags = u16(flags | (1u << n));
    return 0;
  }
  const int e = can ? rev[u16(v - pred)] : -1;
  if (e < 0) {  // literal
    if (s != nullptr) {
      if (c.escape) s->bits.put(1, 1);
      else s->codes.put(7, 3);
    }
    return (c.escape ? 1 : 3) + 16;
  }
  const int code = ilog2(u32(e + 1)) - 1, val = e + 1 - (2 << code);
  if (s != nullptr) {
    if (c.escape) s->bits.put(0, 1);
    s->codes.put(u32(code), 3);
    s->bits.put(u32(val), code + 1);
  }
  return (c.escape ? 1 : 0) + 3 + code + 1;
}

// One block: cost of (type, table), or emits it.
int v_block_try(const VCoder& c, Plane& p, int x, int y, int bw, int bh, int t, int sel, bool first, Streams* s) {
  const s32* table = sel ? c.t1 : c.t0;
  const int entries = sel ? c.n1 : c.n0;
  const std::vector<int>& rev = reverse(table, entries, 1, c.escape ? 510 : 254);
  // Flags first, then the pixel codes in order: two passes when emitting.
  u16 flags = 0;
  int cost = c.type_bits + (c.select ? 1 : 0) + 16;
  Streams scratch;
  for (int pass = 0; pass < (s != nullptr ? 2 : 1); ++pass) {
    if (pass == 1) {
      s->bits.put(u32(t), c.type_bits);
      if (c.select) s->bits.put(u32(sel), 1);
      put16(s->words, flags);
    }
    flags = 0;
    for (int r = 0; r < bh; ++r)
      for (int k = 0; k < bw; ++k) {
        const int i = (y + r) * p.w + x + k, n = r * bw + k;
        int from = t == 0 ? i - 1 : t == 1 ? i - p.w : i - p.w - 1;
        bool can = p.usable(from);
        if (first && c.short_form) {
          from = r == 0 ? i - 1 : k == 0 ? i - p.w : from;
          can = n != 0 && p.usable(from);
        }
        // Within the block, earlier pixels count as decoded.
        if (!can && from >= 0 && from >= (y)*p.w + x && from < i) {
          const int fr = from / p.w - y, fc = from % p.w - x;
          can = fr >= 0 && fr < bh && fc >= 0 && fc < bw;
        }
        const u16 pred = can ? p.target[from] : 0;
        const int bits = v_pixel(c, rev, can, pred, p.target[i], n, flags, pass == 1 ? s : nullptr);
        if (pass == 0) cost += bits;
        if (!(can && pred == p.target[i]) && bits >= 17 && pass == 1) put16(s->words, p.target[i]);
      }
  }
  return cost;
}

void v_block(const VCoder& c, Plane& p, int x, int y, int bw, int bh, Streams& s, bool full) {
  const bool first = c.short_form && full && x == 0 && y == 0;
  // Fill from the left (type 3) when every row repeats the decoded pixel left of the block.
  bool fill = !first;
  for (int r = 0; r < bh && fill; ++r) {
    const int left = (y + r) * p.w + x - 1;
    if (!p.usable(left)) fill = false;
    for (int k = 0; k < bw && fill; ++k)
      if (p.target[(y + r) * p.w + x + k] != p.target[left]) fill = false;
  }
  if (fill) {
    s.bits.put(3, c.type_bits);
  } else {
    int best = INT_MAX, bt = 0, bs = 0;
    for (int t = 0; t < 3; ++t)
      for (int sel = 0; sel < (c.select ? 2 : 1); ++sel) {
        const int cost = v_block_try(c, p, x, y, bw, bh, t, sel, first, nullptr);
        if (cost < best) best = cost, bt = t, bs = sel;
      }
    if (c.type_bits == 3 && !first && 3 + 16 * bw * bh < best) {  // first generation: all literals
      s.bits.put(4, 3);
      for (int r = 0; r < bh; ++r)
        for (int k = 0; k < bw; ++k) put16(s.words, p.target[(y + r) * p.w + x + k]);
    } else {
      v_block_try(c, p, x, y, bw, bh, bt, bs, first, &s);
    }
  }
  for (int r = 0; r < bh; ++r)
    for (int k = 0; k < bw; ++k) p.done[size_t((y + r) * p.w + x + k)] = 1;
}

template <class F>
void blocks(int w, int h, F f) {
  const int w4 = w - w % 4, h4 = h - h % 4;
  for (int y = 0; y < h4; y += 4) {
    for (int x = 0; x < w4; x += 4) f(x, y, 4, 4, true);
    if (w % 4 != 0) f(w4, y, w % 4, 4, false);
  }
  if (h % 4 != 0) {
    for (int x = 0; x < w4; x += 4) f(x, h4, 4, h % 4, false);
    if (w % 4 != 0) f(w4, h4, w % 4, h % 4, false);
  }
}

Streams v_plane(const VCoder& c, const u16* target, int w, int h) {
  Plane p{target, w, h, std::vector<u8>(size_t(w * h), 0)};
  Streams s;
  blocks(w, h, [&](int x, int y, int bw, int bh, bool full) { v_block(c, p, x, y, bw, bh, s, full); });
  return s;
}

// The alpha units of a plane: two alpha bytes per unit, the last byte of an odd row padding.
Pixels alpha_units(const std::vector<u8>& a, int w, int h) {
  const int aw = (w + 1) / 2;
  Pixels u(size_t(aw * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < aw; ++x) {
      const u8 lo = a[size_t(y * w + 2 * x)];
      const u8 hi = 2 * x + 1 < w ? a[size_t(y * w + 2 * x + 1)] : lo;
      u[size_t(y * aw + x)] = u16(lo | hi << 8);
    }
  return u;
}

// A still alpha part (8-byte head: code and word offsets from the head's end).
Bytes alpha_part(const VCoder& c, const std::vector<u8>& alpha, int w, int h) {
  const Pixels units = alpha_units(alpha, w, h);
  const Streams s = v_plane(c, units.data(), (w + 1) / 2, h);
  Bytes b(8, 0);
  append(b, s.bits.bytes);
  set32(b, 0, u32(b.size() - 8));
  append(b, s.codes.bytes);
  pad4(b, 8);
  set32(b, 4, u32(b.size() - 8));
  append(b, s.words);
  pad4(b, 8);
  return b;
}

VCoder latest_colour(const LatestOptions& o) {
  return {2, o.qp != 0, o.escape, Latest_ori_deltaRGB.data(), 512, Latest_deltaRGB_RGB121.data(), 512, false};
}
VCoder latest_alpha() {
  return {2, false, false, Latest_ori_deltaRGB_8bit.data(), 255, Latest_ori_deltaRGB_8bit.data(), 255, false};
}
VCoder first_colour() { return {3, true, false, ori_deltaRGB.data(), 512, deltaRGB_RGB121.data(), 512, false}; }
VCoder first_alpha() { return {3, true, false, ori_deltaRGB_8bit.data(), 255, deltaRGB_RGB121.data(), 512, false}; }

Pixels swapped(const Pixels& px, bool swap) {
  if (!swap) return px;
  Pixels s(px.size());
  for (size_t i = 0; i < px.size(); ++i) s[i] = u16(px[i] << 8 | px[i] >> 8);
  return s;
}

// ---- inter frames (latest and first generation A9LL) -----------------------------------------
struct FrameCoder {
  bool first_gen;  // pixel entries (4 << c) + v - 3 and c + 2 bits, select bit always
  bool select;
  const s32* t0;
  int n0;
  const s32* t1;
  int n1;
};

struct FramePlane {
  const u16* target;
  const u16* prev;
  std::vector<u16> cur;  // what the decoder holds: the previous frame, overwritten as decoded
  int w, h;
};

int f_pixel(const FrameCoder& c, const std::vector<int>& rev, u16 ref, u16 v, BitWriter* b, Bytes* words) {
  if (ref == v) {
    if (b) b->put(1, 1);
    return 1;
  }
  const int e = rev[u16(v - ref)];
  if (e < 0) {
    if (b) b->put(0, 1), b->put(7, 3), put16(*words, v);
    return 4 + 16;
  }
  int code, val, nb;
  if (c.first_gen) code = ilog2(u32(e + 3)) - 2, val = e + 3 - (4 << code), nb = code + 2;
  else code = ilog2(u32(e + 1)) - 1, val = e + 1 - (2 << code), nb = code + 1;
  if (b) b->put(0, 1), b->put(u32(code), 3), b->put(u32(val), nb);
  return 4 + nb;
}

// A 4x4 sub-block: types 0-2 from the current plane, 3 fill, 5 unchanged, 6 from the previous
// frame (zero vector); intra allows 0-3 only.
int f_sub_try(const FrameCoder& c, FramePlane& p, int x, int y, bool intra, int t, int sel, BitWriter* b, Bytes* words) {
  const s32* table = sel ? c.t1 : c.t0;
  const std::vector<int>& rev = reverse(table, sel ? c.n1 : c.n0, 1, c.first_gen ? 508 : 254);
  if (b) {
    b->put(u32(t), intra ? 2 : 3);
    if (c.select) b->put(u32(sel), 1);
  }
  int cost = (intra ? 2 : 3) + (c.select ? 1 : 0);
  std::vector<u16> saved;
  if (!b) saved = p.cur;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      const int i = (y + r) * p.w + x + k;
      if (t == 5) continue;
      if (t == 3) {
        p.cur[size_t(i)] = p.cur[size_t((y + r) * p.w + x - 1)];
        continue;
      }
      const int from = t == 0 ? i - 1 : t == 1 ? i - p.w : t == 2 ? i - p.w - 1 : i;
      const u16 ref = t == 6 ? p.prev[i] : p.cur[size_t(from)];
      cost += f_pixel(c, rev, ref, p.target[i], b, words);
      p.cur[size_t(i)] = p.target[i];
    }
  if (!b) p.cur.swap(saved);
  return cost;
}

void f_sub(const FrameCoder& c, FramePlane& p, int x, int y, bool intra, BitWriter& b, Bytes& words) {
  bool same = true, fill = x > 0 || y > 0;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      const int i = (y + r) * p.w + x + k;
      if (p.cur[size_t(i)] != p.target[i]) same = false;
      const int left = (y + r) * p.w + x - 1;
      if (left < 0 || p.cur[size_t(left)] != p.target[i]) fill = false;
    }
  if (same && !intra) return (void)f_sub_try(c, p, x, y, intra, 5, 0, &b, &words);
  if (fill) return (void)f_sub_try(c, p, x, y, intra, 3, 0, &b, &words);
  int best = INT_MAX, bt = 0, bs = 0;
  const int types[] = {0, 1, 2, 6};
  for (int t : types) {
    if (intra && t == 6) continue;
    const int i0 = y * p.w + x;
    if ((t == 1 && i0 - p.w < 0) || (t == 2 && i0 - p.w - 1 < 0) || (t == 0 && i0 - 1 < 0)) continue;
    for (int sel = 0; sel < (c.select ? 2 : 1); ++sel) {
      const int cost = f_sub_try(c, p, x, y, intra, t, sel, nullptr, nullptr);
      if (cost < best) best = cost, bt = t, bs = sel;
    }
  }
  if (best == INT_MAX) bt = 6;  // only the first pixel of a tiny frame has no neighbour: caught by the callers
  f_sub_try(c, p, x, y, intra, bt, bs, &b, &words);
}

bool region_same(const FramePlane& p, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k)
      if (p.cur[size_t((y + r) * p.w + x + k)] != p.target[(y + r) * p.w + x + k]) return false;
  return true;
}

void f_literals(FramePlane& p, int x, int y, int w, int h, Bytes& words) {
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k) {
      const int i = (y + r) * p.w + x + k;
      put16(words, p.target[i]);
      p.cur[size_t(i)] = p.target[i];
    }
}

void f_plane(const FrameCoder& c, FramePlane& p, BitWriter& b, Bytes& words) {
  const int w = p.w, h = p.h, w16 = w - w % 16, h16 = h - h % 16, wr = w % 4, hr = h % 4;
  for (int y = 0; y < h16; y += 16) {
    for (int x = 0; x < w16; x += 16) {
      if (region_same(p, x, y, 16, 16)) {
        b.put(3, 2);  // skipped
        continue;
      }
      b.put(5, 3);  // zero vector, 3-bit sub-block types
      for (int s = 0; s < 16; ++s) f_sub(c, p, x + s % 4 * 4, y + s / 4 * 4, false, b, words);
    }
    if (w % 16 != 0) {
      if (region_same(p, w16, y, w - w16, 16)) {
        b.put(1, 1);
      } else {
        b.put(0, 1);
        const int sw = (w % 16) & ~3;
        for (int r = 0; r < 16; r += 4) {
          for (int g = 0; g < sw; g += 4) f_sub(c, p, w16 + g, y + r, true, b, words);
          f_literals(p, w16 + sw, y + r, wr, 4, words);
        }
      }
    }
  }
  if (h % 16 != 0) {
    const int sh = (h % 16) & ~3;
    for (int x = 0; x < w; x += 16) {
      const bool last = x + 15 >= w;
      const int sw = last ? (w % 16) & ~3 : 16;
      if (region_same(p, x, h16, std::min(16, w - x), h - h16)) {
        b.put(1, 1);
        continue;
      }
      b.put(0, 1);
      for (int r = 0; r < sh; r += 4) {
        for (int g = 0; g < sw; g += 4) f_sub(c, p, x + g, h16 + r, true, b, words);
        if (last) f_literals(p, x + sw, h16 + r, wr, 4, words);
      }
      for (int g = 0; g < sw; g += 4) f_literals(p, x + g, h16 + sh, 4, hr, words);
      if (last) f_literals(p, x + sw, h16 + sh, wr, hr, words);
    }
  }
}

// ---- the block generation -----------------------------------------------------------------------
// The 16-byte header; the word stream offset (12) is set by the caller.
Bytes block_head(int w, int h, int mode, int table_or_qp) {
  Bytes out{'Z', 'O', 'Z', 'I'};
  put16(out, u16(w));
  put16(out, u16(h));
  out.push_back(1);
  out.push_back(u8(mode));
  out.push_back(u8(table_or_qp));
  out.push_back(u8(ZOZI_VERSION));
  put32(out, 0);
  return out;
}

int block_pixel(const std::vector<int>& rev, bool can, u16 pred, u16 v, BitWriter* b, Bytes* words) {
  if (can && pred == v) {
    if (b) b->put(1, 1);
    return 1;
  }
  const int e = can ? rev[u16(v - pred)] : -1;
  if (e < 0) {
    if (b) b->put(0, 1), b->put(7, 3), put16(*words, v);
    return 4 + 16;
  }
  const int code = ilog2(u32(e + 4)) - 2, val = e + 4 - (4 << code);
  if (b) b->put(0, 1), b->put(u32(code), 3), b->put(u32(val), code + 2);
  return 4 + code + 2;
}

}  // namespace

Bytes block_mode0(const Pixels& px, int w, int h, int table) {
  const std::array<s32, 508>& t = table == 2 ? qnt_deltaRGB : deltaRGB;
  const std::vector<int>& rev = reverse(t.data(), 508, 0, 507);
  Plane p{px.data(), w, h, std::vector<u8>(size_t(w * h), 0)};
  BitWriter b;
  Bytes words;
  blocks(w, h, [&](int x, int y, int bw, int bh, bool) {
    bool fill = true;
    for (int r = 0; r < bh && fill; ++r) {
      const int left = (y + r) * w + x - 1;
      if (!p.usable(left)) fill = false;
      for (int k = 0; k < bw && fill; ++k)
        if (px[size_t((y + r) * w + x + k)] != px[size_t(left)]) fill = false;
    }
    int bt = 3;
    if (!fill) {
      int best = INT_MAX;
      for (int ty = 0; ty < 3; ++ty) {
        int cost = 0;
        for (int r = 0; r < bh; ++r)
          for (int k = 0; k < bw; ++k) {
            const int i = (y + r) * w + x + k;
            const int from = ty == 0 ? i - 1 : ty == 1 ? i - w : i - w - 1;
            const bool inside = from >= y * w + x && from / w >= y && from % w >= x && from % w < x + bw;
            const bool can = p.usable(from) || (from >= 0 && inside && from < i);
            cost += block_pixel(rev, can, can ? px[size_t(from)] : 0, px[size_t(i)], nullptr, nullptr);
          }
        if (cost < best) best = cost, bt = ty;
      }
    }
    b.put(u32(bt), 2);
    if (bt != 3)
      for (int r = 0; r < bh; ++r)
        for (int k = 0; k < bw; ++k) {
          const int i = (y + r) * w + x + k;
          const int from = bt == 0 ? i - 1 : bt == 1 ? i - w : i - w - 1;
          const bool inside = from >= y * w + x && from / w >= y && from % w >= x && from % w < x + bw;
          const bool can = p.usable(from) || (from >= 0 && inside && from < i);
          block_pixel(rev, can, can ? px[size_t(from)] : 0, px[size_t(i)], &b, &words);
        }
    for (int r = 0; r < bh; ++r)
      for (int k = 0; k < bw; ++k) p.done[size_t((y + r) * w + x + k)] = 1;
  });
  Bytes out = block_head(w, h, 0, table);
  append(out, b.bytes);
  set32(out, 12, u32(out.size()));
  append(out, words);
  return out;
}

// ---- block generation, transform coding ------------------------------------------------------
namespace {

constexpr s32 kQuant[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                              {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};

// Residual -> run-level list at qp (forward 4x4 transform and quantisation of H.264).
Im9CoefList quantise(const int res[16], int qp) {
  int t[16], m[16];
  for (int r = 0; r < 4; ++r) {  // rows
    const int* x = res + 4 * r;
    const int s03 = x[0] + x[3], d03 = x[0] - x[3], s12 = x[1] + x[2], d12 = x[1] - x[2];
    t[4 * r] = s03 + s12, t[4 * r + 1] = 2 * d03 + d12, t[4 * r + 2] = s03 - s12, t[4 * r + 3] = d03 - 2 * d12;
  }
  for (int c = 0; c < 4; ++c) {  // columns
    const int s03 = t[c] + t[12 + c], d03 = t[c] - t[12 + c], s12 = t[4 + c] + t[8 + c], d12 = t[4 + c] - t[8 + c];
    m[c] = s03 + s12, m[4 + c] = 2 * d03 + d12, m[8 + c] = s03 - s12, m[12 + c] = d03 - 2 * d12;
  }
  const int qbits = 15 + qp / 6, f = (1 << qbits) / 3;
  const int g = im9_LEVEL_BITS[size_t(qp)];
  const int max_level = g == 0 ? 2 : (1 << g) - 1;
  Im9CoefList list{};
  int last = -1;
  for (int n = 0; n < 16; ++n) {
    const int pos = im9_SNGL_SCAN_LINEAR[size_t(n)], row = pos / 4, col = pos % 4;
    const int cls = row % 2 == 0 && col % 2 == 0 ? 0 : row % 2 == 1 && col % 2 == 1 ? 1 : 2;
    const int a = m[pos] < 0 ? -m[pos] : m[pos];
    int level = int((s64(a) * kQuant[qp % 6][cls] + f) >> qbits);
    level = std::min(level, max_level);
    if (level == 0) continue;
    list.level[list.count] = m[pos] < 0 ? -level : level;
    list.run[list.count] = u8(n - last - 1);
    ++list.count;
    last = n;
  }
  if (list.count < 16) list.level[list.count] = 0, list.run[list.count] = 0, ++list.count;
  return list;
}

void put_list(BitWriter& b, const Im9CoefList& l, int qp) {
  const int g = im9_LEVEL_BITS[size_t(qp)];
  for (int j = 0; j < l.count; ++j) {
    const s32 v = l.level[j];
    if (v == 0) {
      b.put(1, 1);
      return;
    }
    if (v == -1) b.put(0, 3);
    else if (v == 1) b.put(1, 3);
    else if (v == 2) b.put(3, 3);
    else if (v == -2) b.put(4, 4);
    else b.put(v < 0 ? 10 : 11, 5), b.put(u32(v < 0 ? -v : v), g);
    b.put(l.run[j], 4);
  }
}

}  // namespace

Bytes block_transform(const std::vector<u8>& r, const std::vector<u8>& g, const std::vector<u8>& bl, int w, int h, int qp,
                      Pixels* decoded) {
  const int wdt = (w + 3) & ~3, hgt = (h + 3) & ~3, npix = wdt * hgt;
  const std::vector<u8>* src[3] = {&r, &g, &bl};
  std::vector<u8> rec(size_t(3 * npix), 0);
  auto at = [&](int k, int x, int y) { return int((*src[k])[size_t(std::min(y, h - 1) * w + std::min(x, w - 1))]); };
  BitWriter b;
  for (int y = 0; y < hgt; y += 4)
    for (int x = 0; x < wdt; x += 4) {
      const int idx = y * wdt + x;
      u8 pred[3][16];
      int mode = -1;
      if (y == 0) {
        for (int k = 0; k < 3; ++k) im9_PredictDc1stRow(rec.data() + k * npix, idx, wdt, x, pred[k]);
      } else {
        int best = INT_MAX;
        for (int md = 0; md < 8; ++md) {
          int sad = 0;
          u8 p[16];
          for (int k = 0; k < 3; ++k) {
            im9_Predict4x4(rec.data() + k * npix, idx, wdt, md, p);
            for (int i = 0; i < 16; ++i) sad += std::abs(at(k, x + i % 4, y + i / 4) - p[i]);
          }
          if (sad < best) best = sad, mode = md;
        }
        for (int k = 0; k < 3; ++k) im9_Predict4x4(rec.data() + k * npix, idx, wdt, mode, pred[k]);
        b.put(u32(mode), 3);
      }
      Im9CoefList lists[3];
      u8 out[3][16];
      for (int k = 0; k < 3; ++k) {
        int res[16];
        for (int i = 0; i < 16; ++i) res[i] = at(k, x + i % 4, y + i / 4) - pred[k][i];
        lists[k] = quantise(res, qp);
        if (im9_Reconstruct4x4(lists[k], qp, pred[k], out[k]) != 0) {  // beyond the clamping table: prediction only
          lists[k] = Im9CoefList{};
          lists[k].count = 1;
          im9_Reconstruct4x4(lists[k], qp, pred[k], out[k]);
        }
      }
      for (int k = 0; k < 3; ++k) put_list(b, lists[k], qp);
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 16; ++i) rec[size_t(k * npix + idx + (i / 4) * wdt + i % 4)] = out[k][i];
    }
  if (decoded != nullptr) {
    decoded->assign(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = size_t(y * wdt + x);
        (*decoded)[size_t(y * w + x)] = u16((rec[i] >> 3) << 11 | (rec[size_t(npix) + i] >> 2) << 5 | rec[size_t(2 * npix) + i] >> 3);
      }
  }
  Bytes out = block_head(w, h, 1, qp);
  append(out, b.bytes);
  return out;
}

// ---- latest V generation -----------------------------------------------------------------------
namespace {

// A plane coded as blocks behind the header: bits, codes, then the words from a 4-byte
// boundary; the offsets of the codes and words written at the given header fields.
void block_plane(Bytes& b, const VCoder& c, const Pixels& px, int w, int h, size_t codes_field, size_t words_field) {
  const Streams s = v_plane(c, px.data(), w, h);
  append(b, s.bits.bytes);
  set32(b, codes_field, u32(b.size()));
  append(b, s.codes.bytes);
  pad4(b, 0);
  set32(b, words_field, u32(b.size()));
  append(b, s.words);
}

// A later frame's plane against the previous frame: bits, then the words from a 4-byte
// boundary, their offset written at the given field.
void frame_plane(Bytes& b, const FrameCoder& c, const Pixels& px, const Pixels& prev, int w, int h, size_t words_field) {
  FramePlane p{px.data(), prev.data(), prev, w, h};
  BitWriter bits;
  Bytes words;
  f_plane(c, p, bits, words);
  append(b, bits.bytes);
  pad4(b, 0);
  set32(b, words_field, u32(b.size()));
  append(b, words);
}

Bytes latest_head(int w, int h, const LatestOptions& o, bool alpha, bool animated, int total, int current) {
  Bytes b{'I', 'M'};
  put16(b, u16(w));
  put16(b, u16(h));
  b.push_back(u8((animated ? 0x80 : 0) | (o.bpp == 32 ? 0x40 : 0) | (o.escape ? 0x20 : 0) | (o.qp & 31)));
  b.push_back(93);
  b.push_back(u8((o.chromakey ? 0x80 : 0) | (alpha ? 0x40 : 0) | (o.rgba_order ? 0x20 : 0) | (o.swap ? 0x10 : 0) |
                 (o.bpp == 24 ? 0x08 : 0)));
  if (animated) {
    b.push_back(0);
    put16(b, u16(total));
    put16(b, u16(current));
    put16(b, u16(o.delay));
    b.push_back(u8(o.no_repeat));
  }
  return b;
}

// A later frame's alpha part (8-byte head: data size, word offset from the head's end).
Bytes later_alpha(const Pixels& units, const Pixels& prev, int aw, int h) {
  const FrameCoder c{false, false, Latest_ori_deltaRGB_8bit.data(), 255, Latest_ori_deltaRGB_8bit.data(), 255};
  FramePlane p{units.data(), prev.data(), prev, aw, h};
  BitWriter b;
  Bytes words;
  f_plane(c, p, b, words);
  Bytes out(8, 0);
  append(out, b.bytes);
  pad4(out, 8);
  set32(out, 4, u32(out.size() - 8));
  append(out, words);
  pad4(out, 8);
  set32(out, 0, u32(out.size() - 8));
  return out;
}

}  // namespace

Bytes latest_still(const Pixels& px0, const std::vector<u8>& alpha, int w, int h, const LatestOptions& o) {
  const Pixels px = swapped(px0, o.swap);
  const bool with_alpha = !alpha.empty();
  Bytes b = latest_head(w, h, o, with_alpha, false, 1, 1);
  const size_t fields = b.size();
  if (with_alpha) put32(b, 0);
  put32(b, 0), put32(b, 0);
  block_plane(b, latest_colour(o), px, w, h, fields + (with_alpha ? 4 : 0), fields + (with_alpha ? 8 : 4));
  pad4(b, 0);
  if (with_alpha) {
    set32(b, fields, u32(b.size()));
    append(b, alpha_part(latest_alpha(), alpha, w, h));
  }
  return b;
}

Bytes latest_animation(const std::vector<Pixels>& frames, const std::vector<std::vector<u8>>& alphas, int w, int h,
                       const LatestOptions& o) {
  const bool with_alpha = !alphas.empty();
  const int total = int(frames.size());
  Bytes out;
  if (w < 16 || h < 16 || total < 2) return out;  // a strip at the image's first pixel has no coding
  Pixels prev, prev_alpha;
  for (int f = 0; f < total; ++f) {
    const Pixels px = swapped(frames[size_t(f)], o.swap);
    Bytes b = latest_head(w, h, o, with_alpha, true, total, f + 1);
    put32(b, 0);  // colour part size, at 17
    if (f == 0) {
      put32(b, 0), put32(b, 0);
      block_plane(b, latest_colour(o), px, w, h, 21, 25);
    } else {
      put32(b, 0), put32(b, 0);  // word offset at 21; 25 not read
      const FrameCoder c{false, o.qp != 0, Latest_ori_deltaRGB.data(), 512, Latest_deltaRGB_RGB121.data(), 512};
      frame_plane(b, c, px, prev, w, h, 21);
    }
    pad4(b, 0);
    set32(b, 17, u32(b.size()));
    if (with_alpha) {
      const Pixels units = alpha_units(alphas[size_t(f)], w, h);
      append(b, f == 0 ? alpha_part(latest_alpha(), alphas[0], w, h) : later_alpha(units, prev_alpha, (w + 1) / 2, h));
      prev_alpha = units;
    }
    prev = px;
    append(out, b);
  }
  return out;
}

// ---- first V generation -------------------------------------------------------------------------
namespace {

Bytes first_head(int w, int h, int colour, int mode, int total, int current, bool alpha) {
  Bytes b{'Z', 'O', 'Z', 'I'};
  put16(b, u16(w));
  put16(b, u16(h));
  b.push_back(u8(colour));
  b.push_back(u8(mode));
  b.push_back(0);
  b.push_back(21);
  put16(b, u16(total));
  put16(b, u16(current));
  b.push_back(alpha ? 1 : 0);
  put32(b, 0);
  return b;
}

// The A7LL coding of a still plane.
Streams a7ll_plane(const u16* target, int w, int h) {
  Plane p{target, w, h, std::vector<u8>(size_t(w * h), 0)};
  Streams s;
  blocks(w, h, [&](int x, int y, int bw, int bh, bool full) {
    if (!full) {
      s.bits.put(0, 6);
      for (int r = 0; r < bh; ++r)
        for (int k = 0; k < bw; ++k) put16(s.words, target[(y + r) * w + x + k]);
    } else {
      int best = 6 + 256, bd = 0, bsel = 0, bk = 0;
      for (int d = 0; d < 2; ++d) {
        // k = 10: fill from the edge.
        bool fill = true;
        for (int r = 0; r < 4 && fill; ++r)
          for (int k = 0; k < 4 && fill; ++k) {
            const int edge = d ? (y - 1) * w + x + k : (y + r) * w + x - 1;
            fill = p.usable(edge) && target[edge] == target[(y + r) * w + x + k];
          }
        if (fill && 6 < best) best = 6, bd = d, bsel = 0, bk = 10;
        for (int sel = 0; sel < 2; ++sel) {
          const std::array<s32, 512>& t = sel ? deltaRGB_RGB121 : ori_deltaRGB;
          const std::vector<int>& rev = reverse(t.data(), 512, 0, 509);
          int maxcode = 0, lits = 0;
          for (int a = 0; a < 4; ++a)
            for (int bb = 0; bb < 4; ++bb) {
              const int r = d ? bb : a, k = d ? a : bb, i = (y + r) * w + x + k;
              const int from = d ? i - w : i - 1;
              const bool can = bb > 0 || p.usable(from);
              const int e = can ? rev[u16(target[i] - target[from])] : -1;
              if (e < 0) ++lits;
              else maxcode = std::max(maxcode, e + 1);
            }
          const int kb = std::max(1, ilog2(u32(maxcode)) + 1);
          if (kb > 9) continue;
          const int cost = 6 + 16 * kb + 16 * lits;
          if (cost < best) best = cost, bd = d, bsel = sel, bk = kb;
        }
      }
      s.bits.put(u32(bd << 5 | bsel << 4 | bk), 6);
      if (bk == 0) {
        for (int i = 0; i < 16; ++i) put16(s.words, target[(y + i / 4) * w + x + i % 4]);
      } else if (bk != 10) {
        const std::array<s32, 512>& t = bsel ? deltaRGB_RGB121 : ori_deltaRGB;
        const std::vector<int>& rev = reverse(t.data(), 512, 0, 509);
        for (int a = 0; a < 4; ++a)
          for (int bb = 0; bb < 4; ++bb) {
            const int r = bd ? bb : a, k = bd ? a : bb, i = (y + r) * w + x + k;
            const int from = bd ? i - w : i - 1;
            const bool can = bb > 0 || p.usable(from);
            const int e = can ? rev[u16(target[i] - target[from])] : -1;
            if (e < 0) s.codes.put(0, bk), put16(s.words, target[i]);
            else s.codes.put(u32(e + 1), bk);
          }
      }
    }
    for (int r = 0; r < bh; ++r)
      for (int k = 0; k < bw; ++k) p.done[size_t((y + r) * w + x + k)] = 1;
  });
  return s;
}

}  // namespace

Bytes first_still(const Pixels& px, const std::vector<u8>& alpha, int w, int h, Coding coding, int colour) {
  const bool with_alpha = !alpha.empty();
  Bytes b = first_head(w, h, colour, coding == Coding::A9LL ? 1 : 0, 1, 1, with_alpha);
  put32(b, 0), put32(b, 0);
  if (coding == Coding::A9LL) {
    block_plane(b, first_colour(), px, w, h, 21, 25);
  } else {
    const Streams s = a7ll_plane(px.data(), w, h);
    append(b, s.bits.bytes);
    const size_t at = b.size();
    set32(b, 21, u32(at));
    append(b, s.codes.bytes);
    set32(b, 25, u32(b.size() - at));
    append(b, s.words);
  }
  pad4(b, 0);
  if (with_alpha) {
    b.insert(b.end(), 29, 0);  // stored images leave 29 bytes before the alpha part
    set32(b, 17, u32(b.size()));
    append(b, alpha_part(first_alpha(), alpha, w, h));
  }
  return b;
}

Bytes first_animation(const std::vector<Pixels>& frames, int w, int h) {
  const int total = int(frames.size());
  Bytes out;
  if (w < 16 || h < 16 || total < 2) return out;  // a strip at the image's first pixel has no coding
  for (int f = 0; f < total; ++f) {
    const Pixels& px = frames[size_t(f)];
    Bytes b = first_head(w, h, 0, 0x11, total, f + 1, false);
    put32(b, 0);  // frame advance, at 21
    if (f == 0) {
      put32(b, 0), put32(b, 0);
      block_plane(b, first_colour(), px, w, h, 25, 29);
    } else {
      put32(b, 0);
      const FrameCoder c{true, true, ori_deltaRGB.data(), 512, deltaRGB_RGB121.data(), 512};
      frame_plane(b, c, px, frames[size_t(f - 1)], w, h, 25);
    }
    pad4(b, 0);
    set32(b, 21, u32(b.size()));
    append(out, b);
  }
  return out;
}

Bytes first_short(const Pixels& px, int w, int h, int colour) {
  VCoder c = first_colour();
  c.short_form = true;
  const Streams s = v_plane(c, px.data(), w, h);
  Bytes b{'I', 'T', u8(w), u8(h), u8((colour & 3) | 4), 21, 1, 1, 0, 0, 0, 0};
  append(b, s.bits.bytes);
  const size_t codes_at = b.size();
  append(b, s.codes.bytes);
  pad4(b, 0);
  const size_t words_at = b.size();
  append(b, s.words);
  pad4(b, 0);
  if (words_at > 32767) return {};
  b[8] = u8(codes_at), b[9] = u8(codes_at >> 8), b[10] = u8(words_at), b[11] = u8(words_at >> 8);
  return b;
}

}  // namespace zozienc
