// The first V generation ("ZOZI" with version 21, or the short "IT" form): header calls,
// still images in the A9LL and A7LL codings with their alpha planes, the short form, and
// animation frames in 16 x 16 macroblocks against the caller's previous-frame record.
//
// The previous frame lives in the caller's Latest_DideverVDecoder_AniInfo (the record both V
// generations share), so two animations decoded in turn keep apart. A decode works on
// planes of its own, started from the caller's output, and writes the output only once the
// frame has decoded.
#include <cstring>

#include "mmi_resimage/zozi.h"
#include "mmi_resimage/zozi_codec.h"
#include "zozi_vblock.h"

namespace {

using zozi::le32;
using zozi::les16;
using zozi::VPlane;

int im7_LastErr;  // the last failure; success leaves it

int fail(int err) {
  im7_LastErr = err;
  return 0;
}

bool is_long(const u8* p, int size) { return size >= 4 && p[0] == 'Z' && p[1] == 'O' && p[2] == 'Z' && p[3] == 'I'; }
bool is_short(const u8* p, int size) { return size >= 2 && p[0] == 'I' && p[1] == 'T'; }

int bpp_of(int colour) { return colour == 1 ? 18 : colour == 2 ? 24 : colour == 3 ? 32 : 16; }

// A plane over the first generation's colour tables.
void colour_tables(VPlane& pl) {
  pl.t0 = ori_deltaRGB.data(), pl.n0 = int(ori_deltaRGB.size());
  pl.t1 = deltaRGB_RGB121.data(), pl.n1 = int(deltaRGB_RGB121.size());
  pl.type_bits = 3, pl.select = true;
}

// A still image's (or first frame's) colour plane; result as the format says (the colour
// data's padded end, or the frame advance for an animation), or 0.
int still_colour(const u8* p, int size, u16* px, int w, int h) {
  const bool frame = p[9] >= 16, a9 = (p[9] & 15) == 1;
  const int fixed = frame ? 33 : 29;
  if (size < fixed) return 0;
  VPlane pl{};
  pl.px = px, pl.w = w, pl.h = h;
  colour_tables(pl);
  int words_at;
  if (a9) {
    const int codes_at = zozi::offset_in(le32(p + (frame ? 25 : 21)), size);
    words_at = zozi::offset_in(le32(p + (frame ? 29 : 25)), size);
    if (codes_at < fixed || words_at < fixed) return 0;
    pl.codes.start(p, size, codes_at);
  } else {
    const u32 at = le32(p + (frame ? 25 : 21)), len = le32(p + (frame ? 29 : 25));
    if (at < u32(fixed) || at > u32(size) || len > u32(size) - at) return 0;
    words_at = int(at + len);
    pl.codes.start(p, size, int(at));
  }
  pl.bits.start(p, size, fixed);
  pl.words.start(p, size, words_at);
  if (a9) zozi::va9ll_plane(pl);
  else zozi::va7ll_plane(pl);
  if (pl.bad) return 0;
  if (les16(p + 12) > 1) {  // the next frame may not begin inside this one
    const u32 advance = le32(p + 21);
    return advance >= u32(pl.words.pos) && advance >= u32(pl.bits.used_from(0)) && advance <= u32(size) ? int(advance) : 0;
  }
  return zozi::padded_end(pl.words, words_at);
}

// The alpha part at p (its 8-byte head) into aw x h units; 1, or 0.
int still_alpha(const u8* p, int size, u16* px, int aw, int h) {
  VPlane pl{};
  if (!zozi::alpha_head(pl, p, size, px, aw, h)) return 0;
  pl.t0 = ori_deltaRGB_8bit.data(), pl.n0 = int(ori_deltaRGB_8bit.size());
  pl.t1 = deltaRGB_RGB121.data(), pl.n1 = int(deltaRGB_RGB121.size());
  pl.type_bits = 3, pl.select = true;
  zozi::va9ll_plane(pl);
  return pl.bad ? 0 : 1;
}

// The short form: A9LL with its own header and the first block's border rule.
int short_colour(const u8* p, int size, u16* px, int w, int h) {
  if (size < 12) return 0;
  const int codes_at = les16(p + 8), words_at = les16(p + 10);
  if (codes_at < 12 || words_at < 12 || codes_at > size || words_at > size) return 0;
  VPlane pl{};
  pl.px = px, pl.w = w, pl.h = h;
  colour_tables(pl);
  pl.short_form = true;
  pl.bits.start(p, size, 12);
  pl.codes.start(p, size, codes_at);
  pl.words.start(p, size, words_at);
  zozi::va9ll_plane(pl);
  return pl.bad ? 0 : zozi::padded_end(pl.words, words_at);
}

// ---- later frames ---------------------------------------------------------------------------
struct Frame {
  VPlane pl;        // the plane (the caller's output as it was), bits, codes (A7LL), words
  const u16* prev;  // the previous frame
  int mvx, mvy;
};

int displaced(const Frame& f, int x, int y) {
  const int dx = x + f.mvx, dy = y + f.mvy;
  return dx < 0 || dy < 0 || dx >= f.pl.w || dy >= f.pl.h ? -1 : dy * f.pl.w + dx;
}

void copy_displaced(Frame& f, int x, int y, int w, int h) {
  for (int r = 0; r < h && !f.pl.bad; ++r)
    for (int c = 0; c < w; ++c) {
      const int from = displaced(f, x + c, y + r);
      if (from < 0) { f.pl.bad = true; return; }
      f.pl.px[(y + r) * f.pl.w + x + c] = f.prev[from];
    }
}

void literals(Frame& f, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) f.pl.px[(y + r) * f.pl.w + x + c] = f.pl.words.get();
}

// A9LL frame pixel: flag bit, 3-bit code, c + 2 bits, entry (4 << c) + v - 3.
u16 a9_pixel(Frame& f, int from, bool from_prev, const s32* table, int entries) {
  VPlane& pl = f.pl;
  if (from < 0 || from >= pl.w * pl.h) { pl.bad = true; return 0; }
  const u16 ref = from_prev ? f.prev[from] : pl.px[from];
  if (pl.bits.get(1) == 1) return ref;
  const u32 c = pl.bits.get(3);
  if (c == 7) return pl.words.get();
  const int index = int((4u << c) + pl.bits.get(int(c) + 2) - 3u);
  if (index >= entries) { pl.bad = true; return 0; }
  return u16(ref + table[index]);
}

void a9_sub(Frame& f, int x, int y, bool intra) {
  VPlane& pl = f.pl;
  const u32 t = pl.bits.get(intra ? 2 : 3);
  const bool coarse = pl.bits.get(1) == 1;
  const s32* table = coarse ? pl.t1 : pl.t0;
  const int entries = coarse ? pl.n1 : pl.n0;
  if (t == 5) return;
  if (t == 7) { copy_displaced(f, x, y, 4, 4); return; }
  for (int r = 0; r < 4 && !pl.bad; ++r)
    for (int c = 0; c < 4 && !pl.bad; ++c) {
      const int i = (y + r) * pl.w + x + c;
      if (t == 3) {
        const int from = (y + r) * pl.w + x - 1;
        if (from < 0) pl.bad = true;
        else pl.px[i] = pl.px[from];
      } else if (t == 4) {
        if (pl.bits.get(1) == 0) {  // a correction of the output pixel
          const u32 code = pl.bits.get(3);
          if (code == 7) pl.px[i] = pl.words.get();
          else {
            const int index = int((4u << code) + pl.bits.get(int(code) + 2) - 3u);
            if (index >= entries) pl.bad = true;
            else pl.px[i] = u16(pl.px[i] + table[index]);
          }
        }
      } else if (t == 6) {
        pl.px[i] = a9_pixel(f, displaced(f, x + c, y + r), true, table, entries);
      } else {
        pl.px[i] = a9_pixel(f, t == 0 ? i - 1 : t == 1 ? i - pl.w : i - pl.w - 1, false, table, entries);
      }
    }
}

// A7LL frame sub-block. Intra: table bit, direction bit, k; inter: table bit, k against the
// previous frame (mode 0) or the output pixel (mode 1).
void a7_sub(Frame& f, int x, int y, int inter_mode) {
  VPlane& pl = f.pl;
  const bool coarse = pl.bits.get(1) == 1;
  const s32* table = coarse ? pl.t1 : pl.t0;
  const int entries = coarse ? pl.n1 : pl.n0;
  const bool vertical = inter_mode < 0 && pl.bits.get(1) == 1;
  const u32 k = pl.bits.get(4);
  if (k >= 11) return;
  if (k == 0) { literals(f, x, y, 4, 4); return; }
  if (k == 10) {
    if (inter_mode == 0) copy_displaced(f, x, y, 4, 4);
    else if (inter_mode < 0)
      for (int r = 0; r < 4 && !pl.bad; ++r)
        for (int c = 0; c < 4; ++c) {
          const int edge = vertical ? (y - 1) * pl.w + x + c : (y + r) * pl.w + x - 1;
          if (edge < 0) { pl.bad = true; break; }
          pl.px[(y + r) * pl.w + x + c] = pl.px[edge];
        }
    return;
  }
  for (int a = 0; a < 4 && !pl.bad; ++a)
    for (int b = 0; b < 4 && !pl.bad; ++b) {
      const int r = vertical ? b : a, c = vertical ? a : b;
      const int i = (y + r) * pl.w + x + c;
      const u32 code = pl.codes.get(int(k));
      if (code == 0) { pl.px[i] = pl.words.get(); continue; }
      int from;
      const u16* src = pl.px;
      if (inter_mode == 0) from = displaced(f, x + c, y + r), src = f.prev;
      else if (inter_mode == 1) from = i;
      else from = vertical ? i - pl.w : i - 1;
      if (from < 0 || int(code) - 1 >= entries) { pl.bad = true; break; }
      pl.px[i] = u16(src[from] + table[code - 1]);
    }
}

// A7LL leftover group: 6-bit header, k = 11 leaves it, else literals.
void a7_group(Frame& f, int x, int y, int w, int h) {
  if (w == 0 || h == 0) return;
  if ((f.pl.bits.get(6) & 15) == 11) return;
  literals(f, x, y, w, h);
}

void frame_plane(Frame& f, bool a9) {
  VPlane& pl = f.pl;
  const int w = pl.w, h = pl.h, w16 = w - w % 16, h16 = h - h % 16, wr = w % 4, hr = h % 4;
  auto intra = [&](int x, int y) {
    f.mvx = f.mvy = 0;
    if (a9) a9_sub(f, x, y, true);
    else a7_sub(f, x, y, -1);
  };
  auto leftover = [&](int x, int y, int gw, int gh) {
    if (a9) literals(f, x, y, gw, gh);
    else a7_group(f, x, y, gw, gh);
  };
  for (int y = 0; y < h16 && !pl.bad; y += 16) {
    for (int x = 0; x < w16 && !pl.bad; x += 16) {
      f.mvx = f.mvy = 0;
      if (a9) {
        if (pl.bits.get(1) == 0) {
          for (int s = 0; s < 16 && !pl.bad; ++s) a9_sub(f, x + s % 4 * 4, y + s / 4 * 4, true);
        } else if (pl.bits.get(1) == 0) {
          if (pl.bits.get(1) == 0) {
            f.mvx = int(pl.bits.get(8)) - 127, f.mvy = int(pl.bits.get(7)) - 63;
            if (pl.bits.get(1) == 1) { copy_displaced(f, x, y, 16, 16); continue; }
          }
          for (int s = 0; s < 16 && !pl.bad; ++s) a9_sub(f, x + s % 4 * 4, y + s / 4 * 4, false);
        }
      } else if (pl.bits.get(1) == 0) {
        for (int s = 0; s < 16 && !pl.bad; ++s) a7_sub(f, x + s % 4 * 4, y + s / 4 * 4, -1);
      } else {
        const u32 mode = pl.bits.get(2);
        if (mode == 0 || mode == 2) f.mvx = int(pl.bits.get(8)) - 127, f.mvy = int(pl.bits.get(7)) - 63;
        if (mode == 2) copy_displaced(f, x, y, 16, 16);
        else if (mode < 2)
          for (int s = 0; s < 16 && !pl.bad; ++s) a7_sub(f, x + s % 4 * 4, y + s / 4 * 4, int(mode));
      }
    }
    if (w % 16 != 0 && !pl.bad && pl.bits.get(1) == 0) {
      const int sw = (w % 16) & ~3;
      for (int r = 0; r < 16 && !pl.bad; r += 4) {
        for (int g = 0; g < sw && !pl.bad; g += 4) intra(w16 + g, y + r);
        leftover(w16 + sw, y + r, wr, 4);
      }
    }
  }
  if (h % 16 != 0) {
    const int sh = (h % 16) & ~3;
    for (int x = 0; x < w && !pl.bad; x += 16) {
      if (pl.bits.get(1) == 1) continue;
      const bool last = x + 15 >= w;
      const int sw = last ? (w % 16) & ~3 : 16;
      for (int r = 0; r < sh && !pl.bad; r += 4) {
        for (int g = 0; g < sw && !pl.bad; g += 4) intra(x + g, h16 + r);
        if (last) leftover(x + sw, h16 + r, wr, 4);
      }
      for (int g = 0; g < sw; g += 4) leftover(x + g, h16 + sh, 4, hr);
      if (last) leftover(x + sw, h16 + sh, wr, hr);
    }
  }
  if (pl.bits.overrun || pl.codes.overrun || pl.words.overrun) pl.bad = true;
}

// A later frame; result its advance, or 0.
int later_frame(const u8* p, int size, u16* px, const u16* prev, int w, int h) {
  const bool a9 = (p[9] & 15) == 1;
  const int fixed = a9 ? 29 : 33;
  if (size < fixed) return 0;
  const u32 advance = le32(p + 21);
  if (advance == 0 || advance > u32(size)) return 0;
  Frame f{};
  f.prev = prev;
  f.pl.px = px, f.pl.w = w, f.pl.h = h;
  colour_tables(f.pl);
  f.pl.bits.start(p, size, fixed);
  if (a9) {
    const int words_at = zozi::offset_in(le32(p + 25), size);
    if (words_at < fixed) return 0;
    f.pl.words.start(p, size, words_at);
    f.pl.codes.start(p, size, size);
  } else {
    const u32 at = le32(p + 25), len = le32(p + 29);
    if (at < u32(fixed) || at > u32(size) || len > u32(size) - at) return 0;
    f.pl.codes.start(p, size, int(at));
    f.pl.words.start(p, size, int(at + len));
  }
  if (f.pl.words.overrun) return 0;
  frame_plane(f, a9);
  const bool inside = advance >= u32(f.pl.words.pos) && advance >= u32(f.pl.bits.used_from(0)) &&
                      advance >= u32(f.pl.codes.used_from(0) < size ? f.pl.codes.used_from(0) : 0);
  return f.pl.bad || !inside ? 0 : int(advance);
}

// Work memory of one decode, released together.
struct Work {
  u16* colour = nullptr;
  u16* alpha = nullptr;
  ~Work() {
    Didever_Free(colour);
    Didever_Free(alpha);
  }
};

}  // namespace

int DideverVDecoder_GetLastErr() { return im7_LastErr; }

int DideverVDecoder_GetVersion(int* p_Version) {
  if (p_Version != nullptr) *p_Version = 0x02001115;
  return 1;
}

int DideverVDecoder_VersionCheck(const u8* p, int v_Size) {
  if (p == nullptr) return fail(DideverVDecErr_INCORRECT_FILE);
  if (is_long(p, v_Size)) {
    if (v_Size < 21) return fail(DideverVDecErr_INCORRECT_FILE);
    return (p[11] & 0x7F) == 21 ? 1 : fail(DideverVDecErr_INCORRECT_VERSION);
  }
  if (is_short(p, v_Size)) {
    if (v_Size < 12) return fail(DideverVDecErr_INCORRECT_FILE);
    return (p[5] & 0x7F) == 21 ? 1 : fail(DideverVDecErr_INCORRECT_VERSION);
  }
  return fail(DideverVDecErr_INCORRECT_FILE);
}

int DideverVDecoder_ParseHeader(const u8* p, int v_Size, DideverVDecoder_Header* h) {
  if (h == nullptr || DideverVDecoder_VersionCheck(p, v_Size) == 0) {
    // A short header with the wrong version still reports what it carries.
    if (h != nullptr && p != nullptr && is_short(p, v_Size) && v_Size >= 12) {
      h->Width = p[2], h->Height = p[3], h->output_bpp = bpp_of(p[4] & 3);
      h->mode = (p[4] >> 2) & 1, h->qp = p[4] >> 4, h->version = p[5] & 0x7F;
    }
    return 0;
  }
  if (is_long(p, v_Size)) {
    h->version = p[11] & 0x7F;
    h->Width = les16(p + 4), h->Height = les16(p + 6);
    h->totalFrameNumber = les16(p + 12), h->currentFrameNumber = les16(p + 14);
    h->alphaFlag = p[16], h->output_bpp = bpp_of(p[8] <= 3 ? p[8] : 0);
    h->mode = p[9], h->qp = p[10], h->chromakey_flag = p[11] >> 7;
  } else {
    h->Width = p[2], h->Height = p[3], h->output_bpp = bpp_of(p[4] & 3);
    h->mode = (p[4] >> 2) & 1, h->qp = p[4] >> 4, h->version = p[5] & 0x7F;
    h->totalFrameNumber = p[6], h->currentFrameNumber = p[7], h->alphaFlag = 0;
  }
  return 1;
}

int DideverVDecoder_DecodeFrame(const u8* p, int v_Size, u8* out, int v_OutSize, Latest_DideverVDecoder_AniInfo* ani) {
  if (p == nullptr || out == nullptr) return fail(DideverVDecErr_INCORRECT_FILE);
  if (is_short(p, v_Size)) {
    if (v_Size < 12) return fail(DideverVDecErr_INCORRECT_FILE);
    if ((p[5] & 0x7F) != 21) return fail(DideverVDecErr_INCORRECT_VERSION);
    if (((p[4] >> 2) & 1) == 0) return fail(DideverVDecErr_SHORT_MODE);
    const int w = p[2], h = p[3], wide = (p[4] & 3) == 3 ? 4 : 2;
    if (w == 0 || h == 0 || v_OutSize < wide * w * h) return fail(DideverVDecErr_CORRUPT);
    Work work;
    work.colour = static_cast<u16*>(Didever_Malloc(2 * w * h));
    if (work.colour == nullptr) return fail(DideverVDecErr_FAIL);
    for (int i = 0; i < w * h; ++i) work.colour[i] = zozi::le16(out + 2 * i);
    const int rc = short_colour(p, v_Size, work.colour, w, h);
    if (rc <= 0) return fail(DideverVDecErr_CORRUPT);
    for (int i = 0; i < w * h; ++i) {
      const u16 c = work.colour[i];
      if (wide == 4) out[4 * i] = u8((c & 31) << 3), out[4 * i + 1] = u8(((c >> 5) & 63) << 2), out[4 * i + 2] = u8((c >> 11) << 3), out[4 * i + 3] = 0xFF;
      else zozi::put16(out + 2 * i, c);
    }
    return rc;
  }
  if (!is_long(p, v_Size) || v_Size < 21) return fail(DideverVDecErr_INCORRECT_FILE);
  if ((p[11] & 0x7F) != 21) return fail(DideverVDecErr_INCORRECT_VERSION);
  const int w = les16(p + 4), h = les16(p + 6), total = les16(p + 12), current = les16(p + 14);
  const bool alpha = p[16] != 0, wide = p[8] == 3;
  if (w <= 0 || h <= 0 || s64(w) * h > zozi::kMaxPixels || total < 1 || current < 1 || current > total)
    return fail(DideverVDecErr_CORRUPT);
  // An image that claims frames and an alpha part has no frame layout for the alpha.
  if (alpha && total > 1) return fail(DideverVDecErr_INCORRECT_ANIMATION);
  const bool animated = total > 1;
  if (animated && (ani == nullptr || ani->preImage16 == nullptr || ani->Width != w || ani->Height != h))
    return fail(DideverVDecErr_INCORRECT_ANIMATION);
  const int per = alpha ? 3 : wide && current == 1 ? 4 : 2;
  if (v_OutSize < per * w * h) return fail(DideverVDecErr_CORRUPT);
  Work work;
  work.colour = static_cast<u16*>(Didever_Malloc(2 * w * h));
  if (work.colour == nullptr) return fail(DideverVDecErr_FAIL);
  const int aw = (w + 1) / 2;
  if (alpha) {
    work.alpha = static_cast<u16*>(Didever_Malloc(2 * aw * h));
    if (work.alpha == nullptr) return fail(DideverVDecErr_FAIL);
    std::memset(work.colour, 0, size_t(2 * w * h));
    std::memset(work.alpha, 0, size_t(2 * aw * h));
  } else {
    // Blocks that leave their pixels, and corrections, keep what the output holds.
    for (int i = 0; i < w * h; ++i) work.colour[i] = zozi::le16(out + 2 * i);
  }
  int rc;
  if (current == 1) {
    rc = still_colour(p, v_Size, work.colour, w, h);
  } else {
    rc = later_frame(p, v_Size, work.colour, ani->preImage16, w, h);
  }
  if (rc <= 0) return fail(DideverVDecErr_CORRUPT);
  if (alpha) {
    const u32 at = le32(p + 17);
    if (at < 21 || at >= u32(v_Size) || still_alpha(p + at, v_Size - int(at), work.alpha, aw, h) == 0)
      return fail(DideverVDecErr_CORRUPT);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = y * w + x;
        const u16 c = work.colour[i];
        out[3 * i] = u8(c), out[3 * i + 1] = u8(c >> 8), out[3 * i + 2] = u8(work.alpha[y * aw + x / 2] >> (8 * (x & 1)));
      }
    return rc;
  }
  if (animated) std::memcpy(ani->preImage16, work.colour, size_t(2 * w * h));
  for (int i = 0; i < w * h; ++i) {
    const u16 c = work.colour[i];
    if (wide && current == 1) out[4 * i] = u8((c & 31) << 3), out[4 * i + 1] = u8(((c >> 5) & 63) << 2), out[4 * i + 2] = u8((c >> 11) << 3), out[4 * i + 3] = 0xFF;
    else zozi::put16(out + 2 * i, c);
  }
  return rc;
}

const char* zozi_ErrName(int v_Err) {
  switch (v_Err) {
    case DideverVDecErr_SUCC: return "SUCC";
    case DideverVDecErr_FAIL: return "FAIL";
    case DideverVDecErr_INCORRECT_FILE: return "INCORRECT_FILE";
    case DideverVDecErr_INCORRECT_VERSION: return "INCORRECT_VERSION";
    case DideverVDecErr_INCORRECT_ANIMATION: return "INCORRECT_ANIMATION";
    case DideverVDecErr_CORRUPT: return "CORRUPT";
    case DideverVDecErr_SHORT_MODE: return "SHORT_MODE";
    default: return "?";
  }
}
