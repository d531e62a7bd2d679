// The latest V generation ("IM", version 93): header calls, still images with their alpha
// planes, the output layouts, and animations decoded frame by frame against the caller's
// record of the previous frame.
//
// A decode works on planes of its own (colour W x H units, alpha (W + 1) / 2 x H units) and
// writes the caller's output only once the whole frame has decoded, so a refused image or
// frame leaves output and record as they were.
#include <cstring>

#include "mmi_resimage/zozi.h"
#include "mmi_resimage/zozi_codec.h"
#include "zozi_vblock.h"

namespace {

using zozi::le16;
using zozi::le32;
using zozi::VPlane;

constexpr int kHeaderBytes = 17;  // what the header calls read
int Latest_DideverVDec_LastErr;

int fail(int err) {
  Latest_DideverVDec_LastErr = err;
  return 0;
}

bool is_im(const u8* p, int size) { return p != nullptr && size >= 2 && p[0] == 'I' && p[1] == 'M'; }

// The header fields the decode needs.
struct Head {
  int w, h, bpp, qp;
  bool animated, escape, alpha, rgba, swap;
  int total, current;
};

void read_head(const u8* p, Head& d) {
  d.w = le16(p + 2), d.h = le16(p + 4);
  const u8 a = p[6], b = p[8];
  d.animated = (a & 0x80) != 0, d.escape = (a & 0x20) != 0, d.qp = a & 31;
  d.bpp = (a & 0x40) != 0 ? 32 : (b & 0x08) != 0 ? 24 : 16;
  d.alpha = (b & 0x40) != 0, d.rgba = (b & 0x20) != 0, d.swap = (b & 0x10) != 0;
  d.total = d.animated ? le16(p + 10) : 1;
  d.current = d.animated ? le16(p + 12) : 1;
}

int output_size(int w, int h, int bpp, bool alpha) {
  const int per = bpp == 16 ? (alpha ? 3 : 2) : bpp == 24 ? (alpha ? 4 : 3) : 4;
  return per * w * h;
}

// The usual checks of a frame call: magic, still or animated as the call expects, version,
// a sane size and room for the output.
int check(const u8* p, int size, bool animated, u8* out, int out_size, Head& d) {
  if (!is_im(p, size) || size < kHeaderBytes) return fail(DideverVDecErr_INCORRECT_FILE);
  read_head(p, d);
  if (d.animated != animated) return fail(DideverVDecErr_INCORRECT_ANIMATION);
  if (p[7] != 93) return fail(DideverVDecErr_INCORRECT_VERSION);
  if (d.w <= 0 || d.h <= 0 || s64(d.w) * d.h > zozi::kMaxPixels || out == nullptr ||
      out_size < output_size(d.w, d.h, d.bpp, d.alpha))
    return fail(DideverVDecErr_CORRUPT);
  return 1;
}

// ---- planes -----------------------------------------------------------------------------------
// Colour plane of a still image (layout 1) or a key frame (layout > 1); result the colour
// part's size, or 0.
int colour_plane(const u8* p, int size, u16* px, const Head& d, int layout) {
  const bool key = layout > 1;
  const int fixed = key ? 29 : d.alpha ? 21 : 17;
  if (size < fixed) return 0;
  const int codes_at = zozi::offset_in(le32(p + (key ? 21 : d.alpha ? 13 : 9)), size);
  const int words_at = zozi::offset_in(le32(p + (key ? 25 : d.alpha ? 17 : 13)), size);
  if (codes_at < fixed || words_at < fixed) return 0;
  VPlane pl{};
  pl.px = px, pl.w = d.w, pl.h = d.h;
  pl.bits.start(p, size, fixed);
  pl.codes.start(p, size, codes_at);
  pl.words.start(p, size, words_at);
  pl.t0 = Latest_ori_deltaRGB.data(), pl.n0 = int(Latest_ori_deltaRGB.size());
  pl.t1 = Latest_deltaRGB_RGB121.data(), pl.n1 = int(Latest_deltaRGB_RGB121.size());
  pl.type_bits = 2, pl.select = d.qp != 0, pl.escape = d.escape;
  zozi::va9ll_plane(pl);
  if (pl.bad) return 0;
  if (key) {  // the alpha part and the next frame may not begin inside the colour data
    const u32 part = le32(p + 17);
    return part <= u32(size) && part >= u32(pl.words.pos) && part >= u32(pl.bits.used_from(0)) &&
                   part >= u32(pl.codes.used_from(0))
               ? int(part)
               : 0;
  }
  return zozi::padded_end(pl.words, words_at);
}

// Alpha plane of a still image or key frame at p (its 8-byte head); result the alpha part's size.
int alpha_plane(const u8* p, int size, u16* px, int aw, int h) {
  VPlane pl{};
  if (!zozi::alpha_head(pl, p, size, px, aw, h)) return 0;
  pl.t0 = Latest_ori_deltaRGB_8bit.data(), pl.n0 = int(Latest_ori_deltaRGB_8bit.size());
  pl.t1 = pl.t0, pl.n1 = pl.n0;
  pl.type_bits = 2;
  zozi::va9ll_plane(pl);
  if (pl.bad) return 0;
  const int x = pl.words.pos - 8;  // from the head's end to the used words' end
  return x + 8 + (x % 4 != 0 ? 2 : 0);
}

// ---- later frames ----------------------------------------------------------------------------
struct Inter {
  VPlane pl;        // the plane (a copy of the previous one at the start), bits, words
  const u16* prev;  // the previous frame's plane
  int mvx, mvy;
};

u16 coded(Inter& f, int i, int from, bool from_prev, const s32* table, int entries) {
  VPlane& pl = f.pl;
  const int n = pl.w * pl.h;
  if (from < 0 || from >= n) {
    pl.bad = true;
    return 0;
  }
  const u16 ref = from_prev ? f.prev[from] : pl.px[from];
  (void)i;
  if (pl.bits.get(1) == 1) return ref;
  const u32 c = pl.bits.get(3);
  if (c == 7) return pl.words.get();
  const u32 v = pl.bits.get(int(c) + 1);
  const int index = int((2u << c) + v - 1u);
  if (index >= entries) {
    pl.bad = true;
    return 0;
  }
  return u16(ref + table[index]);
}

// The previous frame's index of (x, y) displaced by the vector, or -1 outside the plane.
int displaced(const Inter& f, int x, int y) {
  const int dx = x + f.mvx, dy = y + f.mvy;
  return dx < 0 || dy < 0 || dx >= f.pl.w || dy >= f.pl.h ? -1 : dy * f.pl.w + dx;
}

void sub_block(Inter& f, int x, int y, bool intra) {
  VPlane& pl = f.pl;
  const u32 t = pl.bits.get(intra ? 2 : 3);
  const s32* table = pl.t0;
  int entries = pl.n0;
  if (pl.select && pl.bits.get(1) == 1) table = pl.t1, entries = pl.n1;
  if (t == 5) return;
  for (int r = 0; r < 4 && !pl.bad; ++r)
    for (int c = 0; c < 4 && !pl.bad; ++c) {
      const int i = (y + r) * pl.w + x + c;
      switch (t) {
        case 3: {
          const int from = (y + r) * pl.w + x - 1;
          if (from < 0) pl.bad = true;
          else pl.px[i] = pl.px[from];
          break;
        }
        case 7: {
          const int from = displaced(f, x + c, y + r);
          if (from < 0) pl.bad = true;
          else pl.px[i] = f.prev[from];
          break;
        }
        case 4: pl.px[i] = coded(f, i, i, false, table, entries); break;
        case 6: pl.px[i] = coded(f, i, displaced(f, x + c, y + r), true, table, entries); break;
        default: {
          const int from = t == 0 ? i - 1 : t == 1 ? i - pl.w : i - pl.w - 1;
          pl.px[i] = coded(f, i, from, false, table, entries);
        }
      }
    }
}

void literals(Inter& f, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) f.pl.px[(y + r) * f.pl.w + x + c] = f.pl.words.get();
}

void macroblock(Inter& f, int x, int y) {
  VPlane& pl = f.pl;
  f.mvx = 0, f.mvy = 0;
  bool intra = pl.bits.get(1) == 0;
  if (!intra) {
    if (pl.bits.get(1) == 1) return;  // skipped
    if (pl.bits.get(1) == 0) {
      f.mvx = int(pl.bits.get(8)) - 127;
      f.mvy = int(pl.bits.get(7)) - 63;
      if (pl.bits.get(1) == 1) {  // the displaced 16 x 16 area
        for (int r = 0; r < 16 && !pl.bad; ++r)
          for (int c = 0; c < 16; ++c) {
            const int from = displaced(f, x + c, y + r);
            if (from < 0) { pl.bad = true; break; }
            pl.px[(y + r) * pl.w + x + c] = f.prev[from];
          }
        return;
      }
    }
  }
  for (int s = 0; s < 16 && !pl.bad; ++s) sub_block(f, x + (s % 4) * 4, y + (s / 4) * 4, intra);
}

void inter_plane(Inter& f) {
  VPlane& pl = f.pl;
  const int w = pl.w, h = pl.h, w16 = w - w % 16, h16 = h - h % 16, wr = w % 4, hr = h % 4;
  for (int y = 0; y < h16 && !pl.bad; y += 16) {
    for (int x = 0; x < w16 && !pl.bad; x += 16) macroblock(f, x, y);
    if (w % 16 != 0 && !pl.bad && pl.bits.get(1) == 0) {
      f.mvx = f.mvy = 0;
      const int sw = (w % 16) & ~3;
      for (int r = 0; r < 16 && !pl.bad; r += 4) {
        for (int g = 0; g < sw && !pl.bad; g += 4) sub_block(f, w16 + g, y + r, true);
        literals(f, w16 + sw, y + r, wr, 4);
      }
    }
  }
  if (h % 16 != 0) {
    const int sh = (h % 16) & ~3;
    for (int x = 0; x < w && !pl.bad; x += 16) {
      if (pl.bits.get(1) == 1) continue;
      f.mvx = f.mvy = 0;
      const bool last = x + 15 >= w;
      const int sw = last ? (w % 16) & ~3 : 16;
      for (int r = 0; r < sh && !pl.bad; r += 4) {
        for (int g = 0; g < sw && !pl.bad; g += 4) sub_block(f, x + g, h16 + r, true);
        if (last) literals(f, x + sw, h16 + r, wr, 4);
      }
      for (int g = 0; g < sw; g += 4) literals(f, x + g, h16 + sh, 4, hr);
      if (last) literals(f, x + sw, h16 + sh, wr, hr);
    }
  }
  if (pl.bits.overrun || pl.words.overrun) pl.bad = true;
}

// A later frame's colour plane; result the colour part size (offset 17), or 0.
int inter_colour(const u8* p, int size, u16* px, const u16* prev, const Head& d) {
  if (size < 29) return 0;
  const u32 part = le32(p + 17);
  const int words_at = zozi::offset_in(le32(p + 21), size);
  if (part == 0 || part > u32(size) || words_at < 29) return 0;
  Inter f{};
  f.prev = prev;
  f.pl.px = px, f.pl.w = d.w, f.pl.h = d.h;
  f.pl.bits.start(p, size, 29);
  f.pl.words.start(p, size, words_at);
  f.pl.t0 = Latest_ori_deltaRGB.data(), f.pl.n0 = int(Latest_ori_deltaRGB.size());
  f.pl.t1 = Latest_deltaRGB_RGB121.data(), f.pl.n1 = int(Latest_deltaRGB_RGB121.size());
  f.pl.select = d.qp != 0;
  std::memcpy(px, prev, size_t(2 * d.w * d.h));
  inter_plane(f);
  const bool inside = part >= u32(f.pl.words.pos) && part >= u32(f.pl.bits.used_from(0));
  return f.pl.bad || !inside ? 0 : int(part);
}

// A later frame's alpha plane at p (its 8-byte head); result the head's size + 8, or 0.
int inter_alpha(const u8* p, int size, u16* px, const u16* prev, int aw, int h) {
  if (size < 8) return 0;
  const u32 data = le32(p), words = le32(p + 4);
  if (data > u32(size - 8) || words > data) return 0;
  Inter f{};
  f.prev = prev;
  f.pl.px = px, f.pl.w = aw, f.pl.h = h;
  f.pl.bits.start(p, 8 + int(data), 8);
  f.pl.words.start(p, 8 + int(data), 8 + int(words));
  f.pl.t0 = f.pl.t1 = Latest_ori_deltaRGB_8bit.data();
  f.pl.n0 = f.pl.n1 = int(Latest_ori_deltaRGB_8bit.size());
  std::memcpy(px, prev, size_t(2 * aw * h));
  inter_plane(f);
  return f.pl.bad ? 0 : int(data) + 8;
}

// ---- output ---------------------------------------------------------------------------------
u8 alpha_at(const u16* a, int aw, int x, int y) { return u8(a[y * aw + x / 2] >> (8 * (x & 1))); }

void output(u8* out, const u16* px, const u16* alpha, const Head& d) {
  const int n = d.w * d.h, aw = (d.w + 1) / 2;
  const bool with_alpha = alpha != nullptr;
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      const int i = y * d.w + x;
      const u16 c = px[i];
      const u16 v = d.swap ? u16(c << 8 | c >> 8) : c;
      const u8 R = u8((v >> 11) << 3), G = u8(((v >> 5) & 63) << 2), B = u8((v & 31) << 3);
      const u8 A = with_alpha ? alpha_at(alpha, aw, x, y) : 255;
      if (d.bpp == 16) {
        if (with_alpha && !d.rgba) {
          out[3 * i] = u8(v), out[3 * i + 1] = u8(v >> 8), out[3 * i + 2] = A;
        } else {
          zozi::put16(out + 2 * i, v);
          if (with_alpha) out[2 * n + i] = A;
        }
      } else if (d.bpp == 24 && !with_alpha) {
        out[3 * i] = R, out[3 * i + 1] = G, out[3 * i + 2] = B;
      } else {
        const u8 a = d.bpp == 32 ? 255 : A;
        if (d.rgba) {
          out[3 * i] = R, out[3 * i + 1] = G, out[3 * i + 2] = B, out[3 * n + i] = a;
        } else {
          out[4 * i] = R, out[4 * i + 1] = G, out[4 * i + 2] = B, out[4 * i + 3] = a;
        }
      }
    }
}

// Work planes of one decode, released together.
struct Planes {
  u16* colour = nullptr;
  u16* alpha = nullptr;
  ~Planes() {
    Latest_Didever_Free(colour);
    Latest_Didever_Free(alpha);
  }
  bool take(const Head& d) {
    colour = static_cast<u16*>(Latest_Didever_Malloc(2 * d.w * d.h));
    const int abytes = 2 * ((d.w + 1) / 2) * d.h;
    if (d.alpha) alpha = static_cast<u16*>(Latest_Didever_Malloc(abytes));
    if (colour == nullptr || (d.alpha && alpha == nullptr)) return false;
    Latest_Didever_Memset(colour, 0, 2 * d.w * d.h);
    if (alpha != nullptr) Latest_Didever_Memset(alpha, 0, abytes);
    return true;
  }
};

}  // namespace

int Latest_DideverVDecoder_GetLastErr() { return Latest_DideverVDec_LastErr; }

int Latest_DideverVDecoder_GetVersion(int* p_Version) {
  if (p_Version != nullptr) *p_Version = 0x0301125D;
  return 1;
}

int Latest_DideverVDecoder_VersionCheck(const u8* p, int v_Size) {
  if (!is_im(p, v_Size) || v_Size < 9) return fail(DideverVDecErr_INCORRECT_FILE);
  if (p[7] != 93) return fail(DideverVDecErr_INCORRECT_VERSION);
  Latest_DideverVDec_LastErr = DideverVDecErr_SUCC;
  return 1;
}

int Latest_DideverVDecoder_ParseHeader(const u8* p, int v_Size, Latest_DideverVDecoder_Header* h) {
  if (!is_im(p, v_Size) || v_Size < kHeaderBytes || h == nullptr) return fail(DideverVDecErr_INCORRECT_FILE);
  Head d{};
  read_head(p, d);
  h->Width = d.w, h->Height = d.h;
  h->mode = d.animated ? 1 : 0;
  if (d.animated) {
    h->totalFrameNumber = le16(p + 10), h->currentFrameNumber = le16(p + 12);
    h->Animation_delaytime = le16(p + 14), h->Animation_NoRepeat = p[16];
  }
  h->output_bpp = d.bpp, h->qp = d.qp, h->version = p[7];
  h->chromakey_flag = p[8] >> 7, h->alphaFlag = (p[8] >> 6) & 1, h->rgba_order = (p[8] >> 5) & 1;
  Latest_DideverVDec_LastErr = DideverVDecErr_SUCC;
  return 1;
}

int Latest_DideverVDecoder_OutputSize(const Latest_DideverVDecoder_Header* h) {
  if (h == nullptr || h->Width <= 0 || h->Height <= 0 || s64(h->Width) * h->Height > zozi::kMaxPixels) return 0;
  return output_size(h->Width, h->Height, h->output_bpp, h->alphaFlag == 1);
}

int Latest_DideverVDecoder_DecodeFrame(const u8* p, int v_Size, u8* p_Output, int v_OutSize) {
  Head d{};
  if (check(p, v_Size, false, p_Output, v_OutSize, d) == 0) return 0;
  Planes pl;
  if (!pl.take(d)) return fail(DideverVDecErr_FAIL);
  const int colour = colour_plane(p, v_Size, pl.colour, d, 1);
  if (colour <= 0) return fail(DideverVDecErr_CORRUPT);
  int total = colour;
  if (d.alpha) {
    const u32 at = le32(p + 9);
    if (at < u32(kHeaderBytes) || at >= u32(v_Size)) return fail(DideverVDecErr_CORRUPT);
    const int alpha = alpha_plane(p + at, v_Size - int(at), pl.alpha, (d.w + 1) / 2, d.h);
    if (alpha <= 0) return fail(DideverVDecErr_CORRUPT);
    total += alpha;
  }
  output(p_Output, pl.colour, pl.alpha, d);
  Latest_DideverVDec_LastErr = DideverVDecErr_SUCC;
  return total;
}

Latest_DideverVDecoder_AniInfo* Latest_DideverVDecoder_CreateAniInfo(int w, int h) {
  if (w <= 0 || h <= 0 || s64(w) * h > zozi::kMaxPixels) return nullptr;
  auto* a = static_cast<Latest_DideverVDecoder_AniInfo*>(Latest_Didever_Malloc(int(sizeof(Latest_DideverVDecoder_AniInfo))));
  if (a == nullptr) return nullptr;
  const int cbytes = 2 * w * h, abytes = 2 * ((w + 1) / 2) * h;
  a->Width = w, a->Height = h;
  a->preImage16 = static_cast<u16*>(Latest_Didever_Malloc(cbytes));
  a->preAlphaImage = static_cast<u16*>(Latest_Didever_Malloc(abytes));
  if (a->preImage16 == nullptr || a->preAlphaImage == nullptr) {
    Latest_DideverVDecoder_DestroyAniInfo(a);
    return nullptr;
  }
  Latest_Didever_Memset(a->preImage16, 0, cbytes);
  Latest_Didever_Memset(a->preAlphaImage, 0, abytes);
  return a;
}

void Latest_DideverVDecoder_DestroyAniInfo(Latest_DideverVDecoder_AniInfo* a) {
  if (a == nullptr) return;
  Latest_Didever_Free(a->preImage16);
  a->preImage16 = nullptr;
  Latest_Didever_Free(a->preAlphaImage);
  a->preAlphaImage = nullptr;
  Latest_Didever_Free(a);
}

int Latest_DideverVDecoder_DecodeAniFrame(const u8* p, int v_Size, u8* p_Output, int v_OutSize,
                                          Latest_DideverVDecoder_AniInfo* a) {
  if (a == nullptr || a->preImage16 == nullptr || a->preAlphaImage == nullptr) return fail(DideverVDecErr_INCORRECT_ANIMATION);
  Head d{};
  if (check(p, v_Size, true, p_Output, v_OutSize, d) == 0) return 0;
  if (d.w != a->Width || d.h != a->Height || d.total < 2 || d.current < 1 || d.current > d.total)
    return fail(DideverVDecErr_INCORRECT_ANIMATION);
  Planes pl;
  if (!pl.take(d)) return fail(DideverVDecErr_FAIL);
  const int aw = (d.w + 1) / 2;
  const int colour = d.current == 1 ? colour_plane(p, v_Size, pl.colour, d, d.total)
                                    : inter_colour(p, v_Size, pl.colour, a->preImage16, d);
  if (colour <= 0) return fail(DideverVDecErr_CORRUPT);
  int total = colour;
  if (d.alpha) {
    if (colour >= v_Size) return fail(DideverVDecErr_CORRUPT);
    const int alpha = d.current == 1 ? alpha_plane(p + colour, v_Size - colour, pl.alpha, aw, d.h)
                                     : inter_alpha(p + colour, v_Size - colour, pl.alpha, a->preAlphaImage, aw, d.h);
    if (alpha <= 0) return fail(DideverVDecErr_CORRUPT);
    total += alpha;
  }
  std::memcpy(a->preImage16, pl.colour, size_t(2 * d.w * d.h));
  if (d.alpha) std::memcpy(a->preAlphaImage, pl.alpha, size_t(2 * aw * d.h));
  output(p_Output, pl.colour, d.alpha ? pl.alpha : nullptr, d);
  Latest_DideverVDec_LastErr = DideverVDecErr_SUCC;
  return total;
}
